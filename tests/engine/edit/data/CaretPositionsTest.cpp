// Caret positions of a screen line (left to right, right to left, mixed, UTF-16, between text
// and pictures) and the caret shown at them, with the styles it takes from the caret item.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditDataTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/ParaInfo.h"

namespace {

using mvx::edittest::CharWidth;
using mvx::edittest::TEditDocument;

// Every entry of the caret's line as "x/offset/edge shift", x relative to the line's first
// draw item.
std::string Entries(const TMVEditMVData& Doc) {
  std::string S;
  const int32_t Origin = Doc.CaretPositions.Count() > 0 ? Doc.DrawItems[0]->Left : 0;
  for (int32_t I = 0; I < Doc.CaretPositions.Count(); ++I) {
    const TMVCharPos& P = Doc.CaretPositions.Items(I);
    if (!S.empty())
      S += ' ';
    S += std::to_string(P.CaretX - Origin) + "/" + std::to_string(P.CharOffset) + "/" + std::to_string(P.EdgeShift);
  }
  return S;
}

TEST(CaretPositions, EntriesOfALine) {
  struct {
    const char* Name;
    std::function<void(TEditDocument&)> Build;
    int32_t CaretDrawItem;
    int32_t Hint;
    std::string Entries;
    int32_t Index;  // the chosen entry
  } const Cases[] = {
      {"text: one entry per boundary", [](TEditDocument& T) { T.Add("abc"); }, 0, 0, "0/1/1 7/2/1 14/3/1 21/4/1", 1},
      {"a hint below -1 is the start", [](TEditDocument& T) { T.Add("abc"); }, 0, -5, "0/1/1 7/2/1 14/3/1 21/4/1", 0},
      {"a hint past the text is its end", [](TEditDocument& T) { T.Add("abc"); }, 0, 9, "0/1/1 7/2/1 14/3/1 21/4/1", 3},
      {"an empty text item has its end only", [](TEditDocument& T) { T.Add(""); }, 0, -1, "0/1/1", 0},
      {"two text items share one boundary: the start of the second is the end of the first",
       [](TEditDocument& T) {
         T.Add("ab");
         T.Add("cd", -1);
       },
       1, -1, "0/1/1 7/2/1 14/3/1 21/2/1 28/3/1", 2},
      {"text and a picture: before the picture is the end of the text",
       [](TEditDocument& T) {
         T.Add("ab");
         T.AddPicture(20, 10, -1);
       },
       1, -2, "0/1/1 7/2/1 14/3/1 34/1/2", 2},
      {"after the picture: its right edge, drawn one pixel right",
       [](TEditDocument& T) {
         T.Add("ab");
         T.AddPicture(20, 10, -1);
       },
       1, -1, "0/1/1 7/2/1 14/3/1 34/1/2", 3},
      {"a picture first on its line", [](TEditDocument& T) { T.AddPicture(20, 10); }, 0, -2, "0/0/1 20/1/2", 0},
      {"a right-to-left paragraph: before a picture is its right edge",
       [](TEditDocument& T) {
         T.Para(0).SetBiDiMode(mvbdRightToLeft);
         T.AddPicture(20, 10);
       },
       0, -2, "20/0/2 0/1/1", 0},
      {"right-to-left text is measured by its placement, from the right",
       [](TEditDocument& T) {
         T.Para(0).SetBiDiMode(mvbdRightToLeft);
         T.AddWide(u"\u05D0\u05D1\u05D2");
       },
       0, 0, "21/1/0 14/2/0 7/3/0 0/4/0", 1},
      {"mixed: a Hebrew run after Latin text continues from the Latin end",
       [](TEditDocument& T) {
         T.Add("ab");
         const int32_t Hebrew = T.AddTextStyle();
         T.Sheet.TextStyles().Items(Hebrew)->SetBiDiMode(mvbdRightToLeft);
         T.AddWide(u"\u05D0\u05D1\u05D2", -1, Hebrew);
       },
       1, 0, "0/1/1 7/2/1 14/3/1 28/2/0 21/3/0 14/4/0", 3},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditDocument T;
    Case.Build(T);
    T.FormatFor();
    T.Doc.CaretDrawItem = Case.CaretDrawItem;
    T.Doc.BuildCaretPositions(Case.Hint);
    EXPECT_EQ(Entries(T.Doc), Case.Entries);
    EXPECT_EQ(T.Doc.CaretPosIndex, Case.Index);
  }
}

TEST(CaretPositions, SurrogatePairGivesOneBoundary) {
  TEditDocument T;
  T.AddWide(u"a\U0001F600b", 0, T.AddTextStyle());
  T.FormatFor();
  T.Doc.CaretDrawItem = 0;
  T.Doc.BuildCaretPositions(-1);
  std::vector<int32_t> Offsets;
  for (int32_t I = 0; I < T.Doc.CaretPositions.Count(); ++I)
    Offsets.push_back(T.Doc.CaretPositions.Items(I).CharOffset);
  EXPECT_EQ(Offsets, (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(T.Doc.CaretPositions.Items(1).CaretX, CharWidth);
  // Offset 3 lies inside the pair: the caret stands before it.
  T.Doc.BuildCaretPositions(1);
  EXPECT_EQ(T.Doc.CaretPosIndex, 1);
}

TEST(CaretPositions, ItemPositionOfTheCaret) {
  TEditDocument T;
  T.Add("ab");
  T.Add("cd", -1);
  T.AddPicture(20, 10, -1);
  T.FormatFor();
  struct {
    int32_t DrawItem, Hint, ItemNo, Offset;
  } const Cases[] = {
      {0, 0, 0, 2},
      {1, -1, 0, 3},  // the start of "cd" is the end of "ab"
      {1, 0, 1, 2},
      {2, -2, 1, 3},  // before the picture is the end of "cd"
      {2, -1, 2, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.DrawItem * 10 + Case.Hint);
    T.Doc.CaretDrawItem = Case.DrawItem;
    T.Doc.BuildCaretPositions(Case.Hint);
    EXPECT_EQ(T.Doc.GetCaretItemNo(), Case.ItemNo);
    EXPECT_EQ(T.Doc.GetCaretOffset(), Case.Offset);
  }
}

// The system caret: one pixel wide, the draw item's height + 2 (at most 1000), its bottom at
// the draw item's bottom.
TEST(CaretDisplay, SystemCaretAtTheEntry) {
  TEditDocument T;
  T.Add("abc");
  T.AddPicture(20, 1200);
  T.FormatFor();  // the caret goes to the start
  const int32_t Moves = T.Doc.CaretMoves;
  const int32_t Carets = T.Doc.SystemCarets;
  T.Doc.CaretDrawItem = 0;
  T.Doc.BuildCaretPositions(0);
  T.Doc.UpdateCaret(false, false, false);
  const TMVDrawLineInfo& D = *T.Doc.DrawItems[0];
  EXPECT_TRUE(T.Doc.SystemCaretShown);
  EXPECT_EQ(T.Doc.CaretHeight, D.Height + 2);
  EXPECT_EQ(T.Doc.SystemCaret.Left, D.Left + CharWidth);
  EXPECT_EQ(T.Doc.SystemCaret.Right - T.Doc.SystemCaret.Left, 1);
  EXPECT_EQ(T.Doc.SystemCaret.Bottom, D.Top + D.Height);
  EXPECT_EQ(T.Doc.CaretMoves, Moves + 1);

  T.Doc.CaretDrawItem = 1;
  T.Doc.BuildCaretPositions(-1);
  T.Doc.UpdateCaret(false, false, false);
  EXPECT_EQ(T.Doc.CaretHeight, 1000);
  EXPECT_EQ(T.Doc.SystemCarets, Carets + 2);
}

TEST(CaretDisplay, HiddenReadOnlyCaretStillGovernsStyles) {
  TEditDocument T;
  const int32_t Para = T.AddPara();
  T.Add("ab");
  T.Add("cd", Para);
  T.FormatFor();
  T.Doc.ReadOnly = true;
  T.Doc.HideReadOnlyCaret = true;
  const int32_t Before = T.Doc.SystemCarets;
  T.Doc.CaretDrawItem = 1;
  T.Doc.BuildCaretPositions(0);
  T.Doc.UpdateCaret(false, false, false);
  EXPECT_EQ(T.Doc.SystemCarets, Before);
  EXPECT_EQ(T.Doc.CurrentParaStyle, Para);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 1);
}

TEST(CaretDisplay, BrokenIndexIsRepairedBeforeItIsReported) {
  TEditDocument T;
  T.Add("ab");
  T.Add("cd");
  T.FormatFor();
  T.Doc.CaretDrawItem = 1;
  T.Doc.BuildCaretPositions(0);
  T.Doc.CaretPosIndex = 7;
  try {
    T.Doc.UpdateCaret(false, false, false);
    FAIL() << "no exception";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "Invalid caret position. Please contact the developer, if you can reproduce this problem");
  }
  EXPECT_EQ(T.Doc.CaretDrawItem, 0);
  ASSERT_GE(T.Doc.CaretPosIndex, 0);
  EXPECT_LT(T.Doc.CaretPosIndex, T.Doc.CaretPositions.Count());
  EXPECT_NO_THROW(T.Doc.UpdateCaret(false, false, false));
}

// Text whose style does not switch automatically leaves the current text style at the last
// one that did.
TEST(CaretDisplay, CurrentTextStyleFollowsSwitchableStyles) {
  TEditDocument T;
  const int32_t Fixed = T.AddTextStyle();
  T.Sheet.TextStyles().Items(Fixed)->SetProtection(TMVProtectOptions{mvprDoNotAutoSwitch});
  const int32_t Other = T.AddTextStyle();
  T.Add("ab", 0, 0);
  T.Add("cd", 0, Fixed);
  T.Add("ef", 0, Other);
  T.FormatFor();
  const int32_t Expected[] = {0, 0, Other};
  for (int32_t DrawNo = 0; DrawNo < 3; ++DrawNo) {
    SCOPED_TRACE(DrawNo);
    T.Doc.CaretDrawItem = DrawNo;
    T.Doc.BuildCaretPositions(0);
    T.Doc.UpdateCaret(false, false, false);
    EXPECT_EQ(T.Doc.CurrentTextStyle, Expected[DrawNo]);
  }
  EXPECT_EQ(T.Doc.LastSwitchableTextStyle, Other);
}

// Items removed without a new layout leave draw items behind: the caret on one of them is no
// caret, never a read past the items.
TEST(CaretPositions, LeftOverDrawItemsGiveNoCaretItem) {
  TEditDocument T;
  T.Add("ab");
  T.Add("cd");
  T.FormatFor();
  T.Doc.CaretDrawItem = 1;
  T.Doc.BuildCaretPositions(0);
  T.Doc.DeleteItems(1, 1);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), -1);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 0);
}

}  // namespace
