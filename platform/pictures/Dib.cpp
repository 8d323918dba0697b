// Reading and writing device-independent bitmaps (BMP files, packed DIBs, the split DIBs of
// metafile records) and device-dependent bitmap rows. Every count, size and offset is checked
// against the bytes before it is used, in 64-bit arithmetic.
#include "platform/pictures/Dib.h"

#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/LittleEndian.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "32-bit DIB rows are copied straight into ARGB32 images");

namespace mvx {

namespace {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

constexpr int64_t FileHeaderSize = 14;
constexpr int64_t CoreHeaderSize = 12;
constexpr int64_t InfoHeaderSize = 40;

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidBitmap); }

using namespace pictures;

int64_t Stride(int64_t Width, int64_t Bits) { return ((Width * Bits + 31) / 32) * 4; }

// The fields of whichever info header the DIB has, as the decoder needs them.
struct TDibHeader {
  int64_t HeaderSize = 0;
  int64_t Width = 0;
  int64_t Height = 0;  // positive; TopDown says how the rows run
  bool TopDown = false;
  int32_t BitCount = 0;
  uint32_t Compression = BI_RGB;
  int64_t ColorsUsed = 0;
  bool Core = false;  // 3-byte colour table entries
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool HasMasks = false;
  bool HasAlphaMask = false;
};

// Reads the info header at Data[0, Size) and the bit-field masks that may follow it; returns
// the offset just after them (where the colour table begins).
int64_t ReadHeader(const uint8_t* Data, int64_t Size, TDibHeader& H) {
  if (Size < 4)
    Invalid();
  H.HeaderSize = U32(Data);
  if (H.HeaderSize == CoreHeaderSize) {
    if (Size < CoreHeaderSize)
      Invalid();
    H.Core = true;
    H.Width = U16(Data + 4);
    H.Height = U16(Data + 6);
    H.BitCount = U16(Data + 10);
    return CoreHeaderSize;
  }
  // Info header and its later versions (the OS/2 2.x header of 64 bytes shares the first 40).
  if (H.HeaderSize < InfoHeaderSize || H.HeaderSize > 1024 || H.HeaderSize > Size)
    Invalid();
  const int32_t Width = I32(Data + 4);
  const int32_t Height = I32(Data + 8);
  H.BitCount = U16(Data + 14);
  H.Compression = U32(Data + 16);
  H.ColorsUsed = U32(Data + 32);
  if (Width <= 0 || Height == 0 || Height == INT32_MIN)
    Invalid();
  H.Width = Width;
  H.TopDown = Height < 0;
  H.Height = H.TopDown ? -int64_t(Height) : int64_t(Height);
  int64_t Offset = H.HeaderSize;
  if (H.Compression == BI_BITFIELDS || H.Compression == BI_ALPHABITFIELDS) {
    const int MaskCount = H.Compression == BI_ALPHABITFIELDS ? 4 : 3;
    H.HasMasks = true;
    H.HasAlphaMask = MaskCount == 4;
    if (H.HeaderSize >= InfoHeaderSize + 4 * MaskCount) {
      // V2 and later headers carry the masks themselves.
      for (int I = 0; I < MaskCount; ++I)
        H.Masks[I] = U32(Data + InfoHeaderSize + 4 * I);
    } else {
      if (MaskCount * 4 > Size - Offset)
        Invalid();
      for (int I = 0; I < MaskCount; ++I)
        H.Masks[I] = U32(Data + Offset + 4 * I);
      Offset += 4 * MaskCount;
    }
  }
  if (H.HeaderSize >= 56 && H.Compression == BI_BITFIELDS) {
    H.Masks[3] = U32(Data + 52);
    H.HasAlphaMask = H.Masks[3] != 0;
  }
  return Offset;
}

// One colour component from a bit-field mask, scaled to 0..255.
struct TMaskShift {
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
  explicit TMaskShift(uint32_t M) : Mask(M) {
    if (M == 0)
      return;
    Shift = std::countr_zero(M);
    Bits = std::popcount(M);
  }
  uint32_t Value(uint32_t Pixel) const {
    if (Bits == 0)
      return 0;
    uint32_t V = (Pixel & Mask) >> Shift;
    if (Bits >= 8)
      return (V >> (Bits - 8)) & 0xFF;
    // Spread the few bits over 0..255 (31 -> 255 for 5 bits).
    const uint32_t Max = (1u << Bits) - 1;
    return (V * 255 + Max / 2) / Max;
  }
};

// Run-length decoding into one palette index per pixel, rows bottom-up as the file stores them.
// A run or delta that leaves the picture ends the decoding of that part; bytes are never read
// past Size.
void DecodeRle(const uint8_t* Data, int64_t Size, bool Four, int64_t Width, int64_t Height,
               std::vector<uint8_t>& Indices) {
  int64_t X = 0, Y = 0, P = 0;
  auto Put = [&](uint8_t Index) {
    if (X < Width && Y < Height)
      Indices[size_t(Y * Width + X)] = Index;
    ++X;
  };
  while (P + 2 <= Size && Y < Height) {
    const uint8_t Count = Data[P], Value = Data[P + 1];
    P += 2;
    if (Count > 0) {
      for (int I = 0; I < Count; ++I)
        Put(Four ? ((I & 1) ? (Value & 0x0F) : (Value >> 4)) : Value);
      continue;
    }
    if (Value == 0) {  // end of line
      X = 0;
      ++Y;
    } else if (Value == 1) {  // end of bitmap
      return;
    } else if (Value == 2) {  // delta
      if (P + 2 > Size)
        return;
      X += Data[P];
      Y += Data[P + 1];
      P += 2;
    } else {  // absolute run of Value pixels, padded to a 16-bit boundary
      const int64_t Bytes = Four ? (int64_t(Value) + 1) / 2 : Value;
      const int64_t Padded = (Bytes + 1) & ~int64_t(1);
      if (Bytes > Size - P)
        return;
      for (int I = 0; I < Value; ++I) {
        const uint8_t B = Data[P + (Four ? I / 2 : I)];
        Put(Four ? ((I & 1) ? (B & 0x0F) : (B >> 4)) : B);
      }
      P += std::min(Padded, Size - P);
    }
  }
}

QImage DecodePixels(const TDibHeader& H, const uint8_t* Table, int64_t TableEntries,
                    const uint8_t* Bits, int64_t BitsSize, TPixelFormat& Format) {
  const int32_t BitCount = H.BitCount;
  const bool Rle = H.Compression == BI_RLE8 || H.Compression == BI_RLE4;
  switch (H.Compression) {
    case BI_RGB:
      if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 &&
          BitCount != 32)
        Invalid();
      break;
    case BI_RLE8:
      if (BitCount != 8 || H.TopDown)
        Invalid();
      break;
    case BI_RLE4:
      if (BitCount != 4 || H.TopDown)
        Invalid();
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (BitCount != 16 && BitCount != 32)
        Invalid();
      break;
    default:
      Invalid();  // embedded JPEG and PNG, and anything unknown
  }
  CheckPictureSize(H.Width, H.Height, SInvalidBitmap);
  const int64_t W = H.Width, Hgt = H.Height;
  const int64_t RowBytes = Stride(W, BitCount);
  if (!Rle && RowBytes * Hgt > BitsSize)
    Invalid();
  // Source row of output row Y (output rows run top-down).
  auto SourceRow = [&](int64_t Y) { return Bits + RowBytes * (H.TopDown ? Y : Hgt - 1 - Y); };

  if (BitCount <= 8) {
    Format = BitCount == 1 ? pf1bit : BitCount == 4 ? pf4bit : pf8bit;
    QList<QRgb> Colors = DefaultColorTable(Format);
    const int64_t EntrySize = H.Core ? 3 : 4;
    for (int64_t I = 0; I < std::min<int64_t>(TableEntries, Colors.size()); ++I) {
      const uint8_t* E = Table + I * EntrySize;
      Colors[I] = qRgb(E[2], E[1], E[0]);
    }
    if (TableEntries > 0 && TableEntries < Colors.size())
      for (int64_t I = TableEntries; I < Colors.size(); ++I)
        Colors[I] = qRgb(0, 0, 0);
    QImage Image(int(W), int(Hgt), FormatOf(Format));
    if (Image.isNull())
      throw EInvalidGraphic(SImageTooLarge);
    Image.setColorTable(Colors);
    if (Rle) {
      std::vector<uint8_t> Indices(size_t(W * Hgt), 0);
      DecodeRle(Bits, BitsSize, BitCount == 4, W, Hgt, Indices);
      for (int64_t Y = 0; Y < Hgt; ++Y)
        std::memcpy(Image.scanLine(int(Y)), &Indices[size_t((Hgt - 1 - Y) * W)], size_t(W));
      return Image;
    }
    for (int64_t Y = 0; Y < Hgt; ++Y) {
      const uint8_t* Src = SourceRow(Y);
      uint8_t* Dst = Image.scanLine(int(Y));
      if (BitCount == 1)
        std::memcpy(Dst, Src, size_t(RowBytes));
      else if (BitCount == 8)
        std::memcpy(Dst, Src, size_t(W));
      else
        for (int64_t X = 0; X < W; ++X)
          Dst[X] = (X & 1) ? (Src[X / 2] & 0x0F) : (Src[X / 2] >> 4);
    }
    return Image;
  }

  if (BitCount == 24) {
    Format = pf24bit;
    QImage Image(int(W), int(Hgt), FormatOf(Format));
    if (Image.isNull())
      throw EInvalidGraphic(SImageTooLarge);
    for (int64_t Y = 0; Y < Hgt; ++Y)
      std::memcpy(Image.scanLine(int(Y)), SourceRow(Y), size_t(W * 3));
    return Image;
  }

  // 16 and 32 bits: the standard layouts are stored as they are, any other masks are unpacked.
  uint32_t Masks[4] = {H.Masks[0], H.Masks[1], H.Masks[2], H.Masks[3]};
  if (!H.HasMasks) {
    if (BitCount == 16) {
      Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    } else {
      Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;
    }
  }
  const bool Is555 = BitCount == 16 && Masks[0] == 0x7C00 && Masks[1] == 0x03E0 && Masks[2] == 0x1F;
  const bool Is565 = BitCount == 16 && Masks[0] == 0xF800 && Masks[1] == 0x07E0 && Masks[2] == 0x1F;
  const bool Is8888 = BitCount == 32 && Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 &&
                      Masks[2] == 0xFF && (Masks[3] == 0 || Masks[3] == 0xFF000000u);
  if (Is555 || Is565 || Is8888) {
    Format = Is555 ? pf15bit : Is565 ? pf16bit : pf32bit;
    QImage Image(int(W), int(Hgt), FormatOf(Format));
    if (Image.isNull())
      throw EInvalidGraphic(SImageTooLarge);
    const int64_t Bytes = W * (BitCount / 8);
    for (int64_t Y = 0; Y < Hgt; ++Y)
      std::memcpy(Image.scanLine(int(Y)), SourceRow(Y), size_t(Bytes));
    return Image;
  }
  Format = pf32bit;
  QImage Image(int(W), int(Hgt), FormatOf(Format));
  if (Image.isNull())
    throw EInvalidGraphic(SImageTooLarge);
  const TMaskShift R(Masks[0]), G(Masks[1]), B(Masks[2]), A(H.HasAlphaMask ? Masks[3] : 0);
  for (int64_t Y = 0; Y < Hgt; ++Y) {
    const uint8_t* Src = SourceRow(Y);
    auto* Dst = reinterpret_cast<QRgb*>(Image.scanLine(int(Y)));
    for (int64_t X = 0; X < W; ++X) {
      const uint32_t P = BitCount == 16 ? U16(Src + 2 * X) : U32(Src + 4 * X);
      Dst[X] = qRgba(int(R.Value(P)), int(G.Value(P)), int(B.Value(P)),
                     A.Bits ? int(A.Value(P)) : 255);
    }
  }
  return Image;
}

// Size in bytes and entry count of the colour table that follows a header.
void TableOf(const TDibHeader& H, int64_t& Entries, int64_t& Bytes) {
  const int64_t EntrySize = H.Core ? 3 : 4;
  if (H.BitCount <= 8 && H.BitCount > 0) {
    const int64_t Max = int64_t(1) << H.BitCount;
    Entries = H.ColorsUsed == 0 ? Max : H.ColorsUsed;
    // A table longer than the format can index is allowed up to 256 entries (some writers pad
    // it); the extra entries are skipped.
    if (Entries > 256)
      Invalid();
  } else {
    // Higher bit counts may carry an optimisation palette; it is skipped.
    Entries = H.ColorsUsed;
    if (Entries > 256)
      Invalid();
  }
  Bytes = Entries * EntrySize;
}

}  // namespace

QImage DecodeDib(const uint8_t* Data, int64_t Size, bool FileHeader, TPixelFormat& Format) {
  if (Data == nullptr || Size < 0)
    Invalid();
  int64_t Base = 0, PixelOffset = 0;
  if (FileHeader) {
    if (Size < FileHeaderSize || Data[0] != 'B' || Data[1] != 'M')
      Invalid();
    PixelOffset = U32(Data + 10);
    Base = FileHeaderSize;
  }
  TDibHeader H;
  const int64_t AfterHeader = Base + ReadHeader(Data + Base, Size - Base, H);
  int64_t Entries = 0, TableBytes = 0;
  TableOf(H, Entries, TableBytes);
  if (TableBytes > Size - AfterHeader)
    Invalid();
  int64_t BitsOffset = AfterHeader + TableBytes;
  // A file header's pixel offset wins when it is given; 0 (as the RTF reader writes it)
  // means the rows follow the colour table.
  if (FileHeader && PixelOffset != 0) {
    if (PixelOffset < AfterHeader || PixelOffset > Size)
      Invalid();
    BitsOffset = PixelOffset;
  }
  const int64_t PaletteEntries = H.BitCount <= 8 ? Entries : 0;
  return DecodePixels(H, Data + AfterHeader, PaletteEntries, Data + BitsOffset, Size - BitsOffset,
                      Format);
}

QImage DecodeDibParts(const uint8_t* Info, int64_t InfoSize, const uint8_t* Bits,
                      int64_t BitsSize, TPixelFormat& Format) {
  if (Info == nullptr || InfoSize < 0 || BitsSize < 0 || (Bits == nullptr && BitsSize > 0))
    Invalid();
  TDibHeader H;
  const int64_t AfterHeader = ReadHeader(Info, InfoSize, H);
  int64_t Entries = 0, TableBytes = 0;
  TableOf(H, Entries, TableBytes);
  if (TableBytes > InfoSize - AfterHeader)
    Invalid();
  static const uint8_t NoBits = 0;
  return DecodePixels(H, Info + AfterHeader, H.BitCount <= 8 ? Entries : 0,
                      Bits ? Bits : &NoBits, BitsSize, Format);
}

QImage DecodeDdb(int32_t Width, int32_t Height, int32_t Planes, int32_t BitsPerPixel,
                 int32_t WidthBytes, const uint8_t* Data, int64_t Size, TPixelFormat& Format) {
  if (Planes != 1 || Size < 0 || (Data == nullptr && Size > 0))
    Invalid();
  if (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 16 &&
      BitsPerPixel != 24 && BitsPerPixel != 32)
    Invalid();
  CheckPictureSize(Width, Height, SInvalidBitmap);
  const int64_t MinRow = (int64_t(Width) * BitsPerPixel + 7) / 8;
  const int64_t Row = WidthBytes == 0 ? ((int64_t(Width) * BitsPerPixel + 15) / 16) * 2
                                      : int64_t(WidthBytes);
  if (Row < MinRow || Row * Height > Size)
    Invalid();
  // The rows become a top-down DIB of the same bit count with the default palette.
  TDibHeader H;
  H.Width = Width;
  H.Height = Height;
  H.TopDown = true;
  H.BitCount = BitsPerPixel;
  const int64_t DibRow = Stride(Width, BitsPerPixel);
  std::vector<uint8_t> Bits(size_t(DibRow * Height), 0);
  for (int64_t Y = 0; Y < Height; ++Y)
    std::memcpy(&Bits[size_t(Y * DibRow)], Data + Y * Row, size_t(MinRow));
  if (BitsPerPixel == 1) {
    // Monochrome: 0 black, 1 white.
    const uint8_t Table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    return DecodePixels(H, Table, 2, Bits.data(), int64_t(Bits.size()), Format);
  }
  return DecodePixels(H, nullptr, 0, Bits.data(), int64_t(Bits.size()), Format);
}

std::string EncodeDib(const QImage& Image, TPixelFormat Format, bool FileHeader) {
  const int32_t Bits = DibBitCount(Format);
  const int64_t W = Image.width(), H = Image.height();
  const int64_t RowBytes = Stride(W, Bits);
  const bool Palette = IsPaletteFormat(Format);
  const int64_t Colors = Palette ? (int64_t(1) << Bits) : 0;
  const bool Masks = Format == pf16bit;
  const int64_t HeaderBytes = InfoHeaderSize + (Masks ? 12 : 0) + Colors * 4;
  const int64_t ImageBytes = RowBytes * H;
  std::string Out;
  Out.reserve(size_t(FileHeaderSize + HeaderBytes + ImageBytes));
  if (FileHeader) {
    Out += "BM";
    Put32(Out, uint32_t(FileHeaderSize + HeaderBytes + ImageBytes));
    Put32(Out, 0);
    Put32(Out, uint32_t(FileHeaderSize + HeaderBytes));
  }
  Put32(Out, uint32_t(InfoHeaderSize));
  Put32(Out, uint32_t(W));
  Put32(Out, uint32_t(H));
  Put16(Out, 1);
  Put16(Out, uint16_t(Bits));
  Put32(Out, Masks ? BI_BITFIELDS : BI_RGB);
  Put32(Out, uint32_t(ImageBytes));
  Put32(Out, 3780);  // 96 dpi in pixels per metre
  Put32(Out, 3780);
  Put32(Out, uint32_t(Colors));
  Put32(Out, 0);
  if (Masks) {
    Put32(Out, 0xF800);
    Put32(Out, 0x07E0);
    Put32(Out, 0x001F);
  }
  if (Palette) {
    QList<QRgb> Table = Image.colorTable();
    for (int64_t I = 0; I < Colors; ++I) {
      const QRgb C = I < Table.size() ? Table[I] : qRgb(0, 0, 0);
      Out.push_back(char(qBlue(C)));
      Out.push_back(char(qGreen(C)));
      Out.push_back(char(qRed(C)));
      Out.push_back(0);
    }
  }
  std::string Row(size_t(RowBytes), '\0');
  for (int64_t Y = H - 1; Y >= 0; --Y) {
    const uint8_t* Src = Image.constScanLine(int(Y));
    std::fill(Row.begin(), Row.end(), '\0');
    switch (Format) {
      case pf1bit:
        std::memcpy(Row.data(), Src, size_t((W + 7) / 8));
        break;
      case pf4bit:
        for (int64_t X = 0; X < W; ++X)
          Row[size_t(X / 2)] |= char((X & 1) ? (Src[X] & 0x0F) : ((Src[X] & 0x0F) << 4));
        break;
      case pf8bit:
        std::memcpy(Row.data(), Src, size_t(W));
        break;
      case pf15bit:
      case pf16bit:
        std::memcpy(Row.data(), Src, size_t(W * 2));
        break;
      case pf24bit:
        std::memcpy(Row.data(), Src, size_t(W * 3));
        break;
      case pfDevice:
      case pf32bit:
      case pfCustom:
        std::memcpy(Row.data(), Src, size_t(W * 4));
        break;
    }
    Out += Row;
  }
  return Out;
}

}  // namespace mvx
