// The document-to-PDF road: report helper pages drawn on the PDF writer's page canvas.
#include "tools/PdfExport.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <variant>
#include <vector>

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

namespace {

// The text a hyperlink item's tag holds; empty for a number tag (a document whose tags are not
// texts keeps no targets).
std::string HyperlinkTarget(const TCustomMVData& Data, int32_t ItemNo) {
  const TMVTag Tag = Data.GetItemTag(ItemNo);
  const std::string* Text = std::get_if<std::string>(&Tag);
  return Text != nullptr ? *Text : std::string();
}

// "PAGE#n" (any case) opens page n, counted from 1; a rest that is not a number means page 1.
bool IsPageTarget(const std::string& Target) {
  static constexpr char Prefix[] = "PAGE#";
  if (Target.size() < 5)
    return false;
  for (size_t I = 0; I < 5; ++I)
    if (std::toupper(static_cast<unsigned char>(Target[I])) != Prefix[I])
      return false;
  return true;
}

// The zero-based page of a "PAGE#" target in a document of Pages pages; -1 for none.
int32_t PageTargetIndex(const std::string& Target, int32_t Pages) {
  const char* First = Target.data() + 5;
  const char* Last = Target.data() + Target.size();
  int64_t Number = 1;
  const auto [End, Error] = std::from_chars(First, Last, Number);
  if (First == Last || End != Last)
    Number = 1;
  else if (Error == std::errc::result_out_of_range)
    Number = *First == '-' ? 0 : std::numeric_limits<int64_t>::max();
  return int32_t(std::clamp<int64_t>(Number - 1, -1, Pages - 1));
}

// One piece of a hyperlink drawn on a page: its target and its rectangle on the page's canvas.
struct TLinkPart {
  std::string Target;
  TRect Rect;
};

// Pieces of one line that continue each other (one link made of several items) become one
// rectangle: same target, boxes side by side on the same line.
std::vector<TLinkPart> JoinLineParts(const std::vector<TLinkPart>& Parts) {
  constexpr int32_t Gap = 2;  // canvas units between items that still belong together
  std::vector<TLinkPart> Joined;
  for (const TLinkPart& Part : Parts) {
    if (!Joined.empty()) {
      TLinkPart& Last = Joined.back();
      const bool SameLine = Part.Rect.Top < Last.Rect.Bottom && Last.Rect.Top < Part.Rect.Bottom;
      if (Last.Target == Part.Target && SameLine && Part.Rect.Left >= Last.Rect.Left &&
          Part.Rect.Left <= Last.Rect.Right + Gap) {
        Last.Rect.Right = std::max(Last.Rect.Right, Part.Rect.Right);
        Last.Rect.Top = std::min(Last.Rect.Top, Part.Rect.Top);
        Last.Rect.Bottom = std::max(Last.Rect.Bottom, Part.Rect.Bottom);
        continue;
      }
    }
    Joined.push_back(Part);
  }
  return Joined;
}

// Where a checkpoint was drawn: its page and its top on that page's canvas.
struct TCheckpointPlace {
  int32_t PageIndex = 0;
  int32_t Top = 0;
};

// A link to a checkpoint, made once every page is drawn and every checkpoint's place known.
struct TNamedLink {
  int32_t PageIndex = 0;
  TRect Rect;
  std::string Name;
};

}  // namespace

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
  // Hyperlink targets are tag texts, which the copy keeps only when it reads tags as texts.
  if (Data.GetOptions().Contains(mvoTagsArePChars)) {
    TMVOptions Options = Helper.MarrowView().GetOptions();
    Options.Include(mvoTagsArePChars);
    Helper.MarrowView().SetOptions(Options);
  }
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
  // Every hyperlink drawn becomes a link over its text: a web or mail address (or any other
  // target) opens it, "PAGE#n" opens page n, and "#name" the place of the checkpoint of that
  // name. The helper reports rectangles relative to the text area's corner.
  std::vector<TLinkPart> PageLinks;
  std::vector<TNamedLink> NamedLinks;
  std::map<std::string, TCheckpointPlace> Checkpoints;
  int32_t PageIndex = 0;
  Helper.OnDrawHyperlink = [&](TMVReportHelper&, TCustomMVData& MVData, int32_t ItemNo, const TRect& R) {
    std::string Target = HyperlinkTarget(MVData, ItemNo);
    if (!Target.empty())
      PageLinks.push_back({std::move(Target), TRect{R.Left + Setup.Left, R.Top + Setup.Top, R.Right + Setup.Left,
                                                    R.Bottom + Setup.Top}});
  };
  Helper.OnDrawCheckpoint = [&](TMVReportHelper&, TCustomMVData& MVData, int32_t ItemNo, int32_t, int32_t Y) {
    if (const TMVCPInfo* Checkpoint = MVData.GetItemCheckpoint(ItemNo))
      Checkpoints.try_emplace(Checkpoint->Name, TCheckpointPlace{PageIndex, std::max(Y + Setup.Top, 0)});
  };
  const auto AddPageLinks = [&] {
    TPDFPage& Page = *Pdf.CurrentPage();
    for (const TLinkPart& Link : JoinLineParts(PageLinks)) {
      if (IsPageTarget(Link.Target)) {
        const int32_t Target = PageTargetIndex(Link.Target, Pages);
        if (Target >= 0)
          Page.SetLinkToPage(Link.Rect, Target, 0);
      } else if (Link.Target[0] == '#') {
        if (Link.Target.size() > 1)
          NamedLinks.push_back({PageIndex, Link.Rect, Link.Target.substr(1)});
      } else {
        Page.SetUrl(Link.Rect, Link.Target);
      }
    }
    PageLinks.clear();
  };

  Pdf.StartDocument();
  try {
    for (int32_t PageNo = 1; PageNo <= Pages; ++PageNo) {
      PageIndex = PageNo - 1;
      if (PageNo > 1) Pdf.AddPage();
      Pdf.CurrentPage()->SetWidth(Setup.Width);
      Pdf.CurrentPage()->SetHeight(Setup.Height);
      if (PageNo <= Helper.GetPagesCount())
        Helper.DrawPageAt(Setup.Left, Setup.Top, PageNo, *Pdf.GetCanvas(), false, TextHeight);
      AddPageLinks();
    }
    // A name without a checkpoint links nowhere; a name given twice goes to its first place.
    for (const TNamedLink& Link : NamedLinks)
      if (const auto Place = Checkpoints.find(Link.Name); Place != Checkpoints.end())
        Pdf.GetPage(Link.PageIndex).SetLinkToPage(Link.Rect, Place->second.PageIndex, Place->second.Top);
    Pdf.FinishDocument();
  } catch (...) {
    if (Pdf.Active()) Pdf.CancelDocument();
    throw;
  }
  return Pages;
}

}  // namespace mvx
