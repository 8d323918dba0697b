// The RTF writer judged by other readers: one document made here with styles, bold and italic
// runs, bulleted and numbered lists, a table with merged cells and a nested table, a footnote, a
// picture, a horizontal line, a hyperlink, Vietnamese single-byte text and a landscape page is written once and read
// by LibreOffice headless (plain text and flat document XML) and by pandoc.
#include <gtest/gtest.h>

#include <regex>

#include "WriterFixture.h"
#include "engine/model/DocParameters.h"
#include "engine/model/FontInfo.h"
#include "engine/tables/TableCell.h"
#include "platform/CodePage.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::rtftest::CountOf;
using mvx::rtftest::TWriterDocument;

// Bytes of code page 1258 that are single letters: D with stroke, u horn, o horn, a breve.
constexpr const char* VietnameseBytes = "\xD0\xFD\xF5\xE3";

struct TJudged {
  std::string Rtf, Text, Xml, Native;
  std::string TextError, XmlError, NativeError;
};

TJudged& Judged() {
  static TJudged* Result = nullptr;
  if (Result)
    return *Result;
  Result = new TJudged;
  TWriterDocument D;
  const int32_t Bold = D.TextStyle({fsBold});
  const int32_t Italic = D.TextStyle({fsItalic});
  const int32_t Vietnamese = D.TextStyle({});
  D.Sheet.TextStyles().Items(Vietnamese)->SetCharset(163);
  D.Para("Plain ");
  D.Run("Bold", Bold);
  D.Run(" and ", 0);
  D.Run("Italic", Italic);
  D.Run(" end.", 0);
  D.BulletedAndNumbered({"apple", "banana", "cherry"}, {"first", "second"});
  D.Para("Between the list and the table.");
  D.MergedAndNestedTable("innerleft", "innerright");
  D.Para("After the table.");
  D.Para("Noted");
  D.Footnote("The footnote text.");
  D.Para("A picture: ");
  mvx::test::AddPictureItem(D.Doc, std::make_unique<TBitmap>(8, 8, pf24bit), -1);
  D.Doc.AddBreak();
  D.Para("Visit ");
  D.Link("the site", "http://example.com/page?x=1");
  D.Para(VietnameseBytes, Vietnamese);
  TMVRTFOptions Options = D.Doc.GetRTFOptions();
  Options.Include(mvrtfSaveDocParameters);
  Options.Include(mvrtfPNGInsteadOfBitmap);
  D.Doc.SetRTFOptions(Options);
  static TMVDocParameters Page;
  Page.Orientation = poLandscape;
  Page.PageWidth = 11;
  Page.PageHeight = 8.5;
  Page.LeftMargin = 0.5;
  Page.RightMargin = 0.75;
  D.Settings.DocParameters = &Page;
  Result->Rtf = D.Rtf();
  if (!mvx::test::FindTool("soffice").empty()) {
    Result->Text = mvx::rtftest::ConvertWithLibreOffice(Result->Rtf, "txt", Result->TextError);
    Result->Xml = mvx::rtftest::ConvertWithLibreOffice(Result->Rtf, "fodt", Result->XmlError);
  }
  if (!mvx::test::FindTool("pandoc").empty())
    Result->Native = mvx::rtftest::PandocNative(Result->Rtf, Result->NativeError);
  return *Result;
}

#define REQUIRE_PEER_OUTPUT(tool, field)                                  \
  MVX_REQUIRE_TOOL(tool);                                                 \
  ASSERT_FALSE(Judged().field.empty()) << Judged().field##Error << "\n" << Judged().Rtf

TEST(RtfWriterPeers, LibreOfficeReadsTheText) {
  REQUIRE_PEER_OUTPUT("soffice", Text);
  const std::string& Text = Judged().Text;
  for (const char* Expected : {"Plain Bold and Italic end.", "apple", "banana", "cherry", "first", "second",
                               "Between the list and the table.", "r0c0", "r1c0", "r1c1", "r1c2", "innerleft",
                               "innerright", "r2c1", "After the table.", "Noted", "A picture:", "Visit the site"})
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
  EXPECT_NE(Text.find(mvx::WideToUtf8(mvx::AnsiToWide(1258, VietnameseBytes))), std::string::npos) << Text;
  // The horizontal line is one empty paragraph between its neighbours, not two.
  EXPECT_NE(Text.find("A picture: \n\nVisit the site"), std::string::npos) << Text;
}

TEST(RtfWriterPeers, LibreOfficeSeesTheStructure) {
  REQUIRE_PEER_OUTPUT("soffice", Xml);
  const std::string& Xml = Judged().Xml;
  EXPECT_EQ(CountOf(Xml, "<text:list-item"), 5) << Judged().Rtf;
  EXPECT_EQ(CountOf(Xml, "<table:table "), 2) << Judged().Rtf;           // the table and the nested one
  EXPECT_EQ(CountOf(Xml, "<table:table-row"), 3 + 1) << Judged().Rtf;
  EXPECT_EQ(CountOf(Xml, "<table:covered-table-cell"), 2) << Judged().Rtf;
  EXPECT_EQ(CountOf(Xml, "<table:table-cell "), 7 + 2) << Judged().Rtf;
  EXPECT_EQ(CountOf(Xml, "<text:note "), 1) << Judged().Rtf;
  EXPECT_NE(Xml.find("The footnote text."), std::string::npos);
  EXPECT_EQ(CountOf(Xml, "<draw:image"), 1) << Judged().Rtf;
  EXPECT_NE(Xml.find("xlink:href=\"http://example.com/page?x=1\""), std::string::npos) << Judged().Rtf;
}

TEST(RtfWriterPeers, LibreOfficeTakesThePageSetup) {
  REQUIRE_PEER_OUTPUT("soffice", Xml);
  const std::string& Xml = Judged().Xml;
  EXPECT_NE(Xml.find("fo:page-width=\"11in\""), std::string::npos) << Xml.substr(0, 4000);
  EXPECT_NE(Xml.find("fo:page-height=\"8.5in\""), std::string::npos);
  EXPECT_NE(Xml.find("style:print-orientation=\"landscape\""), std::string::npos);
  EXPECT_NE(Xml.find("fo:margin-left=\"0.5in\""), std::string::npos);
  EXPECT_NE(Xml.find("fo:margin-right=\"0.75in\""), std::string::npos);
}

TEST(RtfWriterPeers, PandocReadsRunsListsTablesNotesPicturesAndLinks) {
  REQUIRE_PEER_OUTPUT("pandoc", Native);
  const std::string& Native = Judged().Native;
  EXPECT_NE(Native.find("Strong [ Str \"Bold\" ]"), std::string::npos) << Native;
  EXPECT_NE(Native.find("Emph [ Str \"Italic\" ]"), std::string::npos) << Native;
  EXPECT_EQ(CountOf(Native, "BulletList"), 1) << Native;
  EXPECT_EQ(CountOf(Native, "OrderedList"), 1) << Native;
  // Nested tables are not judged here: pandoc skips the nested-table destination they stand in.
  for (const char* Word : {"apple", "banana", "cherry", "first", "second", "r0c0", "r1c2", "r2c1", "After"})
    EXPECT_NE(Native.find(std::string("Str \"") + Word), std::string::npos) << Word << "\n" << Native;
  EXPECT_GE(CountOf(Native, "Table"), 1) << Native;
  EXPECT_EQ(CountOf(Native, ", Note"), 1) << Native;
  EXPECT_NE(Native.find("\"http://example.com/page?x=1\""), std::string::npos) << Native;
  EXPECT_EQ(CountOf(Native, "Image"), 1) << Native;
}

}  // namespace
