// Numbered and bulleted RTF paragraphs read as list markers in list styles: list-table lists
// with their levels, old-style \pn numbering, styles reused or added, and files of other
// programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/model/ListMarkers.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "tests/formats/rtf/import/ImportShapes.h"
#include "tests/support/TestSupport.h"

using mvx::test::Markers;
using mvx::test::TReadRTF;
using TStrings = std::vector<std::string>;

namespace {

const std::string Fonts = "{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}";

// A list table of one list: a decimal level "N." and a lower-letter level "N.M)" below it,
// and a second list of one bullet level; overrides 1 and 2 name them.
const std::string ListTable =
    "{\\*\\listtable"
    "{\\list\\listid10{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}"
    "\\fi-360\\li1440}}"
    "{\\list\\listid20{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1\\fi-360\\li720}}}"
    "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid20\\listoverridecount0\\ls2}}";

std::string Rtf(const std::string& Body) { return "{\\rtf1\\ansi" + Fonts + ListTable + Body + "}"; }

std::string Item(int Ls, int Level, const std::string& Text) {
  return "\\pard\\ls" + std::to_string(Ls) + "\\ilvl" + std::to_string(Level) + " " + Text + "\\par";
}

struct TListCase {
  const char* Name;
  std::string Body;
  TStrings Markers;
};

TEST(RtfImportLists, ListTableParagraphsGetNumberedMarkers) {
  const TListCase Cases[] = {
      {"one level counts on", Item(1, 0, "a") + Item(1, 0, "b") + Item(1, 0, "c"), {"0:1.", "0:2.", "0:3."}},
      {"a second level restarts under each first-level item",
       Item(1, 0, "a") + Item(1, 1, "a1") + Item(1, 1, "a2") + Item(1, 0, "b") + Item(1, 1, "b1"),
       {"0:1.", "1:1.a)", "1:1.b)", "0:2.", "1:2.a)"}},
      {"bullets", Item(2, 0, "x") + Item(2, 0, "y"), {"0:*", "0:*"}},
      {"a paragraph without \\ls gets no marker", Item(1, 0, "a") + "\\pard plain\\par" + Item(1, 0, "b"),
       {"0:1.", "0:2."}},
      {"an unknown override gives no marker", Item(7, 0, "a"), {}},
      {"a level beyond the list's is its last one", Item(1, 5, "a"), {"1:1.a)"}},
  };
  for (const TListCase& Case : Cases) {
    TReadRTF Read(Rtf(Case.Body));
    ASSERT_EQ(Read.Result, 0) << Case.Name;
    EXPECT_EQ(Markers(Read.Doc, Read.Sheet), Case.Markers) << Case.Name;
  }
}

TEST(RtfImportLists, ListLevelsComeFromTheListTable) {
  TReadRTF Read(Rtf(Item(1, 0, "a") + Item(2, 0, "b")));
  ASSERT_EQ(Read.Result, 0);
  const TMVListInfos& Lists = Read.Sheet.ListStyles();
  ASSERT_EQ(Lists.Count(), 2);
  const TMVListLevel& Decimal = *Lists.GetItem(0)->Levels().GetItem(0);
  EXPECT_EQ(Decimal.ListType(), mvlstDecimal);
  EXPECT_EQ(Decimal.FormatString(), "%s.");
  EXPECT_EQ(Decimal.LeftIndent(), int32_t(720 * GetScreenPixelsPerInch() / 1440));
  EXPECT_EQ(Decimal.MarkerIndent(), int32_t(360 * GetScreenPixelsPerInch() / 1440));
  const TMVListLevel& Letters = *Lists.GetItem(0)->Levels().GetItem(1);
  EXPECT_EQ(Letters.ListType(), mvlstLowerAlpha);
  EXPECT_EQ(Letters.FormatString(), "%s.%1:s)");
  // U+F0B7 in the Symbol font is that font's byte 0xB7.
  const TMVListLevel& Bullet = *Lists.GetItem(1)->Levels().GetItem(0);
  EXPECT_EQ(Bullet.ListType(), mvlstBullet);
  EXPECT_EQ(Bullet.FormatString(), "\xB7");
  EXPECT_FALSE(Lists.GetItem(0)->Standard());
}

// A level without a number (\\levelnfc255) shows the rest of its level text, the numbers of
// its own and of the levels above it left out; its items are not counted into the text.
TEST(RtfImportLists, LevelsWithoutNumbersShowTheirTextAlone) {
  const std::string Outline =
      "{\\*\\listtable{\\list\\listid5"
      "{\\listlevel\\levelnfc255\\levelstartat1{\\leveltext\\'03\\'00. ;}{\\levelnumbers\\'01;}}"
      "{\\listlevel\\levelnfc255\\levelstartat1{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}}"
      "{\\listlevel\\levelnfc255\\levelstartat1{\\leveltext\\'00;}{\\levelnumbers;}}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls3}}";
  TReadRTF Read("{\\rtf1\\ansi" + Fonts + Outline + Item(3, 0, "Introduction") + Item(3, 1, "Details") +
                Item(3, 2, "Deeper") + Item(3, 0, "Next") + "}");
  ASSERT_EQ(Read.Result, 0);
  TStrings Shown;
  for (int32_t I = 0; I < Read.Doc.GetItemCount(); ++I)
    if (auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(Read.Doc.GetItem(I)))
      Shown.push_back(Marker->DisplayText);
  EXPECT_EQ(Shown, (TStrings{". ", ".)", "", ". "}));
}

// A second read of the same lists into the same sheet finds its styles; within one read two
// equal lists still get a style each.
TEST(RtfImportLists, EqualListsReuseStylesOfEarlierReadsOnly) {
  TMVStyle Sheet;
  TMVStandaloneData First(&Sheet), Second(&Sheet);
  const std::string Twice =
      "{\\rtf1\\ansi" + Fonts +
      "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li720}}"
      "{\\list\\listid2{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li720}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}" +
      Item(1, 0, "a") + Item(2, 0, "b") + "}";
  for (TMVStandaloneData* Doc : {&First, &Second}) {
    TMemoryStream Stream;
    Stream.WriteString(Twice);
    Stream.SetPosition(0);
    ASSERT_EQ(mvx::LoadRTFFromStream(*Doc, Stream), 0);
    EXPECT_EQ(Sheet.ListStyles().Count(), 2);
  }
}

TEST(RtfImportLists, OldStyleNumberingGetsMarkers) {
  const std::string PnFonts = "{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}";
  const TListCase Cases[] = {
      {"decimal with text after",
       "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li360 one\\par two\\par three\\par",
       {"0:1.", "0:2.", "0:3."}},
      {"upper roman from a start", "\\pard{\\pn\\pnlvlbody\\pnucrm\\pnstart4{\\pntxtb (}{\\pntxta )}} a\\par b\\par",
       {"0:(IV)", "0:(V)"}},
      {"bullets", "\\pard{\\pn\\pnlvlblt\\pnf1{\\pntxtb \\'b7}} a\\par b\\par", {"0:*", "0:*"}},
      {"numbering starts again after a plain paragraph",
       "\\pard{\\pn\\pnlvlbody\\pndec} a\\par b\\par\\pard plain\\par\\pard{\\pn\\pnlvlbody\\pndec} c\\par",
       {"0:1", "0:2", "0:1"}},
  };
  for (const TListCase& Case : Cases) {
    TReadRTF Read("{\\rtf1\\ansi" + PnFonts + Case.Body + "}");
    ASSERT_EQ(Read.Result, 0) << Case.Name;
    EXPECT_EQ(Markers(Read.Doc, Read.Sheet), Case.Markers) << Case.Name;
  }
}

TEST(RtfImportLists, OldStyleBulletKeepsItsByte) {
  TReadRTF Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\pard{\\pn\\pnlvlblt\\pnf1{\\pntxtb \\'b7}} a\\par}");
  ASSERT_EQ(Read.Result, 0);
  ASSERT_EQ(Read.Sheet.ListStyles().Count(), 1);
  const TMVListLevel& Level = *Read.Sheet.ListStyles().GetItem(0)->Levels().GetItem(0);
  EXPECT_EQ(Level.ListType(), mvlstBullet);
  EXPECT_EQ(Level.FormatString(), "\xB7");
  ASSERT_NE(Level.FontOrNull(), nullptr);
  EXPECT_EQ(Level.FontOrNull()->Name(), "Symbol");
}

// Markers need styles that may be added: with closest or given paragraph styles, numbered
// paragraphs come in without numbers.
TEST(RtfImportLists, NoMarkersUnlessParagraphStylesMayBeAdded) {
  for (TMVReaderStyleMode Mode : {mvrsUseClosest, mvrsUseSpecified}) {
    TMVRTFImportSettings Settings;
    Settings.SetParaStyleMode(Mode);
    TReadRTF Read(Rtf(Item(1, 0, "a") + "\\pard{\\pn\\pnlvlbody\\pndec} b\\par"), Settings);
    ASSERT_EQ(Read.Result, 0);
    EXPECT_TRUE(Markers(Read.Doc, Read.Sheet).empty()) << Mode;
    EXPECT_EQ(mvx::test::DocumentText(Read.Doc), "a b") << Mode;
  }
}

// A level that names no size takes the size and style of its first paragraph's text, and the
// paragraph's indents, in a list style this read added.
TEST(RtfImportLists, AddedLevelsTakeWhatTheirFirstParagraphGives) {
  TReadRTF Read(Rtf("\\pard\\ls1\\ilvl0\\li1440\\fi-720\\b\\fs28 a\\par"));
  ASSERT_EQ(Read.Result, 0);
  const TMVListLevel& Level = *Read.Sheet.ListStyles().GetItem(0)->Levels().GetItem(0);
  const int32_t Ppi = GetScreenPixelsPerInch();
  EXPECT_EQ(Level.LeftIndent(), 1440 * Ppi / 1440);
  EXPECT_EQ(Level.MarkerIndent(), 720 * Ppi / 1440);
  ASSERT_NE(Level.FontOrNull(), nullptr);
  EXPECT_EQ(Level.FontOrNull()->Size(), 14);
  EXPECT_TRUE(Level.FontOrNull()->Style().Contains(fsBold));
}

// A document that takes nothing (a protected place) leaves the sheet's list styles alone.
class TRefusing : public TMVStandaloneData {
public:
  using TMVStandaloneData::TMVStandaloneData;
  bool InsertItemObject(int32_t&, std::string&, int32_t&, bool&, bool, std::unique_ptr<TCustomMVItemInfo>&) override {
    return false;
  }
};

TEST(RtfImportLists, RefusedReadAddsNoListStyles) {
  TMVStyle Sheet;
  TRefusing Doc(&Sheet);
  TMVRTFImportSettings Settings;
  Settings.SetParaStyleMode(mvrsAddIfNeeded);
  for (const std::string& Body : {Item(1, 0, "a"), std::string("\\pard{\\pn\\pnlvlbody\\pndec} a\\par"),
                                  std::string("\\trowd\\cellx1000\\pard\\intbl\\ls1 a\\cell\\row")}) {
    TMemoryStream Stream;
    Stream.WriteString(Rtf(Body));
    Stream.SetPosition(0);
    int32_t Index = 0;
    EXPECT_EQ(Settings.InsertRTFStream(Stream, Doc, Index), 11);
    EXPECT_EQ(Sheet.ListStyles().Count(), 0) << Body;
  }
}

// List paragraphs in table cells get their markers there, counting on from cell to cell.
TEST(RtfImportLists, CellsHoldTheirMarkers) {
  TReadRTF Read(Rtf("\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\ls1 a\\cell\\pard\\intbl\\ls1 b\\cell\\row"));
  ASSERT_EQ(Read.Result, 0);
  const auto Tables = mvx::test::TablesOf(Read.Doc);
  ASSERT_EQ(Tables.size(), 1u);
  EXPECT_EQ(Markers(*Tables[0]->GetCell(0, 0), Read.Sheet), TStrings{"0:1."});
  EXPECT_EQ(Markers(*Tables[0]->GetCell(0, 1), Read.Sheet), TStrings{"0:2."});
}

TEST(RtfImportLists, DamagedListMarkupReadsWithoutHarm) {
  const std::pair<const char*, std::string> Cases[] = {
      {"an override of a list that does not exist",
       "{\\*\\listoverridetable{\\listoverride\\listid99\\ls1}}\\pard\\ls1 a\\par"},
      {"a list without levels", "{\\*\\listtable{\\list\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                                "\\pard\\ls1\\ilvl3 a\\par"},
      {"a negative level", "\\pard\\ls1\\ilvl-5 a\\par"},
      {"a level text whose length is wrong",
       "{\\*\\listtable{\\list\\listid1{\\listlevel{\\leveltext\\'ff\\'00;}}}}"
       "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 a\\par"},
      {"placeholders of levels that do not exist",
       "{\\*\\listtable{\\list\\listid1{\\listlevel{\\leveltext\\'05\\'08\\'09\\'07%s;}}}}"
       "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 a\\par"},
      {"an old-style level outside the levels", "\\pard{\\pn\\pnlvl12\\pndec} a\\par"},
      {"a list paragraph inside a table cell", "\\trowd\\cellx2000\\pard\\intbl\\ls1 a\\cell\\row"},
  };
  for (const auto& [Name, Body] : Cases) {
    TReadRTF Read(Rtf(Body));
    for (const std::string& Marker : Markers(Read.Doc, Read.Sheet))
      EXPECT_FALSE(Marker.empty()) << Name;
  }
}

// --- Files of other programs --------------------------------------------------------------------------

// The number of items of every bullet and ordered list in a pandoc listing.
size_t NativeListItems(const std::string& Listing) {
  size_t Items = 0;
  for (const char* Kind : {"BulletList", "OrderedList"})
    for (size_t At = 0; (At = Listing.find(Kind, At)) != std::string::npos;) {
      At += strlen(Kind);
      if (std::string(Kind) == "OrderedList")
        At = Listing.find(')', At);  // past the start, style and delimiter
      At = Listing.find('[', At);
      // Items are the brackets one level inside the list's own.
      int Depth = 0;
      for (size_t I = At; I < Listing.size(); ++I) {
        if (Listing[I] == '"') {
          for (++I; I < Listing.size() && Listing[I] != '"'; ++I)
            if (Listing[I] == '\\')
              ++I;
          continue;
        }
        if (Listing[I] == '[' && ++Depth == 2)
          ++Items;
        if (Listing[I] == ']' && --Depth == 0)
          break;
      }
    }
  return Items;
}

TEST(RtfImportLists, PandocCorpusListsBecomeMarkers) {
  if (mvx::test::CorpusDir().empty())
    GTEST_SKIP() << "the shared corpus is not present";
  const std::filesystem::path Corpus = mvx::test::CorpusDir() + "/rtf-pandoc";
  int Checked = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus)) {
    std::filesystem::path Native = Entry.path();
    if (Native.extension() != ".rtf")
      continue;
    Native.replace_extension(".native");
    const size_t Expected = NativeListItems(mvx::test::ReadFileBytes(Native.string()));
    if (Expected == 0)
      continue;
    auto Read = TReadRTF::FromFile(Entry.path().string());
    ASSERT_EQ(Read->Result, 0) << Entry.path();
    // Every paragraph that names a list gets a marker; pandoc counts a paragraph without the
    // list text as the continuation of an item, so there may be more markers than items.
    EXPECT_GE(Markers(Read->Doc, Read->Sheet).size(), Expected) << Entry.path().filename();
    EXPECT_LE(Markers(Read->Doc, Read->Sheet).size(), Expected + 1) << Entry.path().filename();
    ++Checked;
  }
  EXPECT_GT(Checked, 0);
}

const char* const ListHtml =
    "<html><body><ol><li>first<ol type=\"a\"><li>inner one</li><li>inner two</li></ol></li>"
    "<li>second</li></ol><ul><li>dot<ul><li>deeper dot</li></ul></li></ul></body></html>";

TEST(RtfImportLists, LibreOfficeListsKeepLevelsAndNumbers) {
  MVX_REQUIRE_TOOL("soffice");
  std::string Why;
  auto Read = mvx::test::ReadLibreOfficeRTF(ListHtml, Why);
  if (!Read)
    GTEST_SKIP() << Why;
  ASSERT_EQ(Read->Result, 0);
  EXPECT_EQ(Markers(Read->Doc, Read->Sheet), (TStrings{"0:1.", "1:a.", "1:b.", "0:2.", "0:*", "1:*"}));
}

// pandoc writes list numbers as text: they stay text, and no marker comes with them.
TEST(RtfImportLists, PandocListNumbersStayText) {
  MVX_REQUIRE_TOOL("pandoc");
  const auto Run = mvx::test::RunTool({"pandoc", "-f", "markdown", "-t", "rtf", "-s"},
                                      "1. first\n\n    a. inner one\n\n2. second\n\n- dot\n", 120);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  TReadRTF Read(Run.Output);
  ASSERT_EQ(Read.Result, 0);
  EXPECT_TRUE(Markers(Read.Doc, Read.Sheet).empty());
  EXPECT_EQ(mvx::test::DocumentText(Read.Doc), "1. first a. inner one 2. second \xE2\x80\xA2 dot");
}

}  // namespace
