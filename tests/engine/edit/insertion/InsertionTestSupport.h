// An editable document on the fixed-metrics test font, written and read as a short text:
//   '|' a new paragraph, '/' a new line in the paragraph, '.' a new item on the same line,
//   '[P]' a picture, '[T]' a tab, '[-]' a horizontal line, '#' a list marker (list 0),
//   '{n}' the next text item in text style n, '^' the caret (or a selection end).
// So "ab^c.[P]|#one" is a paragraph of the text "abc" (caret after "ab") and a picture, then a
// numbered paragraph "one". Text styles: 0 plain, 1 a second plain style (its items do not
// join those of style 0), 2 a Unicode style; more are made by the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/edit/FixedAreaEditData.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::inserttest {

// The editor's answers, set by the tests.
class TInsertData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  std::string GetDelimiters() const override { return " .,;:!?"; }
  bool EditorAllowsChange() override {
    ++ChangeChecks;
    return AllowChanges;
  }
  bool DoItemTextEdit(const std::string& Text, TMVTag& Tag, int32_t& StyleNo,
                      int32_t ItemNo) override {
    if (!OnItemTextEdit)
      return false;
    OnItemTextEdit(Text, Tag, StyleNo, ItemNo);
    return true;
  }
  TMVDragDropCaretInfo* GetDragDropCaretInfo() override {
    return DropCaret.MVData != nullptr ? &DropCaret : nullptr;
  }
  TMVDragDropCaretInfo DropCaret;  // shown while its MVData is set
  bool AllowChanges = true;
  int32_t ChangeChecks = 0;
  std::function<void(const std::string& Text, TMVTag& Tag, int32_t& StyleNo, int32_t ItemNo)>
      OnItemTextEdit;
};

class TInsertDocument : public mvx::test::TFixedFontDocument<TInsertData> {
public:
  TInsertDocument();
  ~TInsertDocument();

  // Replaces the document by Text (see above), formats it and puts the caret (and, with two
  // '^', the selection) where Text says; no caret mark puts it at the document's end.
  void Load(const std::string& Text);
  // The document as Load reads it, with the caret (or both selection ends) marked; a mark at
  // the start of an item that continues a line stands at the end of the item before.
  std::string Dump();
  // The whole document in the native format: what "the same document" means.
  std::string Native();
  // The caret at an item position, nothing selected.
  void PutCaret(int32_t ItemNo, int32_t Offs);
  void Select(int32_t FromItemNo, int32_t FromOffs, int32_t ToItemNo, int32_t ToOffs);
  // The draw items as a fresh format of the document lays them out (the caret is put back).
  bool LayoutIsFresh(std::string& Difference);
  int32_t UndoGroups() const;
  int32_t RedoGroups() const;
  // After an edit made in one undo group from the document Before: the layout is what a fresh
  // format gives, undo brings Before back (laid out fresh as well when FreshAfterUndo) and redo
  // gives the edited document again.
  void ExpectOneUndoStep(const std::string& Before, bool FreshAfterUndo);
  // Undoing every group gives First back; redoing them all gives the document as it is now.
  void ExpectUndoAllRedoAll(const std::string& First);

  int32_t Beeps = 0;
};

}  // namespace mvx::inserttest
