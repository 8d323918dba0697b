/*
 * Checks the XML tree in both directions: parsing text into tags, attributes and typed text, and
 * writing a tree built by hand. The parse tests fix what is tolerated, what counts as incomplete
 * and how character references are decoded. The write tests compare exact output or load it into a
 * second tree and compare values, so writer and parser must agree on escaping. Raw supplies the
 * expected UTF-16 bytes and Saved the written form.
 */
#include "formats/xml/XMLTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Stream.h"
#include "tests/formats/xml/XMLTestSupport.h"

namespace {

// Low byte first: U+20AC becomes AC 20, and a character above U+FFFF gives four bytes, from its
// surrogate pair.
std::string Raw(std::u16string_view Wide) {
  std::string Bytes;
  for (char16_t C : Wide) {
    Bytes += char(C & 0xFF);
    Bytes += char(C >> 8);
  }
  return Bytes;
}

std::string Saved(const TXMLTree& Tree, bool Indent = false) {
  TMemoryStream Stream;
  Tree.SaveToStream(Stream, Indent);
  return Stream.Bytes();
}

// The parser is lenient about names: the declaration's attribute is found in capitals, and the end
// markup other closes x, so Root still has two children, child and x.
TEST(XMLTreeParse, StructureTextAndEncoding) {
  TXMLTree Tree("");
  ASSERT_TRUE(Tree.LoadFromString("<?xml version=\"1.0\" ENCODING=\"utf-8\"?>\r\n"
                                  "<Root a=\"1\" b='2'>before<child />after<x></other></ROOT>",
                                  0));
  EXPECT_EQ(Tree.Encoding, "utf-8");
  EXPECT_TRUE(Tree.IsUTF8());
  ASSERT_EQ(Tree.Children.Count(), 1);
  const TXMLTag& Root = *Tree.Children.Items(0);
  EXPECT_EQ(Root.Level, 0);
  // Only double-quoted values count; the text after the last child wins.
  ASSERT_EQ(Root.Attributes.Count(), 1);
  EXPECT_EQ(Root.Attributes.FindAttr("A")->Value, "1");
  EXPECT_EQ(Root.Text, "after");
  ASSERT_EQ(Root.Children.Count(), 2);
  EXPECT_EQ(Root.Children.FindTag("CHILD")->Level, 1);
}

TEST(XMLTreeParse, EmptyInputAndDeclarationOnly) {
  TXMLTree Tree("x");
  EXPECT_TRUE(Tree.LoadFromString("", 0));
  EXPECT_EQ(Tree.Children.Count(), 0);
  EXPECT_TRUE(Tree.LoadFromString("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", 0));
  EXPECT_EQ(Tree.Encoding, "windows-1252");
  EXPECT_EQ(Tree.Children.Count(), 0);
}

// Each of these leaves the parse incomplete, which loaders refuse.
TEST(XMLTreeParse, IncompleteInput) {
  // The loops run through MaxXMLDepth inclusive, so this nests one level more than is allowed. All
  // elements are closed, which leaves depth as the only reason to refuse it.
  const std::string Deep = [] {
    std::string S;
    for (int I = 0; I <= MaxXMLDepth; ++I) S += "<a>";
    for (int I = 0; I <= MaxXMLDepth; ++I) S += "</a>";
    return S;
  }();
  // The numeric cases sit on boundaries: 1114112 is 0x110000, one past the last code point, and
  // 55296 is 0xD800, the first surrogate.
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"element left open", "<root><a>text</a>"},
      {"cut inside a markup", "<root><a attr=\"1\""},
      {"cut inside a comment", "<root><!-- note"},
      {"cut inside CDATA", "<root><![CDATA[abc"},
      {"cut inside an instruction", "<?xml version=\"1.0\""},
      {"end markup at the top", "<root></root></extra>"},
      {"reference that is not a number", "<root>&#12a;</root>"},
      {"reference past Unicode", "<root a=\"&#1114112;\"/>"},
      {"reference to a surrogate", "<utext>&#55296;</utext>"},
      {"nested too deeply", Deep},
  };
  for (const auto& Case : Cases) {
    TXMLTree Tree("");
    EXPECT_FALSE(Tree.LoadFromString(Case.Text, 0)) << Case.Name;
    EXPECT_FALSE(Tree.Complete()) << Case.Name;
  }
  // Exactly MaxXMLDepth levels must still load, which pins the limit from the other side.
  std::string Shallow;
  for (int I = 0; I < MaxXMLDepth; ++I) Shallow += "<a>";
  for (int I = 0; I < MaxXMLDepth; ++I) Shallow += "</a>";
  TXMLTree Tree("");
  EXPECT_TRUE(Tree.LoadFromString(Shallow, 0));
}

TEST(XMLTreeParse, ReferencesNameCodePoints) {
  TXMLTree Tree("");
  // Not UTF-8: a single-byte element converts through the code page, utext keeps UTF-16.
  ASSERT_TRUE(Tree.LoadFromString("<r><text>&#65;&#8364;</text><utext>&#8364;&#128512;&amp;#65;</utext></r>", 1252));
  const TXMLTag& Root = *Tree.Children.Items(0);
  // Reference 8364 is U+20AC, which code page 1252 holds as the single byte 80.
  EXPECT_EQ(Root.Children.Items(0)->Text, "A\x80");
  EXPECT_EQ(Root.Children.Items(1)->TextKind, xtkRawWide);
  // 128512 is U+1F600 and becomes a surrogate pair. The escaped ampersand is decoded once, so the
  // characters after it stay plain text and do not turn into "A".
  EXPECT_EQ(Root.Children.Items(1)->Text, Raw(u"\u20AC\U0001F600&#65;"));
  // UTF-8: references above 127 name their characters too.
  ASSERT_TRUE(Tree.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><utext>&#1046;\xC3\xA9</utext>"
                                  "<text v=\"&#233;&quot;\">&#233;</text></r>",
                                  1252));
  // A second load replaces the tree's content, so the root has to be fetched again.
  const TXMLTag& Root8 = *Tree.Children.Items(0);
  EXPECT_EQ(Root8.Children.Items(0)->Text, Raw(u"\u0416\u00E9"));
  EXPECT_EQ(Root8.Children.Items(1)->TextKind, xtkUTF8);
  EXPECT_EQ(Root8.Children.Items(1)->TextInCodePage(1252), "\xE9");
  // Unlike element text, which stays UTF-8 until asked for in a code page, the attribute value is
  // already in the code page passed to the load: 233 is the byte E9.
  EXPECT_EQ(Root8.Children.Items(1)->Attributes.Items(0)->Value, "\xE9\"");
}

// A bare ampersand or less-than sign inside a quoted value is kept as it is, while real entities
// are still decoded, and only once.
TEST(XMLTreeParse, OldAttributeValuesWithRawMarkupCharacters) {
  TXMLTree Tree("");
  ASSERT_TRUE(Tree.LoadFromString("<r hint=\"a & b < c &amp;quot;\"/>", 0));
  EXPECT_EQ(Tree.Children.Items(0)->Attributes.Items(0)->Value, "a & b < c &quot;");
}

TEST(XMLTreeWrite, LayoutAndEscaping) {
  TXMLTree Tree("UTF-8");
  TXMLTag* Root = Tree.Children.Add("root", &Tree, &Tree);
  TXMLTag* Item = Root->Children.Add("text", Root, &Tree);
  // The explicit length keeps the zero byte and the "c" after it; a plain literal would end at
  // "b".
  Item->Attributes.Add("hint", std::string("a\"&<>b\0c", 8));
  Item->Text = "x<y\tz";
  TXMLTag* Table = Root->Children.Add("table", Root, &Tree);
  Table->Children.Add("row", Table, &Tree);
  Root->Children.Add("empty", Root, &Tree);
  // The zero byte has no XML form, so it goes out as %00 and its element gets the escaped mark.
  // The tab needs only a character reference, and elements without content close themselves.
  EXPECT_EQ(Saved(Tree, true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<root>\r\n"
            "\t<text hint=\"a&quot;&amp;&lt;&gt;b%00c\" escaped=\"1\">x&lt;y&#9;z</text>\r\n"
            "\t<table>\r\n"
            "\t\t<row />\r\n"
            "\t</table>\r\n"
            "\t<empty />\r\n"
            "</root>\r\n");
}

// What the writer produces the parser reads back to the same values, in both encodings.
TEST(XMLTreeWrite, RoundTripKeepsEveryCharacter) {
  // Holds the five characters of an entity as plain text, which must not come back as a lone
  // ampersand, and a zero byte, hence the length.
  const std::string Value = std::string("q\"&amp;<>\t\r\n\0end", 16);
  const std::string Wide = Raw(u"<&\t\u00E9\u20AC\U0001F600&#65;");
  for (const char* Encoding : {"UTF-8", "windows-1252"}) {
    TXMLTree Tree(Encoding);
    TXMLTag* Root = Tree.Children.Add("mvdxml", &Tree, &Tree);
    TXMLTag* Text = Root->Children.Add("text", Root, &Tree);
    Text->Attributes.Add("tag", Value);
    // E9 has a meaning only through the code page set below: the UTF-8 file has to convert it, and
    // reading back in 1252 must give the same byte.
    Text->Text = Value + "\xE9";
    Text->TextCodePage = 1252;
    Text->NameCodePage = 1252;
    TXMLTag* UText = Root->Children.Add("utext", Root, &Tree);
    UText->TextKind = xtkRawWide;
    // Some of these characters do not exist in windows-1252, yet the UTF-16 bytes must survive
    // that encoding too.
    UText->Text = Wide;
    TXMLTree Back("");
    ASSERT_TRUE(Back.LoadFromString(Saved(Tree), 1252)) << Encoding;
    const TXMLTag& BackRoot = *Back.Children.Items(0);
    EXPECT_EQ(BackRoot.Children.Items(0)->Attributes.Items(0)->Value, Value) << Encoding;
    EXPECT_EQ(BackRoot.Children.Items(0)->TextInCodePage(1252), Value + "\xE9") << Encoding;
    EXPECT_EQ(BackRoot.Children.Items(1)->Text, Wide) << Encoding;
  }
}

// Characters XML does not allow go out in the format's own escape: the file passes xmllint and
// reads back to the same text and values, in both encodings. An element without such
// characters is written as before, its "%" as it is.
TEST(XMLTreeWrite, CharactersXMLForbidsAreEscapedAndReadBack) {
  std::string Controls;
  for (int C = 0; C < 32; ++C) Controls += char(C);
  // Texts such as %41 and %u0041 already look like escapes, and must come back as those
  // characters, not as "A". In the UTF-16 case the bar between D800 and DC00 keeps them from
  // forming a valid pair, and the zero is appended separately because the literal would end at it.
  const struct {
    const char* Name;
    TXMLTextKind Kind;
    std::string Text;
    std::string Attr;
  } Cases[] = {
      {"single-byte controls", xtkAnsi, Controls + "%41 100%", "a\x01%b"},
      {"UTF-16 non-characters and lone surrogates", xtkRawWide,
       Raw(std::u16string(u"\uFFFF\uFFFE|\xD800|\xDC00|\U0001F600|%u0041%\u0001") + char16_t(0)), "%u0041"},
      {"UTF-8 controls and U+FFFF", xtkUTF8, std::string("\x01\xEF\xBF\xBF\xC3\xA9%", 7), ""},
      {"nothing forbidden", xtkAnsi, "100% \t", "%41"},
  };
  for (const char* Encoding : {"UTF-8", "windows-1252"}) {
    for (const auto& Case : Cases) {
      SCOPED_TRACE(std::string(Encoding) + ": " + Case.Name);
      TXMLTree Tree(Encoding);
      TXMLTag* Root = Tree.Children.Add("mvdxml", &Tree, &Tree);
      TXMLTag* Tag = Root->Children.Add(Case.Kind == xtkRawWide ? "utext" : "text", Root, &Tree);
      Tag->TextKind = Case.Kind;
      Tag->Text = Case.Text;
      Tag->TextCodePage = Tag->NameCodePage = 1252;
      if (!Case.Attr.empty()) Tag->Attributes.Add("hint", Case.Attr);
      const std::string Xml = Saved(Tree);
      mvx::xmltest::ExpectXmllintAccepts(Xml);
      // The mark is expected in every case but the one recognised by its name, so renaming that
      // case means changing this line too.
      EXPECT_EQ(Xml.find("escaped=") != std::string::npos, std::string(Case.Name) != "nothing forbidden") << Xml;
      TXMLTree Back("");
      ASSERT_TRUE(Back.LoadFromString(Xml, 1252)) << Xml;
      const TXMLTag& Read = *Back.Children.Items(0)->Children.Items(0);
      // Single-byte and UTF-8 text are both compared in code page 1252, since the kind read back
      // may differ from the kind written; UTF-16 is compared byte for byte.
      const std::string Expected = Case.Kind == xtkRawWide ? Case.Text : std::string(Tag->TextInCodePage(1252));
      EXPECT_EQ(Read.TextKind == xtkRawWide ? Read.Text : Read.TextInCodePage(1252), Expected) << Xml;
      // The escaped mark is used up by the parser and does not appear among the attributes read
      // back.
      ASSERT_EQ(Read.Attributes.Count(), Case.Attr.empty() ? 0 : 1) << Xml;
      if (!Case.Attr.empty()) EXPECT_EQ(Read.Attributes.Items(0)->Value, Case.Attr);
    }
  }
}

// Building a tree this deep succeeds; the limit is enforced when it is saved. The tree is itself a
// tag, so the chain starts from it and ends one level past MaxXMLDepth.
TEST(XMLTreeWrite, DepthIsCapped) {
  TXMLTree Tree("UTF-8");
  TXMLTag* Tag = &Tree;
  for (int I = 0; I <= MaxXMLDepth; ++I) Tag = Tag->Children.Add("a", Tag, &Tree);
  TMemoryStream Stream;
  EXPECT_THROW(Tree.SaveToStream(Stream, false), EXMLError);
}

}  // namespace
