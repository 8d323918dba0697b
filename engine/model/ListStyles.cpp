/*
 * Implements list styles: a style holds a collection of levels, and each level describes one
 * marker kind with its indents, format strings, font and picture. Styles are stored in two ways,
 * through registered properties plus hand-written extras for component streams, and through key
 * patterns for INI files. Comparison runs from style to collection to level, giving exact equality
 * for reuse and a point score for finding the nearest match. Fonts and pictures are made on first
 * request, so code that only wants to look must use the calls that do not create them. Levels
 * reach document-wide loading state by walking up through their owners.
 */
#include "engine/model/ListStyles.h"

#include "engine/model/MVList.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/Random.h"
#include "platform/Unicode.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/Picture.h"

#include <algorithm>

namespace {

// The constructor, the stored tests and IsDefault share these values. A font property equal to its
// default is left out of the stream, so changing a value here changes how streams already written
// are read.
constexpr const char* DefaultMarkerFontName = "Arial";
constexpr int32_t DefaultMarkerFontSize = 8;
const std::vector<std::string> FontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Ignores case, so "arial" still counts as the default "Arial".
bool SameFontName(const std::string& A, const std::string& B) { return mvx::AnsiSameText(A, B); }

int HexDigit(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  return -1;
}

// UTF-16 units as four hexadecimal digits each, most significant first.
std::string UnitsToHex(const WideString& Text) {
  std::string Result;
  for (char16_t Unit : Text)
    Result += Format("%.4x", {uint32_t(Unit)});
  return Result;
}

// The units decoded before the first bad digit or incomplete group.
WideString HexToUnits(std::string_view Hex) {
  WideString Result;
  for (size_t I = 0; I + 4 <= Hex.size(); I += 4) {
    uint32_t Value = 0;
    for (size_t J = 0; J < 4; ++J) {
      const int D = HexDigit(Hex[I + J]);
      if (D < 0)
        return Result;
      // Shifts in one digit at a time: "2022" gives 2, 32, 514 and then 8226, which is U+2022.
      Value = Value * 16 + uint32_t(D);
    }
    Result += char16_t(Value);
  }
  return Result;
}

// The graphic's own stream form serves both as the picture value in INI files and as the basis for
// comparing two pictures.
std::string GraphicBytes(TGraphic& Graphic) {
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// Both without a graphic, or graphics of one class and size whose saved bytes are the same.
bool SamePictures(const TPicture* A, const TPicture* B) {
  TGraphic* GA = A ? A->Graphic() : nullptr;
  TGraphic* GB = B ? B->Graphic() : nullptr;
  if (!GA || !GB)
    return !GA && !GB;
  // The cheap tests come first because the last one saves both graphics to memory in full.
  if (GA->ClassName() != GB->ClassName() || GA->Width() != GB->Width() || GA->Height() != GB->Height())
    return false;
  return GraphicBytes(*GA) == GraphicBytes(*GB);
}

// A missing font and a default one count as equal.
bool SameMarkerFonts(const TMVMarkerFont* A, const TMVMarkerFont* B) {
  const bool ADefault = !A || A->IsDefault();
  const bool BDefault = !B || B->IsDefault();
  // Covers a level that never had a font against one whose font was created on request but left
  // unchanged. Past this point a missing font can only face a changed one, which is unequal.
  if (ADefault && BDefault)
    return true;
  return A && B && A->SameAs(*B);
}

void WriteLine(TStream& Stream, const std::string& Line) {
  const std::string Text = Line + "\r\n";
  Stream.WriteBuffer(Text.data(), int64_t(Text.size()));
}

}  // namespace

namespace mvx {

// The names stand in the order of the TMVListType values. The cast to an unsigned index turns a
// negative value into a huge one, so the single range test covers both ends and gives an empty
// name.
std::string ListTypeName(TMVListType Type) {
  static constexpr const char* Names[] = {"bullet", "pic", "image-list", "1,2,3", "a,b,c", "A,B,C",
                                          "i,ii,iii", "I,II,III", "image-list counter", "unicode bullet"};
  const auto Index = size_t(Type);
  return Index < std::size(Names) ? Names[Index] : "";
}

std::string BytesToHex(std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Result;
  Result.reserve(Bytes.size() * 2);
  // The unsigned loop variable matters: with a signed char, a byte such as B7 would be negative
  // and B >> 4 would index outside the digit table.
  for (unsigned char B : Bytes) {
    Result += Digits[B >> 4];
    Result += Digits[B & 15];
  }
  return Result;
}

// Decoding stops at the first pair with a bad digit and drops an odd digit at the end, so "B7F"
// gives the single byte B7. Bad input is not reported; the caller just gets a shorter string.
std::string HexToBytes(std::string_view Hex) {
  std::string Result;
  for (size_t I = 0; I + 2 <= Hex.size(); I += 2) {
    const int H = HexDigit(Hex[I]);
    const int L = HexDigit(Hex[I + 1]);
    if (H < 0 || L < 0)
      break;
    Result += char(H * 16 + L);
  }
  return Result;
}

}  // namespace mvx

// --- TMVMarkerFont --------------------------------------------------------------------------
TMVMarkerFont::TMVMarkerFont() {
  SetName(DefaultMarkerFontName);
  SetSize(DefaultMarkerFontSize);
  SetColor(clWindowText);
}

const TTypeInfo& TMVMarkerFont::StaticType() {
  using T = TMVMarkerFont;
  return mvx::DefineType<T, TPersistent>("TMVMarkerFont", [](auto& B) {
    B.Charset("Charset", &T::Charset, &T::SetCharset, DEFAULT_CHARSET);
    B.Color("Color", &T::Color, &T::SetColor, clWindowText);
    // Height is the value written, but Size decides whether it is written, in line with the test
    // in IsDefault.
    B.Integer("Height", &T::Height, &T::SetHeight).Stored = [](const TPersistent& O) {
      return static_cast<const T&>(O).Size() != DefaultMarkerFontSize;
    };
    B.String("Name", &T::Name, &T::SetName).Stored = [](const TPersistent& O) {
      return static_cast<const T&>(O).Name() != DefaultMarkerFontName;
    };
    B.Set("Style", FontStyleNames, [](const T& O) { return O.Style().Bits; },
          [](T& O, uint8_t V) {
            TFontStyles S;
            // Keeps only the four bits that have a name in FontStyleNames.
            S.Bits = uint8_t(V & 0x0F);
            O.SetStyle(S);
          },
          0);
  });
}

bool TMVMarkerFont::IsDefault() const {
  return Size() == DefaultMarkerFontSize && Color() == clWindowText && Charset() == DEFAULT_CHARSET &&
         Style().Bits == 0 && SameFontName(Name(), DefaultMarkerFontName);
}

// Compares Height where IsDefault compares Size, and treats the name without regard to case.
bool TMVMarkerFont::SameAs(const TMVMarkerFont& Other) const {
  return Height() == Other.Height() && Style().Bits == Other.Style().Bits && Color() == Other.Color() &&
         Charset() == Other.Charset() && SameFontName(Name(), Other.Name());
}

// --- TMVListLevel ---------------------------------------------------------------------------
TMVListLevel::TMVListLevel() = default;
TMVListLevel::~TMVListLevel() = default;

const TTypeInfo& TMVListLevel::StaticType() {
  using T = TMVListLevel;
  return mvx::DefineType<T, TCollectionItem>("TMVListLevel", [](auto& B) {
    // The names must stay in the order of the enumeration. HasNumbering, HasTextCounter and
    // UsesFont test ranges of these values, and INI files store the bare number.
    B.Enumeration("ListType",
                  {"mvlstBullet", "mvlstPicture", "mvlstImageList", "mvlstDecimal", "mvlstLowerAlpha",
                   "mvlstUpperAlpha", "mvlstLowerRoman", "mvlstUpperRoman", "mvlstImageListCounter",
                   "mvlstUnicodeBullet"},
                  &T::ListType, &T::SetListType, mvlstBullet);
    B.Integer("StartFrom", &T::StartFrom, &T::SetStartFrom, 1);
    B.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex, 0);
    B.Integer("LeftIndent", &T::LeftIndent, &T::SetLeftIndent, 0);
    B.Integer("FirstIndent", &T::FirstIndent, &T::SetFirstIndent, 10);
    B.Integer("MarkerIndent", &T::MarkerIndent, &T::SetMarkerIndent, 0);
    B.Enumeration("MarkerAlignment", {"mvmaLeft", "mvmaRight", "mvmaCenter"}, &T::MarkerAlignment,
                  &T::SetMarkerAlignment, mvmaLeft);
    // Streaming reads into the object it gets, so asking for the picture or font makes them;
    // they are written only when they exist.
    B.Object("Picture", [](const T& O) { return &const_cast<T&>(O).Picture(); }).Stored =
        [](const TPersistent& O) { return static_cast<const T&>(O).HasPicture(); };
    B.Object("Font", [](const T& O) { return &const_cast<T&>(O).Font(); }).Stored =
        [](const TPersistent& O) { return static_cast<const T&>(O).FontOrNull() != nullptr; };
    // Both continuous numbering and level reset are on by default, so a set is written only when
    // it differs from that pair.
    B.Set("Options", {"mvloContinuous", "mvloLevelReset", "mvloLegalStyleNumbering"}, &T::Options,
          &T::SetOptions, TMVListLevelOptions{mvloContinuous, mvloLevelReset}.ToBits());
  });
}

// Copies a level's content but not its place in a collection. A source that is not a level goes to
// the base class.
void TMVListLevel::Assign(const TPersistent* Source) {
  const auto* L = dynamic_cast<const TMVListLevel*>(Source);
  if (!L) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (L == this)
    return;
  FListType = L->FListType;
  FStartFrom = L->FStartFrom;
  // Only the pointer is copied, so both levels then refer to the same image list; RemoveImageList
  // clears such references.
  FImageList = L->FImageList;
  FImageIndex = L->FImageIndex;
  FFormatString = L->FFormatString;
  FFormatStringW = L->FFormatStringW;
  FLeftIndent = L->FLeftIndent;
  FFirstIndent = L->FFirstIndent;
  FMarkerIndent = L->FMarkerIndent;
  FMarkerAlignment = L->FMarkerAlignment;
  // Picture and font are deep copies made through the setters, which also drop this level's own
  // object when the source has none.
  SetPicture(L->FPicture.get());
  SetFont(L->FFont.get());
  FOptions = L->FOptions;
}

std::string TMVListLevel::GetDisplayName() const {
  // The order is left, marker, first indent: a decimal level with indents 24, 0 and 10 reads
  // "1,2,3 24/0/10".
  return Format("%s %d/%d/%d", {mvx::ListTypeName(FListType), FLeftIndent, FMarkerIndent, FFirstIndent});
}

// Climbs from the level to its collection, the owning list style and that style's collection. The
// result is null as soon as a step fails, for instance for a level that stands alone or a style
// kept outside a TMVListInfos.
TCustomMVData* TMVListLevel::LoadingMVData() const {
  const auto* Levels = Collection();
  const auto* Owner = Levels ? dynamic_cast<const TMVListInfo*>(Levels->GetOwner()) : nullptr;
  const auto* Infos = Owner ? dynamic_cast<const TMVListInfos*>(Owner->Collection()) : nullptr;
  return Infos ? Infos->LoadingMVData : nullptr;
}

void TMVListLevel::DefineProperties(TFiler& Filer) {
  TCollectionItem::DefineProperties(Filer);
  const auto* Levels = Collection();
  const auto* Owner = Levels ? dynamic_cast<const TMVListInfo*>(Levels->GetOwner()) : nullptr;
  const auto* Infos = Owner ? dynamic_cast<const TMVListInfos*>(Owner->Collection()) : nullptr;
  // An image list is an outside object that cannot be streamed with the level, so an integer tag
  // stands for it. The tag is defined only while a document is being loaded or saved, since the
  // handlers on the collection translate between tag and list.
  if (Infos && Infos->LoadingMVData) {
    Filer.DefineProperty(
        "ILTag",
        [this, Infos](TReader& Reader) {
          const int32_t Tag = Reader.ReadInteger();
          // Cleared first, so that without a handler the level ends up with no image list instead
          // of keeping an earlier one.
          FImageList = nullptr;
          if (Infos->LoadingMVData && Infos->OnImageListNeeded)
            FImageList = Infos->OnImageListNeeded(*Infos->LoadingMVData, Tag);
        },
        [this, Infos](TWriter& Writer) {
          Writer.WriteInteger(Infos->OnGetImageListTag ? Infos->OnGetImageListTag(*FImageList) : 0);
        },
        FImageList != nullptr);
  }
  // Both format strings travel as hexadecimal digits, which keeps them independent of the stream's
  // text encoding. The wide one is left out when empty.
  Filer.DefineProperty(
      "FormatStringWCode", [this](TReader& Reader) { FFormatStringW = HexToUnits(Reader.ReadString()); },
      [this](TWriter& Writer) { Writer.WriteString(UnitsToHex(FFormatStringW)); }, !FFormatStringW.empty());
  Filer.DefineProperty(
      "FormatStringCode", [this](TReader& Reader) { FFormatString = mvx::HexToBytes(Reader.ReadString()); },
      [this](TWriter& Writer) { Writer.WriteString(mvx::BytesToHex(FFormatString)); },
      FFormatString != "\xB7");
}

// Creates an empty picture on first use, so a non-null FPicture does not mean there is an image.
// Use HasPicture to ask without creating anything.
TPicture& TMVListLevel::Picture() {
  if (!FPicture)
    FPicture = std::make_unique<TPicture>();
  return *FPicture;
}

void TMVListLevel::SetPicture(const TPicture* Value) {
  // A picture without a graphic is treated like none at all, which keeps an empty object from
  // being stored in the level.
  if (!Value || !Value->Graphic()) {
    FPicture.reset();
    return;
  }
  // Assigning the level's own picture to itself changes nothing and must not go through Assign.
  if (Value == FPicture.get())
    return;
  Picture().Assign(Value);
  if (FPicture->Graphic())
    FPicture->Graphic()->SetTransparent(true);
}

// Creates a default marker font on first use. That is enough to make the font be streamed and
// written to INI, so use FontOrNull for mere inspection.
TMVMarkerFont& TMVListLevel::Font() {
  if (!FFont)
    FFont = std::make_unique<TMVMarkerFont>();
  return *FFont;
}

void TMVListLevel::SetFont(const TFont* Value) {
  // Null removes the font. A font with default values is kept, unlike an empty picture, but
  // SameMarkerFonts still treats it as equal to none.
  if (!Value) {
    FFont.reset();
    return;
  }
  if (Value == FFont.get())
    return;
  Font().Assign(Value);
}

// True for bullets and text counters, that is, the kinds drawn as text. Pictures and both
// image-list kinds answer false.
bool TMVListLevel::UsesFont() const {
  return FListType == mvlstBullet || (FListType >= mvlstDecimal && FListType <= mvlstUpperRoman) ||
         FListType == mvlstUnicodeBullet;
}
// Includes the image-list counter, which counts without showing text; HasTextCounter stops one
// value earlier, at upper Roman.
bool TMVListLevel::HasNumbering() const { return FListType >= mvlstDecimal && FListType <= mvlstImageListCounter; }
bool TMVListLevel::HasTextCounter() const { return FListType >= mvlstDecimal && FListType <= mvlstUpperRoman; }
bool TMVListLevel::HasPicture() const { return FPicture && FPicture->Graphic(); }

bool TMVListLevel::SameAs(const TMVListLevel& Other) const {
  if (FListType != Other.FListType)
    return false;
  // The start value matters only for numbered levels, so two bullets that differ in nothing else
  // are the same.
  if (HasNumbering() && FStartFrom != Other.FStartFrom)
    return false;
  if (FImageList != Other.FImageList || FImageIndex != Other.FImageIndex || FFormatString != Other.FFormatString ||
      FFormatStringW != Other.FFormatStringW || FLeftIndent != Other.FLeftIndent ||
      FFirstIndent != Other.FFirstIndent || FMarkerIndent != Other.FMarkerIndent ||
      FMarkerAlignment != Other.FMarkerAlignment)
    return false;
  if (!SameMarkerFonts(FFont.get(), Other.FFont.get()))
    return false;
  if (!(FOptions == Other.FOptions))
    return false;
  // Left to the end because comparing pictures may mean saving both graphics to memory.
  return SamePictures(FPicture.get(), Other.FPicture.get());
}

// Scores how close two levels are. An equal type gives 5000 and everything else together at most
// 1300, so a level of the same type always beats one of another type; identical levels score 6300.
int32_t TMVListLevel::Similarity(const TMVListLevel& Other) const {
  int32_t Result = 0;
  if (FListType == Other.FListType)
    Result += 5000;
  const auto Add = [&Result](bool Equal, int32_t Points) {
    if (Equal)
      Result += Points;
  };
  Add(FStartFrom == Other.FStartFrom, 100);
  Add(FImageList == Other.FImageList, 100);
  Add(FImageIndex == Other.FImageIndex, 100);
  Add(FFormatString == Other.FFormatString, 100);
  Add(FFormatStringW == Other.FFormatStringW, 100);
  Add(FLeftIndent == Other.FLeftIndent, 100);
  Add(FFirstIndent == Other.FFirstIndent, 200);
  Add(FMarkerIndent == Other.FMarkerIndent, 100);
  Add(FMarkerAlignment == Other.FMarkerAlignment, 100);
  Add(FOptions == Other.FOptions, 100);
  Add(SameMarkerFonts(FFont.get(), Other.FFont.get()), 100);
  Add(SamePictures(FPicture.get(), Other.FPicture.get()), 100);
  return Result;
}

// The first line must start at the marker indent and the others at the left indent. With marker 0
// and left 24 this gives text-indent -24, padding-left 24 and margin-left 0. With marker 30 and
// left 24 the text-indent is 6 and no padding is needed.
std::string TMVListLevel::GetHTMLIndentCSS() const {
  if (FMarkerIndent >= FLeftIndent)
    return Format("text-indent: %dpx; margin-left: %dpx;", {FMarkerIndent - FLeftIndent, FLeftIndent});
  return Format("text-indent: %dpx; padding-left: %dpx; margin-left: %dpx;",
                {FMarkerIndent - FLeftIndent, FLeftIndent - FMarkerIndent, FMarkerIndent});
}

// Starts with a blank so it can follow "<ol" directly. Decimal gives nothing because it is what
// HTML uses for an ordered list anyway.
std::string TMVListLevel::GetHTMLTypeAttr() const {
  const char* Letter = nullptr;
  switch (FListType) {
    case mvlstLowerAlpha: Letter = "a"; break;
    case mvlstUpperAlpha: Letter = "A"; break;
    case mvlstLowerRoman: Letter = "i"; break;
    case mvlstUpperRoman: Letter = "I"; break;
    default: return "";
  }
  return Format(" type=\"%s\"", {Letter});
}

void TMVListLevel::WriteHTMLOpenTag(TStream& Stream, bool UseCSS) const {
  std::string Style;
  if (UseCSS) {
    int32_t PrevLeftIndent = 0;
    const int32_t I = Index();
    // HTML margins of nested lists add up, so each level writes only the distance from the level
    // before it. With left indents 24 and 48, the second level gets margin-left 24. The first
    // level, or one outside a collection, measures from 0.
    if (I > 0 && Collection())
      PrevLeftIndent = static_cast<const TMVListLevel*>(Collection()->Items(I - 1))->FLeftIndent;
    std::string Css;
    if (FLeftIndent <= FMarkerIndent)
      Css = Format("text-indent: %dpx; margin-left: %dpx; list-style-position: inside;",
                   {FMarkerIndent - FLeftIndent, FLeftIndent - PrevLeftIndent});
    else
      Css = Format("text-indent: %dpx; margin-left: %dpx; list-style-position: outside;",
                   {FFirstIndent, FLeftIndent - PrevLeftIndent});
    Style = " style=\"" + Css + "\"";
  }
  if (HasNumbering())
    WriteLine(Stream, "<ol" + GetHTMLTypeAttr() + Style + ">");
  else
    WriteLine(Stream, "<ul" + Style + ">");
}

// Picks the tag by the same test as the opening tag, so the list type must not change between the
// two calls.
void TMVListLevel::WriteHTMLCloseTag(TStream& Stream) const { WriteLine(Stream, HasNumbering() ? "</ol>" : "</ul>"); }

// Values equal to the default are handled by the IfChanged helpers, so the defaults given here
// must agree with those in LoadFromINI.
void TMVListLevel::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  const auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  WriteIniIntIfChanged(Ini, Section, Key("ListType"), int32_t(FListType), 0);
  WriteIniIntIfChanged(Ini, Section, Key("ImageIndex"), FImageIndex, 0);
  Ini.WriteString(Section, Key("FormatString"), FFormatString);
  WriteIniIntIfChanged(Ini, Section, Key("LeftIndent"), FLeftIndent, 0);
  WriteIniIntIfChanged(Ini, Section, Key("FirstIndent"), FFirstIndent, 10);
  WriteIniIntIfChanged(Ini, Section, Key("MarkerIndent"), FMarkerIndent, 0);
  WriteIniIntIfChanged(Ini, Section, Key("MarkerAlignment"), int32_t(FMarkerAlignment), 0);
  if (HasPicture()) {
    Ini.WriteString(Section, Key("GraphicClass"), FPicture->Graphic()->ClassName());
    WriteIniLongString(Ini, Section, Key("Picture"), mvx::BytesToHex(GraphicBytes(*FPicture->Graphic())));
  }
  if (FFont)
    Ini.WriteString(Section, Key("Font"), FontToText(*FFont));
  WriteIniBoolIfChanged(Ini, Section, Key("Continuous"), FOptions.Contains(mvloContinuous), true);
  WriteIniBoolIfChanged(Ini, Section, Key("LevelReset"), FOptions.Contains(mvloLevelReset), true);
  if (!FFormatStringW.empty()) {
    std::string Bytes;
    // Low byte first: U+2022 is stored as "2220". The component stream writes the same unit as
    // "2022", so the two forms cannot be exchanged.
    for (char16_t Unit : FFormatStringW) {
      Bytes += char(Unit & 0xFF);
      Bytes += char(Unit >> 8);
    }
    Ini.WriteString(Section, Key("FormatStringW"), mvx::BytesToHex(Bytes));
  }
}

void TMVListLevel::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  const auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  const int32_t Type = Ini.ReadInteger(Section, Key("ListType"), 0);
  // The number comes from a file, so one outside the enumeration falls back to a bullet rather
  // than being cast to an undefined kind. The alignment below is treated the same way.
  FListType = Type >= mvlstBullet && Type <= mvlstUnicodeBullet ? TMVListType(Type) : mvlstBullet;
  FImageIndex = Ini.ReadInteger(Section, Key("ImageIndex"), 0);
  FFormatString = Ini.ReadString(Section, Key("FormatString"), "");
  FLeftIndent = Ini.ReadInteger(Section, Key("LeftIndent"), 0);
  FFirstIndent = Ini.ReadInteger(Section, Key("FirstIndent"), 10);
  FMarkerIndent = Ini.ReadInteger(Section, Key("MarkerIndent"), 0);
  const int32_t Align = Ini.ReadInteger(Section, Key("MarkerAlignment"), 0);
  FMarkerAlignment = Align >= mvmaLeft && Align <= mvmaCenter ? TMVMarkerAlignment(Align) : mvmaLeft;

  // A picture that cannot be read leaves the level without one; nothing reaches the caller.
  FPicture.reset();
  const std::string ClassName = Ini.ReadString(Section, Key("GraphicClass"), "");
  // Unknown class names are skipped before anything is created, so an INI file naming a graphic
  // class that is not registered still loads, just without the picture.
  if (!ClassName.empty() && mvx::IsGraphicClassRegistered(ClassName)) {
    try {
      std::unique_ptr<TGraphic> Graphic = CreateGraphic(ClassName);
      if (Graphic) {
        const std::string Bytes = mvx::HexToBytes(ReadIniLongString(Ini, Section, Key("Picture")));
        TMemoryStream Stream;
        Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
        // Writing left the position at the end; without going back, the graphic would find nothing
        // to read.
        Stream.SetPosition(0);
        Graphic->LoadFromStream(Stream);
        // The level takes the graphic only after it has loaded completely, so a failed read cannot
        // leave a half-filled picture behind.
        Picture().TakeGraphic(std::move(Graphic));
      }
    } catch (const Exception&) {
      FPicture.reset();
    } catch (const std::exception&) {
      FPicture.reset();
    }
  }

  const std::string FontText = Ini.ReadString(Section, Key("Font"), "");
  if (FontText.empty())
    FFont.reset();
  else {
    try {
      TextToFont(FontText, Font());
    } catch (const Exception&) {
      // The font may have been partly changed before the text proved bad, so it is dropped as a
      // whole.
      FFont.reset();
    }
  }
  FOptions = TMVListLevelOptions();
  if (ReadIniBool(Ini, Section, Key("Continuous"), true))
    FOptions.Include(mvloContinuous);
  if (ReadIniBool(Ini, Section, Key("LevelReset"), true))
    FOptions.Include(mvloLevelReset);
  const std::string Bytes = mvx::HexToBytes(Ini.ReadString(Section, Key("FormatStringW"), ""));
  FFormatStringW.clear();
  // Rebuilds units from low and high byte, as SaveToINI wrote them: 22 20 becomes U+2022. A single
  // byte left at the end is ignored.
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
    FFormatStringW += char16_t(uint8_t(Bytes[I]) | (uint16_t(uint8_t(Bytes[I + 1])) << 8));
}

// --- TMVListLevelCollection -----------------------------------------------------------------
TMVListLevelCollection::TMVListLevelCollection(TPersistent* Owner)
    : TCollection(TCollection::ItemsOf<TMVListLevel>(), Owner) {}

// Levels are compared by position, so the same levels in another order are not equal.
bool TMVListLevelCollection::SameAs(const TMVListLevelCollection& Other) const {
  if (Count() != Other.Count())
    return false;
  for (int32_t I = 0; I < Count(); ++I)
    if (!GetItem(I)->SameAs(*Other.GetItem(I)))
      return false;
  return true;
}

// --- TMVListInfo ----------------------------------------------------------------------------
TMVListInfo::TMVListInfo() : FLevels(std::make_unique<TMVListLevelCollection>(this)) { SetStyleName("List Style"); }

const TTypeInfo& TMVListInfo::StaticType() {
  using T = TMVListInfo;
  return mvx::DefineType<T, TCustomMVInfo>("TMVListInfo", [](auto& B) {
    B.Collection("Levels", [](const T& O) { return &const_cast<T&>(O).Levels(); });
    B.Boolean("OneLevelPreview", &T::OneLevelPreview, &T::SetOneLevelPreview, false);
  });
}

TMVListInfos* TMVListInfo::Infos() const { return dynamic_cast<TMVListInfos*>(Collection()); }

void TMVListInfo::Assign(const TPersistent* Source) {
  if (const auto* L = dynamic_cast<const TMVListInfo*>(Source)) {
    if (L != this) {
      FLevels->Assign(L->FLevels.get());
      FOneLevelPreview = L->FOneLevelPreview;
      const TMVListInfos* Owner = Infos();
      // Normally the copy keeps its own identity and so remains a separate list; the owning
      // collection must allow the identity to be taken over. A style outside such a collection
      // never takes it.
      if (Owner && Owner->AllowAssignListId)
        FListId = L->FListId;
    }
  }
  TCustomMVInfo::Assign(Source);
}

void TMVListInfo::DefineProperties(TFiler& Filer) {
  TCustomMVInfo::DefineProperties(Filer);
  // Always written, so that a stored style always carries its identity.
  Filer.DefineProperty(
      "LstID", [this](TReader& Reader) { FListId = Reader.ReadInteger(); },
      [this](TWriter& Writer) { Writer.WriteInteger(GetListId()); }, true);
}

// Zero means that no identity has been given yet. The first request draws a random one and keeps
// it, although the method is const, and the loop repeats should the draw itself be zero.
int32_t TMVListInfo::GetListId() const {
  while (FListId == 0)
    FListId = Random(2147483647);
  return FListId;
}

bool TMVListInfo::HasNumbering() const {
  for (int32_t I = 0; I < FLevels->Count(); ++I)
    if (FLevels->GetItem(I)->HasNumbering())
      return true;
  return false;
}

// True for a style without levels, where HasNumbering is false, so check the count if that case
// matters.
bool TMVListInfo::AllNumbered() const {
  for (int32_t I = 0; I < FLevels->Count(); ++I)
    if (!FLevels->GetItem(I)->HasNumbering())
      return false;
  return true;
}

bool TMVListInfo::HasTextCounters() const {
  for (int32_t I = 0; I < FLevels->Count(); ++I)
    if (FLevels->GetItem(I)->HasTextCounter())
      return true;
  return false;
}

bool TMVListInfo::SameAs(const TCustomMVInfo& Value, bool, bool IgnoreIdentity) const {
  const auto* L = dynamic_cast<const TMVListInfo*>(&Value);
  if (!L)
    return false;
  if (FOneLevelPreview != L->FOneLevelPreview || FLevels->Count() != L->FLevels->Count())
    return false;
  // Asking for the identities creates missing ones, so two styles that never had one get separate
  // random numbers here and will practically always differ.
  if (!IgnoreIdentity && GetListId() != L->GetListId())
    return false;
  return FLevels->SameAs(*L->FLevels);
}

// Unlike FindOrAddStyle, merging demands the same identity: styles that look alike but are
// different lists stay apart.
bool TMVListInfo::SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList&) const {
  return SameAs(Value, true, false);
}

// Adds the level scores by position. Two styles with the same identity and preview flag, one with
// a single level and the other with that level plus a second, get 50 + 100 + 6300 - 100 = 6350.
// With few or no common levels the result can be negative.
int32_t TMVListInfo::Similarity(const TCustomMVInfo& Value) const {
  const auto* L = dynamic_cast<const TMVListInfo*>(&Value);
  if (!L)
    return 0;
  int32_t Result = 0;
  if (GetListId() == L->GetListId())
    Result += 50;
  if (FOneLevelPreview == L->FOneLevelPreview)
    Result += 100;
  const int32_t Common = std::min(FLevels->Count(), L->FLevels->Count());
  for (int32_t I = 0; I < Common; ++I)
    Result += FLevels->GetItem(I)->Similarity(*L->FLevels->GetItem(I));
  Result -= 100 * std::abs(FLevels->Count() - L->FLevels->Count());
  return Result;
}

void TMVListInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  SaveBaseToINI(Ini, Section, KeyPattern);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "LevelsCount"), FLevels->Count(), 0);
  WriteIniBoolIfChanged(Ini, Section, "OneLevelPreview", FOneLevelPreview, false);
  // Writes the field itself instead of calling GetListId, so saving does not create an identity; a
  // missing one reads back as 0 and is drawn when first needed.
  WriteIniIntIfChanged(Ini, Section, "ListId", FListId, 0);
  // The %s is left for the level to fill with its own key names, and the level's index is appended
  // after it, which keeps the keys of different levels apart.
  const std::string LevelPattern = mvx::IniKey(KeyPattern, "") + "Lvl%s";
  for (int32_t I = 0; I < FLevels->Count(); ++I)
    FLevels->GetItem(I)->SaveToINI(Ini, Section, LevelPattern + std::to_string(I));
}

void TMVListInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  LoadBaseFromINI(Ini, Section, KeyPattern, "List Style");
  FOneLevelPreview = ReadIniBool(Ini, Section, "OneLevelPreview", false);
  FListId = Ini.ReadInteger(Section, "ListId", 0);
  const int32_t Count = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "LevelsCount"), 0);
  const std::string LevelPattern = mvx::IniKey(KeyPattern, "") + "Lvl%s";
  for (int32_t I = 0; I < Count; ++I)
    FLevels->Add()->LoadFromINI(Ini, Section, LevelPattern + std::to_string(I));
}

// --- TMVListInfos ---------------------------------------------------------------------------
TMVListInfos::TMVListInfos(TPersistent* Owner, TCollection::TItemFactory Factory)
    : TCustomMVInfos(std::move(Factory), Owner) {}

// Identity is ignored, so a style with equal content is reused even if it is another list. The
// first match wins; -1 means none was found and adding was not allowed.
int32_t TMVListInfos::FindOrAddStyle(const TMVListInfo& Style, bool AddIfNotFound) {
  for (int32_t I = 0; I < Count(); ++I)
    if (GetItem(I)->SameAs(Style, true, true))
      return I;
  if (!AddIfNotFound)
    return -1;
  TMVListInfo* New = Add();
  New->Assign(&Style);
  // Set after Assign, so that nothing copied from the source can override it.
  New->SetStandard(false);
  return New->Index();
}

// Only the levels decide a match; the name is used just for a newly added style, and an existing
// one keeps its own.
int32_t TMVListInfos::FindOrAddByLevels(const TMVListLevelCollection& Levels, const std::string& StyleName,
                                        bool AddIfNotFound) {
  for (int32_t I = 0; I < Count(); ++I)
    if (GetItem(I)->Levels().SameAs(Levels))
      return I;
  if (!AddIfNotFound)
    return -1;
  TMVListInfo* New = Add();
  New->SetStandard(false);
  New->SetStyleName(StyleName);
  New->SetOneLevelPreview(true);
  New->SetLevels(Levels);
  return New->Index();
}

bool TMVListInfos::TakesTargetExclusively(const TCustomMVInfo& Incoming) const {
  const auto* L = dynamic_cast<const TMVListInfo*>(&Incoming);
  // A single numbered level is enough for true; a style made only of bullets or pictures answers
  // false.
  return L && L->HasNumbering();
}

void TMVListInfos::AppendedCopyOf(TCustomMVInfo& Copy, const TCustomMVInfo& Incoming) {
  auto* C = dynamic_cast<TMVListInfo*>(&Copy);
  const auto* L = dynamic_cast<const TMVListInfo*>(&Incoming);
  // Assign withholds the identity unless the collection allows it, so it is handed over here.
  // GetListId gives the incoming style one first if it had none, and both end up with the same
  // non-zero value.
  if (C && L)
    C->SetListId(L->GetListId());
}

// Levels only point to image lists, so this must run before a list is destroyed or they would keep
// a dangling pointer. All levels of all styles are searched, since several may share one list.
void TMVListInfos::RemoveImageList(const TCustomImageList* ImageList) {
  for (int32_t I = 0; I < Count(); ++I) {
    TMVListLevelCollection& Levels = GetItem(I)->Levels();
    for (int32_t J = 0; J < Levels.Count(); ++J)
      if (Levels.GetItem(J)->ImageList() == ImageList)
        Levels.GetItem(J)->SetImageList(nullptr);
  }
}
