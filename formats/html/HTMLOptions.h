// The option word of the viewer and the document tool as a set of save options.
#pragma once

#include <cstdint>

#include "engine/model/ItemOutput.h"

namespace mvx {

// The 16-bit option word (bit 0 mvsoOverrideImages .. bit 14 mvsoUTF8) as a set; other bits
// are ignored.
TMVSaveOptions SaveOptionsFromBits(uint32_t Bits);

}  // namespace mvx
