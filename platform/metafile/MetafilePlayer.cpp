#include "platform/metafile/MetafilePlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/metafile/Dib.h"
#include "platform/metafile/EmfState.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace mvx::emf {

namespace {

// Coordinates handed to the canvas stay within a billion units, so that a canvas's own
// arithmetic on them (widths, pen growth) cannot overflow whatever a file says.
constexpr double CoordinateLimit = 1e9;
constexpr double Pi = std::numbers::pi;

int32_t Clamp32(double Value) {
  if (!(Value == Value))  // NaN from a degenerate transform
    return 0;
  return int32_t(std::clamp(std::floor(Value + 0.5), -CoordinateLimit, CoordinateLimit));
}

class TPlayer {
public:
  TPlayer(const TEmfReader& Reader, int32_t MMWidth, int32_t MMHeight, TCanvas& Canvas, const TRect& Dest)
      : FReader(Reader), FCanvas(Canvas), FState(Reader.Header().Handles) {
    const TEmfHeader& H = Reader.Header();
    // Reference-device pixels per 0.01 mm on each axis.
    // The micrometre size is the exact one; the millimetre size is rounded to whole units.
    const double PerMMX = H.Micrometers.cx > 0 ? double(H.Device.cx) / (H.Micrometers.cx / 10.0)
                                               : double(H.Device.cx) / (double(H.Millimeters.cx) * 100.0);
    const double PerMMY = H.Micrometers.cy > 0 ? double(H.Device.cy) / (H.Micrometers.cy / 10.0)
                                               : double(H.Device.cy) / (double(H.Millimeters.cy) * 100.0);
    FOriginX = std::round(H.Frame.Left * PerMMX);
    FOriginY = std::round(H.Frame.Top * PerMMY);
    // The frame's size in whole pixels, so that a picture drawn at its own size maps 1:1.
    double WidthPx = std::round(MMWidth * PerMMX);
    double HeightPx = std::round(MMHeight * PerMMY);
    if (WidthPx <= 0)
      WidthPx = std::max(1.0, double(int64_t(H.Bounds.Right) - H.Bounds.Left + 1));
    if (HeightPx <= 0)
      HeightPx = std::max(1.0, double(int64_t(H.Bounds.Bottom) - H.Bounds.Top + 1));
    FScaleX = Dest.Width() / WidthPx;
    FScaleY = Dest.Height() / HeightPx;
    FDestX = Dest.Left;
    FDestY = Dest.Top;
  }

  void Run() {
    FCanvas.SaveDC();
    FBaseHasClip = FCanvas.HasClip();
    FBaseClip = FCanvas.ClipRect();
    try {
      for (size_t I = 1; I < FReader.Records().size(); ++I)
        Play(FReader.Records()[I]);
    } catch (...) {
      Unwind();
      throw;
    }
    Unwind();
  }

private:
  // Back to the caller's state, whatever saves the records left open.
  void Unwind() {
    while (!FCanvasSaves.empty()) {
      FCanvas.RestoreDC(-1);
      FCanvasSaves.pop_back();
    }
    FCanvas.RestoreDC(-1);
  }

  // Device pixels of the reference device to the destination's logical units.
  TPoint Map(double DeviceX, double DeviceY) const {
    return TPoint{Clamp32(FDestX + (DeviceX - FOriginX) * FScaleX), Clamp32(FDestY + (DeviceY - FOriginY) * FScaleY)};
  }
  TPoint Logical(TPoint P) const {
    double X, Y;
    FState.ToDevice(P.X, P.Y, X, Y);
    return Map(X, Y);
  }
  std::vector<TPoint> Logical(const std::vector<TPoint>& Points) const {
    std::vector<TPoint> Out;
    Out.reserve(Points.size());
    for (const TPoint& P : Points)
      Out.push_back(Logical(P));
    return Out;
  }
  TRect LogicalBox(const TRect& R) const {
    const TPoint A = Logical(TPoint{R.Left, R.Top});
    const TPoint B = Logical(TPoint{R.Right, R.Bottom});
    return TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
  }
  TRect DeviceBox(const TRect& R) const {
    const TPoint A = Map(R.Left, R.Top);
    const TPoint B = Map(R.Right, R.Bottom);
    return TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
  }
  double SizeX() const { return std::fabs(FState.ScaleX() * FScaleX); }
  double SizeY() const { return std::fabs(FState.ScaleY() * FScaleY); }

  // --- Outlines of boxed shapes ---------------------------------------------------------------
  // A world transform that turns or shears the page makes the box of a record no box on the
  // device: the outline of the shape is made in logical units and mapped point by point.
  bool Turned() const {
    const TXForm& W = FState.DC.World;
    return W.eM12 != 0 || W.eM21 != 0;
  }
  TPoint Logical(double X, double Y) const {
    double DeviceX, DeviceY;
    FState.ToDevice(X, Y, DeviceX, DeviceY);
    return Map(DeviceX, DeviceY);
  }
  struct TEllipse {
    double CX, CY, RX, RY;
  };
  static TEllipse EllipseIn(const TRect& Box) {
    const double Left = std::min(Box.Left, Box.Right), Right = std::max(Box.Left, Box.Right);
    const double Top = std::min(Box.Top, Box.Bottom), Bottom = std::max(Box.Top, Box.Bottom);
    return TEllipse{(Left + Right) / 2, (Top + Bottom) / 2, (Right - Left) / 2, (Bottom - Top) / 2};
  }
  // Points of the ellipse E from the angle From over Sweep (radians of the ellipse's parameter;
  // positive runs from the x axis towards the y axis), both ends included: about one for every
  // two device pixels of the way, at most 1024 steps whatever the size.
  void AddArc(std::vector<TPoint>& Out, const TEllipse& E, double From, double Sweep) const {
    const double Wanted = std::fabs(Sweep) * std::max(E.RX * SizeX(), E.RY * SizeY()) / 2;
    const int Steps = Wanted >= 1 ? int(std::min(std::ceil(Wanted), 1024.0)) : 1;
    for (int I = 0; I <= Steps; ++I) {
      const double A = From + Sweep * I / Steps;
      Out.push_back(Logical(E.CX + E.RX * std::cos(A), E.CY + E.RY * std::sin(A)));
    }
  }
  std::vector<TPoint> RectangleOutline(const TRect& Box) const {
    return {Logical(double(Box.Left), double(Box.Top)), Logical(double(Box.Right), double(Box.Top)),
            Logical(double(Box.Right), double(Box.Bottom)), Logical(double(Box.Left), double(Box.Bottom))};
  }
  std::vector<TPoint> EllipseOutline(const TRect& Box) const {
    std::vector<TPoint> Out;
    AddArc(Out, EllipseIn(Box), 0, 2 * Pi);
    return Out;
  }
  // Corner ellipses of Width x Height (at most the box's size), clockwise from the top right
  // corner.
  std::vector<TPoint> RoundRectOutline(const TRect& Box, int32_t Width, int32_t Height) const {
    const TEllipse Whole = EllipseIn(Box);
    const double RX = std::min(std::fabs(double(Width)) / 2, Whole.RX);
    const double RY = std::min(std::fabs(double(Height)) / 2, Whole.RY);
    const double Left = Whole.CX - Whole.RX, Right = Whole.CX + Whole.RX;
    const double Top = Whole.CY - Whole.RY, Bottom = Whole.CY + Whole.RY;
    std::vector<TPoint> Out;
    AddArc(Out, TEllipse{Right - RX, Top + RY, RX, RY}, -Pi / 2, Pi / 2);
    AddArc(Out, TEllipse{Right - RX, Bottom - RY, RX, RY}, 0, Pi / 2);
    AddArc(Out, TEllipse{Left + RX, Bottom - RY, RX, RY}, Pi / 2, Pi / 2);
    AddArc(Out, TEllipse{Left + RX, Top + RY, RX, RY}, Pi, Pi / 2);
    return Out;
  }
  // The arc of the box's ellipse between the rays from its centre through Start and End, in the
  // arc direction of the state; a pie begins at the centre. Counter-clockwise runs towards
  // smaller angles in logical units (a mapping that mirrors an axis shows it the other way).
  std::vector<TPoint> ArcOutline(const TRect& Box, TPoint Start, TPoint End, bool Pie) const {
    const TEllipse E = EllipseIn(Box);
    auto AngleOf = [&](TPoint P) { return std::atan2((P.Y - E.CY) * E.RX, (P.X - E.CX) * E.RY); };
    const double From = AngleOf(Start), To = AngleOf(End);
    const bool Clockwise = FState.DC.ArcDirection == 2;
    double Sweep = std::fmod(Clockwise ? To - From : From - To, 2 * Pi);
    if (Sweep <= 0)
      Sweep += 2 * Pi;  // the same ray twice is the whole ellipse
    std::vector<TPoint> Out;
    if (Pie)
      Out.push_back(Logical(E.CX, E.CY));
    AddArc(Out, E, From, Clockwise ? Sweep : -Sweep);
    return Out;
  }

  void ApplyPen() {
    const TEmfPen& P = FState.DC.Pen;
    TPen& Pen = FCanvas.Pen();
    Pen.SetColor(P.Color);
    // A width of 0 is the cosmetic one-pixel pen at every scale.
    Pen.SetWidth(P.Width <= 0 ? 1 : std::max(1, Clamp32(P.Width * SizeX())));
    static constexpr TPenStyle Styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
    Pen.SetStyle(P.Style >= 0 && P.Style <= 6 ? Styles[P.Style] : psSolid);
    const int32_t Rop = FState.DC.Rop2;
    Pen.SetMode(Rop >= 1 && Rop <= 16 ? TPenMode(Rop - 1) : pmCopy);
  }
  void ApplyBrush() {
    const TEmfBrush& B = FState.DC.Brush;
    TBrush& Brush = FCanvas.Brush();
    // Setting a colour makes a clear brush solid, so the colour goes first.
    Brush.SetColor(B.Color);
    if (B.Style == BS_NULL)
      Brush.SetStyle(bsClear);
    else if (B.Style == BS_HATCHED && B.Hatch >= 0 && B.Hatch <= 5)
      Brush.SetStyle(TBrushStyle(bsHorizontal + B.Hatch));
    else
      Brush.SetStyle(bsSolid);
  }
  void ApplyFont() {
    const TLogFont& F = FState.DC.Font;
    TFont& Font = FCanvas.Font();
    Font.SetName(F.lfFaceName.empty() ? std::string("Arial") : F.lfFaceName);
    const int32_t Height = Clamp32(F.lfHeight * SizeY());
    Font.SetHeight(Height == 0 && F.lfHeight != 0 ? (F.lfHeight < 0 ? -1 : 1) : Height);
    Font.SetWidth(Clamp32(F.lfWidth * SizeX()));
    Font.SetStyle(mvx::FontStylesOf(F));
    Font.SetCharset(F.lfCharSet);
    Font.SetOrientation(F.lfEscapement);
    const uint8_t Pitch = F.lfPitchAndFamily & 3;
    Font.SetPitch(Pitch == 1 ? fpFixed : Pitch == 2 ? fpVariable : fpDefault);
    Font.SetColor(FState.DC.TextColor);
  }
  void ApplyShape() {
    ApplyPen();
    ApplyBrush();
  }
  // Text takes the font, the brush and the text alignment and background of the state.
  void ApplyText() {
    ApplyFont();
    ApplyBrush();
    FCanvas.SetTextAlign(FState.DC.TextAlign);
    FCanvas.SetBkMode(FState.DC.BkMode);
    FCanvas.SetBkColor(FState.DC.BkColor);
  }

  // A poly-poly record: the number of parts and of points, each part's point count, then the
  // points. The points are read (and mapped) whole; the parts are taken from them in order,
  // and a part that runs past the total fails the record.
  struct TPolyParts {
    uint32_t Polys = 0;
    uint32_t Total = 0;
    std::vector<TPoint> Points;
  };
  TPolyParts ReadPolyParts(const TEmfRecord& R) const {
    const bool Short = R.Type == EMR_POLYPOLYLINE16 || R.Type == EMR_POLYPOLYGON16;
    TPolyParts Parts;
    Parts.Polys = R.UInt32(24);
    Parts.Total = R.UInt32(28);
    R.CheckRange(32, Parts.Polys, 4);
    Parts.Points = Logical(R.Points(32 + uint64_t(Parts.Polys) * 4, Parts.Total, Short));
    return Parts;
  }
  template <class TEach>
  static void ForEachPart(const TEmfRecord& R, const TPolyParts& Parts, TEach&& Each) {
    uint64_t Start = 0;
    for (uint32_t I = 0; I < Parts.Polys; ++I) {
      const uint32_t Count = R.UInt32(32 + uint64_t(I) * 4);
      if (Count > Parts.Total - Start)
        Invalid();
      Each(std::span<const TPoint>(Parts.Points.data() + Start, Count));
      Start += Count;
    }
  }

  void Play(const TEmfRecord& R) {
    if (FState.Apply(R)) {
      AfterState(R);
      return;
    }
    if (FInPath) {
      CollectPath(R);
      return;
    }
    switch (R.Type) {
    case EMR_EOF: return;
    case EMR_BEGINPATH:
      FInPath = true;
      FFigures.clear();
      FFigures.push_back(TFigure{{Logical(FState.DC.CurrentPosition)}, false});
      return;
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH: PaintPath(R.Type); return;
    case EMR_ABORTPATH: FFigures.clear(); return;
    case EMR_LINETO: {
      ApplyPen();
      const TPoint P = R.PointL(8);
      const TPoint From = Logical(FState.DC.CurrentPosition);
      FCanvas.MoveTo(From.X, From.Y);
      const TPoint To = Logical(P);
      FCanvas.LineTo(To.X, To.Y);
      FState.DC.CurrentPosition = P;
      return;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
      const bool Short = R.Type >= EMR_POLYBEZIER16;
      const auto Points = Logical(R.Points(28, R.UInt32(24), Short));
      if (Points.empty())
        return;
      ApplyShape();
      if (R.Type == EMR_POLYLINE || R.Type == EMR_POLYLINE16)
        FCanvas.Polyline(Points);
      else if (R.Type == EMR_POLYGON || R.Type == EMR_POLYGON16)
        FCanvas.Polygon(Points);
      else if (Points.size() >= 4)
        FCanvas.PolyBezier(std::span<const TPoint>(Points.data(), 1 + (Points.size() - 1) / 3 * 3));
      return;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
      const bool Short = R.Type == EMR_POLYLINETO16 || R.Type == EMR_POLYBEZIERTO16;
      const auto Raw = R.Points(28, R.UInt32(24), Short);
      if (Raw.empty())
        return;
      std::vector<TPoint> Points{Logical(FState.DC.CurrentPosition)};
      for (const TPoint& P : Raw)
        Points.push_back(Logical(P));
      ApplyPen();
      if (R.Type == EMR_POLYLINETO || R.Type == EMR_POLYLINETO16) {
        FCanvas.Polyline(Points);
        FState.DC.CurrentPosition = Raw.back();
      } else {
        const size_t Groups = Raw.size() / 3;
        if (Groups == 0)
          return;
        FCanvas.PolyBezier(std::span<const TPoint>(Points.data(), 1 + Groups * 3));
        FState.DC.CurrentPosition = Raw[Groups * 3 - 1];
      }
      return;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: {
      const TPolyParts Parts = ReadPolyParts(R);
      ApplyShape();
      ForEachPart(R, Parts, [&](std::span<const TPoint> Part) {
        if (R.Type == EMR_POLYPOLYLINE || R.Type == EMR_POLYPOLYLINE16)
          FCanvas.Polyline(Part);
        else
          FCanvas.Polygon(Part);
      });
      return;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
      if (Turned()) {
        ApplyShape();
        FCanvas.Polygon(R.Type == EMR_RECTANGLE ? RectangleOutline(R.RectL(8)) : EllipseOutline(R.RectL(8)));
        return;
      }
      const TRect Box = LogicalBox(R.RectL(8));
      ApplyShape();
      if (R.Type == EMR_RECTANGLE)
        FCanvas.Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
      else
        FCanvas.Ellipse(Box.Left, Box.Top, Box.Right, Box.Bottom);
      return;
    }
    case EMR_ROUNDRECT: {
      if (Turned()) {
        ApplyShape();
        FCanvas.Polygon(RoundRectOutline(R.RectL(8), R.Int32(24), R.Int32(28)));
        return;
      }
      const TRect Box = LogicalBox(R.RectL(8));
      const int32_t W = Clamp32(R.Int32(24) * SizeX());
      const int32_t H = Clamp32(R.Int32(28) * SizeY());
      ApplyShape();
      FCanvas.RoundRect(Box.Left, Box.Top, Box.Right, Box.Bottom, W, H);
      return;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
      if (Turned()) {
        ApplyShape();
        const std::vector<TPoint> Outline = ArcOutline(R.RectL(8), R.PointL(24), R.PointL(32), R.Type == EMR_PIE);
        if (R.Type == EMR_ARC)
          FCanvas.Polyline(Outline);
        else
          FCanvas.Polygon(Outline);
        return;
      }
      const TRect Box = LogicalBox(R.RectL(8));
      TPoint Start = Logical(R.PointL(24));
      TPoint End = Logical(R.PointL(32));
      // The canvas draws counter-clockwise as seen on the device; a clockwise arc, or a
      // mapping that mirrors one axis, runs the other way.
      bool Clockwise = FState.DC.ArcDirection == 2;
      if ((FState.ScaleX() * FScaleX < 0) != (FState.ScaleY() * FScaleY < 0))
        Clockwise = !Clockwise;
      if (Clockwise)
        std::swap(Start, End);
      ApplyShape();
      if (R.Type == EMR_ARC)
        FCanvas.Arc(Box.Left, Box.Top, Box.Right, Box.Bottom, Start.X, Start.Y, End.X, End.Y);
      else if (R.Type == EMR_CHORD)
        FCanvas.Chord(Box.Left, Box.Top, Box.Right, Box.Bottom, Start.X, Start.Y, End.X, End.Y);
      else
        FCanvas.Pie(Box.Left, Box.Top, Box.Right, Box.Bottom, Start.X, Start.Y, End.X, End.Y);
      return;
    }
    case EMR_SETPIXELV: {
      const TPoint P = Logical(R.PointL(8));
      const uint32_t Color = R.UInt32(16);
      TImageBits Pixel;
      Pixel.Width = Pixel.Height = 1;
      Pixel.Pixels = {0xFF000000u | (Color & 0xFF) << 16 | (Color & 0xFF00) | ((Color >> 16) & 0xFF)};
      FCanvas.DrawImageBits(TRect{P.X, P.Y, P.X + 1, P.Y + 1}, Pixel, TRect{0, 0, 1, 1});
      return;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: PlayBitBlt(R); return;
    case EMR_STRETCHDIBITS: PlayStretchDIBits(R); return;
    case EMR_SETDIBITSTODEVICE: PlaySetDIBitsToDevice(R); return;
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: PlayText(R); return;
    case EMR_SMALLTEXTOUT: PlaySmallText(R); return;
    case EMR_INTERSECTCLIPRECT: {
      const TRect Box = LogicalBox(R.RectL(8));
      FCanvas.IntersectClipRect(Box.Left, Box.Top, Box.Right, Box.Bottom);
      return;
    }
    case EMR_EXCLUDECLIPRECT: {
      const TRect Box = LogicalBox(R.RectL(8));
      FCanvas.ExcludeClipRect(Box.Left, Box.Top, Box.Right, Box.Bottom);
      return;
    }
    case EMR_EXTSELECTCLIPRGN: PlaySelectClipRegion(R); return;
    default: return;  // not drawn on a canvas
    }
  }

  // Save and restore reach the canvas too, which keeps the clip with them.
  void AfterState(const TEmfRecord& R) {
    if (R.Type == EMR_SAVEDC) {
      if (FCanvasSaves.size() < FState.SavedCount())
        FCanvasSaves.push_back(FCanvas.SaveDC());
      return;
    }
    if (R.Type == EMR_RESTOREDC) {
      // The state model has already popped; bring the canvas to the same depth.
      while (FCanvasSaves.size() > FState.SavedCount()) {
        FCanvas.RestoreDC(-1);
        FCanvasSaves.pop_back();
      }
      return;
    }
    if (R.Type == EMR_MOVETOEX) {
      const TPoint P = Logical(FState.DC.CurrentPosition);
      if (FInPath)
        FFigures.push_back(TFigure{{P}, false});
      else
        FCanvas.MoveTo(P.X, P.Y);
    }
  }

  // ---- paths: a canvas has none, so figures are gathered as point lists and painted as
  // polygons (fill) or polylines (stroke) when the path is used.
  struct TFigure {
    std::vector<TPoint> Points;
    bool Closed = false;
  };

  static void AppendBezier(std::vector<TPoint>& Out, TPoint P0, TPoint P1, TPoint P2, TPoint P3) {
    for (int S = 1; S <= 16; ++S) {
      const double T = S / 16.0, U = 1 - T;
      const double X = U * U * U * P0.X + 3 * U * U * T * P1.X + 3 * U * T * T * P2.X + T * T * T * P3.X;
      const double Y = U * U * U * P0.Y + 3 * U * U * T * P1.Y + 3 * U * T * T * P2.Y + T * T * T * P3.Y;
      Out.push_back(TPoint{Clamp32(X), Clamp32(Y)});
    }
  }
  std::vector<TPoint>& Current() {
    if (FFigures.empty() || FFigures.back().Closed)
      FFigures.push_back(TFigure{{Logical(FState.DC.CurrentPosition)}, false});
    return FFigures.back().Points;
  }
  // Figures beyond this many points are dropped: a path is no way to make playback hold
  // unbounded memory.
  static constexpr size_t MaxPathPoints = size_t(1) << 20;
  size_t PathPoints() const {
    size_t N = 0;
    for (const TFigure& F : FFigures)
      N += F.Points.size();
    return N;
  }

  void CollectPath(const TEmfRecord& R) {
    if (PathPoints() > MaxPathPoints && R.Type != EMR_ENDPATH && R.Type != EMR_ABORTPATH)
      return;
    switch (R.Type) {
    case EMR_ENDPATH: FInPath = false; return;
    case EMR_ABORTPATH:
      FInPath = false;
      FFigures.clear();
      return;
    case EMR_CLOSEFIGURE:
      if (!FFigures.empty() && !FFigures.back().Closed) {
        FFigures.back().Closed = true;
        FFigures.push_back(TFigure{{FFigures.back().Points.front()}, false});
      }
      return;
    case EMR_LINETO: {
      const TPoint P = R.PointL(8);
      Current().push_back(Logical(P));
      FState.DC.CurrentPosition = P;
      return;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
      const bool Short = R.Type == EMR_POLYLINETO16 || R.Type == EMR_POLYBEZIERTO16;
      const auto Raw = R.Points(28, R.UInt32(24), Short);
      if (Raw.empty())
        return;
      std::vector<TPoint>& Out = Current();
      if (R.Type == EMR_POLYLINETO || R.Type == EMR_POLYLINETO16) {
        for (const TPoint& P : Raw)
          Out.push_back(Logical(P));
        FState.DC.CurrentPosition = Raw.back();
        return;
      }
      for (size_t I = 0; I + 2 < Raw.size(); I += 3) {
        AppendBezier(Out, Out.back(), Logical(Raw[I]), Logical(Raw[I + 1]), Logical(Raw[I + 2]));
        FState.DC.CurrentPosition = Raw[I + 2];
      }
      return;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
      const bool Short = R.Type >= EMR_POLYBEZIER16;
      const auto Points = Logical(R.Points(28, R.UInt32(24), Short));
      if (Points.empty())
        return;
      TFigure F;
      F.Closed = R.Type == EMR_POLYGON || R.Type == EMR_POLYGON16;
      if (R.Type == EMR_POLYBEZIER || R.Type == EMR_POLYBEZIER16) {
        F.Points.push_back(Points[0]);
        for (size_t I = 1; I + 2 < Points.size(); I += 3)
          AppendBezier(F.Points, F.Points.back(), Points[I], Points[I + 1], Points[I + 2]);
      } else {
        F.Points = Points;
      }
      FFigures.push_back(std::move(F));
      return;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
      const TPolyParts Parts = ReadPolyParts(R);
      ForEachPart(R, Parts, [&](std::span<const TPoint> Part) {
        TFigure F;
        F.Points.assign(Part.begin(), Part.end());
        F.Closed = R.Type == EMR_POLYPOLYGON || R.Type == EMR_POLYPOLYGON16;
        FFigures.push_back(std::move(F));
      });
      return;
    }
    case EMR_RECTANGLE:
      FFigures.push_back(TFigure{RectangleOutline(R.RectL(8)), true});
      return;
    case EMR_ELLIPSE:
      FFigures.push_back(TFigure{EllipseOutline(R.RectL(8)), true});
      return;
    default:
      // State records inside a path were applied already; other drawing is not part of it.
      return;
    }
  }

  void PaintPath(uint32_t Type) {
    ApplyShape();
    if (Type == EMR_FILLPATH)
      FCanvas.Pen().SetStyle(psClear);
    for (TFigure& F : FFigures) {
      if (F.Points.size() < 2)
        continue;
      if (Type == EMR_STROKEPATH) {
        if (F.Closed)
          F.Points.push_back(F.Points.front());
        FCanvas.Polyline(F.Points);
      } else {
        FCanvas.Polygon(F.Points);
      }
    }
    FFigures.clear();
  }

  void PlaySelectClipRegion(const TEmfRecord& R) {
    const uint32_t DataSize = R.UInt32(8);
    const int32_t Mode = R.Int32(12);
    if (DataSize == 0) {
      // Only a copy of no region means anything: the clip is removed.
      if (Mode == RGN_COPY) {
        if (FBaseHasClip)
          FCanvas.SelectClipRect(&FBaseClip, RGN_COPY);
        else
          FCanvas.SelectClipRect(nullptr, RGN_COPY);
      }
      return;
    }
    // RGNDATAHEADER: size 32, type, count, region size, bounds; then the rectangles in device
    // units.
    R.CheckRange(16, 1, DataSize);
    const uint32_t Count = R.UInt32(24);
    R.CheckRange(48, Count, 16);
    if (uint64_t(Count) * 16 + 32 > DataSize)
      Invalid();
    for (uint32_t I = 0; I < Count; ++I) {
      TRect Box = DeviceBox(R.RectL(48 + uint64_t(I) * 16));
      if (I == 0 && Mode == RGN_COPY && FBaseHasClip) {
        FCanvas.SelectClipRect(&FBaseClip, RGN_COPY);
        FCanvas.SelectClipRect(&Box, RGN_AND);
      } else {
        FCanvas.SelectClipRect(&Box, I == 0 ? Mode : (Mode == RGN_COPY ? RGN_OR : Mode));
      }
    }
  }

  // The DIB a bitmap record carries, decoded; false (record skipped) when it has none or it is
  // a kind this reader does not decode.
  bool RecordDib(const TEmfRecord& R, uint64_t OffBmi, uint64_t CbBmi, uint64_t OffBits, uint64_t CbBits,
                 TImageBits& Bits) {
    if (CbBmi == 0)
      return false;
    R.CheckRange(OffBmi, 1, CbBmi);
    R.CheckRange(OffBits, 1, CbBits);
    return DecodeDib(R.Data + OffBmi, CbBmi, R.Data + OffBits, CbBits, Bits);
  }
  // The source rectangle in the top-row-first pixels TImageBits hold; DIB sources count rows
  // from the bottom unless the DIB is stored top-down.
  TRect SourceRect(const TEmfRecord& R, uint64_t OffBmi, int32_t X, int32_t Y, int32_t W, int32_t H,
                   const TImageBits& Bits) {
    auto Fit = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, -int64_t(CoordinateLimit), int64_t(CoordinateLimit))); };
    const int32_t Height = R.Int32(OffBmi + 8);
    const int64_t Top = Height > 0 ? int64_t(Bits.Height) - Y - H : int64_t(Y);
    return TRect{Fit(X), Fit(Top), Fit(int64_t(X) + W), Fit(Top + H)};
  }
  TRect DestRect(int32_t X, int32_t Y, int32_t W, int32_t H) const {
    // Corners far outside any device are clamped before they are mapped.
    auto Fit = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
    return LogicalBox(TRect{X, Y, Fit(int64_t(X) + W), Fit(int64_t(Y) + H)});
  }

  void PlayBitBlt(const TEmfRecord& R) {
    const int32_t X = R.Int32(24), Y = R.Int32(28), W = R.Int32(32), H = R.Int32(36);
    const uint32_t Rop = R.UInt32(40);
    const TRect Dest = DestRect(X, Y, W, H);
    const uint32_t CbBmi = R.UInt32(88);
    if (CbBmi == 0) {
      // No source: a pattern fill with the brush (FillRect and FrameRect are recorded so).
      if (Rop == PATCOPY) {
        ApplyBrush();
        FCanvas.FillRect(Dest);
      } else if (Rop == 0x00000042 || Rop == 0x00FF0062) {  // BLACKNESS, WHITENESS
        TImageBits Pixel;
        Pixel.Width = Pixel.Height = 1;
        Pixel.Pixels = {Rop == 0x42 ? 0xFF000000u : 0xFFFFFFFFu};
        FCanvas.DrawImageBits(Dest, Pixel, TRect{0, 0, 1, 1});
      }
      return;
    }
    TImageBits Bits;
    if (!RecordDib(R, R.UInt32(84), CbBmi, R.UInt32(92), R.UInt32(96), Bits))
      return;
    const int32_t SrcW = R.Type == EMR_STRETCHBLT ? R.Int32(100) : W;
    const int32_t SrcH = R.Type == EMR_STRETCHBLT ? R.Int32(104) : H;
    FCanvas.DrawImageBits(Dest, Bits, SourceRect(R, R.UInt32(84), R.Int32(44), R.Int32(48), SrcW, SrcH, Bits));
  }

  void PlayStretchDIBits(const TEmfRecord& R) {
    TImageBits Bits;
    const uint32_t OffBmi = R.UInt32(48);
    if (!RecordDib(R, OffBmi, R.UInt32(52), R.UInt32(56), R.UInt32(60), Bits))
      return;
    const TRect Dest = DestRect(R.Int32(24), R.Int32(28), R.Int32(72), R.Int32(76));
    const TRect Source = SourceRect(R, OffBmi, R.Int32(32), R.Int32(36), R.Int32(40), R.Int32(44), Bits);
    FCanvas.DrawImageBits(Dest, Bits, Source);
  }

  void PlaySetDIBitsToDevice(const TEmfRecord& R) {
    TImageBits Bits;
    const uint32_t OffBmi = R.UInt32(48);
    if (!RecordDib(R, OffBmi, R.UInt32(52), R.UInt32(56), R.UInt32(60), Bits))
      return;
    const int32_t W = R.Int32(40), H = R.Int32(44);
    const TRect Dest = DestRect(R.Int32(24), R.Int32(28), W, H);
    FCanvas.DrawImageBits(Dest, Bits, SourceRect(R, OffBmi, R.Int32(32), R.Int32(36), W, H, Bits));
  }

  void PlayText(const TEmfRecord& R) {
    // EMRTEXT from offset 36: reference point, nChars, offString, options, rectangle, offDx.
    const TPoint Reference = R.PointL(36);
    const uint32_t Count = R.UInt32(44);
    const uint32_t OffString = R.UInt32(48);
    const uint32_t Options = R.UInt32(52);
    const TRect Box = R.RectL(56);
    const uint32_t OffDx = R.UInt32(72);
    // The advances in logical units, one per character of the record (x only with ETO_PDY).
    std::vector<int32_t> Raw;
    if (OffDx != 0 && Count != 0) {
      const uint64_t Step = (Options & 0x2000) ? 8 : 4;
      R.CheckRange(OffDx, Count, Step);
      Raw.reserve(Count);
      for (uint32_t I = 0; I < Count; ++I)
        Raw.push_back(R.Int32(OffDx + I * Step));
    }
    std::u16string Text;
    if (R.Type == EMR_EXTTEXTOUTW) {
      R.CheckRange(OffString, Count, 2);
      Text.reserve(Count);
      for (uint32_t I = 0; I < Count; ++I)
        Text.push_back(char16_t(R.UInt16(uint64_t(OffString) + 2 * I)));
    } else {
      // Bytes are in the code page of the selected font's character set.
      R.CheckRange(OffString, Count, 1);
      const std::string_view Bytes(reinterpret_cast<const char*>(R.Data + OffString), Count);
      std::vector<int32_t> Units;
      DecodeCharsetText(FState.DC.Font.lfCharSet, Bytes, Raw, Text, Units);
      Raw = std::move(Units);
    }
    std::vector<int32_t> Dx;
    int64_t Advance = 0;
    if (!Raw.empty()) {
      // Positions are scaled cumulatively so that rounding never drifts along the line.
      double Sum = 0;
      int32_t Previous = 0;
      const double Scale = SizeX();
      for (int32_t A : Raw) {
        Sum += A;
        Advance += A;
        const int32_t Position = Clamp32(Sum * Scale);
        Dx.push_back(int32_t(int64_t(Position) - Previous));  // within twice the coordinate limit
        Previous = Position;
      }
    }
    ApplyText();
    if (FState.DC.TextAlign & TA_UPDATECP) {
      const TPoint P = Logical(FState.DC.CurrentPosition);
      FCanvas.MoveTo(P.X, P.Y);
    }
    const TPoint At = Logical(Reference);
    const TRect Clip = LogicalBox(Box);
    const bool HasRect = (Options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    FCanvas.ExtTextOut(At.X, At.Y, Options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), HasRect ? &Clip : nullptr,
                       Text, Dx);
    if (FState.DC.TextAlign & TA_UPDATECP) {
      // The current position moves by the whole advance (in the metafile's logical units).
      FState.DC.CurrentPosition.X = int32_t(std::clamp<int64_t>(FState.DC.CurrentPosition.X + Advance, INT32_MIN, INT32_MAX));
    }
  }

  // The compact text record: point, count, options, graphics mode, scales, an optional
  // rectangle, then the characters (bytes with ETO_SMALL_CHARS) and no advances.
  void PlaySmallText(const TEmfRecord& R) {
    constexpr uint32_t NoRect = 0x100, SmallChars = 0x200;
    const TPoint Reference = R.PointL(8);
    const uint32_t Count = R.UInt32(16);
    const uint32_t Options = R.UInt32(20);
    const uint64_t StringAt = (Options & NoRect) ? 36 : 52;
    std::u16string Text;
    if (Options & SmallChars) {
      R.CheckRange(StringAt, Count, 1);
      for (uint32_t I = 0; I < Count; ++I)
        Text.push_back(char16_t(R.UInt8(StringAt + I)));
    } else {
      R.CheckRange(StringAt, Count, 2);
      for (uint32_t I = 0; I < Count; ++I)
        Text.push_back(char16_t(R.UInt16(StringAt + 2 * uint64_t(I))));
    }
    ApplyText();
    const TPoint At = Logical(Reference);
    FCanvas.ExtTextOut(At.X, At.Y, 0, nullptr, Text, {});
  }

  const TEmfReader& FReader;
  TCanvas& FCanvas;
  TEmfState FState;
  double FOriginX = 0, FOriginY = 0;
  double FScaleX = 1, FScaleY = 1;
  double FDestX = 0, FDestY = 0;
  bool FInPath = false;
  std::vector<TFigure> FFigures;
  bool FBaseHasClip = false;
  TRect FBaseClip;
  std::vector<int32_t> FCanvasSaves;
};

}  // namespace

void PlayEnhancedMetafile(const TEmfReader& Reader, int32_t MMWidth, int32_t MMHeight, TCanvas& Canvas,
                          const TRect& Dest) {
  TPlayer(Reader, MMWidth, MMHeight, Canvas, Dest).Run();
}

}  // namespace mvx::emf
