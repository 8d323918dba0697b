/*
 * Turns parsed rows into field names and records and answers lookups in the current record. Open
 * fills the table, GoTo moves the record number, and GetMergeFieldValue reads from there. Names
 * are kept twice, as shown and upper-cased, at the same indexes as the values of a record.
 */
#include "app/merge/MergeTable.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Unicode.h"

namespace mvx::app {

std::string QuoteFieldName(const std::string& ColumnName) {
  // Dad's (old) becomes 'Dad''s (old)', while Dad's alone comes back unchanged.
  if (ColumnName.find_first_of("()/\\") == std::string::npos)
    return ColumnName;
  std::string Quoted = "'";
  for (const char C : ColumnName) {
    Quoted += C;
    if (C == '\'')
      Quoted += '\'';
  }
  return Quoted + "'";
}

void TMergeTable::Open(const std::vector<std::vector<std::string>>& Rows) {
  Close();
  if (!Rows.empty())
    for (const std::string& Column : Rows.front()) {
      FFieldNames.push_back(QuoteFieldName(Column));
      FUpperNames.push_back(mvx::WideUpperCase(mvx::Utf8ToWide(FFieldNames.back())));
    }
  for (size_t Row = 1; Row < Rows.size(); ++Row) {
    std::vector<std::string> Record = Rows[Row];
    // Equal lengths let GetMergeFieldValue use a field's index on a record without a check.
    Record.resize(FFieldNames.size());
    FRecords.push_back(std::move(Record));
  }
  FActive = true;
  FRecNo = FRecords.empty() ? -1 : 0;
}

void TMergeTable::Close() {
  FActive = false;
  FFieldNames.clear();
  FUpperNames.clear();
  FRecords.clear();
  FRecNo = -1;
}

const std::string& TMergeTable::Value(int32_t Record, int32_t Field) const {
  return FRecords.at(size_t(Record)).at(size_t(Field));
}

void TMergeTable::SetValue(int32_t Record, int32_t Field, const std::string& Text) {
  FRecords.at(size_t(Record)).at(size_t(Field)) = Text;
}

void TMergeTable::GoTo(int32_t Record) {
  // With no records the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (FRecords.empty())
    return;
  FRecNo = std::clamp<int32_t>(Record, 0, RecordCount() - 1);
}

std::string TMergeTable::GetMergeFieldValue(const std::string& Name) const {
  if (!FActive || FRecNo < 0)
    return {};
  // Names are stored quoted, so Name needs the quotes too: 'Price/kg', not Price/kg.
  const std::u16string Upper = mvx::WideUpperCase(mvx::Utf8ToWide(Name));
  for (size_t Field = 0; Field < FUpperNames.size(); ++Field)
    if (FUpperNames[Field] == Upper)
      return FRecords[size_t(FRecNo)][Field];
  return {};
}

}  // namespace mvx::app
