#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// ---- TStream ---------------------------------------------------------------------------------

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0 || (Count != 0 && Read(Buffer, Count) != Count))
    throw EReadError(mvx::SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0 || (Count != 0 && Write(Buffer, Count) != Count))
    throw EWriteError(mvx::SWriteError);
}

int64_t TStream::Size() {
  int64_t Pos = Seek(0, soCurrent);
  int64_t Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(int64_t) {
  // A stream that cannot change its size ignores the request, as the platform's base does.
}

int64_t TStream::Remaining() {
  int64_t Pos = Position();
  int64_t Total = Size();
  return Pos < Total ? Total - Pos : 0;
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  int64_t Result = Count;
  char Buffer[65536];
  while (Count > 0) {
    int64_t N = std::min<int64_t>(Count, sizeof Buffer);
    Source.ReadBuffer(Buffer, N);
    WriteBuffer(Buffer, N);
    Count -= N;
  }
  return Result;
}

uint8_t TStream::ReadUInt8() {
  uint8_t B;
  ReadBuffer(&B, 1);
  return B;
}

uint16_t TStream::ReadUInt16LE() {
  uint8_t B[2];
  ReadBuffer(B, 2);
  return uint16_t(B[0] | (B[1] << 8));
}

uint32_t TStream::ReadUInt32LE() {
  uint8_t B[4];
  ReadBuffer(B, 4);
  return uint32_t(B[0]) | (uint32_t(B[1]) << 8) | (uint32_t(B[2]) << 16) | (uint32_t(B[3]) << 24);
}

uint16_t TStream::ReadUInt16BE() {
  uint8_t B[2];
  ReadBuffer(B, 2);
  return uint16_t((B[0] << 8) | B[1]);
}

uint32_t TStream::ReadUInt32BE() {
  uint8_t B[4];
  ReadBuffer(B, 4);
  return (uint32_t(B[0]) << 24) | (uint32_t(B[1]) << 16) | (uint32_t(B[2]) << 8) | uint32_t(B[3]);
}

void TStream::WriteUInt8(uint8_t Value) { WriteBuffer(&Value, 1); }

void TStream::WriteUInt16LE(uint16_t Value) {
  uint8_t B[2] = {uint8_t(Value), uint8_t(Value >> 8)};
  WriteBuffer(B, 2);
}

void TStream::WriteUInt32LE(uint32_t Value) {
  uint8_t B[4] = {uint8_t(Value), uint8_t(Value >> 8), uint8_t(Value >> 16), uint8_t(Value >> 24)};
  WriteBuffer(B, 4);
}

void TStream::WriteUInt16BE(uint16_t Value) {
  uint8_t B[2] = {uint8_t(Value >> 8), uint8_t(Value)};
  WriteBuffer(B, 2);
}

void TStream::WriteUInt32BE(uint32_t Value) {
  uint8_t B[4] = {uint8_t(Value >> 24), uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value)};
  WriteBuffer(B, 4);
}

// ---- TCustomMemoryStream ---------------------------------------------------------------------

void TCustomMemoryStream::SetPointer(void* Memory, int64_t Size) {
  FMemory = Memory;
  FSize = Size;
}

int64_t TCustomMemoryStream::Read(void* Buffer, int64_t Count) {
  if (FPosition < 0 || Count <= 0)
    return 0;
  int64_t Available = FSize - FPosition;
  if (Available <= 0)
    return 0;
  int64_t N = std::min(Count, Available);
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, size_t(N));
  FPosition += N;
  return N;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
  case soBeginning:
    FPosition = Offset;
    break;
  case soCurrent:
    FPosition += Offset;
    break;
  case soEnd:
    FPosition = FSize + Offset;
    break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& Stream) {
  if (FSize != 0)
    Stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName) {
  TAtomicFileStream File(FileName);
  SaveToStream(File);
  File.Commit();
}

// ---- TMemoryStream ---------------------------------------------------------------------------

TMemoryStream::~TMemoryStream() {
  std::free(FMemory);
  FMemory = nullptr;
}

void* TMemoryStream::Realloc(int64_t& NewCapacity) {
  constexpr int64_t Delta = 0x2000;
  if (NewCapacity > 0 && NewCapacity != FSize)
    NewCapacity = (NewCapacity + (Delta - 1)) & ~(Delta - 1);
  if (NewCapacity == FCapacity)
    return FMemory;
  if (NewCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  void* Block = std::realloc(FMemory, size_t(NewCapacity));
  if (!Block)
    throw EStreamError(mvx::SMemoryStreamError);
  return Block;
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  void* Block = Realloc(NewCapacity);
  SetPointer(Block, FSize);
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  int64_t OldPosition = FPosition;
  int64_t OldSize = FSize;
  SetCapacity(NewSize);
  if (NewSize > OldSize)
    std::memset(static_cast<char*>(FMemory) + OldSize, 0, size_t(NewSize - OldSize));
  FSize = NewSize;
  if (OldPosition > NewSize)
    Seek(0, soEnd);
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (FPosition < 0 || Count <= 0 || Count > INT64_MAX - FPosition)
    return 0;
  int64_t End = FPosition + Count;
  if (End > FSize) {
    if (End > FCapacity)
      SetCapacity(End);
    // A write past the end leaves a gap: it reads as zeros, never as stale memory.
    if (FPosition > FSize)
      std::memset(static_cast<char*>(FMemory) + FSize, 0, size_t(FPosition - FSize));
    FSize = End;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, size_t(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  int64_t Count = Stream.Size();
  SetSize(Count);
  if (Count != 0)
    Stream.ReadBuffer(FMemory, Count);
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(File);
}

// ---- TFileStream -----------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) { OpenHandle(FileName, Mode); }

TFileStream::~TFileStream() { CloseHandle(); }

void TFileStream::OpenHandle(const std::string& FileName, uint16_t Mode) {
  FFileName = FileName;
  if (Mode == fmCreate || (Mode & 0xFF00) == 0xFF00) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    return;
  }
  int Flags = O_CLOEXEC;
  switch (Mode & 0x3) {
  case fmOpenWrite:
    Flags |= O_WRONLY;
    break;
  case fmOpenReadWrite:
    Flags |= O_RDWR;
    break;
  default:
    Flags |= O_RDONLY;
    break;
  }
  FHandle = ::open(FileName.c_str(), Flags);
  if (FHandle < 0)
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  struct stat St;
  if (fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
    CloseHandle();
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(EISDIR));
  }
}

void TFileStream::CloseHandle() {
  if (FHandle >= 0)
    ::close(FHandle);
  FHandle = -1;
}

namespace {

// Calls Transfer (a read or a write of the bytes from Done on, Left of them) until Count bytes
// have moved, a call fails or a call moves nothing; an interrupted call is made again. The
// bytes moved.
template <class TTransfer>
int64_t TransferAll(int64_t Count, TTransfer&& Transfer) {
  if (Count <= 0)
    return 0;
  int64_t Done = 0;
  while (Done < Count) {
    const ssize_t N = Transfer(Done, size_t(Count - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      break;
    Done += N;
  }
  return Done;
}

}  // namespace

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  return TransferAll(Count, [&](int64_t Done, size_t Left) {
    return ::read(FHandle, static_cast<char*>(Buffer) + Done, Left);
  });
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  return TransferAll(Count, [&](int64_t Done, size_t Left) {
    return ::write(FHandle, static_cast<const char*>(Buffer) + Done, Left);
  });
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t Result = ::lseek(FHandle, off_t(Offset), Whence);
  return Result < 0 ? -1 : int64_t(Result);
}

void TFileStream::SetSize(int64_t NewSize) {
  int64_t Pos = Position();
  if (::ftruncate(FHandle, off_t(NewSize)) != 0)
    throw EWriteError(mvx::SWriteError);
  if (Pos > NewSize)
    Seek(0, soEnd);
}

// ---- TAtomicFileStream -----------------------------------------------------------------------

namespace {

std::string TemporaryNameBeside(const std::string& Target) {
  std::filesystem::path Path(Target);
  std::filesystem::path Dir = Path.has_parent_path() ? Path.parent_path() : ".";
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device Device;
  std::string Suffix;
  for (int I = 0; I < 8; ++I)
    Suffix += Letters[Device() % (sizeof Letters - 1)];
  return (Dir / ("." + Path.filename().string() + "." + Suffix + ".tmp")).string();
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& TargetName) : FTargetName(TargetName) {
  for (int Attempt = 0;; ++Attempt) {
    std::string Temp = TemporaryNameBeside(TargetName);
    FHandle = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle >= 0) {
      FFileName = Temp;
      break;
    }
    if (errno != EEXIST || Attempt > 20)
      throw EFCreateError("Cannot create file \"" + TargetName + "\". " + std::strerror(errno));
  }
  // Keep the permissions of the file being replaced.
  struct stat St;
  if (::stat(TargetName.c_str(), &St) == 0)
    (void)::fchmod(FHandle, St.st_mode & 07777);
}

TAtomicFileStream::~TAtomicFileStream() {
  if (!FCommitted) {
    CloseHandle();
    ::unlink(FFileName.c_str());
  }
}

void TAtomicFileStream::Commit() {
  if (FCommitted)
    return;
  if (::fsync(FHandle) != 0) {
    throw EWriteError(mvx::SWriteError);
  }
  CloseHandle();
  if (::rename(FFileName.c_str(), FTargetName.c_str()) != 0) {
    ::unlink(FFileName.c_str());
    FCommitted = true;  // nothing is left to remove
    throw EWriteError("Cannot create file \"" + FTargetName + "\". " + std::strerror(errno));
  }
  FCommitted = true;
  // Make the rename itself durable.
  std::filesystem::path Dir = std::filesystem::path(FTargetName).parent_path();
  int DirFd = ::open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd >= 0) {
    (void)::fsync(DirFd);
    ::close(DirFd);
  }
}

// ---- whole-file helpers ----------------------------------------------------------------------

namespace mvx {

std::string ReadFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  int64_t Size = File.Size();
  std::string Bytes(size_t(Size < 0 ? 0 : Size), '\0');
  File.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  return Bytes;
}

void WriteFileAtomically(const std::string& FileName, const std::string& Bytes) {
  TAtomicFileStream File(FileName);
  File.WriteString(Bytes);
  File.Commit();
}

bool FileExists(const std::string& FileName) {
  struct stat St;
  return ::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

}  // namespace mvx
