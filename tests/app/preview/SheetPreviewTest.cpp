// The sheet preview: which sheets a print sends, sheets recorded and played back at any
// resolution, paging through the thumbnail strip, the zoom, the annotation over the shown sheet
// only, sheets saved as EMF, and printing to the fake printer and to QPrinter's PDF output.
#include "app/preview/SheetPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::app::scAll;
using mvx::app::scEven;
using mvx::app::scOdd;
using mvx::app::SheetsToPrint;
using mvx::app::TSheetChoice;
using mvx::app::TSheetPreview;

TEST(SheetsToPrint, RangesCopiesAndParity) {
  struct Case {
    const char* Name;
    int32_t Count, From, To, Copies;
    TSheetChoice Choice;
    std::vector<int32_t> Expected;
  };
  // A range that leaves the document in part yields nothing instead of being cut: 2 to 4 of 3
  // sheets is empty. Parity goes by the sheet's number and not its place in the range, so the odd
  // ones of 2 to 6 are 3 and 5. Copies of a sheet follow each other directly.
  const Case Cases[] = {
      {"all", 4, 1, 4, 1, scAll, {1, 2, 3, 4}},
      {"inner range", 5, 2, 4, 1, scAll, {2, 3, 4}},
      {"reversed range is swapped", 5, 4, 2, 1, scAll, {2, 3, 4}},
      {"copies page by page", 3, 1, 3, 2, scAll, {1, 1, 2, 2, 3, 3}},
      {"no copies counts as one", 2, 1, 2, 0, scAll, {1, 2}},
      {"odd by sheet number", 6, 2, 6, 1, scOdd, {3, 5}},
      {"even by sheet number", 6, 1, 5, 1, scEven, {2, 4}},
      {"even with copies", 4, 1, 4, 3, scEven, {2, 2, 2, 4, 4, 4}},
      {"odd of an even single sheet", 4, 2, 2, 1, scOdd, {}},
      {"single sheet", 4, 3, 3, 1, scAll, {3}},
      {"past the end", 3, 2, 4, 1, scAll, {}},
      {"before the start", 3, 0, 2, 1, scAll, {}},
      {"wholly outside", 3, 5, 7, 1, scAll, {}},
      {"no sheets", 0, 1, 1, 1, scAll, {}},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(SheetsToPrint(C.Count, C.From, C.To, C.Copies, C.Choice), C.Expected) << C.Name;
}

TEST(SheetPreview, HundredthsAndSheetPixels) {
  // A sheet pixel is 1/96 inch, so 850 hundredths are 850 * 96 / 100 = 816 pixels. Back again, one
  // pixel is 1.04 hundredths and rounds to 1.
  EXPECT_EQ(mvx::app::HundredthsToSheetPixels(850), 816);
  EXPECT_EQ(mvx::app::HundredthsToSheetPixels(1100), 1056);
  EXPECT_EQ(mvx::app::SheetPixelsToHundredths(816), 850);
  EXPECT_EQ(mvx::app::SheetPixelsToHundredths(1), 1);
}

// Sheet k holds a black square of 50 sheet pixels at (100 k, 200) and a red bar along the top.
void BuildSheets(TSheetPreview& Preview, int32_t Count) {
  // Drawing is possible between BeginDoc and EndDoc, and each NewPage hands out the canvas of the
  // next sheet.
  Preview.BeginDoc();
  for (int32_t Sheet = 1; Sheet <= Count; ++Sheet) {
    TCanvas& Canvas = Preview.NewPage();
    Canvas.Brush().SetColor(clBlack);
    Canvas.FillRect(TRect{100 * Sheet, 200, 100 * Sheet + 50, 250});
    Canvas.Brush().SetColor(clRed);
    // The bar's length comes from the preview's paper and not from a constant, so it also shows
    // whether a turned sheet was recorded at its full width.
    Canvas.FillRect(TRect{0, 0, Preview.PaperRect().Right, 20});
  }
  Preview.EndDoc();
}

bool IsBlack(const QImage& Image, int X, int Y) {
  // The limits of 60 and 200 leave room for edges softened by scaling. Pure red has a gray value
  // of 87 and pure green 127, so neither bar passes as black or as white.
  return qGray(Image.pixel(X, Y)) < 60;
}
bool IsWhite(const QImage& Image, int X, int Y) {
  return qGray(Image.pixel(X, Y)) > 200;
}

// The black square of sheet k is where it was drawn, scaled by the resolution.
void ExpectSquareOf(const QImage& Image, int32_t Sheet, double Scale, const std::string& What) {
  // Samples stay two or three pixels away from the edges to allow for rounding. Sheet 2 at scale
  // 0.5 has its square at 100 to 125: 102 and 122 must be black, 97 and 127 white.
  const int Left = int(100 * Sheet * Scale), Top = int(200 * Scale), Side = int(50 * Scale);
  EXPECT_TRUE(IsBlack(Image, Left + 2, Top + 2)) << What;
  EXPECT_TRUE(IsBlack(Image, Left + Side - 3, Top + Side - 3)) << What;
  EXPECT_TRUE(IsWhite(Image, Left - 3, Top + Side / 2)) << What;
  EXPECT_TRUE(IsWhite(Image, Left + Side + 2, Top + Side / 2)) << What;
  EXPECT_TRUE(IsWhite(Image, Left + Side / 2, Top + Side + 2)) << What;
}

TEST(SheetPreview, SheetsAreRecordedAndPlayedAtAnyResolution) {
  TSheetPreview Preview;
  int32_t Changes = 0, Begins = 0, Ends = 0;
  Preview.OnChange = [&] { ++Changes; };
  Preview.OnBeginDoc = [&] { ++Begins; };
  Preview.OnEndDoc = [&] {
    ++Ends;
    // The document must already be closed when OnEndDoc runs, so that a handler may use the
    // finished sheets.
    EXPECT_FALSE(Preview.Building());
  };
  Preview.SetPaperSize(850, 1100);
  BuildSheets(Preview, 3);
  EXPECT_EQ(Begins, 1);
  EXPECT_EQ(Ends, 1);
  EXPECT_GT(Changes, 0);
  // There is no canvas to draw on once the document has ended.
  EXPECT_EQ(Preview.Canvas(), nullptr);
  ASSERT_EQ(Preview.TotalPages(), 3);
  EXPECT_EQ(Preview.CurrentPage(), 1);

  // The sheets are recorded once and played at three sizes; at 48 dpi the Letter sheet is 408 by
  // 528 pixels.
  for (const int32_t Dpi : {96, 192, 48}) {
    const double Scale = Dpi / 96.0;
    for (int32_t Sheet = 1; Sheet <= 3; ++Sheet) {
      const QImage Image = Preview.RenderSheet(Sheet, Dpi);
      const std::string What = "sheet " + std::to_string(Sheet) + " at " + std::to_string(Dpi);
      ASSERT_EQ(Image.width(), std::lround(816 * Scale)) << What;
      ASSERT_EQ(Image.height(), std::lround(1056 * Scale)) << What;
      ExpectSquareOf(Image, Sheet, Scale, What);
      // Only its own square: the next sheet's place stays white.
      EXPECT_TRUE(IsWhite(Image, int((100 * (Sheet + 1) + 25) * Scale), int(225 * Scale))) << What;
      EXPECT_TRUE(IsWhite(Image, Image.width() / 2, Image.height() - 2)) << What;
    }
  }
  // A sheet number past the end gives a null image and no error.
  EXPECT_TRUE(Preview.RenderSheet(4, 96).isNull());

  // A new document drops the old sheets; landscape turns the paper.
  Preview.SetLandscape(true);
  EXPECT_EQ(Preview.PaperWidth(), 1100);
  EXPECT_EQ(Preview.PaperHeight(), 850);
  BuildSheets(Preview, 1);
  EXPECT_EQ(Preview.TotalPages(), 1);
  const QImage Wide = Preview.RenderSheet(1, 96);
  EXPECT_EQ(Wide.width(), 1056);
  EXPECT_EQ(Wide.height(), 816);
  // The red bar spans the turned paper.
  EXPECT_GT(qRed(Wide.pixel(1050, 10)), 200);
  EXPECT_LT(qGreen(Wide.pixel(1050, 10)), 60);
}

// The sheets are 96 to the inch whatever resolution the screen is set to.
TEST(SheetPreview, SheetPixelsDoNotFollowTheScreensResolution) {
  ASSERT_TRUE(SetScreenPixelsPerInch(144));
  TSheetPreview Preview;
  BuildSheets(Preview, 2);
  const QImage Image = Preview.RenderSheet(2, 96);
  // The screen's resolution is shared by the whole program, so it is reset before the first check
  // that could leave the test early and carry 144 into later tests.
  ResetScreenPixelsPerInch();
  ASSERT_EQ(Image.width(), 816);
  ExpectSquareOf(Image, 2, 1.0, "sheet 2 recorded at a screen of 144 dpi");
}

// A shown preview of four sheets, with an annotation that frames the paper in green.
class ShownPreview : public ::testing::Test {
protected:
  // The annotation is in place before the window is first painted. OnChange is attached only after
  // the sheets are built, so Changes starts at zero for each test.
  void SetUp() override {
    Preview.resize(900, 700);
    Preview.OnAnnotation = [this](TCanvas& Canvas, const TRect& Paper) {
      ++Annotations;
      AnnotatedPaper = Paper;
      Canvas.Brush().SetColor(clLime);
      Canvas.FillRect(TRect{Paper.Left, Paper.Bottom - 40, Paper.Right, Paper.Bottom});
    };
    Preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Preview));
    BuildSheets(Preview, 4);
    Preview.OnChange = [this] { ++Changes; };
  }

  // The grabbed widget includes a margin of 12 pixels around the sheet, which is why callers cut
  // the sheet out from (12, 12).
  QImage ShownSheet() { return Preview.View()->widget()->grab().toImage(); }

  TSheetPreview Preview;
  int32_t Annotations = 0, Changes = 0;
  TRect AnnotatedPaper;
};

TEST_F(ShownPreview, ThumbnailsPageThroughTheSheets) {
  QListWidget& Strip = *Preview.Thumbnails();
  ASSERT_EQ(Strip.count(), 4);
  EXPECT_FALSE(Strip.item(0)->icon().isNull());

  // The item must be scrolled into view first, or the click could land outside the visible part of
  // the strip.
  Strip.scrollToItem(Strip.item(2));
  QTest::mouseClick(Strip.viewport(), Qt::LeftButton, {},
                    Strip.visualItemRect(Strip.item(2)).center());
  EXPECT_EQ(Preview.CurrentPage(), 3);
  // One click must report one change, even though it moves both the strip's selection and the
  // shown page.
  EXPECT_EQ(Changes, 1);
  Preview.SetZoom(100);
  ExpectSquareOf(ShownSheet().copy(12, 12, 816, 1056), 3, 1.0, "shown sheet 3");

  // Paging elsewhere moves the strip's selection along; pages outside are ignored.
  Preview.SetCurrentPage(4);
  EXPECT_EQ(Strip.currentRow(), 3);
  Preview.SetCurrentPage(5);
  Preview.SetCurrentPage(0);
  EXPECT_EQ(Preview.CurrentPage(), 4);
  // Only the step to page 4 adds a change; the ignored pages 5 and 0 must not report any.
  EXPECT_EQ(Changes, 2);
}

TEST_F(ShownPreview, ZoomSizesTheShownSheet) {
  const QSize Room = Preview.View()->viewport()->size();
  Preview.SetZoom(50);
  EXPECT_EQ(Preview.Zoom(), 50);
  const QSize Half = Preview.View()->widget()->size();
  Preview.SetZoom(200);
  const QSize Double = Preview.View()->widget()->size();
  // Subtracting the two sizes removes the fixed margin. From 50 to 200 percent the sheet grows by
  // 1.5 times its size, 1224 pixels in width and 1584 in height.
  EXPECT_NEAR(Double.width() - Half.width(), 816 * 3 / 2, 2);
  EXPECT_NEAR(Double.height() - Half.height(), 1056 * 3 / 2, 2);

  Preview.ZoomPageWidth();
  EXPECT_LE(Preview.View()->widget()->width(), Room.width());
  EXPECT_GT(Preview.View()->widget()->width(), Room.width() - 20);
  // At page width the Letter sheet is taller than the view, which tells this zoom from the whole
  // page.
  EXPECT_GT(Preview.View()->widget()->height(), Room.height());

  Preview.ZoomWholePage();
  EXPECT_LE(Preview.View()->widget()->width(), Room.width());
  EXPECT_LE(Preview.View()->widget()->height(), Room.height());
  EXPECT_GT(Preview.View()->widget()->height(), Room.height() - 20);
  // The whole page follows the window's size.
  const int32_t Before = Preview.Zoom();
  Preview.resize(900, 1000);
  // The resize must have been handled before the zoom is read. Whole page is a lasting mode, so
  // the taller window gives a larger zoom without another call.
  QApplication::processEvents();
  EXPECT_GT(Preview.Zoom(), Before);
}

TEST_F(ShownPreview, TheAnnotationIsShownButNotRecorded) {
  Preview.SetZoom(100);
  EXPECT_GT(Annotations, 0);
  // The annotation is given the whole paper in sheet pixels, so its code need not know the zoom.
  EXPECT_EQ(AnnotatedPaper, Preview.PaperRect());
  const QImage Shown = ShownSheet().copy(12, 12, 816, 1056);
  EXPECT_GT(qGreen(Shown.pixel(400, 1040)), 200);
  // Green alone would also be high on white paper; the low red shows that the annotation is really
  // there.
  EXPECT_LT(qRed(Shown.pixel(400, 1040)), 60);
  // At half the size the annotation still covers the paper's foot, in sheet pixels.
  Preview.SetZoom(50);
  // At half size the 40 pixel bar covers 508 to 528, so 520 is green and 500 still white.
  const QImage Small = ShownSheet().copy(12, 12, 408, 528);
  EXPECT_GT(qGreen(Small.pixel(200, 520)), 200);
  EXPECT_LT(qRed(Small.pixel(200, 520)), 60);
  EXPECT_TRUE(IsWhite(Small, 200, 500));

  EXPECT_TRUE(IsWhite(Preview.RenderSheet(1, 96), 400, 1040));
  mvx::test::TempDir Dir;
  ASSERT_TRUE(Preview.SaveSheet(1, Dir.File("one.emf")));
  TMetafile Saved;
  TFileStream Stream(Dir.File("one.emf"), fmOpenRead);
  Saved.LoadFromStream(Stream);
  QImage Played(816, 1056, QImage::Format_RGB32);
  Played.fill(Qt::white);
  {
    // The canvas lives in a block of its own so that it is finished with the image before the
    // pixels are read.
    TQtCanvas Canvas(Played);
    Saved.Draw(Canvas, TRect{0, 0, 816, 1056});
  }
  EXPECT_TRUE(IsWhite(Played, 400, 1040));
}

TEST(SheetPreview, SavedSheetsAreEnhancedMetafilesOfThePaper) {
  TSheetPreview Preview;
  BuildSheets(Preview, 2);
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("sheet.emf");
  // A file is already there, so saving has to replace it completely; leftover bytes would upset
  // the checks below.
  mvx::test::WriteFileBytes(File, "an older file");
  ASSERT_TRUE(Preview.SaveSheet(2, File));

  const std::string Bytes = mvx::test::ReadFileBytes(File);
  // An enhanced metafile starts with a header of at least 88 bytes, whose signature stands at
  // offset 40.
  ASSERT_GT(Bytes.size(), 88u);
  EXPECT_EQ(Bytes.substr(40, 4), std::string(" EMF"));  // the header's signature
  TMetafile Saved;
  TFileStream Stream(File, fmOpenRead);
  Saved.LoadFromStream(Stream);
  EXPECT_TRUE(Saved.Enhanced());
  // The frame is the Letter paper in 0.01 mm.
  EXPECT_NEAR(Saved.MMWidth(), 21590, 2);
  EXPECT_NEAR(Saved.MMHeight(), 27940, 2);
  QImage Played(816, 1056, QImage::Format_RGB32);
  Played.fill(Qt::white);
  {
    TQtCanvas Canvas(Played);
    Saved.Draw(Canvas, TRect{0, 0, 816, 1056});
  }
  ExpectSquareOf(Played, 2, 1.0, "saved sheet 2");

  // No sheet, or a folder that is not there: false, and nothing written.
  EXPECT_FALSE(Preview.SaveSheet(3, Dir.File("three.emf")));
  EXPECT_FALSE(Preview.SaveSheet(1, Dir.File("missing/one.emf")));
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
    Names.push_back(Entry.path().filename().string());
  // Listing the folder also catches a half-written or temporary file that a failed save might
  // leave behind.
  EXPECT_EQ(Names, std::vector<std::string>{"sheet.emf"});
}

TEST(SheetPreview, SheetsPrintScaledOntoThePrintersPage) {
  TSheetPreview Preview;
  BuildSheets(Preview, 4);
  // 200 dpi Letter with a quarter-inch strip it cannot print.
  TMVFakePrinter Printer(200, 200, 1700, 2200, 50, 50);
  Printer.KeepImages = true;
  std::vector<std::pair<int32_t, int32_t>> Progress;
  int32_t Before = 0, After = 0;
  Preview.OnBeforePrint = [&] {
    ++Before;
    EXPECT_TRUE(Preview.Printing());
  };
  Preview.OnAfterPrint = [&] { ++After; };
  Preview.OnPrintProgress = [&](int32_t PageNo, int32_t Percent) {
    Progress.emplace_back(PageNo, Percent);
  };

  ASSERT_TRUE(Preview.Print(Printer, "Print Preview", 1, 4, 1, scEven));
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(After, 1);
  EXPECT_FALSE(Preview.Printing());
  // The first number is the sheet's own, while the percentage counts the sheets of this request:
  // the first of two is 50 percent, even though it is sheet 2 of 4.
  EXPECT_EQ(Progress, (std::vector<std::pair<int32_t, int32_t>>{{2, 50}, {4, 100}}));
  ASSERT_EQ(Printer.Sheets.size(), 2u);
  EXPECT_EQ(Printer.Sheets[0].Title, "Print Preview");
  // The canvas starts at the printable corner: sheet pixel x is device x * 200 / 96 - 50.
  const double Scale = 200.0 / 96.0;
  for (const auto& [Index, Sheet] : {std::pair{0, 2}, std::pair{1, 4}}) {
    const QImage& Image = *Printer.Sheets[size_t(Index)].Image;
    // This is the square's centre. For sheet 2 it is 225 * 200 / 96 = 468, less the strip of 50,
    // so 418 in both directions; without the shift the sheet would print a quarter inch off.
    const int X = int((100 * Sheet + 25) * Scale) - 50, Y = int(225 * Scale) - 50;
    EXPECT_TRUE(IsBlack(Image, X, Y)) << Sheet;
    EXPECT_TRUE(IsWhite(Image, X, int(300 * Scale) - 50)) << Sheet;
  }

  // Requests that print nothing.
  EXPECT_FALSE(Preview.Print(Printer, "x", 3, 6, 1, scAll));
  EXPECT_FALSE(Preview.PrintSheets(Printer, "x", {}));
  // One number outside the document refuses the whole list, so sheet 1 is not printed either.
  EXPECT_FALSE(Preview.PrintSheets(Printer, "x", {1, 5}));
  EXPECT_EQ(Printer.JobsEnded, 1);
  // Nor while the printer runs another job, which goes on.
  Printer.BeginDoc();
  // The preview must neither join nor end a job it did not start; the job is still running
  // afterwards and ends normally.
  EXPECT_FALSE(Preview.PrintSheets(Printer, "x", {1}));
  EXPECT_TRUE(Printer.Printing());
  Printer.EndDoc();
  EXPECT_EQ(Printer.JobsEnded, 2);
  EXPECT_EQ(Printer.JobsAborted, 0);
  Printer.Sheets.clear();

  // A printer error aborts the job and passes on; the preview can print again.
  Printer.FailAtSheet = 2;
  // The error reaches the caller only after the job is aborted and the printing state cleared;
  // otherwise the next request would be refused as still busy.
  EXPECT_THROW(Preview.Print(Printer, "x", 1, 3, 1, scAll), EPrinter);
  EXPECT_EQ(Printer.JobsAborted, 1);
  EXPECT_FALSE(Printer.Printing());
  EXPECT_FALSE(Preview.Printing());
  // OnAfterPrint also runs for the failed job. The refused requests in between did not call it, so
  // the count is 2.
  EXPECT_EQ(After, 2);
  Printer.FailAtSheet = 0;
  // An explicit list is taken in its own order and need not be ascending.
  EXPECT_TRUE(Preview.PrintSheets(Printer, "x", {3, 1}));
  EXPECT_EQ(Printer.JobsEnded, 3);
}

TEST(SheetPreview, PrintingWhileBuildingIsRefused) {
  TSheetPreview Preview;
  BuildSheets(Preview, 2);
  TMVFakePrinter Printer(96, 96, 816, 1056, 0, 0);
  Preview.BeginDoc();
  Preview.NewPage();
  EXPECT_FALSE(Preview.PrintSheets(Printer, "x", {1}));
  Preview.EndDoc();
  // The same request now succeeds, so the open document was the only reason for the refusal.
  EXPECT_TRUE(Preview.PrintSheets(Printer, "x", {1}));
}

std::string InfoField(const std::string& Info, const std::string& Name) {
  std::smatch Match;
  // The name must start a line, so it cannot match inside another field, and the second group
  // holds the value without its leading blanks. Name goes into the expression as it is and must
  // not contain special characters. A missing field gives an empty string.
  if (std::regex_search(Info, Match, std::regex("(^|\n)" + Name + ":\\s*([^\n]*)")))
    return Match[2];
  return {};
}

TEST(SheetPreview, QtPrinterPdfHasTheSheetsOfEachRequest) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  TSheetPreview Preview;
  Preview.BeginDoc();
  for (int32_t Sheet = 1; Sheet <= 5; ++Sheet) {
    TCanvas& Canvas = Preview.NewPage();
    Canvas.Font().SetName("Liberation Sans");
    Canvas.Font().SetSize(14);
    // Each sheet carries its number as text, by which the pages of the PDF are recognised. With
    // ten or more sheets, a search for sheet1 would also find sheet10.
    Canvas.TextOut(96, 96, "sheet" + std::to_string(Sheet));
  }
  Preview.EndDoc();

  struct Case {
    int32_t From, To, Copies;
    TSheetChoice Choice;
    std::vector<int32_t> Sheets;
  };
  // The second case joins two rules: 4 to 2 is swapped to 2 to 4, and each sheet then appears
  // twice in a row, making six pages.
  const Case Cases[] = {
      {1, 5, 1, scAll, {1, 2, 3, 4, 5}},
      {4, 2, 2, scAll, {2, 2, 3, 3, 4, 4}},
      {1, 5, 1, scOdd, {1, 3, 5}},
      {1, 5, 2, scEven, {2, 2, 4, 4}},
  };
  mvx::test::TempDir Dir;
  int32_t Run = 0;
  for (const Case& C : Cases) {
    const std::string File = Dir.File("run" + std::to_string(++Run) + ".pdf");
    TMVQtPrinter Printer;
    Printer.SetOutputFileName(File);
    Printer.SetPageSize(215.9, 279.4, false);
    Printer.SetResolution(150);
    ASSERT_TRUE(Preview.Print(Printer, "Sheets", C.From, C.To, C.Copies, C.Choice)) << Run;
    const auto Info = mvx::test::RunTool({"pdfinfo", File});
    ASSERT_EQ(Info.ExitCode, 0) << Info.Errors;
    EXPECT_EQ(InfoField(Info.Output, "Pages"), std::to_string(C.Sheets.size())) << Run;
    for (size_t Page = 0; Page < C.Sheets.size(); ++Page) {
      const std::string Number = std::to_string(Page + 1);
      // The same first and last page limits the text to one page, so a sheet in the wrong place is
      // noticed and not just a missing one.
      const auto Text = mvx::test::RunTool({"pdftotext", "-f", Number, "-l", Number, File, "-"});
      EXPECT_NE(Text.Output.find("sheet" + std::to_string(C.Sheets[Page])), std::string::npos)
          << "run " << Run << " page " << Number << ": " << Text.Output;
    }
  }
}

}  // namespace
