/*
 * Makes the red picture by painting a bitmap, encoding it as PNG into a memory stream and copying
 * the bytes out; a second helper spells bytes as hex text.
 */
#include "tests/formats/rtf/TestPictures.h"

#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::test {

std::string PngBytes(int32_t Width, int32_t Height) {
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Width, Height);
  Bitmap.Canvas().Brush().SetColor(clRed);
  Bitmap.Canvas().FillRect(TRect{0, 0, Width, Height});
  TPNGObject Png;
  Png.Assign(&Bitmap);
  TMemoryStream Stream;
  Png.SaveToStream(Stream);
  std::string Bytes(size_t(Stream.Size()), '\0');
  // Saving moved the position to the end, so without this rewind the read would find no bytes.
  Stream.SetPosition(0);
  Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  return Bytes;
}

std::string HexDigits(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Out;
  for (char C : Bytes) {
    // A plain char may be signed; without the cast a byte such as 0x89 could give a negative index
    // instead of 8 and then 9.
    Out += Digits[uint8_t(C) >> 4];
    Out += Digits[uint8_t(C) & 15];
  }
  return Out;
}

}  // namespace mvx::test
