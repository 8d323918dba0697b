// Partial reformatting: after one paragraph of a formatted document changes, re-laying only its
// lines gives the draw items a full reformat gives, and the draw items after it are moved once,
// not laid out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReformatTestSupport.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ItemInfo.h"
#include "tests/support/TestControl.h"

namespace {

using mvx::reformattest::LayoutLines;
using mvx::reformattest::TReformatDocument;
using mvx::reformattest::TReformatSheet;

// Items 0-9: a short paragraph; a wrapped one of two items; a justified one with a line break
// item (4); a centred one at 150 %; "Middle."; a horizontal line; a spaced paragraph; the last.
void FillDocument(TReformatDocument& Doc) {
  Doc.InsertText(-1, "Short first paragraph.");
  Doc.InsertText(-1, "A paragraph long enough to wrap over more than one line", 0, 1);
  Doc.InsertText(-1, " and a second item.", 1, -1);
  Doc.InsertText(-1, "Justified text that runs over several lines so that the gaps widen evenly.",
                 0, 2);
  Doc.InsertLineBreak(-1, "a new line in the same paragraph that wraps as well");
  Doc.InsertText(-1, "Centred and spaced out over two lines of text.", 0, 3);
  Doc.InsertText(-1, "Middle.");
  Doc.AddBreak();
  Doc.InsertText(-1, "Another paragraph with spacing around it, two lines.", 0, 1);
  Doc.InsertText(-1, "Last paragraph.");
}

struct TEditCase {
  const char* Name;
  int32_t FirstItem, LastItem;  // items whose draw items the editor re-lays (before the edit)
  bool Expand;                  // widened to the neighbouring paragraphs first
  int32_t ItemCountDelta;
  std::function<void(TReformatDocument&)> Edit;
};

void AppendText(TReformatDocument& Doc, int32_t ItemNo, const std::string& Text) {
  Doc.SetItemTextRaw(ItemNo, Doc.GetItemTextRaw(ItemNo) + Text);
}

const TEditCase EditCases[] = {
    {"text longer, same lines", 6, 6, false, 0, [](auto& D) { AppendText(D, 6, "!"); }},
    {"text longer by a line", 0, 0, false, 0,
     [](auto& D) { AppendText(D, 0, " Now it takes a second line."); }},
    {"text shorter by a line", 8, 8, false, 0, [](auto& D) { D.SetItemTextRaw(8, "Another."); }},
    {"justified text shorter", 3, 3, false, 0,
     [](auto& D) {
       D.SetItemTextRaw(3, "Justified text that runs over lines so the gaps widen.");
     }},
    {"taller text style on the same line", 1, 2, false, 0,
     [](auto& D) { D.GetItem(2)->StyleNo = 2; }},
    {"spacing of the paragraph before a horizontal line", 6, 6, false, 0,
     [](auto& D) { D.GetItem(6)->ParaNo = 1; }},
    {"style of a paragraph with a line break item", 3, 4, false, 0,
     [](auto& D) { D.GetItem(3)->ParaNo = D.GetItem(4)->ParaNo = 1; }},
    {"paragraph split", 8, 8, false, 1,
     [](auto& D) {
       D.SetItemTextRaw(8, "Another paragraph with");
       D.InsertText(9, "spacing around it, two lines.", 0, 1);
     }},
    {"paragraphs joined", 8, 9, false, -1,
     [](auto& D) {
       AppendText(D, 8, D.GetItemTextRaw(9));
       D.DeleteItems(9, 1);
     }},
    {"paragraph inserted at the start", 0, 0, false, 1,
     [](auto& D) { D.InsertText(0, "A new first paragraph."); }},
    {"paragraph inserted in the middle", 6, 6, false, 1,
     [](auto& D) { D.InsertText(6, "Inserted before the middle one.", 0, 1); }},
    {"item inserted on a line", 1, 2, false, 1,
     [](auto& D) { D.InsertText(2, " inserted", 0, -1); }},
    {"paragraph appended", 9, 9, false, 1,
     [](auto& D) { D.InsertText(-1, "Appended paragraph.", 0, 1); }},
    {"three paragraphs inserted", 6, 6, false, 3,
     [](auto& D) {
       for (int I = 0; I < 3; ++I)
         D.InsertText(6, "One of three new paragraphs.");
     }},
    {"first paragraph deleted", 0, 2, false, -1, [](auto& D) { D.DeleteItems(0, 1); }},
    {"middle paragraph deleted", 6, 6, true, -1, [](auto& D) { D.DeleteItems(6, 1); }},
    {"last paragraph deleted", 8, 9, false, -1, [](auto& D) { D.DeleteItems(9, 1); }},
    {"line break item deleted", 3, 4, false, -1, [](auto& D) { D.DeleteItems(4, 1); }},
};

TEST(PartialReformat, GivesTheLayoutOfAFullReformatAndMovesTheTailOnce) {
  for (const TEditCase& C : EditCases) {
    SCOPED_TRACE(C.Name);
    TReformatSheet Sheet;
    TReformatDocument Doc(Sheet);
    FillDocument(Doc);
    Doc.Format(false);
    int32_t First = 0, Last = 0;
    Doc.DrawRangeOfItems(C.FirstItem, C.LastItem, First, Last);
    if (C.Expand)
      Doc.ExpandToNeighbourParas(First, Last, First, Last);
    std::vector<const TMVDrawLineInfo*> Tail;
    for (int32_t I = Last + 1; I < Doc.DrawItems.Count(); ++I)
      Tail.push_back(Doc.DrawItems[I]);

    C.Edit(Doc);
    const int64_t MovesBefore = Doc.DrawItems.TailMoves;
    Doc.ReformatParasOfRange(First, Last, C.ItemCountDelta, false);
    const int64_t Moves = Doc.DrawItems.TailMoves - MovesBefore;
    const std::vector<std::string> Partial = LayoutLines(Doc);
    const int32_t AreaHeight = Doc.AreaHeight;

    // The draw items after the range are the old ones, moved.
    const int32_t TailStart = Doc.DrawItems.Count() - int32_t(Tail.size());
    bool SameTail = TailStart >= 0;
    for (size_t I = 0; SameTail && I < Tail.size(); ++I)
      SameTail = Doc.DrawItems[TailStart + int32_t(I)] == Tail[I];
    EXPECT_TRUE(SameTail);
    EXPECT_LE(Moves, 1);

    Doc.Format(false);
    EXPECT_EQ(Partial, LayoutLines(Doc));
    EXPECT_EQ(AreaHeight, Doc.DocumentHeight);  // the scroller learnt the new height
  }
}

TEST(PartialReformat, ReachesAnEmptyDocumentAndLeavesOne) {
  struct TCase {
    const char* Name;
    bool StartEmpty;
  };
  for (const TCase& C :
       {TCase{"typing into an empty document", true}, TCase{"deleting everything", false}}) {
    SCOPED_TRACE(C.Name);
    TReformatSheet Sheet;
    TReformatDocument Doc(Sheet);
    if (!C.StartEmpty)
      FillDocument(Doc);
    Doc.Format(false);
    const int32_t Last = Doc.DrawItems.Count() - 1;
    const int32_t Delta = C.StartEmpty ? 2 : -Doc.GetItemCount();
    if (C.StartEmpty) {
      Doc.InsertText(-1, "The first words of a new document, long enough for two lines.");
      Doc.InsertText(-1, "And a second paragraph.", 0, 1);
    } else {
      Doc.DeleteItems(0, Doc.GetItemCount());
    }
    Doc.ReformatParasOfRange(0, Last, Delta, false);
    const std::vector<std::string> Partial = LayoutLines(Doc);
    Doc.Format(false);
    EXPECT_EQ(Partial, LayoutLines(Doc));
  }
}

// Fixture of the tests below: the document above, formatted.
class PartialReformatView : public ::testing::Test {
protected:
  PartialReformatView() {
    FillDocument(Doc);
    Doc.Format(false);
  }
  void DrawRange(int32_t FirstItem, int32_t LastItem, int32_t& First, int32_t& Last) const {
    Doc.DrawRangeOfItems(FirstItem, LastItem, First, Last);
  }

  TReformatSheet Sheet;
  TReformatDocument Doc{Sheet};
};

TEST_F(PartialReformatView, TypingThatKeepsTheLinesRepaintsOnlyThemAndMovesNothing) {
  int32_t First = 0, Last = 0;
  DrawRange(6, 6, First, Last);
  std::vector<int32_t> TailTops;
  for (int32_t I = Last + 1; I < Doc.DrawItems.Count(); ++I)
    TailTops.push_back(Doc.DrawItems[I]->Top);
  const int32_t LineTop = Doc.DrawItems[First]->Top - 2;  // paragraph style 0 keeps 2 before
  const int32_t NextTop = Doc.DrawItems[Last + 1]->Top;
  const int64_t Moves = Doc.DrawItems.TailMoves;
  const int32_t AreaSizeCalls = Doc.AreaSizeCalls;
  Doc.Invalidated.clear();
  Doc.Notified.clear();

  AppendText(Doc, 6, " A few more words.");
  Doc.ReformatParasOfRange(First, Last, 0, false);

  std::vector<int32_t> NewTailTops;
  for (int32_t I = Last + 1; I < Doc.DrawItems.Count(); ++I)
    NewTailTops.push_back(Doc.DrawItems[I]->Top);
  EXPECT_EQ(TailTops, NewTailTops);
  EXPECT_EQ(Moves, Doc.DrawItems.TailMoves);
  EXPECT_EQ(AreaSizeCalls, Doc.AreaSizeCalls);
  EXPECT_EQ(Doc.Invalidated, (std::vector<TRect>{{0, LineTop - 10, 200, NextTop + 10}}));
  EXPECT_EQ(Doc.Notified, std::vector<std::string>{"6 6 partial"});
  EXPECT_NE(Doc.StateWhenNotified & mvstPartialReformatting, 0u);
  EXPECT_EQ(Doc.State() & mvstPartialReformatting, 0u);
}

TEST_F(PartialReformatView, DeletingTheLastParagraphScrolledToTheEndRepaintsTheWholeView) {
  Doc.ClientHeight = 60;
  Doc.OnSetDocumentAreaSize = [](TMVFixedAreaFormattedData& Sender, int32_t, int32_t Height) {
    Sender.VScrollPos = std::min(Sender.VScrollPos, std::max(0, Height - Sender.ClientHeight));
  };
  Doc.VScrollPos = Doc.DocumentHeight - Doc.ClientHeight;
  const int32_t OldHeight = Doc.DocumentHeight;
  int32_t First = 0, Last = 0;
  DrawRange(8, 9, First, Last);
  Doc.Invalidated.clear();

  Doc.DeleteItems(9, 1);
  Doc.ReformatParasOfRange(First, Last, -1, false);

  EXPECT_LT(Doc.DocumentHeight, OldHeight);
  EXPECT_EQ(Doc.AreaHeight, Doc.DocumentHeight);
  EXPECT_EQ(Doc.VScrollPos, Doc.DocumentHeight - Doc.ClientHeight);
  EXPECT_EQ(Doc.Invalidated, (std::vector<TRect>{{0, 0, 200, 60}}));
}

TEST_F(PartialReformatView, ExpandsToTheNeighbouringParagraphs) {
  struct TCase {
    const char* Name;
    int32_t FirstItem, LastItem, ExpectedFirstItem, ExpectedLastItem;
  };
  const TCase Cases[] = {
      {"a paragraph in the middle", 6, 6, 5, 7}, {"the first paragraph", 0, 0, 0, 2},
      {"the last paragraph", 9, 9, 8, 9},        {"the line break item of a paragraph", 4, 4, 1, 5},
      {"the second item of a line", 2, 2, 0, 4},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int32_t First = 0, Last = 0, ExpectedFirst = 0, ExpectedLast = 0;
    DrawRange(C.FirstItem, C.LastItem, First, Last);
    DrawRange(C.ExpectedFirstItem, C.ExpectedLastItem, ExpectedFirst, ExpectedLast);
    Doc.ExpandToNeighbourParas(First, Last, First, Last);
    EXPECT_EQ(First, ExpectedFirst);
    EXPECT_EQ(Last, ExpectedLast);
  }
}

TEST_F(PartialReformatView, AFailureLeavesNoReformatStateAndNoEmptySlot) {
  Doc.OnSetDocumentAreaSize = [](TMVFixedAreaFormattedData&, int32_t, int32_t) {
    throw std::runtime_error("scroller");
  };
  int32_t First = 0, Last = 0;
  DrawRange(0, 0, First, Last);
  AppendText(Doc, 0, " Now it takes a second line.");
  EXPECT_THROW(Doc.ReformatParasOfRange(First, Last, 0, false), std::runtime_error);
  EXPECT_EQ(Doc.State() & mvstPartialReformatting, 0u);
  EXPECT_EQ(Doc.InAreaResize, 0);  // the next FormatDocument is not swallowed
  for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I)
    ASSERT_NE(Doc.DrawItems[I], nullptr) << I;
}

TEST_F(PartialReformatView, DeletingItemsDropsTheSelection) {
  Doc.SetSelectionBounds(0, 1, 1, 3);
  ASSERT_NE(Doc.SelStartDrawNo, -1);
  Doc.DeleteItems(9, 1);
  EXPECT_EQ(Doc.SelStartDrawNo, -1);
  EXPECT_EQ(Doc.SelEndDrawNo, -1);
}

TEST_F(PartialReformatView, SoftPageBreaksAreClearedUnlessKept) {
  struct TCase {
    const char* Name;
    bool HasList, Keep, Result, ListStays;
  };
  const TCase Cases[] = {
      {"a list goes", true, false, true, false},
      {"a kept list stays", true, true, false, true},
      {"no list", false, false, false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Doc.SoftPageBreaks.reset();
    if (C.HasList)
      Doc.SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
    Doc.SetState(C.Keep ? Doc.State() | mvstKeepSoftPageBreaks
                        : Doc.State() & ~mvstKeepSoftPageBreaks);
    EXPECT_EQ(Doc.ClearSoftPageBreaks(), C.Result);
    EXPECT_EQ(Doc.GetSoftPageBreaks() != nullptr, C.ListStays);
  }
}

// The soft page breaks of a print layout: a copy sharing the document's items, with pages set
// where pagination would put them.
TEST_F(PartialReformatView, SoftPageBreaksAreThePageStartsAfterTheFirst) {
  TCustomMultiPagePtblMVData Print(&Sheet.Sheet, &Sheet.Canvas);
  Print.ShareItemsFrom(&Doc);
  Print.SetOptions(TMVOptions{mvoClientTextWidth});
  Print.ClientWidth = 200;
  Print.Format(false);
  int32_t SecondLine = 0, Unused = 0, Rule = 0;
  Print.ItemPosToDrawItemPos(1, 30, SecondLine, Unused);  // a later line of item 1
  ASSERT_GT(Print.DrawItems[SecondLine]->FirstChar, 1);
  // The horizontal line, as if a page began at its second part: it is not cut into parts, so
  // the break tells no position inside it (a split picture's is its part's first row).
  Rule = Print.FindItemFirstDrawItem(7);

  Print.Pages.Add().FirstDrawNo = 0;
  Doc.RebuildSoftPageBreaks(Print);
  ASSERT_NE(Doc.GetSoftPageBreaks(), nullptr);
  EXPECT_EQ(Doc.GetSoftPageBreaks()->Count(), 0);  // one page: no break

  Print.Pages.Add().FirstDrawNo = SecondLine;
  TMVPageInfo& Third = Print.Pages.Add();
  Third.FirstDrawNo = Rule;
  Third.FirstPartNo = 2;
  Third.TopY = Print.DrawItems[Rule]->Top + 3;
  Doc.RebuildSoftPageBreaks(Print);
  std::vector<std::string> Breaks;
  for (int32_t I = 0; I < Doc.GetSoftPageBreaks()->Count(); ++I) {
    const TMVSoftPageBreakInfo& B = *Doc.GetSoftPageBreaks()->Items(I);
    Breaks.push_back(std::to_string(B.ItemNo) + " " + std::to_string(B.ItemOffs) + " " +
                     std::to_string(B.ExtraData));
  }
  EXPECT_EQ(Breaks,
            (std::vector<std::string>{
                "1 " + std::to_string(Print.DrawItems[SecondLine]->FirstChar) + " -1", "7 0 -1"}));

  Doc.SetState(Doc.State() | mvstKeepSoftPageBreaks);
  Print.Pages.Clear();
  Doc.RebuildSoftPageBreaks(Print);
  EXPECT_EQ(Doc.GetSoftPageBreaks()->Count(), 2);  // kept
}

// --- Controls ------------------------------------------------------------------------------------

// A control that keeps the tag its item places it by (its unclamped top).
class TPlacedControl : public mvx::test::TTestControl {
public:
  using TTestControl::TTestControl;
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

private:
  int32_t FTag = 0;
};

// A document shown in a control, so that its control items are placed.
class TShownDocument : public TReformatDocument {
public:
  using TReformatDocument::TReformatDocument;
  using TReformatDocument::InsertItemDirect;
  IMVControl* GetControl() const override { return &FOwn; }

private:
  mutable mvx::test::TTestControl FOwn{200, 1000};
};

// A control further down than the lines a reformat lays out moves with the line that the
// reformat added above it, also when it came by a partial reformat into a document whose
// whole layout had none.
TEST(PartialReformat, ControlsFurtherDownMoveWhenALineIsAdded) {
  for (const bool InsertedLater : {false, true}) {
    SCOPED_TRACE(InsertedLater ? "inserted by a partial reformat" : "laid out with the document");
    TReformatSheet Sheet;
    TShownDocument Doc(Sheet);
    for (int I = 0; I < 8; ++I)
      Doc.InsertText(-1, "Paragraph " + std::to_string(I));
    auto Owned = std::make_unique<TPlacedControl>(20, 10);
    TPlacedControl* Control = Owned.get();
    auto Item = std::make_unique<TMVControlItemInfo>(&Doc, std::move(Owned), mvvaBaseline);
    int32_t First = 0, Last = 0;
    if (!InsertedLater) {
      Doc.InsertItemDirect(6, "", std::move(Item));
      Doc.Format(false);
    } else {
      Doc.Format(false);
      Doc.DrawRangeOfItems(6, 6, First, Last);
      Doc.InsertItemDirect(6, "", std::move(Item));
      Doc.ReformatParasOfRange(First, Last, 1, false);
    }
    const int32_t Top = Control->Top();
    const auto& Placed = static_cast<const TMVControlItemInfo&>(*Doc.GetItem(6));
    EXPECT_EQ(Top, Doc.DrawItems[Doc.FindItemFirstDrawItem(6)]->Top + Placed.Spacing);

    Doc.DrawRangeOfItems(0, 0, First, Last);
    AppendText(Doc, 0, " is now long enough for a second line");
    Doc.ReformatParasOfRange(First, Last, 0, false);
    EXPECT_EQ(Control->Top(), Top + 12);
  }
}

// --- Many edits in a long document -------------------------------------------------------------

// One edit of paragraph P of a document whose paragraphs are one item each, as the editor
// re-lays it: 'L' longer by a line, 'S' shorter by lines, 'T' a character changed (same lines),
// 'I' a paragraph inserted before it, 'D' deleted, 'P' split in two, 'J' joined with the next.
struct TLongEdit {
  char Kind;
  int32_t Paragraph;
};

// Paragraphs of one to four lines in every paragraph style, some in the taller text style.
void FillLongDocument(TReformatDocument& Doc, int32_t Paragraphs) {
  std::mt19937 Random(3);
  for (int32_t P = 0; P < Paragraphs; ++P) {
    std::string Text = "Paragraph " + std::to_string(P);
    const int Words = 1 + int(Random() % 16);
    for (int W = 0; W < Words; ++W)
      Text += W % 3 == 0 ? " words" : " and more";
    Doc.InsertText(-1, Text, Random() % 5 == 0 ? 2 : 0, int32_t(Random() % 4));
  }
}

// Applies the edit to Doc and reports the draw items to re-lay (before the edit), whether they
// are widened to the neighbouring paragraphs first, and the change in the number of items.
void ApplyLongEdit(TReformatDocument& Doc, const TLongEdit& E, int32_t& First, int32_t& Last,
                   bool& Expand, int32_t& Delta) {
  const int32_t P = std::clamp(E.Paragraph, 0, Doc.GetItemCount() - 1);
  const bool HasNext = P + 1 < Doc.GetItemCount();
  const char Kind = (E.Kind == 'J' || E.Kind == 'D') && !HasNext && P == 0 ? 'T' : E.Kind;
  const int32_t LastItem = Kind == 'J' && HasNext ? P + 1 : P;
  Doc.DrawRangeOfItems(P, LastItem, First, Last);
  Expand = Kind == 'D';
  Delta = 0;
  const std::string Text = Doc.GetItemTextRaw(P);
  switch (Kind) {
  case 'L': Doc.SetItemTextRaw(P, Text + " and enough words for one line more"); break;
  case 'S': Doc.SetItemTextRaw(P, Text.substr(0, 12)); break;
  case 'T': Doc.SetItemTextRaw(P, "X" + Text.substr(1)); break;
  case 'I':
    Doc.InsertText(P, "A new paragraph of two lines, long enough to wrap.", 0, 1);
    Delta = 1;
    break;
  case 'D':
    if (!HasNext) {  // the last paragraph: re-lay it with the one before
      Doc.DrawRangeOfItems(P - 1, P, First, Last);
      Expand = false;
    }
    Doc.DeleteItems(P, 1);
    Delta = -1;
    break;
  case 'P':
    Doc.SetItemTextRaw(P, Text.substr(0, Text.size() / 2));
    Doc.InsertText(P + 1, Text.substr(Text.size() / 2), 0, Doc.GetItem(P)->ParaNo);
    Delta = 1;
    break;
  case 'J':
    if (HasNext) {
      Doc.SetItemTextRaw(P, Text + Doc.GetItemTextRaw(P + 1));
      Doc.DeleteItems(P + 1, 1);
      Delta = -1;
    }
    break;
  }
}

struct TLongEditCase {
  const char* Name;
  std::vector<TLongEdit> Edits;
  // Then RandomEdits edits of random kinds from a seeded generator, each at most Spread
  // paragraphs from the one before (0: anywhere).
  int32_t RandomEdits = 0;
  unsigned Seed = 0;
  int32_t Spread = 0;
};

// Every kind of edit once in a row at one place, and the lines typed on and taken back at one
// place as typing does.
std::vector<TLongEdit> EditsAt(const char* Kinds, int32_t Paragraph, int Repeat = 1) {
  std::vector<TLongEdit> Edits;
  for (int R = 0; R < Repeat; ++R)
    for (const char* K = Kinds; *K != 0; ++K)
      Edits.push_back({*K, Paragraph});
  return Edits;
}

const TLongEditCase LongEditCases[] = {
    {"lines added at the start, in the middle and at the end",
     {{'L', 0}, {'L', 150}, {'L', 299}, {'L', 75}, {'L', 225}}},
    {"a line added and taken back at one place", EditsAt("LS", 120, 12)},
    {"every kind of edit at one place", EditsAt("LTSIPDJL", 60, 3)},
    {"edits moving up the document",
     {{'I', 290}, {'P', 250}, {'L', 200}, {'J', 140}, {'D', 90}, {'S', 30}, {'I', 1}}},
    {"edits moving down the document",
     {{'D', 1}, {'I', 40}, {'L', 120}, {'J', 180}, {'P', 230}, {'S', 280}}},
    {"the last paragraphs", {{'L', 299}, {'D', 299}, {'J', 297}, {'I', 297}, {'S', 298}}},
    {"random edits all over", {}, 150, 17, 0},
    {"random edits near each other", {}, 150, 29, 4},
};

// After every edit, what the partial reformats made equals what a full format of the same
// document makes: each draw item's top, item and place, each item's first draw item, the
// document's height, and the draw items found by a y.
TEST(PartialReformat, ManyEditsGiveTheLayoutOfAFullFormat) {
  constexpr int32_t Paragraphs = 300;
  for (const TLongEditCase& C : LongEditCases) {
    SCOPED_TRACE(C.Name);
    TReformatSheet Sheet;
    TReformatDocument Doc(Sheet), Fresh(Sheet);
    FillLongDocument(Doc, Paragraphs);
    FillLongDocument(Fresh, Paragraphs);
    Doc.Format(false);
    ASSERT_GT(Doc.DrawItems.Count(), 600);  // several blocks of the draw-item list
    std::vector<TLongEdit> Edits = C.Edits;
    std::mt19937 Random(C.Seed);
    int32_t Near = Paragraphs / 2;
    for (int32_t I = 0; I < C.RandomEdits; ++I) {
      Near = C.Spread == 0 ? int32_t(Random() % Paragraphs)
                           : std::clamp(Near + int32_t(Random() % unsigned(2 * C.Spread + 1)) - C.Spread, 0,
                                        Paragraphs - 1);
      Edits.push_back({"LSTIDPJ"[Random() % 7], Near});
    }
    for (size_t Step = 0; Step < Edits.size(); ++Step) {
      SCOPED_TRACE("edit " + std::to_string(Step) + " " + Edits[Step].Kind + " at " +
                   std::to_string(Edits[Step].Paragraph));
      int32_t First = 0, Last = 0, Delta = 0, Unused = 0;
      bool Expand = false, UnusedExpand = false;
      ApplyLongEdit(Doc, Edits[Step], First, Last, Expand, Delta);
      if (Expand)
        Doc.ExpandToNeighbourParas(First, Last, First, Last);
      Doc.ReformatParasOfRange(First, Last, Delta, false);
      ApplyLongEdit(Fresh, Edits[Step], Unused, Unused, UnusedExpand, Unused);
      Fresh.Format(false);
      ASSERT_EQ(LayoutLines(Doc), LayoutLines(Fresh));
      for (const int32_t Y :
           {0, 100, Doc.DocumentHeight / 3, Doc.DocumentHeight / 2, Doc.DocumentHeight - 20})
        for (const int32_t Mode : {1, 3})
          ASSERT_EQ(Doc.FindDrawItemByY(Y, Mode), Fresh.FindDrawItemByY(Y, Mode)) << Y << " " << Mode;
    }
  }
}

}  // namespace
