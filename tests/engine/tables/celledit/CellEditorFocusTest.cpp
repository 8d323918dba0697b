// The cell editor taking the keyboard focus from the editor around its table: the focus moves
// inside the document, so the editor that gives it up keeps what a real loss of focus takes
// away (its caret timer, its active hyperlinks).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "engine/edit/EditMVData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"

namespace mvx::test {
namespace {

constexpr uint32_t CustomCaretTimerId = 3;

// "before", a 2 x 2 table, "after"; each cell editor's window is a child of the editor's, so
// the focus really moves between them. The editor draws a custom caret and has its hyperlinks
// on (as while Ctrl is held).
class CellEditorFocusTest : public testing::Test {
public:
  CellEditorFocusTest() {
    mvx::RegisterTableItemType();
    mvx::SetCellEditorHostFactory(MakeChildCellEditorWindow);
    F->SetParagraphs({"before"});
    Table = &mvx::test::AppendTable(F->Editor.EditData(), 2, 2);
    F->Editor.AddTextNoTag("after", 0, 0);
    F->Editor.SetCustomCaretInterval(500);
    F->Editor.OnDrawCustomCaret = [](TCustomMarrowViewEdit&, TCanvas&, const TRect&) {};
    F->Show();
  }
  ~CellEditorFocusTest() override {
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  bool JumpsActive() const { return (F->Editor.EditData().GetControlFlags() & mvflBuildJumps) != 0; }

  std::unique_ptr<TEditorFixture> F = std::make_unique<TEditorFixture>(400, 300);
  TMVTableItemInfo* Table = nullptr;
};

TEST_F(CellEditorFocusTest, TheEditorGivingTheFocusToACellEditorKeepsItsFocusState) {
  struct TCase {
    const char* Name;
    std::function<void(CellEditorFocusTest&)> Open;
  };
  const TCase Cases[] = {
      {"the caret moved into the table",
       [](CellEditorFocusTest& T) {
         T.F->Select(1, 0, 0);
         QTest::keyClick(&T.F->Viewport(), Qt::Key_Right);
       }},
      {"a cell edited on request",
       [](CellEditorFocusTest& T) { T.Table->StartCellEditing(-1, 1, 1, false, false, false, true, false); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F->Viewport().setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(F->Editor.Focused());
    F->Editor.ActivateJumps();
    ASSERT_TRUE(F->Editor.TimerRunning(CustomCaretTimerId));

    Case.Open(*this);
    QApplication::processEvents();
    ASSERT_NE(Table->CellEditor(), nullptr);
    EXPECT_TRUE(Table->CellEditor()->Focused());
    EXPECT_FALSE(F->Editor.Focused());
    EXPECT_TRUE(F->Editor.TimerRunning(CustomCaretTimerId));
    EXPECT_TRUE(JumpsActive());
    EXPECT_TRUE(Table->CellEditor()->TimerRunning(CustomCaretTimerId));  // the cell editor blinks its own
    EXPECT_EQ(F->Editor.EditData().State() & mvstFocusSuspended, 0u);

    // The focus leaving the document is a real loss again.
    Table->DestroyInplaceEditor(true);
    F->Viewport().setFocus();
    QApplication::processEvents();
    F->Editor.ActivateJumps();
    F->Viewport().clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(F->Editor.TimerRunning(CustomCaretTimerId));
    EXPECT_FALSE(JumpsActive());
  }
}

// A table in the edited cell opens its own cell editor: the outer cell editor gives the focus
// up inside the same root document and keeps its caret timer.
TEST_F(CellEditorFocusTest, ACellEditorGivingTheFocusToANestedOneKeepsItsFocusState) {
  auto Owned = std::make_unique<TMVTableItemInfo>(2, 2, Table->GetCell(0, 1));
  TMVTableItemInfo& Inner = *Owned;
  Table->GetCell(0, 1)->AddItem("", std::move(Owned));
  F->Editor.Format();
  Table->StartCellEditing(-1, 0, 1, true, false, false, true, false);
  QApplication::processEvents();
  TMVTableInplaceEdit* Outer = Table->CellEditor();
  ASSERT_NE(Outer, nullptr);
  ASSERT_TRUE(Outer->Focused());
  ASSERT_TRUE(Outer->TimerRunning(CustomCaretTimerId));

  Inner.StartCellEditing(-1, 1, 0, true, false, false, true, false);
  QApplication::processEvents();
  ASSERT_NE(Inner.CellEditor(), nullptr);
  EXPECT_TRUE(Inner.CellEditor()->Focused());
  EXPECT_TRUE(Outer->TimerRunning(CustomCaretTimerId));
}

}  // namespace
}  // namespace mvx::test
