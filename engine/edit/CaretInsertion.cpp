// Putting an item at the caret, deleting the selection, Enter and Shift+Enter, and the Delete
// key, with the protection rules that decide whether each may run. Every change goes through
// the undoable primitives; a refusal is decided before the undo group opens, so nothing of a
// refused edit reaches the document or either undo list.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

namespace {

// A style number of zero or more means text and a negative one a non-text item. The index is not
// checked here, so a caller must pass an existing item; IsMarker below does its own range check.
bool IsText(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItemStyleNo(ItemNo) >= 0;
}

bool IsEmptyText(const TCustomMVData& Data, int32_t ItemNo) {
  return IsText(Data, ItemNo) && Data.GetItemLength(ItemNo) == 0;
}

// Out-of-range indexes give false, so callers may ask about C - 1 at the first item or about an
// index past the end without a test of their own.
bool IsMarker(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo < Data.GetItemCount() &&
         Data.GetItemStyleNo(ItemNo) == mvsListMarker;
}

bool IsFullLine(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItem(ItemNo)->GetBoolProperty(mviqFullLine);
}

// Text offsets count from 1 and name the gap before that character, so "abc" has offsets 1 to 4. A
// non-text item has 0 before it and 1 or more after it. Tests for "at the start" must therefore go
// through this function instead of comparing with a constant.
int32_t StartOffs(const TCustomMVData& Data, int32_t ItemNo) {
  return IsText(Data, ItemNo) ? 1 : 0;
}

bool HasPersistent(const TCustomMVItemInfo& Item) {
  return Item.Checkpoint != nullptr && Item.Checkpoint->Persistent;
}

// Whether the item's paragraph starts with a list marker.
bool ParaStartsWithMarker(const TCustomMVData& Data, int32_t ItemNo) {
  return IsMarker(Data, Data.GetFirstParaItem(ItemNo));
}

}  // namespace

// --- Shared pieces ----------------------------------------------------------------------------

bool TMVEditMVData::IsTextItem(int32_t ItemNo) const {
  return IsText(*this, ItemNo);
}

bool TMVEditMVData::IsEmptyTextItem(int32_t ItemNo) const {
  return IsEmptyText(*this, ItemNo);
}

bool TMVEditMVData::IsListMarkerItem(int32_t ItemNo) const {
  return IsMarker(*this, ItemNo);
}

int32_t TMVEditMVData::ItemStartOffs(int32_t ItemNo) const {
  return StartOffs(*this, ItemNo);
}

bool TMVEditMVData::HasPersistentCheckpoint(int32_t ItemNo) const {
  return ItemNo >= 0 && ItemNo < GetItemCount() && HasPersistent(*GetItem(ItemNo));
}

bool TMVEditMVData::ParaHasPersistentCheckpoint(int32_t ItemNo) const {
  if (ItemNo < 0 || ItemNo >= GetItemCount())
    return false;
  const int32_t Last = GetParaLastItem(ItemNo);
  for (int32_t I = GetFirstParaItem(ItemNo); I <= Last; ++I)
    if (HasPersistentCheckpoint(I))
      return true;
  return false;
}

// The options keep only the Unicode flag, so the copy joins nothing until the caller sets a
// same-line or new-line flag; left alone, it starts a paragraph. A checkpoint is not copied and
// stays with the source item. The const_cast is there because the item constructor takes a
// non-const owner.
std::unique_ptr<TCustomMVItemInfo> TMVEditMVData::CreateTextItemLike(int32_t ItemNo) const {
  const TCustomMVItemInfo& Source = *GetItem(ItemNo);
  auto Item = std::make_unique<TMVTextItemInfo>(const_cast<TMVEditMVData*>(this));
  Item->StyleNo = Source.StyleNo;
  Item->ParaNo = Source.ParaNo;
  Item->ItemOptions = uint8_t(Source.ItemOptions & mvioUnicode);
  Item->Tag = Source.Tag;
  Item->Hint = Source.Hint;
  return Item;
}

// Covers the caret's draw item, the first and last caret positions and both selection ends, then
// widens to the neighbouring paragraphs. Numbers outside the layout, such as -1 for no selection,
// are passed over. An empty layout yields 0 and -1, an empty range. All of these name draw items
// of the current layout, so the range has to be taken before the edit.
void TMVEditMVData::TakeDrawRange(int32_t& FirstDrawItem, int32_t& LastDrawItem) const {
  FirstDrawItem = 0;
  LastDrawItem = -1;
  const int32_t Count = DrawItems.Count();
  if (Count == 0)
    return;
  int32_t First = std::clamp(CaretDrawItem, 0, Count - 1), Last = First;
  const auto Take = [&](int32_t DrawNo) {
    if (DrawNo < 0 || DrawNo >= Count)
      return;
    First = std::min(First, DrawNo);
    Last = std::max(Last, DrawNo);
  };
  if (CaretPositions.Count() > 0) {
    Take(CaretPositions.Items(0).DrawItemIndex);
    Take(CaretPositions.Items(CaretPositions.Count() - 1).DrawItemIndex);
  }
  Take(SelStartDrawNo);
  Take(SelEndDrawNo);
  ExpandToNeighbourParas(First, Last, FirstDrawItem, LastDrawItem);
}

void TMVEditMVData::ReformatAfterEdit(bool FullReformat, int32_t FirstDrawItem, int32_t CountDelta,
                                      int32_t LastDrawItem) {
  // A whole-document format only when the document's least width really moved.
  TCanvas* Canvas = GetFormatCanvas();
  // The request for a full format is dropped when the newly computed least width equals
  // DocumentWidth. Without a canvas, or with an empty layout, the width is not compared; an empty
  // layout is formatted whole in either case.
  if (FullReformat && Canvas != nullptr && !DrawItems.Empty())
    FullReformat = CalculateMinDocWidth(0, nullptr, *Canvas) != DocumentWidth;
  if (FullReformat || DrawItems.Empty()) {
    // The caret positions and the selection name draw items of the old layout; the caller
    // places the caret anew.
    CaretPositions.Clear();
    CaretPosIndex = -1;
    SelStartDrawNo = SelEndDrawNo = -1;
    SelStartOffs = SelEndOffs = 0;
    FormatDocument(true, true, false, false, false, Canvas, 0, false);
    Refresh();
    return;
  }
  ReformatDrawRange(FirstDrawItem, LastDrawItem, CountDelta, false, false);
}

// The item and offset are in the numbering after the edit. The item number is clamped, since
// deletions may have shortened the document, and a caret that would land on a list marker goes to
// the start of the item after it. The caret is found through the draw items, so the layout must be
// up to date by now.
void TMVEditMVData::PlaceCaretAfterEdit(int32_t ItemNo, int32_t Offset) {
  if (DrawItems.Empty() || GetItemCount() == 0)
    return;
  ItemNo = std::clamp(ItemNo, 0, GetItemCount() - 1);
  if (IsMarker(*this, ItemNo) && ItemNo + 1 < GetItemCount()) {
    ++ItemNo;
    Offset = StartOffs(*this, ItemNo);
  }
  DoSetSelectionItemBounds(ItemNo, Offset, ItemNo, Offset);
  if (SelEndDrawNo < 0 || SelEndDrawNo >= DrawItems.Count())
    return;
  CaretDrawItem = SelEndDrawNo;
  BuildCaretPositions(SelEndOffs - 2);
  UpdateCaret(true, false, false);
}

// Has to run before the first change: the draw range is read from the old layout, and OldCount is
// what ReformatEditRange later subtracts from the new item count.
void TMVEditMVData::BeginEditRange() {
  FEdit = TEditState{};
  TakeDrawRange(FEdit.FirstDraw, FEdit.LastDraw);
  FEdit.OldCount = GetItemCount();
}

// The range is taken before the undo group opens. Each caller makes its refusals first, since
// nothing here can take the group back, and closes the edit with EndEdit.
void TMVEditMVData::BeginEdit(int32_t UndoType) {
  BeginEditRange();
  BeginUndoGroup(UndoType, true);
  SetUndoGroupMode(true);
}

// Hands out the "needs a full format" flag for one primitive. The previous step's answer is first
// folded into Full, so a later step that writes false can't wipe out an earlier true: if step one
// answers true and step two false, Full is still true. The returned reference is the same variable
// on each call and is good for one step only.
bool& TMVEditMVData::EditStep() {
  FEdit.Full = FEdit.Full || FEdit.Step;
  FEdit.Step = false;
  return FEdit.Step;
}

// Must run while the items still have their old numbers, before anything is deleted or joined.
// Collected records that this took place, so edits that skip it don't reach UpdateNumberingAfter
// with an empty result.
void TMVEditMVData::CollectNumbering(int32_t First, int32_t Last) {
  FEdit.Numbered = CollectNumberedItems(First, Last, true);
  FEdit.Collected = true;
}

void TMVEditMVData::ReformatEditRange(bool FullReformat) {
  // Step is read as well as Full because the last primitive's answer has not been folded in by
  // another EditStep call.
  const bool Full = FEdit.Full || FEdit.Step || FullReformat;
  // The count delta is the new item count less the old one: a document that went from 10 items to
  // 12 passes 2, one that went from 10 to 7 passes -3.
  ReformatAfterEdit(Full, FEdit.FirstDraw, GetItemCount() - FEdit.OldCount, FEdit.LastDraw);
  if (!Full && FEdit.Collected)
    UpdateNumberingAfter(FEdit.Numbered);
  if (!Full && FEdit.RenumberItemNo >= 0)
    UpdateNumberingOfRange(FEdit.RenumberItemNo, FEdit.RenumberItemNo);
  // Clearing the state keeps the flags, collected numbering and renumber index of this edit from
  // leaking into the next.
  FEdit = TEditState{};
}

// The order matters. Group mode ends first, then the text change is reported unless SpellingTold
// says that was already done. The layout is rebuilt next, and only then can the caret be placed,
// because it needs the new draw items. View and change notices come last, when document, layout
// and caret agree. ItemNo and Offset are in the numbering after the edit.
void TMVEditMVData::EndEdit(int32_t ItemNo, int32_t Offset, bool FullReformat) {
  SetUndoGroupMode(false);
  if (!FEdit.SpellingTold)
    ItemTextChanged(ItemNo, Offset, true);
  ReformatEditRange(FullReformat);
  PlaceCaretAfterEdit(ItemNo, Offset);
  UpdateView();
  Change(true);
}

// The handler works on copies of the tag and style. If it answers false, nothing is applied;
// otherwise each value that differs is written through an undoable primitive. The result tells
// whether the item really changed.
bool TMVEditMVData::FireItemTextEdit(int32_t ItemNo) {
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  TMVTag Tag = Item.Tag;
  // The handler sees the resolved style, and the comparison below uses that same value. An item
  // whose stored style number differs from its resolved one is therefore not rewritten when the
  // handler leaves the style alone.
  int32_t StyleNo = GetActualStyleOfItem(Item);
  const int32_t OldStyleNo = StyleNo;
  if (!DoItemTextEdit(GetItemTextRaw(ItemNo), Tag, StyleNo, ItemNo))
    return false;
  const bool TagChanged = !TagsEqual(Tag, Item.Tag);
  if (TagChanged)
    UndoableSetTag(ItemNo, Tag, true);
  if (StyleNo != OldStyleNo)
    UndoableSetStyleNo(ItemNo, StyleNo);
  return TagChanged || StyleNo != OldStyleNo;
}

// Needs an item at ItemNo + 1. Both callers here ask CanMergeItems first. Usually the first item
// survives, but in the mixed-encoding case the second one does and moves down to index ItemNo, so
// a caller holding a caret offset must allow for both outcomes.
void TMVEditMVData::UndoableMergeWithNext(int32_t ItemNo) {
  bool Full = false;
  TCustomMVItemInfo& First = *GetItem(ItemNo);
  TCustomMVItemInfo& Second = *GetItem(ItemNo + 1);
  const bool SecondEmpty = GetItemLength(ItemNo + 1) == 0;
  // 1. Texts of different encodings: the empty first item gives way to the second.
  if (First.IsUnicode() != Second.IsUnicode() && !SecondEmpty) {
    // The first item starts a line or paragraph, and that start must pass to the second before the
    // first is deleted. Otherwise the surviving text would run on from the line above.
    if (!First.GetSameLineFlag()) {
      const bool LineBreak = First.GetNewLineFlag();
      UndoableSetSameAsPrev(ItemNo + 1, false, Full, First.ParaNo);
      if (LineBreak)
        UndoableSetLineBreak(ItemNo + 1, true, Full);
    }
    // A checkpoint is moved before its item goes. When both items have one, the survivor keeps its
    // own.
    if (First.Checkpoint != nullptr && Second.Checkpoint == nullptr)
      UndoableMoveCheckpoint(ItemNo, ItemNo + 1);
    UndoableDeleteItem(ItemNo, Full);
    return;
  }
  // 2. The first item survives and takes the second one's text.
  const bool FirstEmpty = GetItemLength(ItemNo) == 0;
  if (FirstEmpty)
    UndoableSetTag(ItemNo, Second.Tag, false);
  // Inserting at length + 1 appends: "ab" has length 2, so "cd" goes in at offset 3 and gives
  // "abcd".
  UndoableInsertSubstring(ItemNo, GetItemLength(ItemNo) + 1, GetItemTextRaw(ItemNo + 1));
  if (Second.Checkpoint != nullptr && First.Checkpoint == nullptr)
    UndoableMoveCheckpoint(ItemNo + 1, ItemNo);
  // The style is read before the second item leaves the document, because the reference must not
  // be used afterwards. An empty first item takes over the style and tag of the text it receives;
  // one with text keeps its own.
  const int32_t SecondStyle = Second.StyleNo;
  UndoableDeleteItem(ItemNo + 1, Full);
  if (FirstEmpty)
    UndoableSetStyleNo(ItemNo, SecondStyle);
}

// --- Inserting an item at the caret -----------------------------------------------------------

bool TMVEditMVData::PlaceBeforeItem(TCustomMVItemInfo& Item, TInsertPlace& Place) {
  const int32_t C = Place.CaretItemNo;
  const bool FullLine = Item.GetBoolProperty(mviqFullLine);
  const bool Persistent = HasPersistent(Item);
  Place.At = C;
  // Example: marker at 3, caret item at 4. The padding item goes in at 4 and pushes the caret item
  // to 5, then the new item goes in at 5 and the caret item ends at 6. Without the padding, the
  // new item would stand directly behind the marker.
  if (IsMarker(*this, C - 1) && (FullLine || (Persistent && ParaHasPersistentCheckpoint(C)))) {
    // The marker keeps a text item of its own; the new item follows it.
    Place.PadAfterMarker = true;
    Place.At = C + 1;
    return true;
  }
  if (GetItem(C)->GetSameLineFlag())
    return true;
  // The caret item starts a line or paragraph. The new item takes its line-break and page-break
  // flags, and the caret item is later joined behind it, unless the new item is full-line and must
  // keep its paragraph to itself.
  Place.ItemStart = true;
  Place.JoinFollower = !FullLine;
  Place.TakenOptions = uint8_t(GetItem(C)->ItemOptions & (mvioBR | mvioPageBreakBefore));
  return true;
}

// Only decides; the document stays untouched. False is a refusal. True with NoChange set means the
// request is accepted but nothing is inserted, which is what a new list marker gets beside a
// non-text item or inside text. Otherwise Place holds the target index and any items to delete
// first.
bool TMVEditMVData::PlaceNewItem(TCustomMVItemInfo& Item, TInsertPlace& Place) {
  const int32_t C = Place.CaretItemNo, Offs = Place.CaretOffs;
  const bool NewMarker = Item.StyleNo == mvsListMarker;
  const bool FullLine = Item.GetBoolProperty(mviqFullLine);
  // A non-text caret item.
  if (!IsText(*this, C)) {
    if (NewMarker) {
      Place.NoChange = true;
      return true;
    }
    if (Offs >= 1) {
      // After a full-line item the new one starts a paragraph.
      Place.At = C + 1;
      Place.ItemStart = IsFullLine(*this, C);
      return true;
    }
    return PlaceBeforeItem(Item, Place);
  }
  // An empty text item gives way to the new one.
  if (IsEmptyText(*this, C)) {
    // Replacing the empty item would break its tie to a neighbour, so a tie on either side refuses
    // the insertion.
    if (ItemsStickTogether(C - 1, true) || ItemsStickTogether(C, true))
      return false;
    if (IsMarker(*this, C - 1) &&
        (FullLine || (HasPersistent(Item) && ParaHasPersistentCheckpoint(C)))) {
      Place.At = C + 1;
      return true;
    }
    Place.At = C;
    Place.DeleteFrom = Place.DeleteTo = C;
    // A new marker right after another one replaces it.
    if (NewMarker && IsMarker(*this, C - 1))
      Place.DeleteFrom = Place.At = C - 1;
    // The flags come from the first item to be deleted, since that one holds the start of the
    // line; in the marker case this is the old marker and not the empty item.
    Place.ItemStart = !GetItem(Place.DeleteFrom)->GetSameLineFlag();
    Place.TakenOptions =
        uint8_t(GetItem(Place.DeleteFrom)->ItemOptions & (mvioBR | mvioPageBreakBefore));
    return true;
  }
  // A text item with text.
  if (NewMarker) {
    Place.NoChange = true;
    return true;
  }
  if (Offs >= GetItemEndOffset(C)) {
    if (ItemsStickTogether(C, true))
      return false;
    Place.At = C + 1;
    return true;
  }
  // The caret is inside the text. MakeRoomForItem will leave the head at C and put the tail at C +
  // 1, so inserting at C + 1 lands between them and moves the tail to C + 2. Splitting changes the
  // item, hence the modify protection test.
  if (Offs > 1) {
    if (IsItemProtected(C, mvprModifyProtect))
      return false;
    Place.At = C + 1;
    return true;
  }
  // The tie to the item before is not tested for a full-line item behind a marker, because
  // PlaceBeforeItem puts a text item between the two.
  if (!(IsMarker(*this, C - 1) && FullLine) && ItemsStickTogether(C - 1, true))
    return false;
  return PlaceBeforeItem(Item, Place);
}

// The item keeps the text before Offset and a new item at ItemNo + 1 gets the rest. For "abcdef"
// at offset 4 the tail is 6 - 4 + 1 = 3 characters, "def", and "abc" stays.
void TMVEditMVData::SplitTextItemAt(int32_t ItemNo, int32_t Offset, bool FireTextEdit,
                                    bool& FullReformat) {
  std::string Tail;
  ItemTextCopy(GetItemTextRaw(ItemNo), Offset, GetItemLength(ItemNo) - Offset + 1,
               GetItem(ItemNo)->ItemOptions, Tail);
  // The tail item is made before the text handler runs on the head, so it keeps the original style
  // and tag even if the handler changes the head's.
  std::unique_ptr<TCustomMVItemInfo> TailItem = CreateTextItemLike(ItemNo);
  TailItem->SetSameLineFlag(true);
  UndoableDeleteSubstring(ItemNo, Offset, -1);
  if (FireTextEdit)
    FireItemTextEdit(ItemNo);
  // The insertion reports into a flag of its own, which is then or-ed in, so a true already left
  // in FullReformat by the deletion is not overwritten.
  bool Full = false;
  UndoableInsertItem(ItemNo + 1, std::move(Tail), Full, false, std::move(TailItem));
  FullReformat = FullReformat || Full;
  if (FireTextEdit)
    FireItemTextEdit(ItemNo + 1);
}

// Fills in a tag only for a text item that has none. The pending tag counts when the item has the
// current text style; after that a neighbour is tried. InsertAt is read as the index before
// insertion, so the item now at that index will be the follower.
void TMVEditMVData::GiveItemTags(TCustomMVItemInfo& Item, int32_t InsertAt, bool TakeTags) const {
  if (!TakeTags || Item.StyleNo < 0 || !TagsEqual(Item.Tag, int32_t(0)))
    return;
  if (Item.StyleNo == CurrentTextStyle)
    Item.Tag = PendingTag;
  if (!TagsEqual(Item.Tag, int32_t(0)))
    return;
  // The text of the same style it joins (before it, else after it) lends its tag.
  for (const int32_t Neighbour : {InsertAt - 1, InsertAt}) {
    if (Neighbour < 0 || Neighbour >= GetItemCount() || GetItemStyleNo(Neighbour) != Item.StyleNo)
      continue;
    // A neighbour lends its tag only when it will share the line with the new item. That depends
    // on the new item's same-line flag, so SetInsertedItemOptions has to run before this method.
    // The first neighbour that qualifies ends the search, even if its own tag is zero.
    if (Neighbour == InsertAt && !GetItem(Neighbour)->GetSameLineFlag())
      continue;
    if (Neighbour == InsertAt - 1 && !Item.GetSameLineFlag())
      continue;
    Item.Tag = GetItem(Neighbour)->Tag;
    return;
  }
}

// Works out where the item may go and also adjusts its paragraph number and start flags, which
// happens even when the answer is a refusal. It refuses when there is no caret item or when an
// item is chosen in the current interaction.
bool TMVEditMVData::FindInsertPlace(TCustomMVItemInfo& Item, TInsertPlace& Place) {
  // 1.
  if (Item.StyleNo != mvsBreak && !HasPersistent(Item))
    Item.ParaNo = CurrentParaStyle;
  // 2.
  const int32_t C = GetCaretItemNo();
  if (InteractionOrNone().ChosenItem != nullptr || C < 0)
    return false;
  // 3. The paragraph the item lands in.
  const bool ParaExists = Item.ParaNo >= 0 && Item.ParaNo < GetStyle()->ParaStyles().Count();
  // Has to be read before the flags are rewritten below, which would lose the fact that the item
  // asked to start a paragraph. -1 means no request, or a paragraph style that doesn't exist;
  // otherwise SettleItemsAfterInsertion applies the style to the whole paragraph.
  Place.RequestedPara = Item.StartsParagraph() && ParaExists ? Item.ParaNo : -1;
  const bool FullLine = Item.GetBoolProperty(mviqFullLine);
  const bool EmptyDocument = GetItemCount() == 1 && IsEmptyText(*this, 0);
  if (FullLine || HasPersistent(Item) || Item.StyleNo == mvsListMarker || EmptyDocument) {
    Item.ItemOptions &= uint8_t(~mvioSameAsPrev);
    Item.ParaNo = CurrentParaStyle;
  } else {
    Item.SetSameLineFlag(true);
    Item.ParaNo = GetItemParaNo(C);
  }
  Place.CaretItemNo = C;
  Place.CaretOffs = GetCaretOffset();
  // Both the paragraph style the item would get and the caret's own paragraph must be editable.
  // PlaceNewItem comes last, so it runs only once these tests have passed.
  return !ParaHasOption(Item.ParaNo, mvpaoReadOnly) && !IsItemParaReadOnly(C) &&
         PlaceNewItem(Item, Place);
}

// False means refused, with a beep. When Place says NoChange the result is still true; the item
// was never handed on and is destroyed on return.
bool TMVEditMVData::InsertItemAtCaret(std::unique_ptr<TCustomMVItemInfo> Item, std::string& Text,
                                      bool FireTextEdit, bool CaretBefore, bool TakeTags,
                                      std::string& Extra) {
  Extra.clear();
  TInsertPlace Place;
  if (!FindInsertPlace(*Item, Place)) {
    Beep();
    return false;
  }
  if (!Place.NoChange)
    InsertAtPlace(std::move(Item), Text, Place, FireTextEdit, CaretBefore, TakeTags);
  return true;
}

void TMVEditMVData::MakeRoomForItem(const TInsertPlace& Place, bool FireTextEdit) {
  const int32_t C = Place.CaretItemNo;
  // A place has either items to delete or a text to split, not both. The split test repeats the
  // "inside the text" condition of PlaceNewItem: offset 1 and the end offset need no split.
  if (Place.DeleteTo >= Place.DeleteFrom)
    UndoableDeleteItems(Place.DeleteFrom, Place.DeleteTo, EditStep());
  else if (IsText(*this, C) && Place.CaretOffs > 1 && Place.CaretOffs < GetItemEndOffset(C))
    SplitTextItemAt(C, Place.CaretOffs, FireTextEdit, EditStep());
  // The padding goes in at C, right behind the marker and on its line, which is why Place.At was
  // already planned one further on.
  if (Place.PadAfterMarker) {
    auto Pad = std::make_unique<TMVTextItemInfo>(this);
    Pad->StyleNo = CurrentTextStyle;
    Pad->ParaNo = GetItemParaNo(C - 1);
    Pad->SetSameLineFlag(true);
    UndoableInsertItem(C, std::string(), EditStep(), false, std::move(Pad));
  }
}

// Later rules override earlier ones. A taken line start first replaces all flags but Unicode, then
// an item behind a marker is put on the marker's line, and a full-line item finally loses both
// joining flags whatever was set before.
void TMVEditMVData::SetInsertedItemOptions(TCustomMVItemInfo& Item,
                                           const TInsertPlace& Place) const {
  const bool FullLine = Item.GetBoolProperty(mviqFullLine);
  if (Place.ItemStart)
    Item.ItemOptions = uint8_t((Item.ItemOptions & mvioUnicode) | Place.TakenOptions);
  if (IsMarker(*this, Place.At - 1) && !FullLine)
    Item.SetSameLineFlag(true);
  // A full-line item always starts its paragraph.
  if (FullLine)
    Item.ItemOptions &= uint8_t(~(mvioSameAsPrev | mvioBR));
  if (Item.StyleNo == mvsBreak)
    Item.ParaNo = 0;
}

void TMVEditMVData::SettleItemsAfterInsertion(const TCustomMVItemInfo& Item,
                                              const TInsertPlace& Place) {
  const int32_t Next = Place.At + 1;
  if (Next < GetItemCount()) {
    // The follower used to start the line. Now the new item does, so the follower has to continue
    // it, or one line would become two.
    if (Place.JoinFollower && !GetItem(Next)->GetSameLineFlag())
      UndoableSetSameAsPrev(Next, true, EditStep(), -1);
    // After a full-line item, and where a persistent checkpoint sits, a paragraph starts.
    if (Item.GetBoolProperty(mviqFullLine) ||
        (!StartsParagraphAt(Next) && HasPersistentCheckpoint(Next))) {
      UndoableSetSameAsPrev(Next, false, EditStep(), -1);
      UndoableSetLineBreak(Next, false, EditStep());
    }
  }
  // The item went in with the caret paragraph's number. The requested style is given to the
  // paragraph from its first to its last item, so its items don't end up with different paragraph
  // numbers.
  if (Place.RequestedPara >= 0 && Item.ParaNo != Place.RequestedPara)
    UndoableSetParaStyle(GetFirstParaItem(Place.At), GetParaLastItem(Place.At), EditStep(),
                         Place.RequestedPara);
}

// Runs only after FindInsertPlace has accepted. Options are set before tags because the tag choice
// reads the same-line flag, and both are settled before the insertion. It opens no undo group
// itself, unlike the edits that begin with BeginEdit.
void TMVEditMVData::InsertAtPlace(std::unique_ptr<TCustomMVItemInfo> Item, std::string& Text,
                                  const TInsertPlace& Place, bool FireTextEdit, bool CaretBefore,
                                  bool TakeTags) {
  BeginEditRange();
  MakeRoomForItem(Place, FireTextEdit);
  const int32_t At = Place.At;
  SetInsertedItemOptions(*Item, Place);
  GiveItemTags(*Item, At, TakeTags);
  // The reference is taken before ownership moves to the document. Moving the unique_ptr does not
  // move the object, so NewItem can still be read while the neighbours are settled.
  const TCustomMVItemInfo& NewItem = *Item;
  UndoableInsertItem(At, Text, EditStep(), false, std::move(Item));
  SettleItemsAfterInsertion(NewItem, Place);
  ItemTextChanged(At, 1, true);
  // A numbered sequence item renumbers those after it.
  if (NewItem.StyleNo == mvsSequence)
    FEdit.RenumberItemNo = At;
  ReformatEditRange(false);
  const int32_t Offset = CaretBefore ? StartOffs(*this, At) : GetItemEndOffset(At);
  PlaceCaretAfterEdit(At, Offset);
}

// --- Deleting the selection -------------------------------------------------------------------

namespace {

// Whether the part From..To (offsets) of end item ItemNo of a selection may go.
bool EndPartMayGo(TMVEditMVData& Data, int32_t ItemNo, int32_t From, int32_t To) {
  const int32_t Start = StartOffs(Data, ItemNo), End = Data.GetItemEndOffset(ItemNo);
  From = std::max(From, Start);
  To = std::min(To, End);
  if (To <= From)
    return true;
  if (!IsText(Data, ItemNo))
    return !Data.IsItemProtected(ItemNo, mvprDeleteProtect);
  const bool Whole = From == Start && To == End;
  return !Data.IsItemProtected(ItemNo, Whole ? mvprDeleteProtect : mvprModifyProtect);
}

// Read-only paragraphs go only whole.
bool ReadOnlyParasGoWhole(TMVEditMVData& Data, mvx::TMVItemPos From, mvx::TMVItemPos To) {
  const auto AtParaStart = [&](mvx::TMVItemPos P) {
    return P.ItemNo == Data.GetFirstParaItem(P.ItemNo) && P.Offs <= StartOffs(Data, P.ItemNo);
  };
  const auto AtParaEnd = [&](mvx::TMVItemPos P) {
    return P.ItemNo == Data.GetParaLastItem(P.ItemNo) && P.Offs >= Data.GetItemEndOffset(P.ItemNo);
  };
  if (Data.IsItemParaReadOnly(From.ItemNo)) {
    const int32_t Last = Data.GetParaLastItem(From.ItemNo);
    if (!AtParaStart(From) || (To.ItemNo <= Last && !AtParaEnd(To)))
      return false;
  }
  if (Data.IsItemParaReadOnly(To.ItemNo)) {
    const int32_t First = Data.GetFirstParaItem(To.ItemNo);
    if (!AtParaEnd(To) || (From.ItemNo >= First && !AtParaStart(From)))
      return false;
  }
  return true;
}

}  // namespace

// Answers without changing anything, so it may be asked at any time; DeleteSelection asks it
// before opening the undo group. With nothing selected the answer is true.
bool TMVEditMVData::CanDeleteSelection() {
  // 2.
  if (TCustomMVFormattedData* Sub = GetSelectionSubData()) {
    auto* Editable = dynamic_cast<TMVEditMVData*>(Sub);
    // A selection inside a nested document is judged by that document. The comparison with this
    // one keeps the call from recursing without end.
    return Editable != nullptr && Editable != this && Editable->CanDeleteSelection();
  }
  // 1.
  mvx::TMVItemPos From, To;
  if (!mvx::GetOrderedSelection(*this, From, To))
    return true;
  // 3.
  for (int32_t I = From.ItemNo + 1; I < To.ItemNo; ++I)
    if (IsItemProtected(I, mvprDeleteProtect))
      return false;
  // 4.
  if (From.ItemNo == To.ItemNo) {
    if (!EndPartMayGo(*this, From.ItemNo, From.Offs, To.Offs))
      return false;
  } else if (!EndPartMayGo(*this, From.ItemNo, From.Offs, GetItemEndOffset(From.ItemNo)) ||
             !EndPartMayGo(*this, To.ItemNo, StartOffs(*this, To.ItemNo), To.Offs)) {
    return false;
  }
  // 5.
  if (!ReadOnlyParasGoWhole(*this, From, To))
    return false;
  // 6.
  if (ParaHasOption(CurrentParaStyle, mvpaoReadOnly))
    return false;
  // Looks for the first paragraph start swallowed by the selection. If there is none, no
  // paragraphs are joined and checkpoints don't matter here. Otherwise all items from that start
  // to the end of the last paragraph are tested. With a selection from item 2 to 6, a paragraph
  // start at 4 and a last paragraph ending at 8, these are items 4 to 8.
  int32_t FirstParaStart = -1;
  for (int32_t I = From.ItemNo + 1; I <= To.ItemNo && FirstParaStart < 0; ++I)
    if (StartsParagraphAt(I))
      FirstParaStart = I;
  if (FirstParaStart < 0)
    return true;
  const int32_t ParaEnd = GetParaLastItem(To.ItemNo);
  for (int32_t I = FirstParaStart; I <= ParaEnd; ++I)
    if (HasPersistentCheckpoint(I))
      return false;
  return true;
}

// Keeps a persistent checkpoint of the start paragraph when its item is about to be deleted. It
// moves to a surviving item if possible; otherwise a copy comes back in Saved for the caller to
// add after the deletion. Must run before the range goes, while the items still exist.
void TMVEditMVData::RescuePersistentCheckpoint(int32_t FromItemNo, int32_t FromOffs,
                                               int32_t ToItemNo, int32_t ToOffs,
                                               std::unique_ptr<TMVCPInfo>& Saved) {
  // The start item survives when the selection starts inside it (or after it).
  const bool StartSurvives = FromOffs > StartOffs(*this, FromItemNo);
  // The survivor is the start item if some of it stays, else the item before it in the same
  // paragraph. If the selection starts at the paragraph's first item, there is none and the value
  // is -1.
  const int32_t Survivor =
      StartSurvives ? FromItemNo : (StartsParagraphAt(FromItemNo) ? -1 : FromItemNo - 1);
  const int32_t ParaEnd = GetParaLastItem(FromItemNo);
  for (int32_t I = StartSurvives ? FromItemNo + 1 : FromItemNo; I <= std::min(ParaEnd, ToItemNo);
       ++I) {
    if (!HasPersistentCheckpoint(I))
      continue;
    // The end item survives a deletion of its head.
    if (I == ToItemNo && ToOffs < GetItemEndOffset(ToItemNo))
      return;
    if (Survivor >= 0 && !HasPersistentCheckpoint(Survivor)) {
      UndoableMoveCheckpoint(I, Survivor);
      return;
    }
    // No item survives yet: the item left at the start gets it afterwards.
    const TMVCPInfo& Source = *GetItem(I)->Checkpoint;
    // A copy is needed because the source checkpoint goes with its item. DeleteSelection adds it
    // to the caret item, provided that one has no checkpoint of its own.
    Saved = std::make_unique<TMVCPInfo>();
    Saved->Name = Source.Name;
    Saved->Tag = Source.Tag;
    Saved->RaiseEvent = Source.RaiseEvent;
    Saved->Persistent = true;
    return;
  }
}

namespace {

// A drag-and-drop caret of the document after a deleted range keeps pointing at the same
// content: it follows its item, or the text of its item into the item that took that text.
class TDropFollower {
public:
  // Build it before the deletion and call Follow after it. It stays idle when there is no drop
  // caret, when the caret belongs to another document, or when it stands before the end of the
  // range.
  TDropFollower(TMVEditMVData& Data, mvx::TMVItemPos Start, mvx::TMVItemPos End) : FData(Data) {
    TMVDragDropCaretInfo* Drop = Data.GetDragDropCaretInfo();
    if (Drop == nullptr || Drop->MVData != &Data || Drop->ItemNo < End.ItemNo ||
        Drop->ItemNo >= Data.GetItemCount())
      return;
    if (Drop->ItemNo == End.ItemNo && Drop->Offs < End.Offs)
      return;
    FDrop = Drop;
    FItem = Data.GetItem(Drop->ItemNo);
    FOffs = Drop->Offs;
    // The characters of the end item before the caret go with the range.
    if (Drop->ItemNo == End.ItemNo && IsText(Data, End.ItemNo))
      FOffs -= Start.ItemNo == End.ItemNo ? End.Offs - Start.Offs : End.Offs - 1;
  }
  void Follow(mvx::TMVItemPos Caret) {
    if (FDrop == nullptr)
      return;
    // The item is looked up by address, so a changed index doesn't matter. A negative result means
    // the item has gone and its text was taken over by the caret item.
    const int32_t ItemNo = FData.GetItemNo(FItem);
    if (ItemNo >= 0) {
      FDrop->ItemNo = ItemNo;
      FDrop->Offs = FOffs;
      return;
    }
    FDrop->ItemNo = Caret.ItemNo;
    // The remaining text begins at the caret. With the caret at 5 and a remembered offset of 3,
    // the drop caret goes to 5 + 3 - 1 = 7, still two characters into the text it was in.
    FDrop->Offs = Caret.Offs + FOffs - 1;
  }

private:
  TMVEditMVData& FData;
  TMVDragDropCaretInfo* FDrop = nullptr;
  const TCustomMVItemInfo* FItem = nullptr;  // compared, never read: it may have gone
  int32_t FOffs = 0;
};

}  // namespace

// If a deletion left a marker alone in its paragraph, an empty text item of the current style is
// put behind it and the caret goes there. Nothing happens when the item after the marker still
// continues its line. MarkerNo may be -1.
void TMVEditMVData::KeepMarkerParagraph(int32_t MarkerNo, int32_t& CaretItemNo,
                                        int32_t& CaretOffs) {
  if (!IsMarker(*this, MarkerNo))
    return;
  if (MarkerNo + 1 < GetItemCount() && !StartsNewLineAt(MarkerNo + 1))
    return;
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = CurrentTextStyle;
  Item->ParaNo = GetItemParaNo(MarkerNo);
  Item->SetSameLineFlag(true);
  UndoableInsertItem(MarkerNo + 1, std::string(), EditStep(), false, std::move(Item));
  CaretItemNo = MarkerNo + 1;
  CaretOffs = 1;
}

// Returns true when nothing was selected, and false with a beep when the deletion is refused. All
// tests come before BeginEdit. Afterwards the order is: normalise the ends, collect numbering,
// rescue the checkpoint, delete, repair the joined paragraph, merge the seam, place the caret.
bool TMVEditMVData::DeleteSelection() {
  mvx::TMVItemPos From, To;
  if (GetSelectionSubData() == nullptr && !mvx::GetOrderedSelection(*this, From, To))
    return true;
  // 2. Nor while the drag-and-drop caret of this document stands inside the selection.
  const TMVDragDropCaretInfo* Drop = GetDragDropCaretInfo();
  const auto Before = [](int32_t ItemNo1, int32_t Offs1, int32_t ItemNo2, int32_t Offs2) {
    return ItemNo1 < ItemNo2 || (ItemNo1 == ItemNo2 && Offs1 < Offs2);
  };
  // Both comparisons are strict, so a drop caret exactly at either end of the selection doesn't
  // block the deletion.
  const bool DropInside = Drop != nullptr && Drop->MVData == this &&
                          Before(From.ItemNo, From.Offs, Drop->ItemNo, Drop->Offs) &&
                          Before(Drop->ItemNo, Drop->Offs, To.ItemNo, To.Offs);
  if (GetSelectionSubData() != nullptr || DropInside || !CanDeleteSelection()) {
    Beep();
    return false;
  }
  // 3. A paragraph left empty is kept by an item of the current style, with the tag of the
  // selection's end when that has the current style.
  const TMVTag EndTag =
      GetItemStyleNo(To.ItemNo) == CurrentTextStyle ? GetItem(To.ItemNo)->Tag : TMVTag(int32_t(0));
  BeginEdit(mvutDelete);
  Deselect(nullptr, false);
  // 4.
  if (From.ItemNo > 0 && From.Offs <= StartOffs(*this, From.ItemNo) &&
      GetItem(From.ItemNo)->GetSameLineFlag())
    From = mvx::TMVItemPos{From.ItemNo - 1, GetItemEndOffset(From.ItemNo - 1)};
  // Neither end may rest on a list marker; it moves to the start of the item behind it. This can
  // leave the marker alone, which KeepMarkerParagraph then handles.
  for (mvx::TMVItemPos* End : {&From, &To})
    if (IsMarker(*this, End->ItemNo) && End->ItemNo + 1 < GetItemCount())
      *End = mvx::TMVItemPos{End->ItemNo + 1, StartOffs(*this, End->ItemNo + 1)};
  // 5.
  CollectNumbering(From.ItemNo, To.ItemNo);
  // 6. to 8.
  std::unique_ptr<TMVCPInfo> Saved;
  RescuePersistentCheckpoint(From.ItemNo, From.Offs, To.ItemNo, To.Offs, Saved);
  // Has to be worked out before the deletion and from the adjusted start. It later tells a text
  // that was cut, whose handler must run, from an empty item that was merely left over.
  const bool StartPartly = From.Offs > StartOffs(*this, From.ItemNo);
  TDropFollower Follower(*this, From, To);
  mvx::TMVItemPos Caret = mvx::DeleteRange(*this, From, To, &EditStep());
  // The item before From is not part of the range, so its index is still right after the deletion.
  KeepMarkerParagraph(From.ItemNo - 1, Caret.ItemNo, Caret.Offs);
  // Keeping the marker's paragraph may have joined again.
  mvx::SettleJoinedParagraph(*this, Caret.ItemNo, EditStep());
  if (Saved != nullptr && GetItem(Caret.ItemNo)->Checkpoint == nullptr)
    UndoableAddCheckpoint(Caret.ItemNo, Saved.release());
  if (IsEmptyText(*this, Caret.ItemNo) && !StartPartly) {
    UndoableSetStyleNo(Caret.ItemNo, CurrentTextStyle);
    UndoableSetTag(Caret.ItemNo, EndTag, false);
  } else if (IsText(*this, Caret.ItemNo) && StartPartly) {
    FireItemTextEdit(Caret.ItemNo);
  }
  // 9.
  const bool HasNext = Caret.ItemNo + 1 < GetItemCount();
  if (HasNext &&
      CanMergeItems(Caret.ItemNo, GetItem(Caret.ItemNo), GetItem(Caret.ItemNo + 1), false)) {
    // Repeats the condition under which UndoableMergeWithNext drops the first item, and must be
    // read before the merge. In that case the caret item is the former second one, and the caret
    // belongs at its beginning.
    const bool FirstGoes =
        GetItem(Caret.ItemNo)->IsUnicode() != GetItem(Caret.ItemNo + 1)->IsUnicode() &&
        GetItemLength(Caret.ItemNo + 1) > 0;
    UndoableMergeWithNext(Caret.ItemNo);
    if (FirstGoes)
      Caret.Offs = 1;
  }
  // 11.
  Follower.Follow(Caret);
  // 10.
  EndEdit(Caret.ItemNo, Caret.Offs);
  return true;
}

// --- Enter and Shift+Enter --------------------------------------------------------------------

namespace {

// -1 stands for "no next style" and is also the answer for a style number outside the table.
// NextParaStyle below works the same way.
int32_t NextTextStyle(const TMVStyle& Style, int32_t StyleNo) {
  if (StyleNo < 0 || StyleNo >= Style.TextStyles().Count())
    return -1;
  return Style.TextStyles().Items(StyleNo)->NextStyleNo();
}

int32_t NextParaStyle(const TMVStyle& Style, int32_t ParaNo) {
  if (ParaNo < 0 || ParaNo >= Style.ParaStyles().Count())
    return -1;
  return Style.ParaStyles().Items(ParaNo)->NextParaNo();
}

}  // namespace

// Changes the current styles, which MakeBreakItem then gives to the new item, so it has to run
// first. The next text style is taken only when the caret item has the current style; a line break
// leaves the paragraph style alone.
void TMVEditMVData::TakeNextStylesForBreak(bool LineBreak, int32_t C, bool AtEnd) {
  const TMVStyle& Style = *GetStyle();
  if (AtEnd && IsText(*this, C) && GetItemStyleNo(C) == CurrentTextStyle &&
      NextTextStyle(Style, CurrentTextStyle) != -1)
    SetCurrentTextStyle(NextTextStyle(Style, CurrentTextStyle));
  if (!LineBreak &&
      (IsItemParaReadOnly(C) || (AtEnd && NextParaStyle(Style, GetItemParaNo(C)) != -1)))
    SetCurrentParaStyle(std::max(0, NextParaStyle(Style, GetItemParaNo(C))));
}

// Builds the empty item for a break at a paragraph or line edge without inserting it.
// CaretBecomesBreak tells the caller that the new item takes the old line start, so the caret item
// must get the line break instead.
std::unique_ptr<TCustomMVItemInfo>
TMVEditMVData::MakeBreakItem(bool LineBreak, int32_t C, bool AtEnd, bool& CaretBecomesBreak) {
  const TMVStyle& Style = *GetStyle();
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  const int32_t Resolved = ResolveStyleNo(CurrentTextStyle, CurrentParaStyle);
  const bool Protected = Resolved >= 0 && Resolved < Style.TextStyles().Count() &&
                         (Style.TextProtection(Resolved) & (1u << mvprModifyProtect)) != 0;
  // Style 0 replaces a style that forbids modification, as nothing could be typed into an item of
  // that style. The style is then resolved again, since the Unicode flag must match the style
  // really used.
  Item->StyleNo = Protected ? 0 : CurrentTextStyle;
  const int32_t ItemStyle = ResolveStyleNo(Item->StyleNo, CurrentParaStyle);
  if (ItemStyle >= 0 && ItemStyle < Style.TextStyles().Count() && Style.IsUnicodeStyle(ItemStyle))
    Item->ItemOptions |= mvioUnicode;
  Item->ParaNo = CurrentParaStyle;
  // Beside a full-line item a new line is a new paragraph.
  if (LineBreak && !GetItem(C)->GetBoolProperty(mviqFullLine)) {
    Item->ParaNo = GetItemParaNo(C);
    // At the very start of a line the new item takes the line's start and the caret item
    // becomes the line break.
    const bool AtLineStart = !AtEnd && CaretPosIndex == 0 && CaretPositions.Count() > 1;
    CaretBecomesBreak = AtLineStart && !IsMarker(*this, C - 1);
    if (CaretBecomesBreak)
      Item->ItemOptions |= uint8_t(GetItem(C)->ItemOptions & mvioBR);
    else
      Item->SetNewLineFlag(true);
  }
  if (Item->StyleNo == GetItemStyleNo(C)) {
    Item->Tag = GetItem(C)->Tag;
    Item->Hint = GetItem(C)->Hint;
  }
  return Item;
}

// Returns the index for the new item. For a paragraph break in a list with C = 4, the marker copy
// goes in at 5, the item at 6 on the marker's line, and the copy is noted for renumbering. For a
// line break, without a marker, or if no copy was made, the answer is 5.
int32_t TMVEditMVData::PlaceAfterMarkerCopy(bool LineBreak, int32_t C, TCustomMVItemInfo& NewItem) {
  if (LineBreak || !ParaStartsWithMarker(*this, C) || !InsertParaMarkerCopy(C, C + 1, true, EditStep()))
    return C + 1;
  NewItem.SetSameLineFlag(true);
  FEdit.RenumberItemNo = C + 1;
  return C + 2;
}

// Puts in a new empty item and leaves the existing text whole. At the end the item goes behind the
// caret item and the caret moves into it; at the start it goes in front and the caret stays with
// its text. Refusals come before BeginEdit.
bool TMVEditMVData::EnterAtParaEdge(bool LineBreak, bool Again, int32_t C, int32_t Offs) {
  // 1.
  if (IsItemProtected(C, mvprParaStartProtect)) {
    Beep();
    return false;
  }
  // 2. Enter in the empty item of a numbered paragraph ends the list there.
  if (!LineBreak && !Again && IsEmptyText(*this, C) && IsMarker(*this, C - 1)) {
    DeleteCharBackward(false, false, false);
    return true;
  }
  // 3. and 4.
  const bool AtEnd = Offs >= GetItemEndOffset(C);
  TakeNextStylesForBreak(LineBreak, C, AtEnd);
  bool CaretBecomesBreak = false;
  std::unique_ptr<TCustomMVItemInfo> Item = MakeBreakItem(LineBreak, C, AtEnd, CaretBecomesBreak);
  // 5. and 6.
  BeginEdit(mvutLineBreak);
  int32_t CaretItemNo = 0;
  if (AtEnd) {
    CaretItemNo = PlaceAfterMarkerCopy(LineBreak, C, *Item);
    UndoableInsertItem(CaretItemNo, std::string(), EditStep(), false, std::move(Item));
  } else {
    const bool AfterMarker = IsMarker(*this, C - 1);
    if (AfterMarker)
      Item->SetSameLineFlag(true);
    UndoableInsertItem(C, std::string(), EditStep(), false, std::move(Item));
    // The new item now holds the paragraph's start, so a checkpoint there moves forward with it.
    if (GetItem(C + 1)->Checkpoint != nullptr)
      UndoableMoveCheckpoint(C + 1, C);
    // Without a marker, a paragraph break needs nothing more: the caret item still has its own
    // start flag. Behind a marker it used to continue the marker's line, so it gets a line break
    // or, for a new paragraph, a marker copy. The items are then marker, empty item, marker copy,
    // text.
    if (CaretBecomesBreak || (AfterMarker && LineBreak)) {
      UndoableSetSameAsPrev(C + 1, false, EditStep(), -1);
      UndoableSetLineBreak(C + 1, true, EditStep());
    } else if (AfterMarker && InsertParaMarkerCopy(C - 1, C + 1, true, EditStep())) {
      FEdit.RenumberItemNo = C + 1;
    } else if (AfterMarker) {
      UndoableSetSameAsPrev(C + 1, false, EditStep(), -1);
    }
    CaretItemNo = C + 1;
    // Skips the marker copy so the caret lands on the text. IsMarker is false past the end, so the
    // loop stops there.
    while (IsMarker(*this, CaretItemNo))
      ++CaretItemNo;
  }
  EndEdit(CaretItemNo, StartOffs(*this, CaretItemNo));
  return true;
}

// For "abcdef", offset 1 breaks before the item, offset 4 splits it, and offset 7 breaks before
// the next item. Only the split adds a text item; the other two change the start flags of the
// target or put a marker copy in front of it.
bool TMVEditMVData::EnterInsidePara(bool LineBreak, int32_t C, int32_t Offs) {
  // 3. Where the break goes: before the caret item, inside it, or before the next one.
  const bool Before = IsText(*this, C) ? Offs <= 1 : Offs == 0;
  const bool Inside = !Before && IsText(*this, C) && Offs < GetItemEndOffset(C);
  const int32_t Target = Before || Inside ? C : C + 1;
  if (Target >= GetItemCount() || IsItemParaReadOnly(C) ||
      IsItemProtected(Target, mvprParaStartProtect) ||
      (Inside && IsItemProtected(C, mvprModifyProtect))) {
    Beep();
    return false;
  }
  const bool WidthMatters = ParaHasOption(GetItemParaNo(C), mvpaoNoWrap) || !GetWordWrap();
  // Measured before the break. If lines don't wrap and this paragraph is as wide as the document,
  // splitting it may make the document narrower, so EndEdit is asked for a full format.
  const bool WasWidest = WidthMatters && GetMinParaWidth(C) >= DocumentWidth;
  BeginEdit(mvutLineBreak);
  int32_t CaretItemNo = Target;
  if (Inside) {
    // 6. The tail from the caret on becomes an item of its own.
    std::string Tail;
    ItemTextCopy(GetItemTextRaw(C), Offs, GetItemLength(C) - Offs + 1, GetItem(C)->ItemOptions,
                 Tail);
    UndoableDeleteSubstring(C, Offs, -1);
    FireItemTextEdit(C);
    // Made after the handler has run on the head, so the tail inherits any tag or style the
    // handler set there. SplitTextItemAt does this the other way round.
    std::unique_ptr<TCustomMVItemInfo> Item = CreateTextItemLike(C);
    if (LineBreak)
      Item->SetNewLineFlag(true);
    CaretItemNo = PlaceAfterMarkerCopy(LineBreak, C, *Item);
    UndoableInsertItem(CaretItemNo, std::move(Tail), EditStep(), false, std::move(Item));
    FireItemTextEdit(CaretItemNo);
  } else if (LineBreak) {
    // 4. and 5.
    UndoableSetSameAsPrev(Target, false, EditStep(), -1);
    UndoableSetLineBreak(Target, true, EditStep());
  } else if (ParaStartsWithMarker(*this, C) && InsertParaMarkerCopy(C, Target, true, EditStep())) {
    FEdit.RenumberItemNo = Target;
    // The marker copy took index Target and pushed the text one further.
    CaretItemNo = Target + 1;
  } else {
    UndoableSetSameAsPrev(Target, false, EditStep(), -1);
  }
  // 7.
  EndEdit(CaretItemNo, StartOffs(*this, CaretItemNo), WasWidest);
  return true;
}

// Enter and Shift+Enter start here. A false result without a beep means there was no caret item or
// an item is chosen. At an edge a new empty item is added; elsewhere the paragraph is broken where
// the caret stands.
bool TMVEditMVData::InsertParagraphBreak(bool LineBreak, bool Again) {
  const int32_t C = GetCaretItemNo();
  if (C < 0 || InteractionOrNone().ChosenItem != nullptr)
    return false;
  const int32_t Offs = GetCaretOffset();
  // 1.
  const int32_t ParaNo = GetItemParaNo(C);
  const bool ReadOnly = IsItemParaReadOnly(C);
  if (ParaHasOption(ParaNo, mvpaoDoNotWantReturns) || (LineBreak && ReadOnly)) {
    Beep();
    return false;
  }
  // 2. At a paragraph's (or, for an editable one, a line's) edge.
  const bool AtStart = Offs <= StartOffs(*this, C) &&
                       (ReadOnly ? GetFirstParaItem(C) == C ||
                                       (IsMarker(*this, C - 1) && GetFirstParaItem(C) == C - 1)
                                 : !GetItem(C)->GetSameLineFlag() || IsMarker(*this, C - 1));
  const bool AtEnd =
      Offs >= GetItemEndOffset(C) &&
      (C + 1 >= GetItemCount() || (ReadOnly ? StartsParagraphAt(C + 1) : StartsNewLineAt(C + 1)));
  if (AtStart || AtEnd)
    return EnterAtParaEdge(LineBreak, Again, C, Offs);
  // 3.
  return EnterInsidePara(LineBreak, C, Offs);
}

// --- The Delete key ---------------------------------------------------------------------------

namespace {

// The next item position to the right inside the paragraph, as the Right key takes it (by
// word with WholeWord); the caret item and offset are returned unchanged at the item's end.
void StepRight(const TCustomMVData& Data, int32_t& ItemNo, int32_t& Offs, bool WholeWord) {
  if (Offs >= Data.GetItemEndOffset(ItemNo)) {
    ++ItemNo;
    Offs = StartOffs(Data, ItemNo);
    // A non-text or empty item is passed in one step: the position goes straight to its end, so
    // the Backspace that follows acts on the whole item. At an item's end the caller must know
    // that a next item exists.
    if (!IsText(Data, ItemNo) || Data.GetItemLength(ItemNo) == 0) {
      Offs = Data.GetItemEndOffset(ItemNo);
      return;
    }
  }
  const std::string& Text = Data.GetItemTextRaw(ItemNo);
  const int32_t Length = Data.GetItemLength(ItemNo);
  if (!WholeWord) {
    Offs = std::min(Data.GetNextCharPos(Text, ItemNo, Offs), Length + 1);
    return;
  }
  const uint8_t Options = Data.GetItem(ItemNo)->ItemOptions;
  const auto Delimiter = [&](int32_t Pos) { return Data.IsDelimiterAt(Text, Pos, Options); };
  Offs = std::max(Offs, 1);
  // Skips the rest of the word and then the delimiters behind it. In "one  two" from offset 2,
  // with spaces as delimiters, the first loop stops at 4 and the second at 6, so the gap goes
  // together with the word.
  while (Offs <= Length && !Delimiter(Offs))
    ++Offs;
  while (Offs <= Length && Delimiter(Offs))
    ++Offs;
}

}  // namespace

// Joins the next line or paragraph to the caret's; the caller has checked that there is one. An
// empty caret item is deleted, else an empty next item is, else the next item is made to continue
// the line. At most one of the three flags is true, and when none is, the items are joined without
// merging texts.
bool TMVEditMVData::DeleteAtParaEnd(int32_t C, int32_t Offs) {
  const int32_t Next = C + 1;
  const bool CaretItemGoes = IsEmptyText(*this, C);
  const bool NextGoes = !CaretItemGoes && IsEmptyText(*this, Next);
  const bool Merge =
      !CaretItemGoes && !NextGoes && CanMergeItems(C, GetItem(C), GetItem(Next), true);
  // The refusals, before anything changes.
  bool Refused = false;
  if (CaretItemGoes || NextGoes) {
    const int32_t Empty = CaretItemGoes ? C : Next;
    // An empty item takes the marker in front of it along, so the marker's own protection can stop
    // the deletion too.
    const bool MarkerProtected =
        IsMarker(*this, Empty - 1) && IsItemProtected(Empty - 1, mvprDeleteProtect);
    Refused = IsItemProtected(Empty, mvprDeleteProtect) || IsItemParaReadOnly(Empty) ||
              ParaHasPersistentCheckpoint(Empty) || MarkerProtected;
  } else {
    Refused = ParagraphJoinRefused(Next) ||
              (!Merge && IsMarker(*this, Next) && IsItemProtected(Next, mvprDeleteProtect));
  }
  if (Refused) {
    Beep();
    return false;
  }
  if (!EditorAllowsChange())
    return false;
  BeginEdit(mvutDelete);
  CollectNumbering(C, std::min(Next + 1, GetItemCount() - 1));
  int32_t CaretItemNo = C, CaretOffs = Offs;
  if (CaretItemGoes) {
    // The empty item goes; a marker before it goes with it.
    const int32_t First = IsMarker(*this, C - 1) ? C - 1 : C;
    // A paragraph's only line goes: the next line starts the paragraph instead of joining the
    // one before.
    if (StartsParagraphAt(First) && GetItem(Next)->GetNewLineFlag())
      UndoableSetLineBreak(Next, false, EditStep());
    UndoableDeleteItems(First, C, EditStep());
    // The deletion moved the next line down to index First, and the caret goes to its start.
    CaretItemNo = First;
    CaretOffs = StartOffs(*this, First);
  } else if (NextGoes) {
    UndoableDeleteItem(Next, EditStep());
  } else {
    // The next line or paragraph continues the caret's line.
    UndoableSetSameAsPrev(Next, true, EditStep(), GetItemParaNo(C));
    // A marker can't stand in the middle of a line, so the joined paragraph loses it. Next then
    // names the item behind the marker, which is why the range and the merge are tested afresh
    // below.
    if (IsMarker(*this, Next))
      UndoableDeleteItem(Next, EditStep());
    if (Next < GetItemCount() && CanMergeItems(C, GetItem(C), GetItem(Next), false)) {
      UndoableMergeWithNext(C);
      FireItemTextEdit(C);
    }
  }
  EndEdit(CaretItemNo, CaretOffs);
  return true;
}

// Sorts out the cases at an item's end first; what remains is a step inside the paragraph. The
// order counts: the document's end is dealt with before any test that reads item C + 1.
void TMVEditMVData::DeleteCharForward(bool WholeWord, bool Again) {
  (void)Again;
  const int32_t C = GetCaretItemNo();
  if (C < 0 || InteractionOrNone().ChosenItem != nullptr)
    return;
  const int32_t Offs = GetCaretOffset();
  // 1.
  if (IsItemParaReadOnly(C)) {
    Beep();
    return;
  }
  const bool AtItemEnd = Offs >= GetItemEndOffset(C);
  const bool Last = C + 1 >= GetItemCount();
  // 2. At the end of the document only an empty last paragraph goes.
  if (AtItemEnd && Last) {
    if (IsEmptyText(*this, C) && C > 0)
      DeleteCharBackward(false, false, false);
    return;
  }
  // 2. Across a full-line item the caret only moves.
  if (AtItemEnd && (IsFullLine(*this, C) || (IsFullLine(*this, C + 1) && !IsEmptyText(*this, C)))) {
    PlaceCaretAfterEdit(C + 1, StartOffs(*this, C + 1));
    return;
  }
  // 4. At a line's or paragraph's end the next one joins.
  if (AtItemEnd && StartsNewLineAt(C + 1)) {
    DeleteAtParaEnd(C, Offs);
    return;
  }
  // An empty item that continues the line is what comes next.
  if (AtItemEnd && IsEmptyText(*this, C + 1)) {
    DeleteItemBeforeCaret(C + 1);
    return;
  }
  // Inside the paragraph: one step right, then Backspace there.
  int32_t ItemNo = C, Pos = Offs;
  // StepRight changes only the local position, and BackspaceAt deletes from there, so its own
  // checks decide whether the character may go.
  StepRight(*this, ItemNo, Pos, WholeWord);
  BackspaceAt(ItemNo, Pos, WholeWord, true);
}
