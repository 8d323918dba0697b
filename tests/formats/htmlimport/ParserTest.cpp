// The HTML tokenizer (cleaning, comments, tags and attributes, text with entities and white space,
// line numbers) and the value helpers of the importer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "formats/html/import/HtmlParser.h"

namespace {

using mvx::THtmlParser;

// Every token of Text as "kind:data", a tag followed by its attributes in brackets.
std::vector<std::string> Tokens(std::string_view Text, bool LastEndedWithSpace = true) {
  THtmlParser Parser(Text);
  Parser.LastEndedWithSpace = LastEndedWithSpace;
  std::vector<std::string> Result;
  while (!Parser.AtEnd()) {
    Parser.NextToken();
    std::string Token;
    switch (Parser.TokenKind) {
    case mvx::htmltkComment:
      Token = "comment:";
      break;
    case mvx::htmltkText:
      Token = "text:";
      break;
    case mvx::htmltkTag:
      Token = "tag:";
      break;
    }
    Token += Parser.TokenData;
    if (Parser.TokenKind == mvx::htmltkTag && !Parser.Attributes.empty()) {
      Token += " [";
      for (size_t I = 0; I < Parser.Attributes.size(); ++I)
        Token += (I ? "|" : "") + Parser.Attributes[I];
      Token += "]";
    }
    Result.push_back(Token);
  }
  return Result;
}

std::string Join(const std::vector<std::string>& Parts) {
  std::string Result;
  for (const std::string& Part : Parts)
    Result += (Result.empty() ? "" : " / ") + Part;
  return Result;
}

// The decoded text of a page that holds text only.
std::string TextOf(std::string_view Text, int32_t Encoding = mvx::HtmlEncodingANSI,
                   uint32_t CodePage = 1252) {
  THtmlParser Parser(Text, Encoding, CodePage);
  std::string Result;
  while (!Parser.AtEnd()) {
    Parser.NextToken();
    Result += Parser.TokenData;
  }
  return Result;
}

TEST(HtmlParser, SplitsPagesIntoTokens) {
  struct TCase {
    const char* Page;
    const char* Tokens;
  };
  const TCase Cases[] = {
      // Names keep their case; attribute names and values too.
      {"<P ALIGN=center>x</P>", "tag:P [ALIGN=center] / text:x / tag:/P"},
      // A bare attribute stays in the list without a value.
      {"<td nowrap width=5>", "tag:td [nowrap|width=5]"},
      // Single quotes are part of the value; double quotes are dropped.
      {"<a href='x.html'>", "tag:a [href='x.html']"},
      {"<img alt=\"a b\" src = pic.png>", "tag:img [alt=a b|src=pic.png]"},
      // Complete references in values are decoded; any other ampersand stays as written.
      {"<a href=\"x?a=1&amp;b=2&c=3&bogus;&#x41;&amp\">",
       "tag:a [href=x?a=1&b=2&c=3&bogus;&#x41;&amp]"},
      {"<img alt=caf&eacute;&#8364;&#0;>", "tag:img [alt=caf\xE9\x80&#0;]"},
      // An unterminated quoted value and an unterminated tag run to the end.
      {"<a href=\"abc", "tag:a [href=abc]"},
      {"<a href", "tag:a [href]"},
      // A slash after the name ends it; a slash after a space is a bare attribute.
      {"<br>a<br/>b<br />c", "tag:br / text:a / tag:br / text:b / tag:br [/] / text:c"},
      // Only the closing break tag as written vanishes; its capitals and the other forms stay.
      {"a</br>b", "text:ab"},
      {"a</BR>b<BR />c", "text:a / tag:/BR / text:b / tag:BR [/] / text:c"},
      // Comments keep their delimiters; an unterminated one swallows the rest.
      {"<!-- c <p> -->x", "comment:<!-- c <p> --> / text:x"},
      {"a<!-- <p>x", "text:a / comment:<!-- <p>x"},
      // Script elements vanish in any case up to the next closing tag in any case, or to the end.
      {"a<script>if (a<b) x='</p>';</script>b", "text:ab"},
      {"a<SCRIPT type=x>1</Script>b<ScRiPt>2/sCrIpT>c", "text:abc"},
      {"a<Script>never closed <p>x", "text:a"},
      // A break that only closes up once a script is gone is removed as well.
      {"a</<script>x</script>br>b", "text:ab"},
      // A lone "<" at the end is a tag without a name.
      {"a<", "text:a / tag:"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Page);
    EXPECT_EQ(Join(Tokens(Case.Page)), Case.Tokens);
  }
}

TEST(HtmlParser, DecodesEntities) {
  struct TCase {
    const char* Text;
    int32_t Encoding;
    uint32_t CodePage;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"&Ucirc;", 0, 1252, "\xDB"},
      {"&ucirc;&szlig;&times;&yuml;", 0, 1252, "\xFB\xDF\xD7\xFF"},
      {"a&nbsp;b", 0, 1252, "a b"},  // a plain space, not 160
      {"&amp;&lt;b&gt;&quot;", 0, 1252, "&<b>\""},
      {"&#8364;", 0, 1252, "\x80"},  // the euro sign in the page
      {"&#1046;", 0, 1252, "?"},     // missing from the page
      {"&#1046;", 0, 1251, "\xC6"},  // present in another page
      {"&Ucirc;", 0, 1251, "U"},     // a Latin-1 name converts to the page as well
      {"&#65;&#0;&#65536;&#-5;&#;", 0, 1252, "A"},
      {"a&#x41;b", 0, 1252, "ab"},  // hexadecimal gives nothing
      {"AT&T rules", 0, 1252, "AT&T rules;"},
      {"&UCIRC; &bogus;", 0, 1252, "&UCIRC; &bogus;"},
      {"&Ucirc;&nbsp;", 1, 1252, "\xC3\x9B "},
      {"&#8364;&#1046;", 1, 1252, "\xE2\x82\xAC\xD0\x96"},
      {"&#55296;", 1, 1252, "\xEF\xBF\xBD"},  // a lone surrogate
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(TextOf(Case.Text, Case.Encoding, Case.CodePage), Case.Expected);
  }
}

TEST(HtmlParser, EntityTableHasTheLatin1NamesInOrder) {
  EXPECT_STREQ(mvx::HtmlEntityTable[0].Name, "nbsp");
  EXPECT_EQ(mvx::HtmlEntityTable[0].Code, 32);
  for (int32_t I = 5; I < 100; ++I) {
    SCOPED_TRACE(mvx::HtmlEntityTable[I].Name);
    EXPECT_EQ(mvx::HtmlEntityTable[I].Code, 156 + I);
  }
  EXPECT_STREQ(mvx::HtmlEntityTable[192 - 156].Name, "Agrave");
  EXPECT_STREQ(mvx::HtmlEntityTable[215 - 156].Name, "times");
  EXPECT_STREQ(mvx::HtmlEntityTable[247 - 156].Name, "divide");
  EXPECT_STREQ(mvx::HtmlEntityTable[255 - 156].Name, "yuml");
}

TEST(HtmlParser, UnknownEntityAtALineEndKeepsTheLineEndOutOfItsName) {
  // The name runs to the end of the run, but the line feed stays white space of the text.
  EXPECT_EQ(Join(Tokens("AT&T rules\nnext")), "text:AT&T rules;  / text:next");
}

TEST(HtmlParser, CollapsesWhiteSpaceAcrossTokens) {
  struct TCase {
    const char* Page;
    bool LastEndedWithSpace;
    const char* Tokens;
  };
  const TCase Cases[] = {
      // Of a space ending one run and one starting the next, only the first stays.
      {"one <b> two", false, "text:one  / tag:b / text:two"},
      {"  lead", true, "text:lead"},
      {"  lead", false, "text: lead"},
      // A run ends after its line feed; the next one starts with white space.
      {"a \t\r\n  b", false, "text:a  / text:b"},
      // Entities are not white space of the run.
      {"a &nbsp; b", false, "text:a   b"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Page);
    EXPECT_EQ(Join(Tokens(Case.Page, Case.LastEndedWithSpace)), Case.Tokens);
  }
}

TEST(HtmlParser, KeepsWhiteSpaceInPreMode) {
  THtmlParser Parser("x  \ty\r\nz\n");
  Parser.CollapseSpaces = false;
  Parser.LastEndedWithSpace = true;
  std::vector<std::string> Texts;
  while (!Parser.AtEnd()) {
    Parser.NextToken();
    Texts.push_back(Parser.TokenData);
  }
  // Carriage return and line feed become one carriage return; a lone line feed stays.
  EXPECT_EQ(Texts, (std::vector<std::string>{"x  \ty\r", "z\n"}));
  EXPECT_EQ(Parser.LineNo, 3);
}

TEST(HtmlParser, CountsLineFeedsOfTextOnly) {
  THtmlParser Parser("a\nb<p\nclass=x>\n<!--\n-->c\n");
  std::vector<int32_t> Lines;
  while (!Parser.AtEnd()) {
    Parser.NextToken();
    Lines.push_back(Parser.LineNo);
  }
  // "a\n", "b", the tag, "\n", the comment, "c\n": the line feeds inside the tag and the
  // comment are not counted.
  EXPECT_EQ(Lines, (std::vector<int32_t>{2, 2, 2, 3, 3, 4}));
}

TEST(HtmlParser, PositionCountsTheCleanedText) {
  // The source position counts the removed text as well: "<script>x</script>" (18 characters)
  // and "</br>" (5), each as passed once the position reaches it.
  THtmlParser Parser("<p>a<script>x</script>b</br><i>");
  Parser.NextToken();
  EXPECT_EQ(Parser.Position(), 3u);
  EXPECT_EQ(Parser.SourcePosition(), 3u);
  Parser.NextToken();
  EXPECT_EQ(Parser.TokenData, "ab");
  EXPECT_EQ(Parser.Position(), 5u);
  EXPECT_EQ(Parser.SourcePosition(), 28u);
  Parser.NextToken();
  EXPECT_EQ(Parser.Position(), 8u);
  EXPECT_EQ(Parser.SourcePosition(), 31u);
  EXPECT_TRUE(Parser.AtEnd());
  // Reading at the end gives empty text.
  Parser.NextToken();
  EXPECT_EQ(Parser.TokenKind, mvx::htmltkText);
  EXPECT_EQ(Parser.TokenData, "");
}

TEST(HtmlParser, FindsAttributesIgnoringCase) {
  THtmlParser Parser("<P ALIGN=center nowrap Width= 7 empty=>");
  Parser.NextToken();
  EXPECT_EQ(mvx::GetHTMLAttr(Parser.Attributes, "align"), "center");
  EXPECT_EQ(mvx::GetHTMLAttr(Parser.Attributes, "width"), "7");
  EXPECT_EQ(mvx::GetHTMLAttr(Parser.Attributes, "nowrap"), "");  // bare: never found by value
  EXPECT_EQ(mvx::GetHTMLAttr(Parser.Attributes, "empty"), "");
  EXPECT_EQ(mvx::GetHTMLAttr(Parser.Attributes, "alig"), "");
  EXPECT_EQ(mvx::HTMLAlignToAlignment(Parser.Attributes, mvaJustify), mvaCenter);
}

TEST(HtmlValues, Alignments) {
  const std::pair<const char*, TMVAlignment> Cases[] = {
      {"left", mvaLeft},       {"RIGHT", mvaRight},  {"Center", mvaCenter},
      {"justify", mvaJustify}, {"middle", mvaRight}, {"", mvaRight},
  };
  for (const auto& [Value, Expected] : Cases) {
    SCOPED_TRACE(Value);
    EXPECT_EQ(mvx::HTMLAlignToAlignment({std::string("align=") + Value}, mvaRight), Expected);
  }
  EXPECT_EQ(mvx::HTMLAlignToAlignment({"valign=center"}, mvaLeft), mvaLeft);
}

TEST(HtmlValues, Colours) {
  const std::pair<const char*, TColor> Cases[] = {
      {"silver", 0xC0C0C0},     {"#C0C0C0", 0xC0C0C0},    {"SILVER", 0xC0C0C0},
      {"Red", 0x0000FF},        {"#ff0000", 0x0000FF},    {"ff0000", 0x0000FF},
      {"green", 0x008000},      {"lime", 0x00FF00},       {"navy", 0x800000},
      {"#123456", 0x563412},    {"fuchsia", 0xFF00FF},    {"teal", 0x808000},
      {"#zz0000", 0x000000},    {"", 0x000000},           {"#", 0x000000},
      {"rgb(1,2,3)", 0x000000}, {"#123456789", 0x000000}, {" #0000ff ", 0xFF0000},
  };
  for (const auto& [Text, Expected] : Cases) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(mvx::HTMLColorToColor(Text), Expected);
  }
}

TEST(HtmlValues, ListTypes) {
  const std::pair<const char*, int32_t> Cases[] = {
      {"disc", 1}, {"Circle", 2}, {"SQUARE", 3}, {"1", 4},  {"a", 5},
      {"A", 6},    {"i", 7},      {"I", 8},      {"x", 99}, {"", 99},
  };
  for (const auto& [Text, Expected] : Cases) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(mvx::HTMLListTypeCode(Text, 99), Expected);
  }
}

TEST(HtmlValues, FontSizeLevels) {
  const std::pair<int32_t, int32_t> Levels[] = {{-3, 8}, {0, 8}, {1, 8}, {3, 12}, {7, 20}, {9, 20}};
  for (const auto& [Level, Size] : Levels)
    EXPECT_EQ(mvx::htmlimport::HTMLSizeToFontSize(Level), Size) << Level;
  const std::pair<int32_t, int32_t> Sizes[] = {{1, 1},  {8, 1},  {9, 2},  {12, 3}, {13, 4},
                                               {18, 6}, {19, 7}, {20, 7}, {72, 7}};
  for (const auto& [Size, Level] : Sizes)
    EXPECT_EQ(mvx::htmlimport::FontSizeToHTMLSize(Size), Level) << Size;
}

TEST(HtmlValues, CSSValues) {
  struct TCase {
    const char* Style;
    const char* Name;
    const char* Value;
  };
  const TCase Cases[] = {
      // The first occurrence of the name wins, also inside a longer property name.
      {"background-color: red; color: blue", "color", "red"},
      {"color: blue; background-color: red", "color", "blue"},
      {"font-family: 'Times New Roman', serif", "font-family", "Times New Roman"},
      {"font-family: \"Arial\"", "font-family", "Arial"},
      {"a: url(x.png); b", "a", "url(x.png"},
      {"border-color::  #ff0000}", "border-color", "#ff0000"},
      {"width: 5 ]", "width", "5 "},
      {"width>5", "width", ""},
      {"font-family: 'unterminated", "font-family", "unterminated"},
      {"color:", "color", ""},
      {"margin: 1px", "padding", ""},
      // Only the 100 characters after the name are examined.
      {"x: "
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "123456789abc",
       "x",
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Style);
    EXPECT_EQ(mvx::GetCSSValue(Case.Style, Case.Name), Case.Value);
  }
}

// Tokenizing is linear: a long script element, a long page of tags and attributes, unterminated
// entities and quotes all pass in a time that only a linear scan keeps.
TEST(HtmlParser, LargeInputsAreLinear) {
  const std::string Script = "a<script>" + std::string(1 << 20, 'x') + "</script>b";
  std::string Tags;
  while (Tags.size() < (2u << 20))
    Tags += "<td class=\"mvts1\" width=5 nowrap>&amp;x&#65; y\n</td>";
  const std::string Unterminated = std::string(1 << 20, '&') + "<a b=\"" +
                                   std::string(1 << 20, 'x') + "\">" + std::string(1 << 20, '<') +
                                   "<!--" + std::string(1 << 20, '-') + "<script" +
                                   std::string(1 << 20, 'x');
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_EQ(TextOf(Script), "ab");
  size_t Count = 0;
  for (THtmlParser Parser(Tags); !Parser.AtEnd(); ++Count)
    Parser.NextToken();
  EXPECT_GT(Count, 100000u);
  TextOf(Unterminated);
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_LT(Seconds, 20.0);
}

}  // namespace
