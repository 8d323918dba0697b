// List markers of an RTF read. Until list styles are built from the list tables, paragraphs
// get no markers.
#include "formats/rtf/RTFImportBuilder.h"

std::unique_ptr<TMVRTFListBuilder> MakeRTFListBuilder(TMVRTFDocumentBuilder& /*Builder*/) {
  return std::make_unique<TMVRTFListBuilder>();
}
