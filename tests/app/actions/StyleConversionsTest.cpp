// The two conversions behind the superscript, subscript and block-indent buttons, on a style
// sheet of their own: the new sizes and shifts, the capped indents, and an equal style of the
// sheet taken in place of a new one.
#include <gtest/gtest.h>

#include "app/actions/StyleConversions.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"

namespace mvx::app {
namespace {

// A sheet whose text style 0 is 12-point Unicode text and whose paragraph style 0 has no indent.
class StyleConversionsTest : public testing::Test {
public:
  StyleConversionsTest() {
    Sheet.TextStyles().Items(0)->SetSize(12);
    Sheet.TextStyles().Items(0)->SetUnicode(true);
  }
  const TFontInfo& Text(int No) { return *Sheet.TextStyles().Items(No); }
  const TParaInfo& Para(int No) { return *Sheet.ParaStyles().Items(No); }
  TMVStyle Sheet;
};

TEST_F(StyleConversionsTest, SubAndSuperscriptChangeSizeAndShift) {
  struct TCase {
    const char* Name;
    std::vector<int> Steps;  // user data, one conversion each, from style 0
    int Size, Shift;
  };
  const TCase Cases[] = {
      {"superscript", {mvscSuperscript}, 8, 45},
      {"superscript twice", {mvscSuperscript, mvscSuperscript}, 12, 0},
      {"subscript", {mvscSubscript}, 8, -25},
      {"subscript twice", {mvscSubscript, mvscSubscript}, 12, 0},
      {"subscript on superscript keeps the size", {mvscSuperscript, mvscSubscript}, 8, -25},
      {"superscript on subscript keeps the size", {mvscSubscript, mvscSuperscript}, 8, 45},
      {"three times", {mvscSuperscript, mvscSuperscript, mvscSuperscript}, 8, 45},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    int No = 0;
    for (int Step : Case.Steps)
      No = ConvertSubSuperscript(Sheet, No, Step);
    EXPECT_EQ(Text(No).Size(), Case.Size);
    EXPECT_EQ(Text(No).VShift(), Case.Shift);
    EXPECT_EQ(Text(No).FontName(), Text(0).FontName());
  }
}

TEST_F(StyleConversionsTest, ARoundedSizeComesBackAsTheSheetHasIt) {
  // 10 points reduce to 7 (6.67 rounded); 7 grow to 11 (10.5 rounded away from zero).
  Sheet.TextStyles().Items(0)->SetSize(10);
  const int Up = ConvertSubSuperscript(Sheet, 0, mvscSuperscript);
  EXPECT_EQ(Text(Up).Size(), 7);
  const int Back = ConvertSubSuperscript(Sheet, Up, mvscSuperscript);
  EXPECT_EQ(Text(Back).Size(), 11);
  EXPECT_EQ(Text(Back).VShift(), 0);
}

TEST_F(StyleConversionsTest, AnEqualStyleIsReusedElseOneIsAppended) {
  const int Count = Sheet.TextStyles().Count();
  const int Up = ConvertSubSuperscript(Sheet, 0, mvscSuperscript);
  EXPECT_EQ(Up, Count);
  EXPECT_EQ(Sheet.TextStyles().Count(), Count + 1);
  EXPECT_FALSE(Text(Up).Standard());
  EXPECT_TRUE(Text(Up).Unicode());
  // The same conversion again finds the appended style; back to the line finds style 0.
  EXPECT_EQ(ConvertSubSuperscript(Sheet, 0, mvscSuperscript), Up);
  EXPECT_EQ(ConvertSubSuperscript(Sheet, Up, mvscSuperscript), 0);
  EXPECT_EQ(Sheet.TextStyles().Count(), Count + 1);
  // A single-byte style's converted copy is Unicode, so it is not the single-byte style itself.
  Sheet.TextStyles().Items(0)->SetUnicode(false);
  const int Down = ConvertSubSuperscript(Sheet, 0, mvscSubscript);
  EXPECT_EQ(Down, Count + 1);
  EXPECT_NE(ConvertSubSuperscript(Sheet, Down, mvscSubscript), 0);
}

TEST_F(StyleConversionsTest, OtherUserDataLeavesTheStyle) {
  const int Count = Sheet.TextStyles().Count();
  EXPECT_EQ(ConvertSubSuperscript(Sheet, 0, 1), 0);
  EXPECT_EQ(ConvertBlockIndent(Sheet, 0, 9), 0);
  EXPECT_EQ(Sheet.TextStyles().Count(), Count);
}

TEST_F(StyleConversionsTest, BlockIndentStepsBetweenZeroAndTheCap) {
  struct TCase {
    int Left;
    int UserData;
    int NewLeft;
  };
  const TCase Cases[] = {
      {0, mvscIndentIncrease, 48},   {48, mvscIndentIncrease, 96}, {180, mvscIndentIncrease, 192},
      {192, mvscIndentIncrease, 192}, {30, mvscIndentDecrease, 0},  {100, mvscIndentDecrease, 52},
      {0, mvscIndentDecrease, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Left) + " by " + std::to_string(Case.UserData));
    TParaInfo& Base = *Sheet.ParaStyles().Add();
    Base.SetLeftIndent(Case.Left);
    Base.SetRightIndent(7);
    Base.SetFirstIndent(5);
    const int BaseNo = Sheet.ParaStyles().Count() - 1;
    const int No = ConvertBlockIndent(Sheet, BaseNo, Case.UserData);
    EXPECT_EQ(Para(No).LeftIndent(), Case.NewLeft);
    EXPECT_EQ(Para(No).RightIndent(), Case.NewLeft);
    EXPECT_EQ(Para(No).FirstIndent(), 5);
  }
}

TEST_F(StyleConversionsTest, BlockIndentReusesAnEqualParagraphStyle) {
  const int Count = Sheet.ParaStyles().Count();
  const int In = ConvertBlockIndent(Sheet, 0, mvscIndentIncrease);
  EXPECT_EQ(In, Count);
  EXPECT_FALSE(Para(In).Standard());
  EXPECT_EQ(ConvertBlockIndent(Sheet, 0, mvscIndentIncrease), In);
  EXPECT_EQ(ConvertBlockIndent(Sheet, In, mvscIndentDecrease), 0);
  EXPECT_EQ(Sheet.ParaStyles().Count(), Count + 1);
}

}  // namespace
}  // namespace mvx::app
