// Sub-documents held by items: their roots, their own numbering lists and native round trips.
#include <gtest/gtest.h>

#include <memory>

#include "ContainerFixture.h"
#include "engine/model/MVStyle.h"
#include "engine/model/SubData.h"
#include "platform/Stream.h"

namespace {

TEST(SubData, RootsAreTheMainDocumentsAbsoluteRoot) {
  TMVStyle Sheet;
  mvx::test::TTestRootData Root(&Sheet);
  auto Table = std::make_unique<mvx::test::TTestTableItem>(&Root);
  mvx::test::TTestCellData& Cell = Table->AddCell();
  Root.AddItem("", std::move(Table));
  TMVSubData Sub(nullptr, &Cell);
  EXPECT_EQ(Sub.GetParentData(), &Root);
  EXPECT_EQ(Sub.GetRootData(), &Root);
  EXPECT_EQ(Sub.GetAbsoluteParentData(), &Root);
  EXPECT_EQ(Sub.GetAbsoluteRootData(), &Root);
  EXPECT_EQ(Sub.GetMVStyle(), &Sheet);
  EXPECT_EQ(Sub.GetControlFlags(), mvflRoot);
  EXPECT_EQ(Sub.State() & 1042u, 1042u);

  EXPECT_EQ(Sub.GetMarkers(false), nullptr);
  TMVMarkerList* Markers = Sub.GetMarkers(true);
  ASSERT_NE(Markers, nullptr);
  EXPECT_EQ(Sub.GetMarkers(false), Markers);
  Sub.DestroyMarkers();
  EXPECT_EQ(Sub.GetMarkers(false), nullptr);
  EXPECT_EQ(Sub.GetSeqList(false), nullptr);
  EXPECT_NE(Sub.GetSeqList(true), nullptr);
  Sub.DestroySeqList();
  EXPECT_EQ(Sub.GetSeqList(false), nullptr);
}

TEST(SubData, NativeRoundTripReplacesTheContent) {
  TMVStyle Sheet;
  mvx::test::TTestRootData Root(&Sheet);
  TMVSubData Source(nullptr, &Root);
  Source.AddTextNoTag("first", 1, 0);
  Source.AddTextNoTag("second", 0, -1);
  Source.AddBreak();
  Source.AddTextNoTag("third", 2, 1);
  TMemoryStream Stream;
  ASSERT_TRUE(Source.SaveToMVFStream(Stream));

  TMVSubData Target(nullptr, &Root);
  Target.AddTextNoTag("old", 0, 0);
  Stream.Seek(0, soBeginning);
  ASSERT_TRUE(Target.LoadFromMVFStream(Stream));
  EXPECT_EQ(mvx::test::Texts(Target), mvx::test::Texts(Source));
  EXPECT_EQ(mvx::test::Options(Target), mvx::test::Options(Source));
  EXPECT_EQ(Target.GetItemStyleNo(0), 1);
  EXPECT_EQ(Target.GetItemStyleNo(3), 2);
  EXPECT_EQ(Target.GetItemParaNo(3), 1);
}

}  // namespace
