// The visual-styles (theme) entry points the viewer draws themed borders with. They are bound at
// run time, once, so that a system without a theme library still runs: every entry a caller
// finds empty is unavailable and must not be called.
#pragma once

namespace mvx {

// One entry point of the theme library; none until found.
using TThemeEntry = void (*)();

struct TVisualStyles {
  void* Module = nullptr;  // the loaded library; none when nothing was loaded
  TThemeEntry IsThemeActive = nullptr;
  TThemeEntry IsAppThemed = nullptr;
  TThemeEntry OpenThemeData = nullptr;
  TThemeEntry CloseThemeData = nullptr;
  TThemeEntry DrawThemeParentBackground = nullptr;
  TThemeEntry DrawThemeText = nullptr;
  TThemeEntry DrawThemeEdge = nullptr;
  TThemeEntry DrawThemeBackground = nullptr;
  TThemeEntry IsThemeBackgroundPartiallyTransparent = nullptr;
};

// The entries, looked up on first use and read-only afterwards. This platform has no theme
// library of the system's kind, so the module stays none and every entry is reported absent.
const TVisualStyles& VisualStyles();

}  // namespace mvx
