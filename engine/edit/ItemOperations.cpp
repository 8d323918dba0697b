// Resizing pictures and controls (by the handles or from code), keeping controls in place, the
// layout after a direct item change, a page break at the caret and the word at the caret.
#include <algorithm>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ItemResizer.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ItemInfo.h"

namespace {
// Undo group types.
constexpr int32_t UndoPageBreak = 5;
constexpr int32_t UndoItemProperty = 13;

// Caret offsets in a text item (style 0 or higher) run from 1 to its length plus 1, while other
// items have just 0 in front and 1 behind. A text of five characters spans 1 to 6, a picture 0 to
// 1.
int32_t OffsBefore(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0; }
int32_t OffsAfter(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItemStyleNo(ItemNo) >= 0 ? Data.GetItemLength(ItemNo) + 1 : 1;
}
bool IsRectItem(const TCustomMVItemInfo& Item) { return dynamic_cast<const TMVRectItemInfo*>(&Item) != nullptr; }

// The editor control showing Data; null for data without one.
TCustomMarrowViewEdit* OwningEditor(const TMVEditMVData& Data) {
  // Two casts can fail: the data may not belong to a view, or its view may be one that does not
  // edit. Callers must handle null in both cases.
  const auto* Viewed = dynamic_cast<const TMarrowViewMVData*>(&Data);
  return Viewed != nullptr ? dynamic_cast<TCustomMarrowViewEdit*>(&Viewed->MarrowView()) : nullptr;
}

// The selection from (StartNo, StartOffs) to (EndNo, EndOffs) with the caret at its end.
void SelectWithCaretAtEnd(TMVEditMVData& Data, int32_t StartNo, int32_t StartOffs, int32_t EndNo, int32_t EndOffs) {
  Data.SetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs);
  int32_t DrawNo = -1, DrawOffs = 0;
  Data.ItemPosToDrawItemPos(EndNo, EndOffs, DrawNo, DrawOffs);
  Data.CaretDrawItem = DrawNo;
  Data.BuildCaretPositions(DrawOffs - 2);
}
}  // namespace

// The delete stands here, where TMVItemResizer is a complete type. Deleting through a mere forward
// declaration would not run the destructor properly.
void TMVEditMVData::TItemResizerDeleter::operator()(TMVItemResizer* Resizer) const { delete Resizer; }

// --- The resizer ------------------------------------------------------------------------------

int32_t TMVEditMVData::GetSelectedWholeItem() const {
  auto& Self = const_cast<TMVEditMVData&>(*this);
  if (!Self.SelectionExists(false, false))
    return -1;
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  if (StartNo < 0 || EndNo < 0 || StartNo >= GetItemCount() || EndNo >= GetItemCount())
    return -1;
  // A start behind the last character of an item means the same place as the front of the next
  // one. With the text "abc" as item 0 and a picture as item 1, a selection from (0, 4) becomes
  // one from (1, 0), so the picture still counts as wholly selected.
  if (StartOffs >= OffsAfter(*this, StartNo)) {
    if (++StartNo >= GetItemCount())
      return -1;
    StartOffs = OffsBefore(*this, StartNo);
  }
  // The end is treated the other way round: at the front of an item it moves back behind the
  // previous one, so (2, 1) after a picture at item 1 becomes (1, 1).
  if (EndOffs <= OffsBefore(*this, EndNo)) {
    if (--EndNo < 0)
      return -1;
    EndOffs = OffsAfter(*this, EndNo);
  }
  const bool Whole = StartNo == EndNo && StartOffs == OffsBefore(*this, StartNo) && EndOffs == OffsAfter(*this, EndNo);
  return Whole ? StartNo : -1;
}

int32_t TMVEditMVData::GetResizableDrawItem() const {
  const int32_t ItemNo = GetSelectedWholeItem();
  // Text items are refused here even when they are selected whole.
  if (ItemNo < 0 || GetItemStyleNo(ItemNo) >= 0 || !GetItem(ItemNo)->GetBoolProperty(mviqResizable))
    return -1;
  return FindItemFirstDrawItem(ItemNo);
}

bool TMVEditMVData::NoImageResize() {
  const TCustomMarrowViewEdit* Editor = OwningEditor(*this);
  return Editor != nullptr && Editor->EditorOptions().Contains(mvoNoImageResize);
}

// The flag is read from the root editor, so a nested editor follows the setting of the outermost
// one.
bool TMVEditMVData::ResizesWhenReadOnly() {
  TCustomMarrowViewEdit* Editor = OwningEditor(*this);
  return Editor != nullptr && (Editor->GetRootEditor().ViewerFlags() & mvflDropIntoReadOnly) != 0;
}

// Drops the present resizer and, if the selection is still one resizable item, makes a new one at
// once. It therefore serves as a refresh after changes of selection or layout. A drag in progress
// is lost, because the new resizer starts with Dragging false.
void TMVEditMVData::CloseItemResizer() {
  // During formatting the draw items are in flux, so the old resizer stays until CheckItemResizer
  // compares it with the finished layout.
  if ((State() & mvstFormatting) != 0)
    return;
  ItemResizer.reset();
  if ((IsReadOnly() && !ResizesWhenReadOnly()) || NoImageResize())
    return;
  const int32_t DrawNo = GetResizableDrawItem();
  if (DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  TMVDrawLineInfo& DrawItem = *DrawItems[DrawNo];
  if (IsItemParaReadOnly(DrawItem.ItemNo))
    return;
  TCustomMVItemInfo& Item = *GetItem(DrawItem.ItemNo);
  ItemResizer.reset(new TMVItemResizer(DrawItem, DrawNo, Item));
  // Without this property HandlesOutside keeps its default of 0, which puts the handles inside the
  // edges.
  if (Item.GetBoolProperty(mviqHandlesOutside))
    ItemResizer->HandlesOutside = 1;
}

void TMVEditMVData::CheckItemResizer() {
  if (ItemResizer == nullptr)
    return;
  // A layout made since may have put another draw item, or another item, where the old were.
  const int32_t DrawNo = ItemResizer->DrawItemNo, ItemNo = ItemResizer->ItemNo;
  // The resizer's own pointers are only compared, not followed, since they may name objects the
  // new layout has freed. The range test must come before the indexing.
  const bool Same = DrawNo >= 0 && DrawNo < DrawItems.Count() && DrawItems[DrawNo] == ItemResizer->DrawItem &&
                    DrawItems[DrawNo]->ItemNo == ItemNo && ItemNo < GetItemCount() &&
                    GetItem(ItemNo) == ItemResizer->Item;
  if (!Same)
    CloseItemResizer();
}

void TMVEditMVData::DoSelectionChanged(bool CaretMayMove) {
  // A selection made with the mouse takes the caret to where the pointer left it.
  if (CaretMayMove && SelEndDrawNo >= 0) {
    MoveCaretToSelectionEnd();
    UpdateCaret(false, false, false);
  }
  // A repaint is needed when handles have to vanish as well as when they have to appear, so the
  // state before the refresh is kept.
  const bool Had = ItemResizer != nullptr;
  CloseItemResizer();
  if (Had || ItemResizer != nullptr)
    Invalidate();
}

void TMVEditMVData::AfterMouseSelection() {
  TMVControlData::AfterMouseSelection();
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  // Only a click that left the selection empty goes on. A range chosen by dragging is kept, and
  // the hover number is checked before it is used as an index.
  if (StartNo != EndNo || StartOffs != EndOffs || InteractionOrNone().HoverDrawNo < 0 ||
      InteractionOrNone().HoverDrawNo >= DrawItems.Count())
    return;
  const int32_t ItemNo = DrawItems[InteractionOrNone().HoverDrawNo]->ItemNo;
  // A click on a resizable item selects it from 0 to 1, which is the extent GetSelectedWholeItem
  // looks for.
  if (GetItemStyleNo(ItemNo) < 0 && GetItem(ItemNo)->GetBoolProperty(mviqResizable))
    SelectWithCaretAtEnd(*this, ItemNo, 0, ItemNo, 1);
}

bool TMVEditMVData::IsOverResizeHandle(int32_t X, int32_t Y, uint8_t& Handle) {
  CheckItemResizer();
  // HitTest writes a TMVResizeHandle while the caller passes a byte, hence the local. Handle stays
  // untouched when no handle is hit.
  TMVResizeHandle Hit = mvrhTopLeft;
  if (ItemResizer == nullptr || !ItemResizer->HitTest(X, Y, Hit, GetHScrollPos(), GetVScrollPos()))
    return false;
  Handle = Hit;
  return true;
}

void TMVEditMVData::AfterPaint(TCanvas& Canvas, int32_t XShift, int32_t LastDrawNo, int32_t FirstDrawNo,
                               int32_t YShift) {
  // The base class paints first so that the handles end up on top of its output.
  TMVControlData::AfterPaint(Canvas, XShift, LastDrawNo, FirstDrawNo, YShift);
  DrawAfterPaint(Canvas, XShift, YShift);
}

void TMVEditMVData::DrawAfterPaint(TCanvas& Canvas, int32_t XShift, int32_t YShift) {
  CheckItemResizer();
  if (ItemResizer != nullptr)
    ItemResizer->DrawHandles(Canvas, XShift, YShift);
}

// --- Mouse ------------------------------------------------------------------------------------

void TMVEditMVData::MouseDown(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) {
  CheckItemResizer();
  // A press of button 0 on a handle is used up here. The base class does not see it, so it cannot
  // change the selection that the resizer depends on.
  if (Button == 0 && ItemResizer != nullptr && ItemResizer->StartDrag(X, Y, GetHScrollPos(), GetVScrollPos())) {
    MoveXorDrawing(X, Y);
    SetCursor(mvx::CursorCross);
    return;
  }
  TMVControlData::MouseDown(Button, Shift, X, Y);
}

int32_t TMVEditMVData::MouseMove(TMVShiftState Shift, int32_t X, int32_t Y) {
  // If the layout has changed since the press, this replaces the resizer and the drag ends, which
  // sends the move down the ordinary path.
  CheckItemResizer();
  if (ItemResizer != nullptr && ItemResizer->Dragging) {
    // The old band must be erased before DragTo changes NewRect. It is drawn by inversion, so only
    // the same rectangle drawn again removes it.
    ClearXorDrawing();
    ItemResizer->DragTo(Shift, X, Y, GetHScrollPos(), GetVScrollPos());
    MoveXorDrawing(X, Y);
    return 0;
  }
  uint8_t Handle = 0;
  if (IsOverResizeHandle(X, Y, Handle)) {
    SetCursor(TMVItemResizer::GetHandleCursor(TMVResizeHandle(Handle)));
    return 0;
  }
  return TMVControlData::MouseMove(Shift, X, Y);
}

void TMVEditMVData::MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) {
  // After a cancelled drag the button is still down. Its release is swallowed here so that the
  // base class does not take it for the end of a click.
  if (ItemResizer == nullptr || !(ItemResizer->Dragging || ItemResizer->Cancelled)) {
    TMVControlData::MouseUp(Button, Shift, X, Y);
    return;
  }
  // EndDrag clears both flags, so Dragging is read first. The band is also erased before EndDrag,
  // because ToggleXorDrawing picks the band by that flag.
  const bool Dragged = ItemResizer->Dragging;
  ClearXorDrawing();
  ItemResizer->EndDrag();
  if (!Dragged)
    return;
  SetCursor(GetNormalCursor());
  // The numbers go by value, which matters because the reformatting inside ResizeItem may replace
  // the resizer they came from.
  ResizeItem(ItemResizer->ItemNo, ItemResizer->ItemWidth, ItemResizer->ItemHeight);
}

void TMVEditMVData::ToggleXorDrawing() {
  if (ItemResizer == nullptr || !ItemResizer->Dragging) {
    TMVControlData::ToggleXorDrawing();
    return;
  }
  if (TCanvas* Canvas = GetFormatCanvas(); Canvas != nullptr)
    ItemResizer->DrawDragRect(*Canvas, GetHScrollPos(), GetVScrollPos());
  // One call shows the band and the next hides it, and this flag records which state holds.
  Interaction().XorDrawingShown = InteractionOrNone().XorDrawingShown != 0 ? 0 : 1;
}

bool TMVEditMVData::CancelItemResize() {
  if (ItemResizer == nullptr || !ItemResizer->Dragging)
    return false;
  // Erasing has to happen while Dragging is still true. The resizer then stays alive with
  // Cancelled set until MouseUp has consumed the release.
  ClearXorDrawing();
  ItemResizer->CancelDrag();
  SetCursor(GetNormalCursor());
  return true;
}

// --- Applying a size --------------------------------------------------------------------------

void TMVEditMVData::ResizeItem(int32_t ItemNo, int32_t Width, int32_t Height) {
  CheckIndex(ItemNo);
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  // The size handed in covers the whole draw item, but the stored size is that of the content. A
  // width of 110 with a horizontal spacing of 5 is stored as 100.
  if (IsRectItem(Item)) {
    Width -= 2 * Item.GetSpacingX();
    Height -= 2 * Item.GetSpacingY();
  }
  // Large spacing can push the result to zero or below, so at least one pixel is kept.
  Width = std::max(Width, 1);
  Height = std::max(Height, 1);
  if (!EditorAllowsChange())
    return;
  // Height and width are two separate property changes, and the group makes them one undo step.
  BeginUndoGroup(UndoItemProperty, true);
  SetUndoGroupMode(true);
  if (dynamic_cast<TMVControlItemInfo*>(&Item) != nullptr) {
    UndoableResizeControl(ItemNo, Width, true, Height);
  } else {
    int32_t OldWidth = 0;
    // The width must be measured before the properties change, as ReformatChangedItem compares it
    // with the width afterwards.
    MeasureItemParaWidth(ItemNo, OldWidth);
    UndoableSetExtraIntProperty(ItemNo, mvepImageHeight, Height);
    UndoableSetExtraIntProperty(ItemNo, mvepImageWidth, Width);
    ReformatChangedItem(ItemNo, OldWidth);
  }
  SetUndoGroupMode(false);
  Change(true);
  if (TCustomMarrowViewEdit* Editor = OwningEditor(*this); Editor != nullptr) {
    // The event belongs to the root editor, but it receives this data, so the item number must be
    // read against this data and not the root's.
    TCustomMarrowViewEdit& Root = Editor->GetRootEditor();
    if (Root.OnItemResize)
      Root.OnItemResize(Root, *this, ItemNo, -1, -1);
  }
}

// --- Control items ----------------------------------------------------------------------------

void TMVEditMVData::AdjustControlItem(int32_t ItemNo) {
  // The class check makes the static_cast on the next line valid.
  CheckItemClass(ItemNo, TMVControlItemInfo::ClassInfo);
  IMVControl* Control = static_cast<TMVControlItemInfo*>(GetItem(ItemNo))->Control.get();
  const int32_t DrawNo = FindItemFirstDrawItem(ItemNo);
  // An item that is not laid out has nothing to adjust. The control in ControlBeingResized is left
  // out so that its resize does not start another layout from here.
  if (Control == nullptr || DrawNo < 0 || Control == ControlBeingResized)
    return;
  const TMVDrawLineInfo& DrawItem = *DrawItems[DrawNo];
  // A control's draw item has a margin of one pixel on each side: a control of 80 by 20 sits in a
  // draw item of 82 by 22.
  if (DrawItem.Width == Control->Width() + 2 && DrawItem.Height == Control->Height() + 2) {
    // Only the place changed: the control goes back inside its draw item's margin.
    Control->SetLeft(DrawItem.Left - GetHScrollPos() + 1);
    Control->SetTop(DrawItem.Top - GetVScrollPos() + 1);
  } else {
    // The draw item still has the former size, so its width less the margin gives the old control
    // width. DrawItem must not be used after this call, since the layout may have replaced it.
    ReformatAfterControlResize(ItemNo, DrawItem.Width - 2, Control->Width());
  }
  CloseItemResizer();
}

void TMVEditMVData::ReformatAfterControlResize(int32_t ItemNo, int32_t OldWidth, int32_t NewWidth) {
  bool Full = false;
  if (OldWidth != NewWidth) {
    int32_t ParaWidth = 0;
    MeasureItemParaWidth(ItemNo, ParaWidth);
    // The control already has its new width, so the paragraph's former width is worked out
    // backwards. With 500 measured now and a control grown from 80 to 200, it is taken as 380. If
    // either width reaches the document's, the whole document is formatted.
    const int32_t FormerWidth = ParaWidth + OldWidth - NewWidth;
    Full = FormerWidth >= DocumentWidth || ParaWidth >= DocumentWidth;
  }
  ReformatAndRestoreCaret(Full, true, true, ItemNo, false);
}

// --- Direct item changes ----------------------------------------------------------------------

void TMVEditMVData::MeasureItemParaWidth(int32_t ItemNo, int32_t& Width) {
  Width = 0;
  TCanvas* Canvas = GetFormatCanvas();
  if (Canvas == nullptr)
    return;
  // The paragraph's width is the largest minimum width among its items, from the one that starts
  // it to its last. Without a canvas the answer is 0.
  int32_t First = ItemNo;
  while (First > 0 && !GetItem(First)->StartsParagraph())
    --First;
  const int32_t Last = GetParaLastItem(ItemNo);
  for (int32_t I = First; I <= Last; ++I)
    Width = std::max(Width, GetItemMinWidth(I, nullptr, *Canvas));
}

void TMVEditMVData::ReformatChangedItem(int32_t ItemNo, int32_t OldWidth) {
  int32_t NewWidth = 0;
  MeasureItemParaWidth(ItemNo, NewWidth);
  // Only a paragraph that reached the document width, or now exceeds it, can alter that width. At
  // a document width of 600, going from 300 to 500 reformats one paragraph, while 600 to 400 or
  // 300 to 700 formats everything.
  const bool Full = NewWidth != OldWidth && (OldWidth >= DocumentWidth || NewWidth > DocumentWidth);
  ReformatAndRestoreCaret(Full, true, true, ItemNo, false);
}

void TMVEditMVData::ReformatAndRestoreCaret(bool FullFormat, bool KeepLayout, bool Update, int32_t ItemNo,
                                            bool Flag) {
  if (DrawItems.Empty() || GetFormatCanvas() == nullptr)
    return;
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  // The selection is saved as item numbers and offsets, because draw item numbers do not survive a
  // new layout.
  GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  if (FullFormat) {
    // The caret positions name draw items of the old layout.
    CaretPositions.Clear();
    CaretPosIndex = -1;
    FormatDocument(KeepLayout, true, Flag, false, false, GetFormatCanvas(), 0, false);
  } else {
    // The caret's line when the caret stands on the item. The caret's item number alone does not
    // tell: while a table is chosen it answers the table's, whatever draw item the caret kept.
    const bool CaretOnItem = CaretDrawItem >= 0 && CaretDrawItem < DrawItems.Count() &&
                             DrawItems[CaretDrawItem]->ItemNo == ItemNo;
    const int32_t DrawNo = CaretOnItem ? CaretDrawItem : FindItemFirstDrawItem(ItemNo);
    if (DrawNo >= 0)
      ReformatParasOfRange(DrawNo, DrawNo, 0, false);
  }
  if (StartNo >= 0 && EndNo >= 0 && StartNo < GetItemCount() && EndNo < GetItemCount())
    SelectWithCaretAtEnd(*this, StartNo, StartOffs, EndNo, EndOffs);
  UpdateCaret(Update, true, false);
  // The resizer borrows a draw item that the layout may have replaced.
  CloseItemResizer();
  if (Update)
    Invalidate();
}

// --- Page break at the caret ------------------------------------------------------------------

void TMVEditMVData::InsertPageBreakAtCaret() {
  // The order counts: nothing is deleted unless a change is allowed, and the caret item is read
  // only after the deletion.
  if (!EditorAllowsChange() || !DeleteSelection() || GetCaretItemNo() < 0)
    return;
  BeginUndoGroup(UndoPageBreak, true);
  SetUndoGroupMode(true);
  int32_t ItemNo = GetCaretItemNo();
  const int32_t Offs = GetCaretOffset();
  // A page break is set on the item that starts a paragraph. With the caret inside an item, or on
  // one that continues a paragraph, a paragraph break comes first. In "abc" offset 1 needs none
  // for being inside, offset 2 does. An item right after a list marker counts as a start.
  const bool Inside = Offs > OffsBefore(*this, ItemNo);
  const bool ContinuesPara = GetItem(ItemNo)->GetSameLineFlag() && !IsListMarkerItem(ItemNo - 1);
  if ((Inside || ContinuesPara) && InsertParagraphBreak(false, false))
    ItemNo = GetCaretItemNo();
  // This is read before the next call clears the line break. If there was one, the paragraph has
  // to be laid out again.
  const bool WasLineBreak = GetItem(ItemNo)->GetNewLineFlag();
  bool Full = false;
  UndoableSetLineBreak(ItemNo, false, Full);
  UndoableSetPageBreak(ItemNo, true);
  if (WasLineBreak)
    ReformatAndRestoreCaret(Full, true, false, ItemNo, false);
  SetUndoGroupMode(false);
  Invalidate();
  Change(true);
}

// --- The word at the caret --------------------------------------------------------------------

void TMVEditMVData::SelectWordAtCaret() {
  const int32_t ItemNo = GetCaretItemNo();
  if (ItemNo < 0 || !IsTextItem(ItemNo))
    return;
  const std::string& Text = GetItemTextRaw(ItemNo);
  const int32_t Length = GetItemLength(ItemNo);
  const uint8_t Options = GetItem(ItemNo)->ItemOptions;
  // From here on offsets count characters from 1, and Length + 1 is the place behind the last.
  const int32_t Offs = std::clamp(GetCaretOffset(), 1, Length + 1);
  // End stops on the first delimiter and Start just after the previous one. In "one two" with the
  // caret at 6 they become 8 and 5, which selects "two". Between two delimiters both stay put and
  // the selection is empty. The search does not leave the item.
  int32_t End = Offs;
  while (End <= Length && !IsDelimiterAt(Text, End, Options))
    ++End;
  int32_t Start = Offs;
  while (Start > 1 && !IsDelimiterAt(Text, Start - 1, Options))
    --Start;
  SelectWithCaretAtEnd(*this, ItemNo, Start, ItemNo, End);
  UpdateCaret(false, true, false);
  Invalidate();
}
