/*
 * Builds the single-table document the suites measure. Make must run first, since the other
 * methods work on the table it creates, and LayOut leaves its result in Info for the tests to
 * read.
 */
#include "TableTestSupport.h"

#include <sstream>

#include "engine/tables/TableStorage.h"

namespace mvx::tabletest {

void TTableDocument::Make(int32_t Rows, int32_t Cols) {
  Table = std::make_unique<TMVTableItemInfo>(Rows, Cols, &Doc);
}

void TTableDocument::SetText(int32_t Row, int32_t Col, const std::string& Text) {
  TMVTableCellData& C = Cell(Row, Col);
  C.Clear();
  std::istringstream Lines(Text);
  // An empty Text gives getline nothing to read, so no item is added after the Clear.
  for (std::string Line; std::getline(Lines, Line);)
    C.AddTextNoTag(Line, 0, 0);
}

void TTableDocument::Merge(int32_t Row, int32_t Col, int32_t RowSpan, int32_t ColSpan) {
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C)
      if (R != Row || C != Col)
        Table->TableRows->GetRow(R)->SetCell(C, nullptr);
  Cell(Row, Col).RowSpan = RowSpan;
  Cell(Row, Col).ColSpan = ColSpan;
}

void TTableDocument::LayOut(int32_t Width) {
  FormatTableWidths(*Table, Width, Info, false, true, Canvas);
}

}  // namespace mvx::tabletest
