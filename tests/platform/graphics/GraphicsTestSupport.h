// Helpers of the graphics tests: the fixed-metrics test font and images to draw on.
#pragma once

#include <string>

#include <QImage>

namespace mvx::test {

// "MVX Fixed Test": every character advances 0.6 em, win ascent 0.8 em, win descent 0.2 em;
// spaces are empty and every other character is a box from 0.1 to 0.5 em wide, 0 to 0.7 em
// high. Registered once per process.
inline constexpr const char* FixedFontFamily = "MVX Fixed Test";
void RegisterFixedFont();
std::string FixedFontPath();

// A white RGB32 image.
QImage WhiteImage(int Width, int Height);
// Whether the pixel is (close to) white, black, or the given 0xRRGGBB colour.
bool IsWhite(const QImage& Image, int X, int Y);
bool IsColor(const QImage& Image, int X, int Y, unsigned Rgb);
// The horizontal extent of non-white pixels in a row range; false when all are white.
bool InkColumns(const QImage& Image, int Top, int Bottom, int& Left, int& Right);

}  // namespace mvx::test
