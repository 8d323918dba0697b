// Folder-private: device-independent bitmaps (BMP files, packed DIBs, the split DIBs of
// metafile records) and device-dependent bitmap rows, decoded into and encoded from images.
#pragma once

#include <cstdint>
#include <string>

#include <QImage>

#include "platform/pictures/Bitmap.h"

namespace mvx {

// A packed DIB (with a 14-byte file header first when FileHeader is set). Raises
// EInvalidGraphic SInvalidBitmap / SImageTooLarge; never reads outside Data[0, Size).
QImage DecodeDib(const uint8_t* Data, int64_t Size, bool FileHeader, TPixelFormat& Format);
// A DIB whose pixel rows are kept apart from the header and colour table.
QImage DecodeDibParts(const uint8_t* Info, int64_t InfoSize, const uint8_t* Bits,
                      int64_t BitsSize, TPixelFormat& Format);
QImage DecodeDdb(int32_t Width, int32_t Height, int32_t Planes, int32_t BitsPerPixel,
                 int32_t WidthBytes, const uint8_t* Data, int64_t Size, TPixelFormat& Format);
// Writes Image (stored as FormatOf(Format)) as a BITMAPINFOHEADER DIB, bottom-up, BI_RGB
// (BI_BITFIELDS for pf16bit), with a file header first when FileHeader is set.
std::string EncodeDib(const QImage& Image, TPixelFormat Format, bool FileHeader);

}  // namespace mvx
