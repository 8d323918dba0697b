// TMVItemResizer: the eight square handles around the draw item of a selected picture or
// control, their hit-testing and the geometry of a resize drag with its rubber band. The
// editable data owns it while the selection is one resizable item and applies the final size.
#pragma once

#include <cstdint>

#include "engine/layout/FormattedData.h"
#include "platform/controls/Control.h"

class TCanvas;
class TCustomMVItemInfo;
class TMVDrawLineInfo;

// The handles: corners first (clockwise from the top-left), then the middles of the edges.
enum TMVResizeHandle : uint8_t {
  mvrhTopLeft,
  mvrhTopRight,
  mvrhBottomRight,
  mvrhBottomLeft,
  mvrhTop,
  mvrhRight,
  mvrhBottom,
  mvrhLeft
};

namespace mvx {
// Dragging a corner keeps the aspect ratio without Shift (one value for every editor).
bool KeepRatioOnCorners();
void SetKeepRatioOnCorners(bool Value);
}  // namespace mvx

class TMVItemResizer {
public:
  static constexpr int32_t HandleHalf = 3;  // a handle is 7 x 7 pixels around its point

  // Width and height from the draw item; Item is the resized item (borrowed).
  TMVItemResizer(TMVDrawLineInfo& DrawItem, int32_t DrawItemNo, TCustomMVItemInfo& Item);

  // All handles at the draw item's place minus the scroll offsets.
  void DrawHandles(TCanvas& Canvas, int32_t XShift, int32_t YShift) const;
  // The first handle within 3 pixels of client point (X, Y) in both directions.
  bool HitTest(int32_t X, int32_t Y, TMVResizeHandle& Handle, int32_t XShift, int32_t YShift) const;
  static TCursor GetHandleCursor(TMVResizeHandle Handle);
  // False when (X, Y) is on no handle; else the drag of that handle begins.
  bool StartDrag(int32_t X, int32_t Y, int32_t XShift, int32_t YShift);
  void DragTo(TMVShiftState Shift, int32_t X, int32_t Y, int32_t XShift, int32_t YShift);
  // The new extent, dotted and inverted: drawing it twice erases it.
  void DrawDragRect(TCanvas& Canvas, int32_t XShift, int32_t YShift) const;
  void EndDrag();
  void CancelDrag();

  // A handle's point relative to the item's top-left corner, without (Unshifted) and with the
  // 3-pixel shift outward or inward.
  TPoint UnshiftedHandlePos(TMVResizeHandle Handle) const;
  TPoint HandlePos(TMVResizeHandle Handle) const;

  int32_t ItemWidth = 0;
  int32_t ItemHeight = 0;
  TMVDrawLineInfo* DrawItem = nullptr;  // borrowed
  int32_t DrawItemNo = -1;
  int32_t ItemNo = -1;
  bool Dragging = false;
  bool Cancelled = false;
  int32_t GrabOffsetX = 0;
  int32_t GrabOffsetY = 0;
  TRect NewRect{};  // relative to the draw item's origin
  TMVResizeHandle Handle = mvrhTopLeft;
  TCustomMVItemInfo* Item = nullptr;  // borrowed
  uint8_t HandlesOutside = 0;         // 1 outside the edges, 0 inside, other values on them

private:
  // The edges a handle moves: left, top, right, bottom.
  struct TMovedEdges {
    bool Left = false, Top = false, Right = false, Bottom = false;
  };
  static TMovedEdges EdgesOf(TMVResizeHandle Handle);
  void KeepMinimumSize(const TMovedEdges& Moved);
  void MirrorEdges(const TMovedEdges& Moved);
  void KeepRatio(const TMovedEdges& Moved, bool Symmetric);
  // The draw item's size less the item's spacing on both sides (pictures and controls).
  void ReferenceSize(int32_t& Width, int32_t& Height) const;
};
