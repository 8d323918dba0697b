// The viewer as a window: painting, resizing, mouse, keys and focus, the auto-scroll and
// animation timers, the window-text and selection messages, the posted records of nested
// editors and the live-spelling hand-back.
#include "engine/layout/ViewerMessages.h"

#include <algorithm>
#include <cstring>

#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/Menu.h"
#include "platform/graphics/Canvas.h"

namespace mvx {

bool PostToRootViewer(TCustomMVData& Data, std::unique_ptr<TControlMessage> Record) {
  auto* Root = dynamic_cast<TMarrowViewMVData*>(Data.GetAbsoluteRootData());
  if (Root == nullptr)
    return false;
  // Through the queue's handle: a viewer that has gone drops the record.
  return Root->MarrowView().PostTarget().Post(std::move(Record));
}

}  // namespace mvx

namespace {

TCustomMarrowView* RootViewerOf(TCustomMVData& Data) {
  auto* Root = dynamic_cast<TMarrowViewMVData*>(Data.GetAbsoluteRootData());
  return Root != nullptr ? &Root->MarrowView() : nullptr;
}

bool Inside(const TRect& R, int32_t X, int32_t Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

bool SelectionColorsDiffer(const TMVStyle* Style) {
  return Style != nullptr && (Style->SelColor() != Style->InactiveSelColor() ||
                              Style->SelTextColor() != Style->InactiveSelTextColor());
}

std::u16string Widen(const std::string& Text) {
  std::u16string Result;
  Result.reserve(Text.size());
  for (unsigned char C : Text)
    Result.push_back(char16_t(C));
  return Result;
}

// Copies at most BufferSize - 1 characters of Text and a terminating zero; answers how many.
int32_t CopyToBuffer(const std::string& Text, char* Buffer, int32_t BufferSize) {
  const size_t Count = std::min(Text.size(), size_t(BufferSize - 1));
  std::memcpy(Buffer, Text.data(), Count);
  Buffer[Count] = '\0';
  return int32_t(Count);
}

}  // namespace

// --- Painting and size ---

void TCustomMarrowView::Paint() {
  TCanvas* C = Canvas();
  if (C == nullptr)
    return;
  const TRect Client = ClientRect();
  if (FStyle != nullptr) {
    FMVData->PaintBuffered(*C);
    if (FMVData->SmartPopupButton) {
      const TRect R = FMVData->SmartPopupRect();
      FMVData->SmartPopupButton->Paint(*C, R.Left, R.Top);
    }
    if (OnPaint)
      OnPaint(*this, *C, false);
    return;
  }
  // Without a style sheet nothing can be laid out: say so in the window.
  C->Brush().SetColor(GetBackgroundColor());
  C->Brush().SetStyle(bsSolid);
  C->Pen().SetColor(Ctl3D() ? clWindow : clWindowText);
  C->Font().SetColor(clWindowText);
  C->Font().SetName("MS Sans Serif");
  C->Font().SetSize(8);
  C->Font().SetStyle({});
  C->FillRect(Client);
  TRect R = Client;
  C->DrawText(Widen("Style is not defined\rCreate a TMVStyle object and assign it to " + Name() + ".Style"), R,
              DT_WORDBREAK);
  if (!Ctl3D()) {
    C->Brush().SetColor(clWindowText);
    C->FrameRect(Client);
  }
}

void TCustomMarrowView::Resize() {
  // The layout is made again only when the width changed.
  DoFormat(true, false, false, false, false);
  TMVScroller::Resize();
}

void TCustomMarrowView::InitScrollPositions() {
  if (FMVData && FMVData->GetItemCount() > 0)
    return;
  TMVScroller::InitScrollPositions();
}

void TCustomMarrowView::InitScrollBars() {
  // A window recreated for the BiDiMode of a loaded layout block: the caller formats.
  if (FMVData && FMVData->GetItemCount() > 0 && !FMVData->ApplyingLayout) {
    DoFormat(true, false, false, false, false);
    return;
  }
  TMVScroller::InitScrollBars();
}

void TCustomMarrowView::DestroyWnd() {
  StopAutoScrollTimer();
  TMVScroller::DestroyWnd();
}

void TCustomMarrowView::DoVScrolled() {
  TMVScroller::DoVScrolled();
  GenerateMouseMove();
  FMVData->CheckCheckpointsVisibility();
  RefreshAfterScroll(false);
}

void TCustomMarrowView::DoHScrolled() {
  TMVScroller::DoHScrolled();
  GenerateMouseMove();
  RefreshAfterScroll(false);
}

void TCustomMarrowView::RefreshAfterScroll(bool DoRefresh) {
  if (DoRefresh)
    FMVData->UpdateView();
  // A background that stays put while the document moves: what a nested viewer shows of it
  // moved too.
  if (auto* Nested = dynamic_cast<TCustomMarrowView*>(GetInplaceEditor()); Nested != nullptr && FullRedraw())
    Nested->RefreshAfterScroll(true);
}

// --- Focus ---

void TCustomMarrowView::WMSetFocus() {
  TMVScroller::WMSetFocus();
  if ((ComponentState() & csDestroying) != 0)
    return;
  // Tab and Shift+Tab of the form give the first or the last focusable item the keyboard focus;
  // a click or an activated window leaves the items alone.
  if (FTabNavigation != mvtnNone) {
    const TFocusReason Reason = FocusReason();
    if ((Reason == frTab || Reason == frBacktab) && !FMVData->SkipNextFocusMove) {
      FMVData->MoveFocus(Reason == frBacktab, nullptr);
      Invalidate();
    }
    FMVData->SkipNextFocusMove = false;
  }
  // The selection is drawn in other colours while the view has no focus.
  if (SelectionColorsDiffer(FStyle))
    Invalidate();
}

void TCustomMarrowView::WMKillFocus() {
  TMVScroller::WMKillFocus();
  if (SelectionColorsDiffer(FStyle))
    Invalidate();
}

uint32_t TCustomMarrowView::GetDlgCode() {
  uint32_t Code = DLGC_WANTARROWS;
  if (FTabNavigation == mvtnNone)
    return Code;
  Code |= DLGC_WANTTAB;
  // An item with the keyboard focus takes every key (Enter runs it).
  if (FMVData->FocusedItemNo >= 0)
    Code |= DLGC_WANTALLKEYS;
  return Code;
}

// --- Mouse and keys ---

void TCustomMarrowView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The auto-scroll steps: fast when the pointer is more than 20 pixels outside.
  const auto Direction = [](int32_t V, int32_t Size) {
    if (V < -20)
      return -10;
    if (V < 0)
      return -1;
    if (V > Size + 20)
      return 10;
    if (V > Size)
      return 1;
    return 0;
  };
  FScrollDY = Direction(Y, ClientHeight());
  FScrollDX = Direction(X, ClientWidth());
  if (FMVData->SmartPopupButton) {
    const bool Hover = Inside(FMVData->SmartPopupRect(), X, Y);
    if (Hover != FMVData->SmartPopupButton->Hover) {
      FMVData->SmartPopupButton->Hover = Hover;
      InvalidateRect(FMVData->SmartPopupRect());
    }
  }
  TMVScroller::MouseMove(Shift, X, Y);
  FMVData->MouseMove(Shift, X, Y);
}

void TCustomMarrowView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The focus a click gives the window does not move the keyboard focus among the items. The
  // state lasts for this press only: a later Tab into the view must move it.
  if (Button == mbLeftButton && FMVData->SmartPopupButton && Inside(FMVData->SmartPopupRect(), X, Y)) {
    ClickSmartPopup();
    return;
  }
  if (GetInplaceEditor() == nullptr)
    FMVData->SkipNextFocusMove = true;
  FMVData->MouseDown(int32_t(Button), Shift, X, Y);
  FMVData->SkipNextFocusMove = false;
  TMVScroller::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeftButton)
    StartAutoScrollTimer(false);
}

void TCustomMarrowView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TMVScroller::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeftButton)
    StopAutoScrollTimer();
  FMVData->MouseUp(int32_t(Button), Shift, X, Y);
  if (Button == mbRightButton && FStyle != nullptr && HandleAllocated())
    RightClickPopup(AdjustPopupPoint(TPoint{X, Y}));
}

void TCustomMarrowView::RightClickPopup(TPoint At) {
  // The root viewer answers for every nested editor, in its own client coordinates.
  TCustomMarrowView* Root = RootViewerOf(*FMVData);
  if (Root == nullptr)
    Root = this;
  TPoint RootAt = At;
  for (const TCustomControl* C = this; C != nullptr && C != Root; C = C->Parent()) {
    RootAt.X += C->Left();
    RootAt.Y += C->Top();
  }
  bool Handled = false;
  Root->DoContextPopup(RootAt, Handled);
  if (Handled)
    return;
  if (TPopupMenu* Menu = FindPopupMenu(); Menu != nullptr && Menu->AutoPopup)
    ShowPopupMenu(*Menu, At);
}

void TCustomMarrowView::ContextMenu(TPoint MousePos, bool FromKeyboard) {
  // The mouse's menu came with the right button's release (MouseUp).
  if (!FromKeyboard)
    return;
  TCustomMarrowView* Root = RootViewerOf(*FMVData);
  if (Root != nullptr && Root != this) {
    Root->ContextMenu(MousePos, true);
    return;
  }
  TMVScroller::ContextMenu(MousePos, true);
}

void TCustomMarrowView::DblClick() {
  TMVScroller::DblClick();
  if (!HandleAllocated())
    return;
  const TPoint P = Host()->CursorPos();
  FMVData->DblClick(P.X, P.Y);
}

void TCustomMarrowView::MouseLeave() {
  FMVData->RefreshHover();
}

void TCustomMarrowView::KeyDown(TKey& Key, TShiftState Shift) {
  TMVScroller::KeyDown(Key, Shift);
  if (Key == 0)
    return;
  if (IsCopyShortcut(Shift, Key))
    WMCopy();
  if (IsFocusMoveKey(Key, Shift)) {
    FMVData->SkipNextFocusMove = false;
    FMVData->MoveFocus((Shift & mvx::ShiftShift) != 0, &FWindow);
    // The focus frame is drawn by the paint.
    Invalidate();
    Key = 0;
    return;
  }
  if (Key == VK_RETURN)
    FMVData->ExecuteFocusedItem();
  if (IsSmartPopupShortcut(Key, Shift)) {
    ClickSmartPopup();
    Key = 0;
  }
}

bool TCustomMarrowView::IsSmartPopupShortcut(TKey Key, TShiftState Shift) {
  TCustomMarrowView* Root = RootViewerOf(*FMVData);
  if (Root == nullptr || !Root->FMVData->SmartPopupButton)
    return false;
  // A shortcut: the key in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
  uint16_t Pressed = uint16_t(Key & 0xFF);
  if ((Shift & mvx::ShiftShift) != 0)
    Pressed |= 0x2000;
  if ((Shift & mvx::ShiftCtrl) != 0)
    Pressed |= 0x4000;
  if ((Shift & mvx::ShiftAlt) != 0)
    Pressed |= 0x8000;
  return Pressed == Root->SmartPopupProperties().ShortCut();
}

void TCustomMarrowView::ClickSmartPopup() {
  TCustomMarrowView* Root = RootViewerOf(*FMVData);
  if (Root != nullptr && Root != this) {
    Root->ClickSmartPopup();
    return;
  }
  TMVSmartPopupButton* Button = FMVData->SmartPopupButton.get();
  if (Button == nullptr)
    return;
  TPopupMenu* Menu = SmartPopupProperties().Menu();
  if (SmartPopupProperties().ButtonType() == mvsptDropDown && Menu != nullptr) {
    const TRect R = FMVData->SmartPopupRect();
    ShowPopupMenu(*Menu, TPoint{R.Left, R.Bottom});
    return;
  }
  if (OnSmartPopupClick)
    OnSmartPopupClick(*this, *Button);
}

bool TCustomMarrowView::IsFocusMoveKey(TKey Key, TShiftState Shift) const {
  if (Key != VK_TAB || (Shift & mvx::ShiftAlt) != 0)
    return false;
  const bool Ctrl = (Shift & mvx::ShiftCtrl) != 0;
  return (FTabNavigation == mvtnTab && !Ctrl) || (FTabNavigation == mvtnCtrlTab && Ctrl);
}

void TCustomMarrowView::DragDrop(void* Source, int32_t X, int32_t Y) {
  if (OnDragDrop)
    OnDragDrop(*this, Source, X, Y);
}

void TCustomMarrowView::DoEndDrag(void* Target, int32_t X, int32_t Y) {
  if (OnEndDrag)
    OnEndDrag(*this, Target, X, Y);
}

// --- Timers ---

void TCustomMarrowView::StartAutoScrollTimer(bool Slow) {
  if (FAutoScrollTimerRunning)
    return;
  SetTimer(1, Slow ? 300 : 100);
  FAutoScrollTimerRunning = true;
}

void TCustomMarrowView::StopAutoScrollTimer() {
  if (!FAutoScrollTimerRunning)
    return;
  if (HandleAllocated())
    KillTimer(1);
  FAutoScrollTimerRunning = false;
}

void TCustomMarrowView::StartAnimation() {
  FMVData->AnimationsStarted = true;
  TMVAnimatorList* List = FMVData->Animators.get();
  if (List == nullptr || List->Count() == 0 || List->Active)
    return;
  List->Active = true;
  List->LastMinInterval = List->MinInterval();
  SetTimer(2, List->LastMinInterval);
}

void TCustomMarrowView::StopAnimation() {
  if (!FMVData)
    return;
  FMVData->AnimationsStarted = false;
  TMVAnimatorList* List = FMVData->Animators.get();
  if (!HandleAllocated() || List == nullptr || !List->Active)
    return;
  List->Active = false;
  KillTimer(2);
}

void TCustomMarrowView::GenerateMouseMove() {
  if (!HandleAllocated())
    return;
  const TPoint P = Host()->CursorPos();
  // Only a point inside the client area: outside, the next real move extends the selection.
  if (P.X < 0 || P.Y < 0 || P.X >= ClientWidth() || P.Y >= ClientHeight())
    return;
  MouseMove(Host()->KeyboardState(), P.X, P.Y);
}

void TCustomMarrowView::Timer(uint32_t Id) {
  if (Id == 1) {
    const int32_t DY = FScrollDY;
    const int32_t DX = FScrollDX;
    if (DY != 0)
      ScrollToVPos(VPos() + DY);
    if (DX != 0)
      SetHPos(HPos() + DX);
    if (DY != 0 || DX != 0)
      GenerateMouseMove();
    return;
  }
  if (Id == 2) {
    TMVAnimatorList* List = FMVData->Animators.get();
    if (List == nullptr || List->Count() == 0) {
      KillTimer(2);
      if (List != nullptr)
        List->Active = false;
      return;
    }
    List->Tick();
    const uint32_t Interval = List->MinInterval();
    if (Interval != List->LastMinInterval) {
      SetTimer(2, Interval);
      List->LastMinInterval = Interval;
    }
    return;
  }
  TMVScroller::Timer(Id);
}

// --- Posted records ---

void TCustomMarrowView::HandleMessage(TControlMessage& Message) {
  // The spelling thread's hand-back, also after the thread has gone.
  if (const auto& Spelling = mvx::ViewerLiveSpelling().HandleMessage; Spelling && Spelling(Message))
    return;
  if (Message.Msg == WM_MVEDITOREVENT) {
    if (auto* Record = dynamic_cast<TMVMessageData*>(&Message))
      HandleEditorRecord(*Record);
    return;
  }
  if (Message.Msg == WM_MVSTARTDRAG) {
    FMVData->StartDragging();
    return;
  }
  TMVScroller::HandleMessage(Message);
}

void TCustomMarrowView::HandleEditorRecord(TMVMessageData& Record) {
  // A record whose class does not match its kind is ignored like an unknown kind.
  switch (Record.Kind) {
  case mvmkDblClick:
    if (auto* R = dynamic_cast<TMVDblClickMessageData*>(&Record))
      FMVData->Interaction().OnMVDblClick(*FMVData, R->ClickedWord, R->Style);
    return;
  case mvmkJump:
    if (auto* R = dynamic_cast<TMVJumpMessageData*>(&Record))
      FMVData->DoJump(R->id);
    return;
  case mvmkMouseUp:
    if (auto* R = dynamic_cast<TMVMouseUpDownMessageData*>(&Record))
      FMVData->Interaction().OnMVMouseUp(*FMVData, int32_t(R->Button), R->Shift, R->ItemNo, R->X,
                                         R->Y);
    return;
  case mvmkMouseDown:
    if (auto* R = dynamic_cast<TMVMouseUpDownMessageData*>(&Record))
      FMVData->Interaction().OnMVMouseDown(*FMVData, int32_t(R->Button), R->Shift, R->ItemNo, R->X,
                                           R->Y);
    return;
  case mvmkClick:
    if (dynamic_cast<TMVClickMessageData*>(&Record) != nullptr)
      Click();
    return;
  case mvmkDragDrop:
    if (auto* R = dynamic_cast<TMVDNDMessageData*>(&Record))
      DragDrop(R->Obj, R->X, R->Y);
    return;
  case mvmkEndDrag:
    if (auto* R = dynamic_cast<TMVDNDMessageData*>(&Record))
      DoEndDrag(R->Obj, R->X, R->Y);
    return;
  default:
    return;
  }
}

void TCustomMarrowView::BeginOleDrag() {
  mvx::PostToRootViewer(*FMVData, std::make_unique<TMVStartDragMessage>());
}

// --- Window-text and selection messages ---

void TCustomMarrowView::EMGetSel(int32_t& Start, int32_t& End) {
  Start = 0;
  End = 0;
  const auto& Linear = mvx::ViewerLinearText();
  if (!Linear.GetSelection)
    return;
  int32_t SelStart = 0;
  int32_t SelLength = 0;
  Linear.GetSelection(*FMVData, SelStart, SelLength);
  Start = std::min(SelStart, SelStart + SelLength);
  End = std::max(SelStart, SelStart + SelLength);
}

void TCustomMarrowView::EMSetSel(int32_t Start, int32_t End) {
  if (Start == -1) {
    Deselect();
  } else if (Start == 0 && End == -1) {
    SelectAll();
  } else if (const auto& Linear = mvx::ViewerLinearText(); Linear.SetSelection) {
    Linear.SetSelection(*FMVData, Start, int32_t(int64_t(End) - Start));
  }
  Invalidate();
}

int32_t TCustomMarrowView::EMGetTextRange(int32_t First, int32_t Last, char* Buffer, int32_t BufferSize) {
  if (Buffer == nullptr || BufferSize <= 0)
    return 0;
  Buffer[0] = '\0';
  const auto& Linear = mvx::ViewerLinearText();
  if (!Linear.TextLength || !Linear.TextRange)
    return 0;
  // The range is cut to the document, the copy to the buffer.
  const int32_t TextLength = Linear.TextLength(*FMVData);
  const int64_t Start = std::clamp<int64_t>(First, 0, TextLength);
  const int64_t End = Last < 0 ? TextLength : std::clamp<int64_t>(Last, Start, TextLength);
  if (End <= Start)
    return 0;
  return CopyToBuffer(Linear.TextRange(*FMVData, int32_t(Start), int32_t(End - Start)), Buffer, BufferSize);
}

int32_t TCustomMarrowView::WMGetText(char* Buffer, int32_t BufferSize) {
  if ((FViewerFlags & mvflAnswersWindowText) == 0 || (ComponentState() & csDestroying) != 0)
    return -1;
  if (Buffer == nullptr || BufferSize < 1)
    return 0;
  Buffer[0] = '\0';
  const auto& Linear = mvx::ViewerLinearText();
  if (FMVData->GetItemCount() == 0 || !Linear.TextLength || !Linear.TextRange)
    return 0;
  return CopyToBuffer(Linear.TextRange(*FMVData, 0, Linear.TextLength(*FMVData)), Buffer, BufferSize);
}

int32_t TCustomMarrowView::WMGetTextLength() {
  if ((FViewerFlags & mvflAnswersWindowText) == 0 || (ComponentState() & csDestroying) != 0)
    return -1;
  const auto& Linear = mvx::ViewerLinearText();
  if (FMVData->GetItemCount() == 0 || !Linear.TextLength)
    return 0;
  return Linear.TextLength(*FMVData);
}

int32_t TCustomMarrowView::WMSetText(const char* Text, int32_t Size) {
  if ((FViewerFlags & mvflAnswersWindowText) == 0 || (ComponentState() & csDestroying) != 0)
    return -1;
  if (Text == nullptr || Size <= 0)
    return 0;
  // Nothing is read past the size given, nor past the terminating zero.
  const size_t Length = strnlen(Text, size_t(Size));
  Clear();
  AddTextLines(std::string(Text, Length), 0, 0, 0);
  Format();
  return 1;
}

void TCustomMarrowView::WMCopy() {
  if (auto* Editor = dynamic_cast<TCustomMarrowView*>(GetInplaceEditor())) {
    Editor->WMCopy();
    return;
  }
  CopyToClipboard();
}

// --- Live-spelling hand-back ---

void TCustomMarrowView::StartLiveSpelling() {
  const auto& Create = mvx::ViewerLiveSpelling().Create;
  if (FSpeller || FStyle == nullptr || !OnSpellingCheck || !Create)
    return;
  ClearLiveSpellingResults();
  FSpeller = Create(*this);
  if (FSpeller)
    FSpeller->Resume();
}

void TCustomMarrowView::StopLiveSpelling() {
  if (!FSpeller)
    return;
  FSpeller.reset();  // the thread is joined; what it handed back is dropped
  ClearLiveSpellingResults();
  InvalidateChain();
}

void TCustomMarrowView::LiveSpellingSetBack(TCustomMVData& Data, int32_t ItemNo, int32_t Offs) {
  TCustomMarrowView* Root = RootViewerOf(Data);
  if (Root == nullptr)
    return;
  {
    std::lock_guard<std::mutex> Lock(Root->FSpellingLock);
    Root->FSpelling.RecheckData = Data.GetSourceMVData();
    Root->FSpelling.RecheckItemNo = ItemNo;
    Root->FSpelling.RecheckOffs = Offs;
  }
  if (Root->FSpeller)
    Root->FSpeller->SetRecheckPosition(Data.GetSourceMVData(), ItemNo, Offs);
}

void TCustomMarrowView::LiveSpellingForgetMVData(TCustomMVData& Cell) {
  TCustomMarrowView* Root = RootViewerOf(Cell);
  if (Root == nullptr)
    return;
  {
    std::lock_guard<std::mutex> Lock(Root->FSpellingLock);
    Root->FSpelling.CellRemoved = true;
    if (Root->FSpelling.RecheckData == &Cell || Root->FSpelling.RecheckData == Cell.GetSourceMVData())
      Root->FSpelling.RecheckData = nullptr;
  }
  if (Root->FSpeller)
    Root->FSpeller->NotifyCellRemoved(&Cell);
}

TCustomMarrowView::TLiveSpellingShared TCustomMarrowView::LiveSpellingState() const {
  std::lock_guard<std::mutex> Lock(FSpellingLock);
  return FSpelling;
}
