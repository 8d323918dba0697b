#include "formats/html/import/HtmlParser.h"

namespace mvx {

const TCTableEntry HtmlEntityTable[100] = {};

}  // namespace mvx
