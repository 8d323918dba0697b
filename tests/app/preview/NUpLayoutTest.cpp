// The sheet geometry of pages laid out one, two or four to a sheet and as booklets.
#include "app/preview/NUpLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"

namespace mvx::app {
namespace {

// Shared edges count as inside, so a cell that reaches the border of the printable area passes,
// and so does a page that fills its cell.
bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

// The comparisons are strict, so touching is not overlapping: a cell that ends at 400 and its
// neighbour that starts at 400 pass, which lets cells share an edge without a gap.
bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Letter pages on Letter sheets turned as the mode wants, with a quarter-inch strip the
// printer cannot reach on every side.
TNUpInput Letter(TNUpMode Mode, bool PagesLandscape, int32_t Pages) {
  TNUpInput Input;
  Input.Mode = Mode;
  Input.Pages = Pages;
  Input.PagesLandscape = PagesLandscape;
  Input.PageWidth = PagesLandscape ? 1100 : 850;
  Input.PageHeight = PagesLandscape ? 850 : 1100;
  // The paper is turned by the same function the layout code offers, so a wrong answer there would
  // go unseen by tests that only use this helper. CellsFollowThePagesOrientation therefore checks
  // SheetLandscape against a table of its own.
  const bool SheetTurned = SheetLandscape(Mode, PagesLandscape);
  Input.PaperWidth = SheetTurned ? 1100 : 850;
  Input.PaperHeight = SheetTurned ? 850 : 1100;
  // Everything is in hundredths of an inch: an upright sheet gives {25, 25, 825, 1075} and a
  // turned one {25, 25, 1075, 825}.
  Input.Printable = {25, 25, Input.PaperWidth - 25, Input.PaperHeight - 25};
  return Input;
}

const char* ModeName(TNUpMode Mode) {
  // The mode's numeric value is the index, so the names must stand in the order of those values,
  // and a new mode needs a name here or the read goes past the end.
  static constexpr const char* Names[] = {"1-Up", "2-Up", "4-Up", "Booklet"};
  return Names[Mode];
}

TEST(NUpLayout, EveryModeOrientationAndCountPlacesEachPageOnceInsideItsCell) {
  struct TCase {
    TNUpMode Mode;
    int32_t Pages, Sheets;
  };
  // Sheets counts printed sides. Two-up and four-up round the pages up to full sheets, so 9 pages
  // give 5 and 3. A booklet first pads to a multiple of four and then puts two pages on a side: 9
  // becomes 12 and gives 6 sides.
  const TCase Cases[] = {
      {nuOneUp, 3, 3},   {nuOneUp, 5, 5},   {nuOneUp, 8, 8},   {nuOneUp, 9, 9},
      {nuTwoUp, 3, 2},   {nuTwoUp, 5, 3},   {nuTwoUp, 8, 4},   {nuTwoUp, 9, 5},
      {nuFourUp, 3, 1},  {nuFourUp, 5, 2},  {nuFourUp, 8, 2},  {nuFourUp, 9, 3},
      {nuBooklet, 3, 2}, {nuBooklet, 5, 4}, {nuBooklet, 8, 4}, {nuBooklet, 9, 6},
  };
  for (const TCase& Case : Cases)
    for (const bool PagesLandscape : {false, true}) {
      SCOPED_TRACE(std::string(ModeName(Case.Mode)) +
                   (PagesLandscape ? " landscape " : " portrait ") + std::to_string(Case.Pages) +
                   " pages");
      const TNUpInput Input = Letter(Case.Mode, PagesLandscape, Case.Pages);
      const TNUpLayout Layout = LayOutSheets(Input);
      ASSERT_EQ(static_cast<int32_t>(Layout.Sheets.size()), Case.Sheets);

      std::map<int32_t, int32_t> Seen;
      const size_t CellsPerSheet = Case.Mode == nuOneUp ? 1 : Case.Mode == nuFourUp ? 4 : 2;
      for (const TNUpSheet& Sheet : Layout.Sheets) {
        // A last sheet that is only partly used still has its full number of slots; the spare ones
        // carry page 0. The geometry checks below run for these blank slots too, so they also need
        // a place with the page's shape.
        ASSERT_EQ(Sheet.Slots.size(), CellsPerSheet);
        for (size_t I = 0; I < Sheet.Slots.size(); ++I) {
          const TNUpSlot& Slot = Sheet.Slots[I];
          if (Slot.Page != 0)
            ++Seen[Slot.Page];
          EXPECT_TRUE(Inside(Slot.Cell, Input.Printable));
          EXPECT_TRUE(Inside(Slot.Place, Slot.Cell));
          for (size_t J = I + 1; J < Sheet.Slots.size(); ++J)
            EXPECT_FALSE(Overlap(Slot.Cell, Sheet.Slots[J].Cell));
          // The whole page keeps its aspect and touches two opposite sides of its cell.
          const double Aspect = double(Slot.Place.Width()) / Slot.Place.Height();
          const double PageAspect = double(Input.PageWidth) / Input.PageHeight;
          // Places are whole hundredths, so rounding shifts the aspect a little; one percent
          // allows for that but not for a visibly distorted page.
          EXPECT_NEAR(Aspect / PageAspect, 1.0, 0.01);
          EXPECT_TRUE(Slot.Place.Width() == Slot.Cell.Width() ||
                      Slot.Place.Height() == Slot.Cell.Height());
          // The page is centred in its cell. An odd remainder cannot be halved, so the two margins
          // may differ by one: 5 left over splits into 2 and 3.
          EXPECT_LE(
              std::abs((Slot.Place.Left - Slot.Cell.Left) - (Slot.Cell.Right - Slot.Place.Right)),
              1);
          EXPECT_LE(
              std::abs((Slot.Place.Top - Slot.Cell.Top) - (Slot.Cell.Bottom - Slot.Place.Bottom)),
              1);
        }
      }
      // The number of distinct pages, the range 1 to Pages and a count of one each together prove
      // that no page is missing, repeated or made up.
      ASSERT_EQ(static_cast<int32_t>(Seen.size()), Case.Pages);
      for (const auto& [Page, Count] : Seen) {
        EXPECT_GE(Page, 1);
        EXPECT_LE(Page, Case.Pages);
        EXPECT_EQ(Count, 1) << "page " << Page;
      }
    }
}

// The pages, left to right or top to bottom, of every sheet (0 for a blank cell).
std::vector<std::vector<int32_t>> PagesOf(const TNUpLayout& Layout) {
  std::vector<std::vector<int32_t>> Result;
  for (const TNUpSheet& Sheet : Layout.Sheets) {
    // The row is added before its slots are read, so a sheet without slots would show up as an
    // empty row instead of vanishing from the comparison.
    Result.emplace_back();
    for (const TNUpSlot& Slot : Sheet.Slots)
      Result.back().push_back(Slot.Page);
  }
  return Result;
}

TEST(NUpLayout, ImpositionOrdersPagesAndBlanks) {
  using TSheets = std::vector<std::vector<int32_t>>;
  struct TCase {
    TNUpMode Mode;
    int32_t Pages;
    TSheets Expected;
  };
  // Nine pages pad to 12, with sides 12|1, 2|11, 10|3, 4|9, 8|5 and 6|7; pages 10 to 12 do not
  // exist and become 0. A single page pads to 4, and its wholly blank back side is still listed.
  const TCase Cases[] = {
      // 5 pages fold into 8: sides 8|1, 2|7, 6|3, 4|5 with 6, 7 and 8 blank.
      {nuBooklet, 5, {{0, 1}, {2, 0}, {0, 3}, {4, 5}}},
      {nuBooklet, 8, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}},
      {nuBooklet, 9, {{0, 1}, {2, 0}, {0, 3}, {4, 9}, {8, 5}, {6, 7}}},
      {nuBooklet, 3, {{0, 1}, {2, 3}}},
      {nuBooklet, 1, {{0, 1}, {0, 0}}},
      {nuTwoUp, 3, {{1, 2}, {3, 0}}},
      {nuFourUp, 5, {{1, 2, 3, 4}, {5, 0, 0, 0}}},
  };
  for (const TCase& Case : Cases)
    for (const bool PagesLandscape : {false, true}) {
      SCOPED_TRACE(std::string(ModeName(Case.Mode)) + " " + std::to_string(Case.Pages) +
                   (PagesLandscape ? " landscape" : " portrait"));
      // The expected order is the same for both orientations: turning the pages moves the cells
      // but must not change which page comes first.
      EXPECT_EQ(PagesOf(LayOutSheets(Letter(Case.Mode, PagesLandscape, Case.Pages))),
                Case.Expected);
    }
}

TEST(NUpLayout, CellsFollowThePagesOrientation) {
  struct TCase {
    TNUpMode Mode;
    bool PagesLandscape;
    bool SheetLandscape;
    bool SideBySide;  // the first two cells: side by side, else one above the other
  };
  // Two cells turn the sheet against the pages, while four cells halve both directions and keep
  // the pages' orientation. SideBySide has no meaning for one-up, which leaves the loop before it
  // is read.
  const TCase Cases[] = {
      {nuOneUp, false, false, false}, {nuOneUp, true, true, false},
      {nuTwoUp, false, true, true},   {nuTwoUp, true, false, false},
      {nuBooklet, false, true, true}, {nuBooklet, true, false, false},
      {nuFourUp, false, false, true}, {nuFourUp, true, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(ModeName(Case.Mode)) +
                 (Case.PagesLandscape ? " landscape" : " portrait"));
    EXPECT_EQ(SheetLandscape(Case.Mode, Case.PagesLandscape), Case.SheetLandscape);
    const TNUpInput Input = Letter(Case.Mode, Case.PagesLandscape, 4);
    const TNUpLayout Layout = LayOutSheets(Input);
    const std::vector<TNUpSlot>& Slots = Layout.Sheets.at(0).Slots;
    if (Case.Mode == nuOneUp) {
      EXPECT_EQ(Slots[0].Cell, Input.Printable);
      EXPECT_TRUE(Layout.Dividers.empty());
      continue;
    }
    if (Case.SideBySide) {
      EXPECT_EQ(Slots[0].Cell.Right, Slots[1].Cell.Left);
      EXPECT_EQ(Slots[0].Cell.Top, Slots[1].Cell.Top);
    } else {
      EXPECT_EQ(Slots[0].Cell.Bottom, Slots[1].Cell.Top);
      EXPECT_EQ(Slots[0].Cell.Left, Slots[1].Cell.Left);
    }
    // The cells together cover the printable area.
    int64_t Covered = 0;
    // The first test shows that cells neither overlap nor leave the printable area, so equal areas
    // mean there is no gap. For two portrait pages that is 1050 by 800, or 840000.
    for (const TNUpSlot& Slot : Slots)
      Covered += int64_t(Slot.Cell.Width()) * Slot.Cell.Height();
    EXPECT_EQ(Covered, int64_t(Input.Printable.Width()) * Input.Printable.Height());
    // Dividers lie between the cells, inside the printable area.
    ASSERT_FALSE(Layout.Dividers.empty());
    for (const TNUpLine& Line : Layout.Dividers) {
      EXPECT_TRUE(Line.X1 == Line.X2 || Line.Y1 == Line.Y2);
      // A line may run in either direction, so its ends are sorted first; Inside expects Left not
      // past Right and Top not past Bottom.
      EXPECT_TRUE(Inside({std::min(Line.X1, Line.X2), std::min(Line.Y1, Line.Y2),
                          std::max(Line.X1, Line.X2), std::max(Line.Y1, Line.Y2)},
                         Input.Printable));
    }
  }
}

TEST(NUpLayout, StretchedTwoUpFillsItsCellsAndNothingElseStretches) {
  for (const TNUpMode Mode : {nuTwoUp, nuFourUp, nuBooklet}) {
    TNUpInput Input = Letter(Mode, false, 4);
    Input.Stretched = true;
    const TNUpLayout Layout = LayOutSheets(Input);
    // An unstretched portrait page cannot fill these cells by chance. Halving the 1050 by 800 area
    // gives 525 by 800, an aspect of 0.66 against the page's 0.77, so equality shows stretching.
    for (const TNUpSlot& Slot : Layout.Sheets.at(0).Slots)
      EXPECT_EQ(Slot.Place == Slot.Cell, Mode == nuTwoUp) << ModeName(Mode);
  }
}

TEST(NUpLayout, NoPagesNoSheets) {
  for (const TNUpMode Mode : {nuOneUp, nuTwoUp, nuFourUp, nuBooklet})
    EXPECT_TRUE(LayOutSheets(Letter(Mode, false, 0)).Sheets.empty()) << ModeName(Mode);
  // Padding to a multiple of four must leave zero at zero, or an empty document would get a blank
  // booklet.
  EXPECT_EQ(BookletSides(0), 0);
}

TEST(NUpLayout, DevicePixelsBecomeHundredths) {
  // Letter at 600 dpi with an unprintable strip of 0.25" left and top and 0.5" right and bottom.
  TDeviceCaps Caps;
  Caps.PixelsPerInchX = Caps.PixelsPerInchY = 600;
  Caps.PhysicalWidth = 5100;
  Caps.PhysicalHeight = 6600;
  Caps.PhysicalOffsetX = Caps.PhysicalOffsetY = 150;
  Caps.Width = 5100 - 450;
  Caps.Height = 6600 - 450;
  // Pixels times 100 / 600 give hundredths: 5100 becomes 850 and the offset of 150 becomes 25. The
  // right edge is offset plus width, 150 + 4650 = 4800 or 800, and the bottom is 150 + 6150 = 6300
  // or 1050.
  const TNUpPaper Paper = PaperOfDevice(Caps);
  EXPECT_EQ(Paper.Width, 850);
  EXPECT_EQ(Paper.Height, 1100);
  EXPECT_EQ(Paper.Printable, (TRect{25, 25, 800, 1050}));

  // A driver reporting a printable area past the paper is held to the paper.
  Caps.Width = 6000;
  // Unclipped, the right edge would be 150 + 6000 = 6150 pixels, or 1025 hundredths on paper 850
  // wide.
  EXPECT_EQ(PaperOfDevice(Caps).Printable.Right, 850);
}

TEST(NUpLayout, HundredthsToCanvasUnits) {
  EXPECT_EQ(HundredthsToUnits({0, 0, 850, 1100}, 96), (TRect{0, 0, 816, 1056}));
  // 51 hundredths are 48.96 units and must give 49, so the conversion rounds instead of cutting
  // off.
  EXPECT_EQ(HundredthsToUnits({25, 51, 1075, 825}, 96), (TRect{24, 49, 1032, 792}));
}

TEST(NUpLayout, FileNamesByMode) {
  EXPECT_EQ(NUpPdfFileName("Report.rtf", nuOneUp), "Report-1Up.pdf");
  EXPECT_EQ(NUpPdfFileName("Report.rtf", nuTwoUp), "Report-2Up.pdf");
  EXPECT_EQ(NUpPdfFileName("Report.rtf", nuFourUp), "Report-4Up.pdf");
  // Just the last extension is dropped, so earlier dots stay in the name; a name without any
  // extension is kept whole.
  EXPECT_EQ(NUpPdfFileName("my.report.rtf", nuBooklet), "my.report-Booklet.pdf");
  EXPECT_EQ(NUpPdfFileName("Untitled", nuBooklet), "Untitled-Booklet.pdf");
  EXPECT_EQ(NUpEmfFileName("Report.rtf", 3), "Report-Page3.emf");
}

TEST(NUpLayout, ManualDuplexPasses) {
  struct TCase {
    int32_t Sheets, Copies;
    bool Laser;
    std::vector<int32_t> First, Second;
  };
  // The numbers are sides, split by parity over two passes. A laser job starts with the even sides
  // in descending order, the other kind with the odd ones ascending. With 5 sides the last has no
  // partner, and a single side leaves the second pass empty.
  const TCase Cases[] = {
      {6, 1, true, {6, 4, 2}, {1, 3, 5}},
      {6, 2, true, {6, 4, 2, 6, 4, 2}, {1, 1, 3, 3, 5, 5}},
      {5, 1, true, {4, 2}, {1, 3, 5}},
      {6, 1, false, {1, 3, 5}, {2, 4, 6}},
      {4, 2, false, {1, 1, 3, 3}, {2, 2, 4, 4}},
      {1, 1, false, {1}, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Sheets) + " sheets, " + std::to_string(Case.Copies) +
                 " copies" + (Case.Laser ? ", laser" : ""));
    const TDuplexPasses Passes = ManualDuplexPasses(Case.Sheets, Case.Copies, Case.Laser);
    EXPECT_EQ(Passes.First, Case.First);
    EXPECT_EQ(Passes.Second, Case.Second);
  }
}

}  // namespace
}  // namespace mvx::app
