// The page margins of the Layout tab in an RTF file saved from the main window: the twips
// written, and the margins LibreOffice reads from them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>

#include <cmath>
#include <regex>

#include "engine/layout/PrintComponent.h"
#include "tests/app/saveopen/SaveOpenFixture.h"

namespace mvx::test {
namespace {

// A length of an OpenDocument attribute ("1.9cm", "0.748in", "19mm", "54pt") in millimetres;
// NaN when there is none.
double Millimetres(const std::string& Xml, const std::string& Attribute) {
  const std::regex Pattern(Attribute + "=\"([0-9.]+)(cm|mm|in|pt)\"");
  std::smatch Match;
  if (!std::regex_search(Xml, Match, Pattern))
    return std::nan("");
  const double Value = std::stod(Match[1]);
  const std::string Unit = Match[2];
  return Unit == "cm"   ? Value * 10
         : Unit == "mm" ? Value
         : Unit == "in" ? Value * 25.4
                        : Value * 25.4 / 72;
}

TEST(RTFMargins, MillimetresBecomeTwipsThatLibreOfficeReadsBack) {
  struct TCase {
    int Left, Top, Right, Bottom;  // millimetres
    int LeftTw, TopTw, RightTw, BottomTw;
    bool NewDocument;  // the margins a new document has
  };
  const TCase Cases[] = {
      {19, 19, 19, 25, 1077, 1077, 1077, 1417, true},
      {12, 15, 18, 30, 680, 850, 1020, 1701, false},
  };
  bool NoOffice = false;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Left) + "," + std::to_string(Case.Top) + "," +
                 std::to_string(Case.Right) + "," + std::to_string(Case.Bottom) + " mm");
    TWindowHome Home;
    TRealWindow W;
    if (!Case.NewDocument) {
      W->DisplayFormat->setCurrentIndex(1);  // millimetres in the spin boxes
      W->prLeft->setValue(Case.Left);
      W->prTop->setValue(Case.Top);
      W->prRight->setValue(Case.Right);
      W->prBottom->setValue(Case.Bottom);
    }
    ASSERT_EQ(W->Print().LeftMarginMM, Case.Left);
    ASSERT_EQ(W->Print().TopMarginMM, Case.Top);
    ASSERT_EQ(W->Print().RightMarginMM, Case.Right);
    ASSERT_EQ(W->Print().BottomMarginMM, Case.Bottom);
    W.Type("Margins of the page.");
    ASSERT_TRUE(SaveAsThroughTheWindow(W, {"", 2, "margins.rtf"}));
    const std::string File = W->FDocumentFolder + "margins.rtf";
    ASSERT_EQ(W->FSavedFileName, File);
    const std::string Rtf = ReadFileBytes(File);

    std::smatch Match;
    ASSERT_TRUE(std::regex_search(
        Rtf, Match, std::regex(R"(\\paperw(\d+)\\margl(\d+)\\margt(\d+)\\margr(\d+)\\margb(\d+))")))
        << Rtf.substr(0, 400);
    EXPECT_EQ(std::stoi(Match[2]), Case.LeftTw);
    EXPECT_EQ(std::stoi(Match[3]), Case.TopTw);
    EXPECT_EQ(std::stoi(Match[4]), Case.RightTw);
    EXPECT_EQ(std::stoi(Match[5]), Case.BottomTw);
    // The editor sets no narrowest text: the paper is the printer's, 794 pixels at 96 dpi.
    ASSERT_EQ(W.Editor().MinTextWidth(), 0);
    const int PaperTw = 794 * 15;
    EXPECT_EQ(std::stoi(Match[1]), PaperTw) << "the printer's A4 paper";
    size_t Sets = 0;
    for (size_t At = Rtf.find("\\margl"); At != std::string::npos; At = Rtf.find("\\margl", At + 1))
      ++Sets;
    EXPECT_EQ(Sets, 1u) << "one set of margins";

    if (FindTool("soffice").empty()) {
      NoOffice = true;
      continue;
    }
    TempDir Scratch;
    // LibreOffice keeps its profile in HOME, which must be writable.
    const ToolResult Run = RunTool({"env", "HOME=" + Scratch.Path(), "soffice", "--headless",
                                    "--convert-to", "fodt", "--outdir", Scratch.Path(), File});
    const std::string Flat = Scratch.File("margins.fodt");
    ASSERT_TRUE(std::filesystem::exists(Flat)) << Run.Output << Run.Errors;
    const std::string Xml = ReadFileBytes(Flat);
    // The page layout of the standard master page.
    std::smatch Master;
    ASSERT_TRUE(std::regex_search(
        Xml, Master,
        std::regex(
            "<style:master-page style:name=\"Standard\" style:page-layout-name=\"([^\"]+)\"")));
    const size_t Layout = Xml.find("<style:page-layout style:name=\"" + Master[1].str() + "\"");
    ASSERT_NE(Layout, std::string::npos);
    const size_t Page = Xml.find("<style:page-layout-properties", Layout);
    ASSERT_NE(Page, std::string::npos);
    const std::string Properties = Xml.substr(Page, Xml.find('>', Page) - Page);
    const double Twip = 25.4 / 1440;
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-left"), Case.LeftTw * Twip, 0.05) << Properties;
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-top"), Case.TopTw * Twip, 0.05) << Properties;
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-right"), Case.RightTw * Twip, 0.05)
        << Properties;
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-bottom"), Case.BottomTw * Twip, 0.05)
        << Properties;
    // LibreOffice takes the paper size nearest to the width (A4, 210 mm).
    EXPECT_NEAR(Millimetres(Properties, "fo:page-width"), PaperTw * Twip, 0.1) << Properties;
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-left"), Case.Left, 0.05);
    EXPECT_NEAR(Millimetres(Properties, "fo:margin-bottom"), Case.Bottom, 0.05);
  }
  if (NoOffice)
    GTEST_SKIP() << "'soffice' is not installed: what LibreOffice reads was not checked";
}

}  // namespace
}  // namespace mvx::test
