// Feeds bytes to the metafile loader (EMF and placeable WMF, by content), to the loader of raw
// Windows metafile bits, and writes what loaded back out both ways, which walks every record
// through the drawing-state model. Needs no GUI application: loading never touches fonts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/metafile/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  try {
    TMemoryStream In;
    In.WriteString(Bytes);
    In.SetPosition(0);
    TMetafile Metafile;
    Metafile.LoadFromStream(In);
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
  try {
    TMetafile Bits;
    Bits.LoadFromWindowsMetafileBits(Bytes, 8, 2540, 2540);
  } catch (const Exception&) {
  }
  return 0;
}
