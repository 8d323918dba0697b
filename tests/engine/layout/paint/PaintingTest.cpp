// Painting a formatted document on a Qt image: text, paragraph backgrounds and borders, page
// breaks, checkpoints, selection, special characters and misspelling marks at the pixels the
// draw items say.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"

using namespace mvx::painttest;

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;
constexpr TColor Magenta = 0xFF00FF;

TRect RectOf(const TMVDrawLineInfo& D) {
  return TRect{D.Left, D.Top, D.Left + D.Width, D.Top + D.Height};
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

class Painting : public ::testing::Test {
protected:
  void SetUp() override {
    P.Doc.LeftMargin = 20;
    P.Doc.TopMargin = 10;
    P.Sheet.SetSelColor(Magenta);
    P.Sheet.SetInactiveSelColor(Magenta);
  }
  TPaintDocument P;
};

TEST_F(Painting, TextInkLiesInItsDrawItems) {
  P.Add("abc def");
  P.Add("gh");
  P.FormatFor(200);
  ASSERT_EQ(P.Doc.DrawItems.Count(), 2);
  const QImage Image = Paint(P.Doc, 200, 60);
  const TRect D0 = RectOf(*P.Doc.DrawItems[0]);
  const TRect D1 = RectOf(*P.Doc.DrawItems[1]);
  const TRect Ink = InkBox(Image);
  EXPECT_GE(Ink.Left, D0.Left);
  EXPECT_LT(Ink.Left, D0.Left + CharWidth);
  EXPECT_GE(Ink.Top, D0.Top);
  EXPECT_LE(Ink.Bottom, D1.Bottom);
  EXPECT_GT(Ink.Bottom, D1.Top);  // the second line has ink
  EXPECT_LE(Ink.Right, D0.Right);
}

// Through the real font back end: each wrapped line's ink lies in its draw item's columns.
TEST_F(Painting, LiberationTextInkStaysInItsDrawItems) {
  TFontInfo& Style = *P.Sheet.TextStyles().Items(0);
  Style.SetFontName("Liberation Serif");
  Style.SetSize(11);
  P.Add("Painting puts every wrapped line of this paragraph where its draw item says it goes.");
  P.FormatFor(160);
  ASSERT_GT(P.Doc.DrawItems.Count(), 2);
  const QImage Image = Paint(P.Doc, 200, 200);
  for (int32_t I = 0; I < P.Doc.DrawItems.Count(); ++I) {
    SCOPED_TRACE(I);
    const TMVDrawLineInfo& D = *P.Doc.DrawItems[I];
    // The inner rows only: descenders of the line above may reach a pixel into this one.
    const TRect Ink = InkBox(Image.copy(0, D.Top + 2, 200, D.Height - 4));
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_GE(Ink.Left, D.Left - 1);  // a glyph may overhang its advance by a pixel
    EXPECT_LE(Ink.Right, D.Left + D.Width + 1);
    EXPECT_GT(Ink.Right, D.Left + D.Width - 10);  // the last glyph ends near the extent
  }
}

TEST_F(Painting, ScrollingAndTheClientRectangleMoveTheDrawing) {
  P.Add("abc");
  P.FormatFor(200);
  const TRect Plain = InkBox(Paint(P.Doc, 200, 60));
  P.Doc.HScrollPos = 5;
  P.Doc.VScrollPos = 3;
  const TRect Scrolled = InkBox(Paint(P.Doc, 200, 60));
  EXPECT_EQ(Scrolled.Left, Plain.Left - 5);
  EXPECT_EQ(Scrolled.Top, Plain.Top - 3);
}

TEST_F(Painting, ParagraphBackgroundAndBorderCoverTheParagraph) {
  const int32_t Framed = P.AddPara();
  TParaInfo& Para = *P.Sheet.ParaStyles().Items(Framed);
  Para.Background().SetColor(Red);
  Para.Border().SetStyle(mvbSingle);
  Para.Border().SetColor(Blue);
  Para.SetLeftIndent(4);
  P.Add("plain");
  P.Add("framed text that wraps", Framed);
  P.FormatFor(120);
  P.Doc.AreaWidth = 120;
  // Left: margin + indent; right: the area less the right margin; top and bottom: the draw
  // items of the paragraph (items 1..).
  int32_t Top = 1 << 30, Bottom = 0;
  for (int32_t I = 0; I < P.Doc.DrawItems.Count(); ++I)
    if (P.Doc.DrawItems[I]->ItemNo == 1) {
      Top = std::min(Top, P.Doc.DrawItems[I]->Top);
      Bottom = std::max(Bottom, P.Doc.DrawItems[I]->Top + P.Doc.DrawItems[I]->Height);
    }
  ASSERT_GT(Bottom, Top + LineHeight);  // it wrapped
  const QImage Image = Paint(P.Doc, 140, 120);
  // The border is drawn on the rectangle's edges, both ends included; the colour fills inside.
  EXPECT_EQ(BoxOf(Image, Rgb(Blue)), (TRect{24, Top, 121, Bottom + 1}));
  const TRect Fill = BoxOf(Image, Rgb(Red));
  EXPECT_EQ(Fill.Left, 25);
  EXPECT_EQ(Fill.Top, Top + 1);
  EXPECT_EQ(Fill.Right, 120);
  EXPECT_EQ(Fill.Bottom, Bottom);
}

TEST_F(Painting, PageBreaksAndCheckpointsAreMarkedWhenShown) {
  P.Sheet.SetPageBreakColor(Blue);
  P.Sheet.SetCheckpointColor(Green);
  P.Add("one");
  P.Add("two");
  P.Doc.SetPageBreakAt(1, true);
  P.Doc.AddCheckpointToItem(1, int32_t(0), "mark", false);
  P.FormatFor(200);
  const TMVDrawLineInfo& D1 = *P.Doc.DrawItems[1];

  const QImage Hidden = Paint(P.Doc, 200, 60);
  EXPECT_TRUE(BoxOf(Hidden, Rgb(Blue)).IsEmpty());
  EXPECT_TRUE(BoxOf(Hidden, Rgb(Green)).IsEmpty());

  P.Doc.SetOptions(TMVOptions{mvoShowPageBreaks, mvoShowCheckpoints});
  const QImage Shown = Paint(P.Doc, 200, 60);
  // A line one pixel above the line from the left edge to 8 pixels before the margin, and a
  // triangle reaching the margin.
  const TRect Break = BoxOf(Shown, Rgb(Blue));
  EXPECT_EQ(Break.Left, 0);
  EXPECT_EQ(Break.Top, D1.Top - 1);
  EXPECT_EQ(Break.Right, P.Doc.LeftMargin + 1);
  EXPECT_EQ(Rgb(Shown, 5, D1.Top - 1), Rgb(Blue));
  // The checkpoint: a small circle around the draw item's top-left corner.
  const TRect Mark = BoxOf(Shown, Rgb(Green));
  EXPECT_FALSE(Mark.IsEmpty());
  EXPECT_TRUE(Inside(Mark, TRect{D1.Left - 2, D1.Top - 2, D1.Left + 3, D1.Top + 3}));
}

TEST_F(Painting, EndOfDocumentCheckpointIsReportedBelowTheText) {
  P.Doc.BottomMargin = 7;
  P.Add("one");
  P.Doc.AddCheckpoint("end", true, int32_t(0));
  P.FormatFor(200);
  P.Doc.SetOptions(TMVOptions{mvoShowCheckpoints});
  P.Doc.VScrollPos = 2;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> Marks;  // x, y, item
  P.Sheet.OnDrawCheckpoint = [&](TMVStyle&, TCanvas&, int32_t X, int32_t Y, int32_t ItemNo, int32_t,
                                 bool, void*, bool&) { Marks.emplace_back(X, Y, ItemNo); };
  Paint(P.Doc, 200, 60);
  ASSERT_EQ(Marks.size(), 1u);
  EXPECT_EQ(Marks[0], std::make_tuple(-1, P.Doc.DocumentHeight - 2 - 7, -1));
}

TEST_F(Painting, SelectionHighlightsExactlyTheSelectedCharacters) {
  struct TCase {
    const char* What;
    int32_t StartItem, StartOffs, EndItem, EndOffs;
    TRect Expected;  // relative to draw item 0's corner; empty: nothing highlighted
  };
  const TCase Cases[] = {
      {"b and c", 0, 2, 0, 4, TRect{7, 0, 21, 12}},
      {"all of the first item", 0, 1, 0, 5, TRect{0, 0, 28, 12}},
      {"ending at offset 1 of the next item selects nothing there", 0, 3, 1, 1,
       TRect{14, 0, 28, 12}},
      {"an empty selection", 0, 2, 0, 2, TRect{}},
  };
  P.Add("abcd");
  P.Add("efgh");
  P.FormatFor(200);
  const TMVDrawLineInfo& D0 = *P.Doc.DrawItems[0];
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    P.Doc.SetSelectionBounds(C.StartItem, C.EndItem, C.StartOffs, C.EndOffs);
    const TRect Box = BoxOf(Paint(P.Doc, 200, 60), Rgb(Magenta));
    if (C.Expected.IsEmpty()) {
      EXPECT_TRUE(Box.IsEmpty());
      continue;
    }
    EXPECT_EQ(Box, (TRect{D0.Left + C.Expected.Left, D0.Top + C.Expected.Top,
                          D0.Left + C.Expected.Right, D0.Top + C.Expected.Bottom}));
  }
}

TEST_F(Painting, LineSelectionBandCoversLineAndParagraphSpacing) {
  const int32_t Spaced = P.AddPara();
  P.Sheet.ParaStyles().Items(Spaced)->SetSpaceBefore(3);
  P.Sheet.ParaStyles().Items(Spaced)->SetSpaceAfter(4);
  P.Sheet.SetSelectionStyle(mvssLines);
  P.Add("top");
  P.Add("ab cd", Spaced);
  P.Add("last");
  P.FormatFor(200);
  const TMVDrawLineInfo& D = *P.Doc.DrawItems[1];
  P.Doc.SetSelectionBounds(1, 1, 1, 6);
  // One pixel wider than the text on each side; from the space before the paragraph to the
  // space after it.
  EXPECT_EQ(BoxOf(Paint(P.Doc, 200, 80), Rgb(Magenta)),
            (TRect{D.Left - 1, D.Top - 3, D.Left + D.Width + 1, D.Top + D.Height + D.LineGap + 4}));
}

// Right-to-left text: the selected characters and the misspelling mark are placed in visual
// order, inside the draw item.
TEST_F(Painting, RightToLeftSelectionAndMarksStayInTheDrawItem) {
  const int32_t Rtl = P.AddPara();
  P.Sheet.ParaStyles().Items(Rtl)->SetBiDiMode(mvbdRightToLeft);
  P.Sheet.TextStyles().Items(0)->SetUnicode(true);
  P.Sheet.SetLiveSpellingColor(Red);
  P.Doc.AddTextW(WideString(u"\u05D0\u05D1\u05D2\u05D3\u05D4"), 0, Rtl, int32_t(0));
  P.Doc.GetItem(0)->AddMisspellPainter(1, 2);
  P.FormatFor(200);
  ASSERT_EQ(P.Doc.DrawItems.Count(), 1);
  const TRect Item = RectOf(*P.Doc.DrawItems[0]);
  P.Doc.SetSelectionBounds(0, 0, 2, 4);  // the second and third characters
  const QImage Image = Paint(P.Doc, 200, 60);
  const TRect Selected = BoxOf(Image, Rgb(Magenta));
  ASSERT_FALSE(Selected.IsEmpty());
  // Logical characters 2 and 3 lie second and third from the right.
  EXPECT_EQ(Selected,
            (TRect{Item.Left + 2 * CharWidth, Item.Top, Item.Left + 4 * CharWidth, Item.Bottom}));
  const TRect Mark = BoxOf(Image, Rgb(Red));
  ASSERT_FALSE(Mark.IsEmpty());  // characters 1 and 2: the rightmost two
  EXPECT_EQ(Mark.Left, Item.Left + 3 * CharWidth);
  EXPECT_LE(Mark.Right, Item.Right + 1);
}

TEST_F(Painting, PictureSelectedFromOffset0To1IsFramedInTheSelectionColour) {
  P.AddPicture(10, 10, Red, false);
  P.FormatFor(200);
  const TMVDrawLineInfo& D = *P.Doc.DrawItems[0];
  EXPECT_TRUE(BoxOf(Paint(P.Doc, 200, 60), Rgb(Magenta)).IsEmpty());
  P.Doc.SetSelectionBounds(0, 0, 0, 1);
  const QImage Image = Paint(P.Doc, 200, 60);
  EXPECT_EQ(BoxOf(Image, Rgb(Magenta)), RectOf(D));
  EXPECT_EQ(Rgb(Image, D.Left + 5, D.Top + 5), Rgb(Red));
}

TEST_F(Painting, PrintFlagDrawsPicturesThroughABitmapAtTheSamePlace) {
  P.Add("ab");
  P.AddPicture(10, 6, Red, true);
  P.FormatFor(200);
  const TMVDrawLineInfo& D = *P.Doc.DrawItems[1];
  for (const bool Print : {false, true}) {
    SCOPED_TRACE(Print);
    QImage Image(200, 60, QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
      TQtCanvas Canvas(Image);
      P.Doc.PaintTo(Canvas, TRect{0, 0, 200, 60}, false, false, false, Print);
    }
    EXPECT_EQ(BoxOf(Image, Rgb(Red)), (TRect{D.Left, D.Top, D.Left + 10, D.Top + 6}));
  }
}

TEST_F(Painting, ParagraphMarksFollowTheLastDrawItemOfEachLine) {
  P.Add("ab");
  P.Add("cd");
  P.FormatFor(200);
  const TMVDrawLineInfo& D0 = *P.Doc.DrawItems[0];
  const TRect AfterFirst{D0.Left + D0.Width, D0.Top, D0.Left + D0.Width + CharWidth,
                         D0.Top + D0.Height};
  auto InkAfterFirst = [&](const QImage& Image) {
    for (int32_t Y = AfterFirst.Top; Y < AfterFirst.Bottom; ++Y)
      for (int32_t X = AfterFirst.Left; X < AfterFirst.Right; ++X)
        if (Rgb(Image, X, Y) != 0xFFFFFF)
          return true;
    return false;
  };
  EXPECT_FALSE(InkAfterFirst(Paint(P.Doc, 200, 60)));
  P.Doc.SetOptions(TMVOptions{mvoShowSpecialCharacters});
  EXPECT_TRUE(InkAfterFirst(Paint(P.Doc, 200, 60)));
}

TEST_F(Painting, MisspelledWordIsUnderlinedUnderItsCharacters) {
  P.Sheet.SetLiveSpellingColor(Red);
  P.Add("abcdef");
  P.Doc.GetItem(0)->AddMisspellPainter(2, 3);  // "bcd"
  P.FormatFor(200);
  const TMVDrawLineInfo& D = *P.Doc.DrawItems[0];
  const TRect Box = BoxOf(Paint(P.Doc, 200, 60), Rgb(Red));
  // A zigzag from the word's left to its right edge between 2 pixels above and the bottom.
  EXPECT_EQ(Box.Left, D.Left + 7);
  EXPECT_GE(Box.Right, D.Left + 28);
  EXPECT_LE(Box.Right, D.Left + 29);
  EXPECT_EQ(Box.Top, D.Top + D.Height - 2);
  EXPECT_LE(Box.Bottom, D.Top + D.Height + 1);
}

TEST_F(Painting, SkipPartialLeavesOutDrawItemsReachingBelow) {
  P.Add("ab");
  P.Add("cd");
  P.FormatFor(200);
  const TMVDrawLineInfo& D1 = *P.Doc.DrawItems[1];
  QImage Image(200, D1.Top + 5, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    P.Doc.PaintTo(Canvas, TRect{0, 0, 200, D1.Top + 5}, false, true, false, false);
  }
  EXPECT_LE(InkBox(Image).Bottom, D1.Top);
}

// Painting ends, and paints nothing it should not, on documents without items, with an empty
// paragraph, or formatted for a width of zero or less.
TEST(PaintingDegenerateDocuments, PaintingEnds) {
  struct TCase {
    const char* What;
    const char* Text;
    int32_t Width;
  };
  constexpr TCase Cases[] = {
      {"no items", nullptr, 100},
      {"an empty paragraph", "", 100},
      {"zero width", "ab cd", 0},
      {"negative width", "ab cd", -40},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPaintDocument P;
    if (C.Text != nullptr)
      P.Add(C.Text);
    P.FormatFor(C.Width);
    P.Doc.SetOptions(TMVOptions{mvoShowSpecialCharacters, mvoShowPageBreaks, mvoShowCheckpoints});
    P.Doc.SelectAllDrawItems();
    const TRect Ink = InkBox(Paint(P.Doc, 60, 60, true));
    if (C.Text == nullptr) {
      EXPECT_TRUE(Ink.IsEmpty());
    } else if (*C.Text == 0) {
      // Only the paragraph mark, right after the empty draw item.
      const TMVDrawLineInfo& D = *P.Doc.DrawItems[0];
      EXPECT_FALSE(Ink.IsEmpty());
      EXPECT_TRUE(Inside(Ink, TRect{D.Left, D.Top, D.Left + CharWidth, D.Top + D.Height}));
    }
  }
}

}  // namespace
