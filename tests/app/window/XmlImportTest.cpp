// The generic XML road's pieces: the event parser over expat (names as written, collapsed
// character data, messages with line and column, no DTD or external entity read, bounded entity
// expansion, files read in pieces), the hidden memo's RTF, and what the parser events type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/import/XmlEventParser.h"
#include "app/import/RichMemo.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "platform/CodePage.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// The events of a parse as one text: "<name>", "</name>" and "[data]".
struct TEvents {
  // The hooks hold this object's address, so it must stay in place while the parser runs. Each
  // OnCharData call adds its own pair of brackets, so text delivered in two pieces would show as
  // "[a][b]" and fail the comparison.
  explicit TEvents(mvx::app::TXmlEventParser& Parser) {
    Parser.OnStartElement = [this](const std::string& Name) { Log += "<" + Name + ">"; };
    Parser.OnEndElement = [this](const std::string& Name) { Log += "</" + Name + ">"; };
    Parser.OnCharData = [this](const std::string& Text) { Log += "[" + Text + "]"; };
  }
  std::string Log;
};

TEST(XmlEventParser, ReportsEventsAndRefusesWhatItMustNotRead) {
  TempDir Dir;
  // This file lies beside case.xml, so a SYSTEM name resolved against the document's folder would
  // find it and its text would turn up in the log.
  WriteFileBytes(Dir.File("secret.txt"), "SECRET");
  WriteFileBytes(Dir.File("outer.dtd"), "<!ENTITY e \"FROMDTD\">");
  // Entity a is ten characters and each later one is ten references to the one before: b stands
  // for 100 characters, c for 1000 and j for 10^10, all from a source of less than a kilobyte.
  std::string Laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE l [\n<!ENTITY a \"aaaaaaaaaa\">\n";
  for (char C = 'b'; C <= 'j'; ++C) {
    Laughs += std::string("<!ENTITY ") + C + " \"";
    for (int I = 0; I < 10; ++I)
      Laughs += std::string("&") + char(C - 1) + ";";
    Laughs += "\">\n";
  }
  Laughs += "]>\n<l>&j;</l>\n";
  struct TCase {
    const char* Name;
    std::string Xml;
    // With true, a run of blanks, tabs and line ends becomes one blank, also at the edges of the
    // text, and text made of nothing else gives no event: what stands before the last "</a>" in
    // "data collapsed" leaves no trace.
    bool Normalize;
    bool Parses;
    const char* Events;      // when it parses
    // Where a place is given, it counts from 1: in "<a>&nope;</a>" the "&" is the fourth
    // character, hence column 4. The wording after this prefix is not compared.
    const char* FirstError;  // the start of the first message when it does not
  };
  const TCase Cases[] = {
      {"names keep their prefixes", "<w:doc xmlns:w=\"u\"><w:p>a</w:p><b/></w:doc>", false, true,
       "<w:doc><w:p>[a]</w:p><b></b></w:doc>", nullptr},
      {"data as it is", "<a>  one\n  two <b>x</b></a>", false, true,
       "<a>[  one\n  two ]<b>[x]</b></a>", nullptr},
      {"data collapsed", "<a>\n  one\n\t two <b>x</b>\n  </a>", true, true,
       "<a>[ one two ]<b>[x]</b></a>", nullptr},
      {"entities and references", "<a>&lt;&amp;&#65;&#x42;</a>", true, true, "<a>[<&AB]</a>",
       nullptr},
      {"an internal entity", "<!DOCTYPE a [<!ENTITY n \"named\">]><a>&n;</a>", true, true,
       "<a>[named]</a>", nullptr},
      {"an external entity is not read",
       "<!DOCTYPE a [<!ENTITY s SYSTEM \"secret.txt\">]><a>x&s;y</a>", true, true, "<a>[xy]</a>",
       nullptr},
      {"an external DTD is not read", "<!DOCTYPE a SYSTEM \"outer.dtd\"><a>x</a>", true, true,
       "<a>[x]</a>", nullptr},
      {"entity expansion is bounded", Laughs, true, false, nullptr, "Line "},
      {"not well-formed", "<a>\n<b>text</a>", true, false, nullptr, "Line 2, column 10: "},
      {"no element", "", true, false, nullptr, "Line 1, column 1: "},
      {"an undefined entity", "<a>&nope;</a>", true, false, nullptr, "Line 1, column 4: "},
  };
  // Each case overwrites the same file and gets a fresh parser and log, so no events or errors
  // carry over.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File("case.xml");
    WriteFileBytes(File, Case.Xml);
    mvx::app::TXmlEventParser Parser;
    Parser.NormalizeData = Case.Normalize;
    TEvents Events(Parser);
    EXPECT_EQ(Parser.ParseDataSource(File), Case.Parses);
    if (Case.Parses) {
      EXPECT_EQ(Events.Log, Case.Events);
      EXPECT_TRUE(Parser.Errors().empty());
    } else {
      ASSERT_FALSE(Parser.Errors().empty());
      // A search with rfind from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(Parser.Errors()[0].rfind(Case.FirstError, 0), 0u) << Parser.Errors()[0];
    }
    // These checks run for the failing cases too, because events reported before the error stay in
    // the log.
    EXPECT_EQ(Events.Log.find("SECRET"), std::string::npos);
    EXPECT_EQ(Events.Log.find("FROMDTD"), std::string::npos);
    EXPECT_LT(Events.Log.size(), 100000u);
  }
  // A file that is not there, and a folder in a file's place.
  fs::create_directories(Dir.File("folder.xml"));
  // On Linux a folder can be opened like a file and then fail only when it is read, so the two
  // names can fail at different steps. Both must end in false and a message.
  for (const std::string& File : {Dir.File("missing.xml"), Dir.File("folder.xml")}) {
    mvx::app::TXmlEventParser Parser;
    EXPECT_FALSE(Parser.ParseDataSource(File)) << File;
    EXPECT_FALSE(Parser.Errors().empty());
  }
}

// A file larger than one piece: elements and text cut between pieces come out whole.
TEST(XmlEventParser, ReadsALargeFileInPieces) {
  TempDir Dir;
  std::string Xml = "<doc>";
  // This makes 308,901 bytes with the outer tags. The words are numbered, so a lost, doubled or
  // reordered one is noticed.
  for (int I = 0; I < 20000; ++I)
    Xml += "<p>word" + std::to_string(I) + "</p>";
  Xml += "</doc>";
  WriteFileBytes(Dir.File("large.xml"), Xml);
  mvx::app::TXmlEventParser Parser;
  std::vector<std::string> Words;
  int Starts = 0;
  Parser.OnStartElement = [&](const std::string&) { ++Starts; };
  Parser.OnCharData = [&](const std::string& Text) { Words.push_back(Text); };
  ASSERT_TRUE(Parser.ParseDataSource(Dir.File("large.xml")));
  EXPECT_EQ(Starts, 20001);
  // One entry is pushed per call, so an equal count means that no word was split into two events.
  // The loop below indexes up to 19999 and must not run on a shorter list.
  ASSERT_EQ(Words.size(), 20000u);
  for (int I = 0; I < 20000; ++I)
    ASSERT_EQ(Words[size_t(I)], "word" + std::to_string(I));
}

// The memo's runs and paragraphs come back from its RTF with their looks and alignments.
TEST(RichMemo, ItsRTFHoldsTheTypedRunsAndParagraphs) {
  TempDir Dir;
  mvx::app::TRichMemo Memo;
  Memo.SelAttributes.FontName = "Courier New";
  Memo.SelAttributes.Size = 14;
  Memo.InsertText("plain ");
  Memo.SelAttributes.Bold = true;
  // Red is the low byte of the colour, so this value is the red that the text names.
  Memo.SelAttributes.Color = TColor(0x0000FF);
  Memo.InsertText("bold red\n");
  // The "\n" typed before has already ended the first paragraph, so centring applies from the
  // second one on and the first stays left-aligned.
  Memo.SetAlignment(mvx::app::TRichMemo::taCenter);
  // This drops the bold, the red and Courier New at once; the expected items below show what is
  // left: Arial, size 10, in the window text colour.
  Memo.SelAttributes = {};
  Memo.SelAttributes.Italic = true;
  Memo.SelAttributes.Underline = true;
  // Each "\n" opens a new line, so the two at the end leave two empty lines after the centred one.
  // The accented letters are written as UTF-8 bytes.
  Memo.InsertText("centred \xC3\xA9t\xC3\xA9\n\n");
  EXPECT_EQ(Memo.Lines(),
            (std::vector<std::string>{"plain bold red", "centred \xC3\xA9t\xC3\xA9", "", ""}));
  ASSERT_TRUE(Memo.SaveRTF(Dir.File("memo.rtf")));
  // Saving into a folder that does not exist must report failure.
  EXPECT_FALSE(Memo.SaveRTF(Dir.File("no/such/folder/memo.rtf")));

  TWindow W;
  W.Editor().Clear();
  // The RTF is checked by having the editor load it, so a difference below can come from the
  // writing or from the reading.
  ASSERT_TRUE(W.Editor().LoadRTF(Dir.File("memo.rtf")));
  TCustomMVData& Data = W.Editor().EditData();
  struct TSeen {
    std::string Text;
    bool Bold, Italic, Underline;
    int Size;
    std::string Font;
    TColor Color;
    TMVAlignment Alignment;
    bool operator==(const TSeen&) const = default;
  };
  std::vector<TSeen> Seen;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t StyleNo = Data.GetItemStyleNo(I);
    // A negative style number marks an item that is not text, such as a picture; it has no font to
    // look up.
    if (StyleNo < 0)
      continue;
    // Item text is stored as UTF-16 or in the style sheet's code page, depending on the font. Both
    // are turned into UTF-8 so that the result can be compared with the literals below.
    const TFontInfo& Font = *W->MVStyle1.TextStyles().Items(StyleNo);
    std::string Text = Data.GetItemTextRaw(I);
    Text = mvx::WideToUtf8(Font.Unicode() ? ItemBytesToWide(Text)
                                          : mvx::AnsiToWide(W->MVStyle1.DefCodePage(), Text));
    Seen.push_back({Text, Font.Style().Contains(fsBold), Font.Style().Contains(fsItalic),
                    Font.Style().Contains(fsUnderline), Font.Size(), Font.FontName(), Font.Color(),
                    W->MVStyle1.ParaStyles().Items(Data.GetItemParaNo(I))->Alignment()});
  }
  // The empty paragraphs are items too: they carry the italic, underlined look and the centring
  // that were in force when their line ends were typed.
  const std::vector<TSeen> Expected = {
      {"plain ", false, false, false, 14, "Courier New", clWindowText, mvaLeft},
      {"bold red", true, false, false, 14, "Courier New", TColor(0x0000FF), mvaLeft},
      {"centred \xC3\xA9t\xC3\xA9", false, true, true, 10, "Arial", clWindowText, mvaCenter},
      {"", false, true, true, 10, "Arial", clWindowText, mvaCenter},
      {"", false, true, true, 10, "Arial", clWindowText, mvaCenter},
  };
  // The loop below indexes both lists by the same number, so it may run only when they are equally
  // long. On failure the RTF itself is printed.
  ASSERT_EQ(Seen.size(), Expected.size()) << ReadFileBytes(Dir.File("memo.rtf"));
  for (size_t I = 0; I < Seen.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Seen[I].Text, Expected[I].Text);
    EXPECT_EQ(Seen[I].Bold, Expected[I].Bold);
    EXPECT_EQ(Seen[I].Italic, Expected[I].Italic);
    EXPECT_EQ(Seen[I].Underline, Expected[I].Underline);
    EXPECT_EQ(Seen[I].Size, Expected[I].Size);
    EXPECT_EQ(Seen[I].Font, Expected[I].Font);
    // The colour is compared only where one was set; for default-coloured text the loaded value is
    // left open.
    if (Expected[I].Color != clWindowText) {
      EXPECT_EQ(Seen[I].Color, Expected[I].Color);
    }
    EXPECT_EQ(Seen[I].Alignment, Expected[I].Alignment);
  }
}

// The three events of the generic road type into the memo: "B", "I" and "U" in any case switch
// their style on at the start; "w:p" and its kin end a paragraph, "w:b", "w:i" and "w:u" switch
// theirs on at the end; character data is typed and leaves the paragraph left-aligned.
TEST(RichMemo, TheParserEventsTypeIntoTheMemo) {
  TWindow W;
  mvx::app::TRichMemo& Memo = *W->RMemo;
  struct TStep {
    char Kind;  // '<' start, '>' end, 't' text
    const char* Value;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    std::vector<std::string> Lines;
    bool Bold, Italic, Underline;
  };
  // In "paragraph ends" five lines mean four line breaks, so two of the six end names there type
  // none.
  const TCase Cases[] = {
      {"starts", {{'<', "b"}, {'<', "I"}, {'<', "u"}, {'t', "x"}}, {"x"}, true, true, true},
      {"prefixed starts do nothing", {{'<', "w:b"}, {'<', "text:p"}}, {""}, false, false, false},
      {"paragraph ends",
       {{'t', "a"},
        {'>', "w:p"},
        {'t', "b"},
        {'>', "w:br"},
        {'>', "w:pPr"},
        {'>', "w:framePr"},
        {'>', "text:p"},
        {'>', "P"}},
       {"a", "b", "", "", ""},
       false,
       false,
       false},
      {"style ends", {{'>', "w:b"}, {'>', "w:i"}, {'>', "w:u"}}, {""}, true, true, true},
      {"no pending colour or size", {{'>', "w:color"}, {'>', "w:sz"}}, {""}, false, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The cases share the window's one memo, so both its text and its typing attributes are reset;
    // otherwise the styles switched on by "starts" could show in the next case.
    Memo.Clear();
    Memo.SelAttributes = {};
    for (const TStep& Step : Case.Steps) {
      if (Step.Kind == '<')
        W->ParserStartOOoElement(Step.Value);
      else if (Step.Kind == '>')
        W->ParserEndWordElement(Step.Value);
      else
        W->ParserOOoCharData(Step.Value);
    }
    EXPECT_EQ(Memo.Lines(), Case.Lines);
    EXPECT_EQ(Memo.SelAttributes.Bold, Case.Bold);
    EXPECT_EQ(Memo.SelAttributes.Italic, Case.Italic);
    EXPECT_EQ(Memo.SelAttributes.Underline, Case.Underline);
    EXPECT_EQ(Memo.SelAttributes.Size, 10);
  }
  // Text sets its paragraph left.
  Memo.Clear();
  // The paragraph is first set right, so finding it left afterwards can only be the work of the
  // character data event.
  Memo.SetAlignment(mvx::app::TRichMemo::taRight);
  W->ParserOOoCharData("t");
  EXPECT_EQ(Memo.Alignment(), mvx::app::TRichMemo::taLeft);
}

}  // namespace
}  // namespace mvx::test
