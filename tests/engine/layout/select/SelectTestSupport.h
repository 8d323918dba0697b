// Shared by the selection suites: a style sheet whose text styles are the fixed-metrics test
// font at 9 points (12 pixels high; 7 pixels a character), a measuring canvas, and a formatted
// document that records what it tells its control (selection changes, hovered hyperlinks,
// cursors, jumps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LayoutFixture.h"

namespace mvx::selecttest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;

class TRecordingData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  std::string GetDelimiters() const override { return " .;,:()\""; }
  void DoSelectionChanged(bool) override { ++SelectionChanges; }
  void DoMVMouseMove(int32_t Id) override { Hovered.push_back(Id); }
  void SetCursor(TCursor Cursor) override { LastCursor = Cursor; }
  bool CanStartDrag() override { return DragAllowed; }
  void PostStartDragging() override { ++DragRequests; }
  TMVDragDropCaretInfo* GetDragDropCaretInfo() override { return HasCaret ? &Caret : nullptr; }
  bool InitDragging(int32_t& Effects) override {
    Effects = 3;
    return HasDropSource;
  }
  // The drag loop: a drop clears "nothing dropped", and a drop side that moves the data itself
  // clears "move source".
  int32_t DoDragDrop(int32_t) override {
    if (DropEffect != 0)
      SetState(State() & ~mvstDragNothingDropped);
    if (DropSideMoves)
      SetState(State() & ~mvstDragMoveSource);
    return DropEffect;
  }
  void DoneDragging(bool Moved) override { Done.push_back(Moved); }
  bool ClickFocusesItems() override { return FocusOnClick; }
  bool GetCursorClientPos(int32_t& X, int32_t& Y) override {
    X = CursorX;
    Y = CursorY;
    return true;
  }

  int32_t SelectionChanges = 0;
  std::vector<int32_t> Hovered;
  TCursor LastCursor = 0;
  bool DragAllowed = false;
  int32_t DragRequests = 0;
  bool FocusOnClick = false;
  bool HasCaret = false;
  TMVDragDropCaretInfo Caret;
  bool HasDropSource = false;
  int32_t DropEffect = 0;
  bool DropSideMoves = false;
  std::vector<bool> Done;
  int32_t CursorX = 0, CursorY = 0;
};

class TSelectDocument : public mvx::test::TFixedFontDocument<TRecordingData> {
public:
  TSelectDocument();
  // Text in a new paragraph of style ParaNo, or (ParaNo -1) on the same line.
  void Add(const std::string& Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  void AddWide(std::u16string_view Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  void AddPicture(int32_t Width, int32_t Height, bool SameLine);
  // A new text style (a copy of style 0) that is a hyperlink, and its number.
  int32_t AddJumpStyle();
  void FormatFor(int32_t ClientWidth);
  // A client y inside draw item DrawNo.
  int32_t YOf(int32_t DrawNo) const;
};

// The normalized selection as "StartItem:StartOffs-EndItem:EndOffs" ("none" without one).
std::string ItemBounds(const TCustomMVFormattedData& Doc);

}  // namespace mvx::selecttest
