// Header, footer and watermarks as they come out on the three outputs: a PDF page written by the
// PDF writer, a page printed through Qt Print Support into a PDF file, and a preview page (a
// canvas over an image). PDF files are read back with pdftotext -bbox (where the words stand)
// and pdftoppm (the pixels).
#include "app/pages/PageExtras.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "app/pages/HeaderFooter.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPage.h"
#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"
#include "tests/app/pages/PageInk.h"
#include "tests/support/TestSupport.h"

namespace mvx::app {
namespace {

using mvx::test::RunTool;
using mvx::test::TempDir;
using mvx::test::ToolResult;
using namespace mvx::test;

enum TOutput { outPdf, outPrinter, outPreview };
constexpr TOutput Outputs[] = {outPdf, outPrinter, outPreview};
const char* OutputName(TOutput Output) {
  return Output == outPdf ? "PDF page" : Output == outPrinter ? "printed page" : "preview";
}

// A US Letter sheet at 96 units per inch with a text area 1 inch in from the sides and 1.25
// inches from the top and bottom; the printer draws the same at 300 dots per inch.
constexpr int32_t SheetWidth = 816, SheetHeight = 1056;
constexpr TRect Area{96, 120, 720, 936};
constexpr int32_t PrinterDpi = 300;

TRect Scaled(const TRect& R, int32_t Dpi) {
  return TRect{MulDiv(R.Left, Dpi, 96), MulDiv(R.Top, Dpi, 96), MulDiv(R.Right, Dpi, 96),
               MulDiv(R.Bottom, Dpi, 96)};
}

// ---- Drawing on each output -----------------------------------------------------------------

// Draws on one page of Output: Page gets the page (PDF) or a canvas and its resolution. The PDF
// and printer outputs are written to Pdf; the preview comes back as the image.
struct TPageDrawers {
  std::function<void(TPDFPage& Page)> OnPdf;
  std::function<void(TCanvas& Canvas, int32_t Dpi, bool Preview)> OnCanvas;
};

QImage DrawPage(TOutput Output, const std::string& Pdf, const TPageDrawers& Draw) {
  if (Output == outPdf) {
    TPDFDocument Document;
    Document.SetFileName(Pdf);
    Document.SetResolution(96);
    Document.StartDocument();
    TPDFPage& Page = *Document.CurrentPage();
    Page.SetPageSize(1);  // Letter
    Draw.OnPdf(Page);
    Document.FinishDocument();
    if (!mvx::test::FindTool("qpdf").empty()) {
      const ToolResult Check = RunTool({"qpdf", "--check", Pdf});
      EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
    }
    return {};
  }
  if (Output == outPrinter) {
    TMVQtPrinter Printer;
    Printer.SetOutputFileName(Pdf);
    Printer.SetResolution(PrinterDpi);
    Printer.SetPageSize(215.9, 279.4, false);
    Printer.SetUnprintableMargins(0, 0, 0, 0);
    Printer.BeginDoc();
    Draw.OnCanvas(Printer.Canvas(), PrinterDpi, false);
    Printer.EndDoc();
    return {};
  }
  QImage Image(SheetWidth, SheetHeight, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    Draw.OnCanvas(Canvas, 96, true);
  }
  return Image;
}

// The pixels of the page at 48 dots per inch: pdftoppm's for the PDF outputs, the preview image
// scaled down for the preview.
QImage PagePixels(TOutput Output, const TempDir& Dir, const TPageDrawers& Draw) {
  const std::string Pdf = Dir.File("page.pdf");
  QImage Preview = DrawPage(Output, Pdf, Draw);
  if (Output == outPreview)
    return Preview.scaled(SheetWidth / 2, SheetHeight / 2, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
  const ToolResult Result =
      RunTool({"pdftoppm", "-r", "48", "-png", "-singlefile", Pdf, Dir.File("page")});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  return QImage(QString::fromStdString(Dir.File("page.png")));
}

// ---- Header and footer ----------------------------------------------------------------------

constexpr TColor BodyColour = clBlack;

// One word for the header and one for the footer; the second pair is outside the encoding of
// the PDF's standard fonts.
struct TLineWords {
  const char* Header;
  const char* Footer;
};
constexpr TLineWords LineWords[] = {{"Heading", "Footing"}, {"Страница", "Ελληνικά"}};

THeaderFooterSettings LineSettings(int32_t Alignment, const TLineWords& Words) {
  THeaderFooterSettings Settings;
  Settings.HeaderInfo.Text = Words.Header;
  Settings.FooterInfo.Text = Words.Footer;
  for (THFInfo* Info : {&Settings.HeaderInfo, &Settings.FooterInfo}) {
    Info->Alignment = Alignment;
    Info->FontColor = clRed;
  }
  return Settings;
}

// The body as the report helper leaves it: a first line at the text area's top and a last line
// ending at its bottom, in the font the header uses.
void DrawBodyOnPdf(TPDFPage& Page) {
  Page.SetActiveFont("Arial", TFontStyles{}, 0, 9.75);
  Page.BeginText();
  Page.TextOut(Area.Left, Area.Top, 0, "FirstLine");
  Page.TextOut(Area.Left, Area.Bottom - 15, 0, "LastLine");
  Page.EndText();
}

void DrawBodyOnCanvas(TCanvas& Canvas, int32_t Dpi) {
  Canvas.Font().SetName("Arial");
  Canvas.Font().SetHeight(MulDiv(-13, Dpi, 96));
  Canvas.Font().SetColor(BodyColour);
  Canvas.SetBkMode(TRANSPARENT);
  const TRect A = Scaled(Area, Dpi);
  Canvas.TextOut(A.Left, A.Top, std::string_view("FirstLine"));
  Canvas.TextOut(A.Left, A.Bottom - Canvas.TextHeight(std::string_view("LastLine")),
                 std::string_view("LastLine"));
}

TEST(PageExtrasOutput, HeaderAboveTheTextAreaAndFooterBelowItAlignedInIt) {
  MVX_REQUIRE_TOOL("pdftotext");
  const double Left = double(Area.Left) / SheetWidth, Right = double(Area.Right) / SheetWidth;
  const double Tolerance = 0.01;  // of the sheet's width: 8 pixels at 96 dpi
  for (TOutput Output : Outputs)
    for (const TLineWords& Words : LineWords)
      for (int32_t Alignment : {0, 1, 2}) {
        SCOPED_TRACE(std::string(OutputName(Output)) + ", " + Words.Header + ", alignment " +
                     std::to_string(Alignment));
        const THeaderFooterSettings Settings = LineSettings(Alignment, Words);
        TempDir Dir;
        const std::string Pdf = Dir.File("lines.pdf");
        TPageDrawers Draw;
        Draw.OnPdf = [&](TPDFPage& Page) {
          DrawBodyOnPdf(Page);
          for (bool IsHeader : {true, false})
            DrawHeaderFooterBlock(Settings, IsHeader, TPdfPageContext{Page, Area, 1, 1});
        };
        Draw.OnCanvas = [&](TCanvas& Canvas, int32_t Dpi, bool Preview) {
          DrawBodyOnCanvas(Canvas, Dpi);
          for (bool IsHeader : {true, false})
            if (Preview)
              DrawHeaderFooterBlock(Settings, IsHeader, TPreviewPageContext{Canvas, Area, 1, 1});
            else
              DrawHeaderFooterBlock(Settings, IsHeader,
                                    TPrinterPageContext{Canvas, Scaled(Area, Dpi), 1, 1});
        };
        const QImage Image = DrawPage(Output, Pdf, Draw);
        const TLineBoxes Boxes =
            Output == outPreview ? InkBoxes(Image) : WordBoxes(Pdf, Words.Header, Words.Footer);
        ASSERT_TRUE(Boxes.Header.Found() && Boxes.Footer.Found() && Boxes.First.Found() &&
                    Boxes.Last.Found());
        EXPECT_LE(Boxes.Header.Y1, Boxes.First.Y0) << Boxes.Header << " over " << Boxes.First;
        EXPECT_GT(Boxes.Header.Y0, 0) << Boxes.Header;
        EXPECT_GE(Boxes.Footer.Y0, Boxes.Last.Y1) << Boxes.Footer << " under " << Boxes.Last;
        EXPECT_LT(Boxes.Footer.Y1, 1) << Boxes.Footer;
        // Both lines lie in the margins, close to the text area (within a quarter inch).
        EXPECT_GT(Boxes.Header.Y0, double(Area.Top - 24) / SheetHeight) << Boxes.Header;
        EXPECT_LT(Boxes.Footer.Y1, double(Area.Bottom + 24 + 15) / SheetHeight) << Boxes.Footer;
        for (const TBox& Line : {Boxes.Header, Boxes.Footer}) {
          if (Alignment == 0)
            EXPECT_NEAR(Line.X0, Left, Tolerance) << Line;
          else if (Alignment == 1)
            EXPECT_NEAR(Line.X1, Right, Tolerance) << Line;
          else
            EXPECT_NEAR(Line.MidX(), (Left + Right) / 2, Tolerance) << Line;
        }
      }
}

// ---- Watermarks -----------------------------------------------------------------------------

void ExpectCentred(const TInk& Ink) {
  EXPECT_NEAR(Ink.Box.MidX(), 0.5, 0.02) << Ink.Box;
  EXPECT_NEAR(Ink.Box.MidY(), 0.5, 0.02) << Ink.Box;
}

TPageDrawers TextWatermark(const std::string& Text, bool Angled) {
  TPageDrawers Draw;
  Draw.OnPdf = [=](TPDFPage& Page) { DoText(Page, Text, Angled); };
  Draw.OnCanvas = [=](TCanvas& Canvas, int32_t Dpi, bool) {
    DoText(Canvas, Scaled(TRect{0, 0, SheetWidth, SheetHeight}, Dpi), Text, Angled);
  };
  return Draw;
}

TEST(PageExtrasOutput, TextWatermarkGreyAndCentredUprightOrAngled) {
  MVX_REQUIRE_TOOL("pdftoppm");
  for (TOutput Output : Outputs)
    for (bool Angled : {false, true}) {
      SCOPED_TRACE(std::string(OutputName(Output)) + (Angled ? ", angled" : ", upright"));
      TempDir Dir;
      const TInk Ink =
          FindInk(PagePixels(Output, Dir, TextWatermark("CONFIDENTIAL", Angled)), IsGrey);
      ASSERT_GT(Ink.Count, 200);
      ExpectCentred(Ink);
      if (Angled) {
        EXPECT_NEAR(Ink.Angle, 45, 6);
      } else {
        EXPECT_GT(Ink.HeightInches, 2 * Ink.WidthInches)
            << Ink.WidthInches << " x " << Ink.HeightInches;
        EXPECT_NEAR(std::abs(Ink.Angle), 90, 6);
      }
    }
}

TEST(PageExtrasOutput, NoTextWatermarkForAnEmptyText) {
  MVX_REQUIRE_TOOL("pdftoppm");
  for (TOutput Output : Outputs) {
    SCOPED_TRACE(OutputName(Output));
    TempDir Dir;
    EXPECT_EQ(FindInk(PagePixels(Output, Dir, TextWatermark("", false)), IsGrey).Count, 0);
  }
}

// A picture pixel is a 96th of an inch on every output, so a picture smaller than an inch
// stays visible.
TEST(PageExtrasOutput, PictureWatermarkAtItsSizeCentred) {
  MVX_REQUIRE_TOOL("pdftoppm");
  struct TCase {
    int32_t Width, Height;
  };
  for (TOutput Output : Outputs)
    for (const TCase Case : {TCase{200, 100}, TCase{95, 95}}) {
      SCOPED_TRACE(std::string(OutputName(Output)) + ", " + std::to_string(Case.Width) + " x " +
                   std::to_string(Case.Height));
      auto Picture = std::make_shared<TBitmap>(Case.Width, Case.Height, pf24bit);
      Picture->Canvas().Brush().SetColor(clRed);
      Picture->Canvas().FillRect(TRect{0, 0, Case.Width, Case.Height});
      TPageDrawers Draw;
      Draw.OnPdf = [&](TPDFPage& Page) {
        DoImage(*Page.Canvas(), TRect{0, 0, Page.GetWidth(), Page.GetHeight()}, *Picture);
      };
      Draw.OnCanvas = [&](TCanvas& Canvas, int32_t Dpi, bool) {
        DoImage(Canvas, Scaled(TRect{0, 0, SheetWidth, SheetHeight}, Dpi), *Picture);
      };
      TempDir Dir;
      const TInk Ink = FindInk(PagePixels(Output, Dir, Draw), IsRed);
      ASSERT_GT(Ink.Count, 0);
      ExpectCentred(Ink);
      EXPECT_NEAR(Ink.WidthInches, Case.Width / 96.0, 0.05);
      EXPECT_NEAR(Ink.HeightInches, Case.Height / 96.0, 0.05);
    }
}

TEST(PageExtrasOutput, PictureRectangleScalesEachPixelToA96thOfAnInch) {
  struct TCase {
    int32_t Width, Dpi;
    int32_t Left, Right;
  };
  // On a sheet 1000 units wide.
  constexpr TCase Cases[] = {
      {200, 96, 400, 600}, {95, 96, 453, 548}, {200, 300, 188, 813},
      {95, 600, 203, 797}, {1, 96, 500, 501},
  };
  for (const TCase& Case : Cases) {
    const TRect R = WatermarkImageRect(TRect{0, 0, 1000, 1000}, Case.Width, Case.Width, Case.Dpi);
    EXPECT_EQ(R.Left, Case.Left) << Case.Width << " at " << Case.Dpi;
    EXPECT_EQ(R.Right, Case.Right) << Case.Width << " at " << Case.Dpi;
    EXPECT_EQ(R.Top, R.Left);
  }
}

}  // namespace
}  // namespace mvx::app
