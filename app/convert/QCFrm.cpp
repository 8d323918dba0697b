/*
 * Runs a dialog that converts the selected files of one folder into RTF, text, PDF or MVD files in
 * another. The source folder box drives a filtered file-system model whose rows fill the list, and
 * FPopulated tells the other methods whether those rows may be counted and read. A run takes the
 * selected names one by one through reset, load, format and write, all on the single FDocument and
 * its sheet MVStyle1, so one file has to be finished before the next begins. A file that fails is
 * noted with its reason and the run goes on.
 */
#include "app/convert/QCFrm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTime>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>

#include "app/export/PdfExport.h"
#include "app/ui/MessageBox.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextPrimitives.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"

namespace mvx::app {

namespace {

// Both tables are indexed by radio item, so their order has to follow the captions that
// CreateControls gives RadioGroup1 and RadioGroup2.
const char* const SourceFilters[] = {"*.rtf", "*.txt"};
const char* const TargetExtensions[] = {".rtf", ".txt", ".pdf", ".mvd"};
// The page-size codes of "Letter", "A4" and "Legal".
const int32_t PageSizeCodes[] = {1, 2, 4};
// Text files are written in lines of this many characters.
constexpr int32_t TextLineWidth = 80;

// Name with its extension (from the last dot of the file name part) replaced by Extension.
std::string ChangeFileExt(const std::string& Name, const char* Extension) {
  // A dot in a folder name does not count: "/a.b/notes" with ".pdf" becomes "/a.b/notes.pdf",
  // while "/a/x.y.rtf" becomes "/a/x.y.pdf".
  const size_t Slash = Name.rfind('/');
  const size_t Dot = Name.rfind('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
    return Name + Extension;
  return Name.substr(0, Dot) + Extension;
}

std::string FileNamePart(const std::string& Path) {
  // A path without a slash comes back whole; one that ends in a slash gives an empty name.
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

bool IsRegularFile(const std::string& Path) {
  std::error_code Error;
  // With the error code passed in, a missing or unreachable path answers false instead of
  // throwing.
  return std::filesystem::is_regular_file(Path, Error);
}

// The system's time format, without the time zone.
QString TimeText(const QTime& Time) {
  QString Format = QLocale::system().timeFormat(QLocale::LongFormat);
  // Qt puts the time zone where the format has a "t". Taking it out can leave a blank at the end,
  // which trimmed() removes.
  Format.remove('t');
  return QLocale::system().toString(Time, Format.trimmed());
}

}  // namespace

// --- The folder box ------------------------------------------------------------------------

TFolderEdit::TFolderEdit(const QString& Hint, QWidget* Parent) : QWidget(Parent) {
  auto* Row = new QHBoxLayout(this);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(2);
  Edit = new QLineEdit(this);
  Edit->setToolTip(Hint);
  Browse = new QToolButton(this);
  Browse->setText("...");
  Browse->setToolTip(Hint);
  Row->addWidget(Edit, 1);
  Row->addWidget(Browse);
  setToolTip(Hint);
  // textChanged answers setText as well as typing, so SetFolder raises Changed too, unless the
  // text stays the same.
  connect(Edit, &QLineEdit::textChanged, this, [this] { emit Changed(); });
  connect(Browse, &QToolButton::clicked, this, [this] { BrowseClick(); });
}

QString TFolderEdit::Folder() const {
  return Edit->text();
}

void TFolderEdit::SetFolder(const QString& Folder) {
  Edit->setText(Folder);
}

void TFolderEdit::BrowseClick() {
  // AskFolder, when set, takes the place of the system dialog. Chosen goes in with the current
  // folder, and the answer decides whether it is taken over. The system dialog gives an empty
  // string when it is cancelled.
  QString Chosen = Folder();
  bool Answered = false;
  if (AskFolder) {
    Answered = AskFolder(Chosen);
  } else {
    Chosen = QFileDialog::getExistingDirectory(this, toolTip(), Folder());
    Answered = !Chosen.isEmpty();
  }
  if (Answered)
    SetFolder(Chosen);
}

// --- The window ----------------------------------------------------------------------------

TQCFrm::TQCFrm(const TQCSetup& Setup, QWidget* Parent) : QDialog(Parent), FSetup(Setup) {
  setObjectName("QCFrm");
  setWindowTitle("Quick File Converter");
  // The controls have to exist before the rest of the constructor, which fills JamPathEdit1 and
  // calls its handler.
  CreateControls();
  // FormCreate: the document is laid out with the main editor's margins, links keep their
  // targets and RTF comes in as Unicode text, adding the styles it needs.
  FDocument.SetStyle(&MVStyle1);
  FDocument.SetLeftMargin(FSetup.LeftMargin);
  FDocument.SetRightMargin(FSetup.RightMargin);
  FDocument.SetTopMargin(FSetup.TopMargin);
  FDocument.SetBottomMargin(FSetup.BottomMargin);
  // Native files carry their styles, layout and properties, as the editor's do.
  FDocument.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
  // The options are read, extended and set again, so the others keep their values.
  TMVOptions Options = FDocument.Options();
  Options.Include(mvoTagsArePChars);
  FDocument.SetOptions(Options);
  // When the reader's settings are absent or of another class the cast gives null, and the RTF
  // settings stay as they are.
  if (auto* Rtf = dynamic_cast<TMVRTFImportSettings*>(FDocument.RTFReadProperties())) {
    Rtf->SetUnicodeMode(mvruOnlyUnicode);
    Rtf->SetTextStyleMode(mvrsAddIfNeeded);
    Rtf->SetParaStyleMode(mvrsAddIfNeeded);
    Rtf->UseHypertextStyles = true;
  }
  {
    // The box is kept quiet while the first folder goes in, and the handler is then called
    // directly. The list is so set up exactly once, also for an empty folder, where the text would
    // not change and no signal would come.
    const QSignalBlocker Quiet(JamPathEdit1);
    JamPathEdit1->SetFolder(QString::fromStdString(FSetup.Folder));
  }
  JamPathEdit1Change();
}

TQCFrm::~TQCFrm() {
  // The body runs before the members are destroyed, so the document is emptied while its style
  // sheet still exists.
  FDocument.Clear();
}

void TQCFrm::CreateControls() {
  auto* Column = new QVBoxLayout(this);

  JamPathEdit1 = new TFolderEdit("Select File Folder", this);
  JamPathEdit1->setObjectName("JamPathEdit1");
  Column->addWidget(JamPathEdit1);

  auto* Buttons = new QHBoxLayout;
  // The lambda adds each button to the row as it makes it, so the order of the calls is the order
  // on screen.
  const auto MakeButton = [&](const char* Name, const char* Text, const char* Hint) {
    auto* Button = new QToolButton(this);
    Button->setObjectName(Name);
    Button->setText(Text);
    Button->setToolTip(Hint);
    Buttons->addWidget(Button);
    return Button;
  };
  SpeedButton1 = MakeButton("SpeedButton1", "Select All", "Select all files displayed below");
  SpeedButton2 = MakeButton("SpeedButton2", "Select None", "Select all files displayed below");
  Label1 = new QLabel("Selected Folder", this);
  Label1->setObjectName("Label1");
  Buttons->addWidget(Label1, 1);
  Column->addLayout(Buttons);

  // The file list: the files of one folder (no folders), several selectable, with their
  // details in columns.
  FShellModel = new QFileSystemModel(this);
  FShellModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  // Files that do not match the filter are hidden rather than greyed, so the model's row count is
  // the number of matching files.
  FShellModel->setNameFilterDisables(false);
  FShellModel->setNameFilters({SourceFilters[stRtf]});
  FShellModel->setReadOnly(true);
  JamShellList1 = new QTreeView(this);
  JamShellList1->setObjectName("JamShellList1");
  JamShellList1->setModel(FShellModel);
  JamShellList1->setRootIsDecorated(false);
  JamShellList1->setItemsExpandable(false);
  JamShellList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  JamShellList1->setSelectionBehavior(QAbstractItemView::SelectRows);
  JamShellList1->setSortingEnabled(true);
  JamShellList1->sortByColumn(0, Qt::AscendingOrder);
  Column->addWidget(JamShellList1, 1);
  connect(FShellModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& Path) {
    // The model reads folders in the background, so this signal may come for a folder that has
    // been left meanwhile. It is remembered in any case, by canonical path so that a link or
    // another spelling finds it again, but the list counts as ready only if the folder is the one
    // shown now.
    FLoadedFolders.insert(QDir(Path).canonicalPath());
    if (QDir(Path) == QDir(FListFolder)) {
      FPopulated = true;
      JamShellList1Populated();
    }
  });
  // Files that come or go later change the count too.
  const auto Recount = [this] {
    // While a folder is still being read its rows are incomplete, so these signals are passed over
    // until FPopulated is set.
    if (FPopulated)
      JamShellList1Populated();
  };
  connect(FShellModel, &QFileSystemModel::rowsInserted, this, Recount);
  connect(FShellModel, &QFileSystemModel::rowsRemoved, this, Recount);
  connect(FShellModel, &QFileSystemModel::layoutChanged, this, Recount);
  connect(FShellModel, &QFileSystemModel::modelReset, this, Recount);

  RadioGroup1 = new TRadioGroup("File Type", {"Rtf", "Txt"}, 2, this);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1->SetItemIndex(stRtf);
  RadioGroup1->Click = [this] { RadioGroup1Click(); };
  Column->addWidget(RadioGroup1);

  JamPathEdit2 = new TFolderEdit("Destination Folder", this);
  JamPathEdit2->setObjectName("JamPathEdit2");
  Column->addWidget(JamPathEdit2);
  CheckBox1 = new QCheckBox("Lock Destination Folder", this);
  CheckBox1->setObjectName("CheckBox1");
  Column->addWidget(CheckBox1);

  RadioGroup2 = new TRadioGroup("New File Type", {"Rtf", "Txt", "Pdf", "Mvd"}, 4, this);
  RadioGroup2->setObjectName("RadioGroup2");
  RadioGroup2->SetItemIndex(ttPdf);
  // Attached after the first item is set, because RadioGroup2Click uses RadioGroup3, which is made
  // just below. PDF as the first choice agrees with a page-size group that starts enabled.
  RadioGroup2->Click = [this] { RadioGroup2Click(); };
  Column->addWidget(RadioGroup2);
  RadioGroup3 = new TRadioGroup("Page Size", {"Letter", "A4", "Legal"}, 3, this);
  RadioGroup3->setObjectName("RadioGroup3");
  RadioGroup3->SetItemIndex(0);
  Column->addWidget(RadioGroup3);

  auto* Run = new QHBoxLayout;
  Run->addStretch(1);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setText("Convert");
  SpeedButton3->setToolTip("Convert selected files");
  Run->addWidget(SpeedButton3);
  Column->addLayout(Run);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setToolTip("Double click to visit our website");
  StatusBar1->setSizeGripEnabled(false);
  // Panel 0 shows the state of the run, panel 1 the number of files converted and panel 2 the
  // start and finish times; SetStatusPanel counts them in this order.
  for (int Width : {70, 130, 220}) {
    auto* Panel = new QLabel(StatusBar1);
    Panel->setFixedWidth(Width);
    StatusBar1->addWidget(Panel);
    FPanels.push_back(Panel);
  }
  Column->addWidget(StatusBar1);

  // Connected last, when the controls that the handlers touch have all been made.
  connect(JamPathEdit1, &TFolderEdit::Changed, this, [this] { JamPathEdit1Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Button1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { Button2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { Button3Click(); });
  resize(560, 600);
}

// --- The list ------------------------------------------------------------------------------

void TQCFrm::ShowListFolder(const QString& Folder) {
  FListFolder = Folder;
  // Taken back before the root changes, so that model signals raised during the switch do not
  // count the wrong rows. The label shows no number until the new folder is ready.
  FPopulated = false;
  Label1->setText("Selected Folder");
  JamShellList1->clearSelection();
  // Each change of the text leads here, so a half-typed path is normal: it empties the list
  // without a message.
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
    // Nothing to list: not even the file system's root is shown.
    JamShellList1->setRootIndex(QModelIndex());
    // An invalid index stands for the top level of the model, so its first row has to be hidden as
    // well.
    JamShellList1->setRowHidden(0, QModelIndex(), true);
    return;
  }
  // The view keeps a row hidden until told otherwise, so what an earlier empty or wrong path did
  // is undone here.
  JamShellList1->setRowHidden(0, QModelIndex(), false);
  // setRootPath gives the index at once and reads the folder in the background; the rows may come
  // later, followed by directoryLoaded.
  JamShellList1->setRootIndex(FShellModel->setRootPath(Folder));
  // The model reads a folder once and watches it from then on: a folder shown before is not
  // announced again.
  if (FLoadedFolders.contains(QDir(Folder).canonicalPath())) {
    FPopulated = true;
    JamShellList1Populated();
  }
}

void TQCFrm::JamPathEdit1Change() {
  ShowListFolder(JamPathEdit1->Folder());
  // Unless it is locked, the destination follows each change of the source box, and a folder
  // chosen there by hand is overwritten.
  if (!CheckBox1->isChecked())
    JamPathEdit2->SetFolder(JamPathEdit1->Folder());
}

QStringList TQCFrm::ListedFiles() const {
  QStringList Names;
  // A folder still being read gives no names rather than some of them. The test also covers a path
  // that names no folder, where the root index is invalid and the rows would be those of the
  // model's top level.
  if (!FPopulated)
    return Names;
  const QModelIndex Root = JamShellList1->rootIndex();
  for (int Row = 0; Row < FShellModel->rowCount(Root); ++Row)
    Names << FShellModel->fileName(FShellModel->index(Row, 0, Root));
  return Names;
}

void TQCFrm::JamShellList1Populated() {
  const char* Kind = RadioGroup1->ItemIndex() == stTxt ? " text" : " richtext";
  Label1->setText("Selected Folder (" + QString::number(ListedFiles().size()) + Kind + " files)");
}

void TQCFrm::SelectFiles(const QStringList& Names) {
  // The names replace the earlier selection. They are compared with upper and lower case kept
  // apart, and a name that is not in the list is passed over silently. FPopulated is not tested,
  // so rows that have not arrived yet cannot be selected.
  JamShellList1->clearSelection();
  const QModelIndex Root = JamShellList1->rootIndex();
  for (int Row = 0; Row < FShellModel->rowCount(Root); ++Row) {
    const QModelIndex Index = FShellModel->index(Row, 0, Root);
    if (Names.contains(FShellModel->fileName(Index)))
      JamShellList1->selectionModel()->select(Index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void TQCFrm::RadioGroup1Click() {
  // Any index but stTxt takes the RTF filter, so a group without a choice does not reach outside
  // the table.
  FShellModel->setNameFilters({SourceFilters[RadioGroup1->ItemIndex() == stTxt ? stTxt : stRtf]});
  // Dropped so that a file picked under the earlier filter does not go into the next run.
  JamShellList1->clearSelection();
  if (FPopulated)
    JamShellList1Populated();
}

void TQCFrm::RadioGroup2Click() {
  // Only WritePdf reads the page size, so the group is closed for the other target types.
  RadioGroup3->setEnabled(RadioGroup2->ItemIndex() == ttPdf);
}

void TQCFrm::Button1Click() {
  JamShellList1->selectAll();
}

void TQCFrm::Button2Click() {
  JamShellList1->clearSelection();
}

QString TQCFrm::StatusPanel(int Index) const {
  return FPanels.at(size_t(Index))->text();
}

void TQCFrm::SetStatusPanel(int Index, const QString& Text) {
  FPanels.at(size_t(Index))->setText(Text);
}

void TQCFrm::SetChoicesEnabled(bool Enabled) {
  RadioGroup1->setEnabled(Enabled);
  RadioGroup2->setEnabled(Enabled);
  SpeedButton3->setEnabled(Enabled);
  // The page size comes back only for PDF; enabling it with the rest would undo what
  // RadioGroup2Click set.
  RadioGroup3->setEnabled(Enabled && RadioGroup2->ItemIndex() == ttPdf);
}

// --- The run -------------------------------------------------------------------------------

void TQCFrm::Button3Click() {
  // Tested before anything is reset, so a refused run leaves the count and the failures of the one
  // before.
  const QString Destination = JamPathEdit2->Folder();
  if (Destination.isEmpty()) {                                                  // 1
    SkinMessageBox(this, "Select destination folder first.", windowTitle(), QMessageBox::Ok);
    return;
  }
  const QTime Start = QTime::currentTime();                                     // 3
  FConverted = 0;
  FFailures.clear();
  // The choices come back, and the document is emptied, however the run ends.
  struct TRunScope {
    TQCFrm& Form;
    // The scope lasts until the method returns, so the choices are also disabled while a closing
    // message box is open.
    explicit TRunScope(TQCFrm& F) : Form(F) { Form.SetChoicesEnabled(false); }
    ~TRunScope() {
      Form.FDocument.Clear();                                                   // 8
      Form.SetChoicesEnabled(true);
    }
  } Scope(*this);
  SetStatusPanel(0, "Working");
  SetStatusPanel(1, QString());
  SetStatusPanel(2, QString());
  // The conversion keeps this thread busy, so a queued update might not show until the end;
  // repaint draws at once.
  StatusBar1->repaint();

  const std::string SourceFolder = FListFolder.toStdString() + "/";
  const std::string TargetFolder = Destination.toStdString() + "/";
  // The names are copied before the first file is written. A target of a listed type in the same
  // folder adds a row to the list, which would shift the rows under a loop that read them during
  // the run.
  const QStringList Names = [this] {                                            // 4
    QStringList Selected;
    const QModelIndex Root = JamShellList1->rootIndex();
    for (int Row = 0; FPopulated && Row < FShellModel->rowCount(Root); ++Row)
      if (JamShellList1->selectionModel()->isRowSelected(Row, Root))
        Selected << FShellModel->fileName(FShellModel->index(Row, 0, Root));
    return Selected;
  }();
  for (const QString& Name : Names) {
    const std::string Source = SourceFolder + Name.toStdString();             // 4.1
    // A file that has gone since it was listed counts neither as converted nor as failed.
    if (!IsRegularFile(Source))
      continue;
    ++FConverted;                                                               // 4.2
    // With "/out" as destination and Pdf chosen, "letter.rtf" goes to "/out/letter.pdf". With the
    // same folder and type on both sides, the target is the source itself.
    const std::string Target =
        ChangeFileExt(TargetFolder + Name.toStdString(), TargetExtensions[RadioGroup2->ItemIndex()]);
    const std::string Reason = ConvertFile(Source, Target);
    if (!Reason.empty()) {
      // Takes back the step made before the conversion: three files with one failure end at 2.
      --FConverted;
      FFailures.push_back({Name.toStdString(), Reason});
    }
    SetStatusPanel(1, "Converted: " + QString::number(std::max(FConverted, 0)));  // 4.9
    StatusBar1->repaint();
  }
  const QTime Finish = QTime::currentTime();                                    // 5

  const QString Times = "Start: " + TimeText(Start) + "  Finish: " + TimeText(Finish);
  if (FFailures.empty()) {                                                      // 6
    // Zero without a failure means that nothing was selected, or that no selected file was still
    // there.
    if (FConverted == 0) {
      SkinMessageBox(this, "You have not checked any files to convert!", windowTitle(), QMessageBox::Ok);
      return;
    }
  } else {                                                                      // 7
    // The summary names each file that failed and why, below the general words.
    QString Text = "Errors encountered " + QString::number(FFailures.size()) + " time(s)." + "\r\n" +
                   "This was probably due to trying to write to a protected meduim" + "\r\n" +
                   "or trying to overwrite a file that is locked by another application.";
    Text += "\r\n";
    for (const TFailure& Failure : FFailures)
      Text += "\r\n" + QString::fromStdString(Failure.File) + ": " + QString::fromStdString(Failure.Reason);
    SkinMessageBox(this, Text, windowTitle(), QMessageBox::Ok);
  }
  // Reached after failures too, so this tells that the run has ended, not that each file was
  // written.
  SetStatusPanel(0, "Done!");
  SetStatusPanel(2, Times);
}

// Answers an empty string on success, else the reason. Exceptions from formatting, from OnLoaded
// and from writing are turned into text here, so that one bad file does not end the run in
// Button3Click.
std::string TQCFrm::ConvertFile(const std::string& Source, const std::string& Target) {
  ResetDocument();                                                              // 4.4
  // The recorded reason outlives the call that set it, so it is cleared before the load; one from
  // the file before could otherwise be reported for this one.
  mvx::ClearFailureReason();
  // A file that does not load is not written: writing what the load left would replace an
  // in-place source by an empty or cut-off copy.
  if (!LoadSource(Source))                                                      // 4.5
    return "the file could not be read (" + mvx::FailureReasonOr("not a readable document") + ")";
  // An empty source makes an empty document, one empty paragraph as a new document has.
  if (FDocument.GetItemCount() == 0)
    FDocument.AddTextItem(std::string(), 0, 0, int32_t(0));
  try {
    // Formatting comes before OnLoaded, which thus sees a laid-out document. What it changes goes
    // into the target, but is not formatted again here.
    FDocument.Format();                                                         // 4.6
    if (OnLoaded)
      OnLoaded(FDocument, Source);
    // A load can succeed and still leave a reason behind, which must not be shown for a write that
    // fails.
    mvx::ClearFailureReason();
    WriteTarget(Target);                                                        // 4.7, 4.8
    return std::string();
  } catch (const Exception& Error) {
    return Error.Message();
  } catch (const std::exception& Error) {
    return Error.what();
  }
}

// The document is emptied first, so that no text is left pointing into style lists that are being
// replaced. The four lists come from FDefaultStyle, which has to stay unchanged for this to work.
// The reset also takes back the Unicode setting that LoadSource makes on the first text style for
// UTF-16 files.
void TQCFrm::ResetDocument() {
  // Each file starts from the style sheet the window started with: styles an earlier file
  // added (and changes it made to the first styles) are gone.
  FDocument.Clear();
  MVStyle1.SetTextStyles(FDefaultStyle.TextStyles());
  MVStyle1.SetParaStyles(FDefaultStyle.ParaStyles());
  MVStyle1.SetListStyles(FDefaultStyle.ListStyles());
  MVStyle1.SetStyleTemplates(FDefaultStyle.StyleTemplates());
  FDocument.Format();
}

bool TQCFrm::LoadSource(const std::string& Source) {
  if (RadioGroup1->ItemIndex() == stRtf)
    return FDocument.LoadRTF(Source);
  // The encoding is found out first, because the two text loaders read characters of different
  // width.
  switch (DetectTextFileEncoding(Source)) {
    case mvteUnicode:
      // UTF-16 text keeps every character in a Unicode style.
      MVStyle1.TextStyles().Items(0)->SetUnicode(true);
      return FDocument.LoadTextW(Source, 0, 0, false);
    case mvteError:
      // Recorded rather than returned, since ConvertFile asks FailureReasonOr for the reason once
      // this answers false.
      mvx::RecordFailureReason("the file cannot be opened");
      return false;
    default:
      // Single-byte text, also an empty or odd-length file.
      return FDocument.LoadText(Source, 0, 0, false);
  }
}

void TQCFrm::WriteTarget(const std::string& Target) {
  // Turns a saver's false into the exception that ConvertFile reports, so a normal return from
  // WriteTarget means that the file was written.
  const auto Written = [](bool Done) {
    if (!Done)
      throw Exception(mvx::FailureReasonOr("the file could not be written"));
  };
  switch (RadioGroup2->ItemIndex()) {
    case ttRtf:
      Written(FDocument.SaveRTF(Target, false));
      return;
    case ttTxt:
      WriteText(Target);
      return;
    case ttPdf:
      WritePdf(Target);
      return;
    case ttMvd:
      Written(FDocument.SaveMVF(Target, false));
      return;
    default:
      throw Exception("no target type is chosen");
  }
}

void TQCFrm::WriteText(const std::string& Target) {
  // Single-byte text in the style sheet's code page, unless the document holds characters the
  // page lacks: those would become "?", so such a file is written as UTF-16 text.
  TMemoryStream Wide;
  // This pass goes to memory and serves to examine the characters; the target is written by the
  // save further down.
  if (!FDocument.SaveTextToStreamW(std::string(), Wide, TextLineWidth, false, false))
    throw Exception(mvx::FailureReasonOr("the document has no text form"));
  // The size is in bytes and a UTF-16 unit takes two, so 10 bytes make 5 units. With no text the
  // stream's memory is not touched.
  std::u16string Text(size_t(Wide.Size() / 2), u'\0');
  if (!Text.empty())
    std::memcpy(Text.data(), Wide.Memory(), Text.size() * 2);
  const uint32_t CodePage = MVStyle1.DefCodePage();
  // The text goes to the code page and back, and any character the page lacks makes the two
  // strings differ. With page 1252 "é" returns unchanged, but "я" does not, so the file is written
  // as UTF-16.
  const bool Fits = mvx::AnsiToWide(CodePage, mvx::WideToAnsi(CodePage, Text)) == Text;
  const bool Done = Fits ? FDocument.SaveText(Target, TextLineWidth) : FDocument.SaveTextW(Target, TextLineWidth);
  if (!Done)
    throw Exception(mvx::FailureReasonOr("the file could not be written"));
}

void TQCFrm::WritePdf(const std::string& Target) {
  TPdfExportSettings Settings;
  // An index outside the table is drawn to its nearest end, so -1, no choice, gives Letter.
  Settings.PageSizeCode = PageSizeCodes[std::clamp(RadioGroup3->ItemIndex(), 0, 2)];
  Settings.MarginLeft = FSetup.PdfMarginLeft;
  // A negative top margin is raised to 0; the other three are passed on as the setup has them.
  Settings.MarginTop = std::max(FSetup.PdfMarginTop, 0);
  Settings.MarginRight = FSetup.PdfMarginRight;
  Settings.MarginBottom = FSetup.PdfMarginBottom;
  // These are the values the constructor gave the document, so the export and the layout start
  // from the same margins.
  Settings.ViewLeftMargin = FSetup.LeftMargin;
  Settings.ViewRightMargin = FSetup.RightMargin;
  Settings.ViewTopMargin = FSetup.TopMargin;
  Settings.ViewBottomMargin = FSetup.BottomMargin;
  Settings.PageMode = pmUseNone;
  Settings.PageLayout = plOneColumn;
  Settings.Version = v14;
  Settings.EmbeddingStyle = fetUsedGlyphsOnly;
  Settings.JPEGQuality = 80;
  Settings.AutoCreateURL = true;
  Settings.AutoLaunch = false;
  Settings.ProtectionEnabled = false;
  for (TPDFCriptoOption Option : {coPrint, coModifyStructure, coCopyInformation, coModifyAnnotation})
    Settings.ProtectionOptions.Include(Option);
  // The title is the file name with its extension: "/out/letter.pdf" gives "letter.pdf".
  Settings.Title = FileNamePart(Target);
  Settings.Creator = "Brisktide - " + FSetup.MakerWebSite;

  // The file is made in a private folder beside the target and takes the target's place only
  // when every page was drawn: a PDF whose drawing failed is dropped, and an earlier file of
  // that name stays as it was.
  const std::filesystem::path TargetPath(Target);
  // A folder beside the target is normally on the same file system, which the rename at the end
  // needs. Qt fills in the X characters to get an unused name, and removes the folder with its
  // contents when Work goes out of scope, also after a throw.
  QTemporaryDir Work(QString::fromStdString((TargetPath.parent_path() / ".qcfrm-XXXXXX").string()));
  if (!Work.isValid())
    throw Exception("the folder " + TargetPath.parent_path().string() + " cannot be written");
  Settings.FileName = Work.filePath(QString::fromStdString(TargetPath.filename().string())).toStdString();
  const TPdfExportResult Result = ExportDocumentPdf(FDocument.MVData(), MVStyle1, clNone, Settings, PdfEvents);
  // The checks run from the most telling to the least: a stated failure, then pages that could not
  // be drawn, then an export that ended without a file and gave no reason.
  if (!Result.Failure.empty())
    throw Exception(Result.Failure);
  if (!Result.FailedPages.empty())
    throw Exception("page " + std::to_string(Result.FailedPages.front()) +
                    " could not be drawn (" + Result.FailedPagesReason + "); no PDF file was written");
  if (!Result.Finished || !IsRegularFile(Settings.FileName))
    throw Exception("the PDF file was not finished");
  // The calls below share this error code, and each sets it anew. Trouble with reading or copying
  // the permissions is therefore let go, and only the outcome of the rename decides.
  std::error_code Error;
  // A file that is replaced keeps its permissions.
  if (const auto Old = std::filesystem::status(TargetPath, Error); !Error && std::filesystem::is_regular_file(Old))
    std::filesystem::permissions(Settings.FileName, Old.permissions(), Error);
  // The rename puts the new file in place of an existing target. If it fails, the new PDF is
  // removed together with the work folder.
  std::filesystem::rename(Settings.FileName, TargetPath, Error);
  if (Error)
    throw Exception("the PDF file could not take its place: " + Error.message());
}

}  // namespace mvx::app
