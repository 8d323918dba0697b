// Helpers of the graphics tests: the fixed-metrics test font and images to draw on.
#pragma once

#include <string>

#include <QImage>

#include "tests/support/FixedFont.h"

namespace mvx::test {

// A white RGB32 image.
QImage WhiteImage(int Width, int Height);
// Whether the pixel is (close to) white, black, or the given 0xRRGGBB colour.
bool IsWhite(const QImage& Image, int X, int Y);
bool IsColor(const QImage& Image, int X, int Y, unsigned Rgb);
// The horizontal extent of non-white pixels in a row range; false when all are white.
bool InkColumns(const QImage& Image, int Top, int Bottom, int& Left, int& Right);

}  // namespace mvx::test
