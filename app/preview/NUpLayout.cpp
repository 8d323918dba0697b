/*
 * Works out where printed pages fall on sheets and in which order the sides of a booklet go to a
 * one-sided printer. A printer's pixel metrics become a paper in hundredths of an inch; the layout
 * then cuts its printable area into cells, places a page in each, and the result can be scaled to
 * a canvas resolution. No function keeps state, so each result depends on the arguments alone. The
 * layout does not turn the paper itself: the caller settles the orientation first and passes width
 * and height already turned.
 */
#include "app/preview/NUpLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace mvx::app {

namespace {

// A * B / C rounded to the nearest, in 64 bits (0 for C = 0).
int32_t ScaleRounded(int64_t A, int64_t B, int64_t C) {
  if (C == 0)
    return 0;
  const int64_t Product = A * B;
  // Integer division truncates towards zero, so half the divisor is added away from zero first: 7
  // / 2 gives 4 and -7 / 2 gives -4.
  const int64_t Half = (C > 0 ? C : -C) / 2;
  const int64_t Rounded = Product >= 0 ? (Product + Half) / C : (Product - Half) / C;
  return static_cast<int32_t>(Rounded);
}

// The whole page, PageWidth x PageHeight, scaled into Cell keeping its aspect and centred.
TRect FitPage(const TRect& Cell, int32_t PageWidth, int32_t PageHeight) {
  // Without a usable page size there is no aspect to keep, so the page takes the whole cell.
  if (PageWidth <= 0 || PageHeight <= 0 || Cell.IsEmpty())
    return Cell;
  int32_t Width = Cell.Width();
  // Full width is tried first, and full height only if that overflows. An 850 x 1100 page in a 550
  // x 850 cell becomes 550 x 712; in an 1100 x 850 cell the height would be 1424, so it becomes
  // 657 x 850.
  int32_t Height = ScaleRounded(Width, PageHeight, PageWidth);
  if (Height > Cell.Height()) {
    Height = Cell.Height();
    Width = ScaleRounded(Height, PageWidth, PageHeight);
  }
  const int32_t Left = Cell.Left + (Cell.Width() - Width) / 2;
  const int32_t Top = Cell.Top + (Cell.Height() - Height) / 2;
  return {Left, Top, Left + Width, Top + Height};
}

// The two halves of Area: left and right side by side, else upper and lower.
std::pair<TRect, TRect> Halves(const TRect& Area, bool SideBySide) {
  if (SideBySide) {
    // Both halves share this edge, so no gap opens between them; an odd width leaves the extra
    // unit to the second half.
    const int32_t Middle = Area.Left + Area.Width() / 2;
    return {{Area.Left, Area.Top, Middle, Area.Bottom},
            {Middle, Area.Top, Area.Right, Area.Bottom}};
  }
  const int32_t Middle = Area.Top + Area.Height() / 2;
  return {{Area.Left, Area.Top, Area.Right, Middle}, {Area.Left, Middle, Area.Right, Area.Bottom}};
}

// The middle must be computed as in Halves, or the line would miss the edge between the cells.
TNUpLine Divider(const TRect& Area, bool Vertical) {
  if (Vertical) {
    const int32_t Middle = Area.Left + Area.Width() / 2;
    return {Middle, Area.Top, Middle, Area.Bottom};
  }
  const int32_t Middle = Area.Top + Area.Height() / 2;
  return {Area.Left, Middle, Area.Right, Middle};
}

}  // namespace

TNUpPaper PaperOfDevice(const TDeviceCaps& Caps) {
  TNUpPaper Paper;
  if (Caps.PixelsPerInchX <= 0 || Caps.PixelsPerInchY <= 0)
    return Paper;
  // A device that reports no physical size is treated as if its printable size were the whole
  // sheet.
  const int32_t PhysicalWidth = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : Caps.Width;
  const int32_t PhysicalHeight = Caps.PhysicalHeight > 0 ? Caps.PhysicalHeight : Caps.Height;
  // The axes are converted separately because their resolutions may differ; 5100 pixels at 600 per
  // inch give 850.
  auto X = [&](int32_t Pixels) { return ScaleRounded(Pixels, 100, Caps.PixelsPerInchX); };
  auto Y = [&](int32_t Pixels) { return ScaleRounded(Pixels, 100, Caps.PixelsPerInchY); };
  Paper.Width = X(PhysicalWidth);
  Paper.Height = Y(PhysicalHeight);
  // The printable area never reaches past the paper, whatever the driver reports.
  Paper.Printable.Left = std::clamp(X(Caps.PhysicalOffsetX), 0, Paper.Width);
  Paper.Printable.Top = std::clamp(Y(Caps.PhysicalOffsetY), 0, Paper.Height);
  // Left and Top must be set before this, as they are the lower bounds that keep the area from
  // turning inside out.
  Paper.Printable.Right =
      std::clamp(X(Caps.PhysicalOffsetX + Caps.Width), Paper.Printable.Left, Paper.Width);
  Paper.Printable.Bottom =
      std::clamp(Y(Caps.PhysicalOffsetY + Caps.Height), Paper.Printable.Top, Paper.Height);
  return Paper;
}

bool SheetLandscape(TNUpMode Mode, bool PagesLandscape) {
  switch (Mode) {
  case nuOneUp:
  case nuFourUp:
    return PagesLandscape;
  case nuTwoUp:
  case nuBooklet:
    return !PagesLandscape;
  }
  return PagesLandscape;
}

int32_t BookletSides(int32_t Pages) {
  if (Pages <= 0)
    return 0;
  // Five pages: 2, then 3 for the odd page, then 4 to make the sides even, which leaves three of
  // the eight places blank.
  int32_t Sides = Pages / 2;
  if (Pages % 2 != 0)
    ++Sides;
  if (Sides % 2 != 0)
    ++Sides;
  return Sides;
}

TNUpLayout LayOutSheets(const TNUpInput& Input) {
  TNUpLayout Layout;
  if (Input.Pages <= 0)
    return Layout;
  const TRect Area = Input.Printable.IsEmpty() ? TRect{0, 0, Input.PaperWidth, Input.PaperHeight}
                                               : Input.Printable;
  const bool SideBySide = !Input.PagesLandscape;
  const bool Fit = !(Input.Mode == nuTwoUp && Input.Stretched);
  auto Slot = [&](int32_t Page, const TRect& Cell) {
    TNUpSlot Result;
    // Numbers past the last page become 0, so the loops below can fill the last sheet without
    // checking the count.
    Result.Page = Page <= Input.Pages ? Page : 0;
    Result.Cell = Cell;
    Result.Place = Fit ? FitPage(Cell, Input.PageWidth, Input.PageHeight) : Cell;
    return Result;
  };

  switch (Input.Mode) {
  case nuOneUp:
    for (int32_t Page = 1; Page <= Input.Pages; ++Page)
      Layout.Sheets.push_back({{Slot(Page, Area)}});
    break;
  case nuTwoUp: {
    const auto [First, Second] = Halves(Area, SideBySide);
    for (int32_t Page = 1; Page <= Input.Pages; Page += 2)
      Layout.Sheets.push_back({{Slot(Page, First), Slot(Page + 1, Second)}});
    Layout.Dividers.push_back(Divider(Area, SideBySide));
    break;
  }
  case nuFourUp: {
    const auto [Upper, Lower] = Halves(Area, false);
    const auto [TopLeft, TopRight] = Halves(Upper, true);
    const auto [BottomLeft, BottomRight] = Halves(Lower, true);
    for (int32_t Page = 1; Page <= Input.Pages; Page += 4)
      Layout.Sheets.push_back({{Slot(Page, TopLeft), Slot(Page + 1, TopRight),
                                Slot(Page + 2, BottomLeft), Slot(Page + 3, BottomRight)}});
    Layout.Dividers.push_back(Divider(Area, true));
    Layout.Dividers.push_back(Divider(Area, false));
    break;
  }
  case nuBooklet: {
    // A is the right (or lower) half, B the left (or upper) one. Side i carries the low page i
    // and the high page 2s + 1 - i: the low page goes into A on odd sides and into B on even
    // ones, so the folded sheets read in order. Slots are kept left to right (top to bottom).
    const auto [B, A] = Halves(Area, SideBySide);
    const int32_t Sides = BookletSides(Input.Pages);
    for (int32_t Side = 1; Side <= Sides; ++Side) {
      const int32_t Low = Side;
      // The two numbers on a side add up to 2 * Sides + 1. With five pages and four sides, left to
      // right: blank and 1, 2 and blank, blank and 3, 4 and 5.
      const int32_t High = 2 * Sides + 1 - Side;
      const bool OddSide = Side % 2 != 0;
      Layout.Sheets.push_back({{Slot(OddSide ? High : Low, B), Slot(OddSide ? Low : High, A)}});
    }
    Layout.Dividers.push_back(Divider(Area, SideBySide));
    break;
  }
  }
  return Layout;
}

TRect HundredthsToUnits(const TRect& Rect, int32_t Resolution) {
  // Edges are converted one by one, not as origin plus size, so cells that touch still touch after
  // rounding.
  auto Convert = [&](int32_t Value) { return ScaleRounded(Value, Resolution, 100); };
  return {Convert(Rect.Left), Convert(Rect.Top), Convert(Rect.Right), Convert(Rect.Bottom)};
}

std::string NUpPdfFileName(const std::string& Title, TNUpMode Mode) {
  // Indexed by the mode, so the order must follow TNUpMode.
  static constexpr const char* Suffixes[] = {"-1Up.pdf", "-2Up.pdf", "-4Up.pdf", "-Booklet.pdf"};
  // With no dot, rfind gives npos and the whole title is kept.
  const std::string Base = Title.substr(0, Title.rfind('.'));
  return Base + Suffixes[Mode];
}

std::string NUpEmfFileName(const std::string& Title, int32_t Sheet) {
  return Title.substr(0, Title.rfind('.')) + "-Page" + std::to_string(Sheet) + ".emf";
}

TDuplexPasses ManualDuplexPasses(int32_t Sheets, int32_t Copies, bool Laser) {
  TDuplexPasses Passes;
  const int32_t Count = std::max(Copies, 1);
  auto Repeated = [&](std::vector<int32_t>& Into, int32_t First, int32_t Step) {
    for (int32_t Sheet = First; Sheet >= 1 && Sheet <= Sheets; Sheet += Step)
      for (int32_t Copy = 0; Copy < Count; ++Copy)
        Into.push_back(Sheet);
  };
  if (Laser) {
    // The even sides start from the highest even number: for four sides and one copy the passes
    // are 4, 2 and then 1, 3.
    const int32_t LastEven = Sheets - Sheets % 2;
    for (int32_t Copy = 0; Copy < Count; ++Copy)
      for (int32_t Sheet = LastEven; Sheet >= 2; Sheet -= 2)
        Passes.First.push_back(Sheet);
    Repeated(Passes.Second, 1, 2);
    return Passes;
  }
  // Four sides in two copies give 1, 1, 3, 3 and then 2, 2, 4, 4, so both passes run in the same
  // order.
  Repeated(Passes.First, 1, 2);
  Repeated(Passes.Second, 2, 2);
  return Passes;
}

}  // namespace mvx::app
