#include "engine/model/MVMemoryStream.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {

// Exposes the capacity and the bytes of a stream to the tests.
class TProbeStream : public TMVMemoryStream {
public:
  using TMVMemoryStream::Capacity;
  void* Block() const { return FMemory; }
};

}  // namespace

TEST(MVMemoryStream, GrowsInWholeQuarterMegabyteStepsAndTrimsToAnExactSize) {
  TProbeStream S;
  for (int I = 0; I < 300000; ++I) {
    const uint8_t Byte = uint8_t(I);
    ASSERT_EQ(S.Write(&Byte, 1), 1);
  }
  EXPECT_EQ(S.Size(), 300000);
  EXPECT_EQ(S.Capacity(), 524288);
  S.SetSize(300000);  // exactly the data length: taken as it is
  EXPECT_EQ(S.Capacity(), 300000);
  EXPECT_EQ(S.Position(), 300000);
  S.SetPosition(299999);
  uint8_t Last = 0;
  S.ReadBuffer(&Last, 1);
  EXPECT_EQ(Last, uint8_t(299999));
  S.SetSize(300001);  // any other size rounds up again
  EXPECT_EQ(S.Capacity(), 524288);
}

namespace {

// Counts the times the block is moved or allocated.
class TCountingStream : public TMVMemoryStream {
public:
  using TMVMemoryStream::Capacity;
  ~TCountingStream() override { Clear(); }
  int Resizes = 0;

protected:
  void* ResizeBlock(void* Block, int64_t Bytes) override {
    ++Resizes;
    return TMVMemoryStream::ResizeBlock(Block, Bytes);
  }
};

}  // namespace

TEST(MVMemoryStream, WritesInSmallPiecesGrowTheBlockByDoubling) {
  // 40 MB in pieces of 4 KB: with a step of its own for every 256 KB the block would move 160
  // times; doubling from the first step moves it 9 times.
  TCountingStream S;
  std::string Piece(4096, '\0');
  const int64_t Total = int64_t(40) << 20;
  for (int64_t Written = 0; Written < Total; Written += int64_t(Piece.size())) {
    Piece[0] = char(Written >> 12);
    ASSERT_EQ(S.Write(Piece.data(), int64_t(Piece.size())), int64_t(Piece.size()));
  }
  EXPECT_EQ(S.Resizes, 9);
  EXPECT_EQ(S.Size(), Total);
  EXPECT_EQ(S.Capacity(), int64_t(64) << 20);
  const auto* Data = static_cast<const char*>(S.Memory());
  for (int64_t At = 0; At < Total; At += 4096)
    ASSERT_EQ(Data[At], char(At >> 12)) << At;
  // The size asked for is still what setting the size gives, rounded to a step.
  S.SetSize(Total + 1);
  EXPECT_EQ(S.Capacity(), Total + TMVMemoryStream::MemoryDelta);
}

TEST(MVMemoryStream, SizeZeroFreesTheBlockAndAWriteAllocatesAFreshStep) {
  TProbeStream S;
  S.WriteString("some bytes");
  EXPECT_EQ(S.Capacity(), 262144);
  S.SetSize(0);
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Block(), nullptr);
  EXPECT_EQ(S.Position(), 0);
  S.WriteString("x");
  EXPECT_EQ(S.Capacity(), 262144);
  EXPECT_EQ(S.Bytes(), "x");
  S.Clear();
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Size(), 0);
}

TEST(MVMemoryStream, WriteAfterSeekingPastTheEndExtendsToTheWrittenEnd) {
  TProbeStream S;
  S.WriteString("ab");
  EXPECT_EQ(S.Seek(10, soBeginning), 10);  // not clamped
  S.WriteString("cd");
  EXPECT_EQ(S.Size(), 12);
  EXPECT_EQ(S.Bytes().substr(0, 2), "ab");
  EXPECT_EQ(S.Bytes().substr(10), "cd");
  EXPECT_EQ(S.Seek(-1, soEnd), 11);
  EXPECT_EQ(S.Seek(-20, soCurrent), -9);
}

TEST(MVMemoryStream, WritesThatCannotHappenWriteNothing) {
  TProbeStream S;
  char Byte = 'x';
  EXPECT_EQ(S.Write(&Byte, -1), 0);
  S.Seek(-5, soBeginning);
  EXPECT_EQ(S.Write(&Byte, 1), 0);   // negative position
  EXPECT_EQ(S.Write(&Byte, 5), 0);   // position + count is not past 0
  S.Seek(INT64_MAX - 1, soBeginning);
  EXPECT_EQ(S.Write(&Byte, 5), 0);   // the end would leave the 64-bit range
  EXPECT_EQ(S.Size(), 0);
  EXPECT_EQ(S.Capacity(), 0);
  S.SetPosition(0);
  EXPECT_EQ(S.Write(&Byte, 0), 0);
  EXPECT_EQ(S.Read(&Byte, 1), 0);
}

namespace {

// A stream whose heap is address space reserved without backing pages, so that capacities near
// and above 2 GiB can be tested without using the memory. It can also refuse to grow.
class TReservingStream : public TMVMemoryStream {
public:
  using TMVMemoryStream::Capacity;
  ~TReservingStream() override { Clear(); }

  bool RefuseGrowth = false;
  int64_t LastRequest = -1;  // the bytes ResizeBlock was asked for

protected:
  void* ResizeBlock(void* Block, int64_t Bytes) override {
    LastRequest = Bytes;
    if (RefuseGrowth)
      return nullptr;
    void* New = mmap(nullptr, size_t(Bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (New == MAP_FAILED)
      return nullptr;
    if (Block) {
      // Only the data is copied; the tests keep it small at the start of the block.
      std::memcpy(New, Block, size_t(std::min<int64_t>(FSize, 4096)));
      FreeBlock(Block);
    }
    FMapped = Bytes;
    return New;
  }
  void FreeBlock(void* Block) override {
    if (Block)
      munmap(Block, size_t(FMapped));
  }

private:
  int64_t FMapped = 0;
};

}  // namespace

TEST(MVMemoryStream, CapacityArithmeticDoesNotWrapNearTwoGigabytes) {
  TReservingStream S;
  S.WriteString("head");
  // A write whose end passes 2^31: a 32-bit position + count would turn negative and the write
  // would be refused (or the rounding would wrap to a tiny block).
  const int64_t Position = 0x7FFFFFF0;
  S.SetPosition(Position);
  const std::string Tail(32, 'z');
  ASSERT_EQ(S.Write(Tail.data(), int64_t(Tail.size())), 32);
  EXPECT_EQ(S.Size(), Position + 32);
  EXPECT_EQ(S.Capacity(), 0x80040000);  // 2 GiB + 16 rounded up to the next 256 KB step
  EXPECT_EQ(S.Capacity() % TMVMemoryStream::MemoryDelta, 0);
  S.SetPosition(Position);
  char Back[32];
  S.ReadBuffer(Back, 32);
  EXPECT_EQ(std::string(Back, 32), Tail);
  // Requests just under 4 GiB round within 64 bits as well.
  S.SetSize(0xFFFFFFF0);
  EXPECT_EQ(S.Capacity(), 0x100000000);
}

TEST(MVMemoryStream, OutOfMemoryRaisesAndLeavesTheStreamAsItWas) {
  TReservingStream S;
  S.WriteString("kept");
  void* Before = S.Memory();
  S.RefuseGrowth = true;
  S.SetPosition(262144);
  try {
    S.WriteString("more");
    FAIL() << "no exception";
  } catch (const EStreamError& E) {
    EXPECT_EQ(E.Message(), "Out of memory while expanding memory stream");
  }
  EXPECT_EQ(S.LastRequest, 524288);
  EXPECT_EQ(S.Memory(), Before);
  EXPECT_EQ(S.Size(), 4);
  EXPECT_EQ(S.Position(), 262144);
  EXPECT_EQ(S.Capacity(), 262144);
  EXPECT_EQ(S.Bytes(), "kept");
}

TEST(MVMemoryStream, ALargeBlockKeepsItsBytesAsItGrowsShrinksAndGoesBackToTheHeap) {
  TProbeStream S;
  // Written in pieces, so that the block passes from the heap to a mapping and then grows
  // as a mapping several times.
  const int64_t Total = 3 * TMVMemoryStream::MapThreshold + 12345;
  std::string Piece(100000, '\0');
  int64_t Written = 0;
  while (Written < Total) {
    const int64_t Count = std::min<int64_t>(int64_t(Piece.size()), Total - Written);
    for (int64_t I = 0; I < Count; ++I)
      Piece[size_t(I)] = char(uint8_t((Written + I) * 7 + ((Written + I) >> 16)));
    ASSERT_EQ(S.Write(Piece.data(), Count), Count);
    Written += Count;
  }
  auto Check = [&S](int64_t Bytes) {
    const auto* Data = static_cast<const uint8_t*>(S.Block());
    for (int64_t I = 0; I < Bytes; ++I)
      if (Data[I] != uint8_t(I * 7 + (I >> 16))) return I;
    return int64_t(-1);
  };
  EXPECT_EQ(S.Size(), Total);
  EXPECT_GE(S.Capacity(), Total);
  EXPECT_EQ(Check(Total), -1);

  // Trimmed to a length that is not a whole page, then to below the mapping threshold.
  const int64_t Odd = 2 * TMVMemoryStream::MapThreshold + 1001;
  S.SetSize(Odd);
  S.SetSize(Odd);  // now the data length: taken exactly
  EXPECT_EQ(S.Capacity(), Odd);
  EXPECT_EQ(Check(Odd), -1);
  const int64_t Small = TMVMemoryStream::MapThreshold / 2 + 3;
  S.SetSize(Small);
  S.SetSize(Small);
  EXPECT_EQ(S.Capacity(), Small);
  EXPECT_EQ(Check(Small), -1);

  // Grown again past the threshold: the heap bytes come along, and the new tail reads as zeros.
  const int64_t Again = TMVMemoryStream::MapThreshold + 5;
  S.SetSize(Again);
  EXPECT_EQ(Check(Small), -1);
  const auto* Data = static_cast<const uint8_t*>(S.Block());
  int64_t NonZero = -1;
  for (int64_t I = Small; I < Again && NonZero < 0; ++I)
    if (Data[I] != 0) NonZero = I;
  EXPECT_EQ(NonZero, -1);
  S.Clear();
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Block(), nullptr);
}
