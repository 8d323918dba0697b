// MD5 message digest (RFC 1321), as the PDF standard security handler uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using TMD5Digest = std::array<uint8_t, 16>;

class TMD5 {
public:
  TMD5() { Start(); }
  void Start();
  void Add(const void* Data, size_t Count);
  void Add(std::string_view Bytes) { Add(Bytes.data(), Bytes.size()); }
  // Ends the message; the object must be started again before further use.
  TMD5Digest Finish();

private:
  void Transform(const uint8_t* Block);

  uint32_t FState[4] = {};
  uint64_t FLength = 0;  // bytes added so far
  uint8_t FBuffer[64] = {};
};

TMD5Digest MD5Digest(const void* Data, size_t Count);
TMD5Digest MD5Digest(std::string_view Bytes);
// The digest as 32 lower-case hexadecimal digits.
std::string MD5Hex(std::string_view Bytes);
