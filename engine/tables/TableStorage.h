// The grid of a table: TMVTableRows holds the rows, each TMVTableRow a list of cell slots. A
// slot holds a cell (TMVTableCellData, a nested document) or is empty because a merged cell
// covers it; a merged cell sits in the top-left slot of its rectangle with its spans.
//
// Invariants kept between public calls of the grid operations:
//  1. every row has the same number of slots, the column count (that of row 0; 0 without rows);
//  2. a non-empty slot (R, C) holds the main cell of rows R..R+RowSpan-1, columns
//     C..C+ColSpan-1; that rectangle lies inside the grid and its other slots are empty;
//  3. every empty slot lies in exactly one such rectangle;
//  4. every cell held by a row has that row as its owner list; every row has these rows.
// The span-aware queries never read outside the grid, also when a damaged grid (from a reader)
// breaks them.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/model/MVList.h"
#include "engine/tables/TableCell.h"

class TCanvas;
class TCustomMVData;
class TMVTableItemInfo;
class TMVTableRows;
struct TMVDeviceResolution;

// An owning list of the documents that belong to an item. Its state word is what item-owned
// data report as their control flags.
class TMVDataList : public TMVList<TCustomMVData> {
public:
  // OwnerMVData (the document holding the item) is not stored here.
  explicit TMVDataList(TCustomMVData* OwnerMVData);
  // The document data that holds the owning item; none here.
  virtual TCustomMVData* GetOwnerMVData() const { return nullptr; }

  static constexpr uint16_t DefaultStateFlags = 1042;  // trim, any mouse point, style resolution
  const uint16_t StateFlags = DefaultStateFlags;
};

// One row: cell slots by column. Owns its cells; an empty slot is null.
class TMVTableRow : public TMVDataList {
public:
  // ColCount new cells; VAlign mvcTop.
  TMVTableRow(int32_t ColCount, TMVTableRows* Rows, TCustomMVData* MainMVData);
  TCustomMVData* GetOwnerMVData() const override;

  int32_t SlotCount() const { return Count(); }
  // A new cell (one empty paragraph) appended, or inserted before Index; borrowed.
  TMVTableCellData* AddCell();
  TMVTableCellData* InsertCell(int32_t Index);
  void InsertEmptySlot(int32_t Index);
  // Inserts Cell (or an empty slot for null) before Index; a cell gets this row as its owner.
  void InsertCellObject(int32_t Index, std::unique_ptr<TMVTableCellData> Cell);
  // The cell in slot Index or null; EListError for an index outside the slots.
  TMVTableCellData* GetCell(int32_t Index) const;
  // The cell in slot Index, or null also for an index outside the slots.
  TMVTableCellData* CellOrNull(int32_t Index) const;
  // Stores Cell (or null) in slot Index; a cell gets this row as its owner. The previous
  // occupant is handed back, neither freed nor detached: the caller frees it or gives it to an
  // undo record.
  std::unique_ptr<TMVTableCellData> SetCell(int32_t Index, std::unique_ptr<TMVTableCellData> Cell);

  // The largest BestHeight of the cells with a row span of 1 or less; 0 when none.
  int32_t GetBestHeight() const;
  // The largest needed height of those cells; 10 when it is 0.
  int32_t GetContentHeight(bool UseBestHeight) const;
  // Whether some cell of this row (at RowIndex) ends inside rows FirstRow..FirstRow+RowCount-1;
  // false when RowIndex is below FirstRow.
  bool HasCellEndingInRows(int32_t RowIndex, int32_t FirstRow, int32_t RowCount) const;

  TMVCellVAlign VAlign = mvcTop;
  bool PageBreakBefore = false;  // a page starts before the row when printing
  TMVTableRows* Rows = nullptr;  // borrowed
};

// The rows of one table, owned; freeing them frees every row and cell.
class TMVTableRows : public TMVList<TMVTableRow> {
public:
  TMVTableRows(int32_t RowCount, int32_t ColCount, TCustomMVData* MainMVData, TMVTableItemInfo* Table);

  // Frees every row, then appends RowCount rows of ColCount new cells.
  void Reset(int32_t RowCount, int32_t ColCount);
  // A row of ColCount new cells, appended or inserted before Index; borrowed.
  TMVTableRow* AddRow(int32_t ColCount);
  TMVTableRow* InsertRow(int32_t Index, int32_t ColCount);
  // Inserts a row taken back from an undo record; it gets these rows as its owner.
  void InsertRowObject(int32_t Index, std::unique_ptr<TMVTableRow> Row);
  // EListError for an index outside the rows.
  TMVTableRow* GetRow(int32_t Index) const { return Items(Index); }
  // The slot count of row 0; 0 without rows.
  int32_t GetColCount() const;
  // No rows, or row 0 has no slots.
  bool IsEmpty() const;
  // The cell in slot (Row, Col) or null, also for a slot outside the grid.
  TMVTableCellData* CellOrNull(int32_t Row, int32_t Col) const;
  // Visit(Row, Col, Cell) for every slot that holds a cell, row by row, left to right; a Visit
  // that answers bool stops the walk by answering false. The grid must not change meanwhile.
  template <class F>
  void ForEachCell(F Visit) const {
    for (int32_t R = 0; R < Count(); ++R) {
      const TMVTableRow& Row = *GetRow(R);
      for (int32_t C = 0; C < Row.SlotCount(); ++C) {
        TMVTableCellData* Cell = Row.GetCell(C);
        if (Cell == nullptr)
          continue;
        if constexpr (std::is_same_v<decltype(Visit(R, C, *Cell)), bool>) {
          if (!Visit(R, C, *Cell))
            return;
        } else {
          Visit(R, C, *Cell);
        }
      }
    }
  }

  // The cell that covers slot (Row, Col), and the slot it sits in. Null (MainRow and MainCol
  // -1) for a slot outside the grid and for a damaged grid: an empty slot that no cell covers,
  // or a covering cell whose span reaches outside the grid.
  TMVTableCellData* GetMainCell(int32_t Row, int32_t Col, int32_t& MainRow, int32_t& MainCol) const;

  // The combined best width of rows Row.., columns Col..: percent widths (negative) beat pixel
  // widths, the largest of each kind wins; 0 when RowCount < 1.
  int32_t GetRangeBestWidth(int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount) const;
  // Over the cells of column Col with a column span of 1 or less:
  // the largest minimal content width (0 when none);
  int32_t GetColMinWidth(int32_t Col, const TMVDeviceResolution* Resolution, TCanvas& Canvas) const;
  // 0 once one has a percent width, else the largest pixel width (0 when none);
  int32_t GetColBestWidth(int32_t Col) const;
  // the largest percent width as pixels of TableWidth (0 when none).
  int32_t GetColPercentWidth(int32_t Col, int32_t TableWidth) const;
  // Whether a percent width ends at column Col in some row: a single-column percent cell there,
  // or the last covered slot of a percent cell's span.
  bool HasPercentWidthEndingAt(int32_t Col) const;

  TCustomMVData* OwnerMVData = nullptr;    // the document holding the table; borrowed
  TMVTableItemInfo* OwnerTable = nullptr;  // the table that owns these rows; back link

  // Grid editing: merging, splitting, rows and columns, undo
  // (declarations of the grid editing code go here)
};
