// The caret after undo and redo on the editor's widget: whatever asks for the undo (the
// editor's operation a menu calls, its message, Ctrl+Z), the caret is drawn where the editor
// says it stands, on the line it went back to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

#include "engine/edit/EditMVData.h"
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

// Where the view with the caret differs from the view without it.
QRect DrawnCaret(TEditorFixture& F) {
  const QImage Shown = Grab(F.Viewport());
  F.Editor.HideCaret();
  const QImage Hidden = Grab(F.Viewport());
  F.Editor.ShowCaret();
  QRect Differing;
  for (int32_t Y = 0; Y < Shown.height(); ++Y)
    for (int32_t X = 0; X < Shown.width(); ++X)
      if (Shown.pixel(X, Y) != Hidden.pixel(X, Y))
        Differing |= QRect(X, Y, 1, 1);
  return Differing;
}

// The line of the caret's draw item in the view.
QRect CaretLine(TEditorFixture& F) {
  TMVEditMVData& Data = F.Editor.EditData();
  const TMVDrawLineInfo& D = *Data.DrawItems[Data.CaretDrawItem];
  return QRect(0, D.Top - Data.GetVScrollPos(), F.Viewport().width(), D.Height);
}

TEST(EditorUndoCaret, TheCaretIsDrawnWhereTheUndoLeftIt) {
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  struct TCase {
    const char* Name;
    std::function<void(TEditorFixture& F)> Undo;
  };
  const TCase Cases[] = {
      {"the editor's Undo", [](TEditorFixture& F) { F.Editor.Undo(); }},
      {"the undo message", [](TEditorFixture& F) { F.Editor.WMUndo(); }},
      {"Ctrl+Z",
       [](TEditorFixture& F) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditorFixture F(320, 200);
    F.SetParagraphs({"Hello world", "Second"});
    F.Show();
    // A new paragraph typed after "Hello world".
    TMVEditMVData& Data = F.Editor.EditData();
    const int32_t Left = Data.DrawItems[0]->Left;
    const QPoint PastTheEnd(Left + Data.DrawItems[0]->Width + 20, Data.DrawItems[0]->Top + 5);
    QTest::mouseClick(F.Widget().windowHandle(), Qt::LeftButton, {},
                      F.Viewport().mapTo(&F.Widget(), PastTheEnd));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "new");
    ASSERT_EQ(F.Text(), "Hello world\nnew\nSecond\n");
    while (F.Editor.GetUndoType() != 0) {
      Case.Undo(F);
      const QRect Caret = DrawnCaret(F);
      const TRect Told = F.Editor.CaretRect();
      EXPECT_EQ(Caret, QRect(Told.Left, Told.Top, Told.Width(), Told.Height()));
      EXPECT_TRUE(CaretLine(F).contains(Caret.center())) << "drawn on the caret's line";
    }
    EXPECT_EQ(F.Text(), "Hello world\nSecond\n");
    EXPECT_EQ(F.CaretItemNo(), 0);
    EXPECT_EQ(F.CaretOffset(), 12);
    const QRect Caret = DrawnCaret(F);
    EXPECT_EQ(Caret.left(), Left + 11 * FixedCharWidth);
    EXPECT_TRUE(CaretLine(F).contains(Caret.center()));
    // And back: the caret follows the redone text.
    F.Editor.Redo();
    EXPECT_EQ(F.Text(), "Hello world\n\nSecond\n");
    EXPECT_TRUE(CaretLine(F).contains(DrawnCaret(F).center()));
    EXPECT_EQ(F.CaretItemNo(), 1);
  }
}

}  // namespace
