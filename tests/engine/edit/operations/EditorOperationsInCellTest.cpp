// The editor's operations while a table cell is edited in place: those that act at the caret
// land in the cell, page breaks are refused with a beep.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <functional>
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/CellEditorWindow.h"

namespace {

using mvx::test::TEditorFixture;

// "before", a 1 x 1 table whose cell is being edited, "after".
class EditorOperationsInCellTest : public testing::Test {
protected:
  // The cell editor asks the factory for its host, so the factory is set before the fixture exists
  // and before StartCellEditing runs.
  EditorOperationsInCellTest() {
    mvx::RegisterTableItemType();
    // Cell editors get windows of their own, freed by the cell editor itself.
    mvx::SetCellEditorHostFactory([](TCustomControl& Editor, TCustomControl&) -> std::unique_ptr<TControlHost> {
      return mvx::test::MakeCellEditorWindow(Editor);
    });
    F = std::make_unique<TEditorFixture>(400, 300);
    F->SetParagraphs({"before"});
    Table = &mvx::test::AppendTable(F->Editor.EditData(), 1, 1);
    // The outer document now holds "before" as item 0, the table as item 1 and "after" as item 2;
    // the first test reads the outer text by these indices.
    F->Editor.AddTextNoTag("after", 0, 0);
    F->Show();
    Table->StartCellEditing(-1, 0, 0, true, false, false, true, false);
    // Lets events queued by the start of editing run before a test looks at the cell editor.
    QApplication::processEvents();
  }
  ~EditorOperationsInCellTest() override {
    // The fixture goes while the factory is still set; the factory would outlive this object, so
    // it is cleared afterwards.
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  TEditorFixture& Outer() { return *F; }
  // Dereferences without a check, so each test first asserts that CellEditor() is not null.
  TCustomMarrowViewEdit& Cell() { return *Table->CellEditor(); }

  std::unique_ptr<TEditorFixture> F;
  // Not owned: it points into the document held by F and must not be used once F is reset.
  TMVTableItemInfo* Table = nullptr;
};

TEST_F(EditorOperationsInCellTest, CaretOperationsLandInTheCell) {
  ASSERT_NE(Table->CellEditor(), nullptr);
  struct TCase {
    const char* Name;
    std::function<void(TCustomMarrowViewEdit&)> Call;
    int32_t UndoType;
  };
  const TCase Cases[] = {
      {"InsertTaggedText", [](auto& E) { E.InsertTaggedText("x", int32_t(1)); }, mvutInsert},
      {"InsertBreak", [](auto& E) { E.InsertBreak(1, 0, clNone); }, mvutInsert},
      {"SetCurrentTag", [](auto& E) { E.SetCurrentTag(int32_t(9)); }, mvutTag},
      {"SetCheckpointAtCaret", [](auto& E) { E.SetCheckpointAtCaret(int32_t(0), "cp", false); }, mvutAddCheckpoint},
      {"SetCurrentItemText", [](auto& E) { E.SetCurrentItemText("cell"); }, mvutModifyItem},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Groups pile up in the cell's history from case to case, so each case compares growth by one
    // instead of a fixed total.
    const int32_t CellGroups = Cell().EditData().UndoHistory->Count();
    // The call is made on the outer editor, yet the group is looked for in the cell's history.
    Case.Call(Outer().Editor);
    TMVUndoList& CellUndo = *Cell().EditData().UndoHistory;
    ASSERT_EQ(CellUndo.Count(), CellGroups + 1);
    EXPECT_EQ(CellUndo.LastGroup()->UndoType, Case.UndoType);
  }
  EXPECT_EQ(Outer().Editor.EditData().GetItemTextRaw(0), "before");
  EXPECT_EQ(Outer().Editor.EditData().GetItemTextRaw(2), "after");
}

TEST_F(EditorOperationsInCellTest, PageBreaksAreRefusedWithABeep) {
  ASSERT_NE(Table->CellEditor(), nullptr);
  const std::string Before = Outer().NativeBytes();
  // Both lambdas are wrapped in std::function because a braced list needs one element type.
  for (const auto& Call : {std::function<void()>([&] { Outer().Editor.InsertPageBreak(); }),
                           std::function<void()>([&] { Outer().Editor.RemoveCurrentPageBreak(); })}) {
    const int32_t Beeps = Outer().Beeps;
    Call();
    EXPECT_EQ(Outer().Beeps, Beeps + 1);
  }
  EXPECT_EQ(Outer().NativeBytes(), Before);
  EXPECT_EQ(Cell().EditData().UndoHistory->Count(), 0);
}

}  // namespace
