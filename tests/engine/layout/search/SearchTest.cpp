// Search in a formatted document: case and whole-word matching forwards and backwards, repeated
// searches from the previous find, tab items, text converted between single-byte and UTF-16
// items, and table cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "engine/model/TextPrimitives.h"

namespace mvx::searchtest {
namespace {

std::string Raw(const std::u16string& Text) {
  return mvx::WideToItemBytes(Text);
}

// "The Cat sat; the cat ran." | "con" + "catenate" (another style) + tab | "aaa aa"
class SearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    P.Add("The Cat sat; the cat ran.");
    P.Add("con");
    P.Add("catenate", true, 2);
    P.AddTab();
    P.Add("aaa aa");
    P.Format();
  }
  // The search's answer and the selection afterwards.
  std::string Search(const std::string& Text, bool Down, bool MatchCase = false,
                     bool WholeWord = false, bool FromStart = false) {
    const bool Found = P.Doc.SearchText(Down, MatchCase, WholeWord, FromStart, false, Text);
    return Found ? P.Selection() : "not found, " + P.Selection();
  }
  TSearchDocument P;
};

TEST_F(SearchTest, FindsByCaseAndWholeWordInBothDirections) {
  struct TCase {
    const char* Text;
    bool Down, MatchCase, WholeWord;
    const char* Expected;  // anchor-moving end
  };
  const TCase Cases[] = {
      {"cat", true, false, false, "0:5-0:8"},   // "Cat", case ignored
      {"cat", true, true, false, "0:18-0:21"},  // "cat" exactly
      {"CAT", true, true, false, "not found, none"},
      {"cat", false, false, false,
       "2:4-2:1"},  // up: the last one, in "catenate"; the moving end first
      {"cat", false, false, true, "0:21-0:18"},  // up, whole words: "catenate" is passed
      {"sat", true, false, true, "0:9-0:12"},    // a delimiter after it
      {"aa", true, false, true, "4:5-4:7"},  // "aaa" is no whole "aa"; the search goes on after it
      {"concat", true, false, false, "not found, none"},  // spans two items
      {"\t", true, false, false, "3:0-3:1"},              // the tab item whole
      {"", true, false, false, "not found, none"},
      {"the cat sat on the mat and the dog sat on the log", true, false, false, "not found, none"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Text) + (Case.Down ? " down" : " up"));
    P.Doc.Deselect(nullptr, false);
    EXPECT_EQ(Search(Case.Text, Case.Down, Case.MatchCase, Case.WholeWord, true), Case.Expected);
  }
}

TEST_F(SearchTest, WholeWordOfRepeatedLettersNeedsDelimiters) {
  TSearchDocument Q;
  Q.Add("aaa");
  Q.Format();
  EXPECT_FALSE(Q.Doc.SearchText(true, false, true, true, false, "aa"));
  EXPECT_TRUE(Q.Doc.SearchText(true, false, false, true, false, "aa"));
}

// A search that starts inside an item still sees the characters beyond its start as neighbours.
TEST(Search, WholeWordsLookPastTheStartPosition) {
  TSearchDocument P;
  P.Add("foobar foo");
  P.Format();
  P.Doc.SetSelectionBounds(0, 0, 1, 4);  // "foo" of "foobar"
  EXPECT_FALSE(P.Doc.SearchText(true, false, true, false, false, "bar"));
  EXPECT_FALSE(P.Doc.SearchText(false, false, true, false, false, "foo"));
  EXPECT_TRUE(P.Doc.SearchText(true, false, true, false, false, "foo"));
  EXPECT_EQ(P.Selection(), "0:8-0:11");
}

// Each search goes on from the moving end of the previous find and ends at the document's end
// (or start) without wrapping; starting over is a search from the start.
TEST_F(SearchTest, RepeatedSearchesWalkTheOccurrencesWithoutWrapping) {
  std::vector<std::string> Down;
  for (int I = 0; I < 4; ++I)
    Down.push_back(Search("cat", true));
  EXPECT_EQ(Down,
            (std::vector<std::string>{"0:5-0:8", "0:18-0:21", "2:1-2:4", "not found, 2:1-2:4"}));

  std::vector<std::string> Up;
  for (int I = 0; I < 4; ++I)
    Up.push_back(Search("cat", false));
  EXPECT_EQ(Up,
            (std::vector<std::string>{"2:4-2:1", "0:21-0:18", "0:8-0:5", "not found, 0:8-0:5"}));

  EXPECT_EQ(Search("cat", true, false, false, true), "0:5-0:8");
}

TEST_F(SearchTest, WithoutSelectionStartsAtTheFirstOrLastVisibleItem) {
  P.Doc.Deselect(nullptr, false);
  EXPECT_EQ(Search("a", true), "0:6-0:7");
  P.Doc.Deselect(nullptr, false);
  EXPECT_EQ(Search("a", false), "4:7-4:6");
}

// A search that starts right after an item it found (a tab) goes on to the next one.
TEST(Search, RepeatedTabSearchesFindTheNextTab) {
  TSearchDocument P;
  P.Add("a");
  P.AddTab();
  P.Add("b c", true);
  P.Doc.SetItemTextRaw(2, "b\tc");  // adding text turns tabs into spaces
  P.AddTab();
  P.Format();
  std::vector<std::string> Found;
  for (int I = 0; I < 4; ++I)
    Found.push_back(P.Doc.SearchText(true, false, false, I == 0, false, "\t") ? P.Selection()
                                                                              : "not found");
  EXPECT_EQ(Found, (std::vector<std::string>{"1:0-1:1", "2:2-2:3", "3:0-3:1", "not found"}));
  Found.clear();
  for (int I = 0; I < 4; ++I)
    Found.push_back(P.Doc.SearchText(false, false, false, false, false, "\t") ? P.Selection()
                                                                              : "not found");
  // Searching back from right after the last find answers it first, as it does in text.
  EXPECT_EQ(Found, (std::vector<std::string>{"3:1-3:0", "2:3-2:2", "1:1-1:0", "not found"}));
}

// A find in a word-wrapped item covers the item's characters across its draw items.
TEST(Search, FindInAWrappedItemSpansItsLines) {
  TSearchDocument P;
  P.Add("one two three four five");
  P.Format(7 * 10);  // ten characters a line
  ASSERT_GT(P.Doc.DrawItems.Count(), 1);
  ASSERT_TRUE(P.Doc.SearchText(true, false, false, true, false, "two three"));
  EXPECT_EQ(P.Selection(), "0:5-0:14");
  EXPECT_NE(P.Doc.SelStartDrawNo, P.Doc.SelEndDrawNo);
}

// Items of the other kind are converted for the comparison, and the find is mapped back onto the
// item's own characters.
TEST(Search, ConvertsBetweenSingleByteAndUTF16Items) {
  TSearchDocument Wide;
  Wide.Sheet.SetDefCodePage(932);
  Wide.AddWide(u"\u65E5\u672C cat");  // two characters that take two bytes each in code page 932
  Wide.Format();
  ASSERT_TRUE(Wide.Doc.GetItem(0)->IsUnicode());
  EXPECT_TRUE(Wide.Doc.SearchText(true, false, true, true, false, "CAT"));
  EXPECT_EQ(Wide.Selection(), "0:4-0:7");

  TSearchDocument Single;
  Single.Add("Gr\xFC\xDF"
             "e");  // "Grüße" in code page 1252
  Single.Format();
  EXPECT_TRUE(Single.Doc.SearchText(true, true, false, true, true, Raw(u"\u00FC\u00DF")));
  EXPECT_EQ(Single.Selection(), "0:3-0:5");
  EXPECT_TRUE(Single.Doc.SearchText(true, false, false, true, true, Raw(u"GR\u00DC\u00DFE")));
  EXPECT_EQ(Single.Selection(), "0:1-0:6");
}

TEST(Search, UTF16WithoutWideCallsComparesExactly) {
  TSearchDocument P;
  P.AddWide(u"Cat");
  P.Format();
  TScopedWideApi NoWideCalls(false);
  EXPECT_FALSE(P.Doc.SearchText(true, false, false, true, true, Raw(u"cat")));
  EXPECT_TRUE(P.Doc.SearchText(true, false, false, true, true, Raw(u"Cat")));
}

// "before" | cells "x cat", "none", "cat cat and a long tail" | "cat after"
class TableSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    P.Add("before");
    std::vector<std::unique_ptr<TSearchData>> Cells;
    for (const char* Text : {"x cat", "none", "cat cat and a long tail"}) {
      Cells.push_back(P.NewCell());
      Cells.back()->AddTextNoTag(Text, 0, 0);
      Cells.back()->Format(false);
    }
    auto Item = std::make_unique<TCellsItem>(&P.Doc, std::move(Cells));
    Table = Item.get();
    P.Doc.AddItem("", std::move(Item));
    P.Add("cat after");
    P.Format();
  }
  std::string Cell(int32_t Index) const { return SelectionOf(*Table->Cells[size_t(Index)]); }
  TSearchDocument P;
  TCellsItem* Table = nullptr;
};

TEST_F(TableSearchTest, SearchesCellsInOrderAndOpensTheCellOfTheFind) {
  ASSERT_TRUE(P.Doc.SearchText(true, false, false, true, false, "cat"));
  EXPECT_EQ(Table->Chosen, 0);
  EXPECT_EQ(Cell(0), "0:3-0:6");
  EXPECT_EQ(P.Selection(), "none");

  // The editing cell's selection is searched first and the search goes on to the next cells.
  P.Doc.SelectionItem = Table;
  ASSERT_TRUE(P.Doc.SearchText(true, false, false, false, false, "cat"));
  EXPECT_EQ(Table->Chosen, 2);
  EXPECT_EQ(Cell(2), "0:1-0:4");
  ASSERT_TRUE(P.Doc.SearchText(true, false, false, false, false, "cat"));
  EXPECT_EQ(Cell(2), "0:5-0:8");
}

TEST_F(TableSearchTest, SearchingUpTakesTheCellsFromTheLast) {
  ASSERT_TRUE(P.Doc.SearchText(false, false, false, true, false, "cat"));
  EXPECT_EQ(P.Selection(), "2:4-2:1");
  EXPECT_EQ(Table->Chosen, -1);
  ASSERT_TRUE(P.Doc.SearchText(false, false, false, false, false, "cat"));
  EXPECT_EQ(Table->Chosen, 2);
  EXPECT_EQ(Cell(2), "0:8-0:5");
}

// Longer than the document's own text, but not than its cells'.
TEST_F(TableSearchTest, TextInsideCellsCountsForTheDocumentsLength) {
  EXPECT_TRUE(P.Doc.SearchText(true, true, false, true, false, "cat cat and a long tail"));
  EXPECT_EQ(Table->Chosen, 2);
}

}  // namespace
}  // namespace mvx::searchtest
