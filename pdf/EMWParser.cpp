#include "pdf/EMWParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "pdf/PDFUtils.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/metafile/Dib.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/EmfState.h"
#include "platform/metafile/Metafile.h"

using namespace mvx::emf;

namespace {

// Record types the metafile layer has no name for.
enum : uint32_t { EMR_ANGLEARC = 41, EMR_ARCTO = 55, EMR_POLYDRAW = 56, EMR_POLYDRAW16 = 92 };

constexpr const char* SMetafileNotLoaded = "Metafile not loaded";
constexpr double Pi = std::numbers::pi;

// Canvas coordinates stay within a billion units whatever a file's transform says, so that the
// numbers written stay finite and the page's own arithmetic cannot overflow.
constexpr double CoordinateLimit = 1e9;
double Finite(double Value) {
  if (!std::isfinite(Value))
    return Value > 0 ? CoordinateLimit : Value < 0 ? -CoordinateLimit : 0;
  return std::clamp(Value, -CoordinateLimit, CoordinateLimit);
}
int32_t RoundToInt(double Value) {
  return int32_t(std::floor(Finite(Value) + 0.5));
}

// A font's height and width, in logical units, stay within a million: far beyond anything a
// page shows (its text is at most 10000 points), and small enough that every measure of the
// font realised at that size (ascent plus descent, advances) stays a 32-bit number.
constexpr int32_t FontSizeLimit = 1000000;
void BoundFontSize(TLogFont& Font) {
  Font.lfHeight = std::clamp(Font.lfHeight, -FontSizeLimit, FontSizeLimit);
  Font.lfWidth = std::clamp(Font.lfWidth, -FontSizeLimit, FontSizeLimit);
}

// Records that leave an open run of text open: the state records text output depends on, and
// the text records themselves.
bool KeepsTextMode(uint32_t Type) {
  switch (Type) {
  case EMR_SETBKMODE:
  case EMR_SETTEXTALIGN:
  case EMR_SETTEXTCOLOR:
  case EMR_SETBKCOLOR:
  case EMR_MOVETOEX:
  case EMR_SAVEDC:
  case EMR_RESTOREDC:
  case EMR_SELECTOBJECT:
  case EMR_CREATEPEN:
  case EMR_CREATEBRUSHINDIRECT:
  case EMR_DELETEOBJECT:
  case EMR_BITBLT:
  case EMR_EXTCREATEFONTINDIRECTW:
  case EMR_EXTTEXTOUTA:
  case EMR_EXTTEXTOUTW:
  case EMR_SMALLTEXTOUT:
    return true;
  default:
    return false;
  }
}

bool IsTextRecord(uint32_t Type) {
  return Type == EMR_EXTTEXTOUTA || Type == EMR_EXTTEXTOUTW || Type == EMR_SMALLTEXTOUT;
}

// Records that add to the path while one is being built.
bool BuildsPath(uint32_t Type) {
  switch (Type) {
  case EMR_BEGINPATH:
  case EMR_MOVETOEX:
  case EMR_LINETO:
  case EMR_POLYLINE:
  case EMR_POLYLINE16:
  case EMR_POLYGON:
  case EMR_POLYGON16:
  case EMR_POLYLINETO:
  case EMR_POLYLINETO16:
  case EMR_POLYPOLYLINE:
  case EMR_POLYPOLYLINE16:
  case EMR_POLYPOLYGON:
  case EMR_POLYPOLYGON16:
  case EMR_POLYBEZIER:
  case EMR_POLYBEZIER16:
  case EMR_POLYBEZIERTO:
  case EMR_POLYBEZIERTO16:
  case EMR_POLYDRAW:
  case EMR_POLYDRAW16:
  case EMR_RECTANGLE:
  case EMR_ELLIPSE:
  case EMR_ROUNDRECT:
  case EMR_ARC:
  case EMR_ARCTO:
  case EMR_ANGLEARC:
  case EMR_CHORD:
  case EMR_PIE:
  case EMR_CLOSEFIGURE:
    return true;
  default:
    return false;
  }
}

bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::toupper(uint8_t(X)) == std::toupper(uint8_t(Y));
         });
}

// Every field that decides how text looks, the escapement included: a rotated font that is
// otherwise equal to the current one must still turn the text.
bool SameFont(const TLogFont& A, const TLogFont& B) {
  return A.lfHeight == B.lfHeight && A.lfEscapement == B.lfEscapement && A.lfWeight == B.lfWeight &&
         A.lfItalic == B.lfItalic && A.lfUnderline == B.lfUnderline &&
         A.lfStrikeOut == B.lfStrikeOut && A.lfCharSet == B.lfCharSet &&
         SameText(A.lfFaceName, B.lfFaceName);
}

// The Windows code page of a font character set for text output; 1252 for the rest.
uint32_t TextCodePage(uint8_t Charset) {
  switch (Charset) {
  case 128:
    return 932;
  case 129:
    return 949;
  case 134:
    return 936;
  case 136:
    return 950;
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 238:
    return 1250;
  default:
    return 1252;
  }
}

bool IsCJKCharset(uint8_t Charset) {
  return Charset == 128 || Charset == 129 || Charset == 134 || Charset == 136;
}

void SendColor(TPDFPage& Page, TColor Color, bool Stroke) {
  const double R = (Color & 0xFF) / 255.0, G = ((Color >> 8) & 0xFF) / 255.0,
               B = ((Color >> 16) & 0xFF) / 255.0;
  if (Stroke)
    Page.SetRGBStrokeColor(R, G, B);
  else
    Page.SetRGBFillColor(R, G, B);
}

const char* DashOf(int32_t Style) {
  switch (Style) {
  case PS_DASH:
    return "[8 8] 0";
  case PS_DOT:
    return "[2 2] 0";
  case PS_DASHDOT:
    return "[8 2 2 2] 0";
  case PS_DASHDOTDOT:
    return "[8 2 2 2 2 2] 0";
  default:
    return "[] 0";
  }
}

// The part of Bits a source rectangle names (DIB rows counted from the bottom unless the DIB is
// stored top-down); false when nothing of the picture is left.
bool CropSource(TImageBits& Bits, bool BottomUp, int64_t X, int64_t Y, int64_t W, int64_t H) {
  if (W <= 0 || H <= 0)
    return false;
  const int64_t Top = BottomUp ? int64_t(Bits.Height) - Y - H : Y;
  const int64_t Left = std::max<int64_t>(X, 0), Right = std::min<int64_t>(X + W, Bits.Width);
  const int64_t Upper = std::max<int64_t>(Top, 0), Lower = std::min<int64_t>(Top + H, Bits.Height);
  if (Left >= Right || Upper >= Lower)
    return false;
  if (Left == 0 && Upper == 0 && Right == Bits.Width && Lower == Bits.Height)
    return true;
  TImageBits Part;
  Part.Width = int32_t(Right - Left);
  Part.Height = int32_t(Lower - Upper);
  Part.HasAlpha = Bits.HasAlpha;
  Part.Pixels.reserve(size_t(Part.Width) * size_t(Part.Height));
  for (int64_t Row = Upper; Row < Lower; ++Row)
    for (int64_t Col = Left; Col < Right; ++Col)
      Part.Pixels.push_back(Bits.Pixel(int32_t(Col), int32_t(Row)));
  Bits = std::move(Part);
  return true;
}

}  // namespace

TEMWParser::TEMWParser(TPDFPage& Page)
    : FPage(Page), FK(double(Page.Document().Resolution()) / GetScreenPixelsPerInch()) {}

TEMWParser::~TEMWParser() = default;

void TEMWParser::LoadMetafile(TMetafile& Metafile) {
  Metafile.SetEnhanced(true);
  FData = Metafile.EnhancedData();
  FBounds = Metafile.Header().Bounds;
}

void TEMWParser::GetMetafileSize(int32_t& Width, int32_t& Height) const {
  if (FData.empty())
    throw TPDFException(SMetafileNotLoaded);
  Width = int32_t(Round(FBounds.Right * FK) + 1);
  Height = int32_t(Round(FBounds.Bottom * FK) + 1);
}

// ---- The playback loop ------------------------------------------------------------------------

void TEMWParser::Execute() {
  if (FData.empty())
    throw TPDFException(SMetafileNotLoaded);
  // The records were checked when the metafile took them; a picture that no longer splits into
  // records converts to nothing.
  std::unique_ptr<TEmfReader> Reader;
  try {
    Reader = std::make_unique<TEmfReader>(FData);
  } catch (const EInvalidGraphic&) {
    return;
  }
  FState = std::make_unique<TEmfState>(Reader->Header().Handles);
  FTextMode = FPathMode = false;
  FPath.clear();
  FClipActive = FClipOpen = false;
  FClipLines.clear();
  ForgetGraphicsState();
  FFontChanged = true;
  FFontApplied = false;
  FMeasure.reset();
  const std::vector<TEmfRecord>& Records = Reader->Records();
  try {
    for (size_t I = 1; I < Records.size(); ++I) {
      if (Records[I].Type == EMR_EOF)
        break;
      Dispatch(Records[I]);
    }
  } catch (const EInvalidGraphic&) {
    // A record whose fields lie outside it ends this picture here; the page goes on.
  } catch (const EInvalidOp&) {
    // So does a number no conversion can take (an infinite transform).
  }
  // A path never painted is dropped; the page closes a clip's q.
  FPath.clear();
  if (FTextMode) {
    FPage.EndText();
    FTextMode = false;
  }
}

void TEMWParser::Dispatch(const TEmfRecord& R) {
  // Step 2: a record that is not part of a run of text ends the run; so does a move that adds
  // to a path, since a path cannot be built inside a text object.
  if (FTextMode && (!KeepsTextMode(R.Type) || (FPathMode && R.Type == EMR_MOVETOEX)))
    SetTextMode(false);
  // Step 3: a text record opens one.
  if (IsTextRecord(R.Type) && !FTextMode)
    SetTextMode(true);
  // Lines that a record adds to a path being built are kept apart until the path is painted.
  const bool Builds = (FPathMode || R.Type == EMR_BEGINPATH) && BuildsPath(R.Type);
  const size_t Mark = FPage.Content().size();
  // FIXME: text inside a path is drawn as text; GDI would add the glyphs' outlines to the path.
  if (FState->Apply(R))
    AfterState(R);
  else if (R.Type == EMR_SMALLTEXTOUT)
    DrawSmallText(R);
  else if (IsTextRecord(R.Type))
    DrawText(R);
  else
    DrawRecord(R);
  if (Builds) {
    std::vector<std::string> Lines = FPage.TakeLines(Mark);
    FPath.insert(FPath.end(), std::make_move_iterator(Lines.begin()),
                 std::make_move_iterator(Lines.end()));
  }
}

void TEMWParser::SetTextMode(bool On) {
  if (On == FTextMode)
    return;
  if (On) {
    // Text is written outside the clip's q, so that the font chosen inside the text object
    // survives the clip's end.
    if (FClipOpen) {
      FPage.GStateRestore();
      FClipOpen = false;
      ForgetGraphicsState();
    }
    FPage.BeginText();
    FTextMode = true;
    return;
  }
  FPage.EndText();
  FTextMode = false;
  if (FClipActive)
    OpenClip();
}

// The state model has taken the record; what it means for the page follows.
void TEMWParser::AfterState(const TEmfRecord& R) {
  switch (R.Type) {
  case EMR_SETMAPMODE:
  case EMR_SETWORLDTRANSFORM:
  case EMR_MODIFYWORLDTRANSFORM:
    FFontChanged = true;
    return;
  case EMR_RESTOREDC:
    // The clip saved with the state is not expressed: a restore ends the clip.
    if (FClipActive)
      CloseClip();
    FFontChanged = true;
    return;
  case EMR_MOVETOEX:
    if (FPathMode)
      MoveTo(FState->DC.CurrentPosition);
    return;
  case EMR_SELECTOBJECT:
    // The file's font records may hold any size; the font comes into use here.
    BoundFontSize(FState->DC.Font);
    return;
  default:
    return;
  }
}

// ---- Coordinates ------------------------------------------------------------------------------

// Logical units reach the device as GDI takes them, through the world transform first and the
// window-to-viewport mapping after it; device pixels are k canvas units.
TPDFPoint TEMWParser::Canvas(double X, double Y) const {
  double DeviceX = 0, DeviceY = 0;
  FState->ToDevice(X, Y, DeviceX, DeviceY);
  return TPDFPoint{Finite(DeviceX * FK), Finite(DeviceY * FK)};
}

double TEMWParser::SizeX() const {
  return Finite(std::fabs(FState->ScaleX()) * FK);
}
double TEMWParser::SizeY() const {
  return Finite(std::fabs(FState->ScaleY()) * FK);
}

bool TEMWParser::AxisAligned() const {
  const TXForm& W = FState->DC.World;
  return W.eM12 == 0 && W.eM21 == 0;
}

bool TEMWParser::Mirrored() const {
  return (FState->ScaleX() < 0) != (FState->ScaleY() < 0);
}

double TEMWParser::TextAngle() const {
  // The direction of the logical x axis on the page (y downwards on the canvas).
  const TPDFPoint O = Canvas(0, 0), X = Canvas(1000, 0);
  double World = 0;
  if (!AxisAligned())
    World = std::atan2(-(X.Y - O.Y), X.X - O.X) * 180 / Pi;
  return FState->DC.Font.lfEscapement / 10.0 + World;
}

// ---- Shapes -----------------------------------------------------------------------------------

void TEMWParser::MoveTo(const TPoint& P) {
  const TPDFPoint C = Canvas(P);
  FPage.CanvasMoveTo(C.X, C.Y);
}

void TEMWParser::LineTo(const TPoint& P) {
  const TPDFPoint C = Canvas(P);
  FPage.CanvasLineTo(C.X, C.Y);
}

void TEMWParser::CurveTo(const TPoint& P1, const TPoint& P2, const TPoint& P3) {
  const TPDFPoint A = Canvas(P1), B = Canvas(P2), C = Canvas(P3);
  FPage.CanvasCurveTo(A.X, A.Y, B.X, B.Y, C.X, C.Y);
}

// An ellipse in logical units as four curves, for a world transform that turns it.
void TEMWParser::TurnedEllipse(double Left, double Top, double Right, double Bottom) {
  constexpr double Kappa = 0.5522847498;
  const double Cx = (Left + Right) / 2, Cy = (Top + Bottom) / 2;
  const double Rx = (Right - Left) / 2, Ry = (Bottom - Top) / 2;
  auto Move = [&](double X, double Y) {
    const TPDFPoint P = Canvas(X, Y);
    FPage.CanvasMoveTo(P.X, P.Y);
  };
  auto Curve = [&](double X1, double Y1, double X2, double Y2, double X3, double Y3) {
    const TPDFPoint A = Canvas(X1, Y1), B = Canvas(X2, Y2), C = Canvas(X3, Y3);
    FPage.CanvasCurveTo(A.X, A.Y, B.X, B.Y, C.X, C.Y);
  };
  Move(Cx + Rx, Cy);
  Curve(Cx + Rx, Cy + Kappa * Ry, Cx + Kappa * Rx, Cy + Ry, Cx, Cy + Ry);
  Curve(Cx - Kappa * Rx, Cy + Ry, Cx - Rx, Cy + Kappa * Ry, Cx - Rx, Cy);
  Curve(Cx - Rx, Cy - Kappa * Ry, Cx - Kappa * Rx, Cy - Ry, Cx, Cy - Ry);
  Curve(Cx + Kappa * Rx, Cy - Ry, Cx + Rx, Cy - Kappa * Ry, Cx + Rx, Cy);
  FPage.ClosePath();
}

// The box of two logical corners on the canvas.
void TEMWParser::CanvasBox(const TRect& R, TPDFPoint& A, TPDFPoint& B) const {
  const TPDFPoint P = Canvas(R.Left, R.Top), Q = Canvas(R.Right, R.Bottom);
  A = TPDFPoint{std::min(P.X, Q.X), std::min(P.Y, Q.Y)};
  B = TPDFPoint{std::max(P.X, Q.X), std::max(P.Y, Q.Y)};
}

// ---- Painting ---------------------------------------------------------------------------------

bool TEMWParser::PenVisible() const {
  return FState->DC.Pen.Style != PS_NULL;
}
bool TEMWParser::NullBrush() const {
  return FState->DC.Brush.Style == BS_NULL;
}
bool TEMWParser::AlternateFill() const {
  return FState->DC.PolyFillMode == ALTERNATE;
}

// The pen's colour, dash and width, each written when it differs from what is in force. A
// width of 0 is GDI's one-pixel pen at every scale.
void TEMWParser::WritePen() {
  const TEmfPen& Pen = FState->DC.Pen;
  if (int64_t(Pen.Color) != FStrokeWritten) {
    SendColor(FPage, Pen.Color, true);
    FStrokeWritten = Pen.Color;
  }
  const std::string Dash = DashOf(Pen.Style);
  if (Dash != FDashWritten) {
    FPage.AppendLine(Dash + " d");
    FDashWritten = Dash;
  }
  const double Width = Pen.Width <= 0 ? FK : Finite(Pen.Width * SizeX());
  if (Width != FWidthWritten) {
    FPage.SetLineWidth(Width);
    FWidthWritten = Width;
  }
}

void TEMWParser::WriteFillColor(TColor Color) {
  if (int64_t(Color) == FFillWritten)
    return;
  SendColor(FPage, Color, false);
  FFillWritten = Color;
}

// After a Q the page is back to the state at its q, which this parser does not know.
void TEMWParser::ForgetGraphicsState() {
  FStrokeWritten = FFillWritten = -1;
  FWidthWritten = -1;
  FDashWritten.clear();
  FFontChanged = true;
}

// The state a rule needs goes to the page before the shape's path.
void TEMWParser::Prepare(TRule Rule) {
  const bool Fills = Rule != rStroke && !NullBrush();
  if (Fills)
    WriteFillColor(FState->DC.Brush.Color);
  if (PenVisible())
    WritePen();
}

// The painting operator that ends a shape.
void TEMWParser::Paint(TRule Rule) {
  const bool Pen = PenVisible();
  switch (Rule) {
  case rStroke:
    Pen ? FPage.Stroke() : FPage.NewPath();
    return;
  case rFill:
    if (NullBrush())
      Pen ? FPage.Stroke() : FPage.NewPath();
    else if (Pen)
      AlternateFill() ? FPage.EoFillAndStroke() : FPage.FillAndStroke();
    else
      AlternateFill() ? FPage.EoFill() : FPage.Fill();
    return;
  case rBox:
    if (Pen)
      NullBrush() ? FPage.Stroke() : FPage.FillAndStroke();
    else
      NullBrush() ? FPage.NewPath() : FPage.Fill();
    return;
  }
}

void TEMWParser::Shape(TRule Rule, const std::function<void()>& Draw) {
  if (FPathMode) {
    Draw();
    return;
  }
  Prepare(Rule);
  Draw();
  Paint(Rule);
}

// ---- Records ----------------------------------------------------------------------------------

void TEMWParser::DrawRecord(const TEmfRecord& R) {
  TEmfDeviceState& DC = FState->DC;
  switch (R.Type) {
  case EMR_LINETO: {
    const TPoint P = R.PointL(8);
    Shape(rStroke, [&] {
      if (!FPathMode)
        MoveTo(DC.CurrentPosition);
      LineTo(P);
    });
    DC.CurrentPosition = P;
    return;
  }
  case EMR_POLYLINE:
  case EMR_POLYLINE16:
  case EMR_POLYGON:
  case EMR_POLYGON16: {
    const bool Short = R.Type == EMR_POLYLINE16 || R.Type == EMR_POLYGON16;
    const std::vector<TPoint> Points = R.Points(28, R.UInt32(24), Short);
    if (Points.empty())
      return;
    const bool Closed = R.Type == EMR_POLYGON || R.Type == EMR_POLYGON16;
    Shape(Closed ? rFill : rStroke, [&] {
      MoveTo(Points[0]);
      for (size_t I = 1; I < Points.size(); ++I)
        LineTo(Points[I]);
      if (Closed)
        FPage.ClosePath();
    });
    return;
  }
  case EMR_POLYLINETO:
  case EMR_POLYLINETO16: {
    const std::vector<TPoint> Points = R.Points(28, R.UInt32(24), R.Type == EMR_POLYLINETO16);
    if (Points.empty())
      return;
    Shape(rStroke, [&] {
      if (!FPathMode)
        MoveTo(DC.CurrentPosition);
      for (const TPoint& P : Points)
        LineTo(P);
    });
    DC.CurrentPosition = Points.back();
    return;
  }
  case EMR_POLYPOLYLINE:
  case EMR_POLYPOLYLINE16:
  case EMR_POLYPOLYGON:
  case EMR_POLYPOLYGON16: {
    const bool Short = R.Type == EMR_POLYPOLYLINE16 || R.Type == EMR_POLYPOLYGON16;
    const bool Closed = R.Type == EMR_POLYPOLYGON || R.Type == EMR_POLYPOLYGON16;
    const uint32_t Polys = R.UInt32(24);
    const uint32_t Total = R.UInt32(28);
    R.CheckRange(32, Polys, 4);
    const std::vector<TPoint> Points = R.Points(32 + uint64_t(Polys) * 4, Total, Short);
    // Every part's count is checked against the points before anything is drawn.
    uint64_t Sum = 0;
    for (uint32_t I = 0; I < Polys; ++I)
      Sum += R.UInt32(32 + uint64_t(I) * 4);
    if (Sum > Total)
      Invalid();
    if (Sum == 0)
      return;
    Shape(Closed ? rFill : rStroke, [&] {
      size_t Start = 0;
      for (uint32_t I = 0; I < Polys; ++I) {
        const uint32_t Count = R.UInt32(32 + uint64_t(I) * 4);
        if (Count == 0)
          continue;
        MoveTo(Points[Start]);
        for (size_t J = 1; J < Count; ++J)
          LineTo(Points[Start + J]);
        if (Closed)
          FPage.ClosePath();
        Start += Count;
      }
    });
    return;
  }
  case EMR_POLYBEZIER:
  case EMR_POLYBEZIER16: {
    const std::vector<TPoint> Points = R.Points(28, R.UInt32(24), R.Type == EMR_POLYBEZIER16);
    if (Points.size() < 4)
      return;
    Shape(rStroke, [&] {
      MoveTo(Points[0]);
      for (size_t I = 1; I + 2 < Points.size(); I += 3)
        CurveTo(Points[I], Points[I + 1], Points[I + 2]);
    });
    return;
  }
  case EMR_POLYBEZIERTO:
  case EMR_POLYBEZIERTO16: {
    const std::vector<TPoint> Points = R.Points(28, R.UInt32(24), R.Type == EMR_POLYBEZIERTO16);
    if (Points.size() < 3)
      return;
    Shape(rStroke, [&] {
      if (!FPathMode)
        MoveTo(DC.CurrentPosition);
      for (size_t I = 0; I + 2 < Points.size(); I += 3)
        CurveTo(Points[I], Points[I + 1], Points[I + 2]);
    });
    DC.CurrentPosition = Points[Points.size() / 3 * 3 - 1];
    return;
  }
  case EMR_POLYDRAW:
  case EMR_POLYDRAW16:
    DrawPolyDraw(R);
    return;
  case EMR_RECTANGLE:
  case EMR_ELLIPSE:
  case EMR_ROUNDRECT:
    DrawBox(R);
    return;
  case EMR_ARC:
  case EMR_CHORD:
  case EMR_PIE:
  case EMR_ARCTO:
    DrawArc(R);
    return;
  case EMR_ANGLEARC:
    DrawAngleArc(R);
    return;
  case EMR_SETPIXELV: {
    // One device pixel in the record's colour, whatever the pen.
    const TPDFPoint P = Canvas(R.PointL(8));
    WriteFillColor(TColor(R.UInt32(16) & 0xFFFFFF));
    FPage.CanvasRectangle(P.X, P.Y, P.X + FK, P.Y + FK);
    FPage.Fill();
    return;
  }
  case EMR_BEGINPATH:
    // A new path replaces one that was ended but never painted.
    FPath.clear();
    FPathMode = true;
    MoveTo(DC.CurrentPosition);
    return;
  case EMR_ENDPATH:
    FPathMode = false;
    return;
  case EMR_ABORTPATH:
    FPath.clear();
    FPathMode = false;
    return;
  case EMR_CLOSEFIGURE:
    if (FPathMode)
      FPage.ClosePath();
    return;
  case EMR_FILLPATH:
  case EMR_STROKEPATH:
  case EMR_STROKEANDFILLPATH:
    PaintPath(R.Type);
    return;
  case EMR_INTERSECTCLIPRECT: {
    TPDFPoint A, B;
    CanvasBox(R.RectL(8), A, B);
    CloseClip();
    FClipLines.clear();
    const size_t Mark = FPage.Content().size();
    FPage.CanvasRectangle(A.X, A.Y, B.X, B.Y);
    FClipLines = FPage.TakeLines(Mark);
    FClipActive = true;
    OpenClip();
    return;
  }
  case EMR_EXCLUDECLIPRECT:
  case EMR_EXTSELECTCLIPRGN:
    // Neither an excluded area nor a region is expressed: the clip ends.
    if (FClipActive)
      CloseClip();
    return;
  case EMR_SELECTCLIPPATH:
    FPathMode = false;
    if (FPath.empty())
      return;
    CloseClip();
    FClipLines = std::move(FPath);
    FPath.clear();
    FClipActive = true;
    OpenClip();
    return;
  case EMR_BITBLT:
  case EMR_STRETCHBLT:
  case EMR_STRETCHDIBITS:
  case EMR_SETDIBITSTODEVICE: {
    // A fill between text records does not end the run of text; it leaves it for the record.
    const bool InText = FTextMode;
    if (InText)
      SetTextMode(false);
    DrawBitmap(R);
    if (InText)
      SetTextMode(true);
    return;
  }
  default:
    return;  // not expressed on the page
  }
}

void TEMWParser::DrawPolyDraw(const TEmfRecord& R) {
  const uint32_t Count = R.UInt32(24);
  const bool Short = R.Type == EMR_POLYDRAW16;
  const std::vector<TPoint> Points = R.Points(28, Count, Short);
  const uint64_t TypesAt = 28 + uint64_t(Count) * (Short ? 4 : 8);
  R.CheckRange(TypesAt, Count, 1);
  constexpr uint8_t PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6;
  TEmfDeviceState& DC = FState->DC;
  Shape(rStroke, [&] {
    if (!FPathMode)
      MoveTo(DC.CurrentPosition);
    TPoint Start = DC.CurrentPosition;
    for (size_t I = 0; I < Points.size(); ++I) {
      const uint8_t Type = R.UInt8(TypesAt + I);
      if ((Type & PT_MOVETO) == PT_MOVETO) {
        MoveTo(Points[I]);
        Start = Points[I];
        DC.CurrentPosition = Points[I];
        continue;
      }
      if ((Type & PT_BEZIERTO) && I + 2 < Points.size()) {
        CurveTo(Points[I], Points[I + 1], Points[I + 2]);
        I += 2;
      } else if (Type & PT_LINETO) {
        LineTo(Points[I]);
      } else {
        continue;
      }
      DC.CurrentPosition = Points[I];
      if (R.UInt8(TypesAt + I) & PT_CLOSEFIGURE)
        LineTo(Start);
    }
  });
}

void TEMWParser::DrawBox(const TEmfRecord& R) {
  const TRect Rect = R.RectL(8);
  const int32_t CornerW = R.Type == EMR_ROUNDRECT ? R.Int32(24) : 0;
  const int32_t CornerH = R.Type == EMR_ROUNDRECT ? R.Int32(28) : 0;
  Shape(rBox, [&] {
    if (!AxisAligned() && R.Type != EMR_ROUNDRECT) {
      // A turned box is drawn through its transformed corners.
      if (R.Type == EMR_RECTANGLE) {
        MoveTo(TPoint{Rect.Left, Rect.Top});
        LineTo(TPoint{Rect.Right, Rect.Top});
        LineTo(TPoint{Rect.Right, Rect.Bottom});
        LineTo(TPoint{Rect.Left, Rect.Bottom});
        FPage.ClosePath();
      } else {
        TurnedEllipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
      }
      return;
    }
    TPDFPoint A, B;
    CanvasBox(Rect, A, B);
    if (R.Type == EMR_RECTANGLE) {
      // The right and bottom edges lie outside the rectangle, one device pixel in.
      FPage.CanvasRectangle(A.X, A.Y, B.X - FK, B.Y - FK);
    } else if (R.Type == EMR_ELLIPSE) {
      FPage.CanvasEllipse(A.X, A.Y, B.X, B.Y);
    } else {
      // FIXME: a round rectangle under a turning transform is drawn on its turned corners' box.
      FPage.CanvasRoundRect(RoundToInt(A.X), RoundToInt(A.Y), RoundToInt(B.X), RoundToInt(B.Y),
                            RoundToInt(CornerW * SizeX()), RoundToInt(CornerH * SizeY()));
    }
  });
}

// EMR_ARC, EMR_CHORD, EMR_PIE and EMR_ARCTO: the page draws counter-clockwise as seen on the
// canvas, so a clockwise arc, or a mapping that mirrors one axis, swaps the end points.
// FIXME: under a world transform that turns, the arc is drawn in the box of its turned corners.
void TEMWParser::DrawArc(const TEmfRecord& R) {
  const TRect Rect = R.RectL(8);
  const TPoint StartL = R.PointL(24), EndL = R.PointL(32);
  TPDFPoint A, B;
  CanvasBox(Rect, A, B);
  TPDFPoint S = Canvas(StartL), E = Canvas(EndL);
  const bool Clockwise = (FState->DC.ArcDirection == 2) != Mirrored();
  if (Clockwise)
    std::swap(S, E);
  TEmfDeviceState& DC = FState->DC;
  if (R.Type == EMR_ARCTO) {
    // A line from the current position to the arc's start, then the arc; the current
    // position moves to the arc's end.
    const double Cx = (double(Rect.Left) + Rect.Right) / 2,
                 Cy = (double(Rect.Top) + Rect.Bottom) / 2;
    const double Rx = std::max(0.0, (std::fabs(double(Rect.Left) - Rect.Right) - 1) / 2);
    const double Ry = std::max(0.0, (std::fabs(double(Rect.Top) - Rect.Bottom) - 1) / 2);
    auto OnEllipse = [&](const TPoint& P) {
      const double Angle = std::atan2(-(P.Y - Cy) * Rx, (P.X - Cx) * Ry);
      return TPDFPoint{Cx + Rx * std::cos(Angle), Cy - Ry * std::sin(Angle)};
    };
    const TPDFPoint First = OnEllipse(StartL), Last = OnEllipse(EndL);
    Shape(rStroke, [&] {
      if (!FPathMode)
        MoveTo(DC.CurrentPosition);
      const TPDFPoint P = Canvas(First.X, First.Y);
      FPage.CanvasLineTo(P.X, P.Y);
      FPage.CanvasArcByPoints(A.X, A.Y, B.X, B.Y, S.X, S.Y, E.X, E.Y);
    });
    DC.CurrentPosition = TPoint{RoundToInt(Last.X), RoundToInt(Last.Y)};
    return;
  }
  if (R.Type == EMR_PIE) {
    Shape(rFill, [&] { FPage.CanvasPie(A.X, A.Y, B.X, B.Y, S.X, S.Y, E.X, E.Y); });
    return;
  }
  Shape(R.Type == EMR_ARC ? rStroke : rFill, [&] {
    const TPDFPoint First = FPage.CanvasArcByPoints(A.X, A.Y, B.X, B.Y, S.X, S.Y, E.X, E.Y);
    if (R.Type == EMR_CHORD) {
      FPage.CanvasLineTo(First.X, First.Y);
      FPage.ClosePath();
    }
  });
}

void TEMWParser::DrawAngleArc(const TEmfRecord& R) {
  const TPoint Centre = R.PointL(8);
  const double Radius = R.UInt32(16);
  const double Start = R.Float(20), Sweep = R.Float(24);
  if (!std::isfinite(Start) || !std::isfinite(Sweep))
    Invalid();
  auto At = [&](double Degrees) {
    const double A = Degrees * Pi / 180;
    return TPDFPoint{Centre.X + Radius * std::cos(A), Centre.Y - Radius * std::sin(A)};
  };
  TEmfDeviceState& DC = FState->DC;
  Shape(rStroke, [&] {
    if (!FPathMode)
      MoveTo(DC.CurrentPosition);
    const TPDFPoint First = At(Start);
    const TPDFPoint P = Canvas(First.X, First.Y);
    FPage.CanvasLineTo(P.X, P.Y);
    const TPDFPoint A = Canvas(Centre.X - Radius, Centre.Y - Radius);
    const TPDFPoint B = Canvas(Centre.X + Radius, Centre.Y + Radius);
    if (std::fabs(Sweep) >= 360)
      FPage.CanvasEllipse(A.X, A.Y, B.X, B.Y);
    else if (Sweep >= 0)
      FPage.CanvasArcByAngles(A.X, A.Y, B.X, B.Y, Start, Start + Sweep);
    else
      FPage.CanvasArcByAngles(A.X, A.Y, B.X, B.Y, Start + Sweep, Start);
  });
  const TPDFPoint Last = At(double(Start) + Sweep);
  DC.CurrentPosition = TPoint{RoundToInt(Last.X), RoundToInt(Last.Y)};
}

void TEMWParser::PaintPath(uint32_t Type) {
  FPathMode = false;
  if (FPath.empty())
    return;
  std::vector<std::string> Path = std::move(FPath);
  FPath.clear();
  if (Type == EMR_FILLPATH && NullBrush())
    return;  // nothing is painted, and the path is used up
  const TRule Rule = Type == EMR_STROKEPATH ? rStroke : rFill;
  Prepare(Rule);
  for (std::string& Line : Path)
    FPage.AppendLine(Line);
  if (Type == EMR_FILLPATH)
    AlternateFill() ? FPage.EoFill() : FPage.Fill();
  else
    Paint(Rule);
}

// ---- Clip -------------------------------------------------------------------------------------

// The clip's q, its path and W n. Colours and widths set inside are lost again at its Q.
void TEMWParser::OpenClip() {
  if (FClipLines.empty()) {
    FClipActive = false;
    return;
  }
  FPage.GStateSave();
  for (const std::string& Line : FClipLines)
    FPage.AppendLine(Line);
  FPage.Clip();
  FPage.NewPath();
  FClipOpen = true;
}

void TEMWParser::CloseClip() {
  if (FClipOpen) {
    FPage.GStateRestore();
    ForgetGraphicsState();
    FClipOpen = false;
  }
  FClipActive = false;
  FFontChanged = true;
}

// ---- Bitmaps ----------------------------------------------------------------------------------

void TEMWParser::DrawBitmap(const TEmfRecord& R) {
  const TRect Bounds = R.RectL(8);
  // Where the picture goes, in canvas units: the record's inclusive bounds in device pixels.
  auto OnBounds = [&](double& X, double& Y, double& W, double& H) {
    X = Finite(Bounds.Left * FK);
    Y = Finite(Bounds.Top * FK);
    W = Finite((int64_t(Bounds.Right) - Bounds.Left + 1) * FK);
    H = Finite((int64_t(Bounds.Bottom) - Bounds.Top + 1) * FK);
  };
  auto FillDest = [&](int32_t X, int32_t Y, int32_t W, int32_t H, TColor Color) {
    const TPDFPoint A = Canvas(X, Y), B = Canvas(double(X) + W, double(Y) + H);
    WriteFillColor(Color);
    FPage.CanvasRectangle(A.X, A.Y, B.X, B.Y);
    FPage.Fill();
  };
  uint64_t OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0;
  int64_t SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
  double X = 0, Y = 0, W = 0, H = 0;
  switch (R.Type) {
  case EMR_BITBLT:
  case EMR_STRETCHBLT: {
    const int32_t DestX = R.Int32(24), DestY = R.Int32(28), DestW = R.Int32(32),
                  DestH = R.Int32(36);
    const uint32_t Rop = R.UInt32(40);
    OffBmi = R.UInt32(84);
    CbBmi = R.UInt32(88);
    OffBits = R.UInt32(92);
    CbBits = R.UInt32(96);
    SrcX = R.Int32(44);
    SrcY = R.Int32(48);
    SrcW = R.Type == EMR_STRETCHBLT ? R.Int32(100) : DestW;
    SrcH = R.Type == EMR_STRETCHBLT ? R.Int32(104) : DestH;
    if (CbBmi == 0 || SrcW == 0 || SrcH == 0) {
      // No source: a fill of the destination with the brush (FillRect is recorded so), or
      // with black or white.
      if (Rop == 0x00000042 || Rop == 0x00FF0062)
        FillDest(DestX, DestY, DestW, DestH, Rop == 0x42 ? 0 : 0xFFFFFF);
      else if (!NullBrush())
        FillDest(DestX, DestY, DestW, DestH, FState->DC.Brush.Color);
      return;
    }
    OnBounds(X, Y, W, H);
    break;
  }
  case EMR_STRETCHDIBITS: {
    OffBmi = R.UInt32(48);
    CbBmi = R.UInt32(52);
    OffBits = R.UInt32(56);
    CbBits = R.UInt32(60);
    SrcX = R.Int32(32);
    SrcY = R.Int32(36);
    SrcW = R.Int32(40);
    SrcH = R.Int32(44);
    if (Bounds.Right >= Bounds.Left && Bounds.Bottom >= Bounds.Top) {
      OnBounds(X, Y, W, H);
    } else {
      const int32_t DestX = R.Int32(24), DestY = R.Int32(28);
      TPDFPoint A, B;
      CanvasBox(
          TRect{DestX, DestY,
                int32_t(std::clamp<int64_t>(int64_t(DestX) + R.Int32(72), INT32_MIN, INT32_MAX)),
                int32_t(std::clamp<int64_t>(int64_t(DestY) + R.Int32(76), INT32_MIN, INT32_MAX))},
          A, B);
      X = A.X, Y = A.Y, W = B.X - A.X, H = B.Y - A.Y;
    }
    break;
  }
  default: {  // EMR_SETDIBITSTODEVICE
    OffBmi = R.UInt32(48);
    CbBmi = R.UInt32(52);
    OffBits = R.UInt32(56);
    CbBits = R.UInt32(60);
    SrcX = R.Int32(32);
    SrcY = R.Int32(36);
    SrcW = R.Int32(40);
    SrcH = R.Int32(44);
    X = Finite(Bounds.Left * FK);
    Y = Finite(Bounds.Top * FK);
    W = Finite(SrcW * FK);
    H = Finite(SrcH * FK);
    break;
  }
  }
  if (CbBmi == 0)
    return;
  R.CheckRange(OffBmi, 1, CbBmi);
  R.CheckRange(OffBits, 1, CbBits);
  TImageBits Bits;
  if (!DecodeDib(R.Data + OffBmi, CbBmi, R.Data + OffBits, CbBits, Bits))
    return;  // a kind of bitmap that is not decoded here
  const uint32_t HeaderSize = R.UInt32(OffBmi);
  const bool Core = HeaderSize == 12;
  const int32_t DibHeight = Core ? R.Int16(OffBmi + 6) : R.Int32(OffBmi + 8);
  const uint16_t BitCount = R.UInt16(OffBmi + (Core ? 10 : 14));
  if (!CropSource(Bits, DibHeight > 0, SrcX, SrcY, SrcW, SrcH) || W <= 0 || H <= 0)
    return;
  TPDFDocument& Document = FPage.Document();
  const int32_t Kind = BitCount == 1 ? 4 : Document.EMFImageAsJpeg() ? 1 : 0;
  const int32_t Index = Document.AddImage(Bits, Kind);
  FPage.CanvasShowImage(Index, X, Y, W, H, 0);
}

// ---- Text -------------------------------------------------------------------------------------

// The current GDI font as the page's font, applied when something that decides it changed.
void TEMWParser::ApplyFont() {
  const TLogFont& F = FState->DC.Font;
  // Points: the character height in device pixels at the screen's resolution. A positive
  // (cell) height is taken as a character height too, never as a mirrored size.
  const int32_t Height = F.lfHeight == 0           ? 16
                         : F.lfHeight == INT32_MIN ? INT32_MAX
                                                   : std::abs(F.lfHeight);
  const double Size =
      std::min(Finite(MulDiv(Height, 72, GetScreenPixelsPerInch()) * SizeY() / FK), 10000.0);
  if (FFontApplied && !FFontChanged && SameFont(F, FFont) && Size == FFontSize)
    return;
  FFontChanged = false;
  const TFontStyles Style = mvx::FontStylesOf(F);
  FWingdings = SameText(F.lfFaceName, "WINGDINGS");
  const bool Kept = SameText(F.lfFaceName, "ZAPFDINGBATS") || SameText(F.lfFaceName, "SYMBOL") ||
                    FPage.Document().Fonts().IsTrueTypeFace(F.lfFaceName);
  FPage.SetActiveFont(Kept ? F.lfFaceName : std::string("Arial"), Style,
                      F.lfCharSet == SYMBOL_CHARSET ? 0 : F.lfCharSet, Size);
  // The widths of a page font at a size are worked out once a page: text of mixed styles
  // switches between a few fonts all the time.
  const int32_t PageFont = FPage.Document().Fonts().ActiveIndex();
  const auto Known = std::find_if(FWidthTables.begin(), FWidthTables.end(), [&](const TWidthTable& T) {
    return T.Font == PageFont && T.Size == FPage.FontSize();
  });
  if (Known != FWidthTables.end()) {
    FCharWidths = Known->Widths;
  } else {
    FPage.GetCharWidths(FCharWidths);
    FWidthTables.push_back({PageFont, FPage.FontSize(), FCharWidths});
  }
  FFont = F;
  FFontSize = Size;
  FFontApplied = true;
  FMeasure.reset();
}

// The record's characters as single-byte text in the page font's encoding.
std::string TEMWParser::DecodeText(const TEmfRecord& R, uint64_t Offset, uint32_t Count,
                                   bool Wide) const {
  const uint8_t Charset = FState->DC.Font.lfCharSet;
  if (!Wide) {
    R.CheckRange(Offset, Count, 1);
    return std::string(reinterpret_cast<const char*>(R.Data + Offset), Count);
  }
  R.CheckRange(Offset, Count, 2);
  std::u16string Units;
  Units.reserve(Count);
  bool Ascii = true;
  for (uint32_t I = 0; I < Count; ++I) {
    Units.push_back(char16_t(R.UInt16(Offset + 2 * uint64_t(I))));
    Ascii = Ascii && Units.back() < 0x80;
  }
  // ASCII is the same bytes in every code page of the table (and its low bytes are itself),
  // and most text is ASCII.
  if (Ascii)
    return std::string(Units.begin(), Units.end());
  if (Charset == SYMBOL_CHARSET || FWingdings) {
    std::string Bytes;
    for (char16_t C : Units)
      Bytes.push_back(char(C & 0xFF));
    return Bytes;
  }
  AnsiString Bytes;
  if (!mvx::TryWideToAnsi(TextCodePage(Charset), Units, Bytes))
    return {};
  return Bytes;
}

double TEMWParser::TextWidth(const std::string& Text) const {
  double Sum = 0;
  for (char C : Text)
    Sum += FCharWidths[uint8_t(C)];
  return Sum / 1000;
}

// The GDI font realised at its logical height, for the measures GDI gives of it.
TFontHandle& TEMWParser::MeasureFont() {
  if (!FMeasure) {
    // Weights beyond the scale GDI knows (0 to 1000) are its heaviest or lightest.
    TLogFont Font = FState->DC.Font;
    Font.lfWeight = std::clamp(Font.lfWeight, 0, 1000);
    FMeasure = TFontHandle::Create(Font);
  }
  return *FMeasure;
}

// Steps 6 and 7: the start point by the current position and the alignment, in logical units,
// then converted. Advance is the text's advance in logical units.
TPDFPoint TEMWParser::PlaceText(TPoint Reference, double Advance) {
  TEmfDeviceState& DC = FState->DC;
  const int32_t Escapement = DC.Font.lfEscapement;
  const double Esc = Escapement * Pi / 1800;
  double X = Reference.X, Y = Reference.Y;
  if (DC.TextAlign & TA_UPDATECP) {
    X = DC.CurrentPosition.X;
    Y = DC.CurrentPosition.Y;
    if (Escapement != 0)
      DC.CurrentPosition =
          TPoint{RoundToInt(X + std::cos(Esc) * Advance), RoundToInt(Y - std::sin(Esc) * Advance)};
    else
      DC.CurrentPosition = TPoint{RoundToInt(X + Advance), RoundToInt(Y)};
  }
  double H = 0;
  const uint32_t Vertical = DC.TextAlign & 24, Horizontal = DC.TextAlign & 6;
  if (Vertical == TA_BASELINE || Vertical == TA_BOTTOM) {
    // The height GDI measures for "W" and "Wg", the font's whole cell in both cases.
    TTextMetric Metric{};
    MeasureFont().GetTextMetrics(Metric);
    H = Metric.tmHeight;
  }
  const double O = Horizontal == TA_CENTER ? Advance / 2 : Horizontal == TA_RIGHT ? Advance : 0;
  if (Escapement == 0) {
    X -= O;
    Y -= H;
  } else if (H != 0) {
    const double Radius = std::hypot(H, O);
    const double Beta = std::asin(H / Radius);
    X -= Radius * std::cos(Esc - Beta);
    Y += Radius * std::sin(Esc - Beta);
  } else if (O != 0) {
    X -= O * std::cos(Esc);
    Y += O * std::sin(Esc);
  }
  return Canvas(X, Y);
}

// TextOut puts the baseline of unrotated text 0.9 of the point size below the point it is
// given, GDI the font's ascent below the top of the cell, which differ by up to a tenth of the
// size (and differently for every font): the fonts of one line would not share a baseline. The
// top-left point P of unrotated, unmirrored text is therefore handed on moved so that the
// baseline lands where GDI draws it.
TPDFPoint TEMWParser::OnGdiBaseline(TPDFPoint P) {
  if (TextAngle() != 0 || FState->ScaleX() <= 0 || FState->ScaleY() <= 0)
    return P;
  MeasureFont();
  if (FAscentOf != FMeasure) {
    TTextMetric Metric{};
    FMeasure->GetTextMetrics(Metric);
    FAscent = Metric.tmAscent;
    FAscentOf = FMeasure;
  }
  const double PointsToCanvas = FPage.Document().Resolution() / 72.0;
  P.Y += Finite(FAscent * SizeY() - 0.9 * FPage.FontSize() * PointsToCanvas);
  return P;
}

// EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW: the text with the spacing that spreads the recorded
// advances over the page font's own widths.
void TEMWParser::DrawText(const TEmfRecord& R) {
  ApplyFont();
  const TPoint Reference = R.PointL(36);
  const uint32_t Count = R.UInt32(44);
  const uint32_t OffString = R.UInt32(48);
  const uint32_t Options = R.UInt32(52);
  const TRect Box = R.RectL(56);
  const uint32_t OffDx = R.UInt32(72);
  if (Count == 0)
    return;
  const std::string Text = DecodeText(R, OffString, Count, R.Type == EMR_EXTTEXTOUTW);
  std::vector<int32_t> Dx;
  if (OffDx != 0) {
    const uint64_t Step = (Options & ETO_PDY) ? 8 : 4;
    R.CheckRange(OffDx, Count, Step);
    Dx.reserve(Count);
    for (uint32_t I = 0; I < Count; ++I)
      Dx.push_back(R.Int32(OffDx + I * Step));
  }
  TEmfDeviceState& DC = FState->DC;
  const bool Clipped = !FPathMode && (Options & ETO_CLIPPED);
  if (!FPathMode && (Options & (ETO_CLIPPED | ETO_OPAQUE))) {
    TPDFPoint A, B;
    CanvasBox(Box, A, B);
    FPage.EndText();
    if (Options & ETO_OPAQUE) {
      WriteFillColor(DC.BkColor);
      FPage.CanvasRectangle(A.X, A.Y, B.X, B.Y);
      FPage.Fill();
    }
    if (Clipped) {
      FPage.GStateSave();
      FPage.CanvasRectangle(A.X, A.Y, B.X, B.Y);
      FPage.Clip();
      FPage.NewPath();
    }
    FPage.BeginText();
  }
  if (!FPathMode)
    WriteFillColor(DC.TextColor);
  if (IsCJKCharset(DC.Font.lfCharSet)) {
    // CJK fonts have no widths here: a fixed tightening, at the unaligned point.
    FPage.SetCharacterSpacing(-0.6);
    const TPDFPoint P = Canvas(Reference);
    FPage.TextOut(P.X, P.Y, TextAngle(), Text);
  } else if (!Text.empty()) {
    // The advance in logical units: the recorded one, else the page font's.
    int64_t Recorded = 0;
    for (int32_t D : Dx)
      Recorded += D;
    const double Advance =
        Dx.empty() ? (SizeX() > 0 ? TextWidth(Text) / SizeX() : 0) : double(Recorded);
    const bool Simple = FPage.Document().EMFSimpleText() && DC.Font.lfEscapement == 0 &&
                        !DC.Font.lfUnderline && !DC.Font.lfStrikeOut && Dx.size() == Text.size();
    const double N = double(Text.size());
    double Spacing = 0;
    if (Simple) {
      Spacing = 0;
    } else if (Text.back() == ' ' && Dx.size() == Text.size()) {
      // A trailing blank's advance is not spread over the characters.
      const double Head = double(Recorded - Dx.back());
      const double E = Head * SizeX() - 1;
      const double T = TextWidth(Text.substr(0, Text.size() - 1));
      Spacing = Text.size() == 1 ? 0 : Finite((E - T) / N);
    } else {
      Spacing = Finite((Advance * SizeX() - 1 - TextWidth(Text)) / N);
    }
    FPage.SetCharacterSpacing(Spacing);
    const TPDFPoint P = PlaceText(Reference, Advance);
    if (Simple) {
      // Every character at the position GDI recorded for it.
      FPage.CanvasSetTextPosition(P.X, P.Y);
      const double Points = SizeX() * 72 / FPage.Document().Resolution();
      for (size_t I = 0; I < Text.size(); ++I) {
        if (I > 0)
          FPage.AppendLine(FormatNumber(Finite(Dx[I - 1] * Points)) + " 0 Td");
        FPage.ShowText(Text.substr(I, 1));
      }
    } else {
      const TPDFPoint Q = OnGdiBaseline(P);
      FPage.TextOut(Q.X, Q.Y, TextAngle(), Text, TextShifts(Text, Dx, Spacing));
    }
  }
  if (Clipped) {
    FPage.EndText();
    FPage.GStateRestore();
    ForgetGraphicsState();
    FPage.BeginText();
  }
}

// The spread spacing puts the text's ends where GDI recorded them, but the characters between
// follow the page font's own widths, and GDI's advances are whole pixels of a font whose size
// the page rounds to points, so a word far along a line would lie a point or more from where
// the recorded advances put it. The text is therefore moved back to the recorded positions:
// every word after a blank starts at its recorded place, and inside a word a character is moved
// back once it has drifted half a point. The shifts are canvas units in front of the bytes; none
// without an advance for every byte.
std::vector<double> TEMWParser::TextShifts(const std::string& Text, const std::vector<int32_t>& Dx,
                                           double Spacing) const {
  std::vector<double> Shifts;
  if (Dx.size() != Text.size())
    return Shifts;
  // The shifts are whole thousandths of the font size, the unit of the TJ numbers, which keeps
  // them short; what the rounding leaves is carried on to the next one.
  const double PointsToCanvas = FPage.Document().Resolution() / 72.0;
  const double Unit = FPage.FontSize() * PointsToCanvas / 1000;
  if (!(Unit > 0))
    return {};
  Shifts.assign(Text.size(), 0);
  const double Drift = 0.5 * PointsToCanvas;
  double Recorded = 0, Shown = 0;
  const double AdvanceScale = SizeX();
  for (size_t I = 0; I < Text.size(); ++I) {
    // Blanks are never moved: nothing of them is seen.
    const bool WordStart = I > 0 && Text[I - 1] == ' ';
    if (Text[I] != ' ' && (WordStart || std::fabs(Recorded - Shown) >= Drift)) {
      Shifts[I] = std::round((Recorded - Shown) / Unit) * Unit;
      Shown += Shifts[I];
    }
    Recorded += Dx[I] * AdvanceScale;
    Shown += FCharWidths[uint8_t(Text[I])] / 1000.0 + Spacing;
  }
  return Shifts;
}

// EMR_SMALLTEXTOUT: characters without advances, spaced to the width GDI measures for them.
void TEMWParser::DrawSmallText(const TEmfRecord& R) {
  constexpr uint32_t NoRect = 0x100, SmallChars = 0x200;
  ApplyFont();
  const TPoint Reference{R.Int32(8), R.Int32(12)};
  const uint32_t Count = R.UInt32(16);
  const uint32_t Options = R.UInt32(20);
  if (Count == 0)
    return;
  const uint64_t At = (Options & NoRect) ? 36 : 52;
  const std::string Text = DecodeText(R, At, Count, !(Options & SmallChars));
  if (Text.empty())
    return;
  const uint8_t Charset = FState->DC.Font.lfCharSet;
  const std::u16string Units = Charset == SYMBOL_CHARSET || FWingdings
                                   ? std::u16string(Text.begin(), Text.end())
                                   : mvx::AnsiToWide(TextCodePage(Charset), Text);
  int64_t Measured = 0;
  for (int32_t A : MeasureFont().Advances(Units))
    Measured += A;
  if (!FPathMode)
    WriteFillColor(FState->DC.TextColor);
  const double W = double(Measured);
  FPage.SetCharacterSpacing(Finite((W * SizeX() - 1 - TextWidth(Text)) / double(Text.size())));
  const TPDFPoint P = OnGdiBaseline(PlaceText(Reference, W));
  FPage.TextOut(P.X, P.Y, TextAngle(), Text);
}
