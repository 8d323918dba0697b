// Inserting and deleting cells: the cells beside move and the formulas that name them follow.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/xls/FormulaEngine.h"
#include "formats/xls/SheetEdit.h"

namespace {
// "A1=2 B3==A1*2" as cells of sheet 0 (a second "=" starts a formula); the second sheet
// "Other" holds "A1='Sheet1'!B2" style cells after a "|".
void Fill(TSpreadBook& Book, const std::string& Cells) {
  // Items are split at white space, so a cell's text or formula in these tables cannot contain a
  // space.
  std::istringstream In(Cells);
  std::string Item;
  int32_t Sheet = 0;
  while (In >> Item) {
    if (Item == "|") {
      // The comma expression adds the second sheet only when it is not there yet, and yields index
      // 1 either way.
      Sheet = Book.SheetCount() > 1 ? 1 : (Book.AddSheet("Other"), 1);
      continue;
    }
    // Only the first "=" separates: "B3==A1*2" becomes the address B3 and the text "=A1*2".
    const size_t Equals = Item.find('=');
    // The formula parser doubles as the address reader: "=B3" gives a reference whose First is row
    // 2, column 1.
    const TFormulaTree Ref = ParseFormula("=" + Item.substr(0, Equals), 0, 0);
    SetCellFromText(Book.Sheet(Sheet).EnsureCell(Ref->First.Row, Ref->First.Col), Item.substr(Equals + 1));
  }
}

std::string Dump(const TSpreadBook& Book) {
  // The output uses the notation Fill reads, so results compare directly with the tables.
  std::string Out;
  for (int32_t S = 0; S < Book.SheetCount(); ++S) {
    if (S > 0)
      Out += " |";
    // A key is row * 256 + column: 770 is row 3, column 2, which is C4. A cell left behind empty
    // would be listed too, so the expected texts also show that moved cells leave nothing in their
    // old places.
    for (const auto& [Key, Cell] : Book.Sheet(S).Cells())
      Out += (Out.empty() ? "" : " ") + ColumnName(Key % 256) + std::to_string(Key / 256 + 1) + "=" + CellEditText(Cell);
  }
  return Out;
}

// Range lists first row, first column, last row, last column, all zero-based. Before is given to
// Fill, and After is what Dump must return.
struct TEditCase {
  const char* What;
  bool Insert;
  TSpreadRange Range;
  TShiftCells Shift;
  const char* Before;
  const char* After;
};
// With scEntireRow or scEntireColumn the whole sheet moves, however narrow the range: {1, 0, 1, 0}
// also moves C3. Deleting a cell named singly leaves #REF!, while an area shrinks (A1:A3 becomes
// A1:A2) and turns into #REF! only when all of it is gone.
constexpr TEditCase EditCases[] = {
    {"insert a row", true, {1, 0, 1, 0}, scEntireRow, "A1=1 A2=2 C3==A1+A2 | A1==Sheet1!A2",
     "A1=1 A3=2 C4==A1+A3 | A1==Sheet1!A3"},
    {"delete a row", false, {1, 0, 1, 0}, scEntireRow, "A1=1 A2=2 A3==A1+A2 B4==SUM(A1:A3)",
     "A1=1 A2==A1+#REF! B3==SUM(A1:A2)"},
    {"delete the rows of a whole area", false, {0, 0, 2, 0}, scEntireRow, "A1=1 A2=2 B5==SUM(A1:A2)", "B2==SUM(#REF!)"},
    {"insert a column", true, {0, 1, 0, 2}, scEntireColumn, "A1=1 B1=2 C1==$A$1+B1", "A1=1 D1=2 E1==$A$1+D1"},
    {"delete a column", false, {0, 0, 0, 0}, scEntireColumn, "A1=1 B1=2 C1==SUM(A1:B1)", "A1=2 B1==SUM(A1:A1)"},
    {"shift cells right", true, {1, 1, 1, 1}, scShiftColumns, "B1=1 B2=2 C2=3 A5==B1+B2+C2",
     "B1=1 C2=2 D2=3 A5==B1+C2+D2"},
    {"shift cells left", false, {1, 1, 1, 1}, scShiftColumns, "B2=2 C2=3 A5==C2", "B2=3 A5==B2"},
    {"shift cells down", true, {0, 0, 0, 0}, scShiftRows, "A1=1 B1=5 A2=2 C1==A1+B1", "B1=5 C1==A2+B1 A2=1 A3=2"},
    {"shift cells up", false, {0, 0, 0, 0}, scShiftRows, "A1=1 A2=2 B1==A2*A1", "A1=2 B1==A1*#REF!"},
    {"cells pushed off the sheet go", true, {0, 0, 0, 0}, scShiftColumns, "IV1=9 IU1=8", "IV1=8"},
};

TEST(SheetEdit, CellsMoveAndFormulasFollow) {
  for (const TEditCase& Case : EditCases) {
    SCOPED_TRACE(Case.What);
    // Each case gets a new book, so cells from the case before cannot show up in the dump.
    TSpreadBook Book;
    Fill(Book, Case.Before);
    if (Case.Insert)
      InsertCells(Book, 0, Case.Range, Case.Shift);
    else
      DeleteCells(Book, 0, Case.Range, Case.Shift);
    EXPECT_EQ(Dump(Book), Case.After);
  }
}

TEST(SheetEdit, MergesAndSizesOfWholeRowsMove) {
  TSpreadBook Book;
  TSpreadSheet& Sheet = Book.Sheet(0);
  Sheet.Merges = {{3, 0, 4, 1}, {0, 0, 1, 1}};
  Sheet.RowHeights[5] = 600;
  Sheet.HiddenRows[6] = true;
  DeleteCells(Book, 0, {1, 0, 1, 0}, scEntireRow);  // row 2 cuts the second merge
  // A4:B5 lay below the deleted row and moves up one. A1:B2 contained that row and is dropped, not
  // shrunk.
  EXPECT_EQ(Sheet.Merges, (std::vector<TSpreadRange>{{2, 0, 3, 1}}));
  EXPECT_EQ(Sheet.RowHeights, (std::map<int32_t, int32_t>{{4, 600}}));
  EXPECT_EQ(Sheet.HiddenRows, (std::map<int32_t, bool>{{5, true}}));
}
TEST(SheetEdit, SortsRowsByTheirFirstColumn) {
  struct TSortCase {
    const char* What;
    bool Descending;
    const char* Before;
    const char* After;
  };
  // Descending order reverses texts and numbers as well (b, 10, 2), but rows with an empty key
  // stay last. A relative reference moves with its row, so =A1*10 taken to row 2 becomes =A2*10,
  // while $A$1 stays.
  const TSortCase Cases[] = {
      {"numbers before texts, empty last", false, "A1=b B1=1 A2=3 B2=2 A3=a B3=3 A4=1 B4=4 B5=5",
       "A1=1 B1=4 A2=3 B2=2 A3=a B3=3 A4=b B4=1 B5=5"},
      {"descending, empty still last", true, "A1=2 A2=10 B3=x A4=b", "A1=b A2=10 A3=2 B4=x"},
      {"equal keys keep their order", false, "A1=1 B1=first A2=0 A3=1 B3=second",
       "A1=0 A2=1 B2=first A3=1 B3=second"},
      {"moved formulas take relative references along", false, "A1=2 B1==A1*10 A2=1 B2==A2*10+$A$1",
       "A1=1 B1==A1*10+$A$1 A2=2 B2==A2*10"},
  };
  for (const TSortCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TSpreadBook Book;
    Fill(Book, Case.Before);
    // The range is A1:B5, with column A as the key; column B travels with its row.
    SortRange(Book, 0, {0, 0, 4, 1}, Case.Descending);
    EXPECT_EQ(Dump(Book), Case.After);
  }
}
}  // namespace
