/*
 * Turns a picture or a live widget into the bytes of an image file. BMP and JPEG start from
 * finished pixels, which pass through one shared 24-bit bitmap. A metafile is instead recorded by
 * letting the widget paint itself through QPainter onto a custom paint device, whose engine
 * translates each Qt drawing call into calls on a TCanvas. That engine keeps the painter's latest
 * pen, brush and transform between calls, and sets the canvas pen, brush and font anew before the
 * shapes and text that use them. Nothing is written to disk here; the callers get the encoded
 * bytes as a string.
 */
#include "app/ui/ChartExport.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace mvx::app {

namespace {

// Copies the pixels row by row as 0xAARRGGBB values and overwrites the alpha without blending: a
// half-transparent red 0x80FF0000 becomes 0xFFFF0000.
TImageBits BitsOf(const QImage& Image) {
  const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  TImageBits Bits;
  Bits.Width = Argb.width();
  Bits.Height = Argb.height();
  Bits.Pixels.resize(size_t(Bits.Width) * size_t(Bits.Height));
  for (int Y = 0; Y < Bits.Height; ++Y) {
    const auto* Row = reinterpret_cast<const uint32_t*>(Argb.constScanLine(Y));
    for (int X = 0; X < Bits.Width; ++X)
      Bits.Pixels[size_t(Y) * size_t(Bits.Width) + size_t(X)] = Row[X] | 0xFF000000u;
  }
  return Bits;
}

// The pixels go in while the bitmap has 32 bits, matching the layout BitsOf delivers; only then is
// it reduced to 24 bits, which drops the alpha byte.
std::unique_ptr<TBitmap> BitmapOf(const QImage& Picture) {
  auto Bitmap = std::make_unique<TBitmap>(Picture.width(), Picture.height(), pf32bit);
  Bitmap->SetImageBits(BitsOf(Picture));
  Bitmap->SetPixelFormat(pf24bit);
  return Bitmap;
}

// TColor keeps red in the lowest byte, the reverse of Qt's order: red 255, green 128, blue 0 gives
// 0x0080FF. Alpha is lost.
TColor ColorOf(const QColor& C) {
  return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

// A gradient brush that is not recorded as bands takes the colour of its middle.
QColor BrushColor(const QBrush& Brush) {
  // Only the first and last stops count, averaged per channel: 0 and 255 give 127. Stops between
  // them have no influence.
  if (const QGradient* G = Brush.gradient(); G && !G->stops().isEmpty()) {
    const auto& Stops = G->stops();
    const QColor A = Stops.first().second, B = Stops.last().second;
    return QColor((A.red() + B.red()) / 2, (A.green() + B.green()) / 2, (A.blue() + B.blue()) / 2);
  }
  return Brush.color();
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t R(double V) {
  return int32_t(std::lround(V));
}

// Paints into a TCanvas: paths and polygons as polygons and polylines, pixmaps as image bits,
// text as text records in the font's face and pixel size. Transforms are applied here.
class TCanvasPaintEngine : public QPaintEngine {
public:
  // Claiming all features keeps QPainter from emulating transforms or gradients itself, so the
  // calls arrive untransformed and each draw method has to apply FTransform.
  explicit TCanvasPaintEngine(TCanvas& Canvas)
      : QPaintEngine(QPaintEngine::AllFeatures), FCanvas(Canvas) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // Qt flags just the parts that changed since the last call; the unflagged ones must keep their
  // stored values.
  void updateState(const QPaintEngineState& State) override {
    if (State.state() & DirtyPen)
      FPen = State.pen();
    if (State.state() & DirtyBrush)
      FBrush = State.brush();
    if (State.state() & DirtyTransform)
      FTransform = State.transform();
    if (State.state() & DirtyFont)
      FFont = State.font();
    if (State.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
      FClip = State.isClipEnabled() && State.clipOperation() != Qt::NoClip;
  }

  // Mapping comes before the curves are flattened, so their segments suit the final size. The fill
  // goes first to leave the outline on top. Subpaths are stroked separately, so no line joins one
  // to the next.
  void drawPath(const QPainterPath& Path) override {
    const QPainterPath Mapped = FTransform.map(Path);
    if (FBrush.style() != Qt::NoBrush)
      for (const QPolygonF& P : Mapped.toFillPolygons())
        Fill(P);
    if (FPen.style() != Qt::NoPen)
      for (const QPolygonF& P : Mapped.toSubpathPolygons())
        Stroke(P);
  }

  void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override {
    QPolygonF P;
    for (int I = 0; I < Count; ++I)
      P << FTransform.map(Points[I]);
    if (Mode != PolylineMode && FBrush.style() != Qt::NoBrush)
      Fill(P);
    if (FPen.style() != Qt::NoPen) {
      // Polyline doesn't close a shape by itself, so the first point is repeated: a triangle is
      // stroked with four points. This follows the fill, which needs no closing point.
      if (Mode != PolylineMode && !P.isEmpty())
        P << P.first();
      Stroke(P);
    }
  }

  void drawPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QRectF& Source) override {
    const QRectF Dest = FTransform.mapRect(Rect);
    // Edges are rounded, not the width and height, so two pictures that share an edge before
    // rounding still share it afterwards.
    const TRect D{R(Dest.left()), R(Dest.top()), R(Dest.right()), R(Dest.bottom())};
    const TRect S{R(Source.left()), R(Source.top()), R(Source.right()), R(Source.bottom())};
    FCanvas.DrawImageBits(D, BitsOf(Pixmap.toImage()), S);
  }

  void drawTextItem(const QPointF& At, const QTextItem& Item) override {
    const QFont& F = Item.font();
    // The square root of the determinant is the uniform scale: doubling both axes gives
    // determinant 4 and scale 2. Its absolute value keeps mirrored transforms valid.
    const double Scale = std::sqrt(std::abs(FTransform.determinant()));
    // A font sized in points reports a pixel size of -1 and is converted at 96 dpi: 9 points
    // become 12 pixels, or 24 at scale 2.
    const double Pixels =
        (F.pixelSize() > 0 ? F.pixelSize() : F.pointSizeF() * 96.0 / 72.0) * Scale;
    FCanvas.Font().SetName(F.family().toStdString());
    // A negative height asks for the character height without internal leading, as Qt's pixel size
    // does. The minimum of 1 avoids 0, which would select a default size.
    FCanvas.Font().SetHeight(-std::max(1, R(Pixels)));
    FCanvas.Font().SetColor(ColorOf(FPen.color()));
    FCanvas.SetBkMode(TRANSPARENT);
    // Qt passes the left end of the baseline as the text position, so the canvas must align to the
    // same point.
    FCanvas.SetTextAlign(TA_BASELINE | TA_LEFT);
    const QPointF P = FTransform.map(At);
    const std::u16string Text = Item.text().toStdU16String();
    FCanvas.ExtTextOut(R(P.x()), R(P.y()), 0, nullptr, Text, {});
  }

  void drawImage(const QRectF& Rect, const QImage& Image, const QRectF& Source,
                 Qt::ImageConversionFlags) override {
    drawPixmap(Rect, QPixmap::fromImage(Image), Source);
  }

  void drawTiledPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QPointF&) override {
    drawPixmap(Rect, Pixmap, QRectF(0, 0, Pixmap.width(), Pixmap.height()));
  }

private:
  std::vector<TPoint> PointsOf(const QPolygonF& P) const {
    std::vector<TPoint> Out;
    Out.reserve(size_t(P.size()));
    for (const QPointF& Q : P)
      Out.push_back({R(Q.x()), R(Q.y())});
    return Out;
  }
  // Fewer than three points enclose no area. The pen is cleared because Polygon would otherwise
  // outline the shape with whatever pen the last Stroke left.
  void Fill(const QPolygonF& P) {
    if (P.size() < 3)
      return;
    FCanvas.Pen().SetStyle(psClear);
    FCanvas.Brush().SetStyle(bsSolid);
    const auto* G = static_cast<const QLinearGradient*>(FBrush.gradient());
    // The type test must stay first, since the members read after it belong to linear gradients
    // only. Requiring a shared x or y, but different points, also guarantees that FillBands never
    // divides by zero.
    if (G && G->type() == QGradient::LinearGradient &&
        G->coordinateMode() == QGradient::ObjectBoundingMode &&
        (G->start().x() == G->finalStop().x() || G->start().y() == G->finalStop().y()) &&
        G->start() != G->finalStop()) {
      FillBands(P, *G);
      return;
    }
    FCanvas.Brush().SetColor(ColorOf(BrushColor(FBrush)));
    FCanvas.Polygon(PointsOf(P));
  }
  // A vertical or horizontal gradient over the shape's bounds, recorded as bands of one colour
  // each, one band per two pixels.
  void FillBands(const QPolygonF& P, const QLinearGradient& G) {
    // In object bounding mode the gradient's coordinates are fractions of this box, so From and To
    // compare directly with the band fractions A and Z.
    const QRectF Box = P.boundingRect();
    const bool Vertical = G.start().x() == G.finalStop().x();
    const double From = Vertical ? G.start().y() : G.start().x();
    const double To = Vertical ? G.finalStop().y() : G.finalStop().x();
    const double Length = Vertical ? Box.height() : Box.width();
    // A shape 100 pixels high gets 50 bands. Beyond 1024 pixels the count stays at 512 and the
    // bands grow; tiny shapes still get one.
    const int Bands = std::clamp(int(Length / 2), 1, 512);
    for (int B = 0; B < Bands; ++B) {
      const double A = double(B) / Bands, Z = double(B + 1) / Bands;
      const QRectF Band =
          Vertical ? QRectF(Box.left(), Box.top() + A * Length, Box.width(), (Z - A) * Length)
                   : QRectF(Box.left() + A * Length, Box.top(), (Z - A) * Length, Box.height());
      // Each band is cut to the shape's outline; bands that miss it leave too few points and are
      // skipped.
      const QPolygonF Part = P.intersected(QPolygonF(Band));
      if (Part.size() < 3)
        continue;
      // Takes the colour at the band's middle. With 50 bands the first middle is 0.01; a gradient
      // running from 1 to 0 turns that into 0.99.
      const double T = std::clamp(((A + Z) / 2 - From) / (To - From), 0.0, 1.0);
      FCanvas.Brush().SetColor(ColorOf(StopColor(G, T)));
      FCanvas.Polygon(PointsOf(Part));
    }
  }
  // Interpolates between the two stops around T and holds the end colours outside them. With red 0
  // at 0 and red 200 at 0.5, T = 0.25 gives 100.
  static QColor StopColor(const QGradient& G, double T) {
    const auto& Stops = G.stops();
    if (Stops.isEmpty())
      return Qt::white;
    if (T <= Stops.first().first)
      return Stops.first().second;
    for (qsizetype I = 1; I < Stops.size(); ++I)
      if (T <= Stops[I].first) {
        const double Span = Stops[I].first - Stops[I - 1].first;
        const double F = Span > 0 ? (T - Stops[I - 1].first) / Span : 1;
        const QColor A = Stops[I - 1].second, B = Stops[I].second;
        return QColor(int(std::lround(A.red() + (B.red() - A.red()) * F)),
                      int(std::lround(A.green() + (B.green() - A.green()) * F)),
                      int(std::lround(A.blue() + (B.blue() - A.blue()) * F)));
      }
    return Stops.last().second;
  }
  void Stroke(const QPolygonF& P) {
    if (P.size() < 2)
      return;
    // Fill leaves the pen clear, so the style is set again for each line. Dashed pens are recorded
    // as solid too.
    FCanvas.Pen().SetStyle(psSolid);
    FCanvas.Pen().SetColor(ColorOf(FPen.color()));
    const double Scale = std::sqrt(std::abs(FTransform.determinant()));
    // Qt's zero-width cosmetic pen becomes one pixel wide; a width of 1.5 at scale 2 becomes 3.
    FCanvas.Pen().SetWidth(std::max(1, R(FPen.widthF() * Scale)));
    const auto Points = PointsOf(P);
    FCanvas.Polyline(Points);
  }

  TCanvas& FCanvas;
  QPen FPen;
  QBrush FBrush;
  QTransform FTransform;
  QFont FFont;
  bool FClip = false;
};

// A paint device of the widget's size at the screen's 96 dpi that records into a TCanvas.
class TCanvasPaintDevice : public QPaintDevice {
public:
  TCanvasPaintDevice(TCanvas& Canvas, int Width, int Height)
      : FEngine(Canvas), FWidth(Width), FHeight(Height) {}
  // Qt asks for a non-const engine through a const method, hence the mutable member.
  QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
  int metric(PaintDeviceMetric Metric) const override {
    switch (Metric) {
    case PdmWidth:
      return FWidth;
    case PdmHeight:
      return FHeight;
    case PdmWidthMM:
      // Millimetres at 96 dpi in whole numbers: 25.4 / 96 equals 254 / 960, so 480 pixels give 127
      // mm. This must agree with the dpi reported below.
      return FWidth * 254 / 960;
    case PdmHeightMM:
      return FHeight * 254 / 960;
    case PdmNumColors:
      return 0x7FFFFFFF;
    case PdmDepth:
      return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    }
    return 0;
  }

private:
  mutable TCanvasPaintEngine FEngine;
  int FWidth, FHeight;
};

}  // namespace

std::string PictureToBMP(const QImage& Picture) {
  auto Bitmap = BitmapOf(Picture);
  TMemoryStream Stream;
  Bitmap->SaveToStream(Stream);
  return Stream.Bytes();
}

// The quality has to be set before Compress, which encodes with it; Data then returns the encoded
// bytes.
std::string PictureToJPEG(const QImage& Picture, int Quality) {
  auto Bitmap = BitmapOf(Picture);
  TJPEGImage Jpeg;
  Jpeg.SetCompressionQuality(Quality);
  Jpeg.Assign(Bitmap.get());
  Jpeg.Compress();
  return Jpeg.Data();
}

// Records the widget at its current size, one unit per pixel. The nested blocks fix the order: the
// painter ends before the canvas closes, and the canvas is gone before the metafile is saved.
std::string ChartToMetafile(QWidget& View, bool Wmf) {
  TMetafile Metafile;
  Metafile.SetWidth(View.width());
  Metafile.SetHeight(View.height());
  {
    TMetafileCanvas Canvas(Metafile);
    // A white page under the drawing, as the bitmap has.
    Canvas.Pen().SetStyle(psClear);
    Canvas.Brush().SetColor(0xFFFFFF);
    Canvas.FillRect(TRect{0, 0, View.width(), View.height()});
    TCanvasPaintDevice Device(Canvas, View.width(), View.height());
    {
      QPainter Painter(&Device);
      // DrawChildren alone leaves out the widget's own window background, so the white rectangle
      // recorded above serves as the page.
      View.render(&Painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    Canvas.Close();
  }
  // The drawing is recorded the same way for both formats; this flag, set before saving, makes the
  // choice between WMF and EMF.
  Metafile.SetEnhanced(!Wmf);
  TMemoryStream Stream;
  Metafile.SaveToStream(Stream);
  return Stream.Bytes();
}

}  // namespace mvx::app
