/*
 * Checks the document's information texts on two levels: the values a TPDFDocument holds in
 * memory, and the dictionary it writes, which is read back as raw bytes and through pdfinfo. The
 * tests share no state, and those that need a file write it into a TempDir of their own with
 * WritePdf, whose callback sets the texts. The byte checks depend on entry order and CRLF line
 * ends, so a change of layout fails them even where a reader would see no difference.
 */
#include <gtest/gtest.h>

#include "pdf/PDFDocument.h"
#include "platform/DateTime.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

TEST(PdfDocInfo, DefaultsAreTheWritersOwnTexts) {
  TPDFDocument D;
  EXPECT_EQ(D.DocumentInfo().Creator(), "Ostrivane Software PDF Module");
  EXPECT_EQ(D.DocumentInfo().Producer(), "Ostrivane Software");
  EXPECT_EQ(D.DocumentInfo().Author(), "Windows 9x/NT/2000/XP User");
  EXPECT_EQ(D.DocumentInfo().Title(), "<No Title>");
  EXPECT_EQ(D.DocumentInfo().Subject(), "<None>");
  EXPECT_EQ(D.DocumentInfo().Keywords(), "<None>");
}

TEST(PdfDocInfo, AssigningCopiesEverythingButTheProducer) {
  TPDFDocInfo Source;
  // Each text gets a different letter, so two fields swapped in the copy would show up.
  Source.SetCreator("C");
  Source.SetAuthor("A");
  Source.SetTitle("T");
  Source.SetSubject("S");
  Source.SetKeywords("K");
  Source.SetCreationDate(EncodeDate(2001, 2, 3));
  TPDFDocument D;
  D.SetDocumentInfo(Source);
  EXPECT_EQ(D.DocumentInfo().Creator(), "C");
  EXPECT_EQ(D.DocumentInfo().Author(), "A");
  EXPECT_EQ(D.DocumentInfo().Title(), "T");
  EXPECT_EQ(D.DocumentInfo().Subject(), "S");
  EXPECT_EQ(D.DocumentInfo().Keywords(), "K");
  EXPECT_EQ(D.DocumentInfo().CreationDate(), EncodeDate(2001, 2, 3));
  EXPECT_EQ(D.DocumentInfo().Producer(), "Ostrivane Software");
}

TEST(PdfDocInfo, DictionaryIsTheFirstObjectAndPdfinfoShowsIt) {
  TempDir Dir;
  const std::string Path = Dir.File("info.pdf");
  const std::string Bytes = WritePdf(Path, [](TPDFDocument& D) {
    D.DocumentInfo().SetTitle("Report (draft) \\ one");
    D.DocumentInfo().SetAuthor("Jane Roe");
    D.DocumentInfo().SetSubject("Quarterly");
    D.DocumentInfo().SetKeywords("alpha, beta");
    D.DocumentInfo().SetCreationDate(EncodeDate(2006, 3, 15) + EncodeTime(14, 7, 9, 0));
  });
  // Object 3 begins at byte 17, right behind the header. It comes first in the file although its
  // number is not the lowest.
  EXPECT_EQ(Bytes.substr(17, 12), "3 0 obj\r\n<</");
  EXPECT_NE(Bytes.find("/CreationDate (D:20060315140709)\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("/Title (Report \\(draft\\) \\\\ one)\r\n"), std::string::npos);
  MVX_REQUIRE_TOOL("pdfinfo");
  const ToolResult Info = RunTool({"pdfinfo", Path});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Errors;
  EXPECT_NE(Info.Output.find("Title:           Report (draft) \\ one\n"), std::string::npos)
      << Info.Output;
  EXPECT_NE(Info.Output.find("Author:          Jane Roe\n"), std::string::npos);
  EXPECT_NE(Info.Output.find("Subject:         Quarterly\n"), std::string::npos);
  EXPECT_NE(Info.Output.find("Keywords:        alpha, beta\n"), std::string::npos);
  // Creator and Producer were not set above, so the defaults must reach the file.
  EXPECT_NE(Info.Output.find("Creator:         Ostrivane Software PDF Module\n"),
            std::string::npos);
  EXPECT_NE(Info.Output.find("Producer:        Ostrivane Software\n"), std::string::npos);
  EXPECT_NE(Info.Output.find("CreationDate:    Wed Mar 15 14:07:09 2006"), std::string::npos)
      << Info.Output;
  EXPECT_NE(Info.Output.find("Pages:           1\n"), std::string::npos);
  EXPECT_TRUE(QpdfAccepts(Path));
}

TEST(PdfDocInfo, EmptyTextsStillGiveSevenEntries) {
  TempDir Dir;
  const std::string Bytes = WritePdf(Dir.File("empty-info.pdf"), [](TPDFDocument& D) {
    TPDFDocInfo& I = D.DocumentInfo();
    I.SetCreator("");
    I.SetAuthor("");
    I.SetTitle("");
    I.SetSubject("");
    I.SetKeywords("");
  });
  // The search stops after "D:" because this test sets no date, so the digits differ from run to
  // run.
  EXPECT_NE(Bytes.find("<</Creator ()\r\n/CreationDate (D:"), std::string::npos);
  EXPECT_NE(
      Bytes.find("/Producer (Ostrivane Software)\r\n/Author ()\r\n/Title ()\r\n/Subject ()\r\n"
                 "/Keywords ()\r\n>>\r\nendobj"),
      std::string::npos);
}

}  // namespace
