// Streams: the abstract TStream with its raising ReadBuffer/WriteBuffer, memory streams with a
// capacity hook, and file streams (including the atomic replace every saver uses).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

enum TSeekOrigin : uint16_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// A stream of bytes. Positions and sizes are 64-bit; Seek is never clamped (a position past the
// end is allowed, and a write there extends the stream).
class TStream {
public:
  virtual ~TStream() = default;

  // Reads at most Count bytes; returns how many were read (0 at the end or for Count <= 0).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes Count bytes; returns how many were written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  // Reads exactly Count bytes or raises EReadError "Stream read error" (a file stream whose
  // read failed in the system names the file and the reason instead).
  void ReadBuffer(void* Buffer, int64_t Count);
  // Writes exactly Count bytes or raises EWriteError "Stream write error" (a file stream names
  // the file and the system's reason).
  void WriteBuffer(const void* Buffer, int64_t Count);

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);
  // Bytes from the position to the end (0 when the position is past the end).
  int64_t Remaining();

  // Copies Count bytes from Source (all of Source from its start when Count is 0); returns the
  // number copied. Raises EReadError when Source runs short.
  int64_t CopyFrom(TStream& Source, int64_t Count);

  // Little-endian helpers for format code; each raises EReadError on a short read.
  uint8_t ReadUInt8();
  uint16_t ReadUInt16LE();
  uint32_t ReadUInt32LE();
  uint16_t ReadUInt16BE();
  uint32_t ReadUInt32BE();
  void WriteUInt8(uint8_t Value);
  void WriteUInt16LE(uint16_t Value);
  void WriteUInt32LE(uint32_t Value);
  void WriteUInt16BE(uint16_t Value);
  void WriteUInt32BE(uint32_t Value);
  void WriteString(const std::string& Bytes) { WriteBuffer(Bytes.data(), int64_t(Bytes.size())); }

protected:
  // Raised by ReadBuffer / WriteBuffer when the stream gave fewer bytes than asked for.
  [[noreturn]] virtual void RaiseReadError();
  [[noreturn]] virtual void RaiseWriteError();
};

// A stream over one contiguous block of memory that it does not own; descendants decide who
// allocates.
class TCustomMemoryStream : public TStream {
public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }

  void* Memory() const { return FMemory; }
  void SaveToStream(TStream& Stream);
  void SaveToFile(const std::string& FileName);
  // The bytes as a string (a copy).
  std::string Bytes() const { return std::string(static_cast<const char*>(FMemory), size_t(FSize)); }

protected:
  void SetPointer(void* Memory, int64_t Size);
  int64_t FPositionValue() const { return FPosition; }

  void* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// A growable memory stream that owns its block. Realloc is the capacity hook: it is given the
// requested capacity by reference (it may round it) and returns the new block.
class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int64_t Write(const void* Buffer, int64_t Count) override;
  void SetSize(int64_t NewSize) override;
  virtual void Clear();
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  int64_t Capacity() const { return FCapacity; }

protected:
  // Rounds a growing request up to 8 KiB steps; a request of 0 frees the block.
  virtual void* Realloc(int64_t& NewCapacity);
  void SetCapacity(int64_t NewCapacity);

  int64_t FCapacity = 0;
};

// Open modes, as the platform numbers them.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// A stream on a file. fmCreate creates or truncates; the others open an existing file.
// Only a regular file is opened: a folder, a named pipe, a device or a socket is refused
// without waiting for it ("Is a named pipe, not a regular file"). Raises EFCreateError /
// EFOpenError with the platform's message; a read or write the system refuses raises
// EReadError / EWriteError naming the file and the system's reason. Each of these also records
// the reason (mvx::RecordFailureReason).
class TFileStream : public TStream {
public:
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

protected:
  TFileStream() = default;
  void OpenHandle(const std::string& FileName, uint16_t Mode);
  void CloseHandle();
  [[noreturn]] void RaiseReadError() override;
  [[noreturn]] void RaiseWriteError() override;

  std::string FFileName;
  int FHandle = -1;
  int FLastError = 0;  // errno of the last read or write the system refused
};

// Saves a file so that the old one stays whole until the new one is complete.
//
// A symbolic link is followed: the file it leads to is replaced and the link stays. The new
// contents go into an unnamed file in the real file's folder (one that a killed save leaves no
// trace of), which gets the old file's permission bits and, where the process may, its owner and
// group. Commit() flushes it to disk, gives it a temporary name beside the real file and renames
// that over the real file, then flushes the folder. Where the file system has no unnamed files,
// the new contents go into a hidden temporary file beside the real file instead.
// Destroyed without Commit() (an error while saving), nothing new is left and the old file is
// untouched. A file the user may not write is refused when the stream is made (EFCreateError
// naming it), as is a folder; a file whose folder cannot be written is refused naming the folder
// ("The folder "F" cannot be written: Permission denied").
// A save killed after its file got the temporary name leaves that name behind; the next save
// of the same file removes such names of its own pattern, except those a save still in
// progress holds.
class TAtomicFileStream : public TFileStream {
public:
  explicit TAtomicFileStream(const std::string& TargetName);
  ~TAtomicFileStream() override;
  // Raises EWriteError when flushing or renaming fails (the target then stays as it was).
  void Commit();
  // FileName() is the target's name too: errors while writing name the file being saved.
  const std::string& TargetName() const { return FTargetName; }
  // The file that is replaced: the target with its symbolic links followed.
  const std::string& RealName() const { return FRealName; }

private:
  void CheckTarget();
  void CreateUnnamedFile();
  void CreateNamedFile();
  void KeepOwnerAndMode();
  void GiveTemporaryName();
  // Where a step of Commit failed: on the file (flushing, closing) or in its folder (naming,
  // renaming), where a folder that cannot be written is named.
  enum TCommitStep { csOnFile, csInFolder };
  [[noreturn]] void FailCommit(int Error, TCommitStep Step);

  std::string FTargetName;
  std::string FRealName;
  std::string FTemporaryName;  // the temporary file's name, once it has one
  bool FTargetExists = false;
  bool FCommitted = false;
  uint32_t FOldMode = 0;
  uint32_t FOldOwner = 0;
  uint32_t FOldGroup = 0;
};

namespace mvx {
// For the tests of the fallback: true makes TAtomicFileStream write a named temporary file, as
// it does on a file system without unnamed files.
void SetAtomicSaveUsesNamedFiles(bool Named);
}  // namespace mvx

namespace mvx {
// Whole-file helpers. ReadFile raises EFOpenError/EReadError; WriteFileAtomically writes
// through TAtomicFileStream.
std::string ReadFile(const std::string& FileName);
void WriteFileAtomically(const std::string& FileName, const std::string& Bytes);
bool FileExists(const std::string& FileName);
// Reads the whole of FileName into Bytes when it is a regular file of at most MaxSize bytes.
// False, with no failure reason recorded, when it cannot be opened, is no regular file, is
// larger or cannot be read: for files a document only refers to (a linked picture), whose
// absence does not fail the load.
bool TryReadFile(const std::string& FileName, int64_t MaxSize, std::string& Bytes);
}  // namespace mvx
