// The editor's own caret: drawn by OnDrawCustomCaret over the painted document in place of the
// system caret, blinking with window timer 3 at CustomCaretInterval.
//
// The control paints through its host, so the caret is not drawn onto the screen and taken
// away with a saved copy of what lay under it: showing it marks its rectangle for painting
// with the caret drawn over, hiding it marks the rectangle for painting without.
#include "engine/edit/MarrowViewEdit.h"

#include "engine/edit/EditMVData.h"

namespace {
constexpr uint32_t CustomCaretTimer = 3;
}  // namespace

void TCustomMarrowViewEdit::StartCustomCaretTimer() {
  if (FCustomCaretInterval <= 0 || !OnDrawCustomCaret || !HandleAllocated() || TimerRunning(CustomCaretTimer))
    return;
  SetTimer(CustomCaretTimer, uint32_t(FCustomCaretInterval));
}

void TCustomMarrowViewEdit::StopCustomCaretTimer() {
  if (TimerRunning(CustomCaretTimer))
    KillTimer(CustomCaretTimer);
}

void TCustomMarrowViewEdit::HideCustomCaret() {
  if (!FCustomCaretShown)
    return;
  FCustomCaretShown = false;
  InvalidateRect(FCustomCaretShownRect);
}

// Not while a cell editor edits, without the focus, while an item holds a selection of its
// own, while a drop caret shows, or without a handler to draw it.
bool TCustomMarrowViewEdit::CustomCaretMayShow() {
  TMVEditMVData& Data = EditData();
  return FCustomCaretInterval > 0 && OnDrawCustomCaret && GetNestedEditor() == nullptr && Focused() &&
         !NestedPartSelection() && !Data.IsDragDropCaretShown() &&
         Data.CaretHeight != 0;
}

void TCustomMarrowViewEdit::BlinkCustomCaret() {
  // Each tick draws the caret afresh (the handler decides how it looks in each phase).
  HideCustomCaret();
  if (!CustomCaretMayShow())
    return;
  TRect Rect = EditData().CustomCaretRect;
  if (OnMeasureCustomCaret)
    OnMeasureCustomCaret(GetRootEditor(), Rect);
  FCustomCaretShownRect = Rect;
  FCustomCaretShown = true;
  InvalidateRect(Rect);
}

void TCustomMarrowViewEdit::Paint() {
  TCustomMarrowView::Paint();
  if (!FCustomCaretShown || !OnDrawCustomCaret || Canvas() == nullptr)
    return;
  // A handler's failure costs the caret, never the painting.
  try {
    OnDrawCustomCaret(GetRootEditor(), *Canvas(), FCustomCaretShownRect);
  } catch (...) {
  }
}
