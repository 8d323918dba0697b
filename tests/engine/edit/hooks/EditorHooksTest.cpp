// The editable document's answers to the formatted data's selection and search: the caret is an
// empty selection, a search goes on from the caret and leaves the caret on what it found, and a
// format that keeps the layout keeps the caret on its character.
#include <gtest/gtest.h>

#include <string>

#include "engine/edit/FixedAreaEditData.h"
#include "tests/support/LayoutFixture.h"

namespace {

// Two paragraphs: "beta alpha beta" (the word at offsets 1 and 12) and "beta gamma".
class EditorHooks : public ::testing::Test {
protected:
  void SetUp() override {
    D.Doc.AddTextNoTag("beta alpha beta", 0, 0);
    D.Doc.AddTextNoTag("beta gamma", 0, 0);
    D.Doc.Format(false);
  }

  void PutCaret(int32_t ItemNo, int32_t Offs) {
    D.Doc.Deselect(nullptr, false);
    int32_t DrawNo = -1, DrawOffs = 0;
    D.Doc.ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
    ASSERT_GE(DrawNo, 0);
    D.Doc.CaretDrawItem = DrawNo;
    D.Doc.BuildCaretPositions(DrawOffs - 2);
  }

  // "start item:offset-end item:offset", as normalised.
  std::string Selection() {
    int32_t StartNo, EndNo, StartOffs, EndOffs;
    D.Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
    return std::to_string(StartNo) + ":" + std::to_string(StartOffs) + "-" + std::to_string(EndNo) + ":" +
           std::to_string(EndOffs);
  }

  std::string Caret() { return std::to_string(D.Doc.GetCaretItemNo()) + ":" + std::to_string(D.Doc.GetCaretOffset()); }

  mvx::test::TFixedFontDocument<TMVFixedAreaEditData> D;
};

TEST_F(EditorHooks, TheCaretIsAnEmptySelection) {
  PutCaret(1, 3);
  EXPECT_EQ(Selection(), "1:3-1:3");
  int32_t StartNo, EndNo, StartOffs, EndOffs;
  D.Doc.GetSelectionOrCaretBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  EXPECT_EQ(std::to_string(StartNo) + ":" + std::to_string(StartOffs), "1:3");
  EXPECT_EQ(std::to_string(EndNo) + ":" + std::to_string(EndOffs), "1:3");
  EXPECT_FALSE(D.Doc.SelectionExists(false, false));

  D.Doc.CaretDrawItem = -1;  // no caret: no selection either
  D.Doc.GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  EXPECT_EQ(StartNo, -1);
  EXPECT_EQ(EndNo, -1);
  EXPECT_EQ(StartOffs, -1);
}

TEST_F(EditorHooks, SearchGoesOnFromTheCaret) {
  struct {
    const char* Name;
    int32_t ItemNo, Offs;
    bool Down, FromStart;
    const char* Found;  // the selection
    const char* Caret;  // at the moving end
  } const Cases[] = {
      {"down from the start", 0, 1, true, false, "0:1-0:5", "0:5"},
      {"down from inside the first word", 0, 2, true, false, "0:12-0:16", "0:16"},
      {"down from an item's end: the next item", 0, 16, true, false, "1:1-1:5", "1:5"},
      {"up from an item's start: the previous item", 1, 1, false, false, "0:12-0:16", "0:12"},
      {"up from inside an item", 1, 11, false, false, "1:1-1:5", "1:1"},
      {"from the document's start, wherever the caret is", 1, 11, true, true, "0:1-0:5", "0:5"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    PutCaret(C.ItemNo, C.Offs);
    ASSERT_TRUE(D.Doc.SearchText(C.Down, false, false, C.FromStart, false, "beta"));
    EXPECT_EQ(Selection(), C.Found);
    EXPECT_EQ(Caret(), C.Caret);
  }
}

TEST_F(EditorHooks, SearchingAgainFindsEachHitOnceThenStops) {
  PutCaret(0, 1);
  std::string Hits;
  while (D.Doc.SearchText(true, false, false, false, false, "beta")) {
    Hits += Selection() + " ";
    ASSERT_LT(Hits.size(), 100u);
  }
  EXPECT_EQ(Hits, "0:1-0:5 0:12-0:16 1:1-1:5 ");
}

// One character right is one character width right; the next line is one line lower; the
// first position of a line is the left edge of its draw item, one pixel above its top.
TEST_F(EditorHooks, TheInputMethodWindowFollowsTheCaret) {
  int32_t X0, Y0, X, Y;
  PutCaret(0, 1);
  ASSERT_TRUE(D.Doc.GetCaretClientPos(X0, Y0));
  const TMVDrawLineInfo& First = *D.Doc.DrawItems[D.Doc.CaretDrawItem];
  EXPECT_EQ(X0, First.Left - D.Doc.GetHScrollPos());
  EXPECT_EQ(Y0, First.Top - D.Doc.GetVScrollPos() - 1);
  PutCaret(0, 3);
  ASSERT_TRUE(D.Doc.GetCaretClientPos(X, Y));
  EXPECT_EQ(X - X0, 2 * mvx::test::FixedCharWidth);
  EXPECT_EQ(Y, Y0);
  D.Doc.CaretPositions.Clear();
  EXPECT_FALSE(D.Doc.GetCaretClientPos(X, Y));
}

TEST_F(EditorHooks, FormattingKeepsTheCaretOnItsCharacterOnlyWhenTheLayoutIsKept) {
  PutCaret(1, 4);
  D.Doc.FormatDocument(true, true, false, false, false, D.Doc.GetFormatCanvas(), 0, false);
  EXPECT_EQ(Caret(), "1:4");
  D.Doc.Format(false);
  EXPECT_EQ(Caret(), "0:1");
  EXPECT_EQ(Selection(), "0:1-0:1");
}

}  // namespace

namespace {

// Counts the re-check requests of live spelling, with the item each one names.
class TRecheckData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  void RecheckModifiedWord(TMVEditMVData& Data, int32_t ItemNo) override {
    Asked += (&Data == this ? "" : "other ") + std::to_string(ItemNo) + " ";
  }
  std::string Asked;
};

TEST(EditorCaretMoves, TheWordLeftIsCheckedAgain) {
  mvx::test::TFixedFontDocument<TRecheckData> D;
  D.Doc.AddTextNoTag("one", 0, 0);
  D.Doc.AddTextNoTag("two", 0, 0);
  D.Doc.Format(false);
  D.Doc.Asked.clear();
  // Selecting a found text moves the caret away from item 0, where it stood.
  ASSERT_TRUE(D.Doc.SearchText(true, false, false, false, false, "two"));
  EXPECT_EQ(D.Doc.Asked, "0 ");
  D.Doc.Asked.clear();
  D.Doc.CaretDrawItem = -1;  // no caret: nothing to check
  D.Doc.SelectItemRange(0, 1, 1, false);
  EXPECT_EQ(D.Doc.Asked, "");
}

}  // namespace
