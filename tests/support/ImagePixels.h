// Reading pictures drawn by tests: a pixel's colour as 0xRRGGBB, and the box that the pixels of
// a colour (or of any test) take up.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "platform/Color.h"
#include "platform/Types.h"

namespace mvx::test {

// 0xRRGGBB of a pixel, and of a TColor.
inline uint32_t Rgb(const QImage& Image, int32_t X, int32_t Y) {
  return Image.pixel(X, Y) & 0xFFFFFF;
}

inline uint32_t Rgb(TColor Color) {
  const uint32_t C = uint32_t(ColorToRGB(Color));
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// The bounding box of the pixels whose 0xRRGGBB Matches says yes to (right and bottom
// exclusive); empty when none.
template <typename Pred> TRect BoxWhere(const QImage& Image, Pred Matches) {
  TRect Box{Image.width(), Image.height(), 0, 0};
  for (int32_t Y = 0; Y < Image.height(); ++Y)
    for (int32_t X = 0; X < Image.width(); ++X)
      if (Matches(Rgb(Image, X, Y))) {
        Box.Left = std::min(Box.Left, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Right = std::max(Box.Right, X + 1);
        Box.Bottom = std::max(Box.Bottom, Y + 1);
      }
  return Box.IsEmpty() ? TRect{} : Box;
}

// The bounding box of the pixels of colour Color (0xRRGGBB); empty when none.
inline TRect BoxOf(const QImage& Image, uint32_t Color) {
  return BoxWhere(Image, [Color](uint32_t C) { return C == Color; });
}

}  // namespace mvx::test
