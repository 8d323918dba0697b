// Pictures the RTF tests put into documents.
#pragma once

#include <cstdint>
#include <string>

namespace mvx::test {

// The bytes of a red PNG picture of Width x Height pixels.
std::string PngBytes(int32_t Width, int32_t Height);
// Bytes as the hexadecimal digits of RTF picture data.
std::string HexDigits(const std::string& Bytes);

}  // namespace mvx::test
