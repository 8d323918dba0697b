// The viewer's RTF load, once the formats library installed it: the content goes after the
// viewer's items in its sheet's styles; unreadable RTF answers false. The read reports its
// progress and asks for linked pictures through the viewer's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "tests/formats/rtf/TestPictures.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestSupport.h"

namespace {

bool Load(TMarrowView& View, const std::string& Rtf) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  return View.LoadRTFFromStream(Stream);
}

TEST(ViewerRTFLoad, AppendsTheDocument) {
  mvx::InstallRTFReader();
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  View.AddTextNoTag("before", 0, 0);
  ASSERT_TRUE(Load(View, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\b strong}\\par next}"));
  TCustomMVData& Data = View.MVData();
  ASSERT_EQ(Data.GetItemCount(), 3);
  EXPECT_EQ(Data.GetItemTextRaw(1), "strong");
  EXPECT_TRUE(Data.GetItem(1)->StartsParagraph());
  EXPECT_TRUE(Fixture.Sheet.TextStyles().Items(Data.GetItem(1)->StyleNo)->Style().Contains(fsBold));
  EXPECT_EQ(Data.GetItemTextRaw(2), "next");
  View.Format();

  EXPECT_FALSE(Load(View, "{\\rtf1 unbalanced"));
}

// A large read reports its start, then once for every block of input read with the share done
// so far, then its end; a small one reports nothing.
TEST(ViewerRTFLoad, ReportsTheProgressOfALargeRead) {
  mvx::InstallRTFReader();
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  using TReport = std::tuple<TMVLongOperation, TMVProgressStage, int>;
  std::vector<TReport> Reports;
  View.OnProgress = [&](TCustomMarrowView&, TMVLongOperation Operation, TMVProgressStage Stage, uint8_t Percent) {
    Reports.emplace_back(Operation, Stage, int(Percent));
  };
  std::string Large = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ";
  while (Large.size() < 60000)
    Large += "A line of text to make the file large enough.\\par\n";
  Large += "}";
  ASSERT_TRUE(Load(View, Large));
  ASSERT_GE(Reports.size(), 3u);
  EXPECT_EQ(Reports.front(), TReport(mvloLoading, mvpstgStarting, 0));
  EXPECT_EQ(Reports.back(), TReport(mvloLoading, mvpstgEnding, 0));
  const std::vector<TReport> Running(Reports.begin() + 1, Reports.end() - 1);
  // One report per block of 4096 bytes (and one more when the end is found).
  const size_t Blocks = (Large.size() + 4095) / 4096;
  EXPECT_GE(Running.size(), Blocks);
  EXPECT_LE(Running.size(), Blocks + 1);
  int Last = -1;
  for (const auto& [Operation, Stage, Percent] : Running) {
    EXPECT_EQ(Operation, mvloLoading);
    EXPECT_EQ(Stage, mvpstgRunning);
    EXPECT_GE(Percent, Last);
    EXPECT_LE(Percent, 100);
    Last = Percent;
  }
  EXPECT_GE(Last, 90);

  Reports.clear();
  ASSERT_TRUE(Load(View, "{\\rtf1 small\\par}"));
  EXPECT_TRUE(Reports.empty());
}

// A picture the file names (an INCLUDEPICTURE field) is asked of the viewer with its place
// beside the file; what the viewer gives is inserted. When the viewer gives nothing, the file
// itself is read; when there is no file either, the field's result stays.
TEST(ViewerRTFLoad, AsksTheViewerForLinkedPictures) {
  mvx::InstallRTFReader();
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("beside.png"), mvx::test::PngBytes(6, 4));
  const std::string Rtf =
      "{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE \"given.png\" \\\\d}{\\fldrslt}}"
      "b{\\field{\\*\\fldinst INCLUDEPICTURE \"beside.png\" \\\\d}{\\fldrslt}}"
      "c{\\field{\\*\\fldinst INCLUDEPICTURE \"missing.png\" \\\\d}{\\fldrslt missing}}}";
  mvx::test::WriteFileBytes(Dir.File("doc.rtf"), Rtf);
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  std::vector<std::string> Asked;
  View.OnImportPicture = [&](TCustomMarrowView&, const std::string& Location, int32_t, int32_t,
                             std::unique_ptr<TGraphic>& Graphic) {
    Asked.push_back(Location);
    if (Location.ends_with("given.png"))
      Graphic = std::make_unique<TBitmap>(9, 7);
  };
  ASSERT_TRUE(View.LoadRTF(Dir.File("doc.rtf")));
  EXPECT_EQ(Asked, (std::vector<std::string>{Dir.File("given.png"), Dir.File("beside.png"), Dir.File("missing.png")}));
  std::vector<std::string> Content;
  const TCustomMVData& Data = View.MVData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    if (const auto* Picture = dynamic_cast<const TMVGraphicItemInfo*>(Data.GetItem(I)))
      Content.push_back(std::to_string(Picture->GetGraphic()->Width()) + "x" +
                        std::to_string(Picture->GetGraphic()->Height()));
    else
      Content.push_back(Data.GetItemTextRaw(I));
  }
  EXPECT_EQ(Content, (std::vector<std::string>{"a", "9x7", "b", "6x4", "cmissing"}));
}

}  // namespace

