#include "engine/model/ItemPool.h"

#include <sys/mman.h>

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

constexpr size_t SlabSize = size_t(2) << 20;

}  // namespace

void* TItemPool::Allocate() {
  if (!Pooled) return ::operator new(FBlockSize);
  std::lock_guard<std::mutex> Lock(FMutex);
  if (FFree != nullptr) {
    TFreeBlock* Block = FFree;
    FFree = Block->Next;
    return Block;
  }
  if (size_t(FEnd - FNext) < FBlockSize) AddSlab();
  void* Block = FNext;
  FNext += FBlockSize;
  return Block;
}

void TItemPool::Release(void* Block) noexcept {
  if (Block == nullptr) return;
  if (!Pooled) {
    ::operator delete(Block);
    return;
  }
  std::lock_guard<std::mutex> Lock(FMutex);
  auto* Free = static_cast<TFreeBlock*>(Block);
  Free->Next = FFree;
  FFree = Free;
}

void TItemPool::AddSlab() {
  void* Slab = ::mmap(nullptr, SlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Slab == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
  // The pages are taken in one call instead of one fault each; a hint, failing on old systems.
  ::madvise(Slab, SlabSize, MADV_POPULATE_WRITE);
#endif
  FNext = static_cast<char*>(Slab);
  FEnd = FNext + SlabSize;
}

}  // namespace mvx
