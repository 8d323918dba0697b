// The undoable primitives of the editable data: every change editing makes to the item list.
// Each one, while a list records, first adds to its last group the record that takes the
// change back, then makes the change exactly as the plain document would.
#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ParaInfo.h"
#include "platform/PropertyRegistry.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextPrimitives.h"

#include <algorithm>

namespace {

inline constexpr const char* SCheckpointError = "Checkpoint error";
inline constexpr const char* SUndoError = "Undo error";

// Adds Record to List (when there is one) and answers it, still to be filled in by the caller;
// null without a list.
template <class TRecord>
TRecord* Record(TMVUndoList* List, std::unique_ptr<TRecord> Made) {
  // With no list recording, Made is destroyed on return and the null result tells the caller to
  // change the document only. The primitives therefore test the answer before they fill in a
  // record.
  if (List == nullptr)
    return nullptr;
  // The raw pointer is read before the move, because ownership passes to the list on the next
  // line. The caller fills in its fields through this pointer afterwards.
  TRecord* Result = Made.get();
  List->AddInfo(std::move(Made));
  return Result;
}

// Sets the two fields that single-position records share. The range records that use FirstItemNo
// are created with std::make_unique instead, and their callers set Kind themselves.
template <class TRecord>
std::unique_ptr<TRecord> Make(TMVUndoRecordKind Kind, int32_t ItemNo) {
  auto Result = std::make_unique<TRecord>();
  Result->Kind = Kind;
  Result->ItemNo = ItemNo;
  return Result;
}

// The fields of a checkpoint without its links (a record keeps such copies).
TMVCPInfo UnlinkedCopy(const TMVCPInfo& Checkpoint) {
  // The copy must not keep pointers into the document's chain or to an item: the source may be
  // freed while the copy lives on in an undo record.
  TMVCPInfo Copy = Checkpoint;
  Copy.Next = Copy.Prev = nullptr;
  Copy.ItemInfo = nullptr;
  Copy.ItemNo = -1;
  return Copy;
}

}  // namespace

// A checkpoint an item brings into the document is taken off it (freed through the document
// when the document had linked it already) and answered as an unlinked copy; null without one.
static std::unique_ptr<TMVCPInfo> TakeCarriedCheckpoint(TMVEditMVData& Data, TCustomMVItemInfo& Item,
                                                        bool Linked) {
  // The pointer on the item is cleared before the checkpoint is freed, so the item is not left
  // pointing at a dead object. The caller hands the copy to UndoableAddCheckpoint, which gives the
  // checkpoint an undo record of its own.
  if (Item.Checkpoint == nullptr)
    return nullptr;
  auto Copy = std::make_unique<TMVCPInfo>(UnlinkedCopy(*Item.Checkpoint));
  TMVCPInfo* Carried = Item.Checkpoint;
  Item.Checkpoint = nullptr;
  if (Linked)
    Data.FreeCheckpoint(Carried, true, true);
  else
    delete Carried;
  return Copy;
}

// Walks forward until the next item starts a paragraph or the items end. With paragraph starts at
// items 0 and 3, asking for item 1 gives 2. A bad ItemNo is stopped by CheckIndex.
int32_t TMVEditMVData::GetParaLastItem(int32_t ItemNo) const {
  CheckIndex(ItemNo);
  while (ItemNo + 1 < GetItemCount() && !StartsParagraphAt(ItemNo + 1))
    ++ItemNo;
  return ItemNo;
}

// --- Deleting items ---------------------------------------------------------------------------

void TMVEditMVData::UndoableDeleteItem(int32_t ItemNo, bool& FullReformat) {
  CheckIndex(ItemNo);
  // Measured before anything is removed: when this item's paragraph is as wide as the document,
  // taking it away may make the document narrower, so all of it has to be formatted again.
  FullReformat = GetMinParaWidth(ItemNo) == DocumentWidth;
  // The checkpoint goes first, through its own record, so the item enters the undo list without
  // one and no link in the document's chain points to an item that has left it.
  if (GetItem(ItemNo)->Checkpoint != nullptr)
    UndoableDeleteCheckpoint(ItemNo);
  TMVItemEntry& Entry = Entries()[size_t(ItemNo)];
  auto* Held = Record(GetActiveUndoList(), Make<TMVUndoDeleteItemInfo>(mvurkItemDeleted, ItemNo));
  if (Held != nullptr) {
    Held->Text = Entry.Text;
    // The item is told about the move while the entry still owns it; the next line passes
    // ownership to the record.
    Entry.Item->MovingToUndoList(ItemNo, this);
    Held->Item = std::move(Entry.Item);
  } else {
    FreeItemAt(ItemNo, false);
  }
  // Both branches leave the entry itself in place, so it is erased here once. Later items move
  // down by one number.
  Entries().erase(Entries().begin() + ItemNo);
}

void TMVEditMVData::UndoableDeleteItems(int32_t First, int32_t Last, bool& FullReformat) {
  FullReformat = false;
  // An empty range is no error: nothing is recorded and FullReformat stays false.
  if (Last < First)
    return;
  CheckIndex(First);
  CheckIndex(Last);
  FullReformat = CalculateMinItemsWidth(First, Last) == DocumentWidth;
  // Checkpoints are removed in a pass of their own, before the record for the items is added, so
  // their records precede it and the items are held without checkpoints.
  for (int32_t I = Last; I >= First; --I)
    if (GetItem(I)->Checkpoint != nullptr)
      UndoableDeleteCheckpoint(I);
  auto* Held = Record(GetActiveUndoList(), std::make_unique<TMVUndoDeleteItemsInfo>());
  if (Held != nullptr) {
    Held->Kind = mvurkItemsDeleted;
    Held->FirstItemNo = First;
    Held->Items.reserve(size_t(Last - First + 1));
  }
  // Going from Last down to First keeps the numbers of the items still to be removed valid. It
  // also stores the run in reverse: deleting 2 to 4 keeps items 4, 3, 2, the order
  // UndoableInsertItems expects.
  for (int32_t I = Last; I >= First; --I) {
    TMVItemEntry& Entry = Entries()[size_t(I)];
    if (Held != nullptr) {
      Entry.Item->MovingToUndoList(I, this);
      Held->Items.emplace_back(Entry.Text, std::move(Entry.Item));
    } else {
      FreeItemAt(I, false);
    }
    Entries().erase(Entries().begin() + I);
  }
}

// --- Inserting items --------------------------------------------------------------------------

void TMVEditMVData::UndoableInsertItem(int32_t ItemNo, std::string Text, bool& FullReformat, bool FromUndo,
                                       std::unique_ptr<TCustomMVItemInfo> Item) {
  // ItemNo may equal the item count, which appends. A null item or a position out of range throws
  // before the document or the undo list is touched.
  FullReformat = false;
  if (!Item || ItemNo < 0 || ItemNo > GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  // A new paragraph start in front of a continuing item takes the rest of that paragraph.
  int32_t LastAffected = -1;
  // LastAffected is a number from before the insertion, so it is raised by one wherever it is used
  // later. With a paragraph in items 3 to 6 and a new start inserted at 4, it is 6; the record
  // gets 7 and items 5 to 7 are restyled.
  if (Item->StartsParagraph() && ItemNo < GetItemCount() && !StartsParagraphAt(ItemNo))
    LastAffected = GetParaLastItem(ItemNo);
  // Linked is false because the item is not in the document yet. Its checkpoint is taken off now
  // and added again at the end as a separate change.
  std::unique_ptr<TMVCPInfo> Checkpoint = TakeCarriedCheckpoint(*this, *Item, false);
  if (auto* Inserted = Record(GetActiveUndoList(), Make<TMVUndoInsertItemInfo>(mvurkItemInserted, ItemNo)))
    Inserted->LastAffectedItemNo = LastAffected == -1 ? -1 : LastAffected + 1;
  InsertItemDirect(ItemNo, std::move(Text), std::move(Item));
  TCustomMVItemInfo* Placed = GetItem(ItemNo);
  // MovingFromUndoList is called after the item has its place, so the number it receives is
  // already valid in the document.
  if (FromUndo)
    Placed->MovingFromUndoList(ItemNo, this);
  Placed->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetMVPalette());
  // The rest of the split paragraph takes the new item's style. This is a second recorded change,
  // and the one that can set FullReformat.
  if (LastAffected != -1)
    UndoableSetParaStyle(ItemNo + 1, LastAffected + 1, FullReformat, Placed->ParaNo);
  // Ownership goes to UndoableAddCheckpoint, which holds the pointer in a unique_ptr from its
  // first line.
  if (Checkpoint)
    UndoableAddCheckpoint(ItemNo, Checkpoint.release());
}

// First half of a run insertion: the record is added before the items are placed, and
// FinishInsertItemsUndo completes it afterwards. The answer is null for an empty run or when no
// list records; the second half accepts that null.
TMVUndoInsertItemsInfo* TMVEditMVData::AddUndoInsertItems(int32_t ItemNo, int32_t Count) {
  if (Count == 0)
    return nullptr;
  auto* Inserted = Record(GetActiveUndoList(), Make<TMVUndoInsertItemsInfo>(mvurkItemsInserted, ItemNo));
  if (Inserted != nullptr)
    Inserted->Count = Count;
  return Inserted;
}

// Second half of a run insertion, called once the Count items stand at ItemNo. It fills in the
// record from AddUndoInsertItems, joins the text behind the run to the last inserted item's
// paragraph, and gives carried checkpoints their records.
void TMVEditMVData::FinishInsertItemsUndo(int32_t ItemNo, int32_t Count, bool& FullReformat,
                                          TMVUndoInsertItemsInfo* Inserted) {
  FullReformat = false;
  if (Count == 0)
    return;
  const int32_t Last = ItemNo + Count - 1;
  CheckIndex(Last);
  // These numbers are taken after the insertion, so no shift is needed. For three items inserted
  // at 2, Last is 4; if item 5 continues and item 6 starts a paragraph, LastAffected is 5 and
  // items 4 to 5 get the style of item 4.
  int32_t LastAffected = -1;
  if (Last + 1 < GetItemCount() && !StartsParagraphAt(Last + 1))
    LastAffected = GetParaLastItem(Last);
  if (Inserted != nullptr)
    Inserted->LastAffectedItemNo = LastAffected;
  if (LastAffected != -1)
    UndoableSetParaStyle(Last, LastAffected, FullReformat, GetItemParaNo(Last));
  // Checkpoints the inserted items brought along get records of their own.
  for (int32_t I = ItemNo; I <= Last; ++I) {
    TCustomMVItemInfo* Item = GetItem(I);
    // A checkpoint whose ItemInfo points back to this item is treated as linked into the document
    // and must be freed through it; otherwise a plain delete is enough.
    const bool Linked = Item->Checkpoint != nullptr && Item->Checkpoint->ItemInfo == Item;
    if (std::unique_ptr<TMVCPInfo> Carried = TakeCarriedCheckpoint(*this, *Item, Linked))
      UndoableAddCheckpoint(I, Carried.release());
  }
}

void TMVEditMVData::UndoableInsertItems(
    int32_t ItemNo, std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>>& List,
    bool& FullReformat, bool FromUndo) {
  // The item objects are moved out of List, so the caller is left with null pointers in it, while
  // the texts are copied.
  FullReformat = false;
  if (List.empty())
    return;
  if (ItemNo < 0 || ItemNo > GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  // All the items are checked before the record is added, so a null one throws while the document
  // and the undo list are still unchanged.
  for (const auto& Entry : List)
    if (!Entry.second)
      throw EMarrowViewError(SUndoError);
  const int32_t Count = int32_t(List.size());
  TMVUndoInsertItemsInfo* Inserted = AddUndoInsertItems(ItemNo, Count);
  // The list holds the run from its last item to its first: each goes in front of the one
  // before, which gives the run its order back.
  for (auto& [Text, Item] : List) {
    // ItemNo stays fixed on purpose. With C, B, A in the list and ItemNo 2, C lands at 2, B pushes
    // it to 3, then A pushes both on, giving A, B, C at 2 to 4.
    InsertItemDirect(ItemNo, Text, std::move(Item));
    TCustomMVItemInfo* Placed = GetItem(ItemNo);
    if (FromUndo)
      Placed->MovingFromUndoList(ItemNo, this);
    Placed->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetMVPalette());
  }
  FinishInsertItemsUndo(ItemNo, Count, FullReformat, Inserted);
}

// --- Text of an item --------------------------------------------------------------------------

void TMVEditMVData::UndoableDeleteSubstring(int32_t ItemNo, int32_t Index, int32_t Count) {
  // Index is 1-based and counted as ItemTextLength counts under the item's options. Nothing is
  // recorded when Count comes out as zero or less.
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  const std::string& Old = GetItemTextRaw(ItemNo);
  const int32_t Length = ItemTextLength(Old, Item->ItemOptions);
  // A Count of -1 means up to the end of the text: with Length 10 and Index 4 it becomes 7,
  // covering positions 4 to 10. With Index 11 it becomes 0 and the call ends quietly below.
  if (Count == -1)
    Count = Length - Index + 1;
  if (Count <= 0)
    return;
  // The sum is done in 64 bits so that a very large Count cannot overflow and slip past the check.
  if (Index < 1 || int64_t(Index) + Count - 1 > Length)
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  std::string Deleted;
  ItemTextCopy(Old, Index, Count, Item->ItemOptions, Deleted);
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoDeleteSubstringInfo>(mvurkTextDeleted, ItemNo))) {
    Kept->Position = Index;
    Kept->Text = Deleted;
  }
  // The change is made on a copy. DoItemAction runs with the new text while the item still holds
  // the old one; the new text is stored after that.
  std::string New = Old;
  ItemTextDelete(New, Index, Count, Item->ItemOptions);
  DoItemAction(mviaTextModifying, Item, New);
  SetItemTextRaw(ItemNo, New);
}

void TMVEditMVData::UndoableInsertSubstring(int32_t ItemNo, int32_t Index, const std::string& Text) {
  if (Text.empty())
    return;
  // Items with a negative StyleNo do not take text here and are refused with an error, as is a bad
  // item number.
  if (ItemNo < 0 || ItemNo >= GetItemCount() || GetItem(ItemNo)->StyleNo < 0)
    throw EMarrowViewError(SUndoError);
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // Unicode text is kept as bytes, two to a unit, so an odd byte count would split a character. It
  // is refused before anything is recorded.
  if (Item->IsUnicode())
    RaiseIfOddByteLength(int64_t(Text.size()));
  const std::string& Old = GetItemTextRaw(ItemNo);
  // An Index of one past the end is allowed and appends: for a text of length 5, valid values are
  // 1 to 6.
  if (Index < 1 || Index > ItemTextLength(Old, Item->ItemOptions) + 1)
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoInsertSubstringInfo>(mvurkTextInserted, ItemNo))) {
    Kept->Index = Index;
    // The length is measured under the item's options, in the same unit as Index, so position and
    // length together name the inserted part of the changed text.
    Kept->Length = ItemTextLength(Text, Item->ItemOptions);
  }
  std::string New = Old;
  ItemTextInsert(Text, New, Index, Item->ItemOptions);
  DoItemAction(mviaTextModifying, Item, New);
  SetItemTextRaw(ItemNo, New);
}

void TMVEditMVData::UndoableChangeText(int32_t ItemNo, const std::string& Text) {
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // An equal text ends the call before the record, so no empty step enters the undo list.
  // Otherwise the whole old text is kept, not just the part that differs.
  if (GetItemTextRaw(ItemNo) == Text)
    return;
  if (Item->IsUnicode())
    RaiseIfOddByteLength(int64_t(Text.size()));
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoChangeTextInfo>(mvurkTextReplaced, ItemNo)))
    Kept->Text = GetItemTextRaw(ItemNo);
  std::string New = Text;
  DoItemAction(mviaTextModifying, Item, New);
  SetItemTextRaw(ItemNo, New);
}

// --- Replacing an item object -----------------------------------------------------------------

void TMVEditMVData::UndoableModifyItem(int32_t ItemNo, const std::string& Text,
                                       std::unique_ptr<TCustomMVItemInfo> NewItem) {
  // Swaps the item object and its text while the position, paragraph style, options and checkpoint
  // stay. The caller supplies the new object with its other properties already set, since they are
  // not copied from the old one.
  CheckIndex(ItemNo);
  if (!NewItem)
    throw EMarrowViewError(SUndoError);
  TMVItemEntry& Entry = Entries()[size_t(ItemNo)];
  TCustomMVItemInfo* Old = Entry.Item.get();
  // The checkpoint moves over; the chain keeps the same record.
  NewItem->Checkpoint = Old->Checkpoint;
  if (NewItem->Checkpoint != nullptr)
    NewItem->Checkpoint->ItemInfo = NewItem.get();
  // Two items must not share one checkpoint: the old object is about to go to the undo list or be
  // freed, and the checkpoint now belongs to the new one.
  Old->Checkpoint = nullptr;
  NewItem->ParaNo = Old->ParaNo;
  NewItem->ItemOptions = Old->ItemOptions;
  NewItem->JumpId = Old->JumpId;
  NewItem->DrawItemNo = Old->DrawItemNo;
  // The interaction state holds bare pointers to items. They are redirected before the old object
  // leaves the document, or they would point at an item that is no longer in it.
  if (InteractionOrNone().ChosenItem == Old)
    Interaction().ChosenItem = NewItem.get();
  if (InteractionOrNone().CurrentItem == Old)
    Interaction().CurrentItem = NewItem.get();
  // Unlike the two pointers above, the capture is dropped and not handed to the new object.
  if (InteractionOrNone().CapturedItem == Old)
    Interaction().CapturedItem = nullptr;
  std::string OldText = Entry.Text;
  Entry.Text = Text;
  auto* Held = Record(GetActiveUndoList(), Make<TMVUndoModifyItemInfo>(mvurkItemModified, ItemNo));
  // The new object is already in the entry when the old one is told it moves or is freed, so
  // looking up ItemNo at that point finds the new item.
  std::unique_ptr<TCustomMVItemInfo> Taken = std::move(Entry.Item);
  Entry.Item = std::move(NewItem);
  if (Held != nullptr) {
    Held->Text = std::move(OldText);
    Taken->MovingToUndoList(ItemNo, this);
    Held->Item = std::move(Taken);
  } else {
    FreeItem(std::move(Taken), false);
  }
  // A numbered item takes its place in its list.
  AddSeqInList(ItemNo);
  AddMarkerInList(ItemNo);
}

// Puts a different object in an item's place but carries over the old one's properties, tag,
// options and checkpoint, and leaves the text as it is. UndoableModifyItem, by contrast, takes a
// new text and copies far fewer fields.
void TMVEditMVData::UndoableReplaceItem(int32_t ItemNo, std::unique_ptr<TCustomMVItemInfo> NewItem) {
  CheckIndex(ItemNo);
  if (!NewItem)
    throw EMarrowViewError(SUndoError);
  TMVItemEntry& Entry = Entries()[size_t(ItemNo)];
  TCustomMVItemInfo* Old = Entry.Item.get();
  // AssignProperties may overwrite StyleNo with the old item's value, so the new object's own
  // number is saved and put back.
  const int32_t OwnStyle = NewItem->StyleNo;
  NewItem->AssignProperties(*Old);
  NewItem->StyleNo = OwnStyle;
  NewItem->DrawItemNo = Old->DrawItemNo;
  // The tag is moved, not copied, and the old item is left with a plain 0 so that one object holds
  // it.
  NewItem->Tag = std::move(Old->Tag);
  Old->Tag = int32_t(0);
  NewItem->ItemOptions = Old->ItemOptions;
  NewItem->JumpId = Old->JumpId;
  // As in UndoableModifyItem, the checkpoint's back pointer is changed to the new object and the
  // old object lets go of it before it is retired.
  NewItem->Checkpoint = Old->Checkpoint;
  if (NewItem->Checkpoint != nullptr)
    NewItem->Checkpoint->ItemInfo = NewItem.get();
  Old->Checkpoint = nullptr;
  // The capture is released through ReleaseMouseCapture while Old is still a live item of the
  // document.
  if (InteractionOrNone().CapturedItem == Old)
    ReleaseMouseCapture(Old);
  if (InteractionOrNone().CurrentItem == Old)
    Interaction().CurrentItem = NewItem.get();
  auto* Held = Record(GetActiveUndoList(), Make<TMVUndoReplaceItemInfo>(mvurkItemModified, ItemNo));
  if (Held != nullptr) {
    Held->Text = Entry.Text;
    Old->MovingToUndoList(ItemNo, this);
    Held->Item = std::move(Entry.Item);
  } else {
    FreeItemAt(ItemNo, false);
  }
  // Inserting runs before the object is in the entry and Inserted after it, when the item can be
  // found under ItemNo.
  NewItem->Inserting(this, Entry.Text, false);
  Entry.Item = std::move(NewItem);
  Entry.Item->Inserted(this, ItemNo);
}

// --- Paragraph styles and options -------------------------------------------------------------

bool TMVEditMVData::ChangeParaStyleOfRange(int32_t First, int32_t Last, bool& FullReformat, int32_t ParaNo) {
  // Does the change without recording it; UndoableSetParaStyle stores the old styles first and
  // then calls this. The answer tells whether at least one item got another style.
  FullReformat = false;
  if (Last < First)
    return false;
  CheckIndex(First);
  CheckIndex(Last);
  const int32_t OldWidth = CalculateMinParasWidth(First, Last);
  bool Changed = false;
  for (int32_t I = First; I <= Last; ++I) {
    TCustomMVItemInfo* Item = GetItem(I);
    if (Item->ParaNo == ParaNo)
      continue;
    // A style-protected paragraph keeps its style, except for an item that continues a
    // paragraph whose previous item has the new style already.
    if (ParaHasOption(Item->ParaNo, mvpaoStyleProtect)) {
      // Going upwards matters here, since item I - 1 may have got its new style earlier in this
      // loop. If item 4 has just been given style 3 and protected item 5 continues it, item 5
      // takes 3 too, which keeps the paragraph in one style.
      const bool Continues = (Item->ItemOptions & (mvioSameAsPrev | mvioBR)) != 0;
      if (I == 0 || !Continues || GetItem(I - 1)->ParaNo != ParaNo)
        continue;
    }
    Item->ParaNo = ParaNo;
    Changed = true;
  }
  if (Changed) {
    const int32_t NewWidth = CalculateMinParasWidth(First, Last);
    // A full format is needed when the paragraphs now exceed the document width, or when they were
    // as wide as the document before and may have let it shrink.
    FullReformat = NewWidth > DocumentWidth || OldWidth >= DocumentWidth;
  }
  return Changed;
}

bool TMVEditMVData::UndoableSetParaStyle(int32_t First, int32_t Last, bool& FullReformat, int32_t ParaNo) {
  FullReformat = false;
  if (Last < First)
    return false;
  CheckIndex(First);
  CheckIndex(Last);
  // Each item's old style is kept separately, because the range may be mixed and protected
  // paragraphs in it may stay as they are. The record has to be filled before the styles are
  // overwritten.
  if (auto* Kept = Record(GetActiveUndoList(), std::make_unique<TMVUndoParaListInfo>())) {
    Kept->Kind = mvurkParaStyleChanged;
    Kept->FirstItemNo = First;
    for (int32_t I = First; I <= Last; ++I)
      Kept->List.push_back(GetItem(I)->ParaNo);
  }
  return ChangeParaStyleOfRange(First, Last, FullReformat, ParaNo);
}

// List[I] is the style for item ItemNo + I. Style protection is not looked at, so the items get
// exactly the given styles, which suits putting earlier ones back.
bool TMVEditMVData::UndoableSetParaStyles(int32_t ItemNo, const std::vector<int32_t>& List, bool& FullReformat) {
  FullReformat = false;
  if (List.empty())
    return false;
  const int32_t Last = ItemNo + int32_t(List.size()) - 1;
  CheckIndex(ItemNo);
  CheckIndex(Last);
  if (TMVUndoList* Active = GetActiveUndoList()) {
    // One style stands for the range (that of its first item that is not a full-line one)
    // only when the range has no other: a style-protected paragraph the range kept would
    // otherwise take it on redo. A mixed range keeps every item's style.
    int32_t ParaNo = GetItem(ItemNo)->ParaNo;
    for (int32_t I = ItemNo; I <= Last; ++I)
      if (!GetItem(I)->GetBoolProperty(mviqFullLine)) {
        ParaNo = GetItem(I)->ParaNo;
        break;
      }
    // Full-line items were passed over when the style was picked but do count here. Styles 2, 2, 2
    // give one record with Count 3 and ParaNo 2; styles 2, 5, 2 give a list of three.
    bool Uniform = true;
    for (int32_t I = ItemNo; I <= Last && Uniform; ++I)
      Uniform = GetItem(I)->ParaNo == ParaNo;
    if (Uniform) {
      // Active is known to be set in this branch, so Record answers a real pointer and needs no
      // test.
      auto* Kept = Record(Active, Make<TMVUndoParaInfo>(mvurkParaStyleChanged, ItemNo));
      Kept->Count = int32_t(List.size());
      Kept->ParaNo = ParaNo;
    } else {
      auto* Kept = Record(Active, std::make_unique<TMVUndoParaListInfo>());
      Kept->Kind = mvurkParaStyleChanged;
      Kept->FirstItemNo = ItemNo;
      for (int32_t I = ItemNo; I <= Last; ++I)
        Kept->List.push_back(GetItem(I)->ParaNo);
    }
  }
  const int32_t OldWidth = CalculateMinParasWidth(ItemNo, Last);
  bool Changed = false;
  for (int32_t I = 0; I < int32_t(List.size()); ++I)
    if (GetItem(ItemNo + I)->ParaNo != List[size_t(I)]) {
      GetItem(ItemNo + I)->ParaNo = List[size_t(I)];
      Changed = true;
    }
  if (Changed) {
    const int32_t NewWidth = CalculateMinParasWidth(ItemNo, Last);
    // An unchanged width asks for no full format here, even when the paragraphs are as wide as the
    // document; ChangeParaStyleOfRange does ask for one in that case.
    FullReformat = NewWidth != OldWidth && (NewWidth > DocumentWidth || OldWidth >= DocumentWidth);
  }
  return Changed;
}

void TMVEditMVData::UndoableSetSameAsPrev(int32_t ItemNo, bool SameAsPrev, bool& FullReformat, int32_t ParaNo) {
  FullReformat = false;
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // Full-line items cannot share a line with another, so the call leaves them alone.
  if (Item->GetBoolProperty(mviqFullLine))
    return;
  // Switching off a flag that is already off does nothing. Switching on goes ahead even when the
  // flag is set, so the item still takes the style of the one before it.
  if (!SameAsPrev && !Item->GetSameLineFlag())
    return;
  // An item that goes on in the previous line can have neither break. Both are cleared by their
  // own primitives first, so each is recorded separately.
  if (SameAsPrev) {
    bool Ignored = false;
    UndoableSetLineBreak(ItemNo, false, Ignored);
    UndoableSetPageBreak(ItemNo, false);
  }
  // The rest of the paragraph behind the item follows it into its new paragraph, so its end is
  // found before the flag changes.
  int32_t LastAffected = -1;
  if (ItemNo + 1 < GetItemCount() && !StartsParagraphAt(ItemNo + 1))
    LastAffected = GetParaLastItem(ItemNo + 1);
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoNewLineInfo>(mvurkSameAsPrevChanged, ItemNo))) {
    Kept->SameAsPrev = Item->GetSameLineFlag();
    Kept->ParaNo = Item->ParaNo;
    Kept->LastAffectedItemNo = LastAffected;
  }
  // The record keeps -1 for "nothing follows", while the range below needs a real end. For item 3
  // continued by 4 and 5, the record gets 5 and 3 to 5 are restyled; if 4 starts a paragraph, the
  // record gets -1 and 3 to 3 is restyled.
  if (LastAffected == -1)
    LastAffected = ItemNo;
  const int32_t OldWidth = GetMinParaWidth(ItemNo);
  // Joining takes the style of the item in front. Splitting off takes ParaNo, where -1 means the
  // items keep their style.
  if (SameAsPrev && ItemNo > 0) {
    bool Full = false;
    UndoableSetParaStyle(ItemNo, LastAffected, Full, GetItem(ItemNo - 1)->ParaNo);
  } else if (!SameAsPrev && ParaNo != -1) {
    bool Full = false;
    UndoableSetParaStyle(ItemNo, LastAffected, Full, ParaNo);
  }
  Item->SetSameLineFlag(SameAsPrev);
  const int32_t NewWidth = GetMinParaWidth(ItemNo);
  // The widths are compared across the style change and the flag change together, which is why the
  // answers of the inner calls are put aside in Full.
  FullReformat = NewWidth != OldWidth && (NewWidth > DocumentWidth || OldWidth >= DocumentWidth);
}

void TMVEditMVData::UndoableSetLineBreak(int32_t ItemNo, bool LineBreak, bool& FullReformat) {
  FullReformat = false;
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // An item in the same line as the previous one also counts as set, so asking for a line break on
  // it changes nothing.
  const bool Current = (Item->ItemOptions & (mvioSameAsPrev | mvioBR)) != 0;
  if (Current == LineBreak)
    return;
  // Setting the line break clears the page break: that goes first through its own record, so
  // the undo gives it back.
  if (LineBreak && Item->GetPageBreakFlag() && !(ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == mvsListMarker))
    UndoableSetPageBreak(ItemNo, false);
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoBRInfo>(mvurkLineBreakChanged, ItemNo)))
    Kept->LineBreak = Item->GetNewLineFlag();
  const int32_t OldWidth = GetMinParaWidth(ItemNo);
  // Setting goes through the flag's setter, which also affects the other break; clearing drops the
  // one bit and leaves the other options alone.
  if (LineBreak)
    Item->SetNewLineFlag(true);
  else
    Item->ItemOptions &= uint8_t(~mvioBR);
  const int32_t NewWidth = GetMinParaWidth(ItemNo);
  FullReformat = NewWidth != OldWidth && (NewWidth > DocumentWidth || OldWidth >= DocumentWidth);
}

void TMVEditMVData::UndoableSetPageBreak(int32_t ItemNo, bool PageBreak) {
  CheckIndex(ItemNo);
  // A list marker starts its paragraph: the break is the marker's.
  if (ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == mvsListMarker)
    --ItemNo;
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // An item that continues the previous line counts as having the break already, so a request to
  // set one on it ends here without a record.
  const bool Current = (Item->ItemOptions & (mvioSameAsPrev | mvioPageBreakBefore)) != 0;
  if (Current == PageBreak)
    return;
  // Setting the page break clears the line break: that goes first through its own record.
  if (PageBreak && Item->GetNewLineFlag()) {
    bool Ignored = false;
    UndoableSetLineBreak(ItemNo, false, Ignored);
  }
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoPageBreakInfo>(mvurkPageBreakChanged, ItemNo)))
    Kept->PageBreak = Item->GetPageBreakFlag();
  if (PageBreak)
    Item->SetPageBreakFlag(true);
  else
    Item->ItemOptions &= uint8_t(~mvioPageBreakBefore);
}

// --- Styles, tags and properties --------------------------------------------------------------

void TMVEditMVData::UndoableSetStyleNo(int32_t ItemNo, int32_t StyleNo) {
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // A negative StyleNo marks an item that is not plain text, and its number must not be replaced
  // by a text style.
  if (Item->StyleNo < 0 || Item->StyleNo == StyleNo)
    return;
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoStyleNoInfo>(mvurkStyleChanged, ItemNo)))
    Kept->StyleNo = Item->StyleNo;
  // The Unicode option follows the style; the text itself is converted by the caller.
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style != nullptr) {
    // Numbers outside the style sheet count as not Unicode, so an unresolved style cannot index
    // past its end.
    auto IsUnicodeStyle = [&](int32_t No) {
      return No >= 0 && No < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(No);
    };
    // The old state is read from the item, so this must come before StyleNo is overwritten. Both
    // numbers are resolved to actual styles first, because a stored number may stand for a style
    // that depends on the paragraph.
    const bool OldUnicode = IsUnicodeStyle(GetActualStyleOfItem(*Item));
    const bool NewUnicode = IsUnicodeStyle(ResolveStyleNo(StyleNo, Item->ParaNo));
    if (OldUnicode && !NewUnicode)
      Item->ItemOptions &= uint8_t(~mvioUnicode);
    else if (!OldUnicode && NewUnicode)
      Item->ItemOptions |= mvioUnicode;
  }
  Item->StyleNo = StyleNo;
}

void TMVEditMVData::UndoableSetOwnTextStyle(int32_t ItemNo, int32_t StyleNo) {
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // A negative number means the item has no text style of its own, so there is nothing to change
  // or record.
  if (Item->GetOwnTextStyleNo() < 0 || Item->GetOwnTextStyleNo() == StyleNo)
    return;
  if (auto* Kept =
          Record(GetActiveUndoList(), Make<TMVUndoAssociatedTextStyleNoInfo>(mvurkStyleChanged, ItemNo)))
    Kept->StyleNo = Item->GetOwnTextStyleNo();
  Item->SetOwnTextStyleNo(StyleNo);
}

void TMVEditMVData::UndoableSetTag(int32_t ItemNo, const TMVTag& Tag, bool /*TakeOwnership*/) {
  // Tags are values here: the item always holds a copy of its own, so there is nothing to
  // take over.
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  // Comparing first keeps a repeated assignment from filling the undo list with steps that change
  // nothing.
  if (Item->Tag == Tag)
    return;
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoTagInfo>(mvurkTagChanged, ItemNo))) {
    Kept->Tag = Item->Tag;
    Kept->TagsArePChars = TagsArePChars();
  }
  Item->Tag = CopyTag(Tag);
}

void TMVEditMVData::UndoableSetExtraIntProperty(int32_t ItemNo, TMVExtraItemProperty Prop, int32_t Value) {
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  int32_t Old = 0;
  // GetExtraIntProperty answers false when the item does not have this property; the call then
  // ends without a record or an error.
  if (!Item->GetExtraIntProperty(Prop, Old) || Old == Value)
    return;
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoExtraIntProperty>(mvurkItemModified, ItemNo))) {
    Kept->Prop = Prop;
    Kept->Value = Old;
  }
  Item->SetExtraIntProperty(Prop, Value);
  // After these three properties the item must bring itself in line with the document; for the
  // others, storing the value is enough.
  if (Prop == mvepImageWidth || Prop == mvepImageHeight || Prop == mvepAnimationInterval)
    Item->UpdateForDocument(this);
}

void TMVEditMVData::UndoableSetExtraStrProperty(int32_t ItemNo, TMVExtraItemStrProperty Prop,
                                                const std::string& Value) {
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  std::string Old;
  // As with the integer form, a property the item lacks and a value it already has both end the
  // call without a record.
  if (!Item->GetExtraStrProperty(Prop, Old) || Old == Value)
    return;
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoExtraStrProperty>(mvurkItemModified, ItemNo))) {
    Kept->Prop = Prop;
    Kept->Value = Old;
  }
  Item->SetExtraStrProperty(Prop, Value);
}

void TMVEditMVData::UndoableResizeControl(int32_t ItemNo, int32_t Width, bool Reformat, int32_t Height) {
  // This check is what makes the static_cast on the next line valid, so it must stay in front of
  // it.
  CheckItemClass(ItemNo, TMVControlItemInfo::ClassInfo);
  const IMVControl* Control = static_cast<TMVControlItemInfo*>(GetItem(ItemNo))->Control.get();
  if (Control == nullptr || (Control->Width() == Width && Control->Height() == Height))
    return;
  // The old size is read from the control before SetControlSize changes it.
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoResizeInfo>(mvurkItemModified, ItemNo))) {
    Kept->Width = Control->Width();
    Kept->Height = Control->Height();
  }
  SetControlSize(ItemNo, Width, Reformat, Height);
}

// --- Checkpoints (item -1: the pending checkpoint after the last item) ------------------------

void TMVEditMVData::UndoableAddCheckpoint(int32_t ItemNo, TMVCPInfo* Checkpoint) {
  // Takes ownership at once, so the given checkpoint is freed on every way out, including the
  // throws below.
  std::unique_ptr<TMVCPInfo> Given(Checkpoint);
  if (ItemNo != -1)
    CheckIndex(ItemNo);
  // An item, like the pending slot, holds at most one checkpoint. The test comes before the
  // record, so a refused call leaves the undo list as it was.
  const bool Occupied = ItemNo == -1 ? PendingCheckpoint() != nullptr : GetItem(ItemNo)->Checkpoint != nullptr;
  if (Occupied)
    throw EMarrowViewError(SCheckpointError);
  if (!Given)
    return;
  // Taking an addition back means removing the checkpoint, so the kind and the item number are all
  // the record needs.
  Record(GetActiveUndoList(), Make<TMVUndoAddCPInfo>(mvurkCheckpointChanged, ItemNo));
  // The document makes (and counts) its own record from the given one's fields.
  if (ItemNo == -1) {
    AddCheckpoint(Given->Name, Given->RaiseEvent, Given->Tag);
    // Persistent is not among the arguments of the add calls, so it is copied onto the new
    // checkpoint afterwards.
    PendingCheckpoint()->Persistent = Given->Persistent;
  } else {
    AddCheckpointToItem(ItemNo, Given->Tag, Given->Name, Given->RaiseEvent);
    GetItem(ItemNo)->Checkpoint->Persistent = Given->Persistent;
  }
}

void TMVEditMVData::UndoableDeleteCheckpoint(int32_t ItemNo) {
  if (ItemNo != -1)
    CheckIndex(ItemNo);
  TMVCPInfo* Checkpoint = ItemNo == -1 ? PendingCheckpoint() : GetItem(ItemNo)->Checkpoint;
  // Deleting a checkpoint that is not there is an error, not a quiet return, so callers test for
  // one first.
  if (Checkpoint == nullptr)
    throw EMarrowViewError(SCheckpointError);
  if (auto* Kept = Record(GetActiveUndoList(), Make<TMVUndoDeleteCPInfo>(mvurkCheckpointChanged, ItemNo))) {
    Kept->Checkpoint = UnlinkedCopy(*Checkpoint);
    Kept->TagsArePChars = TagsArePChars();
  }
  // The copy in the record is made before this, as Checkpoint is gone afterwards. The item's
  // pointer is then cleared so it does not refer to freed memory.
  FreeCheckpoint(Checkpoint, ItemNo != -1, true);
  if (ItemNo != -1)
    GetItem(ItemNo)->Checkpoint = nullptr;
}

void TMVEditMVData::UndoableMoveCheckpoint(int32_t FromItemNo, int32_t ToItemNo) {
  TMVCPInfo* Source = FromItemNo == -1 ? PendingCheckpoint() : GetItem(FromItemNo)->Checkpoint;
  if (Source == nullptr)
    return;
  // Works from a copy, since the source is freed by the delete at the end.
  const TMVCPInfo Copy = UnlinkedCopy(*Source);
  const bool TargetHasOne = ToItemNo == -1 ? PendingCheckpoint() != nullptr : GetItem(ToItemNo)->Checkpoint != nullptr;
  // UndoableAddCheckpoint throws when the target is occupied, so the target's own checkpoint is
  // removed first. A move onto an occupied item thus leaves three records: target removed, copy
  // added, source removed.
  if (TargetHasOne)
    UndoableDeleteCheckpoint(ToItemNo);
  UndoableAddCheckpoint(ToItemNo, new TMVCPInfo(Copy));
  UndoableDeleteCheckpoint(FromItemNo);
}

// --- Published properties by name -------------------------------------------------------------

namespace {
// Finds a property by name and checks its type: ordinal when Ordinal is true, otherwise a pkString
// one. A property of the wrong type raises the same error as a missing one, so the accessors that
// follow always suit it.
const TPropInfo& PublishedProperty(const TPersistent& Object, const std::string& PropName, bool Ordinal) {
  const TPropInfo* Info = Object.Type().FindProperty(PropName);
  if (Info == nullptr || (Ordinal ? !Info->IsOrdinal() : Info->Kind != pkString))
    throw EPropertyError("Property " + PropName + " does not exist");
  return *Info;
}
}  // namespace

TMVUndoModifyItemIntProperty* TMVEditMVData::SetItemIntPropertyWithUndo(
    int32_t ItemNo, std::unique_ptr<TMVUndoModifyItemIntProperty> Made, bool AffectsSize, bool AffectsWidth,
    int32_t Value, const std::string& PropName) {
  // The record's class decides which object of the item holds the property. This is asked before
  // Made is moved into the list.
  TPersistent* Object = Made->SubObjectOf(*GetItem(ItemNo));
  const TPropInfo& Info = PublishedProperty(*Object, PropName, true);
  const int64_t Old = Info.GetOrd(*Object);
  // An unchanged value drops the prepared record and answers null. Null also comes back when no
  // list records, so it does not show whether the property was changed.
  if (Old == Value)
    return nullptr;
  Made->Kind = mvurkItemModified;
  Made->ItemNo = ItemNo;
  Made->PropName = PropName;
  Made->Value = int32_t(Old);
  Made->AffectsSize = AffectsSize;
  Made->AffectsWidth = AffectsWidth;
  // The old value is in the record before SetOrd runs. The caller may fill in more fields through
  // the answered pointer, while the list owns the record.
  TMVUndoModifyItemIntProperty* Kept = Record(GetActiveUndoList(), std::move(Made));
  Info.SetOrd(*Object, Value);
  return Kept;
}

TMVUndoModifyItemStrProperty* TMVEditMVData::SetItemStrPropertyWithUndo(
    int32_t ItemNo, std::unique_ptr<TMVUndoModifyItemStrProperty> Made, const std::string& Value,
    const std::string& PropName) {
  // Works as the integer form does, with the type check asking for a string property and the old
  // text kept as the value.
  TPersistent* Object = Made->SubObjectOf(*GetItem(ItemNo));
  const TPropInfo& Info = PublishedProperty(*Object, PropName, false);
  const AnsiString Old = Info.GetStr(*Object);
  if (Old == Value)
    return nullptr;
  Made->Kind = mvurkItemModified;
  Made->ItemNo = ItemNo;
  Made->PropName = PropName;
  Made->Value = Old;
  TMVUndoModifyItemStrProperty* Kept = Record(GetActiveUndoList(), std::move(Made));
  Info.SetStr(*Object, Value);
  return Kept;
}

TMVUndoModifyItemIntProperties* TMVEditMVData::SetItemIntPropertiesWithUndo(
    int32_t ItemNo, std::unique_ptr<TMVUndoModifyItemIntProperties> Made, bool AffectsSize, bool AffectsWidth,
    const std::vector<std::pair<std::string, int32_t>>& Properties) {
  TPersistent* Object = Made->SubObjectOf(*GetItem(ItemNo));
  // Every name is checked before anything changes.
  std::vector<const TPropInfo*> Infos;
  for (const auto& [Name, NewValue] : Properties)
    Infos.push_back(&PublishedProperty(*Object, Name, true));
  Made->Kind = mvurkItemModified;
  Made->ItemNo = ItemNo;
  Made->AffectsSize = AffectsSize;
  Made->AffectsWidth = AffectsWidth;
  // Goes from the last property to the first and keeps old values in that order. If W is 5 and is
  // listed twice, as 10 and then 20, W becomes 20 and then 10, and the record holds 5 and 20;
  // applying those back to front ends at 5 again.
  for (size_t I = Properties.size(); I-- > 0;) {
    const int64_t Old = Infos[I]->GetOrd(*Object);
    if (Old == Properties[I].second)
      continue;
    Made->Properties.emplace_back(Properties[I].first, int32_t(Old));
    Infos[I]->SetOrd(*Object, Properties[I].second);
  }
  // Here the record is added after the changes, because only then is it known which properties
  // differed. If none did, it is dropped and the undo list stays as it was.
  if (Made->Properties.empty())
    return nullptr;
  return Record(GetActiveUndoList(), std::move(Made));
}
