// Picture operations of the image manager: flips, the anticlockwise quarter turn, the negative,
// the effects and the colour adjustments. Each takes a picture and answers a new one of the same
// size (the turn swaps the sides), 32-bit with the source's alpha kept.
#pragma once

#include <QImage>

namespace mvx {

// Top to bottom; left to right.
QImage FlipVertical(const QImage& Image);
QImage FlipHorizontal(const QImage& Image);
// A quarter turn anticlockwise: the top right corner becomes the top left.
QImage RotateLeft90(const QImage& Image);
// Every colour channel c becomes 255 - c; alpha stays.
QImage Invert(const QImage& Image);

enum class TImageEffect { Blur, Sharpen, Emboss, Greyscale, Sepia };
// Blur: a 3 x 3 box; Sharpen: 5 at the centre, -1 at the four sides; Emboss: the difference of
// the upper left and lower right neighbours around mid grey; Greyscale: luma 0.299, 0.587,
// 0.114; Sepia: the usual sepia matrix. Edges repeat the border pixels.
QImage ApplyEffect(const QImage& Image, TImageEffect Effect);

// Colour adjustments. Brightness, Contrast and Saturation run -100..100 (0 leaves the picture);
// Hue turns by degrees; Gamma is the exponent's divisor (1 leaves the picture, above 1
// lightens). Values outside the ranges are clamped.
struct TColorAdjustment {
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  int Hue = 0;
  double Gamma = 1.0;
};
QImage AdjustColor(const QImage& Image, const TColorAdjustment& Adjustment);

}  // namespace mvx
