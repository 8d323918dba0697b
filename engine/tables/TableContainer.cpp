// The table as a container of sub-documents: the walk over its cells that the document's own
// walks (sub-document enumeration, search, positions) use, its plain text, and notifications
// passed on to the items of every cell.
#include "engine/tables/TableItem.h"

#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PlainText.h"
#include "platform/CodePage.h"

namespace {
// Gives null both for an empty Position and for a place that belongs to another kind of container.
TMVTableStoreSubMVData* AsPlace(std::unique_ptr<TMVSubDataPosition>& Position) {
  return dynamic_cast<TMVTableStoreSubMVData*>(Position.get());
}
}  // namespace

// Reading order: the row decides and the column only breaks ties, so (1, 4) against (2, 0) gives
// -1. The cast is unchecked, so Other must be a place in a table.
int TMVTableStoreSubMVData::Compare(const TMVParentLocation& Other) const {
  const auto& Place = static_cast<const TMVTableStoreSubMVData&>(Other);
  return Row != Place.Row ? Row - Place.Row : Col - Place.Col;
}

// A slot covered by a merged cell leads to the covering cell, and Position records that cell's own
// row and column, so a later next or previous step starts from a real cell. Position stays
// untouched when null is returned.
TCustomMVData* TMVTableItemInfo::CellDocumentAt(std::unique_ptr<TMVSubDataPosition>& Position,
                                                int32_t Row, int32_t Col) {
  int32_t MainRow = -1;
  int32_t MainCol = -1;
  TMVTableCellData* Cell = TableRows->GetMainCell(Row, Col, MainRow, MainCol);
  if (Cell == nullptr)
    return nullptr;
  Position = std::make_unique<TMVTableStoreSubMVData>(MainRow, MainCol);
  return Cell->GetMVData();
}

TCustomMVData*
TMVTableItemInfo::SelectionCellDocument(std::unique_ptr<TMVSubDataPosition>& Position, bool End) {
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  // A multi-cell selection comes before the chosen cell. Its last slot is inclusive: Top 1 with
  // Rows 3 ends at row 3.
  if (GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows))
    return End ? CellDocumentAt(Position, Top + Rows - 1, Left + Cols - 1)
               : CellDocumentAt(Position, Top, Left);
  if (ChosenRow < 0 || ChosenCol < 0)
    return nullptr;
  return CellDocumentAt(Position, ChosenRow, ChosenCol);
}

TCustomMVData* TMVTableItemInfo::GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position,
                                              TMVSubDataKind Kind) {
  if (TableRows->IsEmpty())
    return nullptr;
  switch (Kind) {
  case mvsdFirst:
    return CellDocumentAt(Position, 0, 0);
  case mvsdLast: {
    // The last slot, or when a merged cell covers it the cell before it in reading order.
    int32_t Row = GetRowCount() - 1;
    int32_t Col = TableRows->GetRow(Row)->SlotCount() - 1;
    // PrevSlotWithCell moves Row and Col themselves, so the call below uses the slot it found.
    if (TableRows->CellOrNull(Row, Col) == nullptr && !PrevSlotWithCell(Row, Col))
      return nullptr;
    return CellDocumentAt(Position, Row, Col);
  }
  case mvsdSelectionEnd:
    return SelectionCellDocument(Position, true);
  case mvsdSelectionStart:
    return SelectionCellDocument(Position, false);
  case mvsdNext:
  case mvsdPrev: {
    TMVTableStoreSubMVData* Place = AsPlace(Position);
    if (Place == nullptr)
      return nullptr;
    int32_t Row = Place->Row;
    int32_t Col = Place->Col;
    const bool Found = Kind == mvsdNext ? NextSlotWithCell(Row, Col) : PrevSlotWithCell(Row, Col);
    // Place is changed only after a successful search, so a walk that runs off either end keeps
    // its last valid position.
    if (!Found)
      return nullptr;
    Place->Row = Row;
    Place->Col = Col;
    return TableRows->GetRow(Row)->GetCell(Col)->GetMVData();
  }
  }
  return nullptr;
}

std::string TMVTableItemInfo::AsText(int32_t LineWidth, const std::string& Path, bool TextOnly,
                                     bool Unicode, const TMVStyle* Style) const {
  // The separators are converted once, before the loops, to the same encoding as the cell text;
  // otherwise the stream would mix two encodings.
  std::string RowSeparator = FTextRowSeparator;
  std::string ColSeparator = FTextColSeparator;
  if (Unicode) {
    const uint32_t CodePage = Style ? Style->DefCodePage() : 0;
    RowSeparator = mvx::WideToItemBytes(mvx::AnsiToWide(CodePage, RowSeparator));
    ColSeparator = mvx::WideToItemBytes(mvx::AnsiToWide(CodePage, ColSeparator));
  }
  TMVMemoryStream Stream;
  for (int32_t R = 0; R < TableRows->Count(); ++R) {
    const TMVTableRow& Row = *TableRows->GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      // A covered slot gives no text, but its column still gets its separator.
      if (TMVTableCellData* Cell = Row.GetCell(C))
        mvx::SaveTextToStream(*Cell->GetMVData(), Path, Stream, LineWidth, nullptr, TextOnly,
                              Unicode, false);
      if (C < Row.SlotCount() - 1)
        Stream.WriteString(ColSeparator);
    }
    // The last row gets its separator too, unlike the last column: two rows of two cells give two
    // row separators and two column separators.
    Stream.WriteString(RowSeparator);
  }
  // The size is passed explicitly so that zero bytes within the text do not cut it short.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

void TMVTableItemInfo::NotifyCellItems(int32_t Code) {
  // Only tables inside the cells answer the notification; they pass it on in turn.
  TableRows->ForEachCell([Code](int32_t, int32_t, TMVTableCellData& Cell) {
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
      if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Cell.GetItem(I)))
        Table->NotifyCellItems(Code);
  });
}

// Either a multi-cell selection has a start, or the chosen cell has a selection within its own
// document; a chosen cell alone does not count.
bool TMVTableItemInfo::HasOwnSelection() const {
  if (SelStartRow >= 0 && SelStartCol >= 0)
    return true;
  TMVTableCellData* Cell = TableRows->CellOrNull(ChosenRow, ChosenCol);
  return Cell != nullptr && Cell->SelectionExists(false, true);
}

// Row and column -1 mean that no multi-cell selection exists, which is what HasOwnSelection tests.
// Unchoosing the cell then removes the other thing it looks at, the chosen cell.
void TMVTableItemInfo::DropOwnSelection() {
  SelStartRow = -1;
  SelStartCol = -1;
  SelRowOffs = 0;
  SelColOffs = 0;
  // The complement is computed as an int, so it is cast back to 16 bits; the other state bits are
  // kept.
  TableState &= uint16_t(~mvtsMultiCellSel);
  UnchooseCell();
}
