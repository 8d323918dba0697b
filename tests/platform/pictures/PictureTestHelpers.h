// Helpers of the picture tests: memory streams over bytes, and ImageMagick as the outside judge
// of the files we write and the maker of files we read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/Types.h"

namespace mvx::test {

// A memory stream holding Bytes, positioned at its start.
inline void FillStream(TMemoryStream& Stream, const std::string& Bytes) {
  Stream.Clear();
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
}

// "FORMAT WIDTH HEIGHT" of the first image as ImageMagick's identify reports it, or the error.
std::string Identify(const std::string& Path);
// Runs ImageMagick's convert with these arguments; returns its error output ("" on success).
std::string Convert(const std::vector<std::string>& Args);
// The pixels of the first image as ImageMagick decodes them, 0xAARRGGBB, top row first.
std::vector<uint32_t> MagickPixels(const std::string& Path, int32_t& Width, int32_t& Height);

// 0xAARRGGBB of an opaque colour 0x00BBGGRR.
inline uint32_t Argb(TColor Color) {
  return 0xFF000000u | (uint32_t(Color & 0xFF) << 16) | (uint32_t(Color) & 0xFF00) |
         ((uint32_t(Color) >> 16) & 0xFF);
}

}  // namespace mvx::test
