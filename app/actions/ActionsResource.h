// TmvActionsResource: the commands of the main window as Qt actions over one editor. Each action
// has its caption and hint by message number of the language tables, is enabled by the editor's
// state (UpdateStates) and carries out its command through the editor's operations.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;
class TMarrowViewEdit;

namespace mvx::app {

// The file formats the file commands know.
enum TmvFileFormat : int { mvffNative = 0, mvffRTF = 1, mvffText = 2, mvffUnknown = -1 };

class TmvActionsResource : public QObject {
public:
  explicit TmvActionsResource(QObject* Parent = nullptr);
  ~TmvActionsResource() override;

  // The editor the commands work on (borrowed; none: every command is disabled).
  void SetEditor(TMarrowViewEdit* Editor);
  TMarrowViewEdit* Editor() const { return FEditor; }
  // The folder the file dialogs start in.
  void SetStartFolder(const std::string& Folder);
  const std::string& StartFolder() const { return FStartFolder; }
  // The widget the dialogs belong to (none: top-level dialogs).
  void SetDialogParent(QWidget* Parent) { FDialogParent = Parent; }

  // Captions and hints from the current language table.
  void Translate();
  // Each action enabled (and checked) by the editor's state.
  void UpdateStates();

  // --- The file commands; true when they did their work ---
  // The document emptied, named "Untitled.mvc".
  bool New();
  // .mvd by the native reader, .rtf by the RTF reader; a failure keeps the document.
  bool Open(const std::string& FileName);
  // Into the document's file (none: as Save As); false leaves the document modified.
  bool Save();
  bool SaveAs();
  bool SaveTo(const std::string& FileName);
  // The outcome of the last command run through its action.
  bool LastSucceeded() const { return FLastSucceeded; }
  // The document's file and its format.
  const std::string& FileName() const { return FFileName; }
  int FileFormat() const { return FFileFormat; }

  // The font command without its dialog: false (a beep, nothing changed) for a name or size the
  // editor cannot use.
  bool ApplyFontName(const std::string& Name);
  bool ApplyFontSize(int Size);

  // Fired by New, Open, Save and Save As once they succeeded.
  std::function<void(TMarrowViewEdit& Editor, bool IsNew, int FileFormat, const std::string& FileName)>
      OnDocumentFileChange;
  // Asks the file name of an open (Save false) or a save; false: cancelled. Default: a file
  // dialog.
  std::function<bool(const QString& Filter, bool Save, QString& FileName)> AskFileName;
  // The compressed format's reading and writing (its number); empty until it is built.
  std::function<bool(int Operation)> CustomFileOperation;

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

  // Every action, in the order above.
  const std::vector<QAction*>& Actions() const { return FActions; }

private:
  TMarrowViewEdit* FEditor = nullptr;
  QWidget* FDialogParent = nullptr;
  std::string FStartFolder;
  std::string FFileName = "Untitled.mvc";
  int FFileFormat = mvffNative;
  bool FLastSucceeded = true;
  std::vector<QAction*> FActions;
};

}  // namespace mvx::app
