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

void TMVDrawLines::SetItem(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  FItems[size_t(Index)] = std::move(DrawItem);
}

void TMVDrawLines::Add(std::unique_ptr<TMVDrawLineInfo> DrawItem) { FItems.push_back(std::move(DrawItem)); }

void TMVDrawLines::Insert(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem) {
  if (FreeSlotCount > 0 && Index == FreeSlotStart) {
    FItems[size_t(Index)] = std::move(DrawItem);
    ++FreeSlotStart;
    --FreeSlotCount;
    return;
  }
  // An insert away from the reusable range keeps the range on the same slots.
  if (size_t(Index) < FItems.size())
    ++TailMoves;
  FItems.insert(FItems.begin() + Index, std::move(DrawItem));
  if (FreeSlotCount > 0 && Index <= FreeSlotStart)
    ++FreeSlotStart;
}

void TMVDrawLines::Delete(int32_t Index) {
  if (FreeSlotCount > 0 && Index == FreeSlotStart - 1) {
    FItems[size_t(Index)].reset();
    --FreeSlotStart;
    ++FreeSlotCount;
    return;
  }
  if (size_t(Index) + 1 < FItems.size())
    ++TailMoves;
  FItems.erase(FItems.begin() + Index);
  if (FreeSlotCount > 0 && Index < FreeSlotStart)
    --FreeSlotStart;
}

void TMVDrawLines::MarkForReuse(int32_t First, int32_t Last) {
  RemoveFreeSlots();  // one range at a time; the indexes stay valid as it lies elsewhere
  if (Last < First)
    return;
  for (int32_t I = First; I <= Last; ++I)
    FItems[size_t(I)].reset();
  FreeSlotStart = First;
  FreeSlotCount = Last - First + 1;
}

void TMVDrawLines::RemoveFreeSlots() {
  if (FreeSlotCount == 0)
    return;
  const auto Begin = FItems.begin() + FreeSlotStart;
  if (size_t(FreeSlotStart) + size_t(FreeSlotCount) < FItems.size())
    ++TailMoves;
  FItems.erase(Begin, Begin + FreeSlotCount);
  FreeSlotCount = 0;
}

void TMVDrawLines::MoveAppendedToFreeSlots(int32_t From, int32_t Index) {
  const int32_t Slots = FreeSlotCount > 0 && FreeSlotStart == Index ? FreeSlotCount : 0;
  From = std::min(From, Count());
  const int32_t Appended = Count() - From;
  const int32_t Filled = std::min(Slots, Appended);
  for (int32_t I = 0; I < Filled; ++I)
    FItems[size_t(Index + I)] = std::move(FItems[size_t(From + I)]);
  std::vector<std::unique_ptr<TMVDrawLineInfo>> Rest(std::make_move_iterator(FItems.begin() + From + Filled),
                                                     std::make_move_iterator(FItems.end()));
  FItems.resize(size_t(From));
  const bool HasTail = From > Index + Slots;
  if (Filled < Slots) {
    const auto Begin = FItems.begin() + Index + Filled;
    FItems.erase(Begin, Begin + (Slots - Filled));
  } else if (!Rest.empty()) {
    FItems.insert(FItems.begin() + Index + Slots, std::make_move_iterator(Rest.begin()),
                  std::make_move_iterator(Rest.end()));
  }
  if (HasTail && (Filled < Slots || !Rest.empty()))
    ++TailMoves;
  if (Slots > 0)
    FreeSlotCount = 0;
}

void TMVDrawLines::Clear() {
  FItems.clear();
  FreeSlotStart = -1;
  FreeSlotCount = 0;
}

std::string TMVDrawLines::GetDrawItemText(int32_t DrawNo, const TCustomMVData& Data) const {
  const TMVDrawLineInfo& D = *GetItem(DrawNo);
  return GetDrawItemSubText(DrawNo, Data, D.CharCount, 1);
}

std::string TMVDrawLines::GetDrawItemSubText(int32_t DrawNo, const TCustomMVData& Data, int32_t Count,
                                             int32_t Start) const {
  const TMVDrawLineInfo& D = *GetItem(DrawNo);
  if (D.FirstChar <= 0 || Start < 1 || Count <= 0 || Start > D.CharCount)
    return {};
  Count = std::min(Count, D.CharCount - Start + 1);
  const std::string& Text = Data.GetItemTextRaw(D.ItemNo);
  const size_t CharSize = (Data.GetItemOptions(D.ItemNo) & mvioUnicode) != 0 ? 2 : 1;
  const size_t From = size_t(int64_t(D.FirstChar) - 1 + Start - 1) * CharSize;
  if (From >= Text.size())
    return {};
  return Text.substr(From, size_t(Count) * CharSize);
}

// ---------------------------------------------------------------------------------------------
// TMVSelectingInfo

void TMVSelectingInfo::InitFocus(uint8_t Mode) {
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

bool TMVSelectingInfo::FocusCrossedAnchor(int32_t DrawNo, int32_t Offs) const {
  return (IsBeforeAnchorWord(DrawNo, Offs) && FocusOffs < Offs) ||
         (IsAfterAnchorWord(DrawNo, Offs) && Offs < FocusOffs);
}

// ---------------------------------------------------------------------------------------------
// TCustomMVFormattedData

TCustomMVFormattedData::TCustomMVFormattedData() = default;

TCustomMVFormattedData::~TCustomMVFormattedData() {
  // Only the draw items and hyperlink records go here: the margins ResetFormatting asks for are
  // answered by a derived class that no longer exists.
  DrawItems.Clear();
  Jumps.Clear();
  SelectingInfo.reset();
}

void TCustomMVFormattedData::AssignChosenMVData(TCustomMVFormattedData*, TCustomMVItemInfo* Item) {
  if (Item == ChosenItem)
    return;
  // The chosen item holds the selection now: this document's own goes.
  Deselect(Item, true);
  ChosenItem = Item;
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
  if (Root == nullptr || Root == this)
    return nullptr;
  return Root->GetFormatCanvas();
}

TMVStyle* TCustomMVFormattedData::GetStyle() const { return dynamic_cast<TMVStyle*>(GetMVStyle()); }

void TCustomMVFormattedData::ResetFormatting() {
  DrawItems.Clear();
  ClearHover();
  Jumps.Clear();
  NextJumpId = 0;
  CurrentItem = nullptr;
  CapturedItem = nullptr;
  ChosenItem = nullptr;
  LastVisibleCheckpoint = nullptr;
  HoverDrawNo = -1;
  SetState(State() & ~(mvstHover | mvstSelecting | mvstDragging));
  CaretDrawNo = -1;
  PressedDrawNo = -1;
  SelectingInfo.reset();
  LastFormattedItemNo = -1;
  DocumentHeight = GetTopMargin() + GetBottomMargin();
}

void TCustomMVFormattedData::Clear() {
  const bool WasClearing = (State() & mvstClearing) != 0;
  SetState(State() | mvstClearing);
  SoftPageBreaks.reset();
  Deselect(nullptr, true);
  ResetFormatting();
  TCustomMVData::Clear();
  if (!WasClearing)
    SetState(State() & ~mvstClearing);
}

void TCustomMVFormattedData::Deselect(TCustomMVItemInfo* NewChosen, bool Notify) {
  if ((State() & mvstNoDeselect) != 0)
    return;
  const bool WasDeselecting = (State() & mvstDeselecting) != 0;
  SetState((State() | mvstDeselecting) & ~(mvstSelecting | mvstDragging));
  SelStartDrawNo = -1;
  SelEndDrawNo = -1;
  SelStartOffs = 0;
  SelEndOffs = 0;
  FocusedItemNo = -1;
  if (ChosenItem != nullptr && ChosenItem != NewChosen) {
    ReleaseChosenMVData();
    ChosenItem = nullptr;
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
  SelStartDrawNo = 0;
  SelStartOffs = GetDrawItemStartOffs(0);
  SelEndDrawNo = DrawItems.Count() - 1;
  SelEndOffs = GetDrawItemEndOffs(SelEndDrawNo);
  DoSelectionChanged();
  DoCurrentSelectionChanged();
}

int32_t TCustomMVFormattedData::GetDrawItemStartOffs(int32_t DrawNo) const {
  return GetItemStyleNo(DrawItems[DrawNo]->ItemNo) >= 0 ? 1 : 0;
}

int32_t TCustomMVFormattedData::GetDrawItemEndOffs(int32_t DrawNo) const {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  return GetItemStyleNo(D.ItemNo) >= 0 ? D.CharCount + 1 : 1;
}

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
    FreeItem(std::move(Items[size_t(ItemNo)].Item), false);
    Items.erase(Items.begin() + ItemNo);
    return;
  }
  Items[size_t(ItemNo)].Text += Items[size_t(ItemNo + 1)].Text;
  FreeItem(std::move(Items[size_t(ItemNo + 1)].Item), false);
  Items.erase(Items.begin() + ItemNo + 1);
}

void TCustomMVFormattedData::MergeAdjacentTextItems() {
  for (int32_t I = GetItemCount() - 2; I >= 0; --I)
    if (CanMergeItems(I, GetItem(I), GetItem(I + 1), false))
      JoinItemWithNext(I);
}

void TCustomMVFormattedData::ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo,
                                          const std::string& Text) {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(GetAbsoluteRootData());
  if (Root != nullptr && Root != this)
    Root->ShowItemHint(Document, ItemNo, Text);
}
