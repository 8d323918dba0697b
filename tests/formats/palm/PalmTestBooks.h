// Raw Palm databases built byte by byte, for the palm suites.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mvx::test {

inline void PutBE16(std::string& S, uint32_t V) {
  S.push_back(char(V >> 8));
  S.push_back(char(V));
}
inline void PutBE32(std::string& S, uint32_t V) {
  S.push_back(char(V >> 24));
  S.push_back(char(V >> 16));
  S.push_back(char(V >> 8));
  S.push_back(char(V));
}

struct TRawDatabase {
  std::string Type = "TEXt";
  std::string Creator = "REAd";
  std::vector<std::string> Records;
  // When not empty, these offsets are written in place of the real ones.
  std::vector<uint32_t> Offsets;
  // When not negative, the record count written in place of the real one.
  int32_t Count = -1;
  uint32_t CreationSeconds = 0;
};

// Header (name "Raw", all other fields 0 but the dates), entries, data.
inline std::string BuildDatabase(const TRawDatabase& Db) {
  std::string S = "Raw";
  S.resize(32, '\0');
  PutBE16(S, 0);                   // attributes
  PutBE16(S, 0);                   // version
  PutBE32(S, Db.CreationSeconds);  // creation date
  PutBE32(S, 0);                   // modification date
  PutBE32(S, 0);                   // backup date
  PutBE32(S, 0);                   // modification number
  PutBE32(S, 0);                   // app info
  PutBE32(S, 0);                   // sort info
  S += Db.Type;
  S += Db.Creator;
  PutBE32(S, 0);  // unique ID seed
  PutBE32(S, 0);  // next record list
  PutBE16(S, Db.Count >= 0 ? uint32_t(Db.Count) : uint32_t(Db.Records.size()));
  uint32_t Offset = uint32_t(78 + 8 * Db.Records.size());
  for (size_t I = 0; I < Db.Records.size(); ++I) {
    PutBE32(S, I < Db.Offsets.size() ? Db.Offsets[I] : Offset);
    S.push_back(0);     // attributes
    S.append(3, '\0');  // unique ID
    Offset += uint32_t(Db.Records[I].size());
  }
  for (const auto& R : Db.Records)
    S += R;
  return S;
}

// Record 0 of a Palm DOC book.
inline std::string BookInfo(bool Compressed, uint32_t Length, uint32_t Count) {
  std::string S;
  PutBE16(S, Compressed ? 2 : 1);
  PutBE16(S, 0);
  PutBE32(S, Length);
  PutBE16(S, Count);
  PutBE16(S, 4096);
  PutBE32(S, 0);
  return S;
}

inline std::string BookmarkRecord(const std::string& Name, uint32_t Position) {
  std::string S = Name.substr(0, 16);
  S.resize(16, '\0');
  PutBE32(S, Position);
  return S;
}

}  // namespace mvx::test
