/*
 * Keeps strings with their object pointers in one vector and builds lookup, name=value access and
 * text conversion on top of it. CompareStrings is the shared ordering: sorting, binary search,
 * linear search and name lookup go through it, so one case setting governs them together. Text,
 * comma lists and name=value additions enter through Add or AddObject, where a sorted list places
 * the string and applies its duplicate rule. Loading reads bytes from a stream and passes them to
 * SetText; saving writes the result of Text.
 */
#include "platform/StringList.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"

namespace mvx {

// Folds a-z to upper case, which decides order as well as equality: "a" becomes 0x41 and so sorts
// before "_" (0x5F). Bytes compare as unsigned, so those from 0x80 up sort after ASCII. When one
// string is a prefix of the other, the shorter comes first.
int CompareText(std::string_view S1, std::string_view S2) {
  const size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    unsigned char A = static_cast<unsigned char>(S1[I]);
    unsigned char B = static_cast<unsigned char>(S2[I]);
    if (A >= 'a' && A <= 'z')
      A = static_cast<unsigned char>(A - 32);
    if (B >= 'a' && B <= 'z')
      B = static_cast<unsigned char>(B - 32);
    if (A != B)
      return A < B ? -1 : 1;
  }
  if (S1.size() == S2.size())
    return 0;
  return S1.size() < S2.size() ? -1 : 1;
}

bool SameText(std::string_view S1, std::string_view S2) { return CompareText(S1, S2) == 0; }

}  // namespace mvx

void TStringList::Assign(const TPersistent* Source) {
  if (auto* Other = dynamic_cast<const TStringList*>(Source)) {
    if (Other == this)
      return;
    // Only the items are copied; this list keeps its own sorting, case and duplicate settings, so
    // a sorted list must reorder them by its own rule.
    FItems = Other->FItems;
    if (FSorted)
      Sort();
    return;
  }
  TPersistent::Assign(Source);
}

void TStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EStringListError(Format(mvx::SListIndexError, {Index}));
}

void TStringList::CheckNotSorted() const {
  if (FSorted)
    throw EStringListError(mvx::SSortedListError);
}

const std::string& TStringList::Strings(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].S;
}

void TStringList::SetStrings(int32_t Index, const std::string& S) {
  CheckNotSorted();
  CheckIndex(Index);
  FItems[size_t(Index)].S = S;
}

void* TStringList::Objects(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].Object;
}

// Allowed on a sorted list too, because the object takes no part in the order.
void TStringList::SetObjects(int32_t Index, void* Object) {
  CheckIndex(Index);
  FItems[size_t(Index)].Object = Object;
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  if (FCaseSensitive) {
    const int Result = S1.compare(S2);
    return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
  }
  return mvx::AnsiCompareText(S1, S2);
}

int32_t TStringList::AddObject(const std::string& S, void* Object) {
  if (!FSorted) {
    FItems.push_back({S, Object});
    return Count() - 1;
  }
  int32_t Index = 0;
  // Equality here follows CompareStrings, so without case sensitivity "ABC" matches "abc". With
  // dupIgnore the stored string and its object stay, and the Object passed in is dropped.
  if (Find(S, Index)) {
    if (FDuplicates == dupIgnore)
      return Index;
    if (FDuplicates == dupError)
      throw EStringListError(mvx::SDuplicateString);
    // dupAccept: after the equal strings already there.
    while (Index < Count() && CompareStrings(FItems[size_t(Index)].S, S) == 0)
      ++Index;
  }
  FItems.insert(FItems.begin() + Index, TItem{S, Object});
  return Index;
}

// Each item goes through AddObject, so with dupError an exception partway leaves the earlier items
// added.
void TStringList::AddStrings(const TStringList& Strings) {
  for (const TItem& Item : std::vector<TItem>(Strings.FItems))  // a copy: Strings may be *this
    AddObject(Item.S, Item.Object);
}

void TStringList::InsertObject(int32_t Index, const std::string& S, void* Object) {
  CheckNotSorted();
  // Index may equal Count(), which appends; CheckIndex would refuse that.
  if (Index < 0 || Index > Count())
    throw EStringListError(Format(mvx::SListIndexError, {Index}));
  FItems.insert(FItems.begin() + Index, TItem{S, Object});
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

// NewIndex is the item's final position, counted after its removal: in A B C D, Move(0, 2) first
// leaves B C D, then inserts at 2, giving B C A D.
void TStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex)
    return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TItem Item = std::move(FItems[size_t(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(Item));
}

int32_t TStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int32_t Index = 0;
    return Find(S, Index) ? Index : -1;
  }
  for (size_t I = 0; I < FItems.size(); ++I)
    if (CompareStrings(FItems[I].S, S) == 0)
      return int32_t(I);
  return -1;
}

int32_t TStringList::IndexOfObject(const void* Object) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].Object == Object)
      return int32_t(I);
  return -1;
}

// Needs the items in CompareStrings order. Strings before Low sort before S and those from High on
// do not, so the loop ends on the first equal string or the insertion point. In a, c, c, e,
// looking for c gives 1, and d gives 3 with false.
bool TStringList::Find(std::string_view S, int32_t& Index) const {
  // Lower bound: the first string not sorting before S.
  int32_t Low = 0;
  int32_t High = Count();
  while (Low < High) {
    const int32_t Mid = Low + (High - Low) / 2;
    if (CompareStrings(FItems[size_t(Mid)].S, S) < 0)
      Low = Mid + 1;
    else
      High = Mid;
  }
  Index = Low;
  return Low < Count() && CompareStrings(FItems[size_t(Low)].S, S) == 0;
}

void TStringList::Sort() {
  // The stable sort keeps equal strings in their existing order, in line with AddObject placing an
  // accepted duplicate after its equals.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& A, const TItem& B) {
    return CompareStrings(A.S, B.S) < 0;
  });
}

// Turning sorting off leaves the items where they are.
void TStringList::SetSorted(bool Value) {
  if (Value && !FSorted)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive)
    return;
  FCaseSensitive = Value;
  // The old order may not hold under the new comparison, and Find depends on it.
  if (FSorted)
    Sort();
}

std::string TStringList::Names(int32_t Index) const {
  const std::string& S = Strings(Index);
  const size_t Eq = S.find('=');
  return Eq == std::string::npos ? std::string() : S.substr(0, Eq);
}

std::string TStringList::ValueFromIndex(int32_t Index) const {
  const std::string& S = Strings(Index);
  const size_t Eq = S.find('=');
  return Eq == std::string::npos ? std::string() : S.substr(Eq + 1);
}

// Scans linearly even when sorted, since the order is that of whole lines, not names. Lines
// without "=" are skipped.
int32_t TStringList::IndexOfName(std::string_view Name) const {
  for (size_t I = 0; I < FItems.size(); ++I) {
    const std::string& S = FItems[I].S;
    const size_t Eq = S.find('=');
    if (Eq != std::string::npos && CompareStrings(std::string_view(S).substr(0, Eq), Name) == 0)
      return int32_t(I);
  }
  return -1;
}

// A missing name and a line such as "a=" both give an empty string.
std::string TStringList::Values(std::string_view Name) const {
  const int32_t Index = IndexOfName(Name);
  return Index < 0 ? std::string() : ValueFromIndex(Index);
}

void TStringList::SetValues(std::string_view Name, const std::string& Value) {
  const int32_t Index = IndexOfName(Name);
  if (Value.empty()) {
    if (Index >= 0)
      Delete(Index);
    return;
  }
  const std::string Line = std::string(Name) + "=" + Value;
  if (Index < 0) {
    Add(Line);
    return;
  }
  if (FSorted) {  // the new line may belong elsewhere in the order
    // The object is saved before Delete so that it travels with the replaced line.
    void* Object = FItems[size_t(Index)].Object;
    Delete(Index);
    AddObject(Line, Object);
    return;
  }
  FItems[size_t(Index)].S = Line;
}

std::string TStringList::Text() const {
  std::string Result;
  for (const TItem& Item : FItems) {
    Result += Item.S;
    Result += "\r\n";
  }
  return Result;
}

// For "a\r\n\nb" the CR LF pair counts as one break and the next LF ends an empty line, giving
// "a", "" and "b".
void TStringList::SetText(std::string_view Text) {
  Clear();
  size_t I = 0;
  while (I < Text.size()) {
    const size_t End = Text.find_first_of("\r\n", I);
    if (End == std::string_view::npos) {
      Add(std::string(Text.substr(I)));
      break;
    }
    Add(std::string(Text.substr(I, End - I)));
    I = End + 1;
    if (Text[End] == '\r' && I < Text.size() && Text[I] == '\n')
      ++I;
  }
}

namespace {
bool NeedsQuotes(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) <= ' ' || C == ',' || C == '"')
      return true;
  return false;
}
}  // namespace

std::string TStringList::CommaText() const {
  std::string Result;
  for (size_t I = 0; I < FItems.size(); ++I) {
    if (I != 0)
      Result.push_back(',');
    const std::string& S = FItems[I].S;
    if (!NeedsQuotes(S)) {
      Result += S;
      continue;
    }
    Result.push_back('"');
    for (char C : S) {
      if (C == '"')
        Result.push_back('"');
      Result.push_back(C);
    }
    Result.push_back('"');
  }
  return Result;
}

// Spaces alone also separate strings, so a b gives two items. In "x ""y""", z the doubled quotes
// become single ones, giving x "y" and z. A quoted string with no closing quote runs to the end of
// the text.
void TStringList::SetCommaText(std::string_view Text) {
  Clear();
  auto IsSpace = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  size_t I = 0;
  while (I < Text.size() && IsSpace(Text[I]))
    ++I;
  while (I < Text.size()) {
    std::string Item;
    if (Text[I] == '"') {
      ++I;
      while (I < Text.size()) {
        if (Text[I] == '"') {
          if (I + 1 < Text.size() && Text[I + 1] == '"') {
            Item.push_back('"');
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Item.push_back(Text[I++]);
      }
    } else {
      while (I < Text.size() && Text[I] != ',' && !IsSpace(Text[I]))
        Item.push_back(Text[I++]);
    }
    Add(Item);
    while (I < Text.size() && IsSpace(Text[I]))
      ++I;
    if (I < Text.size() && Text[I] == ',') {
      ++I;
      while (I < Text.size() && IsSpace(Text[I]))
        ++I;
      if (I == Text.size())
        Add(std::string());  // a trailing comma ends with an empty string
    }
  }
}

void TStringList::LoadFromStream(TStream& Stream) {
  const int64_t Count = Stream.Remaining();
  std::string Bytes(size_t(Count), '\0');
  // A short read raises here, before SetText clears the list, so the old contents survive.
  Stream.ReadBuffer(Bytes.data(), Count);
  SetText(Bytes);
}

void TStringList::SaveToStream(TStream& Stream) const { Stream.WriteString(Text()); }

void TStringList::LoadFromFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(File);
}

void TStringList::SaveToFile(const std::string& FileName) const {
  TAtomicFileStream File(FileName);
  SaveToStream(File);
  // Commit must come last: if SaveToStream raises, File is destroyed uncommitted and the old file
  // remains.
  File.Commit();
}
