/*
 * Checks the text that styles write for other formats: CSS for web pages and RTF control words,
 * plus the character conversions that work beside them. Helpers let a style write into a memory
 * stream and return the bytes as a string, which is then compared exactly, down to spaces and line
 * ends. One long constant holds the complete CSS of a new sheet and is shared by two tests, so a
 * change in default styles or CSS layout has to be reflected there.
 */
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextPrimitives.h"

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace {

// The length comes from the stream size, so the bytes need no terminating zero.
std::string Text(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// Without a base the style writes its full set of properties; with one it writes only what differs
// from it. Multiline chooses between a line break after each property and a single line.
std::string FontCSS(const TFontInfo& Style, const TFontInfo* Base, bool Multiline = true) {
  TMemoryStream Stream;
  Style.SaveCSSToStream(Stream, Base, Multiline, false);
  return Text(Stream);
}

std::string ParaCSS(const TParaInfo& Style, const TParaInfo* Base) {
  TMemoryStream Stream;
  Style.SaveCSSToStream(Stream, Base, false, false, false);
  return Text(Stream);
}

TEST(StyleCSS, TextStyle0WithoutBase) {
  TMVStyle Sheet;
  // Arial is followed by a substitute face and a generic family. A face such as Comic Book in a
  // later test is written alone.
  EXPECT_EQ(FontCSS(*Sheet.TextStyles().Items(0), nullptr),
            " font-size: 10pt;\r\n font-family: 'Arial', 'Helvetica', sans-serif;\r\n font-style: normal;\r\n"
            " font-weight: normal;\r\n color: #000000;\r\n text-decoration: none;\r\n");
}

TEST(StyleCSS, JumpAgainstStyle0) {
  TMVStyle Sheet;
  EXPECT_EQ(FontCSS(*Sheet.TextStyles().Items(4), Sheet.TextStyles().Items(0)),
            " color: #008000;\r\n text-decoration: underline;\r\n");
}

TEST(StyleCSS, SubscriptAndColouredUnderline) {
  TFontInfo Style;
  // Subscript reduces the written size from 10 to 7 points in addition to the vertical alignment.
  Style.SetSubSuperScriptType(mvsssSubscript);
  Style.SetStyle({fsUnderline});
  // An underline with its own colour is written as a bottom border, so text-decoration must be
  // none or the text would be underlined twice.
  Style.SetUnderlineColor(clRed);
  Style.SetFontName("Comic Book");
  EXPECT_EQ(FontCSS(Style, nullptr, false),
            " font-size: 7pt; font-family: 'Comic Book'; font-style: normal; font-weight: normal;"
            " color: #000000; background-color: transparent; vertical-align: sub; text-decoration: none;"
            " border-bottom: solid 1px #ff0000;");
}

TEST(StyleCSS, ParagraphLineHeightAndBorderPadding) {
  TParaInfo Base, Style;
  // Line spacing is a percentage, and CSS gets it as a factor: 105 becomes 1.05.
  Style.SetLineSpacing(105);
  EXPECT_EQ(ParaCSS(Style, &Base), " line-height: 1.05;");
  TParaInfo Boxed;
  Boxed.Border().SetStyle(mvbSingle);
  // Offsets become padding, and the margins shrink by the same amount so that the text keeps its
  // place. The left margin is 10 - 2 = 8, and the other sides, with no indent, give 0 - 2 = -2.
  Boxed.Border().BorderOffsets().SetAll(2);
  Boxed.SetLeftIndent(10);
  EXPECT_EQ(ParaCSS(Boxed, &Base),
            " border-color: #000000; border-style: solid; border-width: 1px; padding: 2px 2px 2px 2px;"
            " margin: -2px -2px -2px 8px;");
}

// Style 0 of each kind is written on element selectors such as body and p, so it applies by
// default. Later styles get numbered classes that hold only their differences from style 0, and
// jump styles also get a selector for links.
const char* const NewSheetCSS =
    "/* ========== Text Styles ========== */\r\n"
    "hr { color: #000000}\r\n"
    "body, table /* Normal text */\r\n{\r\n"
    " font-size: 10pt;\r\n font-family: 'Arial', 'Helvetica', sans-serif;\r\n font-style: normal;\r\n"
    " font-weight: normal;\r\n color: #000000;\r\n text-decoration: none;\r\n}\r\n"
    "span.mvts1 /* Heading */\r\n{\r\n font-weight: bold;\r\n color: #0000ff;\r\n}\r\n"
    "span.mvts2 /* Subheading */\r\n{\r\n font-weight: bold;\r\n color: #000080;\r\n}\r\n"
    "span.mvts3 /* Keywords */\r\n{\r\n font-style: italic;\r\n color: #800000;\r\n}\r\n"
    "a.mvts4, span.mvts4 /* Jump 1 */\r\n{\r\n color: #008000;\r\n text-decoration: underline;\r\n}\r\n"
    "a.mvts5, span.mvts5 /* Jump 2 */\r\n{\r\n color: #008000;\r\n text-decoration: underline;\r\n}\r\n"
    "/* ========== Para Styles ========== */\r\n"
    "p,ul,ol /* Paragraph Style */\r\n{\r\n text-align: left;\r\n text-indent: 0px;\r\n"
    " padding: 0px 0px 0px 0px;\r\n margin: 0px 0px 0px 0px;\r\n}\r\n"
    ".mvps1 /* Centered */\r\n{\r\n text-align: center;\r\n}\r\n";

TEST(StyleCSS, NewSheetGolden) {
  TMVStyle Sheet;
  TMemoryStream Stream;
  Sheet.SaveCSSToStream(Stream, 0);
  EXPECT_EQ(Text(Stream), NewSheetCSS);
}

// With this option style 0 gets a numbered class too, so including the CSS does not restyle a
// page's plain elements.
TEST(StyleCSS, NoDefaultStyleGivesNumberedSelectors) {
  TMVStyle Sheet;
  TMemoryStream Stream;
  Sheet.SaveCSSToStream(Stream, mvcssNoDefaultStyle);
  const std::string CSS = Text(Stream);
  EXPECT_NE(CSS.find("span.mvts0 /* Normal text */"), std::string::npos);
  EXPECT_NE(CSS.find(".mvps0 /* Paragraph Style */"), std::string::npos);
}

// A style's name and face are the document's own text: neither may end the comment or the value
// they stand in and add rules of their own.
TEST(StyleCSS, NamesAndFacesCannotAddRules) {
  TMVStyle Sheet;
  Sheet.TextStyles().Items(1)->SetStyleName("a */ body { display: none } /* b");
  Sheet.TextStyles().Items(1)->SetFontName("Evil'; } body { display: none } x { a: '");
  TMemoryStream Stream;
  Sheet.SaveCSSToStream(Stream, 0);
  const std::string CSS = Text(Stream);
  // A space separates the star from the slash, so the comment stays open up to its real end. The
  // later opening mark needs no change because CSS comments do not nest.
  EXPECT_NE(CSS.find("/* a * / body { display: none } /* b */"), std::string::npos) << CSS;
  // Each quote in the face name gets a backslash, which keeps the braces and semicolons inside the
  // quoted string.
  EXPECT_NE(CSS.find("'Evil\\'; } body { display: none } x { a: \\''"), std::string::npos) << CSS;
}

// The sheet's CSS stands in a page head; tidy must find nothing wrong with the page.
TEST(StyleCSS, NewSheetInAPageIsCleanForTidy) {
  MVX_REQUIRE_TOOL("tidy");
  // The page is built from the constant, not from a live sheet. The result says something about
  // the real output only together with NewSheetGolden, which ties the two.
  const std::string Page = "<!DOCTYPE html>\n<html><head><title>t</title><style type=\"text/css\">\n" +
                           std::string(NewSheetCSS) + "</style></head><body><p>x</p></body></html>\n";
  const auto Result = mvx::test::RunTool({"tidy", "-q", "-e", "--show-warnings", "yes"}, Page);
  // Tidy exits with 1 for warnings and 2 for errors, so 0 means it reported neither.
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  EXPECT_EQ(Result.Errors, "");
}

// --- RTF ---------------------------------------------------------------------------------------
TEST(StyleRTF, ControlWords) {
  TMVStyle Sheet;
  // RTF refers to colours by their place in this list, so the order of the Add calls decides the
  // numbers below: red is 1, green 2 and yellow 3.
  TMVColorList Colors;
  Colors.Add(0);
  Colors.Add(clRed);
  Colors.Add(clGreen);
  Colors.Add(clYellow);
  // Indexed by text style number: style 5 uses font 3, hence \f3.
  const std::vector<int32_t> FontMap = {0, 0, 0, 0, 0, 3, 0};
  TFontInfo* Style = Sheet.TextStyles().Items(5);
  Style->SetVShift(20);
  Style->SetSize(12);
  Style->SetUnderlineType(mvutDashDotted);
  Style->SetUnderlineColor(clRed);
  Style->SetCharSpacing(2);
  Style->SetCharScale(90);
  Style->SetBackColor(clYellow);
  Style->SetCharset(204);
  Style->SetBiDiMode(mvbdRightToLeft);
  TMemoryStream Stream;
  Style->SaveRTFToStream(Stream, 5, FontMap, Colors, 15);
  EXPECT_EQ(Text(Stream), "\\f3\\uldashd\\ulc1\\up5\\charscalex90\\expndtw30\\rtlch\\lang1049\\fs24\\chcbpat3\\cf2");
  TMemoryStream Plain;
  Sheet.TextStyles().Items(0)->SaveRTFToStream(Plain, 0, FontMap, Colors, 15);
  // Properties at their defaults write nothing, and neither does the text colour at index 0.
  EXPECT_EQ(Text(Plain), "\\f0\\fs20");
}

// --- Text primitives ---------------------------------------------------------------------------
TEST(TextPrimitives, CharsetTables) {
  EXPECT_EQ(CharsetToCodePage(2), 0u);
  EXPECT_EQ(CharsetToCodePage(1), 0u);
  EXPECT_EQ(CharsetToCodePage(204), 1251u);
  EXPECT_EQ(CharsetToCodePage(222), 874u);
  EXPECT_EQ(CharsetToLanguageId(238), 0);
  EXPECT_EQ(CharsetToLanguageId(204), 1049);
  EXPECT_EQ(CharsetToLanguageId(222), 1054);
  EXPECT_EQ(CharsetToLanguageId(100), 1024);
  // The language gets the default sublanguage, 0x400, added. The result 0x419 is 1049, the same
  // value charset 204 gives above.
  EXPECT_EQ(LanguageToLocaleId(0x19), 0x419);
}

// Lays out UTF-16 text as bytes with the low byte first, the form the converter takes.
std::string Raw(std::u16string_view Text) {
  std::string Result;
  for (char16_t U : Text) {
    Result += char(U & 0xFF);
    Result += char(U >> 8);
  }
  return Result;
}

TEST(TextPrimitives, HTMLEntities) {
  // Browsers collapse runs of spaces and drop them at line edges. The outer spaces and the second
  // of two adjacent ones therefore become non-breaking, while the first of the pair stays an
  // ordinary space.
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u" a  b "), false), "&nbsp;a &nbsp;b&nbsp;");
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u"<&>\u00a0\u00e9"), false), "&lt;&amp;&gt;&nbsp;&#233;");
  // One reference per code point: U+1F600 is a surrogate pair.
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u"x\U0001F600"), false), "x&#128512;");
  // With the second argument true, markup characters pass through unchanged, so the caller's own
  // tags survive.
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u"<a"), true), "<a");
}

}  // namespace
