// Code page conversions, judged against glibc's iconv where it defines a character, and against
// the values the Windows conversion gives where iconv leaves a byte undefined.
#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>

#include <iconv.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>

using namespace mvx;

namespace {

// Runs In through iconv(3) from From to To; nullopt when iconv cannot convert all of it.
std::optional<std::string> Iconv(const char* To, const char* From, std::string_view In) {
  iconv_t Cd = iconv_open(To, From);
  if (Cd == reinterpret_cast<iconv_t>(-1))
    return std::nullopt;
  std::string Out(In.size() * 4 + 16, '\0');
  char* InPtr = const_cast<char*>(In.data());
  size_t InLeft = In.size();
  char* OutPtr = Out.data();
  size_t OutLeft = Out.size();
  bool Ok = iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft) != size_t(-1) && InLeft == 0;
  // Flush what a stateful decoder (1255, 1258) holds back for a possible combining mark.
  Ok = Ok && iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft) != size_t(-1);
  iconv_close(Cd);
  if (!Ok)
    return std::nullopt;
  Out.resize(Out.size() - OutLeft);
  return Out;
}

std::optional<WideString> IconvToWide(const std::string& CodePageName, std::string_view In) {
  const auto Bytes = Iconv("UTF-16LE", CodePageName.c_str(), In);
  if (!Bytes)
    return std::nullopt;
  WideString Result;
  for (size_t I = 0; I + 1 < Bytes->size(); I += 2)
    Result.push_back(char16_t(uint8_t((*Bytes)[I]) | uint8_t((*Bytes)[I + 1]) << 8));
  return Result;
}

std::optional<std::string> IconvFromWide(const std::string& CodePageName, std::u16string_view In) {
  std::string Bytes;
  for (char16_t Unit : In) {
    Bytes.push_back(char(Unit & 0xFF));
    Bytes.push_back(char(Unit >> 8));
  }
  return Iconv(CodePageName.c_str(), "UTF-16LE", Bytes);
}

WideString W(const char* Utf8) {
  return Utf8ToWide(Utf8);
}

// Bytes glibc leaves undefined but the Windows conversion reads as a private-use character
// (or, for 0xCA of 1255, as a Hebrew point). Holes in 0x80-0x9F read as U+0080-U+009F there.
struct TWindowsOnlyByte {
  uint32_t CodePage;
  uint8_t Byte;
  char16_t Unit;
};
constexpr TWindowsOnlyByte WindowsOnlyBytes[] = {
    {874, 0xDB, 0xF8C1},  {874, 0xDC, 0xF8C2},  {874, 0xDD, 0xF8C3},  {874, 0xDE, 0xF8C4},
    {874, 0xFC, 0xF8C5},  {874, 0xFD, 0xF8C6},  {874, 0xFE, 0xF8C7},  {874, 0xFF, 0xF8C8},
    {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB}, {1255, 0xCA, 0x05BA},
    {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F}, {1255, 0xDC, 0xF890},
    {1255, 0xDD, 0xF891}, {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893}, {1255, 0xFB, 0xF894},
    {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896}, {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD},
};

std::optional<char16_t> WindowsOnlyUnit(uint32_t CodePage, uint8_t Byte) {
  for (const TWindowsOnlyByte& Entry : WindowsOnlyBytes)
    if (Entry.CodePage == CodePage && Entry.Byte == Byte)
      return Entry.Unit;
  if (Byte >= 0x80 && Byte <= 0x9F)
    return char16_t(Byte);
  return std::nullopt;
}

}  // namespace

TEST(CodePage, UpperHalfOfSingleBytePagesMatchesIconvAndBack) {
  constexpr uint32_t Pages[] = {437, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  for (uint32_t Page : Pages) {
    const std::string Name = "CP" + std::to_string(Page);
    for (int Value = 0x80; Value <= 0xFF; ++Value) {
      SCOPED_TRACE(Name + " byte " + std::to_string(Value));
      const std::string Byte(1, char(Value));
      const WideString Ours = AnsiToWide(Page, Byte);
      ASSERT_EQ(Ours.size(), 1u);
      const auto Oracle = IconvToWide(Name, Byte);
      if (Oracle) {
        EXPECT_EQ(Ours, *Oracle);
        EXPECT_EQ(IconvFromWide(Name, Ours), Byte);
      } else {
        // iconv has no character here; the Windows conversion does.
        const auto Expected = WindowsOnlyUnit(Page, uint8_t(Value));
        ASSERT_TRUE(Expected.has_value()) << "a byte neither iconv nor the table defines";
        EXPECT_EQ(Ours[0], *Expected);
      }
      EXPECT_EQ(WideToAnsi(Page, Ours), Byte);
    }
  }
}

TEST(CodePage, EverySingleBytePageRoundTripsAllBytes) {
  constexpr uint32_t Pages[] = {437,  874,  1250, 1251, 1252, 1253,
                                1254, 1255, 1256, 1257, 1258, 10000};
  for (uint32_t Page : Pages) {
    std::string All;
    for (int Value = 0; Value < 256; ++Value)
      All.push_back(char(Value));
    const WideString Wide = AnsiToWide(Page, All);
    SCOPED_TRACE(Page);
    ASSERT_EQ(Wide.size(), 256u);
    // No byte fell back to the default character: the only "?" is 0x3F itself.
    EXPECT_EQ(std::count(Wide.begin(), Wide.end(), u'?'), 1);
    EXPECT_EQ(WideToAnsi(Page, Wide), All);
  }
}

TEST(CodePage, DoubleBytePagesRoundTripSampleTextLikeIconv) {
  struct TCase {
    uint32_t Page;
    const char* IconvName;
    const char* Sample;
  };
  const TCase Cases[] = {
      {932, "CP932", "日本語のテキスト、カタカナとｶﾀｶﾅ ①② ABC"},
      {936, "CP936", "简体中文文本，汉字。ABC"},
      {949, "CP949", "한국어 텍스트 漢字 똠방각하 ABC"},
      {950, "CP950", "繁體中文，臺灣。ABC"},
      {1361, "JOHAB", "한국어 조합형 글자 ABC"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.IconvName);
    const WideString Wide = W(Case.Sample);
    const AnsiString Bytes = WideToAnsi(Case.Page, Wide);
    EXPECT_EQ(Bytes.find('?'), std::string::npos);
    EXPECT_EQ(AnsiToWide(Case.Page, Bytes), Wide);
    EXPECT_EQ(IconvFromWide(Case.IconvName, Wide), Bytes);
    // Stepping character by character visits exactly the characters of the text.
    size_t Steps = 0;
    for (size_t I = 0; I < Bytes.size(); I = AnsiNextCharIndex(Case.Page, Bytes, I))
      ++Steps;
    EXPECT_EQ(Steps, Wide.size());
  }
}

TEST(CodePage, BytesWithoutCharacterAndCharactersWithoutBytes) {
  struct TDecode {
    uint32_t Page;
    const char* Bytes;
    const char* Expected;  // UTF-8
  };
  const TDecode Decodes[] = {
      {932, "A\x82", "A?"},  // a lead byte at the very end
      {932,
       "\x81\x20"
       "A",
       "?A"},  // a lead byte takes the next byte, even a space
      {932, "\x80\xA0\xFD", "\xC2\x80\xEF\xA3\xB0\xEF\xA3\xB1"},  // U+0080, U+F8F0, U+F8F1
      {936, "\x80", "€"},
      {1252, "\x81\x8D", "\xC2\x81\xC2\x8D"},
      {437, "\x1A\x1C\x7F", "\x1A\x1C\x7F"},  // 7-bit ASCII is kept as it is
      {1361, "\\", "\\"},
      {65001,
       "\xC3\xA9\xFF"
       "A",
       "é\xEF\xBF\xBD"
       "A"},
  };
  for (const TDecode& Case : Decodes) {
    SCOPED_TRACE(Case.Expected);
    EXPECT_EQ(AnsiToWide(Case.Page, Case.Bytes), W(Case.Expected));
  }

  struct TEncode {
    uint32_t Page;
    WideString Text;
    const char* Expected;
  };
  const TEncode Encodes[] = {
      {1252, u"Ω", "?"},
      {1252, u"a\U0001F600b", "a??b"},  // one default character per code unit
      {1252,
       u"a\xD800"
       "b",
       "a?b"},                        // an unpaired surrogate
      {1252, u"e\u0301", "\xE9"},     // composed into é
      {1252, u"\u1EBF", "\xEA"},      // ế: the page has ê but not the acute
      {1258, u"\u1EBF", "\xEA\xEC"},  // 1258 has the combining acute
      {1258, u"e\u0301", "\xE9"},
      {1252, u"\u0391\u0301x", "?x"},   // neither Α nor the mark are in 1252
      {1253, u"\u03B1\u0301", "\xDC"},  // ά
      {1252, u"\u0107", "c"},           // ć: base letter only
      {932, u"\u00E9", "e"},
      {1252, u"\u65E5", "?"},
      {65001, u"\xD800", "\xEF\xBF\xBD"},
  };
  for (const TEncode& Case : Encodes) {
    SCOPED_TRACE(Case.Expected);
    EXPECT_EQ(WideToAnsi(Case.Page, Case.Text), Case.Expected);
  }
}

TEST(CodePage, OemGlyphCharactersOnRequest) {
  EXPECT_EQ(AnsiToWide(437,
                       "\x01\x0A\x7F"
                       "A",
                       atwUseGlyphChars),
            u"\u263A\u25D9\u2302A");
  EXPECT_EQ(AnsiToWide(437, "\x01\x0A\x7F", atwPlain), u"\x01\x0A\x7F");
  EXPECT_EQ(AnsiToWide(1252, "\x01", atwUseGlyphChars), u"\x01");
  EXPECT_EQ(AnsiToWide(437, "\xB0\xDB"), u"\u2591\u2588");
}

TEST(CodePage, UnknownPagesFallBackToTheSystemPage) {
  WideString Out;
  EXPECT_FALSE(TryAnsiToWide(12345, "\xE9", Out));
  EXPECT_TRUE(Out.empty());
  AnsiString Bytes;
  EXPECT_FALSE(TryWideToAnsi(12345, u"é", Bytes));

  EXPECT_EQ(SystemCodePage(), 1252u);
  EXPECT_EQ(AnsiToWide(12345, "\xE9"), u"é");
  EXPECT_EQ(WideToAnsi(12345, u"é"), "\xE9");
  {
    TScopedSystemCodePage Cyrillic(1251);
    EXPECT_EQ(SystemCodePage(), 1251u);
    EXPECT_EQ(AnsiToWide(12345, "\xE9"), u"й");
    EXPECT_EQ(AnsiToWide(CP_ACP, "\xE9"), u"й");
    EXPECT_EQ(WideToAnsi(CP_THREAD_ACP, u"й"), "\xE9");
    EXPECT_EQ(ResolveCodePage(CP_OEMCP), 437u);
  }
  EXPECT_EQ(SystemCodePage(), 1252u);

  EXPECT_FALSE(SetSystemCodePage(0));
  EXPECT_FALSE(SetSystemCodePage(12345));
  EXPECT_EQ(SystemCodePage(), 1252u);
  EXPECT_EQ(ResolveCodePage(CP_MACCP), 10000u);
  EXPECT_EQ(AnsiToWide(CP_MACCP, "\x8E"), u"é");
  EXPECT_EQ(AnsiToWide(1252, ""), u"");
}

TEST(CodePage, CharsetTable) {
  struct TCase {
    uint8_t Charset;
    uint32_t On1252;  // code page while the system code page is 1252
    uint32_t On932;   // ... and while it is 932
  };
  constexpr TCase Cases[] = {
      {0, 1252, 1252},   {1, 1252, 932},    {2, 1252, 932},    {77, 10000, 10000},
      {128, 932, 932},   {129, 949, 949},   {130, 1361, 1361}, {134, 936, 936},
      {136, 950, 950},   {161, 1253, 1253}, {162, 1254, 1254}, {163, 1258, 1258},
      {177, 1255, 1255}, {178, 1256, 1256}, {186, 1257, 1257}, {204, 1251, 1251},
      {222, 874, 874},   {238, 1250, 1250}, {255, 437, 932},   {3, 1252, 932},
      {254, 1252, 932},  {100, 1252, 932},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Charset));
    EXPECT_EQ(CodePageOfCharset(Case.Charset), Case.On1252);
    TScopedSystemCodePage Japanese(932);
    EXPECT_EQ(CodePageOfCharset(Case.Charset), Case.On932);
    EXPECT_TRUE(IsValidCodePage(CodePageOfCharset(Case.Charset)));
  }
}

TEST(CodePage, LeadBytesAndStepping) {
  struct TLead {
    uint32_t Page;
    uint8_t Byte;
    bool Lead;
  };
  constexpr TLead Leads[] = {
      {932, 0x80, false},  {932, 0x81, true},    {932, 0x9F, true},  {932, 0xA0, false},
      {932, 0xDF, false},  {932, 0xE0, true},    {932, 0xFC, true},  {932, 0xFD, false},
      {936, 0x80, false},  {936, 0x81, true},    {936, 0xFE, true},  {936, 0xFF, false},
      {949, 0xA1, true},   {950, 0xA4, true},    {1361, 0x84, true}, {1361, 0xD4, false},
      {1361, 0xD8, true},  {1361, 0xDF, false},  {1361, 0xF9, true}, {1361, 0xFA, false},
      {1252, 0x81, false}, {65001, 0xC3, false},
  };
  for (const TLead& Case : Leads) {
    SCOPED_TRACE(std::to_string(Case.Page) + " " + std::to_string(Case.Byte));
    EXPECT_EQ(IsDBCSLeadByte(Case.Page, Case.Byte), Case.Lead);
  }
  EXPECT_TRUE(IsDBCSCodePage(1361));
  EXPECT_FALSE(IsDBCSCodePage(1252));
  EXPECT_FALSE(IsDBCSLeadByte(CP_ACP, 0x81));
  {
    TScopedSystemCodePage Japanese(932);
    EXPECT_TRUE(IsDBCSLeadByte(CP_ACP, 0x81));
    EXPECT_TRUE(IsDBCSCodePage(CP_ACP));
  }

  // A, あ (82 A0), ＝ (81 81: its trail byte is in the lead range too), B, and a lone lead.
  const std::string Text = "A\x82\xA0\x81\x81"
                           "B\x82";
  const size_t Starts[] = {0, 1, 3, 5, 6, 7};
  for (size_t K = 0; K + 1 < std::size(Starts); ++K) {
    EXPECT_EQ(AnsiNextCharIndex(932, Text, Starts[K]), Starts[K + 1]);
    EXPECT_EQ(AnsiPrevCharIndex(932, Text, Starts[K + 1]), Starts[K]);
  }
  EXPECT_EQ(AnsiNextCharIndex(932, Text, 7), 7u);
  EXPECT_EQ(AnsiNextCharIndex(932, Text, 99), 7u);
  EXPECT_EQ(AnsiPrevCharIndex(932, Text, 0), 0u);
  EXPECT_EQ(AnsiPrevCharIndex(932, Text, 99), 6u);
  EXPECT_EQ(AnsiPrevCharIndex(932, Text, 4), 3u);  // from a trail byte: its own character
  EXPECT_EQ(AnsiNextCharIndex(1252, "\x81\x81", 0), 1u);
  EXPECT_EQ(AnsiPrevCharIndex(1252, "\x81\x81", 2), 1u);
}

TEST(CodePage, Utf8IllFormedSequences) {
  struct TCase {
    std::string_view Bytes;
    WideString Expected;
  };
  const TCase Cases[] = {
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // overlong: each byte on its own
      {"\xF0\x9F\x98", u"\uFFFD"},              // truncated: one for the well-formed start
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\xAF"
       "a",
       u"\uFFFD\uFFFDa"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(Case.Bytes)));
    EXPECT_EQ(Utf8ToWide(Case.Bytes), Case.Expected);
  }
  EXPECT_EQ(WideToUtf8(u"é\U0001F600\xDC00"), "é\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(CodePage, ArbitraryBytesReadAndWriteBackToTheSameText) {
  // Whatever bytes a page is given read as some text, and that text written back to the page
  // reads again as the same text, up to composing a letter with its combining marks.
  constexpr uint32_t Pages[] = {437,  874,  932,  936,  949,  950,  1250, 1251,  1252,
                                1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000, 65001};
  UErrorCode Error = U_ZERO_ERROR;
  const icu::Normalizer2* Nfc = icu::Normalizer2::getNFCInstance(Error);
  ASSERT_TRUE(U_SUCCESS(Error));
  auto Composed = [&](const WideString& Text) {
    UErrorCode NormError = U_ZERO_ERROR;
    icu::UnicodeString Result = Nfc->normalize(
        icu::UnicodeString(reinterpret_cast<const UChar*>(Text.data()), int32_t(Text.size())),
        NormError);
    return WideString(reinterpret_cast<const char16_t*>(Result.getBuffer()),
                      size_t(Result.length()));
  };
  std::mt19937 Random(20261221);
  for (uint32_t Page : Pages) {
    SCOPED_TRACE(Page);
    for (int Round = 0; Round < 200; ++Round) {
      std::string Bytes(size_t(Random() % 24), '\0');
      for (char& Byte : Bytes)
        Byte = char(Random() & 0xFF);
      const WideString Text = AnsiToWide(Page, Bytes);
      EXPECT_LE(Text.size(), Bytes.size());
      EXPECT_EQ(Composed(AnsiToWide(Page, WideToAnsi(Page, Text))), Composed(Text))
          << testing::PrintToString(Bytes);
    }
  }
}

namespace {

// Text converted as a reader of pieces converts it: each piece goes after what the last one
// left, is cut where the Whole rule says (all of it at the end), and the rest waits.
template <class TConvert, class TWhole, class TText>
auto InPieces(const TText& Text, const std::vector<size_t>& Cuts, TConvert Convert, TWhole Whole) {
  decltype(Convert(Text)) Result;
  TText Held;
  size_t From = 0;
  std::vector<size_t> Ends = Cuts;
  Ends.push_back(Text.size());
  for (size_t End : Ends) {
    Held += Text.substr(From, End - From);
    From = End;
    const size_t Taken = End == Text.size() ? Held.size() : Whole(Held);
    Result += Convert(Held.substr(0, Taken));
    Held.erase(0, Taken);
  }
  return Result;
}

// Every way of cutting Text in two, and cutting it into pieces of one element each.
std::vector<std::vector<size_t>> CutsOf(size_t Size) {
  std::vector<std::vector<size_t>> Cuts;
  for (size_t At = 0; At <= Size; ++At)
    Cuts.push_back({At});
  std::vector<size_t> Each;
  for (size_t At = 1; At < Size; ++At)
    Each.push_back(At);
  Cuts.push_back(Each);
  return Cuts;
}

}  // namespace

TEST(CodePage, TextInPiecesConvertsAsTheWhole) {
  struct TBytes {
    uint32_t Page;
    std::string Bytes;
  };
  const TBytes Reads[] = {
      {65001, "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b"},  // é, €, U+1D11E
      {65001, "\xEF\xBB\xBF" "x\xE2\x82" "y\xE2"},             // a mark, a cut sequence, one at the end
      {65001, "\x80\x80\x80\x80\x80\xC3\xA9\x80"},             // stray continuation bytes
      {65001, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF0\x9F\x98"},
      {1252, "caf\xE9 \x80\x81\xFF"},
      {932, "A\x82\xA0\x81\x81\x81" "B\xB1\x82\n\x82"},  // a run of leads; a lead before LF; one at the end
      {936, "\xC4\xE3\xBA\xC3" "a\x80"},
      {1361, "\x88\x61\x84\x41\\1"},  // Johab: trail bytes from 0x31 up
      {99999, "caf\xE9"},              // a page this layer lacks: the system page
  };
  for (const TBytes& Case : Reads) {
    const WideString Whole = AnsiToWide(Case.Page, Case.Bytes);
    for (const std::vector<size_t>& Cuts : CutsOf(Case.Bytes.size())) {
      SCOPED_TRACE(testing::PrintToString(Case.Bytes) + " in " + std::to_string(Case.Page) + " cut at " +
                   testing::PrintToString(Cuts));
      EXPECT_EQ(InPieces(
                    Case.Bytes, Cuts, [&](const std::string& Piece) { return AnsiToWide(Case.Page, Piece); },
                    [&](const std::string& Held) { return AnsiWholeCharsLength(Case.Page, Held); }),
                Whole);
    }
  }

  struct TUnits {
    uint32_t Page;
    WideString Text;
  };
  const TUnits Writes[] = {
      {1252, u"ae\u0301\u0302x\u0308"},            // marks composed with the letter before them
      {1252, u"\u0301abc\u0107\u00E9\u0327"},      // a mark first; ć is split; é keeps its cedilla off
      {1252, u"x\U0001F600y\xD800z\xDC00"},        // a pair, and lone halves
      {1258, u"\u1EBF\u1EC7a\u0323"},
      {1253, u"\u03B1\u0301\u03B5"},
      {932, u"\u65E5\u672C\u304B\u3099\u00A8a"},   // か and the combining voiced mark
      {65001, u"\u00E9e\u0301\U0001D11E\xD800"},
  };
  for (const TUnits& Case : Writes) {
    const AnsiString Whole = WideToAnsi(Case.Page, Case.Text);
    for (const std::vector<size_t>& Cuts : CutsOf(Case.Text.size())) {
      SCOPED_TRACE(std::to_string(Case.Page) + " " + testing::PrintToString(Whole) + " cut at " +
                   testing::PrintToString(Cuts));
      EXPECT_EQ(InPieces(
                    Case.Text, Cuts, [&](const WideString& Piece) { return WideToAnsi(Case.Page, Piece); },
                    [](const WideString& Held) { return WideWholeCharsLength(Held); }),
                Whole);
    }
  }
}
