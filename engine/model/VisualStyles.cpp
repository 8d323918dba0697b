#include "engine/model/VisualStyles.h"

namespace mvx {

const TVisualStyles& VisualStyles() {
  // Only the desktop family that ships the theme library (NT 5.1 and later) would load it;
  // on this platform the lookup finds no library, and a default record has every entry empty.
  static const TVisualStyles Entries{};
  return Entries;
}

}  // namespace mvx
