// The cell editor's history inside the history of the document holding the table: one record
// carries the editor's groups until the document's undo (redo) gives them back to the editor.
#include <memory>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"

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
  Table->StartCellEditing(ItemNo, Row, Col, true, false, false, false, false);
  TMVTableInplaceEdit* Editor = Table->CellEditor();
  if (Editor == nullptr)
    return;
  TMVEditMVData& Data = Editor->EditData();
  TMVUndoList& Into = Redo ? *Data.RedoHistory : *Data.UndoHistory;
  for (std::unique_ptr<TMVUndoInfos>& Group : Groups)
    Into.AddInfos(std::move(Group));
  Groups.clear();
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
