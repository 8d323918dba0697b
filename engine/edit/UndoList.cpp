#include "engine/edit/UndoList.h"

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/MarrowViewError.h"

#include <algorithm>
#include <utility>

namespace {
inline constexpr const char* SUndoBufferEmpty = "Undo buffer is empty";
inline constexpr const char* SEmptyUndoList = "Can't modify empty undo list";
inline constexpr const char* SIncorrectAdding = "Incorrect adding into undo list";

// A group holding a single typing record takes no further records.
bool IsLoneTypingGroup(const TMVUndoInfos& Group) {
  return Group.Count() == 1 && Group.Items(0)->Kind == mvurkTyping;
}
}  // namespace

// --- One group --------------------------------------------------------------------------------

void TMVUndoInfos::BindToList(TMVUndoList* List) {
  for (int32_t I = 0; I < Count(); ++I)
    Items(I)->List = List;
}

bool TMVUndoInfos::IsTypingGroup() const {
  return Count() > 0 && (dynamic_cast<const TMVUndoTypingInfo*>(Items(0)) != nullptr ||
                         dynamic_cast<const TMVRedoTypingInfo*>(Items(0)) != nullptr);
}

bool TMVUndoInfos::IsExhausted() const {
  if (Count() == 0)
    return true;
  if (const auto* Typing = dynamic_cast<const TMVUndoTypingInfo*>(Items(0)))
    return Typing->Length == 0;
  if (const auto* Typing = dynamic_cast<const TMVRedoTypingInfo*>(Items(0)))
    return Typing->Text.empty();
  if (const auto* Composite = dynamic_cast<const TMVCompositeUndo*>(Items(0)))
    return Composite->UndoList == nullptr || Composite->UndoList->Count() == 0;
  return true;
}

void TMVUndoInfos::Perform(TMVEditMVData& Data, bool Reformat) {
  // 1.
  if (Count() == 0)
    return;
  // 2.
  Data.Deselect(nullptr, false);

  // 3. Range pass, from the last record to the first: what the group changes in the layout.
  bool FormatNeeded = false, RootReformat = false;
  int32_t First = Data.GetItemCount() - 1, Last = 0, Sum = 0;
  for (int32_t I = Count() - 1; I >= 0; --I) {
    const TMVUndoInfo& Info = *Items(I);
    FormatNeeded = FormatNeeded || Info.RequiresFormat();
    RootReformat = RootReformat || Info.RequiresRootReformat();
    int32_t InfoFirst = INT32_MIN, InfoLast = INT32_MIN;
    Info.GetAffectedItemRange(InfoFirst, InfoLast, Data);
    if (InfoFirst != INT32_MIN && InfoLast != INT32_MIN) {
      InfoLast += Sum + std::max(Info.ItemsAdded(), 0);
      First = std::min(First, InfoFirst);
      Last = std::max(Last, InfoLast);
    }
    Sum += Info.ItemsAdded();
  }

  // 4. The range normalised and turned into the draw items of whole paragraphs, taken from the
  // layout as it is before the change.
  if (Last < First)
    std::swap(First, Last);
  First = std::max(First, 0);
  Last = std::max(Last, First);
  if (Sum + Last < First)
    Last = First - Sum;
  Last = std::min(Last, Data.GetItemCount() - 1);
  int32_t FirstDrawNo = -1, LastDrawNo = -1;
  const bool HasLayout = !Data.DrawItems.Empty() && Data.GetItemCount() > 0 && Last >= First;
  if (HasLayout) {
    int32_t Offs = 0;
    Data.ItemPosToDrawItemPos(First, Data.GetItem(First)->StyleNo >= 0 ? 1 : 0, FirstDrawNo, Offs);
    Data.ItemPosToDrawItemPos(Last, Data.GetItemEndOffset(Last), LastDrawNo, Offs);
    if (FirstDrawNo < 0)
      FirstDrawNo = 0;
    if (LastDrawNo < 0)
      LastDrawNo = Data.DrawItems.Count() - 1;
    int32_t NewFirst = FirstDrawNo, NewLast = LastDrawNo;
    Data.ExpandToNeighbourParas(FirstDrawNo, LastDrawNo, NewFirst, NewLast);
    FirstDrawNo = NewFirst;
    LastDrawNo = NewLast;
  }

  // 5. Perform pass, from the last record to the first. Between a closing terminator (met
  // first) and its opening one the full-reformat questions are not asked; the closing
  // terminator's state carries to the opening one.
  bool FullReformat = false, InBlock = false;
  for (int32_t I = Count() - 1; I >= 0; --I) {
    TMVUndoInfo& Info = *Items(I);
    const auto* Terminator = dynamic_cast<const TMVUndoModifyItemTerminator*>(&Info);
    if (!InBlock)
      FullReformat = FormatNeeded && (FullReformat || Info.RequiresFullReformatBefore(Data));
    if (Info.RequiresFormattedDocument()) {
      Data.Format(false);
      FormatNeeded = false;
    }
    Info.Undo(Data);
    if (Terminator != nullptr)
      InBlock = !Terminator->Opening;
    if (!InBlock)
      FullReformat = FormatNeeded && (FullReformat || Info.RequiresFullReformatAfter(Data));
  }

  // 6. The touched lines lose their misspelling marks.
  if (Data.GetItemCount() > 0) {
    int32_t SpellFirst = First, SpellLast = Last + Sum;
    Data.ClampItemNo(SpellFirst);
    Data.ClampItemNo(SpellLast);
    if (SpellLast < SpellFirst)
      SpellLast = SpellFirst;
    Data.ExpandToParaSections(SpellFirst, SpellLast, SpellFirst, SpellLast);
    for (int32_t ItemNo = SpellFirst; ItemNo <= SpellLast; ++ItemNo)
      Data.GetItem(ItemNo)->DropMisspellPainters();
  }

  // 7. Reformatting: the paragraphs of the draw range, or the whole document when a record
  // asked for it and the document's minimal width moved off the document width.
  bool LaidOut = !FormatNeeded;
  if (Reformat && FormatNeeded && Data.GetFormatCanvas() != nullptr) {
    bool Whole = !HasLayout || Data.GetItemCount() == 0;
    if (!Whole && FullReformat)
      Whole = Data.CalculateMinDocWidth(0, nullptr, *Data.GetFormatCanvas()) != Data.DocumentWidth;
    if (Whole)
      Data.Format(false);
    else
      Data.ReformatParasOfRange(FirstDrawNo, LastDrawNo, Sum, false);
    LaidOut = true;
  }

  // 8. The caret goes where the group was opened.
  if (LaidOut && Data.GetInplaceEditor() == nullptr && !Data.DrawItems.Empty() && CaretItemNo >= 0 &&
      CaretItemNo < Data.GetItemCount()) {
    Data.DoSetSelectionItemBounds(CaretItemNo, CaretOffs, CaretItemNo, CaretOffs);
    if (Data.SelEndDrawNo >= 0 && Data.SelEndDrawNo < Data.DrawItems.Count()) {
      Data.CaretDrawItem = Data.SelEndDrawNo;
      Data.BuildCaretPositions(Data.SelEndOffs - 2);
      // The caret is shown where it now stands, whoever asked for the undo.
      Data.UpdateCaret(true, false, false);
    }
  }
  Data.Invalidate();
  if (RootReformat && LaidOut)
    if (auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data.GetAbsoluteRootData()))
      Root->Format(false);
}

// --- The list ---------------------------------------------------------------------------------

TMVUndoList::TMVUndoList(TMVEditMVData* Document) : Document(Document) {}

bool TMVUndoList::BeginGroup(uint8_t UndoType, const std::string& Caption, int32_t CaretItemNo, int32_t CaretOffs) {
  if (Limit == 0)
    return false;
  const bool Opens = GroupMode <= 0 || Count() == 0 || IsLoneTypingGroup(*LastGroup());
  if (!Opens)
    return true;
  if (Limit > 0 && Count() >= Limit)
    Delete(0);
  // The list may have become empty just now (a limit of 1): only an existing empty group
  // gives way.
  std::string NewCaption = Caption;
  if (TMVUndoInfos* Last = LastGroup(); Last != nullptr && Last->Count() == 0) {
    CaretItemNo = Last->CaretItemNo;
    CaretOffs = Last->CaretOffs;
    NewCaption = Last->Caption;
    Delete(Count() - 1);
  }
  auto Group = std::make_unique<TMVUndoInfos>();
  Group->UndoType = UndoType;
  Group->Caption = std::move(NewCaption);
  Group->CaretItemNo = CaretItemNo;
  Group->CaretOffs = CaretOffs;
  Add(std::move(Group));
  return true;
}

void TMVUndoList::AddInfo(std::unique_ptr<TMVUndoInfo> Record) {
  TMVUndoInfos* Last = LastGroup();
  if (Last == nullptr)
    throw EMarrowViewError(SEmptyUndoList);
  if (IsLoneTypingGroup(*Last))
    throw EMarrowViewError(SIncorrectAdding);
  Record->List = this;
  Last->Add(std::move(Record));
}

void TMVUndoList::AddInfos(std::unique_ptr<TMVUndoInfos> Group) {
  Group->BindToList(this);
  Add(std::move(Group));
}

void TMVUndoList::DeleteEmptyLastGroup() {
  if (Count() > 0 && GroupMode <= 0 && LastGroup()->Count() == 0)
    Delete(Count() - 1);
}

uint8_t TMVUndoList::GetLastUndoType() const { return Count() > 0 ? LastGroup()->UndoType : 0; }

void TMVUndoList::AddTyping(int32_t ItemNo, int32_t Index, bool Unicode) {
  if (Limit == 0)
    return;
  if (Count() > 0 && LastGroup()->Count() == 0)
    Delete(Count() - 1);
  if (TMVUndoInfos* Last = LastGroup(); Last != nullptr && Last->Count() > 0)
    if (auto* Typing = dynamic_cast<TMVUndoTypingInfo*>(Last->Items(0));
        Typing != nullptr && Typing->ItemNo == ItemNo && int64_t(Typing->Index) + Typing->Length == Index) {
      ++Typing->Length;
      ++Last->CaretOffs;
      return;
    }
  BeginGroup(mvutTyping, std::string(), ItemNo, Index);
  auto Typing = std::make_unique<TMVUndoTypingInfo>();
  Typing->ItemNo = ItemNo;
  Typing->Index = Index;
  Typing->Length = 1;
  Typing->Unicode = Unicode;
  AddInfo(std::move(Typing));
}

void TMVUndoList::AddRedoTyping(const std::string& Text, int32_t ItemNo, int32_t Position) {
  if (Count() > 0 && LastGroup()->Count() == 0)
    Delete(Count() - 1);
  if (TMVUndoInfos* Last = LastGroup(); Last != nullptr && Last->Count() > 0)
    if (auto* Typing = dynamic_cast<TMVRedoTypingInfo*>(Last->Items(0));
        Typing != nullptr && Typing->ItemNo == ItemNo && int64_t(Typing->Position) - Typing->CharCount() == Position) {
      Typing->Text += Text;
      --Last->CaretOffs;
      return;
    }
  BeginGroup(mvutTyping, std::string(), ItemNo, Position);
  auto Typing = std::make_unique<TMVRedoTypingInfo>();
  Typing->ItemNo = ItemNo;
  Typing->Position = Position;
  Typing->Text = Text;
  Typing->Unicode = Text.size() > 1;
  AddInfo(std::move(Typing));
}

void TMVUndoList::Undo(TMVEditMVData& Data) { PerformLast(Data, false); }

void TMVUndoList::Redo(TMVEditMVData& Data) { PerformLast(Data, true); }

bool TMVUndoList::GroupFitsDocument(const TMVUndoInfos& Group, int32_t ItemCount) const {
  int64_t Items = ItemCount;
  for (int32_t I = Group.Count() - 1; I >= 0; --I) {
    const TMVUndoInfo& Info = *Group.Items(I);
    if (Items > INT32_MAX || !Info.RefersWithin(int32_t(Items)))
      return false;
    Items += Info.ItemsAdded();
    if (Items < 0)
      return false;
  }
  return true;
}

void TMVUndoList::PerformLast(TMVEditMVData& Data, bool Redoing) {
  if (Count() == 0)
    throw EMarrowViewError(SUndoBufferEmpty);
  // A typing group is taken back (or typed again) whole: one step per word typed.
  const bool Typing = LastGroup()->IsTypingGroup();
  TMVUndoList& Opposite = Redoing ? static_cast<TMVUndoList&>(*Data.UndoHistory) : *Data.RedoHistory;
  for (;;) {
    TMVUndoInfos& Group = *LastGroup();
    // A damaged history (a record about an item the document does not have) fails before
    // anything changes.
    if (!GroupFitsDocument(Group, Data.GetItemCount()))
      throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
    const int32_t GroupCount = Count();
    if (Redoing)
      Data.BeginCaptionedUndoGroup(Group.UndoType, Group.Caption, true);
    else
      Data.BeginRedoGroup(Group.UndoType, Group.Caption);
    try {
      Group.Perform(Data, ReformatLock <= 0);
    } catch (...) {
      Opposite.DeleteEmptyLastGroup();
      throw;
    }
    // A group whose records recorded nothing (a nested history records into its own lists)
    // leaves no empty step behind in the opposite list.
    Opposite.DeleteEmptyLastGroup();
    AfterPerform();
    if (!Typing || Count() < GroupCount)
      return;
  }
}

void TMVUndoList::AfterPerform() {
  TMVUndoInfos* Last = LastGroup();
  if (Last == nullptr)
    return;
  if (Last->IsExhausted()) {
    Delete(Count() - 1);
    return;
  }
  if (dynamic_cast<const TMVUndoTypingInfo*>(Last->Items(0)) != nullptr)
    --Last->CaretOffs;
  else
    ++Last->CaretOffs;
}
