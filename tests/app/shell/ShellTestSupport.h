// Helpers of the shell suite: environment variables set for one test, and the probe program.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mvx::test {

// Sets (or, for nullopt, removes) environment variables and puts the old values back when it
// goes out of scope.
class ScopedEnv {
public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> Values) {
    for (const auto& [Name, Value] : Values) {
      const char* Old = std::getenv(Name);
      FSaved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
      Set(Name, Value);
    }
  }
  ~ScopedEnv() {
    for (auto It = FSaved.rbegin(); It != FSaved.rend(); ++It)
      Set(It->first.c_str(), It->second);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  static void Set(const char* Name, const std::optional<std::string>& Value) {
    if (Value)
      ::setenv(Name, Value->c_str(), 1);
    else
      ::unsetenv(Name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

inline std::string ProbePath() {
  return MVX_SHELL_PROBE;
}

}  // namespace mvx::test
