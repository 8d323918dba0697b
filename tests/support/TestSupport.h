// Helpers shared by the test suites: where fixtures live, and running outside tools.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mvx::test {

// The repository root (MVX_SOURCE_DIR in the environment, else the configured source folder).
std::string SourceDir();

// tests/data/<Relative>.
std::string DataPath(const std::string& Relative);

// The shared corpus of files written by other programs (../shared/corpus beside the
// repository), or an empty string when it is not there.
std::string CorpusDir();

// The whole content of a file as bytes; throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::string& Bytes);

// A fresh empty folder below the system's temporary folder, removed by the destructor.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }

private:
  std::string FPath;
};

// The full path of a program found on PATH, or an empty string.
std::string FindTool(const std::string& Name);

struct ToolResult {
  int ExitCode = -1;   // -1 when the program could not be started or was killed
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

// Runs a program with an argument list (no shell), feeding Input to its standard input,
// and waits for it at most TimeoutSeconds.
ToolResult RunTool(const std::vector<std::string>& Args, const std::string& Input = {},
                   int TimeoutSeconds = 120);

// Sets environment variables and puts the old values back when it goes.
class TScopedEnvironment {
public:
  void Set(const char* Name, const std::string& Value) {
    const char* Old = std::getenv(Name);
    FSaved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
    ::setenv(Name, Value.c_str(), 1);
  }
  ~TScopedEnvironment() {
    for (auto It = FSaved.rbegin(); It != FSaved.rend(); ++It) {
      if (It->second)
        ::setenv(It->first.c_str(), It->second->c_str(), 1);
      else
        ::unsetenv(It->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

}  // namespace mvx::test

// Skips the current test, saying so, when a program is not installed.
#define MVX_REQUIRE_TOOL(name)                                                  \
  do {                                                                          \
    if (::mvx::test::FindTool(name).empty())                                    \
      GTEST_SKIP() << "'" << (name) << "' is not installed; check skipped";     \
  } while (0)
