/*
 * Gives an editable document its lifetime, its undo bracket and a caret that survives a new
 * layout. A Begin call sets Recording, GetActiveUndoList turns that into a list or null, and the
 * Add methods append to that list, so a group must be begun before its records are added. Layout
 * replaces the draw items, so FormatDocument and SetControlSize turn the caret into an item
 * position beforehand and look up its draw item again afterwards. Deleting unused styles takes two
 * calls, RemoveUnusedStyles and then AfterDeleteStyles, linked by FDeletingStyles.
 */
#include "engine/edit/EditMVData.h"

#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/ControlItem.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

// --- Engine-wide caret settings ---------------------------------------------------------------

namespace {
int32_t GCaretWidth = 1;
int32_t GCaretVerticalMargin = 0;
int32_t GMaxCaretHeight = 1000;
}  // namespace

int32_t mvx::CaretWidth() { return GCaretWidth; }
// This setter and the two below only store the value; a caret already on screen is not redrawn by
// them.
void mvx::SetCaretWidth(int32_t Value) { GCaretWidth = Value; }
int32_t mvx::CaretVerticalMargin() { return GCaretVerticalMargin; }
void mvx::SetCaretVerticalMargin(int32_t Value) { GCaretVerticalMargin = Value; }
int32_t mvx::MaxCaretHeight() { return GMaxCaretHeight; }
void mvx::SetMaxCaretHeight(int32_t Value) { GMaxCaretHeight = Value; }

void TMVCharPos::Assign(const TMVCharPos& Source) {
  CaretX = Source.CaretX;
  DrawItemIndex = Source.DrawItemIndex;
  CharOffset = Source.CharOffset;
}

// --- Creation ---------------------------------------------------------------------------------

TMVEditMVData::TMVEditMVData() {
  // The lists act on the absolute root's data; a document nested in a cell is bound to the
  // root it lives in once it has one, which is the same object here at construction.
  UndoHistory = std::make_unique<TMVUndoList>(this);
  RedoHistory = std::make_unique<TMVRedoList>(this);
  // The sink forwards the model's calls to the two lists, so it is registered once both exist.
  SetUndoSink(&FUndoSink);
}

TMVEditMVData::~TMVEditMVData() {
  // The sink is a member of this object, and the base destructors still run after it is gone, so
  // the model must let go of it first.
  SetUndoSink(nullptr);
  // The records may hold items of this document's kind; they go before the items do.
  RedoHistory.reset();
  UndoHistory.reset();
}

void TMVEditMVData::Clear() {
  TMVControlData::Clear();
  ClearUndoLists();
  LastSwitchableTextStyle = 0;
  SetCurrentTextStyle(0);
  SetCurrentParaStyle(0);
  // FormatDocument reads this as "do not keep the styles" when it updates the caret, then resets
  // it. A format that returns early leaves it set for the next one.
  JustCleared = true;
}

void TMVEditMVData::ClearUndoLists() {
  UndoHistory->Clear();
  RedoHistory->Clear();
}

// First half of the deletion: the base marks what the document uses, then the current styles are
// added to the marks. A negative current style is not marked.
void TMVEditMVData::RemoveUnusedStyles(TMVDeleteUnusedStylesData& Data) {
  TMVControlData::RemoveUnusedStyles(Data);
  if (Data.Cleans(mvskText) && CurrentTextStyle >= 0) {
    // The current text style may stand for the paragraph's default, so it is resolved to a real
    // style number before being marked.
    CurrentTextStyle = GetActualCurTextStyle();
    Data.MarkUsed(mvskText, CurrentTextStyle);
  }
  if (Data.Cleans(mvskPara) && CurrentParaStyle >= 0)
    Data.MarkUsed(mvskPara, CurrentParaStyle);
  // Borrowed: Data must stay alive until AfterDeleteStyles has run.
  FDeletingStyles = &Data;
}

void TMVEditMVData::AfterDeleteStyles() {
  if (const TMVDeleteUnusedStylesData* Data = FDeletingStyles) {
    // Cleared at once, so a further call without a new RemoveUnusedStyles goes straight to the
    // base and renumbers nothing twice.
    FDeletingStyles = nullptr;
    ClearUndoLists();
    if (Data->Cleans(mvskText)) {
      // The mark is read with the old number, before renumbering; a mark below 1 means that the
      // style was not in use.
      LastSwitchableTextStyle = Data->Mark(mvskText, LastSwitchableTextStyle) < 1
                                    ? 0
                                    : Data->Renumber(mvskText, LastSwitchableTextStyle);
      CurrentTextStyle = Data->Renumber(mvskText, CurrentTextStyle);
    }
    if (Data->Cleans(mvskPara))
      CurrentParaStyle = Data->Renumber(mvskPara, CurrentParaStyle);
    if (!KeepsStylesAfterDeletion()) {
      // The fields already hold the new numbers; passing them through the virtual setters lets the
      // owning editor report them.
      SetCurrentTextStyle(CurrentTextStyle);
      SetCurrentParaStyle(CurrentParaStyle);
    }
  }
  TMVControlData::AfterDeleteStyles();
}

// --- Undo bracket -----------------------------------------------------------------------------

bool TMVEditMVData::BeginUndoGroup(int32_t UndoType, bool NotifyChanging) {
  return BeginCaptionedUndoGroup(UndoType, std::string(), NotifyChanging);
}

bool TMVEditMVData::BeginCaptionedUndoGroup(int32_t UndoType, const std::string& Caption, bool NotifyChanging) {
  // The notification comes before the group is opened, because its handler may move a cell
  // editor's records into this document's undo list. It also precedes the reading of the caret,
  // which the new group stores.
  if (NotifyChanging)
    NotifyNestedChanging();
  const int32_t ItemNo = GetCaretItemNo();
  const int32_t Offs = GetCaretOffset();
  const bool Begun = UndoHistory->BeginGroup(uint8_t(UndoType), Caption, ItemNo, Offs);
  // After a refusal nothing is active, so the records of the edit that follows are dropped instead
  // of joining an older group.
  Recording = Begun ? mvurUndo : mvurNone;
  return Begun;
}

bool TMVEditMVData::BeginRedoGroup(int32_t UndoType, const std::string& Caption) {
  const int32_t ItemNo = GetCaretItemNo();
  const int32_t Offs = GetCaretOffset();
  const bool Begun = RedoHistory->BeginGroup(uint8_t(UndoType), Caption, ItemNo, Offs);
  Recording = Begun ? mvurRedo : mvurNone;
  return Begun;
}

TMVUndoList* TMVEditMVData::GetActiveUndoList() const {
  switch (Recording) {
    case mvurUndo:
      // The limit is read at every call, so setting it to 0 stops recording even while Recording
      // still says mvurUndo. The redo list has no such check.
      return UndoHistory->Limit != 0 ? UndoHistory.get() : nullptr;
    case mvurRedo:
      return RedoHistory.get();
    case mvurNone:
      return nullptr;
  }
  return nullptr;
}

void TMVEditMVData::AddUndoInfo(std::unique_ptr<TMVUndoInfo> Record) {
  if (TMVUndoList* List = GetActiveUndoList())
    List->AddInfo(std::move(Record));
}

void TMVEditMVData::SetUndoGroupMode(bool Enter) { UndoHistory->SetGroupMode(Enter); }

void TMVEditMVData::NotifyNestedChanging() {
  // FChanging stops a handler that begins another notifying group on this document from entering
  // here again.
  if (NoNotifications || FChanging)
    return;
  FChanging = true;
  try {
    // The chosen item takes precedence; the item that holds this document is told only when none
    // is chosen.
    TCustomMVItemInfo* Item =
        InteractionOrNone().ChosenItem != nullptr ? InteractionOrNone().ChosenItem : GetOwnerItem();
    if (Item != nullptr && OnItemChanging)
      OnItemChanging(*this, *Item);
  } catch (...) {
    // Without this reset, a handler that raises would silence every later notification.
    FChanging = false;
    throw;
  }
  FChanging = false;
}

// The list is looked up before the record is built, so nothing is allocated when nothing records.
// AddUndoReformatRange does the same.
void TMVEditMVData::AddUndoModifyTerminator(int32_t ItemNo, bool Opening) {
  TMVUndoList* List = GetActiveUndoList();
  if (List == nullptr)
    return;
  auto Record = std::make_unique<TMVUndoModifyItemTerminator>();
  Record->ItemNo = ItemNo;
  Record->Opening = Opening;
  List->AddInfo(std::move(Record));
}

void TMVEditMVData::AddUndoReformatRange(int32_t ItemNo, int32_t LastItemNo, bool FullReformat) {
  TMVUndoList* List = GetActiveUndoList();
  if (List == nullptr)
    return;
  auto Record = std::make_unique<TMVUndoReformateRange>();
  Record->ItemNo = ItemNo;
  Record->LastAffectedItemNo = LastItemNo;
  Record->FullReformat = FullReformat;
  List->AddInfo(std::move(Record));
}

void TMVEditMVData::Change(bool ClearRedo) {
  if (!KeepPendingTag)
    PendingTag = int32_t(0);
  // Performing an undo must pass false here, since the redo list then holds the records that undo
  // has just made.
  if (ClearRedo)
    RedoHistory->Clear();
}

// --- Formatting -------------------------------------------------------------------------------

void TMVEditMVData::ResetFormatting() {
  // The caret indexes and the resizer refer to the present draw items, so they go before the base
  // drops the layout.
  CaretPositions.Clear();
  CaretDrawItem = -1;
  CaretPosIndex = -1;
  ItemResizer.reset();
  PendingTag = int32_t(0);
  KeepPendingTag = false;
  CustomCaretTimerOn = false;
  CustomCaretBackground.reset();
  TMVControlData::ResetFormatting();
}

void TMVEditMVData::AssignChosenMVData(TCustomMVFormattedData* Data, TCustomMVItemInfo* Item) {
  // Kept only to be compared by address; assigning the same item again fires no event.
  const TCustomMVItemInfo* Before = InteractionOrNone().ChosenItem;
  TMVControlData::AssignChosenMVData(Data, Item);
  if (InteractionOrNone().ChosenItem != Before)
    FireCaretMove();
}

void TMVEditMVData::UnassignChosenMVData(TCustomMVItemInfo* Except) {
  // Something other than Except is released: the chosen item or the item of the edited cell.
  const TCustomMVItemInfo* Chosen = InteractionOrNone().ChosenItem;
  const TCustomMVItemInfo* Edited = GetSelectionItem();
  // Worked out before the base call, which releases the items. If Except is the chosen item and no
  // cell is edited, nothing is released and no event fires.
  const bool Releases = (Chosen != nullptr && Chosen != Except) || (Edited != nullptr && Edited != Except);
  TMVControlData::UnassignChosenMVData(Except);
  if (Releases && !InNoEventsState())
    FireCaretMove();
}

bool TMVEditMVData::InNoEventsState() const {
  for (const TCustomMVData* Data = this; Data != nullptr;) {
    if ((Data->State() & mvstNoEvents) != 0)
      return true;
    const TCustomMVData* Parent = Data->GetParentData();
    // A root may answer itself as its parent, which ends the walk just as null does.
    Data = Parent != Data ? Parent : nullptr;
  }
  return false;
}

void TMVEditMVData::FormatDocument(bool KeepPosition, bool FullFormat, bool ReformatFlagA, bool ReformatFlagB,
                                   bool OnlyTail, TCanvas* Canvas, int32_t Depth, bool NoScroll) {
  if (NoFormatting)
    return;
  // An empty document gets its empty text item first (which formats it).
  if (GetItemCount() == 0 && GetStyle() != nullptr) {
    EnsureNotEmpty();
    return;
  }
  if (SkipNextFormat) {
    // The empty-document case above returns first, so this one-shot flag is not used up there.
    SkipNextFormat = false;
    return;
  }
  // Laying out for another canvas leaves the caret, the selection and the resizer alone.
  const bool ScreenFormat = Canvas == nullptr || Canvas == GetFormatCanvas();
  if (!ScreenFormat || GetStyle() == nullptr) {
    TMVControlData::FormatDocument(KeepPosition, FullFormat, ReformatFlagA, ReformatFlagB, OnlyTail, Canvas, Depth,
                                   NoScroll);
    return;
  }
  // The caret as an item position before, back to a draw position after.
  const bool KeepCaret = (KeepPosition || OnlyTail) && CaretDrawItem >= 0 && CaretPosIndex >= 0 &&
                         CaretPosIndex < CaretPositions.Count();
  int32_t CaretItemNo = -1, CaretOffs = 0;
  if (KeepCaret) {
    const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
    DrawItemPosToItemPos(Pos.DrawItemIndex, Pos.CharOffset, CaretItemNo, CaretOffs);
  }
  TMVControlData::FormatDocument(KeepPosition, FullFormat, ReformatFlagA, ReformatFlagB, OnlyTail, Canvas, Depth,
                                 NoScroll);
  if (KeepCaret && CaretItemNo >= 0 && CaretItemNo < GetItemCount()) {
    int32_t DrawNo = -1, DrawOffs = 0;
    ItemPosToDrawItemPos(CaretItemNo, CaretOffs, DrawNo, DrawOffs);
    CaretDrawItem = DrawNo;
    // The hint is the wanted offset minus 2: offset 5 gives 3, offset 1 gives -1, and offset 0
    // gives -2, the start of the draw item.
    BuildCaretPositions(DrawOffs - 2);
  } else {
    // No caret to keep: an empty selection goes before the first item's content, at offset 1 for
    // text (style number 0 or more) and 0 for anything else or an empty document.
    SetSelectionBounds(0, 0, GetItemCount() > 0 && GetItemStyleNo(0) >= 0 ? 1 : 0,
                       GetItemCount() > 0 && GetItemStyleNo(0) >= 0 ? 1 : 0);
    if (DrawItems.Empty()) {
      CaretDrawItem = -1;
      CaretPositions.Clear();
      CaretPosIndex = -1;
    } else {
      CaretDrawItem = 0;
      BuildCaretPositions(-2);
    }
  }
  // The handles go with the new layout: the resizer is made again for it.
  CloseItemResizer();
  UpdateCaret(false, !JustCleared, false);
  JustCleared = false;
}

// --- Control items ----------------------------------------------------------------------------

void TMVEditMVData::SetControlSize(int32_t ItemNo, int32_t Width, bool Reformat, int32_t Height) {
  // Raises for any other item class, which the static_cast below relies on.
  CheckItemClass(ItemNo, TMVControlItemInfo::ClassInfo);
  IMVControl* Control = static_cast<TMVControlItemInfo*>(GetItem(ItemNo))->Control.get();
  if (Control == nullptr || (Control->Width() == Width && Control->Height() == Height))
    return;
  {
    // The control's own size notification must not start a second adjustment.
    struct TResizing {
      IMVControl*& Slot;
      // The slot is emptied on leaving the block even if the control raises, and before the layout
      // below starts.
      ~TResizing() { Slot = nullptr; }
    } Resizing{ControlBeingResized};
    ControlBeingResized = Control;
    Control->SetWidth(Width);
    Control->SetHeight(Height);
  }
  // -1 stands for no layout wanted or possible: Reformat is off, there is no format canvas, or the
  // item has no draw item. The control keeps its new size in each case.
  const int32_t DrawNo = Reformat && GetFormatCanvas() != nullptr ? FindItemFirstDrawItem(ItemNo) : -1;
  if (DrawNo < 0)
    return;
  // The paragraphs of the item are laid out again; the caret stays on its item position.
  const bool KeepCaret = CaretDrawItem >= 0 && CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count();
  int32_t CaretItemNo = -1, CaretOffs = 0;
  if (KeepCaret) {
    const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
    DrawItemPosToItemPos(Pos.DrawItemIndex, Pos.CharOffset, CaretItemNo, CaretOffs);
  }
  ReformatParasOfRange(DrawNo, DrawNo, 0, false);
  if (KeepCaret && CaretItemNo >= 0 && CaretItemNo < GetItemCount()) {
    int32_t CaretDrawNo = -1, DrawOffs = 0;
    ItemPosToDrawItemPos(CaretItemNo, CaretOffs, CaretDrawNo, DrawOffs);
    CaretDrawItem = CaretDrawNo;
    // Same hint as in FormatDocument. Only the positions are rebuilt; UpdateCaret is not called,
    // so showing the caret at its new place is left to the caller.
    BuildCaretPositions(DrawOffs - 2);
  }
}
