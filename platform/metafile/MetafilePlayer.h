// Playback of enhanced-metafile records onto any TCanvas.
#pragma once

#include <cstdint>

#include "platform/Types.h"
#include "platform/metafile/EmfRecords.h"

class TCanvas;

namespace mvx::emf {

// Plays every record onto Canvas so that the picture's frame (MMWidth x MMHeight in 0.01 mm,
// from the header's frame origin) fills Dest (Canvas's logical units). The canvas's state is
// saved before and restored after. Records a TCanvas cannot express (paths, raster operations
// with a source other than a copy) are skipped; a record too short for its fields raises
// EInvalidGraphic "Invalid metafile", and what was drawn before it stays.
void PlayEnhancedMetafile(const TEmfReader& Reader, int32_t MMWidth, int32_t MMHeight, TCanvas& Canvas,
                          const TRect& Dest);

}  // namespace mvx::emf
