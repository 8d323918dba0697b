// Reads the input as a TrueType font file and writes its subset for the codes 32 to 255, the
// way the PDF writer embeds a font; any damage must end in the subsetter's own exception.
#include <cstdint>
#include <string>

#include "pdf/TrueTypeFile.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream Source;
  Source.WriteBuffer(Data, int64_t(Size));
  Source.SetPosition(0);
  TTrueTypeFile Font;
  try {
    Font.LoadFromStream(Source);
    for (uint16_t Code = 32; Code < 256; ++Code)
      Font.MarkCharacter(Code);
    Font.MarkCharacter(0x20AC);
    TMemoryStream Target;
    Font.SaveToStream(Source, Target);
  } catch (const ETrueTypeFile&) {
  }
  return 0;
}
