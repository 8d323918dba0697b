// TMVEditorMVData: the document of an editor control. The editable data that answers every
// document-wide setting from its control as the viewer's document does, and the editor's
// settings and events (read-only, caret options, current styles, change report, caret moves)
// from the editor that owns it.
#pragma once

#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/layout/ViewerData.h"

class TCustomMarrowViewEdit;

class TMVEditorMVData : public TMVEditMVData, public TMarrowViewMVData {
public:
  explicit TMVEditorMVData(TCustomMarrowView& Owner) : TMarrowViewMVData(Owner) {}
  std::string ClassName() const override { return "TMVEditMVData"; }

  // The editor answers from the end of its construction on (until then: an editor's defaults).
  void BindEditor(TCustomMarrowViewEdit* Editor) { FEditor = Editor; }
  TCustomMarrowViewEdit* Editor() const { return FEditor; }

  // The viewer's clearing, then the editable data's; the editor is no longer modified.
  void Clear() override;

  // --- The editor's settings and events ---
  bool IsReadOnly() const override;
  bool HidesReadOnlyCaret() const override;
  bool NoCaretHighlightJumps() const override;
  int32_t GetCustomCaretInterval() const override;
  void FireCaretMove() override;
  void SetCurrentTextStyle(int32_t StyleNo) override;
  void SetCurrentParaStyle(int32_t ParaNo) override;
  void Change(bool ClearRedo) override;
  // The editor's BeforeChange (without the mouse-capture exception) and its OnItemTextEdit.
  bool EditorAllowsChange() override;
  bool DoItemTextEdit(const std::string& Text, TMVTag& Tag, int32_t& StyleNo, int32_t ItemNo) override;
  bool ClearsTagOnStyleApplication() const override;
  // The viewer's live spelling goes back to ItemNo, Offs of this document.
  void LiveSpellingSetBack(int32_t ItemNo, int32_t Offs) override;
  void LiveSpellingAfterInsert(int32_t ItemNo, int32_t Pos) override;
  void LiveSpellingAfterDelete(int32_t ItemNo, int32_t Pos, int32_t Count) override;
  void RecheckModifiedWord(TMVEditMVData& Data, int32_t ItemNo) override;
  // The item's kind decides (mvx::SetCaretEntryHandler, MarrowViewEditCells.cpp).
  bool MoveCaretIntoItem(int32_t ItemNo, int32_t Direction, int32_t X) override;

  // --- The control's system caret ---
  void CreateSystemCaret(int32_t Width, int32_t Height) override;
  void SetSystemCaretPos(int32_t X, int32_t Y) override;
  void ShowSystemCaret() override;
  void HideSystemCaret() override;
  void DestroySystemCaret() override;

  // Drags run through the editor's drag service; a moved selection goes through the editor.
  TDragDropService* GetDragDropService() override;
  void DeleteDraggedSelection() override;

private:
  TCustomMarrowViewEdit* FEditor = nullptr;  // borrowed; the editor owns this data
};
