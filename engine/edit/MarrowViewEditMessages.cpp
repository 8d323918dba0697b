// The editing control's window messages and standard actions, its clipboard operations (through
// the paste object) and drag and drop (through the drop object), and the update bracket.
#include "engine/edit/MarrowViewEdit.h"

#include "engine/edit/MarrowViewEditData.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"

namespace {
// Dragging within this many pixels of the top or bottom edge scrolls the view.
constexpr int32_t DragScrollMargin = 20;
}  // namespace

// --- Posted messages ---

void TCustomMarrowViewEdit::HandleMessage(TControlMessage& Message) {
  switch (Message.Msg) {
  case WM_MVUNDOAFTERCLOSE:
  case WM_MVREDOAFTERCLOSE:
    // The inplace editor is closed before the undo or redo runs, so the operation finds no cell
    // editor open on this document.
    DestroyInplaceEditor();
    Message.Msg == WM_MVUNDOAFTERCLOSE ? Undo() : Redo();
    return;
  case WM_MVCELLUNDO:
    Undo();
    return;
  case WM_MVCELLREDO:
    Redo();
    return;
  case WM_MVFREEEDITOR:
    // The parent may be something other than a scroller, or may hold a different inplace editor by
    // the time the message arrives, so it is told to destroy its editor only while that is still
    // this one. The call can end this object's life: no member may be used after it.
    if (auto* Owner = dynamic_cast<TMVScroller*>(Parent()); Owner != nullptr && Owner->GetInplaceEditor() == this)
      Owner->DestroyInplaceEditor();
    return;
  default:
    break;
  }
  TCustomMarrowView::HandleMessage(Message);
}

void TCustomMarrowViewEdit::DestroyWnd() {
  // The timer must stop while the window still exists, or it could fire for a caret whose window
  // is gone.
  StopCustomCaretTimer();
  TCustomMarrowView::DestroyWnd();
}

void TCustomMarrowViewEdit::AfterScroll() {
  HideCustomCaret();
  TCustomMarrowView::AfterScroll();
}

// --- The edit protocol ---

int32_t TCustomMarrowViewEdit::WMUndo() {
  // The answer is taken before Undo, which uses up what it reports on. With a single group to
  // undo, asking afterwards would give 0 for an undo that did take place.
  const int32_t Result = GetUndoType() != 0 ? 1 : 0;
  Undo();
  return Result;
}

int32_t TCustomMarrowViewEdit::EMRedo() {
  if (GetRedoType() == 0)
    return 0;
  Redo();
  return 1;
}

int32_t TCustomMarrowViewEdit::EMCanPaste(uint32_t Format) { return ReadOnly() ? 0 : FPaste->EMCanPaste(Format); }

// --- Clipboard ---

bool TCustomMarrowViewEdit::CanPaste() { return FPaste->CanPaste(); }

bool TCustomMarrowViewEdit::CanPasteMVF() { return FPaste->CanPasteMVF(); }

bool TCustomMarrowViewEdit::CanPasteRTF() { return FPaste->CanPasteRTF(); }

void TCustomMarrowViewEdit::Paste() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    Nested->Paste();
  else
    FPaste->Paste();
}

bool TCustomMarrowViewEdit::PasteMVF() { return FPaste->PasteMVF(); }

bool TCustomMarrowViewEdit::PasteRTF() { return FPaste->PasteRTF(); }

bool TCustomMarrowViewEdit::PasteText() { return FPaste->PasteText(); }

bool TCustomMarrowViewEdit::PasteUnicodeText() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->PasteUnicodeText();
  return FPaste->PasteUnicodeText();
}

bool TCustomMarrowViewEdit::CutToClipboard() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->CutToClipboard();
  return FPaste->CutToClipboard();
}

// --- Drag and drop ---

bool TCustomMarrowViewEdit::OleCanAcceptFormat(const std::string& Format) {
  return FDragDrop->AcceptsMimeFormat(Format);
}

// Turns a point of the client area into document coordinates by adding the scroll position: a
// client Y of 20 in a view scrolled down by 300 becomes 320.
TPoint TCustomMarrowViewEdit::ClientToDocument(TPoint Point) {
  return TPoint{Point.X + MVData().GetHScrollPos(), Point.Y + MVData().GetVScrollPos()};
}

bool TCustomMarrowViewEdit::OleDragEnter(int32_t X, int32_t Y) {
  if (Style() == nullptr)
    return false;
  // The flag is copied at every enter, so a change of the viewer's flags takes effect with the
  // next drag. It is also what lets a read-only editor accept the drag below.
  FDragDrop->DropIntoReadOnly = (ViewerFlags() & mvflDropIntoReadOnly) != 0;
  if (ReadOnly() && !FDragDrop->DropIntoReadOnly)
    return false;
  // The drop caret has to exist before OleDragOver, which returns false without one. Its result is
  // ignored here: a drag may enter at a point where nothing can be dropped and move on to one
  // where it can.
  EditData().AcquireDragDropCaret();
  OleDragOver(X, Y);
  UpdateInnermostCaret(false);
  return true;
}

// Moves the view by one scroll position per call, so scrolling goes on only as long as calls keep
// coming. In a client area 200 high, a Y of 19 scrolls up and 181 scrolls down, while 20 to 180
// leave the view alone. The test of VPos keeps the position from going below zero.
void TCustomMarrowViewEdit::AutoScrollForDrag(int32_t Y) {
  if (Y < DragScrollMargin && VPos() > 0)
    SetVPos(VPos() - 1, true);
  else if (Y > ClientHeight() - DragScrollMargin)
    SetVPos(VPos() + 1, true);
}

bool TCustomMarrowViewEdit::OleDragOver(int32_t X, int32_t Y) {
  // Scrolling comes first so that the caret is placed against the view as it stands after the
  // scroll.
  AutoScrollForDrag(Y);
  TMVEditMVData& Data = EditData();
  if (Data.GetDragDropCaretInfo() == nullptr)
    return false;
  Data.MoveDragDropCaret(X, Y);
  // The caret's record is fetched again after the move. The insertion check goes to the data named
  // in that record, not to this editor's document, because ItemNo and Offs count within that data.
  const TMVDragDropCaretInfo* Caret = Data.GetDragDropCaretInfo();
  return Caret != nullptr && Caret->MVData != nullptr && Caret->ItemNo >= 0 &&
         Caret->MVData->CanInsertAt(Caret->ItemNo, Caret->Offs);
}

uint32_t TCustomMarrowViewEdit::DoOleDragEnter(const TDragData& Data, TShiftState Shift, TPoint Point,
                                               uint32_t Effects) {
  const TMVMimeDragData Dropped(Data);
  // The formats are remembered because DoOleDragOver is given no data object to ask.
  FDragFormats = Dropped.Formats();
  // A drag that started in this control is judged by its own data, not by the wrapped data handed
  // in.
  const TFormatDragData& Dragged = FDragDrop->Dragging() ? *FDragDrop->OwnDragData() : Dropped;
  const TPoint At = ClientToDocument(Point);
  uint32_t Effect = FDragDrop->DragOver(Dragged, (Shift & ssCtrl) != 0, At.X, At.Y, Effects);
  if (OnOleDragEnter) {
    // The handler is offered a single effect, and move wins: a result with both the move and the
    // copy bit is shown as a move. Whatever DropEffect holds after the call replaces the computed
    // effect, so a handler may also refuse the drop.
    TMVOleDropEffect DropEffect = mvx::MVOleEffectsToMV(Effect).Contains(mvdeMove) ? mvdeMove
                                  : Effect != DRAG_EFFECT_NONE                       ? mvdeCopy
                                                                                     : mvdeNone;
    OnOleDragEnter(GetRootEditor(), Dragged, Shift, Point.X, Point.Y, mvx::MVOleEffectsToMV(Effects), DropEffect);
    Effect = mvx::MVDropEffectToOle(DropEffect);
  }
  return Effect;
}

uint32_t TCustomMarrowViewEdit::DoOleDragOver(TShiftState Shift, TPoint Point, uint32_t Effects) {
  // Only the format numbers are known during a move, so each is entered with empty contents. The
  // decision in DragOver can rest on which formats are present, but not on what they contain.
  TMemoryFormatData Formats;
  for (const uint32_t Format : FDragFormats)
    Formats.Set(Format, std::string());
  const TFormatDragData& Dragged = FDragDrop->Dragging() ? *FDragDrop->OwnDragData() : Formats;
  const TPoint At = ClientToDocument(Point);
  uint32_t Effect = FDragDrop->DragOver(Dragged, (Shift & ssCtrl) != 0, At.X, At.Y, Effects);
  if (OnOleDragOver) {
    TMVOleDropEffect DropEffect = (Effect & DRAG_EFFECT_MOVE) != 0 ? mvdeMove
                                  : Effect != DRAG_EFFECT_NONE     ? mvdeCopy
                                                                   : mvdeNone;
    OnOleDragOver(GetRootEditor(), Shift, Point.X, Point.Y, mvx::MVOleEffectsToMV(Effects), DropEffect);
    Effect = mvx::MVDropEffectToOle(DropEffect);
  }
  return Effect;
}

void TCustomMarrowViewEdit::ReleaseDropCaret() {
  TMVEditMVData& Data = EditData();
  // The caret is erased from the view while its record still exists, then the record is released.
  // The qualified name calls that class's version directly and passes by any override further
  // down.
  Data.TCustomMVFormattedData::EraseDragDropCaret();
  Data.ReleaseDragDropCaret();
}

void TCustomMarrowViewEdit::OleDragLeave() {
  ReleaseDropCaret();
  FDragFormats.clear();
  UpdateInnermostCaret(false);
  if (OnOleDragLeave)
    OnOleDragLeave(GetRootEditor());
}

uint32_t TCustomMarrowViewEdit::OleDrop(const TDragData& Data, bool /*CanMove*/, TShiftState Shift, TPoint Point,
                                        uint32_t Effects) {
  // The drop caret goes before the document changes, since its item number and offset describe the
  // document as it was before the drop.
  ReleaseDropCaret();
  FDragFormats.clear();
  const TMVMimeDragData Dropped(Data);
  const TFormatDragData& Dragged = FDragDrop->Dragging() ? *FDragDrop->OwnDragData() : Dropped;
  return DropOnData(Dragged, Shift, Point, Effects);
}

uint32_t TCustomMarrowViewEdit::DropOnData(const TFormatDragData& Data, TShiftState Shift, TPoint Point,
                                           uint32_t Effects) {
  // Both values are stored before Drop so that code running during the drop can read them.
  FDropShift = Shift;
  FDropEffects = Effects;
  const TPoint At = ClientToDocument(Point);
  const uint32_t Effect = FDragDrop->Drop(Data, (Shift & ssCtrl) != 0, At.X, At.Y, Effects);
  UpdateInnermostCaret(true);
  return Effect;
}

// Zero means that no drag of this control's own is under way.
uint32_t TCustomMarrowViewEdit::GetOwnDragFormat() {
  const TFormatDragData* Own = FDragDrop->OwnDragData();
  return Own != nullptr ? FDragDrop->OwnDragFormat(*Own) : 0;
}

// --- Update bracket ---

void TCustomMarrowViewEdit::BeginUpdate() { ++FUpdateDepth; }

// Brackets may nest, and only the outermost end refreshes: after two BeginUpdate calls the first
// EndUpdate takes the depth from 2 to 1, the second to 0. An end without a beginning is ignored,
// so the depth cannot turn negative and upset later brackets.
void TCustomMarrowViewEdit::EndUpdate() {
  if (FUpdateDepth <= 0)
    return;
  if (--FUpdateDepth == 0 && HandleAllocated() && Visible())
    RefreshAll();
}

void TCustomMarrowViewEdit::RefreshAll() {
  TCustomMarrowViewEdit* Nested = GetNestedEditor();
  Refresh();
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TCustomControl* Child = Controls(i);
    if (Child == Nested || !Child->Visible())
      continue;
    // Hiding and showing a child makes it paint again. The nested editor is left out of this and
    // refreshed through its own RefreshAll below, which reaches its children too.
    Child->SetVisible(false);
    Child->SetVisible(true);
  }
  if (Nested != nullptr)
    Nested->RefreshAll();
}

// --- Standard actions ---

bool TCustomMarrowViewEdit::ExecuteAction(TBasicAction& Action) {
  // The casts also match classes derived from the standard actions. Anything else goes to the
  // viewer, whose answer is returned.
  if (dynamic_cast<TEditCut*>(&Action) != nullptr)
    CutToClipboard();
  else if (dynamic_cast<TEditPaste*>(&Action) != nullptr)
    Paste();
  else if (dynamic_cast<TEditDelete*>(&Action) != nullptr)
    DeleteSelection();
  else if (dynamic_cast<TEditUndo*>(&Action) != nullptr)
    Undo();
  else
    return TCustomMarrowView::ExecuteAction(Action);
  return true;
}

bool TCustomMarrowViewEdit::UpdateAction(TBasicAction& Action) {
  // Without the focus the viewer decides, so this editor does not set the state of an action meant
  // for another control.
  if (!Focused())
    return TCustomMarrowView::UpdateAction(Action);
  const bool Editable = !ReadOnly();
  if (dynamic_cast<TEditCut*>(&Action) != nullptr || dynamic_cast<TEditDelete*>(&Action) != nullptr)
    Action.Enabled = Editable && SelectionExists();
  else if (dynamic_cast<TEditPaste*>(&Action) != nullptr)
    Action.Enabled = Editable && CanPaste();
  else if (dynamic_cast<TEditUndo*>(&Action) != nullptr)
    Action.Enabled = Editable && GetUndoType() != 0;
  else
    return TCustomMarrowView::UpdateAction(Action);
  return true;
}
