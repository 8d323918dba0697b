// Grids broken the ways a reader could break them: every query answers without reading outside
// the grid and without looping, and a main cell it answers really covers the slot.
#include <gtest/gtest.h>

#include <random>

#include "TableTestSupport.h"

namespace mvx::test {
namespace {

// Slots emptied at random, spans from -1 to past the grid, some rows cut short.
void Damage(TMVTableRows& Rows, std::mt19937& Random) {
  // Both ends of this distribution are inclusive, so a test against 30 holds for 0 to 29, that is
  // 30 draws in 100.
  std::uniform_int_distribution<int32_t> Percent(0, 99);
  std::uniform_int_distribution<int32_t> Span(-1, 5);
  for (int32_t R = 0; R < Rows.Count(); ++R) {
    TMVTableRow& Row = *Rows.GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      if (Percent(Random) < 30) {
        Row.SetCell(C, nullptr);
        // An emptied slot holds no cell, so the code below must not dereference it.
        continue;
      }
      TMVTableCellData& Cell = *Row.GetCell(C);
      Cell.RowSpan = Span(Random);
      Cell.ColSpan = Span(Random);
      // Subtracting 50 from 0 to 99 gives best widths from -50 to 49, so negative, zero and
      // positive values all occur.
      Cell.SetBestWidth(Percent(Random) - 50);
    }
    // A row of one slot is left alone, so shortening does not leave a row without slots.
    if (Row.SlotCount() > 1 && Percent(Random) < 15)
      Row.Delete(Row.SlotCount() - 1);
  }
}

void ExpectMainCellsCover(const TMVTableRows& Rows) {
  // Both loops run one step past the grid on either side; a null answer is accepted there, as it
  // is for an emptied slot.
  for (int32_t R = -1; R <= Rows.Count(); ++R)
    for (int32_t C = -1; C <= Rows.GetColCount(); ++C) {
      int32_t MainRow = 0;
      int32_t MainCol = 0;
      const TMVTableCellData* Main = Rows.GetMainCell(R, C, MainRow, MainCol);
      if (Main == nullptr)
        continue;
      EXPECT_EQ(Rows.CellOrNull(MainRow, MainCol), Main);
      EXPECT_LE(MainRow, R);
      EXPECT_LE(MainCol, C);
      // A main cell in row 1 with a row span of 2 covers rows 1 and 2: 1 + 2 is greater than 2 but
      // not than 3.
      EXPECT_GT(MainRow + Main->RowSpan, R);
      EXPECT_GT(MainCol + Main->ColSpan, C);
    }
}

void AskEveryQuery(TMVTableItemInfo& Table, TCanvas& Canvas) {
  const TMVTableRows& Rows = *Table.TableRows;
  for (int32_t C = -1; C <= Rows.GetColCount(); ++C) {
    Rows.GetColBestWidth(C);
    Rows.GetColPercentWidth(C, 400);
    Rows.HasPercentWidthEndingAt(C);
    Rows.GetColMinWidth(C, nullptr, Canvas);
    Rows.GetRangeBestWidth(-1, C, 3, Rows.Count() + 2);
  }
  for (int32_t R = 0; R < Rows.Count(); ++R) {
    Rows.GetRow(R)->GetContentHeight(true);
    Rows.GetRow(R)->HasCellEndingInRows(R, 0, Rows.Count());
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      for (int32_t Direction : {0, 1, 2, 3, 6, 7}) {
        int32_t NewRow = 0;
        int32_t NewCol = 0;
        Table.GetNextCell(R, C, Direction, NewRow, NewCol, true, false);
      }
  }
  Table.SetHeadingRowCount(1);
  Table.HeadingRowsAreWhole();
  Table.AsText(80, "", false, false, nullptr);
  std::unique_ptr<TMVSubDataPosition> Position;
  int32_t Walked = 0;
  // The largest grid here has 16 slots, so reaching 1000 steps means the walk repeats itself.
  for (TCustomMVData* Sub = Table.GetSubMVData(Position, mvsdFirst);
       Sub != nullptr && Walked < 1000; Sub = Table.GetSubMVData(Position, mvsdNext))
    ++Walked;
  EXPECT_LT(Walked, 1000);
  Table.GetSubMVData(Position, mvsdLast);
}

TEST(DamagedGrid, QueriesStayInsideAndMainCellsCover) {
  TTableDocument Fixture;
  std::mt19937 Random(24);
  for (int32_t Round = 0; Round < 200; ++Round) {
    SCOPED_TRACE(Round);
    // Sixteen rounds go through the sizes 1 by 1 to 4 by 4; round 6, for example, gives 3 rows and
    // 2 columns.
    TMVTableItemInfo& Table = Fixture.AddTable(1 + Round % 4, 1 + (Round / 4) % 4);
    Damage(*Table.TableRows, Random);
    ExpectMainCellsCover(*Table.TableRows);
    AskEveryQuery(Table, Fixture.Canvas);
  }
}

}  // namespace
}  // namespace mvx::test
