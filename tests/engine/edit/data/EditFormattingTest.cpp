// Formatting the editable data: the caret keeps its item and offset across a format that
// keeps the position, goes to the start otherwise, and an empty document gets an item to
// hold it. Lines that start with a list marker and hyperlinks at the caret.
#include <gtest/gtest.h>

#include "EditDataTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ListStyles.h"

namespace {

using mvx::edittest::CharWidth;
using mvx::edittest::TEditDocument;

void PlaceCaret(TMVEditMVData& Doc, int32_t ItemNo, int32_t Offset) {
  int32_t DrawNo = -1, DrawOffs = 0;
  Doc.ItemPosToDrawItemPos(ItemNo, Offset, DrawNo, DrawOffs);
  Doc.CaretDrawItem = DrawNo;
  Doc.BuildCaretPositions(DrawOffs - 2);
}

TEST(EditFormatting, KeepingThePositionKeepsTheCaretOnItsItem) {
  TEditDocument T;
  T.Add("aaaa bbbb cccc");
  T.Add("dd");
  T.FormatFor(400);
  PlaceCaret(T.Doc, 0, 12);  // in "cccc"
  // Narrower: "cccc" moves to a line of its own.
  T.Doc.ClientWidth = 6 * CharWidth;
  T.Doc.FormatDocument(true, true, false, false, false, nullptr, 0, false);
  ASSERT_GT(T.Doc.DrawItems.Count(), 2);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 12);
  EXPECT_EQ(T.Doc.DrawItems[T.Doc.CaretDrawItem]->FirstChar, 11);

  // Without keeping it the caret goes to the start of the document.
  T.Doc.ClientWidth = 400;
  T.Doc.FormatDocument(false, true, false, false, false, nullptr, 0, false);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 1);
}

TEST(EditFormatting, AnEmptyDocumentGetsAnItemInTheCurrentStyles) {
  TEditDocument T;
  const int32_t Para = T.AddPara();
  const int32_t Style = T.AddTextStyle();
  T.Doc.CurrentTextStyle = Style;
  T.Doc.CurrentParaStyle = Para;
  T.FormatFor();
  ASSERT_EQ(T.Doc.GetItemCount(), 1);
  EXPECT_EQ(T.Doc.GetItemStyleNo(0), Style);
  EXPECT_EQ(T.Doc.GetItemParaNo(0), Para);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 1);
}

TEST(EditFormatting, NoCaretPositionBeforeAListMarker) {
  TEditDocument T;
  TMVListInfo* List = T.Sheet.ListStyles().Add();
  List->Levels().Add();
  T.Add("item");
  T.Doc.SetListMarker(0, 0, 0, 1, 0, false);
  T.FormatFor();
  ASSERT_EQ(T.Doc.GetItemStyleNo(0), mvsListMarker);
  T.Doc.CaretDrawItem = 0;  // on the marker
  T.Doc.BuildCaretPositions(-2);
  EXPECT_EQ(T.Doc.CaretDrawItem, 1);
  for (int32_t I = 0; I < T.Doc.CaretPositions.Count(); ++I)
    EXPECT_EQ(T.Doc.CaretPositions.Items(I).DrawItemIndex, 1);
  EXPECT_EQ(T.Doc.GetCaretItemNo(), 1);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 1);
}

TEST(EditFormatting, TheCaretHighlightsTheHyperlinkItIsIn) {
  for (const bool NoHighlight : {false, true}) {
    SCOPED_TRACE(NoHighlight);
    TEditDocument T;
    const int32_t Link = T.AddTextStyle();
    T.Sheet.TextStyles().Items(Link)->SetJump(true);
    T.Add("ab");
    T.Add("link", -1, Link);
    T.FormatFor();
    T.Doc.NoHighlightJumps = NoHighlight;
    PlaceCaret(T.Doc, 1, 2);
    T.Doc.UpdateCaret(false, false, false);
    EXPECT_EQ(T.Doc.Interaction().HoverJumpId >= 0, !NoHighlight);
    PlaceCaret(T.Doc, 0, 1);
    T.Doc.UpdateCaret(false, false, false);
    EXPECT_EQ(T.Doc.Interaction().HoverJumpId, -1);
  }
}

}  // namespace
