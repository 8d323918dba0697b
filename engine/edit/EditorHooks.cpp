// What the editable document changes in the formatted data's selection, search, hyperlinks and
// dragging: the caret stands for an empty selection, a search goes on from the caret,
// hyperlinks are active in an editable editor only while asked, and a dragged selection may be
// moved.
#include <memory>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"

namespace {

// The editable data that keeps the drop caret for Data: its own in a root control, else its
// absolute root's; null when that is no editable data.
TMVEditMVData* DropCaretOwner(const TMVEditMVData& Data) {
  if ((Data.GetControlFlags() & mvflRoot) != 0)
    return const_cast<TMVEditMVData*>(&Data);
  TCustomMVData* Root = Data.GetAbsoluteRootData();
  return Root != &Data ? dynamic_cast<TMVEditMVData*>(Root) : nullptr;
}

// The first offset of an item: 1 before a text item's first character, 0 before a non-text one.
int32_t ItemStartOffset(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0;
}

}  // namespace

bool TMVEditMVData::CaretDrawPos(int32_t& DrawNo, int32_t& DrawOffs) const {
  DrawNo = -1;
  DrawOffs = -1;
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count()) return false;
  int32_t No = CaretDrawItem;
  if (CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count()) {
    const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
    if (Pos.DrawItemIndex >= 0 && Pos.DrawItemIndex < DrawItems.Count()) {
      No = Pos.DrawItemIndex;
      DrawOffs = Pos.CharOffset;
    }
  }
  // Draw items not laid out again since items went answer no caret.
  if (DrawItems[No]->ItemNo >= GetItemCount()) {
    DrawOffs = -1;
    return false;
  }
  DrawNo = No;
  return true;
}

void TMVEditMVData::GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffs, int32_t& EndOffs,
                                           bool Normalize) const {
  TMVControlData::GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, Normalize);
  if (StartNo >= 0 && EndNo >= 0) return;
  // Only a caret whose positions are built stands for a selection.
  if (!CaretDrawPos(StartNo, StartOffs) || StartOffs < 0) StartNo = StartOffs = -1;
  EndNo = StartNo;
  EndOffs = StartOffs;
}

void TMVEditMVData::GetSearchStartPos(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs) {
  const int32_t CaretItemNo = FromStart ? -1 : GetCaretItemNo();
  if (CaretItemNo < 0) {
    TMVControlData::GetSearchStartPos(Down, FromStart, ItemNo, Offs);
    return;
  }
  ItemNo = CaretItemNo;
  Offs = GetCaretOffset();
  // From an item's edge the search goes on in the neighbouring item, where there is one.
  if (Down && Offs >= GetItemEndOffset(ItemNo) && ItemNo + 1 < GetItemCount()) {
    ++ItemNo;
    Offs = ItemStartOffset(*this, ItemNo);
  } else if (!Down && Offs <= ItemStartOffset(*this, ItemNo) && ItemNo > 0) {
    --ItemNo;
    Offs = GetItemEndOffset(ItemNo);
  }
}

void TMVEditMVData::SelectItemRange(int32_t ItemNo, int32_t Offs, int32_t Length, bool Backward) {
  TMVControlData::SelectItemRange(ItemNo, Offs, Length, Backward);
  // The caret goes to the moving end and is scrolled into view with the found text.
  AfterSelectionChanged(true);
}

// --- Hypertext jumps ---------------------------------------------------------------------------

bool TMVEditMVData::HasNestedSelection() const {
  // A cell edited in place does not count: this document's jump list takes in the cell
  // editor's hyperlinks.
  return InteractionOrNone().ChosenItem != nullptr ||
         (GetSelectionSubData() != nullptr &&
          const_cast<TMVEditMVData*>(this)->GetInplaceEditor() == nullptr);
}

void TMVEditMVData::BuildJumpList() {
  Jumps.Clear();
  TMVStyle* Style = GetStyle();
  for (int32_t DrawNo = 0; DrawNo < DrawItems.Count(); ++DrawNo) {
    const TMVDrawLineInfo& DrawItem = *DrawItems[DrawNo];
    if (DrawItem.ItemNo < 0 || DrawItem.ItemNo >= GetItemCount()) continue;
    const TCustomMVItemInfo& Item = *GetItem(DrawItem.ItemNo);
    if (!Item.GetBoolPropertyWithStyle(mvsqHyperlink, Style)) continue;
    auto Jump = std::make_unique<TMVJumpInfo>();
    Jump->MVData = this;
    Jump->Left = DrawItem.Left;
    Jump->Top = DrawItem.Top;
    Jump->Width = DrawItem.Width;
    Jump->Height = DrawItem.Height;
    Jump->Id = Item.JumpId;
    Jump->DrawItemNo = DrawNo;
    const bool TextStyled = Style != nullptr && Item.StyleNo >= 0 && Item.StyleNo < Style->TextStyles().Count();
    Jump->Cursor = TextStyled ? Style->TextStyles().Items(Item.StyleNo)->JumpCursor() : Item.GetHypertextCursor();
    Jumps.Add(std::move(Jump));
  }
}

void TMVEditMVData::ActivateJumps(bool Force) {
  if ((!Force && IsReadOnly()) || HasNestedSelection()) return;
  BuildJumpList();
  SetControlFlags(uint16_t(GetControlFlags() | mvflBuildJumps));
  Interaction().HoverJumpId = -1;
  Invalidate();
}

void TMVEditMVData::DeactivateJumps() {
  if (IsReadOnly() || HasNestedSelection() || (GetControlFlags() & mvflBuildJumps) == 0) return;
  Jumps.Clear();
  SetControlFlags(uint16_t(GetControlFlags() & ~mvflBuildJumps));
  Interaction().HoverJumpId = -1;
  if (CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count()) UpdateCaret(false, true, false);
  CheckItemResizer();
  Invalidate();
}

bool TMVEditMVData::SaveWithActiveJumps(const std::function<bool()>& Write) {
  if ((GetControlFlags() & mvflEditor) == 0) return Write();
  ActivateJumps(false);
  struct TDeactivate {
    TMVEditMVData& Data;
    ~TDeactivate() { Data.DeactivateJumps(); }
  } Deactivate{*this};
  return Write();
}

// --- Caret moves -------------------------------------------------------------------------------

void TMVEditMVData::DoCaretMoved() {
  // The word left behind may have been changed: the viewer checks it again, in the innermost
  // document being edited.
  auto* Inner = dynamic_cast<TMVEditMVData*>(GetSelectionSubData());
  TMVEditMVData& Edited = Inner != nullptr ? *Inner : *this;
  int32_t DrawNo = -1, DrawOffs = -1;
  if (Edited.CaretDrawPos(DrawNo, DrawOffs)) RecheckModifiedWord(Edited, Edited.DrawItems[DrawNo]->ItemNo);
}

bool TMVEditMVData::GetCaretClientPos(int32_t& X, int32_t& Y) {
  X = Y = 0;
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count() || CaretPosIndex < 0 ||
      CaretPosIndex >= CaretPositions.Count())
    return false;
  const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
  X = Pos.CaretX + Pos.EdgeShift - GetHScrollPos() - 1;
  Y = DrawItems[CaretDrawItem]->Top - GetVScrollPos() - 1;
  return true;
}

// --- Dragging ---------------------------------------------------------------------------------

TMVDragDropCaretInfo* TMVEditMVData::GetDragDropCaretInfo() {
  TMVEditMVData* Owner = DropCaretOwner(*this);
  return Owner != nullptr ? Owner->DropCaret.get() : nullptr;
}

bool TMVEditMVData::IsDragDropCaretShown() const {
  const TMVEditMVData* Owner = DropCaretOwner(*this);
  return Owner != nullptr && Owner->DropCaret != nullptr;
}

TMVDragDropCaretInfo* TMVEditMVData::AcquireDragDropCaret() {
  TMVEditMVData* Owner = DropCaretOwner(*this);
  if (Owner == nullptr)
    return nullptr;
  if (!Owner->DropCaret)
    Owner->DropCaret = std::make_unique<TMVDragDropCaretInfo>();
  ++Owner->DropCaret->UseCount;
  return Owner->DropCaret.get();
}

void TMVEditMVData::ReleaseDragDropCaret() {
  TMVEditMVData* Owner = DropCaretOwner(*this);
  if (Owner == nullptr || !Owner->DropCaret)
    return;
  if (--Owner->DropCaret->UseCount <= 0)
    Owner->DropCaret.reset();
}

bool TMVEditMVData::InitDragging(int32_t& Effects) {
  if (!TMVControlData::InitDragging(Effects))
    return false;
  const uint16_t Flags = GetControlFlags();
  const bool MayChange = !IsReadOnly() || (Flags & mvflDropIntoReadOnly) != 0;
  if ((Flags & mvflRoot) != 0 && MayChange && CanDeleteSelection())
    Effects |= 2;
  return true;
}

void TMVEditMVData::DoneDragging(bool Moved) {
  TMVControlData::DoneDragging(Moved);
  // A target may report a move that was not offered: what may not be deleted stays.
  if (Moved && CanDeleteSelection())
    DeleteDraggedSelection();
}

void TMVEditMVData::DeleteDraggedSelection() { mvx::DeleteSelectionWithUndo(*this); }
