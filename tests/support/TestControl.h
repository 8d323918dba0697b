// A control for tests: it keeps the place and size it is given and answers every other question
// as a visible, unparented control that never takes the focus.
#pragma once

#include <cstdint>

#include "engine/model/EditServices.h"

namespace mvx::test {

class TTestControl : public IMVControl {
public:
  TTestControl(int32_t Width, int32_t Height) : FWidth(Width), FHeight(Height) {}

  int32_t Left() const override { return FLeft; }
  void SetLeft(int32_t Value) override { FLeft = Value; }
  int32_t Top() const override { return FTop; }
  void SetTop(int32_t Value) override { FTop = Value; }
  int32_t Width() const override { return FWidth; }
  void SetWidth(int32_t Value) override { FWidth = Value; }
  int32_t Height() const override { return FHeight; }
  void SetHeight(int32_t Value) override { FHeight = Value; }
  int32_t Tag() const override { return 0; }
  void SetTag(int32_t) override {}
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  IMVControl* Parent() const override { return nullptr; }
  void SetParent(IMVControl*) override {}
  bool CanTakeFocus() const override { return false; }
  void SetFocus() override {}

private:
  int32_t FLeft = 0, FTop = 0, FWidth, FHeight;
};

}  // namespace mvx::test
