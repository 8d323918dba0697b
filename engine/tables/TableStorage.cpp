#include "engine/tables/TableStorage.h"

#include <algorithm>

#include "engine/model/CustomMVData.h"

// TMVDataList ---------------------------------------------------------------------------------

TMVDataList::TMVDataList(TCustomMVData*) {}

// TMVTableRow ---------------------------------------------------------------------------------

TMVTableRow::TMVTableRow(int32_t ColCount, TMVTableRows* Rows, TCustomMVData* MainMVData)
    : TMVDataList(MainMVData), Rows(Rows) {
  SetCapacity(std::max<int32_t>(ColCount, 0));
  for (int32_t I = 0; I < ColCount; ++I)
    AddCell();
}

TCustomMVData* TMVTableRow::GetOwnerMVData() const {
  return Rows ? Rows->OwnerMVData : nullptr;
}

TMVTableCellData* TMVTableRow::AddCell() {
  auto Cell = std::make_unique<TMVTableCellData>(this);
  TMVTableCellData* Result = Cell.get();
  Add(std::move(Cell));
  return Result;
}

TMVTableCellData* TMVTableRow::InsertCell(int32_t Index) {
  auto Cell = std::make_unique<TMVTableCellData>(this);
  TMVTableCellData* Result = Cell.get();
  Insert(Index, std::move(Cell));
  return Result;
}

void TMVTableRow::InsertEmptySlot(int32_t Index) {
  Insert(Index, nullptr);
}

void TMVTableRow::InsertCellObject(int32_t Index, std::unique_ptr<TMVTableCellData> Cell) {
  TMVTableCellData* Raw = Cell.get();
  Insert(Index, std::move(Cell));
  if (Raw != nullptr)
    Raw->SetOwnerList(this);
}

TMVTableCellData* TMVTableRow::GetCell(int32_t Index) const {
  return static_cast<TMVTableCellData*>(Items(Index));
}

TMVTableCellData* TMVTableRow::CellOrNull(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    return nullptr;
  return GetCell(Index);
}

std::unique_ptr<TMVTableCellData> TMVTableRow::SetCell(int32_t Index,
                                                       std::unique_ptr<TMVTableCellData> Cell) {
  std::unique_ptr<TMVTableCellData> Previous(GetCell(Index));  // raises before anything changes
  if (Cell != nullptr)
    Cell->SetOwnerList(this);
  SetItems(Index, Cell.release());
  return Previous;
}

int32_t TMVTableRow::GetBestHeight() const {
  int32_t Result = 0;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMVTableCellData* Cell = GetCell(I);
    if (Cell != nullptr && Cell->RowSpan <= 1)
      Result = std::max(Result, Cell->BestHeight());
  }
  return Result;
}

int32_t TMVTableRow::GetContentHeight(bool UseBestHeight) const {
  int32_t Result = 0;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMVTableCellData* Cell = GetCell(I);
    if (Cell != nullptr && Cell->RowSpan <= 1)
      Result = std::max(Result, Cell->GetNeededHeight(UseBestHeight));
  }
  return Result == 0 ? 10 : Result;
}

bool TMVTableRow::HasCellEndingInRows(int32_t RowIndex, int32_t FirstRow, int32_t RowCount) const {
  if (RowIndex < FirstRow)
    return false;
  const int64_t LastRow = int64_t(FirstRow) + RowCount - 1;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMVTableCellData* Cell = GetCell(I);
    if (Cell != nullptr && int64_t(RowIndex) + Cell->RowSpan - 1 <= LastRow)
      return true;
  }
  return false;
}

// TMVTableRows --------------------------------------------------------------------------------

TMVTableRows::TMVTableRows(int32_t RowCount, int32_t ColCount, TCustomMVData* MainMVData,
                           TMVTableItemInfo* Table)
    : OwnerMVData(MainMVData), OwnerTable(Table) {
  Reset(RowCount, ColCount);
}

void TMVTableRows::Reset(int32_t RowCount, int32_t ColCount) {
  Clear();
  SetCapacity(std::max<int32_t>(RowCount, 0));
  for (int32_t I = 0; I < RowCount; ++I)
    AddRow(ColCount);
}

TMVTableRow* TMVTableRows::AddRow(int32_t ColCount) {
  auto Row = std::make_unique<TMVTableRow>(ColCount, this, OwnerMVData);
  TMVTableRow* Result = Row.get();
  Add(std::move(Row));
  return Result;
}

TMVTableRow* TMVTableRows::InsertRow(int32_t Index, int32_t ColCount) {
  auto Row = std::make_unique<TMVTableRow>(ColCount, this, OwnerMVData);
  TMVTableRow* Result = Row.get();
  Insert(Index, std::move(Row));
  return Result;
}

void TMVTableRows::InsertRowObject(int32_t Index, std::unique_ptr<TMVTableRow> Row) {
  TMVTableRow* Raw = Row.get();
  Insert(Index, std::move(Row));
  if (Raw != nullptr)
    Raw->Rows = this;
}

int32_t TMVTableRows::GetColCount() const {
  return Count() == 0 ? 0 : GetRow(0)->SlotCount();
}

bool TMVTableRows::IsEmpty() const {
  return GetColCount() == 0;
}

TMVTableCellData* TMVTableRows::CellOrNull(int32_t Row, int32_t Col) const {
  if (Row < 0 || Row >= Count())
    return nullptr;
  return GetRow(Row)->CellOrNull(Col);
}

namespace {
// Whether slot (Row, Col) exists (rows of a damaged grid may be shorter than row 0).
bool HasSlot(const TMVTableRows& Rows, int32_t Row, int32_t Col) {
  return Row >= 0 && Row < Rows.Count() && Col >= 0 && Col < Rows.GetRow(Row)->SlotCount();
}

// Whether the rectangle of Cell at (Row, Col) lies inside the grid.
bool SpanFits(const TMVTableRows& Rows, const TMVTableCellData& Cell, int32_t Row, int32_t Col) {
  return Cell.RowSpan >= 1 && Cell.ColSpan >= 1 && int64_t(Row) + Cell.RowSpan <= Rows.Count() &&
         int64_t(Col) + Cell.ColSpan <= Rows.GetColCount();
}

// Whether every slot from the main cell at (MainRow, MainCol) to (Row, Col) but the main cell's
// own exists and is empty: otherwise the span overlaps another cell.
bool PathIsCovered(const TMVTableRows& Rows, int32_t MainRow, int32_t MainCol, int32_t Row,
                   int32_t Col) {
  for (int32_t R = MainRow; R <= Row; ++R)
    for (int32_t C = MainCol; C <= Col; ++C) {
      if (R == MainRow && C == MainCol)
        continue;
      if (!HasSlot(Rows, R, C) || Rows.GetRow(R)->GetCell(C) != nullptr)
        return false;
    }
  return true;
}
}  // namespace

TMVTableCellData* TMVTableRows::GetMainCell(int32_t Row, int32_t Col, int32_t& MainRow,
                                            int32_t& MainCol) const {
  MainRow = -1;
  MainCol = -1;
  if (!HasSlot(*this, Row, Col))
    return nullptr;
  if (TMVTableCellData* Cell = GetRow(Row)->GetCell(Col)) {
    if (!SpanFits(*this, *Cell, Row, Col))
      return nullptr;  // its span leaves the grid: callers would walk outside it
    MainRow = Row;
    MainCol = Col;
    return Cell;
  }
  // A covered slot has its main cell above or to the left: walk up row by row, and in each
  // row left to the nearest cell. Every step goes one row up, so the walk ends after Row + 1
  // rows at most; a damaged grid answers null instead of walking past row 0.
  for (int32_t R = Row; R >= 0; --R) {
    const TMVTableRow& Line = *GetRow(R);
    int32_t C = std::min(Col, Line.SlotCount() - 1);
    while (C > 0 && Line.GetCell(C) == nullptr)
      --C;
    const TMVTableCellData* Cell = C >= 0 ? Line.GetCell(C) : nullptr;
    if (Cell == nullptr || Cell->ColSpan <= Col - C || Cell->RowSpan <= Row - R)
      continue;
    if (!SpanFits(*this, *Cell, R, C) || !PathIsCovered(*this, R, C, Row, Col))
      return nullptr;
    MainRow = R;
    MainCol = C;
    return const_cast<TMVTableCellData*>(Cell);
  }
  return nullptr;
}

namespace {
// Step 1 of the combined best width: one row's value over its cells in the columns.
int32_t RowBestWidth(const TMVTableRow& Row, int32_t Col, int32_t ColCount) {
  int32_t Value = 0;
  for (int32_t C = Col; C < Col + ColCount; ++C) {
    const TMVTableCellData* Cell = Row.CellOrNull(C);
    if (Cell == nullptr)
      continue;
    const int32_t Best = Cell->BestWidth();
    if (Best > 0 && Value >= 0) {
      Value += Best;
    } else if (Best < 0) {
      Value = std::min(Value, 0) + Best;
    }
  }
  return Value;
}

// Step 2: percent widths (negative) beat pixel widths; within each kind the largest wins.
int32_t CombineBestWidths(int32_t Result, int32_t Value) {
  if (Result >= 0)
    return Value < 0 || Value > Result ? Value : Result;
  return Value < Result ? Value : Result;
}
}  // namespace

int32_t TMVTableRows::GetRangeBestWidth(int32_t Row, int32_t Col, int32_t ColCount,
                                        int32_t RowCount) const {
  int32_t Result = 0;
  for (int32_t R = std::max(Row, 0); R < Row + RowCount && R < Count(); ++R)
    Result = CombineBestWidths(Result, RowBestWidth(*GetRow(R), Col, ColCount));
  return Result;
}

namespace {
// Calls Visit for every cell of column Col that spans one column at most.
template <class F> void ForSingleColumnCells(const TMVTableRows& Rows, int32_t Col, F Visit) {
  for (int32_t R = 0; R < Rows.Count(); ++R) {
    const TMVTableCellData* Cell = Rows.GetRow(R)->CellOrNull(Col);
    if (Cell != nullptr && Cell->ColSpan <= 1 && !Visit(*Cell))
      return;
  }
}
}  // namespace

int32_t TMVTableRows::GetColMinWidth(int32_t Col, const TMVDeviceResolution* Resolution,
                                     TCanvas& Canvas) const {
  int32_t Result = 0;
  ForSingleColumnCells(*this, Col, [&](const TMVTableCellData& Cell) {
    Result = std::max(Result, Cell.GetMinWidth(Resolution, Canvas));
    return true;
  });
  return Result;
}

int32_t TMVTableRows::GetColBestWidth(int32_t Col) const {
  int32_t Result = 0;
  ForSingleColumnCells(*this, Col, [&](const TMVTableCellData& Cell) {
    if (Cell.BestWidth() < 0) {
      Result = 0;
      return false;
    }
    Result = std::max(Result, Cell.BestWidth());
    return true;
  });
  return Result;
}

int32_t TMVTableRows::GetColPercentWidth(int32_t Col, int32_t TableWidth) const {
  int32_t Result = 0;
  ForSingleColumnCells(*this, Col, [&](const TMVTableCellData& Cell) {
    if (Cell.BestWidth() < 0)
      Result = std::max(Result, int32_t(int64_t(TableWidth) * -int64_t(Cell.BestWidth()) / 100));
    return true;
  });
  return Result;
}

bool TMVTableRows::HasPercentWidthEndingAt(int32_t Col) const {
  for (int32_t R = 0; R < Count(); ++R) {
    const TMVTableRow& Row = *GetRow(R);
    if (Col < 0 || Col >= Row.SlotCount())
      continue;
    if (const TMVTableCellData* Cell = Row.GetCell(Col)) {
      if (Cell->ColSpan <= 1 && Cell->BestWidth() < 0)
        return true;
      continue;
    }
    int32_t MainRow = -1;
    int32_t MainCol = -1;
    const TMVTableCellData* Main = GetMainCell(R, Col, MainRow, MainCol);
    if (Main == nullptr || Main->BestWidth() >= 0)
      continue;
    // Col ends the main cell's span in this row: the row ends, or the next slot holds a cell
    // or belongs to another main cell.
    if (Col + 1 >= Row.SlotCount() || Row.GetCell(Col + 1) != nullptr)
      return true;
    int32_t NextRow = -1;
    int32_t NextCol = -1;
    if (GetMainCell(R, Col + 1, NextRow, NextCol) != Main)
      return true;
  }
  return false;
}
