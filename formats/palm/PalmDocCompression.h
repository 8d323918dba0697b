// Folder-private: the PalmDOC record compression (an LZ77 variant with space pairs).
#pragma once

#include <string>
#include <string_view>

namespace mvx::palm {

// The compressed form of one piece of text (normally at most 4096 bytes). Every byte value
// survives the round trip through DecompressText.
std::string CompressText(std::string_view Text);

// Decodes one compressed record into Text. Returns false, with Text cleared, when the record
// is damaged: a copy whose distance is 0 or reaches before the start of the output, an escape
// whose bytes run past the end of the record, or a pair whose second byte is missing.
bool DecompressText(std::string_view Record, std::string& Text);

}  // namespace mvx::palm
