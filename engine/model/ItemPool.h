// TItemPool: fixed-size blocks for the items a document holds by the hundred thousand.
#pragma once

#include <atomic>
#include <cstddef>

namespace mvx {

// Hands out blocks of one size, cut from 2 MB slabs whose pages the system is asked to provide
// at once: a long document's items then cost one call per slab instead of a page fault for
// every 32 items, and no heap bookkeeping each. A released block serves the next allocation
// from its slab. A slab whose blocks have all come back is kept, its pages in place, while
// fewer than SpareSlabs others are empty, and given back to the system otherwise: a closed
// document leaves at most that much behind, and the next document of its size (a table
// imported again, a file reopened) takes the same pages instead of faulting in fresh ones.
// Safe to use from several threads.
//
// Sanitizer builds hand every block to the global operator new instead, so that reads of a
// freed item are still caught.
class TItemPool {
public:
  // BlockSize is rounded up to a multiple of 8; blocks of more than half a slab come from the
  // heap.
  explicit constexpr TItemPool(size_t BlockSize) : FBlockSize((BlockSize + 7) & ~size_t(7)) {}
  // The empty slabs a pool keeps at most.
  static constexpr size_t SpareSlabs = 32;
  TItemPool(const TItemPool&) = delete;
  TItemPool& operator=(const TItemPool&) = delete;

  size_t BlockSize() const { return FBlockSize; }
  // A block of BlockSize() bytes, aligned to 8; raises std::bad_alloc without memory.
  void* Allocate();
  // Takes back a block Allocate() gave.
  void Release(void* Block) noexcept;
  // The slabs mapped now (none in sanitizer builds).
  size_t SlabCount() const;
  // Those of them no block is handed out from.
  size_t EmptySlabCount() const;

private:
  struct TFreeBlock {
    TFreeBlock* Next;
  };
  // The head of a slab, in its first block.
  struct TSlab {
    TSlab* Prev = nullptr;  // in the list of slabs with room
    TSlab* Next = nullptr;
    bool Listed = false;
    TFreeBlock* Free = nullptr;  // released blocks, the last one first
    char* Uncut = nullptr;       // the first block never handed out
    size_t Used = 0;             // blocks handed out and not released
  };
  // Held for a few instructions at a time: a thread that finds it taken waits without sleeping.
  class TLock {
  public:
    explicit TLock(const TItemPool& Pool);
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

  private:
    std::atomic_flag& FFlag;
  };
  TSlab* AddSlab();
  // The first block of a slab whose head is at Slab.
  char* FirstBlock(TSlab& Slab) const;
  void List(TSlab& Slab);
  void Unlist(TSlab& Slab);

  const size_t FBlockSize;
  mutable std::atomic_flag FBusy;  // clear: no thread is in the pool
  TSlab* FRoom = nullptr;  // slabs with a free or uncut block; allocations take the first
  size_t FSlabs = 0;
  size_t FEmpty = 0;  // slabs with Used == 0
};

}  // namespace mvx
