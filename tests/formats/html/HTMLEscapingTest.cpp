// Document text in every place the writers put it (title, style names, font faces, hyperlink
// targets, hints, checkpoint names) cannot add markup: the page parsed by an outside parser
// holds no element or attribute the text tried to inject.
#include <gtest/gtest.h>

#include <functional>

#include "HTMLFixture.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ParaInfo.h"

namespace mvx::test {
namespace {

// Each tries to close the attribute, element or comment it sits in and open its own.
const char* const HostileTexts[] = {
    "x\"><injected/><a onmouseover=\"x",     "x'><injected/><a onmouseover='x",
    "</title></style></a><injected/>",       "*/ --> ]]> </style><injected onmouseover=\"1\"/>",
    "javascript:x\" onmouseover=\"alert(1)",
};

struct TPlace {
  const char* Name;
  std::function<void(THTMLDocument&, const std::string&)> Put;
};

const TPlace Places[] = {
    {"title", [](THTMLDocument& D, const std::string& S) { D.Params.Title = S; }},
    {"text style name",
     [](THTMLDocument& D, const std::string& S) {
       D.Sheet.TextStyles().Items(D.BoldStyle)->SetStyleName(S);
       D.Sheet.TextStyles().Items(D.BoldStyle)->SetStandard(true);
     }},
    {"paragraph style name",
     [](THTMLDocument& D, const std::string& S) {
       D.Sheet.ParaStyles().Items(0)->SetStyleName(S);
       D.Sheet.ParaStyles().Items(0)->SetStandard(true);
     }},
    {"font face",
     [](THTMLDocument& D, const std::string& S) {
       D.Sheet.TextStyles().Items(D.BoldStyle)->SetFontName(S);
     }},
    {"hyperlink target", [](THTMLDocument& D, const std::string& S) { D.LinkTarget = S; }},
    {"hint",
     [](THTMLDocument& D, const std::string& S) {
       D.Doc.SetItemExtraStrProperty(D.HintItemNo, mvespHint, S);
     }},
    {"checkpoint name",
     [](THTMLDocument& D, const std::string& S) {
       D.Doc.SetCheckpointInfo(D.HintItemNo, int32_t(0), S, false);
     }},
    {"text", [](THTMLDocument& D, const std::string& S) { D.Doc.AddTextNoTag(S, 0, 0); }},
};

const THTMLVariant EscapingVariants[] = {
    {"classic", true, {mvsoUseCheckpointsNames}},
    {"CSS", false, {mvsoUseCheckpointsNames}},
    {"CSS inline", false, {mvsoUseCheckpointsNames, mvsoInlineCSS}},
    {"CSS XHTML", false, {mvsoUseCheckpointsNames, mvsoXHTML, mvsoUTF8}},
};

// Elements and attributes the hostile texts try to add, as found by the parser.
std::string InjectedCount(const THTMLDocument& D, const std::string& Page, bool XML) {
  std::vector<std::string> Command = {
      "xmllint", "--nonet", "--xpath",
      "count(//*[local-name()='injected']) + count(//@onmouseover)"};
  if (!XML)
    Command.insert(Command.begin() + 1, "--html");
  const ToolResult Result = RunOnPage(D.Folder, Page, Command, XML ? ".xhtml" : ".html");
  std::string Count = Result.Output + Result.Errors;
  while (!Count.empty() && (Count.back() == '\n' || Count.back() == ' '))
    Count.pop_back();
  return Count;
}

TEST(HTMLEscaping, DocumentTextAddsNoMarkup) {
  MVX_REQUIRE_TOOL("xmllint");
  for (const TPlace& Place : Places)
    for (const char* Hostile : HostileTexts)
      for (const THTMLVariant& Variant : EscapingVariants) {
        SCOPED_TRACE(std::string(Place.Name) + " / " + Variant.Name + " / " + Hostile);
        THTMLDocument D;
        D.BuildFixture();
        Place.Put(D, Hostile);
        bool Saved = false;
        const std::string Page = D.Write(Variant, &Saved);
        ASSERT_TRUE(Saved);
        const bool XML = Variant.Options.Contains(mvsoXHTML);
        EXPECT_EQ(InjectedCount(D, Page, XML), "0") << Page;
      }
}

}  // namespace
}  // namespace mvx::test
