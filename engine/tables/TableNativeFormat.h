// Tables in the native document format: the table's item record (text lines, the last one a
// component stream holding the grid, the table's and the cells' properties and every cell's
// document), and the same component stream for a run of rows on its own.
//
// The component stream's root is a TMVTableSW whose published property T is the table; its own
// stream properties "C" (the cells, each through a TD whose published property C is the cell),
// "RowVAlign" and "RowPageBreakBefore" carry the grid. Which rows and columns are written (or
// where reading starts) is kept in a TMVTableStreamSaveInfo that the table holds in SaveInfo
// while one stream operation runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"

class TCellPtblMVData;
class TCustomMVData;
class TMVMemoryStream;
class TMVTablePrintPart;
class TMVTableCellData;
class TMVTableRow;
class TMVTableItemInfo;
class TStream;
class TMVTableSW;

namespace mvx {
struct TMVFItemReadState;
}

// The rows and columns a stream operation covers.
struct TMVTableStreamSaveInfo {
  // The whole table.
  explicit TMVTableStreamSaveInfo(const TMVTableItemInfo& Table);

  const TMVTablePrintPart* SavePart = nullptr;  // borrowed; the page part written, or none
  // While a cell of a page part is written: the printable copy whose page SaveCellPage (0:
  // nothing) the part shows of the cell; null when the part shows the cell whole.
  TCellPtblMVData* SaveCellCopy = nullptr;  // borrowed
  int32_t SaveCellPage = 1;
  int32_t SaveStartRow = 0;
  int32_t SaveStartCol = 0;
  int32_t SaveRowCount = 0;
  int32_t SaveColCount = 0;
  bool SaveHeadingRows = false;    // the heading rows are written before the others
  bool SaveSelectionOnly = false;  // the written rectangle is the cell selection
};

// The component that streams one cell: its published property C is the cell (borrowed).
class TD : public TComponent {
public:
  explicit TD(TMVTableSW& Owner) : FOwner(Owner) {}
  std::string ClassName() const override { return "TD"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  TMVTableCellData* C() const { return FCell; }
  void SetCell(TMVTableCellData* Cell) { FCell = Cell; }
  TMVTableSW& Owner() const { return FOwner; }

private:
  TMVTableSW& FOwner;
  TMVTableCellData* FCell = nullptr;
};

// The root component of a table's stream. Borrows the table and its SaveInfo; owns the TD
// that streams the cells.
class TMVTableSW : public TComponent {
public:
  explicit TMVTableSW(TMVTableItemInfo& Table);
  ~TMVTableSW() override;
  std::string ClassName() const override { return "TMVTableSW"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  TMVTableItemInfo* T() const { return &FTable; }
  // "C", then "RowVAlign" and "RowPageBreakBefore" when some written row needs them.
  void DefineProperties(TFiler& Filer) override;

private:
  // Writing the cells: the count of rows and columns, then each cell's spans and its TD.
  void WriteCells(class TWriter& Writer);
  void WriteRowCells(TWriter& Writer, int32_t Row, bool Body, bool FirstBodyRow);
  // The cell written at slot (Row, Col): the one that begins there, or in the first written
  // row or column one that begins above or left of the written rectangle.
  TMVTableCellData* CellWrittenAt(int32_t Row, int32_t Col, bool Body, bool FirstBodyRow, int32_t& MainRow,
                                  int32_t& MainCol) const;
  // Reading the cells: the grid rebuilt from the counts, each cell made with its spans where
  // the stream gives it and its TD read into it. Every count and span is checked against the
  // grid and the bytes left (EReadError). The cell editor is closed first; a read that fails
  // leaves the earlier grid in place.
  void ReadCells(class TReader& Reader);
  void ReadGrid(TReader& Reader);
  void ReadCell(TReader& Reader, int32_t Row, int32_t Col, std::vector<bool>& Covered);
  // The heading rows written before the others (none unless SaveHeadingRows).
  int32_t HeadingRowsWritten() const;
  // The table rows written, in order (heading rows first when they are written).
  std::vector<int32_t> WrittenRows() const;
  void WriteRowVAlign(TWriter& Writer);
  void ReadRowVAlign(TReader& Reader);
  void WriteRowPageBreaks(TWriter& Writer);
  void ReadRowPageBreaks(TReader& Reader);
  // A list of one value per written row, each written by WriteValue.
  template <class TWriteValue>
  void WriteRowList(TWriter& Writer, TWriteValue WriteValue);
  // A list of one value per row from SaveStartRow on, each read by ReadValue into its row; a
  // value beyond the table's last row raises EReadError.
  template <class TReadValue>
  void ReadRowList(TReader& Reader, TReadValue ReadValue);
  TMVTableStreamSaveInfo& Info() const;

  TMVTableItemInfo& FTable;
  std::unique_ptr<TD> FCellStreamer;
};

namespace mvx {

// A grid read from a stream holds at most this many slots, and no more rows or columns than
// the bytes the stream has left.
inline constexpr int64_t MaxTableSlots = 1000000;
// Border widths, spacings, paddings and rule widths read from a stream lie from 0 to this.
inline constexpr int32_t MaxTableLength = 10000;
// Best widths (negative: percent) and best heights of the table and its cells read from a
// stream lie within this of 0.
inline constexpr int32_t MaxTableBestSize = 100000;

// The whole item record of the table at ItemNo of Data. SelectionOnly: the cell selection's
// rectangle; Part: one printed page part with the heading rows first, each cell of its rows cut
// by a page holding what the page shows of it (null: the whole table).
void WriteTable(TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool SelectionOnly,
                const TMVTablePrintPart* Part, bool ContinueLine);
// Whether data line LineIndex of Count is the binary component block (stream mode 2).
bool TableMVFLineIsBinary(int32_t SaveFormat, int32_t LineIndex, int32_t Count);
// One data line of a table record: the name, extra properties, the marker and the component
// stream (last). False when the line cannot be read; the table is then to be dropped.
bool ReadTableMVFLine(TMVTableItemInfo& Table, std::string_view Line, int32_t LineIndex, int32_t Count,
                      int32_t SaveFormat, TMVFItemReadState& State);

// The table's component stream for the SaveInfo given (signature and root), and back. Reading
// raises EReadError for anything malformed; EMarrowViewError "Marrowlet Error" when the table
// is already inside a stream operation.
void WriteTableComponent(TMVTableItemInfo& Table, TStream& Stream, TMVTableStreamSaveInfo& Info);
void ReadTableComponent(TMVTableItemInfo& Table, TStream& Stream, TMVTableStreamSaveInfo& Info);

// Rows StartRow..StartRow+RowCount-1 (cut to the table) with every column as a component
// stream, and such a stream read into the table from row 0 (its grid rebuilt, its properties
// set without undo).
void SaveRowsToStream(TMVTableItemInfo& Table, TMVMemoryStream& Stream, int32_t StartRow, int32_t RowCount);
void LoadRowsFromStream(TMVTableItemInfo& Table, TMVMemoryStream& Stream);

// The native document reader and writer hand table records (item kind -60) to the functions
// above (start-up code and test fixtures call it; registering again does nothing new).
void RegisterTableNativeFormat();

}  // namespace mvx
