/*
 * Applies style commands to table cells by lending each cell's items to a hidden editor that works
 * as if they were a document of its own. ApplyToCells picks the cells and brackets the change, and
 * RunOnCells moves the items of each cell in, runs the command on them and moves them back. The
 * hidden editor reports the outer document as its root, and its undo lists point there too. Undo
 * groups must leave the editor before the next cell is taken, because taking a cell clears its
 * lists; they are gathered in one record for the whole table command.
 */
#include "engine/tables/TableTemporalEditor.h"

#include <algorithm>

#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "engine/tables/TableUndo.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/CustomMVData.h"

namespace {

// The window of a temporal editor: it shows and paints nothing; measuring uses the canvas of
// the parent control's window. Attached to the editor for its life.
class TTemporalEditorHost : public TControlHost {
public:
  TTemporalEditorHost(TCustomControl& Control, TControlHost& ParentHost, int32_t ClientWidth)
      : FControl(Control), FParentHost(ParentHost) {
    // The parent's width may be all there is to lay out against, so a height of 1 does.
    Control.HostResized(ClientWidth, 1, ClientWidth, 1);
    Control.AttachHost(*this);
  }
  // Calls into the control, so the host has to go while the editor still exists.
  ~TTemporalEditorHost() override { FControl.DetachHost(); }
  TTemporalEditorHost(const TTemporalEditorHost&) = delete;
  TTemporalEditorHost& operator=(const TTemporalEditorHost&) = delete;

  void Invalidate(const TRect*) override {}
  void Update() override {}
  void ScrollClient(int32_t, int32_t) override {}
  void ScrollBarChanged(TScrollBarKind) override {}
  void FrameChanged() override {}
  void BoundsChanged() override {}
  void CursorChanged() override {}
  void CaretChanged() override {}
  void SetFocus() override {}
  bool Focused() const override { return false; }
  void SetMouseCapture(bool) override {}
  void StartTimer(uint32_t, uint32_t) override {}
  void StopTimer(uint32_t) override {}
  TPoint CursorPos() const override { return TPoint{-1, -1}; }
  TShiftState KeyboardState() const override { return TShiftState{}; }
  int32_t WheelScrollLines() const override { return 3; }
  // Borrowed from the parent's host, which therefore has to outlive this one.
  TCanvas& MeasureCanvas() override { return FParentHost.MeasureCanvas(); }
  void Detached() override {}

private:
  TCustomControl& FControl;
  TControlHost& FParentHost;
};

}  // namespace

// With nested editors the call climbs from parent to parent until one has no parent data, and that
// one answers with the inherited root.
TCustomMVData* TMVTableTemporalEditorData::GetAbsoluteRootData() const {
  return FParentEditorData != nullptr ? FParentEditorData->GetAbsoluteRootData() : TMVEditorMVData::GetAbsoluteRootData();
}

TMVTableTemporalEditor::TMVTableTemporalEditor(TCustomMarrowViewEdit& Owner)
    : TMarrowViewEdit([](TCustomMarrowView& View) { return std::make_unique<TMVTableTemporalEditorData>(View); }) {
  // The factory above makes the data object of exactly this type, which the cast relies on. The
  // parent link has to be set before the next line, or the root found would be this editor's own.
  static_cast<TMVTableTemporalEditorData&>(EditData()).SetParentEditorData(&Owner.EditData());
  FRootData = EditData().GetAbsoluteRootData();
  SetVisible(false);
  SetParent(&Owner);
  // An owner without a host leaves this editor without one as well. A client width of 0 is raised
  // to 1.
  if (Owner.Host() != nullptr)
    FHost = std::make_unique<TTemporalEditorHost>(*this, *Owner.Host(), std::max(Owner.ClientWidth(), 1));
  // The records made here are handed to the outer document's history: they act on it.
  if (auto* Root = dynamic_cast<TMVEditMVData*>(FRootData)) {
    EditData().UndoHistory->Document = Root;
    EditData().RedoHistory->Document = Root;
  }
}

TMVTableTemporalEditor::~TMVTableTemporalEditor() {
  // First of all steps, since the host's destructor detaches itself from this editor.
  FHost.reset();
  // The lists go back to their own document before it clears them.
  EditData().UndoHistory->Document = &EditData();
  EditData().RedoHistory->Document = &EditData();
  SetParent(nullptr);
}

// Leaves Cell without its items until GiveItemsBack, so each call needs its counterpart, also when
// the command throws.
void TMVTableTemporalEditor::TakeItemsFrom(TCustomMVData& Cell) {
  TMVEditMVData& Data = EditData();
  // RunOnCells takes a non-empty history as a sign that the command recorded something for this
  // cell, so groups of an earlier cell must not remain.
  Data.ClearUndoLists();
  if (Data.GetItemCount() > 0)
    Data.DeleteItems(0, Data.GetItemCount());
  Data.MoveItemsFrom(&Cell);
  SetModified(false);
  Format();
  // The commands work on the selection; selecting everything makes them reach the whole cell.
  SelectAll();
}

void TMVTableTemporalEditor::GiveItemsBack(TCustomMVData& Cell) {
  // Whatever the cell holds by now is dropped, so that the lent items become its entire content.
  if (Cell.GetItemCount() > 0)
    Cell.DeleteItems(0, Cell.GetItemCount());
  Cell.MoveItemsFrom(&EditData());
}

// Each removal shifts the remaining groups down, so index 0 is read every time. With Count 5 and
// three groups in Source, three are moved and the loop ends.
void TMVTableTemporalEditor::TakeUndoGroups(TMVUndoList& Source, int32_t Count) {
  TMVUndoList& Target = *EditData().UndoHistory;
  for (int32_t I = 0; I < Count && Source.Count() > 0; ++I)
    Target.AddInfos(Source.DeleteWithoutFree(0));
}

int32_t TMVTableTemporalEditor::GiveGroups(TMVUndoList& Target, bool Redo) {
  TMVUndoList& Source = Redo ? *EditData().RedoHistory : *EditData().UndoHistory;
  // Read before the loop empties Source; afterwards it would be 0.
  const int32_t Count = Source.Count();
  while (Source.Count() > 0)
    Target.AddInfos(Source.DeleteWithoutFree(0));
  return Count;
}

// Command runs with events silenced. The flag is cleared on both ways out, whatever it was before,
// so calls should not be nested.
void TMVTableTemporalEditor::WorkForTable(const std::function<void()>& Command) {
  TMVEditMVData& Data = EditData();
  Data.SetState(Data.State() | mvstNoEvents);
  try {
    Command();
  } catch (...) {
    Data.SetState(Data.State() & ~mvstNoEvents);
    throw;
  }
  Data.SetState(Data.State() & ~mvstNoEvents);
}

// --- The table's commands on its cells ---------------------------------------------------------

namespace {

// The editor of the absolute root document holding Table, or none.
TCustomMarrowViewEdit* RootEditorOf(const TMVTableItemInfo& Table) {
  TCustomMVData* Owner = Table.OwnerData();
  auto* Root = Owner != nullptr ? dynamic_cast<TMVEditorMVData*>(Owner->GetAbsoluteRootData()) : nullptr;
  return Root != nullptr && Root->Editor() != nullptr ? &Root->Editor()->GetRootEditor() : nullptr;
}

// Operation is the Code given to ApplyStyleConversion. Cases 2 and 3 depend on the conversion
// handlers that RunOnCells copies from the root editor; an unknown number changes nothing.
void RunCommand(TMVTableTemporalEditor& Editor, int32_t Operation, int32_t Value) {
  switch (Operation) {
  case 0:
    Editor.ApplyParaStyle(Value);
    break;
  case 1:
    Editor.ApplyTextStyle(Value);
    break;
  case 2:
    Editor.ApplyParaStyleConversion(Value);
    break;
  case 3:
    Editor.ApplyStyleConversion(Value);
    break;
  case 4:
    Editor.ApplyParaStyleTemplate(Value);
    break;
  case 5:
    Editor.ApplyTextStyleTemplate(Value, false);
    break;
  default:
    break;
  }
}

// The record of the cells' groups, when the table's changes are recorded.
std::unique_ptr<TMVUndoMultiCellsModify> NewMultiCellsRecord(const TMVTableItemInfo& Table) {
  // OwnerData() is used without a test because ApplyToCells has already found a root editor
  // through it.
  const int32_t ItemNo = Table.GetUndoItemNo();
  auto* Root = dynamic_cast<TMVEditMVData*>(Table.OwnerData()->GetAbsoluteRootData());
  if (ItemNo < 0 || Root == nullptr)
    return nullptr;
  auto Record = std::make_unique<TMVUndoMultiCellsModify>();
  Record->ItemNo = ItemNo;
  Record->UndoList = std::make_unique<TMVUndoList>(Root);
  return Record;
}

}  // namespace

std::unique_ptr<TMVTableTemporalEditor> TMVTableItemInfo::CreateTemporalEditor() {
  TCustomMarrowViewEdit* Root = RootEditorOf(*this);
  if (Root == nullptr)
    return nullptr;
  auto Editor = std::make_unique<TMVTableTemporalEditor>(*Root);
  Editor->SetOptions(Root->Options());
  Editor->SetEditorOptions(Root->EditorOptions());
  Editor->SetStyle(Root->Style());
  // Only the difference between zero and non-zero is taken over: a root limit of 0 stays 0, while
  // 50 becomes -1.
  Editor->SetUndoLimit(Root->GetUndoLimit() == 0 ? 0 : -1);
  return Editor;
}

void TMVTableItemInfo::CellsToApply(bool SelectedOnly, TMVIntegerList& Rows, TMVIntegerList& Cols) {
  if (SelectedOnly) {
    GetSelectedCells(Rows, Cols, true);
    return;
  }
  TableRows->ForEachCell([&](int32_t Row, int32_t Col, TMVTableCellData&) {
    if (QueryCellEditing(Row, Col, false)) {
      Rows.Add(Row);
      Cols.Add(Col);
    }
  });
}

bool TMVTableItemInfo::RunOnCells(TCustomMarrowViewEdit& Root, int32_t Operation, int32_t Value,
                                  const TMVIntegerList& Rows, const TMVIntegerList& Cols) {
  std::unique_ptr<TMVTableTemporalEditor> Editor = CreateTemporalEditor();
  if (Operation == 2)
    Editor->OnParaStyleConversion = Root.OnParaStyleConversion;
  if (Operation == 3)
    Editor->OnStyleConversion = Root.OnStyleConversion;
  std::unique_ptr<TMVUndoMultiCellsModify> Record = NewMultiCellsRecord(*this);
  bool Changed = false;  // a cell lent its items
  for (int32_t I = 0; I < Rows.Count(); ++I) {
    // Indexes outside the grid give null here and are skipped like empty slots.
    TMVTableCellData* Cell = TableRows->CellOrNull(Rows[I], Cols[I]);
    if (Cell == nullptr || Cell->CellEditor() != nullptr)
      continue;  // the edited cell's items are its editor's
    Editor->TakeItemsFrom(*Cell);
    try {
      Editor->WorkForTable([&] { RunCommand(*Editor, Operation, Value); });
    } catch (...) {
      // Without this the lent items would be destroyed together with the editor.
      Editor->GiveItemsBack(*Cell);
      throw;
    }
    TMVUndoList& Recorded = *Editor->EditData().UndoHistory;
    if (Record != nullptr && Recorded.Count() > 0)
      Record->AddCell(Rows[I], Cols[I], Recorded);
    Editor->GiveItemsBack(*Cell);
    // The items come back without their layout, changed or not (without undo nothing tells).
    Changed = true;
    MarkChanged();
  }
  TMVUndoList* List = ActiveTableUndoList(OwnerData());
  // The record joins the group that is last in the outer list; with no such group, or no recorded
  // cell, it is freed on return.
  if (Record != nullptr && Record->RowList.Count() > 0 && List != nullptr && List->LastGroup() != nullptr)
    List->AddInfo(std::move(Record));
  return Changed;
}

// With SelectedOnly the change is bracketed, reformatted and notified here. Without it the cells
// are only changed, and none of those steps happens.
void TMVTableItemInfo::ApplyToCells(int32_t Operation, int32_t Value, bool SelectedOnly) {
  TCustomMarrowViewEdit* Root = RootEditorOf(*this);
  auto* Document = dynamic_cast<TMVEditMVData*>(OwnerData());
  if (!Options().Contains(mvtoEditing) || Root == nullptr || Document == nullptr)
    return;
  TMVIntegerList Rows, Cols;
  CellsToApply(SelectedOnly, Rows, Cols);
  if (SelectedOnly && (Rows.Count() == 0 || !CanChange()))
    return;
  const int32_t ItemNo = GetItemNo();
  int32_t OldWidth = 0;
  if (SelectedOnly) {
    // Has to be measured before the cells change, as the reformatting below is given the old
    // width.
    OldWidth = MeasureTableParaWidth(*Document, ItemNo);
    BeginTableChange();
  }
  bool Changed = false;
  try {
    Changed = RunOnCells(*Root, Operation, Value, Rows, Cols);
  } catch (...) {
    // Balances BeginTableChange before the exception travels on.
    if (SelectedOnly)
      EndTableChange();
    throw;
  }
  // New text styles may spell differently.
  if (Operation == 1 || Operation == 3 || Operation == 5)
    LiveSpellingRestart();
  if (!SelectedOnly)
    return;
  if (Changed)
    Document->ReformatChangedItem(ItemNo, OldWidth);
  EndTableChange();
  NotifyChange(true);
}

// True means that the table sits in an editor and the command was passed on, not that a cell
// changed: ApplyToCells may still return early, for instance without mvtoEditing.
bool TMVTableItemInfo::ApplyStyleConversion(int32_t UserData, bool SelectedOnly, uint8_t Code) {
  if (RootEditorOf(*this) == nullptr || dynamic_cast<TMVEditMVData*>(OwnerData()) == nullptr)
    return false;
  ApplyToCells(Code, UserData, SelectedOnly);
  return true;
}

void TMVTableItemInfo::LiveSpellingRestart() {
  const int32_t ItemNo = GetItemNo();
  if (auto* Document = dynamic_cast<TMVEditMVData*>(OwnerData()); Document != nullptr && ItemNo >= 0)
    Document->LiveSpellingSetBack(ItemNo, 0);
}
