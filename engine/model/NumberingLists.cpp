// The document-wide numbering lists of the container: list markers and sequence items entered
// in document order, removed, and renumbered from the place that changed.
#include <functional>

#include "engine/model/CustomMVData.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"

namespace {

using TSharesList = std::function<bool(const TCustomMVData&)>;

// The list styles that number markers; a document without a style sheet numbers against none.
const TMVListInfos& ListStylesOf(const TCustomMVData& Document) {
  if (const auto* Style = dynamic_cast<const TMVStyle*>(Document.GetMVStyle()))
    return Style->ListStyles();
  static const TMVListInfos NoListStyles;
  return NoListStyles;
}

TCustomMVItemInfo* FindBackIn(TCustomMVData& Document, int32_t From, const TMVItemClass& Class,
                              const TSharesList& Shares);

// The sub-documents of item Index that share the list, from the last one back; Stop (when
// given) and those after it are skipped.
TCustomMVItemInfo* FindBackInSubDocuments(TCustomMVData& Document, int32_t Index, const TCustomMVData* Stop,
                                          const TMVItemClass& Class, const TSharesList& Shares) {
  std::vector<TCustomMVData*> Subs = Document.SubDocumentsOf(Index);
  if (Stop) {
    size_t N = 0;
    while (N < Subs.size() && Subs[N] != Stop)
      ++N;
    Subs.resize(N);
  }
  for (auto It = Subs.rbegin(); It != Subs.rend(); ++It)
    if (Shares(**It))
      if (TCustomMVItemInfo* Found = FindBackIn(**It, (*It)->GetItemCount() - 1, Class, Shares))
        return Found;
  return nullptr;
}

TCustomMVItemInfo* FindBackIn(TCustomMVData& Document, int32_t From, const TMVItemClass& Class,
                              const TSharesList& Shares) {
  for (int32_t I = From; I >= 0; --I) {
    TCustomMVItemInfo* Item = Document.GetItem(I);
    if (Item->InheritsFrom(Class))
      return Item;
    if (TCustomMVItemInfo* Found = FindBackInSubDocuments(Document, I, nullptr, Class, Shares))
      return Found;
  }
  return nullptr;
}

// The nearest item of Class before item Index in document order among the documents that share
// one list: back through this document (into sub-documents from their ends), then up through
// the parents from the item that holds each document.
TCustomMVItemInfo* FindPrevious(TCustomMVData& Document, int32_t Index, const TMVItemClass& Class,
                                const TSharesList& Shares) {
  TCustomMVData* Current = &Document;
  int32_t From = Index - 1;
  for (int Depth = 0; Current && Depth < 1000; ++Depth) {
    if (TCustomMVItemInfo* Found = FindBackIn(*Current, From, Class, Shares))
      return Found;
    if (Current->KeepsOwnNumberingLists())
      return nullptr;
    TCustomMVData* Parent = Current->GetParentData();
    if (!Parent || !Shares(*Parent))
      return nullptr;
    std::unique_ptr<TMVParentLocation> Location;
    const int32_t Holder = Current->GetParentInfo(Location);
    if (Holder < 0 || Holder >= Parent->GetItemCount())
      return nullptr;
    if (TCustomMVItemInfo* Found = FindBackInSubDocuments(*Parent, Holder, Current, Class, Shares))
      return Found;
    From = Holder - 1;
    Current = Parent;
  }
  return nullptr;
}

// The owner of the lists of Document: the nearest document up from it that keeps lists of its
// own, so that a table's cells inside a note count in the note's lists, as the search for the
// previous entry does; the absolute root when the parents lead nowhere.
TCustomMVData& ListOwner(const TCustomMVData& Document) {
  const TCustomMVData* Current = &Document;
  for (int Depth = 0; Current && Depth < 1000; ++Depth) {
    if (Current->KeepsOwnNumberingLists())
      return const_cast<TCustomMVData&>(*Current);
    const TCustomMVData* Parent = Current->GetAbsoluteParentData();
    Current = Parent == Current ? nullptr : Parent;
  }
  TCustomMVData* Root = Document.GetAbsoluteRootData();
  if (!Root || Root == &Document)
    return const_cast<TCustomMVData&>(Document);
  return *Root;
}

}  // namespace

void TCustomMVData::DropOwnNumberingLists() {
  if (&ListOwner(*this) != this)
    return;
  FMarkers.reset();
  FSeqList.reset();
}

TMVMarkerList* TCustomMVData::GetMarkers(bool Create) {
  TCustomMVData& Owner = ListOwner(*this);
  if (&Owner != this)
    return Owner.GetMarkers(Create);
  if (!FMarkers && Create) {
    FMarkers = std::make_unique<TMVMarkerList>();
    FMarkers->OuterList = GetPrevMarkers();
  }
  return FMarkers.get();
}

void TCustomMVData::DestroyMarkers() {
  TCustomMVData& Owner = ListOwner(*this);
  if (&Owner != this)
    Owner.DestroyMarkers();
  else
    FMarkers.reset();
}

TMVSeqList* TCustomMVData::GetSeqList(bool Create) {
  TCustomMVData& Owner = ListOwner(*this);
  if (&Owner != this)
    return Owner.GetSeqList(Create);
  if (!FSeqList && Create)
    FSeqList = std::make_unique<TMVSeqList>();
  return FSeqList.get();
}

void TCustomMVData::DestroySeqList() {
  TCustomMVData& Owner = ListOwner(*this);
  if (&Owner != this)
    Owner.DestroySeqList();
  else
    FSeqList.reset();
}

void TCustomMVData::AddSeqInList(int32_t Index) {
  auto* Item = dynamic_cast<TMVSeqItemInfo*>(GetItem(Index));
  if (!Item)
    return;
  TMVSeqList* List = GetSeqList(true);
  if (Item->GetIndexInList(List) >= 0)
    return;
  const TSharesList Shares = [List](const TCustomMVData& D) {
    return const_cast<TCustomMVData&>(D).GetSeqList(false) == List;
  };
  auto* Previous = static_cast<TMVSeqItemInfo*>(FindPrevious(*this, Index, TMVSeqItemInfo::ClassInfo, Shares));
  if (Previous && Previous->GetIndexInList(List) < 0)
    Previous = nullptr;  // not entered (appended without registration): the front is the best guess
  List->Renumber(List->InsertAfter(Item, Previous));
}

void TCustomMVData::AddMarkerInList(int32_t Index) {
  auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(GetItem(Index));
  if (!Marker)
    return;
  TMVMarkerList* List = GetMarkers(true);
  if (Marker->GetIndexInList(List) >= 0)
    return;
  const TSharesList Shares = [List](const TCustomMVData& D) {
    return const_cast<TCustomMVData&>(D).GetMarkers(false) == List;
  };
  auto* Previous =
      static_cast<TMVMarkerItemInfo*>(FindPrevious(*this, Index, TMVMarkerItemInfo::ClassInfo, Shares));
  if (Previous && Previous->GetIndexInList(List) < 0)
    Previous = nullptr;
  List->Renumber(List->InsertAfter(Marker, Previous), ListStylesOf(*this));
}

// Removal renumbers the list or sequence the item belonged to: the entry that now stands at its
// old place may belong to another one, whose numbers did not change. Nothing is renumbered
// while the document that keeps the list is being cleared.
void TCustomMVData::RemoveSeqFromList(TMVSeqItemInfo* Item, bool Renumber) {
  TMVSeqList* List = GetSeqList(false);
  const int32_t Position = Item ? Item->GetIndexInList(List) : -1;
  if (Position < 0)
    return;
  List->Delete(Position);
  Item->IndexInList = -1;
  if (List->Count() == 0) {
    DestroySeqList();
    return;
  }
  if (!Renumber || (ListOwner(*this).State() & mvstClearing))
    return;
  const std::string Name = mvx::AnsiLowerCase(Item->SeqName);
  for (int32_t I = Position; I < List->Count(); ++I)
    if (mvx::AnsiLowerCase(List->Items(I)->SeqName) == Name) {
      List->Renumber(I);
      return;
    }
}

void TCustomMVData::RemoveMarkerFromList(TMVMarkerItemInfo* Marker, bool Renumber) {
  TMVMarkerList* List = GetMarkers(false);
  const int32_t Position = Marker ? Marker->GetIndexInList(List) : -1;
  if (Position < 0)
    return;
  List->Delete(Position);
  Marker->IndexInList = -1;
  if (List->Count() == 0) {
    DestroyMarkers();
    return;
  }
  if (!Renumber || (ListOwner(*this).State() & mvstClearing))
    return;
  for (int32_t I = Position; I < List->Count(); ++I)
    if (List->Items(I)->ListNo == Marker->ListNo) {
      List->Renumber(I, ListStylesOf(*this));
      return;
    }
}

void TCustomMVData::RenumberFromMarker(int32_t Index, bool Create) {
  auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(GetItem(Index));
  if (!Marker)
    return;
  TMVMarkerList* List = GetMarkers(Create);
  const int32_t Position = Marker->GetIndexInList(List);
  if (Position >= 0)
    List->Renumber(Position, ListStylesOf(*this));
  else if (List)
    AddMarkerInList(Index);
}

int32_t TCustomMVData::SetListMarker(int32_t Index, int32_t ListNo, int32_t Level, int32_t StartFrom,
                                     int32_t ParaNo, bool Reset) {
  int32_t Target = -1;
  if (Index >= 0 && Index < GetItemCount()) {
    Target = GetFirstParaItem(Index);
    TCustomMVItemInfo* First = GetItem(Target);
    if (First->GetBoolProperty(mviqFullLine))
      return -1;
    if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(First)) {
      Marker->ListNo = ListNo;
      Marker->Level = Level;
      Marker->StartFrom = StartFrom;
      Marker->Reset = Reset;
      RenumberFromMarker(Target, true);
      return Target;
    }
  }
  std::unique_ptr<TCustomMVItemInfo> Marker = TMVMarkerItemInfo::CreateEx(this, ListNo, Level, StartFrom, Reset);
  if (Target >= 0) {
    TCustomMVItemInfo* First = GetItem(Target);
    // The marker takes over the paragraph start (and a page break before it).
    Marker->ParaNo = First->ParaNo;
    Marker->ItemOptions = uint8_t(First->ItemOptions & ~(mvioSameAsPrev | mvioBR));
    First->ItemOptions = uint8_t((First->ItemOptions | mvioSameAsPrev) & ~(mvioBR | mvioPageBreakBefore));
  } else {
    Target = GetItemCount();
    if (ParaNo < 0)
      ParaNo = Target > 0 ? GetItem(Target - 1)->ParaNo : 0;
    Marker->ParaNo = ParaNo;
  }
  InsertItemDirect(Target, std::string(), std::move(Marker));
  return Target;
}

int32_t TCustomMVData::GetListMarker(int32_t Index, int32_t& ListNo, int32_t& Level, int32_t& StartFrom,
                                     bool& Reset) const {
  if (Index < 0 || Index >= GetItemCount())
    return -1;
  const int32_t First = GetFirstParaItem(Index);
  const auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(GetItem(First));
  if (!Marker)
    return -1;
  ListNo = Marker->ListNo;
  Level = Marker->Level;
  StartFrom = Marker->StartFrom;
  Reset = Marker->Reset;
  return First;
}

int32_t TCustomMVData::FindLastMarkerOfLists(int32_t After, const TMVIntegerList& ListNos) {
  const TMVMarkerList* List = GetMarkers(false);
  if (!List)
    return -1;
  for (int32_t I = List->Count() - 1; I > After && I >= 0; --I)
    if (ListNos.IndexOf(List->Items(I)->ListNo) >= 0)
      return I;
  return -1;
}

int32_t TCustomMVData::FindLastSeqOfNames(int32_t After, const TStringList& Names) {
  const TMVSeqList* List = GetSeqList(false);
  if (!List)
    return -1;
  for (int32_t I = List->Count() - 1; I > After && I >= 0; --I) {
    int32_t Found = 0;
    if (Names.Find(List->Items(I)->SeqName, Found))
      return I;
  }
  return -1;
}

void mvx::ForgetNumbering(TCustomMVData& Document) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    TCustomMVItemInfo* Item = Document.GetItem(I);
    if (Item->InheritsFrom(TMVSeqItemInfo::ClassInfo))
      Document.RemoveSeqFromList(static_cast<TMVSeqItemInfo*>(Item), false);
    else if (Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo))
      Document.RemoveMarkerFromList(static_cast<TMVMarkerItemInfo*>(Item), false);
    for (TCustomMVData* Sub : Document.SubDocumentsOf(I))
      ForgetNumbering(*Sub);
  }
}
