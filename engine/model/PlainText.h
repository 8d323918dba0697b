// Plain text into and out of a document: single-byte text in a code page, or UTF-16 with or
// without a byte-order mark. Line ends become paragraphs (or line breaks), form feeds page
// breaks, tabs spaces or tab items (a style sheet whose SpacesInTab is 0 or less asks for tab
// items; without a style sheet a tab is 8 spaces).
//
// Every operation answers a success flag and lets no exception escape; items appended before
// a failure stay in the document, and the failure records its reason (platform/FailureReason.h)
// with the line and the byte offset it stopped at. A stream in memory is read where it is.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/ItemInfo.h"

class TCustomMVData;
class TStream;

namespace mvx {

// Adds single-byte text line by line: the first line in paragraph style FirstParaNo (-1
// continues the document's last line), every later line in ParaNo; LF, CR, CR LF and LF CR end
// a line, FF ends it with a page break. A vertical tab is an ordinary character. Text for a
// Unicode text style is converted with the style's code page. Every text item gets a copy of Tag.
bool AddTextLines(TCustomMVData& Data, const std::string& Text, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo,
                  const TMVTag& Tag = int32_t(0));

// The rest of Stream as single-byte text: NUL bytes become "?"; an empty rest adds nothing.
// SingleParagraph makes the lines line breaks inside one paragraph.
bool LoadTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo, bool SingleParagraph);
bool LoadTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                      bool SingleParagraph);
// The rest of Stream as UTF-16 little-endian (a leading byte-order mark of either order is
// honoured); an odd byte count fails. Besides the single-byte line ends, VT and U+2028 break
// the line inside the paragraph and U+2029 always starts a paragraph. An empty text (or a lone
// byte-order mark) adds one empty paragraph.
bool LoadUnicodeTextFromStream(TCustomMVData& Data, TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                               bool SingleParagraph);
bool LoadUnicodeTextFromFile(TCustomMVData& Data, const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                             bool SingleParagraph);
// The rest of Stream as text in CodePage (a single- or double-byte page, or UTF-8; a page that
// cannot be converted counts as the system code page), converted to UTF-16 and added as
// LoadUnicodeTextFromStream adds it: the document is the one that loading the whole text
// converted to UTF-16 makes, but the stream is read, converted and added a piece at a time, so
// the text is never held whole beside the document. Meant for a Unicode text style.
bool LoadTextFromStreamAsUnicode(TCustomMVData& Data, TStream& Stream, uint32_t CodePage, int32_t StyleNo,
                                 int32_t ParaNo, bool SingleParagraph);

// A part of a document by item and character position: from character StartOffset of item
// StartItem up to (not including) character EndOffset of item EndItem. A non-text item has the
// positions 0 (before it) and 1 (after it).
struct TMVTextRange {
  int32_t StartItem = 0;
  int32_t StartOffset = 0;
  int32_t EndItem = 0;
  int32_t EndOffset = 0;
};

// The document, or Range of it, as text with CR LF before every item that starts a line (none
// after the last). Non-text items give their text form (list markers their marker text, breaks
// a row of "-" or "=" across LineWidth, labels and notes their text); with TextOnly only the items that are
// always in text do. When a range starts inside a numbered line, the line's marker text comes
// first. Single-byte output converts UTF-16 items with the style sheet's default code page;
// UTF-16 output converts single-byte text items with their text style's code page and the text
// of other items with the default code page. Path: the output's folder, given to the items.
bool SaveTextToStream(TCustomMVData& Data, const std::string& Path, TStream& Stream, int32_t LineWidth,
                      const TMVTextRange* Range, bool TextOnly, bool Unicode, bool WriteBOM);
// The whole document, lines of 80, no path, every item.
bool SaveTextToStream(TCustomMVData& Data, TStream& Stream, bool Unicode, bool WriteBOM);
// Written through a temporary file renamed over FileName (on failure the old file stays); the
// whole document with the file's folder as path; a UTF-16 file starts with a byte-order mark.
bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, int32_t LineWidth, bool Unicode);
bool SaveTextToFile(TCustomMVData& Data, const std::string& FileName, bool Unicode);

}  // namespace mvx
