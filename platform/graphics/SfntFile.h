// Folder-private: reading the tables of an sfnt font file (TrueType or OpenType, a single face
// or one member of a collection) that metrics, glyph lookup and font embedding need, and
// writing a member out as a standalone file. Every offset and length is checked against the
// bytes held; missing or short tables read as absent, never past the data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mvx {

// A table's bytes; reads past its end give 0.
struct TSfntTable {
  std::string_view Data;
  bool Present() const { return !Data.empty(); }
  uint8_t U8(size_t Offset) const { return Offset < Data.size() ? uint8_t(Data[Offset]) : 0; }
  uint16_t U16(size_t Offset) const { return uint16_t(U8(Offset) << 8 | U8(Offset + 1)); }
  int16_t S16(size_t Offset) const { return int16_t(U16(Offset)); }
  uint32_t U32(size_t Offset) const { return uint32_t(U16(Offset)) << 16 | U16(Offset + 2); }
  int32_t S32(size_t Offset) const { return int32_t(U32(Offset)); }
  bool Has(size_t Offset, size_t Length) const { return Offset <= Data.size() && Length <= Data.size() - Offset; }
};

// One face of a font file with the values measuring needs, parsed once.
class TSfntFace {
public:
  // Parses face FaceIndex of Bytes (a collection's member, or index 0 of a plain file). Returns
  // null when the bytes are not an sfnt or lack the tables every face has (head, hhea, hmtx).
  static std::shared_ptr<const TSfntFace> Parse(std::shared_ptr<const std::string> Bytes, int32_t FaceIndex);
  // A stand-in face without glyphs (units per em 1000, ascent 800, descent 200, every advance
  // 500) for a system without any usable font.
  static std::shared_ptr<const TSfntFace> Fallback();

  TSfntTable Table(const char* Tag) const;
  // The face as a standalone sfnt: its own offset table, directory and tables, each table
  // 4-byte aligned. For a plain file, the file itself.
  std::string StandaloneData() const;

  uint32_t GlyphIndex(char32_t Char) const;
  uint32_t GlyphCount() const { return FGlyphCount; }
  // Advance and left side bearing of a glyph in font units.
  uint16_t AdvanceWidth(uint32_t Glyph) const;
  int16_t LeftSideBearing(uint32_t Glyph) const;
  // Horizontal extent of a glyph's outline (glyf faces); false for an empty glyph or a face
  // without glyf.
  bool GlyphXBounds(uint32_t Glyph, int16_t& XMin, int16_t& XMax) const;
  std::string Name(uint16_t NameId) const;  // UTF-8; empty when absent

  bool IsCollectionMember() const { return FCollection; }
  bool HasGlyf() const { return FHasGlyf; }
  bool HasCff() const { return FHasCff; }

  // head
  uint16_t UnitsPerEm = 1000;
  int16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  uint16_t MacStyle = 0;
  uint16_t LowestRecPPEM = 0;
  // hhea
  int16_t Ascender = 800, Descender = -200, LineGap = 0;
  uint16_t AdvanceWidthMax = 500;
  int16_t CaretSlopeRise = 1, CaretSlopeRun = 0;
  // OS/2 (the hhea values stand in when the table is missing)
  bool HasOS2 = false;
  int16_t XAvgCharWidth = 500;
  uint16_t WeightClass = 400;
  uint16_t FsType = 0;
  int16_t SubscriptXSize = 0, SubscriptYSize = 0, SubscriptXOffset = 0, SubscriptYOffset = 0;
  int16_t SuperscriptXSize = 0, SuperscriptYSize = 0, SuperscriptXOffset = 0, SuperscriptYOffset = 0;
  int16_t StrikeoutSize = 0, StrikeoutPosition = 0;
  int16_t FamilyClass = 0;
  uint8_t Panose[10] = {};
  uint32_t UnicodeRange[4] = {};
  uint16_t FsSelection = 0;
  uint16_t FirstCharIndex = 0x20, LastCharIndex = 0xFF;
  int16_t TypoAscender = 800, TypoDescender = -200, TypoLineGap = 0;
  uint16_t WinAscent = 800, WinDescent = 200;
  int16_t XHeight = 0, CapHeight = 0;
  uint16_t DefaultChar = 0, BreakChar = 32;
  // post
  int32_t ItalicAngle = 0;  // 16.16 fixed
  int16_t UnderlinePosition = 0, UnderlineThickness = 0;
  bool FixedPitch = false;

private:
  struct TTableEntry {
    uint32_t Tag;
    uint32_t Checksum;
    uint32_t Offset;
    uint32_t Length;
  };
  bool ReadDirectory(size_t DirectoryOffset);
  void ReadMetrics();
  void ReadCmap();
  uint32_t LookupFormat4(char32_t Char) const;
  uint32_t LookupFormat12(char32_t Char) const;

  std::shared_ptr<const std::string> FBytes;
  uint32_t FSfntVersion = 0;
  std::vector<TTableEntry> FTables;
  bool FCollection = false;
  bool FHasGlyf = false;
  bool FHasCff = false;
  bool FFallback = false;
  uint32_t FGlyphCount = 0;
  uint16_t FHMetricCount = 0;
  TSfntTable FHmtx, FLoca, FGlyf;
  bool FLongLoca = false;
  TSfntTable FCmapSub;  // the chosen cmap subtable
  uint16_t FCmapFormat = 0;
  bool FSymbolCmap = false;
};

}  // namespace mvx
