/*
 * Checks how label and sequence items are numbered, measured, drawn and written as RTF, HTML and
 * native lines. The fixture owns the items and links them into a sequence list in document order.
 * Adding an item does not number it within the fixture: a test calls Renumber with the index of a
 * sequence's first item and then reads the item texts. The remaining tests work on single items,
 * with a document and style only where text has to be measured.
 */
#include "engine/model/Labels.h"

#include <gtest/gtest.h>

#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/Stream.h"

namespace {

// A document's sequence items in order; the list borrows them.
class SeqFixture : public ::testing::Test {
protected:
  TMVSeqItemInfo& Add(const std::string& Name, TMVSeqType Type = mvseqDecimal, bool Reset = false,
                      int32_t StartFrom = 0) {
    // Held by pointer, so growth of the vector does not move the items; the list's pointers and
    // the returned references stay valid.
    Owned.push_back(std::make_unique<TMVSeqItemInfo>(nullptr, Name, Type, 0, StartFrom, Reset));
    // Appends behind the current last item; a null predecessor stands for the start of an empty
    // list.
    List.InsertAfter(Owned.back().get(), List.Count() ? List.Items(List.Count() - 1) : nullptr);
    return *Owned.back();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> Result;
    for (int32_t I = 0; I < List.Count(); ++I)
      Result.push_back(List.Items(I)->Text);
    return Result;
  }
  TMVSeqList List;
  std::vector<std::unique_ptr<TMVSeqItemInfo>> Owned;
};

using Strings = std::vector<std::string>;

std::string RTFOf(const TMVLabelItemInfo& Item) {
  TMemoryStream Stream;
  Item.SaveRTF(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

}  // namespace

TEST_F(SeqFixture, NamesAreComparedWithoutCaseAndOtherSequencesDoNotInterrupt) {
  Add("Fig");
  Add("Table");
  Add("fig");
  Add("FIG");
  // One call follows one name from the given index, so Fig and Table need a call each.
  List.Renumber(0);
  List.Renumber(1);
  EXPECT_EQ(Texts(), (Strings{"1", "1", "2", "3"}));
}

TEST_F(SeqFixture, ResetAndStartFrom) {
  Add("Fig", mvseqDecimal, false, 5);  // StartFrom counts only with Reset
  Add("Fig", mvseqDecimal, true, 10);
  Add("Fig");
  // The third item continues from the reset one: 10 + 1 = 11.
  List.Renumber(0);
  EXPECT_EQ(Texts(), (Strings{"1", "10", "11"}));
}

TEST_F(SeqFixture, FormatStringAndBadPatterns) {
  for (int i = 0; i < 4; ++i)
    Add("Eq", mvseqLowerAlpha).FormatString = "(%s)";
  // A pattern from a file that does not fit: the number text alone.
  Add("Bad", mvseqDecimal).FormatString = "%d)";
  List.Renumber(0);
  // Index 4 is the "Bad" item, a sequence of its own that the call for "Eq" does not number.
  List.Renumber(4);
  EXPECT_EQ(Texts().at(3), "(d)");
  EXPECT_EQ(Texts().at(4), "1");
}

TEST(SeqItem, DefaultNameAndNumberTexts) {
  TMVSeqItemInfo Item(nullptr, "", mvseqDecimal, 0, 0, false);
  EXPECT_EQ(Item.SeqName, "ostrivane");
  EXPECT_EQ(Item.StyleNo, -202);
  // Zero has no letter or Roman form: letters give an empty text, Roman numerals a question mark.
  EXPECT_EQ(SeqNumberText(0, mvseqLowerAlpha), "");
  EXPECT_EQ(SeqNumberText(0, mvseqUpperRoman), "?");
  // Letters run like spreadsheet columns: 26 is Z, 27 is AA, 28 is AB.
  EXPECT_EQ(SeqNumberText(28, mvseqUpperAlpha), "AB");
  EXPECT_EQ(SeqNumberText(9, mvseqLowerRoman), "ix");
}

TEST_F(SeqFixture, RTFField) {
  Add("Fig", mvseqUpperRoman);
  Add("Fig", mvseqUpperRoman);
  TMVSeqItemInfo& Third = Add("Fig", mvseqUpperRoman, true, 3);
  List.Renumber(0);
  // The \r 3 switch appears because this item resets its sequence. Field switches carry a doubled
  // backslash since the backslash itself has to be escaped in RTF; the group after \fldrslt holds
  // the number already worked out.
  EXPECT_EQ(RTFOf(Third), "{\\field{\\*\\fldinst {SEQ Fig\\\\*ROMAN \\\\r 3 \\\\* MERGEFORMAT }}{\\fldrslt {III}}}");
  TMVSeqItemInfo& Plain = Add("a{b}", mvseqDecimal);
  List.Renumber(3);
  // A decimal item without reset has neither a number format nor an \r switch, and braces in the
  // name are escaped so that they cannot close the field's groups.
  EXPECT_EQ(RTFOf(Plain), "{\\field{\\*\\fldinst {SEQ a\\{b\\} \\\\* MERGEFORMAT }}{\\fldrslt {1}}}");
}

TEST(Label, MinWidthInvalidatesSizeAndTextIsEscaped) {
  TMVLabelItemInfo Label(nullptr, "a<b>&{c}", 2);
  // Set by hand so that the change made by SetMinWidth can be seen.
  Label.SizeValid = true;
  Label.SetMinWidth(80);
  EXPECT_FALSE(Label.SizeValid);
  EXPECT_EQ(Label.GetOwnTextStyleNo(), 2);
  TMemoryStream Html;
  Label.SaveHTML(Html);
  EXPECT_EQ(std::string(static_cast<const char*>(Html.Memory()), size_t(Html.Size())), "a&lt;b&gt;&amp;{c}");
  // Each format escapes its own special characters: HTML leaves the braces alone, RTF leaves the
  // angle brackets and ampersand.
  EXPECT_EQ(RTFOf(Label), "a<b>&\\{c\\}");
  EXPECT_TRUE(Label.GetBoolProperty(mviqSwitchesTextStyle));
  Label.ProtectTextStyleNo = true;
  EXPECT_FALSE(Label.GetBoolProperty(mviqSwitchesTextStyle));
}

TEST(SeqItem, NativeLinesRoundTrip) {
  TMVSeqItemInfo Item(nullptr, "Fig", mvseqUpperAlpha, 3, 7, true);
  Item.SetMinWidth(80);
  Item.Alignment = mvlaCenter;
  Item.FormatString = "(%s)";
  const std::vector<std::string> Lines = Item.GetMVFLines("x");
  // The position of a line is its meaning, as the reader gets nothing but text and index. A new or
  // moved line has to change in ReadMVFLine as well.
  EXPECT_EQ(Lines, (std::vector<std::string>{"Fig", "2", "1", "7", "3", "80", "2", "no-protect", "x", "(%s)"}));
  TMVSeqItemInfo Back(nullptr);
  for (int32_t I = 0; I < int32_t(Lines.size()); ++I)
    EXPECT_TRUE(Back.ReadMVFLine(Lines[size_t(I)], I));
  // Indexes 0 to 9 are taken; false at 10 tells the caller that the line does not belong to the
  // item's fixed lines.
  EXPECT_FALSE(Back.ReadMVFLine("nohtmlsize=1", 10));
  EXPECT_EQ(Back.GetMVFLines("x"), Lines);
}

TEST(Label, NativeNumberLinesMustBeIntegers) {
  TMVLabelItemInfo Label(nullptr);
  EXPECT_EQ(Label.GetMVFLines("n").size(), 6u);
  // Covers empty text, trailing letters, a lone sign, a value beyond 32 bits and a leading blank.
  for (const char* Bad : {"", "12a", "-", "99999999999", " 1"}) {
    SCOPED_TRACE(Bad);
    try {
      Label.ReadMVFLine(Bad, 1);
      // Reached only if no exception was thrown; FAIL then leaves the test.
      FAIL() << "accepted";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "'" + std::string(Bad) + "' is not a valid integer value");
    }
  }
  EXPECT_TRUE(Label.ReadMVFLine("-12", 2));
  EXPECT_EQ(Label.MinWidth(), -12);
}

TEST(Label, MinWidthOnScreenAndCentredText) {
  TMVStyle Style;
  TMVStandaloneData Document(&Style);
  TMVLabelItemInfo Label(&Document, "ab", 0);
  Label.UpdateMe();
  ASSERT_TRUE(Label.SizeValid);
  const int32_t TextWidth = Label.LabelWidth;
  ASSERT_GT(TextWidth, 0);
  // The text must be clearly narrower than the minimum of 80, or the width and centring checks
  // below would prove nothing.
  ASSERT_LT(TextWidth, 40);
  Label.SetMinWidth(80);
  EXPECT_EQ(Label.GetItemWidth(nullptr), 80);
  EXPECT_GT(Label.GetItemHeight(nullptr), 0);
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = Printer.DevicePixelsPerInchY = 192;
  // 80 pixels at 96 per inch become 80 * 192 / 96 = 160 on the printer.
  EXPECT_EQ(Label.GetMinWidth(&Printer), 160);

  Label.Alignment = mvlaCenter;
  TBitmap Target(100, 40, pf24bit);
  Target.Canvas().Brush().SetColor(clWhite);
  Target.Canvas().FillRect(TRect{0, 0, 100, 40});
  Label.Draw(Target.Canvas(), 0, 0, &Style, 0);
  // Columns are scanned from left to right, so the first coloured pixel fixes Left and the last
  // one seen leaves Right.
  int32_t Left = -1, Right = -1;
  for (int32_t X = 0; X < 100; ++X)
    for (int32_t Y = 0; Y < 40; ++Y)
      if (Target.Pixel(X, Y) != clWhite) {
        if (Left < 0)
          Left = X;
        Right = X;
      }
  ASSERT_GE(Left, 0);
  // The text sits in the middle of the 80 pixels.
  EXPECT_NEAR((Left + Right) / 2, 40, 4);

  // Without a document there is no style to measure with, so UpdateMe leaves the size invalid.
  TMVLabelItemInfo Detached(nullptr, "x", 0);
  Detached.UpdateMe();
  EXPECT_FALSE(Detached.SizeValid);
}
