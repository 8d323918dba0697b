// RTF tables read as table items: the grid made from the rows' cell boundaries, merged cells as
// spans, nested tables in their cells, table properties from the rows, and damaged table
// markup read without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "tests/formats/rtf/CorpusWords.h"
#include "tests/formats/rtf/import/ImportShapes.h"
#include "tests/support/TestSupport.h"

using mvx::test::Shape;
using mvx::test::TablesOf;
using mvx::test::TReadRTF;

namespace {

// Feeds table markup to the RTF reader and compares the result as compact text, with rows joined
// by "/", cells by "|" and spans written "^cN" and "^rN". One set of shape cases serves both the
// plain read and the round trip through our own writer. Damaged markup has no expected shape;
// there only a whole grid and a bounded column count matter. Corpus files come with a pandoc
// listing, which is parsed into tables, rows and cells of words and compared with the tables read,
// cell by cell.
std::string Rtf(const std::string& Body, const std::string& Tables = "") {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + Tables + Body + "}";
}

// The shapes of the top-level tables, joined by " + ".
std::string Shapes(const TReadRTF& Read) {
  std::string Out;
  for (const TMVTableItemInfo* Table : TablesOf(Read.Doc))
    Out += (Out.empty() ? "" : " + ") + Shape(*Table);
  return Out;
}

// Shapes is the text expected from the read: the joined table shapes for the shared cases, but the
// text of the whole document in UnfinishedRowsKeepTheirText.
struct TShapeCase {
  const char* Name;
  std::string Body;
  std::string Shapes;
};

// Two tests run over this list, so a case added here must give its shape after the first read and
// again after being written and read back. The strings are built on the first call and kept.
const std::vector<TShapeCase>& ShapeCases() {
  // The columns come from the boundaries of all rows together, and a cell spans those between its
  // own two. Rows ending cells at 2000, 4000 and at 2000, 3000, 4000 make three columns, so B,
  // from 2000 to 4000, is "B^c2". Boundaries 2000 and 2002 likewise leave a narrow column between
  // them, which both B above and C below cover. Slots under a merged cell are not written:
  // "A^r2|B/D" has a single cell in its second row.
  static const std::vector<TShapeCase> Cases = {
      {"two rows", "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\trowd\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row",
       "A|B/C|D"},
      {"a boundary between two of the row above splits its cell",
       "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
       "\\trowd\\cellx2000\\cellx3000\\cellx4000\\intbl C\\cell D\\cell E\\cell\\row",
       "A|B^c2/C|D|E"},
      {"one twip apart is the same boundary",
       "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\trowd\\cellx2001\\cellx4000\\intbl C\\cell D\\cell\\row",
       "A|B/C|D"},
      {"two twips apart is a new boundary",
       "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\trowd\\cellx2002\\cellx4000\\intbl C\\cell D\\cell\\row",
       "A|B^c2/C^c2|D"},
      {"a wider row widens the last cell of the narrower one",
       "\\trowd\\cellx2000\\intbl A\\cell\\row\\trowd\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row", "A^c2/C|D"},
      {"vertical merge", "\\trowd\\clvmgf\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
                         "\\trowd\\clvmrg\\cellx2000\\cellx4000\\intbl\\cell D\\cell\\row",
       "A^r2|B/D"},
      {"horizontal merge", "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\intbl A\\cell\\cell C\\cell\\row"
                           "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl D\\cell E\\cell F\\cell\\row",
       "A^c2|C/D|E|F"},
      {"text of merged cells joins the merged cell",
       "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\clvmgf\\cellx6000\\intbl A\\cell B\\cell C\\cell\\row"
       "\\trowd\\cellx2000\\cellx4000\\clvmrg\\cellx6000\\intbl D\\cell E\\cell F\\cell\\row",
       "A B^c2|C F^r2/D|E"},
      {"text of cells without a definition gets cells of its own",
       "\\trowd\\cellx3000\\intbl A\\cell B\\cell C\\cell\\row", "A|B|C"},
      {"empty cells past the definitions go", "\\trowd\\cellx3000\\intbl A\\cell\\cell\\cell\\row", "A"},
      {"a row marked last ends its table", "\\trowd\\lastrow\\cellx2000\\intbl A\\cell\\row"
                                           "\\trowd\\cellx2000\\cellx4000\\intbl B\\cell C\\cell\\row",
       "A + B|C"},
      {"a nested table sits in its cell",
       "\\trowd\\cellx5000\\cellx8000\\pard\\intbl\\itap2 X\\nestcell Y\\nestcell"
       "{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}\\pard\\intbl\\itap1 after\\cell Z\\cell\\row",
       "[X|Y] after|Z"},
      {"a footnote in a cell stays in the cell",
       "\\trowd\\cellx2000\\cellx4000\\intbl a{\\footnote\\pard note}b\\cell c\\cell\\row", "ab|c"},
      {"a table left open in a footnote of a cell ends with the note",
       "\\trowd\\cellx2000\\intbl a{\\footnote\\trowd\\cellx500\\intbl n\\cell}b\\cell\\row", "ab"},
      {"two levels of nesting", "\\trowd\\cellx5000\\pard\\intbl\\itap2 two\\par\\pard\\intbl\\itap3 deep\\nestcell"
                                "{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}\\pard\\intbl\\itap2\\nestcell"
                                "{\\*\\nesttableprops\\trowd\\cellx4000\\nestrow}\\pard\\intbl\\itap1\\cell\\row",
       "[two [deep]]"},
  };
  return Cases;
}

TEST(RtfImportTables, RowsBecomeOneGridWithSpans) {
  for (const TShapeCase& Case : ShapeCases()) {
    TReadRTF Read(Rtf(Case.Body));
    ASSERT_EQ(Read.Result, 0) << Case.Name;
    EXPECT_EQ(Shapes(Read), Case.Shapes) << Case.Name;
    // The shape leaves covered slots out, so whether each slot is a cell or covered exactly once
    // is checked separately.
    for (const TMVTableItemInfo* Table : TablesOf(Read.Doc))
      EXPECT_TRUE(mvx::test::GridIsWhole(*Table)) << Case.Name;
  }
}

// Our own RTF of the tables read reads back to the same tables.
TEST(RtfImportTables, TablesWrittenReadBackTheSame) {
  for (const TShapeCase& Case : ShapeCases()) {
    // The shape of this first read is not compared here. RowsBecomeOneGridWithSpans does that for
    // the same cases, so a case failing in both tests points to the reader, one failing only here
    // to the round trip.
    TReadRTF Read(Rtf(Case.Body));
    TMemoryStream Stream;
    ASSERT_TRUE(mvx::SaveRTFToStream(Read.Doc, Stream, false, TMVRTFWriteSettings())) << Case.Name;
    // The size is passed along because the stream's memory need not end in a zero byte.
    TReadRTF Again(std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())));
    ASSERT_EQ(Again.Result, 0) << Case.Name;
    EXPECT_EQ(Shapes(Again), Case.Shapes) << Case.Name;
  }
}

TEST(RtfImportTables, TextAroundATableStaysOutsideIt) {
  // The \pard after \row takes the paragraph out of the table; without it \intbl would still hold
  // for "after".
  TReadRTF Read(Rtf("before\\par\\trowd\\cellx2000\\intbl A\\cell\\row\\pard after\\par"));
  ASSERT_EQ(Read.Result, 0);
  EXPECT_EQ(mvx::test::DocumentText(Read.Doc), "before [A] after");
}

// A table whose input ends before its first \row is no table; its text stays, as does the text
// of a row that never ended after complete ones.
TEST(RtfImportTables, UnfinishedRowsKeepTheirText) {
  // In the second case the finished row remains a table, "[A]", and the text of the open row
  // follows it as a plain paragraph.
  const TShapeCase Cases[] = {
      {"no complete row", "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell", "A B"},
      {"a row left open after a complete one", "\\trowd\\cellx2000\\intbl A\\cell\\row\\trowd\\cellx2000\\intbl B\\cell",
       "[A] B"},
  };
  for (const TShapeCase& Case : Cases) {
    TReadRTF Read(Rtf(Case.Body));
    // Rtf closes the outer group, so only the table is unfinished and the read still has to
    // succeed.
    EXPECT_EQ(Read.Result, 0) << Case.Name;
    EXPECT_EQ(mvx::test::DocumentText(Read.Doc), Case.Shapes) << Case.Name;
  }
}

TEST(RtfImportTables, IgnoredTablesLeaveCellTextAsParagraphs) {
  const std::string Body = Rtf("\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row");
  TMVRTFImportSettings Settings;
  Settings.IgnoreTables = true;
  TReadRTF Read(Body, Settings);
  ASSERT_EQ(Read.Result, 0);
  EXPECT_TRUE(TablesOf(Read.Doc).empty());
  // Each cell has become a paragraph, and DocumentText joins paragraphs by a blank; a table would
  // show in brackets.
  EXPECT_EQ(mvx::test::DocumentText(Read.Doc), "A B");
}

TEST(RtfImportTables, RowPropertiesGiveTheTablesProperties) {
  // Cell properties stand before the \cellx they belong to: \clvertalc and \clcbpat1 go to the
  // first cell, \clvertalb to the second. The second row repeats the alignment and the paddings
  // but not \trhdr, \trrh400 or any cell property, so its cells must show the defaults.
  TReadRTF Read(Rtf("\\trowd\\trqc\\trhdr\\trpaddl108\\trpaddfl3\\trpaddr108\\trpaddfr3\\trrh400"
                    "\\clvertalc\\clcbpat1\\cellx2000\\clvertalb\\cellx4000\\intbl A\\cell B\\cell\\row"
                    "\\trowd\\trqc\\trpaddl108\\trpaddfl3\\trpaddr108\\trpaddfr3\\cellx2000\\cellx4000"
                    "\\intbl C\\cell D\\cell\\row",
                    "{\\colortbl;\\red255\\green0\\blue0;}"));
  ASSERT_EQ(Read.Result, 0);
  const auto Tables = TablesOf(Read.Doc);
  ASSERT_EQ(Tables.size(), 1u);
  const TMVTableItemInfo& Table = *Tables[0];
  EXPECT_EQ(Table.HeadingRowCount(), 1);
  // The unit code 3 marks the padding as twips. At 96 pixels per inch 108 twips are 108 * 96 /
  // 1440 = 7.2, rounded to 7 pixels.
  EXPECT_EQ(Table.CellHPadding(), int32_t(Round(108.0 * GetScreenPixelsPerInch() / 1440.0)));
  // A table has no alignment of its own here; it is that of the paragraph style its ParaNo names.
  EXPECT_EQ(Read.Sheet.ParaStyles().Items(Table.ParaNo)->Alignment(), mvaCenter);
  EXPECT_EQ(Table.GetCell(0, 0)->VAlign(), mvcMiddle);
  EXPECT_EQ(Table.GetCell(0, 1)->VAlign(), mvcBottom);
  EXPECT_EQ(Table.GetCell(1, 0)->VAlign(), mvcTop);
  // The color table opens with an empty entry 0, so \clcbpat1 is the red one. TColor keeps red in
  // its lowest byte, hence 0x0000FF.
  EXPECT_EQ(Table.GetCell(0, 0)->Color(), TColor(0x0000FF));
  EXPECT_EQ(Table.GetCell(0, 1)->Color(), clNone);
  EXPECT_GT(Table.GetCell(0, 0)->BestHeight(), 0);
  // Only the first row gives a height, and it must not carry over to the next \trowd.
  EXPECT_EQ(Table.GetCell(1, 0)->BestHeight(), 0);
}

TEST(RtfImportTables, SettingsShapeTheTablesRead) {
  const std::string Body = Rtf("\\trowd\\trpaddl100\\trpaddfl3\\trpaddt300\\trpaddft3\\cellx2000\\intbl A\\cell\\row");
  struct TCase {
    bool SinglePadding, HideGridLines;
  };
  // Both settings change together, but each has assertions of its own, so a failure still tells
  // which one is concerned.
  for (const TCase Case : {TCase{false, false}, TCase{true, true}}) {
    TMVRTFImportSettings Settings;
    Settings.UseSingleCellPadding = Case.SinglePadding;
    Settings.AutoHideTableGridLines = Case.HideGridLines;
    TReadRTF Read(Body, Settings);
    ASSERT_EQ(Read.Result, 0);
    const auto Tables = TablesOf(Read.Doc);
    ASSERT_EQ(Tables.size(), 1u);
    auto Pixels = [](int32_t Twips) { return int32_t(Round(double(Twips) * GetScreenPixelsPerInch() / 1440.0)); };
    // With single padding both directions get the mean of the two, (100 + 300) / 2 = 200 twips. It
    // is rounded once, from twips: at 96 pixels per inch 200 twips are 13.33, so 13, while the
    // mean of the already rounded 7 and 20 would be 13.5.
    EXPECT_EQ(Tables[0]->CellHPadding(), Pixels(Case.SinglePadding ? 200 : 100));
    EXPECT_EQ(Tables[0]->CellVPadding(), Pixels(Case.SinglePadding ? 200 : 300));
    EXPECT_EQ(Tables[0]->Options().Contains(mvtoHideGridLines), Case.HideGridLines);
  }
}

// Where the paddings of the cells come from: a row's own padding in twips, else its gap (half the
// space between the text of two cells) for left and right; a cell's own padding stands instead
// of the row's for that cell. The mean over the rows and their cells becomes the table's.
TEST(RtfImportTables, CellPaddingsComeFromRowsGapsAndCells) {
  auto Pixels = [](int32_t Twips) { return int32_t(Round(double(Twips) * GetScreenPixelsPerInch() / 1440.0)); };
  // The gap counts for left and right only, so \trgaph120 gives 120 and 0. A padding of 500 whose
  // unit code is 0 is not in twips and is passed over, leaving the gap of 90. Where one cell has
  // 200 and the other falls back on the row's 100, the table gets (200 + 100) / 2 = 150.
  const struct {
    const char* Name;
    std::string Row;
    int32_t H, V;  // twips
  } Cases[] = {
      {"the row's gap", "\\trowd\\trgaph120\\cellx2000\\cellx4000", 120, 0},
      {"the row's padding wins over its gap",
       "\\trowd\\trgaph120\\trpaddl60\\trpaddfl3\\trpaddr60\\trpaddfr3\\cellx2000\\cellx4000", 60, 0},
      {"padding in other units leaves the gap", "\\trowd\\trgaph90\\trpaddl500\\trpaddfl0\\cellx2000\\cellx4000",
       90, 0},
      {"the cells' own, over a row padding of 0",
       "\\trowd\\trpaddl0\\trpaddfl3\\trpaddt0\\trpaddft3\\clpadl90\\clpadfl3\\clpadt30\\clpadft3"
       "\\cellx2000\\clpadl90\\clpadfl3\\clpadt30\\clpadft3\\cellx4000",
       90, 30},
      {"a cell without its own takes the row's",
       "\\trowd\\trpaddl100\\trpaddfl3\\clpadl200\\clpadfl3\\cellx2000\\cellx4000", 150, 0},
      {"nothing given", "\\trowd\\cellx2000\\cellx4000", 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Row holds definitions only, two cells in each case, and the two texts added here fill
    // exactly those.
    TReadRTF Read(Rtf(C.Row + "\\intbl A\\cell B\\cell\\row"));
    ASSERT_EQ(Read.Result, 0);
    const auto Tables = TablesOf(Read.Doc);
    ASSERT_EQ(Tables.size(), 1u);
    EXPECT_EQ(Tables[0]->CellHPadding(), Pixels(C.H));
    EXPECT_EQ(Tables[0]->CellVPadding(), Pixels(C.V));
  }
}

// Whatever a file says about rows and cells, the read ends and any table it makes has a whole
// grid.
TEST(RtfImportTables, DamagedTableMarkupReadsWithoutHarm) {
  // 3000 cells are defined and 1500 of them get text, both more than the column limit checked
  // below. The boundaries lie 10 twips apart, too far to be taken for the same one.
  std::string ManyCells = "\\trowd";
  for (int I = 1; I <= 3000; ++I)
    ManyCells += "\\cellx" + std::to_string(I * 10);
  ManyCells += "\\intbl";
  for (int I = 0; I < 1500; ++I)
    ManyCells += " x\\cell";
  ManyCells += "\\row";
  std::string ShiftingRows;
  // Each row's boundary lies 3 twips beyond the one before, from 1000 to 9997. As more than one
  // twip makes a new boundary, these 3000 rows ask for 3000 columns though each has a single cell.
  for (int I = 0; I < 3000; ++I)
    ShiftingRows += "\\trowd\\cellx" + std::to_string(1000 + I * 3) + "\\intbl r\\cell\\row";
  // The boundaries at the integer's ends are 4294967294 apart, more than 32 bits with a sign can
  // hold, so widths taken from them must not overflow. Other cases give cell and row ends with no
  // table around them, merges with nothing to merge into, and notes that end or break off in the
  // middle of a row.
  const std::pair<const char*, std::string> Cases[] = {
      {"cells without rows", "\\intbl a\\cell b\\cell c"},
      {"rows without cells", "\\trowd\\row\\trowd\\row\\intbl\\row"},
      {"a row end outside a table", "\\row\\nestrow\\cell\\nestcell text"},
      {"negative boundaries", "\\trowd\\trleft-5000\\cellx-1000\\cellx-3000\\cellx-2147483648\\intbl a\\cell b\\cell c\\cell\\row"},
      {"boundaries at the integer's ends", "\\trowd\\cellx2147483647\\cellx-2147483647\\intbl a\\cell b\\cell\\row"},
      {"many cells in one row", ManyCells},
      {"many rows with their own boundaries", ShiftingRows},
      {"merge flags without cells to merge with", "\\trowd\\clmrg\\clvmrg\\cellx1000\\clvmrg\\cellx500\\intbl a\\cell b\\cell\\row"},
      {"nesting deeper than allowed", "\\intbl\\itap100 deep\\nestcell\\nestrow"},
      {"nesting levels skipped", "\\trowd\\cellx1000\\intbl\\itap3 x\\nestcell\\nestrow\\itap1\\cell\\row"},
      {"lastrow before a cell", "\\trowd\\lastrow\\cellx1000\\intbl a\\cell\\row\\intbl b\\cell c\\cell\\row"},
      {"a table in a footnote left open", "x{\\footnote\\trowd\\cellx1000\\intbl note\\cell}y\\par"},
      {"cell and row ends in a footnote of a cell",
       "\\trowd\\cellx1000\\intbl a{\\footnote x\\cell y\\nestcell\\row z}b\\cell\\row"},
      {"a footnote of a cell cut off", "\\trowd\\cellx1000\\intbl\\itap2 a{\\footnote x\\nestcell{\\*\\nesttableprops\\nestrow"},
  };
  for (const auto& [Name, Body] : Cases) {
    // The result is not asserted: a damaged file may be refused, but it must not crash the read,
    // hang it or leave a broken grid.
    TReadRTF Read(Rtf(Body));
    for (const TMVTableItemInfo* Table : TablesOf(Read.Doc)) {
      EXPECT_TRUE(mvx::test::GridIsWhole(*Table)) << Name;
      // Column counts stay bounded however many boundaries a file names; the two generated cases
      // would go far beyond this otherwise.
      EXPECT_LE(Table->GetColCount(), 1001) << Name;
    }
  }
}

// --- Files of other programs --------------------------------------------------------------------------

// The rows and cells of a pandoc listing's outermost tables: for each table, each row, each
// cell, the words in it (nested tables' words included).
using TNativeTable = std::vector<std::vector<std::vector<std::string>>>;

// Walks the listing once, keeping the bracket depth and a stack of the elements now open. Only
// outermost tables add tables, rows and cells to the result. A nested table just stays part of the
// text of the cell around it, which is how its words get there.
std::vector<TNativeTable> NativeTables(const std::string& Listing) {
  // An element opened at bracket depth D ends at a comma at depth D or when depth falls below D.
  struct TOpen {
    // Start is where the element's name begins; it is used for cells only, to cut out their text.
    enum { Table, Row, Cell } Kind;
    int Depth;
    size_t Start;
  };
  std::vector<TNativeTable> Tables;
  std::vector<TOpen> Open;
  int Depth = 0;
  int TableDepth = 0;  // open tables
  // Ends the innermost open element. A cell is added when it closes, since only then is its whole
  // text known. Tables nested in it have been closed before it, so TableDepth is 1 exactly for
  // cells of an outermost table.
  auto Close = [&](size_t At) {
    const TOpen Top = Open.back();
    Open.pop_back();
    if (Top.Kind == TOpen::Table)
      --TableDepth;
    if (Top.Kind == TOpen::Cell && TableDepth == 1 && !Tables.empty() && !Tables.back().empty())
      Tables.back().back().push_back(mvx::test::NativeWords(Listing.substr(Top.Start, At - Top.Start)));
  };
  // Matches whole words only, so that "TableHead", "TableBody" or "RowSpan" do not count as a
  // table or a row. The casts to uint8_t keep isalnum defined for bytes above 127.
  auto Word = [&](size_t At, const char* Name) {
    const size_t N = strlen(Name);
    return Listing.compare(At, N, Name) == 0 && (At + N >= Listing.size() || !isalnum(uint8_t(Listing[At + N]))) &&
           (At == 0 || !isalnum(uint8_t(Listing[At - 1])));
  };
  for (size_t At = 0; At < Listing.size(); ++At) {
    const char C = Listing[At];
    // Text in quotes is skipped, or a bracket or the word "Table" in the document's own text would
    // upset the depth and the stack. A backslash takes the next character with it, so an escaped
    // quote does not end the string.
    if (C == '"') {
      for (++At; At < Listing.size() && Listing[At] != '"'; ++At)
        if (Listing[At] == '\\')
          ++At;
      continue;
    }
    if (C == '[' || C == '(' || C == '{')
      ++Depth;
    if (C == ']' || C == ')' || C == '}') {
      --Depth;
      // Depth is lowered first: an element opened at depth 3, inside a parenthesis, ends when that
      // parenthesis closes and the depth becomes 2. The bracket itself is not part of the
      // element's text.
      while (!Open.empty() && Open.back().Depth > Depth)
        Close(At);
    }
    // A comma at the element's own depth starts its next sibling. For rows opened at depth 2, the
    // comma between them ends the first, while commas at depth 3 inside a row leave it open.
    if (C == ',')
      while (!Open.empty() && Open.back().Depth >= Depth)
        Close(At);
    if (Word(At, "Table")) {
      // The test comes before the count goes up, so only a table with no other open around it
      // starts a new entry.
      if (TableDepth == 0)
        Tables.emplace_back();
      ++TableDepth;
      Open.push_back({TOpen::Table, Depth, At});
    } else if (Word(At, "Row")) {
      // Rows are added when they open, so that their cells, added on closing, find them as the
      // last row.
      if (TableDepth == 1)
        Tables.back().emplace_back();
      Open.push_back({TOpen::Row, Depth, At});
    } else if (Word(At, "Cell")) {
      Open.push_back({TOpen::Cell, Depth, At});
    }
  }
  return Tables;
}

std::vector<std::string> WordsOf(const std::string& Text) {
  std::vector<std::string> Words;
  std::istringstream In(Text);
  for (std::string W; In >> W;)
    if (W != "[" && W != "]")
      Words.push_back(W);
  return Words;
}

// Every word of a cell, nested tables' cells included, with the brackets of nesting dropped.
std::vector<std::string> CellWords(const TMVTableCellData& Cell) {
  // A nested table arrives as "[shape]"; with its marks turned into blanks, "left [inner1|inner2]"
  // gives the words left, inner1 and inner2, as the listing has them for the enclosing cell.
  std::string Text = mvx::test::DocumentText(Cell);
  for (char& C : Text)
    if (C == '[' || C == ']' || C == '|' || C == '/')
      C = ' ';
  return WordsOf(Text);
}

// Our tables hold the cells of pandoc's, row by row, with the same words in each (pandoc's row
// of merged cells may list fewer cells than our grid has slots, so cells are compared in order).
void ExpectTablesLikeListing(const TReadRTF& Read, const std::string& Listing, const std::string& Name) {
  const std::vector<TNativeTable> Expected = NativeTables(Listing);
  const auto Tables = TablesOf(Read.Doc);
  // This count and the row count below are asserted rather than expected because the loops use our
  // table and row numbers as indexes into Expected. A failed assertion leaves only this function;
  // the caller goes on with the next file.
  ASSERT_EQ(Tables.size(), Expected.size()) << Name;
  for (size_t T = 0; T < Tables.size(); ++T) {
    const TMVTableItemInfo& Table = *Tables[T];
    ASSERT_EQ(size_t(Table.GetRowCount()), Expected[T].size()) << Name << " table " << T << ": " << Shape(Table);
    for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
      // GetCell gives null for a slot covered by a merged cell. Those slots are passed over, so
      // that the remaining cells line up with the listing's.
      std::vector<std::vector<std::string>> Cells;
      for (int32_t C = 0; C < Table.GetColCount(); ++C)
        if (const TMVTableCellData* Cell = Table.GetCell(R, C))
          Cells.push_back(CellWords(*Cell));
      EXPECT_EQ(Cells, Expected[T][size_t(R)]) << Name << " table " << T << " row " << R << ": " << Shape(Table);
    }
  }
}

TEST(RtfImportTables, PandocCorpusTablesKeepTheirCells) {
  if (mvx::test::CorpusDir().empty())
    GTEST_SKIP() << "the shared corpus is not present";
  const std::filesystem::path Corpus = mvx::test::CorpusDir() + "/rtf-pandoc";
  int Checked = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus)) {
    if (Entry.path().extension() != ".rtf")
      continue;
    const std::string Rtf = mvx::test::ReadFileBytes(Entry.path().string());
    // Without a \trowd the file defines no table row, and there is nothing for this test to
    // compare.
    if (Rtf.find("\\trowd") == std::string::npos)
      continue;
    // The expected listing lies beside the RTF file under the same name, with the extension
    // .native.
    std::filesystem::path Native = Entry.path();
    Native.replace_extension(".native");
    auto Read = TReadRTF::FromFile(Entry.path().string());
    ASSERT_EQ(Read->Result, 0) << Entry.path();
    const std::string Listing = mvx::test::ReadFileBytes(Native.string());
    // The order of the words is checked for every file with tables, the malformed ones included;
    // only the comparison cell by cell leaves those out.
    mvx::test::ExpectWordsInOrder(mvx::test::NativeWords(Listing), mvx::test::DocumentText(Read->Doc));
    // Where levels are skipped, text of a level that never got a row stays outside the table
    // here, while pandoc puts it into the enclosing cell.
    if (Entry.path().filename().string().find("malformed") == std::string::npos)
      ExpectTablesLikeListing(*Read, Listing, Entry.path().filename().string());
    ++Checked;
  }
  // Without this, a corpus directory holding no RTF tables would pass with nothing compared.
  EXPECT_GT(Checked, 0);
}

// --- RTF made by the peer programs -------------------------------------------------------------------

const char* const TableHtml =
    "<html><body><p>Start</p>"
    "<table border=\"1\"><tr><td colspan=\"2\">wide</td><td rowspan=\"2\">tall</td></tr>"
    "<tr><td>left</td><td><table border=\"1\"><tr><td>inner1</td><td>inner2</td></tr></table></td></tr>"
    "<tr><td>a</td><td>b</td><td>c</td></tr></table><p>End</p></body></html>";

TEST(RtfImportTables, LibreOfficeTablesKeepShapeAndNesting) {
  MVX_REQUIRE_TOOL("soffice");
  std::string Why;
  auto Read = mvx::test::ReadLibreOfficeRTF(TableHtml, Why);
  // Null means that LibreOffice produced no RTF, which tells nothing about the reader, so the test
  // is skipped rather than failed.
  if (!Read)
    GTEST_SKIP() << Why;
  ASSERT_EQ(Read->Result, 0);
  // TablesOf leaves nested tables out, so only the outer one counts. In the shape expected below,
  // the second row ends in "|" because its second cell is empty, while the slot under "tall" is
  // covered and leaves no mark.
  const auto Tables = TablesOf(Read->Doc);
  ASSERT_EQ(Tables.size(), 1u) << mvx::test::DocumentText(Read->Doc);
  // The HTML import puts the inner table after "left" in the first cell.
  EXPECT_EQ(Shape(*Tables[0]), "wide^c2|tall^r2/left [inner1|inner2]|/a|b|c");
  EXPECT_TRUE(mvx::test::GridIsWhole(*Tables[0]));
}

TEST(RtfImportTables, PandocTablesKeepTheirCells) {
  MVX_REQUIRE_TOOL("pandoc");
  const auto Run = mvx::test::RunTool(
      {"pandoc", "-f", "markdown", "-t", "rtf", "-s"},
      "| one | two | three |\n|-----|-----|-------|\n| a | b | c |\n| d | e | f |\n", 120);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  TReadRTF Read(Run.Output);
  ASSERT_EQ(Read.Result, 0);
  // The header line becomes an ordinary first row of the shape; the dashes under it are only
  // markdown and add no row.
  EXPECT_EQ(Shapes(Read), "one|two|three/a|b|c/d|e|f");
}

}  // namespace
