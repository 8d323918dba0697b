// TMVTableInplaceMVData: the document of a table's cell editor. It lends the editor the
// cell's place in the document tree where that matters to the document around the table:
// its hyperlinks are followed by the root viewer (a posted record), its caret is scrolled into
// view by the document holding the table, and the spelling and source questions are the
// cell's. Over a cell without colour it paints what lies behind the cell, and the table paints
// it in the cell's place when it draws an edited cell onto another canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/edit/MarrowViewEditData.h"

class TMVTableCellData;
class TMVTableInplaceEdit;

// Made by its editor (TMVTableInplaceEdit) and owned by it; the editor, its table and its cell
// are borrowed through the editor.
class TMVTableInplaceMVData : public TMVEditorMVData {
public:
  explicit TMVTableInplaceMVData(TCustomMarrowView& Owner) : TMVEditorMVData(Owner) {}

  // The cell's answers (the document as if it were the cell) once the editor edits one.
  TCustomMVData* GetSourceMVData() override;
  TCustomMVData* GetAbsoluteParentData() const override;
  TCustomMVData* GetAbsoluteRootData() const override;
  // The cell's soft page breaks (its items are this document's while it is edited) and its
  // place in the table around it.
  TMVSoftPageBreakList* GetSoftPageBreaks() override;
  // An item's background as the cell answers it for its own items.
  void GetItemBackground(int32_t ItemNo, const TRect& R, bool ContentOnly, TColor& Color,
                         std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap) override;
  int32_t GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const override;
  // An item's hint under the mouse, the cell's own hint for an item without one (the root shows
  // it).
  void ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Text) override;
  // The root's mouse and word double-click events: this editor's own events, which post them to
  // the root viewer in its coordinates (TMVTableInplaceEdit::RouteEventsToRoot).
  void DoMVMouseDown(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y) override;
  void DoMVMouseUp(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y) override;
  void DoMVDblClick(const std::string& Word, int32_t StyleNo) override;
  // A hyperlink clicked in the cell: the root viewer follows it (message 1039, kind 1).
  void DoJump(int32_t Id) override;
  // The cell's background unless it has none or the cell shows the selected look; then the
  // editor's own. A transparent editor (no colour in the cell, the table or its paragraph) not
  // showing the selected look paints what lies behind it: the background of the document
  // around the table, the table's, then the cell's picture when the cell has one. The cell's
  // picture stands where the table shows it, over the editor's colour for a cell with colour.
  TMVBackground* GetBackground() override;
  void PaintBackground(TCanvas& Canvas, const TRect& R) override;
  // Hyperlinks: the document holding the table takes them on and off (these are its jumps
  // while its cell is edited); leaving also takes the cell's own off. The table switches the
  // cell's own on with ActivateOwnJumps.
  void ActivateJumps(bool Force) override;
  void DeactivateJumps() override;
  void ActivateOwnJumps() { TMVEditorMVData::ActivateJumps(true); }
  // Unless the cell's content is taller than the editor (which then scrolls itself), the
  // document holding the table scrolls the rectangle into view.
  void ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
  // While the table paints the edited cell onto a canvas of its own (PaintingInTable), the
  // scroll positions are the cell's plus the table's cell paddings: the editor's content, which
  // begins inside margins as wide as the paddings, lands where the cell's would. Otherwise the
  // editor's.
  int32_t GetHScrollPos() override;
  int32_t GetVScrollPos() override;
  bool PaintingInTable = false;
  // After a formatting run, whole or partial: the editor's after-format notification.
  void NotifyItemsFormatted(int32_t First, int32_t Last, bool Partial) override;
  void NotifyFormatted() override;

  // --- Area size (TableInplaceEdit.cpp) ---
  // Set with every setting of the document's area size; the editor takes it
  // (TMVTableInplaceEdit::TakeAreaSizeChanged).
  void SetDocumentAreaSize(int32_t Width, int32_t Height, bool UpdateHorizontal) override {
    AreaSizeChanged = true;
    TMVEditorMVData::SetDocumentAreaSize(Width, Height, UpdateHorizontal);
  }
  bool AreaSizeChanged = false;
  // --- End of area size ---

private:
  TMVTableInplaceEdit* InplaceEditor() const;
  // The edited cell, or none (before the editor takes one, and while it is made).
  TMVTableCellData* EditedCell() const;
  // The edited cell when its own background is shown, else none.
  TMVTableCellData* CellShowingBackground() const;
  // The edited cell while the table paints it (PaintingInTable), else none.
  TMVTableCellData* CellPaintedByTable() const;
  void NotifyEditorFormatted();
  // What lies behind a transparent editor: the document around the table, the table.
  void PaintBehindTransparentEditor(TCanvas& Canvas, const TRect& R, TMVTableCellData& Cell);
  // The cell's picture where the table shows it, over Color (none: nothing under it).
  void PaintCellPicture(TCanvas& Canvas, const TRect& R, TMVTableCellData& Cell, TColor Color);
  // The editable document holding the table, or none.
  TMVEditMVData* ParentEditData() const;
};
