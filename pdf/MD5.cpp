/*
 * Computes MD5 digests of data that may arrive in pieces. TMD5 keeps a running state, a byte count
 * and a 64-byte buffer: Add feeds full blocks to Transform and buffers the rest, and Finish pads
 * the message and reads the digest out of the state. The free functions at the end do a whole
 * message in one call.
 */
#include "pdf/MD5.h"

#include <cstring>

namespace {

constexpr uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Each row serves one round of 16 steps. The amounts lie between 4 and 23, so neither shift in
// RotateLeft reaches 32, which would be undefined.
constexpr int Shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t RotateLeft(uint32_t X, int N) {
  return (X << N) | (X >> (32 - N));
}

}  // namespace

void TMD5::Start() {
  FState[0] = 0x67452301;
  FState[1] = 0xefcdab89;
  FState[2] = 0x98badcfe;
  FState[3] = 0x10325476;
  FLength = 0;
}

void TMD5::Transform(const uint8_t* Block) {
  uint32_t W[16];
  // Words are assembled low byte first whatever the host's byte order: bytes 01 02 03 04 give
  // 0x04030201.
  for (int I = 0; I < 16; ++I)
    W[I] = uint32_t(Block[I * 4]) | uint32_t(Block[I * 4 + 1]) << 8 |
           uint32_t(Block[I * 4 + 2]) << 16 | uint32_t(Block[I * 4 + 3]) << 24;
  uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3];
  for (int I = 0; I < 64; ++I) {
    uint32_t F;
    int G;
    if (I < 16) {
      F = (B & C) | (~B & D);
      G = I;
    } else if (I < 32) {
      F = (D & B) | (~D & C);
      // The word order changes per round but still reads each word once, because 5, 3 and 7 are
      // odd: steps 16, 17 and 18 read words 1, 6 and 11.
      G = (5 * I + 1) % 16;
    } else if (I < 48) {
      F = B ^ C ^ D;
      G = (3 * I + 5) % 16;
    } else {
      F = C ^ (B | ~D);
      G = (7 * I) % 16;
    }
    const uint32_t Next = D;
    D = C;
    C = B;
    B = B + RotateLeft(A + F + Sines[I] + W[G], Shifts[I]);
    A = Next;
  }
  FState[0] += A;
  FState[1] += B;
  FState[2] += C;
  FState[3] += D;
}

void TMD5::Add(const void* Data, size_t Count) {
  const auto* Bytes = static_cast<const uint8_t*>(Data);
  // Must be read before FLength grows, as it tells how many buffered bytes are still waiting. With
  // 60 waiting and 10 added, 4 complete the block and 6 start the next.
  size_t Used = size_t(FLength % 64);
  FLength += Count;
  if (Used > 0) {
    const size_t Take = std::min(Count, 64 - Used);
    std::memcpy(FBuffer + Used, Bytes, Take);
    Used += Take;
    Bytes += Take;
    Count -= Take;
    if (Used < 64)
      return;
    Transform(FBuffer);
  }
  for (; Count >= 64; Count -= 64, Bytes += 64)
    Transform(Bytes);
  if (Count > 0)
    std::memcpy(FBuffer, Bytes, Count);
}

TMD5Digest TMD5::Finish() {
  // Taken before padding, because Add counts the padding bytes too.
  const uint64_t Bits = FLength * 8;
  uint8_t Padding[72] = {0x80};
  const size_t Used = size_t(FLength % 64);
  // Pads to 56 modulo 64, leaving room for the 8 length bytes that complete the last block: 3
  // bytes used need 53 more, 56 need 64.
  const size_t PadLength = Used < 56 ? 56 - Used : 120 - Used;
  Add(Padding, PadLength);
  uint8_t LengthBytes[8];
  for (int I = 0; I < 8; ++I)
    LengthBytes[I] = uint8_t(Bits >> (8 * I));
  Add(LengthBytes, 8);
  TMD5Digest Digest;
  for (int I = 0; I < 4; ++I)
    for (int J = 0; J < 4; ++J)
      Digest[size_t(I * 4 + J)] = uint8_t(FState[I] >> (8 * J));
  return Digest;
}

TMD5Digest MD5Digest(const void* Data, size_t Count) {
  TMD5 Md5;
  Md5.Add(Data, Count);
  return Md5.Finish();
}

TMD5Digest MD5Digest(std::string_view Bytes) {
  return MD5Digest(Bytes.data(), Bytes.size());
}

std::string MD5Hex(std::string_view Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (uint8_t Byte : MD5Digest(Bytes)) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}
