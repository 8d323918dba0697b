// The caret in a right-to-left paragraph of an RTF file, as a user meets it: a Hebrew word
// starts at its right end, a click there puts the caret before its first letter, and the arrows
// of a left-to-right editor move the caret by letters in their logical order. A paragraph
// without a direction whose first letter is Hebrew (pandoc's RTF) reads the same way, the
// selection is drawn over the selected letters, and Latin text beside Hebrew in a left-to-right
// paragraph keeps its carets left to right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// The same two words as pandoc writes them from Markdown: no direction, aligned at the left.
const char* const PandocHebrewWords =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Liberation Serif;}}\n"
    "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 \\fs32 "
    "\\u1513?\\u1500?\\u1493?\\u1501? \\u1506?\\u1493?\\u1500?\\u1501?\\par}\n}";

// pandoc's RTF of Markdown whose paragraph is the two words; empty without pandoc.
std::string PandocHebrewDocument() {
  if (FindTool("pandoc").empty())
    return {};
  TempDir Dir;
  WriteFileBytes(Dir.File("doc.md"), "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\n");
  const ToolResult Run = RunTool({"pandoc", "-s", "-t", "rtf", Dir.File("doc.md"), "-o", Dir.File("doc.rtf")});
  return Run.ExitCode == 0 ? ReadFileBytes(Dir.File("doc.rtf")) : std::string();
}

// The items whose text is Unicode (the Hebrew words) in document order.
std::vector<int32_t> UnicodeItems(TUserEditor& E) {
  std::vector<int32_t> Items;
  for (int32_t I = 0; I < E.Data().GetItemCount(); ++I)
    if (E.Data().GetItemStyleNo(I) >= 0 && E.Data().GetItem(I)->IsUnicode())
      Items.push_back(I);
  return Items;
}

// A caret position, the end of a text item read as the start of the next one on its line (both
// are the same boundary; the editor names it either way).
std::pair<int32_t, int32_t> Boundary(TUserEditor& E, std::pair<int32_t, int32_t> Pos) {
  TMVEditMVData& Data = E.Data();
  const int32_t Next = Pos.first + 1;
  if (Pos.second == Data.GetItemEndOffset(Pos.first) && Next < Data.GetItemCount() &&
      Data.GetItemStyleNo(Next) >= 0 && !Data.GetItem(Next)->StartsParagraph())
    return {Next, 1};
  return Pos;
}

const TMVDrawLineInfo& DrawItemOf(TUserEditor& E, int32_t ItemNo) {
  int32_t DrawNo = 0;
  while (DrawNo + 1 < E.Data().DrawItems.Count() && E.Data().DrawItems[DrawNo]->ItemNo != ItemNo)
    ++DrawNo;
  return *E.Data().DrawItems[DrawNo];
}

// The two Hebrew words in a paragraph of its own: right to left by its direction, and without
// one, written the way pandoc writes it and made by pandoc.
struct THebrewSource {
  const char* Name;
  std::string (*Make)();
};

std::ostream& operator<<(std::ostream& Out, const THebrewSource& Source) {
  return Out << Source.Name;
}

const THebrewSource HebrewSources[] = {
    {"RightToLeftParagraph", [] { return std::string(HebrewWords); }},
    {"WrittenAsPandocDoes", [] { return std::string(PandocHebrewWords); }},
    {"MadeByPandoc", PandocHebrewDocument},
};

class HebrewParagraph : public testing::TestWithParam<THebrewSource> {
public:
  void SetUp() override {
    const std::string Rtf = GetParam().Make();
    if (Rtf.empty())
      GTEST_SKIP() << "pandoc made no RTF";
    E = std::make_unique<TUserEditor>(Rtf);
    ASSERT_TRUE(E->Loaded);
    const std::vector<int32_t> Words = UnicodeItems(*E);
    ASSERT_EQ(Words.size(), 2u);
    First = Words[0];
    Second = Words[1];
    ASSERT_EQ(E->Data().GetItemTextRaw(First).size(), 8u);
    ASSERT_EQ(Second, First + 2);  // the blank between them is an item of its own
    const TMVDrawLineInfo& D = DrawItemOf(*E, First);
    Right = D.Left + D.Width - E->Data().GetHScrollPos();
    Middle = E->PointOf(First, 1).y();
  }
  std::pair<int32_t, int32_t> Caret() {
    return Boundary(*E, {E->Editor.GetCaretItemNo(), E->Editor.GetCaretOffset()});
  }
  int32_t CaretX() { return E->Editor.CaretRect().Left + 1; }

  std::unique_ptr<TUserEditor> E;
  int32_t First = -1, Second = -1;
  int32_t Right = 0;   // the first word's right end in the view
  int32_t Middle = 0;  // half-way down the line
};

TEST_P(HebrewParagraph, TheCaretWalksTheLineFromItsRightEndLetterByLetter) {
  // The first word stands right of the second.
  EXPECT_GT(DrawItemOf(*E, First).Left, DrawItemOf(*E, Second).Left);
  E->Click(QPoint(Right - 1, Middle));
  ASSERT_EQ(Caret(), std::make_pair(First, 1));
  // Every Right arrow goes to the next letter (the blank included), drawn left of the last.
  const std::pair<int32_t, int32_t> Expected[] = {
      {First, 2}, {First, 3}, {First, 4}, {First + 1, 1}, {Second, 1},
      {Second, 2}, {Second, 3}, {Second, 4}, {Second, 5}};
  int32_t X = CaretX();
  for (const auto& Pos : Expected) {
    TUserEditor::Key(Qt::Key_Right);
    EXPECT_EQ(Caret(), Pos);
    EXPECT_LT(CaretX(), X) << Pos.first << ":" << Pos.second;
    X = CaretX();
  }
  TUserEditor::Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), std::make_pair(Second, 4));
}

TEST_P(HebrewParagraph, AClickAtAWordsEndsGivesItsFirstAndLastBoundary) {
  for (int32_t Word : {First, Second}) {
    const TMVDrawLineInfo& D = DrawItemOf(*E, Word);
    const int32_t Left = D.Left - E->Data().GetHScrollPos();
    E->Click(QPoint(Left + D.Width - 1, Middle));
    EXPECT_EQ(Caret(), std::make_pair(Word, 1));
    E->Click(QPoint(Left + 1, Middle));
    EXPECT_EQ(Caret(), Boundary(*E, {Word, 5}));
    // The caret shown where it was placed from the item position.
    E->Click(E->PointOf(Word, 3));
    EXPECT_EQ(Caret(), std::make_pair(Word, 3));
  }
}

TEST_P(HebrewParagraph, TheSelectionIsDrawnOverTheSelectedLetters) {
  // The first word's first two letters, from its right end.
  const int32_t From = E->PointOf(First, 1).x(), To = E->PointOf(First, 3).x();
  E->Click(QPoint(Right - 1, Middle));
  E->Editor.HideCaret();
  const QImage Plain = E->Grab();
  E->Editor.ShowCaret();
  TUserEditor::Key(Qt::Key_Right, Qt::ShiftModifier);
  TUserEditor::Key(Qt::Key_Right, Qt::ShiftModifier);
  int32_t StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
  E->Editor.GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  ASSERT_EQ(std::make_pair(StartNo, StartOffs), std::make_pair(First, 1));
  ASSERT_EQ(Boundary(*E, {EndNo, EndOffs}), std::make_pair(First, 3));
  E->Editor.HideCaret();
  const QImage Selected = E->Grab();
  E->Editor.ShowCaret();
  ASSERT_EQ(Plain.size(), Selected.size());
  QRect Changed;
  for (int32_t Y = 0; Y < Plain.height(); ++Y)
    for (int32_t X = 0; X < Plain.width(); ++X)
      if (Plain.pixel(X, Y) != Selected.pixel(X, Y))
        Changed |= QRect(X, Y, 1, 1);
  ASSERT_FALSE(Changed.isEmpty());
  // The highlight spans the two letters, from the caret after the second to the word's end.
  EXPECT_LE(std::abs(Changed.left() - To), 2) << Changed.left() << " " << To;
  EXPECT_LE(std::abs(Changed.right() + 1 - From), 2) << Changed.right() << " " << From;
}

INSTANTIATE_TEST_SUITE_P(Sources, HebrewParagraph, testing::ValuesIn(HebrewSources),
                         [](const testing::TestParamInfo<THebrewSource>& Info) {
                           return std::string(Info.param.Name);
                         });

// "Hello ", a Hebrew word and " world" in a paragraph without a direction that starts with Latin.
const char* const MixedLine =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\ql\\f0\\fs32 "
    "Hello \\u1513?\\u1500?\\u1493?\\u1501? world\\par}";

TEST(RightToLeftCaret, LatinBesideHebrewKeepsItsCaretsLeftToRight) {
  TUserEditor E(MixedLine);
  ASSERT_TRUE(E.Loaded);
  const std::vector<int32_t> Words = UnicodeItems(E);
  ASSERT_EQ(Words.size(), 1u);
  const int32_t Hebrew = Words[0], Hello = Hebrew - 1, World = Hebrew + 1;
  ASSERT_EQ(E.Data().GetItemTextRaw(Hello), "Hello ");
  ASSERT_EQ(E.Data().GetItemTextRaw(World), " world");
  std::vector<int32_t> Latin;  // the carets of "Hello " then of " world", in logical order
  for (int32_t Offs = 1; Offs <= 7; ++Offs)
    Latin.push_back(E.PointOf(Hello, Offs).x());
  const TMVDrawLineInfo& D = DrawItemOf(E, Hebrew);
  const int32_t Left = D.Left - E.Data().GetHScrollPos(), RightEnd = Left + D.Width;
  for (int32_t Offs = 2; Offs <= 7; ++Offs)
    Latin.push_back(E.PointOf(World, Offs).x());
  for (size_t K = 1; K < Latin.size(); ++K)
    EXPECT_LT(Latin[K - 1], Latin[K]) << K;
  EXPECT_LE(Latin[6], Left + 1);
  EXPECT_GE(Latin[7], RightEnd);
  // The Hebrew word's own carets run right to left inside it.
  int32_t X = RightEnd + 1;
  for (int32_t Offs = 2; Offs <= 4; ++Offs) {
    const int32_t At = E.PointOf(Hebrew, Offs).x();
    EXPECT_LT(At, X) << Offs;
    EXPECT_GT(At, Left) << Offs;
    X = At;
  }
  // A click inside its right end is before its first letter, inside its left end after its last.
  const int32_t Middle = E.PointOf(Hello, 1).y();
  const auto Caret = [&] { return Boundary(E, {E.Editor.GetCaretItemNo(), E.Editor.GetCaretOffset()}); };
  E.Click(QPoint(RightEnd - 1, Middle));
  EXPECT_EQ(Caret(), std::make_pair(Hebrew, 1));
  E.Click(QPoint(Left + 1, Middle));
  EXPECT_EQ(Caret(), std::make_pair(World, 1));
}

}  // namespace
}  // namespace mvx::test

