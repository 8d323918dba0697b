// Words inside table cells: counted once each and in document order, checked by the live
// spelling thread cell by cell, and linked by URL detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClipboardTestSupport.h"
#include "engine/edit/LiveSpelling.h"
#include "engine/edit/UrlDetection.h"
#include "engine/edit/WordCount.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/FontInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/controls/MessageQueue.h"

namespace mvx::cliptest {
namespace {

using namespace std::chrono_literals;

// "before" | a table of one row with two cells | "after".
class TableWordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The misspellings here and below are deliberate: the tests expect "tabel", "cel", "secnd" and
    // "aftr" letter for letter.
    P.Add("before the tabel", 0);
    auto Table = std::make_unique<TMVTableItemInfo>(1, 2, &P.Doc);
    SetText(*Table->GetCell(0, 0), "first cel");
    SetText(*Table->GetCell(0, 1), "secnd www.cells.org");
    // Kept before the move empties Table. The document's items are then 0 text, 1 table and 2
    // text.
    Item = Table.get();
    P.Doc.AddItem("", std::move(Table));
    P.Add("aftr it", 0);
  }
  static void SetText(TMVTableCellData& Cell, const std::string& Text) {
    // Emptied first so that the text becomes item 0 of the cell, where the tests look for it.
    Cell.Clear();
    Cell.AddTextNoTag(Text, 0, 0);
  }
  TEditDoc P;
  TMVTableItemInfo* Item = nullptr;  // owned by the document
};

TEST_F(TableWordsTest, CountedOnceInDocumentOrder) {
  class TWordList : public TMVWordEnumerator {
  public:
    std::vector<std::string> Words;

  protected:
    bool ProcessWord() override {
      Words.push_back(Word);
      return true;
    }
  } List;
  List.Run(P.Doc, TCustomMarrowView::DefaultDelimiters(), true);
  // The dot is a delimiter here, so the address counts as three words: 3 before the table, 2 and 4
  // in its cells and 2 after it make 11.
  EXPECT_EQ(List.Words, (std::vector<std::string>{"before", "the", "tabel", "first", "cel", "secnd", "www", "cells",
                                                  "org", "aftr", "it"}));
  TWordCounter Counter;
  EXPECT_EQ(Counter.CountWords(P.Doc, TCustomMarrowView::DefaultDelimiters()), 11);
  // From the caret while a cell of the table is edited: the table's cells, then what follows.
  P.Format();
  // Choosing the table stands in for editing one of its cells. The walk then skips the three words
  // before it, which leaves 8 of the 11.
  P.Doc.Interaction().ChosenItem = Item;
  // The list only grows, so the first run's words must go before the second run.
  List.Words.clear();
  List.Run(P.Doc, TCustomMarrowView::DefaultDelimiters(), false);
  P.Doc.Interaction().ChosenItem = nullptr;
  EXPECT_EQ(List.Words, (std::vector<std::string>{"first", "cel", "secnd", "www", "cells", "org", "aftr", "it"}));
}

TEST_F(TableWordsTest, SpellingWalksTheCells) {
  // Guards Asked, which the spelling callback fills while this thread pumps the queue. The objects
  // the callback refers to are declared before Thread, so they are destroyed after it.
  std::mutex Lock;
  std::vector<std::string> Asked;
  const std::vector<std::string> Wrong{"tabel", "cel", "secnd", "aftr"};
  auto Queue = std::make_shared<TMessageQueue>([](TControlMessage& M) { TMVWordEnumThread::HandleMessage(M); });
  TMVWordEnumThread Thread;
  TMVWordEnumThread::TBinding Binding;
  Binding.Data = &P.Doc;
  // With only a space as delimiter the address stays one word, so 9 words are asked about instead
  // of 11.
  Binding.Delimiters = " ";
  Binding.Target = TPostTarget(Queue);
  Binding.OnSpellingCheck = [&](const std::string& Word, int32_t) {
    std::lock_guard<std::mutex> Guard(Lock);
    Asked.push_back(Word);
    // True means misspelled. A fixed list replaces a dictionary, so the test needs none installed.
    return std::find(Wrong.begin(), Wrong.end(), Word) != Wrong.end();
  };
  Thread.AttachTo(std::move(Binding));
  Thread.Resume();
  const auto Deadline = std::chrono::steady_clock::now() + 20s;
  // All three conditions are needed: an idle thread may still have results that are not yet
  // handled, or messages waiting in the queue. The deadline keeps a stuck thread from hanging the
  // test.
  while (!(Thread.Idle() && Thread.PendingResults() == 0 && Queue->Pending() == 0) &&
         std::chrono::steady_clock::now() < Deadline) {
    // The results are handled here, on the test's own thread, so without pumping no marks would
    // appear.
    Queue->Pump();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(Thread.Idle());
  // Comes before Asked is read below, because that read does not take Lock.
  Thread.Finish();
  EXPECT_EQ(Asked, (std::vector<std::string>{"before", "the", "tabel", "first", "cel", "secnd", "www.cells.org",
                                             "aftr", "it"}));
  auto MarkCount = [](const TCustomMVData& Data, int32_t ItemNo) {
    const TCustomMVItemInfo& I = *Data.GetItem(ItemNo);
    // An item without marks may have no painter list at all, which counts as 0.
    return I.WordPainters ? I.WordPainters->Count() : 0;
  };
  EXPECT_EQ(MarkCount(P.Doc, 0), 1);
  EXPECT_EQ(MarkCount(*Item->GetCell(0, 0), 0), 1);
  EXPECT_EQ(MarkCount(*Item->GetCell(0, 1), 0), 1);
  // Item 2 is the text after the table, since the table itself is item 1.
  EXPECT_EQ(MarkCount(P.Doc, 2), 1);
}

// The table is told its cells changed, so that it lays them out again; a pass that changes
// no cell leaves it as it was.
TEST_F(TableWordsTest, UrlsInCellsBecomeLinks) {
  const int32_t Link = mvx::test::AddTextStyle(P.Sheet);
  P.Sheet.TextStyles().Items(Link)->SetJump(true);
  // A style that matches neither branch leaves NewStyleNo as it was passed in.
  const mvx::TURLStyleCallback Styles = [&](int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext) {
    if (ToHypertext && StyleNo == 0)
      NewStyleNo = Link;
    else if (!ToHypertext && StyleNo == Link)
      NewStyleNo = 0;
  };
  auto TableChanged = [&] { return (Item->TableState & mvtsChanged) != 0; };
  // Cleared first so that a flag found set afterwards comes from the detection and not from
  // building the table.
  Item->TableState &= uint16_t(~mvtsChanged);
  ASSERT_TRUE(mvx::DetectURLs(P.Doc, false, Styles));
  const TMVTableCellData& Cell = *Item->GetCell(0, 1);
  // "secnd " stays as item 0 and the address becomes item 1. The document itself still has 3
  // items, as only the cell's text was split.
  ASSERT_EQ(Cell.GetItemCount(), 2);
  EXPECT_EQ(Cell.GetItemTextRaw(1), "www.cells.org");
  EXPECT_EQ(Cell.GetItem(1)->StyleNo, Link);
  EXPECT_EQ(P.Doc.GetItemCount(), 3);
  EXPECT_TRUE(TableChanged());

  Item->TableState &= uint16_t(~mvtsChanged);
  // The address already has the link style, so the second pass finds nothing to change.
  EXPECT_FALSE(mvx::DetectURLs(P.Doc, false, Styles));
  EXPECT_FALSE(TableChanged());

  ASSERT_TRUE(mvx::RemoveURLs(P.Doc, false, Styles));
  // Removing the link joins the two pieces into one item again. The flag was still clear after the
  // pass before, so this change is what sets it.
  EXPECT_EQ(Cell.GetItemCount(), 1);
  EXPECT_TRUE(TableChanged());
}

}  // namespace
}  // namespace mvx::cliptest
