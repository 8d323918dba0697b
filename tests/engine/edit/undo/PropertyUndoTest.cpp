// Published properties of an item changed by name, undone and redone.
#include <gtest/gtest.h>

#include "UndoTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"

using namespace mvx::undotest;

namespace {

// An item that publishes two integers and a string, as a table does its own properties.
class TPublishingItem : public TMVRectItemInfo {
public:
  using TMVRectItemInfo::TMVRectItemInfo;
  // Properties are found by name through the type information of the object itself, so the
  // override is what makes Width, Height and Caption reachable.
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType() {
    return mvx::DefineType<TPublishingItem, TPersistent>("TUndoTestPublishingItem", [](auto& B) {
      B.Integer("Width", &TPublishingItem::GetWidth, &TPublishingItem::SetWidth);
      B.Integer("Height", &TPublishingItem::GetHeight, &TPublishingItem::SetHeight);
      B.String("Caption", &TPublishingItem::GetCaption, &TPublishingItem::SetCaption);
    });
  }
  int32_t GetWidth() const { return Width; }
  void SetWidth(int32_t Value) { Width = Value; }
  int32_t GetHeight() const { return Height; }
  void SetHeight(int32_t Value) { Height = Value; }
  std::string GetCaption() const { return Caption; }
  void SetCaption(const std::string& Value) { Caption = Value; }
  // These starting values are the old values that the tests expect in the records and after an
  // undo.
  int32_t Width = 10;
  int32_t Height = 20;
  std::string Caption = "old";
};

class PropertyUndo : public ::testing::Test {
protected:
  PropertyUndo() {
    Doc.AddTextItem("text", 0, 0);
    auto Owned = std::make_unique<TPublishingItem>(&Doc);
    Owned->ParaNo = -1;
    // The pointer is taken before ownership moves to the document, and stays valid as long as the
    // document holds the item.
    Item = Owned.get();
    Doc.AddItem("", std::move(Owned));
    Doc.Format(false);
    // The group opens last, so the setup stays out of it and each test starts with an empty group
    // to record into.
    Doc.BeginUndoGroup(mvutModifyItem, false);
  }
  TUndoSheet Sheet;
  TUndoDocument Doc{Sheet};
  TPublishingItem* Item = nullptr;
};

}  // namespace

TEST_F(PropertyUndo, OnePropertyByName) {
  // The caller passes an empty record. When the value differs, the call fills in the old one, here
  // 10, and returns the record that the list now owns; when nothing changes it returns null.
  auto* Kept = Doc.SetItemIntPropertyWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperty>(), true, true, 30,
                                              "Width");
  ASSERT_NE(Kept, nullptr);
  EXPECT_EQ(Kept->Value, 10);
  EXPECT_EQ(Item->Width, 30);
  EXPECT_EQ(Doc.SetItemIntPropertyWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperty>(), true, true, 30,
                                           "Width"),
            nullptr);  // equal: no record
  EXPECT_NE(Doc.SetItemStrPropertyWithUndo(1, std::make_unique<TMVUndoModifyItemStrProperty>(), "new", "Caption"),
            nullptr);
  // Three calls leave two records, because the repeated width of 30 was already set.
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 2);

  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Item->Width, 10);
  EXPECT_EQ(Item->Caption, "old");
  Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Item->Width, 30);
  EXPECT_EQ(Item->Caption, "new");
}

TEST_F(PropertyUndo, SeveralPropertiesKeepOnlyThoseThatChanged) {
  using TList = std::vector<std::pair<std::string, int32_t>>;
  // Both values equal the current ones, so the whole record is dropped and the group stays empty
  // for the next call.
  EXPECT_EQ(Doc.SetItemIntPropertiesWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperties>(), true, false,
                                             TList{{"Width", 10}, {"Height", 20}}),
            nullptr);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 0);
  auto* Kept = Doc.SetItemIntPropertiesWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperties>(), true, false,
                                                TList{{"Width", 10}, {"Height", 25}});
  ASSERT_NE(Kept, nullptr);
  // Width is already 10 and is left out; Height goes from 20 to 25, so only its old value 20 is
  // kept.
  EXPECT_EQ(Kept->Properties, (TList{{"Height", 20}}));
  Doc.UndoHistory->Undo(Doc);
  EXPECT_EQ(Item->Height, 20);
  Doc.RedoHistory->Redo(Doc);
  EXPECT_EQ(Item->Height, 25);
}

TEST_F(PropertyUndo, AnUnknownNameChangesNothing) {
  using TList = std::vector<std::pair<std::string, int32_t>>;
  EXPECT_THROW(Doc.SetItemIntPropertyWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperty>(), true, true, 1,
                                              "Depth"),
               EPropertyError);
  // Width is a valid name and comes first, yet it must stay 10. All names therefore have to be
  // resolved before the first value is set, or the exception would leave a change without a
  // record.
  EXPECT_THROW(Doc.SetItemIntPropertiesWithUndo(1, std::make_unique<TMVUndoModifyItemIntProperties>(), true, true,
                                                TList{{"Width", 1}, {"Depth", 2}}),
               EPropertyError);
  EXPECT_EQ(Item->Width, 10);
  EXPECT_EQ(Doc.UndoHistory->LastGroup()->Count(), 0);
}
