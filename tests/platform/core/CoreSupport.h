// Helpers shared by the core platform tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/StringList.h"

namespace coretest {

// The lines of a string list, for comparing with a whole expected list at once.
inline std::vector<std::string> Contents(const TStringList& List) {
  std::vector<std::string> Result;
  for (int32_t I = 0; I < List.Count(); ++I)
    Result.push_back(List[I]);
  return Result;
}

}  // namespace coretest
