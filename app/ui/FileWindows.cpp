#include "app/ui/FileWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace mvx::app {

TSaveFrm::TSaveFrm(QWidget* Parent) : QFileDialog(Parent) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setObjectName("SaveFrm");
  setWindowTitle("Save as ...");
  ComboBox1 = findChild<QComboBox*>("fileTypeCombo");
  FileNameEdit = findChild<QLineEdit*>("fileNameEdit");
  pwcb = new QCheckBox("Password?", this);
  pwedit = new QLineEdit(this);
}

void TSaveFrm::SetTypes(const QStringList& Texts) { setNameFilters(Texts); }
int TSaveFrm::TypePosition() const { return ComboBox1 ? ComboBox1->currentIndex() : -1; }
void TSaveFrm::SetListFolder(const std::string& Folder) { setDirectory(QString::fromStdString(Folder)); }
std::string TSaveFrm::ListFolder() const { return directory().absolutePath().toStdString(); }
void TSaveFrm::SetListFilter(const std::string&) {}
void TSaveFrm::SetFileName(const std::string& Name) { selectFile(QString::fromStdString(Name)); }
int TSaveFrm::ShowModal() { return exec(); }
void TSaveFrm::accept() { QFileDialog::accept(); }
void TSaveFrm::showEvent(QShowEvent* Event) { QFileDialog::showEvent(Event); }

TOpenFrm::TOpenFrm(QWidget* Parent) : QFileDialog(Parent) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setObjectName("OpenFrm");
  setWindowTitle("Open File ...");
  ComboBox1 = findChild<QComboBox*>("fileTypeCombo");
  FileNameEdit = findChild<QLineEdit*>("fileNameEdit");
  newwin = new QCheckBox("Open in new Window", this);
}

void TOpenFrm::SetListFolder(const std::string& Folder) { setDirectory(QString::fromStdString(Folder)); }
std::string TOpenFrm::ListFolder() const { return directory().absolutePath().toStdString(); }
int TOpenFrm::ShowModal() { return exec(); }
void TOpenFrm::accept() { QFileDialog::accept(); }
void TOpenFrm::showEvent(QShowEvent* Event) { QFileDialog::showEvent(Event); }

}  // namespace mvx::app
