// The caret moved by the arrow keys, Home, End, PageUp and PageDown, with Shift-selection,
// and the caret queries the editing operations share.
#include "engine/edit/EditMVData.h"

void TMVEditMVData::MoveCaretHome(bool) {}
void TMVEditMVData::MoveCaretEnd(bool) {}
bool TMVEditMVData::MoveCaretLeft(bool, bool) { return true; }
bool TMVEditMVData::MoveCaretRight(bool, bool) { return true; }
bool TMVEditMVData::MoveCaretUp(bool, bool) { return true; }
bool TMVEditMVData::MoveCaretDown(bool, bool) { return true; }
void TMVEditMVData::MoveCaretPageUp() {}
void TMVEditMVData::MoveCaretPageDown() {}
void TMVEditMVData::StartShiftSelection() {}
void TMVEditMVData::ExtendSelectionToCaret() {}
void TMVEditMVData::AfterSelectionChanged(bool) {}
bool TMVEditMVData::IsCaretAtParaStart(bool) { return false; }
bool TMVEditMVData::IsCaretAtParaEnd(bool) { return false; }
bool TMVEditMVData::IsCaretOnLastLine() const { return false; }
bool TMVEditMVData::IsCaretAtLineStart() const { return false; }
bool TMVEditMVData::IsCaretAtLineEnd() const { return false; }
void TMVEditMVData::SkipMarkerDrawItem(bool, int32_t&) {}
void TMVEditMVData::StepOffListMarker(int32_t&, int32_t&, bool) {}
void TMVEditMVData::ItemTextChanged(int32_t, int32_t, bool) {}
void TMVEditMVData::MoveCaretToPrevParaStart() {}
void TMVEditMVData::MoveCaretToNextParaEnd() {}
void TMVEditMVData::MoveCaretToParaStart() {}
void TMVEditMVData::MoveCaretToNextParaStart() {}
