/*
 * Checks the table item itself: its defaults, what a stream would store, how it joins a document,
 * and the rules for heading rows, selection and layout. Tables built with a null owner serve for
 * plain property checks. Tables added to the fixture's document show what depends on insertion,
 * such as cells knowing their parent, the item index and the widths set by formatting. The
 * selection tests write the anchor, the offsets and the state flag directly, and the bounds are
 * worked out from these three together.
 */
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/ScreenCursors.h"
#include "engine/model/TextItem.h"
#include "platform/PropertyRegistry.h"

namespace mvx::test {
namespace {

class TableItemTest : public testing::Test, public TTableDocument {};

TEST_F(TableItemTest, NewTableHoldsItsPublishedDefaults) {
  TMVTableItemInfo Table(nullptr);
  EXPECT_EQ(Table.GetRowCount(), 1);
  EXPECT_EQ(Table.GetColCount(), 1);
  EXPECT_EQ(Table.StyleNo, mvsTable);
  EXPECT_EQ(Table.Options().ToBits(), 31u);
  EXPECT_EQ(Table.PrintOptions().ToBits(), 3u);
  EXPECT_EQ(Table.TextRowSeparator(), "\r\n");
  EXPECT_EQ(Table.TextColSeparator(), "\r\n");
  // Nothing of a new table is written by a component stream.
  for (const TPropInfo* Prop : Table.Type().AllProperties()) {
    SCOPED_TRACE(Prop->Name);
    if (!IsStoredProp(Table, *Prop))
      continue;
    // A property that reports itself as stored is still left out by the writer if it is ordinal
    // and equals its default. A stored string or object would be written, so it may not occur
    // here.
    EXPECT_TRUE(Prop->IsOrdinal() && IsDefaultPropValue(Table, *Prop));
  }
  Table.VisibleBorders().SetTop(false);
  EXPECT_TRUE(IsStoredProp(Table, FindPropInfo(Table, "VisibleBorders")));
  Table.SetTextColSeparator("\t");
  EXPECT_TRUE(IsStoredProp(Table, FindPropInfo(Table, "TextColSeparator")));
  EXPECT_EQ(GetEnumProp(Table, "BorderStyle"), "mvtbRaised");
  EXPECT_EQ(GetEnumProp(Table, "CellBorderStyle"), "mvtbLowered");
  EXPECT_EQ(GetOrdProp(Table, "Color"), clWindow);
  // The value -1 means no row or column, since 0 is a valid index.
  EXPECT_EQ(Table.SelStartRow, -1);
  EXPECT_EQ(Table.SelStartCol, -1);
  EXPECT_EQ(Table.FocusedRow, -1);
  EXPECT_EQ(Table.ChosenCol, -1);
}

TEST_F(TableItemTest, CellPaddingIsTheMeanRoundedToEven) {
  struct TCase {
    int32_t H;
    int32_t V;
    int32_t Mean;
    const char* Stored;  // the padding property a stream writes, or "" for none
  };
  // A half is rounded to the even neighbour: 1.5 gives 2, 2.5 gives 2, 0.5 gives 0 and 3.5 gives
  // 4. Unequal paddings are stored one by one, leaving out one that equals the default of 1; equal
  // ones are stored together as CellPadding.
  const TCase Cases[] = {
      {1, 1, 1, ""},
      {1, 2, 2, "CellVPadding"},
      {2, 3, 2, "CellHPadding CellVPadding"},
      {3, 3, 3, "CellPadding"},
      {0, 1, 0, "CellHPadding"},
      {5, 2, 4, "CellHPadding CellVPadding"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.H << "," << Case.V);
    TMVTableItemInfo Table(nullptr);
    Table.SetCellHPadding(Case.H);
    Table.SetCellVPadding(Case.V);
    EXPECT_EQ(Table.CellPadding(), Case.Mean);
    std::string Stored;
    for (const char* Name : {"CellHPadding", "CellVPadding", "CellPadding"})
      if (IsStoredProp(Table, FindPropInfo(Table, Name)))
        Stored += (Stored.empty() ? "" : " ") + std::string(Name);
    EXPECT_EQ(Stored, Case.Stored);
  }
  TMVTableItemInfo Table(nullptr);
  // CellPadding is no third value: setting it writes both paddings.
  SetOrdProp(Table, "CellPadding", 4);
  EXPECT_EQ(Table.CellHPadding(), 4);
  EXPECT_EQ(Table.CellVPadding(), 4);
}

TEST_F(TableItemTest, TableWithoutRows) {
  TMVTableItemInfo Table(0, 0, &Doc);
  EXPECT_EQ(Table.GetRowCount(), 0);
  EXPECT_EQ(Table.GetColCount(), 0);
  EXPECT_TRUE(Table.TableRows->IsEmpty());
  int32_t Row = 0;
  int32_t Col = 0;
  // There is no cell to start from, so the search must fail without touching the row list.
  EXPECT_FALSE(Table.GetNextCell(0, 0, mvcdNext, Row, Col, true, false));
  EXPECT_FALSE(Table.HeadingRowsAreWhole());
}

TEST_F(TableItemTest, MadeByItsKindAndAnsweringAsATable) {
  std::unique_ptr<TCustomMVItemInfo> Item = CreateMVItemByStyleNo(mvsTable, &Doc);
  auto* Table = dynamic_cast<TMVTableItemInfo*>(Item.get());
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->GetRowCount(), 1);
  for (TMVItemQuery Query : {mviqFullLine, mviqChangesFont, mviqUnicodeText, mviqAlwaysInText,
                             mviqHasSubDocuments, mviqHTMLBlock})
    EXPECT_TRUE(Table->GetBoolProperty(Query)) << int(Query);
  EXPECT_FALSE(Table->GetBoolProperty(mviqResizable));
  EXPECT_FALSE(Table->GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  // Registering twice has to be harmless, because fixtures may each register the kind in the same
  // process.
  EXPECT_NO_THROW(mvx::RegisterTableItemType());  // again: nothing changes
}

TEST_F(TableItemTest, InsertingAttachesTheCells) {
  Doc.AddTextNoTag("before", 0, 0);
  TMVTableItemInfo& Table = AddTable(2, 2);
  EXPECT_TRUE(Table.IsInserted());
  EXPECT_FALSE(Table.IsInEditor());
  // The mask tests two flags at once: the table is neither in an editor nor still marked as new
  // after the insertion.
  EXPECT_EQ(Table.TableState & (mvtsInEditor | mvtsNew), 0);
  EXPECT_EQ(Table.OwnerData(), &Doc);
  EXPECT_EQ(Table.GetItemNo(), 1);
  Table.TableRows->ForEachCell([&](int32_t, int32_t, TMVTableCellData& Cell) {
    EXPECT_EQ(Cell.GetTable(), &Table);
    EXPECT_EQ(Cell.GetParentData(), &Doc);
  });
  // The cached index is checked on every use.
  auto Item = std::make_unique<TMVTextItemInfo>(&Doc);
  int32_t Index = 0;
  std::string Text = "first";
  int32_t ListNo = -1;
  bool EditorFlag = false;
  std::unique_ptr<TCustomMVItemInfo> Owned = std::move(Item);
  // Inserting at index 0 moves the table from 1 to 2, although the earlier GetItemNo call had
  // already answered 1. A stale cached index would show here.
  ASSERT_TRUE(Doc.InsertItemObject(Index, Text, ListNo, EditorFlag, false, Owned));
  EXPECT_EQ(Table.GetItemNo(), 2);
}

TEST_F(TableItemTest, HeadingRowsAndPageBreaks) {
  TMVTableItemInfo& Table = AddTable(4, 2);
  // C spans rows 1 and 2 of the first column, so a cut between these two rows would split it.
  MergeByPicture(*Table.TableRows, {"AB", "CD", "CE", "FG"});
  EXPECT_FALSE(Table.HeadingRowsAreWhole());  // no heading rows
  Table.SetHeadingRowCount(1);
  EXPECT_TRUE(Table.HeadingRowsAreWhole());
  Table.SetHeadingRowCount(2);
  EXPECT_FALSE(Table.HeadingRowsAreWhole());  // C reaches into row 2
  // Nine is limited to the four rows there are, and no cell reaches past the last row.
  Table.SetHeadingRowCount(9);
  EXPECT_TRUE(Table.HeadingRowsAreWhole());  // clipped to the rows

  Table.SetHeadingRowCount(1);
  EXPECT_FALSE(Table.HasPageBreakInRows(-1, -1));
  Table.TableRows->GetRow(1)->PageBreakBefore = true;
  EXPECT_FALSE(Table.HasPageBreakInRows(-1, -1));  // from the row after the heading rows plus one
  // Given bounds are taken as they are and include both ends, so the break before row 1 is found,
  // while the default range skips it.
  EXPECT_TRUE(Table.HasPageBreakInRows(0, 1));
  Table.TableRows->GetRow(3)->PageBreakBefore = true;
  EXPECT_TRUE(Table.HasPageBreakInRows(-1, -1));
  EXPECT_FALSE(Table.HasPageBreakInRows(2, 2));
}

TEST_F(TableItemTest, BackgroundFileNameIsStringPropertyThree) {
  TMVTableItemInfo Table(nullptr);
  EXPECT_TRUE(Table.SetExtraStrProperty(mvespImageFileName, "paper.png"));
  std::string Value;
  EXPECT_TRUE(Table.GetExtraStrProperty(mvespImageFileName, Value));
  EXPECT_EQ(Value, "paper.png");
  EXPECT_EQ(Table.BackgroundImageFileName(), "paper.png");
  EXPECT_TRUE(Table.SetExtraStrProperty(mvespHint, "hint"));  // passed to the item base
  EXPECT_EQ(Table.BackgroundImageFileName(), "paper.png");
}

TEST_F(TableItemTest, SelectionBoundsAreNormalised) {
  TMVTableItemInfo& Table = AddTable(3, 3);
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  EXPECT_FALSE(Table.GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows));
  Table.SelStartRow = 2;
  Table.SelStartCol = 0;
  Table.SelRowOffs = -2;
  Table.SelColOffs = 1;
  // An anchor and offsets alone are no selection of several cells yet.
  EXPECT_FALSE(Table.GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows));
  EXPECT_FALSE(Table.IsCellSelected(1, 1));
  Table.TableState |= mvtsMultiCellSel;
  ASSERT_TRUE(Table.GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows));
  // The anchor (2, 0) with offsets -2 and 1 has its corner at (0, 1). The negative offset makes
  // row 0 the top, and the size is 2 columns by 3 rows.
  EXPECT_EQ(std::vector<int32_t>({Top, Left, Cols, Rows}), std::vector<int32_t>({0, 0, 2, 3}));
  EXPECT_TRUE(Table.IsCellSelected(1, 1));
  EXPECT_FALSE(Table.IsCellSelected(1, 2));
}

// A merged cell at the anchor or the corner widens the rectangle as far as it reaches; a merged
// cell reaching into the rectangle from outside is shown selected.
TEST_F(TableItemTest, SelectionBoundsTakeInMergedAnchorAndCorner) {
  TMVTableItemInfo& Table = AddTable(4, 4);
  // The arguments are row, column, column span and row span, in this order.
  Table.MergeCells(0, 2, 2, 2, false);  // rows 0-1, columns 2-3
  Table.MergeCells(2, 0, 1, 2, false);  // row 2-3, column 0
  Table.SelStartRow = 1;
  Table.SelStartCol = 1;
  // The corner slot (1, 2) is covered by the main cell at (0, 2). The top therefore moves from 1
  // up to 0 and the right edge from 2 to 3, which gives 3 columns and 2 rows from (0, 1).
  Table.SelRowOffs = 0;
  Table.SelColOffs = 1;  // the corner is the merged cell of rows 0-1, columns 2-3
  Table.TableState |= mvtsMultiCellSel;
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  ASSERT_TRUE(Table.GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows));
  EXPECT_EQ(std::vector<int32_t>({Top, Left, Cols, Rows}), std::vector<int32_t>({0, 1, 3, 2}));
  EXPECT_TRUE(Table.IsCellSelected(0, 3));   // a slot of the merged corner cell
  EXPECT_FALSE(Table.IsCellSelected(2, 0));  // the other merged cell is outside
  // With both offsets 0 and the flag still set, the selection is the single slot (1, 0).
  Table.SelStartRow = 1;
  Table.SelStartCol = 0;
  Table.SelColOffs = 0;
  Table.SelRowOffs = 0;
  EXPECT_TRUE(Table.IsCellSelected(1, 0));
  EXPECT_FALSE(Table.IsCellSelected(2, 0));
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

TEST_F(TableItemTest, SettersStoreInAPlainDocument) {
  TMVTableItemInfo& Table = AddTable(1, 1);
  ASSERT_TRUE(Table.IsInserted());
  Table.SetBorderWidth(3);
  Table.SetCellPadding(4);
  Table.SetColor(clRed);
  Table.SetBackgroundStyle(mvbsTiled);
  EXPECT_EQ(Table.BorderWidth(), 3);
  EXPECT_EQ(Table.CellHPadding(), 4);
  EXPECT_EQ(Table.CellVPadding(), 4);
  EXPECT_EQ(Table.Color(), clRed);
  EXPECT_EQ(Table.BackgroundStyle(), mvbsTiled);
  EXPECT_TRUE(Table.IsInserted());
  // Going back to plain colour removes the background object, as it does for a cell.
  Table.SetBackgroundStyle(mvbsColor);
  EXPECT_EQ(Table.TableBackground(), nullptr);
}

TEST_F(TableItemTest, LineBreakingLaysTablesOutForTheirLine) {
  Doc.ClientWidth = 300;
  Doc.AddTextNoTag("text", 0, 0);
  TMVTableItemInfo& Outer = AddTable(1, 2);
  SetCellText(*Outer.GetCell(0, 0), {"left"});
  TMVTableItemInfo& Inner = AddTableTo(*Outer.GetCell(0, 1), 2, 1);
  SetCellText(*Inner.GetCell(1, 0), {"deep"});
  // One call on the root document must also lay out the nested table, as the checks on Inner below
  // show.
  Doc.Format(false);
  EXPECT_GT(Outer.GetItemWidth(&Sheet), 0);
  EXPECT_LE(Outer.GetItemWidth(&Sheet), 300);
  EXPECT_GT(Inner.GetItemWidth(&Sheet), 0);
  EXPECT_GT(Inner.GetCell(1, 0)->Width, 0);
  EXPECT_GT(Inner.GetCell(1, 0)->DrawItems.Count(), 0);  // the nested cell is formatted too
  // The table has one row, so part 1 has no row of its own and its top is the lower edge of row 0.
  EXPECT_GT(Outer.GetPartTop(1), Outer.GetPartTop(0));
  EXPECT_EQ(Outer.GetPartTop(1), Outer.GetItemHeight(&Sheet));  // past the last row
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

TEST_F(TableItemTest, EveryTableLoadsTheSelectionCursors) {
  // The cursors are shared by the process and may already be loaded by earlier tables. Putting a
  // wrong one in first shows that building a table really sets them.
  mvx::SetScreenCursor(crSelectRow, TMVScreenCursor{mvcurHand, ""});
  TMVTableItemInfo Table(nullptr);
  const auto Row = mvx::FindScreenCursor(crSelectRow);
  const auto Col = mvx::FindScreenCursor(crSelectCol);
  // Both lookups may come back empty, so this must hold before the results are dereferenced.
  ASSERT_TRUE(Row && Col);
  EXPECT_EQ(Row->Shape, mvcurSelectRow);
  EXPECT_EQ(Row->Resource, "MV_SELECTROW_CURSOR");
  EXPECT_EQ(Col->Shape, mvcurSelectCol);
  EXPECT_EQ(Col->Resource, "MV_SELECTCOL_CURSOR");
}

}  // namespace
}  // namespace mvx::test
