// The base of the cipher and hash classes: an optional chained protection and the set of
// enabled actions. The container itself only keys a cipher and runs it over single buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Exception.h"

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

protected:
  virtual void CodeBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) = 0;

private:
  std::shared_ptr<TProtection> FProtection;
  uint8_t FActions = 0x1F;
};

namespace mvx {
// Overwrites a buffer with wipe bytes from a linear congruential state seeded from the clock.
void FillWipeBytes(uint8_t* Buffer, int64_t Size);
}  // namespace mvx
