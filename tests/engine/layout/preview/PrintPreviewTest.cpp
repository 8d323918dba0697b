// The print preview: the zoom of each zoom mode and where the sheet lands for portrait and
// landscape pages, the scroll-bar thickness each side of the window loses, paging, the click
// that switches zoom, the cached page image, and the pixels of the sheet, its shadow and its
// border on a real widget.
//
// The fake printer works at 96 pixels per inch, the screen's resolution here, so device and
// screen pixels agree: the portrait sheet is 400 x 600 with hardware margins of 10 (sides) and
// 20 (top and bottom), the printable page 380 x 560; the landscape one is turned.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "engine/model/DocParameters.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/PrintPreview.h"
#include "engine/model/ScreenCursors.h"
#include "platform/Numbers.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "tests/support/LayoutFixture.h"

namespace {

// A window whose vertical bar is wider than the horizontal one is high.
class TBarHost : public THeadlessHost {
public:
  using THeadlessHost::THeadlessHost;
  int32_t ScrollBarExtent(TScrollBarKind Bar) const override { return Bar == sbVertical ? 30 : 10; }
};

// A print component formatted on a fake printer, Lines lines of text.
struct TFormattedPrint {
  TFormattedPrint(bool Landscape, int32_t Lines)
      : Printer(96, 96, Landscape ? 600 : 400, Landscape ? 400 : 600, Landscape ? 20 : 10,
                Landscape ? 10 : 20) {
    for (int32_t I = 1; I <= Lines; ++I)
      Fix.Doc.AddTextNoTag("Line " + std::to_string(I), 0, 0);
    Print.AssignSource(Fix.Doc);
    Print.FormatPages();
  }
  mvx::test::TFixedFontDocument<> Fix;
  TMVFakePrinter Printer;
  TMVPrint Print{Printer};
};

QRgb Rgb(TColor Color) {
  const int32_t C = ColorToRGB(Color);
  return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

TEST(PrintPreview, ThePageGeometryComesFromThePrintComponent) {
  for (const bool Landscape : {false, true}) {
    TFormattedPrint P(Landscape, 3);
    TMVPrintPreview Preview;
    Preview.SetMVPrint(&P.Print);
    ASSERT_TRUE(Preview.CanDrawPages());
    EXPECT_EQ(Preview.GetPageWidth(), Landscape ? 560 : 380);
    EXPECT_EQ(Preview.GetPageHeight(), Landscape ? 380 : 560);
    EXPECT_EQ(Preview.GetPrinterMargins(),
              (Landscape ? TRect{20, 10, 20, 10} : TRect{10, 20, 10, 20}));
  }
}

TEST(PrintPreview, EachZoomModePlacesTheSheet) {
  const struct {
    bool Landscape;
    TMVZoomMode Mode;
    int32_t Custom;  // the zoom set in mvzmCustom
    int32_t Width, Height;
    int32_t Zoom;
    TRect Sheet, Page;
  } Cases[] = {
      // Full page: the height limits. Less the horizontal bar's 10: (650-10-40)/560 = 107 %;
      // less the vertical bar's 30 it would be 104 %.
      {false, mvzmFullPage, 0, 600, 650, 107, {86, 4, 514, 646}, {97, 25, 504, 624}},
      // Landscape: (500-10-40)/380 = 118 %, not 113 %; the width would allow (800-30-40)/560.
      {true, mvzmFullPage, 0, 800, 500, 118, {46, 14, 754, 486}, {70, 26, 731, 474}},
      // Page width: the client less the background margins; the sheet starts a margin down.
      {false, mvzmPageWidth, 0, 600, 650, 147, {6, 20, 594, 902}, {21, 49, 580, 872}},
      {true, mvzmPageWidth, 0, 800, 500, 136, {-8, 20, 808, 564}, {19, 34, 781, 551}},
      // Custom: centred while it fits, a margin around it when it does not.
      {false, mvzmCustom, 50, 600, 650, 50, {200, 175, 400, 475}, {205, 185, 395, 465}},
      {true, mvzmCustom, 50, 800, 500, 50, {250, 150, 550, 350}, {260, 155, 540, 345}},
      {false, mvzmCustom, 200, 600, 650, 200, {20, 20, 820, 1220}, {40, 60, 800, 1180}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Landscape) + " mode " + std::to_string(C.Mode) + " " +
                 std::to_string(C.Custom));
    TFormattedPrint P(C.Landscape, 3);
    TMVPrintPreview Preview;
    TBarHost Host(Preview, C.Width, C.Height);
    Preview.SetMVPrint(&P.Print);
    if (C.Mode == mvzmCustom)
      Preview.SetZoomPercent(C.Custom);
    else
      Preview.SetZoomMode(C.Mode);
    EXPECT_EQ(Preview.ZoomMode(), C.Mode);
    EXPECT_EQ(Preview.ZoomPercent(), C.Zoom);
    EXPECT_EQ(Preview.SheetRect(), C.Sheet);
    EXPECT_EQ(Preview.PageRect(), C.Page);
  }
}

TEST(PrintPreview, FullPageZoomFollowsTheWindowSize) {
  TFormattedPrint P(false, 3);
  TMVPrintPreview Preview;
  TBarHost Host(Preview, 600, 650);
  Preview.SetMVPrint(&P.Print);
  ASSERT_EQ(Preview.ZoomPercent(), 107);
  Host.SetClientSize(600, 330);  // (330-10-40)/560
  EXPECT_EQ(Preview.ZoomPercent(), 50);
  // Too small for the background margins: no zoom, and the sheet has no size.
  Host.SetClientSize(60, 40);
  EXPECT_LE(Preview.ZoomPercent(), 0);
  EXPECT_LE(Preview.SheetRect().Width(), 0);
  Host.Update();  // paints without trouble
}

TEST(PrintPreview, WithoutAFormattedComponentOnlyTheBackgroundIsPainted) {
  TFormattedPrint P(false, 3);
  TMVPrint Unformatted(P.Printer);
  for (TCustomMVPrint* Print :
       {static_cast<TCustomMVPrint*>(nullptr), static_cast<TCustomMVPrint*>(&Unformatted)}) {
    TMVPrintPreview Preview;
    THeadlessHost Host(Preview, 200, 150);
    Preview.SetMVPrint(Print);
    EXPECT_FALSE(Preview.CanDrawPages());
    EXPECT_EQ(Preview.ZoomPercent(), 100);  // not recomputed
    Host.Update();
    const QImage& Image = Host.Image();
    for (int Y = 0; Y < Image.height(); Y += 7)
      for (int X = 0; X < Image.width(); X += 7)
        ASSERT_EQ(Image.pixel(X, Y), Rgb(clBtnShadow)) << X << "," << Y;
  }
}

TEST(PrintPreview, PagingStaysWithinThePages) {
  TFormattedPrint P(false, 90);
  ASSERT_EQ(P.Print.GetPagesCount(), 3);
  TMVPrintPreview Preview;
  THeadlessHost Host(Preview, 300, 400);
  Preview.SetMVPrint(&P.Print);
  ASSERT_EQ(Preview.PageNo(), 1);
  const struct {
    void (TMVPrintPreview::*Go)();
    int32_t Page;
  } Steps[] = {
      {&TMVPrintPreview::GoToPrevPage, 1}, {&TMVPrintPreview::GoToNextPage, 2},
      {&TMVPrintPreview::GoToNextPage, 3}, {&TMVPrintPreview::GoToNextPage, 3},
      {&TMVPrintPreview::GoToPrevPage, 2}, {&TMVPrintPreview::GoToFirstPage, 1},
      {&TMVPrintPreview::GoToLastPage, 3},
  };
  for (size_t I = 0; I < std::size(Steps); ++I) {
    (Preview.*Steps[I].Go)();
    EXPECT_EQ(Preview.PageNo(), Steps[I].Page) << "step " << I;
  }
  // Each page shows its own lines.
  Preview.GoToFirstPage();
  Host.Update();
  const QImage First = Host.Image().copy();
  Preview.GoToNextPage();
  Host.Update();
  EXPECT_NE(Host.Image(), First);
  Preview.GoToPrevPage();
  Host.Update();
  EXPECT_EQ(Host.Image(), First);
}

TEST(PrintPreview, AClickSwitchesBetweenFullSizeAndThePreviousZoom) {
  TFormattedPrint P(false, 3);
  TMVPrintPreview Preview;
  THeadlessHost Host(Preview, 300, 400);
  Preview.SetZoomMode(mvzmCustom);  // keeps the zoom of construction
  Preview.SetMVPrint(&P.Print);
  ASSERT_EQ(Preview.ZoomPercent(), 100);
  int32_t Changes = 0;
  Preview.OnZoomChanged = [&](TCustomMVPrintPreview&) { ++Changes; };
  EXPECT_EQ(Preview.Cursor(), Preview.ZoomOutCursor());
  const auto Click = [&] {
    Preview.HostMouseDown(mbLeftButton, mvx::ShiftLeft, 50, 50);
    Preview.HostMouseUp(mbLeftButton, 0, 50, 50);
  };
  Click();
  EXPECT_EQ(Preview.ZoomPercent(), 50);
  EXPECT_EQ(Preview.ZoomMode(), mvzmCustom);
  EXPECT_EQ(Preview.Cursor(), Preview.ZoomInCursor());
  EXPECT_TRUE(Preview.Focused());
  Click();
  EXPECT_EQ(Preview.ZoomPercent(), 100);
  EXPECT_EQ(Preview.Cursor(), Preview.ZoomOutCursor());
  EXPECT_EQ(Changes, 2);
  // From another zoom a click goes to 100 % and the next one back.
  Preview.SetZoomPercent(75);
  Click();
  EXPECT_EQ(Preview.ZoomPercent(), 100);
  Click();
  EXPECT_EQ(Preview.ZoomPercent(), 75);

  Preview.SetClickMode(mvcmNone);
  EXPECT_EQ(Preview.Cursor(), mvx::CursorDefault);
  Click();
  EXPECT_EQ(Preview.ZoomPercent(), 75);
}

TEST(PrintPreview, AComponentThatGoesLeavesThePreview) {
  // Whichever goes first, the other forgets it: the preview then paints only its background.
  TMVPrintPreview Preview;
  THeadlessHost Host(Preview, 200, 150);
  auto P = std::make_unique<TFormattedPrint>(false, 3);
  Preview.SetMVPrint(&P->Print);
  Host.Update();
  P.reset();
  EXPECT_EQ(Preview.MVPrint(), nullptr);
  EXPECT_FALSE(Preview.CanDrawPages());
  Host.Update();
  EXPECT_EQ(Host.Image().pixel(100, 75), Rgb(clBtnShadow));

  TFormattedPrint Kept(false, 3);
  {
    TMVPrintPreview Gone;
    Gone.SetMVPrint(&Kept.Print);
    TMVPrintPreview Other;
    Other.SetMVPrint(&Kept.Print);
    Other.SetMVPrint(nullptr);  // unassigned, it is told nothing more
  }
  // Formatting and destroying the component reach no preview that went.
  EXPECT_GT(Kept.Print.FormatPages(), 0);
}

TEST(PrintPreview, ThePreviewTakesTheComponentsPaletteModeAndRegistersItsCursors) {
  TFormattedPrint P(false, 90);
  P.Print.DoInPaletteMode = mvpaAssignPalette;
  TMVPrintPreview Preview;
  ASSERT_EQ(Preview.DoInPaletteMode(), mvpaCreateCopies);
  Preview.SetMVPrint(&P.Print);
  EXPECT_EQ(Preview.DoInPaletteMode(), mvpaAssignPalette);
  // Turning a page takes it again.
  P.Print.DoInPaletteMode = mvpaDoNothing;
  Preview.GoToNextPage();
  EXPECT_EQ(Preview.DoInPaletteMode(), mvpaDoNothing);

  const struct {
    TCursor Number;
    TMVCursorShape Shape;
    const char* Resource;
  } Cursors[] = {{102, mvcurZoomIn, "MV_ZOOMIN_CURSOR"}, {103, mvcurZoomOut, "MV_ZOOMOUT_CURSOR"}};
  for (const auto& C : Cursors) {
    const std::optional<TMVScreenCursor> Registered = mvx::FindScreenCursor(C.Number);
    ASSERT_TRUE(Registered.has_value()) << C.Number;
    EXPECT_EQ(Registered->Shape, C.Shape) << C.Number;
    EXPECT_EQ(Registered->Resource, C.Resource) << C.Number;
    EXPECT_EQ(Preview.CursorShape(C.Number), C.Shape == mvcurZoomIn ? cshZoomIn : cshZoomOut) << C.Number;
  }
}

TEST(PrintPreview, LineCommandsMoveTheSheetByTenPixels) {
  TFormattedPrint P(false, 3);
  TMVPrintPreview Preview;
  THeadlessHost Host(Preview, 200, 150);
  Preview.SetMVPrint(&P.Print);
  Preview.SetZoomPercent(100);  // the sheet is larger than the window both ways
  const TRect Start = Preview.SheetRect();
  Preview.HostScroll(sbVertical, SB_LINEDOWN, 0);
  Preview.HostScroll(sbHorizontal, SB_LINERIGHT, 0);
  EXPECT_EQ(Preview.SheetRect().Top, Start.Top - 10);
  EXPECT_EQ(Preview.SheetRect().Left, Start.Left - 10);
  Preview.HostScroll(sbVertical, SB_LINEUP, 0);
  EXPECT_EQ(Preview.SheetRect().Top, Start.Top);
}

TEST(PrintPreview, TheCachedPageIsRecordedOncePerPageAndLayout) {
  TFormattedPrint P(false, 90);
  TMVPrintPreview Preview;
  THeadlessHost Host(Preview, 300, 400);
  Preview.SetMVPrint(&P.Print);
  Host.Update();
  const QImage Direct = Host.Image().copy();
  Preview.SetCachePageImage(true);
  Preview.Invalidate();
  Host.Update();
  EXPECT_EQ(Preview.CacheRecordings(), 1);
  Preview.Invalidate();
  Host.Update();
  EXPECT_EQ(Preview.CacheRecordings(), 1);
  Preview.GoToNextPage();
  Host.Update();
  EXPECT_EQ(Preview.CacheRecordings(), 2);
  EXPECT_NE(Host.Image(), Direct);
  P.Print.FormatPages();  // a new layout
  Preview.Invalidate();
  Host.Update();
  EXPECT_EQ(Preview.CacheRecordings(), 3);
}

// --- On a widget ---------------------------------------------------------------------------

TEST(WidgetPrintPreview, TheWindowShowsTheSheetWithItsShadowAndBorder) {
  for (const bool Landscape : {false, true}) {
    SCOPED_TRACE(Landscape ? "landscape" : "portrait");
    TFormattedPrint P(Landscape, 3);
    TMVPrintPreview Preview;
    Preview.SetBounds(0, 0, Landscape ? 420 : 300, Landscape ? 300 : 420);
    TQtControlHost Host(Preview);
    Host.Widget().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Widget()));
    Preview.SetMVPrint(&P.Print);
    QApplication::processEvents();

    const int32_t VBar = Preview.ScrollBarExtent(sbVertical),
                  HBar = Preview.ScrollBarExtent(sbHorizontal);
    EXPECT_GT(VBar, 0);
    const int32_t Expected =
        std::min(MulDiv(Preview.Width() - VBar - 40, 100, Preview.GetPageWidth()),
                 MulDiv(Preview.Height() - HBar - 40, 100, Preview.GetPageHeight()));
    EXPECT_EQ(Preview.ZoomPercent(), Expected);
    const QImage Shown = Host.Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Shown.width(), Preview.ClientWidth());
    const TRect S = Preview.SheetRect();
    const int32_t MidX = (S.Left + S.Right) / 2, MidY = (S.Top + S.Bottom) / 2;
    EXPECT_EQ(Shown.pixel(2, 2), Rgb(clBtnShadow));
    EXPECT_EQ(Shown.pixel(MidX, S.Bottom - 8), Rgb(clWhite));  // below the few lines of text
    EXPECT_EQ(Shown.pixel(S.Right + 2, S.Bottom + 2), Rgb(cl3DDkShadow));
    EXPECT_EQ(Shown.pixel(S.Right + 2, S.Top + 2), Rgb(clBtnShadow));  // the shadow is offset
    EXPECT_EQ(Shown.pixel(S.Left, MidY), Rgb(clHighlight));
    EXPECT_EQ(Shown.pixel(MidX, S.Top), Rgb(clHighlight));
    EXPECT_EQ(Shown.pixel(S.Left - 2, MidY), Rgb(clBtnShadow));
  }
}

}  // namespace
