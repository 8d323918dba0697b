// A table's cell editor in a real widget without any window factory: the editor's window is a
// child of the view's viewport standing exactly over its cell (also after the view scrolled or
// the table was laid out again), without scroll bars of its own, and takes the keys; what was
// typed stays in the cell when the editor closes.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

// QRects in failure messages.
static void PrintTo(const QRect& R, std::ostream* Out) {
  *Out << R.x() << "," << R.y() << " " << R.width() << "x" << R.height();
}

namespace {

using mvx::test::FixedCharWidth;
using mvx::test::TEditorFixture;

QImage Grab(QWidget& Widget) {
  QApplication::processEvents();
  return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// "before", a 2 x 2 table with "one" in its first cell, and "after", each a paragraph, in an
// editor tall enough to scroll.
class CellEditorPlacementTest : public testing::Test {
public:
  CellEditorPlacementTest() {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    mvx::RegisterTableItemType();
    F->Sheet.SetSelectionMode(mvsmChar);
    F->SetParagraphs({"before"});
    Table = &mvx::test::AppendTable(F->Editor.EditData(), 2, 2);
    Table->SetCellPadding(3);
    Table->GetCell(0, 0)->SetItemTextRaw(0, "one");
    for (int I = 0; I < 30; ++I)
      F->Editor.AddTextNoTag("after " + std::to_string(I), 0, 0);
    F->Editor.Format();
    F->Show();
  }

  TMVEditMVData& Data() const { return F->Editor.EditData(); }
  TMVTableInplaceEdit* CellEditor() const { return Table->CellEditor(); }
  TQtControlHost* CellHost() const {
    return CellEditor() != nullptr ? dynamic_cast<TQtControlHost*>(CellEditor()->Host()) : nullptr;
  }
  QWindow& Window() const { return *F->Widget().window()->windowHandle(); }
  QPoint InWindow(QPoint P) const { return F->Viewport().mapTo(F->Viewport().window(), P); }

  // Where cell (Row, Col) stands in the view now (its content's top by its alignment).
  QRect CellInView(int32_t Row, int32_t Col) {
    int32_t Left = 0, Top = 0;
    EXPECT_TRUE(Data().GetItemClientCoords(1, Left, Top));
    const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
    const int32_t VOffset = std::max(0, Cell.GetVAlignOffset());
    return QRect(Left + Cell.Left, Top + Cell.Top + VOffset, Cell.Width, Cell.Height - VOffset);
  }
  void Click(QPoint P) {
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, InWindow(P));
    QApplication::processEvents();
  }
  static void Key(Qt::Key Which) {
    QTest::keyClick(QApplication::focusWidget(), Which);
    QApplication::processEvents();
  }
  static void Type(const char* Text) {
    QTest::keyClicks(QApplication::focusWidget(), Text);
    QApplication::processEvents();
  }

  std::unique_ptr<TEditorFixture> F = std::make_unique<TEditorFixture>(320, 200);
  TMVTableItemInfo* Table = nullptr;
};

// However it opens, the editor's window is a child of the viewport at its cell's rectangle,
// shown, with the keyboard focus and no scroll bar (its client area is the whole window).
TEST_F(CellEditorPlacementTest, TheEditorsWindowStandsOverItsCell) {
  struct TCase {
    const char* Name;
    std::function<void(CellEditorPlacementTest& T)> Open;
    int32_t Row, Col;
  };
  const TCase Cases[] = {
      {"arrowing down into the table",
       [](CellEditorPlacementTest& T) {
         T.Click(
             QPoint(T.CellInView(0, 0).left() + 2, T.CellInView(0, 0).top() - 6));  // on "before"
         Key(Qt::Key_Down);
       },
       0, 0},
      {"arrowing up into the table",
       [](CellEditorPlacementTest& T) {
         T.Click(QPoint(T.CellInView(1, 1).left() + 2,
                        T.CellInView(1, 1).bottom() + 8));  // on "after 0"
         Key(Qt::Key_Up);
       },
       1, 0},
      {"a click in a cell",
       [](CellEditorPlacementTest& T) { T.Click(T.CellInView(1, 1).center()); }, 1, 1},
      {"a click in a cell of a scrolled view",
       [](CellEditorPlacementTest& T) {
         T.F->Host->Widget().verticalScrollBar()->setValue(1);
         QApplication::processEvents();
         T.Click(T.CellInView(1, 0).center());
       },
       1, 0},
      {"the program editing a cell", [](CellEditorPlacementTest& T) { T.Table->EditCell(0, 1); }, 0,
       1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Open(*this);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(CellEditor()->Cell(), Table->GetCell(Case.Row, Case.Col));
    TQtControlHost* Host = CellHost();
    ASSERT_NE(Host, nullptr);
    EXPECT_EQ(Host->Widget().parentWidget(), &F->Viewport());
    EXPECT_EQ(Host->Widget().geometry(), CellInView(Case.Row, Case.Col));
    EXPECT_TRUE(Host->Widget().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &Host->Widget());
    EXPECT_FALSE(Host->Widget().verticalScrollBar()->isVisible());
    EXPECT_FALSE(Host->Widget().horizontalScrollBar()->isVisible());
    EXPECT_EQ(Host->Viewport().size(), Host->Widget().size());
    EXPECT_EQ(CellEditor()->ClientWidth(), CellEditor()->Width());
    Table->DestroyInplaceEditor(true);
    F->Host->Widget().verticalScrollBar()->setValue(0);
  }
}

// The view scrolled by its bar moves the editor's window with the cell, also after typing made
// the cell wider (the table laid out again placed the editor anew).
TEST_F(CellEditorPlacementTest, TheEditorsWindowMovesWithItsCell) {
  Click(CellInView(0, 0).center());
  ASSERT_NE(CellHost(), nullptr);
  QWidget& Window = CellHost()->Widget();
  const QRect Opened = Window.geometry();
  F->Host->Widget().verticalScrollBar()->setValue(2);
  QApplication::processEvents();
  ASSERT_GT(Data().GetVScrollPos(), 0);
  EXPECT_EQ(Window.geometry(), CellInView(0, 0));
  EXPECT_EQ(Window.geometry(), Opened.translated(0, -Data().GetVScrollPos()));
  Type("wider text");
  EXPECT_EQ(Window.geometry(), CellInView(0, 0));
  EXPECT_GT(Window.width(), Opened.width());
  F->Host->Widget().verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  EXPECT_EQ(Window.geometry(), CellInView(0, 0));
  EXPECT_EQ(Window.y(), Opened.y());
}

// A middle-aligned cell beside a taller one: lines typed into it move its content, and so the
// editor, up; scrolling then moves the editor from where it stands now.
TEST_F(CellEditorPlacementTest, TheEditorsWindowMovesWithItsCellAfterItMovedInIt) {
  TMVTableCellData& Tall = *Table->GetCell(1, 1);
  Tall.SetItemTextRaw(0, "one");
  Tall.AddTextNoTag("two", 0, 0);
  Tall.AddTextNoTag("three", 0, 0);
  Table->GetCell(1, 0)->SetVAlign(mvcMiddle);
  Table->MarkChanged();
  F->Editor.Format();
  Click(CellInView(1, 0).center());
  ASSERT_NE(CellHost(), nullptr);
  QWidget& Window = CellHost()->Widget();
  const QRect Opened = Window.geometry();
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  ASSERT_LT(Window.y(), Opened.y()) << "the content grew to the cell's height";
  EXPECT_EQ(Window.geometry(), CellInView(1, 0));
  F->Host->Widget().verticalScrollBar()->setValue(2);
  QApplication::processEvents();
  ASSERT_GT(Data().GetVScrollPos(), 0);
  EXPECT_EQ(Window.geometry(), CellInView(1, 0));
}

// Keys go to the cell, not to the document around the table; left (Tab to the next cell), the
// cell shows what was typed, drawn where the editor drew it (inside the cell's grid line, which
// the editor covers).
TEST_F(CellEditorPlacementTest, TypingGoesIntoTheCellAndStaysThere) {
  const std::string Around = F->Text();
  Click(QPoint(CellInView(0, 0).left() + 2, CellInView(0, 0).top() - 6));
  Key(Qt::Key_Down);
  ASSERT_NE(CellEditor(), nullptr);
  Key(Qt::Key_End);
  Type("ly");
  EXPECT_EQ(CellEditor()->EditData().GetItemTextRaw(0), "onely");
  EXPECT_EQ(F->Text(), Around);
  const QRect Cell = CellInView(0, 0);
  const int32_t CaretX = Cell.left() + CellEditor()->CaretRect().Left;
  const QImage Editing = Grab(F->Viewport());
  Key(Qt::Key_Tab);
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(CellEditor()->Cell(), Table->GetCell(0, 1));
  EXPECT_EQ(Table->GetCell(0, 0)->GetItemTextRaw(0), "onely");
  ASSERT_EQ(CellInView(0, 0), Cell);
  const QImage Left = Grab(F->Viewport());
  const QRect Inside = Cell.adjusted(1, 1, -1, -1);
  int32_t Differing = 0, Dark = 0;
  for (int32_t Y = Inside.top(); Y <= Inside.bottom(); ++Y)
    for (int32_t X = Inside.left(); X <= Inside.right(); ++X) {
      if (X == CaretX)
        continue;
      Differing += Editing.pixel(X, Y) != Left.pixel(X, Y);
      Dark += qGray(Left.pixel(X, Y)) < 128;
    }
  EXPECT_EQ(Differing, 0);
  EXPECT_GT(Dark, 5 * 10) << "the five letters";
}

// A cell opened by the program while the caret stays on another paragraph: typing that widens
// the cell lays the table out again, as a fresh layout of the document would.
TEST_F(CellEditorPlacementTest, TypingThatWidensTheCellLaysTheTableOutAgain) {
  Click(QPoint(CellInView(0, 0).left() + 2, CellInView(0, 0).top() - 6));
  Table->EditCell(0, 0);
  ASSERT_NE(CellEditor(), nullptr);
  Type(" much wider");
  const int32_t Typed = Table->GetCell(0, 0)->Width;
  EXPECT_EQ(CellHost()->Widget().width(), Typed);
  Table->DestroyInplaceEditor(true);
  F->Editor.Format();
  EXPECT_EQ(Table->GetCell(0, 0)->Width, Typed);
  EXPECT_GT(Typed, Table->GetCell(0, 1)->Width);
}

}  // namespace
