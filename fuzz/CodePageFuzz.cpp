// Converts the input through every code page this layer knows, both ways, and steps through the
// bytes and the UTF-16 text with the character helpers. Conversion of any bytes must succeed
// for a known page, and the helpers must agree with the conversions on where characters are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Unicode.h"

namespace {

using namespace mvx;

constexpr uint32_t CodePages[] = {437,  874,  932,  936,  949,  950,  1250, 1251, 1252, 1253,
                                  1254, 1255, 1256, 1257, 1258, 1361, 10000, 65001};

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

constexpr size_t AnyCount = SIZE_MAX;

// The character starts of Text in CodePage, walked forward, then checked walking back. Where
// the text was converted, Characters is the number of UTF-16 units it gave.
void StepBytes(uint32_t CodePage, std::string_view Text, size_t Characters = AnyCount) {
  std::vector<size_t> Starts;
  for (size_t Index = 0; Index < Text.size();) {
    Starts.push_back(Index);
    const size_t Next = AnsiNextCharIndex(CodePage, Text, Index);
    Check(Next > Index && Next <= Index + 2 && Next <= Text.size());
    Check((Next == Index + 2) ==
          (IsDBCSLeadByte(CodePage, static_cast<uint8_t>(Text[Index])) && Index + 1 < Text.size()));
    Index = Next;
  }
  Check(AnsiNextCharIndex(CodePage, Text, Text.size()) == Text.size());
  Check(AnsiNextCharIndex(CodePage, Text, Text.size() + 7) == Text.size());
  // Every character of a code page other than UTF-8 is one UTF-16 unit.
  if (Characters != AnyCount)
    Check(Starts.size() == Characters);
  size_t End = Text.size();
  for (size_t K = Starts.size(); K-- > 0;) {
    Check(AnsiPrevCharIndex(CodePage, Text, End) == Starts[K]);
    End = Starts[K];
  }
  Check(AnsiPrevCharIndex(CodePage, Text, 0) == 0);
  Check(AnsiPrevCharIndex(CodePage, Text, Text.size() + 7) ==
        (Starts.empty() ? 0 : Starts.back()));
}

// The user characters of Text, walked forward and back; a start is exactly a boundary.
void StepUnits(std::u16string_view Text) {
  std::vector<size_t> Starts;
  std::vector<bool> IsStart(Text.size() + 1, false);
  for (size_t Index = 0; Index < Text.size();) {
    Starts.push_back(Index);
    IsStart[Index] = true;
    const size_t Next = WideNextCharIndex(Text, Index);
    Check(Next > Index && Next <= Text.size());
    // From inside a character the next one is the same.
    for (size_t Inside = Index + 1; Inside < Next; ++Inside)
      Check(WideNextCharIndex(Text, Inside) == Next);
    Index = Next;
  }
  IsStart[Text.size()] = true;
  Check(WideNextCharIndex(Text, Text.size()) == Text.size());
  size_t End = Text.size();
  for (size_t K = Starts.size(); K-- > 0;) {
    Check(WidePrevCharIndex(Text, End) == Starts[K]);
    End = Starts[K];
  }
  Check(WidePrevCharIndex(Text, 0) == 0);
  for (size_t Index = 0; Index <= Text.size(); ++Index)
    Check(WideIsCharStart(Text, Index) == IsStart[Index]);
  Check(!WideIsCharStart(Text, Text.size() + 1));
}

// UTF-16 with each unpaired surrogate replaced by U+FFFD, as the UTF-8 conversion gives it back.
std::u16string WithoutLoneSurrogates(std::u16string_view Text) {
  std::u16string Result(Text);
  for (size_t I = 0; I < Result.size(); ++I) {
    const char16_t Unit = Result[I];
    if (Unit >= 0xD800 && Unit <= 0xDBFF && I + 1 < Result.size() && Result[I + 1] >= 0xDC00 &&
        Result[I + 1] <= 0xDFFF) {
      ++I;
      continue;
    }
    if (Unit >= 0xD800 && Unit <= 0xDFFF)
      Result[I] = 0xFFFD;
  }
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);

  // The bytes as text in each page, and back.
  for (const uint32_t CodePage : CodePages) {
    Check(IsValidCodePage(CodePage));
    WideString Wide;
    Check(TryAnsiToWide(CodePage, Bytes, Wide));
    Check(Wide.empty() == Bytes.empty());
    WideString Glyphs;
    Check(TryAnsiToWide(CodePage, Bytes, Glyphs, atwUseGlyphChars));
    Check(Glyphs.size() == Wide.size());
    if (CodePage != 437)
      Check(Glyphs == Wide);
    StepBytes(CodePage, Bytes, CodePage == CP_UTF8 ? AnyCount : Wide.size());

    AnsiString Back;
    Check(TryWideToAnsi(CodePage, Wide, Back));
    WideString Again;
    Check(TryAnsiToWide(CodePage, Back, Again));
    Check(TryWideToAnsi(CodePage, Glyphs, Back));
  }

  // UTF-8 read once is well formed, and survives the way back unchanged.
  const WideString FromUtf8 = Utf8ToWide(Bytes);
  Check(Utf8ToWide(WideToUtf8(FromUtf8)) == FromUtf8);

  // The bytes as UTF-16 code units (lone surrogates included), into each page and UTF-8.
  std::u16string Units;
  for (size_t I = 0; I + 1 < Size; I += 2)
    Units.push_back(char16_t(Data[I] | Data[I + 1] << 8));
  for (const uint32_t CodePage : CodePages) {
    AnsiString Encoded;
    Check(TryWideToAnsi(CodePage, Units, Encoded));
    Check(Encoded.empty() == Units.empty());
    WideString Decoded;
    Check(TryAnsiToWide(CodePage, Encoded, Decoded));
    StepBytes(CodePage, Encoded, CodePage == CP_UTF8 ? AnyCount : Decoded.size());
  }
  const std::string Utf8 = WideToUtf8(Units);
  Check(Utf8ToWide(Utf8) == WithoutLoneSurrogates(Units));
  StepUnits(Units);

  // The leading bytes as a code page number of any value: a page converts exactly when it is
  // known, and only double-byte pages have lead bytes.
  if (Size >= 4) {
    const uint32_t Any = uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 |
                         uint32_t(Data[3]) << 24;
    WideString Wide;
    Check(TryAnsiToWide(Any, Bytes.substr(4), Wide) == IsValidCodePage(Any));
    AnsiString Narrow;
    Check(TryWideToAnsi(Any, Units, Narrow) == IsValidCodePage(Any));
    Check(IsValidCodePage(Any) || (Wide.empty() && Narrow.empty()));
    const WideString Fallback = AnsiToWide(Any, Bytes.substr(4));
    Check(Fallback.empty() == (Size == 4));
    for (size_t I = 4; I < Size; ++I)
      if (IsDBCSLeadByte(Any, Data[I]))
        Check(IsDBCSCodePage(Any));
    const bool Counted = IsValidCodePage(Any) && ResolveCodePage(Any) != CP_UTF8;
    StepBytes(Any, Bytes.substr(4), Counted ? Wide.size() : AnyCount);
  }

  // The first byte as a font character set and as the choice of system code page.
  if (Size >= 1) {
    const uint32_t FromCharset = CodePageOfCharset(Data[0]);
    Check(IsValidCodePage(FromCharset) && FromCharset > CP_THREAD_ACP);
    const uint32_t System = CodePages[Data[0] % (sizeof(CodePages) / sizeof(CodePages[0]))];
    TScopedSystemCodePage Scope(System);
    Check(ResolveCodePage(CP_ACP) == SystemCodePage());
    Check(AnsiToWide(CP_ACP, Bytes) == AnsiToWide(SystemCodePage(), Bytes));
    Check(IsValidCodePage(OemCodePage()) && OemCodePage() > CP_THREAD_ACP);
    Check(WideToAnsi(CP_OEMCP, Units) == WideToAnsi(OemCodePage(), Units));
  }
  return 0;
}
