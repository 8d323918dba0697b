/*
 * Print jobs run as a small state machine: TPrinter's BeginDoc, NewPage, EndDoc and Abort check
 * and update the job state, and the Do... methods of the two devices do the work. One device keeps
 * its finished sheets in memory and can fail at a chosen sheet; the other drives a QPrinter, to a
 * queue or a PDF file. BeginDoc borrows the device's canvas, and the device must keep that same
 * object alive until the job ends. DeviceCaps supplies the page geometry for measuring,
 * orientation and the job's canvas.
 */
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
    // The base is built first, from the parameter; moving the pointer into the member afterwards
    // leaves the QImage at the same address.
    TInfoCanvas(std::unique_ptr<QImage> Image, const TDeviceCaps& Caps) : TQtCanvas(*Image, Caps), Image(std::move(Image)) {}
    // The destructor body runs before the Image member is destroyed, so the flush still has its
    // image.
    ~TInfoCanvas() override { Flush(); }
    std::unique_ptr<QImage> Image;
  };
  TDeviceCaps Caps = DeviceCaps();
  auto Image = std::make_unique<QImage>(16, 16, QImage::Format_RGB32);
  Image->fill(Qt::white);
  return std::make_unique<TInfoCanvas>(std::move(Image), Caps);
}

bool TPrinter::Landscape() const {
  const TDeviceCaps Caps = DeviceCaps();
  // The physical sheet decides, and the printable area stands in when no physical size is given. A
  // square page counts as portrait.
  const int32_t Width = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : Caps.Width;
  const int32_t Height = Caps.PhysicalHeight > 0 ? Caps.PhysicalHeight : Caps.Height;
  return Width > Height;
}

void TPrinter::SetCopies(int32_t Value) { FCopies = Value < 1 ? 1 : Value; }

void TPrinter::BeginDoc() {
  if (FPrinting)
    throw EPrinter(mvx::SPrinting);
  FAborted = false;
  // FPrinting is set only after the device has started, so an exception here leaves the printer
  // idle and BeginDoc can be called again. FAborted has been cleared by then.
  FCanvas = &DoBeginDoc();
  FPrinting = true;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FPrinting)
    throw EPrinter(mvx::SNotPrinting);
  // When the device raises, the page number stays as it was and the job is still open, so the
  // caller has to end or abort it.
  DoNewPage();
  ++FPageNumber;
}

// The state is cleared before the device is called, so even if DoEndDoc raises, the next BeginDoc
// is not refused.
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
  // Aborting with no job is a no-op and leaves FAborted alone; after a real abort the flag stays
  // set until the next BeginDoc.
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
  // Without an explicit printable size the margins are taken as symmetric: a sheet 2480 wide with
  // an offset of 50 leaves 2480 - 2 * 50 = 2380.
  FCaps.Width = PrintableWidth > 0 ? PrintableWidth : PhysicalWidth - 2 * OffsetX;
  FCaps.Height = PrintableHeight > 0 ? PrintableHeight : PhysicalHeight - 2 * OffsetY;
  FCaps.BitsPerPixel = 32;
}

TMVFakePrinter::~TMVFakePrinter() = default;

void TMVFakePrinter::SetLandscape(bool Value) {
  if (Value == Landscape())
    return;
  // Turning the page swaps every horizontal value with its vertical partner, so the left strip
  // becomes the top one and the right strip the bottom one.
  std::swap(FCaps.PhysicalWidth, FCaps.PhysicalHeight);
  std::swap(FCaps.PhysicalOffsetX, FCaps.PhysicalOffsetY);
  std::swap(FCaps.Width, FCaps.Height);
  std::swap(FCaps.PixelsPerInchX, FCaps.PixelsPerInchY);
}

std::vector<std::string> TMVFakePrinter::PaperForms() const {
  std::vector<std::string> Names;
  for (const TForm& Form : Forms)
    Names.push_back(Form.Name);
  return Names;
}

// Changes the sheet but keeps its orientation and unprintable strips. With width 2480, offset 50
// and printable width 2380 the right strip is 50; a form 1748 wide then prints on 1748 - 50 - 50 =
// 1648. An unknown name changes nothing and returns false.
bool TMVFakePrinter::SetPaperForm(const std::string& Name) {
  for (const TForm& Form : Forms) {
    if (Form.Name != Name)
      continue;
    // Read before the sizes are overwritten, because the orientation is derived from them.
    const bool Turned = Landscape();
    // The strips the device cannot print stay as they are.
    const int32_t Right = FCaps.PhysicalWidth - FCaps.PhysicalOffsetX - FCaps.Width;
    const int32_t Bottom = FCaps.PhysicalHeight - FCaps.PhysicalOffsetY - FCaps.Height;
    FCaps.PhysicalWidth = Turned ? Form.Height : Form.Width;
    FCaps.PhysicalHeight = Turned ? Form.Width : Form.Height;
    FCaps.Width = FCaps.PhysicalWidth - FCaps.PhysicalOffsetX - Right;
    FCaps.Height = FCaps.PhysicalHeight - FCaps.PhysicalOffsetY - Bottom;
    FForm = Name;
    return true;
  }
  return false;
}

void TMVFakePrinter::StartSheet() {
  // The count starts at 0 for each job and rises before the test, so FailAtSheet 1 fails in
  // BeginDoc and 0 does not fail at all.
  if (++FSheetsStarted == FailAtSheet)
    throw EPrinter(FailMessage);
  // The old canvas draws on FImage, so it has to go before the image is replaced.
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
  // Pending drawing must reach the image before it is copied. The copy keeps its pixels when
  // DoNewPage whitens FImage for the next sheet.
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
  FSheetsStarted = 0;
  StartSheet();
  return *FCanvas;
}

void TMVFakePrinter::DoNewPage() {
  // The finished sheet is stored before the failure test: with FailAtSheet 3 the second NewPage
  // raises with two sheets already in FJobSheets.
  FinishSheet();
  if (++FSheetsStarted == FailAtSheet)
    throw EPrinter(FailMessage);
  // The same canvas object goes on drawing, on a fresh sheet.
  FCanvas->Flush();
  FImage->fill(Qt::white);
}

void TMVFakePrinter::DoEndDoc() {
  FinishSheet();
  // Sheets reach the public list only here, so an aborted job adds none. The list grows from job
  // to job.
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
  // Puts the painter's origin at the corner of the printable area, which matches the offsets
  // DeviceCaps reports.
  FPrinter->setFullPage(false);
}

TMVQtPrinter::~TMVQtPrinter() {
  // Done here because a virtual call from the base destructor would no longer reach this class's
  // DoAbort.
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
  // Goes back to the queue after SetOutputFileName has chosen PDF. An unknown name returns earlier
  // and keeps the settings.
  FPrinter->setOutputFormat(QPrinter::NativeFormat);
  FPrinter->setPrinterName(Info.printerName());
  return true;
}

void TMVQtPrinter::SetPageSize(double WidthMM, double HeightMM, bool Landscape) {
  // The size is that of the unturned sheet: 210 x 297 with Landscape gives a page 297 mm wide.
  FPrinter->setPageSize(QPageSize(QSizeF(WidthMM, HeightMM), QPageSize::Millimeter));
  FPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TMVQtPrinter::SetUnprintableMargins(double LeftMM, double TopMM, double RightMM, double BottomMM) {
  FPrinter->setPageMargins(QMarginsF(LeftMM, TopMM, RightMM, BottomMM), QPageLayout::Millimeter);
}

void TMVQtPrinter::SetResolution(int32_t PixelsPerInch) { FPrinter->setResolution(PixelsPerInch); }

// Worked out afresh from the page layout on each call, so it follows changes of size, margins and
// resolution. A left margin of 25.4 mm at 600 pixels per inch gives a PhysicalOffsetX of 600.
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

bool TMVQtPrinter::Installed() const {
  // A PDF file needs no queue, so a set file name is enough.
  return !FPrinter->outputFileName().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

bool TMVQtPrinter::Landscape() const {
  // Takes the layout's orientation instead of comparing sides, so a custom sheet wider than high
  // still counts as portrait until it is turned.
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape;
}

void TMVQtPrinter::SetLandscape(bool Value) {
  FPrinter->setPageOrientation(Value ? QPageLayout::Landscape : QPageLayout::Portrait);
}

namespace {

// The forms a PDF file, or a queue whose driver names none, offers.
QList<QPageSize> StandardForms() {
  static const QPageSize::PageSizeId Ids[] = {
      QPageSize::A3,     QPageSize::A4,        QPageSize::A5,      QPageSize::B5,
      QPageSize::Letter, QPageSize::Legal,     QPageSize::Executive, QPageSize::Tabloid,
      QPageSize::EnvelopeDL, QPageSize::Envelope10};
  QList<QPageSize> Forms;
  for (QPageSize::PageSizeId Id : Ids)
    Forms.push_back(QPageSize(Id));
  return Forms;
}

// PaperForms, PaperForm and SetPaperForm all go through this list, so the names that are offered
// are the names that are accepted.
QList<QPageSize> FormsOf(const QPrinter& Printer) {
  if (Printer.outputFormat() == QPrinter::NativeFormat) {
    const QPrinterInfo Info(Printer);
    if (!Info.isNull() && !Info.supportedPageSizes().isEmpty())
      return Info.supportedPageSizes();
  }
  return StandardForms();
}

}  // namespace

std::vector<std::string> TMVQtPrinter::PaperForms() const {
  std::vector<std::string> Names;
  for (const QPageSize& Form : FormsOf(*FPrinter))
    Names.push_back(Form.name().toStdString());
  return Names;
}

std::string TMVQtPrinter::PaperForm() const {
  const QPageSize Current = FPrinter->pageLayout().pageSize();
  for (const QPageSize& Form : FormsOf(*FPrinter))
    if (Form.isEquivalentTo(Current))
      return Form.name().toStdString();
  return {};
}

bool TMVQtPrinter::SetPaperForm(const std::string& Name) {
  for (const QPageSize& Form : FormsOf(*FPrinter))
    if (Form.name().toStdString() == Name)
      return FPrinter->setPageSize(Form);
  return false;
}

bool TMVQtPrinter::CanCopy() const { return FPrinter->supportsMultipleCopies(); }

void TMVQtPrinter::SetCopies(int32_t Value) {
  TPrinter::SetCopies(Value);
  // Passes on the stored count instead of Value, so the lower limit of 1 reaches the device too.
  FPrinter->setCopyCount(Copies());
}

void TMVQtPrinter::SetCollate(bool Value) {
  TPrinter::SetCollate(Value);
  FPrinter->setCollateCopies(Value);
}

TCanvas& TMVQtPrinter::DoBeginDoc() {
  // The name has to be set before the canvas is made, since its painter opens the job.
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
  // The abort must come first: dropping the canvas ends the painter, which would otherwise finish
  // the job normally.
  FPrinter->abort();
  FCanvas.reset();
}
