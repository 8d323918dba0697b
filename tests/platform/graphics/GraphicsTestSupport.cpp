/*
 * Makes white images and reads their pixels back, so that tests can check where drawing landed;
 * InkColumns builds on IsWhite, so even a faint antialiased pixel counts as ink.
 */
#include "GraphicsTestSupport.h"

#include <cstdlib>

#include "platform/graphics/Font.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

QImage WhiteImage(int Width, int Height) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Qt::white);
  return Image;
}

// The mask drops the top byte, which holds no colour.
bool IsWhite(const QImage& Image, int X, int Y) { return (Image.pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF; }

bool IsColor(const QImage& Image, int X, int Y, unsigned Rgb) {
  const QRgb P = Image.pixel(X, Y);
  auto Near = [](int A, int B) { return std::abs(A - B) <= 8; };
  return Near(qRed(P), int(Rgb >> 16 & 0xFF)) && Near(qGreen(P), int(Rgb >> 8 & 0xFF)) && Near(qBlue(P), int(Rgb & 0xFF));
}

bool InkColumns(const QImage& Image, int Top, int Bottom, int& Left, int& Right) {
  // These crossed starting values remain when no ink is found, which the final test of Right
  // detects.
  Left = Image.width();
  Right = -1;
  for (int Y = Top; Y < Bottom; ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (!IsWhite(Image, X, Y)) {
        Left = std::min(Left, X);
        Right = std::max(Right, X);
      }
  return Right >= 0;
}

}  // namespace mvx::test
