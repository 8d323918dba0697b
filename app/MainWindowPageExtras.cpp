// The main window's headers, footers and watermarks: what it adds to every exported, previewed
// and printed page, and the watermark controls of the Settings page.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/PageExtras.h"
#include "engine/layout/PrintComponent.h"
#include "pdf/PDFPage.h"
#include "platform/Exception.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Picture.h"

namespace mvx::app {

namespace {

// The positions of WaterMarkGroup.
constexpr int WatermarkNone = 0;
constexpr int WatermarkText = 1;
constexpr int WatermarkImage = 2;

}  // namespace

// WaterMarkText must exist before this runs, since it is used here but not created. The widgets
// made here are children of Parent, which deletes them. If Parent's layout is not a grid, they are
// still created and connected but get no place in a layout.
void TForm1::CreateWatermarkControls(QWidget* Parent) {
  WaterMarkImage = std::make_shared<TPicture>();
  WaterMarkText->setMaxLength(20);
  WaterMarkText->setToolTip("Maximum of 20 characters");
  WaterMarkGroup = new QComboBox(Parent);
  WaterMarkGroup->setObjectName("WaterMarkGroup");
  // The order must match WatermarkNone, WatermarkText and WatermarkImage, because the drawing
  // methods compare currentIndex() with those constants: "Image" is third, so its index is 2.
  WaterMarkGroup->addItems({"None", "Text", "Image"});
  WaterMarkGroup->setCurrentIndex(WatermarkNone);
  AngledWatermarks = new QCheckBox("Angled", Parent);
  AngledWatermarks->setObjectName("AngledWatermarks");
  auto Button = [Parent](const char* Name, const char* Text) {
    auto* B = new QToolButton(Parent);
    B->setObjectName(Name);
    B->setText(Text);
    B->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return B;
  };
  bsSkinSpeedButton30 = Button("bsSkinSpeedButton30", "Load Watermark Image");
  bsSkinSpeedButton31 = Button("bsSkinSpeedButton31", "Clear Watermark Image");
  if (auto* Grid = qobject_cast<QGridLayout*>(Parent->layout())) {
    Grid->addWidget(WaterMarkGroup, 3, 2);
    Grid->addWidget(AngledWatermarks, 3, 3);
    Grid->addWidget(bsSkinSpeedButton30, 3, 4);
    Grid->addWidget(bsSkinSpeedButton31, 3, 5);
  }
  connect(bsSkinSpeedButton30, &QToolButton::clicked, this, [this] { bsSkinSpeedButton30Click(); });
  connect(bsSkinSpeedButton31, &QToolButton::clicked, this, [this] { bsSkinSpeedButton31Click(); });
}

// ---- The picture ------------------------------------------------------------------------------

TGraphic* TForm1::WatermarkPicture() {
  // The picture is loaded on demand and kept until the path changes, so drawing many pages reads
  // the file once. Only the paths are compared, not the file's contents.
  if (FWatermarkImageFile != FWatermarkImageSource) {
    // Recorded before the load, so a file that fails is not tried again for each page.
    FWatermarkImageSource = FWatermarkImageFile;
    // With an empty path nothing is loaded below, so this is what removes the previous picture.
    WaterMarkImage->TakeGraphic(nullptr);
    if (!FWatermarkImageFile.empty()) {
      try {
        WaterMarkImage->LoadFromFile(FWatermarkImageFile);
      } catch (const Exception&) {
        WaterMarkImage->TakeGraphic(nullptr);
      } catch (const std::exception&) {
        WaterMarkImage->TakeGraphic(nullptr);
      }
    }
  }
  TGraphic* Graphic = WaterMarkImage->Graphic();
  return Graphic && !Graphic->Empty() ? Graphic : nullptr;
}

// Loads the chosen picture at once through WatermarkPicture(), so a bad file is found here rather
// than while pages are drawn.
void TForm1::bsSkinSpeedButton30Click() {
  if (FWatermarkImageFolder.isEmpty())
    FWatermarkImageFolder = QString::fromStdString(FDocumentFolder);
  QString File;
  // AskWatermarkImage, when set, takes the place of the file dialog. A cancelled dialog gives an
  // empty name, which leaves the current picture as it was.
  const bool Chosen = AskWatermarkImage ? AskWatermarkImage(FWatermarkImageFolder, File) : [&] {
    File = QFileDialog::getOpenFileName(
        this, "Load Watermark Image", FWatermarkImageFolder,
        "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.ico *.emf *.wmf);;All files (*)");
    return !File.isEmpty();
  }();
  if (!Chosen || File.isEmpty())
    return;
  FWatermarkImageFolder = QFileInfo(File).absolutePath();
  FWatermarkImageFile = File.toStdString();
  // A picture that cannot be loaded leaves neither picture nor path, and no message.
  if (!WatermarkPicture())
    FWatermarkImageFile.clear();
  // After a failed load this empties the remembered path too, so choosing the same file again
  // makes a fresh attempt.
  FWatermarkImageSource = FWatermarkImageFile;
}

void TForm1::bsSkinSpeedButton31Click() {
  FWatermarkImageFile.clear();
  FWatermarkImageSource.clear();
  WaterMarkImage->TakeGraphic(nullptr);
}

// ---- Drawing ----------------------------------------------------------------------------------

TRect TForm1::PdfTextArea() const {
  // The report's pages are drawn from the top margin down, FPdfAreaHeight high: the footer
  // goes below that, into the bottom margin.
  return TRect{FPdfMarginLeft, FPdfMarginTop, FPdfMarginLeft + FPdfAreaWidth,
               FPdfMarginTop + FPdfAreaHeight};
}

// With ToPdf set, the text goes to FPdfPage, and Canvas and Rect are ignored. The calls need the
// mvx::app:: prefix because this member hides the namespace functions of the same name.
void TForm1::DoText(TCanvas* Canvas, const TRect& Rect, bool ToPdf) {
  const std::string Text = WaterMarkText->text().toStdString();
  if (Text.empty())
    return;
  const bool Angled = AngledWatermarks->isChecked();
  if (ToPdf) {
    if (FPdfPage)
      mvx::app::DoText(*FPdfPage, Text, Angled);
    return;
  }
  if (Canvas)
    mvx::app::DoText(*Canvas, Rect, Text, Angled);
}

void TForm1::DoImage(TCanvas& Canvas, const TRect& Rect) {
  if (TGraphic* Picture = WatermarkPicture())
    mvx::app::DoImage(Canvas, Rect, *Picture);
}

void TForm1::DrawPdfPageExtras(int PageNo) {
  if (!FPdfPage || (PdfCancelled && PdfCancelled()))
    return;
  // Headers and footers are placed relative to the text area, the watermark relative to the whole
  // sheet. With margins of 40 left and 50 top and an area of 500 by 700, the text area is 40, 50,
  // 540, 750.
  const TPdfPageContext Context{*FPdfPage, PdfTextArea(), PageNo, FPdfPagesCount};
  DrawHeaderFooterBlock(FHeaderFooterSettings, true, Context);
  DrawHeaderFooterBlock(FHeaderFooterSettings, false, Context);
  const TRect Sheet{0, 0, FPdfPage->GetWidth(), FPdfPage->GetHeight()};
  switch (WaterMarkGroup->currentIndex()) {
  case WatermarkText:
    // The canvas may be null here, as the PDF branch of DoText does not use it; the image case
    // below has to check it.
    DoText(FPdfPage->Canvas(), Sheet, true);
    break;
  case WatermarkImage:
    if (TCanvas* Canvas = FPdfPage->Canvas())
      DoImage(*Canvas, Sheet);
    break;
  default:
    break;
  }
}

void TForm1::DrawPreviewPageExtras(int PageNo) {
  if (!FPreviewCanvas || (PdfCancelled && PdfCancelled()))
    return;
  const TPreviewPageContext Context{*FPreviewCanvas, PdfTextArea(), PageNo, FPdfPagesCount};
  DrawHeaderFooterBlock(FHeaderFooterSettings, true, Context);
  DrawHeaderFooterBlock(FHeaderFooterSettings, false, Context);
  // The preview's paper is the PDF page's when the preview does not say otherwise.
  TRect Sheet = FPreviewSheet;
  // Without a PDF page to measure, an empty preview sheet stays empty and is passed on as it is.
  if (Sheet.IsEmpty() && FPdfPage)
    Sheet = TRect{0, 0, FPdfPage->GetWidth(), FPdfPage->GetHeight()};
  switch (WaterMarkGroup->currentIndex()) {
  case WatermarkText:
    DoText(FPreviewCanvas, Sheet, false);
    break;
  case WatermarkImage:
    DoImage(*FPreviewCanvas, Sheet);
    break;
  default:
    break;
  }
}

// Printing takes its page count from Sender, not FPdfPagesCount, and does not consult
// PdfCancelled. Preview makes no difference to what is drawn.
void TForm1::MVPrint2PagePrepaint(TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas,
                                  bool Preview, const TRect& PageRect, const TRect& PrintAreaRect) {
  const TPrinterPageContext Context{Canvas, PrintAreaRect, PageNo, Sender.GetPagesCount()};
  DrawHeaderFooterBlock(FHeaderFooterSettings, true, Context);
  DrawHeaderFooterBlock(FHeaderFooterSettings, false, Context);
  switch (WaterMarkGroup->currentIndex()) {
  case WatermarkText:
    DoText(&Canvas, PageRect, false);
    break;
  case WatermarkImage:
    DoImage(Canvas, PageRect);
    break;
  default:
    break;
  }
}

}  // namespace mvx::app
