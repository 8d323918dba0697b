// Caret movement by character, word, line, paragraph, page and document, with Shift-selection,
// over a document of several lines, a picture, a list marker and a table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EditDataTestSupport.h"
#include "platform/pictures/Bitmap.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/layout/MarrowView.h"
#include "engine/tables/TableItem.h"

namespace {

using mvx::edittest::LineHeight;

// The editable data with the viewer's word delimiters, as an editor has them.
class TWordEditData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  // Ctrl+Left and Ctrl+Right find word starts by these characters.
  std::string GetDelimiters() const override { return TCustomMarrowView::DefaultDelimiters(); }
  // An item that takes the caret (a table starting to edit a cell), when set.
  bool MoveCaretIntoItem(int32_t ItemNo, int32_t Direction, int32_t X) override {
    // An empty std::function throws when called, so it is tested first; without a hook the answer
    // is false and the arrow moves the caret as usual.
    return EnterItem && EnterItem(ItemNo, Direction, X);
  }
  // Direction is the way the caret enters: 0 moving right, 1 moving left, 2 down and 3 up, as the
  // cases of ArrowsOfferTheTableTheCaret show.
  std::function<bool(int32_t ItemNo, int32_t Direction, int32_t X)> EnterItem;
};

// The editable-data suites' document (fixed font, client 1000 pixels high) on that data.
class TEditDocument : public mvx::test::TFixedFontDocument<TWordEditData> {
public:
  TEditDocument() {
    Doc.SetOptions(TMVOptions{mvoClientTextWidth});
    Doc.ClientHeight = 1000;
  }
  // The width has to be set before formatting, which breaks the lines to it. Call this after the
  // last item is added: the draw items that the caret code works on come from this step.
  void FormatFor(int32_t ClientWidth) {
    Doc.ClientWidth = ClientWidth;
    Doc.Format(false);
  }
  // A ParaNo of -1 continues the paragraph of the item before, which is how "pic", the picture and
  // "after" come to share one line.
  void Add(const std::string& Text, int32_t ParaNo = 0) { Doc.AddTextNoTag(Text, 0, ParaNo); }
  void AddPicture(int32_t Width, int32_t Height, int32_t ParaNo) {
    mvx::test::AddPictureItem(Doc, std::make_unique<TBitmap>(Width, Height), ParaNo);
  }
  void AddLineBreak(const std::string& Text) { mvx::test::AddLineBreakText(Doc, Text); }
};

// Items: 0 "alpha beta gamma" | 1 marker, 2 "one two" | 3 "pic", 4 picture, 5 "after" |
// 6 a table of one row and two cells | 7 "last line here".
class CaretFixture : public ::testing::Test {
protected:
  // The cases name items by number, so the order of these calls is fixed: adding or moving an item
  // shifts the numbers in every table of this fixture.
  void SetUp() override {
    TMVListLevel& Level = *T.Sheet.ListStyles().Add()->Levels().Add();
    Level.SetListType(mvlstDecimal);
    Level.SetFormatString("%0:s.");
    T.Add("alpha beta gamma");
    T.Doc.SetListMarker(1, 0, 0, 0, 0, false);
    T.Doc.AddTextNoTag("one two", 0, -1);
    T.Doc.SetListMarker(1, 0, 0, 0, 0, false);
    T.Add("pic");
    T.AddPicture(20, 10, -1);
    T.Add("after", -1);
    auto Table = std::make_unique<TMVTableItemInfo>(1, 2, &T.Doc);
    Table->GetCell(0, 0)->AddTextNoTag("cell", 0, 0);
    // The document takes over the table here, so the cell had to be filled before this call.
    T.Doc.AddItem("", std::move(Table));
    T.Add("last line here");
    T.FormatFor(400);
  }

  void PutCaret(int32_t ItemNo, int32_t Offs) {
    // A selection left by the case before would otherwise still be there when the next one is
    // checked.
    T.Doc.Deselect(nullptr, false);
    int32_t DrawNo = -1, DrawOffs = 0;
    T.Doc.ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
    // The assertion leaves only this helper; the calling test goes on with the caret where it was.
    ASSERT_GE(DrawNo, 0);
    T.Doc.CaretDrawItem = DrawNo;
    // Item offsets count from 1 while this argument counts the characters before the caret from
    // -1: offset 1, the start, gives -1, and offset 2, behind the first character, gives 0. The
    // draw item must be set first, as the positions are built around it.
    T.Doc.BuildCaretPositions(DrawOffs - 2);
    T.Doc.UpdateCaret(false, false, false);
  }
  // The caret as "item:offset". A text of n characters has the offsets 1 to n+1, so "alpha beta
  // gamma" runs from 0:1 to 0:17; a picture or table has 0 at its left edge and 1 at its right.
  std::string Caret() {
    return std::to_string(T.Doc.GetCaretItemNo()) + ":" + std::to_string(T.Doc.GetCaretOffset());
  }
  std::string Selection() {
    if (!T.Doc.SelectionExists(false, false))
      return "none";
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    // The start is where the selection was anchored and the end is where the caret is, not sorted
    // by place: going back from 0:9 to 0:7 reads "0:9-0:7".
    T.Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
    return std::to_string(StartNo) + ":" + std::to_string(StartOffs) + "-" + std::to_string(EndNo) + ":" +
           std::to_string(EndOffs);
  }

  TEditDocument T;
};

enum TKey { kLeft, kRight, kUp, kDown, kHome, kEnd };

// The editor's key handling reduced to the data: Shift anchors the selection before the move
// and extends it after; a plain move drops it.
bool Press(TMVEditMVData& Doc, TKey Key, bool Shift, bool Ctrl) {
  if (Shift)
    Doc.StartShiftSelection();
  else
    Doc.Deselect(nullptr, false);
  // True means that the move found nowhere further to go, which does not always mean that the
  // caret stood still: Ctrl+Down in the last paragraph takes it to the end and still returns true.
  // Home and End report nothing, so false is returned for them.
  bool CouldNotMove = false;
  switch (Key) {
    case kLeft:
      CouldNotMove = Doc.MoveCaretLeft(Shift, Ctrl);
      break;
    case kRight:
      CouldNotMove = Doc.MoveCaretRight(Shift, Ctrl);
      break;
    case kUp:
      CouldNotMove = Doc.MoveCaretUp(Shift, Ctrl);
      break;
    case kDown:
      CouldNotMove = Doc.MoveCaretDown(Shift, Ctrl);
      break;
    case kHome:
      Doc.MoveCaretHome(Ctrl);
      break;
    case kEnd:
      Doc.MoveCaretEnd(Ctrl);
      break;
  }
  // This runs also after a move that returned true: Shift+Up from 0:5 on the first line has still
  // taken the caret to 0:1, and the selection has to follow.
  if (Shift)
    Doc.ExtendSelectionToCaret();
  return CouldNotMove;
}

// Each row gives a start position, a key and the outcome. The moves change no content, so all rows
// run on one document and PutCaret alone resets the state between them.
TEST_F(CaretFixture, MovesAsTheKeysSay) {
  struct {
    const char* Name;
    int32_t ItemNo, Offs;
    TKey Key;
    bool Shift, Ctrl;
    const char* Caret;
    const char* Selection;
    bool CouldNotMove;
  } const Cases[] = {
      {"right by a character", 0, 1, kRight, false, false, "0:2", "none", false},
      {"left at the document start cannot move", 0, 1, kLeft, false, false, "0:1", "none", true},
      {"ctrl+left inside a word goes to its start", 0, 9, kLeft, false, true, "0:7", "none", false},
      {"ctrl+left at a word start goes to the previous word", 0, 7, kLeft, false, true, "0:1", "none", false},
      {"ctrl+right goes to the next word", 0, 2, kRight, false, true, "0:7", "none", false},
      {"right at a paragraph end steps over the next marker", 0, 17, kRight, false, false, "2:1", "none", false},
      {"left after a marker goes to the previous line, never onto the marker", 2, 1, kLeft, false, false, "0:17",
       "none", false},
      {"home goes to the line start", 0, 9, kHome, false, false, "0:1", "none", false},
      {"end goes to the line end", 0, 9, kEnd, false, false, "0:17", "none", false},
      {"ctrl+home goes to the document start", 7, 5, kHome, false, true, "0:1", "none", false},
      {"ctrl+end goes to the document end", 0, 5, kEnd, false, true, "7:15", "none", false},
      {"right over a picture", 3, 4, kRight, false, false, "4:1", "none", false},
      {"right after a picture into the text beside it", 4, 1, kRight, false, false, "5:2", "none", false},
      // The start of "after" is the picture's right edge: one position back is its left edge,
      // the end of "pic".
      {"left over a picture", 5, 1, kLeft, false, false, "3:4", "none", false},
      {"up on the first line cannot move", 0, 5, kUp, false, false, "0:5", "none", true},
      {"down on the last line cannot move", 7, 3, kDown, false, false, "7:3", "none", true},
      {"down keeps the x of the caret", 3, 2, kDown, false, false, "6:0", "none", false},
      {"up from the last line onto the table", 7, 1, kUp, false, false, "6:0", "none", false},
      {"ctrl+up in a paragraph goes to its start, past the marker", 2, 5, kUp, false, true, "2:1", "none", false},
      {"ctrl+up at a paragraph start goes to the previous one", 2, 1, kUp, false, true, "0:1", "none", false},
      {"ctrl+down goes to the next paragraph, past its marker", 0, 5, kDown, false, true, "2:1", "none", false},
      {"ctrl+down in the last paragraph goes to the end", 7, 2, kDown, false, true, "7:15", "none", true},
      {"shift+right selects a character", 0, 1, kRight, true, false, "0:2", "0:1-0:2", false},
      {"shift+ctrl+left selects back to the word start", 0, 9, kLeft, true, true, "0:7", "0:9-0:7", false},
      {"shift+end selects to the line end", 0, 3, kEnd, true, false, "0:17", "0:3-0:17", false},
      {"shift+up on the first line selects to the line start", 0, 5, kUp, true, false, "0:1", "0:5-0:1", true},
      {"shift+down on the last line selects to the line end", 7, 3, kDown, true, false, "7:15", "7:3-7:15", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    PutCaret(C.ItemNo, C.Offs);
    // The key press happens inside this check, so it has to stay ahead of the two that read the
    // caret and the selection.
    EXPECT_EQ(Press(T.Doc, C.Key, C.Shift, C.Ctrl), C.CouldNotMove);
    EXPECT_EQ(Caret(), C.Caret);
    EXPECT_EQ(Selection(), C.Selection);
  }
}

TEST_F(CaretFixture, ArrowsOfferTheTableTheCaret) {
  struct {
    const char* Name;
    int32_t ItemNo, Offs;
    TKey Key;
    bool Shift;
    int32_t Direction;  // -1: the table is not asked
  } const Cases[] = {
      {"right at its left edge", 6, 0, kRight, false, 0},
      {"left at its right edge", 6, 1, kLeft, false, 1},
      {"down from the line above", 3, 2, kDown, false, 2},
      {"up from the line below", 7, 1, kUp, false, 3},
      {"not with shift", 6, 0, kRight, true, -1},
      {"not when leaving it", 6, 1, kRight, false, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    PutCaret(C.ItemNo, C.Offs);
    const std::string Before = Caret();
    int32_t Asked = -1;
    // The hook stands in for a table that accepts the caret. Its answer of true ends the move, so
    // the caret must be found where it was.
    T.Doc.EnterItem = [&Asked](int32_t ItemNo, int32_t Direction, int32_t) {
      EXPECT_EQ(ItemNo, 6);
      Asked = Direction;
      return true;
    };
    Press(T.Doc, C.Key, C.Shift, false);
    // The hook refers to the local Asked, which is gone after this round, so it must not stay set.
    T.Doc.EnterItem = nullptr;
    EXPECT_EQ(Asked, C.Direction);
    if (Asked >= 0)
      EXPECT_EQ(Caret(), Before);  // the table has it now
  }
}

TEST_F(CaretFixture, UpAndDownReturnToTheSameColumn) {
  PutCaret(0, 6);  // between "alpha" and " beta"
  Press(T.Doc, kDown, false, false);
  // The line below begins with a list marker, so its caret positions need not line up with those
  // above and the caret may land a little to one side. The wanted column must survive that: going
  // up returns to offset 6 exactly, and the second move down lands on the same X.
  const int32_t X = T.Doc.CaretPositions.Items(T.Doc.CaretPosIndex).CaretX;
  Press(T.Doc, kUp, false, false);
  EXPECT_EQ(Caret(), "0:6");
  Press(T.Doc, kDown, false, false);
  EXPECT_EQ(T.Doc.CaretPositions.Items(T.Doc.CaretPosIndex).CaretX, X);
}

TEST_F(CaretFixture, ShiftMovesExtendOneSelection) {
  PutCaret(0, 3);
  Press(T.Doc, kRight, true, false);
  Press(T.Doc, kRight, true, false);
  // Ctrl+Down goes to the start of the next paragraph, behind its marker. The anchor stays at 0:3
  // through all the moves.
  Press(T.Doc, kDown, true, true);
  EXPECT_EQ(Selection(), "0:3-2:1");
  // One step back from 2:1 skips the marker and lands at the end of the line above, 0:17.
  Press(T.Doc, kLeft, true, false);
  EXPECT_EQ(Selection(), "0:3-0:17");
}

TEST_F(CaretFixture, ParagraphSelectionModeSelectsWholeParagraphs) {
  T.Sheet.SetSelectionMode(mvsmParagraph);
  PutCaret(0, 5);
  // The caret starts in the middle of a paragraph, yet the selection grows to whole ones at both
  // ends: from 0:1 to 2:8, the end of the seven characters of "one two".
  Press(T.Doc, kDown, true, false);
  EXPECT_EQ(Selection(), "0:1-2:8");
  Press(T.Doc, kRight, true, false);  // to the end of the next paragraph
  EXPECT_EQ(Selection(), "0:1-5:6");
  Press(T.Doc, kLeft, true, false);  // back to the start of the paragraph before
  EXPECT_EQ(Selection(), "0:1-2:8");
}

TEST_F(CaretFixture, UpOnTheFirstLineScrollsToTheTop) {
  // The caret is already on the first line, so the move returns true, but the view still has 30
  // pixels to go and is brought to the top.
  T.Doc.VScrollPos = 30;
  PutCaret(0, 4);
  EXPECT_TRUE(T.Doc.MoveCaretUp(false, false));
  EXPECT_EQ(T.Doc.VScrollPos, 0);
}

TEST_F(CaretFixture, CaretQueries) {
  struct {
    int32_t ItemNo, Offs;
    // Paragraph and line edges agree in this document because no paragraph wraps at 400 pixels.
    bool ParaStart, ParaEnd, LineStart, LineEnd, LastLine;
  } const Cases[] = {
      {0, 1, true, false, true, false, false},
      {0, 17, false, true, false, true, false},
      {2, 1, true, false, true, false, false},  // right after the marker
      {5, 6, false, true, false, true, false},
      {7, 15, false, true, false, true, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.ItemNo) + ":" + std::to_string(C.Offs));
    PutCaret(C.ItemNo, C.Offs);
    EXPECT_EQ(T.Doc.IsCaretAtParaStart(false), C.ParaStart);
    EXPECT_EQ(T.Doc.IsCaretAtParaEnd(false), C.ParaEnd);
    EXPECT_EQ(T.Doc.IsCaretAtLineStart(), C.LineStart);
    EXPECT_EQ(T.Doc.IsCaretAtLineEnd(), C.LineEnd);
    EXPECT_EQ(T.Doc.IsCaretOnLastLine(), C.LastLine);
  }
}

// "aaaa bbbb cccc dddd eeee" wrapped at ten characters: "aaaa bbbb " | "cccc dddd " | "eeee".
TEST(WrappedLines, LinesOfOneItem) {
  struct {
    const char* Name;
    int32_t Offs;
    TKey Key;
    bool Ctrl;
    // The lines of the item begin at the offsets 1, 11 and 21, and the text ends at 25. Offset 13
    // is thus the third position of the second line, and 3 is the one above it; from 20, the tenth
    // position, the four characters of "eeee" allow only 25.
    int32_t Expected;
  } const Cases[] = {
      {"home on the second line", 13, kHome, false, 11},
      {"end on the second line stops before the space the line break drops", 13, kEnd, false, 20},
      {"down into the same column", 3, kDown, false, 13},
      {"up into the same column", 13, kUp, false, 3},
      {"down onto a shorter last line ends there", 20, kDown, false, 25},
      {"ctrl+up goes to the paragraph start", 23, kUp, true, 1},
      {"ctrl+right over a line end", 8, kRight, true, 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEditDocument T;
    T.Add("aaaa bbbb cccc dddd eeee");
    T.FormatFor(10 * mvx::edittest::CharWidth);
    // One draw item per line: this confirms the wrapping on which the offsets in the table rest.
    ASSERT_EQ(T.Doc.DrawItems.Count(), 3);
    int32_t DrawNo = -1, DrawOffs = 0;
    T.Doc.ItemPosToDrawItemPos(0, C.Offs, DrawNo, DrawOffs);
    T.Doc.CaretDrawItem = DrawNo;
    T.Doc.BuildCaretPositions(DrawOffs - 2);
    Press(T.Doc, C.Key, false, C.Ctrl);
    EXPECT_EQ(T.Doc.GetCaretOffset(), C.Expected);
  }
}

TEST(CaretLineBreaks, ParagraphEdgesAndLineBreaks) {
  TEditDocument T;
  T.Add("first");
  T.AddLineBreak("second");
  T.FormatFor(400);
  int32_t DrawNo = -1, DrawOffs = 0;
  // Offset 1 of item 1 is the start of "second", which begins a new line but not a new paragraph.
  T.Doc.ItemPosToDrawItemPos(1, 1, DrawNo, DrawOffs);
  T.Doc.CaretDrawItem = DrawNo;
  T.Doc.BuildCaretPositions(DrawOffs - 2);
  // A line break inside the paragraph is a start only when lines count.
  EXPECT_TRUE(T.Doc.IsCaretAtParaStart(false));
  EXPECT_FALSE(T.Doc.IsCaretAtParaStart(true));
}

// A hundred lines of text, ten of them in the client area.
class PageFixture : public ::testing::Test {
protected:
  void SetUp() override {
    for (int32_t I = 0; I < 100; ++I)
      T.Add("line " + std::to_string(I));
    // Lines are 12 pixels high, so the view is 120 pixels. Each text is a paragraph and a line of
    // its own, which lets CaretLine use the item number as the line number.
    T.Doc.ClientHeight = 10 * LineHeight;
    T.FormatFor(400);
    T.Doc.CaretDrawItem = 0;
    T.Doc.BuildCaretPositions(-1);
    T.Doc.UpdateCaret(false, false, false);
  }
  int32_t CaretLine() { return T.Doc.GetCaretItemNo(); }
  TEditDocument T;
};

TEST_F(PageFixture, PageDownAndUpMoveByThreeQuartersOfTheView) {
  // Three quarters of 120 pixels below the top of the view: line 7 (84..95).
  T.Doc.MoveCaretPageDown();
  EXPECT_EQ(CaretLine(), 7);
  EXPECT_EQ(T.Doc.VScrollPos, 7 * LineHeight);
  T.Doc.MoveCaretPageDown();
  EXPECT_EQ(CaretLine(), 14);
  EXPECT_EQ(T.Doc.VScrollPos, 14 * LineHeight);
  T.Doc.MoveCaretPageUp();
  EXPECT_EQ(CaretLine(), 6);
}

TEST_F(PageFixture, PageKeysStopAtTheDocumentEdges) {
  T.Doc.VScrollPos = T.Doc.DocumentHeight - 5 * LineHeight;
  T.Doc.MoveCaretPageDown();
  EXPECT_EQ(CaretLine(), 99);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 8);
  // 36 - 90 is above the top of the document, so the caret stops at its very start.
  T.Doc.VScrollPos = 3 * LineHeight;
  T.Doc.MoveCaretPageUp();
  EXPECT_EQ(CaretLine(), 0);
  EXPECT_EQ(T.Doc.GetCaretOffset(), 1);
}

}  // namespace
