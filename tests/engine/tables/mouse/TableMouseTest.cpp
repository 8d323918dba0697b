// A table in a shown editor driven by real mouse events: cell rectangles dragged out, rows and
// columns picked from the table's edges, borders dragged to new sizes (one undo step each), and
// the row and column commands undone and redone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FixedAreaEditData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableNativeFormat.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/engine/tables/TableMouseSupport.h"
#include "tests/support/EditorFixture.h"

namespace mvx::test {
namespace {

// Holds a formatted and shown editor with a 3 x 3 table between two paragraphs. Points are worked
// out from the table's current layout at the time of the call, so a test that changes spacing or
// merges cells must format again before it asks for one.
class TableMouseTest : public testing::Test {
public:
  TableMouseTest() {
    mvx::RegisterTableItemType();
    mvx::RegisterTableNativeFormat();
    F.SetParagraphs({"before"});
    TMVEditMVData& Data = F.Editor.EditData();
    auto Owned = std::make_unique<TMVTableItemInfo>(3, 3, &Data);
    // The raw pointer is taken before ownership moves to the document. It stays usable only as
    // long as the table remains an item there.
    Table = Owned.get();
    // Twice the default spacing, so the band between two cells is 4 pixels wide and its middle
    // lies clear of both cells.
    Table->SetCellHSpacing(4);
    Table->SetCellVSpacing(4);
    // Sizing and selecting; the cell editor opens only where a test turns editing on.
    Table->SetOptions(TMVTableOptions{mvtoRowSizing, mvtoColSizing, mvtoRowSelect, mvtoColSelect});
    Data.AddItem("", std::move(Owned));
    F.Editor.AddTextNoTag("after", 0, 0);
    F.Editor.Format();
    F.Show();
  }

  // The table's top-left corner in the viewport.
  QPoint Origin() { return TableOrigin(F.Editor.EditData(), *Table); }
  // Left and Top of a cell count from the table's corner, so Origin is added to get viewport
  // coordinates.
  QPoint CellCenter(int32_t Row, int32_t Col) {
    const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
    return Origin() + QPoint(Cell.Left + Cell.Width / 2, Cell.Top + Cell.Height / 2);
  }
  // The middle of the inner border before column Col, at the height of row 0.
  QPoint ColBorder(int32_t Col) {
    const auto& Lefts = Table->Layout->ColumnLeftList;
    // The band is the gap between two neighbouring cell boxes. With no cell borders and a spacing
    // of 4 it is 4 wide, so the point lies 2 pixels left of the column's box. Col must be at least
    // 1, as no inner border comes before column 0.
    const int32_t Band = 2 * Table->CellBorderWidth() + Table->CellHSpacing();
    return Origin() + QPoint(Lefts[Col] - Band / 2, Table->Layout->RowTopList[0] + 5);
  }

  // Button is the one that changed and Held the ones down after the event, so a move passes
  // NoButton and a release passes an empty Held. sendEvent delivers at once, which lets a test
  // check the table's state straight after the call.
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent Event(Type, QPointF(At), F.Viewport().mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(&F.Viewport(), &Event);
  }
  // A left-button drag from From to To through one intermediate point.
  void Drag(QPoint From, QPoint To) {
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, (From + To) / 2, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  }
  // Still sends both moves, each at the pressed point, so a click also covers a drag of no
  // distance.
  void Click(QPoint At) { Drag(At, At); }

  // The order is top row, left column, number of columns, number of rows. {0, 0, 2, 3} is
  // therefore two columns by three rows, not the reverse. Without a selection the result is {-1,
  // -1, 0, 0}.
  TRect4 Selection() {
    TRect4 R{};
    if (!Table->GetNormalizedSelectionBounds(false, R.Top, R.Left, R.Cols, R.Rows))
      return {-1, -1, 0, 0};
    return R;
  }
  int32_t UndoCount() { return F.Editor.EditData().UndoHistory->Count(); }
  // Returns a copy, so widths kept from before a resize do not change with the next layout.
  std::vector<int32_t> Widths() { return Table->Layout->ColumnWidthList; }

  TEditorFixture F{400, 300};
  TMVTableItemInfo* Table = nullptr;
};

// The cells keep no state for the user's handling of them until the mouse reaches them: a
// table shown and painted (and a large one imported) carries none in any cell.
TEST_F(TableMouseTest, OnlyTheCellsTheMouseReachesKeepInteractionState) {
  const auto Keeping = [&] {
    int32_t Count = 0;
    Table->TableRows->ForEachCell([&](int32_t, int32_t, const TMVTableCellData& Cell) {
      Count += Cell.HasInteraction() ? 1 : 0;
    });
    return Count;
  };
  // Grabbing the viewport paints it, which shows that painting alone gives no cell any state.
  F.Viewport().grab();
  EXPECT_EQ(Keeping(), 0);
  Drag(CellCenter(0, 0), CellCenter(1, 1));
  F.Viewport().grab();
  // An upper limit, with room for the cell pressed and the cell released on. The test does not
  // demand that both keep state.
  EXPECT_LE(Keeping(), 2);
}

TEST_F(TableMouseTest, DraggingAcrossCellsSelectsTheRectangleAndPaintsIt) {
  // Taken from cell (1, 1) but compared with (1, 2) later as well. That works because both are
  // empty cells with the same background while unselected.
  const QColor Before = F.Viewport().grab().toImage().pixelColor(CellCenter(1, 1));
  Drag(CellCenter(0, 0), CellCenter(2, 1));
  EXPECT_EQ(Selection(), (TRect4{0, 0, 2, 3}));
  EXPECT_TRUE(Table->HasMultiCellSelection());
  EXPECT_FALSE(Table->MouseSelecting);
  QApplication::processEvents();
  const QImage Shot = F.Viewport().grab().toImage();
  EXPECT_NE(Shot.pixelColor(CellCenter(1, 1)), Before) << "a selected cell is painted selected";
  EXPECT_EQ(Shot.pixelColor(CellCenter(1, 2)), Before) << "a cell outside the rectangle is not";
  // Dragging back to the anchor leaves a single cell, which is no cell selection.
  Drag(CellCenter(1, 1), CellCenter(1, 1));
  EXPECT_FALSE(Table->HasMultiCellSelection());
}

TEST_F(TableMouseTest, NoCellSelectStopsTheDrag) {
  // Include works on a copy of the current options, so the sizing and row and column selection set
  // by the fixture stay on. The drag is the one that selects 2 x 3 cells in the test above.
  Table->SetOptions(TMVTableOptions(Table->Options()).Include(mvtoNoCellSelect));
  Drag(CellCenter(0, 0), CellCenter(2, 1));
  EXPECT_FALSE(Table->HasMultiCellSelection());
  EXPECT_FALSE(Table->MouseSelecting);
}

TEST_F(TableMouseTest, EdgesSelectWholeRowsAndColumns) {
  struct TCase {
    const char* Name;
    // A function and not a point, because the place depends on the table's layout and is worked
    // out when the case runs.
    std::function<QPoint(TableMouseTest&)> At;
    TRect4 Selected;
  };
  const TCase Cases[] = {
      {"left edge at row 1",
       [](TableMouseTest& T) {
         // Half the strip between the table's edge and the first cell box. With a border spacing
         // of 2 and no borders that is 1 pixel inside the table.
         const int32_t Half = (T.Table->BorderWidth() + T.Table->BorderHSpacing() + T.Table->CellBorderWidth()) / 2;
         return T.Origin() + QPoint(Half, T.CellCenter(1, 0).y() - T.Origin().y());
       },
       {1, 0, 3, 1}},
      {"top edge at column 2",
       [](TableMouseTest& T) {
         const int32_t Half = (T.Table->BorderWidth() + T.Table->BorderVSpacing() + T.Table->CellBorderWidth()) / 2;
         return T.Origin() + QPoint(T.CellCenter(0, 2).x() - T.Origin().x(), Half);
       },
       {0, 2, 1, 3}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Drops the selection of the case before, so each click has to make its own.
    Table->ClearCellSelection();
    Click(Case.At(*this));
    EXPECT_EQ(Selection(), Case.Selected);
  }
}

TEST_F(TableMouseTest, AnInnerBorderIsHitWithinTwoPixels) {
  // Narrows the band to 2 pixels, so the tolerance reaches beyond the gap into the cells on either
  // side. The layout must be renewed before the column positions are read.
  Table->SetCellHSpacing(2);
  F.Editor.Format();
  const int32_t Border = Table->Layout->ColumnLeftList[1] - 1;  // the middle of the 2-pixel band
  struct TCase {
    int32_t Offset;
    int32_t Found;
  };
  // Offsets of -2 to 2 around the middle find border 1, and one pixel further on either side gives
  // -1.
  for (const TCase Case : {TCase{-3, -1}, TCase{-2, 1}, TCase{0, 1}, TCase{2, 1}, TCase{3, -1}}) {
    SCOPED_TRACE(Case.Offset);
    int32_t Start = 0;
    int32_t Pos = 0;
    // The result is the number of the border: 1 lies between columns 0 and 1, and 3 is the right
    // edge of this three-column table. On a hit, Start receives the left of the column before the
    // border and Pos the border's middle.
    EXPECT_EQ(Table->GetColBorderAt(Border + Case.Offset, Start, Pos), Case.Found);
    if (Case.Found == 1) {
      EXPECT_EQ(Start, Table->Layout->ColumnLeftList[0]);
      EXPECT_EQ(Pos, Table->Layout->ColumnLeftList[1] - 1);
    }
  }
  int32_t Start = 0;
  int32_t Pos = 0;
  EXPECT_EQ(Table->GetColBorderAt(-1, Start, Pos), -1) << "outside the table";
  EXPECT_EQ(Table->GetColBorderAt(Table->Layout->TableWidth - 1, Start, Pos), 3) << "the right edge";
}

TEST_F(TableMouseTest, SelectRowsAndColsSpanTheTable) {
  // The arguments are the first row and a count, so rows 1 and 2 are selected over all three
  // columns. The SelectCols call below replaces this selection and does not add to it.
  Table->SelectRows(1, 2);
  EXPECT_EQ(Selection(), (TRect4{1, 0, 3, 2}));
  Table->SelectCols(0, 2);
  EXPECT_EQ(Selection(), (TRect4{0, 0, 2, 3}));
  Table->ClearCellSelection();
  EXPECT_EQ(Selection(), (TRect4{-1, -1, 0, 0}));
}

TEST_F(TableMouseTest, ExpandedBoundsTakeInMergedEdgeCells) {
  // (1, 1) reaches down into row 2 and right into column 2.
  Table->MergeCells(1, 1, 2, 2, false);
  F.Editor.Format();
  Table->Select(0, 0, 1, 1);  // (0, 0) to (1, 1)
  TRect4 R{};
  // The plain bounds would be 2 x 2. Cell (1, 1) ends at row 2 and column 2, so the expanded ones
  // grow to the whole 3 x 3 table.
  ASSERT_TRUE(Table->GetExpandedSelectionBounds(false, R.Top, R.Left, R.Cols, R.Rows));
  EXPECT_EQ(R, (TRect4{0, 0, 3, 3}));
}

TEST_F(TableMouseTest, DraggingAColumnBorderResizesInOneUndoStep) {
  // The saved bytes stand for the whole document, so comparing them after Undo and Redo also
  // catches changes that the column widths do not show.
  const std::string SavedBefore = F.NativeBytes();
  const std::vector<int32_t> Before = Widths();
  const int32_t UndoBefore = UndoCount();
  std::vector<std::pair<int32_t, int32_t>> Resized;
  // The handler stays set through the Undo and Redo below, but Resized is checked before them and
  // so holds just what the drag reported.
  F.Editor.OnItemResize = [&](TCustomMarrowViewEdit&, TCustomMVFormattedData&, int32_t ItemNo, int32_t Kind,
                              int32_t Index) {
    EXPECT_EQ(ItemNo, F.Editor.EditData().GetItemNo(Table));
    Resized.emplace_back(Kind, Index);
  };
  const QPoint Border = ColBorder(1);
  // Border 1 is the right side of column 0, which is why the event is expected to name index 0.
  Drag(Border, Border + QPoint(20, 0));
  EXPECT_EQ(Resized, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}})) << "column 0 resized";
  EXPECT_TRUE(F.Editor.Modified());
  const std::vector<int32_t> After = Widths();
  // Stops the test here if the number of columns is wrong, as the lines below index the list.
  ASSERT_EQ(After.size(), 3u);
  EXPECT_NEAR(After[0], Before[0] + 20, 2);
  EXPECT_NEAR(After[1], Before[1] - 20, 2) << "the next column keeps its right edge";
  EXPECT_NEAR(After[2], Before[2], 2) << "the free column only takes up rounding";
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  const std::string SavedAfter = F.NativeBytes();
  EXPECT_NE(SavedAfter, SavedBefore);

  F.Editor.Undo();
  // Widths reads the stored layout, so the document is formatted again before the comparison.
  F.Editor.Format();
  EXPECT_EQ(Widths(), Before);
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
  F.Editor.Redo();
  F.Editor.Format();
  EXPECT_EQ(Widths(), After);
  EXPECT_EQ(F.NativeBytes(), SavedAfter);
}

TEST_F(TableMouseTest, TheCursorShowsWhatAPressWouldDo) {
  // Used as x for the left edge and as y for the top edge. One value serves both because the
  // fixture leaves the horizontal and vertical border spacing at the same default.
  const int32_t OuterHalf = (Table->BorderWidth() + Table->BorderHSpacing() + Table->CellBorderWidth()) / 2;
  const TMVTableCellData& Middle = *Table->GetCell(1, 1);
  struct TCase {
    const char* Name;
    QPoint At;  // relative to the table
    TCursor Cursor;
  };
  // ColBorder gives a point at the height of row 0. The column border case moves it down by the
  // distance between the tops of rows 0 and 1, so that it lies beside the middle cell.
  const TCase Cases[] = {
      {"left edge", {OuterHalf, Middle.Top + 3}, crSelectRow},
      {"top edge", {Middle.Left + 3, OuterHalf}, crSelectCol},
      {"inner column border", ColBorder(1) - Origin() + QPoint(0, Middle.Top - Table->Layout->RowTopList[0]), -14},
      {"inner row border", {Middle.Left + 3, Middle.Top - Table->CellVSpacing() / 2}, -15},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // No button is held, so this is plain hovering and starts neither a selection nor a resize.
    Send(QEvent::MouseMove, Origin() + Case.At, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(F.Editor.TCustomControl::Cursor(), Case.Cursor);
  }
}

TEST_F(TableMouseTest, ADraggedBorderIsFollowedUntilTheRelease) {
  const QPoint Border = ColBorder(1);
  // The events are sent one by one and not through Drag, because the state between press and
  // release is what matters here.
  Send(QEvent::MouseButtonPress, Border, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, Border + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(F.Editor.EditData().UsesXorDrawing(&TMVTableItemInfo::DrawResizeLine));
  // Counts borders as GetColBorderAt does, so 1 is the border before column 1, while the resize
  // event names the column to its left.
  EXPECT_EQ(Table->ResizeIndex, 1);
  Send(QEvent::MouseButtonRelease, Border + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(F.Editor.EditData().UsesXorDrawing(&TMVTableItemInfo::DrawResizeLine));
}

// The resize line on a white page: three dots in every 8 pixels, never left of the start of
// the column before the border, and gone when drawn again.
TEST_F(TableMouseTest, TheResizeLineIsDottedAndDrawnTwiceIsGone) {
  QImage Page(40, 20, QImage::Format_RGB32);
  Page.fill(Qt::white);
  TQtCanvas Canvas(Page);
  TMVFixedAreaEditData Data(&F.Sheet, &Canvas);
  Data.ClientWidth = 40;
  Data.ClientHeight = 20;
  // Puts the table into the middle of a column resize by hand, without a drag. The line may not go
  // left of CaptureLeft + ResizeCellStart, here 5 + 10 = 15.
  Table->TableState |= mvtsColResizing;
  Table->CaptureLeft = 5;
  Table->ResizeCellStart = 10;
  Table->ResizeMark = -1;
  const auto DarkAt = [&](int32_t X) {
    // Drawing may still be pending in the canvas, so it is flushed before the pixels of Page are
    // read.
    Canvas.Flush();
    std::string Dots;
    // Sixteen rows cover the 8 pixel pattern twice, which also shows that it repeats.
    for (int32_t Y = 0; Y < 16; ++Y)
      Dots += Page.pixelColor(X, Y) == QColor(Qt::white) ? '.' : '#';
    return Dots;
  };
  TMVTableItemInfo::DrawResizeLine(*Table, Data, 0, 2, 0);  // raised to 5 + 10
  EXPECT_EQ(DarkAt(15), "#.#.#...#.#.#...");
  EXPECT_EQ(DarkAt(2), "................");
  // The same arguments again: the line is drawn by inverting, so a second pass over the same
  // pixels restores the white page.
  TMVTableItemInfo::DrawResizeLine(*Table, Data, 0, 2, 0);
  EXPECT_EQ(DarkAt(15), "................");
}

TEST_F(TableMouseTest, ARightClickInASelectedCellKeepsTheSelection) {
  // The last two arguments are distances from the first cell and not counts, so this selects (0,
  // 0) to (1, 1), a 2 x 2 rectangle.
  Table->Select(0, 0, 1, 1);
  Send(QEvent::MouseButtonPress, CellCenter(1, 1), Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, CellCenter(1, 1), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Selection(), (TRect4{0, 0, 2, 2}));
  EXPECT_EQ(Table->InplaceEditor, nullptr);
}

TEST_F(TableMouseTest, ARightClickOnAnUnselectedCellCanSelectTheWholeTable) {
  const auto RightClick = [this](QPoint At) {
    Send(QEvent::MouseButtonPress, At, Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, At, Qt::RightButton, Qt::NoButton);
  };
  // The table is one item of the document. It is selected as a whole when the selection starts and
  // ends on that item and runs from offset 0, before it, to offset 1, after it.
  const auto TableIsSelected = [this] {
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    F.Editor.EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
    const int32_t ItemNo = F.Editor.EditData().GetItemNo(Table);
    return StartNo == ItemNo && EndNo == ItemNo && StartOffs == 0 && EndOffs == 1;
  };
  // Excluded explicitly, so the first half does not depend on the default options. The same click
  // is then repeated with the option on, which leaves the option as the only difference.
  F.Editor.SetOptions(TMVOptions(F.Editor.Options()).Exclude(mvoRClickDeselects));
  RightClick(CellCenter(1, 1));
  EXPECT_FALSE(TableIsSelected()) << "only with mvoRClickDeselects";
  F.Editor.SetOptions(TMVOptions(F.Editor.Options()).Include(mvoRClickDeselects));
  RightClick(CellCenter(1, 1));
  EXPECT_TRUE(TableIsSelected());
}

TEST_F(TableMouseTest, PressesThatMayNotEditStartNothing) {
  struct TCase {
    const char* Name;
    Qt::MouseButton Button;
    bool TableSelectedAsWhole;
  };
  const TCase Cases[] = {
      {"left click on a cell that refuses editing", Qt::LeftButton, false},
      {"right click in a table selected as a whole", Qt::RightButton, true},
  };
  Table->SetOptions(TMVTableOptions(Table->Options()).Include(mvtoEditing));
  // Refuses row 1 and allows every other row.
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t, bool, bool& AllowEdit) { AllowEdit = Row != 1; };
  TMVEditMVData& Data = F.Editor.EditData();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->ClearCellSelection();
    // The whole-table case presses in row 0, where the handler would allow editing, so only the
    // selection of the table can keep the editor closed. The refusal case presses in row 1.
    const int32_t Row = Case.TableSelectedAsWhole ? 0 : 1;
    if (Case.TableSelectedAsWhole)
      Data.SetSelectionBounds(Data.GetItemNo(Table), Data.GetItemNo(Table), 0, 1);
    // Pressed in column 1 and released in column 2: the press itself starts nothing either.
    Send(QEvent::MouseButtonPress, CellCenter(Row, 1), Case.Button, Case.Button);
    // Moving to the next cell with the button down would select two cells if the press had begun a
    // selection.
    Send(QEvent::MouseMove, CellCenter(Row, 2), Qt::NoButton, Case.Button);
    Send(QEvent::MouseButtonRelease, CellCenter(Row, 2), Case.Button, Qt::NoButton);
    EXPECT_EQ(Table->InplaceEditor, nullptr);
    EXPECT_EQ(Selection(), (TRect4{-1, -1, 0, 0}));
  }
}

TEST_F(TableMouseTest, ReleasingABorderWhereItWasPressedChangesNothing) {
  const std::string SavedBefore = F.NativeBytes();
  const int32_t UndoBefore = UndoCount();
  Click(ColBorder(2));
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
  // Checked besides the bytes, since an undo step that changes nothing would leave the bytes
  // equal.
  EXPECT_EQ(UndoCount(), UndoBefore);
  EXPECT_FALSE(F.Editor.EditData().UsesXorDrawing(&TMVTableItemInfo::DrawResizeLine));
}

TEST_F(TableMouseTest, AZeroWidthTableRefusesAColumnResize) {
  const std::string SavedBefore = F.NativeBytes();
  const int32_t UndoBefore = UndoCount();
  // Written straight into the stored layout. Nothing may format the document between this line and
  // ResizeCol, or the width could be worked out anew.
  Table->Layout->TableWidth = 0;
  Table->ResizeCol(0, 50, false);
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
  EXPECT_EQ(UndoCount(), UndoBefore);
}

TEST_F(TableMouseTest, ResizeColKeepsPercentColumnsInPercent) {
  // Taken once for both cases, so it relies on the table keeping its total width when cell (0, 0)
  // changes. The free columns make up the difference.
  const int32_t Content = Table->Layout->TableWidth - TableHorzOverhead(*Table);
  // The distance from a cell box to the middle of the border beside it, here 0 + 4 / 2 = 2.
  const int32_t Edge = Table->CellBorderWidth() + Table->CellHSpacing() / 2;
  struct TCase {
    const char* Name;
    TMVHTMLLength Before;  // of cell (0, 0)
    TMVHTMLLength Expected;
  };
  // The 100 passed to ResizeCol reaches from the column's start to the middle of the border. In
  // pixels, 2 for the edge and 2 of padding come off, which leaves 96. A percentage keeps the
  // padding in: with a Content of 350 it would be 98 * 100 / 350 = 28, stored as -28 because
  // negative lengths are percentages.
  const TCase Cases[] = {
      {"pixels", 0, 100 - 2 * Table->CellHPadding() - Edge},
      {"percent", -30, -((100 - Edge) * 100 / Content)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->GetCell(0, 0)->SetBestWidth(Case.Before);
    F.Editor.Format();
    Table->ResizeCol(0, 100, true);
    for (int32_t R = 0; R < 3; ++R)
      EXPECT_EQ(Table->GetCell(R, 0)->BestWidth(), Case.Expected);
    EXPECT_EQ(Table->GetCell(0, 1)->BestWidth(), 0) << "ThisColumnOnly leaves the next column";
  }
}

TEST_F(TableMouseTest, ResizeColMovesOnlyTheNextColumnsOwnPixelCells) {
  struct TCase {
    const char* Name;
    TMVHTMLLength Col0;  // of every cell of column 0
    bool Merged;         // cell (0, 0) spans columns 0 and 1, 150 pixels wide
    bool NextResized;    // the single cells of column 1 get pixel widths
  };
  const TCase Cases[] = {
      {"a pixel column", 0, false, true},
      {"a percent column leaves its neighbour to the layout", -30, false, false},
      {"a cell spanning into the next column keeps its width", 0, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The merge is not undone, so this case has to stay last: the others set and check row 0 of
    // both columns as single cells.
    if (Case.Merged) {
      // The column span comes before the row span, so 2, 1 joins columns 0 and 1 of one row.
      Table->MergeCells(0, 0, 2, 1, true);
      Table->GetCell(0, 0)->SetBestWidth(150);
    }
    // Row 0 is left out after the merge, because its column 1 slot is covered and its only cell in
    // these columns must keep the 150.
    for (int32_t R = Case.Merged ? 1 : 0; R < 3; ++R) {
      Table->GetCell(R, 0)->SetBestWidth(Case.Col0);
      Table->GetCell(R, 1)->SetBestWidth(0);
    }
    F.Editor.Format();
    Table->ResizeCol(0, 80, false);
    for (int32_t R = Case.Merged ? 1 : 0; R < 3; ++R)
      EXPECT_EQ(Table->GetCell(R, 1)->BestWidth() > 0, Case.NextResized) << "row " << R;
    if (Case.Merged)
      EXPECT_EQ(Table->GetCell(0, 0)->BestWidth(), 150);
  }
}

TEST_F(TableMouseTest, ResizeRowSetsTheBestHeightOfItsCells) {
  // The row has three cells, yet their new heights must together make one undo step.
  const int32_t UndoBefore = UndoCount();
  Table->ResizeRow(0, 60);
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  for (int32_t C = 0; C < 3; ++C)
    EXPECT_GT(Table->GetCell(0, C)->BestHeight(), 0);
  // Read without a Format in between, so ResizeRow itself has to leave the layout up to date.
  EXPECT_GT(Table->Layout->RowHeightList[0], Table->Layout->RowHeightList[1]);
}

// Rows and columns ------------------------------------------------------------------------------

TEST_F(TableMouseTest, RowAndColumnCommandsUndoAndRedo) {
  struct TCase {
    const char* Name;
    std::function<void(TMVTableItemInfo&)> Run;
    int32_t Rows, Cols;
    TRect4 Selected;  // {-1, -1, 0, 0}: none
  };
  const TRect4 None{-1, -1, 0, 0};
  // All cases start from the same 3 x 3 table, which the undo loop below restores. The third
  // argument of the insert calls is the index of an existing row or column, or -1. Inserting at 3,
  // just past the last column, appends.
  const TCase Cases[] = {
      {"append a column", [](TMVTableItemInfo& T) { T.InsertCols(3, 1, -1, false); }, 3, 4, None},
      {"two rows at the top, selected", [](TMVTableItemInfo& T) { T.InsertRows(0, 2, 0, true); }, 5, 3,
       {0, 0, 3, 2}},
      {"rows below rows 1 and 2",
       [](TMVTableItemInfo& T) {
         // Rows 1 and 2 are selected, so the new rows become 3 and 4, and the selection moves on
         // to them.
         T.SelectRows(1, 2);
         T.InsertRowsBelow(2);
       },
       5, 3, {3, 0, 3, 2}},
      {"rows above row 1",
       [](TMVTableItemInfo& T) {
         T.SelectRows(1, 1);
         T.InsertRowsAbove(1);
       },
       4, 3, {1, 0, 3, 1}},
      {"columns left of column 1",
       [](TMVTableItemInfo& T) {
         // The new columns take indexes 1 and 2 and push the old column 1 to 3. The selection then
         // covers the two new ones.
         T.SelectCols(1, 1);
         T.InsertColsLeft(2);
       },
       3, 5, {0, 1, 2, 3}},
      {"a column right of column 2",
       [](TMVTableItemInfo& T) {
         T.SelectCols(2, 1);
         T.InsertColsRight(1);
       },
       3, 4, {0, 3, 1, 3}},
      {"delete rows past the end", [](TMVTableItemInfo& T) { T.DeleteRows(1, 5, false); }, 1, 3, None},
      {"delete every row", [](TMVTableItemInfo& T) { T.DeleteRows(0, 3, false); }, 0, 0, None},
      {"delete column 1", [](TMVTableItemInfo& T) { T.DeleteCols(1, 1, false); }, 3, 2, None},
      {"delete the selected rows",
       [](TMVTableItemInfo& T) {
         // Touches rows 0 and 1 in columns 0 and 1 only. Both rows are deleted in full, which
         // leaves one.
         T.Select(0, 0, 1, 1);
         T.DeleteSelectedRows();
       },
       1, 3, None},
      {"delete the selected columns",
       [](TMVTableItemInfo& T) {
         // Columns come before rows here too: from (2, 1) the selection goes one column right and
         // one row up. It touches columns 1 and 2, so only column 0 remains.
         T.Select(2, 1, 1, -1);
         T.DeleteSelectedCols();
       },
       3, 1, None},
      {"merge column 2 into column 1, sweep",
       [](TMVTableItemInfo& T) {
         // After all three merges no cell starts in column 2, and this is what lets
         // DeleteEmptyCols remove it.
         T.MergeCells(0, 1, 2, 1, true);
         T.MergeCells(1, 1, 2, 1, true);
         T.MergeCells(2, 1, 2, 1, true);
         T.DeleteEmptyCols();
       },
       3, 2, None},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->ClearCellSelection();
    const std::string SavedBefore = F.NativeBytes();
    Case.Run(*Table);
    EXPECT_EQ(Table->GetRowCount(), Case.Rows);
    // The column count is not compared once the table has no rows.
    if (Case.Rows > 0)
      EXPECT_EQ(Table->GetColCount(), Case.Cols);
    EXPECT_EQ(Selection(), Case.Selected);
    const std::string SavedAfter = F.NativeBytes();
    // Some cases take several undo steps, such as three merges and a sweep, so undoing goes on
    // until the bytes match. The Count check ends the loop when the history runs out, and the
    // comparison below then reports the difference.
    while (F.NativeBytes() != SavedBefore && F.Editor.EditData().UndoHistory->Count() > 0)
      F.Editor.Undo();
    EXPECT_EQ(F.NativeBytes(), SavedBefore);
    EXPECT_EQ(Table->GetRowCount(), 3);
    EXPECT_EQ(Table->GetColCount(), 3);
  }
}

TEST_F(TableMouseTest, OneUndoStepEachAndRedoRestoresTheResult) {
  const std::string SavedBefore = F.NativeBytes();
  const int32_t UndoBefore = UndoCount();
  // Two rows go in at index 1 as a single undo step, giving 3 + 2 = 5 rows.
  Table->InsertRows(1, 2, 1, false);
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  const std::string SavedAfter = F.NativeBytes();
  F.Editor.Undo();
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
  F.Editor.Redo();
  EXPECT_EQ(F.NativeBytes(), SavedAfter);
  EXPECT_EQ(Table->GetRowCount(), 5);
}

TEST_F(TableMouseTest, DeletingRowsAndColumnsReopensTheCellEditor) {
  Table->SetOptions(TMVTableOptions(Table->Options()).Include(mvtoEditing));
  // The pair starts as (-1, -1), which no real cell can equal.
  const auto Edited = [this] {
    std::pair<int32_t, int32_t> Cell{-1, -1};
    Table->GetEditedCell(Cell.first, Cell.second);
    return Cell;
  };
  Click(CellCenter(2, 1));
  // Must hold for the rest to mean anything, since each deletion below starts from the cell the
  // one before left in the editor.
  ASSERT_EQ(Edited(), std::make_pair(2, 1)) << "a click opens the editor on its cell";
  Table->DeleteRows(0, 1, false);
  EXPECT_EQ(Edited(), std::make_pair(1, 1)) << "the edited cell moved up with its row";
  Table->DeleteRows(1, 1, false);
  EXPECT_EQ(Edited(), std::make_pair(0, 1)) << "the edited row gone, the last row takes its place";
  // Only column 0 is left after this, so the editor moves from column 1 to column 0.
  Table->DeleteCols(1, 2, false);
  EXPECT_EQ(Edited(), std::make_pair(0, 0));
  Table->DeleteRows(0, 1, false);
  EXPECT_EQ(Table->GetRowCount(), 0);
  EXPECT_EQ(Table->InplaceEditor, nullptr) << "an emptied table opens no editor";
}

TEST_F(TableMouseTest, ReadingRowsIntoTheTableClosesItsCellEditorFirst) {
  Table->SetOptions(TMVTableOptions(Table->Options()).Include(mvtoEditing));
  Table->GetCell(2, 1)->AddTextNoTag("kept", 0, 0);
  TMVMemoryStream Rows;
  // Saved before the click, so the stream already holds the added text and is written while no
  // cell editor is open.
  mvx::SaveRowsToStream(*Table, Rows, 0, 3);
  Click(CellCenter(2, 1));
  ASSERT_NE(Table->InplaceEditor, nullptr);
  // Writing left the position at the end of the stream, so it is rewound for loading.
  Rows.SetPosition(0);
  mvx::LoadRowsFromStream(*Table, Rows);
  EXPECT_EQ(Table->InplaceEditor, nullptr);
  // Still three rows and not six: the rows read replace the old ones, including the row whose cell
  // was being edited.
  ASSERT_EQ(Table->GetRowCount(), 3);
  F.Editor.Format();
  // The text was added behind whatever the new cell already held, so it is looked up as the last
  // item.
  EXPECT_EQ(Table->GetCell(2, 1)->GetItemTextRaw(Table->GetCell(2, 1)->GetItemCount() - 1), "kept");
}

TEST_F(TableMouseTest, BadIndexesAreRefusedBeforeAnythingChanges) {
  const std::string SavedBefore = F.NativeBytes();
  // Refused are a position below 0 or beyond the end, a third argument outside -1 to the last
  // index, and a count of zero or less. DeleteRows(0, 4) is refused as well, although the command
  // test above has DeleteRows(1, 5) delete just the rows that exist.
  const std::function<void(TMVTableItemInfo&)> Calls[] = {
      [](TMVTableItemInfo& T) { T.InsertCols(0, 1, 3, false); },
      [](TMVTableItemInfo& T) { T.InsertCols(4, 1, -1, false); },
      [](TMVTableItemInfo& T) { T.InsertRows(-1, 1, -1, false); },
      [](TMVTableItemInfo& T) { T.InsertRows(0, 1, -2, false); },
      [](TMVTableItemInfo& T) { T.InsertCols(1, -1, -1, false); },
      [](TMVTableItemInfo& T) { T.InsertCols(1, 0, -1, false); },
      [](TMVTableItemInfo& T) { T.InsertRows(1, -2, -1, false); },
      [](TMVTableItemInfo& T) { T.InsertRows(1, 0, 0, false); },
      [](TMVTableItemInfo& T) { T.DeleteRows(3, 1, false); },
      [](TMVTableItemInfo& T) { T.DeleteRows(0, 4, false); },
      [](TMVTableItemInfo& T) { T.DeleteCols(0, 0, false); },
  };
  for (const auto& Call : Calls) {
    try {
      Call(*Table);
      // Reached only when the call did not throw. The remaining calls still run, so one test run
      // shows every call that was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const EMarrowViewError& Error) {
      EXPECT_EQ(Error.Message(), "Invalid row or column index");
    }
  }
  // One comparison after all the calls is enough, because a change made by any of them would still
  // be in the bytes.
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
}

TEST_F(TableMouseTest, CommandsAroundTheSelectionOnlyBeepWithoutOne) {
  // Sound is turned on so that the refused commands really beep and F.Beeps can count them.
  F.Sheet.SetUseSound(true);
  const std::string SavedBefore = F.NativeBytes();
  const int32_t Beeps = F.Beeps;
  Table->InsertRowsBelow(1);
  Table->DeleteSelectedCols();
  // One beep for each of the two commands, counted from the value before them.
  EXPECT_EQ(F.Beeps, Beeps + 2);
  EXPECT_EQ(F.NativeBytes(), SavedBefore);
}

}  // namespace
}  // namespace mvx::test
