#include "app/ui/PdfExtract.h"

#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace mvx::app {

namespace {

const char* const ProblemText = "Problem encountered with this PDF file.";
const char* const NoTextText = "No text extracted from this PDF file.";

constexpr int FormWidth = 420;
constexpr int FormHeight = 262;
constexpr int CompactHeight = 176;  // the main window's road shows only the labels
constexpr qsizetype MaxErrorBytes = 64 * 1024;

std::function<QString()>& OpenDialogHook() {
  static std::function<QString()> Hook;
  return Hook;
}

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

// The line of a program's error output that names the fault: the first that says "error", else
// the first that is not blank.
QString FirstErrorLine(const QByteArray& Errors) {
  QString First;
  for (const QByteArray& Raw : Errors.split('\n')) {
    const QString Line = QString::fromLocal8Bit(Raw).trimmed();
    if (Line.isEmpty())
      continue;
    if (Line.contains(QLatin1String("error"), Qt::CaseInsensitive))
      return Line;
    if (First.isEmpty())
      First = Line;
  }
  return First;
}

// A bare name as a program argument: one that begins with "-" would read as an option.
QString BareArgument(const QString& Name) {
  return Name.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + Name : Name;
}

}  // namespace

// One extraction under way. Owns the private folder and the program running in it; destroying
// the run ends the program and removes the folder with everything left in it.
struct TfrmExtract::TRun {
  enum class TStep { Decrypt, Images, Html };

  TRun() { Timer.setSingleShot(true); }
  ~TRun() {
    StopProgram();
    if (!Folder.isEmpty())
      QDir(Folder).removeRecursively();
  }
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  // Ends the current program (if any) and lets its object go; its signals reach nobody after.
  void StopProgram() {
    Timer.stop();
    if (!Process)
      return;
    Process->disconnect();
    if (Process->state() != QProcess::NotRunning) {
      Process->kill();
      Process->waitForFinished(5000);
    }
    Process->deleteLater();
    Process = nullptr;
  }

  TStep Step = TStep::Decrypt;
  QString Pdf;       // the PDF as chosen (absolute)
  QString Folder;    // the private folder (mode 0700)
  QString Work;      // Folder + "/out": the programs' working folder, where their results land
  QString Input;     // the PDF the poppler programs read: Pdf, or the decrypted copy
  QString Stem;      // the PDF's file name without extension
  QString HtmlName;  // Stem + ".html"
  QString Tool;      // the program running
  QProcess* Process = nullptr;
  QByteArray Errors;  // its error output (bounded)
  QTimer Timer;
  bool TimedOut = false;
};

TfrmExtract::TfrmExtract(const std::string& ExtractFolder, QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("frmExtract"));
  setWindowTitle(QStringLiteral("Pdf Extractor"));
  // No caption buttons: the window ends by "Exit" or by itself.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  const auto Make = [](auto* Widget, const char* Name, int Left, int Top, int Width, int Height) {
    Widget->setObjectName(QLatin1String(Name));
    Widget->setGeometry(Left, Top, Width, Height);
    return Widget;
  };
  LoadBtn = Make(new QPushButton(QStringLiteral("PDF File"), this), "LoadBtn", 8, 8, 90, 26);
  // Beside "PDF File"; the compact mode hides the button and moves the labels left.
  PdfLabel = Make(new QLabel(QStringLiteral("<none selected>"), this), "PdfLabel", 106, 4, 306, 16);
  LabelInfo = Make(new QLabel(QStringLiteral("<Paused>"), this), "LabelInfo", 106, 22, 306, 16);
  Label2 =
      Make(new QLabel(QStringLiteral("User Password (if any)"), this), "Label2", 8, 48, 150, 22);
  UserPass = Make(new QLineEdit(this), "UserPass", 160, 48, 252, 22);
  Label3 =
      Make(new QLabel(QStringLiteral("Owner Password (if any)"), this), "Label3", 8, 76, 150, 22);
  OwnerPass = Make(new QLineEdit(this), "OwnerPass", 160, 76, 252, 22);
  UserPass->setEchoMode(QLineEdit::Password);
  OwnerPass->setEchoMode(QLineEdit::Password);
  Label1 = Make(new QLabel(this), "Label1", 8, 106, 404, 48);
  Label4 = Make(new QLabel(this), "Label4", 8, 154, 404, 32);
  Label1->setWordWrap(true);
  Label4->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ExecuteBtn = Make(new QPushButton(QStringLiteral("Execute"), this), "ExecuteBtn", 8, 196, 90, 26);
  BitBtn3 = Make(new QPushButton(QStringLiteral("Exit"), this), "BitBtn3", 322, 196, 90, 26);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  ExecuteBtn->setEnabled(false);
  ExecuteBtn->setAutoDefault(false);
  LoadBtn->setAutoDefault(false);
  BitBtn3->setAutoDefault(false);
  setFixedSize(FormWidth, FormHeight);

  OpenDialog1 = new QFileDialog(this, QStringLiteral("Open PDF File"));
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setNameFilter(QStringLiteral("PDF Files (*.pdf)"));

  connect(LoadBtn, &QPushButton::clicked, this, &TfrmExtract::LoadBtnClick);
  connect(ExecuteBtn, &QPushButton::clicked, this, &TfrmExtract::ExecuteBtnClick);
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

  if (!ExtractFolder.empty() && QFileInfo(QString::fromStdString(ExtractFolder)).isDir())
    FOutputRoot = WithSlash(ExtractFolder);
  else
    FOutputRoot = WithSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString());
}

TfrmExtract::~TfrmExtract() = default;  // the run (if any) ends with it

void TfrmExtract::SetFileName(const std::string& FileName) {
  FFileName = FileName;
}

int TfrmExtract::ShowModal() {
  return exec();
}

void TfrmExtract::RunWithoutModalLoop() {
  bool Ended = false;
  QEventLoop Loop;
  const auto Connection = connect(this, &TfrmExtract::ExtractionEnded, &Loop, [&] {
    Ended = true;
    Loop.quit();
  });
  FormActivate();
  if (FOpenedWithFile && !Ended)
    Loop.exec();
  disconnect(Connection);
}

bool TfrmExtract::Running() const {
  return FRun != nullptr;
}

void TfrmExtract::SetOpenDialogAnswer(std::function<QString()> Answer) {
  OpenDialogHook() = std::move(Answer);
}

void TfrmExtract::ClearOutputFolder() {
  QDir Folder(QString::fromStdString(FOutputFolder));
  for (const QString& Name :
       Folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    Folder.remove(Name);
}

void TfrmExtract::CountPpmImages() {
  const QDir Folder(QString::fromStdString(FOutputFolder));
  FImageCount = static_cast<int>(
      Folder.entryList({QStringLiteral("*.ppm")}, QDir::Files | QDir::Hidden).size());
  if (FImageCount > 0)
    StatusBar1->showMessage(QStringLiteral("PPM Images: ") + QString::number(FImageCount));
  else
    StatusBar1->clearMessage();
}

void TfrmExtract::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (!Event->spontaneous())
    FormActivate();
}

void TfrmExtract::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  const int BarHeight = StatusBar1->sizeHint().height();
  StatusBar1->setGeometry(0, height() - BarHeight, width(), BarHeight);
}

void TfrmExtract::done(int Result) {
  if (Running()) {
    // Closed during a run: the run ends here and gives nothing.
    FRun.reset();
    FResultFile.clear();
    LabelInfo->setText(QStringLiteral("<Paused>"));
    LoadBtn->setEnabled(true);
  }
  QDialog::done(Result);
}

void TfrmExtract::FormActivate() {
  const TLanguageTables& Texts = TLanguageTables::Instance();
  Label1->setText(Texts.S(675));
  Label4->setText(Texts.S(676));
  Label2->setText(Texts.S(677));
  Label3->setText(Texts.S(678));
  ExecuteBtn->setText(Texts.S(679));
  BitBtn3->setText(Texts.S(10));
  if (Running())
    return;  // shown again during a run: nothing to reset

  // Step 1.
  PdfLabel->setText(QStringLiteral("<none selected>"));
  LabelInfo->setText(QStringLiteral("<Paused>"));
  ExecuteBtn->setEnabled(false);
  UserPass->clear();
  OwnerPass->clear();
  FResultFile.clear();
  FOpenedWithFile = false;
  // Step 2: without a file name this is the manual mode.
  if (FFileName.empty())
    return;
  // Step 3: the main window's road; no passwords are passed on it.
  StatusBar1->clearMessage();
  PdfLabel->setText(QFileInfo(QString::fromStdString(FFileName)).fileName());
  ExecuteBtn->setEnabled(true);
  LabelInfo->setText(QStringLiteral("<Ready>"));
  FOpenedWithFile = true;
  for (QWidget* Control : {static_cast<QWidget*>(BitBtn3), static_cast<QWidget*>(LoadBtn),
                           static_cast<QWidget*>(UserPass), static_cast<QWidget*>(OwnerPass),
                           static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(ExecuteBtn)})
    Control->hide();
  PdfLabel->move(8, 4);
  LabelInfo->move(8, 22);
  Label1->move(Label1->x(), 45);
  Label4->move(Label4->x(), 93);
  setFixedSize(width(), CompactHeight);
  StatusBar1->showMessage(QStringLiteral("Working"));
  // Started from the event loop, so that exec() has its loop before the run can close the window.
  QMetaObject::invokeMethod(this, &TfrmExtract::ExecuteBtnClick, Qt::QueuedConnection);
}

void TfrmExtract::LoadBtnClick() {
  QString Chosen;
  if (OpenDialogHook()) {
    Chosen = OpenDialogHook()();
  } else if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
    Chosen = OpenDialog1->selectedFiles().constFirst();
  }
  if (Chosen.isEmpty())
    return;
  FFileName = QFileInfo(Chosen).absoluteFilePath().toStdString();
  StatusBar1->clearMessage();
  PdfLabel->setText(QFileInfo(Chosen).fileName());
  ExecuteBtn->setEnabled(true);
  LabelInfo->setText(QStringLiteral("<Ready>"));
}

void TfrmExtract::ExecuteBtnClick() {
  if (Running() || FFileName.empty())
    return;
  // Step 1.
  LoadBtn->setEnabled(false);
  ExecuteBtn->setEnabled(false);
  LabelInfo->setText(QStringLiteral("<Analyzing>"));
  LabelInfo->repaint();
  FResultFile.clear();

  FRun = std::make_unique<TRun>();
  TRun& Run = *FRun;
  const QFileInfo Pdf(QString::fromStdString(FFileName));
  Run.Pdf = Pdf.absoluteFilePath();
  Run.Input = Run.Pdf;
  Run.Stem = Pdf.completeBaseName();
  Run.HtmlName = Run.Stem + QStringLiteral(".html");

  // Step 2: the PDF's own output folder; a name that cannot be a folder leaves the root.
  const QString Root = QString::fromStdString(FOutputRoot);
  FOutputFolder = FOutputRoot;
  if (!Run.Stem.isEmpty() && Run.Stem != QLatin1String(".") && Run.Stem != QLatin1String("..") &&
      QDir().mkpath(Root + Run.Stem))
    FOutputFolder = FOutputRoot + Run.Stem.toStdString() + "/";

  // The private folder; the programs write into its "out" folder by bare names, so that the
  // picture sources in the HTML are relative.
  QByteArray Template = QFile::encodeName(QDir::tempPath() + QStringLiteral("/mvx-pdf-XXXXXX"));
  if (::mkdtemp(Template.data()) == nullptr) {
    const QString Reason = QString::fromLocal8Bit(std::strerror(errno));
    Failed(QString::fromLatin1(ProblemText), QStringLiteral("No temporary folder in ") +
                                                 QDir::tempPath() + QStringLiteral(": ") + Reason);
    return;
  }
  Run.Folder = QFile::decodeName(Template);
  Run.Work = Run.Folder + QStringLiteral("/out");
  if (!QDir().mkdir(Run.Work)) {
    Failed(QString::fromLatin1(ProblemText),
           QStringLiteral("No working folder in ") + QDir::tempPath());
    return;
  }
  connect(&Run.Timer, &QTimer::timeout, this, [this] {
    if (!FRun || !FRun->Process)
      return;
    FRun->TimedOut = true;
    FRun->Process->kill();  // the end comes through ProgramEnded
  });

  // The user password, else the owner password: qpdf opens the file with either.
  const QString Password = !UserPass->text().isEmpty() ? UserPass->text() : OwnerPass->text();
  if (Password.isEmpty()) {
    StartImages();
    return;
  }
  const QString PasswordFile = Run.Folder + QStringLiteral("/password");
  const QByteArray Line = Password.toUtf8() + '\n';
  const int Handle = ::open(QFile::encodeName(PasswordFile).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool Written =
      Handle >= 0 && ::write(Handle, Line.constData(), static_cast<size_t>(Line.size())) ==
                         static_cast<ssize_t>(Line.size());
  if (Handle >= 0)
    ::close(Handle);
  if (!Written) {
    Failed(QString::fromLatin1(ProblemText), QStringLiteral("The password cannot be handed on"));
    return;
  }
  Run.Input = Run.Folder + QStringLiteral("/decrypted.pdf");
  Run.Step = TRun::TStep::Decrypt;
  StartProgram(QStringLiteral("qpdf"), {QStringLiteral("--password-file=") + PasswordFile,
                                        QStringLiteral("--decrypt"), Run.Pdf, Run.Input});
}

void TfrmExtract::StartImages() {
  // Step 5: the pictures; JPEG data as .jpg, the rest as .ppm.
  FRun->Step = TRun::TStep::Images;
  FResultFile = FOutputFolder + FRun->Stem.toStdString();
  StartProgram(QStringLiteral("pdfimages"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-j"), FRun->Input,
                BareArgument(FRun->Stem)});
}

void TfrmExtract::StartHtml() {
  // Step 6: the text.
  FRun->Step = TRun::TStep::Html;
  FResultFile = FOutputFolder + FRun->HtmlName.toStdString();
  StartProgram(QStringLiteral("pdftohtml"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-p"),
                QStringLiteral("-noframes"), QStringLiteral("-zoom"), QStringLiteral("1"),
                FRun->Input, BareArgument(FRun->HtmlName)});
}

void TfrmExtract::StartProgram(const QString& Tool, const QStringList& Arguments) {
  TRun& Run = *FRun;
  Run.StopProgram();
  Run.Tool = Tool;
  Run.Errors.clear();
  Run.TimedOut = false;
  const QString Program = QStandardPaths::findExecutable(Tool);
  if (Program.isEmpty()) {
    Failed(QString::fromLatin1(ProblemText), Tool + QStringLiteral(": program not found"));
    return;
  }
  LabelInfo->setText(QStringLiteral("<Analyzing>"));
  auto* Process = new QProcess;
  Run.Process = Process;
  Process->setProgram(Program);
  Process->setArguments(Arguments);
  Process->setWorkingDirectory(Run.Work);
  Process->setStandardInputFile(QProcess::nullDevice());
  Process->setStandardOutputFile(QProcess::nullDevice());
  connect(Process, &QProcess::started, this,
          [this] { LabelInfo->setText(QStringLiteral("<Working>")); });
  connect(Process, &QProcess::readyReadStandardError, this, [this, Process] {
    const QByteArray Chunk = Process->readAllStandardError();
    if (FRun && FRun->Errors.size() < MaxErrorBytes)
      FRun->Errors += Chunk.left(MaxErrorBytes - FRun->Errors.size());
  });
  connect(Process, &QProcess::finished, this, &TfrmExtract::ProgramEnded);
  // Queued: a program that cannot start may say so inside start().
  connect(
      Process, &QProcess::errorOccurred, this,
      [this, Process](QProcess::ProcessError Error) {
        if (Error != QProcess::FailedToStart || !FRun || FRun->Process != Process)
          return;
        Failed(QString::fromLatin1(ProblemText),
               FRun->Tool + QStringLiteral(": ") + Process->errorString());
      },
      Qt::QueuedConnection);
  Run.Timer.start(std::max(1, TimeLimitSeconds) * 1000);
  Process->start();
}

void TfrmExtract::ProgramEnded(int ExitCode, QProcess::ExitStatus Status) {
  if (!FRun)
    return;
  TRun& Run = *FRun;
  Run.Timer.stop();
  if (Run.Process && Run.Errors.size() < MaxErrorBytes)
    Run.Errors += Run.Process->readAllStandardError().left(MaxErrorBytes - Run.Errors.size());
  const QString Problem = QString::fromLatin1(ProblemText);
  if (Run.TimedOut) {
    Failed(Problem, Run.Tool + QStringLiteral(" did not end within ") +
                        QString::number(std::max(1, TimeLimitSeconds)) +
                        QStringLiteral(" seconds"));
    return;
  }
  const QString ErrorLine = FirstErrorLine(Run.Errors);
  if (Status == QProcess::CrashExit) {
    Failed(Problem, !ErrorLine.isEmpty() ? ErrorLine : Run.Tool + QStringLiteral(" crashed"));
    return;
  }
  const QString ExitLine =
      !ErrorLine.isEmpty()
          ? ErrorLine
          : Run.Tool + QStringLiteral(" ended with exit code ") + QString::number(ExitCode);
  switch (Run.Step) {
  case TRun::TStep::Decrypt:
    // 3: done with warnings.
    if (ExitCode != 0 && ExitCode != 3) {
      Failed(Problem, ExitLine);
      return;
    }
    StartImages();
    return;
  case TRun::TStep::Images:
    // The pictures are an extra: a PDF whose pictures cannot be taken out may still give text,
    // and a PDF that cannot be read at all fails in pdftohtml with its reason.
    StartHtml();
    return;
  case TRun::TStep::Html:
    if (ExitCode != 0) {
      Failed(Problem, ExitLine);
      return;
    }
    Finished(ErrorLine);
    return;
  }
}

void TfrmExtract::Finished(const QString& ErrorLine) {
  TRun& Run = *FRun;
  Run.StopProgram();
  const QDir Work(Run.Work);
  if (!Work.exists(Run.HtmlName)) {
    Failed(QString::fromLatin1(NoTextText), ErrorLine);
    return;
  }
  // The results move into the PDF's own folder, emptied first (never the root).
  const QString Output = QString::fromStdString(FOutputFolder);
  QDir().mkpath(Output);
  if (FOutputFolder != FOutputRoot)
    ClearOutputFolder();
  for (const QString& Name : Work.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString Target = Output + Name;
    QFile::remove(Target);
    if (!QFile::rename(Work.filePath(Name), Target)) {
      Failed(QString::fromLatin1(ProblemText), QStringLiteral("Cannot write ") + Target);
      return;
    }
  }
  FResultFile = FOutputFolder + Run.HtmlName.toStdString();
  FRun.reset();  // removes the private folder

  // Step 7.
  LabelInfo->setText(QStringLiteral("<Finished>"));
  ExecuteBtn->setEnabled(false);
  LoadBtn->setEnabled(true);
  PdfLabel->setText(QStringLiteral("<none selected>"));
  FFileName.clear();
  OpenDialog1->selectFile(QString());
  UserPass->clear();
  OwnerPass->clear();
  BitBtn3->show();
  if (FOpenedWithFile) {
    Q_EMIT ExtractionEnded();
    accept();
    return;
  }
  CountPpmImages();
  Q_EMIT ExtractionEnded();
}

void TfrmExtract::Failed(const QString& Message, const QString& Detail) {
  const QString Pdf = FRun && !FRun->Pdf.isEmpty() ? FRun->Pdf : QString::fromStdString(FFileName);
  FRun.reset();  // ends the program and removes the private folder
  LabelInfo->setText(QStringLiteral("<Error>"));
  ExecuteBtn->setEnabled(false);
  LoadBtn->setEnabled(true);
  FResultFile.clear();
  QString Text = Message;
  if (!Detail.isEmpty())
    Text += QLatin1Char('\n') + Detail;
  Text += QLatin1Char('\n') + Pdf;
  SkinMessageBox(this, Text, TLanguageTables::Instance().S(226), QMessageBox::Ok);
  Q_EMIT ExtractionEnded();
  if (FOpenedWithFile)
    reject();
}

}  // namespace mvx::app
