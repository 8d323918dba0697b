// Small documents whose page must hold (or not hold) given pieces: spans, list boundaries,
// hyperlinks without targets, raw HTML styles, block paragraphs, style sheets and backgrounds.
#include <gtest/gtest.h>

#include <functional>

#include "HTMLFixture.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/tables/TableItem.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::test {
namespace {

// Builds small documents from a table, saves each one with the classic or the CSS writer, and
// looks for given pieces in the page text. A case's Build gets a newly made THTMLDocument and may
// change its document, style sheet, parameters and hooks before Write turns them into a page.
// Expected pieces are searched from a position that moves forward, so their order counts and they
// cannot overlap; Absent pieces are refused anywhere in the page. The helper functions above the
// table hold content that cases share, often to run the same document through both writers.
struct TWriterCase {
  const char* Name;
  bool Classic;
  TMVSaveOptions Options;
  std::function<void(THTMLDocument&)> Build;
  std::vector<std::string> Expected;  // in this order in the page
  std::vector<std::string> Absent;
};

// In these builders the last argument of AddTextNoTag is the paragraph: 0 starts a new one, -1
// continues the one before. Each marker goes in before its text, so the text has to continue the
// marker's paragraph. "after" has no marker and starts its own paragraph, which is what makes the
// writer close the list.
void AddBulletList(THTMLDocument& D) {
  D.Sheet.ListStyles().Add()->Levels().Add()->SetListType(mvlstBullet);
  for (const char* Text : {"one", "two"}) {
    D.Doc.SetListMarker(-1, 0, 0, 1, 0, false);
    D.Doc.AddTextNoTag(Text, 0, -1);
  }
  D.Doc.AddTextNoTag("after", 0, 0);
}

// Puts three one-letter items in one paragraph. With LinkBetween false they share a style and must
// merge into one span, ">abc</span>"; with true the middle item is a link, so the spans around it
// must end and start again.
void AddRunsOfStyle(THTMLDocument& D, bool LinkBetween) {
  D.Doc.AddTextNoTag("a", D.BoldStyle, 0);
  D.Doc.AddTextNoTag("b", LinkBetween ? D.LinkStyle : D.BoldStyle, -1);
  D.Doc.AddTextNoTag("c", D.BoldStyle, -1);
}

// Hooks that mark every paragraph boundary and every extra-text area.
void MarkBoundariesAndAreas(THTMLDocument& D) {
  // The closing call gets the number of the item after the paragraph, not of its last item. With
  // two one-item paragraphs the page shows [open 0] and [close 1], then [open 1] and [close 2],
  // where 2 equals the item count.
  D.Hooks.ParaBoundary = [](TCustomMVData&, int32_t ItemNo, bool Opening, bool) {
    return std::string(Opening ? "[open " : "[close ") + std::to_string(ItemNo) + "]";
  };
  // The text has no blank of its own. The blank expected before "[area 1]" inside the body tag
  // therefore comes from the writer.
  D.Hooks.SaveHTMLExtra = [](TMVHTMLSaveArea Area, bool) {
    return "[area " + std::to_string(Area) + "]";
  };
  D.Doc.AddTextNoTag("one", 0, 0);
  D.Doc.AddTextNoTag("two", 0, 0);
}

void AddSymbolText(THTMLDocument& D) {
  // The two writers treat this font differently: the CSS page turns "ab" into &alpha;&beta;, while
  // the classic page keeps the letters and names the font. The "<" is there because it has to be
  // escaped in both.
  D.Sheet.TextStyles().Items(D.BoldStyle)->SetFontName("Symbol");
  D.Doc.AddTextNoTag("ab<", D.BoldStyle, 0);
}

void AddWideSample(THTMLDocument& D) {
  // One character fits in a single byte of a Western code page and one does not. Without UTF-8
  // both become decimal references (U+00E9 is 233, U+4E2D is 20013); with mvsoUTF8 they become two
  // and three bytes.
  AddWideText(D.Sheet, D.Doc, u"caf\u00e9 \u4e2d", D.BoldStyle, 0);
}

// A hyperlink whose target is its tag, and no hook to give another.
void AddTaggedLink(THTMLDocument& D, const std::string& Target) {
  // Clears the hook on each call, so a case that wants both a tag and a hook must set its hook
  // after calling this.
  D.Hooks.WriteHyperlink = nullptr;
  D.Doc.SetOptions(TMVOptions{mvoTagsArePChars});
  D.Doc.AddText("link", D.LinkStyle, 0, TMVTag(Target));
}

// Text of a Greek style kept as single bytes (alpha, beta in code page 1253).
void AddGreekBytes(THTMLDocument& D) {
  // The charset tells the writer how to read the bytes: 0xE1 is U+03B1, decimal 945, and 0xE2 is
  // 946. A page of another code page must hold the references and a UTF-8 page the bytes CE B1 CE
  // B2. The raw 0xE1 must not get through, as a reader would take it for another letter.
  D.Sheet.TextStyles().Items(D.BoldStyle)->SetCharset(161);
  D.Doc.AddTextNoTag("\xE1\xE2", D.BoldStyle, 0);
}

void AddNotEqual(THTMLDocument& D) {
  // U+2260 is 8800 in decimal and E2 89 A0 in UTF-8. The cases also refuse "1 = 2", the result of
  // replacing the sign by a similar one, which would reverse the meaning.
  AddWideText(D.Sheet, D.Doc, u"1 \u2260 2", D.BoldStyle, 0);
}

// A 2 x 2 picture placed by Style as the page background, and one paragraph.
void UseBackground(THTMLDocument& D, TBackgroundStyle Style) {
  auto Background = std::make_shared<TMVBackground>();
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(2, 2);
  Background->Picture = std::move(Picture);
  Background->Style = Style;
  D.Params.Background = Background.get();
  // Params holds only a plain pointer, and the page is written after this function has returned.
  // Keep shares the ownership, so the background lives on until then.
  D.Keep = Background;
  D.Doc.AddTextNoTag("x", 0, 0);
}

// The values follow the field order of TWriterCase: name, classic or CSS, options, builder,
// expected, absent. Empty braces in the third place mean no options, and in the last place that
// nothing is refused.
const TWriterCase Cases[] = {
    {"one empty paragraph, classic",
     true,
     {},
     [](THTMLDocument& D) { D.Doc.AddTextNoTag("", 0, 0); },
     {"</head>\r\n<body", "\r\n<div><br></div>\r\n</font>\r\n</body></html>\r\n"},
     {}},
    {"list closed before the next paragraph, classic",
     true,
     {},
     AddBulletList,
     {"<ul>", "<li>", "one", "</li>", "<li>", "two", "</li>", "</ul>", "<div>", "after"},
     {}},
    {"list closed before the next paragraph, CSS",
     false,
     {},
     AddBulletList,
     {"<ul", "<li", "one", "</li>", "<li", "two", "</li>", "</ul>", "<p>", "after"},
     {}},
    {"hyperlink without target: the hint is a title",
     true,
     {},
     [](THTMLDocument& D) {
       // With an empty target no anchor may be written, so the hint needs another element to carry
       // it, here a span.
       D.LinkTarget.clear();
       D.Doc.AddTextNoTag("link", D.LinkStyle, 0);
       D.Doc.SetItemExtraStrProperty(0, mvespHint, "tip");
     },
     {"<span title=\"tip\">", "link", "</span>"},
     {"<a "}},
    {"HTML code style is written as it is",
     false,
     {},
     [](THTMLDocument& D) {
       // The option belongs to the style, not to the document. The second paragraph, in style 0,
       // therefore still has its angle brackets escaped, while the first keeps even its bare
       // ampersand.
       D.Sheet.TextStyles().Items(D.BoldStyle)->SetOptions({mvteoHTMLCode});
       D.Doc.AddTextNoTag("<em>raw</em> & more", D.BoldStyle, 0);
       D.Doc.AddTextNoTag("<em>text</em>", 0, 0);
     },
     {"<em>raw</em> & more", "&lt;em&gt;text&lt;/em&gt;"},
     {}},
    {"style 0 without span, others in one span",
     false,
     {},
     [](THTMLDocument& D) {
       D.Doc.AddTextNoTag("plain", 0, 0);
       // Starts a second paragraph, so one page shows both rules: style 0 writes bare text inside
       // <p>, and three items of another style share one span. As "mvts0" is refused in the whole
       // page, the style sheet may not define that class either.
       AddRunsOfStyle(D, false);
     },
     {"<p>plain</p>", ">abc</span>"},
     {"mvts0"}},
    {"a hyperlink closes the span",
     false,
     {},
     [](THTMLDocument& D) { AddRunsOfStyle(D, true); },
     {">a</span><a ", ">b</a><span ", ">c</span>"},
     {}},
    {"no default style: style 0 gets its span",
     false,
     {mvsoNoDefCSSStyle},
     [](THTMLDocument& D) { D.Doc.AddTextNoTag("plain", 0, 0); },
     {"<span class=mvts0>plain</span>"},
     {}},
    {"XHTML quotes classes",
     false,
     {mvsoXHTML},
     [](THTMLDocument& D) { D.Doc.AddTextNoTag("b", D.BoldStyle, 0); },
     {"class=\"mvts"},
     {"class=mvts"}},
    {"right-aligned table paragraph",
     false,
     {},
     [](THTMLDocument& D) {
       const int32_t Para = D.AddPara();
       D.Para(Para).SetAlignment(mvaRight);
       // The table item takes the right-aligned paragraph style after it is added. The page must
       // then wrap the table in two divs, one with the paragraph's class and one with align=right,
       // and close both after it.
       THTMLDocument::AddTable(D.Doc, 1, 1).ParaNo = Para;
     },
     {"<div class=mvps", "><div align=right><table", "</table>\r\n</div></div>"},
     {}},
    {"external style sheet",
     false,
     {},
     [](THTMLDocument& D) {
       D.Params.ExternalCSS = "site.css";
       // The extra styles stay in the page, between the body rule and the link to the sheet. The
       // document's own text styles must be left out, hence the refused "Text Styles" heading.
       D.Params.ExtraStyles = ".extra { color: red; }";
       D.Doc.AddTextNoTag("x", 0, 0);
     },
     {"body {", ".extra { color: red; }",
      "<link type=\"text/css\" href=\"site.css\" rel=\"stylesheet\">"},
     {"Text Styles"}},
    {"unnamed checkpoint, no prefix",
     false,
     {},
     [](THTMLDocument& D) {
       D.Doc.AddTextNoTag("x", 0, 0);
       // Name and prefix are both empty, so the anchor is built from the writer's default word and
       // the number 0.
       D.Doc.AddCheckpointToItem(0, int32_t(0), "", false);
     },
     {"<a name=MarrowletCheckpoint0></a>"},
     {}},
    {"paragraph boundaries and extra text, classic",
     true,
     {},
     MarkBoundariesAndAreas,
     {"[area 0]</head>", "<body", " [area 1] leftmargin=", "[area 2]",
      "[open 0]<div>one</div>\r\n[close 1]", "[open 1]<div>two</div>\r\n[close 2]",
      "[area 3]</body></html>"},
     {}},
    {"paragraph boundaries and extra text, CSS",
     false,
     {},
     MarkBoundariesAndAreas,
     {"[area 0]</head>", "<body [area 1]>", "[area 2]", "[open 0]<p>one</p>\r\n[close 1]",
      "[open 1]<p>two</p>\r\n[close 2]", "[area 3]</body></html>"},
     {}},
    {"CSS for non-text parts in the classic writer",
     true,
     {mvsoForceNonTextCSS},
     [](THTMLDocument& D) {
       D.Doc.AddTextNoTag("first", 0, 0);
       D.Doc.AddTextNoTag("second", 0, 0);
       // Item 1 is "second", so the break must appear on that paragraph's div. The table adds the
       // other non-text part, whose borders must be given as a style attribute.
       D.Doc.SetPageBreakAt(1, true);
       THTMLDocument::AddTable(D.Doc, 1, 1);
     },
     {"<div style=\"page-break-before: always;\">second", "<table", "style=\"border-width: 0px;"},
     {}},
    {"Symbol font as entities in the CSS writer",
     false,
     {},
     AddSymbolText,
     {">&alpha;&beta;&lt;</span>"},
     {}},
    {"Symbol font as it is in the classic writer",
     true,
     {},
     AddSymbolText,
     {"face=\"Symbol\"><b>ab&lt;</b></font>"},
     {}},
    {"UTF-16 text as references", false, {}, AddWideSample, {"caf&#233; &#20013;"}, {}},
    {"UTF-16 text in a UTF-8 page",
     false,
     {mvsoUTF8},
     AddWideSample,
     {"charset=UTF-8", "caf\xC3\xA9 \xE4\xB8\xAD"},
     {}},
    {"a link's target is its tag, escaped, classic",
     true,
     {},
     [](THTMLDocument& D) { AddTaggedLink(D, "http://example.com/a b?x=1&y=\"q\"<"); },
     {"<a href=\"http://example.com/a%20b?x=1&amp;y=%22q%22%3C\">", "link", "</a>"},
     {}},
    {"a link's target is its tag, escaped, CSS",
     false,
     {},
     [](THTMLDocument& D) { AddTaggedLink(D, "http://example.com/a b?x=1&y=\"q\"<"); },
     {"<a class=mvts", " href=\"http://example.com/a%20b?x=1&amp;y=%22q%22%3C\">", "link", "</a>"},
     {}},
    {"a target in the document's code page is a UTF-8 URL",
     false,
     {},
     [](THTMLDocument& D) { AddTaggedLink(D, "http://example.com/caf\xE9#top"); },
     {"href=\"http://example.com/caf%C3%A9#top\""},
     {}},
    {"a target of UTF-8 bytes stays UTF-8",
     true,
     {mvsoUTF8},
     [](THTMLDocument& D) { AddTaggedLink(D, "http://example.com/caf\xC3\xA9"); },
     {"href=\"http://example.com/caf%C3%A9\""},
     {}},
    {"the hook's target wins over the tag",
     true,
     {},
     [](THTMLDocument& D) {
       AddTaggedLink(D, "http://example.com/tag");
       // Set after AddTaggedLink, which clears the hook. The tag's address must then not appear
       // anywhere in the page.
       D.Hooks.WriteHyperlink = [](int32_t, TCustomMVData&, int32_t, std::string& Target,
                                   std::string&) { Target = "http://example.com/hook"; };
     },
     {"<a href=\"http://example.com/hook\">link</a>"},
     {"/tag"}},
    {"a hyperlink picture",
     false,
     {},
     [](THTMLDocument& D) {
       D.Hooks.WriteHyperlink = nullptr;
       D.Doc.SetOptions(TMVOptions{mvoTagsArePChars});
       auto Picture = std::make_unique<TBitmap>();
       Picture->SetSize(2, 2);
       auto Item =
           std::make_unique<TMVHotGraphicItemInfo>(&D.Doc, std::move(Picture), mvvaBaseline);
       // The tag is set while Item still owns the picture; after the move into AddItem the pointer
       // is empty.
       Item->Tag = std::string("http://example.com/p");
       D.Doc.AddItem("", std::move(Item));
     },
     {"<a href=\"http://example.com/p\"><img", "</a>"},
     {}},
    {"a character outside the code pages in a UTF-8 page, classic",
     true,
     {mvsoUTF8},
     AddNotEqual,
     {"1 \xE2\x89\xA0 2"},
     {"1 = 2"}},
    {"a character outside the code pages in a page of a code page, classic",
     true,
     {},
     AddNotEqual,
     {"1 &#8800; 2"},
     {"1 = 2"}},
    {"bytes of another code page, classic",
     true,
     {},
     AddGreekBytes,
     {"<b>&#945;&#946;</b>"},
     {"\xE1"}},
    {"bytes of another code page, CSS",
     false,
     {},
     AddGreekBytes,
     {">&#945;&#946;</span>"},
     {"\xE1"}},
    {"bytes of another code page in a UTF-8 page",
     true,
     {mvsoUTF8},
     AddGreekBytes,
     {"<b>\xCE\xB1\xCE\xB2</b>"},
     {}},
    {"page background and colour, classic",
     true,
     {},
     [](THTMLDocument& D) {
       // Green reads the same in either byte order, so this case proves that the colour is written
       // but not how its bytes are ordered.
       D.Params.Color = 0x00FF00;
       UseBackground(D, bsTiled);
     },
     {"<body bgcolor=\"#00ff00\" background=\"", "\" bgproperties=fixed leftmargin=0"},
     {}},
    {"page background, CSS",
     false,
     {},
     [](THTMLDocument& D) { UseBackground(D, bsTopRight); },
     {"  background-image: url(\"", "  background-repeat: no-repeat;",
      "  background-attachment: fixed;", "  background-position: top right;"},
     {}},
};

TEST(HTMLWriterCases, PagesHoldWhatTheRulesAsk) {
  for (const TWriterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new document for each case keeps styles, hooks and parameters changed by one builder out
    // of the next.
    THTMLDocument D;
    D.Params.Title = "";
    Case.Build(D);
    bool Saved = false;
    const std::string Page = D.Write({Case.Name, Case.Classic, Case.Options}, &Saved);
    // A failed save ends the whole test, so later cases do not run; a wrongly present piece is
    // only recorded and the loop goes on.
    ASSERT_TRUE(Saved);
    size_t From = 0;
    for (const std::string& Part : Case.Expected) {
      const size_t At = Page.find(Part, From);
      ASSERT_NE(At, std::string::npos) << "missing or out of order: " << Part << "\n" << Page;
      // Moving past the match lets equal pieces stand for separate places. In the classic list
      // case the second "<li>" has to be found after the first "</li>".
      From = At + Part.size();
    }
    for (const std::string& Part : Case.Absent)
      EXPECT_EQ(Page.find(Part), std::string::npos) << Part << "\n" << Page;
  }
}

}  // namespace
}  // namespace mvx::test
