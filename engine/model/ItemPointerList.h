// The document's lists of the items it numbers (sequence items, list markers): borrowed
// pointers in document order, each item caching its own index in the list in IndexInList.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "platform/Format.h"

template <class TItem>
class TMVItemPointerList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  // EListError outside 0..Count-1.
  TItem* Items(int32_t Index) const {
    if (Index < 0 || Index >= Count())
      throw EListError(Format(mvx::SListIndexError, {Index}));
    return FItems[size_t(Index)];
  }
  int32_t IndexOf(const TItem* Item) const {
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I] == Item)
        return int32_t(I);
    return -1;
  }
  // At 0 (no previous item) or just after Previous; sets IndexInList; answers the index.
  int32_t InsertAfter(TItem* Item, TItem* Previous) {
    const int32_t Index = Previous ? CachedIndexOf(*Previous) + 1 : 0;
    FItems.insert(FItems.begin() + Index, Item);
    Item->IndexInList = Index;
    return Index;
  }
  // EListError outside 0..Count-1.
  void Delete(int32_t Index) {
    Items(Index);
    FItems.erase(FItems.begin() + Index);
  }

  // Item's position, revalidating its cached IndexInList; -1 when the list lacks it. Entries
  // come only through InsertAfter and the list's reading, which set IndexInList, and removal
  // sets it to -1: an item that says -1 is in no list, and a new item costs nothing to test.
  int32_t CachedIndexOf(TItem& Item) const {
    if (Item.IndexInList < 0)
      return -1;
    if (Item.IndexInList < Count() && FItems[size_t(Item.IndexInList)] == &Item)
      return Item.IndexInList;
    Item.IndexInList = IndexOf(&Item);
    return Item.IndexInList;
  }

protected:
  std::vector<TItem*> FItems;
};
