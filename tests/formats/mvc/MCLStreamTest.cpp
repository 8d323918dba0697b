// The mvc container: every compression type, protection, reads and writes anywhere, the file
// layout, damaged files, and saving through a temporary file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "formats/mvc/MCLStream.h"
#include "platform/FailureReason.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds containers in memory or in a temporary directory, reads them back whole, patched or cut
// short, and compares the outcome with the original text. Make writes through a TMCLStream and
// returns the raw bytes; Open loads such bytes into a fresh stream. OpenError, ReadError and
// DocumentReason turn a failure into a string, with "" for success. Damage is placed by byte
// offset: a 128-byte header, the extra bytes, then blocks that each begin with a 16-byte header.
// mvx::FailureReason is shared state, which OpenError and DocumentReason clear before they try.
// Document's text depends on size and seed alone, so a failure repeats exactly.
std::string Document(size_t Size, unsigned Seed = 1) {
  static const char* const Words[] = {"\\par ", "text ", "style ", "table ", "cell ", "font ",
                                      "1234 ", "page ", "note ", "\r\n"};
  std::mt19937 Random(Seed);
  std::string Text;
  while (Text.size() < Size)
    Text += Words[Random() % 10];
  Text.resize(Size);
  return Text;
}

// Container bytes made in memory.
std::string Make(const std::string& Content, uint8_t Type, const std::string& Password = {},
                 int32_t Extra = 0) {
  // Stream keeps a pointer to Data, so Data is declared outside the inner block and outlives it.
  // The bytes are taken after the stream is destroyed, so anything it writes while closing is
  // among them.
  TMemoryStream Data;
  {
    TMCLStream Stream(&Data, true, Password, Type, Extra);
    Stream.WriteString(Content);
  }
  return Data.Bytes();
}

// Rewinds first, so the result does not depend on where earlier reads or writes left the position.
// Afterwards the position is at the end, which matters to a caller that goes on writing.
std::string ReadAll(TStream& Stream) {
  Stream.Seek(0, soBeginning);
  std::string Out(size_t(Stream.Size()), '\0');
  Stream.ReadBuffer(Out.data(), int64_t(Out.size()));
  return Out;
}

// The order of the members matters: they are destroyed in reverse, so Stream goes before the Data
// it points to. Open hands the pair out on the heap, which keeps the address of Data fixed.
struct TOpened {
  TMemoryStream Data;
  std::unique_ptr<TMCLStream> Stream;
};

std::unique_ptr<TOpened> Open(const std::string& Bytes, const std::string& Password = {}) {
  auto Opened = std::make_unique<TOpened>();
  Opened->Data.WriteString(Bytes);
  Opened->Data.Seek(0, soBeginning);
  // Type and extra size are passed as 0 whatever the bytes hold: an existing container takes its
  // type from its own header, as EveryTypeRoundTrips checks.
  Opened->Stream = std::make_unique<TMCLStream>(&Opened->Data, false, Password, 0, 0);
  return Opened;
}

// The message of the exception that opening Bytes raises, or "" when it opens.
std::string OpenError(const std::string& Bytes, const std::string& Password = {}) {
  // Without this, a reason left by an earlier case could pass for this one's when the caller looks
  // at mvx::FailureReason after the call.
  mvx::ClearFailureReason();
  try {
    Open(Bytes, Password);
  } catch (const Exception& E) {
    return E.Message();
  }
  return {};
}

// The failure reason of reading Bytes as the container of a document file, or "" when it reads.
std::string DocumentReason(const std::string& Bytes, const std::string& Password = {}) {
  mvx::ClearFailureReason();
  TMemoryStream Data;
  Data.WriteString(Bytes);
  TMemoryStream Content;
  try {
    mvx::UnpackDocumentContainer(Data, Password, Content);
  } catch (const Exception& E) {
    // The fallback text keeps a refusal that recorded no reason apart from success, which returns
    // "", and shows the exception's message in the test output.
    return mvx::FailureReasonOr("no reason for: " + E.Message());
  }
  return {};
}

// Covers both stages, opening and unpacking. The message tells them apart, since it names either
// LoadHeaders or LoadBlock.
std::string ReadError(const std::string& Bytes) {
  try {
    auto Opened = Open(Bytes);
    ReadAll(*Opened->Stream);
  } catch (const Exception& E) {
    return E.Message();
  }
  return {};
}

// Copies the bytes instead of casting the pointer, because a field may lie unaligned, as ExtraSize
// does at byte 23. The value is in the host's byte order, which must be little-endian to match the
// layout, and At + 4 must not pass the end of Bytes.
uint32_t Get32(const std::string& Bytes, size_t At) {
  uint32_t V = 0;
  std::memcpy(&V, Bytes.data() + At, 4);
  return V;
}

void Put32(std::string& Bytes, size_t At, uint32_t V) { std::memcpy(Bytes.data() + At, &V, 4); }

// Structural damage to the header or the block chain gives this one message, so the tests tell
// such cases apart by mvx::FailureReason.
constexpr const char* SInvalidHeader = "TMCLStream.LoadHeaders - invalid header.";

}  // namespace

TEST(MCLStream, EveryTypeRoundTrips) {
  // Spans two blocks of the 512 KiB types and one of the others.
  const std::string Content = Document(700000);
  for (uint8_t Type = 0; Type <= 9; ++Type) {
    SCOPED_TRACE(int(Type));
    const std::string Bytes = Make(Content, Type);
    auto Opened = Open(Bytes);
    EXPECT_EQ(Opened->Stream->CompressionType(), Type);
    EXPECT_EQ(ReadAll(*Opened->Stream), Content);
    if (Type == 0) {
      EXPECT_EQ(Bytes, Content);  // no header: the data itself
      continue;
    }
    EXPECT_EQ(Bytes.substr(0, 4), "AACS");
    EXPECT_EQ(uint8_t(Bytes[20]), Type);
    EXPECT_EQ(Bytes.substr(16, 4), std::string("\x85\xEB\x61\x40", 4));  // 3.53
    EXPECT_EQ(int32_t(Get32(Bytes, 4)), mvx::BlockSizeOfType(Type));
    EXPECT_LT(Bytes.size(), Content.size() / 2);
    EXPECT_EQ(Opened->Stream->BlockCount(), Type == 1 || Type == 6 || Type == 7 ? 2 : 1);
  }
}

// An outside reading of the layout: Python walks the header and the block chain, unpacks each
// block with its own zlib and bz2 modules and checks each stored checksum.
TEST(MCLStream, LayoutReadsWithPythonZlibAndBz2) {
  MVX_REQUIRE_TOOL("python3");
  // Python's crc32 inverts both its start value and its result. Passing 0xFFFFFFFF and inverting
  // the result cancels both, so the stored checksum is a CRC-32 that starts from 0 with no final
  // inversion. It covers the unpacked bytes, not the packed ones. The walk goes by the stored next
  // offset, and a block before the last must be exactly one block size long.
  static const char* const Reader = R"(
import sys, struct, zlib, bz2
data = sys.stdin.buffer.read()
assert data[:4] == b'AACS'
block_size, check_crc, count = struct.unpack_from('<iIi', data, 4)
assert struct.unpack_from('<f', data, 16)[0] == struct.unpack('<f', struct.pack('<f', 3.53))[0]
kind, extra = data[20], struct.unpack_from('<i', data, 23)[0]
offset, out = 128 + extra, b''
for k in range(count):
    packed, unpacked, crc, nxt = struct.unpack_from('<iiIi', data, offset)
    body = data[offset + 16: offset + 16 + packed]
    plain = zlib.decompress(body) if kind in (1, 2, 5) else bz2.decompress(body)
    assert len(plain) == unpacked
    assert (~zlib.crc32(plain, 0xFFFFFFFF)) & 0xFFFFFFFF == crc
    assert k == count - 1 or unpacked == block_size
    out += plain
    offset = nxt
sys.stdout.buffer.write(out)
)";
  const std::string Content = Document(1100000, 4);
  for (uint8_t Type : {1, 2, 5, 7, 8, 9}) {
    SCOPED_TRACE(int(Type));
    // Seven extra bytes put the first block at 135, so a reader that ignored ExtraSize or expected
    // aligned block headers would fail here.
    const auto Result = mvx::test::RunTool({"python3", "-c", Reader}, Make(Content, Type, "", 7));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    EXPECT_EQ(Result.Output, Content);
  }
}

TEST(MCLStream, ThreeMillionBytesMakeThreeBlocks) {
  std::string Content(3000000, '\0');
  // The pattern has 14 characters; taking the index modulo 14 keeps the literal's terminating zero
  // out of the content.
  for (size_t I = 0; I < Content.size(); ++I)
    Content[I] = char("mvx container "[I % 14]);
  auto Opened = Open(Make(Content, 3));
  const TMCLHeadersArray& Headers = Opened->Stream->Headers();
  ASSERT_EQ(Headers.Count(), 3);
  EXPECT_EQ(Headers[0].Header.UnpackedSize, 1048576);
  EXPECT_EQ(Headers[1].Header.UnpackedSize, 1048576);
  // What is left after two full blocks: 3000000 - 2 * 1048576 = 902848.
  EXPECT_EQ(Headers[2].Header.UnpackedSize, 902848);
  // Blocks follow one another: each header lies at the previous NextOffset.
  EXPECT_EQ(Headers[0].Offset, 128);
  EXPECT_EQ(Headers[1].Offset, Headers[0].Offset + 16 + Headers[0].Header.PackedSize);
  EXPECT_EQ(Headers[1].Offset, Headers[0].Header.NextOffset);
  EXPECT_EQ(Opened->Stream->Size(), 3000000);
  EXPECT_EQ(ReadAll(*Opened->Stream), Content);
}

TEST(MCLStream, PasswordProtection) {
  // With no content there is no block to decrypt, so the wrong password below can be recognised
  // from the 128 header bytes alone.
  const std::string Empty = Make("", 3, "secret");
  EXPECT_EQ(Empty.size(), 128u);
  EXPECT_EQ(Get32(Empty, 12), 0u);  // BlockCount
  EXPECT_EQ(Empty[22], 1);          // Protected
  EXPECT_EQ(Open(Empty, "secret")->Stream->Size(), 0);
  EXPECT_EQ(OpenError(Empty, "wrong"), "TMCLStream.LoadHeaders - invalid password.");
  EXPECT_EQ(OpenError(Empty), "TMCLStream.LoadHeaders - no password specified.");

  const std::string Content = Document(300000);
  for (uint8_t Type : {1, 3, 7}) {
    SCOPED_TRACE(int(Type));
    const std::string Bytes = Make(Content, Type, "secret");
    auto Opened = Open(Bytes, "secret");
    EXPECT_TRUE(Opened->Stream->GetProtected());
    EXPECT_EQ(ReadAll(*Opened->Stream), Content);
    EXPECT_EQ(OpenError(Bytes, "Secret"), "TMCLStream.LoadHeaders - invalid password.");
    // The packed data is encrypted: it differs from the unprotected file's.
    const std::string Plain = Make(Content, Type);
    // Encryption keeps the length of the packed data, so a protected file is as long as an open
    // one. The comparison starts at 144, behind the file header (128) and the first block's header
    // (16), to look at packed data and not at header fields that differ anyway.
    EXPECT_EQ(Bytes.size(), Plain.size());
    EXPECT_NE(Bytes.substr(144), Plain.substr(144));
  }
  // A password given for an unprotected container is ignored.
  auto Opened = Open(Make(Content, 1), "unused");
  EXPECT_FALSE(Opened->Stream->GetProtected());
  // Appending repacks the data, and this must not start to encrypt it with the unused password:
  // the result is opened again with no password at all.
  Opened->Stream->Seek(0, soEnd);
  Opened->Stream->WriteString("tail");
  EXPECT_EQ(ReadAll(*Open(Opened->Data.Bytes())->Stream), Content + "tail");
}

// Random writes, seeks and size changes against a plain string, for two block coders.
TEST(MCLStream, ReadsAndWritesAnywhere) {
  for (uint8_t Type : {uint8_t(1), uint8_t(7)}) {
    SCOPED_TRACE(int(Type));
    TMemoryStream Data;
    TMCLStream Stream(&Data, true, "pw", Type, 10);
    std::string Model;
    // Seeding with the type gives each coder its own fixed sequence of steps, so a failing step
    // number can be reached again.
    std::mt19937 Random(Type);
    const int64_t Block = Stream.BlockSize();
    for (int Step = 0; Step < 14; ++Step) {
      const int Action = int(Random() % 4);
      if (Action == 0) {  // a write somewhere, possibly past the end
        // At may lie up to a block past the end, so some writes leave a gap. Adding Block also
        // keeps the divisor above zero while Model is still empty.
        const int64_t At = int64_t(Random() % uint32_t(Model.size() + Block));
        const std::string Piece = Document(1 + Random() % 700000, Random());
        Stream.Seek(At, soBeginning);
        Stream.WriteString(Piece);
        if (int64_t(Model.size()) < At)
          Model.resize(size_t(At), '\0');
        // Replaces what overlaps and lets the rest extend the string. With 10 bytes in Model, At 8
        // and a piece of 5, two bytes are replaced and Model becomes 13 long.
        Model.replace(size_t(At), std::min(Piece.size(), Model.size() - size_t(At)), Piece);
      } else if (Action == 1 && !Model.empty()) {  // shrink, sometimes to a block boundary
        // The second form rounds down to a whole number of blocks: with 524288-byte blocks,
        // 1300000 becomes 1048576, and a size below one block becomes 0. Cutting at a boundary is
        // its own case, because no block then has to be repacked.
        const int64_t To = Random() % 2 ? int64_t(Random() % Model.size())
                                         : (int64_t(Model.size()) / Block) * Block;
        Stream.SetSize(To);
        Model.resize(size_t(To));
      } else if (Action == 2) {  // grow with zeros
        const int64_t To = int64_t(Model.size()) + Random() % 100000;
        Stream.SetSize(To);
        // A shrink drawn while Model is empty also falls through to here and does nothing, as
        // there is neither a size to reduce nor a byte to read.
        Model.resize(size_t(To), '\0');
      } else if (!Model.empty()) {  // read a piece in the middle
        const int64_t At = int64_t(Random() % Model.size());
        std::string Piece(100000, '\0');
        Stream.Seek(At, soBeginning);
        const int64_t Got = Stream.Read(Piece.data(), int64_t(Piece.size()));
        // A read near the end returns fewer bytes than asked for and does not fail, so the
        // expected count is what remains behind At, at most 100000.
        EXPECT_EQ(Got, std::min<int64_t>(100000, int64_t(Model.size()) - At));
        EXPECT_EQ(Piece.substr(0, size_t(Got)), Model.substr(size_t(At), size_t(Got)));
      }
      // Stops at the first difference, because the following steps would build on a state that no
      // longer matches the model.
      ASSERT_EQ(Stream.Size(), int64_t(Model.size())) << "step " << Step;
    }
    EXPECT_EQ(ReadAll(Stream), Model);
    // Opens the raw bytes while Stream is still alive, so the container in Data must be complete
    // and readable without closing the stream that wrote it.
    EXPECT_EQ(ReadAll(*Open(Data.Bytes(), "pw")->Stream), Model);
  }
}

TEST(MCLStream, EdgesOfReadWriteAndSize) {
  TMemoryStream Data;
  TMCLStream Stream(&Data, true, "", 2, 0);
  char Buffer[10];
  EXPECT_EQ(Stream.Read(Buffer, 10), 0);
  // Seeking past the end is allowed and changes nothing by itself. The write then makes 5 zeros
  // and 3 letters, 8 bytes in all; the explicit length below is needed because the expected string
  // begins with zero bytes.
  Stream.Seek(5, soBeginning);
  Stream.WriteString("abc");  // the gap fills with zeros
  EXPECT_EQ(ReadAll(Stream), std::string("\0\0\0\0\0abc", 8));
  Stream.Seek(6, soBeginning);
  // From position 6 of 8 two bytes are left; the next read finds none and returns 0 without an
  // exception.
  EXPECT_EQ(Stream.Read(Buffer, 10), 2);
  EXPECT_EQ(Stream.Read(Buffer, 10), 0);
  EXPECT_EQ(Stream.Seek(-100, soCurrent), 0);  // clamped
  // Shrinking to a multiple of the block size drops blocks but keeps the file's length.
  Stream.SetSize(0);
  const std::string Content = Document(2500000);
  // The clamped seek left the position at 0, so the text starts at the beginning. It fills three
  // blocks: two of 1048576 bytes and one of 402848.
  Stream.WriteString(Content);
  const int64_t Length = Data.Size();
  Stream.SetSize(1048576);
  EXPECT_EQ(Data.Size(), Length);
  EXPECT_EQ(Stream.BlockCount(), 1);
  // The packed data of the dropped blocks is still in the file. A new reader must go by BlockCount
  // and not take those leftovers for content.
  EXPECT_EQ(ReadAll(*Open(Data.Bytes())->Stream), Content.substr(0, 1048576));
  // Shrinking inside a block cuts the file behind the repacked block.
  Stream.SetSize(1000);
  EXPECT_LT(Data.Size(), Length);
  EXPECT_EQ(ReadAll(*Open(Data.Bytes())->Stream), Content.substr(0, 1000));
}

TEST(MCLStream, ReloadsAfterOthersChangeTheDataAndReportsProgress) {
  TMemoryStream Data;
  TMCLStream Stream(&Data, true, "", 1, 0);
  std::vector<double> Reports;
  Stream.OnProgress = [&](TMCLBaseStream*, double Percent) { Reports.push_back(Percent); };
  Stream.WriteString(Document(1200000));
  // Three is the least that shows a start, an end and something between them; the exact number of
  // reports is left open.
  ASSERT_GE(Reports.size(), 3u);
  EXPECT_EQ(Reports.front(), 0);
  EXPECT_EQ(Reports.back(), 100);
  EXPECT_EQ(Stream.BlockCount(), 3);
  // A change made through the data wrapper makes the container read its headers again.
  Stream.GetDataStream()->SetSize(0);
  // The stream has blocks in memory from the write above. A Size of 0 shows that it dropped them
  // instead of answering from its old headers.
  EXPECT_EQ(Stream.Size(), 0);
  EXPECT_TRUE(Stream.Plain());
}

TEST(MCLStream, RewritesInPlaceOrMovesLaterBlocks) {
  TMemoryStream Data;
  TMCLStream Stream(&Data, true, "", 1, 100);
  const std::string Content = Document(1300000);  // three blocks of 512 KiB
  Stream.WriteString(Content);
  ASSERT_EQ(Stream.BlockCount(), 3);
  EXPECT_EQ(Stream.Headers()[0].Offset, 228);  // behind the header and the extra bytes
  EXPECT_EQ(Data.Bytes().substr(128, 100), std::string(100, '\0'));
  std::string Model = Content;
  // A block that packs smaller stays where it was: a gap opens behind it.
  const int64_t SecondBefore = Stream.Headers()[1].Offset;
  const std::string Zeros(300000, '\0');
  // The zeros cover bytes 1000 to 301000, inside the first block of 524288, so just that block is
  // repacked, and long runs of zeros pack much smaller than the text they replace.
  Stream.Seek(1000, soBeginning);
  Stream.WriteString(Zeros);
  Model.replace(1000, Zeros.size(), Zeros);
  EXPECT_EQ(Stream.Headers()[1].Offset, SecondBefore);
  EXPECT_EQ(Stream.Headers()[0].Header.NextOffset, SecondBefore);
  // NextOffset now lies beyond the end of the packed data. Whoever walks the blocks must therefore
  // follow NextOffset; adding up packed sizes would land in the gap.
  EXPECT_LT(Stream.Headers()[0].Offset + 16 + Stream.Headers()[0].Header.PackedSize, SecondBefore);
  EXPECT_EQ(ReadAll(*Open(Data.Bytes())->Stream), Model);
  // One that packs larger moves every later block.
  std::mt19937 Random(5);
  // Random bytes hardly compress, so the first block outgrows both its old space and the gap
  // behind it. The noise ends at 402000, still inside that block.
  std::string Noise(400000, '\0');
  for (char& C : Noise)
    C = char(Random());
  Stream.Seek(2000, soBeginning);
  Stream.WriteString(Noise);
  Model.replace(2000, Noise.size(), Noise);
  EXPECT_GT(Stream.Headers()[1].Offset, SecondBefore);
  EXPECT_EQ(Stream.Headers()[1].Offset, Stream.Headers()[0].Header.NextOffset);
  EXPECT_EQ(Stream.Headers()[2].Offset, Stream.Headers()[1].Header.NextOffset);
  // The offsets checked above come from the live stream; reading the bytes afresh shows that the
  // moved blocks and the chain in the file agree with them.
  EXPECT_EQ(ReadAll(*Open(Data.Bytes())->Stream), Model);
}

TEST(MCLStream, PlainDataPassesThrough) {
  mvx::test::TempDir Dir;
  // The first content is shorter than the 128-byte header and the second longer, so both ways of
  // finding no container are covered.
  for (const std::string& Content : {std::string("short"), Document(5000)}) {
    const std::string Name = Dir.File("plain.mvd");
    mvx::test::WriteFileBytes(Name, Content);
    TMCLFileStream File(Name, 0, "", 0, 0);
    EXPECT_EQ(File.CompressionType(), 0);
    EXPECT_EQ(File.GetCompressionRate(), 0);
    EXPECT_EQ(ReadAll(File), Content);
    EXPECT_THROW(File.WriteString("x"), Exception);  // read-only
    TMemoryStream Source;
    // Written out instead of using EXPECT_THROW, because the message is compared too. Source is
    // empty, so the refusal comes from the mode and not from the data.
    try {
      File.LoadFromStream(Source);
      FAIL() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "TMCLAdvCompressedStream.LoadFromStream - file is in read only mode.");
    }
  }
}

TEST(MCLStream, DamagedHeadersFailToOpen) {
  const std::string Good = Make(Document(1200000), 1);  // three blocks
  ASSERT_EQ(OpenError(Good), "");
  // NextOffset is the fourth field of a block header, 12 bytes in, so the first block at 128 gives
  // the place of the second. It is read from the file because it depends on how well the first
  // block packed.
  const uint32_t Second = Get32(Good, 128 + 12);
  const std::string Size = std::to_string(Good.size());
  // Each failure also records for the user what was wrong and where.
  struct Case {
    // Each case overwrites the four bytes at Offset with Value. Reason is the beginning of the
    // expected text, so a case may leave out the tail.
    const char* Name;
    size_t Offset;
    uint32_t Value;
    std::string Reason;
  };
  // The cases cover each field at its limits: 0, negative, one too large, and past the end. With
  // four blocks claimed, the third has 1200000 - 2 * 524288 = 151424 bytes and may not be short,
  // since a fourth would follow. NextOffset must not point before the end of its own block: 140
  // falls inside the block header at 128 to 144, and a link back to 128 would make the walk
  // circle.
  const Case Cases[] = {
      {"block size 0", 4, 0, "header field BlockSize 0 is outside 1 to 67108864 at byte 4"},
      {"negative block size", 4, 0xFFFFFFF0, "header field BlockSize -16 is outside"},
      {"huge block size", 4, 0x7FFFFFFF, "header field BlockSize 2147483647 is outside"},
      {"negative block count", 12, 0x80000000,
       "header field BlockCount -2147483648 is negative at byte 12"},
      {"huge block count", 12, 0x7FFFFFFF,
       "header field BlockCount 2147483647 is more blocks than the " + Size +
           " bytes of the file can hold: the file is cut short or the field damaged at byte 12"},
      {"one block too many", 12, 4,
       "block 3 of 4: UnpackedSize " + std::to_string(1200000 - 2 * 524288) +
           " differs from the block size 524288 though a block follows"},
      {"negative extra size", 23, 0xFFFFFFFF, "header field ExtraSize -1 is negative at byte 23"},
      {"extra size past the end", 23, 0x10000000,
       "header field ExtraSize 268435456 puts the first block past the end of the file (" + Size +
           " bytes) at byte 23"},
      {"negative packed size", 128, 0xFFFFFFFF, "block 1 of 3: PackedSize -1 is negative at byte 128"},
      {"packed size past the end", 128, 0x7FFFFFF0,
       "block 1 of 3: the file (" + Size +
           " bytes) ends inside the 2147483632 bytes of packed data (PackedSize) at byte 128"},
      {"unpacked size 0", 128 + 4, 0,
       "block 1 of 3: UnpackedSize 0 is outside 1 to the block size 524288 at byte 132"},
      {"unpacked size negative", 128 + 4, 0x80000000, "block 1 of 3: UnpackedSize -2147483648"},
      {"unpacked size above the block size", 128 + 4, 524289,
       "block 1 of 3: UnpackedSize 524289 is outside"},
      {"short middle block", 128 + 4, 1000,
       "block 1 of 3: UnpackedSize 1000 differs from the block size 524288 though a block "
       "follows at byte 132"},
      {"chain pointing back", 128 + 12, 128, "block 1 of 3: NextOffset 128 points before the end"},
      {"chain pointing into itself", 128 + 12, 140, "block 1 of 3: NextOffset 140 points before"},
      {"chain past the end", 128 + 12, 0x7FFFFFFF,
       "block 2 of 3: the file (" + Size +
           " bytes) ends before the block header is complete at byte 2147483647"},
      {"second block chain loop", Second + 12, 128,
       "block 2 of 3: NextOffset 128 points before the end of the block"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Bad = Good;
    Put32(Bad, C.Offset, C.Value);
    EXPECT_EQ(OpenError(Bad), SInvalidHeader);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(mvx::FailureReason().rfind("compressed container: " + C.Reason, 0), 0u)
        << mvx::FailureReason();
  }
  // Cut inside the last block header, and inside the last and the first block's packed data.
  const uint32_t Third = Get32(Good, Second + 12);
  // Third + 10 leaves 10 of the 16 header bytes. A cut at 200 leaves 56 bytes of the first block's
  // packed data, and 72 bytes behind the header have room for the headers of three blocks, so the
  // failure is found in block 1 and not in BlockCount.
  const struct {
    size_t Cut;
    std::string Reason;
  } Cuts[] = {
      {Third + 10, "block 3 of 3: the file (" + std::to_string(Third + 10) +
                       " bytes) ends before the block header is complete at byte " +
                       std::to_string(Third)},
      {Good.size() - 1, "block 3 of 3: the file (" + std::to_string(Good.size() - 1) +
                            " bytes) ends inside the"},
      {200, "block 1 of 3: the file (200 bytes) ends inside the"},
  };
  for (const auto& C : Cuts) {
    SCOPED_TRACE(C.Cut);
    EXPECT_EQ(OpenError(Good.substr(0, C.Cut)), SInvalidHeader);
    EXPECT_EQ(mvx::FailureReason().rfind("compressed container: " + C.Reason, 0), 0u)
        << mvx::FailureReason();
  }
}

// A document file must hold a document: where the stream classes pass short data through as
// plain, a cut file is refused, and every refusal says what and where.
TEST(MCLStream, DocumentFilesThatAreCutOrDamagedAreRefused) {
  const std::string Content = Document(3000);
  const std::string Good = Make(Content, 2);
  ASSERT_EQ(DocumentReason(Good), "");
  std::string BadCrc = Good;
  // Byte 136 belongs to the block's stored checksum. One flipped bit is enough, and the packed
  // data still unpacks.
  BadCrc[128 + 8] ^= 1;
  std::string BadData = Good;
  // The damage starts at 150, six bytes into the packed data at 144. Inverting the bytes makes
  // sure that each one really changes.
  for (size_t I = 150; I < 170; ++I)
    BadData[I] = char(~BadData[I]);
  std::string BadType = Good;
  BadType[20] = 12;
  std::string NoBlocks = Good;
  for (size_t I = 12; I < 16; ++I)
    NoBlocks[I] = 0;  // BlockCount
  // Here the whole reason is compared, not just its start. The cuts at 128 and 140 leave less than
  // the 16 bytes of one block header, so BlockCount is reported before any block is looked at.
  // Four bytes with the signature are already refused as a cut container.
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Password;
    std::string Reason;
  } Cases[] = {
      {"cut inside the header", Good.substr(0, 60), "",
       "the file ends inside the 128-byte header at byte 60"},
      {"cut after the signature", Good.substr(0, 4), "",
       "the file ends inside the 128-byte header at byte 4"},
      {"BlockCount 0 with blocks behind the header", NoBlocks, "",
       "the container holds no blocks (header field BlockCount 0), yet " + std::to_string(Good.size() - 128) +
           " bytes follow its header at byte 12"},
      {"cut after the header", Good.substr(0, 128), "",
       "header field BlockCount 1 is more blocks than the 128 bytes of the file can hold: the "
       "file is cut short or the field damaged at byte 12"},
      {"cut inside the block header", Good.substr(0, 140), "",
       "header field BlockCount 1 is more blocks than the 140 bytes of the file can hold: the "
       "file is cut short or the field damaged at byte 12"},
      {"cut inside the packed data", Good.substr(0, Good.size() - 5), "",
       "block 1 of 1: the file (" + std::to_string(Good.size() - 5) + " bytes) ends inside the " +
           std::to_string(Good.size() - 144) + " bytes of packed data (PackedSize) at byte 128"},
      {"damaged checksum", BadCrc, "",
       "block 1 of 1: the unpacked data does not match its checksum (CRC) at byte 136"},
      {"damaged packed data", BadData, "",
       "block 1 of 1: the packed data is not a valid zlib stream at byte 144"},
      {"unknown type", BadType, "", "header field Type 12 is not a known compression type at byte 20"},
      {"no password", Make(Content, 2, "pw"), "",
       "the file is protected by a password and none was given"},
      {"wrong password", Make(Content, 2, "pw"), "px", "wrong password"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DocumentReason(C.Bytes, C.Password), "compressed container: " + C.Reason);
  }
  // A plain native document, and a short one, are documents all the same.
  for (const std::string& Plain : {Content, std::string("-8 1")}) {
    // "-8 1" is as short as the signature alone, yet it is accepted: the signature decides whether
    // data counts as a container, not the length.
    TMemoryStream Data, Read;
    Data.WriteString(Plain);
    mvx::UnpackDocumentContainer(Data, "", Read);
    EXPECT_EQ(Read.Bytes(), Plain);
  }
  TMemoryStream Data, Read;
  Data.WriteString(Make(Content, 7, "pw"));
  mvx::UnpackDocumentContainer(Data, "pw", Read);
  EXPECT_EQ(Read.Bytes(), Content);
  // An empty document is written as no bytes: its container is no bytes stored, or a header of
  // no blocks, which holds an empty document, protected or not, with or without room after the
  // header.
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Password;
  } Empty[] = {
      {"stored", Make("", 0), ""},
      {"zlib", Make("", 2), ""},
      {"PPM", Make("", 3), ""},
      {"bzip2, protected", Make("", 8, "pw"), "pw"},
      {"room after the header", Make("", 1, {}, 16) + std::string(16, '\0'), ""},
  };
  for (const auto& C : Empty) {
    SCOPED_TRACE(C.Name);
    // An empty reason shows that nothing was thrown; unpacking again below shows that nothing was
    // put out either.
    EXPECT_EQ(DocumentReason(C.Bytes, C.Password), "");
    TMemoryStream Header, Nothing;
    Header.WriteString(C.Bytes);
    mvx::UnpackDocumentContainer(Header, C.Password, Nothing);
    EXPECT_EQ(Nothing.Size(), 0);
  }
}

TEST(MCLStream, DamagedBlocksFailToRead) {
  const std::string Content = Document(100000);
  for (uint8_t Type : {1, 3, 8}) {
    SCOPED_TRACE(int(Type));
    const std::string Good = Make(Content, Type);
    std::string BadCrc = Good;
    // Opening does not compare checksums, so this file opens and fails when its block is unpacked.
    BadCrc[128 + 8] ^= 1;
    EXPECT_EQ(ReadError(BadCrc), "TMCLStream.LoadBlock - decompression crc error.");
    std::string BadData = Good;
    for (size_t I = 160; I < 180; ++I)
      BadData[I] = char(~BadData[I]);
    const std::string Error = ReadError(BadData);
    // Which message comes depends on how far the coder gets with bad input: it may give up, or
    // produce wrong bytes or a wrong number of them.
    EXPECT_TRUE(Error == "TMCLStream.LoadBlock - decompression error." ||
                Error == "TMCLStream.LoadBlock - decompression crc error." ||
                Error == "TMCLStream.LoadBlock - decompression error, invalid size.")
        << Error;
    // A salvage copy takes what can be had: the checksum mismatch, or zeros for a block that
    // does not unpack.
    {
      auto Opened = Open(BadCrc);
      TMemoryStream Copy;
      Opened->Stream->SaveToStream(Copy, true);
      // Just the stored checksum was changed, so the salvaged text is complete. For the broken
      // block below the size alone is certain, as the bytes depend on the coder.
      EXPECT_EQ(Copy.Bytes(), Content);
      auto Broken = Open(BadData);
      TMemoryStream Salvage;
      Broken->Stream->SaveToStream(Salvage, true);
      EXPECT_EQ(Salvage.Size(), int64_t(Content.size()));
      EXPECT_FALSE(Broken->Stream->TolerateDamage());  // only for that copy
    }
    std::string BadType = Good;
    // Nine is the highest type that EveryTypeRoundTrips uses. The stream still opens with type 10
    // and fails at the first block, whereas UnpackDocumentContainer refuses an unknown type by its
    // header field.
    BadType[20] = 10;
    EXPECT_EQ(ReadError(BadType), "TMCLStream.LoadBlock - decompression error.");
  }
}

TEST(MCLFileStream, OpeningNeverModifiesTheFile) {
  mvx::test::TempDir Dir;
  const std::string Name = Dir.File("damaged.mvc");
  const std::string Good = Make(Document(800000), 1);
  // Cuts into the packed data of the last block, so the header and the first block are intact.
  const std::string Damaged = Good.substr(0, Good.size() - 30);
  mvx::test::WriteFileBytes(Name, Damaged);
  // Opening for writing matters most here: the stream could change the file, but must fail and
  // leave each byte as it was.
  for (uint16_t Mode : {uint16_t(0), uint16_t(fmOpenReadWrite)}) {
    EXPECT_THROW(TMCLFileStream(Name, Mode, "", 0, 0), Exception);
    EXPECT_EQ(mvx::test::ReadFileBytes(Name), Damaged);
  }
}

namespace {
// A source that fails part way, as a save whose document cannot be produced.
class TFailingStream : public TMemoryStream {
public:
  int64_t Read(void* Buffer, int64_t Count) override {
    // Counts from the position before the read, and reads are capped at 50000. A reader that
    // starts at 0 and asks for that much or more gets 150000 bytes in three reads; the fourth
    // throws, when part of the data is already taken.
    if (Position() > 100000)
      throw EReadError(mvx::SReadError);
    return TMemoryStream::Read(Buffer, std::min<int64_t>(Count, 50000));
  }
};
}  // namespace

TEST(MCLFileStream, SavesThroughATemporaryFile) {
  mvx::test::TempDir Dir;
  const std::string Name = Dir.File("doc.mvc");
  const std::string First = Document(600000, 1);
  {
    TMemoryStream Source;
    Source.WriteString(First);
    // Mode 0xFFFF starts a new file. The name stays free while File is open, and the document is
    // in place once File is destroyed at the end of this block.
    TMCLFileStream File(Name, 0xFFFF, "pw", 3, 0);
    File.LoadFromStream(Source);
    EXPECT_FALSE(mvx::FileExists(Name));  // not in place before the save is complete
  }
  const std::string Saved = mvx::test::ReadFileBytes(Name);
  EXPECT_TRUE(mvx::IsMCLFileProtected(Name));
  {
    TMCLFileStream File(Name, 0, "pw", 0, 0);
    EXPECT_EQ(ReadAll(File), First);
    EXPECT_THROW(File.SetSize(0), Exception);
  }
  // A save that fails keeps the old document, and leaves no temporary file behind.
  {
    TFailingStream Source;
    Source.WriteString(Document(600000, 2));
    TMCLFileStream File(Name, 0xFFFF, "pw", 3, 0);
    // The exception is caught while File still exists, so its destructor runs next and must not
    // put the incomplete save in place. That is why the file is compared after the block.
    EXPECT_THROW(File.LoadFromStream(Source), Exception);
  }
  EXPECT_EQ(mvx::test::ReadFileBytes(Name), Saved);
  // Counts what lies in the directory after both saves: the document alone, so neither the
  // finished save nor the failed one left a second file there.
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
    Files += Entry.is_regular_file();
  EXPECT_EQ(Files, 1);
}

TEST(MCLFileStream, ChangesTypeAndProtection) {
  mvx::test::TempDir Dir;
  const std::string Name = Dir.File("doc.mvc");
  const std::string Content = Document(400000);
  {
    TMemoryStream Source;
    Source.WriteString(Content);
    TMCLFileStream File(Name, 0xFFFF, "pw", 1, 0);
    File.LoadFromStream(Source);
    // Ends the save while File stays open, so the changes that follow work on the document already
    // in place.
    File.Commit();
    File.ChangeCompressionLevel(8);
    EXPECT_EQ(File.CompressionType(), 8);
    EXPECT_TRUE(File.GetProtected());
    File.ChangeProtection(false);
    EXPECT_FALSE(File.GetProtected());
    // The content has now been repacked for the new type and once more without the password, and
    // must have survived both.
    EXPECT_EQ(ReadAll(File), Content);
  }
  EXPECT_FALSE(mvx::IsMCLFileProtected(Name));
  // Opens with neither password nor type, so what is checked next comes from the file itself and
  // not from the object that made the changes.
  TMCLFileStream File(Name, 0, "", 0, 0);
  EXPECT_EQ(File.CompressionType(), 8);
  EXPECT_EQ(ReadAll(File), Content);
}

TEST(MCLFileStream, IsProtectedAnswersFalseForOtherFiles) {
  mvx::test::TempDir Dir;
  // A file that does not exist gives false, not an exception, so callers may ask before they know
  // whether it is there.
  EXPECT_FALSE(mvx::IsMCLFileProtected(Dir.File("missing.mvc")));
  mvx::test::WriteFileBytes(Dir.File("short.mvc"), "AACS");
  EXPECT_FALSE(mvx::IsMCLFileProtected(Dir.File("short.mvc")));
  mvx::test::WriteFileBytes(Dir.File("plain.mvd"), Document(1000));
  EXPECT_FALSE(mvx::IsMCLFileProtected(Dir.File("plain.mvd")));
  mvx::test::WriteFileBytes(Dir.File("open.mvc"), Make("abc", 1));
  EXPECT_FALSE(mvx::IsMCLFileProtected(Dir.File("open.mvc")));
  std::string Other(128, '\0');
  // A header with another signature also counts as protected. Byte 8 is set here, while byte 22,
  // which marks protection under AACS, stays 0.
  Other.replace(0, 4, "EHFS");
  Other[8] = 1;
  mvx::test::WriteFileBytes(Dir.File("other.mvc"), Other);
  EXPECT_TRUE(mvx::IsMCLFileProtected(Dir.File("other.mvc")));
}
