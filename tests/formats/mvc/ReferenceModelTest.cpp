// The PPM coder against the separately written reference model in reference/ppm_reference.py:
// both must make the same bytes of the same inputs, and each must unpack the other's blocks.
// The inputs cover text, noise, long runs and, with a 1 MiB arena, model restarts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "formats/mvc/PPMCoder.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::test::RunTool;

struct TCase {
  const char* Name;
  uint32_t Order;
  uint32_t SizeMB;
  std::string Input;
};

// The fixed seed makes the same text on each run, so a mismatch can be repeated. The loop stops at
// or past Bytes and the resize cuts the excess, so the text may end inside a word.
std::string SampleText(size_t Bytes) {
  static const char* const Words[] = {"the", "document", "paragraph", "style", "of", "a",
                                      "table", "cell", "and", "footnote", "page", "list"};
  std::mt19937 Random(7);
  std::string Out;
  while (Out.size() < Bytes) {
    // The modulus must equal the number of entries in Words: a larger one would index past the
    // array, a smaller one would leave words unused.
    Out += Words[Random() % 12];
    Out += (Random() % 9 == 0) ? ".\r\n" : " ";
  }
  Out.resize(Bytes);
  return Out;
}

std::string Noise(size_t Bytes) {
  std::mt19937 Random(11);
  std::string Out(Bytes, '\0');
  for (char& C : Out)
    C = char(Random() & 0xFF);
  return Out;
}

std::string ReferenceScript() {
  return mvx::test::SourceDir() + "/tests/formats/mvc/reference/ppm_reference.py";
}

}  // namespace

TEST(PPMReferenceModel, BothCodersMakeTheSameBlocks) {
  const std::string Python = "/usr/bin/python3";
  if (access(Python.c_str(), X_OK) != 0)
    GTEST_SKIP() << "python3 is not installed; check skipped";
  // Order and SizeMB go unchanged to both coders. The last case pairs a high order with the
  // smallest arena so that the model runs out of room.
  const std::vector<TCase> Cases = {
      {"one byte, order 5", 5, 25, "A"},
      {"text, order 2", 2, 10, SampleText(6000)},
      {"text, order 5", 5, 25, SampleText(6000)},
      {"text, order 13", 13, 100, SampleText(6000)},
      {"noise, order 5", 5, 25, Noise(3000)},
      {"run of one byte", 5, 25, std::string(40000, 'x')},
      {"text, order 16 in 1 MiB: restarts", 16, 1, SampleText(150000)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<uint8_t> Ours;
    mvx::ppm::TPPMStatistics Stats;
    // A fatal check, since the steps below compare and decode Ours.
    ASSERT_GT(mvx::ppm::PackPPM(reinterpret_cast<const uint8_t*>(Case.Input.data()),
                                int64_t(Case.Input.size()), Ours, Case.Order, Case.SizeMB, &Stats),
              0);
    // Encoding is told the order and memory, but decoding gets just the size: the block's header
    // word carries the other two.
    auto Reference = RunTool({Python, ReferenceScript(), "encode", "--order",
                              std::to_string(Case.Order), "--memory", std::to_string(Case.SizeMB)},
                             Case.Input, 300);
    ASSERT_EQ(Reference.ExitCode, 0) << Reference.Errors;
    EXPECT_EQ(Reference.Output, std::string(Ours.begin(), Ours.end()));

    // Each unpacks the other's block.
    auto Decoded = RunTool({Python, ReferenceScript(), "decode", "--size",
                            std::to_string(Case.Input.size())},
                           std::string(Ours.begin(), Ours.end()), 300);
    ASSERT_EQ(Decoded.ExitCode, 0) << Decoded.Errors;
    EXPECT_EQ(Decoded.Output, Case.Input);
    // Back has exactly the input's size, and the same number is the limit given to UnpackPPM. The
    // returned count is compared as well as the bytes, so a refused block shows up as a wrong
    // count.
    std::vector<uint8_t> Back(Case.Input.size());
    EXPECT_EQ(mvx::ppm::UnpackPPM(reinterpret_cast<const uint8_t*>(Reference.Output.data()),
                                  int64_t(Reference.Output.size()), Back.data(), int64_t(Back.size())),
              int64_t(Case.Input.size()));
    EXPECT_EQ(std::string(Back.begin(), Back.end()), Case.Input);
    // Without this check the 1 MiB case could pass without restarting the model, if its input were
    // shortened for example.
    if (Case.SizeMB == 1) {
      EXPECT_GT(Stats.Restarts, 0u);
    }
  }
}
