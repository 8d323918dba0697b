// Merging, unmerging and splitting the cells of a table's grid. Each step is recorded as a table
// undo record when the table sits in an editor document with an active undo list; without one
// the same steps run and the cells a merge absorbs are freed.
#include "engine/tables/TableStorage.h"

#include "engine/tables/TableAxis.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableUndo.h"
#include "engine/model/MarrowViewError.h"

#include <utility>

namespace {

constexpr const char* SBadMergeParameters = "Parameters for cell merging are not correct";

// How many items a cell gives to the cell that absorbs it: all of them when it holds anything.
int32_t GivenItemCount(const TMVTableCellData& Cell) { return Cell.HasContent(false) ? Cell.GetItemCount() : 0; }

// The share of BestWidth each of Parts columns gets when a cell is unmerged: never 0 for a
// width that was not automatic.
int32_t WidthShare(int32_t BestWidth, int32_t Parts) {
  const int32_t Share = BestWidth / Parts;
  if (Share != 0 || BestWidth == 0)
    return Share;
  return BestWidth > 0 ? 1 : -1;
}

// The last Count items of From go to the end of To as they are, in their order.
void MoveLastItems(TMVTableCellData& From, TMVTableCellData& To, int32_t Count) {
  for (auto& [Text, Item] : From.ExtractLastItems(Count))
    To.AddItemAsIs(std::move(Text), std::move(Item));
}

}  // namespace

int32_t TMVTableRows::UndoItemNo() const { return OwnerTable != nullptr ? OwnerTable->GetUndoItemNo() : -1; }

// --- Checking a rectangle --------------------------------------------------------------------------

bool TMVTableRows::CheckMergeRange(int32_t Row, int32_t Col, int32_t& ColSpan, int32_t& RowSpan) const {
  // 1. Clipped to the grid.
  if (int64_t(Row) + RowSpan > Count())
    RowSpan = Count() - Row;
  const TMVTableRow* TopRow = GetRow(Row);
  if (int64_t(Col) + ColSpan > TopRow->SlotCount())
    ColSpan = TopRow->SlotCount() - Col;
  // 2.-3.
  if (ColSpan <= 1 && RowSpan <= 1)
    return false;
  if (ColSpan <= 0 || RowSpan <= 0)
    throw EMarrowViewError(SBadMergeParameters);
  // 4. An empty top-left slot, or a cell already covering the rectangle, leaves nothing to do.
  const TMVTableCellData* Cell = TopRow->GetCell(Col);
  return Cell != nullptr && (Cell->RowSpan < RowSpan || Cell->ColSpan < ColSpan);
}

bool TMVTableRows::CutsMergedCell(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const {
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C) {
      int32_t MainRow = -1, MainCol = -1;
      const TMVTableCellData* Cell = GetMainCell(R, C, MainRow, MainCol);
      if (Cell == nullptr)  // a damaged grid is never merged
        return true;
      if (MainRow < Row || MainCol < Col || int64_t(MainRow) + Cell->RowSpan > int64_t(Row) + RowSpan ||
          int64_t(MainCol) + Cell->ColSpan > int64_t(Col) + ColSpan)
        return true;
    }
  return false;
}

bool TMVTableRows::SlotsEmpty(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol) const {
  for (int32_t R = FirstRow; R <= LastRow; ++R)
    for (int32_t C = FirstCol; C <= LastCol; ++C)
      if (GetRow(R)->GetCell(C) != nullptr)
        return false;
  return true;
}

bool TMVTableRows::HasColWithoutCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const {
  for (int32_t C = Col + 1; C < Col + ColSpan; ++C)
    if (SlotsEmpty(0, Row - 1, C, C) && SlotsEmpty(Row + RowSpan, Count() - 1, C, C))
      return true;
  return false;
}

bool TMVTableRows::HasRowWithoutCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const {
  for (int32_t R = Row + 1; R < Row + RowSpan; ++R)
    if (SlotsEmpty(R, R, 0, Col - 1) && SlotsEmpty(R, R, Col + ColSpan, GetRow(R)->SlotCount() - 1))
      return true;
  return false;
}

bool TMVTableRows::CanMergeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan,
                                 bool AllowEmptyRowsCols) const {
  if (!CheckMergeRange(Row, Col, ColSpan, RowSpan))
    return false;
  if (CutsMergedCell(Row, Col, ColSpan, RowSpan))
    return false;
  if (AllowEmptyRowsCols)
    return true;
  if (ColSpan > 1 && HasColWithoutCells(Row, Col, ColSpan, RowSpan))
    return false;
  return !(RowSpan > 1 && HasRowWithoutCells(Row, Col, ColSpan, RowSpan));
}

// --- Merging ----------------------------------------------------------------------------------------

void TMVTableRows::MergeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan, bool AllowEmptyRowsCols,
                              bool SetBestWidth) {
  if (!CheckMergeRange(Row, Col, ColSpan, RowSpan))
    return;
  if (!CanMergeCells(Row, Col, ColSpan, RowSpan, AllowEmptyRowsCols)) {
    if (OwnerMVData != nullptr)
      OwnerMVData->Beep();
    return;
  }
  TMVUndoMerge* Record = RecordMerge(UndoItemNo(), Row, Col, ColSpan, RowSpan, SetBestWidth);
  DoMerge(Row, Col, ColSpan, RowSpan, SetBestWidth, Record);
}

void TMVTableRows::AddAbsorbedItems(TMVUndoMerge& Record) const {
  for (int32_t R = Record.Row; R < Record.Row + Record.NewRowSpan; ++R)
    for (int32_t C = Record.Col; C < Record.Col + Record.NewColSpan; ++C) {
      const TMVTableCellData* Cell = GetRow(R)->GetCell(C);
      if (Cell != nullptr && (R != Record.Row || C != Record.Col))
        Record.Absorbed.Add(std::make_unique<TMVUndoMergeItem>(R, C, GivenItemCount(*Cell)));
    }
}

TMVUndoMerge* TMVTableRows::RecordMerge(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan,
                                        bool SetBestWidth) {
  auto* Record = CreateTableUndoRecord<TMVUndoMerge>(OwnerMVData, ItemNo, true, true);
  if (Record == nullptr)
    return nullptr;
  const TMVTableCellData* Main = GetRow(Row)->GetCell(Col);
  Record->Row = Row;
  Record->Col = Col;
  Record->OldColSpan = Main->ColSpan;
  Record->OldRowSpan = Main->RowSpan;
  Record->NewColSpan = ColSpan;
  Record->NewRowSpan = RowSpan;
  Record->OldBestWidth = Main->BestWidth();
  Record->SetBestWidth = SetBestWidth;
  AddAbsorbedItems(*Record);
  return Record;
}

void TMVTableRows::DetachCell(TMVTableCellData& Cell, void* Record) {
  Cell.DetachToUndo(Record);
}

void TMVTableRows::ReattachCell(TMVTableCellData& Cell) {
  Cell.ReattachFromUndo();
}

void TMVTableRows::DoMerge(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan, bool SetBestWidth,
                           TMVUndoMerge* Record) {
  TMVTableCellData* Main = GetRow(Row)->GetCell(Col);
  if (SetBestWidth)
    Main->SetBestWidth(GetRangeBestWidth(Row, Col, ColSpan, RowSpan));
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C) {
      TMVTableCellData* Cell = GetRow(R)->GetCell(C);
      if (Cell == nullptr || Cell == Main)
        continue;
      const int32_t Given = GivenItemCount(*Cell);
      if (Given > 0)
        Main->MoveItemsFrom(Cell);
      std::unique_ptr<TMVTableCellData> Taken = GetRow(R)->SetCell(C, nullptr);
      if (Record == nullptr)
        continue;  // no undo: the absorbed cell is freed here
      TMVUndoMergeItem* Entry = Record->FindItem(R, C);
      if (Entry == nullptr) {
        Record->Absorbed.Add(std::make_unique<TMVUndoMergeItem>(R, C, Given));
        Entry = Record->Absorbed.Items(Record->Absorbed.Count() - 1);
      }
      DetachCell(*Taken, Record);
      Entry->KeptCell = std::move(Taken);
    }
  Main->ColSpan = ColSpan;
  Main->RowSpan = RowSpan;
}

void TMVTableRows::UndoMerge(int32_t Row, int32_t Col, int32_t OldBestWidth, TMVList<TMVUndoMergeItem>& Absorbed,
                             int32_t OldColSpan, int32_t OldRowSpan) {
  TMVTableCellData* Main = GetRow(Row)->GetCell(Col);
  Main->SetBestWidth(OldBestWidth);
  // The absorbed cells take back, from the last to the first, the items they gave, which
  // stand at the end of the merged cell in the same order.
  for (int32_t I = Absorbed.Count() - 1; I >= 0; --I) {
    TMVUndoMergeItem& Entry = *Absorbed.Items(I);
    if (!Entry.KeptCell || Entry.ItemCount > Main->GetItemCount())
      throw EMarrowViewError("Undo error");
    std::unique_ptr<TMVTableCellData> Cell = std::move(Entry.KeptCell);
    ReattachCell(*Cell);
    MoveLastItems(*Main, *Cell, Entry.ItemCount);
    GetRow(Entry.Row)->SetCell(Entry.Col, std::move(Cell));
  }
  Main->ColSpan = OldColSpan;
  Main->RowSpan = OldRowSpan;
  Absorbed.Clear();
}

// --- Unmerging -------------------------------------------------------------------------------------

void TMVTableRows::UnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols) {
  const TMVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (Cell == nullptr || !((UnmergeCols && Cell->ColSpan != 1) || (UnmergeRows && Cell->RowSpan != 1)))
    return;
  if (auto* Record = CreateCellUndoRecord<TMVUndoUnmerge>(OwnerMVData, UndoItemNo(), Row, Col, true, true)) {
    Record->OldColSpan = Cell->ColSpan;
    Record->OldRowSpan = Cell->RowSpan;
    Record->ResetRows = UnmergeRows;
    Record->ResetCols = UnmergeCols;
    Record->OldBestWidth = Cell->BestWidth();
    Record->OldBestHeight = Cell->BestHeight();
  }
  DoUnmerge(Row, Col, UnmergeRows, UnmergeCols);
}

void TMVTableRows::UnmergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount, int32_t RowCount,
                                bool UnmergeRows, bool UnmergeCols) {
  for (int32_t R = TopRow + RowCount - 1; R >= TopRow; --R)
    for (int32_t C = LeftCol + ColCount - 1; C >= LeftCol; --C)
      UnmergeCell(R, C, UnmergeRows, UnmergeCols);
}

void TMVTableRows::SplitCellCols(int32_t Row, int32_t Col, int32_t Width, int32_t NewRowSpan) {
  TMVTableRow* TheRow = GetRow(Row);
  TMVTableCellData* Cell = TheRow->GetCell(Col);
  for (int32_t C = Col + 1; C < Col + Cell->ColSpan; ++C) {
    auto Part = std::make_unique<TMVTableCellData>(TheRow);
    Part->SetBestWidth(Width);
    Part->RowSpan = NewRowSpan;
    Part->AssignProperties(*Cell, false, 1, 1);
    TheRow->SetCell(C, std::move(Part));
  }
  Cell->ColSpan = 1;
  Cell->SetBestWidth(Width);
}

void TMVTableRows::DoUnmerge(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols) {
  TMVTableCellData* Main = GetRow(Row)->GetCell(Col);
  // 1. The width each column's part gets.
  const int32_t Width = UnmergeCols ? WidthShare(Main->BestWidth(), Main->ColSpan) : Main->BestWidth();
  if (!UnmergeRows) {
    SplitCellCols(Row, Col, Width, Main->RowSpan);  // 3. (Main keeps its rows)
    return;
  }
  // 2. One cell per row, each sharing the height.
  const int32_t Rows = Main->RowSpan;
  for (int32_t R = Row + 1; R < Row + Rows; ++R) {
    auto Part = std::make_unique<TMVTableCellData>(GetRow(R));
    Part->AssignProperties(*Main, true, Rows, 1);
    Part->ColSpan = Main->ColSpan;
    GetRow(R)->SetCell(Col, std::move(Part));
  }
  Main->RowSpan = 1;
  Main->SetBestHeight(Main->BestHeight() / Rows);
  if (UnmergeCols)
    for (int32_t R = Row; R < Row + Rows; ++R)
      SplitCellCols(R, Col, Width, 1);
}

void TMVTableRows::FreeCellsIn(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol) {
  for (int32_t R = FirstRow; R <= LastRow; ++R)
    for (int32_t C = FirstCol; C <= LastCol; ++C)
      GetRow(R)->SetCell(C, nullptr);  // the cell handed back is freed here
}

void TMVTableRows::RestoreMerge(int32_t Row, int32_t Col, int32_t OldBestHeight, int32_t OldBestWidth,
                                int32_t OldRowSpan, int32_t OldColSpan) {
  TMVTableCellData* Main = GetRow(Row)->GetCell(Col);
  if (Main->RowSpan != OldRowSpan)
    FreeCellsIn(Row + 1, Row + OldRowSpan - 1, Col, Col + OldColSpan - 1);
  if (Main->ColSpan != OldColSpan)
    FreeCellsIn(Row, Row, Col + 1, Col + OldColSpan - 1);
  Main->RowSpan = OldRowSpan;
  Main->ColSpan = OldColSpan;
  Main->SetBestWidth(OldBestWidth);
  Main->SetBestHeight(OldBestHeight);
}

// --- Splitting ---------------------------------------------------------------------------------------

namespace {

// The grid seen along the direction of a split: "along" is the column for a vertical split and
// the row for a horizontal one. One algorithm serves both.
class TSplitAxis : public TTableAxis {
public:
  using TTableAxis::TTableAxis;

  TMVTableCellData* CellAt(int32_t Across, int32_t Along) const {
    return FCols ? FRows.GetRow(Across)->GetCell(Along) : FRows.GetRow(Along)->GetCell(Across);
  }
  void Merge(int32_t Across, int32_t Along, int32_t SpanAlong, int32_t SpanAcross) const {
    if (FCols)
      FRows.MergeCells(Across, Along, SpanAlong, SpanAcross, true, true);
    else
      FRows.MergeCells(Along, Across, SpanAcross, SpanAlong, true, true);
  }
  void Unmerge(int32_t Across, int32_t Along) const {
    if (FCols)
      FRows.UnmergeCell(Across, Along, false, true);
    else
      FRows.UnmergeCell(Along, Across, true, false);
  }
  // Count new columns (rows) before Index copying CopyIndex, sharing its size.
  void Insert(int32_t Index, int32_t Count, int32_t CopyIndex) const {
    if (FCols)
      FRows.InsertCols(Index, Count, CopyIndex, true);
    else
      FRows.InsertRows(Index, Count, CopyIndex, true);
  }

  // Splits the cell at (Across, Along) into Count parts; the columns (rows) added.
  int32_t Split(int32_t Across, int32_t Along, int32_t Count) const;
  // Splits every cell of the block of AlongCount lines from FirstAlong and AcrossCount from
  // FirstAcross into Count parts; the columns (rows) added.
  int32_t SplitBlock(int32_t FirstAcross, int32_t AcrossCount, int32_t FirstAlong, int32_t AlongCount,
                     int32_t Count) const;

private:
  void RegroupFromEnd(int32_t Across, int32_t Along, int32_t Last, int32_t Spans, int32_t Count) const;
  // Every other line's cell covering Along stretches over the new slots up to LastAlong.
  void StretchOthersOver(int32_t Across, int32_t Along, int32_t LastAlong) const;
};

int32_t TSplitAxis::Split(int32_t Across, int32_t Along, int32_t Count) const {
  // 1.-2.
  const TMVTableCellData* Cell = CellAt(Across, Along);
  if (Count <= 1 || Cell == nullptr)
    return 0;
  const int32_t Spans = SpanAlong(*Cell);
  if (Spans > 1)
    Unmerge(Across, Along);
  int32_t Last = Along + Spans - 1;
  // 3.-4.
  if (Spans == Count)
    return 0;
  if (Spans > Count) {
    RegroupFromEnd(Across, Along, Last, Spans, Count);
    return 0;
  }
  // 5. More parts than slots: each slot from the end gets its share of new slots.
  for (int32_t Parts = Count, Slots = Spans; Parts > 0 && Slots > 0; --Slots, --Last) {
    const int32_t Share = Parts / Slots;
    if (Share > 1) {
      Insert(Last + 1, Share - 1, Last);
      StretchOthersOver(Across, Last, Last + Share - 1);
    }
    Parts -= Share;
  }
  return Count - Spans;
}

int32_t TSplitAxis::SplitBlock(int32_t FirstAcross, int32_t AcrossCount, int32_t FirstAlong, int32_t AlongCount,
                               int32_t Count) const {
  // From the last line along: the lines still to be visited keep their indexes.
  int32_t Added = 0;
  for (int32_t Along = FirstAlong + AlongCount - 1; Along >= FirstAlong; --Along)
    for (int32_t Across = FirstAcross; Across < FirstAcross + AcrossCount; ++Across)
      if (CellAt(Across, Along) != nullptr)
        Added += Split(Across, Along, Count);
  return Added;
}

void TSplitAxis::RegroupFromEnd(int32_t Across, int32_t Along, int32_t Last, int32_t Spans, int32_t Count) const {
  // Groups merged from the end, so that the first parts are at least as large as the last.
  for (; Count > 0 && Last >= Along; --Count) {
    const int32_t Size = Spans / Count;
    const int32_t First = Last - Size + 1;
    Merge(Across, First, Size, SpanAcross(*CellAt(Across, First)));
    Last -= Size;
    Spans -= Size;
  }
}

void TSplitAxis::StretchOthersOver(int32_t Across, int32_t Along, int32_t LastAlong) const {
  const int32_t SplitSpan = SpanAcross(*CellAt(Across, Along));
  for (int32_t Line = CountAcross() - 1; Line >= 0;) {
    if (Line >= Across && Line < Across + SplitSpan) {
      Line = Across - 1;  // the split cell's own lines
      continue;
    }
    int32_t MainAcross = -1, MainAlong = -1, EndAcross = -1, EndAlong = -1;
    const TMVTableCellData& Cell = MainCell(Along, Line, MainAlong, MainAcross);
    const TMVTableCellData& End = MainCell(LastAlong, MainAcross, EndAlong, EndAcross);
    Merge(MainAcross, MainAlong, EndAlong + SpanAlong(End) - MainAlong, SpanAcross(Cell));
    Line = MainAcross - 1;
  }
}

}  // namespace

int32_t TMVTableRows::SplitCellVert(int32_t Row, int32_t Col, int32_t Count) {
  return TSplitAxis(*this, true).Split(Row, Col, Count);
}

int32_t TMVTableRows::SplitCellHorz(int32_t Row, int32_t Col, int32_t Count) {
  return TSplitAxis(*this, false).Split(Col, Row, Count);
}

int32_t TMVTableRows::SplitCellsVert(int32_t TopRow, int32_t LeftCol, int32_t Count, int32_t RowCount,
                                     int32_t ColCount) {
  return TSplitAxis(*this, true).SplitBlock(TopRow, RowCount, LeftCol, ColCount, Count);
}

int32_t TMVTableRows::SplitCellsHorz(int32_t TopRow, int32_t LeftCol, int32_t Count, int32_t RowCount,
                                     int32_t ColCount) {
  return TSplitAxis(*this, false).SplitBlock(LeftCol, ColCount, TopRow, RowCount, Count);
}

// --- The table's operations ---------------------------------------------------------------------------

namespace {

// Step inside the table's change bracket; the bracket closes and the table is marked changed
// also when Step fails.
template <class TStep>
void InTableChange(TMVTableItemInfo& Table, TStep&& Step) {
  Table.BeginTableChange();
  try {
    Step();
  } catch (...) {
    Table.EndTableChange();
    Table.MarkChanged();
    throw;
  }
  Table.EndTableChange();
  Table.MarkChanged();
}

}  // namespace

void TMVTableItemInfo::MergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColSpan, int32_t RowSpan,
                                  bool AllowEmptyRowsCols) {
  InTableChange(*this, [&] { TableRows->MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowEmptyRowsCols, true); });
}

bool TMVTableItemInfo::CanMergeSelectedCells(bool AllowEmptyRowsCols) const {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  return GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows) &&
         TableRows->CanMergeCells(Top, Left, Cols, Rows, AllowEmptyRowsCols);
}

void TMVTableItemInfo::MergeSelectedCells(bool AllowEmptyRowsCols) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows))
    MergeCells(Top, Left, Cols, Rows, AllowEmptyRowsCols);
}

void TMVTableItemInfo::UnmergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount, int32_t RowCount,
                                    bool UnmergeRows, bool UnmergeCols) {
  InTableChange(*this,
                [&] { TableRows->UnmergeCells(TopRow, LeftCol, ColCount, RowCount, UnmergeRows, UnmergeCols); });
}

void TMVTableItemInfo::UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows))
    UnmergeCells(Top, Left, Cols, Rows, UnmergeRows, UnmergeCols);
}

void TMVTableItemInfo::SplitSelectedCellsVert(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (!GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows))
    return;
  int32_t Added = 0;
  InTableChange(*this, [&] { Added = TableRows->SplitCellsVert(Top, Left, Count, Rows, Cols); });
  SelectSplitResult(Top, Left, Cols + Added, Rows);
}

void TMVTableItemInfo::SplitSelectedCellsHorz(int32_t Count) {
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (!GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows))
    return;
  int32_t Added = 0;
  InTableChange(*this, [&] { Added = TableRows->SplitCellsHorz(Top, Left, Count, Rows, Cols); });
  SelectSplitResult(Top, Left, Cols, Rows + Added);
}

void TMVTableItemInfo::SelectSplitResult(int32_t Top, int32_t Left, int32_t Cols, int32_t Rows) {
  SelStartRow = Top;
  SelStartCol = Left;
  SelColOffs = Cols - 1;
  SelRowOffs = Rows - 1;
  if (Cols > 1 || Rows > 1)
    TableState |= mvtsMultiCellSel;
  else
    TableState &= uint16_t(~mvtsMultiCellSel);
}
