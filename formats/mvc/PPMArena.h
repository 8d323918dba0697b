// The fixed memory arena of the PPM coder: 12-byte units, 38 size classes with LIFO free lists,
// a low mark for state arrays, a high mark for contexts and a reserve released once. Its
// accounting decides where the model restarts, so every rule below is part of the block format.
#pragma once

#include <cstdint>
#include <cstring>

namespace mvx::ppm {

// A reference into the arena: the byte offset of a block plus one unit, so that 0 means none
// while offset 0 (the start of the reserve) stays usable.
using TRef = uint32_t;

inline constexpr uint32_t UnitSize = 12;
inline constexpr int ClassCount = 38;
inline constexpr uint32_t ReserveBytes = 196608;  // 16,384 units held back at first

// Units of each size class.
inline constexpr uint8_t ClassUnits[ClassCount] = {
    1,  2,  3,  4,  6,  8,  10, 12, 15, 18, 21, 24, 28, 32, 36,  40,  44,  48,  52,
    56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};

// The smallest class whose size is at least Units (1 to 128).
int ClassOf(uint32_t Units);

// The arena. It owns its memory; blocks handed out are references into it and are never
// cleared (the model writes every field before reading it).
class TPPMArena {
public:
  TPPMArena() = default;
  ~TPPMArena();
  TPPMArena(const TPPMArena&) = delete;
  TPPMArena& operator=(const TPPMArena&) = delete;

  // Makes an arena of SizeMB MiB (1 to 256); an arena of that size already held is kept as it
  // is. False when the memory cannot be had.
  bool StartArena(uint32_t SizeMB);
  // As StartArena, but the memory of an arena already held, when large enough, is taken again
  // after clearing what was used of it since it was last clean, so that it reads as a fresh
  // arena of the size asked for: the coder keeps one arena per thread from block to block
  // instead of mapping and faulting in new memory for each.
  bool RenewArena(uint32_t SizeMB);
  void StopArena();
  // Empties the free lists and puts both marks and the reserve back to their start.
  void ResetArena();

  // A block of the size of ClassOf(Units), or 0 when the arena is exhausted.
  TRef TakeUnits(uint32_t Units);
  TRef TakeContextUnit();
  // Room for Units + 1 units holding the old content; 0 when none (the old block stays).
  TRef GrowBlock(TRef Block, uint32_t Units);
  // A block of the class of NewUnits holding the first part of the old content.
  TRef ShrinkBlock(TRef Block, uint32_t OldUnits, uint32_t NewUnits);
  void ReturnBlock(TRef Block, uint32_t Units);

  // Field access for the model; Ref + Offset + width always lies inside the arena.
  uint8_t* At(TRef Ref) { return FBase + Ref; }
  uint8_t Byte(TRef Ref) const { return FBase[Ref]; }
  void SetByte(TRef Ref, uint8_t Value) { FBase[Ref] = Value; }
  uint16_t Word(TRef Ref) const {
    uint16_t V;
    std::memcpy(&V, FBase + Ref, 2);
    return V;
  }
  void SetWord(TRef Ref, uint16_t Value) { std::memcpy(FBase + Ref, &Value, 2); }
  uint32_t Long(TRef Ref) const {
    uint32_t V;
    std::memcpy(&V, FBase + Ref, 4);
    return V;
  }
  void SetLong(TRef Ref, uint32_t Value) { std::memcpy(FBase + Ref, &Value, 4); }

  // Byte offsets from the arena's start, for checks of the accounting.
  static uint32_t OffsetOf(TRef Ref) { return Ref - UnitSize; }
  uint32_t LowMark() const { return FLowMark; }
  uint32_t HighMark() const { return FHighMark; }
  bool ReserveHeld() const { return FReserveHeld; }
  uint32_t Size() const { return FSize; }
  // Number of blocks on the free list of class Index.
  uint32_t FreeCount(int Index) const;

private:
  TRef PopFree(int Index);
  void PushFree(int Index, TRef Block);
  void ReleaseReserve();
  void SplitRemainder(TRef Remainder, uint32_t Units);

  uint8_t* FBase = nullptr;  // one spare unit in front, so that reference = offset + 12
  uint32_t FSize = 0;        // arena bytes, SizeMB x 1,048,576
  uint32_t FLowMark = 0;     // offsets, not references
  uint32_t FHighMark = 0;
  bool FReserveHeld = true;
  TRef FFree[ClassCount] = {};
  uint64_t FCapacity = 0;  // bytes of memory held for arenas, FSize or more
  // The furthest both marks have moved since the memory was last clean.
  uint32_t FUsedLow = 0;
  uint32_t FUsedHigh = 0;
};

}  // namespace mvx::ppm
