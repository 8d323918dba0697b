// The language tables compiled into the program: the text of each resources/lang/ file by its
// file name without extension.
#pragma once

#include <string_view>
#include <vector>

namespace mvx::app::detail {

struct TLanguageFile {
  std::string_view Stem;
  std::string_view Text;
};

const std::vector<TLanguageFile>& LanguageFiles();

}  // namespace mvx::app::detail
