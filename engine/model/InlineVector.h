// TInlineVector: a vector that holds its first N elements inside itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace mvx {

// The part of std::vector's interface a document's item list uses, with room for N elements
// inside the object: most table cells hold one item, and their lists then cost no allocation
// of their own. Elements must move without throwing. Iterators are plain pointers; like
// std::vector's, growing invalidates them, and the storage of a list that grew stays with it
// until the list is destroyed or moved from.
template <typename T, size_t N> class TInlineVector {
  static_assert(N > 0, "an inline vector has room for one element at least");
  static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved while the list grows");

public:
  using iterator = T*;
  using const_iterator = const T*;

  TInlineVector() noexcept = default;
  TInlineVector(TInlineVector&& Other) noexcept { TakeFrom(Other); }
  TInlineVector& operator=(TInlineVector&& Other) noexcept {
    if (this != &Other) {
      Release();
      TakeFrom(Other);
    }
    return *this;
  }
  TInlineVector(const TInlineVector&) = delete;
  TInlineVector& operator=(const TInlineVector&) = delete;
  ~TInlineVector() { Release(); }

  size_t size() const noexcept { return FSize; }
  size_t capacity() const noexcept { return FCapacity; }
  bool empty() const noexcept { return FSize == 0; }
  iterator begin() noexcept { return FData; }
  iterator end() noexcept { return FData + FSize; }
  const_iterator begin() const noexcept { return FData; }
  const_iterator end() const noexcept { return FData + FSize; }
  T& operator[](size_t Index) noexcept { return FData[Index]; }
  const T& operator[](size_t Index) const noexcept { return FData[Index]; }
  T& back() noexcept { return FData[FSize - 1]; }
  const T& back() const noexcept { return FData[FSize - 1]; }

  void reserve(size_t Count) {
    if (Count > FCapacity)
      Regrow(Count);
  }

  template <typename... TArgs> T& emplace_back(TArgs&&... Args) {
    if (FSize == FCapacity) {
      // Made in the new storage first: an argument may refer to an element of this list.
      const size_t Capacity = Grown(FSize + 1);
      T* Storage = Allocate(Capacity);
      ::new (static_cast<void*>(Storage + FSize)) T(std::forward<TArgs>(Args)...);
      Adopt(Storage, Capacity);
    } else {
      ::new (static_cast<void*>(FData + FSize)) T(std::forward<TArgs>(Args)...);
    }
    return FData[FSize++];
  }
  void push_back(T&& Value) { emplace_back(std::move(Value)); }

  iterator insert(const_iterator Position, T&& Value) {
    const size_t Index = size_t(Position - FData);
    if (Index == FSize) {
      emplace_back(std::move(Value));
      return FData + Index;
    }
    T Moved(std::move(Value));  // Value may be an element of this list
    if (FSize == FCapacity)
      Regrow(Grown(FSize + 1));
    ::new (static_cast<void*>(FData + FSize)) T(std::move(FData[FSize - 1]));
    std::move_backward(FData + Index, FData + FSize - 1, FData + FSize);
    FData[Index] = std::move(Moved);
    ++FSize;
    return FData + Index;
  }

  iterator erase(const_iterator Position) { return erase(Position, Position + 1); }
  iterator erase(const_iterator First, const_iterator Last) {
    T* From = FData + (First - FData);
    T* To = FData + (Last - FData);
    if (From == To)
      return From;
    T* NewEnd = std::move(To, end(), From);
    std::destroy(NewEnd, end());
    FSize = size_t(NewEnd - FData);
    return From;
  }

  void clear() noexcept {
    std::destroy(begin(), end());
    FSize = 0;
  }

private:
  T* Inline() noexcept { return std::launder(reinterpret_cast<T*>(FInline)); }
  bool IsInline() const noexcept { return FData == reinterpret_cast<const T*>(FInline); }
  static T* Allocate(size_t Capacity) { return std::allocator<T>().allocate(Capacity); }
  size_t Grown(size_t Needed) const noexcept {
    return Needed > 2 * FCapacity ? Needed : 2 * FCapacity;
  }

  // Moves the elements into Storage, of room for Capacity, and lets the old storage go.
  void Adopt(T* Storage, size_t Capacity) noexcept {
    std::uninitialized_move(begin(), end(), Storage);
    std::destroy(begin(), end());
    if (!IsInline())
      std::allocator<T>().deallocate(FData, FCapacity);
    FData = Storage;
    FCapacity = Capacity;
  }
  void Regrow(size_t Capacity) { Adopt(Allocate(Capacity), Capacity); }

  void Release() noexcept {
    clear();
    if (!IsInline())
      std::allocator<T>().deallocate(FData, FCapacity);
    FData = Inline();
    FCapacity = N;
  }
  // Takes Other's elements; Other is left empty and inline.
  void TakeFrom(TInlineVector& Other) noexcept {
    if (Other.IsInline()) {
      std::uninitialized_move(Other.begin(), Other.end(), Inline());
      FSize = Other.FSize;
      Other.clear();
      return;
    }
    FData = Other.FData;
    FSize = Other.FSize;
    FCapacity = Other.FCapacity;
    Other.FData = Other.Inline();
    Other.FSize = 0;
    Other.FCapacity = N;
  }

  alignas(T) unsigned char FInline[N * sizeof(T)];
  T* FData = Inline();
  uint32_t FSize = 0;
  uint32_t FCapacity = N;
};

}  // namespace mvx
