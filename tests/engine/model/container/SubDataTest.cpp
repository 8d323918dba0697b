// Sub-documents held by items: their roots, their own numbering lists and native round trips.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContainerFixture.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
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
  EXPECT_EQ(Sub.GetControlFlags(), 1042);
  EXPECT_EQ(Sub.State(), 0u);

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

// A root that answers hyperlink targets and records the read maps it is asked to free.
struct TAnsweringRoot : mvx::test::TTestRootData {
  using TTestRootData::TTestRootData;
  std::string GetJumpURL(int32_t Id) override { return "target" + std::to_string(Id); }
  void FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own) override {
    Freed.push_back(Own);
    Maps.Free();
  }
  using TTestRootData::DoControlAction;
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo*, int32_t, TCustomMVData&) override {
    Controls.push_back(Action);
  }
  std::vector<bool> Freed;
  std::vector<TMVControlAction> Controls;
};

// The flag word is the note text's own: it starts at 1042 without the main-document bit,
// changes only when set here, and the main document's flags and the state stay apart.
TEST(SubData, TheFlagWordIsItsOwn) {
  TMVStyle Sheet;
  TAnsweringRoot Root(&Sheet);
  TMVSubData Sub(nullptr, &Root);
  EXPECT_EQ(Sub.GetControlFlags(), TMVSubData::DefaultFlags);
  EXPECT_EQ(Sub.GetControlFlags() & mvflRoot, 0);
  EXPECT_EQ(Sub.State(), 0u);
  for (const uint16_t Flags : {uint16_t(0), uint16_t(mvflRoot | 2), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(Flags);
    Sub.SetControlFlags(Flags);
    EXPECT_EQ(Sub.GetControlFlags(), Flags);
    EXPECT_EQ(Root.GetControlFlags(), mvflRoot);
    EXPECT_EQ(Sub.State(), 0u);
  }
}

// A note's text is not laid out: its hyperlinks have no numbers that the root could answer.
// Read maps go to the root unless they are the note's own.
TEST(SubData, AsksTheRootForReadMapsButNotForTargetsOrControls) {
  TMVStyle Sheet;
  TAnsweringRoot Root(&Sheet);
  TMVSubData Sub(nullptr, &Root);
  EXPECT_EQ(Root.GetURL(3), "target3");
  EXPECT_EQ(Sub.GetURL(3), "");
  TMVFReadMaps Maps;
  Maps.TextStyles = std::make_unique<TMVIntegerList>();
  Sub.FreeMVFReadMaps(Maps, false);
  EXPECT_EQ(Root.Freed, std::vector<bool>{false});
  EXPECT_TRUE(Maps.Empty());
  Maps.ParaStyles = std::make_unique<TMVIntegerList>();
  Sub.FreeMVFReadMaps(Maps, true);
  EXPECT_EQ(Root.Freed, std::vector<bool>{false});
  EXPECT_TRUE(Maps.Empty());
  // Nor are the actions of its controls: it has no control to place them in.
  Sub.DoControlAction(mvcaDestroy, nullptr, 0);
  Root.DoControlAction(mvcaDestroy, nullptr, 0);
  EXPECT_EQ(Root.Controls, std::vector<TMVControlAction>{mvcaDestroy});
  // Without a main document nothing is passed on.
  TMVSubData Alone(nullptr, nullptr);
  Maps.ListStyles = std::make_unique<TMVIntegerList>();
  Alone.FreeMVFReadMaps(Maps, false);
  EXPECT_FALSE(Maps.Empty());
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

// A note's text is written as a document of its own, with the text styles its items use: read
// into a note of another document whose sheet lacks them, its items keep their look. The flag
// word is the note's own again afterwards.
TEST(SubData, ItsNativeFormCarriesItsTextStyles) {
  TMVStyle SourceSheet;
  TMVStandaloneData SourceRoot(&SourceSheet);
  SourceRoot.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());  // text style tables saved
  TMVSubData Source(nullptr, &SourceRoot);
  const int32_t Italic = 3;
  ASSERT_LT(Italic, SourceSheet.TextStyles().Count());
  ASSERT_TRUE(SourceSheet.TextStyles().Items(Italic)->Style().Contains(fsItalic));
  Source.AddTextNoTag("slanted", Italic, 0);
  TMemoryStream Stream;
  ASSERT_TRUE(Source.SaveToMVFStream(Stream));
  EXPECT_EQ(Source.GetControlFlags(), TMVSubData::DefaultFlags);

  TMVStyle TargetSheet;
  while (TargetSheet.TextStyles().Count() > 1)
    TargetSheet.TextStyles().Delete(TargetSheet.TextStyles().Count() - 1);
  TMVStandaloneData TargetRoot(&TargetSheet);
  TargetRoot.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
  TMVSubData Target(nullptr, &TargetRoot);
  Stream.Seek(0, soBeginning);
  ASSERT_TRUE(Target.LoadFromMVFStream(Stream));
  ASSERT_EQ(Target.GetItemCount(), 1);
  const int32_t StyleNo = Target.GetItemStyleNo(0);
  ASSERT_LT(StyleNo, TargetSheet.TextStyles().Count());
  EXPECT_TRUE(TargetSheet.TextStyles().Items(StyleNo)->Style().Contains(fsItalic));
}

}  // namespace
