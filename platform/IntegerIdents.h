// Names of integer values that component streams write as identifiers: font character sets
// ("DEFAULT_CHARSET") and mouse cursors ("crHandPoint"), as the platform registers them for its
// TFontCharset and TCursor types. Colours have their own table (platform/Color.h).
#pragma once

#include <cstdint>
#include <string>

struct TPropInfo;

namespace mvx {

// The identifier of a character set value (0..255) that has one; false otherwise.
bool CharsetToIdent(int64_t Charset, std::string& Ident);
// The value of a character set identifier, compared ignoring case; false when unknown.
bool IdentToCharset(const std::string& Ident, int64_t& Charset);
// The same for the platform's cursor numbers (crDefault 0, crArrow -2, ... crHandPoint -21).
bool CursorToIdent(int64_t Cursor, std::string& Ident);
bool IdentToCursor(const std::string& Ident, int64_t& Cursor);
// Adapters for the property registry's colour table.
bool ColorValueToIdent(int64_t Color, std::string& Ident);
bool IdentToColorValue(const std::string& Ident, int64_t& Color);

}  // namespace mvx
