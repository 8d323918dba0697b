// Column widths, least widths, row heights and cell rectangles of table layout on the
// fixed-metrics font. Defaults of a new table: cell padding 1, cell spacing 2, border spacing 2,
// no borders; so a table of C columns takes 2C + 2 pixels of spacing and 2C of padding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "engine/tables/TableStorage.h"

using mvx::tabletest::CharWidth;
using mvx::tabletest::LineHeight;
using mvx::tabletest::TTableDocument;

namespace {

std::string Word(int32_t Length, char C = 'a') { return std::string(size_t(Length), C); }

// One row of cells: their texts and best widths, the table's best width, the width offered,
// and the column widths and table width expected.
struct TWidthCase {
  const char* Name;
  int32_t TableBestWidth;
  std::vector<std::string> Texts;
  std::vector<int32_t> CellBestWidths;
  int32_t Available;
  std::vector<int32_t> Widths;
  int32_t TableWidth;
};

const TWidthCase WidthCases[] = {
    // 501 - 8 spacing - 6 padding - 63 content = 424 spare: 141, 141 and the remainder 142.
    {"free columns share the spare room, the last served takes the remainder", 0,
     {"aaa", "bbbbb", "c"}, {0, 0, 0}, 501, {21 + 141, 35 + 141, 7 + 142}, 501},
    // 501 * 50 / 100 truncates to 250.
    {"a percent table width of the offered width", -50, {"a"}, {0}, 501, {250 - 6}, 250},
    {"a pixel table width widens for contents that need more", 100,
     {Word(10), Word(10, 'b')}, {0, 0}, 500, {70, 70}, 6 + 4 + 140},
    {"columns that all end a pixel-width cell ignore the offered width", 0, {"ab", "c"}, {50, 80}, 500,
     {50, 80}, 6 + 4 + 130},
    // 25 % of the 494 for the cell boxes is 123, less the padding: 121; the free column the rest.
    {"a percent column takes its share, the free column the rest", 0, {"ab", "c"}, {-25, 0}, 500,
     {121, 490 - 121}, 500},
    {"a pixel column takes its width, the free column the rest", 0, {"ab", "c"}, {100, 0}, 500,
     {100, 390}, 500},
    // Both get 121 and then share the 248 left by their percent widths.
    {"percent columns alone share what is left by their percentages", 0, {"a", "b"}, {-25, -25}, 500,
     {245, 245}, 500},
};

TEST(TableLayout, ColumnWidthsFromFixedPercentAndAutoWidths) {
  for (const TWidthCase& Case : WidthCases) {
    SCOPED_TRACE(Case.Name);
    TTableDocument T;
    const int32_t Cols = int32_t(Case.Texts.size());
    T.Make(1, Cols);
    T.Table->SetBestWidth(Case.TableBestWidth);
    for (int32_t Col = 0; Col < Cols; ++Col) {
      T.SetText(0, Col, Case.Texts[size_t(Col)]);
      T.Cell(0, Col).SetBestWidth(Case.CellBestWidths[size_t(Col)]);
    }
    T.LayOut(Case.Available);
    EXPECT_EQ(T.Info.ColumnWidthList, Case.Widths);
    EXPECT_EQ(T.Info.TableWidth, Case.TableWidth);
  }
}

TEST(TableLayout, CellBoxesFollowTheColumnsWithEqualGaps) {
  TTableDocument T;
  T.Make(1, 3);
  T.SetText(0, 0, "aaa");
  T.SetText(0, 1, "bbbbb");
  T.SetText(0, 2, "c");
  T.LayOut(501);
  // Gaps of 2 padding + 2 spacing after each column, the first box after the border spacing.
  EXPECT_EQ(T.Info.ColumnLeftList, (std::vector<int32_t>{2, 2 + 162 + 4, 2 + 162 + 4 + 176 + 4}));
  for (int32_t Col = 0; Col < 3; ++Col) {
    SCOPED_TRACE(Col);
    EXPECT_EQ(T.Cell(0, Col).Left, T.Info.ColumnLeftList[size_t(Col)]);
    EXPECT_EQ(T.Cell(0, Col).Width, T.Info.ColumnWidthList[size_t(Col)] + 2);
    EXPECT_EQ(T.Cell(0, Col).Top, 2);
    EXPECT_EQ(T.Cell(0, Col).Height, LineHeight + 2);
  }
  // The last box ends where the border spacing begins.
  EXPECT_EQ(T.Cell(0, 2).Left + T.Cell(0, 2).Width + 2, T.Info.TableWidth);
}

// Cell texts of one row and the table options; the least width expected.
struct TMinWidthCase {
  const char* Name;
  std::vector<std::string> Texts;
  std::vector<int32_t> CellBestWidths;
  int32_t TableBestWidth;
  bool IgnoreContentWidth;
  int32_t MinWidth;
};

const TMinWidthCase MinWidthCases[] = {
    {"the longest unbreakable word", {"aa bbbb c"}, {0}, 0, false, 4 * CharWidth + 2 + 4},
    {"the longest word of each column", {"aaa", "b bbbbb", "c"}, {0, 0, 0}, 0, false, 63 + 6 + 8},
    {"a cell's pixel width when larger", {"ab"}, {100}, 0, false, 100 + 2 + 4},
    {"a percent cell widens nothing", {"ab"}, {-50}, 0, false, 14 + 2 + 4},
    {"the table's own pixel width when larger", {"ab"}, {0}, 300, false, 300},
    {"contents ignored", {"aaaa"}, {0}, 0, true, 2 + 4},
};

TEST(TableLayout, MinWidthComesFromTheLongestWordOfEachColumn) {
  for (const TMinWidthCase& Case : MinWidthCases) {
    SCOPED_TRACE(Case.Name);
    TTableDocument T;
    const int32_t Cols = int32_t(Case.Texts.size());
    T.Make(1, Cols);
    T.Table->SetBestWidth(Case.TableBestWidth);
    if (Case.IgnoreContentWidth)
      T.Table->SetOptions(TMVTableOptions(T.Table->Options()).Include(mvtoIgnoreContentWidth));
    for (int32_t Col = 0; Col < Cols; ++Col) {
      T.SetText(0, Col, Case.Texts[size_t(Col)]);
      T.Cell(0, Col).SetBestWidth(Case.CellBestWidths[size_t(Col)]);
    }
    EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), Case.MinWidth);
  }
}

TEST(TableLayout, TableWithoutCellsIsItsBorderSpacing) {
  TTableDocument T;
  T.Make(0, 0);
  T.Table->SetBorderWidth(3);
  EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), 2 * (3 + 2));
  T.LayOut(400);
  EXPECT_EQ(T.Info.TableWidth, 2 * (3 + 2));
  EXPECT_EQ(T.Info.TableHeight, 2 * (3 + 2));
}

TEST(TableLayout, HorizontalOverheadOfHugeBordersStaysAWidth) {
  TTableDocument T;
  T.Make(1, 3);
  T.Table->SetCellBorderWidth(INT32_MAX / 2);
  T.Table->SetCellHSpacing(INT32_MAX / 2);
  EXPECT_GT(TableHorzOverhead(*T.Table), 0);
}

TEST(TableLayout, MinWidthOnADeviceScalesTheSpacing) {
  TTableDocument T;
  T.Make(1, 1);
  T.SetText(0, 0, "");
  const TMVDeviceResolution Printer{96, 96, 192, 192};
  // The empty cell needs nothing; padding 2 and spacing 4 double.
  EXPECT_EQ(TableMinWidth(*T.Table, &Printer, T.Canvas), 2 * (2 + 4));
  EXPECT_EQ(T.Table->DeviceResolution, nullptr);
}

// A 2 x 2 table whose first row is one cell spanning both columns.
class MergedColumnsTest : public ::testing::Test {
protected:
  void SetUp() override {
    T.Make(2, 2);
    T.Merge(0, 0, 1, 2);
    T.SetText(0, 0, Word(10));
    T.SetText(1, 0, "a");
    T.SetText(1, 1, "b");
  }
  TTableDocument T;
};

TEST_F(MergedColumnsTest, SpanningCellWidensItsColumnsEqually) {
  // 70 pixels of text and 2 of padding over two columns with a 4 pixel gap: 33 each.
  EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), 33 + 33 + 4 + 6);
  T.LayOut(33 + 33 + 4 + 6);
  EXPECT_EQ(T.Info.ColumnWidthList, (std::vector<int32_t>{33, 33}));
  EXPECT_EQ(T.Cell(0, 0).Width, 70 + 2);
}

TEST_F(MergedColumnsTest, SpanningCellsPixelWidthRaisesTheMinWidth) {
  T.Cell(0, 0).SetBestWidth(100);
  EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), 48 + 48 + 4 + 6);
  // Not with a width of the table's own.
  T.Table->SetBestWidth(50);
  EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), 33 + 33 + 4 + 6);
}

TEST_F(MergedColumnsTest, SpanningCellCoversItsColumnsAndTheGapBetween) {
  T.LayOut(200);
  EXPECT_EQ(T.Info.ColumnWidthList, (std::vector<int32_t>{95, 95}));
  EXPECT_EQ(T.Cell(0, 0).Left, T.Cell(1, 0).Left);
  EXPECT_EQ(T.Cell(0, 0).Left + T.Cell(0, 0).Width, T.Cell(1, 1).Left + T.Cell(1, 1).Width);
  EXPECT_EQ(T.Info.TableWidth, 200);
}

TEST(TableLayout, RowHeightsFromCellContentAndBestHeight) {
  struct TCase {
    const char* Name;
    int32_t BestHeight;  // of the one-line cell
    bool IgnoreContentHeight;
    int32_t RowHeight;
  };
  const TCase Cases[] = {
      {"the tallest cell", 0, false, 3 * LineHeight},
      {"a best height above the content", 50, false, 50},
      {"a best height below the content", 20, false, 3 * LineHeight},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTableDocument T;
    T.Make(1, 2);
    T.SetText(0, 0, "a");
    T.SetText(0, 1, "b\nc\nd");
    T.Cell(0, 0).SetBestHeight(Case.BestHeight);
    T.LayOut(300);
    EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{Case.RowHeight}));
    EXPECT_EQ(T.Cell(0, 0).Height, Case.RowHeight + 2);
    EXPECT_EQ(T.Info.TableHeight, Case.RowHeight + 2 + 4);
  }
}

TEST(TableLayout, IgnoredContentHeightKeepsTheBestHeight) {
  TTableDocument T;
  T.Make(1, 1);
  T.SetText(0, 0, "a\nb\nc");
  T.Cell(0, 0).SetBestHeight(20);
  T.Table->SetOptions(TMVTableOptions(T.Table->Options()).Include(mvtoIgnoreContentHeight));
  T.LayOut(300);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{20}));
}

TEST(TableLayout, RowOfEmptyCellsIsTenHigh) {
  TTableDocument T;
  T.Make(2, 1);
  T.Cell(0, 0).Clear();
  T.SetText(1, 0, "a");
  T.LayOut(300);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{10, LineHeight}));
  // Each row's box is its height and padding, the next one after the 2 padding and 2 spacing.
  EXPECT_EQ(T.Info.RowTopList, (std::vector<int32_t>{2, 2 + 10 + 4}));
  EXPECT_EQ(T.Cell(1, 0).Top, 2 + 10 + 4);
}

TEST(TableLayout, RowSpanSharesItsExtraHeightByRowHeights) {
  // A six-line cell down three rows of one line each: 74 needed, 46 given.
  TTableDocument T;
  T.Make(3, 2);
  T.Merge(0, 0, 3, 1);
  T.SetText(0, 0, "a\nb\nc\nd\ne\nf");
  for (int32_t Row = 0; Row < 3; ++Row)
    T.SetText(Row, 1, "x");
  T.LayOut(300);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{12 + 9, 12 + 10, 12 + 9}));
  EXPECT_EQ(T.Cell(0, 0).Height, 6 * LineHeight + 2);
  const TMVTableCellData& Last = T.Cell(2, 1);
  EXPECT_EQ(T.Cell(0, 0).Top + T.Cell(0, 0).Height, Last.Top + Last.Height);
}

TEST(TableLayout, RowSpanAddsItsExtraHeightWhereNoOtherCellEnds) {
  // (0,0) spans rows 0..2; (1,1) spans rows 1..2; row 2 has no cell of its own.
  TTableDocument T;
  T.Make(3, 2);
  T.Merge(0, 0, 3, 1);
  T.Merge(1, 1, 2, 1);
  T.SetText(0, 0, "a\nb\nc\nd\ne\nf");
  T.SetText(0, 1, "x");
  T.SetText(1, 1, "y");
  T.LayOut(300);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{12, 10, 10 + 32}));
  EXPECT_EQ(T.Info.TableHeight, 2 + 12 + 4 + 10 + 4 + 42 + 2 + 2);
}

TEST(TableLayout, SameWidthAgainKeepsTheLayoutUnlessForced) {
  TTableDocument T;
  T.Make(1, 1);
  T.SetText(0, 0, "a");
  T.LayOut(300);
  T.SetText(0, 0, "a\nb");
  FormatTableWidths(*T.Table, 300, T.Info, false, false, T.Canvas);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{LineHeight}));
  FormatTableWidths(*T.Table, 300, T.Info, false, true, T.Canvas);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{2 * LineHeight}));
}

TEST(TableLayout, FixedColumnsAreLaidOutAgainAtTheSameWidth) {
  TTableDocument T;
  T.Make(1, 1);
  T.SetText(0, 0, "a");
  T.Cell(0, 0).SetBestWidth(50);
  T.LayOut(300);
  T.SetText(0, 0, "a\nb");
  FormatTableWidths(*T.Table, 300, T.Info, false, false, T.Canvas);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{2 * LineHeight}));
}

TEST(TableLayout, ChangedTableForgetsItsStoredWidth) {
  TTableDocument T;
  T.Make(1, 1);
  T.SetText(0, 0, "a");
  T.LayOut(300);
  T.SetText(0, 0, "a\nb");
  T.Table->TableState |= mvtsChanged;
  CalcTableSizeForDocWidth(*T.Table, T.Info, 300, false, false, T.Canvas);
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{2 * LineHeight}));
  EXPECT_EQ(T.Table->TableState & mvtsChanged, 0);
}

TEST(TableLayout, HitPositionsAndStartIndexes) {
  TTableDocument T;
  T.Make(2, 2);
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col)
      T.SetText(Row, Col, "a");
  T.LayOut(100);
  const int32_t SecondLeft = T.Info.ColumnLeftList[1];
  EXPECT_EQ(TableColAt(*T.Table, T.Info, 2), 0);
  EXPECT_EQ(TableColAt(*T.Table, T.Info, SecondLeft), 1);
  EXPECT_EQ(TableColAt(*T.Table, T.Info, 0), -1);
  EXPECT_EQ(TableRowAt(*T.Table, T.Info, T.Info.RowTopList[1] + 3), 1);
  const std::vector<int32_t> Starts{2, 18, 34};
  EXPECT_EQ(FindStartIndex(0, Starts), 0);
  EXPECT_EQ(FindStartIndex(18, Starts), 0);  // the last start below
  EXPECT_EQ(FindStartIndex(19, Starts), 1);
  EXPECT_EQ(FindStartIndex(40, Starts), 2);
  EXPECT_EQ(FindStartIndex(5, std::vector<int32_t>{9}), 0);
}

TEST(TableLayout, TableItemMeasuresAndSizesThroughItsLayout) {
  TTableDocument T;
  T.Make(1, 2);
  T.SetText(0, 0, "aaa bb");
  T.SetText(0, 1, "c");
  // The document's format canvas measures: 21 + 7 + 4 padding + 6 spacing.
  EXPECT_EQ(T.Table->GetMinWidth(nullptr), 21 + 7 + 4 + 6);
  T.Table->CalcSizeForDocWidth(200, T.Canvas);
  EXPECT_EQ(T.Table->GetItemWidth(&T.Sheet), 200);
  EXPECT_EQ(T.Table->GetItemHeight(&T.Sheet), LineHeight + 2 + 4);
  EXPECT_EQ(T.Table->Layout->ColumnWidthList, (std::vector<int32_t>{21 + 81, 7 + 81}));
}


// A one-cell table whose cell holds a line of text and below it a 1 x 2 table.
class NestedTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    T.Make(1, 1);
    TMVTableCellData& Outer = T.Cell(0, 0);
    T.SetText(0, 0, "x");
    auto Table = std::make_unique<TMVTableItemInfo>(1, 2, &Outer);
    Inner = Table.get();
    Outer.AddItem("", std::move(Table));
    SetInnerText(0, Word(4));
    SetInnerText(1, "b");
  }
  void SetInnerText(int32_t Col, const std::string& Text) {
    TMVTableCellData& C = *Inner->GetCell(0, Col);
    C.Clear();
    C.AddTextNoTag(Text, 0, 0);
  }
  TTableDocument T;
  TMVTableItemInfo* Inner = nullptr;  // owned by the outer cell
};

TEST_F(NestedTableTest, InnerTableWidensTheOuterColumn) {
  // The inner table needs 28 + 7 + 4 padding + 6 spacing = 45, more than the "x".
  EXPECT_EQ(TableMinWidth(*T.Table, nullptr, T.Canvas), 45 + 2 + 4);
}

TEST_F(NestedTableTest, InnerTableTakesTheOuterCellWidthAndHeightensItsRow) {
  T.LayOut(300);
  EXPECT_EQ(T.Info.ColumnWidthList, (std::vector<int32_t>{300 - 4 - 2}));
  // The inner table fills the outer cell's 294 pixels: 284 for contents, 249 spare shared.
  EXPECT_EQ(Inner->Layout->TableWidth, 294);
  EXPECT_EQ(Inner->Layout->ColumnWidthList, (std::vector<int32_t>{28 + 124, 7 + 125}));
  EXPECT_EQ(Inner->Layout->TableHeight, LineHeight + 2 + 4);
  // The row holds the text line and the inner table.
  EXPECT_EQ(T.Info.RowHeightList, (std::vector<int32_t>{LineHeight + LineHeight + 2 + 4}));
}

}  // namespace
