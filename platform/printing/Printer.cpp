#include "platform/printing/Printer.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/graphics/QtCanvas.h"

// ---------------------------------------------------------------------------------------------
// TPrinter

TPrinter::~TPrinter() = default;

std::unique_ptr<TCanvas> TPrinter::CreateInfoCanvas() const {
  // Text is measured from the font's pixel size, which follows the canvas's resolution; the
  // image behind it is never drawn on.
  struct TInfoCanvas : TQtCanvas {
    TInfoCanvas(std::unique_ptr<QImage> Image, const TDeviceCaps& Caps) : TQtCanvas(*Image, Caps), Image(std::move(Image)) {}
    ~TInfoCanvas() override { Flush(); }
    std::unique_ptr<QImage> Image;
  };
  TDeviceCaps Caps = DeviceCaps();
  auto Image = std::make_unique<QImage>(16, 16, QImage::Format_RGB32);
  Image->fill(Qt::white);
  return std::make_unique<TInfoCanvas>(std::move(Image), Caps);
}

void TPrinter::SetCopies(int32_t Value) { FCopies = Value < 1 ? 1 : Value; }

void TPrinter::BeginDoc() {
  if (FPrinting)
    throw EPrinter(mvx::SPrinting);
  FAborted = false;
  FCanvas = &DoBeginDoc();
  FPrinting = true;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FPrinting)
    throw EPrinter(mvx::SNotPrinting);
  DoNewPage();
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  if (!FPrinting)
    throw EPrinter(mvx::SNotPrinting);
  // The job is over whatever the device answers.
  FPrinting = false;
  FPageNumber = 0;
  FCanvas = nullptr;
  DoEndDoc();
}

void TPrinter::Abort() {
  if (!FPrinting)
    return;
  FPrinting = false;
  FAborted = true;
  FPageNumber = 0;
  FCanvas = nullptr;
  DoAbort();
}

TCanvas& TPrinter::Canvas() {
  if (!FPrinting || FCanvas == nullptr)
    throw EPrinter(mvx::SNotPrinting);
  return *FCanvas;
}

// ---------------------------------------------------------------------------------------------
// TMVFakePrinter

TMVFakePrinter::TMVFakePrinter(int32_t PixelsPerInchX, int32_t PixelsPerInchY, int32_t PhysicalWidth,
                               int32_t PhysicalHeight, int32_t OffsetX, int32_t OffsetY, int32_t PrintableWidth,
                               int32_t PrintableHeight) {
  FCaps.Technology = DT_RASPRINTER;
  FCaps.PixelsPerInchX = PixelsPerInchX;
  FCaps.PixelsPerInchY = PixelsPerInchY;
  FCaps.PhysicalWidth = PhysicalWidth;
  FCaps.PhysicalHeight = PhysicalHeight;
  FCaps.PhysicalOffsetX = OffsetX;
  FCaps.PhysicalOffsetY = OffsetY;
  FCaps.Width = PrintableWidth > 0 ? PrintableWidth : PhysicalWidth - 2 * OffsetX;
  FCaps.Height = PrintableHeight > 0 ? PrintableHeight : PhysicalHeight - 2 * OffsetY;
  FCaps.BitsPerPixel = 32;
}

TMVFakePrinter::~TMVFakePrinter() = default;

void TMVFakePrinter::StartSheet() {
  FCanvas.reset();
  if (KeepImages) {
    FImage = std::make_unique<QImage>(FCaps.Width, FCaps.Height, QImage::Format_RGB32);
  } else {
    FImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  }
  FImage->fill(Qt::white);
  // The canvas reports the printer's page, whatever image stands behind it.
  FCanvas = std::make_unique<TQtCanvas>(*FImage, FCaps);
}

void TMVFakePrinter::FinishSheet() {
  FCanvas->Flush();
  TSheet Sheet;
  Sheet.Title = Title();
  Sheet.Copies = Copies();
  if (KeepImages)
    Sheet.Image = std::make_shared<QImage>(*FImage);
  FJobSheets.push_back(std::move(Sheet));
}

TCanvas& TMVFakePrinter::DoBeginDoc() {
  FJobSheets.clear();
  StartSheet();
  return *FCanvas;
}

void TMVFakePrinter::DoNewPage() {
  FinishSheet();
  // The same canvas object goes on drawing, on a fresh sheet.
  FCanvas->Flush();
  FImage->fill(Qt::white);
}

void TMVFakePrinter::DoEndDoc() {
  FinishSheet();
  for (TSheet& S : FJobSheets)
    Sheets.push_back(std::move(S));
  FJobSheets.clear();
  ++JobsEnded;
  FCanvas.reset();
}

void TMVFakePrinter::DoAbort() {
  FJobSheets.clear();
  ++JobsAborted;
  FCanvas.reset();
}

// ---------------------------------------------------------------------------------------------
// TMVQtPrinter

TMVQtPrinter::TMVQtPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  FPrinter->setFullPage(false);
}

TMVQtPrinter::~TMVQtPrinter() {
  if (Printing())
    Abort();
}

void TMVQtPrinter::SetOutputFileName(const std::string& FileName) {
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setOutputFileName(QString::fromStdString(FileName));
}

bool TMVQtPrinter::SetPrinterName(const std::string& Name) {
  const QPrinterInfo Info = QPrinterInfo::printerInfo(QString::fromStdString(Name));
  if (Info.isNull())
    return false;
  FPrinter->setOutputFormat(QPrinter::NativeFormat);
  FPrinter->setPrinterName(Info.printerName());
  return true;
}

void TMVQtPrinter::SetPageSize(double WidthMM, double HeightMM, bool Landscape) {
  FPrinter->setPageSize(QPageSize(QSizeF(WidthMM, HeightMM), QPageSize::Millimeter));
  FPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TMVQtPrinter::SetUnprintableMargins(double LeftMM, double TopMM, double RightMM, double BottomMM) {
  FPrinter->setPageMargins(QMarginsF(LeftMM, TopMM, RightMM, BottomMM), QPageLayout::Millimeter);
}

void TMVQtPrinter::SetResolution(int32_t PixelsPerInch) { FPrinter->setResolution(PixelsPerInch); }

TDeviceCaps TMVQtPrinter::DeviceCaps() const {
  TDeviceCaps Caps;
  Caps.Technology = DT_RASPRINTER;
  const int Resolution = FPrinter->resolution();
  Caps.PixelsPerInchX = Resolution;
  Caps.PixelsPerInchY = Resolution;
  const QPageLayout Layout = FPrinter->pageLayout();
  const QRect Full = Layout.fullRectPixels(Resolution);
  const QRect Paint = Layout.paintRectPixels(Resolution);
  Caps.PhysicalWidth = Full.width();
  Caps.PhysicalHeight = Full.height();
  Caps.PhysicalOffsetX = Paint.left() - Full.left();
  Caps.PhysicalOffsetY = Paint.top() - Full.top();
  Caps.Width = Paint.width();
  Caps.Height = Paint.height();
  Caps.BitsPerPixel = 32;
  return Caps;
}

bool TMVQtPrinter::CanCopy() const { return FPrinter->supportsMultipleCopies(); }

void TMVQtPrinter::SetCopies(int32_t Value) {
  TPrinter::SetCopies(Value);
  FPrinter->setCopyCount(Copies());
}

void TMVQtPrinter::SetCollate(bool Value) {
  TPrinter::SetCollate(Value);
  FPrinter->setCollateCopies(Value);
}

TCanvas& TMVQtPrinter::DoBeginDoc() {
  FPrinter->setDocName(QString::fromStdString(Title()));
  FCanvas = std::make_unique<TQtCanvas>(*FPrinter, DeviceCaps());
  // The job starts with the painter.
  if (!FCanvas->Painter().isActive()) {
    FCanvas.reset();
    throw EPrinter("The printer cannot start the job");
  }
  return *FCanvas;
}

void TMVQtPrinter::DoNewPage() {
  if (!FPrinter->newPage())
    throw EPrinter("The printer cannot start a new page");
}

void TMVQtPrinter::DoEndDoc() {
  // Ending the painter finishes the job.
  FCanvas.reset();
}

void TMVQtPrinter::DoAbort() {
  FPrinter->abort();
  FCanvas.reset();
}
