// zlib and bzip2 blocks: what the standard tools unpack, and the unpackers' limits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/mvc/BlockCoders.h"
#include "tests/support/TestSupport.h"

namespace {

// Repeats one sentence and cuts it to exactly Size bytes, so the data packs well.
std::vector<uint8_t> Text(size_t Size) {
  std::string S;
  while (S.size() < Size)
    S += "A paragraph of the document, with a table and a picture. ";
  S.resize(Size);
  return {S.begin(), S.end()};
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> Noise(size_t Size) {
  std::mt19937 Random(1);
  std::vector<uint8_t> Data(Size);
  for (auto& B : Data)
    B = uint8_t(Random());
  return Data;
}

std::string AsString(const std::vector<uint8_t>& Data) { return {Data.begin(), Data.end()}; }

}  // namespace

// At 300000 bytes the input is much longer than the 32 KiB window, so the window has to slide
// while packing.
TEST(BlockCoders, ZlibBlocksUnpackWithZlibFlate) {
  MVX_REQUIRE_TOOL("zlib-flate");
  const std::vector<uint8_t> Data = Text(300000);
  for (int Level : {1, 5, 9}) {
    SCOPED_TRACE(Level);
    const std::vector<uint8_t> Packed = mvx::ZlibPack(Data.data(), int64_t(Data.size()), Level);
    EXPECT_EQ(Packed[0], 0x78);  // RFC 1950 header, window 32 KiB
    const auto Result = mvx::test::RunTool({"zlib-flate", "-uncompress"}, AsString(Packed));
    // Stops the test when the tool fails, as its output would then say nothing about the data.
    ASSERT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Output, AsString(Data));
  }
}

// The size digit counts units of 100000 bytes: with 2 the 300000 bytes need more than one block,
// with 6 and 9 they fit in one.
TEST(BlockCoders, Bzip2BlocksUnpackWithBzip2) {
  MVX_REQUIRE_TOOL("bzip2");
  const std::vector<uint8_t> Data = Text(300000);
  for (int Size : {2, 6, 9}) {
    SCOPED_TRACE(Size);
    const std::vector<uint8_t> Packed = mvx::Bzip2Pack(Data.data(), int64_t(Data.size()), Size);
    EXPECT_EQ(Packed[3], uint8_t('0' + Size));  // "BZh" and the block size
    const auto Result = mvx::test::RunTool({"bzip2", "-dc"}, AsString(Packed));
    ASSERT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Output, AsString(Data));
  }
}

// Packs and unpacks with the project's own functions, passing the exact unpacked size. Out is
// reused, so each call has to replace what the last one left.
TEST(BlockCoders, UnpackToTheStatedSize) {
  const std::vector<uint8_t> Zeros(524288, 0);
  std::vector<uint8_t> Out;
  const std::vector<uint8_t> Z = mvx::ZlibPack(Zeros.data(), int64_t(Zeros.size()), 1);
  mvx::ZlibUnpack(Z.data(), int64_t(Z.size()), 524288, false, Out);
  EXPECT_EQ(Out, Zeros);
  const std::vector<uint8_t> B = mvx::Bzip2Pack(Zeros.data(), int64_t(Zeros.size()), 2);
  mvx::Bzip2Unpack(B.data(), int64_t(B.size()), 524288, false, Out);
  EXPECT_EQ(Out, Zeros);
  // Data that does not shrink still packs (the output grows in 256-byte steps).
  const std::vector<uint8_t> Random = Noise(100000);
  const std::vector<uint8_t> RZ = mvx::ZlibPack(Random.data(), int64_t(Random.size()), 9);
  // Makes sure that the noise really took the path where the output is larger than the input.
  EXPECT_GT(RZ.size(), Random.size());
  mvx::ZlibUnpack(RZ.data(), int64_t(RZ.size()), int64_t(Random.size()), false, Out);
  EXPECT_EQ(Out, Random);
}

TEST(BlockCoders, DamagedStreamsFailAndNeverGrowPastTheStatedSize) {
  const std::vector<uint8_t> Data = Text(200000);
  const std::vector<uint8_t> Z = mvx::ZlibPack(Data.data(), int64_t(Data.size()), 5);
  const std::vector<uint8_t> B = mvx::Bzip2Pack(Data.data(), int64_t(Data.size()), 9);
  std::vector<uint8_t> Out;
  // The cuts leave nothing, the two header bytes, half the stream, and all but the last byte. The
  // last cut falls in the checksum that ends a zlib stream, so a missing trailer must be an error
  // too.
  for (size_t Cut : {size_t(0), size_t(2), Z.size() / 2, Z.size() - 1}) {
    SCOPED_TRACE(Cut);
    EXPECT_THROW(mvx::ZlibUnpack(Z.data(), int64_t(Cut), int64_t(Data.size()), false, Out),
                 EDecompressionError);
  }
  // Three bytes are just "BZh", without the block size digit. Cutting the last byte damages the
  // checksum at the end of the stream.
  for (size_t Cut : {size_t(0), size_t(3), B.size() / 2, B.size() - 1}) {
    SCOPED_TRACE(Cut);
    EXPECT_THROW(mvx::Bzip2Unpack(B.data(), int64_t(Cut), int64_t(Data.size()), false, Out),
                 EBZDecompressionError);
  }
  // A stream holding more than the block says is refused at the stated size.
  EXPECT_THROW(mvx::ZlibUnpack(Z.data(), int64_t(Z.size()), 1000, false, Out),
               EDecompressionError);
  EXPECT_THROW(mvx::Bzip2Unpack(B.data(), int64_t(B.size()), 1000, false, Out),
               EBZDecompressionError);
  // Kept partial output never exceeds the stated size.
  try {
    // The stream holds 200000 bytes but 1000 are stated; passing true asks for what was unpacked
    // before the error to stay in Out.
    mvx::ZlibUnpack(Z.data(), int64_t(Z.size()), 1000, true, Out);
  } catch (const EDecompressionError& E) {
    EXPECT_EQ(E.Message(), "error");
    EXPECT_LE(Out.size(), 1001u);
  }
  try {
    mvx::Bzip2Unpack(B.data(), int64_t(B.size() / 2), int64_t(Data.size()), false, Out);
  } catch (const EBZDecompressionError& E) {
    // rfind with position 0 looks at the start of the text alone, so this tests for the prefix
    // "error " and leaves the rest open.
    EXPECT_EQ(E.Message().rfind("error ", 0), 0u);
  }
}
