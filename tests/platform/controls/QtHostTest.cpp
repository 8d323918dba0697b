// The control base on a real widget (offscreen platform): painting through the canvas, Qt's
// input turned into the control's operations, timers and posted records through the event loop,
// scroll-bar commands with 32-bit positions.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/controls/QtHost.h"
#include "platform/graphics/Canvas.h"

namespace {

// Paints a fixed picture and writes down what reaches it.
class TRecordingControl : public TCustomControl {
public:
  std::vector<std::string> Log;
  uint32_t DlgCode = 0;

  void KeyDown(TKey& Key, TShiftState Shift) override {
    Log.push_back("down " + std::to_string(Key) + " " + std::to_string(Shift));
  }
  void KeyPress(char16_t& Key) override { Log.push_back("char " + std::to_string(int(Key))); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    Log.push_back("press " + std::to_string(Button) + " " + std::to_string(Shift) + " " +
                  std::to_string(X) + "," + std::to_string(Y));
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    Log.push_back("release " + std::to_string(Button) + " " + std::to_string(X) + "," +
                  std::to_string(Y));
  }
  uint32_t GetDlgCode() override { return DlgCode; }

protected:
  void Paint() override {
    TCanvas& C = *Canvas();
    C.Brush().SetColor(0x00FFFFFF);
    C.FillRect(ClientRect());
    C.Brush().SetColor(0x000000FF);  // red
    C.FillRect(TRect{10, 5, 30, 25});
  }
  void WMVScroll(uint16_t Code, int32_t Pos) override {
    Log.push_back("vscroll " + std::to_string(Code) + " " + std::to_string(Pos));
  }
  void WMHScroll(uint16_t Code, int32_t Pos) override {
    Log.push_back("hscroll " + std::to_string(Code) + " " + std::to_string(Pos));
  }
  void Timer(uint32_t Id) override { Log.push_back("timer " + std::to_string(Id)); }
  void HandleMessage(TControlMessage& Message) override {
    if (Message.Msg == WM_USER + 16) {
      Log.push_back("posted");
      return;
    }
    TCustomControl::HandleMessage(Message);
  }
  void WMSetFocus() override { Log.push_back("focus in"); }
  void WMKillFocus() override { Log.push_back("focus out"); }
};

struct QtHostFixture : testing::Test {
  QtHostFixture() {
    Control.SetBounds(0, 0, 120, 80);
    Host = std::make_unique<TQtControlHost>(Control);
    Host->Widget().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Host->Widget()));
    Control.Log.clear();
  }
  QWidget& Viewport() { return Host->Viewport(); }

  TRecordingControl Control;
  std::unique_ptr<TQtControlHost> Host;
};

TEST_F(QtHostFixture, PaintsTheControlsCanvasOntoTheWidget) {
  EXPECT_EQ(Control.ClientWidth(), Viewport().width());
  EXPECT_EQ(Control.ClientHeight(), Viewport().height());
  QImage Shown = Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage Expected(Shown.size(), QImage::Format_RGB32);
  Expected.fill(Qt::white);
  QPainter(&Expected).fillRect(QRect(10, 5, 20, 20), Qt::red);
  EXPECT_EQ(Shown, Expected);
}

TEST_F(QtHostFixture, KeysBecomeVirtualKeysAndCharacters) {
  QTest::keyClick(&Host->Widget(), Qt::Key_PageDown);
  QTest::keyClick(&Host->Widget(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Host->Widget(), 'a');
  // The modifier's own key comes first, as on the platform.
  EXPECT_EQ(Control.Log, (std::vector<std::string>{"down 34 0", "down 17 4", "down 36 4",
                                                   "down 65 0", "char 97"}));
}

TEST(QtHost, TabIsAKeyOnlyForControlsThatWantIt) {
  QWidget Form;
  TRecordingControl Control;
  TQtControlHost Host(Control, &Form);
  QLineEdit Next(&Form);
  Next.move(0, 100);
  Form.show();
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  for (const uint32_t Code : {0u, uint32_t(DLGC_WANTTAB)}) {
    SCOPED_TRACE(Code);
    Control.DlgCode = Code;
    Control.Log.clear();
    Host.Widget().setFocus();
    QTRY_VERIFY(Host.Widget().hasFocus());
    QTest::keyClick(&Host.Widget(), Qt::Key_Tab);
    const bool GotTab = std::count(Control.Log.begin(), Control.Log.end(), "down 9 0") == 1;
    EXPECT_EQ(GotTab, Code != 0) << testing::PrintToString(Control.Log);
    EXPECT_EQ(Next.hasFocus(), Code == 0);
  }
}

TEST_F(QtHostFixture, MouseButtonsAndPositionsInClientCoordinates) {
  QTest::mousePress(&Viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 20));
  QTest::mouseRelease(&Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 22));
  QTest::mousePress(&Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
  QTest::mouseRelease(&Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
  ASSERT_GE(Control.Log.size(), 3u);
  EXPECT_EQ(Control.Log[0], "press 0 9 15,20");  // shift + left
  EXPECT_EQ(Control.Log[1], "release 0 40,22");
  EXPECT_EQ(Control.Log[2], "press 1 16 3,4");
}

TEST_F(QtHostFixture, APressAndReleaseInsideIsAClick) {
  int32_t Clicks = 0;
  int32_t DblClicks = 0;
  Control.OnClick = [&](TCustomControl&) { ++Clicks; };
  Control.OnDblClick = [&](TCustomControl&) { ++DblClicks; };
  QTest::mouseClick(&Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(Clicks, 1);
  QTest::mousePress(&Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(&Viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(10, 500));  // let go outside
  QTest::mouseClick(&Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(Clicks, 1);
  QTest::mouseDClick(&Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
  EXPECT_EQ(DblClicks, 1);
  const auto Presses =
      std::count_if(Control.Log.begin(), Control.Log.end(),
                    [](const std::string& Line) { return Line.starts_with("press 0 72 "); });
  EXPECT_EQ(Presses, 1);  // the second press of a double click is marked double (8 | 64)
}

TEST_F(QtHostFixture, WheelNotchesReachTheControl) {
  int32_t Downs = 0;
  Control.OnMouseWheelDown = [&](TCustomControl&, TShiftState, TPoint, bool& Handled) {
    ++Downs, Handled = true;
  };
  QWheelEvent Wheel(QPointF(20, 20), Viewport().mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Viewport(), &Wheel);
  EXPECT_EQ(Downs, 2);
  EXPECT_TRUE(Wheel.isAccepted());
}

TEST_F(QtHostFixture, FocusEventsReachTheControl) {
  Control.SetFocus();
  QTRY_VERIFY(Control.Focused());
  EXPECT_EQ(Control.Log.front(), "focus in");
}

TEST_F(QtHostFixture, TimersAndPostedRecordsArriveThroughTheEventLoop) {
  Control.SetTimer(2, 10);
  std::thread Poster([Target = Control.PostTarget()] {
    Target.Post(std::make_unique<TControlMessage>(WM_USER + 16));
  });
  Poster.join();
  QTRY_VERIFY(std::count(Control.Log.begin(), Control.Log.end(), "timer 2") >= 2 &&
              std::count(Control.Log.begin(), Control.Log.end(), "posted") == 1);
  Control.KillTimer(2);
  const auto Ticks = std::count(Control.Log.begin(), Control.Log.end(), "timer 2");
  QTest::qWait(50);
  EXPECT_EQ(std::count(Control.Log.begin(), Control.Log.end(), "timer 2"), Ticks);
}

TEST_F(QtHostFixture, ScrollBarActionsBecomeCommandsWithFullPositions) {
  Control.SetScrollInfo(sbVertical, TScrollInfo{SIF_ALL, 0, 999999, 8, 0, 0}, true);
  QScrollBar& Bar = *Host->Widget().verticalScrollBar();
  EXPECT_TRUE(Bar.isVisible());
  EXPECT_EQ(Bar.maximum(), 999992);
  Bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  Bar.triggerAction(QAbstractSlider::SliderToMaximum);
  // The control did not move, so the bar stays where the control has it.
  EXPECT_EQ(Bar.value(), 0);
  // The thumb dragged and let go beyond 16 bits.
  Bar.setSliderDown(true);
  Bar.setSliderPosition(700000);
  Bar.setSliderDown(false);
  EXPECT_EQ(Control.Log,
            (std::vector<std::string>{"vscroll 1 0", "vscroll 2 0", "vscroll 7 0",
                                      "vscroll 5 700000", "vscroll 4 700000", "vscroll 8 0"}));
}

// A value a program sets on a bar reaches the control as the thumb let go there; the bar then
// shows the position the control kept (here none moves). The control's own position set on
// the bar is no command.
TEST_F(QtHostFixture, AValueAProgramSetsOnABarBecomesACommand) {
  struct TCase {
    const char* Name;
    TScrollBarKind Kind;
    int Value;
    std::vector<std::string> Log;
  };
  const TCase Cases[] = {
      {"vertical", sbVertical, 700000, {"vscroll 4 700000", "vscroll 8 0"}},
      {"horizontal", sbHorizontal, 35, {"hscroll 4 35", "hscroll 8 0"}},
      {"the control's own position", sbVertical, 0, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Control.SetScrollInfo(Case.Kind, TScrollInfo{SIF_ALL, 0, 999999, 8, 0, 0}, true);
    QScrollBar& Bar = Case.Kind == sbVertical ? *Host->Widget().verticalScrollBar()
                                              : *Host->Widget().horizontalScrollBar();
    Control.Log.clear();
    Bar.setValue(Case.Value);
    EXPECT_EQ(Control.Log, Case.Log);
    EXPECT_EQ(Bar.value(), 0);
  }
}

TEST_F(QtHostFixture, TheCaretInvertsWhatLiesUnderItAndTellsTheInputMethodWhereItIs) {
  Control.CreateCaret(2, 10);
  Control.SetCaretPos(12, 8);  // half over the red square, half over white
  Control.ShowCaret();
  const QImage Shown = Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Shown.pixel(12, 8), qRgb(0, 255, 255));  // red inverted
  EXPECT_EQ(Shown.pixel(13, 17), qRgb(0, 255, 255));
  EXPECT_EQ(Shown.pixel(12, 18), qRgb(255, 0, 0));  // below the caret
  EXPECT_EQ(Shown.pixel(14, 8), qRgb(255, 0, 0));   // right of it
  const QRect Reported = Host->Widget().inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(Reported, QRect(Viewport().pos() + QPoint(12, 8), QSize(2, 10)));
  Control.HideCaret();
  EXPECT_EQ(Viewport().grab().toImage().pixel(12, 8), qRgb(255, 0, 0));
}

// A control with a cursor of its own beside the standard ones.
class TCursorControl : public TRecordingControl {
public:
  TCursorShape CursorShape(TCursor Value) const override {
    switch (Value) {
    case 106:
      return cshFlipArrow;
    case 107:
      return cshZoomIn;
    case 108:
      return cshZoomOut;
    default:
      return TRecordingControl::CursorShape(Value);
    }
  }
};

TEST(QtHost, CursorNumbersBecomeShapes) {
  TCursorControl Control;
  TQtControlHost Host(Control);
  const std::pair<TCursor, Qt::CursorShape> Cases[] = {
      {mvx::CursorHandPoint, Qt::PointingHandCursor},
      {mvx::CursorIBeam, Qt::IBeamCursor},
      {106, Qt::BitmapCursor},
      {mvx::CursorDefault, Qt::ArrowCursor}};
  for (const auto& [Cursor, Shape] : Cases) {
    SCOPED_TRACE(Cursor);
    Control.SetCursor(Cursor);
    EXPECT_EQ(Host.Viewport().cursor().shape(), Shape);
  }
  // The magnifiers point with the middle of their glass; a plus and a minus tell them apart.
  Control.SetCursor(107);
  const QCursor ZoomIn = Host.Viewport().cursor();
  Control.SetCursor(108);
  const QCursor ZoomOut = Host.Viewport().cursor();
  for (const QCursor& C : {ZoomIn, ZoomOut}) {
    EXPECT_EQ(C.shape(), Qt::BitmapCursor);
    EXPECT_EQ(C.hotSpot(), QPoint(11, 11));
  }
  const QImage In = ZoomIn.pixmap().toImage();
  const QImage Out = ZoomOut.pixmap().toImage();
  EXPECT_NE(In, Out);
  EXPECT_EQ(qAlpha(In.pixel(11, 9)), 255);   // the plus's upright
  EXPECT_EQ(qAlpha(Out.pixel(11, 9)), 0);
  EXPECT_EQ(qAlpha(Out.pixel(9, 11)), 255);  // the bar both have
}

TEST(QtHost, EitherTheControlOrTheHostMayGoFirst) {
  {
    auto Control = std::make_unique<TRecordingControl>();
    TQtControlHost Host(*Control);
    Host.Widget().show();
    Control->SetTimer(1, 1);
    Control->PostMessage(
        std::make_unique<TControlMessage>(WM_USER + 16));  // its wake-up is pending
    Control.reset();
    EXPECT_EQ(Host.Control(), nullptr);
    QTest::qWait(20);  // the timer and the wake-up find no control
    Host.Widget().update();
    QApplication::processEvents();
  }
  TRecordingControl Control;
  {
    TQtControlHost Host(Control);
    Control.SetTimer(1, 1);
  }
  EXPECT_FALSE(Control.HandleAllocated());
  EXPECT_FALSE(Control.TimerRunning(1));
  EXPECT_TRUE(Control.PostMessage(std::make_unique<TControlMessage>(WM_USER + 16)));
  TQtControlHost Again(Control);  // a record posted without a window arrives once there is one
  QTRY_COMPARE(std::count(Control.Log.begin(), Control.Log.end(), "posted"), 1);
}

// Qt deletes the widget with its parent form while the control lives on: the control loses its
// window and keeps answering; its timer and pending wake-up find nothing, and the host goes later
// without touching the freed widget.
TEST(QtHost, AParentFormDeletedFirstLeavesTheControlWithoutAWindow) {
  auto Form = std::make_unique<QWidget>();
  TRecordingControl Control;
  auto Host = std::make_unique<TQtControlHost>(Control, Form.get());
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Control.SetTimer(1, 1);
  Control.PostMessage(std::make_unique<TControlMessage>(WM_USER + 16));
  Form.reset();
  Control.Log.clear();
  EXPECT_EQ(Host->Control(), nullptr);
  EXPECT_EQ(Control.Host(), nullptr);
  EXPECT_FALSE(Control.HandleAllocated());
  EXPECT_FALSE(Control.TimerRunning(1));
  EXPECT_EQ(Control.Canvas(), nullptr);
  Control.Invalidate();
  Control.Repaint();
  Control.SetFocus();
  Control.SetBounds(0, 0, 50, 40);
  QTest::qWait(20);
  EXPECT_TRUE(Control.Log.empty()) << testing::PrintToString(Control.Log);
  Host.reset();
}

// A control that owns its window, as a cell editor does.
class TOwningControl : public TRecordingControl {
public:
  explicit TOwningControl(QWidget& Form) : Host(std::make_unique<TQtControlHost>(*this, &Form)) {}
  ~TOwningControl() override { Host.reset(); }
  std::unique_ptr<TQtControlHost> Host;
};

TEST(QtHost, AControlGoingFirstTakesItsWidgetFromTheForm) {
  QWidget Form;
  auto Owning = std::make_unique<TOwningControl>(Form);
  const QPointer<QWidget> OwnedWidget = &Owning->Host->Widget();
  Owning.reset();
  EXPECT_TRUE(OwnedWidget.isNull());
  // A host that outlives its control keeps the widget until the form takes it, then goes
  // without deleting it a second time.
  auto Control = std::make_unique<TRecordingControl>();
  auto Host = std::make_unique<TQtControlHost>(*Control, &Form);
  const QPointer<QWidget> HostWidget = &Host->Widget();
  Control.reset();
  EXPECT_FALSE(HostWidget.isNull());
  EXPECT_EQ(Form.findChildren<QAbstractScrollArea*>().size(), 1);
  delete HostWidget.data();
  Host.reset();
}

}  // namespace

namespace {

// The engine's cursor numbers show as the matching Qt cursors over the control.
TEST_F(QtHostFixture, CursorsShowAsTheirQtShapes) {
  const struct {
    TCursor Cursor;
    Qt::CursorShape Shape;
  } Cases[] = {
      {mvx::CursorIBeam, Qt::IBeamCursor},       {mvx::CursorSizeNS, Qt::SizeVerCursor},
      {mvx::CursorSizeWE, Qt::SizeHorCursor},    {mvx::CursorSizeNESW, Qt::SizeBDiagCursor},
      {mvx::CursorSizeNWSE, Qt::SizeFDiagCursor}, {mvx::CursorHandPoint, Qt::PointingHandCursor},
      {mvx::CursorDefault, Qt::ArrowCursor},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Cursor);
    Control.SetCursor(Case.Cursor);
    EXPECT_EQ(Viewport().cursor().shape(), Case.Shape);
  }
}

}  // namespace
