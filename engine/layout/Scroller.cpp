/*
 * Scrolls a window together with its child controls, holding the vertical position in units of
 * FVSmallStep pixels and the horizontal one in pixels. Scroll bar messages, keys and the wheel are
 * turned into a new position; SetVPos and SetHPos limit a position to the range, move the picture
 * and the children, and then raise the scroll events. UpdateScrollBars sets the ranges and pages
 * those limits come from, so it has to run after the document or window size changes. The class
 * also tracks the chosen data with its inplace editor, filters drag and drop, and keeps a palette
 * and a theme flag that depend on the window.
 */
#include "engine/layout/Scroller.h"

#include <algorithm>
#include <limits>

#include "platform/Numbers.h"

namespace {

// A position moved by a step, kept within 32 bits (the bars clamp it further).
int32_t Moved(int32_t Pos, int64_t Step) {
  // The sum is made in 64 bits, so it cannot wrap: 2147483647 moved by 1 stays 2147483647.
  return int32_t(std::clamp<int64_t>(int64_t(Pos) + Step, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace

TMVScroller::TMVScroller() {
  SetTabStop(true);
}

TMVScroller::~TMVScroller() {
  // The window goes while this class's DestroyWnd can still run.
  DetachHost();
}

// --- Window ---

void TMVScroller::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    Params.Style |= WS_BORDER;
    // New-style controls draw a sunken edge in place of the single line.
    if (FCtl3D) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
  }
  if (FBiDiMode == mvbdRightToLeft)
    Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  Params.Style |= WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  // While this is false, UpdateScrollBars lets the vertical bar vanish when there is nothing to
  // scroll.
  FKeepVScrollBar = false;
}

void TMVScroller::CreateWnd() {
  TCustomControl::CreateWnd();
  // The step comes before InitScrollBars, which divides the client height by it; the positions are
  // zeroed first as well, so the bars start at the top left.
  SetVSmallStep(GetDefaultSmallStep());
  InitScrollPositions();
  CreateThemeData();
  InitScrollBars();
}

void TMVScroller::DestroyWnd() {
  TCustomControl::DestroyWnd();
  FreeThemeData();
  ReleaseOleDropTarget();
}

// --- Dropping ---

uint32_t TMVScroller::DragEnter(const TDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects) {
  // The verdict on the formats is made once here and kept for DragOver and Drop, which do not look
  // at the formats again.
  FDragAccepted = false;
  for (const std::string& Format : Data.Formats())
    if (OleCanAcceptFormat(Format)) {
      FDragAccepted = true;
      break;
    }
  if (!FDragAccepted || !OleDragEnter(Point.X, Point.Y))
    return DROPEFFECT_NONE;
  // The mask keeps the answer within the effects the drag source offers.
  return DoOleDragEnter(Data, Shift, Point, Effects) & Effects;
}

uint32_t TMVScroller::DragOver(TShiftState Shift, TPoint Point, uint32_t Effects) {
  if (!FDragAccepted || !OleDragOver(Point.X, Point.Y))
    return DROPEFFECT_NONE;
  return DoOleDragOver(Shift, Point, Effects) & Effects;
}

void TMVScroller::DragLeave() {
  FDragAccepted = false;
  OleDragLeave();
}

uint32_t TMVScroller::Drop(const TDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects) {
  const bool Accepted = FDragAccepted;
  // Reset before OleDrop runs, so the next drag starts clean whatever happens in the drop.
  FDragAccepted = false;
  if (!Accepted)
    return DROPEFFECT_NONE;
  return OleDrop(Data, (Effects & DROPEFFECT_MOVE) != 0, Shift, Point, Effects) & Effects;
}

// --- Palette and visual style ---

void TMVScroller::UpdatePaletteInfo() {
  const bool Wanted = FDoInPaletteMode != mvpaDoNothing && HandleAllocated() && Host()->PaletteBased();
  // Without a palette-based window, or with the palette action off, the palette is released;
  // otherwise an existing one is kept.
  if (!Wanted) {
    FLogPalette.reset();
    return;
  }
  if (!FLogPalette)
    FLogPalette = GetDefaultLogPalette();
}

std::unique_ptr<TMVLogPalette> TMVScroller::GetDefaultLogPalette() const {
  auto Result = std::make_unique<TMVLogPalette>();
  // Six levels for each of three channels make 6 * 6 * 6 = 216 colours, and steps of 51 spread the
  // levels from 0 to 255. Red runs fastest, so an entry's index is Red + 6 * Green + 36 * Blue:
  // levels 1, 2, 3 give index 121 and the colour (51, 102, 153).
  Result->Entries.reserve(216);
  for (int32_t Blue = 0; Blue < 6; ++Blue)
    for (int32_t Green = 0; Green < 6; ++Green)
      for (int32_t Red = 0; Red < 6; ++Red)
        Result->Entries.push_back({uint8_t(Red * 51), uint8_t(Green * 51), uint8_t(Blue * 51), 0});
  return Result;
}

void TMVScroller::ThemeChanged() {
  FreeThemeData();
  CreateThemeData();
  if (HandleAllocated())
    Host()->FrameChanged();
  Invalidate();
}

void TMVScroller::MakeActiveControl(TCustomControl& Control) {
  // A window that is not active keeps the control as its focus for when it is activated.
  if (Control.CanFocus())
    Control.SetFocus();
}

void TMVScroller::InitScrollPositions() {
  FVPos = 0;
  FHPos = 0;
}

void TMVScroller::InitScrollBars() {
  // A document exactly as large as the window.
  UpdateScrollBars(ClientWidth(), ClientHeight() / FVSmallStep, true, true);
}

TControlFrame TMVScroller::Frame() const {
  // The themed frame replaces a single border; a control without a border stays without one.
  if (FThemeData && FBorderStyle == bsSingle)
    return cfThemed;
  return TCustomControl::Frame();
}

void TMVScroller::CreateThemeData() {
  FThemeData = FUseXPThemes && HandleAllocated();
}

void TMVScroller::FreeThemeData() {
  FThemeData = false;
}

// --- Properties ---

void TMVScroller::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle)
    return;
  FBorderStyle = Value;
  // CreateParams turns the border into window styles, so the window has to be made again.
  RecreateWnd();
}

void TMVScroller::SetCtl3D(bool Value) {
  if (Value == FCtl3D)
    return;
  FCtl3D = Value;
  // Without a border CreateParams does not read this flag, and the window can stay.
  if (FBorderStyle == bsSingle)
    RecreateWnd();
}

void TMVScroller::SetBiDiMode(TMVBiDiMode Value) {
  if (Value == FBiDiMode)
    return;
  FBiDiMode = Value;
  RecreateWnd();
}

void TMVScroller::SetUseXPThemes(bool Value) {
  if (Value == FUseXPThemes)
    return;
  FUseXPThemes = Value;
  // With no window yet there is nothing to refresh; CreateWnd sets up the theme from the new
  // value.
  if (!HandleAllocated())
    return;
  FreeThemeData();
  CreateThemeData();
  Host()->FrameChanged();
}

void TMVScroller::SetDoInPaletteMode(TMVPaletteAction Value) {
  if (Value == FDoInPaletteMode)
    return;
  FDoInPaletteMode = Value;
  UpdatePaletteInfo();
}

void TMVScroller::SetVSmallStep(int32_t Value) {
  // The step is a divisor throughout the class, so zero and negative values are ignored and the
  // old step stays.
  if (Value < 1)
    return;
  FVSmallStep = Value;
}

void TMVScroller::SetVScrollVisible(bool Value) {
  // Taken before the field changes, as the last step below applies just to a bar that was off.
  const bool SwitchedOn = Value && !FVScrollVisible;
  FVScrollVisible = Value;
  if (!HandleAllocated())
    return;
  if (ComponentState() & csLoading) {
    UpdateScrollBars(FXSize, FYSize, true, true);
    return;
  }
  UpdateScrollBars(FXSize, FYSize, true, false);
  // The first update did not allow a disabled bar. One that must stay visible with nothing to
  // scroll is set again with that allowed, then shown.
  if (SwitchedOn && FKeepVScrollBar) {
    UpdateScrollBars(FXSize, FYSize, true, true);
    ShowScrollBar(sbVertical, true);
  }
}

void TMVScroller::SetHScrollVisible(bool Value) {
  FHScrollVisible = Value;
  UpdateScrollBars(FXSize, FYSize, true, true);
}

// --- Scroll bars ---

int32_t TMVScroller::GetVScrollMax() const {
  // A visible bar is asked directly; a hidden one holds the dummy range from HideBar, so the
  // fields are used. The maximum is inclusive, hence the 1: a maximum of 99 with a page of 20
  // gives 80 as the last position.
  if (FVScrollVisible) {
    const TScrollBarState& Bar = ScrollBar(sbVertical);
    return int32_t(int64_t(Bar.Max) - Bar.Page + 1);
  }
  return int32_t(int64_t(FVScrollMax) - FVScrollPage + 1);
}

void TMVScroller::UpdateScrollBars(int32_t XSize, int32_t YSize, bool UpdateHorizontal,
                                   bool AllowDisableNoScroll) {
  // Changing a bar can resize the client area and lead back here; the flag makes such a nested
  // call return at once.
  if (FUpdatingScrollBars || !HandleAllocated())
    return;
  // Cleared again at the end, also when an exception passes.
  FUpdatingScrollBars = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } Guard{FUpdatingScrollBars};
  // A bar that must not show gets a range smaller than its page, which hides it.
  const auto HideBar = [this](TScrollBarKind Bar) {
    SetScrollInfo(Bar, TScrollInfo{SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1, 2, 0, 0}, true);
  };

  if (UpdateHorizontal) {
    FXSize = XSize;
    FHScrollPage = ClientWidth();
    // The range starts at 0 and includes its end, so a width of 1000 gives a maximum of 999.
    FHScrollMax = Moved(FXSize, -1);
    if (FHScrollVisible) {
      // The last position that still fills the window: 999 - 400 + 1 = 600. A document narrower
      // than the window makes this negative, so the test against 0 has to come second.
      const int32_t Last = Moved(FHScrollMax, -int64_t(ClientWidth()) + 1);
      if (FHPos > Last)
        FHPos = Last;
      if (FHPos < 0)
        FHPos = 0;
      SetScrollInfo(sbHorizontal, TScrollInfo{SIF_ALL, 0, FHScrollMax, ClientWidth(), FHPos, 0},
                    true);
    } else {
      HideBar(sbHorizontal);
    }
  }

  FYSize = YSize;
  // Vertical sizes are in steps, not pixels: a client height of 205 with a step of 10 makes a page
  // of 20.
  FVScrollPage = ClientHeight() / FVSmallStep;
  FVScrollMax = Moved(FYSize, -1);
  const int32_t Last = Moved(FYSize, -int64_t(FVScrollPage));
  if (FVPos > Last)
    FVPos = Last;
  if (FVPos < 0)
    FVPos = 0;
  if (FVScrollVisible) {
    // With SIF_DISABLENOSCROLL Windows greys the bar out instead of removing it when the page
    // covers the range.
    uint32_t Mask = SIF_ALL;
    if (AllowDisableNoScroll && FKeepVScrollBar)
      Mask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(sbVertical, TScrollInfo{Mask, 0, FVScrollMax, FVScrollPage, FVPos, 0}, true);
  } else {
    HideBar(sbVertical);
  }

  // The guard is still in force here, so a call to UpdateScrollBars from the handler does nothing.
  if (OnResize)
    OnResize(*this);
}

void TMVScroller::SetDocumentAreaSize(int32_t Width, int32_t Height, bool UpdateHorizontal) {
  // Rounds up so that a partly filled last step can be reached: a height of 101 with a step of 10
  // gives 11 units. Negative heights count as 0.
  const int64_t Units = (std::max<int64_t>(Height, 0) + FVSmallStep - 1) / FVSmallStep;
  UpdateScrollBars(Width, int32_t(Units), UpdateHorizontal, true);
}

// --- Positions ---

void TMVScroller::ScrollTo(int32_t Y, bool Redraw) {
  // Y is in pixels and is cut down to a whole step: 57 with a step of 10 becomes position 5, which
  // is pixel 50.
  SetVPos(Y / FVSmallStep, Redraw);
}

void TMVScroller::SetVPos(int32_t Pos, bool Redraw) {
  if (!HandleAllocated())
    return;
  const int32_t Old = FVPos;
  FVPos = Pos;
  if (FVScrollVisible) {
    // The bar's answer becomes the position, since it limits the request to its own range. A
    // hidden bar has only the dummy range, so the other branch applies the limits itself, the
    // lower one last for documents shorter than a page.
    FVPos = SetScrollInfo(sbVertical, TScrollInfo{SIF_POS, 0, 0, 0, Pos, 0}, true);
  } else {
    FVPos = std::min(FVPos, Moved(FVScrollMax, -int64_t(FVScrollPage) + 1));
    FVPos = std::max(FVPos, 0);
  }
  // A request that ends at the old position causes no painting and no event.
  if (FVPos == Old)
    return;
  AfterScroll();
  // Positive when the picture moves down: going from position 10 to 13 with a step of 10 gives
  // -30, so the picture moves up 30 pixels.
  const int64_t Delta = (int64_t(Old) - FVPos) * FVSmallStep;
  const int32_t ChildDelta =
      int32_t(std::clamp<int64_t>(Delta, -(int64_t(1) << 30), int64_t(1) << 30));
  // The children and the event still follow the new position; painting is left to the caller.
  if (!Redraw) {
    ScrollChildren(0, ChildDelta);
    DoVScrolled();
    return;
  }
  if (FFullRedraw || Delta >= ClientHeight() || -Delta >= ClientHeight()) {
    // Nothing of the old picture stays in view (or the background stays put): paint it all.
    ScrollChildren(0, ChildDelta);
    Refresh();
  } else {
    // The cast loses nothing, as the distance is smaller than the client height here.
    Host()->ScrollClient(0, int32_t(Delta));
    ScrollChildren(0, ChildDelta);
    Update();
  }
  DoVScrolled();
}

void TMVScroller::SetHPos(int32_t Pos) {
  if (!HandleAllocated())
    return;
  const int32_t Old = FHPos;
  FHPos = Pos;
  if (FHScrollVisible) {
    FHPos = SetScrollInfo(sbHorizontal, TScrollInfo{SIF_POS, 0, 0, 0, Pos, 0}, true);
  } else {
    FHPos = std::min(FHPos, Moved(FHScrollMax, -int64_t(FHScrollPage) + 1));
    FHPos = std::max(FHPos, 0);
  }
  if (FHPos == Old)
    return;
  AfterScroll();
  // Horizontal positions are already pixels, so no step comes in: from 100 to 130 gives -30.
  const int64_t Delta = int64_t(Old) - FHPos;
  const int32_t ChildDelta =
      int32_t(std::clamp<int64_t>(Delta, -(int64_t(1) << 30), int64_t(1) << 30));
  if (FFullRedraw || Delta >= ClientWidth() || -Delta >= ClientWidth()) {
    ScrollChildren(ChildDelta, 0);
    Refresh();
  } else {
    Host()->ScrollClient(int32_t(Delta), 0);
    ScrollChildren(ChildDelta, 0);
    Update();
  }
  DoHScrolled();
}

void TMVScroller::DoVScrolled() {
  if (OnVScrolled)
    OnVScrolled(*this);
}

void TMVScroller::DoHScrolled() {
  if (OnHScrolled)
    OnHScrolled(*this);
}

// --- Child controls ---

int32_t TMVScroller::GetControlTopFromTag(const TCustomControl& Control) {
  // A Tag of 25000 puts the control at 10000 and keeps its own value.
  return std::clamp(Control.Tag(), -10000, 10000);
}

void TMVScroller::UpdateControlTop(TCustomControl& Control) {
  Control.SetTop(GetControlTopFromTag(Control));
}

void TMVScroller::ScrollChildren(int32_t DX, int32_t DY) {
  if (DX == 0 && DY == 0)
    return;
  for (int32_t I = 0; I < ControlCount(); ++I) {
    TCustomControl& Child = *Controls(I);
    if (DY != 0) {
      // The unclamped top lives in Tag: a control far outside the window is parked at the
      // limit and comes back exactly.
      Child.SetTag(Moved(Child.Tag(), DY));
      UpdateControlTop(Child);
    }
    // Horizontal moves work on Left itself; Tag holds just the vertical place.
    if (DX != 0)
      Child.SetBounds(Moved(Child.Left(), DX), Child.Top(), Child.Width(), Child.Height());
  }
}

// --- Inplace editor ---

void TMVScroller::SetChosenData(TCustomMVFormattedData* MVData, TCustomMVItemInfo* Item) {
  if (MVData != FChosenMVData) {
    // The editor goes first, because it is reached through FChosenMVData, which the next call may
    // clear.
    DestroyInplaceEditor();
    UnassignChosenData(FChosenMVData);
    FChosenMVData = MVData;
    FChosenItem = Item;
  }
  if (TCustomControl* Editor = GetInplaceEditor())
    Editor->SetTag(Editor->Top());  // scrolling moves it by its unclamped top
}

// Sets the fields alone: no editor is destroyed and nothing is deselected. The item is dropped
// along with the data.
void TMVScroller::SetChosenDataDirect(TCustomMVFormattedData* MVData) {
  FChosenMVData = MVData;
  if (!MVData)
    FChosenItem = nullptr;
}

void TMVScroller::UnassignChosenData(TCustomMVFormattedData* MVData) {
  // Accepts the chosen data itself or the data it names through GetMVData; a request for other
  // data leaves the choice alone.
  if (!MVData || !FChosenMVData || (MVData != FChosenMVData && MVData != GetChosenMVData()))
    return;
  // The deselecting has to precede the clearing below, since GetChosenMVData starts from
  // FChosenMVData. It is skipped while the view is being destroyed.
  if (!(ComponentState() & csDestroying))
    if (TCustomMVFormattedData* Data = GetChosenMVData())
      Data->Deselect(nullptr, false);
  FChosenMVData = nullptr;
  // Cleared before the item hears of it: the item may ask the view again.
  TCustomMVItemInfo* Item = FChosenItem;
  FChosenItem = nullptr;
  if (Item)
    Item->DropOwnSelection();
}

TCustomControl* TMVScroller::GetInplaceEditor() const {
  return FChosenMVData ? static_cast<TCustomControl*>(FChosenMVData->GetInplaceEditor()) : nullptr;
}

TCustomMVFormattedData* TMVScroller::GetChosenMVData() const {
  return FChosenMVData ? dynamic_cast<TCustomMVFormattedData*>(FChosenMVData->GetMVData())
                       : nullptr;
}

void TMVScroller::DestroyInplaceEditor() {
  if (FChosenMVData && GetInplaceEditor())
    FChosenMVData->DestroyInplaceEditor();
}

bool TMVScroller::IsFocusedOrEditor(const TCustomControl* Control) {
  // Follows the chain of editors inward: an editor that is itself a scroller may have its own
  // editor holding the focus. The walk ends at a control of another kind or where no editor is
  // open.
  while (Control) {
    if (Control->Focused())
      return true;
    const auto* Scroller = dynamic_cast<const TMVScroller*>(Control);
    if (!Scroller)
      return false;
    Control = Scroller->GetInplaceEditor();
  }
  return false;
}

void TMVScroller::WMSetFocus() {
  TCustomControl::WMSetFocus();
  // The focus goes on to the cell being edited, unless this view or a scroller it sits in is
  // going away.
  for (const TCustomControl* Control = this; dynamic_cast<const TMVScroller*>(Control);
       Control = Control->Parent())
    if (Control->ComponentState() & csDestroying)
      return;
  if (TCustomControl* Editor = GetInplaceEditor())
    Editor->SetFocus();
}

// --- Commands ---

void TMVScroller::WMHScroll(uint16_t Code, int32_t Pos) {
  int32_t NewPos = FHPos;
  switch (Code) {
  case SB_LINELEFT:
    // Horizontal positions are pixels, so the line step is multiplied out: a step of 10 and 3
    // lines move 30 pixels.
    NewPos = Moved(FHPos, -int64_t(FVSmallStep) * FLineStep);
    break;
  case SB_LINERIGHT:
    NewPos = Moved(FHPos, int64_t(FVSmallStep) * FLineStep);
    break;
  case SB_PAGELEFT:
    NewPos = Moved(FHPos, -int64_t(ClientWidth()));
    break;
  case SB_PAGERIGHT:
    NewPos = Moved(FHPos, ClientWidth());
    break;
  case SB_THUMBTRACK:
    // Without live tracking the view waits for SB_THUMBPOSITION, which comes when the thumb is
    // released.
    if (!FTracking)
      return;
    NewPos = Pos;
    break;
  case SB_THUMBPOSITION:
    NewPos = Pos;
    break;
  case SB_LEFT:
    NewPos = 0;
    break;
  case SB_RIGHT:
    // Lies past the last valid position on purpose; SetHPos brings it back into range.
    NewPos = FXSize;
    break;
  default:
    return;
  }
  SetHPos(NewPos);
}

void TMVScroller::WMVScroll(uint16_t Code, int32_t Pos) {
  int32_t NewPos = FVPos;
  const int32_t Page = ClientHeight() / FVSmallStep;
  switch (Code) {
  case SB_LINEUP:
    NewPos = Moved(FVPos, -int64_t(FLineStep));
    break;
  case SB_LINEDOWN:
    // One unit is already FVSmallStep pixels, so FLineStep is used as it is, unlike in WMHScroll.
    NewPos = Moved(FVPos, FLineStep);
    break;
  case SB_PAGEUP:
    NewPos = Moved(FVPos, -int64_t(Page));
    break;
  case SB_PAGEDOWN:
    NewPos = Moved(FVPos, Page);
    break;
  case SB_THUMBTRACK:
    if (!FTracking)
      return;
    NewPos = Pos;
    break;
  case SB_THUMBPOSITION:
    NewPos = Pos;
    break;
  case SB_TOP:
    NewPos = 0;
    break;
  case SB_BOTTOM:
    NewPos = FYSize;
    break;
  default:
    return;
  }
  ScrollToVPos(NewPos);
}

void TMVScroller::KeyDown(TKey& Key, TShiftState Shift) {
  // OnKeyDown first: it may change or clear the key.
  TCustomControl::KeyDown(Key, Shift);
  if (!FKeyboardScroll)
    return;
  // Keys go through the scroll bar commands and so share their steps. The 0 is unused, as just the
  // thumb codes read a position.
  switch (Key) {
  case VK_PRIOR:
    WMVScroll(SB_PAGEUP, 0);
    break;
  case VK_NEXT:
    WMVScroll(SB_PAGEDOWN, 0);
    break;
  case VK_END:
    WMVScroll(SB_BOTTOM, 0);
    break;
  case VK_HOME:
    WMVScroll(SB_TOP, 0);
    break;
  case VK_UP:
    WMVScroll(SB_LINEUP, 0);
    break;
  case VK_DOWN:
    WMVScroll(SB_LINEDOWN, 0);
    break;
  case VK_LEFT:
    WMHScroll(SB_LINELEFT, 0);
    break;
  case VK_RIGHT:
    WMHScroll(SB_LINERIGHT, 0);
    break;
  default:
    break;
  }
}

// --- Wheel ---

int32_t TMVScroller::WheelUnits() const {
  const int32_t Lines = HandleAllocated() ? Host()->WheelScrollLines() : 3;
  // A negative line count means a page per notch, the Windows setting for scrolling one screen at
  // a time.
  if (Lines < 0)
    return ClientHeight() / FVSmallStep;
  // FWheelStep is the distance for 3 lines and scales with the setting: a step of 4 gives 4 units
  // at 3 lines and 8 at 6.
  return int32_t(Round(double(FWheelStep) * Lines / 3));
}

bool TMVScroller::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The handler's answer does not stop the scrolling.
  TCustomControl::DoMouseWheelDown(Shift, MousePos);
  // A wheel step of 0 turns wheel scrolling off, and false tells the caller that nothing was done
  // here.
  if (FWheelStep == 0)
    return false;
  ScrollToVPos(Moved(FVPos, WheelUnits()));
  return true;
}

bool TMVScroller::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  TCustomControl::DoMouseWheelUp(Shift, MousePos);
  if (FWheelStep == 0)
    return false;
  // Upward is the negative direction; the position is kept within 32 bits by Moved.
  ScrollToVPos(Moved(FVPos, -int64_t(WheelUnits())));
  return true;
}
