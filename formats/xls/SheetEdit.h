// Inserting and deleting cells, rows and columns of a sheet: the cells beside move, and every
// formula of the book that refers to moved cells follows them (a reference to a deleted cell
// becomes #REF!).
#pragma once

#include <cstdint>

#include "formats/xls/SpreadBook.h"

// How the cells beside the range make room or close the gap, by the window's modify codes.
enum TShiftCells : uint8_t {
  scShiftColumns = 0,  // the cells right of the range, on its rows, move right (left)
  scShiftRows = 1,     // the cells below the range, in its columns, move down (up)
  scEntireColumn = 2,  // whole columns
  scEntireRow = 3,     // whole rows
};

void InsertCells(TSpreadBook& Book, int32_t Sheet, const TSpreadRange& Range, TShiftCells Shift);
void DeleteCells(TSpreadBook& Book, int32_t Sheet, const TSpreadRange& Range, TShiftCells Shift);

// Sorts the rows of the range by the values in its first column: numbers, then texts (without
// regard to case), then truth values, then errors, empty cells last; rows with equal keys keep
// their order. Formulas that move take their relative references along.
void SortRange(TSpreadBook& Book, int32_t Sheet, const TSpreadRange& Range, bool Descending);
