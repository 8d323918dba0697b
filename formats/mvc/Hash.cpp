/*
 * Computes message digests and lets them double as data transforms. The base class maps each
 * protection action to the sequence Start, Update, Finish, and then hands the digest out,
 * overwrites the buffer with it or XORs it in. The MD4 class collects input into 64-byte blocks
 * and passes each full block to the virtual CompressBlock. The RIPEMD-256 class keeps that
 * buffering and padding and replaces just the starting state and the compression. Start must come
 * before a new message, and the digest bytes hold its result once Finish has run.
 */
#include "formats/mvc/Hash.h"

#include <algorithm>
#include <cstring>

#include "formats/mvc/StringFormat.h"

using mvx::RotateLeft32;

namespace {

// Assembling the word byte by byte gives the same value on any host byte order and needs no
// alignment. The casts come before the shifts because a promoted signed int could overflow at <<
// 24.
uint32_t LoadLE(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

}  // namespace

void THash::BeginAction(TPAction Action) {
  Start();
  if (Action == paWipe && DigestSize() > 0)
    mvx::FillWipeBytes(const_cast<uint8_t*>(Digest()), DigestSize());
  TProtection::BeginAction(Action);
}

// A digest action ends with the padding and the result; after the others Start clears the working
// state, so no processed data stays in the block buffer.
void THash::EndAction(TPAction Action) {
  TProtection::EndAction(Action);
  if (Action == paDigest)
    Finish();
  else
    Start();
}

void THash::CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) {
  const int Piece = DigestSize();
  if (Action == paDigest) {
    Update(Buffer, Size);
    return;
  }
  // A digest size of zero would leave At unchanged in the loop below, which would then never end.
  if (Piece <= 0)
    return;
  // With a 16-byte digest, 40 bytes are handled as pieces of 16, 16 and 8; the last piece uses
  // just the first 8 digest bytes.
  for (int64_t At = 0; At < Size; At += Piece) {
    const int64_t Count = std::min<int64_t>(Piece, Size - At);
    if (Action == paScramble || Action == paWipe) {
      // Each piece is replaced by the digest of itself.
      Start();
      Update(Buffer + At, Count);
      Finish();
      std::memcpy(Buffer + At, Digest(), size_t(Count));
    } else {
      // A key stream: each digest is the hash of the one before.
      const std::string Previous = DigestBytes();
      // Start resets the working state but not the digest bytes, so the first piece of a key
      // stream hangs on the digest left by the last Finish. XOR is its own inverse: the same
      // starting digest restores the data.
      Start();
      Update(Previous);
      Finish();
      mvx::XorBuffers(Buffer + At, Digest(), Count, Buffer + At);
    }
  }
}

THash_MD4::~THash_MD4() {
  // Writes through a volatile pointer have to be carried out; plain stores into a dying object
  // could be dropped as dead.
  volatile uint8_t* Bytes = FDigestBytes;
  for (size_t I = 0; I < sizeof FDigestBytes; ++I)
    Bytes[I] = 0;
  volatile uint32_t* Words = FDigest;
  for (size_t I = 0; I < 10; ++I)
    Words[I] = 0;
}

void THash_MD4::Start() {
  static constexpr uint32_t Initial[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  // All ten words are cleared though MD4 sets four, since Finish serializes all ten.
  std::memset(FDigest, 0, sizeof FDigest);
  std::memcpy(FDigest, Initial, sizeof Initial);
  std::memset(FBuffer, 0, sizeof FBuffer);
  FCount = 0;
}

// FCount is both the message length and, modulo 64, the fill position, so splitting the input over
// several calls does not change the digest. After 70 bytes one block is compressed and 6 bytes
// wait in FBuffer.
void THash_MD4::Update(const uint8_t* Bytes, int64_t Count) {
  for (int64_t I = 0; I < Count; ++I) {
    FBuffer[FCount % 64] = Bytes[I];
    ++FCount;
    if (FCount % 64 == 0)
      CompressBlock(FBuffer);
  }
}

void THash_MD4::Finish() {
  const uint32_t Bits = FCount << 3;  // from the 32-bit byte count; the high half is zero
  // Update empties a full buffer at once, so Used is at most 63 and the 0x80 marker always fits.
  uint32_t Used = FCount % 64;
  FBuffer[Used++] = 0x80;
  // The length needs bytes 56 to 63. A 3-byte message fits in one block; with 60 bytes Used
  // becomes 61, so this block is zero-filled and compressed and the length 480 goes into a second
  // one.
  if (Used > 56) {
    std::memset(FBuffer + Used, 0, 64 - Used);
    CompressBlock(FBuffer);
    Used = 0;
  }
  std::memset(FBuffer + Used, 0, 64 - Used);
  for (int I = 0; I < 4; ++I)
    FBuffer[56 + I] = uint8_t(Bits >> (8 * I));
  CompressBlock(FBuffer);
  std::memset(FBuffer, 0, sizeof FBuffer);
  for (int I = 0; I < 10; ++I)
    for (int K = 0; K < 4; ++K)
      FDigestBytes[4 * I + K] = uint8_t(FDigest[I] >> (8 * K));
}

void THash_MD4::CompressBlock(const uint8_t* Block) {
  uint32_t X[16];
  for (int I = 0; I < 16; ++I)
    X[I] = LoadLE(Block + 4 * I);
  uint32_t A = FDigest[0], B = FDigest[1], C = FDigest[2], D = FDigest[3];
  auto F = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
  auto G = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
  auto H = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
  static constexpr int S1[4] = {3, 7, 11, 19}, S2[4] = {3, 5, 9, 13}, S3[4] = {3, 9, 11, 15};
  static constexpr int O2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static constexpr int O3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  // The caller has already folded b, c and d into f; the casts merely silence unused-parameter
  // warnings.
  auto Step = [](uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t f, uint32_t x,
                 int s) { a = RotateLeft32(a + f + x, uint32_t(s)); (void)b, (void)c, (void)d; };
  for (int I = 0; I < 16; ++I) {
    Step(A, B, C, D, F(B, C, D), X[I], S1[I % 4]);
    // The registers change roles instead of the step being written out four ways. Sixteen steps
    // are four full turns, so A to D are back in their own places when the round ends.
    const uint32_t T = D; D = C; C = B; B = A; A = T;
  }
  for (int I = 0; I < 16; ++I) {
    Step(A, B, C, D, G(B, C, D) + 0x5A827999, X[O2[I]], S2[I % 4]);
    const uint32_t T = D; D = C; C = B; B = A; A = T;
  }
  for (int I = 0; I < 16; ++I) {
    Step(A, B, C, D, H(B, C, D) + 0x6ED9EBA1, X[O3[I]], S3[I % 4]);
    const uint32_t T = D; D = C; C = B; B = A; A = T;
  }
  FDigest[0] += A;
  FDigest[1] += B;
  FDigest[2] += C;
  FDigest[3] += D;
}

void THash_RipeMD256::Start() {
  static constexpr uint32_t Initial[8] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                          0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
  // The base call also clears the buffer and the byte count; then eight words are set, four for
  // each line of CompressBlock.
  THash_MD4::Start();
  std::memcpy(FDigest, Initial, sizeof Initial);
}

// Two lines of four rounds; after each round one register pair is exchanged between the lines,
// and each line is added to its own half of the digest.
void THash_RipeMD256::CompressBlock(const uint8_t* Block) {
  static constexpr uint8_t R[64] = {
      0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,  10, 6,
      15, 3, 12, 0,  9,  5,  2,  14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,  2,  7,  0,  6,
      13, 11, 5, 12, 1,  9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15, 14, 5,  6,  2};
  static constexpr uint8_t RR[64] = {
      5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12, 6,  11, 3, 7,  0,  13,
      5,  10, 14, 15, 8, 12, 4,  9,  1,  2,  15, 5,  1,  3,  7,  14, 6,  9,  11, 8, 12, 2,
      10, 0,  4,  13, 8, 6,  4,  1,  3,  11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14};
  static constexpr uint8_t S[64] = {
      11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13, 11, 9,
      7,  15, 7,  12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,
      5,  12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12};
  static constexpr uint8_t SS[64] = {
      8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,  12, 8,
      9,  11, 7,  7,  12, 7,  6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14,
      13, 13, 7,  5,  15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8};
  static constexpr uint32_t K[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
  static constexpr uint32_t KK[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};
  auto F = [](int Round, uint32_t x, uint32_t y, uint32_t z) -> uint32_t {
    switch (Round) {
      case 0: return x ^ y ^ z;
      case 1: return (x & y) | (~x & z);
      case 2: return (x | ~y) ^ z;
      default: return (x & z) | (y & ~z);
    }
  };
  uint32_t X[16];
  for (int I = 0; I < 16; ++I)
    X[I] = LoadLE(Block + 4 * I);
  uint32_t L[4] = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
  uint32_t RL[4] = {FDigest[4], FDigest[5], FDigest[6], FDigest[7]};
  for (int Round = 0; Round < 4; ++Round) {
    for (int I = 16 * Round; I < 16 * Round + 16; ++I) {
      uint32_t T = RotateLeft32(L[0] + F(Round, L[1], L[2], L[3]) + X[R[I]] + K[Round], S[I]);
      L[0] = L[3], L[3] = L[2], L[2] = L[1], L[1] = T;
      // The second line takes the round functions in reverse order, hence 3 - Round, with its own
      // word order, shifts and constants.
      T = RotateLeft32(RL[0] + F(3 - Round, RL[1], RL[2], RL[3]) + X[RR[I]] + KK[Round], SS[I]);
      RL[0] = RL[3], RL[3] = RL[2], RL[2] = RL[1], RL[1] = T;
    }
    // Without this exchange the two halves of the digest would be independent 128-bit hashes.
    std::swap(L[Round], RL[Round]);  // A after round 1, B after 2, C after 3, D after 4
  }
  for (int I = 0; I < 4; ++I) {
    FDigest[I] += L[I];
    FDigest[4 + I] += RL[I];
  }
}
