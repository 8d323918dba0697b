// The table under the mouse: hit tests on cells and borders, the rectangle of selected cells,
// whole rows and columns selected from the edges, and column and row borders dragged to a new
// size (a dotted XOR line follows the mouse until the release).
#include "engine/tables/TableItem.h"

#include <algorithm>
#include <cstdlib>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/layout/FormattedData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableLayout.h"
#include "platform/graphics/Canvas.h"

namespace {

// SetBorderCursor shows this one over a column border that can be dragged, and crVSplit over a row
// border.
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;

// Whether P is within the grab tolerance of a border band Width wide.
bool NearBorder(int32_t X, int32_t P, int32_t Width) { return std::abs(X - P) <= std::max(Width / 2, 2); }

// The last index whose start is not beyond Coordinate (0 when none is).
int32_t LastStartAtOrBefore(int32_t Coordinate, const std::vector<int32_t>& Starts) {
  // Works only on ascending starts, as the last match wins. With starts 2, 50 and 120, coordinate
  // 60 gives 1, and coordinate 0 also gives 0 because no start matches.
  int32_t Index = 0;
  for (int32_t I = 0; I < static_cast<int32_t>(Starts.size()); ++I)
    if (Starts[I] <= Coordinate)
      Index = I;
  return Index;
}

// The border of Starts (column lefts or row tops) near Coordinate; see GetColBorderAt.
int32_t BorderAt(int32_t Coordinate, const std::vector<int32_t>& Starts, int32_t Extent, int32_t OuterBand,
                 int32_t InnerBand, int32_t& CellStart, int32_t& BorderPos) {
  // On every -1 return CellStart and BorderPos keep whatever the caller had in them.
  if (Coordinate < 0 || Coordinate > Extent || Starts.empty())
    return -1;
  const int32_t Count = static_cast<int32_t>(Starts.size());
  const int32_t Half = OuterBand / 2;
  // The left or top outer band is tested first, so it wins where bands overlap in a very small
  // table. A 4 wide band has its middle at 2 and catches 0 to 4. No cell lies before this border,
  // hence the -1 start.
  if (NearBorder(Coordinate, Half, OuterBand)) {
    CellStart = -1;
    BorderPos = Half;
    return 0;
  }
  // The far outer border has index Count, so index minus one always names the column or row in
  // front of the border. FinishBorderDrag relies on that numbering.
  if (NearBorder(Coordinate, Extent - Half, OuterBand)) {
    CellStart = Starts[Count - 1];
    BorderPos = Extent - Half;
    return Count;
  }
  for (int32_t I = 0; I + 1 < Count; ++I)
    if (NearBorder(Coordinate, Starts[I + 1] - InnerBand / 2, InnerBand)) {
      CellStart = Starts[I];
      BorderPos = Starts[I + 1] - (InnerBand + 1) / 2;
      return I + 1;
    }
  return -1;
}

// The root editor showing Data's tree; null outside an editor.
TCustomMarrowViewEdit* RootEditorOf(TCustomMVData* Data) {
  // The cast fails for a tree whose root data belongs to no editor, and that is how callers learn
  // there is no caret to hide or event to raise.
  auto* EditorData = Data != nullptr ? dynamic_cast<TMVEditorMVData*>(Data->GetAbsoluteRootData()) : nullptr;
  if (EditorData == nullptr || EditorData->Editor() == nullptr)
    return nullptr;
  return &EditorData->Editor()->GetRootEditor();
}

void HideRootCaret(TCustomMVData* Data) {
  if (TCustomMarrowViewEdit* Editor = RootEditorOf(Data))
    Editor->HideCaret();
}

bool LeftDown(uint16_t Shift) { return (Shift & ssLeft) != 0; }

// Whether Owner's selection takes in item ItemNo as a whole (a non-empty range over it).
bool SelectedInDocument(TCustomMVFormattedData& Owner, int32_t ItemNo) {
  if (ItemNo < 0)
    return false;
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  Owner.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  // An empty range, with both ends on one item at one offset, is a caret and does not count.
  // Bounds from item 2 to item 5 take in item 3.
  return StartNo <= ItemNo && EndNo >= ItemNo && !(StartNo == EndNo && StartOffs == EndOffs);
}

}  // namespace

// Hit tests -------------------------------------------------------------------------------------

bool TMVTableItemInfo::GetCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) const {
  // Row and Col can be trusted only when the result is true: a point on the outermost pixel of a
  // cell returns false although both have been filled in by then.
  Row = Col = -1;
  const auto& Lefts = Layout->ColumnLeftList;
  const auto& Tops = Layout->RowTopList;
  if (Lefts.empty() || Tops.empty() || GetRowCount() == 0)
    return false;
  // The margin before the first column is taken to be the same on the right, and likewise for top
  // and bottom. With the first left at 4 and a table 200 wide, X from 5 to 194 can hit a cell.
  const int32_t InsetX = Lefts[0] + 1;
  const int32_t InsetY = Tops[0] + 1;
  if (X < InsetX || Y < InsetY || X >= Layout->TableWidth - InsetX || Y >= Layout->TableHeight - InsetY)
    return false;
  int32_t MainRow = 0;
  int32_t MainCol = 0;
  // A layout older than the grid never points past it.
  const int32_t SlotRow = std::min(LastStartAtOrBefore(Y, Tops), GetRowCount() - 1);
  const int32_t SlotCol = std::min(LastStartAtOrBefore(X, Lefts), GetColCount() - 1);
  // A slot covered by a merged cell resolves to that cell, and MainRow and MainCol to its own top
  // left slot. Callers therefore never get a covered slot back.
  const TMVTableCellData* Cell = TableRows->GetMainCell(SlotRow, SlotCol, MainRow, MainCol);
  if (Cell == nullptr)
    return false;
  Row = MainRow;
  Col = MainCol;
  return X >= Cell->Left + 1 && X < Cell->Left + Cell->Width - 1 && Y >= Cell->Top + 1 &&
         Y < Cell->Top + Cell->Height - 1;
}

// Remembers the last cell hit, since successive mouse moves mostly stay in one cell. The shortcut
// uses the same one pixel inset as GetCellAt, and checks the range and the cell again because the
// grid may have changed since. A miss leaves the remembered cell in place.
bool TMVTableItemInfo::CellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) {
  if (HitRow >= 0 && HitRow < GetRowCount() && HitCol >= 0 && HitCol < GetColCount()) {
    const TMVTableCellData* Cell = TableRows->CellOrNull(HitRow, HitCol);
    if (Cell != nullptr && X >= Cell->Left + 1 && X < Cell->Left + Cell->Width - 1 && Y >= Cell->Top + 1 &&
        Y < Cell->Top + Cell->Height - 1) {
      Row = HitRow;
      Col = HitCol;
      return true;
    }
  }
  if (!GetCellAt(X, Y, Row, Col))
    return false;
  HitRow = Row;
  HitCol = Col;
  return true;
}

int32_t TMVTableItemInfo::GetColBorderAt(int32_t X, int32_t& CellStart, int32_t& BorderPos) const {
  return BorderAt(X, Layout->ColumnLeftList, Layout->TableWidth, FBorderWidth + FBorderHSpacing + FCellBorderWidth,
                  2 * FCellBorderWidth + FCellHSpacing, CellStart, BorderPos);
}

// Same numbering as GetColBorderAt, with the vertical spacings and the row tops.
int32_t TMVTableItemInfo::GetRowBorderAt(int32_t Y, int32_t& CellStart, int32_t& BorderPos) const {
  return BorderAt(Y, Layout->RowTopList, Layout->TableHeight, FBorderWidth + FBorderVSpacing + FCellBorderWidth,
                  2 * FCellBorderWidth + FCellVSpacing, CellStart, BorderPos);
}

// Narrower than the hit test once the padding exceeds one pixel: a press on the padding still
// belongs to the cell for selecting, but is not passed on to its content.
bool TMVTableItemInfo::InCellContent(const TMVTableCellData& Cell, int32_t X, int32_t Y) const {
  return X >= Cell.Left + FCellHPadding && X < Cell.Left + Cell.Width - FCellHPadding &&
         Y >= Cell.Top + FCellVPadding && Y < Cell.Top + Cell.Height - FCellVPadding;
}

// Selection -------------------------------------------------------------------------------------

void TMVTableItemInfo::SelectionChangedInOwner() {
  if (TCustomMVFormattedData* Owner = FormattedOwner()) {
    Owner->Invalidate();
    Owner->DoSelectionChanged();
  }
}

// The rectangle runs from the start cell to start plus offset, so offsets are one less than the
// counts. An open cell editor is closed first, and the table itself then becomes the chosen item
// with no cell data chosen inside it.
void TMVTableItemInfo::Select(int32_t StartRow, int32_t StartCol, int32_t ColOffs, int32_t RowOffs) {
  if (!IsInserted())
    return;
  CellEditorCloseCallPoint();
  TCustomMVFormattedData* Owner = FormattedOwner();
  if (Owner == nullptr || !Owner->GetOptions().Contains(mvoAllowSelection))
    return;
  Owner->AssignChosenMVData(nullptr, this);
  TableState |= mvtsMultiCellSel;
  SelStartRow = StartRow;
  SelStartCol = StartCol;
  SelColOffs = ColOffs;
  SelRowOffs = RowOffs;
  UpdateCellSelectionMarks();
  SelectionChangedInOwner();
}

void TMVTableItemInfo::SelectRows(int32_t StartRow, int32_t Count) {
  // SelectRows(2, 3) in a table of 4 columns becomes start (2, 0) with offsets 3 across and 2
  // down, that is rows 2 to 4 and columns 0 to 3. Count is not clamped here.
  Select(StartRow, 0, GetColCount() - 1, Count - 1);
}

void TMVTableItemInfo::SelectCols(int32_t StartCol, int32_t Count) {
  Select(0, StartCol, Count - 1, GetRowCount() - 1);
}

void TMVTableItemInfo::ClearCellSelection() {
  CellEditorCloseCallPoint();
  TableState &= ~mvtsMultiCellSel;
  // A start of -1 means no selection. It has to be set before UpdateCellSelectionMarks, which then
  // finds no anchor cell to spare and clears the selection inside every cell.
  SelStartRow = SelStartCol = -1;
  MouseSelecting = false;
  SelColOffs = SelRowOffs = 0;
  UpdateCellSelectionMarks();
  ReleaseChosenCell();
  SelectionChangedInOwner();
}

// Starts with a single cell: both offsets are zero and the multi-cell flag stays off until
// MouseOnCell sees the mouse in another cell. The capture keeps moves and the release coming to
// this table. False means that no selection was begun and nothing was changed.
bool TMVTableItemInfo::BeginMouseSelection(int32_t Row, int32_t Col) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  if (Owner == nullptr || !Owner->GetOptions().Contains(mvoAllowSelection) || FOptions.Contains(mvtoNoCellSelect))
    return false;
  SelStartRow = Row;
  SelStartCol = Col;
  SelColOffs = SelRowOffs = 0;
  TableState &= ~mvtsMultiCellSel;
  Owner->AssignChosenMVData(nullptr, this);
  Owner->SetMouseCapture(this, CaptureLeft, CaptureTop);
  UpdateCellSelectionMarks();
  MouseSelecting = true;
  return true;
}

// The multi-cell flag without a start cell is a contradiction, so the flag is dropped along with
// any selecting in progress. It is const because the read-only bounds query calls it, hence the
// cast.
void TMVTableItemInfo::RepairSelectionState() const {
  if (SelStartRow >= 0 || (TableState & mvtsMultiCellSel) == 0)
    return;
  auto& Self = const_cast<TMVTableItemInfo&>(*this);
  Self.TableState &= ~mvtsMultiCellSel;
  Self.MouseSelecting = false;
  if (TCustomMVFormattedData* Owner = FormattedOwner())
    Owner->ReleaseMouseCapture(&Self);
}

// Grows the normalized rectangle so that merged cells crossing its edge are taken in whole. With
// row 1, columns 0 to 1 selected and a 2 by 2 cell at (1, 1), the result is rows 1 to 2 and
// columns 0 to 2. The out parameters hold a usable rectangle only on true.
bool TMVTableItemInfo::GetExpandedSelectionBounds(bool IncludeEditedCell, int32_t& TopRow, int32_t& LeftCol,
                                                  int32_t& ColCount, int32_t& RowCount) const {
  RepairSelectionState();
  if (!GetNormalizedSelectionBounds(IncludeEditedCell, TopRow, LeftCol, ColCount, RowCount))
    return false;
  int32_t Bottom = TopRow + RowCount - 1;
  int32_t Right = LeftCol + ColCount - 1;
  const auto TakeIn = [&](int32_t R, int32_t C) {
    int32_t MainRow = 0;
    int32_t MainCol = 0;
    const TMVTableCellData* Cell = TableRows->GetMainCell(R, C, MainRow, MainCol);
    if (Cell == nullptr)
      return;
    TopRow = std::min(TopRow, MainRow);
    LeftCol = std::min(LeftCol, MainCol);
    Bottom = std::max(Bottom, MainRow + Cell->RowSpan - 1);
    Right = std::max(Right, MainCol + Cell->ColSpan - 1);
  };
  // The loops need fixed limits because TakeIn moves the live bounds. Only the edges are walked: a
  // cell that sticks out of the rectangle must cover a slot on one of them.
  const int32_t Top0 = TopRow, Left0 = LeftCol, Bottom0 = Bottom, Right0 = Right;
  for (int32_t C = Left0; C <= Right0; ++C) {
    TakeIn(Top0, C);
    TakeIn(Bottom0, C);
  }
  for (int32_t R = Top0; R <= Bottom0; ++R) {
    TakeIn(R, Left0);
    TakeIn(R, Right0);
  }
  RowCount = Bottom - TopRow + 1;
  ColCount = Right - LeftCol + 1;
  return true;
}

// Removes the text selection inside cells other than the start cell, which keeps its own. The
// owner is told even when no cell had anything to clear.
void TMVTableItemInfo::UpdateCellSelectionMarks() {
  TableRows->ForEachCell([this](int32_t Row, int32_t Col, TMVTableCellData& Cell) {
    const bool Anchor = Row == SelStartRow && Col == SelStartCol;
    if (!Anchor && Cell.SelectionExists(false, false))
      Cell.Deselect(nullptr, false);
  });
  if (TCustomMVFormattedData* Owner = FormattedOwner())
    Owner->DoSelectionChanged();
}

// Mouse -----------------------------------------------------------------------------------------

void TMVTableItemInfo::SetBorderCursor(int32_t X, int32_t Y) {
  // The order of the tests decides where borders cross: row selection at the left edge, then
  // column sizing, then column selection at the top, then row sizing. Sizing needs an editor,
  // while selecting only needs the owner to allow selection.
  TCustomMVFormattedData* Owner = FormattedOwner();
  if (Owner == nullptr)
    return;
  const bool CanSelect = Owner->GetOptions().Contains(mvoAllowSelection);
  const bool InEditor = IsInEditorRoot();
  int32_t Start = 0;
  int32_t Pos = 0;
  const int32_t ColBorder = GetColBorderAt(X, Start, Pos);
  const int32_t RowBorder = GetRowBorderAt(Y, Start, Pos);
  TCursor Cursor = crArrow;
  if (FOptions.Contains(mvtoRowSelect) && ColBorder == 0 && CanSelect)
    Cursor = crSelectRow;
  else if (InEditor && FOptions.Contains(mvtoColSizing) && ColBorder > 0)
    Cursor = crHSplit;
  else if (FOptions.Contains(mvtoColSelect) && RowBorder == 0 && CanSelect)
    Cursor = crSelectCol;
  else if (InEditor && FOptions.Contains(mvtoRowSizing) && RowBorder > 0)
    Cursor = crVSplit;
  Owner->SetCursor(Cursor);
}

// First extends the selection, then offers the move to the cell's content. True means that the
// content took it; on false MouseMove goes on to set the border cursor.
bool TMVTableItemInfo::MouseOnCell(int32_t Row, int32_t Col, uint16_t Shift, int32_t X, int32_t Y) {
  if (MouseSelecting && LeftDown(Shift)) {
    // Offsets are signed: dragging from (3, 2) to (1, 4) gives -2 rows and 2 columns. The start
    // stays put, and normalizing is left to the bounds query.
    const int32_t RowOffs = Row - SelStartRow;
    const int32_t ColOffs = Col - SelStartCol;
    const bool Changed = RowOffs != SelRowOffs || ColOffs != SelColOffs;
    SelRowOffs = RowOffs;
    SelColOffs = ColOffs;
    // Coming back to the start cell turns the multi-cell flag off again, so that moves reach the
    // cell's text once more.
    if (RowOffs != 0 || ColOffs != 0)
      TableState |= mvtsMultiCellSel;
    else
      TableState &= ~mvtsMultiCellSel;
    // Moves within one cell change no offset and so cost no repaint.
    if (Changed) {
      UpdateCellSelectionMarks();
      if (TCustomMVFormattedData* Owner = FormattedOwner())
        Owner->Invalidate();
      if (TMVTableInplaceEdit* Editor = CellEditor())
        Editor->SetSelectedLook(HasMultiCellSelection());
    }
  }
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  // While several cells are selected the content sees no moves, otherwise a text selection would
  // grow inside the cell under the mouse.
  if ((!MouseSelecting || !HasMultiCellSelection()) && Cell != nullptr && InCellContent(*Cell, X, Y)) {
    Cell->MouseMove(Shift, X - Cell->Left, Y - Cell->Top);
    return true;
  }
  return false;
}

bool TMVTableItemInfo::MouseMove(uint16_t Shift, int32_t X, int32_t Y, int32_t, TCustomMVData*) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  // During a border drag the table declines the move, so neither the cell selection nor the cursor
  // changes until the release.
  if (GetRowCount() == 0 || Owner == nullptr || Owner->UsesXorDrawing(&DrawResizeLine))
    return false;
  DrawLeft = DrawTop = 0;
  if (BusyCount > 0)
    return true;
  int32_t Row = -1;
  int32_t Col = -1;
  if (CellAt(X, Y, Row, Col) && MouseOnCell(Row, Col, Shift, X, Y))
    return true;
  SetBorderCursor(X, Y);
  return true;
}

// The caller must have set ResizeIndex, ResizeCellStart and ResizeOffset already, and the owner
// must exist. Both flags are written either way, as a former drag may have left them set. Shift
// matters for columns only, where it limits the change to the dragged column.
void TMVTableItemInfo::StartDragAt(bool Column, uint16_t Shift) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  Owner->AssignXorDrawing(&DrawResizeLine, this);
  Owner->SetMouseCapture(this, CaptureLeft, CaptureTop);
  ResizeMark = -1;
  if (Column)
    TableState |= mvtsColResizing;
  else
    TableState &= ~mvtsColResizing;
  if (Column && (Shift & ssShift) != 0)
    TableState |= mvtsShiftResizing;
  else
    TableState &= ~mvtsShiftResizing;
  // Paired with the resume at the end of FinishBorderDrag.
  CellEditorSuspendCallPoint();
}

// Tries a column border, then a row border, then selection from the outer edges. The row lookup
// reuses ResizeCellStart and ResizeOffset, so a column drag has to start and return before it.
// Borders are also looked up for selecting alone, since index 0 is what leads to it.
bool TMVTableItemInfo::StartBorderDrag(uint16_t Shift, int32_t X, int32_t Y) {
  const bool InEditor = IsInEditorRoot();
  const bool ColSizing = InEditor && FOptions.Contains(mvtoColSizing);
  const bool RowSizing = InEditor && FOptions.Contains(mvtoRowSizing);
  int32_t ColBorder = -1;
  int32_t RowBorder = -1;
  if (ColSizing || FOptions.Contains(mvtoRowSelect)) {
    ColBorder = GetColBorderAt(X, ResizeCellStart, ResizeOffset);
    ResizeMouseStart = X;
    if (ColBorder > 0 && ColSizing) {
      ResizeIndex = ColBorder;
      // Turns the border position into its distance from the mouse, so the border does not jump to
      // the pointer. With the border at 58 grabbed at 60, the offset is -2, and a release at 90
      // puts the border at 88.
      ResizeOffset -= X;
      StartDragAt(true, Shift);
      return true;
    }
  }
  if (RowSizing || FOptions.Contains(mvtoColSelect)) {
    RowBorder = GetRowBorderAt(Y, ResizeCellStart, ResizeOffset);
    ResizeMouseStart = Y;
    if (RowBorder > 0 && RowSizing) {
      ResizeIndex = RowBorder;
      ResizeOffset -= Y;
      StartDragAt(false, Shift);
      return true;
    }
  }
  // Index 0 is the table's outer edge: the top one selects the column under X, the left one the
  // row under Y.
  if (RowBorder == 0 && FOptions.Contains(mvtoColSelect)) {
    if (const int32_t C = TableColAt(*this, *Layout, X); C >= 0)
      SelectCols(C, 1);
  } else if (ColBorder == 0 && FOptions.Contains(mvtoRowSelect)) {
    if (const int32_t R = TableRowAt(*this, *Layout, Y); R >= 0)
      SelectRows(R, 1);
  } else {
    return false;
  }
  FormattedOwner()->SetMouseCapture(this, CaptureLeft, CaptureTop);
  return true;
}

bool TMVTableItemInfo::PressOnCell(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, int32_t Row, int32_t Col) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  if ((Button == mbLeft || Button == mbRight) && IsInEditor() && FOptions.Contains(mvtoEditing)) {
    // A right press on something already selected leaves the selection and the editor as they are.
    if (Button == mbRight && (IsCellSelected(Row, Col) || SelectedInDocument(*Owner, GetItemNo())))
      return true;
    int32_t EditedRow = -1;
    int32_t EditedCol = -1;
    // Must be read before StartCellEditing, after which the cell counts as edited in both cases.
    const bool WasEditing = GetEditedCell(EditedRow, EditedCol) != nullptr && EditedRow == Row && EditedCol == Col;
    StartCellEditing(-1, Row, Col, false, Button == mbLeft, false, false, (Shift & ssCtrl) != 0);
    // A cell that refused editing takes no press: choosing it would open the editor unasked.
    if (GetEditedCell(EditedRow, EditedCol) != nullptr && EditedRow == Row && EditedCol == Col)
      PressInNewCellEditor(Button, Shift, X, Y, *TableRows->CellOrNull(Row, Col), !WasEditing);
    return true;
  }
  CellEditorCloseCallPoint();
  HideRootCaret(OwnerData());
  if (Button == mbLeft)
    ChooseCell(Row, Col);
  // The content gets its press before the table begins a selection, so the table is the last to
  // set the chosen data and the capture. Later moves then arrive at MouseOnCell, which decides
  // whether the content sees them.
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  if (Cell != nullptr && InCellContent(*Cell, X, Y))
    Cell->MouseDown(Button, Shift, X - Cell->Left, Y - Cell->Top);
  if (Button == mbLeft && BeginMouseSelection(Row, Col))
    Owner->Invalidate();
  return true;
}

// Needs an open cell editor. The capture is set first so that the rest of this press, its moves
// and release, goes to the editor and not to the table.
void TMVTableItemInfo::PressInCellEditor(int32_t Button, uint16_t Shift, int32_t X, int32_t Y,
                                         const TMVTableCellData& Cell) {
  TMVTableInplaceEdit* Editor = CellEditor();
  const TMouseButton EditorButton = Button == mbRight    ? mbRightButton
                                    : Button == mbMiddle ? mbMiddleButton
                                                         : mbLeftButton;
  Editor->SetCapture();
  // The editor starts where the content does, below the vertical alignment offset: with the cell
  // top at 20 and an offset of 10, Y 45 becomes 15. A negative offset counts as zero.
  Editor->TakeOpeningPress(EditorButton, Shift, X - Cell.Left,
                           Y - (Cell.Top + std::max(0, Cell.GetVAlignOffset())));
}

void TMVTableItemInfo::PressInNewCellEditor(int32_t Button, uint16_t Shift, int32_t X, int32_t Y,
                                            const TMVTableCellData& Cell, bool NewlyOpened) {
  TMVTableInplaceEdit* Editor = CellEditor();
  // Taken before the press, to tell afterwards whether the press itself changed the style.
  const int32_t TextStyle = Editor->GetCurTextStyle();
  const int32_t ParaStyle = Editor->GetCurParaStyle();
  PressInCellEditor(Button, Shift, X, Y, Cell);
  // A press that moved the caret to other styles has told about them already.
  Editor = CellEditor();
  // The editor is fetched again because handling the press may have closed it. One that was open
  // before has already announced its styles.
  if (!NewlyOpened || Editor == nullptr)
    return;
  if (Editor->GetCurTextStyle() == TextStyle)
    Editor->DoCurTextStyleChange();
  if (Editor->GetCurParaStyle() == ParaStyle)
    Editor->DoCurParaStyleChange();
}

bool TMVTableItemInfo::MouseDown(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, TCustomMVData*, int32_t) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  if (GetRowCount() == 0 || BusyCount > 0 || Owner == nullptr || (Owner->State() & mvstDragging) != 0)
    return false;
  DrawLeft = DrawTop = 0;
  int32_t Row = -1;
  int32_t Col = -1;
  // Cells come before borders: a border can be grabbed only at points that lie in no cell, even
  // where its tolerance reaches into one.
  if (CellAt(X, Y, Row, Col))
    return PressOnCell(Button, Shift, X, Y, Row, Col);
  const bool EdgeActions = FOptions.Contains(mvtoRowSizing) || FOptions.Contains(mvtoColSizing) ||
                           FOptions.Contains(mvtoRowSelect) || FOptions.Contains(mvtoColSelect);
  if (Button == mbLeft && EdgeActions && StartBorderDrag(Shift, X, Y))
    return true;
  // A press on neither a cell nor an active border still ends cell editing, but is reported as not
  // handled.
  CellEditorCloseCallPoint();
  HideRootCaret(OwnerData());
  return false;
}

// The line and the capture go first, since the resize formats and repaints the document. When
// changes are not permitted the drag ends without effect.
void TMVTableItemInfo::FinishBorderDrag(int32_t X, int32_t Y) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  Owner->UnassignXorDrawing(&DrawResizeLine, this);
  Owner->ReleaseMouseCapture(this);
  if (CanChange()) {
    const bool Column = (TableState & mvtsColResizing) != 0;
    if (Column && X != ResizeMouseStart)
      ResizeCol(ResizeIndex - 1, X + ResizeOffset - ResizeCellStart, (TableState & mvtsShiftResizing) != 0);
    else if (!Column && Y != ResizeMouseStart)
      ResizeRow(ResizeIndex - 1, Y + ResizeOffset - ResizeCellStart);
  }
  // Runs whether or not a size changed, or the cell editor would stay suspended.
  CellEditorResumeCallPoint();
}

void TMVTableItemInfo::ReleaseOnCell(int32_t Button, uint16_t Shift, int32_t X, int32_t Y) {
  if (InplaceEditor != nullptr)
    return;
  // While selecting, the release goes to the cell that got the press, wherever the mouse is now,
  // so that its content sees the press end. Otherwise it goes to the cell under the mouse, and
  // only within its content.
  int32_t Row = MouseSelecting ? SelStartRow : -1;
  int32_t Col = MouseSelecting ? SelStartCol : -1;
  if (!MouseSelecting && !GetCellAt(X, Y, Row, Col))
    return;
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  if (Cell != nullptr && (MouseSelecting || InCellContent(*Cell, X, Y)))
    Cell->MouseUp(Button, Shift, X - Cell->Left, Y - Cell->Top);
}

bool TMVTableItemInfo::MouseUp(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, TCustomMVData*, int32_t) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  if (GetRowCount() == 0 || BusyCount > 0 || Owner == nullptr)
    return false;
  DrawLeft = DrawTop = 0;
  if (Button == mbLeft && Owner->UsesXorDrawing(&DrawResizeLine)) {
    FinishBorderDrag(X, Y);
    return true;
  }
  // Has to come before MouseSelecting is cleared below, as it picks the target cell by that flag.
  ReleaseOnCell(Button, Shift, X, Y);
  if (Button == mbLeft) {
    Owner->ReleaseMouseCapture(this);
    MouseSelecting = false;
  } else if (Button == mbRight && Owner->GetOptions().Contains(mvoRClickDeselects)) {
    RightClickSelectsTable(X, Y);
  }
  return true;
}

void TMVTableItemInfo::RightClickSelectsTable(int32_t X, int32_t Y) {
  TCustomMVFormattedData* Owner = FormattedOwner();
  const int32_t ItemNo = GetItemNo();
  int32_t Row = -1;
  int32_t Col = -1;
  // Anything already selected under the mouse is kept, be it the cell, the table in the document
  // or text in the cell. A table without an item number cannot be selected in its owner.
  if (!GetCellAt(X, Y, Row, Col) || IsCellSelected(Row, Col) || ItemNo < 0)
    return;
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  if (SelectedInDocument(*Owner, ItemNo) || Cell == nullptr || Cell->SelectionExists(false, false))
    return;
  // Offsets 0 to 1 span the table as one item of the document.
  Owner->SetSelectionBounds(ItemNo, ItemNo, 0, 1);
  Owner->Invalidate();
}

// The resize line -------------------------------------------------------------------------------

void TMVTableItemInfo::DrawResizeLine(TCustomMVItemInfo& Owner, TCustomMVFormattedData& Data, uint8_t, int32_t X,
                                      int32_t Y) {
  // The item is the one StartDragAt registered with this callback, so the cast holds.
  auto& Table = static_cast<TMVTableItemInfo&>(Owner);
  TCanvas* Canvas = Data.GetFormatCanvas();
  if (Canvas == nullptr)
    return;
  const bool Column = (Table.TableState & mvtsColResizing) != 0;
  // The start of the dragged column or row in view coordinates, with the scroll position taken
  // off. The line is never drawn before it, however far back the mouse goes.
  int32_t Least = (Column ? Table.CaptureLeft - Data.GetHScrollPos() : Table.CaptureTop - Data.GetVScrollPos()) +
                  Table.ResizeCellStart;
  if (Table.ResizeMark != -1)
    Least += Table.ResizeMark;
  const int32_t At = std::max(Column ? X : Y, Least);
  const int32_t Length = Column ? Data.GetHeight() : Data.GetWidth();
  // Inverting the pixels means that drawing the line a second time at the same place erases it.
  // The mode is put back at the end for other drawing on this canvas.
  Canvas->Pen().SetMode(pmNot);
  Canvas->Pen().SetWidth(1);
  Canvas->Brush().SetStyle(bsClear);
  // Each group of 8 pixels has dots at 0, 2 and 4 and then a gap: 0, 2, 4, 8, 10, 12 and so on.
  for (int32_t I = 0; I < Length; I += 8)
    for (int32_t Dot = 0; Dot <= 4 && I + Dot < Length; Dot += 2) {
      const int32_t PX = Column ? At : I + Dot;
      const int32_t PY = Column ? I + Dot : At;
      Canvas->MoveTo(PX, PY);
      Canvas->LineTo(PX + 1, PY);
    }
  Canvas->Pen().SetMode(pmCopy);
}

// Resizing --------------------------------------------------------------------------------------

namespace {

// Whether a cell ending at column Col has a percent width.
bool ColEndsPercentCell(const TMVTableRows& Rows, int32_t Col) {
  bool Percent = false;
  // A negative best width is a percentage. The test goes by the last column covered, so a cell at
  // column 1 spanning 2 counts for column 2.
  Rows.ForEachCell([&](int32_t, int32_t C, const TMVTableCellData& Cell) {
    if (C + Cell.ColSpan - 1 == Col && Cell.BestWidth() < 0)
      Percent = true;
  });
  return Percent;
}

// The best width of a single-column pixel cell whose column becomes NewWidth wide, from its left
// to the middle of the border band after it.
int32_t PixelCellWidth(const TMVTableItemInfo& Table, int32_t Col, int32_t NewWidth) {
  // After an inner column the edge is the cell border plus half the spacing, after the last one
  // half the outer band. An inner column 100 wide with padding 2, border 1 and spacing 4 leaves
  // 100 - 4 - 3 = 93. The floor of 1 keeps the result from turning into zero or a percentage.
  const bool Inner = Col < Table.GetColCount() - 1;
  const int32_t OuterBand = Table.BorderWidth() + Table.BorderHSpacing() + Table.CellBorderWidth();
  const int32_t Edge = Inner ? Table.CellBorderWidth() + Table.CellHSpacing() / 2 : (OuterBand + 1) / 2;
  return std::max(NewWidth - 2 * Table.CellHPadding() - Edge, 1);
}

}  // namespace

// Stays in the unit the column already uses: one percent cell ending here makes the new value a
// percentage for all. TableContentWidth must be above zero, which ResizeCol checks.
void TMVTableItemInfo::SetColCellWidths(int32_t Col, int32_t NewWidth, int32_t TableContentWidth) {
  const bool Inner = Col < GetColCount() - 1;
  const int32_t OuterBand = FBorderWidth + FBorderHSpacing + FCellBorderWidth;
  const int32_t Edge = Inner ? FCellBorderWidth + FCellHSpacing / 2 : OuterBand / 2;
  const bool Percent = ColEndsPercentCell(*TableRows, Col);
  const int32_t ColLeft = Layout->ColumnLeftList[Col];
  // Percentages are stored negated: a width of 103 with an edge of 3 in 400 of content gives -25.
  // The cap at -1 keeps a tiny column from rounding to 0 and losing its percentage.
  const int32_t Single = Percent ? std::min((NewWidth - Edge) * -100 / TableContentWidth, -1)
                                 : PixelCellWidth(*this, Col, NewWidth);
  bool SingleSet = false;
  // Cells of just this column set its width. SingleSet records whether there was one, since
  // otherwise the spanning cells must carry the width.
  for (int32_t R = 0; R < GetRowCount(); ++R)
    if (const TMVTableCellData* Cell = TableRows->CellOrNull(R, Col); Cell != nullptr && Cell->ColSpan == 1) {
      SetCellBestWidth(Single, R, Col);
      SingleSet = true;
    }
  // Handles cells that start further left and end here. With a single-column cell present they get
  // 0, leaving the width to that cell.
  TableRows->ForEachCell([&](int32_t R, int32_t C, const TMVTableCellData& Cell) {
    if (C >= Col || C + Cell.ColSpan - 1 != Col)
      return;
    int32_t Value = 0;
    if (!SingleSet && Percent)
      Value = std::min(-((ColLeft + NewWidth - Cell.Left - Edge) * 100 / TableContentWidth), -1);
    else if (!SingleSet)
      Value = std::max(Cell.Width + NewWidth - Layout->ColumnWidthList[Col] - 2 * FCellHPadding, 1);
    SetCellBestWidth(Value, R, C);
  });
}

// Only the next column's own cells change: a cell spanning into it from this column keeps the
// width set above.
void TMVTableItemInfo::ResizeNextCol(int32_t Col, int32_t NewWidth, int32_t) {
  // Gives the next column what is left up to its old right boundary, so that the columns after it
  // stay in place. Nothing is done for the last column or a next column in percent.
  const int32_t Next = Col + 1;
  if (Next >= GetColCount() || ColEndsPercentCell(*TableRows, Next))
    return;
  const int32_t OuterBand = FBorderWidth + FBorderHSpacing + FCellBorderWidth;
  // The boundary is measured in the old layout: with the following column at 203, cell border 1
  // and spacing 4 it is 203 - 1 - 2 = 200. If the dragged border moves to 100, the next column
  // becomes 100 wide.
  const int32_t RightBoundary = Next + 1 < GetColCount()
                                    ? Layout->ColumnLeftList[Next + 1] - FCellBorderWidth - (FCellHSpacing + 1) / 2
                                    : Layout->TableWidth - OuterBand / 2;
  const int32_t NewRightEdge = Layout->ColumnLeftList[Col] + NewWidth;
  const int32_t Width = PixelCellWidth(*this, Next, RightBoundary - NewRightEdge);
  for (int32_t R = 0; R < GetRowCount(); ++R)
    if (const TMVTableCellData* Cell = TableRows->CellOrNull(R, Next); Cell != nullptr && Cell->ColSpan == 1)
      SetCellBestWidth(Width, R, Next);
}

void TMVTableItemInfo::ResizeCol(int32_t Col, int32_t Width, bool ThisColumnOnly) {
  // The layout is indexed by grid column below, so one made for another number of columns is
  // refused.
  if (Col < 0 || Col >= GetColCount() || static_cast<int32_t>(Layout->ColumnLeftList.size()) != GetColCount())
    return;
  // An empty or collapsed table has no width to measure the new one against.
  const int32_t ContentWidth = Layout->TableWidth - TableHorzOverhead(*this);
  if (Layout->TableWidth <= 0 || ContentWidth <= 0)
    return;
  // A column kept in percent leaves its neighbour to the layout.
  const bool AdjustNext = !ThisColumnOnly && !ColEndsPercentCell(*TableRows, Col);
  // Both steps read the old layout, which is why formatting waits for AfterResize.
  RunTableChange([&] {
    SetColCellWidths(Col, Width, ContentWidth);
    if (AdjustNext)
      ResizeNextCol(Col, Width, ContentWidth);
  });
  AfterResize(1, Col);
}

void TMVTableItemInfo::ResizeRow(int32_t Row, int32_t Height) {
  if (Row < 0 || Row >= GetRowCount() || static_cast<int32_t>(Layout->RowTopList.size()) != GetRowCount())
    return;
  const bool Inner = Row < GetRowCount() - 1;
  const int32_t Edge = Inner ? FCellVSpacing / 2 + FCellBorderWidth
                             : (FBorderWidth + FBorderVSpacing + FCellBorderWidth + 1) / 2;
  // A height of 50 with padding 2, spacing 4 and border 1 leaves 50 - 4 - 3 = 43. Dragging past
  // the top of the row ends at 0, whereas columns stop at 1.
  const int32_t H = std::max(Height - 2 * FCellVPadding - Edge, 0);
  const int32_t RowTop = Layout->RowTopList[Row];
  RunTableChange([&] {
    bool SingleSet = false;
    for (int32_t C = 0; C < GetColCount(); ++C)
      if (const TMVTableCellData* Cell = TableRows->CellOrNull(Row, C); Cell != nullptr && Cell->RowSpan == 1) {
        SetCellBestHeight(H, Row, C);
        SingleSet = true;
      }
    TableRows->ForEachCell([&](int32_t R, int32_t C, const TMVTableCellData& Cell) {
      // As with columns, cells spanning down into this row give way to single-row ones. Without
      // any, the height runs from the cell's own top: 43 + 80 - 20 = 103 for a row at 80 and a
      // cell at 20.
      if (R < Row && R + Cell.RowSpan - 1 == Row)
        SetCellBestHeight(SingleSet ? 0 : std::max(H + RowTop - Cell.Top, 0), R, C);
    });
  });
  AfterResize(0, Row);
}

// Kind is 1 for a column and 0 for a row, and Index is the one resized. Both are just passed on to
// the event.
void TMVTableItemInfo::AfterResize(int32_t Kind, int32_t Index) {
  // Discards the measured width before formatting; while it is zero, ResizeCol refuses to work.
  Layout->TableWidth = 0;
  MarkChanged();
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(OwnerData()->GetAbsoluteRootData());
  if (Root == nullptr)
    return;
  // The whole document is formatted from the root, since a new table size can move everything
  // around it. The event comes last, so its handler sees the new layout.
  Root->Format(false);
  Root->Invalidate();
  TCustomMarrowViewEdit* Editor = RootEditorOf(Root);
  if (Editor == nullptr)
    return;
  Editor->ChangeClearRedo();
  if (Editor->OnItemResize && FormattedOwner() != nullptr)
    Editor->OnItemResize(*Editor, *FormattedOwner(), GetItemNo(), Kind, Index);
}
