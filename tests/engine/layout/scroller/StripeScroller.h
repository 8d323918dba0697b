// A scroller whose document is a pattern that tells every position apart: a band of colour per
// scroll unit and a dark line every 25 pixels across. Tests paint the same pattern directly to
// know what the window must show.
#pragma once

#include "engine/layout/Scroller.h"
#include "platform/graphics/Canvas.h"

class QImage;

namespace mvx::test {

// The document's pixels of the client area seen from (X, Y), in document pixels.
void PaintStripes(TCanvas& Canvas, const TRect& Client, int32_t X, int32_t Y, int32_t UnitHeight);
QImage StripesImage(int32_t Width, int32_t Height, int32_t X, int32_t Y, int32_t UnitHeight);

class TStripeScroller : public TMVScroller {
public:
  using TMVScroller::SetLineStep;
  int32_t PaintCount = 0;

protected:
  void Paint() override {
    ++PaintCount;
    PaintStripes(*Canvas(), ClientRect(), HPos(), VPos() * VSmallStep(), VSmallStep());
  }
};

}  // namespace mvx::test
