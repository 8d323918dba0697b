// Glyph names of characters, for the /Differences arrays of font encodings (generated table).
#pragma once

namespace mvx {
// The standard glyph name of a UTF-16 value, or null when the glyph list has none.
const char* GlyphNameOf(char16_t Value);
}  // namespace mvx
