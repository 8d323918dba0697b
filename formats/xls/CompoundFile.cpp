/*
 * Unpacks a compound file held in memory into its named streams, and packs streams into a new one.
 * Building a reader runs in a fixed order: the header gives sizes and starting sectors, the
 * allocation table is gathered from them, the directory is followed through that table, and its
 * root entry leads to the container of small streams. ReadStream then finds a directory entry and
 * follows its chain in one of two tables, chosen by size. The writer works out the whole layout
 * first and then fills one buffer, avoiding small sectors altogether.
 */
#include "formats/xls/CompoundFile.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace mvx::xls {
namespace {
// Markers that stand where a sector number would. They lie far above real sector numbers, so the
// chain loops test for EndOfChain before their range check, which would otherwise reject it.
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr int64_t HeaderSize = 512;
constexpr int64_t EntrySize = 128;
constexpr int HeaderDifatEntries = 109;
constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool SameAsciiText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return (X >= 'a' && X <= 'z' ? X - 32 : X) == (Y >= 'a' && Y <= 'z' ? Y - 32 : Y);
         });
}
}  // namespace

// Each step needs fields set by the one before, so the order is fixed. A fault in any of them
// throws out of the constructor, so no reader exists with half its tables.
TCompoundFileReader::TCompoundFileReader(std::string Bytes) : FBytes(std::move(Bytes)) {
  ReadHeader();
  ReadFat();
  ReadDirectory();
  ReadMiniStream();
}

// Reads four bytes, lowest first. The unsigned casts keep bytes of 0x80 and above from being
// sign-extended, and the 64-bit offset keeps the range check from wrapping.
uint32_t TCompoundFileReader::Word32(int64_t Offset) const {
  if (Offset < 0 || Offset + 4 > int64_t(FBytes.size()))
    throw ECompoundFileError("the file ends inside its allocation tables");
  const auto* P = reinterpret_cast<const unsigned char*>(FBytes.data()) + Offset;
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

void TCompoundFileReader::ReadHeader() {
  if (FBytes.size() < size_t(HeaderSize) || std::memcmp(FBytes.data(), Signature, 8) != 0)
    throw ECompoundFileError("it is not a compound file");
  const auto* P = reinterpret_cast<const unsigned char*>(FBytes.data());
  const uint16_t SectorShift = uint16_t(P[0x1E] | P[0x1F] << 8);
  const uint16_t MiniShift = uint16_t(P[0x20] | P[0x21] << 8);
  // Limiting the shifts also settles the arithmetic below: 9 gives 512-byte sectors of 128 numbers
  // each, 12 gives 4096 bytes and 1024 numbers.
  if ((SectorShift != 9 && SectorShift != 12) || MiniShift != 6)
    throw ECompoundFileError("the compound file's sector size is not 512 or 4096 bytes");
  FSectorSize = int64_t(1) << SectorShift;
  FMiniSectorSize = int64_t(1) << MiniShift;
  FFatSectors = Word32(0x2C);
  FFirstDirectory = Word32(0x30);
  FMiniCutoff = Word32(0x38);
  FFirstMiniFat = Word32(0x3C);
  FMiniFatSectors = Word32(0x40);
  FFirstDifat = Word32(0x44);
  FDifatSectors = Word32(0x48);
  if (FMiniCutoff != 4096)
    throw ECompoundFileError("the compound file's small-stream limit is not 4096 bytes");
}

void TCompoundFileReader::ReadFat() {
  // Counts the sectors after the header, which fills one sector's room, with a partial last sector
  // counted as one: 5632 bytes in 512-byte sectors give 10, and 5633 give 11.
  const int64_t SectorCount = (int64_t(FBytes.size()) - FSectorSize + FSectorSize - 1) / FSectorSize;
  // Each table sector describes SectorSize / 4 sectors, so a file needs at most this many.
  const int64_t PerSector = FSectorSize / 4;
  // Checked before the reserve below, so that a damaged count cannot ask for a huge allocation.
  if (int64_t(FFatSectors) > SectorCount)
    throw ECompoundFileError("the compound file names more table sectors than it holds");
  std::vector<uint32_t> FatSectors;
  FatSectors.reserve(FFatSectors);
  for (int I = 0; I < HeaderDifatEntries && int64_t(FatSectors.size()) < int64_t(FFatSectors); ++I)
    FatSectors.push_back(Word32(0x4C + 4 * I));
  // The rest of the list is in a chain of list sectors, each ending with the next one's number.
  uint32_t Next = FFirstDifat;
  int64_t Visited = 0;
  while (int64_t(FatSectors.size()) < int64_t(FFatSectors)) {
    // Counting the list sectors ends a chain that loops back on itself. Next must also be a real
    // sector, which rules out the end marker while entries are still missing.
    if (Next >= SectorCount || ++Visited > int64_t(FDifatSectors) || Visited > SectorCount)
      throw ECompoundFileError("the compound file's list of table sectors is damaged");
    const int64_t Base = (int64_t(Next) + 1) * FSectorSize;
    for (int64_t I = 0; I < PerSector - 1 && int64_t(FatSectors.size()) < int64_t(FFatSectors); ++I)
      FatSectors.push_back(Word32(Base + 4 * I));
    Next = Word32(Base + 4 * (PerSector - 1));
  }
  FFat.reserve(size_t(int64_t(FFatSectors) * PerSector));
  for (const uint32_t Sector : FatSectors) {
    if (Sector >= SectorCount)
      throw ECompoundFileError("a table sector lies outside the file");
    const int64_t Base = (int64_t(Sector) + 1) * FSectorSize;
    if (Base + FSectorSize > int64_t(FBytes.size()))
      throw ECompoundFileError("a table sector lies outside the file");
    for (int64_t I = 0; I < PerSector; ++I)
      FFat.push_back(Word32(Base + 4 * I));
  }
}

// Serves both kinds of stream: the main table with the file's bytes, or the small table with the
// container's. It stops at the end marker or once Size bytes are gathered, so a chain longer than
// needed is accepted and a shorter one raises. A Size of 0 returns an empty string without looking
// at Start.
std::string TCompoundFileReader::ReadChain(uint32_t Start, uint64_t Size,
                                           const std::vector<uint32_t>& Fat,
                                           const std::string& Source, int64_t SectorSize,
                                           int64_t SkipSectors) const {
  std::string Result;
  uint32_t Sector = Start;
  std::vector<bool> Visited(Fat.size());
  while (Sector != EndOfChain && uint64_t(Result.size()) < Size) {
    if (Sector >= Fat.size())
      throw ECompoundFileError("a stream's chain leads outside the allocation table");
    if (Visited[Sector])
      throw ECompoundFileError("a stream's chain runs in a circle");
    Visited[Sector] = true;
    // With SkipSectors 1, sector 2 of 512 bytes starts at 1536, past the header; with 0, small
    // sector 2 of 64 bytes starts at 128 in the container.
    const int64_t Offset = (int64_t(Sector) + SkipSectors) * SectorSize;
    if (Offset + SectorSize > int64_t(Source.size())) {
      // The last sector of a file may be cut short; what is there still counts.
      if (Offset >= int64_t(Source.size()))
        throw ECompoundFileError("a stream's sector lies outside the file");
      Result.append(Source, size_t(Offset), Source.size() - size_t(Offset));
    } else {
      Result.append(Source, size_t(Offset), size_t(SectorSize));
    }
    Sector = Fat[Sector];
  }
  if (uint64_t(Result.size()) < Size)
    throw ECompoundFileError("a stream is shorter than its directory entry says");
  Result.resize(size_t(Size));
  return Result;
}

void TCompoundFileReader::ReadDirectory() {
  // The directory's chain has no size of its own: follow it to its end.
  std::string Directory;
  uint32_t Sector = FFirstDirectory;
  std::vector<bool> Visited(FFat.size());
  // Unlike ReadChain, this loop has no size to stop it, so the Visited flags are what keeps a
  // circular chain from growing Directory without end.
  while (Sector != EndOfChain) {
    if (Sector >= FFat.size())
      throw ECompoundFileError("the directory's chain leads outside the allocation table");
    if (Visited[Sector])
      throw ECompoundFileError("the directory's chain runs in a circle");
    Visited[Sector] = true;
    const int64_t Offset = (int64_t(Sector) + 1) * FSectorSize;
    if (Offset + FSectorSize > int64_t(FBytes.size()))
      throw ECompoundFileError("a directory sector lies outside the file");
    Directory.append(FBytes, size_t(Offset), size_t(FSectorSize));
    Sector = FFat[Sector];
  }
  if (Directory.empty())
    throw ECompoundFileError("the compound file has no directory");
  const auto* P = reinterpret_cast<const unsigned char*>(Directory.data());
  for (size_t Base = 0; Base + EntrySize <= Directory.size(); Base += EntrySize) {
    TEntry Entry;
    Entry.Type = P[Base + 0x42];
    const uint16_t NameBytes = uint16_t(P[Base + 0x40] | P[Base + 0x41] << 8);
    // Unused entries are skipped before their other fields are checked, so positions in FEntries
    // can differ from entry numbers in the file.
    if (Entry.Type == 0)
      continue;
    // The name field holds 64 bytes, the closing zero included; a larger count would run into the
    // fields behind it.
    if (NameBytes > 64 || NameBytes % 2 != 0)
      throw ECompoundFileError("a directory entry's name is damaged");
    WideString Name;
    for (size_t I = 0; I + 2 <= NameBytes; I += 2) {
      const char16_t C = char16_t(P[Base + I] | P[Base + I + 1] << 8);
      if (C == 0)
        break;
      Name.push_back(C);
    }
    Entry.Name = WideToUtf8(Name);
    auto Get32 = [&](size_t At) {
      return uint32_t(P[At]) | uint32_t(P[At + 1]) << 8 | uint32_t(P[At + 2]) << 16 |
             uint32_t(P[At + 3]) << 24;
    };
    Entry.Start = Get32(Base + 0x74);
    Entry.Size = Get32(Base + 0x78);
    // Files of 512-byte sectors keep only the low half of the size.
    if (FSectorSize == 4096)
      Entry.Size |= uint64_t(Get32(Base + 0x7C)) << 32;
    FEntries.push_back(std::move(Entry));
  }
  if (FEntries.empty() || FEntries.front().Type != 5)
    throw ECompoundFileError("the compound file has no root entry");
}

// The root entry's chain holds the small streams in 64-byte sectors, and the small table links
// those sectors. Both are themselves stored in ordinary sectors, so they are read through FFat.
void TCompoundFileReader::ReadMiniStream() {
  const TEntry& Root = FEntries.front();
  // The container and its table stay empty here, and a later read of a small stream that is not
  // empty raises in ReadChain.
  if (Root.Size == 0)
    return;
  if (Root.Size > FBytes.size())
    throw ECompoundFileError("the small-stream container is larger than the file");
  FMiniStream = ReadChain(Root.Start, Root.Size, FFat, FBytes, FSectorSize, 1);
  if (int64_t(FMiniFatSectors) * FSectorSize > int64_t(FBytes.size()))
    throw ECompoundFileError("the small-sector table is larger than the file");
  const std::string Table = ReadChain(FFirstMiniFat, uint64_t(FMiniFatSectors) * uint64_t(FSectorSize),
                                      FFat, FBytes, FSectorSize, 1);
  for (size_t I = 0; I + 4 <= Table.size(); I += 4) {
    const auto* P = reinterpret_cast<const unsigned char*>(Table.data()) + I;
    FMiniFat.push_back(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                       uint32_t(P[3]) << 24);
  }
}

// Searches the flat list in file order and takes the first match; the directory's tree links play
// no part. The pointer leads into FEntries, which does not change after construction.
const TCompoundFileReader::TEntry* TCompoundFileReader::Find(const std::string& Name) const {
  for (const TEntry& Entry : FEntries)
    if (Entry.Type == 2 && SameAsciiText(Entry.Name, Name))
      return &Entry;
  return nullptr;
}

bool TCompoundFileReader::HasStream(const std::string& Name) const { return Find(Name) != nullptr; }

std::string TCompoundFileReader::ReadStream(const std::string& Name) const {
  const TEntry* Entry = Find(Name);
  if (!Entry)
    throw ECompoundFileError("the compound file has no \"" + Name + "\" stream");
  if (Entry->Size > FBytes.size())
    throw ECompoundFileError("a stream is larger than the file");
  // The size alone decides the table: 4095 bytes are looked up in the small one, 4096 in the main
  // one.
  if (Entry->Size < FMiniCutoff)
    return ReadChain(Entry->Start, Entry->Size, FMiniFat, FMiniStream, FMiniSectorSize, 0);
  return ReadChain(Entry->Start, Entry->Size, FFat, FBytes, FSectorSize, 1);
}

namespace {
void Put16(std::string& Out, size_t At, uint16_t V) {
  Out[At] = char(V & 0xFF);
  Out[At + 1] = char(V >> 8);
}
void Put32(std::string& Out, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    Out[At + size_t(I)] = char((V >> (8 * I)) & 0xFF);
}
}  // namespace

// Sizes every part before allocating, since the table's own sectors need entries in it. One stream
// of up to 4096 bytes gives table sector 0, directory sector 1 and data sectors 2 to 9, which with
// the header makes 5632 bytes.
std::string WriteCompoundFile(const std::vector<std::pair<std::string, std::string>>& Streams) {
  constexpr int64_t Sector = 512;
  constexpr int64_t PerFatSector = Sector / 4;
  // Layout: the table sectors, the sectors that list them past the header's 109, the directory,
  // then each stream in turn.
  const int64_t DirectorySectors = (int64_t(Streams.size()) + 1 + 3) / 4;
  std::vector<int64_t> StreamSectors;
  int64_t DataSectors = 0;
  for (const auto& [Name, Bytes] : Streams) {
    const int64_t Size = std::max<int64_t>(int64_t(Bytes.size()), 4096);
    StreamSectors.push_back((Size + Sector - 1) / Sector);
    DataSectors += StreamSectors.back();
  }
  // Past 109 table sectors, the list of them goes on in list sectors of 127 entries and a link.
  int64_t FatSectors = 1, DifatSectors = 0;
  // Adding a table sector can call for another list sector, and both need table entries, so the
  // count grows until the table covers itself and all the rest. The first list sector appears at
  // 110 table sectors, the second at 237.
  for (;;) {
    DifatSectors = FatSectors > HeaderDifatEntries ? (FatSectors - HeaderDifatEntries + 126) / 127 : 0;
    if (FatSectors * PerFatSector >= FatSectors + DifatSectors + DirectorySectors + DataSectors)
      break;
    ++FatSectors;
  }
  const int64_t Total = FatSectors + DifatSectors + DirectorySectors + DataSectors;
  // Keeps the sector numbers and sizes below within the 32-bit fields they are cast to.
  if (Total > 0x7FFFFFF0 / Sector)
    throw ECompoundFileError("the book is too large for the file format");

  std::string Out(size_t((Total + 1) * Sector), '\0');
  std::memcpy(Out.data(), Signature, 8);
  Put16(Out, 0x18, 0x003E);  // minor version
  Put16(Out, 0x1A, 0x0003);  // major version 3: 512-byte sectors
  Put16(Out, 0x1C, 0xFFFE);  // byte order mark
  Put16(Out, 0x1E, 9);       // sector shift
  Put16(Out, 0x20, 6);       // small-sector shift
  Put32(Out, 0x2C, uint32_t(FatSectors));
  Put32(Out, 0x30, uint32_t(FatSectors + DifatSectors));  // the directory follows the tables
  Put32(Out, 0x38, 4096);
  Put32(Out, 0x3C, EndOfChain);  // no small-sector table
  Put32(Out, 0x44, DifatSectors > 0 ? uint32_t(FatSectors) : EndOfChain);
  Put32(Out, 0x48, uint32_t(DifatSectors));
  for (int I = 0; I < HeaderDifatEntries; ++I)
    Put32(Out, size_t(0x4C + 4 * I), I < FatSectors ? uint32_t(I) : FreeSector);
  for (int64_t D = 0; D < DifatSectors; ++D) {
    const size_t At = size_t((FatSectors + D + 1) * Sector);
    for (int64_t I = 0; I < 127; ++I) {
      // Goes on where the header's list stops: the first list sector starts at table sector 109,
      // the second at 236.
      const int64_t Listed = HeaderDifatEntries + D * 127 + I;
      Put32(Out, At + size_t(4 * I), Listed < FatSectors ? uint32_t(Listed) : FreeSector);
    }
    Put32(Out, At + 127 * 4, D + 1 < DifatSectors ? uint32_t(FatSectors + D + 1) : EndOfChain);
  }

  std::vector<uint32_t> Fat(size_t(FatSectors * PerFatSector), FreeSector);
  for (int64_t I = 0; I < FatSectors; ++I)
    Fat[size_t(I)] = FatSector;
  for (int64_t I = 0; I < DifatSectors; ++I)
    Fat[size_t(FatSectors + I)] = 0xFFFFFFFC;  // a list sector
  // Links a run of neighbouring sectors: Chain(2, 8) puts 3 to 9 in entries 2 to 8 and the end
  // marker in entry 9.
  auto Chain = [&](int64_t First, int64_t Count) {
    for (int64_t I = 0; I < Count; ++I)
      Fat[size_t(First + I)] = I + 1 == Count ? EndOfChain : uint32_t(First + I + 1);
  };
  Chain(FatSectors + DifatSectors, DirectorySectors);
  std::vector<int64_t> Starts;
  int64_t Next = FatSectors + DifatSectors + DirectorySectors;
  for (size_t I = 0; I < Streams.size(); ++I) {
    Starts.push_back(Next);
    Chain(Next, StreamSectors[I]);
    // The extra sector skips the header, and the buffer's zero fill serves as padding behind the
    // bytes copied.
    std::memcpy(Out.data() + (Next + 1) * Sector, Streams[I].second.data(), Streams[I].second.size());
    Next += StreamSectors[I];
  }
  // The table sectors are the first ones of the file, one after the other.
  for (size_t I = 0; I < Fat.size(); ++I)
    Put32(Out, size_t(Sector + int64_t(I) * 4), Fat[I]);

  const size_t DirectoryAt = size_t((FatSectors + DifatSectors + 1) * Sector);
  auto PutEntry = [&](size_t Index, const std::string& Name, uint8_t Type, uint32_t Left,
                      uint32_t Right, uint32_t Child, uint32_t Start, uint32_t Size) {
    const size_t At = DirectoryAt + Index * size_t(EntrySize);
    const WideString WideName = Utf8ToWide(Name);
    for (size_t I = 0; I < WideName.size() && I < 31; ++I)
      Put16(Out, At + 2 * I, WideName[I]);
    // The length counts bytes with the closing zero, so "Workbook" gives 18; a name past 31 units
    // is cut to leave room for that zero.
    Put16(Out, At + 0x40, uint16_t((std::min<size_t>(WideName.size(), 31) + 1) * 2));
    Out[At + 0x42] = char(Type);
    Out[At + 0x43] = 1;  // black in the directory's red-black tree
    Put32(Out, At + 0x44, Left);
    Put32(Out, At + 0x48, Right);
    Put32(Out, At + 0x4C, Child);
    Put32(Out, At + 0x74, Start);
    Put32(Out, At + 0x78, Size);
  };
  // The streams hang under the root as a chain of right siblings, which keeps the tree valid
  // (all black, each path of equal length) only for one stream; a book writes one.
  PutEntry(0, "Root Entry", 5, NoStream, NoStream, Streams.empty() ? NoStream : 1, EndOfChain, 0);
  for (size_t I = 0; I < Streams.size(); ++I)
    PutEntry(I + 1, Streams[I].first, 2, NoStream,
             I + 1 < Streams.size() ? uint32_t(I + 2) : NoStream, NoStream, uint32_t(Starts[I]),
             uint32_t(std::max<size_t>(Streams[I].second.size(), 4096)));
  // Fills up the last directory sector. The links need the no-stream mark, because a zero would
  // name entry 0, the root; the type stays 0, which ReadDirectory skips.
  for (size_t I = Streams.size() + 1; I < size_t(DirectorySectors * 4); ++I) {
    const size_t At = DirectoryAt + I * size_t(EntrySize);
    Put32(Out, At + 0x44, NoStream);
    Put32(Out, At + 0x48, NoStream);
    Put32(Out, At + 0x4C, NoStream);
  }
  return Out;
}

}  // namespace mvx::xls
