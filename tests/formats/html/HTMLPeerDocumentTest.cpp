// A document LibreOffice made (nested lists, a transparent PNG shown one inch wide, a link, a
// table and a character no code page of the text holds) taken to HTML the way a user does, with
// the document tool, and judged by tidy and pandoc; and the same RTF read with its link targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "HTMLFixture.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::test {
namespace {

// An 8 x 8 PNG with an alpha channel: a red square with a transparent left half.
std::string TransparentPng() {
  TBitmap Bitmap(8, 8, pf24bit);
  for (int32_t Y = 0; Y < 8; ++Y)
    for (int32_t X = 0; X < 8; ++X)
      Bitmap.SetPixel(X, Y, X < 4 ? clWhite : clRed);
  Bitmap.SetTransparentColor(clWhite);
  Bitmap.SetTransparentMode(tmFixed);
  Bitmap.SetTransparent(true);
  TPNGObject Png;
  Png.Assign(&Bitmap);
  TMemoryStream Stream;
  Png.SaveToStream(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

const char* const PeerPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>peer</title></head><body>\n"
    "<p>Before a <a href=\"http://example.com/a?b=1&amp;c=2\">link text</a> and 1 \xE2\x89\xA0 "
    "2.</p>\n"
    "<ol><li>one<ol><li>inner a</li><li>inner b</li></ol></li><li>two</li></ol>\n"
    "<ul><li>bullet<ul><li>sub bullet</li></ul></li></ul>\n"
    "<p><img src=\"pic.png\" width=\"96\" height=\"96\" alt=\"p\"></p>\n"
    "<table border=\"1\"><tr><td>c1</td><td>c2</td></tr></table>\n"
    "<p>End</p></body></html>\n";

ToolResult MvxDoc(const std::vector<std::string>& Args) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full, {}, 120);
}

std::set<std::string> FilesIn(const std::string& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.insert(Entry.path().filename().string());
  return Names;
}

class HTMLPeerDocument : public ::testing::Test {
protected:
  void SetUp() override {
    if (FindTool("soffice").empty())
      GTEST_SKIP() << "'soffice' is not installed; check skipped";
    WriteFileBytes(Dir.File("pic.png"), TransparentPng());
    WriteFileBytes(Dir.File("in.html"), PeerPage);
    // soffice keeps its profile in HOME, which must be writable.
    const ToolResult Run = RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless",
                                    "--infilter=HTML (StarWriter)", "--convert-to", "rtf",
                                    "--outdir", Dir.Path(), Dir.File("in.html")},
                                   {}, 300);
    if (!std::filesystem::exists(Rtf()))
      GTEST_SKIP() << "soffice made no RTF: " << Run.Output << Run.Errors;
    std::filesystem::create_directory(Dir.File("out"));
  }
  std::string Rtf() const { return Dir.File("in.rtf"); }
  TempDir Dir;
};

TEST_F(HTMLPeerDocument, TheToolsPageIsCleanAndWhole) {
  MVX_REQUIRE_TOOL("tidy");
  MVX_REQUIRE_TOOL("pandoc");
  for (bool Classic : {false, true}) {
    SCOPED_TRACE(Classic ? "classic" : "CSS");
    const std::string Name = Classic ? "classic" : "css";
    const std::string Page = Dir.File("out/" + Name + ".html");
    std::vector<std::string> Args{"convert", Rtf(), Page};
    if (Classic)
      Args.insert(Args.begin() + 1, "--classic-html");
    // Saved twice: the second save replaces the first one's picture.
    for (int Save = 0; Save < 2; ++Save) {
      const ToolResult Convert = MvxDoc(Args);
      ASSERT_EQ(Convert.ExitCode, 0) << Convert.Errors;
    }
    const std::string Html = ReadFileBytes(Page);
    const ToolResult Tidy = RunTool({"tidy", "-errors", "-q", Page});
    EXPECT_LT(Tidy.ExitCode, 2) << Tidy.Errors;
    EXPECT_EQ(Tidy.Errors.find("<li>"), std::string::npos) << Tidy.Errors;
    EXPECT_EQ(Tidy.Errors.find("cellspacing"), std::string::npos) << Tidy.Errors;

    // The picture: a PNG beside the page, named after it, with its transparency, at one inch.
    EXPECT_NE(Html.find("width=96 height=96"), std::string::npos) << Html;
    EXPECT_NE(Html.find("src=\"" + Name + "_1.png\""), std::string::npos) << Html;
    const std::string Picture = ReadFileBytes(Dir.File("out/" + Name + "_1.png"));
    EXPECT_EQ(Picture.substr(0, 4), "\x89PNG");
    EXPECT_EQ(Picture.size() > 25 ? int(Picture[25]) : -1, 6);  // RGBA

    // pandoc finds the lists inside their items, the character and the link text.
    const ToolResult Plain = RunTool({"pandoc", "-f", "html", "-t", "plain", Page});
    ASSERT_EQ(Plain.ExitCode, 0) << Plain.Errors;
    EXPECT_NE(Plain.Output.find("1.  one\n    1.  inner a\n    2.  inner b\n2.  two\n"),
              std::string::npos)
        << Plain.Output;
    EXPECT_NE(Plain.Output.find("-   bullet\n    -   sub bullet\n"), std::string::npos)
        << Plain.Output;
    EXPECT_NE(Plain.Output.find("Before a link text and 1 \xE2\x89\xA0 2."), std::string::npos)
        << Plain.Output;
  }
  EXPECT_EQ(FilesIn(Dir.File("out")),
            (std::set<std::string>{"css.html", "css_1.png", "classic.html", "classic_1.png"}));
}

TEST_F(HTMLPeerDocument, LinksKeepTheirTargets) {
  RegisterTableItemType();
  TMVStyle Sheet;
  TMVStandaloneData Doc(&Sheet);
  Doc.SetOptions(TMVOptions{mvoTagsArePChars});
  ASSERT_EQ(LoadRTFFromFile(Doc, Rtf()), 0);
  for (bool Classic : {false, true}) {
    SCOPED_TRACE(Classic ? "classic" : "CSS");
    const std::string Page = Dir.File(Classic ? "out/classic.html" : "out/css.html");
    ASSERT_TRUE(SaveHTMLToFile(Doc, Page, "Peer", {mvsoUTF8}, Classic));
    const std::string Html = ReadFileBytes(Page);
    EXPECT_TRUE(std::regex_search(
        Html, std::regex("<a( class=mvts[0-9]+)? href=\"http://example.com/a\\?b=1&amp;c=2\">"
                         "(<[^>]*>)*link text(<[^>]*>)*</a>")))
        << Html;
    if (!FindTool("tidy").empty()) {
      const ToolResult Tidy = RunTool({"tidy", "-errors", "-q", Page});
      EXPECT_LT(Tidy.ExitCode, 2) << Tidy.Errors;
    }
  }
}

}  // namespace
}  // namespace mvx::test
