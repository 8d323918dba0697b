// Printing markers and labels: straight onto a printer canvas in the printer's colour mode and
// at device size, or into the bitmap the printer stretches; and a label taking its document
// when it is inserted.
#include <gtest/gtest.h>

#include "engine/model/Labels.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/ControlItem.h"
#include "engine/model/TextItem.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"
#include "platform/metafile/Metafile.h"

namespace {

void Clear(TBitmap& Target) {
  Target.Canvas().Brush().SetColor(clWhite);
  Target.Canvas().FillRect(TRect{0, 0, Target.Width(), Target.Height()});
}

// What was drawn: the horizontal extent of non-white pixels and whether any of them is red.
struct TInk {
  int32_t Left = -1;
  int32_t Right = -1;
  bool Reddish = false;
};
TInk InkOf(const TBitmap& Target) {
  TInk Ink;
  for (int32_t X = 0; X < Target.Width(); ++X)
    for (int32_t Y = 0; Y < Target.Height(); ++Y) {
      const TColor C = Target.Pixel(X, Y);
      if (C == clWhite)
        continue;
      if (Ink.Left < 0)
        Ink.Left = X;
      Ink.Right = X;
      const int32_t R = C & 0xFF, G = (C >> 8) & 0xFF;
      Ink.Reddish = Ink.Reddish || R > G + 60;
    }
  return Ink;
}

TMVDeviceResolution Printer192() {
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = Printer.DevicePixelsPerInchY = 192;
  return Printer;
}

}  // namespace

TEST(MarkerPrinting, TextMarkerTakesThePrintersColourMode) {
  TMVStyle Sheet;
  TMVListLevel& Level = *Sheet.ListStyles().Add()->Levels().Add();
  Level.SetListType(mvlstDecimal);
  Level.Font().SetColor(clRed);
  Level.Font().SetSize(20);
  auto Marker = TMVMarkerItemInfo::CreateEx(nullptr, 0, 0, 0, false);
  Marker->DisplayText = "88";
  TBitmap Target(60, 40, pf24bit);
  for (const auto& [Mode, Red] : {std::pair{mvcmColor, true}, {mvcmPrinterColor, true}, {mvcmBlackAndWhite, false},
                                  {mvcmBlackOnWhite, false}}) {
    Clear(Target);
    Marker->DrawOnPrinter(Target.Canvas(), 2, 2, 60, Mode, Printer192(), &Sheet);
    const TInk Ink = InkOf(Target);
    EXPECT_GE(Ink.Left, 2) << Mode;
    EXPECT_EQ(Ink.Reddish, Red) << Mode;
  }
  // A marker of no list draws nothing.
  Marker->ListNo = 3;
  Clear(Target);
  Marker->DrawOnPrinter(Target.Canvas(), 2, 2, 60, mvcmColor, Printer192(), &Sheet);
  EXPECT_EQ(InkOf(Target).Left, -1);
}

TEST(MarkerPrinting, ImageMarkerDrawsIntoThePrintBitmap) {
  TImageList Images(4, 4);
  TBitmap Tile(4, 4, pf24bit);
  Tile.Canvas().Brush().SetColor(TColor(0x2040C0));
  Tile.Canvas().FillRect(TRect{0, 0, 4, 4});
  Images.Add(Tile, nullptr);
  TMVStyle Sheet;
  TMVListLevel& Level = *Sheet.ListStyles().Add()->Levels().Add();
  Level.SetListType(mvlstImageList);
  Level.SetImageList(&Images);
  auto Marker = TMVMarkerItemInfo::CreateEx(nullptr, 0, 0, 0, false);

  TBitmap Target(10, 10, pf24bit);
  Clear(Target);
  EXPECT_TRUE(Marker->DrawToBitmapForPrint(Target, mvcmColor, 3, Sheet));
  EXPECT_EQ(Target.Pixel(3, 0), TColor(0x2040C0));  // at (0, 0) moved by the justification
  EXPECT_EQ(Target.Pixel(6, 3), TColor(0x2040C0));
  EXPECT_EQ(Target.Pixel(2, 0), clWhite);
  EXPECT_EQ(Target.Pixel(3, 4), clWhite);
  // Without a style sheet the seam's form cannot find the level.
  Clear(Target);
  EXPECT_FALSE(Marker->DrawToBitmapForPrint(Target, false, -1, nullptr));
  EXPECT_EQ(Target.Pixel(3, 0), clWhite);
  Level.SetImageList(nullptr);
}

TEST(LabelPrinting, DeviceSizeColourModeAndTheDocumentsSheet) {
  TMVStyle Sheet;
  Sheet.TextStyles().Items(0)->SetColor(clRed);
  TMVStandaloneData Document(&Sheet);
  TMVLabelItemInfo Label(&Document, "ab", 0);
  Label.SetMinWidth(40);
  Label.Alignment = mvlaCenter;
  TBitmap Target(120, 60, pf24bit);

  Clear(Target);
  Label.DrawOnPrinter(Target.Canvas(), 0, 0, 120, mvcmColor, Printer192(), &Sheet);
  TInk Ink = InkOf(Target);
  ASSERT_GE(Ink.Left, 0);
  EXPECT_TRUE(Ink.Reddish);
  // Centred in the 40 screen pixels that are 80 on the device.
  EXPECT_NEAR((Ink.Left + Ink.Right) / 2, 40, 4);

  // No sheet given: the owner document's; black-and-white printing keeps no red.
  Clear(Target);
  Label.DrawOnPrinter(Target.Canvas(), 0, 0, 120, mvcmBlackAndWhite, Printer192(), nullptr);
  Ink = InkOf(Target);
  ASSERT_GE(Ink.Left, 0);
  EXPECT_FALSE(Ink.Reddish);
}

TEST(LabelInserted, TakesTheDocumentAndItsResolutionFlag) {
  TMVStyle Sheet;
  TMVStandaloneData Plain(&Sheet);
  TMVStandaloneData UsesSheetResolution(&Sheet);
  UsesSheetResolution.SetState(UsesSheetResolution.State() | (1u << 10));

  TMVSeqItemInfo Item(nullptr, "Fig", mvseqDecimal, 0, 0, false);
  EXPECT_FALSE(Item.UseStyleResolution);
  Item.Inserted(&UsesSheetResolution, 0);
  EXPECT_EQ(Item.OwnerData, &UsesSheetResolution);
  EXPECT_TRUE(Item.UseStyleResolution);
  Item.Inserted(&Plain, 0);
  EXPECT_EQ(Item.OwnerData, &Plain);
  EXPECT_FALSE(Item.UseStyleResolution);
  Item.Inserted(nullptr, 0);
  EXPECT_EQ(Item.OwnerData, &Plain);
  // A label made for a document takes the flag from the start.
  EXPECT_TRUE(TMVLabelItemInfo(&UsesSheetResolution, "x", 0).UseStyleResolution);
}

// Which items the printer gets through a bitmap: everything that cannot draw onto the printer
// canvas itself; lines, tabs, labels and text markers can.
TEST(PrintAsBitmap, ItemsAnswerByKind) {
  TMVStyle Sheet;
  TImageList Images(4, 4);
  TBitmap Tile(4, 4, pf24bit);
  TMetafile Drawing;
  Drawing.SetWidth(10);
  Drawing.SetHeight(10);
  TPicture BitmapPicture, MetafilePicture;
  BitmapPicture.SetGraphic(&Tile);
  MetafilePicture.SetGraphic(&Drawing);
  TMVListInfo& List = *Sheet.ListStyles().Add();
  const struct {
    TMVListType Type;
    const TPicture* Picture;
    bool Expected;
  } Levels[] = {
      {mvlstDecimal, nullptr, false},       {mvlstBullet, nullptr, false},
      {mvlstImageList, nullptr, true},      {mvlstImageListCounter, nullptr, true},
      {mvlstPicture, &BitmapPicture, true}, {mvlstPicture, &MetafilePicture, false},
      {mvlstPicture, nullptr, false},
  };
  for (const auto& Case : Levels) {
    TMVListLevel& Level = *List.Levels().Add();
    Level.SetListType(Case.Type);
    if (Case.Type == mvlstImageList || Case.Type == mvlstImageListCounter)
      Level.SetImageList(&Images);
    if (Case.Picture != nullptr)
      Level.SetPicture(Case.Picture);
  }
  for (int32_t I = 0; I < int32_t(std::size(Levels)); ++I) {
    auto Marker = TMVMarkerItemInfo::CreateEx(nullptr, 0, I, 0, false);
    EXPECT_EQ(Marker->GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet), Levels[I].Expected) << "level " << I;
  }
  // A marker whose list or level does not exist, or asked without a style sheet.
  EXPECT_FALSE(TMVMarkerItemInfo::CreateEx(nullptr, 5, 0, 0, false)->GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  EXPECT_FALSE(TMVMarkerItemInfo::CreateEx(nullptr, 0, 2, 0, false)->GetBoolPropertyWithStyle(mvsqPrintAsBitmap, nullptr));

  EXPECT_TRUE(TMVBulletItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  EXPECT_TRUE(TMVHotspotItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  EXPECT_FALSE(TMVLabelItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  EXPECT_FALSE(TMVBreakItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  EXPECT_FALSE(TMVTabItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &Sheet));
  // The other style questions keep their base answer.
  EXPECT_FALSE(TMVLabelItemInfo(nullptr).GetBoolPropertyWithStyle(mvsqFocusable, &Sheet));
  Sheet.ListStyles().Clear();
}
