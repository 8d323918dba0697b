// The cell editor's history inside the history of the document holding the table: one record
// carries the editor's groups until the document's undo (redo) gives them back to the editor;
// another carries the groups a command recorded in several cells at once.
#include <memory>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableTemporalEditor.h"
#include "engine/tables/TableUndo.h"

namespace {

class TMVUndoCellModify : public TMVUndoItemNoInfo {
public:
  // Performing opens the editor and posts it its own undo (redo); the document's layout is
  // the editor's business then.
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return false; }

  int32_t Row = -1;
  int32_t Col = -1;
  int32_t CaretItemNo = 0;
  int32_t CaretOffs = 0;
  bool Redo = false;
  std::vector<std::unique_ptr<TMVUndoInfos>> Groups;
};

void TMVUndoCellModify::Undo(TCustomMVData& Document) {
  if (ItemNo < 0 || ItemNo >= Document.GetItemCount())
    return;
  auto* Table = dynamic_cast<TMVTableItemInfo*>(Document.GetItem(ItemNo));
  if (Table == nullptr)
    return;
  int32_t EditedRow = -1, EditedCol = -1;
  if (Table->GetEditedCell(EditedRow, EditedCol) == nullptr || EditedRow != Row || EditedCol != Col)
    Table->StartCellEditing(ItemNo, Row, Col, true, false, false, false, false);
  TMVTableInplaceEdit* Editor = Table->CellEditor();
  if (Editor == nullptr)
    return;
  TMVEditMVData& Data = Editor->EditData();
  TMVUndoList& Into = Redo ? *Data.RedoHistory : *Data.UndoHistory;
  for (std::unique_ptr<TMVUndoInfos>& Group : Groups)
    Into.AddInfos(std::move(Group));
  Groups.clear();
  // The caret where it stood when the history was handed over (when that place still exists).
  if (CaretItemNo >= 0 && CaretItemNo < Data.GetItemCount()) {
    const int32_t First = Data.GetItem(CaretItemNo)->StyleNo >= 0 ? 1 : 0;
    if (CaretOffs >= First && CaretOffs <= Data.GetItemEndOffset(CaretItemNo))
      mvx::PlaceCaret(Data, mvx::TMVItemPos{CaretItemNo, CaretOffs});
  }
  // Nothing may be typed into the cell before its history is performed on the message.
  Editor->SetReadOnlyFlag(true);
  Editor->PostMessage(std::make_unique<TControlMessage>(Redo ? WM_MVCELLREDO : WM_MVCELLUNDO));
}

}  // namespace

namespace mvx {

std::unique_ptr<TMVUndoInfo> MakeCellModifyRecord(int32_t ItemNo, int32_t Row, int32_t Col, int32_t CaretItemNo,
                                                  int32_t CaretOffs, TMVUndoList& List, bool Redo) {
  auto Record = std::make_unique<TMVUndoCellModify>();
  Record->ItemNo = ItemNo;
  Record->Row = Row;
  Record->Col = Col;
  Record->CaretItemNo = CaretItemNo;
  Record->CaretOffs = CaretOffs;
  Record->Redo = Redo;
  // The groups outlive the editor's list: their records name no list until they are back.
  while (List.Count() > 0) {
    std::unique_ptr<TMVUndoInfos> Group = List.DeleteWithoutFree(0);
    Group->BindToList(nullptr);
    Record->Groups.push_back(std::move(Group));
  }
  return Record;
}

}  // namespace mvx

// --- One command applied to many cells ---------------------------------------------------------

TMVUndoMultiCellsModify::TMVUndoMultiCellsModify() { Kind = mvurkItemModified; }

TMVUndoMultiCellsModify::~TMVUndoMultiCellsModify() = default;

void TMVUndoMultiCellsModify::AddCell(int32_t Row, int32_t Col, TMVUndoList& Source) {
  RowList.Add(Row);
  ColList.Add(Col);
  CountList.Add(Source.Count());
  while (Source.Count() > 0)
    UndoList->AddInfos(Source.DeleteWithoutFree(0));
}

namespace {

// The first entry of each list goes.
void DropFirstCell(TMVUndoMultiCellsModify& Record) {
  Record.RowList.Delete(0);
  Record.ColList.Delete(0);
  Record.CountList.Delete(0);
}

// The opposite record in Document's active list, with a nested list of its own; null when
// nothing records now.
TMVUndoMultiCellsModify* CreateOppositeRecord(TCustomMVData& Document, const TMVUndoMultiCellsModify& Source) {
  TMVUndoList* List = ActiveTableUndoList(&Document);
  if (List == nullptr)
    return nullptr;
  auto Opposite = std::make_unique<TMVUndoMultiCellsModify>();
  Opposite->ItemNo = Source.ItemNo;
  Opposite->UndoList = std::make_unique<TMVUndoList>(Source.UndoList->Document);
  TMVUndoMultiCellsModify* Kept = Opposite.get();
  List->AddInfo(std::move(Opposite));
  return Kept;
}

}  // namespace

void TMVUndoMultiCellsModify::Undo(TCustomMVData& Document) {
  TMVTableItemInfo& Table = UndoTable(Document, ItemNo);
  if (UndoList == nullptr)
    throw EMarrowViewError("Undo error");
  TMVUndoMultiCellsModify* Opposite = CreateOppositeRecord(Document, *this);
  std::unique_ptr<TMVTableTemporalEditor> Editor = Table.CreateTemporalEditor();
  if (Editor == nullptr)
    throw EMarrowViewError("Undo error");
  TMVEditMVData& Data = Editor->EditData();
  while (UndoList->Count() > 0 && RowList.Count() > 0) {
    TMVTableCellData* Cell = Table.TableRows->CellOrNull(RowList[0], ColList[0]);
    if (Cell == nullptr)
      throw EMarrowViewError("Undo error");
    Editor->TakeItemsFrom(*Cell);
    Editor->TakeUndoGroups(*UndoList, CountList[0]);
    try {
      Editor->WorkForTable([&Data] {
        while (Data.UndoHistory->Count() > 0)
          Data.UndoHistory->Undo(Data);
      });
    } catch (...) {
      Editor->GiveItemsBack(*Cell);
      throw;
    }
    if (Opposite != nullptr)
      Opposite->AddCell(RowList[0], ColList[0], *Data.RedoHistory);
    Editor->GiveItemsBack(*Cell);
    DropFirstCell(*this);
  }
  Table.MarkChanged();
}

int32_t TMVUndoMultiCellsModify::TableParaMinWidth(TCustomMVData& Document) const {
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Document);
  return Formatted != nullptr ? Formatted->CalculateMinItemsWidth(ItemNo, ItemNo) : 0;
}

bool TMVUndoMultiCellsModify::RequiresFullReformatBefore(TCustomMVData& Document) {
  SavedMinWidth = TableParaMinWidth(Document);
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Document);
  return Formatted != nullptr && SavedMinWidth >= Formatted->DocumentWidth;
}

bool TMVUndoMultiCellsModify::RequiresFullReformatAfter(TCustomMVData& Document) {
  const int32_t NewWidth = TableParaMinWidth(Document);
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Document);
  return Formatted != nullptr && NewWidth != SavedMinWidth && NewWidth > Formatted->DocumentWidth;
}
