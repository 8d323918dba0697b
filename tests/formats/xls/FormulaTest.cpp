// The formula engine: precedence, each function, errors, references to other sheets, both
// reference styles, and circular references that end as errors instead of hanging.
#include <gtest/gtest.h>

#include "formats/xls/FormulaEngine.h"
#include "formats/xls/NumberFormat.h"

namespace {
// A value as the tests write it: numbers as General shows them, texts in quotes, truth values
// as words, errors by their text.
std::string Describe(const TSpreadValue& V) {
  // The switch names each kind without a default, so a value whose Kind matches no label falls
  // through to the "?" below.
  switch (V.Kind) {
    case TSpreadValue::svEmpty: return "<empty>";
    // Numbers are compared as General text, so rounding noise beyond its digits does not fail a
    // case: 1/3*3 must read "1".
    case TSpreadValue::svNumber: return FormatGeneral(V.Number);
    // The quotes keep a text apart from a number that looks the same: =1+2&3 gives "33" in quotes,
    // while =--A1 gives a bare 2. Quotes inside the text are not doubled.
    case TSpreadValue::svString: return "\"" + V.Text + "\"";
    // Truth values are kept in the Number field, and anything but zero counts as TRUE.
    case TSpreadValue::svBoolean: return V.Number != 0 ? "TRUE" : "FALSE";
    case TSpreadValue::svError: return SpreadErrorText(V.Error);
  }
  return "?";
}

// Sheet1: A1 2, A2 3, A3 "x", A4 TRUE; "Other Sheet": A1 10.
class FormulaEngineTest : public ::testing::Test {
protected:
  // Cells are addressed by zero-based row, then column, so (1, 0) is A2. The column mixes numbers,
  // a text and a truth value so that range functions meet all three.
  FormulaEngineTest() {
    TSpreadSheet& Sheet = Book.Sheet(0);
    Sheet.EnsureCell(0, 0).Value = TSpreadValue::OfNumber(2);
    Sheet.EnsureCell(1, 0).Value = TSpreadValue::OfNumber(3);
    Sheet.EnsureCell(2, 0).Value = TSpreadValue::OfString("x");
    Sheet.EnsureCell(3, 0).Value = TSpreadValue::OfBoolean(true);
    Book.AddSheet("Other Sheet").EnsureCell(0, 0).Value = TSpreadValue::OfNumber(10);
  }
  // Only the formula is stored; the cell's Value stays as it was until an engine recalculates the
  // book.
  void SetFormula(int32_t Sheet, int32_t Row, int32_t Col, const std::string& Formula) {
    Book.Sheet(Sheet).EnsureCell(Row, Col).Formula = Formula;
  }
  // The cell must already exist, because the pointer that Cell returns is dereferenced without a
  // check.
  std::string ValueAt(int32_t Sheet, int32_t Row, int32_t Col) {
    return Describe(Book.Sheet(Sheet).Cell(Row, Col)->Value);
  }
  // GoogleTest builds a new fixture for each test, so formulas or a date system set in one test do
  // not reach the next.
  TSpreadBook Book;
};

// Some results turn on where an argument comes from: SUM(A1:A4) is 2+3+1 = 6, skipping the text
// "x" in the range, while SUM("x") is #VALUE!. MOD takes the sign of its divisor, so MOD(-7,3) is
// 2, and INT rounds down, so -2.5 gives -3. ROUND takes halves away from zero. DATE carries over:
// month 14 of 2024 is February 2025 (45689), and day 0 of January is 31 December 2023 (45291). LEN
// counts characters, so five UTF-8 bytes holding two characters give 2.
constexpr std::pair<const char*, const char*> Cases[] = {
    // Operators: unary minus binds tighter than "^", which groups from the left.
    {"=1+2*3", "7"}, {"=(1+2)*3", "9"}, {"=8/2/2", "2"}, {"=2^3^2", "64"}, {"=-2^2", "4"},
    {"=2^-1", "0.5"}, {"=1/3*3", "1"}, {"=10-4-3", "3"}, {"=50%", "0.5"}, {"=-50%*2", "-1"},
    {"=1+2&3", "\"33\""}, {"=\"a\"&A1&A4", "\"a2TRUE\""}, {"=1<2", "TRUE"}, {"=2<=2", "TRUE"},
    {"=3>4", "FALSE"}, {"=3>=4", "FALSE"}, {"=1=1", "TRUE"}, {"=\"A\"=\"a\"", "TRUE"},
    {"=1<>2", "TRUE"}, {"=\"abc\"<\"abd\"", "TRUE"}, {"=5<\"a\"", "TRUE"}, {"=\"3\"+1", "4"},
    {"=A1 + A2 * 2", "8"}, {"=+A1", "2"}, {"=--A1", "2"}, {"=1E3+1.5e-1", "1000.15"},
    // Errors.
    {"=1/0", "#DIV/0!"}, {"=\"a\"+1", "#VALUE!"}, {"=#N/A", "#N/A"}, {"=1/0+A1", "#DIV/0!"},
    {"=0^0", "#NUM!"}, {"=A1:A2*2", "#VALUE!"}, {"=FOO(1)", "#NAME?"}, {"=foo", "#NAME?"},
    {"=Missing!A1", "#REF!"}, {"=SUM(1,2", "#NAME?"}, {"=A0", "#NAME?"}, {"=IW1+1", "#NAME?"},
    // References to cells and sheets, in any case.
    {"='Other Sheet'!A1*2", "20"}, {"='other sheet'!$A$1+A1", "12"}, {"=sum(a1:a2)", "5"},
    {"=A9", "<empty>"}, {"=A9+1", "1"},
    // Functions.
    {"=SUM(1,2,3)", "6"}, {"=SUM(A1:A3)", "5"}, {"=SUM(A1:A4)", "6"}, {"=SUM(A1,\"4\")", "6"},
    {"=SUM(\"x\")", "#VALUE!"}, {"=SUM()", "0"}, {"=SUM(A1:A2,'Other Sheet'!A1:B9)", "15"},
    {"=AVERAGE(A1:A2)", "2.5"}, {"=AVERAGE(A3)", "#DIV/0!"}, {"=COUNT(A1:A4)", "3"},
    {"=COUNT(1,\"x\",\"2\")", "2"}, {"=COUNTA(A1:A9)", "4"}, {"=COUNTA(1,\"\")", "2"},
    {"=MAX(A1:A2)", "3"}, {"=MAX(A3)", "0"}, {"=MIN(A1:A2,-1)", "-1"},
    {"=ROUND(2.675,2)", "2.68"}, {"=ROUND(-2.5,0)", "-3"}, {"=ROUND(1234.5,-2)", "1200"},
    {"=ROUND(1.005,2)", "1.01"}, {"=INT(-2.5)", "-3"}, {"=INT(2.9)", "2"}, {"=ABS(-3)", "3"},
    {"=MOD(-7,3)", "2"}, {"=MOD(7,-3)", "-2"}, {"=MOD(1,0)", "#DIV/0!"}, {"=SQRT(16)", "4"},
    {"=SQRT(-1)", "#NUM!"}, {"=PRODUCT(2,3,4)", "24"}, {"=PRODUCT(A1:A3)", "6"},
    {"=IF(A1>1,\"y\",\"n\")", "\"y\""}, {"=IF(0,1)", "FALSE"}, {"=IF(1,,2)", "0"},
    {"=IF(\"x\",1,2)", "#VALUE!"}, {"=IF(1,2,1/0)", "2"}, {"=AND(TRUE,FALSE)", "FALSE"},
    {"=AND(A1:A4)", "TRUE"}, {"=AND(A3)", "#VALUE!"}, {"=OR(FALSE,1)", "TRUE"}, {"=NOT(0)", "TRUE"},
    {"=NOT(A1)", "FALSE"}, {"=CONCATENATE(\"a\",1,TRUE,1.5)", "\"a1TRUE1.5\""},
    {"=CONCATENATE(A1:A2)", "#VALUE!"}, {"=LEN(\"hello\")", "5"}, {"=LEN(A1*1000)", "4"},
    {"=LEN(\"\xC3\xBC\xE2\x82\xAC\")", "2"}, {"=LEFT(\"hello\",2)", "\"he\""}, {"=LEFT(\"abc\")", "\"a\""},
    {"=LEFT(\"abc\",-1)", "#VALUE!"}, {"=RIGHT(\"hello\",3)", "\"llo\""}, {"=RIGHT(\"hi\",9)", "\"hi\""},
    {"=MID(\"hello\",2,3)", "\"ell\""}, {"=MID(\"hello\",9,3)", "\"\""}, {"=MID(\"hello\",0,3)", "#VALUE!"},
    {"=DATE(2024,2,29)", "45351"}, {"=DATE(2024,14,1)", "45689"}, {"=DATE(99,1,1)", "36161"},
    {"=DATE(2024,1,0)", "45291"}, {"=SQRT(1,2)", "#VALUE!"}, {"=TODAY()-TODAY()", "0"},
};

TEST_F(FormulaEngineTest, ComputesOperatorsFunctionsAndErrors) {
  // One engine serves the whole table, so a case that ends in an error must not disturb the cases
  // after it.
  TFormulaEngine Engine(Book);
  for (const auto& [Formula, Expected] : Cases) {
    SCOPED_TRACE(Formula);
    // A formula that cannot be parsed may leave Evaluate as an exception instead of a value. The
    // table writes both outcomes as "#NAME?", so either one satisfies such a case.
    try {
      EXPECT_EQ(Describe(Engine.Evaluate(Formula, 0, 9, 2)), Expected);
    } catch (const EFormulaSyntax& Error) {
      // If the expected text is anything else, the exception fails the case and its message is
      // shown.
      EXPECT_STREQ(Expected, "#NAME?") << Error.Message();
    }
  }
}

TEST_F(FormulaEngineTest, DatesFollowTheBooksDateSystem) {
  // The date system belongs to the book, and it is set before the engine is built from that book.
  Book.Date1904 = true;
  TFormulaEngine Engine(Book);
  // The same day is 45351 in the table above; serials in the 1904 system are 1462 lower, which
  // gives 43889.
  EXPECT_EQ(Describe(Engine.Evaluate("=DATE(2024,2,29)", 0, 9, 2)), "43889");
  // The last argument selects the 1904 system again. Without it the serial would show a day 1462
  // days earlier.
  EXPECT_EQ(FormatNumber(43889, "yyyy-mm-dd", true), "2024-02-29");
}

TEST_F(FormulaEngineTest, RecalculatesCellsInDependencyOrder) {
  // C2 is 2+3 = 5, so C1 must become 10. Working through the cells in sheet order without looking
  // ahead would use C2 before it had a value.
  SetFormula(0, 0, 2, "=C2*2");   // C1, computed after C2 though it comes first
  SetFormula(0, 1, 2, "=A1+A2");  // C2
  // This goes into B1 of "Other Sheet". The plain A1 means that sheet's own A1, so the result is
  // 10+10 = 20, not 10+2.
  SetFormula(1, 0, 1, "=Sheet1!C1+A1");
  SetFormula(0, 2, 2, "=SUM(");   // does not parse
  // Results are written into the book, so they can be read after this temporary engine is gone.
  TFormulaEngine(Book).Recalculate();
  EXPECT_EQ(ValueAt(0, 0, 2), "10");
  EXPECT_EQ(ValueAt(1, 0, 1), "20");
  // A formula that does not parse marks its own cell and does not stop the recalculation of the
  // others.
  EXPECT_EQ(ValueAt(0, 2, 2), "#NAME?");
}

TEST_F(FormulaEngineTest, CircularReferencesEndAsErrors) {
  SetFormula(0, 0, 1, "=B2+1");  // B1 and B2 refer to each other
  SetFormula(0, 1, 1, "=B1+1");
  SetFormula(0, 0, 2, "=C1");     // C1 refers to itself
  // A cycle counts only if evaluation really goes round it. IF takes its first branch and never
  // asks for D2, so D1 is 1 and D2 is 1+1 = 2. Collecting references from the formula text alone
  // would report a cycle here.
  SetFormula(0, 0, 3, "=IF(TRUE,1,D2)");  // D1 and D2 meet only in a branch not taken
  SetFormula(0, 1, 3, "=D1+1");
  // The engine is kept in a variable because IsCircular is asked after the recalculation.
  TFormulaEngine Engine(Book);
  Engine.Recalculate();
  EXPECT_EQ(ValueAt(0, 0, 1), "#VALUE!");
  EXPECT_EQ(ValueAt(0, 1, 1), "#VALUE!");
  EXPECT_EQ(ValueAt(0, 0, 2), "#VALUE!");
  EXPECT_TRUE(Engine.IsCircular(0, 0, 2));
  EXPECT_EQ(ValueAt(0, 0, 3), "1");
  EXPECT_EQ(ValueAt(0, 1, 3), "2");
}

TEST_F(FormulaEngineTest, LongChainsAndLongCyclesFinish) {
  // Column E: each cell one more than the cell above, 30000 deep, computed from the top of the
  // sheet down so that the first formula needs every other one.
  TSpreadSheet& Sheet = Book.Sheet(0);
  constexpr int32_t Depth = 30000;
  // The chain ends in the plain number at row index 30000, cell E30001. Each formula names the
  // cell just below it (row index 0 holds =E2+1), so E1 comes to 1+30000 = 30001.
  Sheet.EnsureCell(Depth, 4).Value = TSpreadValue::OfNumber(1);
  for (int32_t Row = 0; Row < Depth; ++Row)
    SetFormula(0, Row, 4, "=E" + std::to_string(Row + 2) + "+1");
  // Column F: a cycle through 5000 cells.
  constexpr int32_t Cycle = 5000;
  // The remainder closes the ring: row index 4998 names F5000, and row index 4999 names F1.
  for (int32_t Row = 0; Row < Cycle; ++Row)
    SetFormula(0, Row, 5, "=F" + std::to_string((Row + 1) % Cycle + 1));
  // Both columns go through one recalculation, which has to end despite the cycle and still give
  // column E its numbers.
  TFormulaEngine(Book).Recalculate();
  EXPECT_EQ(ValueAt(0, 0, 4), std::to_string(Depth + 1));
  // The step of 997 samples six rows spread over the cycle, from 0 to 4985, instead of checking
  // all 5000.
  for (int32_t Row = 0; Row < Cycle; Row += 997)
    EXPECT_EQ(ValueAt(0, Row, 5), "#VALUE!") << Row;
}

// Text is read in Style as though it stood at the zero-based Row and Col. A1 and R1C1 are the
// texts expected when the resulting tree is printed from that same cell.
struct TStyleCase {
  const char* Text;
  int32_t Row, Col;
  TReferenceStyle Style;
  const char* A1;
  const char* R1C1;
};
// In the first case the formula stands in C3. A1 is two rows up and two columns left, R[-2]C[-2];
// C$3 fixes only its row and shares the column, R3C; $D4 is one row down in fixed column 4,
// R[1]C4. Printing also normalises: function names become capitals, and 1e20 becomes 1E+20.
constexpr TStyleCase StyleCases[] = {
    {"=A1+$B$2+C$3+$D4", 2, 2, rsA1, "=A1+$B$2+C$3+$D4", "=R[-2]C[-2]+R2C2+R3C+R[1]C4"},
    {"=R1C1+R[1]C[-1]+RC", 4, 2, rsR1C1, "=$A$1+B6+C5", "=R1C1+R[1]C[-1]+RC"},
    {"=SUM(R[-2]C:R[-1]C)", 2, 0, rsR1C1, "=SUM(A1:A2)", "=SUM(R[-2]C:R[-1]C)"},
    {"='My Sheet'!B2*2", 0, 0, rsA1, "='My Sheet'!B2*2", "='My Sheet'!R[1]C[1]*2"},
    {"=(1+2)*-3%", 0, 0, rsA1, "=(1+2)*-3%", "=(1+2)*-3%"},
    {"=\"say \"\"hi\"\"\"&IV65536", 0, 0, rsA1, "=\"say \"\"hi\"\"\"&IV65536", "=\"say \"\"hi\"\"\"&R[65535]C[255]"},
    {"=if(1,,2)", 0, 0, rsA1, "=IF(1,,2)", "=IF(1,,2)"},
    {"=10*1e20+0.1-2.5E-7", 0, 0, rsA1, "=10*1E+20+0.1-2.5E-07", "=10*1E+20+0.1-2.5E-07"},
};

TEST(FormulaText, ReadsAndWritesBothReferenceStyles) {
  for (const TStyleCase& Case : StyleCases) {
    SCOPED_TRACE(Case.Text);
    // One tree is printed in both styles, so the tree itself must not depend on the style it was
    // read in. The position is passed each time because relative references are written as offsets
    // from it in R1C1.
    const TFormulaTree Tree = ParseFormula(Case.Text, Case.Row, Case.Col, Case.Style);
    EXPECT_EQ(PrintFormula(*Tree, Case.Row, Case.Col, rsA1), Case.A1);
    EXPECT_EQ(PrintFormula(*Tree, Case.Row, Case.Col, rsR1C1), Case.R1C1);
  }
}

TEST(FormulaText, QuotesSheetNamesThatWouldReadAsSomethingElse) {
  // Quotes are needed for names that would read as a cell (AB12, RC, R2C3) or a constant (TRUE),
  // and for those with a space, a leading digit or a non-ASCII letter. An apostrophe inside is
  // doubled.
  constexpr std::pair<const char*, const char*> Names[] = {
      {"Sheet1", "Sheet1"}, {"Costs", "Costs"},     {"My Sheet", "'My Sheet'"}, {"AB12", "'AB12'"},
      {"RC", "'RC'"},       {"R2C3", "'R2C3'"},     {"it's", "'it''s'"},        {"TRUE", "'TRUE'"},
      {"1st", "'1st'"},     {"Ümlaut", "'Ümlaut'"},
  };
  for (const auto& [Name, Quoted] : Names) {
    EXPECT_EQ(QuoteSheetName(Name), Quoted);
    // What is written reads back as a reference to the same sheet.
    const TFormulaTree Tree = ParseFormula(std::string("=") + Quoted + "!B2", 0, 0);
    // The tree holds the bare name, with the outer quotes removed and doubled apostrophes made
    // single again.
    EXPECT_EQ(Tree->Sheet, Name);
  }
}

TEST(FormulaText, RefusesMalformedFormulas) {
  // The parentheses balance, so only the nesting depth can cause the refusal: the parser must give
  // up before 5000 levels.
  const std::string Deep = "=" + std::string(5000, '(') + "1" + std::string(5000, ')');
  for (const std::string& Text : {std::string("=1+"), std::string("=(1"), std::string("=SUM(1"),
                                  std::string("=\"abc"), std::string("=A1:"), std::string("=1 2"),
                                  std::string("=$"), std::string("='Sheet"), std::string("=#FOO"),
                                  Deep}) {
    // Cutting the text to 20 characters keeps the 10002-character formula out of failure messages.
    SCOPED_TRACE(Text.substr(0, 20));
    EXPECT_THROW(ParseFormula(Text, 0, 0), EFormulaSyntax);
  }
}

struct TFormatCase {
  double Value;
  const char* Code;
  bool Date1904;
  const char* Shown;
};
constexpr TFormatCase FormatCases[] = {
    {1234.5, "#,##0.00", false, "1,234.50"},     {0.1234, "0.0%", false, "12.3%"},
    {-5, "0.00", false, "-5.00"},                {5, "0.00;(0.00)", false, "5.00"},
    {-5, "0.00;(0.00)", false, "(5.00)"},        {0, "0;-0;\"zero\"", false, "zero"},
    {3.14159, "0.000", false, "3.142"},          {0.5, "#.##", false, ".5"},
    {123456, "0.00E+00", false, "1.23E+05"},     {0.00012, "0.0E+00", false, "1.2E-04"},
    {1.5, "[Red]0.0", false, "1.5"},             {1.5, "[$-409]0.0 \"kg\"", false, "1.5 kg"},
    {42, "@", false, "42"},                      {1234567, "#,##0", false, "1,234,567"},
    {45351, "yyyy\\-mm\\-dd", false, "2024-02-29"}, {45351.75, "dd/mm/yyyy hh:mm", false, "29/02/2024 18:00"},
    {0.5, "h:mm AM/PM", false, "12:00 PM"},      {0.25, "h:mm:ss AM/PM", false, "6:00:00 AM"},
    {45351, "mmm d, yyyy", false, "Feb 29, 2024"}, {45351, "dddd mmmm", false, "Thursday February"},
    {1.5, "[h]:mm", false, "36:00"},             {0.000694, "mm:ss", false, "01:00"},
    {1, "yyyy-mm-dd", true, "1904-01-02"},       {0, "yyyy-mm-dd", false, "1899-12-30"},
    {1e20, "General", false, "1E+020"},          {1e-10, "General", false, "1E-10"},
    {1.0 / 3, "General", false, "0.333333333333333"}, {1e15, "General", false, "1000000000000000"},
    {1e-9, "General", false, "0.000000001"},     {-1.23456789012345678e17, "General", false, "-1.23456789012346E+017"},
    {0, "General", false, "0"},                  {-0.5, "", false, "-0.5"},
};

TEST(NumberFormats, ShowNumbersAsTheirCodesSay) {
  for (const TFormatCase& Case : FormatCases) {
    // The code is traced with the value because to_string writes six decimals, which turns both
    // 1e-10 and 1e-9 into 0.000000.
    SCOPED_TRACE(std::string(Case.Code) + " " + std::to_string(Case.Value));
    EXPECT_EQ(FormatNumber(Case.Value, Case.Code, Case.Date1904), Case.Shown);
  }
}

}  // namespace
