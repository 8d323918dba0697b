// The document-to-PDF export: one routine over a document, a settings record (what the PDF
// option tabs hold) and a set of events, answering the pages written and any failure. The main
// window, the preview's "Create PDF", mail merge, Save As PDF, the mail attachment, the quick
// file converter and mvx-doc all call it.
//
// The run: the document is copied through the native format into a report helper, laid out for
// the text area, and each page drawn onto a PDF page; hyperlinks become link annotations,
// checkpoints the destinations of "#name" links, embedded edits, memos, check boxes and combo
// boxes interactive form fields; Events.PageExtras adds the header, footer and watermark.
// The writer builds the file beside FileName and renames it into place only when the document
// is finished, so a run that fails, or is cancelled before the end, leaves an earlier file as it
// was and no working file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFDocument.h"
#include "platform/Color.h"

class IMVControl;
class TBitmap;
class TCustomMVData;
class TMVReportHelper;
class TMVStyle;
class TPDFDocument;
class TPDFPage;

namespace mvx::app {

// Canvas units per inch of the PDF canvas (the screen's): layout pixels are canvas units.
inline constexpr int32_t PdfCanvasResolution = 96;

// Millimetres to canvas units: MulDiv(MM, 96 * 5, 127).
int32_t MMToPdfUnits(int32_t MM);

struct TPdfExportSettings {
  std::string FileName;  // the output file

  // The sheet: a page-size code 1..19 of TPDFPage::SetPageSize and an orientation (0 portrait,
  // 1 landscape); or, when PageWidth and PageHeight are both above 0, that size in canvas units
  // (orientation then unused).
  int32_t PageSizeCode = 1;
  uint8_t Orientation = 0;
  int32_t PageWidth = 0, PageHeight = 0;
  // The margins round the text, in canvas units (a negative top margin counts as 0); the text
  // area's height grows by ExtraAreaHeight (the header distance's share, see the main window).
  int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  int32_t ExtraAreaHeight = 0;
  // The side, top and bottom margins of the copied document's own view (the editor's).
  int32_t ViewLeftMargin = 5, ViewRightMargin = 5, ViewTopMargin = 5, ViewBottomMargin = 5;

  // Writer settings.
  TPageMode PageMode = pmUseNone;
  TPageLayout PageLayout = plOneColumn;
  TPDFVersion Version = v14;
  TPDFFontEmbeddingType EmbeddingStyle = fetUsedGlyphsOnly;
  bool UseStandardFonts = false;
  int32_t JPEGQuality = 80;
  bool AutoCreateURL = false;  // addresses in drawn text become links
  bool Hyperlinks = true;      // hyperlink items become link annotations
  bool AutoLaunch = false;
  TViewerPreferences ViewerPreferences;
  bool ProtectionEnabled = false;
  TPDFCtiptoOptions ProtectionOptions;
  std::string OwnerPassword, UserPassword;  // never logged or shown
  // Document information.
  std::string Title, Author, Subject, Keywords;
  std::string Creator = "Marrowlet Vantor v4";

  // Embedded controls become form fields (otherwise they are drawn as pictures).
  bool FormFields = true;
};

// What the caller hears during the run. Every member may be empty.
struct TPdfExportEvents {
  // The status texts, in order: "Formatting...", "Writing PDF pages (%d of %d)... " for each
  // page, "Saving PDF file...". The handler repaints at once and pumps no events.
  std::function<void(const std::string& Text)> Progress;
  // After page PageNo (from 1) of PagesCount is drawn on Page: the header, footer and
  // watermark. TextArea is the text area on the page's canvas.
  std::function<void(TPDFDocument& Pdf, TPDFPage& Page, int32_t PageNo, int32_t PagesCount, const TRect& TextArea)>
      PageExtras;
  // The picture printed for a control that does not become a field (empty: the control's own).
  std::function<void(IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage)> ControlPicture;
  // Asked before each page: true stops the run (the file is cancelled).
  std::function<bool()> Cancelled;
};

struct TPdfExportResult {
  int32_t Pages = 0;            // pages written into the finished file (0 when none)
  bool Finished = false;        // the file is in place
  bool Cancelled = false;       // stopped by Events.Cancelled
  std::string Failure;          // the reason of a failure: an empty text when none
  std::vector<int32_t> FailedPages;  // pages (from 1) whose drawing raised; the file is still
                                     // finished, the page as far as it was drawn
  std::string FailedPagesReason;     // what the first failed page raised
  int32_t FieldCount = 0;      // form fields made
};

// The sheet and its text area in canvas units, as the settings give them (the page-size code
// and orientation through a PDF page of the writer's).
struct TPdfPageGeometry {
  int32_t Width = 0, Height = 0;
  TRect TextArea;  // Left, Top: the left and top margins; its height includes ExtraAreaHeight
};
TPdfPageGeometry PdfPageGeometry(const TPdfExportSettings& Settings);

// A report helper holding Document's copy laid out page by page for the geometry's text area,
// exactly as the export lays it out (the PDF preview draws these pages). Null with Failure set
// ("Failed to save to stream", "Failed to load from stream") when the copy fails.
std::unique_ptr<TMVReportHelper> LayOutForPdf(TCustomMVData& Document, TMVStyle& Style, TColor Color,
                                              const TPdfExportSettings& Settings, std::string& Failure);

// Gives the writer the settings of a run: compression and resolution, the key length before the
// version (so that the older version brings it back to 40 bits), page mode and layout, fonts,
// protection and passwords (none without protection), viewer preferences, the document
// information, AutoLaunch and the file name.
void ApplyPdfWriterSettings(TPDFDocument& Pdf, const TPdfExportSettings& Settings);

// The margins message of a too small text area: "Horizontal margins are too large" when the
// width is below 50 canvas units (tested first), "Vertical margins are too large" when the
// height is; empty when the area is large enough.
std::string PdfMarginsMessage(const TPdfExportSettings& Settings);

// The whole export of Document (its styles in Style, background Color). A margins failure
// answers its message as Failure and writes nothing; the copy failing answers "Failed to save
// to stream" or "Failed to load from stream"; a writer failure answers its text. Never raises
// for the writer's or the document's faults.
TPdfExportResult ExportDocumentPdf(TCustomMVData& Document, TMVStyle& Style, TColor Color,
                                   const TPdfExportSettings& Settings, const TPdfExportEvents& Events = {});

}  // namespace mvx::app
