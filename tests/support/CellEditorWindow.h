// A cell editor's window for widget tests: a top-level window of its own at the editor's size,
// shown, so that a test can send the cell editor's window its events directly.
#pragma once

#include <memory>

#include "platform/controls/Control.h"
#include "platform/controls/QtHost.h"

namespace mvx::test {

inline std::unique_ptr<TQtControlHost> MakeCellEditorWindow(TCustomControl& Editor) {
  auto Host = std::make_unique<TQtControlHost>(Editor);
  Host->Widget().resize(Editor.Width(), Editor.Height());
  Host->Widget().show();
  return Host;
}

}  // namespace mvx::test
