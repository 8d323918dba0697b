// The data table of mail merge: text fields named after the columns of a delimited file, the
// records below them and a current record, as the merge run walks them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mvx::app {

// A column name that holds "(", ")", "/" or "\" in single quotes, any single quote inside it
// doubled; any other name as it is.
std::string QuoteFieldName(const std::string& ColumnName);

// Owns its fields and records (UTF-8 text). Closed when made; every record has one value per
// field.
class TMergeTable {
public:
  // The first row names the fields (through QuoteFieldName), the others are the records: a
  // short row gets empty values at its end, a long one loses the values past the last field.
  // Opens the table on its first record (none when there are no records).
  void Open(const std::vector<std::vector<std::string>>& Rows);
  void Close();
  bool Active() const { return FActive; }

  int32_t FieldCount() const { return int32_t(FFieldNames.size()); }
  const std::string& FieldName(int32_t Field) const { return FFieldNames.at(size_t(Field)); }
  int32_t RecordCount() const { return int32_t(FRecords.size()); }
  const std::string& Value(int32_t Record, int32_t Field) const;
  void SetValue(int32_t Record, int32_t Field, const std::string& Text);

  // The current record (from 0; -1 when closed or empty).
  int32_t RecNo() const { return FRecNo; }
  void First() { GoTo(0); }
  void Next() { GoTo(FRecNo + 1); }
  // Past the last record stays on the last.
  void GoTo(int32_t Record);

  // The current record's value of the first field whose name equals Name, both upper-cased;
  // empty when the table is closed, has no current record or no field matches.
  std::string GetMergeFieldValue(const std::string& Name) const;

private:
  bool FActive = false;
  std::vector<std::string> FFieldNames;
  std::vector<std::u16string> FUpperNames;
  std::vector<std::vector<std::string>> FRecords;
  int32_t FRecNo = -1;
};

}  // namespace mvx::app
