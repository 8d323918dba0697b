#include "pdf/PDFPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string_view>

#include "pdf/CompressionStream.h"
#include "pdf/EMWParser.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFFont.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"

namespace {

// The page's recorder. Text is measured with the handle of the canvas font, which lives only
// as long as something holds it: the document's font list keeps each one drawn, so that
// switching back to a font does not make it, and its table of advances, all over again.
class TPageCanvas final : public TMetafileCanvas {
public:
  TPageCanvas(TMetafile& Metafile, TPDFFonts& Fonts) : TMetafileCanvas(Metafile), FFonts(Fonts) {}
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override {
    FFonts.KeepDrawnFont(Font().Handle());
    return TMetafileCanvas::ExtTextOut(X, Y, Options, Rect, Text, Dx);
  }
  using TCanvas::ExtTextOut;

private:
  TPDFFonts& FFonts;
};

constexpr double Pi = std::numbers::pi;
// The control-point distance of a quarter ellipse drawn with one Bezier curve.
constexpr double Kappa = 0.5522847498;

double Radians(double Degrees) {
  return Degrees * Pi / 180;
}

struct TPaperSize {
  int32_t Width;
  int32_t Height;
};
// Page-size codes 1 to 19 in points.
constexpr TPaperSize PaperSizes[19] = {
    {612, 792},  {595, 842}, {842, 1190}, {612, 1008}, {516, 728},  {459, 649}, {595, 792},
    {728, 1031}, {419, 595}, {612, 936},  {522, 756},  {728, 1031}, {499, 708}, {323, 459},
    {312, 623},  {279, 540}, {279, 639},  {297, 684},  {324, 747}};

// Prefixes of the addresses that unrotated text turns into links, in the order they are tried.
constexpr const char* LinkPrefixes[] = {
    "http://", "https://", "mailto:",   "ftp://", "ftp.", "www.",
    "file://", "telnet:",  "gopher://", "wais:",  "news:"};

size_t FindWithoutCase(const std::string& Text, const std::string& What) {
  auto Lower = [](std::string S) {
    for (char& Ch : S)
      Ch = char(std::tolower(static_cast<unsigned char>(Ch)));
    return S;
  };
  return Lower(Text).find(Lower(What));
}

}  // namespace

TPDFPage::TPDFPage(TPDFDocument& Document, bool IsForm)
    : FDocument(Document), FIsForm(IsForm), FObjectNumber(Document.NewObjectNumber()),
      FScale(Document.Resolution() / 72.0) {
  SetPageSize(2);
  SetOrientation(0);
  AppendLine("q");
  FSaveDepth = 1;
  ResetTextMatrix();
}

TPDFPage::~TPDFPage() {
  DeleteCanvas();
  ClearAnnotations();
}

// ---- Checks -----------------------------------------------------------------------------------

void TPDFPage::CheckOutsideText() const {
  if (FInTextObject)
    throw TPDFException(mvx::SPdfTextObjectOpen);
}

void TPDFPage::CheckInsideText() const {
  if (!FInTextObject)
    throw TPDFException(mvx::SPdfTextObjectClosed);
}

void TPDFPage::CheckFont() const {
  if (!FFontSet || !FFont)
    throw TPDFException(mvx::SPdfNoActiveFont);
}

void TPDFPage::CheckNotBegun() const {
  if (FDrawingBegun)
    throw TPDFException(mvx::SPdfPageInProgress);
}

// ---- Coordinates ------------------------------------------------------------------------------

double TPDFPage::CanvasToPdfX(double X) {
  FDrawingBegun = true;
  return X / FScale;
}

double TPDFPage::CanvasToPdfY(double Y) {
  FDrawingBegun = true;
  return FHeight - Y / FScale;
}

namespace {
// Numbers separated by blanks, then the operator: a content line built in one string.
std::string NumbersLine(std::initializer_list<double> Values, std::string_view Operator) {
  std::string Line;
  Line.reserve(Values.size() * 9 + Operator.size() + 1);
  for (double Value : Values) {
    AppendNumber(Line, Value);
    Line += ' ';
  }
  Line += Operator;
  return Line;
}
}  // namespace

// ---- Paths in page coordinates ----------------------------------------------------------------

void TPDFPage::MoveTo(double X, double Y) {
  CheckOutsideText();
  AppendLine(NumbersLine({X, Y}, "m"));
}

void TPDFPage::LineTo(double X, double Y) {
  CheckOutsideText();
  AppendLine(NumbersLine({X, Y}, "l"));
}

void TPDFPage::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  CheckOutsideText();
  AppendLine(NumbersLine({X1, Y1, X2, Y2, X3, Y3}, "c"));
}

void TPDFPage::Rectangle(double X, double Y, double W, double H) {
  CheckOutsideText();
  AppendLine(NumbersLine({X, Y, W, H}, "re"));
}

void TPDFPage::ClosePath() {
  CheckOutsideText();
  AppendLine("h");
}

void TPDFPage::NewPath() {
  CheckOutsideText();
  AppendLine("n");
}

void TPDFPage::Clip() {
  AppendLine("W");
}

void TPDFPage::Stroke() {
  CheckOutsideText();
  AppendLine("S");
}

void TPDFPage::Fill() {
  CheckOutsideText();
  AppendLine("f");
}

void TPDFPage::EoFill() {
  CheckOutsideText();
  AppendLine("f*");
}

void TPDFPage::FillAndStroke() {
  CheckOutsideText();
  AppendLine("B");
}

void TPDFPage::EoFillAndStroke() {
  CheckOutsideText();
  AppendLine("B*");
}

void TPDFPage::Ellipse(double X1, double Y1, double X2, double Y2) {
  CheckOutsideText();
  const double Rx = (X2 - X1) / 2, Ry = (Y2 - Y1) / 2;
  const double Cx = X1 + Rx, Cy = Y1 + Ry;
  MoveTo(Cx + Rx, Cy);
  CurveTo(Cx + Rx, Cy + Kappa * Ry, Cx + Kappa * Rx, Cy + Ry, Cx, Cy + Ry);
  CurveTo(Cx - Kappa * Rx, Cy + Ry, Cx - Rx, Cy + Kappa * Ry, Cx - Rx, Cy);
  CurveTo(Cx - Rx, Cy - Kappa * Ry, Cx - Kappa * Rx, Cy - Ry, Cx, Cy - Ry);
  CurveTo(Cx + Kappa * Rx, Cy - Ry, Cx + Rx, Cy - Kappa * Ry, Cx + Rx, Cy);
}

// One Bezier segment of at most a quarter turn. A point at angle a of the ellipse is
// (cx + rx cos a, cy - ry sin a): the angle grows clockwise in page coordinates.
void TPDFPage::AppendArcSegment(bool First, double Cx, double Cy, double Rx, double Ry,
                                double Start, double Sweep) {
  if (Sweep == 0) {
    const double X = Cx + Rx * std::cos(Start), Y = Cy - Ry * std::sin(Start);
    if (First)
      MoveTo(X, Y);
    LineTo(X, Y);
    return;
  }
  // The unit segment lies symmetric about the x axis from angle Phi down to -Phi; it is turned
  // to the middle angle M.
  const double Phi = Sweep / 2;
  const double T = 4.0 / 3.0 * (1 - std::cos(Phi));
  const double S = std::sin(Phi) - T * std::cos(Phi) / std::sin(Phi);
  const double M = Start + Phi;
  const double CosM = std::cos(M), SinM = std::sin(M);
  auto Place = [&](double U, double V) {
    return TPDFPoint{Cx + Rx * (U * CosM + V * SinM) - 0.0001,
                     Cy + Ry * (-U * SinM + V * CosM) - 0.0001};
  };
  const TPDFPoint P0 = Place(std::cos(Phi), std::sin(Phi));
  const TPDFPoint P1 = Place(std::cos(Phi) + T, S);
  const TPDFPoint P2 = Place(std::cos(Phi) + T, -S);
  const TPDFPoint P3 = Place(std::cos(Phi), -std::sin(Phi));
  if (First)
    MoveTo(P0.X, P0.Y);
  CurveTo(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
}

// Quarter segments while more than a quarter turn is left, then the rest: a full turn is four
// quarters and a sweep of 0 a single point.
void TPDFPage::ArcFromAngles(double Cx, double Cy, double Rx, double Ry, double Start,
                             double Sweep) {
  bool First = true;
  while (Sweep > Pi / 2) {
    AppendArcSegment(First, Cx, Cy, Rx, Ry, Start, Pi / 2);
    Start += Pi / 2;
    Sweep -= Pi / 2;
    First = false;
  }
  if (Sweep >= 0)
    AppendArcSegment(First, Cx, Cy, Rx, Ry, Start, Sweep);
}

namespace {
struct TArcBox {
  double Cx, Cy, Rx, Ry;
};
// The centre, and radii one unit smaller than the box (never below 0).
TArcBox ArcBox(double X1, double Y1, double X2, double Y2) {
  return {(X1 + X2) / 2, (Y1 + Y2) / 2, std::max(0.0, (std::fabs(X1 - X2) - 1) / 2),
          std::max(0.0, (std::fabs(Y1 - Y2) - 1) / 2)};
}
}  // namespace

TPDFPoint TPDFPage::ArcByAngles(double X1, double Y1, double X2, double Y2, double A1, double A2) {
  CheckOutsideText();
  const TArcBox Box = ArcBox(X1, Y1, X2, Y2);
  const double Start = Radians(A1);
  double Sweep = Radians(A2) - Start;
  if (Sweep < 0)
    Sweep += 2 * Pi;
  ArcFromAngles(Box.Cx, Box.Cy, Box.Rx, Box.Ry, Start, Sweep);
  return {Box.Cx + Box.Rx * std::cos(Start), Box.Cy - Box.Ry * std::sin(Start)};
}

TPDFPoint TPDFPage::ArcByPoints(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                                double X4, double Y4) {
  CheckOutsideText();
  const TArcBox Box = ArcBox(X1, Y1, X2, Y2);
  const double Start = std::atan2(-(Y3 - Box.Cy) * Box.Rx, (X3 - Box.Cx) * Box.Ry);
  const double End = std::atan2(-(Y4 - Box.Cy) * Box.Rx, (X4 - Box.Cx) * Box.Ry);
  double Sweep = End - Start;
  if (Sweep < 0)
    Sweep += 2 * Pi;
  ArcFromAngles(Box.Cx, Box.Cy, Box.Rx, Box.Ry, Start, Sweep);
  return {Box.Cx + Box.Rx * std::cos(Start), Box.Cy - Box.Ry * std::sin(Start)};
}

void TPDFPage::Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                   double Y4) {
  const TPDFPoint Start = ArcByPoints(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  const double Cx = X1 + (X2 - X1) / 2, Cy = Y1 + (Y2 - Y1) / 2;
  LineTo(Cx, Cy);
  MoveTo(Start.X, Start.Y);
  LineTo(Cx, Cy);
}

// ---- Paths in canvas coordinates --------------------------------------------------------------

void TPDFPage::CanvasMoveTo(double X, double Y) {
  MoveTo(CanvasToPdfX(X), CanvasToPdfY(Y));
}

void TPDFPage::CanvasLineTo(double X, double Y) {
  LineTo(CanvasToPdfX(X), CanvasToPdfY(Y));
}

void TPDFPage::CanvasCurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  CurveTo(CanvasToPdfX(X1), CanvasToPdfY(Y1), CanvasToPdfX(X2), CanvasToPdfY(Y2), CanvasToPdfX(X3),
          CanvasToPdfY(Y3));
}

void TPDFPage::CanvasRectangle(double X1, double Y1, double X2, double Y2) {
  NormalizeRealCoords(X1, Y1, X2, Y2);
  Rectangle(CanvasToPdfX(X1), CanvasToPdfY(Y1), (X2 - X1) / FScale, -(Y2 - Y1) / FScale);
}

void TPDFPage::CanvasEllipse(double X1, double Y1, double X2, double Y2) {
  Ellipse(CanvasToPdfX(X1), CanvasToPdfY(Y1), CanvasToPdfX(X2), CanvasToPdfY(Y2));
}

// The page's y runs upwards, so the screen's counter-clockwise angles are negated and the arc
// runs from the end angle back to the start.
TPDFPoint TPDFPage::CanvasArcByAngles(double X1, double Y1, double X2, double Y2, double Start,
                                      double End) {
  const TPDFPoint P = ArcByAngles(CanvasToPdfX(X1), CanvasToPdfY(Y1), CanvasToPdfX(X2),
                                  CanvasToPdfY(Y2), -End, -Start);
  return {PdfToCanvasX(P.X), PdfToCanvasY(P.Y)};
}

TPDFPoint TPDFPage::CanvasArcByPoints(double X1, double Y1, double X2, double Y2, double X3,
                                      double Y3, double X4, double Y4) {
  const TPDFPoint P =
      ArcByPoints(CanvasToPdfX(X1), CanvasToPdfY(Y1), CanvasToPdfX(X2), CanvasToPdfY(Y2),
                  CanvasToPdfX(X4), CanvasToPdfY(Y4), CanvasToPdfX(X3), CanvasToPdfY(Y3));
  return {PdfToCanvasX(P.X), PdfToCanvasY(P.Y)};
}

void TPDFPage::CanvasPie(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                         double X4, double Y4) {
  Pie(CanvasToPdfX(X1), CanvasToPdfY(Y1), CanvasToPdfX(X2), CanvasToPdfY(Y2), CanvasToPdfX(X4),
      CanvasToPdfY(Y4), CanvasToPdfX(X3), CanvasToPdfY(Y3));
}

void TPDFPage::CanvasRoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W,
                               int32_t H) {
  NormalizeCoords(X1, Y1, X2, Y2);
  const double Rx = W / 2.0, Ry = H / 2.0;
  CanvasMoveTo(X1 + Rx, Y1);
  CanvasLineTo(X2 - Rx, Y1);
  CanvasCurveTo(X2 - Rx + Kappa * Rx, Y1, X2, Y1 + Ry - Kappa * Ry, X2, Y1 + Ry);
  CanvasLineTo(X2, Y2 - Ry);
  CanvasCurveTo(X2, Y2 - Ry + Kappa * Ry, X2 - Rx + Kappa * Rx, Y2, X2 - Rx, Y2);
  CanvasLineTo(X1 + Rx, Y2);
  CanvasCurveTo(X1 + Rx - Kappa * Rx, Y2, X1, Y2 - Ry + Kappa * Ry, X1, Y2 - Ry);
  CanvasLineTo(X1, Y1 + Ry);
  CanvasCurveTo(X1, Y1 + Ry - Kappa * Ry, X1 + Rx - Kappa * Rx, Y1, X1 + Rx, Y1);
  ClosePath();
}

// ---- Graphics state ---------------------------------------------------------------------------

std::vector<std::string> TPDFPage::TakeLines(size_t Index) {
  if (Index >= FContent.size())
    return {};
  std::vector<std::string> Lines(std::make_move_iterator(FContent.begin() + ptrdiff_t(Index)),
                                 std::make_move_iterator(FContent.end()));
  FContent.resize(Index);
  return Lines;
}

void TPDFPage::GStateSave() {
  AppendLine("q");
  ++FSaveDepth;
}

void TPDFPage::GStateRestore() {
  if (FSaveDepth == 1)
    return;
  AppendLine("Q");
  --FSaveDepth;
}

void TPDFPage::Concat(double A, double B, double C, double D, double E, double F) {
  CheckOutsideText();
  AppendLine(NumbersLine({A, B, C, D, E, F}, "cm"));
}

void TPDFPage::Translate(double X, double Y) {
  Concat(1, 0, 0, 1, X, Y);
}

void TPDFPage::Rotate(double Angle) {
  const double Cos = std::cos(Radians(Angle)), Sin = std::sin(Radians(Angle));
  Concat(Cos, Sin, -Sin, Cos, 0, 0);
}

void TPDFPage::SetLineWidth(double Width) {
  AppendLine(FormatNumber(Width / FScale) + " w");
}

void TPDFPage::SetDash(const std::string& Pattern) {
  if (Pattern == FDashPattern)
    return;
  AppendLine(Pattern + " d");
  FDashPattern = Pattern;
}

void TPDFPage::NoDash() {
  SetDash("[] 0");
}

void TPDFPage::SetRGBFillColor(double R, double G, double B) {
  AppendLine(NumbersLine({R, G, B}, "rg"));
}

void TPDFPage::SetRGBStrokeColor(double R, double G, double B) {
  AppendLine(NumbersLine({R, G, B}, "RG"));
}

void TPDFPage::SetRGBColor(double R, double G, double B) {
  SetRGBFillColor(R, G, B);
  SetRGBStrokeColor(R, G, B);
}

// ---- Text state -------------------------------------------------------------------------------

void TPDFPage::BeginText() {
  if (FInTextObject)
    throw TPDFException(mvx::SPdfTextObjectTwice);
  AppendLine("BT");
  FInTextObject = true;
  ResetTextMatrix();
  if (FFontSet && FFakeItalic)
    SetTextSkew(0, 0);
}

void TPDFPage::EndText() {
  AppendLine("ET");
  FInTextObject = false;
}

void TPDFPage::SetActiveFont(const std::string& Name, TFontStyles Style, int32_t Charset,
                             double Size) {
  TPDFFonts& Fonts = FDocument.Fonts();
  // The font is chosen before anything is written, so that a refusal leaves the content alone.
  Fonts.SetActiveFont(Name, Style, Charset);
  TPDFFont* Font = Fonts.ActiveFont();
  if (!FInTextObject)
    AppendLine("BT");
  if (std::find(FFontsUsed.begin(), FFontsUsed.end(), Font) == FFontsUsed.end())
    FFontsUsed.push_back(Font);
  AppendLine("/" + Font->Alias() + " " + FormatNumber(Size) + " Tf");
  FFont = Font;
  FCurrentFont = Fonts.ActiveIndex();
  FFontSize = Size;
  FFontSet = true;
  FRequestedFace = Name;
  FRequestedStyle = Style;
  if (FStyleSimulation) {
    FUnderline = Style.Contains(fsUnderline);
    FStrikeOut = Style.Contains(fsStrikeOut);
  }
  if (Font->IsStandard()) {
    FFakeBold = false;
    FFakeItalic = false;
    // A slant applied for the font before must not carry over to this one.
    if (FInTextObject && FSlanted)
      SetTextSkew(0, 0);
  } else if (FStyleSimulation) {
    FFakeBold = Style.Contains(fsBold) && !Font->Style().Contains(fsBold);
    FFakeItalic = Style.Contains(fsItalic) && !Font->Style().Contains(fsItalic);
    if (FInTextObject)
      SetTextSkew(0, 0);
  }
  if (!FInTextObject)
    AppendLine("ET");
}

void TPDFPage::SetCharacterSpacing(double Spacing) {
  const double Points = Spacing / FScale;
  if (!FInTextObject)
    AppendLine("BT");
  AppendLine(FormatNumber(Points) + " Tc");
  FCharacterSpacing = Points;
  if (!FInTextObject)
    AppendLine("ET");
}

void TPDFPage::SetHorizontalScaling(double Percent) {
  CheckInsideText();
  AppendLine(FormatNumber(Percent) + " Tz");
  FHorizontalScaling = Percent;
}

void TPDFPage::SetTextRenderingMode(int32_t Mode) {
  if (!FInTextObject)
    AppendLine("BT");
  AppendLine(std::to_string(Mode) + " Tr");
  FRenderingMode = Mode;
  if (!FInTextObject)
    AppendLine("ET");
}

// The matrix written is the base matrix, slanted by 7 degrees in text space while the fake
// italic slant is applied. Keeping the slant apart means that choosing another font takes it
// off again, that choosing a fake italic font twice does not slant twice, and that rotated
// text is slanted along its own baseline.
void TPDFPage::WriteTextMatrix() {
  FTextMatrix = FTextBase;
  if (FSlanted)
    MultiplyMatrix(FTextMatrix, TPDFMatrix{1, 0, std::tan(Radians(7)), 1, 0, 0});
  const TPDFMatrix& M = FTextMatrix;
  AppendLine(NumbersLine({M.A, M.B, M.C, M.D, M.E, M.F}, "Tm"));
}

void TPDFPage::SetTextMatrix(double A, double B, double C, double D, double E, double F) {
  CheckInsideText();
  FTextBase = TPDFMatrix{A, B, C, D, E, F};
  FSlanted = false;
  WriteTextMatrix();
}

void TPDFPage::ConcatTextMatrix(double A, double B, double C, double D, double E, double F) {
  CheckInsideText();
  MultiplyMatrix(FTextBase, TPDFMatrix{A, B, C, D, E, F});
  WriteTextMatrix();
}

void TPDFPage::SetTextPosition(double X, double Y) {
  CheckInsideText();
  FTextBase.E = X;
  FTextBase.F = Y;
  WriteTextMatrix();
}

void TPDFPage::CanvasSetTextPosition(double X, double Y) {
  CheckInsideText();
  SetTextPosition(CanvasToPdfX(X), CanvasToPdfY(Y) - FFontSize);
}

void TPDFPage::SetTextRotation(double Angle) {
  CheckInsideText();
  const double Delta = Radians(Angle - FCurrentRotation);
  ConcatTextMatrix(std::cos(Delta), std::sin(Delta), -std::sin(Delta), std::cos(Delta), 0, 0);
  FRequestedRotation = Angle;
  FCurrentRotation = Angle;
}

void TPDFPage::SetTextSkew(double Alpha, double Beta) {
  CheckInsideText();
  MultiplyMatrix(FTextBase,
                 TPDFMatrix{1, std::tan(Radians(Alpha)), std::tan(Radians(Beta)), 1, 0, 0});
  FSlanted = FFakeItalic;
  WriteTextMatrix();
}

void TPDFPage::ResetTextMatrix() {
  FTextMatrix = TPDFMatrix{};
  FTextBase = TPDFMatrix{};
  FSlanted = false;
  FCurrentRotation = 0;
  FRequestedRotation = 0;
}

// ---- Text showing -----------------------------------------------------------------------------

void TPDFPage::ShowText(const std::string& Text, std::span<const double> Shifts) {
  CheckInsideText();
  CheckFont();
  FUsesText = true;
  FFont->MarkShown();
  if (FFont->IsCJK())
    FFont->MarkCJKText(Text);
  else
    for (char Ch : Text)
      FFont->MarkUsed(static_cast<uint8_t>(Ch));
  // A TJ number moves the next glyph left by thousandths of the scaled font size.
  std::string Show = "[";
  double Shifted = 0;
  size_t Start = 0;
  const double Scaled = FFontSize * FHorizontalScaling / 100;
  for (size_t I = 1; I < Text.size() && I < Shifts.size() && Scaled != 0; ++I) {
    if (Shifts[I] == 0)
      continue;  // most glyphs are not moved; their number would be "0"
    const std::string Number = FormatNumber(-Shifts[I] / FScale * 1000 / Scaled);
    if (Number == "0")
      continue;
    Show += '(';
    AppendEscaped(Show, std::string_view(Text).substr(Start, I - Start));
    Show += ") ";
    Show += Number;
    Show += ' ';
    Shifted += Shifts[I];
    Start = I;
  }
  if (Start == 0) {
    Show = "(";
    AppendEscaped(Show, Text);
    Show += ") Tj";
  } else {
    Show += '(';
    AppendEscaped(Show, std::string_view(Text).substr(Start));
    Show += ")] TJ";
  }
  if (FFakeBold) {
    AppendLine(Show);
    // Shown again at three offsets a fiftieth of a text unit away, which thickens the strokes.
    AppendLine("-0.02 -0.02 TD");
    AppendLine(Show);
    AppendLine("0.02 0 TD");
    AppendLine(Show);
    AppendLine("-0.02 0.02 TD");
  }
  AppendLine(std::move(Show));
  if (FUnderline || FStrikeOut)
    DrawTextBars((GetTextWidth(Text) + Shifted) / FScale);
}

void TPDFPage::DrawTextBars(double Length) {
  // The bars are paths, which a text object cannot hold.
  EndText();
  const double Theta = Radians(FRequestedRotation);
  const double Sin = std::sin(Theta), Cos = std::cos(Theta);
  const double Thickness = FFontSize * 0.05;
  const double Te = FTextMatrix.E, Tf = FTextMatrix.F;
  if (FUnderline)
    DrawTextLine(Te + 3 * Sin, Tf - 3 * Cos, Length, Thickness, FRequestedRotation);
  if (FStrikeOut)
    DrawTextLine(Te - Sin * FFontSize / 4, Tf + Cos * FFontSize / 4, Length, Thickness,
                 FRequestedRotation);
  if (FRenderingMode == 1)
    Stroke();
  else if (FRenderingMode == 2)
    FillAndStroke();
  else
    Fill();
  AppendLine("BT");
  FInTextObject = true;
  WriteTextMatrix();
}

bool TPDFPage::EncodeText(std::u16string_view Text, std::string& Bytes) const {
  CheckFont();
  return FFont->EncodeText(Text, Bytes);
}

void TPDFPage::TextOutUnicode(double X, double Y, double Angle, std::u16string_view Text,
                              std::span<const double> Advances, bool RightToLeft) {
  CheckInsideText();
  CheckFont();
  if (Angle == 0) {
    SetTextPosition(CanvasToPdfX(X), CanvasToPdfY(Y) - 0.9 * FFontSize);
  } else {
    const double A = Radians(Angle);
    SetTextPosition(CanvasToPdfX(X) + std::sin(A) * FFontSize,
                    CanvasToPdfY(Y) - std::cos(A) * FFontSize);
  }
  if (Angle != FCurrentRotation)
    SetTextRotation(Angle);
  ShowUnicodeText(Text, Advances, RightToLeft);
  FCurrentRotation = Angle;
}

// Each glyph is placed in its visual slot (at its left edge, or where shaping puts the glyphs
// of a cluster) by the numbers of a TJ array, which move it from where the glyph before it left
// off. Glyphs of another face than the font's (characters the face lacks) are shown in that
// face's own Unicode font, and glyphs raised or lowered by shaping (marks) with a text rise:
// each such run is a TJ array of its own, started from the text position again.
void TPDFPage::ShowUnicodeText(std::u16string_view Text, std::span<const double> Advances,
                               bool RightToLeft) {
  FUsesText = true;
  TPDFFonts& Fonts = FDocument.Fonts();
  TPDFFont& Font = Fonts.UnicodeFont(FRequestedFace, FRequestedStyle);
  FFont->SetUnicodeFont(&Font);
  if (FCharacterSpacing != 0)
    SetCharacterSpacing(0);

  const size_t Count = Text.size();
  const std::vector<uint32_t> Order = TCanvas::VisualOrder(Text, RightToLeft);
  std::vector<double> SlotAdvance(Count, 0);
  for (size_t I = 0; I < Count && I < Order.size(); ++I)
    if (Order[I] < Count)
      SlotAdvance[Order[I]] = I < Advances.size() ? Advances[I] : 0;
  std::vector<double> SlotLeft(Count + 1, 0);  // points from the origin
  for (size_t Slot = 0; Slot < Count; ++Slot)
    SlotLeft[Slot + 1] = SlotLeft[Slot] + SlotAdvance[Slot] / FScale;
  auto SlotOf = [&](size_t I) {
    return I < Order.size() && Order[I] < Count ? size_t(Order[I]) : I;
  };

  // The glyphs in logical order with the characters each stands for: the first glyph of a
  // cluster the cluster's characters, the others none.
  const std::shared_ptr<TFontHandle> Measure = Font.Measure();
  const std::vector<TFontHandle::TPlacedGlyph> Placed = Measure->PlacedGlyphs(Text);
  struct TShown {
    const TFontHandle::TPlacedGlyph* Glyph;
    std::u32string Characters;
  };
  std::vector<TShown> Shown;
  for (size_t K = 0; K < Placed.size(); ++K) {
    const TFontHandle::TPlacedGlyph& Glyph = Placed[K];
    if (Glyph.Char >= Count || Text[Glyph.Char] < 0x20)
      continue;  // control characters show nothing
    std::u32string Characters;
    if (K == 0 || Placed[K - 1].Char != Glyph.Char) {
      size_t End = Count;
      for (size_t Next = K + 1; Next < Placed.size() && End == Count; ++Next)
        if (Placed[Next].Char != Glyph.Char)
          End = Placed[Next].Char;
      for (size_t I = Glyph.Char; I < End; ++I) {
        char32_t Char = Text[I];
        if (Char >= 0xD800 && Char < 0xDC00 && I + 1 < End && Text[I + 1] >= 0xDC00 &&
            Text[I + 1] < 0xE000) {
          Char = 0x10000 + ((Char - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
          ++I;
        }
        Characters.push_back(Char);
      }
      // Readers spread a glyph's characters over it from left to right: those of a cluster
      // that runs right to left are listed in their visual order.
      if (End > Glyph.Char + 1 && SlotOf(Glyph.Char) > SlotOf(End - 1))
        std::reverse(Characters.begin(), Characters.end());
    }
    Shown.push_back({&Glyph, std::move(Characters)});
  }
  // Left to right as they stand; the glyphs of a cluster keep shaping's order.
  std::stable_sort(Shown.begin(), Shown.end(), [&](const TShown& A, const TShown& B) {
    return SlotOf(A.Glyph->Char) < SlotOf(B.Glyph->Char);
  });

  const double Scaled = FFontSize * FHorizontalScaling / 100;
  const TPDFFont* Active = nullptr;  // the font of the last Tf
  double Rise = 0;
  bool Started = false;
  for (size_t First = 0; First < Shown.size();) {
    TPDFFont& RunFont = Fonts.UnicodeFaceFont(Font, Shown[First].Glyph->Face);
    const double RunRise = -Shown[First].Glyph->Y * FFontSize / 1000;
    if (std::find(FFontsUsed.begin(), FFontsUsed.end(), &RunFont) == FFontsUsed.end())
      FFontsUsed.push_back(&RunFont);
    RunFont.MarkShown();
    if (Started)
      AppendLine("0 0 Td");  // back to the text position: the run places its glyphs from there
    Started = true;
    if (Active != &RunFont)
      AppendLine("/" + RunFont.Alias() + " " + FormatNumber(FFontSize) + " Tf");
    Active = &RunFont;
    if (RunRise != Rise)
      AppendLine(FormatNumber(RunRise) + " Ts");
    Rise = RunRise;
    const bool Bold = Measure->FaceInfo(Shown[First].Glyph->Face).SimulatedBold;
    std::string Show = "[<";
    double Pen = 0;  // where the glyphs so far leave off
    size_t Last = First;
    for (; Last < Shown.size(); ++Last) {
      const TFontHandle::TPlacedGlyph& Glyph = *Shown[Last].Glyph;
      if (Glyph.Face != Shown[First].Glyph->Face || -Glyph.Y * FFontSize / 1000 != RunRise)
        break;
      const uint16_t Cid = RunFont.CidOfGlyph(Glyph.Index, Shown[Last].Characters,
                                              int32_t(std::lround(Glyph.Advance)) + (Bold ? 1 : 0));
      const double At = SlotLeft[SlotOf(Glyph.Char)] + Glyph.X * Scaled / 1000;
      if (Scaled != 0 && std::fabs(At - Pen) > 1e-6) {
        const double Number = std::round(-(At - Pen) * 1000 / Scaled * 10000) / 10000;
        if (Number != 0) {
          Show += "> " + FormatNumber(Number) + " <";
          Pen -= Number * Scaled / 1000;
        }
      }
      Show += WordToHex(Cid);
      Pen += RunFont.CidWidth(Cid) * Scaled / 1000;
    }
    Show += ">] TJ";
    const bool FakeBold =
        FStyleSimulation ? FRequestedStyle.Contains(fsBold) && !RunFont.Style().Contains(fsBold)
                         : FFakeBold;
    if (FakeBold) {
      AppendLine(Show);
      AppendLine("-0.02 -0.02 TD");
      AppendLine(Show);
      AppendLine("0.02 0 TD");
      AppendLine(Show);
      AppendLine("-0.02 0.02 TD");
    }
    AppendLine(std::move(Show));
    First = Last;
  }
  if (!Started) {
    // Nothing to show: the font is still taken up, as text in it was asked for.
    if (std::find(FFontsUsed.begin(), FFontsUsed.end(), &Font) == FFontsUsed.end())
      FFontsUsed.push_back(&Font);
    Font.MarkShown();
  }
  if (Rise != 0)
    AppendLine("0 Ts");
  AppendLine("/" + FFont->Alias() + " " + FormatNumber(FFontSize) + " Tf");
  if (FUnderline || FStrikeOut)
    DrawTextBars(SlotLeft[Count]);
}

void TPDFPage::DrawTextLine(double X, double Y, double Length, double Thickness, double Angle) {
  auto Corner = [&](double U, double V) {
    double Dx = 0, Dy = 0;
    RotatePoint(Dx, Dy, U, V, Angle);
    LineTo(X + Dx, Y + Dy);
  };
  MoveTo(X, Y);
  Corner(Length, 0);
  Corner(Length, Thickness);
  Corner(0, Thickness);
}

void TPDFPage::ShowTextAt(const std::string& Text, double X, double Y, double Angle,
                          std::span<const double> Shifts) {
  CheckInsideText();
  CheckFont();
  SetTextPosition(X, Y);
  if (Angle != FCurrentRotation)
    SetTextRotation(Angle);
  ShowText(Text, Shifts);
}

void TPDFPage::TextOut(double X, double Y, double Angle, const std::string& Text,
                       std::span<const double> Shifts) {
  CheckInsideText();
  CheckFont();
  if (Angle == 0) {
    ShowTextAt(Text, CanvasToPdfX(X), CanvasToPdfY(Y) - 0.9 * FFontSize, 0, Shifts);
    if (FDocument.AutoCreateURL() && !FIsForm)
      for (const TPDFAutoLink& Link : FindAutoLinks(Text, X, Y))
        SetUrl(Link.Rect, Link.Url);
  } else {
    // The baseline lies one font size from the point along the rotated downward direction.
    const double A = Radians(Angle);
    ShowTextAt(Text, CanvasToPdfX(X) + std::sin(A) * FFontSize,
               CanvasToPdfY(Y) - std::cos(A) * FFontSize, Angle, Shifts);
  }
  FCurrentRotation = Angle;
}

// For each prefix, its first occurrence at the start of the text or after a blank or control
// character becomes a link over the word it begins.
std::vector<TPDFAutoLink> TPDFPage::FindAutoLinks(const std::string& Text, double X,
                                                  double Y) const {
  std::vector<TPDFAutoLink> Links;
  for (const char* Prefix : LinkPrefixes) {
    const size_t At = FindWithoutCase(Text, Prefix);
    if (At == std::string::npos)
      continue;
    if (At > 0 && static_cast<uint8_t>(Text[At - 1]) > 32)
      continue;
    size_t End = At;
    while (End < Text.size() && static_cast<uint8_t>(Text[End]) > 32)
      ++End;
    const std::string Word = Text.substr(At, End - At);
    const double Left = X + GetTextWidth(Text.substr(0, At));
    TPDFAutoLink Link;
    Link.Rect.Left = int32_t(Round(Left));
    Link.Rect.Right = int32_t(Round(Left + GetTextWidth(Word)));
    Link.Rect.Top = int32_t(Round(Y + 0.33 * FFontSize * FScale));
    Link.Rect.Bottom = int32_t(Round(Y + FFontSize * FScale));
    Link.Url = Word;
    Links.push_back(std::move(Link));
  }
  return Links;
}

void TPDFPage::TextBox(const TRect& Rect, const std::string& Text, int32_t Vertical,
                       int32_t Horizontal) {
  TRect R = Rect;
  NormalizeRect(R);
  double X = R.Left;
  if (Horizontal == 1)
    X = R.Left + (R.Right - R.Left - GetTextWidth(Text)) / 2;
  else if (Horizontal == 2)
    X = R.Right - GetTextWidth(Text);
  double Y = R.Top;
  if (Vertical == 1)
    Y = R.Top + (R.Bottom - R.Top - FFontSize * FScale) / 2;
  else if (Vertical == 2)
    Y = R.Bottom - FFontSize * FScale;
  TextOut(X, Y, 0, Text);
}

double TPDFPage::GetTextWidth(const std::string& Text) const {
  CheckFont();
  if (FFont->IsCJK())
    return 0;
  double Sum = 0;
  for (char Ch : Text) {
    double W = FFont->GetCharWidth(static_cast<uint8_t>(Ch)) * FFontSize / 1000;
    if (FHorizontalScaling != 100)
      W = W * FHorizontalScaling / 100;
    W = W > 0 ? W + FCharacterSpacing : 0;
    Sum += W;
  }
  return (Sum - FCharacterSpacing) * FScale;
}

void TPDFPage::GetCharWidths(std::array<int32_t, 256>& Widths) const {
  CheckFont();
  for (int Code = 0; Code < 256; ++Code) {
    const double Glyph = FFont->IsCJK() ? 1000 : FFont->GetCharWidth(uint8_t(Code));
    Widths[size_t(Code)] = int32_t(Round(Glyph * FFontSize * FScale));
  }
}

// ---- Images -----------------------------------------------------------------------------------

void TPDFPage::ShowImage(int32_t Index, double X, double Y, double W, double H, double Angle) {
  TPDFImages& Images = FDocument.Images();
  if (Index < 0 || Index >= Images.Count())
    throw TPDFException(mvx::SPdfOutOfRange);
  CheckOutsideText();
  TPDFImage& Image = Images.Image(Index);
  if (Image.IsGray())
    FUsesGrayImage = true;
  else
    FUsesColourImage = true;
  GStateSave();
  Translate(X, Y);
  if (std::fabs(Angle) > 0.001)
    Rotate(Angle);
  Concat(W, 0, 0, H, 0, 0);
  AppendLine("/" + Image.Name() + " Do");
  GStateRestore();
  if (std::find(FImagesUsed.begin(), FImagesUsed.end(), &Image) == FImagesUsed.end())
    FImagesUsed.push_back(&Image);
}

void TPDFPage::CanvasShowImage(int32_t Index, double X, double Y, double W, double H,
                               double Angle) {
  ShowImage(Index, CanvasToPdfX(X), CanvasToPdfY(Y) - H / FScale, W / FScale, H / FScale, Angle);
}

// ---- Links and fields -------------------------------------------------------------------------

TPDFActionAnnotation& TPDFPage::AddLink(const TRect& Rect, std::unique_ptr<TPDFAction> Action) {
  auto Link = std::make_unique<TPDFActionAnnotation>(this);
  Link->SetRect(Rect);
  // An empty array would leave the border to each viewer; links show none.
  Link->SetBorder("[0 0 0]");
  Link->SetAction(std::move(Action));
  return static_cast<TPDFActionAnnotation&>(AddAnnotation(std::move(Link)));
}

TPDFActionAnnotation& TPDFPage::SetUrl(const TRect& Rect, const std::string& Url) {
  if (FIsForm)
    throw TPDFException(mvx::SPdfUrlOnForm);
  auto Action = std::make_unique<TPDFURLAction>();
  Action->SetURL(Url);
  return AddLink(Rect, std::move(Action));
}

TPDFActionAnnotation& TPDFPage::SetLinkToPage(const TRect& Rect, int32_t PageIndex, int32_t TopOffset) {
  if (FIsForm)
    throw TPDFException(mvx::SPdfLinkOnForm);
  auto Action = std::make_unique<TPDFGoToPageAction>();
  Action->SetPageIndex(PageIndex);
  Action->SetTopOffset(TopOffset);
  return AddLink(Rect, std::move(Action));
}

TPDFControl& TPDFPage::AddControl(std::unique_ptr<TPDFControl> Control, const TRect& Rect) {
  Control->SetRect(Rect);
  TPDFControl& Made = *Control;
  AddAnnotation(std::move(Control));
  FDocument.AcroForm().Controls().Add(&Made);
  return Made;
}

TPDFCustomAnnotation& TPDFPage::AddAnnotation(std::unique_ptr<TPDFCustomAnnotation> Annotation) {
  FAnnotations.push_back(std::move(Annotation));
  return *FAnnotations.back();
}

// ---- Page size and canvas ---------------------------------------------------------------------

void TPDFPage::SetPageSize(int32_t Code) {
  CheckNotBegun();
  if (Code >= 1 && Code <= 19) {
    FWidth = PaperSizes[Code - 1].Width;
    FHeight = PaperSizes[Code - 1].Height;
  }
  if (FMetafile) {
    FMetafile->SetWidth(GetWidth());
    FMetafile->SetHeight(GetHeight());
  }
  SetOrientation(FOrientation);
}

void TPDFPage::SetHeight(double Value) {
  CheckNotBegun();
  const int32_t Points = int32_t(Round(Value / FScale));
  if (Points == FHeight)
    return;
  FHeight = Points;
  if (FMetafile)
    FMetafile->SetHeight(int32_t(Round(Value)));
}

void TPDFPage::SetWidth(double Value) {
  CheckNotBegun();
  const int32_t Points = int32_t(Round(Value / FScale));
  if (Points == FWidth)
    return;
  FWidth = Points;
  if (FMetafile)
    FMetafile->SetWidth(int32_t(Round(Value)));
}

void TPDFPage::SetOrientation(uint8_t Value) {
  CheckNotBegun();
  FOrientation = Value;
  if ((Value == 0 && FHeight < FWidth) || (Value == 1 && FWidth < FHeight))
    std::swap(FWidth, FHeight);
}

int32_t TPDFPage::GetHeight() const {
  return int32_t(Round(FHeight * FScale));
}

int32_t TPDFPage::GetWidth() const {
  return int32_t(Round(FWidth * FScale));
}

void TPDFPage::CreateCanvas() {
  if (FCanvas)
    throw TPDFException(mvx::SPdfCanvasExists);
  FMetafile = std::make_unique<TMetafile>();
  FCanvas = std::make_unique<TPageCanvas>(*FMetafile, FDocument.Fonts());
}

void TPDFPage::CloseCanvas() {
  if (!FCanvas)
    return;
  FCanvas.reset();  // ends the recording into the metafile
  std::unique_ptr<TMetafile> Metafile = std::move(FMetafile);
  TEMWParser Parser(*this);
  Parser.LoadMetafile(*Metafile);
  int32_t Width = 0, Height = 0;
  Parser.GetMetafileSize(Width, Height);
  if (Width < 1 || Height < 1)
    return;
  // The converted drawing goes in front of the lines written directly, separated by one empty
  // line. It therefore starts from the state at the head of the stream: no q it could close, no
  // text object, the default dash pattern. Whatever it leaves open (a clip's q, a text object)
  // is closed at its end, so that the direct lines are neither clipped nor unbalanced by it.
  std::vector<std::string> Direct;
  Direct.swap(FContent);
  const int32_t DirectDepth = FSaveDepth;
  const bool DirectInText = FInTextObject;
  FSaveDepth = 1;
  FInTextObject = false;
  FDashPattern = "[] 0";
  // Put together in any case, so that a failed conversion loses none of the direct lines.
  auto Join = [&] {
    if (FInTextObject)
      EndText();
    while (FSaveDepth > 1)
      GStateRestore();
    FSaveDepth = DirectDepth;
    FInTextObject = DirectInText;
    FContent.push_back("");
    FContent.insert(FContent.end(), Direct.begin(), Direct.end());
    // After the direct lines the pattern in force is unknown: the next SetDash writes its line.
    FDashPattern.clear();
  };
  try {
    Parser.Execute();
  } catch (...) {
    Join();
    throw;
  }
  Join();
}

void TPDFPage::DeleteCanvas() {
  FCanvas.reset();
  FMetafile.reset();
}

// ---- Writing ----------------------------------------------------------------------------------

void TPDFPage::PrepareObjects() {
  for (TPDFFont* Font : FFontsUsed)
    if (Font->FontNumber() < 1)
      Font->SetFontNumber(FDocument.NewObjectNumber());
  for (TPDFImage* Image : FImagesUsed)
    Image->Save(FDocument);
  for (const auto& Annotation : FAnnotations)
    if (Annotation->ObjectNumber() < 1)
      Annotation->SetObjectNumber(FDocument.NewObjectNumber());
}

// The content stream's dictionary entries, data and "endstream"; the caller has opened the
// object and closes it.
std::string TPDFPage::JoinedContent() const {
  size_t Size = 0;
  for (const std::string& Line : FContent)
    Size += Line.size() + 2;
  std::string Text;
  Text.reserve(Size);
  for (const std::string& Line : FContent) {
    Text += Line;
    Text += "\r\n";
  }
  return Text;
}

void TPDFPage::PrepareContent() {
  if (FDocument.Compression() != ctFlate)
    return;
  // What Save closes before it writes the stream: a text object, the q levels left open and
  // the q every page's content starts with.
  FPreparedText = JoinedContent();
  if (FInTextObject)
    FPreparedText += "ET\r\n";
  for (int32_t Depth = FSaveDepth; Depth > 0; --Depth)
    FPreparedText += "Q\r\n";
  FPrepared = FDocument.DeflateQueue().Deflate(FPreparedText);
}

void TPDFPage::WriteStreamPart() {
  const std::string Text = JoinedContent();
  FContent.clear();
  const bool Prepared = FPrepared.valid() && Text == FPreparedText;
  std::string Deflated;
  if (Prepared)
    Deflated = FPrepared.get();
  FPrepared = {};  // a result for other content is waited for and dropped
  FPreparedText.clear();
  const int32_t Holder = FIsForm ? FObjectNumber : FContentNumber;
  if (FDocument.Compression() == ctFlate) {
    TMemoryStream Data;
    if (Prepared) {
      Data.WriteString(Deflated);
    } else {
      TCompressionStream Deflate(Data);
      Deflate.WriteString(Text);
      Deflate.Finish();
    }
    FDocument.EncryptStream(Data, Holder);
    FDocument.WriteText("/Length " + std::to_string(Data.Size()));
    FDocument.WriteText("/Filter /FlateDecode");
    FDocument.CloseDictionary();
    FDocument.BeginStream();
    FDocument.WriteBytes(Data.Memory(), Data.Size());
  } else {
    const std::string Encrypted = FDocument.EncryptString(Text, Holder);
    FDocument.WriteText("/Length " + std::to_string(Encrypted.size()));
    FDocument.CloseDictionary();
    FDocument.BeginStream();
    FDocument.WriteText(Encrypted, false);
  }
  FDocument.WriteText("");
  FDocument.EndStream();
}

void TPDFPage::Save() {
  PrepareObjects();
  // A Q may not stand inside a text object: one left open is closed first.
  if (FInTextObject)
    EndText();
  while (FSaveDepth > 1)
    GStateRestore();
  FResourcesNumber = FDocument.NewObjectNumber();
  if (!FIsForm)
    FContentNumber = FDocument.NewObjectNumber();
  FSaveDepth = 2;
  GStateRestore();
  if (FIsForm && FSingleLineContent) {
    std::string Line;
    for (const std::string& Part : FContent)
      Line += " " + Part;
    FContent.assign(1, Line + " ");
  }
  for (const auto& Annotation : FAnnotations)
    Annotation->Save();

  std::string ProcSet = " /ProcSet [/PDF ";
  if (FUsesText)
    ProcSet += "/Text ";
  if (FUsesGrayImage)
    ProcSet += "/ImageB ";
  if (FUsesColourImage)
    ProcSet += "/ImageC ";
  FDocument.StartObject(FResourcesNumber);
  FDocument.WriteText(ProcSet + "]");
  if (!FFontsUsed.empty()) {
    FDocument.WriteText("/Font <<");
    for (const TPDFFont* Font : FFontsUsed)
      FDocument.WriteText("/" + Font->Alias() + " " + std::to_string(Font->FontNumber()) + " 0 R");
    FDocument.WriteText(">>");
  }
  if (!FImagesUsed.empty()) {
    FDocument.WriteText(" /XObject <<");
    for (const TPDFImage* Image : FImagesUsed)
      FDocument.WriteText("/" + Image->Name() + " " + std::to_string(Image->ObjectNumber()) +
                          " 0 R");
    FDocument.WriteText(">>");
  }
  FDocument.CloseDictionary();
  FDocument.CloseObject();

  if (FIsForm) {
    FDocument.StartObject(FObjectNumber);
    FDocument.WriteText("/Type /XObject");
    FDocument.WriteText("/Subtype /Form");
    FDocument.WriteText("/Resources " + std::to_string(FResourcesNumber) + " 0 R");
    FDocument.WriteText("/Matrix [1 0 0 1 0 0 ]");
    FDocument.WriteText("/BBox [0 0 " + std::to_string(FWidth) + " " + std::to_string(FHeight) +
                        "]");
    WriteStreamPart();
    FDocument.CloseObject();
    return;
  }
  FDocument.StartObject(FContentNumber);
  WriteStreamPart();
  FDocument.CloseObject();
  FDocument.StartObject(FObjectNumber);
  FDocument.WriteText("/Type /Page");
  FDocument.WriteText("/Parent " + std::to_string(FDocument.PagesNumber()) + " 0 R");
  FDocument.WriteText("/Resources " + std::to_string(FResourcesNumber) + " 0 R");
  FDocument.WriteText("/Contents [" + std::to_string(FContentNumber) + " 0 R]");
  FDocument.WriteText("/MediaBox [0 0 " + std::to_string(FWidth) + " " + std::to_string(FHeight) +
                      "]");
  if (!FAnnotations.empty()) {
    FDocument.WriteText("/Annots [");
    for (const auto& Annotation : FAnnotations)
      FDocument.WriteText(std::to_string(Annotation->ObjectNumber()) + " 0 R");
    FDocument.WriteText("]");
  }
  FDocument.CloseDictionary();
  FDocument.CloseObject();
}

TPDFPage& TPDFPages::Add() {
  FPages.push_back(std::make_unique<TPDFPage>(FDocument, FIsForm));
  return *FPages.back();
}

int32_t TPDFPages::IndexOf(const TPDFPage* Page) const {
  for (size_t I = 0; I < FPages.size(); ++I)
    if (FPages[I].get() == Page)
      return int32_t(I);
  return -1;
}
