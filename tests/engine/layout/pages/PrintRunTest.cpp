// A document paginated on the measuring canvas of a Qt printer writing a PDF file: one sheet a
// page reaches the file, of the printer's paper size.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/Pagination.h"
#include "engine/model/MVStyle.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestSupport.h"

namespace {

std::string InfoField(const std::string& Report, const std::string& Name) {
  std::smatch M;
  return std::regex_search(Report, M, std::regex(Name + ":\\s*([^\\n]*)")) ? std::string(M[1]) : std::string();
}

TEST(PrintRun, PagesOfAQtPrinterBecomeSheetsOfItsPDF) {
  MVX_REQUIRE_TOOL("pdfinfo");
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("document.pdf");
  TMVQtPrinter Printer;
  Printer.SetOutputFileName(File);
  Printer.SetPageSize(148, 210, true);  // A5 landscape
  Printer.SetUnprintableMargins(4, 4, 4, 4);
  Printer.SetResolution(300);
  const auto Canvas = Printer.CreateInfoCanvas();

  TMVStyle Sheet;
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I)
    Sheet.TextStyles().Items(I)->SetFontName("Liberation Sans");
  TMVFixedAreaFormattedData Source(&Sheet, Canvas.get());
  for (int32_t I = 0; I < 120; ++I)
    Source.AddTextNoTag("Paragraph " + std::to_string(I + 1) + " of the printed document.", 0, 0);
  TCustomMainPtblMVData Main(&Sheet, nullptr);
  TMVPageLayout Layout(Main);
  Main.ShareItemsFrom(&Source);
  Main.FormatForPrinter(*Canvas, 20, 20, 20, 20);
  const int32_t Pages = Layout.Paginate();
  // 148 mm of height less 40 mm of margins holds a few dozen lines.
  ASSERT_GE(Pages, 3);
  EXPECT_GT(Main.GetWidth(), Main.GetHeight());

  Printer.SetTitle("paginated");
  Printer.BeginDoc();
  for (int32_t Page = 1; Page <= Pages; ++Page) {
    if (Page > 1)
      Printer.NewPage();
    Printer.Canvas().TextOut(Main.GetPrintAreaLeft(Page), Main.GetPrintAreaTop(), "page " + std::to_string(Page));
  }
  Printer.EndDoc();

  const auto Info = mvx::test::RunTool({"pdfinfo", File});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Errors;
  EXPECT_EQ(InfoField(Info.Output, "Pages"), std::to_string(Pages));
  // A5 landscape: 595 x 420 points.
  EXPECT_NE(InfoField(Info.Output, "Page size").find("595 x 420"), std::string::npos) << Info.Output;
}

}  // namespace
