// PDF fonts: TPDFFont is one font resource of a document; TPDFFonts is the document's list of
// them, which turns a page's request (face, style, character set) into a font.
//
// FIXME: only the standard Type 1 fonts are chosen so far; every other face is set as
// Helvetica until the TrueType and CJK kinds are built. The width table holds the printable
// ASCII codes of Helvetica and the fixed Courier width; the other codes are 0.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"

class TPDFDocument;

class TPDFFont {
public:
  TPDFFont() = default;
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Object number of the font dictionary; -1 until the list numbers the font.
  int32_t FontNumber() const { return FFontNumber; }
  void SetFontNumber(int32_t Value) { FFontNumber = Value; }
  const std::string& BaseFont() const { return FBaseFont; }
  // Resource name on the pages ("F0" to "F13" for the standard fonts).
  const std::string& Alias() const { return FAlias; }
  const std::string& FaceName() const { return FFaceName; }
  // True for the standard and the CJK fonts, which need neither widths nor simulated styles.
  bool IsStandard() const { return FStandard; }
  bool IsCJK() const { return FCJK; }
  // 1 + the standard font number; 0 for other fonts.
  uint8_t StandardNumber() const { return FStandardNumber; }
  // The font's own style (bold and italic decide the page's simulated styles).
  TFontStyles Style() const { return FStyle; }
  uint8_t Charset() const { return FCharset; }

  // The page marks every code it shows in a TrueType font.
  void MarkUsed(uint8_t Code) { FUsed[Code] = true; }
  bool Used(uint8_t Code) const { return FUsed[Code]; }
  // Advance width of a code in thousandths of the em.
  int32_t GetCharWidth(uint8_t Code) const;
  // Writes the font's objects.
  void Save(TPDFDocument& Document);

private:
  friend class TPDFFonts;

  int32_t FFontNumber = -1;
  std::string FBaseFont;
  std::string FAlias;
  std::string FFaceName;
  bool FStandard = false;
  bool FCJK = false;
  uint8_t FStandardNumber = 0;
  TFontStyles FStyle;
  uint8_t FCharset = 0;
  std::array<bool, 256> FUsed{};
};

// The document's fonts in order of first request (owning).
class TPDFFonts {
public:
  explicit TPDFFonts(TPDFDocument& Document) : FDocument(Document) {}

  // Finds or adds the font for the request and makes it the active font.
  void SetActiveFont(const std::string& FaceName, TFontStyles Style, int32_t Charset);
  TPDFFont* ActiveFont() const { return FActive; }
  int32_t ActiveIndex() const { return FActiveIndex; }
  // Index of the first font of that face (any case), style and character set, or -1.
  int32_t FindFont(const std::string& Name, TFontStyles Style, int32_t Charset) const;
  // A new font appended to the list, numbered with the document's next object number.
  TPDFFont& AddFont();
  int32_t Count() const { return int32_t(FFonts.size()); }
  TPDFFont& Font(int32_t Index) const { return *FFonts.at(size_t(Index)); }
  void Clear();
  // The embedding pass before the fonts are written; nothing to do for standard fonts.
  void PrepareFontFiles() {}

private:
  TPDFDocument& FDocument;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
  TPDFFont* FActive = nullptr;
  int32_t FActiveIndex = -1;
};
