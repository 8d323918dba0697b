// Document backgrounds: the style mappings and queries, and the picture placed behind a view
// by each style on a Qt image.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "engine/layout/DocumentBackground.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

using namespace mvx::painttest;

namespace {

// A TColor keeps red in its lowest byte, the reverse of a QImage pixel. Compare these constants
// directly only with TBitmap pixels; for a QImage they go through Rgb first.
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Yellow = 0x00FFFF;

// W x H, the left half red and the right half blue, so that a tile's position shows.
std::unique_ptr<TBitmap> HalvesBitmap(int32_t W, int32_t H) {
  // The whole bitmap starts blue and the left half is then painted over. The right edge of the
  // rectangle is excluded, so a width of 10 gives red in columns 0 to 4 and blue in 5 to 9.
  auto Bitmap = SolidBitmap(W, H, Blue);
  Bitmap->Canvas().Brush().SetColor(Red);
  Bitmap->Canvas().FillRect(TRect{0, 0, W / 2, H});
  return Bitmap;
}

TEST(DocumentBackground, ItemStylesMapBothWays) {
  // Nine background styles fold into four item styles, so reading loses detail: both tiled styles
  // read as tiled, and the corner positions read as centred.
  constexpr std::pair<TBackgroundStyle, TMVItemBackgroundStyle> Gets[] = {
      {bsNoBitmap, mvbsColor},         {bsStretched, mvbsStretched}, {bsTiled, mvbsTiled},
      {bsTiledAndScrolled, mvbsTiled}, {bsCentered, mvbsCentered},   {bsTopLeft, mvbsCentered},
      {bsTopRight, mvbsCentered},      {bsBottomLeft, mvbsCentered}, {bsBottomRight, mvbsCentered},
  };
  TMVBackground Background;
  for (const auto& [Style, Item] : Gets) {
    Background.Style = Style;
    EXPECT_EQ(Background.GetItemBackgroundStyle(), Item) << Style;
  }
  // Going back picks one style for each item style. Reading bsTopRight and setting the result
  // again therefore leaves bsCentered, not the corner.
  constexpr std::pair<TMVItemBackgroundStyle, TBackgroundStyle> Sets[] = {
      {mvbsColor, bsNoBitmap},
      {mvbsStretched, bsStretched},
      {mvbsTiled, bsTiled},
      {mvbsCentered, bsCentered}};
  for (const auto& [Item, Style] : Sets) {
    Background.SetItemBackgroundStyle(Item);
    EXPECT_EQ(Background.Style, Style) << Item;
  }
}

TEST(DocumentBackground, QueriesFollowPictureAndStyle) {
  struct TCase {
    const char* What;
    TBackgroundStyle Style;
    int Picture;  // 0 none, 1 empty bitmap, 2 opaque bitmap, 3 transparent bitmap, 4 JPEG
    bool Empty, HasImage, FixedToView, NeedsColorFill;
  };
  // The rows separate three ideas. IsEmpty asks only whether there is a picture object, so an
  // empty bitmap isn't empty in this sense. HasImage also needs content and a style that shows it.
  // The last two queries are true only in rows that have an image: colour is needed where the
  // picture leaves part of the view uncovered or lets it show through.
  constexpr TCase Cases[] = {
      {"nothing", bsNoBitmap, 0, true, false, false, false},
      {"an empty bitmap", bsTiled, 1, false, false, false, false},
      {"a picture without a style", bsNoBitmap, 2, false, false, false, false},
      {"tiled", bsTiled, 2, false, true, true, false},
      {"tiled and scrolled moves with the text", bsTiledAndScrolled, 2, false, true, false, false},
      {"a positioned picture leaves colour around it", bsBottomLeft, 2, false, true, true, true},
      {"a transparent bitmap", bsStretched, 3, false, true, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // Passing true makes the background create its own empty bitmap, which is how picture code 1
    // is set up.
    TMVBackground Background(C.Picture == 1);
    Background.Style = C.Style;
    if (C.Picture >= 2) {
      Background.Picture = SolidBitmap(4, 4, Red);
      Background.Picture->SetTransparent(C.Picture == 3);
    }
    EXPECT_EQ(Background.IsEmpty(), C.Empty);
    EXPECT_EQ(Background.HasImage(), C.HasImage);
    EXPECT_EQ(Background.IsFixedToView(), C.FixedToView);
    EXPECT_EQ(Background.NeedsColorFill(), C.NeedsColorFill);
  }
  // The flag alone doesn't make a graphic transparent: a JPEG with it set still counts as opaque.
  TJPEGImage Jpeg;
  Jpeg.SetTransparent(true);
  EXPECT_FALSE(mvx::IsGraphicTransparent(Jpeg));
}

// One view to paint and the pixels to probe in it. With Transparent set, red becomes the
// transparent colour, so the left half of the picture should show the view's yellow.
struct TPlacementCase {
  const char* What;
  TBackgroundStyle Style;
  int32_t PictureW, PictureH;
  int32_t HScroll, VScroll;
  bool Transparent;
  std::vector<std::tuple<int32_t, int32_t, TColor>> Pixels;  // x, y, expected colour
};

// A 100 x 80 view in yellow behind each style; the picture's left half is red, its right blue.
TEST(DocumentBackground, EachStylePlacesThePicture) {
  // In the first row the scroll offsets are set although they must have no effect: moved by 3,
  // column 2 would show picture column 5, blue instead of red. In the second row they do count:
  // column 1 shows (1 + 3) % 10 = 4, red, and column 2 shows 5, blue. A centred 10 x 10 picture
  // starts at ((100 - 10) / 2, (80 - 10) / 2) = (45, 35). The 200 x 200 one starts at x = -50, so
  // its red half ends just before column 50.
  const TPlacementCase Cases[] = {
      {"tiled, anchored at the view's corner",
       bsTiled,
       10,
       10,
       3,
       5,
       false,
       {{2, 2, Red}, {7, 2, Blue}, {12, 72, Red}, {97, 77, Blue}}},
      {"tiled and scrolled: the grid moves by the scroll offsets",
       bsTiledAndScrolled,
       10,
       10,
       3,
       5,
       false,
       {{1, 0, Red}, {2, 0, Blue}, {11, 0, Red}, {12, 9, Blue}}},
      {"stretched over the view",
       bsStretched,
       10,
       10,
       0,
       0,
       false,
       {{20, 40, Red}, {80, 40, Blue}, {99, 79, Blue}}},
      {"centred, the colour around it",
       bsCentered,
       10,
       10,
       0,
       0,
       false,
       {{45, 35, Red}, {54, 44, Blue}, {44, 35, Yellow}, {55, 35, Yellow}, {10, 10, Yellow}}},
      {"centred and larger than the view: drawn from negative coordinates",
       bsCentered,
       200,
       200,
       0,
       0,
       false,
       {{0, 0, Red}, {49, 79, Red}, {50, 0, Blue}}},
      {"top left", bsTopLeft, 10, 10, 0, 0, false, {{0, 0, Red}, {9, 9, Blue}, {10, 10, Yellow}}},
      {"top right",
       bsTopRight,
       10,
       10,
       0,
       0,
       false,
       {{90, 0, Red}, {99, 9, Blue}, {89, 0, Yellow}}},
      {"bottom left", bsBottomLeft, 10, 10, 0, 0, false, {{0, 70, Red}, {0, 69, Yellow}}},
      {"bottom right",
       bsBottomRight,
       10,
       10,
       0,
       0,
       false,
       {{99, 79, Blue}, {90, 79, Red}, {89, 79, Yellow}}},
      {"a transparent bitmap shows the colour through",
       bsTiled,
       10,
       10,
       0,
       0,
       true,
       {{2, 2, Yellow}, {7, 2, Blue}, {12, 12, Yellow}}},
      {"no picture: the colour alone",
       bsNoBitmap,
       10,
       10,
       0,
       0,
       false,
       {{2, 2, Yellow}, {99, 79, Yellow}}},
  };
  for (const TPlacementCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPaintDocument P;
    P.Doc.Color = Yellow;
    P.Doc.ClientWidth = 100;
    P.Doc.ClientHeight = 80;
    P.Doc.HScrollPos = C.HScroll;
    P.Doc.VScrollPos = C.VScroll;
    TMVBackground Background;
    Background.Style = C.Style;
    // The picture is set even for bsNoBitmap, so that row shows that the style alone keeps it from
    // being drawn.
    Background.Picture = HalvesBitmap(C.PictureW, C.PictureH);
    if (C.Transparent) {
      // The cast holds because HalvesBitmap made this picture as a TBitmap; the transparent colour
      // is set through that class.
      auto* Bitmap = static_cast<TBitmap*>(Background.Picture.get());
      Bitmap->SetTransparentColor(Red);
      Bitmap->SetTransparent(true);
    }
    P.Doc.Background = &Background;
    const QImage Image = Paint(P.Doc, 100, 80, true);
    for (const auto& [X, Y, Color] : C.Pixels)
      EXPECT_EQ(Rgb(Image, X, Y), Rgb(Color)) << "at " << X << "," << Y;
  }
}

TEST(DocumentBackground, ClippedDrawPaintsOnlyItsRectangle) {
  TMVBackground Background;
  Background.Style = bsTiled;
  Background.Picture = HalvesBitmap(10, 10);
  QImage Image(100, 80, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    // The canvas lives in its own scope so that it is finished with the image before the pixels
    // are read.
    TQtCanvas Canvas(Image);
    Background.Draw(Canvas, TRect{23, 10, 50, 40}, 0, 0, 0, 0, 100, 80, Yellow, true, false);
  }
  // These three points lie just outside the rectangle on the left, right and top. Its right edge
  // is exclusive, so column 50 must stay white while column 49 is painted.
  EXPECT_EQ(Rgb(Image, 22, 10), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Image, 50, 39), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Image, 23, 9), 0xFFFFFFu);
  // The tile grid stays anchored at the view's corner, not at the rectangle's.
  EXPECT_EQ(Rgb(Image, 23, 10), Rgb(Red));
  // Column 25 is picture column 5, blue; a grid starting at the rectangle's left edge, 23, would
  // put column 2 there, red. Column 30 tells them apart the other way round: picture column 0,
  // red, against 7, blue.
  EXPECT_EQ(Rgb(Image, 25, 10), Rgb(Blue));
  EXPECT_EQ(Rgb(Image, 30, 39), Rgb(Red));
  EXPECT_EQ(Rgb(Image, 49, 39), Rgb(Blue));
}

TEST(DocumentBackground, ItemBackgroundIsTheViewBackgroundUnderTheItem) {
  TPaintDocument P;
  P.Doc.Color = Yellow;
  P.Doc.ClientWidth = 100;
  P.Doc.ClientHeight = 80;
  P.Doc.LeftMargin = 5;
  P.Add("ab");
  P.AddPicture(10, 10, clBlack, true);
  // Formatting creates the draw items, so it has to come before the lookup in DrawItems below.
  P.FormatFor(100);
  TMVBackground Background;
  Background.Style = bsTiled;
  Background.Picture = HalvesBitmap(10, 10);
  P.Doc.Background = &Background;
  const TMVDrawLineInfo& D = *P.Doc.DrawItems[1];  // the picture, at x 19
  TColor Color = clNone;
  std::unique_ptr<TBitmap> Bitmap;
  bool UseBitmap = false;
  // The colour, the bitmap and the flag are all results. The colour is filled in even when the
  // bitmap is the one to use, as the checks below expect.
  P.Doc.GetItemBackground(1, TRect{}, false, Color, Bitmap, UseBitmap);
  ASSERT_TRUE(UseBitmap);
  ASSERT_NE(Bitmap, nullptr);
  EXPECT_EQ(Color, Yellow);
  EXPECT_EQ(Bitmap->Width(), D.Width);
  // The bitmap has to continue the view's tiles without a seam. With the item at x 19, its column
  // 0 shows picture column 9, blue, and its column 1 starts the next tile, red.
  for (int32_t X = 0; X < D.Width; ++X)
    EXPECT_EQ(Bitmap->Pixel(X, 0), (D.Left + X) % 10 < 5 ? Red : Blue) << X;

  // A paragraph colour wins over the view's background.
  P.Sheet.ParaStyles().Items(0)->Background().SetColor(Blue);
  // UseBitmap is still true from the first call, so the call itself has to clear it. The new
  // paragraph colour takes effect without formatting again.
  P.Doc.GetItemBackground(1, TRect{}, false, Color, Bitmap, UseBitmap);
  EXPECT_FALSE(UseBitmap);
  EXPECT_EQ(Color, Blue);
}

// Printing in device units at twice the screen resolution: a 10 x 10 picture is 20 x 20 on
// the page, placed in the area (10, 10, 110, 90) that R covers whole.
TEST(DocumentBackground, PrintingPlacesDeviceSizedTiles) {
  struct TCase {
    const char* What;
    TBackgroundStyle Style;
    std::vector<std::tuple<int32_t, int32_t, TColor>> Pixels;
  };
  // With 20 x 20 tiles from x 10, red covers 10 to 19 and blue 20 to 29, and column 34 is red
  // again. The centred picture starts at 10 + (100 - 20) / 2 = 50 across and 10 + (80 - 20) / 2 =
  // 40 down. At the top right it covers columns 90 to 109.
  const TCase Cases[] = {
      {"tiled from the area's corner",
       bsTiled,
       {{14, 14, Red}, {24, 14, Blue}, {34, 34, Red}, {109, 89, Blue}}},
      {"centred, the colour around it",
       bsCentered,
       {{55, 45, Red}, {65, 45, Blue}, {45, 45, Yellow}}},
      {"top right", bsTopRight, {{95, 15, Red}, {105, 15, Blue}, {85, 15, Yellow}}},
      {"stretched over the area", bsStretched, {{30, 50, Red}, {90, 50, Blue}}},
  };
  TMVDeviceResolution Scale;
  Scale.DevicePixelsPerInchX = Scale.DevicePixelsPerInchY = 192;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TMVBackground Background;
    Background.Style = C.Style;
    Background.Picture = HalvesBitmap(10, 10);
    QImage Image(120, 100, QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
      TQtCanvas Canvas(Image);
      const TRect Area{10, 10, 110, 90};
      // The first rectangle is the part to print, the second the area in which the picture is
      // placed. Here they are the same; the next test makes them differ.
      Background.Print(Canvas, Area, Area, Scale, Yellow, false, 0, nullptr);
      EXPECT_EQ(Canvas.WindowOrg(), (TPoint{0, 0}));  // the canvas is given back as it was
    }
    EXPECT_EQ(Rgb(Image, 5, 5), 0xFFFFFFu);  // outside R
    for (const auto& [X, Y, Color] : C.Pixels)
      EXPECT_EQ(Rgb(Image, X, Y), Rgb(Color)) << "at " << X << "," << Y;
  }
}

TEST(DocumentBackground, PrintingATransparentPictureWithoutColourAsksForThePage) {
  TMVBackground Background;
  Background.Style = bsTopLeft;
  Background.Picture = HalvesBitmap(10, 10);
  Background.Picture->SetTransparent(true);
  // Collects the rectangles passed to the callback. With clNone there is no colour to put under a
  // transparent picture, so the printing code has to ask its caller to draw what lies beneath.
  std::vector<TRect> Asked;
  QImage Image(120, 100, QImage::Format_RGB32);
  {
    TQtCanvas Canvas(Image);
    TMVDeviceResolution Scale;
    // R is the lower part of the area: the picture at the area's corner reaches 5 pixels into it.
    Background.Print(Canvas, TRect{0, 5, 100, 50}, TRect{0, 0, 100, 50}, Scale, clNone, false, 0,
                     [&](TCanvas&, const TRect& R) { Asked.push_back(R); });
  }
  // The picture covers rows 0 to 9 and R begins at row 5, so 5 rows overlap. The rectangle is
  // given relative to R's corner, which is why it starts at 0 and not at 5. It is asked for once,
  // and only for the picture's part of R.
  EXPECT_EQ(Asked, (std::vector<TRect>{TRect{0, 0, 10, 5}}));
}

// The picture is a JPEG so that the two copying modes can be told apart by class:
// mvpaCreateCopiesEx makes a bitmap of it, mvpaCreateCopies keeps its class.
TEST(DocumentBackground, PaletteCopiesFollowThePaletteMode) {
  TMVBackground Background;
  Background.Style = bsTiled;
  auto Jpeg = std::make_unique<TJPEGImage>();
  Jpeg->Assign(HalvesBitmap(8, 8).get());
  Background.Picture = std::move(Jpeg);
  Background.UpdatePaletteCopy(mvpaCreateCopiesEx, 1);
  ASSERT_NE(Background.ImageCopy, nullptr);
  EXPECT_EQ(Background.ImageCopy->ClassName(), "TBitmap");
  Background.UpdatePaletteCopy(mvpaCreateCopies, 1);
  EXPECT_EQ(Background.ImageCopy->ClassName(), "TJPEGImage");
  Background.UpdatePaletteCopy(mvpaCreateCopies, 0);  // no palette: no copy
  EXPECT_EQ(Background.ImageCopy, nullptr);
  // Makes a copy again first, so that the null below comes from mvpaDoNothing dropping it and not
  // from the call before.
  Background.UpdatePaletteCopy(mvpaCreateCopies, 1);
  Background.UpdatePaletteCopy(mvpaDoNothing, 1);
  EXPECT_EQ(Background.ImageCopy, nullptr);
}

TEST(DocumentBackground, AssignedImagesAreCopiedOrTakenOver) {
  TPaintDocument P;
  TMVBackground Background;
  std::unique_ptr<TBitmap> Source = HalvesBitmap(6, 4);
  // The address is noted before the move, since Source is null afterwards. Finding the same
  // address in the background proves that nothing was copied.
  TBitmap* Given = Source.get();
  Background.AssignImage(std::move(Source), &P.Doc, false);  // taken over
  EXPECT_EQ(Background.GetImage(), Given);
  Background.AssignImage(HalvesBitmap(8, 2), &P.Doc, true);  // a copy of the same class
  ASSERT_NE(Background.GetImage(), nullptr);
  EXPECT_EQ(Background.GetImage()->ClassName(), "TBitmap");
  EXPECT_EQ(Background.GetImage()->Width(), 8);
  // The last pixel lies in the blue half, so this checks that the content was copied along with
  // the class and size.
  EXPECT_EQ(static_cast<TBitmap*>(Background.GetImage())->Pixel(7, 1), Blue);
  // Assigning null removes the picture and the palette copy made from it, even with copying asked
  // for.
  Background.AssignImage(nullptr, &P.Doc, true);
  EXPECT_EQ(Background.GetImage(), nullptr);
  EXPECT_EQ(Background.ImageCopy, nullptr);
}

}  // namespace
