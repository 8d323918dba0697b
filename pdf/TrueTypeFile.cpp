/*
 * Reduces a TrueType font to the glyphs in use and writes it as a new file. LoadFromStream reads
 * the directory, then the character map, and splits the glyph data only if a usable map was found.
 * The Mark methods then set flags on the glyphs, and SaveToStream adds the components of composite
 * glyphs, empties the rest and rebuilds glyf and loca. The two free Subset functions run this
 * sequence on a font held in memory. FSubsetting steers it all: while it is false, marking does
 * nothing and the tables are copied as they are.
 */
#include "pdf/TrueTypeFile.h"

#include <cstring>

#include "pdf/PDFException.h"
#include "platform/CodePage.h"

namespace {

// The tables written, in this order (not sorted by tag).
constexpr const char* WrittenTables[] = {"hhea", "loca", "cmap", "head", "maxp",
                                         "cvt ", "prep", "glyf", "hmtx", "fpgm"};

// Reads a big-endian word. The casts keep a signed char from spreading its sign bit into the high
// byte. No bounds are checked here, so callers test the size first.
uint16_t U16(const std::string& Data, size_t At) {
  return uint16_t(uint8_t(Data[At]) << 8 | uint8_t(Data[At + 1]));
}

uint32_t U32(const std::string& Data, size_t At) {
  return uint32_t(U16(Data, At)) << 16 | U16(Data, At + 2);
}

[[noreturn]] void Fail(const char* Message) {
  throw ETrueTypeFile(Message);
}

// Composite glyph component flags.
constexpr uint16_t ArgsAreWords = 0x0001;
constexpr uint16_t HaveScale = 0x0008;
constexpr uint16_t MoreComponents = 0x0020;
constexpr uint16_t HaveXYScale = 0x0040;
constexpr uint16_t HaveTwoByTwo = 0x0080;

void PutU16(std::string& Out, uint32_t Value) {
  Out += char((Value >> 8) & 0xFF);
  Out += char(Value & 0xFF);
}

void PutU32(std::string& Out, uint32_t Value) {
  PutU16(Out, Value >> 16);
  PutU16(Out, Value & 0xFFFF);
}

}  // namespace

// Compares exactly four bytes, since stored tags have no terminator; this is why "cvt " needs its
// trailing space. If a tag occurs twice, the first entry is used.
const TTrueTypeFile::TTableEntry* TTrueTypeFile::FindTable(const char* Tag) const {
  for (const TTableEntry& Entry : FTables)
    if (std::memcmp(Entry.Tag, Tag, 4) == 0)
      return &Entry;
  return nullptr;
}

std::string TTrueTypeFile::ReadTable(TStream& Stream, const TTableEntry& Entry) const {
  const int64_t Size = Stream.Size();
  // Checking against the stream's size before the buffer is made keeps a damaged length from
  // asking for up to 4 GB.
  if (int64_t(Entry.Offset) > Size || int64_t(Entry.Length) > Size - int64_t(Entry.Offset))
    Fail(mvx::STrueTypeReadError);
  std::string Data(Entry.Length, '\0');
  try {
    Stream.SetPosition(Entry.Offset);
    Stream.ReadBuffer(Data.data(), int64_t(Data.size()));
  } catch (const EStreamError&) {
    Fail(mvx::STrueTypeReadError);
  }
  return Data;
}

void TTrueTypeFile::LoadFromStream(TStream& Stream) {
  FTables.clear();
  FGlyphs.clear();
  FSubsetting = false;
  FSymbol = false;
  uint8_t Header[12];
  // Reading starts at the stream's current position, while ReadTable seeks from the start of the
  // stream, so the caller must hand over a stream positioned at 0.
  if (Stream.Read(Header, 12) != 12)
    Fail(mvx::STrueTypeCorrupt);
  const std::string H(reinterpret_cast<const char*>(Header), 12);
  FVersion = U32(H, 0);
  if ((FVersion >> 16) != 1)
    Fail(mvx::STrueTypeVersion);
  const uint16_t Count = U16(H, 4);
  FSearchRange = U16(H, 6);
  FEntrySelector = U16(H, 8);
  FRangeShift = U16(H, 10);
  std::string Directory(size_t(Count) * 16, '\0');
  if (Stream.Read(Directory.data(), int64_t(Directory.size())) != int64_t(Directory.size()))
    Fail(mvx::STrueTypeCorrupt);
  for (size_t I = 0; I < Count; ++I) {
    TTableEntry Entry;
    std::memcpy(Entry.Tag, Directory.data() + I * 16, 4);
    Entry.Checksum = U32(Directory, I * 16 + 4);
    Entry.Offset = U32(Directory, I * 16 + 8);
    Entry.Length = U32(Directory, I * 16 + 12);
    FTables.push_back(Entry);
  }
  ReadCmap(Stream);
  // Without a usable character map FGlyphs stays empty, and SaveToStream copies glyf and loca like
  // the other tables.
  if (!FSubsetting)
    return;
  ReadGlyphs(Stream);
}

// Chooses the (3,1) subtable, else the last (3,0) one, and reads it when it is of format 4.
void TTrueTypeFile::ReadCmap(TStream& Stream) {
  const TTableEntry* Entry = FindTable("cmap");
  if (!Entry)
    return;
  const std::string Cmap = ReadTable(Stream, *Entry);
  const size_t Size = Cmap.size();
  if (Size < 4)
    Fail(mvx::STrueTypeReadError);
  const uint16_t Records = U16(Cmap, 2);
  if (4 + size_t(Records) * 8 > Size)
    Fail(mvx::STrueTypeReadError);
  // The offset is kept in 64 bits so that -1 can mean "none" without clashing with a 32-bit offset
  // from the file.
  int64_t Chosen = -1;
  bool Symbol = false;
  for (size_t I = 0; I < Records; ++I) {
    const uint16_t Platform = U16(Cmap, 4 + I * 8);
    const uint16_t Encoding = U16(Cmap, 6 + I * 8);
    const uint32_t Offset = U32(Cmap, 8 + I * 8);
    if (Platform != 3)
      continue;
    if (Encoding == 1) {
      Chosen = Offset;
      Symbol = false;
      break;
    }
    // The search goes on after a symbol subtable, because a later (3,1) record still takes
    // precedence.
    if (Encoding == 0) {
      Chosen = Offset;
      Symbol = true;
    }
  }
  if (Chosen < 0)
    return;
  const size_t At = size_t(Chosen);
  if (At > Size || Size - At < 4)
    Fail(mvx::STrueTypeReadError);
  if (U16(Cmap, At) != 4)
    return;
  // The 16-bit length of large subtables is often wrong; the table's end bounds it as well.
  const size_t End = At + std::min<size_t>(U16(Cmap, At + 2), Size - At);
  if (End - At < 14)
    Fail(mvx::STrueTypeReadError);
  // The field holds twice the number of segments, so an odd value is damage.
  const uint16_t SegCountX2 = U16(Cmap, At + 6);
  if (SegCountX2 == 0 || SegCountX2 % 2 != 0)
    Fail(mvx::STrueTypeReadError);
  const size_t SegCount = SegCountX2 / 2;
  // End codes, a reserved word, start codes, deltas and range offsets.
  const size_t ArraysEnd = At + 14 + 2 + SegCount * 8;
  if (ArraysEnd > End)
    Fail(mvx::STrueTypeReadError);
  auto ReadArray = [&](size_t From, size_t Count) {
    std::vector<uint16_t> Words(Count);
    for (size_t I = 0; I < Count; ++I)
      Words[I] = U16(Cmap, From + I * 2);
    return Words;
  };
  FEndCodes = ReadArray(At + 14, SegCount);
  FStartCodes = ReadArray(At + 16 + SegCount * 2, SegCount);
  FIdDeltas = ReadArray(At + 16 + SegCount * 4, SegCount);
  FIdRangeOffsets = ReadArray(At + 16 + SegCount * 6, SegCount);
  // Whatever follows the four segment arrays is taken as the glyph index array. GlyphIndex relies
  // on it starting right after the range offsets.
  FGlyphIdArray = ReadArray(ArraysEnd, (End - ArraysEnd) / 2);
  // These flags are set only after every check has passed, so a subtable that is skipped leaves
  // subsetting off.
  FSymbol = Symbol;
  FSubsetting = true;
}

void TTrueTypeFile::ReadGlyphs(TStream& Stream) {
  const TTableEntry* Head = FindTable("head");
  const TTableEntry* Maxp = FindTable("maxp");
  const TTableEntry* Loca = FindTable("loca");
  const TTableEntry* Glyf = FindTable("glyf");
  if (!Head || !Maxp || !Loca || !Glyf)
    Fail(mvx::STrueTypeReadError);
  const std::string HeadData = ReadTable(Stream, *Head);
  const std::string MaxpData = ReadTable(Stream, *Maxp);
  if (HeadData.size() < 54 || MaxpData.size() < 6)
    Fail(mvx::STrueTypeReadError);
  FLongLoca = U16(HeadData, 50) != 0;
  const size_t GlyphCount = U16(MaxpData, 4);
  const std::string LocaData = ReadTable(Stream, *Loca);
  const size_t EntrySize = FLongLoca ? 4 : 2;
  // The table has one entry more than there are glyphs, because a glyph's length is the distance
  // to the next offset.
  if (LocaData.size() < (GlyphCount + 1) * EntrySize)
    Fail(mvx::STrueTypeReadError);
  const std::string GlyfData = ReadTable(Stream, *Glyf);
  // The short form stores half the byte offset: an entry of 100 means byte 200.
  auto Offset = [&](size_t I) -> uint64_t {
    return FLongLoca ? uint64_t(U32(LocaData, I * 4)) : uint64_t(U16(LocaData, I * 2)) * 2;
  };
  FGlyphs.resize(GlyphCount);
  for (size_t I = 0; I < GlyphCount; ++I) {
    const uint64_t Start = Offset(I);
    const uint64_t Stop = Offset(I + 1);
    if (Start > Stop || Stop > GlyfData.size())
      Fail(mvx::STrueTypeReadError);
    // Equal offsets mean a glyph without an outline, such as a space; its data stays empty.
    if (Stop > Start)
      FGlyphs[I].Data = GlyfData.substr(size_t(Start), size_t(Stop - Start));
  }
}

uint16_t TTrueTypeFile::GlyphIndex(uint16_t Code) const {
  const size_t SegCount = FEndCodes.size();
  for (size_t I = 0; I < SegCount; ++I) {
    if (FEndCodes[I] < Code || FStartCodes[I] > Code)
      continue;
    // The sum wraps at 65536, which is how a delta goes down: code 65 with delta 65507 gives glyph
    // 36.
    if (FIdRangeOffsets[I] == 0)
      return uint16_t(Code + FIdDeltas[I]);
    // The range offset counts bytes from its own place in the range-offset array; as an index
    // into the glyph index array that follows, it is offset/2 + (code - start) - (segments - i).
    const int64_t Index =
        int64_t(FIdRangeOffsets[I] / 2) + (Code - FStartCodes[I]) - int64_t(SegCount - I);
    // With 3 segments, segment 1, a range offset of 4 and a code 5 above the start, the index is 2
    // + 5 - 2 = 5. An index outside the array counts as unmapped.
    if (Index < 0 || Index >= int64_t(FGlyphIdArray.size()))
      return 0;
    const uint16_t Glyph = FGlyphIdArray[size_t(Index)];
    return Glyph == 0 ? 0 : uint16_t(Glyph + FIdDeltas[I]);
  }
  return 0;
}

void TTrueTypeFile::MarkCharacter(uint16_t Code) {
  if (!FSubsetting)
    return;
  uint16_t Glyph = GlyphIndex(Code);
  if (Glyph == 0 && FSymbol && Code < 0x100)
    Glyph = GlyphIndex(uint16_t(0xF000 | Code));
  // A character that maps to nothing has index 0 here, so the missing glyph is kept for it.
  if (Glyph < FGlyphs.size())
    FGlyphs[Glyph].Used = true;
}

void TTrueTypeFile::MarkGlyph(uint16_t Glyph) {
  if (FSubsetting && Glyph < FGlyphs.size())
    FGlyphs[Glyph].Used = true;
}

// Every used composite glyph keeps its components, and theirs in turn. Each glyph is examined
// once, so a cycle of components ends; component indices outside the font are skipped.
void TTrueTypeFile::MarkComponents() {
  std::vector<size_t> Pending;
  for (size_t I = 0; I < FGlyphs.size(); ++I)
    if (FGlyphs[I].Used)
      Pending.push_back(I);
  while (!Pending.empty()) {
    const std::string& Data = FGlyphs[Pending.back()].Data;
    Pending.pop_back();
    // A negative contour count in the 10-byte glyph header marks a composite glyph. Others have no
    // components to follow.
    if (Data.size() < 10 || int16_t(U16(Data, 0)) >= 0)
      continue;
    size_t At = 10;
    for (;;) {
      if (At + 4 > Data.size())
        break;
      const uint16_t Flags = U16(Data, At);
      const uint16_t Component = U16(Data, At + 2);
      if (Component < FGlyphs.size() && !FGlyphs[Component].Used) {
        FGlyphs[Component].Used = true;
        Pending.push_back(Component);
      }
      // A component record is flags and index (4 bytes), two arguments as bytes or words, then an
      // optional scale of 2, 4 or 8 bytes. Flags of 0x0021 advance by 8 and announce another
      // record.
      At += 4 + ((Flags & ArgsAreWords) ? 4 : 2);
      if (Flags & HaveScale)
        At += 2;
      else if (Flags & HaveXYScale)
        At += 4;
      else if (Flags & HaveTwoByTwo)
        At += 8;
      if (!(Flags & MoreComponents))
        break;
    }
  }
}

void TTrueTypeFile::SaveToStream(TStream& Source, TStream& Target) {
  std::string Loca, Glyf;
  if (FSubsetting) {
    // This must come before the loop below, which discards the data of unmarked glyphs. That data
    // is gone afterwards, so all marking has to be done before the first save.
    MarkComponents();
    uint64_t Total = 0;
    std::vector<uint64_t> Offsets;
    Offsets.reserve(FGlyphs.size() + 1);
    for (TGlyph& Glyph : FGlyphs) {
      if (!Glyph.Used)
        Glyph.Data.clear();
      Offsets.push_back(Total);
      Total += Glyph.Data.size();
      Glyf += Glyph.Data;
    }
    // An emptied glyph repeats its neighbour's offset: lengths 100, 0 and 60 give 0, 100, 100 and
    // this closing 160.
    Offsets.push_back(Total);
    // The entry size must stay what it was, because head, which states it, is copied unchanged.
    // Halving loses nothing in the short form, where glyph lengths are differences of doubled
    // offsets and so even.
    for (uint64_t Offset : Offsets) {
      if (FLongLoca)
        PutU32(Loca, uint32_t(Offset));
      else
        PutU16(Loca, uint32_t(Offset / 2));
    }
  }
  struct TOut {
    const TTableEntry* Source;
    std::string Data;
  };
  std::vector<TOut> Out;
  for (const char* Tag : WrittenTables) {
    const TTableEntry* Entry = FindTable(Tag);
    if (!Entry)
      continue;
    if (FSubsetting && std::strcmp(Tag, "loca") == 0)
      Out.push_back({Entry, Loca});
    else if (FSubsetting && std::strcmp(Tag, "glyf") == 0)
      Out.push_back({Entry, Glyf});
    else
      Out.push_back({Entry, ReadTable(Source, *Entry)});
  }
  std::string File;
  PutU32(File, FVersion);
  PutU16(File, uint32_t(Out.size()));
  PutU16(File, FSearchRange);
  PutU16(File, FEntrySelector);
  PutU16(File, FRangeShift);
  // Table data begins after the 12-byte header and the 16-byte directory entries, at 172 when all
  // ten tables are present.
  uint64_t Offset = 12 + 16 * Out.size();
  for (const TOut& Table : Out) {
    File.append(Table.Source->Tag, 4);
    PutU32(File, Table.Source->Checksum);
    PutU32(File, uint32_t(Offset));
    // The directory holds the true length, while the offset advances to the next multiple of 4: 13
    // bytes take up 16.
    PutU32(File, uint32_t(Table.Data.size()));
    Offset += (Table.Data.size() + 3) / 4 * 4;
  }
  for (const TOut& Table : Out) {
    File += Table.Data;
    // This must match the rounding used for the offsets above. The outer modulo adds nothing,
    // instead of 4 bytes, when the length is already a multiple of 4.
    File.append((4 - Table.Data.size() % 4) % 4, '\0');
  }
  // The file is built in memory and written in one call, so a table that cannot be read raises
  // before Target is touched.
  try {
    Target.WriteBuffer(File.data(), int64_t(File.size()));
  } catch (const EStreamError&) {
    Fail(mvx::STrueTypeCorrupt);
  }
}

std::vector<uint8_t> mvx::SubsetCodes(TPDFFontEmbeddingType Style,
                                      const std::array<bool, 256>& Used) {
  std::vector<uint8_t> Codes;
  if (Style != fetFullCharset && Style != fetUsedGlyphsOnly)
    return Codes;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int Code = 32; Code < 256; ++Code)
    if (Style == fetFullCharset || Used[size_t(Code)])
      Codes.push_back(uint8_t(Code));
  return Codes;
}

uint32_t mvx::FontCharsetCodePage(uint8_t Charset) {
  switch (Charset) {
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 163:
    return 1258;
  case 177:
    return 1255;
  case 178:
    return 1256;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 222:
    return 874;
  case 238:
    return 1250;
  case 255:
    return mvx::OemCodePage();
  // Charsets without a case of their own end here, including symbol charset 2, which
  // SubsetTrueTypeFont handles without asking for a code page.
  default:
    return 1252;
  }
}

void SubsetTrueTypeFont(const std::string& FontFile, const std::string& FaceName,
                        const std::vector<uint8_t>& Codes, uint8_t Charset, TStream& Target) {
  if (FontFile.empty())
    throw TPDFException(mvx::SPdfNoFontData + FaceName);
  TMemoryStream Source;
  Source.WriteString(FontFile);
  Source.SetPosition(0);
  TTrueTypeFile Font;
  Font.LoadFromStream(Source);
  // A symbol font's codes are its own: no code page applies to them.
  constexpr uint8_t SymbolCharset = 2;
  WideString Characters;
  const std::string Bytes(Codes.begin(), Codes.end());
  // Symbol codes go on as they are; MarkCharacter tries the code itself first, then 0xF000 + code,
  // so 0x41 is also looked up as 0xF041.
  if (Charset == SymbolCharset)
    for (uint8_t Code : Codes)
      Characters += char16_t(Code);
  else if (!mvx::TryAnsiToWide(mvx::FontCharsetCodePage(Charset), Bytes, Characters))
    Characters.clear();
  // Empty either because no codes were given or because the conversion failed. Target then
  // receives nothing, so the caller must expect an empty result.
  if (Characters.empty())
    return;
  for (char16_t Ch : Characters)
    Font.MarkCharacter(uint16_t(Ch));
  Font.SaveToStream(Source, Target);
}

void SubsetTrueTypeGlyphs(const std::string& FontFile, const std::string& FaceName,
                          const std::vector<uint16_t>& Glyphs, TStream& Target) {
  if (FontFile.empty())
    throw TPDFException(mvx::SPdfNoFontData + FaceName);
  TMemoryStream Source;
  Source.WriteString(FontFile);
  Source.SetPosition(0);
  TTrueTypeFile Font;
  Font.LoadFromStream(Source);
  Font.MarkGlyph(0);
  // Order and duplicates do not matter, since marking only sets a flag.
  for (uint16_t Glyph : Glyphs)
    Font.MarkGlyph(Glyph);
  Font.SaveToStream(Source, Target);
}
