// Item drawing: pictures, horizontal lines, bullets, hotspots and controls painted on an image
// (pixels read back) and recorded into a metafile (exact records), and printing into bitmaps.
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ContainerFixture.h"
#include "engine/model/ControlItem.h"
#include "engine/model/FormatServices.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Color.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/JPEGImage.h"

using namespace mvx::test;
using namespace mvx::emf;

namespace {

// The red part is in the low byte and the blue part in the third, the reverse of QRgb.
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor White = 0xFFFFFF;

std::unique_ptr<TBitmap> SolidBitmap(int32_t W, int32_t H, TColor Color) {
  auto B = std::make_unique<TBitmap>(W, H, pf24bit);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      B->SetPixel(X, Y, Color);
  return B;
}

// A white image with a canvas; Pixel flushes and reads back 0x00BBGGRR.
class DrawingTest : public ::testing::Test {
protected:
  DrawingTest() : Image(120, 80, QImage::Format_RGB32) {
    // A new QImage has undefined pixels. The tests read white as "nothing was drawn here".
    Image.fill(Qt::white);
    Canvas = std::make_unique<TQtCanvas>(Image);
    // Three different colours tell apart a focused selection, an unfocused one and the frame of
    // the current item.
    Style.SetSelColor(Blue);
    Style.SetInactiveSelColor(Green);
    Style.SetCurrentItemColor(Red);
  }
  TColor Pixel(int32_t X, int32_t Y) {
    // Drawing may still be held back in the canvas, so it has to reach the image before a pixel is
    // read.
    Canvas->Flush();
    const QRgb P = Image.pixel(X, Y);
    return TColor(qRed(P) | (qGreen(P) << 8) | (qBlue(P) << 16));
  }

  // Declared before the canvas that paints on it, so it is destroyed after it.
  QImage Image;
  std::unique_ptr<TQtCanvas> Canvas;
  TMVStyle Style;
};

// With a spacing of 1 the picture covers x from 5 + 1 = 6 to 6 + 10 - 1 = 15, and y from 6 to 6 +
// 8 - 1 = 13.
TEST_F(DrawingTest, PictureAtOwnSizeInsideItsSpacing) {
  TMVGraphicItemInfo Item(nullptr, SolidBitmap(10, 8, Red), mvvaBaseline);
  Item.Draw(*Canvas, 5, 5, &Style, 0);
  EXPECT_EQ(Pixel(5, 5), White);    // spacing
  EXPECT_EQ(Pixel(6, 6), Red);      // first pixel of the picture
  EXPECT_EQ(Pixel(15, 13), Red);    // last pixel
  EXPECT_EQ(Pixel(16, 14), White);
}

TEST_F(DrawingTest, SizedPictureIsStretchedAndSetSizeAloneKeepsTheOther) {
  TMVGraphicItemInfo Item(nullptr, SolidBitmap(10, 8, Red), mvvaBaseline);
  // The result is 40 x 8 pixels, so the last one is (39, 7), and the white pixels right of it and
  // below it show that neither side grew further.
  Item.ImageWidth = 40;  // height stays the picture's own
  Item.Spacing = 0;
  Item.Draw(*Canvas, 0, 0, &Style, 0);
  EXPECT_EQ(Pixel(39, 7), Red);
  EXPECT_EQ(Pixel(40, 7), White);
  EXPECT_EQ(Pixel(39, 8), White);
}

TEST_F(DrawingTest, SelectionFrameFollowsFocusAndCurrentFrameLiesOutside) {
  struct Case {
    uint32_t State;
    TColor Inner;  // at (x, y)
    TColor Outer;  // at (x - 1, y - 1)
  };
  for (const Case& C : std::vector<Case>{{mvdsSelected | mvdsControlFocused, Blue, White},
                                         {mvdsSelected, Green, White},
                                         {mvdsCurrent, Red, Red},
                                         {0, Red, White}}) {
    // The image is shared by the cases, so a frame from the previous one has to be wiped first.
    Image.fill(Qt::white);
    TMVGraphicItemInfo Item(nullptr, SolidBitmap(10, 8, Red), mvvaBaseline);
    Item.Spacing = 2;
    Item.Draw(*Canvas, 10, 10, &Style, C.State);
    // Spacing 2: the selection frame runs at x = 10 and x = 10 + 2 + 10 + 2 - 1.
    const TColor Expected = (C.State & mvdsSelected) ? C.Inner : White;
    EXPECT_EQ(Pixel(10, 10), Expected) << C.State;
    // The far corner: 10 + 2 + 10 + 2 - 1 = 23 across and 10 + 2 + 8 + 2 - 1 = 19 down.
    EXPECT_EQ(Pixel(23, 19), Expected) << C.State;
    // The frame of the current item runs one pixel outside the item's box, so it cannot cover the
    // selection frame.
    EXPECT_EQ(Pixel(9, 9), (C.State & mvdsCurrent) ? Red : White) << C.State;
    EXPECT_EQ(Pixel(24, 20), (C.State & mvdsCurrent) ? Red : White) << C.State;
    // The picture starts at 10 + 2 = 12 and has to look the same in each state.
    EXPECT_EQ(Pixel(12, 12), Red) << C.State;
  }
}

class TThrowingGraphic : public TFakeGraphic {
public:
  TThrowingGraphic() : TFakeGraphic("TThrowing", 10, 10) {}
  void Draw(TCanvas&, const TRect&) override { throw std::runtime_error("broken"); }
};

TEST_F(DrawingTest, PictureThatFailsToDrawShowsOnlyItsFrame) {
  TMVGraphicItemInfo Item(nullptr, std::make_unique<TThrowingGraphic>(), mvvaBaseline);
  // The exception from the picture must not leave Draw, because one broken picture would then stop
  // the painting of what follows. The selection frame is still drawn around the empty place.
  EXPECT_NO_THROW(Item.Draw(*Canvas, 10, 10, &Style, mvdsSelected | mvdsControlFocused));
  EXPECT_EQ(Pixel(10, 10), Blue);
}

TEST_F(DrawingTest, PaletteCopyIsDrawnInsteadOfThePicture) {
  TMVGraphicItemInfo Item(nullptr, SolidBitmap(10, 8, Red), mvvaBaseline);
  // A different colour from the picture shows which of the two was painted.
  Item.ImageCopy = SolidBitmap(10, 8, Green);
  Item.Draw(*Canvas, 0, 0, &Style, 0);
  EXPECT_EQ(Pixel(5, 5), Green);
}

// Palette updates: copies only in the copying modes with a palette (a JPEG picture becomes a
// bitmap in the extended mode), dropped by every other update; the picture itself is never
// changed, also not by the palette assignment, which has nothing to do in true colour.
TEST(PicturePalette, CopiesFollowTheModeAndThePictureStaysAsItIs) {
  // Green and blue in opposite corners let the checks below notice a picture that was redrawn,
  // cleared or given another palette.
  const auto MakePalettePicture = [] {
    auto B = std::make_unique<TBitmap>(4, 2, pf8bit);
    B->SetPaletteColors({Red, Green, Blue});
    B->SetPixel(0, 0, Green);
    B->SetPixel(3, 1, Blue);
    return B;
  };
  const auto MakeJpeg = [] {
    auto J = std::make_unique<TJPEGImage>();
    auto Source = SolidBitmap(8, 8, Red);
    J->Assign(Source.get());
    return J;
  };
  const struct {
    const char* Name;
    bool Jpeg;
    TMVPaletteAction Action;
    // Zero means that there is no palette. The 1 in the table just has to differ from zero.
    uintptr_t Palette;
    const char* CopyClass;  // nullptr: no copy afterwards
  } Cases[] = {
      {"copies of a bitmap", false, mvpaCreateCopies, 1, "TBitmap"},
      {"extended copies of a bitmap", false, mvpaCreateCopiesEx, 1, "TBitmap"},
      {"copies of a JPEG", true, mvpaCreateCopies, 1, "TJPEGImage"},
      {"extended copies of a JPEG", true, mvpaCreateCopiesEx, 1, "TBitmap"},
      {"copies without a palette", false, mvpaCreateCopies, 0, nullptr},
      {"the palette assigned to a bitmap", false, mvpaAssignPalette, 1, nullptr},
      {"the palette assigned to a JPEG", true, mvpaAssignPalette, 1, nullptr},
      {"nothing", false, mvpaDoNothing, 1, nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TGraphic> Picture;
    if (C.Jpeg)
      Picture = MakeJpeg();
    else
      Picture = MakePalettePicture();
    TMVGraphicItemInfo Item(nullptr, std::move(Picture), mvvaBaseline);
    // Remembered as a bare address, to prove after the update that the item still holds the same
    // picture object.
    const TGraphic* Shown = Item.Graphic.get();
    // Planted so that a null copy afterwards proves that the update dropped it, and not merely
    // that it made none.
    if (C.CopyClass == nullptr)
      Item.ImageCopy = SolidBitmap(2, 2, White);  // left from an earlier update
    Item.UpdatePaletteInfo(C.Action, false, C.Palette);
    EXPECT_EQ(Item.Graphic.get(), Shown);
    if (auto* B = dynamic_cast<TBitmap*>(Item.Graphic.get())) {
      EXPECT_EQ(B->PixelFormat(), pf8bit);
      const std::vector<TColor> Colors = B->PaletteColors();
      // The bitmap may report more entries than the three that were set, so the count is a lower
      // bound and just the first three are compared.
      ASSERT_GE(Colors.size(), 3u);
      EXPECT_EQ(std::vector<TColor>(Colors.begin(), Colors.begin() + 3), (std::vector<TColor>{Red, Green, Blue}));
      EXPECT_EQ(B->Pixel(0, 0), Green);
      EXPECT_EQ(B->Pixel(3, 1), Blue);
    } else {
      EXPECT_EQ(static_cast<TJPEGImage*>(Item.Graphic.get())->PixelFormat(), jf24Bit);
    }
    if (C.CopyClass == nullptr) {
      EXPECT_EQ(Item.ImageCopy, nullptr);
      continue;
    }
    ASSERT_NE(Item.ImageCopy, nullptr);
    EXPECT_EQ(Item.ImageCopy->ClassName(), C.CopyClass);
    EXPECT_EQ(Item.ImageCopy->Width(), Item.Graphic->Width());
    if (auto* Copy = dynamic_cast<TBitmap*>(Item.ImageCopy.get())) {
      // A copy in bitmap form is marked to ignore the palette. The JPEG copy of the plain mode
      // fails the cast and skips these checks.
      EXPECT_TRUE(Copy->IgnorePalette());
      EXPECT_EQ(Copy->Pixel(0, 0), C.Jpeg ? Red : Green);
    }
    // A copy already there is kept, unless recreation is forced.
    Item.ImageCopy = SolidBitmap(2, 2, White);
    Item.UpdatePaletteInfo(C.Action, false, C.Palette);
    // The pictures are 4 and 8 pixels wide, so a width of 2 can only be the planted copy.
    EXPECT_EQ(Item.ImageCopy->Width(), 2);
    // The same call with recreation forced: the planted copy gives way to one as wide as the
    // picture.
    Item.UpdatePaletteInfo(C.Action, true, C.Palette);
    ASSERT_NE(Item.ImageCopy, nullptr);
    EXPECT_EQ(Item.ImageCopy->Width(), Item.Graphic->Width());
  }
}

// Records what Draw does on a metafile canvas.
std::vector<TEmfRecord> RecordsOf(const std::string& Bytes, const TEmfReader& Reader, uint32_t Type) {
  (void)Bytes;
  // Matches are collected in file order, so element 0 is the first record of that type.
  std::vector<TEmfRecord> Out;
  for (const TEmfRecord& R : Reader.Records())
    if (R.Type == Type)
      Out.push_back(R);
  return Out;
}

TEST(ItemDrawingRecords, MetafilePictureIsClippedToWhereItIsShown) {
  auto Inner = std::make_unique<TMetafile>();
  Inner->SetWidth(30);
  Inner->SetHeight(20);
  {
    // The block destroys the canvas before the metafile is used, so recording has ended by then.
    TMetafileCanvas C(*Inner);
    C.Rectangle(0, 0, 30, 20);
  }
  TMVGraphicItemInfo Item(nullptr, std::move(Inner), mvvaBaseline);
  Item.ImageWidth = 60;
  Item.ImageHeight = 40;
  TMetafile Out;
  {
    TMetafileCanvas C(Out);
    Item.Draw(C, 10, 20, nullptr, 0);
  }
  const std::string& Bytes = Out.EnhancedData();
  TEmfReader Reader(Bytes);
  const auto Clips = RecordsOf(Bytes, Reader, EMR_INTERSECTCLIPRECT);
  ASSERT_EQ(Clips.size(), 1u);
  // The rectangle follows the 4-byte type and 4-byte size of the record, hence offset 8. Spacing 1
  // moves the corner from (10, 20) to (11, 21), and the size set on the item, 60 x 40, gives 71
  // and 61, not the metafile's own 30 x 20.
  EXPECT_EQ(Clips[0].RectL(8), (TRect{11, 21, 71, 61}));
  // Saved before the clip (playing the picture back saves and restores again inside), and every
  // save is restored.
  std::vector<uint32_t> Types;
  for (const TEmfRecord& R : Reader.Records())
    Types.push_back(R.Type);
  ASSERT_GE(Types.size(), 3u);
  // Record 0 is the metafile header, so the drawing itself starts at index 1.
  EXPECT_EQ(Types[1], uint32_t(EMR_SAVEDC));
  EXPECT_EQ(Types[2], uint32_t(EMR_INTERSECTCLIPRECT));
  EXPECT_EQ(RecordsOf(Bytes, Reader, EMR_SAVEDC).size(), RecordsOf(Bytes, Reader, EMR_RESTOREDC).size());
}

TEST(ItemDrawingRecords, MetafilePictureOnPrinterScalesToTheDevice) {
  auto Inner = std::make_unique<TMetafile>();
  Inner->SetWidth(30);
  Inner->SetHeight(20);
  {
    TMetafileCanvas C(*Inner);
    C.Rectangle(0, 0, 30, 20);
  }
  TMVGraphicItemInfo Item(nullptr, std::move(Inner), mvvaBaseline);
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, nullptr));
  // The device has 192 / 96 = 2 times the resolution across and 288 / 96 = 3 times down. Unequal
  // factors would expose a mix-up of the two directions.
  const TMVDeviceResolution Res{96, 96, 192, 288};
  TMetafile Out;
  {
    TMetafileCanvas C(Out);
    Item.DrawOnPrinter(C, 100, 50, 0, mvcmColor, Res, nullptr);
  }
  TEmfReader Reader(Out.EnhancedData());
  const auto Clips = RecordsOf({}, Reader, EMR_INTERSECTCLIPRECT);
  ASSERT_EQ(Clips.size(), 1u);
  // Spacing 1 becomes 2 and 3 device pixels; 30 x 20 becomes 60 x 60.
  EXPECT_EQ(Clips[0].RectL(8), (TRect{102, 53, 162, 113}));
}

TEST(ItemDrawingRecords, OutlinedLineOnPrinterIsScaledRectangle) {
  TMVBreakItemInfo Line(nullptr, 1, 1, Red);
  const TMVDeviceResolution Res{96, 96, 192, 192};
  TMetafile Out;
  {
    TMetafileCanvas C(Out);
    Line.DrawOnPrinter(C, 0, 0, 200, mvcmColor, Res, nullptr);
  }
  TEmfReader Reader(Out.EnhancedData());
  const auto Rects = RecordsOf({}, Reader, EMR_RECTANGLE);
  ASSERT_EQ(Rects.size(), 1u);
  // Margins and offset 5 become 10, the width 1 becomes 2: from 10 - 1 to 10 + 1.
  EXPECT_EQ(Rects[0].RectL(8), (TRect{10, 9, 190, 11}));
}

TEST_F(DrawingTest, HorizontalLineStyles) {
  struct Case {
    uint8_t Width, Style;
    int32_t FirstRow, LastRow;  // rows in the line colour at x = 50
  };
  // Top 0: Y = 5, from x = 5 to 115 in a 120-pixel line.
  for (const Case& C : std::vector<Case>{{1, 1, 5, 5}, {3, 0, 4, 6}, {1, 0, 5, 5}}) {
    Image.fill(Qt::white);
    TMVBreakItemInfo Line(nullptr, C.Width, C.Style, Red);
    Line.PaintLineWide(*Canvas, 0, 120, 0, &Style, 0);
    // Rows well above and below the line are read too, so a line that is too thick or shifted
    // fails.
    for (int32_t Row = 2; Row < 10; ++Row)
      EXPECT_EQ(Pixel(50, Row), Row >= C.FirstRow && Row <= C.LastRow ? Red : White)
          << int(C.Style) << "/" << int(C.Width) << " row " << Row;
    EXPECT_EQ(Pixel(4, C.FirstRow), White);
    EXPECT_EQ(Pixel(5, C.FirstRow), Red);
  }
}

TEST_F(DrawingTest, SelectedHorizontalLineGetsFrameAroundIt) {
  TMVBreakItemInfo Line(nullptr, 3, 0, Red);
  // The line covers rows 4 to 6, and the frame takes the rows next to it, 3 and 7.
  Line.PaintLineWide(*Canvas, 0, 120, 0, &Style, mvdsSelected | mvdsControlFocused);
  EXPECT_EQ(Pixel(50, 3), Blue);  // Y - 1 - 1
  EXPECT_EQ(Pixel(50, 5), Red);
  EXPECT_EQ(Pixel(50, 7), Blue);  // Y + 3 - 1 + 1 - 1
}

TEST_F(DrawingTest, HorizontalLineWithoutColourTakesTextStyleZero) {
  Style.TextStyles().Items(0)->SetColor(Green);
  // clNone stands for "no colour of its own", and the line then takes the colour of text style 0,
  // set to green above.
  TMVBreakItemInfo Line(nullptr, 1, 0, clNone);
  Line.PaintLineWide(*Canvas, 0, 120, 0, &Style, 0);
  EXPECT_EQ(Pixel(50, 5), Green);
}

TEST(ColorModes, TextColoursThroughEveryMode) {
  struct Case {
    TColor In;
    TMVColorMode Mode;
    TColor Out;
  };
  // clNone has to come through unchanged even in black and white, because turning it into black
  // would make a missing colour visible. The grey case takes its expected value from ColorToGray,
  // so it checks that the mode is applied and not the formula.
  for (const Case& C : std::vector<Case>{{clNone, mvcmBlackAndWhite, clNone},
                                         {Red, mvcmColor, Red},
                                         {Red, mvcmBlackAndWhite, clBlack},
                                         {White, mvcmBlackOnWhite, clWhite},
                                         {Red, mvcmGrayScale, ColorToGray(Red)},
                                         {Red, mvcmPrinterColor, Red}})
    EXPECT_EQ(ApplyColorModeToTextColor(C.In, C.Mode), C.Out) << C.In << " " << int(C.Mode);
}

// Bullets and hotspots ------------------------------------------------------------------------

class ImageListDrawingTest : public DrawingTest {
protected:
  ImageListDrawingTest() : List(8, 8) {
    // The order of the two calls fixes the indexes used below: 0 is red, 1 is green.
    List.Add(*SolidBitmap(8, 8, Red), nullptr);
    List.Add(*SolidBitmap(8, 8, Green), nullptr);
  }
  TCustomImageList List;
};

TEST_F(ImageListDrawingTest, HotspotShowsHotImageWhileHovered) {
  TMVHotspotItemInfo Item(nullptr);
  Item.ImageList = &List;
  Item.ImageIndex = 0;
  Item.HotImageIndex = 1;
  Item.Draw(*Canvas, 0, 0, &Style, 0);
  // One pixel of spacing puts the image at (1, 1) and leaves (0, 0) white.
  EXPECT_EQ(Pixel(1, 1), Red);
  EXPECT_EQ(Pixel(0, 0), White);
  // Drawn 20 pixels further right, so the earlier drawing cannot be mistaken for the result.
  Item.Draw(*Canvas, 20, 0, &Style, mvdsHover);
  EXPECT_EQ(Pixel(21, 1), Green);
  // Equal indexes: hovering changes nothing, so it does not ask for a repaint.
  Item.HotImageIndex = 0;
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Style));
  Item.Draw(*Canvas, 40, 0, &Style, mvdsHover);
  EXPECT_EQ(Pixel(41, 1), Red);
}

TEST_F(ImageListDrawingTest, SelectedBulletIsBlendedAndCurrentBulletFramed) {
  TMVBulletItemInfo Item(nullptr);
  Item.ImageList = &List;
  Item.Draw(*Canvas, 0, 0, &Style, mvdsSelected | mvdsControlFocused | mvdsCurrent);
  // Read inside the image and away from the frame. The red image and the blue selection colour are
  // mixed in equal parts, about 0x80 of each, with a tolerance of 2 for rounding.
  const TColor Mixed = Pixel(4, 4);
  EXPECT_NEAR(Mixed & 0xFF, 0x80, 2);           // red halved
  EXPECT_NEAR((Mixed >> 16) & 0xFF, 0x80, 2);   // blue of the selection
  EXPECT_EQ(Pixel(0, 0), Red);                  // current-item frame
  EXPECT_EQ(Pixel(9, 9), Red);                  // 8 + 2 spacing - 1
}

TEST_F(ImageListDrawingTest, BulletPrintsItsImageAtTheCorner) {
  TMVBulletItemInfo Item(nullptr);
  TBitmap Target(8, 8, pf32bit);
  // Without an image list there is nothing to print, and false tells the caller so.
  EXPECT_FALSE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
  Item.ImageList = &List;
  Item.ImageIndex = 1;
  EXPECT_TRUE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
  // Spacing is left out when printing to a bitmap: the 8 x 8 image fills the 8 x 8 target from
  // corner to corner.
  EXPECT_EQ(Target.Pixel(0, 0), Green);
  EXPECT_EQ(Target.Pixel(7, 7), Green);
}

// Controls ------------------------------------------------------------------------------------

TEST_F(DrawingTest, ControlDrawsFramesOnlyWhileVisible) {
  auto Control = std::make_unique<TFakeControl>();
  Control->FWidth = 20;
  Control->FHeight = 10;
  TMVControlItemInfo Item(nullptr, std::move(Control), mvvaBaseline);
  // The hidden case comes first, while the image is still untouched, so white pixels really mean
  // that no frame was drawn.
  Item.Visible = false;
  Item.Draw(*Canvas, 10, 10, &Style, mvdsSelected | mvdsCurrent);
  EXPECT_EQ(Pixel(10, 10), White);
  EXPECT_EQ(Pixel(9, 9), White);
  Item.Visible = true;
  Item.Draw(*Canvas, 10, 10, &Style, mvdsSelected | mvdsCurrent);
  EXPECT_EQ(Pixel(10, 10), Green);  // not focused: inactive selection colour
  EXPECT_EQ(Pixel(31, 21), Green);  // 10 + 20 + 2 - 1
  EXPECT_EQ(Pixel(9, 9), Red);
  // One pixel beyond the selection frame on both axes: 31 + 1 and 21 + 1.
  EXPECT_EQ(Pixel(32, 22), Red);
}

class ControlPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The hook is global and captures this fixture, so TearDown has to remove it before the
    // fixture is destroyed.
    mvx::SetControlImageHook([this](IMVControl&) -> std::unique_ptr<TGraphic> {
      if (!Supply)
        return nullptr;
      return SolidBitmap(10, 6, Red);
    });
  }
  void TearDown() override { mvx::SetControlImageHook(nullptr); }
  // Set to false by a test to play a control that has no image to give.
  bool Supply = true;
};

TEST_F(ControlPrintTest, ImageIsCentredInAnEnlargedBitmap) {
  TMVControlItemInfo Item(nullptr, std::make_unique<TFakeControl>(), mvvaBaseline);
  TBitmap Small(4, 4, pf32bit);
  // The target is smaller than the 10 x 6 image, so it is enlarged to that size and no part of the
  // image is cut off.
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Small, false, -1, nullptr));
  EXPECT_EQ(Small.Width(), 10);
  EXPECT_EQ(Small.Height(), 6);
  EXPECT_EQ(Small.Pixel(0, 0), Red);

  TBitmap Large(20, 10, pf32bit);
  Large.Canvas().Brush().SetColor(White);
  Large.Canvas().FillRect(TRect{0, 0, 20, 10});
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Large, false, -1, nullptr));
  // The image is centred: (20 - 10) / 2 = 5 and (10 - 6) / 2 = 2, so it covers 5 to 14 across and
  // 2 to 7 down. A larger target keeps its size and its background.
  EXPECT_EQ(Large.Pixel(4, 1), White);
  EXPECT_EQ(Large.Pixel(5, 2), Red);
  EXPECT_EQ(Large.Pixel(14, 7), Red);
  EXPECT_EQ(Large.Pixel(15, 8), White);
}

TEST_F(ControlPrintTest, HiddenControlOrNoImagePrintsNothing) {
  TMVControlItemInfo Item(nullptr, std::make_unique<TFakeControl>(), mvvaBaseline);
  TBitmap Target(10, 10, pf32bit);
  // The hook would supply an image here, so only the hidden state can make the call return false.
  // The second half turns that round.
  Item.Visible = false;
  EXPECT_FALSE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
  Item.Visible = true;
  Supply = false;
  EXPECT_FALSE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
}

// Pictures printed through a bitmap -----------------------------------------------------------

// 10 x 100: the top 50 rows red, the rest blue.
std::unique_ptr<TBitmap> TallPicture() {
  // Halves of different colours let a test see from one pixel which part of the picture it got.
  auto B = SolidBitmap(10, 100, Red);
  for (int32_t Y = 50; Y < 100; ++Y)
    for (int32_t X = 0; X < 10; ++X)
      B->SetPixel(X, Y, Blue);
  return B;
}

TEST(PicturePrinting, SplitPartStartsAtItsTopRow) {
  TMVGraphicItemInfo Item(nullptr, TallPicture(), mvvaBaseline);
  Item.MinHeightOnPage = 10;
  TMVMultiImagePrintInfo Split(Item);
  // The second part starts at row 50 and is 50 rows high, which is exactly the blue half.
  Split.Parts = {{0, 0, 50}, {0, 50, 50}};
  TBitmap Target(10, 50, pf32bit);
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Target, false, 1, &Split));
  EXPECT_EQ(Target.Pixel(0, 0), Blue);
  EXPECT_EQ(Target.Pixel(9, 49), Blue);
  // Printed into the same bitmap after part 1, so it must replace the blue pixels. Row 49 is the
  // last red row, so the part neither starts late nor runs over.
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Target, false, 0, &Split));
  EXPECT_EQ(Target.Pixel(0, 49), Red);
}

TEST(PicturePrinting, ScaledPictureIsPrintedAtItsOwnSize) {
  TMVGraphicItemInfo Item(nullptr, TallPicture(), mvvaBaseline);
  Item.ImageWidth = 20;
  Item.ImageHeight = 50;
  TBitmap Target(20, 50, pf32bit);
  // The item is shown at 20 x 50, but the bitmap is changed to the picture's own 10 x 100, so no
  // rows are lost to scaling at this step.
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
  EXPECT_EQ(Target.Width(), 10);
  EXPECT_EQ(Target.Height(), 100);
  EXPECT_EQ(Target.Pixel(5, 99), Blue);
}

TEST(PicturePrinting, PictureWithItsOwnSizesSetIsStretchedIntoTheBitmap) {
  TMVGraphicItemInfo Item(nullptr, TallPicture(), mvvaBaseline);
  // The set size equals the picture's own, so the target already fits and keeps its width of 10.
  // Red at the top and blue at the bottom show that the whole height arrived.
  Item.ImageWidth = 10;
  Item.ImageHeight = 100;
  TBitmap Target(10, 100, pf32bit);
  ASSERT_TRUE(Item.DrawToBitmapForPrint(Target, false, -1, nullptr));
  EXPECT_EQ(Target.Width(), 10);
  EXPECT_EQ(Target.Pixel(0, 0), Red);
  EXPECT_EQ(Target.Pixel(0, 99), Blue);
}

// Transparency properties act on bitmaps only ---------------------------------------------------

TEST(PictureTransparency, ModeAndColourOnBitmapsOnly) {
  TMVGraphicItemInfo Item(nullptr, SolidBitmap(4, 4, Red), mvvaBaseline);
  // Starts at a value the property does not return, so the 0 below must have been written by the
  // call.
  int32_t Value = -1;
  ASSERT_TRUE(Item.GetExtraIntProperty(mvepTransparentMode, Value));
  EXPECT_EQ(Value, 0);
  ASSERT_TRUE(Item.SetExtraIntProperty(mvepTransparentColor, Green));
  ASSERT_TRUE(Item.GetExtraIntProperty(mvepTransparentColor, Value));
  EXPECT_EQ(Value, Green);
  ASSERT_TRUE(Item.GetExtraIntProperty(mvepTransparentMode, Value));
  EXPECT_EQ(Value, 1);  // a set colour is a fixed colour
  ASSERT_TRUE(Item.SetExtraIntProperty(mvepTransparentMode, 0));
  // Setting the mode back to 0 undoes the switch to a fixed colour that came with setting the
  // colour.
  EXPECT_EQ(static_cast<TBitmap*>(Item.Graphic.get())->TransparentMode(), tmAuto);

  // The picture is not a bitmap, so reading and writing these properties are both refused by
  // returning false.
  TMVGraphicItemInfo Meta(nullptr, std::make_unique<TFakeGraphic>("TMetafile", 4, 4), mvvaBaseline);
  EXPECT_FALSE(Meta.SetExtraIntProperty(mvepTransparentMode, 1));
  EXPECT_FALSE(Meta.SetExtraIntProperty(mvepTransparentColor, 5));
  EXPECT_FALSE(Meta.GetExtraIntProperty(mvepTransparentColor, Value));
}

}  // namespace
