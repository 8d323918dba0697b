// The viewer's RTF reading settings as a property: made on first use, another object's values
// copied in, none frees them.
#include <gtest/gtest.h>

#include "engine/layout/MarrowView.h"
#include "formats/rtf/RTFImport.h"
#include "tests/support/HeadlessViewer.h"

namespace {

TEST(ViewerRTFReadProperties, AreCopiedInOrFreed) {
  mvx::InstallRTFReader();
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  EXPECT_FALSE(View.HasRTFReadProperties());

  TMVRTFImportSettings Given;
  Given.LineBreaksAsParagraphs = true;
  View.SetRTFReadProperties(&Given);
  ASSERT_TRUE(View.HasRTFReadProperties());
  auto* Own = dynamic_cast<TMVRTFImportSettings*>(View.RTFReadProperties());
  ASSERT_NE(Own, nullptr);
  EXPECT_NE(Own, &Given);
  EXPECT_TRUE(Own->LineBreaksAsParagraphs);

  View.SetRTFReadProperties(Own);  // its own object: nothing changes
  EXPECT_EQ(View.RTFReadProperties(), Own);

  View.SetRTFReadProperties(nullptr);
  EXPECT_FALSE(View.HasRTFReadProperties());
}

}  // namespace
