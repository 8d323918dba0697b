// TMVTableInplaceEdit: the editor control a table opens exactly over one of its cells. It holds
// the cell's items while the user edits them (the table moves them in and back, see
// TableCellEditing.cpp), takes read-only state and change permission from the editor around
// the table, and hands keys that leave the cell to the table as message 1034.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/edit/MarrowViewEdit.h"

class TControlHost;
class TMVDocParameters;
class TMVRTFReaderProperties;
class TMVTableCellData;
class TMVTableItemInfo;
class TMVTableInplaceMVData;
class TMVUndoInfo;
class TMVUndoList;

// The cell editor moves to another cell or out of the table; the message's direction: 0 left,
// 1 up, 2 right, 3 down, 4 home, 5 end, 6 next cell, 7 previous cell.
inline constexpr uint32_t WM_MVCELLNAVIGATE = 1034;

struct TMVCellNavigateMessage : TControlMessage {
  explicit TMVCellNavigateMessage(int32_t Direction) : TControlMessage(WM_MVCELLNAVIGATE), Direction(Direction) {}
  int32_t Direction;
};

// Created, filled, placed and freed by its table; it borrows the table, the cell and the
// parent document, and owns the window host it was given (none without a host factory).
//
// Mouse: a press may start a selection of several cells (the table captures the mouse); while
// the left button is held the moves and the release go on to the control around the table at
// the editor's offset, and a release that ends such a selection makes the editor close itself
// (message 45089). Clicks, drops and the end of drags are posted to the root viewer as records
// of message 1039 instead of firing the editor's own events.
class TMVTableInplaceEdit : public TMarrowViewEdit {
public:
  TMVTableInplaceEdit();
  ~TMVTableInplaceEdit() override;
  std::string ClassName() const override { return "TMVTableInplaceEdit"; }

  // The document holding the table: its options and style sheet become the editor's.
  void SetParentData(TCustomMVFormattedData* MVData);
  TCustomMVFormattedData* ParentData() const { return FParentData; }
  // The edited cell: its paddings become the editor's margins, and the editor's history is
  // bound to the root document around the table.
  void SetCell(int32_t Row, int32_t Col, int32_t VPadding, int32_t HPadding, TMVTableItemInfo* Table);
  TMVTableItemInfo* Table() const { return FTable; }
  TMVTableCellData* Cell() const { return FCell; }
  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }
  int32_t TableItemNo() const { return FTableItemNo; }
  // The table (or an outer cell editor) closes the editor: it closes quietly.
  void MarkClosingWithParent() { FClosingWithParent = true; }
  // The editor around the table, or none.
  TCustomMarrowViewEdit* ParentEditor() const;
  // The window the host factory gave the editor.
  void AdoptHost(std::unique_ptr<TControlHost> Host) { FHost = std::move(Host); }

  // Its document is a TMVTableInplaceMVData (TableInplaceData.h).
  TMVTableInplaceMVData& InplaceData() const;

  // Read-only state and permission are the parent editor's.
  bool GetReadOnly() const override;
  void SetReadOnly(bool Value) override;
  bool BeforeChange(bool IgnoreCapture) override;
  // The editor's report, then the change notification.
  void Change(bool ClearRedo) override;
  // The cell's own history while it has a group, else the parent editor's.
  void Undo() override;
  void Redo() override;
  // The standard undo requests go to the editor around the table, which answers them for the
  // cell's history and its own (this editor's answers without one).
  int32_t WMUndo() override;
  int32_t EMRedo() override;
  int32_t EMCanUndo() override;
  int32_t EMCanRedo() override;
  // The page setup and the RTF import settings are those of the control holding the table.
  TMVDocParameters* GetDocParameters() override;
  bool HasDocParameters() const override;
  TMVRTFReaderProperties* GetRTFReadProperties() override;
  bool HasRTFReadProperties() const override;
  // A transparent editor shows what lies behind it: when the control around it asks (a
  // background that stays put while the document scrolled), all of it is painted again.
  void RefreshAfterScroll(bool DoRefresh) override;
  // Whether the size of the editor's document was set since the last call (layout that may
  // change the cell's size); the question clears it.
  bool TakeAreaSizeChanged();
  // The editor stands exactly over its cell: it scrolls vertically only when the cell's content
  // is taller than the editor, and never horizontally.
  void SetVPos(int32_t Pos, bool Redraw) override;
  void SetHPos(int32_t Pos) override;
  // Tab without Ctrl moves to the next (Shift: previous) cell.
  void KeyDown(TKey& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;

  // A left press less than the double-click time after the click that opened the editor is the
  // second press of a double click (the start-click time is then forgotten).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // Posted to the root viewer (kinds 4, 7 and 8) instead of the editor's own events.
  void Click() override;
  void DragDrop(void* Source, int32_t X, int32_t Y) override;
  void DoEndDrag(void* Target, int32_t X, int32_t Y) override;
  // The cell shown as part of a selection of several cells: the style sheet's selection colour
  // in place of the editor's own.
  void SetSelectedLook(bool Selected);
  bool SelectedLook() const { return FSelectedLook; }
  // The time of the click that opens the editor, for the double-click test.
  void RecordStartClickTime();
  uint32_t StartClickTime() const { return FStartClickTime; }
  // The press that opened the editor, handed on by the table (never the second of a double
  // click).
  void TakeOpeningPress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The editor's word double-click, mouse-down and mouse-up events go to the root viewer as
  // records of message 1039 (points in root client coordinates, the table's top-level item), its
  // mouse moves to the root viewer's OnMouseMove at the editor's offset (hyperlinks: its
  // document). Called after the outer editor's events were copied.
  void RouteEventsToRoot();

  // Called after every Change (Sender, ClearRedo); the table reformats itself from it.
  std::function<void(TMVTableInplaceEdit& Sender, bool ClearRedo)> OnCellChange;
  // The left button went down in the editor and may start a selection of several cells: the
  // table may not close the editor now.
  bool MouseDownInEditor = false;
  bool Transparent = false;
  // --- After-format notification (TableInplaceData.cpp) ---
  // Called after each formatting of the editor's document, of the whole document or of a range
  // of it; the table leaves it unassigned.
  std::function<void(TMVTableInplaceEdit& Sender)> OnAfterFormat;
  // --- End of after-format notification ---

protected:
  // The step SetParentData gives (a pixel), kept when the window is made.
  int32_t GetDefaultSmallStep() const override { return 1; }
  // Cell navigation (1034), the editor freeing itself (45089), and the undo (1035) and redo
  // (1036) of the history the table handed back, which first lift the read-only state the
  // hand-over set.
  void HandleMessage(TControlMessage& Message) override;

private:
  // A table in this editor's document with a cell editor of its own: that editor closes first
  // (quietly when this one closes with its table), giving its cell's items back while the
  // document holding them is still whole.
  void CloseNestedCellEditor();
  // The view holding the table takes the focus back from a closing editor (unless it goes
  // itself).
  void FocusParentView();
  void NavigateFromCell(int32_t Direction);
  // Messages 1035 and 1036: the editable state back (SetReadOnly reaches the parent editor),
  // then the undo (redo) of the history the table handed back.
  void UndoHandedBack(bool Redoing);
  // The records of the editor's history act on Document (none: the editor's own document);
  // while a cell is edited that is the root document, whose control reports held items going.
  void BindHistoryTo(TMVEditMVData* Document);
  // Message 45089: the view closes this editor; a selection of several cells it ended stays,
  // and the control around the table takes the focus.
  void FreeAfterCellSelection(TControlMessage& Message);
  // The viewer of the document holding the table, or none (a cell's document).
  TCustomMarrowView* ParentViewer() const;
  // Client point (X, Y) of this editor in the root viewer's client coordinates.
  TPoint ToRootClient(int32_t X, int32_t Y) const;
  bool IsDoubleClickPress(TMouseButton Button, TShiftState Shift) const;
  bool MouseBlocked() const;
  void ForwardMouseUpToParent(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PostToRoot(std::unique_ptr<TControlMessage> Record);
  // A drop (Kind 7) or the end of a drag (8) at client point (X, Y), Object borrowed.
  void PostDragRecord(uint8_t Kind, void* Object, int32_t X, int32_t Y);

  TCustomMVFormattedData* FParentData = nullptr;  // borrowed
  TMVTableItemInfo* FTable = nullptr;             // borrowed
  TMVTableCellData* FCell = nullptr;              // borrowed
  bool FClosingWithParent = false;
  int32_t FTableItemNo = -1;
  int32_t FRow = -1;
  int32_t FCol = -1;
  std::unique_ptr<TControlHost> FHost;
  bool FSelectedLook = false;
  TColor FSavedColor = clNone;
  uint32_t FStartClickTime = 0;
  bool FTakingOpeningPress = false;
  bool FReleaseGoesToParent = false;
};

namespace mvx {
// An arrow key that brings an editor's caret to a table opens the cell editor on the cell it
// reaches (RegisterTableItemType calls it).
void RegisterTableCellEditing();

// Gives a new cell editor a window inside its parent control's window; without a factory the
// parent's own host makes one (a Qt window a child widget of the parent's viewport), and an
// editor whose parent has no window, or a host that makes none, lives without one.
using TMVCellEditorHostFactory =
    std::function<std::unique_ptr<TControlHost>(TCustomControl& Editor, TCustomControl& Parent)>;
void SetCellEditorHostFactory(TMVCellEditorHostFactory Factory);
std::unique_ptr<TControlHost> MakeCellEditorHost(TCustomControl& Editor, TCustomControl& Parent);

// The record of a cell editor's history folded into the document holding the table: the
// editor's groups (taken from List), for the table at ItemNo and the cell at (Row, Col).
// Performing it opens the cell editor on that cell again and gives the groups back to it
// (Redo: to its redo list), which then undoes (redoes) its last group.
std::unique_ptr<TMVUndoInfo> MakeCellModifyRecord(int32_t ItemNo, int32_t Row, int32_t Col, int32_t CaretItemNo,
                                                  int32_t CaretOffs, TMVUndoList& List, bool Redo);
}  // namespace mvx
