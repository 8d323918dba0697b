/*
 * Shows one page of a laid-out document in a scrolling window, with zoom, shadow, border and
 * margin frames. The base class does the geometry and painting, and the derived class supplies
 * page size, page count and content from a print component. ApplyZoom turns the zoom percentage
 * into the scaled sizes that SheetRect, PageRect and Paint read, so a change of page size has to
 * pass through UpdateZoom. CanDrawPages guards the path: the page getters use the print component
 * without testing for null.
 */
#include "engine/layout/PrintPreview.h"

#include <algorithm>
#include <optional>

#include "engine/layout/PrintComponent.h"
#include "engine/model/ScreenCursors.h"
#include "platform/Numbers.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"

// ---------------------------------------------------------------------------------------------
// TCustomMVPrintPreview

TCustomMVPrintPreview::TCustomMVPrintPreview()
    : FMarginsPen(std::make_unique<TMVMarginsPen>()),
      FPrintableAreaPen(std::make_unique<TMVPAPen>()) {
  // CursorShape later finds these entries by number and turns their Shape into a zoom pointer.
  mvx::SetScreenCursor(102, TMVScreenCursor{mvcurZoomIn, "MV_ZOOMIN_CURSOR"});
  mvx::SetScreenCursor(103, TMVScreenCursor{mvcurZoomOut, "MV_ZOOMOUT_CURSOR"});
  SetBorderStyle(bsSingle);
  SetBounds(0, 0, 100, 100);
  SetFullRedraw(false);
  SetLineStep(10);  // pixels: the scroll unit is one
  UpdateCursor();
  // The preview owns both pens, so the captured this is valid for as long as they can call it.
  auto Repaint = [this](TPen&) { Invalidate(); };
  FMarginsPen->OnChange = Repaint;
  FPrintableAreaPen->OnChange = Repaint;
}

TCustomMVPrintPreview::~TCustomMVPrintPreview() = default;

// Takes the number as given; the GoTo methods below are what keep it within the pages.
void TCustomMVPrintPreview::SetPageNo(int32_t Value) {
  FPageNo = Value;
  Invalidate();
}

void TCustomMVPrintPreview::GoToLastPage() {
  if (CanDrawPages())
    SetPageNo(GetPageCount());
}

void TCustomMVPrintPreview::GoToNextPage() {
  // CanDrawPages comes first because GetPageCount needs a print component.
  if (CanDrawPages() && FPageNo < GetPageCount())
    SetPageNo(FPageNo + 1);
}

void TCustomMVPrintPreview::GoToPrevPage() {
  if (FPageNo > 1)
    SetPageNo(FPageNo - 1);
}

void TCustomMVPrintPreview::SetZoomPercent(int32_t Value) {
  // The mode is set first because ApplyZoom chooses the scroll extents by it, and a fitting mode
  // would replace the percentage at the next resize.
  FZoomMode = mvzmCustom;
  ApplyZoom(Value);
}

void TCustomMVPrintPreview::SetZoomMode(TMVZoomMode Value) {
  FZoomMode = Value;
  UpdateZoom();
}

// Works out the percentage for the current mode and applies it. In custom mode the percentage
// stays, but applying it again brings the scaled sizes up to date with the page.
void TCustomMVPrintPreview::UpdateZoom() {
  if (!CanDrawPages())
    return;
  int32_t Z = FZoomPercent;
  const int32_t Margins = 2 * FBackgroundMargin;
  switch (FZoomMode) {
  // The smaller ratio wins so that both directions fit: 400 free pixels for a width of 800 give
  // 50, 600 for a height of 1000 give 60, and 50 is used.
  case mvzmFullPage:
    // The window less the bar that takes from each side: the vertical bar narrows it, the
    // horizontal one makes it lower.
    Z = std::min(MulDiv(Width() - ScrollBarExtent(sbVertical) - Margins, 100, GetPageWidth()),
                 MulDiv(Height() - ScrollBarExtent(sbHorizontal) - Margins, 100, GetPageHeight()));
    break;
  case mvzmPageWidth:
    Z = MulDiv(ClientWidth() - Margins, 100, GetPageWidth());
    break;
  case mvzmCustom:
    break;
  }
  ApplyZoom(Z);
}

void TCustomMVPrintPreview::ApplyZoom(int32_t Z) {
  const int32_t Old = FZoomPercent;
  // Remembers the zoom left behind on a move to 100. Going from 150 to 100 stores 150, and
  // applying 100 again does not overwrite it.
  if (Z == 100 && Old != 100)
    FPrevZoom = Old;
  FZoomPercent = Z;
  // The percentage is kept even with no page to show; the sizes follow at the next UpdateZoom with
  // a page.
  if (!CanDrawPages())
    return;
  const TRect HM = GetPrinterMargins();
  const int32_t W = GetPageWidth(), H = GetPageHeight();
  FPageW = MulDiv(W, Z, 100);
  FPageH = MulDiv(H, Z, 100);
  // Margins are added before scaling. At 50 percent, a width of 800 with margins of 20 and 20
  // gives a page of 400 and a sheet of 420. Separate rounding can make the parts differ from the
  // sheet by a pixel.
  FSheetW = MulDiv(W + HM.Left + HM.Right, Z, 100);
  FSheetH = MulDiv(H + HM.Top + HM.Bottom, Z, 100);
  // Four widths held in a TRect, not the corners of a rectangle.
  FMargins = TRect{MulDiv(HM.Left, Z, 100), MulDiv(HM.Top, Z, 100), MulDiv(HM.Right, Z, 100),
                   MulDiv(HM.Bottom, Z, 100)};
  Invalidate();
  const int32_t Margins = 2 * FBackgroundMargin;
  // The extents decide which way the window scrolls: a full page passes a token size both ways,
  // page width passes the real height, and custom passes both real sizes.
  switch (FZoomMode) {
  case mvzmFullPage:
    UpdateScrollBars(10, 10, true, false);
    break;
  case mvzmPageWidth:
    UpdateScrollBars(10, Margins + FSheetH, true, false);
    break;
  case mvzmCustom:
    UpdateScrollBars(Margins + FSheetW, Margins + FSheetH, true, false);
    break;
  }
  // Has to follow the change of FZoomPercent, which the choice of cursor compares against.
  UpdateCursor();
  if (Z != Old && OnZoomChanged)
    OnZoomChanged(*this);
}

void TCustomMVPrintPreview::UpdateCursor() {
  // A click target equal to the current zoom counts as zooming out.
  if (FClickMode == mvcmNone)
    SetCursor(mvx::CursorDefault);
  else
    SetCursor(ClickTarget() > FZoomPercent ? FZoomInCursor : FZoomOutCursor);
}

// Centres the sheet in the larger of window and scroll extent, then shifts it by the scroll
// position. For a sheet of 420 and an extent of 440, a window of 600 puts X at 90; a window of 300
// scrolled by 50 puts it at -40. Vertical positions count in steps of VSmallStep().
TRect TCustomMVPrintPreview::SheetRect() const {
  const int32_t DocW = XSize(), DocH = YSize() * VSmallStep();
  const int32_t X = (std::max(ClientWidth(), DocW) - FSheetW) / 2 - HPos();
  const int32_t Y = (std::max(ClientHeight(), DocH) - FSheetH) / 2 - VPos() * VSmallStep();
  return TRect{X, Y, X + FSheetW, Y + FSheetH};
}

TRect TCustomMVPrintPreview::PageRect() const {
  const TRect Sheet = SheetRect();
  const int32_t X = Sheet.Left + FMargins.Left, Y = Sheet.Top + FMargins.Top;
  return TRect{X, Y, X + FPageW, Y + FPageH};
}

void TCustomMVPrintPreview::Paint() {
  TCanvas* Target = Canvas();
  if (!Target)
    return;
  // Keeps the buffer at least one pixel each way when the window has no client area.
  const int32_t CW = std::max(ClientWidth(), 1), CH = std::max(ClientHeight(), 1);
  // Everything is painted into this bitmap and copied to the window in one go, which avoids
  // flicker.
  TBitmap Buffer(CW, CH);
  TCanvas& C = Buffer.Canvas();
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(FColor);
  C.FillRect(TRect{0, 0, CW, CH});
  if (CanDrawPages()) {
    const TRect Sheet = SheetRect();
    const TRect Page = PageRect();
    // Painted before the sheet, which then covers all but the strips at the right and bottom.
    if (FShadowWidth > 0) {
      C.Brush().SetColor(FShadowColor);
      C.FillRect(TRect{Sheet.Left + FShadowWidth, Sheet.Top + FShadowWidth,
                       Sheet.Right + FShadowWidth, Sheet.Bottom + FShadowWidth});
    }
    C.Brush().SetColor(clWhite);
    C.FillRect(Sheet);
    // Clipping keeps the content off the sheet's edges and the background; it is lifted again
    // before the border is drawn.
    C.SelectClipRect(&Page);
    DrawPageContent(C, Page);
    C.SelectClipRect(nullptr);
    if (FPageBorderColor != clNone) {
      C.Pen().SetStyle(psSolid);
      C.Pen().SetWidth(FPageBorderWidth);
      C.Pen().SetColor(FPageBorderColor);
      // A clear brush makes Rectangle draw a frame only; a solid one would paint over the page.
      C.Brush().SetStyle(bsClear);
      C.Rectangle(Sheet);
    }
    // The frames come after the content so that they lie on top of it. A pen of style psClear
    // turns its frame off.
    if (FPrintableAreaPen->Style() != psClear)
      DrawPrintableArea(C, Page, FPageNo);
    if (FMarginsPen->Style() != psClear)
      DrawMargins(C, Page, FPageNo);
  }
  Target->Draw(0, 0, Buffer);
}

// Only prepares pen and brush; an override calls this first and then draws its frame with them.
void TCustomMVPrintPreview::DrawMargins(TCanvas& Canvas, const TRect& Page, int32_t PageNo) {
  Canvas.Pen().Assign(FMarginsPen.get());
  Canvas.Brush().SetStyle(bsClear);
}

void TCustomMVPrintPreview::DrawPrintableArea(TCanvas& Canvas, const TRect& Page, int32_t PageNo) {
  Canvas.Pen().Assign(FPrintableAreaPen.get());
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(Page);
}

// The base class handles the new size first, because the fitting modes compute their zoom from the
// window.
void TCustomMVPrintPreview::Resize() {
  TMVScroller::Resize();
  UpdateZoom();
}

void TCustomMVPrintPreview::Click() {
  TMVScroller::Click();
  if (FClickMode != mvcmSwitchZoom)
    return;
  // Leaves the fitting mode without changing the percentage, so ClickTarget still starts from the
  // zoom on screen.
  SetZoomMode(mvzmCustom);
  ApplyZoom(ClickTarget());
}

void TCustomMVPrintPreview::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X,
                                      int32_t Y) {
  if (CanFocus())
    SetFocus();
  TMVScroller::MouseDown(Button, Shift, X, Y);
}

// Decides by the registered Shape, not the cursor number, so other numbers registered with a zoom
// shape work too.
TCursorShape TCustomMVPrintPreview::CursorShape(TCursor Value) const {
  const std::optional<TMVScreenCursor> Registered = mvx::FindScreenCursor(Value);
  if (Registered && Registered->Shape == mvcurZoomIn)
    return cshZoomIn;
  if (Registered && Registered->Shape == mvcurZoomOut)
    return cshZoomOut;
  return TMVScroller::CursorShape(Value);
}

void TCustomMVPrintPreview::SetColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TCustomMVPrintPreview::SetPageBorderColor(TColor Value) {
  FPageBorderColor = Value;
  Invalidate();
}

void TCustomMVPrintPreview::SetPageBorderWidth(int32_t Value) {
  FPageBorderWidth = Value;
  Invalidate();
}

void TCustomMVPrintPreview::SetShadowColor(TColor Value) {
  FShadowColor = Value;
  Invalidate();
}

// The shadow is not part of the sheet size or the scroll extents, so repainting is enough.
void TCustomMVPrintPreview::SetShadowWidth(int32_t Value) {
  FShadowWidth = Value;
  Invalidate();
}

void TCustomMVPrintPreview::SetBackgroundMargin(int32_t Value) {
  // The margin enters both the fitted zoom and the scroll extents, hence UpdateZoom. That returns
  // early without a page, so the repaint is requested separately.
  FBackgroundMargin = Value;
  UpdateZoom();
  Invalidate();
}

void TCustomMVPrintPreview::SetClickMode(TMVClickMode Value) {
  FClickMode = Value;
  UpdateCursor();
}

void TCustomMVPrintPreview::SetZoomInCursor(TCursor Value) {
  FZoomInCursor = Value;
  UpdateCursor();
}

void TCustomMVPrintPreview::SetZoomOutCursor(TCursor Value) {
  FZoomOutCursor = Value;
  UpdateCursor();
}

// ---------------------------------------------------------------------------------------------
// TMVPrintPreview

TMVPrintPreview::TMVPrintPreview() = default;

TMVPrintPreview::~TMVPrintPreview() = default;

// Setting the same component again is useful: it drops the cached picture and takes over the
// current page size.
void TMVPrintPreview::SetMVPrint(TCustomMVPrint* Value) {
  if (FMVPrint != nullptr && FMVPrint != Value)
    FMVPrint->RemoveFreeNotification(*this);
  FMVPrint = Value;
  // The format counter of another component could happen to match, so the cache cannot be kept
  // across a change.
  FCache.reset();
  if (FMVPrint != nullptr) {
    FMVPrint->FreeNotification(*this);
    SetDoInPaletteMode(FMVPrint->DoInPaletteMode);
  }
  UpdateZoom();
  Invalidate();
}

// Drops the borrowed pointer when the print component goes, so that later painting does not reach
// a destroyed object.
void TMVPrintPreview::Notification(TComponent& Component, TOperation Operation) {
  if (Operation == opRemove && FMVPrint != nullptr && &Component == static_cast<TComponent*>(FMVPrint))
    SetMVPrint(nullptr);
  TCustomMVPrintPreview::Notification(Component, Operation);
}

void TMVPrintPreview::SetPageNo(int32_t Value) {
  // Read again at each page change, because AssignSource may have set another mode since.
  if (FMVPrint != nullptr)
    SetDoInPaletteMode(FMVPrint->DoInPaletteMode);
  TCustomMVPrintPreview::SetPageNo(Value);
}

bool TMVPrintPreview::CanDrawPages() const {
  // Both flags are needed: a formatting run without a printer canvas ends formatted but not ready.
  return FMVPrint && FMVPrint->Formatted() && FMVPrint->IsReady();
}

int32_t TMVPrintPreview::GetPageWidth() const {
  return FMVPrint->GetFullPageWidth();
}

int32_t TMVPrintPreview::GetPageHeight() const {
  return FMVPrint->GetFullPageHeight();
}

TRect TMVPrintPreview::GetPrinterMargins() const {
  const TMVHardwareMargins M = FMVPrint->GetHardwareMargins(true);
  return TRect{M.Left, M.Top, M.Right, M.Bottom};
}

int32_t TMVPrintPreview::GetPageCount() const {
  return FMVPrint->GetPagesCount();
}

void TMVPrintPreview::DrawPageContent(TCanvas& Canvas, const TRect& Page) {
  if (!FCachePageImage) {
    FMVPrint->DrawPreview(PageNo(), Canvas, Page);
    return;
  }
  // Moved to the origin so that scrolling keeps the cache: a page at 90 to 490 and one at 40 to
  // 440 both give 0 to 400. A zoom that changes the size does not match.
  const TRect R{0, 0, Page.Width(), Page.Height()};
  const int32_t Counter = FMVPrint ? FMVPrint->FormatCounter() : -1;
  // Recorded again when the page, its size or the layout run differs from what the cache holds.
  if (!FCache || FCachePageNo != PageNo() || !(FCacheRect == R) || FCacheFormatCounter != Counter) {
    FCache.reset();
    if (!FMVPrint)
      return;
    FCache = std::make_unique<TMetafile>();
    FCache->SetWidth(R.Width());
    FCache->SetHeight(R.Height());
    {
      // The inner block ends the recorder before the metafile is played back below.
      TMetafileCanvas Recorder(*FCache, &Canvas);
      FMVPrint->DrawPreview(PageNo(), Recorder, R);
      Recorder.Close();
    }
    FCachePageNo = PageNo();
    FCacheRect = R;
    FCacheFormatCounter = Counter;
    ++FCacheRecordings;
  }
  Canvas.Draw(Page.Left, Page.Top, *FCache);
}

void TMVPrintPreview::DrawMargins(TCanvas& Canvas, const TRect& Page, int32_t PageNo) {
  // Sets the pen and clear brush that DrawMarginsRect then uses from the canvas.
  TCustomMVPrintPreview::DrawMargins(Canvas, Page, PageNo);
  FMVPrint->DrawMarginsRect(Canvas, Page, PageNo);
}
