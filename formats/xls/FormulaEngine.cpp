/*
 * Computes the formulas of a workbook and turns cell values into display text, edit text and back.
 * Recalculate parses the formulas into FWork, then drives ComputeCell, which evaluates one tree
 * with Eval and stores the result in the cell. Eval reaches other cells through ValueOf, which may
 * call ComputeCell again, so cells are computed in order of need whatever their place in the
 * sheet. The states in FWork tell finished cells from those under way, which is how circles are
 * found. Evaluate runs a single formula against the same state without storing its result, so
 * formula cells should be recalculated first.
 */
#include "formats/xls/FormulaEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/xls/NumberFormat.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"

using mvx::Utf8ToWide;
using mvx::WideCompareText;
using mvx::WideToUtf8;

namespace {
// How deep one evaluation may follow references to formulas not yet computed before it asks
// for the deepest one to be computed first; this keeps long chains off the machine stack.
constexpr int MaxDepth = 256;
// Subtracted from serial day numbers when the book has Date1904 set, because that date system
// starts 1462 days later than the 1900 one.
constexpr double Days1904 = 1462;

// A text that reads as a number ("12", " 1.5e3 ").
bool TextToNumber(const std::string& Text, double& Value) {
  // Value may be overwritten even when the result is false, so callers must not use it then.
  const char* Start = Text.c_str();
  while (*Start == ' ')
    ++Start;
  if (*Start == '\0')
    return false;
  char* End = nullptr;
  Value = std::strtod(Start, &End);
  while (End && *End == ' ')
    ++End;
  // strtod also accepts hexadecimal, "inf" and "nan"; the letter test rejects those, and isfinite
  // rejects an overflow such as "1e999". Text with no number leaves End at a character that is not
  // the terminator, so it fails too.
  return End && *End == '\0' && std::isfinite(Value) &&
         std::string(Start).find_first_of("xXnNiI") == std::string::npos;
}

std::string ValueToText(const TSpreadValue& V) {
  switch (V.Kind) {
    case TSpreadValue::svEmpty: return "";
    case TSpreadValue::svNumber: return FormatGeneral(V.Number);
    case TSpreadValue::svString: return V.Text;
    case TSpreadValue::svBoolean: return V.Number != 0 ? "TRUE" : "FALSE";
    case TSpreadValue::svError: return SpreadErrorText(V.Error);
  }
  return "";
}

// The value as a number for arithmetic; false with Error set when it is not one.
bool ToNumber(const TSpreadValue& V, double& Number, TSpreadValue& Error) {
  // An empty cell counts as 0 and a boolean as its stored 1 or 0. An error operand is handed back
  // unchanged, so the first cause survives through a long formula, while text that is no number
  // becomes seValue.
  switch (V.Kind) {
    case TSpreadValue::svEmpty: Number = 0; return true;
    case TSpreadValue::svNumber:
    case TSpreadValue::svBoolean: Number = V.Number; return true;
    case TSpreadValue::svString:
      if (TextToNumber(V.Text, Number))
        return true;
      Error = TSpreadValue::OfError(seValue);
      return false;
    case TSpreadValue::svError: Error = V; return false;
  }
  return false;
}

// Arithmetic results pass through here so that overflow and undefined results, such as a negative
// number to a fractional power, become seNum and no infinity or NaN reaches a cell.
TSpreadValue NumberResult(double Value) {
  if (!std::isfinite(Value))
    return TSpreadValue::OfError(seNum);
  return TSpreadValue::OfNumber(Value);
}

// Rounds half away from zero at the given decimal, after removing the binary representation's
// noise, so that 2.675 rounds to 2.68 as it reads.
double RoundDecimal(double Value, double Digits) {
  const int N = int(std::trunc(Digits));
  // A double carries about 15 significant decimal digits, so beyond that range the value is
  // returned as it is, or as 0 when rounding to the left of the point.
  if (N > 15 || N < -15)
    return N > 0 ? Value : 0;
  // The scale is a positive power of ten, used to multiply or divide, because 100 is exact in
  // binary and 0.01 is not. With -2 digits, 1250 becomes 12.5, then 13, then 1300.
  const double Scale = std::pow(10.0, std::abs(N));
  double Scaled = N >= 0 ? Value * Scale : Value / Scale;
  char Buffer[64];
  // Printing 15 digits removes the noise: 1.005 at two digits scales to 100.49999999999999, prints
  // as 100.5, rounds to 101 and gives 1.01. Rounding the scaled value directly would give 1.
  std::snprintf(Buffer, sizeof Buffer, "%.15g", Scaled);
  Scaled = std::round(std::strtod(Buffer, nullptr));
  return N >= 0 ? Scaled / Scale : Scaled * Scale;
}

// Orders values as comparisons do: numbers before texts before booleans; texts without regard
// to case.
int CompareValues(const TSpreadValue& A, const TSpreadValue& B) {
  auto Rank = [](const TSpreadValue& V) {
    switch (V.Kind) {
      case TSpreadValue::svString: return 1;
      case TSpreadValue::svBoolean: return 2;
      default: return 0;
    }
  };
  // Works on copies so that an empty side can take the type of the other. When both are empty, L
  // becomes the number 0 first and R then follows it, so they compare equal.
  TSpreadValue L = A, R = B;
  // An empty cell compares as 0 against a number, "" against a text and FALSE against a boolean.
  if (L.Kind == TSpreadValue::svEmpty)
    L = R.Kind == TSpreadValue::svString ? TSpreadValue::OfString("")
        : R.Kind == TSpreadValue::svBoolean ? TSpreadValue::OfBoolean(false) : TSpreadValue::OfNumber(0);
  if (R.Kind == TSpreadValue::svEmpty)
    R = L.Kind == TSpreadValue::svString ? TSpreadValue::OfString("")
        : L.Kind == TSpreadValue::svBoolean ? TSpreadValue::OfBoolean(false) : TSpreadValue::OfNumber(0);
  // Different types are decided by rank alone, so the text "4" is greater than the number 5.
  if (Rank(L) != Rank(R))
    return Rank(L) < Rank(R) ? -1 : 1;
  if (L.Kind == TSpreadValue::svString) {
    const int C = WideCompareText(Utf8ToWide(L.Text), Utf8ToWide(R.Text));
    return C < 0 ? -1 : C > 0 ? 1 : 0;
  }
  return L.Number < R.Number ? -1 : L.Number > R.Number ? 1 : 0;
}
}  // namespace

// Thrown through an evaluation that reached its depth limit at a formula not yet computed.
class TFormulaEngine::TNeedsCell {
public:
  TCellKey Key;
};

// The values of an argument: one value, or every cell of a reference.
struct TFormulaEngine::TRangeValue {
  // Functions that take lists treat the two origins differently: text in a referenced cell is
  // skipped, while text written into the call must read as a number or gives an error, except in
  // COUNT.
  bool FromReference = false;
  // Positions without a cell are left out, so a reference to blank space can leave this empty.
  std::vector<TSpreadValue> Values;
};

// Works in two passes. The first parses the formulas, the second computes them with an explicit
// stack of frames in place of unlimited recursion.
void TFormulaEngine::Recalculate() {
  FWork.clear();
  FCircular.clear();
  for (int32_t S = 0; S < FBook.SheetCount(); ++S)
    for (const auto& [Key, Cell] : FBook.Sheet(S).Cells()) {
      if (Cell.Formula.empty())
        continue;
      TCellWork Work;
      try {
        // A cell key is row * MaxColumns + column, so division and remainder give back the
        // position. If parsing fails the tree stays null, and ComputeCell turns that into seName.
        Work.Tree = ParseFormula(Cell.Formula, Key / mvx::xls::MaxColumns, Key % mvx::xls::MaxColumns);
      } catch (const EFormulaSyntax&) {
      }
      // The table must be complete before anything is computed: ValueOf takes a formula that is
      // not in FWork as finished and would return its old value.
      FWork.emplace(TCellKey{S, Key}, std::move(Work));
    }
  // Many cells are already done when the loop reaches them, because an earlier formula needed
  // them.
  for (auto& [Key, Work] : FWork) {
    if (Work.State == csDone)
      continue;
    // A cell whose evaluation ran too deep waits while the cell it reached is computed first.
    // The cells of a waiting evaluation depend on the cell it reached: reaching one of them
    // again from there closes a circle.
    struct TFrame {
      TCellKey Key;
      std::vector<TCellKey> Chain;  // the cells this frame's last try left waiting
    };
    // Take A1 to A599, each referring to the cell below it. Starting at A1, 257 cells are begun
    // and the try stops at A258; that frame stops at A515, whose frame runs to the end. Then A258
    // is tried again and finishes, and A1 after it.
    std::vector<TFrame> Stack{{Key, {}}};
    while (!Stack.empty()) {
      TFrame& Top = Stack.back();
      // The cell this frame waited for is now done, so its chain goes back to pending. Left as
      // waiting, those cells would be taken for a circle on the retry.
      for (const TCellKey& K : Top.Chain)
        if (FWork.at(K).State == csWaiting)
          FWork.at(K).State = csPending;
      Top.Chain.clear();
      // Cleared for each try, so that the handler below sees just the cells begun in this one.
      FStarted.clear();
      try {
        ComputeCell(Top.Key, 0);
        Stack.pop_back();
      } catch (const TNeedsCell& Needed) {
        // Cells still running were cut off by the exception. Those finished during the try keep
        // their values, so each retry starts with less to do.
        for (const TCellKey& K : FStarted)
          if (FWork.at(K).State == csRunning) {
            FWork.at(K).State = csWaiting;
            Top.Chain.push_back(K);
          }
        // This must come after Top.Chain is filled, since push_back can move the frames and leave
        // Top dangling.
        Stack.push_back({Needed.Key, {}});
      }
    }
  }
}

bool TFormulaEngine::IsCircular(int32_t Sheet, int32_t Row, int32_t Col) const {
  return FCircular.count(TCellKey{Sheet, TSpreadSheet::Key(Row, Col)}) > 0;
}

// Depth counts the steps from cell to cell since the current frame began, not the nesting inside a
// formula.
void TFormulaEngine::ComputeCell(const TCellKey& Key, int Depth) {
  TCellWork& Work = FWork.at(Key);
  if (Work.State == csDone)
    return;
  // Marked before Eval runs, so that a path leading back to this cell is recognised. If Eval
  // throws TNeedsCell the state stays csRunning, and Recalculate finds the cell by that.
  Work.State = csRunning;
  FStarted.push_back(Key);
  const int32_t Row = Key.Key / mvx::xls::MaxColumns, Col = Key.Key % mvx::xls::MaxColumns;
  TSpreadValue Result = Work.Tree ? Eval(*Work.Tree, Key.Sheet, Row, Col, Depth)
                                  : TSpreadValue::OfError(seName);
  // A formula that just refers to an empty cell gives 0, not an empty value.
  if (Result.Kind == TSpreadValue::svEmpty)
    Result = TSpreadValue::OfNumber(0);
  // The value is stored before the state says csDone, because ValueOf reads finished results from
  // the cell itself.
  FBook.Sheet(Key.Sheet).Cells().at(Key.Key).Value = Result;
  Work.State = csDone;
}

// A syntax error is raised to the caller here, unlike in Recalculate, where it becomes the cell's
// value.
TSpreadValue TFormulaEngine::Evaluate(const std::string& Formula, int32_t Sheet, int32_t Row, int32_t Col) {
  const TFormulaTree Tree = ParseFormula(Formula, Row, Col);
  return Eval(*Tree, Sheet, Row, Col, 0);
}

// Gives a constant or finished cell at once and computes a pending one on demand, one level
// deeper. The state checks come before the depth check, so a circle is reported and not queued as
// another cell to compute.
TSpreadValue TFormulaEngine::ValueOf(int32_t Sheet, int32_t Row, int32_t Col, int Depth) {
  const TSpreadCell* Cell = FBook.Sheet(Sheet).Cell(Row, Col);
  if (!Cell)
    return {};
  if (Cell->Formula.empty())
    return Cell->Value;
  const TCellKey Key{Sheet, TSpreadSheet::Key(Row, Col)};
  const auto It = FWork.find(Key);
  if (It == FWork.end() || It->second.State == csDone)
    return Cell->Value;
  if (It->second.State == csRunning || It->second.State == csWaiting) {
    // The mark goes to the cell that was reached again: with A1 as =B1 and B1 as =A1, starting at
    // A1 marks A1. The error returned then flows through the formulas that asked for it.
    FCircular[Key] = true;
    return TSpreadValue::OfError(seValue);
  }
  if (Depth >= MaxDepth)
    throw TNeedsCell{Key};
  ComputeCell(Key, Depth + 1);
  return Cell->Value;
}

// A negative result means that the named sheet does not exist; callers must test for it before
// using the index and answer seRef.
int32_t TFormulaEngine::ResolveSheet(const TFormulaNode& Node, int32_t Sheet) const {
  return Node.Sheet.empty() ? Sheet : FBook.SheetIndex(Node.Sheet);
}

// Computes a node from the values of its children. Sheet, Row and Col are the formula's own
// position, needed for references without a sheet name and for areas used as one value.
TSpreadValue TFormulaEngine::Eval(const TFormulaNode& Node, int32_t Sheet, int32_t Row, int32_t Col,
                                  int Depth) {
  switch (Node.Kind) {
    case TFormulaNode::fkNumber: return TSpreadValue::OfNumber(Node.Number);
    case TFormulaNode::fkString: return TSpreadValue::OfString(Node.Text);
    case TFormulaNode::fkBoolean: return TSpreadValue::OfBoolean(Node.Number != 0);
    case TFormulaNode::fkError: return TSpreadValue::OfError(Node.Error);
    case TFormulaNode::fkMissing: return {};
    case TFormulaNode::fkRef: {
      const int32_t Target = ResolveSheet(Node, Sheet);
      if (Target < 0)
        return TSpreadValue::OfError(seRef);
      return ValueOf(Target, Node.First.Row, Node.First.Col, Depth);
    }
    case TFormulaNode::fkArea: {
      // A rectangle where one value is wanted gives the cell in the formula's row or column.
      const int32_t Target = ResolveSheet(Node, Sheet);
      if (Target < 0)
        return TSpreadValue::OfError(seRef);
      // The corners may be written in either order, as in B5:A1, so they are sorted first.
      const int32_t Top = std::min(Node.First.Row, Node.Last.Row), Bottom = std::max(Node.First.Row, Node.Last.Row);
      const int32_t Left = std::min(Node.First.Col, Node.Last.Col), Right = std::max(Node.First.Col, Node.Last.Col);
      // In row 3, =A1:A5 gives A3. An area of one cell gives that cell from anywhere, and what
      // matches none of these cases is seValue.
      if (Left == Right && Row >= Top && Row <= Bottom)
        return ValueOf(Target, Row, Left, Depth);
      if (Top == Bottom && Col >= Left && Col <= Right)
        return ValueOf(Target, Top, Col, Depth);
      if (Top == Bottom && Left == Right)
        return ValueOf(Target, Top, Left, Depth);
      return TSpreadValue::OfError(seValue);
    }
    case TFormulaNode::fkParen: return Eval(*Node.Args.at(0), Sheet, Row, Col, Depth);
    case TFormulaNode::fkUnary:
    case TFormulaNode::fkPercent: {
      const TSpreadValue V = Eval(*Node.Args.at(0), Sheet, Row, Col, Depth);
      double N = 0;
      TSpreadValue Error;
      if (!ToNumber(V, N, Error))
        return Error;
      if (Node.Kind == TFormulaNode::fkPercent)
        return NumberResult(N / 100);
      return NumberResult(Node.Text == "-" ? -N : N);
    }
    case TFormulaNode::fkBinary: {
      const TSpreadValue L = Eval(*Node.Args.at(0), Sheet, Row, Col, Depth);
      const TSpreadValue R = Eval(*Node.Args.at(1), Sheet, Row, Col, Depth);
      const std::string& Op = Node.Text;
      // Errors are passed on before the operator is looked at, and the left one wins when both
      // sides fail.
      if (L.Kind == TSpreadValue::svError)
        return L;
      if (R.Kind == TSpreadValue::svError)
        return R;
      if (Op == "&")
        return TSpreadValue::OfString(ValueToText(L) + ValueToText(R));
      // Comparisons come before the conversion to numbers, so "12"=12 is FALSE although "12"+1 is
      // 13.
      if (Op == "=" || Op == "<>" || Op == "<" || Op == ">" || Op == "<=" || Op == ">=") {
        const int C = CompareValues(L, R);
        const bool Result = Op == "=" ? C == 0 : Op == "<>" ? C != 0 : Op == "<" ? C < 0
                            : Op == ">" ? C > 0 : Op == "<=" ? C <= 0 : C >= 0;
        return TSpreadValue::OfBoolean(Result);
      }
      double A = 0, B = 0;
      TSpreadValue Error;
      if (!ToNumber(L, A, Error) || !ToNumber(R, B, Error))
        return Error;
      if (Op == "+") return NumberResult(A + B);
      if (Op == "-") return NumberResult(A - B);
      if (Op == "*") return NumberResult(A * B);
      if (Op == "/") return B == 0 ? TSpreadValue::OfError(seDiv0) : NumberResult(A / B);
      if (Op == "^") {
        // std::pow(0, 0) returns 1, so this case needs its own test to give an error.
        if (A == 0 && B == 0)
          return TSpreadValue::OfError(seNum);
        return NumberResult(std::pow(A, B));
      }
      return TSpreadValue::OfError(seValue);
    }
    case TFormulaNode::fkFunction: return CallFunction(Node, Sheet, Row, Col, Depth);
  }
  return TSpreadValue::OfError(seValue);
}

TSpreadValue TFormulaEngine::CallFunction(const TFormulaNode& Node, int32_t Sheet, int32_t Row,
                                          int32_t Col, int Depth) {
  const TFormulaFunction* Function = FindFunction(Node.Text);
  if (!Function)
    return TSpreadValue::OfError(seName);
  const size_t Count = Node.Args.size();
  // The code below indexes arguments directly and relies on this check for the least number each
  // function needs.
  if (Count < Function->MinArgs || Count > Function->MaxArgs)
    return TSpreadValue::OfError(seValue);
  const std::string& Name = Node.Text;

  // IF computes only the branch it takes, so a branch that would be circular or fail is not
  // touched.
  if (Name == "IF") {
    const TSpreadValue Test = Eval(*Node.Args[0], Sheet, Row, Col, Depth);
    double N = 0;
    TSpreadValue Error;
    // Text is refused as a condition even when it reads as a number, though ToNumber would accept
    // it.
    if (Test.Kind == TSpreadValue::svString)
      return TSpreadValue::OfError(seValue);
    if (!ToNumber(Test, N, Error))
      return Error;
    // A branch left blank, as in IF(A1,,2), gives 0, whereas a false test with no third argument
    // at all gives FALSE.
    if (N != 0)
      return Node.Args[1]->Kind == TFormulaNode::fkMissing ? TSpreadValue::OfNumber(0)
                                                             : Eval(*Node.Args[1], Sheet, Row, Col, Depth);
    if (Count < 3)
      return TSpreadValue::OfBoolean(false);
    return Node.Args[2]->Kind == TFormulaNode::fkMissing ? TSpreadValue::OfNumber(0)
                                                           : Eval(*Node.Args[2], Sheet, Row, Col, Depth);
  }

  // Every argument, a reference giving all its cells.
  std::vector<TRangeValue> Args;
  for (const auto& Arg : Node.Args) {
    TRangeValue Value;
    if (Arg->Kind == TFormulaNode::fkArea || Arg->Kind == TFormulaNode::fkRef) {
      Value.FromReference = true;
      const int32_t Target = ResolveSheet(*Arg, Sheet);
      if (Target < 0) {
        Value.Values.push_back(TSpreadValue::OfError(seRef));
      } else {
        const TCellRef Last = Arg->Kind == TFormulaNode::fkArea ? Arg->Last : Arg->First;
        const int32_t Top = std::min(Arg->First.Row, Last.Row), Bottom = std::max(Arg->First.Row, Last.Row);
        const int32_t Left = std::min(Arg->First.Col, Last.Col), Right = std::max(Arg->First.Col, Last.Col);
        const auto& Cells = FBook.Sheet(Target).Cells();
        // Only the cells that exist are visited, not every position of a large rectangle.
        for (int32_t R = Top; R <= Bottom; ++R) {
          // Keys run row by row, so the cells of one row between Left and Right are neighbours in
          // the map. ValueOf may compute cells during this walk, but that changes their values and
          // adds no entries, so the iterators stay valid.
          auto It = Cells.lower_bound(TSpreadSheet::Key(R, Left));
          const auto End = Cells.upper_bound(TSpreadSheet::Key(R, Right));
          for (; It != End; ++It)
            Value.Values.push_back(ValueOf(Target, R, It->first % mvx::xls::MaxColumns, Depth));
          // Once the walk reaches the end of the map, no later row can hold a cell. A reference to
          // a whole column with data down to row 10 stops there instead of trying the remaining
          // rows.
          if (It == Cells.end() && R < Bottom) {
            const auto Next = Cells.lower_bound(TSpreadSheet::Key(R + 1, Left));
            if (Next == Cells.end())
              break;
          }
        }
      }
    } else {
      Value.Values.push_back(Eval(*Arg, Sheet, Row, Col, Depth));
    }
    Args.push_back(std::move(Value));
  }

  // Reduces an argument to one value for functions that do not take lists. An area goes back
  // through Eval to pick the cell in the formula's row or column, even if just one of its cells
  // exists, because that cell may lie elsewhere.
  auto Scalar = [&](size_t I) -> TSpreadValue {
    const TRangeValue& A = Args.at(I);
    if (A.Values.empty())
      return {};
    if (A.Values.size() == 1 && Node.Args[I]->Kind != TFormulaNode::fkArea)
      return A.Values[0];
    return Eval(*Node.Args[I], Sheet, Row, Col, Depth);
  };
  auto NumberArg = [&](size_t I, double& N, TSpreadValue& Error) {
    return ToNumber(Scalar(I), N, Error);
  };
  // Numbers and booleans are turned into text, so LEN(12) is 2. Errors are returned as errors, or
  // their names would be processed as ordinary text.
  auto TextArg = [&](size_t I, std::string& Text, TSpreadValue& Error) {
    const TSpreadValue V = Scalar(I);
    if (V.Kind == TSpreadValue::svError) {
      Error = V;
      return false;
    }
    Text = ValueToText(V);
    return true;
  };

  if (Name == "SUM" || Name == "PRODUCT" || Name == "AVERAGE" || Name == "MAX" || Name == "MIN" ||
      Name == "COUNT" || Name == "COUNTA") {
    std::vector<double> Numbers;
    size_t NonEmpty = 0;
    for (const TRangeValue& A : Args)
      for (const TSpreadValue& V : A.Values) {
        if (V.Kind != TSpreadValue::svEmpty)
          ++NonEmpty;
        if (Name == "COUNTA")
          continue;
        // COUNT passes over errors, and COUNTA has already counted them above; for the other
        // functions the first error found is the result.
        if (V.Kind == TSpreadValue::svError) {
          if (Name == "COUNT")
            continue;
          return V;
        }
        // Truth values are numbers to the other programs that read these files, in cells too.
        if (V.Kind == TSpreadValue::svNumber || V.Kind == TSpreadValue::svBoolean) {
          Numbers.push_back(V.Number);
        } else if (!A.FromReference) {
          // Values written into the call count as numbers where they read as numbers.
          double N = 0;
          if (V.Kind == TSpreadValue::svBoolean || V.Kind == TSpreadValue::svEmpty) {
            Numbers.push_back(V.Number);
          } else if (TextToNumber(V.Text, N)) {
            // SUM("3",4) is 7, but a referenced cell holding the text "3" adds nothing.
            Numbers.push_back(N);
          } else if (Name != "COUNT") {
            return TSpreadValue::OfError(seValue);
          }
        }
      }
    if (Name == "COUNTA") {
      size_t Missing = 0;
      for (size_t I = 0; I < Args.size(); ++I)
        if (!Args[I].FromReference && Args[I].Values.size() == 1 &&
            Args[I].Values[0].Kind == TSpreadValue::svEmpty && Node.Args[I]->Kind != TFormulaNode::fkMissing)
          ++Missing;
      return TSpreadValue::OfNumber(double(NonEmpty + Missing));
    }
    if (Name == "COUNT")
      return TSpreadValue::OfNumber(double(Numbers.size()));
    if (Name == "AVERAGE" && Numbers.empty())
      return TSpreadValue::OfError(seDiv0);
    // PRODUCT must start from 1 to multiply, yet gives 0 when there were no numbers.
    double Result = Name == "PRODUCT" ? (Numbers.empty() ? 0 : 1) : 0;
    for (size_t I = 0; I < Numbers.size(); ++I) {
      const double N = Numbers[I];
      if (Name == "SUM" || Name == "AVERAGE") Result += N;
      else if (Name == "PRODUCT") Result *= N;
      else if (Name == "MAX") Result = I == 0 ? N : std::max(Result, N);
      else Result = I == 0 ? N : std::min(Result, N);
    }
    if (Name == "AVERAGE")
      Result /= double(Numbers.size());
    return NumberResult(Result);
  }

  if (Name == "AND" || Name == "OR") {
    // AND starts true and OR starts false, the values that leave the first operand's outcome
    // unchanged. Any records whether a usable value was seen; without one the answer is seValue.
    bool Any = false, Result = Name == "AND";
    for (const TRangeValue& A : Args)
      for (const TSpreadValue& V : A.Values) {
        // The loop does not stop once the outcome is settled, so an error in a later value still
        // becomes the result.
        if (V.Kind == TSpreadValue::svError)
          return V;
        double N = 0;
        if (V.Kind == TSpreadValue::svNumber || V.Kind == TSpreadValue::svBoolean) {
          N = V.Number;
        } else if (V.Kind == TSpreadValue::svString && !A.FromReference) {
          return TSpreadValue::OfError(seValue);
        } else {
          continue;
        }
        Any = true;
        Result = Name == "AND" ? Result && N != 0 : Result || N != 0;
      }
    return Any ? TSpreadValue::OfBoolean(Result) : TSpreadValue::OfError(seValue);
  }

  if (Name == "CONCATENATE") {
    std::string Out;
    for (size_t I = 0; I < Count; ++I) {
      std::string Text;
      TSpreadValue Error;
      if (!TextArg(I, Text, Error))
        return Error;
      Out += Text;
    }
    return TSpreadValue::OfString(Out);
  }

  TSpreadValue Error;
  if (Name == "LEN" || Name == "LEFT" || Name == "RIGHT" || Name == "MID") {
    std::string Text;
    if (!TextArg(0, Text, Error))
      return Error;
    // Lengths and positions count wide characters, not the bytes of UTF-8, so an accented letter
    // held in two bytes counts as one.
    const WideString Wide = Utf8ToWide(Text);
    // The preset 1 is the count that LEFT and RIGHT use when the second argument is absent:
    // LEFT("abc") is "a".
    double A = 1, B = 0;
    if (Name == "LEN")
      return TSpreadValue::OfNumber(double(Wide.size()));
    if (Count > 1 && !NumberArg(1, A, Error))
      return Error;
    if (Name == "MID" && !NumberArg(2, B, Error))
      return Error;
    A = std::trunc(A);
    B = std::trunc(B);
    if (Name == "MID") {
      if (A < 1 || B < 0)
        return TSpreadValue::OfError(seValue);
      // A start past the end gives empty text, and must be caught here because substr throws for a
      // position beyond the length.
      if (A > double(Wide.size()))
        return TSpreadValue::OfString("");
      // Positions start at 1, so MID("abcdef",2,3) takes substr(1, 3), "bcd". The cap keeps a huge
      // count within what size_t can hold, and substr itself stops at the end of the text.
      return TSpreadValue::OfString(WideToUtf8(Wide.substr(size_t(A) - 1, size_t(std::min(B, 1e9)))));
    }
    if (A < 0)
      return TSpreadValue::OfError(seValue);
    // Limited to the length, so that the subtraction for RIGHT cannot wrap below zero.
    const size_t N = size_t(std::min(A, double(Wide.size())));
    return TSpreadValue::OfString(WideToUtf8(Name == "LEFT" ? Wide.substr(0, N) : Wide.substr(Wide.size() - N)));
  }

  if (Name == "TODAY") {
    const double Today = std::floor(Date());
    return TSpreadValue::OfNumber(FBook.Date1904 ? Today - Days1904 : Today);
  }

  // The functions from here on take plain numbers, so their arguments are converted together and
  // the first failure ends the call.
  std::vector<double> N(Count);
  for (size_t I = 0; I < Count; ++I)
    if (!NumberArg(I, N[I], Error))
      return Error;
  if (Name == "NOT") return TSpreadValue::OfBoolean(N[0] == 0);
  if (Name == "ABS") return NumberResult(std::fabs(N[0]));
  // Rounds down, not towards zero: INT(-2.5) is -3.
  if (Name == "INT") return NumberResult(std::floor(N[0]));
  if (Name == "SQRT") return N[0] < 0 ? TSpreadValue::OfError(seNum) : NumberResult(std::sqrt(N[0]));
  if (Name == "ROUND") return NumberResult(RoundDecimal(N[0], N[1]));
  if (Name == "MOD") {
    if (N[1] == 0)
      return TSpreadValue::OfError(seDiv0);
    // The result takes the sign of the divisor, unlike fmod: MOD(-7,3) is -7 - 3 * -3 = 2.
    return NumberResult(N[0] - N[1] * std::floor(N[0] / N[1]));
  }
  if (Name == "DATE") {
    // Years 0..1899 count from 1900; months and days outside their range carry over.
    double Year = std::trunc(N[0]);
    if (Year >= 0 && Year < 1900)
      Year += 1900;
    // Months are counted from 0 here so that floor carries whole years both ways. Month 14 of 2004
    // becomes 13, which is one year and month 1, February 2005; month 0 becomes -1, December 2003.
    const double Month = std::trunc(N[1]) - 1;
    Year += std::floor(Month / 12);
    const double MonthInYear = Month - 12 * std::floor(Month / 12);
    // Tested after the carry and before the casts, so the year passed to EncodeDate is always
    // between 1 and 9999.
    if (Year < 1 || Year > 9999)
      return TSpreadValue::OfError(seNum);
    // Days are added to the first of the month, so day 0 is the last day of the month before and
    // day 32 runs into the next one.
    const double Serial = EncodeDate(int32_t(Year), int32_t(MonthInYear) + 1, 1) + std::trunc(N[2]) - 1;
    return NumberResult(FBook.Date1904 ? Serial - Days1904 : Serial);
  }
  return TSpreadValue::OfError(seName);
}

std::string FormatSpreadValue(const TSpreadValue& Value, const std::string& Code, bool Date1904) {
  // The file format has no type for truth values in cells: they show as the numbers 1 and 0,
  // whatever format the cell has.
  if (Value.Kind == TSpreadValue::svBoolean)
    return Value.Number != 0 ? "1" : "0";
  // The format code applies to numbers; texts and errors are shown as they are.
  if (Value.Kind == TSpreadValue::svNumber)
    return FormatNumber(Value.Number, Code, Date1904);
  return ValueToText(Value);
}

std::string CellDisplayText(const TSpreadBook& Book, const TSpreadSheet& Sheet, int32_t Row, int32_t Col) {
  const TSpreadCell* Cell = Sheet.Cell(Row, Col);
  if (!Cell)
    return "";
  const size_t Style = size_t(Cell->Style);
  // A style index outside the table falls back to number format 0.
  const uint16_t Format = Style < Book.Styles.size() ? Book.Styles[Style].NumberFormat : 0;
  return FormatSpreadValue(Cell->Value, Book.NumberFormatCode(Format), Book.Date1904);
}

// The cell's Style is left alone, so typing a new value keeps the formatting. A lone "=" is not a
// formula and is stored as text.
void SetCellFromText(TSpreadCell& Cell, const std::string& Text, int32_t Row, int32_t Col, TReferenceStyle Style) {
  Cell.Formula.clear();
  double Number = 0;
  if (Text.size() > 1 && Text[0] == '=') {
    Cell.Formula = Text;
    if (Style == rsR1C1) {
      try {
        // Formulas are stored in the A1 style whatever the user types in, because Recalculate
        // parses them as A1.
        Cell.Formula = PrintFormula(*ParseFormula(Text, Row, Col, rsR1C1), Row, Col);
      } catch (const EFormulaSyntax&) {
        // Kept as typed: it computes to #NAME? until it is corrected.
      }
    }
    // Holds the place until the next Recalculate computes the formula.
    Cell.Value = TSpreadValue::OfNumber(0);
  } else if (Text.empty()) {
    Cell.Value = {};
  } else if (TextToNumber(Text, Number)) {
    Cell.Value = TSpreadValue::OfNumber(Number);
  } else {
    Cell.Value = TSpreadValue::OfString(Text);
  }
}

// Gives the text to edit, the counterpart of SetCellFromText. A stored formula that cannot be
// parsed for conversion to R1C1 is shown as it was kept.
std::string CellEditText(const TSpreadCell& Cell, int32_t Row, int32_t Col, TReferenceStyle Style) {
  if (!Cell.Formula.empty() && Style == rsR1C1) {
    try {
      return PrintFormula(*ParseFormula(Cell.Formula, Row, Col), Row, Col, rsR1C1);
    } catch (const EFormulaSyntax&) {
    }
  }
  if (!Cell.Formula.empty())
    return Cell.Formula;
  if (Cell.Value.Kind == TSpreadValue::svBoolean)
    return Cell.Value.Number != 0 ? "TRUE" : "FALSE";
  // Numbers appear in general form, not in the cell's own format, so editing does not lose digits
  // that the display rounds away.
  return ValueToText(Cell.Value);
}
