// RTF read by the document tool, as a user runs it: what its dump shows of files that pandoc and
// LibreOffice write.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/formats/rtf/TestPictures.h"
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
// the link's text, and the file becomes a PDF.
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
  // The PDF road copies the document through the native format: its links read back there too.
  const ToolResult Pdf = MvxDoc({"convert", File, Dir.File("links.pdf")});
  EXPECT_EQ(Pdf.ExitCode, 0) << Pdf.Errors;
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

// A file named .rtf that is not RTF (an empty one too) is not read: the tool says so and fails.
TEST(RTFTool, FilesThatAreNotRTFAreRefused) {
  TempDir Dir;
  for (const std::string& Bytes : {std::string(), std::string("plain words\n"), std::string("{\\rt")}) {
    SCOPED_TRACE(Bytes);
    WriteFileBytes(Dir.File("x.rtf"), Bytes);
    const ToolResult Dump = MvxDoc({"dump", Dir.File("x.rtf")});
    EXPECT_EQ(Dump.ExitCode, 1);
    EXPECT_EQ(Dump.Errors, "mvx-doc: " + Dir.File("x.rtf") + ": not an RTF file: it does not begin with \"{\\rtf\"\n");
    EXPECT_NE(MvxDoc({"convert", Dir.File("x.rtf"), Dir.File("x.txt")}).ExitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("x.txt")));
  }
}

// The tool reads a document's linked pictures from its folder, and none from outside it.
TEST(RTFTool, LinkedPicturesComeOnlyFromTheDocumentsFolder) {
  TempDir Dir;
  std::filesystem::create_directory(Dir.File("doc"));
  WriteFileBytes(Dir.File("doc/pic.png"), PngBytes(2, 2));
  WriteFileBytes(Dir.File("outside.png"), PngBytes(2, 2));
  std::string Rtf = "{\\rtf1 ";
  const std::string Names[] = {"pic.png", "../outside.png", "file://" + Dir.File("outside.png"), "..%2Foutside.png"};
  for (const std::string& Name : Names)
    Rtf += "{\\field{\\*\\fldinst INCLUDEPICTURE \"" + Name + "\" \\\\d}{\\fldrslt r}}";
  WriteFileBytes(Dir.File("doc/in.rtf"), Rtf + "}");
  const ToolResult Dump = MvxDoc({"dump", Dir.File("doc/in.rtf")});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  size_t Pictures = 0;
  for (size_t At = 0; (At = Dump.Output.find("kind=TMVGraphicItemInfo", At)) != std::string::npos; ++At)
    ++Pictures;
  EXPECT_EQ(Pictures, 1u) << Dump.Output;
}

// LibreOffice's headings keep their style names, and headings whose outline levels have no
// number show none ("1. Introduction" would be a number the document does not have).
TEST(RTFTool, LibreOfficeHeadingsKeepTheirStylesWithoutNumbers) {
  MVX_REQUIRE_TOOL("soffice");
  TempDir Dir;
  WriteFileBytes(
      Dir.File("in.fodt"),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.3\""
      " office:mimetype=\"application/vnd.oasis.opendocument.text\">"
      "<office:styles><text:outline-style style:name=\"Outline\">"
      "<text:outline-level-style text:level=\"1\" style:num-format=\"\" style:num-suffix=\". \"/>"
      "<text:outline-level-style text:level=\"2\" style:num-format=\"\" text:display-levels=\"2\"/>"
      "</text:outline-style></office:styles><office:body><office:text>"
      "<text:h text:outline-level=\"1\">Introduction</text:h><text:p>Body one.</text:p>"
      "<text:h text:outline-level=\"2\">Details</text:h><text:p>Body two.</text:p>"
      "</office:text></office:body></office:document>");
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf", "--outdir", Dir.Path(),
           Dir.File("in.fodt")},
          {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF";
  const ToolResult Dump = MvxDoc({"dump", Dir.File("in.rtf")});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  const std::string Styles = Dump.Output.substr(Dump.Output.find("paragraph styles"));
  EXPECT_NE(Styles.find("\"Heading 1\""), std::string::npos) << Styles;
  EXPECT_NE(Styles.find("\"Heading 2\""), std::string::npos) << Styles;
  ASSERT_EQ(MvxDoc({"convert", Dir.File("in.rtf"), Dir.File("out.txt")}).ExitCode, 0);
  const std::string Text = ReadFileBytes(Dir.File("out.txt"));
  EXPECT_EQ(Text.find_first_of("0123456789"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Introduction"), std::string::npos) << Text;
}

}  // namespace
