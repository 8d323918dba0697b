/*
 * Places, draws and hit-tests eight handles around a draw item and turns a mouse drag into a new
 * size. StartDrag notes the handle and where it was gripped, DragTo works out NewRect afresh for
 * each pointer position, and DrawDragRect shows it. EndDrag takes the result over into ItemWidth
 * and ItemHeight unless CancelDrag came first. The document is not changed here, so the caller
 * applies the size. Mouse points are in client coordinates, and the scroll offsets passed with
 * them convert them to the layout's. The draw item and the item are borrowed and must still exist
 * at each call.
 */
#include "engine/edit/ItemResizer.h"

#include <cmath>

#include "engine/model/ItemInfo.h"
#include "platform/graphics/Canvas.h"

namespace {
bool GKeepRatioOnCorners = true;

// This relies on the enum listing the four corners first.
bool IsCorner(TMVResizeHandle Handle) { return Handle <= mvrhBottomLeft; }

// -1 for the handles on the left (top) edge, 1 for those on the right (bottom), 0 in between.
int32_t SideX(TMVResizeHandle Handle) {
  switch (Handle) {
  case mvrhTopLeft:
  case mvrhBottomLeft:
  case mvrhLeft:
    return -1;
  case mvrhTopRight:
  case mvrhBottomRight:
  case mvrhRight:
    return 1;
  default:
    return 0;
  }
}

int32_t SideY(TMVResizeHandle Handle) {
  switch (Handle) {
  case mvrhTopLeft:
  case mvrhTopRight:
  case mvrhTop:
    return -1;
  case mvrhBottomRight:
  case mvrhBottomLeft:
  case mvrhBottom:
    return 1;
  default:
    return 0;
  }
}

void SetHandlePens(TCanvas& Canvas, TPenMode Mode) {
  Canvas.Pen().SetMode(Mode);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetColor(clBlack);
}

// One handle: a copied frame, then two inverted frames inside it.
void DrawHandle(TCanvas& Canvas, int32_t X, int32_t Y) {
  SetHandlePens(Canvas, pmCopy);
  Canvas.Rectangle(X - 3, Y - 3, X + 3, Y + 3);
  // Inverted frames inside the black one let a handle show on dark pictures as well as on light
  // ones.
  SetHandlePens(Canvas, pmNot);
  Canvas.Rectangle(X - 2, Y - 2, X + 2, Y + 2);
  Canvas.Rectangle(X - 1, Y - 1, X + 1, Y + 1);
}
}  // namespace

namespace mvx {
bool KeepRatioOnCorners() { return GKeepRatioOnCorners; }
void SetKeepRatioOnCorners(bool Value) { GKeepRatioOnCorners = Value; }
}  // namespace mvx

TMVItemResizer::TMVItemResizer(TMVDrawLineInfo& ADrawItem, int32_t ADrawItemNo, TCustomMVItemInfo& AItem)
    : ItemWidth(ADrawItem.Width), ItemHeight(ADrawItem.Height), DrawItem(&ADrawItem), DrawItemNo(ADrawItemNo),
      ItemNo(ADrawItem.ItemNo), Item(&AItem) {}

TPoint TMVItemResizer::UnshiftedHandlePos(TMVResizeHandle H) const {
  // For an item of 100 by 60 the right handle is at (100, 30) and the bottom one at (50, 60).
  const auto Along = [](int32_t Side, int32_t Size) { return Side < 0 ? 0 : Side > 0 ? Size : Size / 2; };
  return TPoint{Along(SideX(H), ItemWidth), Along(SideY(H), ItemHeight)};
}

TPoint TMVItemResizer::HandlePos(TMVResizeHandle H) const {
  TPoint P = UnshiftedHandlePos(H);
  int32_t Shift = 0;
  // Below 12 pixels in either direction the handles go outside whatever the setting, because
  // inside they would crowd each other.
  if (ItemWidth < 12 || ItemHeight < 12 || HandlesOutside == 1)
    Shift = HandleHalf;
  else if (HandlesOutside == 0)
    Shift = -HandleHalf;
  // The middle of an edge has side 0 along that edge and so shifts only across it. Inside an item
  // of 100 by 60 the right handle moves from (100, 30) to (97, 30).
  P.X += SideX(H) * Shift;
  P.Y += SideY(H) * Shift;
  return P;
}

void TMVItemResizer::DrawHandles(TCanvas& Canvas, int32_t XShift, int32_t YShift) const {
  // With a clear brush the rectangles are mere frames and do not fill over the item.
  Canvas.Brush().SetStyle(bsClear);
  for (int32_t H = mvrhTopLeft; H <= mvrhLeft; ++H) {
    const TPoint P = HandlePos(TMVResizeHandle(H));
    DrawHandle(Canvas, DrawItem->Left + P.X - XShift, DrawItem->Top + P.Y - YShift);
  }
  // DrawHandle leaves the pen inverting, which would spoil whatever is drawn next.
  Canvas.Pen().SetMode(pmCopy);
}

bool TMVItemResizer::HitTest(int32_t X, int32_t Y, TMVResizeHandle& Hit, int32_t XShift, int32_t YShift) const {
  // Corners are tried first, so they win where handles of a small item overlap.
  for (int32_t H = mvrhTopLeft; H <= mvrhLeft; ++H) {
    const TPoint P = HandlePos(TMVResizeHandle(H));
    const int32_t HX = DrawItem->Left + P.X - XShift, HY = DrawItem->Top + P.Y - YShift;
    if (std::abs(X - HX) <= HandleHalf && std::abs(Y - HY) <= HandleHalf) {
      Hit = TMVResizeHandle(H);
      return true;
    }
  }
  return false;
}

TCursor TMVItemResizer::GetHandleCursor(TMVResizeHandle H) {
  switch (H) {
  case mvrhTopLeft:
  case mvrhBottomRight:
    return mvx::CursorSizeNWSE;
  case mvrhTopRight:
  case mvrhBottomLeft:
    return mvx::CursorSizeNESW;
  case mvrhTop:
  case mvrhBottom:
    return mvx::CursorSizeNS;
  default:
    return mvx::CursorSizeWE;
  }
}

bool TMVItemResizer::StartDrag(int32_t X, int32_t Y, int32_t XShift, int32_t YShift) {
  TMVResizeHandle Hit = mvrhTopLeft;
  if (!HitTest(X, Y, Hit, XShift, YShift))
    return false;
  Dragging = true;
  Handle = Hit;
  // The grip is measured from the unshifted point, so it takes in both the handle's shift and the
  // pointer's place on it. With the item at 50, 100 wide and unscrolled, a grip at 148 on the
  // right handle gives 148 - 50 - 100 = -2. DragTo at 148 then yields 100 again, and the edge does
  // not jump.
  const TPoint P = UnshiftedHandlePos(Hit);
  GrabOffsetX = X + XShift - DrawItem->Left - P.X;
  GrabOffsetY = Y + YShift - DrawItem->Top - P.Y;
  NewRect = TRect{0, 0, DrawItem->Width, DrawItem->Height};
  Cancelled = false;
  return true;
}

TMVItemResizer::TMovedEdges TMVItemResizer::EdgesOf(TMVResizeHandle H) {
  return TMovedEdges{SideX(H) < 0, SideY(H) < 0, SideX(H) > 0, SideY(H) > 0};
}

void TMVItemResizer::DragTo(TMVShiftState Shift, int32_t X, int32_t Y, int32_t XShift, int32_t YShift) {
  // Starting from the laid-out size each time keeps earlier moves from adding up, and lets Ctrl
  // and Shift take effect or lapse in mid-drag.
  NewRect = TRect{0, 0, DrawItem->Width, DrawItem->Height};
  const int32_t PX = X + XShift - GrabOffsetX - DrawItem->Left;
  const int32_t PY = Y + YShift - GrabOffsetY - DrawItem->Top;
  const TMovedEdges Moved = EdgesOf(Handle);
  if (Moved.Left)
    NewRect.Left = PX;
  if (Moved.Right)
    NewRect.Right = PX;
  if (Moved.Top)
    NewRect.Top = PY;
  if (Moved.Bottom)
    NewRect.Bottom = PY;
  KeepMinimumSize(Moved);
  const bool Symmetric = (Shift & ssCtrl) != 0;
  if (Symmetric)
    MirrorEdges(Moved);
  if ((Shift & ssShift) != 0 || (mvx::KeepRatioOnCorners() && IsCorner(Handle)))
    KeepRatio(Moved, Symmetric);
}

void TMVItemResizer::KeepMinimumSize(const TMovedEdges& Moved) {
  // An extent of 1 or less becomes 2 by correcting the dragged edge while the opposite one stays.
  // A right edge pulled to -5 ends up at 2.
  if (NewRect.Left >= NewRect.Right - 1) {
    if (Moved.Left)
      NewRect.Left = NewRect.Right - 2;
    if (Moved.Right)
      NewRect.Right = NewRect.Left + 2;
  }
  if (NewRect.Top >= NewRect.Bottom - 1) {
    if (Moved.Top)
      NewRect.Top = NewRect.Bottom - 2;
    if (Moved.Bottom)
      NewRect.Bottom = NewRect.Top + 2;
  }
}

void TMVItemResizer::MirrorEdges(const TMovedEdges& Moved) {
  // The opposite edge moves by the same amount the other way, which keeps the centre. With a width
  // of 100, a right edge at 120 puts the left at -20.
  const int32_t W = DrawItem->Width, H = DrawItem->Height;
  if (Moved.Left)
    NewRect.Right = W - NewRect.Left;
  if (Moved.Top)
    NewRect.Bottom = H - NewRect.Top;
  if (Moved.Right)
    NewRect.Left = W - NewRect.Right;
  if (Moved.Bottom)
    NewRect.Top = H - NewRect.Bottom;
}

void TMVItemResizer::ReferenceSize(int32_t& Width, int32_t& Height) const {
  Width = DrawItem->Width;
  Height = DrawItem->Height;
  if (dynamic_cast<const TMVRectItemInfo*>(Item) != nullptr) {
    Width -= 2 * Item->GetSpacingX();
    Height -= 2 * Item->GetSpacingY();
  }
}

void TMVItemResizer::KeepRatio(const TMovedEdges& Moved, bool Symmetric) {
  int32_t RefW = 0, RefH = 0;
  ReferenceSize(RefW, RefH);
  // Both sizes are divisors below.
  if (RefW < 1 || RefH < 1)
    return;
  // The ratio is that of the content: the spacing around it stays as it is, so a handle
  // dropped where it was picked up leaves the size unchanged.
  const int32_t SpaceW = DrawItem->Width - RefW, SpaceH = DrawItem->Height - RefH;
  const int32_t W = NewRect.Right - NewRect.Left, H = NewRect.Bottom - NewRect.Top;
  const double KX = double(W - SpaceW) / RefW, KY = double(H - SpaceH) / RefH;
  // The larger scale decides and the other side follows. Take an item of 110 by 60 with spacing 5,
  // so a content of 100 by 50. Pulling the right edge to 160 gives KX = 1.5 and KY = 1, so the
  // height becomes 75 + 10 = 85.
  if (KX > KY) {
    const int32_t Wanted = int32_t(std::nearbyint(KX * RefH)) + SpaceH;
    const int32_t Growth = Wanted - H;
    if (Symmetric) {
      // Each side takes half of the growth in whole pixels, so 25 adds 12 above and 12 below.
      NewRect.Top -= Growth / 2;
      NewRect.Bottom += Growth / 2;
    } else if (Moved.Top) {
      // The bottom edge stays fixed when the top is the one being dragged.
      NewRect.Top -= Growth;
    } else {
      NewRect.Bottom = NewRect.Top + Wanted;
    }
    return;
  }
  // The height leads here. Pulling the bottom of the same item to 110 gives KY = 2 and a width of
  // 200 + 10 = 210.
  const int32_t Wanted = int32_t(std::nearbyint(RefW * KY)) + SpaceW;
  const int32_t Growth = Wanted - W;
  if (Symmetric) {
    NewRect.Left -= Growth / 2;
    NewRect.Right += Growth / 2;
  } else if (Moved.Left) {
    NewRect.Left -= Growth;
  } else {
    NewRect.Right = NewRect.Left + Wanted;
  }
}

void TMVItemResizer::DrawDragRect(TCanvas& Canvas, int32_t XShift, int32_t YShift) const {
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psDot);
  Canvas.Pen().SetMode(pmNot);
  Canvas.Brush().SetStyle(bsClear);
  const int32_t X = DrawItem->Left - XShift, Y = DrawItem->Top - YShift;
  // NewRect is relative to the draw item, so its left and top may be negative.
  Canvas.Rectangle(X + NewRect.Left, Y + NewRect.Top, X + NewRect.Right, Y + NewRect.Bottom);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Pen().SetStyle(psSolid);
}

void TMVItemResizer::EndDrag() {
  // After a cancel the size from before the drag stands.
  if (!Cancelled) {
    ItemWidth = NewRect.Right - NewRect.Left;
    ItemHeight = NewRect.Bottom - NewRect.Top;
  }
  Dragging = false;
  Cancelled = false;
}

void TMVItemResizer::CancelDrag() {
  Dragging = false;
  // The flag outlives the drag so that the button release can still be recognised. EndDrag or the
  // next StartDrag clears it.
  Cancelled = true;
}
