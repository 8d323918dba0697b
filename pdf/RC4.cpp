/*
 * Implements RC4: the constructor shuffles a 256-byte state from the key, and Crypt steps through
 * that state to make one key byte for each data byte. RC4Crypt does both for one string.
 */
#include "pdf/RC4.h"

#include <algorithm>
#include <utility>

TRC4::TRC4(const void* Key, size_t KeyLength) {
  static const uint8_t ZeroKey = 0;
  const auto* K = static_cast<const uint8_t*>(Key);
  // The modulo below needs a length above zero.
  if (KeyLength == 0) {
    K = &ZeroKey;
    KeyLength = 1;
  }
  KeyLength = std::min<size_t>(KeyLength, 256);
  for (int I = 0; I < 256; ++I)
    FState[I] = uint8_t(I);
  uint8_t J = 0;
  for (int I = 0; I < 256; ++I) {
    J = uint8_t(J + FState[I] + K[size_t(I) % KeyLength]);
    std::swap(FState[I], FState[J]);
  }
}

void TRC4::Crypt(const void* Source, void* Target, size_t Count) {
  const auto* In = static_cast<const uint8_t*>(Source);
  auto* Out = static_cast<uint8_t*>(Target);
  for (size_t N = 0; N < Count; ++N) {
    // Both indices wrap at 256 and persist between calls, so successive calls continue one key
    // stream.
    FI = uint8_t(FI + 1);
    FJ = uint8_t(FJ + FState[FI]);
    std::swap(FState[FI], FState[FJ]);
    Out[N] = In[N] ^ FState[uint8_t(FState[FI] + FState[FJ])];
  }
}

std::string RC4Crypt(const std::string& Key, const std::string& Data) {
  TRC4 Cipher(Key.data(), Key.size());
  std::string Result(Data.size(), '\0');
  Cipher.Crypt(Data.data(), Result.data(), Data.size());
  return Result;
}
