// The selection of a document written in the native format, for copying and for the editor's
// writers.
#include <optional>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/NativeDocument.h"

namespace mvx {
namespace {

// The range with its start before its end.
TMVStoreRange InDocumentOrder(const TMVStoreRange& Selection) {
  const bool Backward = Selection.StartNo > Selection.EndNo ||
                        (Selection.StartNo == Selection.EndNo && Selection.StartOffs > Selection.EndOffs);
  if (!Backward) return Selection;
  return TMVStoreRange{Selection.EndNo, Selection.StartNo, Selection.EndOffs, Selection.StartOffs};
}

// Offset 1 before a text item's first character, 0 before a non-text item.
int32_t OffsetBeforeItem(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0;
}

bool InDocument(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo < Data.GetItemCount();
}

// Both ends at one place: the same offset of one item, or the end of an item and the start of
// the next one when that one goes on in the same line.
bool HasNoExtent(const TCustomMVData& Data, const TMVStoreRange& Range) {
  if (Range.StartNo == Range.EndNo) return Range.StartOffs == Range.EndOffs;
  if (Range.EndNo != Range.StartNo + 1 || !InDocument(Data, Range.StartNo) || !InDocument(Data, Range.EndNo))
    return false;
  const TCustomMVItemInfo& Next = *Data.GetItem(Range.EndNo);
  return Range.StartOffs == Data.GetItemEndOffset(Range.StartNo) && Range.EndOffs == OffsetBeforeItem(Data, Range.EndNo) &&
         Next.GetSameLineFlag() && (Next.ItemOptions & mvioBR) == 0;
}

// The selection is one whole item that has a selection of its own inside it (a table with
// selected cells), and the item's kind writes such a selection.
const TCustomMVItemInfo* ItemWithOwnSelection(const TCustomMVData& Data, const TMVStoreRange& Range) {
  if (Range.StartNo != Range.EndNo || !InDocument(Data, Range.StartNo)) return nullptr;
  const TCustomMVItemInfo* Item = Data.GetItem(Range.StartNo);
  if (Item->StyleNo >= 0 || Range.StartOffs != 0 || Range.EndOffs != 1) return nullptr;
  return Item->HasOwnSelection() && ItemSavesOwnSelection(*Item) ? Item : nullptr;
}

}  // namespace

bool SaveMVFSelection(TCustomMVData& Data, TStream& Stream, const TMVStoreRange& Selection, TColor Color,
                      const TMVBackground* Background) {
  if (Selection.StartNo < 0 || Selection.EndNo < 0) return true;  // nothing selected
  const TMVStoreRange Range = InDocumentOrder(Selection);
  if (HasNoExtent(Data, Range)) return true;
  std::optional<TMVFOwnSelectionSave> OnlySelected;
  if (const TCustomMVItemInfo* Item = ItemWithOwnSelection(Data, Range)) OnlySelected.emplace(*Item);
  return SaveMVFRangeToStream(Data, Stream, mvrkSelection, Range, Color, Background, nullptr);
}

}  // namespace mvx
