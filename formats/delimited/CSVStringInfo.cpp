/*
 * Cuts one record into fields in a single pass from left to right. The class keeps the record, the
 * delimiter and the resulting list; the free function keeps nothing between calls and hands each
 * field to a callback, which here copies it into the list.
 */
#include "formats/delimited/CSVStringInfo.h"

#include <string_view>

namespace {

bool DelimiterAt(std::string_view Line, size_t Position, std::string_view Delimiter) {
  return Line.compare(Position, Delimiter.size(), Delimiter) == 0 &&
         Position + Delimiter.size() <= Line.size();
}

}  // namespace

void TCSVStringInfo::SetDelimiter(const std::string& Value) {
  // An empty delimiter would be found at every position, and the split would never move forward.
  FDelimiter = Value.empty() ? std::string(",") : Value;
}

void TCSVStringInfo::SetSourceString(const std::string& Value) {
  FSourceString = Value;
  // Cleared before the test for an empty record, so that the previous record's fields do not stay
  // behind.
  FFieldList.Clear();
  if (Value.empty()) {
    FError = true;
    return;
  }
  std::string Scratch;
  mvx::SplitDelimitedRecord(FSourceString, FDelimiter, Scratch,
                            [this](std::string_view Field) { FFieldList.Add(std::string(Field)); });
  FError = false;
}

namespace mvx {

void SplitDelimitedRecord(std::string_view Line, std::string_view Delimiter, std::string& Scratch,
                          const std::function<void(std::string_view Field)>& OnField) {
  const size_t Length = Line.size();
  size_t Position = 0;
  // Each round starts at a field's first character and stops at a delimiter or at the line's end.
  // With a comma as delimiter, a,,b gives a at 0, an empty field at 2 and b at 3.
  while (Position < Length) {
    if (Line[Position] == '"') {
      Scratch.clear();
      ++Position;
      // The quoted part: a doubled quote is one quote; a single one closes the field.
      while (Position < Length) {
        const size_t Quote = Line.find('"', Position);
        if (Quote == std::string_view::npos) {
          Scratch.append(Line.substr(Position));
          Position = Length;
          break;
        }
        Scratch.append(Line.substr(Position, Quote - Position));
        Position = Quote + 1;
        // For "a""b"c the buffer grows from a to a" to a"b, and the c is added after the loop.
        if (Position < Length && Line[Position] == '"') {
          Scratch.push_back('"');
          ++Position;
          continue;
        }
        break;
      }
      // Whatever stands between the closing quote and the delimiter belongs to the field.
      if (Position < Length && !DelimiterAt(Line, Position, Delimiter)) {
        size_t End = Line.find(Delimiter, Position);
        if (End == std::string_view::npos)
          End = Length;
        Scratch.append(Line.substr(Position, End - Position));
        Position = End;
      }
      OnField(Scratch);
    } else {
      size_t End = Line.find(Delimiter, Position);
      if (End == std::string_view::npos)
        End = Length;
      OnField(Line.substr(Position, End - Position));
      Position = End;
    }
    if (Position < Length)
      Position += Delimiter.size();  // at a delimiter: skipped whole
  }
}

}  // namespace mvx
