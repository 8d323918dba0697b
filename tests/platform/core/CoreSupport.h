// Helpers shared by the core platform tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/StringList.h"
#include "tests/support/TestSupport.h"

namespace coretest {

// The lines of a string list, for comparing with a whole expected list at once.
inline std::vector<std::string> Contents(const TStringList& List) {
  std::vector<std::string> Result;
  for (int32_t I = 0; I < List.Count(); ++I)
    Result.push_back(List[I]);
  return Result;
}

// Writes Program (a Free Pascal program named oracle) into Dir, compiles it and runs it into
// Run; a build or a run that fails is a fatal failure (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
inline void RunFreePascal(const mvx::test::TempDir& Dir, const std::string& Program, mvx::test::ToolResult& Run) {
  mvx::test::WriteFileBytes(Dir.File("oracle.pas"), Program);
  auto Built = mvx::test::RunTool({"fpc", "-v0", "-FE" + Dir.Path(), Dir.File("oracle.pas")});
  ASSERT_EQ(Built.ExitCode, 0) << Built.Output << Built.Errors;
  Run = mvx::test::RunTool({Dir.File("oracle")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
}

}  // namespace coretest
