// The mouse in a table's cell editor, driven by Qt mouse events on a real editor widget with a
// 3 x 3 table: a drag from inside the cell editor selects cells of the table around it, a
// second press soon after the click that opened the editor is a double click, a click reaches
// the root editor through its posted record, and the table may not close the editor while the
// button is held in it.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/DateTime.h"
#include "platform/controls/QtHost.h"
#include "tests/engine/tables/TableMouseSupport.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/CellEditorWindow.h"

namespace mvx::test {
namespace {

// A clock the test moves by hand.
class TSteppedClock : public TClock {
public:
  // Hands back the stored time unchanged, so two readings with no Advance between them are equal
  // and the tests need no real waiting.
  TDateTime Now() override { return FNow; }
  // A TDateTime counts in days, and a day has 86400000 milliseconds, so Advance(600) adds 600 /
  // 86400000, about 0.0000069 of a day.
  void Advance(int32_t Milliseconds) { FNow += Milliseconds / 86400000.0; }

private:
  TDateTime FNow = 46000.5;
};

// "before", a 3 x 3 table, "after"; each cell editor gets a window of its own.
class InplaceMouseTest : public testing::Test {
public:
  InplaceMouseTest() {
    mvx::RegisterTableItemType();
    // The factory keeps this fixture's pointer, so it has to be installed before a cell editor
    // opens and taken out again before the fixture is gone.
    mvx::SetCellEditorHostFactory(
        [this](TCustomControl& Editor, TCustomControl& Parent) { return MakeHost(Editor, Parent); });
    F = std::make_unique<TEditorFixture>(400, 300);
    F->SetParagraphs({"before"});
    TMVEditMVData& Data = F->Editor.EditData();
    auto Owned = std::make_unique<TMVTableItemInfo>(3, 3, &Data);
    // The raw pointer is taken before the table is moved into the document below; from then on the
    // document owns the table.
    Table = Owned.get();
    Table->SetCellHSpacing(4);
    Table->SetCellVSpacing(4);
    Table->GetCell(1, 1)->SetItemTextRaw(0, "alpha beta");
    Data.AddItem("", std::move(Owned));
    F->Editor.AddTextNoTag("after", 0, 0);
    F->Show();
  }
  ~InplaceMouseTest() override {
    // The editor and its document go first, while the factory is still in place; clearing the
    // factory afterwards leaves no callback that refers to a destroyed fixture.
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  std::unique_ptr<TControlHost> MakeHost(TCustomControl& Editor, TCustomControl&) {
    auto Host = mvx::test::MakeCellEditorWindow(Editor);
    // A borrowed pointer: the host is owned by whoever receives the return value, and nothing here
    // resets CellHost when that window goes. Use it only while CellEditor() is not null.
    CellHost = Host.get();
    return Host;
  }

  // Asked of the table on each call and not kept, because the tests close and reopen the editor;
  // null while no cell is edited.
  TMVTableInplaceEdit* CellEditor() const { return Table->CellEditor(); }

  // The table's top-left corner in the view's viewport.
  QPoint Origin() { return TableOrigin(F->Editor.EditData(), *Table); }
  // A point of cell (Row, Col) in the view's viewport, Dx pixels right of the content's left.
  QPoint InCell(int32_t Row, int32_t Col, int32_t Dx = -1) {
    const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
    // A negative Dx, the default, means the middle of the cell's whole width. Otherwise Dx counts
    // from inside the left padding, so Dx = 0 is the first pixel of the content. The point's
    // height, 5 pixels below the top padding, is meant to hit the first line.
    const int32_t X = Dx < 0 ? Cell.Width / 2 : Table->CellHPadding() + Dx;
    return Origin() + QPoint(Cell.Left + X, Cell.Top + Table->CellVPadding() + 5);
  }
  // The same point in the cell editor's client coordinates.
  QPoint ToEditor(QPoint ViewPoint) const { return ViewPoint - QPoint(CellEditor()->Left(), CellEditor()->Top()); }

  // Button is the one that caused the event and Held the buttons down after it, as Qt reports
  // them: a press has the left button in both, a move has no Button, a release has nothing in
  // Held.
  static void Send(QWidget& Target, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    const QPointF Global = Target.mapToGlobal(QPointF(At));
    // The real cursor is moved too, so that code asking for the cursor position and code reading
    // the event agree on the point.
    QCursor::setPos(Global.toPoint());
    QMouseEvent Event(Type, QPointF(At), Global, Button, Held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so what is still missing afterwards was
    // posted and waits for processEvents. Several tests rely on that difference.
    QApplication::sendEvent(&Target, &Event);
  }
  void PressView(QPoint At) { Send(F->Viewport(), QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton); }
  // Presses, moves and releases in the cell editor's window (which holds the mouse), at points
  // of the view.
  void PressEditor(QPoint At) {
    // Needs an open editor: both the window and the conversion of the point are taken from it.
    Send(CellHost->Viewport(), QEvent::MouseButtonPress, ToEditor(At), Qt::LeftButton, Qt::LeftButton);
  }
  void MoveEditor(QPoint At) {
    Send(CellHost->Viewport(), QEvent::MouseMove, ToEditor(At), Qt::NoButton, Qt::LeftButton);
  }
  void ReleaseEditor(QPoint At) {
    Send(CellHost->Viewport(), QEvent::MouseButtonRelease, ToEditor(At), Qt::LeftButton, Qt::NoButton);
  }

  // The literals in the tests follow the order top, left, columns, rows. {0, 0, 3, 2} is therefore
  // three columns by two rows from the top-left cell, and {-1, -1, 0, 0} stands for no bounds.
  TRect4 Bounds(bool IncludeEditedCell) {
    TRect4 R{};
    if (!Table->GetNormalizedSelectionBounds(IncludeEditedCell, R.Top, R.Left, R.Cols, R.Rows))
      return {-1, -1, 0, 0};
    return R;
  }

  std::unique_ptr<TEditorFixture> F;
  // Owned by the document inside F, so it is valid only as long as F is.
  TMVTableItemInfo* Table = nullptr;
  TQtControlHost* CellHost = nullptr;  // the newest cell editor's window
};

TEST_F(InplaceMouseTest, ADragFromTheCellEditorSelectsCellsAndTheEditorClosesOnRelease) {
  Table->StartCellEditing(-1, 0, 0, true, false, false, true, false);
  ASSERT_NE(CellEditor(), nullptr);
  // Read before the press, as the colour to compare with once the drag has left the cell.
  const QColor EditorColor(QRgb(CellEditor()->Color()));
  PressEditor(InCell(0, 0));
  EXPECT_TRUE(Table->MouseSelecting) << "the press starts a selection of cells";
  MoveEditor(InCell(1, 1));
  MoveEditor(InCell(1, 2));
  EXPECT_TRUE(CellEditor()->SelectedLook()) << "the edited cell is shown as one of the selected";
  EXPECT_NE(QColor(QRgb(CellEditor()->Color())), EditorColor);
  ReleaseEditor(InCell(1, 2));
  EXPECT_FALSE(Table->MouseSelecting);
  ASSERT_NE(CellEditor(), nullptr) << "the editor goes through its posted message, not in its own handler";
  // Delivers the posted message that closes the editor. Closing it inside the release handler
  // would destroy the object whose handler is still running.
  QApplication::processEvents();
  EXPECT_EQ(CellEditor(), nullptr);
  // From (0, 0) to (1, 2) the drag spans rows 0-1 and columns 0-2.
  EXPECT_EQ(Bounds(false), (TRect4{0, 0, 3, 2}));
  EXPECT_TRUE(Table->HasMultiCellSelection());
}

TEST_F(InplaceMouseTest, ADragWithinTheEditedCellKeepsTheEditor) {
  Table->StartCellEditing(-1, 1, 1, true, false, false, true, false);
  ASSERT_NE(CellEditor(), nullptr);
  PressEditor(InCell(1, 1, 0));
  MoveEditor(InCell(1, 1, 20));
  ReleaseEditor(InCell(1, 1, 20));
  // A close posted by mistake would be delivered here, so the check for a living editor below
  // means something.
  QApplication::processEvents();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_FALSE(CellEditor()->SelectedLook());
  EXPECT_FALSE(Table->HasMultiCellSelection());
  EXPECT_TRUE(CellEditor()->EditData().SelectionExists(false, false)) << "the drag selected text in the cell";
}

TEST_F(InplaceMouseTest, ASecondPressSoonAfterTheOpeningClickIsADoubleClick) {
  struct TCase {
    int32_t Elapsed;  // milliseconds between the opening click and the second press
    bool WordSelected;
  };
  for (const TCase Case : {TCase{100, true}, TCase{600, false}}) {
    SCOPED_TRACE(Case.Elapsed);
    TSteppedClock Clock;
    // Installed before the opening click, so that both presses are timed by the stepped clock.
    // Clock is declared first and so outlives its use here.
    TScopedClock UseClock(Clock);
    // Closes the editor left by the previous case; otherwise the press on the view would not be an
    // opening click.
    Table->DestroyInplaceEditor(true);
    std::string DoubleClicked;
    TCustomMarrowView* Sender = nullptr;
    F->Editor.OnMVDblClick = [&](TCustomMarrowView& S, const std::string& Word, int32_t) {
      DoubleClicked = Word;
      Sender = &S;
    };
    // "beta" starts after six characters of 7 pixels.
    const QPoint OnBeta = InCell(1, 1, 6 * 7 + 10);
    // The point lies 6 * 7 + 10 = 52 pixels into the content, within the second letter of "beta"
    // (pixels 49 to 55).
    PressView(OnBeta);
    ASSERT_NE(CellEditor(), nullptr) << "the click opens the editor";
    // The editor opened during the press, so the release goes to its window and not to the view.
    ReleaseEditor(OnBeta);
    // The clock moves nowhere else, so the second press comes exactly 100 or 600 milliseconds
    // after the first.
    Clock.Advance(Case.Elapsed);
    PressEditor(OnBeta);
    ReleaseEditor(OnBeta);
    QApplication::processEvents();
    ASSERT_NE(CellEditor(), nullptr);
    TMVEditMVData& Data = CellEditor()->EditData();
    EXPECT_EQ(Data.SelectionExists(false, false), Case.WordSelected);
    EXPECT_EQ(DoubleClicked, Case.WordSelected ? "beta" : "");
    EXPECT_EQ(Sender, Case.WordSelected ? &F->Editor : nullptr) << "the root editor's event, through its record";
    if (Case.WordSelected)
      EXPECT_EQ(CellEditor()->StartClickTime(), 0u) << "a third press is no double click again";
  }
}

TEST_F(InplaceMouseTest, AClickInACellReachesTheRootEditorOnce) {
  int32_t Clicks = 0;
  TCustomControl* Sender = nullptr;
  F->Editor.OnClick = [&](TCustomControl& S) {
    ++Clicks;
    Sender = &S;
  };
  // The view gets the press and the new editor the release, so neither window is sent a whole
  // click; the root must still report exactly one.
  PressView(InCell(2, 0));
  ASSERT_NE(CellEditor(), nullptr);
  ReleaseEditor(InCell(2, 0));
  QApplication::processEvents();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Sender, &F->Editor) << "the root editor's own click, through the posted record";
}

TEST_F(InplaceMouseTest, TheCellEditorsEventsReachTheRootInItsCoordinates) {
  std::vector<std::string> Fired;
  const auto Point = [](int32_t X, int32_t Y) { return std::to_string(X) + "," + std::to_string(Y); };
  // A sender other than the root editor adds " elsewhere" to the entry, which makes the comparison
  // at the end fail.
  F->Editor.OnMVMouseDown = [&](TCustomMarrowView& S, TMouseButton, TShiftState, int32_t ItemNo, int32_t X,
                                int32_t Y) {
    Fired.push_back("down " + std::to_string(ItemNo) + " " + Point(X, Y) + (&S == &F->Editor ? "" : " elsewhere"));
  };
  F->Editor.OnMVMouseUp = [&](TCustomMarrowView& S, TMouseButton, TShiftState, int32_t ItemNo, int32_t X,
                              int32_t Y) {
    Fired.push_back("up " + std::to_string(ItemNo) + " " + Point(X, Y) + (&S == &F->Editor ? "" : " elsewhere"));
  };
  // The fixture's own address serves as the drag's source and target; it is only compared, to show
  // that the pointer arrives unchanged.
  F->Editor.OnDragDrop = [&](TCustomMarrowView&, void* Source, int32_t X, int32_t Y) {
    Fired.push_back(std::string("drop ") + (Source == this ? "" : "? ") + Point(X, Y));
  };
  F->Editor.OnEndDrag = [&](TCustomMarrowView&, void* Target, int32_t X, int32_t Y) {
    Fired.push_back(std::string("end drag ") + (Target == this ? "" : "? ") + Point(X, Y));
  };
  F->Editor.OnJump = [&](TCustomMarrowView& S, int32_t Id) {
    Fired.push_back("jump " + std::to_string(Id) + (&S == &F->Editor ? "" : " elsewhere"));
  };
  Table->StartCellEditing(-1, 2, 1, true, false, false, true, false);
  ASSERT_NE(CellEditor(), nullptr);
  const QPoint At = InCell(2, 1);
  PressEditor(At);
  ReleaseEditor(At);
  const QPoint Local = ToEditor(At);
  // The release ended the selection of cells the press began: the view around the table had it
  // too and fired the root's event itself.
  ASSERT_EQ(Fired.size(), 1u);
  // Drops the "up" that was fired directly. The "down" of the same left click is still in the
  // queue and will head the list below.
  Fired.clear();
  // These calls take the editor's coordinates, while the expected entries hold the view's, so the
  // conversion is tested as well.
  CellEditor()->DragDrop(this, Local.x(), Local.y());
  CellEditor()->DoEndDrag(this, Local.x(), Local.y());
  CellEditor()->InplaceData().DoJump(5);  // a hyperlink followed in the cell
  // A release of the right button is the editor's own.
  Send(CellHost->Viewport(), QEvent::MouseButtonPress, Local, Qt::RightButton, Qt::RightButton);
  Send(CellHost->Viewport(), QEvent::MouseButtonRelease, Local, Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(Fired.empty()) << "posted, not fired inside the cell editor's handling";
  QApplication::processEvents();
  const std::string Where = Point(At.x(), At.y());
  // The number is the table's place in the root document, not the number of an item inside the
  // cell.
  const std::string TableNo = std::to_string(F->Editor.EditData().GetItemNo(Table));
  // The records arrive in the order they were posted: the left press from before the clear, the
  // drop, the end of the drag, the jump, then the right button's press and release.
  EXPECT_EQ(Fired, (std::vector<std::string>{"down " + TableNo + " " + Where, "drop " + Where, "end drag " + Where,
                                             "jump 5", "down " + TableNo + " " + Where,
                                             "up " + TableNo + " " + Where}));
}

TEST_F(InplaceMouseTest, AClickThatOpensTheEditorTellsItsStylesOnce) {
  int32_t TextTold = 0;
  int32_t ParaTold = 0;
  F->Editor.OnCurTextStyleChanged = [&](TCustomMarrowViewEdit&) { ++TextTold; };
  F->Editor.OnCurParaStyleChanged = [&](TCustomMarrowViewEdit&) { ++ParaTold; };
  PressView(InCell(1, 1, 3));
  ASSERT_NE(CellEditor(), nullptr);
  ReleaseEditor(InCell(1, 1, 3));
  // Checked without processEvents, so the style notifications have to come during the click
  // itself.
  EXPECT_EQ(TextTold, 1);
  EXPECT_EQ(ParaTold, 1);
  // A press in the editor already open tells nothing of styles that stay.
  PressEditor(InCell(1, 1, 10));
  ReleaseEditor(InCell(1, 1, 10));
  EXPECT_EQ(TextTold, 1);
  EXPECT_EQ(ParaTold, 1);
}

TEST_F(InplaceMouseTest, TheEditorCannotBeClosedForTheTableWhileTheButtonIsHeldInIt) {
  Table->StartCellEditing(-1, 0, 1, true, false, false, true, false);
  ASSERT_NE(CellEditor(), nullptr);
  PressEditor(InCell(0, 1));
  try {
    Table->SuspendCellEditing();
    // Reached only if SuspendCellEditing returns normally, which would let the test pass without
    // the refusal it is about.
    ADD_FAILURE() << "no exception";
  } catch (const EMarrowViewError& Error) {
    EXPECT_EQ(Error.Message(), "Cannot destroy cell inplace editor at this time");
  }
  EXPECT_NE(CellEditor(), nullptr);
  ReleaseEditor(InCell(0, 1));
  Table->SuspendCellEditing();
  EXPECT_EQ(CellEditor(), nullptr) << "after the release the table may close it";
  // Resuming opens an editor again after the suspension closed it; the window is a new one, and
  // CellHost then points to it.
  Table->ResumeCellEditing();
  EXPECT_NE(CellEditor(), nullptr);
}

TEST_F(InplaceMouseTest, TheDocumentAroundTheTableScrollsTheCellsCaretIntoView) {
  Table->StartCellEditing(-1, 2, 0, true, false, false, true, false);
  ASSERT_NE(CellEditor(), nullptr);
  // Starting from an unscrolled view, a position above 0 at the end proves that the typing
  // scrolled the document.
  ASSERT_EQ(F->Editor.VPos(), 0);
  // The cell editor's own window has the keyboard.
  CellHost->Widget().activateWindow();
  // Keyboard focus takes effect only in an active window, so this wait must come before setFocus
  // and the key clicks.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&CellHost->Widget()));
  CellHost->Viewport().setFocus();
  // Lines typed into the cell until its caret lies below the view.
  for (int32_t Line = 0; Line < 30; ++Line)
    QTest::keyClick(&CellHost->Viewport(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(CellEditor(), nullptr);
  const TRect Caret = CellEditor()->CaretRect();
  // The caret's rectangle is relative to the cell editor, so the editor's Top is added to get view
  // coordinates: with Top at -200, a caret bottom of 350 lies at 150 in the view.
  const int32_t CaretBottom = CellEditor()->Top() + Caret.Bottom;
  EXPECT_GT(F->Editor.VPos(), 0);
  EXPECT_LE(CaretBottom, F->Editor.ClientHeight()) << "the caret shows in the view";
  EXPECT_GE(CellEditor()->Top() + Caret.Top, 0);
}

TEST_F(InplaceMouseTest, NormalizedSelectionBounds) {
  Table->MergeCells(1, 1, 2, 2, false);  // (1, 1) covers rows 1-2 and columns 1-2
  // Lays the document out again so that the cases work on the merged table.
  F->Editor.Format();
  struct TCase {
    const char* Name;
    std::function<void(InplaceMouseTest&)> Arrange;
    bool IncludeEditedCell;
    TRect4 Expected;
  };
  // The third argument of Select extends the columns and the fourth the rows: Select(0, 0, 1, 0)
  // gives two columns and one row. With (0, 0, 1, 1) the corner falls on the merged cell, and the
  // bounds grow to its full extent, 3 x 3. The first case asks for the edited cell too, so it must
  // run before the cases that open an editor.
  const TCase Cases[] = {
      {"nothing selected", [](InplaceMouseTest&) {}, true, {-1, -1, 0, 0}},
      {"a rectangle", [](InplaceMouseTest& T) { T.Table->Select(0, 0, 1, 0); }, false, {0, 0, 2, 1}},
      {"a corner on a merged cell", [](InplaceMouseTest& T) { T.Table->Select(0, 0, 1, 1); }, false, {0, 0, 3, 3}},
      {"an anchor without a selection of several cells",
       [](InplaceMouseTest& T) {
         // Sets the anchor and offsets directly and leaves TableState alone: offsets without the
         // mark of several cells do not count as a selection.
         T.Table->SelStartRow = T.Table->SelStartCol = 0;
         T.Table->SelRowOffs = T.Table->SelColOffs = 1;
       },
       false,
       {-1, -1, 0, 0}},
      {"the edited merged cell",
       [](InplaceMouseTest& T) { T.Table->StartCellEditing(-1, 1, 1, true, false, false, true, false); }, true,
       {1, 1, 2, 2}},
      {"the edited cell not asked for",
       [](InplaceMouseTest& T) { T.Table->StartCellEditing(-1, 0, 2, true, false, false, true, false); }, false,
       {-1, -1, 0, 0}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->ClearCellSelection();
    Case.Arrange(*this);
    EXPECT_EQ(Bounds(Case.IncludeEditedCell), Case.Expected);
  }
}

TEST_F(InplaceMouseTest, AMarkOfSeveralCellsWithoutAnAnchorIsRepaired) {
  // Builds a contradictory state by hand: marked as several cells and being selected by mouse, yet
  // with no starting cell.
  Table->TableState |= mvtsMultiCellSel;
  Table->SelStartRow = Table->SelStartCol = -1;
  Table->MouseSelecting = true;
  // This call is also what does the repair, so it has to come before the two checks that the mark
  // and the mouse selection are gone.
  EXPECT_EQ(Bounds(false), (TRect4{-1, -1, 0, 0}));
  EXPECT_FALSE(Table->HasMultiCellSelection());
  EXPECT_FALSE(Table->MouseSelecting);
}

}  // namespace
}  // namespace mvx::test
