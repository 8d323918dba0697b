// Image lists: adding with a mask or a mask colour, tiles, drawing plain, greyed and blended,
// and taking an image back as a bitmap.
#include "platform/pictures/ImageList.h"

#include "platform/Exception.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/Bitmap.h"

#include <QImage>

#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

// Two 4 x 4 images side by side: red with a white corner at (0, 0), then blue.
std::unique_ptr<TBitmap> Strip() {
  auto Bitmap = std::make_unique<TBitmap>(8, 4, pf24bit);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 8; ++X)
      Bitmap->SetPixel(X, Y, X < 4 ? Red : Blue);
  Bitmap->SetPixel(0, 0, White);
  return Bitmap;
}

QImage Green(int W, int H) {
  QImage Image(W, H, QImage::Format_ARGB32);
  Image.fill(0xFF00FF00u);
  return Image;
}

}  // namespace

TEST(ImageList, AddsOneImagePerTileAndDrawsThemMasked) {
  TImageList List(4, 4);
  EXPECT_EQ(List.AddMasked(*Strip(), White), 0);
  EXPECT_EQ(List.Count(), 2);
  QImage Target = Green(10, 4);
  {
    TQtCanvas Canvas(Target);
    List.Draw(Canvas, 0, 0, 0);
    List.Draw(Canvas, 5, 0, 1);
    List.Draw(Canvas, 0, 0, 7);  // no such image: nothing
  }
  EXPECT_EQ(Target.pixel(0, 0), 0xFF00FF00u);  // the masked corner
  EXPECT_EQ(Target.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(Target.pixel(4, 1), 0xFF00FF00u);
  EXPECT_EQ(Target.pixel(6, 2), 0xFF0000FFu);

  // A mask bitmap: non-black pixels are transparent.
  TBitmap Mask(4, 4, pf1bit);
  Mask.Canvas().Brush().SetColor(Black);
  Mask.Canvas().FillRect(Rect(0, 0, 4, 4));
  Mask.SetPixel(3, 3, White);
  TBitmap Image(4, 4, pf24bit);
  Image.Canvas().Brush().SetColor(Blue);
  Image.Canvas().FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(List.Add(Image, &Mask), 2);
  QImage Second = Green(4, 4);
  {
    TQtCanvas Canvas(Second);
    List.Draw(Canvas, 0, 0, 2);
  }
  EXPECT_EQ(Second.pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(Second.pixel(2, 2), 0xFF0000FFu);
}

TEST(ImageList, DrawsBlendedAndGreyed) {
  TImageList List(4, 4);
  List.AddMasked(*Strip(), White);
  QImage Target = Green(8, 4);
  {
    TQtCanvas Canvas(Target);
    List.DrawBlended(Canvas, 0, 0, 0, Blue);
    List.Draw(Canvas, 4, 0, 0, false);
  }
  EXPECT_EQ(Target.pixel(0, 0), 0xFF00FF00u);  // masked pixels stay out
  EXPECT_EQ(Target.pixel(1, 1), 0xFF7F007Fu);  // red and blue half and half
  // Red's luminance 77 (0.3 x 255, rounded), half way to white: 166.
  EXPECT_EQ(Target.pixel(5, 1), 0xFFA6A6A6u);
}

TEST(ImageList, GivesImagesBackAsBitmapsWithTheirColours) {
  TImageList List(4, 4);
  List.AddMasked(*Strip(), White);
  TBitmap Bitmap;
  ASSERT_TRUE(List.GetBitmap(0, Bitmap));
  EXPECT_EQ(Bitmap.Width(), 4);
  EXPECT_EQ(Bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(Bitmap.Pixel(0, 0), White);  // the masked pixel keeps its colour
  EXPECT_EQ(Bitmap.Pixel(2, 2), Red);
  EXPECT_FALSE(List.GetBitmap(2, Bitmap));
  EXPECT_THROW(List.Delete(5), EListError);
  List.Delete(0);
  ASSERT_TRUE(List.GetBitmap(0, Bitmap));
  EXPECT_EQ(Bitmap.Pixel(0, 0), Blue);
  // A new size empties the list.
  List.SetSize(8, 8);
  EXPECT_EQ(List.Count(), 0);
}
