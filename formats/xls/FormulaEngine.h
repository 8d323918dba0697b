// The formula engine: computes every formula of a book from its text, with references to cells
// of the same and other sheets, and reports a circular reference as an error value instead of
// running around it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/xls/Formula.h"
#include "formats/xls/SpreadBook.h"

class TFormulaEngine {
public:
  // Borrows the book for the engine's lifetime.
  explicit TFormulaEngine(TSpreadBook& Book) : FBook(Book) {}

  // Computes every formula of the book and stores each result in its cell's Value. A formula
  // that does not parse gets #NAME?; one that depends on itself gets #VALUE! and is listed in
  // Circular().
  void Recalculate();

  // The value of a formula text as if it stood in the cell at Sheet, Row, Col (the book's values
  // as they are). Raises EFormulaSyntax.
  TSpreadValue Evaluate(const std::string& Formula, int32_t Sheet, int32_t Row, int32_t Col);

  // Whether the cell's last result came from a circular reference.
  bool IsCircular(int32_t Sheet, int32_t Row, int32_t Col) const;

private:
  struct TRangeValue;
  enum TState : uint8_t { csPending, csRunning, csWaiting, csDone };
  struct TCellKey {
    int32_t Sheet, Key;
    auto operator<=>(const TCellKey&) const = default;
  };
  struct TCellWork {
    TState State = csPending;
    TFormulaTree Tree;  // null when the text does not parse
  };
  class TNeedsCell;

  void ComputeCell(const TCellKey& Key, int Depth);
  TSpreadValue ValueOf(int32_t Sheet, int32_t Row, int32_t Col, int Depth);
  TSpreadValue Eval(const TFormulaNode& Node, int32_t Sheet, int32_t Row, int32_t Col, int Depth);
  TSpreadValue CallFunction(const TFormulaNode& Node, int32_t Sheet, int32_t Row, int32_t Col,
                            int Depth);
  int32_t ResolveSheet(const TFormulaNode& Node, int32_t Sheet) const;

  TSpreadBook& FBook;
  std::map<TCellKey, TCellWork> FWork;
  std::map<TCellKey, bool> FCircular;
  std::vector<TCellKey> FStarted;  // the cells the current try began
};

// The text of a value as a cell shows it with the given number format code in a book of the
// given date system: numbers and dates formatted, booleans as 1 or 0, errors as
// "#DIV/0!" and the others.
std::string FormatSpreadValue(const TSpreadValue& Value, const std::string& Code, bool Date1904);
// The text the cell at Row, Col of the sheet shows (empty for an empty cell).
std::string CellDisplayText(const TSpreadBook& Book, const TSpreadSheet& Sheet, int32_t Row,
                            int32_t Col);

// What a cell holds when the user types Text into it: a formula for "=...", a number for text
// that reads as one, otherwise the text itself (an empty text empties the cell's value). A
// formula typed in the R1C1 style is kept in the A1 style, its relative references counted
// from the cell at Row, Col.
void SetCellFromText(TSpreadCell& Cell, const std::string& Text, int32_t Row = 0, int32_t Col = 0,
                     TReferenceStyle Style = rsA1);
// The text the user edits for a cell: its formula (in the given style), or its value as
// General shows it.
std::string CellEditText(const TSpreadCell& Cell, int32_t Row = 0, int32_t Col = 0, TReferenceStyle Style = rsA1);
