// The records nested editors (table-cell inplace editors) post to the root viewer: message
// 1039 with the kind of user event and its data, and message 1040 that starts dragging the
// selection. Records are typed and owned by the viewer's queue until delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/Control.h"
#include "platform/controls/MessageQueue.h"

class TCustomMVData;

inline constexpr uint32_t WM_MVEDITOREVENT = WM_USER + 15;  // 1039
inline constexpr uint32_t WM_MVSTARTDRAG = WM_USER + 16;    // 1040

// Kinds of message 1039; the receiving viewer ignores any other kind.
inline constexpr uint8_t mvmkDblClick = 0;
inline constexpr uint8_t mvmkJump = 1;
inline constexpr uint8_t mvmkMouseUp = 2;
inline constexpr uint8_t mvmkMouseDown = 3;
inline constexpr uint8_t mvmkClick = 4;
inline constexpr uint8_t mvmkDragDrop = 7;
inline constexpr uint8_t mvmkEndDrag = 8;

struct TMVMessageData : TControlMessage {
  explicit TMVMessageData(uint8_t Kind) : TControlMessage(WM_MVEDITOREVENT), Kind(Kind) {}
  uint8_t Kind;
};

struct TMVClickMessageData : TMVMessageData {
  TMVClickMessageData() : TMVMessageData(mvmkClick) {}
};

struct TMVDblClickMessageData : TMVMessageData {
  TMVDblClickMessageData() : TMVMessageData(mvmkDblClick) {}
  std::string ClickedWord;
  int32_t Style = 0;
};

struct TMVJumpMessageData : TMVMessageData {
  TMVJumpMessageData() : TMVMessageData(mvmkJump) {}
  int32_t id = 0;
};

// Coordinates are client coordinates of the root viewer.
struct TMVMouseMoveMessageData : TMVMessageData {
  using TMVMessageData::TMVMessageData;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t ItemNo = -1;
  TShiftState Shift = 0;
};

// Kind mvmkMouseUp or mvmkMouseDown.
struct TMVMouseUpDownMessageData : TMVMouseMoveMessageData {
  using TMVMouseMoveMessageData::TMVMouseMoveMessageData;
  TMouseButton Button = mbLeftButton;
};

// Kind mvmkDragDrop or mvmkEndDrag; Obj (the drag source or target) is borrowed.
struct TMVDNDMessageData : TMVMessageData {
  using TMVMessageData::TMVMessageData;
  int32_t X = 0;
  int32_t Y = 0;
  void* Obj = nullptr;
};

struct TMVStartDragMessage : TControlMessage {
  TMVStartDragMessage() : TControlMessage(WM_MVSTARTDRAG) {}
};

namespace mvx {
// Posts Record to the viewer that owns Data's absolute root. False (and the record destroyed)
// when there is no such viewer or it is gone.
bool PostToRootViewer(TCustomMVData& Data, std::unique_ptr<TControlMessage> Record);
}  // namespace mvx
