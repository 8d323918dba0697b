// Fuzz target for the mvc container: open the bytes as a container (password "fuzz") and read
// everything, then run the PPM block decoder over the same bytes. Every input must end in a
// result or one of the container's exceptions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/mvc/MCLStream.h"
#include "formats/mvc/PPMCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TMemoryStream Bytes;
    Bytes.WriteBuffer(Data, int64_t(Size));
    Bytes.Seek(0, soBeginning);
    TMCLStream Stream(&Bytes, false, "fuzz", 0, 0);
    std::vector<uint8_t> Buffer(65536);
    while (Stream.Read(Buffer.data(), int64_t(Buffer.size())) > 0) {
    }
  } catch (const Exception&) {
  }
  std::vector<uint8_t> Output(65536);
  mvx::ppm::UnpackPPM(Data, int64_t(Size), Output.data(), int64_t(Output.size()));
  return 0;
}
