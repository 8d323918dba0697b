// The caret in a right-to-left paragraph of an RTF file, as a user meets it: a Hebrew word
// starts at its right end, a click there puts the caret before its first letter, and the arrows
// of a left-to-right editor move the caret by letters in their logical order.
#include <gtest/gtest.h>

#include "engine/layout/FormattedData.h"
#include "tests/platform/controls/usermeets/UserEditor.h"

namespace mvx::test {
namespace {

// Two Hebrew words (four letters, a blank, four letters) in a right-to-left paragraph aligned at
// the right.
const char* const HebrewWords =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\rtlpar\\qr\\f0\\fs32 "
    "\\u1513?\\u1500?\\u1493?\\u1501? \\u1506?\\u1493?\\u1500?\\u1501?\\par}";

TEST(RightToLeftCaret, AClickAtAWordsRightEndPutsTheCaretBeforeItsFirstLetter) {
  TUserEditor E(HebrewWords);
  ASSERT_TRUE(E.Loaded);
  int32_t Words = 0;
  while (Words < E.Data().GetItemCount() && !E.Data().GetItem(Words)->IsUnicode())
    ++Words;
  ASSERT_LT(Words, E.Data().GetItemCount());
  // The first word is an item of its own. The caret before each of its letters lies left of the
  // caret before the letter before it.
  ASSERT_EQ(E.Data().GetItemTextRaw(Words).size(), 8u);
  for (int32_t Offs = 1; Offs <= 4; ++Offs)
    EXPECT_GT(E.PointOf(Words, Offs).x(), E.PointOf(Words, Offs + 1).x()) << Offs;
  const QPoint Start = E.PointOf(Words, 1), WordEnd = E.PointOf(Words, 5);
  int32_t DrawNo = 0;
  while (DrawNo < E.Data().DrawItems.Count() && E.Data().DrawItems[DrawNo]->ItemNo != Words)
    ++DrawNo;
  ASSERT_LT(DrawNo, E.Data().DrawItems.Count());
  const TMVDrawLineInfo& Line = *E.Data().DrawItems[DrawNo];
  const int32_t Right = Line.Left + Line.Width - E.Data().GetHScrollPos();
  const auto Caret = [&] { return std::make_pair(E.Editor.GetCaretItemNo(), E.Editor.GetCaretOffset()); };
  E.Click(QPoint(Right - 1, Start.y()));
  EXPECT_EQ(Caret(), std::make_pair(Words, 1));
  // At the word's left end: after its last letter.
  E.Click(QPoint(WordEnd.x() + 1, Start.y()));
  EXPECT_EQ(Caret(), std::make_pair(Words, 5));
  // The arrows follow the letters' order: Right to the next letter, which is drawn to the left.
  E.Click(QPoint(Right - 1, Start.y()));
  TUserEditor::Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), std::make_pair(Words, 2));
  TUserEditor::Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), std::make_pair(Words, 1));
}

}  // namespace
}  // namespace mvx::test
