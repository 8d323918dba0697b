// Shared by the text suites: the fixed-metrics test font and byte helpers.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/FixedFont.h"

class TCanvas;

namespace mvx::texttest {

// "MVX Fixed Test": every glyph (the missing glyph too) advances 600/1000 of the em, ascent 800,
// descent 200. Registered once per process.
inline constexpr const char* FixedFamily = mvx::test::FixedFontFamily;
using mvx::test::RegisterFixedFont;
// Puts the fixed font at Height -10 (6 pixels a character) on Canvas.
void UseFixedFont(TCanvas& Canvas, int Height = -10);
// UTF-16 text as item bytes (low byte first).
std::string Raw(std::u16string_view Text);

}  // namespace mvx::texttest
