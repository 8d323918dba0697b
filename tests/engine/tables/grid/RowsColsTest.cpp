// Inserting, deleting and clearing rows, columns and cells through merged cells.
#include <gtest/gtest.h>

#include <string>

#include "GridTestSupport.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableCell.h"

using namespace mvx::gridtest;

namespace {

// Gives the message of the EMarrowViewError that Run raises, or an empty string when Run returns
// normally, so comparing with a message also fails when there was no error. Exceptions of other
// types pass through to the test.
std::string ErrorOf(const std::function<void()>& Run) {
  try {
    Run();
  } catch (const EMarrowViewError& Error) {
    return Error.Message();
  }
  return "";
}

}  // namespace

TEST(InsertCols, AtTheEndNothingWidens) {
  TGridDocument Grid;
  Grid.Build(MergedLayouts()[2]);  // row 1: one cell over columns 0-2
  // Column 4 is one past the last, which appends. The merged cell ends at column 2, so the
  // insertion point is not inside it and its span stays 3.
  Grid.Change([](TMVTableRows& Rows) { Rows.InsertCols(4, 2, 3, false); });
  EXPECT_EQ(Grid.Cell(1, 0).ColSpan, 3);
  EXPECT_EQ(Grid.Rows().GetColCount(), 6);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

TEST(InsertCols, ThroughAMergedCellWidensIt) {
  TGridDocument Grid;
  Grid.Build(MergedLayouts()[2]);
  // Column 1 lies inside the cell over columns 0-2, so the cell grows by the two new columns to a
  // span of 5. Row 1 gets no new cells there: slots 1-4 all belong to the wide cell and stay
  // empty.
  Grid.Change([](TMVTableRows& Rows) { Rows.InsertCols(1, 2, 0, false); });
  EXPECT_EQ(Grid.Cell(1, 0).ColSpan, 5);
  for (int32_t C = 1; C < 5; ++C)
    EXPECT_EQ(Grid.Table().GetCell(1, C), nullptr);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

TEST(InsertCols, TheCopiedCellSharesItsWidth) {
  TGridDocument Grid;
  Grid.Build(1, 2);
  Grid.Cell(0, 0).SetBestWidth(90);
  Grid.Cell(0, 0).SetColor(0x00FF00);
  // With the last argument true the copied cell and its copies share the width: 90 over one
  // original and two copies gives 30 each. The colour is copied as well, the text is not.
  Grid.Change([](TMVTableRows& Rows) { Rows.InsertCols(1, 2, 0, true); });
  for (int32_t C = 0; C < 3; ++C) {
    EXPECT_EQ(Grid.Cell(0, C).BestWidth(), 30);
    EXPECT_EQ(Grid.Cell(0, C).Color(), TColor(0x00FF00));
  }
  EXPECT_EQ(Grid.Text(0, 1), "");
}

TEST(InsertRows, CopyingARowWithAWideCellGivesWideCells) {
  TGridDocument Grid;
  Grid.Build(MergedLayouts()[2]);  // row 1: one cell over columns 0-2
  // Rows 2 and 3 both repeat the structure of row 1: a cell over columns 0-2 and a single cell in
  // column 3.
  Grid.Change([](TMVTableRows& Rows) { Rows.InsertRows(2, 2, 1, false); });
  for (int32_t R = 2; R < 4; ++R) {
    EXPECT_EQ(Grid.Cell(R, 0).ColSpan, 3);
    EXPECT_EQ(Grid.Cell(R, 3).ColSpan, 1);
  }
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

TEST(InsertRows, NewCellsTakeTheFirstStylesOfTheCopiedCell) {
  TGridDocument Grid;
  const int32_t Heading = Grid.Fixture.AddPara();
  Grid.Build(2, 1);
  TMVTableCellData& Source = Grid.Cell(0, 0);
  // The grid is built with a text in every cell, so the cell is emptied first to make the heading
  // item its first one, the item whose styles a new cell takes.
  Source.Clear();
  Source.AddTextNoTag("title", 0, Heading);
  Grid.Change([](TMVTableRows& Rows) { Rows.InsertRows(1, 1, 0, false); });
  EXPECT_EQ(Grid.Cell(1, 0).GetItemParaNo(0), Heading);
  EXPECT_EQ(Grid.Text(1, 0), "");
}

TEST(DeleteRows, MergedCellsReachingOutKeepTheirOuterParts) {
  TGridDocument Grid;
  Grid.Build(4, 2);
  Grid.Rows().MergeCells(0, 0, 1, 4, true, false);  // rows 0-3
  Grid.Rows().MergeCells(1, 1, 1, 3, true, false);  // rows 1-3
  Grid.Cell(1, 1).SetBestHeight(60);
  // Rows 1 and 2 go. The cell over rows 0-3 keeps its start and loses two rows, which leaves a
  // span of 2. The cell over rows 1-3 loses its top, so only its part in row 3 is left, now in row
  // 1, with a third of the height: 60 / 3 = 20.
  Grid.Change([](TMVTableRows& Rows) { Rows.DeleteRows(1, 2, true); });
  EXPECT_EQ(Grid.Rows().Count(), 2);
  EXPECT_EQ(Grid.Cell(0, 0).RowSpan, 2);
  EXPECT_EQ(Grid.Cell(1, 1).RowSpan, 1);  // the row-3 part, a new cell
  EXPECT_EQ(Grid.Cell(1, 1).BestHeight(), 20);
  EXPECT_EQ(GridFaults(Grid.Table()), "");
}

TEST(DeleteRows, InvalidRangesAndClipping) {
  TGridDocument Grid;
  Grid.Build(4, 2);
  // Five rows from row 0 clip to all four, and deleting the whole table is an error. The other
  // calls start past the last row, delete nothing, remove every column, insert beyond the append
  // position 2, or copy row 4 of rows 0-3.
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().DeleteRows(0, 5, false); }), "Invalid row or column index");
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().DeleteRows(4, 1, false); }), "Invalid row or column index");
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().DeleteRows(1, 0, false); }), "Invalid row or column index");
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().DeleteCols(0, 3, false); }), "Invalid row or column index");
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().InsertCols(3, 1, 0, false); }), "Invalid row or column index");
  EXPECT_EQ(ErrorOf([&] { Grid.Rows().InsertRows(0, 1, 4, false); }), "Invalid row or column index");
  EXPECT_EQ(Grid.Rows().Count(), 4);
  // Five rows from row 2 clip to rows 2-3; two rows remain, so this is allowed.
  Grid.Rows().DeleteRows(2, 5, false);
  EXPECT_EQ(Grid.Rows().Count(), 2);
}

TEST(DeleteCols, UndoRestoresEachRowsSlotsThroughEmptySlots) {
  // Rows lose different numbers of cells: row 0 two cells, row 1 one cell and an empty slot,
  // row 2 only empty slots of a cell from the left.
  TGridDocument Grid;
  Grid.Build(3, 4);
  Grid.Rows().MergeCells(1, 1, 2, 1, true, false);
  Grid.Rows().MergeCells(2, 0, 4, 1, true, false);
  const std::string Before = DumpGrid(Grid.Table());
  // Columns 2 and 3 go. The cell at 1,1 shrinks to one column and the one at 2,0 to two, so undo
  // has to restore spans as well as removed cells and empty slots.
  Grid.Change([](TMVTableRows& Rows) { Rows.DeleteCols(2, 2, false); });
  EXPECT_EQ(GridFaults(Grid.Table()), "");
  Grid.Undo();
  EXPECT_EQ(DumpGrid(Grid.Table()), Before);
}

TEST(ClearCells, KeepsSizesStylesAndSpans) {
  for (const TGridPlace Place : {gpInEditor, gpLoose}) {
    SCOPED_TRACE(Place == gpInEditor ? "recorded" : "loose");
    TGridDocument Grid(Place);
    const int32_t Heading = Grid.Fixture.AddPara();
    const int32_t Tagged = mvx::test::AddTextStyle(Grid.Fixture.Sheet);
    const int32_t Plain = mvx::test::AddTextStyle(Grid.Fixture.Sheet);
    Grid.Build(2, 2);
    Grid.Rows().MergeCells(0, 0, 2, 1, true, false);
    TMVTableCellData& Cell = Grid.Cell(0, 0);
    Cell.Clear();
    // The two styles are expected from different items: the paragraph style from this first item,
    // the text style from the next one, because this item has a tag.
    Cell.AddText("Heading", Tagged, Heading, int32_t(7));  // a tagged item does not count
    Cell.AddTextNoTag(" text", Plain, -1);
    Cell.SetBestWidth(77);
    Cell.SetBestHeight(33);
    TMVIntegerList RowList, ColList;
    RowList.Add(0);
    ColList.Add(0);
    Grid.Change([&](TMVTableRows& Rows) {
      Rows.ClearCells(Rows.RecordClearCells(Rows.UndoItemNo(), RowList, ColList), RowList, ColList);
    });
    const TMVTableCellData& Cleared = Grid.Cell(0, 0);
    EXPECT_EQ(Cleared.GetItemCount(), 1);
    EXPECT_EQ(Grid.Text(0, 0), "");
    EXPECT_EQ(Cleared.GetItemParaNo(0), Heading);
    EXPECT_EQ(Cleared.GetItem(0)->StyleNo, Plain);
    EXPECT_EQ(Cleared.BestWidth(), 77);
    EXPECT_EQ(Cleared.BestHeight(), 33);
    EXPECT_EQ(Cleared.ColSpan, 2);
  }
}

TEST(DamagedGrid, OperationsRaiseInsteadOfWalkingOutOfTheGrid) {
  // (0, 0) claims three columns of a two-column grid; its neighbour slot is empty.
  struct TCase {
    const char* Name;
    std::function<void(TMVTableRows& Rows)> Run;
  };
  const TCase Cases[] = {
      {"insert a column", [](TMVTableRows& R) { R.InsertCols(1, 1, -1, false); }},
      {"insert a row", [](TMVTableRows& R) { R.InsertRows(0, 1, -1, false); }},
      {"delete a row", [](TMVTableRows& R) { R.DeleteRows(0, 1, false); }},
      {"delete a column", [](TMVTableRows& R) { R.DeleteCols(1, 1, false); }},
  };
  // Every operation gets a freshly damaged grid, so none starts from what an earlier one left
  // behind when it raised.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TGridDocument Grid(gpLoose);
    Grid.Build(2, 2);
    Grid.Cell(0, 0).ColSpan = 3;
    Grid.Rows().GetRow(0)->SetCell(1, nullptr);
    // The row and column arguments are valid for a 2 x 2 grid, so the message is not the one for
    // invalid indices; the error comes from following the span to column 2, which does not exist.
    EXPECT_EQ(ErrorOf([&] { Case.Run(Grid.Rows()); }), "Item index is out of bounds");
  }
  TGridDocument Grid(gpLoose);
  Grid.Build(2, 2);
  Grid.Cell(0, 0).ColSpan = 3;
  Grid.Rows().GetRow(0)->SetCell(1, nullptr);
  // The question is answered with false and does not raise. Empty rows and columns are allowed
  // here, so that is not the reason for the refusal.
  EXPECT_FALSE(Grid.Rows().CanMergeCells(0, 0, 2, 2, true));
}

TEST(DeleteSelection, ClearsTheSelectedCellsAsOneStep) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(MergedLayouts()[3]);  // block at 1,1
  const std::string Before = DumpGrid(Table);
  Table.SelStartRow = 0;
  Table.SelStartCol = 0;
  Table.SelRowOffs = 1;
  // Offsets 1 and 2 select rows 0-1 and columns 0-2. The block at 1,1 also covers row 2, which
  // extends the selection to rows 0-2; row 3 is left alone.
  Table.SelColOffs = 2;
  Table.TableState |= mvtsMultiCellSel;
  // The application keeps cell (0, 2) from being changed.
  Table.OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& Allow) {
    // Refusing one cell does not stop the others from being cleared: 0,2 keeps its text and the
    // rest still goes as one undo step.
    Allow = !(Row == 0 && Col == 2);
  };
  ASSERT_TRUE(Table.CanDeleteSelection());
  Table.DeleteSelection();
  EXPECT_EQ(Grid.Text(0, 0), "");
  EXPECT_EQ(Grid.Text(0, 1), "");
  EXPECT_EQ(Grid.Text(1, 0), "");
  EXPECT_EQ(Grid.Text(1, 1), "");
  EXPECT_EQ(Grid.Text(0, 2), "0,2");
  // The corner's merged block reaches row 2, so the selection does too.
  EXPECT_EQ(Grid.Text(2, 0), "");
  EXPECT_EQ(Grid.Text(3, 0), "3,0");
  EXPECT_EQ(Grid.Doc.UndoHistory->Count(), 1);
  Grid.Undo();
  EXPECT_EQ(DumpGrid(Table), Before);
}

TEST(DeleteSelection, ACellWithDeleteProtectedTextCannotGo) {
  TGridDocument Grid;
  const int32_t Protected = mvx::test::AddTextStyle(Grid.Fixture.Sheet);
  Grid.Fixture.Sheet.TextStyles().Items(Protected)->SetProtection(TMVProtectOptions{mvprDeleteProtect});
  TMVTableItemInfo& Table = Grid.Build(2, 2);
  Table.SelStartRow = Table.SelStartCol = 0;
  Table.SelRowOffs = Table.SelColOffs = 1;
  Table.TableState |= mvtsMultiCellSel;
  // The same selection, here the whole 2 x 2 table, can be deleted as long as no cell holds
  // protected text, so the refusal below comes from the text put into 1,1.
  EXPECT_TRUE(Table.CanDeleteSelection());
  Grid.Cell(1, 1).Clear();
  Grid.Cell(1, 1).AddTextNoTag("keep", Protected, 0);
  EXPECT_FALSE(Table.CanDeleteSelection());
  // With an empty set of options the answer is still no while 1,1 holds the protected text.
  Table.SetOptions(TMVTableOptions{});
  EXPECT_FALSE(Table.CanDeleteSelection());
}
