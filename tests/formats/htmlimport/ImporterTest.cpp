// The importer's tags: paragraphs, breaks, headings, alignment, formatting, lists, links,
// checkpoints, "pre", the elements read whole, and the two encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/ListStyles.h"
#include "engine/tables/TableItem.h"
#include "platform/Color.h"
#include "platform/pictures/Bitmap.h"
#include "tests/formats/htmlimport/ImporterFixture.h"

namespace mvx::test {
namespace {

// Dump is the exact text expected, including empty paragraphs: a p that ends leaves one behind it,
// so "<p>first</p><p>second</p>" gives "first\n\nsecond\n". In the numbered list start=5 gives 5
// and 6, value=10 restarts the count there, and the next item is 11.
struct TDumpCase {
  const char* Name;
  const char* Html;
  const char* Dump;
};

// One line per paragraph (see Dump).
const TDumpCase DumpCases[] = {
    {"empty text", "", ""},
    {"two p elements", "<p>first</p><p>second</p>", "first\n\nsecond\n"},
    {"one break between words", "a<br>b", "a\nb"},
    {"two breaks give one blank line", "a<br><br>b", "a\n\nb"},
    {"break with slash", "a<br/>b<br />c", "a\nb\nc"},
    {"break closing tag vanishes", "a</br>b", "ab"},
    {"upper-case tags", "<P ALIGN=center>x</P>y", "x\n\ny"},
    {"unknown tags are skipped", "<foo>a</foo><bar x=1>b", "ab"},
    {"comment is no text", "a<!-- note -->b", "ab"},
    {"heading starts with an empty paragraph", "<h1>T</h1>x", "\nT\nx"},
    {"horizontal line", "a<hr>b", "a\n[hr]\nb"},
    {"checkpoint for the next item", "<a name=here></a>x", "{here}x"},
    {"title is not text", "<title>Page</title>x", "x"},
    {"noembed is skipped", "<noembed>no</noembed>yes", "yes"},
    {"self-closed elements read whole end at once", "<title xml:lang=\"en\"/><style/><noembed/>x",
     "x"},
    {"style is not text", "<style>p { color: red }</style>x", "x"},
    {"lone space starts no paragraph", "<p>a</p> <p>b</p>", "a\n\nb\n"},
    {"unordered items", "<ul><li>a<li>b</ul>", "[*0:1]a\n[*0:2]b"},
    {"ordered with start and value", "<ol start=5><li>a<li>b<li value=10>c<li>d</ol>",
     "[*0:5]a\n[*0:6]b\n[*0:10]c\n[*0:11]d"},
    {"nested levels", "<ul><li>a<ul><li>b<ol><li>c</ol></ul><li>d</ul>",
     "[*0:1]a\n[*1:1]b\n[*2:1]c\n[*0:2]d"},
    {"item outside a list has no marker", "<li>a", "a"},
    {"table is one item", "x<table><tr><td>a<td>b<tr><td>c</table>y", "x\n[table 2x2]\ny"},
    {"text outside cells is dropped", "<table>lost<tr>lost<td>kept</table>", "[table 1x1]"},
    {"pre keeps spaces", "<pre>a  b</pre>", "a  b"},
};

class ImporterDump : public ::testing::TestWithParam<TDumpCase> {};

// A new fixture for each parameter. Only the dump is compared, so styles and tags need the tests
// further down.
TEST_P(ImporterDump, BuildsTheParagraphs) {
  TImporterFixture F;
  EXPECT_EQ(F.Import(GetParam().Html), GetParam().Dump);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImporterDump, ::testing::ValuesIn(DumpCases), [](const auto& Info) {
  // The name becomes part of the test's name, which allows letters, digits and underscores only:
  // "upper-case tags" turns into "upper_case_tags". Keep the case names distinct after this change
  // as well.
  std::string Name = Info.param.Name;
  for (char& Ch : Name)
    if (!isalnum(uint8_t(Ch)))
      Ch = '_';
  return Name;
});

TEST(Importer, EmptyTextLeavesOneStyleOfEachKind) {
  TImporterFixture F;
  // Extra styles are added first, so the counts of 1 below show that even an empty import resets
  // the sheet instead of leaving it as it was.
  F.Sheet().TextStyles().Add();
  F.Sheet().ParaStyles().Add();
  F.Import("");
  EXPECT_EQ(F.Doc().GetItemCount(), 0);
  // Ends the test if the count is wrong, because style 0 is read next.
  ASSERT_EQ(F.Sheet().TextStyles().Count(), 1);
  EXPECT_EQ(F.Sheet().ParaStyles().Count(), 1);
  EXPECT_EQ(F.Sheet().TextStyles().Items(0)->FontName(), "Times New Roman");
  EXPECT_EQ(F.Sheet().TextStyles().Items(0)->Size(), 12);
}

TEST(Importer, TitleAndCommentsReachTheirOwners) {
  TImporterFixture F;
  std::vector<std::string> Comments;
  // The handler gets the comment with its delimiters.
  F.Importer.OnComment = [&](TMvHtmlImporter&, const std::string& Comment) {
    Comments.push_back(Comment);
  };
  F.Import("<title>The page</title><!-- one -->x<style><!-- p {} --></style>");
  EXPECT_EQ(F.Importer.Title, "The page");
  // One entry only: the comment inside the style element is part of the style sheet text and is
  // not reported.
  EXPECT_EQ(Comments, std::vector<std::string>{"<!-- one -->"});
}

// The heading is bold at its size; what follows has the style from before.
TEST(Importer, HeadingSizes) {
  const int32_t Sizes[] = {20, 18, 16, 14, 12, 10};
  for (int Level = 1; Level <= 6; ++Level) {
    TImporterFixture F;
    const std::string H = "h" + std::to_string(Level);
    // The heading stands inside italic text. Its style is bold and nothing else, so the italic is
    // dropped for the heading and has to be back for "b".
    F.Import("<i>a<" + H + ">T</" + H + ">b</i>");
    const int32_t T = F.FindText(F.Doc(), "T");
    ASSERT_GE(T, 0) << H;
    // Sizes starts at index 0 for h1, so h3 reads Sizes[2], which is 16.
    EXPECT_EQ(F.TextStyleOf(F.Doc(), T).Size(), Sizes[Level - 1]) << H;
    EXPECT_EQ(F.TextStyleOf(F.Doc(), T).Style(), TFontStyles{fsBold}) << H;
    EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b")).Style(), TFontStyles{fsItalic}) << H;
  }
}

// A heading in a centred block leaves the rest of the block centred; a heading ends an open p,
// taking away that p's alignment only.
TEST(Importer, HeadingsKeepTheBlocksAlignment) {
  // In the third case the paragraph is centred inside a block aligned right. The heading ends the
  // paragraph, so "after" falls back to the block's right alignment; in the fourth case there is
  // no block, and it falls back to left.
  struct TCase {
    const char* Html;
    TMVAlignment After;
  } const Cases[] = {
      {"<div align=center><h2>T</h2>after</div>", mvaCenter},
      {"<center><h3>T</h3>after</center>", mvaCenter},
      {"<div align=right><p align=center>x<h1>T</h1>after</div>", mvaRight},
      {"<p align=center>x<h1>T</h1>after", mvaLeft},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Import(Case.Html);
    // The heading's own text is not looked at; the state left behind for the text after it is what
    // counts.
    const int32_t After = F.FindText(F.Doc(), "after");
    ASSERT_GE(After, 0) << Case.Html;
    EXPECT_EQ(F.ParaStyleOf(F.Doc(), After).Alignment(), Case.After) << Case.Html;
  }
}

TEST(Importer, AlignmentsMakeParagraphStylesOnce) {
  TImporterFixture F;
  F.Import("<p align=center>a</p><p align=right>b</p><p align=center>c</p><p "
           "align=justify>d</p><p>e</p>");
  const struct {
    const char* Text;
    TMVAlignment Alignment;
  } Expected[] = {
      {"a", mvaCenter}, {"b", mvaRight}, {"c", mvaCenter}, {"d", mvaJustify}, {"e", mvaLeft}};
  for (const auto& E : Expected)
    EXPECT_EQ(F.ParaStyleOf(F.Doc(), F.FindText(F.Doc(), E.Text)).Alignment(), E.Alignment)
        << E.Text;
  // Four styles for five paragraphs: left, which is also that of "e", then centre, right and
  // justify. The second centred paragraph finds the style the first one made.
  EXPECT_EQ(F.Sheet().ParaStyles().Count(), 4);
  EXPECT_EQ(F.Doc().GetItem(F.FindText(F.Doc(), "a"))->ParaNo,
            F.Doc().GetItem(F.FindText(F.Doc(), "c"))->ParaNo);
}

TEST(Importer, FormattingTags) {
  struct TCase {
    const char* Tag;
    TFontStyle Style;
  } const Cases[] = {{"b", fsBold},      {"strong", fsBold},  {"i", fsItalic},
                     {"em", fsItalic},   {"u", fsUnderline},  {"strike", fsStrikeOut},
                     {"s", fsStrikeOut}, {"del", fsStrikeOut}};
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    const std::string Tag = Case.Tag;
    F.Import("a<" + Tag + ">b</" + Tag + ">c");
    // Compares the full set of font styles, so a tag that switched on a second style would fail as
    // well.
    EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b")).Style(), TFontStyles{Case.Style})
        << Tag;
    EXPECT_TRUE(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "c")).Style().Empty()) << Tag;
    // The same style number before and after: the closing tag must lead back to the existing style
    // and not create an equal copy.
    EXPECT_EQ(F.Doc().GetItem(F.FindText(F.Doc(), "a"))->StyleNo,
              F.Doc().GetItem(F.FindText(F.Doc(), "c"))->StyleNo)
        << Tag;
  }
}

// Superscript and subscript halve the size (halves to even) and give back the size they found:
// 11 points come back as 11, not as twice 6.
TEST(Importer, SupAndSubRestoreTheSize) {
  // Worked out: 11 / 2 = 5.5 and 13 / 2 = 6.5 both go to the even 6, 9 / 2 = 4.5 goes to 4, and 15
  // / 2 = 7.5 goes to 8. Since 11, 12 and 13 all halve to 6, the old size cannot be computed from
  // the new one and has to be remembered.
  struct TCase {
    const char* Tag;
    int32_t Size;
    int32_t Halved;
    int32_t VShift;
  } const Cases[] = {{"sup", 11, 6, 45},
                     {"sup", 12, 6, 45},
                     {"sub", 13, 6, -25},
                     {"sub", 9, 4, -25},
                     {"sup", 15, 8, 45}};
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    // Must be set before the import, which builds the default text style from it.
    F.Importer.DefaultFontSize = Case.Size;
    const std::string Tag = Case.Tag;
    F.Import("a<" + Tag + ">b</" + Tag + ">c");
    const TFontInfo& B = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b"));
    EXPECT_EQ(B.Size(), Case.Halved) << Tag << " " << Case.Size;
    EXPECT_EQ(B.VShift(), Case.VShift) << Tag;
    const TFontInfo& C = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "c"));
    EXPECT_EQ(C.Size(), Case.Size) << Tag << " " << Case.Size;
    // The shift is undone together with the size, so the text after the tag is back on the line.
    EXPECT_EQ(C.VShift(), 0);
  }
}

// Closing tags without an opening one have no size to give back: the size stays (doubling it
// each time would overflow).
TEST(Importer, ClosingSupWithoutOpeningKeepsTheSize) {
  TImporterFixture F;
  std::string Page = "<p>a";
  // 80 closing tags that match nothing; "b" has to keep the default size of 12.
  for (int I = 0; I < 40; ++I)
    Page += "</sup></sub>";
  F.Import(Page + "b</p>");
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b")).Size(), 12);
}

TEST(Importer, FontTag) {
  // Relative sizes count from 3: "+2" gives the same 16 points as "5", and "-1" gives 10. A number
  // past the end of the scale gives its largest size, 20, and a value that is no number leaves the
  // size alone. Of a list of faces the first is taken.
  struct TCase {
    const char* Attributes;
    const char* Name;
    int32_t Size;
    TColor Color;
  } const Cases[] = {
      {"face=\"Arial, Helvetica\"", "Arial", 12, clWindowText},
      {"size=5", "Times New Roman", 16, clWindowText},
      {"size=+2", "Times New Roman", 16, clWindowText},
      {"size=-1", "Times New Roman", 10, clWindowText},
      {"size=x", "Times New Roman", 12, clWindowText},
      {"size=9", "Times New Roman", 20, clWindowText},
      {"color=#FF0000", "Times New Roman", 12, TColor(0x0000FF)},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Import(std::string("<font ") + Case.Attributes + ">b</font>c");
    const TFontInfo& B = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b"));
    EXPECT_EQ(B.FontName(), Case.Name) << Case.Attributes;
    EXPECT_EQ(B.Size(), Case.Size) << Case.Attributes;
    EXPECT_EQ(B.Color(), Case.Color) << Case.Attributes;
    // After the closing tag the text is in style 0 again, whatever the attributes were.
    EXPECT_EQ(F.Doc().GetItem(F.FindText(F.Doc(), "c"))->StyleNo, 0) << Case.Attributes;
  }
}

// Each source line of "pre" starts a paragraph (an empty item begins each) in the code font.
TEST(Importer, PreUsesTheCodeFontLineByLine) {
  TImporterFixture F;
  // The two spaces in "two  three" survive. The line feed right before the closing tag adds no
  // blank line: "after" follows on the next line of the dump.
  EXPECT_EQ(F.Import("<p>x</p><pre>one\ntwo  three\n</pre>after"), "x\n\n\none\ntwo  three\nafter");
  const int32_t Two = F.FindText(F.Doc(), "two  three");
  ASSERT_GE(Two, 0);
  EXPECT_EQ(F.TextStyleOf(F.Doc(), Two).FontName(), "Courier New");
  EXPECT_EQ(F.TextStyleOf(F.Doc(), Two).Size(), 10);
  // The code font ends with the element.
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "after")).FontName(), "Times New Roman");
}

// --- Lists ---

TEST(ImporterLists, NestedBulletsByDepth) {
  TImporterFixture F;
  // Each list lies inside an item of the one around it, so one list style grows to three levels
  // instead of three styles of one level.
  F.Import("<ul><li>a<ul><li>b<ul><li>c</ul></ul></ul>");
  ASSERT_EQ(F.Sheet().ListStyles().Count(), 1);
  const TMVListInfo& List = *F.Sheet().ListStyles().GetItem(0);
  ASSERT_EQ(List.Levels().Count(), 3);
  // Both indents grow by 24 with each level and the text sits 24 to the right of its marker: level
  // 0 has 24 and 48, level 2 has 72 and 96. The markers are single characters of the named font,
  // so font and character belong together.
  const struct {
    const char* FontName;
    const char* Marker;
    int32_t MarkerIndent;
    int32_t LeftIndent;
  } Expected[] = {
      {"Symbol", "\xB7", 24, 48}, {"Courier New", "o", 48, 72}, {"Wingdings", "\xA7", 72, 96}};
  for (int32_t I = 0; I < 3; ++I) {
    TMVListLevel& Level = *List.Levels().GetItem(I);
    EXPECT_EQ(Level.ListType(), mvlstBullet) << I;
    EXPECT_EQ(Level.Font().Name(), Expected[I].FontName) << I;
    EXPECT_EQ(Level.FormatString(), Expected[I].Marker) << I;
    EXPECT_EQ(Level.MarkerIndent(), Expected[I].MarkerIndent) << I;
    EXPECT_EQ(Level.LeftIndent(), Expected[I].LeftIndent) << I;
    EXPECT_EQ(Level.FirstIndent(), 0) << I;
    // The marker takes the size of the text around it, here the default 12, and not a size of its
    // own.
    EXPECT_EQ(Level.Font().Size(), 12) << I;
  }
}

TEST(ImporterLists, TypesOfOrderedLevels) {
  // The case of the type letter matters: "a" and "A" are two different numberings, as are "i" and
  // "I". The type "square" on a ul still gives a plain bullet level.
  struct TCase {
    const char* Html;
    TMVListType Type;
  } const Cases[] = {
      {"<ol><li>x</ol>", mvlstDecimal},           {"<ol type=a><li>x</ol>", mvlstLowerAlpha},
      {"<ol type=A><li>x</ol>", mvlstUpperAlpha}, {"<ol type=i><li>x</ol>", mvlstLowerRoman},
      {"<ol type=I><li>x</ol>", mvlstUpperRoman}, {"<ul type=square><li>x</ul>", mvlstBullet},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Import(Case.Html);
    ASSERT_EQ(F.Sheet().ListStyles().Count(), 1) << Case.Html;
    // With a single list the level looked at is the first one, index 0.
    const TMVListLevel& Level = *F.Sheet().ListStyles().GetItem(0)->Levels().GetItem(0);
    EXPECT_EQ(Level.ListType(), Case.Type) << Case.Html;
  }
}

TEST(ImporterLists, ANewTopLevelListGetsANewStyle) {
  TImporterFixture F;
  // The second list counts from 1 again and does not go on with 2, in line with the new list style
  // it gets.
  EXPECT_EQ(F.Import("<ol><li>a</ol><p>x</p><ol><li>b</ol>"), "[*0:1]a\nx\n\n[*0:1]b");
  EXPECT_EQ(F.Sheet().ListStyles().Count(), 2);
}

TEST(ImporterLists, WithoutEnforcedLevelsLevelsAreFoundByLook) {
  TImporterFixture F;
  // Two top-level lists share one style here, unlike in the test before: "d" looks like the first
  // level that exists already and reuses it. Only "c", with a larger indent, adds a second level.
  F.Importer.EnforceListLevels = false;
  F.Import("<ul><li>a<li>b<ul><li>c</ul></ul><ul><li>d</ul>");
  ASSERT_EQ(F.Sheet().ListStyles().Count(), 1);
  const TMVListInfo& List = *F.Sheet().ListStyles().GetItem(0);
  ASSERT_EQ(List.Levels().Count(), 2);
  EXPECT_EQ(List.Levels().GetItem(0)->MarkerIndent(), 24);
  EXPECT_EQ(List.Levels().GetItem(1)->MarkerIndent(), 48);
}

TEST(ImporterLists, ItemsOutsideListsMakeNoListStyle) {
  TImporterFixture F;
  // With the levels enforced, an item needs a list around it to get a marker, and the value
  // attribute has no effect.
  EXPECT_EQ(F.Import("<li>a<li value=3>b"), "a\nb");
  EXPECT_EQ(F.Sheet().ListStyles().Count(), 0);
  TImporterFixture Loose;
  Loose.Importer.EnforceListLevels = false;
  // Without enforcement the items do get markers. There is no list to start a count, so the first
  // shows 0 and the second its own value 3, and both share one list style.
  EXPECT_EQ(Loose.Import("<li>a<li value=3>b"), "[*0:0]a\n[*0:3]b");
  EXPECT_EQ(Loose.Sheet().ListStyles().Count(), 1);
}

TEST(ImporterLists, DefinitionListsHaveNoMarkers) {
  TImporterFixture F;
  F.Import("<dl><dt>term<dd>meaning</dl>");
  ASSERT_EQ(F.Sheet().ListStyles().Count(), 1);
  const TMVListInfo& List = *F.Sheet().ListStyles().GetItem(0);
  // A definition list does make a list style, for the indents, but its levels have an empty format
  // string and so show no marker.
  for (int32_t I = 0; I < List.Levels().Count(); ++I)
    EXPECT_EQ(List.Levels().GetItem(I)->FormatString(), "") << I;
}

// --- Links ---

TEST(ImporterLinks, TextLinksTakeTheirTargets) {
  // Only a relative target is joined to the base path, with its "#x" kept. A target with a scheme,
  // such as "mailto:", stays as written, and so does any target when the option is excluded.
  struct TCase {
    const char* Href;
    std::string Base;
    bool BasePathLinks;
    const char* Tag;
  } const Cases[] = {
      {"http://example.com/a", "/pages/", true, "http://example.com/a"},
      {"other.html#x", "/pages/", true, "/pages/other.html#x"},
      {"other.html", "/pages/", false, "other.html"},
      {"mailto:a@b.c", "/pages/", true, "mailto:a@b.c"},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Importer.BasePath = Case.Base;
    if (!Case.BasePathLinks)
      F.Importer.Options.Exclude(mvhtmloBasePathLinks);
    // The line feed inside the link text is deliberate: it has to be read as a space, so the item
    // is looked up as "link text".
    F.Import(std::string("a <a href=\"") + Case.Href + "\">link\ntext</a> b");
    const int32_t Link = F.FindText(F.Doc(), "link text");
    ASSERT_GE(Link, 0) << Dump(F.Doc());
    EXPECT_TRUE(F.TextStyleOf(F.Doc(), Link).Jump());
    // The default link look is blue and underlined; blue is 0xFF0000 because red is the lowest
    // byte.
    EXPECT_EQ(F.TextStyleOf(F.Doc(), Link).Color(), TColor(0xFF0000));
    EXPECT_TRUE(F.TextStyleOf(F.Doc(), Link).Style().Contains(fsUnderline));
    EXPECT_EQ(std::get<std::string>(F.Doc().GetItemTag(Link)), Case.Tag);
    // The space after the link belongs to the plain text, hence " b". This also shows that the
    // link style ends at the closing tag.
    EXPECT_FALSE(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), " b")).Jump());
  }
}

TEST(ImporterLinks, BodyLinkColourAndNestedStyles) {
  TImporterFixture F;
  // "bold" and " plain" are two items of one link. The bold tag must add to the link style, not
  // replace it, and its end must lead back to the link style and not to plain text.
  F.Import("<body link=#00FF00><a href=x><b>bold</b> plain</a> after");
  const TFontInfo& Bold = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "bold"));
  EXPECT_TRUE(Bold.Jump());
  EXPECT_TRUE(Bold.Style().Contains(fsBold));
  EXPECT_EQ(Bold.Color(), TColor(0x00FF00));
  EXPECT_TRUE(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), " plain")).Jump());
  EXPECT_EQ(F.Doc().GetItem(F.FindText(F.Doc(), " after"))->StyleNo, 0);
}

// Our CSS writer writes a link as "<a class=mvtsN href=...>" with the rule "a.mvtsN, span.mvtsN":
// the link takes that style, not the link colour at the size around it.
TEST(ImporterLinks, ClassOfOurWriterGivesTheLinkItsStyle) {
  TImporterFixture F;
  // The page has a rule for the number 1 and none for 9, so one link finds its style and the other
  // does not. The rules stand inside a comment, which must not hide them from the importer.
  F.Import("<style><!-- body, table { font-size: 10pt } a.mvts1, span.mvts1 { font-size: 14pt; "
           "color: #008000 }"
           " --></style><body>x <a class=mvts1 href=\"http://a.b/\">link</a> <a class=mvts9 "
           "href=y>other</a>");
  ASSERT_GE(F.FindText(F.Doc(), "link"), 0) << Dump(F.Doc());
  // The space between the two links ends up at the start of the second link's text, so the item is
  // " other".
  ASSERT_GE(F.FindText(F.Doc(), " other"), 0) << Dump(F.Doc());
  const TFontInfo& Link = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "link"));
  EXPECT_TRUE(Link.Jump());
  EXPECT_EQ(Link.Size(), 14);
  EXPECT_EQ(Link.Color(), TColor(0x008000));
  // A class that maps to no style: the link colour and style at the size around it.
  const TFontInfo& Other = F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), " other"));
  EXPECT_TRUE(Other.Jump());
  // 10 comes from the rule for body and table, not from the importer's default of 12.
  EXPECT_EQ(Other.Size(), 10);
  EXPECT_EQ(Other.Color(), TColor(0xFF0000));
}

// --- Encodings ---

TEST(ImporterEncoding, UTF8AndANSI) {
  struct TCase {
    const char* Name;
    TMVHTMLEncoding Encoding;
    std::string Html;
    std::string Text;  // UTF-8
  } const Cases[] = {
      {"UTF-8 text", mvhtmleUTF8, "<p>caf\xC3\xA9 \xD0\x96</p>", "caf\xC3\xA9 \xD0\x96"},
      {"UTF-8 byte-order mark", mvhtmleUTF8, "\xEF\xBB\xBFx", "x"},
      {"UTF-8 entity", mvhtmleUTF8, "&eacute;&#1046;", "\xC3\xA9\xD0\x96"},
      {"ANSI text", mvhtmleANSI, "<p>caf\xE9</p>", "caf\xC3\xA9"},
      {"ANSI entity", mvhtmleANSI, "&eacute;", "\xC3\xA9"},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Importer.Encoding = Case.Encoding;
    F.Import(Case.Html);
    ASSERT_GE(F.Doc().GetItemCount(), 1) << Case.Name;
    EXPECT_EQ(ItemText(F.Doc(), 0), Case.Text) << Case.Name;
    // The default style carries the encoding: it is a Unicode style for a UTF-8 import and not for
    // an ANSI one.
    EXPECT_EQ(F.Sheet().TextStyles().Items(0)->Unicode(), Case.Encoding == mvhtmleUTF8)
        << Case.Name;
  }
}

TEST(ImporterEncoding, DeclaresUTF8) {
  // A byte-order mark or a meta element in the head counts, in either case of letters, with or
  // without quotes, and as "utf8" too. The words "charset=utf-8" in a title, or a meta element in
  // the body, do not.
  struct TCase {
    const char* Page;
    bool UTF8;
  } const Cases[] = {
      {"\xEF\xBB\xBF<html>", true},
      {"<html><head><meta charset=\"utf-8\"></head>", true},
      {"<HTML><HEAD><META CHARSET=UTF-8>", true},
      {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/></head>",
       true},
      {"<head><meta http-equiv=Content-Type content='text/html;charset=utf8'>", true},
      {"<head><meta charset=\"windows-1252\"></head>", false},
      {"<head><title>charset=utf-8</title></head>", false},
      {"<head></head><body><meta charset=utf-8>", false},
      {"plain text", false},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(mvx::HTMLDeclaresUTF8(Case.Page), Case.UTF8) << Case.Page;
}

TEST(Importer, SeparateLinesAddsEachToken) {
  TImporterFixture F;
  F.Importer.SeparateLines = true;
  F.Import("a<foo>b");
  // The unknown tag adds nothing itself but parts the text in two. The option keeps the two pieces
  // as separate items.
  EXPECT_EQ(F.Doc().GetItemCount(), 2);
}

TEST(Importer, KeepsTheDocumentWithoutClearDocument) {
  TImporterFixture F;
  F.Import("<p>first</p>");
  // Changed between the imports, so the first one still starts from an empty document.
  F.Importer.ClearDocument = false;
  F.Import("<p>second</p>");
  // The same dump as for one page holding both paragraphs: the second import appends and puts no
  // extra break at the seam.
  EXPECT_EQ(Dump(F.Doc()), "first\n\nsecond\n");
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

// Classes of our CSS writer name styles by the number in their selector.
TEST(ImporterClasses, LookUpByTheSelectorsNumber) {
  // The numbers leave gaps on purpose: mvts2 is the second text rule and mvps3 the second
  // paragraph rule. A lookup by position instead of by number would pick the wrong style or none.
  const std::string Sheet =
      "<style><!-- span.mvts0 { color: #ff0000 } span.mvts2 { font-weight: bold }"
      " .mvps0 { text-align: right } .mvps3 { text-align: center } --></style>";
  // A number without a rule, one too large for 32 bits and a negative one all leave the defaults.
  // Upper case is treated differently for the two kinds: MVTS2 still finds its text style, while
  // MVPS3 does not find its paragraph style.
  struct TCase {
    const char* Body;
    TColor Color;
    bool Bold;
    TMVAlignment Alignment;
  } const Cases[] = {
      {"<p class=mvps0><span class=mvts0>x</span></p>", TColor(0x0000FF), false, mvaRight},
      {"<p><span class=mvts0>x</span></p>", TColor(0x0000FF), false, mvaLeft},
      {"<p class=mvps3><span class=mvts2>x</span></p>", clWindowText, true, mvaCenter},
      {"<p class=MVPS3><span class=MVTS2>x</span></p>", clWindowText, true, mvaLeft},
      {"<p class=mvps1><span class=mvts1>x</span></p>", clWindowText, false, mvaLeft},
      {"<p class=mvps99999999999><span class=mvts-1>x</span></p>", clWindowText, false, mvaLeft},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Import(Sheet + Case.Body);
    const int32_t X = F.FindText(F.Doc(), "x");
    ASSERT_GE(X, 0) << Case.Body;
    // Both sides go through ColorToRGB, so a system colour and its fixed value compare as equal.
    EXPECT_EQ(ColorToRGB(F.TextStyleOf(F.Doc(), X).Color()), ColorToRGB(Case.Color)) << Case.Body;
    EXPECT_EQ(F.TextStyleOf(F.Doc(), X).Style().Contains(fsBold), Case.Bold) << Case.Body;
    EXPECT_EQ(F.ParaStyleOf(F.Doc(), X).Alignment(), Case.Alignment) << Case.Body;
  }
}

// A span's style and its vertical shift come back at its end; a container gives back the style
// it found.
TEST(ImporterClasses, StylesComeBackAtTheirEnds) {
  TImporterFixture F;
  // The letters mark the stops: "b" is in the span's own style, "c" is back in the superscript,
  // "d" is past it, "g" follows the table but is still in the bold element, and "h" is past that
  // too.
  F.Import("<style><!-- span.mvts1 { font-style: italic } --></style>"
           "<sup>a<span class=mvts1>b</span>c</sup>d<b>e<table><tr><td>f</table>g</b>h");
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "c")).VShift(), 45);
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "b")).Style(), TFontStyles{fsItalic});
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "d")).VShift(), 0);
  EXPECT_EQ(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "g")).Style(), TFontStyles{fsBold});
  EXPECT_TRUE(F.TextStyleOf(F.Doc(), F.FindText(F.Doc(), "h")).Style().Empty());
  TCustomMVData& Cell = *F.FirstTable(F.Doc())->GetCell(0, 0);
  // The cell starts with a plain style although the table stands inside the bold element, and "g"
  // after it is bold again.
  EXPECT_TRUE(F.TextStyleOf(Cell, 0).Style().Empty());
}

TEST(Importer, NewLineHandlerReplacesThePreLines) {
  TImporterFixture F;
  int32_t Lines = 0;
  F.Importer.OnNewLine = [&](TMvHtmlImporter&) { ++Lines; };
  // The handler runs for each of the three line feeds, two in the plain text and one in the pre
  // element. Plain line feeds still read as spaces. With the handler set, the element starts no
  // paragraph either: "c" goes on in the line of "a" and "b".
  EXPECT_EQ(F.Import("a\nb\n<pre>c\nd</pre>"), "a b c\nd");
  EXPECT_EQ(Lines, 3);
}

TEST(Importer, NothingWithoutAViewer) {
  // Made directly and not through the fixture, whose constructor would give it a viewer. The calls
  // below have to return quietly: a failed range, a null picture, a null bitmap.
  TMvHtmlImporter Importer;
  Importer.ImportHTMLText("<p>x</p>");
  // A clipboard header whose offsets are all 0, so it describes an empty page and an empty
  // fragment.
  Importer.ImportCFHTML(
      "Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:0\r\nEndFragment:0\r\n");
  TCustomMVData* Data = nullptr;
  int32_t First = 0, Last = 0;
  EXPECT_FALSE(Importer.GetFragmentRange(Data, First, Last));
  EXPECT_EQ(Importer.LoadHTMLPicture("", 0, 0), nullptr);
  EXPECT_EQ(TMvHtmlImporter::GraphicToBitmap(nullptr), nullptr);
}

TEST(Importer, MakeLinkPath) {
  TMvHtmlImporter Importer;
  Importer.BasePath = "/pages/";
  // The base path is put in front as it is, so it has to end in its separator. Targets with a
  // scheme, an absolute path or only an anchor come back unchanged. No viewer is needed for this.
  EXPECT_EQ(Importer.MakeLinkPath("a.html"), "/pages/a.html");
  EXPECT_EQ(Importer.MakeLinkPath("http://x/a.html"), "http://x/a.html");
  EXPECT_EQ(Importer.MakeLinkPath("#top"), "#top");
  EXPECT_EQ(Importer.MakeLinkPath("/abs/b.html"), "/abs/b.html");
  EXPECT_EQ(Importer.MakeLinkPath("sub/c.html#x"), "/pages/sub/c.html#x");
}

TEST(ImporterLinks, CheckpointNamesInUTF8) {
  TImporterFixture F;
  F.Importer.Encoding = mvhtmleUTF8;
  F.Import("<a name=\"caf\xC3\xA9\"></a>x");
  ASSERT_NE(F.Doc().GetItem(0)->Checkpoint, nullptr);
  // The name arrives as the two bytes C3 A9 and is stored as the single byte E9: checkpoint names
  // are kept in the ANSI code page even when the page is UTF-8.
  EXPECT_EQ(F.Doc().GetItem(0)->Checkpoint->Name, "caf\xE9");
}

}  // namespace
}  // namespace mvx::test
