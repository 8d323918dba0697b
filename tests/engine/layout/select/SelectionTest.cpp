// The selection of a formatted document with the fixed-metrics font (7 pixels a character):
// points to item positions, words under a point, the selection in both directions, widening to
// lines and paragraphs, and where the editor may insert.
#include <gtest/gtest.h>

#include "SelectTestSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::selecttest;

namespace {

// "abc def ghi" wrapped at 56 pixels (the space at the break is dropped), a 14 x 14 picture
// after "ghi", then the paragraphs "jkl" and "mno pqr":
//   0: item 0 "abc def"  1: item 0 "ghi"  2: item 1 picture (Left 21)  3: item 2  4: item 3
class Selection : public ::testing::Test {
protected:
  void SetUp() override {
    T.Add("abc def ghi");
    T.AddPicture(14, 14, true);
    T.Add("jkl");
    T.Add("mno pqr");
    T.FormatFor(56);
    ASSERT_EQ(T.Doc.DrawItems.Count(), 5);
    ASSERT_EQ(T.Doc.DrawItems[2]->Left, 21);
  }
  TSelectDocument T;
};

TEST_F(Selection, PointToItemPositionAndBack) {
  struct {
    const char* What;
    int32_t X, DrawNo;        // a point on the line of draw item DrawNo
    int32_t ItemNo, Offs;     // the item position found there
  } const Cases[] = {
      {"start of the document", 0, 0, 0, 1},
      {"end of the first line, before the dropped space", 49, 0, 0, 8},
      {"right of the first line's end", 55, 0, 0, 8},
      {"start of the wrapped line", 0, 1, 0, 9},
      {"end of the text before the picture", 20, 1, 0, 12},
      {"left half of the picture", 22, 2, 1, 0},
      {"right half of the picture", 34, 2, 1, 1},
      {"right of the picture, the line's end", 50, 2, 1, 1},
      {"between two characters of the next paragraph", 10, 3, 2, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TCustomMVFormattedData* Data = nullptr;
    int32_t ItemNo = -1, Offs = -1;
    bool AcceptsDrop = true;
    T.Doc.FindItemAtPosDeep(C.X, T.YOf(C.DrawNo), Data, ItemNo, Offs, false, AcceptsDrop);
    EXPECT_EQ(Data, &T.Doc);
    EXPECT_EQ(ItemNo, C.ItemNo);
    EXPECT_EQ(Offs, C.Offs);
    EXPECT_FALSE(AcceptsDrop);
    // Back: the position lies in the draw item that was hit.
    int32_t DrawNo = -1, DrawOffs = -1;
    T.Doc.ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
    EXPECT_EQ(DrawNo, C.DrawNo);
  }
}

TEST(SelectionRightToLeft, PointToItemPositionAndWord) {
  // Three Hebrew letters in a right-to-left paragraph: the first letter is the rightmost.
  TSelectDocument T;
  T.Sheet.ParaStyles().Items(0)->SetBiDiMode(mvbdRightToLeft);
  T.AddWide(u"\u05D0\u05D1\u05D2 \u05D3\u05D4");
  T.FormatFor(200);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 1);
  const int32_t Left = T.Doc.DrawItems[0]->Left;
  ASSERT_EQ(T.Doc.DrawItems[0]->Width, 6 * CharWidth);
  struct {
    int32_t X, Offs;
  } const Points[] = {
      {Left + 6 * CharWidth - 1, 1},  // at the right edge: before the first letter
      {Left + 5 * CharWidth - 1, 2},
      {Left + 1, 7},                   // at the left edge: after the last letter
  };
  for (const auto& P : Points) {
    SCOPED_TRACE(P.X);
    TCustomMVFormattedData* Data = nullptr;
    int32_t ItemNo = -1, Offs = -1;
    bool AcceptsDrop = false;
    T.Doc.FindItemAtPosDeep(P.X, 1, Data, ItemNo, Offs, false, AcceptsDrop);
    EXPECT_EQ(ItemNo, 0);
    EXPECT_EQ(Offs, P.Offs);
  }
  // The rightmost letters are the first word.
  std::string Word;
  int32_t StyleNo = -9, ItemNo = -1, Offs = -1;
  TCustomMVFormattedData* Data = nullptr;
  ASSERT_TRUE(T.Doc.GetWordAt(Word, Left + 5 * CharWidth + 3, 1, StyleNo, ItemNo, Offs, Data));
  EXPECT_EQ(Offs, 1);
  EXPECT_EQ(Word.size(), 6u);  // three UTF-16 letters
}

TEST_F(Selection, WordUnderAPoint) {
  struct {
    int32_t X, DrawNo;
    const char* Word;
    int32_t ItemNo, Offs, StyleNo;
  } const Cases[] = {
      {1, 0, "abc", 0, 1, 0},    // each character of the first word finds it from its start
      {10, 0, "abc", 0, 1, 0},
      {20, 0, "abc", 0, 1, 0},
      {24, 0, "", 0, 4, 0},      // the space: an empty word at its position
      {30, 0, "def", 0, 5, 0},
      {3, 1, "ghi", 0, 9, 0},    // the wrapped line: positions count from the item's start
      {25, 2, "", 1, -1, -3},    // the picture: its own (empty) text, its kind
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.X);
    std::string Word = "?";
    int32_t StyleNo = -9, ItemNo = -9, Offs = -1;
    TCustomMVFormattedData* Data = nullptr;
    ASSERT_TRUE(T.Doc.GetWordAt(Word, C.X, T.YOf(C.DrawNo), StyleNo, ItemNo, Offs, Data));
    EXPECT_EQ(Data, &T.Doc);
    EXPECT_EQ(Word, C.Word);
    EXPECT_EQ(ItemNo, C.ItemNo);
    EXPECT_EQ(StyleNo, C.StyleNo);
    if (C.StyleNo >= 0)
      EXPECT_EQ(Offs, C.Offs);
  }
  std::string Word;
  int32_t StyleNo = 0, ItemNo = 0, Offs = 0;
  TCustomMVFormattedData* Data = nullptr;
  EXPECT_FALSE(T.Doc.GetWordAt(Word, 300, 1, StyleNo, ItemNo, Offs, Data));
  EXPECT_EQ(ItemNo, -1);

  T.Doc.SelectWordAt(25, T.YOf(2));
  EXPECT_EQ(ItemBounds(T.Doc), "1:0-1:1");
  T.Doc.SelectWordAt(30, T.YOf(0));
  EXPECT_EQ(ItemBounds(T.Doc), "0:5-0:8");
}

TEST_F(Selection, WordBoundsInsideADrawItem) {
  struct {
    int32_t DrawNo, Offs;
    bool InWord;
    int32_t Start, End;
  } const Cases[] = {
      {0, 2, true, 1, 4},   // inside "abc"
      {0, 6, true, 5, 8},   // inside "def"
      {0, 4, false, 0, 0},  // after "abc", before the space
      {0, 5, false, 0, 0},  // after the space
      {0, 1, false, 0, 0},  // a draw item's start is never inside a word
      {2, 0, false, 0, 0},  // the picture
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.DrawNo << " " << C.Offs);
    EXPECT_EQ(T.Doc.IsInWord(C.DrawNo, C.Offs), C.InWord);
    if (!C.InWord)
      continue;
    int32_t Start = 0, End = 0;
    T.Doc.GetWordBounds(C.DrawNo, C.Offs, Start, End);
    EXPECT_EQ(Start, C.Start);
    EXPECT_EQ(End, C.End);
  }
}

TEST_F(Selection, NormalizedTheSameInBothDirections) {
  T.Doc.SetSelectionItemBounds(0, 2, 2, 3);
  EXPECT_TRUE(T.Doc.IsSelectionForward());
  const std::string Bounds = ItemBounds(T.Doc);
  TRect Rect;
  T.Doc.GetSelectionRect(Rect);
  const std::string Text = T.Doc.GetSelText(false);
  EXPECT_EQ(Bounds, "0:2-2:3");
  EXPECT_EQ(Text, "bc def ghi\r\njk");
  EXPECT_EQ(Rect, (TRect{0, 0, 49, T.Doc.DrawItems[3]->Top + T.Doc.DrawItems[3]->Height}));

  T.Doc.SetSelectionItemBounds(2, 3, 0, 2);
  EXPECT_FALSE(T.Doc.IsSelectionForward());
  EXPECT_EQ(ItemBounds(T.Doc), Bounds);
  TRect Backward;
  T.Doc.GetSelectionRect(Backward);
  EXPECT_EQ(Backward, Rect);
  EXPECT_EQ(T.Doc.GetSelText(false), Text);
  // Not normalized, the anchor comes first.
  int32_t S, SO, E, EO;
  T.Doc.GetSelectionItemBounds(S, SO, E, EO, false);
  EXPECT_EQ(S, 2);
  EXPECT_EQ(E, 0);

  struct {
    int32_t ItemNo, Offs;
    bool Inclusive, In;
  } const Positions[] = {
      {0, 2, true, true}, {0, 2, false, false}, {0, 1, true, false}, {1, 0, false, true},
      {2, 3, true, true}, {2, 3, false, false}, {3, 1, true, false},
  };
  for (const auto& P : Positions) {
    SCOPED_TRACE(testing::Message() << P.ItemNo << ":" << P.Offs << " " << P.Inclusive);
    EXPECT_EQ(T.Doc.IsPosInSelection(P.ItemNo, P.Offs, P.Inclusive), P.In);
  }

  // An empty selection is no selection, and the query that drops it does.
  T.Doc.SetSelectionItemBounds(0, 3, 0, 3);
  EXPECT_FALSE(T.Doc.SelectionExists(false, false));
  EXPECT_EQ(ItemBounds(T.Doc), "0:3-0:3");
  EXPECT_FALSE(T.Doc.SelectionExists(true, false));
  EXPECT_EQ(ItemBounds(T.Doc), "none");
  EXPECT_EQ(T.Doc.GetSelText(false), "");
  T.Doc.GetSelectionRect(Rect);
  EXPECT_EQ(Rect, (TRect{0, 0, 56, 400}));
}

TEST_F(Selection, SelectedImage) {
  struct {
    int32_t S, SO, E, EO;
    bool Picture;
  } const Cases[] = {
      {1, 0, 1, 1, true},    // the picture whole
      {0, 12, 1, 1, true},   // from the end of the text before it
      {0, 12, 2, 1, true},   // to the start of the next item
      {1, 0, 2, 2, false},   // with a character of the next item
      {0, 11, 1, 1, false},  // with the character before it
      {0, 1, 0, 4, false},   // text only
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.S << ":" << C.SO << "-" << C.E << ":" << C.EO);
    T.Doc.SetSelectionItemBounds(C.S, C.SO, C.E, C.EO);
    EXPECT_EQ(T.Doc.GetSelectedImage() != nullptr, C.Picture);
  }
}

TEST_F(Selection, WidenedToLinesAndParagraphs) {
  struct {
    const char* What;
    int32_t S, SO, E, EO;   // the selection set (anchor first)
    int32_t Widening;       // 0 lines, 1 lines collapsed to the anchor, 2 paragraphs, 3 paragraphs if several
    const char* Result;     // normalized
    bool AnchorFirst;       // the anchor still comes first
  } const Cases[] = {
      {"lines forward", 0, 3, 0, 10, 0, "0:1-1:1", true},
      {"lines backward", 0, 10, 0, 3, 0, "0:1-1:1", false},
      {"lines collapsed to the anchor's line", 0, 10, 3, 2, 1, "0:9-1:1", true},
      {"paragraphs forward", 0, 5, 2, 2, 2, "0:1-2:4", true},
      {"paragraphs backward", 3, 3, 0, 10, 2, "0:1-3:8", false},
      {"one paragraph is not widened when only several are", 0, 2, 0, 4, 3, "0:2-0:4", true},
      {"two paragraphs are", 2, 2, 3, 2, 3, "2:1-3:8", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Doc.SetSelectionItemBounds(C.S, C.SO, C.E, C.EO);
    switch (C.Widening) {
    case 0:
    case 1:
      T.Doc.ExpandSelectionToLines(C.Widening == 1);
      break;
    default:
      EXPECT_EQ(T.Doc.ExpandSelectionToParas(C.Widening == 3), std::string(C.Result) != "0:2-0:4");
    }
    EXPECT_EQ(ItemBounds(T.Doc), C.Result);
    EXPECT_EQ(T.Doc.IsSelectionForward(), C.AnchorFirst);
  }
  T.Doc.Deselect(nullptr, false);
  EXPECT_FALSE(T.Doc.ExpandSelectionToParas(false));
  EXPECT_EQ(ItemBounds(T.Doc), "none");
}

TEST(SelectionListMarker, EndsOnAMarkerMoveToItsText) {
  TSelectDocument T;
  TMVListInfo* List = T.Sheet.ListStyles().Add();
  List->Levels().Add()->SetListType(mvlstBullet);
  T.Add("abc");
  T.Doc.SetListMarker(-1, 0, 0, 1, 0, false);
  T.Add("def", 0, -1);
  T.FormatFor(200);
  ASSERT_EQ(T.Doc.GetItem(1)->StyleNo, mvsListMarker);
  T.Doc.SetSelectionItemBounds(1, 0, 1, 1);
  EXPECT_EQ(ItemBounds(T.Doc), "2:1-2:1");
  T.Doc.SetSelectionItemBounds(0, 2, 1, 1);
  EXPECT_EQ(ItemBounds(T.Doc), "0:2-2:1");
}

TEST(SelectionInsertionPoints, ReadOnlyParagraphsAndStickingItems) {
  TSelectDocument T;
  const int32_t ReadOnly = T.AddPara();
  T.Sheet.ParaStyles().Items(ReadOnly)->SetOptions(TMVParaOptions{mvpaoReadOnly});
  TFontInfo* Sticking = T.Sheet.TextStyles().Add();
  Sticking->Assign(T.Sheet.TextStyles().Items(0));
  Sticking->SetProtection(TMVProtectOptions{mvprSticking2});
  const int32_t StickingNo = T.Sheet.TextStyles().Count() - 1;
  T.Add("ab", StickingNo);          // item 0
  T.Add("cd", StickingNo, -1);      // item 1, sticks to item 0
  T.Add("ef", 0, -1);               // item 2
  T.Add("gh", 0, ReadOnly);         // item 3
  T.FormatFor(200);
  struct {
    int32_t ItemNo, Offs;
    bool CanInsert;
  } const Cases[] = {
      {0, 1, true},   // before the first item
      {0, 2, true},   // inside either sticking item
      {0, 3, false},  // between them
      {1, 1, false},
      {1, 2, true},
      {1, 3, true},   // after the pair
      {3, 1, false},  // the read-only paragraph, at every offset
      {3, 2, false},
      {3, 3, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.ItemNo << ":" << C.Offs);
    EXPECT_EQ(T.Doc.CanInsertAt(C.ItemNo, C.Offs), C.CanInsert);
  }
  EXPECT_TRUE(T.Doc.ItemsStickTogether(0, true));
  EXPECT_FALSE(T.Doc.ItemsStickTogether(-1, true));
  EXPECT_TRUE(T.Doc.IsItemProtected(0, mvprSticking2));
  EXPECT_FALSE(T.Doc.IsItemProtected(0, 16));
}

TEST_F(Selection, ShowRectangleScrollsOnlyWhatIsOutOfView) {
  T.Doc.ClientHeight = 100;
  T.Doc.VSmallStep = 10;
  struct {
    const char* What;
    int32_t Top, Height, Scroll;  // the view starts at 200
    int32_t Expected;
  } const Cases[] = {
      {"inside the view", 220, 20, 200, 200},
      {"top in the first unit, bottom below the last two", 205, 90, 200, 200},
      {"below the view", 310, 20, 200, 240},
      {"above the view", 150, 20, 200, 150},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Doc.VScrollPos = C.Scroll;
    T.Doc.ShowRectangle(0, C.Top, 10, C.Height);
    EXPECT_EQ(T.Doc.VScrollPos, C.Expected);
  }
}

}  // namespace

namespace {

// A cell: a document of its own laid out at (Left, Top) inside its parent, held by item
// ItemNo there.
class TCellData : public TRecordingData {
public:
  using TRecordingData::TRecordingData;
  TCustomMVData* GetParentData() const override { return Parent; }
  int32_t GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const override {
    Location.reset();
    return ItemNo;
  }
  void GetOrigin(int32_t& X, int32_t& Y) override {
    X = Left;
    Y = Top;
  }
  TCustomMVData* Parent = nullptr;
  int32_t ItemNo = -1, Left = 0, Top = 0;
};

// A picture standing for a table: the cell is its nested document everywhere on it.
class TCellHolder : public TMVGraphicItemInfo {
public:
  TCellHolder(TCustomMVData* Document, std::unique_ptr<TGraphic> Picture, TCustomMVData* Cell)
      : TMVGraphicItemInfo(Document, std::move(Picture), mvvaBaseline), FCell(Cell) {}
  TCustomMVData* GetSubDocumentAt(int32_t, int32_t) override { return FCell; }
  bool GetBoolProperty(TMVItemQuery Query) const override {
    return Query == mviqHasSubDocuments || TMVGraphicItemInfo::GetBoolProperty(Query);
  }

private:
  TCustomMVData* FCell;
};

// "ab" then the holder (70 x 24) on one line, then "cd"; the cell holds "xyz uvw".
class NestedSelection : public ::testing::Test {
protected:
  void SetUp() override {
    T.Add("ab");
    auto Holder = std::make_unique<TCellHolder>(&T.Doc, std::make_unique<TBitmap>(70, 24), &Cell);
    Holder->Spacing = 0;
    Holder->ParaNo = -1;
    T.Doc.AddItem("", std::move(Holder));
    T.Add("cd");
    T.FormatFor(300);
    const TMVDrawLineInfo& D = *T.Doc.DrawItems[1];
    Cell.Parent = &T.Doc;
    Cell.ItemNo = 1;
    Cell.Left = D.Left;
    Cell.Top = D.Top;
    Cell.ClientWidth = 70;
    Cell.ClientHeight = 24;
    Cell.SetOptions(TMVOptions{mvoAllowSelection, mvoClientTextWidth});
    Cell.AddTextNoTag("xyz uvw", 0, 0);
    Cell.Format(false);
  }
  TSelectDocument T;
  TCellData Cell{&T.Sheet, &T.Canvas};
};

TEST_F(NestedSelection, PointsReachTheCell) {
  const TMVDrawLineInfo& D = *T.Doc.DrawItems[1];
  TCustomMVFormattedData* Data = nullptr;
  int32_t ItemNo = -1, Offs = -1;
  bool AcceptsDrop = false;
  T.Doc.FindItemAtPosDeep(D.Left + 2 * CharWidth, D.Top + 2, Data, ItemNo, Offs, false, AcceptsDrop);
  EXPECT_EQ(Data, &Cell);
  EXPECT_EQ(ItemNo, 0);
  EXPECT_EQ(Offs, 3);
  T.Doc.FindItemAtPosDeep(3, 2, Data, ItemNo, Offs, false, AcceptsDrop);
  EXPECT_EQ(Data, &T.Doc);
}

TEST_F(NestedSelection, ACellIsSelectedWhenItsTableIs) {
  struct {
    const char* What;
    int32_t S, SO, E, EO;
    bool CellSelected;
  } const Cases[] = {
      {"the table whole", 0, 2, 2, 2, true},
      {"from just before the table", 1, 0, 2, 2, true},
      {"up to just before the table", 0, 1, 1, 0, false},
      {"from just after the table", 1, 1, 2, 3, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Doc.SetSelectionItemBounds(C.S, C.SO, C.E, C.EO);
    EXPECT_EQ(Cell.IsPosInSelection(0, 2, false), C.CellSelected);
  }
  // The cell's own selection answers when the table is not selected.
  T.Doc.Deselect(nullptr, false);
  Cell.SetSelectionItemBounds(0, 1, 0, 4);
  EXPECT_TRUE(Cell.IsPosInSelection(0, 2, false));
  EXPECT_FALSE(Cell.IsPosInSelection(0, 6, false));
}

TEST_F(NestedSelection, FocusableItemsInOrder) {
  // Items: "ab" 0, the holder 1 (not focusable), "cd" 2; then a hyperlink 3 and a hyperlink 4.
  const int32_t Jump = T.AddJumpStyle();
  T.Add("link", Jump, -1);
  T.Add("more", Jump, -1);
  T.FormatFor(300);
  struct {
    int32_t From;
    bool Forward;
    int32_t Found;
  } const Cases[] = {
      {0, true, 3}, {3, true, 4}, {4, true, -1}, {-1, false, 4}, {4, false, 3}, {3, false, -1}, {2, false, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.From << (C.Forward ? " forward" : " backward"));
    TCustomMVFormattedData* Data = nullptr;
    EXPECT_EQ(T.Doc.FindNextFocusableItem(C.From, C.Forward, Data), C.Found);
    EXPECT_EQ(Data, &T.Doc);
  }
}

}  // namespace

namespace {

// A table with selected cells of its own.
class TChoosableItem : public TMVGraphicItemInfo {
public:
  using TMVGraphicItemInfo::TMVGraphicItemInfo;
  bool HasOwnSelection() const override { return Selected; }
  void DropOwnSelection() override { Selected = false; }
  bool Selected = true;
};

TEST(ChosenItem, HoldsTheSelectionUntilReleased) {
  TSelectDocument T;
  T.Add("ab");
  auto Owned = std::make_unique<TChoosableItem>(&T.Doc, std::make_unique<TBitmap>(14, 14), mvvaBaseline);
  TChoosableItem* Item = Owned.get();
  T.Doc.AddItem("", std::move(Owned));
  T.FormatFor(200);
  int32_t Selects = 0;
  T.Doc.Interaction().OnSelect = [&](TCustomMVFormattedData&) { ++Selects; };
  T.Doc.SetSelectionItemBounds(0, 1, 0, 3);
  ASSERT_EQ(Selects, 1);

  T.Doc.AssignChosenMVData(nullptr, Item);
  EXPECT_EQ(T.Doc.Interaction().ChosenItem, Item);
  EXPECT_EQ(Selects, 2);
  EXPECT_EQ(ItemBounds(T.Doc), "none");  // the document's own selection went
  EXPECT_TRUE(T.Doc.SelectionExists(false, true));
  EXPECT_FALSE(T.Doc.SelectionExists(false, false));
  T.Doc.AssignChosenMVData(nullptr, Item);  // already chosen: nothing
  EXPECT_EQ(Selects, 2);

  // Selecting in the document releases it, and it drops its cells' selection.
  T.Doc.SetSelectionItemBounds(0, 1, 0, 2);
  EXPECT_EQ(T.Doc.Interaction().ChosenItem, nullptr);
  EXPECT_FALSE(Item->Selected);
  EXPECT_EQ(ItemBounds(T.Doc), "0:1-0:2");
}

}  // namespace
