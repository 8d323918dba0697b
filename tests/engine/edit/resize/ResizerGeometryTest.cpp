// The resizer's geometry without a widget: where the handles are, what a point hits and the
// rectangle a drag of each kind of handle gives.
#include <gtest/gtest.h>

#include <memory>

#include "engine/edit/ItemResizer.h"
#include "engine/model/PictureItem.h"
#include "platform/pictures/Bitmap.h"

namespace {

// A 40 x 30 picture with a pixel of spacing: its draw item is 42 x 32 at (100, 50).
struct TGeometry {
  TMVGraphicItemInfo Item{nullptr, std::make_unique<TBitmap>(40, 30), mvvaBaseline};
  TMVDrawLineInfo DrawItem{100, 50, 42, 32, 0, 1};
  TMVItemResizer Resizer{DrawItem, 0, Item};
};

TEST(ResizerGeometry, HandlesMoveOutwardOnSmallItems) {
  struct TCase {
    int32_t Width, Height;
    uint8_t Outside;
    TPoint TopLeft, BottomRight;
  };
  const TCase Cases[] = {
      {42, 32, 0, {3, 3}, {39, 29}},    // inside
      {42, 32, 1, {-3, -3}, {45, 35}},  // the item asks for outside handles
      {42, 32, 2, {0, 0}, {42, 32}},    // on the edges
      {10, 32, 0, {-3, -3}, {13, 35}},  // too narrow for inside handles
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Width * 10 + C.Outside);
    TGeometry G;
    G.Resizer.ItemWidth = C.Width;
    G.Resizer.ItemHeight = C.Height;
    G.Resizer.HandlesOutside = C.Outside;
    EXPECT_EQ(G.Resizer.HandlePos(mvrhTopLeft), C.TopLeft);
    EXPECT_EQ(G.Resizer.HandlePos(mvrhBottomRight), C.BottomRight);
  }
}

TEST(ResizerGeometry, HitTestTakesThreePixelsAroundAHandle) {
  struct TCase {
    int32_t X, Y;
    bool Hit;
  };
  // The top-left handle is at (103, 53), the right middle one at (139, 66); scrolled by (5, 10).
  const TCase Cases[] = {{98, 43, true}, {101, 46, true}, {102, 43, false}, {98, 47, false}, {134, 56, true}};
  TGeometry G;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.X * 1000 + C.Y);
    TMVResizeHandle Handle = mvrhLeft;
    EXPECT_EQ(G.Resizer.HitTest(C.X, C.Y, Handle, 5, 10), C.Hit);
  }
  TMVResizeHandle Handle = mvrhTopLeft;
  ASSERT_TRUE(G.Resizer.HitTest(134, 56, Handle, 5, 10));
  EXPECT_EQ(Handle, mvrhRight);
  EXPECT_EQ(TMVItemResizer::GetHandleCursor(Handle), mvx::CursorSizeWE);
}

TEST(ResizerGeometry, DragGivesTheNewRectangle) {
  struct TCase {
    const char* Name;
    TPoint From, To;
    TMVShiftState Shift;
    TRect Expected;
  };
  // The ratio kept is that of the picture (40 x 30), the spacing added to it.
  const TCase Cases[] = {
      {"right middle", {139, 66}, {149, 66}, 0, {0, 0, 52, 32}},
      {"right middle with Ctrl: both sides", {139, 66}, {149, 66}, ssCtrl, {-10, 0, 52, 32}},
      {"left middle past the right edge", {103, 66}, {200, 66}, 0, {40, 0, 42, 32}},
      {"bottom-right corner keeps the ratio", {139, 79}, {159, 79}, 0, {0, 0, 62, 47}},
      {"bottom middle with Shift keeps the ratio", {121, 79}, {121, 94}, ssShift, {0, 0, 62, 47}},
      {"top-left corner grows up and left", {103, 53}, {93, 43}, 0, {-13, -10, 42, 32}},
      {"a corner dropped where it was taken", {103, 53}, {103, 53}, 0, {0, 0, 42, 32}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGeometry G;
    ASSERT_TRUE(G.Resizer.StartDrag(C.From.X, C.From.Y, 0, 0));
    G.Resizer.DragTo(C.Shift, C.To.X, C.To.Y, 0, 0);
    EXPECT_EQ(G.Resizer.NewRect, C.Expected);
    G.Resizer.EndDrag();
    EXPECT_EQ(G.Resizer.ItemWidth, C.Expected.Right - C.Expected.Left);
    EXPECT_EQ(G.Resizer.ItemHeight, C.Expected.Bottom - C.Expected.Top);
  }
}

TEST(ResizerGeometry, CancelledDragKeepsTheSize) {
  TGeometry G;
  ASSERT_TRUE(G.Resizer.StartDrag(139, 79, 0, 0));
  G.Resizer.DragTo(0, 180, 100, 0, 0);
  G.Resizer.CancelDrag();
  EXPECT_FALSE(G.Resizer.Dragging);
  G.Resizer.EndDrag();
  EXPECT_EQ(G.Resizer.ItemWidth, 42);
  EXPECT_EQ(G.Resizer.ItemHeight, 32);
  EXPECT_FALSE(G.Resizer.StartDrag(120, 66, 0, 0));  // the middle of the item is no handle
}

}  // namespace
