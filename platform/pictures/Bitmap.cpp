/*
 * Implements a bitmap as a QImage paired with a pixel format, both held in the TImpl behind FImpl.
 * Reads go through Readable and pixel edits through Writable, while resizing, format conversion
 * and loading build a complete new image and store it together with its format through Set.
 * Loaders decode into a local image first; if that fails they clear the bitmap and rethrow, so old
 * pixels never survive a failed load. Transparency is kept outside the image as a mode and a
 * colour key, and is applied when ImageBits produces pixels for drawing.
 */
#include "platform/pictures/Bitmap.h"

#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/QtCanvas.h"

#include <algorithm>
#include <cstring>

namespace {

// TColor keeps red in the lowest byte, QRgb keeps blue there, so the outer channels swap: opaque
// red 0xFFFF0000 becomes 0x0000FF. Alpha is dropped.
TColor ToColor(QRgb C) { return TColor(qRed(C) | (qGreen(C) << 8) | (qBlue(C) << 16)); }
QRgb ToRgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// The palette entry nearest to C (squared distance in RGB).
int NearestIndex(const QList<QRgb>& Table, QRgb C) {
  // Ties keep the lower index, and an empty table yields 0.
  int Best = 0;
  int64_t BestDistance = INT64_MAX;
  for (int I = 0; I < int(Table.size()); ++I) {
    const int64_t R = qRed(Table[I]) - qRed(C), G = qGreen(Table[I]) - qGreen(C),
                  B = qBlue(Table[I]) - qBlue(C);
    const int64_t D = R * R + G * G + B * B;
    if (D < BestDistance) {
      Best = I;
      BestDistance = D;
    }
  }
  return Best;
}

}  // namespace

TBitmap::TBitmap() : FImpl(std::make_unique<TImpl>()) {}

TBitmap::TBitmap(int32_t Width, int32_t Height, TPixelFormat Format) : TBitmap() {
  // The format must be set before SetSize, which creates the image in the format it finds in
  // FImpl.
  FImpl->Format = Format;
  SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

int32_t TBitmap::Width() const { return FImpl->Width(); }
int32_t TBitmap::Height() const { return FImpl->Height(); }
void TBitmap::SetWidth(int32_t Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int32_t Value) { SetSize(Width(), Value); }
bool TBitmap::Empty() const { return Width() == 0 || Height() == 0; }

// Resizes without scaling: the top left part common to both sizes is kept. Negative sizes count as
// 0, and an unchanged size returns without calling Changed.
void TBitmap::SetSize(int32_t NewWidth, int32_t NewHeight) {
  NewWidth = std::max(NewWidth, 0);
  NewHeight = std::max(NewHeight, 0);
  if (NewWidth == Width() && NewHeight == Height())
    return;
  TImpl& I = *FImpl;
  const QImage Old = I.Readable();
  QImage Fresh = mvx::MakeImage(NewWidth, NewHeight, I.Format);
  if (!Fresh.isNull() && !Old.isNull()) {
    // Copied rows hold palette indexes, so the old table has to come along for them to keep their
    // colours. The added area gets the entry closest to white.
    if (I.Palette()) {
      Fresh.setColorTable(Old.colorTable());
      Fresh.fill(uint(NearestIndex(Old.colorTable(), qRgb(255, 255, 255))));
    }
    const int32_t Rows = std::min(NewHeight, Old.height());
    const int64_t Columns = std::min(NewWidth, Old.width());
    // Counts the whole bytes to copy per row. Ten kept columns at 24 bits give 30 bytes; 13
    // columns at 1 bit give 1 byte, and the inner loop then copies pixels 8 to 12 singly so that
    // the rest of that byte keeps its fill.
    const int64_t Keep = I.Format == pf1bit ? Columns / 8 : Columns * (Fresh.depth() / 8);
    for (int32_t Y = 0; Y < Rows; ++Y) {
      std::memcpy(Fresh.scanLine(Y), Old.constScanLine(Y), size_t(Keep));
      // The last, partly kept byte of a 1-bit row.
      for (int64_t X = Keep * 8; I.Format == pf1bit && X < Columns; ++X)
        Fresh.setPixel(int(X), Y, uint(Old.pixelIndex(int(X), Y)));
    }
  }
  I.Set(std::move(Fresh), I.Format);
  Changed();
}

TPixelFormat TBitmap::PixelFormat() const { return FImpl->Format; }

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  TImpl& I = *FImpl;
  if (Value == I.Format)
    return;
  const QImage Old = I.Readable();
  QList<QRgb> Palette;
  // The old palette is passed on only if it fits the new format's table: 16 entries fit a table of
  // 256, but 256 do not fit one of 16. Otherwise ConvertImage gets an empty palette.
  if (I.Palette() && mvx::IsPaletteFormat(Value) &&
      Old.colorTable().size() <= mvx::DefaultColorTable(Value).size())
    Palette = Old.colorTable();
  I.Set(mvx::ConvertImage(Old, Value, Palette), Value);
  Changed();
}

// Writing through the returned pointer does not call Changed. The pointer must not be kept across
// calls that replace the image, such as SetSize or a load.
void* TBitmap::ScanLine(int32_t Row) {
  if (Row < 0 || Row >= Height())
    throw EInvalidGraphicOperation(mvx::SScanLine);
  return FImpl->Writable().scanLine(Row);
}

const void* TBitmap::ScanLine(int32_t Row) const {
  if (Row < 0 || Row >= Height())
    throw EInvalidGraphicOperation(mvx::SScanLine);
  return FImpl->Readable().constScanLine(Row);
}

int32_t TBitmap::RowSize() const {
  // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
  // 8 words, so 32 bytes. The 64-bit product avoids overflow for wide bitmaps.
  return int32_t(((int64_t(Width()) * mvx::DibBitCount(FImpl->Format) + 31) / 32) * 4);
}

TColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
    return -1;
  const QImage& Image = FImpl->Readable();
  if (FImpl->Palette()) {
    const int Index = Image.pixelIndex(X, Y);
    const QList<QRgb> Table = Image.colorTable();
    // An index past the end of the colour table reads as black.
    return Index < Table.size() ? ToColor(Table[Index]) : 0;
  }
  return ToColor(Image.pixel(X, Y));
}

// Positions outside the bitmap are ignored. In a palette format the nearest existing entry is
// stored, so the pixel may read back as a different colour.
void TBitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
    return;
  QImage& Image = FImpl->Writable();
  if (FImpl->Palette())
    Image.setPixel(X, Y, uint(NearestIndex(Image.colorTable(), ToRgb(Color))));
  else
    Image.setPixel(X, Y, ToRgb(Color));
  Changed();
}

uintptr_t TBitmap::Palette() const {
  if (!FImpl->Palette() || Empty())
    return 0;
  // The value is the address of the TImpl, serving as a nonzero mark that a palette exists.
  return reinterpret_cast<uintptr_t>(FImpl.get());
}

std::vector<TColor> TBitmap::PaletteColors() const {
  std::vector<TColor> Colors;
  if (!FImpl->Palette())
    return Colors;
  // Without pixels there is no table to read, so the format's default one is reported.
  const QList<QRgb> Table =
      Empty() ? mvx::DefaultColorTable(FImpl->Format) : FImpl->Readable().colorTable();
  for (QRgb C : Table)
    Colors.push_back(ToColor(C));
  return Colors;
}

void TBitmap::SetPaletteColors(const std::vector<TColor>& Colors) {
  if (!FImpl->Palette() || Empty())
    return;
  QImage& Image = FImpl->Writable();
  QList<QRgb> Table = Image.colorTable();
  // The table keeps its size: with 16 entries and 3 colours given, entries 3 to 15 turn black, and
  // surplus colours are ignored. Pixel indexes stay, so existing pixels take on the new colours.
  for (size_t I = 0; I < size_t(Table.size()); ++I)
    Table[qsizetype(I)] = I < Colors.size() ? ToRgb(Colors[I]) : qRgb(0, 0, 0);
  Image.setColorTable(Table);
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode)
    return;
  // Freezes the colour currently in effect. This must precede the mode change, because
  // TransparentColor would otherwise return the old stored value.
  if (Value == tmFixed)
    FTransparentColor = TransparentColor();
  FTransparentMode = Value;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed)
    return FTransparentColor;
  if (Empty())
    return 0;
  // Outside fixed mode the key is the bottom left pixel, so it follows edits to that pixel.
  return Pixel(0, Height() - 1);
}

// Setting a colour also switches to fixed mode.
void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  FTransparentMode = tmFixed;
  Changed();
}

void TBitmap::SetTransparent(bool Value) {
  if (Value == FTransparent)
    return;
  FTransparent = Value;
  Changed();
}

void TBitmap::LoadDIBChecked(const uint8_t* Data, int64_t Size, bool FileHeader) {
  TPixelFormat Format = pfDevice;
  QImage Image;
  try {
    Image = mvx::DecodeDib(Data, Size, FileHeader, Format);
  } catch (...) {
    Clear();
    throw;
  }
  SetImage(std::move(Image), Format);
}

void TBitmap::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  try {
    // The file header's total size tells how much of the stream is the bitmap; a size that
    // does not fit the stream (0, as some writers leave it) takes the rest of the stream.
    uint8_t Header[14];
    const int64_t Left = Stream.Remaining();
    if (Left < 14)
      throw EInvalidGraphic(mvx::SInvalidBitmap);
    Stream.ReadBuffer(Header, 14);
    // Bytes 2 to 5 hold the size in little-endian order; 64-bit arithmetic keeps a set top bit
    // from making it negative.
    const int64_t FileSize = int64_t(Header[2]) | (int64_t(Header[3]) << 8) |
                             (int64_t(Header[4]) << 16) | (int64_t(Header[5]) << 24);
    // With 1000 bytes left, a stated size of 600 reads 586 more and leaves the stream just after
    // the bitmap; a stated size of 0 reads all 986.
    const int64_t Body = FileSize > 14 && FileSize <= Left ? FileSize - 14 : Left - 14;
    // Checked before the buffer grows, so a huge size fails here rather than in the allocation.
    if (Body > (int64_t(1) << 30))
      throw EInvalidGraphic(mvx::SImageTooLarge);
    Bytes.assign(reinterpret_cast<const char*>(Header), 14);
    Bytes.resize(size_t(14 + Body));
    Stream.ReadBuffer(Bytes.data() + 14, Body);
  } catch (...) {
    Clear();
    throw;
  }
  LoadDIBChecked(reinterpret_cast<const uint8_t*>(Bytes.data()), int64_t(Bytes.size()), true);
}

void TBitmap::SaveToStream(TStream& Stream) {
  // An empty bitmap writes nothing, not even a header.
  if (Empty())
    return;
  Stream.WriteString(mvx::EncodeDib(FImpl->Readable(), FImpl->Format, true));
}

void TBitmap::LoadFromDIB(const void* Data, int64_t Size) {
  LoadDIBChecked(static_cast<const uint8_t*>(Data), Size, false);
}

std::string TBitmap::SaveToDIB() const {
  if (Empty())
    return {};
  return mvx::EncodeDib(FImpl->Readable(), FImpl->Format, false);
}

void TBitmap::LoadFromDIBParts(const void* Info, int64_t InfoSize, const void* Bits,
                               int64_t BitsSize) {
  TPixelFormat Format = pfDevice;
  QImage Image;
  try {
    Image = mvx::DecodeDibParts(static_cast<const uint8_t*>(Info), InfoSize,
                                static_cast<const uint8_t*>(Bits), BitsSize, Format);
  } catch (...) {
    Clear();
    throw;
  }
  SetImage(std::move(Image), Format);
}

void TBitmap::LoadFromDDB(int32_t Width, int32_t Height, int32_t Planes, int32_t BitsPerPixel,
                          int32_t WidthBytes, const void* Data, int64_t Size) {
  TPixelFormat Format = pfDevice;
  QImage Image;
  try {
    Image = mvx::DecodeDdb(Width, Height, Planes, BitsPerPixel, WidthBytes,
                           static_cast<const uint8_t*>(Data), Size, Format);
  } catch (...) {
    Clear();
    throw;
  }
  SetImage(std::move(Image), Format);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto Copy = std::make_unique<TBitmap>();
  Copy->Assign(this);
  return Copy;
}

void TBitmap::Assign(const TPersistent* Source) {
  const auto* Bitmap = dynamic_cast<const TBitmap*>(Source);
  if (Bitmap == nullptr) {
    TGraphic::Assign(Source);
    return;
  }
  if (Bitmap == this)
    return;
  // QImage shares the pixels until one side writes; the copy is cheap.
  FTransparent = Bitmap->FTransparent;
  FTransparentMode = Bitmap->FTransparentMode;
  FTransparentColor = Bitmap->FTransparentColor;
  FIgnorePalette = Bitmap->FIgnorePalette;
  // Comes last because SetImage calls Changed, by which time the transparency fields are already
  // copied.
  SetImage(Bitmap->FImpl->Readable(), Bitmap->FImpl->Format);
}

void TBitmap::AssignTo(TPersistent& Dest) const { TGraphic::AssignTo(Dest); }

TImageBits TBitmap::ImageBits(bool KeepAlpha) const {
  // Alpha survives only when the caller asks for it and the format is pf32bit.
  TImageBits Bits = mvx::ImageToBits(FImpl->Readable(), KeepAlpha && FImpl->Format == pf32bit);
  if (!FTransparent || Bits.Pixels.empty())
    return Bits;
  const TColor Key = TransparentColor();
  // Rearranges the key into the layout of Pixels with full alpha: 0x112233 becomes 0xFF332211.
  const uint32_t Rgb = 0xFF000000u | (uint32_t(Key & 0xFF) << 16) | (uint32_t(Key) & 0xFF00) |
                       ((uint32_t(Key) >> 16) & 0xFF);
  Bits.HasAlpha = true;
  // Alpha is forced to full for the comparison, so a pixel matches on colour alone; matches become
  // 0, fully transparent.
  for (uint32_t& P : Bits.Pixels)
    if ((P | 0xFF000000u) == Rgb)
      P = 0;
  return Bits;
}

// The bitmap becomes pf32bit whatever its format was before.
void TBitmap::SetImageBits(const TImageBits& Bits) { SetImage(mvx::BitsToImage(Bits), pf32bit); }

void TBitmap::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty())
    return;
  Canvas.DrawImageBits(Rect, ImageBits(), TRect{0, 0, Width(), Height()});
}

TCanvas& TBitmap::Canvas() { return FImpl->GetCanvas(); }

// Drops the pixels but keeps the pixel format and the transparency settings.
void TBitmap::Clear() { SetImage(QImage(), FImpl->Format); }

void TBitmap::SetImage(QImage Image, TPixelFormat Format) {
  FImpl->Set(std::move(Image), Format);
  Changed();
}

void SetBitmapImageInternal(TBitmap& Bitmap, QImage Image, TPixelFormat Format) {
  Bitmap.SetImage(std::move(Image), Format);
}
