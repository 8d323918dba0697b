// The cell editor's document: questions answered as the edited cell, hyperlinks handed to the
// root viewer, the caret scrolled into view by the document around the table, and what lies
// behind a cell without colour painted under the editor's content.
#include "engine/tables/TableInplaceData.h"

#include <algorithm>
#include <memory>

#include "engine/layout/ViewerMessages.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableDrawing.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"

// Answers the cell editor's document from whatever its editor currently borrows: the edited cell,
// the table and the document around the table. These are looked up afresh on each call, so a
// rebinding by TMVTableInplaceEdit::SetCell takes effect at once. The cast gives null while the
// editor's base class is still being constructed, which is when this document is made, so callers
// test the result and fall back on the inherited behaviour. Painting, scrolling and jumps also
// need the parent document or the table, and test for those separately.
TMVTableInplaceEdit* TMVTableInplaceMVData::InplaceEditor() const {
  return dynamic_cast<TMVTableInplaceEdit*>(&MarrowView());
}

TMVTableCellData* TMVTableInplaceMVData::EditedCell() const {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  return Editor != nullptr ? Editor->Cell() : nullptr;
}

TMVEditMVData* TMVTableInplaceMVData::ParentEditData() const {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  return Editor != nullptr ? dynamic_cast<TMVEditMVData*>(Editor->ParentData()) : nullptr;
}

void TMVTableInplaceMVData::ActivateJumps(bool Force) {
  if (TMVEditMVData* Parent = ParentEditData())
    Parent->ActivateJumps(Force);
}

void TMVTableInplaceMVData::DeactivateJumps() {
  if (TMVEditMVData* Parent = ParentEditData())
    Parent->DeactivateJumps();
  // Runs even without a parent document: ActivateOwnJumps bypasses the parent, so jumps switched
  // on that way must be taken off here.
  TMVEditorMVData::DeactivateJumps();
}

TMVTableCellData* TMVTableInplaceMVData::CellShowingBackground() const {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  TMVTableCellData* Cell = Editor != nullptr ? Editor->Cell() : nullptr;
  // The null test on Cell comes first and also covers Editor, since a cell is found only through
  // an editor.
  if (Cell == nullptr || Editor->SelectedLook() || Cell->CellBackground() == nullptr ||
      Cell->CellBackground()->IsEmpty())
    return nullptr;
  return Cell;
}

TMVBackground* TMVTableInplaceMVData::GetBackground() {
  TMVTableCellData* Cell = CellShowingBackground();
  return Cell != nullptr ? Cell->CellBackground() : TMVEditorMVData::GetBackground();
}

void TMVTableInplaceMVData::PaintBackground(TCanvas& Canvas, const TRect& R) {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  TMVTableCellData* Cell = Editor != nullptr ? Editor->Cell() : nullptr;
  // In the selected look, neither the cell's picture nor what lies behind the cell is painted;
  // SetSelectedLook has already given the editor the style's selection colour.
  if (Cell == nullptr || Editor->SelectedLook() || Editor->Table() == nullptr) {
    TMVEditorMVData::PaintBackground(Canvas, R);
    return;
  }
  const bool SeeThrough = Editor->Transparent && Editor->ParentData() != nullptr;
  // What lies behind goes first, because the picture is drawn over it. The picture then gets
  // clNone so that no fill hides that layer. A transparent editor without a picture paints nothing
  // more, and an opaque one without a picture takes the inherited background.
  if (SeeThrough)
    PaintBehindTransparentEditor(Canvas, R, *Cell);
  if (CellShowingBackground() != nullptr)
    PaintCellPicture(Canvas, R, *Cell, SeeThrough ? clNone : GetColor());
  else if (!SeeThrough)
    TMVEditorMVData::PaintBackground(Canvas, R);
}

// Dereferences the editor, its table and its parent document unchecked; PaintBackground has tested
// all three before calling.
void TMVTableInplaceMVData::PaintBehindTransparentEditor(TCanvas& Canvas, const TRect& R, TMVTableCellData& Cell) {
  TMVTableInplaceEdit& Editor = *InplaceEditor();
  // Shifts R from the editor's client area to the parent's. With the editor at (40, 25), R (0, 0,
  // 100, 20) becomes (40, 25, 140, 45). The table's background below takes the unshifted R.
  const TRect Behind{R.Left + Editor.Left(), R.Top + Editor.Top(), R.Right + Editor.Left(), R.Bottom + Editor.Top()};
  Editor.ParentData()->PaintBackground(Canvas, Behind);
  PaintCellEditorBackground(*Editor.Table(), Canvas, Cell, R);
}

void TMVTableInplaceMVData::PaintCellPicture(TCanvas& Canvas, const TRect& R, TMVTableCellData& Cell, TColor Color) {
  // Placed in the cell's box as the table places it; the editor stands below the box's top by
  // the cell's alignment offset. The canvas covers R.
  const int32_t BoxTop = -std::max(0, Cell.GetVAlignOffset());
  // With an alignment offset of 12 the box top is -12, so the picture keeps its place in the whole
  // cell rather than starting at the editor's top edge. A negative offset counts as 0.
  Cell.CellBackground()->Draw(Canvas, R, 0, 0, 0, BoxTop, Cell.Width, Cell.Height, Color, false, false);
}

TCustomMVData* TMVTableInplaceMVData::GetSourceMVData() {
  TCustomMVData* Cell = EditedCell();
  return Cell != nullptr ? Cell->GetSourceMVData() : TMVEditorMVData::GetSourceMVData();
}

TCustomMVData* TMVTableInplaceMVData::GetAbsoluteParentData() const {
  TCustomMVData* Cell = EditedCell();
  return Cell != nullptr ? Cell->GetAbsoluteParentData() : TMVEditorMVData::GetAbsoluteParentData();
}

// SetCell binds the undo and redo lists to this answer, so it must store the new cell before
// asking; otherwise the history would be bound through the previous cell or the inherited root.
TCustomMVData* TMVTableInplaceMVData::GetAbsoluteRootData() const {
  TCustomMVData* Cell = EditedCell();
  return Cell != nullptr ? Cell->GetAbsoluteRootData() : TMVEditorMVData::GetAbsoluteRootData();
}

TMVSoftPageBreakList* TMVTableInplaceMVData::GetSoftPageBreaks() {
  TMVTableCellData* Cell = EditedCell();
  return Cell != nullptr ? Cell->GetSoftPageBreaks() : TMVEditorMVData::GetSoftPageBreaks();
}

void TMVTableInplaceMVData::GetItemBackground(int32_t ItemNo, const TRect& R, bool ContentOnly, TColor& Color,
                                              std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap) {
  // Passes this document along with the cell, because the items ItemNo counts are held here while
  // the cell is edited.
  if (TMVTableCellData* Cell = EditedCell(); Cell != nullptr)
    Cell->GetItemBackgroundOf(*this, ItemNo, R, ContentOnly, Color, Bitmap, UseBitmap);
  else
    TMVEditorMVData::GetItemBackground(ItemNo, R, ContentOnly, Color, Bitmap, UseBitmap);
}

int32_t TMVTableInplaceMVData::GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const {
  TCustomMVData* Cell = EditedCell();
  return Cell != nullptr ? Cell->GetParentInfo(Location) : TMVEditorMVData::GetParentInfo(Location);
}

void TMVTableInplaceMVData::ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Text) {
  TMVTableCellData* Cell = EditedCell();
  TMVEditorMVData::ShowItemHint(Document, ItemNo, Text.empty() && Cell != nullptr ? Cell->Hint() : Text);
}

// The inherited handling is not called, so without a handler the press is not reported. The
// handler set by RouteEventsToRoot ignores ItemNo and sends the table's top-level item number
// instead.
void TMVTableInplaceMVData::DoMVMouseDown(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X,
                                          int32_t Y) {
  if (Interaction().OnMVMouseDown)
    Interaction().OnMVMouseDown(*this, Button, Shift, ItemNo, X, Y);
}

// That handler stays silent when the release is also forwarded to the parent viewer, so the root
// hears of it once.
void TMVTableInplaceMVData::DoMVMouseUp(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y) {
  if (Interaction().OnMVMouseUp)
    Interaction().OnMVMouseUp(*this, Button, Shift, ItemNo, X, Y);
}

void TMVTableInplaceMVData::DoMVDblClick(const std::string& Word, int32_t StyleNo) {
  if (Interaction().OnMVDblClick)
    Interaction().OnMVDblClick(*this, Word, StyleNo);
}

// The jump is posted rather than followed here, so the root acts on it outside this call. Only the
// id travels with the record.
void TMVTableInplaceMVData::DoJump(int32_t Id) {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  if (Editor == nullptr || Editor->ParentData() == nullptr) {
    TMVEditorMVData::DoJump(Id);
    return;
  }
  auto Record = std::make_unique<TMVJumpMessageData>();
  Record->id = Id;
  mvx::PostToRootViewer(*Editor->ParentData(), std::move(Record));
}

void TMVTableInplaceMVData::ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  TCustomMVFormattedData* Parent = Editor != nullptr ? Editor->ParentData() : nullptr;
  // An overflowing cell scrolls inside its own editor. Otherwise TMVTableInplaceEdit::SetVPos
  // ignores requests, and only the parent can bring the rectangle into view.
  if (Parent == nullptr || Editor->Table() == nullptr || Editor->Table()->CellEditorOverflows()) {
    TMVEditorMVData::ShowRectangle(Left, Top, Width, Height);
    return;
  }
  // From this document's coordinates to the editor's client area, then to the parent's document.
  const int32_t X = Left - GetHScrollPos() + Editor->Left() + Parent->GetHScrollPos();
  // For example, Top 30 in an unscrolled editor at 120, with the parent scrolled by 500, gives 30
  // - 0 + 120 + 500 = 650.
  const int32_t Y = Top - GetVScrollPos() + Editor->Top() + Parent->GetVScrollPos();
  Parent->ShowRectangle(X, Y, Width, Height);
}

// A non-null result also guarantees an editor and a table, which the two scroll position methods
// dereference without testing.
TMVTableCellData* TMVTableInplaceMVData::CellPaintedByTable() const {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  return PaintingInTable && Editor != nullptr && Editor->Table() != nullptr ? Editor->Cell() : nullptr;
}

// SetCell makes the margins equal to the paddings, so with a padding of 5 and a cell position of 0
// this returns 5, cancelling the margin.
int32_t TMVTableInplaceMVData::GetHScrollPos() {
  TMVTableCellData* Cell = CellPaintedByTable();
  return Cell != nullptr ? Cell->GetHScrollPos() + InplaceEditor()->Table()->CellHPadding()
                         : TMVEditorMVData::GetHScrollPos();
}

int32_t TMVTableInplaceMVData::GetVScrollPos() {
  TMVTableCellData* Cell = CellPaintedByTable();
  return Cell != nullptr ? Cell->GetVScrollPos() + InplaceEditor()->Table()->CellVPadding()
                         : TMVEditorMVData::GetVScrollPos();
}

void TMVTableInplaceMVData::NotifyItemsFormatted(int32_t First, int32_t Last, bool Partial) {
  // The inherited work comes first, so the editor's handler runs after it.
  TMVEditorMVData::NotifyItemsFormatted(First, Last, Partial);
  if (Partial)
    NotifyEditorFormatted();  // a whole run tells it in NotifyFormatted
}

void TMVTableInplaceMVData::NotifyFormatted() {
  TMVEditorMVData::NotifyFormatted();
  NotifyEditorFormatted();
}

// Does nothing while the editor is still being constructed or has no OnAfterFormat handler, so
// formatting may run before either is ready.
void TMVTableInplaceMVData::NotifyEditorFormatted() {
  TMVTableInplaceEdit* Editor = InplaceEditor();
  if (Editor != nullptr && Editor->OnAfterFormat)
    Editor->OnAfterFormat(*Editor);
}
