// The in-place cell editor: binding to its table and cell, permission and history shared with
// the editor around the table, and the keys and messages that move it between cells.
#include "engine/tables/TableInplaceEdit.h"

#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"

namespace {
mvx::TMVCellEditorHostFactory& HostFactory() {
  static mvx::TMVCellEditorHostFactory Factory;
  return Factory;
}
}  // namespace

namespace mvx {
void SetCellEditorHostFactory(TMVCellEditorHostFactory Factory) { HostFactory() = std::move(Factory); }

std::unique_ptr<TControlHost> MakeCellEditorHost(TCustomControl& Editor, TCustomControl& Parent) {
  return HostFactory() ? HostFactory()(Editor, Parent) : nullptr;
}
}  // namespace mvx

TMVTableInplaceEdit::TMVTableInplaceEdit() {
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetWheelStep(0);
}

TMVTableInplaceEdit::~TMVTableInplaceEdit() {
  // The items go back into the cell while this editor and its data still exist.
  if (FTable != nullptr && FTable->InplaceEditor == this)
    FTable->CellEditorClosing(FClosingWithParent);
  if (FHost != nullptr) {
    FHost.reset();  // detaches the window before the editor's own parts go
  }
}

void TMVTableInplaceEdit::SetParentData(TCustomMVFormattedData* MVData) {
  FParentData = MVData;
  if (MVData == nullptr)
    return;
  SetOptions(MVData->GetOptions());
  SetMVFOptions(MVData->GetMVFOptions());
  SetRTFOptions(MVData->GetRTFOptions());
  SetStyle(MVData->GetStyle());
  SetVSmallStep(1);
}

void TMVTableInplaceEdit::SetCell(int32_t Row, int32_t Col, int32_t VPadding, int32_t HPadding,
                                  TMVTableItemInfo* Table) {
  FRow = Row;
  FCol = Col;
  FTable = Table;
  FCell = Table != nullptr ? Table->GetCell(Row, Col) : nullptr;
  FTableItemNo = Table != nullptr ? Table->GetItemNo() : -1;
  SetLeftMargin(HPadding);
  SetRightMargin(HPadding);
  SetTopMargin(VPadding);
  SetBottomMargin(VPadding);
}

TCustomMarrowViewEdit* TMVTableInplaceEdit::ParentEditor() const {
  auto* Data = dynamic_cast<TMVEditorMVData*>(FParentData);
  return Data != nullptr ? Data->Editor() : nullptr;
}

// --- Permission and history of the parent editor ---

bool TMVTableInplaceEdit::GetReadOnly() const {
  const TCustomMarrowViewEdit* Parent = ParentEditor();
  return Parent == nullptr || Parent->ReadOnly() || TMarrowViewEdit::GetReadOnly();
}

void TMVTableInplaceEdit::SetReadOnly(bool Value) {
  SetReadOnlyFlag(false);
  if (TCustomMarrowViewEdit* Parent = ParentEditor())
    Parent->SetReadOnly(Value);
}

bool TMVTableInplaceEdit::BeforeChange(bool IgnoreCapture) {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  if (Parent == nullptr || !Parent->BeforeChange(true))
    return false;
  return TMarrowViewEdit::BeforeChange(IgnoreCapture);
}

void TMVTableInplaceEdit::Change(bool ClearRedo) {
  TMarrowViewEdit::Change(ClearRedo);
  if (OnCellChange)
    OnCellChange(*this, ClearRedo);
}

void TMVTableInplaceEdit::Undo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  if (GetUndoType() != 0 || Parent == nullptr)
    TMarrowViewEdit::Undo();
  else
    Parent->Undo();
}

void TMVTableInplaceEdit::Redo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  if (GetRedoType() != 0 || Parent == nullptr)
    TMarrowViewEdit::Redo();
  else
    Parent->Redo();
}

// --- Keys and navigation ---

void TMVTableInplaceEdit::KeyDown(TKey& Key, TShiftState Shift) {
  if (Key == VK_TAB && (Shift & mvx::ShiftCtrl) == 0) {
    PostMessage(std::make_unique<TMVCellNavigateMessage>((Shift & mvx::ShiftShift) != 0 ? mvcdPrev : mvcdNext));
    Key = 0;
    return;
  }
  TMarrowViewEdit::KeyDown(Key, Shift);
}

void TMVTableInplaceEdit::KeyPress(char16_t& Key) {
  const bool CtrlHeld = Host() != nullptr && (Host()->KeyboardState() & mvx::ShiftCtrl) != 0;
  if (Key == u'\t' && !CtrlHeld)
    return;
  TMarrowViewEdit::KeyPress(Key);
}

void TMVTableInplaceEdit::HandleMessage(TControlMessage& Message) {
  if (Message.Msg == WM_MVCELLNAVIGATE) {
    NavigateFromCell(static_cast<TMVCellNavigateMessage&>(Message).Direction);
    return;
  }
  TMarrowViewEdit::HandleMessage(Message);
}

void TMVTableInplaceEdit::NavigateFromCell(int32_t Direction) {
  // The table frees this editor on the way: nothing of it is touched afterwards.
  if (FTable != nullptr)
    FTable->NavigateFromCell(FRow, FCol, Direction);
}
