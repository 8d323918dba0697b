// The pool text items and table cells come from: blocks are distinct and aligned, freed blocks
// serve again, and slabs whose blocks have all come back are kept, up to a bound, and serve the
// next blocks from their start; beyond the bound they go back to the system.
#include "engine/model/ItemPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace mvx;

namespace {

TEST(ItemPool, SlabsGoBackWhenTheirBlocksDo) {
  TItemPool Pool(117);
  EXPECT_EQ(Pool.BlockSize(), 120u);
  void* First = Pool.Allocate();
  if (Pool.SlabCount() == 0) {
    Pool.Release(First);
    GTEST_SKIP() << "sanitizer builds take blocks from the heap";
  }
  // Three slabs' worth and some: every block is whole and apart from the others.
  std::vector<void*> Blocks{First};
  const size_t PerSlab = (size_t(2) << 20) / Pool.BlockSize() - 1;  // the slab's head takes one
  for (size_t I = 1; I < 3 * PerSlab + 10; ++I) Blocks.push_back(Pool.Allocate());
  EXPECT_EQ(Pool.SlabCount(), 4u);
  for (size_t I = 0; I < Blocks.size(); ++I) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(Blocks[I]) % 8, 0u) << I;
    std::memset(Blocks[I], int(I & 0x7F), Pool.BlockSize());
  }
  for (size_t I = 0; I < Blocks.size(); ++I)
    ASSERT_EQ(static_cast<unsigned char*>(Blocks[I])[Pool.BlockSize() - 1], I & 0x7F) << I;

  // A freed block is the next one given.
  Pool.Release(Blocks[5]);
  EXPECT_EQ(Pool.Allocate(), Blocks[5]);

  // Everything back: the slabs stay, empty, for the next document.
  for (void* Block : Blocks) Pool.Release(Block);
  EXPECT_EQ(Pool.SlabCount(), 4u);
  EXPECT_EQ(Pool.EmptySlabCount(), 4u);
  // An item made and freed over and over keeps to one slab.
  for (int I = 0; I < 1000; ++I) Pool.Release(Pool.Allocate());
  EXPECT_EQ(Pool.SlabCount(), 4u);

  // The next document of that size takes the same memory, a kept slab's blocks in order.
  std::vector<void*> Again;
  for (size_t I = 0; I < Blocks.size(); ++I) Again.push_back(Pool.Allocate());
  EXPECT_EQ(Pool.SlabCount(), 4u);
  EXPECT_EQ(Pool.EmptySlabCount(), 0u);
  for (size_t I = 1; I < PerSlab; ++I)
    ASSERT_EQ(static_cast<char*>(Again[I]) - static_cast<char*>(Again[I - 1]),
              ptrdiff_t(Pool.BlockSize())) << I;
  for (void* Block : Again) Pool.Release(Block);
}

TEST(ItemPool, KeepsABoundedNumberOfEmptySlabs) {
  TItemPool Pool(1000);
  void* First = Pool.Allocate();
  if (Pool.SlabCount() == 0) {
    Pool.Release(First);
    GTEST_SKIP() << "sanitizer builds take blocks from the heap";
  }
  std::vector<void*> Blocks{First};
  const size_t PerSlab = (size_t(2) << 20) / Pool.BlockSize() - 1;
  const size_t Slabs = TItemPool::SpareSlabs + 3;
  while (Blocks.size() < Slabs * PerSlab) Blocks.push_back(Pool.Allocate());
  EXPECT_EQ(Pool.SlabCount(), Slabs);
  for (void* Block : Blocks) Pool.Release(Block);
  EXPECT_EQ(Pool.SlabCount(), TItemPool::SpareSlabs);
  EXPECT_EQ(Pool.EmptySlabCount(), TItemPool::SpareSlabs);
}

}  // namespace
