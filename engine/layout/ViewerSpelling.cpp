// The viewer's side of live spelling after edits (the marks move with the text, and only a word
// that lost its mark is checked again), the spelling marks of the whole document tree, the
// animators, and repainting down the chain of nested editors.
#include <functional>
#include <mutex>
#include <string>

#include "engine/layout/Animation.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/ItemInfo.h"

namespace {

TCustomMarrowView* RootViewerOf(TCustomMVData& Data) {
  auto* Root = dynamic_cast<TMarrowViewMVData*>(Data.GetAbsoluteRootData());
  return Root != nullptr ? &Root->MarrowView() : nullptr;
}

// Every item of Data and of the documents inside its items (table cells), depth first.
void ForEachItem(TCustomMVData& Data, const std::function<void(TCustomMVData&, int32_t)>& Visit) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    Visit(Data, I);
    if (Data.GetItem(I)->StyleNo >= 0 || !Data.GetItem(I)->GetBoolProperty(mviqHasSubDocuments))
      continue;
    for (TCustomMVData* Sub : Data.SubDocumentsOf(I))
      if (Sub != nullptr)
        ForEachItem(*Sub, Visit);
  }
}

// The text item ItemNo of Data, or none.
TCustomMVItemInfo* TextItem(TCustomMVData* Data, int32_t ItemNo) {
  if (Data == nullptr || ItemNo < 0 || ItemNo >= Data->GetItemCount())
    return nullptr;
  TCustomMVItemInfo* Item = Data->GetItem(ItemNo);
  return Item->StyleNo >= 0 ? Item : nullptr;
}

}  // namespace

// After marks were shifted: a touched mark makes the item's unmarked words checked again from
// its start; otherwise the edited word is checked when the caret leaves it. A thread that has
// not reached the item yet checks it anyway.
static void AfterMarksShifted(TCustomMarrowView& Root, TMVLiveSpeller& Speller, TCustomMVData& MVData,
                              TCustomMVItemInfo& Item, int32_t ItemNo, bool Touched, bool Past) {
  if (!Past) {
    Item.SpellChecked = false;
    return;
  }
  if (Touched) {
    Speller.SetWordModified(false);
    Speller.SetCheckUnmarkedOnly(true);
    Root.LiveSpellingSetBack(MVData, ItemNo, 0);
  } else {
    Speller.SetWordModified(true);
  }
}

void TCustomMarrowView::LiveSpellingAfterInsert(TCustomMVData& MVData, int32_t ItemNo, int32_t Pos) {
  TCustomMarrowView* Root = RootViewerOf(MVData);
  if (Root == nullptr || !Root->FSpeller)
    return;
  // The items are MVData's (a cell being edited lends its items to its editor); the thread
  // knows the document they stand for.
  TCustomMVData* Source = MVData.GetSourceMVData();
  TCustomMVItemInfo* Item = TextItem(&MVData, ItemNo);
  if (Item == nullptr)
    return;
  // The item's text holds the character typed at Pos.
  const std::string Text = MVData.GetItemTextA(ItemNo);
  if (Pos < 1 || size_t(Pos) > Text.size()) {
    Item->DropWordPaintersFrom(Pos);
    Root->LiveSpellingSetBack(MVData, ItemNo, 0);
    return;
  }
  const bool Touched = Item->ShiftWordPaintersOnInsert(Pos, Text, &MVData, Text[size_t(Pos - 1)]);
  const bool Past = Root->FSpeller->IsPastPosition(Source, ItemNo);
  {
    std::lock_guard<std::mutex> Lock(Root->FSpellingLock);
    Root->FSpelling.ModifiedWord = Past && !Touched;
    Root->FSpelling.CheckUnchecked = Past && Touched;
  }
  AfterMarksShifted(*Root, *Root->FSpeller, MVData, *Item, ItemNo, Touched, Past);
}

void TCustomMarrowView::LiveSpellingAfterDelete(TCustomMVData& MVData, int32_t ItemNo, int32_t Pos, int32_t Count) {
  TCustomMarrowView* Root = RootViewerOf(MVData);
  if (Root == nullptr || !Root->FSpeller)
    return;
  TCustomMVData* Source = MVData.GetSourceMVData();
  TCustomMVItemInfo* Item = TextItem(&MVData, ItemNo);
  if (Item == nullptr || Count <= 0)
    return;
  const bool Touched = Item->ShiftWordPaintersOnDelete(Pos, Count);
  const bool Past = Root->FSpeller->IsPastPosition(Source, ItemNo);
  {
    std::lock_guard<std::mutex> Lock(Root->FSpellingLock);
    Root->FSpelling.ModifiedWord = Past && !Touched;
    Root->FSpelling.CheckUnchecked = Past && Touched;
  }
  AfterMarksShifted(*Root, *Root->FSpeller, MVData, *Item, ItemNo, Touched, Past);
}

void TCustomMarrowView::LiveSpellingRecheckModified(TCustomMVData& MVData, int32_t ItemNo) {
  TCustomMarrowView* Root = RootViewerOf(MVData);
  if (Root == nullptr || !Root->FSpeller || !Root->FSpeller->WordModified())
    return;
  TMVLiveSpeller& Speller = *Root->FSpeller;
  Speller.StopChecking(true);
  Speller.SetWordModified(false);
  Speller.SetCheckUnmarkedOnly(true);
  {
    std::lock_guard<std::mutex> Lock(Root->FSpellingLock);
    Root->FSpelling.ModifiedWord = false;
    Root->FSpelling.CheckUnchecked = true;
  }
  Root->LiveSpellingSetBack(MVData, ItemNo, 0);
  Speller.DelayAndResume();
}

void TCustomMarrowView::LiveSpellingDelay() {
  if (!FSpeller)
    return;
  FSpeller->StopChecking(false);
  FSpeller->DelayAndResume();
}

void TCustomMarrowView::ClearLiveSpellingResults() {
  TSpellingPause Pause(*this);
  ForEachItem(*FMVData, [](TCustomMVData& Data, int32_t I) {
    TCustomMVItemInfo* Item = Data.GetItem(I);
    Item->DropMisspellPainters();
    Item->SpellChecked = false;
  });
}

void TCustomMarrowView::LiveSpellingValidateWord(const std::string& Word) {
  bool Dropped = false;
  {
    TSpellingPause Pause(*this);
    ForEachItem(*FMVData, [&](TCustomMVData& Data, int32_t I) {
      TCustomMVItemInfo* Item = Data.GetItem(I);
      if (Item->StyleNo >= 0 && Item->WordPainters && Item->DropMisspellPaintersForWord(Data.GetItemTextA(I), Word))
        Dropped = true;
    });
  }
  if (Dropped)
    InvalidateChain();
}

void TCustomMarrowView::KillAnimators() {
  StopAnimation();
  if (FMVData->Animators)
    FMVData->Animators->FreeAll();
  FMVData->Animators.reset();
}

void TCustomMarrowView::InvalidateChain() {
  Invalidate();
  TCustomControl* Editor = GetInplaceEditor();
  while (Editor != nullptr && Editor->HandleAllocated() && (Editor->ComponentState() & csDestroying) == 0) {
    Editor->Invalidate();
    auto* Scroller = dynamic_cast<TMVScroller*>(Editor);
    Editor = Scroller != nullptr ? Scroller->GetInplaceEditor() : nullptr;
  }
}
