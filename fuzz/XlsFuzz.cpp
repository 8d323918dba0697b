// Opens the input as an .xls book and recalculates it; any damage must end in the reader's own
// error. A book that opens is saved and read back, which must succeed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/xls/FormulaEngine.h"
#include "formats/xls/XlsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  TSpreadBook Book;
  try {
    mvx::xls::LoadXlsBytes(Bytes, "fuzz.xls", Book);
  } catch (const ESpreadSheetError&) {
    return 0;  // damaged books are reported, never read past their end
  }
  TFormulaEngine(Book).Recalculate();
  for (int32_t S = 0; S < Book.SheetCount(); ++S)
    for (const auto& [Key, Cell] : Book.Sheet(S).Cells())
      CellDisplayText(Book, Book.Sheet(S), Key / mvx::xls::MaxColumns, Key % mvx::xls::MaxColumns);
  TSpreadBook Back;
  try {
    mvx::xls::LoadXlsBytes(mvx::xls::SaveXlsBytes(Book), "saved.xls", Back);
  } catch (const ESpreadSheetError&) {
    std::abort();  // what we write we must read
  }
  return 0;
}
