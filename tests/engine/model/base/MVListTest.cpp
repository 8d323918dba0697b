/*
 * Checks the owning pointer list, the integer and colour lists and the font table. Ownership is
 * followed through a log that tracked objects write to when destroyed, so both a leak and a wrong
 * order of destruction change the expected sequence. The other tests compare indices, counts and
 * values, where -1 stands for "not found" or "not stored".
 */
#include "engine/model/MVList.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {

// Records the order in which objects are destroyed.
struct TTracked {
  // The log is held by reference and written in the destructor, so it must outlive each tracked
  // object.
  TTracked(std::vector<int>& Log, int Id) : FLog(Log), FId(Id) {}
  ~TTracked() { FLog.push_back(FId); }
  std::vector<int>& FLog;
  int FId;
};

}  // namespace

TEST(MVList, OwnsItsObjectsUnlessHandedBack) {
  std::vector<int> Freed;
  {
    TMVList<TTracked> List;
    for (int I = 0; I < 4; ++I)
      List.Add(std::make_unique<TTracked>(Freed, I));
    List.Delete(1);
    EXPECT_EQ(Freed, std::vector<int>{1});
    std::unique_ptr<TTracked> Kept = List.DeleteWithoutFree(0);
    EXPECT_EQ(Kept->FId, 0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(Freed, std::vector<int>{1});
    List.Insert(0, std::make_unique<TTracked>(Freed, 9));
    // The list holds 9, 2, 3 here, so 7 is out of range. Object 8 dies during the failed call,
    // which puts it in the log before those Clear destroys.
    EXPECT_THROW(List.Insert(7, std::make_unique<TTracked>(Freed, 8)), EListError);  // freed by its unique_ptr
    List.Clear();  // first to last
    EXPECT_EQ(Freed, (std::vector<int>{1, 8, 9, 2, 3}));
    List.Add(std::make_unique<TTracked>(Freed, 5));
    // Object 0 left the list through DeleteWithoutFree, so Clear passed it by; it is logged here,
    // ahead of 5, which goes with the list.
    Kept.reset();  // the caller frees what it took over
  }  // destruction clears
  EXPECT_EQ(Freed, (std::vector<int>{1, 8, 9, 2, 3, 0, 5}));
}

TEST(MVList, IndexErrorsCarryThePlatformMessage) {
  TMVList<int> List;
  List.Add(std::make_unique<int>(1));
  // With one item only index 0 is valid: these are one below, one past the end and far past it.
  for (int32_t Bad : {-1, 1, 5}) {
    try {
      List.Delete(Bad);
      FAIL() << "no exception";
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(Bad) + ")");
    }
  }
  EXPECT_THROW(List.DeleteWithoutFree(1), EListError);
  EXPECT_EQ(List.Count(), 1);
}

TEST(MVList, BinarySearchFindsInASortedList) {
  TMVList<int> List;
  int Calls = 0;
  // The result is negative when the item sorts before the key, positive when after; the list must
  // already be ascending in this order.
  auto Compare = std::function<int(const int*, const int&)>([&](const int* Item, const int& Key) {
    ++Calls;
    return *Item < Key ? -1 : (*Item > Key ? 1 : 0);
  });
  EXPECT_EQ(List.BinarySearch(5, Compare), -1);
  EXPECT_EQ(Calls, 0);  // an empty list asks nothing
  for (int V : {1, 3, 5, 7, 9, 11})
    List.Add(std::make_unique<int>(V));
  for (int I = 0; I < List.Count(); ++I)
    EXPECT_EQ(List.BinarySearch(*List[I], Compare), I);
  // One key below all items, one in a gap between 3 and 5, and one above all.
  for (int Missing : {0, 4, 12})
    EXPECT_EQ(List.BinarySearch(Missing, Compare), -1);
}

TEST(MVIntegerList, HoldsAnyValueIncludingZeroAndNegatives) {
  TMVIntegerList List;
  for (int32_t V : {0, -1, INT32_MIN, INT32_MAX, 42})
    List.Add(V);
  EXPECT_EQ(List.GetItem(0), 0);
  EXPECT_EQ(List.GetItem(2), INT32_MIN);
  EXPECT_EQ(List[3], INT32_MAX);
  List.SetItem(1, -7);
  List.Insert(0, 5);
  // The list is now 5, 0, -7, INT32_MIN, INT32_MAX, 42: -7 is found at 2, while 6 is new and is
  // appended at 6.
  EXPECT_EQ(List.AddUnique(-7), 2);
  EXPECT_EQ(List.AddUnique(6), 6);
  // A comparison by subtraction would overflow on INT32_MIN against INT32_MAX.
  List.Sort();  // distant values must not overflow the comparison
  std::vector<int32_t> Sorted;
  for (int32_t I = 0; I < List.Count(); ++I)
    Sorted.push_back(List[I]);
  EXPECT_EQ(Sorted, (std::vector<int32_t>{INT32_MIN, -7, 0, 5, 6, 42, INT32_MAX}));
  EXPECT_THROW(List.GetItem(7), EListError);
}

TEST(MVIntegerList, FilledAndCopiedConstructorsSetTheCapacity) {
  auto Filled = TMVIntegerList::CreateFilled(5, -1);
  EXPECT_EQ(Filled->Count(), 5);
  EXPECT_EQ(Filled->Capacity(), 5);
  EXPECT_EQ(Filled->GetItem(4), -1);
  Filled->SetItem(2, 9);
  auto Copy = TMVIntegerList::CreateCopy(*Filled);
  EXPECT_EQ(Copy->Count(), 5);
  EXPECT_EQ(Copy->Capacity(), 5);
  EXPECT_EQ(Copy->GetItem(2), 9);
  // The value comes first and the count second, the reverse of CreateFilled: two items of 3
  // replace the five.
  Copy->InitWith(3, 2);
  EXPECT_EQ(Copy->Count(), 2);
  EXPECT_EQ(Copy->GetItem(1), 3);
  EXPECT_EQ(Filled->Count(), 5);  // the copy is independent
}

TEST(MVColorList, NeverStoresTheNoColourValue) {
  TMVColorList List;
  EXPECT_EQ(List.AddUnique(0x1FFFFFFF), -1);
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.AddUnique(0x0000FF), 0);
  EXPECT_EQ(List.AddUnique(0x00FF00), 1);
  EXPECT_EQ(List.AddUnique(0x0000FF), 0);
  EXPECT_EQ(List.Count(), 2);
}

TEST(MVRTFFontTable, NamesMatchIgnoringCaseButCharsetsMustBeEqual) {
  TMVRTFFontTable Table;
  EXPECT_EQ(Table.AddFont("Arial", 0), 0);
  EXPECT_EQ(Table.AddFont("arial", 0), 0);
  // A different charset makes a separate entry even though the name matches, so the next new font
  // gets 2.
  EXPECT_EQ(Table.AddFont("Arial", 204), 1);
  EXPECT_EQ(Table.AddFont("Times New Roman", 0), 2);
  // Letters beyond ASCII fold too: "\xC9" and "\xE9" are E-acute in 1252.
  EXPECT_EQ(Table.AddFont("\xC9l\xE9gante", 0), 3);
  EXPECT_EQ(Table.IndexOfFont("\xE9L\xC9GANTE", 0), 3);
  EXPECT_EQ(Table.IndexOfFont("Courier", 0), -1);
  EXPECT_EQ(Table.GetFont(1)->Charset, 204);
  EXPECT_EQ(Table.GetFont(0)->FontName, "Arial");
  EXPECT_EQ(Table.Count(), 4);
}
