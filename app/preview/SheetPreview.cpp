/*
 * Records sheets as metafiles and plays them back to the view, the thumbnails, pictures and the
 * printer. A document is built by BeginDoc, then NewPage for each sheet, then EndDoc; until EndDoc
 * the current page is 0, and paging and printing are refused. Changes of page, paper or zoom end
 * in ShowCurrent, which has the view make its picture again and moves the thumbnail selection
 * along. PlaySheet makes the pictures for the screen, while PrintSheets plays the records straight
 * onto the printer's canvas.
 */
#include "app/preview/SheetPreview.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

constexpr int32_t SheetPixelsPerInch = 96;
// Grey round the paper in the view, and the shadow's offset.
constexpr int32_t ViewMargin = 12;
constexpr int32_t ShadowOffset = 4;
constexpr int32_t MinZoom = 5, MaxZoom = 1000;
// The width of a thumbnail's picture.
constexpr int32_t ThumbnailWidth = 96;

// Rounds to the nearest pixel, 816 at 75 per cent giving 612, but never below 1, because a picture
// without width or height could not be painted on.
int32_t Scaled(int32_t Value, int32_t Percent) {
  return std::max(1, int32_t(std::lround(double(Value) * Percent / 100.0)));
}

}  // namespace

int32_t HundredthsToSheetPixels(int32_t Hundredths) {
  return int32_t(std::lround(double(Hundredths) * SheetPixelsPerInch / 100.0));
}

// Pixels survive the trip to hundredths and back, but hundredths may not, as a pixel is the
// coarser unit: 12 hundredths give 12 pixels (11.52), which come back as 13 (12.5 rounded up).
int32_t SheetPixelsToHundredths(int32_t Pixels) {
  return int32_t(std::lround(double(Pixels) * 100.0 / SheetPixelsPerInch));
}

// For example, 4 to 2 of 5 sheets with scEven and 2 copies is swapped to 2..4 and gives 2, 2, 4,
// 4. A range partly outside the sheets is refused whole, not cut down.
std::vector<int32_t> SheetsToPrint(int32_t Count, int32_t From, int32_t To, int32_t Copies,
                                   TSheetChoice Choice) {
  std::vector<int32_t> Sheets;
  if (Count <= 0)
    return Sheets;
  if (From > To)
    std::swap(From, To);
  if (From < 1 || To > Count)
    return Sheets;
  // Zero or negative copies count as one.
  Copies = std::max(1, Copies);
  for (int32_t Sheet = From; Sheet <= To; ++Sheet) {
    if ((Choice == scOdd && Sheet % 2 == 0) || (Choice == scEven && Sheet % 2 != 0))
      continue;
    Sheets.insert(Sheets.end(), size_t(Copies), Sheet);
  }
  return Sheets;
}

// The paper of the current sheet on grey, with its shadow; the picture is made when the sheet
// or the zoom changes, not at every paint.
class TSheetPreview::TSheetView : public QWidget {
public:
  explicit TSheetView(TSheetPreview& Owner) : FOwner(Owner) {
    // Qt no longer clears the background, so paintEvent must cover the whole widget; its first
    // fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void Refresh() {
    FPicture = FOwner.FCurrentPage > 0 ? FOwner.PlaySheet(FOwner.FCurrentPage, FOwner.FZoom, true)
                                       : QImage();
    // The same rounding as in PlaySheet, so the picture covers the paper exactly. Letter at 100
    // per cent is 816 by 1056, which makes the widget 844 by 1084 with margins and shadow.
    const QSize Paper(Scaled(HundredthsToSheetPixels(FOwner.FPaperWidth), FOwner.FZoom),
                      Scaled(HundredthsToSheetPixels(FOwner.FPaperHeight), FOwner.FZoom));
    resize(Paper.width() + 2 * ViewMargin + ShadowOffset,
           Paper.height() + 2 * ViewMargin + ShadowOffset);
    FPaper = QRect(QPoint(ViewMargin, ViewMargin), Paper);
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (FOwner.FCurrentPage <= 0)
      return;
    // The shadow goes first; the paper then hides all of it but a strip at the right and bottom.
    Painter.fillRect(FPaper.translated(ShadowOffset, ShadowOffset), QColor(64, 64, 64));
    Painter.fillRect(FPaper, Qt::white);
    Painter.drawImage(FPaper.topLeft(), FPicture);
  }

private:
  TSheetPreview& FOwner;
  QImage FPicture;
  QRect FPaper;
};

TSheetPreview::TSheetPreview(QWidget* Parent) : QWidget(Parent) {
  // The recorder asks its device for its size and resolution only: a screen of 20 by 15 inches
  // at 96 to the inch, whatever the screen is set to.
  FReferenceImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  TDeviceCaps Caps;
  Caps.Technology = DT_RASDISPLAY;
  Caps.Width = 20 * SheetPixelsPerInch;
  Caps.Height = 15 * SheetPixelsPerInch;
  Caps.PixelsPerInchX = Caps.PixelsPerInchY = SheetPixelsPerInch;
  // The canvas is built on FReferenceImage, which is declared before it and therefore destroyed
  // after it.
  FReference = std::make_unique<TQtCanvas>(*FReferenceImage, Caps);
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  FThumbnails = new QListWidget(this);
  FThumbnails->setObjectName("Thumbnails");
  FThumbnails->setViewMode(QListView::IconMode);
  FThumbnails->setFlow(QListView::TopToBottom);
  FThumbnails->setWrapping(false);
  FThumbnails->setMovement(QListView::Static);
  FThumbnails->setSpacing(6);
  FThumbnails->setIconSize(QSize(ThumbnailWidth, ThumbnailWidth));
  FThumbnails->setFixedWidth(ThumbnailWidth + 40);
  FThumbnails->setSelectionMode(QAbstractItemView::SingleSelection);
  FView = new QScrollArea(this);
  FView->setObjectName("SheetView");
  FView->setAlignment(Qt::AlignCenter);
  FView->setBackgroundRole(QPalette::Dark);
  FView->viewport()->setAutoFillBackground(true);
  FSheetView = new TSheetView(*this);
  FView->setWidget(FSheetView);
  Layout->addWidget(FThumbnails);
  Layout->addWidget(FView, 1);
  // Clearing the list reports row -1, which is ignored; rows count from 0 and pages from 1.
  connect(FThumbnails, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (Row >= 0 && Row + 1 != FCurrentPage)
      SetCurrentPage(Row + 1);
  });
  // The viewport is watched rather than the scroll area because its size is what FittingZoom
  // measures.
  FView->viewport()->installEventFilter(this);
  FSheetView->Refresh();
}

// Defined here because the header only forward-declares the classes its unique_ptr members delete.
TSheetPreview::~TSheetPreview() = default;

// Set the paper before NewPage, which copies it into the sheet's frame; sheets recorded earlier
// are drawn to fill the new paper.
void TSheetPreview::SetPaperSize(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0 || (Width == FPaperWidth && Height == FPaperHeight))
    return;
  FPaperWidth = Width;
  FPaperHeight = Height;
  ShowCurrent();
}

// Square paper never counts as landscape, so swapping its sides could not change the answer.
void TSheetPreview::SetLandscape(bool Value) {
  if (Value != Landscape() && FPaperWidth != FPaperHeight)
    SetPaperSize(FPaperHeight, FPaperWidth);
}

TRect TSheetPreview::PaperRect() const {
  return TRect{0, 0, HundredthsToSheetPixels(FPaperWidth), HundredthsToSheetPixels(FPaperHeight)};
}

void TSheetPreview::BeginDoc() {
  // The recorder writes into the last sheet, so it must be closed before the sheets are destroyed.
  CloseRecording();
  FSheets.clear();
  FCurrentPage = 0;
  FBuilding = true;
  FThumbnails->clear();
  if (OnBeginDoc)
    OnBeginDoc();
  ShowCurrent();
  if (OnChange)
    OnChange();
}

void TSheetPreview::CloseRecording() {
  if (!FRecording)
    return;
  // The canvas hands its records to the sheet as it goes.
  auto Recording = std::move(FRecording);
  // FRecording is already null here, so Canvas() answers null while the recorder is being
  // destroyed.
  Recording.reset();
}

TCanvas& TSheetPreview::NewPage() {
  if (!FBuilding)
    throw std::logic_error("The sheets are not being built");
  CloseRecording();
  auto Sheet = std::make_unique<TMetafile>();
  // The sheet's frame is the paper (0.01 mm), whatever part of it is drawn on.
  Sheet->SetMMWidth(int32_t(std::lround(FPaperWidth * 25.4)));
  // A hundredth of an inch is 25.4 hundredths of a millimetre: 1100 becomes 27940, or 279.4 mm.
  Sheet->SetMMHeight(int32_t(std::lround(FPaperHeight * 25.4)));
  FSheets.push_back(std::move(Sheet));
  // The recorder keeps working on this metafile while FSheets grows; the vector moves only the
  // unique_ptrs, not the sheets they point to.
  FRecording = std::make_unique<TMetafileCanvas>(*FSheets.back(), FReference.get());
  FRecording->Font().SetPixelsPerInch(SheetPixelsPerInch);
  if (OnChange)
    OnChange();
  return *FRecording;
}

TCanvas* TSheetPreview::Canvas() {
  return FRecording.get();
}

void TSheetPreview::EndDoc() {
  if (!FBuilding)
    return;
  // The last sheet's records must be complete before the thumbnails and the view play it.
  CloseRecording();
  FBuilding = false;
  // BeginDoc reset the page and SetCurrentPage is refused during building, so a new document opens
  // at sheet 1, or at 0 when it has none.
  if (FCurrentPage < 1 || FCurrentPage > TotalPages())
    FCurrentPage = TotalPages() > 0 ? 1 : 0;
  RefreshThumbnails();
  ShowCurrent();
  if (OnEndDoc)
    OnEndDoc();
  if (OnChange)
    OnChange();
}

int32_t TSheetPreview::TotalPages() const {
  return int32_t(FSheets.size());
}

// Ignoring the page already shown also ends the round trip between the thumbnail selection and
// this method.
void TSheetPreview::SetCurrentPage(int32_t PageNo) {
  if (FBuilding || PageNo < 1 || PageNo > TotalPages() || PageNo == FCurrentPage)
    return;
  FCurrentPage = PageNo;
  ShowCurrent();
  if (OnChange)
    OnChange();
}

const TMetafile& TSheetPreview::Sheet(int32_t PageNo) const {
  if (PageNo < 1 || PageNo > TotalPages())
    throw std::out_of_range("No sheet " + std::to_string(PageNo));
  return *FSheets[size_t(PageNo - 1)];
}

// An empty sheet or a number out of range gives blank white paper, still annotated when asked.
QImage TSheetPreview::PlaySheet(int32_t PageNo, int32_t Percent, bool Annotated) const {
  const TRect Paper = PaperRect();
  QImage Picture(Scaled(Paper.Width(), Percent), Scaled(Paper.Height(), Percent),
                 QImage::Format_RGB32);
  Picture.fill(Qt::white);
  TQtCanvas PictureCanvas(Picture);
  if (PageNo >= 1 && PageNo <= TotalPages() && !FSheets[size_t(PageNo - 1)]->Empty())
    FSheets[size_t(PageNo - 1)]->Draw(PictureCanvas,
                                      TRect{0, 0, Picture.width(), Picture.height()});
  if (Annotated && OnAnnotation) {
    // The annotation draws in sheet pixels, as the sheets were recorded.
    PictureCanvas.SetMapMode(MM_ANISOTROPIC);
    PictureCanvas.SetWindowOrg(0, 0);
    // Maps sheet pixels to picture pixels: at 50 per cent, Letter's 816 by 1056 goes onto 408 by
    // 528, so an annotation at x = 96 lands at 48. The extents count only in the mapping mode set
    // above.
    PictureCanvas.SetWindowExt(Paper.Width(), Paper.Height());
    PictureCanvas.SetViewportOrg(0, 0);
    PictureCanvas.SetViewportExt(Picture.width(), Picture.height());
    OnAnnotation(PictureCanvas, Paper);
  }
  PictureCanvas.Flush();
  return Picture;
}

QImage TSheetPreview::RenderSheet(int32_t PageNo, int32_t Dpi) const {
  if (PageNo < 1 || PageNo > TotalPages() || Dpi <= 0)
    return QImage();
  // The resolution becomes a whole percentage of 96 to the inch: 144 gives 150 per cent. The
  // annotation is left out.
  QImage Picture = PlaySheet(PageNo, int32_t(std::lround(Dpi * 100.0 / SheetPixelsPerInch)), false);
  Picture.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
  Picture.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
  return Picture;
}

void TSheetPreview::SetZoom(int32_t Percent) {
  // Set before the early return, so choosing the percentage a fitting zoom had already reached
  // still stops it following the window.
  FZoomMode = zmPercent;
  Percent = std::clamp(Percent, MinZoom, MaxZoom);
  if (Percent == FZoom)
    return;
  FZoom = Percent;
  ShowCurrent();
}

// In a viewport of 700 by 600, margins and shadow leave 672 by 572. Letter then fits at 82 per
// cent by width and 54 by height, so the whole page gets 54. Division rounds down to keep the
// paper within the room, and 64-bit products avoid overflow.
int32_t TSheetPreview::FittingZoom(bool WholePage) const {
  const TRect Paper = PaperRect();
  const QSize Room = FView->viewport()->size() -
                     QSize(2 * ViewMargin + ShadowOffset, 2 * ViewMargin + ShadowOffset);
  int32_t Percent = int32_t(int64_t(std::max(1, Room.width())) * 100 / std::max(1, Paper.Width()));
  if (WholePage)
    Percent = std::min<int32_t>(
        Percent, int32_t(int64_t(std::max(1, Room.height())) * 100 / std::max(1, Paper.Height())));
  return std::clamp(Percent, MinZoom, MaxZoom);
}

void TSheetPreview::ZoomPageWidth() {
  FZoomMode = zmPageWidth;
  FZoom = FittingZoom(false);
  ShowCurrent();
}

// A fit worked out before the window has its layout is corrected later, when the viewport's resize
// reaches eventFilter.
void TSheetPreview::ZoomWholePage() {
  FZoomMode = zmWholePage;
  FZoom = FittingZoom(true);
  ShowCurrent();
}

bool TSheetPreview::eventFilter(QObject* Watched, QEvent* Event) {
  // The call is queued so that the sheet is not resized in the middle of the scroll area's own
  // resize handling. The event itself is passed on.
  if (Watched == FView->viewport() && Event->type() == QEvent::Resize && FZoomMode != zmPercent)
    QMetaObject::invokeMethod(
        this, [this] { FollowViewSize(); }, Qt::QueuedConnection);
  return QWidget::eventFilter(Watched, Event);
}

void TSheetPreview::FollowViewSize() {
  // The mode is tested again because SetZoom may have run since the call was queued.
  if (FZoomMode == zmPercent)
    return;
  const int32_t Fitting = FittingZoom(FZoomMode == zmWholePage);
  if (Fitting != FZoom) {
    FZoom = Fitting;
    ShowCurrent();
  }
}

void TSheetPreview::ShowCurrent() {
  FSheetView->Refresh();
  if (FCurrentPage > 0 && FThumbnails->currentRow() != FCurrentPage - 1) {
    // Selecting the row here only mirrors the current page and must not come back as a user's
    // choice.
    const QSignalBlocker Blocker(FThumbnails);
    FThumbnails->setCurrentRow(FCurrentPage - 1);
  }
}

void TSheetPreview::RefreshThumbnails() {
  const QSignalBlocker Blocker(FThumbnails);
  FThumbnails->clear();
  // Each thumbnail fits a square box, whichever way the paper lies.
  const TRect Paper = PaperRect();
  // The longer side decides: Letter gives 9600 / 1056 = 9 per cent, a picture of 73 by 95.
  const int32_t Percent = std::max(
      1, int32_t(int64_t(ThumbnailWidth) * 100 / std::max({1, Paper.Width(), Paper.Height()})));
  for (int32_t PageNo = 1; PageNo <= TotalPages(); ++PageNo) {
    QImage Thumbnail = PlaySheet(PageNo, Percent, false);
    {
      // White paper on the white strip: a grey edge shows where it ends.
      QPainter Edge(&Thumbnail);
      Edge.setPen(QColor(128, 128, 128));
      // A one-pixel pen draws the right and bottom edges just past the rectangle, so it is shrunk
      // by one to stay on the picture.
      Edge.drawRect(Thumbnail.rect().adjusted(0, 0, -1, -1));
    }
    auto* Item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumbnail)), QString::number(PageNo),
                                     FThumbnails);
    Item->setTextAlignment(Qt::AlignHCenter);
  }
  if (FCurrentPage > 0)
    FThumbnails->setCurrentRow(FCurrentPage - 1);
}

bool TSheetPreview::Print(TPrinter& Printer, const std::string& Title, int32_t From, int32_t To,
                          int32_t Copies, TSheetChoice Choice) {
  return PrintSheets(Printer, Title, SheetsToPrint(TotalPages(), From, To, Copies, Choice));
}

bool TSheetPreview::PrintSheets(TPrinter& Printer, const std::string& Title,
                                const std::vector<int32_t>& Sheets) {
  // A printer busy with another job is left to it.
  if (FBuilding || FPrinting || Sheets.empty() || Printer.Printing())
    return false;
  // Every number is checked before the job starts, so a bad one cannot leave a partly printed job.
  for (const int32_t PageNo : Sheets)
    if (PageNo < 1 || PageNo > TotalPages())
      return false;
  // Raised before OnBeforePrint, so a print started from that handler is refused; Finish lowers it
  // before OnAfterPrint.
  FPrinting = true;
  if (OnBeforePrint)
    OnBeforePrint();
  auto Finish = [this] {
    FPrinting = false;
    if (OnAfterPrint)
      OnAfterPrint();
  };
  try {
    Printer.SetTitle(Title);
    Printer.BeginDoc();
    for (size_t Index = 0; Index < Sheets.size(); ++Index) {
      // BeginDoc has opened the first page, so three sheets need two calls.
      if (Index > 0)
        Printer.NewPage();
      // The paper keeps its proportions on the printer's whole page, centred; the canvas
      // starts at the printable area's corner.
      const TDeviceCaps Caps = Printer.DeviceCaps();
      // Without a reported physical size, the printable area stands for the page.
      const int32_t PageWidth = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : Caps.Width;
      const int32_t PageHeight = Caps.PhysicalHeight > 0 ? Caps.PhysicalHeight : Caps.Height;
      const double PaperWidth = FPaperWidth / 100.0 * Caps.PixelsPerInchX;
      const double PaperHeight = FPaperHeight / 100.0 * Caps.PixelsPerInchY;
      // Letter at 600 dpi is 5100 by 6600; on a page of 4960 by 7016 the width limits it, giving
      // 4960 by 6419. With offsets of 100, Left is -100 and Top is 298 - 100 = 198.
      const double Scale = std::min(PageWidth / PaperWidth, PageHeight / PaperHeight);
      const int32_t Width = int32_t(std::lround(PaperWidth * Scale));
      const int32_t Height = int32_t(std::lround(PaperHeight * Scale));
      const int32_t Left = (PageWidth - Width) / 2 - Caps.PhysicalOffsetX;
      const int32_t Top = (PageHeight - Height) / 2 - Caps.PhysicalOffsetY;
      TMetafile& Sheet = *FSheets[size_t(Sheets[Index] - 1)];
      // An empty sheet still takes up its page, left blank.
      if (!Sheet.Empty())
        Sheet.Draw(Printer.Canvas(), TRect{Left, Top, Left + Width, Top + Height});
      // Reports the sheet's number and the share of the job sent: 33, 66 and 100 for three sheets.
      if (OnPrintProgress)
        OnPrintProgress(Sheets[Index], int32_t((Index + 1) * 100 / Sheets.size()));
    }
    Printer.EndDoc();
  } catch (...) {
    // The job is dropped before OnAfterPrint runs, and the rethrow keeps the error's type for the
    // caller's catch.
    Printer.Abort();
    Finish();
    throw;
  }
  Finish();
  return true;
}

// Failures come back as false instead of an exception, unlike in PrintSheets; a sheet without
// records counts as one and writes no file.
bool TSheetPreview::SaveSheet(int32_t PageNo, const std::string& FileName) const {
  if (PageNo < 1 || PageNo > TotalPages())
    return false;
  const TMetafile& Picture = *FSheets[size_t(PageNo - 1)];
  if (Picture.Empty())
    return false;
  try {
    WriteFileAtomically(FileName, Picture.EnhancedData());
  } catch (const Exception&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace mvx::app
