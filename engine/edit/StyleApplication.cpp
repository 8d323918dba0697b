// Text and paragraph styles applied to the selection of the editable data through the
// editor's style converter.
#include "engine/edit/EditMVData.h"

void TMVEditMVData::ApplyTextStyleToSelection(int32_t, uint8_t, bool) {}
void TMVEditMVData::ApplyParaStyleToSelection(int32_t, uint8_t) {}
void TMVEditMVData::ConvertAssociatedTextStyle(int32_t&, int32_t, bool, int32_t, int32_t) {}
int32_t TMVEditMVData::GetActualCurTextStyle() const { return CurrentTextStyle; }
void TMVEditMVData::ConvertSubDocumentStyles(int32_t, int32_t, uint8_t) {}
