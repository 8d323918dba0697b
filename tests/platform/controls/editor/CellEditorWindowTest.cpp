// A table's cell editor whose window is a Qt child of the editor's viewport, the way an
// application places it: either may go first without touching freed memory.
#include <QAbstractScrollArea>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"

namespace {

class CellEditorWindowTest : public testing::Test {
public:
  CellEditorWindowTest() {
    mvx::RegisterTableItemType();
    mvx::SetCellEditorHostFactory(mvx::test::MakeChildCellEditorWindow);
    F->SetParagraphs({"before"});
    Table = &mvx::test::AppendTable(F->Editor.EditData(), 2, 2);
    F->Editor.AddTextNoTag("after", 0, 0);
    F->Show();
    Table->StartCellEditing(-1, 0, 0, true, false, false, true, false);
  }
  ~CellEditorWindowTest() override {
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  QPointer<QWidget> CellWidget() const {
    auto* Host = dynamic_cast<TQtControlHost*>(Table->CellEditor()->Host());
    return Host != nullptr ? &Host->Widget() : nullptr;
  }

  std::unique_ptr<mvx::test::TEditorFixture> F = std::make_unique<mvx::test::TEditorFixture>(400, 300);
  TMVTableItemInfo* Table = nullptr;
};

TEST_F(CellEditorWindowTest, TheEditorsWindowGoingFirstTakesTheCellEditorsWindowAlong) {
  ASSERT_NE(Table->CellEditor(), nullptr);
  const QPointer<QWidget> Cell = CellWidget();
  ASSERT_FALSE(Cell.isNull());
  ASSERT_EQ(Cell->parentWidget(), &F->Viewport());
  F->Host.reset();
  EXPECT_TRUE(Cell.isNull());
  EXPECT_FALSE(F->Editor.HandleAllocated());
  // The editor and its document live on without a window, then go with the open cell editor.
  F->Editor.AddTextNoTag("more", 0, 0);
  EXPECT_EQ(F->Text(), "before\n\nafter\nmore\n");
  EXPECT_NE(F->NativeBytes().find("more"), std::string::npos);
  F.reset();
}

TEST_F(CellEditorWindowTest, AClosedCellEditorTakesItsWindowFromTheEditors) {
  ASSERT_NE(Table->CellEditor(), nullptr);
  const QPointer<QWidget> Cell = CellWidget();
  ASSERT_FALSE(Cell.isNull());
  Table->DestroyInplaceEditor(true);
  EXPECT_TRUE(Cell.isNull());
  EXPECT_EQ(F->Viewport().findChildren<QAbstractScrollArea*>().size(), 0);
}

}  // namespace
