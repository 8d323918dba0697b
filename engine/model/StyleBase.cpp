/*
 * Gives text, paragraph and list styles their shared base data, the merging of one style table
 * into another, and the helpers that turn settings and fonts into ini text and back. A merge
 * checks the incoming references, finds or appends a target for each incoming style while
 * recording it in an index map, and finally rewrites the references of the appended styles through
 * that map. Derived styles steer it through virtual comparison, scoring and translation hooks. Ini
 * writers leave out values equal to a default, so writer and reader must agree on that default.
 */
#include "engine/model/StyleBase.h"

#include <charconv>
#include <vector>

#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "platform/Color.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/StringList.h"
#include "platform/graphics/Font.h"

namespace {

// The integer list's own index error, as TMVIntegerList raises it for a bad index.
[[noreturn]] void RaiseListIndex(int32_t Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Only the upper bound is tested, because a negative reference means "none" and is valid. With a
// Count of 3, references -1 to 2 pass and 3 raises.
void CheckReference(int32_t Reference, int32_t Count) {
  if (Reference >= Count)
    RaiseListIndex(Reference);
}

}  // namespace

// --- TCustomMVInfo ----------------------------------------------------------------------------
const TTypeInfo& TCustomMVInfo::StaticType() {
  return mvx::DefineType<TCustomMVInfo, TCollectionItem>("TCustomMVInfo", [](auto& B) {
    B.Integer("BaseStyleNo", &TCustomMVInfo::BaseStyleNo, &TCustomMVInfo::SetBaseStyleNo, -1);
    B.String("StyleName", &TCustomMVInfo::StyleName, &TCustomMVInfo::SetStyleName);
    B.Boolean("Standard", &TCustomMVInfo::Standard, &TCustomMVInfo::SetStandard, true);
    B.Integer("StyleTemplateId", &TCustomMVInfo::StyleTemplateId, &TCustomMVInfo::SetStyleTemplateId, -1);
  });
}

// The position in the collection is not taken over, and Standard is, which is why a merge resets
// Standard on its copies afterwards. A null Source fails the cast too and goes to the platform's
// Assign.
void TCustomMVInfo::Assign(const TPersistent* Source) {
  if (const auto* Info = dynamic_cast<const TCustomMVInfo*>(Source)) {
    FBaseStyleNo = Info->FBaseStyleNo;
    FStyleName = Info->FStyleName;
    FStandard = Info->FStandard;
    FStyleTemplateId = Info->FStyleTemplateId;
    return;
  }
  TCollectionItem::Assign(Source);
}

bool TCustomMVInfo::SameAs(const TCustomMVInfo&, bool, bool) const { return false; }
bool TCustomMVInfo::SameAsForMerge(TCustomMVInfo&, const TMVIntegerList&) const { return false; }
int32_t TCustomMVInfo::Similarity(const TCustomMVInfo&) const { return 0; }
// MergeWith asks this only for passes below MergePassCount, so with the base count of 0 it is not
// consulted. A style that overrides just the count gets passes that admit every candidate.
bool TCustomMVInfo::InMergePass(const TCustomMVInfo&, int32_t) const { return true; }

void TCustomMVInfo::CheckMergeReferences(int32_t SourceCount, const TMVIntegerList*) const {
  CheckReference(FBaseStyleNo, SourceCount);
}

// Mapping grows by one entry per incoming style handled, so its count separates known targets from
// later ones. While incoming style 2 is compared, Mapping has 2 entries: a reference to 1 is
// looked up, one to 2 (itself) or 5 is not known yet.
bool TCustomMVInfo::SameNextStyleForMerge(int32_t& Incoming, int32_t Own, const TMVIntegerList& Mapping) {
  if (Incoming < 0)
    return true;
  if (Incoming < Mapping.Count())
    return Mapping.GetItem(Incoming) == Own;
  // Incoming is a reference, so the drop lasts beyond this comparison: later candidates see -1 and
  // match at the first test.
  Incoming = -1;
  return true;
}

// Needs the finished Map, since a style may be based on one that follows it in its table. A
// negative reference means no base and stays as it is.
void TCustomMVInfo::TranslateMergeReferences(const TMVIntegerList& Map, const TMVIntegerList*) {
  if (FBaseStyleNo >= 0)
    FBaseStyleNo = Map.GetItem(FBaseStyleNo);
}

void TCustomMVInfo::SaveBaseToINI(TCustomIniFile& Ini, std::string_view Section,
                                  std::string_view KeyPattern) const {
  // The name is written even when empty, because its fallback on loading is the caller's DefName
  // and not a fixed value that could be left out.
  Ini.WriteString(Section, mvx::IniKey(KeyPattern, "StyleName"), FStyleName);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "BaseStyleNo"), FBaseStyleNo, -1);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Standard"), FStandard ? 1 : 0, 1);
}

void TCustomMVInfo::LoadBaseFromINI(const TCustomIniFile& Ini, std::string_view Section,
                                    std::string_view KeyPattern, const std::string& DefName) {
  FStyleName = Ini.ReadString(Section, mvx::IniKey(KeyPattern, "StyleName"), DefName);
  // The fallbacks -1 and 1 here must equal the defaults in SaveBaseToINI, where a missing key
  // means exactly these values.
  FBaseStyleNo = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "BaseStyleNo"), -1);
  FStandard = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Standard"), 1) != 0;
}

// --- TCustomMVInfos ---------------------------------------------------------------------------
TCustomMVInfos::TCustomMVInfos(TItemFactory ItemFactory, TPersistent* Owner)
    : TCollection(std::move(ItemFactory), Owner) {}

bool TCustomMVInfos::TakesTargetExclusively(const TCustomMVInfo&) const { return false; }
void TCustomMVInfos::AppendedCopyOf(TCustomMVInfo&, const TCustomMVInfo&) {}

// A collection without an owner ends in the same exception, as the cast of a null pointer gives
// null.
const TMVStyle& TCustomMVInfos::OwnerSheet() const {
  const auto* Sheet = dynamic_cast<const TMVStyle*>(GetOwner());
  if (!Sheet)
    throw EInvalidCast("Invalid class typecast");
  return *Sheet;
}

void TCustomMVInfos::AssignTo(TPersistent& Dest) const {
  if (auto* Strings = dynamic_cast<TStringList*>(&Dest)) {
    Strings->Clear();
    for (int32_t I = 0; I < Count(); ++I)
      Strings->Add(Info(I)->StyleName());
    return;
  }
  TCollection::AssignTo(Dest);
}

// Source is not const because SameAsForMerge may clear a reference in an incoming style. Map is
// emptied before the references are checked, so after an EListError it is empty while this
// collection is unchanged.
void TCustomMVInfos::MergeWith(TCustomMVInfos& Source, int32_t Mode, TMVIntegerList& Map,
                               const TMVIntegerList* TextStyleMap) {
  Map.Clear();
  Map.SetCapacity(Source.Count());
  // Marks where the appended styles begin; the closing loop touches only indexes from here on.
  const int32_t OldCount = Count();

  // Appended styles carry references into Source (and into the text map); they are checked
  // all at once here, so that a bad table leaves no half-merged styles in a shared sheet.
  if (Mode == mvmmReuseOrAdd || Mode == mvmmAddAll)
    for (int32_t I = 0; I < Source.Count(); ++I)
      Source.Info(I)->CheckMergeReferences(Source.Count(), TextStyleMap);

  switch (Mode) {
    case mvmmReuseOrAdd: {
      // Flags targets already claimed exclusively. It grows only when a claim is made, so an index
      // past its end counts as free.
      std::vector<bool> Taken;
      auto IsTaken = [&](int32_t Index) { return Index < int32_t(Taken.size()) && Taken[size_t(Index)]; };
      for (int32_t I = 0; I < Source.Count(); ++I) {
        TCustomMVInfo& S = *Source.Info(I);
        int32_t Target = -1;
        // The same index is tried first, so that merging a table into an equal one tends to keep
        // its numbering even when several styles match.
        if (I < Count() && !IsTaken(I) && Info(I)->SameAsForMerge(S, Map))
          Target = I;
        // Count() includes styles appended earlier in this loop, so they are candidates for later
        // incoming styles too.
        for (int32_t J = 0; Target < 0 && J < Count(); ++J)
          if (!IsTaken(J) && Info(J)->SameAsForMerge(S, Map))
            Target = J;
        if (Target < 0) {
          TCustomMVInfo* Copy = static_cast<TCustomMVInfo*>(Add());
          // Copied only after the search, so a reference cleared by SameAsForMerge is cleared in
          // the copy as well.
          Copy->Assign(&S);
          AppendedCopyOf(*Copy, S);
          Target = Copy->Index();
        }
        Map.Add(Target);
        if (TakesTargetExclusively(S)) {
          if (int32_t(Taken.size()) <= Target)
            Taken.resize(size_t(Target) + 1, false);
          Taken[size_t(Target)] = true;
        }
      }
      break;
    }
    case mvmmMapToClosest:
      for (int32_t I = 0; I < Source.Count(); ++I) {
        const TCustomMVInfo& S = *Source.Info(I);
        int32_t Best = -1;
        int32_t BestScore = 0;
        auto Visit = [&](int32_t Pass) {
          for (int32_t J = 0; J < Count(); ++J) {
            const TCustomMVInfo& Candidate = *Info(J);
            if (Pass >= 0 && !S.InMergePass(Candidate, Pass))
              continue;
            const int32_t Score = S.Similarity(Candidate);
            // The first candidate is accepted whatever its score, and a later one must score
            // strictly higher, so a tie goes to the lowest index.
            if (Best < 0 || Score > BestScore) {
              Best = J;
              BestScore = Score;
            }
          }
        };
        // Restricted passes run in order and stop at the first that yields a candidate, so a weak
        // match in an early pass beats a stronger one outside it.
        for (int32_t Pass = 0; Pass < S.MergePassCount() && Best < 0; ++Pass)
          Visit(Pass);
        if (Best < 0)
          Visit(-1);
        // Best is still -1 when this collection is empty, and that -1 goes into Map.
        Map.Add(Best);
      }
      break;
    case mvmmAddAll:
      for (int32_t I = 0; I < Source.Count(); ++I) {
        // Count() is read before Add, when it equals the index the copy will get.
        Map.Add(Count());
        TCustomMVInfo* Copy = static_cast<TCustomMVInfo*>(Add());
        Copy->Assign(Source.Info(I));
        AppendedCopyOf(*Copy, *Source.Info(I));
      }
      break;
    default:
      break;
  }

  // Runs after the loops because Map is complete only now. With 3 styles here and 2 added by
  // mvmmAddAll, Map is 3, 4, and an appended BaseStyleNo of 1 becomes 4. Closest mode appends
  // nothing, so this loop does nothing then.
  for (int32_t I = OldCount; I < Count(); ++I) {
    TCustomMVInfo& Appended = *Info(I);
    Appended.SetStandard(false);
    Appended.TranslateMergeReferences(Map, TextStyleMap);
  }
}

// --- Ini helpers ------------------------------------------------------------------------------
namespace mvx {
// Only the first placeholder is replaced: "%s3" with "Standard" gives "Standard3". A pattern
// without one comes back unchanged.
std::string IniKey(std::string_view KeyPattern, std::string_view Name) {
  std::string Result(KeyPattern);
  const size_t At = Result.find("%s");
  if (At != std::string::npos)
    Result.replace(At, 2, Name);
  return Result;
}
}  // namespace mvx

void WriteIniIntIfChanged(TCustomIniFile& Ini, std::string_view Section, std::string_view Key, int32_t Value,
                          int32_t Default) {
  if (Value != Default)
    Ini.WriteInteger(Section, Key, Value);
}

void WriteIniBoolIfChanged(TCustomIniFile& Ini, std::string_view Section, std::string_view Key, bool Value,
                           bool Default) {
  if (Value != Default)
    Ini.WriteString(Section, Key, Value ? "Yes" : "No");
}

// Default counts only when the key is missing. Letter case is ignored, but any other text than
// "yes", such as "1", reads as false.
bool ReadIniBool(const TCustomIniFile& Ini, std::string_view Section, std::string_view Key, bool Default) {
  std::string Text = Ini.ReadString(Section, Key, Default ? "Yes" : "No");
  for (char& C : Text)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Text == "YES";
}

void WriteIniLongString(TCustomIniFile& Ini, std::string_view Section, std::string_view Key,
                        const std::string& Value) {
  constexpr size_t PieceLength = 500;
  // A value of 1200 characters becomes pieces _0 and _1 of 500 and _2 of 200.
  for (size_t Start = 0, Piece = 0; Start < Value.size(); Start += PieceLength, ++Piece)
    Ini.WriteString(Section, std::string(Key) + "_" + std::to_string(Piece), Value.substr(Start, PieceLength));
}

std::string ReadIniLongString(const TCustomIniFile& Ini, std::string_view Section, std::string_view Key) {
  std::string Result;
  for (size_t Piece = 0;; ++Piece) {
    const std::string Part = Ini.ReadString(Section, std::string(Key) + "_" + std::to_string(Piece), "");
    // No piece count is stored; the first missing or empty piece ends the value.
    if (Part.empty())
      return Result;
    Result += Part;
  }
}

std::string FontToText(const TFont& Font) {
  std::string Styles;
  if (Font.Style().Contains(fsBold))
    Styles += 'B';
  if (Font.Style().Contains(fsItalic))
    Styles += 'I';
  if (Font.Style().Contains(fsUnderline))
    Styles += 'U';
  if (Font.Style().Contains(fsStrikeOut))
    Styles += 'S';
  return Font.Name() + "," + std::to_string(Font.Height()) + "," + Styles + "," +
         std::to_string(int(Font.Pitch())) + "," + ColorToString(Font.Color()) + "," +
         std::to_string(int(Font.Charset()));
}

namespace {
int32_t FontFieldToInt(const std::string& Field) {
  int32_t Value = 0;
  const char* First = Field.data();
  const char* Last = First + Field.size();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped first.
  if (First != Last && *First == '+')
    ++First;
  const auto [Ptr, Error] = std::from_chars(First, Last, Value);
  // The whole field must be consumed, so "12x" raises, as does a number too large for int32_t.
  if (Field.empty() || Error != std::errc() || Ptr != Last)
    throw EConvertError("'" + Field + "' is not a valid integer value");
  return Value;
}
}  // namespace

// Fields are applied from left to right, so when a bad one raises, those before it have already
// changed Font.
void TextToFont(const std::string& Text, TFont& Font) {
  std::vector<std::string> Fields;
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Text.find(',', Start);
    // Even an empty Text yields one field, an empty one, so the name is always set.
    Fields.push_back(Text.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start));
    if (Comma == std::string::npos)
      break;
    Start = Comma + 1;
  }
  if (Fields.size() > 0)
    Font.SetName(Fields[0]);
  if (Fields.size() > 1)
    Font.SetHeight(FontFieldToInt(Fields[1]));
  if (Fields.size() > 2) {
    // Starts from an empty set, so a styles field that is present but empty clears all styles;
    // unknown letters are ignored.
    TFontStyles Styles;
    for (char C : Fields[2]) {
      switch (C) {
        case 'B': case 'b': Styles.Include(fsBold); break;
        case 'I': case 'i': Styles.Include(fsItalic); break;
        case 'U': case 'u': Styles.Include(fsUnderline); break;
        case 'S': case 's': Styles.Include(fsStrikeOut); break;
        default: break;
      }
    }
    Font.SetStyle(Styles);
  }
  if (Fields.size() > 3) {
    const int32_t Pitch = FontFieldToInt(Fields[3]);
    // Any number other than 1 or 2 falls back to the default pitch instead of raising.
    Font.SetPitch(Pitch == 1 ? fpVariable : Pitch == 2 ? fpFixed : fpDefault);
  }
  if (Fields.size() > 4)
    Font.SetColor(StringToColor(Fields[4]));
  if (Fields.size() > 5)
    Font.SetCharset(uint8_t(FontFieldToInt(Fields[5])));
}
