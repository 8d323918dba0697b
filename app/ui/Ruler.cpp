#include "app/ui/Ruler.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygon>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace mvx::app {

namespace {

constexpr int RulerHeight = 28;
constexpr int MarkerHalfWidth = 4;
// Rows of the parts, from the top: the first-line triangle, the scale, the bottom triangles
// with the left marker's box below its triangle.
constexpr int FirstMarkerBottom = 7;
constexpr int ScaleTop = 9;
constexpr int ScaleBottom = 14;
constexpr int BottomTriangleTop = RulerHeight - 13;
constexpr int BoxTop = RulerHeight - 7;

const QColor MarkerFill(72, 72, 72);
const QColor BandFill(232, 232, 232);
const QColor ScaleInk(Qt::black);

}  // namespace

TRuler::TRuler(QWidget* Parent) : QWidget(Parent) {
  setObjectName("Ruler");
  setFocusPolicy(Qt::ClickFocus);
  setFixedHeight(RulerHeight);
}

void TRuler::SetUnits(bool Millimetres) {
  FMillimetres = Millimetres;
  update();
}

void TRuler::SetIndents(int LeftPx, int RightPx, int FirstPx, int DocWidthPx) {
  FLeft = LeftPx;
  FRight = RightPx;
  FFirst = FirstPx;
  FDocWidth = DocWidthPx;
  update();
}

void TRuler::SetOrigin(int Px) {
  FOrigin = Px;
  update();
}

void TRuler::SetHintTexts(const QString& Left, const QString& Right, const QString& First) {
  FLeftHint = Left;
  FRightHint = Right;
  FFirstHint = First;
}

QSize TRuler::sizeHint() const { return QSize(400, RulerHeight); }
QSize TRuler::minimumSizeHint() const { return QSize(40, RulerHeight); }

TRuler::TMarker TRuler::MarkerAt(QPoint Point) const {
  auto Near = [&](int X) { return std::abs(Point.x() - X) <= MarkerHalfWidth; };
  if (Point.y() < ScaleTop)
    return Near(FirstX()) ? TMarker::First : TMarker::None;
  if (Point.y() < BottomTriangleTop)
    return TMarker::None;
  const int ToLeft = std::abs(Point.x() - LeftX());
  const int ToRight = std::abs(Point.x() - RightX());
  if (Near(LeftX()) && ToLeft <= ToRight)
    return TMarker::Left;
  if (Near(RightX()))
    return TMarker::Right;
  return TMarker::None;
}

QString TRuler::HintAt(QPoint Point) const {
  switch (MarkerAt(Point)) {
  case TMarker::Left: return FLeftHint;
  case TMarker::Right: return FRightHint;
  case TMarker::First: return FFirstHint;
  case TMarker::None: break;
  }
  return QString();
}

void TRuler::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(Event);
  FDragging = MarkerAt(Event->position().toPoint());
  if (FDragging == TMarker::None)
    return;
  const int X = Event->position().toPoint().x();
  FDragOffset = (FDragging == TMarker::Left ? LeftX() : FDragging == TMarker::Right ? RightX()
                                                                                      : FirstX()) -
                X;
  FDragStartLeft = FLeft;
  FDragStartRight = FRight;
  FDragStartFirst = FFirst;
}

void TRuler::mouseMoveEvent(QMouseEvent* Event) {
  if (FDragging != TMarker::None)
    DragTo(Event->position().toPoint().x());
}

void TRuler::mouseReleaseEvent(QMouseEvent* Event) {
  if (FDragging == TMarker::None || Event->button() != Qt::LeftButton)
    return;
  DragTo(Event->position().toPoint().x());
  FDragging = TMarker::None;
  if (FLeft != FDragStartLeft || FRight != FDragStartRight || FFirst != FDragStartFirst)
    emit IndentsChanged(FLeft, FRight, FFirst);
}

// Moves the dragged marker to X, kept where the paragraph stays inside the text area with at
// least MinTextWidth pixels of text on every line. The left marker carries the first line with
// it; the first-line marker moves alone. A text area too narrow for that keeps the marker where
// it is.
void TRuler::DragTo(int X) {
  const int Position = X + FDragOffset - FOrigin;  // in text-area pixels
  auto Clamp = [](int Value, int Lowest, int Highest, int Current) {
    return Lowest > Highest ? Current : std::max(Lowest, std::min(Value, Highest));
  };
  switch (FDragging) {
  case TMarker::Left:
    FLeft = Clamp(Position, std::max(0, -FFirst),
                  FDocWidth - FRight - MinTextWidth - std::max(0, FFirst), FLeft);
    break;
  case TMarker::First:
    FFirst = Clamp(Position, 0, FDocWidth - FRight - MinTextWidth, FLeft + FFirst) - FLeft;
    break;
  case TMarker::Right:
    FRight = FDocWidth -
             Clamp(Position, std::max(FLeft, FLeft + FFirst) + MinTextWidth, FDocWidth, FDocWidth - FRight);
    break;
  case TMarker::None: return;
  }
  update();
}

bool TRuler::event(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* Help = static_cast<QHelpEvent*>(Event);
    const QString Hint = HintAt(Help->pos());
    if (Hint.isEmpty()) {
      QToolTip::hideText();
      Event->ignore();
    } else {
      QToolTip::showText(Help->globalPos(), Hint, this);
    }
    return true;
  }
  return QWidget::event(Event);
}

void TRuler::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().color(QPalette::Window));
  // The band is paper whatever the skin: the page's width in light grey, the text area
  // between the indents white, the scale dark on both.
  const QRect Band(FOrigin, 3, FDocWidth, height() - 6);
  Painter.fillRect(Band, BandFill);
  Painter.fillRect(QRect(LeftX(), 3, RightX() - LeftX(), height() - 6), Qt::white);
  DrawScale(Painter);
  DrawMarkers(Painter);
}

// Ticks every eighth of an inch or every millimetre from the text area's left edge, longer at
// the half unit, a number at each whole inch or centimetre.
void TRuler::DrawScale(QPainter& Painter) const {
  const double Inch = logicalDpiX();
  const double Step = FMillimetres ? Inch / 25.4 : Inch / 8;  // pixels per tick
  const int TicksPerNumber = FMillimetres ? 10 : 8;
  QFont Font = font();
  Font.setPixelSize(8);
  Painter.setFont(Font);
  Painter.setPen(ScaleInk);
  const int Middle = (ScaleTop + ScaleBottom) / 2;
  for (int Tick = 1;; ++Tick) {
    const int X = FOrigin + static_cast<int>(std::lround(Tick * Step));
    if (X > width() || X > FOrigin + FDocWidth)
      break;
    if (Tick % TicksPerNumber == 0) {
      const QString Number = QString::number(Tick / TicksPerNumber);
      QRect Box(X - 10, ScaleTop, 20, ScaleBottom - ScaleTop + 1);
      Painter.drawText(Box, Qt::AlignCenter, Number);
    } else if (Tick % (TicksPerNumber / 2) == 0) {
      Painter.drawLine(X, ScaleTop, X, ScaleBottom);
    } else if (!FMillimetres || Inch / 25.4 >= 3) {
      Painter.drawLine(X, Middle, X, Middle + 1);
    }
  }
}

void TRuler::DrawMarkers(QPainter& Painter) const {
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(MarkerFill);
  auto Triangle = [&](int X, int Top, int Bottom, bool PointsDown) {
    const int Tip = PointsDown ? Bottom : Top;
    const int Base = PointsDown ? Top : Bottom;
    Painter.drawPolygon(QPolygon({QPoint(X - MarkerHalfWidth, Base), QPoint(X + MarkerHalfWidth, Base),
                                  QPoint(X, Tip)}));
  };
  Triangle(FirstX(), 0, FirstMarkerBottom, true);
  Triangle(LeftX(), BottomTriangleTop, BoxTop - 1, false);
  Painter.drawRect(QRect(LeftX() - MarkerHalfWidth, BoxTop, 2 * MarkerHalfWidth + 1, 5));
  Triangle(RightX(), BottomTriangleTop, BoxTop - 1, false);
}

}  // namespace mvx::app
