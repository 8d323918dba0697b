#include "engine/edit/FixedAreaEditData.h"

#include "engine/model/MVStyle.h"

TMVFixedAreaEditData::TMVFixedAreaEditData(TMVStyle* Style, TCanvas* Canvas) : FStyle(Style), FCanvas(Canvas) {}

TMVFixedAreaEditData::~TMVFixedAreaEditData() {
  // The items, and those held by undo records, may ask the document's settings while they
  // go; clear while those still answer.
  ClearUndoLists();
  DrawItems.Clear();
  TCustomMVData::Clear();
}

IMVStyleSheet* TMVFixedAreaEditData::GetMVStyle() const { return FStyle; }

void TMVFixedAreaEditData::CreateSystemCaret(int32_t Width, int32_t Height) {
  SystemCaretExists = true;
  SystemCaretShown = false;
  SystemCaret = TRect{0, 0, Width, Height};
  ++SystemCarets;
}

void TMVFixedAreaEditData::SetSystemCaretPos(int32_t X, int32_t Y) {
  const int32_t Width = SystemCaret.Right - SystemCaret.Left;
  const int32_t Height = SystemCaret.Bottom - SystemCaret.Top;
  SystemCaret = TRect{X, Y, X + Width, Y + Height};
}
