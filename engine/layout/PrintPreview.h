// The print preview: a scrolling control that shows one page of a print component as a sheet
// of paper on a coloured background, with a shadow, a border, optionally the printable area
// and the margins, and the page content at the chosen zoom. A click switches between 100 % and
// the zoom before it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/layout/Scroller.h"
#include "engine/model/DocParameters.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"

class TCustomMVPrint;
class TMetafile;

enum TMVClickMode { mvcmNone, mvcmSwitchZoom };

// The pen of the margins frame: silver, clear by default.
class TMVMarginsPen : public TPen {
public:
  TMVMarginsPen() {
    SetColor(clSilver);
    SetStyle(psClear);
  }
  std::string ClassName() const override { return "TMVMarginsPen"; }
};

// The pen of the printable-area frame: red, clear by default.
class TMVPAPen : public TPen {
public:
  TMVPAPen() {
    SetColor(clRed);
    SetStyle(psClear);
  }
  std::string ClassName() const override { return "TMVPAPen"; }
};

// Zoom, paging and painting; the page geometry and content come from the subclass. Zoomed sizes
// are in screen pixels; the scroll unit is one pixel.
class TCustomMVPrintPreview : public TMVScroller {
public:
  TCustomMVPrintPreview();
  ~TCustomMVPrintPreview() override;
  std::string ClassName() const override { return "TCustomMVPrintPreview"; }

  // --- Paging ---
  int32_t PageNo() const { return FPageNo; }
  virtual void SetPageNo(int32_t Value);
  void GoToFirstPage() { SetPageNo(1); }
  void GoToLastPage();
  void GoToNextPage();
  void GoToPrevPage();

  // --- Zoom ---
  int32_t ZoomPercent() const { return FZoomPercent; }
  // Switches to mvzmCustom and applies Value.
  void SetZoomPercent(int32_t Value);
  TMVZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TMVZoomMode Value);
  // The zoom a click returns to from 100 %.
  int32_t PrevZoom() const { return FPrevZoom; }
  // Recomputes the zoom of the zoom mode from the control's size (only when pages can be drawn).
  void UpdateZoom();
  // The zoomed printable page, the zoomed sheet (page plus hardware margins) and the zoomed
  // hardware margins.
  int32_t ZoomedPageWidth() const { return FPageW; }
  int32_t ZoomedPageHeight() const { return FPageH; }
  int32_t ZoomedSheetWidth() const { return FSheetW; }
  int32_t ZoomedSheetHeight() const { return FSheetH; }
  TRect ZoomedMargins() const { return FMargins; }
  // Where the sheet and the printable page are painted now, in client coordinates.
  TRect SheetRect() const;
  TRect PageRect() const;

  // --- Appearance ---
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor PageBorderColor() const { return FPageBorderColor; }
  void SetPageBorderColor(TColor Value);
  int32_t PageBorderWidth() const { return FPageBorderWidth; }
  void SetPageBorderWidth(int32_t Value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value);
  int32_t ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(int32_t Value);
  int32_t BackgroundMargin() const { return FBackgroundMargin; }
  void SetBackgroundMargin(int32_t Value);
  TMVMarginsPen& MarginsPen() { return *FMarginsPen; }
  TMVPAPen& PrintableAreaPen() { return *FPrintableAreaPen; }

  // --- Mouse ---
  TMVClickMode ClickMode() const { return FClickMode; }
  void SetClickMode(TMVClickMode Value);
  TCursor ZoomInCursor() const { return FZoomInCursor; }
  void SetZoomInCursor(TCursor Value);
  TCursor ZoomOutCursor() const { return FZoomOutCursor; }
  void SetZoomOutCursor(TCursor Value);

  std::function<void(TCustomMVPrintPreview& Sender)> OnZoomChanged;

  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // The zoom cursors as the screen cursor table registers them.
  TCursorShape CursorShape(TCursor Value) const override;

  // Page geometry and content the subclass answers.
  virtual bool CanDrawPages() const { return true; }
  virtual int32_t GetPageWidth() const { return -1; }
  virtual int32_t GetPageHeight() const { return -1; }
  virtual TRect GetPrinterMargins() const { return TRect{0, 0, 0, 0}; }
  virtual int32_t GetPageCount() const { return 1; }

protected:
  void Paint() override;
  void Resize() override;
  int32_t GetDefaultSmallStep() const override { return 1; }

  virtual void DrawPageContent(TCanvas& Canvas, const TRect& Page) {}
  // Select the pen (and a clear brush); the base frames the printable area, the margins are
  // left to the subclass.
  virtual void DrawMargins(TCanvas& Canvas, const TRect& Page, int32_t PageNo);
  virtual void DrawPrintableArea(TCanvas& Canvas, const TRect& Page, int32_t PageNo);
  // Applies zoom Z: stores it (remembering the zoom left for 100 %), sizes the sheet and the
  // scrolled document, updates the cursor and reports a change.
  void ApplyZoom(int32_t Z);

private:
  void UpdateCursor();
  // The zoom a click switches to.
  int32_t ClickTarget() const { return FZoomPercent == 100 ? FPrevZoom : 100; }

  int32_t FPageNo = 1;
  int32_t FZoomPercent = 100;
  int32_t FPrevZoom = 50;
  TMVZoomMode FZoomMode = mvzmFullPage;
  int32_t FPageW = 0;
  int32_t FPageH = 0;
  int32_t FSheetW = 0;
  int32_t FSheetH = 0;
  TRect FMargins{0, 0, 0, 0};
  TCursor FZoomInCursor = 102;
  TCursor FZoomOutCursor = 103;
  std::unique_ptr<TMVMarginsPen> FMarginsPen;
  std::unique_ptr<TMVPAPen> FPrintableAreaPen;
  TMVClickMode FClickMode = mvcmSwitchZoom;
  TColor FColor = clBtnShadow;
  TColor FPageBorderColor = clHighlight;
  int32_t FPageBorderWidth = 2;
  TColor FShadowColor = cl3DDkShadow;
  int32_t FShadowWidth = 4;
  int32_t FBackgroundMargin = 20;
};

// The preview of a print component (borrowed; the preview forgets the component when it goes).
class TMVPrintPreview : public TCustomMVPrintPreview {
public:
  TMVPrintPreview();
  ~TMVPrintPreview() override;
  std::string ClassName() const override { return "TMVPrintPreview"; }

  TCustomMVPrint* MVPrint() const { return FMVPrint; }
  // Shows Value's pages (none: only the background) with its palette mode; a component that is
  // destroyed leaves the preview by itself.
  void SetMVPrint(TCustomMVPrint* Value);
  // The component going away leaves the preview with only the background.
  void Notification(TComponent& Component, TOperation Operation) override;
  // Takes the component's palette mode first.
  void SetPageNo(int32_t Value) override;
  // Records the page once into a metafile and draws that until the page, its rectangle or the
  // component's layout changes.
  bool CachePageImage() const { return FCachePageImage; }
  void SetCachePageImage(bool Value) { FCachePageImage = Value; }
  // How many times the cached page was recorded.
  int32_t CacheRecordings() const { return FCacheRecordings; }

  bool CanDrawPages() const override;
  int32_t GetPageWidth() const override;
  int32_t GetPageHeight() const override;
  TRect GetPrinterMargins() const override;
  int32_t GetPageCount() const override;

protected:
  void DrawPageContent(TCanvas& Canvas, const TRect& Page) override;
  void DrawMargins(TCanvas& Canvas, const TRect& Page, int32_t PageNo) override;

private:
  TCustomMVPrint* FMVPrint = nullptr;
  bool FCachePageImage = false;
  std::unique_ptr<TMetafile> FCache;
  int32_t FCachePageNo = 0;
  TRect FCacheRect{0, 0, 0, 0};
  int32_t FCacheFormatCounter = -1;
  int32_t FCacheRecordings = 0;
};
