// Inserting and deleting whole rows and columns of a table's grid while keeping merged cells
// consistent, and clearing the contents of chosen cells. Inside an editor document each step
// is recorded as a table undo record, and every structural operation is bracketed by
// item-modify terminators so that one command undoes as a whole and reformats once.
#include "engine/tables/TableStorage.h"

#include "engine/tables/TableAxis.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableUndo.h"
#include "engine/edit/EditMVData.h"
#include "engine/model/MarrowViewError.h"

#include <utility>
#include <variant>
#include <vector>

namespace {

constexpr const char* SInvalidRowOrCol = "Invalid row or column index";

// An integer tag counts as none when it is 0, a string tag when it is empty; std::get throws if
// the tag holds neither type.
bool HasNoTag(const TMVTag& Tag) {
  if (const auto* Number = std::get_if<int32_t>(&Tag))
    return *Number == 0;
  return std::get<std::string>(Tag).empty();
}

}  // namespace

// --- Helpers ----------------------------------------------------------------------------------------

template <class TStep>
void TMVTableRows::WithTerminators(int32_t ItemNo, TStep&& Step) {
  // The cast gives null when the table does not stand in an editor document. Then, or with ItemNo
  // -1, the step runs bare, without a bracket.
  auto* Data = dynamic_cast<TMVEditMVData*>(OwnerMVData);
  if (ItemNo == -1 || Data == nullptr) {
    Step();
    return;
  }
  // The terminator with true opens the bracket and the one with false closes it. Both stand around
  // the whole step, so every record the step makes falls between them.
  Data->AddUndoModifyTerminator(ItemNo, true);
  try {
    Step();
  } catch (...) {
    // The closing terminator is written on the failing path too; otherwise the bracket would stay
    // open and later records would fall into it.
    Data->AddUndoModifyTerminator(ItemNo, false);
    throw;
  }
  Data->AddUndoModifyTerminator(ItemNo, false);
}

// Items with a negative StyleNo are not text and are passed over, as is text that carries a tag. A
// cell with no untagged text yields style 0.
int32_t TMVTableRows::GetFirstTextStyle(const TCustomMVData& Data) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItem(I)->StyleNo >= 0 && HasNoTag(Data.GetItemTag(I)))
      return Data.GetItem(I)->StyleNo;
  return 0;
}

// An empty cell has no item 0 to ask, so it yields paragraph style 0.
int32_t TMVTableRows::GetFirstParaStyle(const TCustomMVData& Data) {
  return Data.GetItemCount() > 0 ? Data.GetItemParaNo(0) : 0;
}

// The old content goes first, so a caller that wants to keep the cell's styles must read them
// before this call. Afterwards the cell holds one empty text item rather than no item at all.
void TMVTableRows::MakeEmptyParagraph(TMVTableCellData& Cell, int32_t TextStyle, int32_t ParaStyle) {
  Cell.Clear();
  Cell.AddTextNoTag(std::string(), TextStyle, ParaStyle);
}

// --- Recorded steps ---------------------------------------------------------------------------------

void TMVTableRows::SetSpanWithUndo(int32_t Row, int32_t Col, int32_t Span, bool ForCols) {
  TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  // Current refers to the field in the cell itself, so the record must take OldSpan from it before
  // the assignment below overwrites it.
  int32_t& Current = ForCols ? Cell->ColSpan : Cell->RowSpan;
  if (auto* Record = CreateCellUndoRecord<TMVUndoSpan>(OwnerMVData, UndoItemNo(), Row, Col, ForCols, true)) {
    Record->ForCols = ForCols;
    Record->OldSpan = Current;
  }
  Current = Span;
}

// The record keeps only two style numbers, not the content, so this is meant for cells that are
// still empty, such as the ones CopyIntoNewCell has just been given. Both numbers are read before
// MakeEmptyParagraph replaces the item they come from.
void TMVTableRows::ChangeEmptyCellStyles(int32_t Row, int32_t Col, int32_t TextStyle, int32_t ParaStyle) {
  TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (auto* Record =
          CreateCellUndoRecord<TMVUndoChangeEmptyCellStyles>(OwnerMVData, UndoItemNo(), Row, Col, true, true)) {
    Record->OldTextStyle = Cell->GetItemCount() > 0 ? Cell->GetItem(0)->StyleNo : 0;
    Record->OldParaStyle = GetFirstParaStyle(*Cell);
  }
  MakeEmptyParagraph(*Cell, TextStyle, ParaStyle);
}

void TMVTableRows::RecordInsertRows(int32_t ItemNo, int32_t Row, int32_t RowCount) {
  if (auto* Record = CreateTableUndoRecord<TMVUndoInsertTableRows>(OwnerMVData, ItemNo, true, true)) {
    Record->Row = Row;
    Record->Count = RowCount;
  }
}

void TMVTableRows::RecordInsertCell(int32_t ItemNo, int32_t Row, int32_t Col) {
  CreateCellUndoRecord<TMVUndoInsertTableCell>(OwnerMVData, ItemNo, Row, Col, true, true);
}

void TMVTableRows::RecordSpreadOverEmptyCells(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan) {
  if (auto* Record = CreateCellUndoRecord<TMVUndoSpreadOverEmptyCells>(OwnerMVData, ItemNo, Row, Col, true, true)) {
    Record->ColSpan = ColSpan;
  }
}

void TMVTableRows::RecordFreeEmptyCells(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) {
  if (auto* Record = CreateCellUndoRecord<TMVUndoFreeEmptyCell>(OwnerMVData, ItemNo, Row, Col, true, true)) {
    Record->ColSpan = ColSpan;
    Record->RowSpan = RowSpan;
  }
}

void TMVTableRows::RecordInsertEmptySlots(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColCount,
                                          int32_t RowCount) {
  if (auto* Record = CreateCellUndoRecord<TMVUndoInsertEmptyCell>(OwnerMVData, ItemNo, Row, Col, true, true)) {
    Record->ColCount = ColCount;
    Record->RowCount = RowCount;
  }
}

// Must run before SplitRowsAt: it reads the best height of the cell while that is still undivided,
// and JoinRowsAt needs the old value to put it back.
void TMVTableRows::RecordSplitHorz(int32_t ItemNo, int32_t Row, int32_t Col, int32_t SplitRow, bool Shrink) {
  if (auto* Record = CreateCellUndoRecord<TMVUndoCellSpitHorz>(OwnerMVData, ItemNo, Row, Col, false, true)) {
    Record->SplitRow = SplitRow;
    Record->Shrink = Shrink;
    Record->OldBestHeight = GetRow(Row)->GetCell(Col)->BestHeight();
  }
}

// As with RecordSplitHorz, this comes before the split, while the cell still has its full best
// width.
void TMVTableRows::RecordSplitVert(int32_t ItemNo, int32_t Row, int32_t Col, int32_t SplitCol, bool Shrink) {
  if (auto* Record = CreateCellUndoRecord<TMVUndoCellSpitVert>(OwnerMVData, ItemNo, Row, Col, true, true)) {
    Record->SplitCol = SplitCol;
    Record->Shrink = Shrink;
    Record->OldBestWidth = GetRow(Row)->GetCell(Col)->BestWidth();
  }
}

// Returns the record because RemoveRows moves the deleted rows into it. Null means nothing is
// recorded, and RemoveRows then frees the rows.
TMVUndoDeleteRows* TMVTableRows::RecordDeleteRows(int32_t ItemNo, int32_t Row, int32_t RowCount) {
  auto* Record = CreateTableUndoRecord<TMVUndoDeleteRows>(OwnerMVData, ItemNo, true, true);
  if (Record != nullptr) {
    Record->Row = Row;
    Record->Count = RowCount;
  }
  return Record;
}

TMVUndoDeleteCols* TMVTableRows::RecordDeleteCols(int32_t ItemNo, int32_t Col, int32_t ColCount) {
  auto* Record = CreateTableUndoRecord<TMVUndoDeleteCols>(OwnerMVData, ItemNo, true, true);
  if (Record != nullptr) {
    Record->Col = Col;
    Record->Count = ColCount;
  }
  return Record;
}

TMVUndoCellsClear* TMVTableRows::RecordClearCells(int32_t ItemNo, const TMVIntegerList& RowList,
                                                  const TMVIntegerList& ColList) {
  auto* Record = CreateTableUndoRecord<TMVUndoCellsClear>(OwnerMVData, ItemNo, true, true);
  if (Record != nullptr) {
    Record->RowList.Assign(RowList);
    Record->ColList.Assign(ColList);
  }
  return Record;
}

// --- Steps without validation (shared with the undo records) ---------------------------------------

void TMVTableRows::InsertBlankRows(int32_t Index, int32_t RowCount) {
  // Read once before the first insertion, so that all the new rows get the same number of slots.
  const int32_t Cols = GetColCount();
  for (int32_t I = 0; I < RowCount; ++I)
    InsertRow(Index, Cols);
}

// The index stays the same because the rows below move up after each deletion. Deleting 2 rows at
// 3 removes the old rows 3 and 4.
void TMVTableRows::DeleteRowsFree(int32_t Index, int32_t RowCount) {
  for (int32_t I = 0; I < RowCount; ++I)
    Delete(Index);
}

// The cell at Col takes over the slots to its right, whose cells are freed with whatever they
// hold. With Col 2 and ColSpan 3, slots 3 and 4 become empty. InsertRows uses it only on rows it
// has just inserted.
void TMVTableRows::SpreadOverEmptyCells(int32_t Row, int32_t Col, int32_t ColSpan) {
  TMVTableRow* TheRow = GetRow(Row);
  for (int32_t C = Col + 1; C < Col + ColSpan; ++C)
    TheRow->SetCell(C, nullptr);  // freed
  TheRow->GetCell(Col)->ColSpan = ColSpan;
}

// Reverses SpreadOverEmptyCells. The slots get fresh cells, not the freed ones, which is enough
// only because those were empty.
void TMVTableRows::UnspreadCell(int32_t Row, int32_t Col, int32_t ColSpan) {
  TMVTableRow* TheRow = GetRow(Row);
  for (int32_t C = Col + 1; C < Col + ColSpan; ++C)
    TheRow->SetCell(C, std::make_unique<TMVTableCellData>(TheRow));
  TheRow->GetCell(Col)->ColSpan = 1;
}

void TMVTableRows::FreeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) {
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C)
      GetRow(R)->SetCell(C, nullptr);  // freed
}

// Reverses FreeCells with fresh cells, each built for the row it stands in.
void TMVTableRows::CreateCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) {
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C)
      GetRow(R)->SetCell(C, std::make_unique<TMVTableCellData>(GetRow(R)));
}

// Makes room in rows where a cell's span already covers the new columns: the slots hold no cell of
// their own. Skipping this would leave these rows shorter than the others.
void TMVTableRows::InsertEmptySlots(int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount) {
  for (int32_t R = Row; R < Row + RowCount; ++R)
    for (int32_t I = 0; I < ColCount; ++I)
      GetRow(R)->InsertEmptySlot(Col);
}

// Every round deletes at Col, since the slots to the right move left. Reverses InsertEmptySlots.
void TMVTableRows::DeleteSlots(int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount) {
  for (int32_t R = Row; R < Row + RowCount; ++R)
    for (int32_t I = 0; I < ColCount; ++I)
      GetRow(R)->Delete(Col);
}

// Cuts a cell above SplitRow, which must lie inside its span. A cell at row 2 with RowSpan 5 and
// best height 100, cut at 4, gives Below = 2 + 5 - 4 = 3: the new cell spans 3 rows with height 3
// * 100 / 5 = 60, and the old one keeps 2 rows, with height 40 if Shrink is set and 100 if not.
// The content stays in the upper cell.
void TMVTableRows::SplitRowsAt(int32_t Row, int32_t Col, int32_t SplitRow, bool Shrink) {
  TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  const int32_t Below = Row + Cell->RowSpan - SplitRow;
  auto Part = std::make_unique<TMVTableCellData>(GetRow(SplitRow));
  Part->AssignProperties(*Cell, false, 1, 1);
  Part->ColSpan = Cell->ColSpan;
  Part->RowSpan = Below;
  // Needs the undivided RowSpan and best height, so both are changed only further down. The
  // product is taken in 64 bits to keep it from overflowing.
  Part->SetBestHeight(int32_t(int64_t(Below) * Cell->BestHeight() / Cell->RowSpan));
  if (Shrink)
    Cell->SetBestHeight(Cell->BestHeight() - Part->BestHeight());
  Cell->RowSpan -= Below;
  GetRow(SplitRow)->SetCell(Col, std::move(Part));
}

// Takes the lower cell out and frees it on return, adding its rows back to the upper one. The
// height is passed in rather than summed, because a split without Shrink leaves the upper cell at
// its full height: 100 and 60 would add up to 160.
void TMVTableRows::JoinRowsAt(int32_t Row, int32_t Col, int32_t OldBestHeight, int32_t SplitRow) {
  std::unique_ptr<TMVTableCellData> Part = GetRow(SplitRow)->SetCell(Col, nullptr);
  TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  Cell->RowSpan += Part->RowSpan;
  Cell->SetBestHeight(OldBestHeight);
}

// The column counterpart of SplitRowsAt. The new cell stands in the same row at SplitCol and takes
// the columns from there on, with its share of the best width rounded down; with Shrink the old
// cell keeps the remainder, so the two widths add up to the old one.
void TMVTableRows::SplitColsAt(int32_t Row, int32_t Col, int32_t SplitCol, bool Shrink) {
  TMVTableRow* TheRow = GetRow(Row);
  TMVTableCellData* Cell = TheRow->GetCell(Col);
  const int32_t Right = Col + Cell->ColSpan - SplitCol;
  auto Part = std::make_unique<TMVTableCellData>(TheRow);
  Part->AssignProperties(*Cell, false, 1, 1);
  Part->RowSpan = Cell->RowSpan;
  Part->ColSpan = Right;
  Part->SetBestWidth(int32_t(int64_t(Right) * Cell->BestWidth() / Cell->ColSpan));
  if (Shrink)
    Cell->SetBestWidth(Cell->BestWidth() - Part->BestWidth());
  Cell->ColSpan -= Right;
  TheRow->SetCell(SplitCol, std::move(Part));
}

void TMVTableRows::JoinColsAt(int32_t Row, int32_t Col, int32_t OldBestWidth, int32_t SplitCol) {
  std::unique_ptr<TMVTableCellData> Part = GetRow(Row)->SetCell(SplitCol, nullptr);
  TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  Cell->ColSpan += Part->ColSpan;
  Cell->SetBestWidth(OldBestWidth);
}

// Empty slots, such as those covered by a spanning cell, have nothing to detach.
void TMVTableRows::DetachCells(TMVTableRow& Row, void* Record) {
  for (int32_t C = 0; C < Row.SlotCount(); ++C)
    if (TMVTableCellData* Cell = Row.GetCell(C))
      DetachCell(*Cell, Record);
}

// Each cell is lifted out of its slot and put back through SetCell after reattaching; empty slots
// stay empty.
void TMVTableRows::ReattachCells(TMVTableRow& Row) {
  for (int32_t C = 0; C < Row.SlotCount(); ++C) {
    std::unique_ptr<TMVTableCellData> Cell = Row.SetCell(C, nullptr);
    if (!Cell)
      continue;
    ReattachCell(*Cell);
    Row.SetCell(C, std::move(Cell));  // bound to the row again
  }
}

void TMVTableRows::RemoveRows(int32_t Index, int32_t RowCount, TMVUndoDeleteRows* Record) {
  if (Record == nullptr) {
    DeleteRowsFree(Index, RowCount);
    return;
  }
  for (int32_t I = 0; I < RowCount; ++I) {
    std::unique_ptr<TMVTableRow> Row = DeleteWithoutFree(Index);
    DetachCells(*Row, Record);
    Record->KeptRows.Add(std::move(Row));
  }
}

void TMVTableRows::RestoreRows(int32_t Index, TMVList<TMVTableRow>& KeptRows) {
  for (int32_t I = 0; I < KeptRows.Count(); ++I) {
    std::unique_ptr<TMVTableRow> Row(KeptRows.Items(I));
    // The unique_ptr owns the row from here on, so the list entry is nulled; otherwise clearing
    // the list would reach the same row again.
    KeptRows.SetItems(I, nullptr);
    ReattachCells(*Row);
    InsertRowObject(Index + I, std::move(Row));
  }
  KeptRows.Clear();
}

void TMVTableRows::RemoveCols(int32_t Index, int32_t ColCount, TCustomMVUndoWithCells* Record) {
  // Per row, every deleted slot from the last to the first, empty ones included: the record
  // then knows exactly what each row lost.
  for (int32_t R = 0; R < Count(); ++R) {
    TMVTableRow* Row = GetRow(R);
    for (int32_t C = Index + ColCount - 1; C >= Index; --C) {
      // The cell is taken out before its slot is deleted, so Delete removes an empty slot and the
      // cell lives on in the local pointer, which frees it unless the record takes it.
      std::unique_ptr<TMVTableCellData> Cell = Row->SetCell(C, nullptr);
      Row->Delete(C);
      if (Record == nullptr)
        continue;  // freed
      if (Cell)
        DetachCell(*Cell, Record);
      // A null is added for a slot that held no cell. RestoreCols counts on exactly ColCount
      // entries per row and would otherwise give cells to the wrong rows.
      Record->KeptCells.Add(std::move(Cell));
    }
  }
}

void TMVTableRows::RestoreCols(int32_t Index, int32_t ColCount, TMVList<TMVTableCellData>& KeptCells) {
  // RemoveCols keeps one entry for every slot, so 2 columns from 3 rows must give 6. Any other
  // count means the table no longer has the rows it had, and nothing has been touched yet when
  // this throws.
  if (int64_t(KeptCells.Count()) != int64_t(ColCount) * Count())
    throw EMarrowViewError("Undo error");
  int32_t Next = 0;
  for (int32_t R = 0; R < Count(); ++R)
    for (int32_t I = 0; I < ColCount; ++I, ++Next) {
      // Kept from the last column to the first: each goes in at Index before the ones after it.
      std::unique_ptr<TMVTableCellData> Cell(KeptCells.Items(Next));
      KeptCells.SetItems(Next, nullptr);
      if (Cell)
        ReattachCell(*Cell);
      // Inserting always at Index reverses the kept order. For columns 1 and 2 the list holds the
      // cell of 2, then that of 1: the first goes in at 1 and is pushed to 2 by the second.
      GetRow(R)->InsertCellObject(Index, std::move(Cell));
    }
  KeptCells.Clear();
}

// --- The grid along one axis -------------------------------------------------------------------------

namespace {

// The grid seen along the inserted or deleted lines: "along" is the row when rows are inserted
// or deleted and the column when columns are.
class TGridAxis : public TTableAxis {
public:
  using TTableAxis::TTableAxis;

  int32_t SizeOf(const TMVTableCellData& Cell) const { return FCols ? Cell.BestWidth() : Cell.BestHeight(); }
  // The cell at (Along, Across) is cut at SplitAt, recorded.
  void Split(int32_t ItemNo, int32_t Along, int32_t Across, int32_t SplitAt, bool Shrink) const {
    // The methods of TMVTableRows take the row first and the column second, so for columns the
    // pair is swapped. The record is made before the cut because it reads the cell's old size.
    if (FCols) {
      FRows.RecordSplitVert(ItemNo, Across, Along, SplitAt, Shrink);
      FRows.SplitColsAt(Across, Along, SplitAt, Shrink);
    } else {
      FRows.RecordSplitHorz(ItemNo, Along, Across, SplitAt, Shrink);
      FRows.SplitRowsAt(Along, Across, SplitAt, Shrink);
    }
  }
  void SetSize(int32_t ItemNo, int32_t Value, int32_t Along, int32_t Across) const {
    if (FCols)
      FRows.OwnerTable->SetCellBestWidthWithUndo(ItemNo, Value, Across, Along);
    else
      FRows.OwnerTable->SetCellBestHeightWithUndo(ItemNo, Value, Along, Across);
  }
  void SetSpan(int32_t Span, int32_t Along, int32_t Across) const {
    if (FCols)
      FRows.SetSpanWithUndo(Across, Along, Span, true);
    else
      FRows.SetSpanWithUndo(Along, Across, Span, false);
  }
};

// Before Count lines are inserted at Index, every cell starting before Index and reaching past
// it spans the new lines too; Straddled marks the lines across that such a cell covers.
void WidenCellsStraddling(const TGridAxis& Axis, int32_t Index, int32_t Count, std::vector<bool>& Straddled) {
  // Walks backwards across the line at Index, going from each cell to the slot before its first
  // one, so a cell covering several slots is widened once. Example: a cell over rows 2 to 3 and
  // columns 1 to 2, with one column inserted at 2, is met at row 3, gets ColSpan 3 and marks rows
  // 2 and 3; the walk goes on at row 1.
  for (int32_t Across = Axis.CountAcross() - 1; Across >= 0;) {
    int32_t MainAlong = -1, MainAcross = -1;
    const TMVTableCellData& Cell = Axis.MainCell(Index, Across, MainAlong, MainAcross);
    if (MainAlong < Index) {
      for (int32_t Covered = MainAcross; Covered < MainAcross + Axis.SpanAcross(Cell); ++Covered)
        Straddled[size_t(Covered)] = true;
      // The span grows before the new lines exist, so the callers must add them afterwards and
      // leave the slots under this cell empty.
      Axis.SetSpan(Axis.SpanAlong(Cell) + Count, MainAlong, MainAcross);
    }
    Across = MainAcross - 1;
  }
}

}  // namespace

// --- Inserting columns -------------------------------------------------------------------------------

void TMVTableRows::InsertCols(int32_t Index, int32_t ColCount, int32_t CopyIndex, bool DivideWidth) {
  // 1.
  if (Index < 0 || Index > GetColCount() || CopyIndex < -1 || CopyIndex >= GetColCount())
    throw EMarrowViewError(SInvalidRowOrCol);
  const int32_t ItemNo = UndoItemNo();
  WithTerminators(ItemNo, [&] {
    // 2.-3.
    std::vector<bool> Straddled(size_t(Count()), false);
    // At Index equal to the column count the columns are appended; there is no line at Index to
    // look at, and no cell can reach past it.
    if (Index < GetColCount())
      WidenColsStraddling(Index, ColCount, Straddled);
    // 4.
    for (int32_t R = 0; R < Count();)
      R = InsertColsInRow(ItemNo, R, Index, ColCount, CopyIndex, DivideWidth, Straddled);
  });
}

void TMVTableRows::WidenColsStraddling(int32_t Index, int32_t ColCount, std::vector<bool>& Straddled) {
  WidenCellsStraddling(TGridAxis(*this, true), Index, ColCount, Straddled);
}

// Inserts the new columns into Row, and into the rows below that the new cells span, and returns
// the next row to handle. A row marked in Straddled gets only empty slots, as the widened cell
// already covers them.
int32_t TMVTableRows::InsertColsInRow(int32_t ItemNo, int32_t Row, int32_t Index, int32_t ColCount, int32_t CopyIndex,
                                      bool DivideWidth, const std::vector<bool>& Straddled) {
  if (Straddled[size_t(Row)]) {
    RecordInsertEmptySlots(ItemNo, Row, Index, ColCount, 1);
    InsertEmptySlots(Row, Index, ColCount, 1);
    return Row + 1;
  }
  // The source is held by pointer because insertion at or before CopyIndex moves its slot. It is
  // null without a copy column and when a cell starting elsewhere covers the slot; the new cells
  // then keep their defaults.
  TMVTableCellData* Source = CopyIndex >= 0 ? GetRow(Row)->GetCell(CopyIndex) : nullptr;
  // The source gives up width before it is copied, so the new cells take over the reduced value.
  // With width 90, ColSpan 1 and 2 new columns it becomes 90 * 1 / (2 + 1) = 30.
  if (Source != nullptr && DivideWidth)
    OwnerTable->SetCellBestWidthWithUndo(
        ItemNo, int32_t(int64_t(Source->BestWidth()) * Source->ColSpan / (ColCount + Source->ColSpan)), Row,
        CopyIndex);
  // The new cells cover the source's rows, as far as no straddling cell claims them.
  int32_t Rows = 1;
  // Example: a source with RowSpan 3 in row 0, with row 2 straddled, gives Rows = 2; row 2 is then
  // left to the next call, which adds empty slots there.
  if (Source != nullptr)
    while (Rows < Source->RowSpan && Row + Rows < Count() && !Straddled[size_t(Row + Rows)])
      ++Rows;
  for (int32_t I = 0; I < ColCount; ++I) {
    RecordInsertCell(ItemNo, Row, Index);
    GetRow(Row)->InsertCell(Index);
    if (Source != nullptr)
      CopyIntoNewCell(ItemNo, Row, Index, *Source, 1, Source->ColSpan);
    if (Rows > 1)
      SetSpanWithUndo(Row, Index, Rows, false);
  }
  // The rows below the first get empty slots, since the new cells reach down over them. These rows
  // are skipped by the returned index, so this is the only place where they are lengthened.
  if (Rows > 1) {
    RecordInsertEmptySlots(ItemNo, Row + 1, Index, ColCount, Rows - 1);
    InsertEmptySlots(Row + 1, Index, ColCount, Rows - 1);
  }
  return Row + Rows;
}

// The divisors turn the source's size into that of one line: the caller passes the source's span
// in the direction of the insertion and 1 for the other. Only the source's first text and
// paragraph styles come along, not its content.
void TMVTableRows::CopyIntoNewCell(int32_t ItemNo, int32_t Row, int32_t Col, const TMVTableCellData& Source,
                                   int32_t RowDivisor, int32_t ColDivisor) {
  OwnerTable->AssignCellPropertiesWithUndo(ItemNo, Row, Col, Source, true, RowDivisor, ColDivisor);
  ChangeEmptyCellStyles(Row, Col, GetFirstTextStyle(Source), GetFirstParaStyle(Source));
}

// --- Inserting rows ----------------------------------------------------------------------------------

void TMVTableRows::InsertRows(int32_t Index, int32_t RowCount, int32_t CopyIndex, bool DivideHeight) {
  // 1.
  if (Index < 0 || Index > Count() || CopyIndex < -1 || CopyIndex >= Count())
    throw EMarrowViewError(SInvalidRowOrCol);
  const int32_t ItemNo = UndoItemNo();
  WithTerminators(ItemNo, [&] {
    // 2.-3.
    std::vector<bool> Straddled(size_t(GetColCount()), false);
    // The straddling cells are found on the old grid, before the blank rows shift the row numbers.
    if (Index < Count())
      WidenRowsStraddling(Index, RowCount, Straddled);
    // 4.
    if (CopyIndex >= Index)
      CopyIndex += RowCount;
    // Unlike InsertCols, all rows go in at once, before the source cells are looked up. That is
    // why CopyIndex was moved along above when the source row lies at or below Index.
    RecordInsertRows(ItemNo, Index, RowCount);
    InsertBlankRows(Index, RowCount);
    // 5.
    for (int32_t C = 0; C < GetColCount();)
      C = FillInsertedRowsAt(ItemNo, C, Index, RowCount, CopyIndex, DivideHeight, Straddled);
  });
}

void TMVTableRows::WidenRowsStraddling(int32_t Index, int32_t RowCount, std::vector<bool>& Straddled) {
  WidenCellsStraddling(TGridAxis(*this, false), Index, RowCount, Straddled);
}

// Fits the blank rows' slots at Col to the grid and returns the next column to handle. Under a
// straddling cell the blank cells are freed, because the widened cell covers those slots and a
// covered slot holds no cell.
int32_t TMVTableRows::FillInsertedRowsAt(int32_t ItemNo, int32_t Col, int32_t Index, int32_t RowCount,
                                         int32_t CopyIndex, bool DivideHeight, const std::vector<bool>& Straddled) {
  if (Straddled[size_t(Col)]) {
    RecordFreeEmptyCells(ItemNo, Index, Col, 1, RowCount);
    FreeCells(Index, Col, 1, RowCount);
    return Col + 1;
  }
  TMVTableCellData* Source = CopyIndex >= 0 ? GetRow(CopyIndex)->GetCell(Col) : nullptr;
  // Without a source cell in this slot the blank cells stay as they were inserted, one per column.
  if (Source == nullptr)
    return Col + 1;
  // Done before the copies are made, so they start from the reduced height. A source of height 60
  // and RowSpan 2 with 1 new row gets 60 * 2 / (1 + 2) = 40.
  if (DivideHeight)
    OwnerTable->SetCellBestHeightWithUndo(
        ItemNo, int32_t(int64_t(Source->BestHeight()) * Source->RowSpan / (RowCount + Source->RowSpan)), CopyIndex,
        Col);
  // The new cells spread over the source's columns, as far as no straddling cell claims them.
  int32_t Cols = 1;
  // Example: a source in column 1 with ColSpan 3, with column 3 straddled, gives Cols = 2, and the
  // next call frees the blank cells in column 3.
  while (Cols < Source->ColSpan && Col + Cols < GetColCount() && !Straddled[size_t(Col + Cols)])
    ++Cols;
  for (int32_t R = Index; R < Index + RowCount; ++R) {
    CopyIntoNewCell(ItemNo, R, Col, *Source, Source->RowSpan, 1);
    if (Cols > 1) {
      RecordSpreadOverEmptyCells(ItemNo, R, Col, Cols);
      SpreadOverEmptyCells(R, Col, Cols);
    }
  }
  return Col + Cols;
}

// --- Deleting rows -----------------------------------------------------------------------------------

void TMVTableRows::DeleteRows(int32_t Index, int32_t RowCount, bool DecreaseHeight) {
  // 1. A range past the end is clipped; only a range from row 0 must fit.
  if (Index < 0 || Index >= Count() || RowCount <= 0 || (Index == 0 && RowCount > Count()))
    throw EMarrowViewError(SInvalidRowOrCol);
  // The sum is taken in 64 bits, so a huge RowCount cannot overflow it. In a table of 5 rows,
  // deleting 10 rows from row 3 becomes deleting 2.
  if (int64_t(Index) + RowCount > Count())
    RowCount = Count() - Index;
  const int32_t ItemNo = UndoItemNo();
  WithTerminators(ItemNo, [&] {
    // Both steps need the full grid, so they come before the rows go: once the first row of a
    // spanning cell is removed, the cell goes with it.
    SplitCellsLeaving(false, ItemNo, Index, RowCount, DecreaseHeight);       // 3.
    ShrinkCellsAcross(false, ItemNo, Index, RowCount, DecreaseHeight);       // 4.
    RemoveRows(Index, RowCount, RecordDeleteRows(ItemNo, Index, RowCount));  // 5.
  });
}

// Only the cells on the last line of the range need looking at, since a cell that leaves the range
// must cover that line. Deleting rows 2 to 3 with a cell over rows 3 to 5 cuts it at row 4: the
// part over 4 to 5 survives, empty but with the cell's properties.
void TMVTableRows::SplitCellsLeaving(bool Cols, int32_t ItemNo, int32_t Index, int32_t Count, bool Shrink) {
  // 3. A cell starting inside the range and reaching past it keeps its part past the range
  // as a new cell.
  const TGridAxis Axis(*this, Cols);
  const int32_t Last = Index + Count - 1;
  for (int32_t Across = Axis.CountAcross() - 1; Across >= 0;) {
    int32_t MainAlong = -1, MainAcross = -1;
    const TMVTableCellData& Cell = Axis.MainCell(Last, Across, MainAlong, MainAcross);
    if (MainAlong >= Index && MainAlong + Axis.SpanAlong(Cell) - 1 > Last)
      Axis.Split(ItemNo, MainAlong, MainAcross, Last + 1, Shrink);
    Across = MainAcross - 1;
  }
}

// Only the cells on the first line of the range need looking at, since a cell that starts earlier
// and reaches in must cover it. Each is handled once, from the last slot across to the first.
void TMVTableRows::ShrinkCellsAcross(bool Cols, int32_t ItemNo, int32_t Index, int32_t Count, bool Decrease) {
  // 4. A cell starting before the range loses the deleted lines it covers (and with Decrease
  // their share of its size).
  const TGridAxis Axis(*this, Cols);
  const int32_t Last = Index + Count - 1;
  for (int32_t Across = Axis.CountAcross() - 1; Across >= 0;) {
    int32_t MainAlong = -1, MainAcross = -1;
    const TMVTableCellData& Cell = Axis.MainCell(Index, Across, MainAlong, MainAcross);
    if (MainAlong < Index) {
      const int32_t OldSpan = Axis.SpanAlong(Cell);
      // Deleting rows 3 to 4: a cell over rows 1 to 6 reaches past them and goes from 6 rows to 4,
      // while one over rows 1 to 3 ends inside and keeps 3 - 1 = 2. With Decrease a height of 90
      // becomes 4 * 90 / 6 = 60 in the first case.
      const int32_t NewSpan = MainAlong + OldSpan - 1 > Last ? OldSpan - Count : Index - MainAlong;
      if (Decrease)
        Axis.SetSize(ItemNo, int32_t(int64_t(NewSpan) * Axis.SizeOf(Cell) / OldSpan), MainAlong, MainAcross);
      Axis.SetSpan(NewSpan, MainAlong, MainAcross);
    }
    Across = MainAcross - 1;
  }
}

// --- Deleting columns --------------------------------------------------------------------------------

void TMVTableRows::DeleteCols(int32_t Index, int32_t ColCount, bool DecreaseWidth) {
  const int32_t Cols = GetColCount();
  if (Index < 0 || Index >= Cols || ColCount < 1 || (Index == 0 && ColCount > Cols))
    throw EMarrowViewError(SInvalidRowOrCol);
  if (int64_t(Index) + ColCount > Cols)
    ColCount = Cols - Index;
  const int32_t ItemNo = UndoItemNo();
  WithTerminators(ItemNo, [&] {
    // The same order as for rows: cells that reach out to the right are split, cells that reach in
    // from the left are narrowed, and only then do the slots go.
    SplitCellsLeaving(true, ItemNo, Index, ColCount, DecreaseWidth);
    ShrinkCellsAcross(true, ItemNo, Index, ColCount, DecreaseWidth);
    RemoveCols(Index, ColCount, RecordDeleteCols(ItemNo, Index, ColCount));
  });
}

// --- Clearing cells ----------------------------------------------------------------------------------

void TMVTableRows::ClearCells(TCustomMVUndoWithCells* Record, const TMVIntegerList& RowList,
                              const TMVIntegerList& ColList) {
  for (int32_t I = 0; I < RowList.Count(); ++I) {
    // The lists must have equal length and name slots that hold a cell, because the cell is used
    // without a null test. GetSelectedCells leaves empty slots out for this reason.
    const int32_t Row = RowList[I], Col = ColList[I];
    TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
    // 1.
    const int32_t TextStyle = GetFirstTextStyle(*Cell);
    const int32_t ParaStyle = GetFirstParaStyle(*Cell);
    // 3. Without undo the cell is emptied where it is.
    if (Record == nullptr) {
      MakeEmptyParagraph(*Cell, TextStyle, ParaStyle);
      continue;
    }
    // 2. With undo a new cell takes its place: its properties, its sizes (clearing is not
    // dividing: the widths and heights stay), its layout rectangle and its spans.
    auto Empty = std::make_unique<TMVTableCellData>(GetRow(Row));
    Empty->AssignProperties(*Cell, false, 1, 1);
    Empty->SetBestWidth(Cell->BestWidth());
    Empty->SetBestHeight(Cell->BestHeight());
    Empty->AssignLayout(*Cell);
    Empty->ColSpan = Cell->ColSpan;
    Empty->RowSpan = Cell->RowSpan;
    MakeEmptyParagraph(*Empty, TextStyle, ParaStyle);
    // The swap hands back the old cell with its content untouched; the record then owns it, in
    // list order, for RestoreClearedCells.
    std::unique_ptr<TMVTableCellData> Old = GetRow(Row)->SetCell(Col, std::move(Empty));
    DetachCell(*Old, Record);
    Record->KeptCells.Add(std::move(Old));
  }
}

void TMVTableRows::RestoreClearedCells(TMVList<TMVTableCellData>& KeptCells, const TMVIntegerList& RowList,
                                       const TMVIntegerList& ColList) {
  // The three lists are matched by index, so unequal lengths are refused before any cell is moved.
  if (KeptCells.Count() != RowList.Count() || ColList.Count() != RowList.Count())
    throw EMarrowViewError("Undo error");
  for (int32_t I = 0; I < KeptCells.Count(); ++I) {
    std::unique_ptr<TMVTableCellData> Cell(KeptCells.Items(I));
    KeptCells.SetItems(I, nullptr);
    ReattachCell(*Cell);
    GetRow(RowList[I])->SetCell(ColList[I], std::move(Cell));  // the cleared one is freed
  }
  KeptCells.Clear();
}

// --- Deleting a cell selection -------------------------------------------------------------------------

namespace {

// Whether nothing in Cell is protected against deletion: no text in a delete-protected text
// style, no item marked as not to be deleted. A cell without a style sheet counts as
// unprotected.
bool HasNoProtectedItems(const TMVTableCellData& Cell) {
  const IMVStyleSheet* Sheet = Cell.GetMVStyle();
  if (Sheet == nullptr)
    return true;
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Cell.GetItem(I);
    if (Item.StyleNo >= 0) {
      const int32_t StyleNo = Cell.GetActualStyleOfItem(Item);
      // A style number beyond the sheet's text styles has no protection to look up, so such text
      // counts as unprotected.
      if (StyleNo < Sheet->StyleCount(mvskText) && (Sheet->TextProtection(StyleNo) & (1u << mvprDeleteProtect)) != 0)
        return false;
      continue;
    }
    int32_t Protected = 0;
    if (Item.GetExtraIntProperty(mvepDeleteProtect, Protected) && Protected != 0)
      return false;
  }
  return true;
}

}  // namespace

// Adds to the lists row by row, without clearing them first, and adds nothing when there is no
// selection. With OnlyEditable the OnCellEditing handler is asked about each cell and can leave it
// out.
void TMVTableItemInfo::GetSelectedCells(TMVIntegerList& RowList, TMVIntegerList& ColList, bool OnlyEditable) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (!GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows))
    return;
  for (int32_t R = Top; R < Top + Rows; ++R)
    for (int32_t C = Left; C < Left + Cols; ++C) {
      if (TableRows->CellOrNull(R, C) == nullptr)
        continue;
      bool Allowed = true;
      if (OnlyEditable && OnCellEditing)
        OnCellEditing(*this, R, C, false, Allowed);
      if (!Allowed)
        continue;
      RowList.Add(R);
      ColList.Add(C);
    }
}

bool TMVTableItemInfo::CanDeleteSelection() {
  if (!Options().Contains(mvtoEditing))
    return false;
  // With nothing selected there is nothing that could be protected, and outside an editor the
  // protection is not looked at.
  if (SelStartRow < 0 || SelStartCol < 0 || !IsInEditor())
    return true;
  TMVIntegerList RowList, ColList;
  // The handler is not asked here, so a protected cell prevents deletion even if OnCellEditing
  // would have left it out.
  GetSelectedCells(RowList, ColList, false);
  for (int32_t I = 0; I < RowList.Count(); ++I)
    if (!HasNoProtectedItems(*GetCell(RowList[I], ColList[I])))
      return false;
  return true;
}

void TMVTableItemInfo::DeleteSelection() {
  auto* Data = dynamic_cast<TMVEditMVData*>(OwnerData());
  if (SelStartRow < 0 || SelStartCol < 0 || Data == nullptr || Data->IsReadOnly())
    return;
  TMVIntegerList RowList, ColList;
  GetSelectedCells(RowList, ColList, true);
  // Leaving before BeginTableChange means that a selection without editable cells makes no undo
  // record and no change notice.
  if (RowList.Count() == 0)
    return;
  BeginTableChange();
  try {
    // The record is made first, as an argument; if it is null, ClearCells empties the cells in
    // place.
    TableRows->ClearCells(TableRows->RecordClearCells(GetUndoItemNo(), RowList, ColList), RowList, ColList);
  } catch (...) {
    // Cells cleared before the exception stay cleared, so the change is closed and the table
    // marked as changed here too; only the notice through Change is left out.
    EndTableChange();
    MarkChanged();
    throw;
  }
  EndTableChange();
  MarkChanged();
  Data->Change(true);
}
