/*
 * Converts between QImage and byte strings in three formats: PCX, the multi-page DCX, and, for
 * writing only, an uncompressed 24-bit bitmap. DecodePcx gives an indexed image for data of up to
 * 8 bits a pixel and a true-colour one for three or four 8-bit planes; EncodePcx writes only the
 * true-colour kind. The DCX functions deal with the page table alone and hand each page to the PCX
 * pair. Bad input raises EInvalidGraphic, and nothing is kept between calls.
 */
#include "platform/pictures/Pcx.h"

#include <cstdint>
#include <cstring>

#include "platform/Exception.h"
#include "platform/pictures/PictureErrors.h"

namespace mvx {
namespace {

constexpr size_t HeaderSize = 128;
constexpr uint32_t DcxMagic = 987654321;
constexpr size_t DcxMaxPages = 1023;

[[noreturn]] void InvalidPcx() { throw EInvalidGraphic(SInvalidPCX); }
[[noreturn]] void InvalidDcx() { throw EInvalidGraphic(SInvalidDCX); }

// Does not check At, so callers must first make sure that both bytes exist. The casts to uint8_t
// keep a char of 0x80 or more from being sign-extended; the bytes 34 12 give 0x1234.
uint16_t Get16(const std::string& D, size_t At) {
  return uint16_t(uint8_t(D[At]) | (uint8_t(D[At + 1]) << 8));
}
uint32_t Get32(const std::string& D, size_t At) {
  return uint32_t(Get16(D, At)) | (uint32_t(Get16(D, At + 2)) << 16);
}
void Put16(std::string& Out, uint32_t V) {
  Out.push_back(char(V & 0xFF));
  Out.push_back(char((V >> 8) & 0xFF));
}
void Put32(std::string& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// The default 16-colour palette used when a 4-plane file leaves its header palette empty.
constexpr QRgb EgaPalette[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000,
                                 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF,
                                 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55,
                                 0xFFFFFFFF};

}  // namespace

// The size test comes first, so a true result also guarantees the whole header; DecodePcx reads
// its fields on the strength of that.
bool IsPcx(const std::string& Data) {
  return Data.size() >= HeaderSize && uint8_t(Data[0]) == 0x0A && uint8_t(Data[2]) <= 1;
}

// Eight bytes hold the magic number and one table entry.
bool IsDcx(const std::string& Data) { return Data.size() >= 8 && Get32(Data, 0) == DcxMagic; }

// HorizontalDpi may be null. Otherwise it is set before the pixels are decoded, so it can have
// changed even when the call throws.
QImage DecodePcx(const std::string& Data, int* HorizontalDpi) {
  if (!IsPcx(Data))
    InvalidPcx();
  const int Bits = uint8_t(Data[3]);
  const int64_t XMin = Get16(Data, 4), YMin = Get16(Data, 6);
  const int64_t XMax = Get16(Data, 8), YMax = Get16(Data, 10);
  const int Planes = uint8_t(Data[65]);
  const int64_t LineBytes = Get16(Data, 66);
  if (XMax < XMin || YMax < YMin)
    InvalidPcx();
  // The bounds are inclusive: 0 to 639 is a width of 640.
  const int64_t Width = XMax - XMin + 1, Height = YMax - YMin + 1;
  CheckPictureSize(Width, Height, SInvalidPCX);
  const bool Known = (Planes == 1 && (Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8)) ||
                     (Bits == 1 && Planes == 4) || (Bits == 8 && (Planes == 3 || Planes == 4));
  // A plane's line must hold all its pixels, or the loops below would read past Row. Ten pixels of
  // 1 bit need 2 bytes: with LineBytes 1, 8 < 10 is refused. Longer lines are fine, and their
  // padding is ignored.
  if (!Known || LineBytes == 0 || LineBytes * 8 < Width * Bits)
    InvalidPcx();
  if (HorizontalDpi)
    *HorizontalDpi = Get16(Data, 12);

  // The 256-colour palette: a 12 byte and 768 bytes at the very end.
  const bool Paletted8 = Bits == 8 && Planes == 1;
  size_t End = Data.size();
  QList<QRgb> Palette;
  if (Paletted8) {
    if (End < HeaderSize + 769 || uint8_t(Data[End - 769]) != 0x0C)
      InvalidPcx();
    for (size_t I = 0; I < 256; ++I) {
      const size_t At = End - 768 + I * 3;
      Palette.push_back(qRgb(uint8_t(Data[At]), uint8_t(Data[At + 1]), uint8_t(Data[At + 2])));
    }
    // Takes the palette off the pixel data, so that a short file cannot have palette bytes decoded
    // as pixels.
    End -= 769;
  } else if (Planes == 1 || Planes == 4) {
    // Four 8-bit planes also come this way, but Bits * Planes is then 32 and the loop adds no
    // colours. Plain 1-bit files get black and white whatever the header palette says; the others
    // use it unless all its 48 bytes are zero.
    const int Colours = Planes == 4 ? 16 : 1 << Bits;
    bool Blank = true;
    for (int I = 0; I < 48; ++I)
      Blank = Blank && Data[16 + size_t(I)] == 0;
    for (int I = 0; I < Colours && Bits * Planes <= 4; ++I) {
      if (Bits == 1 && Planes == 1)
        Palette.push_back(I ? 0xFFFFFFFF : 0xFF000000);
      else if (Blank)
        Palette.push_back(EgaPalette[I]);
      else {
        const size_t At = 16 + size_t(I) * 3;
        Palette.push_back(qRgb(uint8_t(Data[At]), uint8_t(Data[At + 1]), uint8_t(Data[At + 2])));
      }
    }
  }

  // Decode the run-length coded scan lines (all planes of one row in turn).
  const int64_t RowBytes = LineBytes * Planes;
  const bool Rle = uint8_t(Data[2]) == 1;
  size_t At = HeaderSize;
  // Every coded byte gives at most 63 bytes of a row: rows the bytes cannot fill are refused
  // before their pixels are allocated.
  if (Height * ((RowBytes + (Rle ? 62 : 0)) / (Rle ? 63 : 1)) > int64_t(End - At))
    InvalidPcx();
  std::vector<uint8_t> Row(static_cast<size_t>(RowBytes));
  // 8 bits in 3 or 4 planes are the colour channels; 1 bit in 4 planes is a 16-colour index.
  const bool TrueColor = Bits == 8 && Planes >= 3;
  QImage Image(int(Width), int(Height),
               TrueColor ? (Planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                         : QImage::Format_Indexed8);
  if (Image.isNull())
    throw EInvalidGraphic(SImageTooLarge);
  // No index can pass the end of this table: four planes give 0 to 15, and packed pixels are
  // masked to Bits bits.
  if (Image.format() == QImage::Format_Indexed8)
    Image.setColorTable(Palette);
  for (int64_t Y = 0; Y < Height; ++Y) {
    int64_t Filled = 0;
    // A run may pass from one plane into the next, since only the end of the whole row limits it.
    while (Filled < RowBytes) {
      if (At >= End)
        InvalidPcx();
      uint8_t Byte = uint8_t(Data[At++]);
      int64_t Count = 1;
      // Two set top bits mark a run, with its length in the low six: C5 20 stands for five bytes
      // of 20. A length of 0 uses up two bytes and adds nothing, so the loop still ends when the
      // data does.
      if (Rle && (Byte & 0xC0) == 0xC0) {
        Count = Byte & 0x3F;
        if (At >= End)
          InvalidPcx();
        Byte = uint8_t(Data[At++]);
      }
      // A run may not cross the end of the row.
      if (Filled + Count > RowBytes)
        InvalidPcx();
      std::memset(Row.data() + Filled, Byte, size_t(Count));
      Filled += Count;
    }
    uchar* Line = Image.scanLine(int(Y));
    for (int64_t X = 0; X < Width; ++X) {
      if (TrueColor) {
        // The planes follow one another in Row, LineBytes apart, in the order red, green, blue,
        // alpha.
        const uint8_t R = Row[size_t(X)], G = Row[size_t(LineBytes + X)],
                      B = Row[size_t(2 * LineBytes + X)];
        const uint8_t A = Planes == 4 ? Row[size_t(3 * LineBytes + X)] : 255;
        reinterpret_cast<QRgb*>(Line)[X] = qRgba(R, G, B, A);
      } else if (Planes == 4) {
        // Plane P supplies bit P of the index. Pixel 10 is in byte 1 of each plane, shifted down
        // by 5.
        int Index = 0;
        for (int P = 0; P < 4; ++P)
          Index |= ((Row[size_t(P * LineBytes + X / 8)] >> (7 - X % 8)) & 1) << P;
        Line[X] = uchar(Index);
      } else {
        // Pixels are packed from the high bits down. With Bits 2, pixel 5 starts at bit 10: byte
        // 1, shifted by 8 - 2 - 2 = 4 and masked with 3.
        const int64_t Bit = X * Bits;
        Line[X] = uchar((Row[size_t(Bit / 8)] >> (8 - Bits - Bit % 8)) & ((1 << Bits) - 1));
      }
    }
  }
  return Image;
}

std::string EncodePcx(const QImage& Source) {
  if (Source.isNull() || Source.width() > 65535 || Source.height() > 65535)
    throw EInvalidGraphic(Source.isNull() ? SInvalidPCX : SImageTooLarge);
  const bool Alpha = Source.hasAlphaChannel();
  const QImage Image = Source.convertToFormat(Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int Width = Image.width(), Height = Image.height();
  const int Planes = Alpha ? 4 : 3;
  // Rounded up to an even count: width 5 gives 6. The extra byte is never written in the loop
  // below, so it stays zero.
  const int LineBytes = Width + (Width & 1);
  // Fields not set below stay zero, among them the left and top bounds, which is why the right and
  // bottom ones are the size less 1.
  std::string Out(HeaderSize, '\0');
  Out[0] = 0x0A;
  Out[1] = 5;
  Out[2] = 1;
  Out[3] = 8;
  auto Set16 = [&Out](size_t At, uint32_t V) {
    Out[At] = char(V & 0xFF);
    Out[At + 1] = char(V >> 8);
  };
  Set16(8, uint32_t(Width - 1));
  Set16(10, uint32_t(Height - 1));
  // From dots per metre to dots per inch, rounded: 3780 gives 96. An image without a resolution
  // gets 96 too.
  const int Dpi = Image.dotsPerMeterX() > 0 ? int(Image.dotsPerMeterX() * 0.0254 + 0.5) : 96;
  Set16(12, uint32_t(Dpi));
  Set16(14, uint32_t(Dpi));
  Out[65] = char(Planes);
  Set16(66, uint32_t(LineBytes));
  Set16(68, 1);
  std::vector<uint8_t> Row(size_t(LineBytes) * size_t(Planes));
  for (int Y = 0; Y < Height; ++Y) {
    const QRgb* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    for (int X = 0; X < Width; ++X) {
      Row[size_t(X)] = uint8_t(qRed(Line[X]));
      Row[size_t(LineBytes + X)] = uint8_t(qGreen(Line[X]));
      Row[size_t(2 * LineBytes + X)] = uint8_t(qBlue(Line[X]));
      if (Alpha)
        Row[size_t(3 * LineBytes + X)] = uint8_t(qAlpha(Line[X]));
    }
    // Runs stop at the end of each plane's line.
    for (int P = 0; P < Planes; ++P) {
      const uint8_t* Plane = Row.data() + size_t(P) * size_t(LineBytes);
      for (int X = 0; X < LineBytes;) {
        int Run = 1;
        while (X + Run < LineBytes && Run < 63 && Plane[X + Run] == Plane[X])
          ++Run;
        // A lone byte is written as it is unless its top two bits are set, as a reader would take
        // it for a run: C3 becomes C1 C3. The limit of 63 above is the most that six bits hold.
        if (Run > 1 || (Plane[X] & 0xC0) == 0xC0)
          Out.push_back(char(0xC0 | Run));
        Out.push_back(char(Plane[X]));
        X += Run;
      }
    }
  }
  return Out;
}

std::vector<QImage> DecodeDcx(const std::string& Data, size_t MaxPages) {
  if (!IsDcx(Data))
    InvalidDcx();
  std::vector<uint32_t> Offsets;
  // A zero entry ends the table; data that stops before it is refused. An offset must leave room
  // for its own entry and that zero, so the first can be no less than 12. Offsets must also rise,
  // which gives each page at least one byte.
  for (size_t At = 4;; At += 4) {
    if (At + 4 > Data.size())
      InvalidDcx();
    const uint32_t Offset = Get32(Data, At);
    if (Offset == 0)
      break;
    if (Offsets.size() == DcxMaxPages || Offset < At + 8 || Offset >= Data.size() ||
        (!Offsets.empty() && Offset <= Offsets.back()))
      InvalidDcx();
    Offsets.push_back(Offset);
  }
  if (Offsets.empty())
    InvalidDcx();
  std::vector<QImage> Pages;
  // MaxPages limits only the decoding; the whole table has been checked by now.
  for (size_t I = 0; I < Offsets.size() && I < MaxPages; ++I) {
    // A page ends where the next one starts, the last at the end of the file.
    const size_t End = I + 1 < Offsets.size() ? Offsets[I + 1] : Data.size();
    // Each page is cut out as its own string because DecodePcx looks for the 256-colour palette at
    // the end of its data.
    Pages.push_back(DecodePcx(Data.substr(Offsets[I], End - Offsets[I])));
  }
  return Pages;
}

std::string EncodeDcx(const std::vector<QImage>& Pages) {
  if (Pages.empty() || Pages.size() > DcxMaxPages)
    InvalidDcx();
  std::string Out;
  Put32(Out, DcxMagic);
  std::vector<std::string> Files;
  // All pages are encoded before the table is written, since each offset depends on the sizes of
  // the pages before it.
  for (const QImage& Page : Pages)
    Files.push_back(EncodePcx(Page));
  // The first page follows the magic number, one entry per page and the closing zero: 16 for two
  // pages. The sum is kept in 64 bits so that it can be compared with the 32-bit limit without
  // wrapping.
  uint64_t Offset = 4 + 4 * (Pages.size() + 1);
  for (const std::string& File : Files) {
    if (Offset > UINT32_MAX)
      throw EInvalidGraphic(SImageTooLarge);
    Put32(Out, uint32_t(Offset));
    Offset += File.size();
  }
  Put32(Out, 0);
  for (const std::string& File : Files)
    Out += File;
  return Out;
}

std::string EncodeOs2Bmp(const QImage& Source) {
  if (Source.isNull())
    throw EInvalidGraphic(SInvalidBitmap);
  // The width and height are written as 16-bit fields.
  if (Source.width() > 65535 || Source.height() > 65535)
    throw EInvalidGraphic(SImageTooLarge);
  const QImage Image = Source.convertToFormat(QImage::Format_RGB32);
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
  const uint64_t Stride = (uint64_t(Image.width()) * 3 + 3) / 4 * 4;
  const uint64_t Size = 26 + Stride * uint64_t(Image.height());
  if (Size > UINT32_MAX)
    throw EInvalidGraphic(SImageTooLarge);
  std::string Out;
  Out.reserve(size_t(Size));
  Out += "BM";
  Put32(Out, uint32_t(Size));
  Put32(Out, 0);
  Put32(Out, 26);
  Put32(Out, 12);
  Put16(Out, uint32_t(Image.width()));
  Put16(Out, uint32_t(Image.height()));
  Put16(Out, 1);
  Put16(Out, 24);
  // The bottom row is written first, as the format stores its rows upwards.
  for (int Y = Image.height() - 1; Y >= 0; --Y) {
    const QRgb* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    for (int X = 0; X < Image.width(); ++X) {
      Out.push_back(char(qBlue(Line[X])));
      Out.push_back(char(qGreen(Line[X])));
      Out.push_back(char(qRed(Line[X])));
    }
    Out.append(size_t(Stride - uint64_t(Image.width()) * 3), '\0');
  }
  return Out;
}

}  // namespace mvx
