// The .xls file: a BIFF8 workbook stream in a compound file. The reader fills a book with
// sheets, shared strings, numbers, booleans, errors, formulas with their cached results, fonts,
// number formats, alignment, borders, merges, column widths, row heights, hidden rows and
// columns, the print area and the date system; the writer saves the same.
#pragma once

#include <string>
#include <vector>

#include "formats/xls/SpreadBook.h"

namespace mvx::xls {
inline constexpr const char* SEncrypted = "the file is protected by a password";
inline constexpr const char* SBeforeBiff8 =
    "the file is in a spreadsheet format older than BIFF8";

// What a read skipped because this program does not keep it ("charts", "pictures", "macros",
// "comments", "conditional formats", "data validations"), each named once.
using TSkippedContent = std::vector<std::string>;

// Reads the file into Book, replacing what it held; on failure Book is untouched. Raises
// ESpreadSheetError ("Invalid data in file NAME", with the reason) for a file that is not a
// compound file, has no workbook stream, is damaged, encrypted or older than BIFF8; file
// system errors raise the platform's stream errors.
void LoadXlsFile(const std::string& FileName, TSpreadBook& Book, TSkippedContent* Skipped = nullptr);
// The same on bytes in memory; FileName only names the file in messages.
void LoadXlsBytes(const std::string& Bytes, const std::string& FileName, TSpreadBook& Book,
                  TSkippedContent* Skipped = nullptr);

// The book as .xls bytes. Formulas that use functions this program does not know are written
// as their last results.
std::string SaveXlsBytes(const TSpreadBook& Book);
// Writes a temporary file beside FileName and renames it over FileName.
void SaveXlsFile(const TSpreadBook& Book, const std::string& FileName);

}  // namespace mvx::xls
