// The block cipher of protected containers: a cipher keyed from a password through RIPEMD-256,
// chained over buffers of any length, and the Rijndael cipher with a 128-bit block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/mvc/Protection.h"

class ECipherException : public Exception {
public:
  ECipherException(std::string Message, int32_t ErrorCode)
      : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  int32_t ErrorCode() const { return FErrorCode; }

private:
  int32_t FErrorCode;
};

// A block cipher with its chaining state. It owns its work buffers; the key hash is made when a
// password keys it. The system only ever uses chaining mode 0 (the mode on creation); modes 1
// to 7 are the framework's others (1 block chaining, 2 and 3 byte feedback, 4 blocks alone,
// 5 to 7 run the chain over the data without changing it).
class TCipher : public TProtection {
public:
  ~TCipher() override;
  TCipher(const TCipher&) = delete;
  TCipher& operator=(const TCipher&) = delete;

  // Key setup from a password: RIPEMD-256 of its bytes is the key; IV (BlockSize bytes) or,
  // when null, the encryption of a block of 0xFF bytes starts the chain.
  void InitKey(const std::string& Password, const uint8_t* IV);
  // Key setup from raw bytes; a negative length counts as 0, a longer key is cut.
  void Init(const uint8_t* Key, int32_t Length, const uint8_t* IV);
  // Whole buffers in place or from Source to Target; raise ECipherException (code 3)
  // "<class> is not initialized call Init() or InitKey() before." when not keyed.
  void EncryptBuffer(const uint8_t* Source, uint8_t* Target, int64_t Size);
  void DecryptBuffer(const uint8_t* Source, uint8_t* Target, int64_t Size);
  // The next buffer starts from the initial vector again.
  void ResetChain();
  bool Initialized() const { return (FFlags & 2) != 0; }
  uint8_t Mode() const { return FMode; }
  void SetMode(uint8_t Mode) { FMode = uint8_t(Mode & 7); }
  int BlockSize() const { return FBlockSize; }
  int KeySize() const { return FKeySize; }

  void BeginAction(TPAction Action) override;
  void EndAction(TPAction Action) override;

protected:
  TCipher(const char* ClassName, int BlockSize, int KeySize);
  // Derived constructors call this last (the key setup needs the derived schedule).
  void Setup(const std::string& Password);
  virtual void EncryptBlock(uint8_t* Block) = 0;
  virtual void DecryptBlock(uint8_t* Block) = 0;
  virtual void ExpandKey(const uint8_t* Key, int Length) = 0;
  void Wipe();
  void CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) override;

private:
  void CheckInitialized() const;
  void Code(const uint8_t* Source, uint8_t* Target, int64_t Size, bool Decrypting);

  const char* FClassName;
  uint8_t FMode = 0;
  uint8_t FFlags = 0;  // bit 0: keyed from a password; bit 1: initialised
  int FBlockSize;
  int FKeySize;
  std::vector<uint8_t> FVector, FFeedback, FBuffer;
};

class TCipher_Rijndael : public TCipher {
public:
  // An empty password leaves the cipher uninitialised (it then refuses to work).
  explicit TCipher_Rijndael(const std::string& Password = {},
                            std::shared_ptr<TProtection> Protection = nullptr);
  ~TCipher_Rijndael() override;

  // The encryption round keys as words (byte 0 of the key in the high byte), for checks of the
  // key expansion.
  std::vector<uint32_t> RoundKeyWords() const;
  int Rounds() const { return FRounds; }

protected:
  void EncryptBlock(uint8_t* Block) override;
  void DecryptBlock(uint8_t* Block) override;
  void ExpandKey(const uint8_t* Key, int Length) override;

private:
  uint8_t FRoundKeys[15][16] = {};
  int FRounds = 0;
};

namespace mvx {
// The container's protection of one buffer: a fresh cipher keyed from Password, run over the
// whole buffer in place.
void EncryptWithPassword(const std::string& Password, uint8_t* Buffer, int64_t Size);
void DecryptWithPassword(const std::string& Password, uint8_t* Buffer, int64_t Size);
}  // namespace mvx

namespace mvx {
// The cipher registry: entries "Name=Description", each with the class it makes. A blank name
// takes the class name without its leading "T" and everything up to the first "_"; a class
// already listed has its entry replaced. TCipher_Rijndael is listed from the start.
using TCipherFactory = std::function<std::unique_ptr<TCipher>(const std::string& Password)>;
void RegisterCipher(const std::string& ClassName, const std::string& Name,
                    const std::string& Description, TCipherFactory Factory);
std::vector<std::string> CipherList();
// A new cipher of the listed name keyed with Password, or nullptr.
std::unique_ptr<TCipher> CreateCipher(const std::string& Name, const std::string& Password);
}  // namespace mvx
