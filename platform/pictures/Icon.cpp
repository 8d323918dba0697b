/*
 * Turns ICO data into one 32-bit picture and turns such a picture back into ICO data. A load
 * passes the bytes to DecodeIcon, which picks one directory entry and sends its image to the PNG
 * reader or to DecodeIconDib. The icon keeps two things in step: FBitmap, the picture shown, and
 * FData, the file bytes that belong to it. Empty FData beside a picture means that the bytes are
 * still to be made; SaveToStream then calls Encode and keeps the result. A failed load clears both
 * and passes the exception on.
 */
#include "platform/pictures/Icon.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/LittleEndian.h"
#include "platform/pictures/PNGObject.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"

#include <cstring>

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(mvx::SInvalidIcon); }

using namespace mvx::pictures;

constexpr int64_t DirectorySize = 6;
constexpr int64_t EntrySize = 16;

// One DIB image of an icon: the colour (XOR) rows, then the 1-bit AND mask rows; the header's
// height counts both.
QImage DecodeIconDib(const uint8_t* Data, int64_t Size) {
  // The header must have at least 40 bytes and end inside the image data, which keeps the field
  // reads below, the last at offset 32, in range.
  if (Size < 40 || U32(Data) < 40 || U32(Data) > uint32_t(Size))
    Invalid();
  const int64_t HeaderSize = U32(Data);
  const int32_t Width = int32_t(U32(Data + 4));
  const int32_t DoubleHeight = int32_t(U32(Data + 8));
  const int32_t Bits = U16(Data + 14);
  const uint32_t Compression = U32(Data + 16);
  const int64_t ColorsUsed = U32(Data + 32);
  // An odd height could not be split into equal colour and mask parts. Compressed rows are refused
  // because the mask offset below is computed from uncompressed row sizes.
  if (Width <= 0 || DoubleHeight <= 0 || DoubleHeight % 2 != 0 || Compression != 0)
    Invalid();
  const int32_t Height = DoubleHeight / 2;
  mvx::CheckPictureSize(Width, Height, mvx::SInvalidIcon);
  // Decode the colour rows as a DIB of half the height.
  std::string Dib(reinterpret_cast<const char*>(Data), size_t(Size));
  // Writes the halved height, low byte first, over the height field of the copy. With the doubled
  // value the DIB reader would take the mask rows for colour rows.
  for (int I = 0; I < 4; ++I)
    Dib[size_t(8 + I)] = char((uint32_t(Height) >> (8 * I)) & 0xFF);
  TPixelFormat Format = pfDevice;
  QImage Colors;
  try {
    Colors = mvx::DecodeDib(reinterpret_cast<const uint8_t*>(Dib.data()), Size, false, Format);
  } catch (const EInvalidGraphic& E) {
    // The size error keeps its own message; other decoding errors are reported as an invalid icon.
    if (E.Message() == mvx::SImageTooLarge)
      throw;
    Invalid();
  }
  QImage Image = Colors.convertToFormat(QImage::Format_ARGB32);
  // A 32-bit image with at least one non-zero alpha byte is used as it is and its mask is ignored.
  // If the alpha bytes are all zero the picture would be invisible, so it is treated like an older
  // icon and takes its transparency from the mask.
  const bool HasAlpha = Bits == 32 && [&] {
    for (int Y = 0; Y < Height; ++Y) {
      const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
      for (int X = 0; X < Width; ++X)
        if (qAlpha(Row[X]) != 0)
          return true;
    }
    return false;
  }();
  if (HasAlpha)
    return Image;
  // Older icons: opaque colours, transparency from the AND mask (1 = transparent).
  const int64_t TableEntries = Bits <= 8 ? (ColorsUsed ? ColorsUsed : (int64_t(1) << Bits)) : 0;
  // Rows are padded to whole 32-bit units: 17 pixels at 4 bits are 68 bits, which take 12 bytes.
  const int64_t ColorStride = ((int64_t(Width) * Bits + 31) / 32) * 4;
  // The mask follows the header, the colour table and the colour rows. For 16 x 16 at 4 bits with
  // a full table that is 40 + 16 * 4 + 8 * 16 = 232.
  const int64_t MaskOffset = HeaderSize + TableEntries * 4 + ColorStride * Height;
  const int64_t MaskStride = ((int64_t(Width) + 31) / 32) * 4;
  for (int Y = 0; Y < Height; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    // Mask rows are stored bottom up, so the top row of the picture reads the last one.
    const int64_t RowOffset = MaskOffset + MaskStride * (Height - 1 - Y);
    // When the data ends before the whole mask, no mask byte is read and the picture is left
    // opaque.
    const bool HaveMask = MaskOffset <= Size && MaskStride * Height <= Size - MaskOffset;
    for (int X = 0; X < Width; ++X) {
      // The leftmost pixel is the highest bit: X = 10 tests bit 0x20 of byte 1.
      const bool Transparent = HaveMask && (Data[RowOffset + X / 8] & (0x80 >> (X % 8))) != 0;
      Row[X] = Transparent ? 0u : (Row[X] | 0xFF000000u);
    }
  }
  return Image;
}

QImage DecodeIcon(const uint8_t* Data, int64_t Size) {
  if (Data == nullptr || Size < DirectorySize || U16(Data) != 0 ||
      (U16(Data + 2) != 1 && U16(Data + 2) != 2))
    Invalid();
  const int64_t Count = U16(Data + 4);
  // The whole directory must lie inside the data before the loop reads its entries.
  if (Count == 0 || Count * EntrySize > Size - DirectorySize)
    Invalid();
  // The largest image, then the one with most bits per pixel.
  int64_t Best = -1, BestArea = -1, BestBits = -1;
  for (int64_t I = 0; I < Count; ++I) {
    const uint8_t* E = Data + DirectorySize + I * EntrySize;
    // A side is stored in one byte, where 0 stands for 256.
    const int64_t W = E[0] ? E[0] : 256, H = E[1] ? E[1] : 256;
    const int64_t Bits = U16(E + 6);
    const int64_t Length = U32(E + 8), Offset = U32(E + 12);
    // An entry pointing outside the data is skipped, so one damaged entry does not spoil the
    // others. Offset is tested first to keep Size - Offset from going negative.
    if (Offset > Size || Length > Size - Offset || Length == 0)
      continue;
    // Of 32 x 32 at 4 bits, 32 x 32 at 8 bits and 16 x 16 at 32 bits, the second wins. Between
    // full equals the earlier entry stays.
    if (W * H > BestArea || (W * H == BestArea && Bits > BestBits)) {
      Best = I;
      BestArea = W * H;
      BestBits = Bits;
    }
  }
  if (Best < 0)
    Invalid();
  const uint8_t* E = Data + DirectorySize + Best * EntrySize;
  const uint8_t* Image = Data + U32(E + 12);
  const int64_t Length = U32(E + 8);
  if (Length >= 8 && std::memcmp(Image, "\x89PNG\r\n\x1a\n", 8) == 0) {
    TPNGObject Png;
    try {
      Png.LoadFromBytes(Image, Length);
    } catch (const EInvalidGraphic& Error) {
      if (Error.Message() == mvx::SImageTooLarge)
        throw;
      Invalid();
    }
    return mvx::BitsToImage(Png.Bitmap().ImageBits(true));
  }
  return DecodeIconDib(Image, Length);
}

}  // namespace

TIcon::TIcon() : FBitmap(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;

int32_t TIcon::Width() const { return FBitmap->Width(); }
int32_t TIcon::Height() const { return FBitmap->Height(); }
void TIcon::SetWidth(int32_t) { throw EInvalidGraphicOperation(mvx::SChangeIconSize); }
void TIcon::SetHeight(int32_t) { throw EInvalidGraphicOperation(mvx::SChangeIconSize); }
bool TIcon::Empty() const { return FBitmap->Empty(); }

void TIcon::Clear() {
  FData.clear();
  SetBitmapImageInternal(*FBitmap, QImage(), pf32bit);
}

void TIcon::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  try {
    Bytes = mvx::ReadRest(Stream, mvx::SInvalidIcon);
  } catch (...) {
    Clear();
    throw;
  }
  LoadFromBytes(Bytes.data(), int64_t(Bytes.size()));
}

// Decodes before touching the icon's state, so FData receives the bytes only after they proved
// readable.
void TIcon::LoadFromBytes(const void* Data, int64_t Size) {
  QImage Image;
  try {
    Image = DecodeIcon(static_cast<const uint8_t*>(Data), Size);
  } catch (...) {
    Clear();
    throw;
  }
  SetBitmapImageInternal(*FBitmap, std::move(Image), pf32bit);
  FData.assign(static_cast<const char*>(Data), size_t(Size));
  Changed();
}

std::string TIcon::Encode() const {
  const TImageBits Bits = FBitmap->ImageBits(true);
  const int32_t W = Bits.Width, H = Bits.Height;
  const int64_t MaskStride = ((int64_t(W) + 31) / 32) * 4;
  // Header, 32-bit pixels and mask: a 16 x 16 picture takes 40 + 1024 + 64 = 1128 bytes.
  const int64_t ImageBytes = 40 + int64_t(W) * H * 4 + MaskStride * H;
  std::string Out;
  Put16(Out, 0);
  Put16(Out, 1);
  Put16(Out, 1);
  // 256 does not fit the byte and is written as 0, as is a larger side; the DIB header below
  // carries the full size.
  Out.push_back(char(W >= 256 ? 0 : W));
  Out.push_back(char(H >= 256 ? 0 : H));
  Out.push_back(0);  // colour count
  Out.push_back(0);
  Put16(Out, 1);   // planes
  Put16(Out, 32);  // bits per pixel
  Put32(Out, uint32_t(ImageBytes));
  Put32(Out, uint32_t(DirectorySize + EntrySize));
  Put32(Out, 40);
  Put32(Out, uint32_t(W));
  // The doubled height counts the colour rows and the mask rows, as DecodeIconDib expects.
  Put32(Out, uint32_t(H * 2));
  Put16(Out, 1);
  Put16(Out, 32);
  for (int I = 0; I < 6; ++I)
    Put32(Out, 0);
  for (int32_t Y = H - 1; Y >= 0; --Y)
    for (int32_t X = 0; X < W; ++X) {
      const uint32_t P = Bits.Pixel(X, Y);
      // Without alpha the top byte is set to 255, so that a reader going by the alpha channel sees
      // opaque pixels.
      Put32(Out, Bits.HasAlpha ? P : (P | 0xFF000000u));
    }
  // The mask marks just the pixels with alpha 0; partly transparent ones stay unmarked and rely on
  // their alpha byte.
  for (int32_t Y = H - 1; Y >= 0; --Y) {
    std::string Row(size_t(MaskStride), '\0');
    for (int32_t X = 0; X < W; ++X)
      if (Bits.HasAlpha && (Bits.Pixel(X, Y) >> 24) == 0)
        Row[size_t(X / 8)] = char(Row[size_t(X / 8)] | (0x80 >> (X % 8)));
    Out += Row;
  }
  return Out;
}

void TIcon::SaveToStream(TStream& Stream) {
  if (Empty())
    return;
  if (FData.empty())
    FData = Encode();
  Stream.WriteString(FData);
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
  auto Copy = std::make_unique<TIcon>();
  Copy->Assign(this);
  return Copy;
}

void TIcon::Assign(const TPersistent* Source) {
  if (const auto* Icon = dynamic_cast<const TIcon*>(Source)) {
    if (Icon == this)
      return;
    FData = Icon->FData;
    FBitmap->Assign(Icon->FBitmap.get());
    Changed();
    return;
  }
  if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Source)) {
    // The old bytes no longer match the picture; emptying them makes the next save encode the new
    // one.
    FData.clear();
    if (Bitmap->Empty())
      SetBitmapImageInternal(*FBitmap, QImage(), pf32bit);
    else
      FBitmap->SetImageBits(Bitmap->ImageBits(Bitmap->PixelFormat() == pf32bit &&
                                              !Bitmap->Transparent()));
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent& Dest) const {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Dest)) {
    Bitmap->Assign(FBitmap.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TIcon::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty())
    return;
  Canvas.DrawImageBits(Rect, FBitmap->ImageBits(true), TRect{0, 0, Width(), Height()});
}
