// Text primitives for single-byte and UTF-16 item text: character access, measuring with
// zero-width characters, bidirectional caret positions, character-set tables, conversions,
// encoding detection, HTML escaping, display preparation and the line-breaking classes by which
// UTF-16 text may be broken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "platform/Types.h"

class TCanvas;
class TFontInfo;
class TStream;

// Code page of a font character set (0 the system's ANSI page, 1 OEM, 2 Macintosh).
uint32_t CharsetToCodePage(uint8_t Charset);
// Language identifier of a font character set; 1024 for a set outside the table.
int32_t CharsetToLanguageId(uint8_t Charset);
// Id with SubLanguage shifted left by 10 ORed into its low 16 bits.
int32_t LanguageIdOf(int32_t Id, int32_t SubLanguage);
int32_t LocaleIdOf(int32_t LanguageId, int32_t SortId);
int32_t LanguageToLocaleId(int32_t LanguageId);

// 7-bit text with every character outside 7-bit ASCII written as a character reference, one per
// code point (a surrogate pair is one reference). Leading and final spaces and every second
// space of a run become "&nbsp;". An odd byte count drops the last byte.
std::string RawUnicodeToHTMLEntities(const std::string& Raw, bool NoEscape);

// --- Shared switches --------------------------------------------------------------------------
// Whether the wide-character text calls are available. Set once when the program starts (this
// platform always has them); the measuring and display code takes the single-byte fallbacks
// when it is off. Only tests change it afterwards, through TScopedWideApi.
extern bool WideApiAvailable;
// The special characters drawn visibly while a document shows special characters: bit 0
// spaces, bit 1 no-break spaces, bit 2 paragraph marks, bit 3 soft hyphens.
extern uint8_t ShownSpecialCharacters;

class TScopedWideApi {
public:
  explicit TScopedWideApi(bool Value) : FPrevious(WideApiAvailable) { WideApiAvailable = Value; }
  ~TScopedWideApi() { WideApiAvailable = FPrevious; }
  TScopedWideApi(const TScopedWideApi&) = delete;
  TScopedWideApi& operator=(const TScopedWideApi&) = delete;

private:
  bool FPrevious;
};

// The option byte value of UTF-16 item text is mvioUnicode of ItemInfo.h.

// --- Item text -----------------------------------------------------------------------------
// Text is the item's bytes: single-byte text, or UTF-16 code units low byte first when Options
// holds mvioUnicode. Positions are 1-based characters. Positions and counts outside the text
// are clipped to it, never read past it.
int32_t ItemTextLength(const std::string& Text, uint8_t Options);
void ItemTextCopy(const std::string& Text, int32_t From, int32_t Count, uint8_t Options, std::string& Result);
void ItemTextDelete(std::string& Text, int32_t Pos, int32_t Count, uint8_t Options);
void ItemTextInsert(const std::string& SubText, std::string& Text, int32_t Pos, uint8_t Options);
// True when character Pos is the space U+0020 (in UTF-16 text both bytes are checked).
bool ItemTextIsSpaceAt(const std::string& Text, int32_t Pos, uint8_t Options);
// Width with the canvas's current font; zero-width characters of UTF-16 text count 0.
int32_t ItemTextWidth(const std::string& Text, const TCanvas& Canvas, uint8_t Options);
// GetTextExtentExCore over the whole text; Extents, when given, is resized to the count.
void ItemTextExtentEx(const TCanvas& Canvas, const std::string& Text, int32_t MaxWidth, int32_t& Fit,
                      std::vector<int32_t>* Extents, uint8_t Options);

// --- Measuring -----------------------------------------------------------------------------
// U+200B, U+200D and U+2060: the characters that take no width.
bool IsZeroWidthChar(char16_t Char);
// The width the canvas's font gives each of them alone.
int32_t ZeroWidthSpaceWidth(const TCanvas& Canvas);
int32_t ZeroWidthJoinerWidth(const TCanvas& Canvas);
int32_t WordJoinerWidth(const TCanvas& Canvas);
// Extent of Count UTF-16 units with the widths of their zero-width characters taken out.
void GetWideTextExtent(const TCanvas& Canvas, const char16_t* Chars, int32_t Count, TSize& Size);
// Fit count within MaxExtent (below 0: no limit) and the cumulative extent of every character
// (Extents, when not null, is resized to Count), zero-width characters 0 wide. Chars holds
// Count bytes, or Count UTF-16 units when Options holds mvioUnicode.
void GetTextExtentExCore(const TCanvas& Canvas, const void* Chars, int32_t Count, int32_t MaxExtent, int32_t& Fit,
                         std::vector<int32_t>* Extents, uint8_t Options, TSize& Size);

// --- Bidirectional text --------------------------------------------------------------------
// Caret x of every character boundary (Positions gets count + 1 entries: entry k is the caret
// before logical character k + 1) from the canvas's visual placement. False, with every entry
// -1, when the placement's width differs from Width by more than 1 or has no height: the
// caller then measures the plain way.
bool GetBiDiCaretPositions(const TCanvas& Canvas, const std::string& Text, std::vector<int32_t>& Positions,
                           uint8_t Options, int32_t Width);
// Left and right x of characters From..From+Count-1 (1-based), ordered.
bool GetBiDiTextRangeX(const TCanvas& Canvas, const std::string& Text, int32_t From, int32_t Count, uint8_t Options,
                       int32_t Width, int32_t& Left, int32_t& Right);
// Draws characters From..To (1-based) in their visual places: the whole text drawn at (X, Y)
// and clipped to each visual run of the range.
bool DrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, int32_t Height, const std::string& Text,
                       TCanvas& Canvas, int32_t From, int32_t To, uint8_t Options);
bool TryDrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, int32_t Height, const std::string& Text,
                          TCanvas& Canvas, int32_t From, int32_t To, uint8_t Options, bool BiDi);

// --- Line breaking of UTF-16 text ----------------------------------------------------------
enum TMVLineBreakClass : uint8_t {
  lbOP, lbCL, lbQU, lbGL, lbNS, lbEX, lbSY, lbIS, lbPR, lbPO,
  lbNU, lbAL, lbID, lbIN, lbHY, lbBA, lbBB, lbB2, lbZW, lbCM
};
// Before (row) and after (column) class: 0 break, 1 break only across spaces, 2 no break.
extern const uint8_t LineBreakPairTable[20][20];
TMVLineBreakClass GetLineBreakClass(char16_t Char);
// The index (0-based) of the last character before a break opportunity at or before Index,
// spaces after it included; -1 when there is none. Chars holds at least Index + 1 units.
int32_t FindLineBreakBefore(const char16_t* Chars, int32_t Index, bool SkipSpaceAtIndex);

// --- Code pages and locales ----------------------------------------------------------------
// The code page and language identifier of the current keyboard layout's locale (here: the
// user's locale setting).
uint32_t GetKeyboardCodePage();
int32_t GetKeyboardLanguageId();
// 0..15 for a hexadecimal digit, 0 for anything else.
int32_t HexDigitValue(char Char);

// --- Conversions (raw Unicode: UTF-16 code units, low byte first) --------------------------
// Raise EMarrowViewError "Can't perform Unicode operation" for an odd byte length.
WideString RawUnicodeToWideString(const std::string& Raw);
std::string WideStringToRawUnicode(std::u16string_view Wide);
// Falls back to the system code page when CodePage cannot be converted, and to one "?" per
// byte when that fails too.
std::string AnsiToRawUnicode(uint32_t CodePage, const std::string& Text);
std::string AnsiToUTF8ByCodePage(uint32_t CodePage, const std::string& Text);
// The same fallbacks, the last being one "?" per code unit.
AnsiString RawUnicodeToAnsi(uint32_t CodePage, const std::string& Raw);
std::string KeyboardAnsiToRawUnicode(const std::string& Text);
// Whether every character of Raw has a form in CodePage that reads back as the same character
// (false for a page that cannot be converted). The same odd-length check as above.
bool CanConvertToCodePage(uint32_t CodePage, const std::string& Raw);
void SwapUTF16ByteOrder(char16_t* Units, int32_t Count);
// Skips a leading U+FEFF; skips a leading U+FFFE and byte-swaps the rest. Units and Count are
// moved past the mark.
void HandleUnicodeBOM(char16_t*& Units, int32_t& Count);

// --- Files ---------------------------------------------------------------------------------
enum TMVTextFileEncoding : int32_t { mvteOddSize = 0, mvteUnicode = 1, mvteAnsi = 2, mvteEmpty = 3, mvteError = 4 };
// 1 for a byte-order mark or a zero byte among the (at most 500) bytes after the first two,
// 2 otherwise; 0 for an odd size, 3 for an empty file, 4 when opening or reading fails.
int32_t DetectTextFileEncoding(const std::string& FileName);
// The same for a stream positioned at the start of the text.
int32_t DetectTextFileEncoding(TStream& Stream);

// --- HTML ----------------------------------------------------------------------------------
// One 7-bit character; PreviousWasSpace and IsLast carry the space rule of
// RawUnicodeToHTMLEntities.
std::string EscapeHTMLChar(char Char, bool NoEscape, bool& PreviousWasSpace, bool IsLast);
// "&amp;", "&lt;", "&gt;", "&nbsp;" for &, <, > and U+00A0; empty for anything else.
std::string HTMLEntityOf(char16_t Char);
// UTF-8 text; unless NoEscape, &, <, >, U+00A0 as entities and leading, final and doubled
// spaces as "&nbsp;".
std::string RawUnicodeToHTMLText(const std::string& Raw, bool NoEscape);

// --- Display -------------------------------------------------------------------------------
// The text of a piece as it is shown in TextStyle: capitals for all-caps styles, and in UTF-16
// text soft hyphens shown as U+00AC or hidden as U+200B, zero-width characters removed when
// asked. Text itself is never changed.
void PrepareTextForDisplay(const std::string& Text, const TFontInfo& TextStyle, bool KeepLastChar,
                           bool SpecialCharactersShown, bool RemoveZeroWidth, std::string& Result);

// --- Search --------------------------------------------------------------------------------
const char16_t* FindWideCharInBuffer(const char16_t* Units, char16_t Char, int32_t Count);
// Str and Sub are zero-terminated.
const char16_t* FindWideSubstring(const char16_t* Str, const char16_t* Sub);
