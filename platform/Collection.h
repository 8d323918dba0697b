// TCollection and TCollectionItem: an owning, ordered list of items of one class, streamed as
// a whole ("<item ... end>" in the text form, value kind 14 in the binary form).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Persistent.h"

class TCollection;

// One entry of a collection. Items are made by their collection (Add, Insert), which owns them;
// Collection() is a back link, never deleted here.
class TCollectionItem : public TPersistent {
public:
  TCollectionItem() = default;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  std::string ClassName() const override { return "TCollectionItem"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  TPersistent* GetOwner() const override;

  TCollection* Collection() const { return FCollection; }
  // The position in the collection; -1 when the item is in none.
  int32_t Index() const;
  // Moves the item to Value (clamped to the collection's range, as a list move is checked).
  void SetIndex(int32_t Value);
  // A number unique in the collection, given when the item was added (0, 1, 2, ...).
  int32_t ID() const { return FID; }
  virtual std::string GetDisplayName() const { return ClassName(); }

protected:
  // Tells the collection that this item changed (AllItems: every item may have changed).
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int32_t FID = 0;
};

class TCollection : public TPersistent {
public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;
  template <class TItem> static TItemFactory ItemsOf() {
    return [] { return std::make_unique<TItem>(); };
  }

  explicit TCollection(TItemFactory Factory, TPersistent* Owner = nullptr);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  std::string ClassName() const override { return "TCollection"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  TPersistent* GetOwner() const override { return FOwner; }

  // From another collection: the items are replaced by new ones assigned from Source's items.
  void Assign(const TPersistent* Source) override;

  int32_t Count() const { return int32_t(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)" for an index outside 0..Count-1.
  TCollectionItem* Items(int32_t Index) const;
  // A new item at the end / at Index (0..Count); the collection owns it.
  TCollectionItem* Add();
  TCollectionItem* Insert(int32_t Index);
  void Delete(int32_t Index);
  void Clear();
  // The item with that ID, or none.
  TCollectionItem* FindItemID(int32_t ID) const;

  // Brackets of changes: Update runs once, when the outermost EndUpdate is reached.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

protected:
  // Called after a change: Item is the changed item, or none when the whole collection changed.
  virtual void Update(TCollectionItem* Item) { (void)Item; }
  void Changed();

private:
  friend class TCollectionItem;
  void MoveItem(int32_t From, int32_t To);

  TItemFactory FFactory;
  TPersistent* FOwner = nullptr;  // back link, never deleted here
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int32_t FNextID = 0;
  int32_t FUpdateCount = 0;
};
