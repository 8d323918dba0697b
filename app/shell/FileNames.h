// The extension of a file name ("." included; empty when it has none) in one case, as the
// roads that choose by file type compare it.
#pragma once

#include <string>

namespace mvx::app {

std::string UpperExtension(const std::string& FileName);
std::string LowerExtension(const std::string& FileName);

}  // namespace mvx::app
