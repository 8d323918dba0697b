// Items that take the caret of an editor's document into an editor of their own (a table's
// cell editor): the layers above register a handler per item kind.
#include <map>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/MarrowViewEditData.h"

namespace {
std::map<int32_t, mvx::TMVCaretEntryHandler>& CaretEntryHandlers() {
  static std::map<int32_t, mvx::TMVCaretEntryHandler> Handlers;
  return Handlers;
}
}  // namespace

namespace mvx {

void SetCaretEntryHandler(int32_t StyleNo, TMVCaretEntryHandler Handler) {
  if (Handler)
    CaretEntryHandlers()[StyleNo] = std::move(Handler);
  else
    CaretEntryHandlers().erase(StyleNo);
}

bool EnterItemWithCaret(TCustomMVData& Document, int32_t ItemNo, int32_t Direction, int32_t X) {
  if (ItemNo < 0 || ItemNo >= Document.GetItemCount())
    return false;
  const auto Found = CaretEntryHandlers().find(Document.GetItem(ItemNo)->StyleNo);
  return Found != CaretEntryHandlers().end() && Found->second(Document, ItemNo, Direction, X);
}

}  // namespace mvx

bool TMVEditorMVData::MoveCaretIntoItem(int32_t ItemNo, int32_t Direction, int32_t X) {
  return mvx::EnterItemWithCaret(*this, ItemNo, Direction, X);
}
