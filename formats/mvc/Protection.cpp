#include "formats/mvc/Protection.h"

#include <chrono>

void TProtection::SetProtection(std::shared_ptr<TProtection> Protection) {
  for (const TProtection* Link = Protection.get(); Link; Link = Link->FProtection.get())
    if (Link == this)
      throw EProtection("Circular Protection detected, Protection Object is invalid.");
  FProtection = std::move(Protection);
}

void TProtection::SetActionEnabled(TPAction Action, bool On) {
  if (On)
    FActions = uint8_t(FActions | (1u << Action));
  else
    FActions = uint8_t(FActions & ~(1u << Action));
}

void TProtection::BeginAction(TPAction Action) {
  if (FProtection)
    FProtection->BeginAction(Action);
}

void TProtection::EndAction(TPAction Action) {
  if (FProtection)
    FProtection->EndAction(Action);
}

void TProtection::ProcessBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) {
  if (Action == paDecrypt) {
    if (ActionEnabled(Action))
      CodeBuffer(Buffer, Size, Action);
    if (FProtection)
      FProtection->ProcessBuffer(Buffer, Size, Action);
    return;
  }
  if (FProtection)
    FProtection->ProcessBuffer(Buffer, Size, Action);
  if (ActionEnabled(Action))
    CodeBuffer(Buffer, Size, Action);
}

int64_t TProtection::ProcessMemory(uint8_t* Buffer, int64_t Size, TPAction Action) {
  BeginAction(Action);
  ProcessBuffer(Buffer, Size, Action);
  EndAction(Action);
  return Size;
}

namespace mvx {

void FillWipeBytes(uint8_t* Buffer, int64_t Size) {
  using namespace std::chrono;
  const auto Now = system_clock::now().time_since_epoch();
  const uint64_t Counter = uint64_t(steady_clock::now().time_since_epoch().count());
  uint32_t State = uint32_t(duration_cast<milliseconds>(Now).count() % 86400000) ^
                   uint32_t(Counter) ^ uint32_t(Counter >> 32);
  for (int64_t I = 0; I < Size; ++I) {
    State ^= Buffer[I];
    State = State * 134775813u + 1;
    Buffer[I] = uint8_t(State >> 24);
  }
}

}  // namespace mvx
