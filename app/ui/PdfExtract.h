// The PDF text extractor window: turns a PDF file into an HTML file (with the pictures beside it)
// through two outside programs, pdfimages and pdftohtml, that the main window then imports.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QStatusBar;

namespace mvx::app {

// The window "Pdf Extractor". Shown with a file name set (SetFileName, the main window's road) it
// hides its controls, extracts at once, passes no passwords and closes itself at the end; shown
// without one it is the manual mode: the user picks a PDF ("PDF File"), may type its passwords and
// starts the run ("Execute").
//
// Each run works in a private temporary folder (mode 0700, removed on every way out) and moves the
// results into OutputFolder() = OutputRoot() + the PDF's name without extension + "/", which is
// emptied first. The programs run asynchronously; the window stays responsive and each program
// is ended after TimeLimitSeconds. A password never goes on a command line: with one, qpdf
// decrypts the PDF into the private folder and the poppler programs read that copy.
//
// Failures show a message box (title: message 226) and leave ResultFile() empty.
class TfrmExtract : public QDialog {
  Q_OBJECT

public:
  // ExtractFolder: the main window's extraction folder (with or without a trailing "/"); when it
  // does not exist, the user's application-data folder is the root.
  explicit TfrmExtract(const std::string& ExtractFolder, QWidget* Parent = nullptr);
  ~TfrmExtract() override;

  // The PDF to extract (the open dialog's file name); empty for the manual mode. Read when the
  // window is shown; the end of a run empties it.
  void SetFileName(const std::string& FileName);
  const std::string& FileName() const { return FFileName; }

  // Shows the window modally; with a file name set, the extraction runs at once and the window
  // closes itself when it ends: QDialog::Accepted when the HTML file came out, else Rejected.
  int ShowModal();

  // Runs the window's road for a set file name without a modal loop: activation, the extraction
  // and its end, waiting in a local event loop (a failure's message box still shows, unless
  // SetMessageBoxAnswer answers it). Without a file name it only activates.
  void RunWithoutModalLoop();

  const std::string& OutputRoot() const { return FOutputRoot; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  // The HTML file the last run produced (full path); empty when nothing came out.
  const std::string& ResultFile() const { return FResultFile; }
  bool OpenedWithFile() const { return FOpenedWithFile; }
  // The ".ppm" files in OutputFolder after a manual run.
  int ImageCount() const { return FImageCount; }
  // True while a run is under way.
  bool Running() const;

  // Each outside program is ended after this many seconds and the run fails.
  int TimeLimitSeconds = 300;

  // Deletes every file (not folders) in OutputFolder.
  void ClearOutputFolder();
  // Counts the ".ppm" files of OutputFolder into ImageCount; the status bar shows
  // "PPM Images: " + the count, or nothing when there are none.
  void CountPpmImages();

  void FormActivate();
  void LoadBtnClick();
  void ExecuteBtnClick();

  // While set, LoadBtnClick calls Answer in place of showing OpenDialog1; it returns the chosen
  // file's path or an empty string for Cancel. An empty function shows the dialog again.
  static void SetOpenDialogAnswer(std::function<QString()> Answer);

  // The controls, named as objectName.
  QLabel* PdfLabel = nullptr;
  QLabel* LabelInfo = nullptr;
  QLabel* Label1 = nullptr;  // explanation
  QLabel* Label2 = nullptr;  // user password
  QLabel* Label3 = nullptr;  // owner password
  QLabel* Label4 = nullptr;  // note on images
  QLineEdit* UserPass = nullptr;
  QLineEdit* OwnerPass = nullptr;
  QPushButton* LoadBtn = nullptr;
  QPushButton* ExecuteBtn = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;

Q_SIGNALS:
  // A run has ended (finished or failed), after its message box and before a self-close.
  void ExtractionEnded();

protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // Closing the window during a run ends the run without a message.
  void done(int Result) override;

private:
  struct TRun;

  // The steps of a run, in the order they come.
  void StartImages();
  void StartHtml();
  void StartProgram(const QString& Tool, const QStringList& Arguments);
  void ProgramEnded(int ExitCode, QProcess::ExitStatus Status);
  void Finished(const QString& ErrorLine);
  // Ends the run: Message, Detail and the PDF's path in the message box; closes the window on
  // the main window's road.
  void Failed(const QString& Message, const QString& Detail);

  std::string FOutputRoot;
  std::string FOutputFolder;
  std::string FResultFile;
  std::string FFileName;
  bool FOpenedWithFile = false;
  int FImageCount = 0;
  std::unique_ptr<TRun> FRun;
};

}  // namespace mvx::app
