// The in-place cell editor: binding to its table and cell, permission and history shared with
// the editor around the table, and the keys and messages that move it between cells.
#include "engine/tables/TableInplaceEdit.h"

#include <cmath>

#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/ViewerData.h"
#include "engine/layout/ViewerMessages.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableItem.h"
#include "platform/DateTime.h"

namespace {
mvx::TMVCellEditorHostFactory& HostFactory() {
  static mvx::TMVCellEditorHostFactory Factory;
  return Factory;
}


// The time of the message being handled, in milliseconds of the process clock (0 means none).
uint32_t MessageTime() {
  const double Milliseconds = std::floor(mvx::Clock().Now() * 86400000.0);
  const auto Time = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(Milliseconds)));
  return Time != 0 ? Time : 1;
}

bool IsLeftHeld(TShiftState Shift) { return (Shift & mvx::ShiftLeft) != 0; }
}  // namespace

namespace mvx {
void SetCellEditorHostFactory(TMVCellEditorHostFactory Factory) { HostFactory() = std::move(Factory); }

std::unique_ptr<TControlHost> MakeCellEditorHost(TCustomControl& Editor, TCustomControl& Parent) {
  if (HostFactory())
    return HostFactory()(Editor, Parent);
  // Without a factory the parent's window makes it one inside itself (none when it has none).
  return Parent.Host() != nullptr ? Parent.Host()->MakeChildHost(Editor) : nullptr;
}
}  // namespace mvx

TMVTableInplaceEdit::TMVTableInplaceEdit()
    : TMarrowViewEdit([](TCustomMarrowView& Owner) { return std::make_unique<TMVTableInplaceMVData>(Owner); }) {
  // Not a root editor: no jumps activated around its saves, no drag and drop of its own.
  SetViewerFlags(uint16_t(ViewerFlags() & ~(mvflEditor | mvflRoot)));
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetWheelStep(0);
}

TMVTableInplaceEdit::~TMVTableInplaceEdit() {
  CloseNestedCellEditor();
  // The items go back into the cell while this editor and its data still exist.
  if (FTable != nullptr && FTable->InplaceEditor == this)
    FTable->CellEditorClosing(FClosingWithParent);
  if (!FClosingWithParent)
    FocusParentView();
  // What is left of the history goes with this editor's data, which may outlive the root's.
  BindHistoryTo(nullptr);
  if (FHost != nullptr) {
    FHost.reset();  // detaches the window before the editor's own parts go
  }
}

void TMVTableInplaceEdit::FocusParentView() {
  auto* View = dynamic_cast<TCustomMarrowView*>(Parent());
  if (View != nullptr && (View->ComponentState() & csDestroying) == 0 && View->CanFocus())
    View->SetFocus();
}

void TMVTableInplaceEdit::CloseNestedCellEditor() {
  auto* Nested = dynamic_cast<TMVTableInplaceEdit*>(GetInplaceEditor());
  if (Nested == nullptr)
    return;
  if (FClosingWithParent)
    Nested->MarkClosingWithParent();
  DestroyInplaceEditor();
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
  BindHistoryTo(dynamic_cast<TMVEditMVData*>(EditData().GetAbsoluteRootData()));
}

void TMVTableInplaceEdit::BindHistoryTo(TMVEditMVData* Document) {
  TMVEditMVData& Data = EditData();
  if (Document == nullptr)
    Document = &Data;
  Data.UndoHistory->Document = Document;
  Data.RedoHistory->Document = Document;
}

void TMVTableInplaceEdit::SetVPos(int32_t Pos, bool Redraw) {
  if (FTable != nullptr && FTable->CellEditorOverflows())
    TMarrowViewEdit::SetVPos(Pos, Redraw);
}

void TMVTableInplaceEdit::SetHPos(int32_t) {}

TMVTableInplaceMVData& TMVTableInplaceEdit::InplaceData() const {
  return static_cast<TMVTableInplaceMVData&>(EditData());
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

// The requests answer as the parent editor does: it undoes the cell's history while the cell
// has one, and its own otherwise.
int32_t TMVTableInplaceEdit::WMUndo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  return Parent != nullptr ? Parent->WMUndo() : TMarrowViewEdit::WMUndo();
}

int32_t TMVTableInplaceEdit::EMRedo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  return Parent != nullptr ? Parent->EMRedo() : TMarrowViewEdit::EMRedo();
}

int32_t TMVTableInplaceEdit::EMCanUndo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  return Parent != nullptr ? Parent->EMCanUndo() : TMarrowViewEdit::EMCanUndo();
}

int32_t TMVTableInplaceEdit::EMCanRedo() {
  TCustomMarrowViewEdit* Parent = ParentEditor();
  return Parent != nullptr ? Parent->EMCanRedo() : TMarrowViewEdit::EMCanRedo();
}

void TMVTableInplaceEdit::UndoHandedBack(bool Redoing) {
  SetReadOnly(false);
  Redoing ? Redo() : Undo();
}

// --- Settings of the control holding the table ---

TMVDocParameters* TMVTableInplaceEdit::GetDocParameters() {
  TCustomMarrowView* Parent = ParentViewer();
  return Parent != nullptr ? Parent->GetDocParameters() : TMarrowViewEdit::GetDocParameters();
}

bool TMVTableInplaceEdit::HasDocParameters() const {
  const TCustomMarrowView* Parent = ParentViewer();
  return Parent != nullptr ? Parent->HasDocParameters() : TMarrowViewEdit::HasDocParameters();
}

TMVRTFReaderProperties* TMVTableInplaceEdit::GetRTFReadProperties() {
  TCustomMarrowView* Parent = ParentViewer();
  return Parent != nullptr ? Parent->GetRTFReadProperties() : TMarrowViewEdit::GetRTFReadProperties();
}

bool TMVTableInplaceEdit::HasRTFReadProperties() const {
  const TCustomMarrowView* Parent = ParentViewer();
  return Parent != nullptr ? Parent->HasRTFReadProperties() : TMarrowViewEdit::HasRTFReadProperties();
}

// --- Scrolling and layout ---

void TMVTableInplaceEdit::RefreshAfterScroll(bool DoRefresh) {
  if (!Transparent)
    return;
  if (DoRefresh)
    Invalidate();
  TMarrowViewEdit::RefreshAfterScroll(DoRefresh);
}

bool TMVTableInplaceEdit::TakeAreaSizeChanged() {
  TMVTableInplaceMVData& Data = InplaceData();
  const bool Changed = Data.AreaSizeChanged;
  Data.AreaSizeChanged = false;
  return Changed;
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
  if (Message.Msg == WM_MVFREEEDITOR) {
    FreeAfterCellSelection(Message);
    return;
  }
  if (Message.Msg == WM_MVCELLUNDO || Message.Msg == WM_MVCELLREDO) {
    UndoHandedBack(Message.Msg == WM_MVCELLREDO);
    return;
  }
  TMarrowViewEdit::HandleMessage(Message);
}

void TMVTableInplaceEdit::FreeAfterCellSelection(TControlMessage& Message) {
  // This editor is gone once the view has closed it: only what is copied here is used after.
  TMVTableItemInfo* Table = FTable;
  TCustomControl* Parent = this->Parent();
  const bool Keep = Table != nullptr && Table->HasMultiCellSelection();
  const int32_t Row = Keep ? Table->SelStartRow : -1;
  const int32_t Col = Keep ? Table->SelStartCol : -1;
  const int32_t RowOffs = Keep ? Table->SelRowOffs : 0;
  const int32_t ColOffs = Keep ? Table->SelColOffs : 0;
  TMarrowViewEdit::HandleMessage(Message);
  // Closing drops the table's own selection with the cell: the cells selected stay so.
  if (Keep && Table->CellEditor() == nullptr)
    Table->Select(Row, Col, ColOffs, RowOffs);
  if (Parent != nullptr && Parent->Visible() && Parent->CanFocus())
    Parent->SetFocus();
}

void TMVTableInplaceEdit::NavigateFromCell(int32_t Direction) {
  // The table frees this editor on the way: nothing of it is touched afterwards.
  if (FTable != nullptr)
    FTable->NavigateFromCell(FRow, FCol, Direction);
}

// --- Mouse ---

TCustomMarrowView* TMVTableInplaceEdit::ParentViewer() const {
  auto* Viewer = dynamic_cast<TMarrowViewMVData*>(FParentData);
  return Viewer != nullptr ? &Viewer->MarrowView() : nullptr;
}

TPoint TMVTableInplaceEdit::ToRootClient(int32_t X, int32_t Y) const {
  TPoint At{X, Y};
  auto* Root = FParentData != nullptr ? dynamic_cast<TMarrowViewMVData*>(FParentData->GetAbsoluteRootData()) : nullptr;
  const TCustomControl* Stop = Root != nullptr ? &Root->MarrowView() : nullptr;
  for (const TCustomControl* C = this; C != nullptr && C != Stop; C = C->Parent()) {
    At.X += C->Left();
    At.Y += C->Top();
  }
  return At;
}

void TMVTableInplaceEdit::PostToRoot(std::unique_ptr<TControlMessage> Record) {
  if (FParentData != nullptr)
    mvx::PostToRootViewer(*FParentData, std::move(Record));
}

void TMVTableInplaceEdit::RecordStartClickTime() { FStartClickTime = MessageTime(); }

bool TMVTableInplaceEdit::IsDoubleClickPress(TMouseButton Button, TShiftState Shift) const {
  if (Button != mbLeftButton || (Shift & mvx::ShiftDouble) != 0 || FStartClickTime == 0)
    return false;
  // Unsigned: the clock's wrap-around still gives the time passed.
  const uint32_t DoubleClickTime = Host() != nullptr ? Host()->DoubleClickTime() : 500;
  return MessageTime() - FStartClickTime < DoubleClickTime;
}

// A press that asked for a drag of the selection starts no selection of cells.
bool TMVTableInplaceEdit::MouseBlocked() const {
  const TCustomMVData* Root = FParentData != nullptr ? FParentData->GetAbsoluteRootData() : nullptr;
  const auto* Formatted = dynamic_cast<const TCustomMVFormattedData*>(Root);
  return (EditData().State() & mvstDragRequested) != 0 ||
         (Formatted != nullptr && (Formatted->State() & mvstDragRequested) != 0);
}

void TMVTableInplaceEdit::TakeOpeningPress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FTakingOpeningPress = true;
  HostMouseDown(Button, Shift, X, Y);
  FTakingOpeningPress = false;
}

void TMVTableInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!FTakingOpeningPress && IsDoubleClickPress(Button, Shift)) {
    FStartClickTime = 0;
    // The double click at the press's point (the pointer may have moved since).
    TMVScroller::DblClick();
    MVData().DblClick(X, Y);
    Shift |= mvx::ShiftDouble;
  }
  TMarrowViewEdit::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeftButton || FTable == nullptr || MouseBlocked() || !FTable->BeginMouseSelection(FRow, FCol))
    return;
  if (TCustomMarrowView* Parent = ParentViewer())
    Parent->StartAutoScrollTimer(false);
  MouseDownInEditor = true;
}

void TMVTableInplaceEdit::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const bool Selecting = (EditData().State() & mvstSelecting) != 0;
  if (Selecting && !IsLeftHeld(Shift))
    MouseUp(mbLeftButton, Shift, X, Y);
  // The drag may reach other cells: the table around sees the move too.
  if (Selecting && IsLeftHeld(Shift))
    if (TCustomMarrowView* Parent = ParentViewer())
      Parent->MouseMove(Shift, X + Left(), Y + Top());
  TMarrowViewEdit::MouseMove(Shift, X, Y);
}

void TMVTableInplaceEdit::ForwardMouseUpToParent(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomMarrowView* Parent = ParentViewer();
  if (Parent == nullptr || FTable == nullptr || !FTable->MouseSelecting)
    return;
  Parent->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TMVTableInplaceEdit::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if ((Button == mbLeftButton || Button == mbRightButton) && MouseCapture())
    ReleaseCapture();
  // A release handed on to the control around the table reaches the root's mouse-up event
  // from there: this editor's record of it would be a second one.
  FReleaseGoesToParent =
      Button == mbLeftButton && FTable != nullptr && FTable->MouseSelecting && ParentViewer() != nullptr;
  TMarrowViewEdit::MouseUp(Button, Shift, X, Y);
  FReleaseGoesToParent = false;
  if (Button != mbLeftButton)
    return;
  MouseDownInEditor = false;
  ForwardMouseUpToParent(Button, Shift, X, Y);
  // A selection of several cells takes this cell in: the editor goes (never inside its own
  // event handling).
  if (FSelectedLook)
    PostMessage(std::make_unique<TControlMessage>(WM_MVFREEEDITOR));
  else
    SetSelectedLook(false);
}

void TMVTableInplaceEdit::SetSelectedLook(bool Selected) {
  if (Selected == FSelectedLook)
    return;
  FSelectedLook = Selected;
  if (Selected) {
    FSavedColor = Color();
    if (Style() != nullptr)
      SetColor(Style()->SelColor());
  } else {
    SetColor(FSavedColor);
  }
  Invalidate();
}

void TMVTableInplaceEdit::Click() { PostToRoot(std::make_unique<TMVClickMessageData>()); }

void TMVTableInplaceEdit::PostDragRecord(uint8_t Kind, void* Object, int32_t X, int32_t Y) {
  auto Record = std::make_unique<TMVDNDMessageData>(Kind);
  const TPoint At = ToRootClient(X, Y);
  Record->X = At.X;
  Record->Y = At.Y;
  Record->Obj = Object;
  PostToRoot(std::move(Record));
}

void TMVTableInplaceEdit::DragDrop(void* Source, int32_t X, int32_t Y) { PostDragRecord(mvmkDragDrop, Source, X, Y); }

void TMVTableInplaceEdit::DoEndDrag(void* Target, int32_t X, int32_t Y) { PostDragRecord(mvmkEndDrag, Target, X, Y); }

void TMVTableInplaceEdit::RouteEventsToRoot() {
  const auto PostUpDown = [this](uint8_t Kind, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    auto Record = std::make_unique<TMVMouseUpDownMessageData>(Kind);
    const TPoint At = ToRootClient(X, Y);
    Record->X = At.X;
    Record->Y = At.Y;
    Record->ItemNo = FTable != nullptr ? FTable->GetTopLevelItemNo() : -1;
    Record->Shift = Shift;
    Record->Button = Button;
    PostToRoot(std::move(Record));
  };
  OnMVMouseDown = [PostUpDown](TCustomMarrowView&, TMouseButton Button, TShiftState Shift, int32_t, int32_t X,
                               int32_t Y) { PostUpDown(mvmkMouseDown, Button, Shift, X, Y); };
  OnMVMouseUp = [this, PostUpDown](TCustomMarrowView&, TMouseButton Button, TShiftState Shift, int32_t, int32_t X,
                                   int32_t Y) {
    if (!FReleaseGoesToParent)
      PostUpDown(mvmkMouseUp, Button, Shift, X, Y);
  };
  OnMVDblClick = [this](TCustomMarrowView&, const std::string& Word, int32_t Style) {
    auto Record = std::make_unique<TMVDblClickMessageData>();
    Record->ClickedWord = Word;
    Record->Style = Style;
    PostToRoot(std::move(Record));
  };
  OnMouseMove = [this](TCustomControl&, TShiftState Shift, int32_t X, int32_t Y) {
    auto* Root = FParentData != nullptr ? dynamic_cast<TMarrowViewMVData*>(FParentData->GetAbsoluteRootData())
                                        : nullptr;
    if (Root != nullptr && Root->MarrowView().OnMouseMove)
      Root->MarrowView().OnMouseMove(Root->MarrowView(), Shift, X + Left(), Y + Top());
  };
}
