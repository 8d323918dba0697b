// The viewer's RTF load, once the formats library installed it: the content goes after the
// viewer's items in its sheet's styles; unreadable RTF answers false.
#include <gtest/gtest.h>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Stream.h"
#include "tests/support/HeadlessViewer.h"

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

}  // namespace
