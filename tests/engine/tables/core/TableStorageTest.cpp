/*
 * Checks the storage layer of a table grid without a document around it: which cell covers a slot,
 * how rows and cells keep their owner links, and how preferred widths and heights are gathered.
 * Most grids start as letter pictures that GridOf turns into merged layouts through
 * MergeByPicture; the rest are built directly from row and column counts. The lookup is tested on
 * sound layouts, on grids damaged after building, and on positions outside the grid. Each test
 * builds its own grid, so the tests share no changeable state and may run in any order.
 */
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "platform/List.h"

namespace mvx::test {
namespace {

// A grid of the picture's size with its merged layout, outside any document.
std::unique_ptr<TMVTableRows> GridOf(const std::vector<std::string>& Picture) {
  // The column count comes from the first string, so a picture needs at least one row, and its
  // rows should be equally long.
  auto Rows = std::make_unique<TMVTableRows>(int32_t(Picture.size()), int32_t(Picture[0].size()),
                                             nullptr, nullptr);
  MergeByPicture(*Rows, Picture);
  return Rows;
}

// For every slot, the position of the cell covering it: the top-left slot of its letter.
void ExpectMainCellsOf(const std::vector<std::string>& Picture) {
  // The expected position is worked out from the letters alone, so the lookup is compared with
  // something other than the spans it reads.
  const auto Rows = GridOf(Picture);
  for (int32_t R = 0; R < int32_t(Picture.size()); ++R)
    for (int32_t C = 0; C < int32_t(Picture[0].size()); ++C) {
      SCOPED_TRACE(testing::Message() << "slot " << R << "," << C);
      const char Letter = Picture[size_t(R)][size_t(C)];
      int32_t Top = R;
      int32_t Left = C;
      // Climbs first, then goes left along the top row. This reaches the corner because a letter's
      // slots form a rectangle: in "AAB", "AAC", slot 1,1 climbs to 0,1 and then moves left to
      // 0,0.
      while (Top > 0 && Picture[size_t(Top - 1)][size_t(C)] == Letter)
        --Top;
      while (Left > 0 && Picture[size_t(Top)][size_t(Left - 1)] == Letter)
        --Left;
      // -2 is neither a grid position nor the -1 of a failed lookup, so an output left unwritten
      // can't pass.
      int32_t MainRow = -2;
      int32_t MainCol = -2;
      const TMVTableCellData* Main = Rows->GetMainCell(R, C, MainRow, MainCol);
      EXPECT_EQ(MainRow, Top);
      EXPECT_EQ(MainCol, Left);
      EXPECT_EQ(Main, Rows->GetRow(Top)->GetCell(Left));
      // Needed besides the comparison above, which would also hold if both pointers were null.
      ASSERT_NE(Main, nullptr);
    }
}

TEST(TableStorage, MainCellOfEverySlotInMergedLayouts) {
  const std::vector<std::vector<std::string>> Layouts = {
      {"AAB", "AAC", "DEF"},     // a 2 x 2 block in the corner
      {"ABC", "DBE", "FBG"},     // a column span of one, through all rows
      {"AAA", "BCD", "EEF"},     // whole-row and partial column spans
      {"ABBC", "DBBE", "FGHH"},  // a block in the middle, a span at the right edge
      {"AB", "CB", "CD", "EE"},  // row spans stacked on each other
      {"ABCC", "ADCC", "EEEF"},  // blocks side by side over a long span
      {"AAAA", "AAAA"},          // one cell covering everything
  };
  for (const auto& Layout : Layouts) {
    // The trace names two rows, so every layout here must have at least two.
    SCOPED_TRACE(Layout[0] + "/" + Layout[1]);
    ExpectMainCellsOf(Layout);
  }
}

// Damaged grids as a reader might build them: the lookup answers null for the slots that no
// consistent cell covers, without walking past the grid.
struct TDamage {
  const char* Name;
  std::vector<std::string> Picture;
  // A plain function pointer, so the lambdas in the table below can't capture anything. It runs
  // once on a freshly built grid; Row and Col name the slot looked up afterwards.
  void (*Break)(TMVTableRows& Rows);
  int32_t Row;
  int32_t Col;
};

// Each picture is a sound layout, and Break spoils a single aspect of it. The slot asked for is
// one that is empty or missing after the damage, never one that still holds a cell.
const TDamage Damages[] = {
    {"an empty slot in row 0 that nothing covers",
     {"AB", "CD"},
     [](TMVTableRows& Rows) { Rows.GetRow(0)->SetCell(1, nullptr); },
     0,
     1},
    {"an uncovered slot below a cell of row span 1",
     {"AB", "CD"},
     [](TMVTableRows& Rows) { Rows.GetRow(1)->SetCell(1, nullptr); },
     1,
     1},
    {"a row span reaching below the table",
     {"AB", "AC"},
     [](TMVTableRows& Rows) { Rows.GetRow(0)->GetCell(0)->RowSpan = 5; },
     1,
     0},
    {"a column span reaching past the last column",
     {"AA", "BC"},
     [](TMVTableRows& Rows) { Rows.GetRow(0)->GetCell(0)->ColSpan = 7; },
     0,
     1},
    {"a span over another cell",
     {"AAB", "AAC"},
     [](TMVTableRows& Rows) {
       // Slot 1,0 lies inside A's 2 x 2 block. Once it holds a cell of its own, A's span is
       // contradicted, and slot 1,1 may no longer be credited to A.
       Rows.GetRow(1)->SetCell(0, std::make_unique<TMVTableCellData>(nullptr));
     },
     1,
     1},
    {"a span of zero",
     {"AA", "BC"},
     [](TMVTableRows& Rows) { Rows.GetRow(0)->GetCell(0)->ColSpan = 0; },
     0,
     1},
    {"a negative span",
     {"AB", "AC"},
     [](TMVTableRows& Rows) { Rows.GetRow(0)->GetCell(0)->RowSpan = -3; },
     1,
     0},
    {"a row shorter than the others",
     {"AAB", "AAC"},
     [](TMVTableRows& Rows) {
       // Deletes from the back, because removing slot 1 first would shift slot 2 down to 1. Row 1
       // keeps one slot while A in row 0 still claims two columns.
       Rows.GetRow(1)->Delete(2);
       Rows.GetRow(1)->Delete(1);
     },
     1,
     1},
};

TEST(TableStorage, MainCellOfDamagedGridIsNull) {
  for (const TDamage& Damage : Damages) {
    SCOPED_TRACE(Damage.Name);
    auto Rows = GridOf(Damage.Picture);
    Damage.Break(*Rows);
    // Starting from 0, a valid position, shows that a failed lookup really writes -1 to both
    // outputs.
    int32_t MainRow = 0;
    int32_t MainCol = 0;
    EXPECT_EQ(Rows->GetMainCell(Damage.Row, Damage.Col, MainRow, MainCol), nullptr);
    EXPECT_EQ(MainRow, -1);
    EXPECT_EQ(MainCol, -1);
  }
}

TEST(TableStorage, MainCellOutsideTheGridIsNull) {
  const auto Rows = GridOf({"AB", "CD"});
  int32_t MainRow = 0;
  int32_t MainCol = 0;
  // One step beyond each of the four edges of a 2 x 2 grid. The first element spells out std::pair
  // so that the element type can be deduced; the bare braces after it convert to that type.
  for (const auto& [Row, Col] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
    EXPECT_EQ(Rows->GetMainCell(Row, Col, MainRow, MainCol), nullptr) << Row << "," << Col;
}

TEST(TableStorage, ShapeOfNewAndEmptyGrids) {
  TMVTableRows None(0, 0, nullptr, nullptr);
  EXPECT_EQ(None.GetColCount(), 0);
  EXPECT_TRUE(None.IsEmpty());
  // Rows without slots still count as rows, yet the grid is empty, so Count() above zero doesn't
  // mean there is a cell to work on.
  TMVTableRows NoSlots(2, 0, nullptr, nullptr);
  EXPECT_EQ(NoSlots.Count(), 2);
  EXPECT_TRUE(NoSlots.IsEmpty());
  TMVTableRows Grid(2, 3, nullptr, nullptr);
  EXPECT_EQ(Grid.GetColCount(), 3);
  EXPECT_FALSE(Grid.IsEmpty());
  for (int32_t R = 0; R < 2; ++R)
    for (int32_t C = 0; C < 3; ++C) {
      const TMVTableCellData* Cell = Grid.GetRow(R)->GetCell(C);
      ASSERT_NE(Cell, nullptr);
      EXPECT_EQ(Cell->OwnerRow(), Grid.GetRow(R));
      // A new cell is never without items; code that fills cells has to clear this first one.
      EXPECT_EQ(Cell->GetItemCount(), 1);
      EXPECT_EQ(Cell->RowSpan, 1);
      EXPECT_EQ(Cell->ColSpan, 1);
    }
  EXPECT_EQ(Grid.GetRow(0)->Rows, &Grid);
  EXPECT_EQ(Grid.GetRow(0)->VAlign, mvcTop);
  // An index one past the end throws here, whereas GetMainCell answers null for a position outside
  // the grid.
  EXPECT_THROW(Grid.GetRow(2), EListError);
  EXPECT_THROW(Grid.GetRow(0)->GetCell(3), EListError);
}

TEST(TableStorage, SlotsKeepTheirOwnerLinks) {
  TMVTableRows Grid(2, 2, nullptr, nullptr);
  TMVTableRow& Row = *Grid.GetRow(0);
  // SetCell hands the previous occupant back and binds the new one.
  std::unique_ptr<TMVTableCellData> Old =
      Row.SetCell(1, std::make_unique<TMVTableCellData>(nullptr));
  ASSERT_NE(Old, nullptr);
  EXPECT_EQ(Row.GetCell(1)->OwnerRow(), &Row);
  // The former occupant goes back in at the front, so the two slots become three and it is bound
  // to the row again.
  Row.InsertCellObject(0, std::move(Old));
  EXPECT_EQ(Row.SlotCount(), 3);
  EXPECT_EQ(Row.GetCell(0)->OwnerRow(), &Row);
  Row.InsertEmptySlot(1);
  EXPECT_EQ(Row.GetCell(1), nullptr);
  // A null object is accepted and makes an empty slot, just as InsertEmptySlot does.
  Row.InsertCellObject(0, nullptr);
  EXPECT_EQ(Row.GetCell(0), nullptr);
  // A row given back from an undo record belongs to these rows again.
  std::unique_ptr<TMVTableRow> Taken = Grid.DeleteWithoutFree(1);
  // Cleared by hand so that the check below passes only if InsertRowObject sets the link itself.
  Taken->Rows = nullptr;
  Grid.InsertRowObject(0, std::move(Taken));
  EXPECT_EQ(Grid.GetRow(0)->Rows, &Grid);
}

// Widths use one number for three meanings: positive is pixels, negative is a percentage, and 0 is
// automatic.
struct TBestWidthCase {
  const char* Name;
  std::vector<std::vector<int32_t>> Widths;  // per row, per column
  int32_t Expected;
};

// Each row is summed first, then the rows are compared: 100 + 50 beats 80 + 0 and gives 150, while
// -20 and -30 in one row give -50. A percent row wins over pixel rows whatever their size, so -10
// beats 1000.
TEST(TableStorage, RangeBestWidthPrefersPercentThenTheLargest) {
  const TBestWidthCase Cases[] = {
      {"pixels add up in a row, the widest row wins", {{100, 50}, {80, 0}}, 150},
      {"a percent cell makes the row a percent row", {{100, -30}}, -30},
      {"the larger percentage wins", {{-30, 0}, {-50, 0}}, -50},
      {"percent beats a wider pixel row", {{500, 500}, {-10, 0}}, -10},
      {"automatic widths count nothing", {{0, 0}, {0, 0}}, 0},
      {"percentages of one row add up", {{-20, -30}}, -50},
  };
  for (const TBestWidthCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVTableRows Grid(int32_t(Case.Widths.size()), 2, nullptr, nullptr);
    for (int32_t R = 0; R < Grid.Count(); ++R)
      for (int32_t C = 0; C < 2; ++C)
        Grid.GetRow(R)->GetCell(C)->SetBestWidth(Case.Widths[size_t(R)][size_t(C)]);
    // The last two arguments are the extent of the range, columns before rows.
    EXPECT_EQ(Grid.GetRangeBestWidth(0, 0, 2, Grid.Count()), Case.Expected);
  }
  TMVTableRows Grid(1, 1, nullptr, nullptr);
  Grid.GetRow(0)->GetCell(0)->SetBestWidth(40);
  // A range of no rows yields 0 although the cell at its start asks for 40.
  EXPECT_EQ(Grid.GetRangeBestWidth(0, 0, 1, 0), 0);
}

TEST(TableStorage, ColumnWidthsCountOnlySingleColumnCells) {
  auto Grid = GridOf({"AB", "CC", "DE"});
  Grid->GetRow(0)->GetCell(0)->SetBestWidth(200);
  Grid->GetRow(1)->GetCell(0)->SetBestWidth(-90);  // spans both columns: ignored
  Grid->GetRow(2)->GetCell(0)->SetBestWidth(120);
  Grid->GetRow(2)->GetCell(1)->SetBestWidth(-20);
  // The larger of 200 and 120 wins; the -90 belongs to the cell over both columns and doesn't turn
  // this into a percent column.
  EXPECT_EQ(Grid->GetColBestWidth(0), 200);
  EXPECT_EQ(Grid->GetColBestWidth(1), 0);  // one percent cell: no pixel width for the column
  EXPECT_EQ(Grid->GetColPercentWidth(0, 500), 0);
  // 20 percent of the 500 passed in is 100.
  EXPECT_EQ(Grid->GetColPercentWidth(1, 500), 100);
  Grid->GetRow(0)->GetCell(1)->SetBestWidth(200);
  // A pixel width of 200 beside the -20 changes nothing: a single percent cell is enough to leave
  // the column without a pixel width.
  EXPECT_EQ(Grid->GetColBestWidth(1), 0);
}

TEST(TableStorage, PercentWidthEndsWhereTheSpanEnds) {
  auto Grid = GridOf({"AAB", "CDE"});
  Grid->GetRow(0)->GetCell(0)->SetBestWidth(-60);
  // The cell starts in column 0 but covers columns 0 and 1, so its percentage counts only at
  // column 1, its right edge.
  EXPECT_FALSE(Grid->HasPercentWidthEndingAt(0));
  EXPECT_TRUE(Grid->HasPercentWidthEndingAt(1));
  EXPECT_FALSE(Grid->HasPercentWidthEndingAt(2));
  Grid->GetRow(1)->GetCell(2)->SetBestWidth(-10);
  EXPECT_TRUE(Grid->HasPercentWidthEndingAt(2));
  auto Edge = GridOf({"ABB", "CDE"});
  Edge->GetRow(0)->GetCell(1)->SetBestWidth(-40);
  EXPECT_FALSE(Edge->HasPercentWidthEndingAt(1));
  EXPECT_TRUE(Edge->HasPercentWidthEndingAt(2));  // the span ends with the row
}

TEST(TableStorage, RowHeightsOfSingleRowCells) {
  auto Grid = GridOf({"AB", "AC"});
  EXPECT_EQ(Grid->GetRow(0)->GetContentHeight(true), 10);  // empty, unformatted cells
  EXPECT_EQ(Grid->GetRow(0)->GetBestHeight(), 0);
  Grid->GetRow(0)->GetCell(0)->SetBestHeight(90);  // spans two rows: ignored
  Grid->GetRow(0)->GetCell(1)->SetBestHeight(30);
  EXPECT_EQ(Grid->GetRow(0)->GetBestHeight(), 30);
  // The requested 30 exceeds the 10 an empty cell needs, and the 90 of the two-row cell is left
  // out here too.
  EXPECT_EQ(Grid->GetRow(0)->GetContentHeight(true), 30);
}

TEST(TableStorage, CellsEndingInRows) {
  auto Grid = GridOf({"AB", "AC", "DE"});
  const TMVTableRow& First = *Grid->GetRow(0);
  EXPECT_FALSE(First.HasCellEndingInRows(0, 1, 2));  // the row lies before the range
  EXPECT_TRUE(First.HasCellEndingInRows(0, 0, 1));   // B ends in row 0
  // Stretches B over row 1, which is why the slot below it has to be emptied as well. Now both
  // cells of row 0 end in row 1: a range of row 0 alone finds none, and one reaching over row 1
  // finds them.
  Grid->GetRow(0)->GetCell(1)->RowSpan = 2;
  Grid->GetRow(1)->SetCell(1, nullptr);
  EXPECT_FALSE(First.HasCellEndingInRows(0, 0, 1));
  EXPECT_TRUE(First.HasCellEndingInRows(0, 0, 2));
}

}  // namespace
}  // namespace mvx::test
