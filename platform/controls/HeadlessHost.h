// THeadlessHost: a window without a display for tests. The test gives the client size, pumps
// the posted messages, advances a clock of its own for the timers, and reads the painted pixels
// from a back buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Control.h"

class QImage;
class TQtCanvas;

// Attaches itself to the control it is given (creating its window) and detaches in its
// destructor; either may go first.
class THeadlessHost : public TControlHost {
public:
  THeadlessHost(TCustomControl& Control, int32_t ClientWidth, int32_t ClientHeight);
  ~THeadlessHost() override;
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  TCustomControl* Control() const { return FControl; }
  // Resizes the client area (the back buffer follows) and tells the control.
  void SetClientSize(int32_t Width, int32_t Height);
  // Delivers every posted record, in order.
  void ProcessMessages();
  // Moves the clock on; each timer that falls due queues its tick, and the queue is pumped at
  // each due time, so ticks come in time order.
  void AdvanceTime(uint32_t Milliseconds);
  uint64_t Now() const { return FNow; }

  // The back buffer (client size), painted by Update.
  const QImage& Image() const { return *FImage; }
  // The invalid part waiting for paint (empty when none).
  TRect InvalidRect() const { return FInvalid; }
  int32_t PaintCount() const { return FPaintCount; }
  int32_t ScrollCount() const { return FScrollCount; }
  TControlFrame FrameShown() const { return FFrame; }
  TCursorShape CursorShown() const { return FCursorShape; }

  // What the platform reports to the control.
  void SetCursorPos(TPoint Value) { FCursorPos = Value; }
  void SetKeyboardState(TShiftState Value) { FKeyboardState = Value; }
  void SetWheelScrollLines(int32_t Value) { FWheelScrollLines = Value; }
  // A screen of 256 colours or fewer (palette-based).
  void SetPaletteBased(bool Value) { FPaletteBased = Value; }
  // Takes the focus away from the control.
  void KillFocus();
  // Gives the control the focus the way Reason says it came (Tab, Shift+Tab, a click).
  void FocusBy(TFocusReason Reason);
  // The menus the control asked to show, in order (the menus are borrowed).
  struct TShownMenu {
    TPopupMenu* Menu = nullptr;
    TPoint At;
  };
  const std::vector<TShownMenu>& MenusShown() const { return FMenusShown; }
  // The hint shown now (empty when none), where, and how many times one was shown.
  const std::string& HintShown() const { return FHintShown; }
  TPoint HintAt() const { return FHintAt; }
  int32_t HintsShown() const { return FHintsShown; }
  // The rest of the form: asked when the control moves the focus on; true takes the focus away.
  std::function<bool(bool Backward)> NextControl;

  // TControlHost
  void Invalidate(const TRect* R) override;
  void Update() override;
  void ScrollClient(int32_t DX, int32_t DY) override;
  void ScrollBarChanged(TScrollBarKind Bar) override {}
  void FrameChanged() override;
  void BoundsChanged() override {}
  void CursorChanged() override;
  void CaretChanged() override {}
  void SetFocus() override;
  bool Focused() const override { return FFocused; }
  bool FocusNextControl(bool Backward) override;
  bool PaletteBased() const override { return FPaletteBased; }
  void PopupMenu(TPopupMenu& Menu, TPoint At) override { FMenusShown.push_back({&Menu, At}); }
  void ShowHint(const std::string& Text, TPoint At) override {
    FHintShown = Text;
    FHintAt = At;
    ++FHintsShown;
  }
  void HideHint() override { FHintShown.clear(); }
  void SetMouseCapture(bool Capture) override { FCapture = Capture; }
  void StartTimer(uint32_t Id, uint32_t Interval) override;
  void StopTimer(uint32_t Id) override;
  TPoint CursorPos() const override { return FCursorPos; }
  TShiftState KeyboardState() const override { return FKeyboardState; }
  int32_t WheelScrollLines() const override { return FWheelScrollLines; }
  TCanvas& MeasureCanvas() override;
  void Detached() override { FControl = nullptr; }

private:
  struct TTimer {
    uint32_t Interval = 0;
    uint64_t Due = 0;
  };

  TCustomControl* FControl = nullptr;  // borrowed; cleared when it detaches
  std::unique_ptr<QImage> FImage;
  std::unique_ptr<QImage> FMeasureImage;
  std::unique_ptr<TQtCanvas> FMeasureCanvas;
  TRect FInvalid;
  int32_t FPaintCount = 0;
  int32_t FScrollCount = 0;
  TControlFrame FFrame = cfNone;
  TCursorShape FCursorShape = cshArrow;
  bool FFocused = false;
  bool FCapture = false;
  TPoint FCursorPos;
  TShiftState FKeyboardState = 0;
  int32_t FWheelScrollLines = 3;
  uint64_t FNow = 0;
  std::map<uint32_t, TTimer> FTimers;
  std::vector<TShownMenu> FMenusShown;
  bool FPaletteBased = false;
  std::string FHintShown;
  TPoint FHintAt;
  int32_t FHintsShown = 0;
};
