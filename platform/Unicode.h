// Text services over UTF-16 and over byte strings in a code page: upper- and lower-casing,
// comparison in the user's locale with and without case, stepping over user characters (grapheme
// clusters), and the bidirectional class of a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace mvx {

// --- The user's locale ----------------------------------------------------------------------
// The locale comparisons follow, as an ICU locale name ("tr_TR", "en_US"). Unless set, it is
// the usual locale of the system code page (1254 gives Turkish, 1253 Greek, 932 Japanese, ...,
// and 1252 US English), so a test that changes the code page changes the locale with it.
std::string SystemLocale();
// Sets the locale; an empty name goes back to following the system code page.
void SetSystemLocale(std::string_view Locale);

// Sets the locale for its own lifetime and restores the previous setting afterwards.
class TScopedSystemLocale {
public:
  explicit TScopedSystemLocale(std::string_view Locale);
  ~TScopedSystemLocale();
  TScopedSystemLocale(const TScopedSystemLocale&) = delete;
  TScopedSystemLocale& operator=(const TScopedSystemLocale&) = delete;

private:
  std::string FPrevious;
};

// --- Casing ---------------------------------------------------------------------------------
// Character by character, with the simple (one-to-one) case mapping and no regard to language
// or context: the length never changes, ß stays ß, i becomes I even in Turkish text, and a
// capital sigma always becomes σ.
WideString WideUpperCase(std::u16string_view Text);
WideString WideLowerCase(std::u16string_view Text);
// The same for bytes in CodePage (CP_ACP: the system code page): a character whose other case
// the page lacks, or has only with a different byte count, keeps its bytes.
AnsiString AnsiUpperCase(std::string_view Text, uint32_t CodePage = 0);
AnsiString AnsiLowerCase(std::string_view Text, uint32_t CodePage = 0);

// --- Comparison -----------------------------------------------------------------------------
// Linguistic comparison in SystemLocale() that ignores case but not accents: < 0, 0 or > 0.
// In Turkish, i matches İ and ı matches I; elsewhere i matches I.
int WideCompareText(std::u16string_view Left, std::u16string_view Right);
bool WideSameText(std::u16string_view Left, std::u16string_view Right);
// The same for byte strings in the system code page.
int AnsiCompareText(std::string_view Left, std::string_view Right);
bool AnsiSameText(std::string_view Left, std::string_view Right);
// Linguistic comparison in SystemLocale() that tells case apart as well: letters first, then
// accents, then case (so "apple" sorts before "Banana", and "a" and "A" differ but sort next to
// each other); 0 only for texts the collation cannot tell apart.
int WideCompareStr(std::u16string_view Left, std::u16string_view Right);

// --- User characters ------------------------------------------------------------------------
// Index of the first code unit after the user character (grapheme cluster: a base and its
// combining marks, a surrogate pair, ...) that holds Index; Text.size() at or past the end.
size_t WideNextCharIndex(std::u16string_view Text, size_t Index);
// Index of the start of the user character before Index; 0 at the start. An Index past the
// end is taken as Text.size().
size_t WidePrevCharIndex(std::u16string_view Text, size_t Index);
// Whether a user character starts at Index (true at 0 and at Text.size(); false past the end
// and inside a cluster or a surrogate pair).
bool WideIsCharStart(std::u16string_view Text, size_t Index);

// --- Bidirectional classes ------------------------------------------------------------------
// The classes of the Unicode bidirectional algorithm.
enum TBidiClass {
  bcL,    // left to right
  bcR,    // right to left
  bcAL,   // Arabic letter
  bcEN,   // European number
  bcES,   // European separator
  bcET,   // European terminator
  bcAN,   // Arabic number
  bcCS,   // common separator
  bcNSM,  // non-spacing mark
  bcBN,   // boundary neutral
  bcB,    // paragraph separator
  bcS,    // segment separator
  bcWS,   // white space
  bcON,   // other neutral
  bcLRE,
  bcLRO,
  bcRLE,
  bcRLO,
  bcPDF,
  bcLRI,
  bcRLI,
  bcFSI,
  bcPDI,
};

TBidiClass BidiClassOf(char32_t CodePoint);
// True for the strong right-to-left classes R and AL.
bool IsRightToLeftClass(TBidiClass Class);

}  // namespace mvx
