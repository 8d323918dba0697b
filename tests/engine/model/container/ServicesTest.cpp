/*
 * Checks the services that work on a whole document or on one item's data: normalising and joining
 * items, removing unused styles, comparing and walking positions through table cells, expanding
 * paragraph ranges, splitting pictures over pages and moving misspelling marks. Most tests build a
 * small document in memory, run one service and compare the result as text, where Texts puts "|"
 * between items and shows a marker as "#". AddItemAsIs puts in items that break the paragraph
 * rules, so that NormalizeDocumentData has something to repair. Style numbers are indexes into the
 * sheet, so deleting a style means renumbering each reference that is left.
 */
#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/Normalize.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"

namespace mvx::test {
namespace {

// Normalisation ----------------------------------------------------------------------------

TEST(Normalize, RepairsParagraphRules) {
  // Four paragraph styles make number 3 valid, so its change to 0 below comes from the paragraph
  // rule and not from a range check.
  auto Sheet = TTestStyleSheet::Make(3, 4);
  TTestRootData Doc(Sheet.get());
  Doc.AddItemAsIs("a", MakeText(&Doc, 0, 0, mvioSameAsPrev));  // first item claims to continue
  Doc.AddItemAsIs("b", MakeText(&Doc, 1, 3, mvioSameAsPrev));  // paragraph styles 0, 3, 3
  Doc.AddItemAsIs("c", MakeText(&Doc, 2, 3, mvioSameAsPrev));
  Doc.AddItemAsIs("", MakeMarker(&Doc));
  Doc.AddItemAsIs("", MakeMarker(&Doc));                        // marker after marker
  Doc.AddItemAsIs("", MakeText(&Doc, 0, 0, 0));                 // empty line content of a marker stays
  Doc.AddItemAsIs("", MakeMarker(&Doc));                        // trailing marker
  NormalizeDocumentData(Doc);
  // Seven items become nine: an empty text goes in between the two adjacent markers and another
  // after the last one, so each marker has content. The texts a, b and c stay apart because their
  // text styles differ.
  EXPECT_EQ(Texts(Doc), "a|b|c|#||#||#|");
  // 1 is mvioSameAsPrev. The first item loses it, since there is nothing to continue, and each
  // text after a marker gets it, even the one added with 0.
  EXPECT_EQ(Options(Doc), (std::vector<int>{0, 1, 1, 0, 1, 0, 1, 0, 1}));
  // Items 1 and 2 came with paragraph style 3 but continue item 0's paragraph, so they take its
  // style 0.
  for (int32_t I = 0; I < 3; ++I)
    EXPECT_EQ(Doc.GetItemParaNo(I), 0);
}

// The empty item is removed, but what it carried for the paragraph must survive: its paragraph
// start, page break and checkpoint all pass to "bold".
TEST(Normalize, EmptyParagraphStartGivesWayToTheNextItem) {
  TTestRootData Doc;
  Doc.AddItemAsIs("x", MakeText(&Doc, 0, 0, 0));
  Doc.AddItemAsIs("", MakeText(&Doc, 0, 0, mvioPageBreakBefore));
  Doc.AddCheckpointToItem(1, int32_t(0), "cp", false);
  Doc.AddItemAsIs("bold", MakeText(&Doc, 1, 0, mvioSameAsPrev));
  NormalizeDocumentData(Doc);
  EXPECT_EQ(Texts(Doc), "x|bold");
  // The exact match also shows that mvioSameAsPrev is gone: "bold" now starts the paragraph
  // itself.
  EXPECT_EQ(Doc.GetItemOptions(1), mvioPageBreakBefore);
  ASSERT_NE(Doc.GetItemCheckpoint(1), nullptr);
  EXPECT_EQ(Doc.GetItemCheckpoint(1)->Name, "cp");
  // The checkpoint must move in the document's list as well as on the item; a count of 1 rules out
  // a copy left behind.
  EXPECT_EQ(Doc.GetCheckpointIndex(Doc.GetItemCheckpoint(1)), 0);
  EXPECT_EQ(Doc.CheckpointCount(), 1);
}

// Only what CanMergeItems allows is joined: same style, tag and hint, no checkpoint.
TEST(Normalize, JoinsOnlyMergeableNeighbours) {
  struct TCase {
    const char* Name;
    TMVTag Tag2;
    std::string Hint2;
    uint32_t Protection;
    const char* Expected;
  };
  // The later rows each change one property of the "same" row, so a failure points at the rule
  // that broke.
  const TCase Cases[] = {
      {"same", int32_t(0), "", 0, "Hel" "lo"},
      {"other tag", int32_t(7), "", 0, "Hel|lo"},
      {"other hint", int32_t(0), "tip", 0, "Hel|lo"},
      {"concat protected", int32_t(0), "", 1u << mvprConcateProtect, "Hel|lo"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Sheet = TTestStyleSheet::Make(1);
    // mvprConcateProtect is a bit number, hence the shift in the table. Both items use style 0, so
    // the protection covers both sides of the join.
    Sheet->Styles[mvskText][0].Protection = Case.Protection;
    TTestRootData Doc(Sheet.get());
    Doc.AddTextNoTag("Hel", 0, 0);
    auto Second = MakeText(&Doc, 0, 0, mvioSameAsPrev);
    Second->Tag = Case.Tag2;
    Second->Hint = Case.Hint2;
    Doc.AddItemAsIs("lo", std::move(Second));
    NormalizeDocumentData(Doc);
    EXPECT_EQ(Texts(Doc), Case.Expected);
  }
}

// A range is joined from its end: runs of joinable items become one, other items stay where
// they were and items outside the range are not touched, also in ranges of many items.
TEST(Normalize, JoinsRunsInsideTheRangeOnly) {
  auto Sheet = TTestStyleSheet::Make(2);
  TTestRootData Doc(Sheet.get());
  std::string Expected = "x|y";
  Doc.AddTextNoTag("x", 0, 0);
  Doc.AddItemAsIs("y", MakeText(&Doc, 0, 0, mvioSameAsPrev));  // before the range: not joined
  // Run lengths cycle through 1 to 4 and styles alternate, giving a, ab, abc, abcd in styles 0, 1,
  // 0, 1. Neighbouring runs therefore never join, while the letters inside a run always can.
  for (int32_t Run = 0; Run < 2000; ++Run) {
    const int32_t Style = Run % 2;
    std::string Joined;
    for (int32_t I = 0; I <= Run % 4; ++I) {
      Doc.AddItemAsIs(std::string(1, char('a' + I)), MakeText(&Doc, Style, 0, mvioSameAsPrev));
      Joined += char('a' + I);
    }
    Expected += "|" + Joined;
  }
  Doc.AddItemAsIs("z", MakeText(&Doc, 1, 0, 0));  // a new paragraph of its own
  Expected += "|z";
  // The range starts at the first run, whose style equals that of "y", so only the range limit
  // keeps those two apart. It ends at "z", which shares style 1 with the last run and stays
  // separate only because it starts a paragraph.
  Doc.MergeItemsInRange(2, Doc.GetItemCount() - 1);
  EXPECT_EQ(Texts(Doc), Expected);
  // The 2000 runs held 5000 items, 500 cycles of 1 + 2 + 3 + 4, and each run is now one item.
  EXPECT_EQ(Doc.GetItemCount(), 2 + 2000 + 1);
}

// Normalising the root also reaches into cells, where the first item of each cell follows the same
// rule as the first item of a document.
TEST(Normalize, RepairsTableCells) {
  TTestRootData Doc;
  auto Table = std::make_unique<TTestTableItem>(&Doc);
  TTestCellData& Cell = Table->AddCell();
  Cell.AddItemAsIs("a", MakeText(&Cell, 0, 2, mvioSameAsPrev));
  Cell.AddItemAsIs("b", MakeText(&Cell, 0, 0, mvioSameAsPrev));
  Doc.AddItem("", std::move(Table));
  Doc.AddItemAsIs("after", MakeText(&Doc, 0, 0, mvioSameAsPrev));  // after a full-line item
  NormalizeDocumentData(Doc);
  EXPECT_EQ(Texts(Cell), "ab");
  EXPECT_EQ(Cell.GetItemOptions(0), 0);
  EXPECT_EQ(Doc.GetItemOptions(1), 0);
}

// Unused styles ---------------------------------------------------------------------------------

TEST(DeleteUnusedStyles, ShiftsAndReferences) {
  auto Sheet = TTestStyleSheet::Make(5, 1);
  Sheet->Styles[mvskText][4].NextStyleNo = 7;  // out of the old range: becomes -1
  Sheet->Styles[mvskText][2].BaseStyleNo = 0;
  TMVDeleteUnusedStylesData Data(true, false, false);
  Data.Init(*Sheet);
  // Marks are set by old style number and must all be in place before ConvertToShifts, which also
  // removes the unmarked styles from the sheet.
  for (const int32_t Used : {0, 2, 4})
    Data.MarkUsed(mvskText, Used);
  Data.ConvertToShifts(*Sheet);
  std::vector<int32_t> Marks;
  for (int32_t I = 0; I < 5; ++I)
    Marks.push_back(Data.Mark(mvskText, I));
  // After the conversion a used style's mark is its new number plus one, and 0 means deleted. Old
  // style 4 has mark 3, so Renumber gives 2.
  EXPECT_EQ(Marks, (std::vector<int32_t>{1, 0, 2, 0, 3}));
  EXPECT_EQ(Data.Renumber(mvskText, 0), 0);
  EXPECT_EQ(Data.Renumber(mvskText, 2), 1);
  EXPECT_EQ(Data.Renumber(mvskText, 4), 2);
  ASSERT_EQ(Sheet->StyleCount(mvskText), 3);
  EXPECT_EQ(Sheet->Styles[mvskText][1].Name, "T2");
  EXPECT_EQ(Sheet->Styles[mvskText][2].NextStyleNo, -1);
  EXPECT_EQ(Sheet->Styles[mvskText][1].BaseStyleNo, 0);
}

TEST(DeleteUnusedStyles, DocumentKeepsWhatItReaches) {
  auto Sheet = TTestStyleSheet::Make(6, 3);
  Sheet->Styles[mvskText][3].NextStyleNo = 5;  // used only through a used style's next style
  Sheet->Styles[mvskPara][2].DefStyleNo = 4;   // used only as a paragraph's default
  Sheet->Styles[mvskText][1].Unicode = true;
  Sheet->UnicodeStyle = 1;
  TTestRootData Doc(Sheet.get());
  Doc.AddTextNoTag("a", 3, 2);
  auto Table = std::make_unique<TTestTableItem>(&Doc);
  TTestCellData& Cell = Table->AddCell();
  Cell.AddTextNoTag("c", 5, 0);
  Doc.AddItem("", std::move(Table));
  Doc.DeleteUnusedStyles(true, true, false);
  // Text styles 0 and 2 go (1 is the Unicode default); paragraph style 1 goes.
  std::vector<std::string> Names;
  for (const TTestStyle& S : Sheet->Styles[mvskText])
    Names.push_back(S.Name);
  // The kept styles 1, 3, 4 and 5 become 0, 1, 2 and 3. The checks below follow that mapping
  // through items, cell items, the Unicode default and the links between styles.
  EXPECT_EQ(Names, (std::vector<std::string>{"T1", "T3", "T4", "T5"}));
  EXPECT_EQ(Sheet->StyleCount(mvskPara), 2);
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, 1);
  EXPECT_EQ(Doc.GetItemParaNo(0), 1);
  EXPECT_EQ(Cell.GetItem(0)->StyleNo, 3);
  EXPECT_EQ(Sheet->UnicodeStyle, 0);
  EXPECT_EQ(Sheet->Styles[mvskText][1].NextStyleNo, 3);
  EXPECT_EQ(Sheet->Styles[mvskPara][1].DefStyleNo, 2);  // still the style that was T4
}

// Joining, positions, walking -----------------------------------------------------------------

TEST(MergeItems, LoadedNeighboursBecomeOne) {
  TTestRootData Doc;
  Doc.AddTextNoTag("", 0, 0);
  // With AddItem, paragraph -1 asks to continue the item before; the options need no flag for it.
  Doc.AddItem("Hel", MakeText(&Doc, 2, -1, 0));
  Doc.AddItem("lo", MakeText(&Doc, 2, -1, 0));
  Doc.MergeItemsInRange(0, 2);
  EXPECT_EQ(Texts(Doc), "Hello");
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, 2);  // the empty first item took the second one's style
}

TEST(ComparePositions, AcrossANestedDocument) {
  TTestRootData Doc;
  Doc.AddTextNoTag("before", 0, 0);
  auto Table = std::make_unique<TTestTableItem>(&Doc);
  TTestCellData& Cell0 = Table->AddCell();
  TTestCellData& Cell1 = Table->AddCell();
  Cell0.AddTextNoTag("c0", 0, 0);
  Cell1.AddTextNoTag("c1", 0, 0);
  Doc.AddItem("", std::move(Table));
  Doc.AddTextNoTag("after", 0, 0);
  // A nested position counts as lying inside the table's item, number 1 of the root: before item 2
  // and after item 0.
  EXPECT_LT(Cell0.ComparePositions(0, &Doc, 2), 0);
  EXPECT_GT(Cell0.ComparePositions(0, &Doc, 0), 0);
  // The table itself comes before its own contents, so these two never compare as equal in either
  // direction.
  EXPECT_LT(Doc.ComparePositions(1, &Cell0, 0), 0);
  EXPECT_GT(Cell0.ComparePositions(0, &Doc, 1), 0);
  EXPECT_LT(Cell0.ComparePositions(0, &Cell1, 0), 0);
  EXPECT_EQ(Cell1.ComparePositions(0, &Cell1, 0), 0);
  TTestRootData Stranger;
  Stranger.AddTextNoTag("x", 0, 0);
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    Doc.ComparePositions(0, &Stranger, 0);
    FAIL() << "no error";
  } catch (const EMarrowViewError& E) {
    EXPECT_EQ(E.Message(), SMVComparePositions);
  }

  std::string Order;
  Doc.EnumItems([&](TCustomMVData& D, int32_t I, bool&) { Order += D.GetItem(I)->StyleNo == mvsTable ? "T" : D.GetItemTextRaw(I); Order += ","; });
  EXPECT_EQ(Order, "before,T,c0,c1,after,");
  // For an item inside a cell the result is the root's item that contains it, here the table at 1.
  EXPECT_EQ(Doc.FindItemFrom(0, Cell1.GetItem(0)), 1);
}

TEST(ParagraphRanges, ExpandAndClamp) {
  TTestRootData Doc;
  Doc.AddTextNoTag("a", 0, 0);
  Doc.AddItem("b", MakeText(&Doc, 0, -1, 0));
  // mvioBR starts a new line within the same paragraph, so a, b and c form one paragraph of two
  // sections and "d" begins the next.
  Doc.AddItem("c", MakeText(&Doc, 0, 0, mvioBR));
  Doc.AddTextNoTag("d", 0, 0);
  int32_t First = 0, Last = 0;
  Doc.ExpandToParas(1, 1, First, Last);
  EXPECT_EQ(std::make_pair(First, Last), std::make_pair(0, 2));
  Doc.ExpandToParaSections(1, 1, First, Last);
  EXPECT_EQ(std::make_pair(First, Last), std::make_pair(0, 1));
  int32_t Index = 99;
  Doc.ClampItemNo(Index);
  EXPECT_EQ(Index, 3);
}

TEST(TextHelpers, ReplaceAndOddLength) {
  // The explicit length keeps the null character; without it the string would end after "a".
  std::string S("a\0b", 3);
  ReplaceNullChars(S);
  EXPECT_EQ(S, "a?b");
  std::string T = "x<<<y";
  // The replacement repeats until nothing matches: "<<<" becomes "<<" and then "<".
  ReplaceAll(T, "<<", "<");
  EXPECT_EQ(T, "x<y");
  ReplaceAll(T, "<", "<<");  // would never end: left alone
  EXPECT_EQ(T, "x<y");
  EXPECT_THROW(RaiseIfOddByteLength(3), EMarrowViewError);
  EXPECT_NO_THROW(RaiseIfOddByteLength(4));
}

// Pictures over pages ---------------------------------------------------------------------------

TEST(PictureSplit, PartsFollowTheMinimalHeight) {
  TMVGraphicItemInfo Picture(nullptr, std::make_unique<TFakeGraphic>("TBitmap", 10, 1000), mvvaBaseline);
  Picture.MinHeightOnPage = 100;
  const TMVDeviceResolution Res;
  auto Info = CreatePrintSplitInfo(Picture, Res);
  ASSERT_NE(Info, nullptr);
  EXPECT_THROW(Info->FormatNextPart(150, Res), EMarrowViewError);  // no parts yet
  ASSERT_TRUE(Info->InitSplit(Res));
  // Two units of the available height do not go to the picture: 101 leaves 99, below the minimum
  // of 100, while 150 leaves 148.
  EXPECT_FALSE(Info->CanPlaceFirstPart(101, Res));
  EXPECT_TRUE(Info->CanPlaceFirstPart(150, Res));
  ASSERT_TRUE(Info->FormatNextPart(150, Res));
  // The remainder is cut in two: 148 rows placed now, and 1000 - 148 = 852 rows waiting for the
  // next page.
  ASSERT_EQ(Info->Parts.size(), 2u);
  EXPECT_EQ(Info->Parts[0].PartHeight, 148);
  EXPECT_EQ(Info->Parts[0].Height, 150);
  EXPECT_EQ(Info->Parts[1].PartTop, 148);
  EXPECT_EQ(Info->Parts[1].PartHeight, 852);
  EXPECT_FALSE(Info->FormatNextPart(101, Res));

  // With no minimal height the picture is not split at all, which callers see as null.
  Picture.MinHeightOnPage = 0;
  EXPECT_EQ(CreatePrintSplitInfo(Picture, Res), nullptr);
}

// Word painters ----------------------------------------------------------------------------------

TEST(WordPainters, ShiftOnInsertAndDelete) {
  TTestRootData Doc;  // delimiters: space and punctuation
  struct TCase {
    const char* Name;
    // Positions count from 1, and Pos is where Char already stands in Text.
    int32_t Pos;
    std::string Text;  // after the insertion
    char Char;
    int32_t ExpectedStart;  // 0: the mark is gone
  };
  // A letter that touches the marked word changes it, so the mark goes. A space leaves the word as
  // it was, and text before it only moves the start, here from 2 to 3.
  const TCase Cases[] = {
      {"letter after the word", 6, "helloX", 'X', 0},
      {"space after the word", 6, "hello ", ' ', 1},
      {"letter before the word", 1, "X hello", 'X', 3},
      {"letter after an apostrophe", 7, "hello'X", 'X', 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVTextItemInfo Item(&Doc);
    const std::string Name = Case.Name;
    // The word starts at 2 when a space comes before it, and the mark is 6 long when it includes
    // the apostrophe.
    Item.AddMisspellPainter(Name == "letter before the word" ? 2 : 1, Name == "letter after an apostrophe" ? 6 : 5);
    Item.ShiftWordPaintersOnInsert(Case.Pos, Case.Text, &Doc, Case.Char);
    if (Case.ExpectedStart == 0) {
      // The list is freed with its last mark, so code must test for null and not for an empty
      // list.
      EXPECT_EQ(Item.WordPainters, nullptr);
    } else {
      ASSERT_NE(Item.WordPainters, nullptr);
      EXPECT_EQ(Item.WordPainters->Items(0)->WordStart, Case.ExpectedStart);
    }
  }
  TMVTextItemInfo Item(&Doc);
  Item.AddMisspellPainter(1, 3);
  Item.AddMisspellPainter(10, 3);
  // Returns true only if a mark was dropped. Removing 5 to 7 moves the second mark from 10 to 7.
  EXPECT_FALSE(Item.ShiftWordPaintersOnDelete(5, 3));  // touches neither mark
  EXPECT_EQ(Item.WordPainters->Items(1)->WordStart, 7);
  // Position 4 directly follows the mark on 1 to 3, so deleting there may change the word and the
  // mark is dropped. The other one moves to 6.
  EXPECT_TRUE(Item.ShiftWordPaintersOnDelete(4, 1));   // next to the end of the first mark
  ASSERT_EQ(Item.WordPainters->Count(), 1);
  EXPECT_TRUE(Item.HasMisspellPainterAt(6));
  // The mark covers characters 6 to 8 of the text, "fgh", which equals the given word.
  EXPECT_TRUE(Item.DropMisspellPaintersForWord("abcdefghi", "fgh"));
  EXPECT_EQ(Item.WordPainters, nullptr);
}

}  // namespace
}  // namespace mvx::test
