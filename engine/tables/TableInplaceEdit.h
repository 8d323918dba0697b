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
class TMVTableCellData;
class TMVTableItemInfo;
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
class TMVTableInplaceEdit : public TMarrowViewEdit {
public:
  TMVTableInplaceEdit();
  ~TMVTableInplaceEdit() override;
  std::string ClassName() const override { return "TMVTableInplaceEdit"; }

  // The document holding the table: its options and style sheet become the editor's.
  void SetParentData(TCustomMVFormattedData* MVData);
  TCustomMVFormattedData* ParentData() const { return FParentData; }
  // The edited cell: its paddings become the editor's margins.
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

  // Read-only state and permission are the parent editor's.
  bool GetReadOnly() const override;
  void SetReadOnly(bool Value) override;
  bool BeforeChange(bool IgnoreCapture) override;
  // The editor's report, then the change notification.
  void Change(bool ClearRedo) override;
  // The cell's own history while it has a group, else the parent editor's.
  void Undo() override;
  void Redo() override;
  // Tab without Ctrl moves to the next (Shift: previous) cell.
  void KeyDown(TKey& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;

  // Called after every Change (Sender, ClearRedo); the table reformats itself from it.
  std::function<void(TMVTableInplaceEdit& Sender, bool ClearRedo)> OnCellChange;
  // The table is inside one of the editor's own operations (it may not close it now).
  bool MouseDownInEditor = false;
  bool Transparent = false;

protected:
  // Cell navigation (1034).
  void HandleMessage(TControlMessage& Message) override;

private:
  void NavigateFromCell(int32_t Direction);

  TCustomMVFormattedData* FParentData = nullptr;  // borrowed
  TMVTableItemInfo* FTable = nullptr;             // borrowed
  TMVTableCellData* FCell = nullptr;              // borrowed
  bool FClosingWithParent = false;
  int32_t FTableItemNo = -1;
  int32_t FRow = -1;
  int32_t FCol = -1;
  std::unique_ptr<TControlHost> FHost;
};

namespace mvx {
// An arrow key that brings an editor's caret to a table opens the cell editor on the cell it
// reaches (RegisterTableItemType calls it).
void RegisterTableCellEditing();

// Gives a new cell editor a window inside its parent control's window (the application's
// host); without a factory the editor lives without a window of its own.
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
