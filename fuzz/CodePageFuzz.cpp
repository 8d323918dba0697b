// The code-page layer: conversions both ways and the character stepping helpers. The first byte
// of the input picks the code page and the second what one run does with the rest: its bytes
// as text in that page and back, its bytes as UTF-16 units into that page, UTF-8 and the user
// characters of the units, a code page number of any value, or the system and OEM pages.
// Conversion of any bytes must succeed for a known page, and the helpers must agree with the
// conversions on where characters are.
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
constexpr size_t PageCount = sizeof(CodePages) / sizeof(CodePages[0]);

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

constexpr size_t AnyCount = SIZE_MAX;

// The character starts of Text in CodePage, walked forward, then checked walking back with the
// stepper and, at a few places, with AnsiPrevCharIndex on its own. Where the text was
// converted, Characters is the number of UTF-16 units it gave.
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
  TAnsiCharStepper Stepper(CodePage, Text, Text.size() + 7);
  Check(Stepper.Position() == Text.size());
  for (size_t K = Starts.size(); K-- > 0;)
    Check(Stepper.Prev() == Starts[K]);
  Check(Stepper.Prev() == 0 && Stepper.Position() == 0);
  // A single call walks back over a whole run of lead bytes, so only a few are made.
  const size_t Every = Starts.size() / 8 + 1;
  for (size_t K = 0; K < Starts.size(); K += Every) {
    const size_t End = K + 1 < Starts.size() ? Starts[K + 1] : Text.size();
    Check(AnsiPrevCharIndex(CodePage, Text, End) == Starts[K]);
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

std::u16string UnitsOf(std::string_view Bytes) {
  std::u16string Units;
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
    Units.push_back(char16_t(uint8_t(Bytes[I]) | uint8_t(Bytes[I + 1]) << 8));
  return Units;
}

// The bytes as text in the page, and back.
void BytesThroughPage(uint32_t CodePage, std::string_view Bytes) {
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

// The bytes as UTF-16 code units (lone surrogates included), into the page and out again.
void UnitsThroughPage(uint32_t CodePage, std::u16string_view Units) {
  AnsiString Encoded;
  Check(TryWideToAnsi(CodePage, Units, Encoded));
  Check(Encoded.empty() == Units.empty());
  WideString Decoded;
  Check(TryAnsiToWide(CodePage, Encoded, Decoded));
  StepBytes(CodePage, Encoded, CodePage == CP_UTF8 ? AnyCount : Decoded.size());
}

// UTF-8 read once is well formed and survives the way back unchanged; the units go to UTF-8
// with their lone surrogates replaced; their user characters step both ways.
void Unicode(std::string_view Bytes) {
  const WideString FromUtf8 = Utf8ToWide(Bytes);
  Check(Utf8ToWide(WideToUtf8(FromUtf8)) == FromUtf8);
  const std::u16string Units = UnitsOf(Bytes);
  Check(Utf8ToWide(WideToUtf8(Units)) == WithoutLoneSurrogates(Units));
  StepUnits(Units);
}

// The leading bytes as a code page number of any value: a page converts exactly when it is
// known, and only double-byte pages have lead bytes.
void AnyPage(std::string_view Bytes) {
  if (Bytes.size() < 4)
    return;
  const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
  const uint32_t Any = uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 |
                       uint32_t(Data[3]) << 24;
  const std::string_view Text = Bytes.substr(4);
  const std::u16string Units = UnitsOf(Text);
  WideString Wide;
  Check(TryAnsiToWide(Any, Text, Wide) == IsValidCodePage(Any));
  AnsiString Narrow;
  Check(TryWideToAnsi(Any, Units, Narrow) == IsValidCodePage(Any));
  Check(IsValidCodePage(Any) || (Wide.empty() && Narrow.empty()));
  const WideString Fallback = AnsiToWide(Any, Text);
  Check(Fallback.empty() == Text.empty());
  for (const char Byte : Text)
    if (IsDBCSLeadByte(Any, static_cast<uint8_t>(Byte)))
      Check(IsDBCSCodePage(Any));
  const bool Counted = IsValidCodePage(Any) && ResolveCodePage(Any) != CP_UTF8;
  StepBytes(Any, Text, Counted ? Wide.size() : AnyCount);
}

// The page as the system code page and the choice byte as a font character set.
void SystemPages(uint32_t CodePage, uint8_t Charset, std::string_view Bytes) {
  const uint32_t FromCharset = CodePageOfCharset(Charset);
  Check(IsValidCodePage(FromCharset) && FromCharset > CP_THREAD_ACP);
  const std::u16string Units = UnitsOf(Bytes);
  TScopedSystemCodePage Scope(CodePage);
  Check(ResolveCodePage(CP_ACP) == SystemCodePage());
  Check(AnsiToWide(CP_ACP, Bytes) == AnsiToWide(SystemCodePage(), Bytes));
  Check(IsValidCodePage(OemCodePage()) && OemCodePage() > CP_THREAD_ACP);
  Check(WideToAnsi(CP_OEMCP, Units) == WideToAnsi(OemCodePage(), Units));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) {
    BytesThroughPage(CodePages[Size == 1 ? Data[0] % PageCount : 0],
                     std::string_view(reinterpret_cast<const char*>(Data), Size));
    return 0;
  }
  const uint32_t CodePage = CodePages[Data[0] % PageCount];
  const std::string_view Rest(reinterpret_cast<const char*>(Data) + 2, Size - 2);
  switch (Data[1] % 5) {
  case 0:
    BytesThroughPage(CodePage, Rest);
    break;
  case 1:
    UnitsThroughPage(CodePage, UnitsOf(Rest));
    break;
  case 2:
    Unicode(Rest);
    break;
  case 3:
    AnyPage(Rest);
    break;
  default:
    SystemPages(CodePage, Data[0], Rest);
    break;
  }
  return 0;
}
