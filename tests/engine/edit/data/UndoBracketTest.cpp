// The undo bracket of the editable data: which list receives records (Recording), the groups
// it begins at the caret, the model's undo sink, clearing, and the renumbering of the current
// styles after unused styles went.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EditDataTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/TextItem.h"

namespace {

using mvx::edittest::TEditDocument;

class UndoBracket : public ::testing::Test {
protected:
  void SetUp() override {
    T.Add("abc");
    T.Add("de");
    T.FormatFor();
  }
  // The caret before character Offset of the paragraph on draw item DrawNo.
  void PlaceCaret(int32_t DrawNo, int32_t Offset) {
    T.Doc.CaretDrawItem = DrawNo;
    T.Doc.BuildCaretPositions(Offset - 2);
  }
  TMVUndoInfos* LastUndoGroup() const { return T.Doc.UndoHistory->LastGroup(); }

  TEditDocument T;
};

TEST_F(UndoBracket, TheLimitDecidesWhetherAGroupBegins) {
  struct {
    int32_t Limit;
    bool Begun;
    TMVUndoRecording Recording;
  } const Cases[] = {
      {-1, true, mvurUndo},
      {2, true, mvurUndo},
      {0, false, mvurNone},  // no undo at all: primitives change the document without records
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Limit);
    T.Doc.ClearUndoLists();
    T.Doc.UndoHistory->Limit = Case.Limit;
    EXPECT_EQ(T.Doc.BeginUndoGroup(mvutInsert, false), Case.Begun);
    EXPECT_EQ(T.Doc.Recording, Case.Recording);
    EXPECT_EQ(T.Doc.GetActiveUndoList(), Case.Begun ? T.Doc.UndoHistory.get() : nullptr);
    EXPECT_EQ(T.Doc.GetUndoSink()->HasActiveUndoList(), Case.Begun);
  }
}

TEST_F(UndoBracket, GroupsBeginAtTheCaret) {
  PlaceCaret(1, 2);
  ASSERT_TRUE(T.Doc.BeginCaptionedUndoGroup(mvutTextStyle, "Bold", false));
  ASSERT_NE(LastUndoGroup(), nullptr);
  EXPECT_EQ(LastUndoGroup()->UndoType, mvutTextStyle);
  EXPECT_EQ(LastUndoGroup()->Caption, "Bold");
  EXPECT_EQ(LastUndoGroup()->CaretItemNo, 1);
  EXPECT_EQ(LastUndoGroup()->CaretOffs, 2);

  ASSERT_TRUE(T.Doc.BeginRedoGroup(mvutTag, "Tag"));
  EXPECT_EQ(T.Doc.Recording, mvurRedo);
  EXPECT_EQ(T.Doc.GetActiveUndoList(), T.Doc.RedoHistory.get());
  ASSERT_NE(T.Doc.RedoHistory->LastGroup(), nullptr);
  EXPECT_EQ(T.Doc.RedoHistory->LastGroup()->Caption, "Tag");
  // The redo list receives records whatever the undo list's limit.
  T.Doc.UndoHistory->Limit = 0;
  EXPECT_EQ(T.Doc.GetActiveUndoList(), T.Doc.RedoHistory.get());
}

// A record reaches the last group of the list Recording names, through the editable data or
// through the model's undo sink; without a list it is dropped.
TEST_F(UndoBracket, RecordsGoToTheListRecordingNames) {
  T.Doc.AddUndoReformatRange(0, 1, false);  // Recording is mvurNone: nothing
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 0);

  T.Doc.BeginUndoGroup(mvutInsert, false);
  T.Doc.AddUndoReformatRange(0, 1, false);
  T.Doc.GetUndoSink()->AddUndoInfo(std::make_unique<TMVUndoReformateRange>());
  ASSERT_EQ(T.Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(LastUndoGroup()->Count(), 2);

  T.Doc.BeginRedoGroup(mvutInsert, "");
  T.Doc.AddUndoModifyTerminator(0, true);
  EXPECT_EQ(LastUndoGroup()->Count(), 2);
  ASSERT_EQ(T.Doc.RedoHistory->Count(), 1);
  EXPECT_EQ(T.Doc.RedoHistory->LastGroup()->Count(), 1);
}

// Undoing a change records its redo, and redoing records an undo.
TEST_F(UndoBracket, UndoFillsTheRedoListAndBack) {
  T.Doc.BeginUndoGroup(mvutInsert, false);
  T.Doc.UndoableInsertSubstring(0, 2, "XY");
  EXPECT_EQ(T.Doc.GetItemTextA(0), "aXYbc");
  T.Doc.UndoHistory->Undo(T.Doc);
  EXPECT_EQ(T.Doc.GetItemTextA(0), "abc");
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 0);
  EXPECT_EQ(T.Doc.RedoHistory->Count(), 1);
  T.Doc.RedoHistory->Redo(T.Doc);
  EXPECT_EQ(T.Doc.GetItemTextA(0), "aXYbc");
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(T.Doc.RedoHistory->Count(), 0);
}

// A new change after an undo clears the redo list, so a redo never replays onto a changed
// document; the model's changes report through the same road.
TEST_F(UndoBracket, ChangeClearsTheRedoList) {
  T.Doc.BeginUndoGroup(mvutInsert, false);
  T.Doc.UndoableInsertSubstring(0, 1, "X");
  T.Doc.UndoHistory->Undo(T.Doc);
  ASSERT_EQ(T.Doc.RedoHistory->Count(), 1);
  T.Doc.Change(false);
  EXPECT_EQ(T.Doc.RedoHistory->Count(), 1);
  T.Doc.GetUndoSink()->NotifyChangeClearRedo();
  EXPECT_EQ(T.Doc.RedoHistory->Count(), 0);
}

TEST_F(UndoBracket, ClearEmptiesBothLists) {
  T.Doc.BeginUndoGroup(mvutInsert, false);
  T.Doc.UndoableInsertSubstring(0, 1, "X");
  T.Doc.BeginUndoGroup(mvutInsert, false);
  T.Doc.UndoableInsertSubstring(0, 1, "Y");
  T.Doc.UndoHistory->Undo(T.Doc);
  T.Doc.LastSwitchableTextStyle = 1;
  T.Doc.Clear();
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 0);
  EXPECT_EQ(T.Doc.RedoHistory->Count(), 0);
  EXPECT_EQ(T.Doc.LastSwitchableTextStyle, 0);
  EXPECT_TRUE(T.Doc.JustCleared);
}

// Beginning a group with notification tells the chosen item (whose nested editor is active)
// that the document is about to change, unless notifications are off.
TEST_F(UndoBracket, NotifiesTheChosenItemBeforeAChange) {
  int Told = 0;
  T.Doc.OnItemChanging = [&](TMVEditMVData&, TCustomMVItemInfo& Item) {
    EXPECT_EQ(&Item, T.Doc.GetItem(1));
    ++Told;
  };
  T.Doc.BeginUndoGroup(mvutInsert, true);  // nothing chosen
  EXPECT_EQ(Told, 0);
  T.Doc.Interaction().ChosenItem = T.Doc.GetItem(1);
  T.Doc.BeginUndoGroup(mvutInsert, false);
  EXPECT_EQ(Told, 0);
  T.Doc.BeginUndoGroup(mvutInsert, true);
  EXPECT_EQ(Told, 1);
  T.Doc.NoNotifications = true;
  T.Doc.BeginUndoGroup(mvutInsert, true);
  EXPECT_EQ(Told, 1);
  T.Doc.Interaction().ChosenItem = nullptr;
}

TEST(EditDataStyles, CurrentStylesFollowTheRenumbering) {
  TEditDocument T;
  const int32_t Unused = T.AddTextStyle();
  const int32_t Used = T.AddTextStyle();
  ASSERT_EQ(Used, Unused + 1);
  T.Sheet.TextStyles().Items(Unused)->SetStandard(false);
  T.Sheet.TextStyles().Items(Used)->SetStandard(false);
  T.Add("ab", 0, Used);
  T.Doc.CurrentTextStyle = Used;
  T.Doc.LastSwitchableTextStyle = Unused;
  T.Doc.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(T.Doc.CurrentTextStyle, Unused);  // one style before it went
  EXPECT_EQ(T.Doc.LastSwitchableTextStyle, 0);
}

}  // namespace

namespace {

// The style under the caret survives a clean-up that no item of the document would keep it
// through, and the undo lists, whose records hold the old numbers, are emptied.
TEST(EditDataStyles, CaretStylesSurviveAndUndoIsForgotten) {
  TEditDocument T;
  const int32_t Unused = T.AddTextStyle();
  const int32_t AtCaret = T.AddTextStyle();
  T.Sheet.TextStyles().Items(Unused)->SetStandard(false);
  T.Sheet.TextStyles().Items(AtCaret)->SetStandard(false);
  T.Add("ab", 0, 0);
  T.Doc.CurrentTextStyle = AtCaret;
  T.Doc.BeginUndoGroup(mvutInsert, false);
  bool FullReformat = false;
  T.Doc.UndoableInsertItem(1, "cd", FullReformat, false, std::make_unique<TMVTextItemInfo>(&T.Doc));
  ASSERT_EQ(T.Doc.UndoHistory->Count(), 1);
  const int32_t StylesBefore = T.Sheet.TextStyles().Count();
  T.Doc.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(T.Sheet.TextStyles().Count(), StylesBefore - 1);  // only the unused one went
  EXPECT_EQ(T.Doc.CurrentTextStyle, AtCaret - 1);
  EXPECT_EQ(T.Doc.UndoHistory->Count(), 0);
}

}  // namespace
