// Text formats against coreutils' base64 and Python's binascii, and their registry.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/mvc/StringFormat.h"
#include "tests/support/TestSupport.h"

using mvx::BytesToText;
using mvx::TextToBytes;

namespace {

// The length is passed explicitly, so zero bytes inside Bytes are converted too; a negative length
// would stop at the first one.
std::string Encode(const std::string& Bytes, int32_t Id) {
  return BytesToText(Bytes.data(), int64_t(Bytes.size()), Id);
}
std::string Decode(const std::string& Text, int32_t Id) {
  return TextToBytes(Text.data(), int64_t(Text.size()), Id);
}

// Size and Seed fix the bytes, so a failing size can be run again with the same data.
std::string Sample(size_t Size, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::string Bytes(Size, '\0');
  for (char& C : Bytes)
    C = char(Random());
  return Bytes;
}

// The tools break their output into lines and the encoders here do not, so line breaks are removed
// before comparing.
std::string Stripped(std::string Text) {
  std::string Out;
  for (char C : Text)
    if (C != '\n' && C != '\r')
      Out += C;
  return Out;
}

}  // namespace

TEST(StringFormat, HexadecimalExamples) {
  EXPECT_EQ(Encode("\x01\xAB", 16), "01AB");
  EXPECT_EQ(Encode("\x01\xAB", 1016), "01ab");
  // Both prefixes, a space between digits and either letter case are accepted by both hexadecimal
  // formats. In "01AB7" the unpaired last digit is dropped.
  for (const char* Text : {"0x01AB", "$01ab", "01 ab", "01AB7"}) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(Decode(Text, 16), "\x01\xAB");
    EXPECT_EQ(Decode(Text, 1016), "\x01\xAB");
  }
  try {
    Decode("01AB!", 16);
    FAIL() << "no exception";
  } catch (const EStringFormat& E) {
    EXPECT_EQ(E.Message(), "Input is not an valid Hexadecimal Format.");
  }
}

TEST(StringFormat, Base64MatchesCoreutils) {
  // Three bytes fill a group of four characters. "ab" gives the indices 24, 22 and 8, hence "YWI",
  // and one "=" completes the group; decoding also accepts the text without it.
  EXPECT_EQ(Encode("abc", 4196), "YWJj");
  EXPECT_EQ(Encode("ab", 4196), "YWI=");
  EXPECT_EQ(Decode("YWI", 4196), "ab");
  EXPECT_EQ(Encode("ab", -1), "YWI=");  // the default format
  MVX_REQUIRE_TOOL("base64");
  // Sizes 1, 2 and 3 cover each remainder of a three-byte group. 100 bytes make 136 characters,
  // enough for the tool's default output to wrap.
  for (size_t Size : {size_t(1), size_t(2), size_t(3), size_t(100), size_t(1001)}) {
    SCOPED_TRACE(Size);
    const std::string Bytes = Sample(Size, unsigned(Size));
    const auto Result = mvx::test::RunTool({"base64", "-w", "0"}, Bytes);
    ASSERT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Encode(Bytes, 4196), Stripped(Result.Output));
    // coreutils' wrapped output decodes too: line breaks are skipped.
    const auto Wrapped = mvx::test::RunTool({"base64"}, Bytes);
    EXPECT_EQ(Decode(Wrapped.Output, 4196), Bytes);
  }
}

TEST(StringFormat, UUMatchesBinasciiAndSplitsLinesOf45) {
  // 46 bytes need two lines: a length character and 60 characters for the first 45 bytes, then a
  // length character and 4 for the last byte, 66 in all.
  EXPECT_EQ(Encode(std::string(46, 'x'), 21845).size(), 1 + 60 + 1 + 4u);
  MVX_REQUIRE_TOOL("python3");
  // 45 just fills a line, 46 starts a second, and 200 gives four full lines and one of 20 bytes.
  for (size_t Size : {size_t(1), size_t(45), size_t(46), size_t(200)}) {
    SCOPED_TRACE(Size);
    const std::string Bytes = Sample(Size, unsigned(Size) + 9);
    // binascii writes each line of at most 45 bytes with a line break; ours has none.
    const auto Result = mvx::test::RunTool(
        {"python3", "-c",
         "import sys,binascii\nd=sys.stdin.buffer.read()\n"
         "sys.stdout.write(''.join(binascii.b2a_uu(d[i:i+45],backtick=True).decode()"
         " for i in range(0,len(d),45)))"},
        Bytes);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    // The script asks for backticks because a zero group is written as "`" here; with binascii's
    // default, a space, the texts would differ.
    EXPECT_EQ(Encode(Bytes, 21845), Stripped(Result.Output));
    EXPECT_EQ(Decode(Encode(Bytes, 21845), 21845), Bytes);
    EXPECT_EQ(Decode(Result.Output, 21845), Bytes);
  }
}

TEST(StringFormat, UUMatchesSharutilsUuencode) {
  MVX_REQUIRE_TOOL("uuencode");
  const std::string Bytes = Sample(500, 3);
  const auto Result = mvx::test::RunTool({"uuencode", "data"}, Bytes);
  ASSERT_EQ(Result.ExitCode, 0);
  // The body lies between the "begin" line and the "`" / "end" lines.
  std::string Body;
  // Skips the "begin" line, which holds the mode and name and is not coded data.
  size_t Line = Result.Output.find('\n') + 1;
  while (Line < Result.Output.size()) {
    const size_t End = Result.Output.find('\n', Line);
    const std::string Text = Result.Output.substr(Line, End - Line);
    Line = End + 1;
    // A data line has a length character and at least one group of four, so neither end marker can
    // be mistaken for data.
    if (Text == "`" || Text == "end")
      break;
    Body += Text;
  }
  EXPECT_EQ(Encode(Bytes, 21845), Body);
}

// In the expected text the leading "1" is the length: it stands at index 3 of the alphabet. The
// sizes include empty input, both sides of a full line, and 91, which is two full lines and one
// byte.
TEST(StringFormat, XXRoundTripsWithItsAlphabet) {
  // "abc" is the group 0x616263: indices 24, 22, 9, 35 in the XX alphabet.
  EXPECT_EQ(Encode("abc", 22616), "1MK7X");
  for (size_t Size : {size_t(0), size_t(1), size_t(44), size_t(45), size_t(91)}) {
    const std::string Bytes = Sample(Size, 5);
    EXPECT_EQ(Decode(Encode(Bytes, 22616), 22616), Bytes);
  }
}

TEST(StringFormat, RegistryAndErrors) {
  ASSERT_NE(mvx::FindTextFormat(-1), nullptr);
  EXPECT_EQ(mvx::FindTextFormat(-1)->FormatId(), 4196);
  EXPECT_EQ(mvx::FindTextFormat(1)->DisplayName(), "copy Input to Output");
  EXPECT_EQ(mvx::FindTextFormat(22616)->DisplayName(), "XX Coding");
  EXPECT_EQ(mvx::FindTextFormat(7), nullptr);
  // Format 0 gives empty text without an error, whereas an unregistered number such as 7 raises an
  // exception, although FindTextFormat merely returns null for it.
  EXPECT_EQ(Encode("abc", 0), "");
  EXPECT_EQ(BytesToText("ab\0cd", -1, 16), "6162");  // negative length: up to the zero byte
  try {
    Encode("abc", 7);
    FAIL() << "no exception";
  } catch (const EStringFormat& E) {
    EXPECT_EQ(E.Message(), "String Format \"7\" not exists.");
  }
  try {
    // "~" lies above "`", the highest character of the UU alphabet, so it cannot be a length.
    Decode("~abc", 21845);
    FAIL() << "no exception";
  } catch (const EStringFormat& E) {
    EXPECT_EQ(E.Message(), "Input is not an valid UU Coding Format.");
  }
}

TEST(ByteHelpers, SwapRotateCompareXor) {
  EXPECT_EQ(mvx::SwapBytes32(0x11223344u), 0x44332211u);
  uint32_t Values[2] = {0x01020304u, 0xAABBCCDDu};
  mvx::SwapBytes32(Values, 2);
  EXPECT_EQ(Values[0], 0x04030201u);
  EXPECT_EQ(Values[1], 0xDDCCBBAAu);
  // The top bit comes back in at bit 0 while the old bit 0 moves to bit 1, giving 3.
  EXPECT_EQ(mvx::RotateLeft32(0x80000001u, 1), 0x00000003u);
  const uint8_t P[] = {1, 2, 3}, Q[] = {1, 2, 9};
  // The result is the difference of the first unequal bytes, here -6, and not just a sign. With
  // length 2 the unequal byte is not reached.
  EXPECT_EQ(mvx::CompareMemory(P, Q, 3), 3 - 9);
  EXPECT_EQ(mvx::CompareMemory(P, Q, 2), 0);
  uint8_t Target[3];
  mvx::XorBuffers(P, Q, 3, Target);
  EXPECT_EQ(Target[2], 3 ^ 9);
}
