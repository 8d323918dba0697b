// Tables on the fixed-metrics test font: a document holding tables, grids drawn as letter
// pictures, and cell text helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tables/TableItem.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::test {

// Gives a grid the merged layout of a picture: one string per row, one letter per slot; the
// slots of one letter form one cell, whose main cell sits at the letter's top-left slot (the
// letter's slots must form a rectangle). The covered cells are freed.
void MergeByPicture(TMVTableRows& Rows, const std::vector<std::string>& Picture);

// Replaces the cell's items by one text item per paragraph (style 0, paragraph 0).
void SetCellText(TMVTableCellData& Cell, const std::vector<std::string>& Paragraphs);
// The cell's items' text joined by "|".
std::string CellText(const TCustomMVData& Cell);

// A document on the fixed font with the table item type registered.
class TTableDocument : public TFixedFontDocument<> {
public:
  TTableDocument();
  // A RowCount x ColCount table appended to Doc (a paragraph of its own); borrowed.
  TMVTableItemInfo& AddTable(int32_t RowCount, int32_t ColCount);
  // The same inside a document other than Doc (a cell).
  static TMVTableItemInfo& AddTableTo(TCustomMVData& Document, int32_t RowCount, int32_t ColCount);
};

}  // namespace mvx::test
