// TStringList: the platform's list of byte strings, each with an optional borrowed object
// pointer; name=value lines, sorting with binary search, and text in CR LF lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Persistent.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Index errors raise EStringListError "List index out of bounds (<index>)". A sorted list
// refuses Insert and SetStrings with EStringListError "Operation not allowed on sorted string
// list"; with Duplicates = dupError, adding an existing string raises "String list does not
// allow duplicates". Without CaseSensitive, strings compare as text in the user's locale
// ignoring case (mvx::AnsiCompareText); with it, byte by byte. Objects are borrowed: the list
// never frees them.
class TStringList : public TPersistent {
public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;
  std::string ClassName() const override { return "TStringList"; }
  // Copies the strings and objects of another TStringList (other sources: the platform's
  // cannot-assign error).
  void Assign(const TPersistent* Source) override;

  int32_t Count() const { return int32_t(FItems.size()); }
  const std::string& Strings(int32_t Index) const;
  const std::string& operator[](int32_t Index) const { return Strings(Index); }
  void SetStrings(int32_t Index, const std::string& S);
  void* Objects(int32_t Index) const;
  void SetObjects(int32_t Index, void* Object);

  // Appends (or, when sorted, inserts in order); returns the index of the string. When sorted
  // with dupIgnore an existing string is not added again and its index is returned.
  int32_t Add(const std::string& S) { return AddObject(S, nullptr); }
  int32_t AddObject(const std::string& S, void* Object);
  void AddStrings(const TStringList& Strings);
  void Insert(int32_t Index, const std::string& S) { InsertObject(Index, S, nullptr); }
  void InsertObject(int32_t Index, const std::string& S, void* Object);
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);

  int32_t IndexOf(std::string_view S) const;
  int32_t IndexOfObject(const void* Object) const;
  // Binary search of a sorted list: true with the index of the first equal string, or false
  // with the index where S would go.
  bool Find(std::string_view S, int32_t& Index) const;
  void Sort();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  // Name=value lines: the name is the text before the first "=", the value the text after it.
  std::string Names(int32_t Index) const;
  std::string ValueFromIndex(int32_t Index) const;
  int32_t IndexOfName(std::string_view Name) const;
  std::string Values(std::string_view Name) const;      // "" when there is no such name
  // Replaces the value of the first line with this name, or appends "Name=Value"; an empty
  // Value deletes the line.
  void SetValues(std::string_view Name, const std::string& Value);

  // Every string followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a line break at the very end adds no empty string.
  void SetText(std::string_view Text);
  // Strings separated by ","; a string holding a space, a control character, a comma or a
  // double quote is quoted, inner quotes doubled.
  std::string CommaText() const;
  // Reads such a list back; unquoted strings also end at a space.
  void SetCommaText(std::string_view Text);

  // The stream's bytes from its position to its end become the text. Raises what the stream
  // raises.
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;
  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const std::string& FileName);
  // Writes a temporary file beside the target and renames it into place.
  void SaveToFile(const std::string& FileName) const;

  int CompareStrings(std::string_view S1, std::string_view S2) const;

private:
  struct TItem {
    std::string S;
    void* Object = nullptr;
  };
  void CheckIndex(int32_t Index) const;
  void CheckNotSorted() const;

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};

namespace mvx {
// Compares bytes ignoring ASCII case only (names of formats, keys and sections); <0, 0, >0.
int CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
}  // namespace mvx
