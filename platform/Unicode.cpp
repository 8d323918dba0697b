/*
 * Wraps ICU for casing, comparing and segmenting text, and maps ICU's character directions to the
 * program's own bidi classes. A comparison asks for the current locale name, fetches the thread's
 * collator for it and reduces ICU's answer to -1, 0 or 1; byte strings are converted to UTF-16
 * first. Casing works on a copy and writes over it in place, so lengths stay the same. The locale
 * setting is shared by the process behind a mutex, while collators and the cluster iterator belong
 * to one thread and need no lock. Without them the functions fall back to code units.
 */
#include "platform/Unicode.h"

#include "platform/CodePage.h"
#include "platform/CodePageTable.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace mvx {

namespace {

// The locale setting; empty while it follows the system code page.
struct TLocaleSetting {
  std::mutex Lock;
  std::string Locale;
};

// A function-local static is built on first use, so the setting is ready even when a static
// initializer elsewhere asks for the locale.
TLocaleSetting& LocaleSetting() {
  static TLocaleSetting Setting;
  return Setting;
}

const char* LocaleOfCodePage(uint32_t CodePage) {
  switch (CodePage) {
  case 874:
    return "th_TH";
  case 932:
    return "ja_JP";
  case 936:
    return "zh_CN";
  case 949:
  case 1361:
    return "ko_KR";
  case 950:
    return "zh_TW";
  case 1250:
    return "pl_PL";
  case 1251:
    return "ru_RU";
  case 1253:
    return "el_GR";
  case 1254:
    return "tr_TR";
  case 1255:
    return "he_IL";
  case 1256:
    return "ar_SA";
  case 1257:
    return "lt_LT";
  case 1258:
    return "vi_VN";
  default:
    return "en_US";
  }
}

// One collator of a strength per thread, opened again when the locale changes.
class TCollatorCache {
public:
  explicit TCollatorCache(UCollationStrength Strength) : FStrength(Strength) {}
  ~TCollatorCache() {
    if (FCollator)
      ucol_close(FCollator);
  }
  // The cache keeps ownership of the collator; the pointer holds only until a call with another
  // locale or the end of the thread. After a failed open FCollator is null, so the next call tries
  // again even for the same locale.
  UCollator* For(const std::string& Locale) {
    if (FCollator && Locale == FLocale)
      return FCollator;
    if (FCollator)
      ucol_close(FCollator);
    FLocale = Locale;
    UErrorCode Error = U_ZERO_ERROR;
    FCollator = ucol_open(Locale.c_str(), &Error);
    if (U_FAILURE(Error)) {
      FCollator = nullptr;
      return nullptr;
    }
    ucol_setStrength(FCollator, FStrength);
    return FCollator;
  }

private:
  UCollationStrength FStrength;
  std::string FLocale;
  UCollator* FCollator = nullptr;
};

// One grapheme-cluster iterator per thread; each call points it at the caller's text.
class TClusterIterator {
public:
  ~TClusterIterator() {
    if (FIterator)
      ubrk_close(FIterator);
  }
  // ICU reads the caller's text in place, so the text must outlive the use of the iterator. A
  // second call on the same thread moves the shared iterator to other text; callers take their
  // index out before that can happen.
  UBreakIterator* Over(const char16_t* Text, int32_t Length) {
    UErrorCode Error = U_ZERO_ERROR;
    if (!FIterator) {
      FIterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &Error);
      if (U_FAILURE(Error)) {
        FIterator = nullptr;
        return nullptr;
      }
    }
    ubrk_setText(FIterator, reinterpret_cast<const UChar*>(Text), Length, &Error);
    return U_SUCCESS(Error) ? FIterator : nullptr;
  }

private:
  UBreakIterator* FIterator = nullptr;
};

// Secondary strength: letters and accents count, case does not.
TCollatorCache& CaselessCollators() {
  thread_local TCollatorCache Cache(UCOL_SECONDARY);
  return Cache;
}

// Tertiary strength: case counts after letters and accents.
TCollatorCache& CaseCollators() {
  thread_local TCollatorCache Cache(UCOL_TERTIARY);
  return Cache;
}

TClusterIterator& Clusters() {
  thread_local TClusterIterator Iterator;
  return Iterator;
}

// ICU takes 32-bit lengths; a longer text is compared (or walked) over its first 2^31 - 1
// units, and cluster steps look at a window around the index.
int32_t ClampedLength(size_t Length) {
  // The minimum is taken before the cast, because a size of 2^31 cast directly would come out
  // negative.
  return int32_t(std::min<size_t>(Length, size_t(INT32_MAX)));
}

// The collator's answer as -1, 0 or 1.
int Collate(UCollator* Collator, std::u16string_view Left, std::u16string_view Right) {
  const UCollationResult Result = ucol_strcoll(
      Collator, reinterpret_cast<const UChar*>(Left.data()), ClampedLength(Left.size()),
      reinterpret_cast<const UChar*>(Right.data()), ClampedLength(Right.size()));
  return Result == UCOL_LESS ? -1 : (Result == UCOL_EQUAL ? 0 : 1);
}

char32_t CaseMap(char32_t CodePoint, bool Upper) {
  return char32_t(Upper ? u_toupper(UChar32(CodePoint)) : u_tolower(UChar32(CodePoint)));
}

WideString WideCase(std::u16string_view Text, bool Upper) {
  WideString Result(Text);
  for (size_t Index = 0; Index < Result.size();) {
    const char16_t Unit = Result[Index];
    // A pair is mapped as one code point and written back only if the result still needs two
    // units. Upper-casing U+10428 (D801 DC28) gives U+10400, stored as D801 DC00.
    if (U16_IS_LEAD(Unit) && Index + 1 < Result.size() && U16_IS_TRAIL(Result[Index + 1])) {
      const char32_t Mapped = CaseMap(U16_GET_SUPPLEMENTARY(Unit, Result[Index + 1]), Upper);
      if (Mapped >= 0x10000) {
        Result[Index] = char16_t(U16_LEAD(Mapped));
        Result[Index + 1] = char16_t(U16_TRAIL(Mapped));
      }
      Index += 2;
      continue;
    }
    // A surrogate without its partner is no character and stays as it is. A mapping that leaves
    // the 16-bit range is dropped as well, since it would need a second unit.
    if (!U16_IS_SURROGATE(Unit)) {
      const char32_t Mapped = CaseMap(Unit, Upper);
      if (Mapped < 0x10000)
        Result[Index] = char16_t(Mapped);
    }
    ++Index;
  }
  return Result;
}

AnsiString AnsiCase(std::string_view Text, uint32_t CodePage, bool Upper) {
  AnsiString Result(Text);
  const detail::TCodePageTable* Table = detail::CodePageTableOf(CodePage);
  if (!Table) {
    // UTF-8 and unknown pages: only the ASCII letters change.
    for (char& Byte : Result)
      if (Upper ? (Byte >= 'a' && Byte <= 'z') : (Byte >= 'A' && Byte <= 'Z'))
        Byte = char(Byte ^ 0x20);
    return Result;
  }
  for (size_t Index = 0; Index < Result.size();) {
    char16_t Unit = detail::NoChar;
    // Count is the number of bytes the character takes and also the step to the next one, so trail
    // bytes are never taken for letters. A sequence that gives NoChar is stepped over unchanged.
    const size_t Count = Table->DecodeAt(Result, Index, Unit);
    if (Unit != detail::NoChar) {
      const char32_t Mapped = CaseMap(Unit, Upper);
      // A character with no other case is not encoded again, so its bytes stay exactly as they
      // came even if the page has a second encoding for it.
      const uint16_t Bytes = Mapped == Unit ? detail::NoBytes : Table->EncodeOf(Mapped);
      // EncodeOf packs two bytes into one number with the lead byte on top: 0x8281 counts as two
      // bytes and is stored as 0x82, 0x81. A result of another size is refused, because it would
      // shift the rest of the string.
      if (Bytes != detail::NoBytes && (Bytes >= 0x100 ? 2u : 1u) == Count) {
        if (Count == 2) {
          Result[Index] = char(Bytes >> 8);
          Result[Index + 1] = char(Bytes & 0xFF);
        } else {
          Result[Index] = char(Bytes);
        }
      }
    }
    Index += Count;
  }
  return Result;
}

}  // namespace

std::string SystemLocale() {
  TLocaleSetting& Setting = LocaleSetting();
  std::lock_guard<std::mutex> Guard(Setting.Lock);
  if (!Setting.Locale.empty())
    return Setting.Locale;
  return LocaleOfCodePage(SystemCodePage());
}

// Open collators are left alone here; each thread's cache notices the new name at its next
// comparison.
void SetSystemLocale(std::string_view Locale) {
  TLocaleSetting& Setting = LocaleSetting();
  std::lock_guard<std::mutex> Guard(Setting.Lock);
  Setting.Locale = std::string(Locale);
}

// Saves the raw setting and not the result of SystemLocale, so a setting that followed the code
// page follows it again afterwards. The inner block releases the lock before SetSystemLocale takes
// it, since a std::mutex must not be locked twice by one thread. Nested scopes have to end in
// reverse order.
TScopedSystemLocale::TScopedSystemLocale(std::string_view Locale) {
  TLocaleSetting& Setting = LocaleSetting();
  {
    std::lock_guard<std::mutex> Guard(Setting.Lock);
    FPrevious = Setting.Locale;
  }
  SetSystemLocale(Locale);
}

TScopedSystemLocale::~TScopedSystemLocale() {
  SetSystemLocale(FPrevious);
}

WideString WideUpperCase(std::u16string_view Text) {
  return WideCase(Text, true);
}
WideString WideLowerCase(std::u16string_view Text) {
  return WideCase(Text, false);
}

AnsiString AnsiUpperCase(std::string_view Text, uint32_t CodePage) {
  return AnsiCase(Text, CodePage, true);
}
AnsiString AnsiLowerCase(std::string_view Text, uint32_t CodePage) {
  return AnsiCase(Text, CodePage, false);
}

// The locale is read anew on each call, so a changed setting or code page counts from the next
// comparison on.
int WideCompareText(std::u16string_view Left, std::u16string_view Right) {
  UCollator* Collator = CaselessCollators().For(SystemLocale());
  if (!Collator) {
    // Without a collator the comparison falls back to code units after lower-casing.
    const WideString A = WideLowerCase(Left), B = WideLowerCase(Right);
    return A < B ? -1 : (A == B ? 0 : 1);
  }
  return Collate(Collator, Left, Right);
}

int WideCompareStr(std::u16string_view Left, std::u16string_view Right) {
  UCollator* Collator = CaseCollators().For(SystemLocale());
  if (!Collator)
    return Left < Right ? -1 : (Left == Right ? 0 : 1);
  return Collate(Collator, Left, Right);
}

bool WideSameText(std::u16string_view Left, std::u16string_view Right) {
  return WideCompareText(Left, Right) == 0;
}

int AnsiCompareText(std::string_view Left, std::string_view Right) {
  return WideCompareText(AnsiToWide(CP_ACP, Left), AnsiToWide(CP_ACP, Right));
}

bool AnsiSameText(std::string_view Left, std::string_view Right) {
  return AnsiCompareText(Left, Right) == 0;
}

namespace {

// Where the text handed to the cluster iterator starts: the whole text, or for a text too long
// for ICU's 32-bit lengths a window from a little before the index.
size_t ClusterWindowStart(std::u16string_view Text, size_t Index) {
  // For such a text, index 5000 gives a window starting at 904, and an index up to 4096 gives one
  // starting at 0. Callers subtract this origin before asking ICU and add it back to the answer.
  if (Text.size() > size_t(INT32_MAX))
    return Index > 4096 ? Index - 4096 : 0;
  return 0;
}

}  // namespace

size_t WideNextCharIndex(std::u16string_view Text, size_t Index) {
  if (Index >= Text.size())
    return Text.size();
  // Clusters are short, so a window around the index holds the one wanted.
  const size_t Origin = ClusterWindowStart(Text, Index);
  const std::u16string_view Window = Text.substr(Origin, size_t(INT32_MAX));
  UBreakIterator* Iterator = Clusters().Over(Window.data(), ClampedLength(Window.size()));
  if (!Iterator)
    return Index + 1;
  // ICU returns the first boundary after the offset, also when the offset lies inside a cluster.
  // For e, U+0301, x both index 0 and index 1 give 2.
  const int32_t Next = ubrk_following(Iterator, int32_t(Index - Origin));
  if (Next == UBRK_DONE)
    return Origin + Window.size();
  return Origin + size_t(Next);
}

size_t WidePrevCharIndex(std::u16string_view Text, size_t Index) {
  if (Index > Text.size())
    Index = Text.size();
  if (Index == 0)
    return 0;
  const size_t Origin = ClusterWindowStart(Text, Index);
  const std::u16string_view Window = Text.substr(Origin, size_t(INT32_MAX));
  UBreakIterator* Iterator = Clusters().Over(Window.data(), ClampedLength(Window.size()));
  if (!Iterator)
    return Index - 1;
  const int32_t Target = int32_t(Index - Origin);
  // Take the letter a followed by a surrogate pair, and Index 2. ICU snaps 2 to 1 and answers 0;
  // the loop below then moves on to the boundary at 1 and stops at 3, so the result is 1.
  int32_t Previous = ubrk_preceding(Iterator, Target);
  if (Previous == UBRK_DONE)
    return Origin;
  // ICU first moves an index inside a surrogate pair to the pair's start; the boundary wanted
  // is the last one before the index itself.
  for (int32_t Next = ubrk_following(Iterator, Previous); Next != UBRK_DONE && Next < Target;
       Next = ubrk_next(Iterator))
    Previous = Next;
  return Origin + size_t(Previous);
}

bool WideIsCharStart(std::u16string_view Text, size_t Index) {
  if (Index == 0 || Index == Text.size())
    return true;
  if (Index > Text.size())
    return false;
  // One step back and one forward return to Index only if a boundary lies there. For e, U+0301, x
  // index 2 goes to 0 and back to 2, while index 1 goes to 0 and then to 2, so it is no start.
  return WideNextCharIndex(Text, WidePrevCharIndex(Text, Index)) == Index;
}

TBidiClass BidiClassOf(char32_t CodePoint) {
  switch (u_charDirection(UChar32(CodePoint))) {
  case U_LEFT_TO_RIGHT:
    return bcL;
  case U_RIGHT_TO_LEFT:
    return bcR;
  case U_RIGHT_TO_LEFT_ARABIC:
    return bcAL;
  case U_EUROPEAN_NUMBER:
    return bcEN;
  case U_EUROPEAN_NUMBER_SEPARATOR:
    return bcES;
  case U_EUROPEAN_NUMBER_TERMINATOR:
    return bcET;
  case U_ARABIC_NUMBER:
    return bcAN;
  case U_COMMON_NUMBER_SEPARATOR:
    return bcCS;
  case U_DIR_NON_SPACING_MARK:
    return bcNSM;
  case U_BOUNDARY_NEUTRAL:
    return bcBN;
  case U_BLOCK_SEPARATOR:
    return bcB;
  case U_SEGMENT_SEPARATOR:
    return bcS;
  case U_WHITE_SPACE_NEUTRAL:
    return bcWS;
  case U_OTHER_NEUTRAL:
    return bcON;
  case U_LEFT_TO_RIGHT_EMBEDDING:
    return bcLRE;
  case U_LEFT_TO_RIGHT_OVERRIDE:
    return bcLRO;
  case U_RIGHT_TO_LEFT_EMBEDDING:
    return bcRLE;
  case U_RIGHT_TO_LEFT_OVERRIDE:
    return bcRLO;
  case U_POP_DIRECTIONAL_FORMAT:
    return bcPDF;
  case U_LEFT_TO_RIGHT_ISOLATE:
    return bcLRI;
  case U_RIGHT_TO_LEFT_ISOLATE:
    return bcRLI;
  case U_FIRST_STRONG_ISOLATE:
    return bcFSI;
  case U_POP_DIRECTIONAL_ISOLATE:
    return bcPDI;
  // A direction without a case of its own is treated as other neutral.
  default:
    return bcON;
  }
}

// Arabic numbers and the right-to-left embedding, override and isolate controls don't count: they
// are not strong letters.
bool IsRightToLeftClass(TBidiClass Class) {
  return Class == bcR || Class == bcAL;
}

}  // namespace mvx
