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
#include "engine/layout/MarrowView.h"
#include "platform/controls/Actions.h"

class TCanvas;
class TCustomMVFormattedData;
class TCustomMVItemInfo;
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
enum TMVGetOutDirection : uint8_t { mvdLeft, mvdUp, mvdRight, mvdDown, mvdNowhere };
// What happens to files dropped on the editor.
enum TMVDropFileAction : uint8_t { mvdfNothing, mvdfInsert, mvdfLink };

// The control flag bits of an editor: bit 7 marks an editor, bit 8 the root control.
inline constexpr uint16_t mvflEditorControl = 0x80;
inline constexpr uint16_t mvflRootControl = 0x100;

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

// The routine the style application of the data calls once per old style: (old StyleNo, ParaNo
// of the text, UserData, AppliedToText, NewStyleNo, Flag).
using TMVStyleRoutine =
    std::function<void(int32_t StyleNo, int32_t ParaNo, int32_t UserData, bool AppliedToText, int32_t& NewStyleNo,
                       bool Flag)>;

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
  TMVDragDropFormats AcceptDragDropFormats() const { return FAcceptDragDropFormats; }
  void SetAcceptDragDropFormats(TMVDragDropFormats Value);
  int32_t CustomCaretInterval() const { return FCustomCaretInterval; }
  void SetCustomCaretInterval(int32_t Value) { FCustomCaretInterval = Value; }
  TMVEditorOptions EditorOptions() const { return FEditorOptions; }
  void SetEditorOptions(TMVEditorOptions Value) { FEditorOptions = Value; }
  bool ReadOnly() const { return GetReadOnly(); }
  virtual void SetReadOnly(bool Value);
  virtual bool GetReadOnly() const { return FReadOnly; }
  // Stores the flag alone.
  void SetReadOnlyFlag(bool Value) { FReadOnly = Value; }
  int32_t GetUndoLimit() const;
  void SetUndoLimit(int32_t Value);
  // Any value but mvtnNone raises EMarrowViewError "Not supported in editor".
  void SetTabNavigation(TMVTabNavigationType Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  // --- Nesting ---
  // The editor in the in-place editor chain's end (itself without a nested editor).
  TCustomMarrowViewEdit* GetNestedEditor() const;
  TCustomMarrowViewEdit& GetInnermostEditor();
  // The editor owning the absolute root document of this editor's data.
  TCustomMarrowViewEdit& GetRootEditor();

  // --- The change bracket ---
  virtual bool BeforeChange(bool IgnoreCapture);
  bool CanChange() { return BeforeChange(true); }
  virtual void Change(bool ClearRedo);
  void ChangeClearRedo() { Change(true); }
  void SetUndoGroupMode(bool Enter);
  // The insertion bracket around every insertion at the caret; false: refused (nothing began).
  bool BeginInsertion();
  void EndInsertion();
  // The selection may be replaced (it holds no protected content).
  bool CanReplaceSelection();
  virtual void AfterSelectionChanged() {}

  // --- Undo and redo ---
  virtual void Undo();
  virtual void Redo();
  int32_t GetUndoType();
  int32_t GetRedoType();
  void ClearUndo();

  // --- Editing operations ---
  virtual void DeleteSelection();
  bool InsertText(const std::string& Text, bool CaretBefore);
  bool InsertTab();
  bool InsertTypedUnicodeText(const std::string& Text);
  void SwitchToUnicodeStyle();

  // --- Queries ---
  int32_t GetCaretItemNo();
  int32_t GetCaretOffset();
  int32_t GetCaretItemStyle();
  TCustomMVItemInfo* GetCaretItem();
  std::string GetCurrentItemText();
  TMVCPInfo* GetCheckpointAtCaret();
  bool FindCaretItemOfClass(const std::string& ItemClass, TCustomMarrowViewEdit*& Editor, TCustomMVItemInfo*& Item);

  // --- Current styles ---
  int32_t GetCurTextStyle();
  int32_t GetCurParaStyle();
  int32_t GetStoredCurTextStyle();
  void SetCurTextStyle(int32_t StyleNo);
  void SetCurParaStyle(int32_t ParaNo);
  virtual void DoCurTextStyleChange();
  virtual void DoCurParaStyleChange();
  void FireCaretMove();

  // --- Clipboard and drag and drop ---
  virtual bool CanPaste();
  bool CanPasteMVF();
  bool CanPasteRTF();
  virtual void Paste();
  bool PasteMVF();
  bool PasteRTF();
  bool PasteText();
  bool PasteUnicodeText();
  bool CutToClipboard();

  // --- Update bracket ---
  void BeginUpdate();
  void EndUpdate();
  void RefreshAll();

  // --- Standard actions ---
  bool ExecuteAction(TBasicAction& Action) override;
  bool UpdateAction(TBasicAction& Action) override;

  // --- Settings copy ---
  void AssignEditorSettings(TCustomMarrowView& Source);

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
  std::function<void(TCustomMarrowViewEdit& Sender, const std::string& OldText, TCustomMVData& MVData, int32_t ItemNo,
                     int32_t& NewTag, int32_t& NewStyleNo)>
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
  // The Backspace, Delete and Enter keys (Ctrl: a whole word; Shift: a line break).
  void DoBackspace(bool WholeWord);
  void DoDelete(bool WholeWord);
  void DoEnter(bool LineBreak);

protected:
  void WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view Chars) override;
  void WMChar(char16_t Char) override;
  void WMSysChar(char16_t Char) override;
  void WMImeStartComposition() override;
  void WMImeComposition(const std::u16string& Result) override;
  void PaintComposition(TCanvas& Canvas) override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  // Timer 3 blinks the custom caret; the others are the viewer's.
  void Timer(uint32_t Id) override;
  // The viewer's painting with the custom caret over it while it shows.
  void Paint() override;

  // The custom caret (EditorCaret.cpp): with a positive CustomCaretInterval and OnDrawCustomCaret
  // the editor draws its own caret, blinking with timer 3, instead of the system caret.
  void StartCustomCaretTimer();
  void StopCustomCaretTimer();
  // Takes the custom caret away, then shows it at the caret unless it may not show now.
  void BlinkCustomCaret();
  void HideCustomCaret();
  bool CustomCaretShown() const { return FCustomCaretShown; }

private:
  // Steps of a key-down.
  bool KeyNeedsUnicode(std::u16string_view Chars) const;
  void TypeKeyAsUnicode(std::u16string_view Chars);
  bool HandleShortcutsAndScrolling(TKey& Key, TShiftState Shift);
  bool ClassifyKey(TKey& Key, TShiftState Shift, bool& Reselect);
  bool DispatchKey(TKey& Key, TShiftState Shift, bool Reselect);
  void AfterCaretKey(TShiftState Shift, bool Reselect);
  // Steps of a character.
  void TypeUnicodeChar(char16_t Char);
  void TypeDoubleByteChar(const std::string& Bytes);
  void TypeNonAnsiChars(std::u16string_view Chars);
  bool CurrentStyleIsUnicode();
  bool NestedPartSelection();

  bool FKeyTyping = false;
  bool FKeyHandledAsUnicode = false;
  char16_t FPendingHighSurrogate = 0;  // the first half of a character typed in two messages
  bool CustomCaretMayShow();
  bool FCustomCaretShown = false;
  TRect FCustomCaretShownRect{};  // where the custom caret is drawn while it shows

public:
  // --- End of keyboard, characters and IME ---

protected:
  void HandleMessage(TControlMessage& Message) override;

private:
  bool FModified = false;
  int32_t FUpdateDepth = 0;
  bool FReadOnly = false;
  TMVEditorOptions FEditorOptions;
  TMVDragDropFormats FAcceptDragDropFormats;
  int32_t FCustomCaretInterval = 0;
  TMVStyleRoutine FCurrentStyleRoutine;
};

// The editor as the form designer and the component stream see it.
class TMarrowViewEdit : public TCustomMarrowViewEdit {
public:
  std::string ClassName() const override { return "TMarrowViewEdit"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
};
