// Drawing the header, the footer and the watermark of one page on the three outputs: a PDF page
// being written, a preview page (a canvas over an image) and a printer page. All three place
// them alike: the header line just above the text area, the footer line just below it (a
// twentieth of an inch away), both as wide as the text area and aligned in it; the watermark
// centred on the sheet.
#pragma once

#include <cstdint>
#include <string>

#include "app/pages/HeaderFooter.h"
#include "platform/Types.h"

class TCanvas;
class TGraphic;
class TPDFPage;

namespace mvx::app {

// A PDF page: Area is the text area in the page's canvas units (top-left origin).
struct TPdfPageContext {
  TPDFPage& Page;
  TRect Area;
  int32_t PageNumber = 1;
  int32_t PageCount = 1;
};

// A preview page: Area is the text area in the canvas's logical units.
struct TPreviewPageContext {
  TCanvas& Canvas;
  TRect Area;
  int32_t PageNumber = 1;
  int32_t PageCount = 1;
};

// A printed page: PrintAreaRect is the print component's text area on the printer canvas.
struct TPrinterPageContext {
  TCanvas& Canvas;
  TRect PrintAreaRect;
  int32_t PageNumber = 1;
  int32_t PageCount = 1;
};

// The line rectangle of a header (above Area) or a footer (below Area) LineHeight high, apart
// from the area by PixelsPerInch div 20.
TRect HeaderFooterLineRect(const TRect& Area, bool IsHeader, int32_t LineHeight,
                           int32_t PixelsPerInch);

// The header (IsHeader) or footer line of Settings with its codes expanded, when the page
// carries it (HeaderFooterOnPage). The settings font is given at 96 pixels per inch and scaled
// to the output's resolution. The canvas versions leave the canvas's state as they found it;
// the PDF version leaves the line's font active on the page (what the page's canvas drew is
// converted from the stream's initial state, so it does not depend on it).
void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPdfPageContext& Context);
void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPreviewPageContext& Context);
void DrawHeaderFooterBlock(const THeaderFooterSettings& Settings, bool IsHeader,
                           const TPrinterPageContext& Context);

// The text watermark (UTF-8), nothing for an empty text: at 45 degrees when Angled, else
// upright (90 degrees), its middle on the sheet's centre. On a PDF page: light grey Helvetica
// bold 52 at half width, the sheet being the whole page. On a canvas: silver Tahoma bold
// 42 points over a clear background.
void DoText(TPDFPage& Page, const std::string& Text, bool Angled);
void DoText(TCanvas& Canvas, const TRect& Sheet, const std::string& Text, bool Angled);

// The picture watermark, nothing for an empty picture: a pixel of the picture is a 96th of an
// inch (its size scaled by MulDiv(size, P, 96), P the canvas font's pixels per inch), centred
// on Sheet.
void DoImage(TCanvas& Canvas, const TRect& Sheet, TGraphic& Picture);
TRect WatermarkImageRect(const TRect& Sheet, int32_t Width, int32_t Height, int32_t PixelsPerInch);

}  // namespace mvx::app
