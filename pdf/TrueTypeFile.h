// TTrueTypeFile: one TrueType font file being reduced for embedding. Glyphs of the characters
// that can occur, and the components of those glyphs, are kept; every other glyph becomes
// empty. Glyph indices do not change, so the font's cmap and metrics stay valid.
//
// The font file is outside data: every offset, length and count of the tables it reads is
// checked against the bytes it has, and damaged tables raise ETrueTypeFile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/PDFDocument.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

MVX_DECLARE_EXCEPTION(ETrueTypeFile, Exception);

namespace mvx {
inline constexpr const char* STrueTypeCorrupt = "File corrupt";
inline constexpr const char* STrueTypeVersion = "Unknown version or file corrupt";
inline constexpr const char* STrueTypeReadError = "File read error";
}  // namespace mvx

class TTrueTypeFile {
public:
  // Reads the offset table, the directory and the tables subsetting needs. Without a Unicode
  // (3,1) or symbol (3,0) cmap subtable of format 4 the font is later copied unchanged.
  void LoadFromStream(TStream& Stream);
  // Marks the glyph of a character as used (only when subsetting). In a symbol font a code
  // that is not mapped is also looked up at U+F000 + code, where such fonts keep their glyphs.
  void MarkCharacter(uint16_t Code);
  // Marks a glyph by its index (only when subsetting; indices outside the font are ignored).
  void MarkGlyph(uint16_t Glyph);
  // Writes the reduced font (or the unchanged copy) into Target; table data comes from Source,
  // the stream that was loaded.
  void SaveToStream(TStream& Source, TStream& Target);

  bool Subsetting() const { return FSubsetting; }
  bool SymbolCmap() const { return FSymbol; }
  int32_t GlyphCount() const { return int32_t(FGlyphs.size()); }
  // The glyph a character maps to (0 when none).
  uint16_t GlyphIndex(uint16_t Code) const;
  bool GlyphUsed(int32_t Glyph) const { return FGlyphs.at(size_t(Glyph)).Used; }

private:
  struct TTableEntry {
    char Tag[4] = {};
    uint32_t Checksum = 0;
    uint32_t Offset = 0;
    uint32_t Length = 0;
  };
  struct TGlyph {
    std::string Data;
    bool Used = false;
  };

  const TTableEntry* FindTable(const char* Tag) const;
  std::string ReadTable(TStream& Stream, const TTableEntry& Entry) const;
  void ReadCmap(TStream& Stream);
  void ReadGlyphs(TStream& Stream);
  void MarkComponents();

  uint32_t FVersion = 0;
  uint16_t FSearchRange = 0, FEntrySelector = 0, FRangeShift = 0;
  std::vector<TTableEntry> FTables;
  bool FSubsetting = false;
  bool FSymbol = false;
  bool FLongLoca = false;
  // The format-4 subtable: segment arrays and the glyph index array.
  std::vector<uint16_t> FEndCodes, FStartCodes, FIdDeltas, FIdRangeOffsets, FGlyphIdArray;
  std::vector<TGlyph> FGlyphs;
};

// The reduced font file of a TrueType face for the single-byte Codes (32 to 255, in the code
// page of Charset; a symbol font, charset 2, takes them as they are). Raises TPDFException
// "Cannot receive data for font " + FaceName when FontFile is empty; writes nothing when no
// code is given.
void SubsetTrueTypeFont(const std::string& FontFile, const std::string& FaceName,
                        const std::vector<uint8_t>& Codes, uint8_t Charset, TStream& Target);

// The reduced font file of a TrueType face that keeps the glyphs of the given indices (and
// their components); the missing glyph 0 is always kept. Raises TPDFException "Cannot receive
// data for font " + FaceName when FontFile is empty.
void SubsetTrueTypeGlyphs(const std::string& FontFile, const std::string& FaceName,
                          const std::vector<uint16_t>& Glyphs, TStream& Target);

namespace mvx {
// The codes a subset keeps: 32 to 255 for fetFullCharset; for fetUsedGlyphsOnly those of 32 to
// 255 that the pages showed; none for the other styles.
std::vector<uint8_t> SubsetCodes(TPDFFontEmbeddingType Style, const std::array<bool, 256>& Used);
// The code page of a Windows character set for a font's encoding and subset.
uint32_t FontCharsetCodePage(uint8_t Charset);
}  // namespace mvx
