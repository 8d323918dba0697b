/*
 * Decodes PNG data with libpng into a 32-bit image, encodes pixels back to PNG, and builds a
 * picture class on the two. A load goes through DecodePNG, which checks the signature and raises
 * the errors, and DecodeRows, which drives libpng; the result lands in the picture's bitmap. That
 * bitmap is the picture's only state: its pixel format alone records whether there is alpha, and
 * drawing, saving and copying all start from it. Any failed load empties the bitmap before the
 * exception goes on.
 */
#include "platform/pictures/PNGObject.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// libpng reports a fatal error through the error function, which must not return: it jumps
// back to the setjmp in DecodeRows. Everything C++ that the decoding touches belongs to the
// caller (TPngRead), so the jump skips no destructor. Samples are taken as stored, without
// gamma correction (as other viewers show them); 16-bit samples are scaled to 8 bits with
// rounding.
struct TPngRead {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Position = 0;
  QImage* Out = nullptr;
  // One pointer per scan line into the pixels of Out, so libpng writes straight into the image.
  std::vector<png_bytep> Rows;
  bool Alpha = false;
  // Picks the error after DecodeRows returns false: set for a size over the limits or a failed
  // allocation, clear for damaged data.
  bool TooLarge = false;
};

// Position never passes Size, so the subtraction cannot wrap, while Position + Count could.
// png_error does not return, so the copy runs only when all Count bytes are there.
void ReadData(png_structp Png, png_bytep Buffer, png_size_t Count) {
  auto* R = static_cast<TPngRead*>(png_get_io_ptr(Png));
  if (Count > R->Size - R->Position)
    png_error(Png, "truncated");
  std::memcpy(Buffer, R->Data + R->Position, Count);
  R->Position += Count;
}

void Error(png_structp Png, png_const_charp) { longjmp(png_jmpbuf(Png), 1); }
// The empty handler replaces libpng's default, which prints to stderr; decoding carries on after a
// warning.
void Warning(png_structp, png_const_charp) {}

bool DecodeRows(TPngRead& R) {
  png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (Png == nullptr)
    return false;
  png_infop Info = png_create_info_struct(Png);
  if (Info == nullptr) {
    png_destroy_read_struct(&Png, nullptr, nullptr);
    return false;
  }
  // Control arrives here a second time, with a nonzero value, when a later libpng call fails. Png
  // and Info are not assigned between the setjmp and such a call, so both can still be destroyed
  // here.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    return false;
  }
  png_set_read_fn(Png, &R, ReadData);
  png_read_info(Png, Info);
  // Held in 64 bits so that the product in the size check cannot overflow; the check runs before
  // any pixel memory is taken.
  const int64_t Width = png_get_image_width(Png, Info), Height = png_get_image_height(Png, Info);
  if (Width <= 0 || Height <= 0 || Width > mvx::MaxPictureSide || Height > mvx::MaxPictureSide ||
      Width * Height > mvx::MaxPicturePixels) {
    R.TooLarge = true;
    png_destroy_read_struct(&Png, &Info, nullptr);
    return false;
  }
  const int ColorType = png_get_color_type(Png, Info);
  R.Alpha = (ColorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(Png, Info, PNG_INFO_tRNS);
  // The transforms from here on bring every layout to 4 bytes a pixel. A 1-bit grey file 10 pixels
  // wide has 2-byte rows in the file and gives 40-byte rows here. They must all be requested
  // before png_read_update_info.
  png_set_scale_16(Png);
  png_set_packing(Png);
  if (ColorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(Png);
  if (ColorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(Png, Info) < 8)
    png_set_expand_gray_1_2_4_to_8(Png);
  if (png_get_valid(Png, Info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(Png);
  if ((ColorType & PNG_COLOR_MASK_COLOR) == 0)
    png_set_gray_to_rgb(Png);
  // B, G, R, A in memory: a little-endian ARGB32 pixel.
  png_set_bgr(Png);
  if (!R.Alpha)
    png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(Png);
  // Only after this call does png_get_rowbytes describe the transformed row. The check below then
  // makes sure that a row exactly fits an ARGB32 line of the image.
  png_read_update_info(Png, Info);
  if (png_get_rowbytes(Png, Info) != size_t(Width) * 4) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    return false;
  }
  *R.Out = QImage(int(Width), int(Height), QImage::Format_ARGB32);
  if (R.Out->isNull()) {
    R.TooLarge = true;
    png_destroy_read_struct(&Png, &Info, nullptr);
    return false;
  }
  R.Rows.resize(size_t(Height));
  // Nothing else shares this image yet, so scanLine() does not detach it and the pointers stay
  // good during the read.
  for (int64_t Y = 0; Y < Height; ++Y)
    R.Rows[size_t(Y)] = R.Out->scanLine(int(Y));
  png_read_image(Png, R.Rows.data());
  // What follows the pixels (text, the end chunk) is not needed.
  png_destroy_read_struct(&Png, &Info, nullptr);
  return true;
}

// The signature takes 8 bytes, so shorter data is refused before it is compared. Alpha is written
// only on success.
QImage DecodePNG(const uint8_t* Data, int64_t Size, bool& Alpha) {
  if (Data == nullptr || Size < 8 || png_sig_cmp(Data, 0, 8) != 0)
    throw EInvalidGraphic(mvx::SInvalidPNG);
  QImage Pixels;
  TPngRead Read;
  Read.Data = Data;
  Read.Size = size_t(Size);
  Read.Out = &Pixels;
  if (!DecodeRows(Read))
    throw EInvalidGraphic(Read.TooLarge ? mvx::SImageTooLarge : mvx::SInvalidPNG);
  Alpha = Read.Alpha;
  return Pixels;
}

std::string EncodePNG(const QImage& Source, bool Alpha) {
  const QImage Pixels =
      Source.convertToFormat(Alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = png_uint_32(Pixels.width());
  Image.height = png_uint_32(Pixels.height());
  Image.format = Alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t Bytes = 0;
  // QImage pads its lines to 4 bytes, so the stride must be passed on: 3 BGR pixels take 9 bytes
  // in a line of 12.
  const png_int_32 Stride = png_int_32(Pixels.bytesPerLine());
  // Without a buffer this call only works out the size; the second one writes into a string of
  // that size, which is then cut to the bytes really written.
  if (!png_image_write_to_memory(&Image, nullptr, &Bytes, 0, Pixels.constBits(), Stride, nullptr))
    throw EInvalidGraphic(mvx::SInvalidPNG);
  std::string Out(size_t(Bytes), '\0');
  if (!png_image_write_to_memory(&Image, Out.data(), &Bytes, 0, Pixels.constBits(), Stride,
                                 nullptr))
    throw EInvalidGraphic(mvx::SInvalidPNG);
  Out.resize(size_t(Bytes));
  return Out;
}

}  // namespace

TPNGObject::TPNGObject() : FBitmap(std::make_unique<TBitmap>()) {}
TPNGObject::~TPNGObject() = default;

int32_t TPNGObject::Width() const { return FBitmap->Width(); }
int32_t TPNGObject::Height() const { return FBitmap->Height(); }
void TPNGObject::SetWidth(int32_t Value) {
  FBitmap->SetWidth(Value);
  Changed();
}
void TPNGObject::SetHeight(int32_t Value) {
  FBitmap->SetHeight(Value);
  Changed();
}
bool TPNGObject::Empty() const { return FBitmap->Empty(); }
bool TPNGObject::Transparent() const { return FBitmap->PixelFormat() == pf32bit; }

void TPNGObject::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  // Covers the reading only, since LoadFromBytes empties the bitmap itself when decoding fails.
  try {
    Bytes = mvx::ReadRest(Stream, mvx::SInvalidPNG);
  } catch (...) {
    SetBitmapImageInternal(*FBitmap, QImage(), pf24bit);
    throw;
  }
  LoadFromBytes(Bytes.data(), int64_t(Bytes.size()));
}

void TPNGObject::LoadFromBytes(const void* Data, int64_t Size) {
  bool Alpha = false;
  QImage Pixels;
  try {
    Pixels = DecodePNG(static_cast<const uint8_t*>(Data), Size, Alpha);
  } catch (...) {
    SetBitmapImageInternal(*FBitmap, QImage(), pf24bit);
    throw;
  }
  // The decoder always gives ARGB32, so an opaque picture is reduced to three channels here;
  // storing it as pf32bit would make Transparent() true.
  if (Alpha)
    SetBitmapImageInternal(*FBitmap, std::move(Pixels), pf32bit);
  else
    SetBitmapImageInternal(*FBitmap, Pixels.convertToFormat(QImage::Format_BGR888), pf24bit);
  Changed();
}

void TPNGObject::SaveToStream(TStream& Stream) {
  if (Empty())
    return;
  Stream.WriteString(EncodePNG(FBitmap->Impl().Readable(), Transparent()));
}

std::unique_ptr<TGraphic> TPNGObject::Clone() const {
  auto Copy = std::make_unique<TPNGObject>();
  Copy->Assign(this);
  return Copy;
}

// A null Source matches neither cast and goes to TGraphic::Assign, like any other type.
void TPNGObject::Assign(const TPersistent* Source) {
  if (const auto* Png = dynamic_cast<const TPNGObject*>(Source)) {
    if (Png != this) {
      FBitmap->Assign(Png->FBitmap.get());
      Changed();
    }
    return;
  }
  if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Source)) {
    // An opaque bitmap is brought to pf24bit whatever its own format, so that this picture does
    // not report an alpha channel.
    if (Bitmap->Transparent()) {
      FBitmap->SetImageBits(Bitmap->ImageBits());
    } else {
      SetBitmapImageInternal(
          *FBitmap, mvx::ConvertImage(Bitmap->Impl().Readable(), pf24bit), pf24bit);
    }
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TPNGObject::AssignTo(TPersistent& Dest) const {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Dest)) {
    Bitmap->Assign(FBitmap.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TPNGObject::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty())
    return;
  Canvas.DrawImageBits(Rect, FBitmap->ImageBits(true), TRect{0, 0, Width(), Height()});
}
