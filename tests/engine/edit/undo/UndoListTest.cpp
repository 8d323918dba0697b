// The lists: groups and their types and captions, the limit, empty groups, group mode, typing
// merged into one step, the list's errors and a damaged history.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "UndoTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextPrimitives.h"

using namespace mvx::undotest;

namespace {

bool Ignored = false;

class UndoList : public ::testing::Test {
protected:
  UndoList() { BuildSample(Doc); }
  // One group deleting the first character of item ItemNo.
  void Edit(int32_t ItemNo) {
    ASSERT_TRUE(Doc.BeginUndoGroup(mvutDelete, false));
    Doc.UndoableDeleteSubstring(ItemNo, 1, 1);
  }
  // Types Text into item ItemNo from character Index on, one character at a time, as typing
  // does: the text changes in place and each character extends the typing record.
  void Type(int32_t ItemNo, int32_t Index, const std::string& Text) {
    for (size_t I = 0; I < Text.size(); ++I) {
      std::string ItemText = Doc.GetItemTextRaw(ItemNo);
      ItemTextInsert(Text.substr(I, 1), ItemText, Index + int32_t(I), 0);
      Doc.SetItemTextRaw(ItemNo, ItemText);
      Doc.UndoHistory->AddTyping(ItemNo, Index + int32_t(I), false);
    }
  }
  static std::string Message(const std::function<void()>& Action) {
    try {
      Action();
    } catch (const EMarrowViewError& E) {
      return E.Message();
    }
    return "no error";
  }
  TUndoSheet Sheet;
  TUndoDocument Doc{Sheet};
};

}  // namespace

TEST_F(UndoList, LimitKeepsTheNewestGroups) {
  struct TCase {
    int32_t Limit;
    int32_t Groups;  // after four edits
  };
  for (const TCase Case : {TCase{-1, 4}, TCase{0, 0}, TCase{1, 1}, TCase{3, 3}}) {
    SCOPED_TRACE(Case.Limit);
    TUndoDocument D{Sheet};
    BuildSample(D);
    D.UndoHistory->Limit = Case.Limit;
    std::vector<std::string> Saves{D.Native()};
    for (int32_t ItemNo : {0, 3, 5, 7}) {
      D.BeginUndoGroup(mvutDelete, false);
      D.UndoableDeleteSubstring(ItemNo, 1, 1);
      Saves.push_back(D.Native());
    }
    ASSERT_EQ(D.UndoHistory->Count(), Case.Groups);
    // The oldest groups went: undoing all that is left stops at the edit after them.
    for (int32_t I = 0; I < Case.Groups; ++I)
      D.UndoHistory->Undo(D);
    EXPECT_EQ(D.Native(), Saves[size_t(4 - Case.Groups)]);
    EXPECT_EQ(Message([&] { D.UndoHistory->Undo(D); }), "Undo buffer is empty");
  }
}

TEST_F(UndoList, AGroupAtALimitOfOneReplacesTheOnlyGroup) {
  // Opening at the limit drops the only group; the empty-group test must not look at a last
  // group that is no longer there.
  Doc.UndoHistory->Limit = 1;
  ASSERT_TRUE(Doc.UndoHistory->BeginGroup(mvutTag, "first", 0, 1));
  ASSERT_TRUE(Doc.UndoHistory->BeginGroup(mvutDelete, "second", 2, 3));
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Caption, "second");
}

TEST_F(UndoList, AnEmptyLastGroupGivesWayAndHandsOnCaretAndCaption) {
  ASSERT_TRUE(Doc.UndoHistory->BeginGroup(mvutTag, "Tag", 3, 4));
  ASSERT_TRUE(Doc.UndoHistory->BeginGroup(mvutDelete, "Delete", 7, 8));
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  const TMVUndoInfos& Group = *Doc.UndoHistory->LastGroup();
  EXPECT_EQ(Group.UndoType, mvutDelete);
  EXPECT_EQ(Group.Caption, "Tag");
  EXPECT_EQ(Group.CaretItemNo, 3);
  EXPECT_EQ(Group.CaretOffs, 4);
  EXPECT_EQ(Doc.UndoHistory->GetLastUndoType(), mvutDelete);

  Doc.UndoHistory->DeleteEmptyLastGroup();
  EXPECT_EQ(Doc.UndoHistory->Count(), 0);
  EXPECT_EQ(Doc.UndoHistory->GetLastUndoType(), 0);
}

TEST_F(UndoList, GroupModeJoinsRecordsExceptAfterALoneTypingRecord) {
  const std::string Before = Doc.Native();
  Type(5, 1, "x");
  Doc.SetUndoGroupMode(true);
  Edit(0);  // opens a group of its own after the lone typing record
  Edit(3);
  Edit(7);
  ASSERT_EQ(Doc.UndoHistory->Count(), 2);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 3);
  Doc.SetUndoGroupMode(false);
  EXPECT_EQ(Doc.UndoHistory->GroupMode, 0);
  Doc.UndoHistory->Undo(Doc);
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.Native(), Before);
}

TEST_F(UndoList, PerformedGroupsKeepTypeAndCaption) {
  ASSERT_TRUE(Doc.BeginCaptionedUndoGroup(mvutTextStyle, "Bold", false));
  Doc.UndoableSetStyleNo(0, 1);
  Doc.UndoHistory->Undo(Doc);
  ASSERT_EQ(Doc.RedoHistory->Count(), 1);
  EXPECT_EQ(Doc.RedoHistory->LastGroup()->UndoType, mvutTextStyle);
  EXPECT_EQ(Doc.RedoHistory->LastGroup()->Caption, "Bold");
  Doc.RedoHistory->Redo(Doc);
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->UndoType, mvutTextStyle);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Caption, "Bold");
}

TEST_F(UndoList, TypingAWordIsOneStepBothWays) {
  const std::string Before = Doc.Native();
  Type(0, 6, "0123456789");
  EXPECT_EQ(Doc.GetItemTextRaw(0), "Hello0123456789 world");
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  EXPECT_EQ(Doc.UndoHistory->GetLastUndoType(), mvutTyping);
  const std::string Typed = Doc.Native();

  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.Native(), Before);
  EXPECT_EQ(Doc.UndoHistory->Count(), 0);
  ASSERT_EQ(Doc.RedoHistory->Count(), 1);
  auto* Redo = dynamic_cast<TMVRedoTypingInfo*>(Doc.RedoHistory->LastGroup()->Items(0));
  ASSERT_NE(Redo, nullptr);
  EXPECT_EQ(Redo->Text, "9876543210");
  EXPECT_EQ(Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(Doc.GetCaretOffset(), 6);

  Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Doc.Native(), Typed);
  EXPECT_EQ(Doc.RedoHistory->Count(), 0);
  ASSERT_EQ(Doc.UndoHistory->Count(), 1);
  auto* Typing = dynamic_cast<TMVUndoTypingInfo*>(Doc.UndoHistory->LastGroup()->Items(0));
  ASSERT_NE(Typing, nullptr);
  EXPECT_EQ(Typing->Index, 6);
  EXPECT_EQ(Typing->Length, 10);
  EXPECT_EQ(Doc.GetCaretOffset(), 16);

  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.Native(), Before);
}

TEST_F(UndoList, TypingElsewhereStartsAnotherStep) {
  Type(0, 1, "ab");
  const std::string AfterFirst = Doc.Native();
  Type(5, 3, "cd");  // the caret moved to another item
  Type(0, 1, "e");   // back in the first item, but not where its run ends
  EXPECT_EQ(Doc.UndoHistory->Count(), 3);
  Doc.UndoHistory->Undo(Doc);
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.Native(), AfterFirst);
}

TEST_F(UndoList, AddingRecordsOutsideAGroupFails) {
  EXPECT_EQ(Message([&] { Doc.UndoHistory->AddInfo(std::make_unique<TMVUndoTagInfo>()); }),
            "Can't modify empty undo list");
  Type(0, 1, "a");
  EXPECT_EQ(Message([&] { Doc.UndoHistory->AddInfo(std::make_unique<TMVUndoTagInfo>()); }),
            "Incorrect adding into undo list");
  EXPECT_EQ(Message([&] { Doc.RedoHistory->Redo(Doc); }), "Undo buffer is empty");
}

TEST_F(UndoList, ADamagedHistoryFailsTheGroupAndLeavesTheDocument) {
  struct TCase {
    const char* Name;
    std::function<void(TMVUndoInfos& Group)> Damage;
  };
  const TCase Cases[] = {
      // The record performed last refers to an item past the end.
      {"substring record", [](TMVUndoInfos& G) { static_cast<TMVUndoItemNoInfo*>(G.Items(0))->ItemNo = 99; }},
      // The record performed first does.
      {"deletion record", [](TMVUndoInfos& G) { static_cast<TMVUndoItemNoInfo*>(G.Items(1))->ItemNo = 40; }},
      {"negative index", [](TMVUndoInfos& G) { static_cast<TMVUndoItemNoInfo*>(G.Items(1))->ItemNo = -3; }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TUndoDocument D{Sheet};
    BuildSample(D);
    ASSERT_TRUE(D.BeginUndoGroup(mvutDelete, false));
    D.UndoableDeleteSubstring(0, 1, 2);
    D.UndoableDeleteItem(6, Ignored);
    Case.Damage(*D.UndoHistory->LastGroup());
    const std::string Damaged = D.Native();
    EXPECT_EQ(Message([&] { D.UndoHistory->Undo(D); }), "Item index is out of bounds");
    EXPECT_EQ(D.Native(), Damaged);
    EXPECT_EQ(D.UndoHistory->Count(), 1);
    EXPECT_EQ(D.RedoHistory->Count(), 0);
  }
}

TEST_F(UndoList, ATypingRecordPastItsTextFailsUnchanged) {
  Type(3, 1, "ab");
  auto* Typing = static_cast<TMVUndoTypingInfo*>(Doc.UndoHistory->LastGroup()->Items(0));
  Typing->Index = 500;
  const std::string Damaged = Doc.Native();
  EXPECT_EQ(Message([&] { Doc.UndoHistory->Undo(Doc); }), "Item index is out of bounds");
  EXPECT_EQ(Doc.Native(), Damaged);
  EXPECT_EQ(Doc.RedoHistory->Count(), 0);
}

TEST_F(UndoList, DroppedGroupsFreeTheItemsTheyHold) {
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutDelete, false));
  Doc.UndoableDeleteItems(4, 6, Ignored);
  Doc.Actions.clear();
  Doc.UndoHistory->Clear();
  // Every held item is told it goes (the sanitizer build checks nothing leaks).
  EXPECT_EQ(std::count(Doc.Actions.begin(), Doc.Actions.end(), mviaDestroying), 3);
}

TEST_F(UndoList, ANestedHistoryIsUndoneOneGroupAtATime) {
  // A second document stands for a cell whose own history became one record here.
  TUndoDocument Cell{Sheet};
  BuildSample(Cell);
  const std::string CellBefore = Cell.Native();
  for (int32_t ItemNo : {0, 3}) {
    Cell.BeginUndoGroup(mvutDelete, false);
    Cell.UndoableDeleteSubstring(ItemNo, 1, 1);
  }
  auto Composite = std::make_unique<TMVCompositeUndo>();
  Composite->ItemNo = 2;
  Composite->UndoList = std::move(Cell.UndoHistory);
  Cell.UndoHistory = std::make_unique<TMVUndoList>(&Cell);
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutModifyItem, false));
  Doc.AddUndoInfo(std::move(Composite));

  const std::string Before = Doc.Native();
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.UndoHistory->Count(), 1);  // one nested group is left
  EXPECT_NE(Cell.Native(), CellBefore);
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.UndoHistory->Count(), 0);
  EXPECT_EQ(Cell.Native(), CellBefore);
  EXPECT_EQ(Doc.Native(), Before);
  EXPECT_EQ(Doc.RedoHistory->Count(), 0);  // the cell's redo steps are the cell's
  EXPECT_EQ(Cell.RedoHistory->Count(), 2);
}
