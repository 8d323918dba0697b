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
#include <vector>

#include "engine/model/MVList.h"
#include "engine/tables/TableCell.h"

class TCanvas;
class TCustomMVData;
class TMVTableItemInfo;
class TMVTableRows;
class TCustomMVUndoWithCells;
class TMVUndoCellsClear;
class TMVUndoDeleteCols;
class TMVUndoDeleteRows;
class TMVUndoMerge;
class TMVUndoMergeItem;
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
  // The cells go while the row is still a row: their items report to the table's document.
  ~TMVTableRow() override { Clear(); }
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
  // The rows go while their owner links are still valid.
  ~TMVTableRows() override { Clear(); }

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
  // a cell whose span is below 1 or reaches outside the grid, or a span over another cell.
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
  // (TableMerge.cpp, TableRowsCols.cpp). Inside an editor document with an active undo list
  // every step adds a table undo record (TableUndo.h); otherwise what is removed is freed.

  // --- Merging, unmerging and splitting ---
  // Clips the rectangle to the grid. False when nothing is left to merge: both spans 1 or
  // less, an empty top-left slot, or a top-left cell that already covers the rectangle.
  // EMarrowViewError "Parameters for cell merging are not correct" for a span of 0 or less
  // after clipping.
  bool CheckMergeRange(int32_t Row, int32_t Col, int32_t& ColSpan, int32_t& RowSpan) const;
  // Whether the rectangle may merge: it cuts no merged cell in half and, unless
  // AllowEmptyRowsCols, leaves no row or column of the grid in which no cell starts.
  bool CanMergeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan, bool AllowEmptyRowsCols) const;
  // The top-left cell absorbs the rectangle: its own items first, then those of the other
  // cells row by row (cells with only an empty text item give nothing). A beep (UseSound)
  // when not allowed; SetBestWidth: the combined best width of the rectangle.
  void MergeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan, bool AllowEmptyRowsCols,
                  bool SetBestWidth);
  // The cell at (Row, Col) back to one row and/or column per slot; new cells are empty and
  // share the sizes. Nothing for an empty slot or spans the flags leave alone.
  void UnmergeCell(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols);
  // Every cell of the rectangle, from the last slot to the first.
  void UnmergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount, int32_t RowCount, bool UnmergeRows,
                    bool UnmergeCols);
  // The cell at (Row, Col) as Count columns (rows): its merged columns (rows) regrouped, or new
  // ones inserted that the other rows' (columns') cells span. The columns (rows) added.
  int32_t SplitCellVert(int32_t Row, int32_t Col, int32_t Count);
  int32_t SplitCellHorz(int32_t Row, int32_t Col, int32_t Count);
  // Every cell of the rectangle, from its far end so the indexes still to visit stay valid.
  int32_t SplitCellsVert(int32_t TopRow, int32_t LeftCol, int32_t Count, int32_t RowCount, int32_t ColCount);
  int32_t SplitCellsHorz(int32_t TopRow, int32_t LeftCol, int32_t Count, int32_t RowCount, int32_t ColCount);

  // --- Inserting, deleting and clearing ---
  // Count columns (rows) before Index; new cells copy column (row) CopyIndex (-1: nothing):
  // properties, first styles and the other span; with DivideWidth (DivideHeight) the copied
  // cell shares its size with them. A merged cell across Index grows instead.
  // EMarrowViewError "Invalid row or column index" for Index or CopyIndex outside the grid.
  void InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool DivideWidth);
  void InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool DivideHeight);
  // Count rows (columns) from Index, clipped to the grid; merged cells reaching out of the
  // range keep their outer parts (and with Decrease* their share of the size).
  // EMarrowViewError "Invalid row or column index" for Index outside the grid, Count below 1,
  // or more than the grid from 0.
  void DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight);
  void DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth);
  // Empties the cells at (RowList[i], ColList[i]): one empty item in the first untagged text
  // style and the first paragraph style; properties, sizes and spans stay. With Record (undo)
  // new cells take their places and the old ones go into Record's kept cells, in list order.
  void ClearCells(TCustomMVUndoWithCells* Record, const TMVIntegerList& RowList, const TMVIntegerList& ColList);
  void RestoreClearedCells(TMVList<TMVTableCellData>& KeptCells, const TMVIntegerList& RowList,
                           const TMVIntegerList& ColList);
  // The style of Data's first text item without a tag (0 when none); item 0's paragraph style.
  static int32_t GetFirstTextStyle(const TCustomMVData& Data);
  static int32_t GetFirstParaStyle(const TCustomMVData& Data);

  // --- Steps shared with the undo records (no validation) ---
  // The table's undo item index (-1: nothing is recorded).
  int32_t UndoItemNo() const;
  TMVUndoMerge* RecordMerge(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan,
                            bool SetBestWidth);
  // One entry per cell of Record's rectangle other than the main cell.
  void AddAbsorbedItems(TMVUndoMerge& Record) const;
  // Record null: the absorbed cells are freed; else they go into its entries, detached.
  void DoMerge(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan, bool SetBestWidth, TMVUndoMerge* Record);
  void UndoMerge(int32_t Row, int32_t Col, int32_t OldBestWidth, TMVList<TMVUndoMergeItem>& Absorbed,
                 int32_t OldColSpan, int32_t OldRowSpan);
  void DoUnmerge(int32_t Row, int32_t Col, bool UnmergeRows, bool UnmergeCols);
  void RestoreMerge(int32_t Row, int32_t Col, int32_t OldBestHeight, int32_t OldBestWidth, int32_t OldRowSpan,
                    int32_t OldColSpan);
  // The column span (ForCols) or row span of the cell at (Row, Col) becomes Span, recorded.
  void SetSpanWithUndo(int32_t Row, int32_t Col, int32_t Span, bool ForCols);
  // The cell at (Row, Col) holds one empty text item in these styles, recorded.
  void ChangeEmptyCellStyles(int32_t Row, int32_t Col, int32_t TextStyle, int32_t ParaStyle);
  void InsertBlankRows(int32_t Index, int32_t Count);
  void DeleteRowsFree(int32_t Index, int32_t Count);
  void SpreadOverEmptyCells(int32_t Row, int32_t Col, int32_t ColSpan);
  void UnspreadCell(int32_t Row, int32_t Col, int32_t ColSpan);
  void FreeCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan);
  void CreateCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan);
  void InsertEmptySlots(int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount);
  void DeleteSlots(int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount);
  // The cell at (Row, Col) is cut at SplitRow (SplitCol): the far part becomes a new cell with
  // its share of the size; Shrink: the near part keeps the rest.
  void SplitRowsAt(int32_t Row, int32_t Col, int32_t SplitRow, bool Shrink);
  void JoinRowsAt(int32_t Row, int32_t Col, int32_t OldBestHeight, int32_t SplitRow);
  void SplitColsAt(int32_t Row, int32_t Col, int32_t SplitCol, bool Shrink);
  void JoinColsAt(int32_t Row, int32_t Col, int32_t OldBestWidth, int32_t SplitCol);
  void DetachCells(TMVTableRow& Row, void* Record);
  void ReattachCells(TMVTableRow& Row);
  // Record null: the rows (the columns' slots) are freed; else they go into the record.
  void RemoveRows(int32_t Index, int32_t Count, TMVUndoDeleteRows* Record);
  void RestoreRows(int32_t Index, TMVList<TMVTableRow>& KeptRows);
  void RemoveCols(int32_t Index, int32_t Count, TCustomMVUndoWithCells* Record);
  // KeptCells: Count entries per row, as RemoveCols keeps them.
  void RestoreCols(int32_t Index, int32_t Count, TMVList<TMVTableCellData>& KeptCells);
  // Record creators: nothing without an active undo list (or for ItemNo -1).
  void RecordInsertRows(int32_t ItemNo, int32_t Row, int32_t Count);
  void RecordInsertCell(int32_t ItemNo, int32_t Row, int32_t Col);
  void RecordSpreadOverEmptyCells(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan);
  void RecordFreeEmptyCells(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan);
  void RecordInsertEmptySlots(int32_t ItemNo, int32_t Row, int32_t Col, int32_t ColCount, int32_t RowCount);
  void RecordSplitHorz(int32_t ItemNo, int32_t Row, int32_t Col, int32_t SplitRow, bool Shrink);
  void RecordSplitVert(int32_t ItemNo, int32_t Row, int32_t Col, int32_t SplitCol, bool Shrink);
  TMVUndoDeleteRows* RecordDeleteRows(int32_t ItemNo, int32_t Row, int32_t Count);
  TMVUndoDeleteCols* RecordDeleteCols(int32_t ItemNo, int32_t Col, int32_t Count);
  TMVUndoCellsClear* RecordClearCells(int32_t ItemNo, const TMVIntegerList& RowList, const TMVIntegerList& ColList);

private:
  // Grid editing steps.
  bool CutsMergedCell(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const;
  bool SlotsEmpty(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol) const;
  bool HasColWithoutCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const;
  bool HasRowWithoutCells(int32_t Row, int32_t Col, int32_t ColSpan, int32_t RowSpan) const;
  // A cell leaves the grid into the undo record Record (borrowed), or comes back from it.
  void DetachCell(TMVTableCellData& Cell, void* Record);
  void ReattachCell(TMVTableCellData& Cell);
  void SplitCellCols(int32_t Row, int32_t Col, int32_t Width, int32_t NewRowSpan);
  void FreeCellsIn(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol);
  template <class TStep>
  void WithTerminators(int32_t ItemNo, TStep&& Step);
  static void MakeEmptyParagraph(TMVTableCellData& Cell, int32_t TextStyle, int32_t ParaStyle);
  void CopyIntoNewCell(int32_t ItemNo, int32_t Row, int32_t Col, const TMVTableCellData& Source, int32_t RowDivisor,
                       int32_t ColDivisor);
  void WidenColsStraddling(int32_t Index, int32_t Count, std::vector<bool>& Straddled);
  int32_t InsertColsInRow(int32_t ItemNo, int32_t Row, int32_t Index, int32_t Count, int32_t CopyIndex,
                          bool DivideWidth, const std::vector<bool>& Straddled);
  void WidenRowsStraddling(int32_t Index, int32_t Count, std::vector<bool>& Straddled);
  int32_t FillInsertedRowsAt(int32_t ItemNo, int32_t Col, int32_t Index, int32_t Count, int32_t CopyIndex,
                             bool DivideHeight, const std::vector<bool>& Straddled);
  // Steps 3 and 4 of deleting Count columns (Cols) or rows from Index.
  void SplitCellsLeaving(bool Cols, int32_t ItemNo, int32_t Index, int32_t Count, bool Shrink);
  void ShrinkCellsAcross(bool Cols, int32_t ItemNo, int32_t Index, int32_t Count, bool Decrease);
};
