// Windows metafiles (WMF): the placeable file header, and conversion of WMF records to the
// enhanced records TMetafile holds (on load) and back (on save of a non-enhanced picture).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace mvx::wmf {

inline constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
inline constexpr uint32_t PlaceableHeaderSize = 22;

// True when the bytes start with the placeable header's key.
bool LooksLikePlaceable(const std::string& Bytes);

// What the conversion of a Windows metafile yields besides the EMF bytes.
struct TWmfPictureSize {
  int32_t MMWidth = 0;   // 0.01 mm
  int32_t MMHeight = 0;
  int32_t Inch = 0;      // units per inch of the placeable header, 0 without one
};

// A whole placeable WMF file to EMF bytes. The header's box (logical units) and units per inch
// give the picture's size; the records' own window settings map them. Raises EInvalidGraphic
// "Invalid metafile" for a bad header, checksum-independent; a bad record size or parameter
// count fails the same way.
std::string PlaceableToEmf(const std::string& Bytes, TWmfPictureSize& Size);

// WMF records (the 18-byte METAHEADER first) with the metafile-picture values to EMF bytes.
std::string BitsToEmf(const std::string& Bits, int32_t MapMode, int32_t XExt, int32_t YExt,
                      TWmfPictureSize& Size);

// EMF bytes to a placeable WMF of MMWidth x MMHeight (0.01 mm): the records' coordinates are
// taken to pixels at 96 per inch through the EMF's mapping and written in those units.
// Records a Windows metafile cannot express (paths, world rotation) are left out.
std::string EmfToPlaceable(const std::string& Emf, int32_t MMWidth, int32_t MMHeight);

}  // namespace mvx::wmf
