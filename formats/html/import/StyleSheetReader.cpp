#include "formats/html/import/StyleSheetReader.h"

namespace mvx {

void ReadStyleSheet(THtmlStyleSheetTarget&, std::string_view, TCustomMarrowView&) {}

}  // namespace mvx
