#include "app/pages/PageExtras.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "app/pages/HeaderFooterCodes.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPage.h"
#include "platform/CodePage.h"
#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphic.h"

namespace mvx::app {

namespace {

constexpr int32_t SettingsPixelsPerInch = 96;

// The text watermark's looks.
constexpr const char* PdfWatermarkFace = "Helvetica";
constexpr double PdfWatermarkSize = 52;     // points
constexpr double PdfWatermarkScaling = 50;  // per cent of the glyphs' width
constexpr double PdfWatermarkGrey = 0.75;
constexpr const char* CanvasWatermarkFace = "Tahoma";
constexpr int32_t CanvasWatermarkSize = 42;  // points

const THFInfo& LineInfo(const THeaderFooterSettings& Settings, bool IsHeader) {
  return IsHeader ? Settings.HeaderInfo : Settings.FooterInfo;
}

int32_t LinePrintType(const THeaderFooterSettings& Settings, bool IsHeader) {
  return IsHeader ? Settings.HeaderPrintType : Settings.FooterPrintType;
}

// The expanded text of the line, empty when the page does not carry it.
std::string LineText(const THeaderFooterSettings& Settings, bool IsHeader, int32_t PageNumber,
                     int32_t PageCount) {
  const THFInfo& Info = LineInfo(Settings, IsHeader);
  if (!HeaderFooterOnPage(Info, LinePrintType(Settings, IsHeader), PageNumber))
    return {};
  return ExpandHeaderFooterCodes(Info.Text, PageNumber, PageCount, Settings.FirstPageNumber);
}

TFontStyles StylesOf(uint8_t Bits) {
  TFontStyles Styles;
  Styles.Bits = Bits;
  return Styles;
}

// The settings font at PixelsPerInch.
void ApplyLineFont(TFont& Font, const THFInfo& Info, int32_t PixelsPerInch) {
  Font.SetName(Info.FontName);
  Font.SetHeight(MulDiv(Info.FontHeight, PixelsPerInch, SettingsPixelsPerInch));
  Font.SetStyle(StylesOf(Info.FontStyle));
  Font.SetCharset(Info.FontCharset);
  Font.SetColor(Info.FontColor);
}

// Where a line of text Width long, rotated by Angle degrees counter-clockwise about its
// reference point, has that point when the middle of its box (CentreDown below the reference
// point, across the line) is to stand on Centre. Canvas coordinates, y downwards.
TPDFPoint RotatedOrigin(double CentreX, double CentreY, double Width, double CentreDown,
                        double Angle) {
  const double A = Angle * std::numbers::pi / 180;
  // Along the line and down across it, on a y-downwards canvas.
  const double AlongX = std::cos(A), AlongY = -std::sin(A);
  const double DownX = std::sin(A), DownY = std::cos(A);
  return TPDFPoint{CentreX - Width / 2 * AlongX - CentreDown * DownX,
                   CentreY - Width / 2 * AlongY - CentreDown * DownY};
}

// Text on a PDF page at the top-left point (X, Y) in the page's current font: in the font's
// encoding when it holds every character, else in the document's Unicode font with the
// advances of a system font of the same face and size. Width gives the text's width.
struct TPdfText {
  std::string Bytes;    // the encoded text, when Held
  std::u16string Wide;  // otherwise the text itself
  std::vector<double> Advances;
  bool Held = true;
  double Width = 0;
};

TPdfText PreparePdfText(TPDFPage& Page, const std::string& Text, const std::string& Face,
                        TFontStyles Style, double SizePoints) {
  TPdfText Result;
  Result.Wide = Utf8ToWide(Text);
  Result.Held = Page.EncodeText(Result.Wide, Result.Bytes);
  if (Result.Held) {
    Result.Width = Page.GetTextWidth(Result.Bytes);
    return Result;
  }
  TFont Measure;
  Measure.SetName(Face);
  Measure.SetStyle(Style);
  Measure.SetHeight(-int32_t(std::lround(SizePoints * Page.Scale() * 16)));
  // Measured 16 times larger, so that rounding to whole units does not add up along the line.
  for (int32_t Advance : Measure.Handle()->Advances(Result.Wide)) {
    Result.Advances.push_back(Advance / 16.0);
    Result.Width += Advance / 16.0;
  }
  return Result;
}

void ShowPdfText(TPDFPage& Page, const TPdfText& Text, double X, double Y, double Angle) {
  if (Text.Held)
    Page.TextOut(X, Y, Angle, Text.Bytes);
  else
    Page.TextOutUnicode(X, Y, Angle, Text.Wide, Text.Advances, false);
}

// The canvas versions: the preview writes the line with TextOut at the line's bottom, the
// printer with DrawText in the line's rectangle; both give the same places.
void DrawCanvasLine(const THeaderFooterSettings& Settings, bool IsHeader, TCanvas& Canvas,
                    const TRect& Area, int32_t PageNumber, int32_t PageCount, bool Preview) {
  const std::string Text = LineText(Settings, IsHeader, PageNumber, PageCount);
  if (Text.empty())
    return;
  const THFInfo& Info = LineInfo(Settings, IsHeader);
  const std::u16string Wide = Utf8ToWide(Text);
  const int32_t Saved = Canvas.SaveDC();
  const int32_t PixelsPerInch = Canvas.Font().PixelsPerInch();
  ApplyLineFont(Canvas.Font(), Info, PixelsPerInch);
  Canvas.SetBkMode(TRANSPARENT);
  const int32_t Height = Canvas.TextHeight(Wide);
  TRect Line = HeaderFooterLineRect(Area, IsHeader, Height, PixelsPerInch);
  if (Preview) {
    uint32_t Align = TA_LEFT;
    int32_t X = Line.Left;
    if (Info.Alignment == 1) {
      Align = TA_RIGHT;
      X = Line.Right;
    } else if (Info.Alignment == 2) {
      Align = TA_CENTER;
      X = Line.Left + (Line.Right - Line.Left) / 2;
    }
    Canvas.SetTextAlign(Align | TA_BOTTOM);
    Canvas.TextOut(X, Line.Bottom, std::u16string_view(Wide));
  } else {
    const uint32_t Align = Info.Alignment == 1   ? DT_RIGHT
                           : Info.Alignment == 2 ? DT_CENTER
                                                 : DT_LEFT;
    Canvas.DrawText(Wide, Line, Align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  if (Saved > 0)
    Canvas.RestoreDC(Saved);
}

}  // namespace

TRect HeaderFooterLineRect(const TRect& Area, bool IsHeader, int32_t LineHeight,
                           int32_t PixelsPerInch) {
  const int32_t Gap = PixelsPerInch / 20;
  const int32_t Top = IsHeader ? Area.Top - LineHeight - Gap : Area.Bottom + Gap;
  return TRect{Area.Left, Top, Area.Right, Top + LineHeight};
}

void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPdfPageContext& Context) {
  const std::string Text = LineText(Settings, IsHeader, Context.PageNumber, Context.PageCount);
  if (Text.empty())
    return;
  TPDFPage& Page = Context.Page;
  const THFInfo& Info = LineInfo(Settings, IsHeader);
  // The page's canvas units have the document's resolution.
  const int32_t PixelsPerInch = Page.Document().Resolution();
  TFont Font;
  Font.SetPixelsPerInch(PixelsPerInch);
  ApplyLineFont(Font, Info, PixelsPerInch);
  TTextMetric Metric;
  Font.Handle()->GetTextMetrics(Metric);
  const double SizePoints = std::abs(Info.FontHeight) * 72.0 / SettingsPixelsPerInch;

  const int32_t Rgb = ColorToRGB(Info.FontColor);
  Page.SetRGBColor((Rgb & 0xFF) / 255.0, ((Rgb >> 8) & 0xFF) / 255.0, ((Rgb >> 16) & 0xFF) / 255.0);
  const TFontStyles Style = StylesOf(Info.FontStyle);
  Page.SetActiveFont(Info.FontName, Style, Info.FontCharset, SizePoints);
  const TRect Line = HeaderFooterLineRect(Context.Area, IsHeader, Metric.tmHeight, PixelsPerInch);
  Page.BeginText();
  const TPdfText Shown = PreparePdfText(Page, Text, Info.FontName, Style, SizePoints);
  double X = Line.Left;
  if (Info.Alignment == 1)
    X = Line.Right - Shown.Width;
  else if (Info.Alignment == 2)
    X = Line.Left + (Line.Right - Line.Left - Shown.Width) / 2;
  // Vertically centred in the line, as a text box puts it.
  const double Y = Line.Top + (Line.Bottom - Line.Top - SizePoints * Page.Scale()) / 2;
  ShowPdfText(Page, Shown, X, Y, 0);
  Page.EndText();
}

void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPreviewPageContext& Context) {
  DrawCanvasLine(Settings, IsHeader, Context.Canvas, Context.Area, Context.PageNumber,
                 Context.PageCount, true);
}

void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPrinterPageContext& Context) {
  DrawCanvasLine(Settings, IsHeader, Context.Canvas, Context.PrintAreaRect, Context.PageNumber,
                 Context.PageCount, false);
}

void DoText(TPDFPage& Page, const std::string& Text, bool Angled) {
  if (Text.empty())
    return;
  const double Angle = Angled ? 45 : 90;
  Page.NoDash();
  Page.BeginText();
  Page.SetLineWidth(1);
  Page.SetRGBFillColor(PdfWatermarkGrey, PdfWatermarkGrey, PdfWatermarkGrey);
  Page.SetRGBStrokeColor(0, 0, 0);
  Page.SetTextRenderingMode(0);
  const TFontStyles Bold{fsBold};
  Page.SetActiveFont(PdfWatermarkFace, Bold, 0, PdfWatermarkSize);
  Page.SetHorizontalScaling(PdfWatermarkScaling);
  const TPdfText Shown = PreparePdfText(Page, Text, PdfWatermarkFace, Bold, PdfWatermarkSize);
  // The baseline lies one font size below the top; the capitals stand about 0.72 of it above
  // the baseline, so their middle is 0.64 of the size below the top.
  const double CentreDown = 0.64 * PdfWatermarkSize * Page.Scale();
  const TPDFPoint Origin =
      RotatedOrigin(Page.GetWidth() / 2.0, Page.GetHeight() / 2.0, Shown.Width, CentreDown, Angle);
  ShowPdfText(Page, Shown, Origin.X, Origin.Y, Angle);
  Page.SetHorizontalScaling(100);
  Page.EndText();
}

void DoText(TCanvas& Canvas, const TRect& Sheet, const std::string& Text, bool Angled) {
  if (Text.empty())
    return;
  const std::u16string Wide = Utf8ToWide(Text);
  const int32_t Saved = Canvas.SaveDC();
  Canvas.Brush().SetStyle(bsClear);
  Canvas.SetBkMode(TRANSPARENT);
  // Placed by its baseline, the point the line turns about.
  Canvas.SetTextAlign(TA_LEFT | TA_BASELINE);
  TFont& Font = Canvas.Font();
  Font.SetName(CanvasWatermarkFace);
  Font.SetSize(CanvasWatermarkSize);
  Font.SetStyle(TFontStyles{fsBold});
  Font.SetColor(clSilver);
  Font.SetOrientation(0);
  const int32_t Width = Canvas.TextWidth(std::u16string_view(Wide));
  TTextMetric Metric;
  Canvas.GetTextMetrics(Metric);
  const double Angle = Angled ? 45 : 90;
  Font.SetOrientation(Angled ? 450 : 900);
  // The middle between ascent and descent lies that far above the baseline.
  const double CentreDown = (Metric.tmDescent - Metric.tmAscent) / 2.0;
  const TPDFPoint Origin = RotatedOrigin(
      (Sheet.Left + Sheet.Right) / 2.0, (Sheet.Top + Sheet.Bottom) / 2.0, Width, CentreDown, Angle);
  Canvas.TextOut(int32_t(std::lround(Origin.X)), int32_t(std::lround(Origin.Y)),
                 std::u16string_view(Wide));
  if (Saved > 0)
    Canvas.RestoreDC(Saved);
  else
    Font.SetOrientation(0);
}

TRect WatermarkImageRect(const TRect& Sheet, int32_t Width, int32_t Height, int32_t PixelsPerInch) {
  const int32_t W = MulDiv(Width, PixelsPerInch, 96);
  const int32_t H = MulDiv(Height, PixelsPerInch, 96);
  const int32_t Left = Sheet.Left + (Sheet.Right - Sheet.Left) / 2 - W / 2;
  const int32_t Top = Sheet.Top + (Sheet.Bottom - Sheet.Top) / 2 - H / 2;
  return TRect{Left, Top, Left + W, Top + H};
}

void DoImage(TCanvas& Canvas, const TRect& Sheet, TGraphic& Picture) {
  if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0)
    return;
  const TRect Target =
      WatermarkImageRect(Sheet, Picture.Width(), Picture.Height(), Canvas.Font().PixelsPerInch());
  if (Target.IsEmpty())
    return;
  Canvas.StretchDraw(Target, Picture);
}

}  // namespace mvx::app
