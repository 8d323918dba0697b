// TMVEditMVData: the document data of an editor (and of an editor inside a table cell). Adds to
// the formatted data what editing needs: the current text and paragraph styles, the caret (a
// draw item and an index into the measured caret positions of its screen line), the undo and
// redo lists and the bracket every change runs in, and the undoable primitives through which
// every change of the item list goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/layout/ControlData.h"
#include "engine/model/EditServices.h"

class TBitmap;
class TMVDeleteUnusedStylesData;
class TMVIntegerList;
class TMVRedoList;
class TMVUndoInfo;
class TMVUndoInsertItemsInfo;
class TMVUndoModifyItemIntProperties;
class TMVUndoModifyItemIntProperty;
class TMVUndoModifyItemStrProperty;
class TMVUndoList;
class TStringList;
class TMVStandaloneData;
class TStream;

// State bit of an editable document: its caret-move event does not fire (nor that of the
// documents nested in it).
inline constexpr uint32_t mvstNoEvents = 1u << 19;
// State bit of an absolute root document: set while a cell editor of one of its tables becomes
// the focused control. An editor of the document losing the focus then keeps its caret, its
// caret timer and its hyperlinks: the focus only moves into the document's own cell.
inline constexpr uint32_t mvstFocusSuspended = 1u << 20;

// TMVUndoRecordKind, the kind byte of every undo record, is declared with the record base
// (engine/model/EditServices.h).

// Where the editable data puts new undo records.
enum TMVUndoRecording : uint8_t { mvurNone, mvurUndo, mvurRedo };

// One caret position of the caret's screen line.
class TMVCharPos {
public:
  // Copies CaretX, DrawItemIndex and CharOffset; EdgeShift stays.
  void Assign(const TMVCharPos& Source);

  int32_t CaretX = 0;          // document x of the caret at this position
  int32_t DrawItemIndex = -1;  // the draw item the position belongs to
  // Inside the draw item: text 1 (before its first character) .. length + 1; a non-text draw
  // item 0 (before) and 1 (after).
  int32_t CharOffset = -1;
  // How far right of CaretX the caret is drawn, plus one: 1 ordinarily, 2 at the right edge of
  // a non-text item, 0 for positions measured in right-to-left text.
  int32_t EdgeShift = 1;
};

// The caret positions of one screen line, left to right.
class TMVCharPosCollection {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  // Index must be in 0..Count-1.
  TMVCharPos& Items(int32_t Index) { return FItems.at(size_t(Index)); }
  const TMVCharPos& Items(int32_t Index) const { return FItems.at(size_t(Index)); }
  TMVCharPos& Add() { return FItems.emplace_back(); }
  // Drops the entries from Count on.
  void Resize(int32_t Count) { FItems.resize(size_t(Count)); }
  void Clear() { FItems.clear(); }

private:
  std::vector<TMVCharPos> FItems;
};

// Engine-wide caret settings (one value for every editor).
namespace mvx {
int32_t CaretWidth();                 // 1: the system caret's width in pixels
void SetCaretWidth(int32_t Value);
int32_t CaretVerticalMargin();        // 0: pixels added above and below the caret
void SetCaretVerticalMargin(int32_t Value);
int32_t MaxCaretHeight();             // 1000: the caret is never taller
void SetMaxCaretHeight(int32_t Value);
}  // namespace mvx

// The editable document. Owns its caret positions and its undo and redo lists (bound to the
// absolute root document data); abstract like the formatted data: the owning control answers
// sizes, scrolling and the canvas, and shows the system caret (the caret hooks below).
//
// Recording names the list that receives the records of the undoable primitives: it changes
// only in BeginUndoGroup, BeginCaptionedUndoGroup and BeginRedoGroup. Performing an undo group
// first begins a redo group, so that the records its primitives make go to the redo list, and
// performing a redo group begins an undo group.
class TMVEditMVData : public virtual TMVControlData {
public:
  TMVEditMVData();
  ~TMVEditMVData() override;
  std::string ClassName() const override { return "TMVEditMVData"; }

  // Clears as the formatted data does, both undo lists too; the styles start at 0 again (the
  // owning editor reports their change) and the next format takes the caret item's styles.
  void Clear() override;
  // Empties both undo lists (the editor's ClearUndo); records holding items free them.
  void ClearUndoLists();

  // The styles under the caret count as used, so deleting unused styles never takes them. After
  // the deletion both undo lists are emptied (their records hold the old numbers), the current
  // styles and the last switchable one follow the renumbering (a last switchable style that went
  // becomes 0) and the current styles are set again through the owning editor, unless
  // KeepsStylesAfterDeletion answers true.
  void RemoveUnusedStyles(TMVDeleteUnusedStylesData& Data) override;
  void AfterDeleteStyles() override;
  virtual bool KeepsStylesAfterDeletion() const { return false; }

  // --- Undo bracket ---
  // Begins a group of UndoType (with an empty caption, at the caret) in the undo list, first
  // telling the document it is about to change when NotifyChanging. Recording becomes mvurUndo
  // when the list began or reused a group, mvurNone when it refused (limit 0). Returns whether
  // a group was begun.
  bool BeginUndoGroup(int32_t UndoType, bool NotifyChanging);
  // The same with a caption (performing a redo group).
  bool BeginCaptionedUndoGroup(int32_t UndoType, const std::string& Caption, bool NotifyChanging);
  // Begins a group in the redo list (performing an undo group); Recording becomes mvurRedo, or
  // mvurNone when refused.
  bool BeginRedoGroup(int32_t UndoType, const std::string& Caption);
  // The list that receives records now: the undo list while recording into it (none when its
  // limit is 0), the redo list while an undo is performed, else none. Borrowed.
  TMVUndoList* GetActiveUndoList() const;
  // Appends Record to the last group of the active list; nothing (Record freed) without one.
  // The list raises its own errors without a group.
  void AddUndoInfo(std::unique_ptr<TMVUndoInfo> Record);
  // Enter: +1 on the undo list's group-mode counter (records join the current group); leave -1.
  void SetUndoGroupMode(bool Enter);
  // The chosen item (whose nested editor is active), or the item holding this document, is
  // told the document is about to change. Nothing while notifications are off.
  void NotifyNestedChanging();
  // Terminator records around a run of property changes of item ItemNo (tables).
  void AddUndoModifyTerminator(int32_t ItemNo, bool Opening);
  // A record that only widens (or, with FullReformat, forces) the reformatting of its range.
  void AddUndoReformatRange(int32_t ItemNo, int32_t LastItemNo, bool FullReformat);
  // The owning editor's change report after an edit: the pending tag goes (unless
  // KeepPendingTag) and the redo list is cleared when ClearRedo, so a redo never replays onto a
  // changed document. Editors extend it (Modified, OnChange). NotifyChange is how an edit ends.
  virtual void Change(bool ClearRedo);
  void NotifyChange(bool ClearRedo) { Change(ClearRedo); }
  void NotifyChangeClearRedo() { Change(true); }
  // Asked of the item holding this document (a cell editor's document); none here.
  virtual TCustomMVItemInfo* GetOwnerItem() const { return nullptr; }
  // The document-is-about-to-change hook of an item with a nested editor; the table item
  // moves its cell editor's undo history into this document's lists. Nothing here.
  std::function<void(TMVEditMVData& Sender, TCustomMVItemInfo& Item)> OnItemChanging;
  bool NoNotifications = false;  // NotifyNestedChanging does nothing while set

  // --- Caret positions and caret display (CaretPositions.cpp) ---
  // Rebuilds CaretPositions for the screen line of CaretDrawItem (set it first) and chooses
  // CaretPosIndex. Hint: the wanted CharOffset in CaretDrawItem minus 2 (-1 asks for offset 1;
  // below -1 for the start of the draw item).
  void BuildCaretPositions(int32_t Hint);
  // Shows, moves or hides the system caret at the current entry, takes the current styles from
  // the caret item (unless KeepStyles), highlights hyperlinks under the caret, scrolls the caret
  // into view (ScrollToCaret) and fires the caret-move event. An index outside CaretPositions
  // puts the caret on the first draw item and raises EMarrowViewError "Invalid caret position.
  // Please contact the developer, if you can reproduce this problem".
  void UpdateCaret(bool ScrollToCaret, bool KeepStyles, bool RefreshFirst);
  // The caret as an item position: the item of CaretDrawItem (-1 without a caret) and the
  // offset in it. An empty document first gets its empty text item.
  int32_t GetCaretItemNo();
  int32_t GetCaretOffset();
  // The caret at the first position of CaretDrawItem (never on a list marker), positions
  // rebuilt, caret updated with scrolling.
  void PlaceCaretAtDrawItemStart();
  // An empty document with a style sheet gets an empty text item in the current styles and is
  // formatted, with the caret on it.
  void EnsureNotEmpty();
  // The current text style taken from the caret item (tabs and labels answer their own).
  void UpdateCurrentTextStyle();
  // The hyperlink JumpId is drawn hovered while the caret is in it; Unhighlight clears it.
  void HighlightCaretJump(int32_t JumpId);
  void UnhighlightCaretJump();

  // The owning control's caret; nothing here. Create makes a system caret Width x Height,
  // SetPos puts its top-left corner at a client point.
  virtual void CreateSystemCaret(int32_t /*Width*/, int32_t /*Height*/) {}
  virtual void SetSystemCaretPos(int32_t /*X*/, int32_t /*Y*/) {}
  virtual void ShowSystemCaret() {}
  virtual void HideSystemCaret() {}
  virtual void DestroySystemCaret() {}
  // The owning editor's settings and events; defaults of an editor without a control.
  virtual bool IsReadOnly() const { return false; }
  virtual bool HidesReadOnlyCaret() const { return false; }        // mvoHideReadOnlyCaret
  virtual bool NoCaretHighlightJumps() const { return false; }     // mvoNoCaretHighlightJumps
  virtual int32_t GetCustomCaretInterval() const { return 0; }     // custom caret blink; 0: system caret
  // Fired by UpdateCaret; the editor's OnCaretMove.
  virtual void FireCaretMove() {}
  // The current styles set through the owning editor, which reports a change.
  virtual void SetCurrentTextStyle(int32_t StyleNo) { CurrentTextStyle = StyleNo; }
  virtual void SetCurrentParaStyle(int32_t ParaNo) { CurrentParaStyle = ParaNo; }

  // --- Formatting ---
  // Keeps the caret on the same item and offset across a screen format (see EditMVData.cpp).
  void FormatDocument(bool KeepPosition, bool FullFormat, bool ReformatFlagA, bool ReformatFlagB, bool OnlyTail,
                      TCanvas* Canvas, int32_t Depth, bool NoScroll) override;
  // The caret goes with the layout; the pending tag is dropped.
  void ResetFormatting() override;
  // A change of the chosen item (a table whose cell is edited) moves the caret out of this
  // document: the caret-move event fires; so does releasing a chosen item, unless this
  // document or one it is nested in is in the no-events state (mvstNoEvents).
  void AssignChosenMVData(TCustomMVFormattedData* Data, TCustomMVItemInfo* Item) override;
  void UnassignChosenMVData(TCustomMVItemInfo* Except) override;
  bool InNoEventsState() const;

  // --- Control items ---
  // Sets the bounds of control item ItemNo's control to Width x Height (left and top kept)
  // while ControlBeingResized holds it, then, with Reformat, lays the item's paragraphs out
  // again. Nothing when the control has that size. EMarrowViewError when ItemNo is no control
  // item.
  void SetControlSize(int32_t ItemNo, int32_t Width, bool Reformat, int32_t Height);

  // --- Undoable primitives (UndoablePrimitives.cpp) ---
  // Each changes the document as the plain model would and, while GetActiveUndoList answers a
  // list, first adds to its last group a record that takes the change back. FullReformat tells
  // the caller that the whole document must be formatted again, not only the touched
  // paragraphs.
  void UndoableDeleteItem(int32_t ItemNo, bool& FullReformat);
  void UndoableDeleteItems(int32_t First, int32_t Last, bool& FullReformat);
  void UndoableInsertItem(int32_t ItemNo, std::string Text, bool& FullReformat, bool FromUndo,
                          std::unique_ptr<TCustomMVItemInfo> Item);
  TMVUndoInsertItemsInfo* AddUndoInsertItems(int32_t ItemNo, int32_t Count);
  void FinishInsertItemsUndo(int32_t ItemNo, int32_t Count, bool& FullReformat, TMVUndoInsertItemsInfo* Record);
  // Inserts a run taken out by UndoableDeleteItems (its items from the last to the first) at
  // ItemNo; the items move out of List.
  void UndoableInsertItems(int32_t ItemNo, std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>>& List,
                           bool& FullReformat, bool FromUndo);
  void UndoableDeleteSubstring(int32_t ItemNo, int32_t Index, int32_t Count);
  void UndoableInsertSubstring(int32_t ItemNo, int32_t Index, const std::string& Text);
  void UndoableChangeText(int32_t ItemNo, const std::string& Text);
  void UndoableModifyItem(int32_t ItemNo, const std::string& Text, std::unique_ptr<TCustomMVItemInfo> NewItem);
  void UndoableReplaceItem(int32_t ItemNo, std::unique_ptr<TCustomMVItemInfo> NewItem);
  bool ChangeParaStyleOfRange(int32_t First, int32_t Last, bool& FullReformat, int32_t ParaNo);
  bool UndoableSetParaStyle(int32_t First, int32_t Last, bool& FullReformat, int32_t ParaNo);
  bool UndoableSetParaStyles(int32_t ItemNo, const std::vector<int32_t>& List, bool& FullReformat);
  void UndoableSetSameAsPrev(int32_t ItemNo, bool SameAsPrev, bool& FullReformat, int32_t ParaNo);
  void UndoableSetLineBreak(int32_t ItemNo, bool LineBreak, bool& FullReformat);
  void UndoableSetPageBreak(int32_t ItemNo, bool PageBreak);
  void UndoableSetStyleNo(int32_t ItemNo, int32_t StyleNo);
  void UndoableSetOwnTextStyle(int32_t ItemNo, int32_t StyleNo);
  void UndoableSetTag(int32_t ItemNo, const TMVTag& Tag, bool TakeOwnership);
  // Takes Checkpoint over (freed when it raises "Checkpoint error").
  void UndoableAddCheckpoint(int32_t ItemNo, TMVCPInfo* Checkpoint);
  void UndoableDeleteCheckpoint(int32_t ItemNo);
  void UndoableMoveCheckpoint(int32_t FromItemNo, int32_t ToItemNo);
  void UndoableSetExtraIntProperty(int32_t ItemNo, TMVExtraItemProperty Prop, int32_t Value);
  void UndoableSetExtraStrProperty(int32_t ItemNo, TMVExtraItemStrProperty Prop, const std::string& Value);
  // The control of control item ItemNo becomes Width x Height through SetControlSize; nothing
  // when it has that size already. EMarrowViewError when ItemNo is no control item.
  void UndoableResizeControl(int32_t ItemNo, int32_t Width, bool Reformat, int32_t Height);
  // A published property (found by name in the type information) of item ItemNo, or of the
  // part of it Record->SubObjectOf answers, set to Value. Record, of the class the caller
  // wants, is filled with the old value and added; the answer is it, or null when the value
  // was equal or nothing records. EPropertyError for a property the object does not publish.
  TMVUndoModifyItemIntProperty* SetItemIntPropertyWithUndo(int32_t ItemNo,
                                                           std::unique_ptr<TMVUndoModifyItemIntProperty> Record,
                                                           bool AffectsSize, bool AffectsWidth, int32_t Value,
                                                           const std::string& PropName);
  TMVUndoModifyItemStrProperty* SetItemStrPropertyWithUndo(int32_t ItemNo,
                                                           std::unique_ptr<TMVUndoModifyItemStrProperty> Record,
                                                           const std::string& Value, const std::string& PropName);
  // Several ordinal properties (name, new value), set from the last to the first; the record
  // keeps those that changed (none: no record, null).
  TMVUndoModifyItemIntProperties* SetItemIntPropertiesWithUndo(
      int32_t ItemNo, std::unique_ptr<TMVUndoModifyItemIntProperties> Record, bool AffectsSize, bool AffectsWidth,
      const std::vector<std::pair<std::string, int32_t>>& Properties);
  // The last item of the paragraph of item ItemNo.
  int32_t GetParaLastItem(int32_t ItemNo) const;
  // --- End of the undoable primitives ---

  // --- Styles, lists and caret movement (StyleApplication.cpp, ListEditing.cpp, CaretMovement.cpp) ---
  // Style conversion codes: what an application asks of the converter (odd codes concern text,
  // even codes paragraphs). A table repeats the same code in its cells.
  static constexpr uint8_t mvscParaStyle = 0;       // the user data is the paragraph style
  static constexpr uint8_t mvscTextStyle = 1;       // the user data is the text style
  static constexpr uint8_t mvscParaConversion = 2;  // the editor's paragraph conversion event
  static constexpr uint8_t mvscTextConversion = 3;  // the editor's text conversion event
  static constexpr uint8_t mvscParaTemplate = 4;    // a paragraph style template
  static constexpr uint8_t mvscTextTemplate = 5;    // a text style template
  // The converter the owning editor installs for one application: NewStyleNo holds StyleNo on
  // entry and the style to use on return. ParaNo is the paragraph style of the place; for
  // paragraph work AppliedToText is false and WholeParagraphs true.
  using TMVStyleConverter = std::function<void(int32_t StyleNo, int32_t ParaNo, int32_t UserData,
                                               bool AppliedToText, int32_t& NewStyleNo, bool WholeParagraphs)>;
  TMVStyleConverter StyleConverter;  // stays installed until the next application replaces it

  // Converts the text style of every selected character (every character of the touched
  // paragraphs with WholeParagraphs) through StyleConverter, splitting text items at the
  // selection's ends and joining equal neighbours again; one undo group of type 9. Without a
  // selection only the current text style changes, and an empty caret item with it. A chosen
  // item (a table with a selection of cells) receives the request instead.
  void ApplyTextStyleToSelection(int32_t UserData, uint8_t Code, bool WholeParagraphs);
  // The paragraph style of every touched paragraph: UserData itself for code 0, else asked of
  // StyleConverter. The caller has opened undo group 3.
  void ApplyParaStyleToSelection(int32_t UserData, uint8_t Code);
  // A text style carried by non-text item ItemNo (tab, label, sequence, note), converted and
  // stored with undo; nothing without a converter.
  void ConvertAssociatedTextStyle(int32_t& StyleNo, int32_t ParaNo, bool AppliedToText, int32_t UserData,
                                  int32_t ItemNo);
  // The current text style with the use-paragraph-default value resolved.
  int32_t GetActualCurTextStyle() const;
  // An item holding sub-documents (a table) converts the styles of every item of its cells
  // with Code, or with SelectedOnly of the cells from the start to the end of its own
  // selection; one undo record.
  void ConvertSubDocumentStyles(int32_t ItemNo, int32_t UserData, uint8_t Code, bool SelectedOnly);
  // Re-lays the draw items FirstDrawNo..LastDrawNo (as they were before a change that added
  // ItemCountDelta items) with the formatting flag set, or the whole document when the
  // minimal width of the changed paragraphs moved and either width reaches the document's.
  void ReformatChangedRange(int32_t FirstDrawNo, int32_t LastDrawNo, int32_t ItemCountDelta, int32_t OldWidth,
                            int32_t NewWidth);
  // The owning editor's mvoClearTagOnStyleApp.
  virtual bool ClearsTagOnStyleApplication() const { return false; }

  // List markers over the selected paragraphs: Operation 0 applies list ListNo at Level
  // (StartFrom restarts the first paragraph with UseStartFrom), 1 removes markers, 2 moves
  // markers by Level levels (clamped). One undo group of type 14; later numbers are redrawn.
  static constexpr int32_t mvloApply = 0;
  static constexpr int32_t mvloRemove = 1;
  static constexpr int32_t mvloChangeLevels = 2;
  void ChangeParaLists(int32_t ListNo, int32_t Level, int32_t StartFrom, bool UseStartFrom, int32_t Operation);
  // Gives a new paragraph at Index a copy of the marker that starts SourceItemNo's paragraph
  // (restart and unremovable flags cleared). False when that paragraph has no marker. The
  // caller sets the paragraph flags around it and renumbers.
  bool InsertParaMarkerCopy(int32_t SourceItemNo, int32_t Index, bool Undoable, bool& FullReformat);
  // What an edit of items First..Last changes in the numbering: the lists with text counters
  // and sequence names met, the first marker and sequence entries involved and the end of the
  // range widened to paragraphs. BeforeDelete: asked before the items go; LastItem is then the
  // item before the widened range, which the items after it follow once it is deleted.
  struct TMVNumberedItems {
    TMVNumberedItems();
    ~TMVNumberedItems();
    TMVNumberedItems(TMVNumberedItems&&) noexcept;
    TMVNumberedItems& operator=(TMVNumberedItems&&) noexcept;
    std::unique_ptr<TMVIntegerList> ListNos;  // each list once; null when none was met
    std::unique_ptr<TStringList> SeqNames;    // sorted, lower case; null when none was met
    int32_t FirstMarkerIndex = -1;
    int32_t FirstSeqIndex = -1;
    int32_t LastItem = -1;
  };
  TMVNumberedItems CollectNumberedItems(int32_t First, int32_t Last, bool BeforeDelete);
  // Redraws the numbers that follow LastItem: re-lays up to the last marker or sequence item
  // whose number changed, or the whole absolute root when that one lies outside this data.
  void UpdateNumberingAfter(const TMVNumberedItems& Numbered);
  // Both, for an insertion or deletion that did not reformat the whole document.
  void UpdateNumberingOfRange(int32_t First, int32_t Last);

  // Caret movement. The arrow moves answer true when the caret could not move (the editor
  // then fires its caret-get-out event). Select: Shift is held; WholeWord and Ctrl: Ctrl is.
  void MoveCaretHome(bool ToDocStart);
  void MoveCaretEnd(bool ToDocEnd);
  bool MoveCaretLeft(bool Select, bool WholeWord);
  bool MoveCaretRight(bool Select, bool WholeWord);
  bool MoveCaretUp(bool Select, bool Ctrl);
  bool MoveCaretDown(bool Select, bool Ctrl);
  void MoveCaretPageUp();
  void MoveCaretPageDown();
  // Before a Shift+movement without a selection: both selection ends at the caret.
  void StartShiftSelection();
  // After it: the selection end follows the caret (whole paragraphs in paragraph selection
  // mode), then AfterSelectionChanged with scrolling and a repaint.
  void ExtendSelectionToCaret();
  // The selection changed: the caret is shown at its end (scrolled into view with Scroll) and
  // the selection-changed notifications fire.
  void AfterSelectionChanged(bool Scroll);
  // The caret goes to the moving end of the selection (past a list marker there) and its
  // positions are rebuilt; nothing is drawn.
  void MoveCaretToSelectionEnd();
  // A selection set by a program: the caret goes to its moving end and is shown there (the
  // view does not scroll).
  void ShowCaretAtSelectionEnd();
  void SetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo,
                              int32_t EndItemOffs) override;
  // The selection's anchor, or the caret when nothing is selected.
  void GetSelStartDrawPos(int32_t& DrawNo, int32_t& Offs) override;
  // Where the caret stands in its paragraph (right after the list marker counts as the start);
  // LineOnly: a line break inside the paragraph is no start or end.
  bool IsCaretAtParaStart(bool LineOnly);
  bool IsCaretAtParaEnd(bool LineOnly);
  bool IsCaretOnLastLine() const;
  bool IsCaretAtLineStart() const;
  bool IsCaretAtLineEnd() const;
  // A caret draw item that is a list marker moves to the next draw item's start (Forward, or
  // when the marker is draw item 0) or to the previous one's end; Offset follows.
  void SkipMarkerDrawItem(bool Forward, int32_t& Offset);
  // The same for an item position.
  void StepOffListMarker(int32_t& ItemNo, int32_t& Offset, bool Forward);
  // An item's text changed from Offset on: with DropMarks its misspelling marks from there go
  // (all of them, and its checked flag, for an Offset of 1 or less); live spelling checks again
  // from that place.
  void ItemTextChanged(int32_t ItemNo, int32_t Offset, bool DropMarks);
  // The owning viewer's live spelling restarts at ItemNo, Offs of this data; nothing here.
  virtual void LiveSpellingSetBack(int32_t /*ItemNo*/, int32_t /*Offs*/) {}
  // One character was typed at Pos (1-based) of item ItemNo, or Count characters deleted from
  // Pos on: the owning viewer's live spelling moves the item's marks with the text. Here the
  // marks from Pos on go.
  virtual void LiveSpellingAfterInsert(int32_t ItemNo, int32_t Pos) { ItemTextChanged(ItemNo, Pos, true); }
  virtual void LiveSpellingAfterDelete(int32_t ItemNo, int32_t Pos, int32_t /*Count*/) {
    ItemTextChanged(ItemNo, Pos, true);
  }
  // An arrow key brings the caret to non-text item ItemNo: Direction 0 moving right into it, 1
  // left, 2 down, 3 up; X relative to the item. True when the item took the caret (a table
  // starts editing a cell); no item takes it here.
  virtual bool MoveCaretIntoItem(int32_t /*ItemNo*/, int32_t /*Direction*/, int32_t /*X*/) { return false; }
  // The caret moves to the start (end) of the previous (next) paragraph, or of its own.
  void MoveCaretToPrevParaStart();
  void MoveCaretToNextParaEnd();
  void MoveCaretToParaStart();
  void MoveCaretToNextParaStart();
  // --- End of styles, lists and caret movement ---

  // --- Insertion, deletion and typing (CaretInsertion.cpp, Backspace.cpp, Typing.cpp) ---
  // Every operation below decides whether it may run before it opens its undo group: a refused
  // one beeps (with the style sheet's UseSound) and leaves the document, the selection and both
  // undo lists as they were.

  // Puts Item at the caret (a text item arrives with its style and Text). The caller has opened
  // the undo group and reports the change. FireTextEdit: the owning editor sees the text items
  // that the insertion splits; CaretBefore: the caret stays before the item; TakeTags: a new
  // text item of the current style without a tag takes the pending tag, or the tag of the text
  // of its style that it joins. False when refused; Item is gone in either case. Extra is
  // cleared.
  bool InsertItemAtCaret(std::unique_ptr<TCustomMVItemInfo> Item, std::string& Text, bool FireTextEdit,
                         bool CaretBefore, bool TakeTags, std::string& Extra);
  // Whether DeleteSelection would be allowed: protected text, read-only paragraphs (deleted only
  // whole) and persistent checkpoints that would go refuse it.
  bool CanDeleteSelection();
  // Deletes the selection as one undo group (type 1); the text after it joins the paragraph of
  // its start. True when deleted or when nothing was selected.
  bool DeleteSelection();
  // Enter (a new paragraph) or, with LineBreak, Shift+Enter (a new line in the paragraph) at the
  // caret, as one undo group (type 4). Enter in the empty item of a numbered paragraph removes
  // its marker instead, unless Again (an Enter repeated after that) is set.
  bool InsertParagraphBreak(bool LineBreak, bool Again);
  // The Delete key: the character (word, with WholeWord) after the caret through the Backspace
  // path, or at a paragraph's end the join with the next paragraph.
  void DeleteCharForward(bool WholeWord, bool Again);
  // The Backspace key: what lies before the caret (see Backspace.cpp). WholeWord: to the start
  // of the word (Ctrl); ClusterMode: one whole character (set by the Delete key); Again: a
  // Backspace repeated from the end of the line before, so that on an item's last line the
  // caret stands for the item's end.
  void DeleteCharBackward(bool WholeWord, bool ClusterMode, bool Again);
  // A typed single-byte character (converted with the keyboard's code page for a Unicode
  // current style), and typed text in the encoding of the current text style (Key: its
  // single-byte form). One character typed into text of the current style grows the open
  // typing record, so a typed word is one undo step.
  void TypeChar(char Key);
  void TypeText(const std::string& Text, char Key);
  // When an insertion begins: the pending tag becomes a copy of the caret item's tag when that
  // item has the current text style, else none.
  void PrepareTypingTag();
  void ClearPendingTag();
  // Joins text item ItemNo and the next one (the caller has asked CanMergeItems).
  void UndoableMergeWithNext(int32_t ItemNo);
  // A new text item with item ItemNo's style, paragraph style, Unicode option, tag and hint; it
  // starts a paragraph and has no text.
  std::unique_ptr<TCustomMVItemInfo> CreateTextItemLike(int32_t ItemNo) const;
  // Checkpoints marked persistent never go with an item: one on item ItemNo, one on any item of
  // its paragraph. MovePersistentCheckpointAway gives one of item ItemNo to the next item of
  // its paragraph, else to the previous item of its paragraph (with undo); false when neither
  // may take it.
  bool HasPersistentCheckpoint(int32_t ItemNo) const;
  bool ParaHasPersistentCheckpoint(int32_t ItemNo) const;
  bool MovePersistentCheckpointAway(int32_t ItemNo);
  // The draw items of the caret line and of the selection, widened to the neighbouring
  // paragraphs; taken before a change and handed to ReformatAfterEdit after it with the change
  // in the item count.
  void TakeDrawRange(int32_t& FirstDrawItem, int32_t& LastDrawItem) const;
  void ReformatAfterEdit(bool FullReformat, int32_t FirstDrawItem, int32_t CountDelta, int32_t LastDrawItem);
  // After the layout is up to date: the caret at the item position (off a list marker), nothing
  // selected, the caret positions rebuilt and the caret scrolled into view.
  void PlaceCaretAfterEdit(int32_t ItemNo, int32_t Offset);
  // The owning editor's answers: whether it allows a change now (read-only, its changing
  // event); its item-text-edit event, given the item's new text and its tag and resolved style
  // to change (false when it has no handler).
  virtual bool EditorAllowsChange() { return true; }
  virtual bool DoItemTextEdit(const std::string& /*Text*/, TMVTag& /*Tag*/, int32_t& /*StyleNo*/,
                              int32_t /*ItemNo*/) {
    return false;
  }
  // The item-text-edit event for item ItemNo; a tag or style it changes is set with undo.
  // Answers whether it changed either.
  bool FireItemTextEdit(int32_t ItemNo);
  bool DeletingChars = false;  // set while the editor is asked to allow a character deletion

private:
  // Item questions the edits share: a text item, an empty one, a list marker (false for an
  // index outside the items), and the offset before an item's content (text 1, others 0).
  bool IsTextItem(int32_t ItemNo) const;
  bool IsEmptyTextItem(int32_t ItemNo) const;
  bool IsListMarkerItem(int32_t ItemNo) const;
  int32_t ItemStartOffs(int32_t ItemNo) const;
  // Insertion steps (CaretInsertion.cpp).
  // Where a new item goes: At is its index; ItemStart says whether it takes over the start of
  // a paragraph or line (TakenOptions) from the item that was there, which then continues its
  // line with JoinFollower; the empty text item after a list marker is made first with
  // PadAfterMarker; DeleteFrom..DeleteTo are the items it replaces.
  struct TInsertPlace {
    int32_t CaretItemNo = 0;
    int32_t CaretOffs = 0;
    int32_t At = 0;
    bool ItemStart = false;
    bool JoinFollower = false;
    bool PadAfterMarker = false;
    bool NoChange = false;       // a list marker where none may go: success without a change
    int32_t RequestedPara = -1;  // the paragraph style asked for the item's paragraph
    int32_t DeleteFrom = -1;
    int32_t DeleteTo = -2;
    uint8_t TakenOptions = 0;
  };
  // The place for Item at the caret, its options and paragraph style set for it; false when the
  // insertion is refused (nothing changed).
  bool FindInsertPlace(TCustomMVItemInfo& Item, TInsertPlace& Place);
  void InsertAtPlace(std::unique_ptr<TCustomMVItemInfo> Item, std::string& Text, const TInsertPlace& Place,
                     bool FireTextEdit, bool CaretBefore, bool TakeTags);
  // InsertAtPlace's steps: the items the new one replaces go (or the caret item is split); its
  // options for its place; the item after it and the paragraph's style settled.
  void MakeRoomForItem(const TInsertPlace& Place, bool FireTextEdit);
  void SetInsertedItemOptions(TCustomMVItemInfo& Item, const TInsertPlace& Place) const;
  void SettleItemsAfterInsertion(const TCustomMVItemInfo& Item, const TInsertPlace& Place);
  bool PlaceNewItem(TCustomMVItemInfo& Item, TInsertPlace& Place);
  bool PlaceBeforeItem(TCustomMVItemInfo& Item, TInsertPlace& Place);
  void SplitTextItemAt(int32_t ItemNo, int32_t Offset, bool FireTextEdit, bool& FullReformat);
  void GiveItemTags(TCustomMVItemInfo& Item, int32_t InsertAt, bool TakeTags) const;
  // Enter and Delete steps (CaretInsertion.cpp).
  bool EnterAtParaEdge(bool LineBreak, bool Again, int32_t ItemNo, int32_t Offset);
  // The current styles become the next styles the caret's styles name; the empty item of the
  // new paragraph or line (CaretBecomesBreak: the caret item is to start the new line).
  void TakeNextStylesForBreak(bool LineBreak, int32_t ItemNo, bool AtEnd);
  std::unique_ptr<TCustomMVItemInfo> MakeBreakItem(bool LineBreak, int32_t ItemNo, bool AtEnd,
                                                   bool& CaretBecomesBreak);
  bool EnterInsidePara(bool LineBreak, int32_t ItemNo, int32_t Offset);
  // Where the new item of a paragraph break after item ItemNo goes: a new paragraph of a
  // numbered paragraph first gets a copy of its marker, which NewItem then follows on its line.
  int32_t PlaceAfterMarkerCopy(bool LineBreak, int32_t ItemNo, TCustomMVItemInfo& NewItem);
  bool DeleteAtParaEnd(int32_t ItemNo, int32_t Offset);
  // A list marker left without text keeps its paragraph with an empty item; the caret goes in.
  void KeepMarkerParagraph(int32_t MarkerNo, int32_t& CaretItemNo, int32_t& CaretOffs);
  void RescuePersistentCheckpoint(int32_t FromItemNo, int32_t FromOffs, int32_t ToItemNo, int32_t ToOffs,
                                  std::unique_ptr<TMVCPInfo>& Saved);
  // Backspace steps (Backspace.cpp).
  void BackspaceAt(int32_t ItemNo, int32_t Offset, bool WholeWord, bool ClusterMode);
  void BackspaceAtParaStart(int32_t ItemNo);
  void BackspaceInsidePara(int32_t ItemNo, int32_t Offset, bool WholeWord, bool ClusterMode);
  int32_t CountCharsToDelete(int32_t ItemNo, int32_t Offset, bool WholeWord, bool ClusterMode) const;
  void DeleteCharsBeforeCaret(int32_t ItemNo, int32_t Offset, int32_t Count);
  void DeleteItemBeforeCaret(int32_t ItemNo);
  void ReplaceItemByEmptyText(int32_t ItemNo);
  void DeleteEmptyItemAtCaret(int32_t ItemNo);
  void DeleteEmptyItemBeforeCaret(int32_t ItemNo);
  void JoinWithPreviousParagraph(int32_t ItemNo, bool MergeText);
  bool ParagraphJoinRefused(int32_t ItemNo) const;
  // Typing steps (Typing.cpp).
  void TypeIntoItem(int32_t ItemNo, int32_t Position, const std::string& Text, int32_t Length);
  void TypeAsNewItem(const std::string& Text);
  bool FireItemTextEditOnTyping(const std::string& OldText, int32_t ItemNo, int32_t UndoType);
  // Where a persistent checkpoint of item ItemNo may go when the item goes; -1 when nowhere.
  int32_t PersistentCheckpointTarget(int32_t ItemNo) const;
  // The bracket of one edit. BeginEdit takes the draw range and the item count and opens the
  // undo group (group mode on); EditStep is the full-reformat answer to hand the next
  // primitive; EndEdit re-lays the range (whole with FullReformat or when a primitive asked),
  // places the caret and reports the change.
  void BeginEdit(int32_t UndoType);
  bool& EditStep();
  void EndEdit(int32_t ItemNo, int32_t Offset, bool FullReformat = false);
  // The same without the undo group and the report: the range taken, then re-laid.
  void BeginEditRange();
  void ReformatEditRange(bool FullReformat);
  // Numbers after the edit are redrawn from what CollectNumbering gathered before it, or from
  // the marker inserted at RenumberItemNo.
  void CollectNumbering(int32_t First, int32_t Last);
  struct TEditState {
    int32_t FirstDraw = 0;
    int32_t LastDraw = -1;
    int32_t OldCount = 0;
    bool Full = false;
    bool Step = false;
    bool Collected = false;
    TMVNumberedItems Numbered;
    int32_t RenumberItemNo = -1;
    bool SpellingTold = false;  // live spelling knows of the edit already
  };
  TEditState FEdit;

public:
  // --- End of insertion, deletion and typing ---

  // --- Stream insertion (StreamInsertion.cpp) ---
  // Blocks of content at the caret, inside the undo group the caller has opened (the caller
  // deletes the selection first and reports the change). The content is read completely before
  // the document changes, so a read that fails changes nothing. False for a failed read and
  // for a caret where nothing may go (a beep); content that holds nothing (an empty stream)
  // answers true and changes nothing. The caret goes after the block, or to its start with
  // CaretBefore. UseTypingTag: text items without a tag take a copy of PendingTag.
  //
  // Single-byte text: LF, CR (a CR LF or LF CR pair once) and FF start paragraphs, FF with a
  // page break; a tab is a tab item when the style sheet's SpacesInTab is below 1, else spaces.
  // For a Unicode current text style the text is converted with that style's code page.
  bool InsertTextAtCaret(const std::string& Text, bool UseTypingTag, bool CaretBefore);
  // UTF-16 little-endian bytes: a leading byte-order mark is skipped, a reversed one swaps the
  // rest; VT and U+2028 break the line. An odd length raises EMarrowViewError "Can't perform
  // Unicode operation".
  bool InsertUnicodeTextAtCaret(const std::string& Text, bool UseTypingTag, bool CaretBefore);
  // The rest of Stream (NUL bytes become "?"; ConvertOEM: the bytes are in the OEM code page
  // and become the system code page's). Exceptions answer false.
  bool InsertTextFromStream(TStream& Stream, bool ConvertOEM, bool UseTypingTag);
  bool InsertUnicodeTextFromStream(TStream& Stream, bool UseTypingTag);
  // A file that cannot be opened or read answers false.
  bool InsertTextFromFile(const std::string& FileName, bool ConvertOEM, bool UseTypingTag);
  bool InsertUnicodeTextFromFile(const std::string& FileName, bool UseTypingTag);
  // The native format: its styles are matched or added to the style sheet as the MVF read
  // modes say; the document's page setup, layout and style tables otherwise stay.
  bool InsertMVFAtCaret(TStream& Stream);
  // RTF through the absolute root's RTF reading settings; false when it has none.
  bool InsertRTFAtCaret(TStream& Stream);

  // The two steps of the above, for a caller that reads before it opens its bracket. The rest
  // of Stream as a fragment on this data's style sheet (in the current styles for text), or
  // null when it cannot be read.
  enum class TMVInsertSource : uint8_t { Text, OEMText, UnicodeText, MVF, RTF };
  std::unique_ptr<TMVStandaloneData> ReadInsertion(TMVInsertSource Source, TStream& Stream);
  // Copies of Fragment's items (read from Source) at the caret; true without a change for an
  // empty fragment. Fragment takes the typing tag and, where this data allows none, loses its
  // page breaks. Text that starts new paragraphs inside a numbered paragraph gives each of them
  // a copy of that paragraph's marker. The block joins its neighbours (MergeItemsAroundRange),
  // only the paragraphs around it are laid out again, and the numbers after it are redrawn.
  bool InsertFragmentAtCaretPos(TCustomMVData& Fragment, TMVInsertSource Source, bool UseTypingTag,
                                bool CaretBefore);
  // The block of items First..Last just inserted joins what surrounds it, with undo: its last
  // item the next one and its first item the one before when they may be joined (an empty text
  // item left alone on a line after a non-text item goes), the items inside it (and the text
  // items inside its tables' cells) each other; an item after a table or a line starts a
  // paragraph. First, Last and the item positions before (StartOffset in First) and after
  // (EndOffset in Last) the block follow the joins. FullReformat is set when a step asked for
  // the whole document to be laid out again.
  void MergeItemsAroundRange(int32_t& First, int32_t& Last, int32_t& StartOffset, int32_t& EndOffset,
                             bool& FullReformat);
  // A reader that inserts into this document in editing mode puts each item at the caret as a
  // typed piece goes (joining the caret's text item where they may join); Index and Text then
  // name where it went and InsertedWhileReading is set. A place where nothing may go beeps and
  // answers false with Item still the caller's. Outside editing mode the document's own
  // insertion runs.
  bool InsertItemObject(int32_t& Index, std::string& Text, int32_t& NewListNo, bool& EditorFlag,
                        bool EditingMode, std::unique_ptr<TCustomMVItemInfo>& Item) override;
  // --- End of stream insertion ---

  // --- Resizing and item operations (ItemOperations.cpp) ---
  // The resizer of the selected item, when the selection is one whole resizable picture or
  // control and the editor allows resizing; null otherwise.
  struct TItemResizerDeleter {
    void operator()(class TMVItemResizer* Resizer) const;
  };
  std::unique_ptr<TMVItemResizer, TItemResizerDeleter> ItemResizer;
  // The item the normalised selection covers exactly, from its start to its end; -1 otherwise.
  int32_t GetSelectedWholeItem() const;
  // The first draw item of that item when it is a resizable non-text item; -1 otherwise.
  int32_t GetResizableDrawItem() const;
  // Drops the resizer and makes a new one when allowed; Check does so only when the resizer's
  // draw item is no longer the one at its index.
  void CloseItemResizer();
  void CheckItemResizer();
  bool IsOverResizeHandle(int32_t X, int32_t Y, uint8_t& Handle);
  // The mouse goes to the resizer's handles first.
  void MouseDown(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) override;
  int32_t MouseMove(TMVShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) override;
  void ToggleXorDrawing() override;
  // The handles are drawn after every paint of the document.
  void AfterPaint(TCanvas& Canvas, int32_t XShift, int32_t LastDrawNo, int32_t FirstDrawNo, int32_t YShift) override;
  void DrawAfterPaint(TCanvas& Canvas, int32_t XShift, int32_t YShift);
  // The selection changed: the resizer follows it.
  void DoSelectionChanged(bool CaretMayMove = false) override;
  // A click (a mouse selection that selected nothing) on a resizable picture or control
  // selects it whole, so that its handles appear.
  void AfterMouseSelection() override;
  // Escape during a resize drag: the old size stays. False without a drag.
  bool CancelItemResize();
  // Item ItemNo becomes Width x Height (its outer size, spacing included) as one undo group.
  void ResizeItem(int32_t ItemNo, int32_t Width, int32_t Height);
  // A control item whose control changed size or place: the place is corrected, or the
  // paragraph laid out again for a new size; the resizer is rebuilt.
  void AdjustControlItem(int32_t ItemNo);
  void ReformatAfterControlResize(int32_t ItemNo, int32_t OldWidth, int32_t NewWidth);
  // For changes made directly to an item object: the least width of its paragraph before the
  // change, then the layout made again for it.
  void MeasureItemParaWidth(int32_t ItemNo, int32_t& Width);
  void ReformatChangedItem(int32_t ItemNo, int32_t OldWidth);
  // Re-lays the whole document (FullFormat) or the paragraphs of item ItemNo; the caret and
  // the selection stay on their item positions. Update: scroll to the caret and repaint.
  void ReformatAndRestoreCaret(bool FullFormat, bool KeepLayout, bool Update, int32_t ItemNo, bool Flag);
  // A page break before the caret, splitting its paragraph first when needed; one undo group.
  void InsertPageBreakAtCaret();
  // The word around the caret inside its text item becomes the selection.
  void SelectWordAtCaret();
  // The owning editor's resize settings (mvoNoImageResize; a read-only editor resizes only
  // when its root editor lets content be dragged out of read-only editors); false without one.
  virtual bool NoImageResize();
  virtual bool ResizesWhenReadOnly();
  // --- End of resizing and item operations ---

  // --- Editor hooks (EditorHooks.cpp) ---
  // Without a selection both ends are the caret: its draw item and offset (-1 for both without
  // a caret draw item or before its positions are built). The item-position bounds follow, so the caret is an empty selection to
  // every query of the selection.
  void GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffs, int32_t& EndOffs,
                              bool Normalize) const override;
  // A search goes on from the caret; from the end of an item downwards (from the start of an
  // item upwards) it starts in the next (previous) item when there is one. FromStart, or no
  // caret, as the formatted data does.
  void GetSearchStartPos(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs) override;
  // A found text is selected with the caret at its moving end (its start when Backward),
  // scrolled into view even below the visible area, so the next search goes on from there.
  void SelectItemRange(int32_t ItemNo, int32_t Offs, int32_t Length, bool Backward) override;
  // The caret's draw item and its offset there (-1 when its positions are not built); false
  // without a caret draw item or when its draw item is left from items that went.
  bool CaretDrawPos(int32_t& DrawNo, int32_t& DrawOffs) const;
  // Hyperlinks are clickable in a viewer; an editable editor keeps them inactive except while
  // asked (Ctrl with mvoCtrlJumps, saving). Activate (unless read-only and not Force, or while a
  // nested document holds the selection) builds the jump list from the hyperlink draw items
  // without a new layout and sets mvflBuildJumps; Deactivate (only in an editable editor with
  // them active and no nested selection) clears both. The hovered jump is forgotten.
  virtual void ActivateJumps(bool Force);
  virtual void DeactivateJumps();
  void BuildJumpList();
  bool HasNestedSelection() const;
  // Runs a writer with the jumps active in an editor control (mvflEditor), inactive again
  // afterwards, even when it raises; a viewer's or a cell editor's data just runs it. The
  // writer's answer is returned.
  bool SaveWithActiveJumps(const std::function<bool()>& Write);
  // Every writer of the document runs so.
  bool RunWriter(const std::function<bool()>& Write) override { return SaveWithActiveJumps(Write); }
  // Before the caret moves (the formatted data's caret-move hook): the owning viewer checks the
  // word at the caret item of the innermost edited document again when it was modified.
  void DoCaretMoved() override;
  // The viewer's live spelling asked to re-check a modified word at item ItemNo of Data; nothing
  // here.
  virtual void RecheckModifiedWord(TMVEditMVData& /*Data*/, int32_t /*ItemNo*/) {}
  // Where the input method's window goes: the caret's left edge and the top of its draw item,
  // one pixel up and left, in client coordinates. False (0, 0) without caret positions.
  bool GetCaretClientPos(int32_t& X, int32_t& Y);
  // The drop caret of a drag over an editor belongs to the root control's data (mvflRoot); a
  // table-cell editor's data uses its absolute root's. Acquire makes it on first use and counts
  // one more user; Release counts one less and frees it at zero. Null without a root editor.
  TMVDragDropCaretInfo* GetDragDropCaretInfo() override;
  TMVDragDropCaretInfo* AcquireDragDropCaret();
  void ReleaseDragDropCaret();
  bool IsDragDropCaretShown() const;
  // Dragging the selection out: a root control's data also offers moving (effect 2) when it may
  // be changed (or its content may be dragged out of a read-only editor, mvflDropIntoReadOnly)
  // and the selection may be deleted; after a move that took the data elsewhere the selection
  // goes through DeleteDraggedSelection. A drop of the drag back into this document moves it
  // itself (and clears mvstDragMoveSource).
  bool InitDragging(int32_t& Effects) override;
  void DoneDragging(bool Moved) override;
  // One undo group deleting the selection; the editor deletes it as its own DeleteSelection.
  virtual void DeleteDraggedSelection();
  std::unique_ptr<TMVDragDropCaretInfo> DropCaret;
  // --- End of editor hooks ---

  // --- Fields ---
  int32_t LastSwitchableTextStyle = 0;
  TMVTag PendingTag = int32_t(0);
  bool KeepPendingTag = false;        // the pending tag survives the next change
  bool JustCleared = false;           // the next format takes the caret item's styles
  bool SkipNextFormat = false;        // one shot: the next FormatDocument does nothing
  bool NoFormatting = false;          // FormatDocument does nothing while set
  bool CaretHidden = false;           // no system caret while set
  bool InsertedWhileReading = false;
  IMVControl* ControlBeingResized = nullptr;  // borrowed
  bool CustomCaretTimerOn = false;
  TRect CustomCaretRect{};
  int32_t CustomCaretSavedOriginX = 0;
  int32_t CustomCaretSavedOriginY = 0;
  std::unique_ptr<TBitmap> CustomCaretBackground;
  int32_t CurrentTextStyle = 0;
  int32_t CurrentParaStyle = 0;
  std::unique_ptr<TMVUndoList> UndoHistory;
  std::unique_ptr<TMVRedoList> RedoHistory;
  TMVUndoRecording Recording = mvurNone;
  int32_t CaretDrawItem = -1;
  int32_t CaretPosIndex = -1;
  TMVCharPosCollection CaretPositions;
  int32_t CaretHeight = 0;

private:
  // The model's view of the undo lists (SetUndoSink on this document).
  class TUndoSink : public IMVUndoSink {
  public:
    explicit TUndoSink(TMVEditMVData& Owner) : FOwner(Owner) {}
    void BeginUndoGroup(int32_t UndoType, bool Notify) override { FOwner.BeginUndoGroup(UndoType, Notify); }
    bool HasActiveUndoList() const override { return FOwner.GetActiveUndoList() != nullptr; }
    void AddUndoInfo(std::unique_ptr<TMVUndoInfo> Info) override { FOwner.AddUndoInfo(std::move(Info)); }
    void NotifyChangeClearRedo() override { FOwner.Change(true); }

  private:
    TMVEditMVData& FOwner;
  };

  // BuildCaretPositions' steps (CaretPositions.cpp).
  // Leading: the draw item starts the line's positions. False from the right-to-left
  // measuring when the platform's placement fails (the caller measures left to right).
  void MeasureDrawItemPositions(TCanvas& Canvas, int32_t DrawNo, int32_t Hint, bool IsCaretItem, bool Leading);
  bool MeasureBiDiDrawItemPositions(TCanvas& Canvas, int32_t DrawNo, int32_t Hint, bool IsCaretItem, bool Leading);
  void AddNonTextPositions(int32_t DrawNo, bool Leading, int32_t Hint, bool IsCaretItem);
  // The caret entry is chosen while the caret draw item's entries are added.
  void ChooseEntry(int32_t Index, int32_t CharOffset, int32_t Hint, bool Trailing);
  // Moves CaretDrawItem off a leading list marker; Hint follows.
  void SkipListMarker(int32_t& Hint);

  TUndoSink FUndoSink{*this};
  // The usage record of a deletion of unused styles, between the marking and the renumbering.
  const TMVDeleteUnusedStylesData* FDeletingStyles = nullptr;
  bool FChanging = false;  // NotifyNestedChanging runs
};
