// RTF read by the document tool, as a user runs it: what its dump shows of files that pandoc and
// LibreOffice write.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

ToolResult MvxDoc(const std::vector<std::string>& Args) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full);
}

// The dump's line of the first item whose text holds Word, or an empty string.
std::string ItemLine(const std::string& Dump, const std::string& Word) {
  std::istringstream In(Dump);
  for (std::string Line; std::getline(In, Line);)
    if (Line.find(" kind=") != std::string::npos && Line.find("text=\"") != std::string::npos &&
        Line.find(Word, Line.find("text=\"")) != std::string::npos)
      return Line;
  return {};
}

// pandoc's RTF of a Markdown text, in Dir.
std::string PandocRTF(const TempDir& Dir, const std::string& Markdown) {
  WriteFileBytes(Dir.File("in.md"), Markdown);
  const ToolResult Run = RunTool({"pandoc", "-s", "-t", "rtf", Dir.File("in.md"), "-o", Dir.File("pandoc.rtf")});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
  return Dir.File("pandoc.rtf");
}

// LibreOffice's RTF of an HTML page, in Dir; empty when soffice made none.
std::string LibreOfficeRTF(const TempDir& Dir, const std::string& Html) {
  WriteFileBytes(Dir.File("in.html"), Html);
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--infilter=HTML (StarWriter)", "--convert-to",
           "rtf", "--outdir", Dir.Path(), Dir.File("in.html")},
          {}, 300);
  return std::filesystem::exists(Dir.File("in.rtf")) ? Dir.File("in.rtf") : std::string();
}

// The dump of File and of the native file the tool converts it to show the link's target on
// the link's text.
void ExpectLinkTarget(const TempDir& Dir, const std::string& File, const std::string& Target) {
  SCOPED_TRACE(File);
  const ToolResult Dump = MvxDoc({"dump", File});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  const std::string Line = ItemLine(Dump.Output, "linktext");
  EXPECT_NE(Line.find("tag=\"" + Target + "\""), std::string::npos) << Line;
  const std::string Native = Dir.File("links.mvd");
  ASSERT_EQ(MvxDoc({"convert", File, Native}).ExitCode, 0);
  const ToolResult Again = MvxDoc({"dump", Native});
  ASSERT_EQ(Again.ExitCode, 0) << Again.Errors;
  EXPECT_EQ(ItemLine(Again.Output, "linktext"), Line);
}

TEST(RTFTool, LinksKeepTheirTargets) {
  TempDir Dir;
  if (!FindTool("pandoc").empty())
    ExpectLinkTarget(Dir, PandocRTF(Dir, "See [linktext](http://example.com/page) here.\n"),
                     "http://example.com/page");
  if (FindTool("soffice").empty())
    GTEST_SKIP() << "'soffice' is not installed; check skipped";
  const std::string File =
      LibreOfficeRTF(Dir, "<html><body><p>See <a href=\"http://example.com/lo?a=1\">linktext</a> here.</p></body></html>");
  if (File.empty())
    GTEST_SKIP() << "soffice made no RTF";
  ExpectLinkTarget(Dir, File, "http://example.com/lo?a=1");
}

}  // namespace
