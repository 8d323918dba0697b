/*
 * Turns text styles, fonts, Symbol font text, charsets and paths into the pieces of HTML and CSS
 * that an export writes. Opening and closing tags come from paired functions that work out the
 * same attributes and style differences, so both calls of a pair need the same style, base and
 * flags. Symbol text goes code by code through one converter that tries an entity name, then a
 * replacement character, then a numeric reference or escaped text. No state is kept between calls;
 * results are returned as new values, except that the two append helpers change the text they are
 * given.
 */
#include "engine/model/HTMLSupport.h"

#include <array>

#include "engine/model/FontInfo.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/StyleHelpers.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "platform/graphics/Font.h"

namespace mvx {

namespace {

// Case is ignored, so "arial" against "Arial" counts as no change and causes no face attribute.
bool SameFaceName(const std::string& A, const std::string& B) {
  return AnsiSameText(A, B);
}

std::string FaceAttr(const std::string& Name) {
  return " face=\"" + EscapeHTMLAttr(Name) + "\"";
}

// Different point sizes can give the same attribute: 11 and 12 points both become size 3.
std::string SizeAttr(int32_t Points, const TMVSaveOptions& Options) {
  return " size=" + MakeHTMLIntValue(FontSizeToHTMLSize(Points), Options);
}

// A colour for which ColorToHTMLColor returns an empty string gets no attribute at all.
std::string ColorAttr(TColor Color) {
  const std::string Value = ::ColorToHTMLColor(Color, true);
  return Value.empty() ? "" : " color=" + Value;
}

// No attributes means no tag; the closing functions test the same string for emptiness before they
// write the closing font tag.
std::string FontTag(const std::string& Attributes) {
  return Attributes.empty() ? "" : "<font" + Attributes + ">";
}

// The four font styles in the order their tags open.
constexpr std::array<TFontStyle, 4> TagStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut};
constexpr std::array<const char*, 4> TagLetters{"b", "i", "u", "s"};

// Closing tags (strike-out first) of the styles Has has and Lacks lacks.
std::string CloseStyleTags(const TFontStyles& Has, const TFontStyles& Lacks) {
  std::string Result;
  // The test comes before the decrement, so the unsigned index runs 3, 2, 1, 0 and stops the loop
  // without being used after it wraps.
  for (size_t I = TagStyles.size(); I-- > 0;)
    if (Has.Contains(TagStyles[I]) && !Lacks.Contains(TagStyles[I]))
      Result += std::string("</") + TagLetters[I] + ">";
  return Result;
}

// Opening tags (bold first) of the styles Has has and Lacks lacks.
std::string OpenStyleTags(const TFontStyles& Has, const TFontStyles& Lacks) {
  std::string Result;
  for (size_t I = 0; I < TagStyles.size(); ++I)
    if (Has.Contains(TagStyles[I]) && !Lacks.Contains(TagStyles[I]))
      Result += std::string("<") + TagLetters[I] + ">";
  return Result;
}

// The styles relative to a base: first the base's styles this one drops, then its own.
std::string RelativeOpenStyleTags(const TFontStyles& Style, const TFontStyles& Base) {
  // With a bold Base and an italic Style this closes b and opens i; RelativeCloseStyleTags then
  // closes i and opens b, which leaves Base's tag open again.
  return CloseStyleTags(Base, Style) + OpenStyleTags(Style, Base);
}
std::string RelativeCloseStyleTags(const TFontStyles& Style, const TFontStyles& Base) {
  return CloseStyleTags(Style, Base) + OpenStyleTags(Base, Style);
}

// "sub", "sup" or empty for a text style.
const char* ScriptTag(const TCustomMVFontInfo& Style) {
  // An explicit subscript or superscript type wins; only mvsssNormal goes on to the sign of
  // VShift, where a negative shift gives sub.
  switch (Style.SubSuperScriptType()) {
  case mvsssSubscript:
    return "sub";
  case mvsssSuperScript:
    return "sup";
  case mvsssNormal:
    break;
  }
  if (Style.VShift() < 0)
    return "sub";
  if (Style.VShift() > 0)
    return "sup";
  return "";
}

// The attributes of the font tag of a text style; with Relative only those that differ from
// Base. Opening and closing both ask it, so a tag is closed exactly when it was opened.
std::string TextStyleFontAttrs(const TCustomMVFontInfo& Style, const TCustomMVFontInfo& Base,
                               bool Relative, const TMVSaveOptions& Options) {
  std::string Attributes;
  // Without Relative the size and face are written whatever Base holds, so there is then always a
  // font tag.
  if (!Relative || Style.Size() != Base.Size())
    Attributes += SizeAttr(Style.Size(), Options);
  if (!Relative || Style.Color() != Base.Color())
    Attributes += ColorAttr(Style.Color());
  if (!Relative || !SameFaceName(Style.FontName(), Base.FontName()))
    Attributes += FaceAttr(Style.FontName());
  return Attributes;
}

// The same for a list marker's font against a text style.
std::string FontAttrs(const TFont& Font, const TCustomMVFontInfo& Base, bool WithFace,
                      const TMVSaveOptions& Options) {
  std::string Attributes;
  if (Font.Size() != Base.Size())
    Attributes += SizeAttr(Font.Size(), Options);
  if (Font.Color() != Base.Color())
    Attributes += ColorAttr(Font.Color());
  if (WithFace && !SameFaceName(Font.Name(), Base.FontName()))
    Attributes += FaceAttr(Font.Name());
  return Attributes;
}

// Symbol font codes 0x20..0xFE: an entity name, or (nullptr) the character itself.
const char* SymbolEntityName(uint8_t Code) {
  // The tables are indexed by the code minus the first code of their range, in the font's own
  // order: 0x43 is index 2, Chi. An entry starting with # is a numeric reference, since
  // SymbolCodeToHTML only adds the ampersand and the semicolon.
  static constexpr const char* Upper[] = {
      "Alpha", "Beta",  "Chi",     "Delta",  "Epsilon", "Phi",     "Gamma", "Eta",   "Iota",
      "#977",  "Kappa", "Lambda",  "Mu",     "Nu",      "Omicron", "Pi",    "Theta", "Rho",
      "Sigma", "Tau",   "Upsilon", "sigmaf", "Omega",   "Xi",      "Psi",   "Zeta"};
  static constexpr const char* Lower[] = {
      "alpha", "beta",  "chi",     "delta", "epsilon", "#981",    "gamma", "eta",   "iota",
      "phi",   "kappa", "lambda",  "mu",    "nu",      "omicron", "pi",    "theta", "rho",
      "sigma", "tau",   "upsilon", "#982",  "omega",   "xi",      "psi",   "zeta"};
  static constexpr const char* A1[] = {"#978", "prime", "le",    "frasl",  "infin",
                                       "fnof", "clubs", "diams", "hearts", "spades",
                                       "harr", "larr",  "uarr",  "rarr",   "darr"};
  static constexpr const char* B1[] = {"plusmn", "Prime",  "ge", "times", "prop",  "part",
                                       "#8226",  "divide", "ne", "equiv", "asymp", "hellip"};
  static constexpr const char* C0[] = {
      "alefsym", "image", "real", "weierp", "otimes", "oplus", "empty", "cap",
      "cup",     "sup",   "supe", "nsub",   "sub",    "sube",  "isin",  "notin",
      "ang",     "nabla", "reg",  "copy",   "trade",  "prod",  "radic", "sdot",
      "not",     "and",   "or",   "hArr",   "lArr",   "uArr",  "rArr",  "dArr"};
  static constexpr const char* E0[] = {"loz", "lang", "reg", "copy", "trade", "sum"};
  static constexpr const char* F0[] = {"euro", "rang", "int", "#8992"};
  switch (Code) {
  case 0x22:
    return "forall";
  case 0x24:
    return "exist";
  case 0x40:
    return "cong";
  case 0x5C:
    return "there4";
  case 0x5E:
    return "perp";
  case 0xBF:
    return "crarr";
  case 0xF5:
    return "#8993";
  default:
    break;
  }
  // Each range has exactly as many codes as its table has entries (26 for 0x41 to 0x5A), so a
  // bound and its table must change together.
  if (Code >= 0x41 && Code <= 0x5A)
    return Upper[Code - 0x41];
  if (Code >= 0x61 && Code <= 0x7A)
    return Lower[Code - 0x61];
  if (Code >= 0xA1 && Code <= 0xAF)
    return A1[Code - 0xA1];
  if (Code >= 0xB1 && Code <= 0xBC)
    return B1[Code - 0xB1];
  if (Code >= 0xC0 && Code <= 0xDF)
    return C0[Code - 0xC0];
  if (Code >= 0xE0 && Code <= 0xE5)
    return E0[Code - 0xE0];
  if (Code >= 0xF0 && Code <= 0xF3)
    return F0[Code - 0xF0];
  // Codes between the ranges, such as 0xB0, end here and are left to the later steps of
  // SymbolCodeToHTML.
  return nullptr;
}

// The single characters that stand for Symbol glyphs without an entity (brace and bracket
// pieces, the apostrophe-like and dash-like glyphs); 0 for a code shown as itself.
char SymbolReplacementChar(uint8_t Code) {
  // Asked only after SymbolEntityName found nothing; none of these codes has a name there. The
  // characters returned have no special meaning in HTML text, so they are written without
  // escaping.
  switch (Code) {
  case 0x27:
    return '?';
  case 0x60:
  case 0xBE:
    return '-';
  case 0xBD:
  case 0xE7:
  case 0xEA:
  case 0xEF:
  case 0xF4:
  case 0xF7:
  case 0xFA:
    return '|';
  case 0xE6:
  case 0xE9:
  case 0xEC:
  case 0xF8:
  case 0xFB:
  case 0xFE:
    return '/';
  case 0xE8:
  case 0xEB:
  case 0xEE:
  case 0xF6:
  case 0xF9:
  case 0xFC:
    return '\\';
  case 0xED:
    return '{';
  case 0xFD:
    return '}';
  default:
    return 0;
  }
}

// Text as a CSS string in single quotes: a quote or backslash in it is escaped, so that it
// cannot end the string.
std::string CSSString(const std::string& Text) {
  std::string Result = "'";
  for (char C : Text) {
    if (C == '\'' || C == '\\')
      Result += '\\';
    Result += C;
  }
  return Result + "'";
}

// One Symbol code as HTML. A code shown as itself is escaped like any text, and a code above
// 7-bit ASCII is written as a character reference so that the page's encoding cannot change it.
std::string SymbolCodeToHTML(uint8_t Code) {
  // The first step that applies wins: 0x61 becomes the entity alpha, 0xE8 a backslash, 0xB0 the
  // numeric reference 176, and a digit is left to EscapeHTMLText.
  if (const char* Name = SymbolEntityName(Code))
    return std::string("&") + Name + ";";
  if (const char Replacement = SymbolReplacementChar(Code))
    return std::string(1, Replacement);
  if (Code >= 0x7F)
    return "&#" + std::to_string(Code) + ";";
  return EscapeHTMLText(std::string_view(reinterpret_cast<const char*>(&Code), 1));
}

}  // namespace

std::string FontToCSS(const TFont& Font, bool WithFamily) {
  std::string Result;
  if (Font.Style().Contains(fsBold))
    AppendWithSpace(Result, "font-weight: bold;");
  if (Font.Style().Contains(fsItalic))
    AppendWithSpace(Result, "font-style: italic;");
  if (Font.Size() < 1)
    AppendWithSpace(Result, Format("font-size: %dpx;", {Font.Height()}));
  else
    AppendWithSpace(Result, Format("font-size: %dpt;", {Font.Size()}));
  if (WithFamily) {
    // The fallback list is already quoted, so it skips CSSString, which would turn the whole list
    // into a single family name.
    const bool SymbolFont =
        SameFaceName(Font.Name(), "Symbol") || SameFaceName(Font.Name(), "Wingdings");
    const std::string Family =
        SymbolFont ? "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'" : CSSString(Font.Name());
    AppendWithSpace(Result, "font-family: " + Family + ";");
  }
  // Underline and strike-out have to share one declaration: of two text-decoration declarations
  // the later would replace the earlier.
  std::string Decoration;
  if (Font.Style().Contains(fsUnderline))
    AppendWithSpace(Decoration, "underline");
  if (Font.Style().Contains(fsStrikeOut))
    AppendWithSpace(Decoration, "line-through");
  // Result already holds the font size here, so the leading blank never starts the string.
  if (!Decoration.empty())
    Result += " text-decoration: " + Decoration + ";";
  return Result + " color: " + ::ColorToHTMLColor(Font.Color()) + ";";
}

// Takes the first limit that is not below Points: 11 passes 8 and 10 and stops at 12, giving 3.
// Zero and negative sizes give 1, sizes above 24 give 7.
int32_t FontSizeToHTMLSize(int32_t Points) {
  static constexpr std::array<std::pair<int32_t, int32_t>, 6> Limits{
      {{8, 1}, {10, 2}, {12, 3}, {14, 4}, {18, 5}, {24, 6}}};
  for (const auto& [Limit, Size] : Limits)
    if (Points <= Limit)
      return Size;
  return 7;
}

// The font tag comes first, then the styles, then sub or sup; GetHTMLCloseTextStyleTags works
// through them backwards. The script tag depends on Style alone, even with Relative.
std::string GetHTMLOpenTextStyleTags(const TCustomMVFontInfo& Style, const TCustomMVFontInfo& Base,
                                     bool Relative, const TMVSaveOptions& Options) {
  std::string Result = FontTag(TextStyleFontAttrs(Style, Base, Relative, Options));
  Result += Relative ? RelativeOpenStyleTags(Style.Style(), Base.Style())
                     : OpenStyleTags(Style.Style(), {});
  if (const std::string Script = ScriptTag(Style); !Script.empty())
    Result += "<" + Script + ">";
  return Result;
}

std::string GetHTMLCloseTextStyleTags(const TCustomMVFontInfo& Style, const TCustomMVFontInfo& Base,
                                      bool Relative) {
  std::string Result;
  if (const std::string Script = ScriptTag(Style); !Script.empty())
    Result += "</" + Script + ">";
  Result += Relative ? RelativeCloseStyleTags(Style.Style(), Base.Style())
                     : CloseStyleTags(Style.Style(), {});
  // Options reach only the value written after size=, so they cannot change whether the attributes
  // are empty. The default set therefore gives the same answer as the opening call.
  if (!TextStyleFontAttrs(Style, Base, Relative, {}).empty())
    Result += "</font>";
  return Result;
}

std::string GetHTMLOpenFontTags(const TFont& Font, const TCustomMVFontInfo& Base, bool WithFace,
                                const TMVSaveOptions& Options) {
  return FontTag(FontAttrs(Font, Base, WithFace, Options)) +
         RelativeOpenStyleTags(Font.Style(), Base.Style());
}

// Font, Base and WithFace must be those of the GetHTMLOpenFontTags call; otherwise the font tag or
// the style tags would not pair up.
std::string GetHTMLCloseFontTags(const TFont& Font, const TCustomMVFontInfo& Base, bool WithFace) {
  std::string Result = RelativeCloseStyleTags(Font.Style(), Base.Style());
  if (!FontAttrs(Font, Base, WithFace, {}).empty())
    Result += "</font>";
  return Result;
}

std::string SymbolTextToHTMLEntities(std::string_view Text) {
  std::string Result;
  for (char C : Text) {
    // char may be signed; the cast keeps codes from 0x80 up positive for the range test. Tabs and
    // line breaks lie below 0x20 and so vanish.
    const uint8_t Code = uint8_t(C);
    if (Code >= 0x20 && Code <= 0xFE)
      Result += SymbolCodeToHTML(Code);
  }
  return Result;
}

std::string SymbolUnicodeTextToHTMLEntities(std::string_view Bytes) {
  if (Bytes.size() % 2 != 0)
    throw EMarrowViewError(SMVUnicodeOperation);
  std::string Result;
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
    // Built from single bytes, so neither the alignment of Bytes nor the machine's byte order
    // matters. The bytes 61 F0 give 0xF061, then 0x61 and the entity alpha.
    uint32_t Char = uint8_t(Bytes[I]) | (uint32_t(uint8_t(Bytes[I + 1])) << 8);
    // Codes already in 0x20 to 0xFE stay as they are. A code still out of range after the shift,
    // such as 0xFFFF, which becomes 0x0FFF, is dropped below.
    if (Char > 0xEFFF)
      Char -= 0xF000;
    if (Char >= 0x20 && Char <= 0xFE)
      Result += SymbolCodeToHTML(uint8_t(Char));
  }
  return Result;
}

// The search compares case, which tells Prime from prime and Alpha from alpha, and takes Name
// without ampersand and semicolon. Every name in SymbolEntityName's tables that is not numeric is
// listed here; one added there needs an entry here too, or the result for it is 0.
uint32_t HTMLEntityCodePoint(std::string_view Name) {
  static constexpr std::pair<const char*, uint32_t> Entities[] = {
      {"nbsp", 160},    {"Alpha", 913},    {"Beta", 914},    {"Gamma", 915},   {"Delta", 916},
      {"Epsilon", 917}, {"Zeta", 918},     {"Eta", 919},     {"Theta", 920},   {"Iota", 921},
      {"Kappa", 922},   {"Lambda", 923},   {"Mu", 924},      {"Nu", 925},      {"Xi", 926},
      {"Omicron", 927}, {"Pi", 928},       {"Rho", 929},     {"Sigma", 931},   {"Tau", 932},
      {"Upsilon", 933}, {"Phi", 934},      {"Chi", 935},     {"Psi", 936},     {"Omega", 937},
      {"alpha", 945},   {"beta", 946},     {"gamma", 947},   {"delta", 948},   {"epsilon", 949},
      {"zeta", 950},    {"eta", 951},      {"theta", 952},   {"iota", 953},    {"kappa", 954},
      {"lambda", 955},  {"mu", 956},       {"nu", 957},      {"xi", 958},      {"omicron", 959},
      {"pi", 960},      {"rho", 961},      {"sigmaf", 962},  {"sigma", 963},   {"tau", 964},
      {"upsilon", 965}, {"phi", 966},      {"chi", 967},     {"psi", 968},     {"omega", 969},
      {"forall", 8704}, {"exist", 8707},   {"cong", 8773},   {"there4", 8756}, {"perp", 8869},
      {"prime", 8242},  {"le", 8804},      {"frasl", 8260},  {"infin", 8734},  {"fnof", 402},
      {"clubs", 9827},  {"diams", 9830},   {"hearts", 9829}, {"spades", 9824}, {"harr", 8596},
      {"larr", 8592},   {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},   {"plusmn", 177},
      {"Prime", 8243},  {"ge", 8805},      {"times", 215},   {"prop", 8733},   {"part", 8706},
      {"divide", 247},  {"ne", 8800},      {"equiv", 8801},  {"asymp", 8776},  {"hellip", 8230},
      {"crarr", 8629},  {"alefsym", 8501}, {"image", 8465},  {"real", 8476},   {"weierp", 8472},
      {"otimes", 8855}, {"oplus", 8853},   {"empty", 8709},  {"cap", 8745},    {"cup", 8746},
      {"sup", 8835},    {"supe", 8839},    {"nsub", 8836},   {"sub", 8834},    {"sube", 8838},
      {"isin", 8712},   {"notin", 8713},   {"ang", 8736},    {"nabla", 8711},  {"reg", 174},
      {"copy", 169},    {"trade", 8482},   {"prod", 8719},   {"radic", 8730},  {"sdot", 8901},
      {"not", 172},     {"and", 8743},     {"or", 8744},     {"hArr", 8660},   {"lArr", 8656},
      {"uArr", 8657},   {"rArr", 8658},    {"dArr", 8659},   {"loz", 9674},    {"lang", 9001},
      {"sum", 8721},    {"euro", 8364},    {"rang", 9002},   {"int", 8747},
  };
  for (const auto& [Entity, CodePoint] : Entities)
    if (Name == Entity)
      return CodePoint;
  return 0;
}

// Keyed by the Windows charset byte. Values not listed, such as 1 and 2, the Windows default and
// symbol charsets, fall through to the empty string.
std::string CharsetToHTMLName(uint8_t Charset) {
  static constexpr std::array<std::pair<uint8_t, const char*>, 16> Names{{
      {0, "Windows-1252"},
      {128, "shift_jis"},
      {129, "EUC-KR"},
      {130, "CP1361"},
      {134, "gb2312"},
      {136, "big5"},
      {161, "Windows-1253"},
      {162, "Windows-1254"},
      {163, "Windows-1258"},
      {177, "Windows-1255"},
      {178, "Windows-1256"},
      {186, "Windows-1257"},
      {204, "Windows-1251"},
      {222, "Windows-874"},
      {238, "Windows-1250"},
      {255, "ascii"},
  }};
  for (const auto& [Set, Name] : Names)
    if (Set == Charset)
      return Name;
  return "";
}

std::string MakeHTMLPath(const std::string& Path, const TMVSaveOptions& Options,
                         uint32_t CodePage) {
  std::string Result = Path;
  for (char& C : Result)
    if (C == '\\')
      C = '/';
  if (Options.Contains(mvsoUTF8))
    Result = WideToUtf8(AnsiToWide(CodePage, Result));
  return Result;
}

std::string MakeHTMLStrValue(const std::string& Text, const TMVSaveOptions& Options) {
  if (!Options.Contains(mvsoXHTML))
    return Text;
  // The length test keeps a lone quote from counting as both ends, and keeps front and back off an
  // empty text, which becomes a pair of quotes.
  if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"')
    return Text;
  return "\"" + Text + "\"";
}

void AppendWithSeparator(std::string& Text, const std::string& Addition,
                         const std::string& Separator) {
  if (Addition.empty())
    return;
  Text = Text.empty() ? Addition : Text + Separator + Addition;
}

void AppendWithSpace(std::string& Text, const std::string& Addition) {
  AppendWithSeparator(Text, Addition, " ");
}

}  // namespace mvx
