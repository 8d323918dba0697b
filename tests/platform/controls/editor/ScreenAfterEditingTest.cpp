// What a shown editor leaves on the screen after each keystroke of a user's session: the window
// repaints only what changed (the lines of an edit, the caret's old and new places, the strip a
// scroll uncovers), and the pixels read back from the screen equal a whole new paint of it.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "tests/support/EditorFixture.h"

namespace {

// One keystroke: a key with its modifiers, or a character typed (Key 0); or a turn of the
// mouse wheel by Char notches (Key 1).
struct TStroke {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  char Char;
};
constexpr Qt::Key Wheel = Qt::Key(1);

struct TSessionStep {
  const char* Name;
  std::vector<TStroke> Strokes;
};

std::vector<TStroke> Typed(const std::string& Text) {
  std::vector<TStroke> Strokes;
  for (const char C : Text)
    Strokes.push_back({Qt::Key(0), Qt::NoModifier, C});
  return Strokes;
}

std::vector<TStroke> Key(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, int Times = 1) {
  return std::vector<TStroke>(size_t(Times), TStroke{Key, Modifiers, 0});
}

// The caret starts at the start of the document, whose paragraphs take one or two lines of the
// 320 x 200 view; each step goes on from where the one before left the caret.
const TSessionStep Session[] = {
    {"a character typed", Typed("x")},
    {"words typed until the paragraph takes a second line", Typed("and words that fill the line ")},
    {"the new line taken away again", Key(Qt::Key_Backspace, Qt::NoModifier, 12)},
    {"a new paragraph", Key(Qt::Key_Return)},
    {"the caret a line down and right",
     {TStroke{Qt::Key_Down, Qt::NoModifier, 0}, TStroke{Qt::Key_Right, Qt::NoModifier, 0}}},
    {"a selection made with Shift", Key(Qt::Key_Right, Qt::ShiftModifier, 4)},
    {"the selection typed over", Typed("y")},
    {"the caret down past the bottom (the view scrolls by lines)", Key(Qt::Key_Down, Qt::NoModifier, 18)},
    {"the wheel turned down (the caret goes with the text)", {TStroke{Wheel, Qt::NoModifier, -2}}},
    {"the wheel turned further, the caret out of view", {TStroke{Wheel, Qt::NoModifier, -8}}},
    {"the wheel turned back up", {TStroke{Wheel, Qt::NoModifier, 9}}},
    {"a page down (the view scrolls)", Key(Qt::Key_PageDown)},
    {"typing after the scroll", Typed("z z z")},
    {"the end of the document", Key(Qt::Key_End, Qt::ControlModifier)},
    {"a line added at the end", Typed(" and more words for another line of text")},
    {"back to the start", Key(Qt::Key_Home, Qt::ControlModifier)},
    {"undone", Key(Qt::Key_Z, Qt::ControlModifier, 3)},
};

class ScreenAfterEditing : public testing::Test {
protected:
  ScreenAfterEditing() {
    // A caret that blinks could change between the two pictures compared.
    SavedFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    std::vector<std::string> Paragraphs;
    for (int I = 0; I < 40; ++I)
      Paragraphs.push_back(I % 3 == 0 ? "Paragraph " + std::to_string(I) + " is long enough for two lines of text"
                                      : "Paragraph " + std::to_string(I));
    F.SetParagraphs(Paragraphs);
    F.Show();
  }
  ~ScreenAfterEditing() override { QGuiApplication::styleHints()->setCursorFlashTime(SavedFlashTime); }

  // What the screen shows of the viewport once the event loop has done the pending paints.
  QImage Screen() {
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget& Window = *F.Widget().window();
    const QPoint At = F.Viewport().mapTo(&Window, QPoint(0, 0));
    return Window.screen()
        ->grabWindow(Window.winId(), At.x(), At.y(), F.Viewport().width(), F.Viewport().height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The viewport painted whole, now.
  QImage Fresh() { return F.Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  mvx::test::TEditorFixture F{320, 200};
  int SavedFlashTime = 0;
};

TEST_F(ScreenAfterEditing, TheScreenShowsWhatAWholePaintShows) {
  ASSERT_EQ(Screen(), Fresh());
  TMVEditMVData& Data = F.Editor.EditData();
  bool Scrolled = false, LinesChanged = false;
  int32_t LinesBefore = Data.DrawItems.Count();
  for (const TSessionStep& Step : Session) {
    SCOPED_TRACE(Step.Name);
    for (const TStroke& S : Step.Strokes) {
      if (S.Key == 0) {
        QTest::keyClick(&F.Widget(), S.Char);
      } else if (S.Key == Wheel) {
        const QPointF At(50, 50);
        QWheelEvent Turn(At, F.Viewport().mapToGlobal(At), QPoint(), QPoint(0, 120 * S.Char), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&F.Viewport(), &Turn);
      } else {
        QTest::keyClick(&F.Widget(), S.Key, S.Modifiers);
      }
    }
    const QImage Shown = Screen();
    const QImage Whole = Fresh();
    ASSERT_EQ(Shown.size(), Whole.size());
    int Different = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
      for (int X = 0; X < Shown.width(); ++X)
        Different += Shown.pixel(X, Y) != Whole.pixel(X, Y);
    EXPECT_EQ(Different, 0);
    const int32_t Lines = Data.DrawItems.Count();
    Scrolled = Scrolled || Data.GetVScrollPos() > 0;
    LinesChanged = LinesChanged || Lines != LinesBefore;
    LinesBefore = Lines;
  }
  // The session did what its steps say: lines came and went, the view scrolled.
  EXPECT_TRUE(Scrolled);
  EXPECT_TRUE(LinesChanged);
}

}  // namespace
