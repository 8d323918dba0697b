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
#include <cctype>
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
#include "tests/support/PdfWords.h"

namespace mvx::test {
namespace {

using mvx::app::nuBooklet;
using mvx::app::nuFourUp;
using mvx::app::nuOneUp;
using mvx::app::nuTwoUp;
using mvx::app::TNUp;
using mvx::app::TNUpLayout;
using mvx::app::TNUpMode;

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
  Form.PagePrepaint = [](TCustomMVPrint&, int32_t, TCanvas& Canvas, bool, const TRect& Page,
                         const TRect&) {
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

bool Dark(const QImage& Image, int X, int Y) {
  return qGray(Image.pixel(X, Y)) < 128;
}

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

// The text of PDF page Page within Rect (hundredths of an inch).
std::string PdfTextIn(const std::string& File, int Page, const TRect& Rect) {
  const TRect Points = mvx::app::HundredthsToUnits(Rect, 72);
  return RunTool({"pdftotext", "-r", "72", "-f", std::to_string(Page), "-l", std::to_string(Page),
                  "-x", std::to_string(Points.Left), "-y", std::to_string(Points.Top), "-W",
                  std::to_string(Points.Width()), "-H", std::to_string(Points.Height()), File, "-"})
      .Output;
}

// The page numbers a printed or exported PDF page shows, in the order of the text.
std::set<int> PagesShown(const std::string& File, int Page) {
  const std::string Text =
      RunTool({"pdftotext", "-f", std::to_string(Page), "-l", std::to_string(Page), File, "-"})
          .Output;
  std::set<int> Result;
  const std::regex Number(R"(Page (\d+))");
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Number);
       It != std::sregex_iterator(); ++It)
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
      {nuOneUp, false, 3, 3},   {nuOneUp, true, 3, 3},   {nuTwoUp, false, 5, 3},
      {nuTwoUp, true, 5, 3},    {nuFourUp, false, 5, 2}, {nuFourUp, true, 9, 3},
      {nuBooklet, false, 5, 4}, {nuBooklet, true, 9, 6},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(ModeName(Case.Mode)) +
                 (Case.Landscape ? " landscape " : " portrait ") + std::to_string(Case.Pages) +
                 " pages");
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
      EXPECT_EQ(Window.Paper().Printable,
                SheetTurned ? (TRect{25, 25, 1075, 825}) : (TRect{25, 25, 825, 1075}));
      EXPECT_EQ(Window.Label1->text(), SheetTurned ? "11\" x 8.5\"" : "8.5\" x 11\"");
      TCustomMVPrint& Print = W->Print();
      const double Aspect = double(Print.GetFullPageWidth()) / Print.GetFullPageHeight();
      EXPECT_EQ(Aspect > 1, Case.Landscape);

      // The preview's sheets.
      for (int Sheet = 1; Sheet <= Case.Sheets; ++Sheet) {
        SCOPED_TRACE("preview sheet " + std::to_string(Sheet));
        ExpectSheetGeometry(Window.Preview->RenderSheet(Sheet, 96), Layout.Sheets[Sheet - 1],
                            Aspect);
      }

      // The PDF of the same sheets.
      const std::string Pdf = Dir.File("sheets.pdf");
      Window.RunFileWindow = Choose(Dir.File("sheets"));
      Window.SavePdfClick();
      ASSERT_EQ(PdfPages(Pdf), Case.Sheets);
      const std::string Info = RunTool({"pdfinfo", Pdf}).Output;
      std::smatch Size;
      ASSERT_TRUE(
          std::regex_search(Info, Size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")));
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
        ASSERT_EQ(RunTool({"pdftoppm", "-r", "96", "-png", "-singlefile", "-f",
                           std::to_string(Sheet), "-l", std::to_string(Sheet), Pdf, Png})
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

// The sheets (numbers from 1) a printed PDF holds, page by page, known by the pages they show.
std::vector<int> SheetsPrinted(const std::string& File, const TNUpLayout& Layout) {
  std::vector<int> Result;
  if (!std::filesystem::exists(File))
    return Result;
  const int Pages = PdfPages(File);
  for (int Page = 1; Page <= Pages; ++Page) {
    const std::set<int> Shown = PagesShown(File, Page);
    int Sheet = 0;
    for (size_t I = 0; I < Layout.Sheets.size(); ++I) {
      std::set<int> Expected;
      for (const mvx::app::TNUpSlot& Slot : Layout.Sheets[I].Slots)
        if (Slot.Page != 0)
          Expected.insert(Slot.Page);
      if (Expected == Shown)
        Sheet = int(I) + 1;
    }
    Result.push_back(Sheet);
  }
  return Result;
}

// A Letter printer writing PDF files, at a low resolution to keep the files small.
void LetterPdfPrinter(TMVQtPrinter& Printer, const std::string& File) {
  Printer.SetOutputFileName(File);
  Printer.SetPageSize(215.9, 279.4, false);
  Printer.SetResolution(150);
}

TEST(NUpWindow, PrintsRangesCopiesAndOddOrEvenSheets) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  TMVQtPrinter Printer;
  LetterPdfPrinter(Printer, Dir.File("unused.pdf"));
  TPrinterWindow W(Printer);
  struct TCase {
    int Style;  // "All", "Odd", "Even"
    int From, To, Copies;
    std::vector<int> Expected;
  };
  const TCase Cases[] = {
      {0, 1, 4, 1, {1, 2, 3, 4}}, {0, 2, 3, 2, {2, 2, 3, 3}}, {1, 1, 4, 1, {1, 3}},
      {2, 1, 4, 1, {2, 4}},       {2, 2, 3, 2, {2, 2}},       {0, 4, 2, 1, {2, 3, 4}},
  };
  // Eight pages two to a sheet: sheet s shows pages 2s - 1 and 2s.
  RunNUp(W, 8, nuTwoUp, [&](TNUp& Window) {
    ASSERT_EQ(Window.Preview->TotalPages(), 4);
    ASSERT_TRUE(Window.PrintButton->isEnabled());
    int Run = 0;
    for (const TCase& Case : Cases) {
      SCOPED_TRACE("style " + std::to_string(Case.Style) + ", sheets " + std::to_string(Case.From) +
                   ".." + std::to_string(Case.To) + " x" + std::to_string(Case.Copies));
      const std::string File = Dir.File("print" + std::to_string(++Run) + ".pdf");
      Printer.SetOutputFileName(File);
      Window.PStyle->setCurrentIndex(Case.Style);
      Window.FromPage->setValue(Case.From);
      Window.ToPage->setValue(Case.To);
      Window.NumCopies->setValue(Case.Copies);
      Window.PrintButton->click();
      EXPECT_EQ(SheetsPrinted(File, Window.Layout()), Case.Expected);
      EXPECT_EQ(Window.windowTitle(), "Print Preview");
    }
    // "All" again puts the whole range back.
    Window.PStyle->setCurrentIndex(1);
    Window.FromPage->setValue(2);
    Window.PStyle->setCurrentIndex(0);
    EXPECT_EQ(Window.FromPage->value(), 1);
    EXPECT_EQ(Window.ToPage->value(), 4);
  });
}

TEST(NUpWindow, BookletPrintsInTwoPassesWithThePaperPutBack) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  const std::string Laser = "When first side has finished printing:\r\nRemove the paper from the "
                            "output tray, place it back,\r\n"
                            "in the input tray face down, without turning pages.\r\nPress the OK "
                            "button when ready to print second side.";
  const std::string Flip = "When first side has finished printing:\r\nRemove the paper from the "
                           "output tray, flip it over,\r\n"
                           "and place it back in the input tray.\r\nPress the OK button when ready "
                           "to print second side.";
  struct TCase {
    bool Laser;
    int Copies;
    bool Answer;
    std::vector<int> First, Second;
  };
  // Eight pages fold into four sides: 8|1, 2|7, 6|3, 4|5.
  const TCase Cases[] = {
      {true, 1, true, {4, 2}, {1, 3}},    {true, 2, true, {4, 2, 4, 2}, {1, 1, 3, 3}},
      {false, 1, true, {1, 3}, {2, 4}},   {false, 2, true, {1, 1, 3, 3}, {2, 2, 4, 4}},
      {true, 2, false, {4, 2, 4, 2}, {}}, {false, 1, false, {1, 3}, {}},
  };
  TempDir Dir;
  TMVQtPrinter Printer;
  LetterPdfPrinter(Printer, Dir.File("unused.pdf"));
  TPrinterWindow W(Printer);
  RunNUp(W, 8, nuBooklet, [&](TNUp& Window) {
    ASSERT_EQ(Window.Mode(), nuBooklet);
    ASSERT_EQ(Window.Preview->TotalPages(), 4);
    EXPECT_TRUE(Window.LaserBox->isVisibleTo(&Window));
    int Run = 0;
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Laser ? "laser" : "inkjet") + " x" +
                   std::to_string(Case.Copies) + (Case.Answer ? ", OK" : ", Cancel"));
      const std::string First = Dir.File("first" + std::to_string(++Run) + ".pdf");
      const std::string Second = Dir.File("second" + std::to_string(Run) + ".pdf");
      Printer.SetOutputFileName(First);
      std::vector<std::string> Asked;
      Window.AskDuplex = [&](const std::string& Text) {
        Asked.push_back(Text);
        Printer.SetOutputFileName(Second);
        return Case.Answer;
      };
      Window.LaserBox->setChecked(Case.Laser);
      Window.NumCopies->setValue(Case.Copies);
      Window.FromPage->setValue(2);  // the booklet prints whole whatever the range says
      Window.PrintButton->click();
      EXPECT_EQ(Asked, std::vector<std::string>{Case.Laser ? Laser : Flip});
      EXPECT_EQ(SheetsPrinted(First, Window.Layout()), Case.First);
      EXPECT_EQ(SheetsPrinted(Second, Window.Layout()), Case.Second);
      EXPECT_EQ(Window.FromPage->value(), 1);
      EXPECT_EQ(Window.ToPage->value(), 4);
    }
    // A booklet printed "Odd" or "Even" is one plain pass.
    Window.PStyle->setCurrentIndex(2);
    Window.NumCopies->setValue(1);
    const std::string Even = Dir.File("even.pdf");
    Printer.SetOutputFileName(Even);
    int Asked = 0;
    Window.AskDuplex = [&](const std::string&) { return ++Asked > 0; };
    Window.PrintButton->click();
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(SheetsPrinted(Even, Window.Layout()), (std::vector<int>{2, 4}));
  });
}

TEST(NUpWindow, ModesControlsAndTheOpenerRestoringThePrinter) {
  auto Printer = LetterPrinter(false);
  TPrinterWindow W(*Printer);
  int Opened = 0;
  FillPages(*W.Form, 1);
  W->RunNUpWindow = [&](TNUp&) { return ++Opened, 0; };
  // The menu item and both buttons open the window.
  auto* Item = W->findChild<QAction*>("PrintPreview1");
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  ASSERT_NE(W->NUpPreview, nullptr);
  ASSERT_NE(W->NUpPreview2, nullptr);
  EXPECT_NE(qobject_cast<QToolBar*>(W->NUpPreview->parentWidget()), nullptr);
  W->NUpPreview->click();
  W->NUpPreview2->click();
  EXPECT_EQ(Opened, 3);

  RunNUp(W, 1, nuOneUp, [&](TNUp& Window) {
    EXPECT_EQ(Window.windowTitle(), "Print Preview");
    EXPECT_EQ(Window.PStyleCaption->text(), "Print Pages:");
    EXPECT_EQ(Window.ZoomComboBox->currentIndex(), 8);
    int Builds = 0;
    auto Begin = Window.Preview->OnBeginDoc;
    Window.Preview->OnBeginDoc = [&] {
      ++Builds;
      Begin();
      EXPECT_EQ(Window.windowTitle(), "Print Preview - Creating pages...");
    };
    // "Borders" changes nothing one to a sheet.
    Window.ShowBorders->click();
    EXPECT_EQ(Builds, 0);
    // One sheet is too few for a booklet: the pages go two to a sheet.
    Window.NPUp->setCurrentIndex(nuBooklet);
    EXPECT_EQ(Window.Mode(), nuTwoUp);
    EXPECT_EQ(Builds, 1);
    EXPECT_TRUE(Window.ShowBorders->isVisibleTo(&Window));
    EXPECT_TRUE(Window.Proportional->isVisibleTo(&Window));
    EXPECT_FALSE(Window.LaserBox->isVisibleTo(&Window));
    // Two to a sheet "Borders" draws the divider between the halves in silver.
    Window.ShowBorders->setChecked(false);
    Window.ShowBordersClick();
    const QImage Plain = Window.Preview->RenderSheet(1, 96);
    Window.ShowBorders->setChecked(true);
    Window.ShowBordersClick();
    EXPECT_EQ(Builds, 3);
    const QImage Bordered = Window.Preview->RenderSheet(1, 96);
    const mvx::app::TNUpLine Divider = Window.Layout().Dividers.at(0);
    const int X = mvx::app::HundredthsToSheetPixels(Divider.X1);
    const int Y = mvx::app::HundredthsToSheetPixels((Divider.Y1 + Divider.Y2) / 2);
    EXPECT_EQ(Plain.pixelColor(X, Y), QColor(Qt::white));
    EXPECT_EQ(Bordered.pixelColor(X, Y), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(Printer->Landscape());  // two portrait pages to a landscape sheet

    // "Stretched" fills the halves.
    Window.Proportional->click();
    EXPECT_EQ(Window.Layout().Sheets.at(0).Slots.at(0).Place,
              Window.Layout().Sheets.at(0).Slots.at(0).Cell);
    Window.NPUp->setCurrentIndex(nuFourUp);
    EXPECT_FALSE(Window.Proportional->isVisibleTo(&Window));
    Window.NPUp->setCurrentIndex(nuOneUp);
    EXPECT_FALSE(Window.ShowBorders->isVisibleTo(&Window));
  });
  // Afterwards the printer lies as it did, the component is cleared and unhooked.
  EXPECT_FALSE(Printer->Landscape());
  EXPECT_EQ(W->Print().GetPagesCount(), 0);
  EXPECT_FALSE(W->Print().OnPagePrepaint);
}

TEST(NUpWindow, SavesSheetsAsPdfAndEmfUnderTheOfferedNames) {
  TempDir Dir;
  auto Printer = LetterPrinter(false);
  TPrinterWindow W(*Printer);
  W->MarrowViewEdit1.SetModified(false);
  RunNUp(W, 3, nuFourUp, [&](TNUp& Window) {
    Window.PrintJobTitle = "Report.rtf";
    Window.DocumentFolder = Dir.Path();
    std::vector<std::string> Offered;
    std::string Answer;
    Window.RunFileWindow = [&](QFileDialog& Dialog) {
      Offered.push_back(
          std::filesystem::path(Dialog.selectedFiles().value(0).toStdString()).filename().string());
      if (Answer.empty())
        return int(QDialog::Rejected);
      Dialog.selectFile(QString::fromStdString(Answer));
      return int(QDialog::Accepted);
    };
    std::vector<std::string> Failures;
    Window.ShowFailure = [&](const std::string& Text) { Failures.push_back(Text); };

    Window.SavePdfClick();  // cancelled: nothing written
    Answer = Dir.File("sheets.txt");
    Window.SavePdfClick();
    Window.NPUp->setCurrentIndex(nuBooklet);
    EXPECT_EQ(Window.Mode(), nuTwoUp);  // one sheet of four pages is too few for a booklet
    Answer = Dir.File("sheet");
    Window.SaveEmfClick();
    Answer = Dir.File("missing/sheet.emf");
    Window.SaveEmfClick();

    EXPECT_EQ(Offered, (std::vector<std::string>{"Report-4Up.pdf", "Report-4Up.pdf",
                                                 "Report-Page1.emf", "Report-Page1.emf"}));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("sheets.pdf")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("sheets.txt")));
    EXPECT_GT(std::filesystem::file_size(Dir.File("sheet.emf")), 0u);
    EXPECT_EQ(Failures, std::vector<std::string>{"Save failed"});
    // A PDF that cannot be written says why and leaves nothing.
    EXPECT_FALSE(Window.MakePdf(Dir.File("missing/sheets.pdf")));
    ASSERT_EQ(Failures.size(), 2u);
    EXPECT_FALSE(Failures[1].empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2);
  });
}

TEST(NUpWindow, WithoutAPrinterNothingPrintsButThePdfIsMade) {
  TempDir Dir;
  auto Printer = LetterPrinter(false);
  Printer->IsInstalled = false;
  TPrinterWindow W(*Printer);
  RunNUp(W, 4, nuTwoUp, [&](TNUp& Window) {
    ASSERT_EQ(Window.Preview->TotalPages(), 2);
    EXPECT_FALSE(Window.PrintButton->isEnabled());
    Window.PrintButtonClick();
    EXPECT_TRUE(Printer->Sheets.empty());
    EXPECT_TRUE(Window.MakePdf(Dir.File("two.pdf")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("two.pdf")));
  });
}

// The page event of the main window puts each page's header on its sheet, numbered as the
// document's pages; the document information and protection of the PDF tabs go into the
// sheets' PDF.
TEST(NUpWindow, HeadersAndDocumentInformationReachTheSheets) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  auto Printer = LetterPrinter(false);
  TPrinterWindow W(*Printer);
  FillPages(*W.Form, 3);
  W->PagePrepaint = [&](TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas, bool Preview,
                        const TRect& Page, const TRect& Area) {
    W->MVPrint2PagePrepaint(Sender, PageNo, Canvas, Preview, Page, Area);
  };
  W->headeredit->setText("Header &p of &P");
  W->PdfTitle->setText("Quarterly sheets");
  W->Author->setText("A. Writer");
  W->AutoLaunch->setChecked(false);
  W->RunNUpWindow = [&](TNUp& Window) {
    Window.FormActivate();
    Window.NPUp->setCurrentIndex(nuTwoUp);
    EXPECT_TRUE(Window.MakePdf(Dir.File("headers.pdf")));
    for (int Sheet = 1; Sheet <= 2; ++Sheet)
      for (const mvx::app::TNUpSlot& Slot : Window.Layout().Sheets[Sheet - 1].Slots) {
        if (Slot.Page == 0)
          continue;
        const std::string Text = PdfTextIn(Dir.File("headers.pdf"), Sheet, Slot.Cell);
        EXPECT_NE(Text.find("Header " + std::to_string(Slot.Page) + " of 3"), std::string::npos)
            << Text;
      }
    return 0;
  };
  W->NUpPrintClick();
  const std::string Info = RunTool({"pdfinfo", Dir.File("headers.pdf")}).Output;
  EXPECT_NE(Info.find("Quarterly sheets"), std::string::npos) << Info;
  EXPECT_NE(Info.find("A. Writer"), std::string::npos) << Info;
  EXPECT_NE(Info.find("Marrowlet Vantor v4"), std::string::npos) << Info;

  // Protection of the PDF tabs protects the sheets' PDF too.
  if (FindTool("qpdf").empty())
    return;
  EXPECT_EQ(RunTool({"qpdf", "--requires-password", Dir.File("headers.pdf")}).ExitCode,
            2);  // not encrypted
  W->EnableProtection->setChecked(true);
  W->UPassword->setText("sheet-reader");
  W->OPassword->setText("sheet-owner");
  W->RunNUpWindow = [&](TNUp& Window) {
    Window.FormActivate();
    EXPECT_TRUE(Window.MakePdf(Dir.File("protected.pdf")));
    return 0;
  };
  W->NUpPrintClick();
  EXPECT_EQ(RunTool({"qpdf", "--requires-password", Dir.File("protected.pdf")}).ExitCode, 0);
}

// The words of at least five letters in Text.
std::set<std::string> LongWords(const std::string& Text) {
  std::set<std::string> Words;
  const std::regex Word(R"([A-Za-z]{5,})");
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Word); It != std::sregex_iterator();
       ++It)
    Words.insert(It->str());
  return Words;
}

// Real documents of pandoc's test suite, opened by the Open road: the words of each page of
// the one-to-a-sheet PDF stand in that page's cell of the two- and four-to-a-sheet PDFs.
TEST(NUpWindow, RealDocumentsKeepEachPageInItsCell) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  if (CorpusDir().empty())
    GTEST_SKIP() << "the shared corpus is not there; check skipped";
  for (const char* Name : {"heading.rtf", "list_complex.rtf", "table_error_codes.rtf"}) {
    SCOPED_TRACE(Name);
    TempDir Dir;
    auto Printer = LetterPrinter(false);
    TPrinterWindow W(*Printer);
    W->FFileToOpen = CorpusDir() + "/rtf-pandoc/" + Name;
    W->FShowOpenWindow = false;
    ASSERT_TRUE(W->Open1Click());
    W->AutoLaunch->setChecked(false);
    auto Check = [&](TNUp& Window) {
      Window.FormActivate();
      const int Pages = Window.Preview->TotalPages();
      ASSERT_GE(Pages, 1);
      const std::string One = Dir.File("one.pdf");
      ASSERT_TRUE(Window.MakePdf(One));
      ASSERT_EQ(PdfPages(One), Pages);
      for (const TNUpMode Mode : {nuTwoUp, nuFourUp}) {
        SCOPED_TRACE(ModeName(Mode));
        Window.NPUp->setCurrentIndex(Mode);
        const std::string Many = Dir.File(std::string(ModeName(Mode)) + ".pdf");
        ASSERT_TRUE(Window.MakePdf(Many));
        ASSERT_EQ(PdfPages(Many), int(Window.Layout().Sheets.size()));
        for (size_t Sheet = 0; Sheet < Window.Layout().Sheets.size(); ++Sheet)
          for (const mvx::app::TNUpSlot& Slot : Window.Layout().Sheets[Sheet].Slots) {
            if (Slot.Page == 0)
              continue;
            const std::set<std::string> Expected =
                LongWords(RunTool({"pdftotext", "-f", std::to_string(Slot.Page), "-l",
                                   std::to_string(Slot.Page), One, "-"})
                              .Output);
            // Small print may come back with blanks inside words: the cell's text is read
            // without them.
            std::string Found = PdfTextIn(Many, int(Sheet) + 1, Slot.Cell);
            std::erase_if(Found,
                          [](char C) { return std::isspace(static_cast<unsigned char>(C)) != 0; });
            std::vector<std::string> Missing;
            for (const std::string& Word : Expected)
              if (Found.find(Word) == std::string::npos)
                Missing.push_back(Word);
            EXPECT_TRUE(Missing.empty()) << "page " << Slot.Page << " misses " << Missing.size()
                                         << " words, e.g. " << Missing.front();
          }
      }
    };
    W->RunNUpWindow = [&](TNUp& Window) { return Check(Window), 0; };
    W->NUpPrintClick();
    W->MarrowViewEdit1.SetModified(false);
  }
}

// A printer turned behind the window's back gets sheets made again for it; the captions follow
// the job; a printer failing mid-job aborts it and says why.
TEST(NUpWindow, PrintingFollowsThePrinterAndReportsItsFailure) {
  auto Printer = LetterPrinter(false);
  TPrinterWindow W(*Printer);
  RunNUp(W, 4, nuTwoUp, [&](TNUp& Window) {
    std::vector<std::string> Failures;
    Window.ShowFailure = [&](const std::string& Text) { Failures.push_back(Text); };
    std::vector<std::string> Captions;
    auto Progress = Window.Preview->OnPrintProgress;
    Window.Preview->OnPrintProgress = [&](int32_t PageNo, int32_t Percent) {
      Progress(PageNo, Percent);
      Captions.push_back(Window.windowTitle().toStdString());
    };
    auto Before = Window.Preview->OnBeforePrint;
    Window.Preview->OnBeforePrint = [&] {
      Before();
      Captions.push_back(Window.windowTitle().toStdString());
    };

    Printer->SetLandscape(false);
    Window.PrintButton->click();
    EXPECT_TRUE(Printer->Landscape());
    EXPECT_TRUE(Window.Preview->Landscape());
    ASSERT_EQ(Printer->Sheets.size(), 2u);
    EXPECT_EQ(Printer->Sheets[0].Title, W->FDocumentName);
    EXPECT_EQ(Captions,
              (std::vector<std::string>{"Print Preview - Preparing to print...",
                                        "Print Preview - Printing page 1 of 2 (%50 done)...",
                                        "Print Preview - Printing page 2 of 2 (%100 done)..."}));
    EXPECT_EQ(Window.windowTitle(), "Print Preview");
    EXPECT_TRUE(Failures.empty());

    Printer->FailAtSheet = 2;
    Window.PrintButton->click();
    EXPECT_EQ(Printer->JobsAborted, 1);
    EXPECT_EQ(Failures, std::vector<std::string>{Printer->FailMessage});
    EXPECT_TRUE(Window.PrintButton->isEnabled());
  });
}

}  // namespace
}  // namespace mvx::test
