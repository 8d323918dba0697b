// What the main window gives the engine's writers: the HTML, text and RTF forms of embedded
// form fields (numbered across exports, their texts escaped), and the RTF document's margins
// and paper width in twips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "WindowFixture.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/PrintComponent.h"
#include "platform/controls/FormControls.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// One text with each of the characters the HTML writer has to escape: the double quote, both angle
// brackets and the ampersand.
const std::u16string Tricky = u"say \"hi\" <b> & more";

std::unique_ptr<TFormControl> Edit(const std::u16string& Text) {
  auto Control = std::make_unique<TEdit>();
  Control->SetText(Text);
  return Control;
}

// Takes the lines by value and moves them on; an empty list makes a memo with no lines.
std::unique_ptr<TFormControl> Memo(std::vector<WideString> Lines) {
  auto Control = std::make_unique<TMemo>();
  Control->SetLines(std::move(Lines));
  return Control;
}

std::unique_ptr<TFormControl> Check(bool Checked) {
  auto Control = std::make_unique<TcxCheckBox>();
  Control->SetChecked(Checked);
  return Control;
}

std::unique_ptr<TFormControl> Combo(std::vector<WideString> Items, const std::u16string& Text) {
  auto Control = std::make_unique<TComboBox>();
  Control->SetItems(std::move(Items));
  Control->SetText(Text);
  return Control;
}

// The name goes both to the control and to its item in the document. SetName has to come before
// the move, after which Control is empty. ASSERT_TRUE returns from this function only, so after a
// refused insertion the calling test goes on with the failure recorded.
void Place(TWindow& W, std::unique_ptr<TFormControl> Control, const char* Name) {
  Control->SetName(Name);
  ASSERT_TRUE(W.Editor().InsertControl(Name, std::make_unique<TMVFormControl>(std::move(Control)),
                                       mvvaBaseline));
}

// EXPECT_TRUE, since a fatal assertion needs a function that returns nothing; after a failed
// export the file is read all the same.
std::string ExportHTML(TWindow& W, const std::string& File) {
  EXPECT_TRUE(W.Editor().SaveHTML(File, "Form", "img", 0));
  return ReadFileBytes(File);
}

TEST(FormFieldsHTML, EachKindIsWrittenAsItsFormElement) {
  struct TCase {
    const char* Name;
    // A maker and not a ready control: the table is const and Place takes the control over, so one
    // held here could not be moved out.
    std::function<std::unique_ptr<TFormControl>()> Make;
    const char* Html;
  };
  const TCase Cases[] = {
      {"an edit field", [] { return Edit(Tricky); },
       "<INPUT type=\"text\" name=\"textfield1\" value=\"say &quot;hi&quot; &lt;b&gt; &amp; "
       "more\">"},
      {"a memo of a 75-character line",
       [] {
         // The longer line sets the columns, 75, while the rows stay at 1 for two lines. With no
         // lines, as in the next case, the columns are 60. Only the opening tag is compared here,
         // not the memo's text.
         return Memo({std::u16string(75, u'x'), u"short & <sweet>"});
       },
       "<textarea name=\"textbox1\" cols=\"75\" rows=\"1\" wrap=\"VIRTUAL\">"},
      {"an empty memo", [] { return Memo({}); },
       "<textarea name=\"textbox1\" cols=\"60\" rows=\"1\" wrap=\"VIRTUAL\"></textarea>"},
      {"a ticked check box", [] { return Check(true); },
       "<input type=\"checkbox\" name=\"checkbox1\" value=\"checkbox\" checked>"},
      {"a clear check box", [] { return Check(false); },
       "<input type=\"checkbox\" name=\"checkbox1\" value=\"checkbox\">"},
      {"a combo box",
       [] {
         // The box shows the first item, yet neither option is expected to carry a mark for it.
         // The second item holds the characters that need escaping.
         return Combo({u"one", u"a < b & \"c\""}, u"one");
       },
       "<select name=\"select1\">\r\n<option>one</option>\r\n<option>a &lt; b &amp; "
       "&quot;c&quot;</option>\r\n</select>"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new window for each case starts the counters again, which is why the expected names end in
    // 1.
    TWindowHome Home;
    TWindow W;
    Place(W, Case.Make(), "Field1");
    const std::string Page = ExportHTML(W, Home.Home.File("form.html"));
    EXPECT_NE(Page.find(Case.Html), std::string::npos) << Page;
  }
}

TEST(FormFieldsHTML, TheCountersGoOnFromOneExportToTheNext) {
  TWindowHome Home;
  TWindow W;
  Place(W, Edit(u"a"), "TextField1");
  Place(W, Edit(u"b"), "TextField2");
  Place(W, Check(false), "CheckBox1");
  const std::string First = ExportHTML(W, Home.Home.File("one.html"));
  EXPECT_NE(First.find("name=\"textfield1\" value=\"a\""), std::string::npos) << First;
  EXPECT_NE(First.find("name=\"textfield2\" value=\"b\""), std::string::npos) << First;
  EXPECT_NE(First.find("name=\"checkbox1\""), std::string::npos) << First;
  // The same document once more: its fields take the numbers after those of the first export, 3
  // and 4 for the text fields and 2 for the check box.
  const std::string Second = ExportHTML(W, Home.Home.File("two.html"));
  EXPECT_NE(Second.find("name=\"textfield3\" value=\"a\""), std::string::npos) << Second;
  EXPECT_NE(Second.find("name=\"checkbox2\""), std::string::npos) << Second;
  // Each counter holds the last number given out: two text fields written twice make 4, one check
  // box written twice makes 2, and kinds the document does not have stay at 0.
  EXPECT_EQ(W->FTextFieldCount, 4);
  EXPECT_EQ(W->FCheckBoxCount, 2);
  EXPECT_EQ(W->FComboBoxCount, 0);
  EXPECT_EQ(W->FMemoCount, 0);
}

TEST(FormFieldsHTML, APageOfEveryKindWithMarkupInItsTextsIsAcceptedByTidy) {
  MVX_REQUIRE_TOOL("tidy");
  TWindowHome Home;
  TWindow W;
  W.Type("Form: ");
  Place(W, Edit(Tricky), "TextField1");
  Place(W, Memo({Tricky, u"& last"}), "Memo1");
  Place(W, Check(true), "CheckBox1");
  Place(W, Combo({Tricky, u"<plain>"}, Tricky), "ComboBox1");
  const std::string File = Home.Home.File("form.html");
  const std::string Page = ExportHTML(W, File);
  const ToolResult Tidy = RunTool({"tidy", "-errors", "-q", File});
  // tidy exits with 1 when it has only warnings and with 2 when it has errors, so warnings are let
  // through.
  EXPECT_LT(Tidy.ExitCode, 2) << Tidy.Errors << Page;
  EXPECT_EQ(Tidy.Errors.find("Error"), std::string::npos) << Tidy.Errors;
  // What the browser sees as the texts is what the fields hold.
  EXPECT_EQ(Page.find("\"hi\""), std::string::npos) << "no bare quote inside a value";
  // This holds as long as the page's own markup has no bold tag; the typed text is plain.
  EXPECT_EQ(Page.find("<b>"), std::string::npos) << "no markup from a field's text";
  // An escaped ampersand is followed by a letter, so one with a blank after it comes unescaped
  // from Tricky or from the memo's last line.
  EXPECT_EQ(Page.find("& "), std::string::npos) << "no bare ampersand";
}

TEST(FormFieldsHTML, TextAndRTFShowEachFieldsStateInParentheses) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TFormControl>()> Make;
    const char* Text;  // in the text file
    const char* RTF;   // in the RTF file
  };
  // The typed x is followed by a blank and the state: True or False for a check box, the text for
  // an edit field or a combo box, the class name for a button. Braces and backslashes are RTF
  // syntax, so each gets a backslash before it there, while the text file has them as they are.
  const TCase Cases[] = {
      {"a ticked check box", [] { return Check(true); }, "x (True)", "x (True)"},
      {"a clear check box", [] { return Check(false); }, "x (False)", "x (False)"},
      {"an edit field", [] { return Edit(u"a {b} \\c"); }, "x (a {b} \\c)", "x (a \\{b\\} \\\\c)"},
      {"a combo box",
       [] {
         return Combo({u"one", u"two"}, u"two");
       },
       "x (two)", "x (two)"},
      {"a button", [] { return std::make_unique<TButton>(); }, "x (TButton)", "x (TButton)"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("x");
    Place(W, Case.Make(), "Field1");
    const std::string Text = Home.Home.File("form.txt"), Rich = Home.Home.File("form.rtf");
    ASSERT_TRUE(W.Editor().SaveText(Text, 80));
    ASSERT_TRUE(W.Editor().SaveRTF(Rich, false));
    EXPECT_NE(ReadFileBytes(Text).find(Case.Text), std::string::npos) << ReadFileBytes(Text);
    EXPECT_NE(ReadFileBytes(Rich).find(Case.RTF), std::string::npos) << ReadFileBytes(Rich);
  }
}

// --- The RTF document's page -------------------------------------------------------------

TEST(FormFieldsHTML, RTFMarginsAreTheMillimetresInTwips) {
  struct TCase {
    int Left, Top, Right, Bottom;
    int TextWidth;  // the editor's narrowest text in pixels; 0: none set
    const char* Code;
  };
  // A millimetre is 1440 / 25.4 twips, and the result is rounded, not cut off: 19 mm are 1077.2
  // and become 1077, 25 mm are 1417.3 and become 1417, 20 mm are 1133.9 and become 1134, 1 mm is
  // 56.7 and becomes 57.
  const TCase Cases[] = {
      {19, 19, 19, 25, 300, "\\margl1077\\margt1077\\margr1077\\margb1417"},
      {20, 10, 0, 1, 0, "\\margl1134\\margt567\\margr0\\margb57"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Code);
    TWindowHome Home;
    TWindow W;
    W.Type("page");
    TMVPrint& Print = W->Print();
    Print.LeftMarginMM = Case.Left;
    Print.TopMarginMM = Case.Top;
    Print.RightMarginMM = Case.Right;
    Print.BottomMarginMM = Case.Bottom;
    W.Editor().SetMinTextWidth(Case.TextWidth);
    const std::string File = Home.Home.File("page.rtf");
    ASSERT_TRUE(W.Editor().SaveRTF(File, false));
    // Found keeps iterators into Bytes, so the string must stay alive and unchanged while the
    // matches are read.
    const std::string Bytes = ReadFileBytes(File);
    std::smatch Found;
    // Group 1 is the paper width and group 2 the whole run of margins; the pattern wants them next
    // to each other in this order.
    ASSERT_TRUE(std::regex_search(
        Bytes, Found, std::regex(R"(\\paperw(\d+)(\\margl\d+\\margt\d+\\margr\d+\\margb\d+))")))
        << Bytes.substr(0, 400);
    EXPECT_EQ(Found[2].str(), Case.Code);
    // Six characters, the backslash and "margl", are skipped; stoi then stops at the next
    // backslash.
    const int Left = std::stoi(Found[2].str().substr(6));
    const int Right = std::stoi(Found[2].str().substr(Found[2].str().find("margr") + 5));
    // With a text width the paper is made to fit it: 1077 + 1077 + 300 * 15 = 6654 twips. Without
    // one the margins do not count, and the width is 794 * 15 = 11910.
    if (Case.TextWidth > 0)
      EXPECT_EQ(std::stoi(Found[1].str()), Left + Right + Case.TextWidth * 15)
          << "15 twips a pixel";
    else
      EXPECT_EQ(std::stoi(Found[1].str()), 794 * 15) << "the printer's paper, 96 pixels an inch";
  }
}

TEST(FormFieldsHTML, LibreOfficeReadsTheRTFMargins) {
  MVX_REQUIRE_TOOL("soffice");
  TWindowHome Home;
  TWindow W;
  W.Type("page");
  TMVPrint& Print = W->Print();
  Print.LeftMarginMM = 19;
  Print.TopMarginMM = 19;
  Print.RightMarginMM = 19;
  Print.BottomMarginMM = 25;
  const std::string File = Home.Home.File("page.rtf");
  ASSERT_TRUE(W.Editor().SaveRTF(File, false));
  // soffice keeps its profile in HOME, which must be writable.
  const ToolResult Office = RunTool({"env", "HOME=" + Home.Home.Path(), "soffice", "--headless",
                                     "--convert-to", "fodt", "--outdir", Home.Home.Path(), File},
                                    {}, 300);
  // Without a converted file there is nothing to measure, so the test is skipped, not failed.
  if (!fs::exists(Home.Home.File("page.fodt")))
    GTEST_SKIP() << "soffice made no flat text: " << Office.Output << Office.Errors;
  const std::string Flat = ReadFileBytes(Home.Home.File("page.fodt"));
  std::smatch Page;
  // Takes the first page layout that states a width; excluding the closing bracket keeps the match
  // inside one tag.
  ASSERT_TRUE(std::regex_search(
      Flat, Page, std::regex("<style:page-layout-properties[^>]*fo:page-width[^>]*>")));
  const std::string Properties = Page.str();
  const std::pair<const char*, double> Margins[] = {
      {"left", 19}, {"top", 19}, {"right", 19}, {"bottom", 25}};
  for (const auto& [Side, Millimetres] : Margins) {
    SCOPED_TRACE(Side);
    std::smatch Value;
    ASSERT_TRUE(std::regex_search(
        Properties, Value,
        std::regex(std::string("fo:margin-") + Side + "=\"([0-9.]+)(in|cm|mm)\"")))
        << Properties;
    const double Number = std::stod(Value[1].str());
    // Brings the three units the pattern lets through to millimetres, so the check does not depend
    // on the unit soffice writes for the margins.
    const double Read = Value[2] == "in" ? Number * 25.4 : Value[2] == "cm" ? Number * 10 : Number;
    // The tolerance covers the rounding to whole twips: 1077 twips are 18.997 mm.
    EXPECT_NEAR(Read, Millimetres, 0.05);
  }
  std::smatch Width;
  ASSERT_TRUE(std::regex_search(Properties, Width, std::regex("fo:page-width=\"([0-9.]+)in\"")));
  // The 11910 twips of the printer's paper are 8.271 inches, or 210.1 mm.
  EXPECT_NEAR(std::stod(Width[1].str()) * 25.4, 210, 0.5) << "the printer's A4 paper";
}

}  // namespace
}  // namespace mvx::test
