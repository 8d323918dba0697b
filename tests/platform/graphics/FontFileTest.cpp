// Font files: collection members written out standalone, and damaged files read safely.
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsTestSupport.h"
#include "platform/graphics/SfntFile.h"
#include "tests/support/TestSupport.h"

using namespace mvx;
using namespace mvx::test;

namespace {

uint32_t ReadU32(const std::string& Bytes, size_t At) {
  return uint32_t(uint8_t(Bytes[At])) << 24 | uint32_t(uint8_t(Bytes[At + 1])) << 16 |
         uint32_t(uint8_t(Bytes[At + 2])) << 8 | uint8_t(Bytes[At + 3]);
}
void WriteU32(std::string& Bytes, size_t At, uint32_t Value) {
  for (int I = 0; I < 4; ++I)
    Bytes[At + size_t(I)] = char(Value >> (24 - 8 * I));
}
std::string U32(uint32_t Value) {
  std::string Out(4, '\0');
  WriteU32(Out, 0, Value);
  return Out;
}

// A collection of two faces that share the tables of the fixed font: the header, the font with
// its table offsets moved past the header, then a second directory pointing at the same tables.
std::string MakeCollection(const std::string& Font) {
  const size_t Header = 20;  // tag, version, count, two offsets
  std::string Moved = Font;
  const uint16_t Tables = uint16_t(uint8_t(Font[4]) << 8 | uint8_t(Font[5]));
  for (uint16_t I = 0; I < Tables; ++I)
    WriteU32(Moved, 12 + size_t(I) * 16 + 8, ReadU32(Font, 12 + size_t(I) * 16 + 8) + uint32_t(Header));
  const std::string Directory = Moved.substr(0, 12 + size_t(Tables) * 16);
  return "ttcf" + U32(0x00010000) + U32(2) + U32(uint32_t(Header)) + U32(uint32_t(Header + Moved.size())) + Moved +
         Directory;
}

std::shared_ptr<const TSfntFace> ParseBytes(const std::string& Bytes, int32_t Index) {
  return TSfntFace::Parse(std::make_shared<const std::string>(Bytes), Index);
}

}  // namespace

TEST(SfntFile, CollectionMemberIsWrittenOutStandalone) {
  const std::string Font = ReadFileBytes(FixedFontPath());
  const std::string Collection = MakeCollection(Font);
  const auto Original = ParseBytes(Font, 0);
  ASSERT_TRUE(Original);
  EXPECT_FALSE(ParseBytes(Collection, 2));
  for (int32_t Index : {0, 1}) {
    SCOPED_TRACE(Index);
    const auto Member = ParseBytes(Collection, Index);
    ASSERT_TRUE(Member);
    EXPECT_TRUE(Member->IsCollectionMember());
    const std::string Standalone = Member->StandaloneData();
    EXPECT_EQ(Standalone.size() % 4, 0u);
    const auto Again = ParseBytes(Standalone, 0);
    ASSERT_TRUE(Again);
    for (const char* Tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
      EXPECT_EQ(Again->Table(Tag).Data, Original->Table(Tag).Data) << Tag;
    EXPECT_EQ(Again->GlyphIndex(U'A'), 2u);
  }
  // An independent reader takes the written face for the font it is.
  MVX_REQUIRE_TOOL("fc-scan");
  TempDir Dir;
  WriteFileBytes(Dir.File("member.ttf"), ParseBytes(Collection, 1)->StandaloneData());
  const ToolResult Scan = RunTool({"fc-scan", "--format", "%{family}|%{fontformat}", Dir.File("member.ttf")});
  EXPECT_EQ(Scan.ExitCode, 0);
  EXPECT_EQ(Scan.Output, "MVX Fixed Test|TrueType");
}

TEST(SfntFile, GlyphLookupAndMetrics) {
  const auto Face = ParseBytes(ReadFileBytes(FixedFontPath()), 0);
  ASSERT_TRUE(Face);
  EXPECT_EQ(Face->UnitsPerEm, 1000);
  EXPECT_EQ(Face->WinAscent, 800);
  EXPECT_EQ(Face->WinDescent, 200);
  EXPECT_EQ(Face->GlyphIndex(U' '), 1u);
  EXPECT_EQ(Face->GlyphIndex(U'\u05D0'), 2u);
  EXPECT_EQ(Face->GlyphIndex(U'\u4E00'), 0u);    // not mapped
  EXPECT_EQ(Face->GlyphIndex(U'\U0001F600'), 0u);
  EXPECT_EQ(Face->AdvanceWidth(2), 600);
  EXPECT_EQ(Face->AdvanceWidth(99), 600);  // past the long metrics: the last advance
  int16_t XMin = 0, XMax = 0;
  EXPECT_TRUE(Face->GlyphXBounds(2, XMin, XMax));
  EXPECT_EQ(XMin, 100);
  EXPECT_EQ(XMax, 500);
  EXPECT_FALSE(Face->GlyphXBounds(1, XMin, XMax));  // the empty space glyph
  EXPECT_EQ(Face->Name(1), "MVX Fixed Test");
}

TEST(SfntFile, DamagedFilesAreReadSafely) {
  const std::string Font = ReadFileBytes(FixedFontPath());
  std::string TableBeyondEnd = Font;
  WriteU32(TableBeyondEnd, 12 + 3 * 16 + 8, 0x7FFFFFF0);  // "head" starts far past the end
  std::string HugeCollection = "ttcf" + U32(0x00010000) + U32(0xFFFFFFFF) + U32(16);
  std::string HugeTableCount = Font;
  HugeTableCount[4] = char(0xFF);
  HugeTableCount[5] = char(0xFF);
  const std::pair<const char*, std::string> Bad[] = {
      {"empty", ""},
      {"not a font", "hello, world"},
      {"head beyond the end", TableBeyondEnd},
      {"collection claiming 2^32 faces", HugeCollection},
      {"directory longer than the file", HugeTableCount},
  };
  for (const auto& [What, Bytes] : Bad) {
    SCOPED_TRACE(What);
    EXPECT_FALSE(ParseBytes(Bytes, 0));
  }
  // Every truncation either fails or gives a face whose lookups stay within the bytes.
  for (size_t Length = 0; Length < Font.size(); Length += 5) {
    const auto Face = ParseBytes(Font.substr(0, Length), 0);
    if (!Face)
      continue;
    for (char32_t C : {U'A', U' ', U'\u05D0', U'\uFFFF'}) {
      const uint32_t Glyph = Face->GlyphIndex(C);
      EXPECT_LT(Glyph, std::max(1u, Face->GlyphCount()));
      int16_t XMin, XMax;
      Face->GlyphXBounds(Glyph, XMin, XMax);
      Face->AdvanceWidth(Glyph);
      Face->LeftSideBearing(Glyph);
    }
    Face->Name(1);
    Face->StandaloneData();
  }
}
