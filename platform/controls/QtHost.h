// TQtControlHost: gives a control a window on a Qt scroll-area widget. Qt's paint, resize,
// mouse, wheel, key, focus and timer events become the control's operations; the scroll bars
// show the control's scroll-bar state and send its commands with full 32-bit positions.
#pragma once

#include <memory>

#include "platform/controls/Control.h"

class QAbstractScrollArea;
class QWidget;

// Owns the widget; attaches itself to the control (creating its window) and detaches in its
// destructor. Either the host or the control may go first. A widget with a Qt parent may also
// be deleted by Qt with its parent: the control then loses its window and lives on without one,
// and Widget() and Viewport() are no longer to be used. A widget with a parent stands at the
// control's bounds in the parent and is shown while the control is visible; a top-level one is
// shown by its owner.
//
// The scroll bars move the view whatever moves them: the user, or a program setting their value.
//
// What the control draws on its canvas outside painting (the inverted lines and frames of drags)
// shows over the viewport at once and goes again when drawn a second time at the same place.
class TQtControlHost : public TControlHost {
public:
  explicit TQtControlHost(TCustomControl& Control, QWidget* Parent = nullptr);
  ~TQtControlHost() override;
  TQtControlHost(const TQtControlHost&) = delete;
  TQtControlHost& operator=(const TQtControlHost&) = delete;

  TCustomControl* Control() const;
  // The scroll area; its viewport is the control's client area.
  QAbstractScrollArea& Widget() const;
  QWidget& Viewport() const;

  // TControlHost
  void Invalidate(const TRect* R) override;
  void Update() override;
  void ScrollClient(int32_t DX, int32_t DY) override;
  void ScrollBarChanged(TScrollBarKind Bar) override;
  void FrameChanged() override;
  void BoundsChanged() override;
  void CursorChanged() override;
  void CaretChanged() override;
  void SetFocus() override;
  bool Focused() const override;
  void SetMouseCapture(bool Capture) override;
  void StartTimer(uint32_t Id, uint32_t Interval) override;
  void StopTimer(uint32_t Id) override;
  TPoint CursorPos() const override;
  TShiftState KeyboardState() const override;
  int32_t WheelScrollLines() const override;
  TCanvas& MeasureCanvas() override;
  int32_t ScrollBarExtent(TScrollBarKind Bar) const override;
  bool FocusNextControl(bool Backward) override;
  bool PaletteBased() const override;
  void PopupMenu(TPopupMenu& Menu, TPoint At) override;
  void ShowHint(const std::string& Text, TPoint At) override;
  void HideHint() override;
  uint32_t DoubleClickTime() const override;
  void VisibleChanged() override;
  // The child's window is a child widget of this viewport (a table's cell editor over its cell).
  std::unique_ptr<TControlHost> MakeChildHost(TCustomControl& Child) override;
  void Detached() override;

  struct TImpl;

private:
  std::unique_ptr<TImpl> FImpl;
};
