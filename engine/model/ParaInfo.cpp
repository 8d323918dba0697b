/*
 * Holds the paragraph style: its properties, their published type description, comparison,
 * similarity scoring, INI storage and the list that finds styles. TCustomMVParaInfo carries the
 * formatting, while TParaInfo adds references to other styles and the sets of modified properties;
 * its overrides run the base version and then treat their own fields. Property sets steer partial
 * copying and comparing, with one member for each separately selectable property. For a merge of
 * style sheets, references are checked by one method and rewritten by another, so the check has to
 * come first. Lookups in the list return a red-framed substitute for an index outside it.
 */
#include "engine/model/ParaInfo.h"

#include <vector>

#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleMatching.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"

namespace {

// The members are split so that each part fits its published type: 27 bits in a uint32_t and 8
// bits in a uint8_t. Member 35, mvpiCustom, is in neither part.
constexpr uint64_t Properties1Bits = (uint64_t(1) << 27) - 1;           // members 0 to 26
constexpr uint64_t Properties2Bits = ((uint64_t(1) << 35) - 1) & ~Properties1Bits;  // 27 to 34

// The position of a name is the number of its member, because Names cuts this list by member
// number. A new member must be entered at its own place here, and the bit ranges above must
// follow.
const std::vector<std::string> ParaPropertyNames = {
    "mvpiFirstIndent", "mvpiLeftIndent", "mvpiRightIndent", "mvpiSpaceBefore", "mvpiSpaceAfter",
    "mvpiAlignment", "mvpiNextParaNo", "mvpiDefStyleNo", "mvpiLineSpacing", "mvpiLineSpacingType",
    "mvpiBackground_Color", "mvpiBackground_BO_Left", "mvpiBackground_BO_Top", "mvpiBackground_BO_Right",
    "mvpiBackground_BO_Bottom", "mvpiBorder_Color", "mvpiBorder_Style", "mvpiBorder_Width",
    "mvpiBorder_InternalWidth", "mvpiBorder_BO_Left", "mvpiBorder_BO_Top", "mvpiBorder_BO_Right",
    "mvpiBorder_BO_Bottom", "mvpiBorder_Vis_Left", "mvpiBorder_Vis_Top", "mvpiBorder_Vis_Right",
    "mvpiBorder_Vis_Bottom", "mvpiNoWrap", "mvpiReadOnly", "mvpiStyleProtect", "mvpiDoNotWantReturns",
    "mvpiKeepLinesTogether", "mvpiKeepWithNext", "mvpiTabs", "mvpiBiDiMode", "mvpiCustom"};

// To is exclusive: Names(27, 35) gives the eight names from mvpiNoWrap to mvpiBiDiMode and leaves
// out mvpiCustom.
std::vector<std::string> Names(size_t From, size_t To) {
  return std::vector<std::string>(ParaPropertyNames.begin() + long(From), ParaPropertyNames.begin() + long(To));
}

// The six options that have a member of their own: option i is member 27 + i.
constexpr TMVParaOption MemberOptions[] = {mvpaoNoWrap, mvpaoReadOnly, mvpaoStyleProtect, mvpaoDoNotWantReturns,
                                           mvpaoKeepLinesTogether, mvpaoKeepWithNext};
// Runs parallel to MemberOptions, so entry i of both tables means the same option.
// mvpaoWidowOrphanControl is in neither table, so the loops over them pass it by.
constexpr const char* OptionKeys[] = {"NoWrap", "ReadOnly", "StyleProtect", "DoNotWantReturns",
                                      "KeepLinesTogether", "KeepWithNext"};

// Relies on the six members standing in the order of MemberOptions: index 2, mvpaoStyleProtect,
// gives 27 + 2 = 29, mvpiStyleProtect.
TMVParaInfoProperty OptionMember(size_t I) { return TMVParaInfoProperty(int(mvpiNoWrap) + int(I)); }

}  // namespace

// Sets bits 0 to 35, which includes mvpiCustom. A further member needs a higher shift here, or
// FindStyleLike would not ignore it when its mask leaves it out.
TMVParaInfoProperties AllParaInfoProperties() { return TMVParaInfoProperties::FromBits((uint64_t(1) << 36) - 1); }

// --- TCustomMVParaInfo ------------------------------------------------------------------------
TCustomMVParaInfo::TCustomMVParaInfo() { SetStyleName("Paragraph Style"); }

const TTypeInfo& TCustomMVParaInfo::StaticType() {
  using T = TCustomMVParaInfo;
  // The last argument of the number, enumeration and set entries is the default. These defaults
  // agree with the ones SaveToINI and LoadFromINI use, so a change belongs in all three places.
  return mvx::DefineType<T, TCustomMVInfo>("TCustomMVParaInfo", [](auto& B) {
    B.Integer("FirstIndent", &T::FirstIndent, &T::SetFirstIndent, 0);
    B.Integer("LeftIndent", &T::LeftIndent, &T::SetLeftIndent, 0);
    B.Integer("RightIndent", &T::RightIndent, &T::SetRightIndent, 0);
    B.Integer("SpaceBefore", &T::SpaceBefore, &T::SetSpaceBefore, 0);
    B.Integer("SpaceAfter", &T::SpaceAfter, &T::SetSpaceAfter, 0);
    B.Enumeration("Alignment", {"mvaLeft", "mvaRight", "mvaCenter", "mvaJustify"}, &T::Alignment, &T::SetAlignment,
                  mvaLeft);
    // Hands out the style's own border object, so edits through the property change this style in
    // place. The const_cast is needed because the getter receives a const object; Background and
    // Tabs work the same way.
    B.Object("Border", [](const T& O) { return const_cast<TMVBorder*>(&O.FBorder); });
    B.Object("Background", [](const T& O) { return const_cast<TMVBackgroundRect*>(&O.FBackground); });
    B.Integer("LineSpacing", &T::LineSpacing, &T::SetLineSpacing, 100);
    B.Enumeration("LineSpacingType", {"mvlsPercent", "mvlsSpaceBetween"}, &T::LineSpacingType,
                  &T::SetLineSpacingType, mvlsPercent);
    // The names stand in the order of the option bits, and this list has the widow and orphan
    // option that the member tables lack.
    B.Set("Options",
          {"mvpaoNoWrap", "mvpaoReadOnly", "mvpaoStyleProtect", "mvpaoDoNotWantReturns", "mvpaoKeepLinesTogether",
           "mvpaoKeepWithNext", "mvpaoWidowOrphanControl"},
          &T::Options, &T::SetOptions, 0);
    B.Enumeration("BiDiMode", {"mvbdUnspecified", "mvbdLeftToRight", "mvbdRightToLeft"}, &T::BiDiMode,
                  &T::SetBiDiMode, mvbdUnspecified);
    B.Collection("Tabs", [](const T& O) { return const_cast<TMVTabInfos*>(&O.FTabs); });
  });
}

// Copies the fields directly instead of through the setters. Border, background and tabs are
// objects of this style, so their contents are assigned. A source that is not a paragraph style
// goes to the base alone.
void TCustomMVParaInfo::Assign(const TPersistent* Source) {
  if (const auto* P = dynamic_cast<const TCustomMVParaInfo*>(Source)) {
    FFirstIndent = P->FFirstIndent;
    FLeftIndent = P->FLeftIndent;
    FRightIndent = P->FRightIndent;
    FAlignment = P->FAlignment;
    FSpaceBefore = P->FSpaceBefore;
    FSpaceAfter = P->FSpaceAfter;
    FLineSpacing = P->FLineSpacing;
    FLineSpacingType = P->FLineSpacingType;
    FBackground.Assign(&P->FBackground);
    FBorder.Assign(&P->FBorder);
    FTabs.Assign(&P->FTabs);
    FOptions = P->FOptions;
    FBiDiMode = P->FBiDiMode;
  }
  TCustomMVInfo::Assign(Source);
}

// The neutral value depends on the unit: 100 for percent, 0 for space between lines. So 150
// percent is extra, and so is a space of 100, while 100 percent is not.
bool TCustomMVParaInfo::HasExtraLineSpacing() const {
  return FLineSpacingType == mvlsPercent ? FLineSpacing != 100 : FLineSpacing > 0;
}

// Properties outside Props keep their present value. mvpiNextParaNo and mvpiDefStyleNo have no
// effect here, since their fields belong to TParaInfo.
void TCustomMVParaInfo::AssignSelected(const TCustomMVParaInfo& Source, const TMVParaInfoProperties& Props) {
  if (Props.Contains(mvpiFirstIndent)) FFirstIndent = Source.FFirstIndent;
  if (Props.Contains(mvpiLeftIndent)) FLeftIndent = Source.FLeftIndent;
  if (Props.Contains(mvpiRightIndent)) FRightIndent = Source.FRightIndent;
  if (Props.Contains(mvpiSpaceBefore)) FSpaceBefore = Source.FSpaceBefore;
  if (Props.Contains(mvpiSpaceAfter)) FSpaceAfter = Source.FSpaceAfter;
  if (Props.Contains(mvpiAlignment)) FAlignment = Source.FAlignment;
  if (Props.Contains(mvpiLineSpacing)) FLineSpacing = Source.FLineSpacing;
  if (Props.Contains(mvpiLineSpacingType)) FLineSpacingType = Source.FLineSpacingType;
  // Background and border get the full set and pick out their own members, such as single sides.
  FBackground.AssignSelected(Source.FBackground, Props);
  FBorder.AssignSelected(Source.FBorder, Props);
  for (size_t I = 0; I < std::size(MemberOptions); ++I) {
    if (!Props.Contains(OptionMember(I)))
      continue;
    // Works in both directions: an option that is off in the source must be switched off here too,
    // not just skipped.
    if (Source.FOptions.Contains(MemberOptions[I]))
      FOptions.Include(MemberOptions[I]);
    else
      FOptions.Exclude(MemberOptions[I]);
  }
  if (Props.Contains(mvpiTabs)) FTabs.Assign(&Source.FTabs);
  if (Props.Contains(mvpiBiDiMode)) FBiDiMode = Source.FBiDiMode;
}

// The two flags are unnamed because this level holds neither references nor identity;
// TParaInfo::SameAs uses the first. Options are compared as a whole set here, including the one
// without a member.
bool TCustomMVParaInfo::SameAs(const TCustomMVInfo& Value, bool, bool) const {
  const auto* P = dynamic_cast<const TCustomMVParaInfo*>(&Value);
  if (!P)
    return false;
  const TCustomMVParaInfo& V = *P;
  return FAlignment == V.FAlignment && FFirstIndent == V.FFirstIndent && FLeftIndent == V.FLeftIndent &&
         FRightIndent == V.FRightIndent && FSpaceBefore == V.FSpaceBefore && FSpaceAfter == V.FSpaceAfter &&
         FLineSpacing == V.FLineSpacing && FLineSpacingType == V.FLineSpacingType && FOptions == V.FOptions &&
         FBiDiMode == V.FBiDiMode && FBackground.IsEqual(V.FBackground) && FTabs.IsEqual(V.FTabs) &&
         FBorder.IsEqual(V.FBorder);
}

// Members in Ignore may differ; the others must match. Options are compared one at a time, so that
// ignoring mvpiNoWrap does not hide a difference in mvpiReadOnly.
bool TCustomMVParaInfo::SameAsExcept(const TCustomMVInfo& Value, const TMVParaInfoProperties& Ignore) const {
  const auto* P = dynamic_cast<const TCustomMVParaInfo*>(&Value);
  if (!P)
    return false;
  const TCustomMVParaInfo& V = *P;
  auto Compared = [&](TMVParaInfoProperty Member) { return !Ignore.Contains(Member); };
  if (Compared(mvpiAlignment) && FAlignment != V.FAlignment) return false;
  if (Compared(mvpiFirstIndent) && FFirstIndent != V.FFirstIndent) return false;
  if (Compared(mvpiLeftIndent) && FLeftIndent != V.FLeftIndent) return false;
  if (Compared(mvpiRightIndent) && FRightIndent != V.FRightIndent) return false;
  if (Compared(mvpiSpaceBefore) && FSpaceBefore != V.FSpaceBefore) return false;
  if (Compared(mvpiSpaceAfter) && FSpaceAfter != V.FSpaceAfter) return false;
  if (Compared(mvpiLineSpacing) && FLineSpacing != V.FLineSpacing) return false;
  if (Compared(mvpiLineSpacingType) && FLineSpacingType != V.FLineSpacingType) return false;
  for (size_t I = 0; I < std::size(MemberOptions); ++I)
    if (Compared(OptionMember(I)) && FOptions.Contains(MemberOptions[I]) != V.FOptions.Contains(MemberOptions[I]))
      return false;
  if (Compared(mvpiBiDiMode) && FBiDiMode != V.FBiDiMode) return false;
  if (Compared(mvpiTabs) && !FTabs.IsEqual(V.FTabs)) return false;
  return FBackground.IsEqualExcept(V.FBackground, Ignore) && FBorder.IsEqualExcept(V.FBorder, Ignore);
}

// A higher score means a closer match, and a value of another type scores 0. Matching alignment,
// direction and the six options add up to 173000, of which read-only alone gives 100000, so a
// style that differs in it falls far behind. Indents, spacing, background, tabs and border add
// their own weights.
int32_t TCustomMVParaInfo::Similarity(const TCustomMVInfo& Value) const {
  const auto* P = dynamic_cast<const TCustomMVParaInfo*>(&Value);
  if (!P)
    return 0;
  const TCustomMVParaInfo& V = *P;
  int32_t Score = GetIntMatchWeight(FFirstIndent, V.FFirstIndent, 1000) +
                  GetIntMatchWeight(FLeftIndent, V.FLeftIndent, 1000) +
                  GetIntMatchWeight(FRightIndent, V.FRightIndent, 1000) +
                  GetIntMatchWeight(FSpaceBefore, V.FSpaceBefore, 1000) +
                  GetIntMatchWeight(FSpaceAfter, V.FSpaceAfter, 1000) + FBackground.Similarity(V.FBackground) +
                  FTabs.Similarity(V.FTabs) + FBorder.Similarity(V.FBorder);
  auto SameOption = [&](TMVParaOption Option) { return FOptions.Contains(Option) == V.FOptions.Contains(Option); };
  if (FAlignment == V.FAlignment) Score += 50000;
  if (FBiDiMode == V.FBiDiMode) Score += 10000;
  if (SameOption(mvpaoNoWrap)) Score += 1000;
  if (SameOption(mvpaoReadOnly)) Score += 100000;
  if (SameOption(mvpaoStyleProtect)) Score += 1000;
  if (SameOption(mvpaoDoNotWantReturns)) Score += 10000;
  if (SameOption(mvpaoKeepLinesTogether)) Score += 500;
  if (SameOption(mvpaoKeepWithNext)) Score += 500;
  // Spacing values are weighed against each other just when they have the same unit, as 100
  // percent and a space of 100 are not comparable. With different units, the penalty applies if
  // one style has extra spacing and the other has none: 150 percent against a space of 0 loses
  // 20000, 100 percent against 0 loses nothing.
  if (FLineSpacingType == V.FLineSpacingType)
    Score += GetIntMatchWeight(FLineSpacing, V.FLineSpacing, 5000);
  else if (HasExtraLineSpacing() != V.HasExtraLineSpacing())
    Score -= 20000;
  return Score;
}

void TCustomMVParaInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  // Puts a property name into the caller's pattern, so that several styles can share one section
  // under different keys.
  auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  SaveBaseToINI(Ini, Section, KeyPattern);
  // The last argument is the default, and LoadFromINI must use the same one, because a missing key
  // is read back as that value.
  WriteIniIntIfChanged(Ini, Section, Key("SpaceBefore"), FSpaceBefore, 0);
  WriteIniIntIfChanged(Ini, Section, Key("SpaceAfter"), FSpaceAfter, 0);
  WriteIniIntIfChanged(Ini, Section, Key("LeftIndent"), FLeftIndent, 0);
  WriteIniIntIfChanged(Ini, Section, Key("RightIndent"), FRightIndent, 0);
  WriteIniIntIfChanged(Ini, Section, Key("FirstIndent"), FFirstIndent, 0);
  WriteIniIntIfChanged(Ini, Section, Key("LineSpacing"), FLineSpacing, 100);
  WriteIniIntIfChanged(Ini, Section, Key("LSType"), int32_t(FLineSpacingType), 0);
  WriteIniIntIfChanged(Ini, Section, Key("Alignment"), int32_t(FAlignment), 0);
  WriteIniIntIfChanged(Ini, Section, Key("BiDiMode"), int32_t(FBiDiMode), 0);
  for (size_t I = 0; I < std::size(MemberOptions); ++I)
    WriteIniBoolIfChanged(Ini, Section, Key(OptionKeys[I]), FOptions.Contains(MemberOptions[I]), false);
  // The inner %s survives the first formatting and becomes the pattern for the border's own keys:
  // a KeyPattern of "P%s" gives "PBorder%s".
  FBorder.SaveToINI(Ini, Section, Key("Border%s"));
  FBackground.SaveToINI(Ini, Section, Key("Background%s"));
  FTabs.SaveToINI(Ini, Section, Key("Tab%s"));
}

// Sets the formatting fields from the file or from the default, so a reused style object keeps
// none of its earlier values in them.
void TCustomMVParaInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  auto Key = [&](std::string_view Name) { return mvx::IniKey(KeyPattern, Name); };
  auto Int = [&](std::string_view Name, int32_t Default) { return Ini.ReadInteger(Section, Key(Name), Default); };
  LoadBaseFromINI(Ini, Section, KeyPattern, "Paragraph Style");
  FSpaceBefore = Int("SpaceBefore", 0);
  FSpaceAfter = Int("SpaceAfter", 0);
  FLeftIndent = Int("LeftIndent", 0);
  FRightIndent = Int("RightIndent", 0);
  FFirstIndent = Int("FirstIndent", 0);
  FLineSpacing = Int("LineSpacing", 100);
  // Any stored number other than 1 is read as percent, so an unknown value still gives a valid
  // type.
  FLineSpacingType = Int("LSType", 0) == 1 ? mvlsSpaceBetween : mvlsPercent;
  const int32_t Alignment = Int("Alignment", 0);
  // The range is checked before the cast, because a file can hold any integer: 2 becomes
  // mvaCenter, while 7 or -1 becomes mvaLeft. BiDiMode below is treated the same way.
  FAlignment = Alignment >= 0 && Alignment <= int32_t(mvaJustify) ? TMVAlignment(Alignment) : mvaLeft;
  const int32_t BiDi = Int("BiDiMode", 0);
  FBiDiMode = BiDi >= 0 && BiDi <= int32_t(mvbdRightToLeft) ? TMVBiDiMode(BiDi) : mvbdUnspecified;
  // Starts from an empty set, as the loop can switch options on but not off.
  FOptions = TMVParaOptions();
  for (size_t I = 0; I < std::size(MemberOptions); ++I)
    if (ReadIniBool(Ini, Section, Key(OptionKeys[I]), false))
      FOptions.Include(MemberOptions[I]);
  FBorder.LoadFromINI(Ini, Section, Key("Border%s"));
  FBackground.LoadFromINI(Ini, Section, Key("Background%s"));
  FTabs.LoadFromINI(Ini, Section, Key("Tab%s"));
}

// --- TParaInfo --------------------------------------------------------------------------------
const TTypeInfo& TParaInfo::StaticType() {
  using T = TParaInfo;
  return mvx::DefineType<T, TCustomMVParaInfo>("TParaInfo", [](auto& B) {
    // For both references -1 means none, and the code that checks and translates them relies on
    // negative values being no index.
    B.Integer("NextParaNo", &T::NextParaNo, &T::SetNextParaNo, -1);
    B.Integer("DefStyleNo", &T::DefStyleNo, &T::SetDefStyleNo, -1);
    // The set is published in two parts, members 0 to 26 here and 27 to 34 below, each written as
    // a plain bit mask.
    B.Set("ModifiedProperties1", Names(0, 27),
          [](const T& O) { return uint32_t(O.FModifiedProperties1.ToBits()); },
          [](T& O, uint32_t V) { O.SetModifiedProperties1(TMVParaInfoProperties::FromBits(V)); }, 0);
    // Bits move down by 27 to fit a byte: mvpiTabs, member 33, becomes bit 6, or 64. On the way
    // back V is widened to 64 bits before the shift, since the top member lands on bit 34, beyond
    // a 32-bit value.
    B.Set("ModifiedProperties2", Names(27, 35),
          [](const T& O) { return uint8_t(O.FModifiedProperties2.ToBits() >> 27); },
          [](T& O, uint8_t V) { O.SetModifiedProperties2(TMVParaInfoProperties::FromBits(uint64_t(V) << 27)); }, 0);
  });
}

// Members outside the first part are dropped without an error. With the matching mask in the
// second setter, the two fields cannot both hold the same member.
void TParaInfo::SetModifiedProperties1(TMVParaInfoProperties Value) {
  FModifiedProperties1 = TMVParaInfoProperties::FromBits(Value.ToBits() & Properties1Bits);
}

void TParaInfo::SetModifiedProperties2(TMVParaInfoProperties Value) {
  FModifiedProperties2 = TMVParaInfoProperties::FromBits(Value.ToBits() & Properties2Bits);
}

// A source that is a plain TCustomMVParaInfo leaves the references and the modified sets of this
// style unchanged, while the formatting is still taken over by the base.
void TParaInfo::Assign(const TPersistent* Source) {
  if (const auto* P = dynamic_cast<const TParaInfo*>(Source)) {
    FNextParaNo = P->FNextParaNo;
    FDefStyleNo = P->FDefStyleNo;
    FModifiedProperties1 = P->FModifiedProperties1;
    FModifiedProperties2 = P->FModifiedProperties2;
  }
  TCustomMVParaInfo::Assign(Source);
}

bool TParaInfo::SameAs(const TCustomMVInfo& Value, bool IgnoreReferences, bool IgnoreIdentity) const {
  if (!TCustomMVParaInfo::SameAs(Value, IgnoreReferences, IgnoreIdentity))
    return false;
  const auto* P = dynamic_cast<const TParaInfo*>(&Value);
  // A value without the fields of TParaInfo is judged by its formatting alone.
  if (!P)
    return true;
  return FModifiedProperties1 == P->FModifiedProperties1 && FModifiedProperties2 == P->FModifiedProperties2 &&
         StyleTemplateId() == P->StyleTemplateId() &&
         (IgnoreReferences || (FNextParaNo == P->FNextParaNo && FDefStyleNo == P->FDefStyleNo));
}

// Value comes from the other style sheet, so its style numbers count in that sheet's order. SameAs
// therefore ignores references, and the next style is compared separately with the help of
// Mapping. DefStyleNo takes no part in the decision.
bool TParaInfo::SameAsForMerge(TCustomMVInfo& Value, const TMVIntegerList& Mapping) const {
  if (!SameAs(Value, true, false))
    return false;
  auto* S = dynamic_cast<TParaInfo*>(&Value);
  return !S || SameNextStyleForMerge(S->FNextParaNo, FNextParaNo, Mapping);
}

bool TParaInfo::SameAsExcept(const TCustomMVInfo& Value, const TMVParaInfoProperties& IgnoreList) const {
  if (!TCustomMVParaInfo::SameAsExcept(Value, IgnoreList))
    return false;
  const auto* P = dynamic_cast<const TParaInfo*>(&Value);
  if (!P)
    return true;
  if (!IgnoreList.Contains(mvpiNextParaNo) && FNextParaNo != P->FNextParaNo) return false;
  if (!IgnoreList.Contains(mvpiDefStyleNo) && FDefStyleNo != P->FDefStyleNo) return false;
  // The template and the modified sets have no member of their own, so IgnoreList cannot excuse a
  // difference in them. The searches in TParaInfos therefore pass over a style that looks the same
  // but differs here.
  return StyleTemplateId() == P->StyleTemplateId() && FModifiedProperties1 == P->FModifiedProperties1 &&
         FModifiedProperties2 == P->FModifiedProperties2;
}

void TParaInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  TCustomMVParaInfo::SaveToINI(Ini, Section, KeyPattern);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "NextParaNo"), FNextParaNo, -1);
  // Uses -1 as the default, since 0 is a real style index and has to be written.
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "DefStyleNo"), FDefStyleNo, -1);
}

void TParaInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  TCustomMVParaInfo::LoadFromINI(Ini, Section, KeyPattern);
  FNextParaNo = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "NextParaNo"), -1);
  FDefStyleNo = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "DefStyleNo"), -1);
}

// Changes nothing, so it can run before TranslateMergeReferences and stop a merge with bad
// references. With a SourceCount of 5, a next style of 4 passes and 5 raises the error; negative
// values pass as no reference.
void TParaInfo::CheckMergeReferences(int32_t SourceCount, const TMVIntegerList* TextStyleMap) const {
  TCustomMVInfo::CheckMergeReferences(SourceCount, TextStyleMap);
  if (FNextParaNo >= SourceCount)
    throw EListError("List index out of bounds (" + std::to_string(FNextParaNo) + ")");
  // Without a text style map there is nothing to measure the index against, and the translation
  // leaves the field alone as well.
  if (TextStyleMap && FDefStyleNo >= TextStyleMap->Count())
    throw EListError("List index out of bounds (" + std::to_string(FDefStyleNo) + ")");
}

// Map gives the new number at the position of the old one: with the entries 0, 3, 7 a next style
// of 2 becomes 7. It must run once per merge, because a second run would take the new number for
// an old one.
void TParaInfo::TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList* TextStyleMap) {
  TCustomMVInfo::TranslateMergeReferences(Map, TextStyleMap);
  if (FNextParaNo >= 0)
    FNextParaNo = Map.GetItem(FNextParaNo);
  if (TextStyleMap && FDefStyleNo >= 0)
    FDefStyleNo = TextStyleMap->GetItem(FDefStyleNo);
}

// --- TParaInfos -------------------------------------------------------------------------------
TParaInfos::TParaInfos(TItemFactory ItemFactory, TPersistent* Owner)
    : TCustomMVInfos(std::move(ItemFactory), Owner) {}

TParaInfos::~TParaInfos() = default;

// Does not return null for a bad index, so callers can read the result directly. The substitute is
// shared by all bad indexes; changing it would show wherever one is used.
TParaInfo* TParaInfos::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    return GetInvalidItem();
  return static_cast<TParaInfo*>(TCollection::Items(Index));
}

// Built at the first bad index and kept, so later calls return the same object. Its class comes
// from the owning sheet, which lets a sheet with its own paragraph style class get a matching
// substitute.
TParaInfo* TParaInfos::GetInvalidItem() const {
  if (FInvalidItem)
    return FInvalidItem.get();
  TParaInfo* Style = MakeInvalidItem(FInvalidItem, OwnerSheet().GetParaStyleClass());
  // Paragraphs with a style the sheet does not have show a red frame.
  Style->SetSpaceBefore(1);
  // The small distances on all sides leave room for the frame set below.
  Style->SetSpaceAfter(1);
  Style->SetLeftIndent(1);
  Style->SetRightIndent(1);
  Style->Border().SetStyle(mvbSingle);
  Style->Border().SetWidth(2);
  Style->Border().SetColor(clRed);
  Style->Border().BorderOffsets().SetAll(1);
  return Style;
}

// Returns the base style itself if it already fits; otherwise the first style that equals it in
// all that SameAsExcept compares apart from alignment. The result -1 means that the caller has to
// add a style.
int32_t TParaInfos::FindStyleWithAlignment(int32_t BaseStyle, TMVAlignment Alignment) const {
  const TParaInfo& Base = *Items(BaseStyle);
  if (Base.Alignment() == Alignment)
    return BaseStyle;
  for (int32_t I = 0; I < Count(); ++I)
    if (I != BaseStyle && Items(I)->Alignment() == Alignment &&
        Base.SameAsExcept(*Items(I), TMVParaInfoProperties{mvpiAlignment}))
      return I;
  return -1;
}

// Mask names the properties that must match, while SameAsExcept wants those that may differ, hence
// the complement: a mask of alignment and tabs leaves 34 of the 36 members ignored.
int32_t TParaInfos::FindStyleLike(int32_t BaseStyle, const TParaInfo& Style, const TMVParaInfoProperties& Mask) const {
  const TMVParaInfoProperties IgnoreList = AllParaInfoProperties() - Mask;
  // The base style is tried before the list, so it wins over an equal style with a lower index;
  // the loop then skips it.
  if (Style.SameAsExcept(*Items(BaseStyle), IgnoreList))
    return BaseStyle;
  for (int32_t I = 0; I < Count(); ++I)
    if (I != BaseStyle && Style.SameAsExcept(*Items(I), IgnoreList))
      return I;
  return -1;
}
