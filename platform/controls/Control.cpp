/*
 * Implements the base control as a layer between a host, which owns the real window, and the
 * handlers of derived classes and forms. Input enters through the Host methods, passes through the
 * WM or plain handlers and ends in the On events. State such as bounds, caret and scroll bars is
 * kept here and can be set with no window; the host is told of changes while a window exists.
 * AttachHost creates the window and DetachHost destroys it, and RecreateWnd does both under the
 * same host. Timer ticks and posted characters arrive through a message queue that the destructor
 * closes.
 */
#include "platform/controls/Control.h"

#include "platform/controls/Menu.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

// The last position at which a full page still fits. Range 0 to 99 with a page of 10 gives 90; a
// page of 0 or 1 gives 99, and a page larger than the range gives Min. The sum is done in 64 bits
// so that extreme limits don't overflow.
int32_t TScrollBarState::MaxPos() const {
  const int64_t Last = int64_t(Max) - std::max<int64_t>(int64_t(Page) - 1, 0);
  return int32_t(std::max<int64_t>(Last, Min));
}

TCustomControl::TCustomControl()
    : FQueue(std::make_shared<TMessageQueue>(
          [this](TControlMessage& Message) { HandleMessage(Message); })) {}

// The queue's handler holds a plain this pointer, so the queue is closed before anything else is
// taken apart. Derived parts are already gone here, so a derived DestroyWnd no longer runs from
// this DetachHost.
TCustomControl::~TCustomControl() {
  SetComponentState(csDestroying);
  // Records still waiting are dropped, and posts from now on too.
  FQueue->Close();
  // Children are unlinked, not deleted. Their FParent is cleared directly because SetParent would
  // erase from FControls while this loop walks it.
  for (TCustomControl* Child : FControls)
    Child->FParent = nullptr;
  FControls.clear();
  SetParent(nullptr);
  DetachHost();
}

// --- Window ---

void TCustomControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
}

// The sunken edge wins when both styles are set.
TControlFrame TCustomControl::Frame() const {
  if (FParams.ExStyle & WS_EX_CLIENTEDGE)
    return cfSunken;
  if (FParams.Style & WS_BORDER)
    return cfSingle;
  return cfNone;
}

void TCustomControl::AttachHost(TControlHost& Host) {
  if (FHost == &Host)
    return;
  if (FHost)
    DetachHost();
  FHost = &Host;
  CreateWindow();
}

void TCustomControl::DetachHost() {
  if (!FHost)
    return;
  // DestroyWindow still needs FHost to stop timers and release the capture, so the pointer is
  // cleared only afterwards. By the time Detached runs the control has no host, and a call back
  // into DetachHost returns at once.
  DestroyWindow();
  TControlHost* Host = FHost;
  FHost = nullptr;
  Host->Detached();
}

void TCustomControl::CreateWindow() {
  // The parameters are built anew for each window. The frame and scroll bars are reported last,
  // when whatever CreateWnd set up is in place.
  CreateParams(FParams);
  FWindowCreated = true;
  CreateWnd();
  FHost->FrameChanged();
  FHost->ScrollBarChanged(sbHorizontal);
  FHost->ScrollBarChanged(sbVertical);
}

void TCustomControl::DestroyWindow() {
  if (!FWindowCreated)
    return;
  // DestroyWnd runs first, while timers, capture and caret are still there. Each timer is then
  // stopped at the host and its waiting ticks are removed from the queue.
  DestroyWnd();
  for (const auto& [Id, Interval] : FTimers) {
    FHost->StopTimer(Id);
    FQueue->RemoveTimer(Id);
  }
  FTimers.clear();
  if (FMouseCapture)
    FHost->SetMouseCapture(false);
  FMouseCapture = false;
  FCaretExists = false;
  FWindowCreated = false;
}

// Timers, capture and caret don't survive this, so CreateWnd has to set up again those it needs.
// Bounds and scroll bar state are kept.
void TCustomControl::RecreateWnd() {
  if (!HandleAllocated())
    return;
  DestroyWindow();
  CreateWindow();
  Invalidate();
}

// --- Parent and children ---

void TCustomControl::SetParent(TCustomControl* Value) {
  if (Value == FParent)
    return;
  if (FParent) {
    // Parent links are plain pointers in both directions; a control must leave the old list before
    // it joins the new one, or it would be listed twice.
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
  }
  FParent = Value;
  if (FParent)
    FParent->FControls.push_back(this);
}

void TCustomControl::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  if (Left == FLeft && Top == FTop && Width == FWidth && Height == FHeight)
    return;
  FLeft = Left;
  FTop = Top;
  FWidth = Width;
  FHeight = Height;
  if (HandleAllocated())
    FHost->BoundsChanged();
}

void TCustomControl::SetVisible(bool Value) {
  if (Value == FVisible)
    return;
  FVisible = Value;
  if (HandleAllocated())
    FHost->VisibleChanged();
}

// The host reports a size it already has, so BoundsChanged is not called back. Resize runs only
// when the client area changes, not when just the outer size does.
void TCustomControl::HostResized(int32_t Width, int32_t Height, int32_t ClientWidth,
                                 int32_t ClientHeight) {
  FWidth = Width;
  FHeight = Height;
  if (ClientWidth == FClientWidth && ClientHeight == FClientHeight)
    return;
  FClientWidth = ClientWidth;
  FClientHeight = ClientHeight;
  Resize();
}

void TCustomControl::Resize() {
  if (OnResize)
    OnResize(*this);
}

// --- Painting ---

void TCustomControl::Invalidate() {
  if (HandleAllocated())
    FHost->Invalidate(nullptr);
}

void TCustomControl::InvalidateRect(const TRect& R) {
  if (HandleAllocated())
    FHost->Invalidate(&R);
}

void TCustomControl::Update() {
  if (HandleAllocated())
    FHost->Update();
}

void TCustomControl::Repaint() {
  if (!HandleAllocated())
    return;
  FHost->Invalidate(nullptr);
  FHost->Update();
}

// While painting this is the canvas being painted on; otherwise it is the host's measuring canvas.
// It is null without a window, so callers must check.
TCanvas* TCustomControl::Canvas() {
  if (FPaintCanvas)
    return FPaintCanvas;
  if (!HandleAllocated())
    return nullptr;
  return &FHost->MeasureCanvas();
}

void TCustomControl::HostPaint(TCanvas& Canvas) {
  // The former canvas is put back on both ways out, so a nested paint returns to the outer canvas
  // and an exception leaves no pointer to a canvas that is gone.
  TCanvas* Saved = FPaintCanvas;
  FPaintCanvas = &Canvas;
  try {
    Paint();
  } catch (...) {
    FPaintCanvas = Saved;
    throw;
  }
  FPaintCanvas = Saved;
}

// --- Cursor, focus, capture ---

void TCustomControl::SetCursor(TCursor Value) {
  if (Value == FCursor)
    return;
  FCursor = Value;
  if (HandleAllocated())
    FHost->CursorChanged();
}

TCursorShape TCustomControl::CursorShape(TCursor Value) const {
  switch (Value) {
  case mvx::CursorNone:
    return cshNone;
  case mvx::CursorCross:
    return cshCross;
  case mvx::CursorIBeam:
    return cshIBeam;
  case mvx::CursorSizeNS:
    return cshSizeNS;
  case mvx::CursorSizeWE:
    return cshSizeWE;
  case mvx::CursorSizeNESW:
    return cshSizeNESW;
  case mvx::CursorSizeNWSE:
    return cshSizeNWSE;
  case mvx::CursorSizeAll:
    return cshSizeAll;
  case mvx::CursorHourGlass:
    return cshWait;
  case mvx::CursorDrag:
    return cshDrag;
  case mvx::CursorNoDrop:
    return cshNoDrop;
  case mvx::CursorNo:
    return cshForbidden;
  case mvx::CursorHandPoint:
    return cshHand;
  default:
    return cshArrow;
  }
}

void TCustomControl::SetFocus() {
  if (CanFocus())
    FHost->SetFocus();
}

void TCustomControl::SetMouseCapture(bool Value) {
  if (!HandleAllocated() || Value == FMouseCapture)
    return;
  FMouseCapture = Value;
  FHost->SetMouseCapture(Value);
}

void TCustomControl::HostFocusChanged(bool Focused, TFocusReason Reason) {
  if (Focused) {
    // The reason is stored before WMSetFocus so that the handler can already read it.
    FFocusReason = Reason;
    WMSetFocus();
  } else {
    WMKillFocus();
  }
}

// Appends all descendants depth first without clearing the list or adding this control itself.
// Children A and B, where A holds A1, give A, A1, B.
void TCustomControl::GetTabOrderList(std::vector<TCustomControl*>& List) {
  for (TCustomControl* Child : FControls) {
    List.push_back(Child);
    Child->GetTabOrderList(List);
  }
}

// The menu is not owned. FreeNotification asks to be told when it goes away, and Notification then
// clears the pointer.
void TCustomControl::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value != nullptr)
    Value->FreeNotification(*this);
}

void TCustomControl::Notification(TComponent& Component, TOperation Operation) {
  if (Operation == opRemove && &Component == FPopupMenu)
    FPopupMenu = nullptr;
  TComponent::Notification(Component, Operation);
}

TPopupMenu* TCustomControl::FindPopupMenu() const {
  for (const TCustomControl* C = this; C != nullptr; C = C->FParent)
    if (C->FPopupMenu != nullptr)
      return C->FPopupMenu;
  return nullptr;
}

void TCustomControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup)
    OnContextPopup(*this, MousePos, Handled);
}

bool TCustomControl::ShowPopupMenu(TPopupMenu& Menu, TPoint At) {
  if (!HandleAllocated())
    return false;
  // The capture is given up first so that the menu can receive the mouse. PopupComponent is set
  // before OnPopup because the handler may need to know which control the menu is for.
  SetMouseCapture(false);
  Menu.PopupComponent = this;
  if (Menu.OnPopup)
    Menu.OnPopup(Menu);
  // OnPopup runs foreign code that may have destroyed the window, so it is checked again before
  // the host is used.
  if (!HandleAllocated())
    return false;
  FHost->PopupMenu(Menu, At);
  return true;
}

void TCustomControl::ContextMenu(TPoint MousePos, bool FromKeyboard) {
  bool Handled = false;
  // From the keyboard there is no mouse point: the handler sees -1, -1, while the menu opens at
  // the control's corner 0, 0.
  DoContextPopup(FromKeyboard ? TPoint{-1, -1} : MousePos, Handled);
  if (Handled)
    return;
  // The nearest menu up the parent chain decides. If its AutoPopup is off nothing opens, even if a
  // control further up has another menu.
  TPopupMenu* Menu = FindPopupMenu();
  if (Menu != nullptr && Menu->AutoPopup)
    ShowPopupMenu(*Menu, FromKeyboard ? TPoint{0, 0} : MousePos);
}

void TCustomControl::WMSetFocus() {
  if (OnEnter)
    OnEnter(*this);
}

void TCustomControl::WMKillFocus() {
  if (OnExit)
    OnExit(*this);
}

// --- Caret ---

void TCustomControl::CreateCaret(int32_t Width, int32_t Height) {
  FCaretExists = true;
  FCaretShown = false;  // a new caret starts hidden, as the platform's does
  FCaretWidth = std::max(Width, 1);
  FCaretHeight = Height;
  if (HandleAllocated())
    FHost->CaretChanged();
}

void TCustomControl::DestroyCaret() {
  if (!FCaretExists)
    return;
  FCaretExists = false;
  FCaretShown = false;
  if (HandleAllocated())
    FHost->CaretChanged();
}

// Shows are not counted: a single HideCaret undoes any number of them.
void TCustomControl::ShowCaret() {
  if (!FCaretExists || FCaretShown)
    return;
  FCaretShown = true;
  if (HandleAllocated())
    FHost->CaretChanged();
}

void TCustomControl::HideCaret() {
  if (!FCaretShown)
    return;
  FCaretShown = false;
  if (HandleAllocated())
    FHost->CaretChanged();
}

void TCustomControl::SetCaretPos(int32_t X, int32_t Y) {
  // The position is remembered even without a caret, since PaintComposition draws at it.
  if (X == FCaretX && Y == FCaretY)
    return;
  FCaretX = X;
  FCaretY = Y;
  if (FCaretExists && HandleAllocated())
    FHost->CaretChanged();
}

// --- Scroll bars ---

int32_t TCustomControl::SetScrollInfo(TScrollBarKind Bar, const TScrollInfo& Info, bool Redraw) {
  TScrollBarState& State = FScrollBars[Bar];
  // Range, page and position are applied in this order because each is limited by the one before.
  // The page and position are limited again even if only the range is given, so a shrinking range
  // pulls them in.
  if (Info.Mask & SIF_RANGE) {
    State.Min = Info.Min;
    State.Max = std::max(Info.Max, Info.Min);
  }
  const int64_t Range = int64_t(State.Max) - State.Min + 1;
  if (Info.Mask & SIF_PAGE)
    State.Page = int32_t(std::clamp<int64_t>(Info.Page, 0, Range));
  else
    State.Page = int32_t(std::min<int64_t>(State.Page, Range));
  if (Info.Mask & SIF_POS)
    State.Pos = Info.Pos;
  State.Pos = std::clamp(State.Pos, State.Min, State.MaxPos());
  State.TrackPos = State.Pos;
  // Without a page the bar is needed as soon as there are two positions. With range 0 to 99 a page
  // of 10 needs it and a page of 100 doesn't.
  const bool Needed = State.Page == 0 ? State.Max > State.Min : Range > State.Page;
  if (Needed) {
    State.Visible = true;
    State.Enabled = true;
  } else if (Info.Mask & SIF_DISABLENOSCROLL) {
    State.Visible = true;
    State.Enabled = false;
  } else {
    State.Visible = false;
  }
  // The hosts always show the new state; Redraw matters only to a platform that defers it.
  (void)Redraw;
  if (HandleAllocated())
    FHost->ScrollBarChanged(Bar);
  return State.Pos;
}

bool TCustomControl::GetScrollInfo(TScrollBarKind Bar, TScrollInfo& Info) const {
  const TScrollBarState& State = FScrollBars[Bar];
  if (Info.Mask & SIF_RANGE) {
    Info.Min = State.Min;
    Info.Max = State.Max;
  }
  if (Info.Mask & SIF_PAGE)
    Info.Page = State.Page;
  if (Info.Mask & SIF_POS)
    Info.Pos = State.Pos;
  if (Info.Mask & SIF_TRACKPOS)
    Info.TrackPos = State.TrackPos;
  return true;
}

void TCustomControl::ShowScrollBar(TScrollBarKind Bar, bool Show) {
  // This holds until the next SetScrollInfo, which decides the visibility anew.
  FScrollBars[Bar].Visible = Show;
  if (HandleAllocated())
    FHost->ScrollBarChanged(Bar);
}

void TCustomControl::HostScroll(TScrollBarKind Bar, uint16_t Code, int32_t Pos) {
  // Only TrackPos follows the thumb; Pos stays until the control accepts the move through
  // SetScrollInfo.
  if (Code == SB_THUMBTRACK)
    FScrollBars[Bar].TrackPos = Pos;
  if (Bar == sbVertical)
    WMVScroll(Code, Pos);
  else
    WMHScroll(Code, Pos);
}

// --- Timers and posted messages ---

bool TCustomControl::SetTimer(uint32_t Id, uint32_t Interval) {
  if (!HandleAllocated())
    return false;
  // Setting an Id that is already running replaces its interval. HandleMessage delivers only ticks
  // whose Id is in this table.
  FTimers[Id] = Interval;
  FHost->StartTimer(Id, Interval);
  return true;
}

bool TCustomControl::KillTimer(uint32_t Id) {
  const bool Running = FTimers.erase(Id) != 0;
  if (Running && FHost)
    FHost->StopTimer(Id);
  FQueue->RemoveTimer(Id);
  return Running;
}

bool TCustomControl::PostMessage(std::unique_ptr<TControlMessage> Message) {
  return FQueue->Post(std::move(Message));
}

void TCustomControl::HandleMessage(TControlMessage& Message) {
  // The casts trust Msg: whoever posts WM_CHAR must post a TCharMessage, and WM_TIMER a
  // TTimerMessage. Other messages are ignored here.
  if (Message.Msg == WM_CHAR) {
    WMChar(static_cast<TCharMessage&>(Message).Char);
    return;
  }
  if (Message.Msg != WM_TIMER)
    return;
  const uint32_t Id = static_cast<TTimerMessage&>(Message).TimerId;
  // A tick queued before the timer was killed is not delivered.
  if (FTimers.count(Id) != 0)
    Timer(Id);
}

// --- Input ---

void TCustomControl::KeyDown(TKey& Key, TShiftState Shift) {
  if (OnKeyDown)
    OnKeyDown(*this, Key, Shift);
}

void TCustomControl::KeyUp(TKey& Key, TShiftState Shift) {
  if (OnKeyUp)
    OnKeyUp(*this, Key, Shift);
}

void TCustomControl::KeyPress(char16_t& Key) {
  if (OnKeyPress)
    OnKeyPress(*this, Key);
}

void TCustomControl::WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view /*Chars*/) { KeyDown(Key, Shift); }

void TCustomControl::WMKeyUp(TKey& Key, TShiftState Shift) { KeyUp(Key, Shift); }

void TCustomControl::WMChar(char16_t Char) { KeyPress(Char); }

// Key is a copy, so a handler that changes it affects the later steps of this call but not the
// host.
void TCustomControl::HostKeyDown(TKey Key, TShiftState Shift, std::u16string_view Chars) {
  WMKeyDown(Key, Shift, Chars);
}

void TCustomControl::HostChar(char16_t Char, bool SystemChar) {
  if (SystemChar)
    WMSysChar(Char);
  else
    WMChar(Char);
}

void TCustomControl::HostKeyUp(TKey Key, TShiftState Shift) { WMKeyUp(Key, Shift); }

// --- Input method ---

void TCustomControl::HostInputMethod(std::u16string_view Preedit, std::u16string_view Commit) {
  // The start is sent once per composition. A commit that comes without any preedit still gets
  // start, composition and end, all within this one call.
  if (!FComposing && (!Preedit.empty() || !Commit.empty())) {
    FComposing = true;
    WMImeStartComposition();
  }
  // The preedit is replaced before the commit is typed, so the typed text is never shown twice.
  const bool Repaint = FCompositionText != Preedit;
  FCompositionText = std::u16string(Preedit);
  if (!Commit.empty())
    WMImeComposition(std::u16string(Commit));
  if (FComposing && Preedit.empty()) {
    FComposing = false;
    WMImeEndComposition();
  }
  if (Repaint)
    Invalidate();
}

// Covers what lies beneath with an opaque background. The font, brush and background mode stay
// changed on the canvas, so it belongs after the other painting.
void TCustomControl::PaintComposition(TCanvas& Canvas) {
  if (FCompositionText.empty())
    return;
  TFontStyles Style = Canvas.Font().Style();
  Style.Include(fsUnderline);
  Canvas.Font().SetStyle(Style);
  Canvas.Font().SetColor(clWindowText);
  Canvas.Brush().SetColor(clWindow);
  Canvas.SetBkMode(OPAQUE);
  Canvas.TextOut(FCaretX, FCaretY, FCompositionText);
}

void TCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown)
    OnMouseDown(*this, Button, Shift, X, Y);
}

void TCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp)
    OnMouseUp(*this, Button, Shift, X, Y);
}

void TCustomControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove)
    OnMouseMove(*this, Shift, X, Y);
}

void TCustomControl::Click() {
  if (OnClick)
    OnClick(*this);
}

void TCustomControl::HostMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The second press of a double click doesn't arm a click, so its release raises no further
  // Click.
  if (Button == mbLeftButton)
    FClicked = !(Shift & mvx::ShiftDouble);
  MouseDown(Button, Shift, X, Y);
}

void TCustomControl::HostMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The flag is read and cleared before MouseUp runs, as that handler may do anything. Click
  // follows only if the button is released inside the client area; dragging out cancels it.
  const bool Clicked = Button == mbLeftButton && FClicked;
  if (Button == mbLeftButton)
    FClicked = false;
  MouseUp(Button, Shift, X, Y);
  if (Clicked && X >= 0 && Y >= 0 && X < FClientWidth && Y < FClientHeight)
    Click();
}

void TCustomControl::DblClick() {
  if (OnDblClick)
    OnDblClick(*this);
}

bool TCustomControl::HostMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
  return DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomControl::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
  constexpr int32_t WheelNotch = 120;
  bool Handled = false;
  if (OnMouseWheel)
    OnMouseWheel(*this, Shift, WheelDelta, MousePos, Handled);
  if (Handled)
    return true;
  // Fine-grained wheels send parts of a notch; they add up to whole notches.
  FWheelAccumulator += WheelDelta;
  // Three steps of 50 add up to 150: one notch up is sent and 30 stay for the next event. A step
  // of -250 sends two notches down and leaves -10.
  while (FWheelAccumulator >= WheelNotch || FWheelAccumulator <= -WheelNotch) {
    if (FWheelAccumulator > 0) {
      FWheelAccumulator -= WheelNotch;
      // The call stands before the || so that each notch is delivered even after an earlier one
      // was handled.
      Handled = DoMouseWheelUp(Shift, MousePos) || Handled;
    } else {
      FWheelAccumulator += WheelNotch;
      Handled = DoMouseWheelDown(Shift, MousePos) || Handled;
    }
  }
  return Handled;
}

bool TCustomControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheelDown)
    OnMouseWheelDown(*this, Shift, MousePos, Handled);
  return Handled;
}

bool TCustomControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheelUp)
    OnMouseWheelUp(*this, Shift, MousePos, Handled);
  return Handled;
}
