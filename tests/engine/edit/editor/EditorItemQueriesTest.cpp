// The editor's queries about the caret item, and the pair that brackets a change made directly to
// an item object (its paragraph's least width before, the layout made again after).
#include <gtest/gtest.h>

#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/MarrowViewError.h"
#include "tests/support/EditorFixture.h"

namespace {

using mvx::test::TEditorFixture;

// The characters of item ItemNo that its draw items show.
int32_t LaidOutLength(TMVEditMVData& Data, int32_t ItemNo) {
  int32_t Length = 0;
  for (int32_t D = 0; D < Data.DrawItems.Count(); ++D)
    if (Data.DrawItems[D]->ItemNo == ItemNo)
      Length += Data.GetDrawItemEndOffs(D) - Data.GetDrawItemStartOffs(D);
  return Length;
}

template <class TCall>
std::string ErrorOf(TCall Call) {
  try {
    Call();
  } catch (const EMarrowViewError& E) {
    return E.Message();
  }
  return "";
}

class EditorItemQueriesTest : public testing::Test {
protected:
  EditorItemQueriesTest() {
    F.SetParagraphs({"Hello world", "second"});
    F.Editor.EditData().AddBreak(3, 1, clRed, std::string("rule"));
    F.Show();
  }
  TEditorFixture F;
};

TEST_F(EditorItemQueriesTest, TheBreakInfoAtTheCaretIsTheLinesOrAnError) {
  F.Select(2, 0, 0);
  ASSERT_EQ(F.CaretItemNo(), 2);
  uint8_t Width = 0, Style = 0;
  TColor Color = clNone;
  TMVTag Tag;
  F.Editor.GetCurrentBreakInfo(Width, Style, Color, Tag);
  EXPECT_EQ(Width, 3);
  EXPECT_EQ(Style, 1);
  EXPECT_EQ(Color, clRed);
  EXPECT_EQ(Tag, TMVTag(std::string("rule")));
  F.Select(0, 1, 0);
  EXPECT_EQ(ErrorOf([&] { F.Editor.GetCurrentBreakInfo(Width, Style, Color, Tag); }), mvx::SMVWrongItemClass);
}

// A text set on the item object directly: the measure before and the reformat after lay out the
// new text, in the caret-item form and the indexed one, within the document's width or wider.
TEST_F(EditorItemQueriesTest, ADirectChangeIsLaidOutAgain) {
  struct TCase {
    const char* Name;
    bool AtCaret;
    std::string Text;
  };
  const TCase Cases[] = {
      {"a longer word, indexed", false, "Hello wonderful world"},
      {"a longer word, at the caret", true, "Hello wonderful world"},
      {"a word wider than the document", false, std::string(60, 'w')},
      {"a shorter text at the caret", true, "Hi"},
  };
  TMVEditMVData& Data = F.Editor.EditData();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Data.SetItemText(0, "Hello world");
    F.Editor.Format();
    F.Select(0, 2, 0);
    int32_t Old = -1;
    if (C.AtCaret)
      F.Editor.MeasureCurrentItemParaWidth(Old);
    else
      F.Editor.MeasureItemParaWidth(0, Old);
    EXPECT_EQ(Old, 5 * 7);  // "Hello", "world"
    Data.SetItemText(0, C.Text);
    ASSERT_EQ(LaidOutLength(Data, 0), 11);  // the old layout until told
    if (C.AtCaret)
      F.Editor.ReformatChangedCurrentItem(Old);
    else
      F.Editor.ReformatChangedItem(0, Old);
    EXPECT_EQ(LaidOutLength(Data, 0), int32_t(C.Text.size()));
    EXPECT_EQ(LaidOutLength(Data, 1), 6);
    EXPECT_EQ(F.CaretItemNo(), 0);
    EXPECT_EQ(F.CaretOffset(), 2);
  }
}

TEST_F(EditorItemQueriesTest, AnItemThatDoesNotExistIsAnError) {
  int32_t Width = -1;
  for (const int32_t ItemNo : {-1, 3, 100}) {
    SCOPED_TRACE(ItemNo);
    EXPECT_EQ(ErrorOf([&] { F.Editor.MeasureItemParaWidth(ItemNo, Width); }), mvx::SMVItemIndexOutOfBounds);
    EXPECT_EQ(ErrorOf([&] { F.Editor.ReformatChangedItem(ItemNo, 0); }), mvx::SMVItemIndexOutOfBounds);
  }
}

}  // namespace
