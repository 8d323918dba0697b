/*
 * Turns formula text into a tree of TFormulaNode and a tree back into text, and looks up functions
 * by name or file number. The parser is a recursive descent with one method per operator level,
 * from comparisons down to single operands, each calling the next tighter one. Print walks a tree
 * and adds brackets from the same ranking, so the two must change together. References are kept as
 * zero-based cells, and the formula's own cell matters only for relative R1C1 text.
 */
#include "formats/xls/Formula.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
// Names must be upper case, since FunctionCall gets folded names and FindFunction compares
// exactly. After the file number come the fewest and most arguments, and the flag is true in just
// the rows where those two are equal. The parser does not consult this table, so an unknown name
// still parses.
constexpr TFormulaFunction Functions[] = {
    {"COUNT", 0, 0, 30, false},        {"IF", 1, 2, 3, false},
    {"SUM", 4, 0, 30, false},          {"AVERAGE", 5, 1, 30, false},
    {"MIN", 6, 1, 30, false},          {"MAX", 7, 1, 30, false},
    {"SQRT", 20, 1, 1, true},          {"ABS", 24, 1, 1, true},
    {"INT", 25, 1, 1, true},           {"ROUND", 27, 2, 2, true},
    {"MID", 31, 3, 3, true},           {"LEN", 32, 1, 1, true},
    {"AND", 36, 1, 30, false},         {"OR", 37, 1, 30, false},
    {"NOT", 38, 1, 1, true},           {"MOD", 39, 2, 2, true},
    {"DATE", 65, 3, 3, true},          {"LEFT", 115, 1, 2, false},
    {"RIGHT", 116, 1, 2, false},       {"COUNTA", 169, 0, 30, false},
    {"PRODUCT", 183, 0, 30, false},    {"TODAY", 221, 0, 0, true},
    {"CONCATENATE", 336, 0, 30, false},
};

// Binding strength of the operators, weakest first; unary signs bind tighter than "^".
enum TPrecedence { prCompare = 1, prConcat, prAdd, prMultiply, prPower, prPercent, prUnary, prRange, prAtom };

// Ranks a node as the parser would read it back. An operator not named here counts as a
// comparison; leaves, calls and bracketed nodes count as atoms.
int PrecedenceOf(const TFormulaNode& Node) {
  switch (Node.Kind) {
    case TFormulaNode::fkBinary: {
      const std::string& Op = Node.Text;
      if (Op == "&") return prConcat;
      if (Op == "+" || Op == "-") return prAdd;
      if (Op == "*" || Op == "/") return prMultiply;
      if (Op == "^") return prPower;
      return prCompare;
    }
    case TFormulaNode::fkUnary: return prUnary;
    case TFormulaNode::fkPercent: return prPercent;
    default: return prAtom;
  }
}

bool IsWordStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
bool IsWordChar(char C) {
  return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.';
}

std::string Upper(std::string Text) {
  for (char& C : Text)
    C = char(std::toupper(static_cast<unsigned char>(C)));
  return Text;
}

constexpr std::pair<const char*, TSpreadError> ErrorLiterals[] = {
    {"#NULL!", seNull}, {"#DIV/0!", seDiv0}, {"#VALUE!", seValue}, {"#REF!", seRef},
    {"#NAME?", seName}, {"#NUM!", seNum},    {"#N/A", seNA},
};

class TParser {
public:
  TParser(const std::string& Text, int32_t Row, int32_t Col, TReferenceStyle Style)
      : FText(Text), FRow(Row), FCol(Col), FStyle(Style) {}

  TFormulaTree Parse() {
    SkipSpaces();
    if (Peek() == '=')
      ++FPos;
    TFormulaTree Tree = Comparison();
    SkipSpaces();
    if (FPos != FText.size())
      Fail("unexpected text");
    return Tree;
  }

private:
  [[noreturn]] void Fail(const char* What) {
    throw EFormulaSyntax(std::string("Formula error at position ") + std::to_string(FPos + 1) +
                         ": " + What);
  }
  // Gives a zero character past the end, so the scanning loops stop there without a length test.
  char Peek(size_t Ahead = 0) const {
    return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
  }
  void SkipSpaces() {
    while (Peek() == ' ' || Peek() == '\n' || Peek() == '\r' || Peek() == '\t')
      ++FPos;
  }
  // Leaves the position after any spaces even when it returns false. It matches by prefix, so
  // callers must try longer operators first.
  bool Accept(const char* Op) {
    SkipSpaces();
    const size_t N = std::char_traits<char>::length(Op);
    if (FText.compare(FPos, N, Op) != 0)
      return false;
    FPos += N;
    return true;
  }
  static TFormulaTree Binary(std::string Op, TFormulaTree Left, TFormulaTree Right) {
    auto Node = std::make_unique<TFormulaNode>();
    Node->Kind = TFormulaNode::fkBinary;
    Node->Text = std::move(Op);
    Node->Args.push_back(std::move(Left));
    Node->Args.push_back(std::move(Right));
    return Node;
  }
  // Guards against formulas nested so deeply that parsing them would exhaust the stack.
  struct TDepth {
    explicit TDepth(TParser& P) : Parser(P) {
      // Comparison and Unary each hold a guard while they run, so a pair of brackets costs two
      // levels and 99 nested pairs still pass. When this throws, the destructor does not run, but
      // the parser is given up by then.
      if (++Parser.FDepth > 200)
        Parser.Fail("too deeply nested");
    }
    ~TDepth() { --Parser.FDepth; }
    TParser& Parser;
  };

  TFormulaTree Comparison() {
    TDepth Guard(*this);
    TFormulaTree Left = Concat();
    for (;;) {
      // The two-character operators come first; otherwise "<=" would match as "<" and leave "="
      // where an operand must start.
      const char* Ops[] = {"<=", ">=", "<>", "=", "<", ">"};
      const char* Found = nullptr;
      for (const char* Op : Ops)
        if (Accept(Op)) {
          Found = Op;
          break;
        }
      if (!Found)
        return Left;
      Left = Binary(Found, std::move(Left), Concat());
    }
  }
  TFormulaTree Concat() {
    TFormulaTree Left = Additive();
    while (Accept("&"))
      Left = Binary("&", std::move(Left), Additive());
    return Left;
  }
  // Folding to the left makes "10-4-3" mean (10-4)-3, which is 3; the other binary levels group
  // the same way.
  TFormulaTree Additive() {
    TFormulaTree Left = Multiplicative();
    for (;;) {
      if (Accept("+"))
        Left = Binary("+", std::move(Left), Multiplicative());
      else if (Accept("-"))
        Left = Binary("-", std::move(Left), Multiplicative());
      else
        return Left;
    }
  }
  TFormulaTree Multiplicative() {
    TFormulaTree Left = Power();
    for (;;) {
      if (Accept("*"))
        Left = Binary("*", std::move(Left), Power());
      else if (Accept("/"))
        Left = Binary("/", std::move(Left), Power());
      else
        return Left;
    }
  }
  // Grouping to the left holds for powers too, so "2^3^2" is (2^3)^2, which is 64 and not 512.
  TFormulaTree Power() {
    TFormulaTree Left = Postfix();
    while (Accept("^"))
      Left = Binary("^", std::move(Left), Postfix());
    return Left;
  }
  // Takes the sign with the operand: "-5%" is the percent of -5, and "5%%" nests twice.
  TFormulaTree Postfix() {
    TFormulaTree Operand = Unary();
    while (Accept("%")) {
      auto Node = std::make_unique<TFormulaNode>();
      Node->Kind = TFormulaNode::fkPercent;
      Node->Text = "%";
      Node->Args.push_back(std::move(Operand));
      Operand = std::move(Node);
    }
    return Operand;
  }
  // Sits below Power, so "-2^2" is (-2)^2, which is 4. A run of signs recurses here without
  // passing Comparison, so it needs a guard of its own.
  TFormulaTree Unary() {
    TDepth Guard(*this);
    for (const char* Op : {"-", "+"})
      if (Accept(Op)) {
        auto Node = std::make_unique<TFormulaNode>();
        Node->Kind = TFormulaNode::fkUnary;
        Node->Text = Op;
        Node->Args.push_back(Unary());
        return Node;
      }
    return Range();
  }
  // Turns a single reference into an area in place, so a sheet name read with the first cell
  // covers both corners. The corners stay in the order written, and a bracketed reference is
  // refused because its node is fkParen.
  TFormulaTree Range() {
    TFormulaTree Left = Primary();
    SkipSpaces();
    if (Peek() != ':')
      return Left;
    if (Left->Kind != TFormulaNode::fkRef)
      Fail("a range needs cell references");
    ++FPos;
    SkipSpaces();
    TCellRef Last;
    if (!ReadCellRef(Last))
      Fail("a range needs a second cell");
    Left->Kind = TFormulaNode::fkArea;
    Left->Last = Last;
    return Left;
  }

  TFormulaTree Primary() {
    SkipSpaces();
    const char C = Peek();
    if (C == '\0')
      Fail("the formula ends early");
    // The brackets get a node of their own, so that printing the tree gives back the ones in the
    // text.
    if (C == '(') {
      ++FPos;
      auto Node = std::make_unique<TFormulaNode>();
      Node->Kind = TFormulaNode::fkParen;
      Node->Args.push_back(Comparison());
      if (!Accept(")"))
        Fail("a closing parenthesis is missing");
      return Node;
    }
    if (C == '"')
      return StringLiteral();
    if (std::isdigit(static_cast<unsigned char>(C)) || (C == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
      // A number, unless it is a whole-row reference, which the engine does not take.
      return NumberLiteral();
    }
    if (C == '#')
      return ErrorLiteral();
    if (C == '\'') {
      std::string Sheet = QuotedSheet();
      return SheetReference(std::move(Sheet));
    }
    if (C == '$' || IsWordStart(C))
      return Word();
    Fail("unexpected character");
  }

  TFormulaTree StringLiteral() {
    ++FPos;
    std::string Text;
    for (;;) {
      if (FPos >= FText.size())
        Fail("a string is not closed");
      const char C = FText[FPos++];
      if (C == '"') {
        if (Peek() != '"')
          break;
        ++FPos;
      }
      Text.push_back(C);
    }
    auto Node = std::make_unique<TFormulaNode>();
    Node->Kind = TFormulaNode::fkString;
    Node->Text = std::move(Text);
    return Node;
  }
  TFormulaTree NumberLiteral() {
    const size_t Start = FPos;
    while (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.')
      ++FPos;
    if ((Peek() == 'E' || Peek() == 'e') &&
        (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
         ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
      FPos += 2;
      while (std::isdigit(static_cast<unsigned char>(Peek())))
        ++FPos;
    }
    double Value = 0;
    const auto [End, Error] = std::from_chars(FText.data() + Start, FText.data() + FPos, Value);
    // The scan above takes any mix of digits and points, so "1.2.3" is caught here, when the
    // conversion stops early; a value out of range, such as 1E999, fails here too.
    if (Error != std::errc() || End != FText.data() + FPos)
      Fail("a number is malformed");
    auto Node = std::make_unique<TFormulaNode>();
    Node->Kind = TFormulaNode::fkNumber;
    Node->Number = Value;
    return Node;
  }
  TFormulaTree ErrorLiteral() {
    for (const auto& [Text, Code] : ErrorLiterals) {
      const size_t N = std::char_traits<char>::length(Text);
      if (Upper(FText.substr(FPos, N)) == Text) {
        FPos += N;
        auto Node = std::make_unique<TFormulaNode>();
        Node->Kind = TFormulaNode::fkError;
        Node->Error = Code;
        return Node;
      }
    }
    Fail("unknown error value");
  }
  std::string QuotedSheet() {
    ++FPos;
    std::string Name;
    for (;;) {
      if (FPos >= FText.size())
        Fail("a sheet name is not closed");
      const char C = FText[FPos++];
      if (C == '\'') {
        if (Peek() != '\'')
          break;
        ++FPos;
      }
      Name.push_back(C);
    }
    if (Peek() != '!')
      Fail("a sheet name must be followed by \"!\"");
    ++FPos;
    return Name;
  }
  TFormulaTree SheetReference(std::string Sheet) {
    TCellRef First;
    if (!ReadCellRef(First))
      Fail("a sheet name must be followed by a cell");
    auto Node = std::make_unique<TFormulaNode>();
    Node->Kind = TFormulaNode::fkRef;
    Node->First = First;
    Node->Sheet = std::move(Sheet);
    return Node;
  }

  // A cell reference at the position in the formula's style; the position is unchanged when
  // there is none.
  bool ReadCellRef(TCellRef& Ref) {
    // On failure only the position is restored; Ref may be partly overwritten, so callers use it
    // just on true.
    const size_t Start = FPos;
    if (FStyle == rsR1C1 ? ReadR1C1(Ref) : ReadA1(Ref)) {
      // A reference is a whole word: "A1B" or "A1(" are something else.
      if (!IsWordChar(Peek()) && Peek() != '(')
        return true;
    }
    FPos = Start;
    return false;
  }
  // The letters count in base 26 without a zero digit: "AB" is 1 * 26 + 2 = 28, stored as column
  // 27. Reading stops after four letters and seven digits, which keeps the numbers small; an
  // eighth digit makes ReadCellRef refuse the word.
  bool ReadA1(TCellRef& Ref) {
    Ref.ColAbs = Peek() == '$';
    if (Ref.ColAbs)
      ++FPos;
    int64_t Col = 0;
    size_t Letters = 0;
    while (std::isalpha(static_cast<unsigned char>(Peek())) && Letters < 4) {
      Col = Col * 26 + (std::toupper(static_cast<unsigned char>(Peek())) - 'A' + 1);
      ++FPos;
      ++Letters;
    }
    if (Letters == 0 || Col > mvx::xls::MaxColumns)
      return false;
    Ref.RowAbs = Peek() == '$';
    if (Ref.RowAbs)
      ++FPos;
    int64_t Row = 0;
    size_t Digits = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek())) && Digits < 7) {
      Row = Row * 10 + (Peek() - '0');
      ++FPos;
      ++Digits;
    }
    if (Digits == 0 || Row < 1 || Row > mvx::xls::MaxRows)
      return false;
    Ref.Col = int32_t(Col - 1);
    Ref.Row = int32_t(Row - 1);
    return true;
  }
  // "R2C3" absolute, "R[-1]C[2]" relative to the formula's cell, "RC" the cell itself.
  bool ReadR1C1Part(char Letter, int32_t Base, int32_t Limit, int32_t& Value, bool& Absolute) {
    if (std::toupper(static_cast<unsigned char>(Peek())) != Letter)
      return false;
    ++FPos;
    Absolute = false;
    int64_t Number = 0;
    if (Peek() == '[') {
      ++FPos;
      bool Negative = false;
      if (Peek() == '-' || Peek() == '+') {
        Negative = Peek() == '-';
        ++FPos;
      }
      size_t Digits = 0;
      while (std::isdigit(static_cast<unsigned char>(Peek())) && Digits < 7) {
        Number = Number * 10 + (Peek() - '0');
        ++FPos;
        ++Digits;
      }
      if (Digits == 0 || Peek() != ']')
        return false;
      ++FPos;
      // An offset is resolved at once: "[-1]" in a formula at row index 4 gives 3. The sum can
      // fall outside the sheet, which the range test below refuses.
      Number = Base + (Negative ? -Number : Number);
    } else if (std::isdigit(static_cast<unsigned char>(Peek()))) {
      Absolute = true;
      size_t Digits = 0;
      while (std::isdigit(static_cast<unsigned char>(Peek())) && Digits < 7) {
        Number = Number * 10 + (Peek() - '0');
        ++FPos;
        ++Digits;
      }
      // Written numbers count from 1 and stored ones from 0; "R0" gives -1 and is refused below.
      Number -= 1;
    } else {
      Number = Base;
    }
    if (Number < 0 || Number >= Limit)
      return false;
    Value = int32_t(Number);
    return true;
  }
  bool ReadR1C1(TCellRef& Ref) {
    return ReadR1C1Part('R', FRow, mvx::xls::MaxRows, Ref.Row, Ref.RowAbs) &&
           ReadR1C1Part('C', FCol, mvx::xls::MaxColumns, Ref.Col, Ref.ColAbs);
  }

  // Sorts out a word by trying in order: cell reference, sheet name, function call, truth value,
  // then undefined name. The order decides doubtful cases, so "TRUE(" starts a call.
  TFormulaTree Word() {
    const size_t Start = FPos;
    TCellRef Ref;
    if (ReadCellRef(Ref)) {
      SkipSpaces();
      if (Peek() != '!') {
        auto Node = std::make_unique<TFormulaNode>();
        Node->Kind = TFormulaNode::fkRef;
        Node->First = Ref;
        return Node;
      }
      // A sheet can be named like a cell, as in "AB12!C3", so go back and read the word as a name.
      FPos = Start;
    }
    if (Peek() == '$')
      Fail("a reference is malformed");
    while (IsWordChar(Peek()))
      ++FPos;
    std::string Name = FText.substr(Start, FPos - Start);
    if (Peek() == '!') {
      ++FPos;
      return SheetReference(std::move(Name));
    }
    SkipSpaces();
    if (Peek() == '(') {
      ++FPos;
      return FunctionCall(Upper(std::move(Name)));
    }
    const std::string Key = Upper(Name);
    auto Node = std::make_unique<TFormulaNode>();
    if (Key == "TRUE" || Key == "FALSE") {
      Node->Kind = TFormulaNode::fkBoolean;
      Node->Number = Key == "TRUE";
      return Node;
    }
    // A name the book does not define.
    Node->Kind = TFormulaNode::fkError;
    // The typed name stays in Text, which Print prefers to the error's own text, so the formula
    // still shows it after printing.
    Node->Error = seName;
    Node->Text = std::move(Name);
    return Node;
  }
  // The opening bracket is consumed already and Name is in upper case. An empty list gives no
  // arguments, whereas an empty place between separators gives an fkMissing node: "IF(A1,,2)" has
  // three arguments, the second missing. Either separator is taken, even mixed, and Print writes
  // commas.
  TFormulaTree FunctionCall(std::string Name) {
    auto Node = std::make_unique<TFormulaNode>();
    Node->Kind = TFormulaNode::fkFunction;
    Node->Text = std::move(Name);
    if (Accept(")"))
      return Node;
    for (;;) {
      SkipSpaces();
      if (Peek() == ',' || Peek() == ';' || Peek() == ')') {
        auto Missing = std::make_unique<TFormulaNode>();
        Missing->Kind = TFormulaNode::fkMissing;
        Node->Args.push_back(std::move(Missing));
      } else {
        Node->Args.push_back(Comparison());
      }
      if (Node->Args.size() > 255)
        Fail("a function has too many arguments");
      if (Accept(",") || Accept(";"))
        continue;
      if (Accept(")"))
        return Node;
      Fail("a function's argument list is not closed");
    }
  }

  const std::string& FText;
  size_t FPos = 0;
  int32_t FRow, FCol;
  TReferenceStyle FStyle;
  int FDepth = 0;
};

// The shortest text that reads back as the same number: "10", "0.1", "1E+20".
std::string NumberText(double Value) {
  char Buffer[40];
  const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Text(Buffer, Error == std::errc() ? End : Buffer);
  for (char& C : Text)
    if (C == 'e')
      C = 'E';
  return Text;
}

// Ref holds the actual cell even when relative, so A1 style needs no base, while R1C1 style turns
// it back into an offset: row index 3 seen from 4 prints "R[-1]", and from 3 just "R".
std::string RefText(const TCellRef& Ref, int32_t Row, int32_t Col, TReferenceStyle Style) {
  if (Style == rsA1)
    return (Ref.ColAbs ? "$" : "") + ColumnName(Ref.Col) + (Ref.RowAbs ? "$" : "") +
           std::to_string(Ref.Row + 1);
  auto Part = [](char Letter, int32_t Value, int32_t Base, bool Absolute) {
    if (Absolute)
      return Letter + std::to_string(Value + 1);
    if (Value == Base)
      return std::string(1, Letter);
    return Letter + ("[" + std::to_string(Value - Base) + "]");
  };
  return Part('R', Ref.Row, Row, Ref.RowAbs) + Part('C', Ref.Col, Col, Ref.ColAbs);
}

// Adds brackets where an operand's rank would make the text read back as another tree. This
// matters for trees without fkParen nodes; where there is one, it ranks as an atom and is not
// wrapped twice.
void Print(const TFormulaNode& Node, int32_t Row, int32_t Col, TReferenceStyle Style,
           std::string& Out) {
  auto Child = [&](const TFormulaNode& Arg, bool Wrap) {
    if (Wrap)
      Out += '(';
    Print(Arg, Row, Col, Style, Out);
    if (Wrap)
      Out += ')';
  };
  switch (Node.Kind) {
    case TFormulaNode::fkNumber: Out += NumberText(Node.Number); return;
    case TFormulaNode::fkString: {
      Out += '"';
      for (const char C : Node.Text)
        Out += C == '"' ? std::string("\"\"") : std::string(1, C);
      Out += '"';
      return;
    }
    case TFormulaNode::fkBoolean: Out += Node.Number != 0 ? "TRUE" : "FALSE"; return;
    case TFormulaNode::fkError: Out += Node.Text.empty() ? SpreadErrorText(Node.Error) : Node.Text; return;
    case TFormulaNode::fkMissing: return;
    case TFormulaNode::fkRef:
    case TFormulaNode::fkArea:
      if (!Node.Sheet.empty())
        Out += QuoteSheetName(Node.Sheet) + "!";
      Out += RefText(Node.First, Row, Col, Style);
      if (Node.Kind == TFormulaNode::fkArea)
        Out += ":" + RefText(Node.Last, Row, Col, Style);
      return;
    case TFormulaNode::fkUnary:
      Out += Node.Text;
      Child(*Node.Args.at(0), PrecedenceOf(*Node.Args[0]) < prUnary);
      return;
    case TFormulaNode::fkPercent:
      Child(*Node.Args.at(0), PrecedenceOf(*Node.Args[0]) < prPercent);
      Out += '%';
      return;
    case TFormulaNode::fkBinary: {
      const int Own = PrecedenceOf(Node);
      Child(*Node.Args.at(0), PrecedenceOf(*Node.Args[0]) < Own);
      Out += Node.Text;
      // The right operand is wrapped at equal rank as well, because the parser groups to the left:
      // otherwise a-(b-c) would print as a-b-c.
      Child(*Node.Args.at(1), PrecedenceOf(*Node.Args[1]) <= Own);
      return;
    }
    case TFormulaNode::fkParen: Child(*Node.Args.at(0), true); return;
    case TFormulaNode::fkFunction:
      Out += Node.Text + "(";
      for (size_t I = 0; I < Node.Args.size(); ++I) {
        if (I)
          Out += ',';
        Print(*Node.Args[I], Row, Col, Style, Out);
      }
      Out += ')';
      return;
  }
}
}  // namespace

TFormulaTree ParseFormula(const std::string& Text, int32_t Row, int32_t Col, TReferenceStyle Style) {
  return TParser(Text, Row, Col, Style).Parse();
}

std::string PrintFormula(const TFormulaNode& Tree, int32_t Row, int32_t Col, TReferenceStyle Style) {
  std::string Out = "=";
  Print(Tree, Row, Col, Style, Out);
  return Out;
}

// Undoes the letter sum in ReadA1. Taking 1 off before each division makes up for the missing zero
// digit: column 27 starts with N at 28 and gives B, then N is 1 and gives A, so "AB".
std::string ColumnName(int32_t Col) {
  std::string Name;
  for (int32_t N = Col + 1; N > 0; N = (N - 1) / 26)
    Name.insert(Name.begin(), char('A' + (N - 1) % 26));
  return Name;
}

// The parser accepts a quoted name wherever a bare one would do, so doubtful names are quoted.
// That includes an empty name, one that starts with a digit and one with a dot in it.
std::string QuoteSheetName(const std::string& Name) {
  bool Plain = !Name.empty() && IsWordStart(Name[0]);
  for (const char C : Name)
    Plain = Plain && (std::isalnum(static_cast<unsigned char>(C)) || C == '_');
  // A plain name that could read as a reference in either style ("AB12", "R1C1", "RC") or as a
  // truth value is quoted too.
  const std::string Key = Upper(Name);
  // The position of the first non-letter is also the number of leading letters: "AB12" gives 2 and
  // is quoted, "Sheet1" gives 5 and is not.
  const size_t Letters = Key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const bool LooksLikeCell = Letters != std::string::npos && Letters <= 3 &&
                             Key.find_first_not_of("0123456789", Letters) == std::string::npos;
  // Broader than the real syntax: a name that starts with R or C and holds just R, C and digits
  // counts, such as "C5" or "CR7".
  const bool LooksLikeR1C1 = !Key.empty() && (Key[0] == 'R' || Key[0] == 'C') &&
                             Key.find_first_not_of("RC0123456789") == std::string::npos;
  if (Plain && !LooksLikeCell && !LooksLikeR1C1 && Key != "TRUE" && Key != "FALSE")
    return Name;
  std::string Quoted = "'";
  for (const char C : Name)
    Quoted += C == '\'' ? std::string("''") : std::string(1, C);
  return Quoted + "'";
}

// The caller must pass the name in upper case. The pointer leads into the static table and stays
// valid; null means the name is not in it.
const TFormulaFunction* FindFunction(const std::string& Name) {
  for (const TFormulaFunction& F : Functions)
    if (Name == F.Name)
      return &F;
  return nullptr;
}

// Number 0 is a real entry, COUNT, so it cannot serve as a mark for no function.
const TFormulaFunction* FindFunction(uint16_t FileNumber) {
  for (const TFormulaFunction& F : Functions)
    if (FileNumber == F.FileNumber)
      return &F;
  return nullptr;
}
