// Editing a table cell in place: the table opens a TMVTableInplaceEdit exactly over the cell,
// lends it the cell's items, keeps it in step while the user types, closes it (giving the
// items back and folding its history into the document's), and moves it between cells.
#include <memory>
#include <utility>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"

MVX_DECLARE_EXCEPTION(EMVTableInplaceError, EMarrowViewError);

namespace {

// While a cell's items move between the cell and its editor, the root viewer's live spelling
// keeps out of them (it walks an edited cell's items in the editor's document); it goes on
// afterwards. Moved: the document the walk must not stay in (the cell when the editor takes its
// items, the editor's document when it closes).
class TSpellingPauseForMove {
public:
  explicit TSpellingPauseForMove(const TCustomMVData* Document) {
    if (const auto* Root = Document != nullptr ? dynamic_cast<TMarrowViewMVData*>(Document->GetAbsoluteRootData())
                                               : nullptr)
      FSpeller = Root->MarrowView().LiveSpeller();
    if (FSpeller != nullptr)
      FSpeller->StopChecking(false);
  }
  ~TSpellingPauseForMove() {
    if (FSpeller != nullptr)
      FSpeller->DelayAndResume();
  }
  TSpellingPauseForMove(const TSpellingPauseForMove&) = delete;
  TSpellingPauseForMove& operator=(const TSpellingPauseForMove&) = delete;
  void Moved(TCustomMVData& Left) {
    if (FSpeller != nullptr)
      FSpeller->NotifyCellRemoved(&Left);
  }

private:
  TMVLiveSpeller* FSpeller = nullptr;
};

// The editor document holding the table, or none (a viewer's document, not inserted).
TMVEditorMVData* EditorDocumentOf(const TMVTableItemInfo& Table) {
  return dynamic_cast<TMVEditorMVData*>(Table.OwnerData());
}

// The editor settings the cell editor takes from the editor around the table.
void CopyEditorSettings(TMVTableInplaceEdit& Editor, TCustomMarrowViewEdit& Outer) {
  Editor.AssignEditorSettings(Outer);
  TMVEditorOptions Options = Outer.GetRootEditor().EditorOptions();
  Options.Include(mvoWantTabs);
  Editor.SetEditorOptions(Options);
  Editor.SetCustomCaretInterval(Outer.GetRootEditor().CustomCaretInterval());
  Editor.SetUndoLimit(Outer.GetRootEditor().GetUndoLimit() != 0 ? -1 : 0);
}

void PlaceCaretAtEdge(TMVEditMVData& Data, bool AtEnd) {
  if (Data.GetItemCount() == 0)
    return;
  const int32_t ItemNo = AtEnd ? Data.GetItemCount() - 1 : 0;
  const int32_t Offs = AtEnd ? Data.GetItemEndOffset(ItemNo) : (Data.GetItem(0)->StyleNo >= 0 ? 1 : 0);
  mvx::PlaceCaret(Data, mvx::TMVItemPos{ItemNo, Offs});
}

// The cell's items become the whole of the editor's document (which may have made an empty
// item of its own meanwhile).
void TakeCellItems(TMVEditMVData& Data, TMVTableCellData& Cell) {
  if (Data.GetItemCount() > 0)
    Data.DeleteItems(0, Data.GetItemCount());
  Data.MoveItemsFrom(&Cell);
  Data.ClearUndoLists();
}

// The cell editor becomes the focused control. The editor losing the focus to it (the one
// around the table, or the cell editor of an outer table) keeps its caret and hyperlinks: the
// focus stays inside the root document.
void FocusCellEditor(TMVTableInplaceEdit& Editor, TCustomMVData& Document) {
  if (TCustomMVData* Root = Document.GetAbsoluteRootData()) {
    mvx::TStateBitGuard Suspended(*Root, mvstFocusSuspended);
    TMVScroller::MakeActiveControl(Editor);
  }
  Editor.StartCustomCaretTimer();
}

}  // namespace

// The editor exactly over the cell, VOffset below its top (the content's vertical alignment).
void TMVTableItemInfo::SetCellEditorBounds(const TMVTableCellData& Cell, TCustomMVFormattedData& Document,
                                           int32_t VOffset) {
  // The table's item position in the control's client coordinates (DrawLeft and DrawTop are
  // where it was last painted or hit-tested, which need not be there).
  if (!Document.GetItemClientCoords(GetItemNo(), CaptureLeft, CaptureTop)) {
    CaptureLeft = DrawLeft - Document.GetHScrollPos();
    CaptureTop = DrawTop - Document.GetVScrollPos();
  }
  SetInplaceEditorBounds(CaptureLeft + Cell.Left, CaptureTop + Cell.Top + VOffset, Cell.Width,
                         std::max(1, Cell.Height - VOffset));
}

void TMVTableItemInfo::SetInplaceEditorBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr)
    return;
  // No taller window is made: the editor scrolls its content instead.
  Editor->SetBounds(Left, Top, Width, std::min(Height, MaxCellEditorHeight));
  // Scrolling the view moves the editor from its unclamped top: the new one.
  Editor->SetTag(Top);
  if ((TableState & mvtsPaddingChanged) != 0)
    Editor->Format();
  TableState &= uint16_t(~mvtsPaddingChanged);
}

bool TMVTableItemInfo::CellEditorOverflows() const {
  const TMVTableInplaceEdit* Editor = CellEditor();
  return Editor != nullptr && Editor->EditData().DocumentHeight > Editor->Height();
}

void TMVTableItemInfo::PlaceCellEditor() {
  TMVTableInplaceEdit* Editor = CellEditor();
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  if (Editor == nullptr || Document == nullptr || Editor->Cell() == nullptr)
    return;
  // The offset follows the editor's content (the cell measures the editor while it is open).
  SetCellEditorBounds(*Editor->Cell(), *Document, std::max(0, Editor->Cell()->GetVAlignOffset()));
}

void TMVTableItemInfo::CellPaddingsChanged() {
  MarkChanged();
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr)
    return;
  Editor->SetCell(Editor->Row(), Editor->Col(), CellVPadding(), CellHPadding(), this);
  TableState |= mvtsPaddingChanged;
}

TMVTableInplaceEdit* TMVTableItemInfo::CellEditor() const { return static_cast<TMVTableInplaceEdit*>(InplaceEditor); }

bool TMVTableItemInfo::QueryCellEditing(int32_t Row, int32_t Col, bool Automatic) {
  bool AllowEdit = true;
  if (OnCellEditing)
    OnCellEditing(*this, Row, Col, Automatic, AllowEdit);
  return AllowEdit;
}

// --- Opening ---

void TMVTableItemInfo::StartCellEditing(int32_t ItemNo, int32_t Row, int32_t Col, bool NoQuery, bool RecordTime,
                                        bool CaretToEnd, bool CaretToStart, bool ActivateJumps) {
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  if (!IsInserted() || Document == nullptr || Document->Editor() == nullptr || Cell == nullptr ||
      (!NoQuery && !QueryCellEditing(Row, Col, false)))
    return;
  if (ItemNo < 0)
    ItemNo = GetItemNo();
  DestroyInplaceEditor(true);
  UnchooseCell();
  Document->SetSelectionBounds(ItemNo, ItemNo, 1, 1);

  TCustomMarrowViewEdit& Outer = *Document->Editor();
  auto Editor = std::make_unique<TMVTableInplaceEdit>();
  Editor->SetParentData(Document);
  CopyEditorSettings(*Editor, Outer);
  Editor->RouteEventsToRoot();
  Editor->OnCellChange = [this](TMVTableInplaceEdit&, bool ClearRedo) { CellEditorChanged(ClearRedo); };
  TMVTableInplaceEdit* Raw = Editor.get();
  Editor->OnCaretGetOut = [Raw](TCustomMarrowViewEdit&, TMVGetOutDirection Direction) {
    Raw->PostMessage(std::make_unique<TMVCellNavigateMessage>(int32_t(Direction)));
  };
  Editor->SetColor(GetCellColor(*Cell));
  Editor->Transparent = IsCellTransparent(*Cell);
  Editor->SetParent(&Outer);
  // The editor stands exactly over the cell: its content scrolls, if at all, without bars.
  Editor->SetVScrollVisible(false);
  Editor->SetHScrollVisible(false);

  EditedMinParaWidth = MeasureTableParaWidth(*Document, ItemNo);
  const int32_t VOffset = std::max(0, Cell->GetVAlignOffset());  // of the cell's own content
  Editor->SetCell(Row, Col, CellVPadding(), CellHPadding(), this);
  TSpellingPauseForMove Spelling(Document);
  TakeCellItems(Editor->EditData(), *Cell);
  InplaceEditor = Editor.release();
  Cell->SetCellEditor(Raw);
  Spelling.Moved(*Cell);
  SetCellEditorBounds(*Cell, *Document, VOffset);
  Raw->AdoptHost(mvx::MakeCellEditorHost(*Raw, Outer));
  Raw->Format();
  if (RecordTime)
    Raw->RecordStartClickTime();
  if (ActivateJumps || Outer.GetRootEditor().ReadOnly())
    Raw->InplaceData().ActivateOwnJumps();

  Raw->SetVisible(true);
  Outer.SetChosenData(Cell, this);
  ChosenRow = Row;
  ChosenCol = Col;
  EditedMinDocWidth = MeasureCellEditorWidth(*Document, *Cell);
  if (CaretToEnd || CaretToStart) {
    PlaceCaretAtEdge(Raw->EditData(), CaretToEnd);
    // The current styles are those of the item at the caret: typed text joins the cell's text.
    Raw->EditData().UpdateCaret(false, false, false);
    Raw->DoCurTextStyleChange();
    Raw->DoCurParaStyleChange();
  }
  FocusCellEditor(*Raw, *Document);
}

void TMVTableItemInfo::EditCell(int32_t Row, int32_t Col) {
  if (Row < 0 || Row >= GetRowCount() || Col < 0 || Col >= GetColCount())
    throw EMarrowViewError("Invalid row or column index");
  int32_t MainRow = Row, MainCol = Col;
  if (TableRows->GetMainCell(Row, Col, MainRow, MainCol) == nullptr)
    return;
  StartCellEditing(-1, MainRow, MainCol, false, false, false, true, false);
}

TCustomMVData* TMVTableCellData::Edit() {
  if (TCustomMVFormattedData* Edited = EditedDocument(); Edited != nullptr)
    return Edited;
  TMVTableItemInfo* Table = GetTable();
  if (Table == nullptr)
    return this;
  int32_t Row = -1, Col = -1;
  Table->GetCellPosition(this, Row, Col);
  if (Row < 0)
    return this;
  Table->EditCell(Row, Col);
  TCustomMVFormattedData* Edited = EditedDocument();
  return Edited != nullptr ? Edited : this;
}

// --- Closing ---

void TMVTableItemInfo::DestroyInplaceEditor(bool Notify) {
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr || FClosingEditor)
    return;
  FClosingEditor = true;
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  // The view, not the editor: an editor being destroyed has left its document already, and the
  // view must still forget the cell that goes with the table.
  TMVScroller* View = Document != nullptr ? &Document->MarrowView() : nullptr;
  if (View != nullptr && View->ChosenMVData() == Editor->Cell()) {
    if (Notify)
      View->UnassignChosenData(Editor->Cell());
    else
      View->SetChosenDataDirect(nullptr);  // the cell goes with the table: the view only forgets it
  }
  if (!Notify)
    Editor->MarkClosingWithParent();
  delete Editor;  // its destructor gives the items back (CellEditorClosing)
  InplaceEditor = nullptr;
  FClosingEditor = false;
}

void TMVTableItemInfo::CellEditorClosing(bool Clearing) {
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr)
    return;
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  Clearing = Clearing || Document == nullptr || Document->Editor() == nullptr ||
             (Document->Editor()->ComponentState() & csDestroying) != 0;
  // The document's lists may be going away with it: the history goes only into a living one.
  if (!Clearing)
    FlushEditorUndo(true);

  const int32_t Row = Editor->Row();
  const int32_t Col = Editor->Col();
  TMVTableCellData* Cell = Editor->Cell();
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  Editor->EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  {
    TSpellingPauseForMove Spelling(Document);
    Spelling.Moved(Editor->EditData());
    if (Cell != nullptr) {
      Cell->MoveItemsFrom(&Editor->EditData());
      Cell->SetCellEditor(nullptr);
    }
    InplaceEditor = nullptr;
  }
  if (!Clearing) {
    // The cell holds the editor's content again: the table's paragraph is laid out again (the
    // cells measure their own documents now), not the whole document.
    MarkChanged();
    Document->ReformatAndRestoreCaret(false, true, false, GetItemNo(), false);
    if (Cell != nullptr && Cell->GetItemCount() > 0)
      Cell->SetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs);
    Document->Invalidate();
    Document->Editor()->FireCaretMove();
    // Closing a cell editor takes the hyperlinks of the documents around it off; a read-only
    // root keeps them clickable.
    TCustomMarrowViewEdit& Root = Document->Editor()->GetRootEditor();
    if (Root.ReadOnly())
      Root.ActivateJumps();
  }
  if (OnCellEndEdit)
    OnCellEndEdit(*this, Row, Col, Clearing);
}

// --- Keeping it in step ---

namespace {

// Sets a state bit of the table for a scope, cleared at its end (also when the scope throws).
class TTableStateBit {
public:
  TTableStateBit(TMVTableItemInfo& Table, uint16_t Bit) : FTable(Table), FBit(Bit) { Table.TableState |= Bit; }
  ~TTableStateBit() { FTable.TableState &= uint16_t(~FBit); }
  TTableStateBit(const TTableStateBit&) = delete;
  TTableStateBit& operator=(const TTableStateBit&) = delete;

private:
  TMVTableItemInfo& FTable;
  uint16_t FBit;
};

bool SameBounds(const TCustomControl& Control, const TRect& Bounds) {
  return Control.Left() == Bounds.Left && Control.Top() == Bounds.Top && Control.Width() == Bounds.Width() &&
         Control.Height() == Bounds.Height();
}

}  // namespace

int32_t TMVTableItemInfo::MeasureTableParaWidth(TMVEditMVData& Document, int32_t ItemNo) const {
  int32_t Width = 0;
  if (ItemNo >= 0)
    Document.MeasureItemParaWidth(ItemNo, Width);
  return Width;
}

int32_t TMVTableItemInfo::MeasureCellEditorWidth(TCustomMVFormattedData& Document, const TMVTableCellData& Cell) const {
  TCanvas* Canvas = Document.GetFormatCanvas();
  return Canvas != nullptr ? Cell.GetMinWidth(nullptr, *Canvas) : 0;
}

bool TMVTableItemInfo::CellEditorNeedsFullReformat(TMVEditorMVData& Document, const TMVTableCellData& Cell,
                                                   int32_t ItemNo) {
  const int32_t ContentWidth = MeasureCellEditorWidth(Document, Cell);
  if (ContentWidth == EditedMinDocWidth)
    return false;
  EditedMinDocWidth = ContentWidth;
  // Only a table paragraph whose least width crosses the document width moves other lines.
  const int32_t OldWidth = EditedMinParaWidth;
  const int32_t NewWidth = MeasureTableParaWidth(Document, ItemNo);
  EditedMinParaWidth = NewWidth;
  return NewWidth != OldWidth && (OldWidth >= Document.DocumentWidth || NewWidth > Document.DocumentWidth);
}

void TMVTableItemInfo::CellEditorChanged(bool ClearRedo) {
  TMVTableInplaceEdit* Editor = CellEditor();
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  if ((TableState & mvtsResizingEditor) != 0 || Editor == nullptr || Document == nullptr || !Editor->Modified())
    return;
  Editor->SetModified(false);
  const int32_t ItemNo = GetItemNo();
  if (ItemNo < 0 || Editor->Cell() == nullptr)
    return;
  // A change that gave the editor's document neither a new size nor a new least width (a
  // character typed on its line) leaves the table as it is laid out.
  if (!Editor->TakeAreaSizeChanged() && MeasureCellEditorWidth(*Document, *Editor->Cell()) == EditedMinDocWidth) {
    NotifyChange(ClearRedo);
    return;
  }
  Layout->TableWidth = 0;
  const TRect OldBounds{Editor->Left(), Editor->Top(), Editor->Left() + Editor->Width(),
                        Editor->Top() + Editor->Height()};
  {
    TTableStateBit Quiet(*this, mvtsResizingEditor);
    const bool Full = CellEditorNeedsFullReformat(*Document, *Editor->Cell(), ItemNo);
    Document->ReformatAndRestoreCaret(Full, true, false, ItemNo, false);
    Editor->EditData().UpdateCaret(true, true, false);  // scrolled into view in its new place
    Editor->SetModified(false);
    Editor->TakeAreaSizeChanged();  // the table's own placing of the editor sized it again
  }
  if (!SameBounds(*Editor, OldBounds))
    Document->Refresh();
  NotifyChange(ClearRedo);
}

void TMVTableItemInfo::NotifyChange(bool ClearRedo) {
  if (auto* Document = dynamic_cast<TMVEditMVData*>(OwnerData()))
    Document->Change(ClearRedo);
}

// --- Suspending ---

namespace {

// The item of the editor's document that is chosen: the one whose sub-document has a cell
// editor of its own, else the one holding a selection of its own.
TCustomMVItemInfo* ChosenItemOf(const TMVTableInplaceEdit& Editor) {
  return Editor.ChosenItem() != nullptr ? Editor.ChosenItem()
                                        : Editor.EditData().InteractionOrNone().ChosenItem;
}

bool HoldsItem(const TCustomMVData& Data, const TCustomMVItemInfo* Item) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Item != nullptr && Data.GetItem(I) == Item)
      return true;
  return false;
}

}  // namespace

void TMVTableItemInfo::SuspendCellEditing() {
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr)
    return;
  if (Editor->MouseDownInEditor)
    throw EMVTableInplaceError("Cannot destroy cell inplace editor at this time");
  // A table inside the cell with a cell editor of its own remembers that cell itself.
  TCustomMVItemInfo* Chosen = ChosenItemOf(*Editor);
  if (auto* Inner = dynamic_cast<TMVTableItemInfo*>(Chosen); Inner != nullptr && Inner->CellEditor() != nullptr)
    Inner->SuspendCellEditing();
  TMVEditMVData& Data = Editor->EditData();
  Data.GetSelectionBounds(SavedEditing.StartItemNo, SavedEditing.EndItemNo, SavedEditing.StartItemOffs,
                          SavedEditing.EndItemOffs, false);
  SavedEditing.ChosenItem = Chosen;
  SavedEditing.Row = Editor->Row();
  SavedEditing.Col = Editor->Col();
  SavedEditing.Saved = true;
  DestroyInplaceEditor(true);
}

void TMVTableItemInfo::ResumeCellEditing() {
  if (!SavedEditing.Saved)
    return;
  SavedEditing.Saved = false;
  StartCellEditing(-1, SavedEditing.Row, SavedEditing.Col, true, false, false, true, false);
  TMVTableInplaceEdit* Editor = CellEditor();
  if (Editor == nullptr)
    return;
  TMVEditMVData& Data = Editor->EditData();
  const int32_t Count = Data.GetItemCount();
  if (SavedEditing.StartItemNo < Count && SavedEditing.EndItemNo < Count)
    Data.SetSelectionBounds(SavedEditing.StartItemNo, SavedEditing.EndItemNo, SavedEditing.StartItemOffs,
                            SavedEditing.EndItemOffs);
  // The chosen item is chosen again only while the cell still holds it: the saved pointer may
  // name an item freed meanwhile, so it is only compared until it is found.
  TCustomMVItemInfo* Chosen = std::exchange(SavedEditing.ChosenItem, nullptr);
  if (!HoldsItem(Data, Chosen))
    Chosen = nullptr;
  if (auto* Inner = dynamic_cast<TMVTableItemInfo*>(Chosen))
    Inner->ResumeCellEditing();
  Editor->Invalidate();
}

// --- The editor's history ---

namespace {

// Source's groups become one cell record in a new group of Target; an empty Source only lets
// an empty last group of Target go.
void FoldHistory(TMVUndoList& Source, TMVUndoList& Target, int32_t ItemNo, const TMVTableInplaceEdit& Editor,
                 bool Redo) {
  if (Source.Count() == 0) {
    Target.DeleteEmptyLastGroup();
    return;
  }
  const std::string Caption = Source.LastGroup()->Caption;
  if (ItemNo < 0 || !Target.BeginGroup(mvutModifyItem, Caption, ItemNo, 1)) {
    Source.Clear();
    return;
  }
  TMVEditMVData& Data = Editor.EditData();
  Target.AddInfo(mvx::MakeCellModifyRecord(ItemNo, Editor.Row(), Editor.Col(), Data.GetCaretItemNo(),
                                           Data.GetCaretOffset(), Source, Redo));
}

}  // namespace

void TMVTableItemInfo::FlushEditorUndo(bool KeepNothing) {
  TMVTableInplaceEdit* Editor = CellEditor();
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  if (Editor == nullptr || Document == nullptr)
    return;
  TMVEditMVData& Data = Editor->EditData();
  const int32_t ItemNo = GetUndoItemNo();
  FoldHistory(*Data.UndoHistory, *Document->UndoHistory, ItemNo, *Editor, false);
  FoldHistory(*Data.RedoHistory, *Document->RedoHistory, ItemNo, *Editor, true);
  (void)KeepNothing;  // the editor's emptied lists keep their limit either way
}

// --- Moving between cells ---

void TMVTableItemInfo::NavigateFromCell(int32_t Row, int32_t Col, int32_t Direction) {
  TMVEditorMVData* Document = EditorDocumentOf(*this);
  if (Document == nullptr)
    return;
  if (Direction == mvdHome || Direction == mvdEnd) {
    DestroyInplaceEditor(true);
    PlaceCaretAtEdge(*Document, Direction == mvdEnd);
    Document->Editor()->SetFocus();
    return;
  }
  int32_t NewRow = -1, NewCol = -1;
  if (GetNextCell(Row, Col, Direction, NewRow, NewCol, false, true)) {
    const bool ToEnd = Direction == mvcdLeft || Direction == mvcdUp || Direction == mvcdPrev;
    StartCellEditing(-1, NewRow, NewCol, false, false, ToEnd, !ToEnd, false);
    return;
  }
  const TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  const bool Before = (Direction == mvcdLeft && Col == 0) || (Direction == mvcdUp && Row == 0);
  const bool After = Cell != nullptr && ((Direction == mvcdRight && Col + Cell->ColSpan >= GetColCount()) ||
                                         (Direction == mvcdDown && Row + Cell->RowSpan >= GetRowCount()));
  if (!Before && !After)
    return;
  const int32_t ItemNo = GetItemNo();
  DestroyInplaceEditor(true);
  mvx::PlaceCaret(*Document, mvx::TMVItemPos{ItemNo, After ? 1 : 0});
  Document->Editor()->SetFocus();
}

void TMVTableCellData::DestroyInplaceEditor() {
  if (auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor());
      Editor != nullptr && Editor->Table() != nullptr)
    Editor->Table()->DestroyInplaceEditor(true);
}

// --- Entering with the caret ---

namespace {

// The column of the cell of Row that X (relative to the table) falls in; the last one past
// the right edge.
int32_t ColumnAt(const TMVTableItemInfo& Table, int32_t Row, int32_t X) {
  int32_t MainRow = 0, MainCol = 0;
  for (int32_t Col = 0; Col < Table.GetColCount(); ++Col) {
    const TMVTableCellData* Cell = Table.TableRows->GetMainCell(Row, Col, MainRow, MainCol);
    if (Cell != nullptr && X < Cell->Left + Cell->Width)
      return Col;
  }
  return Table.GetColCount() - 1;
}

// Moving right (0) or down (2) into the table: the first row's cell; left (1) or up (3): the
// last row's, with the caret at its end.
bool EnterTable(TCustomMVData& Document, int32_t ItemNo, int32_t Direction, int32_t X) {
  auto* Table = dynamic_cast<TMVTableItemInfo*>(Document.GetItem(ItemNo));
  if (Table == nullptr || Table->GetRowCount() == 0 || Table->GetColCount() == 0)
    return false;
  const bool FromEnd = Direction == 1 || Direction == 3;
  const int32_t Row = FromEnd ? Table->GetRowCount() - 1 : 0;
  int32_t Col = Direction == 1 ? Table->GetColCount() - 1 : 0;
  if (Direction >= 2)
    Col = ColumnAt(*Table, Row, X);
  int32_t MainRow = 0, MainCol = 0;
  if (Table->TableRows->GetMainCell(Row, Col, MainRow, MainCol) == nullptr)
    return false;
  Table->StartCellEditing(ItemNo, MainRow, MainCol, false, false, FromEnd, !FromEnd, false);
  return Table->CellEditor() != nullptr;
}

}  // namespace

void mvx::RegisterTableCellEditing() { SetCaretEntryHandler(mvsTable, EnterTable); }
