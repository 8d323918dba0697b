// Advance widths of the 14 standard PDF fonts, in thousandths of the em (generated table).
#pragma once

#include <cstdint>

namespace mvx {
// One row per standard number (0 Helvetica ... 13 ZapfDingbats), indexed by character code:
// WinAnsiEncoding order for the text fonts, the built-in encodings for Symbol and ZapfDingbats.
extern const int16_t StandardFontWidths[14][256];
}  // namespace mvx
