/*
 * Checks how the screen's pixel density and a canvas's own density combine into one resolution
 * record, and how coordinates are scaled between the two. A plain image canvas takes the screen's
 * density, while one given printer capabilities reports its own.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "GraphicsTestSupport.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/QtCanvas.h"

using namespace mvx::test;

TEST(DeviceResolution, ScreenDpiDefaultsTo96AndCanBeOverridden) {
  EXPECT_EQ(GetScreenPixelsPerInch(), 96);
  EXPECT_FALSE(SetScreenPixelsPerInch(0));
  EXPECT_FALSE(SetScreenPixelsPerInch(5000));
  EXPECT_EQ(GetScreenPixelsPerInch(), 96);
  // The override outlives the canvas, so it must be reset at the end; the next test counts on a
  // screen density of 96.
  ASSERT_TRUE(SetScreenPixelsPerInch(120));
  {
    QImage Image = WhiteImage(10, 10);
    TQtCanvas Canvas(Image);
    EXPECT_EQ(Canvas.GetDeviceCaps(LOGPIXELSY), 120);
    Canvas.Font().SetSize(12);
    // 12 points at 120 pixels per inch is 12 * 120 / 72 = 20 pixels, held as a negative height.
    EXPECT_EQ(Canvas.Font().Height(), -20);
    TMVDeviceResolution Resolution;
    InitDeviceResolution(Resolution, Canvas);
    EXPECT_EQ(Resolution, (TMVDeviceResolution{120, 120, 120, 120}));
  }
  ResetScreenPixelsPerInch();
  EXPECT_EQ(GetScreenPixelsPerInch(), 96);
}

TEST(DeviceResolution, ConvertsBetweenScreenAndDevice) {
  QImage Image = WhiteImage(10, 10);
  TQtCanvas Printer(Image, TDeviceCaps{DT_RASPRINTER, 4960, 7016, 600, 600, 5100, 7200, 70, 90, 24});
  TMVDeviceResolution R;
  InitDeviceResolution(R, Printer);
  EXPECT_EQ(R, (TMVDeviceResolution{96, 96, 600, 600}));
  EXPECT_EQ(ScreenToDeviceX(96, R), 600);
  EXPECT_EQ(ScreenToDeviceY(1, R), 6);  // 6.25
  EXPECT_EQ(DeviceToScreenX(600, R), 96);
  EXPECT_EQ(DeviceToScreenY(3, R), 0);   // 0.48
  EXPECT_EQ(DeviceToScreenY(4, R), 1);   // 0.64
  EXPECT_EQ(Printer.GetDeviceCaps(PHYSICALOFFSETX), 70);
  EXPECT_EQ(Printer.GetDeviceCaps(PHYSICALHEIGHT), 7200);
  EXPECT_EQ(Printer.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(Printer.Font().PixelsPerInch(), 600);
}
