#include "platform/graphics/Font.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/SfntFile.h"

namespace mvx {

TFontStyles FontStylesOf(const TLogFont& Log) {
  TFontStyles Style;
  if (Log.lfWeight >= 600)
    Style.Include(fsBold);
  if (Log.lfItalic)
    Style.Include(fsItalic);
  if (Log.lfUnderline)
    Style.Include(fsUnderline);
  if (Log.lfStrikeOut)
    Style.Include(fsStrikeOut);
  return Style;
}
namespace {

// Number * Numerator / Denominator rounded half away from zero; -1 for a zero divisor.
int32_t ScaleRound(int64_t Number, int64_t Numerator, int64_t Denominator) {
  if (Denominator == 0)
    return -1;
  const int64_t Product = Number * Numerator;
  const bool Negative = (Product < 0) != (Denominator < 0);
  const int64_t A = Product < 0 ? -Product : Product;
  const int64_t B = Denominator < 0 ? -Denominator : Denominator;
  const int64_t Q = (A + B / 2) / B;
  return int32_t(Negative ? -Q : Q);
}

std::string Lower(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Out;
}

// --- The face catalogue (fontconfig) ------------------------------------------------------
struct TCatalogFace {
  std::vector<std::string> Families;  // every family name fontconfig gives the face
  std::string FullName;
  std::string File;
  int32_t Index = 0;
  int32_t Weight = 400;  // OpenType scale
  bool Italic = false;
  int32_t Width = 100;
  bool Scalable = false;
  bool Cff = false;
  bool Spacing = false;  // mono
  std::vector<uint8_t> Charsets;
};

// fontconfig is not thread-safe for concurrent configuration changes; everything that touches
// it or the caches below takes this lock.
std::mutex& CatalogLock() {
  static std::mutex Lock;
  return Lock;
}

struct TCatalog {
  bool Loaded = false;
  std::vector<TCatalogFace> Faces;
  std::map<std::pair<std::string, int32_t>, std::shared_ptr<const TSfntFace>> Parsed;
  // Handles alive somewhere, by logical font: the same request shares one handle.
  std::map<std::string, std::weak_ptr<TFontHandle>> Handles;
  // The handles made last stay alive, so that a font taken up and dropped again by each paint
  // (a canvas font selected for one run of text) is not realised again every time.
  std::deque<std::shared_ptr<TFontHandle>> Recent;
  // fontconfig's answer for a face that is not installed, by lower-case name and pitch and
  // family: matching is far slower than a look-up, and layout asks for every run of text.
  std::map<std::pair<std::string, uint8_t>, std::string> Matched;
  // The family kinds documents said faces are of (DeclareFaceFamily), by lower-case name.
  std::map<std::string, uint8_t> DeclaredFamilies;
  // The faces fontconfig orders for a family and style (lower-case family, weight, italic),
  // with the characters each covers: where a character the family lacks is looked for.
  std::map<std::string, std::shared_ptr<const struct TFallbackOrder>> FallbackOrders;
};

// The characters a face covers, copied from fontconfig's character set: pages of 256
// characters, each a bit map, in ascending order. A copy, since fontconfig may drop its own
// when its configuration is brought up to date.
class TCoverage {
public:
  explicit TCoverage(FcCharSet* Chars) {
    FcChar32 Map[FC_CHARSET_MAP_SIZE];
    FcChar32 Next = 0;
    for (FcChar32 Base = FcCharSetFirstPage(Chars, Map, &Next); Base != FC_CHARSET_DONE;
         Base = FcCharSetNextPage(Chars, Map, &Next)) {
      TPage Page;
      Page.Base = Base;
      std::copy(std::begin(Map), std::end(Map), Page.Bits.begin());
      FPages.push_back(Page);
    }
  }
  bool Has(char32_t Char) const {
    const FcChar32 Base = FcChar32(Char) & ~FcChar32(0xFF);
    const auto Found = std::lower_bound(FPages.begin(), FPages.end(), Base,
                                        [](const TPage& Page, FcChar32 Value) { return Page.Base < Value; });
    if (Found == FPages.end() || Found->Base != Base)
      return false;
    const uint32_t Low = uint32_t(Char) & 0xFF;
    return (Found->Bits[Low >> 5] >> (Low & 31)) & 1;
  }

private:
  struct TPage {
    FcChar32 Base = 0;
    std::array<FcChar32, FC_CHARSET_MAP_SIZE> Bits{};
  };
  std::vector<TPage> FPages;
};

// One face of a fallback order and the characters it covers.
struct TFallbackCandidate {
  std::string File;
  int32_t Index = 0;
  int32_t Weight = 400;
  bool Italic = false;
  TCoverage Chars;
};

struct TFallbackOrder {
  std::vector<TFallbackCandidate> Faces;
};

std::string LogFontKey(const TLogFont& Log) {
  std::string Key = Lower(Log.lfFaceName);
  Key.reserve(2 * Key.size() + 13 * 12 + 1);
  for (int32_t Value : {Log.lfHeight, Log.lfWidth, Log.lfEscapement, Log.lfOrientation, Log.lfWeight,
                        int32_t(Log.lfItalic), int32_t(Log.lfUnderline), int32_t(Log.lfStrikeOut),
                        int32_t(Log.lfCharSet), int32_t(Log.lfOutPrecision), int32_t(Log.lfClipPrecision),
                        int32_t(Log.lfQuality), int32_t(Log.lfPitchAndFamily)}) {
    char Digits[12];
    Key += '|';
    Key.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Value).ptr);
  }
  // The face name keeps its case in the handle's logical font, so it is part of the key too.
  Key += '|';
  Key += Log.lfFaceName;
  return Key;
}

TCatalog& Catalog() {
  static TCatalog* Instance = new TCatalog;  // lives for the process; never destroyed
  return *Instance;
}

std::vector<uint8_t> CharsetsOf(FcCharSet* Chars) {
  // A character set counts as covered when the face has characters that only it needs.
  struct TProbe {
    uint8_t Charset;
    char32_t A, B;
  };
  static constexpr TProbe Probes[] = {
      {ANSI_CHARSET, 0x0041, 0x00E9},       {EASTEUROPE_CHARSET, 0x0150, 0x0159},
      {RUSSIAN_CHARSET, 0x0416, 0x0451},    {GREEK_CHARSET, 0x03A9, 0x03B1},
      {TURKISH_CHARSET, 0x011F, 0x0131},    {HEBREW_CHARSET, 0x05D0, 0x05EA},
      {ARABIC_CHARSET, 0x0627, 0x0644},     {BALTIC_CHARSET, 0x0156, 0x0173},
      {VIETNAMESE_CHARSET, 0x01B0, 0x20AB}, {THAI_CHARSET, 0x0E01, 0x0E3F},
      {SHIFTJIS_CHARSET, 0x3042, 0x30A2},   {HANGEUL_CHARSET, 0xAC00, 0xD7A3},
      {GB2312_CHARSET, 0x4E2D, 0x4E66},     {CHINESEBIG5_CHARSET, 0x4E2D, 0x9AD4},
  };
  std::vector<uint8_t> Result;
  if (!Chars)
    return Result;
  for (const TProbe& Probe : Probes)
    if (FcCharSetHasChar(Chars, Probe.A) && FcCharSetHasChar(Chars, Probe.B))
      Result.push_back(Probe.Charset);
  return Result;
}

void LoadCatalog(TCatalog& Cat) {
  if (Cat.Loaded)
    return;
  Cat.Loaded = true;
  Cat.Faces.clear();
  FcInit();
  FcPattern* Pattern = FcPatternCreate();
  FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                          FC_SCALABLE, FC_FONTFORMAT, FC_SPACING, FC_CHARSET, nullptr);
  FcFontSet* Set = FcFontList(nullptr, Pattern, Objects);
  for (int I = 0; Set && I < Set->nfont; ++I) {
    FcPattern* Font = Set->fonts[I];
    TCatalogFace Face;
    FcChar8* Text = nullptr;
    for (int N = 0; FcPatternGetString(Font, FC_FAMILY, N, &Text) == FcResultMatch; ++N)
      Face.Families.emplace_back(reinterpret_cast<const char*>(Text));
    if (FcPatternGetString(Font, FC_FILE, 0, &Text) != FcResultMatch || Face.Families.empty())
      continue;
    Face.File = reinterpret_cast<const char*>(Text);
    if (FcPatternGetString(Font, FC_FULLNAME, 0, &Text) == FcResultMatch)
      Face.FullName = reinterpret_cast<const char*>(Text);
    int Value = 0;
    if (FcPatternGetInteger(Font, FC_INDEX, 0, &Value) == FcResultMatch)
      Face.Index = Value & 0xFFFF;  // the high bits name variable instances
    if ((Value >> 16) != 0)
      continue;
    double Weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(Font, FC_WEIGHT, 0, &Weight) != FcResultMatch) {
      if (FcPatternGetInteger(Font, FC_WEIGHT, 0, &Value) == FcResultMatch)
        Weight = Value;
    }
    Face.Weight = int32_t(std::lround(FcWeightToOpenTypeDouble(Weight)));
    if (FcPatternGetInteger(Font, FC_SLANT, 0, &Value) == FcResultMatch)
      Face.Italic = Value != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(Font, FC_WIDTH, 0, &Value) == FcResultMatch)
      Face.Width = Value;
    FcBool Scalable = FcFalse;
    if (FcPatternGetBool(Font, FC_SCALABLE, 0, &Scalable) == FcResultMatch)
      Face.Scalable = Scalable;
    if (FcPatternGetString(Font, FC_FONTFORMAT, 0, &Text) == FcResultMatch) {
      const std::string Format = reinterpret_cast<const char*>(Text);
      Face.Cff = Format == "CFF";
      Face.Scalable = Face.Scalable && (Format == "TrueType" || Format == "CFF");
    }
    if (FcPatternGetInteger(Font, FC_SPACING, 0, &Value) == FcResultMatch)
      Face.Spacing = Value == FC_MONO;
    FcCharSet* Chars = nullptr;
    if (FcPatternGetCharSet(Font, FC_CHARSET, 0, &Chars) == FcResultMatch)
      Face.Charsets = CharsetsOf(Chars);
    if (!Face.Scalable)
      continue;  // only sfnt faces can be measured, drawn and embedded alike
    Cat.Faces.push_back(std::move(Face));
  }
  if (Set)
    FcFontSetDestroy(Set);
  FcObjectSetDestroy(Objects);
  FcPatternDestroy(Pattern);
  // A stable order, whatever order the cache files give: by file, then index.
  std::stable_sort(Cat.Faces.begin(), Cat.Faces.end(), [](const TCatalogFace& A, const TCatalogFace& B) {
    return A.File != B.File ? A.File < B.File : A.Index < B.Index;
  });
}

bool FaceHasFamily(const TCatalogFace& Face, const std::string& LowerName) {
  for (const std::string& Family : Face.Families)
    if (Lower(Family) == LowerName)
      return true;
  return false;
}

// The installed spelling of a family, or empty.
std::string InstalledFamily(TCatalog& Cat, const std::string& Name) {
  LoadCatalog(Cat);
  const std::string Wanted = Lower(Name);
  for (const TCatalogFace& Face : Cat.Faces)
    for (const std::string& Family : Face.Families)
      if (Lower(Family) == Wanted)
        return Family;
  return {};
}

// Metric-compatible stand-ins for the common faces of documents written elsewhere.
struct TFaceMapping {
  const char* From;
  const char* To;
};
constexpr TFaceMapping FaceMappings[] = {
    {"arial", "Liberation Sans"},          {"helvetica", "Liberation Sans"},
    {"arial unicode ms", "Liberation Sans"}, {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},         {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
};

// The generic family of a logical font's pitch and family, or null: fixed pitch and the modern
// family are monospace, roman serif, swiss sans-serif, script cursive, decorative fantasy.
const char* GenericFamily(uint8_t PitchAndFamily) {
  switch (PitchAndFamily & 0xF0) {
  case 0x10:
    return "serif";
  case 0x20:
    return (PitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : "sans-serif";
  case 0x30:
    return "monospace";
  case 0x40:
    return "cursive";
  case 0x50:
    return "fantasy";
  default:
    return (PitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : nullptr;
  }
}

// The installed family fontconfig matches to a face that is not installed: its rules know the
// kind of many faces by name (a typewriter face is matched to a monospaced one, a book face to
// one with serifs), and a generic family from the logical font comes after the name. Empty when
// the match is no face of the catalogue.
std::string MatchedFamily(TCatalog& Cat, const std::string& FaceName, uint8_t PitchAndFamily) {
  const auto Key = std::make_pair(Lower(FaceName), PitchAndFamily);
  if (const auto Known = Cat.Matched.find(Key); Known != Cat.Matched.end())
    return Known->second;
  std::string Result;
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FaceName.c_str()));
  if (const char* Generic = GenericFamily(PitchAndFamily))
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Generic));
  if (FcConfigSubstitute(nullptr, Pattern, FcMatchPattern)) {
    FcDefaultSubstitute(Pattern);
    FcResult Outcome = FcResultNoMatch;
    if (FcPattern* Match = FcFontMatch(nullptr, Pattern, &Outcome)) {
      FcChar8* Family = nullptr;
      if (FcPatternGetString(Match, FC_FAMILY, 0, &Family) == FcResultMatch)
        Result = InstalledFamily(Cat, reinterpret_cast<const char*>(Family));
      FcPatternDestroy(Match);
    }
  }
  FcPatternDestroy(Pattern);
  Cat.Matched[Key] = Result;
  return Result;
}

std::string ResolveLocked(TCatalog& Cat, const std::string& FaceName, uint8_t PitchAndFamily) {
  std::string Installed = InstalledFamily(Cat, FaceName);
  if (!Installed.empty())
    return Installed;
  const std::string Wanted = Lower(FaceName);
  if ((PitchAndFamily & 0xF0) == FF_DONTCARE)
    if (const auto Declared = Cat.DeclaredFamilies.find(Wanted); Declared != Cat.DeclaredFamilies.end())
      PitchAndFamily = uint8_t(PitchAndFamily | Declared->second);
  for (const TFaceMapping& Mapping : FaceMappings)
    if (Wanted == Mapping.From) {
      Installed = InstalledFamily(Cat, Mapping.To);
      if (!Installed.empty())
        return Installed;
    }
  if (!FaceName.empty()) {
    Installed = MatchedFamily(Cat, FaceName, PitchAndFamily);
    if (!Installed.empty())
      return Installed;
  }
  const uint8_t Family = PitchAndFamily & 0xF0;
  const char* Fallback = "DejaVu Sans";
  if ((PitchAndFamily & 0x03) == FIXED_PITCH || Family == 0x30)
    Fallback = "DejaVu Sans Mono";
  else if (Family == 0x10)
    Fallback = "DejaVu Serif";
  Installed = InstalledFamily(Cat, Fallback);
  if (!Installed.empty())
    return Installed;
  Installed = InstalledFamily(Cat, "DejaVu Sans");
  if (!Installed.empty())
    return Installed;
  return Cat.Faces.empty() ? std::string() : Cat.Faces.front().Families.front();
}

const TCatalogFace* ChooseFace(TCatalog& Cat, const std::string& Family, int32_t Weight, bool Italic) {
  const std::string Wanted = Lower(Family);
  const TCatalogFace* Best = nullptr;
  int64_t BestCost = 0;
  for (const TCatalogFace& Face : Cat.Faces) {
    if (!FaceHasFamily(Face, Wanted))
      continue;
    const int64_t Cost = (Face.Italic != Italic ? 100000 : 0) + int64_t(std::abs(Face.Width - 100)) * 1000 +
                         std::abs(int64_t(Face.Weight) - Weight) * 10 + (Face.Weight < Weight ? 1 : 0);
    if (!Best || Cost < BestCost) {
      Best = &Face;
      BestCost = Cost;
    }
  }
  return Best;
}

std::shared_ptr<const TSfntFace> ParsedFace(TCatalog& Cat, const std::string& File, int32_t Index) {
  const auto Key = std::make_pair(File, Index);
  auto Found = Cat.Parsed.find(Key);
  if (Found != Cat.Parsed.end())
    return Found->second;
  std::shared_ptr<const TSfntFace> Face;
  std::ifstream In(File, std::ios::binary);
  if (In) {
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    Face = TSfntFace::Parse(std::make_shared<const std::string>(Bytes.str()), Index);
  }
  Cat.Parsed[Key] = Face;
  return Face;
}

// The faces of the catalogue in the order fontconfig sorts them for a family and style, each
// with the characters it covers; made once per family and style.
std::shared_ptr<const TFallbackOrder> FallbackOrder(TCatalog& Cat, const std::string& Family, int32_t Weight,
                                                    bool Italic) {
  const std::string Key = Lower(Family) + "|" + std::to_string(Weight) + (Italic ? "|i" : "|r");
  if (const auto Known = Cat.FallbackOrders.find(Key); Known != Cat.FallbackOrders.end())
    return Known->second;
  auto Order = std::make_shared<TFallbackOrder>();
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcPatternAddDouble(Pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(Weight));
  FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
  FcFontSet* Sorted = nullptr;
  if (FcConfigSubstitute(nullptr, Pattern, FcMatchPattern)) {
    FcDefaultSubstitute(Pattern);
    FcResult Outcome = FcResultNoMatch;
    Sorted = FcFontSort(nullptr, Pattern, FcFalse, nullptr, &Outcome);
  }
  for (int I = 0; Sorted && I < Sorted->nfont; ++I) {
    FcPattern* Font = Sorted->fonts[I];
    FcChar8* File = nullptr;
    int Index = 0;
    FcCharSet* Chars = nullptr;
    if (FcPatternGetString(Font, FC_FILE, 0, &File) != FcResultMatch ||
        FcPatternGetCharSet(Font, FC_CHARSET, 0, &Chars) != FcResultMatch)
      continue;
    if (FcPatternGetInteger(Font, FC_INDEX, 0, &Index) != FcResultMatch)
      Index = 0;
    // Only sfnt faces of the catalogue: they are measured, drawn and embedded alike.
    const std::string Name = reinterpret_cast<const char*>(File);
    const auto Listed = std::find_if(Cat.Faces.begin(), Cat.Faces.end(), [&](const TCatalogFace& Face) {
      return Face.File == Name && Face.Index == Index;
    });
    if (Listed == Cat.Faces.end())
      continue;
    Order->Faces.push_back(TFallbackCandidate{Name, Index, Listed->Weight, Listed->Italic, TCoverage(Chars)});
  }
  if (Sorted)
    FcFontSetDestroy(Sorted);
  FcPatternDestroy(Pattern);
  Cat.FallbackOrders[Key] = Order;
  return Order;
}

// Characters that are drawn from the requested face whatever it holds: controls and the
// halves of surrogate pairs.
bool StaysWithOwnFace(char32_t Char) {
  return Char < 0x20 || (Char >= 0x7F && Char < 0xA0) || (Char >= 0xD800 && Char < 0xE000) || Char == 0xFEFF ||
         Char > 0x10FFFF;
}

constexpr int32_t DefaultFontHeight = -16;  // 12 points at 96 dpi

// --- Shaping --------------------------------------------------------------------------------
// Letters of the Arabic script join their neighbours and change form by their place in the
// word; such runs are shaped by Qt's text layout with the face that holds them. The joiners
// belong to a run they stand in; digits and signs that never join are left out.
bool IsJoiningLetter(char16_t C) {
  if (C >= 0x0660 && C <= 0x0669)
    return false;
  if (C >= 0x06F0 && C <= 0x06F9)
    return false;
  return (C >= 0x0610 && C <= 0x06FF) || (C >= 0x0750 && C <= 0x077F) ||
         (C >= 0x08A0 && C <= 0x08FF);
}
bool IsJoiner(char16_t C) {
  return C == 0x200C || C == 0x200D;
}

// A shaped run at an em of 1: its clusters in logical order, each with the code units it
// covers, its advance and its glyphs placed from its left edge on the baseline (y down).
struct TShapedRun {
  struct TGlyphAt {
    uint32_t Index = 0;
    double X = 0, Y = 0;
  };
  struct TCluster {
    size_t First = 0, Count = 0;
    double Width = 0;
    std::vector<TGlyphAt> Glyphs;
  };
  std::vector<TCluster> Clusters;
};

// The em size the runs are shaped at: large, so that Qt's fixed-point positions are fine.
constexpr int ShapingEm = 1000;

struct TShapingCache {
  std::mutex Lock;
  // Per face (file and index): the families registered for it (empty: it cannot be shaped).
  std::map<std::string, std::optional<QFont>> Fonts;
  std::map<std::string, std::shared_ptr<const TShapedRun>> Runs;  // face key + text
};

TShapingCache& ShapingCache() {
  static TShapingCache* Instance = new TShapingCache;  // lives for the process; never destroyed
  return *Instance;
}

// The face as a font Qt's text layout finds by name: its data registered with the font
// database once, then matched by family and style and accepted only when its header is the
// face's own, so that the layout's glyph numbers are the face's. Called with the cache locked.
const QFont* ShapingFont(TShapingCache& Cache, const std::string& Key, const TSfntFace& Face) {
  if (const auto Known = Cache.Fonts.find(Key); Known != Cache.Fonts.end())
    return Known->second ? &*Known->second : nullptr;
  std::optional<QFont>& Result = Cache.Fonts[Key];
  const std::string Data = Face.StandaloneData();
  const TSfntTable Header = Face.Table("head");
  if (Data.empty() || !Header.Present())
    return nullptr;
  const int Id =
      QFontDatabase::addApplicationFontFromData(QByteArray(Data.data(), qsizetype(Data.size())));
  if (Id < 0)
    return nullptr;
  const QByteArray Own(Header.Data.data(), qsizetype(Header.Data.size()));
  for (const QString& Family : QFontDatabase::applicationFontFamilies(Id)) {
    QFont Font(Family);
    Font.setStyleName(QString::fromStdString(Face.Name(2)));
    Font.setPixelSize(ShapingEm);
    Font.setKerning(false);
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    const QRawFont Raw = QRawFont::fromFont(Font);
    if (Raw.isValid() && Raw.fontTable("head") == Own) {
      Result = Font;
      return &*Result;
    }
  }
  return nullptr;
}

// The glyphs Qt's layout gives one code unit: those of the cluster it starts or belongs to,
// with their places on the line.
std::vector<std::pair<uint32_t, QPointF>> GlyphsOfUnit(QTextLayout& Layout, int Unit) {
  std::vector<std::pair<uint32_t, QPointF>> Result;
  for (const QGlyphRun& Run : Layout.glyphRuns(Unit, 1)) {
    const QList<quint32> Indexes = Run.glyphIndexes();
    const QList<QPointF> Positions = Run.positions();
    for (qsizetype K = 0; K < Indexes.size() && K < Positions.size(); ++K)
      Result.emplace_back(Indexes[K], Positions[K]);
  }
  return Result;
}

// Shapes Text (one run of a joining script) with Font, right to left. A code unit joins the
// cluster before it when Qt draws any of the same glyphs for both (a ligature, a letter and its
// marks) or none of its own (a joiner); a cluster spans the line between the caret positions
// at its ends.
std::shared_ptr<const TShapedRun> ShapeWithFont(const QFont& Font, std::u16string_view Text) {
  const QString String = QString::fromUtf16(Text.data(), qsizetype(Text.size()));
  QTextLayout Layout(String, Font);
  QTextOption Option;
  Option.setTextDirection(Qt::RightToLeft);
  Option.setUseDesignMetrics(true);
  Option.setWrapMode(QTextOption::NoWrap);
  Layout.setTextOption(Option);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  if (!Line.isValid()) {
    Layout.endLayout();
    return nullptr;
  }
  Line.setLineWidth(1e7);
  Line.setPosition(QPointF(0, 0));
  Layout.endLayout();
  const double Baseline = Line.ascent();
  auto Run = std::make_shared<TShapedRun>();
  std::vector<std::pair<uint32_t, QPointF>> Current;  // the glyphs of the cluster being built
  auto Overlaps = [](const auto& A, const auto& B) {
    for (const auto& G : A)
      for (const auto& H : B)
        if (G.first == H.first && G.second == H.second)
          return true;
    return false;
  };
  auto Close = [&](size_t End) {
    TShapedRun::TCluster& Cluster = Run->Clusters.back();
    Cluster.Count = End - Cluster.First;
    const double A = Line.cursorToX(int(Cluster.First));
    const double B = Line.cursorToX(int(End));
    const double Left = std::min(A, B);
    Cluster.Width = std::fabs(B - A) / ShapingEm;
    for (const auto& [Index, At] : Current)
      Cluster.Glyphs.push_back(
          {Index, (At.x() - Left) / ShapingEm, (At.y() - Baseline) / ShapingEm});
  };
  for (size_t I = 0; I < Text.size(); ++I) {
    std::vector<std::pair<uint32_t, QPointF>> Own = GlyphsOfUnit(Layout, int(I));
    if (!Run->Clusters.empty() && (Own.empty() || Overlaps(Own, Current))) {
      for (const auto& G : Own)
        if (std::find(Current.begin(), Current.end(), G) == Current.end())
          Current.push_back(G);
      continue;
    }
    if (!Run->Clusters.empty())
      Close(I);
    Run->Clusters.emplace_back().First = I;
    Current = std::move(Own);
  }
  if (!Run->Clusters.empty())
    Close(Text.size());
  return Run;
}

// The shaped run of Text in a face, from the cache; null when it cannot be shaped.
std::shared_ptr<const TShapedRun> ShapedRun(const std::string& File, int32_t Index,
                                            const TSfntFace& Face, std::u16string_view Text) {
  if (File.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return nullptr;
  const std::string FaceKey = File + "#" + std::to_string(Index);
  std::string Key = FaceKey + "|";
  Key.append(reinterpret_cast<const char*>(Text.data()), Text.size() * sizeof(char16_t));
  TShapingCache& Cache = ShapingCache();
  std::lock_guard<std::mutex> Guard(Cache.Lock);
  if (const auto Known = Cache.Runs.find(Key); Known != Cache.Runs.end())
    return Known->second;
  const QFont* Font = ShapingFont(Cache, FaceKey, Face);
  std::shared_ptr<const TShapedRun> Run = Font ? ShapeWithFont(*Font, Text) : nullptr;
  if (Cache.Runs.size() >= 8192)
    Cache.Runs.clear();
  Cache.Runs[Key] = Run;
  return Run;
}

}  // namespace
}  // namespace mvx

using namespace mvx;

// --- TFontHandle ----------------------------------------------------------------------------
struct TFontHandle::TImpl {
  TLogFont Log;
  std::string Family;
  std::string File;
  int32_t Index = 0;
  std::shared_ptr<const TSfntFace> Face;
  double PixelSize = 16;  // logical units per em
  double XScale = 1;      // from lfWidth
  bool SimulatedBold = false;
  bool SimulatedItalic = false;
  mutable std::once_flag RawOnce;
  mutable std::unique_ptr<QRawFont> Raw;
  // Advances of the first 256 characters, made on first use: layout measures them over and over.
  mutable std::once_flag LowAdvancesOnce;
  mutable std::array<int32_t, 256> LowAdvances{};

  const std::array<int32_t, 256>& Low() const {
    std::call_once(LowAdvancesOnce, [this] {
      for (char32_t C = 0; C < LowAdvances.size(); ++C)
        LowAdvances[C] = AdvanceOf(C);
    });
    return LowAdvances;
  }
  double Scale() const { return PixelSize / Face->UnitsPerEm; }
  int32_t Units(double FontUnits) const { return int32_t(std::lround(FontUnits * Scale())); }
  int32_t UnitsX(double FontUnits) const { return int32_t(std::lround(FontUnits * Scale() * XScale)); }

  // A face that holds characters this one lacks, at the same em.
  struct TFallbackFace {
    std::string File;
    int32_t Index = 0;
    std::shared_ptr<const TSfntFace> Face;
    bool SimulatedBold = false;
    bool SimulatedItalic = false;
    std::once_flag RawOnce;
    std::unique_ptr<QRawFont> Raw;
  };
  mutable std::mutex FallbackLock;
  mutable std::deque<TFallbackFace> Fallbacks;        // face k + 1 is Fallbacks[k]
  mutable std::map<char32_t, int32_t> FallbackOfChar;  // 0: no face has the character

  // The face number for a character this face has no glyph for (0 when no face has it).
  int32_t FallbackFor(char32_t Char) const {
    std::lock_guard<std::mutex> Guard(FallbackLock);
    if (const auto Known = FallbackOfChar.find(Char); Known != FallbackOfChar.end())
      return Known->second;
    int32_t Result = 0;
    const int32_t Weight = Log.lfWeight == FW_DONTCARE ? FW_NORMAL : Log.lfWeight;
    std::lock_guard<std::mutex> CatalogGuard(CatalogLock());
    TCatalog& Cat = Catalog();
    LoadCatalog(Cat);
    const std::shared_ptr<const TFallbackOrder> Order = FallbackOrder(Cat, Family, Weight, Log.lfItalic != 0);
    for (const TFallbackCandidate& Candidate : Order->Faces) {
      if (Candidate.File == File && Candidate.Index == Index)
        continue;
      if (!Candidate.Chars.Has(Char))
        continue;
      std::shared_ptr<const TSfntFace> Parsed = ParsedFace(Cat, Candidate.File, Candidate.Index);
      if (!Parsed || Parsed->GlyphIndex(Char) == 0)
        continue;
      for (size_t K = 0; K < Fallbacks.size() && Result == 0; ++K)
        if (Fallbacks[K].File == Candidate.File && Fallbacks[K].Index == Candidate.Index)
          Result = int32_t(K) + 1;
      if (Result == 0) {
        TFallbackFace& Added = Fallbacks.emplace_back();
        Added.File = Candidate.File;
        Added.Index = Candidate.Index;
        Added.Face = Parsed;
        Added.SimulatedBold = Weight >= 600 && Candidate.Weight < 600;
        Added.SimulatedItalic = Log.lfItalic && !Candidate.Italic;
        Result = int32_t(Fallbacks.size());
      }
      break;
    }
    FallbackOfChar[Char] = Result;
    return Result;
  }
  const TFallbackFace* FallbackFace(int32_t Number) const {
    if (Number < 1)
      return nullptr;
    std::lock_guard<std::mutex> Guard(FallbackLock);
    return size_t(Number) <= Fallbacks.size() ? &Fallbacks[size_t(Number) - 1] : nullptr;
  }
  // The glyph and face a character is drawn with.
  TGlyph GlyphOf(char32_t Char) const {
    const uint32_t Own = Face->GlyphIndex(Char);
    if (Own != 0 || File.empty() || StaysWithOwnFace(Char))
      return TGlyph{Own, 0};
    const int32_t Number = FallbackFor(Char);
    const TFallbackFace* Other = FallbackFace(Number);
    return Other ? TGlyph{Other->Face->GlyphIndex(Char), Number} : TGlyph{0, 0};
  }
  // Face Number's file, index and tables (face 0 for an unknown number).
  struct TFaceRef {
    const std::string* File;
    int32_t Index;
    const TSfntFace* Face;
    bool SimulatedBold;
  };
  TFaceRef FaceRef(int32_t Number) const {
    if (const TFallbackFace* Other = FallbackFace(Number))
      return {&Other->File, Other->Index, Other->Face.get(), Other->SimulatedBold};
    return {&File, Index, Face.get(), SimulatedBold};
  }
  // The runs of a joining script in Text, each shaped with the face of its letters; a run ends
  // where its letters' face changes. Runs that cannot be shaped are left out.
  struct TShapedSpan {
    size_t Start = 0, Length = 0;
    int32_t Face = 0;
    std::shared_ptr<const TShapedRun> Run;
  };
  std::vector<TShapedSpan> ShapedSpans(std::u16string_view Text,
                                       const std::vector<TGlyph>& Glyphs) const {
    std::vector<TShapedSpan> Spans;
    for (size_t I = 0; I < Text.size();) {
      if (!IsJoiningLetter(Text[I]) && !IsJoiner(Text[I])) {
        ++I;
        continue;
      }
      size_t End = I;
      int32_t RunFace = -1;
      for (; End < Text.size() && (IsJoiningLetter(Text[End]) || IsJoiner(Text[End])); ++End) {
        if (!IsJoiningLetter(Text[End]))
          continue;
        if (RunFace >= 0 && Glyphs[End].Face != RunFace)
          break;
        RunFace = Glyphs[End].Face;
      }
      if (RunFace >= 0) {
        const TFaceRef Ref = FaceRef(RunFace);
        if (auto Run = ShapedRun(*Ref.File, Ref.Index, *Ref.Face, Text.substr(I, End - I)))
          Spans.push_back(TShapedSpan{I, End - I, RunFace, std::move(Run)});
      }
      I = End;
    }
    return Spans;
  }
  static bool HasJoiningLetter(std::u16string_view Text) {
    return std::any_of(Text.begin(), Text.end(), IsJoiningLetter);
  }
  // A glyph's own advance in logical units.
  double GlyphAdvance(const TFaceRef& Ref, uint32_t Glyph) const {
    return Ref.Face->AdvanceWidth(Glyph) * PixelSize / Ref.Face->UnitsPerEm * XScale;
  }
  // The advance of a character in whole logical units, from the face it is drawn with.
  int32_t AdvanceOf(char32_t Char) const {
    const TGlyph Glyph = GlyphOf(Char);
    const TFallbackFace* Other = FallbackFace(Glyph.Face);
    if (!Other)
      return UnitsX(Face->AdvanceWidth(Glyph.Index)) + (SimulatedBold ? 1 : 0);
    const double OtherScale = PixelSize / Other->Face->UnitsPerEm * XScale;
    return int32_t(std::lround(Other->Face->AdvanceWidth(Glyph.Index) * OtherScale)) +
           (Other->SimulatedBold ? 1 : 0);
  }
};

std::shared_ptr<TFontHandle> TFontHandle::Create(const TLogFont& LogFont) {
  const int32_t Weight = LogFont.lfWeight == FW_DONTCARE ? FW_NORMAL : LogFont.lfWeight;
  const std::string Key = LogFontKey(LogFont);
  std::unique_ptr<TImpl> Impl;
  {
    std::lock_guard<std::mutex> Guard(CatalogLock());
    TCatalog& Cat = Catalog();
    LoadCatalog(Cat);
    // Most requests find the font realised already; the new handle is made only when not.
    if (std::shared_ptr<TFontHandle> Alive = Cat.Handles[Key].lock())
      return Alive;
    Impl = std::make_unique<TImpl>();
    Impl->Log = LogFont;
    Impl->Family = ResolveLocked(Cat, LogFont.lfFaceName, LogFont.lfPitchAndFamily);
    if (const TCatalogFace* Face = ChooseFace(Cat, Impl->Family, Weight, LogFont.lfItalic != 0)) {
      Impl->File = Face->File;
      Impl->Index = Face->Index;
      Impl->Face = ParsedFace(Cat, Face->File, Face->Index);
      Impl->SimulatedBold = Weight >= 600 && Face->Weight < 600;
      Impl->SimulatedItalic = LogFont.lfItalic && !Face->Italic;
    }
  }
  if (!Impl->Face) {
    Impl->Face = TSfntFace::Fallback();
    Impl->File.clear();
  }
  const TSfntFace& Face = *Impl->Face;
  // A negative height is the em; a positive one the cell (win ascent + win descent).
  int32_t Height = LogFont.lfHeight == 0 ? DefaultFontHeight : LogFont.lfHeight;
  if (Height == INT32_MIN)
    Height = DefaultFontHeight;
  if (Height < 0) {
    Impl->PixelSize = -double(Height);
  } else {
    const double Cell = double(Face.WinAscent) + Face.WinDescent;
    Impl->PixelSize = Cell > 0 ? double(Height) * Face.UnitsPerEm / Cell : Height;
  }
  if (LogFont.lfWidth > 0 && Face.XAvgCharWidth > 0) {
    const double Natural = Face.XAvgCharWidth * Impl->PixelSize / Face.UnitsPerEm;
    if (Natural > 0)
      Impl->XScale = LogFont.lfWidth / Natural;
  }
  std::shared_ptr<TFontHandle> Handle(new TFontHandle(std::move(Impl)));
  std::lock_guard<std::mutex> Guard(CatalogLock());
  TCatalog& Cat = Catalog();
  if (std::shared_ptr<TFontHandle> Alive = Cat.Handles[Key].lock())
    return Alive;  // another thread realised the same font meanwhile
  Cat.Handles[Key] = Handle;
  Cat.Recent.push_back(Handle);
  if (Cat.Recent.size() > 16)
    Cat.Recent.pop_front();
  if (Cat.Handles.size() > 4096)
    std::erase_if(Cat.Handles, [](const auto& Entry) { return Entry.second.expired(); });
  return Handle;
}

TFontHandle::TFontHandle(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}
TFontHandle::~TFontHandle() = default;

const TLogFont& TFontHandle::LogFont() const { return FImpl->Log; }
const std::string& TFontHandle::ActualFamily() const { return FImpl->Family; }
const std::string& TFontHandle::FileName() const { return FImpl->File; }
int32_t TFontHandle::FaceIndex() const { return FImpl->Index; }
double TFontHandle::PixelSize() const { return FImpl->PixelSize; }
double TFontHandle::HorizontalScale() const { return FImpl->XScale; }
bool TFontHandle::SimulatedBold() const { return FImpl->SimulatedBold; }
bool TFontHandle::SimulatedItalic() const { return FImpl->SimulatedItalic; }

const QRawFont& TFontHandle::RawFont() const {
  std::call_once(FImpl->RawOnce, [this] {
    FImpl->Raw = std::make_unique<QRawFont>();
    const std::string Data = FImpl->Face->StandaloneData();
    if (!Data.empty())
      FImpl->Raw->loadFromData(QByteArray(Data.data(), qsizetype(Data.size())), FImpl->PixelSize,
                               QFont::PreferNoHinting);
  });
  return *FImpl->Raw;
}

void TFontHandle::GetTextMetrics(TTextMetric& Metric) const {
  const TImpl& I = *FImpl;
  const TSfntFace& F = *I.Face;
  Metric = TTextMetric();
  Metric.tmAscent = I.Units(F.WinAscent);
  Metric.tmDescent = I.Units(F.WinDescent);
  Metric.tmHeight = Metric.tmAscent + Metric.tmDescent;
  Metric.tmInternalLeading = std::max(0, Metric.tmHeight - int32_t(std::lround(I.PixelSize)));
  // The line gap beyond what the win metrics already hold.
  const int32_t Gap = F.LineGap - ((F.WinAscent + F.WinDescent) - (F.Ascender - F.Descender));
  Metric.tmExternalLeading = std::max(0, I.Units(Gap));
  Metric.tmAveCharWidth = I.UnitsX(F.XAvgCharWidth);
  Metric.tmMaxCharWidth = I.UnitsX(F.AdvanceWidthMax);
  const int32_t Requested = I.Log.lfWeight == FW_DONTCARE ? FW_NORMAL : I.Log.lfWeight;
  Metric.tmWeight = I.SimulatedBold ? Requested : F.WeightClass;
  Metric.tmDigitizedAspectX = GetScreenPixelsPerInch();
  Metric.tmDigitizedAspectY = GetScreenPixelsPerInch();
  Metric.tmFirstChar = F.FirstCharIndex;
  Metric.tmLastChar = F.LastCharIndex;
  Metric.tmDefaultChar = F.DefaultChar;
  Metric.tmBreakChar = F.BreakChar;
  Metric.tmItalic = I.Log.lfItalic ? 1 : 0;
  Metric.tmUnderlined = I.Log.lfUnderline ? 1 : 0;
  Metric.tmStruckOut = I.Log.lfStrikeOut ? 1 : 0;
  uint8_t Family = 0x20;  // swiss
  if (F.FixedPitch)
    Family = 0x30;  // modern
  else if (F.Panose[0] == 2 && (F.Panose[1] < 11 || F.Panose[1] > 13) && F.Panose[1] > 1)
    Family = 0x10;  // roman: a text face with serifs
  Metric.tmPitchAndFamily = uint8_t(Family | TMPF_VECTOR | (F.HasGlyf() ? TMPF_TRUETYPE : 0) |
                                    (F.FixedPitch ? 0 : TMPF_FIXED_PITCH));
  Metric.tmCharSet = I.Log.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : I.Log.lfCharSet;
}

bool TFontHandle::GetOutlineTextMetrics(TOutlineTextMetric& Metric) const {
  Metric = TOutlineTextMetric();
  const TImpl& I = *FImpl;
  const TSfntFace& F = *I.Face;
  if (I.File.empty())
    return false;
  GetTextMetrics(Metric.otmTextMetrics);
  Metric.otmfsSelection = F.FsSelection;
  Metric.otmfsType = F.FsType;
  Metric.otmsCharSlopeRise = F.CaretSlopeRise;
  Metric.otmsCharSlopeRun = F.CaretSlopeRun;
  Metric.otmItalicAngle = int32_t(std::lround(F.ItalicAngle / 65536.0 * 10));
  Metric.otmEMSquare = F.UnitsPerEm;
  Metric.otmAscent = I.Units(F.TypoAscender);
  Metric.otmDescent = I.Units(F.TypoDescender);
  Metric.otmLineGap = uint32_t(std::max(0, I.Units(F.TypoLineGap)));
  Metric.otmsCapEmHeight = uint32_t(std::max(0, I.Units(F.CapHeight)));
  Metric.otmsXHeight = uint32_t(std::max(0, I.Units(F.XHeight)));
  Metric.otmrcFontBox = TRect{I.UnitsX(F.XMin), I.Units(F.YMax), I.UnitsX(F.XMax), I.Units(F.YMin)};
  Metric.otmMacAscent = I.Units(F.Ascender);
  Metric.otmMacDescent = I.Units(F.Descender);
  Metric.otmMacLineGap = uint32_t(std::max(0, I.Units(F.LineGap)));
  Metric.otmusMinimumPPEM = F.LowestRecPPEM;
  Metric.otmptSubscriptSize = TPoint{I.UnitsX(F.SubscriptXSize), I.Units(F.SubscriptYSize)};
  Metric.otmptSubscriptOffset = TPoint{I.UnitsX(F.SubscriptXOffset), I.Units(F.SubscriptYOffset)};
  Metric.otmptSuperscriptSize = TPoint{I.UnitsX(F.SuperscriptXSize), I.Units(F.SuperscriptYSize)};
  Metric.otmptSuperscriptOffset = TPoint{I.UnitsX(F.SuperscriptXOffset), I.Units(F.SuperscriptYOffset)};
  Metric.otmsStrikeoutSize = uint32_t(std::max(1, I.Units(F.StrikeoutSize)));
  Metric.otmsStrikeoutPosition = I.Units(F.StrikeoutPosition);
  Metric.otmsUnderscoreSize = std::max(1, I.Units(F.UnderlineThickness));
  Metric.otmsUnderscorePosition = I.Units(F.UnderlinePosition);
  Metric.FamilyName = F.Name(1);
  Metric.StyleName = F.Name(2);
  Metric.FullName = F.Name(4);
  Metric.FaceName = Metric.FullName;
  return true;
}

std::vector<uint32_t> TFontHandle::GlyphIndexes(std::u16string_view Text) const {
  std::vector<uint32_t> Glyphs(Text.size(), 0);
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C >= 0xDC00 && C < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00)
      continue;  // second half of a pair: its glyph sits on the first half
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000)
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
    Glyphs[I] = FImpl->Face->GlyphIndex(C);
  }
  return Glyphs;
}

std::vector<int32_t> TFontHandle::Advances(std::u16string_view Text) const {
  const TImpl& Impl = *FImpl;
  const std::array<int32_t, 256>& Low = Impl.Low();
  std::vector<int32_t> Result(Text.size(), 0);
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C < Low.size()) {
      Result[I] = Low[C];
      continue;
    }
    if (C >= 0xDC00 && C < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00)
      continue;  // second half of a pair: its advance sits on the first half
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000)
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
    Result[I] = Impl.AdvanceOf(C);
  }
  if (!TImpl::HasJoiningLetter(Text))
    return Result;
  for (const TImpl::TShapedSpan& Span : Impl.ShapedSpans(Text, Glyphs(Text))) {
    const bool Bold = Impl.FaceRef(Span.Face).SimulatedBold;
    for (const TShapedRun::TCluster& Cluster : Span.Run->Clusters) {
      const size_t At = Span.Start + Cluster.First;
      Result[At] =
          int32_t(std::lround(Cluster.Width * Impl.PixelSize * Impl.XScale)) + (Bold ? 1 : 0);
      for (size_t K = 1; K < Cluster.Count; ++K)
        Result[At + K] = 0;
    }
  }
  return Result;
}

std::vector<TFontHandle::TPlacedGlyph> TFontHandle::PlacedGlyphs(std::u16string_view Text) const {
  const TImpl& Impl = *FImpl;
  const std::vector<TGlyph> Own = Glyphs(Text);
  std::vector<TImpl::TShapedSpan> Spans;
  if (TImpl::HasJoiningLetter(Text))
    Spans = Impl.ShapedSpans(Text, Own);
  std::vector<TPlacedGlyph> Result;
  Result.reserve(Text.size());
  size_t SpanNo = 0;
  for (size_t I = 0; I < Text.size();) {
    if (SpanNo < Spans.size() && Spans[SpanNo].Start == I) {
      const TImpl::TShapedSpan& Span = Spans[SpanNo++];
      const TImpl::TFaceRef Ref = Impl.FaceRef(Span.Face);
      for (const TShapedRun::TCluster& Cluster : Span.Run->Clusters)
        for (const TShapedRun::TGlyphAt& Glyph : Cluster.Glyphs)
          Result.push_back(TPlacedGlyph{
              Glyph.Index, Span.Face, I + Cluster.First, Glyph.X * Impl.PixelSize * Impl.XScale,
              Glyph.Y * Impl.PixelSize, Impl.GlyphAdvance(Ref, Glyph.Index)});
      I += Span.Length;
      continue;
    }
    const char16_t C = Text[I];
    if (C >= 0xDC00 && C < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00) {
      ++I;  // second half of a pair: its glyph stands with the first half
      continue;
    }
    Result.push_back(TPlacedGlyph{Own[I].Index, Own[I].Face, I, 0, 0,
                                  Impl.GlyphAdvance(Impl.FaceRef(Own[I].Face), Own[I].Index)});
    ++I;
  }
  return Result;
}

std::vector<TFontHandle::TGlyph> TFontHandle::Glyphs(std::u16string_view Text) const {
  std::vector<TGlyph> Result(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C >= 0xDC00 && C < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00) {
      Result[I].Face = Result[I - 1].Face;  // second half of a pair: its glyph sits on the first half
      continue;
    }
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000)
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
    Result[I] = FImpl->GlyphOf(C);
  }
  return Result;
}

TFontHandle::TFaceInfo TFontHandle::FaceInfo(int32_t Face) const {
  TFaceInfo Info;
  if (const TImpl::TFallbackFace* Other = FImpl->FallbackFace(Face)) {
    Info.Family = Other->Face->Name(1);
    Info.FileName = Other->File;
    Info.FaceIndex = Other->Index;
    Info.StyleName = Other->Face->Name(2);
    Info.SimulatedBold = Other->SimulatedBold;
    Info.SimulatedItalic = Other->SimulatedItalic;
    return Info;
  }
  Info.Family = FImpl->Family;
  Info.FileName = FImpl->File;
  Info.FaceIndex = FImpl->Index;
  Info.StyleName = FImpl->Face->Name(2);
  Info.SimulatedBold = FImpl->SimulatedBold;
  Info.SimulatedItalic = FImpl->SimulatedItalic;
  return Info;
}

const QRawFont& TFontHandle::FaceRawFont(int32_t Face) const {
  const TImpl::TFallbackFace* Found = FImpl->FallbackFace(Face);
  if (!Found)
    return RawFont();
  auto& Other = const_cast<TImpl::TFallbackFace&>(*Found);
  std::call_once(Other.RawOnce, [&] {
    Other.Raw = std::make_unique<QRawFont>();
    const std::string Data = Other.Face->StandaloneData();
    if (!Data.empty())
      Other.Raw->loadFromData(QByteArray(Data.data(), qsizetype(Data.size())), FImpl->PixelSize,
                              QFont::PreferNoHinting);
  });
  return *Other.Raw;
}

AnsiString TFontHandle::FaceData(int32_t Face) const {
  if (const TImpl::TFallbackFace* Other = FImpl->FallbackFace(Face))
    return Other->Face->StandaloneData();
  return FontData();
}

int64_t TFontHandle::LowTextAdvance(std::u16string_view Text) const {
  const std::array<int32_t, 256>& Low = FImpl->Low();
  int64_t Total = 0;
  for (const char16_t C : Text) {
    if (C >= Low.size())
      return -1;
    Total += Low[C];
  }
  return Total;
}

int64_t TFontHandle::LowTextAdvance(std::string_view Ascii) const {
  const std::array<int32_t, 256>& Low = FImpl->Low();
  int64_t Total = 0;
  for (const char C : Ascii) {
    if (uint8_t(C) >= 0x80)
      return -1;
    Total += Low[uint8_t(C)];
  }
  return Total;
}

TABC TFontHandle::CharABCWidths(char32_t Char) const {
  const TImpl& I = *FImpl;
  const uint32_t Glyph = I.Face->GlyphIndex(Char);
  const int32_t Advance = I.UnitsX(I.Face->AdvanceWidth(Glyph));
  int16_t XMin = 0, XMax = 0;
  TABC Abc;
  if (I.Face->GlyphXBounds(Glyph, XMin, XMax)) {
    Abc.abcA = I.UnitsX(XMin);
    Abc.abcB = uint32_t(std::max(0, I.UnitsX(XMax) - Abc.abcA));
  } else if (I.Face->HasCff() && !RawFont().isValid()) {
    Abc.abcB = 0;
  } else if (I.Face->HasCff()) {
    const QRectF Box = RawFont().boundingRect(quint32(Glyph));
    Abc.abcA = int32_t(std::lround(Box.left() * I.XScale));
    Abc.abcB = uint32_t(std::max<long>(0, std::lround(Box.right() * I.XScale) - Abc.abcA));
  }
  Abc.abcC = Advance - Abc.abcA - int32_t(Abc.abcB);
  return Abc;
}

uint32_t TFontHandle::LanguageInfo() const {
  // Faces covering Hebrew (bit 11) or Arabic (bit 13) need reordering; Arabic also shaping
  // and ligatures.
  const uint32_t Range = FImpl->Face->UnicodeRange[0];
  uint32_t Info = 0;
  if (Range & (1u << 11))
    Info |= GCP_REORDER | GCP_DIACRITIC;
  if (Range & (1u << 13))
    Info |= GCP_REORDER | GCP_DIACRITIC | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_KASHIDA;
  return Info;
}

AnsiString TFontHandle::FontData() const { return FImpl->Face->StandaloneData(); }

bool TFontHandle::IsTrueTypeOutlines() const { return FImpl->Face->HasGlyf() && !FImpl->File.empty(); }

// --- TFont ----------------------------------------------------------------------------------
TFont::TFont() : FPixelsPerInch(GetScreenPixelsPerInch()) { FHeight = -ScaleRound(10, FPixelsPerInch, 72); }

TFont::TFont(const TFont& Other)
    : TPersistent(), FName(Other.FName), FHeight(Other.FHeight), FPixelsPerInch(Other.FPixelsPerInch),
      FStyle(Other.FStyle), FCharset(Other.FCharset), FColor(Other.FColor), FPitch(Other.FPitch),
      FOrientation(Other.FOrientation), FWidth(Other.FWidth), FHandle(Other.FHandle) {}

TFont& TFont::operator=(const TFont& Other) {
  Assign(&Other);
  return *this;
}

TFont::~TFont() = default;

void TFont::Changed() {
  FHandle.reset();
  if (OnChange)
    OnChange(*this);
}

void TFont::SetName(const std::string& Value) {
  if (Value == FName || Value.empty())
    return;
  FName = Value;
  Changed();
}

int32_t TFont::Size() const { return -ScaleRound(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int32_t Value) { SetHeight(-ScaleRound(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int32_t Value) {
  if (Value == FHeight)
    return;
  FHeight = Value;
  Changed();
}

void TFont::SetPixelsPerInch(int32_t Value) {
  if (Value <= 0 || Value == FPixelsPerInch)
    return;
  FPixelsPerInch = Value;
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(uint8_t Value) {
  if (Value == FCharset)
    return;
  FCharset = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor)
    return;
  FColor = Value;
  // The colour is not part of the logical font: the handle stays.
  if (OnChange)
    OnChange(*this);
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch)
    return;
  FPitch = Value;
  Changed();
}

void TFont::SetOrientation(int32_t Value) {
  if (Value == FOrientation)
    return;
  FOrientation = Value;
  Changed();
}

void TFont::SetWidth(int32_t Value) {
  if (Value == FWidth)
    return;
  FWidth = Value;
  Changed();
}

TLogFont TFont::LogFont() const {
  TLogFont Log;
  Log.lfHeight = FHeight;
  Log.lfWidth = FWidth;
  Log.lfEscapement = FOrientation;
  Log.lfOrientation = FOrientation;
  Log.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  Log.lfItalic = FStyle.Contains(fsItalic);
  Log.lfUnderline = FStyle.Contains(fsUnderline);
  Log.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  Log.lfCharSet = FCharset;
  Log.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  Log.lfFaceName = FName;
  return Log;
}

std::shared_ptr<TFontHandle> TFont::Handle() const {
  if (!FHandle)
    FHandle = TFontHandle::Create(LogFont());
  return FHandle;
}

void TFont::SetHandle(std::shared_ptr<TFontHandle> Value) {
  if (!Value)
    return;
  const TLogFont& Log = Value->LogFont();
  FName = Log.lfFaceName.empty() ? FName : Log.lfFaceName;
  FHeight = Log.lfHeight;
  FWidth = Log.lfWidth;
  FOrientation = Log.lfEscapement;
  FStyle = mvx::FontStylesOf(Log);
  FCharset = Log.lfCharSet;
  const uint8_t Pitch = Log.lfPitchAndFamily & 3;
  FPitch = Pitch == FIXED_PITCH ? fpFixed : Pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  FHandle.reset();
  if (OnChange)
    OnChange(*this);
  // Keep the very handle given (its lfWidth and other fields may go beyond the properties).
  FHandle = std::move(Value);
}

void TFont::Assign(const TPersistent* Source) {
  const TFont* Other = dynamic_cast<const TFont*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other == this)
    return;
  const bool Same = FName == Other->FName && FHeight == Other->FHeight && FPixelsPerInch == Other->FPixelsPerInch &&
                    FStyle == Other->FStyle && FCharset == Other->FCharset && FColor == Other->FColor &&
                    FPitch == Other->FPitch && FOrientation == Other->FOrientation && FWidth == Other->FWidth;
  FName = Other->FName;
  FHeight = Other->FHeight;
  FPixelsPerInch = Other->FPixelsPerInch;
  FStyle = Other->FStyle;
  FCharset = Other->FCharset;
  FColor = Other->FColor;
  FPitch = Other->FPitch;
  FOrientation = Other->FOrientation;
  FWidth = Other->FWidth;
  if (Same)
    return;
  FHandle = Other->FHandle;
  if (OnChange)
    OnChange(*this);
}

// --- Faces ----------------------------------------------------------------------------------
std::vector<TFontFaceInfo> EnumFontFaces(const std::string& FaceName) {
  std::lock_guard<std::mutex> Guard(CatalogLock());
  TCatalog& Cat = Catalog();
  LoadCatalog(Cat);
  std::string Family = FaceName;
  if (!FaceName.empty() && InstalledFamily(Cat, FaceName).empty()) {
    // Only the mapped common faces stand in for a face that is not installed.
    Family.clear();
    const std::string Wanted = Lower(FaceName);
    for (const TFaceMapping& Mapping : FaceMappings)
      if (Wanted == Mapping.From)
        Family = InstalledFamily(Cat, Mapping.To);
    if (Family.empty())
      return {};
  }
  const std::string Wanted = Lower(Family);
  std::vector<TFontFaceInfo> Result;
  for (const TCatalogFace& Face : Cat.Faces) {
    if (!Wanted.empty() && !FaceHasFamily(Face, Wanted))
      continue;
    // A condensed or otherwise stretched member of a family is a face of its own elsewhere.
    if (Face.Width != 100)
      continue;
    std::shared_ptr<const TSfntFace> Parsed = ParsedFace(Cat, Face.File, Face.Index);
    TFontFaceInfo Info;
    Info.FaceName = FaceName.empty() ? Face.Families.front() : FaceName;
    Info.FullName = Face.FullName;
    Info.FileName = Face.File;
    Info.FaceIndex = Face.Index;
    Info.Weight = Face.Weight;
    Info.Italic = Face.Italic;
    Info.TrueType = Parsed != nullptr;
    Info.GlyfOutlines = Parsed && Parsed->HasGlyf() && !Parsed->HasCff();
    std::vector<uint8_t> Charsets = Face.Charsets;
    if (Charsets.empty())
      Charsets.push_back(SYMBOL_CHARSET);
    for (uint8_t Charset : Charsets) {
      Info.Charset = Charset;
      Result.push_back(Info);
    }
  }
  return Result;
}

bool FontFamilyInstalled(const std::string& FamilyName) {
  std::lock_guard<std::mutex> Guard(CatalogLock());
  return !InstalledFamily(Catalog(), FamilyName).empty();
}

std::string ResolveFontFamily(const std::string& FaceName, uint8_t PitchAndFamily) {
  std::lock_guard<std::mutex> Guard(CatalogLock());
  TCatalog& Cat = Catalog();
  LoadCatalog(Cat);
  return ResolveLocked(Cat, FaceName, PitchAndFamily);
}

void DeclareFaceFamily(const std::string& FaceName, uint8_t Family) {
  // Documents name few faces; a file naming thousands does not grow the table without end.
  constexpr size_t MaxDeclaredFaces = 4096;
  if (FaceName.empty() || Family < FF_ROMAN || Family > FF_DECORATIVE || (Family & 0x0F) != 0)
    return;
  std::lock_guard<std::mutex> Guard(CatalogLock());
  TCatalog& Cat = Catalog();
  if (Cat.DeclaredFamilies.size() >= MaxDeclaredFaces)
    return;
  const std::string Name = Lower(FaceName);
  if (!Cat.DeclaredFamilies.try_emplace(Name, Family).second)
    return;
  // Handles of the face realised before are made again with the kind when next asked for; the
  // key of a handle begins with the lower-case face name and a bar.
  const std::string Prefix = Name + '|';
  for (auto It = Cat.Handles.lower_bound(Prefix); It != Cat.Handles.end() && It->first.starts_with(Prefix);)
    It = Cat.Handles.erase(It);
}

bool RegisterFontFile(const std::string& FileName) {
  std::lock_guard<std::mutex> Guard(CatalogLock());
  FcInit();
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(FileName.c_str())))
    return false;
  Catalog().Loaded = false;  // list again with the new face
  Catalog().Handles.clear();  // a request may now find the new face
  Catalog().Matched.clear();
  Catalog().FallbackOrders.clear();
  return true;
}
