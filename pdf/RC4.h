// RC4 stream cipher with a key of 1 to 256 bytes, as the PDF standard security handler uses it.
// Encryption and decryption are the same operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TRC4 {
public:
  // A key of 0 bytes is taken as one zero byte; bytes beyond 256 are ignored.
  TRC4(const void* Key, size_t KeyLength);
  // Source and Target may be the same buffer.
  void Crypt(const void* Source, void* Target, size_t Count);

private:
  uint8_t FState[256];
  uint8_t FI = 0, FJ = 0;
};

std::string RC4Crypt(const std::string& Key, const std::string& Data);
