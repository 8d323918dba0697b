// Merging, unmerging and splitting cells, and the main-cell lookup of merged layouts.
#include <gtest/gtest.h>

#include <string>

#include "GridTestSupport.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"

using namespace mvx::gridtest;

namespace {

// The merge of Layout that covers slot (Row, Col), or the slot itself when none does.
TMergeRect CoveringRect(const TGridLayout& Layout, int32_t Row, int32_t Col) {
  // Both ranges are half-open, so a merge at 1,1 of 2 x 2 covers slot 2,2 (2 < 1 + 2) but not 3,1.
  // The first match can be returned because a slot belongs to one merge at most.
  for (const TMergeRect& Merge : Layout.Merges)
    if (Row >= Merge.Row && Row < Merge.Row + Merge.RowSpan && Col >= Merge.Col && Col < Merge.Col + Merge.ColSpan)
      return Merge;
  // The fields are in the order row, column, column span, row span, so a slot outside the merges
  // is expected to be its own main cell of 1 x 1.
  return {Row, Col, 1, 1};
}

}  // namespace

// The expected main cell is worked out from the layout's list of merges and not from the grid, so
// a wrong span or a wrong empty slot in the built table shows up as a difference here.
TEST(MainCell, EverySlotOfEveryMergedLayout) {
  for (const TGridLayout& Layout : MergedLayouts()) {
    SCOPED_TRACE(Layout.Name);
    TGridDocument Grid;
    Grid.Build(Layout);
    for (int32_t R = 0; R < Layout.Rows; ++R)
      for (int32_t C = 0; C < Layout.Cols; ++C) {
        SCOPED_TRACE(std::to_string(R) + "," + std::to_string(C));
        const TMergeRect Expected = CoveringRect(Layout, R, C);
        // -1 is no valid row or column, so a lookup that leaves either output unset fails the
        // comparisons below.
        int32_t MainRow = -1, MainCol = -1;
        const TMVTableCellData* Cell = Grid.Rows().GetMainCell(R, C, MainRow, MainCol);
        EXPECT_EQ(Cell, Grid.Table().GetCell(Expected.Row, Expected.Col));
        EXPECT_EQ(MainRow, Expected.Row);
        EXPECT_EQ(MainCol, Expected.Col);
        // The checks above only compare the pointer; this one has to stop the test before the
        // spans are read through it.
        ASSERT_NE(Cell, nullptr);
        EXPECT_EQ(Cell->ColSpan, Expected.ColSpan);
        EXPECT_EQ(Cell->RowSpan, Expected.RowSpan);
      }
  }
}

// The arguments are row, column, column span and row span, so 0, 0, 3, 2 takes in the whole 2 x 3
// grid. The texts are joined row by row: slot 0,1 was emptied and drops out, which leaves five of
// the six texts.
TEST(Merge, ContentOfTheAbsorbedCellsFollowsInRowOrder) {
  TGridDocument Grid;
  Grid.Build(2, 3);
  SetCellText(Grid.Cell(0, 1), "");  // an empty cell gives nothing
  Grid.Change([](TMVTableRows& Rows) { Rows.MergeCells(0, 0, 3, 2, true, false); });
  EXPECT_EQ(Grid.Text(0, 0), "0,0|0,2|1,0|1,1|1,2");
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

// The absorbed cells still hold an item each, with an empty text. Appending those would leave the
// merged cell with four items, so the item count is checked as well as the text.
TEST(Merge, OnlyTheTopLeftHoldsTextAddsNoEmptyParagraphs) {
  TGridDocument Grid;
  Grid.Build(2, 2);
  for (auto [R, C] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
    SetCellText(Grid.Cell(R, C), "");
  Grid.Change([](TMVTableRows& Rows) { Rows.MergeCells(0, 0, 2, 2, true, false); });
  EXPECT_EQ(Grid.Cell(0, 0).GetItemCount(), 1);
  EXPECT_EQ(Grid.Text(0, 0), "0,0");
}

TEST(Merge, TheWholeTableNeedsEmptyRowsAndColumnsAllowed) {
  TGridDocument Grid;
  Grid.Build(2, 2);
  // Merging all of a 2 x 2 table leaves row 1 and column 1 without a cell that starts in them. The
  // last argument says whether that is allowed, and MergeCells takes the same permission as its
  // fifth argument.
  EXPECT_FALSE(Grid.Rows().CanMergeCells(0, 0, 2, 2, false));
  EXPECT_TRUE(Grid.Rows().CanMergeCells(0, 0, 2, 2, true));
  // The refused merge must leave the spans at 1 and beep once; it does not throw.
  Grid.Rows().MergeCells(0, 0, 2, 2, false, false);
  EXPECT_EQ(Grid.Cell(0, 0).ColSpan, 1);
  EXPECT_EQ(Grid.Beeps, 1);
}

TEST(Merge, ARectangleCuttingAMergedCellIsRefusedWithABeep) {
  TGridDocument Grid;
  Grid.Build(MergedLayouts()[3]);  // block at 1,1 of 2 x 2
  const std::string Before = DumpGrid(Grid.Table());
  // Column span 1 and row span 2 from 0,1 ask for slots 0,1 and 1,1. The second is the corner of
  // the block, whose other three slots would stay outside the rectangle.
  Grid.Rows().MergeCells(0, 1, 1, 2, true, false);
  EXPECT_EQ(DumpGrid(Grid.Table()), Before);
  EXPECT_EQ(Grid.Beeps, 1);
  // A rectangle the top-left cell already covers, or of one slot, is ignored silently.
  Grid.Rows().MergeCells(1, 1, 2, 2, true, false);
  Grid.Rows().MergeCells(0, 0, 1, 1, true, false);
  EXPECT_EQ(Grid.Beeps, 1);
}

TEST(Merge, ARectanglePastTheTableIsClipped) {
  TGridDocument Grid;
  Grid.Build(3, 3);
  // The spans are passed by reference and come back clipped: from 1,1 in a 3 x 3 grid two columns
  // and two rows remain, so 5 and 9 both become 2. MergeCells below is given the unclipped spans
  // again and must reach the same result by itself.
  int32_t ColSpan = 5, RowSpan = 9;
  EXPECT_TRUE(Grid.Rows().CheckMergeRange(1, 1, ColSpan, RowSpan));
  EXPECT_EQ(ColSpan, 2);
  EXPECT_EQ(RowSpan, 2);
  Grid.Rows().MergeCells(1, 1, 5, 9, true, false);
  EXPECT_EQ(Grid.Cell(1, 1).ColSpan, 2);
  EXPECT_EQ(Grid.Cell(1, 1).RowSpan, 2);
}

TEST(Merge, ASpanOfZeroIsAnError) {
  TGridDocument Grid;
  Grid.Build(3, 3);
  int32_t ColSpan = 0, RowSpan = 2;
  // The inner catch looks at the message and then rethrows, so that EXPECT_THROW still sees the
  // exception and checks its type.
  EXPECT_THROW(
      {
        try {
          Grid.Rows().CheckMergeRange(0, 0, ColSpan, RowSpan);
        } catch (const EMarrowViewError& Error) {
          EXPECT_STREQ(Error.Message().c_str(), "Parameters for cell merging are not correct");
          throw;
        }
      },
      EMarrowViewError);
}

TEST(Merge, BestWidthOfTheMergedCellIsTheCombinedOne) {
  TGridDocument Grid;
  Grid.Build(2, 2);  // widths 10 and 20 in each row
  // The last argument asks for the widths to be combined. Both rows hold 10 and 20, so the result
  // is the width of one row, 30, and not the sum of all four cells.
  Grid.Rows().MergeCells(0, 0, 2, 2, true, true);
  EXPECT_EQ(Grid.Cell(0, 0).BestWidth(), 30);
}

// Three columns share the width with its sign kept: 300 gives 100 and -90 gives -30. Integer
// division would turn 2 / 3 and -2 / 3 into 0, so those shares are held at 1 and -1; only a width
// that was 0 already stays 0.
TEST(Unmerge, WidthIsSharedAndNeverDropsToAutomatic) {
  struct TCase {
    int32_t BestWidth;
    int32_t Share;
  };
  for (const TCase Case : {TCase{2, 1}, TCase{300, 100}, TCase{-2, -1}, TCase{-90, -30}, TCase{0, 0}}) {
    SCOPED_TRACE(Case.BestWidth);
    TGridDocument Grid;
    Grid.Build(1, 3);
    Grid.Rows().MergeCells(0, 0, 3, 1, true, false);
    // The width is set after the merge, so the shares depend on the case's number alone and not on
    // the widths the grid was built with.
    Grid.Cell(0, 0).SetBestWidth(Case.BestWidth);
    Grid.Rows().UnmergeCell(0, 0, false, true);
    for (int32_t C = 0; C < 3; ++C)
      EXPECT_EQ(Grid.Cell(0, C).BestWidth(), Case.Share);
  }
}

// The merged cell covers three rows and two columns, so a height of 90 gives 30 to each row. The
// colour goes to every new cell, but the content does not: the six texts gathered by the merge
// stay together in the top-left cell.
TEST(Unmerge, RowsShareTheHeightAndNewCellsAreEmpty) {
  TGridDocument Grid;
  Grid.Build(3, 2);
  Grid.Rows().MergeCells(0, 0, 2, 3, true, false);
  Grid.Cell(0, 0).SetBestHeight(90);
  Grid.Cell(0, 0).SetColor(0x123456);
  Grid.Rows().UnmergeCell(0, 0, true, true);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 2; ++C) {
      EXPECT_EQ(Grid.Cell(R, C).Color(), TColor(0x123456));
      if (R > 0 || C > 0) {
        EXPECT_EQ(Grid.Text(R, C), "");
      }
    }
  EXPECT_EQ(Grid.Cell(0, 0).BestHeight(), 30);
  EXPECT_EQ(Grid.Cell(2, 0).BestHeight(), 30);
  EXPECT_EQ(Grid.Text(0, 0), "0,0|0,1|1,0|1,1|2,0|2,1");
}

TEST(Split, ASingleCellIntoThreeColumns) {
  TGridDocument Grid;
  Grid.Build(3, 2);
  int32_t Added = 0;
  // The result counts the columns added to the table, not the parts: three parts of a cell one
  // column wide need two more columns, which takes the table from 2 to 4.
  Grid.Change([&](TMVTableRows& Rows) { Added = Rows.SplitCellVert(1, 0, 3); });
  EXPECT_EQ(Added, 2);
  EXPECT_EQ(Grid.Rows().GetColCount(), 4);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
  for (int32_t C = 0; C < 3; ++C)
    EXPECT_EQ(Grid.Cell(1, C).ColSpan, 1);
  // Every other row has one cell across the three columns.
  EXPECT_EQ(Grid.Cell(0, 0).ColSpan, 3);
  EXPECT_EQ(Grid.Cell(2, 0).ColSpan, 3);
  EXPECT_EQ(Grid.Text(0, 0), "0,0");
}

// Five columns are enough for two parts, so the table gains none and the call returns 0. The parts
// take 3 and 2 columns, which puts the second one at column 3.
TEST(Split, ACellOfFiveColumnsIntoTwoPartsKeepsTheWiderPartLeft) {
  TGridDocument Grid;
  Grid.Build(2, 5);
  Grid.Rows().MergeCells(0, 0, 5, 1, true, false);
  EXPECT_EQ(Grid.Rows().SplitCellVert(0, 0, 2), 0);
  EXPECT_EQ(Grid.Cell(0, 0).ColSpan, 3);
  EXPECT_EQ(Grid.Cell(0, 3).ColSpan, 2);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

TEST(Split, EveryDirectionKeepsTheGridWhole) {
  // Added is the number of parts beyond the lines the cell already spans: the block spans 2, so 4
  // parts add 2, 3 parts add 1 and 2 parts add 0.
  struct TCase {
    const char* Name;
    bool Vertical;
    int32_t Row, Col, Count;
    int32_t Added;
  };
  const TCase Cases[] = {
      {"columns of a single cell", true, 0, 3, 2, 1},
      {"rows of a single cell", false, 3, 0, 4, 3},
      {"a block into more columns", true, 1, 1, 4, 2},
      {"a block into more rows", false, 1, 1, 3, 1},
      {"a block into its own columns", true, 1, 1, 2, 0},
      {"a block into its own rows", false, 1, 1, 2, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TGridDocument Grid;
    Grid.Build(MergedLayouts()[3]);  // block at 1,1 of 2 x 2
    int32_t Added = 0;
    Grid.Change([&](TMVTableRows& Rows) {
      Added = Case.Vertical ? Rows.SplitCellVert(Case.Row, Case.Col, Case.Count)
                            : Rows.SplitCellHorz(Case.Row, Case.Col, Case.Count);
    });
    EXPECT_EQ(Added, Case.Added);
    EXPECT_EQ(GridFaults(Grid.Table()), "");
  }
}

// Copies of the items would give the same texts and pass a comparison of dumps, so this test
// compares the item pointers. A and B are taken before the merge and are only compared afterwards,
// never followed.
TEST(Merge, UndoAndRedoMoveTheSameItemObjectsBackAndForth) {
  TGridDocument Grid;
  Grid.Build(1, 2);
  const TCustomMVItemInfo* A = Grid.Cell(0, 0).GetItem(0);
  const TCustomMVItemInfo* B = Grid.Cell(0, 1).GetItem(0);
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    // The first round performs the merge and the second redoes it after the undo, so both ways of
    // reaching the merged state go through the same checks.
    if (Round == 0)
      Grid.Change([](TMVTableRows& Rows) { Rows.MergeCells(0, 0, 2, 1, true, true); });
    else
      Grid.Redo();
    ASSERT_EQ(Grid.Cell(0, 0).GetItemCount(), 2);
    EXPECT_EQ(Grid.Cell(0, 0).GetItem(0), A);
    EXPECT_EQ(Grid.Cell(0, 0).GetItem(1), B);
    Grid.Undo();
    ASSERT_EQ(Grid.Cell(0, 1).GetItemCount(), 1);
    EXPECT_EQ(Grid.Cell(0, 0).GetItem(0), A);
    EXPECT_EQ(Grid.Cell(0, 1).GetItem(0), B);
    EXPECT_EQ(Grid.Text(0, 1), "0,1");
  }
}

TEST(TableOperations, OnTheSelectionEachIsOneUndoStep) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(3, 3);
  const std::string Before = DumpGrid(Table);
  EXPECT_FALSE(Table.CanMergeSelectedCells(true));  // no selection
  // A selection is a start cell plus offsets to its far corner, so offsets of 1 select two rows
  // and two columns: rows 0-1, columns 1-2. The state flag is set along with them.
  Table.SelStartRow = 0;
  Table.SelStartCol = 1;
  Table.SelRowOffs = 1;
  Table.SelColOffs = 1;
  Table.TableState |= mvtsMultiCellSel;
  EXPECT_TRUE(Table.CanMergeSelectedCells(true));
  Table.MergeSelectedCells(true);
  EXPECT_EQ(Grid.Cell(0, 1).ColSpan, 2);
  EXPECT_EQ(Grid.Cell(0, 1).RowSpan, 2);
  // Split back into two columns: the selection follows the columns added.
  Table.SplitSelectedCellsVert(3);
  EXPECT_EQ(GridFaults(Table), "");
  // Three parts over the merged cell's two columns add one column, so the column offset grows from
  // 1 to 2, while the rows selected stay the same.
  EXPECT_EQ(Table.SelColOffs, 2);
  EXPECT_EQ(Table.SelRowOffs, 1);
  EXPECT_EQ(Grid.Doc.UndoHistory->Count(), 2);
  Grid.Undo();
  Grid.Undo();
  EXPECT_EQ(DumpGrid(Table), Before);
}

TEST(Split, ABlockOfCellsSplitsEachFromTheLastLine) {
  // A block away from the table's edges: columns from the last to the first (rows top down) for
  // a vertical split, rows from the last to the first (columns left to right) for a horizontal.
  for (const TGridLayout& Layout : MergedLayouts()) {
    for (const bool Vertical : {true, false}) {
      SCOPED_TRACE(std::string(Layout.Name) + (Vertical ? ", vertical" : ", horizontal"));
      TGridDocument Block, OneByOne;
      Block.Build(Layout);
      OneByOne.Build(Layout);
      int32_t Added = 0, AddedOneByOne = 0;
      Block.Change([&](TMVTableRows& Rows) {
        Added = Vertical ? Rows.SplitCellsVert(1, 1, 2, 2, 2) : Rows.SplitCellsHorz(1, 1, 2, 2, 2);
      });
      OneByOne.Change([&](TMVTableRows& Rows) {
        // Going from the last line to the first keeps the indices of the cells still to be split
        // valid. Were column 1 split first, the column it adds would push the cells of column 2 to
        // column 3.
        for (int32_t Line = 2; Line >= 1; --Line)
          for (int32_t Other = 1; Other <= 2; ++Other) {
            const int32_t R = Vertical ? Other : Line, C = Vertical ? Line : Other;
            // Slots covered by a merged cell are empty and are skipped; the cell is split when the
            // loop gets to its top-left slot. The slot is looked up at the moment of the split
            // because earlier splits may have changed the grid.
            if (Rows.GetRow(R)->GetCell(C) != nullptr)
              AddedOneByOne += Vertical ? Rows.SplitCellVert(R, C, 2) : Rows.SplitCellHorz(R, C, 2);
          }
      });
      EXPECT_EQ(Added, AddedOneByOne);
      EXPECT_EQ(DumpGrid(Block.Table()), DumpGrid(OneByOne.Table()));
      EXPECT_EQ(GridFaults(Block.Table()), "");
    }
  }
}
