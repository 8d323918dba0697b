/*
 * Takes the extension by the rules of std::filesystem::path, so "a.tar.gz" gives ".gz" and ".mvd"
 * alone gives an empty string.
 */
#include "app/shell/FileNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mvx::app {

namespace {

std::string ExtensionIn(const std::string& FileName, int (*Convert)(int)) {
  std::string Extension = std::filesystem::path(FileName).extension().string();
  // Taking each byte as unsigned char keeps bytes above 0x7F valid arguments for Convert.
  std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                 [Convert](unsigned char C) { return char(Convert(C)); });
  return Extension;
}

}  // namespace

std::string UpperExtension(const std::string& FileName) {
  return ExtensionIn(FileName, std::toupper);
}

std::string LowerExtension(const std::string& FileName) {
  return ExtensionIn(FileName, std::tolower);
}

}  // namespace mvx::app
