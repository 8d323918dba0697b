/*
 * Turns pictures into PDF image objects. The constructors check the input and compress it straight
 * away into FData as Flate, CCITT or JPEG data, handing over to one another where a format needs
 * bits instead of a bitmap or the reverse. Save then writes the dictionary and the data once and
 * empties the buffer. JPEG data goes through ReadJpegFrame, whose component count decides between
 * gray and RGB.
 */
#include "pdf/PDFImage.h"

#include <algorithm>

#include "pdf/CompressionStream.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace {

constexpr const char* SInvalidImageData = "Invalid image data";
constexpr const char* SInvalidImageKind = "Unknown image compression";

void CheckSize(int32_t Width, int32_t Height) {
  if (Width < 1 || Height < 1)
    throw TPDFException(SInvalidImageData);
}

}  // namespace

TPDFImage::TPDFImage(const TImageBits& Bits, TPDFDocument* Document, uint8_t Kind)
    : FKind(Kind), FWidth(Bits.Width), FHeight(Bits.Height) {
  (void)Document;
  CheckSize(Bits.Width, Bits.Height);
  // The product is taken in 64 bits because, for example, 65536 by 65536 pixels does not fit in
  // 32.
  if (int64_t(Bits.Pixels.size()) != int64_t(Bits.Width) * Bits.Height)
    throw TPDFException(SInvalidImageData);
  switch (Kind) {
  case ikFlate: {
    // Rows top first, each pixel as red, green, blue, without any row padding.
    TCompressionStream Deflate(FData);
    std::string Row(size_t(Bits.Width) * 3, '\0');
    for (int32_t Y = 0; Y < Bits.Height; ++Y) {
      for (int32_t X = 0; X < Bits.Width; ++X) {
        const uint32_t P = Bits.Pixel(X, Y);
        // Red is the high byte of a pixel here, unlike in TColor: 0xFF8000 becomes the bytes FF 80
        // 00.
        Row[size_t(X) * 3] = char((P >> 16) & 0xFF);
        Row[size_t(X) * 3 + 1] = char((P >> 8) & 0xFF);
        Row[size_t(X) * 3 + 2] = char(P & 0xFF);
      }
      Deflate.WriteString(Row);
    }
    Deflate.Finish();
    break;
  }
  case ikCCITT:
    FBitsPerComponent = 1;
    mvx::CCITTCompressBits(Bits, FData);
    break;
  case ikJPEG: {
    TBitmap Bitmap;
    Bitmap.SetImageBits(Bits);
    TPDFImage Coded(Bitmap, Document, ikJPEG);
    FGrayscale = Coded.FGrayscale;
    FData.WriteBuffer(Coded.FData.Memory(), Coded.FData.Size());
    break;
  }
  default:
    throw TPDFException(SInvalidImageKind);
  }
}

TPDFImage::TPDFImage(const std::string& JpegFile, TPDFDocument* Document) : FKind(ikJPEG) {
  (void)Document;
  int32_t Components = 0;
  // Only one or three components are accepted, as Save can name only DeviceGray or DeviceRGB. The
  // file's bytes are then kept as they are, without recompression.
  if (!mvx::ReadJpegFrame(JpegFile, FWidth, FHeight, Components) ||
      (Components != 1 && Components != 3))
    throw TPDFException(mvx::SInvalidJpegData);
  FGrayscale = Components == 1;
  FData.WriteString(JpegFile);
}

TPDFImage::TPDFImage(const TMonoBits& Bits, TPDFDocument* Document)
    : FKind(ikCCITT), FWidth(Bits.Width), FHeight(Bits.Height), FBitsPerComponent(1) {
  (void)Document;
  CheckSize(Bits.Width, Bits.Height);
  // Rows are packed eight pixels to a byte and rounded up, so 10 pixels need (10 + 7) / 8 = 2
  // bytes. Longer rows are allowed.
  if (int64_t(Bits.RowBytes) < (int64_t(Bits.Width) + 7) / 8 ||
      int64_t(Bits.Rows.size()) < int64_t(Bits.RowBytes) * Bits.Height)
    throw TPDFException(SInvalidImageData);
  mvx::CCITTCompressMono(Bits, FData);
}

TPDFImage::TPDFImage(const TBitmap& Bitmap, TPDFDocument* Document, uint8_t Kind) : FKind(Kind) {
  CheckSize(Bitmap.Width(), Bitmap.Height());
  FWidth = Bitmap.Width();
  FHeight = Bitmap.Height();
  switch (Kind) {
  case ikJPEG: {
    TJPEGImage Jpeg;
    // Without a document to ask, the quality is 80.
    Jpeg.SetCompressionQuality(Document ? Document->JPEGQuality() : 80);
    Jpeg.Assign(&Bitmap);
    int32_t Width = 0, Height = 0, Components = 0;
    if (!mvx::ReadJpegFrame(Jpeg.Data(), Width, Height, Components))
      throw TPDFException(mvx::SInvalidJpegData);
    FGrayscale = Components == 1;
    FData.WriteString(Jpeg.Data());
    return;
  }
  case ikCCITT:
    FBitsPerComponent = 1;
    if (Bitmap.PixelFormat() == pf1bit) {
      TMonoBits Mono;
      Mono.Width = FWidth;
      Mono.Height = FHeight;
      // Only the bytes that hold pixels are copied from each scan line, so the rows end up packed
      // without padding.
      Mono.RowBytes = (FWidth + 7) / 8;
      Mono.Rows.resize(size_t(Mono.RowBytes) * size_t(FHeight));
      for (int32_t Y = 0; Y < FHeight; ++Y) {
        const auto* Row = static_cast<const uint8_t*>(Bitmap.ScanLine(Y));
        std::copy(Row, Row + Mono.RowBytes, Mono.Rows.begin() + int64_t(Y) * Mono.RowBytes);
      }
      const std::vector<TColor> Palette = Bitmap.PaletteColors();
      if (Palette.size() >= 2) {
        Mono.Palette[0] = Palette[0];
        Mono.Palette[1] = Palette[1];
      }
      mvx::CCITTCompressMono(Mono, FData);
    } else {
      mvx::CCITTCompressBits(Bitmap.ImageBits(), FData);
    }
    return;
  case ikFlate: {
    TPDFImage Coded(Bitmap.ImageBits(), Document, ikFlate);
    FData.WriteBuffer(Coded.FData.Memory(), Coded.FData.Size());
    return;
  }
  default:
    throw TPDFException(SInvalidImageKind);
  }
}

void TPDFImage::Save(TPDFDocument& Document) {
  // An image used in several places is written once; after that FData is empty and must not be
  // written again.
  if (FWritten)
    return;
  Document.StartObject(FObjectNumber);
  Document.WriteText("/Type /XObject");
  Document.WriteText("/Subtype /Image");
  Document.WriteText(IsGray() ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
  Document.WriteText("/BitsPerComponent " + std::to_string(FBitsPerComponent));
  Document.WriteText("/Width " + std::to_string(FWidth));
  Document.WriteText("/Height " + std::to_string(FHeight));
  switch (FKind) {
  case ikJPEG:
    Document.WriteText("/Filter /DCTDecode");
    break;
  case ikCCITT:
    Document.WriteText("/Filter [/CCITTFaxDecode]");
    break;
  default:
    Document.WriteText("/Filter /FlateDecode");
  }
  // The length is written before EncryptStream runs, so encryption must leave the size of FData
  // unchanged.
  Document.WriteText("/Length " + std::to_string(FData.Size()));
  // /K -1 means pure two-dimensional (Group 4) coding. The parameters stand in an array because
  // the filter does.
  if (FKind == ikCCITT)
    Document.WriteText("/DecodeParms [<</K -1 /Columns " + std::to_string(FWidth) + " /Rows " +
                       std::to_string(FHeight) + ">>]");
  Document.CloseDictionary();
  Document.BeginStream();
  Document.EncryptStream(FData, FObjectNumber);
  Document.WriteBytes(FData.Memory(), FData.Size());
  Document.EndStream();
  Document.CloseObject();
  FData.Clear();
  FWritten = true;
}

TPDFImage& TPDFImages::Add(std::unique_ptr<TPDFImage> Image) {
  // Names count up from Im0 and stay unique because the size is read before the image is added.
  // The returned reference survives growth of the list, which holds pointers.
  Image->SetName("Im" + std::to_string(FImages.size()));
  FImages.push_back(std::move(Image));
  return *FImages.back();
}

bool mvx::ReadJpegFrame(const std::string& JpegFile, int32_t& Width, int32_t& Height,
                        int32_t& Components) {
  const auto* Bytes = reinterpret_cast<const uint8_t*>(JpegFile.data());
  const size_t Size = JpegFile.size();
  if (Size < 4 || Bytes[0] != 0xFF || Bytes[1] != 0xD8)
    return false;
  size_t Pos = 2;
  while (Pos + 4 <= Size) {
    if (Bytes[Pos] != 0xFF)
      return false;
    const uint8_t Marker = Bytes[Pos + 1];
    if (Marker == 0xFF) {  // fill byte
      ++Pos;
      continue;
    }
    if (Marker == 0xD9 || Marker == 0xDA)  // end of image, start of scan: no frame before
      return false;
    // These markers stand alone, with no length after them.
    if ((Marker >= 0xD0 && Marker <= 0xD7) || Marker == 0x01) {
      Pos += 2;
      continue;
    }
    // The length is high byte first and counts its own two bytes but not the marker, hence the
    // step of 2 + Length below.
    const size_t Length = size_t(Bytes[Pos + 2]) << 8 | Bytes[Pos + 3];
    if (Length < 2 || Length > Size - Pos - 2)
      return false;
    // C4, C8 and CC lie in the frame range but do not start a frame.
    const bool Frame =
        Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
    if (Frame) {
      if (Length < 8)
        return false;
      const uint8_t* F = Bytes + Pos + 4;
      // F[0] is the sample precision. Bytes 01 E0 02 80 after it give height 480 and width 640.
      Height = int32_t(F[1]) << 8 | F[2];
      Width = int32_t(F[3]) << 8 | F[4];
      Components = F[5];
      return Width > 0 && Height > 0;
    }
    Pos += 2 + Length;
  }
  return false;
}
