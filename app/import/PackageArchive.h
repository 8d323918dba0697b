// TPackageArchive: an OpenDocument or Office Open XML package (a ZIP archive) opened read-only.
// Entries are read into memory by their exact name, and only pictures are ever written to
// disk, by base name, into a folder the caller names. Every limit is kept while inflating, not
// taken from the sizes the archive states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace mvx::app {

class TPackageArchive {
public:
  // Refused: archives of more entries, XML parts inflating past MaxXmlBytes, pictures past
  // MaxPictureBytes, and any entry inflating past MaxRatio times its packed size.
  static constexpr int64_t MaxEntries = 10000;
  static constexpr int64_t MaxXmlBytes = int64_t(64) << 20;
  static constexpr int64_t MaxPictureBytes = int64_t(32) << 20;
  static constexpr int64_t MaxRatio = 100;

  TPackageArchive();
  ~TPackageArchive();
  TPackageArchive(const TPackageArchive&) = delete;
  TPackageArchive& operator=(const TPackageArchive&) = delete;

  // False (the reason recorded) when the file cannot be read, is no ZIP archive or has too
  // many entries.
  bool Open(const std::string& File);
  // The same for an archive in memory; Bytes must outlive the archive.
  bool OpenBuffer(std::string_view Bytes);
  bool IsOpen() const { return FZip != nullptr; }
  // The last Open found a ZIP archive but refused it (too many entries).
  bool Refused() const { return FRefused; }

  // Whether an entry of exactly this name exists.
  bool Contains(const std::string& Name) const;
  enum TReadResult { prRead, prMissing, prRefused };
  // Entry Name's bytes, at most Limit of them; prRefused (the reason recorded) when it is
  // larger, inflates past MaxRatio times its packed size, or does not inflate.
  TReadResult Read(const std::string& Name, int64_t Limit, std::string& Bytes) const;

  // Writes the entries directly below Prefix ("Pictures/", "word/media/") into Folder (made
  // when missing) under their base names, and answers those names in the archive's order.
  // Names that are empty, ".", "..", hold a backslash or lie deeper are left out. False (the
  // reason recorded) when an entry is refused or a file cannot be written; what was written
  // then stays in Folder for the caller to clear.
  bool WritePictures(const std::string& Prefix, const std::string& Folder,
                     std::vector<std::string>& Written) const;

private:
  bool Adopt(struct zip* Zip);
  TReadResult ReadIndex(int64_t Index, int64_t Limit, std::string& Bytes) const;
  struct zip* FZip = nullptr;
  bool FRefused = false;
};

}  // namespace mvx::app
