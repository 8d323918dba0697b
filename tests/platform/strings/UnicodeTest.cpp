// Casing, case-insensitive comparison, user-character steps and bidirectional classes.
#include "platform/Unicode.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mvx;

namespace {

WideString W(const char* Utf8) {
  return Utf8ToWide(Utf8);
}

}  // namespace

TEST(Unicode, WideCasingIsOneToOne) {
  struct TCase {
    const char* Text;  // UTF-8
    const char* Upper;
    const char* Lower;
  };
  const TCase Cases[] = {
      {"Straße", "STRAßE", "straße"},           // ß has no one-character capital
      {"ΟΔΟΣ οδος", "ΟΔΟΣ ΟΔΟΣ", "οδοσ οδος"},  // no final-sigma rule
      {"ıiİI", "IIİI", "ıiii"},                 // the Turkish letters, without Turkish rules
      {"Ǆǅǆ", "ǄǄǄ", "ǆǆǆ"},
      {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\x80X", "\xF0\x90\x90\xA8x"},  // Deseret, beyond U+FFFF
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(WideUpperCase(W(Case.Text)), W(Case.Upper));
    EXPECT_EQ(WideLowerCase(W(Case.Text)), W(Case.Lower));
  }
  EXPECT_EQ(WideUpperCase(u"a\xD800"
                          "b"),
            u"A\xD800"
            "B");  // a lone surrogate stays
}

TEST(Unicode, AnsiCasingStaysInTheCodePage) {
  struct TCase {
    uint32_t Page;
    std::string Text;
    std::string Upper;
    std::string Lower;
  };
  const TCase Cases[] = {
      // ß stays; ÿ has its capital Ÿ at 0x9F; µ's capital is not in 1252.
      {1252,
       "stra\xDF"
       "e \xFF \xB5",
       "STRA\xDF"
       "E \x9F \xB5",
       "stra\xDF"
       "e \xFF \xB5"},
      {1252, "\xC9\xE9", "\xC9\xC9", "\xE9\xE9"},
      // 1254: ı (FD) capitalises to I and İ (DD) lowers to i; i and I map to each other.
      {1254, "\xFDi\xDDI", "II\xDDI", "\xFDiii"},
      // 1253: ς (F2) capitalises to Σ (D3), which lowers to σ (F3).
      {1253, "\xF2\xF3\xD3", "\xD3\xD3\xD3", "\xF2\xF3\xF3"},
      {1251, "\xEF\xF0\xE8\xE2\xE5\xF2", "\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8\xE2\xE5\xF2"},
      // 932: full-width ａ (82 81) and Ａ (82 60); the half-width ｱ (B1) and a lone lead stay.
      {932, "a\x82\x81\xB1\x82", "A\x82\x60\xB1\x82", "a\x82\x81\xB1\x82"},
      // A trail byte that looks like a letter is not a letter: ア is 83 41.
      {932, "\x83\x41", "\x83\x41", "\x83\x41"},
      {65001, "a\xC3\xA9", "A\xC3\xA9", "a\xC3\xA9"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Page) + " " + Case.Text);
    EXPECT_EQ(AnsiUpperCase(Case.Text, Case.Page), Case.Upper);
    EXPECT_EQ(AnsiLowerCase(Case.Text, Case.Page), Case.Lower);
  }
  // The default page is the system code page.
  EXPECT_EQ(AnsiUpperCase("\xE9"), "\xC9");
  TScopedSystemCodePage Turkish(1254);
  EXPECT_EQ(AnsiUpperCase("\xFD"), "I");
}

TEST(Unicode, ComparisonFollowsTheLocale) {
  struct TCase {
    uint32_t Page;  // the system code page, and so the locale
    std::string Left;
    std::string Right;
    int Expected;
  };
  const TCase Cases[] = {
      {1252, "Hello", "hELLO", 0},
      {1252, "apple", "Banana", -1},  // by letters, not bytes
      {1252, "\xE9t\xE9", "ETE", 1},  // accents count
      {1252, "\xE9", "f", -1},        // é sorts with e
      {1252, "i", "I", 0},
      {1252, "abc", "abcd", -1},
      {1254, "i", "\xDD", 0},                             // Turkish: i and İ are one letter
      {1254, "\xFD", "I", 0},                             // ... and so are ı and I
      {1254, "i", "I", 1},                                // but i and I are not
      {1253, "\xCF\xC4\xCF\xD3", "\xEF\xE4\xEF\xF2", 0},  // ΟΔΟΣ and οδος
      {1251, "\xCF\xD0\xC8", "\xEF\xF0\xE8", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Page) + " " + Case.Left + " " + Case.Right);
    TScopedSystemCodePage Page(Case.Page);
    const int Result = AnsiCompareText(Case.Left, Case.Right);
    EXPECT_EQ((Result > 0) - (Result < 0), Case.Expected);
    EXPECT_EQ(AnsiSameText(Case.Left, Case.Right), Case.Expected == 0);
    const int Reverse = AnsiCompareText(Case.Right, Case.Left);
    EXPECT_EQ((Reverse > 0) - (Reverse < 0), -Case.Expected);
  }

  EXPECT_TRUE(WideSameText(u"Stra\u00DFe", u"STRA\u00DFE"));
  EXPECT_FALSE(WideSameText(u"\u0131", u"I"));
  EXPECT_TRUE(WideSameText(u"", u""));
  {
    TScopedSystemLocale Turkish("tr_TR");
    EXPECT_EQ(SystemLocale(), "tr_TR");
    EXPECT_FALSE(WideSameText(u"i", u"I"));
    EXPECT_TRUE(WideSameText(u"\u0131", u"I"));
  }
  EXPECT_EQ(SystemLocale(), "en_US");
  EXPECT_TRUE(WideSameText(u"i", u"I"));
}

TEST(Unicode, CaseSensitiveComparisonFollowsTheLocale) {
  struct TCase {
    const char* Locale;
    WideString Left;
    WideString Right;
    int Expected;
  };
  const TCase Cases[] = {
      {"en_US", u"a", u"A", -1},  // case counts: small letters first
      {"en_US", u"A", u"a", 1},
      {"en_US", u"abc", u"abc", 0},
      {"en_US", u"", u"", 0},
      {"en_US", u"apple", u"Banana", -1},  // letters before case, not code units
      {"en_US", u"Apple", u"banana", -1},
      {"en_US", u"b", u"C", -1},
      {"en_US", u"\u00E9", u"e", 1},        // accents count
      {"en_US", u"\u00E9", u"f", -1},       // ... after the letter
      {"en_US", u"10", u"9", -1},           // digits are text
      {"de_DE", u"\u00E4", u"b", -1},       // ä sorts with a in German
      {"sv_SE", u"\u00E4", u"z", 1},        // ... and after z in Swedish
      {"ru_RU", u"\u0430", u"\u0411", -1},  // а before Б
      {"ru_RU", u"\u0431", u"\u0411", -1},  // б and Б differ by case alone
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Locale) + " " + std::to_string(Case.Left.size()) + " " +
                 std::to_string(Case.Right.size()));
    TScopedSystemLocale Locale(Case.Locale);
    const int Result = WideCompareStr(Case.Left, Case.Right);
    EXPECT_EQ((Result > 0) - (Result < 0), Case.Expected);
    const int Reverse = WideCompareStr(Case.Right, Case.Left);
    EXPECT_EQ((Reverse > 0) - (Reverse < 0), -Case.Expected);
  }
  // The case-insensitive comparison on the same thread keeps ignoring case.
  EXPECT_EQ(WideCompareText(u"a", u"A"), 0);
  EXPECT_NE(WideCompareStr(u"a", u"A"), 0);
}

TEST(Unicode, StepsOverUserCharacters) {
  struct TCase {
    WideString Text;
    std::vector<size_t> Starts;  // every character start, then the length
  };
  const TCase Cases[] = {
      {u"e\u0301x", {0, 2, 3}},         // a base and its combining acute
      {u"a\u0323\u0302b", {0, 3, 4}},   // two marks
      {u"a\U0001F600b", {0, 1, 3, 4}},  // a surrogate pair
      {u"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 8, 9}},  // a joined emoji
      {u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 4, 8}},     // two flags
      {u"\u1100\u1161\u11A8z", {0, 3, 4}},                          // Hangul jamo make one syllable
      {u"\r\nx", {0, 2, 3}},
      {u"\u0301a", {0, 1, 2}},  // a mark with no base stands alone
      {u"a\xD800"
       "b",
       {0, 1, 2, 3}},  // a lone surrogate is a character
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Starts));
    for (size_t K = 0; K + 1 < Case.Starts.size(); ++K) {
      EXPECT_EQ(WideNextCharIndex(Case.Text, Case.Starts[K]), Case.Starts[K + 1]);
      EXPECT_EQ(WidePrevCharIndex(Case.Text, Case.Starts[K + 1]), Case.Starts[K]);
    }
    for (size_t Index = 0; Index <= Case.Text.size(); ++Index)
      EXPECT_EQ(WideIsCharStart(Case.Text, Index),
                std::find(Case.Starts.begin(), Case.Starts.end(), Index) != Case.Starts.end())
          << Index;
  }
  const WideString Text = u"a\U0001F600b";
  EXPECT_EQ(WideNextCharIndex(Text, 2), 3u);  // from inside the pair: past it
  EXPECT_EQ(WidePrevCharIndex(Text, 2), 1u);
  EXPECT_EQ(WideNextCharIndex(Text, 4), 4u);
  EXPECT_EQ(WideNextCharIndex(Text, 40), 4u);
  EXPECT_EQ(WidePrevCharIndex(Text, 0), 0u);
  EXPECT_EQ(WidePrevCharIndex(Text, 40), 3u);
  EXPECT_FALSE(WideIsCharStart(Text, 5));
  EXPECT_EQ(WideNextCharIndex(u"", 0), 0u);
  EXPECT_EQ(WidePrevCharIndex(u"", 0), 0u);
}

TEST(Unicode, BidiClasses) {
  struct TCase {
    char32_t CodePoint;
    TBidiClass Class;
  };
  constexpr TCase Cases[] = {
      {U'A', bcL},     {0x05D0, bcR},   {0x0627, bcAL},  {U'1', bcEN},    {0x0661, bcAN},
      {U'+', bcES},    {U'$', bcET},    {U',', bcCS},    {0x0301, bcNSM}, {0x200B, bcBN},
      {0x2029, bcB},   {U'\t', bcS},    {U' ', bcWS},    {U'!', bcON},    {0x202A, bcLRE},
      {0x202D, bcLRO}, {0x202B, bcRLE}, {0x202E, bcRLO}, {0x202C, bcPDF}, {0x2066, bcLRI},
      {0x2067, bcRLI}, {0x2068, bcFSI}, {0x2069, bcPDI}, {0x1F600, bcON}, {0x10900, bcR},
      {0x4E00, bcL},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(uint32_t(Case.CodePoint));
    EXPECT_EQ(BidiClassOf(Case.CodePoint), Case.Class);
  }
  EXPECT_TRUE(IsRightToLeftClass(bcR));
  EXPECT_TRUE(IsRightToLeftClass(bcAL));
  EXPECT_FALSE(IsRightToLeftClass(bcAN));
  EXPECT_FALSE(IsRightToLeftClass(bcL));
}
