// Laying the document out for a printer of another resolution than the screen's (printing,
// the print preview, the page breaks) leaves the editor's own layout as it was: a table keeps
// its size on the screen; and the printed table has the size on paper that it has at the
// screen's resolution.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "app/preview/NUp.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/tables/TableItem.h"
#include "platform/printing/Printer.h"
#include "tests/app/window/PrinterWindow.h"
#include "tests/app/window/WindowFixture.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

// A line of text, a 2 x 2 table, a line of text.
const char* TableRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before the table.\\par"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row"
                       "After.\\par}";

TEST(PrintLayout, TheEditorKeepsItsTableAfterAPrinterLayout) {
  struct TCase {
    const char* Name;
    std::function<void(TPrinterWindow&)> Run;
  };
  const std::vector<TCase> Cases = {
      {"view page breaks", [](TPrinterWindow& W) { W->ViewPageBreaks1Click(); }},
      {"printing",
       [](TPrinterWindow& W) {
         W->RunPrintDialog = [](QWidget&) { return int(QDialog::Accepted); };
         ASSERT_TRUE(W->btnPrintClick());
       }},
      {"print preview",
       [](TPrinterWindow& W) {
         W->RunNUpWindow = [](mvx::app::TNUp&) { return 0; };
         W->NUpPrintClick();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A letter page at 600 pixels an inch.
    TMVFakePrinter Printer(600, 600, 5100, 6600, 150, 150);
    TPrinterWindow W(Printer);
    TMVMemoryStream In;
    In.WriteString(TableRtf);
    In.SetPosition(0);
    ASSERT_TRUE(W.Editor().LoadRTFFromStream(In));
    W.Editor().Format();
    TCustomMVData& Data = W.Editor().EditData();
    TMVTableItemInfo* Table = nullptr;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      if (auto* Item = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I)))
        Table = Item;
    ASSERT_NE(Table, nullptr);
    const int32_t Height = Table->GetItemHeight(nullptr);
    const int32_t Width = Table->GetItemWidth(nullptr);
    Case.Run(W);
    EXPECT_EQ(Table->GetItemHeight(nullptr), Height);
    EXPECT_EQ(Table->GetItemWidth(nullptr), Width);
  }
}

// The bands of rows holding ink (a pixel darker than mid grey), as [first, last] pairs, and the
// leftmost and rightmost inked columns.
struct TInk {
  std::vector<std::pair<int, int>> Bands;
  int Left = -1, Right = -1;
};

TInk InkOf(const QImage& Page) {
  const QImage Gray = Page.convertToFormat(QImage::Format_Grayscale8);
  TInk Ink;
  for (int Y = 0; Y < Gray.height(); ++Y) {
    const uchar* Line = Gray.constScanLine(Y);
    bool Inked = false;
    for (int X = 0; X < Gray.width(); ++X)
      if (Line[X] < 128) {
        Inked = true;
        Ink.Left = Ink.Left < 0 ? X : std::min(Ink.Left, X);
        Ink.Right = std::max(Ink.Right, X);
      }
    if (!Inked)
      continue;
    if (!Ink.Bands.empty() && Ink.Bands.back().second == Y - 1)
      Ink.Bands.back().second = Y;
    else
      Ink.Bands.push_back({Y, Y});
  }
  return Ink;
}

// The road of a user: a table LibreOffice wrote (a header row with its text at the bottom of
// the cells, a long text that wraps, rows enough for two pages) opened and printed on a
// 600-dpi printer shows on paper as on a printer of the screen's resolution: the same lines
// of text at the same places, the columns as wide.
TEST(PrintLayout, APrintedTableHasTheSameSizeOnEveryResolution) {
  MVX_REQUIRE_TOOL("pandoc");
  MVX_REQUIRE_TOOL("soffice");
  TWindowHome Home;
  std::string Markdown = "Before the table.\n\n| Name | Description |\n|------|-------------|\n"
                         "| Gamma | Delta with a longer text that wraps across the cell width in print, and goes "
                         "on for a while so that it wraps. |\n";
  for (int Row = 1; Row <= 50; ++Row)
    Markdown += "| Row " + std::to_string(Row) + " | Some text |\n";
  Markdown += "\nAfter the table.\n";
  WriteFileBytes(Home.Home.File("table.md"), Markdown);
  const std::string Docx = Home.Home.File("table.docx");
  const ToolResult Pandoc = RunTool({"pandoc", Home.Home.File("table.md"), "-o", Docx});
  ASSERT_EQ(Pandoc.ExitCode, 0) << Pandoc.Errors;
  const ToolResult Office = RunTool({"env", "HOME=" + Home.Home.Path(), "soffice", "--headless", "--convert-to",
                                     "rtf", "--outdir", Home.Home.Path(), Docx},
                                    {}, 300);
  const std::string Rtf = Home.Home.File("table.rtf");
  if (ReadFileBytes(Rtf).empty())
    GTEST_SKIP() << "soffice made no RTF: " << Office.Output << Office.Errors;

  // Letter paper with a quarter-inch unprintable strip, at 96 and at 600 pixels an inch.
  const auto Print = [&](int Dpi) {
    TMVFakePrinter Printer(Dpi, Dpi, Dpi * 85 / 10, Dpi * 11, Dpi / 4, Dpi / 4);
    Printer.KeepImages = true;
    TPrinterWindow W(Printer);
    W->FFileToOpen = Rtf;
    W->FShowOpenWindow = false;
    EXPECT_TRUE(W->Open1Click());
    W->RunPrintDialog = [](QWidget&) { return int(QDialog::Accepted); };
    EXPECT_TRUE(W->btnPrintClick());
    std::vector<QImage> Pages;
    for (const TMVFakePrinter::TSheet& Sheet : Printer.Sheets)
      Pages.push_back(*Sheet.Image);
    return Pages;
  };
  const std::vector<QImage> Screen = Print(96);
  const std::vector<QImage> Fine = Print(600);
  ASSERT_GE(Screen.size(), 2u);
  ASSERT_EQ(Fine.size(), Screen.size());
  for (size_t Page = 0; Page < Screen.size(); ++Page) {
    SCOPED_TRACE("page " + std::to_string(Page + 1));
    const TInk Want = InkOf(Screen[Page]);
    const TInk Got =
        InkOf(Fine[Page].scaled(Screen[Page].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ASSERT_EQ(Got.Bands.size(), Want.Bands.size());
    // Lines of text are whole pixels high on each device, so the finer one drifts a little
    // down the page: 2 pixels and one in a hundred.
    for (size_t I = 0; I < Want.Bands.size(); ++I) {
      EXPECT_NEAR(Got.Bands[I].first, Want.Bands[I].first, 2 + Want.Bands[I].first / 100) << "band " << I;
      EXPECT_NEAR(Got.Bands[I].second, Want.Bands[I].second, 2 + Want.Bands[I].second / 100) << "band " << I;
    }
    EXPECT_NEAR(Got.Left, Want.Left, 2);
    EXPECT_NEAR(Got.Right, Want.Right, 3);
  }
}

}  // namespace
}  // namespace mvx::test
