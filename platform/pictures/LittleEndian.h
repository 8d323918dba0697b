// Little-endian fields of the picture formats (bitmaps, icons): reads at an offset the caller
// has already checked against the size, and appends to a byte string being written.
#pragma once

#include <cstdint>
#include <string>

namespace mvx::pictures {

inline uint16_t U16(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }
inline uint32_t U32(const uint8_t* P) {
  return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
inline int32_t I32(const uint8_t* P) { return int32_t(U32(P)); }

inline void Put16(std::string& Out, uint16_t V) {
  Out.push_back(char(V & 0xFF));
  Out.push_back(char(V >> 8));
}
inline void Put32(std::string& Out, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    Out.push_back(char((V >> (8 * I)) & 0xFF));
}

}  // namespace mvx::pictures
