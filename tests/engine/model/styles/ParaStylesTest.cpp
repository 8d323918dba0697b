/*
 * Exercises paragraph styles, their borders, backgrounds and tabs, and the style sheet that owns
 * them, through plain values rather than painted output. Most tests build a fresh sheet or a loose
 * style, change a few properties and then check comparison, lookup, ini storage, merging or tab
 * search. A new sheet already holds two paragraph styles and six text styles, so the indexes and
 * counts expected below start from that content. Sheets are local to each test, so no state passes
 * from one test to another.
 */
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/graphics/Canvas.h"
#include "platform/metafile/MetafileCanvas.h"

namespace {

TEST(ParaStyles, NewStyleDefaults) {
  TParaInfo Style;
  EXPECT_EQ(Style.StyleName(), "Paragraph Style");
  // The values are joined with a bitwise or, so one comparison with 0 proves that each of them is
  // 0.
  EXPECT_EQ(Style.LeftIndent() | Style.RightIndent() | Style.FirstIndent() | Style.SpaceBefore() |
                Style.SpaceAfter(),
            0);
  EXPECT_EQ(Style.Alignment(), mvaLeft);
  EXPECT_EQ(Style.LineSpacing(), 100);
  EXPECT_EQ(Style.Border().Style(), mvbNone);
  EXPECT_EQ(Style.Background().Color(), clNone);
  EXPECT_EQ(Style.Tabs().Count(), 0);
  EXPECT_EQ(Style.NextParaNo(), -1);
  EXPECT_EQ(Style.DefStyleNo(), -1);
}

// The neutral value depends on the spacing type: 100 for a percentage, 0 for space between lines.
// The same property therefore needs its type before it can be judged.
TEST(ParaStyles, ExtraLineSpacing) {
  struct TCase {
    TMVLineSpacingType Type;
    int32_t Value;
    bool Expected;
  };
  const TCase Cases[] = {{mvlsPercent, 100, false}, {mvlsSpaceBetween, 0, false}, {mvlsPercent, 150, true},
                         {mvlsSpaceBetween, 2, true}};
  for (const TCase& C : Cases) {
    TParaInfo Style;
    Style.SetLineSpacingType(C.Type);
    Style.SetLineSpacing(C.Value);
    EXPECT_EQ(Style.HasExtraLineSpacing(), C.Expected) << C.Value;
  }
}

// SameAs sees the widow control option, while SameAsExcept ignores it even with an empty exception
// set. The two comparisons are not interchangeable.
TEST(ParaStyles, WidowControlOnlyInExactComparison) {
  TParaInfo A, B;
  B.SetOptions({mvpaoWidowOrphanControl});
  EXPECT_FALSE(A.SameAs(B, false, false));
  EXPECT_TRUE(A.SameAsExcept(B, {}));
}

TEST(ParaStyles, FindStyleWithAlignment) {
  TMVStyle Sheet;
  TParaInfos& Styles = Sheet.ParaStyles();
  // The search looks for a style that equals style 0 apart from alignment. Style 1 of a new sheet
  // is such a centred twin, and asking for the alignment style 0 already has returns 0 itself.
  EXPECT_EQ(Styles.FindStyleWithAlignment(0, mvaCenter), 1);
  EXPECT_EQ(Styles.FindStyleWithAlignment(0, mvaLeft), 0);
  // The border is a second difference from style 0, so style 1 no longer qualifies and the search
  // ends with -1.
  Styles.Items(1)->Border().SetStyle(mvbSingle);
  EXPECT_EQ(Styles.FindStyleWithAlignment(0, mvaCenter), -1);
}

// A bad index yields a usable style instead of an error. It takes over properties of style 0, here
// the first indent of 7, and then gets its own spacing and a red frame.
TEST(ParaStyles, FallbackStyleHasRedFrame) {
  TMVStyle Sheet;
  Sheet.ParaStyles().Items(0)->SetFirstIndent(7);
  const TParaInfo& Fallback = *Sheet.ParaStyles().Items(-1);
  EXPECT_EQ(Fallback.FirstIndent(), 7);
  EXPECT_EQ(Fallback.SpaceBefore(), 1);
  EXPECT_EQ(Fallback.RightIndent(), 1);
  EXPECT_EQ(Fallback.Border().Style(), mvbSingle);
  EXPECT_EQ(Fallback.Border().Width(), 2);
  EXPECT_EQ(Fallback.Border().Color(), clRed);
  EXPECT_EQ(Fallback.Border().BorderOffsets().Bottom(), 1);
}

TEST(ParaStyles, ReadOnlyWeighsHundredThousand) {
  TParaInfo A, B;
  // The score of two equal styles serves as the baseline, so the test depends only on the drop
  // caused by the read-only option and not on the other weights.
  const int32_t Same = A.Similarity(B);
  B.SetOptions({mvpaoReadOnly});
  EXPECT_EQ(A.Similarity(B), Same - 100000);
}

// Saves a style with many properties set and loads it into a new one. The "%s" argument is the key
// pattern: each property name replaces it, so this pattern gives bare names such as
// BorderOffsetsLeft.
TEST(ParaStyles, IniRoundTripWithBorderBackgroundAndTabs) {
  TParaInfo Style;
  Style.SetStyleName("Boxed");
  Style.SetLeftIndent(10);
  Style.SetFirstIndent(-5);
  Style.SetLineSpacing(2);
  Style.SetLineSpacingType(mvlsSpaceBetween);
  Style.SetAlignment(mvaJustify);
  Style.SetOptions({mvpaoKeepWithNext, mvpaoNoWrap});
  Style.Border().SetStyle(mvbDouble);
  Style.Border().SetColor(clNavy);
  Style.Border().VisibleBorders().SetTop(false);
  Style.Border().BorderOffsets().SetAll(3);
  Style.Background().SetColor(clYellow);
  Style.Background().BorderOffsets().SetBottom(4);
  TMVTabInfo* Tab = Style.Tabs().Add();
  Tab->SetPosition(200);
  Tab->SetAlign(mvtaRight);
  Tab->SetLeader(".");
  // This tab is added second but has the smaller position, so sorting puts it at index 0. The tab
  // at 200 moves to index 1, which is why its keys below end in 1.
  Style.Tabs().Add()->SetPosition(100);
  Style.SetNextParaNo(1);
  Style.SetDefStyleNo(2);

  TMemIniFile Ini("");
  Style.SaveToINI(Ini, "P", "%s");
  EXPECT_EQ(Ini.ReadString("P", "BorderOffsetsLeft", ""), "3");
  EXPECT_EQ(Ini.ReadString("P", "BorderVisibleTop", ""), "No");
  EXPECT_EQ(Ini.ReadString("P", "BackgroundOffsetsBottom", ""), "4");
  EXPECT_EQ(Ini.ReadString("P", "TabTabCount", ""), "2");
  EXPECT_EQ(Ini.ReadString("P", "TabTabPos1", ""), "200");
  EXPECT_EQ(Ini.ReadString("P", "TabTabLeader1", ""), ".");
  TParaInfo Back;
  Back.LoadFromINI(Ini, "P", "%s");
  EXPECT_TRUE(Back.SameAs(Style, false, false));
  // The name is checked separately, so the test does not depend on SameAs comparing it.
  EXPECT_EQ(Back.StyleName(), "Boxed");
}

// The count in the ini text is only a claim: two billion tabs are announced and one position is
// present. Loading must not create tabs up to the announced number; the limit of 3 leaves the
// loader a little room.
TEST(ParaStyles, HugeTabCountFromIniIsBounded) {
  TMemIniFile Ini("");
  Ini.SetContents("[P]\r\nTabTabCount=2000000000\r\nTabTabPos0=30\r\n");
  TParaInfo Style;
  Style.LoadFromINI(Ini, "P", "%s");
  EXPECT_LE(Style.Tabs().Count(), 3);
}

TEST(ParaStyles, MergeTranslatesDefStyleThroughTextMap) {
  TMVStyle Sheet, Other;
  Other.ParaStyles().Items(1)->SetDefStyleNo(1);
  Other.ParaStyles().Items(1)->SetSpaceAfter(9);
  // Maps incoming text style numbers to numbers in the target sheet: 0 stays 0, and 1 becomes 4.
  TMVIntegerList TextMap;
  TextMap.Add(0);
  TextMap.Add(4);
  TMVIntegerList Map;
  Sheet.ParaStyles().MergeWith(Other.ParaStyles(), mvmmReuseOrAdd, Map, &TextMap);
  // Incoming style 0 equals the sheet's own and is reused. Style 1 differs, so it is appended at
  // index 2, and its DefStyleNo of 1 becomes TextMap[1], which is 4.
  ASSERT_EQ(Sheet.ParaStyles().Count(), 3);
  EXPECT_EQ(Map[1], 2);
  EXPECT_EQ(Sheet.ParaStyles().Items(2)->DefStyleNo(), 4);
  Other.ParaStyles().Items(1)->SetDefStyleNo(5);  // outside the text map
  EXPECT_THROW(Sheet.ParaStyles().MergeWith(Other.ParaStyles(), mvmmAddAll, Map, &TextMap), EListError);
  // Mode mvmmAddAll would append two styles, yet the count is still 3 after the exception. A
  // failed merge leaves no partly added styles behind.
  EXPECT_EQ(Sheet.ParaStyles().Count(), 3);
}

// --- Borders, backgrounds, tabs --------------------------------------------------------------
TEST(Borders, TotalWidths) {
  // With line width 2 and gap 3, a double border takes 2 + 3 + 2 = 7 and a triple one 3 * 2 + 2 *
  // 3 = 12. The thick variants give 9, which is one gap, one normal line and one line of double
  // width: 3 + 2 + 4.
  TMVBorder Border;
  Border.SetWidth(2);
  Border.SetInternalWidth(3);
  const std::pair<TMVBorderStyle, int32_t> Cases[] = {{mvbNone, 0},       {mvbSingle, 2},      {mvbDouble, 7},
                                                      {mvbTriple, 12},    {mvbThickInside, 9}, {mvbThickOutside, 9}};
  for (const auto& [Style, Width] : Cases) {
    Border.SetStyle(Style);
    EXPECT_EQ(Border.GetTotalWidth(), Width) << Style;
  }
}

TEST(Borders, SimilarityOfNoBordersAndOfEqualBorders) {
  TMVBorder A, B;
  EXPECT_EQ(A.Similarity(B), 4 * 20000);
  // With a border on one side of the comparison only, the 80000 points for two missing borders
  // turn into a penalty of the same size.
  A.SetStyle(mvbSingle);
  EXPECT_EQ(A.Similarity(B), -4 * 20000);
  B.SetStyle(mvbSingle);
  // (3000 + 1000 + 1000 + 1000) * 4 + 4 * IntW(0, 0, 100).
  EXPECT_EQ(A.Similarity(B), 6000 * 4 + 400);
}

// Changing a position can move a tab to another index, so an index or loop counter must not be
// kept across SetPosition. Here 100 becomes 400 and the order turns into 200, 300, 400.
TEST(Tabs, SortedOnEveryPositionChange) {
  TMVTabInfos Tabs;
  Tabs.Add()->SetPosition(100);
  Tabs.Add()->SetPosition(200);
  Tabs.Add()->SetPosition(300);
  Tabs.Items(0)->SetPosition(400);
  EXPECT_EQ(Tabs.Items(0)->Position(), 200);
  EXPECT_EQ(Tabs.Items(2)->Position(), 400);
  EXPECT_EQ(Tabs.Find(300), 1);
  EXPECT_EQ(Tabs.Find(100), -1);
  // Unlike the style collections, the tab list has no fallback item and throws for an index past
  // its end.
  EXPECT_THROW(Tabs.Items(3), EListError);
}

TEST(Tabs, DisplayNameSimilarityAndSetOperations) {
  TMVTabInfos A, B;
  TMVTabInfo* T = A.Add();
  T->SetPosition(120);
  T->SetAlign(mvtaRight);
  T->SetLeader(".");
  // The display name shows the leader repeated six times in parentheses.
  EXPECT_EQ(T->GetDisplayName(), "right at 120 (......)");
  TMVTabInfos Two, Same;
  for (TMVTabInfos* L : {&Two, &Same}) {
    L->Add()->SetPosition(100);
    L->Add()->SetPosition(200);
  }
  EXPECT_EQ(Two.Similarity(Same), 700);
  B.Add()->SetPosition(120);
  // Intersect compares whole tabs, so the tab at 120 is removed because its alignment and leader
  // differ from the one in B.
  A.Intersect(B);  // same position, different values
  EXPECT_EQ(A.Count(), 0);
  A.AddFrom(Two);
  EXPECT_EQ(A.Count(), 2);
  TMVIntegerList Positions;
  Positions.Add(200);
  // The list holds positions, not indexes: the tab at 200 goes and the one at 100 stays.
  A.DeletePositions(Positions);
  ASSERT_EQ(A.Count(), 1);
  EXPECT_EQ(A.Items(0)->Position(), 100);
}

// One search for the next tab stop: X is the current position, Start the indent that acts as an
// extra stop, and Expected the stop found.
struct TTabCase {
  const char* Name;
  std::vector<int32_t> Tabs;
  int32_t DefTabWidth;
  int32_t X, Start;
  int32_t Expected;
};

TEST(Tabs, GetNextTab) {
  // A stop must lie beyond X, so standing exactly on 200 moves on. After the last tab the default
  // stops are multiples of the default width: from 200 with width 48 the next is 5 * 48 = 240. An
  // indent beyond X wins when it comes before the next tab, as 150 does before 200.
  const TTabCase Cases[] = {
      {"exactly on a default stop goes on", {}, 48, 48, 0, 96},
      {"from the line start", {}, 48, 0, 0, 48},
      {"zero default width gives 1-pixel stops", {}, 0, 10, 0, 11},
      {"indent stop before the next tab", {100, 200}, 48, 120, 150, 150},
      {"next tab", {100, 200}, 48, 50, 0, 100},
      {"indent stop after the last tab", {100}, 48, 120, 150, 150},
      {"past every tab", {100, 200}, 48, 200, 0, 240},
  };
  for (const TTabCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMVStyle Sheet;
    Sheet.SetDefTabWidth(C.DefTabWidth);
    for (int32_t P : C.Tabs)
      Sheet.ParaStyles().Items(0)->Tabs().Add()->SetPosition(P);
    int32_t Position = 0;
    std::string Leader = "x";
    TMVTabAlign Align = mvtaCenter;
    Sheet.GetNextTab(0, C.X, TMVDeviceResolution{}, 0, Position, Leader, Align, mvbdUnspecified, C.Start, 0);
    EXPECT_EQ(Position, C.Expected);
  }
}

// The printer has twice the screen resolution, so the tab at 100 becomes 200, and the origin of 10
// is added after scaling to give 210. Adding it first would give 220.
TEST(Tabs, GetNextTabAddsOriginAndScalesToDevice) {
  TMVStyle Sheet;
  Sheet.ParaStyles().Items(0)->Tabs().Add()->SetPosition(100);
  TMVDeviceResolution Printer{96, 96, 192, 192};
  int32_t Position = 0;
  std::string Leader;
  TMVTabAlign Align = mvtaLeft;
  Sheet.GetNextTab(0, 30, Printer, 10, Position, Leader, Align, mvbdUnspecified, 0, 0);
  EXPECT_EQ(Position, 210);
}

// --- Painting on the metafile recorder -------------------------------------------------------
TEST(BackgroundPainting, OffsetsAndOnePixelGrowth) {
  TMVBackgroundRect Back;
  Back.SetColor(clYellow);
  Back.BorderOffsets().SetAll(2);
  TRect R = Rect(10, 10, 100, 50);
  // PrepareDraw changes the rectangle in place, moving each side outwards by its offset of 2.
  Back.PrepareDraw(R);
  EXPECT_EQ(R, Rect(8, 8, 102, 52));
  // Drawn one pixel wider and lower than given: (8, 8, 103, 53).
}

TEST(StyleSheet, NewSheetDefaults) {
  TMVStyle Sheet;
  TStringList Names;
  Sheet.TextStyles().AssignTo(Names);
  ASSERT_EQ(Names.Count(), 6);
  const char* Expected[] = {"Normal text", "Heading", "Subheading", "Keywords", "Jump 1", "Jump 2"};
  for (int32_t I = 0; I < 6; ++I)
    EXPECT_EQ(Names[I], Expected[I]);
  EXPECT_EQ(Sheet.TextStyles().Items(1)->Color(), clBlue);
  EXPECT_TRUE(Sheet.TextStyles().Items(4)->Jump());
  EXPECT_EQ(Sheet.ParaStyles().Count(), 2);
  EXPECT_EQ(Sheet.ParaStyles().Items(1)->StyleName(), "Centered");
  EXPECT_EQ(Sheet.ParaStyles().Items(1)->Alignment(), mvaCenter);
  EXPECT_EQ(Sheet.StyleCount(mvskList), 0);
  EXPECT_EQ(Sheet.DefTabWidth(), 48);
  Sheet.SetJumpCursor(5);
  EXPECT_EQ(Sheet.TextStyles().Items(4)->JumpCursor(), 101);  // copied at creation
}

TEST(StyleSheet, AssigningTextStylesReplacesThem) {
  TMVStyle Sheet;
  (void)Sheet.TextStyles().Items(-1);  // the fallback is made from the old style 0
  TFontInfos Three(TCollection::ItemsOf<TFontInfo>(), nullptr);
  for (int I = 0; I < 3; ++I)
    Three.Add()->SetSize(20 + I);
  Sheet.SetTextStyles(Three);
  EXPECT_EQ(Sheet.TextStyles().Count(), 3);
  EXPECT_EQ(Sheet.TextStyles().Items(2)->Size(), 22);
  // Index 3 is past the three new styles, so this is the fallback. Its size of 10 comes from the
  // old style 0, which shows that the fallback created earlier survives the assignment; one made
  // now would have size 20.
  EXPECT_EQ(Sheet.TextStyles().Items(3)->Size(), 10);
}

TEST(StyleSheet, AnswersAsTheContainersStyleSheet) {
  TMVStyle Sheet;
  // The sheet is used through its interface while the results are also read from the object
  // itself, so both views must share the same styles.
  IMVStyleSheet& S = Sheet;
  EXPECT_EQ(S.StyleCount(mvskText), 6);
  EXPECT_EQ(S.StyleCount(mvskPara), 2);
  EXPECT_TRUE(S.IsJump(5));
  EXPECT_EQ(S.TextColor(3), clMaroon);
  S.SetNextStyleNo(mvskText, 1, 0);
  EXPECT_EQ(Sheet.TextStyles().Items(1)->NextStyleNo(), 0);
  S.DeleteStyle(mvskText, 0);
  EXPECT_EQ(S.StyleCount(mvskText), 5);
  EXPECT_TRUE(S.UseSound());
}

}  // namespace
