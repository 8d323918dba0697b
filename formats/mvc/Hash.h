// Hashes of the cipher framework: MD4 (RFC 1320) and RIPEMD-256, the key hash of every cipher.
#pragma once

#include <cstdint>
#include <string>

#include "formats/mvc/Protection.h"

// A hash as a protection: digest feeds data in; the other actions use the digest as a key
// stream or a replacement.
class THash : public TProtection {
public:
  virtual void Start() {}
  virtual void Update(const uint8_t*, int64_t) {}
  virtual void Finish() {}
  virtual const uint8_t* Digest() const { return nullptr; }
  virtual int DigestSize() const { return 0; }
  void Update(const std::string& Bytes) {
    Update(reinterpret_cast<const uint8_t*>(Bytes.data()), int64_t(Bytes.size()));
  }
  std::string DigestBytes() const {
    return std::string(reinterpret_cast<const char*>(Digest()), size_t(DigestSize()));
  }

  void BeginAction(TPAction Action) override;
  void EndAction(TPAction Action) override;

protected:
  void CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) override;
};

class THash_MD4 : public THash {
public:
  THash_MD4() { THash_MD4::Start(); }
  // A hash may have held a key: its state is cleared.
  ~THash_MD4() override;
  void Start() override;
  void Update(const uint8_t* Bytes, int64_t Count) override;
  void Finish() override;
  const uint8_t* Digest() const override { return FDigestBytes; }
  int DigestSize() const override { return 16; }
  using THash::Update;

protected:
  virtual void CompressBlock(const uint8_t* Block);

  uint8_t FBuffer[64] = {};
  uint32_t FCount = 0;      // bytes hashed (32-bit, as the digest framing has it)
  uint32_t FDigest[10] = {};
  uint8_t FDigestBytes[40] = {};
};

class THash_RipeMD256 : public THash_MD4 {
public:
  THash_RipeMD256() { THash_RipeMD256::Start(); }
  void Start() override;
  int DigestSize() const override { return 32; }

protected:
  void CompressBlock(const uint8_t* Block) override;
};
