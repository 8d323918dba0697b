#include "engine/model/MVMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/Exception.h"

TMVMemoryStream::~TMVMemoryStream() { Clear(); }

void TMVMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

int64_t TMVMemoryStream::Write(const void* Buffer, int64_t Count) {
  // Writes the base refuses (negative position or count, an end beyond 64 bits) grow nothing.
  if (FPosition >= 0 && Count > 0 && Count <= std::numeric_limits<int64_t>::max() - FPosition) {
    const int64_t End = FPosition + Count;
    if (End > FCapacity)
      SetCapacity(FCapacity > (std::numeric_limits<int64_t>::max() - MemoryDelta) / 2
                      ? End
                      : std::max(End, 2 * FCapacity));
  }
  return TMemoryStream::Write(Buffer, Count);
}

void TMVMemoryStream::SetCapacityFor(int64_t Bytes) {
  int64_t Wanted = std::max(Bytes, FSize);
  if (Wanted > 0) {
    if (Wanted > std::numeric_limits<int64_t>::max() - (MemoryDelta - 1))
      throw EStreamError(mvx::SMemoryStreamError);
    Wanted = (Wanted + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  }
  if (Wanted != FCapacity)
    SetCapacity(Wanted);
}

namespace {

constexpr size_t HugePage = size_t(2) << 20;

// A mapping's length: Bytes rounded up to whole pages.
size_t MapLength(size_t Bytes) {
  static const size_t Page = size_t(sysconf(_SC_PAGESIZE));
  return (Bytes + Page - 1) & ~(Page - 1);
}

// A fresh anonymous block of Bytes (a multiple of the page size) starting on a 2 MB boundary,
// so that the kernel can back it with huge pages: one fault then fills 2 MB instead of 4 KB.
void* MapAligned(size_t Bytes) {
  if (Bytes > std::numeric_limits<size_t>::max() - HugePage)
    return nullptr;
  void* Raw = mmap(nullptr, Bytes + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED)
    return nullptr;
  const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
  const uintptr_t Aligned = (Start + HugePage - 1) & ~uintptr_t(HugePage - 1);
  if (Aligned > Start)
    munmap(Raw, Aligned - Start);
  const size_t Tail = Start + Bytes + HugePage - (Aligned + Bytes);
  if (Tail > 0)
    munmap(reinterpret_cast<void*>(Aligned + Bytes), Tail);
  void* Block = reinterpret_cast<void*>(Aligned);
  madvise(Block, Bytes, MADV_HUGEPAGE);
  return Block;
}

}  // namespace

void* TMVMemoryStream::ResizeBlock(void* Block, int64_t Bytes) {
  if (uint64_t(Bytes) > std::numeric_limits<size_t>::max())
    return nullptr;
  const size_t NewBytes = size_t(Bytes);
  if (Bytes < MapThreshold) {
    if (FMappedBytes == 0)
      return std::realloc(Block, NewBytes);
    // Back from a mapped block to the heap: only a shrink gets here.
    void* New = std::malloc(NewBytes);
    if (!New)
      return nullptr;
    std::memcpy(New, Block, NewBytes);
    munmap(Block, size_t(FMappedBytes));
    FMappedBytes = 0;
    return New;
  }
  const size_t Length = MapLength(NewBytes);
  if (FMappedBytes != 0 && Length <= size_t(FMappedBytes)) {
    // A shrink gives back the tail in place.
    if (Length < size_t(FMappedBytes))
      munmap(static_cast<char*>(Block) + Length, size_t(FMappedBytes) - Length);
    FMappedBytes = int64_t(Length);
    return Block;
  }
  void* New = MapAligned(Length);
  if (!New)
    return nullptr;
  if (FMappedBytes != 0) {
    // The pages of the old block are moved to the start of the new one, not copied.
    void* Moved = mremap(Block, size_t(FMappedBytes), size_t(FMappedBytes), MREMAP_MAYMOVE | MREMAP_FIXED, New);
    if (Moved == MAP_FAILED) {
      std::memcpy(New, Block, size_t(FMappedBytes));
      munmap(Block, size_t(FMappedBytes));
    }
  } else if (Block) {
    std::memcpy(New, Block, size_t(std::min(FCapacity, Bytes)));
    std::free(Block);
  }
  FMappedBytes = int64_t(Length);
  return New;
}

void TMVMemoryStream::FreeBlock(void* Block) {
  if (FMappedBytes != 0) {
    munmap(Block, size_t(FMappedBytes));
    FMappedBytes = 0;
    return;
  }
  std::free(Block);
}

void* TMVMemoryStream::ReallocCapacity(int64_t& NewCapacity) {
  // Step 1: round a growing request up to whole 256 KB steps; a request for exactly the data
  // length is taken as it is, so setting the size trims the block. The rounding is done in 64
  // bits: near 2 GiB a 32-bit sum would wrap and shrink the block instead.
  if (NewCapacity > 0 && NewCapacity != FSize) {
    if (NewCapacity > std::numeric_limits<int64_t>::max() - (MemoryDelta - 1))
      throw EStreamError(mvx::SMemoryStreamError);
    NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  }
  // Step 2: nothing changes.
  if (NewCapacity == FCapacity)
    return FMemory;
  // Step 3: no capacity, no block.
  if (NewCapacity <= 0) {
    FreeBlock(FMemory);
    NewCapacity = 0;
    return nullptr;
  }
  // Step 4: move or allocate; on failure the old block, size and position stay.
  void* Block = ResizeBlock(FMemory, NewCapacity);
  if (!Block)
    throw EStreamError(mvx::SMemoryStreamError);
  return Block;
}

