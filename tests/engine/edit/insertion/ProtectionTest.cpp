// The protection rules: every refused edit leaves the document (native save), the caret and
// selection, and both undo lists as they were, and beeps only when the style sheet asks for
// sound.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "InsertionTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::inserttest::TInsertData;
using mvx::inserttest::TInsertDocument;
using TEdit = std::function<void(TInsertData&)>;

// Text styles of the fixture beyond the support's three, and a paragraph style.
constexpr int32_t Modify = 3;  // the text may not change
// Tried as a whole item, as an empty paragraph and as the one character of a paragraph.
constexpr int32_t Undeletable = 4;
constexpr int32_t ParaStart = 5;  // never starts a paragraph
constexpr int32_t Sticky = 6;     // neighbours of this style stick together
// The scripts below use these numbers directly, "{3}" to "{6}" for the text styles and "<1>" and
// "<2>" for the paragraph styles, so a changed constant needs the scripts changed with it.
constexpr int32_t ReadOnly = 1;   // paragraph style
constexpr int32_t NoReturns = 2;  // paragraph style

// Gives each rule a style of its own that is otherwise a copy of style 0, so a refusal can be
// traced to one option. The usual order in a test is Load, then any setup, then State, then the
// edit, then State again.
class Protection : public ::testing::Test {
protected:
  Protection() {
    const std::pair<int32_t, TMVProtectOption> Styles[] = {{Modify, mvprModifyProtect},
                                                           {Undeletable, mvprDeleteProtect},
                                                           {ParaStart, mvprParaStartProtect},
                                                           {Sticky, mvprSticking}};
    for (const auto& [StyleNo, Option] : Styles) {
      // Adds styles until StyleNo is a valid index: with the support's three, style 3 needs one
      // more.
      while (T.Sheet.TextStyles().Count() <= StyleNo)
        T.Sheet.TextStyles().Add()->Assign(T.Sheet.TextStyles().Items(0));
      T.Sheet.TextStyles().Items(StyleNo)->SetProtection(TMVProtectOptions{Option});
    }
    while (T.Sheet.ParaStyles().Count() <= NoReturns)
      T.Sheet.ParaStyles().Add()->Assign(T.Sheet.ParaStyles().Items(0));
    // Paragraph style 1 comes from the support and is made read-only in place, so "<1>" means a
    // read-only paragraph in all tests of this fixture.
    T.Para(ReadOnly).SetOptions(TMVParaOptions{mvpaoReadOnly});
    T.Para(NoReturns).SetOptions(TMVParaOptions{mvpaoDoNotWantReturns});
  }

  // One group in each undo list, and the undo list at its limit, so that a group opened by a
  // refused edit would push the old one out.
  void SeedHistory() {
    T.Doc.BeginUndoGroup(mvutTag, false);
    T.Doc.AddUndoReformatRange(0, 0, false);
    T.Doc.BeginRedoGroup(mvutTag, std::string());
    T.Doc.AddUndoReformatRange(0, 0, true);
    T.Doc.UndoHistory->Limit = 1;
  }

  // What a refused edit must leave alone.
  std::string State() {
    // The number of groups is not enough: with the limit at 1, a new group that pushes out the
    // seeded one leaves the count at 1. The type and the number of records of each group show such
    // a swap, and also a record added to the old group.
    const auto List = [](const TMVUndoList& L) {
      std::string Out = std::to_string(L.Count());
      for (int32_t I = 0; I < L.Count(); ++I)
        Out +=
            "/" + std::to_string(L.Items(I)->UndoType) + ":" + std::to_string(L.Items(I)->Count());
      return Out;
    };
    return T.Native() + "\n" + T.Dump() + "\nundo " + List(*T.Doc.UndoHistory) + " redo " +
           List(*T.Doc.RedoHistory);
  }

  TInsertDocument T;
};

// The name carries the item's number at the time of marking, so a test can tell where a checkpoint
// came from after it has moved to another item.
void MarkPersistent(TInsertData& D, int32_t ItemNo) {
  D.AddCheckpointToItem(ItemNo, int32_t(0), "cp" + std::to_string(ItemNo), false);
  D.GetItemCheckpoint(ItemNo)->Persistent = true;
}

// Makes a new item on each call, because the item is handed over to the document and the same edit
// runs for several cases.
const TEdit InsertPicture = [](TInsertData& D) {
  std::string Text, Extra;
  D.InsertItemAtCaret(
      std::make_unique<TMVGraphicItemInfo>(&D, std::make_unique<TBitmap>(8, 8), mvvaBaseline), Text,
      true, false, false, Extra);
};
const TEdit TypeX = [](TInsertData& D) { D.TypeChar('x'); };
const TEdit Enter = [](TInsertData& D) { D.InsertParagraphBreak(false, false); };
const TEdit ShiftEnter = [](TInsertData& D) { D.InsertParagraphBreak(true, false); };
const TEdit Delete = [](TInsertData& D) { D.DeleteCharForward(false, false); };
const TEdit Backspace = [](TInsertData& D) { D.DeleteCharBackward(false, false, false); };
const TEdit DeleteSelection = [](TInsertData& D) { D.DeleteSelection(); };

// One row of the table: Document is in the text form that Load reads, and Setup, when not null,
// runs on the loaded document before its state is recorded.
struct TRefusal {
  const char* Name;
  const char* Document;
  TEdit Edit;
  std::function<void(TInsertData&)> Setup;
};

// Runs each case twice, with sound and without, and compares State before and after the edit. The
// checks are EXPECTs, so one failing case does not hide the others, and SCOPED_TRACE names the one
// that failed.
TEST_F(Protection, ARefusedEditChangesNothing) {
  const TRefusal Cases[] = {
      // Protected text.
      {"typing inside protected text", "{3}lo^ck", TypeX, nullptr},
      {"Backspace inside protected text", "{3}lo^ck", Backspace, nullptr},
      {"Delete inside protected text", "{3}l^ock", Delete, nullptr},
      {"Enter inside protected text", "{3}lo^ck", Enter, nullptr},
      {"a picture inside protected text", "{3}lo^ck", InsertPicture, nullptr},
      {"deleting part of protected text", "{3}l^oc^k", DeleteSelection, nullptr},
      {"deleting undeletable text whole", "a.^{4}lock^.b", DeleteSelection, nullptr},
      {"Backspace of an undeletable empty paragraph", "ab|{4}~|^cd", Backspace, nullptr},
      {"Enter before text that never starts a paragraph", "ab.{5}^cd", Enter, nullptr},
      {"Backspace joining text that never starts a paragraph", "ab|{5}^cd", Backspace, nullptr},
      {"a picture between sticking texts", "{6}ab^.{6}cd", InsertPicture, nullptr},
      {"Backspace of an undeletable empty paragraph at the caret", "ab|{4}^~|cd", Backspace,
       nullptr},
      {"Delete of an undeletable empty paragraph at the caret", "ab|{4}^~|cd", Delete, nullptr},
      {"Backspace of the only undeletable character of a paragraph", "ab|{4}x^", Backspace,
       nullptr},
      {"Enter at the end of text that never starts a paragraph", "ab.{5}cd^", Enter, nullptr},
      {"typing over a selection of protected text", "{3}l^oc^k", TypeX, nullptr},
      // Read-only paragraphs.
      {"typing in a read-only paragraph", "<1>ab^", TypeX, nullptr},
      {"Backspace in a read-only paragraph", "<1>ab^c", Backspace, nullptr},
      {"Delete in a read-only paragraph", "<1>a^bc", Delete, nullptr},
      {"Enter inside a read-only paragraph", "<1>ab^cd", Enter, nullptr},
      {"Shift+Enter in a read-only paragraph", "<1>abcd^", ShiftEnter, nullptr},
      {"a picture in a read-only paragraph", "<1>ab^", InsertPicture, nullptr},
      {"Delete joining a read-only paragraph", "ab^|<1>cd", Delete, nullptr},
      {"Backspace joining a read-only paragraph", "<1>ab|^cd", Backspace, nullptr},
      {"deleting part of a read-only paragraph", "<1>ab^cd|e^f", DeleteSelection, nullptr},
      {"Enter where returns are not wanted", "<2>ab^cd", Enter, nullptr},
      // Persistent checkpoints.
      {"Backspace of an item whose checkpoint has nowhere to go", "x[P]^.{1}y", Backspace,
       [](TInsertData& D) {
         // Marks all three items. The picture at item 1 is the one to be deleted, and both
         // neighbours already hold a checkpoint, so its own cannot move to either.
         for (int32_t I = 0; I < 3; ++I)
           MarkPersistent(D, I);
       }},
      {"deleting into the paragraph of a checkpoint", "a^b|cd^.{1}e", DeleteSelection,
       [](TInsertData& D) { MarkPersistent(D, 2); }},
      {"Backspace joining the paragraph of a checkpoint", "ab|^cd", Backspace,
       [](TInsertData& D) { MarkPersistent(D, 1); }},
      // The drag-and-drop caret.
      {"deleting where a drop would go", "a^bcd^e", DeleteSelection,
       [](TInsertData& D) {
         // A non-null MVData is what makes GetDragDropCaretInfo report the drop caret. Its offset
         // 3 lies inside the selection, which runs from 2 to 5.
         D.DropCaret.MVData = &D;
         D.DropCaret.ItemNo = 0;
         D.DropCaret.Offs = 3;
       }},
  };
  for (const bool Sound : {true, false}) {
    T.Sheet.SetUseSound(Sound);
    for (const TRefusal& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Sound ? " (sound)" : " (silent)"));
      T.Load(Case.Document);
      if (Case.Setup)
        Case.Setup(T.Doc);
      // Comes after Load and Setup and before the first State, so the seeded groups are part of
      // what has to stay the same.
      SeedHistory();
      const std::string Before = State();
      Case.Edit(T.Doc);
      EXPECT_EQ(State(), Before);
      // Load sets the count back to 0, so this is the number for one case, and a refusal that
      // beeps twice fails as well.
      EXPECT_EQ(T.Beeps, Sound ? 1 : 0);
    }
  }
}

// Typing at the edge of protected text is accepted, but the new character becomes an item of its
// own and the protected item keeps its text.
TEST_F(Protection, ProtectedTextTakesTypingBesideIt) {
  // Style 1 is plain in the support; with this option its items must not be joined even to text of
  // the same style.
  T.Sheet.TextStyles().Items(1)->SetProtection(TMVProtectOptions{mvprConcateProtect});
  const struct {
    const char* Before;
    int32_t Style;
    const char* After;
  } Cases[] = {
      {"{3}lock^", Modify, "{3}lock.{3}x^"},
      {"{3}^lock", Modify, "{3}x^.{3}lock"},
      {"{1}lock^", 1, "{1}lock.{1}x^"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Before);
    T.Load(Case.Before);
    // The typed character gets the same style as its neighbour, so a difference in style cannot be
    // what keeps the two items apart.
    T.Doc.CurrentTextStyle = Case.Style;
    T.Doc.TypeChar('x');
    EXPECT_EQ(T.Dump(), Case.After);
    // The support turns sound on, so no beep here means that the typing was not refused.
    EXPECT_EQ(T.Beeps, 0);
  }
}

// The first selection covers the read-only paragraph from its start at offset 1 and may be
// deleted, which leaves an empty paragraph still in style 1. The second starts at offset 2, behind
// the "f", and would cut the paragraph, so CanDeleteSelection has to say no.
TEST_F(Protection, AReadOnlyParagraphGoesOnlyWhole) {
  T.Load("ab|<1>^fixed|cd^");
  ASSERT_TRUE(T.Doc.CanDeleteSelection());
  ASSERT_TRUE(T.Doc.DeleteSelection());
  // The paragraph left in its place keeps the first paragraph's style.
  EXPECT_EQ(T.Dump(), "ab|<1>^~");
  T.Load("ab|<1>f^ixed|cd^");
  EXPECT_FALSE(T.Doc.CanDeleteSelection());
}

// A refusal by the host differs from one by a protection rule: it is silent although sound is on.
// The host must be asked exactly once, and DeletingChars must not stay set after the early end.
TEST_F(Protection, TheEditorMayRefuseADeletion) {
  T.Load("ab^c");
  const std::string Before = State();
  T.Doc.AllowChanges = false;
  T.Doc.DeleteCharBackward(false, false, false);
  EXPECT_EQ(State(), Before);
  EXPECT_EQ(T.Beeps, 0);
  EXPECT_EQ(T.Doc.ChangeChecks, 1);
  EXPECT_FALSE(T.Doc.DeletingChars);
}

// The selection takes the "b" of item 0 and the whole of item 1, which holds the checkpoint. What
// is left, "a" and "x", has the same style and joins into one item, and the checkpoint must arrive
// there with its name and its persistence.
TEST_F(Protection, ADeletedSelectionKeepsAPersistentCheckpoint) {
  T.Load("a^b.{1}cd^.x");
  MarkPersistent(T.Doc, 1);
  ASSERT_TRUE(T.Doc.DeleteSelection());
  EXPECT_EQ(T.Dump(), "a^x");
  // Asserted, because the lines below dereference the checkpoint.
  ASSERT_NE(T.Doc.GetItemCheckpoint(0), nullptr);
  EXPECT_EQ(T.Doc.GetItemCheckpoint(0)->Name, "cp1");
  EXPECT_TRUE(T.Doc.GetItemCheckpoint(0)->Persistent);
}

}  // namespace
