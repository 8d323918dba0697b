/*
 * Keeps the laid-out form of a document: a list of draw items that stays cheap to edit in the
 * middle, and the selection, hover and hyperlink state that refers to it by index. The list is a
 * gap buffer. Edits carry the gap to their place, and a shift of the tail is noted per block of
 * entries and added to a draw item when it is next read or moved. The document class above it
 * resets, clears and deselects. Those steps run in a fixed order, because borrowed item pointers
 * and draw numbers lose their meaning once the layout or the items go.
 */
#include "engine/layout/FormattedData.h"

#include <algorithm>
#include <iterator>

#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/DragDrop.h"

// ---------------------------------------------------------------------------------------------
// TMVDrawLineInfo

TMVDrawLineInfo::TMVDrawLineInfo(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight, int32_t AItemNo,
                                 uint8_t AStartsLine) {
  // Non-virtual calls: a derived class's overrides are not reachable from a base constructor.
  TMVDrawLineInfo::SetPosition(ALeft, ATop, AItemNo, AStartsLine);
  TMVDrawLineInfo::SetSize(AWidth, AHeight);
}

void TMVDrawLineInfo::SetPosition(int32_t ALeft, int32_t ATop, int32_t AItemNo, uint8_t AStartsLine) {
  Left = ALeft;
  Top = ATop;
  ItemNo = AItemNo;
  StartsLine = AStartsLine;
}

void TMVDrawLineInfo::SetSize(int32_t AWidth, int32_t AHeight) {
  Width = AWidth;
  Height = AHeight;
}

bool TMVDrawLineInfo::InitSplit(const TMVDeviceResolution&) { return false; }
bool TMVDrawLineInfo::CanPlaceFirstPart(int32_t, const TMVDeviceResolution&, bool, bool, bool) { return false; }
bool TMVDrawLineInfo::FormatNextPart(int32_t, const TMVDeviceResolution&, bool, int32_t&,
                                     std::unique_ptr<TMVFootnoteRefList>&, bool) {
  return false;
}

// ---------------------------------------------------------------------------------------------
// TMVDrawLines

// Every entry has its entry in SlotShifts, and every block of entries its entry in
// BlockShifts. An entry that is given a draw item takes its block's shifts as they are: the
// draw item's Top and ItemNo are true at that moment. What an empty entry holds there does not
// matter.

TMVDrawLines::TStore& TMVDrawLines::Store() {
  // Put, Take, MoveGap and EnsureGap use FStore unchecked, so a path that may add the first entry
  // has to come through here before them.
  if (FStore == nullptr)
    FStore = std::make_unique<TStore>();
  return *FStore;
}

// Adds only what the block gained since the entry last took it: with the block at Top 40 and the
// entry at 15, the draw item moves by 25. The sum is done unsigned, so negative shifts and wrapped
// counters still give the right difference. It is const because GetItem calls it while reading.
void TMVDrawLines::Sync(size_t Slot) const {
  const TShift& Block = FStore->BlockShifts[Slot >> BlockBits];
  TShift& Own = FStore->SlotShifts[Slot];
  if (Own == Block)
    return;
  if (TMVDrawLineInfo* D = FStore->Items[Slot].get()) {
    D->Top = int32_t(uint32_t(D->Top) + (Block.Top - Own.Top));
    D->ItemNo = int32_t(uint32_t(D->ItemNo) + (Block.ItemNo - Own.ItemNo));
  }
  // Recorded for an empty entry too, so the next read finds the two equal and skips the work.
  Own = Block;
}

void TMVDrawLines::SyncAll() {
  if (FStore == nullptr || !FStore->Shifted)
    return;
  for (size_t Slot = 0; Slot < FStore->Items.size(); ++Slot)
    Sync(Slot);
  // Zeroing both sides is right only after the loop above: only differences count, and by now
  // every entry equals its block.
  std::fill(FStore->SlotShifts.begin(), FStore->SlotShifts.end(), TShift{});
  std::fill(FStore->BlockShifts.begin(), FStore->BlockShifts.end(), TShift{});
  FStore->Shifted = false;
}

// Frees whatever the slot held. The new draw item must carry its true Top and ItemNo now, since
// taking over the block's present shift means that only later shifts will be added to it.
void TMVDrawLines::Put(size_t Slot, std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  FStore->Items[Slot] = std::move(DrawItem);
  FStore->SlotShifts[Slot] = FStore->BlockShifts[Slot >> BlockBits];
}

// Pending shifts are applied before the draw item leaves, because its next slot may belong to a
// block with other counts. The slot stays behind as an empty entry.
std::unique_ptr<TMVDrawLineInfo> TMVDrawLines::Take(size_t Slot) {
  Sync(Slot);
  return std::move(FStore->Items[Slot]);
}

void TMVDrawLines::PushSlot() {
  Store();
  const size_t Slot = FStore->Items.size();
  // A block's shift is added when its first entry is: slot 127 still belongs to block 0, slot 128
  // opens block 1 with a zero shift.
  if ((Slot >> BlockBits) >= FStore->BlockShifts.size())
    FStore->BlockShifts.emplace_back();
  FStore->Items.emplace_back();
  FStore->SlotShifts.push_back(FStore->BlockShifts[Slot >> BlockBits]);
}

void TMVDrawLines::Append(std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  Store();
  // A gap at the end takes the new entry first.
  if (FStore->GapLength > 0 && FStore->GapStart + FStore->GapLength == FStore->Items.size()) {
    // Filling the gap from its front keeps the list order, as the gap's first slot directly
    // follows the last entry.
    Put(FStore->GapStart++, std::move(DrawItem));
    --FStore->GapLength;
    return;
  }
  PushSlot();
  Put(FStore->Items.size() - 1, std::move(DrawItem));
}

// The list must not be empty. With the gap at the physical end, the last entry is the one just
// before it and simply joins the gap; otherwise it is the last element of the vectors.
void TMVDrawLines::RemoveLast() {
  if (FStore->GapLength > 0 && FStore->GapStart + FStore->GapLength == FStore->Items.size()) {
    FStore->Items[--FStore->GapStart].reset();
    ++FStore->GapLength;
    return;
  }
  FStore->Items.pop_back();
  FStore->SlotShifts.pop_back();
  // Rounds up to whole blocks: 128 entries need one block, 129 need two.
  FStore->BlockShifts.resize((FStore->Items.size() + (size_t(1) << BlockBits) - 1) >> BlockBits);
}

// Index counts entries without the gap, from 0 to Count. Only the entries between the old and the
// new place move, each through Take and Put so that it changes blocks with its true values.
void TMVDrawLines::MoveGap(size_t Index) {
  if (Index == FStore->GapStart)
    return;
  if (FStore->GapLength == 0) {  // an empty gap is anywhere
    FStore->GapStart = Index;
    return;
  }
  ++TailMoves;
  // The walk starts at the entry next to the gap, so each target is already empty. With a gap of 3
  // at 10 and Index 6, entries 9, 8, 7, 6 go to 12, 11, 10, 9, and slot 9 was vacated by the first
  // step.
  if (Index < FStore->GapStart) {
    for (size_t From = FStore->GapStart; From-- > Index;)
      Put(From + FStore->GapLength, Take(From));
  } else {
    for (size_t To = FStore->GapStart; To < Index; ++To)
      Put(To, Take(To + FStore->GapLength));
  }
  FStore->GapStart = Index;
}

// Widens the gap where it stands, so callers place it with MoveGap first. The growth is the
// missing length, 256 or a sixteenth of the list, whichever is largest: 16000 entries grow it by
// 1000, a list of 1000 by 256.
void TMVDrawLines::EnsureGap(size_t Length) {
  if (FStore->GapLength >= Length)
    return;
  // The gap grows by a part of the list, so that growing it again is rare.
  const size_t Grow = std::max(Length - FStore->GapLength, std::max<size_t>(256, size_t(Count()) / 16));
  const size_t End = FStore->GapStart + FStore->GapLength;
  if (End < FStore->Items.size())
    ++TailMoves;
  SyncAll();  // the entries after the gap change their blocks
  const size_t OldSize = FStore->Items.size();
  FStore->Items.resize(OldSize + Grow);
  // Source and target overlap when the tail is longer than the growth, hence the backward move.
  // The moved-from entries are null and become the new part of the gap.
  std::move_backward(FStore->Items.begin() + std::ptrdiff_t(End), FStore->Items.begin() + std::ptrdiff_t(OldSize), FStore->Items.end());
  // SyncAll left every shift at zero, so zeros inserted here keep the two vectors the same length
  // without changing any draw item.
  FStore->SlotShifts.insert(FStore->SlotShifts.begin() + std::ptrdiff_t(End), Grow, TShift{});
  FStore->BlockShifts.resize((FStore->Items.size() + (size_t(1) << BlockBits) - 1) >> BlockBits);
  FStore->GapLength += Grow;
}

// The caller has already emptied these entries; nothing is freed here, the gap just grows over
// them. Index and Count are list positions, without the gap.
void TMVDrawLines::EraseEmpty(size_t Index, size_t Count) {
  if (Count == 0)
    return;
  // The empty entries just before the gap, or after it once it has moved, become part of it.
  if (FStore->GapLength > 0 && FStore->GapStart == Index + Count)
    FStore->GapStart = Index;
  else
    MoveGap(Index);
  FStore->GapLength += Count;
}

void TMVDrawLines::TruncateEmpty(size_t NewCount) {
  const size_t Old = size_t(Count());
  if (NewCount >= Old)
    return;
  // Dropping entries behind the gap shortens the vectors, but GapLength is added back because the
  // gap itself stays: 10 entries to keep and a gap of 5 leave 15 slots.
  if (NewCount >= FStore->GapStart) {
    // The entries to drop lie after the gap, at the physical end.
    FStore->Items.resize(NewCount + FStore->GapLength);
    FStore->SlotShifts.resize(FStore->Items.size());
    FStore->BlockShifts.resize((FStore->Items.size() + (size_t(1) << BlockBits) - 1) >> BlockBits);
    return;
  }
  // Everything from NewCount on is empty: the gap covers it.
  FStore->GapStart = NewCount;
  FStore->GapLength = FStore->Items.size() - NewCount;
}

void TMVDrawLines::SetItem(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  Put(SlotOf(Index), std::move(DrawItem));
}

void TMVDrawLines::Add(std::unique_ptr<TMVDrawLineInfo> DrawItem) { Append(std::move(DrawItem)); }

// Outside the reusable range the new draw item takes a slot of the gap, and a range at a higher
// index moves up by one so that it still names the same empty slots.
void TMVDrawLines::Insert(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  if (FreeSlotCount > 0 && Index == FreeSlotStart) {
    SetItem(Index, std::move(DrawItem));
    ++FreeSlotStart;
    --FreeSlotCount;
    return;
  }
  // An insert away from the reusable range keeps the range on the same slots.
  if (Index >= Count()) {
    Append(std::move(DrawItem));
  } else {
    MoveGap(size_t(Index));
    EnsureGap(1);
    Put(FStore->GapStart++, std::move(DrawItem));
    --FStore->GapLength;
  }
  if (FreeSlotCount > 0 && Index <= FreeSlotStart)
    ++FreeSlotStart;
}

// Only the entry directly before the reusable range joins it, which lets the range grow towards
// the start. Any other entry is removed from the list, and a range behind it moves down by one.
void TMVDrawLines::Delete(int32_t Index) {
  if (FreeSlotCount > 0 && Index == FreeSlotStart - 1) {
    FStore->Items[SlotOf(Index)].reset();
    --FreeSlotStart;
    ++FreeSlotCount;
    return;
  }
  if (Index == Count() - 1) {
    RemoveLast();
  } else {
    FStore->Items[SlotOf(Index)].reset();
    EraseEmpty(size_t(Index), 1);
  }
  if (FreeSlotCount > 0 && Index < FreeSlotStart)
    --FreeSlotStart;
}

void TMVDrawLines::MarkForReuse(int32_t First, int32_t Last) {
  RemoveFreeSlots();  // one range at a time; the indexes stay valid as it lies elsewhere
  if (Last < First)
    return;
  for (int32_t I = First; I <= Last; ++I)
    FStore->Items[SlotOf(I)].reset();
  FreeSlotStart = First;
  FreeSlotCount = Last - First + 1;
}

// FreeSlotStart keeps its old value; the range counts as absent because FreeSlotCount is 0, which
// is why the other methods test the count first.
void TMVDrawLines::RemoveFreeSlots() {
  if (FreeSlotCount == 0)
    return;
  EraseEmpty(size_t(FreeSlotStart), size_t(FreeSlotCount));
  // FreeSlotStart keeps its old value; a count of 0 alone marks the range as absent, so the count
  // has to be tested first.
  FreeSlotCount = 0;
}

// With 3 free slots and 5 appended draw items, three fill the slots and two are inserted behind
// them. With 5 slots and 3 draw items, the two slots left over are removed. The range is used only
// when it starts at Index; otherwise everything is inserted there.
void TMVDrawLines::MoveAppendedToFreeSlots(int32_t From, int32_t Index) {
  const int32_t Slots = FreeSlotCount > 0 && FreeSlotStart == Index ? FreeSlotCount : 0;
  From = std::min(From, Count());
  const int32_t Appended = Count() - From;
  const int32_t Filled = std::min(Slots, Appended);
  for (int32_t I = 0; I < Filled; ++I)
    Put(SlotOf(Index + I), Take(SlotOf(From + I)));
  // The surplus is held outside the list, so that the tail can be cut off before the gap moves to
  // the insertion place. Otherwise the gap would have to pass over these entries as well.
  std::vector<std::unique_ptr<TMVDrawLineInfo>> Rest;
  Rest.reserve(size_t(Appended - Filled));
  for (int32_t I = From + Filled; I < From + Appended; ++I)
    Rest.push_back(Take(SlotOf(I)));
  TruncateEmpty(size_t(From));
  if (Filled < Slots) {
    EraseEmpty(size_t(Index + Filled), size_t(Slots - Filled));
  } else if (!Rest.empty()) {
    MoveGap(size_t(Index + Slots));
    EnsureGap(Rest.size());
    for (std::unique_ptr<TMVDrawLineInfo>& DrawItem : Rest) {
      Put(FStore->GapStart++, std::move(DrawItem));
      --FStore->GapLength;
    }
  }
  if (Slots > 0)
    FreeSlotCount = 0;
}

// An index outside the list changes nothing. Moving the gap to From first makes the affected
// entries one physical run up to the end, so whole blocks can be shifted by their counters.
void TMVDrawLines::ShiftTail(int32_t From, int32_t DTop, int32_t DItemNo) {
  if ((DTop == 0 && DItemNo == 0) || From < 0 || From >= Count())
    return;
  // The draw items to shift lie together after the gap, from the physical entry First on.
  MoveGap(size_t(From));
  const size_t First = FStore->GapStart + FStore->GapLength;
  const size_t FirstBlock = First >> BlockBits;
  // With First at 300, block 2 covers slots 256 to 383: slots 300 to 383 are changed directly, and
  // blocks 3 onwards only have their counters raised.
  const size_t Next = std::min(FStore->Items.size(), (FirstBlock + 1) << BlockBits);
  // The first block holds entries before From too: its draw items from From on take the shift
  // at once. The blocks after it take it all.
  for (size_t Slot = First; Slot < Next; ++Slot) {
    Sync(Slot);
    if (TMVDrawLineInfo* D = FStore->Items[Slot].get()) {
      D->Top += DTop;
      D->ItemNo += DItemNo;
    }
  }
  for (size_t Block = FirstBlock + 1; Block < FStore->BlockShifts.size(); ++Block) {
    // A negative shift wraps: -10 is added as 4294967286, and Sync's modulo difference turns it
    // back into -10.
    FStore->BlockShifts[Block].Top += uint32_t(DTop);
    FStore->BlockShifts[Block].ItemNo += uint32_t(DItemNo);
  }
  // Without this flag GetItem skips the comparison of shifts and would hand out old positions.
  FStore->Shifted = true;
}

void TMVDrawLines::Clear() {
  // The store stays with its room: a document laid out again fills it again.
  if (FStore != nullptr) {
    FStore->Items.clear();
    FStore->SlotShifts.clear();
    FStore->BlockShifts.clear();
    FStore->GapStart = 0;
    FStore->GapLength = 0;
    FStore->Shifted = false;
  }
  FreeSlotStart = -1;
  FreeSlotCount = 0;
}

void TMVDrawLines::Reserve(int32_t Capacity) {
  if (Capacity <= 0 && FStore == nullptr)
    return;
  Store();
  // The vector holds the gap as well, so its length is added to keep room for Capacity real
  // entries.
  FStore->Items.reserve(size_t(std::max(Capacity, 0)) + FStore->GapLength);
  FStore->SlotShifts.reserve(FStore->Items.capacity());
}

std::string TMVDrawLines::GetDrawItemText(int32_t DrawNo, const TCustomMVData& Data) const {
  const TMVDrawLineInfo& D = *GetItem(DrawNo);
  return GetDrawItemSubText(DrawNo, Data, D.CharCount, 1);
}

// DrawNo must name a filled slot, as the draw item is read without a null check. Start counts
// inside the draw item and FirstChar inside the item's text, both from 1.
std::string TMVDrawLines::GetDrawItemSubText(int32_t DrawNo, const TCustomMVData& Data, int32_t Count,
                                             int32_t Start) const {
  const TMVDrawLineInfo& D = *GetItem(DrawNo);
  if (D.FirstChar <= 0 || Start < 1 || Count <= 0 || Start > D.CharCount)
    return {};
  // With 10 characters and Start 8, at most 3 remain.
  Count = std::min(Count, D.CharCount - Start + 1);
  const std::string& Text = Data.GetItemTextRaw(D.ItemNo);
  const size_t CharSize = (Data.GetItemOptions(D.ItemNo) & mvioUnicode) != 0 ? 2 : 1;
  // FirstChar 5 and Start 3 skip 6 characters, which is byte 12 in a UTF-16 item. The 64-bit sum
  // cannot overflow on large offsets.
  const size_t From = size_t(int64_t(D.FirstChar) - 1 + Start - 1) * CharSize;
  if (From >= Text.size())
    return {};
  return Text.substr(From, size_t(Count) * CharSize);
}

// ---------------------------------------------------------------------------------------------
// TMVSelectingInfo

void TMVSelectingInfo::InitFocus(uint8_t Mode) {
  // The focus begins on the anchor's own word, so IsFocusWord recognises that word until the focus
  // moves.
  FocusDrawNo = AnchorDrawNo;
  FocusOffs = AnchorOffs;
  FocusWordStart = AnchorWordStart;
  FocusWordEnd = AnchorWordEnd;
  if (Mode == 3) {
    AnchorMode = 3;
    FocusMode = 3;
  } else {
    AnchorMode = Mode;
    FocusMode = 0;
  }
}

// Both ends of the word count as inside. With the word at 3 to 7 in draw item 4, offset 7 is in
// it, offset 8 is after it, and any offset in draw item 5 is after it too. Together with the next
// two tests, exactly one holds for a position as long as the word's start is not past its end.
bool TMVSelectingInfo::IsInAnchorWord(int32_t DrawNo, int32_t Offs) const {
  return DrawNo == AnchorDrawNo && AnchorWordStart <= Offs && Offs <= AnchorWordEnd;
}

bool TMVSelectingInfo::IsAfterAnchorWord(int32_t DrawNo, int32_t Offs) const {
  return AnchorDrawNo < DrawNo || (DrawNo == AnchorDrawNo && AnchorWordEnd < Offs);
}

bool TMVSelectingInfo::IsBeforeAnchorWord(int32_t DrawNo, int32_t Offs) const {
  return DrawNo < AnchorDrawNo || (DrawNo == AnchorDrawNo && Offs < AnchorWordStart);
}

bool TMVSelectingInfo::IsFocusWord(int32_t DrawNo, int32_t WordStart, int32_t WordEnd) const {
  return DrawNo == FocusDrawNo && WordStart == FocusWordStart && WordEnd == FocusWordEnd;
}

// True when the position lies outside the anchor word and its offset is nearer to that word than
// the focus offset. With the word at 10 to 14 and FocusOffs 20, offset 17 in the same draw item
// gives true. Only offsets are compared with the focus; FocusDrawNo is not looked at.
bool TMVSelectingInfo::FocusCrossedAnchor(int32_t DrawNo, int32_t Offs) const {
  return (IsBeforeAnchorWord(DrawNo, Offs) && FocusOffs < Offs) ||
         (IsAfterAnchorWord(DrawNo, Offs) && Offs < FocusOffs);
}

// ---------------------------------------------------------------------------------------------
// TMVJumpList

int32_t TMVJumpList::Add(std::unique_ptr<TMVJumpInfo> Jump) {
  if (FList == nullptr)
    FList = std::make_unique<TMVList<TMVJumpInfo>>();
  return FList->Add(std::move(Jump));
}

const TMVList<TMVJumpInfo>& TMVJumpList::Listed() const {
  // An index into no list is as bad as one past a list's end, and raises the same error.
  static const TMVList<TMVJumpInfo> None;
  return FList != nullptr ? *FList : None;
}

// ---------------------------------------------------------------------------------------------
// TCustomMVFormattedData

TMVInteraction::TMVInteraction() = default;

// Defined here because DropSource is a unique_ptr to TFormatDragData, which the header only
// declares; destroying it needs the complete type.
TMVInteraction::~TMVInteraction() = default;

TCustomMVFormattedData::TCustomMVFormattedData() = default;

TCustomMVFormattedData::~TCustomMVFormattedData() {
  // Only the draw items and hyperlink records go here: the margins ResetFormatting asks for are
  // answered by a derived class that no longer exists.
  DrawItems.Clear();
  Jumps.Clear();
  if (FInteraction != nullptr)
    FInteraction->SelectingInfo.reset();
}

const TMVInteraction& TCustomMVFormattedData::InteractionOrNone() const {
  static const TMVInteraction None;
  return FInteraction != nullptr ? *FInteraction : None;
}

// Deselect has to run while ChosenItem still holds the old item: it compares the two and releases
// the old one. Storing Item first would make them equal and skip that release.
void TCustomMVFormattedData::AssignChosenMVData(TCustomMVFormattedData*, TCustomMVItemInfo* Item) {
  if (Item == InteractionOrNone().ChosenItem)
    return;
  // The chosen item holds the selection now: this document's own goes.
  Deselect(Item, true);
  Interaction().ChosenItem = Item;
  DoSelect();
}

void TCustomMVFormattedData::GetDeviceScale(TCanvas& Canvas, TMVDeviceResolution& Resolution) {
  InitDeviceResolution(Resolution, Canvas);
}

bool TCustomMVFormattedData::GetInheritedListLevel(int32_t& ListNo, int32_t& Level) {
  ListNo = -1;
  Level = -1;
  return false;
}

void TCustomMVFormattedData::GetOrigin(int32_t& X, int32_t& Y) {
  X = 0;
  Y = 0;
}

TCanvas* TCustomMVFormattedData::GetFormatCanvas() {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(GetRootData());
  // The test against this ends the recursion: a root document that does not override the method
  // answers null.
  if (Root == nullptr || Root == this)
    return nullptr;
  return Root->GetFormatCanvas();
}

TMVStyle* TCustomMVFormattedData::GetStyle() const { return dynamic_cast<TMVStyle*>(GetMVStyle()); }

void TCustomMVFormattedData::ResetFormatting() {
  DrawItems.Clear();
  FMayHavePlacedItems = true;
  ClearHover();
  Jumps.Clear();
  NextJumpId = 0;
  if (FInteraction != nullptr) {
    // These are borrowed pointers into the document's items. Clear drops the items right after
    // this call, so none may be kept.
    FInteraction->CurrentItem = nullptr;
    FInteraction->CapturedItem = nullptr;
    FInteraction->ChosenItem = nullptr;
    FInteraction->LastVisibleCheckpoint = nullptr;
    FInteraction->HoverDrawNo = -1;
    FInteraction->PressedDrawNo = -1;
    FInteraction->SelectingInfo.reset();
  }
  SetState(State() & ~(mvstHover | mvstSelecting | mvstDragging));
  CaretDrawNo = -1;
  LastFormattedItemNo = -1;
  DocumentHeight = GetTopMargin() + GetBottomMargin();
}

// Deselect comes before ResetFormatting, which nulls ChosenItem without releasing it, and the
// container is cleared last, so the selection hooks still run with the items in place.
void TCustomMVFormattedData::Clear() {
  const bool WasClearing = (State() & mvstClearing) != 0;
  SetState(State() | mvstClearing);
  SoftPageBreaks.reset();
  Deselect(nullptr, true);
  ResetFormatting();
  TCustomMVData::Clear();
  // A caller that had already set the bit keeps it; only the outermost call takes it away.
  if (!WasClearing)
    SetState(State() & ~mvstClearing);
}

void TCustomMVFormattedData::Deselect(TCustomMVItemInfo* NewChosen, bool Notify) {
  if ((State() & mvstNoDeselect) != 0)
    return;
  const bool WasDeselecting = (State() & mvstDeselecting) != 0;
  // The bit covers the hooks called below. The selection fields are emptied before those hooks
  // run, so they see no selection.
  SetState((State() | mvstDeselecting) & ~(mvstSelecting | mvstDragging));
  SelStartDrawNo = -1;
  SelEndDrawNo = -1;
  SelStartOffs = 0;
  SelEndOffs = 0;
  FocusedItemNo = -1;
  if (InteractionOrNone().ChosenItem != nullptr && InteractionOrNone().ChosenItem != NewChosen) {
    ReleaseChosenMVData();
    Interaction().ChosenItem = nullptr;
  }
  if (Notify)
    DoSelectionChanged();
  if (!WasDeselecting)
    SetState(State() & ~mvstDeselecting);
}

void TCustomMVFormattedData::SelectAllDrawItems() {
  if (DrawItems.Empty())
    return;
  DoCaretMoved();
  DoDropSelection();
  ReleaseChosenMVData();
  // The bounds are complete before the two change hooks run. If the last draw item shows 5
  // characters the end offset is 6; for a non-text one it is 1.
  SelStartDrawNo = 0;
  SelStartOffs = GetDrawItemStartOffs(0);
  SelEndDrawNo = DrawItems.Count() - 1;
  SelEndOffs = GetDrawItemEndOffs(SelEndDrawNo);
  DoSelectionChanged();
  DoCurrentSelectionChanged();
}

int32_t TCustomMVFormattedData::GetDrawItemStartOffs(int32_t DrawNo) const {
  // A style number of 0 or more marks a text item, whose offsets count from 1. Other items have
  // just 0 before and 1 after them.
  return GetItemStyleNo(DrawItems[DrawNo]->ItemNo) >= 0 ? 1 : 0;
}

int32_t TCustomMVFormattedData::GetDrawItemEndOffs(int32_t DrawNo) const {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  return GetItemStyleNo(D.ItemNo) >= 0 ? D.CharCount + 1 : 1;
}

// Changes the items only. Later items move down by one index while the draw items keep their old
// numbers, so the layout has to be brought up to date afterwards.
void TCustomMVFormattedData::JoinItemWithNext(int32_t ItemNo) {
  CheckIndex(ItemNo);
  CheckIndex(ItemNo + 1);
  TCustomMVItemInfo* First = GetItem(ItemNo);
  TCustomMVItemInfo* Second = GetItem(ItemNo + 1);
  auto& Items = Entries();
  const bool SecondEmpty = Items[size_t(ItemNo + 1)].Text.empty();
  if (!SecondEmpty && (First->IsUnicode() != Second->IsUnicode() || Items[size_t(ItemNo)].Text.empty())) {
    // Texts of two encodings cannot be appended, and an empty first item must not lend its
    // style to the text: the second item stays and takes the first's place in the paragraph.
    Second->ItemOptions = uint8_t((Second->ItemOptions & ~(mvioSameAsPrev | mvioBR)) |
                                  (First->ItemOptions & (mvioSameAsPrev | mvioBR)));
    // The entry's pointer is null once the item is handed over, so the erase that follows frees
    // nothing twice.
    FreeItem(std::move(Items[size_t(ItemNo)].Item), false);
    Items.erase(Items.begin() + ItemNo);
    return;
  }
  // The first item keeps its own options and style here; an empty second item adds nothing and
  // just disappears.
  Items[size_t(ItemNo)].Text += Items[size_t(ItemNo + 1)].Text;
  FreeItem(std::move(Items[size_t(ItemNo + 1)].Item), false);
  Items.erase(Items.begin() + ItemNo + 1);
}

void TCustomMVFormattedData::MergeAdjacentTextItems() {
  // Going backwards keeps the indexes still to be visited valid and lets runs collapse: of items
  // 0, 1 and 2, 1 joins with 2, then 0 with the result. With fewer than two items the loop does
  // not run.
  for (int32_t I = GetItemCount() - 2; I >= 0; --I)
    if (CanMergeItems(I, GetItem(I), GetItem(I + 1), false))
      JoinItemWithNext(I);
}

void TCustomMVFormattedData::ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo,
                                          const std::string& Text) {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(GetAbsoluteRootData());
  // Document and ItemNo pass through unchanged, so the root learns which nested document the item
  // belongs to. At the root itself this does nothing.
  if (Root != nullptr && Root != this)
    Root->ShowItemHint(Document, ItemNo, Text);
}
