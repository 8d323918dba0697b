// Keyboard focus among the items of a viewer on a real widget (offscreen platform): Tab and
// Shift+Tab walk the hyperlinks and leave for the form's other controls at the ends, Enter runs
// the focused hyperlink, a click leaves the items alone, and the focused item wears a frame.
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "platform/controls/QtHost.h"

namespace {

using namespace mvx::viewertest;

// A form of a line edit and the viewer, in that tab order. The document: plain text, a link,
// plain text, a link (items 1 and 3 take the focus).
struct WidgetFocusFixture : testing::Test {
  WidgetFocusFixture() {
    PrepareSheet(Sheet);
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 320, 120);
    View.SetFirstJumpNo(100);
    View.AddTextNoTag("Plain text first ", 0, 0);
    View.AddTextNoTag("first link", JumpStyle, -1);
    View.AddTextNoTag(" and then ", 0, -1);
    View.AddTextNoTag("second link", JumpStyle, -1);
    View.OnJump = [this](TCustomMarrowView&, int32_t Id) { Jumps.push_back(Id); };

    Form = std::make_unique<QWidget>();
    auto* Layout = new QHBoxLayout(Form.get());
    Edit = new QLineEdit(Form.get());
    Layout->addWidget(Edit);
    Host = std::make_unique<TQtControlHost>(View, Form.get());
    Layout->addWidget(&Host->Widget());
    Form->resize(480, 140);
    Form->show();
    Form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    View.Format();
    Edit->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }

  ~WidgetFocusFixture() override {
    Host.reset();
    Form.reset();
  }

  void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), K, Modifiers);
    QApplication::processEvents();
  }

  bool ViewerFocused() const { return QApplication::focusWidget() == &Host->Widget(); }

  QPoint PointOfItem(int32_t ItemNo) {
    TMarrowViewMVData& Data = View.MVData();
    const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)];
    return QPoint(D.Left + D.Width / 2 - Data.GetHScrollPos(), D.Top + D.Height / 2 - Data.GetVScrollPos());
  }

  QImage Shown() const {
    QApplication::processEvents();
    QWidget& Viewport = Host->Viewport();
    const QPoint Origin = Viewport.mapTo(Form.get(), QPoint(0, 0));
    return Form->screen()
        ->grabWindow(Form->winId(), Origin.x(), Origin.y(), Viewport.width(), Viewport.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  TMVStyle Sheet;
  TMarrowView View;
  std::vector<int32_t> Jumps;
  std::unique_ptr<QWidget> Form;
  QLineEdit* Edit = nullptr;  // owned by Form
  std::unique_ptr<TQtControlHost> Host;
};

TEST_F(WidgetFocusFixture, TabWalksTheLinksAndLeavesForTheFormsNextControl) {
  TMarrowViewMVData& Data = View.MVData();
  Key(Qt::Key_Tab);  // from the line edit into the viewer: the first link
  ASSERT_TRUE(ViewerFocused());
  EXPECT_EQ(Data.FocusedItemNo, 1);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Data.FocusedItemNo, 3);
  Key(Qt::Key_Tab);  // past the last link: the line edit
  EXPECT_EQ(QApplication::focusWidget(), Edit);
  EXPECT_EQ(Data.FocusedItemNo, -1);

  Key(Qt::Key_Backtab, Qt::ShiftModifier);  // back into the viewer: the last link
  ASSERT_TRUE(ViewerFocused());
  EXPECT_EQ(Data.FocusedItemNo, 3);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Data.FocusedItemNo, 1);
  EXPECT_TRUE(Jumps.empty());
}

TEST_F(WidgetFocusFixture, EnterRunsTheFocusedLink) {
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Return);
  EXPECT_EQ(Jumps, std::vector<int32_t>{101});
}

TEST_F(WidgetFocusFixture, CtrlTabMovesOnlyWithItsNavigation) {
  struct Case {
    TMVTabNavigationType Navigation;
    Qt::KeyboardModifiers Modifiers;
    int32_t Focused;  // after the key, pressed in the focused viewer
  };
  const Case Cases[] = {
      {mvtnTab, Qt::NoModifier, 1},      {mvtnTab, Qt::ControlModifier, -1},
      {mvtnCtrlTab, Qt::NoModifier, -1}, {mvtnCtrlTab, Qt::ControlModifier, 1},
      {mvtnTab, Qt::AltModifier, -1},    {mvtnNone, Qt::NoModifier, -1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Navigation << " " << int(C.Modifiers));
    View.SetTabNavigation(C.Navigation);
    View.Deselect();
    Host->Widget().setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(ViewerFocused());
    ASSERT_EQ(View.MVData().FocusedItemNo, -1);
    QTest::keyClick(&Host->Widget(), Qt::Key_Tab, C.Modifiers);
    EXPECT_EQ(View.MVData().FocusedItemNo, C.Focused);
  }
}

TEST_F(WidgetFocusFixture, AClickGivesTheWindowTheFocusButNoItem) {
  QTest::mouseClick(&Host->Viewport(), Qt::LeftButton, Qt::NoModifier, PointOfItem(0));
  QApplication::processEvents();
  ASSERT_TRUE(ViewerFocused());
  EXPECT_EQ(View.MVData().FocusedItemNo, -1);
  // The click's state does not outlive the click: Tab in the view moves to the first link.
  Key(Qt::Key_Tab);
  EXPECT_EQ(View.MVData().FocusedItemNo, 1);
  // Leaving and coming back by Tab still focuses an item.
  Edit->setFocus(Qt::MouseFocusReason);
  View.Deselect();
  QApplication::processEvents();
  Key(Qt::Key_Tab);
  EXPECT_EQ(View.MVData().FocusedItemNo, 1);
}

// The frame is a dotted XOR line one pixel outside the item's box: it shows in the window and
// nowhere else, and goes when the focus leaves the item.
TEST_F(WidgetFocusFixture, TheFocusedItemWearsAFrameInTheWindow) {
  const QImage Before = Shown();
  Key(Qt::Key_Tab);
  const QImage Framed = Shown();
  TMarrowViewMVData& Data = View.MVData();
  const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(1)];
  const int32_t Top = D.Top - Data.GetVScrollPos() - 1;
  const int32_t Left = D.Left - Data.GetHScrollPos() - 1;
  const int32_t Right = D.Left + D.Width - Data.GetHScrollPos();
  int32_t OnFrame = 0;
  int32_t Elsewhere = 0;
  for (int32_t Y = 0; Y < Framed.height(); ++Y)
    for (int32_t X = 0; X < Framed.width(); ++X) {
      if (Framed.pixel(X, Y) == Before.pixel(X, Y))
        continue;
      const bool FrameRow = (Y == Top || Y == Top + D.Height + 1) && X >= Left && X <= Right;
      const bool FrameColumn = (X == Left || X == Right) && Y >= Top && Y <= Top + D.Height + 1;
      (FrameRow || FrameColumn ? OnFrame : Elsewhere) += 1;
    }
  EXPECT_GT(OnFrame, D.Width / 2);
  EXPECT_EQ(Elsewhere, 0);

  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);  // to the line edit
  EXPECT_EQ(Shown(), Before);
}

}  // namespace
