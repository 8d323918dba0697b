// RTF read into a fragment for pasting and dropping, through the document builder with the
// closest existing styles of the editor's sheet.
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
