// List markers applied, removed and re-levelled over the selected paragraphs with undo, markers
// copied to new paragraphs, and the numbers after an edit in the middle of a list redrawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StyleTestSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"

namespace {

using mvx::styletest::TStyleDocument;

constexpr int32_t Apply = TMVEditMVData::mvloApply;
constexpr int32_t Remove = TMVEditMVData::mvloRemove;
constexpr int32_t ChangeLevels = TMVEditMVData::mvloChangeLevels;

// A paragraph numbered by list ListNo at Level.
void AddNumbered(TStyleDocument& T, const std::string& Text, int32_t ListNo = 0, int32_t Level = 0) {
  // The marker goes in at the item count, so at the end, and opens the paragraph; the text has
  // ParaNo -1 and continues that line. One call thus adds two items, and the item numbers in the
  // tests rest on that.
  T.Doc.SetListMarker(T.Doc.GetItemCount(), ListNo, Level, 0, 0, false);
  T.Add(Text, -1);
}

// ItemNo must name a marker, as the pointer from the cast is dereferenced at once.
TMVMarkerItemInfo& MarkerAt(TStyleDocument& T, int32_t ItemNo) {
  return *dynamic_cast<TMVMarkerItemInfo*>(T.Doc.GetItem(ItemNo));
}

TEST(ParaLists, ApplyRemoveAndChangeLevelsWithUndo) {
  struct {
    const char* Name;
    int32_t ListNo, Level, Operation;
    const char* Items;
  } const Cases[] = {
      {"apply: a horizontal line gets no marker", 1, 0, Apply, "/#1.0 one|0 /- /#1.0 two|0 /#1.0 three|0"},
      {"apply at the old markers' levels", 1, -1, Apply, "/#1.0 one|0 /- /#1.2 two|0 /#1.0 three|0"},
      {"remove", -1, -1, Remove, "/one|0 /- /two|0 /three|0"},
      {"levels +1: the last level stays, no marker is added", -1, 1, ChangeLevels,
       "/one|0 /- /#0.2 two|0 /#0.1 three|0"},
      {"levels -1: level 0 stays", -1, -1, ChangeLevels, "/one|0 /- /#0.1 two|0 /#0.0 three|0"},
  };
  // Level means two things here. For Apply it is the new level, with -1 keeping an old marker's
  // level, so "two" stays at 2 and "one", which had no marker, gets 0. For ChangeLevels it is a
  // step: +1 turns levels 2 and 0 into 2 and 1, since list 0 ends at level 2, and -1 turns them
  // into 1 and 0.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStyleDocument T;
    T.Add("one");
    T.Doc.AddBreak();
    AddNumbered(T, "two", 0, 2);
    AddNumbered(T, "three", 0, 0);
    T.Format();
    T.Select(0, 2, 5, 3);
    T.ExpectUndoable([&] { T.Doc.ChangeParaLists(C.ListNo, C.Level, 0, false, C.Operation); }, C.Items);
  }
}

TEST(ParaLists, ATableGetsNoMarker) {
  TStyleDocument T;
  T.Add("one");
  T.Doc.AddItem("", std::make_unique<TMVTableItemInfo>(1, 1, &T.Doc));
  T.Add("three");
  T.Format();
  T.Select(0, 2, 2, 3);
  T.ExpectUndoable([&] { T.Doc.ChangeParaLists(0, 0, 0, false, Apply); },
                   "/#0.0 one|0 /[TMVTableItemInfo] /#0.0 three|0");
}

TEST(ParaLists, TheRestartValueGoesToTheFirstParagraphOnly) {
  TStyleDocument T;
  T.Add("one");
  T.Add("two");
  T.Add("three");
  T.Format();
  T.Select(0, 1, 2, 2);
  T.Doc.ChangeParaLists(0, 0, 5, true, Apply);
  ASSERT_EQ(T.Items(), "/#0.0 one|0 /#0.0 two|0 /#0.0 three|0");
  // The new markers stand at items 0, 2 and 4. StartFrom 5 is stored in all three, but the first
  // alone has Reset, so the count starts there and gives 5, 6 and 7.
  for (const int32_t ItemNo : {0, 2, 4}) {
    EXPECT_EQ(MarkerAt(T, ItemNo).Reset, ItemNo == 0) << "item " << ItemNo;
    EXPECT_EQ(MarkerAt(T, ItemNo).StartFrom, 5);
  }
  EXPECT_EQ(MarkerAt(T, 0).DisplayText, "5.");
  EXPECT_EQ(MarkerAt(T, 4).DisplayText, "7.");
}

TEST(ParaLists, ReapplyingKeepsTheMarkersBookmarkAndTag) {
  TStyleDocument T;
  AddNumbered(T, "one");
  T.Doc.AddCheckpointToItem(0, int32_t(0), "mark", false);
  T.Doc.GetItem(0)->Tag = int32_t(9);
  MarkerAt(T, 0).Unremovable = true;
  T.Format();
  T.PutCaret(1, 2);
  // A caret is enough: its paragraph is the one changed. What the marker of list 0 carried must
  // pass to that of list 1.
  T.Doc.ChangeParaLists(1, 0, 0, false, Apply);
  ASSERT_EQ(T.Items(), "/#1.0 one|0");
  ASSERT_NE(T.Doc.GetItemCheckpoint(0), nullptr);
  EXPECT_EQ(T.Doc.GetItemCheckpoint(0)->Name, "mark");
  EXPECT_EQ(T.Doc.GetItemTag(0), TMVTag(int32_t(9)));
  EXPECT_TRUE(MarkerAt(T, 0).Unremovable);
  EXPECT_EQ(T.Doc.CheckpointCount(), 1);
}

TEST(ParaLists, APageBreakStaysBeforeTheParagraph) {
  TStyleDocument T;
  T.Add("one");
  T.Add("two");
  T.Doc.GetItem(1)->SetPageBreakFlag(true);
  T.Format();
  T.PutCaret(1, 2);
  T.ExpectUndoable([&] { T.Doc.ChangeParaLists(0, 0, 0, false, Apply); }, "/one|0 /#0.0 two|0");
  EXPECT_TRUE(T.Doc.GetItem(1)->GetPageBreakFlag());  // the marker's now
  // Item 1 is a marker before and after this call and the text again once the marker is removed,
  // so the flag has to stay with whatever starts the paragraph.
  T.Doc.ChangeParaLists(1, 0, 0, false, Apply);
  EXPECT_TRUE(T.Doc.GetItem(1)->GetPageBreakFlag());
  T.Doc.ChangeParaLists(-1, -1, -1, false, Remove);
  ASSERT_EQ(T.Items(), "/one|0 /two|0");
  EXPECT_TRUE(T.Doc.GetItem(1)->GetPageBreakFlag());
}

TEST(ParaLists, RemovingFromTheMarkerKeepsTheSelectionOnTheText) {
  TStyleDocument T;
  AddNumbered(T, "one");
  AddNumbered(T, "two");
  T.Format();
  T.Doc.SetSelectionBounds(0, 3, 0, 2);  // from the first marker into "two"
  T.Doc.ChangeParaLists(-1, -1, -1, false, Remove);
  EXPECT_EQ(T.Items(), "/one|0 /two|0");
  // The start, before marker 0, moves to offset 1, the start of "one". Two markers are gone ahead
  // of "two", so its item 3 becomes 1 and offset 2 stays.
  EXPECT_EQ(T.Selection(), "0:1-1:2");
}

TEST(ParaLists, AMarkerCopyContinuesTheCountAndIsRemovable) {
  TStyleDocument T;
  T.Doc.SetListMarker(0, 0, 1, 3, 0, true);
  T.Add("one", -1);
  MarkerAt(T, 0).Unremovable = true;
  T.Add("plain");
  T.Format();
  bool Full = false;
  // Item 2 is "plain", whose paragraph has no marker to copy. Item 1 lies in the paragraph that
  // marker 0 opens, and the copy made from it goes in at 2, ahead of "plain".
  EXPECT_FALSE(T.Doc.InsertParaMarkerCopy(2, 2, true, Full));
  ASSERT_TRUE(T.Doc.InsertParaMarkerCopy(1, 2, true, Full));
  const TMVMarkerItemInfo& Copy = MarkerAt(T, 2);
  EXPECT_EQ(Copy.ListNo, 0);
  EXPECT_EQ(Copy.Level, 1);
  EXPECT_EQ(Copy.StartFrom, 3);
  // Reset was set on the source; copied as well, it would make the new paragraph start at 3 again.
  EXPECT_FALSE(Copy.Reset);
  EXPECT_FALSE(Copy.Unremovable);
}

// Nine numbered paragraphs "p1" .. "p9": the tenth number is wider than the ninth.
class NumberingFixture : public ::testing::Test {
protected:
  // Markers take the even items 0 to 16 and their texts the odd ones to 17, which leaves the
  // unnumbered "tail" at 18.
  void SetUp() override {
    for (int32_t I = 1; I <= 9; ++I)
      AddNumbered(T, "p" + std::to_string(I));
    T.Add("tail");
    T.Format();
  }
  std::string FullLayout() { return T.FullLayout(); }
  static std::string Layout(const TCustomMVFormattedData& Data) { return TStyleDocument::Layout(Data); }
  TStyleDocument T;
};

TEST_F(NumberingFixture, InsertingANumberedParagraphRedrawsTheLaterNumbers) {
  bool Full = false;
  T.Doc.BeginUndoGroup(mvutInsert, true);
  ASSERT_TRUE(T.Doc.InsertParaMarkerCopy(0, 0, true, Full));
  auto Text = std::make_unique<TMVTextItemInfo>(&T.Doc);
  Text->ItemOptions = mvioSameAsPrev;
  T.Doc.UndoableInsertItem(1, "p0", Full, false, std::move(Text));
  // This lays out the place of the insertion, with two items added; the later numbers keep their
  // old widths until UpdateNumberingOfRange. The last marker, moved from 16 to 18, then goes from
  // "9." to "10.".
  T.Doc.ReformatParasOfRange(0, 0, 2, false);
  const std::string Stale = Layout(T.Doc);
  T.Doc.UpdateNumberingOfRange(0, 1);
  // Kept before FullLayout runs, because that formats the document and would replace the layout
  // being checked.
  const std::string Updated = Layout(T.Doc);
  EXPECT_EQ(MarkerAt(T, 18).DisplayText, "10.");
  EXPECT_NE(Stale, Updated);
  EXPECT_EQ(Updated, FullLayout());
}

TEST_F(NumberingFixture, DeletingANumberedParagraphRedrawsTheLaterNumbers) {
  AddNumbered(T, "p10");  // items 19, 20
  T.Format();
  bool Full = false;
  T.Doc.BeginUndoGroup(mvutDelete, true);
  // The numbered items and the draw items are looked up while items 4 and 5, the marker and text
  // of "p3", still exist. The update after the deletion works from what was collected here.
  const TMVEditMVData::TMVNumberedItems Numbered = T.Doc.CollectNumberedItems(4, 5, true);
  const int32_t FirstDrawNo = T.Doc.FindItemFirstDrawItem(4), LastDrawNo = T.Doc.FindItemFirstDrawItem(5);
  T.Doc.UndoableDeleteItems(4, 5, Full);
  T.Doc.ReformatParasOfRange(FirstDrawNo, LastDrawNo, -2, false);
  const std::string Stale = Layout(T.Doc);
  T.Doc.UpdateNumberingAfter(Numbered);
  EXPECT_EQ(MarkerAt(T, 17).DisplayText, "9.");
  EXPECT_NE(Stale, Layout(T.Doc));
  EXPECT_EQ(Layout(T.Doc), FullLayout());
}

// "p10" numbered inside the one cell of a table after the list; the cell is answered.
TMVTableCellData& AddNumberedCell(TStyleDocument& T) {
  auto Made = std::make_unique<TMVTableItemInfo>(1, 1, &T.Doc);
  TMVTableCellData& Cell = *Made->GetCell(0, 0);
  T.Doc.AddItem("", std::move(Made));
  // After Clear the marker is the cell's first item, where the tests read it with GetItem(0).
  Cell.Clear();
  Cell.SetListMarker(0, 0, 0, 0, 0, false);
  Cell.AddTextNoTag("p10", 0, -1);
  T.Format();
  return Cell;
}

TEST_F(NumberingFixture, ANumberInATableCellIsRedrawnToo) {
  TMVTableCellData& Cell = AddNumberedCell(T);
  ASSERT_EQ(dynamic_cast<TMVMarkerItemInfo&>(*Cell.GetItem(0)).DisplayText, "10.");
  T.Select(1, 1, 1, 2);  // in "p1"
  // Zeroed so that the whole layouts done while building do not count.
  T.Doc.Formats = 0;
  T.Doc.ChangeParaLists(-1, -1, -1, false, Remove);
  ASSERT_EQ(T.Doc.Formats, 0);  // laid out in part
  EXPECT_EQ(dynamic_cast<TMVMarkerItemInfo&>(*Cell.GetItem(0)).DisplayText, "9.");
  // The same document made without the first number and laid out afresh.
  TStyleDocument Fresh;
  // Without a marker on "p1", eight numbers come before the cell and its own is "9.", as in the
  // changed document.
  Fresh.Add("p1");
  for (int32_t I = 2; I <= 9; ++I)
    AddNumbered(Fresh, "p" + std::to_string(I));
  Fresh.Add("tail");
  TMVTableCellData& FreshCell = AddNumberedCell(Fresh);
  EXPECT_EQ(Layout(Cell), Layout(FreshCell));
  EXPECT_EQ(Layout(T.Doc), Layout(Fresh.Doc));
}

TEST_F(NumberingFixture, UndoOfAListChangeRedrawsTheLaterNumbersAgain) {
  AddNumbered(T, "p10");  // items 19, 20
  T.Format();
  T.Select(1, 1, 1, 2);  // in "p1"
  T.Doc.Formats = 0;
  T.Doc.ChangeParaLists(-1, -1, -1, false, Remove);
  ASSERT_EQ(T.Doc.Formats, 0);  // laid out in part
  EXPECT_EQ(MarkerAt(T, 18).DisplayText, "9.");
  EXPECT_EQ(Layout(T.Doc), FullLayout());
  T.Undo();
  // Removing marker 0 had moved this marker from 19 to 18; undo puts both back.
  EXPECT_EQ(MarkerAt(T, 19).DisplayText, "10.");
  const std::string AfterUndo = Layout(T.Doc);
  EXPECT_EQ(AfterUndo, FullLayout());
  T.Redo();
  const std::string AfterRedo = Layout(T.Doc);
  EXPECT_EQ(AfterRedo, FullLayout());
}

}  // namespace
