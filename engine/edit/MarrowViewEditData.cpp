/*
 * Ties an editor's document to the control that owns it: the overrides here pass questions about
 * settings, the system caret and drags, and reports of changes and caret moves, on to FEditor.
 * FEditor stays null until BindEditor has run, so those methods test it first and otherwise use a
 * default, do nothing or leave the work to the editable data's base. The live spelling calls go to
 * the viewer through MarrowView() instead and do not look at FEditor.
 */
#include "engine/edit/MarrowViewEditData.h"

#include "engine/edit/MarrowViewEdit.h"

// Each base class has a clearing of its own, so both must run. The modified flag is reset last, so
// that nothing the two clearings do can leave it set.
void TMVEditorMVData::Clear() {
  TMarrowViewMVData::Clear();
  TMVEditMVData::Clear();
  if (FEditor != nullptr)
    FEditor->SetModified(false);
}

// --- The editor's settings and events ---

bool TMVEditorMVData::IsReadOnly() const { return FEditor != nullptr && FEditor->ReadOnly(); }

bool TMVEditorMVData::HidesReadOnlyCaret() const {
  return FEditor != nullptr && FEditor->EditorOptions().Contains(mvoHideReadOnlyCaret);
}

bool TMVEditorMVData::NoCaretHighlightJumps() const {
  return FEditor != nullptr && FEditor->EditorOptions().Contains(mvoNoCaretHighlightJumps);
}

int32_t TMVEditorMVData::GetCustomCaretInterval() const {
  return FEditor != nullptr ? FEditor->CustomCaretInterval() : 0;
}

void TMVEditorMVData::FireCaretMove() {
  if (FEditor != nullptr)
    FEditor->FireCaretMove();
}

// With an editor bound, the style is stored there and CurrentTextStyle is not written here; the
// field takes the value only while there is no editor.
void TMVEditorMVData::SetCurrentTextStyle(int32_t StyleNo) {
  if (FEditor != nullptr)
    FEditor->StoreCurTextStyle(StyleNo);
  else
    CurrentTextStyle = StyleNo;
}

void TMVEditorMVData::SetCurrentParaStyle(int32_t ParaNo) {
  if (FEditor != nullptr)
    FEditor->StoreCurParaStyle(ParaNo);
  else
    CurrentParaStyle = ParaNo;
}

void TMVEditorMVData::Change(bool ClearRedo) {
  if (FEditor != nullptr)
    FEditor->Change(ClearRedo);
  else
    TMVEditMVData::Change(ClearRedo);
}

// An unbound document may be changed without asking anyone.
bool TMVEditorMVData::EditorAllowsChange() { return FEditor == nullptr || FEditor->BeforeChange(false); }

// True means that a handler was called, not that it altered Tag or StyleNo.
bool TMVEditorMVData::DoItemTextEdit(const std::string& Text, TMVTag& Tag, int32_t& StyleNo, int32_t ItemNo) {
  if (FEditor == nullptr || !FEditor->OnItemTextEdit)
    return false;
  FEditor->OnItemTextEdit(*FEditor, Text, *this, ItemNo, Tag, StyleNo);
  return true;
}

bool TMVEditorMVData::ClearsTagOnStyleApplication() const {
  return FEditor != nullptr && FEditor->EditorOptions().Contains(mvoClearTagOnStyleApp);
}

void TMVEditorMVData::LiveSpellingSetBack(int32_t ItemNo, int32_t Offs) {
  MarrowView().LiveSpellingSetBack(*GetSourceMVData(), ItemNo, Offs);
}

void TMVEditorMVData::LiveSpellingAfterInsert(int32_t ItemNo, int32_t Pos) {
  MarrowView().LiveSpellingAfterInsert(*this, ItemNo, Pos);
}

void TMVEditorMVData::LiveSpellingAfterDelete(int32_t ItemNo, int32_t Pos, int32_t Count) {
  MarrowView().LiveSpellingAfterDelete(*this, ItemNo, Pos, Count);
}

void TMVEditorMVData::RecheckModifiedWord(TMVEditMVData& Data, int32_t ItemNo) {
  MarrowView().LiveSpellingRecheckModified(Data, ItemNo);
}

// --- The control's system caret ---

void TMVEditorMVData::CreateSystemCaret(int32_t Width, int32_t Height) {
  if (FEditor != nullptr)
    FEditor->CreateCaret(Width, Height);
}

void TMVEditorMVData::SetSystemCaretPos(int32_t X, int32_t Y) {
  if (FEditor != nullptr)
    FEditor->SetCaretPos(X, Y);
}

void TMVEditorMVData::ShowSystemCaret() {
  if (FEditor != nullptr)
    FEditor->ShowCaret();
}

void TMVEditorMVData::HideSystemCaret() {
  if (FEditor != nullptr)
    FEditor->HideCaret();
}

void TMVEditorMVData::DestroySystemCaret() {
  if (FEditor != nullptr)
    FEditor->DestroyCaret();
}

// --- Dragging ---

TDragDropService* TMVEditorMVData::GetDragDropService() {
  // The editor's service is used only when one has been set; a bound editor without one falls back
  // on the base just as an unbound document does.
  return FEditor != nullptr && FEditor->DragService != nullptr ? FEditor->DragService
                                                               : TMVEditMVData::GetDragDropService();
}

void TMVEditorMVData::DeleteDraggedSelection() {
  if (FEditor != nullptr)
    FEditor->DeleteSelection();
  else
    TMVEditMVData::DeleteDraggedSelection();
}
