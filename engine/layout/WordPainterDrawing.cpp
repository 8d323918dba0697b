// Word painter drawing.
#include "engine/layout/WordPainterDrawing.h"

#include <vector>

#include "engine/layout/FormattedData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/WordPainter.h"
#include "platform/graphics/Canvas.h"

namespace mvx {

// The pen belongs to the shared canvas, so its colour, width and style are saved and put back
// around the polyline. With Left 10, Right 17 and Bottom 20 the points are (10,18), (12,20),
// (14,18) and (17,20), the last moved from x 16.
void DrawMisspellUnderline(TCanvas& Canvas, const TRect& Rect, TColor Color) {
  constexpr int32_t MaxPoints = 1024;
  const int32_t BaseY = Rect.Bottom + 2;
  std::vector<TPoint> Points;
  bool High = true;
  // The 64-bit counter cannot overflow when Rect.Right lies close to the 32-bit limit.
  for (int64_t X = Rect.Left; X < Rect.Right && Points.size() < MaxPoints; X += 2) {
    Points.push_back(TPoint{int32_t(X), High ? BaseY - 4 : BaseY - 2});
    High = !High;
  }
  // A rectangle up to 2 pixels wide yields at most one point, which makes no line; the pen is
  // still untouched here.
  if (Points.size() < 2)
    return;
  Points.back().X = Rect.Right;
  const TColor SavedColor = Canvas.Pen().Color();
  const int32_t SavedWidth = Canvas.Pen().Width();
  const TPenStyle SavedStyle = Canvas.Pen().Style();
  Canvas.Pen().SetColor(Color);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Polyline(Points);
  Canvas.Pen().SetColor(SavedColor);
  Canvas.Pen().SetWidth(SavedWidth);
  Canvas.Pen().SetStyle(SavedStyle);
}

void DrawWordPainter(const TMVWordPainter& Painter, TCanvas& Canvas,
                     const TMVDrawLineInfo& /*DrawItem*/, const TCustomMVFormattedData& MVData,
                     const TRect& Rect, int32_t /*PainterIndex*/) {
  if (!Painter.IsMisspellPainter())
    return;
  // Without a style sheet the underline falls back to red.
  const TMVStyle* Style = MVData.GetStyle();
  DrawMisspellUnderline(Canvas, Rect, Style != nullptr ? Style->LiveSpellingColor() : clRed);
}

}  // namespace mvx
