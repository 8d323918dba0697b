// Where lines break: text of the fixed test font (7 pixels a character) laid out for a client
// width, read back as the text of each screen line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LinesTestSupport.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::linestest::CharWidth;
using mvx::linestest::ScreenLines;
using mvx::linestest::TLinesDocument;
using Lines = std::vector<std::string>;

struct TBreakCase {
  const char* Name;
  std::u16string Text;  // one paragraph; UTF-16 when Wide
  bool Wide;
  int32_t Chars;  // client width in characters
  Lines Expected;
  bool Trim = true;
  int32_t MaxLength = 0;
};

const TBreakCase BreakCases[] = {
    {"at the last space that fits", u"aaaa bbbb cccc", false, 10, {"aaaa bbbb", "cccc"}},
    {"a word wider than the line is cut", u"aaaaaaaaaaaaaaa", false, 10, {"aaaaaaaaaa", "aaaaa"}},
    {"the rest of a cut word wraps again",
     u"ab cccccccccccc",
     false,
     5,
     {"ab", "ccccc", "ccccc", "cc"}},
    {"a space that just fits is dropped", u"aaaa bbbb", false, 5, {"aaaa", "bbbb"}},
    {"two spaces at a break both vanish", u"aaaa  bbbb", false, 4, {"aaaa", "bbbb"}},
    {"two spaces, the first one fitting", u"aaaa  bbbb", false, 5, {"aaaa", "bbbb"}},
    {"a third space begins the next line", u"aaaa   bbbb", false, 5, {"aaaa", " bbbb"}},
    {"a space alone at a line start stays", u"aaaa   bbbb", false, 4, {"aaaa", " ", "bbbb"}},
    {"without trimming the space stays", u"aaaa bbbb", false, 5, {"aaaa ", "bbbb"}, false},
    {"MaxLength 10 holds lines to 10 characters",
     u"aaaa bbbb cccc dddd",
     false,
     100,
     {"aaaa bbbb", "cccc dddd"},
     true,
     10},
    {"MaxLength 10 cuts a long word",
     u"aaaaaaaaaaaaaaa",
     false,
     100,
     {"aaaaaaaaaa", "aaaaa"},
     true,
     10},
    {"UTF-16 text breaks after spaces", u"aaaa bbbb cccc", true, 10, {"aaaa bbbb", "cccc"}},
    {"a soft hyphen that fits with its hyphen", u"aaaa\u00ADbbbb", true, 5, {"aaaa\u00AD", "bbbb"}},
    {"a soft hyphen elsewhere takes no room", u"aa\u00ADbb cc", true, 5, {"aa\u00ADbb", "cc"}},
    {"ideographs break between any two",
     u"\u4E00\u4E01\u4E02\u4E03\u4E04",
     true,
     3,
     {"\u4E00\u4E01\u4E02", "\u4E03\u4E04"}},
    {"after a hyphen", u"ab-cdef", true, 5, {"ab-", "cdef"}},
    {"an opening bracket stays with what follows", u"ab (cd", true, 5, {"ab", "(cd"}},
    {"a closing bracket stays with what precedes", u"ab cd) e", true, 5, {"ab", "cd) e"}},
    {"every line takes a character at width 0", u"ab c", false, 0, {"a", "b", "c"}},
};

std::string Utf8(const std::u16string& Text) {
  std::string Result;
  for (char16_t C : Text) {
    if (C < 0x80) {
      Result += char(C);
    } else if (C < 0x800) {
      Result += char(0xC0 | (C >> 6));
      Result += char(0x80 | (C & 0x3F));
    } else {
      Result += char(0xE0 | (C >> 12));
      Result += char(0x80 | ((C >> 6) & 0x3F));
      Result += char(0x80 | (C & 0x3F));
    }
  }
  return Result;
}

// UTF-16 text breaks the same without the wide-character calls (the extent-ex fit).
TEST(LineBreaking, BreaksWhereTheLineEnds) {
  for (const TBreakCase& Case : BreakCases) {
    for (bool WideApi : {true, false}) {
      if (!WideApi && !Case.Wide)
        continue;
      SCOPED_TRACE(std::string(Case.Name) + (WideApi ? "" : ", without the wide calls"));
      TScopedWideApi Switch(WideApi);
      TLinesDocument T;
      if (!Case.Trim)
        T.Doc.SetControlFlags(T.Doc.GetControlFlags() & ~mvflTrim);
      T.Doc.MaxLength = Case.MaxLength;
      if (Case.Wide)
        T.AddWide(Case.Text);
      else
        T.Add(Utf8(Case.Text));
      T.FormatFor(Case.Chars * CharWidth);
      EXPECT_EQ(ScreenLines(T.Doc), Case.Expected);
    }
  }
}

// Zero and negative widths, no items and empty paragraphs end; lines never vanish.
TEST(LineBreaking, DegenerateDocumentsEnd) {
  {
    TLinesDocument T;
    T.FormatFor(70);
    EXPECT_EQ(T.Doc.DrawItems.Count(), 0);
  }
  for (int32_t Width : {0, -50}) {
    SCOPED_TRACE(Width);
    TLinesDocument T;
    T.Add("");
    T.Add("ab");
    T.Add("");
    T.FormatFor(Width);
    EXPECT_EQ(ScreenLines(T.Doc), (Lines{"", "a", "b", ""}));
  }
}

// A piece that does not fit after other content moves whole to the next line; at a line start
// it is cut.
TEST(LineBreaking, PiecesOfSeveralItems) {
  TLinesDocument T;
  T.Add("aaa ");
  T.Add("bbbbbb", 0, -1);
  T.Add(" cc", 0, -1);
  T.FormatFor(8 * CharWidth);
  EXPECT_EQ(ScreenLines(T.Doc), (Lines{"aaa", "bbbbbb|", "cc"}));
}

std::unique_ptr<TMVGraphicItemInfo> Picture(TCustomMVData& Doc, int32_t W, int32_t H) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::make_unique<TBitmap>(W, H, pf24bit),
                                                   mvvaBaseline);
  Item->ParaNo = -1;
  return Item;
}

// Pictures are placed as rectangles: on the line while they fit, else starting the next.
TEST(LineBreaking, PicturesTakeTheirWidth) {
  TLinesDocument T;
  T.Add("aaaa");
  T.Doc.AddItem("", Picture(T.Doc, 26, 10));  // 28 wide with its spacing
  T.Doc.AddItem("", Picture(T.Doc, 26, 10));
  T.Add("bb", 0, -1);
  T.FormatFor(60);
  EXPECT_EQ(ScreenLines(T.Doc), (Lines{"aaaa|#", "#|bb"}));
}

// A list marker and the first character of its text share a line, however narrow it is.
TEST(LineBreaking, MarkerKeepsItsText) {
  TLinesDocument T;
  TMVListInfo* List = T.Sheet.ListStyles().Add();
  TMVListLevel* Level = List->Levels().Add();
  Level->SetListType(mvlstBullet);
  T.Doc.SetListMarker(-1, 0, 0, 1, 0, false);
  T.Add("abc", 0, -1);
  T.FormatFor(0);
  const Lines Result = ScreenLines(T.Doc);
  ASSERT_GE(Result.size(), 2u);
  EXPECT_EQ(Result[0], "#|a");
}

// The interpolation probe of a run without a break opportunity that is longer than 32-bit
// products allow.
TEST(LineBreaking, VeryLongUnbreakableRun) {
  TLinesDocument T;
  T.Add(std::string(400000, 'x'));
  T.FormatFor(200000 * CharWidth);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
  EXPECT_EQ(T.Doc.DrawItems[0]->CharCount, 200000);
  EXPECT_EQ(T.Doc.DrawItems[1]->CharCount, 200000);
}

}  // namespace

namespace {

// A soft hyphen at a break shows a hyphen's width at the end of the line.
TEST(LineBreaking, SoftHyphenAtTheBreakShowsItsHyphen) {
  TLinesDocument T;
  T.AddWide(u"aaaa\u00ADbbbb");
  T.FormatFor(5 * CharWidth);
  ASSERT_EQ(T.Doc.DrawItems.Count(), 2);
  EXPECT_EQ(T.Doc.DrawItems[0]->Width, 5 * CharWidth);
  EXPECT_EQ(T.Doc.DrawItems[1]->Width, 4 * CharWidth);
}

// Every draw item of a hyperlink gets a rectangle with the item's one id, also when a
// justified paragraph feeds the item word by word.
TEST(LineBreaking, HyperlinkPiecesShareTheirId) {
  for (TMVAlignment Alignment : {mvaLeft, mvaJustify}) {
    SCOPED_TRACE(Alignment);
    TLinesDocument T;
    T.Sheet.TextStyles().Items(1)->SetJump(true);
    T.Para(0).SetAlignment(Alignment);
    T.Add("plain");
    T.Add("link text here", 1);
    T.Add("next link", 1);
    T.FormatFor(5 * CharWidth);
    std::vector<int32_t> Ids;
    for (int32_t I = 0; I < T.Doc.Jumps.Count(); ++I)
      Ids.push_back(T.Doc.Jumps.Items(I)->Id);
    EXPECT_EQ(Ids, (std::vector<int32_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(T.Doc.GetItem(1)->JumpId, 0);
    EXPECT_EQ(T.Doc.GetItem(2)->JumpId, 1);
    EXPECT_EQ(T.Doc.NextJumpId, 2);
  }
}

}  // namespace
