/*
 * Keeps a picture as one string of enhanced metafile bytes, with the header parsed from it and a
 * separate size in 0.01 mm that can change without touching the bytes. New bytes go through
 * TEmfReader before they are stored, so FHeader and FData describe the same records. Windows
 * metafile input is converted first and brings its size from the conversion, while enhanced input
 * takes its size from the header's frame. The separate size comes back into play on drawing and
 * saving, where it takes the place of the recorded frame.
 */
#include "platform/metafile/Metafile.h"

#include <cmath>

#include "platform/metafile/MetafilePlayer.h"
#include "platform/metafile/Wmf.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/GraphicFactory.h"

using namespace mvx::emf;

namespace {

// An inch is 2540 units of 0.01 mm, so at 96 pixels per inch 1 pixel becomes 26 (26.46 rounded),
// and MMToPixels turns 26 back into 1.
int32_t PixelsToMM(int32_t Pixels) {
  return int32_t(std::lround(double(Pixels) * 2540.0 / GetScreenPixelsPerInch()));
}
int32_t MMToPixels(int32_t MM) {
  return int32_t(std::lround(double(MM) * GetScreenPixelsPerInch() / 2540.0));
}

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

int32_t TMetafile::Width() const { return MMToPixels(FMMWidth); }
int32_t TMetafile::Height() const { return MMToPixels(FMMHeight); }

void TMetafile::SetWidth(int32_t Value) { SetMMWidth(PixelsToMM(Value)); }
void TMetafile::SetHeight(int32_t Value) { SetMMHeight(PixelsToMM(Value)); }

void TMetafile::SetMMWidth(int32_t Value) {
  if (Value == FMMWidth)
    return;
  FMMWidth = Value;
  Changed();
}

void TMetafile::SetMMHeight(int32_t Value) {
  if (Value == FMMHeight)
    return;
  FMMHeight = Value;
  Changed();
}

void TMetafile::SetEnhanced(bool Value) {
  if (Value == FEnhanced)
    return;
  FEnhanced = Value;
  Changed();
}

void TMetafile::Clear() {
  FData.clear();
  FHeader = TEmfHeader();
  FMMWidth = FMMHeight = 0;
  FInch = 0;
  Changed();
}

// A frame from 0 to 2539 gives 2540, one inch; a reversed frame is held at 0.
void TMetafile::SetSizeFromHeader() {
  // The frame is inclusive: (0, 0, -1, -1) is an empty picture.
  FMMWidth = int32_t(std::max<int64_t>(0, int64_t(FHeader.Frame.Right) - FHeader.Frame.Left + 1));
  FMMHeight = int32_t(std::max<int64_t>(0, int64_t(FHeader.Frame.Bottom) - FHeader.Frame.Top + 1));
}

void TMetafile::SetEnhancedData(std::string Data) {
  TEmfReader Reader(Data);  // raises before anything changes
  FHeader = Reader.Header();
  FData = std::move(Data);
  SetSizeFromHeader();
  FInch = 0;
  Changed();
}

// Only the size survives from the old picture, and only when both sides were set; otherwise the
// new header's frame decides it. FInch and FEnhanced stay as they were.
void TMetafile::TakeRecording(std::string Data) {
  const int32_t KeepWidth = FMMWidth, KeepHeight = FMMHeight;
  TEmfReader Reader(Data);
  FHeader = Reader.Header();
  FData = std::move(Data);
  SetSizeFromHeader();
  if (KeepWidth > 0 && KeepHeight > 0) {
    FMMWidth = KeepWidth;
    FMMHeight = KeepHeight;
  }
  Changed();
}

void TMetafile::LoadFromStream(TStream& Stream) {
  const int64_t Count = Stream.Remaining();
  // The header's byte count is a 32-bit field: nothing larger is a metafile.
  if (Count > int64_t(UINT32_MAX)) {
    Clear();
    Invalid();
  }
  std::string Bytes(size_t(Count), '\0');
  // The read stands outside the try block: if it raises, the picture is still the old one, while a
  // failure during parsing or conversion empties it.
  Stream.ReadBuffer(Bytes.data(), Count);
  try {
    if (mvx::wmf::LooksLikePlaceable(Bytes)) {
      mvx::wmf::TWmfPictureSize Size;
      std::string Emf = mvx::wmf::PlaceableToEmf(Bytes, Size);
      // The converted records are read back only to fill FHeader; the size comes from the
      // conversion instead of the frame.
      TEmfReader Reader(Emf);
      FHeader = Reader.Header();
      FData = std::move(Emf);
      FMMWidth = Size.MMWidth;
      FMMHeight = Size.MMHeight;
      FInch = Size.Inch;
      FEnhanced = false;
    } else {
      TEmfReader Reader(Bytes);
      FHeader = Reader.Header();
      // Trailing bytes after the header's count are not part of the picture.
      Bytes.resize(FHeader.Bytes);
      FData = std::move(Bytes);
      SetSizeFromHeader();
      FInch = 0;
      FEnhanced = true;
    }
  } catch (...) {
    FData.clear();
    FHeader = TEmfHeader();
    FMMWidth = FMMHeight = FInch = 0;
    throw;
  }
  Changed();
}

void TMetafile::LoadFromWindowsMetafileBits(const std::string& Bits, int32_t MapMode, int32_t XExt,
                                            int32_t YExt) {
  mvx::wmf::TWmfPictureSize Size;
  std::string Emf = mvx::wmf::BitsToEmf(Bits, MapMode, XExt, YExt, Size);
  TEmfReader Reader(Emf);
  FHeader = Reader.Header();
  FData = std::move(Emf);
  FMMWidth = Size.MMWidth;
  FMMHeight = Size.MMHeight;
  FInch = 0;
  FEnhanced = true;
  Changed();
}

void TMetafile::SaveToStream(TStream& Stream) {
  if (FData.empty())
    return;
  if (FEnhanced) {
    // The frame written is the picture's present size, so a resized picture keeps its size.
    std::string Out = FData;
    // The frame lies at offset 24 of the header, after type, size and bounds. The builder puts 8
    // bytes of type and size before its rectangle, so the 16 bytes wanted start at 8. A width of
    // 2540 is written as 0 to 2539. Only the copy is patched.
    if (FMMWidth > 0 && FMMHeight > 0) {
      TEmfRecordBuilder Frame(0);
      Frame.RectL(TRect{0, 0, FMMWidth - 1, FMMHeight - 1});
      const std::string Bytes = Frame.Finish();
      Out.replace(24, 16, Bytes, 8, 16);
    }
    Stream.WriteString(Out);
    return;
  }
  Stream.WriteString(mvx::wmf::EmfToPlaceable(FData, FMMWidth, FMMHeight));
}

std::unique_ptr<TGraphic> TMetafile::Clone() const {
  auto Copy = std::make_unique<TMetafile>();
  Copy->Assign(this);
  return Copy;
}

void TMetafile::Assign(const TPersistent* Source) {
  if (const auto* Other = dynamic_cast<const TMetafile*>(Source)) {
    if (Other == this)
      return;
    FData = Other->FData;
    FHeader = Other->FHeader;
    FMMWidth = Other->FMMWidth;
    FMMHeight = Other->FMMHeight;
    FInch = Other->FInch;
    FEnhanced = Other->FEnhanced;
    FTransparent = Other->FTransparent;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TMetafile::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (FData.empty())
    return;
  TEmfReader Reader(FData);
  // The present size is passed because the frame inside FData stays as recorded when the picture
  // is resized.
  PlayEnhancedMetafile(Reader, FMMWidth, FMMHeight, Canvas, Rect);
}

std::unique_ptr<TGraphic> CreateMetafileGraphic() { return std::make_unique<TMetafile>(); }

void RegisterMetafileClass() { mvx::RegisterGraphicClass("TMetafile", CreateMetafileGraphic, {"emf", "wmf"}); }
