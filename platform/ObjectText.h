// The object text form of component streams ("object Name: TClass ... end") and conversion
// between it and the binary "TPF0" form in both directions. Controls in XML documents carry
// their properties in this form.
#pragma once

#include <string>

#include "platform/Stream.h"

namespace mvx {

// Converts one binary component (signature, component) from Input, at its position, to text
// written to Output: two spaces of indent per level, lines ended by CR LF. Raises EReadError for
// malformed binary data (the same checks as the reader; nesting bounded by MaxStreamDepth).
void ObjectBinaryToText(TStream& Input, TStream& Output);
// Parses the text form from Input and writes the binary form (signature included). Raises
// EReadError with "Line N: ..." for text that does not parse.
void ObjectTextToBinary(TStream& Input, TStream& Output);

// The same on byte strings.
std::string ObjectBinaryToText(const std::string& Binary);
std::string ObjectTextToBinary(const std::string& Text);

}  // namespace mvx
