// mvx-doc: dumps and converts documents. A developer utility, not part of the user's program.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: mvx-doc dump FILE\n"
      "       mvx-doc convert IN OUT [--password P] [--compression N] [--codepage N]\n"
      "\n"
      "No document format is available in this build yet.");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.empty() || Args[0] == "--help" || Args[0] == "-h") {
    PrintUsage();
    return 0;
  }
  std::fprintf(stderr, "mvx-doc: unknown command '%s'\n", Args[0].c_str());
  PrintUsage();
  return 2;
}
