/*
 * Decodes JPEG data through libjpeg into a bitmap for display and encodes a bitmap back to JPEG.
 * The class holds the compressed bytes in FData and the decoded picture in FBitmap. Loading fills
 * FData and calls Decode, and a change of grayscale or pixel format decodes the same bytes again.
 * A bitmap assigned to it takes the other direction: its pixels are converted first and Compress
 * then makes FData. The two libjpeg routines answer false on failure, and the methods around them
 * turn that into an exception, so none is thrown through the C library.
 */
#include "platform/pictures/JPEGImage.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/BitmapImage.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the setjmp of the routine below. Those routines keep every C++ object they touch outside
// their own frame (the caller owns them), so the jump skips no destructor.
struct TJpegError {
  // Must stay the first member: ErrorExit receives a pointer to Manager and casts it to the whole
  // structure to reach Jump.
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};

void ErrorExit(j_common_ptr Info) { longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1); }
// Warnings (corrupt but readable data) are not printed; the picture is shown as far as it goes.
void OutputMessage(j_common_ptr) {}

// Carries the input and the results of one decoding. Data must stay valid during the call, and
// TooLarge tells the caller why false was returned.
struct TDecodeRequest {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  bool Gray = false;
  bool Quantize = false;
  QImage* Out = nullptr;  // owned by the caller
  bool TooLarge = false;
};

bool DecodeJpeg(TDecodeRequest& R) {
  jpeg_decompress_struct Info;
  TJpegError Error;
  Info.err = jpeg_std_error(&Error.Manager);
  Error.Manager.error_exit = ErrorExit;
  Error.Manager.output_message = OutputMessage;
  // setjmp answers 0 when it is set and 1 when ErrorExit jumps back, so this branch runs after a
  // fatal error. It must stand before the first libjpeg call that can fail.
  if (setjmp(Error.Jump)) {
    jpeg_destroy_decompress(&Info);
    return false;
  }
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, R.Data, static_cast<unsigned long>(R.Size));
  if (jpeg_read_header(&Info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&Info);
    return false;
  }
  const int64_t W = Info.image_width, H = Info.image_height;
  // The limits are checked on the header alone, before memory is taken for the pixels. W and H are
  // 64-bit so that their product cannot overflow.
  if (W <= 0 || H <= 0 || W > mvx::MaxPictureSide || H > mvx::MaxPictureSide ||
      W * H > mvx::MaxPicturePixels) {
    R.TooLarge = W > 0 && H > 0;
    jpeg_destroy_decompress(&Info);
    return false;
  }
  // libjpeg does not convert these colour spaces to RGB. It delivers four components per pixel,
  // and the row loop below combines them.
  const bool Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
  if (R.Gray)
    Info.out_color_space = JCS_GRAYSCALE;
  else if (Cmyk)
    Info.out_color_space = JCS_CMYK;
  else
    Info.out_color_space = JCS_RGB;
  // A CMYK picture is not quantised, since its pixels still need the conversion by hand.
  if (R.Quantize && !Cmyk) {
    Info.quantize_colors = TRUE;
    Info.desired_number_of_colors = 256;
  }
  jpeg_start_decompress(&Info);
  // Known once decompression has started: 1 for grey or quantised output, 3 for RGB, 4 for CMYK.
  const int Components = Info.output_components;
  const bool Indexed = Info.quantize_colors || Components == 1;
  *R.Out = QImage(int(Info.output_width), int(Info.output_height),
                  Indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
  // A null image here means that its memory could not be had, which is reported as too large.
  if (R.Out->isNull()) {
    R.TooLarge = true;
    jpeg_destroy_decompress(&Info);
    return false;
  }
  QList<QRgb> Table;
  if (Info.quantize_colors) {
    for (int I = 0; I < Info.actual_number_of_colors; ++I) {
      // Quantised output has one component per pixel; the colour map has the colour's own.
      const bool Rgb = Info.out_color_components == 3;
      // The colour map is ordered by component first, then by entry. A grey map has a single
      // component, which then serves for all three channels.
      const int Red = Info.colormap[0][I];
      const int Green = Rgb ? Info.colormap[1][I] : Red;
      const int Blue = Rgb ? Info.colormap[2][I] : Red;
      Table.push_back(qRgb(Red, Green, Blue));
    }
  } else if (Components == 1) {
    for (int I = 0; I < 256; ++I)
      Table.push_back(qRgb(I, I, I));
  }
  // Filled up with black to 256 entries, so that every possible pixel byte has a colour.
  while (Table.size() < 256 && Indexed)
    Table.push_back(qRgb(0, 0, 0));
  if (Indexed)
    R.Out->setColorTable(Table);
  // One row buffer from libjpeg's own pool, freed with the decompressor.
  JSAMPARRAY Row = (*Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&Info), JPOOL_IMAGE,
                                             Info.output_width * JDIMENSION(Components), 1);
  while (Info.output_scanline < Info.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const int Y = int(Info.output_scanline);
    if (jpeg_read_scanlines(&Info, Row, 1) != 1)
      break;
    uint8_t* Dst = R.Out->scanLine(Y);
    const uint8_t* Src = Row[0];
    if (Indexed) {
      // Copies the pixels alone; the image's rows may be longer because of their padding.
      std::memcpy(Dst, Src, Info.output_width);
      continue;
    }
    auto* Pixels = reinterpret_cast<QRgb*>(Dst);
    for (JDIMENSION X = 0; X < Info.output_width; ++X) {
      if (Components == 4) {
        // Adobe writes CMYK inverted: each value is already 255 - ink.
        const int K = Src[4 * X + 3];
        // With inverted values the black channel scales the others: 200 with K = 128 gives 200 *
        // 128 / 255 = 100, and K = 0 gives black.
        Pixels[X] = qRgb(Src[4 * X] * K / 255, Src[4 * X + 1] * K / 255, Src[4 * X + 2] * K / 255);
      } else {
        Pixels[X] = qRgb(Src[3 * X], Src[3 * X + 1], Src[3 * X + 2]);
      }
    }
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return true;
}

// Source must have one of the two formats named here, because EncodeJpeg passes its rows to
// libjpeg without converting them.
struct TEncodeRequest {
  const QImage* Source = nullptr;  // Format_RGB888 or Format_Grayscale8
  int Quality = 90;
  unsigned char* Buffer = nullptr;  // malloc'ed by libjpeg; the caller frees it
  unsigned long Size = 0;
};

bool EncodeJpeg(TEncodeRequest& R) {
  jpeg_compress_struct Info;
  TJpegError Error;
  Info.err = jpeg_std_error(&Error.Manager);
  Error.Manager.error_exit = ErrorExit;
  Error.Manager.output_message = OutputMessage;
  if (setjmp(Error.Jump)) {
    jpeg_destroy_compress(&Info);
    return false;
  }
  jpeg_create_compress(&Info);
  // With a null Buffer libjpeg allocates the memory itself and enlarges it as needed. Buffer and
  // Size hold the final values once jpeg_finish_compress has run.
  jpeg_mem_dest(&Info, &R.Buffer, &R.Size);
  const bool Gray = R.Source->format() == QImage::Format_Grayscale8;
  Info.image_width = JDIMENSION(R.Source->width());
  Info.image_height = JDIMENSION(R.Source->height());
  Info.input_components = Gray ? 1 : 3;
  Info.in_color_space = Gray ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, which must therefore be set before. The quality and the
  // sampling factors come after, or the defaults would overwrite them.
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, R.Quality, TRUE);
  // At the highest quality the colour planes keep full resolution: halving them blurs every
  // sharp coloured edge (chart lines and text) whatever the quality.
  if (!Gray && R.Quality >= 100)
    Info.comp_info[0].h_samp_factor = Info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    // libjpeg's row type is not const, though compression just reads the row. next_scanline
    // advances with each row written.
    JSAMPROW Row = const_cast<JSAMPROW>(R.Source->constScanLine(int(Info.next_scanline)));
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>()) {}
TJPEGImage::~TJPEGImage() = default;

int32_t TJPEGImage::Width() const { return FBitmap->Width(); }
int32_t TJPEGImage::Height() const { return FBitmap->Height(); }
bool TJPEGImage::Empty() const { return FBitmap->Empty(); }

// Takes effect at the next Compress; bytes already in FData are not encoded again.
void TJPEGImage::SetCompressionQuality(int32_t Value) { FQuality = std::clamp(Value, 1, 100); }

// Changes how the bytes are decoded, not the bytes: a loaded colour file is shown in grey but
// still saved as it was read. Turning the setting off decodes the colours again.
void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayscale)
    return;
  FGrayscale = Value;
  Decode();
  Changed();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  if (Value == FPixelFormat)
    return;
  FPixelFormat = Value;
  Decode();
  Changed();
}

// Decodes FData with the current settings into the bitmap; without data (pixels assigned from
// a bitmap) the pixels are converted in place.
void TJPEGImage::Decode() {
  if (FData.empty()) {
    if (FBitmap->Empty())
      return;
    // Grayscale takes precedence, and its result already has 8 bits per pixel.
    if (FGrayscale) {
      // Goes through real grey levels first. The table then maps each index to the same level, so
      // the palette conversion finds an exact match.
      QImage Gray = FBitmap->Impl().Readable().convertToFormat(QImage::Format_Grayscale8);
      QList<QRgb> Table;
      for (int I = 0; I < 256; ++I)
        Table.push_back(qRgb(I, I, I));
      SetBitmapImageInternal(*FBitmap,
                                  Gray.convertToFormat(QImage::Format_Indexed8, Table), pf8bit);
    } else if (FPixelFormat == jf8Bit) {
      FBitmap->SetPixelFormat(pf8bit);
    }
    return;
  }
  TDecodeRequest Request;
  QImage Image;
  Request.Data = reinterpret_cast<const uint8_t*>(FData.data());
  Request.Size = FData.size();
  Request.Gray = FGrayscale;
  Request.Quantize = FPixelFormat == jf8Bit;
  Request.Out = &Image;
  if (!DecodeJpeg(Request)) {
    // Bytes that cannot be decoded are dropped along with the picture, so the object ends up empty
    // and not half loaded. The settings stay.
    FData.clear();
    SetBitmapImageInternal(*FBitmap, QImage(), pf24bit);
    throw EInvalidGraphic(Request.TooLarge ? mvx::SImageTooLarge : mvx::SInvalidJPEG);
  }
  // Grey and quantised pictures keep their palette as pf8bit; the others are stored with 24 bits
  // per pixel.
  if (Image.format() == QImage::Format_Indexed8)
    SetBitmapImageInternal(*FBitmap, std::move(Image), pf8bit);
  else
    SetBitmapImageInternal(*FBitmap, Image.convertToFormat(QImage::Format_BGR888), pf24bit);
}

// Makes FData from the pixels in FBitmap with the current quality and grayscale settings. An empty
// bitmap gives empty data.
void TJPEGImage::Compress() {
  if (FBitmap->Empty()) {
    FData.clear();
    return;
  }
  const QImage Opaque = mvx::ConvertImage(FBitmap->Impl().Readable(), pf24bit);
  const QImage Source = Opaque.convertToFormat(FGrayscale ? QImage::Format_Grayscale8
                                                          : QImage::Format_RGB888);
  TEncodeRequest Request;
  Request.Source = &Source;
  Request.Quality = FQuality;
  const bool Done = EncodeJpeg(Request);
  if (Done)
    FData.assign(reinterpret_cast<const char*>(Request.Buffer), Request.Size);
  // Released before the failure is thrown, as the exception would otherwise leave the buffer
  // behind. It comes from malloc, hence free; a null pointer does no harm.
  std::free(Request.Buffer);
  if (!Done)
    throw EInvalidGraphic(mvx::SInvalidJPEG);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  try {
    Bytes = mvx::ReadRest(Stream, mvx::SInvalidJPEG);
  } catch (...) {
    FData.clear();
    SetBitmapImageInternal(*FBitmap, QImage(), pf24bit);
    throw;
  }
  LoadFromBytes(Bytes.data(), int64_t(Bytes.size()));
}

void TJPEGImage::LoadFromBytes(const void* Data, int64_t Size) {
  const auto* Bytes = static_cast<const uint8_t*>(Data);
  // The start-of-image marker first; libjpeg would otherwise accept less.
  if (Bytes == nullptr || Size < 4 || Bytes[0] != 0xFF || Bytes[1] != 0xD8) {
    FData.clear();
    SetBitmapImageInternal(*FBitmap, QImage(), pf24bit);
    throw EInvalidGraphic(mvx::SInvalidJPEG);
  }
  FData.assign(reinterpret_cast<const char*>(Bytes), size_t(Size));
  // If decoding throws, Decode has already emptied the object and Changed is not reached.
  Decode();
  Changed();
}

void TJPEGImage::SaveToStream(TStream& Stream) {
  if (Empty())
    return;
  // Loaded bytes are written back as they were, without another lossy encoding; Compress runs when
  // there are pixels but no bytes.
  if (FData.empty())
    Compress();
  Stream.WriteString(FData);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto Copy = std::make_unique<TJPEGImage>();
  Copy->Assign(this);
  return Copy;
}

void TJPEGImage::Assign(const TPersistent* Source) {
  if (const auto* Jpeg = dynamic_cast<const TJPEGImage*>(Source)) {
    if (Jpeg == this)
      return;
    // Takes the bytes, the settings and the decoded picture together, so the copy needs no
    // decoding of its own.
    FData = Jpeg->FData;
    FQuality = Jpeg->FQuality;
    FGrayscale = Jpeg->FGrayscale;
    FPixelFormat = Jpeg->FPixelFormat;
    FBitmap->Assign(Jpeg->FBitmap.get());
    Changed();
    return;
  }
  if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Source)) {
    // FData must be emptied first: Decode then converts the new pixels in place, where it would
    // otherwise decode the old file over them.
    FData.clear();
    SetBitmapImageInternal(*FBitmap, mvx::ConvertImage(Bitmap->Impl().Readable(), pf24bit),
                                pf24bit);
    Decode();
    // Encodes the converted pixels but does not read them back, so the picture shown is free of
    // compression loss until a changed setting decodes FData.
    Compress();
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent& Dest) const {
  // A bitmap receives the decoded picture, in whatever pixel format the current settings gave it.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Dest)) {
    Bitmap->Assign(FBitmap.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty())
    return;
  Canvas.DrawImageBits(Rect, FBitmap->ImageBits(), TRect{0, 0, Width(), Height()});
}
