// PNG, JPEG, GIF and ICO pictures: files we write are judged by ImageMagick, files ImageMagick
// makes are read with its pixels; the per-class behaviour (JPEG settings, GIF frames, icon
// masks) is checked on small pictures.
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

#include "PictureTestHelpers.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

using namespace mvx::test;

namespace {

// TColor holds red in its lowest byte, so Red is 0x0000FF, while QImage and the ImageMagick pixels
// hold it in bits 16 to 23. Comparisons with those pixels therefore go through Argb() or use a
// literal such as 0xFFFF0000.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

// A 16 x 8 bitmap: left half red, right half blue, one white pixel at (3, 2).
std::unique_ptr<TBitmap> Pattern() {
  // The size is relied on below: 16 x 8 gives the 128 pixels checked after saving, and the colours
  // meet at column 8. Any change must be carried into the sample positions of the tests.
  auto Bitmap = std::make_unique<TBitmap>(16, 8, pf24bit);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 16; ++X)
      Bitmap->SetPixel(X, Y, X < 8 ? Red : Blue);
  Bitmap->SetPixel(3, 2, White);
  return Bitmap;
}

// The result is a signed int so that the difference of two channels in Near can go below zero
// before std::abs; with unsigned values it would wrap round.
int Channel(uint32_t P, int Shift) { return int((P >> Shift) & 0xFF); }
// Compares the three colour bytes only, each within Tolerance inclusive. Alpha is ignored, so
// 0x00FF0000 and 0xFFFF0000 count as equal; a test that cares about transparency has to look at
// the top byte itself.
bool Near(uint32_t A, uint32_t B, int Tolerance) {
  for (int Shift : {0, 8, 16})
    if (std::abs(Channel(A, Shift) - Channel(B, Shift)) > Tolerance)
      return false;
  return true;
}

// One row per file format. Make has to return a new graphic that already holds the bitmap. A
// Tolerance of 0 also turns on the exact check of the single white pixel.
struct TSaveCase {
  const char* Extension;
  const char* MagickFormat;
  std::function<std::unique_ptr<TGraphic>(const TBitmap&)> Make;
  int Tolerance;  // per channel; JPEG is lossy
};

}  // namespace

// Each format goes through two independent readers: ImageMagick judges the saved file, then the
// same class loads it back and draws it. A writer and a reader that share one mistake would pass
// the second check but not the first.
TEST(Codecs, SavedFilesAreReadByImageMagickWithTheirPixels) {
  MVX_REQUIRE_TOOL("identify");
  // The auto* parameter lets one lambda serve all four classes. The new object is passed in as a
  // raw pointer and is owned by the returned unique_ptr.
  auto Assigned = [](auto* Graphic, const TBitmap& Bitmap) {
    Graphic->Assign(&Bitmap);
    return std::unique_ptr<TGraphic>(Graphic);
  };
  // The picture has just three colours, which fit a GIF palette, so GIF can be held to a tolerance
  // of 0 like PNG and ICO.
  const TSaveCase Cases[] = {
      {"png", "PNG", [&](const TBitmap& B) { return Assigned(new TPNGObject, B); }, 0},
      {"jpg", "JPEG", [&](const TBitmap& B) { return Assigned(new TJPEGImage, B); }, 40},
      {"gif", "GIF", [&](const TBitmap& B) { return Assigned(new TGIFImage, B); }, 0},
      {"ico", "ICO", [&](const TBitmap& B) { return Assigned(new TIcon, B); }, 0},
  };
  TempDir Dir;
  const std::unique_ptr<TBitmap> Source = Pattern();
  for (const TSaveCase& Case : Cases) {
    SCOPED_TRACE(Case.Extension);
    std::unique_ptr<TGraphic> Graphic = Case.Make(*Source);
    const std::string File = Dir.File(std::string("out.") + Case.Extension);
    Graphic->SaveToFile(File);
    EXPECT_EQ(Identify(File), std::string(Case.MagickFormat) + " 16 8");
    int32_t W = 0, H = 0;
    const std::vector<uint32_t> Pixels = MagickPixels(File, W, H);
    // This has to stop the test, since the fixed indices below would read past the end of a
    // shorter vector.
    ASSERT_EQ(Pixels.size(), 128u);
    // Away from the JPEG's block edges and the lone pixel.
    EXPECT_TRUE(Near(Pixels[1 * 16 + 1], Argb(Red), Case.Tolerance)) << std::hex << Pixels[17];
    // Pixels are stored row by row, so (13, 6) is index 6 * 16 + 13 = 109, well inside the blue
    // half.
    EXPECT_TRUE(Near(Pixels[6 * 16 + 13], Argb(Blue), Case.Tolerance));
    // Lossy JPEG smears a lone pixel, so it is checked for the exact formats only. The mask drops
    // alpha and leaves the colour to compare.
    if (Case.Tolerance == 0) {
      EXPECT_EQ(Pixels[2 * 16 + 3] & 0xFFFFFFu, 0xFFFFFFu);
    }

    // Loaded back by the same class: the same size and pixels.
    std::unique_ptr<TGraphic> Loaded = Graphic->Clone();
    // Clone() supplies an object of the right class without naming it here. It starts with the
    // source's picture, so the green target and the pixel checks below judge what LoadFromFile put
    // in its place.
    Loaded->LoadFromFile(File);
    EXPECT_EQ(Loaded->Width(), 16);
    EXPECT_EQ(Loaded->Height(), 8);
    QImage Target(16, 8, QImage::Format_ARGB32);
    // Green is far from both red and blue, so a Draw that painted nothing would fail the checks
    // below.
    Target.fill(0xFF00FF00u);
    {
      // The inner scope destroys the canvas before the pixels of Target are read.
      TQtCanvas Canvas(Target);
      Canvas.Draw(0, 0, *Loaded);
    }
    EXPECT_TRUE(Near(Target.pixel(1, 1), Argb(Red), Case.Tolerance));
    EXPECT_TRUE(Near(Target.pixel(13, 6), Argb(Blue), Case.Tolerance));
  }
}

// ImageMagick makes each file and also says what its pixels are, so no expected values are stored
// here. The picture is drawn on opaque black, and ImageMagick's pixels are blended over the same
// black before the two are compared.
TEST(Codecs, ReadsFilesMadeByImageMagickWithItsPixels) {
  MVX_REQUIRE_TOOL("convert");
  // Options holds extra arguments for convert. An entry ending in a colon is an output format and
  // is joined to the file name instead of being passed by itself.
  struct TCase {
    const char* File;
    std::vector<std::string> Options;
    std::function<std::unique_ptr<TGraphic>()> Make;
    int Tolerance;
  };
  const TCase Cases[] = {
      // ImageMagick writes 16-bit samples by default; their reduction to 8 bits may round
      // the other way.
      {"rgb.png", {}, [] { return std::make_unique<TPNGObject>(); }, 1},
      {"rgb8.png", {"-depth", "8"}, [] { return std::make_unique<TPNGObject>(); }, 0},
      {"gray.png", {"-colorspace", "gray", "-depth", "8"}, [] { return std::make_unique<TPNGObject>(); }, 0},
      {"alpha.png", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel", "-depth", "8"},
       [] { return std::make_unique<TPNGObject>(); }, 1},
      {"palette.png", {"-colors", "8", "PNG8:"}, [] { return std::make_unique<TPNGObject>(); }, 0},
      {"deep.png", {"-depth", "16", "PNG48:"}, [] { return std::make_unique<TPNGObject>(); }, 1},
      {"rgb.jpg", {"-quality", "95"}, [] { return std::make_unique<TJPEGImage>(); }, 3},
      {"progressive.jpg", {"-interlace", "JPEG"}, [] { return std::make_unique<TJPEGImage>(); }, 3},
      {"gray.jpg", {"-colorspace", "gray"}, [] { return std::make_unique<TJPEGImage>(); }, 3},
      {"cmyk.jpg", {"-colorspace", "cmyk"}, [] { return std::make_unique<TJPEGImage>(); }, 12},
      {"plain.gif", {}, [] { return std::make_unique<TGIFImage>(); }, 0},
      {"interlaced.gif", {"-interlace", "GIF"}, [] { return std::make_unique<TGIFImage>(); }, 0},
      {"small.ico", {}, [] { return std::make_unique<TIcon>(); }, 0},
      {"png.ico", {"-define", "icon:auto-resize=256"}, [] { return std::make_unique<TIcon>(); }, 1},
  };
  TempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    const std::string File = Dir.File(Case.File);
    // The size has to come before the gradient it applies to. The yellow rectangle sits off
    // centre, in rows 4 to 9 of 20, so a picture read upside down or mirrored does not match.
    std::vector<std::string> Args{"-size", "24x20", "gradient:red-blue", "-fill", "yellow",
                                  "-draw", "rectangle 4,4 9,9"};
    std::string Prefix;
    for (const std::string& O : Case.Options) {
      // "PNG8:" ends in a colon and becomes "PNG8:" + File. "icon:auto-resize=256" only contains
      // one, so it stays an ordinary argument after -define.
      if (O.back() == ':')
        Prefix = O;
      else
        Args.push_back(O);
    }
    Args.push_back(Prefix + File);
    ASSERT_EQ(Convert(Args), "");
    int32_t W = 0, H = 0;
    const std::vector<uint32_t> Magick = MagickPixels(File, W, H);
    std::unique_ptr<TGraphic> Graphic = Case.Make();
    Graphic->LoadFromFile(File);
    // The expected size comes from ImageMagick and not from the 24 x 20 above, because one case
    // resizes its picture. A wrong size ends the test, as comparing pixels would then tell
    // nothing.
    ASSERT_EQ(Graphic->Width(), W);
    ASSERT_EQ(Graphic->Height(), H);
    QImage Target(W, H, QImage::Format_ARGB32);
    Target.fill(0xFF000000u);
    {
      TQtCanvas Canvas(Target);
      Canvas.Draw(0, 0, *Graphic);
    }
    // ImageMagick's pixels over the black the picture was drawn on.
    auto OverBlack = [](uint32_t P) {
      // Each channel becomes channel * A / 255, rounded to nearest by the 127. An opaque pixel
      // keeps its value and a fully transparent one turns black; 255 at alpha 128 gives (32640 +
      // 127) / 255 = 128.
      const uint32_t A = P >> 24;
      uint32_t Out = 0xFF000000u;
      for (int Shift : {0, 8, 16})
        Out |= ((((P >> Shift) & 0xFF) * A + 127) / 255) << Shift;
      return Out;
    };
    // Differences are counted and reported once per file with the first position, so a bad decoder
    // does not print a message for every pixel.
    int Wrong = 0;
    std::string First;
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const uint32_t Expected = OverBlack(Magick[size_t(Y * W + X)]);
        if (Near(Target.pixel(X, Y), Expected, Case.Tolerance))
          continue;
        if (Wrong++ == 0)
          First = std::to_string(X) + "," + std::to_string(Y);
      }
    EXPECT_EQ(Wrong, 0) << "first at " << First;
  }
}

// A bitmap's transparent colour has to become real alpha in the PNG and survive a save and a load.
// The marked pixel is in the bottom left corner, so rows stored in the wrong order would also
// show.
TEST(Codecs, PngKeepsItsAlphaChannel) {
  TBitmap Source(4, 4, pf24bit);
  Source.Canvas().Brush().SetColor(Red);
  Source.Canvas().FillRect(Rect(0, 0, 4, 4));
  Source.SetPixel(0, 3, White);
  Source.SetTransparent(true);
  Source.SetTransparentColor(White);
  TPNGObject Png;
  Png.Assign(&Source);
  EXPECT_TRUE(Png.Transparent());
  TMemoryStream Stream;
  Png.SaveToStream(Stream);
  // Saving leaves the position after the written data, so it is set back before the same stream is
  // read.
  Stream.SetPosition(0);
  TPNGObject Loaded;
  Loaded.LoadFromStream(Stream);
  EXPECT_TRUE(Loaded.Transparent());
  const TImageBits Bits = Loaded.Bitmap().ImageBits(true);
  // Only the alpha is tested here; the colour beneath a fully transparent pixel is left open.
  EXPECT_EQ(Bits.Pixel(0, 3) >> 24, 0u);
  EXPECT_EQ(Bits.Pixel(1, 1), 0xFFFF0000u);
}

// The luminance sampling factors of a JPEG's frame header (0x11: colour at full resolution).
int LumaSampling(const std::string& Data) {
  // The search starts after the two-byte start marker. From the 0xFF of the frame marker, the
  // length, precision, height, width, component count and first component id fill offsets 2 to 10,
  // which puts the sampling byte at 11. Only the baseline marker 0xC0 is matched, so a progressive
  // file gives -1. The uint8_t casts matter where char is signed, as 0xFF would otherwise compare
  // as -1.
  for (size_t I = 2; I + 11 < Data.size(); ++I)
    if (uint8_t(Data[I]) == 0xFF && uint8_t(Data[I + 1]) == 0xC0)
      return uint8_t(Data[I + 11]);
  return -1;
}

TEST(Codecs, JpegOfTheHighestQualityKeepsFullColourResolution) {
  const std::unique_ptr<TBitmap> Source = Pattern();
  // 99 and 100 pin the exact switch: 0x22 means two luminance samples per colour sample in both
  // directions, and only 100 gives 0x11.
  const std::pair<int, int> Cases[] = {{75, 0x22}, {99, 0x22}, {100, 0x11}};
  for (const auto& [Quality, Sampling] : Cases) {
    TJPEGImage Jpeg;
    // The quality is set before Assign, so the data made from the bitmap uses it.
    Jpeg.SetCompressionQuality(Quality);
    Jpeg.Assign(Source.get());
    EXPECT_EQ(LumaSampling(Jpeg.Data()), Sampling) << Quality;
  }
}

TEST(Codecs, JpegKeepsItsDataAndHonoursItsSettings) {
  const std::unique_ptr<TBitmap> Source = Pattern();
  TJPEGImage Jpeg;
  Jpeg.SetCompressionQuality(30);
  Jpeg.Assign(Source.get());
  // A copy is kept because Compress() below replaces the data with a larger encoding of the same
  // picture.
  const std::string Low = Jpeg.Data();
  Jpeg.SetCompressionQuality(100);
  Jpeg.Compress();
  EXPECT_GT(Jpeg.Data().size(), Low.size());

  // Saving writes the data as it was read.
  TMemoryStream In;
  FillStream(In, Low);
  TJPEGImage Loaded;
  Loaded.LoadFromStream(In);
  TMemoryStream Out;
  Loaded.SaveToStream(Out);
  // Byte equality shows that loading and saving does not encode again, which would cost quality
  // each time.
  EXPECT_EQ(Out.Bytes(), Low);
  EXPECT_FALSE(Loaded.Transparent());

  // Grey and 8-bit decoding.
  Loaded.SetGrayscale(true);
  // The setting is changed after loading, so Bitmap() has to follow the current settings and not
  // return an earlier decoding.
  EXPECT_EQ(Loaded.Bitmap().PixelFormat(), pf8bit);
  const TColor Gray = Loaded.Bitmap().Pixel(1, 1);
  EXPECT_EQ(Gray & 0xFF, (Gray >> 8) & 0xFF);
  EXPECT_EQ(Gray & 0xFF, (Gray >> 16) & 0xFF);
  // Grey is switched off first; otherwise the 8-bit format could still come from it, and the check
  // for red below would fail.
  Loaded.SetGrayscale(false);
  Loaded.SetPixelFormat(jf8Bit);
  EXPECT_EQ(Loaded.Bitmap().PixelFormat(), pf8bit);
  EXPECT_LE(Loaded.Bitmap().PaletteColors().size(), 256u);
  EXPECT_TRUE(Near(Argb(Loaded.Bitmap().Pixel(1, 1)), Argb(Red), 40))
      << std::hex << Loaded.Bitmap().Pixel(1, 1);

  // Assigned to a bitmap: the decoded pixels.
  TBitmap Bitmap;
  Bitmap.Assign(&Loaded);
  EXPECT_EQ(Bitmap.Width(), 16);
}

TEST(Codecs, GifAnimationGivesEveryFrameWithItsDelay) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  const std::string File = Dir.File("anim.gif");
  // Three 6 x 4 frames; the second covers only part of the screen and keeps the first below.
  ASSERT_EQ(Convert({"-dispose", "none", "-delay", "10", "-size", "6x4", "xc:red", "-delay", "25",
                     "-page", "6x4+2+1", "-size", "2x2", "xc:blue", "-delay", "50", "-page",
                     "6x4+0+0", "-size", "6x4", "xc:lime", "-loop", "3", File}),
            "");
  TGIFImage Gif;
  Gif.LoadFromFile(File);
  // The frames are fetched by index below, so a wrong count stops the test here.
  ASSERT_EQ(Gif.FrameCount(), 3);
  EXPECT_EQ(Gif.Width(), 6);
  EXPECT_EQ(Gif.Height(), 4);
  // GIF stores delays in hundredths of a second and FrameDelay gives milliseconds: 10 becomes 100.
  EXPECT_EQ(Gif.FrameDelay(0), 100);
  EXPECT_EQ(Gif.FrameDelay(1), 250);
  EXPECT_EQ(Gif.FrameDelay(2), 500);
  // ImageMagick's -loop counts the plays; the block holds the repeats after the first.
  EXPECT_EQ(Gif.LoopCount(), 2);
  // The second frame's 2 x 2 patch at +2+1 covers columns 2 to 3 and rows 1 to 2. So (3, 2)
  // changes with every frame, while (0, 0) lies outside the patch and must still show the first
  // frame's red.
  EXPECT_EQ(Gif.Frame(0).Pixel(3, 2), Red);
  EXPECT_EQ(Gif.Frame(1).Pixel(3, 2), Blue);
  EXPECT_EQ(Gif.Frame(1).Pixel(0, 0), Red);
  EXPECT_EQ(Gif.Frame(2).Pixel(3, 2), 0x00FF00);
  // With three frames the last valid index is 2, so 3 is the first one refused.
  EXPECT_THROW(Gif.Frame(3), EListError);

  // A copy writes the bytes read; a picture made from a bitmap is encoded anew.
  TGIFImage Copy;
  Copy.Assign(&Gif);
  TMemoryStream Saved;
  Copy.SaveToStream(Saved);
  EXPECT_EQ(Saved.Bytes(), ReadFileBytes(File));
  TBitmap First;
  // A bitmap takes one still picture from the animation: red at (3, 2) shows that it is frame 0.
  First.Assign(&Gif);
  EXPECT_EQ(First.Pixel(3, 2), Red);
  TGIFImage Single;
  Single.Assign(&First);
  const std::string Out = Dir.File("single.gif");
  Single.SaveToFile(Out);
  EXPECT_EQ(Identify(Out), "GIF 6 4");
  int32_t W = 0, H = 0;
  const std::vector<uint32_t> Pixels = MagickPixels(Out, W, H);
  ASSERT_EQ(Pixels.size(), 24u);
  EXPECT_EQ(Pixels[2 * 6 + 3], Argb(Red));
}

TEST(Codecs, IconTransparencyComesFromItsMask) {
  TBitmap Source(1, 1, pf24bit);
  // Nothing paints the enlarged area outside the blue square. The test counts on it being White,
  // the transparent colour set below, or the corner of the icon would not be see-through.
  Source.SetSize(8, 8);
  Source.Canvas().Brush().SetColor(Blue);
  Source.Canvas().FillRect(Rect(2, 2, 6, 6));
  Source.SetTransparent(true);
  Source.SetTransparentColor(White);
  TIcon Icon;
  Icon.Assign(&Source);
  // An icon refuses to be resized; the exception must leave it usable, as it is saved next.
  EXPECT_THROW(Icon.SetWidth(16), EInvalidGraphicOperation);
  TMemoryStream Stream;
  Icon.SaveToStream(Stream);
  Stream.SetPosition(0);
  TIcon Loaded;
  Loaded.LoadFromStream(Stream);
  QImage Target(8, 8, QImage::Format_ARGB32);
  Target.fill(0xFF00FF00u);
  {
    TQtCanvas Canvas(Target);
    Canvas.Draw(0, 0, Loaded);
  }
  // The green background has to show through at the corner, and the blue square has to cover it at
  // (3, 3).
  EXPECT_EQ(Target.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Target.pixel(3, 3), 0xFF0000FFu);
}
