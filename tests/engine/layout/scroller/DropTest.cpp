// Drops on a view: the scroller takes a drag only in a format its descendant accepts and where
// a drop is possible, answers the effect it chooses among the ones offered, and hands the drop
// to OleDrop; headless through the control's operations and on a real widget through Qt's drag
// events.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "StripeScroller.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"

namespace {

// Takes plain text dropped in the top 50 pixels: moved when the source lets it, else copied.
class TDropScroller : public mvx::test::TStripeScroller {
public:
  bool OleCanAcceptFormat(const std::string& Format) override { return Format == "text/plain"; }
  bool OleDragEnter(int32_t, int32_t Y) override { return Y < 50; }
  bool OleDragOver(int32_t, int32_t Y) override { return Y < 50; }
  // Answers both effects whatever the source allows. The cases below expect this to be cut down to
  // the source's own: a source that offers only a copy gets copy back on entering.
  uint32_t DoOleDragEnter(const TDragData&, TShiftState, TPoint, uint32_t) override {
    return DROPEFFECT_MOVE | DROPEFFECT_COPY;
  }
  // Settles on one effect, move before copy, so an offer of both is answered with move alone.
  uint32_t DoOleDragOver(TShiftState, TPoint, uint32_t Effects) override {
    return (Effects & DROPEFFECT_MOVE) != 0 ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  }
  void OleDragLeave() override { ++Left; }
  // Keeps the text and the point, which lets a test see that the drop arrived and where. The
  // effect returned follows CanMove, not the effects passed in.
  uint32_t OleDrop(const TDragData& Data, bool CanMove, TShiftState, TPoint Point, uint32_t) override {
    Dropped.push_back(Data.Data("text/plain"));
    DroppedAt = Point;
    return CanMove ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  }
  void ReleaseOleDropTarget() override { ++Released; }

  std::vector<std::string> Dropped;
  TPoint DroppedAt;
  int Left = 0;
  int Released = 0;
};

// One scroller goes through each case as a whole drag: enter, over a place that is too low, over
// the case's own place, drop. The stop in between shows that a refused position does not end the
// drag.
TEST(ScrollerDrop, TheViewTakesOnlyWhatItAcceptsWhereItCanBeDropped) {
  TDropScroller Scroller;
  THeadlessHost Host(Scroller, 200, 100);
  TMemoryDragData Text, Html;
  Text.SetData("text/plain", "dropped words");
  Html.SetData("text/html", "<b>x</b>");
  const uint32_t Both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  struct Case {
    const char* Name;
    const TDragData* Data;
    int32_t EnterY, OverY;
    uint32_t Effects;
    uint32_t Entered, Over, Dropped;  // the effects answered
  };
  // In the third case the format is fine but 80 is not below 50, so entering answers none; moving
  // up to 20 then answers move, so a refused entry can still become a drop. In the fourth the
  // place is fine throughout and the HTML format alone rules it out.
  const Case Cases[] = {
      {"text where it can go", &Text, 10, 20, Both, Both, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
      {"a copy only", &Text, 10, 20, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY},
      {"entering too low", &Text, 80, 20, Both, DROPEFFECT_NONE, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
      {"a format it does not take", &Html, 10, 20, Both, DROPEFFECT_NONE, DROPEFFECT_NONE, DROPEFFECT_NONE},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The scroller is shared by the cases, so the last case's drop has to go before this one's are
    // counted.
    Scroller.Dropped.clear();
    EXPECT_EQ(Scroller.DragEnter(*C.Data, 0, TPoint{5, C.EnterY}, C.Effects), C.Entered);
    EXPECT_EQ(Scroller.DragOver(0, TPoint{5, 70}, C.Effects), DROPEFFECT_NONE);  // too low here
    EXPECT_EQ(Scroller.DragOver(0, TPoint{5, C.OverY}, C.Effects), C.Over);
    EXPECT_EQ(Scroller.Drop(*C.Data, 0, TPoint{5, C.OverY}, C.Effects), C.Dropped);
    // A refused drop must not reach OleDrop at all, and one that is taken must reach it exactly
    // once.
    EXPECT_EQ(Scroller.Dropped.size(), C.Dropped != DROPEFFECT_NONE ? 1u : 0u);
  }
  // After the drag left, a drop is not taken.
  Scroller.DragEnter(Text, 0, TPoint{5, 10}, Both);
  Scroller.DragLeave();
  // Four drags ended in a drop above without adding to this count, so a drop, taken or not, does
  // not also report a leave.
  EXPECT_EQ(Scroller.Left, 1);
  EXPECT_EQ(Scroller.Drop(Text, 0, TPoint{5, 10}, Both), DROPEFFECT_NONE);
  // Losing the host ends the scroller's time as a drop target, and that is reported once.
  Scroller.DetachHost();
  EXPECT_EQ(Scroller.Released, 1);
}

TEST(ScrollerDrop, QtsDragEventsReachTheViewInClientCoordinates) {
  TDropScroller Scroller;
  Scroller.SetBounds(0, 0, 240, 160);
  TQtControlHost Host(Scroller);
  Host.Widget().show();
  QWidget& Viewport = Host.Viewport();
  QMimeData Data;
  Data.setText("from elsewhere");
  const QPoint At(30, 20);
  QDragEnterEvent Enter(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Viewport, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  // The position 90 is past the limit of 50, so this move stays unaccepted although the drag was
  // let in at 20.
  QDragMoveEvent Low(QPoint(30, 90), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Viewport, &Low);
  EXPECT_FALSE(Low.isAccepted());
  // Back at a good place the drag is taken again. Only a copy is offered here, so the action is
  // copy; the drop below offers both and ends as a move.
  QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Viewport, &Move);
  EXPECT_TRUE(Move.isAccepted());
  EXPECT_EQ(Move.dropAction(), Qt::CopyAction);
  QDropEvent Dropped(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Viewport, &Dropped);
  EXPECT_TRUE(Dropped.isAccepted());
  EXPECT_EQ(Dropped.dropAction(), Qt::MoveAction);
  EXPECT_EQ(Scroller.Dropped, std::vector<std::string>{"from elsewhere"});
  // The events are sent to the viewport, and the point must come out as it went in, with no offset
  // added on the way.
  EXPECT_EQ(Scroller.DroppedAt.X, 30);
  EXPECT_EQ(Scroller.DroppedAt.Y, 20);
}

}  // namespace
