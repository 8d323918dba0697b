// The selection written in the native format and read back by a native insert gives exactly the
// selected content: inside one item, across paragraphs, over a picture and inside a table cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/edit/FixedAreaEditData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "tests/support/LayoutFixture.h"

namespace {

// An editable document that keeps native-format options of its own, as a viewer does (a
// document without a control has none): picture data and the text styles are written.
class TOptionsEditData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  TMVFOptions GetMVFOptions() const override { return Options; }
  void SetMVFOptions(TMVFOptions Value) override { Options = Value; }
  TMVFOptions Options = TMVFOptions{mvfoSavePicturesBody, mvfoSaveTextStyles};
};

using TDocument = mvx::test::TFixedFontDocument<TOptionsEditData>;

// Each item: "/" when it starts a paragraph, " " when it goes on in the line, then its text or
// "[class]" for a non-text item.
std::string Listing(const TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    Out += Item.StartsParagraph() ? "/" : " ";
    Out += Item.StyleNo >= 0 ? Data.GetItemTextRaw(I) : "[" + Item.ClassName() + "]";
  }
  return Out;
}

// What a paste of the written selection into an empty document of the same sheet holds; the
// bytes written are counted in Written.
std::string PastedSelection(TCustomMVData& Source, const TMVStoreRange& Selection, size_t& Written, bool& Saved) {
  TMVMemoryStream Stream;
  Saved = mvx::SaveMVFSelection(Source, Stream, Selection, clNone, nullptr);
  Written = Stream.Bytes().size();
  if (!Saved || Written == 0) return "";
  Stream.SetPosition(0);
  TDocument Target;
  TColor Color = clNone;
  EXPECT_TRUE(mvx::InsertMVFFromStreamAt(Target.Doc, Stream, 0, false, nullptr, nullptr, Color));
  return Listing(Target.Doc);
}

class NativeSelection : public ::testing::Test {
protected:
  void SetUp() override {
    mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
  }
  void TearDown() override { mvx::SetMVFGraphicFactory(nullptr); }
};

TEST_F(NativeSelection, LoadsBackToTheSelectedContent) {
  TDocument D;
  D.Doc.AddTextNoTag("one two", 0, 0);                                      // 0
  D.Doc.AddTextNoTag("three", 0, -1);                                       // 1
  D.Doc.AddTextNoTag("four", 0, 0);                                         // 2
  mvx::test::AddPictureItem(D.Doc, std::make_unique<TBitmap>(4, 3), -1);   // 3
  D.Doc.AddTextNoTag("five", 0, -1);                                        // 4
  D.Doc.AddTextNoTag("six", 0, 0);                                          // 5
  ASSERT_EQ(Listing(D.Doc), "/one two three/four [TMVGraphicItemInfo] five/six");

  struct {
    const char* Name;
    TMVStoreRange Selection;  // StartNo, EndNo, StartOffs, EndOffs
    const char* Pasted;       // "" with nothing written
  } const Cases[] = {
      {"a word inside one item", {0, 0, 5, 8}, "/two"},
      {"the same word selected backwards", {0, 0, 8, 5}, "/two"},
      {"a whole item", {1, 1, 1, 6}, "/three"},
      {"across a paragraph end", {1, 2, 3, 3}, "/ree/fo"},
      {"across paragraphs, backwards", {2, 1, 3, 3}, "/ree/fo"},
      {"over a picture", {2, 4, 3, 3}, "/ur [TMVGraphicItemInfo] fi"},
      {"the picture alone", {3, 3, 0, 1}, "/[TMVGraphicItemInfo]"},
      {"from the picture to the document end", {3, 5, 0, 4}, "/[TMVGraphicItemInfo] five/six"},
      {"the caret: nothing", {0, 0, 4, 4}, ""},
      {"an item's end and the next item's start in its line: nothing", {0, 1, 8, 1}, ""},
      {"no selection: nothing", {-1, -1, 0, 0}, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    size_t Written = 0;
    bool Saved = false;
    EXPECT_EQ(PastedSelection(D.Doc, C.Selection, Written, Saved), C.Pasted);
    EXPECT_TRUE(Saved);
    EXPECT_EQ(Written == 0, std::string(C.Pasted).empty());
  }
}

TEST_F(NativeSelection, EndsOutsideTheDocumentFailWithNothingWritten) {
  TDocument D;
  D.Doc.AddTextNoTag("abc", 0, 0);
  for (const TMVStoreRange& Selection : {TMVStoreRange{0, 1, 1, 1}, TMVStoreRange{0, 0, 1, 9}}) {
    size_t Written = 0;
    bool Saved = true;
    PastedSelection(D.Doc, Selection, Written, Saved);
    EXPECT_FALSE(Saved);
    EXPECT_EQ(Written, 0u);
  }
}

// A selection inside a cell is written from the cell's document, its text styles with it: the
// larger style of the cell's first paragraph is found again in a target sheet that has it at
// another number.
TEST_F(NativeSelection, InsideATableCell) {
  TDocument D;
  const int32_t Large = mvx::test::AddTextStyle(D.Sheet);
  D.Sheet.TextStyles().Items(Large)->SetSize(12);
  D.Doc.AddTextNoTag("before", 0, 0);
  D.Doc.AddItem("", std::make_unique<TMVTableItemInfo>(1, 2, &D.Doc));
  TMVTableCellData& Cell = *dynamic_cast<TMVTableItemInfo&>(*D.Doc.GetItem(1)).GetCell(0, 1);
  Cell.Clear();
  Cell.AddTextNoTag("alpha", Large, 0);
  Cell.AddTextNoTag("beta", 0, 0);

  TMVMemoryStream Stream;
  ASSERT_TRUE(mvx::SaveMVFSelection(Cell, Stream, TMVStoreRange{1, 0, 3, 3}, clNone, nullptr));
  Stream.SetPosition(0);
  TDocument Target;
  Target.Doc.AddTextNoTag("x", 0, 0);
  mvx::test::AddTextStyle(Target.Sheet);
  Target.Sheet.TextStyles().Items(1)->SetSize(10);
  const int32_t TargetLarge = mvx::test::AddTextStyle(Target.Sheet);
  Target.Sheet.TextStyles().Items(TargetLarge)->SetSize(12);
  TColor Color = clNone;
  ASSERT_TRUE(mvx::InsertMVFFromStreamAt(Target.Doc, Stream, 1, false, nullptr, nullptr, Color));
  EXPECT_EQ(Listing(Target.Doc), "/x pha/be");  // a selection from inside a paragraph goes on in the line
  ASSERT_EQ(Target.Doc.GetItemCount(), 3);
  EXPECT_EQ(Target.Doc.GetItem(1)->StyleNo, TargetLarge);
  EXPECT_EQ(Target.Doc.GetItem(2)->StyleNo, 0);
}

}  // namespace
