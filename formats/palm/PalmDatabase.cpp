#include "formats/palm/PalmDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/FailureReason.h"
#include "platform/Stream.h"

namespace mvx::palm {

namespace {
// 1899-12-30 to 1970-01-01.
constexpr int64_t SecondsFrom1899To1970 = 2209161600;
constexpr int64_t SecondsPerDay = 86400;
// Day number of 1904-01-01, and the seconds from 1904 to 1970.
constexpr int64_t DaysTo1904 = 1462;
constexpr int64_t SecondsFrom1904To1970 = 2082844800;

uint32_t ReadBE32(const uint8_t* P) {
  return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | uint32_t(P[3]);
}
uint16_t ReadBE16(const uint8_t* P) {
  return uint16_t((P[0] << 8) | P[1]);
}

std::string FixedString(const uint8_t* P, size_t Length) {
  size_t N = 0;
  while (N < Length && P[N] != 0)
    ++N;
  return std::string(reinterpret_cast<const char*>(P), N);
}

// Writes Text cut or NUL-padded to exactly Length bytes.
void WriteFixed(TStream& Stream, const std::string& Text, size_t Length) {
  std::string Bytes = Text.substr(0, Length);
  Bytes.resize(Length, '\0');
  Stream.WriteString(Bytes);
}
}  // namespace

// Read in 64 bits: a 32-bit sum would wrap for dates after 2036.
TDateTime PalmSecondsToDateTime(uint32_t Seconds) {
  const int64_t Total = int64_t(Seconds) + SecondsFrom1899To1970;
  return double(Total / SecondsPerDay) + double(Total % SecondsPerDay) / SecondsPerDay;
}

uint32_t DateTimeToPalmSeconds(TDateTime Value) {
  const double Days = std::trunc(Value);
  const double Fraction = Value - Days;
  const int64_t Seconds = (int64_t(Days) - DaysTo1904) * SecondsPerDay +
                          int64_t(std::nearbyint(Fraction * SecondsPerDay)) - SecondsFrom1904To1970;
  // Dates outside what 32 unsigned bits hold are kept at the nearest end.
  if (Seconds < 0)
    return 0;
  if (Seconds > int64_t(UINT32_MAX))
    return UINT32_MAX;
  return uint32_t(Seconds);
}


}  // namespace mvx::palm

using namespace mvx::palm;

namespace {
// Records are named in failure reasons as the file numbers them, from 0.
std::string RecordName(int32_t RecordNo) {
  return "record " + std::to_string(RecordNo - 1);
}

// The byte at which the entry of record RecordNo (counting from 1) starts.
int64_t EntryOffset(int32_t RecordNo) {
  return HeaderSize + int64_t(RecordNo - 1) * RecordEntrySize;
}

// Record data is written in blocks of about this size, and read in blocks of this size.
constexpr size_t WriteBlockSize = size_t(1) << 20;
constexpr int64_t ReadBlockSize = int64_t(1) << 18;
}  // namespace

// ---- TPDBRecordHeader ------------------------------------------------------------------------

TPDBRecordHeader::TPDBRecordHeader(int64_t AOffset, int64_t ASize) : Offset(AOffset), Size(ASize) {
  if (AOffset < 0 || ASize < 0)
    throw EInvalidPalmDatabase(SCorruptRecordHeaders);
}

// ---- TPalmDatabase ---------------------------------------------------------------------------

TPalmDatabase::TPalmDatabase(std::string AFileName, bool Load) : FileName(std::move(AFileName)) {
  if (Load)
    ReadHeader();
}

void TPalmDatabase::ReadHeader() {
  uint8_t H[HeaderSize];
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    FileSize = Stream.Size();
    if (FileSize >= HeaderSize)
      Stream.ReadBuffer(H, HeaderSize);
  } catch (const Exception&) {
    mvx::RecordFailureReason("the Palm database header cannot be read");
    throw EInvalidPalmDatabase(SErrorReadingFile);
  }
  if (FileSize < HeaderSize) {
    mvx::RecordFailureReason("the file holds " + std::to_string(FileSize) +
                             " bytes, fewer than the 78 of a Palm database header");
    throw EInvalidPalmDatabase(SErrorReadingFile);
  }

  Name = FixedString(H, 32);
  const uint16_t Attributes = ReadBE16(H + 32);
  ReadOnly = Attributes & 0x0002;
  AppInfoDirty = Attributes & 0x0004;
  Backup = Attributes & 0x0008;
  OKToInstallNewer = Attributes & 0x0010;
  ResetAfterInstall = Attributes & 0x0020;
  CopyPrevention = Attributes & 0x0040;
  Version = ReadBE16(H + 34);
  CreationDate = PalmSecondsToDateTime(ReadBE32(H + 36));
  ModificationDate = PalmSecondsToDateTime(ReadBE32(H + 40));
  LastBackupDate = PalmSecondsToDateTime(ReadBE32(H + 44));
  ModificationNumber = ReadBE32(H + 48);
  AppInfoID = ReadBE32(H + 52);
  SortInfoID = ReadBE32(H + 56);
  DBType = std::string(reinterpret_cast<const char*>(H + 60), 4);
  Creator = std::string(reinterpret_cast<const char*>(H + 64), 4);
  UniqueIDSeed = ReadBE32(H + 68);
  NextRecordListID = ReadBE32(H + 72);
  NumRecords = ReadBE16(H + 76);

  // The entry list must fit in the file before anything relies on the count.
  const int64_t EntriesEnd = HeaderSize + int64_t(NumRecords) * RecordEntrySize;
  if (EntriesEnd > FileSize) {
    mvx::RecordFailureReasonAt("the header lists " + std::to_string(NumRecords) +
                                   " records, whose entries end at byte " +
                                   std::to_string(EntriesEnd) + ", past the end of the file (" +
                                   std::to_string(FileSize) + " bytes)",
                               76);
    throw EInvalidPalmDatabase(SNotPalmDatabase);
  }
}

// ---- TPalmPDB --------------------------------------------------------------------------------

TPalmPDB::TPalmPDB(std::string AFileName, bool Load) : TPalmDatabase(std::move(AFileName), Load) {
  if (Load)
    ReadRecordEntries();
}

TPalmPDB::~TPalmPDB() = default;

TFileStream& TPalmPDB::File() {
  if (!FFile)
    FFile = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  return *FFile;
}

void TPalmPDB::ReadRecordEntries() {
  FreeRecords();
  FFile.reset();
  FBlock.clear();
  TFileStream& Stream = File();
  FileSize = Stream.Size();
  const int64_t EntriesEnd = HeaderSize + int64_t(NumRecords) * RecordEntrySize;
  if (EntriesEnd > FileSize) {
    mvx::RecordFailureReasonAt("the header lists " + std::to_string(NumRecords) +
                                   " records, whose entries end at byte " +
                                   std::to_string(EntriesEnd) + ", past the end of the file (" +
                                   std::to_string(FileSize) + " bytes)",
                               76);
    throw EInvalidPalmDatabase(SNotPalmDatabase);
  }
  std::string Entries(size_t(EntriesEnd - HeaderSize), '\0');
  Stream.SetPosition(HeaderSize);
  Stream.ReadBuffer(Entries.data(), int64_t(Entries.size()));
  std::vector<int64_t> Offsets;
  Offsets.reserve(NumRecords);
  for (int32_t No = 1; No <= NumRecords; ++No) {
    const auto* Entry = reinterpret_cast<const uint8_t*>(Entries.data()) +
                        size_t(No - 1) * RecordEntrySize;
    const int64_t Offset = ReadBE32(Entry);
    // Record data lies after the entry list, inside the file, each record after the one before.
    std::string Fault;
    if (Offset < EntriesEnd)
      Fault = "lies inside the header and record list (bytes 0 to " +
              std::to_string(EntriesEnd - 1) + ")";
    else if (Offset > FileSize)
      Fault = "lies beyond the end of the file (" + std::to_string(FileSize) + " bytes)";
    else if (!Offsets.empty() && Offset < Offsets.back())
      Fault = "lies before that of " + RecordName(No - 1) + " (" +
              std::to_string(Offsets.back()) + ")";
    if (!Fault.empty()) {
      mvx::RecordFailureReasonAt(RecordName(No) + " offset " + std::to_string(Offset) + " " + Fault,
                                 EntryOffset(No));
      throw EInvalidPalmDatabase(SCorruptRecordHeaders);
    }
    Offsets.push_back(Offset);
  }
  FRecords.reserve(Offsets.size());
  for (size_t I = 0; I < Offsets.size(); ++I) {
    const int64_t End = I + 1 < Offsets.size() ? Offsets[I + 1] : FileSize;
    FRecords.push_back(std::make_unique<TPDBRecordHeader>(Offsets[I], End - Offsets[I]));
  }
  FFileOffsets = std::move(Offsets);
  FLayoutStale = false;
}

TPDBRecordHeader* TPalmPDB::Records(int32_t RecordNo) const {
  if (RecordNo < 1 || RecordNo > RecordCount()) {
    std::string Message = mvx::SListIndexError;
    Message.replace(Message.find("%d"), 2, std::to_string(RecordNo));
    throw EListError(Message);
  }
  if (FLayoutStale)
    LayOutRecords();
  return FRecords[size_t(RecordNo) - 1].get();
}

AnsiString TPalmPDB::ReadRecord(int32_t RecordNo) {
  AnsiString Buffer;
  AppendRecord(RecordNo, Buffer);
  return Buffer;
}

void TPalmPDB::AppendRecord(int32_t RecordNo, AnsiString& Buffer) {
  if (RecordNo < 1 || RecordNo > RecordCount())
    mvx::RecordFailureReason(RecordName(RecordNo) + " does not exist: the database holds " +
                             std::to_string(RecordCount()) + " records");
  const TPDBRecordHeader* Record = Records(RecordNo);
  // A record read from the file keeps its place there while records set since move the others.
  const int64_t Offset = size_t(RecordNo) <= FFileOffsets.size()
                             ? FFileOffsets[size_t(RecordNo) - 1]
                             : Record->Offset;
  const size_t Start = Buffer.size();
  Buffer.resize(Start + size_t(Record->Size));
  try {
    ReadFileBytes(Offset, Record->Size, Buffer.data() + Start);
  } catch (const Exception&) {
    Buffer.resize(Start);
    // The file may have changed since the entries were read.
    mvx::RecordFailureReasonAt(RecordName(RecordNo) + " (" + std::to_string(Record->Size) +
                                   " bytes) cannot be read: the file ends before it does",
                               Offset);
    throw;
  }
}

// Records are read in blocks: those read in file order, as a book reads its text, cost one
// system call a block instead of one or two a record.
void TPalmPDB::ReadFileBytes(int64_t Offset, int64_t Count, char* Into) {
  const int64_t BlockEnd = FBlockStart + int64_t(FBlock.size());
  if (Offset >= FBlockStart && Offset + Count <= BlockEnd) {
    std::memcpy(Into, FBlock.data() + (Offset - FBlockStart), size_t(Count));
    return;
  }
  TFileStream& Stream = File();
  Stream.SetPosition(Offset);
  if (Count >= ReadBlockSize) {
    Stream.ReadBuffer(Into, Count);
    return;
  }
  FBlock.resize(size_t(ReadBlockSize));
  FBlockStart = Offset;
  // The file may have changed since the entries were read: what it still holds must cover the
  // record.
  const int64_t Got = std::max<int64_t>(0, Stream.Read(FBlock.data(), ReadBlockSize));
  FBlock.resize(size_t(Got));
  if (Got < Count) {
    Stream.SetPosition(Offset);
    Stream.ReadBuffer(Into, Count);  // raises the stream's read error
  }
  std::memcpy(Into, FBlock.data(), size_t(Count));
}

void TPalmPDB::SetRecord(int32_t RecordNo, AnsiString Buffer) {
  if (RecordNo < 0) {
    std::string Message = mvx::SListIndexError;
    Message.replace(Message.find("%d"), 2, std::to_string(RecordNo));
    throw EListError(Message);
  }
  if (RecordNo == 0)
    RecordNo = RecordCount() + 1;
  while (RecordCount() < RecordNo)
    FRecords.push_back(std::make_unique<TPDBRecordHeader>(0, 0));
  TPDBRecordHeader* Record = FRecords[size_t(RecordNo) - 1].get();
  Record->Size = int64_t(Buffer.size());
  Record->Data = std::move(Buffer);
  // Offsets are laid out again when next asked for, not once per record set.
  FLayoutStale = true;
}

void TPalmPDB::SetRecordAttributes(int32_t RecordNo, TPDBRecordAttributes Attributes,
                                   uint32_t UniqueID) {
  if (RecordNo < 1 || RecordNo > RecordCount())
    return;
  TPDBRecordHeader* Record = FRecords[size_t(RecordNo) - 1].get();
  Record->Attributes = Attributes & 0xF0;
  Record->UniqueID = UniqueID & 0xFFFFFF;
}

void TPalmPDB::FreeRecords() {
  FRecords.clear();
  FFileOffsets.clear();
  FLayoutStale = false;
}

// The first record's data follows the last entry with no gap; each further record follows the
// previous one.
void TPalmPDB::LayOutRecords() const {
  int64_t Offset = HeaderSize + int64_t(FRecords.size()) * RecordEntrySize;
  for (const auto& Record : FRecords) {
    Record->Offset = Offset;
    Offset += Record->Size;
  }
  FLayoutStale = false;
}

void TPalmPDB::WriteFile() {
  if (int64_t(FRecords.size()) > MaxRecords) {
    mvx::RecordFailureReason("the database would hold " + std::to_string(FRecords.size()) +
                             " records; a Palm database holds at most 65535");
    throw EInvalidPalmDatabase(STooManyRecords);
  }
  // Records known only by their place in the current file are copied from it before the file
  // is replaced.
  for (int32_t I = 1; I <= RecordCount(); ++I) {
    TPDBRecordHeader* Record = FRecords[size_t(I) - 1].get();
    if (!Record->Data) {
      if (Record->Size == 0)
        Record->Data.emplace();
      else
        Record->Data = ReadRecord(I);
    }
  }
  LayOutRecords();
  const int64_t Total =
      FRecords.empty() ? HeaderSize : FRecords.back()->Offset + FRecords.back()->Size;
  // Offsets are 32-bit fields.
  if (Total > int64_t(UINT32_MAX)) {
    mvx::RecordFailureReason("the database would be " + std::to_string(Total) +
                             " bytes long; record offsets in a Palm database reach 4294967295");
    throw EInvalidPalmDatabase(SCorruptRecordHeaders);
  }

  const TDateTime Stamp = ::Now();
  const uint32_t Seconds = DateTimeToPalmSeconds(Stamp);
  uint16_t Attributes = 0;
  if (ReadOnly)
    Attributes |= 0x0002;
  if (AppInfoDirty)
    Attributes |= 0x0004;
  if (Backup)
    Attributes |= 0x0008;
  if (OKToInstallNewer)
    Attributes |= 0x0010;
  if (ResetAfterInstall)
    Attributes |= 0x0020;
  if (CopyPrevention)
    Attributes |= 0x0040;

  // Header and entries go out as one block, the records in blocks of about a megabyte.
  TMemoryStream Block;
  WriteFixed(Block, Name.substr(0, 31), 32);
  Block.WriteUInt16BE(Attributes);
  Block.WriteUInt16BE(0);        // version
  Block.WriteUInt32BE(Seconds);  // creation
  Block.WriteUInt32BE(Seconds);  // modification
  Block.WriteUInt32BE(0);        // last backup
  Block.WriteUInt32BE(0);        // modification number
  Block.WriteUInt32BE(0);        // application info
  Block.WriteUInt32BE(0);        // sort info
  Block.WriteString("TEXt");
  Block.WriteString("REAd");
  Block.WriteUInt32BE(0);  // unique ID seed
  Block.WriteUInt32BE(0);  // next record list
  Block.WriteUInt16BE(uint16_t(FRecords.size()));
  for (const auto& Record : FRecords) {
    Block.WriteUInt32BE(uint32_t(Record->Offset));
    Block.WriteUInt8(Record->Attributes & 0xF0);
    Block.WriteUInt8(uint8_t(Record->UniqueID >> 16));
    Block.WriteUInt8(uint8_t(Record->UniqueID >> 8));
    Block.WriteUInt8(uint8_t(Record->UniqueID));
  }

  TAtomicFileStream Stream(FileName);
  Stream.WriteBuffer(Block.Memory(), Block.Size());
  std::string Data;
  Data.reserve(WriteBlockSize);
  for (const auto& Record : FRecords) {
    Data += *Record->Data;
    if (Data.size() >= WriteBlockSize) {
      Stream.WriteString(Data);
      Data.clear();
    }
  }
  Stream.WriteString(Data);
  FileSize = Stream.Size();
  Stream.Commit();
  // The records now lie where the new file has them.
  FFile.reset();
  FBlock.clear();
  FFileOffsets.clear();
  for (const auto& Record : FRecords)
    FFileOffsets.push_back(Record->Offset);

  Version = 0;
  CreationDate = ModificationDate = PalmSecondsToDateTime(Seconds);
  LastBackupDate = PalmSecondsToDateTime(0);
  ModificationNumber = AppInfoID = SortInfoID = UniqueIDSeed = NextRecordListID = 0;
  DBType = "TEXt";
  Creator = "REAd";
  NumRecords = uint16_t(FRecords.size());
  for (auto& Record : FRecords)
    Record->Data.reset();
}
