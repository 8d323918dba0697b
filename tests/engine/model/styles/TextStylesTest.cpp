/*
 * Exercises text styles from single properties up to whole collections: comparison, lookup,
 * merging of two tables, ini storage and component streaming. Style numbers are indexes into a
 * collection, so merging must both place the incoming styles and translate the references between
 * them, reporting the placement in a map from old to new number. Many expectations rest on the six
 * text styles of a new sheet, with jump styles at 4 and 5. Storage tests write a style or sheet,
 * read it into a fresh object and compare the two.
 */
#include "engine/model/FontInfo.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"

#include <gtest/gtest.h>

#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/StringList.h"

namespace {

TEST(TextStyles, NewStyleDefaults) {
  TFontInfo Style;
  EXPECT_EQ(Style.FontName(), "Arial");
  EXPECT_EQ(Style.Size(), 10);
  EXPECT_EQ(Style.Color(), clWindowText);
  EXPECT_EQ(Style.BackColor(), clNone);
  EXPECT_EQ(Style.Charset(), 1);
  EXPECT_EQ(Style.StyleName(), "Font Style");
  EXPECT_EQ(Style.NextStyleNo(), -1);
  EXPECT_TRUE(Style.Standard());
  EXPECT_EQ(Style.JumpCursor(), 101);
}

TEST(TextStyles, HoverPropertiesCountOnlyForHypertext) {
  TFontInfo A, B;
  B.SetHoverColor(clRed);
  EXPECT_TRUE(A.SameAs(B, false, false));
  // HoverUnderlineColor is compared by SameAsExcept for every style; HoverColor is not.
  EXPECT_TRUE(A.SameAsExcept(B, {}));
  B.SetHoverUnderlineColor(clBlue);
  EXPECT_FALSE(A.SameAsExcept(B, {}));
  EXPECT_TRUE(A.SameAs(B, false, false));
  // Hover properties start to count once the styles are hypertext. Both get the flag, so the jump
  // flag itself is not the difference found.
  A.SetJump(true);
  B.SetJump(true);
  EXPECT_FALSE(A.SameAs(B, false, false));
}

TEST(TextStyles, NextStyleNoComparedUnlessReferencesIgnored) {
  TFontInfo A, B;
  B.SetNextStyleNo(3);
  EXPECT_FALSE(A.SameAs(B, false, false));
  // The second argument of SameAs leaves references to other styles out of the comparison, which
  // is needed when the two styles come from tables with different numbering.
  EXPECT_TRUE(A.SameAs(B, true, false));
  B.SetFontName("ARIAL");  // face names compare without regard to case
  EXPECT_TRUE(A.SameAs(B, true, false));
}

TEST(TextStyles, FallbackStyleForBadIndex) {
  TMVStyle Sheet;
  TFontInfos& Styles = Sheet.TextStyles();
  // This must come before the first bad index, because that access creates the fallback as a copy
  // of style 0 and keeps it.
  Styles.Items(0)->SetFontName("Courier New");
  TFontInfo* Fallback = Styles.Items(-1);
  // Indexes below and above the valid range give the same object, so changing the returned style
  // would affect later bad lookups.
  EXPECT_EQ(Fallback, Styles.Items(Styles.Count()));
  EXPECT_EQ(Fallback->FontName(), "Courier New");
  EXPECT_EQ(Fallback->Color(), clWhite);
  EXPECT_EQ(Fallback->BackColor(), clRed);
  Styles.Items(0)->SetFontName("Times New Roman");  // later changes do not reach it
  EXPECT_EQ(Styles.Items(99)->FontName(), "Courier New");
}

TEST(TextStyles, FallbackOfFreeStandingCollectionIsInvalidCast) {
  TFontInfos Free(TCollection::ItemsOf<TFontInfo>(), nullptr);
  // The collection is empty, so index 0 already needs the fallback. Building it requires an owner
  // of the right type, and here the owner is null.
  EXPECT_THROW(Free.Items(0), EInvalidCast);
}

TEST(TextStyles, FindStyleLike) {
  TMVStyle Sheet;
  TFontInfos& Styles = Sheet.TextStyles();
  TFontInfo Probe;
  // The blue colour does not match style 3, yet style 3 is found below because the mask limits the
  // comparison to the size.
  Probe.SetSize(10);
  Probe.SetColor(clBlue);
  // Mask [Size]: BaseStyle 3 (size 10) is tried first.
  EXPECT_EQ(Styles.FindStyleLike(3, Probe, {mvfiSize}), 3);
  Probe.SetSize(12);
  EXPECT_EQ(Styles.FindStyleLike(3, Probe, {mvfiSize}), -1);
  // Until now no style had size 12 and the search gave -1. With style 2 changed, the search goes
  // beyond the base style and finds it.
  Styles.Items(2)->SetSize(12);
  EXPECT_EQ(Styles.FindStyleLike(3, Probe, {mvfiSize}), 2);
  // StyleTemplateId is always compared.
  Probe.SetStyleTemplateId(5);
  EXPECT_EQ(Styles.FindStyleLike(3, Probe, {}), -1);
  Probe.SetStyleTemplateId(-1);
  // With an empty mask and equal template ids nothing is left to differ, so the base style matches
  // at once.
  EXPECT_EQ(Styles.FindStyleLike(3, Probe, {}), 3);
}

TEST(TextStyles, FindStyleWithCharset) {
  TMVStyle Sheet;
  TFontInfos& Styles = Sheet.TextStyles();
  EXPECT_EQ(Styles.FindStyleWithCharset(0, 1), 0);
  EXPECT_EQ(Styles.FindStyleWithCharset(0, 204), -1);
  TFontInfo* Cyrillic = Styles.Add();
  // The new style, at index 6, is an exact copy of style 0 until its charset changes, which is the
  // one difference the search allows.
  Cyrillic->Assign(Styles.Items(0));
  Cyrillic->SetCharset(204);
  EXPECT_EQ(Styles.FindStyleWithCharset(0, 204), 6);
  // The Unicode flag is a second difference from style 0, so the style is no longer accepted
  // although its charset fits.
  Cyrillic->SetUnicode(true);
  EXPECT_EQ(Styles.FindStyleWithCharset(0, 204), -1);
}

TEST(TextStyles, AssignSelectedCopiesChosenFlagsOnly) {
  TFontInfo Target, Source;
  Source.SetStyle({fsBold, fsItalic});
  Source.SetSize(20);
  Source.SetNextStyleNo(4);
  Target.SetStyle({fsUnderline});
  // A flag in the mask is copied in both directions: bold is switched on, and underline is
  // switched off because the source lacks it. Italic is outside the mask and stays off.
  // NextStyleNo is not copied even when the mask names it.
  Target.AssignSelected(Source, {mvfiBold, mvfiUnderline, mvfiNextStyleNo});
  EXPECT_TRUE(Target.Style() == TFontStyles({fsBold}));
  EXPECT_EQ(Target.Size(), 10);
  EXPECT_EQ(Target.NextStyleNo(), -1);
}

TEST(TextStyles, SimilarityOfIdenticalPlainStyles) {
  TFontInfo A, B;
  // 10000 + 1000 + 300 + 1000 (zero spacing counts W) + 3000 + 80000 + 10000 + 50000 + 10000
  // + 6 flags * 50000 + 50000 + 2 * 50000 (code flags) + 50000 (charset).
  EXPECT_EQ(A.Similarity(B), 10000 + 1000 + 300 + 1000 + 3000 + 80000 + 10000 + 50000 + 10000 + 300000 +
                                 50000 + 100000 + 50000);
  B.SetProtection({mvprModifyProtect});
  // The baseline is computed from two new styles, so this line checks only the 100000 points lost
  // through the difference in protection.
  EXPECT_EQ(A.Similarity(B), TFontInfo().Similarity(TFontInfo()) - 100000);
}

// --- Merging ---------------------------------------------------------------------------------
TEST(StyleMerge, EqualTableReusesEveryStyle) {
  TMVStyle Sheet, Other;
  TMVIntegerList Map;
  Sheet.TextStyles().MergeWith(Other.TextStyles(), mvmmReuseOrAdd, Map, nullptr);
  ASSERT_EQ(Map.Count(), 6);
  // Each incoming style finds its equal at the same index, so the map is the identity and nothing
  // is added.
  for (int32_t I = 0; I < 6; ++I)
    EXPECT_EQ(Map[I], I);
  EXPECT_EQ(Sheet.TextStyles().Count(), 6);
}

TEST(StyleMerge, AddAllTranslatesReferences) {
  TMVStyle Sheet, Other;
  // Both references are numbers in the incoming table and have to be translated.
  Other.TextStyles().Items(1)->SetBaseStyleNo(0);
  Other.TextStyles().Items(1)->SetNextStyleNo(2);
  TMVIntegerList Map;
  Sheet.TextStyles().MergeWith(Other.TextStyles(), mvmmAddAll, Map, nullptr);
  ASSERT_EQ(Sheet.TextStyles().Count(), 12);
  // The six incoming styles are appended at 6 to 11, so each number grows by 6: style 1 becomes 7,
  // its base 0 becomes 6 and its next style 2 becomes 8. In this mode a reference to a later style
  // is translated as well.
  EXPECT_EQ(Map[1], 7);
  const TFontInfo& Copy = *Sheet.TextStyles().Items(7);
  // Appended copies lose the standard flag, while the sheet's own style keeps it.
  EXPECT_FALSE(Copy.Standard());
  EXPECT_EQ(Copy.BaseStyleNo(), 6);
  EXPECT_EQ(Copy.NextStyleNo(), 8);
  EXPECT_TRUE(Sheet.TextStyles().Items(1)->Standard());
}

TEST(StyleMerge, BadReferenceLeavesSheetUntouched) {
  TMVStyle Sheet, Other;
  Other.TextStyles().Items(0)->SetFontName("Courier New");  // forces an append in mode 0
  Other.TextStyles().Items(5)->SetNextStyleNo(40);          // no such incoming style
  TMVIntegerList Map;
  EXPECT_THROW(Sheet.TextStyles().MergeWith(Other.TextStyles(), mvmmReuseOrAdd, Map, nullptr), EListError);
  // Style 0 needs an append and comes before the bad reference in style 5, yet the count is
  // unchanged. The merge either completes or adds nothing, in both modes.
  EXPECT_EQ(Sheet.TextStyles().Count(), 6);
  EXPECT_THROW(Sheet.TextStyles().MergeWith(Other.TextStyles(), mvmmAddAll, Map, nullptr), EListError);
  EXPECT_EQ(Sheet.TextStyles().Count(), 6);
}

TEST(StyleMerge, ForwardNextStyleReferenceIsDroppedWhenReused) {
  TMVStyle Sheet, Other;
  Other.TextStyles().Items(0)->SetNextStyleNo(3);  // style 3 is not mapped when 0 is merged
  TMVIntegerList Map;
  Sheet.TextStyles().MergeWith(Other.TextStyles(), mvmmReuseOrAdd, Map, nullptr);
  EXPECT_EQ(Map[0], 0);
  // The reference is cleared in the incoming collection itself, so merging can change its source.
  // Callers that need the source afterwards should merge a copy.
  EXPECT_EQ(Other.TextStyles().Items(0)->NextStyleNo(), -1);
}

TEST(StyleMerge, ClosestModeIntoEmptyCollectionMapsToNone) {
  TMVStyle Other;
  TFontInfos Empty(TCollection::ItemsOf<TFontInfo>(), nullptr);
  TMVIntegerList Map;
  // There is no candidate to map to and this mode adds none, so each entry becomes -1. Code that
  // uses the map has to handle that value.
  Empty.MergeWith(Other.TextStyles(), mvmmMapToClosest, Map, nullptr);
  ASSERT_EQ(Map.Count(), 6);
  for (int32_t I = 0; I < 6; ++I)
    EXPECT_EQ(Map[I], -1);
}

TEST(StyleMerge, ClosestModePrefersHypertextForHypertext) {
  TMVStyle Sheet;
  TFontInfos Incoming(TCollection::ItemsOf<TFontInfo>(), nullptr);
  TFontInfo* S = Incoming.Add();
  S->SetJump(true);  // plain black text in every other respect: style 0 scores higher
  TMVIntegerList Map;
  Sheet.TextStyles().MergeWith(Incoming, mvmmMapToClosest, Map, nullptr);
  ASSERT_EQ(Map.Count(), 1);
  // Style 4 is the first hypertext style of the sheet. It wins over the better score of style 0
  // because hypertext is matched with hypertext first.
  EXPECT_EQ(Map[0], 4);
  EXPECT_EQ(Sheet.TextStyles().Count(), 6);
  S->SetJump(false);
  Sheet.TextStyles().MergeWith(Incoming, mvmmMapToClosest, Map, nullptr);
  // The same map is passed again and entry 0 has changed from 4 to 0, so a merge refills the map
  // instead of appending to it.
  EXPECT_EQ(Map[0], 0);
}

// --- Ini -------------------------------------------------------------------------------------
TEST(TextStyleIni, RoundTripKeepsEveryPropertyButHighProtection) {
  TFontInfo Style;
  Style.SetStyleName("Quote");
  Style.SetFontName("Times New Roman");
  Style.SetSize(14);
  Style.SetStyle({fsItalic, fsStrikeOut});
  Style.SetStyleEx({mvfsAllCaps});
  Style.SetColor(0x123456);
  Style.SetBackColor(clYellow);
  Style.SetJump(true);
  Style.SetJumpCursor(7);
  Style.SetHoverEffects({mvheUnderline});
  Style.SetHoverColor(clRed);
  Style.SetCharScale(80);
  Style.SetCharSpacing(2);
  Style.SetBiDiMode(mvbdRightToLeft);
  Style.SetSubSuperScriptType(mvsssSuperScript);
  Style.SetProtection({mvprModifyProtect, mvprSticking2, mvprStickToTop});
  Style.SetOptions({mvteoRTFCode});
  Style.SetVShift(-20);
  Style.SetUnderlineType(mvutDashDotted);
  Style.SetUnderlineColor(clGreen);
  Style.SetHoverUnderlineColor(clBlue);
  Style.SetNextStyleNo(3);
  Style.SetUnicode(true);
  Style.SetBaseStyleNo(1);
  Style.SetStandard(false);

  TMemIniFile Ini("");
  Style.SaveToINI(Ini, "Styles", "Font0%s");
  TFontInfo Back;
  // The last two arguments supply the jump flag and cursor when the ini text has none. Here the
  // stored values, true and 7, must win over them.
  Back.LoadFromINI(Ini, "Styles", "Font0%s", false, 101);
  TFontInfo Expected;
  Expected.Assign(&Style);
  // The ini format does not keep mvprStickToTop, so the expected style is a copy of the original
  // without it.
  Expected.SetProtection({mvprModifyProtect, mvprSticking2});
  EXPECT_TRUE(Back.SameAs(Expected, false, false));
  EXPECT_EQ(Back.StyleName(), "Quote");
  EXPECT_EQ(Back.BaseStyleNo(), 1);
  EXPECT_FALSE(Back.Standard());
}

TEST(TextStyleIni, DefaultsAreNotWrittenAndKeysKeepTheirOrder) {
  TFontInfo Style;
  Style.SetStyle({fsBold});
  TMemIniFile Ini("");
  Style.SaveToINI(Ini, "S", "%s");
  // Name, face and jump flag are written even at their defaults; of the remaining properties only
  // the changed one, bold, appears. The whole text is compared, so the key order is fixed too.
  EXPECT_EQ(Ini.Contents(), "[S]\r\nStyleName=Font Style\r\nName=Arial\r\nJump=No\r\nBold=Yes\r\n");
}

TEST(TextStyleIni, MissingJumpTakesCallerDefaults) {
  TMemIniFile Ini("");
  // There is no Jump key, so the caller's values true and 55 apply. The SingleSymbols key is read
  // as two protection options, style protection and no automatic switching.
  Ini.SetContents("[S]\r\nName=Arial\r\nSingleSymbols=yes\r\n");
  TFontInfo Style;
  Style.LoadFromINI(Ini, "S", "%s", true, 55);
  EXPECT_TRUE(Style.Jump());
  EXPECT_EQ(Style.JumpCursor(), 55);
  EXPECT_TRUE(Style.Protection() == TMVProtectOptions({mvprStyleProtect, mvprDoNotAutoSwitch}));
}

TEST(IniHelpers, LongStringInPiecesOf500) {
  TMemIniFile Ini("");
  // The 1200 characters are split into pieces of 500, 500 and 200 under Key_0 to Key_2. Reading
  // joins them again.
  const std::string Value = std::string(500, 'a') + std::string(500, 'b') + std::string(200, 'c');
  WriteIniLongString(Ini, "S", "Key", Value);
  EXPECT_EQ(Ini.ReadString("S", "Key_0", ""), std::string(500, 'a'));
  EXPECT_EQ(Ini.ReadString("S", "Key_2", ""), std::string(200, 'c'));
  EXPECT_FALSE(Ini.ValueExists("S", "Key_3"));
  EXPECT_EQ(ReadIniLongString(Ini, "S", "Key"), Value);
  // An empty value has no pieces, so nothing is written and the section is not even created.
  WriteIniLongString(Ini, "T", "Key", "");
  EXPECT_FALSE(Ini.SectionExists("T"));
}

TEST(IniHelpers, FontText) {
  TFont Font;
  Font.SetName("Courier New");
  Font.SetHeight(-16);
  Font.SetStyle({fsBold, fsStrikeOut});
  Font.SetColor(clRed);
  Font.SetCharset(204);
  EXPECT_EQ(FontToText(Font), "Courier New,-16,BS,0,clRed,204");
  TFont Back;
  // Style letters are accepted in lower case and in any order, and the fields after the pitch may
  // be left out. The pitch is stored as a number, with 2 for fixed.
  TextToFont("Courier New,-16,sb,2", Back);
  EXPECT_TRUE(Back.Style() == TFontStyles({fsBold, fsStrikeOut}));
  EXPECT_EQ(Back.Pitch(), fpFixed);
  EXPECT_EQ(Back.Height(), -16);
  // The height must be a number, so a word in its place raises a conversion error.
  EXPECT_THROW(TextToFont("Arial,big", Back), EConvertError);
}

// --- Streaming -------------------------------------------------------------------------------
TEST(StyleStreaming, TextStylesRoundTripThroughComponentStream) {
  TMVStyle Sheet;
  Sheet.TextStyles().Items(3)->SetUnderlineType(mvutDouble);
  Sheet.TextStyles().Items(3)->SetProtection({mvprDeleteProtect});
  Sheet.ParaStyles().Items(1)->Tabs().Add()->SetPosition(120);
  Sheet.SetDefTabWidth(30);
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Sheet);
  // Writing leaves the position at the end of the stream, so it must be rewound before reading.
  Stream.SetPosition(0);
  TMVStyle Back;
  mvx::ReadComponent(Stream, Back);
  // The receiving sheet starts with six text styles of its own. A count of 6 after reading shows
  // that the streamed styles replace them instead of being added.
  ASSERT_EQ(Back.TextStyles().Count(), 6);
  for (int32_t I = 0; I < 6; ++I) {
    SCOPED_TRACE(I);
    EXPECT_TRUE(Back.TextStyles().Items(I)->SameAs(*Sheet.TextStyles().Items(I), false, false));
    EXPECT_EQ(Back.TextStyles().Items(I)->StyleName(), Sheet.TextStyles().Items(I)->StyleName());
  }
  ASSERT_EQ(Back.ParaStyles().Count(), 2);
  EXPECT_TRUE(Back.ParaStyles().Items(1)->SameAs(*Sheet.ParaStyles().Items(1), false, false));
  EXPECT_EQ(Back.DefTabWidth(), 30);
}

}  // namespace
