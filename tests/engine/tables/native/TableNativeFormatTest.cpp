// Tables in native documents: a table with merged cells, a nested table, cell and table
// backgrounds and every kind of property saved and loaded back to the same bytes, in text and
// binary mode; malformed table records refused without touching the document; a run of rows and
// the selected cells written on their own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TableStorage.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/ComponentStream.h"
#include "platform/FailureReason.h"
#include "platform/Format.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"

namespace {

// Registration has to come before any load: the reader finds the table item type, the record
// format and picture classes through what is registered here. The factory lambda turns a class
// name read from a file into a picture object.
void RegisterTables() {
  mvx::RegisterTableItemType();
  mvx::RegisterTableNativeFormat();
  mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
}

// Replaces the content with one text item in text style 0 and paragraph style 0. It takes the base
// document type, so it works on table cells, which are documents too.
void SetText(TCustomMVData& Cell, const std::string& Text) {
  Cell.Clear();
  Cell.AddTextNoTag(Text, 0, 0);
}

// Joins the items' texts with "|", so the result also shows how many items the text is split into:
// two items "a" and "b" give "a|b", while one item "ab" gives "ab".
std::string Text(const TCustomMVData& Cell) {
  std::string Result;
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
    Result += (I > 0 ? "|" : "") + Cell.GetItemTextRaw(I);
  return Result;
}

// The caller owns the bitmap. The calls below pass get() of a temporary, which is destroyed at the
// end of that statement, so they rely on the setter not holding on to the pointer.
std::unique_ptr<TBitmap> Picture(TColor Color) {
  auto Bitmap = std::make_unique<TBitmap>(2, 2, pf24bit);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 2; ++X)
      Bitmap->SetPixel(X, Y, Color);
  return Bitmap;
}

// Appends a table to a document or to a cell. The reference is taken before the move, because
// Table is null afterwards; the object itself stays where it is on the heap and is owned by
// Document, so the reference is good for as long as the item stays there.
TMVTableItemInfo& AddTable(TCustomMVData& Document, int32_t Rows, int32_t Cols) {
  auto Table = std::make_unique<TMVTableItemInfo>(Rows, Cols, &Document);
  TMVTableItemInfo& Result = *Table;
  Document.AddItem("", std::move(Table));
  return Result;
}

// Gives null when the item is of another kind, which is why the tests assert on the result before
// they use it.
TMVTableItemInfo* TableAt(TCustomMVData& Document, int32_t ItemNo) {
  return dynamic_cast<TMVTableItemInfo*>(Document.GetItem(ItemNo));
}

class NativeTables : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so the registration runs again before every one of
  // them and has to bear being repeated.
  NativeTables() { RegisterTables(); }

  // A document of a paragraph, a 3 x 3 table and another paragraph. The table: cell (0, 0)
  // spans two columns, cell (1, 2) two rows, cell (1, 0) holds a 2 x 2 table, cell (0, 2) has a
  // colour, a picture and most cell properties set; the table has non-default values of every
  // kind of property, a background picture, a row aligned to the middle and a row that starts
  // a page.
  void BuildRichTable(TCustomMVData& Document) {
    Document.AddTextNoTag("before", 0, 0);
    TMVTableItemInfo& Table = AddTable(Document, 3, 3);
    TMVTableRows& Rows = *Table.TableRows;
    // The cells are filled before the merges, so that the text of an absorbed cell has to turn up
    // in the merged one: cell (0, 0) ends as "r0c0|r0c1".
    for (int32_t R = 0; R < 3; ++R)
      for (int32_t C = 0; C < 3; ++C)
        SetText(*Rows.GetRow(R)->GetCell(C), "r" + std::to_string(R) + "c" + std::to_string(C));
    // The arguments are row, column, column span, row span. This one covers (0, 0) and (0, 1); the
    // next covers (1, 2) and (2, 2). The covered slots have no cell of their own afterwards, so
    // code below must not ask for (0, 1) or (2, 2).
    Rows.DoMerge(0, 0, 2, 1, false, nullptr);
    Rows.DoMerge(1, 2, 1, 2, false, nullptr);
    // Added behind the text "r1c0" that the cell already holds, so the nested table is item 1 of
    // the cell, not item 0.
    TMVTableItemInfo& Nested = AddTable(*Rows.GetRow(1)->GetCell(0), 2, 2);
    SetText(*Nested.TableRows->GetRow(1)->GetCell(1), "inner");
    Nested.SetColor(clLime);

    TMVTableCellData& Cell = *Rows.GetRow(0)->GetCell(2);
    Cell.SetColor(clYellow);
    Cell.SetBorderColor(clRed);
    Cell.SetBestWidth(-40);
    Cell.SetBestHeight(30);
    Cell.SetVAlign(mvcBottom);
    Cell.VisibleBorders().SetLeft(false);
    Cell.SetHint("cell hint");
    Cell.SetBackgroundImage(Picture(clBlue).get());

    Table.SetOptions(TMVTableOptions{mvtoRowSizing, mvtoHideGridLines});
    Table.SetPrintOptions(TMVTablePrintOptions{mvtoRowsSplit});
    Table.SetBestWidth(-80);
    Table.SetColor(clAqua);
    Table.SetHeadingRowCount(1);
    Table.SetTextRowSeparator(" / ");
    Table.SetBorderWidth(2);
    Table.SetBorderStyle(mvtbColor);
    Table.VisibleBorders().SetTop(false);
    Table.SetCellBorderWidth(1);
    Table.SetCellHPadding(3);
    Table.SetCellVPadding(4);
    Table.SetHRuleColor(clRed);
    Table.SetCellVSpacing(5);
    Table.SetVOutermostRule(true);
    Table.SetBackgroundImage(Picture(clGreen).get());
    Table.SetBackgroundImageFileName("back.bmp");
    Rows.GetRow(1)->VAlign = mvcMiddle;
    Rows.GetRow(2)->PageBreakBefore = true;
    Document.AddTextNoTag("after", 0, 0);
  }

  // A failed save is reported without stopping the test, and whatever was written is still
  // returned, so the caller's later checks may fail as a consequence.
  std::string Save(TCustomMVData& Document) {
    TMVMemoryStream Stream;
    EXPECT_TRUE(mvx::SaveMVFToStream(Document, Stream, false, clNone, nullptr, nullptr));
    return Stream.Bytes();
  }

  bool Load(TCustomMVData& Document, const std::string& Bytes) {
    TMVMemoryStream Stream;
    Stream.WriteString(Bytes);
    // Writing leaves the position at the end of the stream; without going back to the start the
    // load would find nothing to read.
    Stream.SetPosition(0);
    // The loader wants a colour variable to write to. No test here looks at it, so it ends with
    // the call.
    TColor Color = clNone;
    return mvx::LoadMVFFromStream(Document, Stream, Color, nullptr, nullptr);
  }

  // Declared before the documents that point to it: members are built in this order and destroyed
  // in the reverse one, so the style sheet outlives Source and Loaded.
  TMVStyle Sheet;
  TMVStandaloneData Source{&Sheet};
  TMVStandaloneData Loaded{&Sheet};
};

// --- Save, load, save -----------------------------------------------------------------------------

TEST_F(NativeTables, SaveLoadSaveGivesTheSameBytes) {
  for (const bool Binary : {false, true}) {
    SCOPED_TRACE(Binary ? "binary" : "text");
    TMVStandaloneData First{&Sheet};
    TMVStandaloneData Second{&Sheet};
    // Both documents get the same options, since Second is saved as well and its bytes are
    // compared with those of First. A difference in options alone could make them differ.
    for (TMVStandaloneData* Data : {&First, &Second}) {
      TMVFOptions Options = Data->GetMVFOptions();
      if (Binary)
        Options.Include(mvfoSaveBinary);
      Data->SetMVFOptions(Options);
    }
    BuildRichTable(First);
    const std::string Bytes = Save(First);
    // The header's stream mode tells how the component follows the marker line.
    EXPECT_NE(Bytes.find(Binary ? "-60 4 0 0 2 0 \r\n" : "-60 4 0 0 0 0 \r\n"), std::string::npos);
    ASSERT_TRUE(Load(Second, Bytes));
    // Equal bytes do not prove that everything survived: a property the writer leaves out would be
    // missing from both saves. The checks below therefore look at the loaded table itself.
    EXPECT_EQ(Save(Second), Bytes);

    ASSERT_EQ(Second.GetItemCount(), 3);
    TMVTableItemInfo* Table = TableAt(Second, 1);
    ASSERT_NE(Table, nullptr);
    const TMVTableRows& Rows = *Table->TableRows;
    ASSERT_EQ(Table->GetRowCount(), 3);
    ASSERT_EQ(Table->GetColCount(), 3);
    EXPECT_EQ(Rows.GetRow(0)->GetCell(0)->ColSpan, 2);
    // A slot covered by a neighbour's span gives null from GetCell. This must be restored on
    // loading as well as the span itself, here and for (2, 2) under the two-row cell at (1, 2).
    EXPECT_EQ(Rows.GetRow(0)->GetCell(1), nullptr);
    EXPECT_EQ(Rows.GetRow(1)->GetCell(2)->RowSpan, 2);
    EXPECT_EQ(Rows.GetRow(2)->GetCell(2), nullptr);
    EXPECT_EQ(Text(*Rows.GetRow(0)->GetCell(0)), "r0c0|r0c1");  // the merge's absorbed text
    EXPECT_EQ(Text(*Rows.GetRow(2)->GetCell(1)), "r2c1");
    TMVTableItemInfo* Nested = TableAt(*Rows.GetRow(1)->GetCell(0), 1);  // after the cell's text
    ASSERT_NE(Nested, nullptr);
    EXPECT_EQ(Text(*Nested->TableRows->GetRow(1)->GetCell(1)), "inner");
    EXPECT_EQ(Nested->Color(), clLime);
    const TMVTableCellData& Cell = *Rows.GetRow(0)->GetCell(2);
    EXPECT_EQ(Cell.Color(), clYellow);
    EXPECT_EQ(Cell.VAlign(), mvcBottom);
    EXPECT_FALSE(Cell.VisibleBorders().Left());
    EXPECT_EQ(Cell.Hint(), "cell hint");
    ASSERT_NE(Cell.BackgroundImage(), nullptr);
    // The cast is unchecked and relies on the picture being loaded as the class it was saved from,
    // a TBitmap. Null has been ruled out by the line above, and (1, 1) is the last pixel of the 2
    // x 2 picture.
    EXPECT_EQ(static_cast<TBitmap*>(Cell.BackgroundImage())->Pixel(1, 1), clBlue);
    EXPECT_EQ(Table->HeadingRowCount(), 1);
    EXPECT_EQ(Table->TextRowSeparator(), " / ");
    EXPECT_FALSE(Table->VisibleBorders().Top());
    EXPECT_TRUE(Table->PrintOptions().Contains(mvtoRowsSplit));
    EXPECT_EQ(Table->BackgroundImageFileName(), "back.bmp");
    ASSERT_NE(Table->BackgroundImage(), nullptr);
    EXPECT_EQ(Rows.GetRow(1)->VAlign, mvcMiddle);
    EXPECT_TRUE(Rows.GetRow(2)->PageBreakBefore);
    EXPECT_FALSE(Rows.GetRow(1)->PageBreakBefore);
  }
}

// Tables as the RTF reader builds them: spacing -1 where the file gives none (the borders of
// neighbouring cells overlap), cells in text and paragraph styles the reader added to the sheet.
// Loaded into a document of a sheet of its own, a cell's styles are the file's even though the
// cell is read before the file's style tables reach the sheet; pasted with merging they follow
// their styles to the numbers the target gives them.
TEST_F(NativeTables, TablesOfTheRTFReaderLoadIntoASheetOfTheirOwn) {
  // The last two rows sit on the limits, which are still accepted. The malformed cases further
  // down go one past the lower limit, to -MaxTableLength - 1, and are refused.
  const struct {
    const char* Name;
    int32_t CellSpacing, BorderSpacing;
  } Spacings[] = {
      {"no spacing given", -1, -1},
      {"no spacing, borders as wide as the cells'", -1, 0},
      {"the widest overlap", -mvx::MaxTableLength, -mvx::MaxTableLength},
      {"the widest spacing", mvx::MaxTableLength, 2},
  };
  for (const bool Binary : {false, true})
    for (const auto& S : Spacings) {
      SCOPED_TRACE(std::string(S.Name) + (Binary ? ", binary" : ", text"));
      // A new sheet for every round, so that styles added in one round do not shift the numbers in
      // the next.
      TMVStyle Own;
      TMVStandaloneData File{&Own};
      TMVFOptions Options = File.GetMVFOptions();
      if (Binary)
        Options.Include(mvfoSaveBinary);
      File.SetMVFOptions(Options);
      // The count before adding is the number the new style gets. With n styles numbered 0 to n -
      // 1, the added one becomes n. Para below is found the other way round, as the count after
      // adding less one.
      const int32_t Base = Own.TextStyles().Count();
      Own.TextStyles().Add()->SetSize(30);
      Own.ParaStyles().Add()->SetFirstIndent(20);
      const int32_t Para = Own.ParaStyles().Count() - 1;
      TMVTableItemInfo& Table = AddTable(File, 2, 2);
      Table.SetCellHSpacing(S.CellSpacing);
      Table.SetCellVSpacing(S.CellSpacing);
      Table.SetBorderHSpacing(S.BorderSpacing);
      Table.SetBorderVSpacing(S.BorderSpacing);
      TMVTableCellData& Cell = *Table.TableRows->GetRow(1)->GetCell(1);
      Cell.Clear();
      Cell.AddTextNoTag("styled", Base, Para);
      const std::string Bytes = Save(File);

      // Starts with the default styles only, as Own did, so number Base is one past its last text
      // style until the file's style table is applied. That is what makes the cell's style number
      // a test of the order of loading.
      TMVStyle Fresh;
      TMVStandaloneData Copy{&Fresh};
      // The same options as the file was saved with, so that the second save can be compared byte
      // for byte.
      Copy.SetMVFOptions(Options);
      ASSERT_TRUE(Load(Copy, Bytes)) << mvx::FailureReason();
      EXPECT_EQ(Save(Copy), Bytes);
      TMVTableItemInfo* Read = TableAt(Copy, 0);
      ASSERT_NE(Read, nullptr);
      EXPECT_EQ(Read->CellHSpacing(), S.CellSpacing);
      EXPECT_EQ(Read->CellVSpacing(), S.CellSpacing);
      EXPECT_EQ(Read->BorderHSpacing(), S.BorderSpacing);
      EXPECT_EQ(Read->BorderVSpacing(), S.BorderSpacing);
      const TCustomMVItemInfo& Styled = *Read->TableRows->GetRow(1)->GetCell(1)->GetItem(0);
      EXPECT_EQ(Styled.StyleNo, Base);
      EXPECT_EQ(Styled.ParaNo, Para);

      // The target has a text style and a paragraph style of its own where the file has its
      // added ones.
      TMVStyle Other;
      // This style takes the number Base in the target. A pasted cell that kept its number
      // unchanged would therefore show size 9 instead of 30, and likewise an indent of 5 instead
      // of 20.
      Other.TextStyles().Add()->SetSize(9);
      Other.ParaStyles().Add()->SetFirstIndent(5);
      TMVStandaloneData Target{&Other};
      // Gives the target an item 0, so the paste at position 1 goes behind it and the table is
      // found as item 1.
      Target.AddTextNoTag("kept", 0, 0);
      TMVMemoryStream Stream;
      Stream.WriteString(Bytes);
      Stream.SetPosition(0);
      TColor Color = clNone;
      ASSERT_TRUE(mvx::InsertMVFFromStreamAt(Target, Stream, 1, false, nullptr, nullptr, Color));
      TMVTableItemInfo* Pasted = TableAt(Target, 1);
      ASSERT_NE(Pasted, nullptr);
      const TCustomMVItemInfo& Moved = *Pasted->TableRows->GetRow(1)->GetCell(1)->GetItem(0);
      // The styles are compared by what they contain, looked up through the pasted item's numbers,
      // because those numbers may rightly differ from the ones in the file.
      EXPECT_EQ(Other.TextStyles().Items(Moved.StyleNo)->Size(), 30);
      EXPECT_EQ(Other.ParaStyles().Items(Moved.ParaNo)->FirstIndent(), 20);
    }
}

// A style table after a table whose cell names a style it does not have fails the load, naming
// the cell's item, as a text record would.
TEST_F(NativeTables, ACellStyleALaterTableRemovesFailsTheLoad) {
  TMVStyle Own;
  TMVStandaloneData File{&Own};
  TMVTableItemInfo& Table = AddTable(File, 1, 1);
  Table.TableRows->GetRow(0)->GetCell(0)->Clear();
  Table.TableRows->GetRow(0)->GetCell(0)->AddTextNoTag("cell", 4, 0);
  // The table record alone, then a text style table of two styles.
  TMVFOptions Options = File.GetMVFOptions();
  // Without its own style tables the file says nothing of styles but the numbers its items use.
  // The only style table the loader meets is then the one appended below, after the table record.
  Options.Exclude(mvfoSaveTextStyles);
  Options.Exclude(mvfoSaveParaStyles);
  File.SetMVFOptions(Options);
  std::string Bytes = Save(File);
  TMVStyle Two;
  // Removes styles from the end until two are left, numbers 0 and 1, so that style 4 of the cell
  // lies outside the sheet.
  while (Two.TextStyles().Count() > 2)
    Two.TextStyles().Delete(Two.TextStyles().Count() - 1);
  // Hides the fixture's style sheet of the same name: from here on Sheet is a document, saved only
  // to obtain its style table records.
  TMVStandaloneData Sheet{&Two};
  Sheet.AddTextNoTag("x", 0, 0);
  const std::string Tables = Save(Sheet);
  // Cuts one record out of the saved text: from the line that begins the text style table up to,
  // but not including, the next "-9" line with a final 2. If the writer's header line changes, the
  // assertion below stops the test before a wrong piece is appended.
  const size_t At = Tables.find("-9 2 0 0 0 0 1\r\n");
  ASSERT_NE(At, std::string::npos);
  Bytes += Tables.substr(At, Tables.find("-9 2 0 0 0 0 2\r\n") - At);

  TMVStyle Fresh;
  TMVStandaloneData Target{&Fresh};
  // Clears any reason left by earlier work, so the text compared below can only come from this
  // load.
  mvx::ClearFailureReason();
  EXPECT_FALSE(Load(Target, Bytes));
  EXPECT_EQ(mvx::FailureReason(),
            "item 0 (TMVTextItemInfo) in item 0 (TMVTableItemInfo): text style 4 is not in the style sheet's 2 text "
            "styles: a style table after the item has fewer");
  EXPECT_EQ(Target.GetItemCount(), 0);
}

TEST_F(NativeTables, TableWithoutRowsWritesOneZero) {
  TMVTableItemInfo& Table = AddTable(Source, 1, 1);
  // AddTable is given a 1 x 1 grid and this empties it, columns included, so the save meets a
  // table with no cells at all.
  Table.TableRows->Reset(0, 0);
  ASSERT_TRUE(Load(Loaded, Save(Source)));
  ASSERT_NE(TableAt(Loaded, 0), nullptr);
  EXPECT_EQ(TableAt(Loaded, 0)->GetRowCount(), 0);
}

// --- Malformed records ----------------------------------------------------------------------------

// The component of a table record, field by field.
class TComponentBuilder {
public:
  // The writer works on FStream, which is declared before it and so already exists here. The
  // constructor writes the head of the component; the other calls add properties, and End closes
  // it. Calls are chained on a temporary, so End has to come in the same expression.
  TComponentBuilder() : FWriter(FStream) {
    FWriter.WriteSignature();
    FWriter.WriteStr("TMVTableSW");
    FWriter.WriteStr("");  // no component name
  }
  TWriter& W() { return FWriter; }
  // "C": the counts, then each cell's spans and a TD, empty but for the properties
  // FirstProperties writes into the first cell's.
  TComponentBuilder& Cells(int32_t Rows, int32_t Cols, const std::vector<std::pair<int32_t, int32_t>>& Spans,
                           const std::function<void(TWriter&)>& FirstProperties = {}) {
    // The counts are written as given and not compared with Spans. That is how the cases below
    // announce a grid that the cell list does not fill, or overfills.
    FWriter.WriteStr("C");
    FWriter.WriteInteger(Rows);
    FWriter.WriteInteger(Cols);
    FWriter.WriteListBegin();
    int32_t Written = 0;
    for (const auto& [ColSpan, RowSpan] : Spans) {
      FWriter.WriteInteger(ColSpan);
      FWriter.WriteInteger(RowSpan);
      FWriter.WriteStr("TD");
      FWriter.WriteStr("");
      // An empty function is tested first and so is not called, which would throw. Otherwise the
      // counter lets only the first cell through: it is 0 for the first, 1 for the second and so
      // on.
      if (FirstProperties && Written++ == 0)
        FirstProperties(FWriter);
      FWriter.WriteListEnd();  // properties
      FWriter.WriteListEnd();  // children
    }
    FWriter.WriteListEnd();
    return *this;
  }
  TComponentBuilder& Integer(const std::string& Name, int32_t Value) {
    FWriter.WriteStr(Name);
    FWriter.WriteInteger(Value);
    return *this;
  }
  // The length of the list is up to the caller and may disagree with the table's row count: three
  // values for two rows is one of the refused cases.
  TComponentBuilder& IntegerList(const std::string& Name, const std::vector<int32_t>& Values) {
    FWriter.WriteStr(Name);
    FWriter.WriteListBegin();
    for (int32_t V : Values)
      FWriter.WriteInteger(V);
    FWriter.WriteListEnd();
    return *this;
  }
  TComponentBuilder& BooleanList(const std::string& Name, int32_t Count) {
    FWriter.WriteStr(Name);
    FWriter.WriteListBegin();
    for (int32_t I = 0; I < Count; ++I)
      FWriter.WriteBoolean(true);
    FWriter.WriteListEnd();
    return *this;
  }
  // T.BackgroundImg: a picture of class ClassName with some bytes.
  TComponentBuilder& Background(const std::string& ClassName) {
    // The block holds two parts, each with its length in front as a 32-bit little-endian number:
    // the class name, then the picture data. For "TMVTableSW" the first length is 10.
    TMemoryStream Block;
    Block.WriteUInt32LE(uint32_t(ClassName.size()));
    Block.WriteString(ClassName);
    // Must match the number of bytes in the next literal. That literal must also stay free of zero
    // bytes, since the conversion from a C string would end there.
    Block.WriteUInt32LE(4);
    Block.WriteString("BM\x01\x02");
    FWriter.WriteStr("T.BackgroundImg");
    FWriter.WriteBinary(Block.Bytes());
    return *this;
  }
  // Closes the two lists that the constructor left open. It belongs last and once: anything
  // written after it would lie outside the component.
  std::string End() {
    FWriter.WriteListEnd();  // properties
    FWriter.WriteListEnd();  // children
    return FStream.Bytes();
  }

private:
  // The order of these two members matters, as the writer is constructed from the stream.
  TMemoryStream FStream;
  TWriter FWriter;
};

// A document of one table record holding Component as a binary block.
std::string TableRecord(const std::string& Component) {
  TMVMemoryStream Stream;
  mvx::MVFWriteStringLine(Stream, Format("%d %d %d", {mvsVersionInfo, mvfVersionMajor, mvfVersionMinor}));
  // The fifth number, 2, is the binary stream mode that the first test expects in a saved header,
  // and it goes with the binary block written below. A text component would need a 0 here.
  mvx::MVFWriteStringLine(Stream, "-60 3 0 0 2 0 ");
  mvx::MVFWriteStringLine(Stream, "");
  mvx::MVFWriteStringLine(Stream, "1");
  mvx::MVFWriteBinaryBlock(Stream, Component);
  return Stream.Bytes();
}

using TCellSpans = std::vector<std::pair<int32_t, int32_t>>;
// The spans of a 2 x 2 grid with nothing merged, each pair being column span, then row span.
const TCellSpans FourCells = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};

struct TBadTable {
  const char* What;
  const char* Message;  // of the reader's EReadError; null: any
  // Called twice for each case, once for the whole document and once for the reader alone, and
  // builds a new component each time.
  std::function<std::string()> Component;
};

// Each entry departs from the sound 2 x 2 record in one respect. In the covered-slot case, (0, 1)
// is two rows high and so takes (1, 1); the next cell, at (1, 0), is two columns wide and runs
// into it. The million-by-million grid has 10^12 slots, more than 32 bits can count. The
// 100000-row table is fully covered by its one cell and still refused, for its row count. The last
// entry replaces the first four bytes, the signature.
const TBadTable BadTables[] = {
    {"a negative row count", "Invalid table size", [] { return TComponentBuilder().Cells(-1, 2, {}).End(); }},
    {"no columns", "Invalid table size", [] { return TComponentBuilder().Cells(1, 0, {}).End(); }},
    {"a grid far beyond the bytes", "Invalid table size",
     [] { return TComponentBuilder().Cells(1000000, 1000000, FourCells).End(); }},
    {"more rows than bytes", "Invalid table size",
     [] { return TComponentBuilder().Cells(100000, 1, {{1, 100000}}).End(); }},
    {"a column span of 0", "Invalid cell span",
     [] { return TComponentBuilder().Cells(2, 2, {{0, 1}, {1, 1}, {1, 1}, {1, 1}}).End(); }},
    {"a negative row span", "Invalid cell span",
     [] { return TComponentBuilder().Cells(2, 2, {{1, -1}, {1, 1}, {1, 1}, {1, 1}}).End(); }},
    {"a span over a covered slot", "Invalid cell span",
     [] { return TComponentBuilder().Cells(2, 2, {{1, 1}, {1, 2}, {2, 1}}).End(); }},
    {"a cell list ending early", "Wrong end of cells list",
     [] { return TComponentBuilder().Cells(2, 2, {{1, 1}, {1, 1}, {1, 1}}).End(); }},
    {"a cell list running long", "Wrong end of cells list",
     [] { return TComponentBuilder().Cells(2, 2, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}).End(); }},
    {"a row alignment beyond the enumeration", "Invalid row alignment",
     [] { return TComponentBuilder().Cells(2, 2, FourCells).IntegerList("RowVAlign", {0, 7}).End(); }},
    {"a negative row alignment", "Invalid row alignment",
     [] { return TComponentBuilder().Cells(2, 2, FourCells).IntegerList("RowVAlign", {-1, 0}).End(); }},
    {"more row alignments than rows", "Invalid row list",
     [] { return TComponentBuilder().Cells(2, 2, FourCells).IntegerList("RowVAlign", {0, 1, 2}).End(); }},
    {"more page-break marks than rows", "Invalid row list",
     [] { return TComponentBuilder().Cells(2, 2, FourCells).BooleanList("RowPageBreakBefore", 3).End(); }},
    {"a background of a class that is not a picture", "Class TMVTableSW not found",
     [] { return TComponentBuilder().Background("TMVTableSW").Cells(2, 2, FourCells).End(); }},
    {"a background of an unknown class", "Class TNoSuchPicture not found",
     [] { return TComponentBuilder().Background("TNoSuchPicture").Cells(2, 2, FourCells).End(); }},
    {"a damaged cell document", "Invalid cell document",
     [] {
       return TComponentBuilder()
           .Cells(2, 2, FourCells,
                  [](TWriter& W) {
                    // The header announces two lines and only one follows, so the cell's own
                    // document ends too soon.
                    const std::string Damaged = "0 2 0 0 0 0 \r\none of two lines\r\n";
                    TMemoryStream Block;
                    // The length in front is right, so the enclosing block reads well and the
                    // error can come only from the document inside it.
                    Block.WriteUInt32LE(uint32_t(Damaged.size()));
                    Block.WriteString(Damaged);
                    W.WriteStr("C.Data");
                    W.WriteBinary(Block.Bytes());
                  })
           .End();
     }},
    {"a cell best height past any height", "Invalid table length",
     [] {
       return TComponentBuilder()
           .Cells(2, 2, FourCells,
                  [](TWriter& W) {
                    W.WriteStr("C.BestHeight");
                    W.WriteInteger(INT32_MAX);
                  })
           .End();
     }},
    {"a table best width past any width", "Invalid table length",
     [] { return TComponentBuilder().Integer("T.BestWidth", INT32_MAX).Cells(2, 2, FourCells).End(); }},
    {"a cell spacing past any width", "Invalid table length",
     [] { return TComponentBuilder().Integer("T.CellHSpacing", INT32_MAX).Cells(2, 2, FourCells).End(); }},
    {"a negative border width", "Invalid table length",
     [] { return TComponentBuilder().Integer("T.BorderWidth", -1).Cells(2, 2, FourCells).End(); }},
    {"a negative cell padding", "Invalid table length",
     [] { return TComponentBuilder().Integer("T.CellHPadding", -1).Cells(2, 2, FourCells).End(); }},
    {"a cell spacing beyond any overlap", "Invalid table length",
     [] {
       // One past the lowest spacing that the round-trip test above loads successfully, so the two
       // tests together fix the limit from both sides.
       return TComponentBuilder().Integer("T.CellVSpacing", -mvx::MaxTableLength - 1).Cells(2, 2, FourCells).End();
     }},
    {"a border spacing beyond any overlap", "Invalid table length",
     [] { return TComponentBuilder().Integer("T.BorderHSpacing", INT32_MIN).Cells(2, 2, FourCells).End(); }},
    {"a truncated component", nullptr,
     [] {
       // Dropping bytes from the end removes at least the closing marks End wrote, so the reader
       // runs out of input. With no message given, only the kind of exception is checked.
       const std::string Whole = TComponentBuilder().Cells(2, 2, FourCells).End();
       return Whole.substr(0, Whole.size() - 9);
     }},
    {"no signature", "Invalid stream format",
     [] { return std::string("TPF1") + TComponentBuilder().Cells(2, 2, FourCells).End().substr(4); }},
};

// First shows that the builder's unbroken record loads, so that a refusal further down is due to
// the one thing its case breaks. Each case then runs twice: through a document load, which must
// fail and leave the document alone, and straight through the table reader, to see which exception
// it raises.
TEST_F(NativeTables, MalformedTableRecordsAreRefusedAndTheDocumentStays) {
  // The well-formed record the cases break.
  ASSERT_TRUE(Load(Loaded, TableRecord(TComponentBuilder().Cells(2, 2, FourCells).End()))) << mvx::FailureReason();
  ASSERT_NE(TableAt(Loaded, 0), nullptr);
  EXPECT_EQ(TableAt(Loaded, 0)->GetColCount(), 2);
  // More slots than bytes are sound when a merged cell covers them.
  TMVStandaloneData Merged{&Sheet};
  // One cell of 12 x 12 covers 144 slots, so a limit of one slot per byte would turn away a valid
  // table.
  ASSERT_TRUE(Load(Merged, TableRecord(TComponentBuilder().Cells(12, 12, {{12, 12}}).End())));
  ASSERT_NE(TableAt(Merged, 0), nullptr);
  EXPECT_EQ(TableAt(Merged, 0)->TableRows->GetRow(0)->GetCell(0)->RowSpan, 12);

  for (const TBadTable& Case : BadTables) {
    SCOPED_TRACE(Case.What);
    TMVStandaloneData Target{&Sheet};
    // Existing content that the failed load must leave as it is: still one item, with the same
    // text.
    Target.AddTextNoTag("kept", 0, 0);
    EXPECT_FALSE(Load(Target, TableRecord(Case.Component())));
    ASSERT_EQ(Target.GetItemCount(), 1);
    EXPECT_EQ(Target.GetItemTextRaw(0), "kept");

    // The table reader itself fails with the reader's error, never another exception.
    TMVTableItemInfo Table(1, 1, &Target);
    TMVMemoryStream Component;
    Component.WriteString(Case.Component());
    Component.SetPosition(0);
    TMVTableStreamSaveInfo Info(Table);
    // Only EReadError is caught. Another kind of exception leaves the test body, and gtest reports
    // that as a failure.
    try {
      mvx::ReadTableComponent(Table, Component, Info);
      ADD_FAILURE() << "read without complaint";
    } catch (const EReadError& E) {
      if (Case.Message != nullptr)
        EXPECT_EQ(E.Message(), Case.Message);
    }
    // The reader has to detach its operation record when it fails too. Info is a local of this
    // loop, so a pointer left in the table would dangle, and the table would still count as busy.
    EXPECT_EQ(Table.SaveInfo, nullptr);
    // Whatever was read, every slot of the grid left behind has its cell.
    for (int32_t R = 0; R < Table.GetRowCount(); ++R)
      for (int32_t C = 0; C < Table.GetColCount(); ++C) {
        // GetMainCell is used and not GetCell, because a covered slot rightly gives null from
        // GetCell. What must exist is a cell that owns the slot, even in a half-read table.
        int32_t MainRow = -1, MainCol = -1;
        EXPECT_NE(Table.TableRows->GetMainCell(R, C, MainRow, MainCol), nullptr) << R << ", " << C;
      }
  }
}

// Both rows carry a page-break mark, yet none counts, since a heading of INT32_MAX rows takes in
// the whole table of two. With a count this large, a sum such as count + 1 would overflow int32_t.
TEST_F(NativeTables, HeadingRowsBeyondTheTableCoverEveryRow) {
  const std::string Component = TComponentBuilder()
                                    .Integer("T.HeadingRowCount", INT32_MAX)
                                    .Cells(2, 2, FourCells)
                                    .BooleanList("RowPageBreakBefore", 2)
                                    .End();
  ASSERT_TRUE(Load(Loaded, TableRecord(Component))) << mvx::FailureReason();
  ASSERT_NE(TableAt(Loaded, 0), nullptr);
  EXPECT_FALSE(TableAt(Loaded, 0)->HasPageBreakInRows(-1, -1)) << "no body row follows the heading rows";
}

// --- Rows and selections on their own --------------------------------------------------------------

TEST_F(NativeTables, RowsStreamCutsSpansToTheRowsWritten) {
  TMVTableItemInfo& Table = AddTable(Source, 4, 2);
  for (int32_t R = 0; R < 4; ++R)
    SetText(*Table.TableRows->GetRow(R)->GetCell(1), "row " + std::to_string(R));
  Table.TableRows->DoMerge(0, 0, 1, 3, false, nullptr);  // column 0, rows 0..2
  Table.TableRows->GetRow(2)->VAlign = mvcBottom;
  TMVMemoryStream Stream;
  // The last two arguments are the first row and the number of rows, so rows 1 and 2 are written
  // and become rows 0 and 1 of the copy. The merged cell covers rows 0 to 2; of these, two are
  // written, hence the row span of 2 below.
  mvx::SaveRowsToStream(Table, Stream, 1, 2);

  TMVTableItemInfo& Copy = AddTable(Loaded, 1, 1);
  Stream.SetPosition(0);
  mvx::LoadRowsFromStream(Copy, Stream);
  ASSERT_EQ(Copy.GetRowCount(), 2);
  ASSERT_EQ(Copy.GetColCount(), 2);
  // The merged cell starting above the rows is written in the first of them, two rows high.
  ASSERT_NE(Copy.TableRows->GetRow(0)->GetCell(0), nullptr);
  EXPECT_EQ(Copy.TableRows->GetRow(0)->GetCell(0)->RowSpan, 2);
  EXPECT_EQ(Text(*Copy.TableRows->GetRow(1)->GetCell(1)), "row 2");
  EXPECT_EQ(Copy.TableRows->GetRow(1)->VAlign, mvcBottom);

  // Rows beyond the table are not announced: the stream still reads back.
  TMVMemoryStream Beyond;
  // Asks for rows 3 to 7 of a table whose last row is 3, so one row is written. Loading it into
  // the same Copy also shows that the two rows read before are replaced.
  mvx::SaveRowsToStream(Table, Beyond, 3, 5);
  Beyond.SetPosition(0);
  mvx::LoadRowsFromStream(Copy, Beyond);
  ASSERT_EQ(Copy.GetRowCount(), 1);
  EXPECT_EQ(Text(*Copy.TableRows->GetRow(0)->GetCell(1)), "row 3");

  // One stream operation at a time on a table.
  TMVTableStreamSaveInfo Busy(Table);
  // Puts the table by hand into the state it has while a stream operation is running, so that the
  // save below must be refused.
  Table.SaveInfo = &Busy;
  TMVMemoryStream Other;
  EXPECT_THROW(mvx::SaveRowsToStream(Table, Other, 0, 1), EMarrowViewError);
  // Busy ends with this function while the table lives on in the fixture's document, so the
  // pointer has to be taken back first.
  Table.SaveInfo = nullptr;
}

TEST_F(NativeTables, SelectionOfTheMiddleCellWritesOneCell) {
  TMVTableItemInfo& Table = AddTable(Source, 3, 3);
  SetText(*Table.TableRows->GetRow(1)->GetCell(1), "middle");
  Table.SelStartRow = 1;
  Table.SelStartCol = 1;
  // Setting the start cell is not enough: this bit marks the table as having cells selected. The
  // offsets are left alone, so the selection is the start cell by itself.
  Table.TableState |= mvtsMultiCellSel;
  TMVMemoryStream Record;
  // Writes item 0 of Source, the table, limited to its selected cells. The cell at (1, 1) of the 3
  // x 3 grid thus becomes (0, 0) of a 1 x 1 table.
  mvx::WriteTable(Record, Source, 0, true, nullptr, false);
  ASSERT_TRUE(Load(Loaded, Record.Bytes()));
  TMVTableItemInfo* Copy = TableAt(Loaded, 0);
  ASSERT_NE(Copy, nullptr);
  ASSERT_EQ(Copy->GetRowCount(), 1);
  ASSERT_EQ(Copy->GetColCount(), 1);
  EXPECT_EQ(Text(*Copy->TableRows->GetRow(0)->GetCell(0)), "middle");
}

TEST_F(NativeTables, SavingTheSelectionLeavesOutTheContentOfCellsOutsideIt) {
  TMVTableItemInfo& Table = AddTable(Source, 2, 2);
  for (int32_t R = 0; R < 2; ++R)
    for (int32_t C = 0; C < 2; ++C) {
      SetText(*Table.TableRows->GetRow(R)->GetCell(C), std::to_string(R) + std::to_string(C));
      Table.TableRows->GetRow(R)->GetCell(C)->SetBackgroundImage(Picture(clBlue).get());
    }
  // The selection runs from (1, 0) one column to the right, that is, over (1, 0) and (1, 1). Row 0
  // lies outside it.
  Table.SelStartRow = 1;
  Table.SelStartCol = 0;
  Table.SelColOffs = 1;
  Table.TableState |= mvtsMultiCellSel;
  // The whole grid written, only row 1 selected.
  TMVTableStreamSaveInfo Info(Table);
  // Unlike the previous test, the grid keeps its size here: cells outside the selection are
  // written, but without text or background.
  Info.SaveSelectionOnly = true;
  TMVMemoryStream Stream;
  mvx::WriteTableComponent(Table, Stream, Info);
  TMVTableItemInfo& Copy = AddTable(Loaded, 1, 1);
  Stream.SetPosition(0);
  mvx::LoadRowsFromStream(Copy, Stream);
  ASSERT_EQ(Copy.GetRowCount(), 2);
  for (int32_t R = 0; R < 2; ++R)
    for (int32_t C = 0; C < 2; ++C) {
      SCOPED_TRACE(std::to_string(R) + std::to_string(C));
      const TMVTableCellData& Cell = *Copy.TableRows->GetRow(R)->GetCell(C);
      // Only row 1 keeps its texts, "10" and "11". Row 0 must give an empty string, and by the
      // next check no picture either.
      EXPECT_EQ(Text(Cell), R == 1 ? std::to_string(R) + std::to_string(C) : "");
      EXPECT_EQ(Cell.BackgroundImage() != nullptr, R == 1);
    }
  EXPECT_FALSE(Table.TableRows->GetRow(0)->GetCell(0)->NoStore) << "the mark lasts the write only";
}

// Saving the selection: a selection that is the table alone, with cells selected inside it,
// writes a table of just those cells; the table among other items, or with no cells selected,
// is written whole.
TEST_F(NativeTables, TheSelectedCellsOfATableAreWrittenAsATableOfTheirOwn) {
  Source.AddTextNoTag("before", 0, 0);
  TMVTableItemInfo& Table = AddTable(Source, 3, 3);
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 3; ++C)
      SetText(*Table.TableRows->GetRow(R)->GetCell(C), std::to_string(R) + std::to_string(C));
  Source.AddTextNoTag("after", 0, 0);
  const std::string Whole = "00 01 02/10 11 12/20 21 22";
  // The first two numbers of Selection are the items it starts and ends in, the other two the
  // offsets within them, so {1, 1, 1, 0} is the table selected from its end to its start. Grid may
  // point into Whole, which was declared earlier and is not changed while the cases run.
  struct {
    const char* Name;
    int32_t SelStartRow, SelStartCol;  // the rectangle from there, 2 x 2; -1: no cells selected
    TMVStoreRange Selection;
    const char* Grid;  // rows separated by "/"
  } const Cases[] = {
      {"2 x 2 cells", 1, 0, {1, 1, 0, 1}, "10 11/20 21"},
      {"the same selected backwards", 1, 0, {1, 1, 1, 0}, "10 11/20 21"},
      {"no cells selected", -1, -1, {1, 1, 0, 1}, Whole.c_str()},
      {"the table with the text before it", 1, 0, {0, 1, 1, 1}, Whole.c_str()},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Table.SelStartRow = C.SelStartRow;
    Table.SelStartCol = C.SelStartCol;
    // An offset of 1 each way makes the rectangle 2 x 2: from (1, 0) it reaches (2, 1) and gives
    // "10 11/20 21". The table is shared by all cases, so offsets and the selection bit are set
    // anew each time and the bit is cleared explicitly where no cells are selected.
    Table.SelColOffs = Table.SelRowOffs = C.SelStartRow < 0 ? 0 : 1;
    if (C.SelStartRow < 0)
      Table.TableState &= uint16_t(~mvtsMultiCellSel);
    else
      Table.TableState |= mvtsMultiCellSel;
    TMVMemoryStream Stream;
    ASSERT_TRUE(mvx::SaveMVFSelection(Source, Stream, C.Selection, clNone, nullptr));
    // Loaded is reused from case to case, and the load has to replace what it held. Otherwise the
    // search below would find the table of an earlier case.
    ASSERT_TRUE(Load(Loaded, Stream.Bytes()));
    // The position of the table depends on the case, as the last one also writes the text in front
    // of it, so the first table found is taken.
    TMVTableItemInfo* Copy = nullptr;
    for (int32_t I = 0; I < Loaded.GetItemCount() && Copy == nullptr; ++I)
      Copy = TableAt(Loaded, I);
    ASSERT_NE(Copy, nullptr);
    std::string Grid;
    // Builds the same form as Whole: a space before each cell but the first of a row, "/" before
    // each row but the first. There are no merged cells here, so no slot gives null.
    for (int32_t R = 0; R < Copy->GetRowCount(); ++R)
      for (int32_t Col = 0; Col < Copy->GetColCount(); ++Col)
        Grid += (Col > 0 ? " " : R > 0 ? "/" : "") + Text(*Copy->TableRows->GetRow(R)->GetCell(Col));
    EXPECT_EQ(Grid, C.Grid);
  }
}

}  // namespace

// A merged cell is written once, and its covered slots are passed over without a search each
// (which would cost the cell's area per slot: minutes for this one).
TEST_F(NativeTables, ALargeMergedCellIsWrittenInLinearTime) {
  // The table has one column more than the merged cell is wide: 300 x 301 slots, of which the cell
  // takes 90,000. Searching its area for every covered slot would take up to about 8.1 billion
  // steps.
  const int32_t Size = 300;
  TMVTableItemInfo& Table = AddTable(Source, Size, Size + 1);
  Table.TableRows->DoMerge(0, 0, Size, Size, false, nullptr);
  // Set after the merge, so that anything the cell took over is cleared and its text is just
  // "merged".
  SetText(*Table.TableRows->GetRow(0)->GetCell(0), "merged");
  const auto Start = std::chrono::steady_clock::now();
  const std::string Bytes = Save(Source);
  // The time is taken before the load, so only the save counts. The limit is wide enough for a
  // slow machine and still far below the minutes that a search for each slot would need.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));
  ASSERT_TRUE(Load(Loaded, Bytes)) << mvx::FailureReason();
  TMVTableItemInfo* Copy = TableAt(Loaded, 0);
  ASSERT_NE(Copy, nullptr);
  ASSERT_NE(Copy->TableRows->GetRow(0)->GetCell(0), nullptr);
  EXPECT_EQ(Copy->TableRows->GetRow(0)->GetCell(0)->RowSpan, Size);
  EXPECT_EQ(Copy->TableRows->GetRow(0)->GetCell(0)->ColSpan, Size);
  EXPECT_EQ(Text(*Copy->TableRows->GetRow(0)->GetCell(0)), "merged");
  // The bottom cell of the column outside the merge must still be there, which shows that the
  // reader skipped the covered slots and put the remaining cells in the right places.
  EXPECT_NE(Copy->TableRows->GetRow(Size - 1)->GetCell(Size), nullptr);
}
