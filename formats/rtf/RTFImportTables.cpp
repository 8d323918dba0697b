// Tables of an RTF read. Until tables are rebuilt as table items, cell text stays in the
// document as plain paragraphs.
#include "formats/rtf/RTFImportBuilder.h"

std::unique_ptr<TMVRTFTableBuilder> MakeRTFTableBuilder(TMVRTFDocumentBuilder& /*Builder*/) {
  return std::make_unique<TMVRTFTableBuilder>();
}
