/*
 * Formats a document one page at a time and draws the formatted pages on a canvas given by the
 * caller. Init copies the view's settings into the main text data and resets the pagination state;
 * each page step advances that state, and the step that finishes the text also settles footnotes
 * and endnotes. Drawing reads the same layout, so it needs Init and the page steps first.
 */
#include "engine/layout/ReportHelper.h"

#include "engine/model/MarrowViewError.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"

TMVReportHelper::TMVReportHelper() : TCustomMVPrint(std::make_unique<TReportMVData>(nullptr, nullptr)) {
  ColorMode = mvcmColor;
  FView.SetControlFlags(FView.GetControlFlags() & ~mvflBuildJumps);
}

TMVReportHelper::~TMVReportHelper() {
  // The footnote and endnote texts share the notes of the helper's own document, which goes
  // before the base's layout does.
  FLayout.Clear();
}

void TMVReportHelper::SetPageHeight(int32_t Height) {
  TReportMVData& D = Data();
  D.PrinterPageHeight = Height;
  D.ClientHeight = Height;
}

void TMVReportHelper::Init(TCanvas& Canvas, int32_t Width) {
  if (FView.GetStyle() == nullptr)
    throw EMarrowViewError("Style of printable Marrowlet component is not assigned");
  TReportMVData& D = Data();
  FLayout.Clear();
  CountFormatting();
  FFormatted = false;
  D.Pages.Clear();
  // Finished compares State.DrawNo with the item count, so a state kept from an earlier document
  // could end the new one too early.
  D.State = TMVPaginationState();

  D.ShareItemsFrom(&FView);
  D.SetStyle(FView.GetStyle());
  D.SetOptions(FView.GetOptions());
  D.Background = FView.Background;
  D.Color = MarrowViewColor;
  D.SetFormatCanvas(&Canvas);
  D.Left = D.Top = D.Right = D.Bottom = D.EvenLeft = 0;
  D.MirrorMargins = false;
  // The view's top and bottom margins go round each page's text, not round the document.
  D.SourceTopMargin = FView.TopMargin;
  D.SourceBottomMargin = FView.BottomMargin;
  D.TopMargin = D.BottomMargin = 0;
  D.LeftMargin = FView.LeftMargin;
  D.RightMargin = FView.RightMargin;
  InitDeviceResolution(D.Resolution, Canvas);
  D.TmpTop = ScreenToDeviceY(D.SourceTopMargin, D.Resolution);
  D.TmpBottom = ScreenToDeviceY(D.SourceBottomMargin, D.Resolution);
  Canvas.Font().SetPixelsPerInch(D.Resolution.DevicePixelsPerInchY);

  D.ClientWidth = Width;
  D.PrinterPageWidth = Width;
  // A provisional height, equal to the width; page steps and drawings set their own.
  SetPageHeight(Width);
  // The margins are screen pixels, so Width is converted before they come off: 768 screen pixels
  // less 10 on each side leave 748.
  D.MinTextWidth = D.MaxTextWidth = DeviceToScreenX(Width, D.Resolution) - D.LeftMargin - D.RightMargin;
  D.Format(false);
  FReady = true;
  FLayout.PrepareFootnotes();
}

bool TMVReportHelper::Finished() const {
  const TReportMVData& D = Data();
  return D.DrawItems.Empty() || (D.Pages.Count() > 0 && D.State.DrawNo >= D.DrawItems.Count());
}

bool TMVReportHelper::FormatNextPage(int32_t Height) {
  SetPageHeight(Height);
  if (Finished())
    return false;
  TReportMVData& D = Data();
  D.State.FootnoteList.reset();
  D.State.FootnotesReduceHeight = true;
  // The text gets what the view's margins leave: Height 1000 with 50 above and 40 below gives 910.
  D.State.PageHeight = Height - D.TmpTop - D.TmpBottom;
  D.FormatNextPage(D.State);
  // True for one step per Init, since later calls return above; the endnotes are therefore laid
  // out a single time.
  if (Finished()) {
    FLayout.MoveOverlappingFootnotesDown();
    FLayout.FormatEndnotes();
    FFormatted = true;
  }
  return true;
}

TMVPageDrawing TMVReportHelper::PageDrawing() {
  TMVPageDrawing Drawing = TCustomMVPrint::PageDrawing();
  if (OnDrawHyperlink)
    Drawing.OnItemRect = [this](TCustomMVData& MVData, int32_t ItemNo, const TRect& R) {
      OnDrawHyperlink(*this, MVData, ItemNo, R);
    };
  if (OnDrawCheckpoint)
    Drawing.OnCheckpointPos = [this](TCustomMVData& MVData, int32_t ItemNo, int32_t X, int32_t Y) {
      OnDrawCheckpoint(*this, MVData, ItemNo, X, Y);
    };
  return Drawing;
}

void TMVReportHelper::DrawPage(int32_t PageNo, TCanvas& Canvas, bool Preview, int32_t Height) {
  if (PageNo < 1)
    return;
  SetPageHeight(Height);
  mvx::DrawPrintedPage(FLayout, PageNo, Canvas, Preview, PreviewCorrection, PageDrawing());
}

void TMVReportHelper::DrawPageAt(int32_t X, int32_t Y, int32_t PageNo, TCanvas& Canvas, bool Preview,
                                 int32_t Height) {
  // The destructor puts the origin back even when drawing throws.
  struct TOrigin {
    TCanvas& Canvas;
    TPoint Saved;
    ~TOrigin() { Canvas.SetViewportOrg(Saved.X, Saved.Y); }
  } Origin{Canvas, Canvas.ViewportOrg()};
  Canvas.SetViewportOrg(X, Y);
  DrawPage(PageNo, Canvas, Preview, Height);
}
