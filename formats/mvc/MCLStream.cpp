/*
 * Presents a block-compressed, optionally password-protected container as an ordinary seekable
 * stream. The data is a 128-byte header, optional extra bytes and a forward chain of blocks, each
 * with a 16-byte header. LoadHeaders checks the chain and builds the table that Read, Write and
 * SetSize use to unpack or repack single blocks; data without the signature is passed through
 * unchanged. Container access goes through a wrapper whose modified flag makes the next operation
 * reload the table. The file stream on top writes a new file atomically, so its content takes
 * effect at Commit or in the destructor.
 */
#include "formats/mvc/MCLStream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "formats/mvc/BlockCoders.h"
#include "formats/mvc/Cipher.h"
#include "formats/mvc/PPMCoder.h"
#include "platform/FailureReason.h"

namespace {

// The check pattern starts at offset 28 and takes 100 bytes, which fills the header exactly to
// 128.
constexpr int32_t HeaderSize = 128;
constexpr int32_t BlockHeaderSize = 16;
constexpr int32_t PatternSize = 100;
// Block sizes beyond this are not written by any type; a larger value means a damaged header
// and would make every write allocate without bound.
constexpr int32_t MaxBlockSize = 64 * 1048576;

constexpr const char* SInvalidHeader = "TMCLStream.LoadHeaders - invalid header.";
constexpr const char* SDecompressionError = "TMCLStream.LoadBlock - decompression error.";

// Header image offsets.
enum : int {
  // The offsets are fixed by the file format. ExtraSize sits at the odd offset 23, one reason why
  // fields are read and written bytewise rather than through a struct.
  hoSignature = 0,
  hoBlockSize = 4,
  hoCheckCRC = 8,
  hoBlockCount = 12,
  hoVersion = 16,
  hoType = 20,
  hoProtected = 22,
  hoExtraSize = 23,
  hoCheckBlock = 28,
};

uint32_t GetLE(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

void PutLE(uint8_t* P, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    P[I] = uint8_t(V >> (8 * I));
}

// The password-check pattern; readers only compare its checksum, so any fixed bytes do.
std::array<uint8_t, PatternSize> CheckPattern() {
  std::array<uint8_t, PatternSize> Pattern{};
  // The cast keeps the low eight bits: index 7 gives 270, stored as 14.
  for (int I = 0; I < PatternSize; ++I)
    Pattern[size_t(I)] = uint8_t(I * 37 + 11);
  return Pattern;
}

// Reads exactly Count bytes at Offset, or answers false.
bool ReadAt(TStream& Stream, int64_t Offset, void* Buffer, int64_t Count) {
  // The stream is left behind the bytes read, so a caller that cares about the position has to
  // restore it, as LoadHeaders does.
  Stream.Seek(Offset, soBeginning);
  return Stream.Read(Buffer, Count) == Count;
}

// Records why the container cannot be read, for the user, at the byte where the fault shows.
void RecordDamage(const std::string& What, int64_t At) {
  mvx::RecordFailureReasonAt("compressed container: " + What, At);
}

// "block 2 of 5" for the block of index K of Count.
std::string BlockName(int32_t K, int32_t Count) {
  // Widening before the addition keeps an index of INT32_MAX from overflowing.
  return "block " + std::to_string(int64_t(K) + 1) + " of " + std::to_string(Count);
}

// The grouping of types has to follow the coder branches in LoadBlock and PrepareBufferForWriting,
// or a message names the wrong coder.
const char* CoderName(uint8_t Type) {
  if (Type == 3 || Type == 4 || Type == 6)
    return "PPM";
  return Type >= 7 ? "bzip2" : "zlib";
}

}  // namespace

namespace mvx {

// zlib's CRC-32 is the same reflected polynomial; it starts from all ones and inverts at the end,
// so starting it from the inverse of 0 and inverting its answer gives the register as kept here.
uint32_t BlockChecksum(const uint8_t* Data, int64_t Count) {
  // The register effectively starts at 0 and is not inverted at the end, so no data gives 0, and
  // so does any run of zero bytes. The usual CRC-32 of the same bytes is a different number.
  uLong Crc = 0xFFFFFFFFul;
  while (Count > 0) {
    // Steps of at most 1 GiB keep the count within z_size_t where that type has 32 bits.
    const z_size_t Step = z_size_t(std::min<int64_t>(Count, int64_t(1) << 30));
    Crc = crc32_z(Crc, Data, Step);
    Data += Step;
    Count -= int64_t(Step);
  }
  return ~uint32_t(Crc);
}

// These sizes apply when a container is created; an existing one is read with the block size in
// its own header. A block size bounds how much must be unpacked to reach one byte.
int32_t BlockSizeOfType(uint8_t Type) {
  switch (Type) {
  case 1: case 6: case 7:
    return 524288;
  case 4: case 5: case 9:
    return 1572864;
  default:
    return 1048576;
  }
}

bool IsMCLFileProtected(const std::string& FileName) {
  try {
    // Sharing is not denied, so the test also works on a file that others hold open for writing. A
    // file that cannot be opened or is shorter than 128 bytes answers false, the same as an
    // unprotected one.
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    uint8_t Head[HeaderSize];
    if (File.Read(Head, HeaderSize) != HeaderSize)
      return false;
    if (std::memcmp(Head, "AACS", 4) == 0)
      return Head[hoProtected] != 0;
    if (std::memcmp(Head, "EHFS", 4) == 0)
      return Head[8] != 0;
  } catch (const Exception&) {
  }
  return false;
}

void UnpackDocumentContainer(TStream& Data, const std::string& Password, TStream& Target) {
  // An empty document is no bytes in the native format, and stored (type 0) its container is
  // that document itself: no bytes are an empty document here too.
  const int64_t Size = Data.Size();
  if (Size == 0)
    return;
  uint8_t Head[4] = {};
  // TMCLStream takes anything shorter than its header as plain data and would hand out the torn
  // header as the document. The signature tells this case from a short plain document.
  if (Size < HeaderSize && Size >= 4 && ReadAt(Data, 0, Head, 4) &&
      std::memcmp(Head, "AACS", 4) == 0) {
    RecordDamage("the file ends inside the " + std::to_string(HeaderSize) + "-byte header", Size);
    throw Exception("TMCLStream - truncated header.");
  }
  Data.Seek(0, soBeginning);
  // For an existing container the type and extra size arguments do not matter, because LoadHeaders
  // takes both from the header.
  TMCLStream Container(&Data, false, Password, 0, 0);
  // A container of no blocks holds an empty document (an empty document is written as no
  // bytes); with bytes behind its header, the count is damaged instead.
  const int64_t FirstBlock = int64_t(HeaderSize) + Container.ExtraSize();
  // With an ExtraSize of 10 the first block would begin at 138: a file of 138 bytes is an empty
  // document, while one of 200 bytes has 62 unexplained bytes and is refused.
  if (!Container.Plain() && Container.BlockCount() == 0 && Size > FirstBlock) {
    RecordDamage("the container holds no blocks (header field BlockCount 0), yet " +
                     std::to_string(Size - FirstBlock) + " bytes follow its header",
                 hoBlockCount);
    throw Exception("TMCLStream - empty file.");
  }
  Container.SaveToStream(Target);
}

}  // namespace mvx

// ---- TMCLHeadersArray ----------------------------------------------------------------------

void TMCLHeadersArray::SetCount(int32_t Value) {
  if (Value <= 0) {
    // Swapping with an empty vector frees the memory, which clear() would not do.
    std::vector<TEntry>().swap(FItems);
    return;
  }
  const size_t Wanted = size_t(Value);
  // The step doubles up to 10000 entries, so a long chain built by Add is not reallocated for each
  // block. Wanted wins when one jump is larger than the step.
  if (Wanted > FItems.capacity()) {
    FItems.reserve(std::max(FItems.capacity() + FGrowStep, Wanted));
    FGrowStep = std::min<size_t>(FGrowStep * 2, 10000);
  }
  FItems.resize(Wanted);
  // Spare room is tolerated up to the shrink step, which doubles after each shrink so that a table
  // going up and down in size settles.
  if (FItems.capacity() - Wanted > FShrinkStep) {
    FItems.shrink_to_fit();
    FShrinkStep = std::min<size_t>(FShrinkStep * 2, 10000);
  }
}

void TMCLHeadersArray::Add(const TMCLBlockHeader& Header, int64_t Offset) {
  SetCount(Count() + 1);
  FItems.back() = {Header, Offset};
}

// ---- TMCLBaseStream ------------------------------------------------------------------------

TMCLBaseStream::TMCLBaseStream(TStream* Stream) : FStream(Stream) {
  if (!Stream)
    throw Exception("TMCLBaseStream.Create - Stream = nil.");
}

int64_t TMCLBaseStream::Read(void* Buffer, int64_t Count) { return FStream->Read(Buffer, Count); }

int64_t TMCLBaseStream::Write(const void* Buffer, int64_t Count) {
  const int64_t Written = FStream->Write(Buffer, Count);
  // The flag is raised even when fewer bytes were written than asked, since part of the data may
  // have changed. TMCLStream clears it after its own writes; a write made directly through this
  // wrapper leaves it set and causes a reload.
  if (Count >= 1)
    FModified = true;
  return Written;
}

int64_t TMCLBaseStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  return FStream->Seek(Offset, Origin);
}

int64_t TMCLBaseStream::Size() { return FStream->Size(); }

void TMCLBaseStream::SetSize(int64_t NewSize) {
  if (NewSize != FStream->Size())
    FModified = true;
  FStream->SetSize(NewSize);
}

void TMCLBaseStream::Progress(double Percent) {
  // During a copy the nested Read or Write would report 0 to 100 for each chunk; it is muted so
  // that the listener sees just the progress of the whole copy.
  if (OnProgress && !FInCopy)
    OnProgress(this, Percent);
}

// Copies the whole content from the start, whatever the current position, to the start of Target.
// Both positions are put back on success. Target is not cut, so a longer old content keeps its
// tail.
void TMCLBaseStream::SaveToStream(TStream& Target, bool TolerateDamage) {
  const int64_t OwnPosition = Position();
  const int64_t TargetPosition = Target.Position();
  const bool OldTolerate = FTolerateDamage;
  FTolerateDamage = TolerateDamage;
  struct TRestore {
    TMCLBaseStream& Self;
    bool Tolerate;
    // The destructor also runs when a read throws, so neither the muted progress nor the damage
    // tolerance outlives this call.
    ~TRestore() {
      Self.FInCopy = false;
      Self.FTolerateDamage = Tolerate;
    }
  } Restore{*this, OldTolerate};
  Progress(0);
  const int64_t Total = Size();
  // The inner max keeps the upper bound at 1 or more, as std::clamp requires. A 300-byte stream
  // gets a 300-byte chunk, an empty one a single byte that goes unused.
  std::vector<uint8_t> Chunk(size_t(std::clamp<int64_t>(Total, 1, std::max(FCopyChunkSize, 1))));
  Seek(0, soBeginning);
  Target.Seek(0, soBeginning);
  int64_t Done = 0;
  while (Done < Total) {
    FInCopy = true;
    const int64_t Got = Read(Chunk.data(), std::min<int64_t>(int64_t(Chunk.size()), Total - Done));
    FInCopy = false;
    // The loop ends by count, so a read that delivers nothing must throw or it would repeat for
    // ever.
    if (Got <= 0)
      throw EReadError(mvx::SReadError);
    Target.WriteBuffer(Chunk.data(), Got);
    Done += Got;
    Progress(double(Done) / double(Total) * 100);
  }
  Progress(100);
  Seek(OwnPosition, soBeginning);
  Target.Seek(TargetPosition, soBeginning);
}

void TMCLBaseStream::LoadFromStream(TStream& Source) {
  const int64_t SourcePosition = Source.Position();
  struct TRestore {
    TMCLBaseStream& Self;
    ~TRestore() { Self.FInCopy = false; }
  } Restore{*this};
  Progress(0);
  // The old content is dropped before the first byte of the source is read, so a failing source
  // does not leave it intact. Callers that need it back must write to a separate target, as
  // Rewrite does.
  SetSize(0);
  Seek(0, soBeginning);
  const int64_t Total = Source.Size();
  Source.Seek(0, soBeginning);
  std::vector<uint8_t> Chunk(size_t(std::clamp<int64_t>(Total, 1, std::max(FCopyChunkSize, 1))));
  int64_t Done = 0;
  while (Done < Total) {
    const int64_t Want = std::min<int64_t>(int64_t(Chunk.size()), Total - Done);
    Source.ReadBuffer(Chunk.data(), Want);
    FInCopy = true;
    WriteBuffer(Chunk.data(), Want);
    FInCopy = false;
    Done += Want;
    Progress(double(Done) / double(Total) * 100);
  }
  Progress(100);
  Seek(0, soBeginning);
  Source.Seek(SourcePosition, soBeginning);
}

void TMCLBaseStream::SaveToFile(const std::string& FileName) {
  TAtomicFileStream File(FileName);
  SaveToStream(File);
  // Reached when the whole copy has succeeded; an exception skips it and the new content is not
  // committed.
  File.Commit();
}

void TMCLBaseStream::LoadFromFile(const std::string& FileName) {
  // Other writers are shut out because the source size is taken once, before the copy starts.
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(File);
}

// ---- TMCLStream ----------------------------------------------------------------------------

TMCLStream::TMCLStream(TStream* DataStream, bool CreateNew, const std::string& Password,
                       uint8_t CompressionType, int32_t ExtraSize) {
  if (!DataStream)
    throw Exception("TMCLStream.Create - data stream = nil.");
  FStream = DataStream;
  FCopyChunkSize = 1048576;
  FDataWrapper = std::make_unique<TMCLBaseStream>(DataStream);
  FCompressionType = CompressionType;
  if (CreateNew) {
    FDataWrapper->SetSize(0);
    // Type 0 gets no header at all. LoadHeaders below then finds an empty stream and switches to
    // plain mode.
    if (CompressionType != 0) {
      std::memset(FHeader, 0, sizeof FHeader);
      std::memcpy(FHeader + hoSignature, "AACS", 4);
      PutLE(FHeader + hoBlockSize, uint32_t(mvx::BlockSizeOfType(CompressionType)));
      PutLE(FHeader + hoBlockCount, 0);
      const float Version = 3.53f;
      std::memcpy(FHeader + hoVersion, &Version, 4);
      FHeader[hoType] = CompressionType;
      PutLE(FHeader + hoExtraSize, uint32_t(std::max(ExtraSize, 0)));
      if (!Password.empty()) {
        std::array<uint8_t, PatternSize> Pattern = CheckPattern();
        FHeader[hoProtected] = 1;
        // The checksum has to be taken before the pattern is encrypted in place: LoadHeaders
        // decrypts the stored pattern and compares the result with this value.
        PutLE(FHeader + hoCheckCRC, mvx::BlockChecksum(Pattern.data(), PatternSize));
        mvx::EncryptWithPassword(Password, Pattern.data(), PatternSize);
        std::memcpy(FHeader + hoCheckBlock, Pattern.data(), PatternSize);
      }
      FDataWrapper->Seek(0, soBeginning);
      if (FDataWrapper->Write(FHeader, HeaderSize) != HeaderSize)
        throw Exception("TMCLStream.Create - error writing to data stream. May be data stream "
                        "in read only mode.");
    }
  }
  // LoadHeaders checks the password, so it must be set first.
  FPassword = Password;
  FDataWrapper->Seek(0, soBeginning);
  // A new container is read back like an existing one, so both get their fields from the same
  // code.
  LoadHeaders();
  FPosition = 0;
  FCurrentBlock = 0;
  // Copies now move one block at a time. In LoadFromStream each write then fills a whole new
  // block, and no block is unpacked and packed again for the next chunk.
  FCopyChunkSize = FBlockSizeValue;
}

TMCLStream::~TMCLStream() = default;

int32_t TMCLStream::ExtraSize() const { return int32_t(GetLE(FHeader + hoExtraSize)); }

// Reads the header and the block chain. Every field is checked against the data before use,
// and nothing is ever written: a damaged container fails to open instead of being repaired.
void TMCLStream::LoadHeaders() {
  TMCLBaseStream& Data = *FDataWrapper;
  // Cleared before reading, otherwise ReloadIfModified would load the table again on each call.
  Data.SetModified(false);
  const int64_t Saved = Data.Position();
  // The position is put back on every way out, including the exceptions for damage or a wrong
  // password.
  struct TRestore {
    TMCLBaseStream& Data;
    int64_t Position;
    ~TRestore() { Data.Seek(Position, soBeginning); }
  } Restore{Data, Saved};
  FCompressedSize = 0;
  FHeaders.SetCount(0);
  FKeptIndex = -1;
  const int64_t DataSize = Data.Size();
  uint8_t Head[HeaderSize] = {};
  const bool Blocked = DataSize >= HeaderSize && ReadAt(Data, 0, Head, HeaderSize) &&
                       std::memcmp(Head, "AACS", 4) == 0;
  // Missing signature and too little data both mean plain, not damaged. The size is capped here
  // for the 32-bit field; Size() asks the wrapper instead in this mode.
  if (!Blocked) {
    FPlain = true;
    FCompressionType = 0;
    FSizeValue = int32_t(std::min<int64_t>(DataSize, INT32_MAX));
    FCompressionRate = 0;
    return;
  }
  std::memcpy(FHeader, Head, HeaderSize);
  // The unsigned value is converted to signed on purpose: 0xFFFFFFFF becomes -1 and is caught by
  // the range checks below.
  const int32_t BlockSize = int32_t(GetLE(FHeader + hoBlockSize));
  const int32_t Count = int32_t(GetLE(FHeader + hoBlockCount));
  const int32_t Extra = int32_t(GetLE(FHeader + hoExtraSize));
  auto Damaged = [](const std::string& What, int64_t At) {
    RecordDamage(What, At);
    // Since this always throws, the code after each check may rely on the field being valid.
    throw Exception(SInvalidHeader);
  };
  if (BlockSize <= 0 || BlockSize > MaxBlockSize)
    Damaged("header field BlockSize " + std::to_string(BlockSize) + " is outside 1 to " +
                std::to_string(MaxBlockSize),
            hoBlockSize);
  if (Count < 0)
    Damaged("header field BlockCount " + std::to_string(Count) + " is negative", hoBlockCount);
  if (Extra < 0)
    Damaged("header field ExtraSize " + std::to_string(Extra) + " is negative", hoExtraSize);
  if (FHeader[hoProtected] == 1) {
    if (FPassword.empty()) {
      mvx::RecordFailureReason("compressed container: the file is protected by a password and "
                               "none was given");
      throw Exception("TMCLStream.LoadHeaders - no password specified.");
    }
    uint8_t Check[PatternSize];
    // A copy is decrypted, because WriteHeader later writes FHeader back and it must still hold
    // the encrypted pattern.
    std::memcpy(Check, FHeader + hoCheckBlock, PatternSize);
    mvx::DecryptWithPassword(FPassword, Check, PatternSize);
    if (mvx::BlockChecksum(Check, PatternSize) != GetLE(FHeader + hoCheckCRC)) {
      mvx::RecordFailureReason("compressed container: wrong password");
      throw Exception("TMCLStream.LoadHeaders - invalid password.");
    }
  }
  // Each block header takes 16 bytes of the data, so a count the data cannot hold is refused
  // before anything is allocated for it.
  const int64_t First = int64_t(HeaderSize) + Extra;
  // With no blocks this is no error: the extra bytes are created by the first Write, so a new
  // container may end right behind its header.
  if (Count > 0 && First > DataSize)
    Damaged("header field ExtraSize " + std::to_string(Extra) + " puts the first block past " +
                "the end of the file (" + std::to_string(DataSize) + " bytes)",
            hoExtraSize);
  // A 200-byte file without extra bytes has 72 bytes left, room for four block headers; a count of
  // 5 would need 80 and is refused.
  if (Count > 0 && int64_t(Count) * BlockHeaderSize > DataSize - First)
    Damaged("header field BlockCount " + std::to_string(Count) + " is more blocks than the " +
                std::to_string(DataSize) + " bytes of the file can hold: the file is cut short or the field damaged",
            hoBlockCount);
  // The chain is collected in a local table and moved into FHeaders once all of it has passed, so
  // no half-checked table is ever in use.
  TMCLHeadersArray Table;
  int64_t Offset = First;
  int64_t Total = 0;
  int64_t Packed = 0;
  for (int32_t K = 0; K < Count; ++K) {
    uint8_t Raw[BlockHeaderSize];
    if (Offset > DataSize - BlockHeaderSize || !ReadAt(Data, Offset, Raw, BlockHeaderSize))
      Damaged(BlockName(K, Count) + ": the file (" + std::to_string(DataSize) +
                  " bytes) ends before the block header is complete",
              Offset);
    TMCLBlockHeader Header;
    Header.PackedSize = int32_t(GetLE(Raw));
    Header.UnpackedSize = int32_t(GetLE(Raw + 4));
    Header.CRC = GetLE(Raw + 8);
    Header.NextOffset = int32_t(GetLE(Raw + 12));
    const int64_t End = Offset + BlockHeaderSize + int64_t(Header.PackedSize);
    // Every block but the last holds exactly BlockSize bytes; the packed data lies inside the
    // data; the chain only runs forward, so it can neither loop nor overlap.
    const bool Last = K == Count - 1;
    const std::string Name = BlockName(K, Count);
    if (Header.PackedSize < 0)
      Damaged(Name + ": PackedSize " + std::to_string(Header.PackedSize) + " is negative", Offset);
    if (End > DataSize)
      Damaged(Name + ": the file (" + std::to_string(DataSize) + " bytes) ends inside the " +
                  std::to_string(Header.PackedSize) + " bytes of packed data (PackedSize)",
              Offset);
    if (Header.UnpackedSize < 1 || Header.UnpackedSize > BlockSize)
      Damaged(Name + ": UnpackedSize " + std::to_string(Header.UnpackedSize) +
                  " is outside 1 to the block size " + std::to_string(BlockSize),
              Offset + 4);
    // Seek and Read find a block by dividing the position by the block size, which works just when
    // all blocks before it are full.
    if (!Last && Header.UnpackedSize != BlockSize)
      Damaged(Name + ": UnpackedSize " + std::to_string(Header.UnpackedSize) +
                  " differs from the block size " + std::to_string(BlockSize) +
                  " though a block follows",
              Offset + 4);
    // A gap is allowed: Write leaves one when a block is repacked smaller in its old place.
    if (!Last && int64_t(Header.NextOffset) < End)
      Damaged(Name + ": NextOffset " + std::to_string(Header.NextOffset) +
                  " points before the end of the block (" + std::to_string(End) + ")",
              Offset + 12);
    Total += Header.UnpackedSize;
    Packed += Header.PackedSize;
    // Positions and sizes are kept in 32-bit signed fields, so the sum has to fit them.
    if (Total > INT32_MAX)
      Damaged(Name + ": the blocks hold more than 2 GiB", Offset + 4);
    Table.Add(Header, Offset);
    Offset = Header.NextOffset;
  }
  FHeaders = std::move(Table);
  FPlain = false;
  FCompressionType = FHeader[hoType];
  FBlockSizeValue = BlockSize;
  FSizeValue = int32_t(Total);
  // Counts the header and the packed bytes, without block headers, extra bytes or gaps.
  // GetCompressedSize answers the length of the whole data stream instead.
  FCompressedSize = Packed + HeaderSize;
  UpdateRate();
}

void TMCLStream::ReloadIfModified() {
  if (FDataWrapper->Modified())
    LoadHeaders();
}

void TMCLStream::UpdateRate() {
  if (FPlain || FSizeValue == 0) {
    FCompressionRate = 0;
    return;
  }
  // 250 packed bytes for 1000 unpacked ones give 75 percent; the rate goes negative when the
  // container is larger than its content.
  FCompressionRate = (1.0 - double(FCompressedSize) / double(FSizeValue)) * 100.0;
}

void TMCLStream::WriteHeader() {
  // The count is the one field refreshed; the rest of the header stays as it was loaded, including
  // the encrypted check pattern.
  PutLE(FHeader + hoBlockCount, uint32_t(FHeaders.Count()));
  FDataWrapper->Seek(0, soBeginning);
  FDataWrapper->WriteBuffer(FHeader, HeaderSize);
}

int64_t TMCLStream::GetCompressedSize() { return FDataWrapper->Size(); }

double TMCLStream::GetCompressionRate() {
  if (FPlain || FSizeValue == 0)
    return 0;
  return (1.0 - double(GetCompressedSize()) / double(FSizeValue)) * 100.0;
}

// In plain mode FHeader does not describe the data, so it must not be consulted.
bool TMCLStream::GetProtected() { return !FPlain && FHeader[hoProtected] == 1; }

int64_t TMCLStream::Size() {
  ReloadIfModified();
  return FPlain ? FDataWrapper->Size() : FSizeValue;
}

int64_t TMCLStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  ReloadIfModified();
  if (FPlain)
    return FDataWrapper->Seek(Offset, Origin);
  int64_t Base = 0;
  if (Origin == soCurrent)
    Base = FPosition;
  else if (Origin == soEnd)
    Base = FSizeValue;
  // A position past the end is accepted and changes nothing by itself: Read gives 0 bytes there,
  // and Write first fills the gap with zeros.
  const int64_t Target = std::clamp<int64_t>(Base + Offset, 0, INT32_MAX);
  FPosition = int32_t(Target);
  FCurrentBlock = FPosition / FBlockSizeValue;
  return FPosition;
}

// Reads, decrypts and unpacks one block, then checks its length and its checksum. Without damage
// tolerance any failure is recorded and thrown; with it the result still has exactly UnpackedSize
// bytes, so the blocks behind it keep their positions.
std::vector<uint8_t> TMCLStream::LoadBlock(int32_t Index) {
  const TMCLHeadersArray::TEntry& Entry = FHeaders[Index];
  const TMCLBlockHeader& Header = Entry.Header;
  const int32_t Expected = Header.UnpackedSize;
  std::vector<uint8_t> Packed(size_t(std::max(Header.PackedSize, 0)));
  // A short read is damage like any other: the block fails rather than reading as empty.
  bool Failed = !ReadAt(*FDataWrapper, Entry.Offset + BlockHeaderSize, Packed.data(),
                        int64_t(Packed.size()));
  std::vector<uint8_t> Out;
  // Decryption comes before unpacking, the reverse of PrepareBufferForWriting, which packs first
  // and encrypts the packed bytes.
  if (!Failed && GetProtected())
    mvx::DecryptWithPassword(FPassword, Packed.data(), int64_t(Packed.size()));
  const uint8_t Type = FHeader[hoType];
  if (!Failed) {
    try {
      if (Expected < 1 || Type > 9) {
        Failed = true;
      } else if (Type == 0) {
        Out = Packed;
      } else if (Type == 3 || Type == 4 || Type == 6) {
        Out.assign(size_t(Expected), 0);
        int64_t Produced = 0;
        const int64_t Count = mvx::ppm::UnpackPPM(Packed.data(), int64_t(Packed.size()),
                                                  Out.data(), Expected, &Produced);
        // A positive count is the length; otherwise the bytes produced so far are kept. Zero marks
        // the block as failed, and a negative count is left to the length check below.
        Out.resize(size_t(Count > 0 ? Count : Produced));
        Failed = Count == 0;
      } else if (Type >= 7) {
        // Out is passed in rather than returned, so that whatever the coder stored before an
        // exception is still there for a tolerant copy.
        mvx::Bzip2Unpack(Packed.data(), int64_t(Packed.size()), Expected, FTolerateDamage, Out);
      } else {
        mvx::ZlibUnpack(Packed.data(), int64_t(Packed.size()), Expected, FTolerateDamage, Out);
      }
    } catch (const Exception&) {
      Failed = true;
    } catch (const std::bad_alloc&) {
      Failed = true;
      // After running out of memory nothing partial is kept; a tolerant copy gets a block of
      // zeros.
      Out.clear();
    }
  }
  const std::string Name = BlockName(Index, FHeaders.Count());
  if (Failed) {
    if (!FTolerateDamage) {
      if (Type > 9)
        RecordDamage("header field Type " + std::to_string(Type) +
                         " is not a known compression type",
                     hoType);
      else
        RecordDamage(Name + ": the packed data is not a valid " + CoderName(Type) + " stream",
                     Entry.Offset + BlockHeaderSize);
      throw Exception(SDecompressionError);
    }
    Out.resize(size_t(std::max(Expected, 0)), 0);  // as far as the coder got, then zeros
    return Out;
  }
  if (int64_t(Out.size()) != Expected) {
    if (!FTolerateDamage) {
      RecordDamage(Name + ": the packed data gives " + std::to_string(Out.size()) +
                       " bytes, not UnpackedSize " + std::to_string(Expected),
                   Entry.Offset + 4);
      throw Exception("TMCLStream.LoadBlock - decompression error, invalid size.");
    }
    Out.resize(size_t(Expected), 0);
  }
  // A salvage copy (TolerateDamage) takes the block as it unpacked even when its checksum
  // differs; everyone else is told.
  if (!FTolerateDamage && mvx::BlockChecksum(Out.data(), int64_t(Out.size())) != Header.CRC) {
    RecordDamage(Name + ": the unpacked data does not match its checksum (CRC)",
                 Entry.Offset + 8);
    throw Exception("TMCLStream.LoadBlock - decompression crc error.");
  }
  return Out;
}

const std::vector<uint8_t>& TMCLStream::ReadBlock(int32_t Index) {
  // One unpacked block is kept, so a run of small reads inside it unpacks it once. The returned
  // reference is good until the next call that loads another block.
  if (FKeptIndex == Index)
    return FKept;
  // The index is invalidated first: if LoadBlock throws, the old bytes must not pass for the
  // requested block.
  FKeptIndex = -1;
  FKept = LoadBlock(Index);
  // A block taken as damaged may read differently once damage is no longer tolerated.
  if (!FTolerateDamage)
    FKeptIndex = Index;
  return FKept;
}

std::vector<uint8_t> TMCLStream::PrepareBufferForWriting(int32_t Index, const uint8_t* Data,
                                                         int32_t Count) {
  // Fills in the sizes and the checksum of the table entry as a side effect. NextOffset is left to
  // the caller, since it depends on where the block before ends. An empty block cannot be packed
  // and ends in the exception below.
  TMCLBlockHeader& Header = FHeaders[Index].Header;
  Header.UnpackedSize = Count;
  Header.CRC = mvx::BlockChecksum(Data, Count);
  std::vector<uint8_t> Packed;
  bool Ok = Count > 0;
  const uint8_t Type = FHeader[hoType];
  try {
    if (!Ok || Type > 9) {
      Ok = false;
    } else if (Type == 0) {
      Packed.assign(Data, Data + Count);
    } else if (Type == 1 || Type == 2 || Type == 5) {
      Packed = mvx::ZlibPack(Data, Count, Type == 1 ? 1 : (Type == 2 ? 5 : 9));
    } else if (Type == 3 || Type == 4 || Type == 6) {
      // The coder's output grows as needed, so a block that does not shrink still fits.
      const uint32_t Order = Type == 3 ? 5 : (Type == 4 ? 13 : 2);
      const uint32_t Memory = Type == 3 ? 25 : (Type == 4 ? 100 : 10);
      Ok = mvx::ppm::PackPPM(Data, Count, Packed, Order, Memory) > 0;
    } else {
      Packed = mvx::Bzip2Pack(Data, Count, Type == 7 ? 2 : (Type == 8 ? 6 : 9));
    }
  } catch (const Exception&) {
    Ok = false;
  } catch (const std::bad_alloc&) {
    Ok = false;
  }
  if (!Ok || Packed.empty() || Packed.size() > size_t(INT32_MAX))
    throw Exception("TMCLStream.PrepareBufferForWriting - compression error in PrepareBuffer.");
  // Encryption works in place on the finished buffer, so the size taken here is also the stored
  // size.
  Header.PackedSize = int32_t(Packed.size());
  if (GetProtected())
    mvx::EncryptWithPassword(FPassword, Packed.data(), int64_t(Packed.size()));
  return Packed;
}

int64_t TMCLStream::Read(void* Buffer, int64_t Count) {
  ReloadIfModified();
  Progress(0);
  if (FPlain) {
    const int64_t Got = FDataWrapper->Read(Buffer, Count);
    Progress(100);
    return Got;
  }
  if (Count <= 0 || FPosition >= FSizeValue)
    return 0;
  auto* Out = static_cast<uint8_t*>(Buffer);
  int64_t Delivered = 0;
  FCurrentBlock = FPosition / FBlockSizeValue;
  // Counts the blocks touched, for the progress. With blocks of 1000, position 900 and 1200 bytes
  // wanted, the last byte is 2099, so blocks 0 to 2 make 3.
  const int64_t Blocks = (std::min<int64_t>(FSizeValue, FPosition + Count) - 1) / FBlockSizeValue -
                         FCurrentBlock + 1;
  int64_t Handled = 0;
  while (FPosition < FSizeValue && Delivered < Count && FCurrentBlock < FHeaders.Count()) {
    const std::vector<uint8_t>& Block = ReadBlock(FCurrentBlock);
    const int64_t Offset = FPosition % FBlockSizeValue;
    // A block that ends at or before the offset has nothing to give; stopping returns a short
    // count instead of copying from behind its data.
    if (int64_t(Block.size()) <= Offset)
      break;
    // The copy is bounded by the rest of the block, the rest of the request and the rest of the
    // content.
    const int64_t N = std::min({int64_t(Block.size()) - Offset, Count - Delivered,
                                int64_t(FSizeValue) - FPosition});
    std::memcpy(Out + Delivered, Block.data() + Offset, size_t(N));
    Delivered += N;
    FPosition += int32_t(N);
    Progress(double(++Handled) / double(Blocks) * 100);
    // When the request is met exactly at a block's end the index stays; the next call derives it
    // from FPosition again.
    if (Delivered < Count)
      ++FCurrentBlock;
  }
  Progress(100);
  return Delivered;
}

// Appends zeros through Write, which calls this method in turn for a gap. The recursion stops
// there because the position is set to the end first, so the inner Write sees no gap. The caller's
// position is restored at the end.
void TMCLStream::ExtendWithZeros(int64_t NewSize) {
  const int32_t Saved = FPosition;
  FPosition = FSizeValue;
  const std::vector<uint8_t> Zeros(size_t(std::min<int64_t>(FBlockSizeValue, NewSize - FSizeValue)));
  while (FSizeValue < NewSize) {
    // With blocks of 1000, growing from 300 to 2500 writes 1000, 1000 and 200 zeros; Write moves
    // FSizeValue on each time.
    const int64_t Want = std::min<int64_t>(int64_t(Zeros.size()), NewSize - FSizeValue);
    const int64_t Extension = NewSize - FSizeValue;
    if (Write(Zeros.data(), Want) != Want) {
      FPosition = Saved;
      throw Exception("TMCLStream.SetSize - error extending file. NewSize = " +
                      std::to_string(NewSize) + ", extSize = " + std::to_string(Extension));
    }
  }
  FPosition = Saved;
}

// Repacks each block the new bytes touch, and those behind them when they have to move. All
// packing is done in memory first; then the table offsets are settled, and last the data stream is
// written. The result is either Count or 0 for a container.
int64_t TMCLStream::Write(const void* Buffer, int64_t Count) {
  ReloadIfModified();
  Progress(0);
  if (FPlain) {
    const int64_t Written = FDataWrapper->Write(Buffer, Count);
    FDataWrapper->SetModified(false);
    Progress(100);
    return Written;
  }
  if (Count <= 0)
    return 0;
  if (int64_t(FPosition) + Count > INT32_MAX)
    return 0;  // beyond what the 32-bit fields can describe
  // The kept block may be among those about to change.
  FKeptIndex = -1;
  if (FPosition > FSizeValue)
    ExtendWithZeros(FPosition);
  const auto* In = static_cast<const uint8_t*>(Buffer);
  const int64_t BS = FBlockSizeValue;
  const int64_t Start = FPosition;
  const int32_t First = int32_t(Start / BS);
  const int32_t Last = int32_t((Start + Count - 1) / BS);
  const int32_t OldLast = FHeaders.Count() - 1;
  const int32_t OldCount = FHeaders.Count();
  bool Relayout = false;
  // New blocks have no place in the file yet, so the layout is computed afresh from the first
  // touched block on.
  if (Last > OldLast) {
    FHeaders.SetCount(Last + 1);
    Relayout = true;
  }
  if (OldCount == 0)
    FHeaders[0].Offset = int64_t(HeaderSize) + ExtraSize();
  FSizeValue = int32_t(std::max<int64_t>(FSizeValue, Start + Count));
  const int32_t TableCount = FHeaders.Count();

  struct TPacked {
    int32_t Index;
    std::vector<uint8_t> Bytes;
  };
  // Packed blocks are held back until the loop is done. Writing a grown block at once could
  // overwrite the next one before LoadBlock has read it from its old offset.
  std::vector<TPacked> Written;
  // Only the block's own bytes are set up: a small write into a new container must not clear a
  // whole block's worth of memory.
  std::vector<uint8_t> Work;
  // The condition is tested anew for each block: normally the loop ends at Last, but once a block
  // has outgrown its place it goes on to the end of the table.
  for (int32_t K = First; K < TableCount && (Relayout || K <= Last); ++K) {
    int32_t Unpacked = int32_t(BS);
    // A size of 2500 with blocks of 1000 gives a last block of 500; at exactly 2000 the last block
    // is full and keeps the block size.
    if (K == TableCount - 1 && FSizeValue % BS != 0)
      Unpacked = int32_t(FSizeValue % BS);
    Work.assign(size_t(Unpacked), 0);
    int32_t OldPacked = 0;
    if (K <= OldLast) {
      // The old content and packed size must be fetched before PrepareBufferForWriting overwrites
      // the table entry that describes them.
      const std::vector<uint8_t> Old = LoadBlock(K);
      std::memcpy(Work.data(), Old.data(), std::min(Old.size(), Work.size()));
      OldPacked = FHeaders[K].Header.PackedSize;
    }
    if (K <= Last) {
      // From and To are the part of the request inside this block. With blocks of 1000, 300 bytes
      // at position 900 put 100 bytes at the end of block 0 and 200 at the start of block 1.
      const int64_t From = std::max<int64_t>(Start, K * BS);
      const int64_t To = std::min<int64_t>(Start + Count, (K + 1) * BS);
      std::memcpy(Work.data() + (From - K * BS), In + (From - Start), size_t(To - From));
    }
    std::vector<uint8_t> Packed = PrepareBufferForWriting(K, Work.data(), Unpacked);
    TMCLBlockHeader& Header = FHeaders[K].Header;
    // Taken from the chain rather than from Offset, because the stored offsets are not updated
    // until the loop has finished.
    const int64_t PreviousEnd =
        K == 0 ? FHeaders[0].Offset : int64_t(FHeaders[K - 1].Header.NextOffset);
    if (K == TableCount - 1)
      Header.NextOffset = int32_t(PreviousEnd + BlockHeaderSize + Header.PackedSize);
    // A block that packs to the same size or less stays where it is and keeps its NextOffset,
    // which may leave a gap.
    if (Header.PackedSize > OldPacked)
      Relayout = true;  // every later block must move
    if (Relayout && K != TableCount - 1)
      Header.NextOffset = int32_t(PreviousEnd + BlockHeaderSize + Header.PackedSize);
    Written.push_back({K, std::move(Packed)});
    Progress(double(K - First + 1) / double(TableCount - First) * 100);
  }
  // The offsets follow from the chain. This runs after the loop, since LoadBlock still needed the
  // old ones there.
  if (Relayout)
    for (int32_t K = 1; K < TableCount; ++K)
      FHeaders[K].Offset = FHeaders[K - 1].Header.NextOffset;
  // The extra bytes behind the header are never written once they exist; when the first block
  // makes them exist they are zeros, not whatever the data stream's memory held.
  const int64_t DataSize = FDataWrapper->Size();
  // With an ExtraSize of 10 the first block belongs at 138, so a fresh 128-byte container gets 10
  // zeros here.
  if (OldCount == 0 && DataSize < FHeaders[0].Offset) {
    const std::vector<uint8_t> Zeros(size_t(FHeaders[0].Offset - DataSize), 0);
    FDataWrapper->Seek(DataSize, soBeginning);
    FDataWrapper->WriteBuffer(Zeros.data(), int64_t(Zeros.size()));
  }
  for (const TPacked& Block : Written) {
    const TMCLHeadersArray::TEntry& Entry = FHeaders[Block.Index];
    uint8_t Raw[BlockHeaderSize];
    PutLE(Raw, uint32_t(Entry.Header.PackedSize));
    PutLE(Raw + 4, uint32_t(Entry.Header.UnpackedSize));
    PutLE(Raw + 8, Entry.Header.CRC);
    PutLE(Raw + 12, uint32_t(Entry.Header.NextOffset));
    FDataWrapper->Seek(Entry.Offset, soBeginning);
    FDataWrapper->WriteBuffer(Raw, BlockHeaderSize);
    FDataWrapper->WriteBuffer(Block.Bytes.data(), int64_t(Block.Bytes.size()));
  }
  // The header comes after the blocks, so the count it gives covers blocks that are already
  // written.
  WriteHeader();
  FPosition = int32_t(Start + Count);
  FCurrentBlock = FPosition / FBlockSizeValue;
  FCompressedSize = HeaderSize;
  for (int32_t K = 0; K < TableCount; ++K)
    FCompressedSize += FHeaders[K].Header.PackedSize;
  UpdateRate();
  Progress(100);
  // The writes above raised the flag although the table is already current; left set, it would
  // force a full reload on the next call.
  FDataWrapper->SetModified(false);
  return Count;
}

void TMCLStream::SetSize(int64_t NewSize) {
  ReloadIfModified();
  if (FPlain) {
    FDataWrapper->SetSize(NewSize);
    FDataWrapper->SetModified(false);
    return;
  }
  NewSize = std::clamp<int64_t>(NewSize, 0, INT32_MAX);
  if (NewSize == FSizeValue)
    return;
  FKeptIndex = -1;
  if (NewSize > FSizeValue) {
    ExtendWithZeros(NewSize);
    return;
  }
  const int64_t BS = FBlockSizeValue;
  // Cutting to 1300 with blocks of 1000 gives K 1 and R 300: block 0 stays untouched, block 1 is
  // unpacked, cut to 300 bytes and packed again. At a multiple of the block size R is 0 and
  // nothing needs repacking.
  const int32_t K = int32_t(NewSize / BS);
  const int32_t R = int32_t(NewSize % BS);
  std::vector<uint8_t> Kept;
  if (R > 0) {
    // This has to happen before SetCount and PrepareBufferForWriting, while the entry still
    // describes the block as it is stored.
    Kept = LoadBlock(K);
    Kept.resize(size_t(R));
  }
  FHeaders.SetCount(K + (R > 0 ? 1 : 0));
  if (R > 0) {
    std::vector<uint8_t> Packed = PrepareBufferForWriting(K, Kept.data(), R);
    TMCLHeadersArray::TEntry& Entry = FHeaders[K];
    Entry.Header.NextOffset = int32_t(Entry.Offset + BlockHeaderSize + Entry.Header.PackedSize);
    // Cutting at the start of the block removes its old bytes and all blocks behind it before the
    // shorter version is appended.
    FDataWrapper->SetSize(Entry.Offset);
    uint8_t Raw[BlockHeaderSize];
    PutLE(Raw, uint32_t(Entry.Header.PackedSize));
    PutLE(Raw + 4, uint32_t(Entry.Header.UnpackedSize));
    PutLE(Raw + 8, Entry.Header.CRC);
    PutLE(Raw + 12, uint32_t(Entry.Header.NextOffset));
    FDataWrapper->Seek(Entry.Offset, soBeginning);
    FDataWrapper->WriteBuffer(Raw, BlockHeaderSize);
    FDataWrapper->WriteBuffer(Packed.data(), int64_t(Packed.size()));
  }
  WriteHeader();
  FSizeValue = int32_t(NewSize);
  if (FPosition > FSizeValue)
    FPosition = FSizeValue;
  FCompressedSize = HeaderSize;
  for (int32_t I = 0; I < FHeaders.Count(); ++I)
    FCompressedSize += FHeaders[I].Header.PackedSize;
  UpdateRate();
  FDataWrapper->SetModified(false);
}

// ---- TMCLAdvCompressedStream ---------------------------------------------------------------

TMCLStream& TMCLAdvCompressedStream::InnerStream() {
  // The handler is handed on at each access, so one assigned after opening also takes effect. The
  // inner stream must exist, which is not so between Close and Open.
  FInner->OnProgress = OnProgress;
  return *FInner;
}

int64_t TMCLAdvCompressedStream::Read(void* Buffer, int64_t Count) {
  return InnerStream().Read(Buffer, Count);
}

int64_t TMCLAdvCompressedStream::Write(const void* Buffer, int64_t Count) {
  if (FReadOnly)
    throw Exception("TMCLAdvCompressedStream.Write - file is in read only mode.");
  return InnerStream().Write(Buffer, Count);
}

int64_t TMCLAdvCompressedStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  return InnerStream().Seek(Offset, Origin);
}

int64_t TMCLAdvCompressedStream::Size() { return InnerStream().Size(); }

void TMCLAdvCompressedStream::SetSize(int64_t NewSize) {
  if (FReadOnly)
    throw Exception("TMCLAdvCompressedStream.SetSize - file is in read only mode.");
  InnerStream().SetSize(NewSize);
}

void TMCLAdvCompressedStream::SaveToStream(TStream& Target, bool TolerateDamage) {
  // The copy runs in the inner stream, since its own tolerance flag is the one LoadBlock looks at.
  InnerStream().SaveToStream(Target, TolerateDamage);
}

void TMCLAdvCompressedStream::LoadFromStream(TStream& Source) {
  if (FReadOnly)
    throw Exception("TMCLAdvCompressedStream.LoadFromStream - file is in read only mode.");
  InnerStream().LoadFromStream(Source);
}

int64_t TMCLAdvCompressedStream::GetCompressedSize() { return InnerStream().GetCompressedSize(); }
double TMCLAdvCompressedStream::GetCompressionRate() { return InnerStream().GetCompressionRate(); }
bool TMCLAdvCompressedStream::GetProtected() { return InnerStream().GetProtected(); }
TMCLBaseStream* TMCLAdvCompressedStream::GetDataStream() { return InnerStream().GetDataStream(); }

// ---- TMCLFileStream ------------------------------------------------------------------------

TMCLFileStream::TMCLFileStream(const std::string& FileName, uint16_t Mode,
                               const std::string& Password, uint8_t CompressionType,
                               int32_t ExtraSize)
    : FMode(Mode), FFileName(FileName), FExtraSize(ExtraSize) {
  FPassword = Password;
  // The mode 0xFFFF asks for a new file; any other value opens an existing one with that mode.
  Open(Mode, Mode == 0xFFFF, CompressionType, Password);
}

TMCLFileStream::~TMCLFileStream() {
  // A new file that was not committed takes effect here, unless an operation on it has failed;
  // then it is dropped without a commit.
  if (FPending && !FFailed) {
    try {
      FInner.reset();
      static_cast<TAtomicFileStream*>(FFile.get())->Commit();
    } catch (const Exception&) {
      // The old file stays; a saver that must know calls Commit() itself.
    }
  }
  // The container holds a bare pointer to the file object, so it has to go first.
  FInner.reset();
  FFile.reset();
}

void TMCLFileStream::Open(uint16_t Mode, bool CreateNew, uint8_t Type,
                          const std::string& Password) {
  FInner.reset();
  FFile.reset();
  if (CreateNew) {
    FFile = std::make_unique<TAtomicFileStream>(FFileName);
    FPending = true;
    FReadOnly = false;
  } else {
    FFile = std::make_unique<TFileStream>(FFileName, Mode);
    FPending = false;
    // The low two bits hold the access mode, and 0 there is read-only.
    FReadOnly = (Mode & 3) == 0;
  }
  FInner = std::make_unique<TMCLStream>(FFile.get(), CreateNew, Password, Type, FExtraSize);
  FInner->OnProgress = OnProgress;
  // For an existing file the type in its header replaces the requested one.
  FCompressionType = FInner->CompressionType();
}

void TMCLFileStream::Close() {
  FInner.reset();
  FFile.reset();
}

void TMCLFileStream::Commit() {
  if (!FPending)
    return;
  auto* Atomic = static_cast<TAtomicFileStream*>(FFile.get());
  // The container is released before the file it writes to is committed. Afterwards the file is
  // opened again for reading and writing, so later writes go straight to it and are no longer
  // atomic.
  FInner.reset();
  Atomic->Commit();
  FPending = false;
  Open(fmOpenReadWrite, false, FCompressionType, FPassword);
}

template <class TOperation>
auto TMCLFileStream::Guarded(TOperation Operation) {
  try {
    return Operation();
  } catch (...) {
    // The mark keeps the destructor from committing a file that was left half written; the
    // exception itself goes on to the caller.
    FFailed = true;
    throw;
  }
}

int64_t TMCLFileStream::Write(const void* Buffer, int64_t Count) {
  return Guarded([&] { return TMCLAdvCompressedStream::Write(Buffer, Count); });
}

void TMCLFileStream::SetSize(int64_t NewSize) {
  Guarded([&] { TMCLAdvCompressedStream::SetSize(NewSize); });
}

void TMCLFileStream::LoadFromStream(TStream& Source) {
  Guarded([&] { TMCLAdvCompressedStream::LoadFromStream(Source); });
}

// The old file is read as a container while the new one is written beside it; the new one
// replaces it only when complete, so a failure leaves the old file as it was.
void TMCLFileStream::Rewrite(uint8_t Type, const std::string& OldPassword,
                             const std::string& NewPassword) {
  // A pending new file must become the real one first, because the old content is read back from
  // the file name. Commit may open it again, so Close follows.
  Commit();
  Close();
  {
    TFileStream OldFile(FFileName, fmOpenRead | fmShareDenyWrite);
    TMCLStream Old(&OldFile, false, OldPassword, 0, 0);
    TAtomicFileStream NewFile(FFileName);
    {
      TMCLStream New(&NewFile, true, NewPassword, Type, FExtraSize);
      New.OnProgress = OnProgress;
      // The content is unpacked with the old password and packed again with the new type and
      // password. The inner scope ends the new container before its file is committed.
      Old.SaveToStream(New);
    }
    NewFile.Commit();
  }
  // When protection is taken off the old password is still remembered, so ChangeProtection can put
  // it back later.
  FPassword = NewPassword.empty() ? FPassword : NewPassword;
  FCompressionType = Type;
}

void TMCLFileStream::ChangeCompressionLevel(uint8_t Type) {
  if (Type == FCompressionType || FMode == 0)
    return;
  // Asked before Rewrite, which closes the inner stream that knows the answer.
  const bool WasProtected = GetProtected();
  const std::string Password = FPassword;
  Guarded([&] { Rewrite(Type, Password, WasProtected ? Password : std::string()); });
  // Passing 0xFFFF on would stand for a new file again, so a stream that created its file goes on
  // in read-write mode.
  const uint16_t Mode = FMode == 0xFFFF ? uint16_t(fmOpenReadWrite) : FMode;
  Open(Mode, false, Type, Password);
}

void TMCLFileStream::ChangeProtection(bool On) {
  // Plain data has no header that could hold the protection flag and the check pattern.
  if (FInner->Plain() || On == GetProtected())
    return;
  // Local copies are taken because Rewrite closes the stream and assigns FPassword and
  // FCompressionType while it works.
  const std::string Password = FPassword;
  const uint8_t Type = FCompressionType;
  Guarded([&] {
    Rewrite(Type, On ? std::string() : Password, On ? Password : std::string());
  });
  Open(fmOpenReadWrite, false, Type, Password);
}
