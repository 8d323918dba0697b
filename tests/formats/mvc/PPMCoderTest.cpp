// The PPM coder's memory arena and block coder: the arena's accounting (which decides where the
// model restarts), the header word, and round trips through every path of the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/mvc/PPMArena.h"
#include "formats/mvc/PPMCoder.h"
#include "tests/support/TestSupport.h"

using namespace mvx::ppm;

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& Data, uint32_t Order, uint32_t SizeMB) {
  std::vector<uint8_t> Out;
  EXPECT_GT(PackPPM(Data.data(), int64_t(Data.size()), Out, Order, SizeMB), 0);
  return Out;
}

// Unpacks with room for exactly Expected bytes; an empty result with Ok false means refused.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& Block, int64_t Expected, bool& Ok) {
  std::vector<uint8_t> Out(size_t(Expected) + 1);
  const int64_t Count = UnpackPPM(Block.data(), int64_t(Block.size()), Out.data(), Expected);
  Ok = Count > 0 || Expected == 0;
  Out.resize(size_t(Count));
  return Out;
}

std::vector<uint8_t> TextOf(size_t Size) {
  // Document-like text: words from a small vocabulary, sentences and paragraphs.
  static const char* const Words[] = {"the", "document", "table", "of", "contents", "page",
                                      "style", "paragraph", "and", "a", "font", "margin",
                                      "header", "picture", "is", "with", "to", "in", "text"};
  std::mt19937 Random(7);
  std::string Text;
  while (Text.size() < Size) {
    Text += Words[Random() % 19];
    Text += (Random() % 12 == 0) ? ".\r\n" : " ";
  }
  Text.resize(Size);
  return {Text.begin(), Text.end()};
}

std::vector<uint8_t> RandomOf(size_t Size) {
  std::mt19937 Random(11);
  std::vector<uint8_t> Data(Size);
  for (auto& Byte : Data)
    Byte = uint8_t(Random());
  return Data;
}

}  // namespace

TEST(PPMArena, StartsWithMarksAndFirstContextInPlace) {
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(1));
  EXPECT_EQ(Arena.HighMark(), 1048572u);
  EXPECT_EQ(Arena.LowMark(), 196608u);
  EXPECT_EQ(TPPMArena::OffsetOf(Arena.TakeContextUnit()), 1048560u);
  EXPECT_TRUE(Arena.ReserveHeld());
}

// An arena taken again is as a fresh one, whatever size it had and however much of it the
// last model used from both ends.
TEST(PPMArena, RenewedArenaReadsAsFresh) {
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(2));
  for (int Round = 0; Round < 3; ++Round) {
    // Fill from both ends, restart as the model does, fill again from the low end only.
    for (int I = 0; I < 2000; ++I) {
      std::memset(Arena.At(Arena.TakeUnits(12)), 0xA5, 12 * UnitSize);
      std::memset(Arena.At(Arena.TakeContextUnit()), 0x5A, UnitSize);
    }
    Arena.ResetArena();
    for (int I = 0; I < 100; ++I)
      std::memset(Arena.At(Arena.TakeUnits(128)), 0x77, 128 * UnitSize);
    const uint32_t SizeMB = Round == 1 ? 1 : 2;  // smaller, then back to the full size
    ASSERT_TRUE(Arena.RenewArena(SizeMB));
    EXPECT_EQ(Arena.Size(), SizeMB * 1048576u);
    EXPECT_EQ(Arena.LowMark(), 196608u);
    EXPECT_EQ(Arena.HighMark(), SizeMB * 1048576u - SizeMB * 1048576u % UnitSize);
    const uint8_t* Memory = Arena.At(0);
    size_t Dirty = 0;
    for (size_t I = 0; I < size_t(2 * 1048576) + UnitSize; ++I)
      Dirty += Memory[I] != 0;
    EXPECT_EQ(Dirty, 0u) << "round " << Round;
  }
}

TEST(PPMArena, RequestsAreRoundedUpToTheirClass) {
  EXPECT_EQ(ClassUnits[ClassOf(5)], 6);
  EXPECT_EQ(ClassUnits[ClassOf(29)], 32);
  EXPECT_EQ(ClassOf(128), 37);
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(1));
  EXPECT_EQ(TPPMArena::OffsetOf(Arena.TakeUnits(5)), 196608u);
  EXPECT_EQ(TPPMArena::OffsetOf(Arena.TakeUnits(29)), 196608u + 6 * 12);
  EXPECT_EQ(Arena.LowMark(), 196608u + 38 * 12);
}

TEST(PPMArena, FreedBlocksAreReusedLastInFirstOut) {
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(1));
  const TRef First = Arena.TakeUnits(3);
  const TRef Second = Arena.TakeUnits(3);
  Arena.ReturnBlock(First, 3);
  Arena.ReturnBlock(Second, 3);
  EXPECT_EQ(Arena.TakeUnits(3), Second);
  EXPECT_EQ(Arena.TakeUnits(3), First);
}

TEST(PPMArena, ReserveIsReleasedOnceAndSplit) {
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(1));
  // Use up the room between the marks with 128-unit blocks.
  TRef Block = 0;
  while ((Block = Arena.TakeUnits(128)) != 0) {
  }
  // That request met the exhausted marks: the reserve went to list 37 and was not retried.
  EXPECT_FALSE(Arena.ReserveHeld());
  EXPECT_EQ(Arena.FreeCount(37), 128u);
  // Contexts take the rest of the room between the marks.
  while (Arena.HighMark() != Arena.LowMark())
    Arena.TakeContextUnit();
  EXPECT_EQ(Arena.FreeCount(37), 128u);
  // A 6-unit request splits the highest reserve block: 120 units and 2 units go back.
  const TRef Six = Arena.TakeUnits(6);
  EXPECT_EQ(TPPMArena::OffsetOf(Six), 127u * 128 * 12);
  EXPECT_EQ(Arena.FreeCount(37), 127u);
  EXPECT_EQ(Arena.FreeCount(ClassOf(120)), 1u);
  EXPECT_EQ(Arena.FreeCount(ClassOf(2)), 1u);
  // The 120 units follow the result; the 2 units lie behind them.
  EXPECT_EQ(TPPMArena::OffsetOf(Arena.TakeUnits(120)), 127u * 128 * 12 + 6 * 12);
  EXPECT_EQ(TPPMArena::OffsetOf(Arena.TakeUnits(2)), 127u * 128 * 12 + 126 * 12);
  // Up to 124 units are served by splitting; 128 are not, once list 37 is the only source.
  EXPECT_NE(Arena.TakeUnits(124), 0u);
  EXPECT_EQ(Arena.FreeCount(ClassOf(4)), 1u);
  Arena.ResetArena();
  EXPECT_TRUE(Arena.ReserveHeld());
  EXPECT_EQ(Arena.FreeCount(37), 0u);
}

TEST(PPMArena, GrowAndShrinkMoveOnlyAcrossClasses) {
  TPPMArena Arena;
  ASSERT_TRUE(Arena.StartArena(1));
  const TRef Block = Arena.TakeUnits(4);
  Arena.At(Block)[0] = 0x5A;
  EXPECT_EQ(Arena.GrowBlock(Block, 5), Block);  // 5 and 6 units share a class
  const TRef Grown = Arena.GrowBlock(Block, 4);
  ASSERT_NE(Grown, Block);
  EXPECT_EQ(Arena.At(Grown)[0], 0x5A);
  EXPECT_EQ(Arena.FreeCount(ClassOf(4)), 1u);
  // The 4-unit list has a block: shrinking copies into it.
  EXPECT_EQ(Arena.ShrinkBlock(Grown, 6, 4), Block);
  EXPECT_EQ(Arena.At(Block)[0], 0x5A);
  // No 1-unit block is free: the block stays and its tail is split off.
  EXPECT_EQ(Arena.ShrinkBlock(Block, 4, 1), Block);
  EXPECT_EQ(Arena.FreeCount(ClassOf(3)), 1u);
}

TEST(PPMCoder, HeaderWordsOfTheContainerTypes) {
  EXPECT_EQ(HeaderWord(5, 25), 0x6184u);
  EXPECT_EQ(HeaderWord(13, 100), 0x663Cu);
  EXPECT_EQ(HeaderWord(2, 10), 0x6091u);
}

TEST(PPMCoder, OneByteBlock) {
  const std::vector<uint8_t> Block = Pack({0x41}, 5, 25);
  ASSERT_GE(Block.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(Block.begin(), Block.begin() + 4),
            (std::vector<uint8_t>{0x84, 0x61, 0x00, 0x00}));
  // Regression pin of the whole block as this coder produces it.
  EXPECT_EQ(Block, (std::vector<uint8_t>{0x84, 0x61, 0x00, 0x00, 0xA5, 0x2F, 0x16, 0x36, 0x00,
                                         0x00}));
  bool Ok = false;
  EXPECT_EQ(Unpack(Block, 1, Ok), std::vector<uint8_t>{0x41});
  EXPECT_TRUE(Ok);
}

TEST(PPMCoder, RefusesBadHeaderWords) {
  const std::vector<uint8_t> Good = Pack({1, 2, 3}, 5, 25);
  struct Case {
    const char* Name;
    size_t Offset;
    uint8_t Value;
  };
  const Case Cases[] = {
      {"third byte set", 2, 0x01}, {"fourth byte set", 3, 0x80},
      {"bits 12-15 not 6", 1, 0x71}, {"order 1", 0, 0x80}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Bad = Good;
    Bad[C.Offset] = C.Value;
    bool Ok = true;
    EXPECT_TRUE(Unpack(Bad, 3, Ok).empty());
    EXPECT_FALSE(Ok);
  }
  bool Ok = true;
  EXPECT_TRUE(Unpack({0x84, 0x61}, 3, Ok).empty());
  EXPECT_FALSE(Ok);
}

TEST(PPMCoder, RoundTrips) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    uint32_t Order;
    uint32_t SizeMB;
  };
  const Case Cases[] = {
      {"empty", {}, 5, 25},
      {"text, type 3", TextOf(100000), 5, 25},
      {"text, type 6", TextOf(100000), 2, 10},
      {"text, type 4", TextOf(50000), 13, 100},
      {"random", RandomOf(50000), 5, 25},
      {"one byte repeated 1 MiB", std::vector<uint8_t>(1048576, 0x20), 5, 25},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<uint8_t> Block = Pack(C.Data, C.Order, C.SizeMB);
    bool Ok = false;
    EXPECT_EQ(Unpack(Block, int64_t(C.Data.size()), Ok), C.Data);
    EXPECT_TRUE(Ok);
  }
}

TEST(PPMCoder, RoundTripsAcrossModelRestarts) {
  // Far more model than 1 MiB holds: the model restarts within the block, and the decoder
  // must restart at exactly the same symbols.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    uint32_t Order;
  };
  const Case Cases[] = {{"text", TextOf(400000), 16}, {"random", RandomOf(150000), 8}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Block;
    TPPMStatistics Statistics;
    ASSERT_GT(PackPPM(C.Data.data(), int64_t(C.Data.size()), Block, C.Order, 1, &Statistics), 0);
    EXPECT_GE(Statistics.Restarts, 2u);
    bool Ok = false;
    EXPECT_EQ(Unpack(Block, int64_t(C.Data.size()), Ok), C.Data);
  }
}

// Blocks share one arena per thread: a block codes to the same bytes after blocks of other
// orders and arena sizes, restarts included, as it does first.
TEST(PPMCoder, ABlockCodesAlikeWhateverWasCodedBefore) {
  const std::vector<uint8_t> Data = TextOf(50000);
  const std::vector<uint8_t> First = Pack(Data, 5, 1);
  Pack(RandomOf(100000), 8, 1);
  Pack(TextOf(20000), 13, 3);
  EXPECT_EQ(Pack(Data, 5, 1), First);
  bool Ok = false;
  EXPECT_EQ(Unpack(First, int64_t(Data.size()), Ok), Data);
}

TEST(PPMCoder, MaskStampWrapsAndTheMaskIsCleared) {
  // Text escapes often: 255 masked-context hits wrap the stamp many times in 100 KB.
  const std::vector<uint8_t> Data = TextOf(100000);
  std::vector<uint8_t> Block;
  TPPMStatistics Statistics;
  ASSERT_GT(PackPPM(Data.data(), int64_t(Data.size()), Block, 5, 25, &Statistics), 0);
  EXPECT_EQ(Statistics.Restarts, 0u);
  EXPECT_GE(Statistics.MaskClears, 2u);
  bool Ok = false;
  EXPECT_EQ(Unpack(Block, int64_t(Data.size()), Ok), Data);
}

TEST(PPMCoder, CompressesTextAndRunsWell) {
  const std::vector<uint8_t> Text = TextOf(200000);
  EXPECT_LT(Pack(Text, 5, 25).size(), Text.size() / 4);
  EXPECT_LT(Pack(std::vector<uint8_t>(1048576, 7), 5, 25).size(), 1000u);
}

TEST(PPMCoder, OutputBeyondTheExpectedSizeFails) {
  const std::vector<uint8_t> Data = TextOf(1000);
  bool Ok = true;
  EXPECT_TRUE(Unpack(Pack(Data, 5, 25), 999, Ok).empty());
  EXPECT_FALSE(Ok);
}

TEST(PPMCoder, TruncatedOrDamagedBlocksNeverReadPastTheirEnd) {
  const std::vector<uint8_t> Data = TextOf(20000);
  const std::vector<uint8_t> Block = Pack(Data, 5, 25);
  for (size_t Cut : {size_t(4), size_t(5), Block.size() / 2, Block.size() - 1}) {
    SCOPED_TRACE(Cut);
    // A copy of exactly Cut bytes, so that the sanitizer sees any read beyond it. The last
    // flushed byte may be redundant; cutting into the coded data loses symbols.
    const std::vector<uint8_t> Short(Block.begin(), Block.begin() + long(Cut));
    bool Ok = false;
    const std::vector<uint8_t> Result = Unpack(Short, int64_t(Data.size()), Ok);
    if (Cut <= Block.size() / 2) {
      EXPECT_NE(Result, Data);
    }
  }
  std::vector<uint8_t> Damaged = Block;
  Damaged[Damaged.size() / 3] ^= 0x10;
  bool Ok = false;
  EXPECT_NE(Unpack(Damaged, int64_t(Data.size()), Ok), Data);
}

// The command-line tool beside the test program gives the same blocks as the library, so that a
// separately written model can be compared with it.
TEST(PPMTool, PacksAndUnpacksLikeTheLibrary) {
  const std::string Tool =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mvc_ppm_tool").string();
  if (!std::filesystem::exists(Tool))
    GTEST_SKIP() << "mvc_ppm_tool is not built; check skipped";
  const std::vector<uint8_t> Data = TextOf(5000);
  const std::string Input(Data.begin(), Data.end());
  const std::pair<const char*, std::vector<uint8_t>> Types[] = {
      {"3", Pack(Data, 5, 25)}, {"4", Pack(Data, 13, 100)}, {"6", Pack(Data, 2, 10)}};
  for (const auto& [Type, Block] : Types) {
    SCOPED_TRACE(Type);
    const auto Packed = mvx::test::RunTool({Tool, "--type", Type}, Input);
    ASSERT_EQ(Packed.ExitCode, 0);
    EXPECT_EQ(Packed.Output, std::string(Block.begin(), Block.end()));
    const auto Unpacked = mvx::test::RunTool({Tool, "-d", "--size", "5000"}, Packed.Output);
    ASSERT_EQ(Unpacked.ExitCode, 0);
    EXPECT_EQ(Unpacked.Output, Input);
  }
  EXPECT_EQ(mvx::test::RunTool({Tool, "--order", "8", "--memory", "3"}, Input).Output.substr(0, 4),
            std::string("\x27\x60\x00\x00", 4));
  EXPECT_EQ(mvx::test::RunTool({Tool, "-d", "--size", "10"}, std::string(Types[0].second.begin(), Types[0].second.end())).ExitCode, 1);
}

// Stored blocks in tests/data/mvc/ppm pin the block format: each NAME.typeT.ppm (or
// NAME.orderO-Mmb.ppm) is NAME.bin packed with those settings. Any change to the model that
// alters them breaks every stored document.
TEST(PPMCoder, ReproducesStoredBlocks) {
  struct Case {
    const char* Block;
    const char* Input;
    uint32_t Order;
    uint32_t SizeMB;
  };
  const Case Cases[] = {
      {"one-byte.type3.ppm", "one-byte.bin", 5, 25},
      {"one-byte.type4.ppm", "one-byte.bin", 13, 100},
      {"one-byte.type6.ppm", "one-byte.bin", 2, 10},
      {"text-4k.type3.ppm", "text-4k.bin", 5, 25},
      {"text-4k.type4.ppm", "text-4k.bin", 13, 100},
      {"text-4k.type6.ppm", "text-4k.bin", 2, 10},
      {"random-2k.type3.ppm", "random-2k.bin", 5, 25},
      {"random-2k.type4.ppm", "random-2k.bin", 13, 100},
      {"random-2k.type6.ppm", "random-2k.bin", 2, 10},
      {"run-64k.type3.ppm", "run-64k.bin", 5, 25},
      {"run-64k.type4.ppm", "run-64k.bin", 13, 100},
      {"run-64k.type6.ppm", "run-64k.bin", 2, 10},
      {"text-300k.order16-1mb.ppm", "text-300k.bin", 16, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Block);
    const std::string Input = mvx::test::ReadFileBytes(mvx::test::DataPath(std::string("mvc/ppm/") + C.Input));
    const std::string Stored = mvx::test::ReadFileBytes(mvx::test::DataPath(std::string("mvc/ppm/") + C.Block));
    const std::vector<uint8_t> Data(Input.begin(), Input.end());
    std::vector<uint8_t> Block;
    TPPMStatistics Statistics;
    ASSERT_GT(PackPPM(Data.data(), int64_t(Data.size()), Block, C.Order, C.SizeMB, &Statistics), 0);
    EXPECT_EQ(std::string(Block.begin(), Block.end()), Stored);
    if (C.SizeMB == 1) {
      EXPECT_GE(Statistics.Restarts, 1u);
    }
    bool Ok = false;
    EXPECT_EQ(Unpack(std::vector<uint8_t>(Stored.begin(), Stored.end()), int64_t(Data.size()), Ok), Data);
  }
}
