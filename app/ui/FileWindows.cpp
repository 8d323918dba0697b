#include "app/ui/FileWindows.h"

#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QProcess>
#include <QShowEvent>
#include <QStandardPaths>
#include <QUrl>

#include <array>

namespace mvx::app {
namespace {

constexpr int ConfirmTitle = 223;

struct TSaveType {
  const char* Text;
  const char* Extension;
};

// The Save window's positions; a position keeps its extension whatever text a caller shows.
constexpr std::array<TSaveType, 8> SaveTypes = {{
    {"Marrowlet Document (*.mvd)", ".mvd"},
    {"Compressed Marrowlet Documents (*.mvc)", ".mvc"},
    {"Richtext Files (*.rtf)", ".rtf"},
    {"Ansi Text Files (*.txt)", ".txt"},
    {"Unicode Text Files (*.txt)", ".txt"},
    {"XML Files (*.xml)", ".xml"},
    {"PDF Files (*.pdf)", ".pdf"},
    {"Palm DocBook (*.pdb)", ".pdb"},
}};
constexpr int CompressedPosition = 1;
constexpr int XmlPosition = 5;

struct TOpenType {
  const char* Text;
  const char* Masks;  // joined by ";"
};

constexpr std::array<TOpenType, 10> OpenTypes = {{
    {"Standard Formats",
     "*.mvd;*.rtf;*.txt;*.bat;*.ini;*.pas;*.inf;*.xml;*.xls;*.pdb;*.prc;*.mvc;*.cpp;*.csv;*.tab;"
     "*.htm;*.html;*.odt;*.odm;*.ott;*.sxw;*.stw;*.docx;*.dotx;*.wpd;*.wpt"},
    {"Marrowlet Documents", "*.mvd;*.mvc;*.xml"},
    {"Richtext Files (*.rtf)", "*.rtf"},
    {"Html Files (*.htm,*.html)", "*.htm;*.html"},
    {"Text Files ", "*.txt;*.bat;*.ini;*.pas;*.inf;*.cpp;*.csv;*.tab;*.dpk"},
    {"PDF Files (*.pdf)", "*.pdf"},
    {"OpenOffice (*.odt,*.ott,*.odm,*.sxw,*.stw)", "*.odt;*.odm;*.ott;*.sxw;*.stw"},
    {"MS Word 2007 (*.docx,*.dotx)", "*.docx;*.dotx"},
    {"WordPerfect (*.wpd,*.wpt)", "*.wpd;*.wpt"},
    {"Palm Database Doc (*.pdb,*.prc)", "*.pdb;*.prc"},
}};

QStringList SplitMasks(const QString& Masks) {
  QStringList Result;
  for (const QString& Mask : Masks.split(';', Qt::SkipEmptyParts)) {
    const QString Trimmed = Mask.trimmed();
    if (!Trimmed.isEmpty())
      Result << Trimmed;
  }
  return Result;
}

// The dialog's filter entry for a shown text and its position's masks: "Text (*.a *.b)". A
// mask list the text ends with is dropped first; the dialog reads only the one appended here,
// so the position's masks hold whatever the text says.
QString NameFilter(const QString& Text, const QStringList& Masks) {
  QString Label = Text.trimmed();
  if (Label.endsWith(')')) {
    const qsizetype Open = Label.lastIndexOf('(');
    if (Open >= 0)
      Label = Label.left(Open).trimmed();
  }
  return Label + " (" + Masks.join(' ') + ")";
}

// Name with its extension replaced by Extension (which starts with "."); a name without one gets
// it. A leading dot (".notes") names a file, it is no extension.
QString ChangeExtension(const QString& Name, const QString& Extension) {
  const qsizetype Base = Name.lastIndexOf('/') + 1;
  const qsizetype Dot = Name.lastIndexOf('.');
  if (Dot > Base)
    return Name.left(Dot) + Extension;
  return Name + Extension;
}

bool IsExistingFile(const QString& Path) {
  return !Path.isEmpty() && QFileInfo(Path).isFile();
}

// Desktop, documents, the file system root ("My Computer") and the personal folder.
void SetPlaces(QFileDialog& Dialog, const std::string& PersonalFolder) {
  QList<QUrl> Places;
  const auto Add = [&](const QString& Path) {
    if (Path.isEmpty())
      return;
    const QUrl Url = QUrl::fromLocalFile(QDir::cleanPath(Path));
    if (!Places.contains(Url))
      Places << Url;
  };
  Add(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  Add(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  Add("/");
  Add(QString::fromStdString(PersonalFolder));
  Dialog.setSidebarUrls(Places);
}


void AddRow(QFileDialog& Dialog, QWidget* Left, QWidget* Right) {
  auto* Grid = qobject_cast<QGridLayout*>(Dialog.layout());
  const int Row = Grid->rowCount();
  Grid->addWidget(Left, Row, 0);
  if (Right)
    Grid->addWidget(Right, Row, 1);
}

}  // namespace

// --- Both windows ---

TFileWindow::TFileWindow(QWidget* Parent, QFileDialog::AcceptMode Mode, const TCaptions& Captions)
    : QFileDialog(Parent) {
  setObjectName(Captions.Name);
  setAcceptMode(Mode);
  setOption(QFileDialog::DontUseNativeDialog, true);
  // Save asks about an existing file itself; Open reports a missing one itself.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  // Any name may be typed: Open reports a missing file itself rather than greying its button.
  setFileMode(QFileDialog::AnyFile);
  setViewMode(QFileDialog::List);
  ComboBox1 = findChild<QComboBox*>("fileTypeCombo");
  ComboBox1->setObjectName("ComboBox1");
  // A long list of masks must not make the window wider than the main window it sits on.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1->setMinimumContentsLength(30);
  FileNameEdit = findChild<QLineEdit*>("fileNameEdit");
  SetPlaces(*this, {});
  FModel = findChild<QFileSystemModel*>();
  setWindowTitle(Captions.Title);
  setLabelText(QFileDialog::LookIn, Captions.LookIn);
  setLabelText(QFileDialog::FileName, "File name:");
  setLabelText(QFileDialog::FileType, Captions.FileType);
  setLabelText(QFileDialog::Accept, Captions.Accept);
  setLabelText(QFileDialog::Reject, "Cancel");
}

void TFileWindow::SetListFolder(const std::string& Folder) {
  setDirectory(QString::fromStdString(Folder));
}

std::string TFileWindow::ListFolder() const {
  return directory().absolutePath().toStdString();
}

int TFileWindow::ShowModal() {
  return exec();
}

// --- The Save window ---

TSaveFrm::TSaveFrm(QWidget* Parent)
    : TFileWindow(Parent, QFileDialog::AcceptSave,
                  {"SaveFrm", "Save as ...", "Save in:", "Save as type:", "Save"}) {

  pwcb = new QCheckBox("Password?", this);
  pwcb->setObjectName("pwcb");
  pwedit = new QLineEdit(this);
  pwedit->setObjectName("pwedit");
  pwedit->setEchoMode(QLineEdit::Password);
  pwedit->setMaxLength(32);
  pwedit->setEnabled(false);
  AddRow(*this, pwcb, pwedit);
  pwcb->hide();
  pwedit->hide();

  SetTypes({});
  SetListFilter("*.mvd");
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TSaveFrm::ComboBox1CloseUp);
  connect(pwcb, &QCheckBox::toggled, this, &TSaveFrm::pwcbClick);
  connect(this, &QFileDialog::currentChanged, this, &TSaveFrm::ListCurrentChanged);
}

void TSaveFrm::SetTypes(const QStringList& Texts) {
  QStringList Filters;
  for (size_t Position = 0; Position < SaveTypes.size(); ++Position) {
    const bool Given = Position < size_t(Texts.size());
    if (!Given && !Texts.isEmpty())
      break;
    const QString Text = Given ? Texts[qsizetype(Position)] : QString(SaveTypes[Position].Text);
    // One entry is the PDF-only list, whatever its text.
    const QString Extension = Texts.size() == 1 ? ".pdf" : SaveTypes[Position].Extension;
    Filters << NameFilter(Text, {"*" + Extension});
  }
  // The dialog gives the name the first filter's extension and lists by it; callers set the
  // name and the list before or after the types, so both stay as they were.
  const QString Name = FileNameEdit->text();
  const QStringList Masks = FModel->nameFilters();
  FFilling = true;
  setNameFilters(Filters);
  FFilling = false;
  FileNameEdit->setText(Name);
  FModel->setNameFilters(Masks);
}

int TSaveFrm::TypePosition() const {
  return ComboBox1->currentIndex();
}

void TSaveFrm::SetListFilter(const std::string& Mask) {
  // The model matches names in any case on every file system.
  FModel->setNameFilters(SplitMasks(QString::fromStdString(Mask)));
}

void TSaveFrm::SetFileName(const std::string& Name) {
  FileNameEdit->setText(QString::fromStdString(Name));
}

void TSaveFrm::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous())
    FormShow();
  QFileDialog::showEvent(Event);
  if (!Event->spontaneous())
    FileNameEdit->setFocus(Qt::OtherFocusReason);
}

void TSaveFrm::FormShow() {
  setViewMode(QFileDialog::List);
  SetPlaces(*this, PersonalFolder);
  ChosenFileName.clear();

  // A protected document shows its password, so that Save As keeps it unless the user clears it.
  const std::string Password = DocumentPassword ? *DocumentPassword : std::string();
  pwcb->setChecked(!Password.empty());
  pwcbClick(pwcb->isChecked());
  pwedit->setText(QString::fromStdString(Password));

  if (PdfOnly()) {
    SetListFilter("*.pdf");
  } else {
    const int Format = DefaultFormat ? DefaultFormat() : -1;
    int Position = Format >= 0 && Format <= 2 ? Format : XmlPosition;
    if (Position >= ComboBox1->count())
      Position = 0;
    FFilling = true;
    ComboBox1->setCurrentIndex(Position);
    FFilling = false;
    SetListFilter(std::string("*") + SaveTypes[size_t(Position)].Extension);
  }
  // The name shown carries the extension the chosen type will give it.
  if (const QString Name = FileNameEdit->text(); !Name.isEmpty())
    FileNameEdit->setText(ChangeExtension(Name, ChosenExtension()));
  const bool Compressed = !PdfOnly() && TypePosition() == CompressedPosition;
  pwcb->setVisible(Compressed);
  pwedit->setVisible(Compressed);
}

void TSaveFrm::ComboBox1CloseUp(int Position) {
  if (FFilling || Position < 0 || PdfOnly())
    return;
  const bool Compressed = Position == CompressedPosition;
  pwcb->setVisible(Compressed);
  pwedit->setVisible(Compressed);
  const QString Name = FileNameEdit->text();
  if (!Name.isEmpty())
    FileNameEdit->setText(ChangeExtension(Name, ChosenExtension()));
  SetListFilter(("*" + ChosenExtension()).toStdString());
}

void TSaveFrm::pwcbClick(bool Checked) {
  pwedit->setEnabled(Checked);
  if (!Checked)
    pwedit->clear();
}

void TSaveFrm::ListCurrentChanged(const QString& Path) {
  if (Path.isEmpty())
    return;
  SelectedItemPath = Path.toStdString();
  if (IsExistingFile(Path))
    FileNameEdit->setText(QFileInfo(Path).fileName());
}

bool TSaveFrm::PdfOnly() const {
  return ComboBox1->count() == 1;
}

QString TSaveFrm::ChosenExtension() const {
  const int Position = TypePosition();
  if (PdfOnly() || Position < 0 || size_t(Position) >= SaveTypes.size())
    return ".pdf";
  return SaveTypes[size_t(Position)].Extension;
}

void TFileWindow::done(int Result) {
  if (QCompleter* Offer = FileNameEdit != nullptr ? FileNameEdit->completer() : nullptr)
    Offer->popup()->hide();
  QFileDialog::done(Result);
}

void TSaveFrm::accept() {
  const QString Name = FileNameEdit->text();
  if (Name.trimmed().isEmpty())
    return;
  const QString Folder = directory().absolutePath();
  // A typed absolute path stands for itself; anything else is taken in the list's folder.
  const QString Chosen =
      QDir::cleanPath(QDir(Folder).filePath(ChangeExtension(Name, ChosenExtension())));
  ChosenFileName = Chosen.toStdString();
  if (QFileInfo::exists(Chosen) &&
      SkinMessageBox(this, "That file exists! Do you want to replace it?",
                     TLanguageTables::Instance().S(ConfirmTitle),
                     QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Question) != QMessageBox::Ok) {
    ChosenFileName.clear();
    return;
  }
  // Only the compressed format carries a password: ticked, the typed one; cleared, none. Every
  // other position leaves the document's password alone.
  if (DocumentPassword && !PdfOnly() && TypePosition() == CompressedPosition)
    *DocumentPassword = pwcb->isChecked() ? pwedit->text().toStdString() : std::string();
  QDir::setCurrent(Folder);
  QDialog::accept();
}

// --- The Open window ---

TOpenFrm::TOpenFrm(QWidget* Parent)
    : TFileWindow(Parent, QFileDialog::AcceptOpen,
                  {"OpenFrm", "Open File ...", "Open from:", "File type:", "Open"}) {
  ProgramPath = QCoreApplication::applicationFilePath();

  newwin = new QCheckBox("Open in new Window", this);
  newwin->setObjectName("newwin");
  AddRow(*this, newwin, nullptr);

  QStringList Filters;
  for (const TOpenType& Type : OpenTypes)
    Filters << NameFilter(Type.Text, SplitMasks(Type.Masks));
  setNameFilters(Filters);
  FModel->setNameFilters(SplitMasks(OpenTypes[0].Masks));
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TOpenFrm::ComboBox1CloseUp);
  connect(this, &QFileDialog::currentChanged, this, &TOpenFrm::ListCurrentChanged);
  connect(this, &QFileDialog::directoryEntered, this, &TOpenFrm::FolderEntered);
}

void TOpenFrm::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous())
    FormShow();
  QFileDialog::showEvent(Event);
}

void TOpenFrm::FormShow() {
  SelectedItemPath.clear();
  ChosenFileName.clear();
  setViewMode(QFileDialog::List);
  newwin->setChecked(false);
  SetPlaces(*this, PersonalFolder);
}

void TOpenFrm::SetFilter(const std::string& Filter) {
  FFilter = Filter;
  FFilterMasks.clear();
  QStringList Filters;
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    FFilterMasks.push_back(SplitMasks(Parts[I + 1]));
    Filters << NameFilter(Parts[I], FFilterMasks.back());
  }
  if (FFilterMasks.empty())
    for (const TOpenType& Type : OpenTypes)
      Filters << NameFilter(Type.Text, SplitMasks(Type.Masks));
  setNameFilters(Filters);
  FModel->setNameFilters(TypeMasks(0));
}

QStringList TOpenFrm::TypeMasks(int Position) const {
  if (!FFilterMasks.empty())
    return Position >= 0 && size_t(Position) < FFilterMasks.size() ? FFilterMasks[size_t(Position)] : QStringList();
  if (Position < 0 || size_t(Position) >= OpenTypes.size())
    return {};
  return SplitMasks(OpenTypes[size_t(Position)].Masks);
}

void TOpenFrm::ComboBox1CloseUp(int Position) {
  const QStringList Masks = TypeMasks(Position);
  if (Masks.isEmpty())
    return;
  FModel->setNameFilters(Masks);
  FileNameEdit->clear();
}

void TOpenFrm::ListCurrentChanged(const QString& Path) {
  if (Path.isEmpty())
    return;
  SelectedItemPath = Path.toStdString();
  if (IsExistingFile(Path))
    FileNameEdit->setText(QFileInfo(Path).fileName());
}

void TOpenFrm::FolderEntered() {
  // An item of the folder left behind is no longer in the list: it must not win over a name
  // typed in the new folder.
  SelectedItemPath.clear();
  FileNameEdit->clear();
}

void TOpenFrm::accept() {
  const QString Typed = FileNameEdit->text();
  if (Typed.isEmpty())
    return;
  const QString Folder = directory().absolutePath();
  // The selected file wins; the typed name counts only when the selection is not a file.
  QString Chosen = QString::fromStdString(SelectedItemPath);
  if (!IsExistingFile(Chosen))
    Chosen = QDir::cleanPath(QDir(Folder).filePath(Typed));
  if (!IsExistingFile(Chosen)) {
    ChosenFileName.clear();
    SkinMessageBox(this, "That file does not exist!", TLanguageTables::Instance().S(ConfirmTitle),
                   QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  if (newwin->isChecked()) {
    // Another instance opens the file from its command line: the file is the only argument,
    // passed as it is (no shell).
    if (!QProcess::startDetached(ProgramPath, {Chosen})) {
      // Nothing opens then: the user hears why and may open it here instead.
      SkinMessageBox(this, "The program cannot be started:\n" + ProgramPath,
                     TLanguageTables::Instance().S(226), QMessageBox::Ok, QMessageBox::Warning);
      ChosenFileName.clear();
      return;
    }
    ChosenFileName.clear();
    if (FileToOpen)
      FileToOpen->clear();
    reject();
    return;
  }
  ChosenFileName = Chosen.toStdString();
  QDir::setCurrent(Folder);
  if (FileToOpen)
    *FileToOpen = ChosenFileName;
  QDialog::accept();
}

}  // namespace mvx::app
