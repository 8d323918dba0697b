/*
 * Keeps an ordered list of factory-made items and funnels its change reports into the virtual
 * Update. Adding, deleting and moving edit the vector first and report afterwards, so Update sees
 * the finished list. While the update count is above zero, reports are dropped rather than queued,
 * and the closing EndUpdate makes up for them with one report for the whole collection.
 */
#include "platform/Collection.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

namespace {

[[noreturn]] void RaiseIndexError(int64_t Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

const TTypeInfo& TCollectionItem::StaticType() {
  return mvx::DefineType<TCollectionItem, TPersistent>("TCollectionItem", [](auto&) {});
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

// Found by a linear search on each call, since items store no position that inserts and moves
// would have to keep current.
int32_t TCollectionItem::Index() const {
  if (!FCollection)
    return -1;
  const auto& Items = FCollection->FItems;
  for (size_t I = 0; I < Items.size(); ++I)
    if (Items[I].get() == this)
      return int32_t(I);
  return -1;
}

void TCollectionItem::SetIndex(int32_t Value) {
  const int32_t Current = Index();
  if (Current < 0 || Current == Value)
    return;
  FCollection->MoveItem(Current, Value);
}

void TCollectionItem::Changed(bool AllItems) {
  if (!FCollection || FCollection->FUpdateCount != 0)
    return;
  FCollection->Update(AllItems ? nullptr : this);
}

const TTypeInfo& TCollection::StaticType() {
  return mvx::DefineType<TCollection, TPersistent>("TCollection", [](auto&) {});
}

TCollection::TCollection(TItemFactory Factory, TPersistent* Owner)
    : FFactory(std::move(Factory)), FOwner(Owner) {}

TCollection::~TCollection() {
  // Items must not report changes while the collection is going away.
  ++FUpdateCount;
  FItems.clear();
}

void TCollection::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TCollection*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other == this)
    return;
  // The bracket folds the reports of Clear and of each Add into one; the catch closes it too, or a
  // throwing item would leave reports switched off.
  BeginUpdate();
  try {
    Clear();
    for (const auto& Item : Other->FItems)
      Add()->Assign(Item.get());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    RaiseIndexError(Index);
  return FItems[size_t(Index)].get();
}

TCollectionItem* TCollection::Add() {
  return Insert(Count());
}

TCollectionItem* TCollection::Insert(int32_t Index) {
  if (Index < 0 || Index > Count())
    RaiseIndexError(Index);
  std::unique_ptr<TCollectionItem> Item = FFactory();
  Item->FCollection = this;
  // The counter never goes back, not even in Clear, so a deleted item's ID is not reused:
  // assigning three items over IDs 0 and 1 gives 2, 3 and 4.
  Item->FID = FNextID++;
  TCollectionItem* Result = Item.get();
  FItems.insert(FItems.begin() + Index, std::move(Item));
  Changed();
  return Result;
}

void TCollection::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count())
    RaiseIndexError(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty())
    return;
  BeginUpdate();
  FItems.clear();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int32_t ID) const {
  for (const auto& Item : FItems)
    if (Item->FID == ID)
      return Item.get();
  return nullptr;
}

void TCollection::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::MoveItem(int32_t From, int32_t To) {
  To = std::clamp(To, int32_t(0), Count() - 1);
  std::unique_ptr<TCollectionItem> Item = std::move(FItems[size_t(From)]);
  FItems.erase(FItems.begin() + From);
  // To is the final position, counted after the erase: moving A in A B C D from 0 to 2 gives B C A
  // D.
  FItems.insert(FItems.begin() + To, std::move(Item));
  Changed();
}
