// The printer object: a job's states and errors, the fake printer's metrics and sheets, and
// QPrinter's PDF output with the page count, page size and title pdfinfo reports, and text that
// stays text there (embedded fonts, extractable in order).
#include "platform/printing/Printer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "platform/Color.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Printer, JobStatesAndErrors) {
  TMVFakePrinter P(100, 100, 850, 1100, 25, 30);
  EXPECT_FALSE(P.Printing());
  EXPECT_THROW(P.Canvas(), EPrinter);
  EXPECT_THROW(P.NewPage(), EPrinter);
  EXPECT_THROW(P.EndDoc(), EPrinter);
  P.Abort();  // nothing to abort
  EXPECT_FALSE(P.Aborted());

  P.SetTitle("one");
  P.BeginDoc();
  EXPECT_TRUE(P.Printing());
  // BeginDoc opens the first page itself, so one NewPage makes two sheets. The refused second
  // BeginDoc leaves the running job as it was.
  EXPECT_EQ(P.PageNumber(), 1);
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  P.NewPage();
  EXPECT_EQ(P.PageNumber(), 2);
  P.EndDoc();
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.PageNumber(), 0);
  ASSERT_EQ(P.Sheets.size(), 2u);
  EXPECT_EQ(P.Sheets[0].Title, "one");

  // An aborted job leaves no sheets and says so until the next job starts.
  P.BeginDoc();
  P.NewPage();
  P.Abort();
  EXPECT_TRUE(P.Aborted());
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.Sheets.size(), 2u);
  EXPECT_EQ(P.JobsAborted, 1);
  P.BeginDoc();
  EXPECT_FALSE(P.Aborted());
  P.EndDoc();
  EXPECT_EQ(P.Sheets.size(), 3u);
  // Three jobs began; the aborted one is counted in JobsAborted and left out here.
  EXPECT_EQ(P.JobsEnded, 2);

  P.SetCopies(0);
  EXPECT_EQ(P.Copies(), 1);
}

TEST(Printer, FakeMetricsReachItsCanvasesAndSheetsKeepWhatWasDrawn) {
  // The arguments are the resolution across and down, the sheet, the unprintable offsets and then
  // the printable area. The area given here is not what the offsets would yield, 2550 - 2 * 50 =
  // 2450, and unequal values for the two axes would expose a swap.
  TMVFakePrinter P(300, 200, 2550, 2200, 50, 40, 2400, 2100);
  const TDeviceCaps Caps = P.DeviceCaps();
  EXPECT_EQ(P.PageWidth(), 2400);
  EXPECT_EQ(P.PageHeight(), 2100);
  EXPECT_EQ(Caps.PhysicalOffsetX, 50);
  EXPECT_EQ(Caps.PhysicalOffsetY, 40);
  auto Info = P.CreateInfoCanvas();
  EXPECT_EQ(Info->GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(Info->GetDeviceCaps(LOGPIXELSY), 200);
  EXPECT_EQ(Info->GetDeviceCaps(PHYSICALWIDTH), 2550);
  EXPECT_EQ(Info->GetDeviceCaps(PHYSICALOFFSETY), 40);
  EXPECT_EQ(Info->GetDeviceCaps(HORZRES), 2400);
  EXPECT_EQ(Info->GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

  // Without a printable area the offset is taken off both sides: 120 - 2 * 10 = 100 and 100 - 2 *
  // 10 = 80.
  TMVFakePrinter Small(96, 96, 120, 100, 10, 10);
  EXPECT_EQ(Small.PageWidth(), 100);
  EXPECT_EQ(Small.PageHeight(), 80);
  Small.KeepImages = true;
  Small.BeginDoc();
  EXPECT_EQ(Small.Canvas().GetDeviceCaps(HORZRES), 100);
  Small.Canvas().Brush().SetColor(clBlack);
  Small.Canvas().FillRect(TRect{0, 0, 10, 10});
  Small.NewPage();
  Small.Canvas().Brush().SetColor(clBlack);
  Small.Canvas().FillRect(TRect{90, 70, 100, 80});
  Small.EndDoc();
  ASSERT_EQ(Small.Sheets.size(), 2u);
  const QImage& First = *Small.Sheets[0].Image;
  const QImage& Second = *Small.Sheets[1].Image;
  EXPECT_EQ(First.size(), QSize(100, 80));
  EXPECT_EQ(qGray(First.pixel(5, 5)), 0);
  // The corner the other page painted must be white here, which shows that the sheets do not share
  // one picture.
  EXPECT_EQ(qGray(First.pixel(95, 75)), 255);
  EXPECT_EQ(qGray(Second.pixel(5, 5)), 255);
  EXPECT_EQ(qGray(Second.pixel(95, 75)), 0);
}

// The value of a "Name:  value" line of pdfinfo's report.
std::string InfoField(const std::string& Report, const std::string& Name) {
  // Name goes into the pattern as it is, so it must hold no regex special characters. The value
  // runs to the end of the line; a missing field gives an empty string.
  std::smatch M;
  if (std::regex_search(Report, M, std::regex(Name + ":\\s*([^\\n]*)")))
    return M[1];
  return {};
}

TEST(Printer, QtPrinterWritesThePagesToPDF) {
  MVX_REQUIRE_TOOL("pdfinfo");
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("job.pdf");
  TMVQtPrinter P;
  P.SetOutputFileName(File);
  P.SetPageSize(210, 297, false);
  P.SetUnprintableMargins(5, 5, 5, 5);
  P.SetResolution(300);
  const TDeviceCaps Caps = P.DeviceCaps();
  EXPECT_EQ(Caps.PixelsPerInchX, 300);
  // 210 mm at 300 dots an inch is 210 / 25.4 * 300 = 2480 dots, 297 mm is 3508 and a 5 mm margin
  // 59. The printable width allows 2 because both margins may round.
  EXPECT_NEAR(Caps.PhysicalWidth, 2480, 1);
  EXPECT_NEAR(Caps.PhysicalHeight, 3508, 1);
  EXPECT_NEAR(Caps.PhysicalOffsetX, 59, 1);
  EXPECT_NEAR(Caps.Width, 2480 - 2 * 59, 2);

  P.SetTitle("three sheets");
  P.BeginDoc();
  for (int Page = 1; Page <= 3; ++Page) {
    // BeginDoc has already opened page 1; a NewPage there would give four sheets.
    if (Page > 1)
      P.NewPage();
    TCanvas& C = P.Canvas();
    C.Font().SetName("Liberation Sans");
    C.Font().SetSize(12);
    C.TextOut(100, 100, "sheet number " + std::to_string(Page));
  }
  P.EndDoc();

  const auto Info = mvx::test::RunTool({"pdfinfo", File});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Errors;
  EXPECT_EQ(InfoField(Info.Output, "Pages"), "3");
  // pdfinfo gives points, 72 to the inch: 210 mm is about 595 and 297 mm about 842.
  EXPECT_NE(InfoField(Info.Output, "Page size").find("595"), std::string::npos) << Info.Output;
  EXPECT_NE(InfoField(Info.Output, "Page size").find("842"), std::string::npos) << Info.Output;
  EXPECT_EQ(InfoField(Info.Output, "Title"), "three sheets");
}

TEST(Printer, QtPrinterKeepsTheTextWithEmbeddedFonts) {
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("pdftotext");
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("text.pdf");
  TMVQtPrinter P;
  P.SetOutputFileName(File);
  P.SetPageSize(210, 297, false);
  P.SetUnprintableMargins(5, 5, 5, 5);
  P.SetResolution(300);
  P.BeginDoc();
  TCanvas& C = P.Canvas();
  C.Font().SetName("Liberation Sans");
  C.Font().SetSize(12);
  C.TextOut(100, 100, "Quartz glyphs stay text");
  C.Font().SetName("Liberation Serif");
  C.Font().SetStyle({fsBold});
  C.TextOut(100, 300, "second line bold");
  P.EndDoc();

  // Every font is listed and embedded.
  const auto Fonts = mvx::test::RunTool({"pdffonts", File});
  ASSERT_EQ(Fonts.ExitCode, 0) << Fonts.Errors;
  std::vector<std::string> Rows;
  std::istringstream Lines(Fonts.Output);
  // Drops the two heading lines, the column names and the dashes, leaving a row for each font.
  for (std::string Line; std::getline(Lines, Line);)
    if (!Line.empty() && Line.rfind("name", 0) != 0 && Line.rfind("---", 0) != 0)
      Rows.push_back(Line);
  ASSERT_EQ(Rows.size(), 2u) << Fonts.Output;
  for (const std::string& Row : Rows) {
    std::smatch M;
    // The three yes/no columns in a row are embedded, subset and Unicode map. Matching them
    // together finds them whatever the width of the name and type before them, and the first tells
    // whether the font is embedded.
    ASSERT_TRUE(std::regex_search(Row, M, std::regex("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s"))) << Row;
    EXPECT_EQ(M[1], "yes") << "not embedded: " << Row;
  }
  EXPECT_NE(Fonts.Output.find("LiberationSans"), std::string::npos) << Fonts.Output;
  EXPECT_NE(Fonts.Output.find("LiberationSerif-Bold"), std::string::npos) << Fonts.Output;

  // The text comes back, line by line in the order drawn.
  const auto Text = mvx::test::RunTool({"pdftotext", "-layout", File, "-"});
  ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
  const size_t First = Text.Output.find("Quartz glyphs stay text");
  const size_t Second = Text.Output.find("second line bold");
  // Both searches must succeed before the comparison: npos is the largest size_t, so a missing
  // second line would pass as coming later.
  ASSERT_NE(First, std::string::npos) << Text.Output;
  ASSERT_NE(Second, std::string::npos) << Text.Output;
  EXPECT_LT(First, Second);
}

TEST(Printer, QtPrinterLandscapeAndAbort) {
  mvx::test::TempDir Dir;
  TMVQtPrinter P;
  P.SetOutputFileName(Dir.File("landscape.pdf"));
  P.SetPageSize(210, 297, true);
  P.SetUnprintableMargins(0, 0, 0, 0);
  P.SetResolution(100);
  const TDeviceCaps Caps = P.DeviceCaps();
  // Landscape swaps the sides: 297 mm at 100 dots an inch is 1169 across, 210 mm is 827 down.
  EXPECT_NEAR(Caps.PhysicalWidth, 1169, 1);
  EXPECT_NEAR(Caps.PhysicalHeight, 827, 1);
  EXPECT_EQ(Caps.PhysicalOffsetX, 0);
  P.BeginDoc();
  P.Canvas().TextOut(10, 10, "x");
  P.Abort();
  EXPECT_TRUE(P.Aborted());
  EXPECT_FALSE(P.Printing());
}

// Turning the page and choosing a form, on both printers: the sheet, the printable area and
// the form's name follow; a form the device does not offer changes nothing.
TEST(Printer, OrientationAndPaperForms) {
  mvx::test::TempDir Dir;
  TMVQtPrinter Qt;
  Qt.SetOutputFileName(Dir.File("forms.pdf"));
  Qt.SetPageSize(210, 297, false);
  Qt.SetUnprintableMargins(5, 5, 5, 5);
  Qt.SetResolution(100);
  // The same A4 sheet in dots at 100 to the inch, so one set of expected numbers serves both
  // printers; 20 dots are about 5 mm.
  TMVFakePrinter Fake(100, 100, 827, 1169, 20, 20);
  Fake.Forms = {{"A4", 827, 1169}, {"Letter", 850, 1100}};
  for (TPrinter* P : std::initializer_list<TPrinter*>{&Qt, &Fake}) {
    SCOPED_TRACE(P == &Qt ? "QPrinter" : "fake");
    EXPECT_TRUE(P->Installed());
    EXPECT_FALSE(P->Landscape());
    // Qt names it "Letter / ANSI A".
    const std::vector<std::string> Forms = P->PaperForms();
    const auto LetterForm = std::find_if(Forms.begin(), Forms.end(), [](const std::string& Name) {
      return Name.rfind("Letter", 0) == 0;
    });
    ASSERT_NE(LetterForm, Forms.end());
    const std::string Letter = *LetterForm;
    ASSERT_TRUE(P->SetPaperForm("A4"));
    EXPECT_EQ(P->PaperForm(), "A4");
    const TDeviceCaps Portrait = P->DeviceCaps();
    P->SetLandscape(true);
    EXPECT_TRUE(P->Landscape());
    const TDeviceCaps Turned = P->DeviceCaps();
    EXPECT_EQ(Turned.PhysicalWidth, Portrait.PhysicalHeight);
    EXPECT_EQ(Turned.PhysicalHeight, Portrait.PhysicalWidth);
    EXPECT_EQ(Turned.Width, Portrait.Height);
    EXPECT_EQ(Turned.Height, Portrait.Width);
    // Letter in landscape: 11 x 8.5 inches, the unprintable strips as they were.
    ASSERT_TRUE(P->SetPaperForm(Letter));
    EXPECT_EQ(P->PaperForm(), Letter);
    const TDeviceCaps Sheet = P->DeviceCaps();
    EXPECT_NEAR(Sheet.PhysicalWidth, 1100, 1);
    EXPECT_NEAR(Sheet.PhysicalHeight, 850, 1);
    // The strips are compared by their sum, sheet minus printable area: for the fake 1169 - 1129 =
    // 40 before and 1100 - 1060 = 40 after.
    EXPECT_EQ(Sheet.PhysicalWidth - Sheet.Width, Turned.PhysicalWidth - Turned.Width);
    EXPECT_FALSE(P->SetPaperForm("No Such Form"));
    EXPECT_EQ(P->PaperForm(), Letter);
  }
  Fake.IsInstalled = false;
  EXPECT_FALSE(Fake.Installed());
}

// A fake device that fails at a sheet raises the failure there; the job can be aborted and
// the next one runs.
TEST(Printer, FakePrinterFailsAtTheSheetAsked) {
  // FailAtSheet counts from 1, and SheetsBeforeFailure is the value of Started when the exception
  // comes. At 1 BeginDoc itself throws and Started is still 0; at 3 the sheets of BeginDoc and the
  // first NewPage succeed and the second NewPage throws with Started at 2.
  struct TCase {
    int FailAtSheet;
    int SheetsBeforeFailure;
  };
  for (const TCase Case : {TCase{1, 0}, TCase{3, 2}}) {
    SCOPED_TRACE(Case.FailAtSheet);
    TMVFakePrinter P(100, 100, 850, 1100, 0, 0);
    P.FailAtSheet = Case.FailAtSheet;
    int Started = 0;
    try {
      P.BeginDoc();
      for (Started = 1; Started < 4; ++Started)
        P.NewPage();
      P.EndDoc();
      ADD_FAILURE() << "no failure";
    } catch (const EPrinter& Error) {
      EXPECT_EQ(Error.Message(), "The printer is out of paper");
    }
    EXPECT_EQ(Started, Case.SheetsBeforeFailure);
    P.Abort();
    // A job that failed in BeginDoc never started, so Abort has nothing to count; one that failed
    // at sheet 3 is still open and counts once.
    EXPECT_EQ(P.JobsAborted, Case.FailAtSheet > 1 ? 1 : 0);
    EXPECT_TRUE(P.Sheets.empty());
    // Zero turns the failure off, and the same printer object can then run a new job.
    P.FailAtSheet = 0;
    P.BeginDoc();
    P.EndDoc();
    EXPECT_EQ(P.Sheets.size(), 1u);
  }
}

}  // namespace
