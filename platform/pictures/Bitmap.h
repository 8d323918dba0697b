// TBitmap: a picture made of pixels in one of the platform's pixel formats, with a palette for
// the formats up to 8 bits, a canvas to draw on it, a transparent colour, and BMP/DIB/DDB input
// and output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphic.h"

class QImage;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// The pixels live in a buffer owned by the bitmap (a private image object; nothing of it shows
// in this header). A new bitmap is empty (0 x 0, pfDevice). pfDevice stores 32-bit pixels the
// way a true-colour screen does and is written to BMP files as 32 bits per pixel.
//
// Scan lines: ScanLine(Row) points at row Row, top row first, laid out as a DIB row of the
// format: pf1bit packed, most significant bit first; pf8bit one palette index per byte; pf15bit
// and pf16bit 16-bit little-endian words; pf24bit B, G, R; pf32bit and pfDevice B, G, R, A.
// pf4bit is the one exception: its scan lines hold one palette index (0..15) per byte; BMP and
// DIB output packs two pixels a byte. RowSize() is the row length of the DIB written for the
// bitmap (what RTF calls the width in bytes).
class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int32_t Width, int32_t Height, TPixelFormat Format = pfDevice);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::string ClassName() const override { return "TBitmap"; }
  int32_t Width() const override;
  int32_t Height() const override;
  void SetWidth(int32_t Value) override;
  void SetHeight(int32_t Value) override;
  // Keeps the pixels that still fit (top-left anchored); new pixels are white.
  // Raises EInvalidGraphic SImageTooLarge beyond the decoders' limits.
  void SetSize(int32_t Width, int32_t Height);
  bool Empty() const override;

  TPixelFormat PixelFormat() const;
  // Converts the pixels; to a palette format the nearest palette colour is taken (the default
  // palette of the format when the bitmap has none: black and white, the 16 VGA colours, the
  // 8-bit halftone palette).
  void SetPixelFormat(TPixelFormat Value);

  // Raises EInvalidGraphicOperation SScanLine for a row outside 0..Height-1.
  void* ScanLine(int32_t Row);
  const void* ScanLine(int32_t Row) const;
  int32_t RowSize() const;

  // The colour of one pixel (0x00BBGGRR); -1 outside the bitmap. SetPixel ignores points
  // outside; on a palette bitmap it stores the nearest palette entry.
  TColor Pixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, TColor Color);

  // A canvas drawing on the pixels, owned by the bitmap and valid until it is destroyed.
  // Drawing on a palette bitmap maps each drawn colour to the nearest palette entry.
  TCanvas& Canvas();

  // The palette of a 1, 4 or 8-bit bitmap (empty for the others). Palette() is a non-zero
  // handle while there is one.
  uintptr_t Palette() const override;
  std::vector<TColor> PaletteColors() const;
  // Replaces the palette of a palette bitmap (missing entries become black); the pixels keep
  // their indices. Ignored for the other formats.
  void SetPaletteColors(const std::vector<TColor>& Colors);
  bool IgnorePalette() const { return FIgnorePalette; }
  void SetIgnorePalette(bool Value) { FIgnorePalette = Value; }

  // Transparency: drawn with Transparent set, pixels of TransparentColor are left out.
  // tmAuto takes the colour of the bottom-left pixel; setting a colour switches to tmFixed.
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  void SetTransparent(bool Value) override;

  // BMP files: a 14-byte file header, then a packed DIB. LoadFromStream reads from the current
  // position to the end of the bitmap and raises EInvalidGraphic SInvalidBitmap (or
  // SImageTooLarge) on data that is not a bitmap we read; the bitmap is then empty. A file
  // header whose pixel offset is 0 (as the RTF reader writes it) means the pixels follow the
  // colour table. Read: core, info, V2-V5 headers; 1, 4, 8, 16, 24, 32 bits; BI_RGB, BI_RLE8,
  // BI_RLE4, BI_BITFIELDS; bottom-up and top-down rows. 16-bit and bit-field pixels other than
  // the standard 5-5-5, 5-6-5 and 8-8-8 layouts become pf32bit.
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  // A packed DIB without the file header (the clipboard's device-independent bitmap).
  void LoadFromDIB(const void* Data, int64_t Size);
  std::string SaveToDIB() const;
  // The two halves of a DIB kept apart, as metafile records store them: the info header with
  // its colour table, and the pixel rows.
  void LoadFromDIBParts(const void* Info, int64_t InfoSize, const void* Bits, int64_t BitsSize);
  // A device-dependent bitmap's raw rows (top row first, each WidthBytes long; 0 means rows
  // padded to 16 bits). Monochrome rows give black for 0 and white for 1; 4 and 8-bit pixels
  // index the default palettes; 16 bits are 5-5-5, 24 and 32 bits B, G, R(, X). Only one plane
  // is accepted. Raises EInvalidGraphic SInvalidBitmap on sizes the bytes do not cover.
  void LoadFromDDB(int32_t Width, int32_t Height, int32_t Planes, int32_t BitsPerPixel,
                   int32_t WidthBytes, const void* Data, int64_t Size);

  std::string DefaultExtension() const override { return "bmp"; }
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

  // The pixels as drawn: with Transparent set, TransparentColor pixels get alpha 0. When
  // KeepAlpha is set, a 32-bit bitmap's own alpha bytes are kept (pictures decoded from files
  // with an alpha channel use this).
  TImageBits ImageBits(bool KeepAlpha = false) const;
  // Replaces the pixels by Bits (pf32bit; the alpha bytes are kept as they are).
  void SetImageBits(const TImageBits& Bits);

  // The private pixel store; declared here so that the picture classes of this folder can share
  // it (BitmapImage.h).
  struct TImpl;
  TImpl& Impl() const { return *FImpl; }

protected:
  void AssignTo(TPersistent& Dest) const override;

private:
  friend void SetBitmapImageInternal(TBitmap& Bitmap, QImage Image, TPixelFormat Format);
  void LoadDIBChecked(const uint8_t* Data, int64_t Size, bool FileHeader);
  // Takes Image (stored as the QImage format of Format) as the new pixels.
  void SetImage(QImage Image, TPixelFormat Format);
  void Clear();

  std::unique_ptr<TImpl> FImpl;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = 0;
  bool FIgnorePalette = false;
};
