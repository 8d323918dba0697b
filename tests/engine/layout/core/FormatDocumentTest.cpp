// Formatting a whole document: the widths it takes from the control, the height, what a resize
// lays out, continuing after appended items, the repeat after a scroll bar appears, and
// documents whose loops have nothing or no room to walk.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/ParaInfo.h"

namespace {

using mvx::coretest::CharWidth;
using mvx::coretest::DescribeDrawItems;
using mvx::coretest::TLayoutDocument;

class FormatDocument : public testing::Test {
protected:
  void SetUp() override {
    Doc.ClientWidth = 200;
    Doc.ClientHeight = 100;
    Doc.LeftMargin = 10;
    Doc.RightMargin = 10;
    Doc.TopMargin = 5;
    Doc.BottomMargin = 7;
  }
  TParaInfo& Para(int32_t I) { return *L.Sheet.ParaStyles().Items(I); }
  // The rightmost edge of any draw item.
  int32_t RightEdge() const {
    int32_t Right = 0;
    for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I)
      Right = std::max(Right, Doc.DrawItems[I]->Left + Doc.DrawItems[I]->Width);
    return Right;
  }
  int32_t LineCount() const {
    int32_t Lines = 0;
    for (int32_t I = 0; I < Doc.DrawItems.Count(); ++I)
      Lines += Doc.DrawItems[I]->StartsScreenLine() ? 1 : 0;
    return Lines;
  }
  void Resize() { Doc.FormatDocument(true, false, false, false, false, nullptr, 0, false); }
  void FormatTail() { Doc.FormatDocument(false, true, false, false, true, nullptr, 0, false); }

  TLayoutDocument L;
  TMVFixedAreaFormattedData& Doc = L.Doc;
};

TEST_F(FormatDocument, EmptyDocumentIsItsMargins) {
  Doc.Format(false);
  EXPECT_TRUE(Doc.DrawItems.Empty());
  EXPECT_EQ(Doc.DocumentHeight, 12);
  EXPECT_EQ(Doc.DocumentWidth, 180);
  EXPECT_EQ(Doc.TextWidth, 180);
  EXPECT_EQ(Doc.LastFormattedItemNo, -1);
  EXPECT_EQ(Doc.AreaSizeCalls, 1);
  EXPECT_EQ(Doc.AreaWidth, 200);
  EXPECT_EQ(Doc.AreaHeight, 12);
  EXPECT_EQ(Doc.State() & mvstFormatting, 0u);
}

TEST_F(FormatDocument, NarrowControlTakesTheWidestWordAndIndents) {
  Doc.ClientWidth = 60;
  Para(0).SetLeftIndent(10);
  Para(0).SetRightIndent(4);
  Doc.AddTextNoTag("a verylongwordhere b", 0, 0);
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 16 * CharWidth + 14);
  EXPECT_EQ(Doc.TextWidth, Doc.DocumentWidth);
  EXPECT_EQ(Doc.AreaWidth, 10 + Doc.DocumentWidth + 10);
  EXPECT_LE(RightEdge(), 10 + Doc.TextWidth - 4);
  EXPECT_EQ(LineCount(), 3);

  // Lines as wide as the client area: the wrap width shrinks, the document does not.
  Doc.SetOptions(Doc.GetOptions().Include(mvoClientTextWidth));
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 16 * CharWidth + 14);
  EXPECT_EQ(Doc.TextWidth, 40);
}

// Words that cannot widen the document are left unmeasured; the width still comes out exact.
TEST_F(FormatDocument, DocumentWidthIsTheExactMinimalWidth) {
  Para(0).SetLeftIndent(3);
  TFontStyles Bold;
  Bold.Include(fsBold);
  L.Sheet.TextStyles().Items(1)->SetStyle(Bold);  // the test font has no bold face: one pixel more
  L.Sheet.TextStyles().Items(2)->SetStyle(TFontStyles());
  L.Sheet.TextStyles().Items(2)->SetUnicode(true);
  Doc.AddTextNoTag("aa bbbbbbbbbbbb cc", 0, 0);
  Doc.AddTextNoTag("dddddddddddd e", 1, -1);
  Doc.AddTextW(u"ffff ggggggggggggg", 2, 0, int32_t(0));
  for (const int32_t Client : {20, 100, 112, 115, 118, 119, 120, 200}) {
    Doc.ClientWidth = Client;
    Doc.Format(false);
    const int32_t Exact = Doc.CalculateMinDocWidth(0, nullptr, L.Canvas);
    EXPECT_EQ(Doc.DocumentWidth, std::max(Client - 20, Exact)) << "client " << Client;
  }
  EXPECT_EQ(Doc.CalculateMinDocWidth(0, nullptr, L.Canvas), 3 + 12 * (CharWidth + 1));
}

// Each paragraph's indent is its own: a list paragraph after a plain one takes its level's.
TEST_F(FormatDocument, MinimalWidthTakesEachParagraphsListLevel) {
  TMVListInfo& List = *L.Sheet.ListStyles().Add();
  TMVListLevel& Level = *List.Levels().Add();
  Level.SetLeftIndent(150);
  Doc.ClientWidth = 50;
  Doc.AddTextNoTag("aaaa bbbb", 0, 0);
  Doc.AddTextNoTag("cccc dd", 0, 0);
  Doc.AddTextNoTag("eeeeee", 0, 0);
  ASSERT_GE(Doc.SetListMarker(1, 0, 0, 1, 0, false), 0);
  Doc.Format(false);
  int32_t Widest = 0;
  for (int32_t ItemNo = 0; ItemNo < Doc.GetItemCount(); ++ItemNo)
    if (Doc.StartsParagraphAt(ItemNo))
      Widest = std::max(Widest, Doc.CalculateMinParaWidth(ItemNo));  // each paragraph on its own
  EXPECT_GE(Widest, 150 + 4 * CharWidth);
  EXPECT_EQ(Doc.DocumentWidth, Widest);
}

TEST_F(FormatDocument, MinimalWidthOfItemRanges) {
  TMVParaOptions NoWrap;
  NoWrap.Include(mvpaoNoWrap);
  Para(1).SetOptions(NoWrap);
  Doc.AddTextNoTag("aa bbbb", 0, 0);     // 0: one section with item 1
  Doc.AddTextNoTag("ccccc", 0, -1);      // 1
  Doc.AddTextNoTag("dd", 0, 0);          // 2
  Doc.AddTextNoTag("eeeeeeee e", 0, 0);  // 3: one section with item 4
  Doc.AddTextNoTag("ff", 0, -1);         // 4
  Doc.AddTextNoTag("gg hh ii", 0, 1);    // 5: cannot wrap
  const struct {
    int32_t First, Last, Expected;  // in characters
  } Cases[] = {{1, 0, 0}, {0, 0, 4}, {1, 1, 5}, {0, 2, 5}, {2, 4, 8}, {1, 4, 8},
               {4, 4, 2}, {5, 5, 8}, {4, 5, 8}, {0, 5, 8}, {2, 2, 2}};
  for (const auto& C : Cases)
    EXPECT_EQ(Doc.CalculateMinItemsWidth(C.First, C.Last), C.Expected * CharWidth) << C.First << ".." << C.Last;
  EXPECT_EQ(Doc.CalculateMinParasWidth(0, 2), 5 * CharWidth);
  EXPECT_EQ(Doc.CalculateMinParaWidth(5), 8 * CharWidth);
}

// On a device of twice the screen's resolution the left and right margins and the text width
// limits are converted; the top and bottom margins are taken as they are.
TEST_F(FormatDocument, DeviceResolutionScalesSideMarginsAndLimits) {
  QImage Image(16, 16, QImage::Format_RGB32);
  TDeviceCaps Caps;
  Caps.PixelsPerInchX = 192;
  Caps.PixelsPerInchY = 192;
  TQtCanvas Device(Image, Caps);
  Doc.SetFormatCanvas(&Device);
  Doc.ClientWidth = 1000;
  Doc.MaxTextWidth = 300;
  Doc.AddTextNoTag("text", 0, 0);
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 1000 - 2 * 20);
  EXPECT_EQ(Doc.TextWidth, 600);
  EXPECT_EQ(Doc.AreaWidth, 10 + Doc.DocumentWidth + 10);
  ASSERT_EQ(Doc.DrawItems.Count(), 1);
  EXPECT_EQ(Doc.DrawItems[0]->Left, 20);
  EXPECT_EQ(Doc.DrawItems[0]->Top, 5);
  Doc.MinTextWidth = 600;
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 1200);
}

TEST_F(FormatDocument, MinTextWidthWidensBoth) {
  Doc.MinTextWidth = 300;
  Doc.AddTextNoTag("word", 0, 0);
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 300);
  EXPECT_EQ(Doc.TextWidth, 300);
}

TEST_F(FormatDocument, MaxTextWidthKeepsLinesNarrowInAWideDocument) {
  Doc.ClientWidth = 1000;
  Doc.LeftMargin = 0;
  Doc.RightMargin = 0;
  Doc.MaxTextWidth = 400;
  std::string Text;
  for (int I = 0; I < 60; ++I)
    Text += "word ";
  Doc.AddTextNoTag(Text, 0, 0);
  Doc.Format(false);
  EXPECT_EQ(Doc.DocumentWidth, 1000);
  EXPECT_EQ(Doc.TextWidth, 400);
  EXPECT_LE(RightEdge(), 400);
  EXPECT_GE(RightEdge(), 400 - 5 * CharWidth);
  const int32_t WordsALine = (400 / CharWidth + 1) / 5;  // the space at each break is dropped
  EXPECT_EQ(LineCount(), (60 + WordsALine - 1) / WordsALine);
}

TEST_F(FormatDocument, ResizeWithoutWidthChangeLaysNothingOut) {
  Doc.AddTextNoTag("first words here", 0, 0);
  Doc.AddTextNoTag("second", 0, 0);
  Doc.Format(false);
  const std::string Before = DescribeDrawItems(Doc);
  const TMVDrawLineInfo* First = Doc.DrawItems[0];
  Doc.DrawItems[0]->JustifyExtra = 12345;  // a mark a new layout would not keep

  Doc.ClientHeight = 50;  // taller or shorter: the widths stay
  Resize();
  EXPECT_EQ(Doc.DrawItems[0], First);
  EXPECT_EQ(Doc.DrawItems[0]->JustifyExtra, 12345);
  EXPECT_EQ(Doc.AreaSizeCalls, 2);
  EXPECT_EQ(Doc.AreaHeight, Doc.DocumentHeight);

  Doc.ClientWidth = 90;  // a new width is laid out
  Resize();
  EXPECT_NE(Doc.DrawItems[0]->JustifyExtra, 12345);
  EXPECT_NE(DescribeDrawItems(Doc), Before);
  EXPECT_EQ(Doc.TextWidth, 70);
  EXPECT_EQ(Doc.AreaSizeCalls, 3);
}

TEST_F(FormatDocument, OnlyTailContinuesBelowTheOldPart) {
  Para(1).SetSpaceBefore(3);
  Para(1).SetSpaceAfter(4);
  Doc.AddTextNoTag("one two three four five six", 0, 1);
  Doc.AddTextNoTag("seven", 0, 1);
  Doc.AddTextNoTag("eight", 0, -1);
  Doc.Format(false);
  const std::string OldPart = DescribeDrawItems(Doc);
  const int32_t OldCount = Doc.DrawItems.Count();
  FormatTail();  // nothing was appended: nothing happens
  EXPECT_EQ(Doc.AreaSizeCalls, 1);

  Doc.AddTextNoTag("nine ten eleven twelve thirteen", 0, 1);
  Doc.AddTextNoTag("fourteen", 0, 0);
  FormatTail();
  EXPECT_EQ(Doc.LastFormattedItemNo, 4);
  EXPECT_EQ(DescribeDrawItems(Doc).substr(0, OldPart.size()), OldPart);
  EXPECT_GT(Doc.DrawItems.Count(), OldCount);
  const std::string Tail = DescribeDrawItems(Doc);
  const int32_t TailHeight = Doc.DocumentHeight;

  Doc.Format(false);  // the whole document laid out at once
  EXPECT_EQ(DescribeDrawItems(Doc), Tail);
  EXPECT_EQ(Doc.DocumentHeight, TailHeight);
}

// A word wider than the client widened the document; the tail is laid out as wide.
TEST_F(FormatDocument, OnlyTailKeepsTheWidthOfTheOldPart) {
  Doc.ClientWidth = 80;
  Doc.AddTextNoTag("a wordwiderthantheclient b", 0, 0);
  Doc.Format(false);
  const int32_t Width = Doc.DocumentWidth;
  EXPECT_GT(Width, 60);
  Doc.AddTextNoTag("short words in the tail that wrap", 0, 0);
  FormatTail();
  EXPECT_EQ(Doc.DocumentWidth, Width);
  EXPECT_EQ(Doc.TextWidth, Width);
  const std::string Tail = DescribeDrawItems(Doc);
  Doc.Format(false);
  EXPECT_EQ(DescribeDrawItems(Doc), Tail);
}

TEST_F(FormatDocument, KeepPositionKeepsSelectionAndScrollAnchor) {
  for (int I = 0; I < 12; ++I)
    Doc.AddTextNoTag("paragraph " + std::to_string(I) + " with a few more words", 0, 0);
  Doc.Format(false);
  Doc.SetSelectionBounds(2, 7, 3, 5);
  Doc.VScrollPos = Doc.DrawItems[Doc.FindItemFirstDrawItem(6)]->Top + 4;
  // The anchor is the item two lines above the view's top, and its distance to that top.
  const int32_t AnchorItemNo = Doc.DrawItems[Doc.FindDrawItemByY(Doc.VScrollPos, 1)]->ItemNo;
  const int32_t Distance = Doc.VScrollPos - Doc.DrawItems[Doc.FindItemFirstDrawItem(AnchorItemNo)]->Top;
  const int32_t OldScroll = Doc.VScrollPos;

  Doc.ClientWidth = 120;  // lines wrap anew
  Resize();
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  EXPECT_EQ(StartNo, 2);
  EXPECT_EQ(EndNo, 7);
  EXPECT_EQ(StartOffs, 3);
  EXPECT_EQ(EndOffs, 5);
  EXPECT_EQ(Doc.VScrollPos, Doc.DrawItems[Doc.FindItemFirstDrawItem(AnchorItemNo)]->Top + Distance);
  EXPECT_NE(Doc.VScrollPos, OldScroll);

  // Without scrolling back the view stays where it is.
  const int32_t Scroll = Doc.VScrollPos;
  Doc.ClientWidth = 200;
  Doc.FormatDocument(true, false, false, false, false, nullptr, 0, true);
  EXPECT_EQ(Doc.VScrollPos, Scroll);
}

TEST_F(FormatDocument, HyperlinkRectanglesFollowTheirDrawItems) {
  L.Sheet.TextStyles().Items(1)->SetJump(true);
  Doc.AddTextNoTag("plain text before", 0, 0);
  Doc.AddTextNoTag("a link over several words", 1, -1);
  Doc.AddTextNoTag("after", 0, 0);
  for (const int32_t Client : {400, 100}) {
    Doc.ClientWidth = Client;
    Doc.Format(false);
    ASSERT_GE(Doc.Jumps.Count(), Client == 400 ? 1 : 2);
    for (int32_t I = 0; I < Doc.Jumps.Count(); ++I) {
      const TMVJumpInfo& Jump = *Doc.Jumps[I];
      const TMVDrawLineInfo& D = *Doc.DrawItems[Jump.DrawItemNo];
      EXPECT_EQ(D.ItemNo, 1);
      EXPECT_EQ(Jump.Left, D.Left);
      EXPECT_EQ(Jump.Top, D.Top);
      EXPECT_EQ(Jump.Width, D.Width);
      EXPECT_EQ(Jump.Id, Doc.Jumps[0]->Id);  // one hyperlink, one id
    }
  }
}

TEST_F(FormatDocument, ScrollBarThatAppearsFormatsOnceMore) {
  std::string Text;
  for (int I = 0; I < 40; ++I)
    Text += "abc ";
  Doc.AddTextNoTag(Text, 0, 0);
  // A vertical scroll bar takes 20 pixels when the document is taller than the client.
  Doc.OnSetDocumentAreaSize = [](TMVFixedAreaFormattedData& Sender, int32_t, int32_t Height) {
    Sender.ClientWidth = Height > Sender.ClientHeight ? 180 : 200;
  };
  Doc.ClientHeight = 40;
  Doc.Format(false);
  EXPECT_EQ(Doc.AreaSizeCalls, 2);
  EXPECT_EQ(Doc.TextWidth, 160);
  EXPECT_LE(RightEdge(), 10 + 160);
  EXPECT_EQ(Doc.State() & mvstFormatting, 0u);
}

// An item that fails while the document measures it.
class TFailingItem : public TMVRectItemInfo {
public:
  explicit TFailingItem(TCustomMVData* Document) : TMVRectItemInfo(Document) { StyleNo = mvsPicture; }
  int32_t GetMinWidth(const TMVDeviceResolution*) const override { throw std::runtime_error("item failed"); }
};

class TCountingDocument : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  void NotifyFormatted() override { ++Formatted; }
  int Formatted = 0;
};

TEST_F(FormatDocument, FailingItemLeavesNoRunBehind) {
  TCountingDocument Counting(&L.Sheet, &L.Canvas);
  Counting.ClientWidth = 200;
  Counting.AddTextNoTag("text", 0, 0);
  Counting.AddItem("", std::make_unique<TFailingItem>(&Counting));
  EXPECT_THROW(Counting.Format(false), std::runtime_error);
  EXPECT_EQ(Counting.State() & mvstFormatting, 0u);
  EXPECT_EQ(Counting.Formatted, 1);
  EXPECT_EQ(Counting.LastFormattedItemNo, 1);
  Counting.DeleteItems(1, 1);
  Counting.Format(false);  // the next run is not refused
  EXPECT_EQ(Counting.Formatted, 2);
  EXPECT_EQ(Counting.DrawItems.Count(), 1);
}

TEST_F(FormatDocument, RunningFormatIsNotEntered) {
  Doc.AddTextNoTag("text", 0, 0);
  Doc.SetState(Doc.State() | mvstFormatting);
  Doc.Format(false);
  EXPECT_TRUE(Doc.DrawItems.Empty());
  EXPECT_EQ(Doc.AreaSizeCalls, 0);
  Doc.SetState(Doc.State() & ~mvstFormatting);
  Doc.InAreaResize = 1;  // the scroller calling back while the size is set
  Doc.Format(false);
  EXPECT_EQ(Doc.InAreaResize, 0);
  EXPECT_TRUE(Doc.DrawItems.Empty());
}

// Every walk over items, draw items or lines ends, whatever the width.
struct TDegenerateCase {
  const char* Name;
  std::vector<const char*> Paragraphs;
};

class DegenerateWidths : public testing::TestWithParam<TDegenerateCase> {};

TEST_P(DegenerateWidths, FormattingEnds) {
  for (const int32_t Width : {0, -40, 1, CharWidth - 1, CharWidth}) {
    SCOPED_TRACE(testing::Message() << "client width " << Width);
    TLayoutDocument L;
    L.Doc.ClientWidth = Width;
    L.Doc.ClientHeight = 100;
    L.Doc.LeftMargin = 4;
    L.Doc.RightMargin = 4;
    L.Doc.SetOptions(L.Doc.GetOptions().Include(mvoClientTextWidth));  // the wrap width follows the client
    for (const char* Text : GetParam().Paragraphs)
      L.Doc.AddTextNoTag(Text, 0, 0);
    L.Doc.Format(false);
    EXPECT_EQ(L.Doc.LastFormattedItemNo, L.Doc.GetItemCount() - 1);
    EXPECT_GE(L.Doc.DocumentHeight, 0);
    for (int32_t ItemNo = 0; ItemNo < L.Doc.GetItemCount(); ++ItemNo) {
      int32_t Shown = 0, Pieces = 0;
      for (int32_t D = 0; D < L.Doc.DrawItems.Count(); ++D)
        if (L.Doc.DrawItems[D]->ItemNo == ItemNo) {
          Shown += L.Doc.DrawItems[D]->CharCount;
          ++Pieces;
        }
      const int32_t Length = L.Doc.GetItemLength(ItemNo);
      EXPECT_GE(Pieces, 1) << "item " << ItemNo;
      EXPECT_LE(Shown, Length) << "item " << ItemNo;
      // A break drops at most the space before it and the one after it.
      EXPECT_GE(Shown, Length - 2 * (Pieces - 1)) << "item " << ItemNo;
    }
    L.Doc.FormatDocument(true, false, false, false, false, nullptr, 0, false);
    L.Doc.ClientWidth = Width - 1;
    L.Doc.FormatDocument(true, false, false, false, false, nullptr, 0, false);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateWidths,
                         testing::Values(TDegenerateCase{"NoItems", {}},
                                         TDegenerateCase{"EmptyParagraph", {""}},
                                         TDegenerateCase{"EmptyBetweenText", {"ab cd", "", "ef"}},
                                         TDegenerateCase{"Words", {"one two  three"}},
                                         TDegenerateCase{"Spaces", {"     "}}),
                         [](const testing::TestParamInfo<TDegenerateCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST_F(FormatDocument, EmptyParagraphIsOneZeroWidthDrawItem) {
  Doc.AddTextNoTag("", 0, 0);
  Doc.Format(false);
  ASSERT_EQ(Doc.DrawItems.Count(), 1);
  const TMVDrawLineInfo& D = *Doc.DrawItems[0];
  EXPECT_EQ(D.FirstChar, 1);
  EXPECT_EQ(D.CharCount, 0);
  EXPECT_EQ(D.Width, 0);
  EXPECT_GT(D.Height, 0);
  EXPECT_EQ(D.StartsLine, 255);
  EXPECT_EQ(Doc.DocumentHeight, 5 + D.Height + 7);
}

}  // namespace
