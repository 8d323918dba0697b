// TForm1's tool windows: the scratch pads, the unit converter and the picture resize dialog.
#include "app/MainWindow.h"

#include "app/ui/ImageResize.h"
#include "app/ui/ScratchPads.h"
#include "app/ui/Spreadsheet.h"
#include "app/ui/UnitConverter.h"

namespace mvx::app {

void TForm1::ScratchPadsClick() {
  if (ScratchPad == nullptr) {
    ScratchPad = new TScratchPad(FDocumentFolder, this);
    // The pads belong to the user's documents; "Load" starts there as well.
  }
  ScratchPad->show();
  ScratchPad->raise();
  ScratchPad->activateWindow();
}

void TForm1::UnitConverterClick() {
  OpenUnitConverter(false);
}

void TForm1::OpenUnitConverter(bool ToSpreadsheet) {
  if (CvrtFrm == nullptr) {
    CvrtFrm = new TCvrtFrm(FSettingsUsable ? FSettingsFolder + "MVX.ini" : std::string(), this);
    CvrtFrm->OnPasteToEditor = [this](const std::string& Text) {
      MarrowViewEdit1.InsertText(Text, false);
    };
  }
  // The spreadsheet's transfer writes into its active cell, as a number with two decimals.
  CvrtFrm->OnPasteToSpreadsheet = [this](const std::string& Text) {
    if (auto* Sheet = static_cast<TfrmSpreadsheet*>(frmSpreadsheet)) {
      const TSpreadRange Active = Sheet->Selection();
      Sheet->SetCell(Active.Left, Active.Top, Text, -1, 4);
    }
  };
  CvrtFrm->SetTarget(ToSpreadsheet ? ctSpreadsheet : ctEditor);
  if (UnitConverterHook) {
    CvrtFrm->show();
    UnitConverterHook(*CvrtFrm);
    CvrtFrm->hide();
    return;
  }
  CvrtFrm->exec();
}

bool TForm1::ResizePicture(QImage& Picture) {
  if (fResize == nullptr)
    fResize = new TfResize(this);
  return fResize->Execute(Picture, FBarColor);
}

}  // namespace mvx::app
