/*
 * Paints a test pattern for a given scroll position, onto any canvas or into a new image, so that
 * a window's pixels can be compared with it.
 */
#include "StripeScroller.h"

#include <algorithm>

#include <QImage>

#include "platform/graphics/QtCanvas.h"

namespace mvx::test {

void PaintStripes(TCanvas& Canvas, const TRect& Client, int32_t X, int32_t Y, int32_t UnitHeight) {
  // Bands of one scroll unit, each its own colour; the first band may be cut by the position.
  const int64_t FirstUnit = Y / UnitHeight;
  for (int64_t Unit = FirstUnit;; ++Unit) {
    // With Y = 25 and units of 10, FirstUnit is 2 and Top is -5, so the first band fills rows 0 to
    // 5.
    const int64_t Top = Unit * UnitHeight - Y;
    if (Top >= Client.Bottom)
      break;
    Canvas.Brush().SetColor(
        TColor(((Unit * 37) % 200 + 40) | (((Unit * 91) % 200 + 40) << 8) | (0x80 << 16)));
    Canvas.FillRect(TRect{Client.Left, int32_t(std::max<int64_t>(Top, 0)), Client.Right,
                          int32_t(Top + UnitHeight)});
  }
  Canvas.Brush().SetColor(0x00202020);
  // X = 10 puts the first line at 15; the outer modulo turns 25 into 0 when X is a multiple of 25.
  for (int32_t Column = (25 - X % 25) % 25; Column < Client.Right; Column += 25)
    Canvas.FillRect(TRect{Column, Client.Top, Column + 1, Client.Bottom});
}

QImage StripesImage(int32_t Width, int32_t Height, int32_t X, int32_t Y, int32_t UnitHeight) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    PaintStripes(Canvas, TRect{0, 0, Width, Height}, X, Y, UnitHeight);
  }
  return Image;
}

}  // namespace mvx::test
