// Guarded item accessors of the container (bullets, controls) and the HTML picture export
// that the absolute root may take over.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContainerFixture.h"
#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MarrowViewError.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

// Returns the message of an Exception thrown by Action, or an empty string if it returns normally,
// so comparing with a non-empty text also proves that something was thrown. Other exception types
// pass through and fail the test.
std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "";
}

TEST(ItemInfoAccess, BulletAndControlInfoAreGuardedByTheItemClass) {
  TTestRootData Doc;
  auto Bullet = std::make_unique<TMVBulletItemInfo>(&Doc);
  Bullet->ImageIndex = 3;
  Bullet->Tag = int32_t(7);
  Doc.AddItem("b", std::move(Bullet));
  auto Control = std::make_unique<TFakeControl>();
  // The raw pointer is taken before the move empties Control; it later shows that GetControlInfo
  // hands back this same object.
  IMVControl* ControlPtr = Control.get();
  Doc.AddItem("c", std::make_unique<TMVControlItemInfo>(&Doc, std::move(Control), mvvaAbsMiddle));
  Doc.AddTextNoTag("text", 0, -1);

  std::string Name;
  int32_t ImageIndex = -1;
  // A non-null dummy, never dereferenced, so the nullptr check below proves that GetBulletInfo
  // wrote to List.
  TCustomImageList* List = reinterpret_cast<TCustomImageList*>(1);
  TMVTag Tag;
  Doc.GetBulletInfo(0, Name, ImageIndex, List, Tag);
  EXPECT_EQ(Name, "b");
  EXPECT_EQ(ImageIndex, 3);
  EXPECT_EQ(List, nullptr);
  EXPECT_TRUE(TagsEqual(Tag, int32_t(7)));
  Doc.SetBulletInfo(0, "renamed", 5, int32_t(9));
  Doc.GetBulletInfo(0, Name, ImageIndex, List, Tag);
  EXPECT_EQ(Name, "renamed");
  EXPECT_EQ(Doc.GetItemTextRaw(0), "renamed");
  EXPECT_EQ(ImageIndex, 5);
  EXPECT_TRUE(TagsEqual(Tag, int32_t(9)));

  IMVControl* Got = nullptr;
  TMVVAlign VAlign = mvvaBaseline;
  Doc.GetControlInfo(1, Name, Got, VAlign, Tag);
  EXPECT_EQ(Name, "c");
  EXPECT_EQ(Got, ControlPtr);
  EXPECT_EQ(VAlign, mvvaAbsMiddle);

  // Each accessor meets an item of another class: the text at 2, the control at 1, the bullet at
  // 0.
  const std::string Wrong = "Can't get or set this kind of information for this item";
  EXPECT_EQ(ErrorOf([&] { Doc.GetBulletInfo(2, Name, ImageIndex, List, Tag); }), Wrong);
  EXPECT_EQ(ErrorOf([&] { Doc.SetBulletInfo(1, "x", 0, int32_t(0)); }), Wrong);
  EXPECT_EQ(ErrorOf([&] { Doc.GetControlInfo(0, Name, Got, VAlign, Tag); }), Wrong);
  // The refused SetBulletInfo must not have renamed the control to "x".
  EXPECT_EQ(Doc.GetItemTextRaw(1), "c");
  // With three items, 3 is the first index past the end; -1 tests the lower bound.
  EXPECT_EQ(ErrorOf([&] { Doc.GetControlInfo(3, Name, Got, VAlign, Tag); }), "Item index is out of bounds");
  EXPECT_EQ(ErrorOf([&] { Doc.SetBulletInfo(-1, "x", 0, int32_t(0)); }), "Item index is out of bounds");
}

// A root whose OnSaveImage2 handler answers a location of its own and keeps the engine's file.
class TSaveImageRoot : public TTestRootData {
public:
  // ImageSaveNo is the caller's counter, raised before use, so 3 gives a location ending in 4.
  // While Handle is false, DoDefault stays untouched and only the call is recorded.
  void SaveImage2(TGraphic&, int32_t SaveFormat, const std::string&, const std::string& ImagePrefix,
                  int32_t& ImageSaveNo, std::string& Location, bool& DoDefault) override {
    ++Calls;
    LastFormat = SaveFormat;
    if (Handle) {
      Location = "http://example.invalid/" + ImagePrefix + std::to_string(++ImageSaveNo);
      DoDefault = false;
    }
  }
  bool Handle = false;
  int Calls = 0;
  int32_t LastFormat = -1;
};

TEST(ItemInfoAccess, PictureExportAsksTheAbsoluteRootFirst) {
  TempDir Dir;
  TSaveImageRoot Root;
  auto Table = std::make_unique<TTestTableItem>(&Root);
  // Moving the unique_ptr leaves the table itself in place, so Cell stays usable once Root holds
  // it.
  TTestCellData& Cell = Table->AddCell();
  Root.AddItem("", std::move(Table));
  TBitmap Bitmap(3, 2, pf24bit);
  int32_t Counter = 0;

  // The default writes the next numbered file beside the page.
  EXPECT_EQ(Cell.DoSaveImage2(Bitmap, 0, Dir.Path(), "img", Counter, clNone), "img1.bmp");
  // The call was made on the cell, yet the root's override counted it.
  EXPECT_EQ(Root.Calls, 1);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("img1.bmp")));
  // An existing file is never replaced.
  WriteFileBytes(Dir.File("img2.bmp"), "keep");
  // Counter is 1 here and img2.bmp is taken, so numbering moves on to 3.
  EXPECT_EQ(Root.DoSaveImage2(Bitmap, 0, Dir.Path(), "img", Counter, clNone), "img3.bmp");
  EXPECT_EQ(ReadFileBytes(Dir.File("img2.bmp")), "keep");

  // The handler's location, and no file.
  Root.Handle = true;
  EXPECT_EQ(Cell.DoSaveImage2(Bitmap, 1, Dir.Path(), "p", Counter, clNone), "http://example.invalid/p4");
  EXPECT_EQ(Root.LastFormat, 1);
  EXPECT_EQ(Counter, 4);
  // Format 1 would have written a .jpg, so that is the name to look for.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("p4.jpg")));
}

}  // namespace
