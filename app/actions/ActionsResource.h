// TmvActionsResource: the commands of the main window as Qt actions over one editor. Each action
// has its caption and hint by message number of the language tables (Translate), is enabled by
// the editor's state (UpdateStates) and carries out its command through the editor's
// operations. The commands that ask something show a small dialog and then call the public
// operation below that does the work, which the main window and the tests may call directly.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QWidget;
class TFontInfo;
class TMarrowViewEdit;
class TMVTableItemInfo;
class TParaInfo;
class TPrinter;

namespace mvx::app {

// The file formats of the file commands.
enum TmvFileFormat : int { mvffNative = 0, mvffRTF = 1, mvffCustom = 2, mvffUnknown = -1 };

// The page margins of printing, in millimetres.
struct TmvPageMargins {
  int Left = 20, Top = 20, Right = 20, Bottom = 20;
  bool operator==(const TmvPageMargins&) const = default;
};

class TmvActionsResource;

// Runs Read on an editor of its own set up as Editor is (reading modes and options) over a copy
// of its style sheet, so that a file can be tried before it replaces Editor's document. An
// exception on the way answers false with its message recorded as the failure reason.
bool ReadsInScratchEditor(const TMarrowViewEdit& Editor,
                          const std::function<bool(TMarrowViewEdit& Probe)>& Read);

// One action's message numbers: its caption, and its hint (the part before "|" the tooltip,
// the part after it the status text).
struct TmvActionTexts {
  QAction* TmvActionsResource::*Action;
  const char* Name;
  int Caption;
  int Hint;
};

class TmvActionsResource : public QObject {
public:
  explicit TmvActionsResource(QObject* Parent = nullptr);
  ~TmvActionsResource() override;

  // The editor the commands work on (borrowed; none: every command is disabled). Its documents
  // keep hyperlink targets as text tags, and its native files their styles, layout, background
  // and document properties.
  void SetEditor(TMarrowViewEdit* Editor);
  TMarrowViewEdit* Editor() const { return FEditor; }
  // The folder the file dialogs start in.
  void SetStartFolder(const std::string& Folder);
  const std::string& StartFolder() const { return FStartFolder; }
  // The window the dialogs belong to (none: top-level dialogs).
  void SetDialogParent(QWidget* Parent) { FDialogParent = Parent; }
  // The printer of the print commands (borrowed; none: the system's default printer).
  void SetPrinter(TPrinter* Printer) { FPrinter = Printer; }
  TPrinter& Printer();

  // Captions and hints from the current language table.
  void Translate();
  // Each action enabled (and checked) by the editor's state; the window calls it when the
  // editor's document, caret or selection changed, each command after it ran.
  void UpdateStates();

  // --- File commands; true when they did their work ---
  // The document emptied, without a file.
  bool New();
  // .mvd by the native reader, .rtf by the RTF reader, .mvc through CustomFileOperation; a file
  // that cannot be read is reported (OnFileError, or the custom operation's own report) and the
  // document stays as it was.
  bool Open(const std::string& FileName);
  // The editor's document was read from FileName (native or RTF) by the caller: it becomes the
  // document's file, as after Open.
  void AdoptFile(const std::string& FileName, int FileFormat);
  // Into the document's file (none, or not a native one: as Save As). False (the document still
  // modified) when the file could not be written (reported) or no name was given.
  bool Save();
  // A native file, or a compressed one through CustomFileOperation.
  bool SaveAs();
  // The native format written to a temporary file beside FileName, renamed over it.
  bool SaveTo(const std::string& FileName);
  // The outcome of the last command run through its action.
  bool LastSucceeded() const { return FLastSucceeded; }
  // The document's file (empty for a new document) and its format.
  const std::string& FileName() const { return FFileName; }
  int FileFormat() const { return FFileFormat; }
  // The print job's title.
  void SetJobTitle(const std::string& Title) { FJobTitle = Title; }

  // --- Text and paragraph commands ---
  // The font command without its dialog: false (a beep, nothing changed) for a name that is no
  // installed font family or a size outside 1..1638 points.
  bool ApplyFontName(const std::string& Name);
  bool ApplyFontSize(int Size);
  // Every text style of the selection one point larger (Delta 1) or smaller (-1), at least 1.
  void GrowFont(int Delta);
  // Bold, italic or underline: set on the selection, or taken off when the caret's style has it.
  void ToggleFontStyle(int FontStyle);
  void ApplyAlignment(int Alignment);
  // A list of bullets (Numbered false) or numbers over the selected paragraphs; taken off when
  // the caret's paragraph already is in such a list.
  void ToggleList(bool Numbered);

  // --- Inserting ---
  bool InsertPictureFile(const std::string& FileName);
  bool InsertTable(int Rows, int Cols);
  // Text in a hyperlink style with Target as its tag.
  bool InsertHyperlink(const std::string& Text, const std::string& Target);
  // A native, RTF or text file's content at the caret (a compressed one through
  // CustomFileOperation).
  bool InsertFile(const std::string& FileName);
  bool InsertHorizontalLine();
  // A column to the right of the cell being edited.
  bool InsertColumn();
  // The table at the caret gets these borders and spacings (pixels); false outside a table.
  bool SetTableProperties(int BorderWidth, int CellBorderWidth, int CellPadding, int CellSpacing);
  // The caret's table, or none.
  TMVTableItemInfo* CaretTable() const;

  // --- Searching ---
  // The next occurrence of Text after the selection becomes the selection; false when none.
  bool FindNext(const std::string& Text, bool MatchCase, bool WholeWords);
  // Replaces the selection when it is Text, then finds the next one; with All every occurrence
  // from the start. The number of replacements.
  int Replace(const std::string& Text, const std::string& With, bool MatchCase, bool WholeWords,
              bool All);

  // --- Printing ---
  const TmvPageMargins& Margins() const { return FMargins; }
  void SetMargins(const TmvPageMargins& Margins) { FMargins = Margins; }
  // The document printed with the margins; ShowDialog asks for the printer's settings first
  // (a system printer only). The number of pages printed (0 when cancelled or failed).
  int PrintDocument(bool ShowDialog);

  // Fired by New, Open, Save and Save As once they succeeded.
  std::function<void(TMarrowViewEdit& Editor, bool IsNew, int FileFormat,
                     const std::string& FileName)>
      OnDocumentFileChange;
  // Asks the file name of an open (Save false) or a save; false: cancelled. Set to a file dialog
  // in the start folder; empty: nothing is asked (the commands that need a name do nothing).
  std::function<bool(const QString& Filter, bool Save, QString& FileName)> AskFileName;
  // The compressed (.mvc) format, which the window supplies: Operation 0 opens FileName into
  // the editor, 1 saves the editor's document into it, 3 inserts it at the caret. True when
  // done. A false answer of an open or insert has been reported by the operation itself (and
  // Cancelled tells that the user gave up); a failed save is reported by the pack. Unset: .mvc
  // files are refused.
  std::function<bool(int Operation, const std::string& FileName, bool& Cancelled)>
      CustomFileOperation;
  // The file dialogs' filter of the custom format, e.g. "Compressed Marrowlet Document
  // (*.mvc)"; offered by Open, Save As and Insert File while CustomFileOperation is set.
  QString CustomFilter;
  // A failure of a file command (open, save, insert file or picture, print): the file and the
  // reason, already written to standard error as "mvx: file: reason". Default: a message box
  // titled by message 226, its text message 227 (229 for a save), the file and the reason.
  std::function<void(const std::string& FileName, const std::string& Reason, bool Saving)>
      OnFileError;

  // --- The actions ---
  QAction* mvActionNew1 = nullptr;
  QAction* mvActionOpen1 = nullptr;
  QAction* mvActionSave1 = nullptr;
  QAction* mvActionSaveAs1 = nullptr;
  QAction* mvActionPrint1 = nullptr;
  QAction* mvActionQuickPrint1 = nullptr;
  QAction* mvActionPrintPreview1 = nullptr;
  QAction* mvActionPageSetup1 = nullptr;
  QAction* mvActionFont1 = nullptr;
  QAction* mvActionFontGrow1 = nullptr;
  QAction* mvActionFontShrink1 = nullptr;
  QAction* mvActionUndo1 = nullptr;
  QAction* mvActionRedo1 = nullptr;
  QAction* mvActionCut1 = nullptr;
  QAction* mvActionCopy1 = nullptr;
  QAction* mvActionPaste1 = nullptr;
  QAction* mvActionSelectAll1 = nullptr;
  QAction* mvActionDelete1 = nullptr;
  QAction* mvActionBold1 = nullptr;
  QAction* mvActionItalic1 = nullptr;
  QAction* mvActionUnderline1 = nullptr;
  QAction* mvActionAlignLeft1 = nullptr;
  QAction* mvActionAlignCenter1 = nullptr;
  QAction* mvActionAlignRight1 = nullptr;
  QAction* mvActionJustify1 = nullptr;
  QAction* mvActionBullets1 = nullptr;
  QAction* mvActionNumbering1 = nullptr;
  QAction* mvActionInsertPicture1 = nullptr;
  QAction* mvActionInsertTable1 = nullptr;
  QAction* mvActionInsertHyperlink1 = nullptr;
  QAction* mvActionInsertFile1 = nullptr;
  QAction* mvActionInsertHLine1 = nullptr;
  QAction* mvActionItemProperties1 = nullptr;
  QAction* mvActionTableProperties1 = nullptr;
  QAction* mvActionInsertColumn1 = nullptr;
  QAction* mvActionFind1 = nullptr;
  QAction* mvActionReplace1 = nullptr;

  // Every action, in the order above, and its message numbers.
  const std::vector<QAction*>& Actions() const { return FActions; }
  static const std::vector<TmvActionTexts>& ActionTexts();

private:
  void Run(QAction* Action, const std::function<bool()>& Command);
  void ApplyTextChange(const std::function<void(TFontInfo&)>& Change);
  void ApplyParaChange(const std::function<void(TParaInfo&)>& Change);
  bool MayEdit() const;
  void Beep() const;
  void FireFileChange(bool IsNew);
  void ReportFileError(const std::string& FileName, const std::string& Reason, bool Saving);
  bool AskName(const QString& Filter, bool Save, std::string& FileName);
  // Filter with the custom format's filter added while that format is supplied.
  QString WithCustomFilter(const QString& Filter) const;
  // The file dialog AskFileName starts with, in the start folder.
  bool FileDialog(const QString& Filter, bool Save, QString& FileName);
  // The commands behind the actions that ask first.
  bool FontDialog();
  bool PageSetupDialog();
  bool PrintPreviewDialog();
  bool InsertPictureCommand();
  bool InsertTableDialog();
  bool InsertHyperlinkDialog();
  bool InsertFileCommand();
  bool ItemPropertiesDialog();
  bool TablePropertiesDialog();
  bool FindDialog(bool Replacing);

  TMarrowViewEdit* FEditor = nullptr;
  QWidget* FDialogParent = nullptr;
  TPrinter* FPrinter = nullptr;
  std::unique_ptr<TPrinter> FOwnPrinter;
  std::string FStartFolder;
  std::string FFileName;
  std::string FJobTitle;
  int FFileFormat = mvffNative;
  bool FLastSucceeded = true;
  TmvPageMargins FMargins;
  std::vector<QAction*> FActions;
  std::string FLastFind;
};

}  // namespace mvx::app
