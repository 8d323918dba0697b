/*
 * Exercises a table cell both as a small document and as a part of its table. Cells built with a
 * null owner serve for what needs no surroundings, such as content tests, sizes and properties;
 * cells taken from a table show how parent, options, colour and scrolling are answered through the
 * table up to the root document. Further groups take a cell out of its row into an undo record and
 * put it back, move items between cells, and pass a cell through a component stream. The undo
 * tests depend on order: the slot gives up the cell first, then the cell is detached, and it is
 * reattached before it returns to its row.
 */
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/ParaInfo.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/DeviceResolution.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/ItemNativeData.h"
#include "platform/ComponentStream.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::test {
namespace {

// A document that records the control actions reaching it.
class TRecordingDocument : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  using TMVFixedAreaFormattedData::DoControlAction;
  // Records the action instead of passing it to the base class, so a test sees exactly what a cell
  // forwarded, in order of arrival.
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo*, int32_t ItemNo, TCustomMVData&) override {
    Actions.push_back({Action, ItemNo});
  }
  // A fixed value that a cell can return only by asking this document, which tells an attached
  // cell from a detached one.
  TCursor GetNormalCursor() override { return -3; }
  void SetCursor(TCursor Cursor) override { Cursors.push_back(Cursor); }
  std::vector<std::pair<TMVControlAction, int32_t>> Actions;
  std::vector<TCursor> Cursors;
};

// Google Test builds a new fixture object for each test, so tables and styles added by one test do
// not reach the next.
class TableCellTest : public testing::Test, public TTableDocument {};

TEST_F(TableCellTest, ContentOfALoneEmptyParagraph) {
  struct TCase {
    const char* Name;
    int32_t StyleNo;
    int32_t ParaNo;
    const char* Text;
    bool DefaultOnly;
    bool Expected;
  };
  const int32_t Para = AddPara();
  // With the flag true, an empty paragraph counts as content once its text or paragraph style
  // differs from 0. With the flag false, the styles are ignored and an empty lone paragraph is no
  // content.
  const TCase Cases[] = {
      {"new cell, saving", 0, 0, "", true, false},
      {"new cell, merging", 0, 0, "", false, false},
      {"text style 1, saving", 1, 0, "", true, true},
      {"text style 1, merging", 1, 0, "", false, false},
      {"another paragraph style, saving", 0, Para, "", true, true},
      {"some text", 0, 0, "x", false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVTableCellData Cell(nullptr);
    ASSERT_EQ(Cell.GetItemCount(), 1);
    // A new cell already holds one empty item. Without clearing it there would be two items, which
    // count as content whatever their styles are.
    Cell.Clear();
    Cell.AddTextNoTag(Case.Text, Case.StyleNo, Case.ParaNo);
    EXPECT_EQ(Cell.HasContent(Case.DefaultOnly), Case.Expected);
  }
  TMVTableCellData Cell(nullptr);
  EXPECT_EQ(Cell.GetItemStyleNo(0), 0);
  EXPECT_EQ(Cell.GetItemParaNo(0), 0);
  Cell.AddTextNoTag("", 0, 0);
  EXPECT_TRUE(Cell.HasContent(true));  // two items
  // Without items there is nothing to count, so the answer is false for a cell that has been
  // emptied completely.
  Cell.Clear();
  EXPECT_FALSE(Cell.HasContent(false));
}

TEST_F(TableCellTest, EffectiveVerticalAlignment) {
  struct TCase {
    TMVCellVAlign Cell;
    TMVCellVAlign Row;
    TMVCellVAlign Expected;
  };
  // The cell's own alignment wins, then the row's, and if both are left at the default the result
  // is the middle.
  const TCase Cases[] = {
      {mvcVDefault, mvcTop, mvcTop},         {mvcVDefault, mvcBottom, mvcBottom},
      {mvcVDefault, mvcVDefault, mvcMiddle}, {mvcBottom, mvcTop, mvcBottom},
      {mvcTop, mvcVDefault, mvcTop},
  };
  TMVTableItemInfo& Table = AddTable(1, 1);
  TMVTableCellData& Cell = *Table.GetCell(0, 0);
  for (const TCase& Case : Cases) {
    Cell.SetVAlign(Case.Cell);
    Table.TableRows->GetRow(0)->VAlign = Case.Row;
    EXPECT_EQ(Cell.GetEffectiveVAlign(), Case.Expected)
        << int(Case.Cell) << " in " << int(Case.Row);
  }
}

TEST_F(TableCellTest, VerticalOffsetLeavesThePaddingToTheContent) {
  TMVTableItemInfo& Table = AddTable(1, 1);
  Table.SetCellVPadding(3);
  TMVTableCellData& Cell = *Table.GetCell(0, 0);
  Cell.Height = 100;
  Cell.DocumentHeight = 20;
  // The free height is 100 - 20 - 2 * 3 = 74: none of it lies above the content for top, half of
  // it (37) for middle, all of it for bottom. The padding is not part of the offset, or top would
  // give 3.
  const std::pair<TMVCellVAlign, int32_t> Cases[] = {{mvcTop, 0}, {mvcMiddle, 37}, {mvcBottom, 74}};
  for (const auto& [Align, Offset] : Cases) {
    Cell.SetVAlign(Align);
    EXPECT_EQ(Cell.GetVAlignOffset(), Offset) << int(Align);
  }
}

TEST_F(TableCellTest, NeededHeightAgainstTheBestHeight) {
  TMVTableCellData Cell(nullptr);
  Cell.DocumentHeight = 80;
  // No best height is set yet, so the document height decides even when the argument is true.
  EXPECT_EQ(Cell.GetNeededHeight(true), 80);
  Cell.SetBestHeight(50);
  EXPECT_EQ(Cell.GetNeededHeight(true), 50);   // the best height rules
  EXPECT_EQ(Cell.GetNeededHeight(false), 80);  // the content may make it higher
  Cell.SetBestHeight(120);
  // With false the larger of the two heights is taken: 80 against 50 gives 80, 120 against 80
  // gives 120.
  EXPECT_EQ(Cell.GetNeededHeight(false), 120);
}

TEST_F(TableCellTest, MinimalWidthOfTheContent) {
  TMVTableItemInfo& Table = AddTable(1, 3);
  TMVTableCellData& Words = *Table.GetCell(0, 0);
  SetCellText(Words, {"abcdef ghi"});
  EXPECT_EQ(Words.GetMinWidth(nullptr, Canvas), 6 * FixedCharWidth);  // the longest word

  TMVTableCellData& Empty = *Table.GetCell(0, 1);
  const int32_t Indented = AddPara();
  Para(Indented).SetFirstIndent(5);
  Para(Indented).SetLeftIndent(7);
  Para(Indented).SetRightIndent(3);
  Empty.Clear();
  Empty.AddTextNoTag("", 0, Indented);
  // An empty paragraph still needs room for its indents: first 5 + left 7 + right 3 = 15.
  EXPECT_EQ(Empty.GetMinWidth(nullptr, Canvas), 15);
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = 192;
  // The indents are scaled to the device: 192 pixels per inch is twice the 96 that the unscaled
  // result stands for, so 15 becomes 30.
  EXPECT_EQ(Empty.GetMinWidth(&Printer, Canvas), 30);

  TMVTableCellData& Nothing = *Table.GetCell(0, 2);
  Nothing.Clear();
  EXPECT_EQ(Nothing.GetMinWidth(nullptr, Canvas), 0);
}

TEST_F(TableCellTest, BackgroundExistsOnlyWhileItShowsSomething) {
  TMVTableCellData Cell(nullptr);
  // The getters have to answer without a background object, since a cell that shows plain colour
  // owns none.
  EXPECT_EQ(Cell.BackgroundStyle(), mvbsColor);
  EXPECT_EQ(Cell.BackgroundImage(), nullptr);
  Cell.SetBackgroundStyle(mvbsTiled);
  ASSERT_NE(Cell.CellBackground(), nullptr);
  EXPECT_EQ(Cell.BackgroundStyle(), mvbsTiled);
  // Going back to plain colour with no image set drops the object again; code that keeps the
  // pointer from CellBackground() across this call would be left with a dangling one.
  Cell.SetBackgroundStyle(mvbsColor);
  EXPECT_EQ(Cell.CellBackground(), nullptr);
  EXPECT_EQ(Cell.BackgroundImage(), nullptr);
  // Setting a null image on a cell without a background must not create an object just to hold
  // nothing.
  Cell.SetBackgroundImage(nullptr);
  EXPECT_EQ(Cell.CellBackground(), nullptr);
}

TEST_F(TableCellTest, AssignPropertiesCopiesSizesOnlyWhenDividing) {
  TMVTableCellData Source(nullptr);
  Source.SetColor(clRed);
  Source.SetVAlign(mvcBottom);
  Source.SetHint("hint");
  Source.VisibleBorders().SetLeft(false);
  Source.RowSpan = 2;
  // The width is divided by 3 and rounded towards zero, also for negative values: -100 gives -33
  // and -2 gives 0.
  const std::pair<int32_t, int32_t> Divided[] = {{-100, -33}, {100, 33}, {-2, 0}};
  for (const auto& [Width, Expected] : Divided) {
    Source.SetBestWidth(Width);
    // Doubling the height here cancels the division by 2 in AssignProperties, so the expected
    // height is Width itself.
    Source.SetBestHeight(Width * 2);
    TMVTableCellData Target(nullptr);
    Target.AssignProperties(Source, true, 2, 3);
    EXPECT_EQ(Target.BestWidth(), Expected) << Width;
    EXPECT_EQ(Target.BestHeight(), Width) << Width;
  }
  TMVTableCellData Kept(nullptr);
  Kept.SetBestWidth(70);
  Kept.SetBestHeight(40);
  // Without dividing, the sizes of the target stay: the source still has -2 and -4 from the last
  // round, yet 70 and 40 survive. The row span is not taken over either, as that would upset the
  // grid the target belongs to.
  Kept.AssignProperties(Source, false, 1, 1);
  EXPECT_EQ(Kept.BestWidth(), 70);
  EXPECT_EQ(Kept.BestHeight(), 40);
  EXPECT_EQ(Kept.Color(), clRed);
  EXPECT_EQ(Kept.VAlign(), mvcBottom);
  EXPECT_EQ(Kept.Hint(), "hint");
  EXPECT_FALSE(Kept.VisibleBorders().Left());
  EXPECT_EQ(Kept.RowSpan, 1);
  // A source without hint and picture file clears those of the target.
  Kept.SetBackgroundImageFileName("back.png");
  TMVTableCellData Plain(nullptr);
  Kept.AssignProperties(Plain, false, 1, 1);
  EXPECT_EQ(Kept.Hint(), "");
  EXPECT_EQ(Kept.BackgroundImageFileName(), "");
  Plain.AssignProperties(Source, false, 1, 1);
  EXPECT_EQ(Plain.Hint(), "hint");
}

TEST_F(TableCellTest, PublishedPropertiesAtTheirDefaults) {
  TMVTableCellData Cell(nullptr);
  for (const TPropInfo* Prop : Cell.Type().AllProperties()) {
    SCOPED_TRACE(Prop->Name);
    // An object property has no single value to compare with a default, so the question is whether
    // a stream would store it.
    if (Prop->Kind == pkClass)
      EXPECT_FALSE(IsStoredProp(Cell, *Prop));  // VisibleBorders: all four sides
    else
      EXPECT_TRUE(IsDefaultPropValue(Cell, *Prop));
  }
  Cell.VisibleBorders().SetBottom(false);
  EXPECT_TRUE(IsStoredProp(Cell, FindPropInfo(Cell, "VisibleBorders")));
  // Setting by property name goes through the registry, so this also checks that the published
  // names lead to the right setters.
  SetEnumProp(Cell, "VAlign", "mvcMiddle");
  EXPECT_EQ(Cell.VAlign(), mvcMiddle);
  SetOrdProp(Cell, "BestWidth", -25);
  EXPECT_EQ(Cell.BestWidth(), -25);
}

TEST_F(TableCellTest, ParentAndRootThroughTheRow) {
  TMVTableItemInfo& Outer = AddTable(2, 2);
  TMVTableCellData& OuterCell = *Outer.GetCell(1, 0);
  // The nesting is now document, outer table, its cell (1, 0), inner table, inner cell. The parent
  // of a cell is the document its table stands in, not the table.
  TMVTableItemInfo& Inner = AddTableTo(OuterCell, 1, 1);
  TMVTableCellData& InnerCell = *Inner.GetCell(0, 0);
  EXPECT_EQ(OuterCell.GetParentData(), &Doc);
  EXPECT_EQ(OuterCell.GetRootData(), &Doc);
  EXPECT_EQ(InnerCell.GetParentData(), &OuterCell);
  EXPECT_EQ(InnerCell.GetAbsoluteParentData(), &OuterCell);
  EXPECT_EQ(InnerCell.GetRootData(), &Doc);
  EXPECT_EQ(InnerCell.GetAbsoluteRootData(), &Doc);
  EXPECT_EQ(InnerCell.GetMVStyle(), &Sheet);
  EXPECT_EQ(InnerCell.GetTable(), &Inner);
  EXPECT_EQ(InnerCell.GetControlFlags(), 1042);
  EXPECT_THROW(InnerCell.SetControlFlags(0), EMarrowViewError);
  EXPECT_FALSE(InnerCell.AllowsPageBreaks());

  std::unique_ptr<TMVParentLocation> Location;
  // AddTableTo appends the table, so its index in the outer cell is that of the last item.
  EXPECT_EQ(InnerCell.GetParentInfo(Location), OuterCell.GetItemCount() - 1);
  std::unique_ptr<TMVParentLocation> OuterLocation;
  EXPECT_EQ(OuterCell.GetParentInfo(OuterLocation), Doc.GetItemNo(&Outer));
  // Casting to a reference throws if the location has another type, so the test fails here instead
  // of reading a wrong object.
  const auto& Place = dynamic_cast<const TMVTableStoreSubMVData&>(*OuterLocation);
  EXPECT_EQ(Place.Row, 1);
  EXPECT_EQ(Place.Col, 0);
  // The location (1, 0) comes after (0, 1) because its row is greater, and before (1, 1) because
  // the rows are equal and its column is smaller.
  EXPECT_GT(OuterLocation->Compare(TMVTableStoreSubMVData(0, 1)), 0);  // rows first
  EXPECT_LT(OuterLocation->Compare(TMVTableStoreSubMVData(1, 1)), 0);
}

TEST_F(TableCellTest, OptionsWithoutTheClientTextWidth) {
  Doc.SetOptions({mvoAllowSelection, mvoClientTextWidth});
  TMVTableCellData& Cell = *AddTable(1, 1).GetCell(0, 0);
  EXPECT_TRUE(Cell.GetOptions().Contains(mvoAllowSelection));
  // The cell takes its options from the document but leaves this one out, even though it is set
  // there.
  EXPECT_FALSE(Cell.GetOptions().Contains(mvoClientTextWidth));
}

TEST_F(TableCellTest, ColourFallsBackToTableParagraphAndDocument) {
  TMVTableItemInfo& Table = AddTable(1, 1);
  TMVTableCellData& Cell = *Table.GetCell(0, 0);
  EXPECT_EQ(Cell.GetColor(), clWindow);  // the table's default
  Cell.SetColor(clRed);
  EXPECT_EQ(Cell.GetColor(), clRed);
  // clNone means that no colour is set, so the search goes on. With the table's colour removed as
  // well, the document's colour is the last resort.
  Cell.SetColor(clNone);
  Table.SetColor(clNone);
  EXPECT_EQ(Cell.GetColor(), Doc.GetColor());
  EXPECT_TRUE(Table.IsCellTransparent(Cell));
  // The paragraph style of the table item comes before the document's colour, and a cell showing
  // it no longer counts as transparent.
  Para(0).Background().SetColor(clLime);
  EXPECT_EQ(Cell.GetColor(), clLime);
  EXPECT_FALSE(Table.IsCellTransparent(Cell));
}

TEST_F(TableCellTest, ShowingACaretInACellScrollsTheRootView) {
  Doc.ClientWidth = 300;
  Doc.ClientHeight = 100;
  // The lines push the table below the visible 100 pixels, so showing the caret requires
  // scrolling.
  for (int I = 0; I < 20; ++I)
    Doc.AddTextNoTag("line", 0, 0);
  TMVTableItemInfo& Table = AddTable(2, 1);
  Doc.Format(false);
  TMVTableCellData& Cell = *Table.GetCell(1, 0);
  // The position is set by hand after formatting, which makes the expected origin a plain sum of
  // table position, cell position and padding.
  Cell.Left = 10;
  Cell.Top = 40;
  int32_t TableLeft = 0;
  int32_t TableTop = 0;
  ASSERT_TRUE(Doc.GetItemCoords(Table.GetItemNo(), TableLeft, TableTop));
  int32_t X = 0;
  int32_t Y = 0;
  Cell.GetOrigin(X, Y);
  EXPECT_EQ(X, TableLeft + 10 + Table.CellHPadding());
  EXPECT_EQ(Y, TableTop + 40 + Table.CellVPadding());
  Cell.ShowRectangle(0, 20, 2, FixedLineHeight);  // a caret 20 pixels down the cell
  EXPECT_LE(Doc.VScrollPos, Y + 20);
  // Together with the check above, this means that the whole caret is visible: its top is not
  // above the view and its bottom is not below it.
  EXPECT_GE(Doc.VScrollPos + Doc.ClientHeight, Y + 20 + FixedLineHeight);
  // Rules out that the caret was visible from the start, in which case the two checks above would
  // prove nothing.
  EXPECT_GT(Doc.VScrollPos, 0);
}

class DetachedCellTest : public testing::Test, public TFixedFontDocument<TRecordingDocument> {
public:
  DetachedCellTest() { mvx::RegisterTableItemType(); }
};

TEST_F(DetachedCellTest, ActionsGoToTheUndoDocument) {
  TMVTableItemInfo& Table = TTableDocument::AddTableTo(Doc, 1, 2);
  TMVTableCellData* Cell = Table.GetCell(0, 1);
  // While the cell is attached, the action reaches the document unchanged, with the item number as
  // given.
  Cell->DoControlAction(mvcaDestroy, nullptr, 3);
  // SetCell hands over the old cell, so from here on the test owns it and the slot is empty.
  std::unique_ptr<TMVTableCellData> Taken = Table.TableRows->GetRow(0)->SetCell(1, nullptr);
  // Only the address of this variable matters; it stands for the undo record that holds the cell.
  int UndoRecord = 0;
  Taken->DetachToUndo(&UndoRecord);
  EXPECT_EQ(Taken->GetTable(), nullptr);
  EXPECT_EQ(Taken->OwnerRow(), nullptr);
  EXPECT_EQ(Taken->UndoHolder(), &UndoRecord);
  EXPECT_EQ(Taken->GetItemCount(), 1);  // keeps its items
  Taken->DoControlAction(mvcaDestroy, nullptr, 3);
  Taken->DoControlAction(mvcaMoveToUndoList, nullptr, 3);
  // After detaching, the item number becomes -1, because an index inside the cell means nothing to
  // the document. The destroy action is also changed to its undo list form, while the move action
  // keeps its kind.
  const std::vector<std::pair<TMVControlAction, int32_t>> Expected = {
      {mvcaDestroy, 3}, {mvcaDestroyInUndoList, -1}, {mvcaMoveToUndoList, -1}};
  EXPECT_EQ(Doc.Actions, Expected);

  // No viewer of its own: a detached cell shows no cursor at all.
  EXPECT_EQ(Taken->GetNormalCursor(), crDefault);
  Taken->SetCursor(-21);
  EXPECT_TRUE(Doc.Cursors.empty());
  Taken->ReattachFromUndo();
  // The raw pointer is taken before the move below, which leaves Taken empty.
  TMVTableCellData* Raw = Taken.get();
  Table.TableRows->GetRow(0)->SetCell(1, std::move(Taken));
  EXPECT_EQ(Raw->GetTable(), &Table);
  EXPECT_EQ(Raw->UndoHolder(), nullptr);
  // Attached again, the root viewer's cursor is the cell's.
  EXPECT_EQ(Raw->GetNormalCursor(), -3);
  Raw->SetCursor(-21);
  EXPECT_EQ(Doc.Cursors, std::vector<TCursor>{-21});
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

TEST_F(TableCellTest, LastItemsLeaveUnchangedWithTheirCheckpoints) {
  TMVTableItemInfo& Table = AddTable(1, 2);
  TMVTableCellData& Source = *Table.GetCell(0, 0);
  SetCellText(Source, {"keep", "one", "two"});
  // The checkpoint sits on the item "two", which is about to leave, so the count of the source
  // must fall to 0 and that of the target rise to 1.
  Source.AddCheckpointToItem(2, int32_t(0), "mark", false);
  const TCustomMVItemInfo* Two = Source.GetItem(2);
  auto Items = Source.ExtractLastItems(2);
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(CellText(Source), "keep");
  EXPECT_EQ(Source.CheckpointCount(), 0);
  EXPECT_EQ(Items[0].first, "one");
  // Comparing addresses shows that the item itself was moved and not copied.
  EXPECT_EQ(Items[1].second.get(), Two);
  TMVTableCellData& Target = *Table.GetCell(0, 1);
  // A new cell has an empty item of its own; left in place, it would come before "one" and shift
  // the indexes checked below.
  Target.Clear();
  for (auto& [Text, Item] : Items)
    Target.AddItemAsIs(std::move(Text), std::move(Item));
  EXPECT_EQ(CellText(Target), "one|two");
  EXPECT_EQ(Target.CheckpointCount(), 1);
  EXPECT_EQ(Target.GetItem(1), Two);
  // Five items are asked for but only "keep" is left, so one comes back.
  EXPECT_TRUE(Source.ExtractLastItems(5).size() == 1u);  // no more than there are
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

class CellStreamTest : public TableCellTest {
public:
  // The factory is shared by the whole process. Resetting it keeps the picture class of one test
  // unknown to the next, which the test for broken data relies on.
  ~CellStreamTest() override { mvx::SetMVFGraphicFactory(nullptr); }
  // The cell's properties as a component stream writes them.
  static std::string Write(const TMVTableCellData& Cell) {
    TMemoryStream Stream;
    TWriter Writer(Stream);
    Writer.WriteProperties(Cell);
    // The end mark tells ReadProperties where to stop, so it has to be written even if no property
    // was.
    Writer.WriteListEnd();
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  }
  static void Read(const std::string& Bytes, TMVTableCellData& Cell) {
    TMemoryStream Stream;
    Stream.WriteString(Bytes);
    // Writing leaves the position at the end of the stream; without going back, the reader would
    // find nothing.
    Stream.SetPosition(0);
    TReader Reader(Stream);
    Reader.ReadProperties(Cell);
  }
};

TEST_F(CellStreamTest, PropertiesDocumentAndPictureComeBack) {
  TMVTableItemInfo& Table = AddTable(1, 2);
  TMVTableCellData& Source = *Table.GetCell(0, 0);
  SetCellText(Source, {"one", "two"});
  Source.SetColor(clRed);
  Source.SetVAlign(mvcBottom);
  Source.SetBestWidth(-30);
  Source.SetHint("tip");
  Source.VisibleBorders().SetLeft(false);
  // The temporary bitmap is destroyed at the end of this statement, so the cell has to keep a copy
  // of its own.
  Source.SetBackgroundImage(std::make_unique<TBitmap>(3, 2).get());
  Source.SetBackgroundStyle(mvbsTiled);
  // The reader knows a picture only by its class name and asks the factory for an empty object to
  // load. Writing needs no factory, so it is enough to set it before Read.
  mvx::SetMVFGraphicFactory([](const std::string& Name) -> std::unique_ptr<TGraphic> {
    return Name == "TBitmap" ? std::make_unique<TBitmap>() : nullptr;
  });
  TMVTableCellData& Target = *Table.GetCell(0, 1);
  Read(Write(Source), Target);
  // Reading replaces the empty item that the target started with instead of adding to it.
  EXPECT_EQ(CellText(Target), "one|two");
  EXPECT_EQ(Target.Color(), clRed);
  EXPECT_EQ(Target.VAlign(), mvcBottom);
  EXPECT_EQ(Target.BestWidth(), -30);
  EXPECT_EQ(Target.Hint(), "tip");
  EXPECT_FALSE(Target.VisibleBorders().Left());
  EXPECT_EQ(Target.BackgroundStyle(), mvbsTiled);
  ASSERT_NE(Target.BackgroundImage(), nullptr);
  EXPECT_EQ(Target.BackgroundImage()->Width(), 3);
}

TEST_F(CellStreamTest, AnEmptyCellWritesNothing) {
  TMVTableCellData Cell(nullptr);
  TMVTableCellData Default(nullptr);
  // One hidden border side is enough to have a property written.
  Default.VisibleBorders().SetTop(false);
  EXPECT_EQ(Write(Cell).size(), 1u);  // the end of the list alone
  EXPECT_GT(Write(Default).size(), 1u);
}

TEST_F(CellStreamTest, BrokenDataFailsCleanly) {
  TMVTableItemInfo& Table = AddTable(1, 2);
  TMVTableCellData& Source = *Table.GetCell(0, 0);
  SetCellText(Source, {"text"});
  Source.SetBackgroundImage(std::make_unique<TBitmap>(1, 1).get());
  const std::string Bytes = Write(Source);
  TMVTableCellData& Target = *Table.GetCell(0, 1);
  // The document part is intact here; it is the picture's class name that cannot be resolved, as
  // this test sets no factory.
  EXPECT_THROW(Read(Bytes, Target), EClassNotFound);  // no picture class is known
  // A document length beyond the block: find "Data", then its binary value's 32-bit size.
  std::string Long = Bytes;
  const size_t Data = Long.find("Data");
  ASSERT_NE(Data, std::string::npos);
  // The length is stored with its low byte first, so byte 3 is the highest. 0x7F there makes a
  // length of about 2.1 billion that is still positive as a signed number, so a test for negative
  // lengths alone would not stop it.
  Long[Data + 4 + 1 + 4 + 3] = char(0x7F);  // name, value type, block size, our length's high byte
  EXPECT_THROW(Read(Long, Target), EReadError);
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

TEST(DetachedCell, LiveSpellingOfTheRootViewerForgetsIt) {
  mvx::RegisterTableItemType();
  // Declared before the view, so it is destroyed after it; the view keeps a pointer to this style
  // sheet.
  TMVStyle Sheet;
  UseFixedFont(Sheet);
  TMarrowView View;
  View.SetStyle(&Sheet);
  TMVTableItemInfo& Table = TTableDocument::AddTableTo(View.MVData(), 1, 2);
  View.LiveSpellingSetBack(*Table.GetCell(0, 1), 0, 1);
  ASSERT_EQ(View.LiveSpellingState().RecheckData, Table.GetCell(0, 1));
  std::unique_ptr<TMVTableCellData> Taken = Table.TableRows->GetRow(0)->SetCell(1, nullptr);
  int UndoRecord = 0;
  Taken->DetachToUndo(&UndoRecord);
  // The viewer must drop its pointer, since the cell now belongs to the undo side and may be
  // destroyed there without the viewer knowing.
  EXPECT_EQ(View.LiveSpellingState().RecheckData, nullptr);
  EXPECT_TRUE(View.LiveSpellingState().CellRemoved);
}

}  // namespace
}  // namespace mvx::test
