// The editor's queries about the caret item and the bracket around a direct change of an item
// object; like the other queries they run in the innermost editor.
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MarrowViewError.h"

void TCustomMarrowViewEdit::GetCurrentBreakInfo(uint8_t& Width, uint8_t& BreakStyle, TColor& Color, TMVTag& Tag) {
  // The nested editor makes the same test, so the call runs down to the innermost one, and the
  // caret item is looked up in that editor's data.
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCurrentBreakInfo(Width, BreakStyle, Color, Tag);
  TMVEditMVData& Data = EditData();
  Data.GetBreakInfo(Data.GetCaretItemNo(), Width, BreakStyle, Color, Tag);
}

void TCustomMarrowViewEdit::MeasureItemParaWidth(int32_t ItemNo, int32_t& Width) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->MeasureItemParaWidth(ItemNo, Width);
  TMVEditMVData& Data = EditData();
  // Checked only after the descent, because ItemNo counts the items of the innermost editor. With
  // 3 items, 0 to 2 pass while -1 and 3 throw; empty data refuses every number.
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  Data.MeasureItemParaWidth(ItemNo, Width);
}

// Closes the bracket: OldWidth is the width MeasureItemParaWidth gave before the item was changed,
// so the measuring call has to come first.
void TCustomMarrowViewEdit::ReformatChangedItem(int32_t ItemNo, int32_t OldWidth) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->ReformatChangedItem(ItemNo, OldWidth);
  TMVEditMVData& Data = EditData();
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  Data.ReformatChangedItem(ItemNo, OldWidth);
}

void TCustomMarrowViewEdit::MeasureCurrentItemParaWidth(int32_t& Width) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->MeasureCurrentItemParaWidth(Width);
  // Stays the result when there is no caret item, which a negative number signals;
  // ReformatChangedCurrentItem then does nothing either.
  Width = 0;
  const int32_t ItemNo = EditData().GetCaretItemNo();
  if (ItemNo >= 0)
    MeasureItemParaWidth(ItemNo, Width);
}

void TCustomMarrowViewEdit::ReformatChangedCurrentItem(int32_t OldWidth) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->ReformatChangedCurrentItem(OldWidth);
  // The caret item is looked up afresh, so the caret must stay on the same item between measuring
  // and this call.
  const int32_t ItemNo = EditData().GetCaretItemNo();
  if (ItemNo >= 0)
    ReformatChangedItem(ItemNo, OldWidth);
}
