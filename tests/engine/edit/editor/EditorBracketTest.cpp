// The editor's change bracket: every kind of refusal leaves the document, the selection and
// both undo lists as they were and beeps only with the style sheet's UseSound; an allowed edit
// reports itself once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ClipboardFormats.h"
#include "platform/graphics/Clipboard.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::TEditorFixture;

// The editor's state a refused edit must not touch.
struct TEditorState {
  // Holds the document's bytes as NativeBytes() gives them. The defaulted operator== compares all
  // four fields, so one EXPECT_EQ on the struct covers text, selection and both undo lists.
  std::string Bytes;
  std::string Selection;
  int32_t UndoGroups = 0;
  int32_t RedoGroups = 0;
  bool operator==(const TEditorState&) const = default;
};

// Writes the ordered ends as "item:offset-item:offset" with offsets counted from 1, so "world"
// selected in "Hello world" reads "0:7-0:12". When GetOrderedSelection returns false the result is
// "none", which cannot be mistaken for a pair of positions.
std::string SelectionOf(TCustomMarrowViewEdit& Editor) {
  mvx::TMVItemPos From, To;
  if (!mvx::GetOrderedSelection(Editor.EditData(), From, To))
    return "none";
  return std::to_string(From.ItemNo) + ":" + std::to_string(From.Offs) + "-" + std::to_string(To.ItemNo) + ":" +
         std::to_string(To.Offs);
}

// Only the number of groups on each undo list is kept, not what they hold.
TEditorState StateOf(TEditorFixture& F) {
  TMVEditMVData& Data = F.Editor.EditData();
  return TEditorState{F.NativeBytes(), SelectionOf(F.Editor), Data.UndoHistory->Count(), Data.RedoHistory->Count()};
}

// Two paragraphs with one group on each undo list and "world" selected; text on the clipboard.
class EditorBracketTest : public testing::Test {
protected:
  // FPrevious is declared after Clipboard and F, so the clipboard object is fully built before it
  // is installed here.
  EditorBracketTest() : FPrevious(mvx::InstallClipboard(&Clipboard)) {
    F.Show();
    Prepare();
  }
  // "Second lineA" from typing "A" and "B" at its end and undoing "B"; "world" selected.
  void Prepare() {
    // Put back on every call, because a cut in an earlier case replaces the clipboard's text.
    Clipboard.SetTextBuf("pasted");
    F.SetParagraphs({"Hello world", "Second line"});
    // "Second line" has 11 characters, so offset 12 with length 0 is the caret after the last one.
    F.Select(1, 12, 0);
    F.Editor.InsertText("A", false);
    F.Editor.InsertText("B", false);
    // Leaves "A" to undo and "B" to redo. With neither list empty, an edit that dropped the redo
    // list by mistake would show in the counts.
    F.Editor.Undo();
    F.Select(0, 7, 5);
  }
  // Runs before the members are destroyed, so the installed clipboard never points to a dead
  // object.
  ~EditorBracketTest() override { mvx::InstallClipboard(FPrevious); }

  TMemoryClipboard Clipboard;
  TEditorFixture F;

private:
  TClipboard* FPrevious;
};

TEST_F(EditorBracketTest, ARefusedEditChangesNothingAndBeepsOnlyWithUseSound) {
  TMVEditMVData& Data = F.Editor.EditData();
  struct TRefusal {
    const char* Name;
    // Called with true to switch the refusal on and with false to take it away again; each entry
    // must undo its own setting, since all rounds share one fixture.
    std::function<void(bool On)> Set;
    bool BeepsWithSound;  // without a style sheet there is no UseSound to ask
  };
  const TRefusal Refusals[] = {
      {"read-only", [&](bool On) { F.Editor.SetReadOnlyFlag(On); }, true},
      {"no style sheet", [&](bool On) { F.Editor.SetStyle(On ? nullptr : &F.Sheet); }, false},
      {"OnChanging refuses",
       [&](bool On) {
         // Cleared in both directions, so that Set(false) leaves no handler behind.
         F.Editor.OnChanging = nullptr;
         if (On)
           F.Editor.OnChanging = [](TCustomMarrowViewEdit&, bool& CanEdit) { CanEdit = false; };
       },
       true},
      {"an item holds the mouse",
       [&](bool On) { Data.Interaction().CapturedItem = On ? Data.GetItem(0) : nullptr; }, true},
      {"the selection is protected",
       [&](bool On) {
         // Protection belongs to the text style, so it is put on style 0 rather than on the
         // selection itself.
         F.Sheet.TextStyles().Items(0)->SetProtection(On ? TMVProtectOptions{mvprModifyProtect} : TMVProtectOptions{});
       },
       true},
  };
  struct TOperation {
    const char* Name;
    std::function<void()> Run;
  };
  // Where a call reports its success the refusal is checked here; the other calls are judged only
  // by the state, beeps and change reports compared in the loop.
  const TOperation Operations[] = {
      {"InsertText", [&] { EXPECT_FALSE(F.Editor.InsertText("typed", false)); }},
      {"InsertTab", [&] { EXPECT_FALSE(F.Editor.InsertTab()); }},
      {"DeleteSelection", [&] { F.Editor.DeleteSelection(); }},
      {"Paste", [&] { F.Editor.Paste(); }},
      {"CutToClipboard", [&] { EXPECT_FALSE(F.Editor.CutToClipboard()); }},
      // The keyboard's deletion asks the editor through the data's hook.
      {"Backspace", [&] { Data.DeleteCharBackward(false, false, false); }},
  };
  // Two sound settings, five refusals and six operations make 60 rounds on one document. No
  // Prepare is needed between them, because a refused edit has to leave the state the next round
  // starts from.
  for (const bool UseSound : {false, true}) {
    F.Sheet.SetUseSound(UseSound);
    for (const TRefusal& Refusal : Refusals)
      for (const TOperation& Operation : Operations) {
        SCOPED_TRACE(std::string(Refusal.Name) + ", " + Operation.Name + (UseSound ? ", UseSound" : ""));
        const TEditorState Before = StateOf(F);
        // The fixture's beep counter runs on through all rounds, so only the difference belongs to
        // this one.
        const int32_t Beeps = F.Beeps;
        int32_t Changes = 0;
        F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
        Refusal.Set(true);
        Operation.Run();
        // Switched off before the state is read, so both snapshots are taken under the same
        // settings.
        Refusal.Set(false);
        EXPECT_EQ(StateOf(F), Before);
        // With UseSound on, read-only gives 1 and a missing style sheet gives 0; with it off every
        // refusal gives 0.
        EXPECT_EQ(F.Beeps - Beeps, UseSound && Refusal.BeepsWithSound ? 1 : 0);
        EXPECT_EQ(Changes, 0);
      }
  }
}

TEST_F(EditorBracketTest, OnChangingIsAskedWithTheRootEditor) {
  TCustomMarrowViewEdit* Sender = nullptr;
  // The handler leaves its bool argument alone, and the edit still goes through: an editor is
  // allowed to change unless the handler says otherwise.
  F.Editor.OnChanging = [&](TCustomMarrowViewEdit& Editor, bool&) { Sender = &Editor; };
  EXPECT_TRUE(F.Editor.InsertText("x", false));
  EXPECT_EQ(Sender, &F.Editor);
}

TEST_F(EditorBracketTest, EachAllowedEditIsOneUndoGroupAndIsReported) {
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    const char* Text;
  };
  // Every case starts from "Hello world" with "world" selected and "Second lineA" below. Text()
  // ends each paragraph with "\n", and the "\r\n" inside inserted text starts a new paragraph.
  const TCase Cases[] = {
      {"InsertText over the selection", [&] { F.Editor.InsertText("there", false); }, "Hello there\nSecond lineA\n"},
      {"InsertText of two lines", [&] { F.Editor.InsertText("one\r\ntwo", false); },
       "Hello one\ntwo\nSecond lineA\n"},
      {"DeleteSelection", [&] { F.Editor.DeleteSelection(); }, "Hello \nSecond lineA\n"},
      {"Paste", [&] { F.Editor.Paste(); }, "Hello pasted\nSecond lineA\n"},
      {"CutToClipboard", [&] { F.Editor.CutToClipboard(); }, "Hello \nSecond lineA\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Prepare();
    const TEditorState Before = StateOf(F);
    int32_t Changes = 0;
    F.Editor.OnChange = [&](TCustomMarrowViewEdit& Sender) {
      EXPECT_EQ(&Sender, &F.Editor);
      ++Changes;
    };
    // Prepare has edited the document already, so the flag is cleared to make sure that it is this
    // case that sets it.
    F.Editor.SetModified(false);
    Case.Run();
    EXPECT_EQ(F.Text(), Case.Text);
    // At least one report is required; the exact number is left open.
    EXPECT_GE(Changes, 1);
    EXPECT_TRUE(F.Editor.Modified());
    // Replacing a selection both deletes and inserts, yet it may add only one group, so that a
    // single Undo takes back the whole edit.
    EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), Before.UndoGroups + 1);
    EXPECT_EQ(F.Editor.EditData().RedoHistory->Count(), 0);  // a new edit ends the redo history
    // The handler refers to this round's Changes, and the next Prepare edits the text, which would
    // call it after that counter is gone.
    F.Editor.OnChange = nullptr;
  }
  EXPECT_EQ(F.Beeps, 0);
}

TEST_F(EditorBracketTest, InsertedTextKeepsTheStyleCurrentBeforeTheSelectionWent) {
  const int32_t Bold = mvx::test::AddTextStyle(F.Sheet);
  // Set while "world" is still selected. Deleting the selection must not put the style of the
  // surrounding text back before "there" is inserted.
  F.Editor.SetCurTextStyle(Bold);
  F.Editor.InsertText("there", false);
  TMVEditMVData& Data = F.Editor.EditData();
  const int32_t ItemNo = F.CaretItemNo();
  ASSERT_GE(ItemNo, 0);
  // The item holds "there" alone, because text in another style cannot join the "Hello " item
  // before it.
  EXPECT_EQ(Data.GetItemTextRaw(ItemNo), "there");
  EXPECT_EQ(Data.GetItemStyleNo(ItemNo), Bold);
}

// The text of the caret item before the caret.
std::string TextBeforeCaret(TEditorFixture& F) {
  const int32_t ItemNo = F.CaretItemNo();
  // Offsets start at 1, so an offset below 1 would make the length passed to substr wrap around.
  // "?" ends with neither of the expected texts, so the test fails instead of reading a wrong
  // item.
  if (ItemNo < 0 || F.CaretOffset() < 1)
    return "?";
  return F.Editor.EditData().GetItemTextRaw(ItemNo).substr(0, size_t(F.CaretOffset() - 1));
}

bool EndsWith(const std::string& Text, const std::string& Tail) {
  // The size is compared first; with a Text shorter than Tail the subtraction would wrap around
  // and compare would throw.
  return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

TEST_F(EditorBracketTest, TheCaretGoesAfterTheTextOrStaysBeforeIt) {
  F.Editor.InsertText("xyz", false);
  // Only the end is compared, so the check holds whether "xyz" joined the "Hello " item or became
  // an item of its own.
  EXPECT_TRUE(EndsWith(TextBeforeCaret(F), "xyz")) << TextBeforeCaret(F);
  Prepare();
  F.Editor.InsertText("xyz", true);
  EXPECT_EQ(F.Text(), "Hello xyz\nSecond lineA\n");
  EXPECT_TRUE(EndsWith(TextBeforeCaret(F), "Hello ")) << TextBeforeCaret(F);
}

}  // namespace
