// The main window's PDF preview: sheets of the PDF page's size and orientation, the margins
// messages with no window, no file written anywhere (a NewPdf.pdf in the current folder kept,
// a read-only current folder no obstacle), printing from the window, "PDF" running the export,
// and the first sheet against the exported page rendered at the same resolution.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/preview/PdfPreview.h"
#include "app/preview/SheetPreview.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "platform/controls/FormControls.h"
#include "tests/app/pages/PageInk.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

using mvx::app::TPdfFrm;

// A red header and footer and a grey angled text watermark.
void SetUpExtras(TWindow& W) {
  SetRedHeaderFooterAndWatermark(W, "Page &p of &P", 1);
}

// What the preview window held when it was run, and how the test closed it.
struct TPreviewRun {
  int Shown = 0;
  int32_t Pages = 0, PaperWidth = 0, PaperHeight = 0;
  bool Landscape = false, PrintEnabled = false, GaugeHidden = false;
  std::string PageText;
  QImage FirstSheet;
  QToolButton* TPdfFrm::*Close = &TPdfFrm::ExitBtn;
  std::function<void(TPdfFrm&)> Inside;

  std::function<int(TPdfFrm&)> Hook(TWindow& W) {
    return [this, &W](TPdfFrm& Window) {
      ++Shown;
      Window.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
      const mvx::app::TSheetPreview& Preview = *Window.PrintPreview;
      Pages = Preview.TotalPages();
      PaperWidth = Preview.PaperWidth();
      PaperHeight = Preview.PaperHeight();
      Landscape = Preview.Landscape();
      PrintEnabled = Window.PrintButton->isEnabled();
      PageText = Window.PgNbr->text().toStdString();
      GaugeHidden = !W->bsSkinGauge1->isVisible();
      FirstSheet = Preview.RenderSheet(1, 96);
      if (Inside)
        Inside(Window);
      QTest::mouseClick(Window.*Close, Qt::LeftButton);
      return Window.result();
    };
  }
};

TEST(PdfPreview, SheetsHaveThePdfPagesSizeAndOrientation) {
  struct TCase {
    const char* Name;
    int Size, Orientation;
    int32_t Width, Height;  // hundredths of an inch
  };
  const TCase Cases[] = {
      {"Letter portrait", 0, 0, 850, 1100},
      {"Letter landscape", 0, 1, 1100, 850},
      {"A4 landscape", 1, 1, 1169, 826},
      {"Legal portrait", 3, 0, 850, 1400},
  };
  TWindow W;
  FillLines(*W, 30);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    W->cmbPdfPageSize->setCurrentIndex(C.Size);
    W->rgPageOrientation->setCurrentIndex(C.Orientation);
    TPreviewRun Run;
    W->RunPdfPreviewWindow = Run.Hook(W);
    W->PreviewPDFClick();
    ASSERT_EQ(Run.Shown, 1);
    EXPECT_EQ(Run.Pages, 1);
    EXPECT_EQ(Run.PageText, "1 of 1");
    EXPECT_NEAR(Run.PaperWidth, C.Width, 1);
    EXPECT_NEAR(Run.PaperHeight, C.Height, 1);
    EXPECT_EQ(Run.Landscape, C.Orientation == 1);
    EXPECT_EQ(Run.FirstSheet.width(), mvx::app::HundredthsToSheetPixels(Run.PaperWidth));
    EXPECT_EQ(Run.FirstSheet.height(), mvx::app::HundredthsToSheetPixels(Run.PaperHeight));
    // The gauge was put away before the window showed.
    EXPECT_TRUE(Run.GaugeHidden);
    EXPECT_EQ(W->bsSkinGauge1->maximum(), 100);
    EXPECT_EQ(W->bsSkinGauge1->value(), 0);
  }
  EXPECT_TRUE(W.Boxes.empty());
}

TEST(PdfPreview, TheButtonAndTheMenuItemOpenTheWindow) {
  TWindow W;
  FillLines(*W, 3);
  TPreviewRun Run;
  W->RunPdfPreviewWindow = Run.Hook(W);
  auto* Button = W.Find<QToolButton>("btnPdfPreview");
  ASSERT_NE(Button, nullptr);
  EXPECT_TRUE(Button->isEnabled());
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_EQ(Run.Shown, 1);
  auto* Item = W->findChild<QAction*>("PdfPrintPreview1");
  ASSERT_NE(Item, nullptr);
  EXPECT_TRUE(Item->isEnabled());
  Item->trigger();
  EXPECT_EQ(Run.Shown, 2);
}

TEST(PdfPreview, MarginsTooLargeAreTheExportsMessageAndNoWindow) {
  struct TCase {
    double Left, Right, Top, Bottom;  // inches
    const char* Message;
  };
  const TCase Cases[] = {
      {4.5, 4.5, 6, 6, "Horizontal margins are too large"},
      {1, 1, 5.5, 5.5, "Vertical margins are too large"},
  };
  TWindow W;
  FillLines(*W, 3);
  TPreviewRun Run;
  W->RunPdfPreviewWindow = Run.Hook(W);
  W->DisplayFormat->setCurrentIndex(0);  // inches
  for (const TCase& C : Cases) {
    W->prLeft->setValue(C.Left);
    W->prRight->setValue(C.Right);
    W->prTop->setValue(C.Top);
    W->prBottom->setValue(C.Bottom);
    W.Boxes.clear();
    W->PreviewPDFClick();
    ASSERT_EQ(W.Boxes.size(), 1u) << C.Message;
    EXPECT_EQ(W.Boxes[0].Text, C.Message);
    EXPECT_EQ(Run.Shown, 0) << C.Message;
  }
}

// The names in a folder, with each file's bytes.
std::map<std::string, std::string> Listing(const std::string& Folder) {
  std::map<std::string, std::string> Names;
  if (!std::filesystem::is_directory(Folder))
    return Names;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    Names[Entry.path().string()] =
        Entry.is_regular_file() ? ReadFileBytes(Entry.path().string()) : "";
  return Names;
}

// A folder no one may write in for as long as it lives: not even the superuser, for whom the
// folder is also made immutable.
class TReadOnlyFolder {
public:
  explicit TReadOnlyFolder(std::string Folder) : FFolder(std::move(Folder)) {
    ::chmod(FFolder.c_str(), 0555);
    if (::geteuid() == 0 && !FindTool("chattr").empty())
      FImmutable = RunTool({"chattr", "+i", FFolder}).ExitCode == 0;
  }
  ~TReadOnlyFolder() {
    if (FImmutable)
      RunTool({"chattr", "-i", FFolder});
    ::chmod(FFolder.c_str(), 0755);
  }
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

private:
  std::string FFolder;
  bool FImmutable = false;
};

TEST(PdfPreview, NothingIsWrittenAndANewPdfInTheCurrentFolderSurvives) {
  // The temporary folder is the test's own, so that every file made there shows.
  TempDir Temporary;
  TScopedEnvironment Environment;
  Environment.Set("TMPDIR", Temporary.Path());
  TempDir Current;
  const std::string Precious = "%PDF-1.4 the user's own file\n";
  WriteFileBytes(Current.File("NewPdf.pdf"), Precious);
  for (const bool ReadOnly : {false, true}) {
    SCOPED_TRACE(ReadOnly ? "read-only current folder" : "current folder");
    TWindow W;
    FillLines(*W, 80);
    SetUpExtras(W);
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Current.Path())));
    std::optional<TReadOnlyFolder> Locked;
    if (ReadOnly) {
      Locked.emplace(Current.Path());
      if (std::FILE* Probe = std::fopen(Current.File("probe").c_str(), "w")) {
        std::fclose(Probe);
        std::remove(Current.File("probe").c_str());
        GTEST_SKIP() << "the current folder cannot be made read-only here";
      }
    }
    const auto CurrentBefore = Listing(Current.Path());
    const auto TemporaryBefore = Listing(Temporary.Path());
    const auto DocumentsBefore = Listing(W->FDocumentFolder);
    TPreviewRun Run;
    TMVFakePrinter& Printer = W.Printer;
    Printer.KeepImages = false;
    Run.Inside = [&](TPdfFrm& Window) {
      // The sheets print from the window on the main window's printer.
      QTest::mouseClick(Window.PrintButton, Qt::LeftButton);
    };
    W->RunPdfPreviewWindow = Run.Hook(W);
    W->PreviewPDFClick();
    ASSERT_EQ(Run.Shown, 1);
    EXPECT_EQ(Run.Pages, 2);
    EXPECT_TRUE(Run.PrintEnabled);
    EXPECT_EQ(Printer.Sheets.size(), 2u);
    EXPECT_EQ(Listing(Current.Path()), CurrentBefore);
    EXPECT_EQ(Listing(Temporary.Path()), TemporaryBefore);
    EXPECT_EQ(Listing(W->FDocumentFolder), DocumentsBefore);
    EXPECT_EQ(ReadFileBytes(Current.File("NewPdf.pdf")), Precious);
    EXPECT_EQ(W.Asked, 0);  // "Exit" asks for no file
    EXPECT_TRUE(W.Boxes.empty());
  }
}

TEST(PdfPreview, WithoutAnInstalledPrinterPrintingIsDisabled) {
  TWindow W;
  W.Printer.IsInstalled = false;
  FillLines(*W, 3);
  TPreviewRun Run;
  W->RunPdfPreviewWindow = Run.Hook(W);
  W->PreviewPDFClick();
  ASSERT_EQ(Run.Shown, 1);
  EXPECT_FALSE(Run.PrintEnabled);
}

// Embedded controls are drawn as their pictures: a text field's text shows on the sheet.
TEST(PdfPreview, EmbeddedControlsShowAsPictures) {
  TWindow W;
  FillLines(*W, 3);
  TPreviewRun Plain;
  W->RunPdfPreviewWindow = Plain.Hook(W);
  W->PreviewPDFClick();
  auto* Button = W.Find<QToolButton>("bsSkinSpeedButton19");  // "Text Field"
  ASSERT_NE(Button, nullptr);
  Button->click();
  QApplication::processEvents();
  QLineEdit* Line = nullptr;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount() && !Line; ++I)
    if (auto* Item = dynamic_cast<TMVControlItemInfo*>(Data.GetItem(I)))
      if (auto* Field = dynamic_cast<TMVFormControl*>(Item->Control.get()))
        Line = qobject_cast<QLineEdit*>(Field->Control().Widget());
  ASSERT_NE(Line, nullptr);
  QTest::keyClicks(Line, "WWWWWWWW");
  QApplication::processEvents();
  TPreviewRun WithField;
  W->RunPdfPreviewWindow = WithField.Hook(W);
  W->PreviewPDFClick();
  ASSERT_EQ(WithField.Shown, 1);
  auto Dark = [](const QImage& Image) {
    return FindInk(
               Image,
               [](const QColor& C) { return C.red() < 110 && C.green() < 110 && C.blue() < 110; })
        .Count;
  };
  // Eight capital W's add well over a hundred dark pixels to the three short lines.
  EXPECT_GT(Dark(WithField.FirstSheet), Dark(Plain.FirstSheet) + 100);
}

// "PDF" closes the window and runs the export, which asks for the file; the exported first
// page rendered at 96 dpi has its header, footer, watermark and body where the preview's
// first sheet has them.
TEST(PdfPreview, PdfRunsTheExportWhosePageMatchesTheSheet) {
  MVX_REQUIRE_TOOL("pdftoppm");
  MVX_REQUIRE_TOOL("pdfinfo");
  TWindow W;
  FillLines(*W, 80);
  SetUpExtras(W);
  TempDir Dir;
  W.AnswerFileName = Dir.File("out.pdf");
  TPreviewRun Run;
  Run.Close = &TPdfFrm::PdfButton;
  W->RunPdfPreviewWindow = Run.Hook(W);
  W->PreviewPDFClick();
  ASSERT_EQ(Run.Shown, 1);
  EXPECT_EQ(W.Asked, 1);
  ASSERT_TRUE(std::filesystem::exists(Dir.File("out.pdf")));
  const ToolResult Info = RunTool({"pdfinfo", Dir.File("out.pdf")});
  EXPECT_NE(Info.Output.find("Pages:           " + std::to_string(Run.Pages)), std::string::npos)
      << Info.Output;

  const ToolResult Rendered = RunTool({"pdftoppm", "-r", "96", "-f", "1", "-l", "1", "-png",
                                       "-singlefile", Dir.File("out.pdf"), Dir.File("page")});
  ASSERT_EQ(Rendered.ExitCode, 0) << Rendered.Errors;
  const QImage Exported(QString::fromStdString(Dir.File("page.png")));
  const QImage& Sheet = Run.FirstSheet;
  ASSERT_EQ(Exported.size(), Sheet.size());

  const TLineBoxes Want = InkBoxes(Exported), Got = InkBoxes(Sheet);
  const double Width = Sheet.width(), Height = Sheet.height();
  // Edges in sheet pixels; the right edge of the header and footer text gets more room, as the
  // screen's text is set with its own advances, a little wider than the PDF's.
  auto ExpectNear = [&](const TBox& A, const TBox& B, const char* What, double RightSlack) {
    ASSERT_TRUE(A.Found() && B.Found()) << What;
    EXPECT_NEAR(A.X0 * Width, B.X0 * Width, 2) << What << " " << A << " " << B;
    EXPECT_NEAR(A.X1 * Width, B.X1 * Width, RightSlack) << What << " " << A << " " << B;
    EXPECT_NEAR(A.Y0 * Height, B.Y0 * Height, 2) << What << " " << A << " " << B;
    EXPECT_NEAR(A.Y1 * Height, B.Y1 * Height, 2) << What << " " << A << " " << B;
  };
  ExpectNear(Got.Header, Want.Header, "header", 6);
  ExpectNear(Got.Footer, Want.Footer, "footer", 4);
  ExpectNear(Got.First, Want.First, "upper body", 2);
  ExpectNear(Got.Last, Want.Last, "lower body", 2);
  // The watermark, right of the body's lines (whose edges are grey too): the same centre and
  // slope; the PDF sets it in its own face, so its size is not compared.
  const int Right = int(std::max(Got.First.X1, Got.Last.X1) * Width) + 10;
  const QImage SheetRest = Sheet.copy(Right, 0, Sheet.width() - Right, Sheet.height());
  const QImage ExportedRest = Exported.copy(Right, 0, Exported.width() - Right, Exported.height());
  const TInk SheetMark = FindInk(SheetRest, IsGrey), ExportedMark = FindInk(ExportedRest, IsGrey);
  ASSERT_GT(SheetMark.Count, 100);
  ASSERT_GT(ExportedMark.Count, 100);
  EXPECT_NEAR(SheetMark.Box.MidX() * SheetRest.width(), ExportedMark.Box.MidX() * SheetRest.width(),
              2)
      << SheetMark.Box << " " << ExportedMark.Box;
  EXPECT_NEAR(SheetMark.Box.MidY() * Height, ExportedMark.Box.MidY() * Height, 2)
      << SheetMark.Box << " " << ExportedMark.Box;
  EXPECT_NEAR(SheetMark.Angle, ExportedMark.Angle, 4);
}

// Real documents (tables, a picture, notes) opened from RTF: every page of the preview has its
// ink in the rows and columns where the exported page rendered at 96 dpi has it.
TEST(PdfPreview, OpenedDocumentsPreviewAsTheyExport) {
  MVX_REQUIRE_TOOL("pdftoppm");
  const std::string Corpus = CorpusDir() + "/rtf-pandoc/";
  if (!std::filesystem::is_directory(Corpus))
    GTEST_SKIP() << "no corpus at " << Corpus;
  for (const char* Name : {"table_simple.rtf", "image.rtf", "footnote.rtf", "table_nested.rtf"}) {
    SCOPED_TRACE(Name);
    TWindow W;
    W.AnswerFileName = Corpus + Name;
    W->FShowOpenWindow = true;
    ASSERT_TRUE(W->Open1Click());
    TempDir Dir;
    W.AnswerFileName = Dir.File("out.pdf");
    std::vector<QImage> Sheets;
    TPreviewRun Run;
    Run.Close = &TPdfFrm::PdfButton;
    Run.Inside = [&](TPdfFrm& Window) {
      for (int32_t Page = 1; Page <= Window.PrintPreview->TotalPages(); ++Page)
        Sheets.push_back(Window.PrintPreview->RenderSheet(Page, 96));
    };
    W->RunPdfPreviewWindow = Run.Hook(W);
    W->PreviewPDFClick();
    ASSERT_EQ(Run.Shown, 1);
    ASSERT_GE(Sheets.size(), 1u);
    const ToolResult Rendered =
        RunTool({"pdftoppm", "-r", "96", "-png", Dir.File("out.pdf"), Dir.File("page")});
    ASSERT_EQ(Rendered.ExitCode, 0) << Rendered.Errors;
    for (size_t Page = 0; Page < Sheets.size(); ++Page) {
      // pdftoppm numbers its pictures with as many digits as the last page's number has.
      const std::string Number = std::to_string(Page + 1);
      const std::string Digits = std::to_string(Sheets.size());
      const QImage Exported(QString::fromStdString(
          Dir.File("page-" + std::string(Digits.size() - Number.size(), '0') + Number + ".png")));
      ASSERT_EQ(Exported.size(), Sheets[Page].size()) << "page " << Number;
      // Rows and columns with dark ink on one and none within a pixel on the other.
      auto Profile = [](const QImage& Image, bool Rows) {
        std::vector<bool> Inked(size_t(Rows ? Image.height() : Image.width()), false);
        for (int Y = 0; Y < Image.height(); ++Y)
          for (int X = 0; X < Image.width(); ++X)
            if (qGray(Image.pixel(X, Y)) < 128)
              Inked[size_t(Rows ? Y : X)] = true;
        return Inked;
      };
      for (const bool Rows : {true, false}) {
        const std::vector<bool> A = Profile(Sheets[Page], Rows), B = Profile(Exported, Rows);
        auto Near = [](const std::vector<bool>& V, size_t I) {
          return V[I] || (I > 0 && V[I - 1]) || (I + 1 < V.size() && V[I + 1]);
        };
        int Inked = 0, Apart = 0;
        for (size_t I = 0; I < A.size(); ++I) {
          Inked += A[I] || B[I];
          Apart += (A[I] && !Near(B, I)) || (B[I] && !Near(A, I));
        }
        EXPECT_GT(Inked, 0) << "page " << Number;
        EXPECT_LE(Apart, Inked / 50) << "page " << Number << (Rows ? " rows" : " columns") << ": "
                                     << Apart << " of " << Inked << " apart";
      }
    }
  }
}

}  // namespace
}  // namespace mvx::test
