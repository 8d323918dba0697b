// The resampler against ImageMagick's filters, and the properties every filter keeps.
#include "platform/pictures/Resample.h"

#include "PictureTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mvx::test::TempDir;

struct TFilterCase {
  TResampleFilter Filter;
  const char* MagickName;  // the same kernel in ImageMagick's -filter
};

constexpr TFilterCase FilterCases[] = {
    {rfNone, "Point"},        {rfTriangle, "Triangle"}, {rfHermite, "Hermite"},
    {rfBell, "Quadratic"},    {rfBSpline, "Spline"},    {rfLanczos3, "Lanczos"},
    {rfMitchell, "Mitchell"},
};

// A grey zone plate: rings whose frequency grows with the distance from the centre, reaching
// the sampling limit at the middle of each edge. Written as a binary PPM.
std::string WriteZonePlate(const std::string& Path, int Size) {
  std::string Bytes = "P6\n" + std::to_string(Size) + " " + std::to_string(Size) + "\n255\n";
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X) {
      const double DX = X + 0.5 - Size / 2.0, DY = Y + 0.5 - Size / 2.0;
      const double V = 127.5 + 127.5 * std::cos(std::numbers::pi * (DX * DX + DY * DY) / Size);
      Bytes.append(3, char(uint8_t(std::lround(V))));
    }
  mvx::test::WriteFileBytes(Path, Bytes);
  return Path;
}

TImageBits MagickBits(const std::string& Path) {
  TImageBits Bits;
  Bits.Pixels = mvx::test::MagickPixels(Path, Bits.Width, Bits.Height);
  return Bits;
}

// Peak signal-to-noise ratio over the colour channels, in dB (infinite when equal).
double Psnr(const TImageBits& A, const TImageBits& B) {
  double Squares = 0.0;
  for (size_t I = 0; I < A.Pixels.size(); ++I)
    for (int Shift : {0, 8, 16}) {
      const double D =
          double((A.Pixels[I] >> Shift) & 0xFF) - double((B.Pixels[I] >> Shift) & 0xFF);
      Squares += D * D;
    }
  if (Squares == 0.0)
    return INFINITY;
  const double Mse = Squares / (3.0 * double(A.Pixels.size()));
  return 10.0 * std::log10(255.0 * 255.0 / Mse);
}

void PrintTo(const TFilterCase& Case, std::ostream* Out) {
  *Out << Case.MagickName;
}

class ResampleAgainstMagick : public testing::TestWithParam<TFilterCase> {};

// Photo-like pictures (ImageMagick's built-in photograph enlarged, a fractal landscape) and the
// zone plate, each shrunk and enlarged to sizes that are no simple fraction of the original.
TEST_P(ResampleAgainstMagick, MatchesTheSameKernel) {
  MVX_REQUIRE_TOOL("convert");
  const TFilterCase Case = GetParam();
  TempDir Dir;
  ASSERT_EQ(mvx::test::Convert(
                {"rose:", "-filter", "Lanczos", "-resize", "420x276!", Dir.File("rose.png")}),
            "");
  ASSERT_EQ(mvx::test::Convert(
                {"-seed", "7", "-size", "360x270", "plasma:fractal", Dir.File("plasma.png")}),
            "");
  const std::string Pictures[] = {Dir.File("rose.png"), Dir.File("plasma.png"),
                                  WriteZonePlate(Dir.File("zone.ppm"), 800)};
  struct {
    int Width, Height;
  } const Sizes[] = {{230, 170}, {997, 613}};
  for (const std::string& Picture : Pictures) {
    const TImageBits Source = MagickBits(Picture);
    ASSERT_GT(Source.Width, 0) << Picture;
    for (const auto& Size : Sizes) {
      const std::string Geometry = std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
      SCOPED_TRACE(Picture + " to " + Geometry);
      const std::string Out = Dir.File("out.png");
      ASSERT_EQ(
          mvx::test::Convert({Picture, "-filter", Case.MagickName, "-resize", Geometry + "!", Out}),
          "");
      const TImageBits Expected = MagickBits(Out);
      const TImageBits Ours = mvx::Resample(Source, Size.Width, Size.Height, Case.Filter);
      ASSERT_EQ(Ours.Width, Expected.Width);
      ASSERT_EQ(Ours.Height, Expected.Height);
      if (Case.Filter == rfNone)
        EXPECT_TRUE(Ours.Pixels == Expected.Pixels) << Psnr(Ours, Expected) << " dB";
      else
        EXPECT_GE(Psnr(Ours, Expected), 45.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, ResampleAgainstMagick, testing::ValuesIn(FilterCases),
                         [](const testing::TestParamInfo<TFilterCase>& Info) {
                           return std::string(Info.param.MagickName);
                         });

TImageBits Filled(int32_t Width, int32_t Height, uint32_t Pixel, bool HasAlpha = false) {
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.HasAlpha = HasAlpha;
  Bits.Pixels.assign(size_t(Width) * size_t(Height), Pixel);
  return Bits;
}

// Every output pixel's weights add up to one: a flat colour stays that colour at any ratio,
// from a thousandfold shrink to a five-hundredfold enlargement.
TEST(Resample, KeepsAFlatColourAtAnyRatio) {
  struct {
    int32_t Width, Height, NewWidth, NewHeight;
  } const Sizes[] = {{1000, 3, 1, 1}, {2, 2, 999, 1}, {7, 5, 3, 11}, {1, 1, 4, 4}};
  for (const TFilterCase& Case : FilterCases)
    for (const auto& Size : Sizes) {
      SCOPED_TRACE(std::string(Case.MagickName) + " " + std::to_string(Size.Width) + "x" +
                   std::to_string(Size.Height) + " to " + std::to_string(Size.NewWidth) + "x" +
                   std::to_string(Size.NewHeight));
      const TImageBits Result = mvx::Resample(Filled(Size.Width, Size.Height, 0xFF3C8AD2),
                                              Size.NewWidth, Size.NewHeight, Case.Filter);
      ASSERT_EQ(Result.Pixels.size(), size_t(Size.NewWidth) * size_t(Size.NewHeight));
      for (uint32_t Pixel : Result.Pixels)
        ASSERT_EQ(Pixel, 0xFF3C8AD2u);
    }
}

// Kernels that are 1 at the centre and 0 at every other whole distance give the picture back
// when the size stays; a sampling grid off by half a pixel would not.
TEST(Resample, InterpolatingKernelsKeepTheSameSize) {
  TImageBits Source = Filled(37, 23, 0);
  for (size_t I = 0; I < Source.Pixels.size(); ++I)
    Source.Pixels[I] = 0xFF000000u | uint32_t(I * 2654435761u >> 8 & 0xFFFFFF);
  for (TResampleFilter Filter : {rfNone, rfTriangle, rfHermite, rfLanczos3}) {
    SCOPED_TRACE(int(Filter));
    EXPECT_TRUE(mvx::Resample(Source, 37, 23, Filter).Pixels == Source.Pixels);
  }
}

// Colours are weighted by alpha: the colour hidden under transparent pixels never shows, and
// the coverage is spread as alpha.
TEST(Resample, TransparentPixelsLendNoColour) {
  TImageBits Source = Filled(40, 10, 0x00FF0000, true);  // transparent red
  for (int32_t Y = 0; Y < 10; ++Y)
    for (int32_t X = 20; X < 40; ++X)
      Source.Pixels[size_t(Y) * 40 + size_t(X)] = 0xFF0000FF;  // opaque blue, right half
  for (const TFilterCase& Case : FilterCases)
    for (int32_t NewWidth : {13, 97}) {
      SCOPED_TRACE(std::string(Case.MagickName) + " to " + std::to_string(NewWidth));
      const TImageBits Result = mvx::Resample(Source, NewWidth, 7, Case.Filter);
      ASSERT_TRUE(Result.HasAlpha);
      for (uint32_t Pixel : Result.Pixels) {
        if ((Pixel >> 24) == 0)  // nearest copies the pixel, the filters leave no colour
          EXPECT_EQ(Pixel, Case.Filter == rfNone ? 0x00FF0000u : 0u);
        else
          EXPECT_EQ(Pixel & 0xFFFFFF, 0x0000FFu);
      }
      EXPECT_EQ(Result.Pixels.front() >> 24, 0u);
      EXPECT_EQ(Result.Pixels.back() >> 24, 0xFFu);
    }
}

// A tall picture shrunk two-thousandfold needs a kernel of thousands of rows: the pass then
// works without keeping unpacked rows, and gives what the kept rows give on a narrow strip of
// the same picture (at an unchanged width Lanczos leaves every column as it is).
TEST(Resample, HugeShrinkFactorsGiveTheSameColumns) {
  TImageBits Wide = Filled(4000, 2000, 0, true);
  uint32_t State = 7;
  for (uint32_t& Pixel : Wide.Pixels) {
    State = State * 1664525u + 1013904223u;
    Pixel = State;
  }
  TImageBits Strip = Filled(100, 2000, 0, true);
  for (int32_t Y = 0; Y < 2000; ++Y)
    for (int32_t X = 0; X < 100; ++X)
      Strip.Pixels[size_t(Y) * 100 + size_t(X)] = Wide.Pixels[size_t(Y) * 4000 + size_t(X)];
  const TImageBits WideResult = mvx::Resample(Wide, 4000, 1, rfLanczos3);
  const TImageBits StripResult = mvx::Resample(Strip, 100, 1, rfLanczos3);
  ASSERT_EQ(WideResult.Pixels.size(), 4000u);
  ASSERT_EQ(StripResult.Pixels.size(), 100u);
  for (size_t X = 0; X < 100; ++X)
    ASSERT_EQ(WideResult.Pixels[X], StripResult.Pixels[X]) << X;
}

TEST(Resample, RefusesWhatIsNoPicture) {
  const TImageBits Picture = Filled(4, 3, 0xFF102030);
  TImageBits Short = Picture;
  Short.Pixels.pop_back();
  struct {
    const TImageBits* Source;
    int32_t Width, Height;
    int32_t Filter;
  } const Cases[] = {{&Picture, 0, 3, rfTriangle}, {&Picture, 4, -1, rfTriangle},
                     {&Picture, 4, 3, -1},         {&Picture, 4, 3, 7},
                     {&Short, 4, 3, rfNone},       {&Short, 8, 6, rfLanczos3}};
  for (const auto& Case : Cases) {
    const TImageBits Result =
        mvx::Resample(*Case.Source, Case.Width, Case.Height, TResampleFilter(Case.Filter));
    EXPECT_EQ(Result.Width, 0);
    EXPECT_TRUE(Result.Pixels.empty());
  }
}

}  // namespace
