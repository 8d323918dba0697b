// The spreadsheet window: a book of sheets beside the word processor, with a grid, a cell edit
// box, formulas, undo of 25 actions, summaries, the print area and printing, and the .xls files
// it opens and saves.
#pragma once

#include <QMainWindow>
#include <QPageLayout>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "formats/xls/SpreadBook.h"
#include "formats/xls/XlsFile.h"

class QComboBox;
class QLabel;
class QMenu;
class QLineEdit;
class QPrinter;
class QTabBar;
class QTableView;

namespace mvx::app {

class TSpreadTableModel;

// Owns its book; closing only hides the window, so the book, its file name and its history stay.
class TfrmSpreadsheet : public QMainWindow {
  Q_OBJECT

public:
  explicit TfrmSpreadsheet(QWidget* Parent = nullptr);
  ~TfrmSpreadsheet() override;

  TSpreadBook& Book() { return *FBook; }
  QUndoStack& History() { return FHistory; }
  QTableView& Grid() { return *FGrid; }
  const std::string& FileName() const { return FFileName; }
  bool Modified() const { return FModified; }
  // Where the open and save dialogs start when they have no name yet.
  std::string DocumentFolder;

  // Loads the file into a fresh book and shows it in place of the old one. On failure the old
  // book and its name stay, and a message names the file and the reason; returns false.
  bool LoadFromFile(const std::string& Name);
  // Saves under Name with the extension ".xls" (asking before replacing another file, and
  // before writing over the opened file when its open skipped content). False when the user
  // said no or the write failed (then a message says why).
  bool SaveToFile(const std::string& Name, bool AskOverwrite = true);
  // At the program's exit: a modified book asks whether to save it (Yes saves, through the save
  // dialog when it has no name; No drops it). False when the exit should stop.
  bool QuerySaveChanges();
  // One empty sheet "Sheet1"; forgets the file name.
  void NewBook();

  // Types Text into the cell, as the edit box does: an undoable change, then a recalculation.
  void SetCellText(int32_t Row, int32_t Col, const std::string& Text);
  // Sets a cell for the unit converter: the number format when NumberFormat >= 0 (a built-in
  // number), then the text.
  void SetCell(int32_t Col, int32_t Row, const std::string& Text, int32_t FontColor, int32_t NumberFormat);
  void Recalculate();

  // The selection, and the summary formula of function Index (0 SUM, 1 AVERAGE, 2 COUNT,
  // 3 MAX, 4 MIN) written beside or below it.
  TSpreadRange Selection() const;
  void Select(const TSpreadRange& Range);
  void Summary(int Index);
  // The rows of the selection as shown, cells joined by tabs, each row ended by CR LF.
  std::string SelectionText() const;
  // "A1", or "A1 x C5" for more than one cell (in the R1C1 style "R1C1 x R5C3").
  QString PositionText() const;

  // The active sheet's print area: the selection (a single cell asks first), or none.
  void SetPrintArea();
  void ClearPrintArea();
  // Prints the print area (the used cells when there is none) of the active sheet; while the
  // headers are shown, each page has the column letters above and the row numbers beside.
  void PrintSheet(QPrinter& Printer);
  // The page the sheet prints on: landscape at first, then as "Page Setup" last left it.
  const QPageLayout& PageLayout() const { return FPageLayout; }
  void SetPageLayout(const QPageLayout& Layout) { FPageLayout = Layout; }
  // Gives Printer the sheet's page, before the print dialog, the preview or printing.
  void PreparePrinter(QPrinter& Printer) const;

  // Formatting of every cell of the selection, each changing only its own property; one
  // undoable action each.
  enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
  void SetFontStyle(TFontStyle Style, bool On);
  void SetAlignment(TSpreadHorzAlign Align);
  void SetFontName(const std::string& Name);
  void SetFontSize(const QString& Size);  // ignored unless a whole number from 1 to 409
  // Borders entry Tag (0..11) on the selection: its outer edges and inner lines as the entry
  // gives them, an edge it keeps untouched.
  void ApplyBorders(int Tag);
  void MergeCells();
  void SplitCells();

  // Inserts or deletes cells at the selection through the cell shift dialog (its modify code
  // chosen there), or with the code given; one undoable action.
  void InsertCellsClick();
  void DeleteCellsClick();
  void ModifyCells(bool Insert, int Code);
  // Sorts the selection's rows by its first column; one undoable action.
  void SortSelection(bool Descending);

  // The clipboard: Copy puts the selection's shown text (tabs and CR LF) there; Cut also empties
  // the cells; Paste spreads tabbed rows from the selection's first cell, or puts a text of
  // one field into that cell.
  void CopyClick(bool Cut);
  void PasteClick();
  // Empties the selection's cells: with Formats their formats and merged areas go too.
  void ClearCells(bool Formats);
  // Hides or shows the selection's rows, columns, or both.
  void SetHidden(bool Rows, bool Columns, bool Hidden);

  // Deletes the active sheet; the only sheet is refused with a message.
  void DeleteCurrentSheet();
  int32_t ActiveSheet() const;
  void SetActiveSheet(int32_t Index);

  // The drop-down lists of the undo and redo buttons, rebuilt each time they open: one item per
  // action (the latest first) and a last item that names how many actions the item under the
  // pointer would take back ("Undo 3 Actions"). Choosing item i undoes (redoes) i + 1 actions.
  QMenu* HistoryList(bool Redo) { return Redo ? FRedoList : FUndoList; }
  void RebuildHistoryList(bool Redo);

  // Sends the selection's text to the main editor.
  std::function<void(const std::string& Text)> OnSendToEditor;
  // "Unit Converter": the opener shows the unit converter, its result going to the active cell.
  std::function<void()> OnUnitConverter;

protected:
  void closeEvent(QCloseEvent* Event) override;
  // Applies the interface language's captions, refreshes the selection display and sets the
  // caption to "MVX: " and the file's name, or "MVX: New".
  void showEvent(QShowEvent* Event) override;

private:
  void CreateActions();
  void CreateMenus();
  void ApplySheetLayout();
  void RefreshSelectionDisplay();
  void RefreshSheetTabs();
  void SetModified();
  void UpdateCaption();
  void OpenClick();
  void SaveAsClick();
  void PrintClick(bool Preview);
  // Typing in the edit box shows in the cell at once, as plain text; leaving the box (or
  // Enter) writes the text through the parsing setter as one undoable change from the cell as
  // it was before the first key. The window's commands, the selection display, printing and
  // saving first end the typing so.
  void EditBoxTyped(const QString& Text);
  void EditBoxDone();
  bool FinishTyping();
  void PushCellText(int32_t Sheet, int32_t Row, int32_t Col, const std::string& Text);
  void ReplaceBook(std::unique_ptr<TSpreadBook> Book);
  void SetOnTop(bool On);
  // One undoable change of the styles (and fonts) of the given cells.
  void ChangeStyles(const std::vector<std::pair<int32_t, int32_t>>& Cells, const QString& What,
                    const std::function<void(int32_t Row, int32_t Col, TSpreadStyle& Style, TSpreadFont& Font)>& Change);

  std::unique_ptr<TSpreadBook> FBook;
  QUndoStack FHistory;
  TSpreadTableModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QTabBar* FTabs = nullptr;
  QLabel* pnCellRect = nullptr;
  QLineEdit* edtCellEdit = nullptr;
  QLabel* FPanels[3] = {};
  QMenu* FUndoList = nullptr;
  QMenu* FRedoList = nullptr;
  std::string FFileName;
  QPageLayout FPageLayout;
  mvx::xls::TSkippedContent FSkipped;  // what the open of FFileName left out
  bool FRefreshing = false;
  struct TTyping {
    int32_t Sheet = 0, Row = 0, Col = 0;
    std::optional<TSpreadCell> Before;  // the cell before the first key (none: it was empty)
  };
  std::optional<TTyping> FTyping;
  bool FAutomatic = true;  // automatic calculation
  QComboBox* cbxFont = nullptr;
  QComboBox* cbxSize = nullptr;
  bool FModified = false;
};

}  // namespace mvx::app
