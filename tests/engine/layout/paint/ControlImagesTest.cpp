// Control images: buttons, edits and memos drawn in their plain look, panels with their
// children, other controls painting themselves after their windows are made.
#include <gtest/gtest.h>

#include <QImage>

#include "PaintTestSupport.h"
#include "engine/layout/ControlImages.h"
#include "engine/model/EditServices.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestControl.h"

using namespace mvx::painttest;

namespace {

// A control as the platform's window controls will be: both interfaces. Painting itself fills
// its bounds with PaintColor and records where it was asked to.
class TFakeControl : public mvx::test::TTestControl, public IMVDrawableControl {
public:
  TFakeControl(TMVControlKind Kind, int32_t Width, int32_t Height)
      : TTestControl(Width, Height), FKind(Kind) {}

  // Both interfaces ask for the place and size; the test control keeps them.
  int32_t Left() const override { return TTestControl::Left(); }
  int32_t Top() const override { return TTestControl::Top(); }
  int32_t Width() const override { return TTestControl::Width(); }
  int32_t Height() const override { return TTestControl::Height(); }

  // IMVDrawableControl
  TMVControlKind Kind() const override { return FKind; }
  std::u16string Text() const override { return Caption; }
  // The text is set in pure black so that the tests can find the caption's ink by searching the
  // image for 0x000000.
  void AssignFontTo(TFont& Font) const override {
    Font.SetName("MVX Fixed Test");
    Font.SetHeight(-10);
    Font.SetColor(clBlack);
  }
  TColor Color() const override { return FillColor; }
  bool Ctl3D() const override { return ThreeD; }
  TMVControlAlignment Alignment() const override { return Align; }
  std::vector<const IMVDrawableControl*> Children() const override { return Kids; }
  void CreateHandles() const override { Log += "handles;"; }
  // PaintColor differs from FillColor, so a lime pixel proves that the control painted itself, and
  // a pixel in FillColor that the image maker drew it from its properties.
  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override {
    Log += "paint " + std::to_string(X) + "," + std::to_string(Y) + ";";
    Canvas.Brush().SetColor(PaintColor);
    Canvas.FillRect(TRect{X, Y, X + Width(), Y + Height()});
  }

  std::u16string Caption;
  TColor FillColor = clWhite;
  TColor PaintColor = clLime;
  bool ThreeD = true;
  TMVControlAlignment Align = mvcaLeftJustify;
  std::vector<const IMVDrawableControl*> Kids;
  // It is mutable because the interface's methods are const. Calls are appended in order, so one
  // string comparison checks both which calls came and their sequence.
  mutable std::string Log;

private:
  TMVControlKind FKind;
};

// Copies pixel by pixel, turning each TColor into Qt's channel order, so that the helpers that
// read a QImage work on control images too. The result doesn't refer to the bitmap, which may be a
// temporary.
QImage ToImage(const TBitmap& Bitmap) {
  QImage Image(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y)
    for (int32_t X = 0; X < Bitmap.Width(); ++X)
      Image.setPixel(X, Y, Rgb(Bitmap.Pixel(X, Y)));
  return Image;
}

class ControlImages : public ::testing::Test {
protected:
  void SetUp() override { TPaintDocument Registers; }  // the fixed font
};

TEST_F(ControlImages, ButtonIsARaisedFaceWithItsCaptionCentred) {
  TFakeControl Button(mvckButton, 60, 20);
  Button.Caption = u"OK";
  // The fake has both interfaces as bases, so the cast has to name the overload; without it the
  // call would be ambiguous. This test goes in through IMVControl, the edit and panel tests
  // through IMVDrawableControl.
  const std::unique_ptr<TBitmap> Bitmap =
      mvx::MakeControlImage(static_cast<const IMVControl&>(Button));
  ASSERT_NE(Bitmap, nullptr);
  const QImage Image = ToImage(*Bitmap);
  EXPECT_EQ(Image.width(), 60);
  EXPECT_EQ(Rgb(Image, 0, 0), Rgb(clBtnHighlight));
  // The last pixel of a 60 x 20 image is (59, 19). The dark shadow is the outermost line at the
  // bottom right, and the lighter shadow lies one pixel further in, at (58, 18).
  EXPECT_EQ(Rgb(Image, 59, 19), Rgb(cl3DDkShadow));
  EXPECT_EQ(Rgb(Image, 58, 18), Rgb(clBtnShadow));
  EXPECT_EQ(Rgb(Image, 5, 5), Rgb(clBtnFace));
  const TRect Ink = BoxOf(Image, 0x000000);
  ASSERT_FALSE(Ink.IsEmpty());
  // The centre of the ink is compared with the middle of the face, 60 / 2 = 30 and 20 / 2 = 10.
  // The tolerances leave room for the shape of the glyphs within their cells.
  EXPECT_NEAR((Ink.Left + Ink.Right) / 2.0, 30, 1.5);
  EXPECT_NEAR((Ink.Top + Ink.Bottom) / 2.0, 10, 2);
}

TEST_F(ControlImages, EditsAndMemosGetTheirFrameAndText) {
  struct TCase {
    const char* What;
    TMVControlKind Kind;
    bool ThreeD;
    TMVControlAlignment Align;
    uint32_t Corner, Inside;  // pixels (0, 0) and (1, 1)
    int32_t InkLeftMin, InkRightMax;
  };
  // Corner and Inside tell the two frames apart: a sunken edge begins at pixel 0 with two shades,
  // while a flat one leaves pixel 0 in the fill colour and draws its black line at pixel 1. The
  // ink limits are in whole-image coordinates; a minimum of 30 means that the memo's text must
  // stay in the right half, which left-aligned text would fail.
  const TCase Cases[] = {
      {"a sunken edit: text inside the edge", mvckEdit, true, mvcaLeftJustify, Rgb(clBtnShadow),
       Rgb(cl3DDkShadow), 3, 60},
      {"a flat edit: a rectangle one pixel in", mvckEdit, false, mvcaLeftJustify, Rgb(clYellow),
       0x000000, 2, 60},
      {"a right-aligned memo", mvckMemo, true, mvcaRightJustify, Rgb(clBtnShadow),
       Rgb(cl3DDkShadow), 30, 57},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TFakeControl Edit(C.Kind, 60, 20);
    Edit.Caption = u"ab";
    Edit.FillColor = clYellow;
    Edit.ThreeD = C.ThreeD;
    Edit.Align = C.Align;
    const QImage Image =
        ToImage(*mvx::MakeControlImage(static_cast<const IMVDrawableControl&>(Edit)));
    EXPECT_EQ(Rgb(Image, 0, 0), C.Corner);
    EXPECT_EQ(Rgb(Image, 1, 1), C.Inside);
    EXPECT_EQ(Rgb(Image, 30, 15), Rgb(clYellow));
    // The text's ink, inside the frame.
    QImage Text = Image.copy(2, 3, 56, 14);
    // The search runs on a copy without the border, because the flat edit's black frame would
    // otherwise count as ink.
    const TRect Ink = BoxOf(Text, 0x000000);
    ASSERT_FALSE(Ink.IsEmpty());
    // The copy starts at column 2, so 2 is added to get back to image coordinates: ink in column 1
    // of the copy is in column 3 of the image.
    EXPECT_GE(Ink.Left + 2, C.InkLeftMin);
    EXPECT_LE(Ink.Right + 2, C.InkRightMax);
  }
}

TEST_F(ControlImages, PanelsDrawTheirChildrenAndOtherControlsPaintThemselves) {
  TFakeControl Panel(mvckPanel, 80, 40);
  TFakeControl Child(mvckButton, 20, 10);
  Child.SetLeft(30);
  Child.SetTop(15);
  Panel.Kids.push_back(&Child);
  const QImage Image =
      ToImage(*mvx::MakeControlImage(static_cast<const IMVDrawableControl&>(Panel)));
  // The panel paints itself once and, unlike the control of another kind below, isn't asked to
  // create its handles first.
  EXPECT_EQ(Panel.Log, "paint 0,0;");
  EXPECT_EQ(Rgb(Image, 5, 5), Rgb(clLime));
  // The child is drawn over the panel at its own Left and Top. Its corners are (30, 15) and (30 +
  // 20 - 1, 15 + 10 - 1) = (49, 24), and their colours are those of a drawn button, not the lime
  // of PaintTo.
  EXPECT_EQ(Rgb(Image, 30, 15), Rgb(clBtnHighlight));
  EXPECT_EQ(Rgb(Image, 49, 24), Rgb(cl3DDkShadow));

  TFakeControl Other(mvckOther, 10, 10);
  mvx::MakeControlImage(static_cast<const IMVDrawableControl&>(Other));
  // The order matters here: the handles have to exist before the control is told to paint.
  EXPECT_EQ(Other.Log, "handles;paint 0,0;");
}

TEST_F(ControlImages, TheModelsHookAnswersWithTheImage) {
  TFakeControl Button(mvckButton, 30, 12);
  TFakeControl Empty(mvckButton, 0, 12);
  mvx::InstallControlImageHook();
  const std::unique_ptr<TGraphic> Image = mvx::GetControlImage(Button);
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(Image->Width(), 30);
  EXPECT_EQ(Image->Height(), 12);
  // A control without width gives no image at all, so callers of the hook must be ready for null.
  EXPECT_EQ(mvx::GetControlImage(Empty), nullptr);
  // The hook is shared state outside the fixture, so it is taken out again to keep it from
  // answering in later tests.
  mvx::SetControlImageHook(nullptr);
}

}  // namespace
