// Fonts: the logical font (TLogFont), the canvas font object (TFont), font handles realised from
// a logical font, and the metrics of a handle as GDI reports them. Faces are found through
// fontconfig; metrics and glyphs come from the same font files (the face asked for, and for the
// characters it lacks a face that holds them), so what is measured is what is painted.
// No Qt types here: the engine includes this header without Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Persistent.h"
#include "platform/Types.h"

class QRawFont;

// --- Character sets, weights, pitch ---------------------------------------------------------
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t MAC_CHARSET = 77;
inline constexpr uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr uint8_t HANGEUL_CHARSET = 129;
inline constexpr uint8_t JOHAB_CHARSET = 130;
inline constexpr uint8_t GB2312_CHARSET = 134;
inline constexpr uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr uint8_t GREEK_CHARSET = 161;
inline constexpr uint8_t TURKISH_CHARSET = 162;
inline constexpr uint8_t VIETNAMESE_CHARSET = 163;
inline constexpr uint8_t HEBREW_CHARSET = 177;
inline constexpr uint8_t ARABIC_CHARSET = 178;
inline constexpr uint8_t BALTIC_CHARSET = 186;
inline constexpr uint8_t RUSSIAN_CHARSET = 204;
inline constexpr uint8_t THAI_CHARSET = 222;
inline constexpr uint8_t EASTEUROPE_CHARSET = 238;
inline constexpr uint8_t OEM_CHARSET = 255;

inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;

// lfPitchAndFamily / tmPitchAndFamily: low bits pitch, high nibble family.
inline constexpr uint8_t DEFAULT_PITCH = 0;
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t VARIABLE_PITCH = 2;
// The family kinds of the high nibble.
inline constexpr uint8_t FF_DONTCARE = 0x00;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;
inline constexpr uint8_t FF_SCRIPT = 0x40;
inline constexpr uint8_t FF_DECORATIVE = 0x50;
// In tmPitchAndFamily the pitch bits read the other way round, as GDI has them: TMPF_FIXED_PITCH
// set means the font is NOT fixed pitch.
inline constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr uint8_t TMPF_VECTOR = 0x02;
inline constexpr uint8_t TMPF_TRUETYPE = 0x04;

// The logical font: what a caller asks for. Heights are in logical units of the canvas the font
// is used on: below 0 the character (em) height, above 0 the cell height (ascent + descent),
// 0 a default size. Angles are in tenths of a degree, counter-clockwise.
struct TLogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;  // average character width; 0 keeps the face's proportions
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = FW_DONTCARE;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = ANSI_CHARSET;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8, at most 31 characters as stored
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

// Text metrics of a realised font, in logical units, integer as GDI rounds them.
struct TTextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 0;
  int32_t tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

// Outline metrics (scaled from the font's OS/2, hhea, head and post tables to the realised size).
// Points and sizes are in logical units, y up from the baseline as the tables have them (the
// subscript offset is positive below the baseline, as GDI reports it).
struct TOutlineTextMetric {
  TTextMetric otmTextMetrics;
  uint32_t otmfsSelection = 0;
  uint32_t otmfsType = 0;
  int32_t otmsCharSlopeRise = 1;
  int32_t otmsCharSlopeRun = 0;
  int32_t otmItalicAngle = 0;  // tenths of a degree, negative for fonts leaning right
  uint32_t otmEMSquare = 0;    // font units per em
  int32_t otmAscent = 0;       // typographic ascent
  int32_t otmDescent = 0;      // typographic descent (negative)
  uint32_t otmLineGap = 0;
  uint32_t otmsCapEmHeight = 0;
  uint32_t otmsXHeight = 0;
  TRect otmrcFontBox;  // Left, Top (yMax), Right, Bottom (yMin)
  int32_t otmMacAscent = 0;
  int32_t otmMacDescent = 0;
  uint32_t otmMacLineGap = 0;
  uint32_t otmusMinimumPPEM = 0;
  TPoint otmptSubscriptSize;
  TPoint otmptSubscriptOffset;
  TPoint otmptSuperscriptSize;
  TPoint otmptSuperscriptOffset;
  uint32_t otmsStrikeoutSize = 0;
  int32_t otmsStrikeoutPosition = 0;
  int32_t otmsUnderscoreSize = 0;
  int32_t otmsUnderscorePosition = 0;  // negative: below the baseline
  std::string FamilyName;
  std::string FaceName;
  std::string StyleName;
  std::string FullName;
};

// Left bearing, glyph width, right bearing; their sum is the advance.
struct TABC {
  int32_t abcA = 0;
  uint32_t abcB = 0;
  int32_t abcC = 0;
};

// GetCharacterPlacement flags and language-info bits (GetFontLanguageInfo).
inline constexpr uint32_t GCP_DBCS = 0x0001;
inline constexpr uint32_t GCP_REORDER = 0x0002;
inline constexpr uint32_t GCP_USEKERNING = 0x0008;
inline constexpr uint32_t GCP_GLYPHSHAPE = 0x0010;
inline constexpr uint32_t GCP_LIGATE = 0x0020;
inline constexpr uint32_t GCP_DIACRITIC = 0x0100;
inline constexpr uint32_t GCP_KASHIDA = 0x0400;
inline constexpr uint32_t GCP_ERROR = 0x8000;
inline constexpr uint32_t GCP_JUSTIFY = 0x00010000;
inline constexpr uint32_t GCP_CLASSIN = 0x00080000;
inline constexpr uint32_t GCP_MAXEXTENT = 0x00100000;

// Results of a character placement. Order, Dx and CaretPos have one entry per character of the
// text (UTF-16 code unit) when the caller sizes them so; Order[i] is the visual position of
// logical character i, Dx is in visual order (the advance of the character shown at each visual
// position), CaretPos[i] is the x of the leading edge of logical character i.
struct TGCPResults {
  std::vector<uint32_t> Order;
  std::vector<int32_t> Dx;
  std::vector<int32_t> CaretPos;
  std::vector<uint8_t> Class;
  std::vector<uint16_t> Glyphs;
};

// A font as realised from a logical font: the file chosen for it and the pixel size. Handles are
// immutable and shared (std::shared_ptr); a canvas font creates one when first measured or drawn.
// Metrics are in the logical units of lfHeight.
class TFontHandle {
public:
  // Realises LogFont. A height of 0 takes the default size; faces that the system lacks are
  // mapped as FontFileForFace says. Never fails: some installed face always answers.
  static std::shared_ptr<TFontHandle> Create(const TLogFont& LogFont);
  ~TFontHandle();
  TFontHandle(const TFontHandle&) = delete;
  TFontHandle& operator=(const TFontHandle&) = delete;

  const TLogFont& LogFont() const;
  // The face actually used ("Liberation Sans" for "Arial") and its file and collection index.
  const std::string& ActualFamily() const;
  const std::string& FileName() const;
  int32_t FaceIndex() const;
  // Pixels (logical units) per em of the realised font, unrounded.
  double PixelSize() const;
  // Horizontal stretch from lfWidth (1 keeps the face's proportions).
  double HorizontalScale() const;
  // Whether bold or italic had to be simulated because the family has no such face.
  bool SimulatedBold() const;
  bool SimulatedItalic() const;
  // The raw font at PixelSize, for painting glyphs (QtCanvas, PDF).
  const QRawFont& RawFont() const;

  void GetTextMetrics(TTextMetric& Metric) const;
  // False when the font has no outline tables (bitmap fonts); Metric is then zero-filled.
  bool GetOutlineTextMetrics(TOutlineTextMetric& Metric) const;
  // Advance of each UTF-16 code unit (the second half of a surrogate pair advances 0), rounded
  // to whole logical units as GDI gives them; characters without a glyph use the default glyph.
  // A shaped cluster's advance stands on its first code unit (PlacedGlyphs).
  std::vector<int32_t> Advances(std::u16string_view Text) const;
  // The sum of Advances(Text) without the list, for text of the first 256 characters (bytes:
  // ASCII); -1 when Text holds any other.
  int64_t LowTextAdvance(std::u16string_view Text) const;
  int64_t LowTextAdvance(std::string_view Ascii) const;
  // Glyph index of each code unit in this handle's own face (0 for the missing glyph and for
  // low surrogates).
  std::vector<uint32_t> GlyphIndexes(std::u16string_view Text) const;

  // Characters the face lacks (an Arabic word in a Latin face) are measured and drawn with
  // another installed face that has them: the first that fontconfig orders for this family and
  // style and whose character map holds the character. Face 0 is the handle's own face, faces
  // 1, 2, ... those found so far; Advances uses the same faces as Glyphs, so that what is
  // measured is what is drawn. A character no face has stays with face 0's missing glyph;
  // control characters never leave face 0.
  struct TGlyph {
    uint32_t Index = 0;  // in the face below; 0 for the missing glyph and for low surrogates
    int32_t Face = 0;
  };
  std::vector<TGlyph> Glyphs(std::u16string_view Text) const;
  struct TFaceInfo {
    std::string Family;    // the face's own family name
    std::string FileName;  // empty for the built-in stand-in face
    int32_t FaceIndex = 0;
    std::string StyleName;
    bool SimulatedBold = false;
    bool SimulatedItalic = false;
  };
  // The glyphs Text is drawn with, each placed in the advance (slot) of one code unit, in
  // logical order. Runs of a joining script (Arabic) are shaped with the face that holds them:
  // letters take their joining forms, and a ligature or a letter with its marks is one cluster
  // whose whole advance Advances gives to the cluster's first code unit (the others advance 0),
  // its glyphs placed from that unit's slot. Other characters have one glyph each at the left
  // edge of their own slot, as Glyphs gives them; so do shaped runs when shaping cannot be had
  // (no GUI application, a face without a file), in Advances as well.
  struct TPlacedGlyph {
    uint32_t Index = 0;
    int32_t Face = 0;
    size_t Char = 0;      // the code unit whose slot holds the glyph
    double X = 0, Y = 0;  // from the slot's left edge on the baseline (y down), logical units
    double Advance = 0;   // the glyph's own advance in its face, logical units
  };
  std::vector<TPlacedGlyph> PlacedGlyphs(std::u16string_view Text) const;
  // Face numbers from Glyphs; an unknown number answers for face 0.
  TFaceInfo FaceInfo(int32_t Face) const;
  // The face's raw font at PixelSize, and its file as a standalone sfnt.
  const QRawFont& FaceRawFont(int32_t Face) const;
  AnsiString FaceData(int32_t Face) const;
  // ABC widths of one character at this handle's size.
  TABC CharABCWidths(char32_t Char) const;
  // GCP_LIGATE and friends this font supports (0 for plain Latin faces).
  uint32_t LanguageInfo() const;

  // The whole font file as a standalone sfnt: a member of a collection is extracted into a file
  // of its own (offset table, directory and tables, 4-byte aligned). Empty when the file cannot
  // be read.
  AnsiString FontData() const;
  // Whether the face is TrueType with glyf outlines (an OpenType-CFF face is not).
  bool IsTrueTypeOutlines() const;

  struct TImpl;

private:
  explicit TFontHandle(std::unique_ptr<TImpl> Impl);
  std::unique_ptr<TImpl> FImpl;
};

// --- TFont ----------------------------------------------------------------------------------
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle in one byte (bit n for enumerator n).
struct TFontStyles {
  uint8_t Bits = 0;
  TFontStyles() = default;
  TFontStyles(std::initializer_list<TFontStyle> Styles) {
    for (TFontStyle Style : Styles)
      Include(Style);
  }
  bool Contains(TFontStyle Style) const { return (Bits >> Style) & 1; }
  void Include(TFontStyle Style) { Bits = uint8_t(Bits | (1u << Style)); }
  void Exclude(TFontStyle Style) { Bits = uint8_t(Bits & ~(1u << Style)); }
  bool Empty() const { return Bits == 0; }
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

namespace mvx {
// The styles a logical font asks for: bold from a weight of 600 on, italic, underline, strike-out.
TFontStyles FontStylesOf(const TLogFont& Log);
}  // namespace mvx

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// The canvas's font: a value-like object whose properties make up a logical font. Height is
// the stored value; Size is derived through PixelsPerInch (Height = -MulDiv(Size, PPI, 72),
// Size = -MulDiv(Height, 72, PPI)). Every change fires OnChange; setting a property to its
// present value changes nothing and fires nothing.
class TFont : public TPersistent {
public:
  TFont();
  TFont(const TFont& Other);
  TFont& operator=(const TFont& Other);  // copies the properties, keeps OnChange, fires it
  ~TFont() override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int32_t Size() const;
  void SetSize(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  // The resolution Size converts with; a canvas sets it to its own logical pixels per inch.
  // Changing it keeps Height (so Size may read differently), as the platform does.
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Tenths of a degree, counter-clockwise.
  int32_t Orientation() const { return FOrientation; }
  void SetOrientation(int32_t Value);
  // Average character width of the logical font (0: the face's own proportions).
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);

  // The logical font these properties make, and the handle realised from it (created on first
  // use and kept until a property changes).
  TLogFont LogFont() const;
  std::shared_ptr<TFontHandle> Handle() const;
  // Takes every property from a handle's logical font (Color and PixelsPerInch stay).
  void SetHandle(std::shared_ptr<TFontHandle> Value);

  void Assign(const TPersistent* Source) override;
  std::string ClassName() const override { return "TFont"; }

  std::function<void(TFont&)> OnChange;

private:
  void Changed();
  std::string FName = "Arial";
  int32_t FHeight = -13;
  int32_t FPixelsPerInch = 96;
  TFontStyles FStyle;
  uint8_t FCharset = DEFAULT_CHARSET;
  TColor FColor = 0;
  TFontPitch FPitch = fpDefault;
  int32_t FOrientation = 0;
  int32_t FWidth = 0;
  mutable std::shared_ptr<TFontHandle> FHandle;
};

// --- Faces ----------------------------------------------------------------------------------
// One face of a family as enumeration reports it.
struct TFontFaceInfo {
  std::string FaceName;    // the family asked for (a mapped face reports under the asked name)
  std::string FullName;    // e.g. "Liberation Sans Bold"
  std::string FileName;
  int32_t FaceIndex = 0;   // index in a collection file
  uint8_t Charset = ANSI_CHARSET;
  int32_t Weight = FW_NORMAL;
  bool Italic = false;
  bool TrueType = false;   // scalable sfnt (TrueType or OpenType)
  bool GlyfOutlines = false;  // TrueType glyf outlines (OpenType-CFF is not)
};

// Every face of FaceName (compared without regard to case), once for each character set it
// covers; the common Windows faces without an installed face of their own report the faces of
// their metric-compatible stand-ins. Empty FaceName: one entry per installed family and style.
std::vector<TFontFaceInfo> EnumFontFaces(const std::string& FaceName);
// Whether a family of exactly this name (without regard to case) is installed; no mapping.
bool FontFamilyInstalled(const std::string& FamilyName);
// The installed family a requested face is drawn with: the face itself when installed; Arial,
// Times New Roman and Courier New (and their near names) to Liberation Sans, Serif and Mono;
// any other face to the installed family fontconfig matches to it, which follows the face's kind
// where fontconfig knows the name (a monospaced face for a typewriter face, a serif face for a
// book face) and then the kind PitchAndFamily gives (fixed pitch and modern to monospace, roman
// to serif, swiss to sans); DejaVu Sans (Mono, Serif) when fontconfig matches nothing installed.
std::string ResolveFontFamily(const std::string& FaceName, uint8_t PitchAndFamily = 0);
// What a document says about a face it names: its family kind (FF_ROMAN ... FF_DECORATIVE).
// A logical font of that face without a family of its own then falls back by that kind when the
// face is not installed, as if it had asked for it. The first kind said for a face stays (a face
// is of one kind, whichever document names it); FF_DONTCARE and other values say nothing.
void DeclareFaceFamily(const std::string& FaceName, uint8_t Family);

// Registers a font file for this process (tests register the fixed-metrics test font with it).
// Returns false when the file is not a usable font.
bool RegisterFontFile(const std::string& FileName);
