// Random runs of primitives over generated documents, each in a group of its own; undoing all
// gives back every earlier native save in turn, and redoing all every later one. After each
// step the layout the undo or redo left is the one a full format gives.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>

#include "UndoTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

using namespace mvx::undotest;

namespace {

// Whether the items of every paragraph share one paragraph style, as editing keeps them.
bool StartsAt(const TUndoDocument& Doc, int32_t ItemNo) {
  return ItemNo >= Doc.GetItemCount() || Doc.StartsParagraphAt(ItemNo);
}
bool FullLineAt(const TUndoDocument& Doc, int32_t ItemNo) {
  return Doc.GetItem(ItemNo)->GetBoolProperty(mviqFullLine);
}

// One random primitive with arguments an editing operation could pass: paragraphs keep one
// paragraph style for all their items, as editing keeps them.
void RandomStep(TUndoDocument& Doc, std::mt19937& Random) {
  auto Pick = [&](int32_t Count) { return Count <= 0 ? 0 : int32_t(Random() % uint32_t(Count)); };
  const int32_t Count = Doc.GetItemCount();
  const int32_t ItemNo = Pick(Count);
  TCustomMVItemInfo* Item = Doc.GetItem(ItemNo);
  const bool Text = Item->StyleNo >= 0;
  const int32_t Length = Text ? ItemTextLength(Doc.GetItemTextRaw(ItemNo), Item->ItemOptions) : 0;
  // A neighbour of ItemNo may continue a line after it (not a full-line item).
  const bool CanContinue = ItemNo > 0 && !FullLineAt(Doc, ItemNo - 1) && !FullLineAt(Doc, ItemNo);
  bool Full = false;
  switch (Pick(14)) {
    case 0:
    case 1: {
      // A paragraph start goes only with the rest of its paragraph.
      const int32_t Last = std::min(Count - 1, ItemNo + Pick(3));
      if (Count < 4 || (Doc.StartsParagraphAt(ItemNo) && !StartsAt(Doc, Last + 1)))
        return;
      if (Last == ItemNo)
        Doc.UndoableDeleteItem(ItemNo, Full);
      else
        Doc.UndoableDeleteItems(ItemNo, Last, Full);
      return;
    }
    case 2: {
      auto New = std::make_unique<TMVTextItemInfo>(&Doc);
      New->StyleNo = Pick(2);
      New->ParaNo = Pick(3);
      const int32_t At = Pick(Count + 1);
      if (At > 0 && At < Count && Pick(2) == 0 && !FullLineAt(Doc, At - 1)) {
        New->SetSameLineFlag(true);
        New->ParaNo = Doc.GetItemParaNo(At - 1);
      }
      Doc.UndoableInsertItem(At, "ins", Full, false, std::move(New));
      return;
    }
    case 3:
      if (Length > 0) {
        const int32_t From = 1 + Pick(Length);
        Doc.UndoableDeleteSubstring(ItemNo, From, std::min(1 + Pick(2), Length - From + 1));
      }
      return;
    case 4:
      if (Text && !Item->IsUnicode())
        Doc.UndoableInsertSubstring(ItemNo, 1 + Pick(Length + 1), "qw");
      return;
    case 5:
      if (Text && !Item->IsUnicode())
        Doc.UndoableChangeText(ItemNo, "text" + std::to_string(Pick(100)));
      return;
    case 6: {
      int32_t First = 0, Last = 0;
      Doc.ExpandToParas(ItemNo, std::min(Count - 1, ItemNo + Pick(4)), First, Last);
      Doc.UndoableSetParaStyle(First, Last, Full, Pick(3));
      return;
    }
    case 7:
      if (Pick(2) == 0 && CanContinue)
        Doc.UndoableSetSameAsPrev(ItemNo, true, Full, -1);
      else
        Doc.UndoableSetSameAsPrev(ItemNo, false, Full, Pick(2) == 0 ? -1 : Pick(3));
      return;
    case 8:
      if (Pick(2) == 0)
        Doc.UndoableSetLineBreak(ItemNo, false, Full);
      else if (CanContinue && Doc.GetItemParaNo(ItemNo - 1) == Item->ParaNo)
        Doc.UndoableSetLineBreak(ItemNo, true, Full);
      return;
    case 9:
      Doc.UndoableSetPageBreak(ItemNo, Pick(2) == 0);
      return;
    case 10:
      if (Text && Length % 2 == 0)  // a UTF-16 item needs whole characters
        Doc.UndoableSetStyleNo(ItemNo, Pick(3));
      return;
    case 11:
      Doc.UndoableSetTag(ItemNo, int32_t(Pick(4)), false);
      return;
    case 12:
      Doc.UndoableMoveCheckpoint(ItemNo, Pick(Count + 1) - 1);
      return;
    default:
      if (Item->Checkpoint != nullptr) {
        Doc.UndoableDeleteCheckpoint(ItemNo);
      } else {
        auto* CP = new TMVCPInfo;
        CP->Name = "r" + std::to_string(Pick(50));
        Doc.UndoableAddCheckpoint(ItemNo, CP);
      }
      return;
  }
}

// The draw items as text: item, first character, count and place.
std::string Layout(const TUndoDocument& Doc) {
  std::string Result;
  for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *Doc.DrawItems[I];
    Result += std::to_string(D.ItemNo) + ":" + std::to_string(D.FirstChar) + "+" + std::to_string(D.CharCount) +
              "@" + std::to_string(D.Left) + "," + std::to_string(D.Top) + " ";
  }
  return Result;
}
// The layout as it is, and the one a full format gives (the document is formatted so).
std::pair<std::string, std::string> LayoutAndFullFormat(TUndoDocument& Doc) {
  std::string Kept = Layout(Doc);
  Doc.Format(false);
  return {std::move(Kept), Layout(Doc)};
}

}  // namespace

TEST(RandomUndo, UndoAllAndRedoAllRetraceTheSaves) {
  TUndoSheet Sheet;
  for (uint32_t Seed = 1; Seed <= 12; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 Random(Seed);
    TUndoDocument Doc{Sheet};
    BuildRandom(Doc, Random, 8);
    std::vector<std::string> Saves{Doc.Native()};
    for (int32_t Step = 0; Step < 30; ++Step) {
      Doc.BeginUndoGroup(mvutModifyItem, false);
      RandomStep(Doc, Random);
      Doc.Format(false);  // as the editing operation around the primitive does
      Doc.UndoHistory->DeleteEmptyLastGroup();
      if (Doc.UndoHistory->Count() == int32_t(Saves.size()))
        Saves.push_back(Doc.Native());
      ASSERT_EQ(Doc.UndoHistory->Count(), int32_t(Saves.size()) - 1);
    }
    for (size_t I = Saves.size() - 1; I > 0; --I) {
      Doc.UndoHistory->Undo(Doc);
      const auto [Undone, Full] = LayoutAndFullFormat(Doc);
      ASSERT_EQ(Undone, Full) << "the undo re-laid too little";
      ASSERT_EQ(Doc.Native(), Saves[I - 1]) << "undo back to step " << I - 1;
    }
    EXPECT_EQ(Doc.UndoHistory->Count(), 0);
    for (size_t I = 1; I < Saves.size(); ++I) {
      Doc.RedoHistory->Redo(Doc);
      const auto [Redone, Full] = LayoutAndFullFormat(Doc);
      ASSERT_EQ(Redone, Full) << "the redo re-laid too little";
      ASSERT_EQ(Doc.Native(), Saves[I]) << "redo to step " << I;
    }
    EXPECT_EQ(Doc.RedoHistory->Count(), 0);
  }
}
