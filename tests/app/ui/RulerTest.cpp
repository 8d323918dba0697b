// The ruler: its scale in inches or millimetres and the indent markers, by the pixels it paints
// and by mouse drags on the markers.
#include "app/ui/Ruler.h"

#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace mvx::app {
namespace {

// A ruler 500 pixels wide whose text area starts at 10 and is 400 wide: left indent 50, right
// 40, first line 20 further in. Markers: first line at 80 (top), left at 60 and right at 370
// (bottom).
class RulerTest : public ::testing::Test {
protected:
  void SetUp() override {
    FRuler.resize(500, FRuler.sizeHint().height());
    FRuler.SetOrigin(10);
    FRuler.SetIndents(50, 40, 20, 400);
    FRuler.show();
  }

  QImage Grab() { return FRuler.grab().toImage(); }
  static bool Dark(const QImage& Image, int X, int Y) {
    return Image.pixelColor(X, Y).lightness() < 120;
  }
  int Bottom() const { return FRuler.height() - 3; }  // a row of the left marker's box
  int Tip() const { return 2; }                        // a row of the first-line marker
  int LowTriangle() const { return FRuler.height() - 9; }

  // Presses at From, moves through the middle to To and releases there.
  void Drag(QPoint From, QPoint To) {
    QTest::mousePress(&FRuler, Qt::LeftButton, {}, From);
    QTest::mouseMove(&FRuler, (From + To) / 2);
    QTest::mouseMove(&FRuler, To);
    QTest::mouseRelease(&FRuler, Qt::LeftButton, {}, To);
  }

  TRuler FRuler;
};

TEST_F(RulerTest, MarkersAreDrawnAtTheIndents) {
  const QImage Image = Grab();
  EXPECT_TRUE(Dark(Image, 80, Tip()));
  EXPECT_TRUE(Dark(Image, 60, Bottom()));
  EXPECT_TRUE(Dark(Image, 60, LowTriangle()));
  EXPECT_TRUE(Dark(Image, 370, LowTriangle()));
  // Nowhere else: not at the first-line marker's bottom, not at the left marker's top, not
  // between the markers, and the right marker has no box.
  EXPECT_FALSE(Dark(Image, 80, Bottom()));
  EXPECT_FALSE(Dark(Image, 60, Tip()));
  EXPECT_FALSE(Dark(Image, 200, Tip()));
  EXPECT_FALSE(Dark(Image, 200, Bottom()));
  EXPECT_FALSE(Dark(Image, 370, Bottom()));

  // New indents move the markers.
  FRuler.SetIndents(100, 0, -30, 400);
  const QImage Moved = Grab();
  EXPECT_TRUE(Dark(Moved, 80, Tip()));  // 10 + 100 - 30
  EXPECT_TRUE(Dark(Moved, 110, Bottom()));
  EXPECT_TRUE(Dark(Moved, 410, LowTriangle()));
  EXPECT_FALSE(Dark(Moved, 60, Bottom()));
  EXPECT_FALSE(Dark(Moved, 370, LowTriangle()));
}

TEST_F(RulerTest, ScaleFollowsTheUnits) {
  // Half an inch and half a centimetre from the text area's edge carry the long ticks of their
  // own scale only.
  const double Inch = FRuler.logicalDpiX();
  const int HalfInch = 10 + static_cast<int>(std::lround(Inch / 2));
  const int HalfCentimetre = 10 + static_cast<int>(std::lround(Inch * 5 / 25.4));
  const int ScaleTop = 9;  // the long ticks run through the whole scale
  auto Ticked = [&](const QImage& Image, int X) {
    return Dark(Image, X, ScaleTop) && Dark(Image, X, ScaleTop + 4);
  };
  FRuler.SetIndents(0, 0, 0, 400);  // no marker near the ticks
  FRuler.SetUnits(false);
  QImage Inches = Grab();
  EXPECT_TRUE(Ticked(Inches, HalfInch));
  EXPECT_FALSE(Ticked(Inches, HalfCentimetre));
  FRuler.SetUnits(true);
  EXPECT_TRUE(FRuler.Millimetres());
  QImage Millimetres = Grab();
  EXPECT_TRUE(Ticked(Millimetres, HalfCentimetre));
  EXPECT_FALSE(Ticked(Millimetres, HalfInch));
}

TEST_F(RulerTest, ScaleStaysDarkOnTheLightBandUnderADarkSkin) {
  // A dark skin gives light window text; the band stays light like the page, so its scale
  // and markers must not take the window's text colour.
  QPalette DarkSkin = FRuler.palette();
  DarkSkin.setColor(QPalette::Window, QColor(95, 95, 95));
  DarkSkin.setColor(QPalette::WindowText, QColor(235, 235, 235));
  FRuler.setPalette(DarkSkin);
  FRuler.SetIndents(0, 0, 0, 400);
  FRuler.SetUnits(false);
  const int HalfInch = 10 + static_cast<int>(std::lround(FRuler.logicalDpiX() / 2));
  const QImage Image = Grab();
  EXPECT_TRUE(Dark(Image, HalfInch, 9));
  EXPECT_TRUE(Dark(Image, HalfInch, 13));
  EXPECT_FALSE(Dark(Image, HalfInch + 3, 9));  // the band between the ticks is light
}

TEST_F(RulerTest, DraggingAMarkerEmitsTheNewIndentsOnRelease) {
  struct Case {
    const char* Marker;
    QPoint From;
    int ToX;
    int Left, Right, First;
  };
  const int Low = FRuler.height() - 3;
  const Case Cases[] = {
      {"first line", {80, 2}, 100, 50, 40, 40},
      {"first line to a hanging indent", {80, 2}, 30, 50, 40, -30},
      {"first line past the text area's left edge", {80, 2}, 0, 50, 40, -50},
      {"left, carrying the first line", {60, Low}, 30, 20, 40, 20},
      {"left past the edge", {60, Low}, -20, 0, 40, 20},
      {"left, grabbed off its centre", {63, Low}, 33, 20, 40, 20},
      {"right", {370, Low - 6}, 300, 50, 110, 20},
      {"right past the left indent", {370, Low - 6}, 20, 50, 400 - (70 + TRuler::MinTextWidth), 20},
      {"right past the edge", {370, Low - 6}, 480, 50, 0, 20},
      {"left past the right indent", {60, Low}, 450, 400 - 40 - TRuler::MinTextWidth - 20, 40, 20},
  };
  for (const Case& C : Cases) {
    FRuler.SetIndents(50, 40, 20, 400);
    QSignalSpy Changed(&FRuler, &TRuler::IndentsChanged);
    QTest::mousePress(&FRuler, Qt::LeftButton, {}, C.From);
    QTest::mouseMove(&FRuler, QPoint((C.From.x() + C.ToX) / 2, C.From.y()));
    EXPECT_TRUE(Changed.isEmpty()) << C.Marker;  // nothing is sent while dragging
    QTest::mouseMove(&FRuler, QPoint(C.ToX, C.From.y()));
    QTest::mouseRelease(&FRuler, Qt::LeftButton, {}, QPoint(C.ToX, C.From.y()));
    ASSERT_EQ(Changed.size(), 1) << C.Marker;
    const QList<QVariant> Values = Changed.at(0);
    EXPECT_EQ(Values.at(0).toInt(), C.Left) << C.Marker;
    EXPECT_EQ(Values.at(1).toInt(), C.Right) << C.Marker;
    EXPECT_EQ(Values.at(2).toInt(), C.First) << C.Marker;
    EXPECT_EQ(FRuler.LeftIndent(), C.Left) << C.Marker;
    EXPECT_EQ(FRuler.RightIndent(), C.Right) << C.Marker;
    EXPECT_EQ(FRuler.FirstIndent(), C.First) << C.Marker;
  }
}

TEST_F(RulerTest, DragRedrawsTheMarkerAndClicksElsewhereChangeNothing) {
  QSignalSpy Changed(&FRuler, &TRuler::IndentsChanged);
  Drag({80, 2}, {150, 2});
  EXPECT_TRUE(Dark(Grab(), 150, 2));
  EXPECT_FALSE(Dark(Grab(), 80, 2));
  ASSERT_EQ(Changed.size(), 1);
  // Away from the markers, or a press and release in place.
  Drag({200, 2}, {260, 2});
  Drag({200, Bottom()}, {260, Bottom()});
  Drag({150, 2}, {150, 2});
  Drag({60, 12}, {90, 12});  // the scale between the markers' rows
  EXPECT_EQ(Changed.size(), 1);
  EXPECT_EQ(FRuler.FirstIndent(), 90);
  EXPECT_EQ(FRuler.LeftIndent(), 50);
}

TEST_F(RulerTest, TextAreaTooNarrowKeepsTheMarkers) {
  // 20 pixels wide with 5 on each side leave less than the narrowest text: no marker moves,
  // and none makes an indent negative.
  FRuler.SetIndents(5, 5, 0, 20);
  QSignalSpy Changed(&FRuler, &TRuler::IndentsChanged);
  Drag({15, 2}, {12, 2});                          // first line
  Drag({15, Bottom()}, {11, Bottom()});            // left
  Drag({25, LowTriangle()}, {40, LowTriangle()});  // right
  FRuler.SetIndents(0, 0, 0, 0);                   // no text area yet
  Drag({10, LowTriangle()}, {200, LowTriangle()});
  EXPECT_TRUE(Changed.isEmpty());
  EXPECT_EQ(FRuler.RightIndent(), 0);
  EXPECT_EQ(FRuler.LeftIndent(), 0);
}

TEST_F(RulerTest, EachMarkerHasItsHint) {
  FRuler.SetHintTexts("Left Indent", "Right Indent", "First Indent");
  EXPECT_EQ(FRuler.HintAt({80, 2}), "First Indent");
  EXPECT_EQ(FRuler.HintAt({61, Bottom()}), "Left Indent");
  EXPECT_EQ(FRuler.HintAt({369, LowTriangle()}), "Right Indent");
  EXPECT_EQ(FRuler.HintAt({200, 2}), "");
  EXPECT_EQ(FRuler.HintAt({80, Bottom()}), "");
}

}  // namespace
}  // namespace mvx::app
