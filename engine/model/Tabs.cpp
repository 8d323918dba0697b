/*
 * Keeps a list of tab stops, compares and merges two such lists, and stores them in INI sections.
 * Find is a binary search, so the merging methods, which look tabs up by position, depend on
 * ascending order. A position changed through SetPosition makes the stop call SortTabs on the
 * collection that holds it. A list saves itself by handing each stop a key pattern that carries
 * the stop's index, and loading builds the same patterns again.
 */
#include "engine/model/Tabs.h"

#include <algorithm>
#include <vector>

#include "engine/model/MVList.h"
#include "engine/model/StyleBase.h"
#include "engine/model/StyleMatching.h"
#include "platform/IniFile.h"
#include "platform/PropertyRegistry.h"
#include "platform/StringList.h"

// --- TMVTabInfo -------------------------------------------------------------------------------
const TTypeInfo& TMVTabInfo::StaticType() {
  using T = TMVTabInfo;
  return mvx::DefineType<T, TCollectionItem>("TMVTabInfo", [](auto& B) {
    // The names follow the order of TMVTabAlign, as AlignNames in GetDisplayName does. A new
    // alignment needs an entry at the same place in both, and a higher upper bound in LoadFromINI.
    B.Enumeration("Align", {"mvtaLeft", "mvtaRight", "mvtaCenter"}, &T::Align, &T::SetAlign, mvtaLeft);
    B.Integer("Position", &T::Position, &T::SetPosition);
    B.String("Leader", &T::Leader, &T::SetLeader);
  });
}

std::string TMVTabInfo::GetDisplayName() const {
  static constexpr const char* AlignNames[] = {"left", "right", "center"};
  std::string Result = std::string(AlignNames[FAlign]) + " at " + std::to_string(FPosition);
  if (!FLeader.empty()) {
    Result += " (";
    for (int I = 0; I < 6; ++I)
      Result += FLeader;
    Result += ")";
  }
  return Result;
}

// The position goes through SetPosition so that the receiving collection is sorted again;
// alignment and leader do not affect the order and are stored directly. A source that is not a tab
// is left to the base class.
void TMVTabInfo::Assign(const TPersistent* Source) {
  if (const auto* Tab = dynamic_cast<const TMVTabInfo*>(Source)) {
    SetPosition(Tab->FPosition);
    FAlign = Tab->FAlign;
    FLeader = Tab->FLeader;
    return;
  }
  TCollectionItem::Assign(Source);
}

// An unchanged value returns before the sort. Otherwise the tab's index in its collection may
// change during the call, so an index taken before it may name another tab afterwards, while the
// pointer still names this one.
void TMVTabInfo::SetPosition(int32_t Value) {
  if (Value == FPosition)
    return;
  FPosition = Value;
  if (auto* Tabs = dynamic_cast<TMVTabInfos*>(Collection()))
    Tabs->SortTabs();
}

bool TMVTabInfo::IsEqual(const TMVTabInfo& V) const {
  return FPosition == V.FPosition && FAlign == V.FAlign && FLeader == V.FLeader;
}

int32_t TMVTabInfo::Similarity(const TMVTabInfo& V) const {
  return GetIntMatchWeight(FPosition, V.FPosition, 200) + (FAlign == V.FAlign ? 100 : 0) +
         (FLeader == V.FLeader ? 50 : 0);
}

void TMVTabInfo::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Pos"), FPosition, 0);
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "Align"), int32_t(FAlign), 0);
  if (!FLeader.empty())
    Ini.WriteString(Section, mvx::IniKey(KeyPattern, "Leader"), FLeader);
}

void TMVTabInfo::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  SetPosition(Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Pos"), 0));
  const int32_t Align = Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "Align"), 0);
  // The range is checked before the cast because GetDisplayName uses FAlign as an array index. A
  // stored 3 or -1 becomes mvtaLeft.
  FAlign = Align >= 0 && Align <= int32_t(mvtaCenter) ? TMVTabAlign(Align) : mvtaLeft;
  FLeader = Ini.ReadString(Section, mvx::IniKey(KeyPattern, "Leader"), "");
}

// --- TMVTabInfos ------------------------------------------------------------------------------
TMVTabInfos::TMVTabInfos(TPersistent* Owner) : TCollection(TCollection::ItemsOf<TMVTabInfo>(), Owner) {}

void TMVTabInfos::SortTabs() {
  // The pointers are gathered first because SetIndex reorders the collection while the second loop
  // runs. Tabs at equal positions may change places, as std::sort is not stable.
  std::vector<TMVTabInfo*> Sorted;
  Sorted.reserve(size_t(Count()));
  for (int32_t I = 0; I < Count(); ++I)
    Sorted.push_back(Items(I));
  std::sort(Sorted.begin(), Sorted.end(),
            [](const TMVTabInfo* A, const TMVTabInfo* B) { return A->Position() < B->Position(); });
  BeginUpdate();
  for (size_t I = 0; I < Sorted.size(); ++I)
    Sorted[I]->SetIndex(int32_t(I));
  EndUpdate();
}

bool TMVTabInfos::IsEqual(const TMVTabInfos& Other) const {
  if (Count() != Other.Count())
    return false;
  for (int32_t I = 0; I < Count(); ++I)
    if (!Items(I)->IsEqual(*Other.Items(I)))
      return false;
  return true;
}

int32_t TMVTabInfos::Find(int32_t Position) const {
  int32_t Low = 0;
  int32_t High = Count() - 1;
  while (Low <= High) {
    const int32_t Mid = Low + (High - Low) / 2;
    const int32_t At = Items(Mid)->Position();
    if (At == Position)
      return Mid;
    if (At < Position)
      Low = Mid + 1;
    else
      High = Mid - 1;
  }
  return -1;
}

void TMVTabInfos::Intersect(const TMVTabInfos& Other) {
  // Runs from the end so that a deletion shifts only indexes already visited.
  for (int32_t I = Count() - 1; I >= 0; --I) {
    const int32_t At = Other.Find(Items(I)->Position());
    if (At < 0 || !Other.Items(At)->IsEqual(*Items(I)))
      Delete(I);
  }
}

void TMVTabInfos::AddFrom(const TMVTabInfos& Other) {
  for (int32_t I = 0; I < Other.Count(); ++I) {
    const TMVTabInfo& Source = *Other.Items(I);
    // Looked up anew for each source tab, since the Assign before it may have moved tabs to other
    // indexes.
    const int32_t At = Find(Source.Position());
    TMVTabInfo* Target = At >= 0 ? Items(At) : Add();
    Target->Assign(&Source);
  }
}

void TMVTabInfos::DeletePositions(const TMVIntegerList& Positions) {
  for (int32_t I = 0; I < Positions.Count(); ++I) {
    const int32_t At = Find(Positions.GetItem(I));
    if (At >= 0)
      Delete(At);
  }
}

int32_t TMVTabInfos::Similarity(const TMVTabInfos& Other) const {
  const int32_t Pairs = std::min(Count(), Other.Count());
  // The three terms come to -400 for each tab that one list has more than the other: 3 tabs
  // against 2 give 1600 - 1200 - 800 = -400. Pairs are then scored by index, not by position.
  int32_t Score = 800 * Pairs - 400 * Count() - 400 * Other.Count();
  for (int32_t I = 0; I < Pairs; ++I)
    Score += Items(I)->Similarity(*Other.Items(I));
  return Score;
}

void TMVTabInfos::SaveToINI(TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) const {
  WriteIniIntIfChanged(Ini, Section, mvx::IniKey(KeyPattern, "TabCount"), Count(), 0);
  // The "%s" stays in the pattern for the stop to fill with its own key names, and the index
  // follows it: the pattern for the third stop ends in "Tab%s2". LoadFromINI must build the
  // identical pattern.
  const std::string Prefix = mvx::IniKey(KeyPattern, "") + "Tab%s";
  for (int32_t I = 0; I < Count(); ++I)
    Items(I)->SaveToINI(Ini, Section, Prefix + std::to_string(I));
}

void TMVTabInfos::LoadFromINI(const TCustomIniFile& Ini, std::string_view Section, std::string_view KeyPattern) {
  Clear();
  // A count from the file is trusted only as far as the section could describe that many tabs:
  // every tab but one at position 0 has a key of its own.
  TStringList Keys;
  Ini.ReadSection(Section, Keys);
  const int32_t TabCount =
      std::min(Ini.ReadInteger(Section, mvx::IniKey(KeyPattern, "TabCount"), 0), Keys.Count() + 1);
  const std::string Prefix = mvx::IniKey(KeyPattern, "") + "Tab%s";
  for (int32_t I = 0; I < TabCount; ++I)
    Add()->LoadFromINI(Ini, Section, Prefix + std::to_string(I));
}
