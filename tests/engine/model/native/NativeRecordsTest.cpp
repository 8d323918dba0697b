// The record layer: field parsers, hexadecimal, binary blocks, UTF-16 lines, the layout block.
#include "engine/model/NativeRecords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/model/MarrowViewError.h"
#include "engine/model/MVMemoryStream.h"

using namespace mvx;

namespace {

std::string Bytes(std::initializer_list<int> Values) {
  std::string S;
  for (int V : Values) S.push_back(char(V));
  return S;
}

TEST(NativeFields, IntegersFollowTheFieldSyntax) {
  struct Case {
    const char* Text;
    bool Ok;
    int32_t Value;
    const char* Rest;
  };
  const Case Cases[] = {
      {"12 x", true, 12, "x"},       {"-7", true, -7, ""},         {"- 5", true, 0, "5"},
      {"1x 2", false, 0, "1x 2"},    {"", false, 0, ""},           {" 3", false, 0, " 3"},
      {"2147483647", true, 2147483647, ""}, {"-2147483648", true, int32_t(-2147483647 - 1), ""},
      {"2147483648", false, 0, "2147483648"}, {"99999999999999999999", false, 0, "99999999999999999999"},
  };
  for (const Case& C : Cases) {
    std::string_view Cursor = C.Text;
    int32_t Value = 0;
    EXPECT_EQ(MVFReadInteger(Cursor, Value), C.Ok) << C.Text;
    if (C.Ok) {
      EXPECT_EQ(Value, C.Value) << C.Text;
    }
    EXPECT_EQ(Cursor, C.Rest) << C.Text;
  }
}

TEST(NativeFields, QuotedStringsAndTags) {
  std::string_view Cursor = "\"a \"\"b\"\" c\" 5";
  std::string Text;
  ASSERT_TRUE(MVFReadQuotedString(Cursor, Text));
  EXPECT_EQ(Text, "a \"b\" c");
  EXPECT_EQ(Cursor, "5");
  Cursor = "\"unterminated";
  EXPECT_FALSE(MVFReadQuotedString(Cursor, Text));

  // String tags: an unquoted 0 is no tag; a quoted 0 (version 1.3) is the text "0".
  TMVTag Tag;
  Cursor = "0";
  ASSERT_TRUE(MVFReadTag(Cursor, true, true, Tag));
  EXPECT_EQ(std::get<std::string>(Tag), "");
  Cursor = "\"0\"";
  ASSERT_TRUE(MVFReadTag(Cursor, true, true, Tag));
  EXPECT_EQ(std::get<std::string>(Tag), "0");
  // Older files: the word up to the space, quotes included.
  Cursor = "\"x\" 1";
  ASSERT_TRUE(MVFReadTag(Cursor, true, false, Tag));
  EXPECT_EQ(std::get<std::string>(Tag), "\"x\"");
  // Integer tags must be numbers.
  Cursor = "abc";
  EXPECT_FALSE(MVFReadTag(Cursor, false, true, Tag));

  EXPECT_EQ(MVFTagToText(TMVTag(int32_t(-3))), "-3");
  EXPECT_EQ(MVFTagToText(TMVTag(std::string())), "0");
  EXPECT_EQ(MVFTagToText(TMVTag(std::string("say \"hi\""))), "\"say \"\"hi\"\"\"");
}

TEST(NativeFields, SingleLineValuesNeverBreakTheLine) {
  const std::string Value = std::string("a\rb\nc", 5) + std::string(1, '\0') + "d";
  EXPECT_EQ(MVFSingleLine(Value), "a b c d");
  EXPECT_EQ(MVFQuote(Value), "\"a b c d\"");
  EXPECT_EQ(MVFEscapeLineBreaks("x\r\ny"), "x\x01\x02y");
  EXPECT_EQ(MVFUnescapeLineBreaks("x\x01\x02y"), "x\r\ny");
}

TEST(NativeHex, BytesAndWideStrings) {
  EXPECT_EQ(MVFStringToHexText(Bytes({0x0A, 0xFF, 0x00})), "0AFF00");
  EXPECT_EQ(MVFHexTextToString("0aff00"), Bytes({0x0A, 0xFF, 0x00}));
  EXPECT_EQ(MVFHexTextToString("0AF"), "");           // odd length
  EXPECT_EQ(MVFHexTextToString("0AG1FF"), Bytes({0x0A}));  // stops at the bad pair
  std::string Out;
  EXPECT_FALSE(MVFHexTextToBytes("0AG1", Out));
  EXPECT_TRUE(MVFHexTextToBytes("", Out));

  TMVMemoryStream Stream;
  EXPECT_FALSE(MVFHexTextToStream("ABC", Stream));
  EXPECT_EQ(Stream.Size(), 0);
  EXPECT_FALSE(MVFHexTextToStream("41ZZ43", Stream));
  EXPECT_EQ(Stream.Size(), 3);
  EXPECT_EQ(Stream.Bytes()[0], 'A');
  ASSERT_TRUE(MVFHexTextToStream("414243", Stream));
  EXPECT_EQ(Stream.Bytes(), "ABC");
  EXPECT_EQ(MVFStreamToHexText(Stream), "414243");

  EXPECT_EQ(MVFWideStringToHexText(u"A\u2029"), "00412029");
  EXPECT_EQ(MVFHexTextToWideString("00412029"), u"A\u2029");
  EXPECT_EQ(MVFHexTextToWideString("004120"), u"");
  EXPECT_EQ(MVFHexTextToWideString("0041zz29"), u"A");
}

// Long texts are decoded many digits at a time: every digit case, and a bad character at any
// place, in the middle of a chunk as at its edges.
TEST(NativeHex, LongTextsStopAtTheFirstBadPairWherever) {
  std::string Expected;
  std::string Text;
  for (int I = 0; I < 40; ++I) {
    const int Byte = (I * 37 + 11) & 0xFF;
    Expected.push_back(char(Byte));
    Text += MVFStringToHexText(std::string(1, char(Byte)));
  }
  std::string Mixed = Text;
  for (size_t I = 0; I < Mixed.size(); I += 3) Mixed[I] = char(std::tolower(uint8_t(Mixed[I])));
  std::string Out;
  for (const std::string& Digits : {Text, Mixed}) {
    EXPECT_TRUE(MVFHexTextToBytes(Digits, Out));
    EXPECT_EQ(Out, Expected);
  }
  // Letters are told apart with their case bit set; a control byte that becomes a digit with
  // that bit (0x10, 0x19) is still no digit.
  for (const char Bad : {'G', 'g', '/', ':', '@', '`', ' ', '\0', '\xFF', '\x10', '\x19', '\xC1'}) {
    for (size_t At = 0; At < Text.size(); ++At) {
      SCOPED_TRACE(testing::Message() << "byte " << int(uint8_t(Bad)) << " at " << At);
      std::string Damaged = Text;
      Damaged[At] = Bad;
      EXPECT_FALSE(MVFHexTextToBytes(Damaged, Out));
      EXPECT_EQ(Out, Expected.substr(0, At / 2));
    }
  }
}

TEST(NativeLines, TextLinesAndLineEnds) {
  // CR LF, a lone CR and a lone LF end a line; LF CR ends one and starts an empty one.
  TMVFLineReader Reader("a\r\nb\rc\nd\n\re");
  std::vector<std::string> Lines;
  while (!Reader.AtEnd()) {
    std::string_view Line;
    ASSERT_TRUE(Reader.ReadTextLine(Line));
    Lines.emplace_back(Line);
    Reader.SkipLineEnd();
  }
  EXPECT_EQ(Lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));

  // A NUL can only come from damage.
  TMVFLineReader Damaged(std::string_view("ab\0cd", 5));
  std::string_view Line;
  EXPECT_FALSE(Damaged.ReadTextLine(Line));
}

// Line ends and U+2029 are looked for many bytes at a time: one at any place of a long line
// is found, and so is the first of two.
TEST(NativeLines, LongLinesEndWhereverTheirEndIs) {
  for (size_t At = 0; At < 40; ++At) {
    for (const char Stop : {'\r', '\n', '\0'}) {
      SCOPED_TRACE(testing::Message() << "byte " << int(Stop) << " at " << At);
      std::string Data(48, 'x');
      Data[At] = Stop;
      Data[At + 5] = '\n';
      TMVFLineReader Reader(Data);
      std::string_view Line;
      ASSERT_EQ(Reader.ReadTextLine(Line), Stop != '\0');
      if (Stop != '\0') {
        EXPECT_EQ(Line.size(), At);
      }
    }
    if (At % 2 != 0) continue;
    SCOPED_TRACE(testing::Message() << "U+2029 at " << At);
    // Units of 0x20 0x29 put the separator's bytes at odd offsets before the real one.
    std::string Units;
    for (size_t I = 0; I < 24; ++I) Units += Bytes({0x20, 0x29});
    Units[At] = 0x29;
    Units[At + 1] = 0x20;
    Units += Bytes({0x29, 0x20});
    TMVFLineReader Reader(Units);
    std::string_view Line;
    ASSERT_TRUE(Reader.ReadUTF16Line(Line));
    EXPECT_EQ(Line.size(), At);
    EXPECT_EQ(Reader.Position(), At + 2);
  }
}

// A stream is read through a window of about a megabyte: a line that crosses its edge, one
// longer than a window and a last line without a line end read as they do from a buffer.
TEST(NativeLines, StreamLinesCrossTheWindowEdge) {
  constexpr size_t Window = size_t(1) << 20;
  const struct {
    const char* What;
    std::vector<size_t> Lengths;
  } Cases[] = {
      {"a line ends just before the edge", {Window - 3, 10}},
      {"a line end straddles the edge", {Window - 1, 10}},
      {"a line starts at the edge", {Window - 2, 10}},
      {"a line longer than a window", {100, 2 * Window + 7, 5}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Data;
    for (size_t I = 0; I < C.Lengths.size(); ++I) {
      if (I > 0) Data += "\r\n";
      Data.append(C.Lengths[I], char('a' + I));
    }
    TMVMemoryStream Stream;
    Stream.WriteString(Data);
    Stream.SetPosition(0);
    TMVFLineReader Reader(Stream);
    for (size_t I = 0; I < C.Lengths.size(); ++I) {
      std::string_view Line;
      ASSERT_TRUE(Reader.ReadTextLine(Line)) << "line " << I;
      EXPECT_EQ(Line, std::string(C.Lengths[I], char('a' + I))) << "line " << I;
      Reader.SkipLineEnd();
    }
    EXPECT_TRUE(Reader.AtEnd());
    EXPECT_EQ(Reader.LineNo(), int64_t(C.Lengths.size()));
  }
}

TEST(NativeLines, BinaryBlocksAreCheckedAgainstTheData) {
  TMVMemoryStream Stream;
  MVFWriteBinaryBlock(Stream, "xyz");
  const std::string Written = Stream.Bytes();
  EXPECT_EQ(Written, Bytes({3, 0, 0, 0, 'x', 'y', 'z'}));

  std::string_view Block;
  TMVFLineReader Reader(Written);
  ASSERT_TRUE(Reader.ReadBinaryBlock(Block));
  EXPECT_EQ(Block, "xyz");
  EXPECT_TRUE(Reader.AtEnd());

  const std::string Bad[] = {
      Bytes({4, 0, 0, 0, 'x', 'y', 'z'}),           // count beyond the data
      Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}),          // negative count
      Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'x'}),          // 2 GiB claimed
      Bytes({3, 0, 0}),                              // truncated count
  };
  for (const std::string& B : Bad) {
    TMVFLineReader R(B);
    EXPECT_FALSE(R.ReadBinaryBlock(Block));
    EXPECT_EQ(R.Position(), 0u);
  }
}

TEST(NativeLines, UTF16LinesEndAtParagraphSeparator) {
  TMVMemoryStream Stream;
  MVFWriteTextLine(Stream, Bytes({'h', 0, 'i', 0}), true, false);
  MVFWriteTextLine(Stream, Bytes({'h', 0}), true, true);
  MVFWriteTextLine(Stream, "ab", false, false);
  EXPECT_EQ(Stream.Bytes(), Bytes({'h', 0, 'i', 0, 0x29, 0x20, '6', '8', '0', '0', '\r', '\n', 'a', 'b', '\r', '\n'}));

  const std::string Written = Stream.Bytes();
  TMVFLineReader Reader(Written);
  std::string_view Line;
  ASSERT_TRUE(Reader.ReadUTF16Line(Line));
  EXPECT_EQ(Line, Bytes({'h', 0, 'i', 0}));
  // A unit boundary matters: 0x20 0x29 0x20 is not a separator at an even offset.
  const std::string OddBytes = Bytes({0x20, 0x29, 0x20, 0x00});
  TMVFLineReader Odd(OddBytes);
  EXPECT_FALSE(Odd.ReadUTF16Line(Line));
  const std::string UnterminatedBytes = Bytes({'a', 0, 'b'});
  TMVFLineReader Unterminated(UnterminatedBytes);
  EXPECT_FALSE(Unterminated.ReadUTF16Line(Line));
}

TEST(NativeLayout, BlockLengthsAndRejections) {
  TMVLayoutInfo Layout;
  Layout.LeftMargin = 5;
  Layout.MaxTextWidth = 600;
  Layout.BiDiMode = 2;
  std::string Block = MVFLayoutToBytes(Layout, true);
  ASSERT_EQ(Block.size(), 8u + 25u);
  EXPECT_EQ(Block.substr(0, 12), Bytes({0, 0, 0, 0, 25, 0, 0, 0, 5, 0, 0, 0}));

  Layout.FirstParagraphAborted = true;
  Layout.FirstMarkerListNo = 3;
  Layout.FirstMarkerLevel = 1;
  EXPECT_EQ(MVFLayoutToBytes(Layout, true).size(), 8u + 41u);
  const std::string Cut = MVFLayoutToBytes(Layout, false);
  EXPECT_EQ(Cut, Bytes({1, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(MVFLayoutToBytes(TMVLayoutInfo(), false), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));

  TMVLayoutInfo Read;
  MVFReadLayout(Cut, Read);
  EXPECT_TRUE(Read.Loaded);
  EXPECT_TRUE(Read.FirstParagraphAborted);
  EXPECT_FALSE(Read.LastParagraphAborted);
  EXPECT_EQ(Read.FirstMarkerListNo, 3);
  EXPECT_EQ(Read.LeftMargin, 0);

  TMVLayoutInfo Full;
  MVFReadLayout(Block, Full);
  EXPECT_EQ(Full.LeftMargin, 5);
  EXPECT_EQ(Full.MaxTextWidth, 600);
  EXPECT_EQ(Full.BiDiMode, 2);

  // Extra bytes after the known fields are skipped.
  std::string Longer = Bytes({1, 0, 0, 0, 20, 0, 0, 0}) + Cut.substr(8) + "tail";
  TMVLayoutInfo Skipped;
  MVFReadLayout(Longer, Skipped);
  EXPECT_EQ(Skipped.FirstMarkerLevel, 1);

  const std::string Rejected[] = {
      Bytes({0, 0, 0, 0, 24, 0, 0, 0}) + std::string(24, '\0'),  // kind 0 below 25
      Bytes({0, 0, 0, 0, 25, 0, 0, 0}) + std::string(10, '\0'),  // length beyond the data
      Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),               // negative length
      Bytes({1, 0, 0}),                                          // truncated header
  };
  for (const std::string& B : Rejected) {
    TMVLayoutInfo Target;
    Target.LeftMargin = 77;
    try {
      MVFReadLayout(B, Target);
      ADD_FAILURE() << "accepted a bad layout block";
    } catch (const EMarrowViewError& E) {
      EXPECT_EQ(E.Message(), "Invalid Mvd format");
    }
    EXPECT_FALSE(Target.Loaded);
    EXPECT_EQ(Target.LeftMargin, 77);
  }
}

// A memory stream written through the buffer is grown ahead of the writes and keeps, in the
// end, the capacity its own 256 KB steps give; the bytes are those written, in order.
TEST(NativeWriteBuffer, MemoryStreamEndsWithItsOwnCapacity) {
  TMVMemoryStream Stream;
  Stream.WriteString("head");
  std::string Expected = "head";
  {
    TMVFWriteBuffer Buffer(Stream);
    for (int I = 0; I < 30000; ++I) {
      const std::string Piece = std::to_string(I) + std::string(size_t(I % 97), char('a' + I % 26)) + "\r\n";
      Buffer.WriteBuffer(Piece.data(), int64_t(Piece.size()));
      Expected += Piece;
    }
    const std::string Large(200000, 'z');  // more than the buffer holds: written through at once
    Buffer.WriteBuffer(Large.data(), int64_t(Large.size()));
    Expected += Large;
    Buffer.Flush();
  }
  EXPECT_EQ(Stream.Bytes(), Expected);
  EXPECT_EQ(Stream.Position(), int64_t(Expected.size()));
  const int64_t Step = TMVMemoryStream::MemoryDelta;
  EXPECT_EQ(Stream.Capacity(), (int64_t(Expected.size()) + Step - 1) / Step * Step);
}

// A stream whose block was already larger than the save needs keeps it.
TEST(NativeWriteBuffer, MemoryStreamKeepsALargerBlock) {
  TMVMemoryStream Stream;
  Stream.WriteString(std::string(3 * TMVMemoryStream::MemoryDelta, 'x'));
  Stream.SetPosition(0);
  const int64_t Before = Stream.Capacity();
  {
    TMVFWriteBuffer Buffer(Stream);
    Buffer.WriteBuffer("abc", 3);
    Buffer.Flush();
  }
  EXPECT_EQ(Stream.Capacity(), Before);
  EXPECT_EQ(Stream.Size(), 3 * TMVMemoryStream::MemoryDelta);
  EXPECT_EQ(Stream.Bytes().substr(0, 4), "abcx");
}

}  // namespace
