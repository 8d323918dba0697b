// Tables: growth by rows and cells, spans and their bounds, inherited colours, attributes and
// nesting depth.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/CustomMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "tests/formats/htmlimport/ImporterFixture.h"

namespace mvx::test {
namespace {

// GetCell gives null for a slot covered by a merged cell; the mark keeps that apart from an empty
// cell, whose dump is empty.
std::string CellText(TMVTableItemInfo& Table, int32_t Row, int32_t Col) {
  TMVTableCellData* Cell = Table.GetCell(Row, Col);
  return Cell == nullptr ? "<covered>" : Dump(*Cell);
}

// Cells lists the slots of all rows in one string without a mark between rows. "a|b||c|d|e" for 2
// x 3 is a, b and an empty cell in the first row, then c, d, e: the first row was filled up when
// the second grew wider.
struct TGridCase {
  const char* Name;
  const char* Html;
  int32_t Rows;
  int32_t Cols;
  // Row by row, "|" between slots, "#" for a covered slot.
  const char* Cells;
};

// A covered slot keeps its place in the count: with colspan=2 on "a" the first row reads "a|#|b",
// and with rowspan=2 the slot below "a" is "#" and "c" moves to the second column. A table without
// cells still comes out as 1 x 1 with an empty cell.
const TGridCase GridCases[] = {
    {"second row wider", "<table><tr><td>a<td>b<tr><td>c<td>d<td>e</table>", 2, 3, "a|b||c|d|e"},
    {"colspan moves the next cell", "<table><tr><td colspan=2>a<td>b<tr><td>c<td>d<td>e</table>", 2,
     3, "a|#|b|c|d|e"},
    {"rowspan skips the covered slot", "<table><tr><td rowspan=2>a<td>b<tr><td>c</table>", 2, 2,
     "a|b|#|c"},
    {"cell without row", "<table><td>a<td>b</table>", 1, 2, "a|b"},
    {"closing tags optional", "<table><tr><td>a<tr><td>b", 2, 1, "a|b"},
    {"span below 1 counts as 1", "<table><tr><td colspan=0 rowspan=-3>a<td>b</table>", 1, 2, "a|b"},
    {"empty table", "<table></table>", 1, 1, ""},
    {"th is a cell", "<table><tr><th>h<td>d</table>", 1, 2, "h|d"},
};

class ImporterTableGrid : public ::testing::TestWithParam<TGridCase> {};

TEST_P(ImporterTableGrid, Grows) {
  TImporterFixture F;
  F.Import(GetParam().Html);
  TMVTableItemInfo* Table = F.FirstTable(F.Doc());
  // Stops the test here, as the table is dereferenced next; the size checks below stop it too,
  // because the text comparison would say little for another grid.
  ASSERT_NE(Table, nullptr) << Dump(F.Doc());
  ASSERT_EQ(Table->GetRowCount(), GetParam().Rows);
  ASSERT_EQ(Table->GetColCount(), GetParam().Cols);
  std::string Cells;
  for (int32_t R = 0; R < Table->GetRowCount(); ++R)
    for (int32_t C = 0; C < Table->GetColCount(); ++C) {
      // Puts the separator before each slot except the first, across row ends as well.
      if (R + C > 0)
        Cells += "|";
      Cells += Table->GetCell(R, C) == nullptr ? std::string("#") : Dump(*Table->GetCell(R, C));
    }
  EXPECT_EQ(Cells, GetParam().Cells);
  // The grid is one the engine lays out.
  F.Viewer.View.Format();
  // The height is asked after Format, so a grid the layout cannot handle shows up here and not
  // only in the viewer.
  EXPECT_GT(Table->GetItemHeight(&F.Sheet()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImporterTableGrid, ::testing::ValuesIn(GridCases),
                         [](const auto& Info) {
                           std::string Name = Info.param.Name;
                           // Test names may hold only letters, digits and underscores, so "th is a
                           // cell" becomes "th_is_a_cell". Two case names that differ only in
                           // punctuation would collide. The cast keeps isalnum away from negative
                           // char values.
                           for (char& Ch : Name)
                             if (!isalnum(uint8_t(Ch)))
                               Ch = '_';
                           return Name;
                         });

TEST(ImporterTables, HeaderCellsAreBold) {
  TImporterFixture F;
  F.Import("<table><tr><th>h<td>d</table>after");
  TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
  TMVTableCellData& Head = *Table.GetCell(0, 0);
  EXPECT_TRUE(F.TextStyleOf(Head, 0).Style().Contains(fsBold));
  EXPECT_FALSE(F.TextStyleOf(*Table.GetCell(0, 1), 0).Style().Contains(fsBold));
  // The bold style ends with its cell: text after the table is back in style 0.
  EXPECT_EQ(F.Doc().GetItem(F.FindText(F.Doc(), "after"))->StyleNo, 0);
}

// A cell without a colour takes the row's, which takes the table's.
TEST(ImporterTables, ColoursAreInherited) {
  TImporterFixture F;
  F.Import(
      "<table bgcolor=#0000FF><tr><td>a<td bgcolor=red>b</tr><tr bgcolor=#00FF00><td>c</table>");
  TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
  // #0000FF is blue and reads 0xFF0000 as a TColor. "a" has no colour and neither has its row, so
  // it takes the table's; "b" has its own red; "c" takes the green of its row although the table
  // is blue.
  EXPECT_EQ(Table.Color(), TColor(0xFF0000));
  EXPECT_EQ(Table.GetCell(0, 0)->Color(), TColor(0xFF0000));
  EXPECT_EQ(Table.GetCell(0, 1)->Color(), TColor(0x0000FF));
  EXPECT_EQ(Table.GetCell(1, 0)->Color(), TColor(0x00FF00));
}

TEST(ImporterTables, Attributes) {
  TImporterFixture F;
  F.Import("<table border=2 cellspacing=5 cellpadding=3 width=\"50%\" bordercolor=red>"
           "<tr valign=top><td width=120 height=30>a<td valign=bottom>b</table>"
           "<table style=\"border-color: #00FF00\" width=300><tr><td>c</table>");
  TMVTableItemInfo& First = *F.FirstTable(F.Doc());
  EXPECT_EQ(First.BorderWidth(), 2);
  // The cells get a border of 1 whatever the table's own border is, here 2. One cellspacing value
  // sets both the spacing to the border and the spacing between cells.
  EXPECT_EQ(First.CellBorderWidth(), 1);
  EXPECT_EQ(First.BorderVSpacing(), 5);
  EXPECT_EQ(First.CellHSpacing(), 5);
  EXPECT_EQ(First.CellPadding(), 3);
  // A negative best width is a percentage, so "50%" is stored as -50, while a plain 300 stays 300
  // pixels.
  EXPECT_EQ(First.BestWidth(), -50);
  EXPECT_EQ(First.BorderColor(), TColor(0x0000FF));
  EXPECT_EQ(First.CellBorderColor(), TColor(0x0000FF));
  EXPECT_EQ(First.BorderStyle(), mvtbColor);
  EXPECT_EQ(First.GetCell(0, 0)->BestWidth(), 120);
  EXPECT_EQ(First.GetCell(0, 0)->BestHeight(), 30);
  // The first cell takes its vertical alignment from the row; the second has its own, which wins.
  EXPECT_EQ(First.GetCell(0, 0)->VAlign(), mvcTop);
  EXPECT_EQ(First.GetCell(0, 1)->VAlign(), mvcBottom);
  TMVTableItemInfo* Second = nullptr;
  // Walks from the end to find the second table, since FirstTable stops at the first. The
  // condition compares before it decrements, so the body sees the last item first and item 0 last.
  for (int32_t I = F.Doc().GetItemCount(); I-- > 0;)
    if ((Second = dynamic_cast<TMVTableItemInfo*>(F.Doc().GetItem(I))) != nullptr)
      break;
  ASSERT_NE(Second, &First);
  EXPECT_EQ(Second->BorderColor(), TColor(0x00FF00));
  EXPECT_EQ(Second->BorderStyle(), mvtbColor);
  EXPECT_EQ(Second->BestWidth(), 300);
  // A border colour alone draws nothing: without a border attribute both widths are 0, though
  // colour and style are set.
  EXPECT_EQ(Second->BorderWidth(), 0);
  EXPECT_EQ(Second->CellBorderWidth(), 0);
}

TEST(ImporterTables, NestedTableGoesIntoTheCell) {
  TImporterFixture F;
  EXPECT_EQ(F.Import("<table><tr><td>a<table><tr><td>inner</table>b<td>c</table>d"),
            "[table 1x2]\nd");
  // After the inner table closes, "b" goes on in the outer cell that held it, in a new paragraph,
  // and the next td opens a cell of the outer row.
  TMVTableItemInfo& Outer = *F.FirstTable(F.Doc());
  EXPECT_EQ(Dump(*Outer.GetCell(0, 0)), "a\n[table 1x1]\nb");
  TMVTableItemInfo& Inner = *F.FirstTable(*Outer.GetCell(0, 0));
  EXPECT_EQ(Dump(*Inner.GetCell(0, 0)), "inner");
  EXPECT_EQ(CellText(Outer, 0, 1), "c");
}

// Spans are cut to 1000 columns and 65534 rows, and no table grows past the slot limit.
TEST(ImporterTables, SpansAndGrowthAreBounded) {
  // 999999999999 does not fit in 32 bits and must still end as a span of at most 1000, not as a
  // negative or wrapped number.
  struct TCase {
    const char* Html;
    int32_t MaxRows;
    int32_t MaxCols;
  } const Cases[] = {
      {"<table><tr><td colspan=100000>a</table>", 1, 1000},
      {"<table><tr><td rowspan=100000>a</table>", 65534, 1},
      {"<table><tr><td>a<td colspan=999999999999>b</table>", 1, 1000},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Import(Case.Html);
    TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
    EXPECT_LE(Table.GetRowCount(), Case.MaxRows) << Case.Html;
    EXPECT_LE(Table.GetColCount(), Case.MaxCols) << Case.Html;
    // Multiplied in 64 bits, so the check itself cannot overflow. The sizes above are upper bounds
    // because this limit may cut a table further.
    EXPECT_LE(int64_t(Table.GetRowCount()) * Table.GetColCount(), mvx::MaxTableSlots) << Case.Html;
    EXPECT_EQ(Dump(*Table.GetCell(0, 0)), "a") << Case.Html;
  }
}

// A span that would pass the slot limit is cut to it, and a cell that finds no room left puts
// its content nowhere.
TEST(ImporterTables, SlotLimit) {
  TImporterFixture F;
  // The rows keep their full span and the columns give way: 65534 x 15 is 983,010 slots, while a
  // sixteenth column would make 1,048,544. "lost" then has no slot to go to, and its text must not
  // leak into the document around the table.
  EXPECT_EQ(F.Import("<table><tr><td colspan=1000 rowspan=65534>x<td>lost</table>after"),
            "[table 65534x15]\nafter");
  TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
  EXPECT_LE(int64_t(Table.GetRowCount()) * Table.GetColCount(), mvx::MaxTableSlots);
  EXPECT_EQ(Table.GetCell(0, 0)->RowSpan, 65534);
  EXPECT_EQ(Table.GetCell(0, 0)->ColSpan, 15);
  // The last slot of the grid is covered, so the merge reaches to the far corner.
  EXPECT_EQ(Table.GetCell(65533, 14), nullptr);
  EXPECT_EQ(Dump(*Table.GetCell(0, 0)), "x");
}

// A span over slots that a merged cell covers already is left to the engine, which refuses it.
TEST(ImporterTables, SpanOverAMergedCell) {
  TImporterFixture F;
  // "b" spans both rows and so covers the second slot of the second row. "c" with colspan=2 would
  // overlap it; "c" keeps its content but stays one column wide.
  F.Import("<table><tr><td>a<td rowspan=2>b<tr><td colspan=2>c<td>d</table>");
  TMVTableItemInfo& Table = *F.FirstTable(F.Doc());
  EXPECT_EQ(Table.GetRowCount(), 2);
  EXPECT_EQ(Table.GetCell(0, 1)->RowSpan, 2);
  EXPECT_EQ(Table.GetCell(1, 0)->ColSpan, 1);
  EXPECT_EQ(Dump(*Table.GetCell(1, 0)), "c");
}

// Tables nested deeper than the limit are ignored with their closing tags.
TEST(ImporterTables, DepthIsLimited) {
  std::string Html;
  // 80 tables are opened and 80 closed, so 16 of each lie beyond the 64 that are kept.
  for (int I = 0; I < 80; ++I)
    Html += "<table><tr><td>";
  Html += "deep";
  for (int I = 0; I < 80; ++I)
    Html += "</td></tr></table>";
  Html += "after";
  TImporterFixture F;
  F.Import(Html);
  int32_t Depth = 0;
  TCustomMVData* Data = &F.Doc();
  TMVTableItemInfo* Innermost = nullptr;
  // Goes down through the first cell of each table until a cell holds no table, counting the
  // levels on the way.
  while (TMVTableItemInfo* Table = F.FirstTable(*Data)) {
    ++Depth;
    Innermost = Table;
    Data = Table->GetCell(0, 0);
  }
  EXPECT_EQ(Depth, 64);
  // The ignored tables' rows and cells went to the innermost table that was kept.
  ASSERT_NE(Innermost, nullptr);
  std::string Text;
  // Reads the whole first column, since the rows of the ignored tables may have added rows to this
  // one; "deep" must appear in exactly one of them.
  for (int32_t R = 0; R < Innermost->GetRowCount(); ++R)
    Text += CellText(*Innermost, R, 0);
  EXPECT_EQ(Text, "deep");
  // The closing tags of the ignored tables must not close kept ones early, and "after" has to land
  // in the outermost document.
  EXPECT_EQ(ItemText(F.Doc(), F.Doc().GetItemCount() - 1), "after");
}

TEST(ImporterTables, UnclosedTablesCloseAtTheEnd) {
  TImporterFixture F;
  // The end of the text closes both tables from the inside out, so the inner one still lands in
  // the cell of the outer.
  EXPECT_EQ(F.Import("x<table><tr><td>a<table><tr><td>b"), "x\n[table 1x1]");
  TMVTableItemInfo& Outer = *F.FirstTable(F.Doc());
  EXPECT_EQ(Dump(*Outer.GetCell(0, 0)), "a\n[table 1x1]");
}

TEST(ImporterTables, AlignedTableParagraph) {
  TImporterFixture F;
  F.Import("<table align=center><tr><td>a</table>");
  // A table is an item in a paragraph, so its align attribute becomes the alignment of that
  // paragraph's style.
  EXPECT_EQ(F.ParaStyleOf(F.Doc(), 0).Alignment(), mvaCenter);
}

}  // namespace
}  // namespace mvx::test
