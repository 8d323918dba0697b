#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "engine/edit/EditMVData.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::TEditorFixture;

TEST(EditorMouse, ClickPlacesTheCaret) {
  TEditorFixture F;
  F.SetParagraphs({"Hello world", "Second line here"});
  F.Show();
  TMVEditMVData& Data = F.Editor.EditData();
  const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(1)];
  const QPoint At(D.Left + 3 * mvx::test::FixedCharWidth + 3, D.Top + D.Height / 2);
  printf("canvas %p handle %d\n", (void*)F.Editor.Canvas(), int(F.Editor.HandleAllocated()));
  QTest::mousePress(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, At);
  int32_t a,b,c,d; Data.GetSelectionBounds(a,b,c,d,false); printf("after press %d %d %d %d\n",a,b,c,d);
  QTest::mouseRelease(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, At);
  Data.GetSelectionBounds(a,b,c,d,false); printf("after release %d %d %d %d\n",a,b,c,d);
  QApplication::processEvents();
  F.Editor.Queue().Pump();
  EXPECT_EQ(F.CaretItemNo(), 1);
  EXPECT_EQ(F.CaretOffset(), 4);
}

}  // namespace
