// Drawing of document and cell backgrounds (TMVBackground, declared with the native format that
// stores it): the picture placed behind a view by its style, on screen and on printed pages.
#pragma once

#include "engine/model/NativeDocument.h"

class TGraphic;

namespace mvx {

// Whether a picture lets what lies under it show: a bitmap when its Transparent property is
// set, never a JPEG image, any other picture always (it may leave pixels undrawn).
bool IsGraphicTransparent(const TGraphic& Graphic);

}  // namespace mvx
