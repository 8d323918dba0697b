// Which actions are enabled, and checked, by the editor's state: a selection, the undo lists, the
// modified flag, the caret in a table or not, the caret's styles, and no editor at all.
#include <gtest/gtest.h>

#include <map>

#include "engine/tables/TableInplaceEdit.h"
#include "tests/app/actions/ActionsFixture.h"
#include "tests/support/CellEditorWindow.h"

namespace mvx::test {
namespace {

using R = mvx::app::TmvActionsResource;

// Drives one editor through loads, selections, edits and cell editing, then compares what the
// actions report with what its state should allow. The tests of enabled states compare whole maps
// from object name to flag: Enabled refreshes and reads the fixture's actions, All builds the
// uniform expectation, and a mismatch shows which action is wrong. Order matters within a test, as
// each step starts from the selection, undo lists and open cell that the step before it left.
class ActionsStatesTest : public testing::Test, public ActionsFixture {
public:
  // The enabled state of each action named.
  std::map<std::string, bool> Enabled(const std::vector<QAction* R::*>& Which) {
    // The states are recomputed here, so a caller can change the editor and ask at once.
    Actions.UpdateStates();
    std::map<std::string, bool> Result;
    for (QAction* R::*Action : Which)
      Result[(Actions.*Action)->objectName().toStdString()] = (Actions.*Action)->isEnabled();
    return Result;
  }
  // The names come from a resource made on the spot, so no fixture is needed. The keys match those
  // of Enabled only because both resources give an action the same object name.
  static std::map<std::string, bool> All(const std::vector<QAction* R::*>& Which, bool Value) {
    std::map<std::string, bool> Result;
    R Names;
    for (QAction* R::*Action : Which)
      Result[(Names.*Action)->objectName().toStdString()] = Value;
    return Result;
  }
};

// Pointers to members rather than actions, so that one list can be applied both to the fixture's
// resource and to the one made in All.
const std::vector<QAction* R::*> SelectionActions = {&R::mvActionCut1, &R::mvActionCopy1, &R::mvActionDelete1};
const std::vector<QAction* R::*> TableActions = {&R::mvActionTableProperties1, &R::mvActionInsertColumn1};

TEST_F(ActionsStatesTest, CutCopyAndDeleteNeedASelection) {
  Load({"one two"});
  // A length of 0 only places the caret; the 3 further down makes a real selection from the same
  // offset.
  Select(0, 2, 0);
  EXPECT_EQ(Enabled(SelectionActions), All(SelectionActions, false));
  Select(0, 2, 3);
  EXPECT_EQ(Enabled(SelectionActions), All(SelectionActions, true));
  // A read-only document may be copied from, not cut or deleted.
  F.Editor.SetReadOnly(true);
  Select(0, 2, 3);
  EXPECT_EQ(Enabled(SelectionActions),
            (std::map<std::string, bool>{{"mvActionCut1", false}, {"mvActionCopy1", true}, {"mvActionDelete1", false}}));
}

TEST_F(ActionsStatesTest, SaveUndoAndRedoFollowTheDocument) {
  const std::vector<QAction* R::*> Which = {&R::mvActionSave1, &R::mvActionUndo1, &R::mvActionRedo1};
  using M = std::map<std::string, bool>;
  Load({"one two"});
  EXPECT_EQ(Enabled(Which), (M{{"mvActionSave1", false}, {"mvActionUndo1", false}, {"mvActionRedo1", false}}));
  // Offsets count from 1, so 8 is the place after the seven characters of "one two".
  Select(0, 8, 0);
  ASSERT_TRUE(F.Editor.InsertText(" three", false));
  EXPECT_EQ(Enabled(Which), (M{{"mvActionSave1", true}, {"mvActionUndo1", true}, {"mvActionRedo1", false}}));
  // Undoing the only edit empties the undo list and fills the redo list, yet the document still
  // counts as modified, so Save stays enabled.
  Trigger(Actions.mvActionUndo1);
  EXPECT_EQ(Enabled(Which), (M{{"mvActionSave1", true}, {"mvActionUndo1", false}, {"mvActionRedo1", true}}));
  Trigger(Actions.mvActionRedo1);
  EXPECT_EQ(Enabled(Which), (M{{"mvActionSave1", true}, {"mvActionUndo1", true}, {"mvActionRedo1", false}}));
  // Clearing the flag turns off Save alone; the edit can still be undone.
  F.Editor.SetModified(false);
  EXPECT_EQ(Enabled(Which), (M{{"mvActionSave1", false}, {"mvActionUndo1", true}, {"mvActionRedo1", false}}));
}

TEST_F(ActionsStatesTest, TableCommandsAreEnabledExactlyInATable) {
  Load({"before"});
  // The items become 0 "before", 1 the table and 2 "after", which is why the caret later goes to
  // item 2 to leave the table.
  TMVTableItemInfo& Table = AppendTable(F.Editor.EditData(), 2, 2);
  F.Editor.AddTextNoTag("after", 0, 0);
  F.Editor.Format();
  Select(0, 2, 0);
  EXPECT_EQ(Enabled(TableActions), All(TableActions, false));
  // Opens the editor of the cell in row 1, column 0.
  Table.StartCellEditing(-1, 1, 0, true, false, false, true, false);
  ASSERT_NE(Table.CellEditor(), nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Enabled(TableActions), All(TableActions, true));
  EXPECT_EQ(Actions.CaretTable(), &Table);
  // The clipboard commands work in the cell.
  TMVTableInplaceEdit& Cell = *Table.CellEditor();
  Cell.InsertText("cell text", false);
  // Offset 1 with length 4 takes "cell" out of "cell text", so the cut leaves " text" with its
  // blank.
  SelectInEditor(Cell, Cell.GetItemCount() - 1, 1, 4);
  EXPECT_EQ(Enabled(SelectionActions), All(SelectionActions, true));
  Trigger(Actions.mvActionCut1);
  EXPECT_EQ(ItemsText(Cell.EditData()), " text");
  EXPECT_EQ(Enabled(SelectionActions), All(SelectionActions, false));
  Trigger(Actions.mvActionSelectAll1);
  Trigger(Actions.mvActionDelete1);
  EXPECT_EQ(ItemsText(Cell.EditData()), "");
  // Select All and Delete acted on the cell alone: the text around the table is still there.
  EXPECT_EQ(ItemsText(F.Editor.EditData()), "beforeafter");
  // Inserting a column in the edited cell's table; the item properties are the table's.
  Trigger(Actions.mvActionInsertColumn1);
  EXPECT_EQ(Table.GetColCount(), 3);
  EXPECT_TRUE(Actions.mvActionItemProperties1->isEnabled());
  // Cell refers to the editor that is closed here, so it must not be used below.
  Table.DestroyInplaceEditor(true);
  QApplication::processEvents();
  Select(2, 3, 0);
  EXPECT_EQ(Enabled(TableActions), All(TableActions, false));
  EXPECT_EQ(Actions.CaretTable(), nullptr);
  // Called directly, past the disabled actions, the commands themselves must report failure when
  // the caret is in no table.
  EXPECT_FALSE(Actions.InsertColumn());
  EXPECT_FALSE(Actions.SetTableProperties(2, 1, 3, 4));
}

TEST_F(ActionsStatesTest, StyleActionsAreCheckedByTheCaretsStyles) {
  Load({"one two three", "four"});
  // Selects "two". Bold applies to these three characters and splits the item, while the alignment
  // applies to the whole paragraph.
  Select(0, 5, 3);
  Trigger(Actions.mvActionBold1);
  Trigger(Actions.mvActionAlignRight1);
  struct TCase {
    int32_t ItemNo, Offs;
    bool Bold, Right, Left;
  };
  // "one ", "two" (bold), " three" in a right-aligned paragraph, then "four".
  const TCase Cases[] = {{1, 2, true, true, false}, {0, 2, false, true, false}, {3, 2, false, false, true}};
  // Items 0 and 1 share a paragraph, so they differ in bold but agree in alignment; item 3 is in
  // the untouched paragraph.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.ItemNo) + ":" + std::to_string(Case.Offs));
    Select(Case.ItemNo, Case.Offs, 0);
    Actions.UpdateStates();
    EXPECT_EQ(Actions.mvActionBold1->isChecked(), Case.Bold);
    EXPECT_EQ(Actions.mvActionAlignRight1->isChecked(), Case.Right);
    EXPECT_EQ(Actions.mvActionAlignLeft1->isChecked(), Case.Left);
    EXPECT_FALSE(Actions.mvActionItalic1->isChecked());
  }
}

TEST_F(ActionsStatesTest, WithoutAnEditorEveryActionIsDisabledAndDoesNothing) {
  Actions.SetEditor(nullptr);
  for (QAction* Action : Actions.Actions())
    EXPECT_FALSE(Action->isEnabled()) << Action->objectName().toStdString();
  // Enabled by hand because Qt ignores a trigger on a disabled action, and the point is that the
  // handler itself copes with having no editor.
  Actions.mvActionNew1->setEnabled(true);
  Actions.mvActionNew1->trigger();
  EXPECT_FALSE(Actions.LastSucceeded());
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ActionsStatesTest, EveryActionHasItsNameAndTheResourceItsOwn) {
  EXPECT_EQ(Actions.objectName(), "mvActionsResource");
  // The loop walks the table of texts only, so an action without an entry there would go unnoticed
  // but for this comparison.
  ASSERT_EQ(Actions.Actions().size(), R::ActionTexts().size());
  for (const mvx::app::TmvActionTexts& Texts : R::ActionTexts()) {
    SCOPED_TRACE(Texts.Name);
    QAction* Action = Actions.*Texts.Action;
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->objectName(), Texts.Name);
    // findChild searches the resource's descendants, so this also fails if the action has another
    // parent or another child of that name is found first.
    EXPECT_EQ(Actions.findChild<QAction*>(Texts.Name), Action);
  }
}

}  // namespace
}  // namespace mvx::test
