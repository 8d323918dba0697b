#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/InlineVector.h"

namespace {

using TList = mvx::TInlineVector<std::string, 2>;

// Long enough that every element owns a block: a lost, doubled or stale element shows under
// the address sanitizer, not only as a wrong value.
std::string Value(int N) {
  return "element " + std::to_string(N) + std::string(40, '.');
}

std::vector<std::string> Contents(const TList& List) {
  return {List.begin(), List.end()};
}

// The same steps applied to the list and to a std::vector must leave both alike, across the
// step from the inline room to the heap and back.
TEST(InlineVector, BehavesLikeAVector) {
  struct TStep {
    const char* Name;
    std::function<void(TList&)> OnList;
    std::function<void(std::vector<std::string>&)> OnVector;
  };
  auto Both = [](const char* Name, auto Do) { return TStep{Name, Do, Do}; };
  const TStep Steps[] = {
      Both("append inside", [](auto& L) { L.push_back(Value(1)); }),
      Both("emplace inside", [](auto& L) { L.emplace_back(Value(2)); }),
      Both("append past the room", [](auto& L) { L.push_back(Value(3)); }),
      Both("insert at the front", [](auto& L) { L.insert(L.begin(), Value(4)); }),
      Both("insert in the middle", [](auto& L) { L.insert(L.begin() + 2, Value(5)); }),
      Both("insert at the end", [](auto& L) { L.insert(L.end(), Value(6)); }),
      Both("append a copy of its own first", [](auto& L) { L.emplace_back(L[0]); }),
      Both("insert a copy of its own last",
           [](auto& L) { L.insert(L.begin() + 1, std::string(L.back())); }),
      Both("erase one", [](auto& L) { L.erase(L.begin() + 1); }),
      Both("erase a range", [](auto& L) { L.erase(L.begin() + 1, L.begin() + 4); }),
      Both("erase an empty range", [](auto& L) { L.erase(L.begin() + 1, L.begin() + 1); }),
      Both("erase to the end", [](auto& L) { L.erase(L.begin() + 1, L.end()); }),
      Both("reserve", [](auto& L) { L.reserve(10); }),
      Both("append after reserving", [](auto& L) { L.push_back(Value(7)); }),
      Both("clear", [](auto& L) { L.clear(); }),
      Both("append after clearing", [](auto& L) { L.push_back(Value(8)); }),
  };
  TList List;
  std::vector<std::string> Expected;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.OnList(List);
    Step.OnVector(Expected);
    EXPECT_EQ(Contents(List), Expected);
    EXPECT_EQ(List.size(), Expected.size());
    EXPECT_EQ(List.empty(), Expected.empty());
    EXPECT_GE(List.capacity(), List.size());
  }
}

// A moved list takes the elements, whether they lay inside the source or on the heap, and the
// source is left empty and usable.
TEST(InlineVector, MovesTakeTheElements) {
  for (const int Count : {0, 1, 2, 3, 9}) {
    SCOPED_TRACE(Count);
    TList Source;
    std::vector<std::string> Expected;
    for (int I = 0; I < Count; ++I) {
      Source.push_back(Value(I));
      Expected.push_back(Value(I));
    }
    TList Constructed(std::move(Source));
    EXPECT_EQ(Contents(Constructed), Expected);
    EXPECT_TRUE(Source.empty());
    Source.push_back(Value(100));
    EXPECT_EQ(Contents(Source), std::vector<std::string>{Value(100)});

    TList Assigned;
    Assigned.push_back(Value(50));
    Assigned.push_back(Value(51));
    Assigned.push_back(Value(52));
    Assigned = std::move(Constructed);
    EXPECT_EQ(Contents(Assigned), Expected);
    EXPECT_TRUE(Constructed.empty());
    TList& Same = Assigned;
    Assigned = std::move(Same);
    EXPECT_EQ(Contents(Assigned), Expected);
  }
}

}  // namespace
