// Filling the placeholders of mail merge: "<" field name ">" inside the text of one text item
// becomes the current record's value of that field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TCustomMVData;

namespace mvx::app {

struct TMergeFill {
  // The value (UTF-8) of the field named (UTF-8); empty for an unknown field.
  std::function<std::string(const std::string& FieldName)> Value;
  // A Unicode text style like text style StyleNo, asked for when a value holds a character
  // that a single-byte item's code page cannot keep; the item then moves to that style. Unset:
  // such characters come out as the code page's default character.
  std::function<int32_t(int32_t StyleNo)> UnicodeStyleNo;
};

// Every text item of Data, and of the cells of its tables and their nested tables (slots
// covered by a merged cell skipped), scanned from its last character to its first: a "<"
// with a ">" after it, the nearest one, is a placeholder; it is replaced by its value and the
// scan goes on before it, so a value is never scanned again. A line end or tab in a value
// becomes a blank: a text item holds neither. Items keep their encoding: a
// Unicode item is filled as UTF-16, a single-byte one in its code page. Notes, pictures,
// controls and other items are left alone. Answers the number of placeholders replaced.
int32_t FillMergeFields(TCustomMVData& Data, const TMergeFill& Fill);

}  // namespace mvx::app
