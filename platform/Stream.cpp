#include "platform/Stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "platform/FailureReason.h"

// ---- TStream ---------------------------------------------------------------------------------

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0 || (Count != 0 && Read(Buffer, Count) != Count))
    RaiseReadError();
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0 || (Count != 0 && Write(Buffer, Count) != Count))
    RaiseWriteError();
}

void TStream::RaiseReadError() { throw EReadError(mvx::SReadError); }

void TStream::RaiseWriteError() { throw EWriteError(mvx::SWriteError); }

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

namespace {

// The errors of file streams: the file's name and the system's reason, which is also recorded
// for the caller that tells the user.
[[noreturn]] void RaiseCreateError(const std::string& FileName, int Error) {
  mvx::RecordFailureReason(mvx::SystemErrorText(Error));
  throw EFCreateError("Cannot create file \"" + FileName + "\". " + mvx::SystemErrorText(Error));
}

// A file that could not be opened: EFCreateError when it was to be created, EFOpenError
// otherwise, with Reason in the words the user reads.
[[noreturn]] void RaiseOpenError(const std::string& FileName, bool Create,
                                 const std::string& Reason) {
  mvx::RecordFailureReason(Reason);
  if (Create)
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + Reason);
  throw EFOpenError("Cannot open file \"" + FileName + "\". " + Reason);
}

[[noreturn]] void RaiseFileWriteError(const std::string& FileName, int Error) {
  mvx::RecordFailureReason(mvx::SystemErrorText(Error));
  throw EWriteError("Cannot write file \"" + FileName + "\". " + mvx::SystemErrorText(Error));
}

// What a file that is not a regular one is, in the words of the refusal.
std::string NotRegularFileText(mode_t Mode) {
  const char* Kind = S_ISFIFO(Mode)   ? "a named pipe"
                     : S_ISCHR(Mode)  ? "a character device"
                     : S_ISBLK(Mode)  ? "a block device"
                     : S_ISSOCK(Mode) ? "a socket"
                                      : "a special file";
  return std::string("Is ") + Kind + ", not a regular file";
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) { OpenHandle(FileName, Mode); }

TFileStream::~TFileStream() { CloseHandle(); }

// Only regular files are opened. The open itself must not wait: a named pipe without a writer,
// a terminal or a device would hold every reader (a picture linked to a named pipe included),
// so the file is opened without blocking, fstat says what it is, and only a regular file is
// kept, with blocking reads and writes again.
void TFileStream::OpenHandle(const std::string& FileName, uint16_t Mode) {
  FFileName = FileName;
  const bool Create = Mode == fmCreate || (Mode & 0xFF00) == 0xFF00;
  int Flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (Create) {
    Flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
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
  }
  const auto Refuse = [&](const std::string& Reason) {
    CloseHandle();
    RaiseOpenError(FileName, Create, Reason);
  };
  FHandle = ::open(FileName.c_str(), Flags, 0666);
  struct stat St;
  if (FHandle < 0) {
    const int Error = errno;
    // A named pipe opened for writing without a reader answers "no such device".
    if (Error == ENXIO && ::stat(FileName.c_str(), &St) == 0 && !S_ISREG(St.st_mode))
      Refuse(NotRegularFileText(St.st_mode));
    Refuse(mvx::SystemErrorText(Error));
  }
  if (::fstat(FHandle, &St) != 0)
    Refuse(mvx::SystemErrorText(errno));
  if (S_ISDIR(St.st_mode))
    Refuse(mvx::SystemErrorText(EISDIR));
  if (!S_ISREG(St.st_mode))
    Refuse(NotRegularFileText(St.st_mode));
  const int Status = ::fcntl(FHandle, F_GETFL);
  if (Status == -1 || ::fcntl(FHandle, F_SETFL, Status & ~O_NONBLOCK) != 0)
    Refuse(mvx::SystemErrorText(errno));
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
  FLastError = 0;
  return TransferAll(Count, [&](int64_t Done, size_t Left) {
    const ssize_t N = ::read(FHandle, static_cast<char*>(Buffer) + Done, Left);
    FLastError = N < 0 ? errno : 0;
    return N;
  });
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  FLastError = 0;
  const int64_t Written = TransferAll(Count, [&](int64_t Done, size_t Left) {
    const ssize_t N = ::write(FHandle, static_cast<const char*>(Buffer) + Done, Left);
    FLastError = N < 0 ? errno : 0;
    return N;
  });
  // A caller that sees only the short count and raises its own message still leaves the
  // system's reason (a full device, a read-only one) for the user.
  if (Written < Count && FLastError != 0)
    mvx::RecordFailureReason(mvx::SystemErrorText(FLastError));
  return Written;
}

void TFileStream::RaiseReadError() {
  // A short read at the end of the file is the reader's to explain; a refused read is not.
  if (FLastError == 0)
    TStream::RaiseReadError();
  mvx::RecordFailureReason(mvx::SystemErrorText(FLastError));
  throw EReadError("Cannot read file \"" + FFileName + "\". " + mvx::SystemErrorText(FLastError));
}

void TFileStream::RaiseWriteError() {
  // A write that moved nothing without an error is a full device to the user.
  RaiseFileWriteError(FFileName, FLastError != 0 ? FLastError : ENOSPC);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t Result = ::lseek(FHandle, off_t(Offset), Whence);
  return Result < 0 ? -1 : int64_t(Result);
}

void TFileStream::SetSize(int64_t NewSize) {
  int64_t Pos = Position();
  if (::ftruncate(FHandle, off_t(NewSize)) != 0)
    RaiseFileWriteError(FFileName, errno);
  if (Pos > NewSize)
    Seek(0, soEnd);
}

// ---- TAtomicFileStream -----------------------------------------------------------------------

namespace {

std::atomic<bool> NamedFilesOnly{false};

std::string FolderOf(const std::string& Name) {
  const std::filesystem::path Path(Name);
  return Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
}

// Temporary files are named ".NAME.XXXXXXXX.tmp" in the target's folder: NAME is the target's
// name cut so that the whole stays within the 255 bytes a file name may have, and X one of
// TemporaryLetters.
constexpr char TemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t TemporaryNameKept = 200;
constexpr size_t TemporarySuffixLength = 8;
constexpr std::string_view TemporaryExtension = ".tmp";

// ".NAME." for Target.
std::string TemporaryPrefix(const std::string& Target) {
  return "." + std::filesystem::path(Target).filename().string().substr(0, TemporaryNameKept) + ".";
}

std::string TemporaryNameBeside(const std::string& Target) {
  std::random_device Device;
  std::string Name = TemporaryPrefix(Target);
  for (size_t I = 0; I < TemporarySuffixLength; ++I)
    Name += TemporaryLetters[Device() % (sizeof TemporaryLetters - 1)];
  Name += TemporaryExtension;
  return (std::filesystem::path(FolderOf(Target)) / Name).string();
}

// Whether Entry is a name that TemporaryNameBeside gives for the target whose prefix is Prefix.
bool IsTemporaryNameFor(std::string_view Entry, std::string_view Prefix) {
  if (Entry.size() != Prefix.size() + TemporarySuffixLength + TemporaryExtension.size() ||
      Entry.substr(0, Prefix.size()) != Prefix || !Entry.ends_with(TemporaryExtension))
    return false;
  const std::string_view Letters(TemporaryLetters, sizeof TemporaryLetters - 1);
  const std::string_view Suffix = Entry.substr(Prefix.size(), TemporarySuffixLength);
  return std::all_of(Suffix.begin(), Suffix.end(),
                     [&](char C) { return Letters.find(C) != Letters.npos; });
}

// The file Name leads to: each symbolic link on the way replaced by what it points at (relative
// to the link's folder). A link that points nowhere leads to the file it names, which a save
// then creates. Returns ELOOP in Error for a chain that does not end.
std::string FollowLinks(const std::string& Name, int& Error) {
  std::string Path = Name;
  for (int Depth = 0; Depth < 40; ++Depth) {
    struct stat St;
    if (::lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
      return Path;
    std::string Link(size_t(St.st_size > 0 ? St.st_size : 0) + 256, '\0');
    const ssize_t N = ::readlink(Path.c_str(), Link.data(), Link.size());
    if (N <= 0 || size_t(N) >= Link.size())
      return Path;  // changed while being read; the save goes through the link itself
    Link.resize(size_t(N));
    const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    Path = Link.front() == '/' || Parent.empty() ? Link : (Parent / Link).string();
  }
  Error = ELOOP;
  return Path;
}

bool InGroup(gid_t Group) {
  if (Group == ::getegid())
    return true;
  const int Count = ::getgroups(0, nullptr);
  if (Count <= 0)
    return false;
  std::vector<gid_t> Groups(static_cast<size_t>(Count));
  const int Got = ::getgroups(Count, Groups.data());
  return Got > 0 && std::find(Groups.begin(), Groups.begin() + Got, Group) != Groups.begin() + Got;
}

// Whether the permission bits let this process write the file. The system's own check
// (access) lets the superuser write anything; an editor refuses a file with no write bit at
// all even then, so that a file made read-only stays so.
bool ModeAllowsWriting(const struct stat& St) {
  const uid_t User = ::geteuid();
  if (User == 0)
    return (St.st_mode & 0222) != 0;
  if (St.st_uid == User)
    return (St.st_mode & S_IWUSR) != 0;
  if (InGroup(St.st_gid))
    return (St.st_mode & S_IWGRP) != 0;
  return (St.st_mode & S_IWOTH) != 0;
}

// Where the file system has no unnamed files, open(O_TMPFILE) says so in one of these ways.
bool RefusesUnnamedFiles(int Error) { return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL; }

// The errors that making or naming a file in a folder gets when the folder cannot be written.
bool FolderRefusesWriting(int Error) { return Error == EACCES || Error == EROFS; }

// "The folder "F" cannot be written: REASON". A relative folder is named from the root, so that
// the user knows which folder it is ("." would not tell).
std::string FolderNotWritableText(const std::string& Folder, int Error) {
  std::string Name = Folder;
  if (!std::filesystem::path(Folder).is_absolute()) {
    std::error_code NoCurrentFolder;
    const std::filesystem::path Absolute = std::filesystem::absolute(Folder, NoCurrentFolder);
    if (!NoCurrentFolder) {
      Name = Absolute.lexically_normal().string();
      if (Name.size() > 1 && Name.back() == '/')
        Name.pop_back();
    }
  }
  return "The folder \"" + Name + "\" cannot be written: " + mvx::SystemErrorText(Error);
}

// Raised when the temporary file cannot be made in the folder: the system's reason, and when
// the folder is what refuses, which folder.
[[noreturn]] void RaiseTemporaryFileError(const std::string& Target, const std::string& Folder,
                                          int Error) {
  if (!FolderRefusesWriting(Error))
    RaiseCreateError(Target, Error);
  const std::string Reason = FolderNotWritableText(Folder, Error);
  mvx::RecordFailureReason(Reason);
  throw EFCreateError("Cannot create file \"" + Target + "\". " + Reason);
}

// A save holds a shared lock on its temporary file from the moment it is made until it is
// renamed over the target: that is how a later save tells a temporary file still in use from
// one that a killed save left. Where the file system has no locks the file is simply not
// marked, and no later save removes it.
void MarkInUse(int Handle) { (void)::flock(Handle, LOCK_SH | LOCK_NB); }

// Removes the temporary files beside RealName that earlier saves of it left: only names of the
// exact pattern TemporaryNameBeside gives for this target, only regular files, and only those
// no save holds (an exclusive lock is had at once), still under the name they were found by.
void RemoveLeftTemporaries(const std::string& RealName) {
  const std::string Prefix = TemporaryPrefix(RealName);
  DIR* Folder = ::opendir(FolderOf(RealName).c_str());
  if (Folder == nullptr)
    return;
  const int FolderHandle = ::dirfd(Folder);
  while (const dirent* Entry = ::readdir(Folder)) {
    if (!IsTemporaryNameFor(Entry->d_name, Prefix))
      continue;
    const int Handle = ::openat(FolderHandle, Entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0)
      continue;
    struct stat Opened, Named;
    if (::fstat(Handle, &Opened) == 0 && S_ISREG(Opened.st_mode) &&
        ::flock(Handle, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(FolderHandle, Entry->d_name, &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
        Named.st_dev == Opened.st_dev && Named.st_ino == Opened.st_ino)
      (void)::unlinkat(FolderHandle, Entry->d_name, 0);
    ::close(Handle);
  }
  ::closedir(Folder);
}

void SyncFolder(const std::string& Folder) {
  const int Handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle >= 0) {
    (void)::fsync(Handle);
    ::close(Handle);
  }
}

}  // namespace

namespace mvx {
void SetAtomicSaveUsesNamedFiles(bool Named) { NamedFilesOnly = Named; }
}  // namespace mvx

TAtomicFileStream::TAtomicFileStream(const std::string& TargetName) : FTargetName(TargetName) {
  FFileName = TargetName;
  CheckTarget();
  if (NamedFilesOnly)
    CreateNamedFile();
  else
    CreateUnnamedFile();
  KeepOwnerAndMode();
}

// Step 1: find the real file and refuse what cannot be replaced by it.
void TAtomicFileStream::CheckTarget() {
  if (FTargetName.empty())
    RaiseCreateError(FTargetName, ENOENT);
  int Error = 0;
  FRealName = FollowLinks(FTargetName, Error);
  if (Error != 0)
    RaiseCreateError(FTargetName, Error);
  struct stat St;
  if (::stat(FRealName.c_str(), &St) != 0) {
    if (errno != ENOENT)
      RaiseCreateError(FTargetName, errno);
    return;  // a new file
  }
  if (S_ISDIR(St.st_mode))
    RaiseCreateError(FTargetName, EISDIR);
  if (!ModeAllowsWriting(St))
    RaiseCreateError(FTargetName, EACCES);
  FTargetExists = true;
  FOldMode = St.st_mode & 07777;
  FOldOwner = St.st_uid;
  FOldGroup = St.st_gid;
}

// Step 2: the new contents go into a file without a name in the real file's folder, so that a
// save killed before Commit leaves nothing behind.
void TAtomicFileStream::CreateUnnamedFile() {
  // Commit names the file through /proc (linking by AT_EMPTY_PATH needs a privilege); without
  // /proc the named file is the safe way.
  if (::access("/proc/self/fd", F_OK) != 0) {
    CreateNamedFile();
    return;
  }
  FHandle = ::open(FolderOf(FRealName).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (FHandle >= 0) {
    MarkInUse(FHandle);
    return;
  }
  if (!RefusesUnnamedFiles(errno))
    RaiseTemporaryFileError(FTargetName, FolderOf(FRealName), errno);
  CreateNamedFile();
}

// Step 2, where the file system has no unnamed files: a hidden temporary file beside the real
// file, removed again by the destructor on failure.
void TAtomicFileStream::CreateNamedFile() {
  for (int Attempt = 0;; ++Attempt) {
    std::string Temp = TemporaryNameBeside(FRealName);
    // Until it takes the old file's mode, the named file is the user's alone: it must not show
    // a private file's new contents to others.
    FHandle = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, FTargetExists ? 0600 : 0666);
    if (FHandle >= 0) {
      MarkInUse(FHandle);
      // Before the mark, another save could take the new file for one left behind and remove
      // it; then this save takes another name.
      struct stat Opened, Named;
      if (::fstat(FHandle, &Opened) == 0 && ::lstat(Temp.c_str(), &Named) == 0 &&
          Named.st_dev == Opened.st_dev && Named.st_ino == Opened.st_ino) {
        FTemporaryName = std::move(Temp);
        return;
      }
      CloseHandle();
      errno = EEXIST;
    }
    if (errno != EEXIST || Attempt > 20)
      RaiseTemporaryFileError(FTargetName, FolderOf(FRealName), errno);
  }
}

// Step 3: the new file takes the old one's owner and group (where the process may give them;
// a user may still give a group they belong to) and then its permission bits, which a change
// of owner could have cleared.
void TAtomicFileStream::KeepOwnerAndMode() {
  if (!FTargetExists)
    return;
  struct stat St;
  if (::fstat(FHandle, &St) == 0 && (St.st_uid != FOldOwner || St.st_gid != FOldGroup)) {
    if (::fchown(FHandle, FOldOwner, FOldGroup) != 0)
      (void)::fchown(FHandle, uid_t(-1), FOldGroup);
  }
  (void)::fchmod(FHandle, mode_t(FOldMode));
}

TAtomicFileStream::~TAtomicFileStream() {
  if (!FCommitted) {
    CloseHandle();
    if (!FTemporaryName.empty())
      ::unlink(FTemporaryName.c_str());
  }
}

void TAtomicFileStream::FailCommit(int Error, TCommitStep Step) {
  CloseHandle();
  if (!FTemporaryName.empty())
    ::unlink(FTemporaryName.c_str());
  FTemporaryName.clear();
  FCommitted = true;  // nothing is left to remove
  if (Step != csInFolder || !FolderRefusesWriting(Error))
    RaiseFileWriteError(FTargetName, Error);
  const std::string Reason = FolderNotWritableText(FolderOf(FRealName), Error);
  mvx::RecordFailureReason(Reason);
  throw EWriteError("Cannot write file \"" + FTargetName + "\". " + Reason);
}

// Step 4, on Commit: the complete unnamed file gets a fresh temporary name beside the real file.
// The link goes through /proc/self/fd, which any process may use on its own files; without
// /proc, AT_EMPTY_PATH does the same for a process allowed to.
void TAtomicFileStream::GiveTemporaryName() {
  const std::string Self = "/proc/self/fd/" + std::to_string(FHandle);
  for (int Attempt = 0;; ++Attempt) {
    std::string Temp = TemporaryNameBeside(FRealName);
    int Result = ::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Temp.c_str(), AT_SYMLINK_FOLLOW);
    if (Result != 0 && errno == ENOENT)
      Result = ::linkat(FHandle, "", AT_FDCWD, Temp.c_str(), AT_EMPTY_PATH);
    if (Result == 0) {
      FTemporaryName = std::move(Temp);
      return;
    }
    if (errno != EEXIST || Attempt > 20)
      FailCommit(errno, csInFolder);
  }
}

void TAtomicFileStream::Commit() {
  if (FCommitted)
    return;
  if (::fsync(FHandle) != 0)
    FailCommit(errno, csOnFile);
  if (FTemporaryName.empty())
    GiveTemporaryName();
  // The handle is closed before the rename (some file systems report a failed write only
  // there); a copy of it keeps the in-use mark until the rename is done.
  struct TKeptMark {
    int Handle;
    ~TKeptMark() {
      if (Handle >= 0)
        ::close(Handle);
    }
  } Mark{::fcntl(FHandle, F_DUPFD_CLOEXEC, 0)};
  const int Handle = FHandle;
  FHandle = -1;
  if (::close(Handle) != 0)
    FailCommit(errno, csOnFile);
  if (::rename(FTemporaryName.c_str(), FRealName.c_str()) != 0)
    FailCommit(errno, csInFolder);
  FTemporaryName.clear();
  FCommitted = true;
  ::close(Mark.Handle);
  Mark.Handle = -1;
  // Make the rename itself durable, then clear away what killed saves of this file left.
  SyncFolder(FolderOf(FRealName));
  RemoveLeftTemporaries(FRealName);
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

bool TryReadFile(const std::string& FileName, int64_t MaxSize, std::string& Bytes) {
  const std::string KeptReason = FailureReason();
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    const int64_t Size = File.Size();
    if (Size >= 0 && Size <= MaxSize) {
      Bytes.assign(size_t(Size), '\0');
      File.ReadBuffer(Bytes.data(), Size);
      return true;
    }
  } catch (const Exception&) {
  }
  Bytes.clear();
  ClearFailureReason();
  RecordFailureReason(KeptReason);
  return false;
}

}  // namespace mvx
