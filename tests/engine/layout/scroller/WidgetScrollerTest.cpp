// TMVScroller on a real widget (offscreen platform): wheel, keys and the scroll bars move the
// view to the expected positions, and the window shows the document at that position, the
// moved pixels and the repainted strip together.
#include <functional>
#include <memory>
#include <string>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "StripeScroller.h"
#include "platform/controls/QtHost.h"

namespace {

using mvx::test::TStripeScroller;

constexpr int32_t DocWidth = 1000;
// More units than 16 bits can count, so the tests can reach positions above 65535.
constexpr int32_t DocUnits = 100000;  // a million pixels

// Hosts a bordered scroller in a shown, active window with both scroll bars. Helpers send input to
// the viewport or the bars and grab the resulting pixels, so each test can compare position, bar
// and picture.
struct WidgetScrollerFixture : testing::Test {
  WidgetScrollerFixture() {
    Scroller.SetBorderStyle(bsSingle);
    Scroller.SetBounds(0, 0, 240, 160);
    Host = std::make_unique<TQtControlHost>(Scroller);
    Host->Widget().show();
    Host->Widget().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Host->Widget()));
    // Showing the bars makes the client smaller; the second call sees the final size.
    Scroller.UpdateScrollBars(DocWidth, DocUnits, true, true);
    Scroller.UpdateScrollBars(DocWidth, DocUnits, true, true);
    QApplication::processEvents();
  }

  QWidget& Viewport() const { return Host->Viewport(); }
  QScrollBar& VBar() const { return *Host->Widget().verticalScrollBar(); }
  QScrollBar& HBar() const { return *Host->Widget().horizontalScrollBar(); }
  // Whole units that fit the client height. A partly visible unit is not counted, so the last
  // position, DocUnits - Page(), still shows the final unit in full.
  int32_t Page() const { return Scroller.ClientHeight() / Scroller.VSmallStep(); }

  // Sends the event straight to the viewport and returns once it is handled. A Delta of 120 is one
  // notch of a usual wheel; positive values scroll up.
  void Wheel(int Delta) {
    const QPointF At(20, 20);
    QWheelEvent Event(At, Viewport().mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Viewport(), &Event);
  }
  // What the screen shows of the client area once pending paints are done.
  QImage Shown() const {
    // Pending paints must run first, or the grab would show the pixels of the position before.
    QApplication::processEvents();
    // The grab covers the whole top-level window, so the viewport's corner is mapped into that
    // window's coordinates to leave out the border and the bars.
    const QPoint Origin = Viewport().mapTo(Host->Widget().window(), QPoint(0, 0));
    return Host->Widget()
        .screen()
        ->grabWindow(Host->Widget().window()->winId(), Origin.x(), Origin.y(), Viewport().width(),
                     Viewport().height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Declared before Host, which is built on it, so the host is destroyed first.
  TStripeScroller Scroller;
  std::unique_ptr<TQtControlHost> Host;
};

TEST_F(WidgetScrollerFixture, TheWindowShowsTheDocumentAtItsPosition) {
  EXPECT_EQ(Host->Widget().frameWidth(), 1);  // the themed border: one plain line
  EXPECT_TRUE(VBar().isVisible());
  EXPECT_TRUE(HBar().isVisible());
  // The bar counts scroll units, not pixels, and its maximum is the last top position rather than
  // the document's length.
  EXPECT_EQ(VBar().maximum(), DocUnits - Page());
  EXPECT_EQ(Shown(),
            mvx::test::StripesImage(Scroller.ClientWidth(), Scroller.ClientHeight(), 0, 0, 10));
}

TEST_F(WidgetScrollerFixture, WheelKeysAndScrollBarsMoveTheView) {
  const int32_t Last = DocUnits - Page();
  struct TStep {
    const char* Name;
    std::function<void()> Act;
    int32_t VPos;
    int32_t HPos;
  };
  // The steps are cumulative: each expected position builds on the one before, so reordering or
  // removing a step changes those after it. A wheel notch moves two units, a line step one, and
  // the right arrow ten pixels. Vertical positions are in units, horizontal ones in pixels.
  const TStep Steps[] = {
      {"wheel down", [&] { Wheel(-120); }, 2, 0},
      {"key down", [&] { QTest::keyClick(&Host->Widget(), Qt::Key_Down); }, 3, 0},
      {"page down key", [&] { QTest::keyClick(&Host->Widget(), Qt::Key_PageDown); }, 3 + Page(), 0},
      {"end", [&] { QTest::keyClick(&Host->Widget(), Qt::Key_End); }, Last, 0},
      {"wheel up", [&] { Wheel(120); }, Last - 2, 0},
      {"home", [&] { QTest::keyClick(&Host->Widget(), Qt::Key_Home); }, 0, 0},
      {"key right", [&] { QTest::keyClick(&Host->Widget(), Qt::Key_Right); }, 0, 10},
      {"line down arrow", [&] { VBar().triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 1,
       10},
      {"page below the thumb", [&] { VBar().triggerAction(QAbstractSlider::SliderPageStepAdd); },
       1 + Page(), 10},
      {"bottom", [&] { VBar().triggerAction(QAbstractSlider::SliderToMaximum); }, Last, 10},
      {"top", [&] { VBar().triggerAction(QAbstractSlider::SliderToMinimum); }, 0, 10},
      {"thumb dragged past 65535",
       [&] {
         // Pressing the slider before moving it makes this a drag; releasing it in the next step
         // must not move the view again.
         VBar().setSliderDown(true);
         VBar().setSliderPosition(70003);
       },
       70003, 10},
      {"thumb released", [&] { VBar().setSliderDown(false); }, 70003, 10},
      {"page right", [&] { HBar().triggerAction(QAbstractSlider::SliderPageStepAdd); }, 70003,
       10 + Scroller.ClientWidth()},
      {"line up arrow", [&] { VBar().triggerAction(QAbstractSlider::SliderSingleStepSub); }, 70002,
       10 + Scroller.ClientWidth()},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Act();
    EXPECT_EQ(Scroller.VPos(), Step.VPos);
    EXPECT_EQ(Scroller.HPos(), Step.HPos);
    // The bar has to follow moves made by wheel and keys as well as its own.
    EXPECT_EQ(VBar().value(), Step.VPos);
    // VPos is in units of ten pixels, while the pattern takes pixels, hence the factor.
    EXPECT_EQ(Shown(), mvx::test::StripesImage(Scroller.ClientWidth(), Scroller.ClientHeight(),
                                               Step.HPos, Step.VPos * 10, 10));
  }
}

TEST_F(WidgetScrollerFixture, ADraggedThumbWithoutTrackingMovesTheViewOnRelease) {
  Scroller.SetTracking(false);
  // While the slider is down, Qt keeps its position apart from its value. Without tracking the
  // view stays at 0 until the release commits 66000, which is pixel row 660000.
  VBar().setSliderDown(true);
  VBar().setSliderPosition(66000);
  EXPECT_EQ(Scroller.VPos(), 0);
  EXPECT_EQ(VBar().sliderPosition(), 66000);  // the thumb stays under the mouse
  VBar().setSliderDown(false);
  EXPECT_EQ(Scroller.VPos(), 66000);
  EXPECT_EQ(Shown(), mvx::test::StripesImage(Scroller.ClientWidth(), Scroller.ClientHeight(), 0,
                                             660000, 10));
}

}  // namespace

namespace {

TEST(WidgetScroller, RightToLeftPutsTheVerticalBarOnTheLeft) {
  TStripeScroller Scroller;
  Scroller.SetBounds(0, 0, 200, 120);
  TQtControlHost Host(Scroller);
  Host.Widget().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Widget()));
  Scroller.UpdateScrollBars(1000, 1000, true, true);
  Scroller.SetBiDiMode(mvbdRightToLeft);
  // The bars are updated again after the direction changes, and the events processed, before their
  // geometry is read.
  Scroller.UpdateScrollBars(1000, 1000, true, true);
  QApplication::processEvents();
  QScrollBar& VBar = *Host.Widget().verticalScrollBar();
  ASSERT_TRUE(VBar.isVisible());
  EXPECT_LT(VBar.geometry().left(), Host.Viewport().geometry().left());
  // Only the vertical bar changes sides; the horizontal one keeps running from left to right.
  EXPECT_EQ(Host.Widget().horizontalScrollBar()->layoutDirection(), Qt::LeftToRight);
}

}  // namespace
