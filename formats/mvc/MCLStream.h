// The compressed, optionally password-protected container of the mvc format: a 128-byte header,
// then a chain of blocks, each a 16-byte block header and the block's packed (and, when
// protected, encrypted) data. Streams over it work on uncompressed positions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"

// One block header as stored (all little-endian, signed 32-bit).
struct TMCLBlockHeader {
  int32_t PackedSize = 0;
  int32_t UnpackedSize = 0;
  uint32_t CRC = 0;
  int32_t NextOffset = 0;
};

// The table of block headers with the file offset of each.
class TMCLHeadersArray {
public:
  struct TEntry {
    TMCLBlockHeader Header;
    int64_t Offset = 0;
  };
  int32_t Count() const { return int32_t(FItems.size()); }
  // Grows with empty entries or shrinks; 0 frees everything. Capacity grows by a step that
  // starts at 100 and doubles up to 10,000.
  void SetCount(int32_t Value);
  void Add(const TMCLBlockHeader& Header, int64_t Offset);
  TEntry& operator[](int32_t Index) { return FItems.at(size_t(Index)); }
  const TEntry& operator[](int32_t Index) const { return FItems.at(size_t(Index)); }

private:
  std::vector<TEntry> FItems;
  size_t FGrowStep = 100;
  size_t FShrinkStep = 100;
};

// A stream over another stream that it does not own. Read, Write, Seek and SetSize pass
// through; a write of a byte or more and a size change set Modified.
class TMCLBaseStream : public TStream {
public:
  // Raises Exception "TMCLBaseStream.Create - Stream = nil." for no stream.
  explicit TMCLBaseStream(TStream* Stream);

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  // Copies the whole content into Target from its start (a block at a time); TolerateDamage
  // delivers damaged blocks zero-filled instead of failing. Both positions are kept.
  virtual void SaveToStream(TStream& Target, bool TolerateDamage = false);
  // Replaces the whole content with Source's.
  virtual void LoadFromStream(TStream& Source);
  // Written through a temporary file renamed over FileName at the end.
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromFile(const std::string& FileName);

  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool TolerateDamage() const { return FTolerateDamage; }
  void SetTolerateDamage(bool Value) { FTolerateDamage = Value; }
  int32_t CopyChunkSize() const { return FCopyChunkSize; }

  std::function<void(TMCLBaseStream* Sender, double Percent)> OnProgress;

protected:
  TMCLBaseStream() = default;
  void Progress(double Percent);

  TStream* FStream = nullptr;  // borrowed
  int32_t FCopyChunkSize = 1048576;
  bool FModified = false;
  bool FTolerateDamage = false;
  bool FInCopy = false;
};

// Adds what every compressed stream reports.
class TMCLBaseCompressedStream : public TMCLBaseStream {
public:
  virtual int64_t GetCompressedSize() { return FCompressedSize; }
  virtual double GetCompressionRate() { return FCompressionRate; }
  virtual void ChangeCompressionLevel(uint8_t Type) { FCompressionType = Type; }
  virtual bool GetProtected() { return false; }
  virtual void ChangeProtection(bool) {}
  virtual TMCLBaseStream* GetDataStream() { return nullptr; }
  uint8_t CompressionType() const { return FCompressionType; }

protected:
  using TMCLBaseStream::TMCLBaseStream;
  int64_t FCompressedSize = 0;
  uint8_t FCompressionType = 0;
  double FCompressionRate = 0;
  std::string FPassword;
};

// The container over a caller's data stream (borrowed). Plain data (no "AACS" header, or under
// 128 bytes) passes straight through as type 0.
class TMCLStream : public TMCLBaseCompressedStream {
public:
  // Raises Exception with the container's messages: "TMCLStream.Create - data stream = nil.",
  // "TMCLStream.LoadHeaders - no password specified.", "... - invalid password.", and
  // "TMCLStream.LoadHeaders - invalid header." for a header or block chain that does not fit
  // the data. Opening never writes to the data. Every failure to open or to read a block also
  // records the failure reason (platform/FailureReason.h): the field or block that was wrong
  // and the byte offset where it shows.
  TMCLStream(TStream* DataStream, bool CreateNew, const std::string& Password,
             uint8_t CompressionType, int32_t ExtraSize);
  ~TMCLStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  int64_t GetCompressedSize() override;
  double GetCompressionRate() override;
  bool GetProtected() override;
  TMCLBaseStream* GetDataStream() override { return FDataWrapper.get(); }

  int32_t BlockSize() const { return FBlockSizeValue; }
  int32_t BlockCount() const { return FHeaders.Count(); }
  const TMCLHeadersArray& Headers() const { return FHeaders; }
  int32_t ExtraSize() const;
  bool Plain() const { return FPlain; }

private:
  void LoadHeaders();
  void ReloadIfModified();
  void WriteHeader();
  void UpdateRate();
  // The block's unpacked bytes (UnpackedSize of them); raises the LoadBlock messages.
  std::vector<uint8_t> LoadBlock(int32_t Index);
  // The block as LoadBlock gives it, kept from the last read that met it, so that reading a
  // block in small pieces unpacks it once. Only blocks that unpacked whole are kept.
  const std::vector<uint8_t>& ReadBlock(int32_t Index);
  // Packs Count bytes for block Index: fills its header's sizes and CRC, answers the stored
  // bytes (encrypted when protected).
  std::vector<uint8_t> PrepareBufferForWriting(int32_t Index, const uint8_t* Data, int32_t Count);
  void ExtendWithZeros(int64_t NewSize);

  std::unique_ptr<TMCLBaseStream> FDataWrapper;
  TMCLHeadersArray FHeaders;
  int32_t FSizeValue = 0;
  int32_t FCurrentBlock = 0;
  int32_t FPosition = 0;
  int32_t FBlockSizeValue = 1048576;
  bool FPlain = true;
  uint8_t FHeader[128] = {};
  int32_t FKeptIndex = -1;  // the block in FKept, or -1
  std::vector<uint8_t> FKept;
};

// A container stream with a read-only mode over an inner TMCLStream.
class TMCLAdvCompressedStream : public TMCLBaseCompressedStream {
public:
  int64_t Read(void* Buffer, int64_t Count) override;
  // Raise Exception "TMCLAdvCompressedStream.Write - file is in read only mode." (and the
  // SetSize and LoadFromStream messages) in read-only mode.
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  void SaveToStream(TStream& Target, bool TolerateDamage = false) override;
  void LoadFromStream(TStream& Source) override;

  int64_t GetCompressedSize() override;
  double GetCompressionRate() override;
  bool GetProtected() override;
  TMCLBaseStream* GetDataStream() override;
  bool ReadOnly() const { return FReadOnly; }
  TMCLStream* Inner() { return FInner.get(); }

protected:
  TMCLAdvCompressedStream() = default;
  TMCLStream& InnerStream();

  bool FReadOnly = false;
  std::unique_ptr<TMCLStream> FInner;
};

// The container on a file. Mode 0xFFFF creates: the content goes to a temporary file beside
// the target, which replaces the target only on Commit() (or when the object is destroyed after
// no failed operation), so a failed save keeps the old file. Mode 0 opens for reading.
class TMCLFileStream : public TMCLAdvCompressedStream {
public:
  TMCLFileStream(const std::string& FileName, uint16_t Mode, const std::string& Password,
                 uint8_t CompressionType, int32_t ExtraSize);
  ~TMCLFileStream() override;

  int64_t Write(const void* Buffer, int64_t Count) override;
  void SetSize(int64_t NewSize) override;
  void LoadFromStream(TStream& Source) override;

  // Puts a newly created file in its place (raises EWriteError when that fails); afterwards the
  // file stays open for reading and writing. Does nothing for files opened otherwise.
  void Commit();
  // Rewrite the whole file with another type, or with protection added or removed, through a
  // temporary file.
  void ChangeCompressionLevel(uint8_t Type) override;
  void ChangeProtection(bool On) override;
  const std::string& FileName() const { return FFileName; }

private:
  void Open(uint16_t Mode, bool CreateNew, uint8_t Type, const std::string& Password);
  void Close();
  void Rewrite(uint8_t Type, const std::string& OldPassword, const std::string& NewPassword);
  template <class TOperation>
  auto Guarded(TOperation Operation);

  std::unique_ptr<TFileStream> FFile;
  uint16_t FMode;
  std::string FFileName;
  int32_t FExtraSize;
  bool FPending = false;  // a created file not yet in its place
  bool FFailed = false;
};

namespace mvx {
// The block checksum: reflected CRC-32 (0xEDB88320) started at 0, with no final inversion.
uint32_t BlockChecksum(const uint8_t* Data, int64_t Count);
// True for an existing file of at least 128 bytes that begins with "AACS" and has a non-zero
// byte at offset 22, or begins with "EHFS" with a non-zero byte at offset 8.
bool IsMCLFileProtected(const std::string& FileName);
// The block size a new container of this type gets.
int32_t BlockSizeOfType(uint8_t Type);
// Copies the whole content of the container of a document file (Data, from its start) into
// Target. The stream classes pass short or headerless data through as plain; a document file
// must hold a document, so data cut inside the 128-byte header and a container of no blocks
// with data after its header are refused here. No data at all, and a container of no blocks and
// nothing more, hold an empty document (which is no bytes). Raises Exception with the
// container's messages (and "TMCLStream - empty file." / "... - truncated header."); the
// failure reason recorded names what was wrong and where.
void UnpackDocumentContainer(TStream& Data, const std::string& Password, TStream& Target);
}  // namespace mvx
