// Drawing of word painters: the marks painting puts over a run of characters of a text item
// after its text (the misspelling underline).
#pragma once

#include <cstdint>

#include "platform/Types.h"

class TCanvas;
class TCustomMVFormattedData;
class TMVDrawLineInfo;
class TMVWordPainter;

namespace mvx {

// Draws Painter into Rect, the canvas rectangle of the painter's characters inside DrawItem
// (computed by painting). MVData supplies the style sheet; PainterIndex is the painter's place
// in its item's list.
void DrawWordPainter(const TMVWordPainter& Painter, TCanvas& Canvas,
                     const TMVDrawLineInfo& DrawItem, const TCustomMVFormattedData& MVData,
                     const TRect& Rect, int32_t PainterIndex);

// The wavy underline of a misspelled word in Color: points every 2 pixels from Rect.Left while
// x < Rect.Right (at most 1024), alternately at Rect.Bottom - 2 and Rect.Bottom, the first one
// high, the last moved to Rect.Right; nothing for fewer than two points. The pen is restored.
void DrawMisspellUnderline(TCanvas& Canvas, const TRect& Rect, TColor Color);

}  // namespace mvx
