// The base of the cipher and hash classes: an optional chained protection and the set of
// enabled actions. The container itself only keys a cipher and runs it over single buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Exception.h"

class TStream;

MVX_DECLARE_EXCEPTION(EProtection, Exception);

enum TPAction : uint8_t { paEncrypt = 0, paDecrypt = 1, paScramble = 2, paDigest = 3, paWipe = 4 };

class TProtection {
public:
  virtual ~TProtection() = default;

  // The chained protection works together with this one (after it when decrypting, before it
  // otherwise). Raises EProtection "Circular Protection detected, Protection Object is
  // invalid." for a chain that leads back here.
  void SetProtection(std::shared_ptr<TProtection> Protection);
  const std::shared_ptr<TProtection>& Protection() const { return FProtection; }
  bool ActionEnabled(TPAction Action) const { return (FActions >> Action) & 1; }
  void SetActionEnabled(TPAction Action, bool On);

  virtual void BeginAction(TPAction Action);
  virtual void EndAction(TPAction Action);
  // This object's own work, then (or, when decrypting, before) the chained protection's.
  void ProcessBuffer(uint8_t* Buffer, int64_t Size, TPAction Action);
  // BeginAction, ProcessBuffer, EndAction; answers Size.
  int64_t ProcessMemory(uint8_t* Buffer, int64_t Size, TPAction Action);
  // Source in pieces of 4,096 bytes from its position (Size -1: all of it from its start),
  // each processed and written at Target's position (Target may be Source); a digest only
  // reads.
  void ProcessStream(TStream& Source, TStream& Target, TPAction Action, int64_t Size);
  // A separate target (a different name, not blank) is written through a temporary file and
  // renamed into place; otherwise the file is processed in place. A digest only reads.
  void ProcessFile(const std::string& SourceName, const std::string& TargetName,
                   TPAction Action);
  // Decrypting takes Text in the text format (-1: the default) and answers the bytes; the other
  // actions take bytes and answer them in the text format.
  std::string ProcessText(const std::string& Text, TPAction Action, int32_t TextFormat);

protected:
  virtual void CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) = 0;

private:
  std::shared_ptr<TProtection> FProtection;
  uint8_t FActions = 0x1F;
};

namespace mvx {
// The progress report of ProcessStream: (sender, done, total) at the start and after each
// piece, (sender, 0, 0) at the end. One per process, set by start-up code; empty for none.
using TProtectionProgress = std::function<void(TProtection* Sender, int64_t Done, int64_t Total)>;
void SetProtectionProgress(TProtectionProgress Progress);
// Overwrites a buffer with wipe bytes from a linear congruential state seeded from the clock.
void FillWipeBytes(uint8_t* Buffer, int64_t Size);
}  // namespace mvx
