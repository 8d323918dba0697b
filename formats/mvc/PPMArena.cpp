#include "formats/mvc/PPMArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mvx::ppm {

int ClassOf(uint32_t Units) {
  for (int I = 0; I < ClassCount; ++I)
    if (ClassUnits[I] >= Units)
      return I;
  return ClassCount - 1;  // callers never ask for more than 128 units
}

TPPMArena::~TPPMArena() { StopArena(); }

bool TPPMArena::StartArena(uint32_t SizeMB) {
  if (SizeMB < 1 || SizeMB > 256)
    return false;
  const uint64_t Bytes = uint64_t(SizeMB) * 1048576;
  if (FBase && FSize == Bytes)
    return true;
  StopArena();
  // calloc: the pages are mapped lazily, and a fresh arena never shows stale data.
  FBase = static_cast<uint8_t*>(std::calloc(size_t(Bytes) + UnitSize, 1));
  if (!FBase)
    return false;
  FSize = uint32_t(Bytes);
  FCapacity = Bytes;
  FLowMark = 0;
  FHighMark = FSize;
  FUsedLow = 0;
  FUsedHigh = FSize;
  ResetArena();
  return true;
}

bool TPPMArena::RenewArena(uint32_t SizeMB) {
  const uint64_t Bytes = uint64_t(SizeMB) * 1048576;
  if (SizeMB < 1 || SizeMB > 256 || !FBase || Bytes > FCapacity)
    return StartArena(SizeMB);
  // References are offsets + UnitSize: the spare unit in front goes with the low part. The
  // memory past what was used is still as calloc gave it.
  const uint32_t Low = std::max(FUsedLow, FLowMark);
  const uint32_t High = std::min(FUsedHigh, FHighMark);
  std::memset(FBase, 0, size_t(Low) + UnitSize);
  if (High < FSize)
    std::memset(FBase + UnitSize + High, 0, size_t(FSize - High));
  FSize = uint32_t(Bytes);
  FLowMark = 0;
  FHighMark = FSize;
  FUsedLow = 0;
  FUsedHigh = FSize;
  ResetArena();
  return true;
}

void TPPMArena::StopArena() {
  std::free(FBase);
  FBase = nullptr;
  FSize = 0;
  FCapacity = 0;
}

void TPPMArena::ResetArena() {
  FUsedLow = std::max(FUsedLow, FLowMark);
  FUsedHigh = std::min(FUsedHigh, FHighMark);
  for (TRef& Head : FFree)
    Head = 0;
  FLowMark = ReserveBytes;
  FHighMark = FSize - FSize % UnitSize;
  FReserveHeld = true;
}

uint32_t TPPMArena::FreeCount(int Index) const {
  uint32_t Count = 0;
  for (TRef Block = FFree[Index]; Block != 0; Block = Long(Block))
    ++Count;
  return Count;
}

TRef TPPMArena::PopFree(int Index) {
  const TRef Block = FFree[Index];
  if (Block != 0)
    FFree[Index] = Long(Block);
  return Block;
}

void TPPMArena::PushFree(int Index, TRef Block) {
  SetLong(Block, FFree[Index]);
  FFree[Index] = Block;
}

// The reserve becomes 128 blocks of 128 units on the last list, pushed in address order so that
// the block at the highest address is taken first.
void TPPMArena::ReleaseReserve() {
  FReserveHeld = false;
  for (uint32_t I = 0; I < ReserveBytes / (128 * UnitSize); ++I)
    PushFree(ClassCount - 1, I * 128 * UnitSize + UnitSize);
}

// A remainder that is not a class size gives the next smaller class first; what is left then is
// always exactly a class size.
void TPPMArena::SplitRemainder(TRef Remainder, uint32_t Units) {
  int K = ClassOf(Units);
  if (ClassUnits[K] != Units) {
    --K;
    PushFree(K, Remainder);
    Remainder += ClassUnits[K] * UnitSize;
    Units -= ClassUnits[K];
  }
  PushFree(ClassOf(Units), Remainder);
}

TRef TPPMArena::TakeUnits(uint32_t Units) {
  const int I = ClassOf(Units);
  if (TRef Block = PopFree(I))
    return Block;
  const uint32_t Bytes = ClassUnits[I] * UnitSize;
  if (uint64_t(FLowMark) + Bytes <= FHighMark) {
    const TRef Block = FLowMark + UnitSize;
    FLowMark += Bytes;
    return Block;
  }
  if (FReserveHeld)
    ReleaseReserve();  // list I itself is not looked at again
  for (int J = I + 1; J < ClassCount; ++J) {
    const TRef Block = PopFree(J);
    if (Block == 0)
      continue;
    SplitRemainder(Block + Bytes, ClassUnits[J] - ClassUnits[I]);
    return Block;
  }
  return 0;
}

TRef TPPMArena::TakeContextUnit() {
  if (FHighMark != FLowMark) {
    FHighMark -= UnitSize;
    return FHighMark + UnitSize;
  }
  return TakeUnits(1);
}

TRef TPPMArena::GrowBlock(TRef Block, uint32_t Units) {
  const int OldClass = ClassOf(Units);
  if (OldClass == ClassOf(Units + 1))
    return Block;
  const TRef Grown = TakeUnits(Units + 1);
  if (Grown == 0)
    return 0;
  std::memcpy(At(Grown), At(Block), ClassUnits[OldClass] * UnitSize);
  PushFree(OldClass, Block);
  return Grown;
}

TRef TPPMArena::ShrinkBlock(TRef Block, uint32_t OldUnits, uint32_t NewUnits) {
  const int I0 = ClassOf(OldUnits);
  const int I1 = ClassOf(NewUnits);
  if (I0 == I1)
    return Block;
  if (TRef Smaller = PopFree(I1)) {
    std::memcpy(At(Smaller), At(Block), ClassUnits[I1] * UnitSize);
    PushFree(I0, Block);
    return Smaller;
  }
  SplitRemainder(Block + ClassUnits[I1] * UnitSize, ClassUnits[I0] - ClassUnits[I1]);
  return Block;
}

void TPPMArena::ReturnBlock(TRef Block, uint32_t Units) { PushFree(ClassOf(Units), Block); }

}  // namespace mvx::ppm
