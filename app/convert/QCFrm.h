// TQCFrm, the quick file converter: the RTF or text files the user selects in one folder are
// loaded one after the other into an off-screen document and written again under the same base
// name, with a new extension, into a destination folder, as RTF, text, PDF or a native document.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/export/PdfExport.h"
#include "app/ui/RadioGroup.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class QTreeView;

namespace mvx::app {

// What the main window hands the converter when it opens it.
struct TQCSetup {
  std::string Folder;  // where both path boxes and the list start
  // The PDF margins round the text, in canvas units (a negative top margin counts as 0).
  int32_t PdfMarginLeft = 0, PdfMarginTop = 0, PdfMarginRight = 0, PdfMarginBottom = 0;
  // The side, top and bottom margins of the main editor, given to the off-screen document.
  int32_t LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  // The maker's web address, closing the creator text of the PDF files.
  std::string MakerWebSite;
};

// A folder box: a line edit and a button that asks for the folder (AskFolder; by default a
// folder dialog). Changed follows every change of the text.
class TFolderEdit : public QWidget {
  Q_OBJECT
public:
  TFolderEdit(const QString& Hint, QWidget* Parent);
  QString Folder() const;
  void SetFolder(const QString& Folder);
  // Answers the chosen folder, starting at Folder; false when the user cancels.
  std::function<bool(QString& Folder)> AskFolder;
  QLineEdit* Edit = nullptr;
  QToolButton* Browse = nullptr;

signals:
  void Changed();

private:
  void BrowseClick();
};

class TQCFrm : public QDialog {
  Q_OBJECT
public:
  // Source types (RadioGroup1) and target types (RadioGroup2), by item index.
  enum TSourceType { stRtf = 0, stTxt = 1 };
  enum TTargetType { ttRtf = 0, ttTxt = 1, ttPdf = 2, ttMvd = 3 };

  // A file the last run could not convert, and why.
  struct TFailure {
    std::string File;    // the source's file name
    std::string Reason;
  };

  TQCFrm(const TQCSetup& Setup, QWidget* Parent);
  ~TQCFrm() override;

  // The source path box, the list and (unless locked) the destination follow the folder.
  void JamPathEdit1Change();
  // Label1 counts the files listed.
  void JamShellList1Populated();
  // The list filter follows the source type.
  void RadioGroup1Click();
  // "Page Size" is enabled only while the target is "Pdf".
  void RadioGroup2Click();
  // "Select All" and "Select None".
  void Button1Click();
  void Button2Click();
  // "Convert": every selected file that exists, in list order.
  void Button3Click();

  // The folder the list shows, and whether it has been read (Label1 then counts its files).
  QString ListFolder() const { return FListFolder; }
  bool ListPopulated() const { return FPopulated; }
  // The names of the files listed, in list order.
  QStringList ListedFiles() const;
  // Selects the listed files named (the others are deselected).
  void SelectFiles(const QStringList& Names);
  QString StatusPanel(int Index) const;
  const std::vector<TFailure>& Failures() const { return FFailures; }
  const TQCSetup& Setup() const { return FSetup; }
  // The off-screen document's style sheet.
  TMVStyle& Style() { return MVStyle1; }

  // Runs once a file has been loaded, before it is written (tests look at the document here).
  std::function<void(TCustomMarrowView& Document, const std::string& Source)> OnLoaded;
  // What the PDF export tells (tests listen or fail a page here); none by default.
  TPdfExportEvents PdfEvents;

  TFolderEdit *JamPathEdit1 = nullptr, *JamPathEdit2 = nullptr;
  QTreeView* JamShellList1 = nullptr;
  TRadioGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr, *RadioGroup3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
  QLabel* Label1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

private:
  void CreateControls();
  void ShowListFolder(const QString& Folder);
  void SetStatusPanel(int Index, const QString& Text);
  void SetChoicesEnabled(bool Enabled);
  // One file: the failure's reason, or an empty text once the target is in place.
  std::string ConvertFile(const std::string& Source, const std::string& Target);
  // Empties the document and gives it the style sheet it had at the start.
  void ResetDocument();
  bool LoadSource(const std::string& Source);
  void WriteTarget(const std::string& Target);
  void WriteText(const std::string& Target);
  void WritePdf(const std::string& Target);

  TQCSetup FSetup;
  TMVStyle MVStyle1;
  TMVStyle FDefaultStyle;  // the style sheet each file starts from
  TMarrowView FDocument;
  QFileSystemModel* FShellModel = nullptr;
  std::vector<QLabel*> FPanels;
  QString FListFolder;
  bool FPopulated = false;
  QSet<QString> FLoadedFolders;  // folders the model has read (canonical paths)
  int FConverted = 0;
  std::vector<TFailure> FFailures;
};

}  // namespace mvx::app
