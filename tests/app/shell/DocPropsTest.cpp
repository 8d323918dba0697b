// The document property lines: the 15 lines written, the new-document state, missing and bad
// values, key case, and values holding line breaks.
#include "app/shell/DocProps.h"

#include "platform/StringList.h"

#include <gtest/gtest.h>

namespace mvx::app {

// Checks how document properties travel between a TDocPropsState and a list of Name=value lines.
// Load builds such a list from literal text and reads it; Custom supplies the state for the round
// trip. Two sets of defaults are kept apart: an empty list gives the new-document state, while a
// list with lines in it falls back, value by value, to a default-constructed state. PrintTo shows
// the fields when a comparison fails, and stands outside the unnamed namespace because
// argument-dependent lookup would not find it there.
void PrintTo(const TDocPropsState& S, std::ostream* Os) {
  *Os << "{'" << S.HeaderText << "', '" << S.FooterText << "', '" << S.Subject << "', align "
      << S.HeaderAlign << "/" << S.FooterAlign << ", FP " << S.HeaderFP << "/" << S.FooterFP
      << ", margins " << S.LeftMarginMM << "/" << S.TopMarginMM << "/" << S.RightMarginMM << "/"
      << S.BottomMarginMM << ", fonts '" << S.HeaderFont << "'/'" << S.FooterFont << "', print "
      << S.HPrintType << "/" << S.FPrintType << ", width " << S.PageWidthMM << "}";
}

namespace {

// LoadDocProps needs a bool to write to, so a local one takes the flag and is copied out only for
// callers who ask.
TDocPropsState Load(const std::string& Text, bool* WasEmpty = nullptr) {
  TStringList Lines;
  Lines.SetText(Text);
  bool Empty = false;
  TDocPropsState S = LoadDocProps(Lines, "Arial", Empty);
  if (WasEmpty)
    *WasEmpty = Empty;
  return S;
}

// The subject holds an equals sign, so the round trip also shows that a line is split at its first
// one only. PageWidthMM keeps its default because it is not written, and the loaded state could
// not equal this one otherwise.
TDocPropsState Custom() {
  TDocPropsState S;
  S.HeaderText = "Report &[Page] of &[Pages]";
  S.FooterText = "Confidential";
  S.Subject = "Quarterly = figures";
  S.HeaderAlign = 0;
  S.FooterAlign = 2;
  S.HeaderFP = false;
  S.FooterFP = true;
  S.LeftMarginMM = 25;
  S.TopMarginMM = 30;
  S.RightMarginMM = 15;
  S.BottomMarginMM = 12;
  S.HeaderFont = "Liberation Serif";
  S.FooterFont = "DejaVu Sans";
  S.HPrintType = 1;
  S.FPrintType = 2;
  return S;
}

TEST(DocProps, SaveWritesTheFifteenLinesInOrderAndLoadGivesThemBack) {
  TStringList Lines;
  // A line already in the list must be gone after saving: the lines are replaced, not added to.
  Lines.Add("Stale=1");
  SaveDocProps(Custom(), Lines);
  EXPECT_EQ(Lines.Text(),
            "HeaderText=Report &[Page] of &[Pages]\r\n"
            "FooterText=Confidential\r\n"
            "Subject=Quarterly = figures\r\n"
            "HeaderAlign=0\r\nFooterAlign=2\r\nHeaderFP=0\r\nFooterFP=1\r\n"
            "LeftMarginMM=25\r\nTopMarginMM=30\r\nRightMarginMM=15\r\nBottomMarginMM=12\r\n"
            "HeaderFont=Liberation Serif\r\nFooterFont=DejaVu Sans\r\n"
            "HPrintType=1\r\nFPrintType=2\r\n");
  // Starts as the opposite of the expected result, so the call has to set it; the other tests do
  // the same.
  bool WasEmpty = true;
  EXPECT_EQ(LoadDocProps(Lines, "Arial", WasEmpty), Custom());
  EXPECT_FALSE(WasEmpty);

  // A page width given by another program is read; ours never writes one.
  Lines.Add("PageWidthMM=210");
  EXPECT_EQ(LoadDocProps(Lines, "Arial", WasEmpty).PageWidthMM, 210);
  // The state is fully loaded before the same list is rewritten, and the width of 210 is dropped
  // on the way: 16 lines become 15.
  SaveDocProps(LoadDocProps(Lines, "Arial", WasEmpty), Lines);
  EXPECT_EQ(Lines.Count(), 15);
  EXPECT_EQ(Lines.IndexOfName("PageWidthMM"), -1);
}

TEST(DocProps, AnEmptyListGivesTheNewDocumentState) {
  bool WasEmpty = false;
  const TDocPropsState S = Load("", &WasEmpty);
  EXPECT_TRUE(WasEmpty);
  // Only the fields that differ from a default-constructed state need setting; the comparison
  // covers the others too.
  TDocPropsState Expected;
  Expected.HeaderAlign = 2;  // centred
  Expected.FooterAlign = 1;  // right
  Expected.LeftMarginMM = Expected.TopMarginMM = Expected.RightMarginMM = 19;
  Expected.BottomMarginMM = 25;
  Expected.HeaderFont = Expected.FooterFont = "Arial";
  EXPECT_EQ(S, Expected);
}

// Lists with some lines: every value not given takes the default column, and the fonts are
// empty (unlike the new-document state).
struct TLoadCase {
  const char* Lines;
  // Applied to a default-constructed state and changes just the fields the lines should set. An
  // empty function means that every value given is refused.
  void (*Expect)(TDocPropsState&);
};
// A number must be valid as a whole: "12mm" gives the default, not 12, and so does 99999999999,
// which does not fit in 32 bits. Of two lines with the same key the first one counts.
const TLoadCase LoadCases[] = {
    {"Subject=Only this\r\n", [](TDocPropsState& S) { S.Subject = "Only this"; }},
    {"LeftMarginMM=10\r\nTopMarginMM=11\r\nRightMarginMM=12\r\n",
     [](TDocPropsState& S) {
       S.LeftMarginMM = 10;
       S.TopMarginMM = 11;
       S.RightMarginMM = 12;  // BottomMarginMM missing: 25
     }},
    {"TopMarginMM=abc\r\nBottomMarginMM=\r\nLeftMarginMM=12mm\r\n", [](TDocPropsState&) {}},
    {"TopMarginMM=$1A\r\nRightMarginMM= 7\r\nLeftMarginMM=-3\r\n",
     [](TDocPropsState& S) {
       // A dollar sign marks hexadecimal: $1A is 16 + 10 = 26. A leading space is accepted, and a
       // negative margin is kept as given.
       S.TopMarginMM = 26;
       S.RightMarginMM = 7;
       S.LeftMarginMM = -3;
     }},
    {"TopMarginMM=99999999999\r\n", [](TDocPropsState&) {}},
    {"HeaderFP=0\r\nFooterFP=7\r\n",
     [](TDocPropsState& S) {
       S.HeaderFP = false;
       // Any number other than zero tested here reads as true, as 7 does; words such as yes and no
       // are not numbers and leave the default.
       S.FooterFP = true;
     }},
    {"HeaderFP=yes\r\nFooterFP=no\r\n", [](TDocPropsState&) {}},
    {"headertext=Lower\r\nFOOTERFONT=Upper\r\nhPrintType=2\r\n",
     [](TDocPropsState& S) {
       S.HeaderText = "Lower";
       S.FooterFont = "Upper";
       S.HPrintType = 2;
     }},
    {"HeaderText=first\r\nHeaderText=second\r\n",
     [](TDocPropsState& S) { S.HeaderText = "first"; }},
    {"Unknown=1\r\nno equals sign\r\nHeaderAlign=0\r\n",
     [](TDocPropsState& S) { S.HeaderAlign = 0; }},
    {"HeaderText=a=b\r\n", [](TDocPropsState& S) { S.HeaderText = "a=b"; }},
};

TEST(DocProps, MissingOrBadValuesTakeTheDefaultColumn) {
  for (const TLoadCase& Case : LoadCases) {
    SCOPED_TRACE(Case.Lines);
    TDocPropsState Expected;
    Case.Expect(Expected);
    bool WasEmpty = true;
    EXPECT_EQ(Load(Case.Lines, &WasEmpty), Expected);
    EXPECT_FALSE(WasEmpty);
  }
}

TEST(DocProps, KeysAreFoundIgnoringCaseWhateverTheListsOwnRule) {
  TStringList Lines;
  // With this set, the list's own lookup would tell HEADERTEXT from HeaderText, so loading cannot
  // lean on the list's setting.
  Lines.SetCaseSensitive(true);
  Lines.Add("HEADERTEXT=Found");
  bool WasEmpty = true;
  EXPECT_EQ(LoadDocProps(Lines, "Arial", WasEmpty).HeaderText, "Found");
}

TEST(DocProps, LineBreaksInValuesAreWrittenAsSpaces) {
  TDocPropsState S;
  // Written as it stands, this value would add a line of its own that reads as a top margin of 99.
  S.HeaderText = "Line one\r\nTopMarginMM=99";
  // Each kind of break becomes one space, with \r\n counted as a single break: "a b c " ends in
  // one space, not two.
  S.FooterText = "a\nb\rc\r\n";
  S.Subject = "\n";
  S.HeaderFont = "Odd\rFont";
  TStringList Lines;
  SaveDocProps(S, Lines);
  ASSERT_EQ(Lines.Count(), 15);
  EXPECT_EQ(Lines[0], "HeaderText=Line one TopMarginMM=99");
  EXPECT_EQ(Lines[1], "FooterText=a b c ");
  EXPECT_EQ(Lines[2], "Subject= ");
  EXPECT_EQ(Lines[11], "HeaderFont=Odd Font");

  // Stored as text and read again, the lines are still 15 and no value became a key.
  TStringList Reread;
  Reread.SetText(Lines.Text());
  ASSERT_EQ(Reread.Count(), 15);
  bool WasEmpty = true;
  const TDocPropsState Back = LoadDocProps(Reread, "Arial", WasEmpty);
  // 19 is the margin the state was saved with; 99 would mean that the end of the header text had
  // been read as a key.
  EXPECT_EQ(Back.TopMarginMM, 19);
  EXPECT_EQ(Back.HeaderText, "Line one TopMarginMM=99");
}

}  // namespace
}  // namespace mvx::app
