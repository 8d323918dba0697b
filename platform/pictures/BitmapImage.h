// Folder-private: the pixel store of TBitmap and the codecs the picture classes share. Only the
// sources of platform/pictures include this header (it brings in Qt).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "platform/pictures/Bitmap.h"

class TQtCanvas;

// Where the pixels live. The canvas always paints on Surface, which it borrows for the
// bitmap's whole life (its pen, brush and font stay when the pixels are replaced; the painter
// is ended by Flush() before Surface is read or replaced):
// - pf15bit, pf16bit, pf24bit, pf32bit, pfDevice: Surface holds the pixels.
// - pf1bit, pf4bit, pf8bit: Indexed holds them; a painter cannot paint on palette images, so
//   handing out the canvas copies them into Surface as 32-bit pixels and marks Surface newer;
//   the next access through the bitmap maps Surface back onto the palette. A write through the
//   bitmap marks Indexed newer, and the next Canvas() copies it into Surface again.
// - An empty bitmap that was asked for its canvas paints on a 1 x 1 scratch Surface (Scratch);
//   it still reports 0 x 0.
struct TBitmap::TImpl {
  QImage Surface;
  QImage Indexed;
  TPixelFormat Format = pfDevice;
  bool Scratch = false;
  bool SurfaceNewer = false;
  bool IndexedNewer = false;
  std::unique_ptr<TQtCanvas> Canvas;

  TImpl();
  ~TImpl();
  bool Palette() const;
  // The image that holds the pixels, current (never the scratch: a null image then).
  const QImage& Readable();
  // The same, for writing through the bitmap.
  QImage& Writable();
  // Takes Image (stored as FormatOf(NewFormat)) as the pixels.
  void Set(QImage Image, TPixelFormat NewFormat);
  TCanvas& GetCanvas();
  void FlushCanvas();
  int32_t Width() const;
  int32_t Height() const;
};

namespace mvx {

// The QImage format that stores a pixel format.
QImage::Format FormatOf(TPixelFormat Format);
bool IsPaletteFormat(TPixelFormat Format);
// Bits per pixel of a DIB written for the format (pfDevice: 32).
int32_t DibBitCount(TPixelFormat Format);
// The default colour table of a palette format (2, 16 or 256 entries).
QList<QRgb> DefaultColorTable(TPixelFormat Format);
// A white image of the format and size (Width or Height 0 gives a null image).
QImage MakeImage(int32_t Width, int32_t Height, TPixelFormat Format);
// Image converted to Format; palette targets take the nearest entry of Palette (or of the
// default table when Palette is empty).
QImage ConvertImage(const QImage& Image, TPixelFormat Format, const QList<QRgb>& Palette = {});

// Conversions between the picture classes' images and the drawing primitive's pixel block.
TImageBits ImageToBits(const QImage& Image, bool KeepAlpha);
QImage BitsToImage(const TImageBits& Bits);

// Every byte of a stream from its position to its end; raises EInvalidGraphic Message when
// that is more than a picture may be (1 GiB).
std::string ReadRest(TStream& Stream, const char* Message);

}  // namespace mvx

// Gives Bitmap the pixels of Image (stored as FormatOf(Format)); the decoders of this folder
// fill their bitmaps through it.
void SetBitmapImageInternal(TBitmap& Bitmap, QImage Image, TPixelFormat Format);
