// The engine's screen cursors: the numbered cursors that styles and the viewer refer to
// (a text style's JumpCursor, the sheet's LineSelectCursor), as the style sheet registers them.
// A view turns a registered shape into its own platform cursor.
#pragma once

#include <optional>
#include <string>

#include "engine/model/FontInfo.h"

// The hand over hyperlinks; the arrow pointing right in the left margin, where a click selects
// whole lines; the magnifiers of the print preview, where a click zooms in or out; the arrows
// above a table column and left of a table row, where a click selects the column or the row.
enum TMVCursorShape { mvcurHand, mvcurFlipArrow, mvcurZoomIn, mvcurZoomOut, mvcurSelectCol, mvcurSelectRow };

struct TMVScreenCursor {
  TMVCursorShape Shape = mvcurHand;
  // The program's cursor resource the shape stands for; empty for the system's own cursor.
  std::string Resource;
};

namespace mvx {
// Registers (or replaces) screen cursor Number. Safe from any thread.
void SetScreenCursor(TCursor Number, const TMVScreenCursor& Cursor);
// The registered cursor Number, none when it was never registered.
std::optional<TMVScreenCursor> FindScreenCursor(TCursor Number);
// Cursors 101 (the system's hand) and 106 ("MV_FLIPARROW_CURSOR"); every style sheet does this
// when it is made.
void RegisterEngineCursors();
}  // namespace mvx
