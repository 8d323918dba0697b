// The settings file: first-run values, values out of range, every key written and read back,
// the window's place, and a file that cannot be written.
#include "app/shell/Settings.h"

#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mvx::app {

// Readable failures: the fields that differ are easy to see in one line each.
void PrintTo(const TShellSettings& S, std::ostream* Os) {
  *Os << "{Tabs " << S.Tabs << ", Tools " << S.Tools << ", ToolItems " << S.ToolItems
      << ", Browser " << S.Browser << ", AutoSize " << S.AutoSize << ", ColorScheme "
      << S.ColorScheme << ", Language " << S.Language << ", Format " << S.Format << ", Units "
      << S.Units << ", DefaultSize '" << S.DefaultSize << "', DefaultFont '" << S.DefaultFont
      << "', WatermarkImage '" << S.WatermarkImage << "', WatermarkText '" << S.WatermarkText
      << "', DefaultFolder '" << S.DefaultFolder << "', Launch " << S.PdfLaunch << ", Author '"
      << S.PdfAuthor << "', EmbedType " << S.PdfEmbedType << ", Layout " << S.PdfLayout
      << ", PageMode " << S.PdfPageMode << "}";
}
// GoogleTest finds this overload through the argument's namespace, so it has to stay in mvx::app
// and outside the unnamed namespace below. It serves both failed comparisons and the PrintToString
// trace in the screen test. A maximized window reads "{40, 50, 800x600, maximized}", and the
// "invalid" mark appears only when Valid is false.
void PrintTo(const TFormPlacement& P, std::ostream* Os) {
  *Os << "{" << P.X << ", " << P.Y << ", " << P.Width << "x" << P.Height
      << (P.Maximized ? ", maximized" : "") << (P.Valid ? "" : ", invalid") << "}";
}

namespace {

using mvx::test::ReadFileBytes;
using mvx::test::TempDir;
using mvx::test::WriteFileBytes;

// The length of the language list handed to the reader, so indexes 0 to 14 are accepted. The rows
// Language=14 and Language=15 in ReadCases sit on either side of that limit and have to move with
// this number.
constexpr int LanguageCount = 15;

// Reads into a freshly built TShellSettings, so a key that is absent or refused shows up as the
// first-run value of its field.
TShellSettings ReadFrom(const std::string& IniText) {
  TMemIniFile Ini("");
  Ini.SetContents(IniText);
  TShellSettings Settings;
  ReadShellSettings(Ini, Settings, LanguageCount);
  return Settings;
}

// Spells the defaults out as literals because the other tests compare against TShellSettings{}.
// Those would follow a changed default without failing; this one would not.
TEST(ShellSettings, FirstRunHasTheTableDefaults) {
  const TShellSettings S = ReadFrom("");
  EXPECT_FALSE(S.Tabs);
  EXPECT_FALSE(S.Tools);
  EXPECT_TRUE(S.ToolItems);
  EXPECT_FALSE(S.Browser);
  EXPECT_TRUE(S.AutoSize);
  EXPECT_EQ(S.ColorScheme, 8);  // "Progressive"
  EXPECT_EQ(S.Language, 2);     // "English (US)"
  EXPECT_EQ(S.Format, 1);       // "*.mvc"
  EXPECT_EQ(S.Units, 0);        // inches
  EXPECT_EQ(S.DefaultSize, "10");
  EXPECT_EQ(S.DefaultFont, "Arial");
  EXPECT_EQ(S.WatermarkImage, "");
  EXPECT_EQ(S.WatermarkText, "");
  EXPECT_EQ(S.DefaultFolder, "");
  EXPECT_TRUE(S.PdfLaunch);
  EXPECT_EQ(S.PdfAuthor, "");
  EXPECT_EQ(S.PdfEmbedType, 2);  // "Used Glyphs Only"
  EXPECT_EQ(S.PdfLayout, 1);     // "Continuous"
  EXPECT_EQ(S.PdfPageMode, 0);   // "Normal"
  EXPECT_EQ(S.MakerMail, "support@mvx.example");
  EXPECT_EQ(S.MakerWebSite, "https://mvx.example/");
}

// Stored values against what the window takes; every other field keeps its first-run value.
struct TReadCase {
  const char* Ini;
  // Turns first-run settings into the expected result. An empty body therefore means that the text
  // changes nothing, either because the value is refused or because it equals the default. The
  // lambdas capture nothing, which is what lets them convert to a plain function pointer.
  void (*Expect)(TShellSettings&);
};
// Most list indexes are tried at or just past their ends: ColorScheme=12 is taken, while 13 and -1
// fall back to 8. Units differs, since a nonzero number is not refused but becomes 1, so both 5
// and -1 give 1.
const TReadCase ReadCases[] = {
    {"[Options]\r\nColorScheme=13\r\n", [](TShellSettings& S) { S.ColorScheme = 8; }},
    {"[Options]\r\nColorScheme=12\r\n", [](TShellSettings& S) { S.ColorScheme = 12; }},
    {"[Options]\r\nColorScheme=0\r\n", [](TShellSettings& S) { S.ColorScheme = 0; }},
    {"[Options]\r\nColorScheme=-1\r\n", [](TShellSettings& S) { S.ColorScheme = 8; }},
    {"[Options]\r\nLanguage=40\r\n", [](TShellSettings& S) { S.Language = 2; }},
    {"[Options]\r\nLanguage=15\r\n", [](TShellSettings& S) { S.Language = 2; }},
    {"[Options]\r\nLanguage=14\r\n", [](TShellSettings& S) { S.Language = 14; }},
    {"[Options]\r\nLanguage=-3\r\n", [](TShellSettings& S) { S.Language = 2; }},
    {"[Options]\r\nFormat=7\r\n", [](TShellSettings&) {}},
    {"[Options]\r\nFormat=-1\r\n", [](TShellSettings&) {}},
    {"[Options]\r\nFormat=0\r\n", [](TShellSettings& S) { S.Format = 0; }},
    {"[Options]\r\nFormat=3\r\n", [](TShellSettings& S) { S.Format = 3; }},
    {"[Options]\r\nFormat=x\r\n", [](TShellSettings&) {}},
    {"[Options]\r\nUnits=5\r\n", [](TShellSettings& S) { S.Units = 1; }},
    {"[Options]\r\nUnits=-1\r\n", [](TShellSettings& S) { S.Units = 1; }},
    {"[Options]\r\nUnits=1\r\n", [](TShellSettings& S) { S.Units = 1; }},
    {"[Options]\r\nUnits=0\r\n", [](TShellSettings&) {}},
    {"[PDF]\r\nEmbedType=4\r\n", [](TShellSettings&) {}},
    {"[PDF]\r\nEmbedType=3\r\n", [](TShellSettings& S) { S.PdfEmbedType = 3; }},
    {"[PDF]\r\nLayout=3\r\n", [](TShellSettings&) {}},
    {"[PDF]\r\nLayout=0\r\n", [](TShellSettings& S) { S.PdfLayout = 0; }},
    {"[PDF]\r\nPageMode=2\r\n", [](TShellSettings& S) { S.PdfPageMode = 2; }},
    {"[PDF]\r\nPageMode=3\r\n", [](TShellSettings&) {}},
    // The converters' time limits: whole seconds from 1, else the defaults.
    {"[Import]\r\nWpdTimeLimit=5\r\nConverterTimeLimit=300\r\n",
     [](TShellSettings& S) {
       // Both limits are read from [Import] alone; the same keys under [Options] and [PDF], two
       // rows down, leave the defaults. Zero and the word "soon" are refused too.
       S.WpdTimeLimit = 5;
       S.ConverterTimeLimit = 300;
     }},
    {"[Import]\r\nWpdTimeLimit=0\r\nConverterTimeLimit=soon\r\n", [](TShellSettings&) {}},
    {"[Options]\r\nWpdTimeLimit=5\r\n[PDF]\r\nConverterTimeLimit=5\r\n", [](TShellSettings&) {}},
    {"[Options]\r\nTabs=1\r\nTools=7\r\nToolItems=0\r\nBrowser=1\r\nAutoSize=0\r\n",
     [](TShellSettings& S) {
       S.Tabs = true;
       // The stored value is 7, so a switch does not have to be exactly 1 to count as on.
       S.Tools = true;
       S.ToolItems = false;
       S.Browser = true;
       S.AutoSize = false;
     }},
    {"[Options]\r\nDefaultSize=abc\r\nDefaultFont=Liberation Serif\r\n",
     [](TShellSettings& S) {
       S.DefaultSize = "abc";  // kept as text; the new-document road reads it as 10
       S.DefaultFont = "Liberation Serif";
     }},
    // The maker's addresses; an empty value keeps the default.
    {"[Options]\r\nMakerMail=help@example.org\r\nMakerWebSite=https://example.org/\r\n",
     [](TShellSettings& S) {
       S.MakerMail = "help@example.org";
       S.MakerWebSite = "https://example.org/";
     }},
    {"[Options]\r\nMakerMail=\r\nMakerWebSite=\r\n", [](TShellSettings&) {}},
    {"[PDF]\r\nMakerMail=help@example.org\r\n", [](TShellSettings&) {}},
    // The keys belong to their own sections.
    {"[PDF]\r\nColorScheme=3\r\n[Options]\r\nLaunch=0\r\n", [](TShellSettings&) {}},
};

// Compares whole settings rather than the one field a row is about, so a key that also disturbs
// another field fails its row. The trace puts the INI text into the failure message, as the loop
// alone would not tell which row broke.
TEST(ShellSettings, ReadTakesValuesWithinTheirListsOnly) {
  for (const TReadCase& Case : ReadCases) {
    SCOPED_TRACE(Case.Ini);
    TShellSettings Expected;
    Case.Expect(Expected);
    EXPECT_EQ(ReadFrom(Case.Ini), Expected);
  }
}

// The same stored index 4 is read twice into one object. With 4 languages the last index is 3, so
// the field keeps its 2; with 5 languages index 4 is the last one and is taken.
TEST(ShellSettings, LanguageIsCheckedAgainstTheListGiven) {
  TMemIniFile Ini("");
  Ini.SetContents("[Options]\r\nLanguage=4\r\n");
  TShellSettings S;
  ReadShellSettings(Ini, S, 4);
  EXPECT_EQ(S.Language, 2);
  ReadShellSettings(Ini, S, 5);
  EXPECT_EQ(S.Language, 4);
}

// Each value set here differs from its first-run value, so a key dropped by the writer or the
// reader shows up in the round trip. The maker's addresses and the converters' time limits stay
// untouched: the text expected from the writer has no keys for them, so changed values could not
// come back.
TShellSettings EveryFieldChanged() {
  TShellSettings S;
  S.Tabs = true;
  S.Tools = true;
  S.ToolItems = false;
  S.Browser = true;
  S.AutoSize = false;
  S.ColorScheme = 11;
  S.Language = 9;
  S.Format = 2;
  S.Units = 1;
  S.DefaultSize = "12";
  S.DefaultFont = "Liberation Sans";
  S.WatermarkImage = "/home/user/Pictures/mark.png";
  S.WatermarkText = "DRAFT";
  S.DefaultFolder = "/home/user/Documents/Out/";
  S.PdfLaunch = false;
  S.PdfAuthor = "A. Writer";
  S.PdfEmbedType = 3;
  S.PdfLayout = 2;
  S.PdfPageMode = 1;
  return S;
}

TEST(ShellSettings, EveryKeyIsWrittenInOrderAndReadBack) {
  const TShellSettings Written = EveryFieldChanged();
  TMemIniFile Ini("");
  WriteShellSettings(Ini, Written);
  // Compares the exact text, which fixes the key order, the CRLF line ends, switches written as 1
  // or 0, and the single blank line between sections with none after the last.
  EXPECT_EQ(Ini.Contents(),
            "[Options]\r\n"
            "Tabs=1\r\nTools=1\r\nToolItems=0\r\nBrowser=1\r\nAutoSize=0\r\n"
            "ColorScheme=11\r\nLanguage=9\r\nFormat=2\r\nUnits=1\r\n"
            "DefaultSize=12\r\nDefaultFont=Liberation Sans\r\n"
            "WatermarkImage=/home/user/Pictures/mark.png\r\nWatermarkText=DRAFT\r\n"
            "DefaultFolder=/home/user/Documents/Out/\r\n"
            "\r\n"
            "[PDF]\r\n"
            "Launch=0\r\nAuthor=A. Writer\r\nEmbedType=3\r\nLayout=2\r\nPageMode=1\r\n");
  TShellSettings Read;
  ReadShellSettings(Ini, Read, LanguageCount);
  EXPECT_EQ(Read, Written);

  // The first-run values survive the same way.
  TMemIniFile Defaults("");
  WriteShellSettings(Defaults, TShellSettings{});
  // Starts from changed values so that reading has to overwrite them. "DRAFT", for one, must give
  // way to an empty watermark text, which would fail if the reader skipped empty values here.
  TShellSettings ReadDefaults = EveryFieldChanged();
  ReadShellSettings(Defaults, ReadDefaults, LanguageCount);
  EXPECT_EQ(ReadDefaults, TShellSettings{});
}

TEST(ShellSettings, UnitsOtherThanZeroAreWrittenBackAsOne) {
  TMemIniFile Ini("");
  Ini.SetContents("[Options]\r\nUnits=5\r\n");
  TShellSettings S;
  ReadShellSettings(Ini, S, LanguageCount);
  WriteShellSettings(Ini, S);
  // Looks at the stored text instead of reading settings again, because the reader would turn a
  // leftover 5 into 1 and hide it.
  EXPECT_EQ(Ini.ReadString("Options", "Units", ""), "1");
  S.Units = 7;  // set by hand: still millimetres
  // This time 7 never passed through the reader, so the writer has to reduce it to 1 by itself.
  WriteShellSettings(Ini, S);
  EXPECT_EQ(Ini.ReadString("Options", "Units", ""), "1");
}

TEST(ShellSettings, StoreKeepsOtherSectionsAndReplacesOurKeys) {
  TempDir Dir;
  const std::string File = Dir.File("MVX.ini");
  // Seeds what a store has to leave alone (a comment, the section [Calc] and the unknown key Mine
  // inside [Options]) next to what it has to replace: a ColorScheme out of range and a [Form] with
  // only two of its keys.
  WriteFileBytes(File, "; "
                       "kept\r\n[Calc]\r\nLeft=3\r\n[Options]\r\nColorScheme=13\r\nMine=1\r\n[Form]"
                       "\r\nLeft=1\r\nTop=2\r\n");
  std::string Error;
  ASSERT_TRUE(StoreShellSettings(File, TShellSettings{},
                                 TFormPlacement{40, 50, 800, 600, true, true}, Error))
      << Error;
  // Opens the file anew, so the checks see what reached the disk.
  TMemIniFile Ini(File);
  EXPECT_EQ(Ini.ReadString("Calc", "Left", ""), "3");
  EXPECT_EQ(Ini.ReadString("Options", "Mine", ""), "1");
  EXPECT_EQ(Ini.ReadString("Options", "ColorScheme", ""), "8");
  EXPECT_EQ(ReadFormPlacement(Ini), (TFormPlacement{40, 50, 800, 600, true, true}));
  // The comment line is no key and cannot be asked for by name, so the raw bytes are checked. ";
  // kept" and its line end take 8 bytes, and "[C" makes 10.
  EXPECT_EQ(ReadFileBytes(File).substr(0, 10), "; kept\r\n[C");
}

TEST(ShellSettings, AnIniThatIsAFolderGivesDefaultsAndOneErrorLine) {
  TempDir Dir;
  const std::string File = Dir.File("MVX.ini");
  // A folder in the file's place cannot be written as a file even by root, whom a read-only mode
  // would not stop, so the test gives the same result for any user.
  ASSERT_EQ(::mkdir(File.c_str(), 0700), 0);
  const TMemIniFile Ini(File);
  TShellSettings S;
  ReadShellSettings(Ini, S, LanguageCount);
  EXPECT_EQ(S, TShellSettings{});

  std::string Error;
  EXPECT_FALSE(StoreShellSettings(File, EveryFieldChanged(), TFormPlacement{}, Error));
  EXPECT_NE(Error.find(File), std::string::npos) << Error;
  EXPECT_EQ(Error.find('\n'), std::string::npos) << Error;
  struct stat St;
  // The failed store must not have removed the folder or put a file in its place.
  ASSERT_EQ(::stat(File.c_str(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
}

TEST(FormPlacement, ReadsBackWhatWasWrittenAndRefusesIncompleteSections) {
  TMemIniFile Ini("");
  EXPECT_FALSE(ReadFormPlacement(Ini).Valid);
  // Left is negative on purpose: a window may start left of the origin, so only width and height
  // have to be positive.
  const TFormPlacement Placed{-20, 35, 1024, 700, false, true};
  WriteFormPlacement(Ini, Placed);
  EXPECT_EQ(ReadFormPlacement(Ini), Placed);

  const char* Broken[] = {
      "[Form]\r\nLeft=1\r\nTop=2\r\nWidth=300\r\n",                // no height
      "[Form]\r\nLeft=x\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n",  // not a number
      "[Form]\r\nLeft=1\r\nTop=2\r\nWidth=0\r\nHeight=200\r\n",    // no width
      "[Form]\r\nLeft=1\r\nTop=2\r\nWidth=300\r\nHeight=-5\r\n",   // negative height
  };
  for (const char* Text : Broken) {
    SCOPED_TRACE(Text);
    Ini.SetContents(Text);
    // A section with one bad key is refused as a whole. The good Left=1 and Top=2 are not kept
    // either, and the result equals an empty placement.
    EXPECT_EQ(ReadFormPlacement(Ini), TFormPlacement{});
  }

  // An invalid placement writes nothing.
  Ini.SetContents("");
  // All four numbers are usable here, so it is the false Valid alone that stops the write. Not
  // even a [Form] header may appear.
  WriteFormPlacement(Ini, TFormPlacement{1, 2, 3, 4, false, false});
  EXPECT_EQ(Ini.Contents(), "");
}

TEST(FormPlacement, IsBroughtBackOntoAScreen) {
  // The screens stand side by side: the first covers x from 0 to 1919, the second from 1920 to
  // 3199 and is 56 pixels less high.
  const std::vector<TScreenArea> TwoScreens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct {
    TFormPlacement Stored;
    TFormPlacement Placed;
  } Cases[] = {
      {{100, 100, 800, 600, false, true}, {100, 100, 800, 600, false, true}},  // already on screen
      {{2000, 50, 800, 600, true, true}, {2000, 50, 800, 600, true, true}},    // on the second
      {{-500, -300, 800, 600, false, true}, {0, 0, 800, 600, false, true}},    // above and left
      {{5000, 2000, 800, 600, false, true}, {1120, 480, 800, 600, false, true}},  // on no screen
      {{1800, 100, 800, 600, false, true},
       {1920, 100, 800, 600, false, true}},  // more on the second
      {{2500, 900, 800, 600, false, true},
       {2400, 424, 800, 600, false, true}},  // off its bottom right
      {{10, 10, 3000, 2000, false, true},
       {0, 0, 1920, 1080, false, true}},                             // larger than the screen
      {{10, 10, 0, 0, false, false}, {10, 10, 0, 0, false, false}},  // nothing stored
  };
  // The window goes to the screen that shows more of it: at x 1800, 120 of its 800 columns lie on
  // the first and 680 on the second, so it moves to 1920. One that touches no screen goes to the
  // first, at its bottom right: 1920 - 800 = 1120 and 1080 - 600 = 480. Size changes only when it
  // exceeds the screen, and the maximized flag is kept.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Stored));
    EXPECT_EQ(PlaceOnScreen(Case.Stored, TwoScreens), Case.Placed);
  }
  const TFormPlacement Off{5000, 5000, 800, 600, false, true};
  // With no screens to measure against, the placement comes back unchanged.
  EXPECT_EQ(PlaceOnScreen(Off, {}), Off);
}

}  // namespace
}  // namespace mvx::app
