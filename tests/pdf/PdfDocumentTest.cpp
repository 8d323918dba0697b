/*
 * Checks the life of a TPDFDocument and the file it leaves: cross-reference table, catalog,
 * encryption version, page streams, and what happens on refusal, cancellation or failure. Settings
 * such as the file name, protection and one-pass mode go in before StartDocument, which also makes
 * the first page; AddPage follows, and FinishDocument or CancelDocument closes the document.
 * WritePdf runs that whole course and returns the file's bytes, while tests of single steps drive
 * the document themselves. Raw bytes are compared first where possible, and qpdf then judges the
 * file as an independent reader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/MD5.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFUtils.h"
#include "platform/DateTime.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

// 15 March 2006, 14:07:09.250, a Wednesday.
TDateTime FixedTime() {
  return EncodeDate(2006, 3, 15) + EncodeTime(14, 7, 9, 250);
}

// Gives the message of the Exception that Action throws. If nothing is thrown the fixed text comes
// back, so a missing refusal fails the comparison and shows up in its output. Exceptions of other
// types pass through to the test framework.
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

TEST(PdfDocument, EmptyOnePageFileMatchesTheGoldenBytes) {
  // The file holds the start time and an identifier made from it, so the clock must be fixed
  // before WritePdf runs. Clock is declared before UseClock and is therefore destroyed after it.
  mvx::TFixedClock Clock(FixedTime());
  mvx::TScopedClock UseClock(Clock);
  TempDir Dir;
  const std::string Path = Dir.File("empty.pdf");
  const std::string Bytes = WritePdf(Path);
  // The identifier is the MD5 of the file name and the start time in its fixed form.
  const std::string Id = MD5Hex(Path + "Wed 15-03-2006 14:07:09.250");
  EXPECT_EQ(mvx::MakeFileID(Path, FixedTime()), Id);
  // The temporary path is part of the identifier, so the golden file cannot contain the real one
  // and has 32 zeros in its place. An MD5 in hex is also 32 characters long, so putting it in
  // moves no byte and the offsets in the cross-reference table stay right. The loop replaces each
  // occurrence; the table's own runs of ten zeros are too short to match.
  std::string Expected = ReadFileBytes(DataPath("pdf/empty-page.pdf"));
  const std::string Placeholder(32, '0');
  for (size_t At = Expected.find(Placeholder); At != std::string::npos;
       At = Expected.find(Placeholder))
    Expected.replace(At, 32, Id);
  EXPECT_EQ(Bytes, Expected);
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Path));
}

TEST(PdfDocument, XrefEntriesAreTwentyBytesAndPointAtTheirObjects) {
  TempDir Dir;
  const std::string Path = Dir.File("pages.pdf");
  const std::string Bytes = WritePdf(Path, {}, [](TPDFDocument& D) {
    D.AddPage();
    D.AddPage();
  });
  const size_t Xref = Bytes.find("\r\nxref\r\n") + 2;
  ASSERT_NE(Xref, std::string::npos);
  const size_t Start = Bytes.find("startxref\r\n");
  // "startxref" and its line end take 11 characters; the number behind them must be the offset of
  // the word xref itself.
  EXPECT_EQ(std::stoll(Bytes.substr(Start + 11)), int64_t(Xref));
  // "xref" and its line end take 6 bytes, so the search begins at "0 N" and ends at the first
  // entry.
  const size_t Entries = Bytes.find("\r\n", Xref + 6) + 2;  // after "0 N"
  // Starting one character later skips the 0, and stoi passes over the space to read N. N counts
  // entry 0 too, so the objects run from 1 to N - 1.
  const int Count = std::stoi(Bytes.substr(Xref + 7));
  EXPECT_EQ(Bytes.substr(Entries, 20), "0000000000 65535 f\r\n");
  for (int N = 1; N < Count; ++N) {
    const std::string Entry = Bytes.substr(Entries + size_t(N) * 20, 20);
    // An entry is a 10-digit offset, a space, a 5-digit generation, a space, a letter and CRLF: 10
    // + 1 + 5 + 1 + 1 + 2 = 20 bytes. Entry N can therefore be found by multiplication alone.
    ASSERT_EQ(Entry.substr(10), " 00000 n\r\n") << N;
    const size_t Offset = size_t(std::stoll(Entry.substr(0, 10)));
    // The compared length is the digits of N plus the 6 characters of " 0 obj", for example 8
    // bytes for "12 0 obj".
    EXPECT_EQ(Bytes.compare(Offset, std::to_string(N).size() + 6, std::to_string(N) + " 0 obj"), 0)
        << N;
  }
  // Two pages were added to the one that starting the document makes.
  EXPECT_NE(Bytes.find("/Count 3\r\n"), std::string::npos);
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Path));
}

TEST(PdfDocument, NumbersHandedOutButNeverWrittenAreListedFree) {
  TempDir Dir;
  const std::string Path = Dir.File("unused.pdf");
  int32_t Dropped = 0;
  const std::string Bytes = WritePdf(Path, {}, [&](TPDFDocument& D) {
    Dropped = D.NewObjectNumber();  // say an annotation that was removed again
    // A second unused number is needed to show that the free entries are chained and not merely
    // marked.
    D.NewObjectNumber();
  });
  const size_t Entries = Bytes.find("\r\nxref\r\n") + 8;
  const size_t First = Bytes.find("\r\n", Entries) + 2;
  // The free entries form a list that starts at entry 0, each giving the number of the next. If
  // Dropped were 5, entry 0 would name 5, entry 5 would name 6, and entry 6 would name 0, which
  // ends the list.
  EXPECT_EQ(Bytes.substr(First, 20), PadNumber(Dropped, 10) + " 65535 f\r\n");
  EXPECT_EQ(Bytes.substr(First + size_t(Dropped) * 20, 20),
            PadNumber(Dropped + 1, 10) + " 00001 f\r\n");
  EXPECT_EQ(Bytes.substr(First + size_t(Dropped + 1) * 20, 20), "0000000000 00001 f\r\n");
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Path));
}

TEST(PdfDocument, CatalogCarriesLayoutPreferencesAndMode) {
  TempDir Dir;
  const std::string Plain = WritePdf(Dir.File("a.pdf"));
  EXPECT_NE(Plain.find("<</Type /Catalog\r\n /Pages 1 0 R\r\n/PageLayout /SinglePage\r\n/PageMode "
                       "/UseNone\r\n>>"),
            std::string::npos);
  // With no preference set the dictionary is left out altogether, not written empty.
  EXPECT_EQ(Plain.find("/ViewerPreferences"), std::string::npos);
  const std::string Fit = WritePdf(Dir.File("b.pdf"), [](TPDFDocument& D) {
    D.SetViewerPreferences({vpFitWindow});
    D.SetPageLayout(plTwoColumnRight);
    D.SetPageMode(pmFullScreen);
  });
  EXPECT_NE(
      Fit.find("/PageLayout /TwoColumnRight\r\n/ViewerPreferences <<\r\n/FitWindow true\r\n>>\r\n"
               "/PageMode /FullScreen\r\n"),
      std::string::npos);
  // The preferences are written in a fixed order, whatever order they are given in: vpCenterWindow
  // comes first here and last in the file.
  const std::string All = WritePdf(Dir.File("c.pdf"), [](TPDFDocument& D) {
    D.SetViewerPreferences(
        {vpCenterWindow, vpHideToolBar, vpHideMenuBar, vpHideWindowUI, vpFitWindow});
  });
  EXPECT_NE(All.find("<<\r\n/HideToolbar true\r\n/HideMenubar true\r\n/HideWindowUI "
                     "true\r\n/FitWindow true\r\n"
                     "/CenterWindow true\r\n>>"),
            std::string::npos);
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Dir.File("b.pdf")));
  EXPECT_TRUE(QpdfAccepts(Dir.File("c.pdf")));
}

// Walks one document through its states: before the start, open, and cancelled. Each refused call
// must leave the document usable, since the following checks go on with the same object.
TEST(PdfDocument, LifeCycleRefusals) {
  TempDir Dir;
  TPDFDocument D;
  D.SetFileName(Dir.File("x.pdf"));
  EXPECT_EQ(MessageOf([&] { D.AddPage(); }), "Generation PDF file not activated");
  EXPECT_EQ(MessageOf([&] { D.FinishDocument(); }), "Generation PDF file not activated");
  EXPECT_EQ(MessageOf([&] { D.CancelDocument(); }), "Generation PDF file not activated");
  EXPECT_EQ(MessageOf([&] { D.GetPage(0); }), "Generation PDF file not activated");
  EXPECT_EQ(MessageOf([&] { D.GetCurrentPageIndex(); }), "Generation PDF file not activated");
  D.StartDocument();
  EXPECT_EQ(MessageOf([&] { D.StartDocument(); }), "Generation PDF file in progress");
  EXPECT_EQ(MessageOf([&] { D.SetFileName("other.pdf"); }), "Generation PDF file in progress");
  // The refused name has not replaced the old one.
  EXPECT_EQ(D.FileName(), Dir.File("x.pdf"));
  EXPECT_EQ(MessageOf([&] { D.SetOwnerPassword("a"); }), "Generation PDF file in progress");
  EXPECT_EQ(MessageOf([&] { D.SetUserPassword("a"); }), "Generation PDF file in progress");
  EXPECT_EQ(MessageOf([&] { D.SetProtectionEnabled(true); }), "Generation PDF file in progress");
  EXPECT_EQ(MessageOf([&] { D.SetProtectionOptions({coPrint}); }),
            "Generation PDF file in progress");
  EXPECT_EQ(MessageOf([&] { D.SetOnePass(true); }), "Generation PDF file in progress");
  // Unlike the other protection settings, the key length has a message of its own, and only a
  // different value is refused.
  EXPECT_EQ(MessageOf([&] { D.SetProtectionKeyLength(kl128); }), "Cannot change this value");
  D.SetProtectionKeyLength(kl40);  // the current value again is no change
  EXPECT_EQ(D.ProtectionKeyLength(), kl40);
  // Starting made page 0 only, so 1 is the first index out of range; after AddPage it is valid and
  // is the current page.
  EXPECT_EQ(MessageOf([&] { D.GetPage(1); }), "Out of range");
  EXPECT_EQ(MessageOf([&] { D.GetPage(-1); }), "Out of range");
  D.AddPage();
  EXPECT_EQ(D.GetCurrentPageIndex(), 1);
  EXPECT_EQ(&D.GetPage(1), D.CurrentPage());
  int32_t TooHigh = 99;
  EXPECT_EQ(MessageOf([&] { D.StartObject(TooHigh); }), "Out of range");
  D.CancelDocument();
  EXPECT_TRUE(D.Aborted());
  EXPECT_FALSE(D.Active());
}

TEST(PdfDocument, OnePassRefusesPageAccessAndStillWritesAValidFile) {
  TempDir Dir;
  TPDFDocument D;
  D.SetFileName(Dir.File("onepass.pdf"));
  D.SetOnePass(true);
  D.StartDocument();
  // Page 0 exists and is even the current page, yet access by index is refused; the document can
  // still be continued and finished afterwards.
  EXPECT_EQ(MessageOf([&] { D.GetPage(0); }), "Cannot access to page in One Pass mode");
  D.AddPage();
  D.FinishDocument();
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Dir.File("onepass.pdf")));
}

// A page's content is deflated on its own thread once the next page is added; what is written
// on the page after that still reaches the file, in its place.
TEST(PdfDocument, PageWrittenAfterTheNextWasAddedKeepsItsNewContent) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  TPDFDocument D;
  D.SetFileName(Dir.File("later.pdf"));
  D.SetCompression(ctFlate);
  D.StartDocument();
  D.CurrentPage()->AppendLine("% first page, first line");
  D.AddPage();
  D.CurrentPage()->AppendLine("% second page");
  // Page 0 is no longer current, so it is reached by index, which works only outside one-pass
  // mode.
  D.GetPage(0).AppendLine("% first page, written later");
  D.AddPage();
  D.FinishDocument();
  ASSERT_TRUE(QpdfAccepts(Dir.File("later.pdf")));
  // The page streams are compressed; qpdf writes a copy with plain streams in which the lines can
  // be searched for.
  const ToolResult Plain =
      RunTool({"qpdf", "--qdf", "--object-streams=disable", Dir.File("later.pdf"), Dir.File("plain.pdf")});
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Errors;
  const std::string Bytes = ReadFileBytes(Dir.File("plain.pdf"));
  const size_t First = Bytes.find("% first page, first line"), Later = Bytes.find("% first page, written later");
  ASSERT_NE(First, std::string::npos);
  ASSERT_NE(Later, std::string::npos);
  EXPECT_EQ(Bytes.find("\n", First), Later - 1);  // the next line of the same stream
  EXPECT_NE(Bytes.find("% second page"), std::string::npos);
}

// The 128-bit key raises the version to 1.4, and going back to 1.3 lowers the key to 40 bits, so
// the two settings never contradict each other here.
TEST(PdfDocument, VersionAndKeyLengthFollowEachOther) {
  TPDFDocument D;
  D.SetProtectionKeyLength(kl128);
  EXPECT_EQ(D.Version(), v14);
  D.SetVersion(v13);
  EXPECT_EQ(D.ProtectionKeyLength(), kl40);
}

// Version 1.3 set while a 128-bit document is open: that document keeps its key, the next one
// starts with the 40-bit key.
TEST(PdfDocument, VersionSetWhileOpenTakesEffectWithTheNextDocument) {
  TempDir Dir;
  TPDFDocument D;
  D.SetProtectionEnabled(true);
  D.SetProtectionKeyLength(kl128);
  D.SetFileName(Dir.File("first.pdf"));
  D.StartDocument();
  // An open document accepts a new version, whereas a new key length would be refused.
  D.SetVersion(v13);
  EXPECT_EQ(D.ProtectionKeyLength(), kl128);
  D.FinishDocument();
  // Revision 3 in the encryption dictionary goes with the 128-bit key; the second file must show
  // revision 2 for 40 bits.
  EXPECT_NE(ReadFileBytes(Dir.File("first.pdf")).find("/R 3\r\n"), std::string::npos);
  D.SetFileName(Dir.File("second.pdf"));
  // Protection is not enabled again: the setting carries over from the first document.
  D.StartDocument();
  EXPECT_EQ(D.ProtectionKeyLength(), kl40);
  D.FinishDocument();
  const std::string Second = ReadFileBytes(Dir.File("second.pdf"));
  EXPECT_EQ(Second.compare(0, 8, "%PDF-1.3"), 0);
  EXPECT_NE(Second.find("/V 1\r\n/R 2\r\n"), std::string::npos);
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(QpdfAccepts(Dir.File("first.pdf")));
  EXPECT_TRUE(QpdfAccepts(Dir.File("second.pdf")));
}

TEST(PdfDocument, CancelLeavesNoFileAndKeepsAnEarlierOne) {
  TempDir Dir;
  const std::string Path = Dir.File("cancel.pdf");
  TPDFDocument D;
  D.SetFileName(Path);
  D.StartDocument();
  D.CancelDocument();
  EXPECT_TRUE(D.Aborted());
  EXPECT_FALSE(mvx::FileExists(Path));
  WriteFileBytes(Path, "earlier");
  D.StartDocument();
  // Starting again clears the mark left by the earlier cancellation.
  EXPECT_FALSE(D.Aborted());
  D.CancelDocument();
  EXPECT_EQ(ReadFileBytes(Path), "earlier");
  // No temporary file is left beside it.
  int Files = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
    ++Files;
  // The one remaining entry is the earlier file itself.
  EXPECT_EQ(Files, 1);
}

TEST(PdfDocument, SecondDocumentStartsNumberingAgain) {
  TempDir Dir;
  TPDFDocument D;
  TImageBits Pixel;
  Pixel.Width = Pixel.Height = 1;
  Pixel.Pixels = {0xFF00FF00};
  D.SetFileName(Dir.File("one.pdf"));
  D.StartDocument();
  // The image and the extra page use up numbers in the first document; any carried over would
  // raise the numbers and the size checked in the second.
  D.AddImage(Pixel, 0);
  D.AddPage();
  D.FinishDocument();
  D.SetFileName(Dir.File("two.pdf"));
  D.StartDocument();
  EXPECT_EQ(D.Images().Count(), 0);
  EXPECT_EQ(D.CurrentPage()->ObjectNumber(), 2);
  D.FinishDocument();
  EXPECT_FALSE(D.Aborted());
  const std::string Second = ReadFileBytes(Dir.File("two.pdf"));
  // The size counts entry 0 as well, so 7 means objects 1 to 6.
  EXPECT_NE(Second.find("/Size 7\r\n"), std::string::npos);
}

TEST(PdfDocument, FailureWhileFinishingCancelsTheDocument) {
  TempDir Dir;
  TPDFDocument D;
  D.SetFileName(Dir.File("fail.pdf"));
  D.StartDocument();
  std::filesystem::remove_all(Dir.Path());  // the folder of the temporary file vanishes
  // The error must reach the caller, and the document must still end up closed and marked as
  // aborted.
  EXPECT_ANY_THROW(D.FinishDocument());
  EXPECT_TRUE(D.Aborted());
  EXPECT_FALSE(D.Active());
}

TEST(PdfDocument, StartDocumentPassesFileCreationErrorsThrough) {
  TPDFDocument D;
  D.SetFileName("/nonexistent-folder/x.pdf");
  EXPECT_THROW(D.StartDocument(), EFCreateError);
  EXPECT_FALSE(D.Active());
  // The failed start left the document inactive, so a new name is accepted and another start can
  // be tried on the same object.
  D.SetFileName("");
  EXPECT_THROW(D.StartDocument(), EFCreateError);
  EXPECT_FALSE(D.Active());
}

}  // namespace
