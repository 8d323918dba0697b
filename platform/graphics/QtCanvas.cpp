#include "platform/graphics/QtCanvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Graphic.h"

namespace {

QColor ToQColor(TColor Color) { return QColor::fromRgba(ColorToArgb(Color)); }

TRect RectFrom(const QRect& R) { return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

// The dash pattern of a one-pixel pen, in pixels on and off, as the platform draws them.
std::span<const int> CosmeticPattern(TPenStyle Style) {
  static constexpr int Dash[] = {18, 6};
  static constexpr int Dot[] = {3, 3};
  static constexpr int DashDot[] = {9, 6, 3, 6};
  static constexpr int DashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (Style) {
    case psDash:
      return Dash;
    case psDot:
      return Dot;
    case psDashDot:
      return DashDot;
    case psDashDotDot:
      return DashDotDot;
    default:
      return {};
  }
}

// The painter's composition for a pen mode; false for modes that draw nothing.
bool CompositionOf(TPenMode Mode, QPainter::CompositionMode& Composition) {
  switch (Mode) {
    case pmNop:
      return false;
    case pmXor:
      Composition = QPainter::RasterOp_SourceXorDestination;
      break;
    case pmNot:
      Composition = QPainter::RasterOp_NotDestination;
      break;
    case pmNotXor:
      Composition = QPainter::RasterOp_NotSourceXorDestination;
      break;
    case pmNotCopy:
      Composition = QPainter::RasterOp_NotSource;
      break;
    case pmMerge:
      Composition = QPainter::RasterOp_SourceOrDestination;
      break;
    case pmMask:
      Composition = QPainter::RasterOp_SourceAndDestination;
      break;
    case pmMergePenNot:
      Composition = QPainter::RasterOp_SourceOrNotDestination;
      break;
    case pmMaskPenNot:
      Composition = QPainter::RasterOp_SourceAndNotDestination;
      break;
    case pmMergeNotPen:
      Composition = QPainter::RasterOp_NotSourceOrDestination;
      break;
    case pmMaskNotPen:
      Composition = QPainter::RasterOp_NotSourceAndDestination;
      break;
    case pmNotMerge:
      Composition = QPainter::RasterOp_NotSourceAndNotDestination;
      break;
    case pmNotMask:
      Composition = QPainter::RasterOp_NotSourceOrNotDestination;
      break;
    case pmBlack:
    case pmWhite:
    case pmCopy:
      Composition = QPainter::CompositionMode_SourceOver;
      break;
  }
  return true;
}

Qt::BrushStyle HatchOf(TBrushStyle Style) {
  switch (Style) {
    case bsHorizontal:
      return Qt::HorPattern;
    case bsVertical:
      return Qt::VerPattern;
    case bsFDiagonal:
      return Qt::BDiagPattern;  // "forward" diagonal rises to the right on screen
    case bsBDiagonal:
      return Qt::FDiagPattern;
    case bsCross:
      return Qt::CrossPattern;
    case bsDiagCross:
      return Qt::DiagCrossPattern;
    case bsSolid:
      return Qt::SolidPattern;
    case bsClear:
      return Qt::NoBrush;
  }
  return Qt::NoBrush;
}

// Whether the painter writes a document (PDF, a printer) rather than pixels.
bool WritesDocument(QPainter& P) {
  const QPaintDevice* Device = P.device();
  if (Device && Device->devType() == QInternal::Printer)
    return true;
  return P.paintEngine() && P.paintEngine()->type() == QPaintEngine::Pdf;
}

// A face of the handle (its own or one that holds characters it lacks) as a raw font that the
// font database knows by name, so that a PDF engine embeds it and writes its character map
// instead of drawing the glyphs as outlines (a raw font loaded from bytes has no such identity).
// The file is registered once; the result has the same glyph indexes as Plain, checked on the
// font header; invalid when the face cannot be found that way.
QRawFont DocumentRawFont(const TFontHandle& Handle, int32_t FaceNo, const QRawFont& Plain) {
  static std::mutex Lock;
  static std::map<std::string, QStringList> Registered;  // face -> the families it registered
  static std::map<std::string, QRawFont> Found;          // face and style -> the matched font
  const TFontHandle::TFaceInfo Info = Handle.FaceInfo(FaceNo);
  const int PixelSize = std::max(1, int(std::lround(Handle.PixelSize())));
  const std::string Face = Info.FileName + "#" + std::to_string(Info.FaceIndex);
  const std::string Key = Face + "#" + Info.StyleName;
  std::lock_guard<std::mutex> Guard(Lock);
  if (auto Hit = Found.find(Key); Hit != Found.end())
    return Hit->second;
  auto Families = Registered.find(Face);
  if (Families == Registered.end()) {
    const AnsiString Data = Handle.FaceData(FaceNo);
    QStringList Names;
    if (!Data.empty()) {
      const int Id = QFontDatabase::addApplicationFontFromData(QByteArray(Data.data(), qsizetype(Data.size())));
      if (Id >= 0)
        Names = QFontDatabase::applicationFontFamilies(Id);
    }
    Families = Registered.emplace(Face, Names).first;
  }
  QRawFont Result;
  const QByteArray Header = Plain.fontTable("head");
  for (const QString& Family : Families->second) {
    QFont Font(Family);
    Font.setStyleName(QString::fromStdString(Info.StyleName));
    Font.setPixelSize(PixelSize);
    Font.setKerning(false);
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    QRawFont Candidate = QRawFont::fromFont(Font);
    if (Candidate.isValid() && !Header.isEmpty() && Candidate.fontTable("head") == Header) {
      Result = Candidate;
      break;
    }
  }
  Found.emplace(Key, Result);
  return Result;
}

}  // namespace

struct TQtCanvas::TImpl {
  QImage* Image = nullptr;
  QPaintDevice* Device = nullptr;
  TDeviceCaps Caps;
  std::unique_ptr<QPainter> Painter;
  std::function<void(const TRect&)> OnDrawn;
};

TQtCanvas::TQtCanvas(QImage& Image) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Image = &Image;
  FImpl->Device = &Image;
  // A canvas on a picture measures like the screen, whatever resolution the image records.
  FImpl->Caps.PixelsPerInchX = GetScreenPixelsPerInch();
  FImpl->Caps.PixelsPerInchY = GetScreenPixelsPerInch();
  Font().SetPixelsPerInch(FImpl->Caps.PixelsPerInchY);
}

TQtCanvas::TQtCanvas(QPaintDevice& Device, const TDeviceCaps& Caps) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Device = &Device;
  FImpl->Caps = Caps;
  if (FImpl->Caps.PixelsPerInchX <= 0)
    FImpl->Caps.PixelsPerInchX = Device.logicalDpiX();
  if (FImpl->Caps.PixelsPerInchY <= 0)
    FImpl->Caps.PixelsPerInchY = Device.logicalDpiY();
  Font().SetPixelsPerInch(FImpl->Caps.PixelsPerInchY);
}

TQtCanvas::~TQtCanvas() { Flush(); }

void TQtCanvas::Flush() {
  if (FImpl->Painter) {
    FImpl->Painter->end();
    FImpl->Painter.reset();
  }
}

QPainter& TQtCanvas::Painter() {
  if (!FImpl->Painter) {
    FImpl->Painter = std::make_unique<QPainter>(FImpl->Device);
    FImpl->Painter->setRenderHint(QPainter::Antialiasing, false);
    FImpl->Painter->setRenderHint(QPainter::TextAntialiasing, true);
    ClipChanged();
  }
  return *FImpl->Painter;
}

void TQtCanvas::SetOnDrawn(std::function<void(const TRect& DeviceArea)> OnDrawn) {
  FImpl->OnDrawn = std::move(OnDrawn);
}

void TQtCanvas::Drawn(const TRect& DeviceArea) const {
  if (FImpl->OnDrawn && !DeviceArea.IsEmpty())
    FImpl->OnDrawn(DeviceArea);
}

void TQtCanvas::DrawnShape(const TRect& DeviceBox) const {
  if (!FImpl->OnDrawn)
    return;
  const int32_t Reach = std::max(1, LogicalToDeviceX(Pen().Width()));
  Drawn(TRect{DeviceBox.Left - Reach, DeviceBox.Top - Reach, DeviceBox.Right + Reach, DeviceBox.Bottom + Reach});
}

void TQtCanvas::DrawnLine(TPoint From, TPoint To) const {
  if (!FImpl->OnDrawn)
    return;
  const int32_t Width = LogicalToDeviceX(Pen().Width());
  const int32_t Reach = Width <= 1 ? 0 : Width;
  Drawn(TRect{std::min(From.X, To.X) - Reach, std::min(From.Y, To.Y) - Reach, std::max(From.X, To.X) + 1 + Reach,
              std::max(From.Y, To.Y) + 1 + Reach});
}

TDeviceCaps TQtCanvas::DeviceCaps() const {
  TDeviceCaps Caps = FImpl->Caps;
  if (Caps.Width == 0)
    Caps.Width = FImpl->Device->width();
  if (Caps.Height == 0)
    Caps.Height = FImpl->Device->height();
  Caps.BitsPerPixel = FImpl->Device->depth();
  return Caps;
}

void TQtCanvas::ClipChanged() {
  if (!FImpl->Painter)
    return;
  QPainter& P = *FImpl->Painter;
  if (!HasClip()) {
    P.setClipping(false);
    return;
  }
  QRegion Region;
  for (const TRect& R : ClipRects())
    Region += QRect(R.Left, R.Top, R.Width(), R.Height());
  // An empty region with clipping on lets nothing through, as an empty clip must.
  P.setClipRegion(Region);
  P.setClipping(true);
}

void TQtCanvas::MappingChanged() {}

// --- Helpers for the primitives -------------------------------------------------------------
namespace {

struct TLinePainter {
  QPainter& P;
  QColor Color;
  QColor Gap;  // invalid: gaps stay transparent
  std::span<const int> Pattern;
  int Step = 0;  // position in the pattern, kept across the segments of one figure
  QPolygon On, Off;

  void Plot(int X, int Y) {
    if (Pattern.empty()) {
      On << QPoint(X, Y);
      return;
    }
    int Period = 0;
    for (int Length : Pattern)
      Period += Length;
    int At = Step % Period;
    bool Drawn = true;
    for (int Length : Pattern) {
      if (At < Length)
        break;
      At -= Length;
      Drawn = !Drawn;
    }
    (Drawn ? On : Off) << QPoint(X, Y);
    ++Step;
  }
  // Bresenham from A towards B, B itself excluded.
  void Segment(QPoint A, QPoint B) {
    int X = A.x(), Y = A.y();
    const int DX = std::abs(B.x() - X), DY = -std::abs(B.y() - Y);
    const int SX = X < B.x() ? 1 : -1, SY = Y < B.y() ? 1 : -1;
    int Error = DX + DY;
    while (X != B.x() || Y != B.y()) {
      Plot(X, Y);
      const int E2 = 2 * Error;
      if (E2 >= DY) {
        Error += DY;
        X += SX;
      }
      if (E2 <= DX) {
        Error += DX;
        Y += SY;
      }
    }
  }
  void Finish() {
    P.setBrush(Qt::NoBrush);
    if (!On.isEmpty()) {
      P.setPen(QPen(Color, 0));
      P.drawPoints(On);
    }
    if (!Off.isEmpty() && Gap.isValid()) {
      P.setPen(QPen(Gap, 0));
      P.drawPoints(Off);
    }
  }
};

}  // namespace

// Draws an open or closed figure of device points with the pen.
static void StrokePoints(TQtCanvas& Canvas, QPainter& P, const std::vector<QPoint>& Points, bool Closed) {
  const TPen& Pen = Canvas.Pen();
  if (Pen.Style() == psClear || Points.size() < 2)
    return;
  QPainter::CompositionMode Composition;
  if (!CompositionOf(Pen.Mode(), Composition))
    return;
  QColor Color = ToQColor(Pen.Color());
  if (Pen.Mode() == pmBlack)
    Color = Qt::black;
  else if (Pen.Mode() == pmWhite)
    Color = Qt::white;
  P.save();
  P.setCompositionMode(Composition);
  const int32_t Width = Canvas.LogicalToDeviceX(Pen.Width());
  if (Width <= 1) {
    TLinePainter Line{P, Color, Canvas.BkMode() == OPAQUE ? ToQColor(Canvas.BkColor()) : QColor(),
                      CosmeticPattern(Pen.Style()), 0, {}, {}};
    for (size_t I = 1; I < Points.size(); ++I)
      Line.Segment(Points[I - 1], Points[I]);
    if (Closed)
      Line.Segment(Points.back(), Points.front());
    Line.Finish();
  } else {
    QPen QtPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (Pen.Style()) {
      case psDash:
        QtPen.setStyle(Qt::DashLine);
        break;
      case psDot:
        QtPen.setStyle(Qt::DotLine);
        break;
      case psDashDot:
        QtPen.setStyle(Qt::DashDotLine);
        break;
      case psDashDotDot:
        QtPen.setStyle(Qt::DashDotDotLine);
        break;
      default:
        break;
    }
    P.setPen(QtPen);
    P.setBrush(Qt::NoBrush);
    QPolygonF Polygon;
    for (const QPoint& Point : Points)
      Polygon << QPointF(Point.x() + 0.5, Point.y() + 0.5);
    if (Closed)
      P.drawPolygon(Polygon);
    else
      P.drawPolyline(Polygon);
  }
  P.restore();
}

static bool BrushVisible(const TCanvas& Canvas) { return Canvas.Brush().Style() != bsClear; }

// Fills a path with the brush (hatches over the background colour when it is opaque).
static void FillPath(TQtCanvas& Canvas, QPainter& P, const QPainterPath& Path) {
  const TBrush& Brush = Canvas.Brush();
  if (Brush.Style() == bsClear)
    return;
  P.save();
  P.setPen(Qt::NoPen);
  const TPoint Origin = Canvas.BrushOrigin();
  P.setBrushOrigin(Origin.X, Origin.Y);
  if (Brush.Style() != bsSolid && Canvas.BkMode() == OPAQUE)
    P.fillPath(Path, ToQColor(Canvas.BkColor()));
  P.fillPath(Path, QBrush(ToQColor(Brush.Color()), HatchOf(Brush.Style())));
  P.restore();
}

static void FillAndStroke(TQtCanvas& Canvas, QPainter& P, const QPainterPath& Path, bool Fill) {
  if (Fill)
    FillPath(Canvas, P, Path);
  const TPen& Pen = Canvas.Pen();
  if (Pen.Style() == psClear)
    return;
  QPainter::CompositionMode Composition;
  if (!CompositionOf(Pen.Mode(), Composition))
    return;
  P.save();
  P.setCompositionMode(Composition);
  const int32_t Width = std::max(1, Canvas.LogicalToDeviceX(Pen.Width()));
  QPen QtPen(ToQColor(Pen.Color()), Width <= 1 ? 0 : Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (Width <= 1) {
    switch (Pen.Style()) {
      case psDash:
        QtPen.setDashPattern({18, 6});
        break;
      case psDot:
        QtPen.setDashPattern({3, 3});
        break;
      case psDashDot:
        QtPen.setDashPattern({9, 6, 3, 6});
        break;
      case psDashDotDot:
        QtPen.setDashPattern({9, 3, 3, 3, 3, 3});
        break;
      default:
        break;
    }
  }
  P.setPen(QtPen);
  P.setBrush(Qt::NoBrush);
  P.drawPath(Path);
  P.restore();
}

// Where a shape goes on the device. Box is its area; an inside-frame pen shrinks it so the
// outline stays within. Outline is the line the pen's centre follows: through the centres of
// the box's outer pixels, or for a wide inside-frame pen half its width inside the device box,
// so that the outer edge of the ink lies on the box's outer pixels whether the width is odd or
// even.
namespace {
struct TShapeBox {
  TRect Box;
  QRectF Outline;
};
}  // namespace

static TShapeBox ShapeBox(TQtCanvas& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const TRect R = Canvas.LogicalToDevice(TRect{X1, Y1, X2, Y2});
  const int32_t Width = Canvas.LogicalToDeviceX(Canvas.Pen().Width());
  if (Canvas.Pen().Style() != psInsideFrame || Width <= 1)
    return {R, QRectF(R.Left + 0.5, R.Top + 0.5, R.Width() - 1.0, R.Height() - 1.0)};
  const int32_t Half = Width / 2;
  const int32_t Rest = Width - Half - 1;
  const double Inset = Width / 2.0;
  return {TRect{R.Left + Half, R.Top + Half, R.Right - Rest, R.Bottom - Rest},
          QRectF(R.Left + Inset, R.Top + Inset, R.Width() - Width, R.Height() - Width)};
}

// --- Lines and shapes -----------------------------------------------------------------------
void TQtCanvas::LineTo(int32_t X, int32_t Y) {
  const TPoint From = LogicalToDevice(PenPos());
  const TPoint To = LogicalToDevice(TPoint{X, Y});
  StrokePoints(*this, Painter(), {QPoint(From.X, From.Y), QPoint(To.X, To.Y)}, false);
  DrawnLine(From, To);
  MoveTo(X, Y);
}

void TQtCanvas::Polyline(std::span<const TPoint> Points) {
  std::vector<QPoint> Device;
  for (const TPoint& Point : Points) {
    const TPoint D = LogicalToDevice(Point);
    Device.emplace_back(D.X, D.Y);
  }
  StrokePoints(*this, Painter(), Device, false);
  for (size_t I = 1; I < Device.size(); ++I)
    DrawnLine(TPoint{Device[I - 1].x(), Device[I - 1].y()}, TPoint{Device[I].x(), Device[I].y()});
}

void TQtCanvas::Polygon(std::span<const TPoint> Points) {
  if (Points.size() < 2)
    return;
  std::vector<QPoint> Device;
  QPolygonF Area;
  for (const TPoint& Point : Points) {
    const TPoint D = LogicalToDevice(Point);
    Device.emplace_back(D.X, D.Y);
    Area << QPointF(D.X + 0.5, D.Y + 0.5);
  }
  QPainterPath Path;
  Path.setFillRule(Qt::OddEvenFill);  // the platform's default alternate filling
  Path.addPolygon(Area);
  Path.closeSubpath();
  QPainter& P = Painter();
  FillPath(*this, P, Path);
  StrokePoints(*this, P, Device, true);
  DrawnShape(RectFrom(Area.boundingRect().toAlignedRect()));
}

void TQtCanvas::PolyBezier(std::span<const TPoint> Points) {
  if (Points.size() < 4 || (Points.size() - 1) % 3 != 0)
    return;
  auto At = [&](size_t I) {
    const TPoint D = LogicalToDevice(Points[I]);
    return QPointF(D.X + 0.5, D.Y + 0.5);
  };
  QPainterPath Path(At(0));
  for (size_t I = 1; I + 2 < Points.size(); I += 3)
    Path.cubicTo(At(I), At(I + 1), At(I + 2));
  FillAndStroke(*this, Painter(), Path, false);
  DrawnShape(RectFrom(Path.boundingRect().toAlignedRect()));
}

void TQtCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const TShapeBox Shape = ShapeBox(*this, X1, Y1, X2, Y2);
  TRect R = Shape.Box;
  if (R.IsEmpty())
    return;
  QPainter& P = Painter();
  if (Pen().Style() == psClear) {
    // Without an outline the filled area is one pixel narrower and lower, as on the platform.
    R.Right -= 1;
    R.Bottom -= 1;
    if (!R.IsEmpty() && BrushVisible(*this)) {
      QPainterPath Path;
      Path.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height()));
      FillPath(*this, P, Path);
      Drawn(R);
    }
    return;
  }
  QPainterPath Fill;
  Fill.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height()));
  FillPath(*this, P, Fill);
  const int32_t Width = LogicalToDeviceX(Pen().Width());
  if (Width <= 1) {
    StrokePoints(*this, P,
                 {QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Top), QPoint(R.Right - 1, R.Bottom - 1),
                  QPoint(R.Left, R.Bottom - 1)},
                 true);
    DrawnRectangle(R);
    return;
  }
  QPainterPath Outline;
  Outline.addRect(Shape.Outline);
  FillAndStroke(*this, P, Outline, false);
  DrawnShape(R);
}

void TQtCanvas::DrawnRectangle(const TRect& DeviceBox) const {
  if (BrushVisible(*this)) {
    Drawn(DeviceBox);
    return;
  }
  // A thin outline alone changes its four edges only.
  const TRect& R = DeviceBox;
  DrawnLine(TPoint{R.Left, R.Top}, TPoint{R.Right - 1, R.Top});
  DrawnLine(TPoint{R.Left, R.Bottom - 1}, TPoint{R.Right - 1, R.Bottom - 1});
  DrawnLine(TPoint{R.Left, R.Top}, TPoint{R.Left, R.Bottom - 1});
  DrawnLine(TPoint{R.Right - 1, R.Top}, TPoint{R.Right - 1, R.Bottom - 1});
}

void TQtCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  const TShapeBox Shape = ShapeBox(*this, X1, Y1, X2, Y2);
  if (Shape.Box.IsEmpty())
    return;
  QPainterPath Path;
  Path.addRoundedRect(Shape.Outline, LogicalToDeviceX(X3) / 2.0, LogicalToDeviceY(Y3) / 2.0);
  FillAndStroke(*this, Painter(), Path, true);
  DrawnShape(Shape.Box);
}

void TQtCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const TShapeBox Shape = ShapeBox(*this, X1, Y1, X2, Y2);
  if (Shape.Box.IsEmpty())
    return;
  QPainterPath Path;
  Path.addEllipse(Shape.Outline);
  FillAndStroke(*this, Painter(), Path, true);
  DrawnShape(Shape.Box);
}

namespace {
enum TArcKind { akArc, akChord, akPie };
}

static void DrawArcShape(TQtCanvas& Canvas, TArcKind Kind, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3,
                         int32_t Y3, int32_t X4, int32_t Y4) {
  const TShapeBox Shape = ShapeBox(Canvas, X1, Y1, X2, Y2);
  if (Shape.Box.IsEmpty())
    return;
  const QRectF Box = Shape.Outline;
  const QPointF Centre = Box.center();
  const TPoint Start = Canvas.LogicalToDevice(TPoint{X3, Y3});
  const TPoint End = Canvas.LogicalToDevice(TPoint{X4, Y4});
  // Angles of the two rays, counter-clockwise on the screen from the positive x axis.
  auto Angle = [&](const TPoint& P) {
    return std::atan2(-(P.Y + 0.5 - Centre.y()), P.X + 0.5 - Centre.x()) * 180.0 / std::numbers::pi;
  };
  const double A1 = Angle(Start);
  double Sweep = Angle(End) - A1;
  // The arc runs counter-clockwise in logical space; a mapping that flips one axis shows it
  // clockwise on the device.
  if (Canvas.ScaleX() * Canvas.ScaleY() < 0) {
    if (Sweep >= 0)
      Sweep -= 360;
  } else if (Sweep <= 0) {
    Sweep += 360;
  }
  QPainterPath Path;
  if (Kind == akPie)
    Path.moveTo(Centre);
  else
    Path.arcMoveTo(Box, A1);
  Path.arcTo(Box, A1, Sweep);
  if (Kind != akArc)
    Path.closeSubpath();
  FillAndStroke(Canvas, Canvas.Painter(), Path, Kind != akArc);
}

void TQtCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  DrawArcShape(*this, akArc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawnShape(ShapeBox(*this, X1, Y1, X2, Y2).Box);
}

void TQtCanvas::Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  DrawArcShape(*this, akChord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawnShape(ShapeBox(*this, X1, Y1, X2, Y2).Box);
}

void TQtCanvas::Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  DrawArcShape(*this, akPie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawnShape(ShapeBox(*this, X1, Y1, X2, Y2).Box);
}

void TQtCanvas::FillRect(const TRect& Rect) {
  const TRect R = LogicalToDevice(Rect);
  if (R.IsEmpty())
    return;
  QPainterPath Path;
  Path.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height()));
  FillPath(*this, Painter(), Path);
  Drawn(R);
}

void TQtCanvas::DrawFocusRect(const TRect& Rect) {
  const TRect R = LogicalToDevice(Rect);
  if (R.IsEmpty())
    return;
  // Every other pixel of the border, inverted, so that a second call restores the pixels.
  QPolygon Points;
  auto Add = [&](int X, int Y) {
    if (((X + Y) & 1) == 0)
      Points << QPoint(X, Y);
  };
  for (int X = R.Left; X < R.Right; ++X) {
    Add(X, R.Top);
    if (R.Bottom - 1 > R.Top)
      Add(X, R.Bottom - 1);
  }
  for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
    Add(R.Left, Y);
    if (R.Right - 1 > R.Left)
      Add(R.Right - 1, Y);
  }
  QPainter& P = Painter();
  P.save();
  P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  P.setPen(QPen(QColor(255, 255, 255), 0));
  P.drawPoints(Points);
  P.restore();
  Drawn(R);
}

// --- Text -----------------------------------------------------------------------------------
bool TQtCanvas::ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                           std::span<const int32_t> Dx) {
  if ((Options & (ETO_OPAQUE | ETO_CLIPPED)) && !Rect && !Text.empty() && (Options & ETO_CLIPPED))
    return false;
  QPainter& P = Painter();
  if (!P.isActive())
    return false;
  // Text may land anywhere the font and the escapement take it.
  Drawn(TRect{0, 0, FImpl->Device->width(), FImpl->Device->height()});
  const std::vector<int32_t> Advances = TextAdvances(Text, Dx);
  int64_t Total64 = 0;
  for (int32_t Advance : Advances)
    Total64 += Advance;
  const int32_t Total = int32_t(std::clamp<int64_t>(Total64, INT32_MIN / 2, INT32_MAX / 2));
  const TPoint Origin = AlignTextOrigin(X, Y, Total);

  P.save();
  if (Rect && (Options & ETO_OPAQUE)) {
    const TRect R = LogicalToDevice(*Rect);
    P.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), ToQColor(BkColor()));
  }
  if (Rect && (Options & ETO_CLIPPED)) {
    const TRect R = LogicalToDevice(*Rect);
    P.setClipRect(QRect(R.Left, R.Top, R.Width(), R.Height()), HasClip() ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  if (Text.empty()) {
    P.restore();
    return true;
  }

  const std::shared_ptr<TFontHandle> Handle = Font().Handle();
  TTextMetric Metric;
  Handle->GetTextMetrics(Metric);
  const bool RightToLeft = (TextAlign() & TA_RTLREADING) || (Options & ETO_RTLREADING);
  const std::vector<uint32_t> Order = VisualOrder(Text, RightToLeft);
  // Left edge (logical, relative to the origin) of every visual slot.
  std::vector<int64_t> SlotAdvance(Text.size(), 0);
  for (size_t I = 0; I < Text.size(); ++I)
    SlotAdvance[Order[I]] = Advances[I];
  std::vector<int64_t> SlotLeft(Text.size() + 1, 0);
  for (size_t V = 0; V < Text.size(); ++V)
    SlotLeft[V + 1] = SlotLeft[V] + SlotAdvance[V];

  // Escapement turns the whole line about its origin (counter-clockwise in tenths of degrees).
  const TPoint DeviceOrigin = LogicalToDevice(Origin);
  const double Angle = Font().Orientation() / 10.0;
  if (Angle != 0) {
    P.translate(DeviceOrigin.X, DeviceOrigin.Y);
    P.rotate(-Angle);
    P.translate(-DeviceOrigin.X, -DeviceOrigin.Y);
  }
  const double SX = ScaleX();
  const int32_t Ascent = LogicalToDeviceY(Metric.tmAscent);
  const int32_t Descent = LogicalToDeviceY(Metric.tmDescent);
  auto DeviceX = [&](int64_t Logical) { return DeviceOrigin.X + int32_t(std::lround(double(Logical) * SX)); };
  const int32_t Left = std::min(DeviceX(0), DeviceX(SlotLeft.back()));
  const int32_t Right = std::max(DeviceX(0), DeviceX(SlotLeft.back()));
  if (BkMode() == OPAQUE)
    P.fillRect(QRect(Left, DeviceOrigin.Y - Ascent, Right - Left, Ascent + Descent), ToQColor(BkColor()));

  // One run of glyphs for each face the characters are drawn from: the font's own, and the
  // faces that hold what it lacks (measured with the same faces). Shaped clusters stand in the
  // slot of their first character, their glyphs where shaping put them in it.
  const std::vector<TFontHandle::TPlacedGlyph> Glyphs = Handle->PlacedGlyphs(Text);
  // The glyphs take the mapping's scale of each axis, as the characters' places do: under a
  // mapping that shrinks x more than y (a preview whose page is rounded to whole pixels) they
  // narrow with their advances instead of running into each other.
  const double SY = ScaleY();
  const double XScale = Handle->HorizontalScale() * (SY != 0 ? std::abs(SX / SY) : 1.0);
  const bool Document = WritesDocument(P);
  const double GlyphScaleY = std::abs(SY);
  std::map<int32_t, std::pair<QList<quint32>, QList<QPointF>>> Runs;
  for (const TFontHandle::TPlacedGlyph& Glyph : Glyphs) {
    const char16_t C = Text[Glyph.Char];
    if (C < 0x20 || (Glyph.Index == 0 && (C == u'\r' || C == u'\n')))
      continue;
    // A right-to-left character shown in a slot starts at the slot's left edge too.
    auto& Run = Runs[Glyph.Face];
    Run.first << quint32(Glyph.Index);
    Run.second << QPointF((DeviceX(SlotLeft[Order[Glyph.Char]]) + Glyph.X * SX) / XScale,
                          DeviceOrigin.Y + Glyph.Y * GlyphScaleY);
  }
  for (const auto& [FaceNo, Run] : Runs) {
    QRawFont Raw = Handle->FaceRawFont(FaceNo);
    if (Raw.isValid() && Document) {
      // A document keeps its text: the same glyphs at the same places, from a font it can embed.
      const QRawFont Named = DocumentRawFont(*Handle, FaceNo, Raw);
      if (Named.isValid())
        Raw = Named;
    }
    if (!Raw.isValid())
      continue;
    Raw.setPixelSize(Handle->PixelSize() * std::abs(ScaleY()));
    const TFontHandle::TFaceInfo Info = Handle->FaceInfo(FaceNo);
    QGlyphRun GlyphRun;
    GlyphRun.setRawFont(Raw);
    GlyphRun.setGlyphIndexes(Run.first);
    GlyphRun.setPositions(Run.second);
    P.save();
    if (XScale != 1)
      P.scale(XScale, 1);
    if (Info.SimulatedItalic) {
      P.translate(0, DeviceOrigin.Y);
      P.shear(-0.2, 0);
      P.translate(0, -DeviceOrigin.Y);
    }
    P.setPen(ToQColor(Font().Color()));
    P.drawGlyphRun(QPointF(0, 0), GlyphRun);
    if (Info.SimulatedBold)
      P.drawGlyphRun(QPointF(1 / XScale, 0), GlyphRun);
    P.restore();
  }

  // Underline and strike-out run under the whole line, from the outline metrics.
  const TFontStyles Style = Font().Style();
  if (Style.Contains(fsUnderline) || Style.Contains(fsStrikeOut)) {
    TOutlineTextMetric Outline;
    const bool HasOutline = Handle->GetOutlineTextMetrics(Outline);
    auto Line = [&](int32_t Position, int32_t Size) {
      const int32_t Thickness = std::max(1, LogicalToDeviceY(Size));
      const int32_t Top = DeviceOrigin.Y - LogicalToDeviceY(Position) * (Position < 0 ? -1 : 1) - Thickness / 2;
      P.fillRect(QRect(Left, Top, Right - Left, Thickness), ToQColor(Font().Color()));
    };
    if (Style.Contains(fsUnderline))
      Line(HasOutline ? Outline.otmsUnderscorePosition : -std::max(1, Metric.tmDescent / 2),
           HasOutline ? Outline.otmsUnderscoreSize : 1);
    if (Style.Contains(fsStrikeOut))
      Line(HasOutline ? Outline.otmsStrikeoutPosition : Metric.tmAscent / 3,
           HasOutline ? int32_t(Outline.otmsStrikeoutSize) : 1);
  }
  P.restore();
  return true;
}

// --- Pictures -------------------------------------------------------------------------------
void TQtCanvas::DrawImageBits(const TRect& Dest, const TImageBits& Bits, const TRect& Source) {
  if (Bits.Width <= 0 || Bits.Height <= 0 || Bits.Pixels.size() < size_t(Bits.Width) * size_t(Bits.Height))
    return;
  const TRect Src = TRect{std::max(0, Source.Left), std::max(0, Source.Top), std::min(Bits.Width, Source.Right),
                          std::min(Bits.Height, Source.Bottom)};
  if (Src.IsEmpty())
    return;
  const TPoint A = LogicalToDevice(TPoint{Dest.Left, Dest.Top});
  const TPoint B = LogicalToDevice(TPoint{Dest.Right, Dest.Bottom});
  if (A.X == B.X || A.Y == B.Y)
    return;
  const QImage Image(reinterpret_cast<const uchar*>(Bits.Pixels.data()), Bits.Width, Bits.Height,
                     qsizetype(Bits.Width) * 4, Bits.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QImage Part = Image.copy(Src.Left, Src.Top, Src.Width(), Src.Height());
  // A destination given right-to-left or bottom-to-top shows the picture mirrored.
  const bool MirrorX = B.X < A.X, MirrorY = B.Y < A.Y;
  if (MirrorX || MirrorY)
    Part = Part.mirrored(MirrorX, MirrorY);
  const QRect Target(std::min(A.X, B.X), std::min(A.Y, B.Y), std::abs(B.X - A.X), std::abs(B.Y - A.Y));
  QPainter& P = Painter();
  P.save();
  P.setRenderHint(QPainter::SmoothPixmapTransform, false);
  P.drawImage(Target, Part);
  P.restore();
  Drawn(RectFrom(Target));
}

bool TQtCanvas::GetImageBits(const TRect& DeviceRect, TImageBits& Bits) const {
  if (!FImpl->Image)
    return false;
  const QImage& Image = *FImpl->Image;
  const TRect R{std::max(0, DeviceRect.Left), std::max(0, DeviceRect.Top), std::min(Image.width(), DeviceRect.Right),
                std::min(Image.height(), DeviceRect.Bottom)};
  Bits = TImageBits();
  if (R.IsEmpty())
    return false;
  Bits.Width = R.Width();
  Bits.Height = R.Height();
  Bits.Pixels.resize(size_t(Bits.Width) * size_t(Bits.Height));
  for (int32_t Y = 0; Y < Bits.Height; ++Y)
    for (int32_t X = 0; X < Bits.Width; ++X)
      Bits.Pixels[size_t(Y) * size_t(Bits.Width) + size_t(X)] = 0xFF000000u | Image.pixel(R.Left + X, R.Top + Y);
  return true;
}
