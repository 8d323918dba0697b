// TPrinter: the printer object printing goes through. It tells the device's resolution, its
// physical offsets and page size and the printable area, keeps the copies, collation and title
// of the next job, and runs a job: BeginDoc, drawing on Canvas, NewPage between sheets, EndDoc
// (or Abort). TMVQtPrinter prints through QPrinter (a CUPS queue, or a PDF file);
// TMVFakePrinter has set metrics and keeps the pages it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/graphics/Canvas.h"

class QImage;
class QPrinter;
class TQtCanvas;

namespace mvx {
inline constexpr const char* SPrinting = "Printing in progress";
inline constexpr const char* SNotPrinting = "Printer is not currently printing";
}  // namespace mvx

class TPrinter {
public:
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The device as GetDeviceCaps reports it: Width and Height the printable area (device
  // pixels), the physical page size and the offset of the printable area on it.
  virtual TDeviceCaps DeviceCaps() const = 0;
  int32_t PageWidth() const { return DeviceCaps().Width; }
  int32_t PageHeight() const { return DeviceCaps().Height; }
  // A canvas that measures as the printer does, for formatting before (or without) a job. The
  // caller owns it; it draws nowhere that matters.
  virtual std::unique_ptr<TCanvas> CreateInfoCanvas() const;

  // Whether a device stands behind the object: an installed printer, or a file the jobs go to.
  virtual bool Installed() const { return true; }
  // Whether the page lies in landscape (by default: when it is wider than high); setting the
  // other orientation turns the page and its printable area (by default nothing turns).
  virtual bool Landscape() const;
  virtual void SetLandscape(bool) {}
  // The paper forms the device offers, by name, and the current one ("" when the page is no
  // form of the list). SetPaperForm takes a listed form for the next job in the current
  // orientation; false (nothing changed) for a name the device does not offer.
  virtual std::vector<std::string> PaperForms() const { return {}; }
  virtual std::string PaperForm() const { return {}; }
  virtual bool SetPaperForm(const std::string&) { return false; }

  // Copies the device makes itself of each page when the job is sent once.
  int32_t Copies() const { return FCopies; }
  virtual void SetCopies(int32_t Value);
  bool Collate() const { return FCollate; }
  virtual void SetCollate(bool Value) { FCollate = Value; }
  // Whether the device makes several copies itself.
  virtual bool CanCopy() const { return false; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // A job. BeginDoc raises EPrinter "Printing in progress" while a job runs; NewPage and
  // EndDoc raise EPrinter "Printer is not currently printing" outside one. Abort ends a running
  // job without finishing it (nothing outside one) and leaves Aborted set until the next
  // BeginDoc.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  // 1-based number of the sheet being drawn; 0 outside a job.
  int32_t PageNumber() const { return FPageNumber; }
  // The page canvas, in device pixels with (0, 0) at the printable area's corner. EPrinter
  // "Printer is not currently printing" outside a job.
  TCanvas& Canvas();

protected:
  TPrinter() = default;
  // The device's side of a job; a failure raises EPrinter with the device's words.
  virtual TCanvas& DoBeginDoc() = 0;
  virtual void DoNewPage() = 0;
  virtual void DoEndDoc() = 0;
  virtual void DoAbort() = 0;

private:
  TCanvas* FCanvas = nullptr;
  int32_t FCopies = 1;
  bool FCollate = false;
  std::string FTitle;
  bool FPrinting = false;
  bool FAborted = false;
  int32_t FPageNumber = 0;
};

// A printer with set metrics whose pages are kept as images (KeepImages) or only counted.
class TMVFakePrinter : public TPrinter {
public:
  // Resolution in pixels per inch; the physical page and the printable area's offset and size
  // in device pixels (a printable size of 0 takes the rest of the page less the same strip on
  // the far side).
  TMVFakePrinter(int32_t PixelsPerInchX, int32_t PixelsPerInchY, int32_t PhysicalWidth, int32_t PhysicalHeight,
                 int32_t OffsetX, int32_t OffsetY, int32_t PrintableWidth = 0, int32_t PrintableHeight = 0);
  ~TMVFakePrinter() override;

  TDeviceCaps DeviceCaps() const override { return FCaps; }
  bool CanCopy() const override { return DeviceCopies; }
  bool Installed() const override { return IsInstalled; }
  void SetLandscape(bool Value) override;
  std::vector<std::string> PaperForms() const override;
  std::string PaperForm() const override { return FForm; }
  bool SetPaperForm(const std::string& Name) override;

  // Settings of the fake device.
  bool DeviceCopies = false;
  bool KeepImages = false;
  bool IsInstalled = true;
  // The forms it offers: a name and the portrait page in device pixels (none by default). A
  // form keeps the printable area's distance from every edge of the page.
  struct TForm {
    std::string Name;
    int32_t Width = 0, Height = 0;
  };
  std::vector<TForm> Forms;
  // A job fails as it reaches sheet FailAtSheet (0: never): the device raises EPrinter
  // FailMessage from BeginDoc for the first sheet, from NewPage for a later one.
  int32_t FailAtSheet = 0;
  std::string FailMessage = "The printer is out of paper";

  // What the jobs did: every finished sheet of every job (an image when KeepImages) with the
  // title and copy count its job had, the jobs ended and aborted.
  struct TSheet {
    std::string Title;
    int32_t Copies = 1;
    std::shared_ptr<QImage> Image;  // null unless KeepImages
  };
  std::vector<TSheet> Sheets;
  int32_t JobsEnded = 0;
  int32_t JobsAborted = 0;

protected:
  TCanvas& DoBeginDoc() override;
  void DoNewPage() override;
  void DoEndDoc() override;
  void DoAbort() override;

private:
  void StartSheet();
  void FinishSheet();

  TDeviceCaps FCaps;
  std::string FForm;
  int32_t FSheetsStarted = 0;
  std::unique_ptr<QImage> FImage;
  std::unique_ptr<TQtCanvas> FCanvas;
  std::vector<TSheet> FJobSheets;
};

// The system's printers through Qt Print Support: the default printer, a named CUPS queue, or
// a PDF file standing for one.
class TMVQtPrinter : public TPrinter {
public:
  // The default printer at its high resolution.
  TMVQtPrinter();
  ~TMVQtPrinter() override;
  // Jobs go to a PDF file instead of a queue.
  void SetOutputFileName(const std::string& FileName);
  // A named queue; false when there is no such printer.
  bool SetPrinterName(const std::string& Name);
  // Pages of WidthMM x HeightMM, portrait or landscape, and margins the device cannot
  // print (millimetres), for the next job.
  void SetPageSize(double WidthMM, double HeightMM, bool Landscape);
  void SetUnprintableMargins(double LeftMM, double TopMM, double RightMM, double BottomMM);
  void SetResolution(int32_t PixelsPerInch);

  TDeviceCaps DeviceCaps() const override;
  // An installed printer or an output file.
  bool Installed() const override;
  bool Landscape() const override;
  void SetLandscape(bool Value) override;
  // The forms of the queue's driver; for a PDF file, or a queue that names none, the common
  // standard forms.
  std::vector<std::string> PaperForms() const override;
  std::string PaperForm() const override;
  bool SetPaperForm(const std::string& Name) override;
  bool CanCopy() const override;
  void SetCopies(int32_t Value) override;
  void SetCollate(bool Value) override;
  QPrinter& QtPrinter() { return *FPrinter; }

protected:
  TCanvas& DoBeginDoc() override;
  void DoNewPage() override;
  void DoEndDoc() override;
  void DoAbort() override;

private:
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TQtCanvas> FCanvas;
};
