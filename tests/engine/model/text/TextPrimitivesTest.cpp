/*
 * Checks the text primitives by feeding them short literals and comparing the result with
 * hand-worked values or with ICU. Two-byte text travels as a byte string made by Raw, and the
 * mvioUnicode option tells the item functions to count two bytes as one character. The measuring
 * and caret tests share a fixture whose canvas font gives each character 6 pixels, so expected
 * widths are multiples of 6. Two helpers use ICU as an independent reference, one for code pages
 * and one for visual order. Tests that change shared settings put them back, because later tests
 * in the same process depend on them.
 */
#include "engine/model/TextPrimitives.h"

#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/ucnv.h>

#include <QImage>
#include <algorithm>
#include <memory>

#include "TextTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "platform/CodePage.h"
#include "platform/ComponentStream.h"
#include "platform/ObjectText.h"
#include "platform/Stream.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/TestSupport.h"

using mvx::texttest::Raw;

namespace {

// --- Item text -------------------------------------------------------------------------------
TEST(ItemText, UnicodeCharactersAreTwoBytes) {
  // Three characters stored in six bytes, so the same string is 3 long with the Unicode option and
  // 6 without it.
  const std::string Text = Raw(u"abc");
  EXPECT_EQ(ItemTextLength(Text, mvioUnicode), 3);
  EXPECT_EQ(ItemTextLength(Text, 0), 6);
  std::string Part;
  // Positions count from 1: start 2, count 1 takes bytes 3 and 4, the "b".
  ItemTextCopy(Text, 2, 1, mvioUnicode, Part);
  EXPECT_EQ(Part, Raw(u"b"));
  std::string Deleted = Text;
  ItemTextDelete(Deleted, 3, 1, mvioUnicode);
  EXPECT_EQ(Deleted, Raw(u"ab"));
  std::string Inserted = Text;
  // The new text goes in front of the character at the given position, here between "a" and "b".
  ItemTextInsert(Raw(u"XY"), Inserted, 2, mvioUnicode);
  EXPECT_EQ(Inserted, Raw(u"aXYbc"));
  // Only the Unicode bit of the option byte counts.
  ItemTextCopy(Text, 2, 1, mvioUnicode | 1, Part);
  EXPECT_EQ(Part, Raw(u"b"));
}

TEST(ItemText, PositionsOutsideTheTextAreClipped) {
  // Filled beforehand so that a call leaving its output untouched would be noticed.
  std::string Part = "unchanged";
  ItemTextCopy("abc", 3, 10, 0, Part);
  EXPECT_EQ(Part, "c");
  // A start past the end must still overwrite Part, which holds "c" from the call before.
  ItemTextCopy("abc", 5, 1, 0, Part);
  EXPECT_EQ(Part, "");
  ItemTextCopy("abc", 0, 2, 0, Part);  // character 0 does not exist: only character 1 is taken
  EXPECT_EQ(Part, "a");
  std::string Text = "abc";
  // The count is cut to what is left: from position 2 only two of the 100 characters exist.
  ItemTextDelete(Text, 2, 100, 0);
  EXPECT_EQ(Text, "a");
  // An insert position beyond the end appends.
  ItemTextInsert("Z", Text, 99, 0);
  EXPECT_EQ(Text, "aZ");
  // A trailing odd byte of Unicode text is not a character.
  std::string Odd = Raw(u"ab") + "x";
  // Five bytes hold two whole characters, so asking for two from position 2 yields only the "b"
  // and not the stray byte.
  ItemTextCopy(Odd, 2, 2, mvioUnicode, Part);
  EXPECT_EQ(Part, Raw(u"b"));
}

TEST(ItemText, SpaceTestReadsBothBytes) {
  EXPECT_TRUE(ItemTextIsSpaceAt(Raw(u"a b"), 2, mvioUnicode));
  EXPECT_FALSE(ItemTextIsSpaceAt(Raw(u"a\u2020b"), 2, mvioUnicode));  // low byte 0x20
  EXPECT_TRUE(ItemTextIsSpaceAt("a b", 2, 0));
  // Position 4 is just past a three-character text and position 0 lies before it; both answer
  // false instead of reading outside the string.
  EXPECT_FALSE(ItemTextIsSpaceAt("a b", 4, 0));
  EXPECT_FALSE(ItemTextIsSpaceAt("a b", 0, 0));
}

// --- Conversions against ICU -----------------------------------------------------------------
// What ICU makes of Bytes in the named converter; an empty result when it finds a byte it has
// no character for (substitution), so that only defined characters are compared.
std::u16string IcuToUnicode(const char* Converter, const std::string& Bytes) {
  // ICU functions return at once when handed a failure code, so this has to start as success; it
  // also carries a failure from one call to the check further down.
  UErrorCode Error = U_ZERO_ERROR;
  UConverter* Conv = ucnv_open(Converter, &Error);
  // The placeholder is not empty on purpose: callers skip empty results, so a missing converter
  // makes the comparison fail instead of passing unnoticed.
  if (U_FAILURE(Error))
    return u"<no converter>";
  // By default ICU puts a substitute character in place of a byte it cannot map. Stopping turns
  // that into an error, which the check below returns as an empty string.
  ucnv_setToUCallBack(Conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Error);
  std::u16string Out(Bytes.size() * 2 + 2, u'\0');
  const int32_t Length = ucnv_toUChars(Conv, Out.data(), int32_t(Out.size()), Bytes.data(), int32_t(Bytes.size()), &Error);
  // Closed before the error is examined, so the early return does not leak the converter.
  ucnv_close(Conv);
  if (U_FAILURE(Error))
    return {};
  // The buffer was sized generously; without the cut its trailing zeros would take part in
  // comparisons.
  Out.resize(size_t(Length));
  return Out;
}

TEST(Conversion, SingleByteCharsetsAgreeWithIcu) {
  const struct {
    uint8_t Charset;
    const char* Converter;
  } Cases[] = {
      {EASTEUROPE_CHARSET, "windows-1250"}, {RUSSIAN_CHARSET, "windows-1251"}, {ANSI_CHARSET, "windows-1252"},
      {GREEK_CHARSET, "windows-1253"},      {TURKISH_CHARSET, "windows-1254"}, {HEBREW_CHARSET, "windows-1255"},
      {ARABIC_CHARSET, "windows-1256"},     {BALTIC_CHARSET, "windows-1257"},  {VIETNAMESE_CHARSET, "windows-1258"},
      {THAI_CHARSET, "windows-874"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Converter);
    const uint32_t CodePage = CharsetToCodePage(C.Charset);
    int Compared = 0;
    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
    // end. Control characters below 0x20 are left out.
    for (int B = 0x20; B <= 0xFF; ++B) {
      const std::string Byte(1, char(B));
      const std::u16string Expected = IcuToUnicode(C.Converter, Byte);
      if (Expected.empty())
        continue;
      ++Compared;
      SCOPED_TRACE(B);
      const std::string Unicode = AnsiToRawUnicode(CodePage, Byte);
      // Bytes a page leaves undefined read as private-use characters, as the platform's
      // conversion gives them; ICU's tables fill some of those holes otherwise.
      const char16_t Unit = char16_t(uint8_t(Unicode[0]) | uint8_t(Unicode[1]) << 8);
      // Skipped after Compared was raised, so these bytes still count towards the minimum below.
      if (Unit >= 0xE000 && Unit <= 0xF8FF)
        continue;
      EXPECT_EQ(Unicode, Raw(Expected));
      // The way back is checked for the same byte, so a page must agree in both directions.
      EXPECT_EQ(RawUnicodeToAnsi(CodePage, Unicode), Byte);
    }
    // 224 bytes are tried for each page. The minimum keeps the test from passing when ICU rejects
    // nearly all of them and hardly anything was compared.
    EXPECT_GT(Compared, 200);
  }
}

TEST(Conversion, DoubleByteCharsetsAgreeWithIcu) {
  const struct {
    uint8_t Charset;
    const char* Converter;
    std::u16string Text;
  } Cases[] = {
      {SHIFTJIS_CHARSET, "windows-932", u"\u65E5\u672C\u8A9E\u3067\u3059 abc"},
      {GB2312_CHARSET, "windows-936", u"\u4E2D\u6587\u6587\u672C"},
      {HANGEUL_CHARSET, "windows-949", u"\uD55C\uAD6D\uC5B4"},
      {CHINESEBIG5_CHARSET, "windows-950", u"\u7E41\u9AD4\u4E2D\u6587"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Converter);
    const uint32_t CodePage = CharsetToCodePage(C.Charset);
    // The encoder's bytes are decoded by ICU first and by the engine second. A round trip through
    // the engine alone would hide an error made alike in both directions.
    const AnsiString Bytes = RawUnicodeToAnsi(CodePage, Raw(C.Text));
    EXPECT_EQ(IcuToUnicode(C.Converter, Bytes), C.Text);
    EXPECT_EQ(AnsiToRawUnicode(CodePage, Bytes), Raw(C.Text));
  }
}

// The measure is the round trip: text passes only if the bytes read back as the same code units.
// The two empty texts show that the page itself is tested as well, since 1252 accepts
// nothing-to-convert and 12345 refuses it.
TEST(Conversion, CanConvertToCodePageOnlyWithoutLoss) {
  const struct {
    uint32_t CodePage;
    std::u16string Text;
    bool Expected;
  } Cases[] = {
      {1252, u"", true},
      {1252, u"abc \u00E9\u20AC", true},
      {1252, u"a\u0416", false},            // Cyrillic is not in the Western page
      {1251, u"\u0416\u0436", true},
      {1252, u"\U0001F600", false},         // outside every single-byte page
      {1252, u"e\u0301", false},            // composed to one byte, so it does not read back the same
      {1252, u"?", true},                    // the default character itself is kept
      {932, u"\u65E5\u672C", true},
      {932, u"\u0416\u00E9", false},
      {65001, u"\u0416\U0001F600", true},
      {12345, u"abc", false},                // a page that cannot be converted
      {12345, u"", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(CanConvertToCodePage(C.CodePage, Raw(C.Text)), C.Expected)
        << C.CodePage << " " << mvx::WideToUtf8(C.Text);
}

TEST(Conversion, FallbacksAndOddLengths) {
  EXPECT_EQ(AnsiToRawUnicode(1251, ""), "");
  // A code page that cannot be converted is read in the system code page (1252 here).
  EXPECT_EQ(AnsiToRawUnicode(12345, "\xE9"), Raw(u"\u00E9"));
  // The way back uses the same fallback page, where U+00E9 is the byte E9.
  EXPECT_EQ(RawUnicodeToAnsi(12345, Raw(u"\u00E9")), "\xE9");
  // A character the page lacks becomes the default character, one per code unit.
  EXPECT_EQ(RawUnicodeToAnsi(1252, Raw(u"a\u0416\U0001F600")), "a???");
  // In page 1251 the bytes C0 and E1 are U+0410 and U+0431, which take two UTF-8 bytes each: D0 90
  // and D0 B1.
  EXPECT_EQ(AnsiToUTF8ByCodePage(1251, "\xC0\xE1"), "\xD0\x90\xD0\xB1");
  EXPECT_EQ(AnsiToUTF8ByCodePage(1251, ""), "");
  // Three bytes cannot be two-byte text, and each of these functions must refuse them. The unary
  // plus turns each lambda into a plain function pointer; without it the list would mix three
  // distinct types and not compile.
  for (auto Call : {+[] { RawUnicodeToAnsi(1252, "abc"); }, +[] { RawUnicodeToWideString("abc"); },
                    +[] { CanConvertToCodePage(1252, "abc"); }}) {
    // Caught by hand because the message is compared too. ADD_FAILURE is reached only when the
    // call returns normally.
    try {
      Call();
      ADD_FAILURE() << "no exception";
    } catch (const EMarrowViewError& E) {
      EXPECT_EQ(E.Message(), "Can't perform Unicode operation");
    }
  }
  EXPECT_EQ(RawUnicodeToWideString(Raw(u"h\u00E9")), u"h\u00E9");
  EXPECT_EQ(WideStringToRawUnicode(u"h\u00E9"), Raw(u"h\u00E9"));
  EXPECT_EQ(KeyboardAnsiToRawUnicode("A"), Raw(u"A"));
}

TEST(Conversion, CharsetTablesAndHexDigits) {
  EXPECT_EQ(CharsetToCodePage(SYMBOL_CHARSET), 0u);
  EXPECT_EQ(CharsetToCodePage(DEFAULT_CHARSET), 0u);
  EXPECT_EQ(CharsetToCodePage(OEM_CHARSET), 1u);
  EXPECT_EQ(CharsetToLanguageId(EASTEUROPE_CHARSET), 0);
  EXPECT_EQ(CharsetToLanguageId(RUSSIAN_CHARSET), 1049);
  EXPECT_EQ(CharsetToLanguageId(THAI_CHARSET), 1054);
  EXPECT_EQ(CharsetToLanguageId(77), 1024);
  // The language goes in the low ten bits and sublanguage 1 above them: 1 << 10 | 0x19 = 0x0419,
  // the same 1049 that the Russian charset gives above.
  EXPECT_EQ(LanguageToLocaleId(0x19), 0x0419);
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // Anything that is not a hex digit reads as 0, so the result alone cannot tell "g" from "0"; a
  // caller that cares must check the character first.
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(GetKeyboardCodePage(), 1252u);
  EXPECT_EQ(GetKeyboardLanguageId(), 0x0409);
}

// --- Byte-order marks and encoding detection -------------------------------------------------
TEST(ByteOrderMark, SkipsAndSwaps) {
  // The explicit length is needed because the literal contains a zero byte, at which the string
  // would otherwise end.
  const std::string Bytes("\xFE\xFF\x00\x41", 4);
  std::u16string Units(2, u'\0');
  // The raw bytes are laid over the units, so on a little-endian machine the first unit reads
  // 0xFFFE, the mark in the opposite byte order.
  std::copy(Bytes.begin(), Bytes.end(), reinterpret_cast<char*>(Units.data()));
  char16_t* P = Units.data();
  int32_t Count = 2;
  // Pointer and count are both changed by the call: it steps over the mark, lowers the count from
  // 2 to 1 and swaps the remaining unit in place, 0x4100 becoming 0x0041.
  HandleUnicodeBOM(P, Count);
  ASSERT_EQ(Count, 1);
  EXPECT_EQ(P, Units.data() + 1);
  EXPECT_EQ(P[0], u'A');

  // A mark in the machine's own order is skipped without swapping what follows.
  std::u16string Plain = u"\uFEFFxy";
  P = Plain.data();
  Count = 3;
  HandleUnicodeBOM(P, Count);
  EXPECT_EQ(std::u16string(P, size_t(Count)), u"xy");

  std::u16string NoMark = u"xy";
  P = NoMark.data();
  Count = 2;
  HandleUnicodeBOM(P, Count);
  EXPECT_EQ(P, NoMark.data());
  EXPECT_EQ(Count, 2);
  // With no units there is nothing to inspect for a mark, and the count must stay 0 rather than
  // drop below it.
  Count = 0;
  HandleUnicodeBOM(P, Count);
  EXPECT_EQ(Count, 0);
}

TEST(EncodingDetection, FilesWithAndWithoutMarks) {
  mvx::test::TempDir Dir;
  // An even length well beyond the sample, so neither the odd-size rule nor a zero placed after it
  // decides the answer.
  const std::string Ascii(1000, 'a');
  // Expected values as the cases show them: 0 for an odd size, 1 for UTF-16, 2 for an even size
  // with no zero found, 3 for empty; 4 below means the file could not be read. The last two rows
  // bracket the sample: a zero at offset 501 is seen, one at offset 1000 is not.
  const struct {
    const char* Name;
    std::string Bytes;
    int32_t Expected;
  } Cases[] = {
      {"empty", "", 3},
      {"odd", "abc", 0},
      {"two bytes with a zero", std::string("A\0", 2), 2},  // the first two bytes are not searched
      {"mark alone", "\xFF\xFE", 1},
      {"big-endian mark", "\xFE\xFF\x00\x41", 1},
      {"zero after the first two", std::string("ABC\0", 4), 1},
      {"UTF-16 without a mark", Raw(u"Hello"), 1},
      {"plain text", Ascii, 2},
      {"zero beyond the sample", Ascii + std::string("\0b", 2), 2},
      {"zero at the sample's end", Ascii.substr(0, 501) + std::string("\0", 1), 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Dir.File("f.txt");
    mvx::test::WriteFileBytes(Path, C.Bytes);
    EXPECT_EQ(DetectTextFileEncoding(Path), C.Expected);
    TMemoryStream Stream;
    if (!C.Bytes.empty())
      Stream.WriteBuffer(C.Bytes.data(), int64_t(C.Bytes.size()));
    // Writing leaves the position at the end; detection has to begin at the first byte.
    Stream.SetPosition(0);
    EXPECT_EQ(DetectTextFileEncoding(Stream), C.Expected);
  }
  EXPECT_EQ(DetectTextFileEncoding(Dir.File("missing.txt")), 4);
  EXPECT_EQ(DetectTextFileEncoding(Dir.Path()), 4);  // a folder cannot be read as a file
}

// --- Measuring with zero-width characters ----------------------------------------------------
class FixedFontCanvas : public testing::Test {
protected:
  void SetUp() override {
    Image = std::make_unique<QImage>(200, 40, QImage::Format_RGB32);
    Image->fill(Qt::white);
    Canvas = std::make_unique<TQtCanvas>(*Image);
    mvx::texttest::UseFixedFont(*Canvas);
  }
  // The canvas paints into the image, so the image is declared first: members are destroyed in
  // reverse order and the canvas goes before its target.
  std::unique_ptr<QImage> Image;
  std::unique_ptr<TQtCanvas> Canvas;
};

TEST_F(FixedFontCanvas, FontGivesZeroWidthCharactersAWidth) {
  // The premise of the tests below: the platform measures these characters like any other.
  EXPECT_EQ(Canvas->TextWidth(std::u16string_view(u"ab")), 12);
  // These three widths are what the measuring functions have to subtract for each such character.
  EXPECT_EQ(ZeroWidthSpaceWidth(*Canvas), 6);
  EXPECT_EQ(ZeroWidthJoinerWidth(*Canvas), 6);
  EXPECT_EQ(WordJoinerWidth(*Canvas), 6);
}

TEST_F(FixedFontCanvas, ZeroWidthCharactersAreTakenOutOfExtents) {
  const std::u16string Text = u"a\u200Bb\u200D\u2060c";
  TSize Size;
  // Six units of 6 pixels make 36 on the platform; taking out three zero-width ones leaves 18.
  GetWideTextExtent(*Canvas, Text.data(), int32_t(Text.size()), Size);
  EXPECT_EQ(Size.cx, 18);
  EXPECT_EQ(ItemTextWidth(Raw(Text), *Canvas, mvioUnicode), 18);
  EXPECT_EQ(ItemTextWidth("abc", *Canvas, 0), 18);

  // Extents are running totals, so a zero-width character repeats the value before it.
  const std::vector<int32_t> Expected = {6, 6, 12, 12, 12, 18};
  for (bool Wide : {true, false}) {
    SCOPED_TRACE(Wide ? "wide extent call" : "prefix measuring");
    // Both measuring paths must give identical results; the switch lasts for one turn of the loop.
    TScopedWideApi Api(Wide);
    std::vector<int32_t> Extents;
    int32_t Fit = -1;
    // A limit of -1 means no limit, so all six units fit.
    GetTextExtentExCore(*Canvas, Text.data(), int32_t(Text.size()), -1, Fit, &Extents, mvioUnicode, Size);
    EXPECT_EQ(Extents, Expected);
    EXPECT_EQ(Fit, 6);
    // The platform fits 2 characters in 13 pixels; without the zero-width widths 5 fit.
    GetTextExtentExCore(*Canvas, Text.data(), int32_t(Text.size()), 13, Fit, &Extents, mvioUnicode, Size);
    EXPECT_EQ(Fit, 5);
    // No extent array from the caller: a temporary one still corrects the fit.
    GetTextExtentExCore(*Canvas, Text.data(), int32_t(Text.size()), 13, Fit, nullptr, mvioUnicode, Size);
    EXPECT_EQ(Fit, 5);
    // With 11 pixels the totals 6, 6, 12 let two units fit: the "a" and the zero-width space after
    // it.
    ItemTextExtentEx(*Canvas, Raw(Text), 11, Fit, &Extents, mvioUnicode);
    EXPECT_EQ(Fit, 2);
  }
  int32_t Fit = -1;
  GetTextExtentExCore(*Canvas, Text.data(), 0, 100, Fit, nullptr, mvioUnicode, Size);
  EXPECT_EQ(Fit, 0);
  // Single-byte text is measured as the platform measures it.
  std::vector<int32_t> Extents;
  // The limit of 13 only affects Fit. The extents still cover all four characters, including the
  // two that do not fit.
  GetTextExtentExCore(*Canvas, "abcd", 4, 13, Fit, &Extents, 0, Size);
  EXPECT_EQ(Fit, 2);
  EXPECT_EQ(Extents, (std::vector<int32_t>{6, 12, 18, 24}));
}

// --- Right-to-left caret positions -----------------------------------------------------------
// The caret rule applied to ICU's own visual order: a right-to-left character puts the caret
// after it at its left edge, any other character one pixel past its right edge.
std::vector<int32_t> ExpectedCarets(const std::u16string& Text, int32_t Advance) {
  UErrorCode Error = U_ZERO_ERROR;
  UBiDi* Bidi = ubidi_open();
  ubidi_setPara(Bidi, Text.data(), int32_t(Text.size()), UBIDI_LTR, nullptr, &Error);
  std::vector<int32_t> Map(Text.size());
  // Map[K] is the visual slot, counted from the left, of logical character K.
  ubidi_getLogicalMap(Bidi, Map.data(), &Error);
  ubidi_close(Bidi);
  // One caret more than there are characters: entry 0 stands before the first, entry K + 1 after
  // character K.
  std::vector<int32_t> Result(Text.size() + 1);
  for (size_t K = 0; K < Text.size(); ++K) {
    const int32_t Left = Map[K] * Advance;
    // Only the Hebrew block counts as right-to-left, which is enough for the texts used here;
    // digits and spaces take the other rule.
    const bool RightToLeft = Text[K] >= 0x0590 && Text[K] <= 0x05FF;
    Result[K + 1] = RightToLeft ? Left : Left + Advance + 1;
    if (K == 0)
      Result[0] = RightToLeft ? Left + Advance : Left;
  }
  return Result;
}

TEST_F(FixedFontCanvas, RightToLeftCaretPositionsFollowIcuBidi) {
  const std::u16string Hebrew = u"\u05D0\u05D1\u05D2";
  std::vector<int32_t> Positions;
  // The three letters occupy slots 2, 1 and 0. The caret starts at the right edge, 12 + 6 = 18,
  // then moves to each letter's left edge: 12, 6, 0.
  ASSERT_TRUE(GetBiDiCaretPositions(*Canvas, Raw(Hebrew), Positions, mvioUnicode, 18));
  EXPECT_EQ(Positions, (std::vector<int32_t>{18, 12, 6, 0}));

  for (const std::u16string& Text : {std::u16string(u"ab \u05D0\u05D1 cd"), std::u16string(u"\u05D0\u05D1 12 xy"),
                                    std::u16string(u"x\u05D0\u05D1\u05D2y")}) {
    SCOPED_TRACE(std::string(Raw(Text).size(), '.'));
    ASSERT_TRUE(GetBiDiCaretPositions(*Canvas, Raw(Text), Positions, mvioUnicode, int32_t(Text.size()) * 6));
    EXPECT_EQ(Positions, ExpectedCarets(Text, 6));
  }

  int32_t Left = 0, Right = 0;
  // The caret stands at 18 before the first character and at 6 after the second, so in
  // right-to-left text the left bound comes from the end of the range.
  ASSERT_TRUE(GetBiDiTextRangeX(*Canvas, Raw(Hebrew), 1, 2, mvioUnicode, 18, Left, Right));
  EXPECT_EQ(Left, 6);
  EXPECT_EQ(Right, 18);
  // A range reaching past the text is refused, not clipped as the item text functions do.
  EXPECT_FALSE(GetBiDiTextRangeX(*Canvas, Raw(Hebrew), 3, 5, mvioUnicode, 18, Left, Right));
}

TEST_F(FixedFontCanvas, CaretPositionsFallBackWhenWidthsDisagree) {
  const std::string Text = Raw(u"\u05D0\u05D1\u05D2");
  std::vector<int32_t> Positions;
  // The platform places the text 18 pixels wide; one pixel of difference either way is accepted,
  // two are not.
  EXPECT_TRUE(GetBiDiCaretPositions(*Canvas, Text, Positions, mvioUnicode, 19));
  EXPECT_TRUE(GetBiDiCaretPositions(*Canvas, Text, Positions, mvioUnicode, 17));
  EXPECT_FALSE(GetBiDiCaretPositions(*Canvas, Text, Positions, mvioUnicode, 20));
  // On refusal the array still gets length + 1 entries, each -1, so no stale positions from the
  // earlier calls remain.
  EXPECT_EQ(Positions, (std::vector<int32_t>(4, -1)));
  EXPECT_FALSE(GetBiDiCaretPositions(*Canvas, "", Positions, 0, 0));
  // The platform places a zero-width character with its own width, the caller measures it 0
  // wide: the placement is not trusted.
  EXPECT_FALSE(GetBiDiCaretPositions(*Canvas, Raw(u"a\u200Bb"), Positions, mvioUnicode, 12));
  // Single-byte text is placed too.
  ASSERT_TRUE(GetBiDiCaretPositions(*Canvas, "ab", Positions, 0, 12));
  // In left-to-right text the caret after a character is one pixel past its right edge: 6 + 1 and
  // 12 + 1.
  EXPECT_EQ(Positions, (std::vector<int32_t>{0, 7, 13}));
  EXPECT_FALSE(TryDrawBiDiTextRange(0, 0, 12, 10, "ab", *Canvas, 1, 2, 0, false));
}

// --- Line breaking ---------------------------------------------------------------------------
TEST(LineBreak, ClassesOfTheEnginesTable) {
  // The expectations follow the engine's own table, not the Unicode one: the space, for instance,
  // is lbAL here, while Unicode gives it a class of its own.
  const struct {
    char16_t Char;
    TMVLineBreakClass Class;
  } Cases[] = {
      {0x0001, lbCM}, {0x0009, lbBA}, {u' ', lbAL},   {0x000A, lbAL}, {u'!', lbEX},   {u'"', lbQU},
      {u'$', lbPR},   {u'%', lbPO},   {u'(', lbOP},   {u')', lbCL},   {u',', lbIS},   {u'-', lbHY},
      {u'/', lbSY},   {u'5', lbNU},   {u'A', lbAL},   {0x007C, lbBA}, {0x0085, lbCM}, {0x00A0, lbGL},
      {0x00AB, lbQU}, {0x00AD, lbBA}, {0x00B0, lbPO}, {0x00B1, lbPR}, {0x00B4, lbBB}, {0x00E9, lbAL},
      {0x4E00, lbID}, {0xAC00, lbID}, {0x1100, lbID}, {0x1161, lbCM}, {0x11A8, lbCM}, {0x2060, lbGL},
      {0xFEFF, lbGL}, {0x200B, lbZW}, {0x0E01, lbAL}, {0x0301, lbCM}, {0x3001, lbCL}, {0x2014, lbB2},
      {0x2024, lbIN}, {0xD83D, lbAL}, {0x3041, lbNS}, {0x05D0, lbAL}, {0x2010, lbBA},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(GetLineBreakClass(C.Char), C.Class) << std::hex << int(C.Char);
  // The row is the class before the gap and the column the class after it. As the texts in the
  // next test show, 0 allows a break directly, 1 only across spaces and 2 forbids it.
  EXPECT_EQ(LineBreakPairTable[lbCL][lbIS], 2);
  EXPECT_EQ(LineBreakPairTable[lbID][lbID], 0);
  EXPECT_EQ(LineBreakPairTable[lbAL][lbAL], 1);
  EXPECT_EQ(LineBreakPairTable[lbB2][lbB2], 2);
  EXPECT_EQ(LineBreakPairTable[lbZW][lbZW], 2);
  EXPECT_EQ(LineBreakPairTable[lbZW][lbCL], 0);
}

TEST(LineBreak, FindLineBreakBefore) {
  const struct {
    const char* Name;
    std::u16string Text;
    // Zero-based, like Expected, which is the last character staying on the line or -1 when there
    // is no break. For "AB CD" and index 4 the search goes back from "D" to the space at 2.
    int32_t Index;
    bool Skip;
    int32_t Expected;
  } Cases[] = {
      {"letters across a space", u"AB CD", 4, false, 2},
      {"no break inside a word", u"ABCD", 3, false, -1},
      {"ideographs break anywhere", u"\u4E00\u4E01\u4E02", 2, false, 1},
      {"bracket before full stop", u"(a).", 3, false, -1},
      {"after a closing bracket", u"a)b", 2, false, 1},
      {"after a hyphen", u"well-known", 6, false, 4},
      {"spaces after the break are kept", u"ab   cd", 6, false, 4},
      {"space at the index skipped", u"ab cd ", 5, true, 2},
      {"space at the index kept", u"ab cd ", 5, false, 4},
      {"skipping reaches the start", u"a ", 1, true, -1},
      {"opening bracket holds the next", u"a (b", 3, false, 1},
      {"zero width space", u"ab\u200Bcd", 3, false, 2},
      {"word joiner holds", u"ab\u2060cd", 3, false, -1},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FindLineBreakBefore(C.Text.data(), C.Index, C.Skip), C.Expected) << C.Name;
}

// --- HTML ------------------------------------------------------------------------------------
TEST(Html, EntitiesAndText) {
  // A space at either end becomes &nbsp;, as does the second of two in a row, because HTML would
  // collapse or drop them.
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u" a  b "), false), "&nbsp;a &nbsp;b&nbsp;");
  // Characters outside ASCII become decimal references, and a surrogate pair is joined first:
  // 0x1F600 is 128512.
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u"<\u00E9>&\u00A0\U0001F600"), false), "&lt;&#233;&gt;&amp;&nbsp;&#128512;");
  EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(u"<a>"), true), "<a>");
  EXPECT_EQ(RawUnicodeToHTMLText(Raw(u" a  b "), false), "&nbsp;a &nbsp;b&nbsp;");
  EXPECT_EQ(RawUnicodeToHTMLText(Raw(u"x<\u00E9\u00A0\U0001F600>&"), false),
            "x&lt;\xC3\xA9&nbsp;\xF0\x9F\x98\x80&gt;&amp;");
  // With the flag set the text passes as finished markup: neither brackets nor the trailing space
  // are replaced, only the encoding changes to UTF-8.
  EXPECT_EQ(RawUnicodeToHTMLText(Raw(u"<\u00E9> "), true), "<\xC3\xA9> ");
  EXPECT_EQ(HTMLEntityOf(u'x'), "");
  // The caller keeps this flag between characters. A plain space sets it and the &nbsp; after it
  // clears it, so a longer run of spaces alternates between the two.
  bool PreviousWasSpace = false;
  EXPECT_EQ(EscapeHTMLChar(' ', false, PreviousWasSpace, false), " ");
  EXPECT_TRUE(PreviousWasSpace);
  EXPECT_EQ(EscapeHTMLChar(' ', false, PreviousWasSpace, false), "&nbsp;");
  EXPECT_FALSE(PreviousWasSpace);
}

// --- Display preparation ---------------------------------------------------------------------
TEST(DisplayText, SoftHyphensCapitalsAndZeroWidth) {
  TFontInfo Unicode;
  Unicode.SetUnicode(true);
  const std::string Text = Raw(u"ab\u00ADcd");
  std::string Result;
  PrepareTextForDisplay(Text, Unicode, false, false, true, Result);
  EXPECT_EQ(Result, Raw(u"abcd"));
  // Here the soft hyphen is replaced by a zero-width space instead of removed, so the result keeps
  // five characters and positions in it match the stored text.
  PrepareTextForDisplay(Text, Unicode, false, false, false, Result);
  EXPECT_EQ(Result, Raw(u"ab\u200Bcd"));
  PrepareTextForDisplay(Text, Unicode, false, true, true, Result);
  EXPECT_EQ(Result, Raw(u"ab\u00ACcd"));
  {
    // Soft hyphens not among the shown special characters: shown like any hidden one.
    const uint8_t Saved = ShownSpecialCharacters;
    // A process-wide setting, so the old value is put back before the expectation runs.
    ShownSpecialCharacters = 7;
    PrepareTextForDisplay(Text, Unicode, false, true, true, Result);
    ShownSpecialCharacters = Saved;
    EXPECT_EQ(Result, Raw(u"abcd"));
  }
  // A piece that ends where the line breaks keeps its final soft hyphen to show as a hyphen.
  PrepareTextForDisplay(Raw(u"a\u00ADb\u00AD"), Unicode, true, false, true, Result);
  EXPECT_EQ(Result, Raw(u"ab\u00AD"));
  PrepareTextForDisplay(Raw(u"a\u200Db\u2060"), Unicode, false, false, true, Result);
  EXPECT_EQ(Result, Raw(u"ab"));

  TFontInfo Caps;
  Caps.SetStyleEx(TMVFontStyles{mvfsAllCaps});
  // The literal is split because a hex escape takes as many hex digits as follow, and the "e"
  // would be read as part of it.
  std::string Stored = "stra\xDF" "e \xE9t\xE9";
  PrepareTextForDisplay(Stored, Caps, false, false, false, Result);
  // The byte DF has no capital in the page and stays, so the length does not change.
  EXPECT_EQ(Result, "STRA\xDF" "E \xC9T\xC9");
  EXPECT_EQ(Stored, "stra\xDF" "e \xE9t\xE9");
  Caps.SetUnicode(true);
  PrepareTextForDisplay(Raw(u"\u00E9t\u00E9"), Caps, false, false, false, Result);
  EXPECT_EQ(Result, Raw(u"\u00C9T\u00C9"));
  // Without the wide calls Unicode text is left uncapitalised. The switch holds until the end of
  // the test, so cases that need capitals belong above it.
  TScopedWideApi NoWideApi(false);
  PrepareTextForDisplay(Raw(u"\u00E9t\u00E9"), Caps, false, false, false, Result);
  EXPECT_EQ(Result, Raw(u"\u00E9t\u00E9"));
}

// --- Search ----------------------------------------------------------------------------------
TEST(WideSearch, CharAndSubstring) {
  const std::u16string S = u"abcabc";
  EXPECT_EQ(FindWideCharInBuffer(S.data(), u'c', 6), S.data() + 2);
  // The "c" is at index 2, just outside a count of 2.
  EXPECT_EQ(FindWideCharInBuffer(S.data(), u'c', 2), nullptr);
  EXPECT_EQ(FindWideCharInBuffer(nullptr, u'c', 0), nullptr);
  // No length is passed, so the search relies on the terminating zero of both strings.
  EXPECT_EQ(FindWideSubstring(S.c_str(), u"cab"), S.data() + 2);
  EXPECT_EQ(FindWideSubstring(S.c_str(), u"cb"), nullptr);
  // "bc" matches at 1 and at 4; the second time the text ends before "x" could be compared.
  EXPECT_EQ(FindWideSubstring(S.c_str(), u"bcx"), nullptr);
  EXPECT_EQ(FindWideSubstring(S.c_str(), u""), S.data());
  std::u16string Swapped = u"\u4100\u4200";
  SwapUTF16ByteOrder(Swapped.data(), 2);
  EXPECT_EQ(Swapped, u"AB");
}

// --- Streamed identifiers of text styles -----------------------------------------------------
TEST(TextStyleStreaming, CharsetAndCursorAreIdentifiers) {
  TMVStyle Sheet;
  Sheet.TextStyles().Items(0)->SetCharset(RUSSIAN_CHARSET);
  Sheet.TextStyles().Items(1)->SetJumpCursor(-21);
  Sheet.SetJumpCursor(-21);
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Sheet);
  // The stream is binary; turning it into text shows whether the values were written as names or
  // as numbers.
  const std::string Text =
      mvx::ObjectBinaryToText(std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())));
  EXPECT_NE(Text.find("Charset = RUSSIAN_CHARSET"), std::string::npos) << Text;
  EXPECT_NE(Text.find("JumpCursor = crHandPoint"), std::string::npos) << Text;
  Stream.SetPosition(0);
  // Read into a fresh sheet, so nothing set on the first one can stand in for a value missing from
  // the stream.
  TMVStyle Back;
  mvx::ReadComponent(Stream, Back);
  EXPECT_EQ(Back.TextStyles().Items(0)->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(Back.TextStyles().Items(1)->JumpCursor(), -21);
  EXPECT_EQ(Back.JumpCursor(), -21);
}

}  // namespace
