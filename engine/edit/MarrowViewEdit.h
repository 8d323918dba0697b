// TCustomMarrowViewEdit: the editing control. The viewer whose document data is editable
// (TMVEditMVData); each public editing operation runs in one bracket: forward to the innermost
// cell editor, ask permission (BeforeChange), open an undo group, run the data operation and
// report the change (Change). TMarrowViewEdit publishes the properties for the component stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/edit/DropObjects.h"
#include "engine/edit/EditMVData.h"
#include "engine/layout/MarrowView.h"
#include "platform/controls/Actions.h"

class TCanvas;
class TCustomMVFormattedData;
class TCustomMVItemInfo;
class IMVControl;
class TDragDropService;
class TMVClipboardPaste;
class TMVCPInfo;
class TMVEditMVData;
class TMVEditorMVData;

// The editor's options, as bits of a 16-bit set.
enum TMVEditorOption : uint8_t {
  mvoClearTagOnStyleApp,
  mvoCtrlJumps,
  mvoDoNotWantReturns,
  mvoDoNotWantShiftReturns,
  mvoWantTabs,
  mvoAutoSwitchLang,
  mvoHideReadOnlyCaret,
  mvoNoImageResize,
  mvoNoCaretHighlightJumps
};
using TMVEditorOptions = TSet<TMVEditorOption>;

// Where the caret leaves a document at its edge (a cell editor's OnCaretGetOut).
enum TMVGetOutDirection : uint8_t { mvdLeft, mvdUp, mvdRight, mvdDown, mvdHome, mvdEnd };
// What happens to files dropped on the editor.
enum TMVDropFileAction : uint8_t { mvdfNothing, mvdfInsert, mvdfLink };

// The standard edit actions the editor carries out (copy and select-all are the viewer's).
class TEditCut : public TBasicAction {};
class TEditPaste : public TBasicAction {};
class TEditDelete : public TBasicAction {};
class TEditUndo : public TBasicAction {};

class TCustomMarrowViewEdit;

using TMVChangingEvent = std::function<void(TCustomMarrowViewEdit& Sender, bool& CanEdit)>;
using TMVEditNotifyEvent = std::function<void(TCustomMarrowViewEdit& Sender)>;
using TMVStyleConversionEvent = std::function<void(TCustomMarrowViewEdit& Sender, int32_t StyleNo, int32_t UserData,
                                                   bool AppliedToText, int32_t& NewStyleNo)>;

// The message numbers of the editor's own hand-overs.
inline constexpr uint32_t WM_MVUNDOAFTERCLOSE = 1037;  // close the cell editor, then Undo
inline constexpr uint32_t WM_MVREDOAFTERCLOSE = 1038;  // close the cell editor, then Redo
inline constexpr uint32_t WM_MVCELLUNDO = 1035;        // a cell editor undoes its history
inline constexpr uint32_t WM_MVCELLREDO = 1036;        // a cell editor redoes its history
inline constexpr uint32_t WM_MVFREEEDITOR = 45089;     // a cell editor frees itself

class TCustomMarrowViewEdit : public TCustomMarrowView {
public:
  TCustomMarrowViewEdit();
  ~TCustomMarrowViewEdit() override;
  std::string ClassName() const override { return "TCustomMarrowViewEdit"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // The editable document (the viewer's data).
  TMVEditMVData& EditData() const;

  // --- Properties ---
  TMVDragDropFormats AcceptDragDropFormats() const;
  void SetAcceptDragDropFormats(TMVDragDropFormats Value);
  int32_t CustomCaretInterval() const { return FCustomCaretInterval; }
  void SetCustomCaretInterval(int32_t Value) { FCustomCaretInterval = Value; }
  TMVEditorOptions EditorOptions() const { return FEditorOptions; }
  void SetEditorOptions(TMVEditorOptions Value) { FEditorOptions = Value; }
  bool ReadOnly() const { return GetReadOnly(); }
  // True activates the document's hyperlinks, false deactivates them; the caret and the view
  // follow.
  virtual void SetReadOnly(bool Value);
  virtual bool GetReadOnly() const { return FReadOnly; }
  // Stores the flag alone.
  void SetReadOnlyFlag(bool Value) { FReadOnly = Value; }
  // Hyperlinks are clickable (the viewer flag that builds them) in a read-only editor; an edit
  // of an editable one makes them inactive again.
  void ActivateJumps();
  void DeactivateJumps();
  // The undo list's limit: -1 unlimited, 0 no undo, N at most N groups.
  int32_t GetUndoLimit() const;
  void SetUndoLimit(int32_t Value);
  // Any value but mvtnNone raises EMarrowViewError "Not supported in editor".
  void SetTabNavigation(TMVTabNavigationType Value);

  // --- Nesting ---
  // The editor editing a table cell in place in this one, or none.
  TCustomMarrowViewEdit* GetNestedEditor() const;
  // The end of the chain of nested editors (this one without a nested editor).
  TCustomMarrowViewEdit& GetInnermostEditor();
  // The editor owning the absolute root document of this editor's data (itself at the top).
  TCustomMarrowViewEdit& GetRootEditor();

  // --- The change bracket ---
  // Whether an edit may start: not read-only, a style sheet, no item of the document holding
  // the mouse (unless IgnoreCapture) and OnChanging agreeing. A refusal beeps (with UseSound)
  // and answers false; an allowed edit pauses live spelling and makes sure the document has
  // an item.
  virtual bool BeforeChange(bool IgnoreCapture);
  bool CanChange() { return BeforeChange(true); }
  // The report after an edit: Modified, OnChange, the redo list cleared with ClearRedo, live
  // spelling nudged when no group is being built.
  virtual void Change(bool ClearRedo);
  void ChangeClearRedo() { Change(true); }
  void SetUndoGroupMode(bool Enter);
  // The bracket of every insertion at the caret: refused (false, nothing begun) on a part
  // selection, protected content or BeforeChange; else one insert group in group mode with the
  // selection deleted and the current text style kept. EndInsertion closes it.
  bool BeginInsertion();
  void EndInsertion();
  // The innermost selection may be replaced (it holds no protected content).
  bool CanReplaceSelection();
  // The editable data's selection changed; nothing here.
  virtual void AfterSelectionChanged() {}

  // --- Undo and redo ---
  // A read-only editor beeps always; a nested editor undoes its own history, or, when it has
  // none, this editor closes it first (posted); else the last group of the document's list is
  // performed (the engine's beep for an empty one).
  virtual void Undo();
  virtual void Redo();
  int32_t GetUndoType();
  int32_t GetRedoType();
  void ClearUndo();

  // --- Editing operations ---
  virtual void DeleteSelection();
  // Text (line ends start paragraphs) at the caret in the current styles, replacing the
  // selection; the caret after it, or before it with CaretBefore. False when refused.
  bool InsertText(const std::string& Text, bool CaretBefore);
  bool InsertTab();
  // UTF-16 text (little-endian bytes, as Unicode items store it) at the caret.
  bool InsertTypedUnicodeText(const std::string& Text);
  // The current text style becomes a Unicode one like it: found among the text styles, or a
  // Unicode copy appended.
  void SwitchToUnicodeStyle();

  // --- Stream insertion (MarrowViewEditInsert.cpp) ---
  // Content at the caret of the innermost editor, replacing the selection, as one insert undo
  // group; the caret goes after it. The content is read before anything changes: false, with
  // the document, the selection and both undo lists as they were, when it cannot be read or
  // the change is refused; content that holds nothing answers true and changes nothing.
  // UTF-16 text as little-endian bytes; an odd length raises EMarrowViewError "Can't perform
  // Unicode operation".
  bool InsertUnicodeText(const std::string& Text);
  bool InsertTextFromFile(const std::string& FileName);
  bool InsertUnicodeTextFromFile(const std::string& FileName);
  // The native format keeps this document's page setup; its styles merge into the style sheet
  // as the MVF read modes say.
  bool InsertMVFFromStream(TStream& Stream);
  bool InsertMVFFromFile(const std::string& FileName);
  bool InsertRTFFromStream(TStream& Stream);
  bool InsertRTFFromFile(const std::string& FileName);

private:
  bool InsertFromStream(TMVEditMVData::TMVInsertSource Source, TStream& Stream, bool UseTypingTag);
  bool InsertFromFile(TMVEditMVData::TMVInsertSource Source, const std::string& FileName, bool UseTypingTag);

public:
  // --- End of stream insertion ---

  // --- Public editing operations (MarrowViewEditOperations.cpp) ---
  // Insertions at the caret: one insert group each; false when refused (the item is freed).
  // InsertTaggedText: one text item in the current text style with Tag, tabs expanded to the
  // sheet's SpacesInTab spaces.
  bool InsertTaggedText(const std::string& Text, const TMVTag& Tag);
  bool InsertItem(const std::string& Name, std::unique_ptr<TCustomMVItemInfo> Item);
  bool InsertBreak(uint8_t Width, uint8_t BreakStyle, TColor Color);
  bool InsertPicture(const std::string& Name, std::unique_ptr<TGraphic> Graphic, TMVVAlign VAlign);
  // The control goes in hidden, as a child of this editor.
  bool InsertControl(const std::string& Name, std::unique_ptr<IMVControl> Control, TMVVAlign VAlign);
  // The item of Control (in the cell being edited, then here) fits the control's new size.
  void AdjustControlItem(const IMVControl* Control);
  // List markers over the selected paragraphs of the innermost editor (one group, type 14).
  void ApplyListStyle(int32_t ListNo, int32_t Level, int32_t StartFrom, bool UseStartFrom);
  void RemoveLists();
  void ChangeListLevels(int32_t Delta);
  // A page break before the caret, or the caret item's removed; a beep while a cell is edited.
  void InsertPageBreak();
  void RemoveCurrentPageBreak();
  // A checkpoint on the caret item (replacing its own), or the caret item's removed.
  void SetCheckpointAtCaret(const TMVTag& Tag, const std::string& Name, bool RaiseEvent);
  void RemoveCheckpointAtCaret();
  void SetCheckpointAt(int32_t ItemNo, const TMVTag& Tag, const std::string& Name, bool RaiseEvent);
  void RemoveCheckpointAt(int32_t ItemNo);
  // The text of item ItemNo replaced (the selection stays on its positions).
  void SetItemTextWithUndo(int32_t ItemNo, const std::string& Text);
  void SetCurrentItemText(const std::string& Text);
  // Nothing when the item has that tag already.
  void SetItemTagWithUndo(int32_t ItemNo, const TMVTag& Tag);
  void SetCurrentTag(const TMVTag& Tag);
  // The caret item replaced by a copy with the values; EMarrowViewError "Can't get or set this
  // kind of information for this item" for an item of another class.
  void SetCurrentBreakInfo(uint8_t Width, uint8_t BreakStyle, const TMVTag& Tag, TColor Color);
  void SetCurrentPictureInfo(const std::string& Name, std::unique_ptr<TGraphic> Graphic, const TMVTag& Tag,
                             TMVVAlign VAlign);
  // Nothing when the caret item lacks the property or has the value. Without AutoReformat
  // (Notify) only the undo record is made: no layout, no change report.
  void SetCurrentItemExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value, bool AutoReformat);
  void SetCurrentItemExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value, bool Notify);
  // A picture becomes a hot picture and back (ItemNo -1: the caret item of the innermost editor).
  void ConvertToHotPicture(int32_t ItemNo);
  void ConvertToPicture(int32_t ItemNo);
  // The word at the caret of the innermost editor becomes the selection.
  void SelectCurrentWord();
  // An undo group of UndoType, the document told it changes.
  void BeginUndoGroup(int32_t UndoType);

private:
  bool InsertItemWithBracket(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text, bool FireTextEdit);
  // Steps the property setters share: the permission, a group of UndoType, Edit, the report.
  bool EditItemWithUndo(int32_t UndoType, const std::function<void(TMVEditMVData&)>& Edit);
  void ConvertPictureClass(int32_t ItemNo, int32_t FromStyleNo, bool ToHot);
  bool RefusedWhileCellEdited();

public:
  // --- End of public editing operations ---

  // --- Queries ---
  int32_t GetCaretItemNo();
  int32_t GetCaretOffset();
  int32_t GetCaretItemStyle();
  TCustomMVItemInfo* GetCaretItem();
  TMVTag GetCurrentTag();
  std::string GetCurrentItemText();
  TMVCPInfo* GetCheckpointAtCaret();
  // The caret item of this editor or, deeper, of a nested one, of class ItemClass (the deepest
  // match wins).
  bool FindCaretItemOfClass(const std::string& ItemClass, TCustomMarrowViewEdit*& Editor, TCustomMVItemInfo*& Item);
  // The horizontal line at the caret; EMarrowViewError when the caret item is not one.
  void GetCurrentBreakInfo(uint8_t& Width, uint8_t& BreakStyle, TColor& Color, TMVTag& Tag);
  // For a change made directly to an item object: the least width of its paragraph before the
  // change, then the layout made again for it (the whole document only when the paragraph's
  // width crosses the document's). EMarrowViewError for an item that does not exist.
  void MeasureItemParaWidth(int32_t ItemNo, int32_t& Width);
  void ReformatChangedItem(int32_t ItemNo, int32_t OldWidth);
  // The same for the caret item (of the innermost editor); nothing without a caret item.
  void MeasureCurrentItemParaWidth(int32_t& Width);
  void ReformatChangedCurrentItem(int32_t OldWidth);

  // --- Current styles ---
  int32_t GetCurTextStyle();
  int32_t GetCurParaStyle();
  int32_t GetStoredCurTextStyle();
  void SetCurTextStyle(int32_t StyleNo);
  void SetCurParaStyle(int32_t ParaNo);
  // This editor's own current styles, stored with their change events (the data's hooks).
  void StoreCurTextStyle(int32_t StyleNo);
  void StoreCurParaStyle(int32_t ParaNo);
  virtual void DoCurTextStyleChange();
  virtual void DoCurParaStyleChange();
  // OnCaretMove (not while the editor is being destroyed).
  void FireCaretMove();

  // --- Applying styles (MarrowViewEditStyles.cpp) ---
  // Each installs its style routine as the editable data's converter and applies it to the
  // selection (or, without one, to the current style at the caret). Text styles: a protected
  // style (mvprStyleProtect) keeps its text. Conversions run only with their event assigned.
  void ApplyTextStyle(int32_t StyleNo);
  void ApplyStyleConversion(int32_t UserData);
  // TemplateNo indexes the style sheet's templates, -1 removes template formatting; with
  // KeepModified the properties the user changed stay.
  void ApplyTextStyleTemplate(int32_t TemplateNo, bool KeepModified);
  void ApplyParaStyle(int32_t ParaNo);
  void ApplyParaStyleConversion(int32_t UserData);
  void ApplyParaStyleTemplate(int32_t TemplateNo);
  // The style routines: NewStyleNo comes in as StyleNo and leaves as the style to use.
  void ConvertTextStyleKeepProtected(int32_t StyleNo, int32_t UserData, bool AppliedToText, int32_t& NewStyleNo);
  void ConvertTextStyleByEvent(int32_t StyleNo, int32_t UserData, bool AppliedToText, int32_t& NewStyleNo);
  void ConvertParaStyleByEvent(int32_t StyleNo, int32_t UserData, bool AppliedToText, int32_t& NewStyleNo);
  void ConvertTextStyleByTemplate(int32_t StyleNo, int32_t ParaNo, int32_t TemplateNo, bool KeepModified,
                                  int32_t& NewStyleNo);
  void ConvertParaStyleByTemplate(int32_t ParaNo, int32_t TemplateNo, int32_t& NewParaNo);

  // --- Clipboard ---
  virtual bool CanPaste();
  bool CanPasteMVF();
  bool CanPasteRTF();
  virtual void Paste();
  bool PasteMVF();
  bool PasteRTF();
  bool PasteText();
  bool PasteUnicodeText();
  bool CutToClipboard();

  // --- Window messages of the edit protocol (answers as the messages' results) ---
  // The undo requests (an editor nested in another may hand them on to it).
  virtual int32_t WMUndo();
  virtual int32_t EMRedo();
  virtual int32_t EMCanUndo() { return GetUndoType() != 0 ? 1 : 0; }
  virtual int32_t EMCanRedo() { return GetRedoType() != 0 ? 1 : 0; }
  void WMClear() { DeleteSelection(); }
  void WMCut() { CutToClipboard(); }
  void WMPaste() { Paste(); }
  int32_t EMCanPaste(uint32_t Format);

  // --- Drag and drop ---
  // Formats by MIME type, as the control's drag events name them.
  bool OleCanAcceptFormat(const std::string& Format) override;
  bool OleDragEnter(int32_t X, int32_t Y) override;
  uint32_t DoOleDragEnter(const TDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects) override;
  bool OleDragOver(int32_t X, int32_t Y) override;
  uint32_t DoOleDragOver(TShiftState Shift, TPoint Point, uint32_t Effects) override;
  void OleDragLeave() override;
  uint32_t OleDrop(const TDragData& Data, bool CanMove, TShiftState Shift, TPoint Point, uint32_t Effects) override;
  // The format of a drag from this editor: the first AcceptDragDropFormats admits of native,
  // RTF, the selected picture, UTF-16 text and text; 0 for none.
  uint32_t GetOwnDragFormat();
  // The service that runs drags of the selection (message 1040); none: the selection is not
  // dragged. Borrowed.
  TDragDropService* DragService = nullptr;

  // --- Update bracket ---
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateDepth() const { return FUpdateDepth; }
  // This editor and every nested one repainted, with their embedded controls.
  void RefreshAll();

  // --- Standard actions ---
  // Cut, paste, delete and undo; the viewer's for the others.
  bool ExecuteAction(TBasicAction& Action) override;
  // While focused: cut and delete with a selection, paste with something to paste, undo with
  // an undo group, none of them read-only.
  bool UpdateAction(TBasicAction& Action) override;

  // --- Smart popup ---
  // A shown smart-popup button moves to the innermost editor's caret item; without a shown
  // button nothing happens.
  void UpdateSmartPopupAtCaret();

  // --- Settings copy ---
  // The viewer's events and, from an editor, its events but OnChange, OnChanging and
  // OnCaretGetOut.
  void AssignEditorSettings(const TCustomMarrowView& Source);

  // --- Events ---
  TMVEditNotifyEvent OnCurParaStyleChanged, OnCurTextStyleChanged, OnChange, OnCaretMove;
  TMVChangingEvent OnChanging;
  TMVStyleConversionEvent OnStyleConversion, OnParaStyleConversion;
  std::function<void(TCustomMarrowViewEdit& Sender, bool& DoDefault)> OnPaste;
  std::function<void(TCustomMarrowViewEdit& Sender, TMVGetOutDirection Direction)> OnCaretGetOut;
  std::function<void(TCustomMarrowViewEdit& Sender, const std::vector<std::string>& Files,
                     TMVDropFileAction& FileAction, bool& DoDefault)>
      OnDropFiles;
  std::function<void(TCustomMarrowView& Sender, const TFormatDragData& Data, TShiftState Shift, int32_t X, int32_t Y,
                     TMVOleDropEffects PossibleDropEffects, TMVOleDropEffect& DropEffect)>
      OnOleDragEnter;
  std::function<void(TCustomMarrowView& Sender, TShiftState Shift, int32_t X, int32_t Y,
                     TMVOleDropEffects PossibleDropEffects, TMVOleDropEffect& DropEffect)>
      OnOleDragOver;
  std::function<void(TCustomMarrowView& Sender, const TFormatDragData& Data, TShiftState Shift, int32_t X, int32_t Y,
                     TMVOleDropEffects PossibleDropEffects, TMVOleDropEffect& DropEffect, bool& DoDefault)>
      OnOleDrop;
  TMVEditNotifyEvent OnOleDragLeave;
  std::function<void(TCustomMarrowViewEdit& Sender, TCanvas& Canvas, const TRect& Rect)> OnDrawCustomCaret;
  std::function<void(TCustomMarrowViewEdit& Sender, TRect& Rect)> OnMeasureCustomCaret;
  // An edit changed the text of item ItemNo of MVData to Text: the handler may give it another
  // tag and style (set with undo).
  std::function<void(TCustomMarrowViewEdit& Sender, const std::string& Text, TCustomMVData& MVData, int32_t ItemNo,
                     TMVTag& NewTag, int32_t& NewStyleNo)>
      OnItemTextEdit;
  std::function<void(TCustomMarrowViewEdit& Sender, TCustomMVFormattedData& MVData, int32_t ItemNo, int32_t Val1,
                     int32_t Val2)>
      OnItemResize;

  // --- Keyboard, characters and IME (EditorKeys.cpp) ---
  // Shortcuts, caret movement, deletion and Enter; Key becomes 0 when the editor took it.
  void KeyDown(TKey& Key, TShiftState Shift) override;
  // Releasing Ctrl ends the hyperlinks that Ctrl made clickable.
  void KeyUp(TKey& Key, TShiftState Shift) override;
  // Typing: Key is a character of the keyboard's code page (its single-byte form).
  void KeyPress(char16_t& Key) override;
  // Arrows and characters; every key unless mvoDoNotWantReturns; Tab with mvoWantTabs.
  uint32_t GetDlgCode() override;
  // Ctrl+Z or Alt+Backspace without Shift; redo is the same with Shift.
  static bool IsUndoShortcut(TShiftState Shift, TKey Key);
  static bool IsRedoShortcut(TShiftState Shift, TKey Key);
  // Fires OnCaretGetOut.
  void DoCaretGetOut(TMVGetOutDirection Direction);
  // KeyPress is asking whether it may type (BeforeChange then keeps live spelling's place).
  bool KeyTyping() const { return FKeyTyping; }
  // The last key-down typed its characters itself; their character messages are ignored.
  bool KeyHandledAsUnicode() const { return FKeyHandledAsUnicode; }
  // The misspelled word at the caret (or at the start of the text item that follows a non-text
  // caret item on its line): its text and style; with Select it becomes the selection. False
  // when there is none. A nested editor answers for its cell.
  bool GetMisspellingAtCaret(bool Select, std::string& Word, int32_t& StyleNo);
  // The context menu of a misspelled word at the caret opens below the word.
  TPoint AdjustPopupPoint(TPoint At) override;
  // The Backspace, Delete and Enter keys (Ctrl: a whole word; Shift: a line break).
  void DoBackspace(bool WholeWord);
  void DoDelete(bool WholeWord);
  void DoEnter(bool LineBreak);

  // The custom caret (EditorCaret.cpp): with a positive CustomCaretInterval and OnDrawCustomCaret
  // the editor draws its own caret, blinking with timer 3, instead of the system caret.
  void StartCustomCaretTimer();
  void StopCustomCaretTimer();
  // Takes the custom caret away, then shows it at the caret unless it may not show now.
  void BlinkCustomCaret();
  void HideCustomCaret();
  bool CustomCaretShown() const { return FCustomCaretShown; }

protected:
  // For a descendant with a document class of its own (derived from TMVEditorMVData).
  explicit TCustomMarrowViewEdit(const TDataFactory& MakeData);
  void WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view Chars) override;
  void WMChar(char16_t Char) override;
  void WMSysChar(char16_t Char) override;
  void WMImeStartComposition() override;
  void WMImeComposition(const std::u16string& Result) override;
  void PaintComposition(TCanvas& Canvas) override;
  // With mvoAutoSwitchLang, text typed next takes a style of the new language's charset.
  void WMInputLangChange(uint8_t Charset) override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  // Timer 3 blinks the custom caret; the others are the viewer's.
  void Timer(uint32_t Id) override;
  // The viewer's painting with the custom caret over it while it shows.
  void Paint() override;

private:
  // Steps of a key-down.
  bool KeyNeedsUnicode(std::u16string_view Chars) const;
  void TypeKeyAsUnicode(std::u16string_view Chars);
  bool HandleShortcutsAndScrolling(TKey& Key, TShiftState Shift);
  bool ClassifyKey(TKey& Key, TShiftState Shift, bool& Reselect);
  bool DispatchKey(TKey& Key, TShiftState Shift, bool Reselect);
  void AfterCaretKey(TShiftState Shift, bool Reselect);
  // Steps of a character.
  // Replaces the selection with UTF-16 Chars (one character typed with its single-byte form in
  // AnsiCodePage, more inserted); a nested part selection beeps, BeforeChange may refuse.
  void TypeUnicodeChars(std::u16string_view Chars, uint32_t AnsiCodePage);
  void TypeDoubleByteChar(const std::string& Bytes);
  void TypeNonAnsiChars(std::u16string_view Chars);
  bool CurrentStyleIsUnicode();
  bool NestedPartSelection();
  // The item and offset GetMisspellingAtCaret looks at, and the misspelled word there.
  bool FindMisspellingAtCaret(int32_t& ItemNo, int32_t& WordStart, int32_t& WordLength);

  bool FKeyTyping = false;
  bool FKeyHandledAsUnicode = false;
  char16_t FPendingHighSurrogate = 0;  // the first half of a character typed in two messages
  bool CustomCaretMayShow();
  bool FCustomCaretShown = false;
  TRect FCustomCaretShownRect{};  // where the custom caret is drawn while it shows

public:
  // --- End of keyboard, characters and IME ---

protected:
  void CreateParams(TCreateParams& Params) override;
  void DestroyWnd() override;
  // The undo and redo hand-overs (1035 to 1038), a cell editor freeing itself (45089) and the
  // drag of the selection (1040).
  void HandleMessage(TControlMessage& Message) override;
  void DoVScrolled() override;
  void DoHScrolled() override;
  // The custom caret goes before the window content moves.
  void AfterScroll() override;

private:
  TMVEditorMVData& EditorData() const;
  void BindDropEvents();
  bool DoChanging();
  bool HasPartSelection();
  // Neither a part selection nor protected content is selected (else a beep), and BeforeChange
  // allows the change.
  bool MayReplaceSelection();
  void FormatEdited();
  void RecheckFromInnermostCaret();
  // After an undo or redo: the items from ItemNo (or the caret's, when earlier) are checked
  // again.
  void RecheckFrom(int32_t ItemNo);
  void EndTextInsertion();
  bool StyleEventsAllowed() const;
  void UpdateInnermostCaret(bool Scroll);
  // The innermost editor's style sheet, or none.
  TMVStyle* InnermostStyle();
  // Installs Routine as the innermost data's converter and applies it to the selection's text
  // (a refused change does nothing).
  void ApplyTextConversion(int32_t UserData, uint8_t Code, TMVEditMVData::TMVStyleConverter Routine);
  void ApplyParaConversion(int32_t UserData, uint8_t Code, TMVEditMVData::TMVStyleConverter Routine);
  // Undo and Redo share their routing; Redoing picks the list.
  void PerformUndo(bool Redoing);
  int32_t LastGroupType(bool Redoing);
  // Live spelling pauses before the document changes (Reset: its position is forgotten).
  void PauseLiveSpelling(bool Reset);
  void NudgeLiveSpelling();
  bool AnyGroupModeOn();
  // A text insertion: the typing tag is kept across it, Insert runs inside the insertion
  // bracket.
  bool InsertTextWith(const std::function<bool()>& Insert);
  // Text without line or page ends in a single-byte current style goes in as one text item,
  // joined with the text at the caret as the data's insertion decides.
  bool IsOneLineOfSingleByteText(const std::string& Text);
  bool InsertTextItemAtCaret(const std::string& Text, bool CaretBefore);
  // The drag data of a drop: the running drag of this editor when it comes from here.
  uint32_t DropOnData(const TFormatDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects);
  TPoint ClientToDocument(TPoint Point);
  void ReleaseDropCaret();
  void AutoScrollForDrag(int32_t Y);

  int32_t FUpdateDepth = 0;
  bool FReadOnly = false;
  TMVEditorOptions FEditorOptions;
  int32_t FCustomCaretInterval = 0;
  std::unique_ptr<TMVClipboardPaste> FPaste;
  std::unique_ptr<TMVEditorDragDrop> FDragDrop;
  std::vector<uint32_t> FDragFormats;  // the formats of the drag over the window
  TShiftState FDropShift = 0;          // the keys and effects of the drop running
  uint32_t FDropEffects = 0;
};

// The editor as the form designer and the component stream see it.
class TMarrowViewEdit : public TCustomMarrowViewEdit {
public:
  TMarrowViewEdit() = default;
  std::string ClassName() const override { return "TMarrowViewEdit"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

protected:
  explicit TMarrowViewEdit(const TDataFactory& MakeData) : TCustomMarrowViewEdit(MakeData) {}
};

// --- Cell editors (MarrowViewEditCells.cpp) ---
namespace mvx {
// What an item of kind StyleNo does when an arrow key brings the caret to it in an editor's
// document (Direction 0 moving right into it, 1 left, 2 down, 3 up; X relative to the item):
// true when it took the caret (a table opens its cell editor). An empty handler removes it.
using TMVCaretEntryHandler =
    std::function<bool(TCustomMVData& Document, int32_t ItemNo, int32_t Direction, int32_t X)>;
void SetCaretEntryHandler(int32_t StyleNo, TMVCaretEntryHandler Handler);
// The handler of item ItemNo's kind answers; false without one.
bool EnterItemWithCaret(TCustomMVData& Document, int32_t ItemNo, int32_t Direction, int32_t X);
}  // namespace mvx
// --- End of cell editors ---
