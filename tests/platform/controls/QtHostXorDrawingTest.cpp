// Inverted drawing on a control's canvas outside painting (the lines and frames that follow a
// drag) on a real widget: read back from the screen, it shows at once, survives the control's
// repaints, and drawn a second time at the same place it is gone.
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/controls/QtHost.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/QtCanvas.h"

namespace {

// White with a red square at (10, 5)-(30, 25).
class TSquareControl : public TCustomControl {
protected:
  void Paint() override {
    TCanvas& C = *Canvas();
    C.Brush().SetColor(0x00FFFFFF);
    C.FillRect(ClientRect());
    C.Brush().SetColor(0x000000FF);
    C.FillRect(TRect{10, 5, 30, 25});
  }
};

struct QtHostXorDrawingTest : testing::Test {
  QtHostXorDrawingTest() {
    Control.SetBounds(0, 0, 120, 80);
    Host = std::make_unique<TQtControlHost>(Control);
    Host->Widget().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Host->Widget()));
  }

  // What the screen shows of the viewport once the pending paints are done.
  QImage Screen() {
    // Drawing marks its place for repainting when the events of the moment are done; the
    // paint comes in the round after.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget& Window = Host->Widget();
    const QPoint At = Host->Viewport().mapTo(&Window, QPoint(0, 0));
    return Window.screen()
        ->grabWindow(Window.winId(), At.x(), At.y(), Host->Viewport().width(), Host->Viewport().height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Draws on the control's canvas as a drag does, between events.
  void DrawOutsidePainting(const std::function<void(TCanvas&)>& Draw) {
    TCanvas* C = Control.Canvas();
    ASSERT_NE(C, nullptr);
    Draw(*C);
  }

  TSquareControl Control;
  std::unique_ptr<TQtControlHost> Host;
};

// The table's resize line: a dot at every other pixel, three in each 8, down the client area.
void DottedColumn(TCanvas& C, int32_t X, int32_t Height) {
  C.Pen().SetMode(pmNot);
  C.Pen().SetWidth(1);
  for (int32_t Y = 0; Y < Height; Y += 8)
    for (int32_t Dot = 0; Dot <= 4; Dot += 2) {
      C.MoveTo(X, Y + Dot);
      C.LineTo(X + 1, Y + Dot);
    }
  C.Pen().SetMode(pmCopy);
}

// The item resizer's rubber band: a dotted frame, inverted.
void DottedFrame(TCanvas& C, const TRect& R) {
  C.Pen().SetMode(pmNot);
  C.Pen().SetWidth(1);
  C.Pen().SetStyle(psDot);
  C.Brush().SetStyle(bsClear);
  C.Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  C.Pen().SetMode(pmCopy);
  C.Pen().SetStyle(psSolid);
}

TEST_F(QtHostXorDrawingTest, InvertedDrawingShowsAtOnceOutlivesRepaintsAndGoesWhenDrawnAgain) {
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    std::vector<QPoint> Inverted;
    std::vector<QPoint> Kept;
  };
  const TCase Cases[] = {
      {"column line over the square and the white",
       [](TCanvas& C) { DottedColumn(C, 20, 80); },
       {{20, 8}, {20, 12}, {20, 40}, {20, 44}},
       {{20, 9}, {20, 14}, {19, 40}, {21, 40}}},
      {"rubber band",
       [](TCanvas& C) { DottedFrame(C, TRect{50, 30, 90, 60}); },
       {{50, 30}, {89, 59}},
       {{70, 45}, {49, 30}, {90, 59}}},
  };
  const QImage Before = Screen();
  ASSERT_EQ(Before.pixel(20, 8), qRgb(255, 0, 0));
  const auto Check = [&](const TCase& Case, const QImage& Shown) {
    for (const QPoint& P : Case.Inverted)
      EXPECT_EQ(Shown.pixel(P), ~Before.pixel(P) | 0xFF000000u) << P.x() << "," << P.y();
    for (const QPoint& P : Case.Kept)
      EXPECT_EQ(Shown.pixel(P), Before.pixel(P)) << P.x() << "," << P.y();
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    DrawOutsidePainting(Case.Draw);
    Check(Case, Screen());
    // Painting under the drawing (a selection changing during the drag) leaves it shown.
    Control.Repaint();
    Check(Case, Screen());
    DrawOutsidePainting(Case.Draw);
    EXPECT_EQ(Screen(), Before);
  }
}

// Every kind of figure, inverted outside painting, shows on the screen exactly as it inverts a
// picture of the screen: the repainted places cover every pixel it changed.
TEST_F(QtHostXorDrawingTest, EachFigureShowsWhole) {
  const std::vector<TPoint> Zigzag{{5, 70}, {30, 40}, {55, 75}, {110, 10}};
  const std::vector<TPoint> Curve{{5, 5}, {110, 0}, {0, 75}, {115, 70}};
  const std::pair<const char*, std::function<void(TCanvas&)>> Cases[] = {
      {"line", [](TCanvas& C) { C.MoveTo(3, 77); C.LineTo(117, 2); }},
      {"wide line", [](TCanvas& C) { C.Pen().SetWidth(5); C.MoveTo(3, 77); C.LineTo(117, 2); }},
      {"polyline", [&](TCanvas& C) { C.Polyline(Zigzag); }},
      {"polygon", [&](TCanvas& C) { C.Polygon(Zigzag); }},
      {"bezier", [&](TCanvas& C) { C.PolyBezier(Curve); }},
      {"wide rectangle", [](TCanvas& C) { C.Pen().SetWidth(4); C.Rectangle(8, 6, 100, 70); }},
      {"round rectangle", [](TCanvas& C) { C.RoundRect(8, 6, 100, 70, 30, 20); }},
      {"ellipse", [](TCanvas& C) { C.Pen().SetWidth(3); C.Ellipse(4, 4, 116, 76); }},
      {"arc", [](TCanvas& C) { C.Arc(4, 4, 116, 76, 116, 40, 4, 40); }},
      {"chord", [](TCanvas& C) { C.Chord(4, 4, 116, 76, 116, 40, 4, 40); }},
      {"pie", [](TCanvas& C) { C.Pie(4, 4, 116, 76, 116, 10, 4, 10); }},
      {"focus rectangle", [](TCanvas& C) { C.DrawFocusRect(TRect{2, 3, 110, 77}); }},
  };
  const auto Invert = [](TCanvas& C, const std::function<void(TCanvas&)>& Draw) {
    C.Pen().SetMode(pmNot);
    C.Pen().SetWidth(1);
    C.Brush().SetStyle(bsClear);
    Draw(C);
    C.Pen().SetMode(pmCopy);
  };
  const QImage Before = Screen();
  for (const auto& [Name, Draw] : Cases) {
    SCOPED_TRACE(Name);
    QImage Expected = Before.copy();
    {
      TQtCanvas Picture(Expected);
      Invert(Picture, Draw);
    }
    ASSERT_NE(Expected, Before);
    DrawOutsidePainting([&](TCanvas& C) { Invert(C, Draw); });
    EXPECT_EQ(Screen(), Expected);
    DrawOutsidePainting([&](TCanvas& C) { Invert(C, Draw); });
    EXPECT_EQ(Screen(), Before);
  }
}

// A drag may scroll the client: the pixels move, the drawing stays where it was drawn, and
// drawn there again it goes.
TEST_F(QtHostXorDrawingTest, ScrollingLeavesTheDrawingWhereItWasDrawn) {
  const auto Column = [this](int32_t X) {
    const QImage Shown = Screen();
    std::string Pixels;
    for (int32_t Y = 40; Y < 48; ++Y)
      Pixels += Shown.pixel(X, Y) == qRgb(0, 0, 0) ? '#' : '.';
    return Pixels;
  };
  DrawOutsidePainting([](TCanvas& C) { DottedColumn(C, 20, 80); });
  Control.Host()->ScrollClient(10, 0);
  EXPECT_EQ(Column(20), "#.#.#...");
  EXPECT_EQ(Column(30), "........");
  DrawOutsidePainting([](TCanvas& C) { DottedColumn(C, 20, 80); });
  EXPECT_EQ(Column(20), "........");
}

}  // namespace
