// The page extras the window adds to every page it produces: a one-line header, a one-line
// footer (both with page-number and date codes) and a watermark. One settings object holds
// them; the "Layout" tab writes it, the document's property lines carry it, and the drawing
// routines for PDF pages, the preview and the printer read it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Color.h"

// The PDF page the export draws a header and footer on (pdf/PDFPage.h).
class TPDFPage;

namespace mvx::app {

// The settings of one header or footer line.
struct THFInfo {
  // The line's font: name, height in pixels at 96 pixels per inch (negative: character
  // height), colour, TFontStyle bits and character set.
  std::string FontName = "Arial";
  int32_t FontHeight = -13;
  TColor FontColor = clBlack;
  uint8_t FontStyle = 0;
  uint8_t FontCharset = 1;  // DEFAULT_CHARSET
  std::string Text;
  // 0 left, 1 right, 2 centred.
  int32_t Alignment = 0;
  bool PrintOnFirstPage = true;

  bool operator==(const THFInfo&) const = default;
};

// Print types: 0 all pages, 1 odd pages only, 2 even pages only.
struct THeaderFooterSettings {
  THFInfo HeaderInfo = [] {
    THFInfo Info;
    Info.Text = "- &p -";
    Info.Alignment = 2;
    return Info;
  }();
  THFInfo FooterInfo = [] {
    THFInfo Info;
    Info.Alignment = 1;
    return Info;
  }();
  int32_t HeaderPrintType = 0;
  int32_t FooterPrintType = 0;
  // The number the first page shows (1..10000).
  int32_t FirstPageNumber = 1;

  bool operator==(const THeaderFooterSettings&) const = default;
};

}  // namespace mvx::app
