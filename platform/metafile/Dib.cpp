/*
 * Converts between device-independent bitmaps and 32-bit pixels whose bytes run alpha, red, green,
 * blue from the top. Decoding parses the header into one normalised form, works out from it how
 * many bytes the header, masks and colour table take, and checks size, depth, compression and row
 * data before it allocates the picture. Encoding goes the other way but writes one layout, 24 bits
 * and bottom-up, so alpha is lost there. A picture with alpha therefore has to be flattened over
 * white before it is encoded, if its transparency is to count.
 */
#include "platform/metafile/Dib.h"

#include <vector>

namespace mvx::emf {

namespace {

uint32_t Le32(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}
uint16_t Le16(const uint8_t* P) { return uint16_t(P[0] | P[1] << 8); }

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
// Pictures larger than this are refused before anything is allocated.
constexpr int64_t MaxPixels = int64_t(1) << 26;

struct TDibHeader {
  uint32_t HeaderSize = 0;
  int64_t Width = 0;
  int64_t Height = 0;  // negative: top-down
  uint32_t BitCount = 0;
  uint32_t Compression = BI_RGB;
  uint32_t ColorsUsed = 0;
  bool Core = false;
};

// Recognises the layout by the header's own size field: 12 is the old core header, 40 or more the
// BITMAPINFOHEADER family. A core header has unsigned 16-bit dimensions, so it cannot be top-down,
// and it keeps the defaults of BI_RGB and no colour count.
bool ReadHeader(const uint8_t* Info, uint64_t InfoSize, TDibHeader& H) {
  if (InfoSize < 4)
    return false;
  H.HeaderSize = Le32(Info);
  if (H.HeaderSize == 12) {
    if (InfoSize < 12)
      return false;
    H.Core = true;
    H.Width = Le16(Info + 4);
    H.Height = Le16(Info + 6);
    H.BitCount = Le16(Info + 10);
    return true;
  }
  // The lower bound covers the fixed fields read below, the last of which ends at offset 36.
  if (H.HeaderSize < 40 || H.HeaderSize > InfoSize)
    return false;
  // The casts through int32_t keep the sign; widening the unsigned value directly would turn a
  // height of -10 into 4294967286.
  H.Width = int32_t(Le32(Info + 4));
  H.Height = int32_t(Le32(Info + 8));
  H.BitCount = Le16(Info + 14);
  H.Compression = Le32(Info + 16);
  H.ColorsUsed = Le32(Info + 32);
  return true;
}

// Above 8 bits the pixels hold colours themselves, but a table may still follow the header and has
// to be counted in its size. Up to 8 bits a count of 0 means a full table, so 4 bits give 16
// entries.
uint64_t PaletteEntries(const TDibHeader& H) {
  if (H.BitCount > 8)
    return H.Core ? 0 : H.ColorsUsed;
  const uint64_t Max = uint64_t(1) << H.BitCount;
  if (H.Core || H.ColorsUsed == 0)
    return Max;
  return H.ColorsUsed;
}

// For example, a 40-byte header with 8 bits and no colour count gives 40 + 256 * 4 = 1064 bytes,
// and a core header with 4 bits gives 12 + 16 * 3 = 60.
uint64_t InfoSizeOf(const TDibHeader& H) {
  uint64_t Size = H.HeaderSize;
  // A 40-byte header with bit fields keeps its three masks after it; larger headers hold them.
  if (H.HeaderSize == 40 && H.Compression == BI_BITFIELDS)
    Size += 12;
  return Size + PaletteEntries(H) * (H.Core ? 3 : 4);
}

int CountTrailingZeros(uint32_t Mask) {
  int N = 0;
  while (Mask && !(Mask & 1)) {
    Mask >>= 1;
    ++N;
  }
  return N;
}

// A colour component under Mask, scaled to 0..255.
uint32_t Component(uint32_t Value, uint32_t Mask) {
  if (Mask == 0)
    return 0;
  const int Shift = CountTrailingZeros(Mask);
  const uint32_t Max = Mask >> Shift;
  // Adding Max / 2 rounds to nearest. With mask 0x7C00 the shift is 10 and Max is 31, so a
  // component of 16 becomes (4080 + 15) / 31 = 132, and 31 becomes exactly 255.
  return uint32_t((uint64_t((Value & Mask) >> Shift) * 255 + Max / 2) / Max);
}

}  // namespace

uint64_t DibInfoSize(const uint8_t* Info, uint64_t InfoSize) {
  TDibHeader H;
  if (!ReadHeader(Info, InfoSize, H))
    return 0;
  const uint64_t Size = InfoSizeOf(H);
  return Size <= InfoSize ? Size : 0;
}

bool DecodeDib(const uint8_t* Info, uint64_t InfoSize, const uint8_t* Pixels, uint64_t PixelsSize,
               TImageBits& Bits) {
  Bits = TImageBits();
  TDibHeader H;
  if (!ReadHeader(Info, InfoSize, H))
    return false;
  const uint64_t Size = InfoSizeOf(H);
  if (Size > InfoSize)
    return false;
  const bool TopDown = H.Height < 0;
  const int64_t Width = H.Width;
  const int64_t Height = TopDown ? -H.Height : H.Height;
  // Both factors are at most 2^31 in magnitude, so neither the negation above nor this product can
  // overflow 64 bits.
  if (Width <= 0 || Height <= 0 || Width * Height > MaxPixels)
    return false;
  const uint32_t Bpp = H.BitCount;
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32)
    return false;
  if (!(H.Compression == BI_RGB || (H.Compression == BI_BITFIELDS && (Bpp == 16 || Bpp == 32))))
    return false;
  // Rows are padded to 32 bits. Ten pixels of 4 bits are 40 bits, which round up to two 32-bit
  // units, or 8 bytes.
  const int64_t Stride = ((Width * Bpp + 31) / 32) * 4;
  if (Stride * Height > int64_t(PixelsSize))
    return false;

  // Colour table and masks.
  std::vector<uint32_t> Palette;
  const uint8_t* Table = Info + H.HeaderSize;
  // Without explicit masks, 16-bit pixels are 5-5-5 with the top bit unused, and 32-bit pixels are
  // 8-8-8 with the top byte unused.
  uint32_t RedMask = 0x7C00, GreenMask = 0x03E0, BlueMask = 0x001F;
  if (Bpp == 32) {
    RedMask = 0xFF0000;
    GreenMask = 0xFF00;
    BlueMask = 0xFF;
  }
  if (H.Compression == BI_BITFIELDS) {
    const uint8_t* Masks = Info + 40;  // after the 40-byte header, or inside a larger one
    RedMask = Le32(Masks);
    GreenMask = Le32(Masks + 4);
    BlueMask = Le32(Masks + 8);
    if (H.HeaderSize == 40)
      Table += 12;
  }
  const uint64_t Entries = PaletteEntries(H);
  const int EntrySize = H.Core ? 3 : 4;
  if (Bpp <= 8) {
    // The palette gets its full size whatever the file's count says, so a pixel index cannot fall
    // outside it. With 16 colours stored for 8-bit pixels, index 200 yields opaque black.
    Palette.resize(size_t(uint64_t(1) << Bpp), 0xFF000000u);
    for (uint64_t I = 0; I < Entries && I < Palette.size(); ++I) {
      const uint8_t* E = Table + I * EntrySize;
      Palette[size_t(I)] = 0xFF000000u | uint32_t(E[2]) << 16 | uint32_t(E[1]) << 8 | E[0];
    }
  }

  Bits.Width = int32_t(Width);
  Bits.Height = int32_t(Height);
  Bits.HasAlpha = false;
  Bits.Pixels.resize(size_t(Width * Height));
  for (int64_t Y = 0; Y < Height; ++Y) {
    // Output rows run top to bottom, so for a bottom-up bitmap output row 0 comes from the last
    // stored row.
    const uint8_t* Row = Pixels + (TopDown ? Y : Height - 1 - Y) * Stride;
    uint32_t* Out = &Bits.Pixels[size_t(Y * Width)];
    for (int64_t X = 0; X < Width; ++X) {
      uint32_t Pixel = 0;
      switch (Bpp) {
      case 1:
        // The leftmost pixel is the highest bit: X = 10 reads byte 1 and shifts it right by 5.
        Pixel = Palette[(Row[X / 8] >> (7 - X % 8)) & 1];
        break;
      case 4:
        // The even pixel of each pair sits in the high four bits.
        Pixel = Palette[(Row[X / 2] >> (X % 2 ? 0 : 4)) & 15];
        break;
      case 8:
        Pixel = Palette[Row[X]];
        break;
      case 16: {
        const uint32_t V = Le16(Row + X * 2);
        Pixel = 0xFF000000u | Component(V, RedMask) << 16 | Component(V, GreenMask) << 8 |
                Component(V, BlueMask);
        break;
      }
      case 24:
        Pixel = 0xFF000000u | uint32_t(Row[X * 3 + 2]) << 16 | uint32_t(Row[X * 3 + 1]) << 8 |
                Row[X * 3];
        break;
      case 32: {
        const uint32_t V = Le32(Row + X * 4);
        Pixel = 0xFF000000u | Component(V, RedMask) << 16 | Component(V, GreenMask) << 8 |
                Component(V, BlueMask);
        break;
      }
      }
      Out[X] = Pixel;
    }
  }
  return true;
}

void EncodeDib(const TImageBits& Bits, std::string& Info, std::string& Pixels) {
  auto Put32 = [](std::string& S, uint32_t V) {
    for (int I = 0; I < 4; ++I)
      S.push_back(char((V >> (8 * I)) & 0xFF));
  };
  auto Put16 = [](std::string& S, uint16_t V) {
    S.push_back(char(V & 0xFF));
    S.push_back(char(V >> 8));
  };
  // Same padding rule as in decoding: a width of 3 needs 9 bytes of colour and gets a 12-byte row.
  // The padding keeps the zeros that Pixels is filled with.
  const int64_t Stride = ((int64_t(Bits.Width) * 24 + 31) / 32) * 4;
  Info.clear();
  Put32(Info, 40);
  Put32(Info, uint32_t(Bits.Width));
  Put32(Info, uint32_t(Bits.Height));
  Put16(Info, 1);   // planes
  Put16(Info, 24);  // bits per pixel
  Put32(Info, BI_RGB);
  Put32(Info, uint32_t(Stride * Bits.Height));
  Put32(Info, 0);  // pixels per metre, not recorded
  Put32(Info, 0);
  Put32(Info, 0);  // colours used
  Put32(Info, 0);  // important colours
  Pixels.assign(size_t(Stride * Bits.Height), '\0');
  for (int32_t Y = 0; Y < Bits.Height; ++Y) {
    char* Row = Pixels.data() + (Bits.Height - 1 - Y) * Stride;
    for (int32_t X = 0; X < Bits.Width; ++X) {
      const uint32_t P = Bits.Pixel(X, Y);
      Row[X * 3] = char(P & 0xFF);
      Row[X * 3 + 1] = char((P >> 8) & 0xFF);
      Row[X * 3 + 2] = char((P >> 16) & 0xFF);
    }
  }
}

TImageBits FlattenOverWhite(const TImageBits& Bits) {
  TImageBits Result = Bits;
  Result.HasAlpha = false;
  if (!Bits.HasAlpha)
    return Result;
  for (uint32_t& P : Result.Pixels) {
    const uint32_t A = P >> 24;
    // Weighs the component by alpha and white by the remainder, rounding to nearest. Black at
    // alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; alpha 0 gives 255 whatever the colour.
    auto Blend = [A](uint32_t C) { return (C * A + 255 * (255 - A) + 127) / 255; };
    P = 0xFF000000u | Blend((P >> 16) & 0xFF) << 16 | Blend((P >> 8) & 0xFF) << 8 | Blend(P & 0xFF);
  }
  return Result;
}

}  // namespace mvx::emf
