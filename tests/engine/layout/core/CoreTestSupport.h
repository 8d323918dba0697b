// Shared by the core layout suites: a style sheet whose text styles are the fixed-metrics test
// font at 9 points (12 pixels high, 7 pixels a character), a measuring canvas, and a document
// with a settable area on them.
#pragma once

#include <memory>
#include <string>

#include "tests/support/LayoutFixture.h"

namespace mvx::coretest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;

using TLayoutDocument = mvx::test::TFixedFontDocument<>;

// The draw items of Doc as one line each: "item first count left top width height starts".
std::string DescribeDrawItems(const TCustomMVFormattedData& Doc, int32_t From = 0);

}  // namespace mvx::coretest
