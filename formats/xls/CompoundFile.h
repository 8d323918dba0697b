// The compound file: a small file system of sectors, a sector allocation table and a directory
// of named streams, inside which the .xls book keeps its "Workbook" stream.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"

// A damaged or unsupported compound file; Message() is the reason in a user's words.
MVX_DECLARE_EXCEPTION(ECompoundFileError, Exception);

namespace mvx::xls {

// Reads the streams of a compound file held in memory. Every sector number, chain, directory
// entry and size is checked against the bytes there; a fault raises ECompoundFileError.
class TCompoundFileReader {
public:
  // Checks the header and reads the allocation tables and the directory.
  explicit TCompoundFileReader(std::string Bytes);

  // Whether a stream of that name (compared without regard to ASCII case) is in the directory.
  bool HasStream(const std::string& Name) const;
  // The stream's bytes. Raises ECompoundFileError when it is missing or its chain is damaged.
  std::string ReadStream(const std::string& Name) const;

private:
  struct TEntry {
    std::string Name;  // UTF-8
    uint8_t Type = 0;  // 1 storage, 2 stream, 5 root
    uint32_t Start = 0;
    uint64_t Size = 0;
  };
  void ReadHeader();
  void ReadFat();
  void ReadDirectory();
  void ReadMiniStream();
  // The bytes of the chain starting at Start in Fat, of sectors of SectorSize bytes taken from
  // Source at (sector + SkipSectors) * SectorSize, cut to Size.
  std::string ReadChain(uint32_t Start, uint64_t Size, const std::vector<uint32_t>& Fat,
                        const std::string& Source, int64_t SectorSize, int64_t SkipSectors) const;
  const TEntry* Find(const std::string& Name) const;
  uint32_t Word32(int64_t Offset) const;

  std::string FBytes;
  int64_t FSectorSize = 512;
  int64_t FMiniSectorSize = 64;
  uint32_t FMiniCutoff = 4096;
  uint32_t FFatSectors = 0;
  uint32_t FFirstDirectory = 0;
  uint32_t FFirstMiniFat = 0;
  uint32_t FMiniFatSectors = 0;
  uint32_t FFirstDifat = 0;
  uint32_t FDifatSectors = 0;
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FMiniFat;
  std::vector<TEntry> FEntries;
  std::string FMiniStream;
};

// The bytes of a compound file that holds the given streams under its root, each at least 4096
// bytes long or padded with zeros to that size (so that no stream needs the small-sector table).
// Raises ECompoundFileError for streams beyond the 2 GiB a file of 512-byte sectors can hold.
std::string WriteCompoundFile(const std::vector<std::pair<std::string, std::string>>& Streams);

}  // namespace mvx::xls
