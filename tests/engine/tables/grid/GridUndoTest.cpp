// Every grid operation through every merged layout: the grid stays consistent, undo gives the
// table back exactly as it was, redo gives the changed table again, and so on once more.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/tables/TableCell.h"
#include "platform/Exception.h"

using namespace mvx::gridtest;

namespace {

struct TGridOperation {
  const char* Name;
  std::function<void(TMVTableRows& Rows)> Run;
};

// Clears every cell that holds something other than an empty item.
void ClearAllCells(TMVTableRows& Rows) {
  TMVIntegerList RowList, ColList;
  for (int32_t R = 0; R < Rows.Count(); ++R)
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      if (Rows.GetRow(R)->GetCell(C) != nullptr) {
        RowList.Add(R);
        ColList.Add(C);
      }
  Rows.ClearCells(Rows.RecordClearCells(Rows.UndoItemNo(), RowList, ColList), RowList, ColList);
}

const std::vector<TGridOperation>& Operations() {
  static const std::vector<TGridOperation> List = {
      {"insert 2 rows at 1 copying 0", [](TMVTableRows& R) { R.InsertRows(1, 2, 0, true); }},
      {"insert a row at 0", [](TMVTableRows& R) { R.InsertRows(0, 1, -1, false); }},
      {"insert a row at 2 copying 2", [](TMVTableRows& R) { R.InsertRows(2, 1, 2, true); }},
      {"append a row copying the last", [](TMVTableRows& R) { R.InsertRows(R.Count(), 1, R.Count() - 1, false); }},
      {"insert 2 columns at 1 copying 0", [](TMVTableRows& R) { R.InsertCols(1, 2, 0, true); }},
      {"insert a column at 2 copying 2", [](TMVTableRows& R) { R.InsertCols(2, 1, 2, true); }},
      {"append a column", [](TMVTableRows& R) { R.InsertCols(R.GetColCount(), 1, -1, false); }},
      // A copied line away from the insertion point: its merged cells may not reach over a
      // cell that widens across the insertion point.
      {"insert a column at 2 copying 0", [](TMVTableRows& R) { R.InsertCols(2, 1, 0, true); }},
      {"insert a row at 2 copying 0", [](TMVTableRows& R) { R.InsertRows(2, 1, 0, true); }},
      {"delete rows 1-2", [](TMVTableRows& R) { R.DeleteRows(1, 2, true); }},
      {"delete row 0", [](TMVTableRows& R) { R.DeleteRows(0, 1, false); }},
      {"delete the last row", [](TMVTableRows& R) { R.DeleteRows(R.Count() - 1, 1, true); }},
      {"delete columns 1-2", [](TMVTableRows& R) { R.DeleteCols(1, 2, true); }},
      {"delete column 0", [](TMVTableRows& R) { R.DeleteCols(0, 1, false); }},
      {"delete columns 2 to the end", [](TMVTableRows& R) { R.DeleteCols(2, 9, true); }},
      {"clear every cell", ClearAllCells},
      {"merge 2x2 at 0,0", [](TMVTableRows& R) { R.MergeCells(0, 0, 2, 2, true, true); }},
      {"merge row 2", [](TMVTableRows& R) { R.MergeCells(2, 0, 9, 1, true, true); }},
      {"merge 3x2 at 1,1 keeping the width", [](TMVTableRows& R) { R.MergeCells(1, 1, 3, 2, true, false); }},
      {"unmerge everything", [](TMVTableRows& R) { R.UnmergeCells(0, 0, R.GetColCount(), R.Count(), true, true); }},
      {"unmerge rows", [](TMVTableRows& R) { R.UnmergeCells(0, 0, R.GetColCount(), R.Count(), true, false); }},
      {"unmerge columns", [](TMVTableRows& R) { R.UnmergeCells(0, 0, R.GetColCount(), R.Count(), false, true); }},
      {"split 0,0 into 3 columns", [](TMVTableRows& R) { R.SplitCellVert(0, 0, 3); }},
      {"split 0,0 into 3 rows", [](TMVTableRows& R) { R.SplitCellHorz(0, 0, 3); }},
      {"split every cell into 2 columns",
       [](TMVTableRows& R) { R.SplitCellsVert(0, 0, 2, R.Count(), R.GetColCount()); }},
      {"split every cell into 2 rows",
       [](TMVTableRows& R) { R.SplitCellsHorz(0, 0, 2, R.Count(), R.GetColCount()); }},
  };
  return List;
}

// The operation, then undo and redo twice over, each time compared with the dumps.
void ExpectUndoRestoresExactly(const TGridLayout& Layout, const TGridOperation& Operation) {
  TGridDocument Grid;
  Grid.Build(Layout);
  const std::string Before = DumpGrid(Grid.Table());
  ASSERT_EQ(GridFaults(Grid.Table()), "") << Before;
  try {
    Grid.Change(Operation.Run);
    const std::string After = DumpGrid(Grid.Table());
    ASSERT_EQ(GridFaults(Grid.Table()), "") << After;
    if (After == Before) {
      // Refused or nothing to do (a merge cutting a merged cell, no span to undo): no step.
      EXPECT_EQ(Grid.Doc.UndoHistory->Count(), 0);
      return;
    }
    for (int Round = 0; Round < 2; ++Round) {
      Grid.Undo();
      ASSERT_EQ(DumpGrid(Grid.Table()), Before);
      ASSERT_EQ(GridFaults(Grid.Table()), "");
      Grid.Redo();
      ASSERT_EQ(DumpGrid(Grid.Table()), After);
    }
  } catch (const Exception& Error) {
    ADD_FAILURE() << typeid(Error).name() << ": " << Error.Message();
  }
}

}  // namespace

TEST(GridUndo, EveryOperationThroughEveryMergedLayout) {
  for (const TGridLayout& Layout : MergedLayouts())
    for (const TGridOperation& Operation : Operations()) {
      SCOPED_TRACE(std::string(Layout.Name) + ": " + Operation.Name);
      ExpectUndoRestoresExactly(Layout, Operation);
    }
}

TEST(GridUndo, WithoutUndoTheSameOperationsChangeTheGridAlike) {
  // Outside a document the operations record nothing, free what they remove and leave the
  // same grid.
  for (const TGridLayout& Layout : MergedLayouts())
    for (const TGridOperation& Operation : Operations()) {
      SCOPED_TRACE(std::string(Layout.Name) + ": " + Operation.Name);
      TGridDocument Recorded, Plain(gpLoose);
      Recorded.Build(Layout);
      Plain.Build(Layout);
      Recorded.Change(Operation.Run);
      Plain.Change(Operation.Run);
      EXPECT_EQ(DumpGrid(Plain.Table()), DumpGrid(Recorded.Table()));
    }
}

TEST(GridUndo, ASequenceOfChangesUndoesAndRedoesStepByStep) {
  // Each step finds the cells by the row and column they have when it is performed, also
  // after the grid moved under them (rows inserted above a merge, columns deleted left of it).
  const TGridOperation Steps[] = {
      {"merge", [](TMVTableRows& R) { R.MergeCells(1, 1, 2, 2, true, true); }},
      {"rows above", [](TMVTableRows& R) { R.InsertRows(0, 2, 0, true); }},
      {"split", [](TMVTableRows& R) { R.SplitCellVert(3, 1, 3); }},
      {"columns left", [](TMVTableRows& R) { R.DeleteCols(0, 1, true); }},
      {"clear", ClearAllCells},
      {"rows through", [](TMVTableRows& R) { R.DeleteRows(2, 2, true); }},
      {"unmerge", [](TMVTableRows& R) { R.UnmergeCells(0, 0, R.GetColCount(), R.Count(), true, true); }},
  };
  for (const TGridLayout& Layout : MergedLayouts()) {
    SCOPED_TRACE(Layout.Name);
    TGridDocument Grid;
    Grid.Build(Layout);
    std::vector<std::string> Dumps = {DumpGrid(Grid.Table())};
    for (const TGridOperation& Step : Steps) {
      Grid.Change(Step.Run);
      ASSERT_EQ(GridFaults(Grid.Table()), "") << Step.Name;
      if (DumpGrid(Grid.Table()) != Dumps.back())
        Dumps.push_back(DumpGrid(Grid.Table()));
    }
    for (size_t I = Dumps.size() - 1; I > 0; --I) {
      Grid.Undo();
      ASSERT_EQ(DumpGrid(Grid.Table()), Dumps[I - 1]);
    }
    for (size_t I = 1; I < Dumps.size(); ++I) {
      Grid.Redo();
      ASSERT_EQ(DumpGrid(Grid.Table()), Dumps[I]);
    }
  }
}
