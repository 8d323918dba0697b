// TList: the platform's list of untyped pointers. It owns nothing; descendants that own their
// items (the engine's TMVList) free them themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Compare(Item1, Item2) < 0 when Item1 sorts first, > 0 when after, 0 when equal.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

// Indices are 0-based; an index outside the list raises EListError "List index out of bounds
// (<index>)". Capacity is tracked as the platform does (it grows by a quarter once above 64
// slots), so code that sets it up front sees the value it set.
class TList {
public:
  TList() = default;
  virtual ~TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int32_t Add(void* Item);                 // appends; returns the new index
  void Insert(int32_t Index, void* Item);  // 0 <= Index <= Count
  void Delete(int32_t Index);
  int32_t Remove(void* Item);              // removes the first occurrence; its index or -1
  void* Extract(void* Item);               // as Remove, returning Item (nullptr when absent)
  int32_t IndexOf(const void* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  void Pack();                             // drops nil entries
  // Sorts with Compare; the order of equal items is not promised.
  void Sort(const TListSortCompare& Compare);
  // Empties the list and releases its slots. Descendants that own items free them here.
  virtual void Clear();

  int32_t Count() const { return int32_t(FList.size()); }
  // Growing fills with nil; a negative count raises EListError "List count out of bounds (%d)".
  void SetCount(int32_t NewCount);
  int32_t Capacity() const { return FCapacity; }
  // Below Count raises EListError "List capacity out of bounds (%d)".
  void SetCapacity(int32_t NewCapacity);

  void* Items(int32_t Index) const { return Get(Index); }
  void SetItems(int32_t Index, void* Item);
  void* operator[](int32_t Index) const { return Get(Index); }

protected:
  void* Get(int32_t Index) const;
  void CheckIndex(int32_t Index) const;
  [[noreturn]] static void Error(const char* Message, int32_t Data);

private:
  void Grow();

  std::vector<void*> FList;
  int32_t FCapacity = 0;
};
