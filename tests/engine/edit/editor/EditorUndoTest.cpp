// Undo and redo through the editor: the beeps of a read-only editor and of empty lists, the
// results of the edit-protocol messages, and the routing to a nested (cell) editor with the
// posted hand-over when only the outer document has something to undo.
#include <gtest/gtest.h>

#include <memory>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "platform/controls/HeadlessHost.h"
#include "tests/support/EditorFixture.h"

namespace {

using mvx::test::TEditorFixture;

class EditorUndoTest : public testing::Test {
protected:
  EditorUndoTest() {
    F.SetParagraphs({"Hello world"});
    F.Show();
  }
  // Types Text at the end of the innermost editor's document.
  void TypeAtEnd(const std::string& Text) {
    TCustomMarrowViewEdit& Editor = F.Editor.GetInnermostEditor();
    const int32_t Last = Editor.EditData().GetItemCount() - 1;
    mvx::test::SelectInEditor(Editor, Last, int32_t(Editor.EditData().GetItemTextRaw(Last).size()) + 1, 0);
    ASSERT_TRUE(F.Editor.InsertText(Text, false));
  }

  TEditorFixture F;
};

TEST_F(EditorUndoTest, AReadOnlyEditorBeepsAlwaysAndUndoesNothing) {
  TypeAtEnd("!");
  F.Editor.SetReadOnlyFlag(true);
  F.Sheet.SetUseSound(false);
  F.Editor.Undo();
  F.Editor.Redo();
  EXPECT_EQ(F.Beeps, 2);
  EXPECT_EQ(F.Text(), "Hello world!\n");
  EXPECT_EQ(F.Editor.GetUndoType(), 2);
}

TEST_F(EditorUndoTest, NothingToUndoBeepsOnlyWithUseSound) {
  for (const bool UseSound : {false, true}) {
    SCOPED_TRACE(UseSound);
    F.Sheet.SetUseSound(UseSound);
    const int32_t Beeps = F.Beeps;
    F.Editor.Undo();
    F.Editor.Redo();
    EXPECT_EQ(F.Beeps - Beeps, UseSound ? 2 : 0);
    EXPECT_EQ(F.Text(), "Hello world\n");
  }
}

TEST_F(EditorUndoTest, TheMessagesAnswerWhetherThereWasSomethingToDo) {
  EXPECT_EQ(F.Editor.EMCanUndo(), 0);
  EXPECT_EQ(F.Editor.WMUndo(), 0);
  TypeAtEnd("!");
  EXPECT_EQ(F.Editor.EMCanUndo(), 1);
  EXPECT_EQ(F.Editor.EMCanRedo(), 0);
  int32_t Changes = 0;
  F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
  EXPECT_EQ(F.Editor.WMUndo(), 1);
  EXPECT_EQ(F.Text(), "Hello world\n");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(F.Editor.EMCanRedo(), 1);  // the undo's own report keeps the redo list
  EXPECT_EQ(F.Editor.EMRedo(), 1);
  EXPECT_EQ(F.Text(), "Hello world!\n");
  EXPECT_EQ(F.Editor.EMRedo(), 0);
  EXPECT_EQ(Changes, 2);
}

TEST_F(EditorUndoTest, PostedCellUndoAndRedoRunOnTheEditor) {
  TypeAtEnd("!");
  F.Editor.PostMessage(std::make_unique<TControlMessage>(WM_MVCELLUNDO));
  F.Editor.Queue().Pump();
  EXPECT_EQ(F.Text(), "Hello world\n");
  F.Editor.PostMessage(std::make_unique<TControlMessage>(WM_MVCELLREDO));
  F.Editor.Queue().Pump();
  EXPECT_EQ(F.Text(), "Hello world!\n");
}

// A document standing for a table cell edited in place by Inner; closing the in-place editor
// only counts.
class TCellDocument : public TMVFixedAreaFormattedData {
public:
  TCellDocument(TMVStyle& Sheet, TCustomMarrowViewEdit& Inner) : TMVFixedAreaFormattedData(&Sheet, nullptr), FInner(&Inner) {}
  void* GetInplaceEditor() override { return FInner != nullptr ? static_cast<TCustomControl*>(FInner) : nullptr; }
  void DestroyInplaceEditor() override {
    FInner = nullptr;
    ++Closed;
  }
  int32_t Closed = 0;

private:
  TCustomMarrowViewEdit* FInner;
};

// The fixture's editor with a second editor nested in it as its cell editor.
class NestedEditorTest : public EditorUndoTest {
protected:
  NestedEditorTest() {
    Inner.SetStyle(&F.Sheet);
    Inner.SetBounds(0, 0, 200, 100);
    InnerHost = std::make_unique<THeadlessHost>(Inner, 200, 100);
    Inner.Clear();  // laying out the empty editor gave it an empty item
    Inner.AddTextNoTag("cell", 0, 0);
    Inner.Format();
    F.Editor.SetChosenDataDirect(&Cell);
  }
  ~NestedEditorTest() override { F.Editor.SetChosenDataDirect(nullptr); }

  std::string InnerText() {
    std::string Text;
    for (int32_t i = 0; i < Inner.EditData().GetItemCount(); ++i)
      Text += Inner.EditData().GetItemTextRaw(i);
    return Text;
  }

  TMarrowViewEdit Inner;
  std::unique_ptr<THeadlessHost> InnerHost;
  TCellDocument Cell{F.Sheet, Inner};
};

TEST_F(NestedEditorTest, EditsLandInTheCellEditor) {
  ASSERT_EQ(F.Editor.GetNestedEditor(), &Inner);
  EXPECT_EQ(&F.Editor.GetInnermostEditor(), &Inner);
  mvx::test::SelectInEditor(Inner, 0, 5, 0);
  EXPECT_TRUE(F.Editor.InsertText("s", false));
  EXPECT_EQ(InnerText(), "cells");
  EXPECT_EQ(F.Text(), "Hello world\n");
  EXPECT_EQ(F.Editor.GetUndoType(), 2);  // the cell editor's
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 0);
}

TEST_F(NestedEditorTest, UndoGoesToTheCellEditorWhileItHasSomethingToUndo) {
  TypeAtEnd("!");  // forwarded: the cell gets it
  EXPECT_EQ(InnerText(), "cell!");
  F.Editor.Undo();
  EXPECT_EQ(InnerText(), "cell");
  EXPECT_EQ(F.Editor.GetRedoType(), 2);
  F.Editor.Redo();
  EXPECT_EQ(InnerText(), "cell!");
  EXPECT_EQ(Cell.Closed, 0);
}

TEST_F(NestedEditorTest, WithAnEmptyCellHistoryTheCellEditorClosesFirst) {
  F.Editor.SetChosenDataDirect(nullptr);
  TypeAtEnd("!");
  F.Editor.SetChosenDataDirect(&Cell);
  ASSERT_EQ(F.Editor.GetUndoType(), 2);  // the outer document's
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world!\n");  // nothing happens at once
  EXPECT_EQ(Cell.Closed, 0);
  F.Editor.Queue().Pump();
  EXPECT_EQ(Cell.Closed, 1);
  EXPECT_EQ(F.Text(), "Hello world\n");
  EXPECT_EQ(F.Beeps, 0);
}

TEST_F(NestedEditorTest, ClearUndoEmptiesBothHistories) {
  F.Editor.SetChosenDataDirect(nullptr);
  TypeAtEnd("!");
  F.Editor.SetChosenDataDirect(&Cell);
  TypeAtEnd("?");
  F.Editor.ClearUndo();
  EXPECT_EQ(Inner.EditData().UndoHistory->Count(), 0);
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 0);
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
}

}  // namespace
