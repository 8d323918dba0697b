// Grid editing tests: an editable document on the fixed-metrics font holding one table, a full
// dump of a table's grid (spans, sizes, properties and cell texts) as the measure of "the same
// table", a check of the grid's invariants, and a table of merged layouts to run operations
// through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/FixedAreaEditData.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableUndo.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::gridtest {

// A merged rectangle: top-left slot and spans.
struct TMergeRect {
  int32_t Row;
  int32_t Col;
  int32_t ColSpan;
  int32_t RowSpan;
};

// A grid of Rows x Cols whose cells hold "r,c" and some sizes, merged as Merges says.
struct TGridLayout {
  const char* Name;
  int32_t Rows;
  int32_t Cols;
  std::vector<TMergeRect> Merges;
};

// The merged layouts every operation runs through: none, a row span, a column span, a block,
// and several merges side by side and on top of each other.
const std::vector<TGridLayout>& MergedLayouts();

// One line per row: each slot "-" when empty, else the cell's spans, sizes, colours, vertical
// alignment, borders, hint and items (text style, paragraph style, text).
std::string DumpGrid(const TMVTableItemInfo& Table);
// Empty when the grid keeps its invariants, else what breaks them.
std::string GridFaults(const TMVTableItemInfo& Table);

// The document and its table. The table is item 1, after a text item; a loose table (for
// changes made outside any document) is in no document.
enum TGridPlace { gpInEditor, gpLoose };

class TGridDocument {
public:
  explicit TGridDocument(TGridPlace Place = gpInEditor);
  ~TGridDocument();
  TGridDocument(const TGridDocument&) = delete;
  TGridDocument& operator=(const TGridDocument&) = delete;
  // A new table for Layout replaces any previous one; merged without undo.
  TMVTableItemInfo& Build(const TGridLayout& Layout);
  TMVTableItemInfo& Build(int32_t Rows, int32_t Cols);
  // One table change (a group of type 13 in group mode) around Step.
  void Change(const std::function<void(TMVTableRows& Rows)>& Step);
  void Undo();
  void Redo();
  TMVTableItemInfo& Table() const;
  TMVTableRows& Rows() const { return *Table().TableRows; }
  TMVTableCellData& Cell(int32_t Row, int32_t Col) const;
  // The cell's items' texts joined by "|".
  std::string Text(int32_t Row, int32_t Col) const;

  TGridPlace Place;
  std::unique_ptr<TMVTableItemInfo> Loose;
  mvx::test::TFixedFontDocument<TMVFixedAreaEditData> Fixture;
  TMVFixedAreaEditData& Doc = Fixture.Doc;
  int32_t Beeps = 0;
};

// Gives the cell the single text item Text (text style 0, paragraph style 0).
void SetCellText(TMVTableCellData& Cell, const std::string& Text);

}  // namespace mvx::gridtest
