// What the editing library answers to the layers that may not know the editor control (the
// table items ask through it).
#pragma once

class TCustomMVData;

namespace mvx {

// Whether the editor showing Data's absolute root document allows a change now (not read-only,
// a style sheet, OnChanging agreeing; a refusal beeps as the editor's refusals do). True for a
// document no editor shows.
bool RootEditorAllowsChange(const TCustomMVData& Data);

}  // namespace mvx
