/*
 * Keeps a bitmap's pixels consistent between direct access and canvas drawing, and supplies the
 * format tables, conversions and size checks this rests on. Reads go through Readable and writes
 * through Writable, which first end the painter and fold finished drawing back into the palette
 * image. GetCanvas goes the other way, and two flags record which image is ahead. Set replaces the
 * pixels and resets that state. The functions in mvx keep no state and hand back new or implicitly
 * shared images.
 */
#include "platform/pictures/BitmapImage.h"

#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/QtCanvas.h"

#include <cstring>

// Both are defined here because TQtCanvas is only declared in the header, and unique_ptr needs the
// complete type to destroy it. Canvas is the last member, so it is destroyed before the Surface it
// borrows.
TBitmap::TImpl::TImpl() = default;
TBitmap::TImpl::~TImpl() = default;

bool TBitmap::TImpl::Palette() const { return mvx::IsPaletteFormat(Format); }

int32_t TBitmap::TImpl::Width() const {
  return Palette() ? Indexed.width() : Scratch ? 0 : Surface.width();
}

int32_t TBitmap::TImpl::Height() const {
  return Palette() ? Indexed.height() : Scratch ? 0 : Surface.height();
}

void TBitmap::TImpl::FlushCanvas() {
  if (Canvas)
    Canvas->Flush();
}

const QImage& TBitmap::TImpl::Readable() {
  // Static, so that the returned reference outlives the call.
  static const QImage Null;
  FlushCanvas();
  if (!Palette())
    return Scratch ? Null : Surface;
  if (SurfaceNewer) {
    SurfaceNewer = false;
    // The bitmap's own colour table is passed on, so drawing never changes the palette.
    if (!Indexed.isNull() && Surface.size() == Indexed.size())
      Indexed = mvx::ConvertImage(Surface, Format, Indexed.colorTable());
  }
  return Indexed;
}

QImage& TBitmap::TImpl::Writable() {
  // Drawing still pending in Surface must reach Indexed before the caller writes; otherwise the
  // next GetCanvas would copy Indexed over it and lose it.
  Readable();
  if (!Palette())
    return Surface;
  IndexedNewer = true;
  return Indexed;
}

void TBitmap::TImpl::Set(QImage Image, TPixelFormat NewFormat) {
  FlushCanvas();
  // Format has to change before the test below, since Palette() reads it. An existing Canvas stays
  // valid because it refers to the Surface member, whose contents alone are replaced.
  Format = NewFormat;
  Scratch = false;
  SurfaceNewer = false;
  if (Palette()) {
    Indexed = std::move(Image);
    IndexedNewer = true;
    Surface = QImage();
  } else {
    Surface = std::move(Image);
    Indexed = QImage();
  }
}

TCanvas& TBitmap::TImpl::GetCanvas() {
  if (Palette() && !Indexed.isNull()) {
    if (IndexedNewer || Surface.size() != Indexed.size()) {
      Readable();
      FlushCanvas();
      Surface = Indexed.convertToFormat(QImage::Format_ARGB32);
      IndexedNewer = false;
    }
    // Set on handing out the canvas, whether or not anything is drawn, because the store does not
    // see the drawing itself.
    SurfaceNewer = true;
  } else if (Width() == 0 || Height() == 0) {
    // Measuring text and setting up the canvas before the size is known are common; they
    // need a device, so an empty bitmap gets a scratch pixel to paint on.
    if (Surface.isNull()) {
      FlushCanvas();
      Surface = QImage(1, 1, QImage::Format_ARGB32);
      Surface.fill(0xFFFFFFFFu);
    }
    // Stays set until Set() supplies real pixels; a later call reuses the same scratch pixel.
    Scratch = true;
  }
  if (!Canvas)
    Canvas = std::make_unique<TQtCanvas>(Surface);
  return *Canvas;
}

namespace mvx {

void CheckPictureSize(int64_t Width, int64_t Height, const char* Message) {
  if (Width <= 0 || Height <= 0)
    throw EInvalidGraphic(Message);
  // The product is formed only after both sides have passed their own limit, so huge values are
  // not multiplied.
  if (Width > MaxPictureSide || Height > MaxPictureSide || Width * Height > MaxPicturePixels)
    throw EInvalidGraphic(SImageTooLarge);
}

QImage::Format FormatOf(TPixelFormat Format) {
  switch (Format) {
    case pf1bit:
      return QImage::Format_Mono;
    case pf4bit:
    case pf8bit:
      return QImage::Format_Indexed8;
    case pf15bit:
      return QImage::Format_RGB555;
    case pf16bit:
      return QImage::Format_RGB16;
    case pf24bit:
      return QImage::Format_BGR888;
    case pfDevice:
    case pf32bit:
    case pfCustom:
      return QImage::Format_ARGB32;
  }
  return QImage::Format_ARGB32;
}

bool IsPaletteFormat(TPixelFormat Format) {
  return Format == pf1bit || Format == pf4bit || Format == pf8bit;
}

// Differs from the storage depth for pf4bit: 4 here, but a whole byte per pixel in memory. DIB row
// lengths must come from this value.
int32_t DibBitCount(TPixelFormat Format) {
  switch (Format) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf15bit:
    case pf16bit:
      return 16;
    case pf24bit:
      return 24;
    case pfDevice:
    case pf32bit:
    case pfCustom:
      return 32;
  }
  return 32;
}

QList<QRgb> DefaultColorTable(TPixelFormat Format) {
  if (Format == pf1bit)
    return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  if (Format == pf4bit) {
    // The 16 colours of the VGA palette in their usual order.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  }
  if (Format != pf8bit)
    return {};
  // A 6 x 6 x 6 colour cube, then a 40-step grey ramp.
  QList<QRgb> Table;
  Table.reserve(256);
  // An entry's index is R * 36 + G * 6 + B: levels 1, 2, 3 give entry 51, the colour (51, 102,
  // 153).
  for (int R = 0; R < 6; ++R)
    for (int G = 0; G < 6; ++G)
      for (int B = 0; B < 6; ++B)
        Table.push_back(qRgb(R * 51, G * 51, B * 51));
  for (int I = 0; I < 40; ++I) {
    // Adding 19, half of 39 rounded down, rounds to nearest: I = 1 gives 274 / 39 = 7, and I = 39
    // gives 255, so the table ends in white.
    const int V = (I * 255 + 19) / 39;
    Table.push_back(qRgb(V, V, V));
  }
  return Table;
}

QImage MakeImage(int32_t Width, int32_t Height, TPixelFormat Format) {
  if (Width <= 0 || Height <= 0)
    return QImage();
  CheckPictureSize(Width, Height, SInvalidBitmap);
  QImage Image(Width, Height, FormatOf(Format));
  if (Image.isNull())
    throw EInvalidGraphic(SImageTooLarge);
  if (IsPaletteFormat(Format)) {
    QList<QRgb> Table = DefaultColorTable(Format);
    Image.setColorTable(Table);
    // White: the last entry of every default table.
    Image.fill(uint(Table.size() - 1));
  } else {
    Image.fill(QColor(255, 255, 255));
  }
  return Image;
}

// A 32-bit bitmap's fourth byte is only alpha where a decoder said so; converting to another
// format must not blend the colours with whatever it holds.
QImage Opaque(const QImage& Image) {
  if (Image.format() != QImage::Format_ARGB32)
    return Image;
  // A deep copy, since the source may share its pixels with a live bitmap.
  QImage Copy = Image.copy();
  for (int Y = 0; Y < Copy.height(); ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(Copy.scanLine(Y));
    for (int X = 0; X < Copy.width(); ++X)
      Row[X] |= 0xFF000000u;
  }
  return Copy;
}

QImage ConvertImage(const QImage& Source, TPixelFormat Format, const QList<QRgb>& Palette) {
  if (Source.isNull())
    return QImage();
  // Palette formats never take this shortcut: pf4bit and pf8bit share one QImage format, so
  // indices above 15 could slip into a 4-bit bitmap, and the requested palette may differ.
  if (Source.format() == FormatOf(Format) && !IsPaletteFormat(Format))
    return Source;
  const QImage Image = Opaque(Source);
  if (!IsPaletteFormat(Format))
    return Image.convertToFormat(FormatOf(Format));
  QList<QRgb> Table = Palette.isEmpty() ? DefaultColorTable(Format) : Palette;
  const qsizetype Size = Format == pf1bit ? 2 : Format == pf4bit ? 16 : 256;
  // Shorter palettes are padded with black and longer ones cut: 3 colours for pf4bit gain 13 black
  // entries.
  Table.resize(Size, qRgb(0, 0, 0));
  const QImage Rgb = Image.convertToFormat(QImage::Format_RGB32);
  if (Format == pf1bit)
    return Rgb.convertToFormat(QImage::Format_Mono, Table, Qt::ThresholdDither | Qt::AvoidDither);
  QImage Indexed = Rgb.convertToFormat(QImage::Format_Indexed8, Table,
                                       Qt::ThresholdDither | Qt::AvoidDither);
  Indexed.setColorTable(Table);
  return Indexed;
}

TImageBits ImageToBits(const QImage& Image, bool KeepAlpha) {
  TImageBits Bits;
  if (Image.isNull())
    return Bits;
  const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  Bits.Width = Argb.width();
  Bits.Height = Argb.height();
  Bits.HasAlpha = KeepAlpha && Argb.hasAlphaChannel();
  Bits.Pixels.resize(size_t(Bits.Width) * size_t(Bits.Height));
  for (int32_t Y = 0; Y < Bits.Height; ++Y) {
    const auto* Row = reinterpret_cast<const uint32_t*>(Argb.constScanLine(Y));
    // Rows are packed without padding: at width 3, pixel (2, 1) is element 5.
    uint32_t* Out = &Bits.Pixels[size_t(Y) * size_t(Bits.Width)];
    for (int32_t X = 0; X < Bits.Width; ++X)
      Out[X] = KeepAlpha ? Row[X] : (Row[X] | 0xFF000000u);
  }
  return Bits;
}

QImage BitsToImage(const TImageBits& Bits) {
  // A pixel count that does not match the size gives a null image, not an exception; only a failed
  // allocation raises.
  if (Bits.Width <= 0 || Bits.Height <= 0 ||
      Bits.Pixels.size() != size_t(Bits.Width) * size_t(Bits.Height))
    return QImage();
  QImage Image(Bits.Width, Bits.Height, QImage::Format_ARGB32);
  if (Image.isNull())
    throw EInvalidGraphic(SImageTooLarge);
  for (int32_t Y = 0; Y < Bits.Height; ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(Image.scanLine(Y));
    const uint32_t* In = &Bits.Pixels[size_t(Y) * size_t(Bits.Width)];
    for (int32_t X = 0; X < Bits.Width; ++X)
      Row[X] = Bits.HasAlpha ? In[X] : (In[X] | 0xFF000000u);
  }
  return Image;
}

std::string ReadRest(TStream& Stream, const char* Message) {
  const int64_t Count = Stream.Remaining();
  // Checked before the buffer is allocated; exactly 1 GiB still passes.
  if (Count > (int64_t(1) << 30))
    throw EInvalidGraphic(Message);
  std::string Bytes(size_t(Count), '\0');
  Stream.ReadBuffer(Bytes.data(), Count);
  return Bytes;
}

}  // namespace mvx
