// The engine's base lists: an owning object list, a list of 32-bit integers, a colour list that
// never holds the no-colour value, and the RTF writer's font table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "platform/List.h"
#include "platform/Types.h"

// A pointer list that owns its objects (of class T): Clear and Delete free them, first to last;
// DeleteWithoutFree hands one back. Count, Capacity, Exchange, Move and the other members are
// the platform list's. Items added through the untyped TList members are owned all the same, so
// only T objects may be put in.
template <class T>
class TMVList : public TList {
public:
  TMVList() = default;
  ~TMVList() override { Clear(); }

  // Frees every object, first to last, then empties the list.
  void Clear() override {
    for (int32_t I = 0; I < Count(); ++I) {
      delete static_cast<T*>(TList::Items(I));
      TList::SetItems(I, nullptr);
    }
    TList::Clear();
  }
  // Frees the object at Index, then removes the entry. EListError for a bad index.
  void Delete(int32_t Index) {
    T* Item = Items(Index);
    TList::Delete(Index);
    delete Item;
  }
  // Removes the entry; the caller owns the object from now on.
  std::unique_ptr<T> DeleteWithoutFree(int32_t Index) {
    T* Item = Items(Index);
    TList::Delete(Index);
    return std::unique_ptr<T>(Item);
  }

  int32_t Add(std::unique_ptr<T> Item) {
    const int32_t Index = TList::Add(Item.get());  // the list owns it only once it is listed
    Item.release();
    return Index;
  }
  void Insert(int32_t Index, std::unique_ptr<T> Item) {
    TList::Insert(Index, Item.get());  // raises before taking ownership on a bad index
    Item.release();
  }
  // Borrowed; valid while the object is listed.
  T* Items(int32_t Index) const { return static_cast<T*>(TList::Items(Index)); }
  T* operator[](int32_t Index) const { return Items(Index); }

  // Binary search in a list the caller keeps sorted. Compare(Item, Key) < 0 when the item sorts
  // before the key (the search goes right), > 0 when after, 0 on a match. The index of a match,
  // or -1; an empty list never calls Compare.
  template <class K>
  int32_t BinarySearch(const K& Key, const std::function<int(const T* Item, const K& Key)>& Compare) const {
    int32_t Low = 0;
    int32_t High = Count() - 1;
    while (Low <= High) {
      const int32_t Mid = Low + (High - Low) / 2;
      const int Result = Compare(Items(Mid), Key);
      if (Result == 0)
        return Mid;
      if (Result < 0)
        Low = Mid + 1;
      else
        High = Mid - 1;
    }
    return -1;
  }
};

// Signed 32-bit integers kept one per pointer slot (no boxing): index maps, usage marks,
// numbering tables. Any value, 0 and negatives included, is an ordinary value.
class TMVIntegerList : public TList {
public:
  TMVIntegerList() = default;
  // Capacity Count, then Count copies of Value.
  static std::unique_ptr<TMVIntegerList> CreateFilled(int32_t Count, int32_t Value);
  // A copy of Source, as Assign.
  static std::unique_ptr<TMVIntegerList> CreateCopy(const TMVIntegerList& Source);

  int32_t Add(int32_t Value) { return TList::Add(ToSlot(Value)); }
  void Insert(int32_t Index, int32_t Value) { TList::Insert(Index, ToSlot(Value)); }
  int32_t GetItem(int32_t Index) const { return FromSlot(TList::Items(Index)); }
  void SetItem(int32_t Index, int32_t Value) { TList::SetItems(Index, ToSlot(Value)); }
  int32_t operator[](int32_t Index) const { return GetItem(Index); }
  int32_t IndexOf(int32_t Value) const;
  // The index of the first occurrence of Value; when absent, appends it and returns Count-1.
  int32_t AddUnique(int32_t Value);
  // Clears, sets the capacity to Source's count and copies its values in order.
  void Assign(const TMVIntegerList& Source);
  // Clears, sets the capacity to Count and appends Count copies of Value.
  void InitWith(int32_t Value, int32_t Count);
  // Ascending numeric order.
  void Sort();

protected:
  static void* ToSlot(int32_t Value) { return reinterpret_cast<void*>(intptr_t(Value)); }
  static int32_t FromSlot(void* Slot) { return int32_t(reinterpret_cast<intptr_t>(Slot)); }
};

// Colour values; the no-colour value clNone (0x1FFFFFFF) is never stored by AddUnique.
class TMVColorList : public TMVIntegerList {
public:
  // Does nothing (and returns -1) for clNone; otherwise TMVIntegerList::AddUnique.
  int32_t AddUnique(TColor Color);
};

// One font of the RTF font table: its position in the table is its RTF font number.
struct TMVRTFFontTableItem {
  std::string FontName;  // bytes in the system code page
  uint8_t Charset = 0;
};

// The font table that the RTF writer and the styles' RTF output fill while writing.
class TMVRTFFontTable : public TMVList<TMVRTFFontTableItem> {
public:
  // The first entry whose name equals FontName ignoring case (compared as text, not bytes) and
  // whose character set is Charset; -1 when none.
  int32_t IndexOfFont(const std::string& FontName, uint8_t Charset) const;
  // IndexOfFont, appending a new entry when there is none; returns its index.
  int32_t AddFont(const std::string& FontName, uint8_t Charset);
  TMVRTFFontTableItem* GetFont(int32_t Index) const { return Items(Index); }
};
