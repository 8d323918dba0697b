// Picture files the program reads and writes itself: PCX, DCX (a list of PCX pages) and the
// OS/2 bitmap (a BMP file with the 12-byte core header).
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace mvx {

// Reads a PCX file held in Data: 1 bit (1 or 4 planes), 2 and 4 bits, 8 bits with the 256-colour
// palette at the end, 24 bits (3 planes) and 32 bits (4 planes). Every count, size and the
// palette's place are checked against the bytes; raises EInvalidGraphic SInvalidPCX (or
// SImageTooLarge) on anything else. HorizontalDpi gets the header's resolution (0 when unset).
QImage DecodePcx(const std::string& Data, int* HorizontalDpi = nullptr);
// Writes Image as a PCX file, run-length coded: 24 bits in three planes, or 32 bits in four
// when the image has an alpha channel.
std::string EncodePcx(const QImage& Image);

// The first MaxPages pages of a DCX file (which holds at most 1023). The page offsets must rise
// (pages in file order, none shared, so the pictures are bounded by the file's bytes). Raises
// EInvalidGraphic SInvalidDCX when the header or an offset is wrong, and the PCX error of a page.
std::vector<QImage> DecodeDcx(const std::string& Data, size_t MaxPages = 1023);
// Writes Pages (one at least) as a DCX file; raises EInvalidGraphic SInvalidDCX when there are
// none or more than 1023.
std::string EncodeDcx(const std::vector<QImage>& Pages);

// Writes Image as an OS/2 bitmap: the 14-byte file header, the 12-byte core header and 24-bit
// rows, bottom-up, each padded to 4 bytes. Raises EInvalidGraphic SImageTooLarge for sides over
// 65535.
std::string EncodeOs2Bmp(const QImage& Image);

// Whether Data starts like a PCX or a DCX file.
bool IsPcx(const std::string& Data);
bool IsDcx(const std::string& Data);

inline constexpr const char* SInvalidPCX = "PCX image is not valid";
inline constexpr const char* SInvalidDCX = "DCX image is not valid";

}  // namespace mvx
