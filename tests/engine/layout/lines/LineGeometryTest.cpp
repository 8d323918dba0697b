// Where draw items go: their Left/Top/Width/Height/FirstChar/CharCount for indents, paragraph
// spacing, horizontal lines, mixed font sizes, line spacing, alignment and justification. The
// fixed test font at 9 points is 12 pixels high (ascent 10, descent 2) and 7 pixels a character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinesTestSupport.h"
#include "engine/model/ParaInfo.h"

namespace {

using mvx::linestest::CharWidth;
using mvx::linestest::DrawItemFields;
using mvx::linestest::TLinesDocument;

// One row of the table. Build runs before FormatFor, so the styles and margins it changes are in
// place when the lines are laid out; Width is the whole client width, margins included.
struct TGeometryCase {
  const char* Name;
  std::function<void(TLinesDocument&)> Build;
  int32_t Width;
  // One entry per draw item: "ItemNo FirstChar CharCount Left Top Width Height StartsLine".
  std::vector<std::string> Expected;
};

// Collecting every draw item lets one comparison with Expected catch a missing or extra item as
// well as a misplaced one.
std::vector<std::string> AllFields(const TLinesDocument& T) {
  std::vector<std::string> Result;
  for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I)
    Result.push_back(DrawItemFields(T.Doc, I));
  return Result;
}

// The last field is StartsLine as a number: 255 where the item begins a screen line, 0 where it
// continues one. The space at a wrap belongs to neither piece: "aaaa bbbb" takes 63 of the 70
// pixels and the next piece starts at character 11, not 10.
const TGeometryCase GeometryCases[] = {
    {"lines one below the other",
     [](TLinesDocument& T) { T.Add("aaaa bbbb cccc"); },
     70,
     {"0 1 9 0 0 63 12 255", "0 11 4 0 12 28 12 255"}},
    {"margins move every draw item",
     [](TLinesDocument& T) {
       T.Doc.LeftMargin = 5;
       T.Doc.RightMargin = 5;
       T.Doc.TopMargin = 3;
       T.Add("aaaa bbbb cccc");
     },
     80,
     {"0 1 9 5 3 63 12 255", "0 11 4 5 15 28 12 255"}},
    {"items of one line follow each other",
     [](TLinesDocument& T) {
       T.Add("aaaa");
       T.Add("bb", 0, -1);
     },
     70,
     {"0 1 4 0 0 28 12 255", "1 1 2 28 0 14 12 0"}},
    {"a larger font lowers the line's baseline",
     [](TLinesDocument& T) {
       // The baseline lies 19 below the line's top, so the smaller item with ascent 10 starts at
       // 19 - 10 = 9.
       T.Sheet.TextStyles().Items(1)->SetSize(
           18);  // 24 pixels: ascent 19, descent 5, 15 a character
       T.Add("aa");
       T.Add("bb", 1, -1);
       T.Add("cc", 0);
     },
     200,
     {"0 1 2 0 9 14 12 255", "1 1 2 14 0 30 24 0", "2 1 2 0 24 14 12 255"}},
    {"first-line and left indents, right indent",
     [](TLinesDocument& T) {
       T.Para(0).SetLeftIndent(14);
       T.Para(0).SetFirstIndent(7);
       T.Para(0).SetRightIndent(7);
       T.Add("aaaaaaa bbbbbbbb");  // first line 56 wide, the others 63
     },
     84,
     {"0 1 7 21 0 49 12 255", "0 9 8 14 12 56 12 255"}},
    {"a hanging indent",
     [](TLinesDocument& T) {
       T.Para(0).SetLeftIndent(14);
       // Cancels the left indent on the first line, which gets all 56 pixels; nine characters need
       // 63, so bbbb wraps to 14.
       T.Para(0).SetFirstIndent(-14);
       T.Add("aaaa bbbb");
     },
     56,
     {"0 1 4 0 0 28 12 255", "0 6 4 14 12 28 12 255"}},
    {"space before and after paragraphs",
     [](TLinesDocument& T) {
       T.Para(0).SetSpaceBefore(5);
       // Space after and the next space before add up: 5 + 12 + 3 + 5 = 25.
       T.Para(0).SetSpaceAfter(3);
       T.Add("aa");
       T.Add("bb");
     },
     70,
     {"0 1 2 0 5 14 12 255", "1 1 2 0 25 14 12 255"}},
    {"a new line inside a paragraph has no spacing and no first indent",
     [](TLinesDocument& T) {
       T.Para(0).SetSpaceBefore(5);
       T.Para(0).SetFirstIndent(7);
       T.Add("aa");
       T.AddLineBreak("bb");
     },
     70,
     {"0 1 2 7 5 14 12 255", "1 1 2 0 17 14 12 255"}},
    {"a horizontal line is 11 pixels high across the text width",
     [](TLinesDocument& T) {
       T.Add("aa");
       T.Doc.AddBreak();
       T.Add("bb");
     },
     70,
     {"0 1 2 0 0 14 12 255", "1 0 0 0 12 70 11 255", "2 1 2 0 23 14 12 255"}},
    {"an empty paragraph is a zero-width draw item",
     [](TLinesDocument& T) {
       // Has no characters but still takes a line's 12 pixels.
       T.Add("");
       T.Add("bb");
     },
     70,
     {"0 1 0 0 0 0 12 255", "1 1 2 0 12 14 12 255"}},
};

TEST(LineGeometry, PlacesDrawItems) {
  for (const TGeometryCase& Case : GeometryCases) {
    SCOPED_TRACE(Case.Name);
    // A new document per case keeps style and margin changes out of the next one.
    TLinesDocument T;
    Case.Build(T);
    T.FormatFor(Case.Width);
    EXPECT_EQ(AllFields(T), Case.Expected);
  }
}

}  // namespace
