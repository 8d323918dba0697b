// TMVMemoryStream: the in-memory stream every native-format, RTF and clipboard transfer goes
// through. Its block is a whole number of 256 KB steps, and setting the size to the data length
// trims it.
#pragma once

#include <cstdint>

#include "platform/Stream.h"

// One contiguous block owned by the stream. Sizes, positions and capacities are 64-bit
// (the whole capacity arithmetic is, so nothing wraps near 2 GiB). When the block cannot grow,
// EStreamError "Out of memory while expanding memory stream" is raised and size, position and
// block stay as they were.
class TMVMemoryStream : public TMemoryStream {
public:
  static constexpr int64_t MemoryDelta = 0x40000;  // 262,144 bytes
  // Blocks from this size up are mapped on their own (see ResizeBlock).
  static constexpr int64_t MapThreshold = 32 * MemoryDelta;  // 8 MB

  TMVMemoryStream() = default;
  ~TMVMemoryStream() override;

  // Capacity 0 (block freed), size 0, position 0.
  void Clear() override;
  // A write past the capacity grows the block to at least twice its capacity (in whole
  // MemoryDelta steps), so that a stream written in small pieces moves its bytes a few times
  // rather than once every 256 KB. Setting the size takes the size asked for, rounded up to a
  // step, as before.
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Sets the capacity to Bytes, or to the size when that is more, rounded up to a MemoryDelta
  // step; size, position and contents stay. A writer that knows much more is coming grows the
  // block in a few large steps instead of many small ones, and gives back what it did not use.
  void SetCapacityFor(int64_t Bytes);

protected:
  void* Realloc(int64_t& NewCapacity) final { return ReallocCapacity(NewCapacity); }
  // Given the requested capacity by reference: a request above 0 that differs from the size is
  // rounded up to a multiple of MemoryDelta (a request equal to the size is taken exactly); a
  // request equal to the capacity keeps the block; 0 frees it. Returns the block to use.
  virtual void* ReallocCapacity(int64_t& NewCapacity);
  // The heap primitives behind ReallocCapacity: ResizeBlock returns the moved or new block, or
  // nullptr when there is no memory for it. A descendant that replaces them must call Clear()
  // in its own destructor, while its overrides still exist.
  // Blocks of MapThreshold bytes and more are mapped from the system on their own, on 2 MB
  // boundaries and marked for huge pages, and grow by moving their pages rather than copying
  // them; smaller ones come from the heap.
  virtual void* ResizeBlock(void* Block, int64_t Bytes);
  virtual void FreeBlock(void* Block);

private:
  int64_t FMappedBytes = 0;  // the length of the mapped block, 0 when the block is on the heap
};
