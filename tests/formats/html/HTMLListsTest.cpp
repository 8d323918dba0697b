// Lists in lists: a deeper level's list stands inside the item before it, as HTML wants, in both
// writers; tidy finds nothing to mend and pandoc reads the nesting.
#include <gtest/gtest.h>

#include <regex>

#include "HTMLFixture.h"
#include "engine/model/ListStyles.h"

namespace mvx::test {
namespace {

// Two lists: list 0 numbered, bulleted, numbered by level; list 1 numbered.
void AddListStyles(THTMLDocument& D) {
  TMVListInfo& First = *D.Sheet.ListStyles().Add();
  for (TMVListType Type : {mvlstDecimal, mvlstBullet, mvlstDecimal})
    First.Levels().Add()->SetListType(Type);
  D.Sheet.ListStyles().Add()->Levels().Add()->SetListType(mvlstDecimal);
}

// One paragraph per entry: {list, level} for a list item, {-1, 0} for a plain paragraph.
void AddParagraphs(THTMLDocument& D, const std::vector<std::pair<int32_t, int32_t>>& Paragraphs) {
  int32_t Count = 0;
  for (const auto& [List, Level] : Paragraphs) {
    const std::string Text = "text" + std::to_string(++Count);
    if (List < 0) {
      D.Doc.AddTextNoTag(Text, 0, 0);
      continue;
    }
    D.Doc.SetListMarker(-1, List, Level, 1, 0, false);
    D.Doc.AddTextNoTag(Text, 0, -1);
  }
}

// The list tags of a page, attributes left out.
std::string ListSkeleton(const std::string& Page) {
  std::string Skeleton;
  const std::regex Tag("<(/?)(ol|ul|li)\\b[^>]*>");
  for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Tag); It != std::sregex_iterator();
       ++It)
    Skeleton += "<" + (*It)[1].str() + (*It)[2].str() + ">";
  return Skeleton;
}

struct TListCase {
  const char* Name;
  std::vector<std::pair<int32_t, int32_t>> Paragraphs;
  const char* Skeleton;
};

const TListCase Cases[] = {
    {"one level deeper and back",
     {{0, 0}, {0, 1}, {0, 1}, {0, 0}},
     "<ol><li><ul><li></li><li></li></ul></li><li></li></ol>"},
    {"two levels deeper, two back",
     {{0, 0}, {0, 1}, {0, 2}, {0, 0}},
     "<ol><li><ul><li><ol><li></li></ol></li></ul></li><li></li></ol>"},
    {"a level skipped gets an item of its own",
     {{0, 0}, {0, 2}},
     "<ol><li><ul><li><ol><li></li></ol></li></ul></li></ol>"},
    {"a list that starts deeper",
     {{0, 1}, {0, 0}},
     "<ol><li><ul><li></li></ul></li><li></li></ol>"},
    {"a plain paragraph closes every level",
     {{0, 0}, {0, 1}, {-1, 0}, {0, 1}},
     "<ol><li><ul><li></li></ul></li></ol><ol><li><ul><li></li></ul></li></ol>"},
    {"another list closes every level",
     {{0, 0}, {0, 1}, {1, 0}},
     "<ol><li><ul><li></li></ul></li></ol><ol><li></li></ol>"},
};

TEST(HTMLLists, DeeperListsStandInsideTheItemBefore) {
  for (const TListCase& Case : Cases) {
    for (bool Classic : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Classic ? ", classic" : ", CSS"));
      THTMLDocument D;
      AddListStyles(D);
      AddParagraphs(D, Case.Paragraphs);
      const std::string Page = D.Write({"", Classic, {}});
      EXPECT_EQ(ListSkeleton(Page), Case.Skeleton) << Page;
    }
  }
}

TEST(HTMLLists, OutsideReadersFindTheNesting) {
  MVX_REQUIRE_TOOL("tidy");
  MVX_REQUIRE_TOOL("pandoc");
  for (bool Classic : {true, false}) {
    SCOPED_TRACE(Classic ? "classic" : "CSS");
    THTMLDocument D;
    AddListStyles(D);
    AddParagraphs(D, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 0}, {1, 0}});
    const std::string Page = D.Write({"", Classic, {mvsoUTF8}});
    const ToolResult Tidy = RunOnPage(D.Folder, Page, {"tidy", "-errors", "-q"});
    EXPECT_LT(Tidy.ExitCode, 2) << Tidy.Errors;
    // Nothing to mend in the lists ("missing <li>" for a list put straight into a list).
    EXPECT_EQ(Tidy.Errors.find("<li>"), std::string::npos) << Tidy.Errors;
    const ToolResult Markdown =
        RunOnPage(D.Folder, Page, {"pandoc", "-f", "html", "-t", "markdown", "--wrap=none"});
    ASSERT_EQ(Markdown.ExitCode, 0) << Markdown.Errors;
    // Each level indents its items further.
    const std::regex Item("^( *)(?:[0-9]+\\.|-) +(text[0-9])", std::regex::multiline);
    std::string Indents;
    for (auto It = std::sregex_iterator(Markdown.Output.begin(), Markdown.Output.end(), Item);
         It != std::sregex_iterator(); ++It)
      Indents += (*It)[2].str() + ":" + std::to_string((*It)[1].length()) + " ";
    EXPECT_EQ(Indents, "text1:0 text2:4 text3:8 text4:4 text5:0 text6:0 ") << Markdown.Output;
  }
}

TEST(HTMLLists, NestedListsAreWellFormedXHTML) {
  MVX_REQUIRE_TOOL("xmllint");
  for (bool Classic : {true, false}) {
    SCOPED_TRACE(Classic ? "classic" : "CSS");
    THTMLDocument D;
    AddListStyles(D);
    AddParagraphs(D, {{0, 1}, {0, 0}, {0, 2}, {-1, 0}, {1, 0}});
    const std::string Page = D.Write({"", Classic, {mvsoXHTML, mvsoUTF8}});
    const ToolResult Lint = RunOnPage(D.Folder, Page, {"xmllint", "--noout", "--nonet"}, ".xhtml");
    EXPECT_EQ(Lint.ExitCode, 0) << Lint.Errors << Page;
  }
}

}  // namespace
}  // namespace mvx::test
