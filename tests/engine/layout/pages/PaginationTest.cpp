// Pagination on the fake printer with the fixed-metrics test font (9 points: 12 pixels a line,
// 7 a character) at the screen's resolution: a text area 300 pixels wide and 100 high holds
// eight lines. Page breaks before items, kept lines and paragraphs, lines taller than a page,
// footnotes on the page of their reference, endnotes after the main text, and the margins the
// printer's metrics give.
#include "engine/layout/Pagination.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::RegisterFixedFont;

// Paragraph styles: 0 plain, 1 lines kept together, 2 kept with the next; text style 1 is
// 90 points (120 pixels a line, taller than the page).
enum { Plain = 0, KeepLines = 1, KeepNext = 2 };

// One paragraph of Lines lines (two 15-character words a line, room left for a note
// reference; one 2-character word a line in the big style); PageBreak: a page break before it.
struct TPara {
  int32_t Lines = 1;
  int32_t ParaNo = Plain;
  bool PageBreak = false;
  int32_t StyleNo = 0;
  int32_t FootnoteAfterLine = 0;  // a footnote reference after that line (1-based); 0 none
};

std::string Words(int32_t Lines, char C, bool Big = false) {
  const int32_t Count = Big ? Lines : 2 * Lines;
  std::string S;
  for (int32_t I = 0; I < Count; ++I)
    S += std::string(Big ? 2 : 15, C) + (I + 1 < Count ? " " : "");
  return S;
}

class Pagination : public testing::Test {
protected:
  Pagination() {
    mvx::test::UseFixedFont(Sheet);
    Sheet.TextStyles().Add()->Assign(Sheet.TextStyles().Items(0));
    Sheet.TextStyles().Items(Sheet.TextStyles().Count() - 1)->SetSize(90);
    BigStyle = Sheet.TextStyles().Count() - 1;
    while (Sheet.ParaStyles().Count() < 3)
      Sheet.ParaStyles().Add();
    Sheet.ParaStyles().Items(KeepLines)->SetOptions(TMVParaOptions().Include(mvpaoKeepLinesTogether));
    Sheet.ParaStyles().Items(KeepNext)->SetOptions(TMVParaOptions().Include(mvpaoKeepWithNext));
  }

  void Add(const TPara& P) {
    const char C = char('a' + Source.GetItemCount() % 26);
    const bool Big = P.StyleNo == 1;
    const int32_t StyleNo = Big ? BigStyle : 0;
    if (P.FootnoteAfterLine == 0) {
      Source.AddTextNoTag(Words(P.Lines, C, Big), StyleNo, P.ParaNo);
    } else {
      Source.AddTextNoTag(Words(P.FootnoteAfterLine, C, Big), StyleNo, P.ParaNo);
      AddFootnote("note", 1);
      if (P.Lines > P.FootnoteAfterLine)
        Source.AddTextNoTag(" " + Words(P.Lines - P.FootnoteAfterLine, C, Big), StyleNo, -1);
    }
    if (P.PageBreak)
      Source.GetItem(Source.GetItemCount() - (P.FootnoteAfterLine == 0 ? 1 : (P.Lines > P.FootnoteAfterLine ? 3 : 2)))
          ->SetPageBreakFlag(true);
  }
  // A footnote reference continuing the paragraph; its text has Lines lines.
  TMVFootnoteItemInfo& AddFootnote(const std::string& Text, int32_t Lines) {
    auto Note = std::make_unique<TMVFootnoteItemInfo>(&Source);
    Note->Document->AddTextNoTag(Text + (Lines > 1 ? " " + Words(Lines - 1, 'n') : ""), 0, 0);
    Note->ParaNo = -1;  // continues the paragraph
    Note->Counter = ++FootnoteCount;
    TMVFootnoteItemInfo& Result = *Note;
    Source.AddItem("", std::move(Note));
    return Result;
  }
  TMVEndnoteItemInfo& AddEndnote(int32_t Lines, int32_t ParaNo = Plain) {
    auto Note = std::make_unique<TMVEndnoteItemInfo>(&Source);
    Note->Document->AddTextNoTag(Words(Lines, 'e'), 0, ParaNo);
    Note->ParaNo = -1;  // continues the paragraph
    TMVEndnoteItemInfo& Result = *Note;
    Source.AddItem("", std::move(Note));
    return Result;
  }
  int32_t Run(int32_t LeftMM = 0, int32_t TopMM = 0, int32_t RightMM = 0, int32_t BottomMM = 0) {
    Main.ShareItemsFrom(&Source);
    Main.FormatForPrinter(*Canvas, LeftMM, TopMM, RightMM, BottomMM);
    return Layout.Paginate();
  }
  // A picture 20 pixels wide and Height high with spacing 1, in its own paragraph, that may be
  // cut into parts of at least MinHeight rows.
  void AddPicture(int32_t Height, int32_t MinHeight, int32_t ParaNo = Plain) {
    auto Item = std::make_unique<TMVGraphicItemInfo>(&Source, std::make_unique<TBitmap>(20, Height), mvvaBaseline);
    Item->Spacing = 1;
    Item->MinHeightOnPage = MinHeight;
    Item->ParaNo = ParaNo;
    Source.AddItem("", std::move(Item));
  }
  // "first/TopY/UsedHeight" of each page.
  std::string Pages() const {
    std::string S;
    for (int32_t I = 0; I < Main.Pages.Count(); ++I) {
      const TMVPageInfo& P = Main.Pages.Items(I);
      S += (I > 0 ? " " : "") + std::to_string(P.FirstDrawNo) + "/" + std::to_string(P.TopY) + "/" +
           std::to_string(P.UsedHeight);
    }
    return S;
  }
  // "first/TopY/FirstPartNo/PartTopY/UsedHeight" of each page.
  std::string PageParts() const {
    std::string S;
    for (int32_t I = 0; I < Main.Pages.Count(); ++I) {
      const TMVPageInfo& P = Main.Pages.Items(I);
      S += (I > 0 ? " " : "") + std::to_string(P.FirstDrawNo) + "/" + std::to_string(P.TopY) + "/" +
           std::to_string(P.FirstPartNo) + "/" + std::to_string(P.PartTopY) + "/" + std::to_string(P.UsedHeight);
    }
    return S;
  }
  // "first row/rows" of each part of the document's split picture.
  std::string PictureParts() const {
    for (int32_t I = 0; I < Main.DrawItems.Count(); ++I)
      if (const TMVMultiImagePrintInfo* Split = mvx::PrintSplitInfoOf(*Main.DrawItems[I])) {
        std::string S;
        for (const TMVImagePrintPart& Part : Split->Parts)
          S += (S.empty() ? "" : " ") + std::to_string(Part.PartTop) + "/" + std::to_string(Part.PartHeight);
        return S;
      }
    return "none";
  }
  // The draw-item index at which each line starts, to read expectations against.
  int32_t LineHeight() const { return Main.DrawItems[0]->Height; }

  TMVStyle Sheet;
  int32_t BigStyle = 0;
  int32_t FootnoteCount = 0;
  TMVFakePrinter Printer{96, 96, 300, 100, 0, 0};
  std::unique_ptr<TCanvas> Canvas = Printer.CreateInfoCanvas();
  TMVFixedAreaFormattedData Source{&Sheet, Canvas.get()};
  TCustomMainPtblMVData Main{&Sheet, nullptr};
  TMVPageLayout Layout{Main};
};

TEST_F(Pagination, PageRecordsOfAKnownDocument) {
  for (int32_t I = 0; I < 20; ++I)
    Add({});
  EXPECT_EQ(Run(), 3);
  ASSERT_EQ(LineHeight(), 12);
  EXPECT_EQ(Pages(), "0/0/96 8/96/96 16/192/48");
  // The main data draws page 2 from its first draw item to the last before page 3.
  int32_t First = 0, FirstPart = 0, Last = 0;
  Main.GetPageDrawItems(2, First, FirstPart, Last);
  EXPECT_EQ(First, 8);
  EXPECT_EQ(FirstPart, -1);
  EXPECT_EQ(Last, 15);
  EXPECT_EQ(Main.GetPageTopY(2), 96);
  EXPECT_ANY_THROW(Main.CheckPageNo(4));
  EXPECT_NO_THROW(Main.CheckPageNo(3));

  // One short paragraph: one page as high as the paragraph with its space after.
  Source.Clear();
  Sheet.ParaStyles().Items(Plain)->SetSpaceAfter(5);
  Add({});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Pages(), "0/0/17");
}

TEST_F(Pagination, BreaksAndKeptBlocks) {
  const struct {
    const char* Name;
    std::vector<TPara> Paras;
    const char* Expected;
  } Cases[] = {
      {"page break before an item", {{3}, {2, Plain, true}, {1}}, "0/0/36 3/36/36"},
      {"page break on the first item of a page", {{8}, {2, Plain, true}}, "0/0/96 8/96/24"},
      {"kept lines move whole", {{5}, {5, KeepLines}}, "0/0/60 5/60/60"},
      {"kept lines longer than a page move, then break line by line", {{1}, {12, KeepLines}},
       "0/0/12 1/12/96 9/108/48"},
      {"a paragraph kept with the next moves with it", {{7}, {1, KeepNext}, {3}}, "0/0/84 7/84/48"},
      {"kept with the next, which then breaks", {{6}, {1, KeepNext}, {3}}, "0/0/96 8/96/24"},
      {"a chain that would empty the page keeps its earliest part that fits",
       {{4, KeepNext}, {4, KeepNext}, {4}},
       "0/0/48 4/48/96"},
      {"kept with a next one that has a page break", {{6, KeepNext}, {3, Plain, true}}, "0/0/72 6/72/36"},
  };
  for (const auto& C : Cases) {
    Source.Clear();
    for (const TPara& P : C.Paras)
      Add(P);
    Run();
    EXPECT_EQ(Pages(), C.Expected) << C.Name;
  }
}

TEST_F(Pagination, LinesTallerThanThePageTakeAPageEach) {
  // Every line is taller than the page: each page step still places one line. A kept
  // paragraph of such lines is cut between them.
  Add({1, Plain, false, 1});
  Add({3, KeepLines, false, 1});
  Add({1, KeepNext, false, 1});
  Add({2, Plain, false, 1});
  Run();
  ASSERT_GT(LineHeight(), 100);
  int32_t Lines = 0;
  for (int32_t I = 0; I < Main.DrawItems.Count(); ++I)
    Lines += Main.DrawItems[I]->StartsScreenLine() ? 1 : 0;
  ASSERT_EQ(Lines, 7);
  ASSERT_EQ(Main.Pages.Count(), 7);
  for (int32_t I = 0; I < 7; ++I) {
    EXPECT_TRUE(Main.DrawItems[Main.Pages.Items(I).FirstDrawNo]->StartsScreenLine()) << I;
    EXPECT_EQ(Main.Pages.Items(I).UsedHeight, LineHeight()) << I;
  }
}

TEST_F(Pagination, TallPicturesAreCutIntoPartsOverPages) {
  // Lines of text, then a picture with spacing 1 (its draw item is 2 pixels higher than the
  // picture), then text. A part is cut at the height left less the spacing above and below it.
  Sheet.ParaStyles().Add()->SetSpaceBefore(4);
  const int32_t Spaced = Sheet.ParaStyles().Count() - 1;
  const struct {
    const char* Name;
    int32_t LinesBefore, Height, MinHeight, ParaNo, LinesAfter;
    const char* Pages;  // first/TopY/FirstPartNo/PartTopY/UsedHeight
    const char* Parts;  // first row/rows
  } Cases[] = {
      {"cut where the page ends, then over a whole page; the text after it moves on", 3, 250, 10, Plain, 1,
       "0/0/0/0/100 3/0/2/188/100 3/0/3/196/92 4/288/0/0/12", "0/62 62/98 160/90"},
      {"too little room left: it begins the next page", 8, 150, 10, Plain, 0,
       "0/0/0/0/96 8/0/1/148/100 8/0/2/194/54", "0/98 98/52"},
      {"a rest below the minimal height would stay: it goes whole to the next page", 3, 70, 10, Plain, 0,
       "0/0/0/0/36 3/0/1/36/72", "0/70"},
      {"the text below its last part shares that page", 3, 130, 10, Plain, 2,
       "0/0/0/0/100 3/0/2/98/94", "0/62 62/68"},
      {"the space before it stays above every part", 3, 250, 10, Spaced, 0,
       "0/0/0/0/100 3/-4/2/192/100 3/-4/3/188/104", "0/58 58/94 152/98"},
      {"without a minimal height it is never cut", 3, 250, 0, Plain, 0, "0/0/0/0/36 3/36/0/0/252", "none"},
  };
  for (const auto& C : Cases) {
    Source.Clear();
    if (C.LinesBefore > 0)
      Add({C.LinesBefore});
    AddPicture(C.Height, C.MinHeight, C.ParaNo);
    if (C.LinesAfter > 0)
      Add({C.LinesAfter});
    Run();
    EXPECT_EQ(PageParts(), C.Pages) << C.Name;
    EXPECT_EQ(PictureParts(), C.Parts) << C.Name;
  }

  // Every page shows its part: the picture is the last draw item of the page it begins on and
  // the first of the pages it goes on to.
  Source.Clear();
  Add({3});
  AddPicture(250, 10);
  Add({1});
  Run();
  const struct {
    int32_t First, FirstPart, Last;
  } Drawn[] = {{0, -1, 3}, {3, 1, 3}, {3, 2, 3}, {4, -1, 4}};  // three lines, the picture, a line
  ASSERT_EQ(Main.Pages.Count(), 4);
  for (int32_t P = 1; P <= 4; ++P) {
    int32_t First = 0, FirstPart = 0, Last = 0;
    Main.GetPageDrawItems(P, First, FirstPart, Last);
    EXPECT_EQ(First, Drawn[P - 1].First) << P;
    EXPECT_EQ(FirstPart, Drawn[P - 1].FirstPart) << P;
    EXPECT_EQ(Last, Drawn[P - 1].Last) << P;
  }
  // Pages 2 and 3 begin at the picture's rows 62 and 160 (where soft page breaks go); the
  // others begin outside it.
  const int32_t Starts[] = {-1, 62, 160, -1, -1};
  for (int32_t P = 1; P <= 5; ++P)
    EXPECT_EQ(Main.GetPageFirstPartStart(P), Starts[P - 1]) << P;
}

TEST_F(Pagination, SoftPageBreaksInsideASplitPictureCarryTheRowTheirPageBeginsAt) {
  // Three lines, a picture 250 rows high cut over three pages, a line. The breaks of the
  // pages that begin inside the picture carry the first row of their part, also when the
  // space before the picture puts the page's top above the text area (TopY -4); the page that
  // begins at the line after it carries none.
  Sheet.ParaStyles().Add()->SetSpaceBefore(4);
  const int32_t Spaced = Sheet.ParaStyles().Count() - 1;
  const struct {
    const char* Name;
    int32_t ParaNo;
    const char* Breaks;  // item/offset/extra data of each soft page break
  } Cases[] = {
      {"no space before the picture", Plain, "1/0/62 1/0/160 2/1/-1"},
      {"space before the picture", Spaced, "1/0/58 1/0/152 2/1/-1"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Source.Clear();
    Add({3});
    AddPicture(250, 10, C.ParaNo);
    Add({1});
    Run();
    Source.RebuildSoftPageBreaks(Main);
    const TMVSoftPageBreakList* List = Source.GetSoftPageBreaks();
    ASSERT_NE(List, nullptr);
    std::string Breaks;
    for (int32_t I = 0; I < List->Count(); ++I) {
      const TMVSoftPageBreakInfo& B = *List->Items(I);
      Breaks += (I > 0 ? " " : "") + std::to_string(B.ItemNo) + "/" + std::to_string(B.ItemOffs) +
                "/" + std::to_string(B.ExtraData);
    }
    EXPECT_EQ(Breaks, C.Breaks);
  }
}

TEST_F(Pagination, ASplitPictureKeptWithThePreviousParagraphMovesWithItWhole) {
  // The paragraph before the picture is kept with it and the picture cannot begin in the 16
  // pixels left: both go to the next page, and the parts made on the way are dropped.
  Add({6});
  Add({1, KeepNext});
  AddPicture(20, 10);
  Add({6});
  Run();
  EXPECT_EQ(Pages(), "0/0/72 6/72/94 13/166/12");
  EXPECT_EQ(PictureParts(), "0/20");
}

TEST_F(Pagination, FootnotesJoinThePageOfTheirReference) {
  Add({1, Plain, false, 0, 1});  // line 1 holds a footnote reference
  for (int32_t I = 0; I < 9; ++I)
    Add({});
  EXPECT_EQ(Run(), 2);
  const int32_t Separator = Layout.SeparatorHeight;
  ASSERT_GT(Separator, 0);
  ASSERT_EQ(Layout.Footnotes.size(), 1u);
  const TMVFootnotePtblMVData& F = *Layout.Footnotes[0];
  EXPECT_EQ(F.DocumentHeight, 12);
  // Page 1 loses the footnote and the separator: (100 - 12 - separator) / 12 lines.
  const int32_t Lines = (100 - 12 - Separator) / 12;
  EXPECT_EQ(Main.Pages.Items(1).FirstDrawNo, Lines + 1);  // the reference is a draw item of its own
  ASSERT_TRUE(Main.Pages.Items(0).Footnotes);
  ASSERT_EQ(Main.Pages.Items(0).Footnotes->size(), 1u);
  EXPECT_EQ(Main.Pages.Items(0).Footnotes->front(), &F);
  EXPECT_EQ(F.Top, 100 - 12);
  EXPECT_EQ(F.NumberOnPage, 1);
  EXPECT_EQ(F.ReferenceDrawNo, 1);
  EXPECT_FALSE(Main.Pages.Items(1).Footnotes);
}

TEST_F(Pagination, AFootnoteWhoseReferenceMovesOnGoesWithIt) {
  // Seven lines fit; the reference at the end of line 7 takes room that line 7 then lacks.
  for (int32_t I = 0; I < 6; ++I)
    Add({});
  Add({1, Plain, false, 0, 1});
  Add({});
  Run();
  EXPECT_EQ(Pages(), "0/0/72 6/72/24");
  EXPECT_FALSE(Main.Pages.Items(0).Footnotes);
  ASSERT_TRUE(Main.Pages.Items(1).Footnotes);
  EXPECT_EQ(Main.Pages.Items(1).Footnotes->size(), 1u);
  EXPECT_EQ(Main.Pages.Items(1).Footnotes->front()->ReferenceDrawNo, 7);
}

TEST_F(Pagination, FootnotesAreNumberedPerPageAndStackedUpFromTheBottom) {
  Add({1, Plain, false, 0, 1});
  Add({1, Plain, false, 0, 1});
  for (int32_t I = 0; I < 4; ++I)
    Add({});
  Add({1, Plain, false, 0, 1});
  Run();
  ASSERT_EQ(Main.Pages.Count(), 2);
  const TMVFootnoteRefList& First = *Main.Pages.Items(0).Footnotes;
  ASSERT_EQ(First.size(), 2u);
  EXPECT_EQ(First[0]->NumberOnPage, 1);
  EXPECT_EQ(First[1]->NumberOnPage, 2);
  EXPECT_EQ(First[1]->Top, 100 - 12);
  EXPECT_EQ(First[0]->Top, 100 - 24);
  const TMVFootnoteRefList& Second = *Main.Pages.Items(1).Footnotes;
  ASSERT_EQ(Second.size(), 1u);
  EXPECT_EQ(Second[0]->NumberOnPage, 1);
}

TEST_F(Pagination, FootnotesOfAnOverflowingPageMoveBelowItsText) {
  Add({1, Plain, false, 1, 1});  // a line taller than the page with a reference
  Run();
  ASSERT_EQ(Main.Pages.Count(), 1);
  ASSERT_TRUE(Main.Pages.Items(0).Footnotes);
  const TMVFootnotePtblMVData& F = *Main.Pages.Items(0).Footnotes->front();
  EXPECT_EQ(F.Top, Main.Pages.Items(0).UsedHeight + Layout.SeparatorHeight);
}

TEST_F(Pagination, EndnotesFollowTheMainText) {
  // Two short endnotes below three lines of text: no page of their own.
  Add({3});
  AddEndnote(1);
  AddEndnote(1);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(Layout.Endnotes.size(), 2u);
  ASSERT_EQ(Layout.EndnotePages.size(), 1u);
  EXPECT_EQ(Layout.EndnotePages[0].NoteIndex, 0);
  const int32_t Separator = Layout.SeparatorHeight;
  EXPECT_EQ(Layout.Endnotes[0]->FirstPageStart, Separator + 36);
  EXPECT_EQ(Layout.Endnotes[1]->FirstPageStart, Separator + 36 + 12);
  EXPECT_EQ(Layout.LastPageEndY, Separator + 36 + 24);

  // An endnote that does not fit below the text starts a page: the list begins with (-1, -1).
  Source.Clear();
  Add({7});
  AddEndnote(1);
  EXPECT_EQ(Run(), 2);
  ASSERT_EQ(Layout.EndnotePages.size(), 2u);
  EXPECT_EQ(Layout.EndnotePages[0].NoteIndex, -1);
  EXPECT_EQ(Layout.EndnotePages[1].NoteIndex, 0);
  EXPECT_EQ(Layout.EndnotePages[1].NotePageNo, 1);
  EXPECT_TRUE(Layout.Endnotes[0]->StartsNewPage);

  // A long endnote goes on over pages of its own.
  Source.Clear();
  Add({1});
  AddEndnote(15);
  const int32_t Pages = Run();
  ASSERT_EQ(Layout.Endnotes.size(), 1u);
  const int32_t NotePages = Layout.Endnotes[0]->Pages.Count();
  EXPECT_GE(NotePages, 2);
  EXPECT_EQ(Pages, 1 + NotePages - 1);
  EXPECT_EQ(Layout.EndnotePages.back().NotePageNo, NotePages);
  Layout.IgnoreEndnotes = true;
  EXPECT_EQ(Run(), 1);
}

TEST_F(Pagination, AnEndnoteThatOpensWithATallPictureBeginsBelowTheText) {
  // Its first block is a picture that may be cut: it begins in the room under the main text
  // instead of on a page of its own, and goes on over the pages after it.
  Add({3});
  auto Note = std::make_unique<TMVEndnoteItemInfo>(&Source);
  auto Picture =
      std::make_unique<TMVGraphicItemInfo>(Note->Document.get(), std::make_unique<TBitmap>(20, 250), mvvaBaseline);
  Picture->MinHeightOnPage = 10;
  Picture->ParaNo = 0;
  Note->Document->AddItem("", std::move(Picture));
  Note->ParaNo = -1;
  Source.AddItem("", std::move(Note));
  const int32_t Pages = Run();
  ASSERT_EQ(Layout.Endnotes.size(), 1u);
  const TMVEndnotePtblMVData& Endnote = *Layout.Endnotes[0];
  EXPECT_FALSE(Endnote.StartsNewPage);
  EXPECT_EQ(Layout.EndnotePages.front().NoteIndex, 0);
  ASSERT_GE(Endnote.Pages.Count(), 3);
  EXPECT_EQ(Pages, Endnote.Pages.Count());
  for (int32_t I = 1; I < Endnote.Pages.Count(); ++I)
    EXPECT_EQ(Endnote.Pages.Items(I).FirstPartNo, I + 1) << I;
}

TEST_F(Pagination, AKeptEndnoteLongerThanAPageStillMovesOn) {
  // Endnote text starts below a separator on every page, and its pages may not stay empty:
  // a kept paragraph longer than a page fills each page and the next one starts further on.
  Add({8});
  AddEndnote(20, KeepNext);
  AddEndnote(20, KeepLines);
  Run();
  ASSERT_EQ(Layout.Endnotes.size(), 2u);
  for (const auto& Note : Layout.Endnotes) {
    const TMVPageCollection& P = Note->Pages;
    ASSERT_EQ(P.Count(), 3);
    EXPECT_EQ(P.Items(1).FirstDrawNo, 7);  // (100 - separator) / 12 lines on a page
    EXPECT_EQ(P.Items(2).FirstDrawNo, 14);
  }
}

TEST(PrinterMetrics, MarginsFromMillimetresLessThePrinterStrips) {
  // 254 dpi: one millimetre is 10 pixels. A 2100 x 2970 sheet printable from (50, 40) over
  // 2000 x 2880 leaves strips of 50 right and 50 bottom.
  const struct {
    const char* Name;
    int32_t LeftMM, RightMM;
    TMVFixMarginsMode Mode;
    int32_t Left, Right, EvenLeft;
  } Cases[] = {
      {"offsets below the margins", 20, 10, mvfmmAutoCorrect, 150, 50, 50},
      {"an offset beyond the left margin", 3, 10, mvfmmAutoCorrect, 0, 30, 50},
      {"the same, left as computed", 3, 10, mvfmmIgnore, -20, 50, 50},
      {"nothing below zero", 3, 2, mvfmmAutoCorrect, 0, 0, 0},
  };
  RegisterFixedFont();
  TMVStyle Sheet;
  TMVFakePrinter Printer(254, 254, 2100, 2970, 50, 40, 2000, 2880);
  auto Canvas = Printer.CreateInfoCanvas();
  for (const auto& C : Cases) {
    TCustomMainPtblMVData Main(&Sheet, Canvas.get());
    Main.FixMarginsMode = C.Mode;
    Main.SourceTopMargin = 96;
    Main.InitPrinterMetrics(*Canvas, C.LeftMM, 10, C.RightMM, 10);
    EXPECT_EQ(Main.Left, C.Left) << C.Name;
    EXPECT_EQ(Main.Right, C.Right) << C.Name;
    EXPECT_EQ(Main.EvenLeft, C.EvenLeft) << C.Name;
    EXPECT_EQ(Main.Top, 60) << C.Name;
    EXPECT_EQ(Main.Bottom, 50) << C.Name;
    EXPECT_EQ(Main.TmpTop, 254) << C.Name;
    EXPECT_EQ(Main.GetWidth(), 2000 - C.Left - C.Right) << C.Name;
    EXPECT_EQ(Main.GetHeight(), 2880 - 110) << C.Name;
    Main.MirrorMargins = true;
    EXPECT_EQ(Main.GetPrintAreaLeft(2), C.EvenLeft) << C.Name;
    EXPECT_EQ(Main.GetPrintAreaLeft(3), C.Left) << C.Name;
  }
}

}  // namespace
