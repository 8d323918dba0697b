// The fixed-metrics test font, graphics/MVXFixedTest.ttf, family "MVX Fixed Test": every
// character advances 0.6 em, win ascent 0.8 em, win descent 0.2 em; spaces are empty and every
// other character is a box from 0.1 to 0.5 em wide, 0 to 0.7 em high.
#pragma once

#include <string>

namespace mvx::test {

inline constexpr const char* FixedFontFamily = "MVX Fixed Test";

std::string FixedFontPath();
// Registers the font with the font back end, once a process; throws when it cannot.
void RegisterFixedFont();

}  // namespace mvx::test
