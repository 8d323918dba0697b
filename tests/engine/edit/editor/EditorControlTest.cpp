// The editor control itself: what a new editor is, the undo limit it keeps, the current-style
// and caret events, switching to a Unicode style, the standard edit actions, and a table in its
// document asking it before changing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/SmartPopup.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableItem.h"
#include "platform/graphics/Clipboard.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::TEditorFixture;

TEST(EditorControl, ANewEditorIsARootEditorWithInactiveJumps) {
  TMarrowViewEdit Editor;
  // Read once from an editor with no document or style sheet set up, so the checks below see the
  // constructor's defaults.
  const uint16_t Flags = Editor.ViewerFlags();
  EXPECT_NE(Flags & mvflEditor, 0);
  EXPECT_NE(Flags & mvflRoot, 0);
  EXPECT_EQ(Flags & (mvflBuildJumps | 8), 0);
  EXPECT_EQ(Editor.TabNavigation(), mvtnNone);
  EXPECT_EQ(Editor.GetUndoLimit(), -1);
  EXPECT_EQ(Editor.LiveSpellingMode(), mvlspOnChange);
  EXPECT_EQ(Editor.Cursor(), -4);
  EXPECT_TRUE(Editor.AcceptDragDropFormats().Contains(mvddRTF));
  EXPECT_FALSE(Editor.AcceptDragDropFormats().Contains(mvddURL));
  EXPECT_EQ(&Editor.GetRootEditor(), &Editor);
  EXPECT_EQ(&Editor.GetInnermostEditor(), &Editor);
}

TEST(EditorControl, OnlyTabNavigationNoneIsAccepted) {
  TMarrowViewEdit Editor;
  EXPECT_NO_THROW(Editor.SetTabNavigation(mvtnNone));
  // Caught by hand because the message is checked as well as the type; ADD_FAILURE is reached only
  // when the setter does not throw.
  for (const TMVTabNavigationType Value : {mvtnTab, mvtnCtrlTab}) {
    try {
      Editor.SetTabNavigation(Value);
      ADD_FAILURE() << "no error for " << int(Value);
    } catch (const EMarrowViewError& E) {
      EXPECT_EQ(E.Message(), "Not supported in editor");
    }
  }
  // A refused value must not have been stored before the error was thrown.
  EXPECT_EQ(Editor.TabNavigation(), mvtnNone);
}

class EditorControlTest : public testing::Test {
protected:
  EditorControlTest() {
    F.SetParagraphs({"Hello world"});
    F.Show();
    // Offset 12 is the end of the 11 characters, so the tests below that insert "!" append it.
    F.Select(0, 12, 0);
  }
  TEditorFixture F;
};

TEST_F(EditorControlTest, HyperlinksAreClickableOnlyWhileReadOnly) {
  const int32_t Link = mvx::test::AddTextStyle(F.Sheet);
  F.Sheet.TextStyles().Items(Link)->SetJump(true);
  F.Editor.AddTextNoTag("link", Link, 0);
  F.Editor.Format();
  TMVEditMVData& Data = F.Editor.EditData();
  // The link is in the document and formatted, but an editable editor lists no jumps.
  EXPECT_EQ(Data.Jumps.Count(), 0);
  // Switching read-only must rebuild the list of jumps by itself, as Format is not called again.
  F.Editor.SetReadOnly(true);
  EXPECT_NE(F.Editor.ViewerFlags() & mvflBuildJumps, 0);
  EXPECT_EQ(Data.Jumps.Count(), 1);
  F.Editor.SetReadOnly(false);
  EXPECT_EQ(F.Editor.ViewerFlags() & mvflBuildJumps, 0);
  EXPECT_EQ(Data.Jumps.Count(), 0);
}

TEST_F(EditorControlTest, OnItemTextEditRetagsTheTextAnInsertionSplits) {
  const int32_t Bold = mvx::test::AddTextStyle(F.Sheet);
  std::vector<std::string> Seen;
  // The handler gets the text as it was before the split and may change the tag through NewTag;
  // the checks inside confirm that Text is still the item's own text at that moment.
  F.Editor.OnItemTextEdit = [&](TCustomMarrowViewEdit& Sender, const std::string& Text, TCustomMVData& MVData,
                                int32_t ItemNo, TMVTag& NewTag, int32_t&) {
    EXPECT_EQ(&Sender, &F.Editor);
    EXPECT_EQ(&MVData, static_cast<TCustomMVData*>(&F.Editor.EditData()));
    EXPECT_EQ(MVData.GetItemTextRaw(ItemNo), Text);
    Seen.push_back(Text);
    NewTag = int32_t(7);
  };
  F.Select(0, 6, 0);
  // With another style the "X" cannot join the item, so "Hello world" is split after "Hello". In
  // the same style the text would just grow.
  F.Editor.SetCurTextStyle(Bold);
  ASSERT_TRUE(F.Editor.InsertText("X", false));
  EXPECT_EQ(F.Text(), "HelloX world\n");
  ASSERT_FALSE(Seen.empty());
  TMVEditMVData& Data = F.Editor.EditData();
  EXPECT_EQ(Data.GetItemTag(0), TMVTag(int32_t(7)));
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world\n");
  // The new tag belongs to the same undo step as the insertion, so one Undo puts back both the
  // text and tag 0.
  EXPECT_EQ(Data.GetItemTag(0), TMVTag(int32_t(0)));
}

TEST_F(EditorControlTest, TheSmartPopupButtonFollowsTheCaret) {
  F.SetParagraphs({"first", "second"});
  TMarrowViewMVData& Data = F.Editor.MVData();
  // The call moves a button that is shown; it must not create one.
  F.Editor.UpdateSmartPopupAtCaret();  // no button shown: none appears
  EXPECT_EQ(Data.SmartPopupButton, nullptr);
  // Shown for item 0 first, so that finding it at item 1 later proves that it moved.
  Data.ShowSmartPopup(F.Editor.EditData(), 0);
  ASSERT_NE(Data.SmartPopupButton, nullptr);
  F.Select(1, 3, 0);
  F.Editor.UpdateSmartPopupAtCaret();
  // Checked again because the pointer is read anew after the update.
  ASSERT_NE(Data.SmartPopupButton, nullptr);
  EXPECT_EQ(Data.SmartPopupButton->ItemNo(), 1);
}

TEST_F(EditorControlTest, AnUndoLimitOfZeroRecordsNothing) {
  F.Editor.SetUndoLimit(0);
  // The edit itself is still allowed and carried out; a limit of 0 only keeps it from being
  // recorded.
  EXPECT_TRUE(F.Editor.InsertText("!", false));
  EXPECT_EQ(F.Text(), "Hello world!\n");
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 0);
}

TEST_F(EditorControlTest, CurrentStyleEventsFireOnlyForAChange) {
  const int32_t Second = mvx::test::AddTextStyle(F.Sheet);
  int32_t TextChanges = 0, ParaChanges = 0;
  F.Editor.OnCurTextStyleChanged = [&](TCustomMarrowViewEdit& Sender) {
    EXPECT_EQ(&Sender, &F.Editor);
    ++TextChanges;
  };
  F.Editor.OnCurParaStyleChanged = [&](TCustomMarrowViewEdit&) { ++ParaChanges; };
  F.Editor.SetCurTextStyle(Second);
  // The same style a second time is no change, so the count stays at 1.
  F.Editor.SetCurTextStyle(Second);
  EXPECT_EQ(TextChanges, 1);
  EXPECT_EQ(F.Editor.GetCurTextStyle(), Second);
  F.Editor.SetCurParaStyle(F.Editor.GetCurParaStyle());
  EXPECT_EQ(ParaChanges, 0);
  F.Editor.SetStyle(nullptr);  // no events without a style sheet
  // A real change from Second to style 0, but without a style sheet it is not reported.
  F.Editor.SetCurTextStyle(0);
  EXPECT_EQ(TextChanges, 1);
}

TEST_F(EditorControlTest, TheCaretMoveEventFollowsEdits) {
  int32_t Moves = 0;
  F.Editor.OnCaretMove = [&](TCustomMarrowViewEdit& Sender) {
    EXPECT_EQ(&Sender, &F.Editor);
    ++Moves;
  };
  F.Editor.InsertText("!", false);
  EXPECT_GE(Moves, 1);
}

TEST_F(EditorControlTest, SwitchingToUnicodeFindsOrAddsTheUnicodeTwin) {
  // A new style goes to the end of the list, so the count before the switch is the index the twin
  // must get.
  const int32_t Styles = F.Sheet.TextStyles().Count();
  F.Editor.SwitchToUnicodeStyle();
  const int32_t Twin = F.Editor.GetStoredCurTextStyle();
  ASSERT_EQ(F.Sheet.TextStyles().Count(), Styles + 1);
  EXPECT_EQ(Twin, Styles);
  EXPECT_TRUE(F.Sheet.TextStyles().Items(Twin)->Unicode());
  EXPECT_EQ(F.Sheet.TextStyles().Items(Twin)->FontName(), F.Sheet.TextStyles().Items(0)->FontName());
  // Back to the plain style, so the second switch has to search again; it must find the twin and
  // not add another one.
  F.Editor.SetCurTextStyle(0);
  F.Editor.SwitchToUnicodeStyle();  // the twin is found again
  EXPECT_EQ(F.Editor.GetStoredCurTextStyle(), Twin);
  EXPECT_EQ(F.Sheet.TextStyles().Count(), Styles + 1);
  const std::u16string Wide = u"\u0416!";
  // The insertion takes item bytes, not wide characters, so the text is converted first and read
  // back with GetItemTextW.
  EXPECT_TRUE(F.Editor.InsertTypedUnicodeText(mvx::WideToItemBytes(Wide)));
  const int32_t ItemNo = F.CaretItemNo();
  EXPECT_EQ(F.Editor.EditData().GetItemStyleNo(ItemNo), Twin);
  EXPECT_EQ(F.Editor.EditData().GetItemTextW(ItemNo), Wide);
}

TEST_F(EditorControlTest, StandardActionsAreEnabledByTheirConditions) {
  TMemoryClipboard Clipboard;
  // The actions look at the installed clipboard, so a private one keeps the result independent of
  // the desktop. The previous one is put back at the end, before this local goes away.
  TClipboard* Previous = mvx::InstallClipboard(&Clipboard);
  ASSERT_TRUE(F.Editor.Focused());
  TEditCut Cut;
  TEditDelete Delete;
  TEditPaste Paste;
  TEditUndo Undo;
  struct TCase {
    const char* Name;
    std::function<void()> Set;
    // Delete has no column of its own: it needs a selection and an editable document just as Cut
    // does, and is checked against Cut.
    bool Cut, Paste, Undo;
  };
  const TCase Cases[] = {
      {"nothing", [] {}, false, false, false},
      {"a selection", [&] { F.Select(0, 1, 5); }, true, false, false},
      {"text on the clipboard", [&] { Clipboard.SetTextBuf("x"); }, false, true, false},
      {"an undo group", [&] { F.Editor.InsertText("!", false); }, false, false, true},
      {"all, read-only",
       [&] {
         F.Editor.InsertText("!", false);
         Clipboard.SetTextBuf("x");
         F.Select(0, 1, 5);
         F.Editor.SetReadOnlyFlag(true);
       },
       false, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from the same unselected text, an editable document and an empty clipboard,
    // so nothing set by the case before can enable an action.
    F.SetParagraphs({"Hello world"});
    F.Select(0, 12, 0);
    F.Editor.SetReadOnlyFlag(false);
    Clipboard.Clear();
    Case.Set();
    for (TBasicAction* Action : std::initializer_list<TBasicAction*>{&Cut, &Delete, &Paste, &Undo})
      EXPECT_TRUE(F.Editor.UpdateAction(*Action));
    EXPECT_EQ(Cut.Enabled, Case.Cut);
    EXPECT_EQ(Delete.Enabled, Case.Cut);
    EXPECT_EQ(Paste.Enabled, Case.Paste);
    EXPECT_EQ(Undo.Enabled, Case.Undo);
  }
  // The last case left the editor read-only, which would refuse the "!" below.
  F.Editor.SetReadOnlyFlag(false);
  F.SetParagraphs({"Hello world"});
  F.Select(0, 12, 0);
  F.Editor.InsertText("!", false);
  EXPECT_TRUE(F.Editor.ExecuteAction(Undo));
  EXPECT_EQ(F.Text(), "Hello world\n");
  mvx::InstallClipboard(Previous);
}

TEST_F(EditorControlTest, ATableAsksTheEditorBeforeItChanges) {
  // Registered before a table is put into the document.
  mvx::RegisterTableItemType();
  auto Owned = std::make_unique<TMVTableItemInfo>(2, 2, &F.Editor.EditData());
  // AddItem takes the ownership, so a reference is kept for the checks; it stays valid as long as
  // the document holds the table.
  TMVTableItemInfo& Table = *Owned;
  F.Editor.AddItem("", std::move(Owned));
  F.Editor.Format();
  // Shows that the table may change at first, so the two refusals below come from the editor's
  // read-only flag and from OnChanging.
  EXPECT_TRUE(Table.CanChange());
  F.Editor.SetReadOnlyFlag(true);
  EXPECT_FALSE(Table.CanChange());
  F.Editor.SetReadOnlyFlag(false);
  F.Editor.OnChanging = [](TCustomMarrowViewEdit&, bool& CanEdit) { CanEdit = false; };
  EXPECT_FALSE(Table.CanChange());
}

}  // namespace
