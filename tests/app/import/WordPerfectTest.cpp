// The WordPerfect import: converter listings typed into the memo (one table of listings and the
// memo they give), and the real converter on WordPerfect 5 documents built here, under names a
// shell would misread; a file that is no WordPerfect document, a converter that never ends or
// prints too much, and no converter at all each give a reason and leave no file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/import/RichMemo.h"
#include "app/import/WordPerfect.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using mvx::app::TRichMemo;

// The memo as lines: per paragraph its alignment (L, R, C), "!" when it starts a page, then
// each run as "[font size colour flags]text" (colour RRGGBB or sys, flags b, i, u).
std::string Describe(const TRichMemo& Memo) {
  std::string Out;
  for (const TRichMemo::TParagraph& Paragraph : Memo.Paragraphs()) {
    Out += "LRC"[Paragraph.Alignment];
    if (Paragraph.PageBreak)
      Out += '!';
    for (const TRichMemo::TRun& Run : Paragraph.Runs) {
      const TRichMemo::TAttributes& A = Run.Attributes;
      char Color[16] = "sys";  // a system colour (the memo's default, the window text's)
      const uint32_t C = uint32_t(A.Color);
      if ((C & 0xFF000000u) == 0)
        std::snprintf(Color, sizeof Color, "%02X%02X%02X", C & 0xFF, (C >> 8) & 0xFF,
                      (C >> 16) & 0xFF);
      Out += "[" + A.FontName + " " + std::to_string(A.Size) + " " + Color;
      if (A.Bold || A.Italic || A.Underline)
        Out += std::string(" ") + (A.Bold ? "b" : "") + (A.Italic ? "i" : "") +
               (A.Underline ? "u" : "");
      Out += "]" + Run.Text;
    }
    Out += "\n";
  }
  return Out;
}

// A listing as the converter writes it: the document's frame around Body's lines.
std::string Listing(const std::vector<std::string>& Body) {
  std::string Out =
      "startDocument()\n  setDocumentMetaData()\n  openPageSpan(fo:margin-bottom: 1.0000in, "
      "librevenge:num-pages: 1)\n";
  for (const std::string& Line : Body)
    Out += "      " + Line + "\n";
  return Out + "  closePageSpan()\nendDocument()\n";
}

std::string Span(const std::string& Properties) {
  return "openSpan(" + Properties + ")";
}
const std::string TimesSpan = Span("fo:color: #000000, fo:font-size: 12.0000pt, style:font-name: "
                                   "Times New Roman");
const std::string Left = "openParagraph(fo:line-height: 100.0000%, fo:text-align: left, "
                         "fo:text-indent: 0.0000in)";

TEST(WordPerfectListing, TypesTheEventsIntoTheMemo) {
  struct TCase {
    const char* Name;
    std::string Listing;
    std::string Memo;
  };
  const std::vector<TCase> Cases = {
      // Too short to be a listing: the lines are the text.
      {"one line", "ERROR: nothing here\n", "L[Arial 10 sys]ERROR: nothing here\n"},
      {"two lines", "first\nsecond", "L[Arial 10 sys]first\nL[Arial 10 sys]second\n"},
      {"empty", "", "L\n"},
      {"runs",
       Listing({Left, TimesSpan, "insertText(text: Plain )", "closeSpan()",
                Span("fo:color: #000000, fo:font-size: 12.0000pt, fo:font-weight: bold, "
                     "style:font-name: Times New Roman"),
                "insertText(text: Bold)", "closeSpan()",
                Span("fo:color: #000000, fo:font-size: 12.0000pt, fo:font-style: italic, "
                     "style:font-name: Times New Roman"),
                "insertText(text:  and italic)", "closeSpan()", "closeParagraph()"}),
       "L[Times New Roman 12 000000]Plain [Times New Roman 12 000000 b]Bold"
       "[Times New Roman 12 000000 i] and italic\nL\n"},
      // The number before "pt": a whole number is that size, any other number 12, and without
      // "pt" the size stays.
      {"sizes",
       Listing({Left, Span("fo:font-size: 14.0000pt"), "insertText(text: a)",
                Span("fo:font-size: 10.5000pt"), "insertText(text: b)",
                Span("fo:font-size: 10.5pt"), "insertText(text: c)", Span("fo:font-size: 9pt"),
                "insertText(text: d)", Span("fo:font-size: 20.5in"), "insertText(text: e)",
                Span("fo:font-size: 0.0000pt"), "insertText(text: f)",
                Span("fo:font-size: 72.0000pt, style:font-name: Arial"), "insertText(text: g)",
                Span("fo:font-size: huge pt"), "insertText(text: h)"}),
       "L[Arial 14 sys]a[Arial 12 sys]bc[Arial 9 sys]de[Arial 12 sys]f"
       "[Arial 72 sys]g[Arial 12 sys]h\n"},
      // Six hex digits in either case; anything else keeps the colour.
      {"colours",
       Listing({Left, Span("fo:color: #FF0000"), "insertText(text: red)", Span("fo:color: #000080"),
                "insertText(text: navy)", Span("fo:color: #00ff7f, fo:font-size: 12.0000pt"),
                "insertText(text: green)", Span("fo:color: #12345"), "insertText(text: short)",
                Span("fo:color: #GG0000"), "insertText(text: bad)"}),
       "L[Arial 10 FF0000]red[Arial 10 000080]navy[Arial 12 00FF7F]greenshortbad\n"},
      // The whole name, however long; each span sets the faces it names and clears the others.
      {"fonts and faces",
       Listing({Left,
                Span("fo:font-style: italic, fo:font-weight: bold, style:font-name: Bitstream "
                     "Vera Sans Mono Oblique, style:text-underline-type: single"),
                "insertText(text: all)",
                Span("fo:font-style: oblique, fo:font-weight: normal, style:font-name: Courier "
                     "New"),
                "insertText(text: none)"}),
       "L[Bitstream Vera Sans Mono Oblique 10 sys biu]all[Courier New 10 sys]none\n"},
      // "end" is how the converter writes a right-aligned paragraph.
      {"alignments",
       Listing({"openParagraph(fo:text-align: center, fo:text-indent: 0.0000in)",
                "insertText(text: c)", "closeParagraph()",
                "openParagraph(fo:text-align: end, fo:text-indent: 0.0000in)",
                "insertText(text: r)", "closeParagraph()", "openParagraph(fo:text-align: right)",
                "insertText(text: r)", "closeParagraph()", "openParagraph(fo:text-align: justify)",
                "insertText(text: j)", "closeParagraph()", Left, "insertText(text: l)",
                "closeParagraph()"}),
       "C[Arial 10 sys]c\nR[Arial 10 sys]r\nR[Arial 10 sys]r\nL[Arial 10 sys]j\n"
       "L[Arial 10 sys]l\nL\n"},
      // A page ends at a second page span and at a paragraph that breaks before it; the last
      // page span ends the document without a break.
      {"pages",
       Listing({Left, "insertText(text: one)", "closeParagraph()", "closePageSpan()",
                "openPageSpan(librevenge:is-last-page-span: true)", Left, "insertText(text: two)",
                "closeParagraph()", "openParagraph(fo:break-before: page, fo:text-align: center)",
                "insertText(text: three)", "closeParagraph()"}),
       "L[Arial 10 sys]one\nL![Arial 10 sys]two\nC![Arial 10 sys]three\nC\n"},
      {"tabs, spaces and line breaks",
       Listing({Left, "insertText(text: a)", "insertTab()", "insertText(text: b)", "insertSpace()",
                "insertText(text: c)", "insertLineBreak()", "insertText(text: d)"}),
       "L[Arial 10 sys]a\tb c\nL[Arial 10 sys]d\n"},
      {"numbered list level",
       Listing({Left, Span("fo:font-weight: bold"),
                "defineOrderedListLevel(librevenge:level: 1, text:start-value: 3)",
                "insertText(text: item)",
                "defineOrderedListLevel(librevenge:level: 2, text:start-value: 7, "
                "style:num-format: 1)",
                "insertText(text: next)", "defineOrderedListLevel(librevenge:level: 1)"}),
       "L[Arial 10 sys]\t3.  item\t7.  next\n"},
      // Typographic quotes and the en dash; text holding an event's name or brackets stays text.
      {"text",
       Listing({Left,
                "insertText(text: it\xE2\x80\x99s \xE2\x80\x9Cso\xE2\x80\x9D 1\xE2\x80\x93"
                "2)",
                "insertText(text: closeParagraph() insertTab() (x))",
                "insertText(text: caf\xC3\xA9)", "insertText(text: no bracket"}),
       "L[Arial 10 sys]it's \"so\" 1 2closeParagraph() insertTab() (x)caf\xC3\xA9no bracket\n"},
      {"windows line ends",
       "startDocument()\r\n  openParagraph(fo:text-align: center)\r\n    insertText(text: x)\r\n"
       "  closeParagraph()\r\nendDocument()\r\n",
       "C[Arial 10 sys]x\nC\n"},
  };
  TRichMemo Memo;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // What the memo held before is gone.
    Memo.SelAttributes.Bold = true;
    Memo.InsertText("old\n");
    mvx::app::ConvertWpdListingToRtf(Case.Listing, Memo);
    EXPECT_EQ(Describe(Memo), Case.Memo);
  }
}

// A WordPerfect 5 document: the 16-byte header (FF "WPC", the text's offset 16 as 32-bit little
// endian, product 1, file type 10 (a document), version 0.0, no encryption, a reserved word)
// and the text. Codes in the text: 0A a hard return, C3 0C C3 / C4 0C C4 bold on / off, C3 08
// C3 / C4 08 C4 italic on / off, 0C a hard page.
std::string WordPerfect5(const std::string& Text) {
  return std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A\x00\x00\x00\x00\x00\x00", 16) + Text;
}
const std::string SampleText = "Plain \xC3\x0C\xC3"
                               "Bold\xC4\x0C\xC4 and \xC3\x08\xC3"
                               "Italic\xC4\x08\xC4\x0A"
                               "Second\x0C"
                               "Page two";

// The document as lines: "!" before a paragraph that starts a page, runs as "[flags]text".
std::string Describe(const TMVStandaloneData& Document, const TMVStyle& Sheet) {
  std::string Out;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    if (I > 0 && Document.StartsParagraphAt(I))
      Out += "\n";
    if (Document.HasPageBreakAt(I))
      Out += "!";
    const int32_t StyleNo = Document.GetItemStyleNo(I);
    const TFontInfo& Font = *Sheet.TextStyles().Items(StyleNo);
    std::string Flags = std::string(Font.Style().Contains(fsBold) ? "b" : "") +
                        (Font.Style().Contains(fsItalic) ? "i" : "");
    if (!Flags.empty())
      Out += "[" + Flags + "]";
    Out += mvx::WideToUtf8(Document.GetItemTextW(I));
  }
  return Out;
}

// The reason recorded by a failed call.
template <class F> std::string FailureOf(F&& Call) {
  mvx::ClearFailureReason();
  EXPECT_FALSE(Call());
  return mvx::FailureReason();
}

class WordPerfectConverter : public ::testing::Test {
protected:
  void SetUp() override {
    // Temporary files of the code under test go to a folder of the test's own.
    Environment.Set("TMPDIR", Temp.Path());
  }
  // Nothing was left in the temporary folder or the document's folder but the documents.
  void ExpectNothingLeft() { EXPECT_TRUE(fs::is_empty(Temp.Path())); }
  std::string Convert(const std::string& File, std::string& Reason,
                      mvx::app::TWordPerfectOptions Options = {}) {
    TRichMemo Memo;
    const std::string Rtf = Out.File("out.rtf");
    mvx::ClearFailureReason();
    if (!mvx::app::ConvertWordPerfectToRtf(File, Rtf, Options, Memo)) {
      Reason = mvx::FailureReason();
      EXPECT_FALSE(fs::exists(Rtf));
      return {};
    }
    EXPECT_TRUE(Memo.Paragraphs().size() == 1 && Memo.Paragraphs()[0].Runs.empty());
    TMVStyle Sheet;
    TMVStandaloneData Document(&Sheet);
    EXPECT_EQ(mvx::LoadRTFFromFile(Document, Rtf), 0);
    fs::remove(Rtf);
    return Describe(Document, Sheet);
  }

  // Made before TMPDIR points into Temp.
  TempDir Documents, Out, Temp, Bin;
  TScopedEnvironment Environment;
};

// Each paragraph the converter closes ends with a line end, so an empty one ends the document.
const char* const SampleDocument = "Plain [b]Bold and [i]Italic\nSecond\n!Page two\n";

TEST_F(WordPerfectConverter, ConvertsDocumentsUnderAnyName) {
  MVX_REQUIRE_TOOL("wpd2raw");
  const std::string Marker = Documents.File("ran");
  const std::vector<std::string> Names = {
      "plain.wpd",        "two words.wpd",
      "\"quoted\".wpd",   "it's.WPT",
      "$(touch ran).wpd", "`touch ran`.wpd",
      "-n.wpd",           "--help.wpd",
      "a;touch ran.wpd",  "caf\xC3\xA9 \xE2\x80\x93 x.wpd",
  };
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name);
    const std::string File = Documents.File(Name);
    WriteFileBytes(File, WordPerfect5(SampleText));
    std::string Reason;
    EXPECT_EQ(Convert(File, Reason), SampleDocument) << Reason;
    // A relative name too: the converter gets the absolute path.
    const fs::path Caller = fs::current_path();
    fs::current_path(Documents.Path());
    EXPECT_EQ(Convert(Name, Reason), SampleDocument) << Reason;
    fs::current_path(Caller);
    fs::remove(File);
  }
  EXPECT_FALSE(fs::exists(Marker));
  EXPECT_TRUE(fs::is_empty(Documents.Path()));
  ExpectNothingLeft();
}

TEST_F(WordPerfectConverter, ReadsADocumentForTheTool) {
  MVX_REQUIRE_TOOL("wpd2raw");
  const std::string File = Documents.File("sample.wpd");
  WriteFileBytes(File, WordPerfect5(SampleText));
  TMVStyle Sheet;
  TMVStandaloneData Document(&Sheet);
  mvx::ClearFailureReason();
  ASSERT_TRUE(mvx::app::ReadWordPerfectDocument(File, Document)) << mvx::FailureReason();
  EXPECT_EQ(Describe(Document, Sheet), SampleDocument);
  ExpectNothingLeft();
  // A failure leaves nothing either.
  WriteFileBytes(File, "no WordPerfect here\n");
  TMVStandaloneData Other(&Sheet);
  EXPECT_NE(FailureOf([&] {
              return mvx::app::ReadWordPerfectDocument(File, Other);
            }).find("Unsupported file format"),
            std::string::npos);
  ExpectNothingLeft();
}

// A WordPerfect 5 justification code: the paragraphs from here on are left (0), fully
// justified (1), centred (2) or right-aligned (3).
std::string Justification(char Value) {
  // Group D0, subfunction 06, six bytes after the length word: the old and the new value, the
  // length again, the subfunction and the group.
  return std::string("\xD0\x06\x06\x00\x00", 5) + Value + std::string("\x06\x00\x06\xD0", 4);
}

// What the real converter writes for alignments and pages reaches the document.
TEST_F(WordPerfectConverter, KeepsAlignmentsAndPages) {
  MVX_REQUIRE_TOOL("wpd2raw");
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Document;  // paragraphs as "alignment:text", "!" before one that starts a page
  };
  // (The converter reads no document of fewer than ten text bytes, and writes one break for
  // pages that follow each other.)
  const TCase Cases[] = {
      {"left", "left words\x0A", "L:left words|L:"},
      {"centred", Justification(2) + "centred words\x0A", "C:centred words|C:"},
      {"right", Justification(3) + "right words\x0A", "R:right words|R:"},
      {"justified", Justification(1) + "full words\x0A", "L:full words|L:"},
      {"mixed", "first\x0A" + Justification(2) + "second\x0A" + Justification(3) + "third",
       "L:first|C:second|R:third|R:"},
      {"pages",
       "first\x0C"
       "second\x0C\x0C"
       "third",
       "L:first|!L:second|!L:third|L:"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Documents.File("aligned.wpd");
    WriteFileBytes(File, WordPerfect5(Case.Text));
    TMVStyle Sheet;
    TMVStandaloneData Document(&Sheet);
    mvx::ClearFailureReason();
    ASSERT_TRUE(mvx::app::ReadWordPerfectDocument(File, Document)) << mvx::FailureReason();
    std::string Got;
    for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
      if (I > 0 && !Document.StartsParagraphAt(I)) {
        Got += mvx::WideToUtf8(Document.GetItemTextW(I));
        continue;
      }
      if (I > 0)
        Got += "|";
      if (Document.HasPageBreakAt(I))
        Got += "!";
      const TMVAlignment Alignment =
          Sheet.ParaStyles().Items(Document.GetItemParaNo(I))->Alignment();
      Got += std::string(Alignment == mvaCenter  ? "C"
                         : Alignment == mvaRight ? "R"
                                                 : "L") +
             ":" + mvx::WideToUtf8(Document.GetItemTextW(I));
    }
    EXPECT_EQ(Got, Case.Document);
  }
  ExpectNothingLeft();
}

TEST_F(WordPerfectConverter, SaysWhyAFileDoesNotConvert) {
  MVX_REQUIRE_TOOL("wpd2raw");
  WriteFileBytes(Documents.File("text.wpd"), "Just some text, no WordPerfect.\n");
  WriteFileBytes(Documents.File("header only.wpd"), WordPerfect5("").substr(0, 10));
  fs::create_directory(Documents.File("folder.wpd"));
  struct TCase {
    std::string File;
    std::string Reason;
  };
  const std::vector<TCase> Cases = {
      {Documents.File("text.wpd"), "ended with exit status 1: ERROR: Unsupported file format!"},
      {Documents.File("header only.wpd"), "ERROR: Unsupported file format!"},
      {Documents.File("missing.wpd"), "No such file or directory"},
      {Documents.File("folder.wpd"), "it is a folder, not a file"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    std::string Reason;
    EXPECT_EQ(Convert(Case.File, Reason), "");
    EXPECT_NE(Reason.find(Case.Reason), std::string::npos) << Reason;
  }
  ExpectNothingLeft();
}

// Stand-ins for the converter on a PATH of the test's own; and no converter at all.
TEST_F(WordPerfectConverter, EndsOrMissesTheConverter) {
  const std::string File = Documents.File("sample.wpd");
  WriteFileBytes(File, WordPerfect5(SampleText));
  auto StandIn = [&](const std::string& Body) {
    const std::string Path = Bin.File("wpd2raw");
    WriteFileBytes(Path, "#!/bin/sh\n" + Body + "\n");
    ::chmod(Path.c_str(), 0755);
  };
  Environment.Set("PATH", Bin.Path());
  struct TCase {
    const char* Name;
    const char* Script;  // empty: no converter on PATH
    std::string Reason;
  };
  const TCase Cases[] = {
      {"missing", "",
       "the WordPerfect converter \"wpd2raw\" is not installed (Debian package libwpd-tools)"},
      {"never ends", "exec /bin/sleep 100", "did not end within 1 seconds"},
      {"fails quietly", "exit 4", "ended with exit status 4"},
      {"prints too much", "exec /usr/bin/head -c 2000000 /dev/zero",
       "the WordPerfect converter's listing is longer than 1 MiB"},
  };
  mvx::app::TWordPerfectOptions Options;
  Options.TimeLimitSeconds = 1;
  Options.ListingLimit = size_t(1) << 20;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    fs::remove(Bin.File("wpd2raw"));
    if (*Case.Script)
      StandIn(Case.Script);
    EXPECT_EQ(mvx::app::FindWpdConverter().empty(), *Case.Script == 0);
    std::string Reason;
    EXPECT_EQ(Convert(File, Reason, Options), "");
    EXPECT_NE(Reason.find(Case.Reason), std::string::npos) << Reason;
    EXPECT_EQ(fs::directory_iterator(Documents.Path())->path(), File);
  }
  ExpectNothingLeft();
}

}  // namespace
}  // namespace mvx::test
