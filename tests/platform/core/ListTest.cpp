/*
 * Exercises an ordered list of raw pointers and a bit set over an enum. List tests store addresses
 * from one fixed array, so a result can be checked both as a pointer and, through a helper that
 * flattens the list to ints, as readable numbers. Edits are chained on a single list, each
 * expectation depending on the ones before it. The set test covers the algebra first, then the
 * conversion to and from bits and bytes.
 */
#include "platform/List.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Set.h"

namespace {
int Values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
void* P(int I) { return &Values[I]; }

// A null entry is shown as -1, which none of the array's values equals.
std::vector<int> Contents(const TList& List) {
  std::vector<int> Result;
  for (int32_t I = 0; I < List.Count(); ++I)
    Result.push_back(List[I] ? *static_cast<int*>(List[I]) : -1);
  return Result;
}

std::string IndexError(int32_t Index) { return "List index out of bounds (" + std::to_string(Index) + ")"; }
}  // namespace

TEST(List, EditsKeepTheOrderTheyDescribe) {
  TList List;
  EXPECT_EQ(List.Add(P(1)), 0);
  EXPECT_EQ(List.Add(P(2)), 1);
  List.Insert(0, P(0));
  List.Insert(3, P(3));  // at Count: appends
  EXPECT_EQ(Contents(List), (std::vector<int>{0, 1, 2, 3}));
  List.Exchange(0, 3);
  EXPECT_EQ(Contents(List), (std::vector<int>{3, 1, 2, 0}));
  // The target index counts after removal: taking 3 out of {3, 1, 2, 0} leaves {1, 2, 0}, and
  // inserting it at 2 gives {1, 2, 3, 0}.
  List.Move(0, 2);
  EXPECT_EQ(Contents(List), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(List.Remove(P(2)), 1);
  EXPECT_EQ(List.Remove(P(7)), -1);
  EXPECT_EQ(List.IndexOf(P(0)), 2);
  EXPECT_EQ(List.Extract(P(3)), P(3));
  EXPECT_EQ(List.Extract(P(3)), nullptr);
  List.Delete(0);
  EXPECT_EQ(Contents(List), (std::vector<int>{0}));
  // Growing the count fills the new slots with null, which gives Pack something to remove.
  List.SetCount(3);
  EXPECT_EQ(Contents(List), (std::vector<int>{0, -1, -1}));
  List.Pack();
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(List.First(), P(0));
  EXPECT_EQ(List.Last(), P(0));
}

TEST(List, SortOrdersByTheCompareFunction) {
  TList List;
  for (int I : {5, 1, 4, 2, 7, 0})
    List.Add(P(I));
  // Subtracting is a valid compare here because the values stay within 0 to 7 and cannot overflow.
  List.Sort([](void* A, void* B) { return *static_cast<int*>(A) - *static_cast<int*>(B); });
  EXPECT_EQ(Contents(List), (std::vector<int>{0, 1, 2, 4, 5, 7}));
  // An inconsistent compare gives some order but never leaves the list.
  List.Sort([](void*, void*) { return -1; });
  EXPECT_EQ(List.Count(), 6);
}

TEST(List, CapacityGrowsAsThePlatformsDoes) {
  TList List;
  std::vector<int32_t> Seen;
  for (int I = 0; I < 100; ++I) {
    List.Add(nullptr);
    if (Seen.empty() || Seen.back() != List.Capacity())
      Seen.push_back(List.Capacity());
  }
  // The steps are +4 up to 12, then +16 up to 76, then a quarter of the current capacity rounded
  // down: 76 + 19 = 95, 95 + 23 = 118.
  EXPECT_EQ(Seen, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  List.SetCapacity(500);
  EXPECT_EQ(List.Capacity(), 500);
  List.Clear();
  EXPECT_EQ(List.Capacity(), 0);
}

TEST(List, BadIndicesRaiseWithTheIndex) {
  TList List;
  List.Add(P(0));
  // With one element, index 1 is the first bad one for access, but Insert accepts it as an append,
  // so its case uses 2. A capacity of 0 is refused because it would be below the count.
  const std::vector<std::pair<std::function<void()>, std::string>> Cases = {
      {[&] { List.Items(1); }, IndexError(1)},
      {[&] { List.Items(-1); }, IndexError(-1)},
      {[&] { List.Delete(1); }, IndexError(1)},
      {[&] { List.Insert(2, nullptr); }, IndexError(2)},
      {[&] { List.Exchange(0, 3); }, IndexError(3)},
      {[&] { List.Move(0, 1); }, IndexError(1)},
      {[&] { List.SetItems(5, nullptr); }, IndexError(5)},
      {[&] { List.SetCount(-2); }, "List count out of bounds (-2)"},
      {[&] { List.SetCapacity(0); }, "List capacity out of bounds (0)"},
  };
  for (const auto& [Action, Message] : Cases) {
    SCOPED_TRACE(Message);
    try {
      Action();
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
  EXPECT_EQ(List.Count(), 1);
}

namespace {
enum TTestStyle { tsBold, tsItalic, tsUnderline, tsStrikeOut, tsHigh = 200, tsLast = 255 };
using TTestStyles = TSet<TTestStyle>;
}  // namespace

TEST(Set, AlgebraAndTheStreamedBitPattern) {
  TTestStyles A{tsBold, tsUnderline};
  TTestStyles B{tsUnderline, tsStrikeOut};
  EXPECT_TRUE(A.Contains(tsBold));
  EXPECT_FALSE(A.Contains(tsItalic));
  EXPECT_EQ(A + B, (TTestStyles{tsBold, tsUnderline, tsStrikeOut}));
  EXPECT_EQ(A * B, TTestStyles{tsUnderline});
  EXPECT_EQ(A - B, TTestStyles{tsBold});
  EXPECT_TRUE((A * B).SubsetOf(A));
  EXPECT_FALSE(A.SubsetOf(B));
  EXPECT_TRUE(TTestStyles().Empty());
  A.Include(tsItalic).Exclude(tsBold);
  EXPECT_EQ(A, (TTestStyles{tsItalic, tsUnderline}));
  // Bit N is element N.
  EXPECT_EQ((TTestStyles{tsBold, tsStrikeOut}).ToBits(), 0b1001u);
  EXPECT_EQ(TTestStyles::FromBits(0b0110), (TTestStyles{tsItalic, tsUnderline}));
  const TTestStyles Wide{tsItalic, tsHigh, tsLast};
  // Element N sits in byte N / 8 at bit N % 8: 200 is byte 25, bit 0, and 255 is byte 31, bit 7,
  // so 32 bytes are needed.
  const std::vector<uint8_t> Bytes = Wide.ToBytes(32);
  EXPECT_EQ(Bytes[0], 0x02);
  EXPECT_EQ(Bytes[25], 0x01);  // element 200
  EXPECT_EQ(Bytes[31], 0x80);  // element 255
  EXPECT_EQ(TTestStyles::FromBytes(Bytes.data(), Bytes.size()), Wide);
  EXPECT_EQ(Wide.Count(), 3u);
  EXPECT_THROW(TTestStyles().Include(static_cast<TTestStyle>(256)), ERangeError);
  EXPECT_THROW(TTestStyles().Contains(static_cast<TTestStyle>(-1)), ERangeError);
}
