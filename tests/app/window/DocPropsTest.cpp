// The document's property lines as the window writes them before a save and applies them after
// an open or a new document: the page set-up of the "Layout" tab, the print margins and the
// PDF subject.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDoubleSpinBox>

#include "engine/layout/PrintComponent.h"
#include "platform/StringList.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// Everything the lines carry, as the window shows it.
struct TPageSetup {
  std::string Header, Footer, Subject;
  // Indexes of the alignment boxes; as the tests show, 0 is left, 1 right and 2 centred.
  int HeaderAlign, FooterAlign;
  bool HeaderFP, FooterFP;
  // Whole millimetres, whatever unit the spin boxes show.
  int Left, Top, Right, Bottom;
  std::string HeaderFont, FooterFont;
  int HPrintType, FPrintType;
  // A new field is compared without further work, but it must also be added to Shown, to the
  // output below and, in the right place, to the braced lists.
  bool operator==(const TPageSetup&) const = default;
};

// GoogleTest finds this through the namespace of TPageSetup and prints both set-ups with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& Out, const TPageSetup& S) {
  return Out << "\"" << S.Header << "\" \"" << S.Footer << "\" \"" << S.Subject << "\" "
             << S.HeaderAlign << "/" << S.FooterAlign << " fp " << S.HeaderFP << S.FooterFP
             << " margins " << S.Left << "," << S.Top << "," << S.Right << "," << S.Bottom
             << " fonts \"" << S.HeaderFont << "\" \"" << S.FooterFont << "\" types "
             << S.HPrintType << S.FPrintType;
}

// Texts, alignments and fonts come from the controls but the margins from the print component, so
// the units and rounding of the spin boxes do not enter. The values must stand in the order of the
// fields.
TPageSetup Shown(TWindow& W) {
  return TPageSetup{W->headeredit->text().toStdString(),
                    W->FooterEdit->text().toStdString(),
                    W->Subject->text().toStdString(),
                    W->cbHeaderAlign->currentIndex(),
                    W->cbFooterAlign->currentIndex(),
                    W->cbHOnFirstPage->isChecked(),
                    W->cbFOnFirstPage->isChecked(),
                    W->Print().LeftMarginMM,
                    W->Print().TopMarginMM,
                    W->Print().RightMarginMM,
                    W->Print().BottomMarginMM,
                    W->cbHeaderFont->currentText().toStdString(),
                    W->cbFooterFont->currentText().toStdString(),
                    W->HPrintTypeGroup->currentIndex(),
                    W->FPrintTypeGroup->currentIndex()};
}

std::vector<std::string> Lines(TWindow& W) {
  std::vector<std::string> Result;
  TStringList& List = W.Editor().DocProperties();
  for (int32_t I = 0; I < List.Count(); ++I)
    Result.push_back(List.Strings(I));
  return Result;
}

// Replaces the stored lines only; the tests call LoadDocProps afterwards to apply them.
void SetLines(TWindow& W, const std::vector<std::string>& Text) {
  TStringList& List = W.Editor().DocProperties();
  List.Clear();
  for (const std::string& Line : Text)
    List.Add(Line);
}

// A new document, as the empty list sets it; the first-page flags are the settings' own, both
// on at start.
const TPageSetup NewDocument{"", "", "", 2, 1, true, true, 19, 19, 19, 25, "Arial", "Arial", 0, 0};

TEST(DocProps, ANewDocumentHasTheNewDocumentPageSetup) {
  TWindowHome Home;
  TWindow W;
  EXPECT_EQ(Shown(W), NewDocument);
  // The lines carry no header or footer distance, so TPageSetup has none either and these two are
  // checked by themselves.
  EXPECT_EQ(W->Print().HeaderYMM, 20);
  EXPECT_EQ(W->Print().FooterYMM, 20);
  EXPECT_TRUE(W->headeredit->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(W->FooterEdit->alignment() & Qt::AlignRight);
}

TEST(DocProps, SaveAndReopenKeepsTheFifteenLines) {
  TWindowHome Home;
  const std::string File = Home.Home.File("setup.mvd");
  // Set and Written outlive the first window, which closes at the end of the block, so that the
  // file alone carries the set-up to the second.
  TPageSetup Set;
  std::vector<std::string> Written;
  {
    TWindow W;
    W.Type("A document with its page set-up.");
    QTest::keyClicks(W->headeredit, "Page &p of &P");
    QTest::keyClicks(W->FooterEdit, "Footer text");
    QTest::keyClicks(W->Subject, "The subject");
    W->cbHeaderAlign->setCurrentIndex(0);
    W->cbFooterAlign->setCurrentIndex(2);
    W->cbHOnFirstPage->setChecked(false);
    W->cbFOnFirstPage->setChecked(true);
    W->DisplayFormat->setCurrentIndex(1);  // millimetres in the spin boxes
    W->prLeft->setValue(12);
    W->prTop->setValue(15);
    W->prRight->setValue(18);
    W->prBottom->setValue(30);
    W->cbHeaderFont->setCurrentText("Liberation Serif");
    W->cbFooterFont->setCurrentText("Liberation Mono");
    W->HPrintTypeGroup->setCurrentIndex(1);
    W->FPrintTypeGroup->setCurrentIndex(2);
    Set = Shown(W);
    EXPECT_EQ(Set, (TPageSetup{"Page &p of &P", "Footer text", "The subject", 0, 2, false, true, 12,
                               15, 18, 30, "Liberation Serif", "Liberation Mono", 1, 2}));
    W.AnswerFileName = File;
    ASSERT_TRUE(W->Save1Click());
    Written = Lines(W);
  }
  // The order counts as well as the text: the tests below pick lines by number, with the left
  // margin at 7 and the top margin at 8.
  EXPECT_EQ(Written, (std::vector<std::string>{
                         "HeaderText=Page &p of &P", "FooterText=Footer text",
                         "Subject=The subject", "HeaderAlign=0", "FooterAlign=2", "HeaderFP=0",
                         "FooterFP=1", "LeftMarginMM=12", "TopMarginMM=15", "RightMarginMM=18",
                         "BottomMarginMM=30", "HeaderFont=Liberation Serif",
                         "FooterFont=Liberation Mono", "HPrintType=1", "FPrintType=2"}));
  TWindow Reopened({File});
  EXPECT_EQ(Lines(Reopened), Written);
  EXPECT_EQ(Shown(Reopened), Set);
  EXPECT_TRUE(Reopened->headeredit->alignment() & Qt::AlignLeft);
  EXPECT_TRUE(Reopened->FooterEdit->alignment() & Qt::AlignHCenter);
}

// A list with lines but without a key does not get the new document's values throughout: the
// footer is off the first page and the font names are empty, where an empty list gives true and
// "Arial". Margins that are missing or no number still become 19, 19, 19 and 25. Keys are found in
// any case, and a "headerfp" of 7 leaves the header on.
TEST(DocProps, ListsMadeElsewhereTakeTheDefaultsColumn) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    TPageSetup Expected;
  };
  const TCase Cases[] = {
      {"no bottom margin",
       {"LeftMarginMM=10", "TopMarginMM=11", "RightMarginMM=12"},
       {"", "", "", 2, 1, true, false, 10, 11, 12, 25, "", "", 0, 0}},
      {"a top margin that is no number",
       {"TopMarginMM=ten", "BottomMarginMM=20"},
       {"", "", "", 2, 1, true, false, 19, 19, 19, 20, "", "", 0, 0}},
      {"only a subject",
       {"Subject=Only this"},
       {"", "", "Only this", 2, 1, true, false, 19, 19, 19, 25, "", "", 0, 0}},
      {"keys in another case",
       {"headertext=Found", "FOOTERALIGN=0", "headerfp=7"},
       {"Found", "", "", 2, 0, true, false, 19, 19, 19, 25, "", "", 0, 0}},
      {"other keys stay and are ignored",
       {"Unknown=1", "PageWidthMM=210", "FPrintType=1"},
       {"", "", "", 2, 1, true, false, 19, 19, 19, 25, "", "", 0, 1}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Made anew for each case, so that a value missing from one list cannot be filled from the
    // case before.
    TWindowHome Home;
    TWindow W;
    SetLines(W, Case.Lines);
    W->LoadDocProps();
    EXPECT_EQ(Shown(W), Case.Expected);
    // Applying the lines must not rewrite them, so unknown keys such as PageWidthMM stay.
    EXPECT_EQ(Lines(W), Case.Lines);
  }
}

TEST(DocProps, ALineBreakInAValueIsWrittenAsASpace) {
  TWindowHome Home;
  TWindow W;
  W->FHeaderFooterSettings.HeaderInfo.Text = "First line\nTopMarginMM=5";
  W->SaveDocProps();
  const std::vector<std::string> Written = Lines(W);
  ASSERT_EQ(Written.size(), 15u);
  EXPECT_EQ(Written[0], "HeaderText=First line TopMarginMM=5");
  EXPECT_EQ(Written[8], "TopMarginMM=19");
  W->LoadDocProps();
  EXPECT_EQ(W->Print().TopMarginMM, 19);
}

TEST(DocProps, TheLayoutTabsControlsRewriteTheLines) {
  TWindowHome Home;
  TWindow W;
  W->DisplayFormat->setCurrentIndex(1);
  // Setting the box is enough to change the margin and rewrite the lines; no save is asked for.
  W->prLeft->setValue(33);
  EXPECT_EQ(W->Print().LeftMarginMM, 33);
  const std::vector<std::string> Written = Lines(W);
  ASSERT_EQ(Written.size(), 15u);
  EXPECT_EQ(Written[7], "LeftMarginMM=33");
  // 33 mm are 1.30"; 1.00" is 25 mm.
  W->DisplayFormat->setCurrentIndex(0);
  // 33 / 25.4 is 1.299, which is shown rounded to two places. The other way, 1.00 inch is 25.4 mm
  // and is kept as 25.
  EXPECT_DOUBLE_EQ(W->prLeft->value(), 1.30);
  W->prLeft->setValue(1.0);
  EXPECT_EQ(W->Print().LeftMarginMM, 25);
}

}  // namespace
}  // namespace mvx::test
