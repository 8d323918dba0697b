// TItemPool: fixed-size blocks for the items a document holds by the hundred thousand.
#pragma once

#include <cstddef>
#include <mutex>

namespace mvx {

// Hands out blocks of one size, cut one after the other from 2 MB slabs whose pages the system
// is asked to provide at once: a long document's items then cost one call per slab instead of
// a page fault for every 32 items, and no heap bookkeeping each. A released block is kept for
// the next allocation; slabs are never given back to the system. Safe to use from several
// threads.
//
// Sanitizer builds hand every block to the global operator new instead, so that reads of a
// freed item are still caught.
class TItemPool {
public:
  explicit constexpr TItemPool(size_t BlockSize) : FBlockSize((BlockSize + 63) & ~size_t(63)) {}
  TItemPool(const TItemPool&) = delete;
  TItemPool& operator=(const TItemPool&) = delete;

  size_t BlockSize() const { return FBlockSize; }
  // A block of BlockSize() bytes, aligned to 64; raises std::bad_alloc without memory.
  void* Allocate();
  // Takes back a block Allocate() gave.
  void Release(void* Block) noexcept;

private:
  struct TFreeBlock {
    TFreeBlock* Next;
  };
  // Maps the next slab and makes it the one blocks are cut from.
  void AddSlab();

  const size_t FBlockSize;
  std::mutex FMutex;
  TFreeBlock* FFree = nullptr;  // released blocks, the last one first
  char* FNext = nullptr;        // the next uncut block of the current slab
  char* FEnd = nullptr;         // the end of the current slab
};

}  // namespace mvx
