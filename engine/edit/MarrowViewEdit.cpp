// The editing control: construction and properties, nesting, the change and insertion
// brackets, undo routing, queries and the current styles. Messages, actions, the clipboard and
// drag and drop are in MarrowViewEditMessages.cpp.
#include "engine/edit/MarrowViewEdit.h"

#include <algorithm>

#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/MarrowViewEditData.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/PropertyRegistry.h"

namespace {
constexpr TCursor crIBeam = -4;
// The viewer flag the editor clears besides the hypertext-jumps bit.
constexpr uint16_t mvflViewerOnly = 8;

// The constructor's starting set and the registered default of the AcceptDragDropFormats property
// both come from here, so the two stay equal when the set is changed.
TMVDragDropFormats DefaultAcceptedFormats() {
  TMVDragDropFormats Formats = mvx::AllDragDropFormats();
  Formats.Exclude(mvddURL);
  return Formats;
}
}  // namespace

// --- Construction ---

TCustomMarrowViewEdit::TCustomMarrowViewEdit()
    : TCustomMarrowViewEdit([](TCustomMarrowView& Owner) { return std::make_unique<TMVEditorMVData>(Owner); }) {}

// MakeData must create a TMVEditorMVData or a class derived from it, because EditorData() casts
// the document without a check, and the first line of the body already relies on that.
TCustomMarrowViewEdit::TCustomMarrowViewEdit(const TDataFactory& MakeData)
    : TCustomMarrowView(MakeData), FEditorOptions{mvoCtrlJumps, mvoWantTabs} {
  // GetRootEditor finds an editor through its document's Editor() and settles for the asking
  // editor while that is null, so the binding comes before the rest of the setup.
  EditorData().BindEditor(this);
  FPaste = std::make_unique<TMVClipboardPaste>(EditData());
  // Pasting and cutting replace the selection: protected content refuses them as it refuses
  // any insertion.
  FPaste->BeforeChange = [this] { return MayReplaceSelection(); };
  // The sender is the root editor, so a paste inside a cell editor reaches the handler with the
  // outermost control.
  FPaste->OnPaste = [this](bool& DoDefault) {
    if (OnPaste)
      OnPaste(GetRootEditor(), DoDefault);
  };
  FDragDrop = std::make_unique<TMVEditorDragDrop>(EditData());
  FDragDrop->AcceptDragDropFormats = DefaultAcceptedFormats();
  BindDropEvents();
  SetCursor(crIBeam);
  // In this mode no thread is started here: NudgeLiveSpelling starts live spelling at the first
  // change that finds none running.
  SetLiveSpellingMode(mvlspOnChange);
  // Jumps are not built with the layout in an editor. SetReadOnly and Change switch them on and
  // off instead. The cast is needed because the bit operations are done in int.
  SetViewerFlags(uint16_t((ViewerFlags() & ~(mvflBuildJumps | mvflViewerOnly)) | mvflEditor));
  SetKeyboardScroll(false);
  TCustomMarrowView::SetTabNavigation(mvtnNone);
  // The same value is registered as the default of UndoLimit in StaticType, so the two must be
  // changed together.
  SetUndoLimit(-1);
}

TCustomMarrowViewEdit::~TCustomMarrowViewEdit() {
  // Set before anything is taken down: StyleEventsAllowed and FireCaretMove test this flag, so no
  // style or caret event reaches the application from a half-destroyed editor.
  SetComponentState(csDestroying);
  // The viewer clears the document after this editor has gone.
  EditorData().DropCaret.reset();
  // The document outlives this body, as the base class still holds it. With the binding cleared,
  // GetRootEditor sees a null Editor() and does not hand out a reference to the destroyed control.
  EditorData().BindEditor(nullptr);
}

// Connects the drag-and-drop helper to the application's events and translates the values both
// ways. The lambdas hold this and look at the handlers when a drop happens, so a handler assigned
// later is still called, and without one the arguments stay as they were.
void TCustomMarrowViewEdit::BindDropEvents() {
  FDragDrop->OnOleDrop = [this](const TFormatDragData& Data, int32_t X, int32_t Y, uint32_t& Effect, bool& DoDefault) {
    if (!OnOleDrop)
      return;
    // Move wins when several bits are set: an effect with both copy and move gives mvdeMove, and
    // one without the move bit gives mvdeCopy. The handler may change the choice, which is then
    // converted back.
    TMVOleDropEffect DropEffect = (Effect & DRAG_EFFECT_MOVE) != 0 ? mvdeMove : mvdeCopy;
    OnOleDrop(GetRootEditor(), Data, FDropShift, X, Y, mvx::MVOleEffectsToMV(FDropEffects), DropEffect, DoDefault);
    Effect = mvx::MVDropEffectToOle(DropEffect);
  };
  FDragDrop->OnDropFiles = [this](const std::vector<std::string>& Files, int32_t& FileAction, bool& DoDefault) {
    if (!OnDropFiles)
      return;
    // The handler needs a variable of the enumeration type, so the number is copied into one and
    // the handler's choice is copied back afterwards.
    TMVDropFileAction Action = TMVDropFileAction(FileAction);
    OnDropFiles(GetRootEditor(), Files, Action, DoDefault);
    FileAction = Action;
  };
}

TMVEditorMVData& TCustomMarrowViewEdit::EditorData() const { return static_cast<TMVEditorMVData&>(MVData()); }

TMVEditMVData& TCustomMarrowViewEdit::EditData() const { return EditorData(); }

// --- Properties ---

TMVDragDropFormats TCustomMarrowViewEdit::AcceptDragDropFormats() const { return FDragDrop->AcceptDragDropFormats; }

void TCustomMarrowViewEdit::SetAcceptDragDropFormats(TMVDragDropFormats Value) {
  FDragDrop->AcceptDragDropFormats = Value;
}

// The jump list exists for reading: it is built when the editor becomes read-only and dropped when
// it becomes editable. The caret is updated without scrolling, so the view stays where it is.
void TCustomMarrowViewEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (Value)
    ActivateJumps();
  else
    DeactivateJumps();
  UpdateInnermostCaret(false);
  Invalidate();
}

// The jump list is built from the laid-out hyperlinks: no new layout.
void TCustomMarrowViewEdit::ActivateJumps() { EditData().ActivateJumps(true); }

void TCustomMarrowViewEdit::DeactivateJumps() { EditData().DeactivateJumps(); }

int32_t TCustomMarrowViewEdit::GetUndoLimit() const { return EditData().UndoHistory->Limit; }

void TCustomMarrowViewEdit::SetUndoLimit(int32_t Value) { EditData().UndoHistory->Limit = Value; }

// Only mvtnNone is accepted; any other value throws before the base class has stored anything.
void TCustomMarrowViewEdit::SetTabNavigation(TMVTabNavigationType Value) {
  if (Value != mvtnNone)
    throw EMarrowViewError("Not supported in editor");
  TCustomMarrowView::SetTabNavigation(Value);
}

// --- Nesting ---

TCustomMarrowViewEdit* TCustomMarrowViewEdit::GetNestedEditor() const {
  // Null has two causes: no cell is being edited, or the control in the cell is not an editor.
  // Callers treat both as having no nested editor and work on their own document.
  return dynamic_cast<TCustomMarrowViewEdit*>(GetInplaceEditor());
}

// Follows the chain of cell editors down, one per nesting level, and returns this editor itself
// when no cell is being edited.
TCustomMarrowViewEdit& TCustomMarrowViewEdit::GetInnermostEditor() {
  TCustomMarrowViewEdit* Editor = this;
  while (TCustomMarrowViewEdit* Nested = Editor->GetNestedEditor())
    Editor = Nested;
  return *Editor;
}

// Goes through the documents, not the controls: the topmost document names its editor. If that
// document is of another class or is no longer bound, this editor stands in, so the result is
// always a usable reference.
TCustomMarrowViewEdit& TCustomMarrowViewEdit::GetRootEditor() {
  auto* Root = dynamic_cast<TMVEditorMVData*>(EditData().GetAbsoluteRootData());
  return Root != nullptr && Root->Editor() != nullptr ? *Root->Editor() : *this;
}

// --- The change bracket ---

bool TCustomMarrowViewEdit::DoChanging() {
  // Without a handler the change is allowed; a handler refuses it by clearing the flag.
  bool CanEdit = true;
  if (OnChanging)
    OnChanging(GetRootEditor(), CanEdit);
  return CanEdit;
}

// Opens a change: asks whether it is allowed, then brings the spelling thread to rest so that the
// document may be altered. Callers must give up when it returns false; the beep has then been
// given. Change() is the counterpart that sets the thread going again.
bool TCustomMarrowViewEdit::BeforeChange(bool IgnoreCapture) {
  TMVEditMVData& Data = EditData();
  // The tests run left to right and stop at the first failure, so OnChanging is asked last and
  // never for a read-only editor, one without a style, or one refused because of a captured item.
  const bool Allowed = !ReadOnly() && Style() != nullptr &&
                       (IgnoreCapture || Data.InteractionOrNone().CapturedItem == nullptr) &&
                       DoChanging();
  if (!Allowed) {
    Data.Beep();
    return false;
  }
  // Typing keeps the spelling thread's place: the word being typed is checked again anyway.
  const bool Typing = GetInnermostEditor().KeyTyping();
  // This has to precede every alteration, since the thread reads the document until StopChecking
  // returns. A reset also forgets the pending position, so the recheck position is set after it;
  // the other way round it would be lost.
  PauseLiveSpelling(!Typing);
  if (!Typing)
    RecheckFromInnermostCaret();
  Data.EnsureNotEmpty();
  GetRootEditor().ClearSoftPageBreaks();
  return true;
}

// Closes what BeforeChange opened. ClearRedo is false for undo and redo, which must keep the other
// steps available, and true for a fresh edit.
void TCustomMarrowViewEdit::Change(bool ClearRedo) {
  // The handles follow what the change left selected.
  EditData().CloseItemResizer();
  SetModified(true);
  ClearSoftPageBreaks();
  DeactivateJumps();
  EditData().TMVEditMVData::Change(ClearRedo);
  if (OnChange)
    OnChange(*this);
  // Inside a group the thread stays parked, because more changes follow. The insertion brackets
  // switch group mode off before their final call, so that one passes this test and restarts the
  // checking.
  if (!AnyGroupModeOn())
    NudgeLiveSpelling();
  MVData().HideSmartPopup();
}

void TCustomMarrowViewEdit::SetUndoGroupMode(bool Enter) { EditData().SetUndoGroupMode(Enter); }

// When no cell is edited both halves ask the same document. With a cell editor open, a group in
// either document holds the spelling back.
bool TCustomMarrowViewEdit::AnyGroupModeOn() {
  return EditData().UndoHistory->GroupMode > 0 || GetInnermostEditor().EditData().UndoHistory->GroupMode > 0;
}

// True when the selection lies inside a single item that keeps a selection of its own, rather than
// running over items of this document.
bool TCustomMarrowViewEdit::HasPartSelection() {
  const TCustomMVItemInfo* Item = EditData().GetSelectionItem();
  return Item != nullptr && Item->HasOwnSelection();
}

bool TCustomMarrowViewEdit::CanReplaceSelection() { return GetInnermostEditor().EditData().CanDeleteSelection(); }

// The first two refusals beep here and BeforeChange beeps for its own, so each refusal sounds
// once. The tests come first so that OnChanging is not asked about a change that cannot happen.
bool TCustomMarrowViewEdit::MayReplaceSelection() {
  if (HasPartSelection() || !CanReplaceSelection()) {
    EditData().Beep();
    return false;
  }
  return BeforeChange(false);
}

// True means that an undo group is open and the selection is gone; the caller must then call
// EndInsertion or EndTextInsertion, also when the insertion fails or throws. False means that
// nothing was opened and nothing needs closing.
bool TCustomMarrowViewEdit::BeginInsertion() {
  if (!MayReplaceSelection())
    return false;
  TMVEditMVData& Data = EditData();
  Data.BeginUndoGroup(mvutInsert, true);
  SetUndoGroupMode(true);
  // Deleting the selection can move the caret into text of another style and change the current
  // one. The style is kept here and set again below, so the new content gets the style that was
  // current before the deletion.
  const int32_t TextStyle = GetStoredCurTextStyle();
  Data.PrepareTypingTag();
  Data.DeleteSelection();
  Data.Deselect(nullptr, false);
  SetCurTextStyle(TextStyle);
  return true;
}

// Group mode goes off first: ChangeClearRedo would otherwise still find a group open and leave the
// spelling thread parked.
void TCustomMarrowViewEdit::EndInsertion() {
  SetUndoGroupMode(false);
  EditData().Refresh();
  ChangeClearRedo();
}

// Without a canvas there is nothing to measure with, so the formatting is skipped.
void TCustomMarrowViewEdit::FormatEdited() {
  TMVEditMVData& Data = EditData();
  if (Data.GetFormatCanvas() != nullptr)
    Data.Format(false);
}

// --- Live spelling ---

void TCustomMarrowViewEdit::PauseLiveSpelling(bool Reset) {
  // One thread serves the whole nest of editors and belongs to the root, so a change in a cell
  // editor pauses the same thread as a change outside.
  if (TMVLiveSpeller* Speller = GetRootEditor().LiveSpeller())
    Speller->StopChecking(Reset);
}

void TCustomMarrowViewEdit::RecheckFromInnermostCaret() {
  TMVLiveSpeller* Speller = GetRootEditor().LiveSpeller();
  if (Speller == nullptr)
    return;
  TMVEditMVData& Inner = GetInnermostEditor().EditData();
  // A negative CaretDrawItem means that there is no caret item to ask for; the -1 then leaves the
  // recheck position alone.
  const int32_t ItemNo = Inner.CaretDrawItem >= 0 ? Inner.GetCaretItemNo() : -1;
  if (ItemNo >= 0)
    Speller->SetRecheckPosition(Inner.GetSourceMVData(), ItemNo, 0);
}

// Marks everything from the earlier of ItemNo and the caret item to the end as unchecked and has
// the thread go back there. With 6 items, ItemNo 7 and the caret in item 4, it starts at 4;
// without a caret, 7 is clamped to 5. It writes flags that belong to the document, so the thread
// must be paused, as PerformUndo ensures.
void TCustomMarrowViewEdit::RecheckFrom(int32_t ItemNo) {
  TMVLiveSpeller* Speller = GetRootEditor().LiveSpeller();
  TMVEditMVData& Data = EditData();
  // The test for an empty document also protects the clamp below, whose upper bound would be -1
  // and so lie under its lower bound, which std::clamp does not allow.
  if (Speller == nullptr || Data.GetItemCount() == 0)
    return;
  const int32_t CaretItemNo = Data.CaretDrawItem >= 0 ? Data.GetCaretItemNo() : ItemNo;
  const int32_t From = std::clamp(std::min(ItemNo, CaretItemNo), 0, Data.GetItemCount() - 1);
  for (int32_t i = From; i < Data.GetItemCount(); ++i)
    Data.GetItem(i)->SpellChecked = false;
  Speller->SetRecheckPosition(Data.GetSourceMVData(), From, 0);
}

// An existing thread gets its waiting time afresh with each change, so it does not run between
// quick edits. Without a thread, one is started only in the mvlspOnChange mode.
void TCustomMarrowViewEdit::NudgeLiveSpelling() {
  TCustomMarrowViewEdit& Root = GetRootEditor();
  if (TMVLiveSpeller* Speller = Root.LiveSpeller())
    Speller->DelayAndResume();
  else if (Root.LiveSpellingMode() == mvlspOnChange)
    Root.StartLiveSpelling();
}

// --- Undo and redo ---

int32_t TCustomMarrowViewEdit::LastGroupType(bool Redoing) {
  TMVEditMVData& Data = EditData();
  // The cast gives both branches the common base type that the conditional operator needs. A
  // result of 0 is taken by the callers as nothing to undo or redo.
  return (Redoing ? static_cast<TMVUndoList&>(*Data.RedoHistory) : *Data.UndoHistory).GetLastUndoType();
}

// The innermost editor with something to undo answers; an editor whose nested ones report 0
// answers from its own list.
int32_t TCustomMarrowViewEdit::GetUndoType() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor(); Nested != nullptr && Nested->GetUndoType() != 0)
    return Nested->GetUndoType();
  return LastGroupType(false);
}

int32_t TCustomMarrowViewEdit::GetRedoType() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor(); Nested != nullptr && Nested->GetRedoType() != 0)
    return Nested->GetRedoType();
  return LastGroupType(true);
}

void TCustomMarrowViewEdit::Undo() { PerformUndo(false); }

void TCustomMarrowViewEdit::Redo() { PerformUndo(true); }

// Undo and redo share one path. An open cell editor goes first, as long as it has a step of its
// own; only then is the step of the document around it used. A refusal beeps and changes nothing.
void TCustomMarrowViewEdit::PerformUndo(bool Redoing) {
  if (ReadOnly()) {
    mvx::SystemBeep();
    return;
  }
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor()) {
    // When only the outer document has a step, it is posted rather than done here, because the
    // cell editor is still open and this call may come from inside it. The step is taken when the
    // message is handled.
    if ((Redoing ? Nested->GetRedoType() : Nested->GetUndoType()) != 0)
      Redoing ? Nested->Redo() : Nested->Undo();
    else if (LastGroupType(Redoing) != 0)
      PostMessage(std::make_unique<TControlMessage>(Redoing ? WM_MVREDOAFTERCLOSE : WM_MVUNDOAFTERCLOSE));
    return;
  }
  TMVEditMVData& Data = EditData();
  if (LastGroupType(Redoing) != 0) {
    TMVUndoList& List = Redoing ? static_cast<TMVUndoList&>(*Data.RedoHistory) : *Data.UndoHistory;
    // Read before the step is performed, since that alters the list and its last group.
    const int32_t GroupItemNo = List.LastGroup()->CaretItemNo;
    PauseLiveSpelling(true);
    if (Redoing)
      Data.RedoHistory->Redo(Data);
    else
      Data.UndoHistory->Undo(Data);
    // This comes after the step because it relies on the item count and caret that the step leaves
    // behind, and before Change, which lets the thread run again.
    RecheckFrom(GroupItemNo);
    Change(false);
  } else {
    Data.Beep();
  }
  if (Visible())
    MakeActiveControl(*this);
}

// Clears the nested editors first and then this one, so no level keeps steps.
void TCustomMarrowViewEdit::ClearUndo() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    Nested->ClearUndo();
  EditData().ClearUndoLists();
}

// --- Editing operations ---

void TCustomMarrowViewEdit::DeleteSelection() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor()) {
    Nested->DeleteSelection();
    return;
  }
  TMVEditMVData& Data = EditData();
  // The selection is tested first, so a call without one is silent: no beep, no OnChanging and no
  // paused thread.
  if (!SelectionExists() || !BeforeChange(false))
    return;
  Data.DeleteSelection();
  Invalidate();
}

// Runs Insert inside the insertion bracket and closes it on every way out. The result is false
// both when the change was refused and when Insert put nothing in.
bool TCustomMarrowViewEdit::InsertTextWith(const std::function<bool()>& Insert) {
  TMVEditMVData& Data = EditData();
  // Set before the bracket opens, so it already holds while the selection is deleted. It is
  // cleared on refusal here and otherwise in EndTextInsertion, so it never outlasts the call.
  Data.KeepPendingTag = true;
  if (!BeginInsertion()) {
    Data.KeepPendingTag = false;
    return false;
  }
  bool Inserted = false;
  try {
    Inserted = Insert();
  } catch (...) {
    // Without this an exception would leave group mode on, and later changes would no longer
    // restart the spelling thread.
    EndTextInsertion();
    throw;
  }
  EndTextInsertion();
  return Inserted;
}

// Differs from EndInsertion in ending the hold on the pending tag and in not refreshing the
// document itself. Here too group mode goes off before the change is announced.
void TCustomMarrowViewEdit::EndTextInsertion() {
  SetUndoGroupMode(false);
  EditData().KeepPendingTag = false;
  ChangeClearRedo();
}

bool TCustomMarrowViewEdit::InsertText(const std::string& Text, bool CaretBefore) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertText(Text, CaretBefore);
  // Two ways in: "abc" in a style that is not Unicode becomes one text item directly, while "a"
  // and "b" on two lines are read into a fragment first. If reading fails, the fragment is not
  // inserted.
  return InsertTextWith([&] {
    if (IsOneLineOfSingleByteText(Text))
      return InsertTextItemAtCaret(Text, CaretBefore);
    std::unique_ptr<TMVStandaloneData> Fragment = mvx::MakeFragment(EditData());
    return mvx::ReadTextFragment(Text, *Fragment, GetStoredCurTextStyle(), GetCurParaStyle()) &&
           EditData().InsertFragmentAtCaretPos(*Fragment, TMVEditMVData::TMVInsertSource::Text, true, CaretBefore);
  });
}

bool TCustomMarrowViewEdit::IsOneLineOfSingleByteText(const std::string& Text) {
  TMVStyle* Sheet = Style();
  const int32_t StyleNo = GetStoredCurTextStyle();
  // The length 4 is given because the set ends in a null character, which a plain literal would
  // lose. Empty text also answers false and so takes the fragment path.
  if (Text.empty() || Text.find_first_of(std::string("\r\n\f\0", 4)) != std::string::npos || Sheet == nullptr)
    return false;
  // The range is tested before the style is looked up, so a negative number or one past the end
  // means false and not an access outside the list.
  return StyleNo >= 0 && StyleNo < Sheet->TextStyles().Count() && !Sheet->TextStyles().Items(StyleNo)->Unicode();
}

bool TCustomMarrowViewEdit::InsertTextItemAtCaret(const std::string& Text, bool CaretBefore) {
  TMVEditMVData& Data = EditData();
  auto Item = std::make_unique<TMVTextItemInfo>(&Data);
  Item->StyleNo = Data.CurrentTextStyle;
  Item->ParaNo = Data.CurrentParaStyle;
  std::string ItemText = Text, Extra;
  if (!Data.InsertItemAtCaret(std::move(Item), ItemText, true, CaretBefore, true, Extra))
    return false;
  UpdateInnermostCaret(true);
  return true;
}

bool TCustomMarrowViewEdit::InsertTypedUnicodeText(const std::string& Text) {
  // Comes before the bracket, because BeginInsertion saves the current style and sets it again
  // after the deletion; a later switch would have to survive that.
  SwitchToUnicodeStyle();
  return InsertTextWith([&] {
    std::unique_ptr<TMVStandaloneData> Fragment = mvx::MakeFragment(EditData());
    return mvx::ReadUnicodeTextFragment(Text, *Fragment, GetStoredCurTextStyle(), GetCurParaStyle()) &&
           EditData().InsertFragmentAtCaretPos(*Fragment, TMVEditMVData::TMVInsertSource::UnicodeText, true, false);
  });
}

bool TCustomMarrowViewEdit::InsertTab() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertTab();
  if (!BeginInsertion())
    return false;
  bool Inserted = false;
  try {
    TMVEditMVData& Data = EditData();
    auto Tab = std::make_unique<TMVTabItemInfo>(&Data);
    Tab->SetOwnTextStyleNo(GetStoredCurTextStyle());
    Tab->ParaNo = GetCurParaStyle();
    std::string Text, Extra;
    Inserted = Data.InsertItemAtCaret(std::move(Tab), Text, false, false, false, Extra);
  } catch (...) {
    // The bracket is closed before the exception travels on, so the undo group does not stay open.
    EndInsertion();
    throw;
  }
  EndInsertion();
  return Inserted;
}

// --- Queries ---

// Both answer for the innermost editor: the cell editor's data while a cell is edited.
int32_t TCustomMarrowViewEdit::GetCaretItemNo() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCaretItemNo();
  return EditData().GetCaretItemNo();
}

int32_t TCustomMarrowViewEdit::GetCaretOffset() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCaretOffset();
  return EditData().GetCaretOffset();
}

int32_t TCustomMarrowViewEdit::GetCaretItemStyle() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCaretItemStyle();
  TMVEditMVData& Data = EditData();
  // Gives an empty document an item for the caret to stand in before it is asked for; -1 remains
  // the answer when there is still no caret item.
  Data.EnsureNotEmpty();
  const int32_t ItemNo = Data.GetCaretItemNo();
  return ItemNo >= 0 ? Data.GetItemStyleNo(ItemNo) : -1;
}

// The item stays the document's property, and an edit can remove it, so the pointer should not be
// kept. Null means that there is no caret item.
TCustomMVItemInfo* TCustomMarrowViewEdit::GetCaretItem() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCaretItem();
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.GetCaretItemNo();
  return ItemNo >= 0 ? Data.GetItem(ItemNo) : nullptr;
}

TMVTag TCustomMarrowViewEdit::GetCurrentTag() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCurrentTag();
  TMVEditMVData& Data = EditData();
  Data.EnsureNotEmpty();
  const int32_t ItemNo = Data.GetCaretItemNo();
  return ItemNo >= 0 ? Data.GetItemTag(ItemNo) : TMVTag(int32_t(0));
}

std::string TCustomMarrowViewEdit::GetCurrentItemText() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCurrentItemText();
  TMVEditMVData& Data = EditData();
  Data.EnsureNotEmpty();
  const int32_t ItemNo = Data.GetCaretItemNo();
  return ItemNo >= 0 ? Data.GetItemTextRaw(ItemNo) : std::string();
}

TMVCPInfo* TCustomMarrowViewEdit::GetCheckpointAtCaret() {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetCheckpointAtCaret();
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.GetCaretItemNo();
  return ItemNo >= 0 ? Data.GetItemCheckpoint(ItemNo) : nullptr;
}

// Looks for a caret item of the class at each level from here inward, and the deepest match wins.
// If a table in the outer document and one in the edited cell both hold the caret, Editor and Item
// name the inner one. Without a match both stay as the caller left them.
bool TCustomMarrowViewEdit::FindCaretItemOfClass(const std::string& ItemClass, TCustomMarrowViewEdit*& Editor,
                                                 TCustomMVItemInfo*& Item) {
  bool Found = false;
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.CaretDrawItem >= 0 ? Data.GetCaretItemNo() : -1;
  if (ItemNo >= 0 && Data.GetItem(ItemNo)->ItemClass().Name == std::string_view(ItemClass)) {
    Editor = this;
    Item = Data.GetItem(ItemNo);
    Found = true;
  }
  TCustomMarrowViewEdit* Nested = GetNestedEditor();
  if (Nested != nullptr && Nested->EditData().CaretDrawItem >= 0)
    Found = Nested->FindCaretItemOfClass(ItemClass, Editor, Item) || Found;
  return Found;
}

// --- Current styles ---

int32_t TCustomMarrowViewEdit::GetCurTextStyle() {
  TMVEditMVData& Inner = GetInnermostEditor().EditData();
  return Inner.ResolveStyleNo(Inner.CurrentTextStyle, Inner.CurrentParaStyle);
}

int32_t TCustomMarrowViewEdit::GetCurParaStyle() { return GetInnermostEditor().EditData().CurrentParaStyle; }

int32_t TCustomMarrowViewEdit::GetStoredCurTextStyle() { return GetInnermostEditor().EditData().CurrentTextStyle; }

void TCustomMarrowViewEdit::SetCurTextStyle(int32_t StyleNo) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    Nested->SetCurTextStyle(StyleNo);
  else
    StoreCurTextStyle(StyleNo);
}

void TCustomMarrowViewEdit::SetCurParaStyle(int32_t ParaNo) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    Nested->SetCurParaStyle(ParaNo);
  else
    StoreCurParaStyle(ParaNo);
}

// Acts on this editor alone, while SetCurTextStyle passes the number down to the innermost one.
// Setting the same number again returns early, so the event marks real changes only.
void TCustomMarrowViewEdit::StoreCurTextStyle(int32_t StyleNo) {
  TMVEditMVData& Data = EditData();
  if (StyleNo == Data.CurrentTextStyle)
    return;
  Data.CurrentTextStyle = StyleNo;
  DoCurTextStyleChange();
}

void TCustomMarrowViewEdit::StoreCurParaStyle(int32_t ParaNo) {
  TMVEditMVData& Data = EditData();
  if (ParaNo == Data.CurrentParaStyle)
    return;
  Data.CurrentParaStyle = ParaNo;
  DoCurParaStyleChange();
}

bool TCustomMarrowViewEdit::StyleEventsAllowed() const {
  return Style() != nullptr && (ComponentState() & csDestroying) == 0;
}

void TCustomMarrowViewEdit::DoCurTextStyleChange() {
  if (StyleEventsAllowed() && OnCurTextStyleChanged)
    OnCurTextStyleChanged(GetRootEditor());
}

void TCustomMarrowViewEdit::DoCurParaStyleChange() {
  if (StyleEventsAllowed() && OnCurParaStyleChanged)
    OnCurParaStyleChanged(GetRootEditor());
}

void TCustomMarrowViewEdit::FireCaretMove() {
  if ((ComponentState() & csDestroying) == 0 && (EditData().State() & mvstNoEvents) == 0 && OnCaretMove)
    OnCaretMove(*this);
}

void TCustomMarrowViewEdit::UpdateInnermostCaret(bool Scroll) {
  // A caret index outside the list of positions is skipped, since there is then no place to show
  // the caret at.
  TMVEditMVData& Inner = GetInnermostEditor().EditData();
  if (Inner.CaretPosIndex >= 0 && Inner.CaretPosIndex < Inner.CaretPositions.Count())
    Inner.UpdateCaret(Scroll, true, false);
}

// --- Scrolling ---

void TCustomMarrowViewEdit::DoVScrolled() {
  TCustomMarrowView::DoVScrolled();
  // The caret is placed anew after the view has moved; passing false keeps this from asking for a
  // further scroll.
  UpdateInnermostCaret(false);
}

void TCustomMarrowViewEdit::DoHScrolled() {
  TCustomMarrowView::DoHScrolled();
  UpdateInnermostCaret(false);
}

void TCustomMarrowViewEdit::CreateParams(TCreateParams& Params) {
  TCustomMarrowView::CreateParams(Params);
  SetKeepVScrollBar(true);
}

// --- Smart popup ---

void TCustomMarrowViewEdit::UpdateSmartPopupAtCaret() {
  // The popup belongs to the root's document even when the caret is in a cell. The item is named
  // through the source document, or through the inner one if the source is not a formatted
  // document.
  TMarrowViewMVData& Root = GetRootEditor().MVData();
  if (!Root.SmartPopupButton)
    return;
  TMVEditMVData& Inner = GetInnermostEditor().EditData();
  const int32_t ItemNo = Inner.CaretDrawItem >= 0 ? Inner.GetCaretItemNo() : -1;
  auto* Source = dynamic_cast<TCustomMVFormattedData*>(Inner.GetSourceMVData());
  Root.ShowSmartPopup(Source != nullptr ? *Source : Inner, ItemNo);
}

// --- Settings copy ---

void TCustomMarrowViewEdit::AssignEditorSettings(const TCustomMarrowView& Source) {
  AssignEvents(Source);
  const auto* Editor = dynamic_cast<const TCustomMarrowViewEdit*>(&Source);
  if (Editor == nullptr)
    return;
  OnStyleConversion = Editor->OnStyleConversion;
  OnParaStyleConversion = Editor->OnParaStyleConversion;
  OnPaste = Editor->OnPaste;
  OnItemTextEdit = Editor->OnItemTextEdit;
  OnCurParaStyleChanged = Editor->OnCurParaStyleChanged;
  OnCurTextStyleChanged = Editor->OnCurTextStyleChanged;
  OnCaretMove = Editor->OnCaretMove;
  OnDropFiles = Editor->OnDropFiles;
  OnOleDragEnter = Editor->OnOleDragEnter;
  OnOleDragOver = Editor->OnOleDragOver;
  OnOleDrop = Editor->OnOleDrop;
  OnOleDragLeave = Editor->OnOleDragLeave;
  OnDrawCustomCaret = Editor->OnDrawCustomCaret;
  OnMeasureCustomCaret = Editor->OnMeasureCustomCaret;
  OnItemResize = Editor->OnItemResize;
}

// --- Type information ---

const TTypeInfo& TCustomMarrowViewEdit::StaticType() {
  using T = TCustomMarrowViewEdit;
  return mvx::DefineType<T, TCustomMarrowView>("TCustomMarrowViewEdit", [](auto& B) {
    B.Set("AcceptDragDropFormats",
          {"mvddText", "mvddUnicodeText", "mvddBitmap", "mvddMetafile", "mvddFiles", "mvddMVF", "mvddRTF", "mvddURL"},
          &T::AcceptDragDropFormats, &T::SetAcceptDragDropFormats, int64_t(DefaultAcceptedFormats().ToBits()));
    B.Integer("CustomCaretInterval", &T::CustomCaretInterval, &T::SetCustomCaretInterval, 0);
    // The default 18 is 2 + 16, the bits of the second and fifth names, mvoCtrlJumps and
    // mvoWantTabs. These are the options the constructor sets, and the two places must agree.
    B.Set("EditorOptions",
          {"mvoClearTagOnStyleApp", "mvoCtrlJumps", "mvoDoNotWantReturns", "mvoDoNotWantShiftReturns", "mvoWantTabs",
           "mvoAutoSwitchLang", "mvoHideReadOnlyCaret", "mvoNoImageResize", "mvoNoCaretHighlightJumps"},
          &T::EditorOptions, &T::SetEditorOptions, int64_t(18));
    B.Boolean("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false);
    B.Integer("UndoLimit", &T::GetUndoLimit, &T::SetUndoLimit, -1);
  });
}

const TTypeInfo& TMarrowViewEdit::StaticType() {
  return mvx::DefineType<TMarrowViewEdit, TCustomMarrowViewEdit>("TMarrowViewEdit", [](auto&) {});
}
