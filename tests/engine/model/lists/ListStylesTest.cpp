/*
 * Checks list styles and their levels as a style sheet keeps them: defaults, comparison, identity
 * numbers, storage, HTML output and merging. Most tests build a style with AddLevel, put it
 * through one operation and compare the outcome with SameAs or with the exact text written. A
 * style's identity, its ListId, is handled apart from its content, and several tests depend on
 * that difference. Whatever is saved is loaded into a fresh object, so nothing can be left over
 * from the source.
 */
#include "engine/model/ListStyles.h"
#include "engine/model/MVList.h"

#include <gtest/gtest.h>

#include "platform/ComponentStream.h"
#include "platform/IniFile.h"
#include "platform/Random.h"
#include "platform/Stream.h"

namespace {

// Levels are appended, so the first call for a style makes level 0. The default pattern shows the
// counter of level 0 followed by a dot.
TMVListLevel& AddLevel(TMVListInfo& Style, TMVListType Type, const std::string& Format = "%0:s.") {
  TMVListLevel& Level = *Style.Levels().Add();
  Level.SetListType(Type);
  Level.SetFormatString(Format);
  return Level;
}

std::string StreamText(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

}  // namespace

TEST(ListLevel, NewLevelHasTheDocumentedDefaults) {
  TMVListLevel Level;
  EXPECT_EQ(Level.ListType(), mvlstBullet);
  EXPECT_EQ(Level.FormatString(), "\xB7");
  EXPECT_EQ(Level.FirstIndent(), 10);
  EXPECT_EQ(Level.StartFrom(), 1);
  EXPECT_TRUE(Level.Options() == (TMVListLevelOptions{mvloContinuous, mvloLevelReset}));
  EXPECT_EQ(Level.PictureOrNull(), nullptr);
  EXPECT_EQ(Level.FontOrNull(), nullptr);
  // The last of the three figures is the first indent, 10, which is the one indent that does not
  // start at 0.
  EXPECT_EQ(Level.GetDisplayName(), "bullet 0/0/10");
}

// Two levels that differ in the start value alone are equal while they are bullets and differ once
// both are decimal.
TEST(ListLevel, StartFromCountsOnlyForNumberedLevels) {
  TMVListLevel A, B;
  B.SetStartFrom(5);
  EXPECT_TRUE(A.SameAs(B));
  A.SetListType(mvlstDecimal);
  B.SetListType(mvlstDecimal);
  EXPECT_FALSE(A.SameAs(B));
}

TEST(ListLevel, MissingFontEqualsDefaultMarkerFont) {
  TMVListLevel A, B;
  // The call itself is the step under test: it creates the font, which a new level does not have.
  // Comparison goes by value, so a missing font equals one with the default settings, and the font
  // name is compared without regard to case.
  B.Font();  // Arial 8, clWindowText, default character set
  EXPECT_TRUE(A.SameAs(B));
  B.Font().SetName("ARIAL");
  EXPECT_TRUE(A.SameAs(B));
  B.Font().SetSize(9);
  EXPECT_FALSE(A.SameAs(B));
}

// The two styles have different identities and equal levels. Similarity still gives the full 6400
// and SameAs accepts them with both flags set, but SameAsForMerge refuses, because merging must
// not join two separate lists.
TEST(ListInfo, SimilarityOfStylesDifferingOnlyInIdentity) {
  TMVListInfo A, B;
  A.SetListId(1);
  B.SetListId(2);
  AddLevel(A, mvlstDecimal);
  AddLevel(B, mvlstDecimal);
  EXPECT_EQ(A.Similarity(B), 6400);
  EXPECT_TRUE(A.SameAs(B, true, true));
  EXPECT_FALSE(A.SameAsForMerge(B, TMVIntegerList()));
  // A level more on one side costs 100.
  AddLevel(B, mvlstBullet);
  EXPECT_EQ(A.Similarity(B), 6300);
}

TEST(ListInfo, IdentityIsDrawnOnceAndCopiedOnlyWhenAllowed) {
  // A seeded source, installed for the length of the test, makes the drawn identity the same on
  // every run.
  mvx::TLinearRandomSource Source(7);
  mvx::TScopedRandomSource Scope(Source);
  TMVListInfos Infos;
  TMVListInfo* A = Infos.Add();
  // GetListId draws a number when there is none yet and then keeps it, whereas ListId just reads
  // the field. The 0 expected after the first Assign therefore means that B has no identity, and
  // reading it that way does not create one.
  const int32_t Id = A->GetListId();
  EXPECT_GT(Id, 0);
  EXPECT_LT(Id, 2147483647);
  EXPECT_EQ(A->GetListId(), Id);
  TMVListInfo* B = Infos.Add();
  B->Assign(A);
  EXPECT_EQ(B->ListId(), 0);
  Infos.AllowAssignListId = true;
  B->Assign(A);
  EXPECT_EQ(B->ListId(), Id);
}

// Without permission to add, a missing style gives -1 and the collection stays as it was. With
// permission it is appended as a non-standard style, and asking again finds the same index instead
// of adding a second one.
TEST(ListInfos, FindOrAdd) {
  TMVListInfos Infos;
  TMVListInfo Style;
  AddLevel(Style, mvlstDecimal);
  EXPECT_EQ(Infos.FindOrAddStyle(Style, false), -1);
  EXPECT_EQ(Infos.FindOrAddStyle(Style, true), 0);
  EXPECT_FALSE(Infos.GetItem(0)->Standard());
  EXPECT_EQ(Infos.FindOrAddStyle(Style, true), 0);

  Infos.GetItem(0)->SetStyleName("Mine");
  // The search goes by levels, so "Other" does not matter when a match exists and "Mine" is kept.
  // The name is used when a style has to be added, as for "Bullets" below.
  EXPECT_EQ(Infos.FindOrAddByLevels(Style.Levels(), "Other", true), 0);
  EXPECT_EQ(Infos.GetItem(0)->StyleName(), "Mine");
  TMVListInfo Bullets;
  AddLevel(Bullets, mvlstBullet);
  EXPECT_EQ(Infos.FindOrAddByLevels(Bullets.Levels(), "Bullets", false), -1);
  EXPECT_EQ(Infos.FindOrAddByLevels(Bullets.Levels(), "Bullets", true), 1);
  EXPECT_TRUE(Infos.GetItem(1)->OneLevelPreview());
  EXPECT_EQ(Infos.GetItem(1)->StyleName(), "Bullets");
}

// Every level writes its own keys with the level number at the end, as in LvlFirstIndent2 for the
// third level.
TEST(ListInfo, IniKeysAndRoundTrip) {
  TMemIniFile Ini("");
  TMVListInfo Style;
  TMVListLevel& L0 = AddLevel(Style, mvlstDecimal);
  L0.SetFirstIndent(24);
  TMVListLevel& L1 = AddLevel(Style, mvlstUnicodeBullet);
  L1.SetFormatStringW(u"\x2022");
  L1.SetOptions(TMVListLevelOptions{mvloContinuous});
  L1.SetFirstIndent(33);
  TMVListLevel& L2 = AddLevel(Style, mvlstLowerRoman);
  L2.SetFirstIndent(42);
  Style.SaveToINI(Ini, "S", "%s");
  // The identity was never asked for: no "ListId" key.
  EXPECT_EQ(Ini.ReadString("S", "ListId", "none"), "none");
  EXPECT_EQ(Ini.ReadString("S", "LvlFirstIndent2", ""), "42");
  EXPECT_EQ(Ini.ReadString("S", "LvlListType0", ""), "3");
  // The character 2022 is written low byte first, as 22 20. The component stream below uses the
  // other order.
  EXPECT_EQ(Ini.ReadString("S", "LvlFormatStringW1", ""), "2220");
  EXPECT_EQ(Ini.ReadString("S", "LvlLevelReset1", ""), "No");

  TMVListInfo Back;
  Back.LoadFromINI(Ini, "S", "%s");
  ASSERT_EQ(Back.Levels().Count(), 3);
  EXPECT_TRUE(Back.Levels().SameAs(Style.Levels()));
}

// Texts go into the stream as hex digits. Wide characters have the high byte first: 25A0 and then
// "z" as 007A. The narrow "(%s)" becomes 28 25 73 29.
TEST(ListInfo, StreamsCodedProperties) {
  TMVListInfos Infos;
  TMVListInfo* Style = Infos.Add();
  Style->SetListId(12345);
  TMVListLevel& Level = AddLevel(*Style, mvlstUnicodeBullet, "(%s)");
  Level.SetFormatStringW(u"\x25A0z");
  AddLevel(*Style, mvlstBullet, "\xB7");
  TMemoryStream Stream;
  mvx::WriteCollection(Stream, Infos);
  const std::string Bytes = StreamText(Stream);
  EXPECT_NE(Bytes.find("LstID"), std::string::npos);
  EXPECT_NE(Bytes.find("25A0007A"), std::string::npos);
  EXPECT_NE(Bytes.find("28257329"), std::string::npos);  // "(%s)"
  // The default bullet text is not written.
  EXPECT_EQ(Bytes.find("B7"), std::string::npos);

  TMVListInfos Back;
  // Reading starts at the current position, which is at the end after writing.
  Stream.SetPosition(0);
  mvx::ReadCollection(Stream, Back);
  ASSERT_EQ(Back.Count(), 1);
  EXPECT_EQ(Back.GetItem(0)->ListId(), 12345);
  EXPECT_TRUE(Back.GetItem(0)->SameAs(*Style, true, false));
  EXPECT_EQ(Back.GetItem(0)->Levels().GetItem(0)->FormatString(), "(%s)");
}

// Decoding stops at the first bad pair and keeps what came before: "G2" ends the first text
// although "42" after it would be valid, and the single digit at the end of "414" is dropped.
TEST(ListLevel, CodedFormatStringDecodesUpToTheFault) {
  EXPECT_EQ(mvx::HexToBytes("41G242"), "A");
  EXPECT_EQ(mvx::HexToBytes("414"), "A");
}

// Nested tags take the margin relative to the outer level: 48 - 24 = 24 for the inner one. Its
// marker at 60 lies right of the text at 48, so it is placed inside with a text indent of 60 - 48
// = 12. The outer marker at 0 lies left of 24 and is placed outside.
TEST(ListLevel, HTMLTags) {
  TMVListInfo Style;
  TMVListLevel& L0 = AddLevel(Style, mvlstLowerRoman);
  L0.SetLeftIndent(24);
  L0.SetFirstIndent(12);
  TMVListLevel& L1 = AddLevel(Style, mvlstBullet);
  L1.SetLeftIndent(48);
  L1.SetMarkerIndent(60);
  TMemoryStream Stream;
  L0.WriteHTMLOpenTag(Stream, true);
  L1.WriteHTMLOpenTag(Stream, true);
  L1.WriteHTMLCloseTag(Stream);
  L0.WriteHTMLOpenTag(Stream, false);
  L0.WriteHTMLCloseTag(Stream);
  EXPECT_EQ(StreamText(Stream),
            "<ol type=\"i\" style=\"text-indent: 12px; margin-left: 24px; list-style-position: outside;\">\r\n"
            "<ul style=\"text-indent: 12px; margin-left: 24px; list-style-position: inside;\">\r\n"
            "</ul>\r\n"
            "<ol type=\"i\">\r\n"
            "</ol>\r\n");
  // Here the margin is not relative. The marker at 0 hangs 24 to the left of the text, so a
  // negative text indent is balanced by the padding.
  EXPECT_EQ(L0.GetHTMLIndentCSS(), "text-indent: -24px; padding-left: 24px; margin-left: 0px;");
  EXPECT_EQ(L1.GetHTMLIndentCSS(), "text-indent: 12px; margin-left: 48px;");
}

TEST(ListInfos, MergingKeepsListsOfOtherDocumentsApart) {
  TMVListInfos Sheet, Incoming;
  TMVListInfo* Existing = Sheet.Add();
  AddLevel(*Existing, mvlstDecimal);
  Existing->SetListId(100);
  // Two numbered lists alike in their levels, one of them the sheet's own list.
  for (int32_t Id : {100, 100, 300}) {
    TMVListInfo* S = Incoming.Add();
    AddLevel(*S, mvlstDecimal);
    S->SetListId(Id);
  }
  TMVIntegerList Map;
  // Map receives, for each incoming style, its index in the sheet, which the caller needs to
  // convert the list numbers of markers. An existing style can be matched once, so the second
  // style is added although its identity is also 100.
  Sheet.MergeWith(Incoming, mvmmReuseOrAdd, Map, nullptr);
  ASSERT_EQ(Map.Count(), 3);
  EXPECT_EQ(Map.GetItem(0), 0);
  EXPECT_EQ(Map.GetItem(1), 1);  // the existing style was taken by the first numbered list
  EXPECT_EQ(Map.GetItem(2), 2);
  EXPECT_EQ(Sheet.GetItem(1)->ListId(), 100);
  EXPECT_EQ(Sheet.GetItem(2)->ListId(), 300);
  EXPECT_FALSE(Sheet.GetItem(2)->Standard());
}
