/*
 * Checks how a TrueType font is cut down to the glyphs of the marked characters. TFontBuilder
 * makes a tiny font in memory, Subset loads it, marks codes and saves, and ReadSfnt takes the
 * result apart for comparison. The damage tests change a few bytes of a good font and expect an
 * exception with a fixed message. Two tests work on installed fonts instead and skip themselves
 * where what they need is absent.
 */
#include <gtest/gtest.h>

#include <map>

#include "pdf/PDFException.h"
#include "pdf/PDFUtils.h"
#include "platform/graphics/Font.h"
#include "pdf/TrueTypeFile.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

void PutU16(std::string& Out, uint32_t V) {
  Out += char((V >> 8) & 0xFF);
  Out += char(V & 0xFF);
}
void PutU32(std::string& Out, uint32_t V) {
  PutU16(Out, V >> 16);
  PutU16(Out, V & 0xFFFF);
}

// A small TrueType font built table by table, so that each defect can be placed exactly.
struct TFontBuilder {
  std::vector<std::string> Glyphs;                                // glyf data of each glyph
  std::vector<std::tuple<uint16_t, uint16_t, int16_t>> Segments;  // start, end, delta
  uint16_t CmapPlatform = 3, CmapEncoding = 1;
  bool LongLoca = false;
  std::map<std::string, std::string> Replace;  // tables put in as given

  // Writes one encoding record and a format 4 subtable, whose end, start, delta and range offset
  // arrays run in parallel. Segments must be listed in ascending code order, since the closing
  // 0xFFFF segment is put last and the format wants them sorted.
  std::string Cmap() const {
    std::string Sub;
    const size_t N = Segments.size() + 1;  // and the closing 0xFFFF segment
    PutU16(Sub, 4);
    // Eight header words, counting the reserved one, make 16 bytes, and each segment adds four
    // words: three segments give 16 + 24 = 40.
    PutU16(Sub, uint32_t(16 + N * 8));
    PutU16(Sub, 0);
    PutU16(Sub, uint32_t(N * 2));
    PutU16(Sub, 0), PutU16(Sub, 0), PutU16(Sub, 0);  // search fields, unused by the reader
    for (const auto& [Start, End, Delta] : Segments)
      PutU16(Sub, End);
    PutU16(Sub, 0xFFFF);
    PutU16(Sub, 0);  // reserved
    for (const auto& [Start, End, Delta] : Segments)
      PutU16(Sub, Start);
    PutU16(Sub, 0xFFFF);
    // Glyph numbers are code plus delta modulo 65536, so a negative delta survives the cast: 'A'
    // is 65, the delta -64 is stored as 0xFFC0, and the sum 0x10001 wraps to glyph 1.
    for (const auto& [Start, End, Delta] : Segments)
      PutU16(Sub, uint16_t(Delta));
    // Delta 1 sends 0xFFFF to 0x10000, which wraps to glyph 0.
    PutU16(Sub, 1);
    for (size_t I = 0; I < N; ++I)
      PutU16(Sub, 0);  // range offsets
    std::string Table;
    PutU16(Table, 0);
    PutU16(Table, 1);
    PutU16(Table, CmapPlatform);
    PutU16(Table, CmapEncoding);
    PutU32(Table, 12);
    return Table + Sub;
  }

  std::map<std::string, std::string> Tables() const {
    std::map<std::string, std::string> T;
    std::string Head(54, '\0');
    // Low byte of the big-endian loca format field at offset 50.
    Head[51] = LongLoca ? 1 : 0;
    T["head"] = Head;
    std::string Maxp;
    PutU32(Maxp, 0x00005000);
    PutU16(Maxp, uint32_t(Glyphs.size()));
    T["maxp"] = Maxp;
    T["hhea"] = std::string(36, '\x01');
    T["hmtx"] = std::string(Glyphs.size() * 4, '\x02');
    T["prep"] = "\xB0\x01";  // odd length: padded in the file
    T["cmap"] = Cmap();
    std::string Loca, Glyf;
    for (const std::string& G : Glyphs) {
      // Short entries hold half the offset, so each glyph must have an even length: 12 bytes are
      // stored as 6, while an odd length would lose its last bit.
      LongLoca ? PutU32(Loca, uint32_t(Glyf.size())) : PutU16(Loca, uint32_t(Glyf.size() / 2));
      Glyf += G;
    }
    LongLoca ? PutU32(Loca, uint32_t(Glyf.size())) : PutU16(Loca, uint32_t(Glyf.size() / 2));
    T["loca"] = Loca;
    T["glyf"] = Glyf;
    T["name"] = "not written";
    for (const auto& [Tag, Data] : Replace)
      T[Tag] = Data;
    return T;
  }

  std::string Build() const {
    const auto T = Tables();
    std::string File;
    PutU32(File, 0x00010000);
    PutU16(File, uint32_t(T.size()));
    PutU16(File, 0x80), PutU16(File, 3), PutU16(File, 0x20);
    uint32_t Offset = uint32_t(12 + 16 * T.size());
    std::string Data;
    for (const auto& [Tag, Bytes] : T) {
      File += Tag;
      PutU32(File, 0x12345678);
      PutU32(File, Offset + uint32_t(Data.size()));
      PutU32(File, uint32_t(Bytes.size()));
      Data += Bytes;
      // The outer remainder turns a padding of 4 into 0 for data already aligned. Padding Data
      // alone is enough, as it starts at 12 + 16 * n, itself a multiple of 4.
      Data.append((4 - Data.size() % 4) % 4, '\0');
    }
    return File + Data;
  }
};

// A simple glyph of one contour (only its contour count matters here), even-sized.
std::string Simple(char Fill) {
  // The length is spelled out because the literal begins with a zero byte and would otherwise make
  // an empty string. The fill tells the glyphs apart in a joined glyf table.
  return std::string("\x00\x01", 2) + std::string(10, Fill);
}

// A composite glyph naming the given components (word arguments, a scale on the first).
std::string Composite(const std::vector<uint16_t>& Components) {
  std::string G("\xFF\xFF", 2);
  G += std::string(8, '\0');  // bounding box
  for (size_t I = 0; I < Components.size(); ++I) {
    uint16_t Flags = 0x0001;  // word arguments
    // The scale adds a word to the first record, making it 10 bytes and not 8, so a reader that
    // ignores the flag misses the second component.
    if (I == 0)
      Flags |= 0x0008;  // a scale
    if (I + 1 < Components.size())
      Flags |= 0x0020;  // more components
    PutU16(G, Flags);
    PutU16(G, Components[I]);
    PutU32(G, 0);
    if (I == 0)
      PutU16(G, 0x4000);
  }
  return G;
}

// Glyph 0 .notdef, 1 'A', 2 'B', 3 accent, 4 'C' = composite of 1 and 3, 5 unused.
TFontBuilder SampleFont() {
  TFontBuilder F;
  F.Glyphs = {Simple('0'), Simple('a'), Simple('b'), Simple('c'), Composite({1, 3}), Simple('e')};
  F.Segments = {{'A', 'B', int16_t(1 - 'A')}, {'C', 'C', int16_t(4 - 'C')}};
  return F;
}

// An sfnt file taken apart. Order keeps the directory's sequence, which the sorted map loses.
struct TSubset {
  std::map<std::string, std::string> Tables;
  std::vector<std::string> Order;
  std::string Bytes;
};

// Reads the directory without help from TTrueTypeFile. A position past the end throws from at() or
// substr(), but a length past the end is merely cut short by substr().
TSubset ReadSfnt(const std::string& File) {
  TSubset S;
  S.Bytes = File;
  auto U16 = [&](size_t At) {
    return uint32_t(uint8_t(File.at(At))) << 8 | uint8_t(File.at(At + 1));
  };
  auto U32 = [&](size_t At) { return U16(At) << 16 | U16(At + 2); };
  const uint32_t Count = U16(4);
  for (uint32_t I = 0; I < Count; ++I) {
    const std::string Tag = File.substr(12 + I * 16, 4);
    const uint32_t Offset = U32(12 + I * 16 + 8), Length = U32(12 + I * 16 + 12);
    EXPECT_EQ(Offset % 4, 0u) << Tag;
    S.Tables[Tag] = File.substr(Offset, Length);
    S.Order.push_back(Tag);
  }
  return S;
}

// The source goes back to its start before loading, since writing left it at the end. Saving is
// handed the same stream again, so it has to live until then.
TSubset Subset(const std::string& Font, const std::vector<uint16_t>& Codes) {
  TMemoryStream Source, Target;
  Source.WriteString(Font);
  Source.SetPosition(0);
  TTrueTypeFile File;
  File.LoadFromStream(Source);
  for (uint16_t Code : Codes)
    File.MarkCharacter(Code);
  File.SaveToStream(Source, Target);
  return ReadSfnt(Target.Bytes());
}

TEST(PdfTrueType, KeepsMarkedGlyphsAndComponentsInTheFixedTableOrder) {
  const TFontBuilder F = SampleFont();
  const TSubset S = Subset(F.Build(), {'C'});
  EXPECT_EQ(S.Order, (std::vector<std::string>{"hhea", "loca", "cmap", "head", "maxp", "prep",
                                               "glyf", "hmtx"}));
  // C (glyph 4) is composite of A and the accent; both come along though not asked for.
  EXPECT_EQ(S.Tables.at("glyf"), Simple('a') + Simple('c') + Composite({1, 3}));
  std::string Loca;
  const uint32_t End = 24 + uint32_t(Composite({1, 3}).size());
  // Unkept glyphs stay as empty ranges, so the numbers do not shift: 1 spans 0 to 12, 3 spans 12
  // to 24 and 4 spans 24 to 52, while 0, 2 and 5 begin and end at the same offset.
  for (uint32_t Offset : {0u, 0u, 12u, 12u, 24u, End, End})
    PutU16(Loca, Offset / 2);
  EXPECT_EQ(S.Tables.at("loca"), Loca);
  EXPECT_EQ(S.Tables.at("cmap"), F.Tables().at("cmap"));
  EXPECT_EQ(S.Tables.at("prep"), "\xB0\x01");
  EXPECT_EQ(S.Bytes.size() % 4, 0u);
}

// Marking 'A' follows glyph 1 to 2 and back to 1, and must stop at a glyph already marked. The bad
// index 999 is passed over, yet stays in the glyph data, which is copied untouched.
TEST(PdfTrueType, CompositeCyclesAndBadComponentIndicesEndCleanly) {
  TFontBuilder F = SampleFont();
  F.Glyphs[1] = Composite({2, 999});  // an index outside the font
  F.Glyphs[2] = Composite({1});       // and back: a cycle
  const TSubset S = Subset(F.Build(), {'A'});
  EXPECT_EQ(S.Tables.at("glyf"), Composite({2, 999}) + Composite({1}));
}

TEST(PdfTrueType, SymbolFontsAreLookedUpAtF000) {
  TFontBuilder F = SampleFont();
  F.CmapEncoding = 0;
  // The delta wraps through 16 bits: 0xF042 plus 0x0FC0 is 0x10002, so the byte 'B' lands on glyph
  // 2 once 0xF000 is added to it.
  F.Segments = {{0xF041, 0xF042, int16_t(1 - 0xF041)}};
  const std::string Font = F.Build();
  const TSubset S = Subset(Font, {'B'});
  EXPECT_EQ(S.Tables.at("glyf"), Simple('b'));
  TMemoryStream Target;
  SubsetTrueTypeFont(Font, "Sym", {'A'}, 2, Target);
  EXPECT_EQ(ReadSfnt(Target.Bytes()).Tables.at("glyf"), Simple('a'));
}

TEST(PdfTrueType, FontWithoutFormatFourCmapIsCopiedUnchanged) {
  TFontBuilder F = SampleFont();
  std::string Cmap;
  PutU16(Cmap, 0), PutU16(Cmap, 1), PutU16(Cmap, 3), PutU16(Cmap, 1), PutU32(Cmap, 12);
  PutU16(Cmap, 6), PutU16(Cmap, 12), PutU16(Cmap, 0), PutU16(Cmap, 'A'), PutU16(Cmap, 1),
      PutU16(Cmap, 1);
  F.Replace["cmap"] = Cmap;
  const TSubset S = Subset(F.Build(), {'A'});
  // Even glyf and loca stay whole although only 'A' was marked, because without a readable map
  // nothing says which glyphs are wanted. name is left out all the same.
  for (const auto& [Tag, Data] : F.Tables()) {
    if (Tag != "name") {
      EXPECT_EQ(S.Tables.at(Tag), Data) << Tag;
    }
  }
  EXPECT_EQ(S.Tables.count("name"), 0u);
}

TEST(PdfTrueType, LongLocaAndUnmappedCodes) {
  TFontBuilder F = SampleFont();
  F.LongLoca = true;
  // 'z' lies between the segments and 0xFFFF falls in the closing one, whose delta gives 0.
  const TSubset S = Subset(F.Build(), {'B', 'z', 0xFFFF});
  EXPECT_EQ(S.Tables.at("glyf"), Simple('0') + Simple('b'));  // unmapped codes keep glyph 0
  EXPECT_EQ(S.Tables.at("loca").size(), 7u * 4);
}

std::string Patched(std::string Font, const std::string& Tag, size_t At, const std::string& Bytes) {
  const uint32_t Count = uint32_t(uint8_t(Font[4])) << 8 | uint8_t(Font[5]);
  for (uint32_t I = 0; I < Count; ++I)
    if (Font.substr(12 + I * 16, 4) == Tag) {
      const size_t Offset = size_t(uint8_t(Font[12 + I * 16 + 8])) << 24 |
                            size_t(uint8_t(Font[12 + I * 16 + 9])) << 16 |
                            size_t(uint8_t(Font[12 + I * 16 + 10])) << 8 |
                            uint8_t(Font[12 + I * 16 + 11]);
      Font.replace(Offset + At, Bytes.size(), Bytes);
    }
  return Font;
}

// Changes a 4-byte field of a table's directory record: Field 8 is the offset, 12 the length.
// Bytes must be four long, or everything behind it would shift.
std::string DirectoryPatched(std::string Font, const std::string& Tag, size_t Field,
                             const std::string& Bytes) {
  for (size_t I = 0; I + 16 <= Font.size() && I < 12 + 16 * 16; I += 16)
    if (Font.substr(12 + I, 4) == Tag)
      Font.replace(12 + I + Field, 4, Bytes);
  return Font;
}

TEST(PdfTrueType, DamagedFontsFailCleanly) {
  const std::string Good = SampleFont().Build();
  // Cutting at 8 falls short of the 12-byte offset table, at 40 inside the second directory
  // record. loca entry 1 set to 0x10 means byte 32, past the next entry's 24, so glyph 1 would
  // have a negative length. Literals with zero bytes carry their length so that they are not cut.
  const std::pair<std::string, const char*> Cases[] = {
      {Good.substr(0, 8), "File corrupt"},   // short offset table
      {Good.substr(0, 40), "File corrupt"},  // short directory
      {std::string("OTTO") + Good.substr(4), "Unknown version or file corrupt"},  // CFF outlines
      {DirectoryPatched(Good, "glyf", 8, "\x7F\xFF\xFF\xF0"),
       "File read error"},  // table offset past the end
      {DirectoryPatched(Good, "loca", 12, std::string("\0\0\0\x04", 4)),
       "File read error"},                                        // loca too short
      {Patched(Good, "loca", 4, "\x7F\x00"), "File read error"},  // loca beyond glyf
      {Patched(Good, "loca", 2, std::string("\x00\x10", 2)), "File read error"},  // loca decreasing
      {Patched(Good, "cmap", 2, "\x40\x00"), "File read error"},  // encoding records past the table
      {Patched(Good, "cmap", 12 + 6, "\x7F\xFE"),
       "File read error"},  // segment count past the subtable
      {Patched(Good, "cmap", 12 + 6, std::string("\x00\x03", 2)),
       "File read error"},  // odd segCountX2
      {Patched(Good, "cmap", 12 + 6, std::string("\x00\x00", 2)),
       "File read error"},  // no segments
      {Patched(Good, "cmap", 8, std::string("\x00\x01\x00\x00", 4)),
       "File read error"},  // subtable offset past the table
      {DirectoryPatched(Good, "head", 12, std::string("\0\0\0\x10", 4)),
       "File read error"},  // head too short
  };
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(I);
    const auto& [Font, Message] = Cases[I];
    TMemoryStream Source, Target;
    Source.WriteString(Font);
    Source.SetPosition(0);
    TTrueTypeFile File;
    // Loading, marking and saving share the block because a defect may be noticed in any of the
    // three.
    try {
      File.LoadFromStream(Source);
      File.MarkCharacter('C');
      File.SaveToStream(Source, Target);
      ADD_FAILURE() << "accepted";
    } catch (const ETrueTypeFile& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
}

TEST(PdfTrueType, RangeOffsetsOutsideTheGlyphArrayGiveGlyphZero) {
  TFontBuilder F = SampleFont();
  std::string Font = F.Build();
  // The first segment's range offset points far past the glyph index array.
  const size_t Segments = F.Segments.size() + 1;
  // Skips the 12 bytes before the subtable, its 16 header bytes and three arrays of two bytes per
  // segment: with three segments that is 12 + 16 + 18 = 46, the first range offset.
  Font = Patched(Font, "cmap", 12 + 16 + 6 * Segments, "\x7F\xF0");
  TMemoryStream Source;
  Source.WriteString(Font);
  Source.SetPosition(0);
  TTrueTypeFile File;
  File.LoadFromStream(Source);
  // A glyph index that cannot be reached is treated as a missing character, unlike the damage
  // above, which raises an exception.
  EXPECT_EQ(File.GlyphIndex('A'), 0);
  File.MarkCharacter('A');
  EXPECT_TRUE(File.GlyphUsed(0));
  EXPECT_FALSE(File.GlyphUsed(1));
}

TEST(PdfTrueType, NoFontDataAndNoCharacters) {
  TMemoryStream Target;
  try {
    SubsetTrueTypeFont("", "Missing Face", {'A'}, 0, Target);
    ADD_FAILURE() << "accepted";
  } catch (const TPDFException& E) {
    EXPECT_EQ(E.Message(), "Cannot receive data for font Missing Face");
  }
  SubsetTrueTypeFont(SampleFont().Build(), "Sample", {}, 0, Target);
  // The failed call was given the same Target, so this also shows that it left nothing behind.
  EXPECT_EQ(Target.Size(), 0);
}

const char* const LiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string Python() {
  // Debian's interpreter, where python3-fonttools is installed.
  if (!FindTool("/usr/bin/python3").empty() || mvx::FileExists("/usr/bin/python3"))
    return "/usr/bin/python3";
  return "python3";
}

TEST(PdfTrueType, LiberationSubsetIsAcceptedByFontTools) {
  if (!mvx::FileExists(LiberationSans))
    GTEST_SKIP() << "Liberation Sans is not installed";
  if (RunTool({Python(), "-c", "import fontTools.ttLib"}).ExitCode != 0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  TempDir Dir;
  TMemoryStream Target;
  // "Ab" and an A with acute, code 0xC1 of code page 1252, whose glyph is composite.
  SubsetTrueTypeFont(ReadFileBytes(LiberationSans), "Liberation Sans", {'A', 'b', 0xC1}, 0, Target);
  Target.SaveToFile(Dir.File("subset.ttf"));
  // The script prints one fact per line for the checks below. A composite counts as -1 contours
  // and a glyph without data as 0, so a component is reported as 1 when its outline or its own
  // parts are present.
  const std::string Script = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f['cmap'].getcmap(3, 1).cmap
glyf = f['glyf']
def contours(name):
    g = glyf[name]
    return -1 if g.isComposite() else g.numberOfContours
for ch in 'Ab':
    print(ch, contours(cmap[ord(ch)]))
acute = glyf[cmap[0xC1]]
print('composite', acute.isComposite())
for c in acute.components:
    print('component', 1 if contours(c.glyphName) != 0 else 0)
print('c', contours(cmap[ord('c')]))
print('glyphs', f['maxp'].numGlyphs, len(f.getGlyphOrder()))
)";
  const ToolResult R = RunTool({Python(), "-c", Script, Dir.File("subset.ttf")});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors;
  EXPECT_NE(R.Output.find("A 2\n"), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("b 2\n"), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("composite True\ncomponent 1\ncomponent 1\n"), std::string::npos)
      << R.Output;
  EXPECT_NE(R.Output.find("c 0\n"), std::string::npos) << R.Output;
  EXPECT_LT(Target.Size(), int64_t(ReadFileBytes(LiberationSans).size()) / 2);
}

TEST(PdfTrueType, SubsetOfASystemFaceFromTheFontLayer) {
  if (!IsTrueTypeFont("Liberation Serif"))
    GTEST_SKIP() << "Liberation Serif is not installed";
  EXPECT_FALSE(IsTrueTypeFont(""));
  EXPECT_FALSE(IsTrueTypeFont("No Such Face Anywhere"));
  TLogFont Request;
  Request.lfHeight = -1000;
  Request.lfWeight = FW_BOLD;
  Request.lfFaceName = "Liberation Serif";
  const std::string Data = TFontHandle::Create(Request)->FontData();
  ASSERT_FALSE(Data.empty());
  TMemoryStream Target;
  // Cyrillic: code 192 of code page 1251 is U+0410.
  SubsetTrueTypeFont(Data, "Liberation Serif", {192}, 204, Target);
  TMemoryStream Source;
  Source.WriteString(Data);
  Source.SetPosition(0);
  TTrueTypeFile Whole;
  Whole.LoadFromStream(Source);
  // The letter is looked up in the complete font first: were it absent, the subset would hold just
  // glyph 0 and the size checks below would prove little.
  const uint16_t Glyph = Whole.GlyphIndex(0x0410);
  ASSERT_NE(Glyph, 0);
  const TSubset S = ReadSfnt(Target.Bytes());
  EXPECT_EQ(S.Order.front(), "hhea");
  EXPECT_GT(S.Tables.at("glyf").size(), 0u);
  EXPECT_LT(S.Tables.at("glyf").size(), 2000u);  // that one glyph (and nothing of the rest)
}

TEST(PdfTrueType, CodesOfTheEmbeddingStyles) {
  std::array<bool, 256> Used{};
  Used['A'] = Used[7] = Used[200] = true;
  // Code 7 is left out although it is used, as codes below 32 are not embedded; the full set is
  // then 256 - 32 = 224 codes.
  EXPECT_EQ(mvx::SubsetCodes(fetUsedGlyphsOnly, Used), (std::vector<uint8_t>{'A', 200}));
  EXPECT_EQ(mvx::SubsetCodes(fetFullCharset, Used).size(), 224u);
  EXPECT_TRUE(mvx::SubsetCodes(fetFullFont, Used).empty());
  constexpr std::pair<uint8_t, uint32_t> Pages[] = {
      {0, 1252},   {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
      {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {2, 1252},   {77, 1252}};
  for (const auto& [Charset, Page] : Pages)
    EXPECT_EQ(mvx::FontCharsetCodePage(Charset), Page) << int(Charset);
}

}  // namespace
