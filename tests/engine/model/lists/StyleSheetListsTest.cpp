// The style sheet with its list styles and templates: streamed as a component and read back,
// counted and deleted through the container's view of the sheet, image lists let go.
#include <gtest/gtest.h>

#include "engine/model/EngineRegistration.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleTemplates.h"
#include "platform/ComponentStream.h"
#include "platform/pictures/ImageList.h"
#include "platform/Stream.h"

namespace {

TEST(StyleSheetLists, ListStylesAndTemplatesStreamWithTheSheet) {
  mvx::RegisterEngineItemClasses();
  TMVStyle Sheet;
  EXPECT_EQ(Sheet.ListStyles().Count(), 0);
  TMVListInfo& List = *Sheet.ListStyles().Add();
  List.SetStyleName("Numbers");
  TMVListLevel& Level = *List.Levels().Add();
  Level.SetListType(mvlstUpperRoman);
  Level.SetFormatString("%0:s)");
  Level.SetLeftIndent(24);
  TMVStyleTemplate& Parent = *Sheet.StyleTemplates().Add();
  Parent.SetName("Normal");
  TMVStyleTemplate& Child = *Sheet.StyleTemplates().Add();
  Child.SetName("Heading");
  // The link is set by the parent's id, so the parent must already be in the collection. After the
  // read the test checks the pointer rather than the id.
  Child.SetParentId(Parent.GetId());

  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Sheet);
  // Writing leaves the position behind the last byte. Without the rewind the reader would start at
  // the end and find nothing.
  Stream.SetPosition(0);
  TMVStyle Back;
  mvx::ReadComponent(Stream, Back);

  ASSERT_EQ(Back.ListStyles().Count(), 1);
  EXPECT_EQ(Back.ListStyles().GetItem(0)->StyleName(), "Numbers");
  EXPECT_TRUE(Back.ListStyles().GetItem(0)->Levels().SameAs(List.Levels()));
  EXPECT_EQ(Back.ListStyles().GetItem(0)->ListId(), List.ListId());
  ASSERT_EQ(Back.StyleTemplates().Count(), 2);
  TMVStyleTemplate& BackChild = *Back.StyleTemplates().GetItem(1);
  EXPECT_EQ(BackChild.Name(), "Heading");
  // Loaded linked the templates again.
  EXPECT_EQ(BackChild.Parent(), Back.StyleTemplates().GetItem(0));
  EXPECT_EQ(Back.StyleTemplates().NormalTemplate(), Back.StyleTemplates().GetItem(0));
}

TEST(StyleSheetLists, ListStylesAreTheSheetsThirdKind) {
  TMVStyle Sheet;
  IMVStyleSheet& View = Sheet;
  Sheet.ListStyles().Add()->SetStyleName("A");
  Sheet.ListStyles().Add()->SetStyleName("B");
  EXPECT_EQ(View.StyleCount(mvskList), 2);
  // B, at index 1, now builds on A, at index 0. The next style was not set, so it reads as -1.
  View.SetBaseStyleNo(mvskList, 1, 0);
  EXPECT_EQ(View.BaseStyleNo(mvskList, 1), 0);
  EXPECT_EQ(View.NextStyleNo(mvskList, 1), -1);
  // This deletes the very style that B names as its base. B must survive and move from index 1 to
  // index 0.
  View.DeleteStyle(mvskList, 0);
  ASSERT_EQ(Sheet.ListStyles().Count(), 1);
  EXPECT_EQ(Sheet.ListStyles().GetItem(0)->StyleName(), "B");
}

TEST(StyleSheetLists, RemovedImageListIsDroppedByEveryLevel) {
  TMVStyle Sheet;
  TImageList ImageList;
  TCustomImageList* Images = &ImageList;
  TMVListLevel& Level = *Sheet.ListStyles().Add()->Levels().Add();
  Level.SetImageList(Images);
  // The level holds the pointer it was given, and the list is destroyed before the sheet because
  // it is declared later. The sheet has to pass the removal down through its list styles to their
  // levels, or the level would keep pointing at a dead list.
  Sheet.ImageListRemoved(Images);
  EXPECT_EQ(Level.ImageList(), nullptr);
}

}  // namespace
