// The draw items pictures make for themselves when laid out for printing.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::painttest;

namespace {

TEST(ItemDrawItems, TallPicturesWithAMinimalPartHeightSplitOverPages) {
  TPaintDocument P;
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = Printer.DevicePixelsPerInchY = 192;
  TMVGraphicItemInfo Tall(&P.Doc, SolidBitmap(10, 100, clRed), mvvaBaseline);  // spacing 1
  Tall.MinHeightOnPage = 20;
  std::unique_ptr<TMVDrawLineInfo> DrawItem = mvx::CreateItemDrawLineInfo(Tall, 4, Printer);
  const TMVMultiImagePrintInfo* Split = mvx::PrintSplitInfoOf(*DrawItem);
  ASSERT_NE(Split, nullptr);
  EXPECT_EQ(DrawItem->ItemNo, 4);
  EXPECT_EQ(DrawItem->Width, 24);  // the item's width and height on the device
  EXPECT_EQ(DrawItem->Height, 204);
  DrawItem->SetSize(1, 1);  // the split record keeps the size
  EXPECT_EQ(DrawItem->Width, 24);
  ASSERT_TRUE(DrawItem->InitSplit(Printer));
  EXPECT_EQ(Split->Parts.size(), 1u);

  Tall.MinHeightOnPage = 0;  // never split: a plain draw item
  DrawItem = mvx::CreateItemDrawLineInfo(Tall, 4, Printer);
  EXPECT_EQ(mvx::PrintSplitInfoOf(*DrawItem), nullptr);
  EXPECT_FALSE(DrawItem->InitSplit(Printer));
}

}  // namespace
