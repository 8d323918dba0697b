// TSheetPreview: the sheets of a print or PDF preview. Each sheet is a TMetafile recorded
// through a metafile canvas in screen pixels (96 to the inch) on paper of PaperWidth x
// PaperHeight hundredths of an inch; the widget plays the current sheet at the zoom in a scroll
// area, with a strip of thumbnails beside it. Sheets print by range, copies and odd or even
// through a TPrinter (each scaled onto the printer's whole page) and save as EMF.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"

class QListWidget;
class QScrollArea;
class TMetafile;
class TMetafileCanvas;
class TPrinter;
class TQtCanvas;

namespace mvx::app {

// Hundredths of an inch to sheet pixels (96 to the inch) and back, rounding to the nearest.
int32_t HundredthsToSheetPixels(int32_t Hundredths);
int32_t SheetPixelsToHundredths(int32_t Pixels);

// Which sheets of a range print.
enum TSheetChoice { scAll, scOdd, scEven };

// The sheets, in order, that a print of From..To (from 1; a reversed range swapped) with Choice
// sends, each repeated Copies times in a row (page by page); empty when the range lies outside
// 1..Count or Count is 0. Odd and even count sheet numbers, not positions in the range.
std::vector<int32_t> SheetsToPrint(int32_t Count, int32_t From, int32_t To, int32_t Copies, TSheetChoice Choice);

class TSheetPreview : public QWidget {
  Q_OBJECT

public:
  explicit TSheetPreview(QWidget* Parent = nullptr);
  ~TSheetPreview() override;

  // --- Paper, in hundredths of an inch (Letter portrait at start) ---
  int32_t PaperWidth() const { return FPaperWidth; }
  int32_t PaperHeight() const { return FPaperHeight; }
  void SetPaperSize(int32_t Width, int32_t Height);
  // Swaps width and height when the orientation changes.
  bool Landscape() const { return FPaperWidth > FPaperHeight; }
  void SetLandscape(bool Value);
  // The paper in sheet pixels.
  TRect PaperRect() const;

  // --- Building: BeginDoc drops every sheet; NewPage starts a sheet and answers its canvas
  // (valid until the next NewPage or EndDoc); EndDoc closes the last. OnAnnotation draws on
  // every sheet shown (not into the sheet's records, not printed).
  void BeginDoc();
  TCanvas& NewPage();
  TCanvas* Canvas();  // the sheet being recorded, or null
  void EndDoc();
  bool Building() const { return FBuilding; }
  bool Printing() const { return FPrinting; }

  // --- Sheets and paging (numbers from 1; 0 when there are none) ---
  int32_t TotalPages() const;
  int32_t CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(int32_t PageNo);
  const TMetafile& Sheet(int32_t PageNo) const;
  // The sheet PageNo drawn at Dpi on white, as a picture (tests compare it).
  QImage RenderSheet(int32_t PageNo, int32_t Dpi) const;

  // --- Zoom ---
  void SetZoom(int32_t Percent);
  void ZoomPageWidth();
  void ZoomWholePage();
  int32_t Zoom() const { return FZoom; }

  // --- Output ---
  // Prints SheetsToPrint(TotalPages(), From, To, Copies, Choice) as one job named Title, each
  // sheet filling the printer's page; nothing (false) without sheets, for a range outside
  // them, while building or printing, or while the printer runs another job. A printer error
  // aborts the job and passes on.
  bool Print(TPrinter& Printer, const std::string& Title, int32_t From, int32_t To, int32_t Copies,
             TSheetChoice Choice);
  // The listed sheets (numbers from 1), in that order, as one job.
  bool PrintSheets(TPrinter& Printer, const std::string& Title, const std::vector<int32_t>& Sheets);
  // Sheet PageNo as an enhanced metafile; false (nothing left behind) when it cannot be written.
  bool SaveSheet(int32_t PageNo, const std::string& FileName) const;

  // --- Events ---
  std::function<void()> OnChange;  // the sheets or the current sheet changed
  std::function<void()> OnBeginDoc, OnEndDoc, OnBeforePrint, OnAfterPrint;
  std::function<void(int32_t PageNo, int32_t Percent)> OnPrintProgress;
  std::function<void(TCanvas& Canvas, const TRect& Paper)> OnAnnotation;

  QScrollArea* View() const { return FView; }
  QListWidget* Thumbnails() const { return FThumbnails; }

protected:
  // A fitting zoom follows the size of the view's viewport.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowCurrent();
  void RefreshThumbnails();
  void CloseRecording();
  // The sheet drawn at Percent of its size in sheet pixels, the annotation over it when asked.
  QImage PlaySheet(int32_t PageNo, int32_t Percent, bool Annotated) const;
  // The zoom that fits the paper in the view's width (or whole, in both directions).
  int32_t FittingZoom(bool WholePage) const;
  void FollowViewSize();
  class TSheetView;
  enum TZoomMode { zmPercent, zmPageWidth, zmWholePage };
  friend class TSheetView;

  int32_t FPaperWidth = 850, FPaperHeight = 1100;
  std::vector<std::unique_ptr<TMetafile>> FSheets;
  std::unique_ptr<TMetafileCanvas> FRecording;
  // The device the sheets are recorded for: a screen of 96 pixels to the inch.
  std::unique_ptr<QImage> FReferenceImage;
  std::unique_ptr<TQtCanvas> FReference;
  int32_t FCurrentPage = 0;
  int32_t FZoom = 100;
  TZoomMode FZoomMode = zmPercent;
  bool FBuilding = false;
  bool FPrinting = false;
  QScrollArea* FView = nullptr;
  TSheetView* FSheetView = nullptr;
  QListWidget* FThumbnails = nullptr;
};

}  // namespace mvx::app
