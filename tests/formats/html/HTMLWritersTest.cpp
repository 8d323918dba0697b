// The fixture document in each writer and mode, checked by outside readers: tidy finds no
// error, XHTML is well-formed XML, the text reads back, and the tables are tables.
#include <gtest/gtest.h>

#include <regex>

#include "HTMLFixture.h"
#include "engine/tables/TableItem.h"

namespace mvx::test {
namespace {

const THTMLVariant Variants[] = {
    {"classic", true, {}},
    {"classic UTF-8", true, {mvsoUTF8}},
    {"CSS", false, {}},
    {"CSS inline", false, {mvsoInlineCSS}},
    {"CSS XHTML", false, {mvsoXHTML, mvsoUTF8}},
    {"CSS no default style", false, {mvsoNoDefCSSStyle, mvsoMarkersAsText}},
};

// How often a constructor of pandoc's native output is applied: its name, blanks, then its
// first argument.
size_t CountOf(const std::string& Native, const std::string& Constructor) {
  const std::regex Pattern("\\b" + Constructor + "\\s*[\\(\\[]");
  return size_t(std::distance(std::sregex_iterator(Native.begin(), Native.end(), Pattern),
                              std::sregex_iterator()));
}

class HTMLWriters : public ::testing::Test {
protected:
  void SetUp() override { D.BuildFixture(); }
  ToolResult PandocOf(const THTMLVariant& Variant, const std::string& To) {
    return RunOnPage(D.Folder, D.Write(Variant), {"pandoc", "-f", "html", "-t", To});
  }
  THTMLDocument D;
};

TEST_F(HTMLWriters, TidyFindsNoErrors) {
  MVX_REQUIRE_TOOL("tidy");
  for (const THTMLVariant& Variant : Variants) {
    SCOPED_TRACE(Variant.Name);
    bool Saved = false;
    const std::string Page = D.Write(Variant, &Saved);
    ASSERT_TRUE(Saved);
    const ToolResult Tidy = RunOnPage(D.Folder, Page, {"tidy", "-errors", "-q"});
    // 0: clean, 1: warnings only, 2: errors.
    EXPECT_LT(Tidy.ExitCode, 2) << Tidy.Errors << Page;
    EXPECT_GE(Tidy.ExitCode, 0);
  }
}

TEST_F(HTMLWriters, XHTMLIsWellFormed) {
  MVX_REQUIRE_TOOL("xmllint");
  for (const TMVSaveOptions& Options :
       {TMVSaveOptions{mvsoXHTML}, TMVSaveOptions{mvsoXHTML, mvsoUTF8},
        TMVSaveOptions{mvsoXHTML, mvsoUTF8, mvsoInlineCSS, mvsoMarkersAsText}}) {
    for (bool Classic : {false, true}) {
      SCOPED_TRACE(Classic ? "classic" : "CSS");
      const std::string Page = D.Write({"XHTML", Classic, Options});
      const ToolResult Lint =
          RunOnPage(D.Folder, Page, {"xmllint", "--noout", "--nonet"}, ".xhtml");
      EXPECT_EQ(Lint.ExitCode, 0) << Page;
      EXPECT_EQ(Lint.Errors, "") << Page;
    }
  }
}

TEST_F(HTMLWriters, TextReadsBack) {
  MVX_REQUIRE_TOOL("pandoc");
  for (const THTMLVariant& Variant : Variants) {
    SCOPED_TRACE(Variant.Name);
    const ToolResult Plain = PandocOf(Variant, "plain");
    ASSERT_EQ(Plain.ExitCode, 0) << Plain.Errors;
    for (size_t I = 0; I < FixtureTextCount; ++I)
      EXPECT_NE(Plain.Output.find(FixtureTexts[I]), std::string::npos) << FixtureTexts[I] << "\n"
                                                                       << Plain.Output;
  }
}

TEST_F(HTMLWriters, TablesAreTables) {
  MVX_REQUIRE_TOOL("pandoc");
  for (const THTMLVariant& Variant : Variants) {
    SCOPED_TRACE(Variant.Name);
    const ToolResult Native = PandocOf(Variant, "native");
    ASSERT_EQ(Native.ExitCode, 0) << Native.Errors;
    // The outer table (2 rows: 2 cells, then 1 spanning two columns) and the inner one (1 x 1).
    EXPECT_EQ(CountOf(Native.Output, "Table"), 2u) << Native.Output;
    EXPECT_EQ(CountOf(Native.Output, "Row"), 3u) << Native.Output;
    EXPECT_EQ(CountOf(Native.Output, "Cell"), 4u) << Native.Output;
    EXPECT_NE(Native.Output.find("(ColSpan 2)"), std::string::npos) << Native.Output;
    // The list is a list.
    EXPECT_EQ(CountOf(Native.Output, "BulletList"),
              Variant.Options.Contains(mvsoMarkersAsText) ? 0u : 1u);
  }
}

TEST_F(HTMLWriters, HyperlinkPictureNoteAndCheckpoint) {
  for (const THTMLVariant& Variant : Variants) {
    SCOPED_TRACE(Variant.Name);
    const std::string Page = D.Write(Variant);
    EXPECT_NE(Page.find("href=\"http://example.com/a?b=1&amp;c=2\""), std::string::npos) << Page;
    EXPECT_NE(Page.find("<img"), std::string::npos);
    // The note's mark links to the anchor before the note's text.
    std::smatch Link;
    ASSERT_TRUE(std::regex_search(Page, Link, std::regex("href=\"#(footnote[0-9]+)\">1</a>")))
        << Page;
    const size_t Anchor = Page.find("<a name=\"" + Link[1].str() + "\"></a>");
    ASSERT_NE(Anchor, std::string::npos) << Page;
    EXPECT_NE(Page.find("The note", Anchor), std::string::npos);
    EXPECT_NE(Page.find("title=\"A hint\""), std::string::npos);
    EXPECT_NE(Page.find("MarrowletCheckpoint0"), std::string::npos);
  }
}

}  // namespace
}  // namespace mvx::test
