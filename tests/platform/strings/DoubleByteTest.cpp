// Every byte and every lead-byte pair of the double-byte pages, judged against the CJK codecs
// of Debian's python3, which are built from the published vendor tables independently of ICU.
#include "platform/CodePage.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mvx;

namespace {

// Prints "<hex bytes> <hex unit>" per sequence, or "-" when the codec has no single character.
constexpr const char* DecodeAllScript = R"(
import sys
name, leads = sys.argv[1], set(bytes.fromhex(sys.argv[2]))
out = []
for b in range(256):
    seqs = [bytes([b, t]) for t in range(256)] if b in leads else [bytes([b])]
    for s in seqs:
        try:
            u = s.decode(name)
        except UnicodeDecodeError:
            u = None
        out.append('%s %s' % (s.hex(), '%04x' % ord(u) if u is not None and len(u) == 1 else '-'))
print('\n'.join(out))
)";

std::string LeadBytesHex(uint32_t Page) {
  std::string Hex;
  const char* Digits = "0123456789abcdef";
  for (int Byte = 0; Byte < 256; ++Byte)
    if (IsDBCSLeadByte(Page, uint8_t(Byte))) {
      Hex.push_back(Digits[Byte >> 4]);
      Hex.push_back(Digits[Byte & 15]);
    }
  return Hex;
}

std::string FromHex(const std::string& Hex) {
  std::string Bytes;
  for (size_t I = 0; I + 1 < Hex.size(); I += 2)
    Bytes.push_back(char(std::stoi(Hex.substr(I, 2), nullptr, 16)));
  return Bytes;
}

bool IsPrivateUse(char16_t Unit) {
  return Unit >= 0xE000 && Unit <= 0xF8FF;
}

}  // namespace

TEST(DoubleByteCodePage, EverySequenceMatchesPythonCodecs) {
  MVX_REQUIRE_TOOL("python3");
  struct TCase {
    uint32_t Page;
    const char* Codec;
  };
  constexpr TCase Cases[] = {
      {932, "cp932"}, {936, "gbk"}, {949, "cp949"}, {950, "cp950"}, {1361, "johab"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Codec);
    const auto Result =
        test::RunTool({"python3", "-c", DecodeAllScript, Case.Codec, LeadBytesHex(Case.Page)});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    std::istringstream Lines(Result.Output);
    std::string Hex, Unit;
    std::vector<std::string> Wrong;
    size_t Defined = 0;
    while (Lines >> Hex >> Unit) {
      const std::string Bytes = FromHex(Hex);
      const WideString Ours = AnsiToWide(Case.Page, Bytes);
      ASSERT_EQ(Ours.size(), 1u) << Hex;
      const char16_t Got = Ours[0];
      if (Unit != "-") {
        ++Defined;
        // Python's cp950 reads the ETEN extension rows C6A1-C7FC as kana, Cyrillic and circled
        // numbers; the Windows page keeps them for user-defined characters (private use).
        const bool EtenRow = Case.Page == 950 && Hex >= "c6a1" && Hex <= "c8fe";
        if (EtenRow && IsPrivateUse(Got))
          continue;
        if (Got != char16_t(std::stoi(Unit, nullptr, 16)))
          Wrong.push_back(Hex + ": python " + Unit + ", ours " + std::to_string(int(Got)));
      } else if (Got != u'?' && !IsPrivateUse(Got) && Hex != "80") {
        // Beyond the codec's table only the user-defined (private-use) areas, and 0x80 as
        // U+0080 or the euro sign, are defined.
        Wrong.push_back(Hex + ": python none, ours " + std::to_string(int(Got)));
      }
      // Whatever a sequence reads as is written back as bytes that read as the same.
      if (Got != u'?') {
        EXPECT_EQ(AnsiToWide(Case.Page, WideToAnsi(Case.Page, Ours)), Ours) << Hex;
      }
    }
    EXPECT_GT(Defined, 7000u);
    EXPECT_TRUE(Wrong.empty()) << Wrong.size() << " differences, first: " << Wrong.front();
  }
}
