// TMVTableTemporalEditor: the hidden editor through which a table runs an editor command (a
// style applied, a style conversion) on cells that are not being edited: a cell lends it its
// items, the command runs as in any editor, and the groups it recorded are kept by the table's
// undo record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/MarrowViewEditData.h"

class TControlHost;
class TCustomMVData;
class TMVUndoInfos;
class TMVUndoList;

// The document of a temporal editor. It answers the document of the editor it was placed in
// as its absolute parent, and that document's absolute root as its own, so that the root's
// settings, lists and editor serve the commands run in it. The parent is borrowed.
class TMVTableTemporalEditorData : public TMVEditorMVData {
public:
  explicit TMVTableTemporalEditorData(TCustomMarrowView& Owner) : TMVEditorMVData(Owner) {}
  void SetParentEditorData(TCustomMVData* Data) { FParentEditorData = Data; }
  TCustomMVData* GetAbsoluteParentData() const override { return FParentEditorData; }
  TCustomMVData* GetAbsoluteRootData() const override;

private:
  TCustomMVData* FParentEditorData = nullptr;
};

// Made and freed by the table's operation that uses it; owned by nothing else. It borrows its
// parent editor (the root editor of the table's document) and, while it holds them, a cell's
// items.
class TMVTableTemporalEditor : public TMarrowViewEdit {
public:
  // Invisible, with a hidden window of its own (none when Owner has none), with Owner as its
  // parent control; its undo and redo lists name the absolute root document of its document,
  // where their records end up. Its document is a TMVTableTemporalEditorData.
  explicit TMVTableTemporalEditor(TCustomMarrowViewEdit& Owner);
  ~TMVTableTemporalEditor() override;
  std::string ClassName() const override { return "TMVTableTemporalEditor"; }

  // The editor's document becomes Cell's items (moved), laid out and selected whole; the
  // editor's lists are emptied.
  void TakeItemsFrom(TCustomMVData& Cell);
  // The items go back into Cell, which held none meanwhile.
  void GiveItemsBack(TCustomMVData& Cell);
  // The first Count groups of Source move to the end of the editor's undo list.
  void TakeUndoGroups(TMVUndoList& Source, int32_t Count);
  // Every group of the editor's list (the undo list, or Redo the redo list) moves to the end
  // of Target; answers how many moved.
  int32_t GiveGroups(TMVUndoList& Target, bool Redo);
  // Runs Command with the editor's document marked as working for a table (mvstNoEvents): the
  // editor reports no caret moves meanwhile. The mark goes also when Command throws.
  void WorkForTable(const std::function<void()>& Command);

private:
  std::unique_ptr<TControlHost> FHost;  // its hidden window; none when the owner has none
  TCustomMVData* FRootData = nullptr;  // borrowed: where the records belong
};
