/*
 * Runs ImageMagick's command-line tools through RunTool and turns their output into values a test
 * can compare: a line of text, an error string or a list of pixels.
 */
#include "PictureTestHelpers.h"

#include "tests/support/TestSupport.h"

#include <sstream>

namespace mvx::test {

std::string Identify(const std::string& Path) {
  ToolResult R = RunTool({"identify", "-format", "%m %w %h\\n", Path});
  if (R.ExitCode != 0)
    return "error: " + R.Errors;
  return R.Output.substr(0, R.Output.find('\n'));
}

std::string Convert(const std::vector<std::string>& Args) {
  std::vector<std::string> Full{"convert"};
  Full.insert(Full.end(), Args.begin(), Args.end());
  ToolResult R = RunTool(Full);
  return R.ExitCode == 0 ? std::string() : "convert failed: " + R.Errors;
}

std::vector<uint32_t> MagickPixels(const std::string& Path, int32_t& Width, int32_t& Height) {
  // If identify prints no size, both stay 0.
  Width = Height = 0;
  ToolResult Size = RunTool({"identify", "-format", "%w %h\\n", Path + "[0]"});
  std::istringstream(Size.Output) >> Width >> Height;
  ToolResult R = RunTool({"convert", Path + "[0]", "-depth", "8", "rgba:-"});
  std::vector<uint32_t> Pixels;
  // The raw output has four bytes a pixel in the order R, G, B, A: 10 20 30 FF becomes 0xFF102030.
  // An incomplete last group is dropped.
  for (size_t I = 0; I + 4 <= R.Output.size(); I += 4) {
    const auto* P = reinterpret_cast<const uint8_t*>(R.Output.data() + I);
    Pixels.push_back((uint32_t(P[3]) << 24) | (uint32_t(P[0]) << 16) | (uint32_t(P[1]) << 8) |
                     P[2]);
  }
  return Pixels;
}

}  // namespace mvx::test
