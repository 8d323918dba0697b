// Folder-private: a table's grid seen along one axis, so that one walk serves rows and columns.
#pragma once

#include <cstdint>

#include "engine/tables/TableCell.h"
#include "engine/tables/TableStorage.h"
#include "engine/model/MarrowViewError.h"

// The grid seen along lines of one direction: "along" is the column when Cols and the row
// otherwise, "across" the other coordinate. Borrows the grid.
class TTableAxis {
public:
  TTableAxis(TMVTableRows& Rows, bool Cols) : FRows(Rows), FCols(Cols) {}

  int32_t CountAcross() const { return FCols ? FRows.Count() : FRows.GetColCount(); }
  int32_t SpanAlong(const TMVTableCellData& Cell) const { return FCols ? Cell.ColSpan : Cell.RowSpan; }
  int32_t SpanAcross(const TMVTableCellData& Cell) const { return FCols ? Cell.RowSpan : Cell.ColSpan; }
  // The main cell covering slot (Along, Across) and its place; EMarrowViewError on a damaged
  // grid.
  const TMVTableCellData& MainCell(int32_t Along, int32_t Across, int32_t& MainAlong, int32_t& MainAcross) const {
    const TMVTableCellData* Cell = FCols ? FRows.GetMainCell(Across, Along, MainAcross, MainAlong)
                                         : FRows.GetMainCell(Along, Across, MainAlong, MainAcross);
    if (Cell == nullptr)
      throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
    return *Cell;
  }

protected:
  TMVTableRows& FRows;
  bool FCols;
};
