// List markers applied, removed and re-levelled over the selected paragraphs, and the
// numbering redrawn after an edit.
#include "engine/edit/EditMVData.h"

#include "engine/edit/UndoList.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <optional>

TMVEditMVData::TMVNumberedItems::TMVNumberedItems() = default;
TMVEditMVData::TMVNumberedItems::~TMVNumberedItems() = default;
TMVEditMVData::TMVNumberedItems::TMVNumberedItems(TMVNumberedItems&&) noexcept = default;
TMVEditMVData::TMVNumberedItems& TMVEditMVData::TMVNumberedItems::operator=(TMVNumberedItems&&) noexcept = default;

namespace {

// A list whose numbers shift when a marker comes or goes: one with text counters.
bool ListHasTextCounters(const TCustomMVFormattedData& Data, int32_t ListNo) {
  const TMVStyle* Style = Data.GetStyle();
  if (Style == nullptr || ListNo < 0 || ListNo >= Style->ListStyles().Count())
    return false;
  return Style->ListStyles().GetItem(ListNo)->HasTextCounters();
}

int32_t ListLevelCount(const TCustomMVFormattedData& Data, int32_t ListNo) {
  const TMVStyle* Style = Data.GetStyle();
  if (Style == nullptr || ListNo < 0 || ListNo >= Style->ListStyles().Count())
    return 1;
  return std::max(1, Style->ListStyles().GetItem(ListNo)->Levels().Count());
}

int32_t ItemStartOffset(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo < Data.GetItemCount() && Data.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0;
}

// What a paragraph's old marker hands on to the marker that replaces it.
struct TOldMarker {
  int32_t ListNo = -1;
  int32_t Level = 0;
  int32_t StartFrom = 0;
  bool Reset = false;
  bool Unremovable = false;
  bool PageBreak = false;
  TMVTag Tag = int32_t(0);
  std::optional<TMVCPInfo> Checkpoint;  // unlinked copy
};

TOldMarker KeepOldMarker(const TMVMarkerItemInfo& Marker) {
  TOldMarker Old;
  Old.ListNo = Marker.ListNo;
  Old.Level = Marker.Level;
  Old.StartFrom = Marker.StartFrom;
  Old.Reset = Marker.Reset;
  Old.Unremovable = Marker.Unremovable;
  Old.PageBreak = Marker.GetPageBreakFlag();
  Old.Tag = Marker.Tag;
  if (Marker.Checkpoint != nullptr) {
    TMVCPInfo Copy = *Marker.Checkpoint;
    Copy.Next = Copy.Prev = nullptr;
    Copy.ItemInfo = nullptr;
    Copy.ItemNo = -1;
    Old.Checkpoint = Copy;
  }
  return Old;
}

}  // namespace

// The state of one ChangeParaLists pass: the item range and the unnormalised selection, kept
// up to date while markers go and come, and what the numbering update needs afterwards.
namespace {

struct TListPass {
  int32_t ListNo = -1;
  int32_t Level = 0;
  int32_t StartFrom = 0;
  bool UseStartFrom = false;
  int32_t Operation = TMVEditMVData::mvloApply;
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Bounds[4] = {};  // start item, start offset, end item, end offset
  int32_t Delta = 0;
  int32_t FirstChanged = -1;
  bool FullReformat = false;
  TMVEditMVData::TMVNumberedItems Numbered;

  void NoteList(TCustomMVFormattedData& Data, TMVMarkerItemInfo& Marker) {
    if (!ListHasTextCounters(Data, Marker.ListNo))
      return;
    if (!Numbered.ListNos)
      Numbered.ListNos = std::make_unique<TMVIntegerList>();
    Numbered.ListNos->AddUnique(Marker.ListNo);
    // The pass runs backwards: the last marker noted is the first in the document.
    Numbered.FirstMarkerIndex = Marker.GetIndexInList(Data.GetMarkers(false));
  }
  // Item ItemNo left: bounds on it move to the start of what now stands there, later ones down.
  void ItemDeleted(const TCustomMVData& Data, int32_t ItemNo) {
    for (int32_t B = 0; B < 4; B += 2) {
      if (Bounds[B] == ItemNo)
        Bounds[B + 1] = ItemStartOffset(Data, ItemNo);
      else if (Bounds[B] > ItemNo)
        --Bounds[B];
    }
    --Delta;
    --Last;
  }
  void ItemInserted(int32_t ItemNo) {
    for (int32_t B = 0; B < 4; B += 2)
      if (Bounds[B] >= ItemNo)
        ++Bounds[B];
    ++Delta;
    ++Last;
  }
};

void ChangeListsInSelection(TMVEditMVData& Data, TListPass& Pass);
void ChangeParaMarkers(TMVEditMVData& Data, TListPass& Pass);
void NoteNumberedItem(TMVEditMVData& Data, TMVEditMVData::TMVNumberedItems& Numbered, int32_t ItemNo, bool KeepFirst);

}  // namespace

// --- Applying, removing and re-levelling markers ----------------------------------------------

void TMVEditMVData::ChangeParaLists(int32_t ListNo, int32_t Level, int32_t StartFrom, bool UseStartFrom,
                                    int32_t Operation) {
  if (GetItemCount() == 0 || DrawItems.Empty())
    return;
  TListPass Pass;
  Pass.ListNo = ListNo;
  Pass.Level = Level;
  Pass.StartFrom = StartFrom;
  Pass.UseStartFrom = UseStartFrom;
  Pass.Operation = Operation;
  BeginUndoGroup(mvutList, true);
  SetUndoGroupMode(true);
  try {
    ChangeListsInSelection(*this, Pass);
  } catch (...) {
    SetUndoGroupMode(false);
    Change(true);
    throw;
  }
  SetUndoGroupMode(false);
  Change(true);
  Pass.Numbered.LastItem = Pass.Last;
  UpdateNumberingAfter(Pass.Numbered);
}

namespace {

void ChangeListsInSelection(TMVEditMVData& Data, TListPass& Pass) {
  // The selection (or the caret) as item bounds, normalised and as made.
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  if (Data.SelStartDrawNo >= 0 && Data.SelEndDrawNo >= 0) {
    Data.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
    Data.GetSelectionBounds(Pass.Bounds[0], Pass.Bounds[2], Pass.Bounds[1], Pass.Bounds[3], false);
  } else {
    StartNo = EndNo = Data.GetCaretItemNo();
    StartOffs = EndOffs = Data.GetCaretOffset();
    Pass.Bounds[0] = Pass.Bounds[2] = StartNo;
    Pass.Bounds[1] = Pass.Bounds[3] = StartOffs;
  }
  if (StartNo < 0)
    return;
  int32_t FirstDrawNo = 0, LastDrawNo = 0;
  Data.ExpandToNeighbourParas(Data.FindItemFirstDrawItem(StartNo), Data.FindItemFirstDrawItem(EndNo), FirstDrawNo, LastDrawNo);
  Data.ExpandToParas(StartNo, EndNo, Pass.First, Pass.Last);
  const int32_t OldWidth = Data.CalculateMinParasWidth(Pass.First, Pass.Last);

  ChangeParaMarkers(Data, Pass);

  const int32_t NewWidth = Data.CalculateMinParasWidth(Pass.First, std::max(Pass.First, Pass.Last));
  if (Pass.FullReformat)
    Data.Format(false);
  else
    Data.ReformatChangedRange(FirstDrawNo, LastDrawNo, Pass.Delta, OldWidth, NewWidth);
  const int32_t(&B)[4] = Pass.Bounds;
  Data.SetSelectionBounds(B[0], B[2], B[1], B[3]);
  if (Data.SelEndDrawNo >= 0) {
    Data.CaretDrawItem = Data.SelEndDrawNo;
    Data.BuildCaretPositions(Data.SelEndOffs - 2);
  }
  Data.UpdateCaret(true, false, false);
}

void InsertNewMarker(TMVEditMVData& Data, TListPass& Pass, int32_t ItemNo, const TOldMarker* Old) {
  int32_t ListNo = Pass.ListNo, Level = 0, StartFrom = Pass.StartFrom;
  bool Reset = false;
  if (Pass.Operation == TMVEditMVData::mvloChangeLevels) {
    ListNo = Old->ListNo;
    StartFrom = Old->StartFrom;
    Reset = Old->Reset;
    Level = std::clamp(Old->Level + Pass.Level, 0, ListLevelCount(Data, ListNo) - 1);
  } else {
    Level = Pass.Level >= 0 ? Pass.Level : (Old ? Old->Level : 0);
    Reset = Pass.UseStartFrom && ItemNo == Pass.First;
  }
  std::unique_ptr<TMVMarkerItemInfo> Marker = TMVMarkerItemInfo::CreateEx(&Data, ListNo, Level, StartFrom, Reset);
  TCustomMVItemInfo* Text = Data.GetItem(ItemNo);
  Marker->ParaNo = Text->ParaNo;
  // A page break before the paragraph moves to its marker.
  const bool PageBreak = Text->GetPageBreakFlag() || (Old && Old->PageBreak);
  if (Text->GetPageBreakFlag())
    Data.UndoableSetPageBreak(ItemNo, false);
  if (Old) {
    Marker->Tag = Old->Tag;
    Marker->Unremovable = Old->Unremovable;
  }
  bool Full = false;
  Data.UndoableInsertItem(ItemNo, std::string(), Full, false, std::move(Marker));
  Pass.FullReformat = Pass.FullReformat || Full;
  if (Old && Old->Checkpoint)
    Data.UndoableAddCheckpoint(ItemNo, new TMVCPInfo(*Old->Checkpoint));
  Data.UndoableSetSameAsPrev(ItemNo + 1, true, Full, Data.GetItem(ItemNo)->ParaNo);
  // Set last: the text continuing the marker's line drops a break before it, which is the
  // marker's.
  if (PageBreak)
    Data.UndoableSetPageBreak(ItemNo, true);
  Pass.FullReformat = Pass.FullReformat || Full;
  Pass.ItemInserted(ItemNo);
  Pass.FirstChanged = ItemNo;
  Pass.NoteList(Data, *static_cast<TMVMarkerItemInfo*>(Data.GetItem(ItemNo)));
}


void ChangeParaMarkers(TMVEditMVData& Data, TListPass& Pass) {
  for (int32_t ItemNo = Pass.Last; ItemNo >= Pass.First; --ItemNo) {
    if (!Data.StartsParagraphAt(ItemNo) || Data.GetItem(ItemNo)->GetBoolProperty(mviqFullLine))
      continue;
    // 1. The old marker goes, remembered.
    std::optional<TOldMarker> Old;
    if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Data.GetItem(ItemNo))) {
      Pass.NoteList(Data, *Marker);
      Old = KeepOldMarker(*Marker);
      bool Full = false;
      if (Pass.Operation == TMVEditMVData::mvloRemove && ItemNo + 1 < Data.GetItemCount() && !Data.StartsParagraphAt(ItemNo + 1)) {
        Data.UndoableSetSameAsPrev(ItemNo + 1, false, Full, -1);
        Pass.FullReformat = Pass.FullReformat || Full;
      }
      Data.UndoableDeleteItem(ItemNo, Full);
      Pass.FullReformat = Pass.FullReformat || Full;
      Pass.ItemDeleted(Data, ItemNo);
      Pass.FirstChanged = ItemNo;
      if (ItemNo >= Data.GetItemCount())
        continue;
      // The page break before the paragraph stays with it.
      if (Pass.Operation == TMVEditMVData::mvloRemove && Old->PageBreak)
        Data.UndoableSetPageBreak(ItemNo, true);
    }
    // 2. The new one.
    if (Pass.Operation == TMVEditMVData::mvloRemove || (Pass.Operation == TMVEditMVData::mvloChangeLevels && !Old))
      continue;
    InsertNewMarker(Data, Pass, ItemNo, Old ? &*Old : nullptr);
  }
  if (Pass.FirstChanged >= 0)
    Data.LiveSpellingSetBack(Pass.FirstChanged, 0);
}

}  // namespace

// --- A marker for a new paragraph -------------------------------------------------------------

bool TMVEditMVData::InsertParaMarkerCopy(int32_t SourceItemNo, int32_t Index, bool Undoable, bool& FullReformat) {
  FullReformat = false;
  if (SourceItemNo < 0 || SourceItemNo >= GetItemCount() || Index < 0 || Index > GetItemCount())
    return false;
  const int32_t SourceNo = GetFirstParaItem(SourceItemNo);
  const auto* Source = dynamic_cast<const TMVMarkerItemInfo*>(GetItem(SourceNo));
  if (Source == nullptr)
    return false;
  std::unique_ptr<TMVMarkerItemInfo> Copy =
      TMVMarkerItemInfo::CreateEx(this, Source->ListNo, Source->Level, Source->StartFrom, false);
  Copy->AssignProperties(*Source);
  Copy->Reset = false;
  Copy->Unremovable = false;
  Copy->Tag = Source->Tag;
  Copy->ParaNo = Source->ParaNo;
  Copy->ItemOptions = 0;
  std::string Text = GetItemTextRaw(SourceNo);
  if (Undoable) {
    UndoableInsertItem(Index, std::move(Text), FullReformat, false, std::move(Copy));
  } else {
    // Entered into the root's marker list as it is stored.
    InsertItemDirect(Index, std::move(Text), std::move(Copy));
  }
  return true;
}

// --- The numbering after an edit --------------------------------------------------------------

TMVEditMVData::TMVNumberedItems TMVEditMVData::CollectNumberedItems(int32_t First, int32_t Last, bool BeforeDelete) {
  TMVNumberedItems Result;
  if (First < 0 || GetItemCount() == 0 || (GetMarkers(false) == nullptr && GetSeqList(false) == nullptr))
    return Result;
  ClampItemNo(First);
  ClampItemNo(Last);
  ExpandToParas(First, std::max(First, Last), First, Last);
  for (int32_t ItemNo = First; ItemNo <= Last; ++ItemNo)
    NoteNumberedItem(*this, Result, ItemNo, BeforeDelete);
  Result.LastItem = Last;
  if (BeforeDelete) {
    // The entries before the first deleted one keep their numbers. Once the range is gone the
    // items after it follow the item before it, so the redrawing starts there.
    if (Result.FirstMarkerIndex >= 0)
      --Result.FirstMarkerIndex;
    if (Result.FirstSeqIndex >= 0)
      --Result.FirstSeqIndex;
    Result.LastItem = First - 1;
  }
  return Result;
}

namespace {

void NoteNumberedItem(TMVEditMVData& Data, TMVEditMVData::TMVNumberedItems& Numbered, int32_t ItemNo, bool KeepFirst) {
  TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
  const auto Note = [KeepFirst](int32_t& Kept, int32_t Index) {
    if (Index >= 0 && (!KeepFirst || Kept < 0))
      Kept = Index;
  };
  if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Item)) {
    if (!ListHasTextCounters(Data, Marker->ListNo))
      return;
    if (!Numbered.ListNos)
      Numbered.ListNos = std::make_unique<TMVIntegerList>();
    Numbered.ListNos->AddUnique(Marker->ListNo);
    Note(Numbered.FirstMarkerIndex, Marker->GetIndexInList(Data.GetMarkers(false)));
  } else if (auto* Seq = dynamic_cast<TMVSeqItemInfo*>(Item)) {
    if (!Numbered.SeqNames) {
      Numbered.SeqNames = std::make_unique<TStringList>();
      Numbered.SeqNames->SetSorted(true);
      Numbered.SeqNames->SetDuplicates(dupIgnore);
    }
    Numbered.SeqNames->Add(mvx::AnsiLowerCase(Seq->SeqName));
    Note(Numbered.FirstSeqIndex, Seq->GetIndexInList(Data.GetSeqList(false)));
  }
}

// The caret as an item position across a re-layout of draw items.
class TCaretKeeper {
public:
  explicit TCaretKeeper(TMVEditMVData& Data) : FData(Data) {
    if (Data.CaretDrawItem >= 0 && Data.CaretPosIndex >= 0 && Data.CaretPosIndex < Data.CaretPositions.Count()) {
      const TMVCharPos& Pos = Data.CaretPositions.Items(Data.CaretPosIndex);
      Data.DrawItemPosToItemPos(Pos.DrawItemIndex, Pos.CharOffset, FItemNo, FOffs);
    }
  }
  void Restore() {
    int32_t DrawNo = -1, DrawOffs = 0;
    FData.ItemPosToDrawItemPos(FItemNo, FOffs, DrawNo, DrawOffs);
    if (DrawNo < 0)
      return;
    FData.CaretDrawItem = DrawNo;
    FData.BuildCaretPositions(DrawOffs - 2);
  }

private:
  TMVEditMVData& FData;
  int32_t FItemNo = -1;
  int32_t FOffs = 0;
};

// A numbering change reaching past this data lays out the whole absolute root; the undo group
// remembers that it must be laid out again.
void ReformatAbsoluteRoot(TMVEditMVData& Data, int32_t ItemNo) {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data.GetAbsoluteRootData());
  if (Root == nullptr)
    return;
  TCaretKeeper Caret(Data);
  Root->Format(false);
  Caret.Restore();
  Data.AddUndoReformatRange(ItemNo, -1, true);
  Root->Invalidate();
}

}  // namespace

void TMVEditMVData::UpdateNumberingAfter(const TMVNumberedItems& Numbered) {
  // 1.
  if (GetMarkers(false) == nullptr && GetSeqList(false) == nullptr)
    return;
  const bool HasLists = Numbered.ListNos && Numbered.ListNos->Count() > 0;
  const bool HasNames = Numbered.SeqNames && Numbered.SeqNames->Count() > 0;
  if (!HasLists && !HasNames)
    return;
  // 2.-3. The last numbered item whose number may have changed, in this data or beyond it.
  bool Beyond = false;
  int32_t LastChanged = -1;
  const auto Locate = [&](const TCustomMVItemInfo* Item) {
    if (Item == nullptr || Beyond)
      return;
    const int32_t Found = FindItemFrom(Numbered.LastItem + 1, Item);
    if (Found < 0)
      Beyond = true;
    else if (GetItem(Found) != Item)
      GetItem(Found)->SubDocumentChanged();  // a table holding it lays its cells out again
    LastChanged = std::max(LastChanged, Found);
  };
  if (HasLists) {
    const int32_t Index = FindLastMarkerOfLists(Numbered.FirstMarkerIndex, *Numbered.ListNos);
    if (Index >= 0)
      Locate(GetMarkers(false)->Items(Index));
  }
  if (HasNames) {
    const int32_t Index = FindLastSeqOfNames(Numbered.FirstSeqIndex, *Numbered.SeqNames);
    if (Index >= 0)
      Locate(GetSeqList(false)->Items(Index));
  }
  // 4.
  if (Beyond) {
    int32_t ItemNo = Numbered.LastItem;
    ClampItemNo(ItemNo);
    ReformatAbsoluteRoot(*this, ItemNo);
    return;
  }
  // 5.
  if (LastChanged < 0 || DrawItems.Empty())
    return;
  int32_t First = 0, Last = 0;
  ExpandToParas(std::min(Numbered.LastItem + 1, LastChanged), LastChanged, First, Last);
  int32_t LastDrawNo = 0, LastDrawOffs = 0;
  GetItemEndDrawPos(Last, LastDrawNo, LastDrawOffs);
  const int32_t FirstDrawNo = FindItemFirstDrawItem(First);
  if (FirstDrawNo < 0 || LastDrawNo < 0)
    return;
  AddUndoReformatRange(First, Last, false);
  TCaretKeeper Caret(*this);
  ReformatParasOfRange(FirstDrawNo, LastDrawNo, 0, true);
  Caret.Restore();
}

void TMVEditMVData::UpdateNumberingOfRange(int32_t First, int32_t Last) {
  const TMVNumberedItems Numbered = CollectNumberedItems(First, Last, false);
  UpdateNumberingAfter(Numbered);
}
