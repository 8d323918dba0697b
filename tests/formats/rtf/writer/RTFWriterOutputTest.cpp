// What the RTF writer puts out, word by word: the header of any document (an empty one too),
// paragraphs and runs, the escapes of text, names and hyperlink targets, list level texts,
// bookmarks, tables with merged and nested cells, and the page setup.
#include "formats/rtf/RTFWriter.h"

#include <gtest/gtest.h>

#include "WriterFixture.h"
#include "engine/model/DocParameters.h"
#include "engine/model/FontInfo.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/Labels.h"
#include "engine/model/ListStyles.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"
#include "formats/rtf/RTFReader.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::rtftest::CountOf;
using mvx::rtftest::TWriterDocument;

// Every "{" has its "}" (escaped braces and hexadecimal bytes aside).
bool BracesBalance(const std::string& Rtf) {
  int32_t Depth = 0;
  for (size_t I = 0; I < Rtf.size(); ++I) {
    if (Rtf[I] == '\\') {
      ++I;
      continue;
    }
    Depth += Rtf[I] == '{' ? 1 : Rtf[I] == '}' ? -1 : 0;
    if (Depth < 0)
      return false;
  }
  return Depth == 0;
}

// Reads Rtf with the RTF reader; the text runs joined, and the reader for its tables.
struct TReadBack {
  explicit TReadBack(const std::string& Rtf) {
    Reader.OnNewText = [this](TMVRTFReader& R, const AnsiString& Run, TMVRTFPosition) {
      Text += Run;
      if (!R.State().FieldInstruction.empty())
        Instructions.push_back(R.State().FieldInstruction);
    };
    TMemoryStream Stream;
    Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
    Stream.SetPosition(0);
    Result = Reader.ReadFromStream(Stream);
  }
  TMVRTFReader Reader;
  std::string Text;
  std::vector<std::string> Instructions;
  uint8_t Result = 255;
};

TEST(RtfWriterOutput, EmptyDocumentIsACompleteGroupWithItsHeader) {
  TWriterDocument D;
  bool Ok = false;
  const std::string Rtf = D.Rtf(&Ok);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0", 0), 0u) << Rtf;
  EXPECT_NE(Rtf.find("{\\fonttbl{\\f0\\fnil "), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("{\\colortbl;"), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.back(), '}');
  EXPECT_TRUE(BracesBalance(Rtf)) << Rtf;
  EXPECT_EQ(TReadBack(Rtf).Result, rtf_ec_OK);
}

TEST(RtfWriterOutput, OneParagraph) {
  TWriterDocument D;
  D.Para("abc");
  const std::string Rtf = D.Rtf();
  // Header and tables, an empty line for the absent list table and one after the empty document
  // extra text, then the body.
  const size_t Body = Rtf.find("}\r\n\r\n\\uc1\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\f0");
  ASSERT_NE(Body, std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find(" abc\\par}", Body), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.substr(Rtf.size() - 9), " abc\\par}");
}

TEST(RtfWriterOutput, ParagraphStartsAndRuns) {
  TWriterDocument D;
  const int32_t Bold = D.TextStyle({fsBold});
  D.Para("one");
  D.Run(" two", Bold);
  D.Para("three");
  const std::string Rtf = D.Rtf();
  EXPECT_EQ(CountOf(Rtf, "\\pard"), 1) << Rtf;  // same paragraph style: no second \pard
  EXPECT_EQ(CountOf(Rtf, "\\par "), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\plain "), 3) << Rtf;  // the style changes twice after the first run
  EXPECT_NE(Rtf.find("\\b\\fs18  two"), std::string::npos) << Rtf;
}

TEST(RtfWriterOutput, TextEscapes) {
  struct TCase {
    std::string Text;
    bool Raw, Special;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"a{b}\\c", false, false, "a\\{b\\}\\\\c"},
      {"a{b}", true, false, "a{b}"},
      {"\t\xE9\x95\xA0", false, false, "\\'09\\'e9\\'95\\'a0"},
      {"\x95\xA0", false, true, "\\bullet \\~"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(mvx::EscapeRTFText(C.Text, C.Raw, C.Special), C.Expected);
  }
}

TEST(RtfWriterOutput, UnicodeText) {
  struct TCase {
    std::u16string Text;
    uint32_t CodePage;
    bool Raw, Duplicate;
    std::string Expected;
  };
  const TCase Cases[] = {
      {u"\u4E2D", 1252, false, true, "\\u20013 ?"},  // one-byte fallback: no \uc
      {u"\u4E2D", 1252, false, false, "\\u20013 "},
      {u"\u4E2D", 932, false, true, "\\uc2\\u20013 \\'92\\'86\\uc1 "},
      {u"\u00E9", 1252, false, true, "\\u233 \\'e9"},
      {u"\uFFFD", 1252, false, false, "\\u-3 "},
      {u"\u2014\u201C\u00A0{", 1252, false, false, "\\emdash \\ldblquote \\~\\{"},
      {u"\u2014{", 1252, true, false, "\\u8212 {"},
      {u"\u01B0", 1258, false, true, "\\u432 \\'fd"},  // Vietnamese u-horn in code page 1258
      // The fallback is escaped bytes only: neither the bullet's keyword nor trail bytes of
      // code page 932 that are braces or a backslash as control symbols.
      {u"\u2022", 1252, false, true, "\\u8226 \\'95"},
      {u"\u8868\u30DC\u30DE", 932, false, true,
       "\\uc2\\u-30616 \\'95\\'5c\\uc1 \\uc2\\u12508 \\'83\\'7b\\uc1 \\uc2\\u12510 \\'83\\'7d\\uc1 "},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(mvx::RTFUnicodeText(C.Text, C.CodePage, C.Raw, C.Duplicate), C.Expected);
  }
}

// Single-byte text: bytes of the file's own single-byte code page stay escaped bytes; text of
// any other code page (a double-byte one too, even when it is the file's) goes out as "\u"
// with its own bytes as the fallback.
TEST(RtfWriterOutput, SingleByteTextOutsideTheFileCodePage) {
  struct TCase {
    std::string Text;
    uint32_t CodePage, FileCodePage;
    bool Duplicate;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"Caf\xE9 \x95{x}", 1252, 1252, true, "Caf\\'e9 \\bullet \\{x\\}"},
      {"Caf\xE9", 0, 1252, true, "Caf\\'e9"},  // the system's page is the file's
      {"\xD9\xEB", 1253, 1252, true, "\\u937 \\'d9\\u955 \\'eb"},
      {"\xD9\xEB", 1253, 1252, false, "\\u937 \\u955 "},
      {"\x95\\\x83{a", 932, 1252, true, "\\uc2\\u-30616 \\'95\\'5c\\uc1 \\uc2\\u12508 \\'83\\'7b\\uc1 a"},
      {"\x95\\", 932, 932, true, "\\uc2\\u-30616 \\'95\\'5c\\uc1 "},
      {"\x95", 1253, 1252, true, "\\u8226 \\'95"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(mvx::RTFSingleByteText(C.Text, C.CodePage, C.FileCodePage, C.Duplicate), C.Expected);
  }
}

// "\ansicpg" names the code page of the document's single-byte text; code page 0 is the
// system's.
TEST(RtfWriterOutput, HeaderDeclaresTheCodePageOfTheText) {
  const std::pair<int32_t, const char*> Cases[] = {
      {0, "\\ansicpg1252"}, {1251, "\\ansicpg1251"}, {932, "\\ansicpg932"}, {65001, "\\ansicpg1252"}};
  for (const auto& [DefCodePage, Expected] : Cases) {
    TWriterDocument D;
    D.Sheet.SetDefCodePage(DefCodePage);
    D.Para("x");
    EXPECT_EQ(D.Rtf().rfind(std::string("{\\rtf1\\ansi") + Expected + "\\uc1", 0), 0u) << DefCodePage;
  }
  {
    mvx::TScopedSystemCodePage Cyrillic(1251);
    TWriterDocument D;
    D.Para("\xC0");
    const std::string Rtf = D.Rtf();
    EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1251\\uc1", 0), 0u) << Rtf;
    EXPECT_NE(Rtf.find("\\'c0\\par}"), std::string::npos) << Rtf;
  }
}

TEST(RtfWriterOutput, FontNamesAreEscapedInTheFontTable) {
  const std::pair<const char*, const char*> Names[] = {
      {"Semi;Colon", "Semi_Colon"}, {"{Braced}", "_Braced_"}, {"Back\\Slash", "Back_Slash"}, {"Caf\xE9", "Caf\xE9"}};
  TWriterDocument D;
  for (const auto& [Name, Read] : Names) {
    const int32_t Style = D.TextStyle({});
    D.Sheet.TextStyles().Items(Style)->SetFontName(Name);
    D.Para(std::string("in ") + Name, Style);
  }
  D.Para("after");
  const std::string Rtf = D.Rtf();
  ASSERT_TRUE(BracesBalance(Rtf)) << Rtf;
  TReadBack Back(Rtf);
  ASSERT_EQ(Back.Result, rtf_ec_OK) << Rtf;
  EXPECT_NE(Back.Text.find("after"), std::string::npos) << Back.Text;
  ASSERT_EQ(Back.Reader.FontTable().size(), std::size(Names) + 1);
  for (size_t I = 0; I < std::size(Names); ++I)
    EXPECT_EQ(Back.Reader.FontTable()[I + 1].Name, Names[I].second);
}

// The quoted target of a HYPERLINK instruction, with the percent escapes decoded as reading does.
std::string InstructionTarget(const std::string& Instruction) {
  const size_t Open = Instruction.find('"');
  const size_t Close = Instruction.find('"', Open + 1);
  if (Open == std::string::npos || Close == std::string::npos)
    return "<no quoted target in " + Instruction + ">";
  return mvx::DecodeURLEscapes(Instruction.substr(Open + 1, Close - Open - 1), true);
}

TEST(RtfWriterOutput, HyperlinkTargetsReadBackIdentically) {
  const std::string Urls[] = {
      "http://example.com/a?b=\"quoted\"", "C:\\Folder\\File name.txt", "http://example.com/{braces}",
      "http://example.com/caf\xE9", "http://example.com/100%25/%41", "mailto:a@b.c?subject=x y\\z\""};
  for (const std::string& Url : Urls) {
    SCOPED_TRACE(Url);
    TWriterDocument D;
    D.Para("see ");
    D.Link("link", Url);
    D.Run(" end", 0);
    const std::string Rtf = D.Rtf();
    ASSERT_TRUE(BracesBalance(Rtf)) << Rtf;
    TReadBack Back(Rtf);
    ASSERT_EQ(Back.Result, rtf_ec_OK) << Rtf;
    EXPECT_EQ(Back.Text, "see link end");
    ASSERT_EQ(Back.Instructions.size(), 1u) << Rtf;
    EXPECT_EQ(Back.Instructions[0].rfind("HYPERLINK ", 0), 0u);
    EXPECT_EQ(InstructionTarget(Back.Instructions[0]), Url) << Back.Instructions[0];
  }
}

TEST(RtfWriterOutput, HyperlinkToBookmarkAndHint) {
  TWriterDocument D;
  D.Para("go ");
  D.Link("there", "#Intro");
  D.Doc.GetItem(1)->Hint = "the \"intro\"";
  const std::string Rtf = D.Rtf();
  EXPECT_NE(Rtf.find("{\\field{\\*\\fldinst {HYPERLINK \\\\l \"Intro\" \\\\o \"the 'intro'\"}}{\\fldrslt "),
            std::string::npos)
      << Rtf;
}

TEST(RtfWriterOutput, CheckpointsBecomeBookmarks) {
  TWriterDocument D;
  D.Para("a");
  D.Para("b");
  D.Para("c");
  D.Doc.AddCheckpointToItem(0, int32_t(0), "", false);
  D.Doc.AddCheckpointToItem(1, int32_t(0), "", false);
  D.Doc.AddCheckpointToItem(2, int32_t(0), "two words", false);
  const std::string Rtf = D.Rtf();
  for (const char* Name : {"MarrowletCheckpoint0", "MarrowletCheckpoint1", "two_words"})
    EXPECT_NE(Rtf.find(std::string("{\\*\\bkmkstart ") + Name + "}{\\*\\bkmkend " + Name + "}"), std::string::npos)
        << Name << "\n" << Rtf;
}

TEST(RtfWriterOutput, LevelTextsOfPatterns) {
  struct TCase {
    const char* Pattern;
    const char* Text;
    const char* Numbers;
  };
  // Patterns from files that ask for more than the nine level numbers, for one past them or for
  // a number give the bullet; the others their places.
  const TCase Cases[] = {
      {"%s%s%s%s%s%s%s%s%s%s", "\\'01\\u8226 ?", ""},
      {"%9:s", "\\'01\\u8226 ?", ""},
      {"%d", "\\'01\\u8226 ?", ""},
      {"%0:s.", "\\'02\\'00.", "\\'01"},
      {"%0:s.%1:s)", "\\'04\\'00.\\'01)", "\\'01\\'03"},
      {"{%0:s}", "\\'03\\{\\'00\\}", "\\'02"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Pattern);
    TMVListLevel Level;
    Level.SetListType(mvlstDecimal);
    Level.SetFormatString(C.Pattern);
    std::string Text, Numbers;
    mvx::BuildRTFLevelText(Level, 1252, true, Text, Numbers);
    EXPECT_EQ(Text, C.Text);
    EXPECT_EQ(Numbers, C.Numbers);
  }
}

TEST(RtfWriterOutput, ListTables) {
  TWriterDocument D;
  const int32_t One = D.List(mvlstDecimal, "%0:s.");
  const int32_t Two = D.List(mvlstBullet, "\x95");
  D.Sheet.ListStyles().GetItem(Two)->Levels().Add()->SetListType(mvlstLowerRoman);
  D.ListPara("first", One);
  D.ListPara("second", Two);
  const std::string Rtf = D.Rtf();
  EXPECT_EQ(CountOf(Rtf, "\\listsimple1"), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "{\\listlevel"), 1 + 9) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "{\\listoverride\\listid"), 2) << Rtf;
  EXPECT_NE(Rtf.find("\\ls1\\ilvl0 "), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\ls2\\ilvl0 "), std::string::npos) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RtfWriterOutput, TableOfOneRow) {
  TWriterDocument D;
  D.Table(1, 2);
  D.Para("after");
  const std::string Rtf = D.Rtf();
  EXPECT_NE(Rtf.find("{\\trowd\\trgaph"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\trleft0\\itap1\\trpaddl"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\trftsWidth1\\lastrow\\marrowviewtbw0"), std::string::npos) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\clftsWidth1\\marrowviewcbw0\\marrowviewcbh0\\clcbpat"), 2) << Rtf;
  EXPECT_NE(Rtf.find("\\pard\\intbl\\itap1{{"), std::string::npos) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\cell}"), 2) << Rtf;
  EXPECT_NE(Rtf.find("r0c1\\cell}}\\pard\\intbl\\itap1\\row}"), std::string::npos) << Rtf;
  // The paragraph after the table starts without \par: \row ended the paragraph before it.
  EXPECT_EQ(CountOf(Rtf, "\\par "), 0) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RtfWriterOutput, MergedNestedAndSizedTables) {
  TWriterDocument D;
  TMVTableItemInfo& Outer = D.MergedAndNestedTable("in0", "in1");
  Outer.SetPrintOptions({});  // rows are kept whole
  Outer.SetBestWidth(-50);
  const std::string Rtf = D.Rtf();
  EXPECT_EQ(CountOf(Rtf, "\\trwWidth2500\\trftsWidth2\\trkeep\\trkeepfollow"), 3) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\clvmgf"), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\clvmrg"), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\cellx"), 2 + 3 + 3 + 2) << Rtf;  // 2 + 3 + 3 outer, 2 inner
  // The nested row: its cells' paragraphs at depth 2, then its definition ending in "\nestrow",
  // then the paragraph end for readers without nested tables; the cell goes on at depth 1.
  EXPECT_NE(Rtf.find("\\itap2\\intbl \\plain\\intbl \\f0\\fs18 in0\\nestcell "), std::string::npos) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\nestcell "), 2) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "{\\*\\nesttableprops\\trowd"), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell}"), 1) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "\\lastrow"), 1) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RtfWriterOutput, StyleSheetOfStandardStyles) {
  TWriterDocument D;
  const int32_t Heading = D.TextStyle({fsBold});
  D.Sheet.TextStyles().Items(Heading)->SetStyleName("Head{ing}\\1");
  D.Sheet.TextStyles().Items(Heading)->SetStandard(true);
  D.Sheet.ParaStyles().Items(0)->SetStyleName("Body");
  D.Sheet.ParaStyles().Items(0)->SetStandard(true);
  D.Para("plain ");
  D.Run("heading", Heading);
  TMVRTFOptions Options = D.Doc.GetRTFOptions();
  Options.Include(mvrtfSaveStyleSheet);
  D.Doc.SetRTFOptions(Options);
  const std::string Rtf = D.Rtf();
  const std::string CharacterStyle = "\\cs" + std::to_string(Heading + D.Sheet.ParaStyles().Count());
  EXPECT_NE(Rtf.find("{\\stylesheet{\\s0\\fi0"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("{\\*" + CharacterStyle + "\\f0\\b"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\pard\\s0\\fi0"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\plain " + CharacterStyle + "\\f0\\b\\fs18 heading"), std::string::npos) << Rtf;
  TReadBack Back(Rtf);
  ASSERT_EQ(Back.Result, rtf_ec_OK) << Rtf;
  std::vector<std::string> Names;
  for (const TMVRTFStyleSheetEntry& Entry : Back.Reader.StyleSheet())
    Names.push_back(Entry.Name);
  EXPECT_NE(std::find(Names.begin(), Names.end(), "Body"), Names.end());
  EXPECT_NE(std::find(Names.begin(), Names.end(), "Head_ing__1"), Names.end());
}

TEST(RtfWriterOutput, ItemsWriteTheirOwnRTF) {
  TWriterDocument D;
  D.Para("before");
  D.Doc.AddBreak(2, 0, 0x0000FF);  // a red line
  D.Para("a");
  auto Tab = std::make_unique<TMVTabItemInfo>(&D.Doc);
  Tab->ParaNo = -1;
  Tab->SetSameLineFlag(true);
  D.Doc.AddItem("", std::move(Tab));
  D.Run("b", 0);
  auto Sequence = std::make_unique<TMVSeqItemInfo>(&D.Doc, "Figure", mvseqUpperRoman, 0, 1, false);
  Sequence->ParaNo = -1;
  Sequence->SetSameLineFlag(true);
  D.Doc.AddItem("", std::move(Sequence));
  const std::string Rtf = D.Rtf();
  // Red is entry 6 of the fixed colours.
  // The line ends its own paragraph: no second \par after it.
  EXPECT_NE(Rtf.find("\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf6\\par\\pard\r\n\\pard"), std::string::npos)
      << Rtf;
  EXPECT_NE(Rtf.find(" a\\tab b"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("{\\field{\\*\\fldinst {SEQ Figure\\\\*ROMAN \\\\* MERGEFORMAT }}"), std::string::npos) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RtfWriterOutput, ExtraTextAndItemExportHooks) {
  TWriterDocument D;
  D.Para("text");
  D.Table(1, 1);
  mvx::test::AddPictureItem(D.Doc, std::make_unique<TBitmap>(2, 2, pf24bit), 0);
  std::vector<std::string> Areas;
  D.Settings.OnSaveRTFExtra = [&](TMVRTFSaveArea Area, const void*, int32_t Index1, int32_t Index2, bool InStyleSheet,
                                  std::string& Text) {
    Areas.push_back(std::to_string(int(Area)) + ":" + std::to_string(Index1) + "," + std::to_string(Index2) +
                    (InStyleSheet ? "s" : ""));
    Text = "{\\*\\x" + std::to_string(int(Area)) + "}";
  };
  D.Doc.OnSaveItemToFile = [](const std::string&, TCustomMVData& Data, int32_t ItemNo, TMVSaveFormat Format, bool,
                              std::string& Text, bool& DoDefault) {
    if (Format != mvsfRTF || Data.GetItemStyleNo(ItemNo) != mvsPicture)
      return;
    Text = "{\\*\\exported}";
    DoDefault = false;
  };
  const std::string Rtf = D.Rtf();
  // The document's extra text after the header; the paragraph and the run; the table's row and
  // its cell, with the cell's paragraph and run; the picture's paragraph (the table left its own).
  const std::vector<std::string> Expected = {"4:-1,-1", "1:0,-1", "0:0,-1", "3:0,-1", "2:0,0",
                                             "1:0,-1",  "0:0,-1", "1:0,-1"};
  EXPECT_EQ(Areas, Expected) << Rtf;
  EXPECT_NE(Rtf.find("{\\*\\exported}"), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.find("\\pict"), std::string::npos) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RtfWriterOutput, PageSetupWords) {
  TWriterDocument D;
  D.Para("page");
  TMVRTFOptions Options = D.Doc.GetRTFOptions();
  Options.Include(mvrtfSaveDocParameters);
  D.Doc.SetRTFOptions(Options);
  EXPECT_NE(D.Rtf().find("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n"),
            std::string::npos);
  TMVDocParameters Page;
  Page.Orientation = poLandscape;
  Page.PageWidth = 11;
  Page.PageHeight = 8.5;
  Page.LeftMargin = 0.5;
  Page.RightMargin = 0.75;
  Page.TopMargin = 1;
  Page.BottomMargin = 1.5;
  Page.HeaderY = 0.25;
  Page.FooterY = 0.3;
  D.Settings.DocParameters = &Page;
  EXPECT_NE(D.Rtf().find("\\landscape\\paperw15840\\paperh12240\\margl720\\margr1080\\margt1440\\margb2160"
                         "\\headery360\\footery432"),
            std::string::npos);
}

TEST(RtfWriterOutput, SavingToAFileReplacesItOnlyWhenWritten) {
  TWriterDocument D;
  D.Para("file");
  mvx::test::TempDir Dir;
  const std::string Name = Dir.File("doc.rtf");
  mvx::test::WriteFileBytes(Name, "old");
  ASSERT_TRUE(mvx::SaveRTFToFile(D.Doc, Name, false, D.Settings));
  EXPECT_EQ(mvx::test::ReadFileBytes(Name), D.Rtf());
  EXPECT_FALSE(mvx::SaveRTFToFile(D.Doc, Dir.File("missing/doc.rtf"), false, D.Settings));
}

}  // namespace
