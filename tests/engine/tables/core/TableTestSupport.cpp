/*
 * Turns letter pictures into cell spans, writes and reads the text of cells, and puts tables into
 * a document. MergeByPicture expects a freshly built grid with a cell in every slot, and it frees
 * the covered cells, so cell pointers taken earlier may dangle.
 */
#include "TableTestSupport.h"

#include <map>
#include <stdexcept>

namespace mvx::test {

namespace {
// Starts inside out, so the first slot seen sets all four edges through min and max.
struct TExtent {
  int32_t Top = INT32_MAX;
  int32_t Left = INT32_MAX;
  int32_t Bottom = -1;
  int32_t Right = -1;
};
}  // namespace

void MergeByPicture(TMVTableRows& Rows, const std::vector<std::string>& Picture) {
  std::map<char, TExtent> Cells;
  for (int32_t R = 0; R < int32_t(Picture.size()); ++R)
    for (int32_t C = 0; C < int32_t(Picture[size_t(R)].size()); ++C) {
      TExtent& E = Cells[Picture[size_t(R)][size_t(C)]];
      E.Top = std::min(E.Top, R);
      E.Left = std::min(E.Left, C);
      E.Bottom = std::max(E.Bottom, R);
      E.Right = std::max(E.Right, C);
    }
  // A second pass is needed because a letter's bottom and right edges are known only after the
  // whole picture was read.
  for (int32_t R = 0; R < int32_t(Picture.size()); ++R)
    for (int32_t C = 0; C < int32_t(Picture[size_t(R)].size()); ++C) {
      const TExtent& E = Cells[Picture[size_t(R)][size_t(C)]];
      if (R == E.Top && C == E.Left) {
        TMVTableCellData* Main = Rows.GetRow(R)->GetCell(C);
        // The edges are inclusive: rows 0 to 1 make a span of 2.
        Main->RowSpan = E.Bottom - E.Top + 1;
        Main->ColSpan = E.Right - E.Left + 1;
      } else {
        Rows.GetRow(R)->SetCell(C, nullptr);  // the covered cell is freed
      }
    }
}

void SetCellText(TMVTableCellData& Cell, const std::vector<std::string>& Paragraphs) {
  Cell.Clear();
  for (const std::string& Text : Paragraphs)
    Cell.AddTextNoTag(Text, 0, 0);
}

std::string CellText(const TCustomMVData& Cell) {
  std::string Result;
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
    Result += (I > 0 ? "|" : "") + Cell.GetItemTextRaw(I);
  return Result;
}

TTableDocument::TTableDocument() {
  mvx::RegisterTableItemType();
}

TMVTableItemInfo& TTableDocument::AddTable(int32_t RowCount, int32_t ColCount) {
  return AddTableTo(Doc, RowCount, ColCount);
}

TMVTableItemInfo& TTableDocument::AddTableTo(TCustomMVData& Document, int32_t RowCount,
                                             int32_t ColCount) {
  auto Table = std::make_unique<TMVTableItemInfo>(RowCount, ColCount, &Document);
  // Taken before the move, since the document owns the table afterwards.
  TMVTableItemInfo& Result = *Table;
  Document.AddItem("", std::move(Table));
  return Result;
}

}  // namespace mvx::test
