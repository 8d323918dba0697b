// Broken picture data: every decoder fails with its message, leaves the picture empty, and
// (under the sanitizers) reads nothing outside the bytes it was given.
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/PictureErrors.h"

#include "PictureTestHelpers.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

#include <zlib.h>

#include <gtest/gtest.h>

using namespace mvx::test;

namespace {

// Low byte first, as BMP, ICO and GIF store numbers. The braces build the string from single
// characters, so zero bytes are kept.
std::string U16(uint32_t V) { return {char(V & 0xFF), char((V >> 8) & 0xFF)}; }
std::string U32(uint32_t V) { return U16(V & 0xFFFF) + U16(V >> 16); }
// High byte first, the order PNG uses for its sizes and checksums.
std::string B32(uint32_t V) {
  return {char(V >> 24), char((V >> 16) & 0xFF), char((V >> 8) & 0xFF), char(V & 0xFF)};
}

// A BMP: file header (offset as given, 0 = right after the table), info header, colour table of
// Colors entries, Pixels bytes of rows.
std::string Bmp(int32_t Width, int32_t Height, uint16_t Bits, uint32_t Compression,
                uint32_t ColorsUsed, int Colors, size_t PixelBytes, uint32_t Offset = 0,
                uint32_t HeaderSize = 40) {
  // These fields always fill 40 bytes, whatever HeaderSize claims. ColorsUsed is likewise only the
  // claimed count, while Colors is the number of entries really written, so a case can make the
  // two disagree.
  std::string Info = U32(HeaderSize) + U32(uint32_t(Width)) + U32(uint32_t(Height)) + U16(1) +
                     U16(Bits) + U32(Compression) + U32(0) + U32(0) + U32(0) + U32(ColorsUsed) +
                     U32(0);
  std::string Body = Info + std::string(size_t(Colors) * 4, '\x7F') + std::string(PixelBytes, '\x55');
  // With Offset 0 the true position is worked out: four colours give 14 + 40 + 16 = 70. Any other
  // value is written as it is, even if it points into the header or past the end.
  const uint32_t Pixels = Offset ? Offset : uint32_t(14 + Info.size() + size_t(Colors) * 4);
  return "BM" + U32(uint32_t(14 + Body.size())) + U32(0) + U32(Pixels) + Body;
}

// The length counts the data alone, while the checksum covers the type and the data. Chunks built
// here are well formed, so a case is broken only where it means to be.
std::string PngChunk(const std::string& Type, const std::string& Data) {
  std::string TypeAndData = Type + Data;
  const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(TypeAndData.data()),
                          uInt(TypeAndData.size()));
  return B32(uint32_t(Data.size())) + TypeAndData + B32(uint32_t(Crc));
}
const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);
// The string of five bytes needs its explicit length, since a plain literal would end at the first
// zero. The whole header takes 33 bytes, with the width at 16 and the height at 20.
std::string PngHeader(uint32_t W, uint32_t H) {
  return PngSignature + PngChunk("IHDR", B32(W) + B32(H) + std::string("\x08\x02\x00\x00\x00", 5));
}

// SOI, a baseline frame header of W x H with one component, and a scan header.
std::string JpegHeader(uint16_t W, uint16_t H) {
  // The frame header stores the height before the width, high byte first. Its length field, 11,
  // counts itself and everything after it but not the marker.
  std::string Sof = std::string("\xFF\xC0\x00\x0B\x08", 5) + char(H >> 8) + char(H & 0xFF) +
                    char(W >> 8) + char(W & 0xFF) + std::string("\x01\x01\x11\x00", 4);
  std::string Sos("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  return std::string("\xFF\xD8", 2) + Sof + Sos;
}

std::string GifHeader(uint16_t W, uint16_t H) {
  // The 0x80 announces a colour table of two entries, which the six zero bytes supply.
  return "GIF89a" + U16(W) + U16(H) + std::string("\x80\x00\x00", 3) + std::string(6, '\0');
}
std::string GifImage(uint16_t W, uint16_t H) {
  // One frame at (0, 0) and the closing semicolon. The first 12 bytes end just after the length of
  // the first data block, which is where the "frame cut short" case cuts.
  return "," + U16(0) + U16(0) + U16(W) + U16(H) + std::string("\x00\x02\x02\x44\x01\x00;", 8);
}

// Writes one entry whatever Count says, so a larger Count promises entries that are not there. The
// result is 6 + 16 = 22 bytes long, hence the offset 22 for image data that follows directly.
std::string IcoDirectory(uint16_t Count, uint32_t Length, uint32_t Offset) {
  return U16(0) + U16(1) + U16(Count) + std::string("\x10\x10\x00\x00", 4) + U16(1) + U16(32) +
         U32(Length) + U32(Offset);
}

// ClassName is what CreateGraphic is asked for, and Message is the exact text the exception must
// carry.
struct TBadCase {
  const char* Name;
  const char* ClassName;
  std::string Bytes;
  const char* Message;
};

std::vector<TBadCase> BadCases() {
  using namespace mvx;
  // A row of three 24-bit pixels takes 9 bytes, padded to 12, so two rows need 24. Cutting the
  // file at 30 leaves the 14-byte file header and 16 bytes of the info header.
  const std::string GoodBmp = Bmp(3, 2, 24, 0, 0, 0, 2 * 12);
  // The huge pictures come with hardly any data and still expect SImageTooLarge, so a decoder has
  // to check the dimensions before it misses the pixels. The same JPEG header gives SInvalidJPEG
  // at 8 x 8 and SImageTooLarge at 60000 x 60000. Sums must not wrap either: an icon length of
  // 0xFFFFFFFF plus offset 22 is 21 in 32 bits, which would look as if it fitted. A broken PNG
  // inside an icon is reported as a bad icon.
  return {
      {"bmp: empty", "TBitmap", "", SInvalidBitmap},
      {"bmp: truncated file header", "TBitmap", "BM\x10\0\0\0", SInvalidBitmap},
      {"bmp: truncated info header", "TBitmap", GoodBmp.substr(0, 30), SInvalidBitmap},
      {"bmp: header size past the data", "TBitmap", Bmp(3, 2, 24, 0, 0, 0, 24, 0, 900), SInvalidBitmap},
      {"bmp: huge dimensions", "TBitmap", Bmp(100000, 100000, 24, 0, 0, 0, 16), SImageTooLarge},
      {"bmp: negative width", "TBitmap", Bmp(-3, 2, 24, 0, 0, 0, 24), SInvalidBitmap},
      {"bmp: most negative height", "TBitmap", Bmp(3, INT32_MIN, 24, 0, 0, 0, 24), SInvalidBitmap},
      {"bmp: palette count beyond the data", "TBitmap", Bmp(3, 2, 8, 0, 200, 4, 8), SInvalidBitmap},
      {"bmp: palette count beyond 256", "TBitmap", Bmp(3, 2, 8, 0, 0x10000, 0, 8), SInvalidBitmap},
      {"bmp: pixel offset past the end", "TBitmap", Bmp(3, 2, 24, 0, 0, 0, 24, 0x7FFFFFFF), SInvalidBitmap},
      {"bmp: pixel offset inside the header", "TBitmap", Bmp(3, 2, 24, 0, 0, 0, 24, 20), SInvalidBitmap},
      {"bmp: rows cut short", "TBitmap", Bmp(3, 2, 24, 0, 0, 0, 23), SInvalidBitmap},
      {"bmp: row size overflowing 32 bits", "TBitmap", Bmp(0x7FFFFFFF, 1, 32, 0, 0, 0, 16), SImageTooLarge},
      {"bmp: bit count 7", "TBitmap", Bmp(3, 2, 7, 0, 0, 0, 24), SInvalidBitmap},
      {"bmp: top-down run lengths", "TBitmap", Bmp(3, -2, 8, 1, 0, 256, 8), SInvalidBitmap},
      {"bmp: embedded png", "TBitmap", Bmp(3, 2, 0, 5, 0, 0, 24), SInvalidBitmap},
      {"bmp: bit fields without masks", "TBitmap", Bmp(3, 2, 32, 3, 0, 0, 0), SInvalidBitmap},
      {"png: signature only", "TPNGObject", PngSignature, SInvalidPNG},
      {"png: truncated header chunk", "TPNGObject", PngHeader(4, 4).substr(0, 20), SInvalidPNG},
      {"png: bad header checksum", "TPNGObject", PngHeader(4, 4).replace(20, 1, "\x07"), SInvalidPNG},
      {"png: no image data", "TPNGObject", PngHeader(4, 4) + PngChunk("IEND", ""), SInvalidPNG},
      {"png: huge dimensions", "TPNGObject", PngHeader(100000, 100000) + PngChunk("IDAT", "x") + PngChunk("IEND", ""), SImageTooLarge},
      {"jpeg: start marker only", "TJPEGImage", std::string("\xFF\xD8\xFF\xD9", 4), SInvalidJPEG},
      {"jpeg: not a jpeg", "TJPEGImage", "JFIF but not really", SInvalidJPEG},
      {"jpeg: headers without tables or data", "TJPEGImage", JpegHeader(8, 8), SInvalidJPEG},
      {"jpeg: huge dimensions", "TJPEGImage", JpegHeader(60000, 60000), SImageTooLarge},
      {"gif: header only", "TGIFImage", "GIF89a", SInvalidGIF},
      {"gif: screen without frames", "TGIFImage", GifHeader(4, 4) + ";", SInvalidGIF},
      {"gif: huge screen", "TGIFImage", GifHeader(40000, 40000) + GifImage(2, 2), SImageTooLarge},
      {"gif: frame cut short", "TGIFImage", GifHeader(4, 4) + GifImage(4, 4).substr(0, 12), SInvalidGIF},
      {"ico: empty directory", "TIcon", U16(0) + U16(1) + U16(0), SInvalidIcon},
      {"ico: more entries than data", "TIcon", IcoDirectory(5, 40, 22), SInvalidIcon},
      {"ico: image past the end", "TIcon", IcoDirectory(1, 40, 0x7FFFFFF0), SInvalidIcon},
      {"ico: image length past the end", "TIcon", IcoDirectory(1, 0xFFFFFFFF, 22) + std::string(40, '\0'), SInvalidIcon},
      {"ico: odd image height", "TIcon",
       IcoDirectory(1, 40 + 64, 22) + U32(40) + U32(4) + U32(3) + U16(1) + U16(32) + std::string(24, '\0') + std::string(64, '\0'),
       SInvalidIcon},
      {"ico: broken png inside", "TIcon", IcoDirectory(1, 8, 22) + PngSignature, SInvalidIcon},
  };
}

}  // namespace

TEST(MalformedPictures, FailCleanlyAndLeaveThePictureEmpty) {
  for (const TBadCase& Case : BadCases()) {
    SCOPED_TRACE(Case.Name);
    std::unique_ptr<TGraphic> Graphic = CreateGraphic(Case.ClassName);
    // A class name the factory does not know ends the test here, before the pointer is used.
    ASSERT_TRUE(Graphic);
    TMemoryStream Stream;
    FillStream(Stream, Case.Bytes);
    try {
      Graphic->LoadFromStream(Stream);
      // Reached only if loading threw nothing. The clause for EInvalidGraphic stands before the
      // general one, so any other exception is reported with its text and the remaining cases
      // still run.
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& Error) {
      EXPECT_EQ(Error.Message(), Case.Message);
    } catch (const Exception& Error) {
      ADD_FAILURE() << "other error: " << Error.Message();
    }
    // Checked after the exception: a decoder that had already set a size or some rows must not
    // leave them behind.
    EXPECT_TRUE(Graphic->Empty());
    EXPECT_EQ(Graphic->Width(), 0);
  }
}

TEST(MalformedPictures, BadDibsFromClipboardAndMetafileRecordsFail) {
  TBitmap Bitmap(2, 2, pf24bit);
  // Saved before the first failure, because that failure empties Bitmap. Only 20 of its bytes are
  // passed below, half of the 40-byte header.
  const std::string Dib = Bitmap.SaveToDIB();
  // Header claims 8 bits with a 256-entry table; only the header is given.
  EXPECT_THROW(Bitmap.LoadFromDIB(Dib.data(), 20), EInvalidGraphic);
  // The bitmap held a 2 x 2 picture before the call, so a failed load must also clear old content.
  EXPECT_TRUE(Bitmap.Empty());
  // Taken from a fresh bitmap, since Bitmap is empty by now.
  const std::string Good = TBitmap(2, 2, pf24bit).SaveToDIB();
  // The split form: header, then fewer pixel bytes than the rows need.
  EXPECT_THROW(Bitmap.LoadFromDIBParts(Good.data(), 40, Good.data() + 40, 8), EInvalidGraphic);
  // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need exactly 16; the 8 bytes given
  // above were one row. It also shows that a bitmap can be loaded again after a failure.
  Bitmap.LoadFromDIBParts(Good.data(), 40, Good.data() + 40, 16);
  EXPECT_EQ(Bitmap.Width(), 2);
  // No data at all has to end in the same exception, without the null pointer being read.
  EXPECT_THROW(Bitmap.LoadFromDIB(nullptr, 0), EInvalidGraphic);
}
