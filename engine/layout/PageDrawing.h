// Drawing paginated pages onto any canvas: the printer's, an image, a metafile, a preview. A
// page is drawn in the device pixels of the printer canvas it was laid out for: its page
// background, the paragraph backgrounds and borders, every draw item of the page, the page's
// footnotes under their separator, and (past the main text) the endnote pages. The print
// component and the report helper hand their settings and events in a TMVPageDrawing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/layout/Pagination.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/StyleHelpers.h"
#include "platform/Types.h"

class IMVControl;
class TBitmap;
class TCanvas;
class TCustomMVData;
class TCustomMVFormattedData;
class TGraphic;

// How pages are drawn and whom drawing tells.
struct TMVPageDrawing {
  TMVColorMode ColorMode = mvcmColor;
  // The text area is clipped: nothing reaches into the margins.
  bool ClipMargins = false;
  // Text styles are selected with the style sheet's own pixels per inch.
  bool UseStylesPPI = false;
  // Show the style sheet's checkpoint marks.
  bool ShowCheckpoints = false;
  // Before anything but the page background, and after everything: the whole sheet and the
  // text area in device pixels.
  std::function<void(int32_t PageNo, TCanvas& Canvas, bool Preview, const TRect& PageRect,
                     const TRect& PrintAreaRect)>
      OnPagePrepaint, OnPagePostpaint;
  // The picture a control item prints instead of its own image (the print component's
  // handler); none leaves the control unprinted.
  std::function<std::unique_ptr<TGraphic>(IMVControl& Control)> OnControlImage;
  // A hyperlink item drawn, with its rectangle on the canvas; a checkpoint's position.
  std::function<void(TCustomMVData& Data, int32_t ItemNo, const TRect& R)> OnItemRect;
  std::function<void(TCustomMVData& Data, int32_t ItemNo, int32_t X, int32_t Y)> OnCheckpointPos;
  // What lies under an item drawn through a bitmap in rectangle data that shows its owner's
  // background, when the owner's page is not being drawn with it (the page of a table cell):
  // fills Bitmap, whose corner stands at (X, Y) of the data's text area in screen pixels.
  // None: the data's colour.
  std::function<void(TBitmap& Bitmap, int32_t X, int32_t Y)> OwnerBackground;
};

namespace mvx {

// Draws page PageNo of Data (main text, a footnote's or an endnote's) onto Canvas. Preview:
// the canvas is a screen preview; Correction: text is drawn with the preview correction. The
// main data of a printing run (Data.Layout set) also draws the page's footnotes and raises the
// pre-paint and post-paint events. A page without a record gets only its background and the
// events. EMarrowViewError "Style of printable Marrowlet component is not assigned" without a
// style sheet. The document's background is never changed, whatever it draws.
void DrawDataPage(TCustomPrintableMVData& Data, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                  const TMVPageDrawing& Drawing);

// Page PageNo of a printing run: the main text's page, and past the last main page the endnote
// pages (the last main page also shows the endnotes that begin below its text).
void DrawPrintedPage(TMVPageLayout& Layout, int32_t PageNo, TCanvas& Canvas, bool Preview, bool Correction,
                     const TMVPageDrawing& Drawing);

// The footnote separator of page PageNo at Y: a third of the text width, or all of it (Full).
void DrawNoteSeparator(TMVPageLayout& Layout, int32_t PageNo, int32_t Y, bool Full, TCanvas& Canvas);

// The whole sheet of page PageNo, margins included, scaled into Rect of a screen canvas.
void DrawPreview(TMVPageLayout& Layout, int32_t PageNo, TCanvas& Canvas, const TRect& Rect, bool Correction,
                 const TMVPageDrawing& Drawing);

// The drawing of the page being drawn on this thread, the innermost while a table cell's page is
// drawn inside its table's page; null outside page drawing. What is drawn in the middle of a
// page with a drawing of its own (a cell's text) reports its hyperlinks and checkpoints to the
// handlers of this one.
const TMVPageDrawing* PageDrawingInProgress();

// For text drawn inside a page by other means than page drawing (the cells of a table row drawn
// whole): reports to Drawing's handlers the hyperlinks and checkpoints of Data's draw items that
// lie in Visible, Data's point (0, 0) being drawn at Origin.
void ReportDrawnItems(TCustomMVFormattedData& Data, TPoint Origin, const TRect& Visible,
                      const TMVPageDrawing& Drawing);

// The page colour as the colour mode prints it.
TColor PrintableColor(TColor Color, TMVColorMode ColorMode);

}  // namespace mvx
