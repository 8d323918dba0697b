/*
 * Replaces the codes in a header or footer text and decides whether a page shows the line.
 * ExpandHeaderFooterCodes walks the text once and takes its pieces from PageText, for plain or
 * roman numbers, and from ShortDateText and ShortTimeText, which share one ICU formatting routine.
 * HeaderFooterOnPage works apart from it and looks at the page's position, not at the number
 * shown.
 */
#include "app/pages/HeaderFooterCodes.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/Unicode.h"

namespace mvx::app {

namespace {

// TDateTime holds local time already: it is formatted as a time in GMT so that no zone moves it.
std::string FormatShort(TDateTime Value, bool Date) {
  const icu::Locale Locale(SystemLocale().c_str());
  std::unique_ptr<icu::DateFormat> Format(
      Date ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, Locale)
           : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, Locale));
  if (!Format)
    return {};
  // The format takes ownership of the zone.
  Format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  // ICU counts time in milliseconds since 1970.
  const double Millis = double(DateTimeToUnix(Value)) * 1000.0;
  icu::UnicodeString Text;
  Format->format(Millis, Text);
  std::string Result;
  Text.toUTF8String(Result);
  return Result;
}

std::string PageText(int64_t Number, bool Roman) {
  // The roman routine takes 32 bits, while the page sums are 64-bit and may lie outside that
  // range.
  if (Roman)
    return PageNumberToRoman(int32_t(std::clamp<int64_t>(Number, INT32_MIN, INT32_MAX)));
  return std::to_string(Number);
}

}  // namespace

std::string ShortDateText(TDateTime Value) {
  return FormatShort(Value, true);
}

std::string ShortTimeText(TDateTime Value) {
  return FormatShort(Value, false);
}

std::string PageNumberToRoman(int32_t N) {
  struct TStep {
    int32_t Value;
    const char* Letters;
    bool Repeats;
  };
  // Values fall from step to step, and the subtractive pairs have steps of their own. 1994 gives M
  // (994 left), CM (94), XC (4) and IV (0): MCMXCIV. 4000 gives MMMM, and 0 or less matches no
  // step.
  static constexpr TStep Steps[] = {{1000, "M", true},  {900, "CM", false}, {500, "D", true},
                                    {400, "CD", false}, {100, "C", true},   {90, "XC", false},
                                    {50, "L", true},    {40, "XL", false},  {10, "X", true},
                                    {9, "IX", false},   {5, "V", true},     {4, "IV", false},
                                    {1, "I", true}};
  std::string Result;
  for (const TStep& Step : Steps) {
    if (N >= Step.Value) {
      N -= Step.Value;
      Result += Step.Letters;
    }
    while (Step.Repeats && N >= Step.Value) {
      N -= Step.Value;
      Result += Step.Letters;
    }
  }
  return Result;
}

std::string ExpandHeaderFooterCodes(std::string_view Text, int32_t PageNumber, int32_t PageCount,
                                    int32_t FirstPageNumber, TClock& Source) {
  // Summed in 64 bits, so 32-bit arguments cannot overflow. Page 3 of 10 with first number 5 shows
  // 7, and the last page 14.
  const int64_t Shown = int64_t(PageNumber) + FirstPageNumber - 1;
  const int64_t Last = int64_t(PageCount) + FirstPageNumber - 1;
  std::string Result;
  Result.reserve(Text.size());
  size_t I = 0;
  while (I < Text.size()) {
    // An ampersand at the very end has no code after it and is copied.
    if (Text[I] != '&' || I + 1 >= Text.size()) {
      Result += Text[I++];
      continue;
    }
    const char Code = Text[I + 1];
    switch (Code) {
    case '&':
      Result += '&';
      break;
    case 'p':
      Result += PageText(Shown, false);
      break;
    case 'P':
      Result += PageText(Last, false);
      break;
    case 'i':
      Result += PageText(Shown, true);
      break;
    case 'I':
      Result += PageText(Last, true);
      break;
    case 'd':
      Result += ShortDateText(Source.Now());
      break;
    case 't':
      Result += ShortTimeText(Source.Now());
      break;
    default:
      // Not a code: both characters stay, and the second begins nothing.
      Result += Text[I];
      Result += Code;
      break;
    }
    I += 2;
  }
  return Result;
}

bool HeaderFooterOnPage(const THFInfo& Info, int32_t PrintType, int32_t PageNumber) {
  if (Info.Text.empty())
    return false;
  if (PageNumber == 1 && !Info.PrintOnFirstPage)
    return false;
  // Page 1 is odd, so print type 2 leaves it out whatever PrintOnFirstPage says.
  const bool Odd = PageNumber % 2 != 0;
  if (PrintType == 1 && !Odd)
    return false;
  if (PrintType == 2 && Odd)
    return false;
  return true;
}

}  // namespace mvx::app
