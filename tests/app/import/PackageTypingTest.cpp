// The parser's attribute events and reading from memory, and what the OpenDocument and Office
// Open XML events type into the memo: looks of automatic styles and of runs, paragraph
// alignment, breaks, tabs and blanks, skipped text, and picture markers only for the package's
// own pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "app/import/RichMemo.h"
#include "app/import/XmlEventParser.h"
#include "app/import/XmlTyping.h"

namespace mvx::test {
namespace {

using mvx::app::TRichMemo;
using mvx::app::TXmlEventParser;
using mvx::app::TXmlTyping;

// All four callbacks append to one string, so the comparison checks the order of events across
// kinds, not just that each one arrives. Each kind has its own brackets: <> for elements, {} for
// attributes, [] for text.
TEST(XmlEventParser, ReportsAttributesInOrderAfterTheirElement) {
  TXmlEventParser Parser;
  std::string Log;
  Parser.OnStartElement = [&](const std::string& Name) { Log += "<" + Name + ">"; };
  Parser.OnAttribute = [&](const std::string& Name, const std::string& Value) {
    Log += "{" + Name + "=" + Value + "}";
  };
  Parser.OnEndElement = [&](const std::string& Name) { Log += "</" + Name + ">"; };
  Parser.OnCharData = [&](const std::string& Text) { Log += "[" + Text + "]"; };
  ASSERT_TRUE(Parser.ParseBuffer(
      "<w:p xmlns:w=\"u\" w:z=\"1\" w:a=\"2\"><w:r w:val=\"&amp;&lt;\">t</w:r><e/></w:p>"));
  // Names arrive with their prefix as written, and the namespace declaration is reported as an
  // ordinary attribute in its place. References in a value are already resolved (&amp;&lt; becomes
  // &<), and the empty element e gives both a start and an end event.
  EXPECT_EQ(Log, "<w:p>{xmlns:w=u}{w:z=1}{w:a=2}<w:r>{w:val=&<}[t]</w:r><e></e></w:p>");
}

// Text in memory goes through the parser in pieces; the protections of a file hold.
TEST(XmlEventParser, ParsesABufferAsItParsesAFile) {
  std::string Xml = "<doc>";
  for (int I = 0; I < 150000; ++I)
    Xml += "<p a=\"" + std::to_string(I) + "\">w</p>";
  Xml += "</doc>";
  // Guards the size the test depends on: 13 fixed characters plus up to six digits per element
  // give about 2.74 million bytes, above the 2,097,152 asked for here. A shorter loop or element
  // would fail at this line instead of quietly no longer testing large input.
  ASSERT_GT(Xml.size(), size_t(2) << 20);
  TXmlEventParser Parser;
  int Attributes = 0, Texts = 0;
  std::string Last;
  Parser.OnAttribute = [&](const std::string&, const std::string& Value) {
    ++Attributes;
    Last = Value;
  };
  // Counts only calls whose text is exactly "w", so a text lost, or joined with anything else,
  // leaves the total below 150000.
  Parser.OnCharData = [&](const std::string& Text) { Texts += Text == "w"; };
  ASSERT_TRUE(Parser.ParseBuffer(Xml));
  EXPECT_EQ(Attributes, 150000);
  EXPECT_EQ(Texts, 150000);
  EXPECT_EQ(Last, "149999");

  // Entity a is ten characters and each of b to j refers ten times to the one before: b is 100
  // characters, c 1000, and j would be 10^10. The document itself stays tiny, so only a limit on
  // expansion can refuse it.
  std::string Laughs = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
  for (char C = 'b'; C <= 'j'; ++C) {
    Laughs += std::string("<!ENTITY ") + C + " \"";
    for (int I = 0; I < 10; ++I)
      Laughs += std::string("&") + char(C - 1) + ";";
    Laughs += "\">";
  }
  Laughs += "]><l>&j;</l>";
  const struct {
    const char* Name;
    std::string Xml;
  } Refused[] = {{"entity expansion", Laughs}, {"not well-formed", "<a><b></a>"}, {"empty", ""}};
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Name);
    TXmlEventParser Bad;
    // Handlers run while the parse is under way, so some text may be delivered before the refusal.
    // The check below therefore allows a little text but nothing near the full expansion; the
    // other two cases contain no text at all.
    size_t Typed = 0;
    Bad.OnCharData = [&](const std::string& Text) { Typed += Text.size(); };
    EXPECT_FALSE(Bad.ParseBuffer(Case.Xml));
    // A refusal has to leave a message as well as return false, even for empty input.
    EXPECT_FALSE(Bad.Errors().empty());
    EXPECT_LT(Typed, 100000u);
  }
  // An external entity is not read.
  TempDir Dir;
  // The file really exists, so the missing text below shows that the entity was not followed
  // rather than that there was nothing to read. The parse still succeeds: the reference simply
  // contributes nothing between x and y.
  WriteFileBytes(Dir.File("secret.txt"), "SECRET");
  TXmlEventParser External;
  std::string Text;
  External.OnCharData = [&](const std::string& Data) { Text += Data; };
  ASSERT_TRUE(External.ParseBuffer("<!DOCTYPE a [<!ENTITY s SYSTEM \"" + Dir.File("secret.txt") +
                                   "\">]><a>x&s;y</a>"));
  EXPECT_EQ(Text, "xy");
}

// The memo as text: paragraphs "L:", "C:" or "R:" by alignment, joined by " | "; each run's
// text followed by its looks in brackets (* bold, / italic, _ underline, #RRGGBB colour, @size,
// ~font) when they differ from the defaults (Arial, 10).
std::string Rendered(const TRichMemo& Memo) {
  std::string Out;
  for (const TRichMemo::TParagraph& Paragraph : Memo.Paragraphs()) {
    // Testing for an empty string is enough to find the first paragraph, because each paragraph
    // writes at least its two-character alignment mark.
    if (!Out.empty())
      Out += " | ";
    Out += Paragraph.Alignment == TRichMemo::taCenter  ? "C:"
           : Paragraph.Alignment == TRichMemo::taRight ? "R:"
                                                       : "L:";
    for (const TRichMemo::TRun& Run : Paragraph.Runs) {
      // A run with default looks gets no brackets, so its text joins the next run's directly:
      // "autoshortplain" in a case below comes from three runs.
      Out += Run.Text;
      // The marks are added in a fixed order (bold, italic, underline, colour, size, font), and
      // expected strings must follow it, as in "[#FF0000@14~Courier New]".
      std::string Looks;
      const TRichMemo::TAttributes& A = Run.Attributes;
      if (A.Bold)
        Looks += "*";
      if (A.Italic)
        Looks += "/";
      if (A.Underline)
        Looks += "_";
      if (A.Color != clWindowText) {
        // Exactly enough for "#", six digits and the terminating null.
        char Hex[8];
        // Red is in the lowest byte, so the bytes are printed from the low end up: 255 becomes
        // #FF0000 and 0x800000 becomes #000080.
        const uint32_t C = uint32_t(A.Color);
        std::snprintf(Hex, sizeof Hex, "#%02X%02X%02X", C & 0xFF, (C >> 8) & 0xFF,
                      (C >> 16) & 0xFF);
        Looks += Hex;
      }
      if (A.Size != 10)
        Looks += "@" + std::to_string(A.Size);
      if (A.FontName != "Arial")
        Looks += "~" + A.FontName;
      if (!Looks.empty())
        Out += "[" + Looks + "]";
    }
  }
  return Out;
}

// Expected OpenDocument markers are this text followed directly by the file name, so the closing
// slash matters.
const char* const Folder = "/work/Pictures/";

// Content typed as the package road types it: the style index of the same XML (or of the
// relationships), the package's pictures, then the events.
struct TTyped {
  std::string Memo;
  std::vector<std::string> Pictures;
};

// Styles are read in a pass of their own before the events, so a style name met in the body can
// already be looked up. The handlers must be bound before ParseBuffer, which calls them as it
// reads. The checks are EXPECT because ASSERT needs a function returning void.
TTyped TypeOpenDocument(const std::string& Xml) {
  TRichMemo Memo;
  TXmlTyping Typing(Memo);
  Typing.PictureFolder = Folder;
  Typing.PackagePictures = {"a.png", "b.jpg"};
  EXPECT_TRUE(Typing.Index.ReadStyles(Xml));
  // The same font and size that Rendered treats as defaults; changing them here alone would put
  // brackets on plain runs.
  Typing.Reset("Arial", 10);
  TXmlEventParser Parser;
  Typing.BindOpenDocument(Parser);
  EXPECT_TRUE(Parser.ParseBuffer(Xml));
  return {Rendered(Memo), Typing.Pictures()};
}

// The relationships become rId1 to rId5 in list order. Only the first two lead to names in
// PackagePictures; the others are a picture the package lacks, a path that climbs out and a web
// address. Reading the relationships still succeeds with those present, so refusing them is left
// to the typing.
TTyped TypeWord(const std::string& Xml) {
  TRichMemo Memo;
  TXmlTyping Typing(Memo);
  Typing.PictureFolder = Folder;
  Typing.PackagePictures = {"image1.png", "image2.jpeg"};
  EXPECT_TRUE(Typing.Index.ReadRelationships(
      DocxRelationships({"media/image1.png", "media/image2.jpeg", "media/absent.png",
                         "../../outside.png", "http://example.org/a.png"})));
  Typing.Reset("Arial", 10);
  TXmlEventParser Parser;
  Typing.BindWord(Parser);
  EXPECT_TRUE(Parser.ParseBuffer(Xml));
  return {Rendered(Memo), Typing.Pictures()};
}

TEST(PackageTyping, OpenDocumentText) {
  // One style sheet serves all the cases. Text_20_body is centred here so that its case, which
  // expects "L:", proves that the style was passed over.
  const std::string Styles =
      "<style:style style:name=\"P1\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:text-align=\"center\"/>"
      "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"P2\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:text-align=\"end\"/></style:style>"
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties"
      " fo:color=\"#ff0000\" fo:font-size=\"14pt\" style:font-name=\"Courier New\"/></style:style>"
      "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties"
      " fo:color=\"#000080\" fo:font-size=\"10.5pt\" fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties"
      " style:text-underline-style=\"solid\"/></style:style>"
      "<style:style style:name=\"T4\" style:family=\"text\"><style:text-properties"
      " style:text-underline-style=\"none\"/></style:style>"
      "<style:style style:name=\"fr1\" style:family=\"graphic\"><style:graphic-properties"
      " style:horizontal-pos=\"center\"/></style:style>"
      "<style:style style:name=\"Text_20_body\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:text-align=\"center\"/></style:style>";
  // Ending a paragraph opens a new one, hence the empty "L:" closing each expectation. A size that
  // is not a whole number becomes 12, as T2's 10.5pt shows. A picture marker also ends its
  // paragraph, and the text after it keeps the alignment. The svg prefix is not declared by
  // OdtContent, so parsing must not require declared prefixes.
  const struct {
    const char* Name;
    std::string Body;
    // Null for the one case whose expected text depends on MaxSpaces and is built in the loop.
    const char* Memo;
  } Cases[] = {
      {"a centred bold automatic style",
       "<text:p text:style-name=\"P1\">Title</text:p>"
       "<text:p>Next</text:p>",
       "C:Title[*] | L:Next | L:"},
      {"bold only until the next attribute",
       "<text:h text:style-name=\"P1\" text:outline-level=\"1\">Title</text:h>", "C:Title | L:"},
      {"\"end\" is right", "<text:p text:style-name=\"P2\">r</text:p>", "R:r | L:"},
      {"a span's look ends with it",
       "<text:p>a <text:span text:style-name=\"T1\">red</text:span> b <text:span "
       "text:style-name=\"T2\">navy</text:span></text:p>",
       "L:a red[#FF0000@14~Courier New] b navy[/#000080@12] | L:"},
      {"a span keeps its paragraph's alignment",
       "<text:p text:style-name=\"P2\">x<text:span text:style-name=\"T3\">u</text:span>"
       "<text:span text:style-name=\"T4\">n</text:span></text:p>",
       "R:xu[_]n | L:"},
      {"named styles are not looked up", "<text:p text:style-name=\"Text_20_body\">t</text:p>",
       "L:t | L:"},
      {"line break, tab and blanks",
       "<text:p>a<text:line-break/>b<text:tab/>c<text:s text:c=\"3\"/>d<text:s/>e"
       "<text:s text:c=\"99999\"/></text:p>",
       nullptr},
      {"white space between paragraphs is none, inside them one blank",
       "\n  <text:p>\n one\t\t two </text:p>\n  <text:p>x</text:p>\n", "L: one two  | L:x | L:"},
      {"the old attributes; values that do not read change nothing",
       "<text:p><text:span PointSize=\"14\" FontName=\"Times\">s</text:span><text:span "
       "PointSize=\"big\" Color=\"red\">t</text:span><text:span Color=\"255\">u</text:span>"
       "</text:p>",
       "L:s[@14~Times]tu[#FF0000] | L:"},
      {"text taken out by tracked changes is skipped",
       "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p>"
       "</text:deletion></text:changed-region></text:tracked-changes><text:p>kept</text:p>",
       "L:kept | L:"},
      {"B, I and U elements", "<text:p><B>b</B><i>i</i><U>u</U>p</text:p>", "L:b[*]i[/]u[_]p | L:"},
      {"a centred frame centres its paragraph; a picture's title is no text",
       "<text:p>see<draw:frame draw:style-name=\"fr1\"><draw:image xlink:href=\"Pictures/a.png\"/>"
       "<svg:title>alt</svg:title><svg:desc>words</svg:desc></draw:frame>after</text:p>",
       "C:see/work/Pictures/a.png | C:after | L:"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TTyped Typed = TypeOpenDocument(OdtContent(Case.Body, Styles));
    // In the null case the line break starts a new paragraph, text:c="3" gives three blanks, a
    // text:s without a count gives one, and 99999 is cut to MaxSpaces.
    if (Case.Memo != nullptr)
      EXPECT_EQ(Typed.Memo, Case.Memo);
    else
      EXPECT_EQ(Typed.Memo,
                "L:a | L:b\tc   d e" + std::string(TXmlTyping::MaxSpaces, ' ') + " | L:");
  }
}

// The refused images fail in different ways: one climbs out of Pictures, one names a file the
// package does not list, and /tmp/Pictures/sub/a.png ends in a listed name but has the wrong path.
// A match on the last part of the path alone would let that one through. The link's href adds no
// picture, only its text.
TEST(PackageTyping, OpenDocumentPicturesOnlyFromThePackage) {
  const TTyped Typed = TypeOpenDocument(OdtContent(
      "<text:p><draw:image xlink:href=\"Pictures/a.png\"/>"
      "<draw:image xlink:href=\"Pictures/../../etc/passwd\"/>"
      "<draw:image xlink:href=\"../Pictures/c.png\"/>"
      "<draw:image xlink:href=\"/tmp/Pictures/sub/a.png\"/>"
      "<draw:image xlink:href=\"Pictures/b.jpg\"/><text:a xlink:href=\"http://example.org/\">l"
      "</text:a></text:p>"));
  EXPECT_EQ(Typed.Pictures,
            (std::vector<std::string>{"/work/Pictures/a.png", "/work/Pictures/b.jpg"}));
  EXPECT_EQ(Typed.Memo, "L:/work/Pictures/a.png | L:/work/Pictures/b.jpg | L:l | L:");
}

TEST(PackageTyping, OfficeOpenXmlRuns) {
  // Properties and Text go in as raw XML, so callers must escape them. Empty Properties still give
  // an empty w:rPr element.
  auto Run = [](const std::string& Properties, const std::string& Text) {
    return "<w:r><w:rPr>" + Properties + "</w:rPr><w:t xml:space=\"preserve\">" + Text +
           "</w:t></w:r>";
  };
  // Half points are halved: 24 gives 12, and 20 gives the default 10, which shows no mark. 8 and
  // 2400 would be 4 and 1200 points and leave the size at 10. Each run starts again from the
  // defaults, so "auto" after the navy run is not navy. Of an AlternateContent only the Choice is
  // typed, since the Fallback repeats the same content.
  const struct {
    const char* Name;
    std::string Body;
    const char* Memo;
  } Cases[] = {
      {"a run's size does not un-centre its paragraph",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + Run("<w:sz w:val=\"24\"/>", "big") +
           "</w:p><w:p>" + Run("", "next") + "</w:p>",
       "C:big[@12] | L:next | L:"},
      {"right and left",
       "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + Run("", "r") +
           "</w:p><w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>" + Run("", "j") + "</w:p>",
       "R:r | L:j | L:"},
      {"paragraph and frame properties end no paragraph",
       "<w:p><w:pPr><w:framePr w:w=\"200\"/></w:pPr>" + Run("", "f") + "</w:p>", "L:f | L:"},
      {"colours of six hex digits",
       "<w:p>" + Run("<w:color w:val=\"FF0000\"/>", "red") +
           Run("<w:color w:val=\"000080\"/>", "navy") + Run("<w:color w:val=\"auto\"/>", "auto") +
           Run("<w:color w:val=\"12345\"/>", "short") + Run("", "plain") + "</w:p>",
       "L:red[#FF0000]navy[#000080]autoshortplain | L:"},
      {"sizes in half points",
       "<w:p>" + Run("<w:sz w:val=\"24\"/>", "a") + Run("<w:sz w:val=\"20\"/>", "b") +
           Run("<w:sz w:val=\"8\"/>", "c") + Run("<w:sz w:val=\"2400\"/>", "d") + "</w:p>",
       "L:a[@12]bcd | L:"},
      {"switches and fonts",
       "<w:p>" + Run("<w:b/><w:i/><w:u w:val=\"single\"/>", "all") +
           Run("<w:b w:val=\"0\"/>", "off") +
           Run("<w:u w:val=\"none\"/><w:i w:val=\"false\"/>", "none") +
           Run("<w:rFonts w:ascii=\"Courier New\"/>", "mono") + "</w:p>",
       "L:all[*/_]offnonemono[~Courier New] | L:"},
      {"the paragraph mark's look is not the text's",
       "<w:p><w:pPr><w:rPr><w:b/><w:sz w:val=\"40\"/></w:rPr></w:pPr>" + Run("", "plain") +
           "</w:p>",
       "L:plain | L:"},
      {"tabs, breaks and tab stops",
       "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>a</w:t>"
       "<w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>",
       "L:a\tb | L:c | L:"},
      {"field codes and deleted text are skipped",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
       "xml:space=\"preserve\">"
       " HYPERLINK \"x\" </w:instrText></w:r>" +
           Run("", "shown") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>",
       "L:shown | L:"},
      {"the look before a tracked change and a fallback copy are skipped",
       "<w:p>" + Run("<w:i/><w:rPrChange w:id=\"1\"><w:rPr><w:b/></w:rPr></w:rPrChange>", "now") +
           "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + Run("", "box") +
           "</mc:Choice><mc:Fallback>" + Run("", "copy") +
           "</mc:Fallback></mc:AlternateContent></w:p>",
       "L:now[/]box | L:"},
      {"white space between elements is none",
       "\n <w:p>\n  <w:r>\n   <w:t> x </w:t>\n  </w:r>\n </w:p>\n", "L: x  | L:"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // TypeWord makes a new memo and typing for each case, so no look or alignment carries over
    // from the one before.
    EXPECT_EQ(TypeWord(DocxDocument(Case.Body)).Memo, Case.Memo);
  }
}

// Word markers differ from the OpenDocument ones: the name is in capitals, a dash follows it, and
// the paragraph goes on after it. rId3 to rId5 are the refused targets, rId9 has no relationship,
// and the last blip has a valid id but stands outside a pic:pic, so none of these leaves a trace
// in the text.
TEST(PackageTyping, OfficeOpenXmlPictureMarkers) {
  const std::string Body = "<w:p><w:r><w:t>a</w:t></w:r>" + DocxPicture("rId1") +
                           "<w:r><w:t>b</w:t></w:r>" + DocxPicture("rId2") + DocxPicture("rId3") +
                           DocxPicture("rId4") + DocxPicture("rId5") + DocxPicture("rId9") +
                           "<w:r><w:drawing><a:blip r:embed=\"rId1\"/></w:drawing></w:r></w:p>";
  EXPECT_EQ(TypeWord(DocxDocument(Body)).Memo,
            "L:a/work/Pictures/IMAGE1.PNG-b/work/Pictures/IMAGE2.JPEG- | L:");
}

}  // namespace
}  // namespace mvx::test
