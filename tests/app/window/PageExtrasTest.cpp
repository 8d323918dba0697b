// The main window's watermark controls, and the header, footer and watermark it adds to an
// exported PDF page, a preview page and a printed page.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/layout/PrintComponent.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPage.h"
#include "platform/graphics/Graphic.h"
#include "platform/Numbers.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/MetafileCanvas.h"
#include "tests/app/pages/PageInk.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// A blue picture of the given size, saved as PNG.
std::string SavePicture(const TempDir& Dir, const char* Name, int Width, int Height) {
  // The solid blue matters later: the picture cases of the output test find the watermark by its
  // colour, blue above 200 with red and green below 80.
  QImage Picture(Width, Height, QImage::Format_RGB32);
  Picture.fill(Qt::blue);
  const std::string File = Dir.File(Name);
  Picture.save(QString::fromStdString(File), "PNG");
  return File;
}

TEST(PageExtrasWindow, WatermarkControlsOnTheSettingsPage) {
  TWindow W;
  // The item order is a numbering that the page tests share: they pass 1 for a text watermark and
  // 2 for a picture.
  auto* Group = W.Find<QComboBox>("WaterMarkGroup");
  ASSERT_NE(Group, nullptr);
  ASSERT_EQ(Group->count(), 3);
  EXPECT_EQ(Group->itemText(0), "None");
  EXPECT_EQ(Group->itemText(1), "Text");
  EXPECT_EQ(Group->itemText(2), "Image");
  EXPECT_EQ(Group->currentIndex(), 0);
  auto* Angled = W.Find<QCheckBox>("AngledWatermarks");
  ASSERT_NE(Angled, nullptr);
  EXPECT_EQ(Angled->text(), "Angled");
  ASSERT_NE(W.Find<QToolButton>("bsSkinSpeedButton30"), nullptr);
  EXPECT_EQ(W.Find<QToolButton>("bsSkinSpeedButton30")->text(), "Load Watermark Image");
  ASSERT_NE(W.Find<QToolButton>("bsSkinSpeedButton31"), nullptr);
  EXPECT_EQ(W.Find<QToolButton>("bsSkinSpeedButton31")->text(), "Clear Watermark Image");
  // The text takes at most 20 characters.
  W->WaterMarkText->clear();
  // Typed as key events, the way a user would enter it: of the 26 letters the first 20, A to T,
  // stay and the rest are dropped.
  QTest::keyClicks(W->WaterMarkText, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(W->WaterMarkText->text(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(W->WaterMarkText->toolTip(), "Maximum of 20 characters");
}

TEST(PageExtrasWindow, LoadAndClearTheWatermarkPicture) {
  TWindowHome Home;
  TempDir Pictures;
  const std::string Logo = SavePicture(Pictures, "logo.png", 95, 40);
  const std::string NotAPicture = Pictures.File("notes.png");
  WriteFileBytes(NotAPicture, "not a picture");
  TWindow W;
  std::vector<std::string> StartFolders;
  QString Answer;
  // Takes the place of the file dialog. It reads Answer at the moment of the call, so Load has to
  // set Answer before it clicks; an empty Answer returns false, which plays a cancelled dialog.
  W->AskWatermarkImage = [&](const QString& Folder, QString& File) {
    StartFolders.push_back(Folder.toStdString());
    File = Answer;
    return !Answer.isEmpty();
  };
  auto Load = [&](const std::string& File) {
    Answer = QString::fromStdString(File);
    QTest::mouseClick(W.Find<QToolButton>("bsSkinSpeedButton30"), Qt::LeftButton);
  };

  // The sides differ, 95 by 40, so a width and height mixed up would show.
  Load(Logo);
  EXPECT_EQ(W->FWatermarkImageFile, Logo);
  ASSERT_NE(W->WatermarkPicture(), nullptr);
  EXPECT_EQ(W->WatermarkPicture()->Width(), 95);
  EXPECT_EQ(W->WatermarkPicture()->Height(), 40);

  // Cancelled: nothing changes.
  Load("");
  EXPECT_EQ(W->FWatermarkImageFile, Logo);
  EXPECT_NE(W->WatermarkPicture(), nullptr);

  // A file that is no picture leaves neither picture nor path, and says nothing.
  Load(NotAPicture);
  EXPECT_EQ(W->FWatermarkImageFile, "");
  EXPECT_EQ(W->WatermarkPicture(), nullptr);
  EXPECT_TRUE(W.Boxes.empty());

  // The failed load left nothing to clear, so a picture is loaded again first.
  Load(Logo);
  QTest::mouseClick(W.Find<QToolButton>("bsSkinSpeedButton31"), Qt::LeftButton);
  EXPECT_EQ(W->FWatermarkImageFile, "");
  EXPECT_EQ(W->WatermarkPicture(), nullptr);

  // The dialog starts in the document folder, then where the last picture came from.
  ASSERT_EQ(StartFolders.size(), 4u);
  // The four entries come from the four Load calls; the clear button asks for no file. Entry 0 was
  // recorded before any picture had been chosen.
  EXPECT_EQ(StartFolders[0], W->FDocumentFolder);
  // Entry 3 follows the load that emptied FWatermarkImageFile, so the start folder has to survive
  // the loss of the path itself.
  for (size_t I = 1; I < StartFolders.size(); ++I)
    EXPECT_EQ(std::filesystem::path(StartFolders[I]), std::filesystem::path(Pictures.Path()));
}

TEST(PageExtrasWindow, ThePictureTheSettingsNameIsTheWatermarkAtStart) {
  TWindowHome Home;
  TempDir Pictures;
  const std::string Logo = SavePicture(Pictures, "logo.png", 120, 60);
  // The settings have to be on disk before TWindow is built, because the picture is expected
  // without any click.
  std::filesystem::create_directories(Home.SettingsFolder());
  WriteFileBytes(Home.IniFile(), "[Options]\nWatermarkImage=" + Logo + "\n");
  TWindow W;
  ASSERT_NE(W->WatermarkPicture(), nullptr);
  EXPECT_EQ(W->WatermarkPicture()->Width(), 120);
}

// ---- The three outputs ----------------------------------------------------------------------

// A US Letter sheet at 96 units per inch: margins of an inch at the sides and at the top, the
// text area 8.5 inches high (the report's pages reach a little into the bottom margin).
constexpr int SheetWidth = 816, SheetHeight = 1056;
// In sheet units the area runs from 96 to 720 across and from 96 to 912 down. Its middle is the
// sheet's middle across (408) but not down (504 against 528).
constexpr int MarginLeft = 96, MarginTop = 96, AreaWidth = 624, AreaHeight = 816;

// Puts the page geometry straight into the window's fields, so the drawing methods can be called
// without running an export. Call it before WindowPage.
void SetUpPage(TWindow& W, int Watermark) {
  SetRedHeaderFooterAndWatermark(W, "Heading", Watermark);
  W->FPdfMarginLeft = MarginLeft;
  W->FPdfMarginTop = MarginTop;
  W->FPdfAreaWidth = AreaWidth;
  W->FPdfAreaHeight = AreaHeight;
  W->FPdfPagesCount = 1;
}

// The first and last body lines, black, at the text area's top and bottom.
void DrawBody(TCanvas& Canvas, int Dpi, const TRect& Area) {
  Canvas.Font().SetName("Arial");
  // Scales the font with the output so that it keeps its physical size: -13 at 96 dpi becomes -41
  // at 300.
  Canvas.Font().SetHeight(MulDiv(-13, Dpi, 96));
  Canvas.Font().SetColor(clBlack);
  Canvas.SetBkMode(TRANSPARENT);
  Canvas.TextOut(Area.Left, Area.Top, std::string_view("FirstLine"));
  // The text hangs from its top edge, so its height is taken off to make it end on the area's
  // bottom. The height is measured after the font is set.
  Canvas.TextOut(Area.Left, Area.Bottom - Canvas.TextHeight(std::string_view("LastLine")),
                 std::string_view("LastLine"));
}

enum TOutput { outPdf, outPreview, outPrinter };
const char* OutputName(TOutput Output) {
  return Output == outPdf ? "PDF page" : Output == outPreview ? "preview" : "printed page";
}

// Page 1 as the window draws it on Output, at 48 dots per inch. The printer is a 300 dpi one
// whose print area is the same text area.
QImage WindowPage(TWindow& W, TOutput Output, const TempDir& Dir) {
  const TRect Area{MarginLeft, MarginTop, MarginLeft + AreaWidth, MarginTop + AreaHeight};
  if (Output == outPdf) {
    const std::string Pdf = Dir.File("page.pdf");
    TPDFDocument Document;
    Document.SetFileName(Pdf);
    // At 96 the page takes the same units as Area, so no coordinates need converting.
    Document.SetResolution(96);
    Document.StartDocument();
    TPDFPage& Page = *Document.CurrentPage();
    Page.SetPageSize(1);
    DrawBody(*Page.Canvas(), 96, Area);
    // The window only borrows the page for this one call; the pointer is cleared because Document
    // ends with this branch.
    W->FPdfPage = &Page;
    W->DrawPdfPageExtras(1);
    W->FPdfPage = nullptr;
    Document.FinishDocument();
    // The file must be finished before the tool reads it. At 48 dpi a Letter page gives 408 by 528
    // pixels, the size the other two outputs are scaled to.
    const ToolResult Result =
        RunTool({"pdftoppm", "-r", "48", "-png", "-singlefile", Pdf, Dir.File("page")});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
    return QImage(QString::fromStdString(Dir.File("page.png")));
  }
  if (Output == outPrinter) {
    constexpr int Dpi = 300;
    // The sheet becomes 2550 by 3300 dots, and the print area below runs from 300 to 2250 across
    // and 300 to 2850 down.
    TMVFakePrinter Printer(Dpi, Dpi, MulDiv(SheetWidth, Dpi, 96), MulDiv(SheetHeight, Dpi, 96), 0,
                           0);
    Printer.KeepImages = true;
    Printer.BeginDoc();
    const TRect PrintArea{MulDiv(Area.Left, Dpi, 96), MulDiv(Area.Top, Dpi, 96),
                          MulDiv(Area.Right, Dpi, 96), MulDiv(Area.Bottom, Dpi, 96)};
    DrawBody(Printer.Canvas(), Dpi, PrintArea);
    W->MVPrint2PagePrepaint(W->Print(), 1, Printer.Canvas(), false,
                            TRect{0, 0, Printer.PageWidth(), Printer.PageHeight()}, PrintArea);
    Printer.EndDoc();
    EXPECT_EQ(Printer.Sheets.size(), 1u);
    // Fast scaling picks pixels without blending them, so the ink keeps the colours it is searched
    // by.
    return Printer.Sheets.at(0).Image->scaled(SheetWidth / 2, SheetHeight / 2,
                                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  QImage Image(SheetWidth, SheetHeight, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    // The block ends the canvas before the image is read and scaled.
    TQtCanvas Canvas(Image);
    DrawBody(Canvas, 96, Area);
    W->FPreviewCanvas = &Canvas;
    W->FPreviewSheet = TRect{0, 0, SheetWidth, SheetHeight};
    W->DrawPreviewPageExtras(1);
    W->FPreviewCanvas = nullptr;
  }
  return Image.scaled(SheetWidth / 2, SheetHeight / 2, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

// Header and footer hug the text area on every output, the watermark stands on the sheet's
// centre.
TEST(PageExtrasWindow, HeaderFooterAndWatermarkAtTheSamePlacesOnEveryOutput) {
  MVX_REQUIRE_TOOL("pdftoppm");
  TempDir Pictures;
  const std::string Logo = SavePicture(Pictures, "logo.png", 95, 95);
  // Places are compared as fractions of the page, which makes them independent of resolution: 96 /
  // 816 is about 0.118 and 720 / 816 about 0.882.
  const double AreaLeft = double(MarginLeft) / SheetWidth;
  const double AreaRight = double(MarginLeft + AreaWidth) / SheetWidth;
  for (TOutput Output : {outPdf, outPreview, outPrinter})
    for (int Watermark : {1, 2}) {
      SCOPED_TRACE(std::string(OutputName(Output)) + (Watermark == 1 ? ", text" : ", picture"));
      TWindow W(std::vector<std::string>{}, false);
      W->AskWatermarkImage = [&](const QString&, QString& File) {
        File = QString::fromStdString(Logo);
        return true;
      };
      // The picture is loaded in the text cases too, so only the chosen kind of watermark differs
      // between the two.
      W->bsSkinSpeedButton30Click();
      SetUpPage(W, Watermark);
      TempDir Dir;
      const QImage Page = WindowPage(W, Output, Dir);
      const TLineBoxes Lines = InkBoxes(Page);
      // Without all four boxes the comparisons below would mean nothing, so the test stops here.
      ASSERT_TRUE(Lines.Header.Found() && Lines.Footer.Found() && Lines.First.Found() &&
                  Lines.Last.Found());
      // Y grows downwards: the header's lower edge may touch the first line's upper edge but not
      // pass it.
      EXPECT_LE(Lines.Header.Y1, Lines.First.Y0) << Lines.Header << " over " << Lines.First;
      EXPECT_GE(Lines.Footer.Y0, Lines.Last.Y1) << Lines.Footer << " under " << Lines.Last;
      EXPECT_NEAR(Lines.Header.MidX(), (AreaLeft + AreaRight) / 2, 0.01) << Lines.Header;
      EXPECT_NEAR(Lines.Footer.X1, AreaRight, 0.01) << Lines.Footer;
      // The watermark's ink, between the body's first and last lines (whose edges are grey).
      const int Top = int((Lines.First.Y1 + 0.02) * Page.height());
      // The 0.02 inset, about 10 of 528 pixels at each end, keeps the grey edges of the body text
      // from counting as watermark ink.
      const int Bottom = int((Lines.Last.Y0 - 0.02) * Page.height());
      TInk Mark = FindInk(
          Page.copy(0, Top, Page.width(), Bottom - Top),
          Watermark == 1 ? IsGrey : [](const QColor& C) {
            return C.blue() > 200 && C.red() < 80 && C.green() < 80;
          });
      // Turns fractions of the cropped strip back into fractions of the page. With Top 50 and
      // Bottom 450, 0.5 becomes (50 + 200) / 528, about 0.473. X needs no change, as the strip has
      // the full width.
      Mark.Box.Y0 = (Top + Mark.Box.Y0 * (Bottom - Top)) / Page.height();
      Mark.Box.Y1 = (Top + Mark.Box.Y1 * (Bottom - Top)) / Page.height();
      ASSERT_GT(Mark.Count, 100);
      EXPECT_NEAR(Mark.Box.MidX(), 0.5, 0.02) << Mark.Box;
      // The tolerance is tight enough to tell the sheet's centre from the text area's, which lies
      // at 504 / 1056, about 0.477.
      EXPECT_NEAR(Mark.Box.MidY(), 0.5, 0.02) << Mark.Box;
      // The 95 pixel picture is expected at 96 pixels to the inch, just under an inch wide, on
      // every output.
      if (Watermark == 1)
        EXPECT_NEAR(Mark.Angle, 45, 6);
      else
        EXPECT_NEAR(Mark.WidthInches, 95 / 96.0, 0.05);
    }
}

TEST(PageExtrasWindow, NothingOnAPageOfACancelledExport) {
  TWindow W(std::vector<std::string>{}, false);
  SetUpPage(W, 1);
  // Reports the export as cancelled from the first question on, for the PDF page and the preview
  // alike.
  W->PdfCancelled = [] { return true; };
  TempDir Dir;
  TPDFDocument Document;
  Document.SetFileName(Dir.File("page.pdf"));
  Document.StartDocument();
  W->FPdfPage = Document.CurrentPage();
  // Taken after StartDocument, so anything the page already holds does not count against the
  // window.
  const size_t Before = W->FPdfPage->Content().size();
  W->DrawPdfPageExtras(1);
  EXPECT_EQ(W->FPdfPage->Content().size(), Before);
  QImage Image(SheetWidth, SheetHeight, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    W->FPreviewCanvas = &Canvas;
    W->FPreviewSheet = TRect{0, 0, SheetWidth, SheetHeight};
    W->DrawPreviewPageExtras(1);
  }
  W->FPreviewCanvas = nullptr;
  W->FPdfPage = nullptr;
  Document.CancelDocument();
  // Any pixel that is not pure white counts as ink, so even a faint mark would fail.
  EXPECT_EQ(FindInk(Image, [](const QColor& C) { return C != Qt::white; }).Count, 0);
}

}  // namespace
}  // namespace mvx::test
