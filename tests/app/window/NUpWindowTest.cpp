// "Print Preview" from the main window: documents of k pages, page k saying "Page k" inside a
// black frame drawn by the page event, laid out on sheets; the PDF of the sheets read back with
// pdfinfo, pdftotext and pdftoppm, the preview's own sheets, and the sheets printed through
// QPrinter's PDF output and a fake printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/preview/NUp.h"
#include "app/preview/NUpLayout.h"
#include "app/preview/SheetPreview.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "platform/printing/Printer.h"
#include "tests/app/window/PrinterWindow.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

using mvx::app::TNUp;
using mvx::app::TNUpLayout;
using mvx::app::TNUpMode;
using mvx::app::nuBooklet;
using mvx::app::nuFourUp;
using mvx::app::nuOneUp;
using mvx::app::nuTwoUp;

const char* ModeName(TNUpMode Mode) {
  static constexpr const char* Names[] = {"1-Up", "2-Up", "4-Up", "Booklet"};
  return Names[Mode];
}

// Count paragraphs "Page 1" .., each on a page of its own, in a large font pdftotext reads back;
// every page framed in black by the page event.
void FillPages(mvx::app::TForm1& Form, int Count) {
  TMarrowViewEdit& E = Form.MarrowViewEdit1;
  for (int32_t I = 0; I < Form.MVStyle1.TextStyles().Count(); ++I) {
    Form.MVStyle1.TextStyles().Items(I)->SetFontName("Liberation Sans");
    Form.MVStyle1.TextStyles().Items(I)->SetSize(36);
  }
  E.Clear();
  for (int I = 1; I <= Count; ++I) {
    E.AddTextNoTag("Page " + std::to_string(I), 0, 0);
    if (I > 1)
      E.EditData().SetPageBreakAt(I - 1, true);
  }
  E.Format();
  Form.PagePrepaint = [](TCustomMVPrint&, int32_t, TCanvas& Canvas, bool, const TRect& Page, const TRect&) {
    const int32_t T = std::max(Page.Width() / 40, 1);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clBlack);
    Canvas.FillRect({Page.Left, Page.Top, Page.Right, Page.Top + T});
    Canvas.FillRect({Page.Left, Page.Bottom - T, Page.Right, Page.Bottom});
    Canvas.FillRect({Page.Left, Page.Top, Page.Left + T, Page.Bottom});
    Canvas.FillRect({Page.Right - T, Page.Top, Page.Right, Page.Bottom});
  };
}

// A Letter printer at 96 dpi that cannot print a quarter inch along each edge.
std::unique_ptr<TMVFakePrinter> LetterPrinter(bool Landscape) {
  auto Printer = std::make_unique<TMVFakePrinter>(96, 96, 816, 1056, 24, 24);
  Printer->SetLandscape(Landscape);
  return Printer;
}

bool Dark(const QImage& Image, int X, int Y) { return qGray(Image.pixel(X, Y)) < 128; }

// The box of the dark pixels inside Region (empty when there are none).
TRect InkBox(const QImage& Image, const TRect& Region) {
  TRect Box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int Y = std::max(Region.Top, 0); Y < std::min<int>(Region.Bottom, Image.height()); ++Y)
    for (int X = std::max(Region.Left, 0); X < std::min<int>(Region.Right, Image.width()); ++X)
      if (Dark(Image, X, Y)) {
        Box.Left = std::min(Box.Left, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Right = std::max(Box.Right, X + 1);
        Box.Bottom = std::max(Box.Bottom, Y + 1);
      }
  return Box.Left == INT32_MAX ? TRect{} : Box;
}

// A sheet drawn at 96 dpi (the preview's or the PDF's): each page's frame fills its place in
// its cell keeping the page's aspect, blank cells stay blank, and no ink lies anywhere else.
void ExpectSheetGeometry(const QImage& Image, const mvx::app::TNUpSheet& Sheet, double PageAspect) {
  std::vector<TRect> Places;
  for (const mvx::app::TNUpSlot& Slot : Sheet.Slots) {
    SCOPED_TRACE("page " + std::to_string(Slot.Page));
    const TRect Cell = mvx::app::HundredthsToUnits(Slot.Cell, 96);
    const TRect Ink = InkBox(Image, Cell);
    if (Slot.Page == 0) {
      EXPECT_TRUE(Ink.IsEmpty());
      continue;
    }
    const TRect Place = mvx::app::HundredthsToUnits(Slot.Place, 96);
    Places.push_back(Place);
    EXPECT_NEAR(Ink.Left, Place.Left, 2);
    EXPECT_NEAR(Ink.Top, Place.Top, 2);
    EXPECT_NEAR(Ink.Right, Place.Right, 2);
    EXPECT_NEAR(Ink.Bottom, Place.Bottom, 2);
    EXPECT_NEAR(double(Ink.Width()) / Ink.Height() / PageAspect, 1.0, 0.01);
  }
  int Stray = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      if (!Dark(Image, X, Y))
        continue;
      const bool Placed = std::any_of(Places.begin(), Places.end(), [&](const TRect& P) {
        return X >= P.Left - 1 && X < P.Right + 1 && Y >= P.Top - 1 && Y < P.Bottom + 1;
      });
      Stray += Placed ? 0 : 1;
    }
  EXPECT_EQ(Stray, 0);
}

int PdfPages(const std::string& File) {
  const ToolResult Info = RunTool({"pdfinfo", File});
  std::smatch Match;
  if (Info.ExitCode != 0 || !std::regex_search(Info.Output, Match, std::regex(R"(Pages:\s+(\d+))")))
    return -1;
  return std::stoi(Match[1]);
}

// The text of PDF page Page within Rect (hundredths of an inch).
std::string PdfTextIn(const std::string& File, int Page, const TRect& Rect) {
  const TRect Points = mvx::app::HundredthsToUnits(Rect, 72);
  return RunTool({"pdftotext", "-r", "72", "-f", std::to_string(Page), "-l", std::to_string(Page), "-x",
                  std::to_string(Points.Left), "-y", std::to_string(Points.Top), "-W",
                  std::to_string(Points.Width()), "-H", std::to_string(Points.Height()), File, "-"})
      .Output;
}

// The page numbers a printed or exported PDF page shows, in the order of the text.
std::set<int> PagesShown(const std::string& File, int Page) {
  const std::string Text =
      RunTool({"pdftotext", "-f", std::to_string(Page), "-l", std::to_string(Page), File, "-"}).Output;
  std::set<int> Result;
  const std::regex Number(R"(Page (\d+))");
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Number); It != std::sregex_iterator(); ++It)
    Result.insert(std::stoi((*It)[1]));
  return Result;
}

// The main window over Printer with a document of Pages pages; Run acts on the opened window
// (already activated, its mode chosen).
void RunNUp(TPrinterWindow& W, int Pages, TNUpMode Mode, const std::function<void(TNUp&)>& Run) {
  FillPages(*W.Form, Pages);
  W->AutoLaunch->setChecked(false);
  W->RunNUpWindow = [&](TNUp& Window) {
    Window.FormActivate();
    Window.NPUp->setCurrentIndex(Mode);
    Run(Window);
    return 0;
  };
  W->NUpPrintClick();
}

// The answer of the save dialogs: File as the chosen name.
std::function<int(QFileDialog&)> Choose(const std::string& File) {
  return [File](QFileDialog& Dialog) {
    Dialog.selectFile(QString::fromStdString(File));
    return int(QDialog::Accepted);
  };
}

TEST(NUpWindow, SheetsOfEveryModeOnThePdfAndThePreview) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdftoppm");
  struct TCase {
    TNUpMode Mode;
    bool Landscape;
    int Pages, Sheets;
  };
  const TCase Cases[] = {
      {nuOneUp, false, 3, 3},   {nuOneUp, true, 3, 3},    {nuTwoUp, false, 5, 3},  {nuTwoUp, true, 5, 3},
      {nuFourUp, false, 5, 2},  {nuFourUp, true, 9, 3},   {nuBooklet, false, 5, 4}, {nuBooklet, true, 9, 6},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(ModeName(Case.Mode)) + (Case.Landscape ? " landscape " : " portrait ") +
                 std::to_string(Case.Pages) + " pages");
    TempDir Dir;
    auto Printer = LetterPrinter(Case.Landscape);
    TPrinterWindow W(*Printer);
    RunNUp(W, Case.Pages, Case.Mode, [&](TNUp& Window) {
      ASSERT_EQ(Window.Mode(), Case.Mode);
      const TNUpLayout& Layout = Window.Layout();
      ASSERT_EQ(Window.Preview->TotalPages(), Case.Sheets);
      ASSERT_EQ(int(Layout.Sheets.size()), Case.Sheets);
      EXPECT_EQ(Window.ToPage->value(), Case.Sheets);
      const bool SheetTurned = mvx::app::SheetLandscape(Case.Mode, Case.Landscape);
      EXPECT_EQ(Window.Paper().Width, SheetTurned ? 1100 : 850);
      EXPECT_EQ(Window.Paper().Printable, SheetTurned ? (TRect{25, 25, 1075, 825}) : (TRect{25, 25, 825, 1075}));
      EXPECT_EQ(Window.Label1->text(), SheetTurned ? "11\" x 8.5\"" : "8.5\" x 11\"");
      TCustomMVPrint& Print = W->Print();
      const double Aspect = double(Print.GetFullPageWidth()) / Print.GetFullPageHeight();
      EXPECT_EQ(Aspect > 1, Case.Landscape);

      // The preview's sheets.
      for (int Sheet = 1; Sheet <= Case.Sheets; ++Sheet) {
        SCOPED_TRACE("preview sheet " + std::to_string(Sheet));
        ExpectSheetGeometry(Window.Preview->RenderSheet(Sheet, 96), Layout.Sheets[Sheet - 1], Aspect);
      }

      // The PDF of the same sheets.
      const std::string Pdf = Dir.File("sheets.pdf");
      Window.RunFileWindow = Choose(Dir.File("sheets"));
      Window.SavePdfClick();
      ASSERT_EQ(PdfPages(Pdf), Case.Sheets);
      const std::string Info = RunTool({"pdfinfo", Pdf}).Output;
      std::smatch Size;
      ASSERT_TRUE(std::regex_search(Info, Size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")));
      EXPECT_NEAR(std::stod(Size[1]), SheetTurned ? 792 : 612, 1.0);
      EXPECT_NEAR(std::stod(Size[2]), SheetTurned ? 612 : 792, 1.0);
      for (int Sheet = 1; Sheet <= Case.Sheets; ++Sheet) {
        SCOPED_TRACE("PDF page " + std::to_string(Sheet));
        for (const mvx::app::TNUpSlot& Slot : Layout.Sheets[Sheet - 1].Slots) {
          const std::string Text = PdfTextIn(Pdf, Sheet, Slot.Cell);
          if (Slot.Page == 0)
            EXPECT_EQ(Text.find("Page"), std::string::npos) << Text;
          else
            EXPECT_NE(Text.find("Page " + std::to_string(Slot.Page)), std::string::npos) << Text;
        }
        const std::string Png = Dir.File("sheet");
        ASSERT_EQ(RunTool({"pdftoppm", "-r", "96", "-png", "-singlefile", "-f", std::to_string(Sheet), "-l",
                           std::to_string(Sheet), Pdf, Png})
                      .ExitCode,
                  0);
        QImage Image(QString::fromStdString(Png + ".png"));
        ASSERT_FALSE(Image.isNull());
        EXPECT_EQ(Image.width(), SheetTurned ? 1056 : 816);
        ExpectSheetGeometry(Image, Layout.Sheets[Sheet - 1], Aspect);
      }
    });
  }
}

}  // namespace
}  // namespace mvx::test
