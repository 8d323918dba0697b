// Shared by the core layout suites: a style sheet whose text styles are the fixed-metrics test
// font at 9 points (12 pixels high, 7 pixels a character), a measuring canvas, and a document
// with a settable area on them.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/QtCanvas.h"

namespace mvx::coretest {

inline constexpr int32_t CharWidth = 7;

class TLayoutDocument {
public:
  TLayoutDocument();
  TMVStyle Sheet;
  QImage Image{16, 16, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
  TMVFixedAreaFormattedData Doc{&Sheet, &Canvas};
};

// The draw items of Doc as one line each: "item first count left top width height starts".
std::string DescribeDrawItems(const TCustomMVFormattedData& Doc, int32_t From = 0);

}  // namespace mvx::coretest
