// The shared text, URL, colour and picture routines of the format readers and writers.
#include "engine/model/FormatSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace {

using namespace mvx;

TEST(FormatSupportText, TabsExpandInBothEncodings) {
  // Each TAB becomes a fixed number of spaces, not a jump to the next tab stop; a count of 0
  // removes the TAB.
  EXPECT_EQ(ExpandTabs("a\tb\t", 2), "a  b  ");
  EXPECT_EQ(ExpandTabs("\t", 0), "");
  // A TAB in the high byte of a character is not a TAB character; an odd last byte stays.
  const std::string Wide("a\0\t\0\0\t!", 7);
  // The 7 bytes are the units "a", TAB and 0x0900, then a lone "!". Only the TAB unit grows, from
  // 2 bytes to two 2-byte spaces, which gives 9. The explicit lengths are needed because the
  // literals hold NUL bytes.
  EXPECT_EQ(ExpandTabsW(Wide, 2), std::string("a\0 \0 \0\0\t!", 9));
}

TEST(FormatSupportText, FindCharInBufferLooksOnlyWithinLength) {
  const char Buffer[] = "abcabc";
  // Positions count from 1, so the first "c" of "abcabc" is at 3 and 0 can mean "not found".
  EXPECT_EQ(FindCharInBuffer(Buffer, 'c', 6), 3);
  EXPECT_EQ(FindCharInBuffer(Buffer, 'c', 2), 0);
  EXPECT_EQ(FindCharInBuffer(Buffer, 'a', 0), 0);
  EXPECT_EQ(FindCharInBuffer(nullptr, 'a', 4), 0);
}

TEST(FormatSupportText, ReplacingLeftToRightAndByRescanning) {
  struct Case {
    const char* Text;
    const char* Find;
    const char* Replace;
    const char* LeftToRight;
    const char* Rescan;
  };
  const Case Cases[] = {
      {"aaa", "a", "b", "bbb", "bbb"},
      // A replacement that makes a new occurrence with what follows: rescanning finds it.
      {"xaab", "ab", "b", "xab", "xb"},
      // A replacement containing the searched text is left alone by the rescan (it never ends).
      {"ab", "a", "aa", "aab", "ab"},
      {"ab", "", "x", "ab", "ab"},
  };
  for (const Case& C : Cases) {
    std::string LeftToRight = C.Text, Rescan = C.Text;
    ReplaceAll(LeftToRight, C.Find, C.Replace);
    // For "xaab" the first replacement leaves "xab". ReplaceAll goes on behind the inserted "b"
    // and stops there, while the rescan finds the new "ab" and ends with "xb".
    ReplaceAllRescan(Rescan, C.Find, C.Replace);
    EXPECT_EQ(LeftToRight, C.LeftToRight) << C.Text;
    EXPECT_EQ(Rescan, C.Rescan) << C.Text;
  }
}

TEST(FormatSupportText, PCharsCopyAndCompare) {
  char Text[] = "abc";
  // Compares addresses: without the copy flag the caller gets its own pointer back and owns
  // nothing new.
  EXPECT_EQ(DupPCharIf(Text, false), Text);
  EXPECT_EQ(DupPCharIf(nullptr, true), nullptr);
  // A copy belongs to the caller and is released as an array, hence the char[] form.
  std::unique_ptr<char[]> Copy(DupPCharIf(Text, true));
  EXPECT_NE(Copy.get(), Text);
  EXPECT_STREQ(Copy.get(), "abc");
  // The last argument chooses between comparing the pointers (false) and the characters (true).
  EXPECT_FALSE(SamePChars(Copy.get(), Text, false));
  EXPECT_TRUE(SamePChars(Copy.get(), Text, true));
  EXPECT_TRUE(SamePChars(nullptr, nullptr, true));
  EXPECT_FALSE(SamePChars(nullptr, Text, true));
}

TEST(FormatSupportText, ExportHintsByKind) {
  EXPECT_EQ(MakeExportHint(mvehHTML, "say \"hi\""), "title=\"say 'hi'\"");
  // Backslash and braces have a meaning in RTF and become underscores, the double quote would end
  // the field argument and becomes an apostrophe, and the byte E9 is written as a hex escape.
  EXPECT_EQ(MakeExportHint(mvehRTF, "a\\b{c}\"\xe9"), "\\o \"a_b_c_'\\'E9\"");
  EXPECT_EQ(MakeExportHint(0, "a\"b"), "a\"b");
  // An empty hint gives no attribute at all, not an empty title.
  EXPECT_EQ(MakeExportHint(mvehHTML, ""), "");
}

TEST(FormatSupportText, URLEscapesDecode) {
  struct Case {
    const char* Text;
    bool KeepLineBreaks;
    const char* Decoded;
  };
  // Escaped line breaks stay escaped unless the flag is set. An incomplete or non-hex escape is
  // copied as it stands, and decoding goes on after it.
  const Case Cases[] = {
      {"a%20b%2fc", false, "a b/c"},
      {"%0D%0a", false, "%0D%0a"},
      {"%0D%0a", true, "\r\n"},
      {"100%", false, "100%"},
      {"%4", false, "%4"},
      {"%zz%41", false, "%zzA"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(DecodeURLEscapes(C.Text, C.KeepLineBreaks), C.Decoded) << C.Text;
}

TEST(FormatSupportURL, URLsAndEmailAddresses) {
  EXPECT_FALSE(IsURLText("www."));
  EXPECT_TRUE(IsURLText("www.x"));
  EXPECT_TRUE(IsURLText("HTTPS://a"));
  EXPECT_TRUE(IsURLText("mailto:a@b"));
  EXPECT_FALSE(IsURLText("http:/a"));
  EXPECT_TRUE(IsEmailAddress("a@b.c"));
  // The dot has to come after the @; one before it does not count.
  EXPECT_FALSE(IsEmailAddress("a.b@c"));
  EXPECT_FALSE(IsEmailAddress("a.b.c"));
}

TEST(FormatSupportColors, BackColorsInEachMode) {
  const TColor Red = 0x0000FF;
  EXPECT_EQ(ApplyColorModeToBackColor(Red, mvcmColor), Red);
  EXPECT_EQ(ApplyColorModeToBackColor(clWindow, mvcmPrinterColor), TColor(0xFFFFFF));
  EXPECT_EQ(ApplyColorModeToBackColor(Red, mvcmGrayScale), ColorToGray(Red));
  EXPECT_EQ(ApplyColorModeToBackColor(Red, mvcmBlackAndWhite), clWhite);
  EXPECT_EQ(ApplyColorModeToBackColor(clBlack, mvcmBlackOnWhite), clWhite);
  // clNone means no background, so it must not turn into white as black does.
  EXPECT_EQ(ApplyColorModeToBackColor(clNone, mvcmBlackOnWhite), clNone);
  EXPECT_EQ(GetSign(-5), -1);
  EXPECT_EQ(GetSign(0), 0);
  EXPECT_EQ(GetSign(7), 1);
}

TEST(FormatSupportPictures, BitmapDrawnUnstretchedOthersOnlyStretched) {
  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(8, 8);
  Target.Canvas().Brush().SetColor(clWhite);
  Target.Canvas().FillRect(TRect{0, 0, 8, 8});
  TBitmap Red;
  Red.SetPixelFormat(pf24bit);
  Red.SetSize(2, 2);
  Red.Canvas().Brush().SetColor(clRed);
  Red.Canvas().FillRect(TRect{0, 0, 2, 2});
  // Drawn at its own 2x2 size from (1,1), the bitmap covers pixels 1 and 2 each way, so (3,3)
  // stays white.
  DrawGraphicAt(Target.Canvas(), 1, 1, -1, -1, nullptr, Red, false);
  EXPECT_EQ(Target.Pixel(1, 1), clRed);
  EXPECT_EQ(Target.Pixel(2, 2), clRed);
  EXPECT_EQ(Target.Pixel(3, 3), clWhite);
  // Twice the device resolution doubles the box.
  TMVDeviceResolution Double;
  Double.DevicePixelsPerInchX = Double.DevicePixelsPerInchY = 192;
  DrawGraphicAt(Target.Canvas(), 4, 4, 2, 2, &Double, Red, true);
  // The 2x2 box grows to 4x4 and covers 4 to 7. The position is not scaled, or the box would start
  // at (8,8), outside the target.
  EXPECT_EQ(Target.Pixel(7, 7), clRed);
}

TEST(FormatSupportPictures, PalettesGoToPaletteBitmapsAndJPEGsTurnToEightBits) {
  TBitmap Indexed;
  Indexed.SetPixelFormat(pf8bit);
  Indexed.SetSize(2, 2);
  SetGraphicPalette(&Indexed, {clRed, clBlue});
  // Guards the index below; the bitmap may hold more entries than were given.
  ASSERT_GE(Indexed.PaletteColors().size(), 2u);
  EXPECT_EQ(Indexed.PaletteColors()[1], clBlue);
  TJPEGImage Jpeg;
  SetGraphicPalette(&Jpeg, {clRed});
  EXPECT_EQ(Jpeg.PixelFormat(), jf8Bit);
  // A null graphic is accepted and ignored.
  SetGraphicPalette(nullptr, {clRed});
}

TEST(FormatSupportPictures, AfterImportHookIsCalledOnlyWhenSet) {
  TBitmap Picture;
  int32_t Calls = 0;
  AfterImportGraphic(Picture);
  SetAfterImportGraphicHook([&](TGraphic&) { ++Calls; });
  AfterImportGraphic(Picture);
  // The hook outlives this test and captures Calls by reference, so it must be cleared before
  // Calls goes out of scope.
  SetAfterImportGraphicHook(nullptr);
  AfterImportGraphic(Picture);
  EXPECT_EQ(Calls, 1);
}

}  // namespace
