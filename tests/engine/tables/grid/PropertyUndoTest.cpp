// Table and cell property changes in an editor document: each one is one undo step that gives
// the old value back, and redo sets the new one again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GridTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/tables/TableCell.h"
#include "engine/model/ItemNativeData.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::gridtest;

namespace {

// One way to change the cell at 1,1, shared by the recorded and the loose test. An entry has to
// change something that DumpGrid prints and has to end up as a single undo group, or the first
// test stops at its assertions.
struct TCellChange {
  const char* Name;
  std::function<void(TMVTableItemInfo& Table)> Set;  // changes cell (1, 1)
};

const TCellChange CellChanges[] = {
    {"BestWidth", [](TMVTableItemInfo& T) { T.SetCellBestWidth(-40, 1, 1); }},
    {"BestHeight", [](TMVTableItemInfo& T) { T.SetCellBestHeight(55, 1, 1); }},
    {"VAlign", [](TMVTableItemInfo& T) { T.SetCellVAlign(mvcBottom, 1, 1); }},
    {"Color", [](TMVTableItemInfo& T) { T.SetCellColor(0x0000FF, 1, 1); }},
    {"BackgroundStyle", [](TMVTableItemInfo& T) { T.SetCellBackgroundStyle(mvbsTiled, 1, 1); }},
    {"BorderColor", [](TMVTableItemInfo& T) { T.SetCellBorderColorAt(0x00FF00, 1, 1); }},
    {"BorderLightColor", [](TMVTableItemInfo& T) { T.SetCellBorderLightColorAt(0xFF0000, 1, 1); }},
    {"BackgroundImageFileName", [](TMVTableItemInfo& T) { T.SetCellBackgroundFileNameWithUndo(-1, "a.png", 1, 1); }},
    {"Hint", [](TMVTableItemInfo& T) { T.SetCellHintWithUndo(-1, "a hint", 1, 1); }},
    {"VisibleBorders", [](TMVTableItemInfo& T) { T.SetCellVisibleBorders(false, true, false, true, 1, 1); }},
    {"all properties", [](TMVTableItemInfo& T) {
       // Source is a local cell that is gone when the lambda returns, while undo and redo run
       // later. What gets recorded therefore must not point back to it.
       TMVTableCellData Source(nullptr);
       Source.SetColor(0x445566);
       Source.SetHint("copied");
       Source.SetVAlign(mvcMiddle);
       Source.SetBestWidth(90);
       Source.SetVisibleBorders(TMVBooleanRect(false));
       T.BeginTableChange();  // its several records share the caller's group
       T.AssignCellPropertiesWithUndo(-1, 1, 1, Source, true, 1, 3);
       T.EndTableChange();
     }},
};

}  // namespace

// The setters are called directly and not through Change, so each one has to open its own undo
// group. The second undo at the end shows that the redo left a record behind that can be undone in
// turn.
TEST(CellPropertyUndo, EachChangeIsOneStepBackAndForth) {
  for (const TCellChange& Change : CellChanges) {
    SCOPED_TRACE(Change.Name);
    TGridDocument Grid;
    Grid.Build(MergedLayouts()[3]);  // (1, 1) is a merged block
    const std::string Before = DumpGrid(Grid.Table());
    Change.Set(Grid.Table());
    const std::string After = DumpGrid(Grid.Table());
    // Without a visible change the comparisons after undo and redo would hold whatever those did,
    // so the test stops here.
    ASSERT_NE(After, Before);
    // A setter that split its change over two groups would be only half undone by the single Undo
    // below.
    ASSERT_EQ(Grid.Doc.UndoHistory->Count(), 1);
    EXPECT_EQ(Grid.Doc.UndoHistory->GetLastUndoType(), mvutModifyItem);
    Grid.Undo();
    EXPECT_EQ(DumpGrid(Grid.Table()), Before);
    Grid.Redo();
    EXPECT_EQ(DumpGrid(Grid.Table()), After);
    Grid.Undo();
    EXPECT_EQ(DumpGrid(Grid.Table()), Before);
  }
}

// The loose table has no document to record in. The same setter runs on a recorded table of the
// same layout, and equal dumps show that the stored value does not depend on recording.
TEST(CellPropertyUndo, OutsideADocumentTheValueIsStored) {
  for (const TCellChange& Change : CellChanges) {
    SCOPED_TRACE(Change.Name);
    TGridDocument Recorded, Loose(gpLoose);
    Recorded.Build(MergedLayouts()[3]);
    Loose.Build(MergedLayouts()[3]);
    Change.Set(Recorded.Table());
    Change.Set(Loose.Table());
    EXPECT_EQ(DumpGrid(Loose.Table()), DumpGrid(Recorded.Table()));
  }
}

TEST(CellPropertyUndo, TheCurrentValueRecordsNothingButMarksTheTableChanged) {
  TGridDocument Grid;
  Grid.Build(2, 2);
  // The flag is cleared first, whatever building the grid left in it, so that only the setter
  // below can have set it again. The cast is needed because ~ works on a promoted, wider integer.
  Grid.Table().TableState &= uint16_t(~mvtsChanged);
  Grid.Table().SetCellColor(Grid.Cell(0, 0).Color(), 0, 0);
  EXPECT_NE(Grid.Table().TableState & mvtsChanged, 0);
  EXPECT_EQ(Grid.Doc.UndoHistory->Count(), 0);  // no empty step either
}

// The dump is not enough here, because an equal copy of the picture would look the same. The test
// keeps the pointer of the first installed image and expects that very object after the undo,
// which means the undo record has to keep the replaced image alive.
TEST(CellPropertyUndo, BackgroundImageComesBackAsTheSameObject) {
  TGridDocument Grid;
  Grid.Build(2, 2);
  TBitmap First(4, 3), Second(5, 5);
  Grid.Table().SetCellBackgroundImage(&First, 0, 0);
  // The pointer is read back from the cell, so the test does not assume that the cell holds &First
  // itself.
  TGraphic* Installed = Grid.Cell(0, 0).BackgroundImage();
  ASSERT_NE(Installed, nullptr);
  Grid.Table().SetCellBackgroundImage(&Second, 0, 0);
  EXPECT_NE(Grid.Cell(0, 0).BackgroundImage(), Installed);
  Grid.Undo();
  EXPECT_EQ(Grid.Cell(0, 0).BackgroundImage(), Installed);
  Grid.Undo();
  EXPECT_EQ(Grid.Cell(0, 0).BackgroundImage(), nullptr);
  Grid.Redo();
  EXPECT_EQ(Grid.Cell(0, 0).BackgroundImage(), Installed);
  // The image the cell already holds changes nothing.
  const int32_t Groups = Grid.Doc.UndoHistory->Count();
  // The image passed in is the one the cell holds, so the setter has to recognise it before it
  // replaces anything.
  Grid.Table().SetCellBackgroundImage(Installed, 0, 0);
  EXPECT_EQ(Grid.Doc.UndoHistory->Count(), Groups);
}

// Get turns each property into int32_t, so that widths, colours, flags and enumerations can share
// one table of cases and one set of checks.
TEST(TablePropertyUndo, ByNameBackAndForth) {
  struct TCase {
    const char* Name;
    int32_t Value;
    std::function<int32_t(const TMVTableItemInfo&)> Get;
  };
  // A new case needs a value other than the one a new table starts with. If Old were equal to
  // Value, the check after the undo would pass without anything having been undone.
  const TCase Cases[] = {
      {"BorderWidth", 3, [](const TMVTableItemInfo& T) { return T.BorderWidth(); }},
      {"CellVSpacing", 7, [](const TMVTableItemInfo& T) { return T.CellVSpacing(); }},
      {"Color", 0x00ABCDEF, [](const TMVTableItemInfo& T) { return int32_t(T.Color()); }},
      {"HOutermostRule", 1, [](const TMVTableItemInfo& T) { return int32_t(T.HOutermostRule()); }},
      {"CellBorderStyle", int32_t(mvtbColor), [](const TMVTableItemInfo& T) { return int32_t(T.CellBorderStyle()); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TGridDocument Grid;
    TMVTableItemInfo& Table = Grid.Build(2, 2);
    const int32_t Old = Case.Get(Table);
    // True means that the change went through the document's undo; a table outside a document gets
    // false, as the test of the loose table shows.
    EXPECT_TRUE(Table.ChangeThroughUndo(Case.Name, Case.Value));
    EXPECT_EQ(Case.Get(Table), Case.Value);
    // The same Table reference is used before and after undo and redo, so the property has to
    // change in place, with the table staying in the document.
    EXPECT_TRUE(Table.IsInserted());
    Grid.Undo();
    EXPECT_EQ(Case.Get(Table), Old);
    Grid.Redo();
    EXPECT_EQ(Case.Get(Table), Case.Value);
    EXPECT_TRUE(Table.IsInserted());
  }
}

// ChangeThroughUndo answers false when there is no document to record in. The value is then set by
// name through SetTableIntProperty.
TEST(TablePropertyUndo, ALooseTableStoresDirectly) {
  TGridDocument Grid(gpLoose);
  TMVTableItemInfo& Table = Grid.Build(1, 1);
  EXPECT_FALSE(Table.ChangeThroughUndo("BorderWidth", 3));
  Table.SetTableIntProperty("BorderWidth", 3, true, true);
  EXPECT_EQ(Table.BorderWidth(), 3);
}

// Two changes make two steps: the first undo brings back the first image as the same object, the
// second leaves no image, and the redo installs the first object again.
TEST(TablePropertyUndo, BackgroundImageComesBackAsTheSameObject) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(1, 1);
  TBitmap First(4, 3), Second(6, 2);
  ASSERT_TRUE(Table.ChangeImageThroughUndo(&First));
  TGraphic* Installed = Table.BackgroundImage();
  ASSERT_NE(Installed, nullptr);
  ASSERT_TRUE(Table.ChangeImageThroughUndo(&Second));
  Grid.Undo();
  EXPECT_EQ(Table.BackgroundImage(), Installed);
  Grid.Undo();
  EXPECT_EQ(Table.BackgroundImage(), nullptr);
  Grid.Redo();
  EXPECT_EQ(Table.BackgroundImage(), Installed);
}

// The source hides all its borders while the target shows all of them, so a copied border setting
// would be noticed. Width, padding and heading rows are checked to show that the rest did get
// assigned.
TEST(TablePropertyUndo, AssignPropertiesLeavesVisibleBorders) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(1, 1);
  TMVTableItemInfo Source(1, 1, nullptr);
  Source.SetBorderWidth(4);
  Source.SetCellHPadding(6);
  Source.SetHeadingRowCount(1);
  Source.VisibleBorders().SetAll(false);
  Table.AssignProperties(Source);
  EXPECT_EQ(Table.BorderWidth(), 4);
  EXPECT_EQ(Table.CellHPadding(), 6);
  EXPECT_EQ(Table.HeadingRowCount(), 1);
  EXPECT_TRUE(Table.VisibleBorders().IsAll(true));
}

// SetCellVPadding makes the first step and SetCellPadding two more, horizontal before vertical,
// hence the count of 3. Undoing takes the vertical padding from 3 back to 5, then the horizontal
// one from 3 back to 1; the first step is left alone, so the vertical padding stays 5.
TEST(TablePropertyUndo, CellPaddingChangesBothPaddingsAsTwoSteps) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(1, 1);
  Table.SetCellVPadding(5);
  Table.SetCellPadding(3);
  EXPECT_EQ(Table.CellHPadding(), 3);
  EXPECT_EQ(Table.CellVPadding(), 3);
  EXPECT_EQ(Grid.Doc.UndoHistory->Count(), 3);
  Grid.Undo();  // the vertical padding came last
  EXPECT_EQ(Table.CellHPadding(), 3);
  EXPECT_EQ(Table.CellVPadding(), 5);
  Grid.Undo();
  EXPECT_EQ(Table.CellHPadding(), 1);
  EXPECT_EQ(Table.CellVPadding(), 5);
}

// Each setter is a step of its own. Two undos take back the width and then the background style,
// and the border width set first remains; one redo restores only the background style.
TEST(TablePropertyUndo, SettersOfAnInsertedTableAreUndoable) {
  TGridDocument Grid;
  TMVTableItemInfo& Table = Grid.Build(1, 1);
  Table.SetBorderWidth(2);
  Table.SetBackgroundStyle(mvbsTiled);
  Table.SetBestWidth(-50);
  Grid.Undo();
  Grid.Undo();
  EXPECT_EQ(Table.BestWidth(), 0);
  EXPECT_EQ(Table.BackgroundStyle(), mvbsColor);
  EXPECT_EQ(Table.BorderWidth(), 2);
  Grid.Redo();
  EXPECT_EQ(Table.BackgroundStyle(), mvbsTiled);
}

TEST(TableStreaming, TheBackgroundPictureTravelsAsBinaryProperty) {
  TMVTableItemInfo Table(1, 1, nullptr), Plain(1, 1, nullptr), Copy(1, 1, nullptr);
  TBitmap Picture(3, 2);
  Table.SetBackgroundImage(&Picture);
  auto Write = [](TMVTableItemInfo& Source, TMemoryStream& Stream) {
    TWriter Writer(Stream);
    Writer.WriteProperties(Source);
    // The end mark closes the property list, so that the reader knows where the properties stop.
    Writer.WriteListEnd();
  };
  TMemoryStream WithPicture, Without;
  Write(Table, WithPicture);
  Write(Plain, Without);
  EXPECT_GT(WithPicture.Size(), Without.Size());  // only a picture is written
  // Without a graphic factory the picture class is unknown.
  WithPicture.SetPosition(0);
  EXPECT_THROW(TReader(WithPicture).ReadProperties(Copy), EClassNotFound);
  mvx::SetMVFGraphicFactory([](const std::string& ClassName) -> std::unique_ptr<TGraphic> {
    return ClassName == "TBitmap" ? std::make_unique<TBitmap>() : nullptr;
  });
  // The failed read has moved the position, so the stream is rewound before the second attempt.
  WithPicture.SetPosition(0);
  TReader Reader(WithPicture);
  Reader.ReadProperties(Copy);
  // The factory is removed before the checks, because a failing ASSERT leaves the test at once and
  // would otherwise keep it installed for the tests that follow.
  mvx::SetMVFGraphicFactory(nullptr);
  ASSERT_NE(Copy.BackgroundImage(), nullptr);
  EXPECT_EQ(Copy.BackgroundImage()->ClassName(), "TBitmap");
  EXPECT_EQ(Copy.BackgroundImage()->Width(), 3);
  EXPECT_EQ(Copy.BackgroundImage()->Height(), 2);
}
