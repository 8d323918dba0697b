#include "pdf/PDFFont.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "pdf/CompressionStream.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFGlyphNames.h"
#include "pdf/PDFStandardMetrics.h"
#include "pdf/PDFUtils.h"
#include "pdf/TrueTypeFile.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace {

std::string UpperCase(std::string Text) {
  for (char& Ch : Text)
    Ch = char(std::toupper(static_cast<unsigned char>(Ch)));
  return Text;
}

bool SameText(const std::string& A, const std::string& B) {
  return UpperCase(A) == UpperCase(B);
}

TFontStyles BoldAndItalic(TFontStyles Style) {
  TFontStyles Kept;
  if (Style.Contains(fsBold))
    Kept.Include(fsBold);
  if (Style.Contains(fsItalic))
    Kept.Include(fsItalic);
  return Kept;
}

// Standard numbers 0 to 13 and their BaseFont names.
constexpr const char* StandardNames[14] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

// The standard number for a face (after renaming, upper case) and style; -1 for other faces.
int32_t StandardNumberOf(const std::string& UpperFace, TFontStyles Style) {
  const int32_t Variant = (Style.Contains(fsBold) ? 1 : 0) + (Style.Contains(fsItalic) ? 2 : 0);
  if (UpperFace == "HELVETICA")
    return Variant;
  if (UpperFace == "TIMES")
    return 4 + Variant;
  if (UpperFace == "COURIER")
    return 8 + Variant;
  if (UpperFace == "SYMBOL")
    return 12;
  if (UpperFace == "ZAPFDINGBATS")
    return 13;
  return -1;
}

bool IsCJKCharset(uint8_t Charset) {
  return Charset == SHIFTJIS_CHARSET || Charset == HANGEUL_CHARSET || Charset == GB2312_CHARSET ||
         Charset == CHINESEBIG5_CHARSET;
}

// The predefined CJK fonts by CJK kind (0 traditional Chinese, 1 simplified, 2 Japanese,
// 3 Korean).
struct TCJKFont {
  const char* Name;
  const char* Alias;
  const char* CMap;
  const char* Ordering;
  int32_t Supplement;
  const char* Widths;
  int32_t Ascent, CapHeight, Descent;
  const char* FontBBox;
  int32_t XHeight, AvgWidth;
};
constexpr TCJKFont CJKFonts[4] = {
    {"MSung-Light", "CIDCT", "ETenms-B5-H", "CNS1", 0, "/DW 1000 /W [ 1 95 500 13648 13742 500 ]",
     880, 880, -120, "/FontBBox [-160 -249 1015 888]", 616, 1000},
    {"STSong-Light", "CIDCS", "GB-EUC-H", "GB1", 2,
     "/DW 1000 /W [ 1 95 500 814 939 500 7712 [ 500 ] 7716 [ 500 ] ]", 880, 880, -120,
     "/FontBBox [-25 -254 1000 880]", 616, 1000},
    {"HeiseiMin-W3", "CIDJ", "90msp-RKSJ-H", "Japan1", 2, "/DW 1000 /W [ 1 95 500 231 632 500 ]",
     857, 718, -143, "/FontBBox [-123 -257 1001 910]", 500, 702},
    {"HYSMyeongJo-Medium", "CIDK", "KSCms-UHC-H", "Korea1", 1,
     "/DW 1000 /W [ 1 95 500 8094 8190 500 ]", 880, 800, -120, "/FontBBox [-0 -148 1001 880]", 616,
     1000},
};

uint8_t CJKKindOf(uint8_t Charset) {
  switch (Charset) {
  case SHIFTJIS_CHARSET:
    return 2;
  case HANGEUL_CHARSET:
    return 3;
  case CHINESEBIG5_CHARSET:
    return 0;
  default:
    return 1;
  }
}

// The name the font list files a CJK request under, by character set.
const char* CJKFaceName(uint8_t Charset) {
  switch (Charset) {
  case SHIFTJIS_CHARSET:
    return "JapanFont";
  case HANGEUL_CHARSET:
    return "KoreanFont";
  case CHINESEBIG5_CHARSET:
    return "ChineseTraditionalFont";
  default:
    return "ChineseSimplifiedFont";
  }
}

// The system font of a face at an em of 1000 pixels, so that its metrics are in thousandths of
// the em.
std::shared_ptr<TFontHandle> SystemFont(const std::string& FaceName, TFontStyles Style,
                                        uint8_t Charset) {
  TLogFont Log;
  Log.lfHeight = -1000;
  Log.lfWeight = Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  Log.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
  Log.lfCharSet = Charset;
  Log.lfFaceName = FaceName;
  return TFontHandle::Create(Log);
}

// The code page a TrueType font's single-byte codes are read in.
uint32_t CodePageOfFont(uint8_t Charset) {
  return Charset == MAC_CHARSET ? mvx::MacCodePage() : mvx::FontCharsetCodePage(Charset);
}

// An OpenType font with CFF outlines cannot be embedded as a TrueType font file.
bool IsCffFontData(const std::string& Data) {
  return Data.compare(0, 4, "OTTO") == 0;
}

// Writes Data as one Flate stream object: Number is taken when below 1. A font file also gives
// its uncompressed size (/Length1).
void WriteFlateObject(TPDFDocument& Document, const std::string& Data, int32_t& Number,
                      bool FontFile) {
  TMemoryStream Packed;
  {
    TCompressionStream Deflate(Packed);
    Deflate.WriteString(Data);
    Deflate.Finish();
  }
  Document.StartObject(Number);
  Document.EncryptStream(Packed, Number);
  std::string Entries = "/Filter /FlateDecode /Length " + std::to_string(Packed.Size());
  if (FontFile)
    Entries += " /Length1 " + std::to_string(Data.size());
  Document.WriteText(Entries);
  Document.CloseDictionary();
  Document.BeginStream();
  Document.WriteBytes(Packed.Memory(), Packed.Size());
  Document.WriteText("");
  Document.EndStream();
  Document.CloseObject();
}

void WriteFontFileObject(TPDFDocument& Document, const std::string& Data, int32_t& Number) {
  WriteFlateObject(Document, Data, Number, true);
}

// A character as the UTF-16 code units of a ToUnicode entry: four hexadecimal digits each.
std::string Utf16Hex(char32_t Char) {
  if (Char < 0x10000)
    return WordToHex(uint16_t(Char));
  const char32_t Value = Char - 0x10000;
  return WordToHex(uint16_t(0xD800 + (Value >> 10))) + WordToHex(uint16_t(0xDC00 + (Value & 0x3FF)));
}

std::u16string Utf16Of(char32_t Char) {
  if (Char < 0x10000)
    return std::u16string(1, char16_t(Char));
  const char32_t Value = Char - 0x10000;
  return {char16_t(0xD800 + (Value >> 10)), char16_t(0xDC00 + (Value & 0x3FF))};
}

// A code of a ToUnicode map: its value and its length in bytes.
struct TMapCode {
  uint32_t Value = 0;
  int32_t Bytes = 1;
};

std::string CodeHex(TMapCode Code) {
  return Code.Bytes == 1 ? ByteToHex(uint8_t(Code.Value)) : WordToHex(uint16_t(Code.Value));
}

// The ToUnicode CMap of a font whose codes lie in the ranges Space, mapping each code of Entries
// to its character, as a Flate stream object; returns its number.
int32_t WriteToUnicodeObject(TPDFDocument& Document,
                             const std::vector<std::pair<TMapCode, TMapCode>>& Space,
                             const std::vector<std::pair<TMapCode, std::u32string>>& Entries,
                             int32_t Number = -1) {
  std::string Map = "/CIDInit /ProcSet findresource begin\n"
                    "12 dict begin\n"
                    "begincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n"
                    "/CMapType 2 def\n" +
                    std::to_string(Space.size()) + " begincodespacerange\n";
  for (const auto& [Low, High] : Space)
    Map += "<" + CodeHex(Low) + "> <" + CodeHex(High) + ">\n";
  Map += "endcodespacerange\n";
  // A block holds at most 100 entries.
  for (size_t First = 0; First < Entries.size(); First += 100) {
    const size_t Last = std::min(Entries.size(), First + 100);
    Map += std::to_string(Last - First) + " beginbfchar\n";
    for (size_t I = First; I < Last; ++I) {
      Map += "<" + CodeHex(Entries[I].first) + "> <";
      for (const char32_t Char : Entries[I].second)
        Map += Utf16Hex(Char);
      Map += ">\n";
    }
    Map += "endbfchar\n";
  }
  Map += "endcmap\n"
         "CMapName currentdict /CMap defineresource pop\n"
         "end\n"
         "end\n";
  WriteFlateObject(Document, Map, Number, false);
  return Number;
}

// The double-byte code page of a predefined CJK font by its CJK kind.
uint32_t CJKCodePage(uint8_t Kind) {
  constexpr uint32_t Pages[4] = {950, 936, 932, 949};
  return Pages[Kind & 3];
}

// Whether every unit of Text is one a symbol font keeps at a single-byte code: U+0000..U+00FF
// and U+F000..U+F0FF, whose low byte is the code.
bool SymbolBytes(std::u16string_view Text, std::string& Bytes) {
  Bytes.clear();
  for (char16_t Unit : Text) {
    if (Unit >= 0x100 && (Unit & 0xFF00) != 0xF000)
      return false;
    Bytes.push_back(char(Unit & 0xFF));
  }
  return true;
}

// Text in a code page, when the page gives back exactly that text.
bool CodePageBytes(uint32_t CodePage, std::u16string_view Text, std::string& Bytes) {
  AnsiString Converted;
  WideString Back;
  if (!mvx::TryWideToAnsi(CodePage, Text, Converted) ||
      !mvx::TryAnsiToWide(CodePage, Converted, Back) || Back != Text)
    return false;
  Bytes.assign(Converted.begin(), Converted.end());
  return true;
}

}  // namespace

// ---- Faces of the system ----------------------------------------------------------------------

namespace {
// The faces of that name the system has as TrueType fonts with glyf outlines, once per
// character set they cover.
std::vector<TFontFaceInfo> TrueTypeFaces(const std::string& FaceName) {
  std::vector<TFontFaceInfo> Faces;
  if (FaceName.empty())
    return Faces;
  for (const TFontFaceInfo& Face : EnumFontFaces(FaceName))
    if (Face.TrueType && Face.GlyfOutlines)
      Faces.push_back(Face);
  return Faces;
}
}  // namespace

bool mvx::HasTrueTypeFaceInCharset(const std::string& FaceName, uint8_t Charset) {
  const std::vector<TFontFaceInfo> Faces = TrueTypeFaces(FaceName);
  return std::any_of(Faces.begin(), Faces.end(),
                     [&](const TFontFaceInfo& Face) { return Face.Charset == Charset; });
}

bool mvx::FindTrueTypeFace(const std::string& FaceName, TFontStyles& Style, uint8_t& Charset) {
  const std::vector<TFontFaceInfo> Faces = TrueTypeFaces(FaceName);
  if (Faces.empty())
    return false;
  const bool WantBold = Style.Contains(fsBold);
  const bool WantItalic = Style.Contains(fsItalic);
  const TFontFaceInfo& First = Faces.front();
  const bool FirstBold = First.Weight >= 600;
  bool Bold = WantBold, Italic = WantItalic;
  uint8_t Set = Charset;
  auto Matches = [&] {
    return std::any_of(Faces.begin(), Faces.end(), [&](const TFontFaceInfo& Face) {
      return (Face.Weight >= 600) == Bold && Face.Italic == Italic && Face.Charset == Set;
    });
  };
  // The request first, then ever looser ones; the first that the face answers wins.
  const std::function<void()> Attempts[] = {
      [] {},
      [&] { Italic = false; },
      [&] { Bold = false; },
      [&] { Bold = FirstBold, Italic = First.Italic; },
      [&] { Bold = WantBold, Italic = WantItalic, Set = First.Charset; },
      [&] { Italic = false; },
      [&] { Bold = false; },
      [&] { Bold = FirstBold, Italic = First.Italic; },
  };
  for (const auto& Attempt : Attempts) {
    Attempt();
    if (!Matches())
      continue;
    Style = TFontStyles();
    if (Bold)
      Style.Include(fsBold);
    if (Italic)
      Style.Include(fsItalic);
    Charset = Set;
    return true;
  }
  return false;
}

std::string mvx::PdfFaceName(const std::string& FaceName) {
  if (!FaceName.empty() && !EnumFontFaces(FaceName).empty())
    return FaceName;
  return ResolveFontFamily(FaceName);
}

std::string mvx::CharsetSuffix(uint8_t Charset) {
  switch (Charset) {
  case SYMBOL_CHARSET:
    return "-Symbol";
  case MAC_CHARSET:
    return "-MAC";
  case GREEK_CHARSET:
    return "-Greek";
  case TURKISH_CHARSET:
    return "-Turkish";
  case BALTIC_CHARSET:
    return "-Baltic";
  case RUSSIAN_CHARSET:
    return "-Russian";
  case EASTEUROPE_CHARSET:
    return "-EastEurope";
  case OEM_CHARSET:
    return "-OEM";
  default:
    return "";
  }
}

// ---- TPDFFont ---------------------------------------------------------------------------------

bool TPDFFont::EncodeText(std::u16string_view Text, std::string& Bytes) const {
  if (FUnicode)
    return false;
  if (FCJK)
    return CodePageBytes(CJKCodePage(FCJKKind), Text, Bytes);
  if (FStandard) {
    if (FStandardNumber > 12)  // Symbol and ZapfDingbats: their own codes
      return SymbolBytes(Text, Bytes);
    return CodePageBytes(1252, Text, Bytes);
  }
  if (FCharset == SYMBOL_CHARSET)
    return SymbolBytes(Text, Bytes);
  return CodePageBytes(CodePageOfFont(FCharset), Text, Bytes);
}

std::shared_ptr<TFontHandle> TPDFFont::Measure() {
  if (!FMeasure)
    FMeasure = SystemFont(FFaceName, FStyle, FCharset);
  return FMeasure;
}

uint16_t TPDFFont::CidOf(char32_t Char) {
  const std::u16string Units = Utf16Of(Char);
  const std::shared_ptr<TFontHandle> Handle = Measure();
  return CidOfGlyph(Handle->GlyphIndexes(Units).front(), std::u32string(1, Char),
                    Handle->Advances(Units).front());
}

uint16_t TPDFFont::CidOfGlyph(uint32_t Glyph, const std::u32string& Text, int32_t Width) {
  const auto Key = std::make_pair(Glyph, Text);
  if (const auto Known = FCidOf.find(Key); Known != FCidOf.end())
    return Known->second;
  if (FCids.size() >= 0xFFFF)
    return 0;
  TCid Cid;
  Cid.Text = Text;
  Cid.Glyph = uint16_t(std::min<uint32_t>(Glyph, 0xFFFF));
  Cid.Width = Width;
  FCids.push_back(Cid);
  const uint16_t Number = uint16_t(FCids.size());
  FCidOf.emplace(Key, Number);
  return Number;
}

int32_t TPDFFont::CidWidth(uint16_t Cid) const {
  return Cid == 0 || Cid > FCids.size() ? 0 : FCids[Cid - 1].Width;
}

std::u32string TPDFFont::CidCharacters() const {
  std::u32string Characters;
  for (const TCid& Cid : FCids)
    Characters.push_back(Cid.Text.empty() ? 0 : Cid.Text.front());
  return Characters;
}

void TPDFFont::MarkCJKText(const std::string& Text) {
  const uint32_t CodePage = CJKCodePage(FCJKKind);
  for (size_t I = 0; I < Text.size();) {
    const size_t Length =
        mvx::IsDBCSLeadByte(CodePage, uint8_t(Text[I])) && I + 1 < Text.size() ? 2 : 1;
    uint32_t Code = 0;
    for (size_t J = 0; J < Length; ++J)
      Code = Code << 8 | uint8_t(Text[I + J]);
    WideString Wide;
    if (!FCJKCodes.count(Code) && mvx::TryAnsiToWide(CodePage, Text.substr(I, Length), Wide) &&
        Wide.size() == 1)
      FCJKCodes[Code] = {int32_t(Length), Wide.front()};
    I += Length;
  }
}

char32_t TPDFFont::CodeCharacter(uint8_t Code) const {
  if (FUnicode || FCJK)
    return 0;
  // Symbol and ZapfDingbats are read through their own encodings, which every reader knows.
  if (FStandard && FStandardNumber > 12)
    return 0;
  if (!FStandard && FCharset == SYMBOL_CHARSET)
    return Code;
  WideString Wide;
  const uint32_t CodePage = FStandard ? 1252 : CodePageOfFont(FCharset);
  if (!mvx::TryAnsiToWide(CodePage, std::string(1, char(Code)), Wide) || Wide.size() != 1)
    return 0;
  return Wide.front();
}

int32_t TPDFFont::WriteSingleByteToUnicode(TPDFDocument& Document) const {
  std::vector<std::pair<TMapCode, std::u32string>> Entries;
  for (uint32_t Code = 0; Code < 256; ++Code)
    if (FUsed[Code])
      if (const char32_t Char = CodeCharacter(uint8_t(Code)))
        Entries.emplace_back(TMapCode{Code, 1}, std::u32string(1, Char));
  if (Entries.empty())
    return 0;
  return WriteToUnicodeObject(Document, {{{0x00, 1}, {0xFF, 1}}}, Entries);
}

int32_t TPDFFont::GetCharWidth(uint8_t Code) const {
  if (FCJK)
    return 1000;
  if (!FStandard)
    return FWidths[Code];
  return mvx::StandardFontWidths[FStandardNumber - 1][Code];
}

// Each code's advance is the sum of its ABC widths at the 1000-pixel em.
void TPDFFont::MeasureWidths() {
  const std::shared_ptr<TFontHandle> Handle = SystemFont(FFaceName, FStyle, FCharset);
  const uint32_t CodePage = CodePageOfFont(FCharset);
  for (int32_t Code = 0; Code < 256; ++Code) {
    char32_t Char = char32_t(Code);
    if (FCharset == SYMBOL_CHARSET) {
      // Symbol fonts keep their glyphs at U+F000 + code when the code itself has none.
      if (Handle->GlyphIndexes(std::u16string(1, char16_t(Code))).front() == 0)
        Char = 0xF000 + char32_t(Code);
    } else {
      WideString Wide;
      if (mvx::TryAnsiToWide(CodePage, std::string(1, char(Code)), Wide) && Wide.size() == 1)
        Char = Wide.front();
    }
    const TABC Abc = Handle->CharABCWidths(Char);
    FWidths[size_t(Code)] = int16_t(Abc.abcA + int32_t(Abc.abcB) + Abc.abcC);
  }
}

std::string TPDFFont::EmbeddedName() const {
  if (!FSubset)
    return FBaseFont;
  // A tag that differs between the subsets of a file: from the font's number and codes.
  uint32_t Hash = 2166136261u ^ uint32_t(FFontNumber);
  for (size_t Code = 0; Code < FUsed.size(); ++Code)
    Hash = (Hash ^ (FUsed[Code] ? uint32_t(Code) + 1 : 0)) * 16777619u;
  for (const TCid& Cid : FCids)
    Hash = (Hash ^ uint32_t(Cid.Glyph)) * 16777619u;
  std::string Tag;
  for (int I = 0; I < 6; ++I) {
    Tag += char('A' + Hash % 26);
    Hash /= 26;
  }
  return Tag + "+" + FBaseFont;
}

void TPDFFont::Save(TPDFDocument& Document) {
  if (FStandIn)
    return;
  if (FUnicode)
    SaveUnicode(Document);
  else if (FCJK)
    SaveCJK(Document);
  else if (FStandard)
    SaveStandard(Document);
  else
    SaveTrueType(Document);
}

void TPDFFont::SaveStandard(TPDFDocument& Document) {
  const int32_t ToUnicode = WriteSingleByteToUnicode(Document);
  Document.StartObject(FFontNumber);
  Document.WriteText("/Type /Font");
  Document.WriteText("/Subtype /Type1");
  Document.WriteText("/BaseFont /" + FBaseFont);
  const std::string Upper = UpperCase(FBaseFont);
  if (Upper != "SYMBOL" && Upper != "ZAPFDINGBATS")
    Document.WriteText("/Encoding /WinAnsiEncoding");
  Document.WriteText("/FirstChar 32");
  Document.WriteText("/LastChar 255");
  if (ToUnicode > 0)
    Document.WriteText("/ToUnicode " + std::to_string(ToUnicode) + " 0 R");
  Document.CloseDictionary();
  Document.CloseObject();
}

// The code space of the predefined CMaps: single bytes up to 0x80 (and the half-width katakana
// of the Japanese one), the double-byte codes from their first lead byte on.
std::vector<std::pair<TMapCode, TMapCode>> CJKCodeSpace(uint8_t Kind) {
  switch (Kind) {
  case 0:
    return {{{0x00, 1}, {0x80, 1}}, {{0xA140, 2}, {0xFEFE, 2}}};
  case 1:
    return {{{0x00, 1}, {0x80, 1}}, {{0xA1A1, 2}, {0xFEFE, 2}}};
  case 2:
    return {{{0x00, 1}, {0x80, 1}}, {{0xA0, 1}, {0xDF, 1}}, {{0x8140, 2}, {0x9FFC, 2}},
            {{0xE040, 2}, {0xFCFC, 2}}};
  default:
    return {{{0x00, 1}, {0x80, 1}}, {{0x8141, 2}, {0xFEFE, 2}}};
  }
}

void TPDFFont::SaveCJK(TPDFDocument& Document) {
  const TCJKFont& Kind = CJKFonts[FCJKKind];
  int32_t Descendant = Document.NewObjectNumber();
  FDescriptorNumber = Document.NewObjectNumber();
  // The map back to Unicode of the codes shown comes last.
  const int32_t ToUnicode = FCJKCodes.empty() ? 0 : Document.NewObjectNumber();
  std::string Suffix;
  if (FStyle.Contains(fsBold) || FStyle.Contains(fsItalic))
    Suffix = std::string(",") + (FStyle.Contains(fsBold) ? "Bold" : "") +
             (FStyle.Contains(fsItalic) ? "Italic" : "");
  const std::string Name = Kind.Name + Suffix;

  Document.StartObject(FFontNumber);
  Document.WriteText("/Type /Font /Subtype /Type0  /BaseFont /" + Name);
  Document.WriteText("/DescendantFonts  [ " + std::to_string(Descendant) + " 0 R ] /Encoding /" +
                     Kind.CMap);
  if (ToUnicode > 0)
    Document.WriteText("/ToUnicode " + std::to_string(ToUnicode) + " 0 R");
  Document.CloseDictionary();
  Document.CloseObject();

  Document.StartObject(Descendant);
  Document.WriteText("/Type /Font /Subtype /CIDFontType2 /BaseFont /" + Name);
  Document.WriteText("/WinCharSet 128 /FontDescriptor " + std::to_string(FDescriptorNumber) +
                     " 0 R");
  auto Literal = [&](const std::string& Text) {
    return "(" + EscapeString(Document.EncryptString(Text, Descendant)) + ")";
  };
  Document.WriteText("/CIDSystemInfo << /Registry " + Literal("Adobe") + " /Ordering " +
                     Literal(Kind.Ordering) + " /Supplement " + std::to_string(Kind.Supplement) +
                     " >>");
  Document.WriteText(Kind.Widths);
  Document.CloseDictionary();
  Document.CloseObject();

  Document.StartObject(FDescriptorNumber);
  Document.WriteText("/Type /FontDescriptor");
  Document.WriteText("/Ascent " + std::to_string(Kind.Ascent));
  Document.WriteText("/CapHeight " + std::to_string(Kind.CapHeight));
  Document.WriteText("/Descent " + std::to_string(Kind.Descent));
  Document.WriteText("/Flags 6");
  Document.WriteText(Kind.FontBBox);
  Document.WriteText("/FontName /" + Name);
  Document.WriteText("/ItalicAngle 0");
  Document.WriteText("/MissingWidth 500");
  Document.WriteText("/StemV 93");
  Document.WriteText("/StemH 31");
  Document.WriteText("/XHeight " + std::to_string(Kind.XHeight));
  Document.WriteText("/Leading 250");
  Document.WriteText("/MaxWidth 1000");
  Document.WriteText("/AvgWidth " + std::to_string(Kind.AvgWidth));
  Document.WriteText("/Style << /Panose <010502020400000000000000> >>");
  Document.CloseDictionary();
  Document.CloseObject();

  if (ToUnicode > 0) {
    std::vector<std::pair<TMapCode, std::u32string>> Entries;
    for (const auto& [Code, Character] : FCJKCodes)
      Entries.emplace_back(TMapCode{Code, Character.first}, std::u32string(1, Character.second));
    WriteToUnicodeObject(Document, CJKCodeSpace(FCJKKind), Entries, ToUnicode);
  }
}

void TPDFFont::SaveTrueType(TPDFDocument& Document) {
  MeasureWidths();
  if (FEmbeddingStyle == fetFullCharset || FEmbeddingStyle == fetUsedGlyphsOnly)
    WriteSubsetFile(Document);
  WriteDescriptor(Document, 32, EmbeddedName() + mvx::CharsetSuffix(FCharset));
  const int32_t ToUnicode = WriteSingleByteToUnicode(Document);

  Document.StartObject(FFontNumber);
  Document.WriteText("/Type /Font");
  Document.WriteText("/Subtype /TrueType");
  Document.WriteText("/BaseFont /" + EmbeddedName());
  Document.WriteText("/FirstChar 0");
  Document.WriteText("/LastChar 255");
  WriteEncoding(Document);
  Document.WriteText("/FontDescriptor " + std::to_string(FDescriptorNumber) + " 0 R");
  if (ToUnicode > 0)
    Document.WriteText("/ToUnicode " + std::to_string(ToUnicode) + " 0 R");
  Document.WriteText("/Widths [", false);
  for (int32_t Row = 0; Row < 16; ++Row) {
    std::string Line = "\r\n";
    for (int32_t Column = 0; Column < 16; ++Column) {
      const size_t Code = size_t(Row * 16 + Column);
      const bool Shown = FEmbeddingStyle != fetUsedGlyphsOnly || FUsed[Code];
      Line += std::to_string(Shown ? FWidths[Code] : 0) + " ";
    }
    Document.WriteText(Line, false);
  }
  Document.WriteText("]");
  Document.CloseDictionary();
  Document.CloseObject();
}

// The subset keeps the glyphs of the codes the embedding style names. Nothing is written when
// there is nothing to keep or the face has no TrueType outlines: a font file that is empty or
// holds CFF outlines is no valid FontFile2, and the font is then shown without one.
void TPDFFont::WriteSubsetFile(TPDFDocument& Document) {
  const std::vector<uint8_t> Codes = mvx::SubsetCodes(FEmbeddingStyle, FUsed);
  if (Codes.empty())
    return;
  const std::string Data = SystemFont(FFaceName, FStyle, FCharset)->FontData();
  if (IsCffFontData(Data))
    return;
  TMemoryStream Subset;
  SubsetTrueTypeFont(Data, FFaceName, Codes, FCharset, Subset);
  if (Subset.Size() == 0)
    return;
  const std::string Bytes(static_cast<const char*>(Subset.Memory()), size_t(Subset.Size()));
  WriteFontFileObject(Document, Bytes, FFontFileNumber);
  FSubset = true;
}

// The glyphs of the CIDs given out (and the missing glyph). Nothing is written for a face
// without TrueType outlines or data: such a font is shown without a file.
std::string TPDFFont::FontFileData() {
  if (FUnicode)
    return Measure()->FaceData(FFace);
  return SystemFont(FFaceName, FStyle, FCharset)->FontData();
}

void TPDFFont::WriteGlyphSubsetFile(TPDFDocument& Document) {
  const std::string Data = FontFileData();
  if (Data.empty() || IsCffFontData(Data))
    return;
  std::vector<uint16_t> Glyphs;
  for (const TCid& Cid : FCids)
    Glyphs.push_back(Cid.Glyph);
  TMemoryStream Subset;
  SubsetTrueTypeGlyphs(Data, FFaceName, Glyphs, Subset);
  if (Subset.Size() == 0)
    return;
  const std::string Bytes(static_cast<const char*>(Subset.Memory()), size_t(Subset.Size()));
  WriteFontFileObject(Document, Bytes, FFontFileNumber);
  FSubset = true;
}

// A Type0 font over a CIDFontType2 font: the font file, the descriptor, the map from CIDs to
// glyphs, the ToUnicode map, the CID font with the advances of its CIDs, and the Type0 font.
void TPDFFont::SaveUnicode(TPDFDocument& Document) {
  if (FEmbeddingStyle == fetFullCharset || FEmbeddingStyle == fetUsedGlyphsOnly)
    WriteGlyphSubsetFile(Document);
  const std::string Name = EmbeddedName();
  WriteDescriptor(Document, 4, Name);

  std::string GlyphMap(2 * (FCids.size() + 1), '\0');
  std::vector<std::pair<TMapCode, std::u32string>> Entries;
  for (size_t I = 0; I < FCids.size(); ++I) {
    GlyphMap[2 * (I + 1)] = char(FCids[I].Glyph >> 8);
    GlyphMap[2 * (I + 1) + 1] = char(FCids[I].Glyph & 0xFF);
    if (!FCids[I].Text.empty())
      Entries.emplace_back(TMapCode{uint32_t(I + 1), 2}, FCids[I].Text);
  }
  int32_t GlyphMapNumber = -1;
  WriteFlateObject(Document, GlyphMap, GlyphMapNumber, false);
  const int32_t ToUnicode = WriteToUnicodeObject(Document, {{{0x0000, 2}, {0xFFFF, 2}}}, Entries);

  int32_t Descendant = Document.NewObjectNumber();
  Document.StartObject(Descendant);
  Document.WriteText("/Type /Font");
  Document.WriteText("/Subtype /CIDFontType2");
  Document.WriteText("/BaseFont /" + Name);
  auto Literal = [&](const std::string& Text) {
    return "(" + EscapeString(Document.EncryptString(Text, Descendant)) + ")";
  };
  Document.WriteText("/CIDSystemInfo << /Registry " + Literal("Adobe") + " /Ordering " +
                     Literal("Identity") + " /Supplement 0 >>");
  Document.WriteText("/FontDescriptor " + std::to_string(FDescriptorNumber) + " 0 R");
  Document.WriteText("/DW 1000");
  // The advances of CIDs 1, 2, ... in one run, sixteen to a line.
  std::string Widths = "/W [";
  if (!FCids.empty()) {
    Widths += "1 [";
    for (size_t I = 0; I < FCids.size(); ++I)
      Widths += (I % 16 == 0 ? "\r\n" : " ") + std::to_string(FCids[I].Width);
    Widths += "]";
  }
  Document.WriteText(Widths + "]");
  Document.WriteText("/CIDToGIDMap " + std::to_string(GlyphMapNumber) + " 0 R");
  Document.CloseDictionary();
  Document.CloseObject();

  std::vector<int32_t> Numbers = FStandIns;
  Numbers.insert(Numbers.begin(), FFontNumber);
  for (int32_t Number : Numbers) {
    Document.StartObject(Number);
    Document.WriteText("/Type /Font");
    Document.WriteText("/Subtype /Type0");
    Document.WriteText("/BaseFont /" + Name);
    Document.WriteText("/Encoding /Identity-H");
    Document.WriteText("/DescendantFonts [" + std::to_string(Descendant) + " 0 R]");
    Document.WriteText("/ToUnicode " + std::to_string(ToUnicode) + " 0 R");
    Document.CloseDictionary();
    Document.CloseObject();
  }
}

void TPDFFont::WriteDescriptor(TPDFDocument& Document, int32_t Flags, const std::string& FontName) {
  TOutlineTextMetric Metric;
  SystemFont(FFaceName, FStyle, FCharset)->GetOutlineTextMetrics(Metric);
  Document.StartObject(FDescriptorNumber);
  Document.WriteText("/Type /FontDescriptor");
  // The cell the layout gives the font's lines (GDI's ascent and descent, the Windows metrics
  // of the font), not its typographic ascender and descender: readers place the boxes of the
  // words by these, and the words must take the room they take in the layout.
  const TTextMetric& Cell = Metric.otmTextMetrics;
  Document.WriteText("/Ascent " + std::to_string(Cell.tmAscent));
  Document.WriteText("/CapHeight 666");
  Document.WriteText("/Descent " + std::to_string(-Cell.tmDescent));
  Document.WriteText("/Flags " + std::to_string(Flags));
  const TRect& Box = Metric.otmrcFontBox;
  Document.WriteText("/FontBBox [" + std::to_string(Box.Left) + " " + std::to_string(Box.Bottom) +
                     " " + std::to_string(Box.Right) + " " + std::to_string(Box.Top) + "]");
  Document.WriteText("/FontName /" + FontName);
  Document.WriteText("/ItalicAngle " + std::to_string(Metric.otmItalicAngle / 10));
  Document.WriteText("/StemV 87");
  if (FFontFileNumber > 0)
    Document.WriteText("/FontFile2 " + std::to_string(FFontFileNumber) + " 0 R");
  Document.CloseDictionary();
  Document.CloseObject();
}

void TPDFFont::WriteEncoding(TPDFDocument& Document) const {
  if (FCharset == ANSI_CHARSET) {
    Document.WriteText("/Encoding /WinAnsiEncoding");
    return;
  }
  if (FCharset == SYMBOL_CHARSET) {
    Document.WriteText(SameText(FBaseFont, "WINGDINGS") ? "/Encoding /MacExpertEncoding"
                                                        : "/Encoding /WinAnsiEncoding");
    return;
  }
  if (FCharset == MAC_CHARSET) {
    Document.WriteText("/Encoding /MacRomanEncoding");
    return;
  }
  Document.WriteText("/Encoding <</Type/Encoding");
  std::string High;
  for (int32_t Code = 129; Code < 256; ++Code)
    High += char(Code);
  WideString Characters;
  if (!mvx::TryAnsiToWide(mvx::FontCharsetCodePage(FCharset), High, Characters) ||
      Characters.size() != High.size()) {
    Document.WriteText("/BaseEncoding /WinAnsiEncoding");
    Document.WriteText(">>");
    return;
  }
  Document.WriteText("/Differences [129 ");
  std::string Names;
  for (size_t Position = 0; Position < Characters.size(); ++Position) {
    const char16_t Char = Characters[Position];
    if (const char* Name = mvx::GlyphNameOf(Char)) {
      Names += "/" + std::string(Name);
      // The list breaks its lines after every sixteenth name.
      if (Position % 16 == 0)
        Names += "\r\n";
    } else {
      Names += Char <= 256 ? "/space" : "/uni" + WordToHex(uint16_t(Char));
    }
  }
  Document.WriteText(Names, false);
  Document.WriteText("]");
  Document.WriteText(">>");
}

// ---- TPDFFonts --------------------------------------------------------------------------------

void TPDFFonts::SetActiveFont(const std::string& FaceName, TFontStyles Style, int32_t Charset) {
  const std::string Face = UpperCase(FaceName);
  for (const TAnswer& Answer : FAnswers)
    if (Answer.Face == Face && Answer.Style == Style && Answer.Charset == Charset) {
      Activate(Answer.Index);
      return;
    }
  SelectFont(FaceName, Style, Charset, false);
  FAnswers.push_back({Face, Style, Charset, FActiveIndex});
}

// Retry is set for the one fallback to Arial: should Arial fail as well, the standard
// Helvetica is used, so that a system without Arial cannot send the selection round for ever.
void TPDFFonts::SelectFont(const std::string& FaceName, TFontStyles Style, int32_t Charset,
                           bool Retry) {
  // Step 1: the system default character set is taken as ANSI.
  uint8_t Set = uint8_t(Charset);
  if (Set == DEFAULT_CHARSET)
    Set = ANSI_CHARSET;
  const bool Standard = FDocument.UseStandardFonts();
  // Step 2: the CJK character sets choose their predefined font, whatever the face.
  if (Standard && IsCJKCharset(Set)) {
    SelectCJK(Style, Set);
    return;
  }
  // Step 3: the common faces become standard fonts unless a non-ANSI character set that the
  // installed face supports keeps them on the TrueType way.
  const TFontStyles Kept = BoldAndItalic(Style);
  // No TrueType face stands for ZapfDingbats, whose codes are not letters: it is the standard
  // font, which every reader has, even when the others are not used.
  if (!Standard && UpperCase(FaceName) == "ZAPFDINGBATS") {
    SelectStandard(StandardNumberOf("ZAPFDINGBATS", Kept), Kept);
    return;
  }
  if (Standard) {
    std::string Upper = UpperCase(FaceName);
    auto Rename = [&](const char* StandardFace) {
      if (Set == ANSI_CHARSET || !mvx::HasTrueTypeFaceInCharset(FaceName, Set))
        Upper = StandardFace;
    };
    if (Upper == "ARIAL")
      Rename("HELVETICA");
    else if (Upper == "COURIER NEW")
      Rename("COURIER");
    else if (Upper == "TIMES NEW ROMAN")
      Rename("TIMES");
    const int32_t Number = StandardNumberOf(Upper, Kept);
    if (Number >= 0) {
      SelectStandard(Number, Kept);
      return;
    }
  }
  // A face that is not installed is written with the one the platform measured it with, so
  // that the text takes on the page the room the layout gave it.
  const std::string Face = mvx::PdfFaceName(FaceName);
  TFontStyles Settled = Kept;
  uint8_t SettledSet = Set;
  if (!mvx::FindTrueTypeFace(Face, Settled, SettledSet)) {
    if (Retry)
      SelectStandard(StandardNumberOf("HELVETICA", Kept), Kept);
    else
      SelectFont("Arial", Style, Set, true);
    return;
  }
  // Step 4: a font of that request already listed is reused.
  int32_t Index = FindFont(Face, Settled, SettledSet);
  if (Index < 0) {
    std::string BaseFont = Face;
    if (Settled.Contains(fsBold))
      BaseFont += " Bold";
    if (Settled.Contains(fsItalic))
      BaseFont += " Italic";
    int32_t TrueTypeCount = 1;
    for (const auto& Font : FFonts)
      TrueTypeCount += Font->FStandard || Font->FUnicode ? 0 : 1;
    TPDFFont& Font = AddFont();
    Font.FBaseFont = ReplaceChar(BaseFont, ' ', "#20");
    Font.FFaceName = Face;
    Font.FStyle = Settled;
    Font.FCharset = SettledSet;
    Font.FAlias = "TT" + std::to_string(TrueTypeCount);
    Font.MeasureWidths();
    Index = Count() - 1;
  }
  Activate(Index);
}

TPDFFont& TPDFFonts::UnicodeFont(const std::string& FaceName, TFontStyles Style) {
  // Every run of text outside the encodings asks again; the system is asked once a request.
  const std::string Asked = UpperCase(FaceName);
  for (const auto& [Request, Index] : FUnicodeAnswers)
    if (Request.first == Asked && Request.second == Style)
      return Font(Index);
  TPDFFont& Chosen = ChooseUnicodeFont(FaceName, Style);
  for (int32_t I = 0; I < Count(); ++I)
    if (&Font(I) == &Chosen)
      FUnicodeAnswers.push_back({{Asked, Style}, I});
  return Chosen;
}

TPDFFont& TPDFFonts::ChooseUnicodeFont(const std::string& FaceName, TFontStyles Style) {
  std::string Face = mvx::PdfFaceName(FaceName);
  if (!IsTrueTypeFace(Face) && IsTrueTypeFace("Arial"))
    Face = mvx::PdfFaceName("Arial");
  const TFontStyles Kept = BoldAndItalic(Style);
  const std::shared_ptr<TFontHandle> Handle = SystemFont(Face, Kept, ANSI_CHARSET);
  TFontStyles Own;
  if (Kept.Contains(fsBold) && !Handle->SimulatedBold())
    Own.Include(fsBold);
  if (Kept.Contains(fsItalic) && !Handle->SimulatedItalic())
    Own.Include(fsItalic);
  int32_t UnicodeCount = 1;
  for (const auto& Font : FFonts) {
    if (!Font->FUnicode)
      continue;
    if (Font->FFace == 0 && SameText(Font->FFaceName, Face) && Font->FStyle == Own)
      return *Font;
    ++UnicodeCount;
  }
  std::string BaseFont = Face;
  if (Own.Contains(fsBold))
    BaseFont += " Bold";
  if (Own.Contains(fsItalic))
    BaseFont += " Italic";
  TPDFFont& Font = AddFont();
  Font.FUnicode = true;
  Font.FBaseFont = ReplaceChar(BaseFont, ' ', "#20");
  Font.FFaceName = Face;
  Font.FStyle = Own;
  Font.FCharset = ANSI_CHARSET;
  Font.FAlias = "U" + std::to_string(UnicodeCount);
  Font.FMeasure = Handle;
  return Font;
}

TPDFFont& TPDFFonts::UnicodeFaceFont(TPDFFont& Primary, int32_t Face) {
  if (Face == 0 || !Primary.FUnicode)
    return Primary;
  int32_t UnicodeCount = 1;
  for (const auto& Font : FFonts) {
    if (!Font->FUnicode)
      continue;
    if (Font->FPrimary == &Primary && Font->FFace == Face)
      return *Font;
    ++UnicodeCount;
  }
  const std::shared_ptr<TFontHandle> Handle = Primary.Measure();
  const TFontHandle::TFaceInfo Info = Handle->FaceInfo(Face);
  // The face's own bold and italic; the ones it only simulates are the page's to simulate.
  TFontStyles Own;
  if (Handle->LogFont().lfWeight >= 600 && !Info.SimulatedBold)
    Own.Include(fsBold);
  if (Handle->LogFont().lfItalic && !Info.SimulatedItalic)
    Own.Include(fsItalic);
  std::string BaseFont = Info.Family;
  if (Own.Contains(fsBold))
    BaseFont += " Bold";
  if (Own.Contains(fsItalic))
    BaseFont += " Italic";
  TPDFFont& Font = AddFont();
  Font.FUnicode = true;
  Font.FFace = Face;
  Font.FPrimary = &Primary;
  Font.FBaseFont = ReplaceChar(BaseFont, ' ', "#20");
  Font.FFaceName = Info.Family;
  Font.FStyle = Own;
  Font.FCharset = ANSI_CHARSET;
  Font.FAlias = "U" + std::to_string(UnicodeCount);
  Font.FMeasure = Handle;
  return Font;
}

void TPDFFonts::SelectCJK(TFontStyles Style, uint8_t Charset) {
  const std::string Name = CJKFaceName(Charset);
  int32_t Index = FindFont(Name, Style, Charset);
  if (Index < 0) {
    TPDFFont& Font = AddFont();
    Font.FStandard = true;
    Font.FCJK = true;
    Font.FBaseFont = Name;
    Font.FFaceName = Name;
    Font.FStyle = Style;
    Font.FCharset = Charset;
    Font.FCJKKind = CJKKindOf(Charset);
    Font.FAlias = std::string(CJKFonts[Font.FCJKKind].Alias) + (Style.Contains(fsBold) ? "B" : "") +
                  (Style.Contains(fsItalic) ? "I" : "");
    Index = Count() - 1;
  }
  Activate(Index);
}

void TPDFFonts::SelectStandard(int32_t Number, TFontStyles Style) {
  const std::string Name = StandardNames[Number];
  int32_t Index = FindFont(Name, Style, ANSI_CHARSET);
  if (Index < 0) {
    TPDFFont& Font = AddFont();
    Font.FStandard = true;
    Font.FBaseFont = Name;
    Font.FFaceName = Name;
    Font.FStandardNumber = uint8_t(Number + 1);
    Font.FStyle = Style;
    Font.FCharset = ANSI_CHARSET;
    Font.FAlias = "F" + std::to_string(Number);
    Index = Count() - 1;
  }
  Activate(Index);
}

void TPDFFonts::Activate(int32_t Index) {
  FActiveIndex = Index;
  FActive = &Font(Index);
}

int32_t TPDFFonts::FindFont(const std::string& Name, TFontStyles Style, int32_t Charset) const {
  const std::string Upper = UpperCase(Name);
  for (size_t I = 0; I < FFonts.size(); ++I) {
    const TPDFFont& Font = *FFonts[I];
    if (!Font.FUnicode && UpperCase(Font.FFaceName) == Upper && Font.FStyle == Style &&
        Font.FCharset == Charset)
      return int32_t(I);
  }
  return -1;
}

TPDFFont& TPDFFonts::AddFont() {
  FFonts.push_back(std::make_unique<TPDFFont>());
  FFonts.back()->FFontNumber = FDocument.NewObjectNumber();
  return *FFonts.back();
}

void TPDFFonts::Clear() {
  FActive = nullptr;
  FActiveIndex = -1;
  FAnswers.clear();
  FUnicodeAnswers.clear();
  FTrueTypeFaces.clear();
  FDrawnFonts.clear();
  FFonts.clear();
}

void TPDFFonts::KeepDrawnFont(const std::shared_ptr<TFontHandle>& Handle) {
  // The system hands out the living handle of a font again, so each font is kept once.
  if (Handle && std::find(FDrawnFonts.begin(), FDrawnFonts.end(), Handle) == FDrawnFonts.end())
    FDrawnFonts.push_back(Handle);
}

bool TPDFFonts::IsTrueTypeFace(const std::string& FaceName) {
  const std::string Face = UpperCase(FaceName);
  for (const auto& [Known, Answer] : FTrueTypeFaces)
    if (Known == Face)
      return Answer;
  const bool Answer = IsTrueTypeFont(mvx::PdfFaceName(FaceName));
  FTrueTypeFaces.emplace_back(Face, Answer);
  return Answer;
}

bool TPDFFonts::NotEmbedded(const std::string& FaceName) const {
  const TStringList& Names = FDocument.NonEmbeddedFont();
  for (int32_t I = 0; I < Names.Count(); ++I)
    if (SameText(Names[I], FaceName))
      return true;
  return false;
}

void TPDFFonts::PrepareFontFiles() {
  for (const auto& Font : FFonts) {
    Font->FStandIn = false;
    Font->FStandIns.clear();
  }
  for (const auto& Font : FFonts) {
    if (Font->FShown || !Font->FUnicodeFont)
      continue;
    Font->FUnicodeFont->FStandIns.push_back(Font->FFontNumber);
    Font->FStandIn = true;
  }
  const TPDFFontEmbeddingType Style = FDocument.EmbeddingStyle();
  // BaseFont names (upper case) already embedded whole in this pass, with their file numbers.
  std::vector<std::pair<std::string, int32_t>> Embedded;
  for (const auto& Font : FFonts) {
    if (Font->FStandard || Font->FStandIn)
      continue;
    const bool Listed = NotEmbedded(Font->FFaceName);
    TPDFFontEmbeddingType Own = Style;
    if (Listed)
      Own = fetNotEmbed;
    else if (Font->FFieldFont && Style != fetNotEmbed)
      Own = fetFullFont;
    Font->FEmbeddingStyle = Own;
    if (Own != fetFullFont)
      continue;
    const std::string Name = UpperCase(Font->FBaseFont);
    const auto Known = std::find_if(Embedded.begin(), Embedded.end(),
                                    [&](const auto& Entry) { return Entry.first == Name; });
    if (Known != Embedded.end()) {
      Font->FFontFileNumber = Known->second;
      continue;
    }
    WriteWholeFontFile(*Font);
    Embedded.emplace_back(Name, Font->FFontFileNumber);
  }
}

// The face's whole font file as the system has it. A face whose file holds CFF outlines keeps
// no font file; one without data cannot be embedded at all.
void TPDFFonts::WriteWholeFontFile(TPDFFont& Font) {
  const std::string Data = Font.FontFileData();
  if (Data.empty())
    throw TPDFException(mvx::SPdfNoFontData + Font.FBaseFont);
  if (IsCffFontData(Data))
    return;
  WriteFontFileObject(FDocument, Data, Font.FFontFileNumber);
}
