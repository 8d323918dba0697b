// The image manager's picture operations: flips, the quarter turn and the negative against
// ImageMagick; effects and colour adjustments on pictures whose answer is known.
#include "platform/pictures/ImageEffects.h"

#include "PictureTestHelpers.h"

#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace mvx {
namespace {

// Red follows X and green follows Y, so at the sizes used here no two pixels are alike and any
// misplaced one is noticed. Alpha falls by 10 per column, from 255 to 195 at width 7; more than 26
// columns would take it below zero.
QImage Sample(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      I.setPixel(X, Y, qRgba(X * 40 % 256, Y * 60 % 256, (X + Y) * 25 % 256, 255 - X * 10));
  return I;
}

// Turns a colour into text like "#c86432", so a failed comparison prints something readable. Alpha
// is dropped on the way and needs its own check.
std::string Name(QRgb Colour) { return QColor(Colour).name().toStdString(); }

// Converting to one format first makes the result independent of the format an operation returns.
// The order is row by row, the same as that of MagickPixels, so the two vectors can be compared
// directly.
std::vector<uint32_t> Pixels(const QImage& Image) {
  const QImage I = Image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint32_t> Out;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      Out.push_back(I.pixel(X, Y));
  return Out;
}

TEST(ImageEffectsTest, GeometryAndNegativeMatchImageMagick) {
  MVX_REQUIRE_TOOL("convert");
  test::TempDir Dir;
  // The sides differ, so a quarter turn that forgets to swap width and height is caught.
  const QImage Image = Sample(7, 4);
  const std::string Source = Dir.File("s.png");
  ASSERT_TRUE(Image.save(QString::fromStdString(Source)));
  // Extra is the value of an option that needs one, passed as a separate argument, or null.
  struct Case {
    const char* Option;
    QImage (*Operation)(const QImage&);
    const char* Extra;
  };
  // ImageMagick turns clockwise for positive angles, so a left turn is -90.
  const Case Cases[] = {{"-flip", FlipVertical, nullptr},
                        {"-flop", FlipHorizontal, nullptr},
                        {"-rotate", RotateLeft90, "-90"},
                        {"-negate", Invert, nullptr}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Option);
    std::vector<std::string> Args = {Source, C.Option};
    if (C.Extra)
      Args.push_back(C.Extra);
    // Every round overwrites the same file. The ASSERT on Convert keeps a failed run from being
    // compared with the previous round's result.
    const std::string Target = Dir.File("t.png");
    Args.push_back(Target);
    ASSERT_EQ(test::Convert(Args), "");
    int32_t W = 0, H = 0;
    const std::vector<uint32_t> Expected = test::MagickPixels(Target, W, H);
    const QImage Ours = C.Operation(Image);
    EXPECT_EQ(Ours.width(), W);
    EXPECT_EQ(Ours.height(), H);
    // Whole ARGB values are compared without tolerance, so the operations must treat alpha as
    // ImageMagick does.
    EXPECT_EQ(Pixels(Ours), Expected);
  }
}

TEST(ImageEffectsTest, EffectsOnKnownPictures) {
  QImage Flat(5, 4, QImage::Format_RGB32);
  Flat.fill(qRgb(200, 100, 50));
  // A single bright dot on black: blurring spreads a ninth to each neighbour.
  QImage Dot(5, 5, QImage::Format_RGB32);
  Dot.fill(qRgb(0, 0, 0));
  // The channels are chosen to show rounding and clamping: a ninth of 90, 180 and 255 is 10, 20
  // and 28.33, which gives 28.
  Dot.setPixel(2, 2, qRgb(90, 180, 255));
  struct Case {
    const char* Name;
    QImage Image;
    TImageEffect Effect;
    QPoint At;
    QRgb Expected;
  };
  // The flat cases at (0, 0) and (4, 3) are corners, where neighbours are missing and the colour
  // must still not darken. Emboss adds its difference to 128: below and right of the dot that is
  // 128 + 90 = 218, while 128 + 180 is clamped to 255. Grey is 0.299 * 200 + 0.587 * 100 + 0.114 *
  // 50 = 124.2, so 124.
  const Case Cases[] = {
      {"blur keeps a flat picture", Flat, TImageEffect::Blur, {0, 0}, qRgb(200, 100, 50)},
      {"blur spreads a dot", Dot, TImageEffect::Blur, {1, 1}, qRgb(10, 20, 28)},
      {"sharpen keeps a flat picture", Flat, TImageEffect::Sharpen, {4, 3}, qRgb(200, 100, 50)},
      {"sharpen raises a dot", Dot, TImageEffect::Sharpen, {2, 2}, qRgb(255, 255, 255)},
      {"sharpen darkens around a dot", Dot, TImageEffect::Sharpen, {2, 1}, qRgb(0, 0, 0)},
      {"emboss makes a flat picture mid grey", Flat, TImageEffect::Emboss, {2, 2},
       qRgb(128, 128, 128)},
      {"emboss lights the lower right of a dot", Dot, TImageEffect::Emboss, {3, 3},
       qRgb(218, 255, 255)},
      {"greyscale by luma", Flat, TImageEffect::Greyscale, {1, 1}, qRgb(124, 124, 124)},
      {"sepia", Flat, TImageEffect::Sepia, {1, 1}, qRgb(165, 147, 114)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QImage Out = ApplyEffect(C.Image, C.Effect);
    EXPECT_EQ(Out.size(), C.Image.size());
    EXPECT_EQ(Name(Out.pixel(C.At)), Name(C.Expected));
  }
  // Alpha is kept.
  const QImage Alpha = Sample(3, 3);
  // The pictures above have no alpha channel, so this needs one of its own; at (2, 0) the alpha is
  // 255 - 20 = 235.
  EXPECT_EQ(qAlpha(ApplyEffect(Alpha, TImageEffect::Sepia).pixel(2, 0)), qAlpha(Alpha.pixel(2, 0)));
}

TEST(ImageEffectsTest, ColourAdjustments) {
  QImage Red(2, 2, QImage::Format_RGB32);
  Red.fill(qRgb(255, 0, 0));
  QImage Grey(2, 2, QImage::Format_RGB32);
  Grey.fill(qRgb(64, 64, 64));
  QImage Pink(2, 2, QImage::Format_RGB32);
  Pink.fill(qRgb(255, 128, 128));
  // The values of Adjust are, in order, brightness, contrast, saturation, hue in degrees and
  // gamma. Gamma is neutral at 1.0, not 0, so it is spelled out wherever the others are set.
  struct Case {
    const char* Name;
    QImage Image;
    TColorAdjustment Adjust;
    QRgb Expected;
  };
  // Brightness is a percentage of 255: -20 takes 51 from 64 and leaves 13. Contrast 100 doubles
  // the distance from 127.5, so 64 becomes 0.5 and rounds to 1. Without saturation pink becomes
  // the mean of its largest and smallest channel, 191.5 rounded to 192, and not its luma. Gamma 2
  // gives 255 * sqrt(64 / 255) = 127.7, so 128.
  const Case Cases[] = {
      {"nothing changes", Pink, {}, qRgb(255, 128, 128)},
      {"full brightness", Grey, {100, 0, 0, 0, 1.0}, qRgb(255, 255, 255)},
      {"brightness down", Grey, {-20, 0, 0, 0, 1.0}, qRgb(13, 13, 13)},
      {"no contrast", Pink, {0, -100, 0, 0, 1.0}, qRgb(128, 128, 128)},
      {"more contrast", Grey, {0, 100, 0, 0, 1.0}, qRgb(1, 1, 1)},
      {"no saturation", Pink, {0, 0, -100, 0, 1.0}, qRgb(192, 192, 192)},
      {"grey has no hue", Grey, {0, 0, 0, 120, 1.0}, qRgb(64, 64, 64)},
      {"hue a third round", Red, {0, 0, 0, 120, 1.0}, qRgb(0, 255, 0)},
      {"hue backwards", Red, {0, 0, 0, -120, 1.0}, qRgb(0, 0, 255)},
      {"gamma 2 lightens", Grey, {0, 0, 0, 0, 2.0}, qRgb(128, 128, 128)},
      {"values beyond the range clamp", Grey, {500, 0, 0, 0, 1.0}, qRgb(255, 255, 255)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The pictures are all one colour, so a single pixel stands for the whole result.
    EXPECT_EQ(Name(AdjustColor(C.Image, C.Adjust).pixel(1, 1)), Name(C.Expected));
  }
}

}  // namespace
}  // namespace mvx
