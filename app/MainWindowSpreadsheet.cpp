// The main window's side of the spreadsheet window: showing it, and opening ".xls" files in it.
#include "app/MainWindow.h"
#include "app/ui/Spreadsheet.h"

namespace mvx::app {
namespace {
TfrmSpreadsheet* Window(QMainWindow* Form) { return static_cast<TfrmSpreadsheet*>(Form); }
}  // namespace

void TForm1::ShowSpreadsheet() {
  if (!frmSpreadsheet) {
    auto* Form = new TfrmSpreadsheet(this);
    Form->setWindowFlag(Qt::Window);
    Form->DocumentFolder = FDocumentFolder;
    Form->OnSendToEditor = [this](const std::string& Text) { MarrowViewEdit1.InsertText(Text, false); };
    Form->OnUnitConverter = [this] { OpenUnitConverter(true); };
    frmSpreadsheet = Form;
    // Centred on the main window.
    Form->move(geometry().center() - Form->rect().center());
  }
  frmSpreadsheet->show();
  frmSpreadsheet->raise();
  frmSpreadsheet->activateWindow();
}

bool TForm1::OpenSpreadsheet(const std::string& File) {
  ShowSpreadsheet();
  return Window(frmSpreadsheet)->LoadFromFile(File);
}

bool TForm1::SpreadsheetCloseQuery() { return !frmSpreadsheet || Window(frmSpreadsheet)->QuerySaveChanges(); }

}  // namespace mvx::app
