// The HTML helpers where their edges matter: font sizes at the limits, the Symbol font, font
// tags that close exactly what they opened, escaping of blanks, URLs and entities for XML.
#include <gtest/gtest.h>

#include "engine/model/FontInfo.h"
#include "engine/model/HTMLSupport.h"
#include "engine/model/MarrowViewError.h"
#include "formats/html/HTMLPageWriter.h"
#include "platform/graphics/Font.h"

namespace mvx {
namespace {

TEST(HTMLSupport, FontSizesAtTheLimits) {
  constexpr std::pair<int32_t, int32_t> Cases[] = {{8, 1},  {9, 2},  {10, 2}, {12, 3}, {14, 4},
                                                   {18, 5}, {24, 6}, {25, 7}, {0, 1}};
  for (const auto& [Points, Size] : Cases)
    EXPECT_EQ(FontSizeToHTMLSize(Points), Size) << Points;
}

TEST(HTMLSupport, SymbolFontAsEntities) {
  constexpr std::pair<const char*, const char*> Cases[] = {
      {"\x61", "&alpha;"}, {"\xE2", "&reg;"}, {"\x4A", "&#977;"},       {"\xE8", "\\"},
      {"\x27", "?"},       {"\x1F\xFF", ""},  {"<&>", "&lt;&amp;&gt;"}, {"\xA0", "&#160;"},
  };
  for (const auto& [Text, Html] : Cases)
    EXPECT_EQ(SymbolTextToHTMLEntities(Text), Html) << Text;
  // UTF-16: private-use codes are moved down; characters outside the table are dropped.
  EXPECT_EQ(SymbolUnicodeTextToHTMLEntities(std::string("\x61\xF0\x22\x00\x00\x04", 6)),
            "&alpha;&forall;");
  EXPECT_THROW(SymbolUnicodeTextToHTMLEntities(std::string("\x61\x00\x61", 3)), EMarrowViewError);
}

TEST(HTMLSupport, CharsetNames) {
  EXPECT_EQ(CharsetToHTMLName(163), "Windows-1258");
  EXPECT_EQ(CharsetToHTMLName(0), "Windows-1252");
  EXPECT_EQ(CharsetToHTMLName(2), "");
}

TEST(HTMLSupport, TextStyleTagsCloseWhatTheyOpen) {
  TFontInfo Base, Style;
  Base.SetStyle({fsBold});
  Style.SetStyle({fsItalic});
  Style.SetVShift(3);
  // Relative: bold is dropped and italic taken, then restored in reverse.
  EXPECT_EQ(GetHTMLOpenTextStyleTags(Style, Base, true, {}), "</b><i><sup>");
  EXPECT_EQ(GetHTMLCloseTextStyleTags(Style, Base, true), "</sup></i><b>");
  // A colour of no colour gives no attribute, and then no font tag to close.
  TFontInfo NoColor;
  NoColor.SetStyle({fsBold});
  NoColor.SetColor(clNone);
  EXPECT_EQ(GetHTMLOpenTextStyleTags(NoColor, Base, true, {}), "");
  EXPECT_EQ(GetHTMLCloseTextStyleTags(NoColor, Base, true), "");
  // Not relative: the whole font, quoted sizes under XHTML, the face escaped.
  TFontInfo Face;
  Face.SetStyle({fsBold});
  Face.SetFontName("A\"B");
  EXPECT_EQ(GetHTMLOpenTextStyleTags(Face, Base, false, {mvsoXHTML}),
            "<font size=\"2\" color=\"#000000\" face=\"A&quot;B\"><b>");
  EXPECT_EQ(GetHTMLCloseTextStyleTags(Face, Base, false), "</b></font>");
}

TEST(HTMLSupport, MarkerFontTags) {
  TFontInfo Base;
  TFont Font;
  Font.SetName(Base.FontName());
  Font.SetSize(Base.Size());
  Font.SetColor(Base.Color());
  Font.SetStyle({fsUnderline});
  EXPECT_EQ(GetHTMLOpenFontTags(Font, Base, true, {}), "<u>");
  EXPECT_EQ(GetHTMLCloseFontTags(Font, Base, true), "</u>");
  Font.SetName("Other");
  EXPECT_EQ(GetHTMLOpenFontTags(Font, Base, false, {}), "<u>");
  EXPECT_EQ(GetHTMLOpenFontTags(Font, Base, true, {}), "<font face=\"Other\"><u>");
  EXPECT_EQ(GetHTMLCloseFontTags(Font, Base, true), "</u></font>");
}

TEST(HTMLSupport, FontAsCSS) {
  TFont Font;
  Font.SetName("It's");
  Font.SetSize(12);
  Font.SetColor(0x0000FF);
  Font.SetStyle({fsBold, fsItalic, fsUnderline, fsStrikeOut});
  EXPECT_EQ(FontToCSS(Font, true),
            "font-weight: bold; font-style: italic; font-size: 12pt; "
            "font-family: 'It\\'s'; text-decoration: underline line-through; "
            "color: #ff0000;");
  Font.SetName("wingdings");
  Font.SetStyle({});
  EXPECT_EQ(FontToCSS(Font, true),
            "font-size: 12pt; font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'; "
            "color: #ff0000;");
  EXPECT_EQ(FontToCSS(Font, false), "font-size: 12pt; color: #ff0000;");
}

TEST(HTMLSupport, ValuesAndJoining) {
  EXPECT_EQ(MakeHTMLStrValue("right", {}), "right");
  EXPECT_EQ(MakeHTMLStrValue("right", {mvsoXHTML}), "\"right\"");
  EXPECT_EQ(MakeHTMLStrValue("\"25%\"", {mvsoXHTML}), "\"25%\"");
  EXPECT_EQ(MakeHTMLPath("a\\b\\c.png", {}, 1252), "a/b/c.png");
  EXPECT_EQ(MakeHTMLPath("\xE9.png", {mvsoUTF8}, 1252), "\xC3\xA9.png");
  std::string Text;
  AppendWithSpace(Text, "a;");
  AppendWithSpace(Text, "");
  AppendWithSeparator(Text, "b;", ", ");
  EXPECT_EQ(Text, "a;, b;");
}

TEST(HTMLSupport, EscapingForEachPlace) {
  // n blanks show as n: n - 1 no-break spaces and one blank.
  EXPECT_EQ(EscapeHTMLTextBlanks("a   b"), "a&nbsp;&nbsp; b");
  EXPECT_EQ(EscapeHTMLTextBlanks("<a & b>"), "&lt;a &amp; b&gt;");
  EXPECT_EQ(EscapeHTMLURL("http://x/a b?c=\"d\"&e=<f>"), "http://x/a%20b?c=%22d%22&amp;e=%3Cf%3E");
  EXPECT_EQ(EscapeHTMLURL("\xC3\xA9"), "%C3%A9");
  // XML knows five entity names: the others become numbers; text that only looks like an
  // entity stays.
  EXPECT_EQ(NumericEntityReferences("a&nbsp;&amp;&alpha;&unknown;& b;"),
            "a&#160;&amp;&#945;&unknown;& b;");
}

}  // namespace
}  // namespace mvx
