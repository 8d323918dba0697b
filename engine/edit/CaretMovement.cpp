// The caret moved by the arrow keys, Home, End, PageUp and PageDown, with Shift-selection,
// and the caret queries the editing operations share.
#include "engine/edit/EditMVData.h"

#include "engine/model/MVStyle.h"
#include "engine/model/TextPrimitives.h"

#include <algorithm>

namespace {

bool IsMarkerItem(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo < Data.GetItemCount() && Data.GetItem(ItemNo)->StyleNo == mvsListMarker;
}

// The characters of one text item seen as word boundaries: delimiters of the root document and
// spaces, both read in the item's own encoding. Positions are 1-based characters.
class TWordScanner {
public:
  TWordScanner(const TCustomMVData& Data, int32_t ItemNo)
      : FRoot(*Data.GetRootData()), FText(Data.GetItemTextRaw(ItemNo)), FOptions(Data.GetItemOptions(ItemNo)) {}
  bool Delimiter(int32_t Pos) const { return FRoot.IsDelimiterAt(FText, Pos, FOptions); }
  bool Space(int32_t Pos) const { return ItemTextIsSpaceAt(FText, Pos, FOptions); }

  // Going left: a word starts before Pos when a delimiter is followed by a non-delimiter, or a
  // non-delimiter by a delimiter that is not a space.
  bool StartsWordLeft(int32_t Pos) const {
    const bool Before = Delimiter(Pos - 1), At = Delimiter(Pos);
    return (Before && !At) || (!Before && At && !Space(Pos));
  }
  // Going right: a space followed by a non-space, a delimiter by a non-delimiter, or a
  // non-delimiter by a delimiter that is not a space.
  bool StopsWordRight(int32_t Pos) const {
    const bool Before = Delimiter(Pos - 1), At = Delimiter(Pos);
    return (Space(Pos - 1) && !Space(Pos)) || (Before && !At) || (!Before && At && !Space(Pos));
  }

private:
  const TCustomMVData& FRoot;
  const std::string& FText;
  uint8_t FOptions;
};

}  // namespace

// --- Placing the caret ------------------------------------------------------------------------

namespace {

// The caret on DrawNo at draw offset DrawOffs, positions rebuilt.
void PlaceCaret(TMVEditMVData& Data, int32_t DrawNo, int32_t DrawOffs) {
  Data.CaretDrawItem = DrawNo;
  Data.BuildCaretPositions(DrawOffs - 2);
}

// The caret at item position ItemNo, Offs (off a list marker), positions rebuilt.
void PlaceCaretAtItemPos(TMVEditMVData& Data, int32_t ItemNo, int32_t Offs) {
  Data.StepOffListMarker(ItemNo, Offs, true);
  int32_t DrawNo = -1, DrawOffs = 0;
  Data.ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
  if (DrawNo >= 0)
    PlaceCaret(Data, DrawNo, DrawOffs);
}

bool HasCaret(const TMVEditMVData& Data) {
  return Data.CaretDrawItem >= 0 && Data.CaretDrawItem < Data.DrawItems.Count() && Data.CaretPosIndex >= 0 &&
         Data.CaretPosIndex < Data.CaretPositions.Count();
}

const TMVCharPos& CaretPos(const TMVEditMVData& Data) { return Data.CaretPositions.Items(Data.CaretPosIndex); }

bool ParagraphSelectionMode(const TMVEditMVData& Data) {
  const TMVStyle* Style = Data.GetStyle();
  return Style != nullptr && Style->SelectionMode() == mvsmParagraph;
}

// One position forward, to the start of the next draw item (past a list marker) at the end of
// the line; false at the end of the document.
bool StepCaretForward(TMVEditMVData& Data) {
  if (Data.CaretPosIndex + 1 < Data.CaretPositions.Count()) {
    ++Data.CaretPosIndex;
    return true;
  }
  const int32_t Next = CaretPos(Data).DrawItemIndex + 1;
  if (Next >= Data.DrawItems.Count())
    return false;
  int32_t Offs = Data.GetDrawItemStartOffs(Next);
  Data.CaretDrawItem = Next;
  Data.SkipMarkerDrawItem(true, Offs);
  Data.BuildCaretPositions(Offs - 2);
  return true;
}

// Crossing the non-text item whose right edge is Pos offers it the caret (a table starts
// editing a cell); true when it took it. Direction: 0 moving right into it, 1 moving left.
bool EntersItem(TMVEditMVData& Data, const TMVCharPos& Pos, int32_t Direction) {
  const TMVDrawLineInfo& D = *Data.DrawItems[Pos.DrawItemIndex];
  if (Data.GetItemStyleNo(D.ItemNo) >= 0 || Pos.CharOffset != 1)
    return false;
  return Data.MoveCaretIntoItem(D.ItemNo, Direction, Pos.CaretX - D.Left);
}

// Up and down: the caret to the point of its X on the line at Y; an item under that point may
// take the caret instead (Direction 2 moving down into it, 3 moving up).
void MoveCaretToLineAt(TMVEditMVData& Data, int32_t Y, int32_t Direction, bool Select) {
  const int32_t X = CaretPos(Data).CaretX;
  int32_t DrawNo = -1, Offs = 0;
  Data.FindDrawItemAtPos(X, Y, DrawNo, Offs, false);
  if (DrawNo < 0)
    return;
  const TMVDrawLineInfo& D = *Data.DrawItems[DrawNo];
  const bool Inside = X >= D.Left && X < int64_t(D.Left) + D.Width;
  if (Inside && !Select && Data.MoveCaretIntoItem(D.ItemNo, Direction, X - D.Left))
    return;
  PlaceCaret(Data, DrawNo, Offs);
}

}  // namespace

void TMVEditMVData::MoveCaretHome(bool ToDocStart) {
  if (DrawItems.Empty())
    return;
  if (ToDocStart || !HasCaret(*this))
    PlaceCaret(*this, 0, GetDrawItemStartOffs(0));
  else
    CaretPosIndex = 0;
  UpdateCaret(true, false, false);
}

void TMVEditMVData::MoveCaretEnd(bool ToDocEnd) {
  if (DrawItems.Empty())
    return;
  if (ToDocEnd || !HasCaret(*this)) {
    const int32_t Last = DrawItems.Count() - 1;
    PlaceCaret(*this, Last, GetDrawItemEndOffs(Last));
  } else {
    CaretPosIndex = CaretPositions.Count() - 1;
  }
  UpdateCaret(true, false, false);
}

// --- Left and right ---------------------------------------------------------------------------

bool TMVEditMVData::MoveCaretLeft(bool Select, bool WholeWord) {
  if (!HasCaret(*this))
    return true;
  bool CouldNotMove = false;
  const TMVCharPos Pos = CaretPos(*this);
  const int32_t ItemNo = DrawItems[Pos.DrawItemIndex]->ItemNo;
  const int32_t Offs = GetCaretOffset();
  if (Select && ParagraphSelectionMode(*this) && IsMultiParaSelection()) {
    MoveCaretToPrevParaStart();
  } else if (WholeWord && GetItemStyleNo(ItemNo) >= 0 && Offs > 1) {
    // The character at the caret is never the boundary: the walk starts before it.
    const TWordScanner Words(*this, ItemNo);
    int32_t Start = Offs - 1;
    while (Start > 1 && !Words.StartsWordLeft(Start))
      --Start;
    PlaceCaretAtItemPos(*this, ItemNo, Start);
  } else if (CaretPosIndex == 0) {
    // The end of the previous draw item, never a list marker.
    int32_t Prev = Pos.DrawItemIndex - 1;
    if (Prev >= 0 && IsMarkerItem(*this, DrawItems[Prev]->ItemNo))
      --Prev;
    if (Prev < 0)
      CouldNotMove = true;
    else
      PlaceCaret(*this, Prev, GetDrawItemEndOffs(Prev));
  } else if (Select || WholeWord || !EntersItem(*this, Pos, 1)) {
    --CaretPosIndex;
  }
  UpdateCaret(true, false, false);
  return CouldNotMove;
}

bool TMVEditMVData::MoveCaretRight(bool Select, bool WholeWord) {
  if (!HasCaret(*this))
    return true;
  if (Select && ParagraphSelectionMode(*this) && IsMultiParaSelection()) {
    MoveCaretToNextParaEnd();
    UpdateCaret(true, false, false);
    return false;
  }
  bool CouldNotMove = false;
  if (WholeWord) {
    CouldNotMove = !StepCaretForward(*this);
    const int32_t ItemNo = GetCaretItemNo();
    const int32_t Offs = GetCaretOffset();
    if (!CouldNotMove && GetItemStyleNo(ItemNo) >= 0) {
      const TWordScanner Words(*this, ItemNo);
      const int32_t End = GetItemEndOffset(ItemNo);
      int32_t Stop = Offs;
      while (Stop > 1 && Stop < End && !Words.StopsWordRight(Stop))
        ++Stop;
      PlaceCaretAtItemPos(*this, ItemNo, Stop);
    }
  } else if (CaretPosIndex + 1 >= CaretPositions.Count()) {
    CouldNotMove = !StepCaretForward(*this);
  } else if (Select || !EntersItem(*this, CaretPositions.Items(CaretPosIndex + 1), 0)) {
    ++CaretPosIndex;
  }
  UpdateCaret(true, false, false);
  return CouldNotMove;
}


// --- Up and down ------------------------------------------------------------------------------

namespace {

// The line of the caret, with the draw item before its first and after its last one (past a
// list marker), -1 where there is none.
struct TCaretLine {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Above = -1;
  int32_t Below = -1;
};

TCaretLine CaretLineOf(const TMVEditMVData& Data) {
  TCaretLine Line;
  Data.GetLineDrawItemRange(CaretPos(Data).DrawItemIndex, Line.First, Line.Last);
  Line.Above = Line.First - 1;
  if (Line.Above >= 0 && IsMarkerItem(Data, Data.DrawItems[Line.Above]->ItemNo))
    --Line.Above;
  if (Line.First == 1 && IsMarkerItem(Data, Data.DrawItems[0]->ItemNo))
    Line.Above = -1;  // the marker's line is this line
  Line.Below = Line.Last + 1 < Data.DrawItems.Count() ? Line.Last + 1 : -1;
  return Line;
}

}  // namespace

bool TMVEditMVData::MoveCaretUp(bool Select, bool Ctrl) {
  if (!HasCaret(*this))
    return true;
  const TCaretLine Line = CaretLineOf(*this);
  if (Line.Above < 0) {
    if (Select && CaretPosIndex != 0)
      CaretPosIndex = 0;
    else if (Ctrl)
      MoveCaretToParaStart();
    else {
      ScrollTo(0, true);  // the caret stays where it is
      return true;
    }
    UpdateCaret(true, false, false);
    return true;
  }
  if (Select && ParagraphSelectionMode(*this) && IsMultiParaSelection())
    MoveCaretToPrevParaStart();
  else if (Ctrl)
    MoveCaretToParaStart();
  else
    MoveCaretToLineAt(*this, DrawItems[Line.Above]->Top + 1, 3, Select);
  UpdateCaret(true, false, false);
  return false;
}

bool TMVEditMVData::MoveCaretDown(bool Select, bool Ctrl) {
  if (!HasCaret(*this))
    return true;
  const TCaretLine Line = CaretLineOf(*this);
  if (Line.Below < 0) {
    if (Select && CaretPosIndex + 1 != CaretPositions.Count())
      CaretPosIndex = CaretPositions.Count() - 1;
    else if (Ctrl)
      MoveCaretToNextParaStart();
    else {
      ScrollTo(std::max(0, DocumentHeight - GetHeight()), true);
      return true;
    }
    UpdateCaret(true, false, false);
    return true;
  }
  if (Select && ParagraphSelectionMode(*this) && IsMultiParaSelection())
    MoveCaretToNextParaEnd();
  else if (Ctrl)
    MoveCaretToNextParaStart();
  else {
    int32_t Below = Line.Below;
    if (IsMarkerItem(*this, DrawItems[Below]->ItemNo) && Below + 1 < DrawItems.Count())
      ++Below;
    MoveCaretToLineAt(*this, DrawItems[Below]->Top + 1, 2, Select);
  }
  UpdateCaret(true, false, false);
  return false;
}


// --- Pages ------------------------------------------------------------------------------------

void TMVEditMVData::MoveCaretPageUp() {
  if (!HasCaret(*this))
    return;
  const int32_t X = CaretPos(*this).CaretX;
  const int32_t Height = GetHeight();
  for (int32_t Y = GetVScrollPos() - Height * 3 / 4; Y > 0; Y -= std::max(1, Height / 2)) {
    int32_t DrawNo = -1, Offs = 0;
    FindDrawItemAtPos(X, Y, DrawNo, Offs, false);
    if (DrawNo >= 0 && DrawNo < CaretDrawItem) {
      PlaceCaret(*this, DrawNo, Offs);
      UpdateCaret(true, false, false);
      return;
    }
  }
  MoveCaretHome(true);
}

void TMVEditMVData::MoveCaretPageDown() {
  if (!HasCaret(*this))
    return;
  const int32_t X = CaretPos(*this).CaretX;
  const int32_t Height = GetHeight();
  for (int32_t Y = GetVScrollPos() + Height * 3 / 4; Y < DocumentHeight; Y += std::max(1, Height / 2)) {
    int32_t DrawNo = -1, Offs = 0;
    FindDrawItemAtPos(X, Y, DrawNo, Offs, false);
    if (DrawNo > CaretDrawItem) {
      PlaceCaret(*this, DrawNo, Offs);
      UpdateCaret(false, false, false);
      ScrollTo(DrawItems[DrawNo]->Top, true);
      return;
    }
  }
  MoveCaretEnd(true);
}

// --- Paragraph steps --------------------------------------------------------------------------

void TMVEditMVData::MoveCaretToPrevParaStart() {
  int32_t D = CaretPos(*this).DrawItemIndex;
  while (D > 0 && !IsDrawItemParaStart(D))
    --D;
  if (D > 0)
    --D;
  while (D > 0 && !IsDrawItemParaStart(D))
    --D;
  PlaceCaret(*this, D, GetDrawItemStartOffs(D));
}

void TMVEditMVData::MoveCaretToNextParaEnd() {
  const int32_t Count = DrawItems.Count();
  int32_t D = CaretPos(*this).DrawItemIndex;
  while (D + 1 < Count && !IsDrawItemParaStart(D + 1))
    ++D;
  if (D + 1 < Count)
    ++D;
  while (D + 1 < Count && !IsDrawItemParaStart(D + 1))
    ++D;
  PlaceCaret(*this, D, GetDrawItemEndOffs(D));
}

void TMVEditMVData::MoveCaretToParaStart() {
  const TMVCharPos& Pos = CaretPos(*this);
  int32_t D = Pos.DrawItemIndex;
  // At the first position of its draw item the caret starts from the draw item before it.
  if (Pos.CharOffset == GetDrawItemStartOffs(D) && D > 0) {
    --D;
    if (D > 0 && IsMarkerItem(*this, DrawItems[D]->ItemNo))
      --D;
  }
  while (D > 0 && !IsDrawItemParaStart(D))
    --D;
  int32_t Offs = GetDrawItemStartOffs(D);
  CaretDrawItem = D;
  SkipMarkerDrawItem(true, Offs);
  BuildCaretPositions(Offs - 2);
}

void TMVEditMVData::MoveCaretToNextParaStart() {
  const int32_t Count = DrawItems.Count();
  int32_t D = CaretPos(*this).DrawItemIndex;
  while (D + 1 < Count && !IsDrawItemParaStart(D + 1))
    ++D;
  if (D + 1 >= Count) {
    PlaceCaret(*this, D, GetDrawItemEndOffs(D));
    return;
  }
  int32_t Offs = GetDrawItemStartOffs(D + 1);
  CaretDrawItem = D + 1;
  SkipMarkerDrawItem(true, Offs);
  BuildCaretPositions(Offs - 2);
}

// --- Shift-selection --------------------------------------------------------------------------

void TMVEditMVData::StartShiftSelection() {
  if (!HasCaret(*this) || SelectionExists(false, false))
    return;
  const TMVCharPos& Pos = CaretPos(*this);
  SelStartDrawNo = SelEndDrawNo = Pos.DrawItemIndex;
  SelStartOffs = SelEndOffs = Pos.CharOffset;
}

void TMVEditMVData::ExtendSelectionToCaret() {
  if (!HasCaret(*this))
    return;
  const TMVCharPos& Pos = CaretPos(*this);
  if (SelStartDrawNo < 0) {
    SelStartDrawNo = Pos.DrawItemIndex;
    SelStartOffs = Pos.CharOffset;
  }
  SelEndDrawNo = Pos.DrawItemIndex;
  SelEndOffs = Pos.CharOffset;
  if (ParagraphSelectionMode(*this))
    ExpandSelectionToParas(false);
  AfterSelectionChanged(true);
  Invalidate();
}

void TMVEditMVData::AfterSelectionChanged(bool Scroll) {
  DoSelectionChanged();
  MoveCaretToSelectionEnd();
  UpdateCaret(Scroll, false, false);
}

void TMVEditMVData::ShowCaretAtSelectionEnd() {
  MoveCaretToSelectionEnd();
  UpdateCaret(false, false, false);
}

void TMVEditMVData::SetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo,
                                           int32_t EndItemOffs) {
  TMVControlData::SetSelectionItemBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
  ShowCaretAtSelectionEnd();
}

void TMVEditMVData::MoveCaretToSelectionEnd() {
  if (SelEndDrawNo < 0 || SelEndDrawNo >= DrawItems.Count())
    return;
  int32_t Offs = SelEndOffs;
  CaretDrawItem = SelEndDrawNo;
  SkipMarkerDrawItem(true, Offs);
  SelEndDrawNo = CaretDrawItem;
  SelEndOffs = Offs;
  BuildCaretPositions(Offs - 2);
}

void TMVEditMVData::GetSelStartDrawPos(int32_t& DrawNo, int32_t& Offs) {
  TMVControlData::GetSelStartDrawPos(DrawNo, Offs);
  if (DrawNo >= 0 || CaretPosIndex < 0 || CaretPosIndex >= CaretPositions.Count())
    return;
  const TMVCharPos& Caret = CaretPositions.Items(CaretPosIndex);
  if (Caret.DrawItemIndex < 0 || Caret.DrawItemIndex >= DrawItems.Count())
    return;
  DrawNo = Caret.DrawItemIndex;
  Offs = Caret.CharOffset;
}

// --- Caret queries ----------------------------------------------------------------------------

bool TMVEditMVData::IsCaretAtParaStart(bool LineOnly) {
  const int32_t ItemNo = GetCaretItemNo();
  if (ItemNo < 0 || GetCaretOffset() != (GetItemStyleNo(ItemNo) >= 0 ? 1 : 0))
    return false;
  if (StartsParagraphAt(ItemNo) || IsMarkerItem(*this, ItemNo - 1))
    return true;
  return !LineOnly && GetItem(ItemNo)->GetNewLineFlag();
}

bool TMVEditMVData::IsCaretAtParaEnd(bool LineOnly) {
  const int32_t ItemNo = GetCaretItemNo();
  if (ItemNo < 0 || GetCaretOffset() != GetItemEndOffset(ItemNo))
    return false;
  if (ItemNo + 1 >= GetItemCount() || StartsParagraphAt(ItemNo + 1))
    return true;
  return !LineOnly && GetItem(ItemNo + 1)->GetNewLineFlag();
}

bool TMVEditMVData::IsCaretOnLastLine() const {
  if (!HasCaret(*this))
    return false;
  int32_t First = 0, Last = 0;
  GetLineDrawItemRange(CaretPos(*this).DrawItemIndex, First, Last);
  return Last + 1 >= DrawItems.Count();
}

bool TMVEditMVData::IsCaretAtLineStart() const { return HasCaret(*this) && CaretPosIndex == 0; }

bool TMVEditMVData::IsCaretAtLineEnd() const {
  return HasCaret(*this) && CaretPosIndex + 1 == CaretPositions.Count();
}

// --- List markers -----------------------------------------------------------------------------

void TMVEditMVData::SkipMarkerDrawItem(bool Forward, int32_t& Offset) {
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count() ||
      !IsMarkerItem(*this, DrawItems[CaretDrawItem]->ItemNo))
    return;
  if ((Forward || CaretDrawItem == 0) && CaretDrawItem + 1 < DrawItems.Count()) {
    ++CaretDrawItem;
    Offset = GetDrawItemStartOffs(CaretDrawItem);
  } else if (CaretDrawItem > 0) {
    --CaretDrawItem;
    Offset = GetDrawItemEndOffs(CaretDrawItem);
  }
}

void TMVEditMVData::StepOffListMarker(int32_t& ItemNo, int32_t& Offset, bool Forward) {
  if (!IsMarkerItem(*this, ItemNo))
    return;
  if (!Forward && ItemNo > 0 && Offset != 1) {
    --ItemNo;
    Offset = GetItemEndOffset(ItemNo);
  } else if (ItemNo + 1 < GetItemCount()) {
    ++ItemNo;
    Offset = GetItemStyleNo(ItemNo) >= 0 ? 1 : 0;
  }
}

// --- Live spelling ----------------------------------------------------------------------------

void TMVEditMVData::ItemTextChanged(int32_t ItemNo, int32_t Offset, bool DropMarks) {
  if (ItemNo < 0 || ItemNo >= GetItemCount())
    return;
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  if (DropMarks) {
    if (Offset <= 1) {
      Item->DropMisspellPainters();
      Item->SpellChecked = false;
    } else {
      Item->DropWordPaintersFrom(Offset);
    }
  }
  LiveSpellingSetBack(ItemNo, Offset);
}
