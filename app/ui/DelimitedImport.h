// TfrmImport: the "Delimited File Import Wizard". The user picks a delimited text file in the
// Open window and the delimiter; the window previews the first rows and counts the file's
// records. The main window builds the table from the file and the window's splitter afterwards.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/delimited/CSVStringInfo.h"
#include "formats/delimited/DelimitedTable.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mvx::app {

class TOpenFrm;

// The positions of DelimiterType.
enum TDelimiterChoice : int {
  dcBestGuess = 0,
  dcComma = 1,
  dcSemiColon = 2,
  dcTab = 3,
  dcOther = 4
};

// The filter the Open window shows while the wizard asks for a file.
inline constexpr const char* DelimitedFileFilter =
    "Supported Files|*.csv;*.tab;*.txt|CSV Files (*.csv)|*.csv|TAB Files (*.tab)|*.tab|All Files "
    "(*.*)|*.*";

// Borrows the Open window (OpenWindow) for "Select File"; owns its controls and the splitter.
class TfrmImport : public QDialog {
public:
  explicit TfrmImport(QWidget* Parent = nullptr);
  ~TfrmImport() override;

  // "Select File": the file asked for in the Open window, read, its delimiter taken or guessed
  // and the preview filled. A file that cannot be read or is no delimited text is reported with
  // its name and the reason, and "Import" stays disabled.
  void BtnLoadClick();
  // Edit1 and Label4 are enabled only for "Other" (Edit1 then gets the focus). With a file
  // loaded the preview follows the new delimiter.
  void DelimiterTypeChange();
  // The splitter's delimiter from the first two records of the file.
  void GuessDelimiter(const std::string& FirstLine, const std::string& SecondLine);
  // Every cell emptied; 5 columns, 5 rows.
  void ClearPreview();

  // The loaded file's records split by the chosen delimiter, for a caller that takes the rows
  // and not a table: the first record and LineCount more at most, up to the first empty one.
  // EDelimitedError, the reason in the user's words, as the table import raises it (a file
  // that cannot be read, has become shorter since the preview or ends in an open quote).
  std::vector<std::vector<std::string>> ReadRows();

  // The preview grid counted with its fixed row (the file's first record, shown as the
  // column headers) and the rows below it.
  int GridRowCount() const;
  int GridColCount() const;
  QString GridCell(int Row, int Col) const;

  // The Open window (borrowed) and what runs it modally (unset: its ShowModal).
  TOpenFrm* OpenWindow = nullptr;
  std::function<int(QFileDialog& Window)> RunFileWindow;

  // The file loaded (empty: none), its size when previewed and its record count.
  std::string FileName;
  int64_t PreviewedSize = -1;
  int64_t LineCount = 0;
  TCSVStringInfo ParseCSV;

  QPushButton *BtnLoad = nullptr, *BtnImport = nullptr, *Button1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr;
  QComboBox* DelimiterType = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox* SkipHeaderRow = nullptr;
  QTableWidget* StringGrid1 = nullptr;

private:
  void FormCreate();
  // Step 2: the file chosen in the Open window; false when none was.
  bool AskFile(std::string& File);
  // Step 4: the delimiter of the choice; false (after the message) for "Other" without one.
  bool TakeDelimiter(bool Quiet);
  // With a file loaded, the preview again with the delimiter chosen now ("Import" disabled
  // while "Other" has none).
  void FollowDelimiter();
  // Steps 5 to 8 on the loaded bytes (a very wide file shows its first columns only).
  void ShowPreview();
  void ReportFailure(const std::string& File, const std::string& Reason);

  std::string FBytes;  // the loaded file, while the window shows its preview
  TDelimitedPreview FPreview;
};

}  // namespace mvx::app
