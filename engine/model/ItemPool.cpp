#include "engine/model/ItemPool.h"

#include <sched.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace mvx {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
#else
constexpr bool Pooled = true;
#endif

// Slabs are aligned to their size, so that a block finds its slab by masking its address.
constexpr size_t SlabSize = size_t(2) << 20;

}  // namespace

TItemPool::TLock::TLock(const TItemPool& Pool) : FFlag(Pool.FBusy) {
  while (FFlag.test_and_set(std::memory_order_acquire)) {
    // The holder may have lost its processor; after a while the waiter gives up its own.
    for (int Spin = 0; FFlag.test(std::memory_order_relaxed); ++Spin) {
      if (Spin >= 64) {
        sched_yield();
        continue;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

TItemPool::TLock::~TLock() { FFlag.clear(std::memory_order_release); }

void* TItemPool::Allocate() {
  if (!Pooled || FBlockSize > SlabSize / 2) return ::operator new(FBlockSize);
  TLock Lock(*this);
  TSlab* Slab = FRoom != nullptr ? FRoom : AddSlab();
  void* Block;
  if (Slab->Free != nullptr) {
    Block = Slab->Free;
    Slab->Free = Slab->Free->Next;
  } else {
    Block = Slab->Uncut;
    Slab->Uncut += FBlockSize;
  }
  if (Slab->Used++ == 0) --FEmpty;
  const char* End = reinterpret_cast<char*>(Slab) + SlabSize;
  if (Slab->Free == nullptr && size_t(End - Slab->Uncut) < FBlockSize) Unlist(*Slab);
  return Block;
}

void TItemPool::Release(void* Block) noexcept {
  if (Block == nullptr) return;
  if (!Pooled || FBlockSize > SlabSize / 2) {
    ::operator delete(Block);
    return;
  }
  TLock Lock(*this);
  auto* Slab = reinterpret_cast<TSlab*>(reinterpret_cast<uintptr_t>(Block) & ~uintptr_t(SlabSize - 1));
  auto* Free = static_cast<TFreeBlock*>(Block);
  Free->Next = Slab->Free;
  Slab->Free = Free;
  if (!Slab->Listed) List(*Slab);
  if (--Slab->Used != 0) return;
  if (FEmpty < SpareSlabs) {
    // Kept, and cut afresh from its start: the next document's items lie in order again.
    ++FEmpty;
    Slab->Free = nullptr;
    Slab->Uncut = FirstBlock(*Slab);
    return;
  }
  Unlist(*Slab);
  ::munmap(Slab, SlabSize);
  --FSlabs;
}

size_t TItemPool::SlabCount() const {
  TLock Lock(*this);
  return FSlabs;
}

size_t TItemPool::EmptySlabCount() const {
  TLock Lock(*this);
  return FEmpty;
}

char* TItemPool::FirstBlock(TSlab& Slab) const {
  // The head takes the first block.
  return reinterpret_cast<char*>(&Slab) + ((sizeof(TSlab) + FBlockSize - 1) / FBlockSize) * FBlockSize;
}

TItemPool::TSlab* TItemPool::AddSlab() {
  // Twice the size is mapped so that an aligned slab lies inside; the rest goes back.
  void* Mapped = ::mmap(nullptr, 2 * SlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<uintptr_t>(Mapped);
  const uintptr_t Aligned = (Start + SlabSize - 1) & ~uintptr_t(SlabSize - 1);
  if (Aligned > Start) ::munmap(Mapped, Aligned - Start);
  ::munmap(reinterpret_cast<void*>(Aligned + SlabSize), Start + SlabSize - Aligned);
  auto* Memory = reinterpret_cast<char*>(Aligned);
#ifdef MADV_HUGEPAGE
  // An aligned slab is one large page where the system offers them: one fault and one
  // translation entry for the whole slab.
  ::madvise(Memory, SlabSize, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  // The pages are taken in one call instead of one fault each; a hint, refused by old systems.
  ::madvise(Memory, SlabSize, MADV_POPULATE_WRITE);
#endif
  auto* Slab = new (Memory) TSlab;
  Slab->Uncut = FirstBlock(*Slab);
  ++FSlabs;
  ++FEmpty;
  List(*Slab);
  return Slab;
}

void TItemPool::List(TSlab& Slab) {
  Slab.Prev = nullptr;
  Slab.Next = FRoom;
  if (FRoom != nullptr) FRoom->Prev = &Slab;
  FRoom = &Slab;
  Slab.Listed = true;
}

void TItemPool::Unlist(TSlab& Slab) {
  if (Slab.Prev != nullptr)
    Slab.Prev->Next = Slab.Next;
  else
    FRoom = Slab.Next;
  if (Slab.Next != nullptr) Slab.Next->Prev = Slab.Prev;
  Slab.Prev = Slab.Next = nullptr;
  Slab.Listed = false;
}

}  // namespace mvx
