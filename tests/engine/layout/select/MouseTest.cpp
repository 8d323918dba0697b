// The mouse on a formatted document with the fixed-metrics font (7 pixels a character):
// selections made by presses, moves and releases in each selection mode, hyperlinks hovered and
// followed, and the checkpoints reported as the view scrolls.
#include <gtest/gtest.h>

#include <vector>

#include "SelectTestSupport.h"
#include "engine/model/MarrowViewError.h"

using namespace mvx::selecttest;

namespace {

// Wide enough that the presses at X -5 still get a positive client x: 7 - 5 = 2, inside the
// margin.
constexpr int32_t Margin = 7;

// One step of a mouse script that Run plays in order. X is relative to the text, so an expected
// offset follows from the character width alone: X 10 is 10 / 7 = 1.4 characters in, nearest to
// the boundary after the first character, which is offset 2 because offsets count from 1.
struct TMouseEvent {
  char Kind;      // 'D' left press, 'M' move, 'U' left release, 'R' right press and release
  int32_t X;      // from the text's left edge; negative: that far into the left margin
  int32_t Line;   // 0 or 1
  TMVShiftState Shift;
};

// Two paragraphs, "abc def ghi" (item 0) and "jkl mno" (item 1), after a left margin of 7.
class MouseSelection : public ::testing::Test {
protected:
  // At width 200 the longer paragraph, 11 characters or 77 pixels, stays on one line. The
  // assertions stop the test if that or the margin changes, since Run uses Line as a draw item
  // number and adds Margin to each X.
  void SetUp() override {
    T.Doc.LeftMargin = Margin;
    T.Doc.SetOptions(TMVOptions{mvoAllowSelection, mvoClientTextWidth, mvoRClickDeselects});
    T.Add("abc def ghi");
    T.Add("jkl mno");
    T.FormatFor(200);
    ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
    ASSERT_EQ(T.Doc.DrawItems[0]->Left, Margin);
  }
  // Turns each step into client coordinates and calls the document's handlers directly. Presses
  // and moves carry the flag of the held button, while releases don't, because the button is
  // already up by then. Moves get ssLeft here, so a test of a move without the button has to call
  // MouseMove itself.
  void Run(const std::vector<TMouseEvent>& Events) {
    for (const TMouseEvent& E : Events) {
      const int32_t X = Margin + E.X;
      const int32_t Y = T.YOf(E.Line);
      switch (E.Kind) {
      case 'D':
        T.Doc.MouseDown(mbLeft, TMVShiftState(E.Shift | ssLeft), X, Y);
        break;
      case 'M':
        T.Doc.MouseMove(TMVShiftState(E.Shift | ssLeft), X, Y);
        break;
      case 'U':
        T.Doc.MouseUp(mbLeft, E.Shift, X, Y);
        break;
      case 'R':
        T.Doc.MouseDown(mbRight, TMVShiftState(E.Shift | ssRight), X, Y);
        T.Doc.MouseUp(mbRight, E.Shift, X, Y);
        break;
      }
    }
  }
  TSelectDocument T;
};

// All cases run on one formatted document. Result is the normalized selection, so dragging from 40
// to 10 gives the same text as from 10 to 40. X goes to the nearest character boundary: 40 / 7 =
// 5.7 gives offset 7, 38 / 7 = 5.4 gives 6 and 17 / 7 = 2.4 gives 3. In word mode 10 to 38 runs
// from offset 2 in "abc" to 6 in "def" and widens to 1 and 8.
TEST_F(MouseSelection, Sequences) {
  struct {
    const char* What;
    TMVSelectionMode Mode;
    bool DragAllowed;
    std::vector<TMouseEvent> Events;
    const char* Result;
    int32_t DragRequests;
  } const Cases[] = {
      {"characters", mvsmChar, false, {{'D', 10, 0, 0}, {'M', 40, 0, 0}, {'U', 40, 0, 0}}, "0:2-0:7", 0},
      {"characters from right to left", mvsmChar, false,
       {{'D', 40, 0, 0}, {'M', 10, 0, 0}, {'U', 10, 0, 0}}, "0:2-0:7", 0},
      {"words: into the next word takes both whole", mvsmWord, false,
       {{'D', 10, 0, 0}, {'M', 38, 0, 0}, {'U', 38, 0, 0}}, "0:1-0:8", 0},
      {"words: from right to left", mvsmWord, false,
       {{'D', 38, 0, 0}, {'M', 10, 0, 0}, {'U', 10, 0, 0}}, "0:1-0:8", 0},
      {"words: back into the first word, by characters again", mvsmWord, false,
       {{'D', 10, 0, 0}, {'M', 38, 0, 0}, {'M', 17, 0, 0}, {'U', 17, 0, 0}}, "0:2-0:3", 0},
      {"words: inside the first word, by characters", mvsmWord, false,
       {{'D', 10, 0, 0}, {'M', 17, 0, 0}, {'U', 17, 0, 0}}, "0:2-0:3", 0},
      {"paragraphs", mvsmParagraph, false, {{'D', 10, 0, 0}, {'M', 10, 1, 0}, {'U', 10, 1, 0}}, "0:1-1:8", 0},
      {"lines from the left margin", mvsmChar, false,
       {{'D', -5, 0, 0}, {'M', -5, 1, 0}, {'U', -5, 1, 0}}, "0:1-1:8", 0},
      {"a press in the margin selects its line", mvsmWord, false, {{'D', -5, 1, 0}, {'U', -5, 1, 0}}, "1:1-1:8", 0},
      {"shift+click extends from the anchor", mvsmChar, false,
       {{'D', 10, 0, 0}, {'M', 24, 0, 0}, {'U', 24, 0, 0}, {'D', 40, 0, ssShift}, {'U', 40, 0, ssShift}}, "0:2-0:7",
       0},
      {"shift+click without a selection starts anew", mvsmChar, false,
       {{'D', 40, 0, ssShift}, {'U', 40, 0, ssShift}}, "0:7-0:7", 0},
      {"a press inside the selection asks for a drag", mvsmChar, true,
       {{'D', 10, 0, 0}, {'M', 40, 0, 0}, {'U', 40, 0, 0}, {'D', 24, 0, 0}}, "0:2-0:7", 1},
      {"without dragging it starts a new selection", mvsmChar, false,
       {{'D', 10, 0, 0}, {'M', 40, 0, 0}, {'U', 40, 0, 0}, {'D', 24, 0, 0}, {'U', 24, 0, 0}}, "0:4-0:4", 0},
      {"a right click inside the selection keeps it", mvsmChar, false,
       {{'D', 10, 0, 0}, {'M', 40, 0, 0}, {'U', 40, 0, 0}, {'R', 24, 0, 0}}, "0:2-0:7", 0},
      {"a right click outside collapses it there", mvsmChar, false,
       {{'D', 10, 0, 0}, {'M', 40, 0, 0}, {'U', 40, 0, 0}, {'R', 60, 0, 0}}, "0:10-0:10", 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Doc.Deselect(nullptr, false);
    // The drag case ends on a press with no release, so its request flag may still be set; left
    // alone, it would carry over into the next case.
    T.Doc.SetState(T.Doc.State() & ~mvstDragRequested);
    T.Doc.DragRequests = 0;
    T.Doc.DragAllowed = C.DragAllowed;
    T.Sheet.SetSelectionMode(C.Mode);
    Run(C.Events);
    EXPECT_EQ(ItemBounds(T.Doc), C.Result);
    EXPECT_EQ(T.Doc.DragRequests, C.DragRequests);
    // Holds for the drag case too, despite its unreleased press: a press that asks for a drag must
    // not start selecting.
    EXPECT_EQ(T.Doc.State() & mvstSelecting, 0u);
  }
}

// A move whose shift state lacks ssLeft means the button is already up. It ends selecting and
// drops SelectingInfo, and its own position is ignored: x 40 would be offset 7, yet the selection
// stays collapsed at offset 2.
TEST_F(MouseSelection, MovesWithoutTheButtonEndTheSelection) {
  T.Sheet.SetSelectionMode(mvsmWord);
  Run({{'D', 10, 0, 0}});
  ASSERT_NE(T.Doc.Interaction().SelectingInfo, nullptr);
  T.Doc.MouseMove(0, Margin + 40, T.YOf(0));
  EXPECT_EQ(T.Doc.State() & mvstSelecting, 0u);
  EXPECT_EQ(T.Doc.Interaction().SelectingInfo, nullptr);
  EXPECT_EQ(ItemBounds(T.Doc), "0:2-0:2");
}

// X 30 is 30 / 7 = 4.3 characters in, which is offset 5, the start of "def"; its three characters
// end at offset 8. DblClick comes after a full press and release, and it both selects the word and
// passes it to OnMVDblClick.
TEST_F(MouseSelection, DoubleClickSelectsTheWord) {
  // Adds to the options from SetUp; setting this one alone would drop mvoAllowSelection.
  T.Doc.SetOptions(T.Doc.GetOptions() + TMVOptions{mvoDblClickSelectsWord});
  std::vector<std::string> Words;
  T.Doc.Interaction().OnMVDblClick = [&](TCustomMVFormattedData&, const std::string& Word,
                                         int32_t) { Words.push_back(Word); };
  Run({{'D', 30, 0, 0}, {'U', 30, 0, 0}});
  T.Doc.DblClick(Margin + 30, T.YOf(0));
  EXPECT_EQ(ItemBounds(T.Doc), "0:5-0:8");
  EXPECT_EQ(Words, std::vector<std::string>{"def"});
  // The press of the double click starts no new selection.
  Run({{'D', 10, 0, ssDouble}, {'U', 10, 0, 0}});
  EXPECT_EQ(ItemBounds(T.Doc), "0:5-0:8");
  // An ordinary press must start a selection again, so the effect of ssDouble may not outlast its
  // own click.
  Run({{'D', 10, 0, 0}, {'U', 10, 0, 0}});
  EXPECT_EQ(ItemBounds(T.Doc), "0:2-0:2");
}

// The handlers append to one list, so the order across event kinds is checked too: the right click
// arrives after its button's down and up. The strings show the button as a number, 0 for mbLeft
// and 1 for mbRight. A press that hits no item reports item -1.
TEST_F(MouseSelection, ClickEventsNameTheItemAndWord) {
  std::vector<std::string> Events;
  T.Doc.Interaction().OnMVMouseDown = [&](TCustomMVFormattedData&, int32_t Button, TMVShiftState,
                                          int32_t ItemNo, int32_t, int32_t) {
    Events.push_back("down " + std::to_string(Button) + " item " + std::to_string(ItemNo));
  };
  T.Doc.Interaction().OnMVMouseUp = [&](TCustomMVFormattedData&, int32_t Button, TMVShiftState,
                                        int32_t ItemNo, int32_t, int32_t) {
    Events.push_back("up " + std::to_string(Button) + " item " + std::to_string(ItemNo));
  };
  T.Doc.Interaction().OnMVRightClick = [&](TCustomMVFormattedData&, const std::string& Word,
                                           int32_t StyleNo, int32_t, int32_t) {
    Events.push_back("right click " + Word + " " + std::to_string(StyleNo));
  };
  Run({{'R', 30, 0, 0}, {'D', 10, 1, 0}, {'U', 10, 1, 0}});
  T.Doc.MouseDown(mbLeft, ssLeft, 300, 100);  // below the text
  T.Doc.MouseUp(mbLeft, 0, 300, 100);
  EXPECT_EQ(Events, (std::vector<std::string>{"down 1 item 0", "up 1 item 0", "right click def 0", "down 0 item 1",
                                              "up 0 item 1", "down 0 item -1", "up 0 item -1"}));
}

// The caret stands before the character at Offs, at Margin + (Offs - 1) * 7. Offset 12 of the
// 11-character item is 7 + 77 = 84, the end of its text. Top and height come from the draw item of
// that line.
TEST_F(MouseSelection, DropCaretFollowsTheMouse) {
  // Without this GetDragDropCaretInfo returns null and there is no caret record to fill.
  T.Doc.HasCaret = true;
  struct {
    int32_t ItemNo, Offs, X, DrawNo;
  } const Cases[] = {
      {0, 1, Margin, 0},
      {0, 4, Margin + 3 * CharWidth, 0},
      {0, 12, Margin + 11 * CharWidth, 0},
      {1, 8, Margin + 7 * CharWidth, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.ItemNo << ":" << C.Offs);
    T.Doc.SetDragDropCaretPos(C.ItemNo, C.Offs);
    EXPECT_EQ(T.Doc.Caret.MVData, &T.Doc);
    EXPECT_EQ(T.Doc.Caret.X, C.X);
    EXPECT_EQ(T.Doc.Caret.Y, T.Doc.DrawItems[C.DrawNo]->Top);
    EXPECT_EQ(T.Doc.Caret.Height, T.Doc.DrawItems[C.DrawNo]->Height);
  }
  // 24 pixels into the text is 3.4 characters, which rounds to 3. That is offset 4, and the caret
  // snaps to 7 + 21 = 28 instead of staying at the mouse's 31.
  T.Doc.MoveDragDropCaret(Margin + 24, T.YOf(1));
  EXPECT_EQ(T.Doc.Caret.ItemNo, 1);
  EXPECT_EQ(T.Doc.Caret.Offs, 4);
  EXPECT_EQ(T.Doc.Caret.X, Margin + 3 * CharWidth);
}

// Plays a whole drag through the settable answers of TRecordingData. Each case starts from 0:2-0:7
// with the cursor 24 pixels into the text, at offset 4. When nothing is dropped, or dragging can't
// begin, the selection collapses there; a move or a copy keeps it.
TEST_F(MouseSelection, DraggingTheSelection) {
  struct {
    const char* What;
    bool DropSource;
    int32_t Effect;
    bool DropSideMoves;
    // What DoneDragging is told: true for a move (effect 2) that the drop side didn't carry out
    // itself, so that the source isn't deleted twice. It stays empty when InitDragging returns
    // false. The recording override deletes nothing, which is why the selection survives the moved
    // case.
    std::vector<bool> Done;
    const char* Result;
  } const Cases[] = {
      {"nothing dropped: a click at the cursor", true, 0, false, {false}, "0:4-0:4"},
      {"moved: the source is deleted by the view", true, 2, false, {true}, "0:2-0:7"},
      {"moved by the drop side itself", true, 2, true, {false}, "0:2-0:7"},
      {"copied", true, 1, false, {false}, "0:2-0:7"},
      {"no drop source: a click at the cursor", false, 0, false, {}, "0:4-0:4"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Doc.SetSelectionItemBounds(0, 2, 0, 7);
    T.Doc.Done.clear();
    T.Doc.HasDropSource = C.DropSource;
    T.Doc.DropEffect = C.Effect;
    T.Doc.DropSideMoves = C.DropSideMoves;
    T.Doc.CursorX = Margin + 24;
    T.Doc.CursorY = T.YOf(0);
    // StartDragging is called directly, so the request flag is set by hand in place of a press
    // inside the selection.
    T.Doc.SetState(T.Doc.State() | mvstDragRequested);
    T.Doc.StartDragging();
    EXPECT_EQ(T.Doc.Done, C.Done);
    EXPECT_EQ(ItemBounds(T.Doc), C.Result);
    // The document is reused, so a leftover flag would carry into the next drag.
    EXPECT_EQ(T.Doc.State() & (mvstDragRequested | mvstDragMoveSource | mvstDragNothingDropped), 0u);
  }
}

// "see link and other" on one line; "link" and "other" are hyperlinks 0 and 1, shown to the
// view as 10 and 11.
class Hyperlinks : public ::testing::Test {
protected:
  // The four items share a line and these tests use x without a margin, so an item's range is its
  // characters times 7: "see " takes 4 * 7 = 28 and "link" runs from 28 to 56. FirstJumpNo shifts
  // the document's own ids 0 and 1, so OnJump gets 10 and 11.
  void SetUp() override {
    const int32_t Jump = T.AddJumpStyle();
    T.Add("see ");
    T.Add("link", Jump, -1);   // 28..56
    T.Add(" and ", 0, -1);     // 56..91
    T.Add("other", Jump, -1);  // 91..126
    T.Doc.FirstJumpNo = 10;
    T.Doc.Interaction().OnJump = [this](TCustomMVFormattedData&, int32_t Id) {
      Jumps.push_back(Id);
    };
    T.FormatFor(300);
    ASSERT_EQ(T.Doc.Jumps.Count(), 2);
  }
  TSelectDocument T;
  std::vector<int32_t> Jumps;
};

// A jump needs the press and the release over the same hyperlink and no text selected in between.
// The two cases with a move differ in MoveShift: with ssLeft the move from 30 to 40 drags over
// part of "link" and cancels the jump, while the move to 70 without a button selects nothing, so
// coming back to 50 still jumps.
TEST_F(Hyperlinks, PressAndReleaseOverTheSameOneJumps) {
  struct {
    const char* What;
    int32_t Down, Move, Up;  // Move -1: none
    TMVShiftState MoveShift;
    std::vector<int32_t> Jumps;
  } const Cases[] = {
      {"down and up over the same hyperlink", 30, -1, 50, 0, {10}},
      {"the other hyperlink", 100, -1, 120, 0, {11}},
      {"down over one, up over the other", 30, -1, 100, 0, {}},
      {"down over a hyperlink, up beside it", 30, -1, 70, 0, {}},
      {"text selected before the release", 30, 40, 45, ssLeft, {}},
      {"away and back before the release", 30, 70, 50, 0, {10}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Jumps.clear();
    // The case that drags leaves text selected, which must not affect the next press.
    T.Doc.Deselect(nullptr, false);
    T.Doc.MouseDown(mbLeft, ssLeft, C.Down, 1);
    if (C.Move >= 0)
      T.Doc.MouseMove(C.MoveShift, C.Move, 1);
    T.Doc.MouseUp(mbLeft, 0, C.Up, 1);
    EXPECT_EQ(Jumps, C.Jumps);
  }
  // Goes from the view's numbers back to items: 10 and 11 are items 1 and 3, since plain text
  // takes item numbers too. 0 lies below FirstJumpNo and gives -1.
  EXPECT_EQ(T.Doc.GetJumpItemNo(10), 1);
  EXPECT_EQ(T.Doc.GetJumpItemNo(11), 3);
  EXPECT_EQ(T.Doc.GetJumpItemNo(0), -1);

  // Followed without the mouse (the Enter key on a focused hyperlink): plain text does not jump.
  Jumps.clear();
  T.Doc.GetItem(3)->ExecuteHyperlink(&T.Doc);
  T.Doc.GetItem(0)->ExecuteHyperlink(&T.Doc);
  EXPECT_EQ(Jumps, std::vector<int32_t>{11});
}

// Focused is an item number, not a hyperlink id. The order of the cases matters: the click at 10,
// on plain text, follows one that focused item 3, so it also shows that such a click clears the
// focus. The last case starts from -1 and must leave it so.
TEST_F(Hyperlinks, AClickFocusesAHyperlinkWhenTheViewSaysSo) {
  struct {
    bool FocusOnClick;
    int32_t X;
    int32_t Focused;
  } const Cases[] = {{true, 30, 1}, {true, 100, 3}, {true, 10, -1}, {false, 30, -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.FocusOnClick << " " << C.X);
    T.Doc.FocusOnClick = C.FocusOnClick;
    T.Doc.Deselect(nullptr, false);
    T.Doc.MouseDown(mbLeft, ssLeft, C.X, 1);
    T.Doc.MouseUp(mbLeft, 0, C.X, 1);
    EXPECT_EQ(T.Doc.FocusedItemNo, C.Focused);
  }
}

// The view is told when the hyperlink under the mouse changes, not on each move. Of the five
// points, 30 and 40 are both in "link" and give one 10, 100 gives 11, 70 is plain text and gives
// -1, and 10 is plain text again, so it adds nothing.
TEST_F(Hyperlinks, HoverReportsTheHyperlinkUnderTheMouse) {
  for (const int32_t X : {30, 40, 100, 70, 10})
    T.Doc.MouseMove(0, X, 1);
  EXPECT_EQ(T.Doc.Hovered, (std::vector<int32_t>{10, 11, -1}));
  T.Doc.MouseMove(0, 30, 1);
  EXPECT_EQ(T.Doc.LastCursor, T.Doc.Jumps[0]->Cursor);
  EXPECT_EQ(T.Doc.Interaction().HoverMVData, &T.Doc);
  // The interaction state keeps the document's own id, 0, while the view was told 10.
  EXPECT_EQ(T.Doc.Interaction().HoverJumpId, 0);
}

// At 5 * 7 = 35 pixels the 9 characters, 63 pixels wide, break at the space into two draw items.
// Each piece has its own entry in Jumps, but both carry Id 0. Moving from one piece to the other
// is therefore no new hover, and a press on the first line with a release on the second still
// jumps.
TEST(HyperlinkOverTwoLines, BothPiecesAreOneHyperlink) {
  TSelectDocument T;
  const int32_t Jump = T.AddJumpStyle();
  T.Add("aaaa bbbb", Jump);
  std::vector<int32_t> Jumps;
  T.Doc.Interaction().OnJump = [&](TCustomMVFormattedData&, int32_t Id) { Jumps.push_back(Id); };
  T.FormatFor(5 * CharWidth);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
  ASSERT_EQ(T.Doc.Jumps.Count(), 2);
  EXPECT_EQ(T.Doc.Jumps[0]->Id, 0);
  EXPECT_EQ(T.Doc.Jumps[1]->Id, 0);
  T.Doc.MouseMove(0, 3, T.YOf(0));
  T.Doc.MouseMove(0, 3, T.YOf(1));
  EXPECT_EQ(T.Doc.Hovered, std::vector<int32_t>{0});
  T.Doc.MouseDown(mbLeft, ssLeft, 3, T.YOf(0));
  T.Doc.MouseUp(mbLeft, 0, 3, T.YOf(1));
  EXPECT_EQ(Jumps, std::vector<int32_t>{0});
}

// Ten one-line paragraphs 12 pixels apart with raising checkpoints on items 0 and 5; the view
// is two lines high.
TEST(Checkpoints, ReportedAsTheViewScrolls) {
  // Scroll positions are in pixels. With cpeWhenVisible, 0 shows item 0, 24 shows no raising
  // checkpoint and reports nil, 60 has item 5 at the top, and 70 has passed it. With
  // cpeAsSectionStart the last raising checkpoint above stays current: at 24 that is still "first"
  // and at 200 still "sixth", so neither is reported twice.
  struct {
    TMVCPEventKind Kind;
    std::vector<int32_t> Scrolls;
    std::vector<std::string> Reports;
  } const Cases[] = {
      {cpeWhenVisible, {0, 24, 60, 70}, {"first", "nil", "sixth", "nil"}},
      {cpeAsSectionStart, {0, 24, 60, 200}, {"first", "sixth"}},
      {cpeNone, {0, 60}, {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    // A new document for each case, so that what one case reported last can't hold back a report
    // in the next.
    TSelectDocument T;
    for (int32_t I = 0; I < 10; ++I)
      T.Add("p" + std::to_string(I));
    T.Doc.AddCheckpointToItem(0, int32_t(0), "first", true);
    // Item 3 lies at 3 * 12 = 36, in view at scroll 24, yet the report expected there is nil: a
    // checkpoint added with false is passed over.
    T.Doc.AddCheckpointToItem(3, int32_t(0), "silent", false);
    T.Doc.AddCheckpointToItem(5, int32_t(0), "sixth", true);
    T.Doc.ClientHeight = 24;
    T.FormatFor(100);
    // 5 lines * 12 pixels; the scroll positions in the cases rely on it.
    ASSERT_EQ(T.Doc.DrawItems[5]->Top, 60);
    std::vector<std::string> Reports;
    T.Doc.Interaction().CPEventKind = C.Kind;
    T.Doc.Interaction().OnCheckpointVisible = [&](TCustomMVFormattedData&, TMVCPInfo* Checkpoint) {
      Reports.push_back(Checkpoint != nullptr ? Checkpoint->Name : "nil");
    };
    for (const int32_t Scroll : C.Scrolls) {
      T.Doc.VScrollPos = Scroll;
      T.Doc.CheckCheckpointsVisibility();
    }
    EXPECT_EQ(Reports, C.Reports);
  }
}

// A checkpoint's y comes from formatting, so asking for it earlier raises. Nil is tried while the
// document is still unformatted and gets its own message, so the parameter has to be checked
// first.
TEST(Checkpoints, YOfACheckpoint) {
  TSelectDocument T;
  T.Add("a");
  T.Add("b");
  T.Doc.AddCheckpointToItem(1, int32_t(0), "b", false);
  const TMVCPInfo* Checkpoint = T.Doc.GetItemCheckpoint(1);
  ASSERT_NE(Checkpoint, nullptr);
  try {
    T.Doc.GetCheckpointY(Checkpoint);
    FAIL() << "no exception";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "Marrowlet must be formatted for this operation");
  }
  try {
    T.Doc.GetCheckpointY(nullptr);
    FAIL() << "no exception";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), "Parameter can't be NIL");
  }
  // Added after the last item, this checkpoint belongs to no item and stays pending; its y is the
  // bottom of the document.
  T.Doc.AddCheckpoint("end", false, int32_t(0));
  T.FormatFor(100);
  EXPECT_EQ(T.Doc.GetCheckpointY(Checkpoint), T.Doc.DrawItems[1]->Top);
  EXPECT_EQ(T.Doc.GetCheckpointY(T.Doc.PendingCheckpoint()), T.Doc.DocumentHeight);
}

}  // namespace

namespace {

// The points at which DrawXor was called. The callback is a plain function that can't capture a
// test's locals, so the list lives here and the test has to clear it first.
std::vector<std::pair<int32_t, int32_t>> XorDrawn;
void DrawXor(TCustomMVItemInfo&, TCustomMVFormattedData&, uint8_t, int32_t X, int32_t Y) { XorDrawn.emplace_back(X, Y); }
// Gives a second function to pass when unassigning, one that differs from the stored callback.
void OtherXor(TCustomMVItemInfo&, TCustomMVFormattedData&, uint8_t, int32_t, int32_t) {}

// The overlay follows the mouse: each move erases it at the old point and draws it at the new.
TEST_F(MouseSelection, XorOverlayFollowsTheMouse) {
  XorDrawn.clear();
  T.Doc.AssignXorDrawing(DrawXor, T.Doc.GetItem(0));
  EXPECT_TRUE(T.Doc.UsesXorDrawing(DrawXor));
  EXPECT_EQ(T.Doc.MouseMove(0, 10, 5), 1);
  EXPECT_EQ(T.Doc.MouseMove(0, 20, 6), 1);
  T.Doc.UnassignXorDrawing(OtherXor, nullptr);  // not the stored callback: nothing happens
  EXPECT_EQ(T.Doc.Interaction().XorDrawingShown, 1);
  T.Doc.UnassignXorDrawing(DrawXor, T.Doc.GetItem(0));
  // Drawing twice by xor at one point restores it, so erasing is one more call at the old point.
  // The first move draws at 10,5; the second draws there again and then at 20,6; unassigning draws
  // at 20,6 again. That makes four entries, and the move after it adds none.
  EXPECT_EQ(XorDrawn, (std::vector<std::pair<int32_t, int32_t>>{{10, 5}, {10, 5}, {20, 6}, {20, 6}}));
  EXPECT_EQ(T.Doc.Interaction().XorDrawingShown, 0);
  EXPECT_EQ(T.Doc.MouseMove(0, 30, 6), 0);
  EXPECT_EQ(XorDrawn.size(), 4u);
}

}  // namespace
