// Shared by the painting and position suites: a style sheet whose text styles are the
// fixed-metrics test font at 9 points (12 pixels high: ascent 10, descent 2; 7 pixels a
// character), a measuring canvas, and a formatted document with a settable area and colour.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ImagePixels.h"
#include "tests/support/LayoutFixture.h"

class TBitmap;

namespace mvx::painttest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;
inline constexpr int32_t LineHeight = mvx::test::FixedLineHeight;

// The document with a colour of its own (the view's colour, clNone by default).
class TColoredData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  TColor GetColor() const override { return Color; }
  TColor Color = clNone;
};

class TPaintDocument : public mvx::test::TFixedFontDocument<TColoredData> {
public:
  TPaintDocument();
  // Text in a new paragraph of style ParaNo, or (ParaNo -1) on the same line.
  void Add(const std::string& Text, int32_t ParaNo = 0);
  // A picture Width x Height of one colour, in a new paragraph or on the same line.
  void AddPicture(int32_t Width, int32_t Height, TColor Color, bool SameLine);
  // Lays the document out for a client ClientWidth wide.
  void FormatFor(int32_t ClientWidth);
};

// A bitmap of one colour.
std::unique_ptr<TBitmap> SolidBitmap(int32_t Width, int32_t Height, TColor Color);

// A white image of the given size, and the document painted onto it (client rectangle
// (0, 0, Width, Height), the background first when asked).
QImage Paint(TCustomMVFormattedData& Doc, int32_t Width, int32_t Height, bool Background = false);
// 0xRRGGBB of a pixel and of a TColor; the bounding box of the pixels of one colour.
using mvx::test::BoxOf;
using mvx::test::Rgb;
// The bounding box of the pixels that are not white.
TRect InkBox(const QImage& Image);

}  // namespace mvx::painttest
