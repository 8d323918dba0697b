// The Save and Open windows: file dialogs of our own (never the desktop's), made once and kept.
// Callers prepare a window, call ShowModal() and read ChosenFileName (empty: no choice).
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QShowEvent;

namespace mvx::app {

// What both windows share: the dialog set up as ours, the folder its list shows, the result and
// the controls callers and tests reach.
class TFileWindow : public QFileDialog {
public:
  // The folder the list shows (POSIX path, no trailing "/").
  void SetListFolder(const std::string& Folder);
  std::string ListFolder() const;
  // Shows the window modally (see each window for what showing resets).
  int ShowModal();

  // The full path chosen; empty when the window closed without a choice.
  std::string ChosenFileName;
  // The full path of the item last made current in the list.
  std::string SelectedItemPath;
  // The folder offered as the "Personal" place; callers set it before showing.
  std::string PersonalFolder;

  QComboBox* ComboBox1 = nullptr;
  QLineEdit* FileNameEdit = nullptr;

protected:
  // The window's object name, title and the captions of its folder row, type row and button.
  struct TCaptions {
    const char* Name;
    const char* Title;
    const char* LookIn;
    const char* FileType;
    const char* Accept;
  };
  TFileWindow(QWidget* Parent, QFileDialog::AcceptMode Mode, const TCaptions& Captions);
  // Closes the names offered while typing with the window: a popup of its own, it would stay on
  // the screen.
  void done(int Result) override;

  QFileSystemModel* FModel = nullptr;  // the dialog's own list model
};

// The Save window. Its type list has eight positions, each with its own meaning and extension:
// 0 ".mvd", 1 ".mvc" (compressed, may carry a password), 2 ".rtf", 3 ".txt" (single byte),
// 4 ".txt" (Unicode), 5 ".xml", 6 ".pdf", 7 ".pdb". A list of exactly one entry is the PDF-only
// mode: every name then gets ".pdf".
class TSaveFrm : public TFileWindow {
  Q_OBJECT

public:
  explicit TSaveFrm(QWidget* Parent = nullptr);

  // Refills the type list with one entry per position; a text replaces the shown text, the
  // position keeps its meaning and its extension, which the entry shows in place of a mask list
  // the text ends with. Texts beyond the eighth are ignored; none restores the window's own.
  void SetTypes(const QStringList& Texts);
  // The chosen type position (ComboBox1's current index).
  int TypePosition() const;
  // Shows only files matching Mask ("*.mvd", or several joined by ";"); any case matches.
  void SetListFilter(const std::string& Mask);
  // The file-name edit's text.
  void SetFileName(const std::string& Name);
  // ShowModal gives QDialog::Accepted when a file was chosen, else Rejected. Showing empties
  // ChosenFileName, takes the position from DefaultFormat (or lists PDF files in the PDF-only
  // mode) and shows a non-empty *DocumentPassword ticked in the password row.

  // The main window's state: the document's password (read at show, written on Save at
  // position 1) and its default-format index (0 .mvd, 1 .mvc, 2 .rtf, 3 .xml, -1 none).
  // Both borrowed; either may be unset.
  std::string* DocumentPassword = nullptr;
  std::function<int()> DefaultFormat;

  QCheckBox* pwcb = nullptr;
  QLineEdit* pwedit = nullptr;

  // Save: an empty name does nothing; an existing file is replaced only when the user agrees.
  void accept() override;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FormShow();
  void ComboBox1CloseUp(int Position);
  void pwcbClick(bool Checked);
  void ListCurrentChanged(const QString& Path);
  bool PdfOnly() const;
  // The extension Save gives the name at the chosen position.
  QString ChosenExtension() const;

  bool FFilling = false;               // true while the window itself sets the type position
};

// The Open window. Its type list has ten positions, each a set of masks (0 "Standard Formats",
// the formats the program opens; 1 the native documents; 2 RTF; 3 HTML; 4 texts; 5 PDF;
// 6 OpenDocument; 7 Office Open XML; 8 WordPerfect; 9 Palm).
class TOpenFrm : public TFileWindow {
  Q_OBJECT

public:
  explicit TOpenFrm(QWidget* Parent = nullptr);

  // ShowModal gives Accepted when *FileToOpen was set, Rejected on Cancel and after "Open in
  // new Window" started another instance. Entering another folder forgets SelectedItemPath.

  // The type list as a filter "Text|masks|Text|masks..." (masks joined by ";") in place of the
  // window's own ten positions, for a command that opens other files; an empty text gives the
  // window its own list back. Filter() answers what was set ("" for the window's own list).
  void SetFilter(const std::string& Filter);
  const std::string& Filter() const { return FFilter; }

  // The main window's file to open (borrowed; may be unset).
  std::string* FileToOpen = nullptr;
  // The program "Open in new Window" starts, with the file as its only argument; this program
  // unless set otherwise.
  QString ProgramPath;

  QCheckBox* newwin = nullptr;

  // Open: the selected existing file wins over a typed name; a missing file is reported and the
  // window stays open.
  void accept() override;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FormShow();
  void ComboBox1CloseUp(int Position);
  void ListCurrentChanged(const QString& Path);
  void FolderEntered();
  // The masks of each type position of the list shown.
  QStringList TypeMasks(int Position) const;

  std::string FFilter;
  std::vector<QStringList> FFilterMasks;  // the positions of FFilter; empty for the own list
};

}  // namespace mvx::app
