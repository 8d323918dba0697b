// The table inside an editor's document.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "engine/edit/FixedAreaEditData.h"
#include "engine/edit/UndoList.h"

namespace mvx::test {
namespace {

// Places a 2 by 2 table as item 1 of an editing document and counts beeps through a hook.
class TableEditorTest : public testing::Test, public TFixedFontDocument<TMVFixedAreaEditData> {
public:
  TableEditorTest() {
    mvx::RegisterTableItemType();
    mvx::SetBeepHook([this] { ++Beeps; });
    Sheet.SetUseSound(true);
    Doc.ClientWidth = 400;
    Doc.ClientHeight = 1000;
    Doc.AddTextNoTag("before", 0, 0);
    Table = &TTableDocument::AddTableTo(Doc, 2, 2);
    // The last row gets a colour and a width of its own, so that a copy of it can be told from a
    // new, plain row.
    Table->GetCell(1, 0)->SetColor(clRed);
    Table->GetCell(1, 1)->SetBestWidth(50);
    Doc.Format(false);
  }
  // The hook is global and captures this fixture, so it has to be removed before the fixture is
  // gone.
  ~TableEditorTest() override { mvx::SetBeepHook(nullptr); }

  TMVTableItemInfo* Table = nullptr;
  int Beeps = 0;
};

TEST_F(TableEditorTest, NextFromTheLastCellAppendsACopyOfTheLastRow) {
  EXPECT_TRUE(Table->IsInEditor());
  int32_t Row = 0;
  int32_t Col = 0;
  // The last two arguments are silence and leave to add a row. Without silence, a failed move
  // beeps once.
  EXPECT_FALSE(Table->GetNextCell(1, 1, mvcdNext, Row, Col, false, false));  // no row may be added
  EXPECT_EQ(Beeps, 1);
  ASSERT_TRUE(Table->GetNextCell(1, 1, mvcdNext, Row, Col, false, true));
  EXPECT_EQ(std::make_pair(Row, Col), std::make_pair(2, 0));
  ASSERT_EQ(Table->GetRowCount(), 3);
  EXPECT_EQ(Table->GetCell(2, 0)->Color(), clRed);
  EXPECT_EQ(Table->GetCell(2, 1)->BestWidth(), 50);
  EXPECT_EQ(Beeps, 1);
  EXPECT_GT(Table->GetCell(2, 0)->Width, 0);  // laid out with the document
  // One undo step takes the whole row away again.
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Table->GetRowCount(), 2);
}

TEST_F(TableEditorTest, NoRowIsAddedOutsideAnEditor) {
  TFixedFontDocument<> Plain;
  TMVTableItemInfo& Other = TTableDocument::AddTableTo(Plain.Doc, 1, 1);
  int32_t Row = 0;
  int32_t Col = 0;
  // Adding a row is allowed by the argument, but the plain document is no editor, so the move
  // fails.
  EXPECT_FALSE(Other.GetNextCell(0, 0, mvcdNext, Row, Col, true, true));
  EXPECT_EQ(Other.GetRowCount(), 1);
  EXPECT_EQ(Beeps, 0);  // silent
}

}  // namespace
}  // namespace mvx::test
