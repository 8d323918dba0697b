/*
 * Exercises the item type registry, the item classes and the document container by building small
 * documents and reading the results back. Error cases go through ErrorOf, which turns an engine
 * exception into its message for comparison. Document tests use Texts and Options to compare a
 * whole item list at once. Later tests cover the checkpoint chain, which has to stay in step with
 * the items through adding, deleting and moving, and finally a document nested in a table cell.
 */
#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"

namespace mvx::test {
namespace {

// Returns the message of an engine exception. Exceptions of other types are not caught here and
// reach the test framework, so a wrong exception type cannot pass as the expected error.
template <class F>
std::string ErrorOf(F&& Call) {
  try {
    Call();
  } catch (const EMarrowViewError& E) {
    return E.Message();
  }
  return "";
}

// The registry is shared by the whole test program. Starting from an empty one makes the exact
// counts below hold, and resetting afterwards keeps a registered table class from reaching later
// tests.
class ItemRegistryTest : public ::testing::Test {
protected:
  void SetUp() override { ResetItemTypeRegistry(); }
  void TearDown() override { ResetItemTypeRegistry(); }
};

TEST_F(ItemRegistryTest, ReservedAndTakenStyleNumbersCannotBeRegistered) {
  RegisterMVItemType(mvsTable, TTestTableItem::ClassInfo);
  RegisterMVItemType(mvsTable, TTestTableItem::ClassInfo);  // same class again: accepted
  EXPECT_EQ(ItemTypeRegistryCount(), 1);
  // mvsTable is refused because another class holds it by now. The other numbers are refused
  // although nothing registered them here.
  for (const int32_t StyleNo : {mvsTable, mvsComponent, mvsHotPicture, mvsListMarker, mvsTab, 0, 5}) {
    SCOPED_TRACE(StyleNo);
    EXPECT_EQ(ErrorOf([&] { RegisterMVItemType(StyleNo, TMVTextItemInfo::ClassInfo); }), SMVItemTypeRegistered);
  }
  // The refused registrations left no entries behind.
  EXPECT_EQ(ItemTypeRegistryCount(), 1);
}

TEST_F(ItemRegistryTest, FactoryMakesBuiltInAndRegisteredKinds) {
  RegisterMVItemType(mvsTable, TTestTableItem::ClassInfo);
  const std::pair<int32_t, const TMVItemClass*> Cases[] = {
      {0, &TMVTextItemInfo::ClassInfo},          {7, &TMVTextItemInfo::ClassInfo},
      {mvsDefStyle, &TMVTextItemInfo::ClassInfo}, {mvsBreak, &TMVBreakItemInfo::ClassInfo},
      {mvsPicture, &TMVGraphicItemInfo::ClassInfo}, {mvsHotPicture, &TMVHotGraphicItemInfo::ClassInfo},
      {mvsTab, &TMVTabItemInfo::ClassInfo},      {mvsTable, &TTestTableItem::ClassInfo},
      {mvsCheckpoint, nullptr},                  {mvsDocProperty, nullptr},
      {-77, nullptr},                            {mvsListMarker, nullptr},  // no marker class yet
  };
  // Class descriptions are compared by address, as each class refers to one static ClassInfo. A
  // null class in the table means that the factory must make no item for that number.
  for (const auto& [StyleNo, Class] : Cases) {
    SCOPED_TRACE(StyleNo);
    const auto Item = CreateMVItemByStyleNo(StyleNo, nullptr);
    if (Class == nullptr) {
      EXPECT_EQ(Item, nullptr);
      continue;
    }
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(&Item->ItemClass(), Class);
    // The number asked for is kept, so style 7 gives a text item with style 7, not just some text
    // item.
    EXPECT_EQ(Item->StyleNo, StyleNo);
  }
}

TEST_F(ItemRegistryTest, ExtraPropertyLines) {
  TMVGraphicItemInfo Picture(nullptr);
  // The value starts after the first equals sign, so later ones belong to the hint.
  ReadMVFExtraProperty(Picture, "hint=a=b");
  // Trailing characters make the number invalid, and the width stays 0.
  ReadMVFExtraProperty(Picture, "width=12x");
  ReadMVFExtraProperty(Picture, "height=-7");
  ReadMVFExtraProperty(Picture, "spacing=-3");
  // A line without an equals sign and one with an unknown name are passed over without an error.
  ReadMVFExtraProperty(Picture, "no equals sign");
  ReadMVFExtraProperty(Picture, "unknown=5");
  ReadMVFExtraProperty(Picture, "transparent=1");  // not a bitmap: refused
  EXPECT_EQ(Picture.Hint, "a=b");
  EXPECT_EQ(Picture.ImageWidth, 0);
  EXPECT_EQ(Picture.ImageHeight, -7);
  // Spacing starts at 1, so 0 shows that -3 was limited to 0 and not ignored. The height has no
  // such limit and keeps -7.
  EXPECT_EQ(Picture.Spacing, 0);
  int32_t Value = 0;
  EXPECT_FALSE(Picture.GetExtraIntProperty(mvepTransparent, Value));
  // Property names are matched with case, in lower case.
  EXPECT_EQ(GetIntExtraPropId("WIDTH"), mvepUnknown);
  EXPECT_EQ(GetIntExtraPropId("ainterval"), mvepAnimationInterval);
}

// A page break can stand together with a line break but not with continuing the previous line, so
// setting either of those two clears the other.
TEST(ItemOptions, SetterRules) {
  TMVTextItemInfo Text(nullptr);
  Text.SetPageBreakFlag(true);
  Text.SetNewLineFlag(true);
  EXPECT_EQ(Text.ItemOptions, mvioPageBreakBefore | mvioBR);  // a line break keeps the page break
  Text.SetSameLineFlag(true);
  EXPECT_EQ(Text.ItemOptions, mvioSameAsPrev);
  Text.SetPageBreakFlag(true);
  EXPECT_EQ(Text.ItemOptions, mvioPageBreakBefore);
  TMVBreakItemInfo Line(nullptr);
  Line.SetNewLineFlag(true);
  // A horizontal line is a full-line item, so the line break flag is not stored for it.
  EXPECT_EQ(Line.ItemOptions, 0);
}

TEST(ItemCopy, PictureAndTagsAreNotShared) {
  TTestRootData Doc;
  Doc.Options.Include(mvoTagsArePChars);
  TMVGraphicItemInfo Source(&Doc, std::make_unique<TFakeGraphic>("TBitmap", 30, 40), mvvaMiddle);
  Source.Tag = std::string("tag");
  Source.AltText = "alt";
  Source.ImageHeight = 50;
  // The document takes ownership of the clone, while Source stays with the test. That lets the end
  // of the test clear one and look at the other.
  Doc.AddItem("pic", CloneItemInfo(Source, &Doc, false));
  auto* Copy = static_cast<TMVGraphicItemInfo*>(Doc.GetItem(0));
  ASSERT_NE(Copy->Graphic, nullptr);
  EXPECT_NE(Copy->Graphic.get(), Source.Graphic.get());
  EXPECT_EQ(Copy->Graphic->Width(), 30);
  EXPECT_EQ(Copy->AltText, "alt");
  EXPECT_EQ(Copy->VAlign, mvvaMiddle);
  EXPECT_EQ(Copy->GetImageWidth(nullptr), 30);  // 0 width: the picture's own
  EXPECT_EQ(Copy->GetImageHeight(nullptr), 50);
  // Frees the copy with its picture and its string tag. If either were shared with Source, the two
  // checks below would read freed memory.
  Doc.Clear();
  EXPECT_EQ(std::get<std::string>(Source.Tag), "tag");
  EXPECT_EQ(Source.Graphic->Height(), 40);
}

TEST(ItemQueries, PicturesAndControls) {
  TMVGraphicItemInfo Icon(nullptr, std::make_unique<TFakeGraphic>("TIcon", 16, 16), mvvaBaseline);
  EXPECT_FALSE(Icon.GetBoolProperty(mviqResizable));
  TMVGraphicItemInfo Meta(nullptr, std::make_unique<TFakeGraphic>("TMetafile", 16, 16), mvvaBaseline);
  EXPECT_FALSE(Meta.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, nullptr));
  // A minimum height on the page is set so that the null result comes from the kind of picture and
  // not from a missing minimum.
  Meta.MinHeightOnPage = 10;
  EXPECT_EQ(CreatePrintSplitInfo(Meta, TMVDeviceResolution()), nullptr);  // printed on the canvas
  TMVGraphicItemInfo Empty(nullptr);
  EXPECT_FALSE(Empty.GetBoolProperty(mviqValid));

  TMVControlItemInfo Control(nullptr, std::make_unique<TFakeControl>(), mvvaBaseline);
  Control.Resizable = true;
  EXPECT_TRUE(Control.GetBoolProperty(mviqResizable));
  // A width in percent follows the document, so the control can no longer be resized by hand.
  Control.PercentWidth = 50;
  EXPECT_FALSE(Control.GetBoolProperty(mviqResizable));
  int32_t W = 0, H = 0, Descent = 0;
  // Half of 600 is 300 for the whole item. One pixel of spacing on each side leaves 298 for the
  // control, and its height of 20 becomes 22.
  Control.CalcSizeForDocWidth(600, false, TMVDeviceResolution(), W, H, Descent);
  EXPECT_EQ(Control.Control->Width(), 298);
  EXPECT_EQ(W, 300);
  EXPECT_EQ(H, 22);
  Control.Control->SetWidth(10);
  // With true as the second argument the control itself is not resized: it keeps the 10 set just
  // before instead of going back to 298.
  Control.CalcSizeForDocWidth(600, true, TMVDeviceResolution(), W, H, Descent);
  EXPECT_EQ(Control.Control->Width(), 10);

  TMVHotspotItemInfo Hotspot(nullptr);
  Hotspot.ImageIndex = Hotspot.HotImageIndex = 3;
  EXPECT_FALSE(Hotspot.GetBoolPropertyWithStyle(mvsqHoverChanges, nullptr));
  EXPECT_EQ(Hotspot.GetImageIndex(true), 3);
  Hotspot.AltText = "alt";
  TMVBulletItemInfo Bullet(nullptr);
  // Properties carry over between different item classes, here from a hotspot to a bullet.
  Bullet.AssignProperties(Hotspot);
  EXPECT_EQ(Bullet.AltText, "alt");
  EXPECT_FALSE(Bullet.GetBoolProperty(mviqValid));
}

// Appending --------------------------------------------------------------------------------

TEST(AddItem, ParagraphBookkeeping) {
  // A ParaNo of -1 means that the document decides. "b" joins the line of "a" and shares its
  // paragraph style, "c" cannot join a horizontal line, and "d" keeps both its own style 3 and its
  // line break.
  TTestRootData Doc;
  Doc.AddItem("a", MakeText(&Doc, 0, -1, 0));  // empty document: paragraph start, ParaNo 0
  Doc.AddItem("b", MakeText(&Doc, 0, -1, 0));  // continues the line
  Doc.AddBreak();
  Doc.AddItem("c", MakeText(&Doc, 0, -1, 0));  // after a full-line item: a new paragraph
  Doc.AddItem("d", MakeText(&Doc, 0, 3, mvioBR));
  EXPECT_EQ(Options(Doc), (std::vector<int>{0, mvioSameAsPrev, 0, 0, mvioBR}));
  EXPECT_EQ(Doc.GetItemParaNo(1), 0);
  EXPECT_EQ(Doc.GetItemParaNo(3), 0);
  EXPECT_EQ(Doc.GetItemParaNo(4), 3);
}

TEST(AddItem, TrailingListMarkerGetsLineContent) {
  TTestRootData Doc;
  Doc.AddItem("", MakeMarker(&Doc));
  Doc.AddItem("x", MakeText(&Doc, 2, 1, 0));
  // "x" names paragraph style 1 and so opens its own paragraph, which would leave the marker alone
  // on its line. An empty text item of style 0 is put in to fill that line, so "x" ends up at
  // index 2.
  EXPECT_EQ(Texts(Doc), "#||x");
  EXPECT_EQ(Doc.GetItem(1)->StyleNo, 0);
  EXPECT_EQ(Doc.GetItemOptions(1), mvioSameAsPrev);
}

TEST(AddItem, WithoutNewParagraphsItemsBreakLines) {
  TTestRootData Doc;
  Doc.SetAllowNewParagraphs(false);
  Doc.AddItem("a", MakeText(&Doc, 0, 2, 0));
  Doc.AddItem("b", MakeText(&Doc, 0, 2, 0));
  Doc.AddBreak();
  // "b" would start a paragraph and gets a line break instead. The first item and the horizontal
  // line need no flag.
  EXPECT_EQ(Options(Doc), (std::vector<int>{0, mvioBR, 0}));
}

TEST(AddItem, UnicodeTextAndOddBytes) {
  auto Sheet = TTestStyleSheet::Make(2, 1);
  Sheet->Styles[mvskText][1].Unicode = true;
  TTestRootData Doc(Sheet.get());
  Doc.AddText("h\xe9", 1, 0, int32_t(0));
  EXPECT_EQ(Doc.GetItemOptions(0) & mvioUnicode, mvioUnicode);
  // Two characters take four bytes, low byte first. The length has to be given because the string
  // contains zero bytes.
  EXPECT_EQ(Doc.GetItemTextRaw(0), std::string("h\0\xe9\0", 4));
  EXPECT_EQ(Doc.GetItemLength(0), 2);
  EXPECT_EQ(Doc.GetItemTextA(0), "h\xe9");
  // Three bytes cannot be whole two-byte characters. The text is refused before anything changes,
  // as the size of 4 below shows.
  EXPECT_EQ(ErrorOf([&] { Doc.SetItemTextRaw(0, "abc"); }), SMVUnicodeOperation);
  EXPECT_EQ(Doc.GetItemTextRaw(0).size(), 4u);
  EXPECT_EQ(ErrorOf([&] { Doc.AddTextRaw("abc", 1, 0, int32_t(0)); }), SMVUnicodeOperation);
  EXPECT_EQ(Doc.GetItemCount(), 1);
}

TEST(ItemAccess, EveryBadIndexRaisesTheEngineError) {
  TTestRootData Doc;
  Doc.AddTextNoTag("a", 0, 0);
  // The document has one item, so 0 is the one valid index. The calls try both sides of it,
  // including 1, the first index past the end.
  const std::function<void()> Calls[] = {
      [&] { Doc.GetItem(1); },          [&] { Doc.GetItem(-1); },          [&] { Doc.HasPageBreakAt(1); },
      [&] { Doc.SetPageBreakAt(-1, true); }, [&] { Doc.GetItemTextRaw(5); }, [&] { Doc.SetItemTextRaw(1, ""); },
      [&] { Doc.GetItemTag(2); },       [&] { Doc.AddCheckpointToItem(3, int32_t(0), "x", false); },
      [&] { Doc.FreeItemAt(1, false); }, [&] { Doc.GetItemLength(-5); },
  };
  for (const auto& Call : Calls)
    EXPECT_EQ(ErrorOf(Call), SMVItemIndexOutOfBounds);
  // The index is valid here, so the class check is what fails, with a message of its own.
  EXPECT_EQ(ErrorOf([&] { Doc.CheckItemClass(0, TMVBreakItemInfo::ClassInfo); }), SMVWrongItemClass);
}

TEST(ItemAccess, DefaultTextStyleResolvesThroughTheParagraph) {
  auto Sheet = TTestStyleSheet::Make(4, 2);
  Sheet->Styles[mvskPara][1].DefStyleNo = 3;
  TTestRootData Doc(Sheet.get());
  Doc.AddTextNoTag("a", -1, 0);  // default of paragraph style 0 is -1: text style 0
  Doc.AddTextNoTag("b", mvsDefStyle, 1);
  // The item keeps the default marker, and the real style is worked out when it is asked for. Item
  // 1 goes through paragraph style 1 to text style 3.
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, mvsDefStyle);
  EXPECT_EQ(Doc.GetItemStyleNo(0), 0);
  EXPECT_EQ(Doc.GetItemStyleNo(1), 3);
}

TEST(DeleteItems, CountIsCutToTheEnd) {
  TTestRootData Doc;
  for (const char* T : {"0", "1", "2", "3", "4", "5"})
    Doc.AddTextNoTag(T, 0, 0);
  // Three items remain from index 3 on, so the count of 8 is cut to 3.
  Doc.DeleteItems(3, 8);
  EXPECT_EQ(Texts(Doc), "0|1|2");
  Doc.DeleteItems(3, 1);  // at the end: nothing
  EXPECT_EQ(Doc.GetItemCount(), 3);
}

TEST(PageBreak, BelongsToTheListMarker) {
  TTestRootData Doc;
  Doc.AddItem("", MakeMarker(&Doc));
  Doc.AddItem("x", MakeText(&Doc, 0, -1, 0));
  // Item 1 is the first text after the marker. A break between the two would tear the marker from
  // its line, so the flag goes to item 0.
  Doc.SetPageBreakAt(1, true);
  EXPECT_TRUE(Doc.HasPageBreakAt(0));
  EXPECT_FALSE(Doc.HasPageBreakAt(1));
}

// Checkpoints ---------------------------------------------------------------------------------

TEST(Checkpoints, PendingCheckpointIsAttachedToTheNextItem) {
  TTestRootData Doc;
  EXPECT_EQ(Doc.AddCheckpoint("first", true, int32_t(5)), 0);
  // One checkpoint can wait at a time: the second call leaves "first" in place and returns its
  // index again.
  EXPECT_EQ(Doc.AddCheckpoint("second", false, int32_t(6)), 0);
  EXPECT_EQ(Doc.GetCheckpointIndex(Doc.PendingCheckpoint()), 0);
  Doc.AddTextNoTag("a", 0, 0);
  TMVCPInfo* CP = Doc.GetItemCheckpoint(0);
  ASSERT_NE(CP, nullptr);
  EXPECT_EQ(CP->Name, "first");
  EXPECT_EQ(std::get<int32_t>(CP->Tag), 5);
  EXPECT_EQ(Doc.CheckpointCount(), 1);
  // "first" now belongs to item 0, so the waiting place is free and the new checkpoint comes after
  // it with index 1.
  EXPECT_EQ(Doc.AddCheckpoint("end", false, int32_t(0)), 1);
  EXPECT_EQ(Doc.GetCheckpointIndex(Doc.PendingCheckpoint()), 1);  // the chain length
}

TEST(Checkpoints, ChainFollowsItemOrderAcrossInsertAndDelete) {
  TTestRootData Doc;
  for (int I = 0; I < 10; ++I)
    Doc.AddTextNoTag(std::to_string(I), 0, 0);
  Doc.AddCheckpointToItem(2, int32_t(0), "two", false);
  Doc.AddCheckpointToItem(9, int32_t(0), "nine", false);
  // Added last but linked between items 2 and 9, because the chain follows item order and not the
  // order of the calls.
  Doc.AddCheckpointToItem(5, int32_t(0), "five", false);
  EXPECT_EQ(Doc.GetCheckpointIndex(Doc.GetItemCheckpoint(5)), 1);
  EXPECT_EQ(Doc.FirstCheckpoint()->Next->Name, "five");
  EXPECT_EQ(Doc.LastCheckpoint()->Prev->Name, "five");
  // Looks strictly before the given item: item 5 has a checkpoint of its own, and "two" is still
  // the answer.
  EXPECT_EQ(Doc.FindCheckpointBefore(5)->Name, "two");
  EXPECT_EQ(ErrorOf([&] { Doc.AddCheckpointToItem(5, int32_t(0), "again", false); }), SMVCheckpointExists);

  Doc.DeleteItems(4, 2);  // removes item 5 and its checkpoint
  EXPECT_EQ(Doc.CheckpointCount(), 2);
  EXPECT_EQ(Doc.FirstCheckpoint()->Next, Doc.LastCheckpoint());
  // Two items went from before it, so item 9 is now item 7, and its checkpoint moved from index 2
  // to 1.
  EXPECT_EQ(Doc.GetCheckpointIndex(Doc.GetItemCheckpoint(7)), 1);  // "nine" moved down

  // Belongs to no chain, which gives a different error from passing nullptr.
  TMVCPInfo Stranger;
  EXPECT_EQ(ErrorOf([&] { Doc.GetCheckpointIndex(nullptr); }), SMVParameterNil);
  EXPECT_EQ(ErrorOf([&] { Doc.GetCheckpointIndex(&Stranger); }), SMVInvalidCheckpoint);
  TMVTag Tag;
  std::string Name;
  bool Raise = false;
  EXPECT_EQ(ErrorOf([&] { Doc.GetCheckpointInfo(nullptr, Tag, Name, Raise); }), SMVParameterNil);
}

TEST(Checkpoints, StringTagsLiveWithTheirItems) {
  TTestRootData Doc;
  Doc.Options.Include(mvoTagsArePChars);
  Doc.AddCheckpoint("c", false, std::string("cp tag"));
  Doc.AddTextInternal("a", 0, 0, std::string("item tag"));
  Doc.AddCheckpoint("end", false, std::string("pending tag"));
  // Three string tags are alive here: on the checkpoint of item 0, on the item, and on the
  // checkpoint still waiting at the end.
  Doc.Clear();  // the sanitizer build reports any tag or record left behind
  EXPECT_EQ(Doc.CheckpointCount(), 0);
  EXPECT_EQ(Doc.FirstCheckpoint(), nullptr);
}

// Moving and nesting --------------------------------------------------------------------------

TEST(MoveItems, CheckpointsAndParagraphsTravel) {
  TTestRootData Source;
  Source.AddTextNoTag("a", 0, 2);
  Source.AddCheckpoint("b", false, int32_t(0));
  Source.AddItem("b", MakeText(&Source, 0, -1, 0));
  Source.AddCheckpoint("end", false, int32_t(0));
  TTestRootData Target;
  Target.AddTextNoTag("x", 0, 5);
  // The moved "a" keeps its paragraph style 2 instead of taking 5 from "x". The waiting checkpoint
  // of Source becomes the waiting one of Target and counts as one of the two below.
  Target.MoveItemsFrom(&Source);
  EXPECT_EQ(Texts(Target), "x|a|b");
  EXPECT_EQ(Target.GetItemParaNo(2), 2);  // continued the moved paragraph
  EXPECT_EQ(Target.GetItemCheckpoint(2)->Name, "b");
  EXPECT_EQ(Target.PendingCheckpoint()->Name, "end");
  EXPECT_EQ(Target.CheckpointCount(), 2);
  EXPECT_EQ(Source.GetItemCount(), 0);
  EXPECT_EQ(Source.CheckpointCount(), 0);

  TTestRootData Other;
  Other.Options.Include(mvoTagsArePChars);
  Other.AddTextNoTag("y", 0, 0);
  // The two documents disagree on the kind of tags they hold. The check comes before anything
  // moves, so both counts stay as they were.
  EXPECT_EQ(ErrorOf([&] { Target.MoveItemsFrom(&Other); }), SMVTagsMismatch);
  EXPECT_EQ(Target.GetItemCount(), 3);
  EXPECT_EQ(Other.GetItemCount(), 1);
}

TEST(NestedDocuments, AskTheirRootAndParent) {
  auto Sheet = TTestStyleSheet::Make(1);
  TTestRootData Root(Sheet.get());
  Root.Options.Include(mvoShowItemHints);
  auto Table = std::make_unique<TTestTableItem>(&Root);
  // Taken before the table is handed over. The move passes on the pointer and not the object, so
  // the reference stays valid.
  TTestCellData& Cell = Table->AddCell();
  Root.AddItem("", std::move(Table));
  EXPECT_EQ(Cell.GetParentData(), &Root);
  EXPECT_EQ(Cell.GetRootData(), &Root);
  EXPECT_EQ(Cell.GetAbsoluteRootData(), &Root);
  // The cell class has no options, style sheet or delimiters of its own, so these answers come
  // from the root.
  EXPECT_TRUE(Cell.GetOptions().Contains(mvoShowItemHints));
  EXPECT_EQ(Cell.GetMVStyle(), Sheet.get());
  EXPECT_TRUE(Cell.IsDelimiterA('.'));
  EXPECT_EQ(Root.GetParentData(), nullptr);
  EXPECT_EQ(Root.GetRootData(), &Root);
}

}  // namespace
}  // namespace mvx::test
