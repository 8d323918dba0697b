/*
 * Checks the table as a container of documents: walking its cells, joining their text, moving from
 * cell to cell, comparing positions and renumbering styles. Layouts are given as pictures, one
 * string for each row, in which equal neighbouring letters form a merged cell. LetterTable builds
 * such a table and writes each letter into its main cell, and Walk collects the letters again, so
 * an expected order can be written as a plain string. Queries that meet a covered slot have to
 * answer with the main cell covering it.
 */
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/PlainText.h"

namespace mvx::test {
namespace {

class TableContainerTest : public testing::Test, public TTableDocument {
public:
  // A table of the picture's layout whose main cells hold their letter.
  TMVTableItemInfo& LetterTable(const std::vector<std::string>& Picture) {
    // The first string sets the number of columns, so the picture needs at least one row and its
    // rows must be equally long.
    TMVTableItemInfo& Table = AddTable(int32_t(Picture.size()), int32_t(Picture[0].size()));
    MergeByPicture(*Table.TableRows, Picture);
    // The merge has to come first: the visit then meets main cells only, and the letter at a main
    // cell's top-left slot is the letter of the whole cell.
    Table.TableRows->ForEachCell([&](int32_t R, int32_t C, TMVTableCellData& Cell) {
      SetCellText(Cell, {std::string(1, Picture[size_t(R)][size_t(C)])});
    });
    return Table;
  }
  // The letters of the sub-documents walked from the first forwards, or from the last back.
  static std::string Walk(TMVTableItemInfo& Table, bool Forward) {
    // The walk's state lives in Position. The first call sets it up and later calls continue from
    // it, so the same object must be passed throughout.
    std::string Result;
    std::unique_ptr<TMVSubDataPosition> Position;
    for (TCustomMVData* Sub = Table.GetSubMVData(Position, Forward ? mvsdFirst : mvsdLast);
         Sub != nullptr; Sub = Table.GetSubMVData(Position, Forward ? mvsdNext : mvsdPrev))
      Result += CellText(*Sub);
    return Result;
  }
};

TEST_F(TableContainerTest, WalksMainCellsInReadingOrder) {
  const std::vector<std::vector<std::string>> Layouts = {
      {"AB", "CD"}, {"AAB", "AAC", "DEF"}, {"ABC", "DBE"}, {"ABB", "CBB"}, {"AAAA"}};
  const char* Expected[] = {"ABCD", "ABCDEF", "ABCDE", "ABC", "A"};
  for (size_t I = 0; I < Layouts.size(); ++I) {
    TMVTableItemInfo& Table = LetterTable(Layouts[I]);
    EXPECT_EQ(Walk(Table, true), Expected[I]);
    std::string Back(Expected[I]);
    std::reverse(Back.begin(), Back.end());
    EXPECT_EQ(Walk(Table, false), Back);  // the last slot may be covered: its cell comes first
    // The document must report as many sub-documents as there are letters, so covered slots add
    // none.
    EXPECT_EQ(Doc.SubDocumentsOf(Doc.GetItemNo(&Table)).size(), std::string(Expected[I]).size());
  }
  // A table without rows has no first cell, so the walk ends with its first call.
  TMVTableItemInfo& Empty = AddTable(0, 0);
  EXPECT_EQ(Walk(Empty, true), "");
}

TEST_F(TableContainerTest, SelectionEndsAndTheChosenCell) {
  TMVTableItemInfo& Table = LetterTable({"AAB", "AAC", "DEF"});
  std::unique_ptr<TMVSubDataPosition> Position;
  EXPECT_EQ(Table.GetSubMVData(Position, mvsdSelectionStart),
            nullptr);  // nothing selected or chosen
  Table.SelStartRow = 2;
  Table.SelStartCol = 2;
  Table.SelRowOffs = -1;
  Table.SelColOffs = -1;  // (1, 1) to (2, 2): the top-left slot is covered by A
  // The anchor and offsets count as a selection only with this flag set.
  Table.TableState |= mvtsMultiCellSel;
  EXPECT_EQ(CellText(*Table.GetSubMVData(Position, mvsdSelectionStart)), "A");
  EXPECT_EQ(CellText(*Table.GetSubMVData(Position, mvsdSelectionEnd)), "F");
  // The position answered goes on from there.
  EXPECT_EQ(CellText(*Table.GetSubMVData(Position, mvsdPrev)), "E");
  // An anchor row of -1 means no selection, so the chosen cell now answers for the ends. Slot (1,
  // 2) holds C.
  Table.SelStartRow = -1;
  Table.ChooseCell(1, 2);
  EXPECT_EQ(Table.ChosenRow, 1);
  EXPECT_EQ(CellText(*Table.GetSubMVData(Position, mvsdSelectionEnd)), "C");
}

TEST_F(TableContainerTest, PlainTextJoinsCellsAndRows) {
  TMVTableItemInfo& Table = LetterTable({"AB", "CD"});
  EXPECT_EQ(Table.AsText(80, "", false, false, &Sheet),
            "A\r\nB\r\nC\r\nD\r\n");  // both separators CR LF
  Table.SetTextColSeparator("\t");
  Table.SetTextRowSeparator("/");
  // The column separator stands between cells, while the row separator follows each row, the last
  // one included.
  EXPECT_EQ(Table.AsText(80, "", false, false, &Sheet), "A\tB/C\tD/");
  EXPECT_EQ(Table.AsText(80, "", false, true, &Sheet), mvx::WideToItemBytes(u"A\tB/C\tD/"));
  SetCellText(*Table.GetCell(0, 0), {"one", "two"});
  // The break between two paragraphs inside a cell stays CR LF; the table's separators do not
  // replace it.
  EXPECT_EQ(Table.AsText(80, "", false, false, &Sheet), "one\r\ntwo\tB/C\tD/");

  TMVTableItemInfo& Merged = LetterTable({"AAB", "CDD"});
  Merged.SetTextColSeparator("|");
  Merged.SetTextRowSeparator("/");
  EXPECT_EQ(Merged.AsText(80, "", false, false, &Sheet),
            "A||B/C|D|/");  // covered slots keep their separator
}

TEST_F(TableContainerTest, DocumentTextGoesThroughTheCells) {
  Doc.AddTextNoTag("before", 0, 0);
  TMVTableItemInfo& Table = LetterTable({"AB"});
  Table.SetTextColSeparator(";");
  Table.SetTextRowSeparator(".");
  Doc.AddTextNoTag("after", 0, 0);
  TMVMemoryStream Stream;
  ASSERT_TRUE(mvx::SaveTextToStream(Doc, Stream, false, false));
  // The table starts on a new line, and the text after it does too, although the last row already
  // ended with its own separator.
  EXPECT_EQ(std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())),
            "before\r\nA;B.\r\nafter");
}

// NewRow and NewCol are compared only if Found is true; in the other cases they just repeat the
// start.
struct TNextCellCase {
  int32_t Row;
  int32_t Col;
  int32_t Direction;
  bool Found;
  int32_t NewRow;
  int32_t NewCol;
};

TEST_F(TableContainerTest, NavigationLandsOnMainCells) {
  // A A B
  // A A C
  // D E E
  TMVTableItemInfo& Table = LetterTable({"AAB", "AAC", "DEE"});
  // Going left from (1, 2) meets slot (1, 1), which A covers, so the answer is (0, 0). Left and
  // right run on over row ends, as from (2, 0) left to (1, 2), but up and down stop at the edge.
  // The value 5 is no direction that leads anywhere and finds nothing.
  const TNextCellCase Cases[] = {
      {0, 0, mvcdLeft, false, 0, 0}, {1, 2, mvcdLeft, true, 0, 0},   {2, 0, mvcdLeft, true, 1, 2},
      {2, 1, mvcdUp, true, 0, 0},    {0, 2, mvcdUp, false, 0, 2},    {0, 0, mvcdRight, true, 0, 2},
      {0, 2, mvcdRight, true, 1, 2}, {2, 1, mvcdRight, false, 2, 1}, {0, 0, mvcdDown, true, 2, 0},
      {1, 2, mvcdDown, true, 2, 1},  {2, 0, mvcdDown, false, 2, 0},  {0, 2, mvcdNext, true, 1, 2},
      {1, 2, mvcdNext, true, 2, 0},  {2, 1, mvcdNext, false, 2, 1},  {2, 0, mvcdPrev, true, 1, 2},
      {0, 2, mvcdPrev, true, 0, 0},  {0, 0, mvcdPrev, false, 0, 0},  {0, 0, 5, false, 0, 0},
  };
  for (const TNextCellCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Row << "," << Case.Col << " dir " << Case.Direction);
    int32_t NewRow = -9;
    int32_t NewCol = -9;
    EXPECT_EQ(Table.GetNextCell(Case.Row, Case.Col, Case.Direction, NewRow, NewCol, true, false),
              Case.Found);
    if (Case.Found) {
      EXPECT_EQ(NewRow, Case.NewRow);
      EXPECT_EQ(NewCol, Case.NewCol);
    }
  }
}

TEST_F(TableContainerTest, PositionsInCellsCompareInDocumentOrder) {
  Doc.AddTextNoTag("before", 0, 0);
  TMVTableItemInfo& Table = LetterTable({"AB", "CD"});
  Doc.AddTextNoTag("after", 0, 0);
  TCustomMVData* B = Table.GetCell(0, 1);
  TCustomMVData* C = Table.GetCell(1, 0);
  EXPECT_LT(B->ComparePositions(0, C, 0), 0);
  EXPECT_GT(C->ComparePositions(0, B, 0), 0);
  EXPECT_EQ(B->ComparePositions(0, B, 0), 0);
  // The table is item 1 of the document, so a position in a cell lies after item 0 and before item
  // 2.
  EXPECT_GT(B->ComparePositions(0, &Doc, 0), 0);
  EXPECT_LT(C->ComparePositions(0, &Doc, 2), 0);
  EXPECT_EQ(Doc.FindItemFrom(0, C->GetItem(0)), Doc.GetItemNo(&Table));
}

TEST_F(TableContainerTest, TopLevelItemOfANestedTable) {
  Doc.AddTextNoTag("first", 0, 0);
  TMVTableItemInfo& Outer = AddTable(2, 2);
  TMVTableCellData& Cell = *Outer.GetCell(1, 1);
  Cell.AddTextNoTag("x", 0, 0);
  TMVTableItemInfo& Inner = AddTableTo(Cell, 1, 1);
  // The cell's own empty item is 0 and "x" is 1, so the inner table is 2. The top-level number is
  // instead the index of the outer table in the root document.
  EXPECT_EQ(Inner.GetItemNo(), 2);
  EXPECT_EQ(Inner.GetTopLevelItemNo(), 1);
  EXPECT_EQ(Outer.GetTopLevelItemNo(), 1);
}

TEST_F(TableContainerTest, UnusedStylesAreFoundAndRenumberedThroughCellsOnce) {
  // Three new text styles: the first used nowhere, the second at the root, the third only in a
  // cell of a table inside a cell; two new paragraph styles: one unused, one in that cell.
  const int32_t Unused = AddTextStyle(Sheet);
  const int32_t RootStyle = AddTextStyle(Sheet);
  const int32_t DeepStyle = AddTextStyle(Sheet);
  const int32_t UnusedPara = AddPara();
  const int32_t DeepPara = AddPara();
  for (const int32_t Style : {Unused, RootStyle, DeepStyle})
    Sheet.TextStyles().Items(Style)->SetStandard(false);
  for (const int32_t Style : {UnusedPara, DeepPara})
    Para(Style).SetStandard(false);
  const int32_t TextCount = Sheet.TextStyles().Count();
  const int32_t ParaCount = Sheet.ParaStyles().Count();
  Doc.AddTextNoTag("root", RootStyle, 0);
  TMVTableItemInfo& Outer = AddTable(1, 2);
  TMVTableItemInfo& Inner = AddTableTo(*Outer.GetCell(0, 1), 1, 1);
  TMVTableCellData& Deep = *Inner.GetCell(0, 0);
  Deep.Clear();
  Deep.AddTextNoTag("deep", DeepStyle, DeepPara);
  // If the three new text styles are 5, 6 and 7, removing 5 turns 6 into 5 and 7 into 6. The deep
  // cell can be reached through the root and through the outer cell; renumbering it on both ways
  // would give 5.
  Doc.DeleteUnusedStyles(true, true, false);
  EXPECT_EQ(Sheet.TextStyles().Count(), TextCount - 1);
  EXPECT_EQ(Sheet.ParaStyles().Count(), ParaCount - 1);
  EXPECT_EQ(Doc.GetItemStyleNo(0), Unused);          // moved down by one
  EXPECT_EQ(Deep.GetItemStyleNo(0), DeepStyle - 1);  // once, not twice
  EXPECT_EQ(Deep.GetItemParaNo(0), UnusedPara);
}

}  // namespace
}  // namespace mvx::test
