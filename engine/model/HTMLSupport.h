// The HTML pieces the two HTML writers share with items and tables: font tags and CSS of text
// styles and fonts, HTML font sizes, the Symbol font as entities, charset names, paths and
// attribute values, and joining declarations. The escaping and colour helpers they build on are
// in ItemOutput.h and StyleHelpers.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/ItemOutput.h"

class TCustomMVFontInfo;
class TFont;

namespace mvx {

// CSS declarations of Font joined by blanks: weight, style, size (pixels for a font given by
// height, else points), with WithFamily the family (a Unicode fallback list for Symbol and
// Wingdings), decoration and colour. The family name is a CSS string (quotes and backslashes
// escaped); the caller escapes the whole for the attribute it goes into.
std::string FontToCSS(const TFont& Font, bool WithFamily);

// The HTML font size (1..7) of a size in points.
int32_t FontSizeToHTMLSize(int32_t Points);

// "<font ...>" and "<b>", "<i>", "<u>", "<s>", "<sub>"/"<sup>" opening text style Style; with
// Relative only what differs from Base. The face name is escaped for its attribute.
std::string GetHTMLOpenTextStyleTags(const TCustomMVFontInfo& Style, const TCustomMVFontInfo& Base,
                                     bool Relative, const TMVSaveOptions& Options);
// The tags that close what GetHTMLOpenTextStyleTags opened, in reverse order.
std::string GetHTMLCloseTextStyleTags(const TCustomMVFontInfo& Style, const TCustomMVFontInfo& Base,
                                      bool Relative);
// The tags of a list marker's font relative to text style Base (the face only WithFace).
std::string GetHTMLOpenFontTags(const TFont& Font, const TCustomMVFontInfo& Base, bool WithFace,
                                const TMVSaveOptions& Options);
std::string GetHTMLCloseFontTags(const TFont& Font, const TCustomMVFontInfo& Base, bool WithFace);

// Single-byte text in the Symbol font: each byte 0x20..0xFE as its character or entity; other
// bytes are dropped.
std::string SymbolTextToHTMLEntities(std::string_view Text);
// UTF-16LE bytes in the Symbol font (private-use codes 0xF020.. taken as 0x20..); raises
// EMarrowViewError "Can't perform Unicode operation" for an odd byte count.
std::string SymbolUnicodeTextToHTMLEntities(std::string_view Bytes);

// The code point of a named character entity this engine writes (the Symbol font's names and
// "nbsp"); 0 for any other name. XML pages write them as numeric references, since an XML
// parser knows only the five predefined names.
uint32_t HTMLEntityCodePoint(std::string_view Name);

// The charset name a page declares for a font character set; empty for an unknown one.
std::string CharsetToHTMLName(uint8_t Charset);

// A file location as a page refers to it: "\" becomes "/"; under mvsoUTF8 converted from
// CodePage to UTF-8.
std::string MakeHTMLPath(const std::string& Path, const TMVSaveOptions& Options, uint32_t CodePage);
// Text as an attribute value: in double quotes under mvsoXHTML unless already quoted. The text
// is the writer's own (a keyword or a number), never the document's.
std::string MakeHTMLStrValue(const std::string& Text, const TMVSaveOptions& Options);

// Text + Separator + Addition, leaving out the separator when either side is empty.
void AppendWithSeparator(std::string& Text, const std::string& Addition,
                         const std::string& Separator);
void AppendWithSpace(std::string& Text, const std::string& Addition);

}  // namespace mvx
