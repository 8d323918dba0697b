// TCSVStringInfo: the line splitter of the delimited import. Setting SourceString splits one
// record of a delimited file into FieldList by Delimiter.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/StringList.h"

// Owns its field list. A record is split field by field:
// - a field that begins with a double quote is quoted: it runs to its closing quote, across
//   line ends, a doubled quote inside it standing for one quote; text between the closing quote
//   and the next delimiter is added to it; a quote that is never closed takes the rest;
// - any other field runs to the next whole delimiter (a delimiter of two characters splits only
//   where both stand), quotes in it being ordinary characters;
// - the delimiter after a field is skipped whole. A delimiter at the start gives an empty first
//   field, two in a row an empty field between them, one at the end no empty last field.
class TCSVStringInfo {
public:
  // Delimiter ",", no fields, Error true.
  TCSVStringInfo() = default;
  TCSVStringInfo(const TCSVStringInfo&) = delete;
  TCSVStringInfo& operator=(const TCSVStringInfo&) = delete;

  const std::string& Delimiter() const { return FDelimiter; }
  // An empty text sets ",".
  void SetDelimiter(const std::string& Value);
  const std::string& SourceString() const { return FSourceString; }
  // Splits Value into FieldList; an empty Value leaves no field and sets Error.
  void SetSourceString(const std::string& Value);
  // The fields of the last record, in order (read-only: the setter does nothing).
  const TStringList& FieldList() const { return FFieldList; }
  void SetFieldList(const TStringList&) {}
  // True when created and after an empty record, false after a non-empty one.
  bool Error() const { return FError; }

private:
  std::string FDelimiter = ",";
  std::string FSourceString;
  TStringList FFieldList;
  bool FError = true;
};

namespace mvx {

// The splitting TCSVStringInfo does, for callers that take the fields as they come: OnField
// gets each field of Record in order (the view is valid during the call only). Scratch holds a
// field whose quotes are taken out.
void SplitDelimitedRecord(std::string_view Record, std::string_view Delimiter, std::string& Scratch,
                          const std::function<void(std::string_view Field)>& OnField);

}  // namespace mvx
