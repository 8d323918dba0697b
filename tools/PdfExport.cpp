// The document-to-PDF road of mvx-doc: the document's own page setup handed to the export.
#include "tools/PdfExport.h"

#include <cmath>
#include <utility>

#include "app/export/PdfExport.h"
#include "engine/model/DocParameters.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"

namespace mvx {

TPdfPageSetup PdfPageSetup(TMVStandaloneData& Data) {
  TMVDocParameters Parameters;
  std::string Reason;
  if (!Data.DocParameters().empty() && !Parameters.LoadFromMVFLines(Data.DocParameters(), &Reason))
    throw Exception("page setup: " + Reason);
  const long double PerUnit = PdfResolution / TMVDocParameters::GetUnitsPerInch(Parameters.Units);
  const auto Units = [&](long double Length) { return int32_t(std::lround(double(Length * PerUnit))); };
  TPdfPageSetup Setup{Units(Parameters.PageWidth),  Units(Parameters.PageHeight), Units(Parameters.LeftMargin),
                      Units(Parameters.RightMargin), Units(Parameters.TopMargin), Units(Parameters.BottomMargin)};
  // A landscape sheet given with its portrait sizes is turned.
  if (Parameters.Orientation == poLandscape && Setup.Width < Setup.Height) std::swap(Setup.Width, Setup.Height);
  if (Setup.Width - Setup.Left - Setup.Right < 1 || Setup.Height - Setup.Top - Setup.Bottom < 1)
    throw Exception("page setup: the margins leave no room for text");
  return Setup;
}

app::TPdfExportSettings PdfExportSettings(TMVStandaloneData& Data, const std::string& Out, const std::string& Title,
                                          bool StandardFonts) {
  const TPdfPageSetup Setup = PdfPageSetup(Data);
  app::TPdfExportSettings Settings;
  Settings.FileName = Out;
  Settings.PageWidth = Setup.Width;
  Settings.PageHeight = Setup.Height;
  Settings.MarginLeft = Setup.Left;
  Settings.MarginTop = Setup.Top;
  Settings.MarginRight = Setup.Right;
  Settings.MarginBottom = Setup.Bottom;
  // The page setup's margins are the whole distance to the text.
  Settings.ViewLeftMargin = Settings.ViewRightMargin = Settings.ViewTopMargin = Settings.ViewBottomMargin = 0;
  // Every font the text is measured with is embedded with the glyphs the pages show, so that
  // the file looks the same everywhere; the standard fonts only when the caller asks for them.
  Settings.EmbeddingStyle = fetUsedGlyphsOnly;
  Settings.UseStandardFonts = StandardFonts;
  Settings.Title = Title;
  return Settings;
}

int32_t ExportPdf(TMVStandaloneData& Data, const std::string& Out, TColor Color, const std::string& Title,
                  bool StandardFonts) {
  return ExportPdf(Data, PdfExportSettings(Data, Out, Title, StandardFonts), Color);
}

int32_t ExportPdf(TMVStandaloneData& Data, const app::TPdfExportSettings& Settings, TColor Color) {
  const app::TPdfExportResult Result = app::ExportDocumentPdf(Data, *Data.Style(), Color, Settings);
  if (Result.Failure == "Failed to save to stream" || Result.Failure == "Failed to load from stream") {
    RecordFailureReason("the document could not be copied for the layout");
    return 0;
  }
  if (!Result.Failure.empty()) throw Exception(Result.Failure);
  if (!Result.FailedPages.empty())
    throw Exception("page " + std::to_string(Result.FailedPages.front()) + " could not be drawn: " +
                    Result.FailedPagesReason);
  return Result.Pages;
}

}  // namespace mvx
