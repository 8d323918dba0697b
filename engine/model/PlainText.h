// Plain text into and out of a document: single-byte text in a code page, or UTF-16 with or
// without a byte-order mark. Line ends become paragraphs, form feeds page breaks, tabs spaces.
#pragma once

#include <cstdint>
#include <string>

class TCustomMVData;
class TStream;

namespace mvx {

// Single-byte text: NUL bytes become "?"; every line a paragraph of style ParaNo in text style
// StyleNo. An empty stream adds nothing.
bool LoadTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph);
// UTF-16 little-endian (a byte-order mark of either order is honoured); an odd length fails.
bool LoadUnicodeTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                               bool SingleParagraph);
// The document as text, CR LF between lines, in CodePage (single-byte) or UTF-16.
bool SaveTextToStream(TCustomMVData& Data, TStream& Stream, bool Unicode, bool WriteBOM, uint32_t CodePage);
// Written through a temporary file renamed over FileName.
bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, bool Unicode, uint32_t CodePage);

}  // namespace mvx
