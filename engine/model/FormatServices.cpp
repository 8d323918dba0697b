/*
 * Tests points against boxes, copies pictures through a replaceable hook and maps text colours to
 * a colour mode. The setter and CopyGraphic share one stored hook, so a replacement takes effect
 * from the next copy.
 */
#include "engine/model/FormatServices.h"

#include "platform/Color.h"
#include "platform/graphics/Graphic.h"

bool PointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  // Without the widening, Left 2147483600 plus Width 100 would overflow 32 bits.
  return Left <= X && int64_t(X) < int64_t(Left) + Width && Top <= Y &&
         int64_t(Y) < int64_t(Top) + Height;
}

namespace mvx {
namespace {
// Installed once at start-up (or by a test fixture); read by every picture copy.
TMVCopyGraphicHook& CopyHook() {
  static TMVCopyGraphicHook Hook;
  return Hook;
}
}  // namespace

void SetCopyGraphicHook(TMVCopyGraphicHook Hook) { CopyHook() = std::move(Hook); }

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& Source) {
  if (CopyHook())
    return CopyHook()(Source);
  return Source.Clone();
}

}  // namespace mvx

TColor ApplyColorModeToTextColor(TColor Color, TMVColorMode ColorMode) {
  if (Color == clNone)
    return Color;
  switch (ColorMode) {
  case mvcmColor:
    return Color;
  case mvcmPrinterColor:
    return SysColorToPrintColor(Color);
  case mvcmGrayScale:
    return ColorToGray(SysColorToPrintColor(Color));
  case mvcmBlackAndWhite:
  case mvcmBlackOnWhite:
    // Both sides are resolved to RGB first, so a system colour that resolves to white also stays
    // white.
    return ColorToRGB(Color) == ColorToRGB(clWhite) ? clWhite : clBlack;
  }
  return Color;
}
