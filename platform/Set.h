// TSet<E>: a set of the elements of an unscoped enumeration (values 0 to 255), as the platform's
// sets are; it streams as the platform does, bit N standing for element N.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/Exception.h"

namespace mvx {
inline constexpr const char* SRangeError = "Range check error";
}

// Elements outside 0..255 raise ERangeError "Range check error".
template <class E>
  requires std::is_enum_v<E>
class TSet {
public:
  static constexpr size_t MaxElements = 256;

  constexpr TSet() = default;
  TSet(std::initializer_list<E> Elements) {
    for (E Element : Elements)
      Include(Element);
  }

  TSet& Include(E Element) {
    FBits.set(Bit(Element));
    return *this;
  }
  TSet& Exclude(E Element) {
    FBits.reset(Bit(Element));
    return *this;
  }
  bool Contains(E Element) const { return FBits.test(Bit(Element)); }
  bool Empty() const { return FBits.none(); }
  size_t Count() const { return FBits.count(); }

  friend TSet operator+(TSet A, const TSet& B) {  // union
    A.FBits |= B.FBits;
    return A;
  }
  friend TSet operator*(TSet A, const TSet& B) {  // intersection
    A.FBits &= B.FBits;
    return A;
  }
  friend TSet operator-(TSet A, const TSet& B) {  // difference
    A.FBits &= ~B.FBits;
    return A;
  }
  TSet& operator+=(const TSet& B) { return *this = *this + B; }
  TSet& operator*=(const TSet& B) { return *this = *this * B; }
  TSet& operator-=(const TSet& B) { return *this = *this - B; }
  friend bool operator==(const TSet& A, const TSet& B) { return A.FBits == B.FBits; }
  // True when every element of this set is in Other.
  bool SubsetOf(const TSet& Other) const { return (FBits & ~Other.FBits).none(); }

  // The first 64 elements as an integer, bit N = element N (the form of a set of at most 64
  // elements in a stream or an ini value). Elements 64 and above are not part of the result.
  uint64_t ToBits() const {
    uint64_t Result = 0;
    for (size_t I = 0; I < 64; ++I)
      if (FBits.test(I))
        Result |= uint64_t(1) << I;
    return Result;
  }
  static TSet FromBits(uint64_t Bits) {
    TSet Result;
    for (size_t I = 0; I < 64; ++I)
      if (Bits & (uint64_t(1) << I))
        Result.FBits.set(I);
    return Result;
  }
  // ByteCount bytes, bit N of the whole (byte N / 8, bit N % 8) = element N.
  std::vector<uint8_t> ToBytes(size_t ByteCount) const {
    std::vector<uint8_t> Result(ByteCount, 0);
    for (size_t I = 0; I < MaxElements && I / 8 < ByteCount; ++I)
      if (FBits.test(I))
        Result[I / 8] = uint8_t(Result[I / 8] | (1u << (I % 8)));
    return Result;
  }
  // Bytes beyond the 32 a set can hold are ignored.
  static TSet FromBytes(const uint8_t* Bytes, size_t ByteCount) {
    TSet Result;
    for (size_t I = 0; I < MaxElements && I / 8 < ByteCount; ++I)
      if (Bytes[I / 8] & (1u << (I % 8)))
        Result.FBits.set(I);
    return Result;
  }

private:
  static size_t Bit(E Element) {
    const auto Value = static_cast<std::underlying_type_t<E>>(Element);
    if constexpr (std::is_signed_v<decltype(Value)>) {
      if (Value < 0)
        throw ERangeError(mvx::SRangeError);
    }
    if (static_cast<uint64_t>(Value) >= MaxElements)
      throw ERangeError(mvx::SRangeError);
    return size_t(Value);
  }

  std::bitset<MaxElements> FBits;
};
