// PDF fonts: TPDFFont is one font resource of a document; TPDFFonts is the document's list of
// them, which turns a page's request (face, style, character set) into one of three kinds of
// font: a standard Type 1 font, a predefined CJK font, or a TrueType font of the system with
// its measured widths, an encoding by character set and, as the document asks, the whole font
// file or a subset of it embedded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/graphics/Font.h"

class TPDFDocument;

// How a document embeds its TrueType fonts: the whole font file, a subset of every character of
// the font's character set, a subset of the characters shown, or not at all.
enum TPDFFontEmbeddingType { fetFullFont, fetFullCharset, fetUsedGlyphsOnly, fetNotEmbed };

class TPDFFont {
public:
  TPDFFont() = default;
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Object number of the font dictionary; taken when the list adds the font.
  int32_t FontNumber() const { return FFontNumber; }
  void SetFontNumber(int32_t Value) { FFontNumber = Value; }
  int32_t DescriptorNumber() const { return FDescriptorNumber; }
  // Object number of the embedded font file; -1 while the font has none.
  int32_t FontFileNumber() const { return FFontFileNumber; }
  // The name after /BaseFont, without the slash ("Helvetica-Bold", "Times#20New#20Roman").
  const std::string& BaseFont() const { return FBaseFont; }
  // Resource name on the pages: "F0" to "F13", "TT1", "TT2", ... or a CJK alias such as "CIDJ".
  const std::string& Alias() const { return FAlias; }
  const std::string& FaceName() const { return FFaceName; }
  // True for the standard and the CJK fonts, which need neither widths nor simulated styles.
  bool IsStandard() const { return FStandard; }
  bool IsCJK() const { return FCJK; }
  // 1 + the standard font number; 0 for other fonts.
  uint8_t StandardNumber() const { return FStandardNumber; }
  // 0 traditional Chinese, 1 simplified Chinese, 2 Japanese, 3 Korean.
  uint8_t CJKKind() const { return FCJKKind; }
  // The font's own style (for TrueType fonts bold and italic decide the page's simulated ones).
  TFontStyles Style() const { return FStyle; }
  uint8_t Charset() const { return FCharset; }
  TPDFFontEmbeddingType EmbeddingStyle() const { return FEmbeddingStyle; }
  // A font that form fields show and take typed text in: when it is embedded, its whole font
  // file is, whatever the document's embedding style, since a subset would lack the glyphs of
  // what a user types.
  void MarkFieldFont() { FFieldFont = true; }
  bool FieldFont() const { return FFieldFont; }

  // The page marks every code it shows in a font of single-byte codes, for the glyphs a subset
  // keeps and for the font's map back to Unicode.
  void MarkUsed(uint8_t Code) { FUsed[Code] = true; }
  bool Used(uint8_t Code) const { return FUsed[Code]; }
  // The page notes that text was shown in this font, and the Unicode font that showed the text
  // this font could not hold.
  void MarkShown() { FShown = true; }
  // A predefined CJK font notes the characters of the codes it shows, for its ToUnicode map.
  void MarkCJKText(const std::string& Text);
  void SetUnicodeFont(TPDFFont* Font) { FUnicodeFont = Font; }
  // The single-byte codes of Text in this font's encoding (the code page of its character set;
  // a symbol font's codes are the low bytes of U+0000..U+00FF and U+F000..U+F0FF; a CJK font
  // takes the double-byte page of its kind). False when a character has no code there, or the
  // font is a Unicode font: such text goes out in a Unicode font.
  bool EncodeText(std::u16string_view Text, std::string& Bytes) const;

  // A Unicode font: a Type0 font over a TrueType face with the Identity-H encoding, whose
  // two-byte codes are CIDs given out to the glyphs shown in the order they are first shown,
  // one for each glyph and the characters it stands for.
  bool IsUnicode() const { return FUnicode; }
  // The face of the measuring font (TFontHandle::Glyphs) whose glyphs a Unicode font shows:
  // 0 for the font's own face, another for a face that holds characters it lacks.
  int32_t Face() const { return FFace; }
  // The CID of a character, given out on first use; 0 (the missing glyph) once 65,535 are out.
  uint16_t CidOf(char32_t Char);
  // The CID of a glyph of the face standing for Text (the characters of its cluster; empty for
  // the further glyphs of a cluster, which the map back to Unicode leaves out), with its
  // advance in thousandths of the em; given out on first use, 0 once 65,535 are out.
  uint16_t CidOfGlyph(uint32_t Glyph, const std::u32string& Text, int32_t Width);
  // The measuring font at the 1000-pixel em (for a Unicode font, the handle its text is laid
  // out with, whatever face it shows).
  std::shared_ptr<TFontHandle> Measure();
  // Advance of a CID in thousandths of the em.
  int32_t CidWidth(uint16_t Cid) const;
  // The (first) characters of the CIDs 1, 2, ... in order; 0 for a CID without characters.
  std::u32string CidCharacters() const;
  // Advance width of a code in thousandths of the em: 1000 for a CJK font, the measured width
  // for a TrueType font, the standard table's value otherwise.
  int32_t GetCharWidth(uint8_t Code) const;
  // Writes the font's objects (a TrueType subset first, when the font embeds one). Raises
  // TPDFException "Cannot receive data for font " + face name when the system has no data
  // for a subset, and ETrueTypeFile for a damaged font file.
  void Save(TPDFDocument& Document);

private:
  friend class TPDFFonts;

  void MeasureWidths();
  void SaveStandard(TPDFDocument& Document);
  void SaveCJK(TPDFDocument& Document);
  void SaveTrueType(TPDFDocument& Document);
  void SaveUnicode(TPDFDocument& Document);
  void WriteSubsetFile(TPDFDocument& Document);
  void WriteGlyphSubsetFile(TPDFDocument& Document);
  void WriteDescriptor(TPDFDocument& Document, int32_t Flags, const std::string& FontName);
  void WriteEncoding(TPDFDocument& Document) const;
  // The characters of the single-byte codes shown, for the font's ToUnicode map; 0 for a code
  // without one.
  char32_t CodeCharacter(uint8_t Code) const;
  // The ToUnicode object of a font of single-byte codes; 0 when it shows nothing.
  int32_t WriteSingleByteToUnicode(TPDFDocument& Document) const;
  // The bytes of the font file the font shows its glyphs from.
  std::string FontFileData();
  // BaseFont and FontName of an embedded subset carry a tag of six capitals and "+".
  std::string EmbeddedName() const;

  int32_t FFontNumber = -1;
  int32_t FDescriptorNumber = -1;
  int32_t FFontFileNumber = -1;
  std::string FBaseFont;
  bool FStandard = false;
  std::string FAlias;
  uint8_t FStandardNumber = 0;
  bool FCJK = false;
  uint8_t FCJKKind = 0;
  std::array<int16_t, 256> FWidths{};
  TPDFFontEmbeddingType FEmbeddingStyle = fetUsedGlyphsOnly;
  TFontStyles FStyle;
  uint8_t FCharset = 0;
  std::string FFaceName;
  std::array<bool, 256> FUsed{};
  bool FSubset = false;  // the font file written is a subset
  bool FFieldFont = false;
  // A Unicode font's CIDs: CID i + 1 is FCids[i].
  struct TCid {
    std::u32string Text;
    uint16_t Glyph = 0;
    int32_t Width = 0;
  };
  bool FUnicode = false;
  int32_t FFace = 0;
  TPDFFont* FPrimary = nullptr;  // of a Unicode font of another face: the font of the request
  // A font that shows nothing itself while a Unicode font shows its text (a bullet font) is not
  // written: its number names that Unicode font's dictionary again, so that the file has no
  // font without a file and a map that no text needs.
  bool FShown = false;
  std::map<uint32_t, std::pair<int32_t, char16_t>> FCJKCodes;  // code: its bytes, character
  TPDFFont* FUnicodeFont = nullptr;
  bool FStandIn = false;
  std::vector<int32_t> FStandIns;  // of a Unicode font: the numbers it is written under too
  std::vector<TCid> FCids;
  std::map<std::pair<uint32_t, std::u32string>, uint16_t> FCidOf;  // glyph and text
  std::shared_ptr<TFontHandle> FMeasure;  // the face at the 1000-pixel em, made on first use
};

// The document's fonts in order of first request (owning), with the active font.
class TPDFFonts {
public:
  explicit TPDFFonts(TPDFDocument& Document) : FDocument(Document) {}

  // Finds or adds the font for the request and makes it the active font. A face that is not
  // installed is written with the face the platform draws it with (PdfFaceName); the standard
  // and predefined CJK fonts are chosen only when the document's UseStandardFonts is on. A
  // face that has no TrueType font (glyf outlines) is taken as Arial; should Arial fail too,
  // the standard Helvetica in the requested bold and italic is used.
  void SetActiveFont(const std::string& FaceName, TFontStyles Style, int32_t Charset);
  // The Unicode font for text in a face and style (bold and italic) that the chosen font's
  // encoding cannot hold, added on first request: the face the platform draws the request
  // with, in the style that face has (a simulated bold or italic is the page's to simulate).
  TPDFFont& UnicodeFont(const std::string& FaceName, TFontStyles Style);
  // The Unicode font that shows the glyphs of face Face of a Unicode font's measuring font (a
  // face that holds characters the font's face lacks), added on first request as a font of its
  // own with its own subset; Primary itself for face 0.
  TPDFFont& UnicodeFaceFont(TPDFFont& Primary, int32_t Face);
  // IsTrueTypeFont of the face the request is written with (PdfFaceName), asked of the system
  // once per face name (in any case) in this document: the metafile conversion asks it at every
  // font switch.
  bool IsTrueTypeFace(const std::string& FaceName);
  // Holds a system font drawn on a page canvas until the document is done with, so that a page
  // switching between its fonts, and every later page, finds each one made with its measures.
  void KeepDrawnFont(const std::shared_ptr<TFontHandle>& Handle);
  TPDFFont* ActiveFont() const { return FActive; }
  int32_t ActiveIndex() const { return FActiveIndex; }
  // Index of the first font of that face (any case), style and character set, or -1.
  int32_t FindFont(const std::string& Name, TFontStyles Style, int32_t Charset) const;
  // A new font appended to the list, numbered with the document's next object number.
  TPDFFont& AddFont();
  int32_t Count() const { return int32_t(FFonts.size()); }
  TPDFFont& Font(int32_t Index) const { return *FFonts.at(size_t(Index)); }
  void Clear();
  // The embedding pass of FinishDocument, before the fonts are written: with fetFullFont the
  // whole font files are written here (one per BaseFont name), and so are those of the fonts
  // of form fields whatever the style; the other TrueType fonts learn the document's embedding
  // style.
  void PrepareFontFiles();

private:
  void SelectFont(const std::string& FaceName, TFontStyles Style, int32_t Charset, bool Retry);
  TPDFFont& ChooseUnicodeFont(const std::string& FaceName, TFontStyles Style);
  void SelectCJK(TFontStyles Style, uint8_t Charset);
  void SelectStandard(int32_t Number, TFontStyles Style);
  void Activate(int32_t Index);
  bool NotEmbedded(const std::string& FaceName) const;
  void WriteWholeFontFile(TPDFFont& Font);

  // A request answered before in this document: its face (upper case), style, character set
  // and the font chosen. Choosing a TrueType font asks the system for the face's files, which
  // a page that switches fonts often would otherwise do on every switch.
  struct TAnswer {
    std::string Face;
    TFontStyles Style;
    int32_t Charset = 0;
    int32_t Index = -1;
  };

  TPDFDocument& FDocument;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
  TPDFFont* FActive = nullptr;
  int32_t FActiveIndex = -1;
  std::vector<TAnswer> FAnswers;
  // Unicode font requests answered: face (upper case) and style, the font's index.
  std::vector<std::pair<std::pair<std::string, TFontStyles>, int32_t>> FUnicodeAnswers;
  std::vector<std::pair<std::string, bool>> FTrueTypeFaces;  // face (upper case), answer
  std::vector<std::shared_ptr<TFontHandle>> FDrawnFonts;
};

namespace mvx {
// The face's settled style (bold and italic) and character set when the system has it as a
// TrueType font with glyf outlines; false when it has no such face, or none that any of the
// fallback attempts accepts. OpenType faces with CFF outlines do not count.
bool FindTrueTypeFace(const std::string& FaceName, TFontStyles& Style, uint8_t& Charset);
// Whether the system has a TrueType face (glyf outlines) of that name in that character set.
bool HasTrueTypeFaceInCharset(const std::string& FaceName, uint8_t Charset);
// The face a request is written with: the face itself when the system has it or stands one
// in for it under its name (the common faces), else the family the platform measures and
// draws it with (the face fontconfig matches to it).
std::string PdfFaceName(const std::string& FaceName);
// The suffix of a TrueType font's FontName for its character set ("-Russian"; "" for most).
std::string CharsetSuffix(uint8_t Charset);
}  // namespace mvx
