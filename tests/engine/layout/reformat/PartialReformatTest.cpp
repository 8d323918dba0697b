// Partial reformatting: after one paragraph of a formatted document changes, re-laying only its
// lines gives the draw items a full reformat gives, and the draw items after it are moved once,
// not laid out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReformatTestSupport.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/ItemInfo.h"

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

}  // namespace
