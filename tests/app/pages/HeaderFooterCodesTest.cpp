/*
 * Checks how header and footer lines are expanded and which pages carry them. Table-driven cases
 * feed text, page, page count and first page number to the expander and compare the whole result,
 * while separate tables exercise the Roman numerals and the page filter directly. Dates and times
 * stay repeatable because a test fixes both the clock and the system locale before it expands
 * anything.
 */
#include "app/pages/HeaderFooterCodes.h"

#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Unicode.h"

namespace mvx::app {
namespace {

struct TCodeCase {
  const char* Text;
  int32_t Page, Count, First;
  const char* Expected;
};

TEST(HeaderFooterCodes, ExpandEachCodeAndLeaveTheRest) {
  // Numbers shift by First - 1: page 2 of 5 starting at 10 gives 2 + 9 = 11 of 5 + 9 = 14. An
  // escaped "&&" is consumed as a pair, so "&&p" yields a literal "&p", not a page number.
  constexpr TCodeCase Cases[] = {
      {"Page &p of &P", 2, 5, 1, "Page 2 of 5"},
      {"Page &p of &P", 2, 5, 10, "Page 11 of 14"},
      {"&i", 4, 9, 1, "IV"},
      {"&i", 1, 3, 1990, "MCMXC"},
      {"&I", 1, 3, 1990, "MCMXCII"},
      {"&p/&P", 1, 1, 1990, "1990/1990"},
      {"A&&B", 1, 1, 1, "A&B"},
      {"&&p", 3, 3, 1, "&p"},
      {"&x&p", 3, 3, 1, "&x3"},
      // The character after a non-code "&" begins nothing, even when it is "&".
      {"&x&&p", 3, 3, 1, "&x&p"},
      {"- &p -", 7, 9, 1, "- 7 -"},
      {"&pZ", 7, 9, 1, "7Z"},
      {"trailing &", 1, 1, 1, "trailing &"},
      {"no codes at all", 1, 1, 1, "no codes at all"},
      {"", 1, 1, 1, ""},
  };
  TFixedClock Clock(EncodeDate(2026, 3, 7));
  for (const TCodeCase& Case : Cases)
    EXPECT_EQ(ExpandHeaderFooterCodes(Case.Text, Case.Page, Case.Count, Case.First, Clock),
              Case.Expected)
        << Case.Text << " page " << Case.Page << " of " << Case.Count << " from " << Case.First;
}

// Date and time come from the clock handed in, in the short forms of the system locale.
TEST(HeaderFooterCodes, DateAndTimeOnTheClockInTheSystemLocale) {
  const TScopedSystemLocale Locale("en_US");
  TFixedClock Clock(EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 0, 0));
  EXPECT_EQ(ExpandHeaderFooterCodes("on &d", 1, 1, 1, Clock), "on 3/7/26");
  const std::string Time = ExpandHeaderFooterCodes("&t!", 1, 1, 1, Clock);
  // The locale puts a (narrow) space of its own choice before the day half.
  EXPECT_EQ(Time.substr(0, 4), "2:05") << Time;
  // Checking only the two ends keeps the test independent of how many bytes the separator takes in
  // UTF-8.
  EXPECT_EQ(Time.substr(Time.size() - 3), "PM!") << Time;

  // The process clock is the default.
  const TScopedClock Scoped(Clock);
  EXPECT_EQ(ExpandHeaderFooterCodes("&d", 1, 1, 1), "3/7/26");
  // Takes over from the en_US locale for the rest of the scope; the clock stays the same, so only
  // the format changes.
  const TScopedSystemLocale German("de_DE");
  EXPECT_EQ(ExpandHeaderFooterCodes("&d &t", 1, 1, 1), "07.03.26 14:05");
}

TEST(HeaderFooterCodes, RomanNumerals) {
  // Zero and negative numbers give an empty string; 944 covers three subtractive pairs, CM + XL +
  // IV.
  constexpr std::pair<int32_t, const char*> Cases[] = {
      {-3, ""},    {0, ""},         {1, "I"},        {3, "III"},       {4, "IV"},
      {9, "IX"},   {14, "XIV"},     {40, "XL"},      {49, "XLIX"},     {90, "XC"},
      {400, "CD"}, {944, "CMXLIV"}, {1990, "MCMXC"}, {2026, "MMXXVI"}, {3999, "MMMCMXCIX"},
  };
  for (const auto& [Number, Roman] : Cases)
    EXPECT_EQ(PageNumberToRoman(Number), Roman) << Number;
}

TEST(HeaderFooterCodes, WhichPagesCarryTheLine) {
  struct TCase {
    const char* Text;
    int32_t PrintType;
    bool OnFirstPage;
    const char* Pages;  // pages 1..6 that carry the line
  };
  // Type 0 selects all pages, 1 the odd and 2 the even ones. Clearing OnFirstPage removes just
  // page 1, so type 2 keeps "246" either way.
  constexpr TCase Cases[] = {
      {"- &p -", 0, true, "123456"},
      {"- &p -", 1, true, "135"},
      {"- &p -", 2, true, "246"},
      {"- &p -", 0, false, "23456"},
      {"- &p -", 1, false, "35"},
      {"- &p -", 2, false, "246"},
      {"", 0, true, ""},
      {"", 2, false, ""},
  };
  for (const TCase& Case : Cases) {
    THFInfo Info;
    Info.Text = Case.Text;
    Info.PrintOnFirstPage = Case.OnFirstPage;
    std::string Pages;
    // Each page adds one digit character, so this encoding works only up to page 9.
    for (int32_t Page = 1; Page <= 6; ++Page)
      if (HeaderFooterOnPage(Info, Case.PrintType, Page))
        Pages += char('0' + Page);
    EXPECT_EQ(Pages, Case.Pages) << "type " << Case.PrintType << " first " << Case.OnFirstPage
                                 << " text '" << Case.Text << "'";
  }
}

}  // namespace
}  // namespace mvx::app
