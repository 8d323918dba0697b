// RTF read into a fragment for pasting and dropping: the text runs with their paragraphs and
// line breaks, and the pictures. Formatting, tables and lists wait for the document builder;
// until it lands the text takes the editor's plain text style 0 and paragraph style 0.
#pragma once

#include <string>

class TCustomMVData;
class TStream;

namespace mvx {

// Appends the RTF of Stream to Fragment; linked pictures are looked for in BasePath. True when
// the reader finished without an error.
bool ReadRTFIntoFragment(TStream& Stream, TCustomMVData& Fragment, const std::string& BasePath);
// Makes paste and drop read RTF through ReadRTFIntoFragment.
void InstallRTFFragmentReader();

}  // namespace mvx
