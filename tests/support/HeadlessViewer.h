// A viewer for tests that need no window: a TMarrowView of 300 x 200 pixels on its own style
// sheet, in the headless host.
#pragma once

#include <memory>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/HeadlessHost.h"

namespace mvx::test {

struct THeadlessViewer {
  // JumpStyle: text style 4 is a hyperlink style.
  explicit THeadlessViewer(bool JumpStyle = false) {
    if (JumpStyle)
      Sheet.TextStyles().Items(4)->SetJump(true);
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(View, 300, 200);
  }

  TMVStyle Sheet;
  TMarrowView View;
  std::unique_ptr<THeadlessHost> Host;
};

}  // namespace mvx::test
