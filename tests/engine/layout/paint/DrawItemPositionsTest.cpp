// Positions in a formatted document: item positions, draw-item positions and points, in both
// directions, with the fixed-metrics font (7 pixels a character, lines 12 pixels high).
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ParaInfo.h"

using namespace mvx::painttest;

namespace {

// "abc def ghi" wrapped at 56 pixels (the space at the break is dropped), a 14 x 14 picture
// after "ghi", an empty paragraph and a word wider than the line:
//   0: item 0, chars 1-7 "abc def"   Left 0  Top 0   Width 49
//   1: item 0, chars 9-11 "ghi"      Left 0  Top 15  Width 21
//   2: item 1, the picture           Left 21 Top 12  Width 14 Height 14
//   3: item 2, empty                 Left 0  Top 27  Width 0
//   4: item 3, "abcdefghij"          Left 0  Top 39  Width 70
class Positions : public ::testing::Test {
protected:
  void SetUp() override {
    P.Add("abc def ghi");
    P.AddPicture(14, 14, clRed, true);
    P.Add("");
    P.Add("abcdefghij");
    P.FormatFor(56);
    ASSERT_EQ(P.Doc.DrawItems.Count(), 5);
    ASSERT_EQ(P.Doc.DrawItems[1]->Top, 15);
    ASSERT_EQ(P.Doc.DrawItems[2]->Top, 12);
    ASSERT_EQ(P.Doc.DrawItems[2]->Left, 21);
  }
  TPaintDocument P;
};

struct TPositionCase {
  int32_t ItemNo, ItemOffs;  // item position
  int32_t DrawNo, DrawOffs;  // the same as a draw-item position
  int32_t X, Y;              // a point that gives it
};

constexpr TPositionCase PositionCases[] = {
    {0, 1, 0, 1, 0, 1},      // start of the document
    {0, 2, 0, 2, 7, 1},      // after "a"
    {0, 8, 0, 8, 49, 1},     // end of the first line (before the dropped space)
    {0, 9, 1, 1, 0, 16},     // start of the second line
    {0, 12, 1, 4, 20, 16},   // end of the text before the picture (21 is the picture's)
    {1, 0, 2, 0, 21, 13},    // before the picture (its left half)
    {1, 1, 2, 1, 35, 13},    // after it (its right half)
    {2, 1, 3, 1, 0, 28},     // the empty paragraph
    {3, 11, 4, 11, 70, 40},  // end of the document
};

TEST_F(Positions, ConvertBetweenItemsDrawItemsAndPoints) {
  for (const TPositionCase& C : PositionCases) {
    SCOPED_TRACE(testing::Message() << "item " << C.ItemNo << " offset " << C.ItemOffs);
    int32_t DrawNo = -2, DrawOffs = -2;
    P.Doc.ItemPosToDrawItemPos(C.ItemNo, C.ItemOffs, DrawNo, DrawOffs);
    EXPECT_EQ(DrawNo, C.DrawNo);
    EXPECT_EQ(DrawOffs, C.DrawOffs);
    int32_t ItemNo = -2, ItemOffs = -2;
    P.Doc.DrawItemPosToItemPos(C.DrawNo, C.DrawOffs, ItemNo, ItemOffs);
    EXPECT_EQ(ItemNo, C.ItemNo);
    EXPECT_EQ(ItemOffs, C.ItemOffs);
    P.Doc.FindDrawItemAtPos(C.X, C.Y, DrawNo, DrawOffs, false);
    EXPECT_EQ(DrawNo, C.DrawNo);
    EXPECT_EQ(DrawOffs, C.DrawOffs);
  }
}

struct TPointCase {
  const char* What;
  int32_t X, Y;
  bool Exact;
  int32_t DrawNo, Offs;
};

constexpr TPointCase PointCases[] = {
    {"nearer the left boundary of b", 10, 5, false, 0, 2},
    {"nearer the right boundary of b", 11, 5, false, 0, 3},
    {"right of the last character of a line", 300, 5, false, 0, 8},
    {"left of a line", -20, 16, false, 1, 1},
    {"right of the picture, still its line", 200, 20, false, 2, 1},
    {"above the document: the first line", 10, -30, false, 0, 2},
    {"below the document: the last line", 15, 900, false, 4, 3},
    {"exact: the point is on no draw item", 200, 20, true, -1, -1},
    {"exact: on the picture", 33, 20, true, 2, 1},
};

TEST_F(Positions, PointsGiveCaretPositions) {
  for (const TPointCase& C : PointCases) {
    SCOPED_TRACE(C.What);
    int32_t DrawNo = -2, Offs = -2;
    P.Doc.FindDrawItemAtPos(C.X, C.Y, DrawNo, Offs, C.Exact);
    EXPECT_EQ(DrawNo, C.DrawNo);
    EXPECT_EQ(Offs, C.Offs);
  }
}

TEST_F(Positions, DrawItemsByYAndByPoint) {
  // Mode 1 keeps two lines above the point: just below the top of the empty paragraph's line
  // gives the last draw item of the line above it; near the top of the document 0.
  EXPECT_EQ(P.Doc.FindDrawItemByY(28, 1), 2);
  EXPECT_EQ(P.Doc.FindDrawItemByY(1, 1), 0);
  EXPECT_EQ(P.Doc.FindDrawItemByY(-5, 1), 0);
  EXPECT_EQ(P.Doc.FindDrawItemByY(28, 0), 4);
  EXPECT_EQ(P.Doc.FindDrawItemByY(900, 3), 4);
  // The picture rises above the text of its line.
  EXPECT_EQ(P.Doc.FindDrawItemAt(25, 13), 2);
  EXPECT_EQ(P.Doc.FindDrawItemAt(5, 13), -1);
  EXPECT_EQ(P.Doc.FindDrawItemAt(5, 16), 1);
  EXPECT_EQ(P.Doc.FindDrawItemAt(49, 5), -1);  // right edge excluded
  EXPECT_EQ(P.Doc.FindDrawItemAt(5, 900), -1);
  int32_t DrawNo = -2, DrawOffs = -2;
  P.Doc.GetItemEndDrawPos(0, DrawNo, DrawOffs);
  EXPECT_EQ(DrawNo, 1);
  EXPECT_EQ(DrawOffs, 4);
  EXPECT_EQ(P.Doc.FindItemFirstDrawItem(1), 2);
  EXPECT_EQ(P.Doc.FindItemFirstDrawItem(-1), -1);
  int32_t First = 0, Last = 0;
  P.Doc.GetLineDrawItemRange(2, First, Last);
  EXPECT_EQ(First, 1);
  EXPECT_EQ(Last, 2);
}

TEST_F(Positions, SelectionBoundsRoundTripAndNormalise) {
  P.Doc.SetSelectionBounds(3, 0, 5, 2);  // from inside the last item back to "a|bc"
  EXPECT_EQ(P.Doc.SelStartDrawNo, 4);
  EXPECT_EQ(P.Doc.SelEndDrawNo, 0);
  int32_t StartItemNo, EndItemNo, StartOffs, EndOffs;
  P.Doc.GetSelectionBounds(StartItemNo, EndItemNo, StartOffs, EndOffs, true);
  EXPECT_EQ(StartItemNo, 0);
  EXPECT_EQ(StartOffs, 2);
  EXPECT_EQ(EndItemNo, 3);
  EXPECT_EQ(EndOffs, 5);
}

TEST_F(Positions, HoverFollowsThePoint) {
  P.Doc.UpdateHoverDrawItem(20, 3, 5, 10);  // document point (25, 13): the picture
  EXPECT_EQ(P.Doc.Interaction().HoverDrawNo, 2);
  P.Doc.UpdateHoverDrawItem(500, 500, 0, 0);
  EXPECT_EQ(P.Doc.Interaction().HoverDrawNo, -1);
}

// Draw items filled by hand: one item "abcdefgh" whose word is wrapped after "abcd", and a
// picture in a right-to-left paragraph.
class HandLaidPositions : public ::testing::Test {
protected:
  void SetUp() override {
    const int32_t Rtl = P.AddPara();
    P.Sheet.ParaStyles().Items(Rtl)->SetBiDiMode(mvbdRightToLeft);
    P.Add("abcdefgh");
    P.AddPicture(20, 10, clRed, false);
    P.Doc.GetItem(1)->ParaNo = Rtl;
    AddDrawItem(0, 0, 28, 12, 0, 1, 4, 255);
    AddDrawItem(0, 12, 28, 12, 0, 5, 4, 255);
    AddDrawItem(80, 24, 20, 10, 1, 0, 0, 255);
    // A list marker and the text after it.
    P.Doc.AddItem("", std::make_unique<TMVMarkerItemInfo>(&P.Doc));
    P.Doc.AddTextNoTag("xy", 0, -1);
    AddDrawItem(0, 36, 10, 12, 2, 0, 0, 255);
    AddDrawItem(10, 36, 14, 12, 3, 1, 2, 0);
  }
  void AddDrawItem(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t ItemNo,
                   int32_t FirstChar, int32_t CharCount, uint8_t StartsLine) {
    auto D = std::make_unique<TMVDrawLineInfo>(Left, Top, Width, Height, ItemNo, StartsLine);
    D->FirstChar = FirstChar;
    D->CharCount = CharCount;
    if (P.Doc.GetItem(ItemNo)->DrawItemNo < 0)
      P.Doc.GetItem(ItemNo)->DrawItemNo = P.Doc.DrawItems.Count();
    P.Doc.DrawItems.Add(std::move(D));
  }
  TPaintDocument P;
};

TEST_F(HandLaidPositions, BetweenTwoPiecesOfAWrappedWordIsTheEndOfTheFirst) {
  int32_t DrawNo = -2, DrawOffs = -2;
  P.Doc.ItemPosToDrawItemPos(0, 5, DrawNo, DrawOffs);
  EXPECT_EQ(DrawNo, 0);
  EXPECT_EQ(DrawOffs, 5);
  P.Doc.ItemPosToDrawItemPos(0, 6, DrawNo, DrawOffs);
  EXPECT_EQ(DrawNo, 1);
  EXPECT_EQ(DrawOffs, 2);
}

TEST_F(HandLaidPositions, PictureHalvesAreMirroredInRightToLeftParagraphs) {
  int32_t DrawNo = -2, Offs = -2;
  P.Doc.FindDrawItemAtPos(85, 28, DrawNo, Offs, false);
  EXPECT_EQ(DrawNo, 2);
  EXPECT_EQ(Offs, 1);
  P.Doc.FindDrawItemAtPos(95, 28, DrawNo, Offs, false);
  EXPECT_EQ(Offs, 0);
}

TEST(RightToLeftPositions, AGapBetweenDrawItemsBelongsToTheOneOnItsRight) {
  TPaintDocument P;
  const int32_t Rtl = P.AddPara();
  P.Sheet.ParaStyles().Items(Rtl)->SetBiDiMode(mvbdRightToLeft);
  P.AddPicture(20, 10, clRed, false);
  P.AddPicture(20, 10, clRed, true);
  P.Doc.GetItem(0)->ParaNo = P.Doc.GetItem(1)->ParaNo = Rtl;
  // Reading order from the right: item 0 at 80..100, item 1 at 40..60.
  P.Doc.DrawItems.Add(std::make_unique<TMVDrawLineInfo>(80, 0, 20, 10, 0, 255));
  P.Doc.DrawItems.Add(std::make_unique<TMVDrawLineInfo>(40, 0, 20, 10, 1, 0));
  P.Doc.GetItem(0)->DrawItemNo = 0;
  P.Doc.GetItem(1)->DrawItemNo = 1;
  struct TCase {
    int32_t X, DrawNo, Offs;
  };
  constexpr TCase Cases[] = {
      {70, 0, 1},   // in the gap: after (left of) the right-hand item
      {120, 0, 0},  // right of the line: before the first item
      {10, 1, 1},   // left of the line: after the last
      {45, 1, 1},   // the left half of the left-hand item is its end
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.X);
    int32_t DrawNo = -2, Offs = -2;
    P.Doc.FindDrawItemAtPos(C.X, 5, DrawNo, Offs, false);
    EXPECT_EQ(DrawNo, C.DrawNo);
    EXPECT_EQ(Offs, C.Offs);
  }
}

TEST_F(HandLaidPositions, ClickOnAListMarkerGivesTheStartOfTheTextAfterIt) {
  int32_t DrawNo = -2, Offs = -2;
  P.Doc.FindDrawItemAtPos(8, 40, DrawNo, Offs, false);
  EXPECT_EQ(DrawNo, 4);
  EXPECT_EQ(Offs, 1);
  P.Doc.FindDrawItemAtPos(8, 40, DrawNo, Offs, true);  // exactly: the marker itself
  EXPECT_EQ(DrawNo, 3);
  EXPECT_EQ(Offs, 1);
}

// Every walk over draw items or lines ends on a document without items, with an empty
// paragraph only, or formatted for a width of zero or less.
TEST(PositionsOnDegenerateDocuments, EveryQueryEnds) {
  struct TCase {
    const char* What;
    const char* Text;  // nullptr: no items
    int32_t Width;
  };
  constexpr TCase Cases[] = {
      {"no items", nullptr, 100},
      {"an empty paragraph", "", 100},
      {"zero width", "abc def", 0},
      {"negative width", "abc def", -40},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPaintDocument P;
    if (C.Text != nullptr)
      P.Add(C.Text);
    P.FormatFor(C.Width);
    const int32_t Count = P.Doc.DrawItems.Count();
    int32_t DrawNo = -2, Offs = -2;
    P.Doc.FindDrawItemAtPos(10, 10, DrawNo, Offs, false);
    EXPECT_EQ(DrawNo, Count == 0 ? -1 : 0);
    P.Doc.FindDrawItemAtPos(-10, 500, DrawNo, Offs, true);
    EXPECT_LE(P.Doc.FindDrawItemByY(500, 1), std::max(Count - 1, 0));
    EXPECT_EQ(P.Doc.FindDrawItemByY(500, 3), std::max(Count - 1, 0));
    EXPECT_EQ(P.Doc.FindDrawItemAt(1000, 1000), -1);
    EXPECT_EQ(P.Doc.GetFirstVisibleItemNo(), Count == 0 ? -1 : 0);
    EXPECT_EQ(P.Doc.GetLastVisibleItemNo(), Count == 0 ? -1 : P.Doc.DrawItems.Last()->ItemNo);
    P.Doc.ItemPosToDrawItemPos(0, 1, DrawNo, Offs);
    EXPECT_EQ(DrawNo, Count == 0 ? -1 : 0);
    P.Doc.DrawItemPosToItemPos(Count, 0, DrawNo, Offs);
    EXPECT_EQ(DrawNo, -1);
  }
}

}  // namespace
