// mvc_ppm_tool: the container's PPM block coder on standard input and output.
//
//   mvc_ppm_tool [--type 3|4|6] [--order N --memory MB]   < raw bytes   > packed block
//   mvc_ppm_tool -d --size N                              < packed block > raw bytes
//
// Packing: --type picks the container's settings (3: order 5 and 25 MiB, the default;
// 4: order 13 and 100 MiB; 6: order 2 and 10 MiB); --order (2 to 16) and --memory (1 to 256)
// set them directly. The output is the whole block as the container stores it: the 4-byte
// header word, then the coded bytes.
// Unpacking (-d): the order and memory come from the block's header word; --size is the
// expected number of bytes (the block's stored unpacked size; output beyond it fails).
// Exit status 0 on success, 1 when the coder refuses, 2 on bad arguments.
// tests/data/mvc/ppm holds inputs (NAME.bin) with the blocks this tool makes of them
// (NAME.typeT.ppm for --type T, NAME.orderO-Mmb.ppm for --order O --memory M).
//
// The test suite globs every source of this folder, so the program's body is compiled only
// into the tool's own target (which defines MVX_PPM_TOOL_MAIN).
#ifdef MVX_PPM_TOOL_MAIN
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/mvc/PPMCoder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mvc_ppm_tool [--type 3|4|6] [--order N --memory MB] < in > out\n"
               "       mvc_ppm_tool -d --size N < in > out\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool Unpack = false;
  long Order = 5, Memory = 25, Size = -1;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    auto Value = [&](long& Target) {
      if (I + 1 >= argc)
        return false;
      char* End = nullptr;
      Target = std::strtol(argv[++I], &End, 10);
      return End && *End == 0;
    };
    if (Arg == "-d") {
      Unpack = true;
    } else if (Arg == "--type") {
      long Type = 0;
      if (!Value(Type))
        return Usage();
      if (Type == 3) {
        Order = 5, Memory = 25;
      } else if (Type == 4) {
        Order = 13, Memory = 100;
      } else if (Type == 6) {
        Order = 2, Memory = 10;
      } else {
        return Usage();
      }
    } else if (Arg == "--order") {
      if (!Value(Order) || Order < 2 || Order > 16)
        return Usage();
    } else if (Arg == "--memory") {
      if (!Value(Memory) || Memory < 1 || Memory > 256)
        return Usage();
    } else if (Arg == "--size") {
      if (!Value(Size) || Size < 0)
        return Usage();
    } else {
      return Usage();
    }
  }
  std::freopen(nullptr, "rb", stdin);
  std::freopen(nullptr, "wb", stdout);
  const std::vector<uint8_t> Input((std::istreambuf_iterator<char>(std::cin)),
                                   std::istreambuf_iterator<char>());
  if (Unpack) {
    if (Size < 0)
      return Usage();
    std::vector<uint8_t> Output(size_t(Size) + 1);
    const int64_t Count =
        mvx::ppm::UnpackPPM(Input.data(), int64_t(Input.size()), Output.data(), Size);
    if (Count == 0 && Size != 0)
      return 1;
    std::fwrite(Output.data(), 1, size_t(Count), stdout);
    return 0;
  }
  std::vector<uint8_t> Output;
  if (mvx::ppm::PackPPM(Input.data(), int64_t(Input.size()), Output, uint32_t(Order),
                        uint32_t(Memory)) == 0)
    return 1;
  std::fwrite(Output.data(), 1, Output.size(), stdout);
  return 0;
}

#endif  // MVX_PPM_TOOL_MAIN
