// Feeds bytes to the metafile loader (EMF and placeable WMF, by content), to the loader of raw
// Windows metafile bits, plays what loaded onto a canvas that draws nothing, and writes it back
// out both ways. Needs no GUI application: loading and playback never realise a font.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/metafile/Metafile.h"

namespace {

// Takes every call and draws nothing; the state the base keeps (clip, mapping) is still run.
class TNullCanvas : public TCanvas {
public:
  void LineTo(int32_t X, int32_t Y) override { TCanvas::MoveTo(X, Y); }
  void Polyline(std::span<const TPoint>) override {}
  void Polygon(std::span<const TPoint>) override {}
  void PolyBezier(std::span<const TPoint>) override {}
  void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
  void RoundRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void Chord(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void Pie(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void FillRect(const TRect&) override {}
  void DrawFocusRect(const TRect&) override {}
  bool ExtTextOut(int32_t, int32_t, uint32_t, const TRect*, std::u16string_view, std::span<const int32_t>) override {
    return true;
  }
  void DrawImageBits(const TRect&, const TImageBits& Bits, const TRect&) override {
    // Touch every pixel so that a short pixel block shows.
    uint32_t Sum = 0;
    for (uint32_t P : Bits.Pixels)
      Sum += P;
    Checksum += Sum;
  }
  TDeviceCaps DeviceCaps() const override {
    TDeviceCaps Caps;
    Caps.Width = 640;
    Caps.Height = 480;
    return Caps;
  }
  uint32_t Checksum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  try {
    TMetafile Bits;
    Bits.LoadFromWindowsMetafileBits(Bytes, 8, 2540, 2540);
  } catch (const Exception&) {
  }
  TMetafile Metafile;
  try {
    TMemoryStream In;
    In.WriteString(Bytes);
    In.SetPosition(0);
    Metafile.LoadFromStream(In);
  } catch (const Exception&) {
    return 0;
  }
  try {
    // A fault inside a record shows when it is played; what was loaded stays usable.
    TNullCanvas Canvas;
    Canvas.StretchDraw(TRect{0, 0, 200, 150}, Metafile);
  } catch (const Exception&) {
  }
  try {
    TMemoryStream Emf;
    Metafile.SetEnhanced(true);
    Metafile.SaveToStream(Emf);
    TMemoryStream Wmf;
    Metafile.SetEnhanced(false);
    Metafile.SaveToStream(Wmf);
    Wmf.SetPosition(0);
    TMetafile Again;
    Again.LoadFromStream(Wmf);
  } catch (const Exception&) {
  }
  return 0;
}
