/*
 * Checks where list markers are placed and how they are drawn and written as RTF, HTML and plain
 * text. The fixture holds the list styles, the marker list and the markers themselves. A test adds
 * levels first and then markers, because adding a marker numbers the whole list against those
 * styles. The output functions take a marker together with the styles and look up its level there;
 * a marker with list number -1 has no level and gives empty results. One test passes its RTF
 * through LibreOffice.
 */
#include "engine/model/ListMarkerDrawing.h"

#include <gtest/gtest.h>

#include "engine/model/MVList.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Text(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// One list style with the given levels and markers numbered in order.
class MarkerOutput : public ::testing::Test {
protected:
  // Creates list styles up to ListNo as needed and appends a level, so a second call with the same
  // ListNo defines the next deeper level. The returned level can be adjusted further.
  TMVListLevel& AddLevel(int32_t ListNo, TMVListType Type, const std::string& Format) {
    while (Lists.Count() <= ListNo)
      Lists.Add();
    TMVListLevel& Level = *Lists.GetItem(ListNo)->Levels().Add();
    Level.SetListType(Type);
    Level.SetFormatString(Format);
    return Level;
  }
  // Appends a marker and renumbers from every index, so counters are current as soon as it
  // returns. The levels it uses should exist by then.
  TMVMarkerItemInfo& Add(int32_t ListNo, int32_t Level, bool Reset = false, int32_t StartFrom = 0) {
    Owned.push_back(TMVMarkerItemInfo::CreateEx(nullptr, ListNo, Level, StartFrom, Reset));
    Markers.InsertAfter(Owned.back().get(), Markers.Count() ? Markers.Items(Markers.Count() - 1) : nullptr);
    for (int32_t I = 0; I < Markers.Count(); ++I)
      Markers.Renumber(I, Lists);
    return *Owned.back();
  }
  TMVListInfos Lists;
  TMVMarkerList Markers;
  std::vector<std::unique_ptr<TMVMarkerItemInfo>> Owned;
};

}  // namespace

TEST(MarkerBox, AlignmentGapAndDirection) {
  TMVListLevel V;
  V.SetLeftIndent(24);
  V.SetFirstIndent(10);
  // A marker 12 wide fits into the indents of 24 + 10, so the box fills the whole 34 up to the
  // text.
  TMVMarkerBox Box = ArrangeMarkerBox(V, 12, 14, 3, false, false, nullptr);
  EXPECT_EQ(Box.Width, 34);
  EXPECT_EQ(Box.Offset, 0);
  // For right-to-left text the marker moves to the other end of the box: 34 - 12 = 22.
  Box = ArrangeMarkerBox(V, 12, 14, 3, false, true, nullptr);
  EXPECT_EQ(Box.Offset, 0);
  EXPECT_EQ(Box.Shift, 22);
  V.SetMarkerAlignment(mvmaRight);
  // A right-aligned marker ends where a left-aligned one would start. It hangs out by its full
  // width of 12, and the box grows to 34 + 12 = 46.
  Box = ArrangeMarkerBox(V, 12, 14, 3, false, false, nullptr);
  EXPECT_EQ(Box.Width, 46);
  EXPECT_EQ(Box.Offset, -12);
  EXPECT_EQ(Box.Overhang, -12);
  V.SetMarkerAlignment(mvmaCenter);
  V.SetLeftIndent(0);
  V.SetFirstIndent(0);
  // Half of the marker hangs out to the left. The odd pixel goes to that side, so 13 splits into 7
  // and 6.
  Box = ArrangeMarkerBox(V, 13, 14, 3, false, false, nullptr);
  EXPECT_EQ(Box.Width, 13);  // Before 7, After 6
  EXPECT_EQ(Box.Offset, -7);
  // The fifth argument leaves the overhanging part out of the width, so 6 of the 13 remain.
  EXPECT_EQ(ArrangeMarkerBox(V, 13, 14, 3, true, false, nullptr).Width, 6);
}

TEST(MarkerBox, GapScaledForTheDevice) {
  TMVListLevel V;
  V.SetLeftIndent(24);
  V.SetFirstIndent(10);
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = Printer.DevicePixelsPerInchY = 192;
  // Only the indents are scaled, 34 * 192 / 96 = 68; the marker's own sizes are passed in device
  // pixels already.
  EXPECT_EQ(ArrangeMarkerBox(V, 24, 28, 6, false, false, &Printer).Width, 68);
  EXPECT_EQ(ArrangeMarkerBox(V, 24, 28, 6, true, false, &Printer).Width, 68);
}

TEST_F(MarkerOutput, RTFListTextAndOverrides) {
  AddLevel(0, mvlstDecimal, "%0:s.").Font();
  Add(0, 0);
  TMVMarkerItemInfo& Restart = Add(0, 0, true, 5);
  AddLevel(1, mvlstBullet, "{\\}");
  TMVMarkerItemInfo& Bullet = Add(1, 0);

  TMVIntegerList Counts;
  for (int32_t I = 0; I < Markers.Count(); ++I)
    FillMarkerRTFTables(*Markers.Items(I), Lists, Counts);
  // The table counts restarts per list: one for list 0, and no entry for list 1, whose marker does
  // not restart.
  ASSERT_EQ(Counts.Count(), 1);
  EXPECT_EQ(Counts.GetItem(0), 1);

  TMVIntegerList Current, Running;
  // Lists 0 and 1 have the plain overrides 1 and 2. Running holds the last number used so far for
  // restarts and is raised before it is written, so the restarted marker gets \ls3.
  Current.Add(1);
  Current.Add(2);
  Running.Add(2);  // the writer numbers restarts after the plain overrides
  TMemoryStream A, B, C;
  SaveMarkerRTF(A, *Markers.Items(0), Lists, {}, "\\f0\\fs16", Current, Running, 15.0);
  SaveMarkerRTF(B, Restart, Lists, {}, "\\f0\\fs16", Current, Running, 15.0);
  SaveMarkerRTF(C, Bullet, Lists, {}, "\\f1", Current, Running, 15.0);
  EXPECT_EQ(Text(A), "{\\listtext\\pard\\plain\\f0\\fs16 1.\\tab}\\ls1\\ilvl0 ");
  EXPECT_EQ(Text(B), "{\\listtext\\pard\\plain\\f0\\fs16 5.\\tab}\\ls3\\ilvl0 ");
  EXPECT_EQ(Text(C), "{\\listtext\\pard\\plain\\f1 \\{\\\\\\}\\tab}\\ls2\\ilvl0 ");
  // Raised once, by the restarted marker; the two plain markers leave it alone.
  EXPECT_EQ(Running.GetItem(0), 3);
}

TEST_F(MarkerOutput, ListTextReadByLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  AddLevel(0, mvlstUpperRoman, "%0:s)");
  Add(0, 0);
  // As the second marker its own text is "II)", which differs from the "I)" a list-aware reader
  // works out for the only paragraph in the document. That difference shows which of the two was
  // used.
  TMVMarkerItemInfo& Second = Add(0, 0);
  TMVIntegerList Current, Running;
  Current.Add(1);
  TMemoryStream Rtf;
  // A handwritten list table for the \ls1 reference: \levelnfc1 selects upper-case Roman, and the
  // level text has length 2, the number's placeholder followed by a parenthesis.
  const std::string Head =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'02\\'00);}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
  const std::string Start = Head + "\\pard\\li720\\fi-360";
  Rtf.WriteBuffer(Start.data(), int64_t(Start.size()));
  SaveMarkerRTF(Rtf, Second, Lists, {}, "\\f0", Current, Running, 15.0);
  const std::string Tail = "Second item\\par}";
  Rtf.WriteBuffer(Tail.data(), int64_t(Tail.size()));

  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("list.rtf"), Text(Rtf));
  const auto Result = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
                                          "txt:Text", "--outdir", Dir.Path(), Dir.File("list.rtf")},
                                         {}, 180);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
  const std::string Out = mvx::test::ReadFileBytes(Dir.File("list.txt"));
  // A list-aware reader numbers the paragraph through the \ls reference and drops the
  // \listtext group, which is only there for readers without lists.
  EXPECT_NE(Out.find("I) Second item"), std::string::npos) << Out;
  EXPECT_EQ(Out.find("II)"), std::string::npos) << Out;
}

TEST_F(MarkerOutput, HTMLListTransitions) {
  AddLevel(0, mvlstDecimal, "%s.");
  AddLevel(0, mvlstBullet, "\xB7");
  AddLevel(1, mvlstUpperAlpha, "%s");
  TMVMarkerItemInfo& Outer = Add(0, 0);
  TMVMarkerItemInfo& Inner = Add(0, 1);
  TMVMarkerItemInfo& Other = Add(1, 0);
  TMemoryStream Html;
  WriteHTMLListTransition(Html, Outer, nullptr, false, Lists);
  WriteHTMLListTransition(Html, Inner, &Outer, false, Lists);
  // Leaving the nested list closes both of its levels, innermost first, before the other list is
  // opened.
  WriteHTMLListTransition(Html, Other, &Inner, false, Lists);
  // Going to level -1 closes what is still open, as at the end of a document.
  WriteHTMLLevelTags(Html, Other, Other.Level, false, Lists, -1);
  EXPECT_EQ(Text(Html),
            "<ol>\r\n\r\n"            // list 0 level 0 opened
            "<ul>\r\n\r\n"            // its level 1
            "</ul>\r\n</ol>\r\n\r\n"  // list 0 closed
            "<ol type=\"A\">\r\n\r\n"
            "</ol>\r\n\r\n");
}

TEST_F(MarkerOutput, HTMLListItemStyle) {
  TMVListLevel& L = AddLevel(0, mvlstPicture, "");
  L.SetLeftIndent(24);
  L.SetFirstIndent(12);
  TMVMarkerItemInfo& M = Add(0, 0);
  EXPECT_EQ(GetHTMLListItemStyle(M, Lists, "b'1.png", 10, 12),
            " style=\"list-style-image: url('b'1.png'); margin-left: 0\"");
  // The last argument is compared with the level's first indent of 12. A value of 0 differs, so
  // text-indent is written; 12 matches, and with nothing left to say the attribute is dropped.
  EXPECT_EQ(GetHTMLListItemStyle(M, Lists, "", 0, 0), " style=\"text-indent: 12px\"");
  EXPECT_EQ(GetHTMLListItemStyle(M, Lists, "", 0, 12), "");
}

TEST_F(MarkerOutput, MarkersAsHTMLText) {
  // The font name decides how the byte is read, whatever its case: 6C in Wingdings is a filled
  // circle, 9679 in decimal.
  AddLevel(0, mvlstBullet, "\x6C").Font().SetName("wingdings");
  AddLevel(1, mvlstUnicodeBullet, "").SetFormatStringW(u"\x25A0");
  AddLevel(2, mvlstDecimal, "<%s>");
  TMVMarkerItemInfo& Wing = Add(0, 0);
  TMVMarkerItemInfo& Uni = Add(1, 0);
  TMVMarkerItemInfo& Num = Add(2, 0);
  const TMVSaveOptions AsText{mvsoMarkersAsText};
  TMemoryStream None, Html;
  // Without mvsoMarkersAsText nothing is written, not even the font tags passed in.
  SaveMarkerHTML(None, Wing, Lists, {}, false, "", "", "<font>", "</font>");
  EXPECT_EQ(None.Size(), 0);
  SaveMarkerHTML(Html, Wing, Lists, AsText, false, "", "", "<font>", "</font>");
  SaveMarkerHTML(Html, Uni, Lists, AsText, false, "", "", "", "");
  // With CSS the text is wrapped in a span, and the angle brackets of the format are escaped.
  SaveMarkerHTML(Html, Num, Lists, AsText, true, "", "font-size: 8pt;", "", "");
  EXPECT_EQ(Text(Html),
            "<font>&#9679;</font>\r\n&#9632;\r\n<span style=\"font-size: 8pt; width: 10px;\">&lt;1&gt;</span>\r\n");
  EXPECT_EQ(WingdingsToUnicode(130), uint32_t('2'));
  EXPECT_EQ(WingdingsToUnicode(140), uint32_t('1'));
  EXPECT_EQ(WingdingsToUnicode(255), 0x25A1u);
  // A code with no counterpart falls back to the ordinary bullet.
  EXPECT_EQ(WingdingsToUnicode(1), 0x2022u);
}

// A UTF-8 page gets a text marker's characters in UTF-8, converted from its font's code page.
TEST_F(MarkerOutput, MarkerTextInAUTF8Page) {
  AddLevel(0, mvlstBullet, "\xB7").Font().SetName("Arial");
  TMVMarkerItemInfo& Bullet = Add(0, 0);
  TMemoryStream Html;
  SaveMarkerHTML(Html, Bullet, Lists, TMVSaveOptions{mvsoMarkersAsText, mvsoUTF8}, false, "", "", "", "");
  // Byte B7 is the middle dot U+00B7, which takes the two bytes C2 B7 in UTF-8.
  EXPECT_EQ(Text(Html), "\xC2\xB7\r\n");
}

TEST_F(MarkerOutput, PlainText) {
  AddLevel(0, mvlstBullet, "\xB7\xDE").Font().SetName("SYMBOL");
  AddLevel(1, mvlstPicture, "");
  AddLevel(2, mvlstUnicodeBullet, "").SetFormatStringW(u"\x25A0?");
  AddLevel(3, mvlstLowerRoman, "%s.");
  // Symbol characters are replaced by plain look-alikes, and one of them may need several
  // characters: B7 gives "*" and DE gives "=>".
  EXPECT_EQ(MarkerAsText(Add(0, 0), Lists, false), "*=> ");
  EXPECT_EQ(MarkerAsText(Add(1, 0), Lists, false), "* ");
  // The last argument selects UTF-16, low byte first. The length is given explicitly because the
  // text contains zero bytes.
  EXPECT_EQ(MarkerAsText(Add(1, 0), Lists, true), std::string("*\0 \0", 4));
  TMVMarkerItemInfo& Uni = Add(2, 0);
  EXPECT_EQ(MarkerAsText(Uni, Lists, false), "*? ");
  // The Unicode text keeps U+25A0 as the bytes A0 25, while the plain text above had to replace it
  // with an asterisk.
  EXPECT_EQ(MarkerAsText(Uni, Lists, true), std::string("\xA0\x25?\0 \0", 6));
  EXPECT_EQ(MarkerAsText(Add(3, 0), Lists, false), "i. ");
  // Without a list even the blank after the marker is left out.
  EXPECT_EQ(MarkerAsText(Add(-1, 0), Lists, false), "");
}

TEST_F(MarkerOutput, MeasuresTextOnACanvas) {
  TMVListLevel& L = AddLevel(0, mvlstDecimal, "%s.");
  L.SetLeftIndent(24);
  L.SetFirstIndent(10);
  TMVMarkerItemInfo& M = Add(0, 0);
  TBitmap Bitmap(50, 50, pf24bit);
  const int32_t TextWidth = [&] {
    // The font has to be set before measuring, so that the width is taken with the same font as in
    // MeasureMarker.
    SetMarkerFont(Bitmap.Canvas(), L, 0);
    return Bitmap.Canvas().TextWidth(std::string_view("1."));
  }();
  ASSERT_GT(TextWidth, 0);
  // Were the text wider than the indents, the box would not be exactly 24 + 10 = 34.
  ASSERT_LT(TextWidth, 34);
  const TMVMarkerBox Box = MeasureMarker(M, Lists, Bitmap.Canvas(), nullptr, false, false);
  EXPECT_EQ(Box.Width, 34);
  EXPECT_GT(Box.Height, 0);
  EXPECT_GT(Box.Descent, 0);
  L.SetMarkerAlignment(mvmaRight);
  EXPECT_EQ(MeasureMarker(M, Lists, Bitmap.Canvas(), nullptr, false, false).Offset, -TextWidth);
  EXPECT_EQ(MeasureMarker(Add(-1, 0), Lists, Bitmap.Canvas(), nullptr, false, false).Width, 0);
}

TEST_F(MarkerOutput, ImageCounterDrawsItsImageOrNothing) {
  TImageList Images(4, 4);
  auto AddImages = [&Images](int Count) {
    // Starts from an empty list, so a second call replaces the images instead of adding to them.
    Images.Clear();
    for (int I = 0; I < Count; ++I) {
      TBitmap Tile(4, 4, pf24bit);
      // Gives every image its own colour: image 7 gets 0x10 * 8 = 0x80, which identifies it in the
      // pixel check.
      Tile.Canvas().Brush().SetColor(TColor(0x10 * (I + 1)));
      Tile.Canvas().FillRect(TRect{0, 0, 4, 4});
      Images.Add(Tile, nullptr);
    }
  };
  TMVListLevel& L = AddLevel(0, mvlstImageListCounter, "");
  L.SetImageList(&Images);
  // The image follows the counter: 5 + 3 - 1 = 7 for the third marker.
  L.SetImageIndex(5);
  Add(0, 0);
  Add(0, 0);
  TMVMarkerItemInfo& Third = Add(0, 0);
  ASSERT_EQ(Third.Counter, 3);
  TBitmap Target(10, 10, pf24bit);
  const auto Clear = [&Target] {
    Target.Canvas().Brush().SetColor(clWhite);
    Target.Canvas().FillRect(TRect{0, 0, 10, 10});
  };
  AddImages(8);
  Clear();
  DrawMarker(Third, Lists, Target.Canvas(), 2, 2, 1);
  EXPECT_EQ(Target.Pixel(4, 3), TColor(0x80));  // image 7, drawn at x 2 + 1
  // The image covers columns 3 to 6, so column 2 must still be background.
  EXPECT_EQ(Target.Pixel(2, 3), clWhite);
  // With seven images the last index is 6, so image 7 does not exist and nothing may be drawn.
  AddImages(7);
  Clear();
  DrawMarker(Third, Lists, Target.Canvas(), 2, 2, 0);
  EXPECT_EQ(Target.Pixel(3, 3), clWhite);
  TMVMarkerBox Box = MeasureMarker(Third, Lists, Target.Canvas(), nullptr, false, false);
  // The height comes from the list's image size, so the line keeps its room even when the image is
  // absent.
  EXPECT_EQ(Box.Height, 4);
  TMVDeviceResolution Printer;
  Printer.DevicePixelsPerInchX = Printer.DevicePixelsPerInchY = 192;
  EXPECT_EQ(MeasureMarker(Third, Lists, Target.Canvas(), &Printer, false, false).Height, 8);
}
