// Formulas as trees: the parser of formula text in the A1 and R1C1 reference styles, the
// printer back to text, and the functions the engine knows with their numbers in .xls files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/xls/SpreadBook.h"

// Formula text that does not parse; Message() says where.
MVX_DECLARE_EXCEPTION(EFormulaSyntax, Exception);

// One end of a reference: the cell it names in the sheet, and which parts are absolute ($).
struct TCellRef {
  int32_t Row = 0;
  int32_t Col = 0;
  bool RowAbs = false;
  bool ColAbs = false;
  bool operator==(const TCellRef&) const = default;
};

struct TFormulaNode {
  enum TKind : uint8_t {
    fkNumber, fkString, fkBoolean, fkError, fkMissing,  // constants; fkMissing is an empty argument
    fkRef, fkArea,                                      // a cell, a rectangle of cells
    fkUnary, fkPercent, fkBinary, fkParen,              // operators; Op holds "+", "<=", "&" ...
    fkFunction,                                         // Name(Args...)
  };
  TKind Kind = fkNumber;
  double Number = 0;    // fkNumber, and fkBoolean as 1/0
  std::string Text;     // fkString's text, fkFunction's upper-case name, the operator of others
  TSpreadError Error = seValue;
  TCellRef First, Last;  // fkRef uses First
  std::string Sheet;     // the sheet a reference names; empty for the formula's own sheet
  std::vector<std::unique_ptr<TFormulaNode>> Args;
};
using TFormulaTree = std::unique_ptr<TFormulaNode>;

enum TReferenceStyle : uint8_t { rsA1, rsR1C1 };

// Parses Text ("=..." or without the "="). Relative references in the R1C1 style count from
// the formula's own cell at Row, Col. Raises EFormulaSyntax.
TFormulaTree ParseFormula(const std::string& Text, int32_t Row, int32_t Col,
                          TReferenceStyle Style = rsA1);
// The formula as text with its leading "=".
std::string PrintFormula(const TFormulaNode& Tree, int32_t Row, int32_t Col,
                         TReferenceStyle Style = rsA1);

// "A" for column 0 ... "IV" for column 255.
std::string ColumnName(int32_t Col);
// A sheet name as a formula writes it: quoted with ' when it is not a plain word.
std::string QuoteSheetName(const std::string& Name);

// A function of the engine and its number in .xls files. Fixed-argument functions take exactly
// MinArgs arguments and are stored without a count.
struct TFormulaFunction {
  const char* Name;
  uint16_t FileNumber;
  uint8_t MinArgs;
  uint8_t MaxArgs;
  bool Fixed;
};
// The function of that upper-case name, or null.
const TFormulaFunction* FindFunction(const std::string& Name);
const TFormulaFunction* FindFunction(uint16_t FileNumber);
