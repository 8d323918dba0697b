// The geometry of pages laid out on sheets: one, two or four printed pages to a sheet, or the
// sides of a folded booklet. Pure: every length is in hundredths of an inch on the sheet, with
// (0, 0) at the paper's corner; nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

struct TDeviceCaps;

namespace mvx::app {

// How pages sit on a sheet (the order of the window's mode list).
enum TNUpMode { nuOneUp, nuTwoUp, nuFourUp, nuBooklet };

// The paper and its printable area in hundredths of an inch, from a printer's physical page,
// offsets and printable size (device pixels at its resolution). A device without a page gives
// an empty paper.
struct TNUpPaper {
  int32_t Width = 0, Height = 0;
  TRect Printable;
};
TNUpPaper PaperOfDevice(const TDeviceCaps& Caps);

// Whether the sheets of Mode lie in landscape when the document's pages do (PagesLandscape):
// one and four to a sheet keep the pages' orientation, two to a sheet and booklets turn it, so
// two portrait pages sit side by side on a landscape sheet and two landscape pages one above
// the other on a portrait sheet.
bool SheetLandscape(TNUpMode Mode, bool PagesLandscape);

// The number of booklet sides for Pages pages: half of them, one more when the count is odd,
// one more again when that is odd, so the pages fill whole folded sheets (blanks at the end).
int32_t BookletSides(int32_t Pages);

// What the layout is made from.
struct TNUpInput {
  TNUpMode Mode = nuOneUp;
  int32_t Pages = 0;            // printed pages, numbered from 1
  bool PagesLandscape = false;  // the printer's orientation when the window opened
  // The whole printed page (margins included) whose aspect each placed page keeps.
  int32_t PageWidth = 850, PageHeight = 1100;
  // The sheet, already in its orientation (SheetLandscape), and its printable area.
  int32_t PaperWidth = 1100, PaperHeight = 850;
  TRect Printable;
  // Two to a sheet only: each page fills its whole cell, its aspect not kept.
  bool Stretched = false;
};

// One cell of a sheet: the page drawn there (0: the cell stays blank), the cell and the page's
// rectangle in it (the whole page scaled to the cell keeping its aspect, centred).
struct TNUpSlot {
  int32_t Page = 0;
  TRect Cell;
  TRect Place;
};

struct TNUpSheet {
  std::vector<TNUpSlot> Slots;
};

// A divider between cells, drawn when "Borders" is on: from (X1, Y1) to (X2, Y2).
struct TNUpLine {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TNUpLayout {
  std::vector<TNUpSheet> Sheets;
  std::vector<TNUpLine> Dividers;  // the same on every sheet; none for one to a sheet
};

// The sheets of Input: one page per sheet; two per sheet side by side (portrait pages) or one
// above the other (landscape pages), first page left or above; four per sheet in reading
// order; booklet sides where side i holds pages i and 2s + 1 - i of s sides, the lower page on
// the right (or below) on odd sides and on the left (or above) on even sides. The cells divide
// the printable area; no sheet for no page.
TNUpLayout LayOutSheets(const TNUpInput& Input);

// Rect (hundredths) on a canvas of Resolution units to the inch (96: sheet pixels, the PDF
// canvas), each edge rounded to the nearest.
TRect HundredthsToUnits(const TRect& Rect, int32_t Resolution);

// The file names offered for the PDF of the sheets and for one sheet as a metafile: the
// document's title without its extension and "-1Up.pdf", "-2Up.pdf", "-4Up.pdf",
// "-Booklet.pdf", or "-Page<k>.emf".
std::string NUpPdfFileName(const std::string& Title, TNUpMode Mode);
std::string NUpEmfFileName(const std::string& Title, int32_t Sheet);

// The two passes of a booklet printed on a one-sided printer, sheets numbered from 1 of Sheets
// sides. Laser: Copies times each even sheet from the last to the first, then the odd sheets,
// each Copies times in a row. Otherwise the odd sheets and then the even sheets, each sheet
// Copies times in a row.
struct TDuplexPasses {
  std::vector<int32_t> First, Second;
};
TDuplexPasses ManualDuplexPasses(int32_t Sheets, int32_t Copies, bool Laser);

}  // namespace mvx::app
