// Folder-private: books written by LibreOffice (from flat OpenDocument spreadsheets the tests
// write) and by python3-xlwt, and the helpers that turn them into .xls and CSV.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace mvx::test::xls {

// The flat OpenDocument books, by name.
struct TFodsBook {
  const char* Name;
  std::string Content;
};
std::vector<TFodsBook> FodsBooks();

// The xlwt scripts, by name; each writes the file named by its first argument.
struct TXlwtBook {
  const char* Name;
  const char* Script;
};
std::vector<TXlwtBook> XlwtBooks();

// Converts Input (in Dir) to the type Filter names ("xls", or a CSV filter) with LibreOffice;
// returns the converted file's path, or an empty string when soffice made nothing.
std::string Convert(const TempDir& Dir, const std::string& Input, const std::string& Filter,
                    const std::string& Extension);
// LibreOffice's CSV of every sheet of an .xls file ("as shown"), one table of rows of fields
// per sheet in order; empty when soffice made nothing.
std::vector<std::vector<std::vector<std::string>>> SheetsAsCsv(const TempDir& Dir, const std::string& Xls,
                                                               const std::vector<std::string>& SheetNames);
// The python3 that has the xlwt module, or an empty string.
std::string PythonWithXlwt();

}  // namespace mvx::test::xls
