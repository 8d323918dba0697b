// TForm1's quick file converter: opening it with the main window's PDF margins and folder.
#include "app/MainWindow.h"

#include <QDoubleSpinBox>

#include <algorithm>
#include <memory>

#include "app/convert/QCFrm.h"

namespace mvx::app {

void TForm1::QuickFileConverterClick() {
  // The converter's PDF pages have the margins of the margin boxes, in screen pixels.
  const auto Margin = [this](const QDoubleSpinBox* Box) {
    return Box == nullptr ? 0 : MMToScreenPixels(DisplayUnitsToMM(Box->value()));
  };
  TQCSetup Setup;
  Setup.PdfMarginLeft = Margin(prLeft);
  Setup.PdfMarginTop = std::max(Margin(prTop), 0);
  Setup.PdfMarginRight = Margin(prRight);
  Setup.PdfMarginBottom = Margin(prBottom);
  Setup.LeftMargin = MarrowViewEdit1.LeftMargin();
  Setup.RightMargin = MarrowViewEdit1.RightMargin();
  Setup.TopMargin = MarrowViewEdit1.TopMargin();
  Setup.BottomMargin = MarrowViewEdit1.BottomMargin();
  Setup.Folder = FDocumentFolder;
  Setup.MakerWebSite = FSettings.MakerWebSite;
  // Freed when it closes, however its modal loop ends.
  const auto Window = std::make_unique<TQCFrm>(Setup, this);
  if (RunConverter)
    RunConverter(*Window);
  else
    Window->exec();
}

}  // namespace mvx::app
