// The style sheet's picture for pictures that cannot be shown, and the cursors it registers.
#include <gtest/gtest.h>

#include "engine/model/MVStyle.h"
#include "engine/model/ScreenCursors.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Picture.h"

namespace {

TEST(StyleSheetInvalidPicture, BuiltInPictureIsMadeOnceAndReplacedByCopies) {
  TMVStyle Sheet;
  TPicture* Built = Sheet.InvalidPicture();
  ASSERT_NE(Built, nullptr);
  EXPECT_EQ(Sheet.InvalidPicture(), Built);
  auto* Bitmap = dynamic_cast<TBitmap*>(Built->Graphic());
  ASSERT_NE(Bitmap, nullptr);
  EXPECT_EQ(Bitmap->Width(), 24);
  EXPECT_EQ(Bitmap->Height(), 24);
  EXPECT_EQ(Bitmap->Pixel(0, 0), TColor(0x808080));
  EXPECT_EQ(Bitmap->Pixel(12, 12), TColor(0x0000FF));
  EXPECT_EQ(Bitmap->Pixel(12, 3), TColor(0xFFFFFF));

  // Its own picture changes nothing.
  Sheet.SetInvalidPicture(Built);
  EXPECT_EQ(Sheet.InvalidPicture(), Built);
  EXPECT_EQ(Sheet.InvalidPicture()->Width(), 24);

  // Another picture is copied, not shared.
  TPicture Other;
  Other.TakeGraphic(std::make_unique<TBitmap>(5, 7));
  Sheet.SetInvalidPicture(&Other);
  ASSERT_NE(Sheet.InvalidPicture(), &Other);
  EXPECT_EQ(Sheet.InvalidPicture()->Width(), 5);
  EXPECT_EQ(Sheet.InvalidPicture()->Height(), 7);
  EXPECT_NE(Sheet.InvalidPicture()->Graphic(), Other.Graphic());

  // None frees it; the next read makes the built-in one again.
  Sheet.SetInvalidPicture(nullptr);
  EXPECT_EQ(Sheet.InvalidPicture()->Width(), 24);
}

TEST(StyleSheetCursors, SheetRegistersTheJumpAndLineSelectionCursors) {
  TMVStyle Sheet;
  EXPECT_EQ(Sheet.JumpCursor(), 101);
  EXPECT_EQ(Sheet.LineSelectCursor(), 106);
  const auto Jump = mvx::FindScreenCursor(101);
  ASSERT_TRUE(Jump.has_value());
  EXPECT_EQ(Jump->Shape, mvcurHand);
  const auto Flip = mvx::FindScreenCursor(106);
  ASSERT_TRUE(Flip.has_value());
  EXPECT_EQ(Flip->Shape, mvcurFlipArrow);
  EXPECT_EQ(Flip->Resource, "MV_FLIPARROW_CURSOR");
  EXPECT_FALSE(mvx::FindScreenCursor(102).has_value());
}

}  // namespace
