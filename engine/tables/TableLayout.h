// Table layout: the width of every column and the height of every row of a table for an
// available width, the rectangle of every cell, the table's own size and its least width for
// line breaking. The table item's measuring and formatting overrides call these.
#pragma once

#include <cstdint>
#include <vector>

class TCanvas;
class TMVTableItemInfo;
struct TMVDeviceResolution;

// One layout of a table. Lengths in the units of the canvas the table was laid out for; the
// lists are indexed by column or row. The screen layout is the table's Layout; a printed
// layout belongs to the table's print draw item.
class TMVTableItemFormattingInfo {
public:
  // WithPrintCells: the layout of a printed table, which keeps the printable copies of the
  // cells (made and owned by the print draw item's code).
  explicit TMVTableItemFormattingInfo(bool WithPrintCells = false) : HasPrintCells(WithPrintCells) {}

  // Empties the four lists; the table size stays.
  void Clear();

  std::vector<int32_t> ColumnWidthList;  // content width of each column (no padding)
  std::vector<int32_t> RowHeightList;    // content height of each row
  std::vector<int32_t> ColumnLeftList;   // left of each column's cell box, table coordinates
  std::vector<int32_t> RowTopList;       // top of each row's cell box
  int32_t TableWidth = 0;                // 0: not laid out
  int32_t TableHeight = 0;
  bool HasPrintCells = false;
};

// The width borders and spacing take: (C - 1) cell spacings, the outer border and its spacing
// on both sides, and two cell borders a column.
int32_t TableHorzOverhead(const TMVTableItemInfo& Table);

// Puts a device resolution on the table (its lengths in screen pixels scale to the device's) for
// a scope, and the old one back at its end.
class TTableResolutionScope {
public:
  TTableResolutionScope(TMVTableItemInfo& Table, const TMVDeviceResolution* Resolution);
  ~TTableResolutionScope();
  TTableResolutionScope(const TTableResolutionScope&) = delete;
  TTableResolutionScope& operator=(const TTableResolutionScope&) = delete;

private:
  TMVTableItemInfo& FTable;
  const TMVDeviceResolution* FSaved;
};

// The least width of the table for line breaking, for Resolution (null: the screen). The
// table's DeviceResolution is Resolution meanwhile and comes back afterwards, also when
// measuring a cell throws.
int32_t TableMinWidth(TMVTableItemInfo& Table, const TMVDeviceResolution* Resolution, TCanvas& Canvas);

// Lays the table out into Info for AvailableWidth: column widths, row heights, cell
// rectangles and the table size, and formats every cell for its width on Canvas. Flag is
// handed on to the cells' formatting; Force lays out again even when the width is the one
// laid out last.
void FormatTableWidths(TMVTableItemInfo& Table, int32_t AvailableWidth, TMVTableItemFormattingInfo& Info,
                       bool Flag, bool Force, TCanvas& Canvas);

// The screen layout (the table's Layout) for a document width: a table marked changed forgets
// its stored width first, then FormatTableWidths.
void CalcTableSizeForDocWidth(TMVTableItemInfo& Table, TMVTableItemFormattingInfo& Layout, int32_t DocWidth,
                              bool Flag, bool Force, TCanvas& Canvas);

// The column (row) whose cell box holds the coordinate (table coordinates); -1 when none.
int32_t TableColAt(const TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Info, int32_t X);
int32_t TableRowAt(const TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Info, int32_t Y);

// The index of the last start below Coordinate (0 for fewer than two starts or a coordinate
// at or before the first; the last index when the coordinate reaches the last start).
int32_t FindStartIndex(int32_t Coordinate, const std::vector<int32_t>& Starts);
