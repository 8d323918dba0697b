// The main window's delimited data import: the wizard, the table built from its file and the
// insertion at the caret.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QFileDialog>

#include <memory>
#include <new>
#include <string>

#include "app/actions/StyleConversions.h"
#include "app/ui/DelimitedImport.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/model/FontInfo.h"
#include "engine/tables/TableItem.h"
#include "formats/delimited/DelimitedTable.h"
#include "platform/Exception.h"

namespace mvx::app {

void TForm1::LendOpenWindow(TfrmImport& Wizard) {
  Wizard.OpenWindow = OpenFrm.get();
  Wizard.RunFileWindow = [this](QFileDialog& Window) { return RunWindow(Window); };
  OpenFrm->PersonalFolder = FDocumentFolder;
  std::string Folder = FLastOpenFolder.empty() ? FDocumentFolder : FLastOpenFolder;
  while (Folder.size() > 1 && Folder.back() == '/')
    Folder.pop_back();
  OpenFrm->SetListFolder(Folder);
}

bool TForm1::BtnInsCsvClick() {
  // Steps 1 and 4: the wizard borrows the Open window and gives it back with its own filter
  // and an empty name.
  TfrmImport Wizard(this);
  LendOpenWindow(Wizard);

  // Step 2.
  const int Result = RunImportWindow ? RunImportWindow(Wizard) : Wizard.exec();
  if (Result != QDialog::Accepted || Wizard.FileName.empty())
    return false;

  // Step 3: the whole table first; the document changes only once it is there.
  Wizard.ClearPreview();
  const std::string File = Wizard.FileName;
  std::unique_ptr<TMVTableItemInfo> Table;
  std::string Reason;
  try {
    const std::string Bytes = mvx::ReadDelimitedFile(File);
    mvx::TDelimitedTableTarget Target;
    Target.Document = &MarrowViewEdit1.GetInnermostEditor().EditData();
    Target.UnicodeTextStyleNo = [this] {
      return TextStyleLike(MVStyle1, 0, [](TFontInfo& Font) { Font.SetUnicode(true); });
    };
    Table = mvx::BuildDelimitedTable(Bytes, Wizard.ParseCSV, Wizard.SkipHeaderRow->isChecked(),
                                     Wizard.LineCount, Wizard.PreviewedSize, Target);
  } catch (const Exception& Error) {
    Reason = Error.Message();
  } catch (const std::bad_alloc&) {
    Reason = "there is not enough memory for the table";
  }
  if (Table) {
    if (MarrowViewEdit1.InsertItem("Table", std::move(Table)))
      return true;
    Reason = "the table cannot be inserted here";
  }
  const QString Text = "The delimited file cannot be imported.\n\n" + QString::fromStdString(File) +
                       ":\n" + QString::fromUtf8(Reason.data(), qsizetype(Reason.size()));
  SkinMessageBox(this, Text, TLanguageTables::Instance().S(226), QMessageBox::Ok,
                 QMessageBox::Critical);
  return false;
}

}  // namespace mvx::app
