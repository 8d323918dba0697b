// Image XObjects: TPDFImage codes a picture once when it is added (Flate RGB, JPEG or CCITT
// Group 4) and writes it as an image object when a page first shows it; TPDFImages is the
// document's list of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/Types.h"
#include "platform/graphics/Graphic.h"

class TBitmap;
class TPDFDocument;

// A 1-bit picture: rows packed most significant bit first, top row first, each row RowBytes
// long, and the two palette colours the bit values stand for.
struct TMonoBits {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t RowBytes = 0;
  std::vector<uint8_t> Rows;
  TColor Palette[2] = {0x000000, 0xFFFFFF};  // entry 0 black, entry 1 white, as a DIB has them
};

enum : uint8_t { ikFlate = 0, ikJPEG = 1, ikCCITT = 4 };

class TPDFImage {
public:
  // Codes Bits at once (kind 0: Flate RGB; kind 1: JPEG; kind 4: Group 4 with dark pixels
  // black). Other kinds raise TPDFException "Unknown image compression".
  TPDFImage(const TImageBits& Bits, TPDFDocument* Document, uint8_t Kind);
  // Codes a bitmap at once: kind 0 Flate RGB; kind 1 JPEG at the document's JPEGQuality (80
  // without a document); kind 4 Group 4, a 1-bit bitmap with its palette honoured.
  TPDFImage(const TBitmap& Bitmap, TPDFDocument* Document, uint8_t Kind);
  // Kind 1 from a finished JPEG file; raises TPDFException "Invalid JPEG data" when the file
  // has no frame header to take the size and components from.
  TPDFImage(const std::string& JpegFile, TPDFDocument* Document);
  // Kind 4 from a 1-bit picture.
  TPDFImage(const TMonoBits& Bits, TPDFDocument* Document);

  // Writes the image object unless it was written already.
  void Save(TPDFDocument& Document);

  uint8_t Kind() const { return FKind; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t ObjectNumber() const { return FObjectNumber; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t BitsPerComponent() const { return FBitsPerComponent; }
  bool Grayscale() const { return FGrayscale; }
  bool Written() const { return FWritten; }
  bool IsGray() const { return FBitsPerComponent == 1 || FGrayscale; }
  const TMemoryStream& Data() const { return FData; }

private:
  uint8_t FKind = ikFlate;
  std::string FName;
  int32_t FObjectNumber = -1;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FBitsPerComponent = 8;
  bool FGrayscale = false;
  bool FWritten = false;
  TMemoryStream FData;
};

class TPDFImages {
public:
  // Appends the image and names it "Im" + its index.
  TPDFImage& Add(std::unique_ptr<TPDFImage> Image);
  int32_t Count() const { return int32_t(FImages.size()); }
  TPDFImage& Image(int32_t Index) const { return *FImages.at(size_t(Index)); }
  void Clear() { FImages.clear(); }

private:
  std::vector<std::unique_ptr<TPDFImage>> FImages;
};

namespace mvx {
inline constexpr const char* SInvalidJpegData = "Invalid JPEG data";

// CCITT Group 4 (ITU-T T.6) coding of packed 1-bit rows in which a set bit is black. Rows follow
// without EOL codes or byte alignment; the block ends with two EOL codes; the last byte is
// filled with zero bits.
void CCITTG4Compress(const uint8_t* Rows, int64_t RowBytes, int32_t Width, int32_t Height,
                     TStream& Target);
// A 1-bit picture with its palette: a bit is coded black when its palette colour is dark.
void CCITTCompressMono(const TMonoBits& Bits, TStream& Target);
// A picture of any colours: pixels darker than the middle grey are coded black.
void CCITTCompressBits(const TImageBits& Bits, TStream& Target);

// The size and colour components of a JPEG file from its first frame header; false when the
// file has none within its bytes.
bool ReadJpegFrame(const std::string& JpegFile, int32_t& Width, int32_t& Height,
                   int32_t& Components);
}  // namespace mvx
