// Completed lines: line spacing, alignment, justification, tab stops, absolutely aligned
// pictures and right-to-left order, with the fixed test font (7 pixels a character, 12 high).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LinesTestSupport.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::linestest::CharWidth;
using mvx::linestest::ScreenLines;
using mvx::linestest::TLinesDocument;

// Left, Width and JustifyExtra of every draw item.
std::vector<std::vector<int32_t>> Horizontal(const TLinesDocument& T) {
  // The rows follow the order of the draw item list, which is reading order and not left-to-right
  // order, so a row's index can be used directly on DrawItems.
  std::vector<std::vector<int32_t>> Result;
  for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *T.Doc.DrawItems[I];
    Result.push_back({D.Left, D.Width, D.JustifyExtra});
  }
  return Result;
}

// The top of the second line is the 12-pixel text height plus the gap: at 150 percent the gap is
// 12 * 50 / 100 = 6, giving 18, and at 50 percent it is -6, so the lines overlap. With
// mvlsSpaceBetween the value is itself the gap in pixels, 12 + 10 = 22.
TEST(LineCompletion, LineSpacing) {
  struct {
    TMVLineSpacingType Type;
    int32_t Value;
    int32_t SecondTop;
    int32_t Gap;
  } const Cases[] = {
      {mvlsPercent, 100, 12, 0},
      {mvlsPercent, 150, 18, 6},  // half the text height below every line
      {mvlsPercent, 50, 6, -6},
      {mvlsPercent, 49, 12, 0},  // below 50 % is ignored
      {mvlsSpaceBetween, 10, 22, 10},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TLinesDocument T;
    T.Para(0).SetLineSpacingType(Case.Type);
    T.Para(0).SetLineSpacing(Case.Value);
    T.Add("aaaa bbbb");
    // 35 pixels hold "aaaa" and its space but no more, so "bbbb" becomes draw item 1 on a second
    // line.
    T.FormatFor(5 * CharWidth);
    // An ASSERT, because the next lines index draw item 1; on failure it leaves the whole test, so
    // the remaining cases do not run.
    ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
    EXPECT_EQ(T.Doc.DrawItems[1]->Top, Case.SecondTop);
    EXPECT_EQ(T.Doc.DrawItems[0]->LineGap, Case.Gap);
  }
}

// "aaaa" is 28 pixels wide in 70, which leaves 42 free: right alignment shifts the text by all of
// it, centring by half. The justified line is the paragraph's last and therefore stays at 0.
TEST(LineCompletion, Alignment) {
  struct {
    TMVAlignment Alignment;
    int32_t Left;
  } const Cases[] = {{mvaLeft, 0}, {mvaRight, 42}, {mvaCenter, 21}, {mvaJustify, 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Alignment);
    TLinesDocument T;
    T.Para(0).SetAlignment(Case.Alignment);
    T.Add("aaaa");
    T.FormatFor(70);
    EXPECT_EQ(T.Doc.DrawItems[0]->Left, Case.Left);
  }
}

TEST(LineCompletion, Justification) {
  {
    SCOPED_TRACE("14 free pixels over two gaps; the last line stays left");
    TLinesDocument T;
    T.Para(0).SetAlignment(mvaJustify);
    T.Add("aa bb cc dddd");
    // Ten characters fit, so "dddd" wraps and "aa bb cc" (56 pixels) is left to fill 70. Each
    // later word is a draw item with its leading space, and the extra is part of its width: " bb"
    // is 21 + 7 = 28, and " cc" ends at 42 + 28 = 70.
    T.FormatFor(70);
    EXPECT_EQ(ScreenLines(T.Doc), (std::vector<std::string>{"aa| bb| cc", "dddd"}));
    EXPECT_EQ(Horizontal(T), (std::vector<std::vector<int32_t>>{
                                 {0, 14, 0}, {14, 28, 7}, {42, 28, 7}, {0, 28, 0}}));
  }
  {
    SCOPED_TRACE("10 pixels over 3 gaps give 3, 3 and 4");
    TLinesDocument T;
    T.Para(0).SetAlignment(mvaJustify);
    T.Add("a b c d eeeeeeee");
    // "a b c d" takes 49 of the 59 pixels. Since 10 does not divide by 3, the last gap takes the
    // remainder; without it the line would end at 58, short of the right edge checked below.
    T.FormatFor(59);
    ASSERT_GE(T.Doc.DrawItems.Count(), 4);
    EXPECT_EQ(T.Doc.DrawItems[1]->JustifyExtra, 3);
    EXPECT_EQ(T.Doc.DrawItems[2]->JustifyExtra, 3);
    EXPECT_EQ(T.Doc.DrawItems[3]->JustifyExtra, 4);
    EXPECT_EQ(T.Doc.DrawItems[3]->Left + T.Doc.DrawItems[3]->Width, 59);
  }
  {
    SCOPED_TRACE("the line before a new-line item stays left");
    TLinesDocument T;
    T.Para(0).SetAlignment(mvaJustify);
    T.Add("aa bb");
    T.AddLineBreak("cc");
    // "aa bb" is 35 pixels wide, so half of the line is free, yet none of it may go into the gap.
    T.FormatFor(70);
    EXPECT_EQ(T.Doc.DrawItems[1]->JustifyExtra, 0);
  }
  // Same text and width as the first block, where the gaps grew by 7 each; an explicit direction
  // of either kind switches that off.
  for (TMVBiDiMode Mode : {mvbdLeftToRight, mvbdRightToLeft}) {
    SCOPED_TRACE("a paragraph with a reading direction is laid out left-aligned");
    TLinesDocument T;
    T.Para(0).SetAlignment(mvaJustify);
    T.Para(0).SetBiDiMode(Mode);
    T.Add("aa bb cc dddd");
    T.FormatFor(70);
    for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I)
      EXPECT_EQ(T.Doc.DrawItems[I]->JustifyExtra, 0);
  }
}

std::unique_ptr<TMVTabItemInfo> Tab(TCustomMVData& Doc) {
  auto Item = std::make_unique<TMVTabItemInfo>(&Doc);
  // -1 makes the item continue the current paragraph instead of starting a new one, so the tab
  // stays on the line of the text before it.
  Item->ParaNo = -1;
  return Item;
}

// The tab starts where "aa" ends, at 14, and stretches until the 28-pixel "bbbb" meets the stop.
// For a right stop at 100 the text starts at 100 - 28 = 72 and the tab is 72 - 14 = 58 wide; for a
// centre stop the text starts at 100 - 14 = 86.
TEST(LineCompletion, TabStops) {
  struct {
    const char* Name;
    TMVTabAlign Align;
    int32_t Position;  // 0: the default stops every 48 pixels
    int32_t TabLeft, TabWidth, TextLeft;
  } const Cases[] = {
      {"default stop", mvtaLeft, 0, 14, 34, 48},
      {"left stop", mvtaLeft, 100, 14, 86, 100},
      {"right stop: the text ends at it", mvtaRight, 100, 14, 58, 72},
      {"centre stop: the text is centred on it", mvtaCenter, 100, 14, 72, 86},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLinesDocument T;
    if (Case.Position > 0) {
      TMVTabInfo* Stop = T.Para(0).Tabs().Add();
      Stop->SetAlign(Case.Align);
      Stop->SetPosition(Case.Position);
    }
    T.Add("aa");
    T.Doc.AddItem("", Tab(T.Doc));
    T.Add("bbbb", 0, -1);
    T.FormatFor(150);
    ASSERT_EQ(T.Doc.DrawItems.Count(), 3);
    EXPECT_EQ(T.Doc.DrawItems[1]->Left, Case.TabLeft);
    EXPECT_EQ(T.Doc.DrawItems[1]->Width, Case.TabWidth);
    EXPECT_EQ(T.Doc.DrawItems[2]->Left, Case.TextLeft);
  }
}

// A right tab whose stop lies beyond the line ends the line; on the next it counts as the
// line's right edge.
TEST(LineCompletion, RightTabBeyondTheLine) {
  TLinesDocument T;
  TMVTabInfo* Stop = T.Para(0).Tabs().Add();
  Stop->SetAlign(mvtaRight);
  Stop->SetPosition(200);
  T.Add("aa");
  T.Doc.AddItem("", Tab(T.Doc));
  T.Add("bbbb", 0, -1);
  T.FormatFor(150);
  EXPECT_EQ(ScreenLines(T.Doc), (std::vector<std::string>{"aa", "#|bbbb"}));
  // "bbbb" is 28 wide, so it starts at 122 and the tab fills the line up to there.
  EXPECT_EQ(T.Doc.DrawItems[2]->Left + T.Doc.DrawItems[2]->Width, 150);
}

// Justification after a tab widens only the gaps after the line's last tab.
TEST(LineCompletion, JustificationAfterATab) {
  TLinesDocument T;
  T.Para(0).SetAlignment(mvaJustify);
  T.Add("a b");
  T.Doc.AddItem("", Tab(T.Doc));  // to 48
  T.Add("c d eeeeeeeeee", 0, -1);
  T.FormatFor(90);
  EXPECT_EQ(ScreenLines(T.Doc)[0], "a| b|#|c| d");
  EXPECT_EQ(T.Doc.DrawItems[1]->JustifyExtra, 0);
  // "c d" runs from 48 to 69, and the single gap after the tab takes all 21 remaining pixels. The
  // gap in "a b" gets nothing, since widening it would only eat into the tab.
  EXPECT_EQ(T.Doc.DrawItems[4]->JustifyExtra, 90 - (48 + 21));
}

std::unique_ptr<TMVGraphicItemInfo> Picture(TCustomMVData& Doc, int32_t W, int32_t H,
                                            TMVVAlign VAlign) {
  auto Item =
      std::make_unique<TMVGraphicItemInfo>(&Doc, std::make_unique<TBitmap>(W, H, pf24bit), VAlign);
  Item->ParaNo = -1;
  return Item;
}

// A picture 32 pixels high (with its spacing) on a line of 12-pixel text.
TEST(LineCompletion, AbsolutelyAlignedPictures) {
  // The differences come from 32 - 12 = 20: bottom alignment lowers the text by all of it, middle
  // by half. On the baseline, the text starts at 21 and is 12 high, so it reaches 33, one pixel
  // below the picture, and sets the line's height.
  struct {
    TMVVAlign VAlign;
    int32_t TextTop, PictureTop, NextLineTop;
  } const Cases[] = {
      {mvvaAbsTop, 0, 0, 32},      // the line grows by the difference below
      {mvvaAbsBottom, 20, 0, 32},  // the whole line moves down
      {mvvaAbsMiddle, 10, 0, 32},
      {mvvaBaseline, 21, 0, 33},  // for comparison: the picture stands on the baseline, 1 below it
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.VAlign);
    TLinesDocument T;
    T.Add("aa");
    T.Doc.AddItem("", Picture(T.Doc, 20, 30, Case.VAlign));
    // Without the -1 this text opens a new paragraph, so its top shows how high the picture's line
    // became.
    T.Add("bb");
    T.FormatFor(200);
    ASSERT_EQ(T.Doc.DrawItems.Count(), 3);
    EXPECT_EQ(T.Doc.DrawItems[0]->Top, Case.TextTop);
    EXPECT_EQ(T.Doc.DrawItems[1]->Top, Case.PictureTop);
    EXPECT_EQ(T.Doc.DrawItems[2]->Top, Case.NextLineTop);
  }
}

// Mixed lines in visual order: every draw item keeps its place in the list (reading order);
// only the Lefts change.
TEST(LineCompletion, RightToLeftOrder) {
  // Lefts are listed per item in reading order. In the first case "ab " takes 0 to 21, the second
  // Hebrew run follows at 21 and the first at 35. Reordering happens within the span the text
  // occupies: the leftmost item is at 0 even in right-to-left paragraphs, although the line is 200
  // wide.
  struct {
    const char* Name;
    TMVBiDiMode Paragraph;
    std::vector<std::u16string> Items;
    std::vector<int32_t> Lefts;
  } const Cases[] = {
      {"two Hebrew runs in a left-to-right paragraph swap",
       mvbdLeftToRight,
       {u"ab ", u"\u05D0\u05D1", u"\u05D2\u05D3"},
       {0, 35, 21}},
      {"Latin runs in a right-to-left paragraph keep their order, left of the Hebrew",
       mvbdRightToLeft,
       {u"\u05D0\u05D1", u"cd", u"ef"},
       {28, 0, 14}},
      {"Hebrew runs in a right-to-left paragraph run from the right",
       mvbdRightToLeft,
       {u"\u05D0\u05D1", u"\u05D2\u05D3"},
       {14, 0}},
      {"left-to-right text stays", mvbdLeftToRight, {u"ab", u"cd"}, {0, 14}},
      {"a paragraph without a direction starting in Hebrew runs from the right",
       mvbdUnspecified,
       {u"\u05D0\u05D1", u" ", u"\u05D2\u05D3"},
       {21, 14, 0}},
      {"Latin runs round Hebrew in a paragraph without a direction keep their order",
       mvbdUnspecified,
       {u"ab", u" \u05D0", u"\u05D1 ", u"cd"},
       {0, 28, 14, 42}},
      {"Latin first, then Hebrew with a neutral ending: the ending follows the Latin side",
       mvbdUnspecified,
       {u"ab ", u"\u05D0", u"\u05D1", u"."},
       {0, 28, 21, 35}},
      {"a sign between Hebrew words in a paragraph without a direction goes with them",
       mvbdUnspecified,
       {u"\u05D0\u05D1", u". ", u"\u05D2\u05D3"},
       {28, 14, 0}},
      {"a paragraph without a direction and without Hebrew stays",
       mvbdUnspecified,
       {u"ab", u"cd"},
       {0, 14}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLinesDocument T;
    T.Para(0).SetBiDiMode(Case.Paragraph);
    // Only the first item opens the paragraph; the others continue it. The longest case is 56
    // pixels wide, so everything stays on one line and is reordered together.
    for (size_t I = 0; I < Case.Items.size(); ++I)
      T.AddWide(Case.Items[I], 0, I == 0 ? 0 : -1);
    T.FormatFor(200);
    std::vector<int32_t> Lefts;
    for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I)
      Lefts.push_back(T.Doc.DrawItems[I]->Left);
    EXPECT_EQ(Lefts, Case.Lefts);
  }
}

// The first line of a right-to-left paragraph does not keep the first-line indent on its left.
TEST(LineCompletion, RightToLeftFirstLineIndent) {
  TLinesDocument T;
  T.Para(0).SetBiDiMode(mvbdRightToLeft);
  T.Para(0).SetFirstIndent(7);
  T.AddWide(u"\u05D0\u05D1 \u05D2\u05D3");
  // 21 pixels cannot hold the 35-pixel text, so there are two lines to compare. An indent kept on
  // the left would put the first one at 7.
  T.FormatFor(3 * CharWidth);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
  EXPECT_EQ(T.Doc.DrawItems[0]->Left, 0);
  EXPECT_EQ(T.Doc.DrawItems[1]->Left, 0);
}

}  // namespace

namespace {

// A draw item that grows by 7 afterwards (printing fills in page numbers this way).
TEST(LineCompletion, SetDrawItemWidth) {
  // The line is 42 wide in 98, so before the change it starts at 0, 28 or 56. Left and centred
  // lines keep their start and push "cc" right by 7; the centred line is not centred anew. On the
  // right-aligned line "cc" stays at 84, keeping the right edge at 98.
  struct {
    TMVAlignment Alignment;
    std::vector<int32_t> Lefts;  // of "aa", "bb", "cc" after "bb" grew
  } const Cases[] = {
      {mvaLeft, {0, 14, 35}},
      {mvaCenter, {28, 42, 63}},
      {mvaRight, {49, 63, 84}},  // the draw item and those before it move left
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Alignment);
    TLinesDocument T;
    T.Para(0).SetAlignment(Case.Alignment);
    T.Add("aa");
    T.Add("bb", 0, -1);
    T.Add("cc", 0, -1);
    T.FormatFor(98);
    // The second argument is the new total width, 14 + 7, not the growth. The call comes after
    // formatting because it changes a draw item that layout has already placed.
    T.Doc.SetDrawItemWidth(1, 21);
    std::vector<int32_t> Lefts;
    for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I)
      Lefts.push_back(T.Doc.DrawItems[I]->Left);
    EXPECT_EQ(Lefts, Case.Lefts);
    EXPECT_EQ(T.Doc.DrawItems[1]->Width, 21);
  }
}

}  // namespace
