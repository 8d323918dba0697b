#include "formats/xls/SheetEdit.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "formats/xls/Formula.h"
#include "platform/CodePage.h"
#include "platform/Unicode.h"

namespace {
// One move of cells: those in the band (rows or columns Low..High across the range's other
// extent, or everything when Whole) at positions from From on shift by Delta along the axis;
// with Deleting, positions From - Count .. From - 1 are gone.
struct TMove {
  bool Rows;            // moving along rows (up and down), else along columns
  bool Whole;           // every row (column) moves, not only those of the range
  int32_t Low, High;    // the band across the axis, when not Whole
  int32_t From;         // the first position that moves
  int32_t Delta;        // + inserting, - deleting
  int32_t Limit() const { return Rows ? mvx::xls::MaxRows : mvx::xls::MaxColumns; }

  bool InBand(int32_t Row, int32_t Col) const {
    if (Whole)
      return true;
    const int32_t Across = Rows ? Col : Row;
    return Across >= Low && Across <= High;
  }
  // The new position along the axis; -1 when it is deleted or pushed off the sheet.
  int32_t Map(int32_t Position) const {
    if (Delta < 0 && Position >= From + Delta && Position < From)
      return -1;
    if (Position < From)
      return Position;
    const int32_t Moved = Position + Delta;
    return Moved >= 0 && Moved < Limit() ? Moved : -1;
  }
};

TMove MoveOf(const TSpreadRange& Range, TShiftCells Shift, bool Inserting) {
  TMove Move;
  Move.Rows = Shift == scShiftRows || Shift == scEntireRow;
  Move.Whole = Shift == scEntireRow || Shift == scEntireColumn;
  Move.Low = Move.Rows ? Range.Left : Range.Top;
  Move.High = Move.Rows ? Range.Right : Range.Bottom;
  const int32_t Count = Move.Rows ? Range.Bottom - Range.Top + 1 : Range.Right - Range.Left + 1;
  const int32_t Start = Move.Rows ? Range.Top : Range.Left;
  Move.From = Inserting ? Start : Start + Count;
  Move.Delta = Inserting ? Count : -Count;
  return Move;
}

// A reference's end moved; false when it points at a deleted cell.
bool MoveRef(TCellRef& Ref, const TMove& Move) {
  if (!Move.InBand(Ref.Row, Ref.Col))
    return true;
  int32_t& Position = Move.Rows ? Ref.Row : Ref.Col;
  const int32_t Mapped = Move.Map(Position);
  if (Mapped < 0)
    return false;
  Position = Mapped;
  return true;
}

void MoveTree(TFormulaNode& Node, const TMove& Move, bool OwnSheet, const std::string& TargetName,
              const TSpreadBook& Book, int32_t Target) {
  for (auto& Arg : Node.Args)
    MoveTree(*Arg, Move, OwnSheet, TargetName, Book, Target);
  if (Node.Kind != TFormulaNode::fkRef && Node.Kind != TFormulaNode::fkArea)
    return;
  const bool Names = Node.Sheet.empty() ? OwnSheet : Book.SheetIndex(Node.Sheet) == Target;
  if (!Names)
    return;
  if (Node.Kind == TFormulaNode::fkRef) {
    if (!MoveRef(Node.First, Move)) {
      Node.Kind = TFormulaNode::fkError;
      Node.Error = seRef;
    }
    return;
  }
  // An area keeps what is left of it when some of its rows or columns are deleted.
  TCellRef First = Node.First, Last = Node.Last;
  int32_t& A = Move.Rows ? First.Row : First.Col;
  int32_t& B = Move.Rows ? Last.Row : Last.Col;
  if (A > B)
    std::swap(A, B);
  const bool InBand = Move.InBand(First.Row, First.Col) && Move.InBand(Last.Row, Last.Col);
  if (!InBand) {
    // Only part of the area's band moves: its ends move on their own.
    const bool FirstOk = MoveRef(Node.First, Move), LastOk = MoveRef(Node.Last, Move);
    if (!FirstOk || !LastOk) {
      Node.Kind = TFormulaNode::fkError;
      Node.Error = seRef;
    }
    return;
  }
  int32_t NewA = Move.Map(A), NewB = Move.Map(B);
  if (Move.Delta < 0) {
    const int32_t GoneFirst = Move.From + Move.Delta;
    if (NewA < 0)
      NewA = GoneFirst;              // the first surviving position after the gap
    if (NewB < 0)
      NewB = GoneFirst - 1;          // the last surviving position before it
    if (NewB < NewA) {
      Node.Kind = TFormulaNode::fkError;
      Node.Error = seRef;
      return;
    }
  } else if (NewA < 0 || NewB < 0) {
    Node.Kind = TFormulaNode::fkError;
    Node.Error = seRef;
    return;
  }
  A = NewA;
  B = NewB;
  Node.First = First;
  Node.Last = Last;
}

void Apply(TSpreadBook& Book, int32_t Target, const TSpreadRange& Range, TShiftCells Shift, bool Inserting) {
  if (Target < 0 || Target >= Book.SheetCount())
    return;
  const TMove Move = MoveOf(Range, Shift, Inserting);
  TSpreadSheet& Sheet = Book.Sheet(Target);
  const std::string TargetName = Sheet.Name();

  // Formulas first, while every cell is still where its formula text says.
  for (int32_t S = 0; S < Book.SheetCount(); ++S)
    for (auto& [Key, Cell] : Book.Sheet(S).Cells()) {
      if (Cell.Formula.empty())
        continue;
      const int32_t Row = Key / mvx::xls::MaxColumns, Col = Key % mvx::xls::MaxColumns;
      try {
        TFormulaTree Tree = ParseFormula(Cell.Formula, Row, Col);
        MoveTree(*Tree, Move, S == Target, TargetName, Book, Target);
        Cell.Formula = PrintFormula(*Tree, Row, Col);
      } catch (const EFormulaSyntax&) {
      }
    }

  std::map<int32_t, TSpreadCell> Moved;
  for (auto& [Key, Cell] : Sheet.Cells()) {
    int32_t Row = Key / mvx::xls::MaxColumns, Col = Key % mvx::xls::MaxColumns;
    if (Move.InBand(Row, Col)) {
      int32_t& Position = Move.Rows ? Row : Col;
      Position = Move.Map(Position);
      if (Position < 0)
        continue;
    }
    Moved.emplace(TSpreadSheet::Key(Row, Col), std::move(Cell));
  }
  Sheet.Cells() = std::move(Moved);

  // Merged areas move when they lie wholly in the band; those that lose cells go.
  std::vector<TSpreadRange> Merges;
  for (TSpreadRange M : Sheet.Merges) {
    TCellRef First{M.Top, M.Left}, Last{M.Bottom, M.Right};
    const bool Inside = Move.InBand(M.Top, M.Left) && Move.InBand(M.Bottom, M.Right);
    const bool Touched = Move.InBand(M.Top, M.Left) || Move.InBand(M.Bottom, M.Right);
    if (Touched && !Inside)
      continue;
    if (Inside && (!MoveRef(First, Move) || !MoveRef(Last, Move)))
      continue;
    Merges.push_back({First.Row, First.Col, Last.Row, Last.Col});
  }
  Sheet.Merges = std::move(Merges);

  // Whole rows and columns take their sizes and hidden marks along.
  if (Move.Whole) {
    auto Shift = [&](auto& Map) {
      std::remove_reference_t<decltype(Map)> Result;
      for (const auto& [Position, Value] : Map)
        if (const int32_t New = Move.Map(Position); New >= 0)
          Result[New] = Value;
      Map = std::move(Result);
    };
    if (Move.Rows) {
      Shift(Sheet.RowHeights);
      Shift(Sheet.HiddenRows);
    } else {
      Shift(Sheet.ColumnWidths);
      Shift(Sheet.HiddenColumns);
    }
  }
}
}  // namespace

void InsertCells(TSpreadBook& Book, int32_t Sheet, const TSpreadRange& Range, TShiftCells Shift) {
  Apply(Book, Sheet, Range, Shift, true);
}

void DeleteCells(TSpreadBook& Book, int32_t Sheet, const TSpreadRange& Range, TShiftCells Shift) {
  Apply(Book, Sheet, Range, Shift, false);
}

namespace {
// Moves the relative references of a formula that moved by Rows, Cols.
std::string ShiftRelative(const std::string& Formula, int32_t Row, int32_t Col, int32_t Rows, int32_t Cols) {
  try {
    TFormulaTree Tree = ParseFormula(Formula, Row, Col);
    bool Lost = false;
    std::function<void(TFormulaNode&)> Walk = [&](TFormulaNode& Node) {
      for (auto& Arg : Node.Args)
        Walk(*Arg);
      if (Node.Kind != TFormulaNode::fkRef && Node.Kind != TFormulaNode::fkArea)
        return;
      std::vector<TCellRef*> Ends{&Node.First};
      if (Node.Kind == TFormulaNode::fkArea)
        Ends.push_back(&Node.Last);
      for (TCellRef* Ref : Ends) {
        if (!Ref->RowAbs)
          Ref->Row += Rows;
        if (!Ref->ColAbs)
          Ref->Col += Cols;
        Lost = Lost || Ref->Row < 0 || Ref->Row >= mvx::xls::MaxRows || Ref->Col < 0 || Ref->Col >= mvx::xls::MaxColumns;
      }
      if (Lost) {
        Node.Kind = TFormulaNode::fkError;
        Node.Error = seRef;
        Lost = false;
      }
    };
    Walk(*Tree);
    return PrintFormula(*Tree, Row + Rows, Col + Cols);
  } catch (const EFormulaSyntax&) {
    return Formula;
  }
}

int SortRank(const TSpreadCell* Cell) {
  if (!Cell)
    return 4;
  switch (Cell->Value.Kind) {
    case TSpreadValue::svNumber: return 0;
    case TSpreadValue::svString: return 1;
    case TSpreadValue::svBoolean: return 2;
    case TSpreadValue::svError: return 3;
    case TSpreadValue::svEmpty: return 4;
  }
  return 4;
}
}  // namespace

void SortRange(TSpreadBook& Book, int32_t SheetIndex, const TSpreadRange& Range, bool Descending) {
  if (SheetIndex < 0 || SheetIndex >= Book.SheetCount() || Range.Bottom <= Range.Top)
    return;
  TSpreadSheet& Sheet = Book.Sheet(SheetIndex);
  std::vector<int32_t> Order;
  for (int32_t Row = Range.Top; Row <= Range.Bottom; ++Row)
    Order.push_back(Row);
  std::stable_sort(Order.begin(), Order.end(), [&](int32_t A, int32_t B) {
    const TSpreadCell* X = Sheet.Cell(A, Range.Left);
    const TSpreadCell* Y = Sheet.Cell(B, Range.Left);
    const int RX = SortRank(X), RY = SortRank(Y);
    if (RX == 4 || RY == 4)
      return RX < RY;  // empty cells last either way
    if (RX != RY)
      return Descending ? RX > RY : RX < RY;
    int Compare = 0;
    if (RX == 1)
      Compare = mvx::WideCompareText(mvx::Utf8ToWide(X->Value.Text), mvx::Utf8ToWide(Y->Value.Text));
    else if (RX == 3)
      Compare = int(X->Value.Error) - int(Y->Value.Error);
    else
      Compare = X->Value.Number < Y->Value.Number ? -1 : X->Value.Number > Y->Value.Number ? 1 : 0;
    return Descending ? Compare > 0 : Compare < 0;
  });
  std::map<int32_t, TSpreadCell> Moved;
  for (size_t I = 0; I < Order.size(); ++I) {
    const int32_t From = Order[I], To = Range.Top + int32_t(I);
    for (int32_t Col = Range.Left; Col <= Range.Right; ++Col)
      if (const TSpreadCell* Cell = Sheet.Cell(From, Col)) {
        TSpreadCell Copy = *Cell;
        if (!Copy.Formula.empty() && From != To)
          Copy.Formula = ShiftRelative(Copy.Formula, From, Col, To - From, 0);
        Moved.emplace(TSpreadSheet::Key(To, Col), std::move(Copy));
      }
  }
  for (int32_t Row = Range.Top; Row <= Range.Bottom; ++Row)
    for (int32_t Col = Range.Left; Col <= Range.Right; ++Col)
      Sheet.RemoveCell(Row, Col);
  for (auto& [Key, Cell] : Moved)
    Sheet.Cells()[Key] = std::move(Cell);
}
