#include "formats/mvc/BlockCoders.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace mvx {
namespace {

// Output capacity of the packers: n + n / 10 + 12 rounded up to 256 bytes; it grows by 256
// bytes each time the coder stops short of the stream's end.
size_t PackCapacity(int64_t Count) { return size_t((Count + Count / 10 + 267) & ~int64_t(255)); }

// The unpackers' limit: the stated size, or 2 GiB (a container's largest) with no estimate.
// One byte more than that is offered to the library, so that a stream of exactly the stated
// size can show its end while a longer one is caught.
int64_t UnpackLimit(int64_t Estimate) { return Estimate > 0 ? Estimate : int64_t(INT32_MAX); }

int64_t UnpackStep(int64_t Count) { return ((Count + 255) & ~int64_t(255)) + 256; }

// Feeds at most 1 GiB per call (the libraries count in 32 bits).
unsigned Chunk(int64_t Bytes) { return unsigned(std::min<int64_t>(Bytes, int64_t(1) << 30)); }

// bzip2 takes its work arrays (about 8 MiB at block size 9) afresh for every block it packs or
// unpacks. The arrays this thread gave back last are kept and handed out again for a block
// that asks for the same sizes, instead of mapping and faulting in new memory each time.
class TBzipWorkMemory {
public:
  static void Attach(bz_stream& B) {
    B.bzalloc = &Take;
    B.bzfree = &Give;
    B.opaque = nullptr;
  }

private:
  struct TBlock {
    void* Memory;
    size_t Bytes;
  };
  // A packer and an unpacker hold four arrays between them.
  static constexpr size_t KeptMost = 4;

  ~TBzipWorkMemory() {
    for (const TBlock& Block : FKept)
      std::free(Block.Memory);
  }
  static TBzipWorkMemory& Instance() {
    thread_local TBzipWorkMemory Memory;
    return Memory;
  }
  static void* Take(void*, int Items, int Size) {
    TBzipWorkMemory& Self = Instance();
    const size_t Bytes = size_t(std::max(Items, 0)) * size_t(std::max(Size, 0));
    void* Memory = nullptr;
    for (size_t I = 0; I < Self.FKept.size(); ++I)
      if (Self.FKept[I].Bytes == Bytes) {
        Memory = Self.FKept[I].Memory;
        Self.FKept.erase(Self.FKept.begin() + std::ptrdiff_t(I));
        break;
      }
    if (!Memory)
      Memory = std::malloc(std::max<size_t>(Bytes, 1));
    if (Memory)
      Self.FLent.push_back({Memory, Bytes});
    return Memory;
  }
  static void Give(void*, void* Memory) {
    TBzipWorkMemory& Self = Instance();
    for (size_t I = 0; I < Self.FLent.size(); ++I)
      if (Self.FLent[I].Memory == Memory) {
        Self.FKept.push_back(Self.FLent[I]);
        Self.FLent.erase(Self.FLent.begin() + std::ptrdiff_t(I));
        break;
      }
    while (Self.FKept.size() > KeptMost) {
      std::free(Self.FKept.front().Memory);
      Self.FKept.erase(Self.FKept.begin());
    }
  }

  std::vector<TBlock> FKept, FLent;
};

}  // namespace

std::vector<uint8_t> ZlibPack(const uint8_t* Input, int64_t Count, int Level) {
  z_stream Z{};
  if (deflateInit2(&Z, Level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw ECompressionError("error");
  std::vector<uint8_t> Out(PackCapacity(Count));
  int64_t InDone = 0, OutDone = 0;
  for (;;) {
    Z.next_in = const_cast<Bytef*>(Input + InDone);
    Z.avail_in = Chunk(Count - InDone);
    Z.next_out = Out.data() + OutDone;
    Z.avail_out = Chunk(int64_t(Out.size()) - OutDone);
    const unsigned In0 = Z.avail_in, Out0 = Z.avail_out;
    const int Flush = InDone + In0 >= Count ? Z_FINISH : Z_NO_FLUSH;
    const int Result = deflate(&Z, Flush);
    InDone += In0 - Z.avail_in;
    OutDone += Out0 - Z.avail_out;
    if (Result == Z_STREAM_END)
      break;
    if (Result < 0 && Result != Z_BUF_ERROR) {
      deflateEnd(&Z);
      throw ECompressionError("error");
    }
    if (OutDone == int64_t(Out.size()))
      Out.resize(Out.size() + 256);
  }
  deflateEnd(&Z);
  Out.resize(size_t(OutDone));
  return Out;
}

std::vector<uint8_t> Bzip2Pack(const uint8_t* Input, int64_t Count, int BlockSize100k) {
  bz_stream B{};
  TBzipWorkMemory::Attach(B);
  int Result = BZ2_bzCompressInit(&B, BlockSize100k, 0, 0);
  if (Result != BZ_OK)
    throw EBZCompressionError("error " + std::to_string(Result));
  std::vector<uint8_t> Out(PackCapacity(Count));
  int64_t InDone = 0, OutDone = 0;
  for (;;) {
    B.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(Input + InDone));
    B.avail_in = Chunk(Count - InDone);
    B.next_out = reinterpret_cast<char*>(Out.data() + OutDone);
    B.avail_out = Chunk(int64_t(Out.size()) - OutDone);
    const unsigned In0 = B.avail_in, Out0 = B.avail_out;
    const int Action = InDone + In0 >= Count ? BZ_FINISH : BZ_RUN;
    Result = BZ2_bzCompress(&B, Action);
    InDone += In0 - B.avail_in;
    OutDone += Out0 - B.avail_out;
    if (Result == BZ_STREAM_END)
      break;
    if (Result < 0) {
      BZ2_bzCompressEnd(&B);
      throw EBZCompressionError("error " + std::to_string(Result));
    }
    if (OutDone == int64_t(Out.size()))
      Out.resize(Out.size() + 256);
  }
  BZ2_bzCompressEnd(&B);
  Out.resize(size_t(OutDone));
  return Out;
}

void ZlibUnpack(const uint8_t* Input, int64_t Count, int64_t Estimate, bool KeepPartial,
                std::vector<uint8_t>& Output) {
  const int64_t Limit = UnpackLimit(Estimate);
  const int64_t Step = UnpackStep(Count);
  Output.assign(size_t(std::min(Limit, Estimate > 0 ? Estimate : Step) + 1), 0);
  z_stream Z{};
  int64_t InDone = 0, OutDone = 0;
  auto Fail = [&] {
    inflateEnd(&Z);
    Output.resize(KeepPartial ? size_t(OutDone) : 0);
    throw EDecompressionError("error");
  };
  if (inflateInit2(&Z, 15) != Z_OK)
    throw EDecompressionError("error");
  for (;;) {
    if (OutDone == int64_t(Output.size())) {
      if (OutDone > Limit)
        Fail();  // the stream holds more than the block says
      Output.resize(size_t(std::min(Limit + 1, OutDone + Step)));
    }
    Z.next_in = const_cast<Bytef*>(Input + InDone);
    Z.avail_in = Chunk(Count - InDone);
    Z.next_out = Output.data() + OutDone;
    Z.avail_out = Chunk(int64_t(Output.size()) - OutDone);
    const unsigned In0 = Z.avail_in, Out0 = Z.avail_out;
    const int Result = inflate(&Z, Z_NO_FLUSH);
    InDone += In0 - Z.avail_in;
    OutDone += Out0 - Z.avail_out;
    if (Result == Z_STREAM_END)
      break;
    const bool Progress = In0 != Z.avail_in || Out0 != Z.avail_out;
    if ((Result < 0 && Result != Z_BUF_ERROR) || !Progress || Result == Z_NEED_DICT)
      Fail();
    if (InDone == Count && Z.avail_out > 0)
      Fail();  // the input ended inside the stream
  }
  inflateEnd(&Z);
  if (OutDone > Limit)
    Fail();
  Output.resize(size_t(OutDone));
}

void Bzip2Unpack(const uint8_t* Input, int64_t Count, int64_t Estimate, bool KeepPartial,
                 std::vector<uint8_t>& Output) {
  const int64_t Limit = UnpackLimit(Estimate);
  const int64_t Step = UnpackStep(Count);
  Output.assign(size_t(std::min(Limit, Estimate > 0 ? Estimate : Step) + 1), 0);
  bz_stream B{};
  TBzipWorkMemory::Attach(B);
  int64_t InDone = 0, OutDone = 0;
  int Result = BZ2_bzDecompressInit(&B, 0, 0);
  if (Result != BZ_OK)
    throw EBZDecompressionError("error " + std::to_string(Result));
  auto Fail = [&](int Code) {
    BZ2_bzDecompressEnd(&B);
    Output.resize(KeepPartial ? size_t(OutDone) : 0);
    throw EBZDecompressionError("error " + std::to_string(Code));
  };
  for (;;) {
    if (OutDone == int64_t(Output.size())) {
      if (OutDone > Limit)
        Fail(BZ_OUTBUFF_FULL);  // the stream holds more than the block says
      Output.resize(size_t(std::min(Limit + 1, OutDone + Step)));
    }
    B.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(Input + InDone));
    B.avail_in = Chunk(Count - InDone);
    B.next_out = reinterpret_cast<char*>(Output.data() + OutDone);
    B.avail_out = Chunk(int64_t(Output.size()) - OutDone);
    const unsigned In0 = B.avail_in, Out0 = B.avail_out;
    Result = BZ2_bzDecompress(&B);
    InDone += In0 - B.avail_in;
    OutDone += Out0 - B.avail_out;
    if (Result == BZ_STREAM_END)
      break;
    if (Result < 0)
      Fail(Result);
    const bool Progress = In0 != B.avail_in || Out0 != B.avail_out;
    if (!Progress || (InDone == Count && B.avail_out > 0))
      Fail(BZ_UNEXPECTED_EOF);  // the input ended inside the stream
  }
  if (OutDone > Limit)
    Fail(BZ_OUTBUFF_FULL);
  BZ2_bzDecompressEnd(&B);
  Output.resize(size_t(OutDone));
}

}  // namespace mvx
