// The document's own walks (search, list numbering, linear positions) reaching real cells.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "engine/edit/LinearPositions.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"

namespace mvx::test {
namespace {

// Fixture with three items in the document: the text "before", a 2 x 2 table and the text "after".
// The table is unmerged, so all four slots hold a cell.
class TableWalksTest : public testing::Test, public TTableDocument {
public:
  TableWalksTest() {
    Doc.ClientWidth = 400;
    Doc.AddTextNoTag("before", 0, 0);
    // Borrowed: the document owns the table, and the pointer lasts only as long as the item stays
    // there.
    Table = &AddTable(2, 2);
    Doc.AddTextNoTag("after", 0, 0);
  }
  TMVTableCellData& Cell(int32_t Row, int32_t Col) { return *Table->GetCell(Row, Col); }
  TMVMarkerItemInfo& MarkerOf(TCustomMVData& Document) {
    // Works only once a marker was set on the first paragraph; if item 0 is something else, the
    // reference cast throws std::bad_cast.
    return dynamic_cast<TMVMarkerItemInfo&>(*Document.GetItem(0));
  }

  TMVTableItemInfo* Table = nullptr;
};

TEST_F(TableWalksTest, SearchFindsTextInCellsInReadingOrder) {
  SetCellText(Cell(0, 1), {"a needle"});
  SetCellText(Cell(1, 0), {"needle b"});
  Doc.Format(false);
  // The fourth argument is true for the first search and false for the later ones, which go on
  // from the previous hit.
  ASSERT_TRUE(Doc.SearchText(true, false, false, true, false, "needle"));
  EXPECT_EQ(Doc.Interaction().ChosenItem, Table);
  EXPECT_EQ(std::make_pair(Table->ChosenRow, Table->ChosenCol), std::make_pair(0, 1));
  EXPECT_EQ(Cell(0, 1).GetSelText(false), "needle");
  // The walk goes row by row, so the hit in slot 0,1 comes before the one in 1,0.
  ASSERT_TRUE(Doc.SearchText(true, false, false, false, false, "needle"));
  EXPECT_EQ(std::make_pair(Table->ChosenRow, Table->ChosenCol), std::make_pair(1, 0));
  EXPECT_EQ(Cell(1, 0).GetSelText(false), "needle");
  // After the last hit the search stops instead of starting over at the top.
  EXPECT_FALSE(Doc.SearchText(true, false, false, false, false, "needle"));
}

TEST_F(TableWalksTest, TheChosenCellsSelectionGoesWithTheTable) {
  SetCellText(Cell(1, 1), {"needle"});
  Doc.Format(false);
  ASSERT_TRUE(Doc.SearchText(true, false, false, true, false, "needle"));
  EXPECT_TRUE(Doc.SelectionExists(false, true));
  // Dropping the chosen data has to clear every level: the document's chosen item, the table's
  // chosen cell and the selection inside that cell.
  Doc.UnassignChosenMVData(nullptr);
  EXPECT_EQ(Doc.Interaction().ChosenItem, nullptr);
  EXPECT_EQ(Table->ChosenRow, -1);
  EXPECT_FALSE(Cell(1, 1).SelectionExists(false, false));
  EXPECT_FALSE(Table->HasOwnSelection());
}

TEST_F(TableWalksTest, PointsFindTheCellUnderThem) {
  SetCellText(Cell(0, 0), {"top left"});
  SetCellText(Cell(1, 1), {"bottom right"});
  Doc.Format(false);
  int32_t TableLeft = 0;
  int32_t TableTop = 0;
  // Cell positions are relative to the table, so the table's own position is added to get document
  // coordinates.
  ASSERT_TRUE(Doc.GetItemCoords(Table->GetItemNo(), TableLeft, TableTop));
  for (const auto& [Row, Col] : {std::pair{0, 0}, {1, 1}, {0, 1}}) {
    SCOPED_TRACE(testing::Message() << Row << "," << Col);
    const TMVTableCellData& Target = Cell(Row, Col);
    // A width above zero shows that formatting has laid out the cell; without it the probe point
    // would mean nothing.
    ASSERT_GT(Target.Width, 0);
    TCustomMVFormattedData* Data = nullptr;
    int32_t ItemNo = -1;
    int32_t Offs = -1;
    bool AcceptsDrop = false;
    // Three pixels in from the corner keeps the point off the cell's edge.
    Doc.FindItemAtPosDeep(TableLeft + Target.Left + 3, TableTop + Target.Top + 3, Data, ItemNo,
                          Offs, false, AcceptsDrop);
    EXPECT_EQ(Data, &Target);
    EXPECT_EQ(ItemNo, 0);
    // The cell's origin puts its first draw item where the table painted it.
    int32_t X = 0;
    int32_t Y = 0;
    // The cast only removes the const added by the local reference; Cell() hands out a modifiable
    // cell.
    const_cast<TMVTableCellData&>(Target).GetOrigin(X, Y);
    EXPECT_EQ(X, TableLeft + Target.Left + Table->CellHPadding());
  }
}

TEST_F(TableWalksTest, ListMarkersInCellsCountWithTheDocument) {
  TMVListInfo& List = *Sheet.ListStyles().Add();
  List.Levels().Add();
  ASSERT_GE(Doc.SetListMarker(0, 0, 0, 1, 0, false), 0);
  // Read after the first marker was inserted, which moved the text "after" to index 3.
  const int32_t After = Doc.GetItemCount() - 1;
  ASSERT_GE(Doc.SetListMarker(After, 0, 0, 1, 0, false), 0);
  // The new marker goes in front of that text, so it is the last item but one: index 3 of now 5
  // items.
  EXPECT_EQ(dynamic_cast<TMVMarkerItemInfo&>(*Doc.GetItem(Doc.GetItemCount() - 2)).Counter, 2);
  // A marker in a cell lies between the two in document order.
  ASSERT_GE(Cell(1, 0).SetListMarker(0, 0, 0, 1, 0, false), 0);
  // The marker in the cell takes 2 and pushes the one behind the table to 3, while the first stays
  // at 1.
  EXPECT_EQ(MarkerOf(Doc).Counter, 1);
  EXPECT_EQ(MarkerOf(Cell(1, 0)).Counter, 2);
  EXPECT_EQ(dynamic_cast<TMVMarkerItemInfo&>(*Doc.GetItem(Doc.GetItemCount() - 2)).Counter, 3);
  ASSERT_GE(Cell(0, 1).SetListMarker(0, 0, 0, 1, 0, false), 0);
  // Slot 0,1 precedes 1,0 in document order, so the newer marker takes 2 and the older one moves
  // on to 3.
  EXPECT_EQ(MarkerOf(Cell(0, 1)).Counter, 2);
  EXPECT_EQ(MarkerOf(Cell(1, 0)).Counter, 3);
}

TEST_F(TableWalksTest, LinearPositionsRunThroughTheCells) {
  SetCellText(Cell(0, 0), {"ab"});
  SetCellText(Cell(1, 1), {"cd", "e"});
  const int32_t Length = MVLinearDocLength(Doc);
  // Every position maps to an item position and back to itself.
  for (int32_t Start = 0; Start < Length; ++Start) {
    SCOPED_TRACE(Start);
    int32_t Pos = Start;
    int32_t Offset = 0;
    int32_t ItemNo = 0;
    TCustomMVData* Found = nullptr;
    ASSERT_TRUE(MVLinearToItemPos(Doc, Pos, Offset, ItemNo, Found));
    int32_t Back = 0;
    ASSERT_TRUE(MVItemPosToLinear(Doc, *Found, Back, Offset, ItemNo));
    // The way back counts one paragraph break more than the way there, so for position 0 Back
    // equals the break's length.
    EXPECT_EQ(Back - mvx::LinearParaBreakLength(),
              Start);  // the document's first break counts here
  }
  int32_t Pos = 0;
  // Goes the other way round, starting from an item inside a cell, to show that the second
  // paragraph of a cell is found again.
  ASSERT_TRUE(MVItemPosToLinear(Doc, Cell(1, 1), Pos, 1, 1));  // before "e"
  int32_t Offset = 0;
  int32_t ItemNo = 0;
  TCustomMVData* Found = nullptr;
  ASSERT_TRUE(MVLinearToItemPos(Doc, Pos, Offset, ItemNo, Found));
  EXPECT_EQ(Found, &Cell(1, 1));
  EXPECT_EQ(ItemNo, 1);
}

}  // namespace
}  // namespace mvx::test
