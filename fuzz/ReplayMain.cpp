// Runs a fuzz target over files: each argument is a file, or a folder whose files are all run.
// Prints "N passed, 0 failed" when every input returned; a crash or sanitizer report fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> Files;
  for (int I = 1; I < argc; ++I) {
    std::filesystem::path Path(argv[I]);
    if (std::filesystem::is_directory(Path)) {
      for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path))
        if (Entry.is_regular_file())
          Files.push_back(Entry.path());
    } else {
      Files.push_back(Path);
    }
  }
  int Count = 0;
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    ++Count;
  }
  // An empty input is always tried too.
  LLVMFuzzerTestOneInput(nullptr, 0);
  ++Count;
  std::printf("%d passed, 0 failed\n", Count);
  return 0;
}
