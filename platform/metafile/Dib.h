// Device-independent bitmaps as the metafile bitmap records carry them: a BITMAPINFO (header and
// colour table) and the pixel rows, bottom-up unless the height is negative.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Graphic.h"

namespace mvx::emf {

// The size of the BITMAPINFO at Info (header, bit masks and colour table) as its header
// describes it, or 0 when the header is not one this reader knows or lies beyond InfoSize.
uint64_t DibInfoSize(const uint8_t* Info, uint64_t InfoSize);

// Decodes uncompressed 1, 4, 8, 16, 24 and 32-bit DIBs (BI_RGB, and BI_BITFIELDS for 16 and 32
// bits). Returns false, leaving Bits empty, for anything else or when the rows do not fit in
// BitsSize; never reads outside the two blocks.
bool DecodeDib(const uint8_t* Info, uint64_t InfoSize, const uint8_t* Pixels, uint64_t PixelsSize,
               TImageBits& Bits);

// A 24-bit bottom-up BI_RGB DIB of opaque pixels: the 40-byte header, and the rows.
void EncodeDib(const TImageBits& Bits, std::string& Info, std::string& Pixels);

// Pixels with an alpha channel blended over white, which is what a recorded picture shows on
// paper; the result is opaque.
TImageBits FlattenOverWhite(const TImageBits& Bits);

}  // namespace mvx::emf
