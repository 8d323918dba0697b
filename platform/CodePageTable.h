// Private to platform/: the conversion tables behind CodePage.h, shared with the casing code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mvx::detail {

// Marks a byte (or pair) without a character, and a character without bytes.
inline constexpr char16_t NoChar = 0xFFFF;
inline constexpr uint16_t NoBytes = 0xFFFF;

// One code page as two look-up tables, built once from the system's converters: bytes to
// UTF-16 (with the Windows values for bytes those converters leave undefined) and UTF-16 to
// bytes. Characters beyond U+FFFF exist in none of these pages.
struct TCodePageTable {
  uint32_t CodePage = 0;
  bool DoubleByte = false;
  std::array<bool, 256> Lead{};        // lead bytes of a double-byte page
  std::array<char16_t, 256> Single{};  // single bytes; NoChar for holes and lead bytes
  std::vector<char16_t> Double;        // [Lead << 8 | Trail]; empty for single-byte pages
  std::vector<uint16_t> Reverse;       // [unit]: a byte (< 0x100), Lead << 8 | Trail, NoBytes

  // Reads one character at Index (Index < Text.size()): a lead byte takes the next byte with
  // it when there is one. Sets Unit to NoChar when the bytes have no character. Returns the
  // number of bytes read (1 or 2).
  size_t DecodeAt(std::string_view Text, size_t Index, char16_t& Unit) const {
    const uint8_t Byte = static_cast<uint8_t>(Text[Index]);
    if (!Lead[Byte]) {
      Unit = Single[Byte];
      return 1;
    }
    if (Index + 1 >= Text.size()) {
      Unit = NoChar;
      return 1;
    }
    Unit = Double[size_t(Byte) << 8 | static_cast<uint8_t>(Text[Index + 1])];
    return 2;
  }
  // The bytes of a code point, or NoBytes.
  uint16_t EncodeOf(char32_t CodePoint) const {
    if (CodePoint > 0xFFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
      return NoBytes;
    return Reverse[CodePoint];
  }
};

// The table of a code page (after resolving the stand-in numbers 0-3), built on first use and
// kept for the life of the process; nullptr for UTF-8 and for pages this layer does not know.
const TCodePageTable* CodePageTableOf(uint32_t CodePage);

}  // namespace mvx::detail
