// TMVControlWindow: a window control of the platform seen the way document items see the
// controls they hold (IMVControl), so that the document's focus moves can name the view's own
// window beside the controls embedded in its items.
#pragma once

#include "engine/model/EditServices.h"

class TCustomControl;

// Borrows the control for its whole life (the control owns it). Parent is not reported: the
// view's window is the top of the document's controls.
class TMVControlWindow : public IMVControl {
public:
  explicit TMVControlWindow(TCustomControl& Control) : FControl(Control) {}
  TCustomControl& Control() const { return FControl; }

  int32_t Left() const override;
  void SetLeft(int32_t Value) override;
  int32_t Top() const override;
  void SetTop(int32_t Value) override;
  int32_t Width() const override;
  void SetWidth(int32_t Value) override;
  int32_t Height() const override;
  void SetHeight(int32_t Value) override;
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }
  bool Visible() const override;
  void SetVisible(bool Value) override;
  IMVControl* Parent() const override { return nullptr; }
  void SetParent(IMVControl*) override {}
  bool CanTakeFocus() const override;
  void SetFocus() override;

private:
  TCustomControl& FControl;
  int32_t FTag = 0;
};
