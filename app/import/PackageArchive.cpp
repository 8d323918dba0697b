// The package archive over libzip. Entries inflate in pieces, and each piece is counted
// against the entry's limits before the next is read.
#include "app/import/PackageArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "platform/FailureReason.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

// zip_open reports a failure as a bare code with no archive to ask, so a temporary error object is
// built to get its text. The text belongs to that object and is copied into Text before
// zip_error_fini releases it.
std::string ZipErrorText(int Code) {
  zip_error_t Error;
  zip_error_init_with_code(&Error, Code);
  std::string Text = zip_error_strerror(&Error);
  zip_error_fini(&Error);
  return Text;
}

// The name written as a base name below Prefix, or "" when it is none to write.
std::string PictureName(const char* Name, const std::string& Prefix) {
  // With Prefix "word/media/", "word/media/image1.png" gives "image1.png", while
  // "word/media/a/b.png" gives "" for its further slash and the folder entry "word/media/" gives
  // "" because nothing follows the prefix.
  const std::string_view Full(Name);
  if (Full.substr(0, Prefix.size()) != Prefix)
    return std::string();
  const std::string_view Base = Full.substr(Prefix.size());
  if (Base.empty() || Base == "." || Base == ".." || Base.find('/') != std::string_view::npos ||
      Base.find('\\') != std::string_view::npos || Base.find('\0') != std::string_view::npos)
    return std::string();
  return std::string(Base);
}

bool WriteFile(const std::string& Path, const std::string& Bytes) {
  // A file of this window's own: never through a link that may lie in its place.
  const int Handle = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
  if (Handle < 0) {
    mvx::RecordFailureReason(Path + ": " + mvx::SystemErrorText(errno));
    return false;
  }
  size_t Done = 0;
  // write may take fewer bytes than asked, so the loop goes on from Done until all are out; a call
  // interrupted by a signal is simply repeated. Empty Bytes skip the loop and leave an empty file.
  while (Done < Bytes.size()) {
    const ssize_t Wrote = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
    if (Wrote < 0 && errno == EINTR)
      continue;
    if (Wrote <= 0) {
      // The reason is taken before close, which could overwrite errno.
      mvx::RecordFailureReason(Path + ": " + mvx::SystemErrorText(errno));
      ::close(Handle);
      return false;
    }
    Done += size_t(Wrote);
  }
  // Some file systems report a failed write only on closing, so the file counts as written only
  // once close succeeds.
  if (::close(Handle) != 0) {
    mvx::RecordFailureReason(Path + ": " + mvx::SystemErrorText(errno));
    return false;
  }
  return true;
}

}  // namespace

TPackageArchive::TPackageArchive() = default;

TPackageArchive::~TPackageArchive() {
  if (FZip != nullptr)
    zip_discard(FZip);
}

// Takes over Zip whatever the outcome: it is kept in FZip or discarded here, so callers must not
// touch it afterwards. Both ways of opening end here, which puts them under the same entry limit:
// 10000 entries pass, 10001 do not. FRefused is what lets a caller tell this refusal from a file
// that is no archive.
bool TPackageArchive::Adopt(zip_t* Zip) {
  const zip_int64_t Count = zip_get_num_entries(Zip, 0);
  if (Count < 0 || Count > MaxEntries) {
    FRefused = true;
    mvx::RecordFailureReason("the package has more than " + std::to_string(MaxEntries) +
                             " entries");
    zip_discard(Zip);
    return false;
  }
  FZip = Zip;
  return true;
}

bool TPackageArchive::Open(const std::string& File) {
  FRefused = false;
  // The earlier archive goes first, so the object can be used again and a failed opening leaves it
  // closed rather than still showing the old package.
  if (FZip != nullptr) {
    zip_discard(FZip);
    FZip = nullptr;
  }
  std::error_code Failure;
  if (fs::is_directory(File, Failure)) {
    mvx::RecordFailureReason("it is a folder, not a file");
    return false;
  }
  int Code = 0;
  zip_t* Zip = zip_open(File.c_str(), ZIP_RDONLY, &Code);
  if (Zip == nullptr) {
    mvx::RecordFailureReason(Code == ZIP_ER_NOZIP ? "it is no ZIP archive" : ZipErrorText(Code));
    return false;
  }
  return Adopt(Zip);
}

bool TPackageArchive::OpenBuffer(std::string_view Bytes) {
  FRefused = false;
  if (FZip != nullptr) {
    zip_discard(FZip);
    FZip = nullptr;
  }
  zip_error_t Error;
  zip_error_init(&Error);
  // The 0 tells libzip not to free the bytes. It does not copy them either and reads from them as
  // entries are inflated, hence the caller's duty to keep them alive.
  zip_source_t* Source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &Error);
  if (Source == nullptr) {
    mvx::RecordFailureReason(zip_error_strerror(&Error));
    zip_error_fini(&Error);
    return false;
  }
  zip_t* Zip = zip_open_from_source(Source, ZIP_RDONLY, &Error);
  if (Zip == nullptr) {
    mvx::RecordFailureReason(zip_error_code_zip(&Error) == ZIP_ER_NOZIP
                                 ? "it is no ZIP archive"
                                 : zip_error_strerror(&Error));
    zip_error_fini(&Error);
    // The archive takes over the source only when it opens; after a failure the source is still
    // ours to free.
    zip_source_free(Source);
    return false;
  }
  zip_error_fini(&Error);
  return Adopt(Zip);
}

bool TPackageArchive::Contains(const std::string& Name) const {
  return FZip != nullptr && zip_name_locate(FZip, Name.c_str(), 0) >= 0;
}

TPackageArchive::TReadResult TPackageArchive::Read(const std::string& Name, int64_t Limit,
                                                   std::string& Bytes) const {
  Bytes.clear();
  if (FZip == nullptr)
    return prMissing;
  const zip_int64_t Index = zip_name_locate(FZip, Name.c_str(), 0);
  if (Index < 0)
    return prMissing;
  return ReadIndex(Index, Limit, Bytes);
}

// Needs an open archive, which both callers check first. Every refusal goes through Refuse, which
// empties Bytes, so a caller never sees part of an entry.
TPackageArchive::TReadResult TPackageArchive::ReadIndex(int64_t Index, int64_t Limit,
                                                        std::string& Bytes) const {
  Bytes.clear();
  const char* Name = zip_get_name(FZip, zip_uint64_t(Index), 0);
  const std::string Entry = Name != nullptr ? Name : "?";
  auto Refuse = [&](const std::string& Why) {
    mvx::RecordFailureReason("the package's entry \"" + Entry + "\" " + Why);
    Bytes.clear();
    return prRefused;
  };
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &Stat) != 0 ||
      (Stat.valid & ZIP_STAT_COMP_SIZE) == 0)
    return Refuse("cannot be read");
  // Packed sizes above the archive's own are no concern: the inflated bytes are counted.
  const int64_t Packed = Stat.comp_size > zip_uint64_t(INT64_MAX / MaxRatio)
                             ? INT64_MAX / MaxRatio
                             : int64_t(Stat.comp_size);
  // Packed was capped above so that this product cannot overflow. An entry packed to 2000 bytes
  // may inflate to 200000; a packed size of 0 counts as 1, which allows 100 bytes.
  const int64_t RatioLimit = MaxRatio * (Packed > 0 ? Packed : 1);
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(
      zip_fopen_index(FZip, zip_uint64_t(Index), 0), &zip_fclose);
  if (!File)
    return Refuse(std::string("cannot be read: ") + zip_strerror(FZip));
  char Piece[64 * 1024];
  for (;;) {
    const zip_int64_t Got = zip_fread(File.get(), Piece, sizeof Piece);
    if (Got < 0)
      return Refuse(std::string("cannot be read: ") + zip_file_strerror(File.get()));
    if (Got == 0)
      break;
    // Both limits are tested before the piece is appended, so Bytes never grows past either; at
    // most one 64 KiB piece is inflated beyond them.
    if (int64_t(Bytes.size()) + Got > Limit)
      return Refuse("is larger than " + std::to_string(Limit >> 20) + " MiB");
    if (int64_t(Bytes.size()) + Got > RatioLimit)
      return Refuse("inflates to more than " + std::to_string(MaxRatio) + " times its packed size");
    Bytes.append(Piece, size_t(Got));
  }
  return prRead;
}

bool TPackageArchive::WritePictures(const std::string& Prefix, const std::string& Folder,
                                    std::vector<std::string>& Written) const {
  Written.clear();
  // Without an archive there is nothing to write, which counts as success with an empty list.
  if (FZip == nullptr)
    return true;
  const zip_int64_t Count = zip_get_num_entries(FZip, 0);
  bool FolderMade = false;
  for (zip_int64_t I = 0; I < Count; ++I) {
    const char* Name = zip_get_name(FZip, zip_uint64_t(I), 0);
    if (Name == nullptr)
      continue;
    const std::string Base = PictureName(Name, Prefix);
    if (Base.empty())
      continue;
    // An archive may hold the same name twice. The first entry wins and later ones are passed over
    // before they are inflated, so they cannot overwrite its file.
    bool Seen = false;
    for (const std::string& Done : Written)
      Seen = Seen || Done == Base;
    if (Seen)
      continue;
    std::string Bytes;
    if (ReadIndex(I, MaxPictureBytes, Bytes) != prRead)
      return false;
    // The folder is made only once a first picture has been read, so a package without pictures
    // leaves none behind.
    if (!FolderMade) {
      std::error_code Failure;
      fs::create_directories(Folder, Failure);
      if (Failure) {
        mvx::RecordFailureReason(Folder + ": " + Failure.message());
        return false;
      }
      FolderMade = true;
    }
    if (!WriteFile((fs::path(Folder) / Base).string(), Bytes))
      return false;
    // A name is listed only after its file is completely written; a picture that fails midway may
    // leave a file in Folder that Written does not name.
    Written.push_back(Base);
  }
  return true;
}

}  // namespace mvx::app
