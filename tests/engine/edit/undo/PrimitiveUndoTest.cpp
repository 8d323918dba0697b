// Every undoable primitive, undone and redone over a real document: the native save after the
// undo is the one before the change, and after the redo the one after it (with what the native
// save leaves out, such as a control's size, compared as well).
#include <cctype>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

#include "UndoTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::undotest;

namespace {

// One row of the table below. Change runs inside a group opened with UndoType, and after the undo
// the redo list must report that same type. An empty Setup or State tests as false and is skipped.
struct TPrimitiveCase {
  const char* Name;
  uint8_t UndoType;
  std::function<void(TUndoDocument& Doc)> Change;
  // Run on the sample before the change (none: the sample as it is).
  std::function<void(TUndoDocument& Doc)> Setup = {};
  // What the native save does not hold, compared with it.
  std::function<std::string(TUndoDocument& Doc)> State = {};
};

// The primitives write a flag through a reference that these tests have no use for. It lives at
// namespace scope so that lambdas without a capture can pass it.
bool Ignored = false;

// Item 10: a control of 40 x 12 continuing the last line of the sample.
constexpr int32_t ControlItemNo = 10;
// Formatting gives the control its draw item before the change under test, so ControlSizes starts
// from "40x12 drawn 42x14".
void AddSampleControl(TUndoDocument& D) {
  D.AddControl(40, 12, -1);
  D.Format(false);
}

TUndoControl& ControlOf(TUndoDocument& D, int32_t ItemNo) {
  auto* Item = dynamic_cast<TMVControlItemInfo*>(D.GetItem(ItemNo));
  // Both casts are checked before the static_cast below relies on them. An item of another class,
  // a control of another class and an item holding no control all end in the exception rather than
  // a null dereference.
  if (Item == nullptr || dynamic_cast<TUndoControl*>(Item->Control.get()) == nullptr)
    throw std::logic_error("no test control at this item");
  return *static_cast<TUndoControl*>(Item->Control.get());
}

// The control's size and the size of its draw item (the control and a 1-pixel margin).
std::string ControlSizes(TUndoDocument& D) {
  const TUndoControl& Control = ControlOf(D, ControlItemNo);
  const int32_t DrawNo = D.FindItemFirstDrawItem(ControlItemNo);
  std::string Result = std::to_string(Control.Width()) + "x" + std::to_string(Control.Height());
  // FindItemFirstDrawItem can give a negative number, which must not index DrawItems; the text
  // then stops after the control's own size.
  if (DrawNo >= 0)
    Result += " drawn " + std::to_string(D.DrawItems[DrawNo]->Width) + "x" +
              std::to_string(D.DrawItems[DrawNo]->Height);
  return Result;
}

// Item numbers in the rows refer to the sample that BuildSample makes, items 0 to 9; item 10
// exists only in rows that run AddSampleControl. Changing the sample therefore means checking
// every row. Character positions count from 1, and a count of -1 reaches to the end of the text.
const TPrimitiveCase PrimitiveCases[] = {
    {"DeleteItem with its checkpoint", mvutDelete, [](TUndoDocument& D) { D.UndoableDeleteItem(5, Ignored); }},
    {"DeleteItem of a picture", mvutDelete, [](TUndoDocument& D) { D.UndoableDeleteItem(6, Ignored); }},
    {"DeleteItems of a run with a checkpoint", mvutDelete,
     [](TUndoDocument& D) { D.UndoableDeleteItems(3, 6, Ignored); }},
    {"InsertItem starting a paragraph before a continuing item", mvutInsert,
     [](TUndoDocument& D) {
       auto Item = std::make_unique<TMVTextItemInfo>(&D);
       // With a paragraph style of its own the new item starts a paragraph, and the continuing
       // items after it take style 1 as well. The undo must therefore restore their style besides
       // removing the item.
       Item->ParaNo = 1;
       D.UndoableInsertItem(1, "new", Ignored, false, std::move(Item));
     }},
    {"InsertItem carrying a checkpoint", mvutInsert,
     [](TUndoDocument& D) {
       auto Item = std::make_unique<TMVTextItemInfo>(&D);
       Item->Checkpoint = new TMVCPInfo;
       Item->Checkpoint->Name = "carried";
       // Index 10 is one past the last sample item, so this appends. The checkpoint arrives inside
       // the item rather than through UndoableAddCheckpoint, and undo and redo have to carry it
       // along.
       D.UndoableInsertItem(10, "tail", Ignored, false, std::move(Item));
     }},
    {"DeleteSubstring", mvutDelete, [](TUndoDocument& D) { D.UndoableDeleteSubstring(0, 3, 4); }},
    {"DeleteSubstring to the end", mvutDelete, [](TUndoDocument& D) { D.UndoableDeleteSubstring(5, 7, -1); }},
    {"InsertSubstring", mvutInsert, [](TUndoDocument& D) { D.UndoableInsertSubstring(3, 6, "XYZ"); }},
    {"ChangeText", mvutModifyItem, [](TUndoDocument& D) { D.UndoableChangeText(7, "changed text"); }},
    {"ModifyItem", mvutModifyItem,
     [](TUndoDocument& D) {
       auto Item = std::make_unique<TMVTextItemInfo>(&D);
       Item->StyleNo = 1;
       D.UndoableModifyItem(5, "other", std::move(Item));
     }},
    {"ReplaceItem: picture to hot picture", mvutModifyItem,
     [](TUndoDocument& D) {
       // The new item is of another class than the picture it replaces, so copying values between
       // items would not be enough to undo this.
       D.UndoableReplaceItem(6, std::make_unique<TMVHotGraphicItemInfo>(&D, std::make_unique<TBitmap>(4, 3),
                                                                       mvvaBaseline));
     }},
    {"SetParaStyle over a protected paragraph", mvutParaStyle,
     [](TUndoDocument& D) { D.UndoableSetParaStyle(0, 9, Ignored, 1); }},
    {"SetParaStyles", mvutParaStyle,
     [](TUndoDocument& D) { D.UndoableSetParaStyles(0, {1, 1, 1, 1}, Ignored); }},
    {"SetSameAsPrev joining", mvutLineBreak, [](TUndoDocument& D) { D.UndoableSetSameAsPrev(9, true, Ignored, -1); }},
    {"SetSameAsPrev splitting", mvutLineBreak,
     [](TUndoDocument& D) { D.UndoableSetSameAsPrev(8, false, Ignored, 1); }},
    {"SetLineBreak on a page break", mvutLineBreak,
     [](TUndoDocument& D) { D.UndoableSetLineBreak(7, true, Ignored); }},
    {"SetPageBreak", mvutInsertPageBreak, [](TUndoDocument& D) { D.UndoableSetPageBreak(5, true); }},
    // Each option clears the other: undoing gives the cleared one back.
    {"SetPageBreak on a line break", mvutInsertPageBreak, [](TUndoDocument& D) { D.UndoableSetPageBreak(9, true); }},
    {"SetStyleNo into a UTF-16 style", mvutTextStyle, [](TUndoDocument& D) { D.UndoableSetStyleNo(8, 2); }},
    {"SetOwnTextStyle of a tab", mvutTextStyle, [](TUndoDocument& D) { D.UndoableSetOwnTextStyle(2, 1); }},
    {"SetTag", mvutTag, [](TUndoDocument& D) { D.UndoableSetTag(0, int32_t(77), false); }},
    {"AddCheckpoint", mvutAddCheckpoint,
     [](TUndoDocument& D) {
       auto* CP = new TMVCPInfo;
       CP->Name = "added";
       CP->Persistent = true;
       // The checkpoint is handed over as a raw pointer and is not deleted here: from this call on
       // it belongs to the document or its undo records.
       D.UndoableAddCheckpoint(3, CP);
     }},
    {"DeleteCheckpoint", mvutRemoveCheckpoint, [](TUndoDocument& D) { D.UndoableDeleteCheckpoint(5); }},
    {"DeleteCheckpoint of the pending place", mvutRemoveCheckpoint,
     [](TUndoDocument& D) { D.UndoableDeleteCheckpoint(-1); }},
    {"MoveCheckpoint", mvutModifyCheckpoint, [](TUndoDocument& D) { D.UndoableMoveCheckpoint(5, 0); }},
    {"SetExtraIntProperty", mvutModifyItem,
     [](TUndoDocument& D) { D.UndoableSetExtraIntProperty(6, mvepSpacing, 7); }},
    {"SetExtraStrProperty", mvutModifyItem,
     [](TUndoDocument& D) { D.UndoableSetExtraStrProperty(6, mvespAlt, "a picture"); }},
    {"ResizeControl", mvutModifyItem,
     [](TUndoDocument& D) { D.UndoableResizeControl(ControlItemNo, 60, true, 25); }, AddSampleControl,
     ControlSizes},
    {"ResizeControl: the height only", mvutModifyItem,
     [](TUndoDocument& D) { D.UndoableResizeControl(ControlItemNo, 40, true, 30); }, AddSampleControl,
     ControlSizes},
};

// The native save and what the case adds to it.
std::string Snapshot(const TPrimitiveCase& Case, TUndoDocument& D) {
  // A resize does not show in the native save, so without State its before and after snapshots
  // would be equal and the case would be rejected as changing nothing.
  return Case.State ? D.Native() + "\n" + Case.State(D) : D.Native();
}

class PrimitiveUndo : public ::testing::Test {
protected:
  // Members are built in order of declaration, so Sheet exists before Doc refers to it and is
  // destroyed after it. The sample is filled in the constructor body, when both are ready.
  PrimitiveUndo() { BuildSample(Doc); }
  TUndoSheet Sheet;
  TUndoDocument Doc{Sheet};
};

}  // namespace

TEST_F(PrimitiveUndo, UndoGivesBackTheDocumentAndRedoTheChangedOne) {
  for (const TPrimitiveCase& Case : PrimitiveCases) {
    SCOPED_TRACE(Case.Name);
    // Each case gets a fresh document that hides nothing of an earlier case; only the style sheet
    // is shared.
    TUndoDocument D{Sheet};
    BuildSample(D);
    // Setup runs before the first snapshot and before the group opens, so what it adds is part of
    // the starting state and is not undone.
    if (Case.Setup)
      Case.Setup(D);
    const std::string Before = Snapshot(Case, D);
    ASSERT_TRUE(D.BeginUndoGroup(Case.UndoType, false));
    Case.Change(D);
    const std::string After = Snapshot(Case, D);
    // A change without effect would satisfy all the comparisons below, so a case has to prove
    // first that it alters the snapshot.
    ASSERT_NE(After, Before) << "the case changes nothing";
    ASSERT_EQ(D.UndoHistory->Count(), 1);
    EXPECT_GT(D.UndoHistory->LastGroup()->Count(), 0);

    // Undoing moves the step across: the undo list goes from one group to none and the redo list
    // from none to one.
    D.UndoHistory->Undo(D);
    EXPECT_EQ(Snapshot(Case, D), Before);
    EXPECT_EQ(D.UndoHistory->Count(), 0);
    ASSERT_EQ(D.RedoHistory->Count(), 1);
    EXPECT_EQ(D.RedoHistory->GetLastUndoType(), Case.UndoType);

    D.RedoHistory->Redo(D);
    EXPECT_EQ(Snapshot(Case, D), After);
    EXPECT_EQ(D.RedoHistory->Count(), 0);
    // The second undo runs on records the redo created, not on those the primitive wrote, so it
    // shows that these are complete too.
    D.UndoHistory->Undo(D);
    EXPECT_EQ(Snapshot(Case, D), Before);
  }
}

TEST_F(PrimitiveUndo, PrimitivesThatChangeNothingRecordNothing) {
  TUndoControl& Control = Doc.AddControl(40, 12, -1);
  // From here on the control counts how often its bounds are set, which lets the last check tell
  // "not set" from "set to the same size".
  Control.Watched = &Doc;
  const std::string Before = Doc.Native();
  // A group has to be open: its count of zero then means that no primitive wrote a record, not
  // that recording was off.
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutModifyItem, false));
  // "Hello world" has 11 characters, so position 12 leaves nothing to delete.
  Doc.UndoableDeleteSubstring(0, 12, -1);  // one past the end
  Doc.UndoableInsertSubstring(0, 1, "");
  Doc.UndoableChangeText(0, "Hello world");
  Doc.UndoableSetLineBreak(1, true, Ignored);  // continues the line already
  Doc.UndoableSetStyleNo(4, 1);                // not a text item
  Doc.UndoableSetTag(0, int32_t(5), false);
  Doc.UndoableSetExtraIntProperty(0, mvepSpacing, 3);  // text has no such property
  // A range whose first item lies after its last is empty and must delete nothing.
  Doc.UndoableDeleteItems(4, 3, Ignored);
  Doc.UndoableResizeControl(ControlItemNo, 40, true, 12);  // its size already
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 0);
  EXPECT_EQ(Doc.Native(), Before);
  EXPECT_EQ(Control.SetsWhileHeld + Control.SetsNotHeld, 0);
}

TEST_F(PrimitiveUndo, RecordsKeepWhatTheyNeed) {
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutDelete, false));
  Doc.UndoableDeleteItems(3, 5, Ignored);
  const TMVUndoInfos& Group = *Doc.UndoHistory->LastGroup();
  // The checkpoint's own record comes first, then the run from its last item to its first.
  ASSERT_EQ(Group.Count(), 2);
  // Undo performs a group's records from the last to the first, so the items are back in the
  // document before this record returns the checkpoint to its item.
  EXPECT_EQ(Group.Items(0)->Kind, mvurkCheckpointChanged);
  auto* Run = dynamic_cast<TMVUndoDeleteItemsInfo*>(Group.Items(1));
  ASSERT_NE(Run, nullptr);
  EXPECT_EQ(Run->Kind, mvurkItemsDeleted);
  ASSERT_EQ(Run->Items.size(), 3u);
  // The run covers items 3 to 5 and is stored backwards: entry 0 is item 5 and entry 2 is item 3.
  EXPECT_EQ(Run->Items[0].first, "second para");
  EXPECT_EQ(Run->Items[2].first, "after tab");
  // Item 5 had the checkpoint, but the separate record above now keeps it. If the held item kept
  // it as well, the undo would have two claims on one checkpoint.
  EXPECT_EQ(Run->Items[0].second->Checkpoint, nullptr);
  EXPECT_EQ(Run->List, Doc.UndoHistory.get());
}

TEST_F(PrimitiveUndo, AResizeRecordKeepsTheOldSize) {
  AddSampleControl(Doc);
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutModifyItem, false));
  Doc.UndoableResizeControl(ControlItemNo, 60, false, 25);
  ASSERT_EQ(Doc.UndoHistory->LastGroup()->Count(), 1);
  auto* Resize = dynamic_cast<TMVUndoResizeInfo*>(Doc.UndoHistory->LastGroup()->Items(0));
  ASSERT_NE(Resize, nullptr);
  EXPECT_EQ(Resize->Kind, mvurkItemModified);
  EXPECT_EQ(Resize->ItemNo, ControlItemNo);
  // The record holds the size before the change, 40 x 12, not the 60 x 25 that was asked for.
  EXPECT_EQ(Resize->Width, 40);
  EXPECT_EQ(Resize->Height, 12);
  // Its reverse record keeps the size the undo took back.
  Doc.UndoHistory->Undo(Doc);
  // While it restores 40 x 12 the undo must first note the current 60 x 25, or the redo would have
  // no size to return to.
  ASSERT_EQ(Doc.RedoHistory->LastGroup()->Count(), 1);
  auto* Reverse = dynamic_cast<TMVUndoResizeInfo*>(Doc.RedoHistory->LastGroup()->Items(0));
  ASSERT_NE(Reverse, nullptr);
  EXPECT_EQ(Reverse->Width, 60);
  EXPECT_EQ(Reverse->Height, 25);
  // Only control items have a control to resize.
  EXPECT_THROW(Doc.UndoableResizeControl(6, 60, false, 25), EMarrowViewError);
}

TEST_F(PrimitiveUndo, CheckpointErrors) {
  const std::string Before = Doc.Native();
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutAddCheckpoint, false));
  // An item holds at most one checkpoint and item 5 has one already; the next call meets the same
  // rule at the pending place, index -1. Item 0 has none, so deleting there fails too.
  EXPECT_THROW(Doc.UndoableAddCheckpoint(5, new TMVCPInfo), EMarrowViewError);
  EXPECT_THROW(Doc.UndoableAddCheckpoint(-1, new TMVCPInfo), EMarrowViewError);
  EXPECT_THROW(Doc.UndoableDeleteCheckpoint(0), EMarrowViewError);
  EXPECT_THROW(Doc.UndoableInsertSubstring(4, 1, "x"), EMarrowViewError);  // not a text item
  // A primitive that throws must do so before it changes the document or writes a record, since a
  // half-made step could not be undone.
  EXPECT_EQ(Doc.Native(), Before);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 0);
}

TEST_F(PrimitiveUndo, WithoutRecordingADeletedItemIsFreedAtOnce) {
  // A limit of 0 turns recording off: BeginUndoGroup returns false and there is no active list,
  // yet the primitives still have to work.
  Doc.UndoHistory->Limit = 0;
  EXPECT_FALSE(Doc.BeginUndoGroup(mvutDelete, false));
  EXPECT_EQ(Doc.GetActiveUndoList(), nullptr);
  const int32_t Count = Doc.GetItemCount();
  Doc.Actions.clear();
  Doc.UndoableDeleteItem(6, Ignored);
  EXPECT_EQ(Doc.GetItemCount(), Count - 1);
  // With no list to take the item over, it is told only that it is being destroyed. The recorded
  // deletion in the last test of this file reports mviaMovingToUndoList instead.
  EXPECT_EQ(Doc.Actions, std::vector<TMVItemAction>{mviaDestroying});
  EXPECT_EQ(Doc.UndoHistory->Count(), 0);
  EXPECT_EQ(Doc.RedoHistory->Count(), 0);
}

TEST_F(PrimitiveUndo, WhatThePrimitivesChange) {
  // Change runs in an open group and Check then looks at the result directly. Nothing is undone
  // here, as the table above covers that.
  struct TEffectCase {
    const char* Name;
    std::function<void(TUndoDocument& D)> Change;
    std::function<void(TUndoDocument& D)> Check;
  };
  const TEffectCase Cases[] = {
      {"a protected paragraph keeps its style; its continuation follows an item already changed",
       [](TUndoDocument& D) {
         // Writing ParaNo directly bypasses the protection that UndoableSetParaStyle respects.
         // Item 8 is still protected, but it continues item 7 and has to follow it; otherwise one
         // line would mix two paragraph styles. Item 9 is outside the range 7 to 8.
         D.GetItem(7)->ParaNo = 1;  // "third" is no longer protected; "more" still is
         D.UndoableSetParaStyle(7, 8, Ignored, 0);
       },
       [](TUndoDocument& D) {
         EXPECT_EQ(D.GetItemParaNo(7), 0);
         EXPECT_EQ(D.GetItemParaNo(8), 0);
         EXPECT_EQ(D.GetItemParaNo(9), 2);  // starts a line of its own
       }},
      {"a protected paragraph start keeps its style",
       [](TUndoDocument& D) { D.UndoableSetParaStyle(7, 9, Ignored, 1); },
       [](TUndoDocument& D) {
         for (int32_t I = 7; I <= 9; ++I)
           EXPECT_EQ(D.GetItemParaNo(I), 2);
       }},
      {"a paragraph start inserted before continuing items gives them its style",
       [](TUndoDocument& D) {
         auto Item = std::make_unique<TMVTextItemInfo>(&D);
         Item->ParaNo = 1;
         D.UndoableInsertItem(1, "new", Ignored, false, std::move(Item));
       },
       [](TUndoDocument& D) {
         for (int32_t I = 1; I <= 4; ++I)
           EXPECT_EQ(D.GetItemParaNo(I), 1) << I;
         EXPECT_EQ(D.GetItemParaNo(0), 0);
       }},
      {"the page break of the item after a list marker is the marker's",
       [](TUndoDocument& D) {
         D.SetListMarker(5, 0, 0, 1, 1, false);
         // Adding the marker may shift the item numbers, so its place is looked up, and the
         // assertion below confirms the fallback to 4.
         const int32_t Marker = D.GetItemStyleNo(5) == mvsListMarker ? 5 : 4;
         ASSERT_EQ(D.GetItemStyleNo(Marker), mvsListMarker);
         D.UndoableSetPageBreak(Marker + 1, true);
       },
       [](TUndoDocument& D) {
         const int32_t Marker = D.GetItemStyleNo(5) == mvsListMarker ? 5 : 4;
         EXPECT_TRUE(D.HasPageBreakAt(Marker));
         EXPECT_FALSE(D.GetItem(Marker + 1)->GetPageBreakFlag());
       }},
      {"a UTF-16 style sets the item's UTF-16 option and a single-byte one clears it",
       [](TUndoDocument& D) { D.UndoableSetStyleNo(8, 2); },
       [](TUndoDocument& D) {
         EXPECT_TRUE(D.GetItem(8)->IsUnicode());
         // This check makes a further change, from the UTF-16 style to style 1, to see the option
         // cleared again on the same item.
         D.UndoableSetStyleNo(8, 1);
         EXPECT_FALSE(D.GetItem(8)->IsUnicode());
       }},
      {"joining takes the previous item's paragraph style and clears the page break",
       [](TUndoDocument& D) {
         // The direct writes take the items out of the protected style 2, which would otherwise
         // keep its style when joined to style 1.
         for (int32_t I = 7; I <= 9; ++I)
           D.GetItem(I)->ParaNo = 0;  // not protected
         D.UndoableSetSameAsPrev(7, true, Ignored, -1);
       },
       [](TUndoDocument& D) {
         EXPECT_TRUE(D.GetItem(7)->GetSameLineFlag());
         EXPECT_FALSE(D.GetItem(7)->GetPageBreakFlag());
         // Items 8 and 9 belong to the paragraph of item 7, so they must change with it to the
         // style 1 of item 6.
         for (int32_t I = 7; I <= 9; ++I)
           EXPECT_EQ(D.GetItemParaNo(I), 1) << I;
       }},
      {"a resized control is the control being resized while its bounds are set; its line is laid out again",
       [](TUndoDocument& D) {
         AddSampleControl(D);
         // Watching starts after the control was added and formatted, so only sets made by the
         // resize are counted.
         ControlOf(D, ControlItemNo).Watched = &D;
         D.UndoableResizeControl(ControlItemNo, 60, true, 25);
       },
       [](TUndoDocument& D) {
         const TUndoControl& Control = ControlOf(D, ControlItemNo);
         // Each set must happen while the document names this control in ControlBeingResized, and
         // that pointer must be null again afterwards.
         EXPECT_EQ(Control.SetsWhileHeld, 2);
         EXPECT_EQ(Control.SetsNotHeld, 0);
         EXPECT_EQ(D.ControlBeingResized, nullptr);
         // The draw item adds a 1-pixel margin on each side: 60 + 2 by 25 + 2 gives 62x27.
         EXPECT_EQ(ControlSizes(D), "60x25 drawn 62x27");
       }},
      {"without reformatting a resized control keeps its old draw item",
       [](TUndoDocument& D) {
         AddSampleControl(D);
         // Passing false skips the new layout, so the draw item keeps 40 + 2 by 12 + 2, which is
         // 42x14, beside the new control size.
         D.UndoableResizeControl(ControlItemNo, 60, false, 25);
       },
       [](TUndoDocument& D) { EXPECT_EQ(ControlSizes(D), "60x25 drawn 42x14"); }},
      {"a moved checkpoint keeps its name",
       [](TUndoDocument& D) { D.UndoableMoveCheckpoint(5, -1); },
       [](TUndoDocument& D) {
         EXPECT_EQ(D.GetItemCheckpoint(5), nullptr);
         // The sample already has a checkpoint at the pending place, so the moved one has to take
         // its place.
         ASSERT_NE(D.PendingCheckpoint(), nullptr);
         EXPECT_EQ(D.PendingCheckpoint()->Name, "cp");
         EXPECT_EQ(D.CheckpointCount(), 1);
       }},
  };
  for (const TEffectCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TUndoDocument D{Sheet};
    BuildSample(D);
    ASSERT_TRUE(D.BeginUndoGroup(mvutModifyItem, false));
    Case.Change(D);
    Case.Check(D);
  }
}

// The text a primitive gives an item is reported before it is stored: what the handler makes of
// it is the item's text.
TEST_F(PrimitiveUndo, TheItemKeepsTheTextAsTheHandlerChangedIt) {
  const struct {
    const char* Name;
    std::function<void(TUndoDocument&)> Change;
    const char* Stored;
  } Cases[] = {
      {"insert substring", [](TUndoDocument& D) { D.UndoableInsertSubstring(0, 6, ","); }, "HELLO, WORLD"},
      {"delete substring", [](TUndoDocument& D) { D.UndoableDeleteSubstring(0, 6, 6); }, "HELLO"},
      {"change text", [](TUndoDocument& D) { D.UndoableChangeText(0, "Bye"); }, "BYE"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TUndoDocument D{Sheet};
    BuildSample(D);
    ASSERT_EQ(D.GetItemTextRaw(0), "Hello world");
    std::vector<TMVItemAction> Changed;
    // The handler rewrites the whole text, not just the part a primitive touched. Inserting "," at
    // position 6 makes "Hello, world", and "HELLO, WORLD" is stored.
    D.ChangeText = [&](TMVItemAction Action, std::string& Text) {
      Changed.push_back(Action);
      // The cast matters because toupper is undefined for negative values other than EOF, which a
      // plain char may hold.
      for (char& C : Text)
        C = char(std::toupper(static_cast<unsigned char>(C)));
    };
    ASSERT_TRUE(D.BeginUndoGroup(mvutModifyItem, false));
    Case.Change(D);
    EXPECT_EQ(D.GetItemTextRaw(0), Case.Stored);
    // The handler must run exactly once for each primitive; a second report would add another
    // entry.
    EXPECT_EQ(Changed, std::vector<TMVItemAction>{mviaTextModifying});
  }
}

TEST_F(PrimitiveUndo, ADeletedItemGoesBackAndForthAsTheSameObject) {
  // The address serves as identity: ownership passes from the document to the undo record, back to
  // the document and into a record again, without a copy being made.
  TCustomMVItemInfo* Picture = Doc.GetItem(6);
  ASSERT_TRUE(Doc.BeginUndoGroup(mvutDelete, false));
  Doc.Actions.clear();
  Doc.UndoableDeleteItem(6, Ignored);
  EXPECT_EQ(Doc.Actions, std::vector<TMVItemAction>{mviaMovingToUndoList});
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Doc.GetItem(6), Picture);
  Doc.RedoHistory->Redo(Doc);
  // The redo writes a new deletion record into the undo list, so it has to be fetched again rather
  // than kept from before the undo.
  auto* Held = dynamic_cast<TMVUndoDeleteItemInfo*>(Doc.UndoHistory->LastGroup()->Items(0));
  ASSERT_NE(Held, nullptr);
  EXPECT_EQ(Held->Item.get(), Picture);
}
