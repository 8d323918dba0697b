// The enhanced-metafile record layer: record type numbers, the header as it is stored, a builder
// that writes records with the fields GDI writes, and a checked reader that splits a metafile
// into records without ever trusting a size, offset or count it has not compared with the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
// Map modes, background modes, text options and region modes are the canvas's own constants.
#include "platform/graphics/Canvas.h"

namespace mvx::emf {

// Record types, as the enhanced-metafile format numbers them.
enum TEmfRecordType : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPPERFLAGS = 16,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_SELECTPALETTE = 48,
  EMR_LINETO = 54,
  EMR_SETARCDIRECTION = 57,
  EMR_SETMITERLIMIT = 58,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_EXTCREATEPEN = 95,
  EMR_SMALLTEXTOUT = 108,
  EMR_SETTEXTJUSTIFICATION = 120,
};

// Stock objects are selected by their number with the high bit set.
enum : uint32_t {
  ENHMETA_STOCK_OBJECT = 0x80000000u,
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEFAULT_GUI_FONT = 17,
};

// Values of the fields the records carry.
enum : int32_t {
  ALTERNATE = 1,
  WINDING = 2,
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HATCHED = 2,
  GM_COMPATIBLE = 1,
  GM_ADVANCED = 2,
  DIB_RGB_COLORS = 0,
  MWT_IDENTITY = 1,
  MWT_LEFTMULTIPLY = 2,
  MWT_RIGHTMULTIPLY = 3,
  MWT_SET = 4,
};

// Raster operations of the bit-block records.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t PATINVERT = 0x005A0049;
inline constexpr uint32_t DSTINVERT = 0x00550009;

inline constexpr uint32_t EmfSignature = 0x464D4520;  // " EMF"
inline constexpr uint32_t EmfVersion = 0x00010000;
// The header without and with the pixel-format and micrometre extensions.
inline constexpr uint32_t HeaderSizeBase = 88;
inline constexpr uint32_t HeaderSizeFull = 108;

// The message every malformed metafile raises (as EInvalidGraphic).
inline constexpr const char* SInvalidMetafile = "Invalid metafile";

// An affine transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct TXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const TXForm&, const TXForm&) = default;
};
// A * B (A applied first), in single precision as the format stores it.
TXForm Multiply(const TXForm& A, const TXForm& B);

// The header record's fields. Bounds are inclusive device pixels of the reference device, and
// (0, 0, -1, -1) when nothing was drawn; Frame is inclusive, in 0.01 mm.
struct TEmfHeader {
  TRect Bounds{0, 0, -1, -1};
  TRect Frame{0, 0, -1, -1};
  uint32_t Version = EmfVersion;
  uint32_t Bytes = 0;
  uint32_t Records = 0;
  uint16_t Handles = 1;
  WideString Description;
  uint32_t PalEntries = 0;
  TSize Device{1920, 1440};      // reference device size in pixels
  TSize Millimeters{508, 381};   // and in millimetres (96 pixels per inch)
  TSize Micrometers{508000, 381000};
};

// Builds one record: Begin with its type, add the fields in order, then Finish patches the size
// (always a multiple of four) and returns the bytes.
class TEmfRecordBuilder {
public:
  explicit TEmfRecordBuilder(uint32_t Type);
  TEmfRecordBuilder& Int32(int32_t Value);
  TEmfRecordBuilder& UInt32(uint32_t Value);
  TEmfRecordBuilder& Int16(int16_t Value);
  TEmfRecordBuilder& UInt16(uint16_t Value);
  TEmfRecordBuilder& UInt8(uint8_t Value);
  TEmfRecordBuilder& Float(float Value);
  TEmfRecordBuilder& RectL(const TRect& Value);
  TEmfRecordBuilder& PointL(const TPoint& Value);
  TEmfRecordBuilder& Bytes(const void* Data, size_t Count);
  TEmfRecordBuilder& Pad4();
  // The offset from the record's start that the next field will have.
  uint32_t Offset() const { return uint32_t(FBytes.size()); }
  // Overwrites a 32-bit field written earlier (an offset known only later).
  void PatchUInt32(uint32_t At, uint32_t Value);
  std::string Finish();

private:
  std::string FBytes;
};

// The fields every record is made of, inline: a page's drawing writes millions of them.
inline TEmfRecordBuilder& TEmfRecordBuilder::UInt32(uint32_t Value) {
  const char Le[4] = {char(Value & 0xFF), char((Value >> 8) & 0xFF), char((Value >> 16) & 0xFF),
                      char(Value >> 24)};
  FBytes.append(Le, 4);
  return *this;
}
inline TEmfRecordBuilder& TEmfRecordBuilder::Int32(int32_t Value) { return UInt32(uint32_t(Value)); }
inline TEmfRecordBuilder& TEmfRecordBuilder::UInt16(uint16_t Value) {
  const char Le[2] = {char(Value & 0xFF), char(Value >> 8)};
  FBytes.append(Le, 2);
  return *this;
}
inline TEmfRecordBuilder& TEmfRecordBuilder::Int16(int16_t Value) { return UInt16(uint16_t(Value)); }

// The header record's bytes: 108 bytes, then the description (UTF-16, padded to four bytes).
// Header.Bytes and Header.Records must already count the whole metafile.
std::string BuildHeader(const TEmfHeader& Header);
// EMR_EOF without a palette.
std::string BuildEof();

// One record of a metafile being read: Data points into the reader's bytes. Every accessor
// checks its field against the record's size and raises EInvalidGraphic when it lies outside.
struct TEmfRecord {
  uint32_t Type = 0;
  uint32_t Size = 0;
  const uint8_t* Data = nullptr;

  int32_t Int32(uint64_t Offset) const;
  uint32_t UInt32(uint64_t Offset) const;
  int16_t Int16(uint64_t Offset) const;
  uint16_t UInt16(uint64_t Offset) const;
  uint8_t UInt8(uint64_t Offset) const;
  float Float(uint64_t Offset) const;
  TRect RectL(uint64_t Offset) const;
  TPoint PointL(uint64_t Offset) const;
  TPoint PointS(uint64_t Offset) const;
  TXForm XForm(uint64_t Offset) const;
  // Raises unless Count elements of ElementSize bytes from Offset lie inside the record.
  void CheckRange(uint64_t Offset, uint64_t Count, uint64_t ElementSize) const;
  // Count points after Offset, 32-bit (PointL) or 16-bit (PointS) pairs.
  std::vector<TPoint> Points(uint64_t Offset, uint64_t Count, bool Short) const;
};

// Splits a whole metafile into records. The first record must be a valid header; each record's
// size must be at least 8, a multiple of four and inside the data; reading stops at EMR_EOF, at
// a record whose size is 0, or at the end of the data (a missing EMR_EOF is tolerated). Raises
// EInvalidGraphic "Invalid metafile" otherwise. Bytes must outlive the reader.
class TEmfReader {
public:
  explicit TEmfReader(const std::string& Bytes);
  const TEmfHeader& Header() const { return FHeader; }
  const std::vector<TEmfRecord>& Records() const { return FRecords; }

private:
  void ReadHeader(const std::string& Bytes);
  TEmfHeader FHeader;
  std::vector<TEmfRecord> FRecords;
};

// True when the bytes start like an enhanced metafile (type 1 and the signature at 40).
bool LooksLikeEmf(const std::string& Bytes);

[[noreturn]] void Invalid();

}  // namespace mvx::emf
