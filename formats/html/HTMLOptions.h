// The save options only the page writers look at, beside those items read (ItemOutput.h), and
// the option word of the viewer and the document tool as a set.
#pragma once

#include <cstdint>

#include "engine/model/ItemOutput.h"

namespace mvx {

inline constexpr TMVSaveOption mvsoOverrideImages = TMVSaveOption(7);
inline constexpr TMVSaveOption mvsoFirstOnly = TMVSaveOption(8);
inline constexpr TMVSaveOption mvsoMiddleOnly = TMVSaveOption(9);
inline constexpr TMVSaveOption mvsoLastOnly = TMVSaveOption(10);
inline constexpr TMVSaveOption mvsoDefault0Style = TMVSaveOption(11);
inline constexpr TMVSaveOption mvsoUseCheckpointsNames = TMVSaveOption(12);
inline constexpr TMVSaveOption mvsoInlineCSS = TMVSaveOption(13);
inline constexpr TMVSaveOption mvsoNoDefCSSStyle = TMVSaveOption(14);

// The 16-bit option word (bit 0 mvsoOverrideImages .. bit 14 mvsoUTF8) as a set; other bits
// are ignored.
TMVSaveOptions SaveOptionsFromBits(uint32_t Bits);

}  // namespace mvx
