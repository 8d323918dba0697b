/*
 * Turns the bytes of a TrueType, OpenType or collection file into a face that answers questions
 * about metrics, glyphs and names. Parse picks the face, then reads the table directory, the
 * metrics and the character map in that order, since each step finds its tables through the
 * directory. After that the lookups are const and read big-endian values straight from views into
 * the shared file bytes, which the face keeps alive through FBytes. A fallback face has no bytes
 * at all and answers with fixed figures. StandaloneData goes the other way and writes one face of
 * a collection out as a file of its own.
 */
#include "platform/graphics/SfntFile.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace mvx {
namespace {

// Packs four characters into the big-endian number that U32 reads from a file, so "head" becomes
// 0x68656164. Four characters are read in every case, which is why short tags carry a trailing
// space, as in "CFF ". The casts through uint8_t keep a negative char from spreading its sign
// bits.
constexpr uint32_t MakeTag(const char* Tag) {
  return uint32_t(uint8_t(Tag[0])) << 24 | uint32_t(uint8_t(Tag[1])) << 16 | uint32_t(uint8_t(Tag[2])) << 8 |
         uint32_t(uint8_t(Tag[3]));
}

// High byte first, as the font format stores its numbers: 0x1234 is appended as 0x12, 0x34.
void PutU16(std::string& Out, uint16_t Value) {
  Out.push_back(char(Value >> 8));
  Out.push_back(char(Value & 0xFF));
}
void PutU32(std::string& Out, uint32_t Value) {
  PutU16(Out, uint16_t(Value >> 16));
  PutU16(Out, uint16_t(Value & 0xFFFF));
}

}  // namespace

// Returns null for missing bytes, an index outside the file's faces, an unreadable directory or a
// lack of the required tables; the other tables are optional.
std::shared_ptr<const TSfntFace> TSfntFace::Parse(std::shared_ptr<const std::string> Bytes, int32_t FaceIndex) {
  if (!Bytes || FaceIndex < 0)
    return nullptr;
  auto Face = std::make_shared<TSfntFace>();
  Face->FBytes = Bytes;
  const TSfntTable File{std::string_view(*Bytes)};
  size_t Directory = 0;
  if (File.U32(0) == MakeTag("ttcf")) {
    // Collection header: tag, version, face count, then one 32-bit offset per face.
    const uint32_t Count = File.U32(8);
    // The count comes from the file and may exceed what is there, so the offset slot is checked
    // too. Face 2 has its slot at 12 + 2 * 4 = 20.
    if (uint32_t(FaceIndex) >= Count || !File.Has(12 + size_t(FaceIndex) * 4, 4))
      return nullptr;
    Directory = File.U32(12 + size_t(FaceIndex) * 4);
    Face->FCollection = true;
  } else if (FaceIndex != 0) {
    // A file that is not a collection holds a single face, so index 0 is the only valid one.
    return nullptr;
  }
  if (!Face->ReadDirectory(Directory))
    return nullptr;
  // The lengths cover every field ReadMetrics takes from these two tables: the last ones are at
  // offset 50 in head and 34 in hhea, each two bytes long.
  if (!Face->Table("head").Has(0, 54) || !Face->Table("hhea").Has(0, 36) || !Face->Table("hmtx").Present())
    return nullptr;
  Face->ReadMetrics();
  Face->ReadCmap();
  return Face;
}

// A face without a file. FBytes stays null, so code that reaches for the bytes has to test
// FFallback first, as Table and StandaloneData do.
std::shared_ptr<const TSfntFace> TSfntFace::Fallback() {
  auto Face = std::make_shared<TSfntFace>();
  Face->FFallback = true;
  Face->HasOS2 = true;
  Face->XHeight = 500;
  Face->CapHeight = 700;
  Face->YMax = 800;
  Face->YMin = -200;
  Face->XMax = 500;
  Face->UnderlinePosition = -100;
  Face->UnderlineThickness = 50;
  Face->StrikeoutPosition = 250;
  Face->StrikeoutSize = 50;
  return Face;
}

bool TSfntFace::ReadDirectory(size_t DirectoryOffset) {
  const TSfntTable File{std::string_view(*FBytes)};
  // Offset table: version, table count, search range, entry selector, range shift.
  if (!File.Has(DirectoryOffset, 12))
    return false;
  FSfntVersion = File.U32(DirectoryOffset);
  if (FSfntVersion != 0x00010000 && FSfntVersion != MakeTag("OTTO") && FSfntVersion != MakeTag("true"))
    return false;
  const uint16_t Count = File.U16(DirectoryOffset + 4);
  // Each directory entry takes 16 bytes: tag, checksum, offset and length. Checking them all here
  // lets the loop read without further tests.
  if (!File.Has(DirectoryOffset + 12, size_t(Count) * 16))
    return false;
  for (uint16_t I = 0; I < Count; ++I) {
    const size_t Entry = DirectoryOffset + 12 + size_t(I) * 16;
    // Table offsets count from the start of the file, not from this directory, which is why the
    // faces of a collection can share tables.
    TTableEntry Table{File.U32(Entry), File.U32(Entry + 4), File.U32(Entry + 8), File.U32(Entry + 12)};
    // A table that does not lie within the file is treated as missing.
    if (!File.Has(Table.Offset, Table.Length))
      continue;
    FTables.push_back(Table);
  }
  return true;
}

// The result is a view into FBytes and owns nothing. A missing table gives an empty view, and if a
// tag occurs twice the first entry wins.
TSfntTable TSfntFace::Table(const char* Tag) const {
  if (FFallback)
    return {};
  const uint32_t Wanted = MakeTag(Tag);
  for (const TTableEntry& Entry : FTables)
    if (Entry.Tag == Wanted)
      return TSfntTable{std::string_view(*FBytes).substr(Entry.Offset, Entry.Length)};
  return {};
}

void TSfntFace::ReadMetrics() {
  const TSfntTable Head = Table("head");
  UnitsPerEm = Head.U16(18);
  // The format allows 16 to 16384 units per em; a value outside that range is replaced, which also
  // rules out a zero that scaling would divide by.
  if (UnitsPerEm < 16 || UnitsPerEm > 16384)
    UnitsPerEm = 1000;
  XMin = Head.S16(36);
  YMin = Head.S16(38);
  XMax = Head.S16(40);
  YMax = Head.S16(42);
  MacStyle = Head.U16(44);
  LowestRecPPEM = Head.U16(46);
  FLongLoca = Head.S16(50) == 1;

  const TSfntTable Hhea = Table("hhea");
  Ascender = Hhea.S16(4);
  Descender = Hhea.S16(6);
  LineGap = Hhea.S16(8);
  AdvanceWidthMax = Hhea.U16(10);
  CaretSlopeRise = Hhea.S16(18);
  CaretSlopeRun = Hhea.S16(20);
  FHMetricCount = Hhea.U16(34);

  const TSfntTable Maxp = Table("maxp");
  FGlyphCount = Maxp.U16(4);
  FHmtx = Table("hmtx");
  // The metric count cannot claim more entries than the table holds.
  FHMetricCount = uint16_t(std::min<size_t>(FHMetricCount, FHmtx.Data.size() / 4));
  FLoca = Table("loca");
  FGlyf = Table("glyf");
  FHasGlyf = FGlyf.Present() && FLoca.Present();
  FHasCff = Table("CFF ").Present() || Table("CFF2").Present();

  const TSfntTable OS2 = Table("OS/2");
  // The first 78 bytes are the part that all versions read here share, up to WinDescent at offset
  // 76.
  HasOS2 = OS2.Has(0, 78);
  if (HasOS2) {
    const uint16_t Version = OS2.U16(0);
    XAvgCharWidth = OS2.S16(2);
    WeightClass = OS2.U16(4);
    FsType = OS2.U16(8);
    SubscriptXSize = OS2.S16(10);
    SubscriptYSize = OS2.S16(12);
    SubscriptXOffset = OS2.S16(14);
    SubscriptYOffset = OS2.S16(16);
    SuperscriptXSize = OS2.S16(18);
    SuperscriptYSize = OS2.S16(20);
    SuperscriptXOffset = OS2.S16(22);
    SuperscriptYOffset = OS2.S16(24);
    StrikeoutSize = OS2.S16(26);
    StrikeoutPosition = OS2.S16(28);
    FamilyClass = OS2.S16(30);
    for (int I = 0; I < 10; ++I)
      Panose[I] = OS2.U8(32 + size_t(I));
    for (int I = 0; I < 4; ++I)
      UnicodeRange[I] = OS2.U32(42 + size_t(I) * 4);
    FsSelection = OS2.U16(62);
    FirstCharIndex = OS2.U16(64);
    LastCharIndex = OS2.U16(66);
    TypoAscender = OS2.S16(68);
    TypoDescender = OS2.S16(70);
    TypoLineGap = OS2.S16(72);
    WinAscent = OS2.U16(74);
    WinDescent = OS2.U16(76);
    // These four fields exist from version 2 on; for an older or shorter table they keep the
    // values they had before.
    if (Version >= 2 && OS2.Has(0, 96)) {
      XHeight = OS2.S16(86);
      CapHeight = OS2.S16(88);
      DefaultChar = OS2.U16(90);
      BreakChar = OS2.U16(92);
    }
  } else {
    // Without an OS/2 table its values are estimated from hhea and head. Descender is negative
    // below the baseline while WinDescent is a positive distance, so -200 becomes 200.
    XAvgCharWidth = int16_t(AdvanceWidthMax / 2);
    WeightClass = (MacStyle & 1) ? 700 : 400;
    TypoAscender = Ascender;
    TypoDescender = Descender;
    TypoLineGap = LineGap;
    WinAscent = uint16_t(std::max<int>(0, Ascender));
    WinDescent = uint16_t(std::max<int>(0, -Descender));
  }
  if (WinAscent == 0 && WinDescent == 0) {
    WinAscent = uint16_t(std::max<int>(0, Ascender));
    WinDescent = uint16_t(std::max<int>(0, -Descender));
  }

  const TSfntTable Post = Table("post");
  ItalicAngle = Post.S32(4);
  UnderlinePosition = Post.S16(8);
  UnderlineThickness = Post.S16(10);
  FixedPitch = Post.U32(12) != 0;
}

// Leaves the best usable subtable in FCmapSub, with FCmapFormat and FSymbolCmap telling GlyphIndex
// how to read it. If none qualifies, FCmapSub is not set here.
void TSfntFace::ReadCmap() {
  const TSfntTable Cmap = Table("cmap");
  const uint16_t Count = Cmap.U16(2);
  // Preference: full Unicode (3,10 or 0,4+ format 12), then BMP Unicode (3,1 / 0,x format 4),
  // then the symbol map (3,0), whose characters sit at U+F000 + code.
  int BestRank = 0;
  for (uint16_t I = 0; I < Count && Cmap.Has(4 + size_t(I) * 8, 8); ++I) {
    const size_t Record = 4 + size_t(I) * 8;
    const uint16_t Platform = Cmap.U16(Record);
    const uint16_t Encoding = Cmap.U16(Record + 2);
    const uint32_t Offset = Cmap.U32(Record + 4);
    if (!Cmap.Has(Offset, 8))
      continue;
    const uint16_t Format = Cmap.U16(Offset);
    // Format 4 keeps a 16-bit length right after the format number; format 12 has two reserved
    // bytes there and a 32-bit length at offset 4.
    uint64_t Length = 0;
    if (Format == 4)
      Length = Cmap.U16(Offset + 2);
    else if (Format == 12)
      Length = Cmap.U32(Offset + 4);
    else
      continue;
    // Offset is already known to lie within the table, so the subtraction cannot wrap. The minimum
    // keeps a huge length from being cut off by the cast to size_t.
    if (!Cmap.Has(Offset, size_t(std::min<uint64_t>(Length, Cmap.Data.size()))) || Length > Cmap.Data.size() - Offset)
      continue;
    int Rank = 0;
    const bool Unicode = Platform == 0 || (Platform == 3 && (Encoding == 1 || Encoding == 10));
    if (Unicode)
      Rank = Format == 12 ? 3 : 2;
    else if (Platform == 3 && Encoding == 0)
      Rank = 1;
    // The strict comparison keeps the first of several subtables with equal rank.
    if (Rank > BestRank) {
      BestRank = Rank;
      FCmapSub = TSfntTable{Cmap.Data.substr(Offset, size_t(Length))};
      FCmapFormat = Format;
      FSymbolCmap = Rank == 1;
    }
  }
}

// The subtable holds four parallel arrays with one 16-bit entry per segment, and two bytes of
// padding after the end codes. With three segments they start at 14, 22, 28 and 34. Returns 0, the
// missing glyph, for a character in no segment.
uint32_t TSfntFace::LookupFormat4(char32_t Char) const {
  const TSfntTable& T = FCmapSub;
  const uint16_t SegCountX2 = T.U16(6);
  const size_t SegCount = SegCountX2 / 2;
  const size_t EndCodes = 14;
  const size_t StartCodes = EndCodes + size_t(SegCountX2) + 2;
  const size_t Deltas = StartCodes + SegCountX2;
  const size_t RangeOffsets = Deltas + SegCountX2;
  if (Char > 0xFFFF || !T.Has(0, RangeOffsets + SegCountX2))
    return 0;
  // Binary search for the first segment whose end code is at least Char.
  size_t Low = 0, High = SegCount;
  while (Low < High) {
    const size_t Mid = (Low + High) / 2;
    if (T.U16(EndCodes + Mid * 2) < Char)
      Low = Mid + 1;
    else
      High = Mid;
  }
  if (Low >= SegCount)
    return 0;
  const uint16_t Start = T.U16(StartCodes + Low * 2);
  if (Char < Start)
    return 0;
  const uint16_t Delta = T.U16(Deltas + Low * 2);
  const uint16_t RangeOffset = T.U16(RangeOffsets + Low * 2);
  // The sum is meant to wrap at 16 bits, which lets a delta act as negative: 0x41 + 0xFFE2 gives
  // 0x10023, cut to glyph 0x23.
  if (RangeOffset == 0)
    return uint16_t(Char + Delta);
  // The range offset counts from its own position in the array, not from the start of the
  // subtable. With three segments, segment 1 and a range offset of 4, the first character reads at
  // 34 + 2 + 4 = 40, just past the array, and the third at 44.
  const size_t GlyphAt = RangeOffsets + Low * 2 + RangeOffset + (size_t(Char) - Start) * 2;
  if (!T.Has(GlyphAt, 2))
    return 0;
  const uint16_t Glyph = T.U16(GlyphAt);
  return Glyph == 0 ? 0 : uint16_t(Glyph + Delta);
}

// Groups are 12 bytes each: first character, last character and first glyph, sorted by character.
// A group that starts at 0x1F600 with glyph 900 maps 0x1F602 to 902.
uint32_t TSfntFace::LookupFormat12(char32_t Char) const {
  const TSfntTable& T = FCmapSub;
  const uint32_t Groups = T.U32(12);
  if (!T.Has(16, size_t(Groups) * 12))
    return 0;
  size_t Low = 0, High = Groups;
  while (Low < High) {
    const size_t Mid = (Low + High) / 2;
    const size_t Group = 16 + Mid * 12;
    if (T.U32(Group + 4) < Char)
      Low = Mid + 1;
    else
      High = Mid;
  }
  if (Low >= Groups)
    return 0;
  const size_t Group = 16 + Low * 12;
  const uint32_t Start = T.U32(Group);
  if (Char < Start)
    return 0;
  return T.U32(Group + 8) + (Char - Start);
}

uint32_t TSfntFace::GlyphIndex(char32_t Char) const {
  if (FFallback || !FCmapSub.Present())
    return 0;
  uint32_t Glyph = 0;
  if (FSymbolCmap) {
    // Symbol faces map their codes at U+F000; plain codes reach them too, as on the platform.
    Glyph = LookupFormat4(Char);
    if (Glyph == 0 && Char < 0x100)
      Glyph = LookupFormat4(0xF000 + Char);
  } else {
    Glyph = FCmapFormat == 12 ? LookupFormat12(Char) : LookupFormat4(Char);
  }
  // A damaged map may name glyphs the face does not have; these become 0, so callers get an index
  // below the glyph count or the missing glyph.
  return Glyph < FGlyphCount ? Glyph : 0;
}

uint16_t TSfntFace::AdvanceWidth(uint32_t Glyph) const {
  if (FFallback)
    return 500;
  if (FHMetricCount == 0)
    return 0;
  // Glyphs past the long metrics take the last advance.
  const size_t Index = std::min<size_t>(Glyph, FHMetricCount - 1u);
  return FHmtx.U16(Index * 4);
}

int16_t TSfntFace::LeftSideBearing(uint32_t Glyph) const {
  if (FFallback)
    return 0;
  if (Glyph < FHMetricCount)
    return FHmtx.S16(size_t(Glyph) * 4 + 2);
  // Past the 4-byte pairs of advance and bearing come bare 2-byte bearings. With 3 pairs, glyph 5
  // reads at 12 + 2 * 2 = 16.
  return FHmtx.S16(size_t(FHMetricCount) * 4 + (size_t(Glyph) - FHMetricCount) * 2);
}

// On false the outputs are left untouched; that is also the answer for a glyph without an outline,
// such as a space.
bool TSfntFace::GlyphXBounds(uint32_t Glyph, int16_t& XMinOut, int16_t& XMaxOut) const {
  if (!FHasGlyf || Glyph >= FGlyphCount)
    return false;
  uint64_t Start, End;
  if (FLongLoca) {
    Start = FLoca.U32(size_t(Glyph) * 4);
    End = FLoca.U32(size_t(Glyph) * 4 + 4);
  } else {
    // The short form of loca stores half the offset, so 50 stands for byte 100.
    Start = uint64_t(FLoca.U16(size_t(Glyph) * 2)) * 2;
    End = uint64_t(FLoca.U16(size_t(Glyph) * 2 + 2)) * 2;
  }
  // A glyph's end is the next glyph's start, so equal offsets mean an empty glyph. Ten bytes is
  // the header that holds the contour count and the four bounds.
  if (End <= Start || End - Start < 10 || !FGlyf.Has(size_t(Start), size_t(End - Start)))
    return false;
  XMinOut = FGlyf.S16(size_t(Start) + 2);
  XMaxOut = FGlyf.S16(size_t(Start) + 6);
  return true;
}

// A Windows name in US English (0x409) ends the search at once. Otherwise the first non-empty
// Windows name in another language is used, then the Macintosh name, of which only the ASCII
// characters are kept.
std::string TSfntFace::Name(uint16_t NameId) const {
  const TSfntTable T = Table("name");
  const uint16_t Count = T.U16(2);
  const uint16_t StorageOffset = T.U16(4);
  std::string MacName;
  std::string WindowsOther;
  for (uint16_t I = 0; I < Count && T.Has(6 + size_t(I) * 12, 12); ++I) {
    const size_t Record = 6 + size_t(I) * 12;
    if (T.U16(Record + 6) != NameId)
      continue;
    const uint16_t Platform = T.U16(Record);
    const uint16_t Encoding = T.U16(Record + 2);
    const uint16_t Language = T.U16(Record + 4);
    const uint16_t Length = T.U16(Record + 8);
    const size_t Offset = size_t(StorageOffset) + T.U16(Record + 10);
    if (!T.Has(Offset, Length))
      continue;
    const std::string_view Raw = T.Data.substr(Offset, Length);
    if (Platform == 3 && (Encoding == 1 || Encoding == 0 || Encoding == 10)) {
      std::u16string Wide;
      // Windows names are big-endian UTF-16; the loop condition drops an odd last byte.
      for (size_t J = 0; J + 1 < Raw.size(); J += 2)
        Wide.push_back(char16_t(uint8_t(Raw[J]) << 8 | uint8_t(Raw[J + 1])));
      std::string Utf8 = mvx::WideToUtf8(Wide);
      if (Language == 0x409)
        return Utf8;
      if (WindowsOther.empty())
        WindowsOther = std::move(Utf8);
    } else if (Platform == 1 && Encoding == 0 && MacName.empty()) {
      for (char C : Raw)
        if (uint8_t(C) < 0x80)
          MacName.push_back(C);
    }
  }
  return !WindowsOther.empty() ? WindowsOther : MacName;
}

// A file with a single face is returned unchanged. For a collection the directory is rebuilt,
// because its offsets refer to the whole file.
std::string TSfntFace::StandaloneData() const {
  if (FFallback)
    return {};
  if (!FCollection)
    return *FBytes;
  // Offset table: version, table count and the binary-search fields derived from it.
  std::string Out;
  const uint16_t Count = uint16_t(FTables.size());
  uint16_t Power = 1, Log2 = 0;
  // Finds the largest power of two not above the count. Ten tables give 8 and 3, so the fields
  // written are 128, 3 and 160 - 128 = 32.
  while (uint32_t(Power) * 2 <= Count) {
    Power = uint16_t(Power * 2);
    ++Log2;
  }
  PutU32(Out, FSfntVersion);
  PutU16(Out, Count);
  PutU16(Out, uint16_t(Power * 16));
  PutU16(Out, Log2);
  PutU16(Out, uint16_t(Count * 16 - Power * 16));
  std::vector<TTableEntry> Sorted = FTables;
  // Readers may search the directory by bisection, so the entries must ascend by tag.
  std::sort(Sorted.begin(), Sorted.end(), [](const TTableEntry& A, const TTableEntry& B) { return A.Tag < B.Tag; });
  uint64_t Offset = 12 + uint64_t(Count) * 16;
  for (const TTableEntry& Entry : Sorted) {
    PutU32(Out, Entry.Tag);
    PutU32(Out, Entry.Checksum);
    PutU32(Out, uint32_t(Offset));
    PutU32(Out, Entry.Length);
    // Each table starts on a multiple of four: one of 54 bytes takes up 56. The loop below must
    // walk the same order and add the same padding, or these offsets would point at the wrong
    // data.
    Offset += (uint64_t(Entry.Length) + 3) & ~uint64_t(3);
  }
  for (const TTableEntry& Entry : Sorted) {
    Out.append(*FBytes, Entry.Offset, Entry.Length);
    Out.append(size_t((4 - Entry.Length % 4) % 4), '\0');
  }
  return Out;
}

}  // namespace mvx
