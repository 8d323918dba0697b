// Small value types shared by every layer: colours, points, rectangles, sizes, byte strings.
#pragma once

#include <cstdint>
#include <string>

// Byte strings (single-byte text in a code page, or raw bytes) and UTF-16 strings.
using AnsiString = std::string;
using WideString = std::u16string;

// A colour: 0x00BBGGRR, or a system colour (0xFF000000 | index), or clNone (0x1FFFFFFF).
using TColor = int32_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Left and top inclusive, right and bottom exclusive, as the platform's rectangles are.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  return TRect{Left, Top, Right, Bottom};
}
inline TPoint Point(int32_t X, int32_t Y) { return TPoint{X, Y}; }
