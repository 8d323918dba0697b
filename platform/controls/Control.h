// TCustomControl: the windowed control every view of the program is built on. It keeps what a
// window is (bounds, client size, scroll bars, cursor, caret, capture, focus, timers and a
// posted-message queue) and turns the host's input into overridable operations. A host gives it
// a window: TQtControlHost on a Qt widget, THeadlessHost in tests. No Qt types here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"
#include "platform/controls/DragData.h"
#include "platform/controls/MessageQueue.h"

class TBasicAction;
class TCanvas;
class TDragData;
class TCustomControl;
class TPopupMenu;

// A mouse cursor number; the standard ones are negative, the program's own positive.
using TCursor = int16_t;
// Mouse and key modifiers, the same bits as the engine's TMVShiftState.
using TShiftState = uint16_t;
// A virtual key code.
using TKey = uint16_t;

namespace mvx {
inline constexpr TShiftState ShiftShift = 1;
inline constexpr TShiftState ShiftAlt = 2;
inline constexpr TShiftState ShiftCtrl = 4;
inline constexpr TShiftState ShiftLeft = 8;
inline constexpr TShiftState ShiftRight = 16;
inline constexpr TShiftState ShiftMiddle = 32;
inline constexpr TShiftState ShiftDouble = 64;

// Standard cursor numbers.
inline constexpr TCursor CursorDefault = 0;
inline constexpr TCursor CursorNone = -1;
inline constexpr TCursor CursorArrow = -2;
inline constexpr TCursor CursorCross = -3;
inline constexpr TCursor CursorIBeam = -4;
inline constexpr TCursor CursorSizeNESW = -6;
inline constexpr TCursor CursorSizeNS = -7;
inline constexpr TCursor CursorSizeNWSE = -8;
inline constexpr TCursor CursorSizeWE = -9;
inline constexpr TCursor CursorHourGlass = -11;
inline constexpr TCursor CursorDrag = -12;
inline constexpr TCursor CursorNoDrop = -13;
inline constexpr TCursor CursorNo = -18;
inline constexpr TCursor CursorHandPoint = -21;
inline constexpr TCursor CursorSizeAll = -22;
}  // namespace mvx

// Mouse buttons.
enum TMouseButton { mbLeftButton, mbRightButton, mbMiddleButton };

// Virtual keys the views handle.
inline constexpr TKey VK_BACK = 0x08;
inline constexpr TKey VK_TAB = 0x09;
inline constexpr TKey VK_RETURN = 0x0D;
inline constexpr TKey VK_SHIFT = 0x10;
inline constexpr TKey VK_CONTROL = 0x11;
inline constexpr TKey VK_MENU = 0x12;
inline constexpr TKey VK_ESCAPE = 0x1B;
inline constexpr TKey VK_SPACE = 0x20;
inline constexpr TKey VK_PRIOR = 0x21;
inline constexpr TKey VK_NEXT = 0x22;
inline constexpr TKey VK_END = 0x23;
inline constexpr TKey VK_HOME = 0x24;
inline constexpr TKey VK_LEFT = 0x25;
inline constexpr TKey VK_UP = 0x26;
inline constexpr TKey VK_RIGHT = 0x27;
inline constexpr TKey VK_DOWN = 0x28;
inline constexpr TKey VK_INSERT = 0x2D;
inline constexpr TKey VK_DELETE = 0x2E;
inline constexpr TKey VK_F1 = 0x70;  // VK_F1 + n - 1 is Fn, up to F24
inline constexpr TKey VK_CLEAR = 0x0C;
inline constexpr TKey VK_PAUSE = 0x13;
inline constexpr TKey VK_CAPITAL = 0x14;
inline constexpr TKey VK_SNAPSHOT = 0x2C;
inline constexpr TKey VK_LWIN = 0x5B;
inline constexpr TKey VK_RWIN = 0x5C;
inline constexpr TKey VK_APPS = 0x5D;
inline constexpr TKey VK_NUMPAD0 = 0x60;  // VK_NUMPAD0 + n is the keypad's digit n
inline constexpr TKey VK_MULTIPLY = 0x6A;
inline constexpr TKey VK_ADD = 0x6B;
inline constexpr TKey VK_SUBTRACT = 0x6D;
inline constexpr TKey VK_DECIMAL = 0x6E;
inline constexpr TKey VK_DIVIDE = 0x6F;
inline constexpr TKey VK_NUMLOCK = 0x90;
inline constexpr TKey VK_SCROLL = 0x91;
inline constexpr TKey VK_OEM_1 = 0xBA;       // ; and :
inline constexpr TKey VK_OEM_PLUS = 0xBB;    // = and +
inline constexpr TKey VK_OEM_COMMA = 0xBC;   // , and <
inline constexpr TKey VK_OEM_MINUS = 0xBD;   // - and _
inline constexpr TKey VK_OEM_PERIOD = 0xBE;  // . and >
inline constexpr TKey VK_OEM_2 = 0xBF;       // / and ?
inline constexpr TKey VK_OEM_3 = 0xC0;       // ` and ~
inline constexpr TKey VK_OEM_4 = 0xDB;       // [ and {
inline constexpr TKey VK_OEM_5 = 0xDC;       // backslash and |
inline constexpr TKey VK_OEM_6 = 0xDD;       // ] and }
inline constexpr TKey VK_OEM_7 = 0xDE;       // ' and "
inline constexpr TKey VK_PROCESSKEY = 0xE5;  // a key the input method takes
inline constexpr TKey VK_PACKET = 0xE7;      // a key that types a character without a key of its own

// A character posted to a control as if the keyboard had typed it.
inline constexpr uint32_t WM_CHAR = 0x0102;
struct TCharMessage : TControlMessage {
  explicit TCharMessage(char16_t Char) : TControlMessage(WM_CHAR), Char(Char) {}
  char16_t Char;
};

// Window styles the hosts understand.
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_LEFTSCROLLBAR = 0x00004000;

// Scroll bars and their commands. Positions in commands are full 32-bit values.
enum TScrollBarKind { sbHorizontal, sbVertical };
inline constexpr uint16_t SB_LINEUP = 0;
inline constexpr uint16_t SB_LINELEFT = 0;
inline constexpr uint16_t SB_LINEDOWN = 1;
inline constexpr uint16_t SB_LINERIGHT = 1;
inline constexpr uint16_t SB_PAGEUP = 2;
inline constexpr uint16_t SB_PAGELEFT = 2;
inline constexpr uint16_t SB_PAGEDOWN = 3;
inline constexpr uint16_t SB_PAGERIGHT = 3;
inline constexpr uint16_t SB_THUMBPOSITION = 4;
inline constexpr uint16_t SB_THUMBTRACK = 5;
inline constexpr uint16_t SB_TOP = 6;
inline constexpr uint16_t SB_LEFT = 6;
inline constexpr uint16_t SB_BOTTOM = 7;
inline constexpr uint16_t SB_RIGHT = 7;
inline constexpr uint16_t SB_ENDSCROLL = 8;

// Which parts of a TScrollInfo are set or asked.
inline constexpr uint32_t SIF_RANGE = 0x01;
inline constexpr uint32_t SIF_PAGE = 0x02;
inline constexpr uint32_t SIF_POS = 0x04;
inline constexpr uint32_t SIF_DISABLENOSCROLL = 0x08;
inline constexpr uint32_t SIF_TRACKPOS = 0x10;
inline constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct TScrollInfo {
  uint32_t Mask = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Page = 0;
  int32_t Pos = 0;
  int32_t TrackPos = 0;
};

// The state of one scroll bar. The position stays within Min..Max - Page + 1; the bar shows
// when the range exceeds the page, or disabled when it was set with SIF_DISABLENOSCROLL.
struct TScrollBarState {
  int32_t Min = 0;
  int32_t Max = 100;
  int32_t Page = 0;
  int32_t Pos = 0;
  int32_t TrackPos = 0;
  bool Visible = false;
  bool Enabled = true;
  int32_t MaxPos() const;  // the largest position the bar allows
};

// Dialog codes: the keys a control wants instead of the form's navigation.
inline constexpr uint32_t DLGC_WANTARROWS = 0x0001;
inline constexpr uint32_t DLGC_WANTTAB = 0x0002;
inline constexpr uint32_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr uint32_t DLGC_WANTCHARS = 0x0080;

// The frame a host draws around the client area.
enum TControlFrame {
  cfNone,    // no frame
  cfSingle,  // WS_BORDER: a one-pixel line in the window-frame colour
  cfSunken,  // WS_EX_CLIENTEDGE: a two-pixel sunken edge
  cfThemed,  // the visual style's border of an edit field: a flat one-pixel line
};

// Cursor shapes a host can show.
enum TCursorShape {
  cshArrow,
  cshNone,
  cshCross,
  cshIBeam,
  cshSizeNS,
  cshSizeWE,
  cshSizeNESW,
  cshSizeNWSE,
  cshSizeAll,
  cshWait,
  cshDrag,
  cshNoDrop,
  cshForbidden,
  cshHand,
  cshFlipArrow,
  cshZoomIn,   // a magnifier with a plus
  cshZoomOut,  // a magnifier with a minus
};

// The border of a control.
enum TBorderStyle { bsNone, bsSingle };

// How the keyboard focus came to a control: Tab or Shift+Tab of the form, a mouse press, or
// anything else (the window activated, the program).
enum TFocusReason { frOther, frTab, frBacktab, frMouse };

struct TCreateParams {
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
};

// What a control asks of the window it lives in. Implemented by the hosts; coordinates are
// client coordinates of the control.
class TControlHost {
public:
  virtual ~TControlHost() = default;
  virtual void Invalidate(const TRect* R) = 0;            // null: the whole client area
  virtual void Update() = 0;                              // paints the invalid part now
  virtual void ScrollClient(int32_t DX, int32_t DY) = 0;  // moves the pixels, invalidates the rest
  virtual void ScrollBarChanged(TScrollBarKind Bar) = 0;
  virtual void FrameChanged() = 0;
  virtual void BoundsChanged() = 0;
  virtual void CursorChanged() = 0;
  virtual void CaretChanged() = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  virtual void SetMouseCapture(bool Capture) = 0;
  virtual void StartTimer(uint32_t Id, uint32_t Interval) = 0;
  virtual void StopTimer(uint32_t Id) = 0;
  virtual TPoint CursorPos() const = 0;           // the mouse pointer in client coordinates
  virtual TShiftState KeyboardState() const = 0;  // keys and buttons held now
  virtual int32_t WheelScrollLines() const = 0;   // lines per wheel notch; negative: a page
  virtual TCanvas& MeasureCanvas() = 0;           // a screen canvas outside painting
  // The thickness of a scroll bar of this window: the vertical bar's width, the horizontal bar's
  // height.
  virtual int32_t ScrollBarExtent(TScrollBarKind Bar) const { return 16; }
  // Moves the focus to the form's next (Backward: previous) control in tab order; false when
  // no other control takes it.
  virtual bool FocusNextControl(bool /*Backward*/) { return false; }
  // Shows Menu with its top-left corner at the client point At; the items' OnClick run when
  // chosen. A host without menus shows nothing.
  virtual void PopupMenu(TPopupMenu& /*Menu*/, TPoint /*At*/) {}
  // Whether the screen shows colours through a palette (8 bits a pixel or fewer).
  virtual bool PaletteBased() const { return false; }
  // The pop-up hint of the application at the client point At; HideHint takes it away.
  virtual void ShowHint(const std::string& /*Text*/, TPoint /*At*/) {}
  virtual void HideHint() {}
  // The longest time in milliseconds between the clicks of a double click on this screen.
  virtual uint32_t DoubleClickTime() const { return 500; }
  // The control was shown or hidden (Visible): a window inside another one follows it; a
  // top-level window is shown by its owner.
  virtual void VisibleChanged() {}
  // A window for Child inside this one's client area, placed at the child's bounds and shown
  // while the child is visible; none from a host that makes no inner windows.
  virtual std::unique_ptr<TControlHost> MakeChildHost(TCustomControl& /*Child*/) { return nullptr; }
  virtual void Detached() = 0;                    // the control has left (or is destroyed)
};

// The windowed control. It owns its queue; it borrows its host, its parent and its children
// (a child removes itself from the parent when destroyed). The host makes the window
// (AttachHost: CreateParams, then CreateWnd) and destroys it (DetachHost: DestroyWnd). A class
// whose DestroyWnd must run when it is destroyed calls DetachHost in its own destructor.
class TCustomControl : public TComponent {
public:
  TCustomControl();
  ~TCustomControl() override;
  std::string ClassName() const override { return "TCustomControl"; }

  // --- Window ---
  bool HandleAllocated() const { return FHost != nullptr && FWindowCreated; }
  TControlHost* Host() const { return FHost; }
  // Destroys and creates the window again (style changes).
  void RecreateWnd();
  TCreateParams Params() const { return FParams; }
  // The frame drawn from the window's styles; controls with a themed border override it.
  virtual TControlFrame Frame() const;

  // --- Parent and children ---
  TCustomControl* Parent() const { return FParent; }
  void SetParent(TCustomControl* Value);
  int32_t ControlCount() const { return int32_t(FControls.size()); }
  TCustomControl* Controls(int32_t Index) const { return FControls.at(size_t(Index)); }

  // --- Bounds (in the parent's client coordinates) ---
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  int32_t ClientWidth() const { return FClientWidth; }
  int32_t ClientHeight() const { return FClientHeight; }
  TRect ClientRect() const { return TRect{0, 0, FClientWidth, FClientHeight}; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // --- Painting ---
  virtual void Invalidate();
  void InvalidateRect(const TRect& R);
  virtual void Update();
  void Repaint();  // invalidates and paints now
  void Refresh() { Repaint(); }
  // The paint canvas while painting, else the host's screen canvas; null without a window.
  TCanvas* Canvas();

  // --- Cursor, focus, capture ---
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The shape the host shows for a cursor number; controls with cursors of their own override it.
  virtual TCursorShape CursorShape(TCursor Value) const;
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool CanFocus() const { return HandleAllocated() && FVisible && FEnabled; }
  bool Focused() const { return HandleAllocated() && FHost->Focused(); }
  void SetFocus();
  // How the focus came last (valid from WMSetFocus on).
  TFocusReason FocusReason() const { return FFocusReason; }
  // The form's next control in tab order takes the focus; false when none does.
  bool FocusNextControl(bool Backward) { return FHost != nullptr && FHost->FocusNextControl(Backward); }
  bool MouseCapture() const { return FMouseCapture; }
  void SetMouseCapture(bool Value);
  void SetCapture() { SetMouseCapture(true); }
  void ReleaseCapture() { SetMouseCapture(false); }

  // --- Caret (one per control; its rectangle in client coordinates) ---
  void CreateCaret(int32_t Width, int32_t Height);
  void DestroyCaret();
  void ShowCaret();
  void HideCaret();
  void SetCaretPos(int32_t X, int32_t Y);
  bool CaretExists() const { return FCaretExists; }
  bool CaretShown() const { return FCaretExists && FCaretShown; }
  TRect CaretRect() const {
    return TRect{FCaretX, FCaretY, FCaretX + FCaretWidth, FCaretY + FCaretHeight};
  }

  // --- Scroll bars ---
  // Sets the parts named by Info.Mask; answers the position after clamping.
  int32_t SetScrollInfo(TScrollBarKind Bar, const TScrollInfo& Info, bool Redraw);
  bool GetScrollInfo(TScrollBarKind Bar, TScrollInfo& Info) const;
  // Shows or hides the bar whatever its range.
  void ShowScrollBar(TScrollBarKind Bar, bool Show);
  const TScrollBarState& ScrollBar(TScrollBarKind Bar) const { return FScrollBars[Bar]; }
  // The host's thickness of the bar (16 without a window).
  int32_t ScrollBarExtent(TScrollBarKind Bar) const { return FHost ? FHost->ScrollBarExtent(Bar) : 16; }

  // --- Dropping (a drag from this or another program over the window) ---
  // Answer the effect a drop at Point would have (one of Effects, DROPEFFECT_NONE to refuse);
  // Shift holds the keys and buttons. Nothing is accepted here.
  virtual uint32_t DragEnter(const TDragData& /*Data*/, TShiftState /*Shift*/, TPoint /*Point*/,
                             uint32_t /*Effects*/) {
    return DROPEFFECT_NONE;
  }
  virtual uint32_t DragOver(TShiftState /*Shift*/, TPoint /*Point*/, uint32_t /*Effects*/) { return DROPEFFECT_NONE; }
  virtual void DragLeave() {}
  // The effect performed.
  virtual uint32_t Drop(const TDragData& /*Data*/, TShiftState /*Shift*/, TPoint /*Point*/, uint32_t /*Effects*/) {
    return DROPEFFECT_NONE;
  }

  // --- Hint ---
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }

  // --- Tab order and actions ---
  // The controls under this one that Tab walks, in order: each child, then the controls under
  // it.
  virtual void GetTabOrderList(std::vector<TCustomControl*>& List);
  // A standard action for this control to carry out or to enable; false: not taken (here none).
  virtual bool ExecuteAction(TBasicAction& /*Action*/) { return false; }
  virtual bool UpdateAction(TBasicAction& /*Action*/) { return false; }

  // --- Menus ---
  // The control's context menu (borrowed; a component of the form), or none. The control
  // forgets the menu when the menu is destroyed.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  // Forgets the popup menu when it goes.
  void Notification(TComponent& Component, TOperation Operation) override;
  // The menu of this control or of its nearest parent that has one.
  TPopupMenu* FindPopupMenu() const;
  // OnContextPopup; MousePos (-1, -1) for a request from the keyboard.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  // Shows Menu at the client point At for this control: the mouse capture ends, the menu's
  // PopupComponent is this control, OnPopup fires, then the host shows it. False without a window.
  bool ShowPopupMenu(TPopupMenu& Menu, TPoint At);

  // --- Timers and posted messages ---
  // Starts (or restarts with the new interval) timer Id; its ticks arrive through the queue.
  bool SetTimer(uint32_t Id, uint32_t Interval);
  bool KillTimer(uint32_t Id);
  bool TimerRunning(uint32_t Id) const { return FTimers.count(Id) != 0; }
  // Posts a record to this control; the queue owns it until it is handled.
  bool PostMessage(std::unique_ptr<TControlMessage> Message);
  // A handle other controls and threads post through; it does not keep this control alive.
  TPostTarget PostTarget() const { return TPostTarget(FQueue); }
  TMessageQueue& Queue() { return *FQueue; }

  // --- Events ---
  std::function<void(TCustomControl& Sender)> OnResize;
  std::function<void(TCustomControl& Sender, TKey& Key, TShiftState Shift)> OnKeyDown;
  std::function<void(TCustomControl& Sender, TKey& Key, TShiftState Shift)> OnKeyUp;
  std::function<void(TCustomControl& Sender, char16_t& Key)> OnKeyPress;
  std::function<void(TCustomControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y)>
      OnMouseDown;
  std::function<void(TCustomControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y)>
      OnMouseUp;
  std::function<void(TCustomControl& Sender, TShiftState Shift, int32_t X, int32_t Y)> OnMouseMove;
  std::function<void(TCustomControl& Sender)> OnDblClick;
  std::function<void(TCustomControl& Sender)> OnClick;
  // Wheel events: Handled starts false.
  std::function<void(TCustomControl& Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos,
                     bool& Handled)>
      OnMouseWheel;
  std::function<void(TCustomControl& Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>
      OnMouseWheelDown;
  std::function<void(TCustomControl& Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>
      OnMouseWheelUp;
  // A context menu is asked for (MousePos (-1, -1) from the keyboard); Handled starts false and
  // keeps the menu from showing.
  std::function<void(TCustomControl& Sender, TPoint MousePos, bool& Handled)> OnContextPopup;
  std::function<void(TCustomControl& Sender)> OnEnter;
  std::function<void(TCustomControl& Sender)> OnExit;

  // --- Called by the hosts ---
  void AttachHost(TControlHost& Host);
  void DetachHost();
  void HostResized(int32_t Width, int32_t Height, int32_t ClientWidth, int32_t ClientHeight);
  void HostPaint(TCanvas& Canvas);
  void HostTimer(uint32_t Id) { FQueue->PostTimer(Id); }
  void HostScroll(TScrollBarKind Bar, uint16_t Code, int32_t Pos);
  // The host's wheel event: answers whether it was handled.
  bool HostMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
  void HostFocusChanged(bool Focused, TFocusReason Reason = frOther);
  // Mouse buttons: a left press and release inside the client area make a click after MouseUp.
  void HostMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void HostMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The platform's visual style changed (ThemeChanged), or its colours did (ColorsChanged).
  void HostThemeChanged() { ThemeChanged(); }
  void HostColorsChanged() { ColorsChanged(); }
  // The platform's context-menu request at a client point, or from the menu key.
  void HostContextMenu(TPoint MousePos, bool FromKeyboard) { ContextMenu(MousePos, FromKeyboard); }
  // A key went down (WMKeyDown), Chars being the characters it types: UTF-16 code units already
  // translated by the keyboard layout. The host then passes each of them to HostChar, as a
  // system character when Alt is held without Ctrl, as the window system sends them.
  void HostKeyDown(TKey Key, TShiftState Shift, std::u16string_view Chars);
  void HostChar(char16_t Char, bool SystemChar);
  void HostKeyUp(TKey Key, TShiftState Shift);
  // The input method's state: Preedit is the composition being made (shown at the caret, never
  // typed), Commit the text it has finished. The first event with either starts a composition
  // (WMImeStartComposition); a commit is typed once (WMImeComposition); an empty preedit ends
  // the composition (WMImeEndComposition), so a cancelled one leaves nothing behind.
  void HostInputMethod(std::u16string_view Preedit, std::u16string_view Commit);
  // The user switched to a keyboard layout whose language writes in font character set Charset.
  void HostInputLanguageChanged(uint8_t Charset) { WMInputLangChange(Charset); }
  // The composition shown at the caret while the input method makes one.
  const std::u16string& CompositionText() const { return FCompositionText; }
  bool Composing() const { return FComposing; }
  // Draws the composition at the caret, underlined, over the control's painting; the hosts
  // call it after Paint while CompositionText is not empty.
  virtual void PaintComposition(TCanvas& Canvas);

  // Input: each fires its event; overrides call the base where the event should fire.
  virtual void KeyDown(TKey& Key, TShiftState Shift);
  virtual void KeyUp(TKey& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void DblClick();
  virtual void Click();
  virtual void MouseLeave() {}
  virtual uint32_t GetDlgCode() { return 0; }

protected:
  // The keyboard's messages. WMKeyDown gets the characters the key will type too (they follow
  // as WMChar); here it calls KeyDown, WMKeyUp KeyUp and WMChar KeyPress. System characters
  // (Alt held) are menu mnemonics; a control without a menu bar ignores them.
  virtual void WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view Chars);
  virtual void WMKeyUp(TKey& Key, TShiftState Shift);
  virtual void WMChar(char16_t Char);
  virtual void WMSysChar(char16_t /*Char*/) {}
  // The input method's composition: started, a finished text (the result string), ended.
  virtual void WMImeStartComposition() {}
  virtual void WMImeComposition(const std::u16string& /*Result*/) {}
  virtual void WMImeEndComposition() {}
  // Another keyboard language, whose text needs font character set Charset.
  virtual void WMInputLangChange(uint8_t /*Charset*/) {}
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd() {}
  virtual void DestroyWnd() {}
  virtual void Paint() {}
  virtual void Resize();
  // A posted record; the base turns timer ticks into Timer. Overrides pass on what they do not
  // handle.
  virtual void HandleMessage(TControlMessage& Message);
  virtual void Timer(uint32_t Id) {}
  virtual void WMHScroll(uint16_t Code, int32_t Pos) {}
  virtual void WMVScroll(uint16_t Code, int32_t Pos) {}
  virtual void WMSetFocus();
  virtual void WMKillFocus();
  // Both repaint the window here.
  virtual void ThemeChanged() { Invalidate(); }
  virtual void ColorsChanged() { Invalidate(); }
  // The context-menu request: DoContextPopup, then, unless handled, the popup menu of this
  // control or a parent with AutoPopup at the point (at the client origin from the keyboard).
  virtual void ContextMenu(TPoint MousePos, bool FromKeyboard);
  // The wheel: OnMouseWheel first; unhandled notches of 120 become DoMouseWheelDown/Up.
  virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);

private:
  void CreateWindow();
  void DestroyWindow();

  TControlHost* FHost = nullptr;  // borrowed; tells us when it goes
  bool FWindowCreated = false;
  TCreateParams FParams;
  TCustomControl* FParent = nullptr;
  std::vector<TCustomControl*> FControls;  // borrowed children
  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FClientWidth = 0;
  int32_t FClientHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  bool FTabStop = false;
  TCursor FCursor = 0;
  bool FMouseCapture = false;
  TFocusReason FFocusReason = frOther;
  TPopupMenu* FPopupMenu = nullptr;  // borrowed
  std::string FHint;
  TCanvas* FPaintCanvas = nullptr;  // borrowed during HostPaint
  bool FCaretExists = false;
  bool FCaretShown = false;
  int32_t FCaretX = 0;
  int32_t FCaretY = 0;
  int32_t FCaretWidth = 0;
  int32_t FCaretHeight = 0;
  bool FComposing = false;
  std::u16string FCompositionText;
  TScrollBarState FScrollBars[2];
  std::map<uint32_t, uint32_t> FTimers;  // id -> interval
  int32_t FWheelAccumulator = 0;
  bool FClicked = false;  // a left press waits for its release
  std::shared_ptr<TMessageQueue> FQueue;
};
