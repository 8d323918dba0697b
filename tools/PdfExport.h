// The document-to-PDF road of mvx-doc: the page setup the document carries, the report helper's
// pages and the PDF writer's page canvas. The benchmark drives the same code.
#pragma once

#include <cstdint>
#include <string>

#include "app/export/PdfExport.h"
#include "platform/Color.h"

class TMVStandaloneData;

namespace mvx {

// The PDF canvas has 96 units an inch, the screen's, so the layout's device pixels are canvas
// units as they are.
inline constexpr int32_t PdfResolution = 96;

// The document's page setup in canvas units: the sheet and the margins round the text.
struct TPdfPageSetup {
  int32_t Width = 0, Height = 0;
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// The page setup the document's parameters give (A4 with the default margins when it has none).
// Raises Exception "page setup: ..." for parameters that cannot be read or margins that leave
// no room for text.
TPdfPageSetup PdfPageSetup(TMVStandaloneData& Data);

// The export settings of Data's page setup: the sheet and margins as they are, Out, Title in the
// document information, every font embedded (the glyphs shown); with StandardFonts, text in the
// common faces that the standard fonts can hold is set in them and not embedded.
app::TPdfExportSettings PdfExportSettings(TMVStandaloneData& Data, const std::string& Out, const std::string& Title,
                                          bool StandardFonts = false);

// Lays Data out page by page for its page setup and writes one PDF page for each to Out (the
// export with PdfExportSettings). The writer builds the file beside Out and renames it into
// place when it is finished, so a failure leaves an earlier file as it was. Returns the number
// of pages written, 0 when the document could not be copied for the layout (the reason
// recorded); raises Exception with the writer's reason, or naming the first page that could not
// be drawn (the file is then finished all the same).
int32_t ExportPdf(TMVStandaloneData& Data, const std::string& Out, TColor Color, const std::string& Title,
                  bool StandardFonts = false);
// The same with settings of the caller's (protection, say) on PdfExportSettings' base.
int32_t ExportPdf(TMVStandaloneData& Data, const app::TPdfExportSettings& Settings, TColor Color);

}  // namespace mvx
