/*
 * Keeps the pointers in a vector and, beside it, a capacity number that follows the platform's
 * growth steps instead of the vector's own. Add, Insert and SetCount raise that number before they
 * add slots, so Count does not pass FCapacity. Index checks come before the first change, so a
 * rejected index leaves the list as it was.
 */
#include "platform/List.h"

#include <algorithm>
#include <limits>

#include "platform/Exception.h"
#include "platform/Format.h"

void TList::Error(const char* Message, int32_t Data) { throw EListError(Format(Message, {Data})); }

void TList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    Error(mvx::SListIndexError, Index);
}

void* TList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)];
}

// From an empty list the capacities run 4, 8, 12, 28, 44, 60, 76, 95.
void TList::Grow() {
  // The platform's growth: by a quarter above 64 slots, by 16 above 8, else by 4.
  int32_t Delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  // Cuts the step so that the sum stays within 32 bits.
  if (FCapacity > std::numeric_limits<int32_t>::max() - Delta)
    Delta = std::numeric_limits<int32_t>::max() - FCapacity;
  SetCapacity(FCapacity + Delta);
}

int32_t TList::Add(void* Item) {
  if (Count() == FCapacity)
    Grow();
  FList.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
  if (Index < 0 || Index > Count())
    Error(mvx::SListIndexError, Index);
  if (Count() == FCapacity)
    Grow();
  FList.insert(FList.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
  CheckIndex(Index);
  FList.erase(FList.begin() + Index);
}

int32_t TList::IndexOf(const void* Item) const {
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : int32_t(It - FList.begin());
}

int32_t TList::Remove(void* Item) {
  const int32_t Index = IndexOf(Item);
  if (Index >= 0)
    Delete(Index);
  return Index;
}

void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

void TList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex)
    return;
  CheckIndex(NewIndex);
  // Get checks CurIndex before anything is erased. NewIndex is the item's final place: moving 0 to
  // 2 in A B C D gives B C A D.
  void* Item = Get(CurIndex);
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Pack() { std::erase(FList, nullptr); }

void TList::Sort(const TListSortCompare& Compare) {
  // A merge sort stays inside the list even when Compare is not a consistent order.
  std::stable_sort(FList.begin(), FList.end(),
                   [&](void* A, void* B) { return Compare(A, B) < 0; });
}

void TList::Clear() {
  FList.clear();
  FList.shrink_to_fit();
  // The next Add then grows from four slots again.
  FCapacity = 0;
}

void TList::SetCount(int32_t NewCount) {
  if (NewCount < 0)
    Error(mvx::SListCountError, NewCount);
  if (NewCount > FCapacity)
    SetCapacity(NewCount);
  FList.resize(size_t(NewCount), nullptr);
}

void TList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < Count())
    Error(mvx::SListCapacityError, NewCapacity);
  // Reserving first leaves FCapacity unchanged if the allocation throws. A lower capacity changes
  // the tracked number alone, since reserve does not shrink.
  FList.reserve(size_t(NewCapacity));
  FCapacity = NewCapacity;
}

void TList::SetItems(int32_t Index, void* Item) {
  CheckIndex(Index);
  FList[size_t(Index)] = Item;
}
