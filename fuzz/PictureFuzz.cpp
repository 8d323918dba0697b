// Feeds the bytes to every picture decoder: BMP files, packed and split DIBs, device-dependent
// rows, PNG, JPEG, GIF, ICO, and the picture loader that goes by the signature. Every one must
// either load or raise its error; nothing may read outside the bytes. Needs no GUI application.
// GIFs whose canvas copies would pass four million pixels are not tried (see MaxCanvasCopies).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"
#include "platform/pictures/Picture.h"

namespace {

template <typename TLoad>
void Try(TLoad Load) {
  try {
    Load();
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

void FromStream(TGraphic& Graphic, const std::string& Bytes) {
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  Graphic.LoadFromStream(Stream);
  // A picture that loaded must also save.
  TMemoryStream Out;
  Graphic.SaveToStream(Out);
}

// A GIF's canvas is copied for every frame whatever the frames hold, and a few bytes declare
// 65535 x 65535 pixels and a frame every ten bytes. Larger work runs the same code over more
// pixels; left in, it took most of the run time. A canvas of no size takes the first frame's
// extent, as the loader does; the frames are counted from above by the image separators (0x2C)
// among the bytes.
constexpr uint64_t MaxCanvasCopies = uint64_t(1) << 22;

uint64_t Get16(const uint8_t* P) { return uint64_t(P[0] | P[1] << 8); }

// The extent of the first frame (left + width by top + height), or 0 when none is found.
uint64_t FirstFrameExtent(const uint8_t* Data, size_t Size) {
  size_t At = 13;
  if (Data[10] & 0x80)
    At += size_t(3) << ((Data[10] & 7) + 1);
  while (At < Size) {
    if (Data[At] == 0x2C)
      return At + 9 <= Size ? (Get16(Data + At + 1) + Get16(Data + At + 5)) *
                                  (Get16(Data + At + 3) + Get16(Data + At + 7))
                            : 0;
    if (Data[At] != 0x21)
      return 0;
    At += 2;  // the extension's label, then its sub-blocks up to an empty one
    while (At < Size && Data[At] != 0)
      At += size_t(Data[At]) + 1;
    ++At;
  }
  return 0;
}

bool CanvasTooLarge(const uint8_t* Data, size_t Size) {
  if (Size < 13 || std::memcmp(Data, "GIF", 3) != 0)
    return false;
  const uint64_t Width = Get16(Data + 6), Height = Get16(Data + 8);
  const uint64_t Canvas = Width > 0 && Height > 0 ? Width * Height : FirstFrameExtent(Data, Size);
  const uint64_t Frames = 1 + uint64_t(std::count(Data + 13, Data + Size, uint8_t(0x2C)));
  return Canvas * Frames > MaxCanvasCopies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (CanvasTooLarge(Data, Size))
    return 0;
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  Try([&] { TBitmap B; FromStream(B, Bytes); });
  Try([&] { TBitmap B; B.LoadFromDIB(Bytes.data(), int64_t(Bytes.size())); });
  // The split form: the first 40 bytes (or fewer) as the header and table, the rest as rows.
  Try([&] {
    const size_t Info = std::min<size_t>(Size, 40 + 4 * 16);
    TBitmap B;
    B.LoadFromDIBParts(Bytes.data(), int64_t(Info), Bytes.data() + Info, int64_t(Size - Info));
  });
  // Device-dependent rows: width, height, bits and row length from the first bytes.
  Try([&] {
    if (Size < 6)
      return;
    TBitmap B;
    B.LoadFromDDB(Data[0] | (Data[1] << 8), Data[2] | (Data[3] << 8), 1, Data[4] & 0x3F, Data[5],
                  Data + 6, int64_t(Size - 6));
  });
  Try([&] { TPNGObject P; FromStream(P, Bytes); });
  Try([&] { TJPEGImage J; FromStream(J, Bytes); J.SetPixelFormat(jf8Bit); J.SetGrayscale(true); });
  Try([&] { TGIFImage G; FromStream(G, Bytes); });
  Try([&] { TIcon I; FromStream(I, Bytes); });
  Try([&] {
    TMemoryStream Stream;
    Stream.WriteString(Bytes);
    Stream.SetPosition(0);
    TPicture Picture;
    Picture.LoadFromStream(Stream);
  });
  return 0;
}
