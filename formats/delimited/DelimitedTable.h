// From a delimited file to a table item: the delimiter guess, the records of the preview and
// the table builder. Each record becomes a row, each field a cell; rows with fewer fields than
// the widest keep empty cells at their end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/delimited/CSVStringInfo.h"
#include "formats/delimited/DelimitedText.h"

class TCustomMVData;
class TMVTableItemInfo;

namespace mvx {

// The rows shown by the wizard's preview.
inline constexpr int32_t DelimitedPreviewRows = 25;

// Tab, ",", ";" or "|": each candidate's score is the smaller of its counts (case-insensitive)
// in the two lines; a candidate replaces the choice (tab at first) only with a score strictly
// greater than the best so far, in the order ",", ";", "|". A tie keeps the earlier candidate;
// all scores 0 choose tab. The second line is empty for a file of one line.
std::string GuessDelimiter(std::string_view FirstLine, std::string_view SecondLine);

// What the wizard learnt of a file: the first records, the delimiter chosen and the counts.
struct TDelimitedPreview {
  std::string FirstLine, SecondLine;  // the first two records (delimiter-blind), for the guess
  int64_t LineCount = 0;              // the records with the chosen delimiter; at least 1
  int64_t ByteSize = 0;               // the size of the file's bytes when previewed
  std::vector<std::vector<std::string>> Rows;  // records 0 .. DelimitedPreviewRows - 1, split
};

// The file's first two records, taken before the delimiter is known. EDelimitedError as
// DecodeDelimitedBytes raises it.
void ReadDelimitedLines(std::string_view Bytes, TDelimitedPreview& Preview);
// The line count and the preview rows with Splitter's delimiter; Preview.FirstLine and
// SecondLine are left alone.
void ReadDelimitedPreview(std::string_view Bytes, TCSVStringInfo& Splitter,
                          TDelimitedPreview& Preview);

// What the table's cells are made of.
struct TDelimitedTableTarget {
  // The document the table is made for (borrowed).
  TCustomMVData* Document = nullptr;
  // The cells' text style and paragraph style.
  int32_t TextStyleNo = 0;
  int32_t ParaNo = 0;
  // A Unicode text style like TextStyleNo, asked for (once) when a field holds a character
  // that TextStyleNo, a single-byte style, cannot keep; unset: such a field stays in
  // TextStyleNo and loses that character.
  std::function<int32_t()> UnicodeTextStyleNo;
};

// The file's records as a table: LineCount + 1 records at most (with SkipHeaderRow the first
// is dropped and LineCount taken), up to the first empty record. Each field becomes the text of
// its cell in the target's styles: a line end in a quoted field starts a new paragraph, a tab a
// tab item. EDelimitedError, with the reason in the user's words, when the bytes do not decode,
// are fewer than PreviewedSize (the file shrank after the preview; -1 checks nothing), a quoted
// field is not closed, the table would have more than mvx::MaxTableSlots cells, or no row
// comes out. The table is owned by the caller and not yet inserted.
std::unique_ptr<TMVTableItemInfo> BuildDelimitedTable(std::string_view Bytes,
                                                      TCSVStringInfo& Splitter, bool SkipHeaderRow,
                                                      int64_t LineCount, int64_t PreviewedSize,
                                                      const TDelimitedTableTarget& Target);

// The whole of FileName. EDelimitedError with the system's reason when it cannot be read (a
// missing file, a folder, no permission).
std::string ReadDelimitedFile(const std::string& FileName);

}  // namespace mvx
