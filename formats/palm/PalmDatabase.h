// Palm handheld databases (PDB files): the 78-byte header, the list of 8-byte record entries and
// the record data. All numbers in the file are big-endian.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Types.h"

MVX_DECLARE_EXCEPTION(EInvalidPalmDatabase, Exception);

class TFileStream;

namespace mvx::palm {
inline constexpr const char* SErrorReadingFile = "Error reading file";
inline constexpr const char* SNotPalmDatabase =
    "This is not a Palm database or the header is corrupt";
inline constexpr const char* SCorruptRecordHeaders =
    "Invalid Palm database: the record headers are corrupt";
inline constexpr const char* STooManyRecords = "A Palm database holds at most 65535 records";

inline constexpr int64_t HeaderSize = 78;
inline constexpr int64_t RecordEntrySize = 8;
// The record count is a 16-bit field.
inline constexpr int64_t MaxRecords = 65535;

// Palm dates: seconds since 1970-01-01 00:00 as an unsigned 32-bit number.
TDateTime PalmSecondsToDateTime(uint32_t Seconds);
uint32_t DateTimeToPalmSeconds(TDateTime Value);
}  // namespace mvx::palm

// Record attribute flags, as the bits of the entry's attribute byte.
enum TPDBRecordAttribute : uint8_t {
  praSecret = 0x10,
  praBusy = 0x20,
  praDirty = 0x40,
  praDelete = 0x80,
};
// A set of TPDBRecordAttribute bits.
using TPDBRecordAttributes = uint8_t;

// One record: where it lies in the file, its attributes and, once loaded or set, its data.
struct TPDBRecordHeader {
  // Raises EInvalidPalmDatabase when Offset or Size is negative.
  TPDBRecordHeader(int64_t Offset, int64_t Size);

  int64_t Offset = 0;  // from the start of the file
  TPDBRecordAttributes Attributes = 0;
  uint32_t UniqueID = 0;  // 3 bytes
  int64_t Size = 0;
  std::optional<AnsiString> Data;  // none when not loaded or set
};

// The database header.
class TPalmDatabase {
public:
  // Keeps the file name; with Load, reads the header (EInvalidPalmDatabase on failure).
  TPalmDatabase(std::string FileName, bool Load);
  virtual ~TPalmDatabase() = default;
  TPalmDatabase(const TPalmDatabase&) = delete;
  TPalmDatabase& operator=(const TPalmDatabase&) = delete;

  // Reads the 78-byte header. "Error reading file" when the file cannot be opened or is
  // shorter than the header; "This is not a Palm database or the header is corrupt" when the
  // header announces more record entries than the file holds.
  void ReadHeader();

  std::string FileName;
  int64_t FileSize = 0;
  AnsiString Name;  // at most 31 characters are written
  bool ReadOnly = false;
  bool AppInfoDirty = false;
  bool Backup = false;
  bool OKToInstallNewer = false;
  bool ResetAfterInstall = false;
  bool CopyPrevention = false;
  uint16_t Version = 0;
  TDateTime CreationDate = 0;
  TDateTime ModificationDate = 0;
  TDateTime LastBackupDate = 0;
  uint32_t ModificationNumber = 0;
  uint32_t AppInfoID = 0;
  uint32_t SortInfoID = 0;
  uint32_t UniqueIDSeed = 0;
  uint32_t NextRecordListID = 0;
  AnsiString DBType;   // 4 characters
  AnsiString Creator;  // 4 characters
  uint16_t NumRecords = 0;
};

// A database with its records. Record numbers count from 1; failure reasons
// (mvx::RecordFailureReason) name records as the file numbers them, from 0, with the byte of
// the file where the fault lies.
class TPalmPDB : public TPalmDatabase {
public:
  // As TPalmDatabase; with Load, also reads the record entries.
  TPalmPDB(std::string FileName, bool Load);
  ~TPalmPDB() override;

  // Reads NumRecords entries after the header. A record's size is the next record's offset
  // minus its own (the last one's: the file size minus its offset). Offsets that point into the
  // header or the entry list, go backwards or lie past the end of the file raise
  // EInvalidPalmDatabase "Invalid Palm database: the record headers are corrupt". No data is
  // loaded.
  void ReadRecordEntries();
  // The bytes of record RecordNo, read from the file (the caller owns them). A number outside
  // the list raises EListError; file errors pass as the stream's exceptions. The file stays open
  // for the next record until the database is written or destroyed.
  AnsiString ReadRecord(int32_t RecordNo);
  // The same, appended to Buffer (which is left as it was when the record cannot be read).
  void AppendRecord(int32_t RecordNo, AnsiString& Buffer);
  // Makes Buffer the data of record RecordNo; 0 appends a new record, a number beyond the list
  // appends empty records up to it. Offsets are laid out again, each record right after the
  // previous one (once, when Records or WriteFile next needs them).
  void SetRecord(int32_t RecordNo, AnsiString Buffer);
  // Sets the attributes and the unique ID of an existing record; does nothing otherwise.
  void SetRecordAttributes(int32_t RecordNo, TPDBRecordAttributes Attributes, uint32_t UniqueID);
  void FreeRecords();
  // Writes header, entries and data to FileName through a temporary file that replaces it only
  // when complete. A record that was never loaded is copied from the current file first.
  // Raises EInvalidPalmDatabase "A Palm database holds at most 65535 records" when the list is
  // longer than the format holds. Afterwards FileSize is the length written and the data of
  // every record is released.
  void WriteFile();

  int32_t RecordCount() const { return int32_t(FRecords.size()); }
  // Borrowed; valid while the record is listed.
  TPDBRecordHeader* Records(int32_t RecordNo) const;

private:
  void LayOutRecords() const;
  // The open file the records are read from.
  TFileStream& File();
  // Count bytes of the file from Offset, through the block last read when it holds them.
  void ReadFileBytes(int64_t Offset, int64_t Count, char* Into);

  std::vector<std::unique_ptr<TPDBRecordHeader>> FRecords;
  mutable bool FLayoutStale = false;
  std::unique_ptr<TFileStream> FFile;
  // Where each record lies in that file, as its entries say (records set since then may have
  // moved the offsets that will be written).
  std::vector<int64_t> FFileOffsets;
  // The block of the file read last, and where it starts.
  std::string FBlock;
  int64_t FBlockStart = 0;
};
