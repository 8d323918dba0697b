// Font files are outside data: parsing any bytes as a face (and as each member of a
// collection) and asking it everything measuring and embedding ask must never crash.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/SfntFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  auto Bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(Data), Size);
  for (int32_t Face = 0; Face < 3; ++Face) {
    auto Parsed = mvx::TSfntFace::Parse(Bytes, Face);
    if (!Parsed)
      continue;
    std::string Standalone = Parsed->StandaloneData();
    auto Again = mvx::TSfntFace::Parse(std::make_shared<const std::string>(Standalone), 0);
    (void)Again;
    for (char32_t C : {U'A', U'z', U' ', U'\u00E9', U'\uF041', U'\U0001F600'}) {
      uint32_t Glyph = Parsed->GlyphIndex(C);
      (void)Parsed->AdvanceWidth(Glyph);
      (void)Parsed->LeftSideBearing(Glyph);
      int16_t XMin, XMax;
      (void)Parsed->GlyphXBounds(Glyph, XMin, XMax);
    }
    for (uint32_t Glyph = 0; Glyph < Parsed->GlyphCount() && Glyph < 64; ++Glyph) {
      int16_t XMin, XMax;
      (void)Parsed->GlyphXBounds(Glyph, XMin, XMax);
    }
    (void)Parsed->Name(1);
    (void)Parsed->Name(4);
  }
  return 0;
}
