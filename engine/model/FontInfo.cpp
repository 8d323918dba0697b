/*
 * Holds the character attributes of a text style and the collection that finds such styles by
 * index or by likeness. The same attributes pass through several hand-written lists: the stream
 * description, copying, comparing, scoring and the ini form, so a new attribute has to be added to
 * each list that should know it. TFontInfo extends the common class with a following style, a
 * Unicode flag and the set of modified properties, and its overrides call the base version and
 * then deal with their own fields. When style lists are merged, references are checked, compared
 * through a map and finally renumbered.
 */
#include "engine/model/FontInfo.h"

#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleMatching.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/Unicode.h"

// Sets bits 0 to 30, one for each of the 31 names in FontInfoPropertyNames. A further property
// needs a wider constant here, or FindStyleLike would not put it on its ignore list.
TMVFontInfoProperties AllFontInfoProperties() { return TMVFontInfoProperties::FromBits(0x7FFFFFFF); }

namespace {

// Font names compare without regard to case, so "Arial" and "ARIAL" count as the same font in the
// comparisons and in the score.
bool SameFontName(const std::string& A, const std::string& B) { return mvx::AnsiSameText(A, B); }

// Names of the flags as the stream writes set elements.
const std::vector<std::string> FontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// Here and in the next two lists only names are handed to the registration, so the position of a
// name has to match the ordinal of its enum member. Inserting a name in the middle shifts the
// meaning of those after it.
const std::vector<std::string> ProtectNames = {
    "mvprStyleProtect", "mvprStyleSplitProtect", "mvprModifyProtect", "mvprDeleteProtect", "mvprConcateProtect",
    "mvprMVFInsertProtect", "mvprDoNotAutoSwitch", "mvprParaStartProtect", "mvprSticking", "mvprSticking2",
    "mvprSticking3", "mvprStickToTop", "mvprStickToBottom"};
const std::vector<std::string> UnderlineNames = {
    "mvutNormal", "mvutThick", "mvutDouble", "mvutDotted", "mvutThickDotted", "mvutDashed", "mvutThickDashed",
    "mvutLongDashed", "mvutThickLongDashed", "mvutDashDotted", "mvutThickDashDotted", "mvutDashDotDotted",
    "mvutThickDashDotDotted"};
const std::vector<std::string> FontInfoPropertyNames = {
    "mvfiFontName", "mvfiSize", "mvfiCharset", "mvfiUnicode", "mvfiBold", "mvfiItalic", "mvfiUnderline",
    "mvfiStrikeout", "mvfiOverline", "mvfiAllCaps", "mvfiSubSuperScriptType", "mvfiVShift", "mvfiColor",
    "mvfiBackColor", "mvfiJump", "mvfiHoverBackColor", "mvfiHoverColor", "mvfiHoverUnderline", "mvfiJumpCursor",
    "mvfiNextStyleNo", "mvfiProtection", "mvfiCharScale", "mvfiBaseStyleNo", "mvfiBiDiMode", "mvfiCharSpacing",
    "mvfiHTMLCode", "mvfiRTFCode", "mvfiUnderlineType", "mvfiUnderlineColor", "mvfiHoverUnderlineColor",
    "mvfiCustom"};

// Bits 0 to 9. The three options after mvprSticking2 in ProtectNames lie above the mask, so they
// belong to the component stream only and have no place in the ini value.
constexpr uint64_t LowProtectionBits = 0x3FF;  // mvprStyleProtect to mvprSticking2

// Makes one flag of Target agree with Source, switching it off as well as on, and leaves the other
// flags of Target alone. Copying the whole set instead would carry over flags the caller did not
// select.
template <class E>
void CopyFlag(TSet<E>& Target, const TSet<E>& Source, E Flag) {
  if (Source.Contains(Flag))
    Target.Include(Flag);
  else
    Target.Exclude(Flag);
}

void CopyStyleFlag(TFontStyles& Target, const TFontStyles& Source, TFontStyle Flag) {
  if (Source.Contains(Flag))
    Target.Include(Flag);
  else
    Target.Exclude(Flag);
}

}  // namespace

// --- TCustomMVFontInfo ------------------------------------------------------------------------
TCustomMVFontInfo::TCustomMVFontInfo() { SetStyleName("Font Style"); }

// The default values given here are the same ones SaveToINI and LoadFromINI use, for example size
// 10 and character scale 100. Keep the three places in step when a default changes.
const TTypeInfo& TCustomMVFontInfo::StaticType() {
  using T = TCustomMVFontInfo;
  return mvx::DefineType<T, TCustomMVInfo>("TCustomMVFontInfo", [](auto& B) {
    B.Charset("Charset", &T::Charset, &T::SetCharset, DEFAULT_CHARSET);
    B.String("FontName", &T::FontName, &T::SetFontName);
    B.Integer("Size", &T::Size, &T::SetSize, 10);
    // TFontStyles goes through its raw bits here, which is why this set has its own getter and
    // setter while the others name the member functions directly.
    B.Set("Style", FontStyleNames, [](const T& O) { return O.Style().Bits; },
          [](T& O, uint8_t V) {
            TFontStyles S;
            // Four names, four bits: anything above them in the byte is dropped, so 0x13 becomes
            // 0x03.
            S.Bits = uint8_t(V & 0x0F);
            O.SetStyle(S);
          }, 0);
    B.Integer("VShift", &T::VShift, &T::SetVShift, 0);
    B.Color("Color", &T::Color, &T::SetColor, clWindowText);
    B.Color("BackColor", &T::BackColor, &T::SetBackColor, clNone);
    B.Color("HoverBackColor", &T::HoverBackColor, &T::SetHoverBackColor, clNone);
    B.Color("HoverColor", &T::HoverColor, &T::SetHoverColor, clNone);
    B.Set("HoverEffects", {"mvheUnderline"}, &T::HoverEffects, &T::SetHoverEffects, 0);
    B.Set("StyleEx", {"mvfsOverline", "mvfsAllCaps"}, &T::StyleEx, &T::SetStyleEx, 0);
    B.Boolean("Jump", &T::Jump, &T::SetJump, false);
    B.Cursor("JumpCursor", &T::JumpCursor, &T::SetJumpCursor, crJump);
    B.Integer("CharScale", &T::CharScale, &T::SetCharScale, 100);
    B.Integer("CharSpacing", &T::CharSpacing, &T::SetCharSpacing, 0);
    B.Enumeration("BiDiMode", {"mvbdUnspecified", "mvbdLeftToRight", "mvbdRightToLeft"}, &T::BiDiMode,
                  &T::SetBiDiMode, mvbdUnspecified);
    B.Enumeration("SubSuperScriptType", {"mvsssNormal", "mvsssSubscript", "mvsssSuperScript"},
                  &T::SubSuperScriptType, &T::SetSubSuperScriptType, mvsssNormal);
    B.Set("Protection", ProtectNames, &T::Protection, &T::SetProtection, 0);
    B.Set("Options", {"mvteoHTMLCode", "mvteoRTFCode"}, &T::Options, &T::SetOptions, 0);
    B.Enumeration("UnderlineType", UnderlineNames, &T::UnderlineType, &T::SetUnderlineType, mvutNormal);
    B.Color("UnderlineColor", &T::UnderlineColor, &T::SetUnderlineColor, clNone);
    B.Color("HoverUnderlineColor", &T::HoverUnderlineColor, &T::SetHoverUnderlineColor, clNone);
  });
}

// The old property gets a reader but no writer, and its has-data flag is false, so it is
// understood on loading and not written again.
void TCustomMVFontInfo::DefineProperties(TFiler& Filer) {
  TCustomMVInfo::DefineProperties(Filer);
  // Streams of older versions carry "SingleSymbols": true meant protected text that the editor
  // does not switch away from.
  Filer.DefineProperty(
      "SingleSymbols",
      [this](TReader& Reader) {
        // Adds the two options to the set and keeps those already there. A stored false changes
        // nothing.
        if (Reader.ReadBoolean())
          FProtection += TMVProtectOptions{mvprStyleProtect, mvprDoNotAutoSwitch};
      },
      nullptr, false);
}

// Accepts three kinds of source. Another style gives all attributes, a TFont gives the five it
// has, and anything else, null included, is left to the base class.
void TCustomMVFontInfo::Assign(const TPersistent* Source) {
  if (const auto* F = dynamic_cast<const TCustomMVFontInfo*>(Source)) {
    FCharset = F->FCharset;
    FFontName = F->FFontName;
    FSize = F->FSize;
    FStyle = F->FStyle;
    FVShift = F->FVShift;
    FColor = F->FColor;
    FBackColor = F->FBackColor;
    FHoverBackColor = F->FHoverBackColor;
    FHoverColor = F->FHoverColor;
    FHoverEffects = F->FHoverEffects;
    FStyleEx = F->FStyleEx;
    FJump = F->FJump;
    FJumpCursor = F->FJumpCursor;
    FCharScale = F->FCharScale;
    FCharSpacing = F->FCharSpacing;
    FBiDiMode = F->FBiDiMode;
    FSubSuperScriptType = F->FSubSuperScriptType;
    FProtection = F->FProtection;
    FOptions = F->FOptions;
    FUnderlineType = F->FUnderlineType;
    FUnderlineColor = F->FUnderlineColor;
    FHoverUnderlineColor = F->FHoverUnderlineColor;
    TCustomMVInfo::Assign(Source);
    return;
  }
  // A plain font has no counterpart for the remaining attributes, so background colour, shift,
  // scaling, protection and the like keep their present values. The base class is not called on
  // this path.
  if (const auto* Font = dynamic_cast<const TFont*>(Source)) {
    FFontName = Font->Name();
    FSize = Font->Size();
    FColor = Font->Color();
    FStyle = Font->Style();
    FCharset = Font->Charset();
    return;
  }
  TCustomMVInfo::Assign(Source);
}

// The counterpart of the TFont branch in Assign, with the same five attributes. Overline,
// capitals, shift and the other extras do not reach the font.
void TCustomMVFontInfo::AssignTo(TPersistent& Dest) const {
  if (auto* Font = dynamic_cast<TFont*>(&Dest)) {
    Font->SetName(FFontName);
    Font->SetSize(FSize);
    Font->SetColor(FColor);
    Font->SetStyle(FStyle);
    Font->SetCharset(FCharset);
    return;
  }
  TCustomMVInfo::AssignTo(Dest);
}

// Copies just the properties named in Props. With only mvfiBold selected, a bold italic source
// turns an underlined style into a bold underlined one: italic is not taken over and the underline
// stays. The members mvfiUnicode, mvfiNextStyleNo, mvfiBaseStyleNo and mvfiCustom have no line
// here, so selecting them changes nothing.
void TCustomMVFontInfo::AssignSelected(const TCustomMVFontInfo& Source, const TMVFontInfoProperties& Props) {
  if (Props.Contains(mvfiFontName)) FFontName = Source.FFontName;
  if (Props.Contains(mvfiSize)) FSize = Source.FSize;
  if (Props.Contains(mvfiCharset)) FCharset = Source.FCharset;
  if (Props.Contains(mvfiBold)) CopyStyleFlag(FStyle, Source.FStyle, fsBold);
  if (Props.Contains(mvfiItalic)) CopyStyleFlag(FStyle, Source.FStyle, fsItalic);
  if (Props.Contains(mvfiUnderline)) CopyStyleFlag(FStyle, Source.FStyle, fsUnderline);
  if (Props.Contains(mvfiStrikeout)) CopyStyleFlag(FStyle, Source.FStyle, fsStrikeOut);
  if (Props.Contains(mvfiOverline)) CopyFlag(FStyleEx, Source.FStyleEx, mvfsOverline);
  if (Props.Contains(mvfiAllCaps)) CopyFlag(FStyleEx, Source.FStyleEx, mvfsAllCaps);
  if (Props.Contains(mvfiSubSuperScriptType)) FSubSuperScriptType = Source.FSubSuperScriptType;
  if (Props.Contains(mvfiVShift)) FVShift = Source.FVShift;
  if (Props.Contains(mvfiColor)) FColor = Source.FColor;
  if (Props.Contains(mvfiBackColor)) FBackColor = Source.FBackColor;
  if (Props.Contains(mvfiJump)) FJump = Source.FJump;
  if (Props.Contains(mvfiHoverBackColor)) FHoverBackColor = Source.FHoverBackColor;
  if (Props.Contains(mvfiHoverColor)) FHoverColor = Source.FHoverColor;
  if (Props.Contains(mvfiHoverUnderline)) CopyFlag(FHoverEffects, Source.FHoverEffects, mvheUnderline);
  if (Props.Contains(mvfiJumpCursor)) FJumpCursor = Source.FJumpCursor;
  // Protection has a single property bit and is replaced as a whole, while the two text options
  // further down have a bit each and are copied one by one.
  if (Props.Contains(mvfiProtection)) FProtection = Source.FProtection;
  if (Props.Contains(mvfiCharScale)) FCharScale = Source.FCharScale;
  if (Props.Contains(mvfiBiDiMode)) FBiDiMode = Source.FBiDiMode;
  if (Props.Contains(mvfiCharSpacing)) FCharSpacing = Source.FCharSpacing;
  if (Props.Contains(mvfiHTMLCode)) CopyFlag(FOptions, Source.FOptions, mvteoHTMLCode);
  if (Props.Contains(mvfiRTFCode)) CopyFlag(FOptions, Source.FOptions, mvteoRTFCode);
  if (Props.Contains(mvfiUnderlineType)) FUnderlineType = Source.FUnderlineType;
  if (Props.Contains(mvfiUnderlineColor)) FUnderlineColor = Source.FUnderlineColor;
  if (Props.Contains(mvfiHoverUnderlineColor)) FHoverUnderlineColor = Source.FHoverUnderlineColor;
}

// Full equality of the character attributes. The style name and the base style number are not
// looked at, so two styles with different names can still be the same font.
bool TCustomMVFontInfo::SameFontAs(const TCustomMVFontInfo& V) const {
  if (FSize != V.FSize || FCharset != V.FCharset || !(FStyle == V.FStyle) || !(FStyleEx == V.FStyleEx) ||
      !SameFontName(FFontName, V.FFontName) || FVShift != V.FVShift || FColor != V.FColor ||
      FBackColor != V.FBackColor || FJump != V.FJump)
    return false;
  // FJump is equal on both sides by now, so testing one is enough. Hover attributes and the cursor
  // matter only for links: two styles that are not links and differ only in FHoverColor count as
  // the same.
  if (FJump && (FHoverColor != V.FHoverColor || !(FHoverEffects == V.FHoverEffects) ||
                FHoverBackColor != V.FHoverBackColor || FHoverUnderlineColor != V.FHoverUnderlineColor ||
                FJumpCursor != V.FJumpCursor))
    return false;
  return FProtection == V.FProtection && FOptions == V.FOptions && FCharScale == V.FCharScale &&
         FCharSpacing == V.FCharSpacing && FBiDiMode == V.FBiDiMode &&
         FSubSuperScriptType == V.FSubSuperScriptType && FUnderlineType == V.FUnderlineType &&
         FUnderlineColor == V.FUnderlineColor;
}

// The two flags for references and identity have no effect at this level; TFontInfo applies the
// first to its following style. A value of another class is never the same.
bool TCustomMVFontInfo::SameAs(const TCustomMVInfo& Value, bool, bool) const {
  const auto* V = dynamic_cast<const TCustomMVFontInfo*>(&Value);
  return V && SameFontAs(*V);
}

// Equality with exceptions: a property in Ignore may differ, one outside it must match. Unlike
// SameFontAs it works flag by flag, so bold can be ignored while italic still counts.
bool TCustomMVFontInfo::SameAsExcept(const TCustomMVInfo& Value, const TMVFontInfoProperties& Ignore) const {
  const auto* P = dynamic_cast<const TCustomMVFontInfo*>(&Value);
  if (!P)
    return false;
  const TCustomMVFontInfo& V = *P;
  auto Compared = [&](TMVFontInfoProperty Member) { return !Ignore.Contains(Member); };
  auto SameStyle = [&](TFontStyle Flag) { return FStyle.Contains(Flag) == V.FStyle.Contains(Flag); };
  auto SameEx = [&](TMVFontStyle Flag) { return FStyleEx.Contains(Flag) == V.FStyleEx.Contains(Flag); };
  if (Compared(mvfiSize) && FSize != V.FSize) return false;
  if (Compared(mvfiCharset) && FCharset != V.FCharset) return false;
  if (Compared(mvfiBold) && !SameStyle(fsBold)) return false;
  if (Compared(mvfiItalic) && !SameStyle(fsItalic)) return false;
  if (Compared(mvfiUnderline) && !SameStyle(fsUnderline)) return false;
  if (Compared(mvfiStrikeout) && !SameStyle(fsStrikeOut)) return false;
  if (Compared(mvfiOverline) && !SameEx(mvfsOverline)) return false;
  if (Compared(mvfiAllCaps) && !SameEx(mvfsAllCaps)) return false;
  if (Compared(mvfiFontName) && !SameFontName(FFontName, V.FFontName)) return false;
  if (Compared(mvfiVShift) && FVShift != V.FVShift) return false;
  if (Compared(mvfiColor) && FColor != V.FColor) return false;
  if (Compared(mvfiBackColor) && FBackColor != V.FBackColor) return false;
  if (Compared(mvfiJump) && FJump != V.FJump) return false;
  // When mvfiJump is ignored the two styles may disagree about being links, and the flag of this
  // style then decides whether the hover group is compared. Which style is asked and which is
  // passed in can therefore change the answer.
  if (FJump) {
    if (Compared(mvfiHoverColor) && FHoverColor != V.FHoverColor) return false;
    if (Compared(mvfiHoverBackColor) && FHoverBackColor != V.FHoverBackColor) return false;
    if (Compared(mvfiHoverUnderline) &&
        FHoverEffects.Contains(mvheUnderline) != V.FHoverEffects.Contains(mvheUnderline))
      return false;
    if (Compared(mvfiJumpCursor) && FJumpCursor != V.FJumpCursor) return false;
  }
  if (Compared(mvfiProtection) && !(FProtection == V.FProtection)) return false;
  if (Compared(mvfiRTFCode) && FOptions.Contains(mvteoRTFCode) != V.FOptions.Contains(mvteoRTFCode)) return false;
  if (Compared(mvfiHTMLCode) && FOptions.Contains(mvteoHTMLCode) != V.FOptions.Contains(mvteoHTMLCode))
    return false;
  if (Compared(mvfiCharScale) && FCharScale != V.FCharScale) return false;
  if (Compared(mvfiCharSpacing) && FCharSpacing != V.FCharSpacing) return false;
  if (Compared(mvfiBiDiMode) && FBiDiMode != V.FBiDiMode) return false;
  if (Compared(mvfiSubSuperScriptType) && FSubSuperScriptType != V.FSubSuperScriptType) return false;
  if (Compared(mvfiUnderlineType) && FUnderlineType != V.FUnderlineType) return false;
  if (Compared(mvfiUnderlineColor) && FUnderlineColor != V.FUnderlineColor) return false;
  if (Compared(mvfiHoverUnderlineColor) && FHoverUnderlineColor != V.FHoverUnderlineColor) return false;
  // The base style number takes part here, though not in SameFontAs. Put mvfiBaseStyleNo in Ignore
  // to compare the looks alone.
  if (Compared(mvfiBaseStyleNo) && BaseStyleNo() != V.BaseStyleNo()) return false;
  return true;
}

// Scores how well an existing style can stand in for this one; a higher score is a closer match,
// and a value of another class scores 0. The constants only have meaning relative to each other,
// so changing one shifts its balance against all the rest.
int32_t TCustomMVFontInfo::Similarity(const TCustomMVInfo& Value) const {
  const auto* P = dynamic_cast<const TCustomMVFontInfo*>(&Value);
  if (!P)
    return 0;
  const TCustomMVFontInfo& E = *P;  // the existing style; this one is the incoming style
  int32_t Score = GetIntMatchWeight(E.FSize, FSize, 10000) + GetIntMatchWeight(E.FVShift, FVShift, 1000) +
                  GetIntMatchWeight(E.FCharScale, FCharScale, 300) +
                  GetIntMatchWeight(E.FCharSpacing, FCharSpacing, 1000) +
                  GetColorMatchWeight(E.FColor, FColor, 3333, 3000) +
                  GetColorMatchWeight(E.FBackColor, FBackColor, 10000, 50000);
  if (E.FBiDiMode == FBiDiMode) Score += 10000;
  if (E.FSubSuperScriptType == FSubSuperScriptType) Score += 50000;
  if (SameFontName(E.FFontName, FFontName)) Score += 10000;
  for (TFontStyle Flag : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (E.FStyle.Contains(Flag) == FStyle.Contains(Flag)) Score += 50000;
  for (TMVFontStyle Flag : {mvfsOverline, mvfsAllCaps})
    if (E.FStyleEx.Contains(Flag) == FStyleEx.Contains(Flag)) Score += 50000;
  const bool PlainE = E.FStyle.Empty() && E.FStyleEx.Empty();
  const bool PlainS = FStyle.Empty() && FStyleEx.Empty();
  // Rewards two styles that are both plain or both decorated. Bold against italic matches four of
  // the six flags and gets this bonus, 250000 in all; bold against plain matches five flags
  // without the bonus, also 250000.
  if (PlainE == PlainS) Score += 50000;
  // Hover attributes count only when both styles are links, and the two colour weights are halved
  // so that they weigh less than the visible colours above.
  if (E.FJump && FJump) {
    if (E.FHoverEffects.Contains(mvheUnderline) == FHoverEffects.Contains(mvheUnderline)) Score += 10000;
    if (E.FJumpCursor == FJumpCursor) Score += 5000;
    Score += GetColorMatchWeight(E.FHoverColor, FHoverColor, 3333, 3000) / 2;
    Score += GetColorMatchWeight(E.FHoverBackColor, FHoverBackColor, 10000, 50000) / 2;
  }
  // Different protection costs twice what one matching style flag earns, since it changes what the
  // user may do with the text and not only how it looks.
  if (!(E.FProtection == FProtection)) Score -= 100000;
  if (E.FOptions.Contains(mvteoHTMLCode) == FOptions.Contains(mvteoHTMLCode)) Score += 50000;
  if (E.FOptions.Contains(mvteoRTFCode) == FOptions.Contains(mvteoRTFCode)) Score += 50000;
  // The same character set earns the full weight. If just one side has DEFAULT_CHARSET the pair
  // gets a quarter of it, and two different specific sets get nothing.
  if (E.FCharset == FCharset)
    Score += 50000;
  else if (E.FCharset == DEFAULT_CHARSET || FCharset == DEFAULT_CHARSET)
    Score += 12500;
  return Score;
}

// Values equal to their default are left out, so a missing key means the default and LoadFromINI
// must use the same defaults. Enumerations are stored by ordinal, which means their members cannot
// be reordered without changing the meaning of saved files.
void TCustomMVFontInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  SaveBaseToINI(Ini, Section, KeyPattern);
  Ini.WriteString(Section, Key("Name"), FFontName);
  // Written for false too. LoadFromINI takes a missing Jump key as a sign to use the defaults of
  // its caller, so leaving out "No" could turn an ordinary style into a link.
  Ini.WriteString(Section, Key("Jump"), FJump ? "Yes" : "No");
  WriteIniIntIfChanged(Ini, Section, Key("Size"), FSize, 10);
  WriteIniIntIfChanged(Ini, Section, Key("Color"), FColor, clWindowText);
  WriteIniIntIfChanged(Ini, Section, Key("BackColor"), FBackColor, clNone);
  WriteIniIntIfChanged(Ini, Section, Key("HoverBackColor"), FHoverBackColor, clNone);
  WriteIniIntIfChanged(Ini, Section, Key("HoverColor"), FHoverColor, clNone);
  WriteIniBoolIfChanged(Ini, Section, Key("HoverUnderline"), FHoverEffects.Contains(mvheUnderline), false);
  WriteIniIntIfChanged(Ini, Section, Key("JumpCursor"), FJumpCursor, crJump);
  WriteIniIntIfChanged(Ini, Section, Key("Charset"), FCharset, DEFAULT_CHARSET);
  WriteIniIntIfChanged(Ini, Section, Key("CharScale"), FCharScale, 100);
  WriteIniIntIfChanged(Ini, Section, Key("CharSpacing"), FCharSpacing, 0);
  WriteIniIntIfChanged(Ini, Section, Key("BiDiMode"), int32_t(FBiDiMode), 0);
  WriteIniBoolIfChanged(Ini, Section, Key("Bold"), FStyle.Contains(fsBold), false);
  WriteIniBoolIfChanged(Ini, Section, Key("Underline"), FStyle.Contains(fsUnderline), false);
  WriteIniBoolIfChanged(Ini, Section, Key("StrikeOut"), FStyle.Contains(fsStrikeOut), false);
  WriteIniBoolIfChanged(Ini, Section, Key("Italic"), FStyle.Contains(fsItalic), false);
  WriteIniBoolIfChanged(Ini, Section, Key("Overline"), FStyleEx.Contains(mvfsOverline), false);
  WriteIniBoolIfChanged(Ini, Section, Key("Caps"), FStyleEx.Contains(mvfsAllCaps), false);
  WriteIniIntIfChanged(Ini, Section, Key("Protection"), int32_t(FProtection.ToBits() & LowProtectionBits), 0);
  WriteIniBoolIfChanged(Ini, Section, Key("RTFCode"), FOptions.Contains(mvteoRTFCode), false);
  WriteIniBoolIfChanged(Ini, Section, Key("HTMLCode"), FOptions.Contains(mvteoHTMLCode), false);
  WriteIniIntIfChanged(Ini, Section, Key("VShift"), FVShift, 0);
  WriteIniIntIfChanged(Ini, Section, Key("Script"), int32_t(FSubSuperScriptType), 0);
  WriteIniIntIfChanged(Ini, Section, Key("UnderlineType"), int32_t(FUnderlineType), 0);
  WriteIniIntIfChanged(Ini, Section, Key("UnderlineColor"), FUnderlineColor, clNone);
  WriteIniIntIfChanged(Ini, Section, Key("HoverUnderlineColor"), FHoverUnderlineColor, clNone);
}

namespace {
template <class E>
E EnumFromIni(int32_t Value, E Last) {
  // A number outside the enum falls back to its first member. For the underline type, whose last
  // ordinal is 12, the value 12 is kept while 13 and -1 give mvutNormal. This relies on an enum
  // that starts at 0 and has no gaps.
  return Value >= 0 && Value <= int32_t(Last) ? E(Value) : E(0);
}
}  // namespace

// Replaces the attributes of this class completely, whatever the style held before, since each
// missing key yields a default.
void TCustomMVFontInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section,
                                    std::string_view KeyPattern, bool DefJump, TCursor DefJumpCursor) {
  auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  auto Bool = [&](std::string_view Name) { return ReadIniBool(Ini, Section, Key(Name), false); };
  LoadBaseFromINI(Ini, Section, KeyPattern, "Font Style");
  FFontName = Ini.ReadString(Section, Key("Name"), "Arial");
  // The link flag and its cursor are decided together. Without a Jump key both come from the
  // caller, and a JumpCursor key in the section is then not read.
  if (Ini.ValueExists(Section, Key("Jump"))) {
    FJump = ReadIniBool(Ini, Section, Key("Jump"), false);
    FJumpCursor = TCursor(Ini.ReadInteger(Section, Key("JumpCursor"), crJump));
  } else {
    FJump = DefJump;
    FJumpCursor = DefJumpCursor;
  }
  FSize = Ini.ReadInteger(Section, Key("Size"), 10);
  FColor = Ini.ReadInteger(Section, Key("Color"), clWindowText);
  FBackColor = Ini.ReadInteger(Section, Key("BackColor"), clNone);
  FHoverBackColor = Ini.ReadInteger(Section, Key("HoverBackColor"), clNone);
  FHoverColor = Ini.ReadInteger(Section, Key("HoverColor"), clNone);
  // The sets are emptied first because the lines below only include flags. Without this, a style
  // that was bold before loading would stay bold when the section has no Bold key.
  FStyle = TFontStyles();
  FStyleEx = TMVFontStyles();
  FHoverEffects = TMVHoverEffects();
  FOptions = TMVTextOptions();
  if (Bool("HoverUnderline")) FHoverEffects.Include(mvheUnderline);
  FCharset = uint8_t(Ini.ReadInteger(Section, Key("Charset"), DEFAULT_CHARSET));
  FCharScale = Ini.ReadInteger(Section, Key("CharScale"), 100);
  FCharSpacing = Ini.ReadInteger(Section, Key("CharSpacing"), 0);
  FBiDiMode = EnumFromIni(Ini.ReadInteger(Section, Key("BiDiMode"), 0), mvbdRightToLeft);
  if (Bool("Bold")) FStyle.Include(fsBold);
  if (Bool("Underline")) FStyle.Include(fsUnderline);
  if (Bool("StrikeOut")) FStyle.Include(fsStrikeOut);
  if (Bool("Italic")) FStyle.Include(fsItalic);
  if (Bool("Overline")) FStyleEx.Include(mvfsOverline);
  if (Bool("Caps")) FStyleEx.Include(mvfsAllCaps);
  // Assigned as a whole, so it needs no clearing above. A negative number is taken by its 32-bit
  // pattern before masking: -1 ends up as 0x3FF, all ten low options.
  FProtection = TMVProtectOptions::FromBits(uint64_t(uint32_t(Ini.ReadInteger(Section, Key("Protection"), 0))) &
                                            LowProtectionBits);
  if (Bool("RTFCode")) FOptions.Include(mvteoRTFCode);
  if (Bool("HTMLCode")) FOptions.Include(mvteoHTMLCode);
  FVShift = Ini.ReadInteger(Section, Key("VShift"), 0);
  FSubSuperScriptType = EnumFromIni(Ini.ReadInteger(Section, Key("Script"), 0), mvsssSuperScript);
  FUnderlineType = EnumFromIni(Ini.ReadInteger(Section, Key("UnderlineType"), 0), mvutThickDashDotDotted);
  FUnderlineColor = Ini.ReadInteger(Section, Key("UnderlineColor"), clNone);
  FHoverUnderlineColor = Ini.ReadInteger(Section, Key("HoverUnderlineColor"), clNone);
  // The ini form of the old stream property handled in DefineProperties. It has to come after the
  // assignment of FProtection, which would otherwise wipe out the two added options.
  if (Bool("SingleSymbols"))
    FProtection += TMVProtectOptions{mvprStyleProtect, mvprDoNotAutoSwitch};
}

// --- TFontInfo --------------------------------------------------------------------------------
const TTypeInfo& TFontInfo::StaticType() {
  return mvx::DefineType<TFontInfo, TCustomMVFontInfo>("TFontInfo", [](auto& B) {
    // The default -1 refers to no style; the merge methods below leave negative numbers as they
    // are.
    B.Integer("NextStyleNo", &TFontInfo::NextStyleNo, &TFontInfo::SetNextStyleNo, -1);
    B.Boolean("Unicode", &TFontInfo::Unicode, &TFontInfo::SetUnicode, false);
    B.Set("ModifiedProperties", FontInfoPropertyNames, &TFontInfo::ModifiedProperties,
          &TFontInfo::SetModifiedProperties, 0);
  });
}

// The own fields are copied only from another TFontInfo. With a TFont or a style of the common
// class they keep their values, and the base class still takes over what it can.
void TFontInfo::Assign(const TPersistent* Source) {
  if (const auto* F = dynamic_cast<const TFontInfo*>(Source)) {
    FNextStyleNo = F->FNextStyleNo;
    FUnicode = F->FUnicode;
    FModifiedProperties = F->FModifiedProperties;
  }
  TCustomMVFontInfo::Assign(Source);
}

bool TFontInfo::SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const {
  if (!TCustomMVFontInfo::SameAs(Value, IgnoreReferences, IgnoreIdentity))
    return false;
  const auto* F = dynamic_cast<const TFontInfo*>(&Value);
  // A style of the common class has no fields of this one, so the attributes already compared
  // decide.
  if (!F)
    return true;
  // The following style is an index into a style list, so IgnoreReferences lets callers leave it
  // out when the two styles come from different lists.
  return FUnicode == F->FUnicode && FModifiedProperties == F->FModifiedProperties &&
         StyleTemplateId() == F->StyleTemplateId() && (IgnoreReferences || FNextStyleNo == F->FNextStyleNo);
}

// Compares the styles without references first and then judges the following style through
// Mapping, because equal numbers in two lists need not mean the same style.
bool TFontInfo::SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const {
  if (!SameAs(Value, true, false))
    return false;
  auto* S = dynamic_cast<TFontInfo*>(&Value);
  return !S || SameNextStyleForMerge(S->FNextStyleNo, FNextStyleNo, Mapping);
}

bool TFontInfo::SameAsExcept(const TCustomMVInfo& Value, const TMVFontInfoProperties& IgnoreList) const {
  if (!TCustomMVFontInfo::SameAsExcept(Value, IgnoreList))
    return false;
  const auto* F = dynamic_cast<const TFontInfo*>(&Value);
  if (!F)
    return true;
  if (!IgnoreList.Contains(mvfiUnicode) && FUnicode != F->FUnicode) return false;
  if (!IgnoreList.Contains(mvfiNextStyleNo) && FNextStyleNo != F->FNextStyleNo) return false;
  // These two are compared whatever IgnoreList holds, as no exception is looked up for them. A
  // search with a narrow mask therefore still finds only styles with the same template and the
  // same modified properties.
  return StyleTemplateId() == F->StyleTemplateId() && FModifiedProperties == F->FModifiedProperties;
}

void TFontInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  TCustomMVFontInfo::SaveToINI(Ini, Section, KeyPattern);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "NextStyleNo"), FNextStyleNo, -1);
  WriteIniBoolIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Unicode"), FUnicode, false);
}

void TFontInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern,
                            bool DefJump, TCursor DefJumpCursor) {
  TCustomMVFontInfo::LoadFromINI(Ini, Section, KeyPattern, DefJump, DefJumpCursor);
  FNextStyleNo = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "NextStyleNo"), -1);
  FUnicode = ReadIniBool(Ini, Section, mvx::IniKey(KeyPattern, "Unicode"), false);
}

// Limits which candidates a merge pass may consider. Pass 0 wants both the link flag and the
// Unicode flag to agree, pass 1 only the link flag, pass 2 only the Unicode flag, and any other
// number admits every TFontInfo. A Unicode link offered for a link without Unicode fails pass 0
// and is accepted in pass 1.
bool TFontInfo::InMergePass(const TCustomMVInfo& Candidate, int32_t Pass) const {
  const auto* C = dynamic_cast<const TFontInfo*>(&Candidate);
  if (!C)
    return false;
  switch (Pass) {
    case 0: return C->Jump() == Jump() && C->FUnicode == FUnicode;
    case 1: return C->Jump() == Jump();
    case 2: return C->FUnicode == FUnicode;
    default: return true;
  }
}

void TFontInfo::CheckMergeReferences(int32_t SourceCount, const TMVIntegerList* TextStyleMap) const {
  TCustomMVInfo::CheckMergeReferences(SourceCount, TextStyleMap);
  // Only the upper end is tested, as a negative number is no reference. With SourceCount 5, the
  // number 4 passes and 5 throws.
  if (FNextStyleNo >= SourceCount)
    throw EListError("List index out of bounds (" + std::to_string(FNextStyleNo) + ")");
}

void TFontInfo::TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList* TextStyleMap) {
  TCustomMVInfo::TranslateMergeReferences(Map, TextStyleMap);
  // Map is indexed by the old style number and holds the new one. The upper bound is not tested
  // here but in CheckMergeReferences. Translating twice would map an already new number again, so
  // this must run once per merged style.
  if (FNextStyleNo >= 0)
    FNextStyleNo = Map.GetItem(FNextStyleNo);
}

// --- TFontInfos -------------------------------------------------------------------------------
TFontInfos::TFontInfos(TItemFactory ItemFactory, TPersistent* Owner)
    : TCustomMVInfos(std::move(ItemFactory), Owner) {}

TFontInfos::~TFontInfos() = default;

TFontInfo* TFontInfos::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    return GetInvalidItem();
  return static_cast<TFontInfo*>(TCollection::Items(Index));
}

TFontInfo* TFontInfos::GetInvalidItem() const {
  if (FInvalidItem)
    return FInvalidItem.get();
  TFontInfo* Style = MakeInvalidItem(FInvalidItem, OwnerSheet().GetTextStyleClass());
  // Text in a style the sheet does not have shows white on red.
  Style->SetColor(clWhite);
  Style->SetBackColor(clRed);
  return Style;
}

// Looks for a style that agrees with Style in the properties of Mask. BaseStyle is tried first, so
// text keeps its style where that already fits; after it the lowest matching index wins, and -1
// means there is none.
int32_t TFontInfos::FindStyleLike(int32_t BaseStyle, const TFontInfo& Style, const TMVFontInfoProperties& Mask) const {
  // SameAsExcept wants the properties to skip, so the mask is turned round: a Mask of mvfiBold
  // alone ignores the other 30.
  const TMVFontInfoProperties IgnoreList = AllFontInfoProperties() - Mask;
  if (Style.SameAsExcept(*Items(BaseStyle), IgnoreList))
    return BaseStyle;
  for (int32_t I = 0; I < Count(); ++I)
    if (I != BaseStyle && Style.SameAsExcept(*Items(I), IgnoreList))
      return I;
  return -1;
}

// Finds the style that can replace BaseStyle for text in Charset without Unicode: BaseStyle itself
// if it qualifies, otherwise the first one alike in everything else, or -1.
int32_t TFontInfos::FindStyleWithCharset(int32_t BaseStyle, uint8_t Charset) const {
  const TFontInfo& Base = *Items(BaseStyle);
  if (Base.Charset() == Charset && !Base.Unicode())
    return BaseStyle;
  for (int32_t I = 0; I < Count(); ++I) {
    const TFontInfo& Candidate = *Items(I);
    // Character set and Unicode flag are tested directly against the wanted values and therefore
    // ignored in the comparison with Base, which differs in at least one of them. The following
    // style is not ignored and has to match too.
    if (I != BaseStyle && Candidate.Charset() == Charset && !Candidate.Unicode() &&
        Base.SameAsExcept(Candidate, TMVFontInfoProperties{mvfiCharset, mvfiUnicode}))
      return I;
  }
  return -1;
}
