// The draw-item list with its reusable slots, draw-item texts, the selecting state and the
// layout state of a formatted document across ResetFormatting, Clear and Deselect.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/layout/FormattedData.h"
#include "platform/CodePage.h"

namespace {

using mvx::coretest::TLayoutDocument;

// --- TMVDrawLines ----------------------------------------------------------------------------

// Operations on a list of five draw items whose ItemNo is their first index (0..4); a new draw
// item carries ItemNo 9.
struct TSlotOp {
  char Kind;  // 'M' MarkForReuse(A, B), 'I' Insert(A), 'D' Delete(A), 'R' RemoveFreeSlots
  int32_t A = 0;
  int32_t B = 0;
};

struct TSlotCase {
  const char* Name;
  std::vector<TSlotOp> Ops;
  const char* Expected;  // the slots ('_' for a freed one), then "start/count"
};

// Freed slots are null, so each entry is tested before it is read. Marking 1 to 3 in a list of
// five gives "0 _ _ _ 4 1/3".
std::string Describe(const TMVDrawLines& Lines) {
  std::ostringstream Out;
  for (int32_t I = 0; I < Lines.Count(); ++I)
    Out << (Lines[I] ? std::to_string(Lines[I]->ItemNo) : std::string("_")) << ' ';
  Out << Lines.FreeSlotStart << '/' << Lines.FreeSlotCount;
  return Out.str();
}

class DrawLinesSlots : public testing::TestWithParam<TSlotCase> {};

TEST_P(DrawLinesSlots, KeepTheReusableRange) {
  TMVDrawLines Lines;
  // The fifth constructor argument is the ItemNo, the only value that Describe prints, so it tells
  // which draw item ended up where.
  for (int32_t I = 0; I < 5; ++I)
    Lines.Add(std::make_unique<TMVDrawLineInfo>(0, 0, 0, 0, I, 0));
  for (const TSlotOp& Op : GetParam().Ops) {
    switch (Op.Kind) {
    case 'M': Lines.MarkForReuse(Op.A, Op.B); break;
    case 'I': Lines.Insert(Op.A, std::make_unique<TMVDrawLineInfo>(0, 0, 0, 0, 9, 0)); break;
    case 'D': Lines.Delete(Op.A); break;
    case 'R': Lines.RemoveFreeSlots(); break;
    }
  }
  EXPECT_EQ(Describe(Lines), GetParam().Expected);
}

// RangeRefilledCompletely, step by step: marking 1 to 2 gives "0 _ _ 3 4 1/2", and the inserts at
// 1 and 2 fill both slots and leave 3/0. The third insert finds no free slot and shifts the tail,
// which gives "0 9 9 9 3 4". An emptied range keeps its start with a count of 0, while a list
// never marked shows -1/0. In DeleteBeforeRangeEnlargesIt the deleted entry joins the range next
// to it, so 2/2 becomes 1/3 and the list keeps its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinesSlots,
    testing::Values(
        TSlotCase{"InsertWithoutRangeShifts", {{'I', 1}}, "0 9 1 2 3 4 -1/0"},
        TSlotCase{"DeleteWithoutRangeRemoves", {{'D', 1}}, "0 2 3 4 -1/0"},
        TSlotCase{"MarkFreesAndKeepsSlots", {{'M', 1, 3}}, "0 _ _ _ 4 1/3"},
        TSlotCase{"InsertFillsTheSlot", {{'M', 1, 3}, {'I', 1}}, "0 9 _ _ 4 2/2"},
        TSlotCase{"DeleteBeforeRangeEnlargesIt", {{'M', 2, 3}, {'D', 1}}, "0 _ _ _ 4 1/3"},
        TSlotCase{"RemoveMovesTheTailOnce", {{'M', 1, 3}, {'I', 1}, {'R'}}, "0 9 4 2/0"},
        TSlotCase{"RemoveWithoutRangeChangesNothing", {{'R'}}, "0 1 2 3 4 -1/0"},
        TSlotCase{"RangeRefilledCompletely", {{'M', 1, 2}, {'I', 1}, {'I', 2}, {'I', 3}, {'R'}},
                  "0 9 9 9 3 4 3/0"},
        TSlotCase{"MarkNothing", {{'M', 2, 1}}, "0 1 2 3 4 -1/0"}),
    [](const testing::TestParamInfo<TSlotCase>& Info) { return std::string(Info.param.Name); });

// Edits of a list of 700 draw items (more than a few blocks of its entries), checked against a
// plain list of what each entry must show: which draw item (its Left), its Top and its ItemNo.
// Each edit takes place at most Spread entries from the one before (0: anywhere), of a kind
// drawn with the weights: an insert, a removal, a shift of the tail, a range re-laid as a
// partial reformat does it (its draw items freed, new ones appended and moved into the slots).
struct TListEditCase {
  const char* Name;
  unsigned Seed;
  int32_t Spread;
  int Weights[4];
};

class DrawLinesEdits : public testing::TestWithParam<TListEditCase> {};

// Every edit is made twice, on the draw lines and on the plain list, and the two must agree in
// length and in the entries looked at after it.
TEST_P(DrawLinesEdits, ShowTheTopsAndItemsOfAPlainList) {
  struct TEntry {
    int32_t Id, Top, ItemNo;
    bool operator==(const TEntry&) const = default;
  };
  const TListEditCase& C = GetParam();
  TMVDrawLines Lines;
  std::vector<TEntry> Model;
  int32_t NextId = 0;
  // Left carries a number that no other draw item has, so a misplaced entry is noticed even when
  // its top and item number happen to match. The model entry takes NextId before the draw item's
  // constructor call raises it, so both get the same one.
  auto Make = [&](int32_t Top, int32_t ItemNo) {
    Model.push_back({NextId, Top, ItemNo});  // the caller moves it to its place
    return std::make_unique<TMVDrawLineInfo>(NextId++, Top, 0, 0, ItemNo, 0);
  };
  auto Shown = [&](int32_t I) {
    const TMVDrawLineInfo& D = *Lines[I];
    return TEntry{D.Left, D.Top, D.ItemNo};
  };
  for (int32_t I = 0; I < 700; ++I)
    Lines.Add(Make(10 * I, I));
  // A fixed seed repeats the same edits on each run, so a failing step can be reached again.
  std::mt19937 Random(C.Seed);
  const int Total = C.Weights[0] + C.Weights[1] + C.Weights[2] + C.Weights[3];
  int32_t Place = 350;
  for (int Step = 0; Step < 3000; ++Step) {
    const int32_t Count = Lines.Count();
    // A range re-laid with no new draw items can empty the list. There is then no place to choose,
    // and the remainder by Count below would divide by zero, so this step only adds an entry.
    if (Count == 0) {
      Lines.Add(Make(0, 0));
      continue;
    }
    // With a Spread of 2 the remainder is 0 to 4, so the place moves by -2 to 2 and is then held
    // within the list. It is kept between steps, which is what makes successive edits fall close
    // together.
    Place = C.Spread == 0 ? int32_t(Random() % unsigned(Count))
                          : std::clamp(Place + int32_t(Random() % unsigned(2 * C.Spread + 1)) - C.Spread, 0, Count - 1);
    // Each condition below takes off the weight of the kind before it, so their order matters.
    // With the weights 4, 1, 2, 2 the numbers 0 to 3 insert, 4 deletes, 5 and 6 shift the tail,
    // and 7 and 8 re-lay a range.
    int Kind = int(Random() % unsigned(Total));
    if (Kind < C.Weights[0]) {
      Lines.Insert(Place, Make(int32_t(Random() % 1000), int32_t(Random() % 50)));
      // Make has put the new model entry last; the rotation brings it to Place and moves the
      // entries from there on up by one.
      std::rotate(Model.begin() + Place, Model.end() - 1, Model.end());
    } else if ((Kind -= C.Weights[0]) < C.Weights[1]) {
      // The last entry is not deleted; only a re-laid range can empty the list.
      if (Count > 1) {
        Lines.Delete(Place);
        Model.erase(Model.begin() + Place);
      }
    } else if ((Kind -= C.Weights[1]) < C.Weights[2]) {
      // Tops move by -30 to 30 and item numbers by -2 to 2. The remainder is made signed before
      // the subtraction, since an unsigned result would wrap instead of going below zero.
      const int32_t DTop = int32_t(Random() % 61) - 30, DItemNo = int32_t(Random() % 5) - 2;
      Lines.ShiftTail(Place, DTop, DItemNo);
      // The shift includes the entry at Place itself.
      for (size_t I = size_t(Place); I < Model.size(); ++I) {
        Model[I].Top += DTop;
        Model[I].ItemNo += DItemNo;
      }
    } else {
      // One to four entries are freed and none to five take their place, so the new range may be
      // shorter than the old one, as long, or longer.
      const int32_t Last = std::min(Count - 1, Place + int32_t(Random() % 4));
      const int32_t New = int32_t(Random() % 6);
      // The freed entries stay in the list as empty slots while the model drops them at once, so
      // the two differ in length until the appended entries have been moved.
      Lines.MarkForReuse(Place, Last);
      Model.erase(Model.begin() + Place, Model.begin() + Last + 1);
      // Taken after the marking, so it counts the free slots too and is the index of the first
      // appended draw item.
      const int32_t OldCount = Lines.Count();
      for (int32_t I = 0; I < New; ++I)
        Lines.Insert(Lines.Count(), Make(int32_t(Random() % 1000), int32_t(Random() % 50)));
      // For example, with entries 3 to 5 freed and two appended, the two end up at 3 and 4 and the
      // old entry 6 follows at 5. The rotation does the same in the model, and nothing when New is
      // 0.
      Lines.MoveAppendedToFreeSlots(OldCount, Place);
      std::rotate(Model.begin() + Place, Model.end() - New, Model.end());
    }
    ASSERT_EQ(Lines.Count(), int32_t(Model.size())) << Step;
    // A few entries in any order between whole comparisons, so that entries are brought up to
    // date in every order.
    for (int Look = 0; Look < 5 && !Model.empty(); ++Look) {
      const int32_t I = int32_t(Random() % Model.size());
      ASSERT_EQ(Shown(I), Model[size_t(I)]) << "step " << Step << ", entry " << I;
    }
    // Whole comparisons are kept rare because each one reads every entry, which would leave little
    // out of date for the edits that follow.
    if (Step % 50 == 0)
      for (int32_t I = 0; I < Lines.Count(); ++I)
        ASSERT_EQ(Shown(I), Model[size_t(I)]) << "step " << Step << ", entry " << I;
  }
  // The last whole comparison in the loop can come no later than step 2950, so the edits after it
  // are checked here.
  for (int32_t I = 0; I < Lines.Count(); ++I)
    ASSERT_EQ(Shown(I), Model[size_t(I)]) << "entry " << I;
}

// The numbers are the seed, the spread and the four weights. The third case has no weight for
// inserts and deletes, so it does two shifts for each re-laid range on average, each within 40
// entries of the edit before.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinesEdits,
    testing::Values(TListEditCase{"EditsAtOnePlace", 1, 2, {1, 1, 1, 1}},
                    TListEditCase{"EditsAllOver", 2, 0, {1, 1, 1, 1}},
                    TListEditCase{"ShiftsAllOverAndReLaysNearby", 3, 40, {0, 0, 2, 1}},
                    TListEditCase{"GrowingAtOnePlace", 4, 1, {4, 1, 2, 2}},
                    TListEditCase{"ShrinkingAllOver", 5, 0, {1, 4, 2, 1}}),
    [](const testing::TestParamInfo<TListEditCase>& Info) { return std::string(Info.param.Name); });

// --- Draw-item texts -----------------------------------------------------------------------

struct TTextCase {
  const char* Name;
  int32_t ItemNo;     // 0: "Hello world", 1: UTF-16 "abcdef", 2: an empty text
  int32_t FirstChar;
  int32_t CharCount;
  int32_t Count;      // < 0: GetDrawItemText
  int32_t Start;
  std::u16string Expected;
};

class DrawItemText : public testing::TestWithParam<TTextCase> {};

TEST_P(DrawItemText, TakesTheShownCharacters) {
  TLayoutDocument L;
  L.Sheet.TextStyles().Items(1)->SetUnicode(true);
  L.Doc.AddTextNoTag("Hello world", 0, 0);
  L.Doc.AddTextW(u"abcdef", 1, 0, int32_t(0));
  L.Doc.AddTextNoTag("", 0, 0);
  const TTextCase& C = GetParam();
  // The draw item is made by hand, without formatting, so that a case can show any part of an
  // item.
  auto D = std::make_unique<TMVDrawLineInfo>(0, 0, 0, 0, C.ItemNo, 255);
  D->FirstChar = C.FirstChar;
  D->CharCount = C.CharCount;
  L.Doc.DrawItems.Add(std::move(D));
  const std::string Bytes = C.Count < 0 ? L.Doc.DrawItems.GetDrawItemText(0, L.Doc)
                                        : L.Doc.DrawItems.GetDrawItemSubText(0, L.Doc, C.Count, C.Start);
  // Only item 1 holds two bytes a character and needs converting. The other texts are plain ASCII,
  // so widening each byte gives the same characters.
  const std::u16string Text =
      C.ItemNo == 1 ? mvx::ItemBytesToWide(Bytes) : std::u16string(Bytes.begin(), Bytes.end());
  EXPECT_EQ(Text, C.Expected);
}

// Start counts from 1 within the draw item, not within the item's text. SubFromInside shows
// "world" from character 7 on, and two characters from its second are "or". SubCountCutAtTheEnd
// shows "Hello" and asks for ten characters from the third, but gets only "llo". A start of 6 in a
// draw item of five characters gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawItemText,
    testing::Values(TTextCase{"Whole", 0, 7, 5, -1, 0, u"world"},
                    TTextCase{"UnicodeTwoBytesACharacter", 1, 2, 3, -1, 0, u"bcd"},
                    TTextCase{"EmptyItem", 2, 1, 0, -1, 0, u""},
                    TTextCase{"SubFromInside", 0, 7, 5, 2, 2, u"or"},
                    TTextCase{"SubCountCutAtTheEnd", 0, 1, 5, 10, 3, u"llo"},
                    TTextCase{"SubLastCharacter", 1, 1, 4, 1, 4, u"d"},
                    TTextCase{"SubStartPastTheEnd", 0, 1, 5, 2, 6, u""},
                    TTextCase{"SubZeroCount", 0, 1, 5, 0, 1, u""},
                    TTextCase{"NonTextHasNoText", 0, 0, 0, -1, 0, u""}),
    [](const testing::TestParamInfo<TTextCase>& Info) { return std::string(Info.param.Name); });

// --- TMVSelectingInfo ------------------------------------------------------------------------

struct TAnchorCase {
  int32_t DrawNo;
  int32_t Offs;
  bool In, After, Before, Crossed;  // Crossed: with the focus at offset 5
};

TEST(SelectingInfo, PredicatesAroundTheAnchorWord) {
  TMVSelectingInfo Info;
  Info.AnchorDrawNo = 4;
  Info.AnchorWordStart = 3;
  Info.AnchorWordEnd = 7;
  Info.FocusOffs = 5;
  // Both ends, 3 and 7, belong to the word. The draw item number is compared before the offset:
  // offset 9 in draw item 3 is before the word, although 9 is greater than 7. In these cases
  // Crossed holds for a place before the word with an offset above the focus offset 5, and for a
  // place after it with an offset below 5.
  const TAnchorCase Cases[] = {
      {4, 3, true, false, false, false},  {4, 7, true, false, false, false},
      {4, 2, false, false, true, false},  {4, 8, false, true, false, false},
      {3, 9, false, false, true, true},   {5, 1, false, true, false, true},
      {3, 2, false, false, true, false},  {5, 6, false, true, false, false},
  };
  for (const TAnchorCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "draw item " << C.DrawNo << " offset " << C.Offs);
    EXPECT_EQ(Info.IsInAnchorWord(C.DrawNo, C.Offs), C.In);
    EXPECT_EQ(Info.IsAfterAnchorWord(C.DrawNo, C.Offs), C.After);
    EXPECT_EQ(Info.IsBeforeAnchorWord(C.DrawNo, C.Offs), C.Before);
    EXPECT_EQ(Info.FocusCrossedAnchor(C.DrawNo, C.Offs), C.Crossed);
  }
}

TEST(SelectingInfo, InitFocusCopiesTheAnchorAndSetsModes) {
  const struct {
    uint8_t Mode, AnchorMode, FocusMode;
  } Cases[] = {{3, 3, 3}, {1, 1, 0}, {0, 0, 0}};
  // Mode 3 goes to both ends, while mode 1 goes to the anchor only and leaves the focus at 0.
  for (const auto& C : Cases) {
    TMVSelectingInfo Info;
    Info.AnchorDrawNo = 2;
    Info.AnchorOffs = 4;
    Info.AnchorWordStart = 1;
    Info.AnchorWordEnd = 6;
    // A value no case expects, so that a FocusMode of 0 afterwards can only come from InitFocus.
    Info.FocusMode = 7;
    Info.InitFocus(C.Mode);
    EXPECT_EQ(Info.AnchorMode, C.AnchorMode);
    EXPECT_EQ(Info.FocusMode, C.FocusMode);
    EXPECT_EQ(Info.FocusDrawNo, 2);
    EXPECT_EQ(Info.FocusOffs, 4);
    // The focus takes over the anchor's word as well, 1 to 6 in draw item 2; both bounds must
    // match, so an end of 5 is refused.
    EXPECT_TRUE(Info.IsFocusWord(2, 1, 6));
    EXPECT_FALSE(Info.IsFocusWord(2, 1, 5));
  }
}

// --- Layout state ----------------------------------------------------------------------------

class LayoutState : public testing::Test {
protected:
  void SetUp() override {
    L.Doc.TopMargin = 5;
    L.Doc.BottomMargin = 7;
    L.Doc.AddTextNoTag("one", 0, 0);
    L.Doc.AddTextNoTag("two", 0, 0);
  }
  // What a formatted, selected, hovered document holds.
  void Dirty() {
    for (int32_t I = 0; I < 2; ++I) {
      auto D = std::make_unique<TMVDrawLineInfo>(0, 10 * I, 21, 12, I, 255);
      // Characters are counted from 1, so these three are the whole of "one" or "two", and the
      // width 21 is three characters of 7 pixels.
      D->FirstChar = 1;
      D->CharCount = 3;
      L.Doc.DrawItems.Add(std::move(D));
    }
    L.Doc.Jumps.Add(std::make_unique<TMVJumpInfo>());
    L.Doc.NextJumpId = 3;
    L.Doc.LastFormattedItemNo = 1;
    L.Doc.Interaction().HoverDrawNo = 1;
    L.Doc.Interaction().CurrentItem = L.Doc.GetItem(0);
    L.Doc.Interaction().CapturedItem = L.Doc.GetItem(1);
    L.Doc.Interaction().SelectingInfo = std::make_unique<TMVSelectingInfo>();
    L.Doc.SelStartDrawNo = 0;
    L.Doc.SelEndDrawNo = 1;
    L.Doc.SelStartOffs = 1;
    // An end offset is the place after the last selected character: 4 is behind the third
    // character, so "two" is selected to its end.
    L.Doc.SelEndOffs = 4;
    L.Doc.FocusedItemNo = 1;
    L.Doc.SetState(L.Doc.State() | mvstHover | mvstSelecting | mvstDragging);
  }
  TLayoutDocument L;
};

// SetUp has already added two items, so this also shows that adding items lays nothing out.
TEST_F(LayoutState, ConstructedUnformatted) {
  EXPECT_TRUE(L.Doc.DrawItems.Empty());
  EXPECT_EQ(L.Doc.LastFormattedItemNo, -1);
  EXPECT_EQ(L.Doc.DocumentHeight, 0);
  EXPECT_EQ(L.Doc.DocumentWidth, -1);
  EXPECT_EQ(L.Doc.TextWidth, -1);
  EXPECT_EQ(L.Doc.SelStartDrawNo, -1);
  EXPECT_EQ(L.Doc.SelEndDrawNo, -1);
  EXPECT_EQ(L.Doc.FocusedItemNo, -1);
  EXPECT_EQ(L.Doc.Interaction().HoverJumpId, -1);
  EXPECT_EQ(L.Doc.Interaction().PressedJumpId, -1);
}

TEST_F(LayoutState, ResetFormattingDropsTheLayoutAndKeepsTheSelectionBounds) {
  Dirty();
  L.Doc.ResetFormatting();
  EXPECT_TRUE(L.Doc.DrawItems.Empty());
  EXPECT_EQ(L.Doc.Jumps.Count(), 0);
  EXPECT_EQ(L.Doc.NextJumpId, 0);
  EXPECT_EQ(L.Doc.LastFormattedItemNo, -1);
  EXPECT_EQ(L.Doc.Interaction().HoverDrawNo, -1);
  EXPECT_EQ(L.Doc.Interaction().CurrentItem, nullptr);
  EXPECT_EQ(L.Doc.Interaction().CapturedItem, nullptr);
  EXPECT_EQ(L.Doc.Interaction().SelectingInfo, nullptr);
  EXPECT_EQ(L.Doc.State() & (mvstHover | mvstSelecting | mvstDragging), 0u);
  // Only the margins remain, 5 + 7, as for an empty document, although the two items are still
  // there.
  EXPECT_EQ(L.Doc.DocumentHeight, 12);
  EXPECT_EQ(L.Doc.GetItemCount(), 2);
  // An unformatted document stays unformatted.
  L.Doc.ResetFormatting();
  EXPECT_TRUE(L.Doc.DrawItems.Empty());
  EXPECT_EQ(L.Doc.DocumentHeight, 12);
}

TEST_F(LayoutState, ClearDropsItemsLayoutAndSelection) {
  Dirty();
  // Dirty does not make this list, so it is added here to see that Clear drops it too.
  L.Doc.SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
  L.Doc.Clear();
  EXPECT_EQ(L.Doc.GetItemCount(), 0);
  EXPECT_TRUE(L.Doc.DrawItems.Empty());
  EXPECT_EQ(L.Doc.SoftPageBreaks, nullptr);
  EXPECT_EQ(L.Doc.SelStartDrawNo, -1);
  EXPECT_EQ(L.Doc.FocusedItemNo, -1);
  EXPECT_EQ(L.Doc.State() & mvstClearing, 0u);
  // A clearing bit set by the caller stays set.
  L.Doc.SetState(L.Doc.State() | mvstClearing);
  L.Doc.Clear();
  EXPECT_NE(L.Doc.State() & mvstClearing, 0u);
}

TEST_F(LayoutState, DeselectUnlessForbidden) {
  Dirty();
  L.Doc.SetState(L.Doc.State() | mvstNoDeselect);
  L.Doc.Deselect(nullptr, false);
  // The end is still the draw item Dirty chose, so the refused call left it alone.
  EXPECT_EQ(L.Doc.SelEndDrawNo, 1);
  L.Doc.SetState(L.Doc.State() & ~mvstNoDeselect);
  L.Doc.Deselect(nullptr, false);
  // No selection is written as draw item -1 with offset 0 at both ends.
  EXPECT_EQ(L.Doc.SelStartDrawNo, -1);
  EXPECT_EQ(L.Doc.SelEndDrawNo, -1);
  EXPECT_EQ(L.Doc.SelStartOffs, 0);
  EXPECT_EQ(L.Doc.SelEndOffs, 0);
  EXPECT_EQ(L.Doc.FocusedItemNo, -1);
  EXPECT_EQ(L.Doc.State() & (mvstSelecting | mvstDragging | mvstDeselecting), 0u);
}

TEST_F(LayoutState, SelectAllSpansFirstToLastDrawItem) {
  L.Doc.SelectAllDrawItems();  // nothing to select yet
  EXPECT_EQ(L.Doc.SelStartDrawNo, -1);
  Dirty();
  // Its CharCount is not set and stays 0, which makes the expected end offset 1. It becomes draw
  // item 2, after the two that Dirty adds.
  L.Doc.DrawItems.Add(std::make_unique<TMVDrawLineInfo>(0, 30, 20, 20, 1, 255));
  L.Doc.SelectAllDrawItems();
  EXPECT_EQ(L.Doc.SelStartDrawNo, 0);
  EXPECT_EQ(L.Doc.SelStartOffs, 1);
  EXPECT_EQ(L.Doc.SelEndDrawNo, 2);
  EXPECT_EQ(L.Doc.SelEndOffs, 1);  // CharCount 0 + 1 for text
}

// Joining adjacent text items: the joined text keeps the style it was written in.
TEST_F(LayoutState, MergeAdjacentTextItemsKeepsEachTextsStyle) {
  // A document of its own, because the fixture's already holds "one" and "two".
  TLayoutDocument M;
  M.Sheet.TextStyles().Items(3)->SetUnicode(true);
  // The last argument is the paragraph style, and -1 continues the paragraph of the item before.
  M.Doc.AddTextNoTag("ab", 1, 0);
  M.Doc.AddTextNoTag("cd", 1, -1);   // same style: appended
  M.Doc.AddTextNoTag("", 2, 0);      // an empty item starting a paragraph
  M.Doc.AddTextNoTag("ef", 4, -1);   // its text in another style
  M.Doc.AddTextNoTag("gh", 2, 0);
  M.Doc.AddTextNoTag("", 2, -1);     // an empty item after text: dropped
  M.Doc.AddTextNoTag("", 1, 0);
  M.Doc.AddTextW(u"ij", 3, -1, int32_t(0));  // UTF-16 after an empty single-byte item
  M.Doc.MergeAdjacentTextItems();
  std::ostringstream Items;
  for (int32_t I = 0; I < M.Doc.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *M.Doc.GetItem(I);
    // UTF-16 items are stored as bytes, so they are converted to be printed beside the single-byte
    // ones.
    const std::string& Raw = M.Doc.GetItemTextRaw(I);
    Items << (Item.IsUnicode() ? mvx::WideToAnsi(1252, mvx::ItemBytesToWide(Raw)) : Raw) << '/' << Item.StyleNo << '/'
          << (Item.StartsParagraph() ? 'P' : '-') << ' ';
  }
  // Eight items become four. "ef" and "ij" were added as continuations but now start paragraphs,
  // because each takes the place of the empty item before it while keeping its own style, 4 and 3.
  // The empty item after "gh" leaves no trace.
  EXPECT_EQ(Items.str(), "abcd/1/P ef/4/P gh/2/P ij/3/P ");
}

}  // namespace
