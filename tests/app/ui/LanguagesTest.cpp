// The language tables: every message the application shows has its English and German text, the
// other languages fall back to English per message, and each language keeps its character set.
#include "app/ui/Languages.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mvx::app {
namespace {

// The numbers the main window, its dialogs, the ruler and the print and PDF windows take texts
// by.
const int WindowNumbers[] = {
    1,   2,   3,   4,   5,   6,   7,   9,   10,  14,  17,  18,  19,  20,  21,  22,  23,  24,
    25,  28,  30,  31,  32,  33,  58,  59,  60,  63,  77,  111, 130, 188, 189, 191, 210, 222,
    223, 226, 227, 229, 230, 231, 232, 233, 234, 291, 292, 321, 349, 350, 383, 387, 407, 408,
    409, 413, 414, 432, 542, 554, 555, 556, 557, 560, 561, 562, 563, 594, 597, 598, 599, 600,
    601, 602, 603, 605, 606, 608, 610, 612, 614, 615, 616, 617, 619, 621, 622, 623, 624, 625,
    647, 650, 657, 661, 667, 668, 669, 670, 672, 673, 675, 676, 677, 678, 679,
    790, 791, 792};  // the ruler's hints

// The action pack's captions and hints: pairs of a caption and the hint after it.
std::vector<int> ActionNumbers() {
  // Order matters here: captions stand at even indices and their hints at odd ones, and
  // HintNumbers relies on it.
  std::vector<int> Numbers;
  // Ten pairs, 20 numbers in all. The even count puts 701 at index 20, so the range that follows
  // keeps captions on even indices.
  for (int First : {18, 20, 22, 24, 28, 30, 32, 58, 60, 62})
    Numbers.insert(Numbers.end(), {First, First + 1});
  for (int Number = 701; Number <= 754; ++Number)
    Numbers.push_back(Number);
  return Numbers;
}

// Hints shown through H() or by an action: a caption for the tool tip, "|", the status-bar text.
std::vector<int> HintNumbers() {
  // These three are hints without a caption number beside them in the action list.
  std::vector<int> Numbers = {77, 189, 191};
  const std::vector<int> Actions = ActionNumbers();
  // Starting at 1 in steps of 2 picks the hints: 19, 21, 23 and so on, then 702 up to 754.
  for (size_t I = 1; I < Actions.size(); I += 2)
    Numbers.push_back(Actions[I]);
  return Numbers;
}

TEST(LanguageTables, EveryUsedNumberHasEnglishAndGermanText) {
  // The window and action lists overlap, for example in 18; checking a number twice does no harm.
  std::vector<int> Used(std::begin(WindowNumbers), std::end(WindowNumbers));
  for (int Number : ActionNumbers())
    Used.push_back(Number);
  for (int Number : Used) {
    // HasOwnText asks one language's table directly. S() would not do, because its fallback to
    // English hides a gap in the German table.
    EXPECT_TRUE(TLanguageTables::HasOwnText("English (US)", Number)) << Number;
    EXPECT_TRUE(TLanguageTables::HasOwnText("German", Number)) << Number;
  }
  // German is complete for every number English has.
  for (int Number : TLanguageTables::MessageNumbers())
    EXPECT_TRUE(TLanguageTables::HasOwnText("German", Number)) << Number;
}

TEST(LanguageTables, EnglishTextsTheWindowsQuote) {
  struct Case {
    int Number;
    const char* Text;
  };
  const Case Cases[] = {
      {10, "E&xit"},
      {24, "Save &As..."},
      {30, "&Print..."},
      {130, "Select &Table"},
      {222, "Save changes to %s?"},
      {223, "Confirm"},
      {226, "Error"},
      {227, "Error loading file."},
      {229, "Error saving file."},
      {387, "Cells"},
      {408, "Color:"},
      {554, "Print Preview"},
      {597, "Margins (millimeters)"},
      {598, "Margins (inches)"},
      {677, "User password"},
      {678, "Owner password"},
      {679, "Execute"},
      {675, "PDF Extractor will attempt to extract text and graphics. Original formatting will be "
            "lost, but text flow will be followed closely as possible. PDF text will be extracted "
            "to html format and imported."},
      {676, "Images stored in non DCT format will be extracted to PPM format and not imported. You "
            "can convert these images and import them manually"},
  };
  // No language is selected, so this also relies on new tables starting in English.
  TLanguageTables Tables;
  for (const Case& C : Cases)
    EXPECT_EQ(Tables.S(C.Number).toStdString(), C.Text) << C.Number;
  // The file type lists take the part before "|".
  const Case Filters[] = {{230, "Marrowlet Documents (*.mvd)"}, {231, "RTF Files (*.rtf)"},
                          {232, "XML Files (*.xml)"},           {233, "Text Files (*.txt)"},
                          {234, "Text Files - Unicode (*.txt)"}};
  // section('|', 0, 0) returns the text before the first "|", or the whole text if there is none.
  for (const Case& C : Filters)
    EXPECT_EQ(Tables.S(C.Number).section('|', 0, 0).toStdString(), C.Text) << C.Number;
  // Texts the shell puts together.
  EXPECT_EQ(Tables.S(130) + " (" + Tables.S(387) + ")", "Select &Table (Cells)");
  // Both parts are translated separately, so a stray blank or bracket in either would show only
  // once they are joined.
  EXPECT_EQ(Tables.S(610) + " " + Tables.S(321), "Header (Default)");
  // "&Print..." loses its "&" and its dots to become "Print", and message 557 adds "Pages:".
  // remove() edits in place, hence the copy in a QString of its own.
  EXPECT_EQ(QString(Tables.S(30)).remove('&').remove('.') + " " + Tables.S(557), "Print Pages:");
  EXPECT_EQ(QString(Tables.S(408)).remove(':').remove('&'), "Color");
}

// H() must return the text of S() with one blank on either side, and the text itself must have
// exactly two parts around a single "|".
TEST(LanguageTables, HintsHaveCaptionAndStatusTextBetweenBlanks) {
  for (const char* Language : {"English (US)", "German"}) {
    TLanguageTables Tables;
    Tables.Select(Language);
    for (int Number : HintNumbers()) {
      QString Hint = Tables.H(Number);
      ASSERT_TRUE(Hint.startsWith(' ') && Hint.endsWith(' ')) << Language << " " << Number;
      // Cutting one character from each end must give back S() unchanged, so a second blank would
      // be noticed.
      EXPECT_EQ(Hint.mid(1, Hint.size() - 2), Tables.S(Number));
      QStringList Parts = Tables.S(Number).split('|');
      // Stops here on a wrong count, because the lines below read both parts.
      ASSERT_EQ(Parts.size(), 2) << Language << " " << Number;
      EXPECT_FALSE(Parts[0].isEmpty());
      EXPECT_FALSE(Parts[1].isEmpty());
    }
  }
  TLanguageTables Tables;
  EXPECT_EQ(Tables.H(19), " New|Creates a new document ");
}

// The Polish rows show that the fallback works per message and not per table: 1 and 226 are
// Polish, while 222 between them in the same language comes out in English.
TEST(LanguageTables, MessagesFallBackToEnglishOneByOne) {
  struct Case {
    const char* Language;
    int Number;
    const char* Text;
  };
  const Case Cases[] = {
      {"German", 1, "&Datei"},
      {"German", 222, "Änderungen an %s speichern?"},
      {"Polish", 1, "&Plik"},
      {"Polish", 226, "Błąd"},
      {"Polish", 222, "Save changes to %s?"},  // not in the Polish table
      {"Turkish", 10, "Çı&kış"},
      {"Turkish", 597, "Margins (millimeters)"},
      {"Norsk (Bokmål)", 661, "Språk"},
      {"Francais", 24, "Save &As..."},
  };
  for (const Case& C : Cases) {
    // New tables for each row, so nothing carries over from the language before.
    TLanguageTables Tables;
    Tables.Select(C.Language);
    EXPECT_EQ(Tables.S(C.Number), QString::fromUtf8(C.Text)) << C.Language << " " << C.Number;
  }
  TLanguageTables Tables;
  // A number that English lacks too gives an empty text and no exception.
  EXPECT_TRUE(Tables.S(9999).isEmpty());
  // H() adds its blanks even around an empty text, so a caller can't test its result for
  // emptiness.
  EXPECT_EQ(Tables.H(9999), "  ");
}

TEST(LanguageTables, UnknownLanguageThrowsAndKeepsTheCurrentOne) {
  TLanguageTables Tables;
  Tables.Select("Polish");
  // Written out instead of using EXPECT_THROW because the message is checked as well. FAIL ends
  // the test if Select returns normally.
  try {
    Tables.Select("Klingon");
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid language: Klingon");
  }
  // A failed Select must leave both the name and the character set as they were, so the name has
  // to be looked up before anything is changed.
  EXPECT_EQ(Tables.Current(), "Polish");
  EXPECT_EQ(Tables.Charset(), 238);
  // Names are matched with their case: "English (US)" is known, its lower-case form is not.
  EXPECT_THROW(Tables.Select("english (us)"), ELanguageError);
}

TEST(LanguageTables, FifteenNamesSortedWithEnglishSecondIndex) {
  const auto& Names = TLanguageTables::Names();
  ASSERT_EQ(Names.size(), 15u);
  EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
  // The position is fixed by the sorting: Czech, Dutch (NL), English (US). A new language that
  // sorts before English would move it and break code that uses the index.
  EXPECT_EQ(Names[2], "English (US)");
  EXPECT_EQ(TLanguageTables().Current(), "English (US)");
  // Two calls must give the same object, so a language selected through one is seen through the
  // other.
  EXPECT_EQ(&TLanguageTables::Instance(), &TLanguageTables::Instance());
}

TEST(LanguageTables, EachLanguageKeepsItsCharacterSet) {
  struct Case {
    const char* Language;
    int Charset;
  };
  const Case Cases[] = {
      {"Czech", 238},    {"Dutch (NL)", 0},  {"English (US)", 0},
      {"Francais", 0},   {"German", 0},      {"Hungarian", 238},
      {"Italian", 0},    {"Lithuanian", 186}, {"Norsk (Bokmål)", 0},
      {"Polish", 238},   {"Portuguese (Brazilian)", 0}, {"Slovak", 238},
      {"Spanish", 0},    {"Svenska", 0},     {"Turkish", 162},
  };
  // Together with Select, which throws on an unknown name, the equal count makes sure that a
  // language added to the tables also gets a row here.
  ASSERT_EQ(std::size(Cases), TLanguageTables::Names().size());
  // Shared by all rows on purpose: each Select has to replace the character set of the one before,
  // as from Czech with 238 to Dutch with 0.
  TLanguageTables Tables;
  for (const Case& C : Cases) {
    Tables.Select(C.Language);
    EXPECT_EQ(Tables.Charset(), C.Charset) << C.Language;
    // Every table holds texts of its own, the File menu at least.
    EXPECT_TRUE(TLanguageTables::HasOwnText(C.Language, 1)) << C.Language;
  }
}

}  // namespace
}  // namespace mvx::app
