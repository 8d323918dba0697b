// The table's public row and column commands: inserting and deleting by index, around the
// selected cells, and sweeping out rows and columns in which no cell starts. Each checks its
// arguments before anything changes, closes the cell editor, runs the grid operation as one
// undo group and then selects what was inserted or opens the editor again.
#include "engine/tables/TableItem.h"

#include "engine/edit/EditMVData.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"

namespace {

constexpr const char* SInvalidRowOrCol = "Invalid row or column index";

// Throws EMarrowViewError when the condition is false. Callers run it ahead of closing the editor
// and opening the undo group, so a refused call leaves both the table and the editing session as
// they were.
void CheckIndex(bool Valid) {
  if (!Valid)
    throw EMarrowViewError(SInvalidRowOrCol);
}

}  // namespace

// Keeps BeginTableChange and EndTableChange paired even when the change throws: the group is
// closed first and the exception then goes on to the caller. Change runs before this method
// returns, so lambdas may capture the caller's locals by reference.
void TMVTableItemInfo::RunTableChange(const std::function<void()>& Change) {
  BeginTableChange();
  try {
    Change();
  } catch (...) {
    EndTableChange();
    throw;
  }
  EndTableChange();
}

// Follow-up shared by the insert and delete commands, run once the undo group is closed. The table
// is marked changed even without an owner; formatting and spelling need the root document and are
// skipped if it is not of the matching type.
void TMVTableItemInfo::AfterGridOperation() {
  MarkChanged();
  TCustomMVData* Owner = OwnerData();
  if (Owner == nullptr)
    return;
  if (auto* Root = dynamic_cast<TCustomMVFormattedData*>(Owner->GetAbsoluteRootData()))
    Root->Format(false);
  // Live spelling checks the table again from its start.
  if (auto* Root = dynamic_cast<TMVEditMVData*>(Owner->GetAbsoluteRootData()))
    Root->LiveSpellingSetBack(GetTopLevelItemNo(), 0);
}

// Inserting -------------------------------------------------------------------------------------

void TMVTableItemInfo::InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select) {
  // Index may equal the column count, which appends: with 3 columns, 0 to 3 are accepted.
  // CopyIndex must be an existing column or -1, and is numbered as before the insertion.
  CheckIndex(Index >= 0 && Index <= GetColCount() && Count >= 1 && CopyIndex >= -1 && CopyIndex < GetColCount());
  CellEditorCloseCallPoint();
  RunTableChange([&] { TableRows->InsertCols(Index, Count, CopyIndex, false); });
  AfterGridOperation();
  if (Select)
    SelectCols(Index, Count);
}

void TMVTableItemInfo::InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select) {
  CheckIndex(Index >= 0 && Index <= GetRowCount() && Count >= 1 && CopyIndex >= -1 && CopyIndex < GetRowCount());
  CellEditorCloseCallPoint();
  RunTableChange([&] { TableRows->InsertRows(Index, Count, CopyIndex, false); });
  AfterGridOperation();
  if (Select)
    SelectRows(Index, Count);
}

// Fills the bounds of the selected cells for the commands that act on them. On false the owner, if
// there is one, has beeped and the caller must do nothing.
bool TMVTableItemInfo::SelectionForOperation(int32_t& Top, int32_t& Left, int32_t& Cols, int32_t& Rows) {
  if (GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows))
    return true;
  if (TCustomMVData* Owner = OwnerData())
    Owner->Beep();
  return false;
}

void TMVTableItemInfo::InsertColsLeft(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionForOperation(Top, Left, Cols, Rows))
    InsertCols(Left, Count, Left, true);
}

void TMVTableItemInfo::InsertColsRight(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  // With columns 1 and 2 selected, Left is 1 and Cols is 2, so the new columns go in at 3 and
  // column 2, the last selected one, is the copy source.
  if (SelectionForOperation(Top, Left, Cols, Rows))
    InsertCols(Left + Cols, Count, Left + Cols - 1, true);
}

void TMVTableItemInfo::InsertRowsAbove(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionForOperation(Top, Left, Cols, Rows))
    InsertRows(Top, Count, Top, true);
}

void TMVTableItemInfo::InsertRowsBelow(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionForOperation(Top, Left, Cols, Rows))
    InsertRows(Top + Rows, Count, Top + Rows - 1, true);
}

// Deleting --------------------------------------------------------------------------------------

void TMVTableItemInfo::RestartEditingAfterDelete(int32_t Row, int32_t Col) {
  // Deletion may have removed the last row or column, and the clamping below would then give -1.
  if (GetRowCount() == 0 || GetColCount() == 0 || !IsInEditor() || !FOptions.Contains(mvtoEditing))
    return;
  int32_t MainRow = 0;
  int32_t MainCol = 0;
  // The wanted position may lie past the new end, so row 5 in a table now 4 rows high becomes row
  // 3. GetMainCell then gives the cell that covers the position, which may start elsewhere; if
  // there is none, the editor stays closed.
  if (TableRows->GetMainCell(std::min(Row, GetRowCount() - 1), std::min(Col, GetColCount() - 1), MainRow,
                             MainCol) != nullptr)
    CellEditorOpenCallPoint(MainRow, MainCol);
}

void TMVTableItemInfo::DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight) {
  if (GetRowCount() == 0)
    return;
  // Starting at 0, Count may equal the row count, which empties the table.
  CheckIndex(Index >= 0 && Index < GetRowCount() && Count > 0 && !(Index == 0 && Count > GetRowCount()));
  int32_t EditedRow = -1;
  int32_t EditedCol = -1;
  // The edited cell has to be read before the editor is closed below, since its position decides
  // where editing resumes.
  const bool Edited = GetEditedCell(EditedRow, EditedCol) != nullptr;
  // An edited cell below the deleted rows moves up with its row: deleting rows 2 and 3 turns
  // edited row 5 into 3. Inside the deleted range the number is kept and clamped later.
  if (Edited && EditedRow >= Index + Count)
    EditedRow -= Count;
  CellEditorCloseCallPoint();
  ClearCellSelection();
  RunTableChange([&] { TableRows->DeleteRows(Index, Count, DecreaseHeight); });
  AfterGridOperation();
  RestartEditingAfterDelete(Edited ? EditedRow : Index, Edited ? EditedCol : 0);
}

void TMVTableItemInfo::DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth) {
  if (GetRowCount() == 0)
    return;
  CheckIndex(Index >= 0 && Index < GetColCount() && Count > 0 && !(Index == 0 && Count > GetColCount()));
  int32_t EditedRow = -1;
  int32_t EditedCol = -1;
  const bool Edited = GetEditedCell(EditedRow, EditedCol) != nullptr;
  if (Edited && EditedCol >= Index + Count)
    EditedCol -= Count;
  CellEditorCloseCallPoint();
  ClearCellSelection();
  RunTableChange([&] { TableRows->DeleteCols(Index, Count, DecreaseWidth); });
  AfterGridOperation();
  // If no cell was being edited, editing opens in the top row at the column that took the place of
  // the deleted ones.
  RestartEditingAfterDelete(Edited ? EditedRow : 0, Edited ? EditedCol : Index);
}

void TMVTableItemInfo::DeleteSelectedRows() {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionForOperation(Top, Left, Cols, Rows))
    DeleteRows(Top, Rows, true);
}

void TMVTableItemInfo::DeleteSelectedCols() {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionForOperation(Top, Left, Cols, Rows))
    DeleteCols(Left, Cols, true);
}

void TMVTableItemInfo::DeleteEmptyRows() {
  // Runs from the bottom up, so a deletion shifts only rows already examined. Each deleted row is
  // its own DeleteRows call and so its own undo group.
  for (int32_t R = GetRowCount() - 1; R >= 0; --R) {
    bool Starts = false;
    for (int32_t C = 0; C < GetColCount() && !Starts; ++C)
      Starts = TableRows->CellOrNull(R, C) != nullptr;
    if (!Starts)
      DeleteRows(R, 1, false);
  }
}

void TMVTableItemInfo::DeleteEmptyCols() {
  // Goes from right to left for the same reason: the indexes still to be visited stay valid after
  // a deletion.
  for (int32_t C = GetColCount() - 1; C >= 0; --C) {
    bool Starts = false;
    for (int32_t R = 0; R < GetRowCount() && !Starts; ++R)
      Starts = TableRows->CellOrNull(R, C) != nullptr;
    if (!Starts)
      DeleteCols(C, 1, false);
  }
}

// The cell editor ---------------------------------------------------------------------------------

void TMVTableItemInfo::CellEditorCloseCallPoint() { DestroyInplaceEditor(true); }
void TMVTableItemInfo::CellEditorSuspendCallPoint() { SuspendCellEditing(); }
void TMVTableItemInfo::CellEditorResumeCallPoint() { ResumeCellEditing(); }
void TMVTableItemInfo::CellEditorOpenCallPoint(int32_t Row, int32_t Col) {
  StartCellEditing(-1, Row, Col, false, false, false, true, false);
}
