// The print component: a document laid out for a printer with margins in millimetres,
// footnotes and endnotes, printed whole or by a range of pages with copies and collation, and
// drawn into preview rectangles. TCustomMVPrint is shared with the report helper.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/layout/PageDrawing.h"
#include "engine/layout/Pagination.h"
#include "engine/layout/PrintableData.h"
#include "platform/Color.h"
#include "platform/Component.h"

class IMVControl;
class TBitmap;
class TCanvas;
class TPrinter;
class TStream;

enum TMVPrintingStep { mvpsStarting, mvpsProceeding, mvpsFinished };

// The main text of a printing run, with the colour of its pages.
class TPrintableMVData : public TCustomMainPtblMVData {
public:
  using TCustomMainPtblMVData::TCustomMainPtblMVData;
  std::string ClassName() const override { return "TPrintableMVData"; }
  TColor GetColor() const override { return Color; }
  TColor Color = clNone;
};

// The printer's margins that it cannot print on.
struct TMVHardwareMargins {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// A component: previews showing it ask to be told when it goes (FreeNotification).
class TCustomMVPrint : public TComponent {
public:
  ~TCustomMVPrint() override;
  TCustomMVPrint(const TCustomMVPrint&) = delete;
  TCustomMVPrint& operator=(const TCustomMVPrint&) = delete;

  // Forgets the document's layout: its draw items, pages, footnotes and endnotes.
  virtual void Clear();
  // Main pages plus the endnote pages beyond the last main page.
  int32_t GetPagesCount() const { return FLayout.GetPagesCount(); }
  // Whether the last formatting run had a printer canvas.
  bool IsReady() const { return FReady; }
  bool Formatted() const { return FFormatted; }
  // 0 to 9999, one more at every formatting run: previews notice a new layout by it.
  int32_t FormatCounter() const { return FFormatCounter; }

  // Page PageNo's items in the native format, with the printed text's margins, text widths,
  // BiDi mode, background and colour; false for a page outside the layout or a failed write.
  bool SavePageAsMVF(TStream& Stream, int32_t PageNo);
  // The whole sheet of page PageNo, margins included, scaled into Rect of a screen canvas.
  void DrawPreview(int32_t PageNo, TCanvas& Canvas, const TRect& Rect);
  // The whole sheet in screen pixels.
  int32_t GetFullPageWidth() const;
  int32_t GetFullPageHeight() const;
  // Frames, with the canvas's pen and brush, the text area of page PageNo scaled into
  // PageRect.
  void DrawMarginsRect(TCanvas& Canvas, const TRect& PageRect, int32_t PageNo);
  // The printer's physical offsets and its unprintable right and bottom strips (device
  // pixels, or screen pixels with InScreenPixels).
  TMVHardwareMargins GetHardwareMargins(bool InScreenPixels) const;

  TCustomMainPtblMVData& MainData() { return *FMain; }
  TMVPageLayout& Layout() { return FLayout; }

  // The palette mode of the printed document (taken from the source), which previews copy.
  TMVPaletteAction DoInPaletteMode = mvpaCreateCopies;
  bool PreviewCorrection = true;
  TMVColorMode ColorMode = mvcmPrinterColor;
  bool TransparentBackground() const { return FMain->Transparent; }
  void SetTransparentBackground(bool Value) { FMain->Transparent = Value; }
  // A control item printed: the handler may set ComponentImage to the picture to print for
  // PrintMe (none: the control is not printed). MV is the printed main text. Without a
  // handler controls print their own image.
  std::function<void(TCustomMVPrint& Sender, IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage,
                     TCustomMainPtblMVData& MV)>
      OnPrintComponent;
  // Page events; Sender is the component.
  std::function<void(TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas, bool Preview, const TRect& PageRect,
                     const TRect& PrintAreaRect)>
      OnPagePrepaint, OnPagePostpaint;

protected:
  explicit TCustomMVPrint(std::unique_ptr<TCustomMainPtblMVData> Main);
  // The next value of the format counter (after 9999 comes 0).
  void CountFormatting();
  // How this component's pages are drawn.
  virtual TMVPageDrawing PageDrawing();
  virtual bool UseStylesPPI() const { return false; }

  std::unique_ptr<TCustomMainPtblMVData> FMain;
  TMVPageLayout FLayout;
  bool FFormatted = false;
  bool FReady = false;
  int32_t FFormatCounter = 0;
};

// Prints a document through a printer object (borrowed; it must outlive the component).
class TMVPrint : public TCustomMVPrint {
public:
  explicit TMVPrint(TPrinter& Printer);
  ~TMVPrint() override;

  // The document to print: its item list is shared, its side margins, style sheet,
  // background, colour and top and bottom margins (around each page's text) taken over.
  // Source must outlive the layout.
  void AssignSource(TCustomMVFormattedData& Source);
  // Lays the document out for the printer: the number of pages (main pages and the endnote
  // pages after them); 0 without a source.
  int32_t FormatPages();
  // Prints the main-text pages.
  void Print(const std::string& Title, int32_t Copies, bool Collate);
  // Prints pages FirstPageNo..LastPageNo (nothing when LastPageNo < FirstPageNo). With Collate
  // the copies go one after another, otherwise each page is repeated Copies times; a printer
  // that copies itself gets the copy count when collating and the pages once. The printer's
  // own copy count is kept. EMarrowViewError "Invalid page number is specified for printing"
  // for a range outside the pages, before the job starts. An error while printing aborts the
  // job and passes on.
  void PrintPages(int32_t FirstPageNo, int32_t LastPageNo, const std::string& Title, int32_t Copies, bool Collate);
  void Clear() override;

  TPrinter& Printer() const { return FPrinter; }
  TCustomMVFormattedData* Source() const { return FSource; }

  // The margins in whole millimetres (the fields below) through the accessors the application
  // uses; the next FormatPages lays the pages out with them.
  int32_t GetLeftMarginMM() const { return LeftMarginMM; }
  int32_t GetTopMarginMM() const { return TopMarginMM; }
  int32_t GetRightMarginMM() const { return RightMarginMM; }
  int32_t GetBottomMarginMM() const { return BottomMarginMM; }
  void SetLeftMarginMM(int32_t Value) { LeftMarginMM = Value; }
  void SetTopMarginMM(int32_t Value) { TopMarginMM = Value; }
  void SetRightMarginMM(int32_t Value) { RightMarginMM = Value; }
  void SetBottomMarginMM(int32_t Value) { BottomMarginMM = Value; }
  void SetHeaderYMM(int32_t Value) { HeaderYMM = Value; }
  void SetFooterYMM(int32_t Value) { FooterYMM = Value; }

  bool ClipMargins = false;
  bool MirrorMargins = false;
  int32_t LeftMarginMM = 20;
  int32_t RightMarginMM = 20;
  int32_t TopMarginMM = 20;
  int32_t BottomMarginMM = 20;
  // Kept and answered; no header or footer document is drawn by the engine.
  int32_t HeaderYMM = 10;
  int32_t FooterYMM = 10;
  TMVFixMarginsMode FixMarginsMode = mvfmmAutoCorrect;
  // Progress of formatting and printing; Sender is the component.
  std::function<void(TMVPrint& Sender, int32_t PageCompleted, TMVPrintingStep Step)> OnFormatting,
      OnSendingToPrinter;

protected:
  TMVPageDrawing PageDrawing() override;

private:
  TPrinter& FPrinter;
  TCustomMVFormattedData* FSource = nullptr;
  // The printer's measuring canvas the layout was made on; kept with the layout.
  std::unique_ptr<TCanvas> FInfoCanvas;
};
