#include "engine/model/MVMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Exception.h"

TMVMemoryStream::~TMVMemoryStream() { Clear(); }

void TMVMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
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

void* TMVMemoryStream::ResizeBlock(void* Block, int64_t Bytes) {
  if (uint64_t(Bytes) > std::numeric_limits<size_t>::max())
    return nullptr;
  return std::realloc(Block, size_t(Bytes));
}

void TMVMemoryStream::FreeBlock(void* Block) { std::free(Block); }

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

