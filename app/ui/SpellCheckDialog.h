// The spell check of an editor's document: a dialog that walks the document's words from the
// top, stops at each word the dictionary does not know, selects it in the editor and offers the
// dictionary's suggestions.
#pragma once

#include <QDialog>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCustomMVData;
class TCustomMarrowViewEdit;
class THunspellChecker;

namespace mvx::app {

// The editor and the checker are borrowed and must outlive the dialog. Words are the runs of
// the editor's text items between its word delimiters (an apostrophe inside a word belongs to
// it), in document order with the cells of tables row by row (a word in a cell is shown in the
// cell's editor); hyperlinks and text in a symbol font are not checked. Each change is one
// undoable replacement of the word.
class TSpellCheckDialog : public QDialog {
public:
  TSpellCheckDialog(TCustomMarrowViewEdit& Editor, THunspellChecker& Checker,
                    QWidget* Parent = nullptr);

  // Goes to the first misspelled word; false when the document has none.
  bool Start();
  // "Change": the word becomes ChangeTo's text (nothing when that is empty), then the next
  // misspelled word. "Ignore": the next one. "Ignore All": this word is skipped from now on.
  // At the end of the document the dialog closes (accepted).
  void Change();
  void Ignore();
  void IgnoreAll();

  // The misspelled word shown (single-byte text in the document's code page); empty at the end.
  const std::string& Word() const { return FWord; }
  bool Finished() const { return FFinished; }
  // The words changed so far.
  int ChangedCount() const { return FChanged; }

  QLabel* NotInDictionary = nullptr;
  QLineEdit* ChangeTo = nullptr;
  QListWidget* Suggestions = nullptr;
  QPushButton *btnChange = nullptr, *btnIgnore = nullptr, *btnIgnoreAll = nullptr,
              *btnClose = nullptr;

private:
  // From the walk's position to the next misspelled word, which is selected and shown; at the
  // end Finished is set and the dialog closes.
  void FindNext();
  // What the walk met in a document from (ItemNo, TextPos) on.
  enum TFound { fnWord, fnTable, fnEnd };
  TFound NextWordIn(const TCustomMVData& Data, int32_t& ItemNo, size_t& TextPos, bool StopAtTables);
  // The next misspelled word in the cells of the table at FItemNo, from FRow, FCol on.
  bool NextWordInTable();
  bool ItemIsChecked(const TCustomMVData& Data, int32_t ItemNo) const;
  void CloseCellEditor();
  void ShowWord();

  TCustomMarrowViewEdit& FEditor;
  THunspellChecker& FChecker;
  uint32_t FCodePage = 1252;
  std::set<std::string> FIgnored;
  // The walk: the item of the editor's document and, in a table, the cell (FRow, FCol) and its
  // item; the 0-based character where the search goes on; the word shown.
  int32_t FItemNo = 0;
  int32_t FRow = -1, FCol = 0, FCellItemNo = 0;
  size_t FTextPos = 0;
  size_t FWordStart = 0;
  std::string FWord;
  bool FFinished = false;
  int FChanged = 0;
};

}  // namespace mvx::app
