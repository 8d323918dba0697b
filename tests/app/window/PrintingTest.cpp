// "Print..." from the main window: the print dialog's choices, all pages, a page range and
// the selection (laid out on its own) written by QPrinter to a PDF file and read back with
// pdfinfo, pdftotext and pdfimages; copies on a fake printer; a printer that fails mid-job;
// the page event every printed sheet goes through.
#include <gtest/gtest.h>

#include <QAbstractPrintDialog>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <numeric>
#include <regex>
#include <string>

#include "engine/layout/FormControl.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "platform/controls/FormControls.h"
#include "platform/printing/Printer.h"
#include "tests/app/window/PrinterWindow.h"
#include "tests/app/window/WindowFixture.h"
#include "tests/support/PdfWords.h"

namespace mvx::test {
namespace {

// Selects whole paragraphs First..Last (1-based) of FillLines' document.
void SelectLines(TMarrowViewEdit& E, int First, int Last) {
  E.SetSelectionBounds(First - 1, E.GetOffsBeforeItem(First - 1), Last - 1,
                       E.GetOffsAfterItem(Last - 1));
}

// What the print dialog was shown with, and the answer the test gives in it.
struct TDialogRun {
  int Asked = 0;
  bool SelectionOffered = false;
  int MinPage = 0, MaxPage = 0;
  // Starts at a value no test expects, so the check for AllPages can pass only if the hook really
  // stored the dialog's own range.
  QAbstractPrintDialog::PrintRange PresetRange = QAbstractPrintDialog::CurrentPage;
  std::function<int(QPrintDialog&)> Answer = [](QPrintDialog&) { return int(QDialog::Accepted); };

  // The returned function keeps a pointer to this object, which must therefore stay in place for
  // as long as the window may show the print dialog.
  std::function<int(QWidget&)> Hook() {
    return [this](QWidget& Widget) {
      auto* Dialog = qobject_cast<QPrintDialog*>(&Widget);
      EXPECT_NE(Dialog, nullptr);
      // EXPECT_NE only records the failure and runs on, so this return is what keeps a null dialog
      // from being dereferenced below.
      if (Dialog == nullptr)
        return int(QDialog::Rejected);
      ++Asked;
      // The presets are read before Answer runs, because an answer may change the range on the
      // same dialog. They are also recorded when the answer is a rejection.
      SelectionOffered = Dialog->testOption(QAbstractPrintDialog::PrintSelection);
      MinPage = Dialog->minPage();
      MaxPage = Dialog->maxPage();
      PresetRange = Dialog->printRange();
      // Answer is looked up at each call, so a test can swap it after the hook is installed.
      return Answer(*Dialog);
    };
  }
};

// Pages count from 1. Giving the same number as first and last page limits pdftotext to that page,
// and "-" sends the text to standard output.
std::string PdfPageText(const std::string& File, int Page) {
  return RunTool({"pdftotext", "-f", std::to_string(Page), "-l", std::to_string(Page), File, "-"})
      .Output;
}

TEST(Printing, AllPagesARangeAndTheSelectionReachThePDF) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  TMVQtPrinter Printer;
  Printer.SetOutputFileName(Dir.File("unused.pdf"));
  Printer.SetPageSize(148, 210, false);  // A5
  Printer.SetResolution(300);
  TPrinterWindow W(Printer);
  FillLines(*W.Form, 100);
  TDialogRun Dialog;
  W->RunPrintDialog = Dialog.Hook();

  // All pages first: the other outputs are compared with its pages.
  const std::string All = Dir.File("all.pdf");
  // Each job gets its own output file, set just before the click, so a later job leaves the
  // earlier PDF alone.
  Printer.SetOutputFileName(All);
  ASSERT_TRUE(W->btnPrintClick());
  // The page count comes from the dialog's upper limit and is checked against the PDF below. Three
  // pages are the least that the range 2-3 needs.
  const int Pages = Dialog.MaxPage;
  ASSERT_GE(Pages, 3);
  EXPECT_EQ(Dialog.MinPage, 1);
  EXPECT_EQ(Dialog.PresetRange, QAbstractPrintDialog::AllPages);
  EXPECT_FALSE(Dialog.SelectionOffered);
  ASSERT_EQ(PdfPages(All), Pages);
  const std::string Info = RunTool({"pdfinfo", All}).Output;
  std::smatch Size;
  ASSERT_TRUE(
      std::regex_search(Info, Size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")));
  // A point is 1/72 inch and an inch 25.4 mm: 148 mm gives about 419.5 points and 210 mm about
  // 595.3. One point of tolerance allows for rounding.
  EXPECT_NEAR(std::stod(Size[1]), 148 / 25.4 * 72, 1.0);
  EXPECT_NEAR(std::stod(Size[2]), 210 / 25.4 * 72, 1.0);
  std::vector<std::string> PageTexts;
  for (int Page = 1; Page <= Pages; ++Page)
    PageTexts.push_back(PdfPageText(All, Page));
  EXPECT_NE(PageTexts.front().find("Line 001"), std::string::npos);
  EXPECT_NE(PageTexts.back().find("Line 100"), std::string::npos);
  // The selection below runs over the first page break.
  ASSERT_NE(PageTexts[0].find("Line 030"), std::string::npos);
  ASSERT_EQ(PageTexts[0].find("Line 050"), std::string::npos);

  // Each page written (from 0), against the text it must have.
  using TPageCheck = std::function<void(int Page, const std::string& Text)>;
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    std::function<int(QPrintDialog&)> Answer;
    int PagesWritten;
    TPageCheck Check;
    bool SelectionOffered;
  };
  // The order matters: the second case leaves lines selected in the shared window, while the first
  // expects that no selection is offered.
  const TCase Cases[] = {
      {"pages 2-3", [] {},
       [](QPrintDialog& D) {
         // Output page 0 must equal PageTexts[1], the document's page 2, and output page 1 must
         // equal PageTexts[2].
         D.setPrintRange(QAbstractPrintDialog::PageRange);
         D.setFromTo(2, 3);
         return int(QDialog::Accepted);
       },
       2, [&](int Page, const std::string& Text) { EXPECT_EQ(Text, PageTexts[Page + 1]); }, false},
      {"the selection", [&] { SelectLines(W.Editor(), 30, 50); },
       [](QPrintDialog& D) {
         D.setPrintRange(QAbstractPrintDialog::Selection);
         return int(QDialog::Accepted);
       },
       // Laid out on its own: one page that starts with its first line.
       1,
       [](int, const std::string& Text) {
         EXPECT_EQ(Text.substr(0, 8), "Line 030");
         EXPECT_NE(Text.find("Line 050"), std::string::npos);
         // The neighbours on both sides must be absent, which catches a selection one line too
         // wide at either end.
         EXPECT_EQ(Text.find("Line 029"), std::string::npos);
         EXPECT_EQ(Text.find("Line 051"), std::string::npos);
       },
       true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Five characters from position 4 keep the names apart: "pages 2-3" gives "s 2-3.pdf" and "the
    // selection" gives "selec.pdf".
    const std::string File = Dir.File(std::string(Case.Name).substr(4, 5) + ".pdf");
    Printer.SetOutputFileName(File);
    Case.Prepare();
    Dialog.Answer = Case.Answer;
    ASSERT_TRUE(W->btnPrintClick());
    EXPECT_EQ(Dialog.SelectionOffered, Case.SelectionOffered);
    // The upper limit stays that of the whole document, even when a selection is offered.
    EXPECT_EQ(Dialog.MaxPage, Pages);
    ASSERT_EQ(PdfPages(File), Case.PagesWritten);
    for (int Page = 0; Page < Case.PagesWritten; ++Page) {
      SCOPED_TRACE("page " + std::to_string(Page + 1));
      Case.Check(Page, PdfPageText(File, Page + 1));
    }
  }
  EXPECT_TRUE(W.Boxes.empty());
}

TEST(Printing, AnEditPrintsItsTextInAPictureWithoutItsFrame) {
  MVX_REQUIRE_TOOL("pdfimages");
  TempDir Dir;
  TMVQtPrinter Printer;
  const std::string File = Dir.File("field.pdf");
  Printer.SetOutputFileName(File);
  Printer.SetResolution(300);
  TPrinterWindow W(Printer);
  FillLines(*W.Form, 1);
  auto Edit = std::make_unique<TEdit>();
  Edit->SetName("TextField1");
  Edit->SetText(u"WWWWWW");
  Edit->SetWidth(120);
  Edit->SetHeight(24);
  // Both bounds are the same point, so this sets an empty selection after the line's text, and the
  // control goes in there.
  W.Editor().SetSelectionBounds(0, W.Editor().GetOffsAfterItem(0), 0,
                                W.Editor().GetOffsAfterItem(0));
  // The edit is handed over to the form control here, so Edit is null from this line on.
  ASSERT_TRUE(W.Editor().InsertControl(
      "TextField1", std::make_unique<TMVFormControl>(std::move(Edit)), mvvaBaseline));
  TDialogRun Dialog;
  W->RunPrintDialog = Dialog.Hook();
  ASSERT_TRUE(W->btnPrintClick());

  ASSERT_EQ(RunTool({"pdfimages", "-png", File, Dir.File("picture")}).ExitCode, 0);
  const QStringList Pictures =
      QDir(QString::fromStdString(Dir.Path())).entryList({"picture*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(Pictures.size(), 1) << "one picture: the edit's";
  const QImage Picture(QString::fromStdString(Dir.File(Pictures[0].toStdString())));
  // The picture has the edit's own 120 x 24 pixels, although the printer is set to 300 dots an
  // inch.
  ASSERT_EQ(Picture.size(), QSize(120, 24));
  // No frame: the edges are the field's white; the text's dark pixels lie within.
  int Dark = 0;
  for (int Y = 0; Y < Picture.height(); ++Y)
    for (int X = 0; X < Picture.width(); ++X) {
      // Edge pixels must be lighter than 200. Inside, only those darker than 100 count as text, so
      // the greys between, such as smoothed glyph edges, count for neither.
      const int Grey = qGray(Picture.pixel(X, Y));
      if (X == 0 || Y == 0 || X == Picture.width() - 1 || Y == Picture.height() - 1)
        EXPECT_GT(Grey, 200) << "edge pixel " << X << "," << Y;
      else if (Grey < 100)
        ++Dark;
    }
  EXPECT_GT(Dark, 30) << "the text";
}

TEST(Printing, CopiesAndAnEmptyAnswerOnAFakePrinter) {
  struct TCase {
    const char* Name;
    int Copies;
    bool Collate;
    int Answer;
    int Sheets;  // per page of the document
  };
  const TCase Cases[] = {
      {"one copy", 1, false, QDialog::Accepted, 1},
      {"two collated copies", 2, true, QDialog::Accepted, 2},
      {"cancelled", 1, false, QDialog::Rejected, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    FillLines(*W, 150);
    TDialogRun Dialog;
    // The copy count and collation are set on the dialog's printer, as a user's choice would be,
    // before the dialog returns its answer.
    Dialog.Answer = [&](QPrintDialog& D) {
      D.printer()->setCopyCount(Case.Copies);
      D.printer()->setCollateCopies(Case.Collate);
      return Case.Answer;
    };
    W->RunPrintDialog = Dialog.Hook();
    EXPECT_EQ(W->btnPrintClick(), Case.Answer == QDialog::Accepted);
    // The hook stores MaxPage before it answers, so this holds for the cancelled case too. With 3
    // pages, two copies would have to make 6 sheets and a cancelled job none.
    ASSERT_GE(Dialog.MaxPage, 2);
    EXPECT_EQ(int(W.Printer.Sheets.size()), Dialog.MaxPage * Case.Sheets);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(W.Boxes.empty());
  }
}

TEST(Printing, APrinterThatFailsMidJobIsReportedAndTheJobAborted) {
  TWindowHome Home;
  TWindow W;
  FillLines(*W, 200);
  W.Printer.FailAtSheet = 2;
  TDialogRun Dialog;
  W->RunPrintDialog = Dialog.Hook();
  // Starts true so that the check below fails unless the box was really shown with the waiting
  // cursor already gone.
  bool WaitingCursorAtBox = true;
  mvx::app::SetMessageBoxAnswer([&](const QString& Text, const QString& Title) {
    W.Boxes.push_back({Text.toStdString(), Title.toStdString()});
    WaitingCursorAtBox = QApplication::overrideCursor() != nullptr;
    return int(QMessageBox::Ok);
  });
  EXPECT_FALSE(W->btnPrintClick());
  ASSERT_EQ(W.Boxes.size(), 1u);
  EXPECT_EQ(W.Boxes[0].Text, "The printer is out of paper");
  EXPECT_FALSE(WaitingCursorAtBox);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(W.Printer.JobsAborted, 1);
  EXPECT_EQ(W.Printer.JobsEnded, 0);
  EXPECT_FALSE(W.Printer.Printing());
  // The failure is set for sheet 2, yet no sheet may remain: an aborted job leaves nothing behind
  // on the fake printer.
  EXPECT_TRUE(W.Printer.Sheets.empty());

  // The next job prints, each sheet through the page event of the headers and footers.
  W.Printer.FailAtSheet = 0;
  std::vector<int> Prepainted;
  W->PagePrepaint = [&](TCustomMVPrint&, int32_t PageNo, TCanvas&, bool Preview, const TRect&,
                        const TRect&) {
    EXPECT_FALSE(Preview);
    Prepainted.push_back(PageNo);
  };
  EXPECT_TRUE(W->btnPrintClick());
  EXPECT_EQ(W.Printer.JobsEnded, 1);
  // The same hook ran again for this job, so MaxPage is fresh.
  EXPECT_EQ(int(W.Printer.Sheets.size()), Dialog.MaxPage);
  std::vector<int> Pages(Dialog.MaxPage);
  std::iota(Pages.begin(), Pages.end(), 1);
  // Comparing with 1 to MaxPage checks the order as well as the count: a page skipped, repeated or
  // out of turn fails.
  EXPECT_EQ(Prepainted, Pages);
}

}  // namespace
}  // namespace mvx::test
