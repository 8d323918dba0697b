#include "platform/Format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "tests/platform/core/CoreSupport.h"
#include "tests/support/TestSupport.h"

using mvx::TFormatArg;

namespace {
struct FormatCase {
  const char* Pattern;
  std::vector<TFormatArg> Args;
  const char* Expected;
};
}  // namespace

TEST(Format, FillsDirectivesFromTypedArguments) {
  const std::string Long = "abcdef";
  const FormatCase Cases[] = {
      {"plain", {}, "plain"},
      {"%d items", {42}, "42 items"},
      {"%d", {-2147483647 - 1}, "-2147483648"},
      {"%d", {std::numeric_limits<int64_t>::max()}, "9223372036854775807"},
      {"%u", {-1}, "4294967295"},               // a 32-bit value seen unsigned
      {"%u", {int64_t(-1)}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {int64_t(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%.2x", {5}, "05"},
      {"%.2x%.2x%.2x", {0, 128, 255}, "0080FF"},
      {"%.4X", {0xABCDE}, "ABCDE"},             // precision is a minimum
      {"%.3d", {-5}, "-005"},                   // the sign is not counted
      {"%5.3d", {-5}, " -005"},
      {"%-5d|", {42}, "42   |"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%.2s", {Long}, "ab"},
      {"%s", {'x'}, "x"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"%*d", {6, 42}, "    42"},
      {"%-*.*d|", {6, 3, 42}, "042   |"},
      {"100%%", {}, "100%"},
      {"%s", {"a%db"}, "a%db"},                 // arguments are never patterns
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"}, // an index moves the argument pointer
      {"%0:s-%0:s", {"x"}, "x-x"},
      {"%2:d %d", {1, 2, 3, 4}, "3 4"},
      {"%f", {3.14159}, "3.14"},
      {"%.0f", {2.5}, "3"},                     // decimal rounding, half away from zero
      {"%.1f", {0.25}, "0.3"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.2f", {9.996}, "10.00"},
      {"%.3f", {0.0005}, "0.001"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234567.5}, "-1,234,568"},
      {"%n", {123.0}, "123.00"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.4e", {1234.5}, "1.235E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%.1e", {0.125}, "1.3E-001"},            // never fewer than two digits
      {"%g", {1234.5}, "1234.5"},
      {"%g", {0.00001234}, "0.00001234"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%g", {0.0}, "0"},
      {"%g", {-0.5}, "-0.5"},
      {"%g", {100.0}, "100"},
      {"%8.2f|", {1.5}, "    1.50|"},
  };
  for (const FormatCase& C : Cases) {
    SCOPED_TRACE(C.Pattern);
    EXPECT_EQ(Format(C.Pattern, C.Args), C.Expected);
  }
}

TEST(Format, ReportsPatternsThatDoNotFitTheirArguments) {
  const FormatCase Cases[] = {
      {"%d", {}, ""},                 // missing argument
      {"%d %d", {1}, ""},
      {"%d", {"x"}, ""},              // wrong kind
      {"%s", {1}, ""},
      {"%f", {1}, ""},
      {"%x", {1.5}, ""},
      {"%q", {1}, ""},                // unknown type
      {"50%", {}, ""},                // truncated directive
      {"%5", {1}, ""},
      {"%5:d", {1}, ""},              // index beyond the list
      {"%*d", {"x", 1}, ""},          // "*" needs an integer
      {"%99999999999d", {1}, ""},     // a width we refuse to allocate
      {"%.99999999999s", {"a"}, ""},
      {"%-", {1}, ""},
  };
  for (const FormatCase& C : Cases) {
    SCOPED_TRACE(C.Pattern);
    try {
      Format(C.Pattern, C.Args);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), std::string("Format '") + C.Pattern + "' invalid or incompatible with argument");
    }
    std::string Result = "unchanged";
    EXPECT_FALSE(TryFormat(Result, C.Pattern, C.Args));
    EXPECT_EQ(Result, "unchanged");
  }
  std::string Result;
  EXPECT_TRUE(TryFormat(Result, "%d-%s", {7, "x"}));
  EXPECT_EQ(Result, "7-x");
}

// Free Pascal follows the platform's conventions for rounding and fixed-point output; a small
// program prints what it gives for the same inputs, and both sides must agree.
TEST(Format, FixedPointAndRoundMatchFreePascal) {
  MVX_REQUIRE_TOOL("fpc");
  const double Values[] = {0.125, 0.35, 2.675, 1.005, -1.5, 2.5, -2.5, 1234.5678, 0.045, 99.995,
                           1e-7, 123456789.125, -0.0049, 7.0, 0.5, 0.0, -0.0, 9.5e-5, 1e21,
                           123456.5, 0.000123456, 99999.95, -1e-300};
  mvx::test::TempDir Dir;
  std::string Program = "program oracle;\n{$mode objfpc}{$H+}\nuses SysUtils;\nbegin\n";
  std::string Expected;
  for (double V : Values) {
    char Literal[40];
    std::snprintf(Literal, sizeof Literal, "%.17e", V);  // exact enough to give back V
    for (int Decimals : {0, 1, 2, 3}) {
      Program += "  writeln(Format('%." + std::to_string(Decimals) + "f', [" + Literal + "]));\n";
      Expected += Format("%." + std::to_string(Decimals) + "f", {V}) + "\n";
    }
    for (const char* Pattern : {"%.2n", "%.4e", "%.1e", "%.6g", "%.2g", "%12.3e|", "%-10.1n|"}) {
      Program += "  writeln(Format('" + std::string(Pattern) + "', [" + std::string(Literal) + "]));\n";
      Expected += Format(Pattern, {V}) + "\n";
    }
    if (std::fabs(V) < 1e18) {
      Program += "  writeln(Round(" + std::string(Literal) + "));\n";
      Expected += std::to_string(Round(V)) + "\n";
    }
  }
  Program += "  writeln(Format('[%5.3d|%-6x|%.4x|%3s]', [-7, 255, 10, 'ab']));\nend.\n";
  Expected += Format("[%5.3d|%-6x|%.4x|%3s]", {-7, 255, 10, "ab"}) + "\n";
  mvx::test::ToolResult Run;
  ASSERT_NO_FATAL_FAILURE(coretest::RunFreePascal(Dir, Program, Run));
  EXPECT_EQ(Run.Output, Expected);
}

// Patterns made of directive fragments in random order, over arguments of every kind: each one is
// either filled or reported, and nothing reads outside the pattern or the argument list (the
// sanitizers watch).
TEST(Format, RandomPatternsAreFilledOrReportedNeverMisread) {
  const std::string Fragments[] = {"%", "%%", "d", "s", "x", "u", "f", "e", "g", "n", "1", "0", "9", ":",
                                "-", ".", "*", "2:", "abc", "%-*.*s", "%.3", "%99", "%0:"};
  const std::vector<TFormatArg> Args = {7, "text", 2.5, int64_t(-1), 'c', 3u};
  uint32_t Seed = 12345;
  auto Next = [&Seed](uint32_t Range) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) % Range;
  };
  int Filled = 0;
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Pattern;
    const uint32_t Count = 1 + Next(8);
    for (uint32_t I = 0; I < Count; ++I)
      Pattern += Fragments[Next(std::size(Fragments))];
    const std::span<const TFormatArg> Some(Args.data(), Next(uint32_t(Args.size()) + 1));
    std::string Result;
    if (TryFormat(Result, Pattern, Some))
      ++Filled;
  }
  EXPECT_GT(Filled, 0);
}
