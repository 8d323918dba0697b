// The document-to-PDF road: report helper pages drawn on the PDF writer's page canvas.
#include "tools/PdfExport.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/layout/ReportHelper.h"
#include "engine/model/DocParameters.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "pdf/PDFDocument.h"
#include "platform/Exception.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/MetafileCanvas.h"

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

int32_t ExportPdf(TMVStandaloneData& Data, const std::string& Out, TColor Color, const std::string& Title) {
  const TPdfPageSetup Setup = PdfPageSetup(Data);
  const int32_t TextWidth = Setup.Width - Setup.Left - Setup.Right;
  const int32_t TextHeight = Setup.Height - Setup.Top - Setup.Bottom;

  // The report helper lays out its own copy of the document, taken through the native format.
  TMVReportHelper Helper;
  Helper.MarrowView().SetStyle(Data.Style());
  // The copy keeps the document's kind of tags, so that the native lines of links read back.
  TMVOptions Options = Helper.MarrowView().GetOptions();
  if (Data.GetOptions().Contains(mvoTagsArePChars)) Options.Include(mvoTagsArePChars);
  Helper.MarrowView().SetOptions(Options);
  {
    TMVMemoryStream Native;
    if (!SaveMVFToStream(Data, Native, false, Color, nullptr, nullptr)) return 0;
    Native.SetPosition(0);
    TColor Unused = clNone;
    if (Native.Size() > 0 && !LoadMVFFromStream(Helper.MarrowView(), Native, Unused, nullptr, nullptr)) return 0;
  }
  Helper.MarrowViewColor = Color;
  QImage FormatImage(16, 16, QImage::Format_RGB32);
  const int DotsPerMeter = int(std::lround(PdfResolution / 0.0254));
  FormatImage.setDotsPerMeterX(DotsPerMeter);
  FormatImage.setDotsPerMeterY(DotsPerMeter);
  TQtCanvas FormatCanvas(FormatImage);
  Helper.Init(FormatCanvas, TextWidth);
  while (Helper.FormatNextPage(TextHeight)) {
  }
  const int32_t Pages = std::max<int32_t>(Helper.GetPagesCount(), 1);  // an empty document is a blank page

  TPDFDocument Pdf;
  Pdf.SetFileName(Out);
  Pdf.SetResolution(PdfResolution);
  Pdf.SetCompression(ctFlate);
  Pdf.DocumentInfo().SetTitle(Title);
  Pdf.StartDocument();
  try {
    for (int32_t PageNo = 1; PageNo <= Pages; ++PageNo) {
      if (PageNo > 1) Pdf.AddPage();
      Pdf.CurrentPage()->SetWidth(Setup.Width);
      Pdf.CurrentPage()->SetHeight(Setup.Height);
      if (PageNo <= Helper.GetPagesCount())
        Helper.DrawPageAt(Setup.Left, Setup.Top, PageNo, *Pdf.GetCanvas(), false, TextHeight);
    }
    Pdf.FinishDocument();
  } catch (...) {
    if (Pdf.Active()) Pdf.CancelDocument();
    throw;
  }
  return Pages;
}

}  // namespace mvx
