// The main window's PDF preview: the export's pages drawn on sheets and shown in the "Pdf
// Preview" window, from which they print or become the PDF.
#include "app/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "app/export/PdfExport.h"
#include "app/preview/PdfPreview.h"
#include "app/preview/SheetPreview.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/ReportHelper.h"

namespace mvx::app {

namespace {

// The hourglass, the gauge and the borrowed preview canvas are given back however the
// drawing ends.
class TPreviewDrawing {
public:
  TPreviewDrawing(TForm1& Form, QProgressBar& Gauge, int32_t Pages)
      : FForm(Form), FGauge(Gauge), FCancelled(std::move(Form.PdfCancelled)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No writer stands behind the preview: nothing cancels its extras.
    FForm.PdfCancelled = nullptr;
    FGauge.setRange(0, Pages);
    FGauge.setValue(0);
    FGauge.show();
  }
  ~TPreviewDrawing() {
    FForm.FPreviewCanvas = nullptr;
    FForm.FPreviewSheet = TRect{};
    FForm.PdfCancelled = std::move(FCancelled);
    FGauge.hide();
    FGauge.setValue(0);
    FGauge.setMaximum(100);
    QApplication::restoreOverrideCursor();
  }
  TPreviewDrawing(const TPreviewDrawing&) = delete;
  TPreviewDrawing& operator=(const TPreviewDrawing&) = delete;

private:
  TForm1& FForm;
  QProgressBar& FGauge;
  std::function<bool()> FCancelled;
};

}  // namespace

void TForm1::PreviewPDFClick() {
  // The export's settings, less what only a written file has.
  TPdfExportSettings Settings = PdfExportSettings();
  Settings.FileName.clear();
  Settings.ProtectionEnabled = false;
  Settings.OwnerPassword.clear();
  Settings.UserPassword.clear();
  Settings.AutoLaunch = false;
  auto Box = [this](const std::string& Text) {
    SkinMessageBox(this, QString::fromStdString(Text), TLanguageTables::Instance().S(226),
                   QMessageBox::Ok);
  };
  if (const std::string Margins = PdfMarginsMessage(Settings); !Margins.empty()) {
    Box(Margins);
    return;
  }

  // The pages as the export paginates them; the layout needs no writer and no file.
  std::string Failure;
  std::unique_ptr<TMVReportHelper> Helper;
  try {
    Helper = LayOutForPdf(MarrowViewEdit1.MVData(), MVStyle1, MarrowViewEdit1.Color(), Settings,
                          Failure);
  } catch (const std::exception& Error) {
    Failure = Error.what();
  }
  if (!Helper) {
    Box(Failure.empty() ? std::string("Failed to load from stream") : Failure);
    return;
  }
  const TPdfPageGeometry Geometry = PdfPageGeometry(Settings);
  FPdfPage = nullptr;
  FPdfMarginLeft = Geometry.TextArea.Left;
  FPdfMarginTop = Geometry.TextArea.Top;
  FPdfAreaWidth = Geometry.TextArea.Width();
  FPdfAreaHeight = Geometry.TextArea.Height();
  // An empty document is one blank page, as in the export.
  const int32_t Pages = std::max<int32_t>(Helper->GetPagesCount(), 1);
  FPdfPagesCount = Pages;

  TPdfFrm Window(this);
  Window.Printer = &Print().Printer();
  TSheetPreview& Preview = *Window.PrintPreview;
  // Canvas units at 96 to the inch become hundredths of an inch.
  Preview.SetPaperSize(int32_t(Geometry.Width * 100 / PdfCanvasResolution),
                       int32_t(Geometry.Height * 100 / PdfCanvasResolution));
  {
    TPreviewDrawing Drawing(*this, *bsSkinGauge1, Pages);
    // Controls are drawn as their pictures; links and checkpoints are not the preview's.
    Helper->OnPrintComponent =
        [this](TCustomMVPrint&, IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage,
               TCustomMainPtblMVData&) { MVPrint1PrintComponent(PrintMe, ComponentImage); };
    Helper->OnDrawHyperlink = nullptr;
    Helper->OnDrawCheckpoint = nullptr;
    Preview.BeginDoc();
    for (int32_t Index = 0; Index < Pages; ++Index) {
      bsSkinGauge1->setValue(Index);
      bsSkinGauge1->repaint();
      TCanvas& Sheet = Preview.NewPage();
      FPreviewCanvas = &Sheet;
      FPreviewSheet = TRect{0, 0, Geometry.Width, Geometry.Height};
      try {
        if (Index < Helper->GetPagesCount())
          Helper->DrawPageAt(FPdfMarginLeft, FPdfMarginTop, Index + 1, Sheet, false,
                             FPdfAreaHeight);
        DrawPreviewPageExtras(Index + 1);
      } catch (...) {
        // The page stays as far as it was drawn; later pages print their controls' own
        // pictures.
        Helper->OnPrintComponent = nullptr;
      }
    }
    Preview.EndDoc();
    Helper->OnPrintComponent = nullptr;
  }

  Window.ZoomComboBox->setItemText(7, TLanguageTables::Instance().S(555));
  Window.ZoomComboBox->setItemText(8, TLanguageTables::Instance().S(556));
  Window.PrintPreviewChange();
  const int Result = RunPdfPreviewWindow ? RunPdfPreviewWindow(Window) : Window.exec();
  Helper.reset();
  if (Result == TPdfFrm::ResultCreatePdf)
    ConvertoPDF1Click();
}

}  // namespace mvx::app
