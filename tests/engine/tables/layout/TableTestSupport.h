// Shared by the table layout and drawing suites: a table on the fixed-metrics test font (7
// pixels a character, 12 a line) in a document of its own, cells filled with text, and a layout
// record kept beside the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::tabletest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;
inline constexpr int32_t LineHeight = mvx::test::FixedLineHeight;

// The document holding the table, with a settable keyboard focus of its control.
class TFocusableData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  bool IsControlFocused() override { return Focused; }
  bool Focused = false;
};

class TTableDocument : public mvx::test::TFixedFontDocument<TFocusableData> {
public:
  // A Rows x Cols table of empty cells whose document is Doc.
  void Make(int32_t Rows, int32_t Cols);
  TMVTableCellData& Cell(int32_t Row, int32_t Col) const { return *Table->GetCell(Row, Col); }
  // The cell's items become Text, one paragraph for each line of it ('\n' between them).
  void SetText(int32_t Row, int32_t Col, const std::string& Text);
  // The cell at (Row, Col) spans RowSpan x ColSpan slots; the covered slots are emptied.
  void Merge(int32_t Row, int32_t Col, int32_t RowSpan, int32_t ColSpan);
  // Lays the table out into Info for Width (forced).
  void LayOut(int32_t Width);

  std::unique_ptr<TMVTableItemInfo> Table;
  TMVTableItemFormattingInfo Info;
};

}  // namespace mvx::tabletest
