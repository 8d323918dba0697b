// TBitmap: pixel formats, BMP files read and written (judged by ImageMagick), DIBs and DDBs as
// RTF and the clipboard give them, the canvas on a bitmap, transparency.
#include "platform/pictures/Bitmap.h"

#include "PictureTestHelpers.h"

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/PictureErrors.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace mvx::test;

namespace {

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

// A 5 x 3 test pattern: a red top row, a blue pixel at (1, 1), white elsewhere, and a black
// pixel at (4, 2). Five columns make every row's length need padding.
void Paint(TBitmap& Bitmap) {
  Bitmap.SetSize(5, 3);
  for (int X = 0; X < 5; ++X)
    for (int Y = 0; Y < 3; ++Y)
      Bitmap.SetPixel(X, Y, Y == 0 ? Red : White);
  Bitmap.SetPixel(1, 1, Blue);
  Bitmap.SetPixel(4, 2, Black);
}

TColor Expected(int X, int Y, bool Monochrome) {
  if (X == 4 && Y == 2)
    return Black;
  if (Monochrome)
    return Y == 0 || (X == 1 && Y == 1) ? Black : White;
  if (X == 1 && Y == 1)
    return Blue;
  return Y == 0 ? Red : White;
}

struct TFormatCase {
  TPixelFormat Format;
  const char* Name;
  int32_t RowSize;  // of a 5-pixel row
};
constexpr TFormatCase Formats[] = {
    {pf1bit, "1 bit", 4}, {pf4bit, "4 bits", 4},   {pf8bit, "8 bits", 8},
    {pf24bit, "24 bits", 16}, {pf32bit, "32 bits", 20}, {pf16bit, "16 bits", 12},
};

}  // namespace

TEST(Bitmap, SavesEveryPixelFormatAsABmpThatImageMagickReads) {
  MVX_REQUIRE_TOOL("identify");
  TempDir Dir;
  for (const TFormatCase& Case : Formats) {
    SCOPED_TRACE(Case.Name);
    TBitmap Bitmap(1, 1, Case.Format);
    Paint(Bitmap);
    EXPECT_EQ(Bitmap.RowSize(), Case.RowSize);
    const std::string File = Dir.File(std::string("out-") + std::to_string(Case.Format) + ".bmp");
    Bitmap.SaveToFile(File);
    EXPECT_EQ(Identify(File).substr(0, 3), "BMP");
    int32_t W = 0, H = 0;
    const std::vector<uint32_t> Pixels = MagickPixels(File, W, H);
    ASSERT_EQ(W, 5);
    ASSERT_EQ(H, 3);
    ASSERT_EQ(Pixels.size(), 15u);
    for (int Y = 0; Y < 3; ++Y)
      for (int X = 0; X < 5; ++X)
        EXPECT_EQ(Pixels[size_t(Y * 5 + X)] | 0xFF000000u,
                  Argb(Expected(X, Y, Case.Format == pf1bit)))
            << X << "," << Y;

    // And back: the same format and pixels.
    TBitmap Loaded;
    Loaded.LoadFromFile(File);
    EXPECT_EQ(Loaded.PixelFormat(), Case.Format);
    EXPECT_EQ(Loaded.Width(), 5);
    for (int Y = 0; Y < 3; ++Y)
      for (int X = 0; X < 5; ++X)
        EXPECT_EQ(Loaded.Pixel(X, Y), Expected(X, Y, Case.Format == pf1bit)) << X << "," << Y;
  }
}

TEST(Bitmap, ReadsBmpFilesMadeByImageMagick) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Options;
    const char* Output;  // ImageMagick's coder prefix
    TPixelFormat Format;
  };
  // Two colours make a 1-bit file, a gradient of at most 16 a 4-bit one, and of more an 8-bit
  // one; "bmp4" writes the V4/V5 header with bit-field masks.
  const TCase Cases[] = {
      {"truecolor.bmp", {"-type", "truecolor"}, "BMP3:", pf24bit},
      {"palette8.bmp", {"-colors", "64", "-type", "palette"}, "BMP3:", pf8bit},
      {"palette4.bmp", {"-colors", "12", "-type", "palette"}, "BMP3:", pf4bit},
      {"bilevel.bmp", {"-type", "bilevel"}, "BMP3:", pf1bit},
      {"rle8.bmp", {"-colors", "64", "-type", "palette", "-compress", "rle"}, "BMP3:", pf8bit},
      {"alpha.bmp", {"-alpha", "set", "-type", "truecolormatte"}, "BMP:", pf32bit},
      {"v5.bmp", {"-type", "truecolor"}, "BMP:", pf24bit},
      {"os2.bmp", {"-colors", "64", "-type", "palette"}, "BMP2:", pf8bit},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File(Case.Name);
    std::vector<std::string> Args{"-size", "30x20", "gradient:red-blue", "-fill", "white",
                                  "-draw", "point 2,1", "-fill", "black", "-draw", "point 29,19"};
    Args.insert(Args.end(), Case.Options.begin(), Case.Options.end());
    Args.push_back(Case.Output + File);
    ASSERT_EQ(Convert(Args), "");
    int32_t W = 0, H = 0;
    const std::vector<uint32_t> Magick = MagickPixels(File, W, H);
    ASSERT_EQ(Magick.size(), 30u * 20u);
    TBitmap Bitmap;
    Bitmap.LoadFromFile(File);
    EXPECT_EQ(Bitmap.Width(), 30);
    EXPECT_EQ(Bitmap.Height(), 20);
    EXPECT_EQ(Bitmap.PixelFormat(), Case.Format);
    const TImageBits Bits = Bitmap.ImageBits(true);
    int Wrong = 0;
    for (size_t I = 0; I < Magick.size(); ++I)
      Wrong += (Bits.Pixels[I] & 0xFFFFFFu) != (Magick[I] & 0xFFFFFFu);
    EXPECT_EQ(Wrong, 0);
  }
}

TEST(Bitmap, LoadsARtfDibWhosePixelOffsetIsZero) {
  // The RTF reader puts a file header with offset 0 in front of \dibitmap data.
  TBitmap Source(1, 1, pf8bit);
  Paint(Source);
  std::string Dib = Source.SaveToDIB();
  std::string File = "BM" + std::string(12, '\0') + Dib;
  const uint32_t Total = uint32_t(File.size());
  for (int I = 0; I < 4; ++I)
    File[size_t(2 + I)] = char((Total >> (8 * I)) & 0xFF);
  TMemoryStream Stream;
  FillStream(Stream, File);
  TBitmap Bitmap;
  Bitmap.LoadFromStream(Stream);
  ASSERT_EQ(Bitmap.Width(), 5);
  EXPECT_EQ(Bitmap.Pixel(1, 1), Blue);
  EXPECT_EQ(Bitmap.Pixel(0, 0), Red);

  // The clipboard form is the same DIB without a file header.
  TBitmap FromClipboard;
  FromClipboard.LoadFromDIB(Dib.data(), int64_t(Dib.size()));
  EXPECT_EQ(FromClipboard.Pixel(4, 2), Black);
  EXPECT_EQ(FromClipboard.PixelFormat(), pf8bit);
}

TEST(Bitmap, LoadsDeviceDependentRows) {
  // 10 x 2 monochrome rows padded to 16 bits: 1 is white, 0 black.
  const uint8_t Mono[] = {0xFF, 0xC0, 0x80, 0x00};
  TBitmap Bitmap;
  Bitmap.LoadFromDDB(10, 2, 1, 1, 2, Mono, sizeof Mono);
  EXPECT_EQ(Bitmap.PixelFormat(), pf1bit);
  EXPECT_EQ(Bitmap.Pixel(9, 0), White);
  EXPECT_EQ(Bitmap.Pixel(0, 1), White);
  EXPECT_EQ(Bitmap.Pixel(1, 1), Black);

  // 2 x 1 at 24 bits, B G R, with WidthBytes 0 meaning rows padded to 16 bits (6 bytes).
  const uint8_t True[] = {0xFF, 0, 0, 0, 0, 0xFF};
  Bitmap.LoadFromDDB(2, 1, 1, 24, 0, True, sizeof True);
  EXPECT_EQ(Bitmap.Pixel(0, 0), Blue);
  EXPECT_EQ(Bitmap.Pixel(1, 0), Red);

  // Rows the bytes do not cover, and more than one plane, are refused and leave it empty.
  EXPECT_THROW(Bitmap.LoadFromDDB(2, 2, 1, 24, 6, True, sizeof True), EInvalidGraphic);
  EXPECT_TRUE(Bitmap.Empty());
  EXPECT_THROW(Bitmap.LoadFromDDB(2, 1, 4, 1, 2, True, sizeof True), EInvalidGraphic);
}

TEST(Bitmap, ScanLinesAreDibRowsTopRowFirst) {
  TBitmap Bitmap(3, 2, pf24bit);
  auto* Row = static_cast<uint8_t*>(Bitmap.ScanLine(1));
  Row[3] = 0x11;  // blue of pixel (1, 1)
  Row[4] = 0x22;
  Row[5] = 0x33;
  EXPECT_EQ(Bitmap.Pixel(1, 1), 0x112233);
  EXPECT_THROW(Bitmap.ScanLine(2), EInvalidGraphicOperation);
  EXPECT_THROW(Bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(Bitmap, ResizingKeepsThePixelsThatFit) {
  for (TPixelFormat Format : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(Format);
    TBitmap Bitmap(1, 1, Format);
    Paint(Bitmap);
    Bitmap.SetSize(12, 2);
    EXPECT_EQ(Bitmap.Pixel(1, 1), Format == pf1bit ? Black : Blue);
    EXPECT_EQ(Bitmap.Pixel(0, 0), Format == pf1bit ? Black : Red);
    EXPECT_EQ(Bitmap.Pixel(11, 0), White);
    EXPECT_EQ(Bitmap.PixelFormat(), Format);
  }
}

TEST(Bitmap, CanvasDrawsOnTrueColourAndPaletteBitmaps) {
  for (TPixelFormat Format : {pf24bit, pf32bit, pf8bit, pf1bit}) {
    SCOPED_TRACE(Format);
    TBitmap Bitmap(10, 10, Format);
    Bitmap.Canvas().Brush().SetColor(Format == pf1bit ? Black : Green);
    Bitmap.Canvas().FillRect(Rect(2, 2, 5, 5));
    EXPECT_EQ(Bitmap.Pixel(3, 3), Format == pf1bit ? Black : Green);
    EXPECT_EQ(Bitmap.Pixel(5, 5), White);
    EXPECT_EQ(Bitmap.PixelFormat(), Format);
    // A write through the bitmap, then more drawing: both stay.
    Bitmap.SetPixel(9, 9, Black);
    Bitmap.Canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(Bitmap.Pixel(9, 9), Black);
    EXPECT_EQ(Bitmap.Pixel(0, 0), Format == pf1bit ? Black : Green);
    EXPECT_EQ(Bitmap.Pixel(3, 3), Format == pf1bit ? Black : Green);
  }
  // An empty bitmap still has a canvas (to measure text with), and keeps its settings.
  TBitmap Empty;
  Empty.Canvas().Brush().SetColor(Red);
  EXPECT_TRUE(Empty.Empty());
  Empty.SetSize(4, 4);
  Empty.Canvas().FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(Empty.Pixel(3, 3), Red);
}

TEST(Bitmap, DrawsThroughAQtCanvasWithItsTransparentColour) {
  TBitmap Bitmap(1, 1, pf24bit);
  Paint(Bitmap);
  QImage Target(20, 10, QImage::Format_ARGB32);
  Target.fill(qRgb(0, 255, 0));
  {
    TQtCanvas Canvas(Target);
    Canvas.Draw(0, 0, Bitmap);
    // Stretched to twice its size, white left out.
    Bitmap.SetTransparent(true);
    Bitmap.SetTransparentColor(White);
    Canvas.StretchDraw(Rect(10, 0, 20, 6), Bitmap);
  }
  EXPECT_EQ(Target.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(Target.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(Target.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_EQ(Target.pixel(5, 0), qRgb(0, 255, 0));  // outside the bitmap
  EXPECT_EQ(Target.pixel(12, 2), qRgb(0, 0, 255));  // (1, 1) doubled
  EXPECT_EQ(Target.pixel(11, 0), qRgb(255, 0, 0));
  EXPECT_EQ(Target.pixel(14, 4), qRgb(0, 255, 0));  // white: transparent
  EXPECT_EQ(Target.pixel(19, 5), qRgb(0, 0, 0));
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelUntilOneIsSet) {
  TBitmap Bitmap(1, 1, pf24bit);
  Paint(Bitmap);
  EXPECT_EQ(Bitmap.TransparentMode(), tmAuto);
  EXPECT_EQ(Bitmap.TransparentColor(), White);
  Bitmap.SetPixel(0, 2, Green);
  EXPECT_EQ(Bitmap.TransparentColor(), Green);
  Bitmap.SetTransparentColor(Red);
  EXPECT_EQ(Bitmap.TransparentMode(), tmFixed);
  EXPECT_EQ(Bitmap.TransparentColor(), Red);
}

TEST(Bitmap, ConvertsBetweenPixelFormats) {
  TBitmap Bitmap(1, 1, pf24bit);
  Paint(Bitmap);
  Bitmap.SetPixelFormat(pf8bit);
  EXPECT_NE(Bitmap.Palette(), 0u);
  EXPECT_EQ(Bitmap.PaletteColors().size(), 256u);
  EXPECT_EQ(Bitmap.Pixel(1, 1), Blue);  // in the default palette
  Bitmap.SetPixelFormat(pf1bit);
  EXPECT_EQ(Bitmap.Pixel(1, 1), Black);
  EXPECT_EQ(Bitmap.Pixel(2, 2), White);
  Bitmap.SetPixelFormat(pf32bit);
  EXPECT_EQ(Bitmap.Palette(), 0u);
  EXPECT_EQ(Bitmap.Pixel(2, 2), White);
}

TEST(Bitmap, AssignCopiesPixelsAndTransparency) {
  TBitmap Source(1, 1, pf4bit);
  Paint(Source);
  Source.SetTransparent(true);
  TBitmap Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.PixelFormat(), pf4bit);
  EXPECT_TRUE(Copy.Transparent());
  EXPECT_EQ(Copy.Pixel(1, 1), Blue);
  Source.SetPixel(1, 1, Red);
  EXPECT_EQ(Copy.Pixel(1, 1), Blue);  // not shared
}
