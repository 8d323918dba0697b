/*
 * Carries out undo records on the editable document, for undo and redo alike. An Undo here hands
 * its change to a method of the data or of a nested list, or, for typing, edits the item text
 * itself and reports the reverse step to the active list. The width questions frame that call:
 * RequiresFullReformatBefore reads the document as it stands and RequiresFullReformatAfter reads
 * the result, so the three must run in that order. Records holding items give them up when
 * performed, and their destructors free what is still held.
 */
#include "engine/edit/UndoRecords.h"

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MarrowViewError.h"

#include <algorithm>

TMVEditMVData& UndoDocument(TCustomMVData& Document) {
  auto* Data = dynamic_cast<TMVEditMVData*>(&Document);
  if (Data == nullptr)
    throw EMarrowViewError("Undo error");
  return *Data;
}

// With a document width of 500, going from 480 to 520 counts, and so does 500 to 450, because the
// old width had already reached the limit. 300 to 500 does not, since the new width must exceed
// the limit, and neither does 520 to 520.
bool ParaWidthCrossesDocWidth(int32_t ItemNo, int32_t OldWidth, TMVEditMVData& Data) {
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount())
    return false;
  const int32_t NewWidth = Data.GetMinParaWidth(ItemNo);
  return NewWidth != OldWidth && (OldWidth >= Data.DocumentWidth || NewWidth > Data.DocumentWidth);
}

void FreeHeldItem(std::unique_ptr<TCustomMVItemInfo> Item, TCustomMVData* Document) {
  if (!Item)
    return;
  // The notifications come first because they are given the item itself, which must still be
  // alive.
  if (Document != nullptr) {
    std::string None;
    Document->DoItemAction(mviaDestroying, Item.get(), None);
    if (Item->StyleNo == mvsComponent)
      Document->DoControlAction(mvcaDestroyInUndoList, Item.get(), -1);
  }
  // A held item never keeps a checkpoint: the deletion took it off through its own record.
  delete Item->Checkpoint;
  // Cleared before the item is destroyed, so that it does not go with a pointer to a freed
  // checkpoint.
  Item->Checkpoint = nullptr;
  Item.reset();
}

namespace {

// A record bound to no list yields null, which makes FreeHeldItem skip the notifications.
TCustomMVData* ListDocument(const TMVUndoList* List) { return List != nullptr ? List->Document : nullptr; }

// The minimal width of item ItemNo's paragraph now (0 for an index the document lacks).
int32_t ParaWidthOf(TMVEditMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo < Data.GetItemCount() ? Data.GetMinParaWidth(ItemNo) : 0;
}

}  // namespace

void TMVUndoReformateRange::Undo(TCustomMVData& Document) {
  UndoDocument(Document).AddUndoReformatRange(ItemNo, LastAffectedItemNo, FullReformat);
}

void TMVUndoResizeInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  // Must be read before the resize: RequiresFullReformatAfter compares it with the width measured
  // afterwards.
  SavedWidth = ParaWidthOf(Data, ItemNo);
  // The undo list reformats the range afterwards.
  Data.UndoableResizeControl(ItemNo, Width, false, Height);
}

void TMVUndoChangeTextInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableChangeText(ItemNo, Text);
}

void TMVUndoDeleteSubstringInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableInsertSubstring(ItemNo, Position, Text);
}

// Puts back one character per call. With Position 5 and Text "cba" the index is 5 - 3 = 2, so 'a'
// goes in as character 2; Text is then "cb" and the next call puts 'b' at 5 - 2 = 3. An empty Text
// means the run is used up, and nothing happens.
void TMVRedoTypingInfo::Undo(TCustomMVData& Document) {
  if (Text.empty())
    return;
  TMVEditMVData& Data = UndoDocument(Document);
  if (Data.GetItem(ItemNo)->StyleNo < 0)
    throw EMarrowViewError("Undo error");
  const size_t Width = Unicode ? 2 : 1;
  if (Unicode)
    RaiseIfOddByteLength(int64_t(Text.size()));
  std::string ItemText = Data.GetItemTextRaw(ItemNo);
  // The character goes back before the run still held; a damaged record fails here unchanged.
  const int64_t CharIndex = int64_t(Position) - CharCount();
  // Inserting right behind the last character is allowed: for the one-byte text "x", index 2 gives
  // offset 1, equal to the size. Index 3 fails.
  if (CharIndex < 1 || (CharIndex - 1) * int64_t(Width) > int64_t(ItemText.size()))
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  // Offsets are in bytes: character 3 of a Unicode item starts at byte 4, and the last two bytes
  // of Text form the character.
  ItemText.insert(size_t(CharIndex - 1) * Width, Text.substr(Text.size() - Width));
  Text.resize(Text.size() - Width);
  Data.SetItemTextRaw(ItemNo, ItemText);
  if (TMVUndoList* Target = Data.GetActiveUndoList())
    Target->AddTyping(ItemNo, int32_t(CharIndex), Unicode);
}

// After a successful hand-over Item is null and nothing is freed. Otherwise List is dereferenced
// here, so it must be null or still alive when the record is destroyed.
TMVUndoItemInfo::~TMVUndoItemInfo() { FreeHeldItem(std::move(Item), ListDocument(List)); }

void TMVUndoDeleteItemInfo::Undo(TCustomMVData& Document) {
  // The item can be handed over once only; a record without one cannot be performed.
  if (!Item)
    throw EMarrowViewError("Undo error");
  UndoDocument(Document).UndoableInsertItem(ItemNo, Text, FullReformat, true, std::move(Item));
}
// Asked once the item is back, so ItemNo names the inserted item. A paragraph wider than the
// document is enough, whatever its width was before.
bool TMVUndoDeleteItemInfo::RequiresFullReformatAfter(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  return FullReformat || ParaWidthOf(Data, ItemNo) > Data.DocumentWidth;
}

void TMVUndoModifyItemInfo::Undo(TCustomMVData& Document) {
  if (!Item)
    throw EMarrowViewError("Undo error");
  UndoDocument(Document).UndoableModifyItem(ItemNo, Text, std::move(Item));
}
// Has to be answered before Undo, while the held item and the one in the document can still be
// compared. The difference is taken as shifting the whole paragraph: at document width 500, a
// paragraph of 450 with a held item of 200 replacing one of 100 gives 550, so true; a held item of
// 130 gives 480, so false.
bool TMVUndoModifyItemInfo::RequiresFullReformatBefore(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  if (!Item || ItemNo < 0 || ItemNo >= Data.GetItemCount())
    return false;
  const int32_t Difference = Item->GetMinWidth(nullptr) - Data.GetItem(ItemNo)->GetMinWidth(nullptr);
  if (Difference == 0)
    return false;
  const int32_t Width = Data.GetMinParaWidth(ItemNo);
  return Width + Difference > Data.DocumentWidth || Width >= Data.DocumentWidth;
}

void TMVUndoReplaceItemInfo::Undo(TCustomMVData& Document) {
  if (!Item)
    throw EMarrowViewError("Undo error");
  UndoDocument(Document).UndoableReplaceItem(ItemNo, std::move(Item));
}

void TMVUndoInsertItemInfo::Undo(TCustomMVData& Document) {
  UndoDocument(Document).UndoableDeleteItem(ItemNo, FullReformat);
}
// The width is read while the item is still there; after the deletion ItemNo no longer names it.
bool TMVUndoInsertItemInfo::RequiresFullReformatBefore(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  return ParaWidthOf(Data, ItemNo) >= Data.DocumentWidth;
}

void TMVUndoInsertItemsInfo::Undo(TCustomMVData& Document) {
  // The last index is inclusive: ItemNo 4 with Count 3 deletes items 4 to 6.
  UndoDocument(Document).UndoableDeleteItems(ItemNo, ItemNo + Count - 1, FullReformat);
}
bool TMVUndoInsertItemsInfo::RequiresFullReformatBefore(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  // The sum is made in 64 bits so that a huge Count cannot overflow and pass the check.
  if (Count <= 0 || ItemNo < 0 || int64_t(ItemNo) + Count > Data.GetItemCount())
    return false;
  return Data.CalculateMinItemsWidth(ItemNo, ItemNo + Count - 1) >= Data.DocumentWidth;
}

void TMVUndoInsertSubstringInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableDeleteSubstring(ItemNo, Index, Length);
}

// Takes out one character per call, from the end of the run. With Index 2 and Length 3 on "xabc"
// the index is 2 + 3 - 1 = 4, so 'c' goes and Length becomes 2. The redo list is told position 2 +
// 2 + 1 = 5, one past the removed character, which is where TMVRedoTypingInfo counts back from.
void TMVUndoTypingInfo::Undo(TCustomMVData& Document) {
  if (Length <= 0)
    return;
  TMVEditMVData& Data = UndoDocument(Document);
  if (Data.GetItem(ItemNo)->StyleNo < 0)
    throw EMarrowViewError("Undo error");
  const size_t Width = Unicode ? 2 : 1;
  std::string ItemText = Data.GetItemTextRaw(ItemNo);
  if (Unicode)
    RaiseIfOddByteLength(int64_t(ItemText.size()));
  // The last character typed goes; a record that reaches past the text fails here unchanged.
  const int64_t CharIndex = int64_t(Index) + Length - 1;
  if (CharIndex < 1 || CharIndex * int64_t(Width) > int64_t(ItemText.size()))
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  const std::string Removed = ItemText.substr(size_t(CharIndex - 1) * Width, Width);
  ItemText.erase(size_t(CharIndex - 1) * Width, Width);
  --Length;
  Data.SetItemTextRaw(ItemNo, ItemText);
  if (TMVUndoList* Target = Data.GetActiveUndoList())
    Target->AddRedoTyping(Removed, ItemNo, Index + Length + 1);
}

TMVUndoStringItemListInfo::~TMVUndoStringItemListInfo() {
  for (auto& [Text, Item] : Items)
    FreeHeldItem(std::move(Item), ListDocument(List));
}

void TMVUndoItemRangeInfo::GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData&) const {
  First = FirstItemNo;
  // Until LastItemNo is set, the range ends one past the run: first item 3 with two held items
  // gives 3 to 5. After TMVUndoDeleteItemsInfo is performed it gives 3 to 4.
  Last = LastItemNo != -1 ? LastItemNo : FirstItemNo + int32_t(Items.size());
}

void TMVUndoDeleteItemsInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  // Counted before the items are handed over, because LastItemNo depends on it.
  const int32_t Count = int32_t(Items.size());
  Data.UndoableInsertItems(FirstItemNo, Items, FullReformat, true);
  LastItemNo = FirstItemNo + Count - 1;
  // From here on ItemsAdded answers 0, so a caller needing the count must ask before performing.
  Items.clear();
}
bool TMVUndoDeleteItemsInfo::RequiresFullReformatAfter(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  if (FullReformat)
    return true;
  // LastItemNo is set by Undo; before that it is -1 and there is no run to measure.
  if (LastItemNo < FirstItemNo || LastItemNo >= Data.GetItemCount())
    return false;
  return Data.CalculateMinItemsWidth(FirstItemNo, LastItemNo) > Data.DocumentWidth;
}

void TMVUndoParaListInfo::Undo(TCustomMVData& Document) {
  // List is the vector of styles here and hides the inherited pointer to the undo list.
  UndoDocument(Document).UndoableSetParaStyles(FirstItemNo, List, FullReformat);
}
void TMVUndoParaListInfo::GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData&) const {
  First = FirstItemNo;
  Last = FirstItemNo + int32_t(List.size());
}

void TMVUndoParaInfo::Undo(TCustomMVData& Document) {
  UndoDocument(Document).UndoableSetParaStyle(ItemNo, ItemNo + Count - 1, FullReformat, ParaNo);
}
void TMVUndoParaInfo::GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData&) const {
  First = ItemNo;
  // One past the changed items, whereas Undo passes the inclusive last index, ItemNo + Count - 1.
  Last = ItemNo + Count;
}

void TMVUndoStyleNoInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableSetStyleNo(ItemNo, StyleNo);
}

void TMVUndoAssociatedTextStyleNoInfo::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableSetOwnTextStyle(ItemNo, StyleNo);
}

void TMVUndoNewLineInfo::Undo(TCustomMVData& Document) {
  UndoDocument(Document).UndoableSetSameAsPrev(ItemNo, SameAsPrev, FullReformat, ParaNo);
}

void TMVUndoBRInfo::Undo(TCustomMVData& Document) {
  // A local flag, since this record has no field for it; its value is dropped after the call.
  bool FullReformat = false;
  UndoDocument(Document).UndoableSetLineBreak(ItemNo, LineBreak, FullReformat);
}

void TMVUndoPageBreakInfo::Undo(TCustomMVData& Document) {
  UndoDocument(Document).UndoableSetPageBreak(ItemNo, PageBreak);
}

void TMVUndoExtraIntProperty::Undo(TCustomMVData& Document) {
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  Data.UndoableSetExtraIntProperty(ItemNo, Prop, Value);
}

void TMVUndoExtraStrProperty::Undo(TCustomMVData& Document) {
  UndoDocument(Document).UndoableSetExtraStrProperty(ItemNo, Prop, Value);
}

void TMVUndoTagInfo::Undo(TCustomMVData& Document) { UndoDocument(Document).UndoableSetTag(ItemNo, Tag, false); }

void TMVUndoAddCPInfo::Undo(TCustomMVData& Document) { UndoDocument(Document).UndoableDeleteCheckpoint(ItemNo); }

void TMVUndoDeleteCPInfo::Undo(TCustomMVData& Document) {
  // The document gets a record of its own, made from the copy.
  auto Copy = std::make_unique<TMVCPInfo>(Checkpoint);
  // The links are cleared before release() passes the copy on, so it carries no pointers to other
  // checkpoints or to an item. The record keeps its own Checkpoint.
  Copy->Next = Copy->Prev = nullptr;
  Copy->ItemInfo = nullptr;
  UndoDocument(Document).UndoableAddCheckpoint(ItemNo, Copy.release());
}

// Also stores the width that RequiresFullReformatAfter needs, so it must be called before Undo. At
// document width 500, a change from 520 to 480 is caught here and one from 480 to 520 afterwards.
bool TMVUndoModifyItemProps::RequiresFullReformatBefore(TCustomMVData& Document) {
  if (!AffectsSize || !AffectsWidth)
    return false;
  TMVEditMVData& Data = UndoDocument(Document);
  SavedWidth = ParaWidthOf(Data, ItemNo);
  return SavedWidth >= Data.DocumentWidth;
}
bool TMVUndoModifyItemProps::RequiresFullReformatAfter(TCustomMVData& Document) {
  if (!AffectsSize || !AffectsWidth)
    return false;
  TMVEditMVData& Data = UndoDocument(Document);
  const int32_t Width = ParaWidthOf(Data, ItemNo);
  return Width != SavedWidth && Width > Data.DocumentWidth;
}

// Records are performed last to first, so the closing terminator comes first and must be recorded
// as an opening one for the reverse run to start with it.
void TMVUndoModifyItemTerminator::Undo(TCustomMVData& Document) {
  UndoDocument(Document).AddUndoModifyTerminator(ItemNo, !Opening);
}

void TMVUndoModifyItemIntProperty::Undo(TCustomMVData& Document) {
  // MakeReverseRecord is virtual, so a derived record gets a reverse of its own kind. The returned
  // pointer is only borrowed, and null leaves nothing to fill in.
  TMVUndoModifyItemIntProperty* Reverse = UndoDocument(Document).SetItemIntPropertyWithUndo(
      ItemNo, MakeReverseRecord(), AffectsSize, AffectsWidth, Value, PropName);
  if (Reverse != nullptr)
    InitReverseRecord(*Reverse);
}

void TMVUndoModifyItemStrProperty::Undo(TCustomMVData& Document) {
  TMVUndoModifyItemStrProperty* Reverse =
      UndoDocument(Document).SetItemStrPropertyWithUndo(ItemNo, MakeReverseRecord(), Value, PropName);
  if (Reverse != nullptr)
    InitReverseRecord(*Reverse);
}

void TMVUndoModifyItemIntProperties::Undo(TCustomMVData& Document) {
  TMVUndoModifyItemIntProperties* Reverse = UndoDocument(Document).SetItemIntPropertiesWithUndo(
      ItemNo, MakeReverseRecord(), AffectsSize, AffectsWidth, Properties);
  if (Reverse != nullptr)
    InitReverseRecord(*Reverse);
}

// Constructor and destructor are defined here because the header only declares TMVUndoList, and
// destroying the owned list needs the complete type.
TMVCompositeUndo::TMVCompositeUndo() = default;
TMVCompositeUndo::~TMVCompositeUndo() = default;

// Ignores the document passed in. The nested list stays with the record, so later calls can
// perform its remaining groups.
void TMVCompositeUndo::Undo(TCustomMVData&) {
  if (UndoList == nullptr || UndoList->Document == nullptr)
    throw EMarrowViewError("Undo error");
  UndoList->Undo(*UndoList->Document);
}
