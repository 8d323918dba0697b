// What poppler's tools read back from a PDF file: its page count (pdfinfo) and the words
// pdftotext -bbox finds, with their boxes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace mvx::test {

// The page count pdfinfo reads; -1 when it reads none.
inline int PdfPages(const std::string& File) {
  const ToolResult Info = RunTool({"pdfinfo", File});
  std::smatch Match;
  if (Info.ExitCode != 0 || !std::regex_search(Info.Output, Match, std::regex(R"(Pages:\s+(\d+))")))
    return -1;
  return std::stoi(Match[1]);
}

// A word on page Page (from 1), its box in points from the page's top left corner.
struct TPdfWord {
  int32_t Page = 0;
  std::string Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline std::vector<TPdfWord> ReadPdfWords(const std::string& Pdf) {
  const ToolResult Html = RunTool({"pdftotext", "-bbox", Pdf, "-"});
  EXPECT_EQ(Html.ExitCode, 0) << Html.Errors;
  const auto Attribute = [](const std::string& Tag, const std::string& Name) {
    const size_t At = Tag.find(" " + Name + "=\"");
    return At == std::string::npos ? NAN : std::stod(Tag.substr(At + Name.size() + 3));
  };
  std::vector<TPdfWord> Words;
  int32_t Page = 0;
  const std::string& H = Html.Output;
  for (size_t At = H.find('<'); At != std::string::npos; At = H.find('<', At + 1)) {
    if (H.compare(At, 6, "<page ") == 0)
      ++Page;
    if (H.compare(At, 6, "<word ") != 0)
      continue;
    const size_t Close = H.find('>', At), End = H.find("</word>", At);
    const std::string Tag = H.substr(At, Close - At);
    Words.push_back({Page, H.substr(Close + 1, End - Close - 1), Attribute(Tag, "xMin"), Attribute(Tag, "yMin"),
                     Attribute(Tag, "xMax"), Attribute(Tag, "yMax")});
  }
  return Words;
}

}  // namespace mvx::test
