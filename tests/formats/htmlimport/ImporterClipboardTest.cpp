// The clipboard's "HTML Format": the header, its offsets, the source address and the fragment
// range of what was imported.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/model/ClipboardFormats.h"
#include "engine/model/CustomMVData.h"
#include "platform/graphics/Clipboard.h"
#include "tests/formats/htmlimport/ImporterFixture.h"

namespace mvx::test {
namespace {

// A block with a correct header around Before + Fragment + After; a value of -1 is written as
// -1 instead of the offset.
std::string Block(const std::string& Before, const std::string& Fragment, const std::string& After,
                  bool NoHTMLBounds = false, const std::string& SourceURL = "") {
  // Each offset fills ten characters whatever its value (-1 becomes "-000000001"), so the header's
  // length does not depend on the numbers in it.
  const auto Header = [&](long StartHTML, long EndHTML, long StartFragment, long EndFragment) {
    char Text[200];
    std::snprintf(Text, sizeof Text,
                  "Version:0.9\r\nStartHTML:%010ld\r\nEndHTML:%010ld\r\nStartFragment:%"
                  "010ld\r\nEndFragment:%010ld\r\n",
                  StartHTML, EndHTML, StartFragment, EndFragment);
    std::string Result = Text;
    if (!SourceURL.empty())
      Result += "SourceURL:" + SourceURL + "\r\n";
    return Result;
  };
  // A trial header with zeros gives the length that the real offsets need. Without a source
  // address it is 105 bytes, so Block("<p>", "x", "</p>") has its fragment from 108 to 109 and
  // ends at 113.
  const size_t HeaderSize = Header(0, 0, 0, 0).size();
  const long StartFragment = long(HeaderSize + Before.size());
  const long EndFragment = StartFragment + long(Fragment.size());
  const long EndHTML = EndFragment + long(After.size());
  return Header(NoHTMLBounds ? -1 : long(HeaderSize), NoHTMLBounds ? -1 : EndHTML, StartFragment,
                EndFragment) +
         Before + Fragment + After;
}

TEST(ImporterClipboard, ImportsTheContextAndMarksTheFragment) {
  TImporterFixture F;
  F.Importer.ImportCFHTML(Block("<html><body><p>before</p><!--StartFragment-->",
                                "<p>one</p><p>two</p>", "<!--EndFragment--><p>after</p>"));
  EXPECT_EQ(Dump(F.Doc()), "before\n\none\n\ntwo\n\nafter\n");
  TCustomMVData* Data = nullptr;
  int32_t First = -1, Last = -1;
  ASSERT_TRUE(F.Importer.GetFragmentRange(Data, First, Last));
  EXPECT_EQ(Data, &F.Doc());
  EXPECT_EQ(ItemText(F.Doc(), First), "one");
  // The range spans four items though the fragment has two texts, because the blank line that
  // follows each paragraph counts too.
  EXPECT_EQ(Last, First + 3);
}

// A script before the fragment does not move it.
TEST(ImporterClipboard, FragmentAfterAScript) {
  // The "<p>" inside the script's string must not be taken for markup. The fragment is a single
  // item, so First and Last are equal.
  TImporterFixture F;
  F.Importer.ImportCFHTML(Block("<script>var a = '<p>x</p>';</script><b>", "frag", "</b> rest"));
  TCustomMVData* Data = nullptr;
  int32_t First = -1, Last = -1;
  ASSERT_TRUE(F.Importer.GetFragmentRange(Data, First, Last));
  EXPECT_EQ(First, Last);
  EXPECT_EQ(ItemText(F.Doc(), First), "frag");
}

// Cells are not items of the outer document, so a fragment made of cells is reported as the table
// that holds them: "x" is item 0 and the table item 1.
TEST(ImporterClipboard, FragmentInATable) {
  TImporterFixture F;
  F.Importer.ImportCFHTML(Block("x<table><tr>", "<td>a<td>b", "</table>"));
  TCustomMVData* Data = nullptr;
  int32_t First = -1, Last = -1;
  ASSERT_TRUE(F.Importer.GetFragmentRange(Data, First, Last));
  EXPECT_EQ(Data, &F.Doc());
  EXPECT_EQ(First, 1);
  EXPECT_EQ(Last, 1);
  EXPECT_EQ(F.Doc().GetItem(1)->StyleNo, mvsTable);
}

// With both HTML bounds at -1 only the fragment is imported, and the paragraphs around it are
// dropped.
TEST(ImporterClipboard, MissingHTMLBoundsTakeTheFragments) {
  TImporterFixture F;
  F.Importer.ImportCFHTML(Block("<p>not imported</p>", "<p>frag</p>", "<p>not either</p>", true));
  EXPECT_EQ(Dump(F.Doc()), "frag\n");
}

// Headers that lack a key, or whose offsets do not lie in order inside the block, import nothing.
TEST(ImporterClipboard, BadHeadersImportNothing) {
  const std::string Good = Block("<p>", "x", "</p>");
  const size_t Size = Good.size();
  // Overwrites exactly the ten characters after the key. A ten-character Value keeps the block's
  // length, so the other offsets still fit and only the changed one is at fault.
  const auto WithHeader = [&Good](const std::string& Key, const std::string& Value) {
    std::string Result = Good;
    const size_t At = Result.find(Key);
    Result.replace(At + Key.size(), 10, Value);
    return Result;
  };
  // In order: no data, no header, a lower-case version key (13 is the length of the first line),
  // and a misspelt key (24 is "StartFragment:" plus ten digits). Then come an end one byte past
  // the block, 114 for 113 bytes, a fragment start before the HTML start, a fragment end before
  // its start, an end far outside, and an offset that is no number.
  const std::string Cases[] = {
      "",
      "<p>no header</p>",
      "version:0.9\r\n" + Good.substr(13),
      Good.substr(0, Good.find("StartFragment")) + "StartFragmen:0000000000" +
          Good.substr(Good.find("StartFragment") + 24),
      WithHeader("EndHTML:",
                 std::to_string(Size + 1) + std::string(10 - std::to_string(Size + 1).size(), ' ')),
      WithHeader("StartFragment:", "0000000001"),
      WithHeader("EndFragment:", "0000000002"),
      WithHeader("EndFragment:", "9999999999"),
      WithHeader("StartHTML:", "xxxxxxxxxx"),
  };
  for (const std::string& Data : Cases) {
    TImporterFixture F;
    // Content imported beforehand shows that a refused block leaves the document as it was instead
    // of emptying it.
    F.Import("<p>kept</p>");
    F.Importer.ImportCFHTML(Data);
    EXPECT_EQ(Dump(F.Doc()), "kept\n") << Data;
    TCustomMVData* Range = nullptr;
    int32_t First = 0, Last = 0;
    EXPECT_FALSE(F.Importer.GetFragmentRange(Range, First, Last));
  }
}

// The block is UTF-8, whatever the importer's encoding.
TEST(ImporterClipboard, TextIsUTF8) {
  TImporterFixture F;
  F.Importer.Encoding = mvhtmleANSI;
  F.Importer.ImportCFHTML(Block("", "\xD0\x96\xE2\x82\xAC", ""));
  EXPECT_EQ(ItemText(F.Doc(), 0), "\xD0\x96\xE2\x82\xAC");
  // The import reads the bytes as UTF-8 despite the ANSI setting, and the setting must be
  // unchanged afterwards for later imports.
  EXPECT_EQ(F.Importer.Encoding, mvhtmleANSI);
}

// The base path is the address up to and including its last separator. A file address loses its
// scheme and has %20 decoded, while web addresses and drive paths stay as they are; a relative
// link is then appended to it.
TEST(ImporterClipboard, SourceURLGivesTheBasePath) {
  struct TCase {
    const char* URL;
    const char* BasePath;
  } const Cases[] = {
      {"file:///home/user/My%20Pages/page.html", "/home/user/My Pages/"},
      {"http://example.com/docs/page.html", "http://example.com/docs/"},
      {"C:\\pages\\page.htm", "C:\\pages\\"},
  };
  for (const TCase& Case : Cases) {
    TImporterFixture F;
    F.Importer.ImportCFHTML(Block("", "<a href=next.html>n</a>", "", false, Case.URL));
    EXPECT_EQ(F.Importer.BasePath, Case.BasePath);
    EXPECT_EQ(std::get<std::string>(F.Doc().GetItemTag(0)),
              std::string(Case.BasePath) + "next.html");
  }
}

// A web address as base path lets no picture file be read.
TEST(ImporterClipboard, WebBasePathReadsNoFiles) {
  EXPECT_EQ(mvx::HTMLPicturePath("http://example.com/docs/", "pic.png"), "");
  EXPECT_EQ(mvx::HTMLPicturePath("https://example.com/", "a/pic.png"), "");
}

TEST(ImporterClipboard, FromTheInstalledClipboard) {
  TMemoryClipboard Clipboard;
  TClipboard* Previous = mvx::InstallClipboard(&Clipboard);
  TImporterFixture F;
  // The clipboard has no HTML yet, so this import must add nothing.
  F.Importer.ImportFromClipboard();
  EXPECT_EQ(F.Doc().GetItemCount(), 0);
  Clipboard.Formats[ClipboardFormatHTML()] = Block("", "<b>pasted</b>", "");
  F.Importer.ImportFromClipboard();
  EXPECT_EQ(Dump(F.Doc()), "pasted");
  // Clipboard is a local object, so the previous one has to be put back before it is destroyed.
  // The checks above do not end the test on failure, so this line is reached even then.
  mvx::InstallClipboard(Previous);
}

}  // namespace
}  // namespace mvx::test
