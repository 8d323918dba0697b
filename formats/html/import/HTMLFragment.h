// HTML read into a document through the importer on a hidden viewer: pasted and dropped HTML
// into a fragment, and a whole page into a document of its own.
#pragma once

#include <string>
#include <string_view>

class TCustomMVData;

namespace mvx {

// Appends the HTML of Block to Fragment, whose style sheet is not changed while the importer
// works (it works on a copy; the styles the HTML needs come over as a native paste brings them,
// by Fragment's style reading modes). A block beginning with "Version:" is the clipboard's
// "HTML Format": only its fragment comes over, and a header that does not read gives nothing.
// Any other block is a page, read as ReadHTMLPage reads it. Relative pictures are read from
// BasePath and below only (none with an empty BasePath). True when Fragment got any item.
bool ReadHTMLIntoFragment(std::string_view Block, TCustomMVData& Fragment,
                          const std::string& BasePath);

// Replaces Document's content and text, paragraph and list styles with the page Page: text in
// UTF-8 when the page says so (mvx::HTMLDeclaresUTF8) or is UTF-16 with a byte-order mark,
// otherwise in the sheet's code page; BasePath is the page's folder with its trailing "/".
// The imported items move into Document as they are (no round trip through the native format).
// False when Document has no style sheet of its own to import into.
bool ReadHTMLPage(std::string_view Page, TCustomMVData& Document, const std::string& BasePath);

}  // namespace mvx
