/*
 * Lays a borrowed document out for a printer and draws the resulting pages to the printer or to a
 * preview canvas. The calls go in order: AssignSource shares the items and copies the settings,
 * FormatPages builds FLayout over FMain, and printing, previewing and the page measures then read
 * that result. PageDrawing gathers the options and event handlers into one value for the drawing
 * functions, so printer and preview pages are drawn from the same settings.
 */
#include "engine/layout/PrintComponent.h"

#include <algorithm>

#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeRecords.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"

// ---------------------------------------------------------------------------------------------
// TCustomMVPrint

TCustomMVPrint::TCustomMVPrint(std::unique_ptr<TCustomMainPtblMVData> Main)
    : FMain(std::move(Main)), FLayout(*FMain) {}

TCustomMVPrint::~TCustomMVPrint() = default;

// The layout goes before the data it was built on. Dropping FFormatted is enough to stop previews
// drawing, because they ask for both Formatted() and IsReady().
void TCustomMVPrint::Clear() {
  FLayout.Clear();
  FMain->Clear();
  FFormatted = false;
}

// The test looks at the old value: 9998 gives 9999, and 9999 gives 0. The counter never goes
// negative, so a preview can use -1 for having no component.
void TCustomMVPrint::CountFormatting() { FFormatCounter = FFormatCounter >= 9999 ? 0 : FFormatCounter + 1; }

// The callbacks capture this, so the returned value must not outlive the component. An event
// without a handler leaves its callback empty, which is how the drawing code can tell the
// difference.
TMVPageDrawing TCustomMVPrint::PageDrawing() {
  TMVPageDrawing Drawing;
  Drawing.ColorMode = ColorMode;
  Drawing.UseStylesPPI = UseStylesPPI();
  Drawing.ShowCheckpoints = FMain->GetOptions().Contains(mvoShowCheckpoints);
  if (OnPrintComponent)
    Drawing.OnControlImage = [this](IMVControl& Control) {
      // Starts out null and stays so unless the handler fills it; ownership of the picture then
      // passes to the caller.
      std::unique_ptr<TBitmap> Image;
      OnPrintComponent(*this, Control, Image, *FMain);
      return std::unique_ptr<TGraphic>(std::move(Image));
    };
  if (OnPagePrepaint)
    Drawing.OnPagePrepaint = [this](int32_t PageNo, TCanvas& Canvas, bool Preview, const TRect& PageRect,
                                    const TRect& AreaRect) {
      OnPagePrepaint(*this, PageNo, Canvas, Preview, PageRect, AreaRect);
    };
  if (OnPagePostpaint)
    Drawing.OnPagePostpaint = [this](int32_t PageNo, TCanvas& Canvas, bool Preview, const TRect& PageRect,
                                     const TRect& AreaRect) {
      OnPagePostpaint(*this, PageNo, Canvas, Preview, PageRect, AreaRect);
    };
  return Drawing;
}

bool TCustomMVPrint::SavePageAsMVF(TStream& Stream, int32_t PageNo) {
  TCustomMainPtblMVData& Main = *FMain;
  TMVLayoutInfo Layout;
  Layout.LeftMargin = Main.GetLeftMargin();
  Layout.RightMargin = Main.GetRightMargin();
  Layout.TopMargin = Main.GetTopMargin();
  Layout.BottomMargin = Main.GetBottomMargin();
  Layout.MinTextWidth = Main.GetMinTextWidth();
  Layout.MaxTextWidth = Main.GetMaxTextWidth();
  Layout.BiDiMode = uint8_t(Main.GetBiDiMode());
  // Every exception turns into false here. The stream is not rewound, so the caller has to discard
  // what may already be written.
  try {
    return Main.SavePageMVFToStream(Stream, PageNo, Layout, Main.GetBackground(), Main.GetColor());
  } catch (...) {
    return false;
  }
}

void TCustomMVPrint::DrawPreview(int32_t PageNo, TCanvas& Canvas, const TRect& Rect) {
  mvx::DrawPreview(FLayout, PageNo, Canvas, Rect, PreviewCorrection, PageDrawing());
}

// The parts are added in device pixels and converted once, which avoids adding up three rounding
// errors.
int32_t TCustomMVPrint::GetFullPageWidth() const {
  return DeviceToScreenX(FMain->ClientWidth + FMain->Left + FMain->Right, FMain->Resolution);
}

int32_t TCustomMVPrint::GetFullPageHeight() const {
  return DeviceToScreenY(FMain->ClientHeight + FMain->Top + FMain->Bottom, FMain->Resolution);
}

void TCustomMVPrint::DrawMarginsRect(TCanvas& Canvas, const TRect& PageRect, int32_t PageNo) {
  const int32_t W = FMain->ClientWidth + FMain->Left + FMain->Right;
  const int32_t H = FMain->ClientHeight + FMain->Top + FMain->Bottom;
  // Both sizes are divisors below, and they can be zero while nothing has been laid out.
  if (W <= 0 || H <= 0)
    return;
  const int32_t Wr = PageRect.Width();
  const int32_t Hr = PageRect.Height();
  // The left edge is asked for by page, while the top is the same for all. With W 1000, an area
  // from 100 to 900 and a PageRect 500 wide, the frame runs from 50 to 450.
  const int32_t AreaLeft = FMain->GetPrintAreaLeft(PageNo);
  Canvas.Rectangle(PageRect.Left + MulDiv(AreaLeft, Wr, W), PageRect.Top + MulDiv(FMain->Top, Hr, H),
                   PageRect.Left + MulDiv(AreaLeft + FMain->ClientWidth, Wr, W),
                   PageRect.Top + MulDiv(FMain->ClientHeight + FMain->Top, Hr, H));
}

TMVHardwareMargins TCustomMVPrint::GetHardwareMargins(bool InScreenPixels) const {
  TMVHardwareMargins M{FMain->PhysicalOffsetX, FMain->PhysicalOffsetY, FMain->RightStrip, FMain->BottomStrip};
  if (InScreenPixels) {
    M.Left = DeviceToScreenX(M.Left, FMain->Resolution);
    M.Top = DeviceToScreenY(M.Top, FMain->Resolution);
    M.Right = DeviceToScreenX(M.Right, FMain->Resolution);
    M.Bottom = DeviceToScreenY(M.Bottom, FMain->Resolution);
  }
  return M;
}

// ---------------------------------------------------------------------------------------------
// TMVPrint

TMVPrint::TMVPrint(TPrinter& Printer)
    : TCustomMVPrint(std::make_unique<TPrintableMVData>(nullptr, nullptr)), FPrinter(Printer) {}

TMVPrint::~TMVPrint() = default;

void TMVPrint::AssignSource(TCustomMVFormattedData& Source) {
  TPrintableMVData& Main = static_cast<TPrintableMVData&>(*FMain);
  // The layout is dropped before the items under it are replaced.
  FLayout.Clear();
  FSource = &Source;
  Main.ShareItemsFrom(&Source);
  Main.LeftMargin = Source.GetLeftMargin();
  Main.RightMargin = Source.GetRightMargin();
  // The source's vertical margins go into SourceTopMargin and SourceBottomMargin instead, to be
  // kept around each page's text.
  Main.TopMargin = 0;
  Main.BottomMargin = 0;
  Main.SourceTopMargin = Source.GetTopMargin();
  Main.SourceBottomMargin = Source.GetBottomMargin();
  Main.SetStyle(Source.GetStyle());
  Main.SetOptions(Source.GetOptions());
  Main.Background = Source.GetBackground();
  Main.Color = Source.GetColor();
  DoInPaletteMode = Source.GetDoInPaletteMode();
}

// The old result is withdrawn first. A run without a source or a printer canvas still ends as
// Formatted(), but not IsReady(), and returns 0.
int32_t TMVPrint::FormatPages() {
  CountFormatting();
  FLayout.Clear();
  FReady = false;
  FFormatted = false;
  TPrintableMVData& Main = static_cast<TPrintableMVData&>(*FMain);
  int32_t Count = 0;
  if (FSource != nullptr) {
    // A table cell being edited lends its items to its editor: the editor closes first, so the
    // cell holds what was typed when the pages are laid out.
    if (auto* Viewed = dynamic_cast<TMarrowViewMVData*>(FSource); Viewed != nullptr)
      Viewed->MarrowView().DestroyInplaceEditor();
    // The old canvas is replaced only now, after FLayout.Clear() has dropped the layout measured
    // on it.
    FInfoCanvas = FPrinter.CreateInfoCanvas();
    if (FInfoCanvas != nullptr) {
      Main.MirrorMargins = MirrorMargins;
      Main.FixMarginsMode = FixMarginsMode;
      // Formatting breaks the text into lines for the printer; Paginate then works on that result,
      // so the two cannot change places.
      Main.FormatForPrinter(*FInfoCanvas, LeftMarginMM, TopMarginMM, RightMarginMM, BottomMarginMM);
      Count = FLayout.Paginate();
      FReady = true;
    }
  }
  // Reported even when nothing was laid out. The number is that of the main pages, while the
  // return value also counts the endnote pages after them.
  if (OnFormatting)
    OnFormatting(*this, Main.Pages.Count(), mvpsFinished);
  FFormatted = true;
  return Count;
}

TMVPageDrawing TMVPrint::PageDrawing() {
  TMVPageDrawing Drawing = TCustomMVPrint::PageDrawing();
  Drawing.ClipMargins = ClipMargins;
  return Drawing;
}

// With no main pages the range is 1 to 0, which PrintPages treats as nothing to do.
void TMVPrint::Print(const std::string& Title, int32_t Copies, bool Collate) {
  PrintPages(1, FMain->Pages.Count(), Title, Copies, Collate);
}

void TMVPrint::PrintPages(int32_t FirstPageNo, int32_t LastPageNo, const std::string& Title, int32_t Copies,
                          bool Collate) {
  // Tested before the range check, so a reversed range such as 5 to 3 returns quietly instead of
  // throwing.
  if (LastPageNo < FirstPageNo)
    return;
  if (FirstPageNo < 1 || LastPageNo > GetPagesCount())
    throw EMarrowViewError("Invalid page number is specified for printing");
  if (OnSendingToPrinter)
    OnSendingToPrinter(*this, 0, mvpsStarting);
  FPrinter.SetTitle(Title);
  const int32_t SavedCopies = FPrinter.Copies();
  Copies = std::max(Copies, 1);
  int32_t Sent = Copies;
  // The printer multiplies copies only for collated jobs. Otherwise its count is set to 1 and the
  // loop sends every copy: 2 pages in 3 copies make 6 sheets.
  if (FPrinter.CanCopy() && Collate) {
    FPrinter.SetCopies(Copies);
    Sent = 1;
  } else {
    FPrinter.SetCopies(1);
  }
  const TMVPageDrawing Drawing = PageDrawing();
  const int32_t Pages = LastPageNo - FirstPageNo + 1;
  // Computed in 64 bits because pages times copies can pass the 32-bit range, as 50000 times 50000
  // does.
  const int64_t Sheets = int64_t(Pages) * Sent;
  try {
    FPrinter.BeginDoc();
    // For pages 4 to 6 in 2 copies sent by the loop, sheet 4 is page 5 when collated (4 % 3 = 1)
    // and page 6 when not (4 / 2 = 2).
    for (int64_t Sheet = 0; Sheet < Sheets; ++Sheet) {
      // Collated: 1 2 3 1 2 3; not collated: 1 1 2 2 3 3.
      const int32_t PageNo = FirstPageNo + int32_t(Collate ? Sheet % Pages : Sheet / Sent);
      mvx::DrawPrintedPage(FLayout, PageNo, FPrinter.Canvas(), false, false, Drawing);
      // Called inside the try block, so a handler that throws aborts the job.
      if (OnSendingToPrinter)
        OnSendingToPrinter(*this, PageNo, mvpsProceeding);
      // BeginDoc has already opened the first page; a call after the last sheet would add a blank
      // one.
      if (Sheet + 1 < Sheets)
        FPrinter.NewPage();
    }
    FPrinter.EndDoc();
  } catch (...) {
    // No job stays open, and the printer keeps its own copy count.
    FPrinter.Abort();
    FPrinter.SetCopies(SavedCopies);
    // The exception leaves from here, so mvpsFinished is not reported for an aborted job.
    throw;
  }
  FPrinter.SetCopies(SavedCopies);
  if (OnSendingToPrinter)
    OnSendingToPrinter(*this, 0, mvpsFinished);
}

// Also lets go of the borrowed source, so FormatPages gives 0 until AssignSource is called again.
void TMVPrint::Clear() {
  TCustomMVPrint::Clear();
  FSource = nullptr;
}
