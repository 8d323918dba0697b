// Opens the input as an e-book and reads its text; any damage must end in the readers' own
// exceptions. The input is also compressed and decompressed, which must give it back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/palm/DocFile.h"
#include "formats/palm/PalmDocCompression.h"

namespace {
// The readers work on files, so each input goes through one temporary file.
class TInputFile {
public:
  TInputFile(const uint8_t* Data, size_t Size) {
    char Pattern[] = "/tmp/mvx-fuzz-palm-XXXXXX";
    const int Handle = mkstemp(Pattern);
    if (Handle < 0)
      std::abort();
    FName = Pattern;
    size_t Done = 0;
    while (Done < Size) {
      const ssize_t N = write(Handle, Data + Done, Size - Done);
      if (N <= 0)
        std::abort();
      Done += size_t(N);
    }
    close(Handle);
  }
  ~TInputFile() { unlink(FName.c_str()); }
  const std::string& Name() const { return FName; }

private:
  std::string FName;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  std::string Text;
  mvx::palm::DecompressText(Bytes, Text);
  if (Size <= 4096) {
    std::string Back;
    if (!mvx::palm::DecompressText(mvx::palm::CompressText(Bytes), Back) || Back != Bytes)
      std::abort();
  }

  TInputFile File(Data, Size);
  try {
    TDocFile Book(File.Name());
    Book.GetText();
  } catch (const Exception&) {
    // Damaged books are reported, never read past their end.
  }
  return 0;
}
