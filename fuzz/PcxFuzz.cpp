// Reads the input as a PCX file and as a DCX file; damage must end in the picture error. A
// picture that decodes is written again and read back, which must give the same pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QImage>

#include "platform/Exception.h"
#include "platform/pictures/Pcx.h"

namespace {

void MustRoundTrip(const QImage& Image) {
  const QImage Want = Image.convertToFormat(QImage::Format_ARGB32);
  QImage Back;
  try {
    Back = mvx::DecodePcx(mvx::EncodePcx(Image)).convertToFormat(QImage::Format_ARGB32);
  } catch (const EInvalidGraphic&) {
    std::abort();  // what we write we must read
  }
  // Opaque pictures are written without alpha; compare the colours the file holds.
  if (!Image.hasAlphaChannel())
    Back = Back.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
  if (Back.size() != Want.size())
    std::abort();
  for (int Y = 0; Y < Want.height(); ++Y)
    for (int X = 0; X < Want.width(); ++X)
      if (Back.pixel(X, Y) != Want.pixel(X, Y))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  try {
    int Dpi = 0;
    MustRoundTrip(mvx::DecodePcx(Bytes, &Dpi));
  } catch (const EInvalidGraphic&) {
  }
  try {
    // Few pages, so that a run spends its time on the pages' coding, not on copies.
    for (const QImage& Page : mvx::DecodeDcx(Bytes, 4))
      MustRoundTrip(Page);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
