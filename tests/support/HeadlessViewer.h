// A viewer for tests that need no window: a TMarrowView of 300 x 200 pixels on its own style
// sheet, in the headless host.
#pragma once

#include <functional>
#include <memory>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/HeadlessHost.h"

namespace mvx::test {

// Makes text style 4 a hyperlink style.
inline void WithJumpStyle4(TMVStyle& Sheet) { Sheet.TextStyles().Items(4)->SetJump(true); }

struct THeadlessViewer {
  THeadlessViewer() : THeadlessViewer([](TMVStyle&) {}) {}
  // Prepare sets the sheet up before the viewer takes it.
  explicit THeadlessViewer(const std::function<void(TMVStyle& Sheet)>& Prepare) {
    Prepare(Sheet);
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(View, 300, 200);
  }

  TMVStyle Sheet;
  TMarrowView View;
  std::unique_ptr<THeadlessHost> Host;
};

}  // namespace mvx::test
