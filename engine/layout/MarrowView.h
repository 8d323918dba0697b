// TCustomMarrowView: the read-only document view. A scrolling control that owns one document
// (TMarrowViewMVData, or the class a descendant names), a background and the settings every
// document nested in it reads through its root; it formats, loads and saves that document and
// answers its window messages, timers and the posted records of nested editors
// (ViewerMessages.cpp). TMarrowView publishes the properties for the component stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/layout/ControlWindow.h"
#include "engine/layout/Scroller.h"
#include "engine/layout/ViewerData.h"
#include "engine/layout/ViewerMessages.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/NativeDocument.h"

class TBitmap;
class TCustomImageList;
class TCustomMVItemInfo;
class TGraphic;
class TMVDeleteUnusedStylesData;
class TMVDocParameters;
class TMVRTFReaderProperties;
class TMVStyle;
class TStream;
class TStringList;

enum TMVAnimationMode { mvaniDisabled, mvaniManualStart, mvaniOnFormat };
enum TMVLiveSpellingMode { mvlspManualStart, mvlspOnChange };
enum TMVTabNavigationType { mvtnNone, mvtnTab, mvtnCtrlTab };
// Vertical placement of a document shorter than the window.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// The viewer's control flag set: build hyperlink rectangles, drop the space at line breaks,
// the main document, text-style resolution, window-text messages.
inline constexpr uint16_t mvflAnswersWindowText = 0x800;
inline constexpr uint16_t mvViewerFlagsDefault = 0x0D03;

// Writers the engine does not hold: the formats library installs them. Each answers a success
// flag; none installed makes the save or load fail.
struct TMVDocumentWriters {
  std::function<bool(TCustomMarrowView& View, TStream& Stream, bool SelectionOnly)> SaveRTF;
  // A file whose folder items that save files of their own write into.
  std::function<bool(TCustomMarrowView& View, const std::string& FileName, bool SelectionOnly)> SaveRTFFile;
  std::function<bool(TCustomMarrowView& View, TStream& Stream)> LoadRTF;
  // The classic writer.
  std::function<bool(TCustomMarrowView& View, const std::string& FileName, const std::string& Title,
                     const std::string& ImagesPrefix, uint32_t SaveOptions)>
      SaveHTML;
  // The CSS writer, with the CSS written after the style sheet, the address of a style sheet
  // linked instead of the document's, and the prefix of unnamed checkpoint anchors.
  std::function<bool(TCustomMarrowView& View, const std::string& FileName, const std::string& Title,
                     const std::string& ImagesPrefix, const std::string& ExtraStyles,
                     const std::string& ExternalCSS, const std::string& CheckpointPrefix, uint32_t SaveOptions)>
      SaveHTMLEx;
};

// Linear character positions of the editing library (a paragraph break counts as two
// characters), through which the window-text and selection messages work. The editing library
// installs them; without them those messages answer 0.
struct TMVLinearTextServices {
  std::function<int32_t(TCustomMVFormattedData& Data)> TextLength;
  std::function<std::string(TCustomMVFormattedData& Data, int32_t Start, int32_t Length)> TextRange;
  std::function<void(TCustomMVFormattedData& Data, int32_t& SelStart, int32_t& SelLength)> GetSelection;
  std::function<void(TCustomMVFormattedData& Data, int32_t SelStart, int32_t SelLength)> SetSelection;
};

// The options of a find dialog, as bit numbers of a 16-bit set.
enum TFindOption {
  frDown,
  frFindNext,
  frHideMatchCase,
  frHideWholeWord,
  frHideUpDown,
  frMatchCase,
  frDisableMatchCase,
  frDisableUpDown,
  frDisableWholeWord,
  frReplace,
  frReplaceAll,
  frWholeWord,
  frShowHelp
};
// The options of a text search (SearchText), as bits.
inline constexpr uint8_t mvseMatchCase = 1;
inline constexpr uint8_t mvseDown = 2;
inline constexpr uint8_t mvseWholeWord = 4;

class TCustomMVPrint;

// The live-spelling thread of a viewer, made by the editing library. Destroying it finishes the
// thread. All calls come from the window thread.
class TMVLiveSpeller {
public:
  virtual ~TMVLiveSpeller() = default;
  // Pauses the thread; it no longer reads the document when this returns.
  virtual void StopChecking(bool ResetPosition) = 0;
  // Goes on a little after the last change.
  virtual void DelayAndResume() = 0;
  virtual void Resume() = 0;
  virtual void SetRecheckPosition(TCustomMVData* Data, int32_t ItemNo, int32_t Offset) = 0;
  virtual void NotifyCellRemoved(TCustomMVData* Cell) = 0;
  // The thread's position is at or after item ItemNo of Data.
  virtual bool IsPastPosition(TCustomMVData* /*Data*/, int32_t /*ItemNo*/) const { return true; }
  // A word at or after the position was edited without touching a mark.
  virtual bool WordModified() const { return false; }
  virtual void SetWordModified(bool /*Value*/) {}
  // Only the words without a mark are checked, up to the end of the item being checked.
  virtual void SetCheckUnmarkedOnly(bool /*Value*/) {}
};

struct TMVLiveSpellingServices {
  // A thread bound to the viewer's document, delimiters, OnSpellingCheck and queue, not running.
  std::function<std::unique_ptr<TMVLiveSpeller>(TCustomMarrowView& View)> Create;
  // Delivers a record the thread posted; true when Message was one.
  std::function<bool(TControlMessage& Message)> HandleMessage;
};

namespace mvx {
// Process-wide seams, set by start-up code (and by test fixtures).
TMVDocumentWriters& ViewerDocumentWriters();
TMVLinearTextServices& ViewerLinearText();
TMVLiveSpellingServices& ViewerLiveSpelling();
}  // namespace mvx

// The view owns its data, its background and its lists of document properties; the style sheet
// is borrowed (a component of the form), and the view forgets it when it is destroyed.
class TCustomMarrowView : public TMVScroller {
public:
  TCustomMarrowView();
  ~TCustomMarrowView() override;
  std::string ClassName() const override { return "TCustomMarrowView"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  TMarrowViewMVData& MVData() const { return *FMVData; }

  // --- Properties ---
  TMVAnimationMode AnimationMode() const { return FAnimationMode; }
  void SetAnimationMode(TMVAnimationMode Value);
  TBackgroundStyle BackgroundStyle() const { return FBackground->Style; }
  void SetBackgroundStyle(TBackgroundStyle Value);
  TMVBackground& Background() const { return *FBackground; }
  // The background's picture (borrowed; an empty bitmap until one is set). Setting copies
  // Value into it (none empties it) and the view follows (BackgroundChanged).
  TBitmap* BackgroundBitmap() const;
  void SetBackgroundBitmap(const TBitmap* Value);
  void SetBiDiMode(TMVBiDiMode Value) override;
  int32_t LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int32_t Value) { FLeftMargin = Value; }
  int32_t RightMargin() const { return FRightMargin; }
  void SetRightMargin(int32_t Value) { FRightMargin = Value; }
  int32_t TopMargin() const { return FTopMargin; }
  void SetTopMargin(int32_t Value) { FTopMargin = Value; }
  int32_t BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(int32_t Value) { FBottomMargin = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TMVCPEventKind CPEventKind() const { return FMVData->InteractionOrNone().CPEventKind; }
  void SetCPEventKind(TMVCPEventKind Value) { FMVData->Interaction().CPEventKind = Value; }
  // The cursor over ordinary text; the control shows others over hyperlinks and margins.
  TCursor Cursor() const { return FTextCursor; }
  void SetCursor(TCursor Value);
  const std::string& Delimiters() const { return FDelimiters; }
  void SetDelimiters(const std::string& Value) { FDelimiters = Value; }
  static const std::string& DefaultDelimiters();
  int32_t FirstJumpNo() const { return FMVData->FirstJumpNo; }
  void SetFirstJumpNo(int32_t Value) { FMVData->FirstJumpNo = Value; }
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value) { FMaxLength = Value; }
  int32_t MaxTextWidth() const { return FMaxTextWidth; }
  void SetMaxTextWidth(int32_t Value) { FMaxTextWidth = Value; }
  int32_t MinTextWidth() const { return FMinTextWidth; }
  void SetMinTextWidth(int32_t Value) { FMinTextWidth = Value; }
  TMVOptions Options() const { return FOptions; }
  void SetOptions(TMVOptions Value) { FOptions = Value; }
  TMVRTFOptions RTFOptions() const { return FRTFOptions; }
  void SetRTFOptions(TMVRTFOptions Value) { FRTFOptions = Value; }
  TMVFOptions MVFOptions() const { return FMVFOptions; }
  void SetMVFOptions(TMVFOptions Value) { FMVFOptions = Value; }
  TMVFReaderStyleMode MVFTextStylesReadMode() const { return FMVFTextStylesReadMode; }
  void SetMVFTextStylesReadMode(TMVFReaderStyleMode Value) { FMVFTextStylesReadMode = Value; }
  TMVFReaderStyleMode MVFParaStylesReadMode() const { return FMVFParaStylesReadMode; }
  void SetMVFParaStylesReadMode(TMVFReaderStyleMode Value) { FMVFParaStylesReadMode = Value; }
  uint8_t ReadWarnings() const { return FReadWarnings; }
  void SetReadWarnings(uint8_t Value) { FReadWarnings = Value; }
  TMVStyle* Style() const { return FStyle; }
  virtual void SetStyle(TMVStyle* Value);
  TMVTabNavigationType TabNavigation() const { return FTabNavigation; }
  void SetTabNavigation(TMVTabNavigationType Value) { FTabNavigation = Value; }
  TTextLayout VAlign() const { return FVAlign; }
  void SetVAlign(TTextLayout Value) { FVAlign = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool AllowSelection() const { return FOptions.Contains(mvoAllowSelection); }
  void SetAllowSelection(bool Value);
  bool SingleClick() const { return FOptions.Contains(mvoSingleClick); }
  void SetSingleClick(bool Value);
  TMVLiveSpellingMode LiveSpellingMode() const { return FLiveSpellingMode; }
  void SetLiveSpellingMode(TMVLiveSpellingMode Value) { FLiveSpellingMode = Value; }
  const std::string& NoteText() const { return FNoteText; }
  void SetNoteText(const std::string& Value) { FNoteText = Value; }
  uint16_t ViewerFlags() const { return FViewerFlags; }
  void SetViewerFlags(uint16_t Value) { FViewerFlags = Value; }
  TStringList& DocProperties() const { return *FDocProperties; }
  // The document changed since the application last cleared the flag (the editor sets it with
  // every change; clearing the editor's document clears it).
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // The page setup: GetDocParameters. Setting none frees the viewer's own, another value is
  // copied into the one GetDocParameters answers.
  TMVDocParameters* DocParameters() { return GetDocParameters(); }
  void SetDocParameters(const TMVDocParameters* Value);
  // The viewer's own page setup, created on first use; a nested editor answers its parent's.
  virtual TMVDocParameters* GetDocParameters();
  virtual bool HasDocParameters() const { return FDocParameters != nullptr; }
  void SetVSmallStep(int32_t Value) override;
  // The smart-popup button's settings: created on first use. Setting none frees them (and the
  // button shown with them), setting the own object does nothing, another value is copied.
  TMVSmartPopupProperties& SmartPopupProperties();
  void SetSmartPopupProperties(const TMVSmartPopupProperties* Value);
  bool HasSmartPopupProperties() const { return FSmartPopupProperties != nullptr; }
  // The button's action: a drop-down button with a menu shows the menu under the button, any
  // other fires OnSmartPopupClick.
  void ClickSmartPopup();
  // The colour the document is painted on: Color, the style sheet's, or clWindow.
  TColor GetBackgroundColor() const;

  // --- Events (Sender is the viewer) ---
  std::function<void(TCustomMarrowView& Sender, int32_t Id)> OnJump;
  std::function<void(TCustomMarrowView& Sender, int32_t Id)> OnMVMouseMove;
  std::function<void(TCustomMarrowView& Sender, int32_t Id, std::string& Url)> OnURLNeeded;
  std::function<void(TCustomMarrowView& Sender, TMouseButton Button, TShiftState Shift, int32_t ItemNo,
                     int32_t X, int32_t Y)>
      OnMVMouseDown, OnMVMouseUp;
  std::function<void(TCustomMarrowView& Sender, const std::string& ClickedWord, int32_t Style)> OnMVDblClick;
  std::function<void(TCustomMarrowView& Sender, const std::string& ClickedWord, int32_t Style, int32_t X,
                     int32_t Y)>
      OnMVRightClick;
  std::function<void(TCustomMarrowView& Sender, TMVCPInfo* Checkpoint)> OnCheckpointVisible;
  std::function<void(TCustomMarrowView& Sender)> OnCopy;
  std::function<void(TCustomMarrowView& Sender)> OnSelect;
  std::function<void(TCustomMarrowView& Sender, TCanvas& Canvas, bool Prepaint)> OnPaint;
  std::function<void(TCustomMarrowView& Sender, TMVSmartPopupButton& Button)> OnSmartPopupClick;
  // An item of the document is inserted, changed, destroyed or moved to the undo list. Text is
  // the item's text: the handler's change is what goes into the document for mviaInserting and
  // mviaTextModifying; for the other actions it is a copy.
  std::function<void(TCustomMarrowView& Sender, TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text,
                     TCustomMVData* MVData)>
      OnItemAction;
  // Something happens to the control of a control item (destroyed, moved to or from the undo
  // list, around saving and loading); Control is the item's own control (empty for an item
  // without one): the handler may replace it or take it, and the item keeps what is left. The
  // style sheet's CurrentMVData is the document holding the item.
  std::function<void(TCustomMarrowView& Sender, TMVControlAction Action, int32_t ItemNo,
                     std::unique_ptr<IMVControl>& Control)>
      OnControlAction;
  // A picture is exported: the handler may give its Location (numbering it through ImageSaveNo)
  // and clear DoDefault so that no file is written.
  std::function<void(TCustomMarrowView& Sender, TGraphic& Graphic, int32_t SaveFormat, const std::string& Path,
                     const std::string& ImagePrefix, int32_t& ImageSaveNo, std::string& Location, bool& DoDefault)>
      OnSaveImage2;
  // The hint of an item under the mouse is being made (mvoShowItemHints).
  std::function<void(TCustomMarrowView& Sender, TCustomMVData& MVData, int32_t ItemNo, std::string& HintText)>
      OnItemHint;
  // Something was dropped on a nested editor, a drag started there ended (root coordinates).
  std::function<void(TCustomMarrowView& Sender, void* Source, int32_t X, int32_t Y)> OnDragDrop;
  std::function<void(TCustomMarrowView& Sender, void* Target, int32_t X, int32_t Y)> OnEndDrag;

  // --- Events of the readers and writers, asked through the document of any depth ---
  // An importer needs a linked picture (Location, shown Width x Height): the handler may give it
  // in Graphic; the importer owns it then.
  std::function<void(TCustomMarrowView& Sender, const std::string& Location, int32_t Width, int32_t Height,
                     std::unique_ptr<TGraphic>& Graphic)>
      OnImportPicture;
  // A long loading or converting operation starts, runs (PercentDone) and ends.
  std::function<void(TCustomMarrowView& Sender, TMVLongOperation Operation, TMVProgressStage Stage,
                     uint8_t PercentDone)>
      OnProgress;
  // A hyperlink is read from DocFormat: Target and Extras (its hint) come in; StyleNo (a text
  // style, or -4 for a hotspot and -10 for a hyperlink picture), ItemTag (the target with
  // string tags) and ItemName (the text to insert, where the reader asks for one) may be changed.
  std::function<void(TCustomMarrowView& Sender, const std::string& Target, const std::string& Extras,
                     TMVLoadFormat DocFormat, int32_t& StyleNo, TMVTag& ItemTag, std::string& ItemName)>
      OnReadHyperlink;
  // Hyperlink Id (item ItemNo of MVData) is written: Target comes in as the item's string tag
  // (empty otherwise), Extras as the item's hint in the format's form (an RTF field switch, an
  // HTML title attribute); both may be replaced. Without it OnURLNeeded gives the target.
  std::function<void(TCustomMarrowView& Sender, int32_t Id, TCustomMVData& MVData, int32_t ItemNo,
                     TMVSaveFormat SaveFormat, std::string& Target, std::string& Extras)>
      OnWriteHyperlink;
  // The native reader needs what the file does not hold: a picture or a control by name (with
  // its item's tag; the document owns what the handler gives), an image list by its number
  // (borrowed).
  std::function<void(TCustomMarrowView& Sender, const std::string& Name, const TMVTag& Tag,
                     std::unique_ptr<TGraphic>& Graphic)>
      OnMVFPictureNeeded;
  std::function<void(TCustomMarrowView& Sender, const std::string& Name, const TMVTag& Tag,
                     std::unique_ptr<IMVControl>& Control)>
      OnMVFControlNeeded;
  std::function<void(TCustomMarrowView& Sender, int32_t ImageListTag, TCustomImageList*& ImageList)>
      OnMVFImageListNeeded;
  // A picture (item ItemNo of MVData, -1 a background) is written to HTML: the handler may give
  // its Location and clear DoDefault so that the writer saves no file.
  std::function<void(TCustomMarrowView& Sender, TCustomMVData& MVData, int32_t ItemNo, const std::string& Path,
                     TColor BackgroundColor, std::string& Location, bool& DoDefault)>
      OnHTMLSaveImage;
  // The control of a control item is exported: OutStr is what the export holds for it
  // (nothing when it stays empty).
  std::function<void(TCustomMarrowView& Sender, const std::string& Path, IMVControl& SaveMe,
                     TMVSaveFormat SaveFormat, std::string& OutStr)>
      OnSaveComponentToFile;
  // Any item is exported: the handler may put its export into OutStr (for a text item it comes
  // in holding the item's text) and clear DoDefault; OutStr then replaces the item's own.
  std::function<void(TCustomMarrowView& Sender, const std::string& Path, TCustomMVData& MVData, int32_t ItemNo,
                     TMVSaveFormat SaveFormat, bool Unicode, std::string& OutStr, bool& DoDefault)>
      OnSaveItemToFile;
  // Extra text, written unchanged, for an area of an HTML page or of an RTF document (Obj: the
  // style or the table, null for the document; Index1, Index2: the style index or the row and
  // cell, -1 when not used).
  std::function<void(TCustomMarrowView& Sender, TMVHTMLSaveArea Area, bool CSSVersion, std::string& HTMLCode)>
      OnSaveHTMLExtra;
  std::function<void(TCustomMarrowView& Sender, TMVRTFSaveArea Area, const void* Obj, int32_t Index1,
                     int32_t Index2, bool InStyleSheet, std::string& RTFCode)>
      OnSaveRTFExtra;

  // After the component stream was read: the document is formatted.
  void Loaded() override;
  // The style sheet, the smart-popup image list or menu going away is forgotten (the style
  // through SetStyle (none)).
  void Notification(TComponent& Component, TOperation Operation) override;
  // Takes the event handlers of Source (the note and cell editors behave like the main view).
  void AssignEvents(const TCustomMarrowView& Source);

  // --- Formatting ---
  // The whole document anew; invalidates with mvoFormatInvalidate and starts the animations
  // with mvaniOnFormat.
  void Format();
  // Again, keeping the scroll position and the selection.
  void Reformat();
  void DoFormat(bool KeepPosition, bool FullFormat, bool OnlyTail, bool ReformatFlagA, bool ReformatFlagB);
  virtual void ResetFormatting();
  void Clear();
  int32_t GetDocumentHeight() const { return FMVData->DocumentHeight; }

  // --- Adding content (at the end; the caller formats) ---
  // Text as it is stored (UTF-16 bytes for a Unicode style); ParaNo -1 continues the line.
  void AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddTextToLine(const std::string& Text, int32_t StyleNo, const TMVTag& Tag);
  void AddTextNoTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo);
  bool AddTextLines(const std::string& Text, int32_t StyleNo, int32_t FirstParaNo, int32_t ParaNo);
  // Single-byte text, converted to UTF-16 when the style it resolves to (a negative StyleNo:
  // the paragraph's default) is a Unicode one.
  void AddTextLineA(const AnsiString& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddItem(const std::string& Text, std::unique_ptr<TCustomMVItemInfo> Item);
  void SetAllowNewParagraphs(bool Value) { FMVData->SetAllowNewParagraphs(Value); }

  // --- Item queries (of the view's document; an index outside it raises EMarrowViewError
  // "Item index is out of bounds") ---
  int32_t GetItemCount() const;
  TCustomMVItemInfo* GetItem(int32_t ItemNo) const { return FMVData->GetItem(ItemNo); }
  int32_t GetItemNo(const TCustomMVItemInfo* Item) const { return FMVData->GetItemNo(Item); }
  int32_t GetItemStyle(int32_t ItemNo) const { return FMVData->GetItemStyleNo(ItemNo); }
  // The text as stored: UTF-16 bytes for a Unicode item, a non-text item's name.
  const std::string& GetItemText(int32_t ItemNo) const { return FMVData->GetItemTextRaw(ItemNo); }
  AnsiString GetItemTextA(int32_t ItemNo) const { return FMVData->GetItemTextA(ItemNo); }
  TMVTag GetItemTag(int32_t ItemNo) const { return FMVData->GetItemTag(ItemNo); }
  // A horizontal line's and a control item's data; other items raise EMarrowViewError.
  void GetBreakInfo(int32_t ItemNo, uint8_t& Width, uint8_t& Style, TColor& Color, TMVTag& Tag) const {
    FMVData->GetBreakInfo(ItemNo, Width, Style, Color, Tag);
  }
  void GetControlInfo(int32_t ItemNo, std::string& Name, IMVControl*& Control, TMVVAlign& VAlign,
                      TMVTag& Tag) const {
    FMVData->GetControlInfo(ItemNo, Name, Control, VAlign, Tag);
  }
  int32_t FindControlItemNo(const void* Control) const { return FMVData->FindControlItemNo(Control); }
  bool IsFromNewLine(int32_t ItemNo) const { return FMVData->StartsNewLineAt(ItemNo); }
  bool IsParaStart(int32_t ItemNo) const { return FMVData->StartsParagraphAt(ItemNo); }
  bool IsPageBreakBefore(int32_t ItemNo) const { return FMVData->HasPageBreakAt(ItemNo); }
  // The offsets before and after an item: 1 and length + 1 for text, 0 and 1 for other items.
  int32_t GetOffsBeforeItem(int32_t ItemNo) const;
  int32_t GetOffsAfterItem(int32_t ItemNo) const { return FMVData->GetItemEndOffset(ItemNo); }
  TMVCPInfo* GetItemCheckpoint(int32_t ItemNo) const { return FMVData->GetItemCheckpoint(ItemNo); }
  // EMarrowViewError "Parameter can't be NIL" for no checkpoint.
  void GetCheckpointInfo(const TMVCPInfo* Checkpoint, TMVTag& Tag, std::string& Name, bool& RaiseEvent) const {
    FMVData->GetCheckpointInfo(Checkpoint, Tag, Name, RaiseEvent);
  }
  // The checkpoint's place in the document's chain (the end checkpoint after all others);
  // EMarrowViewError "Parameter can't be NIL" for none, "Invalid checkpoint data" for another
  // document's.
  int32_t GetCheckpointNo(const TMVCPInfo* Checkpoint) const { return FMVData->GetCheckpointIndex(Checkpoint); }
  bool GetItemExtraIntProperty(int32_t ItemNo, TMVExtraItemProperty Prop, int32_t& Value) const {
    return FMVData->GetItemExtraIntProperty(ItemNo, Prop, Value);
  }
  bool GetItemExtraStrProperty(int32_t ItemNo, TMVExtraItemStrProperty Prop, std::string& Value) const {
    return FMVData->GetItemExtraStrProperty(ItemNo, Prop, Value);
  }
  // The list marker of item ItemNo's paragraph, made or changed (its index, -1 for a paragraph
  // of a full-line item), and read (-1 when the paragraph has none).
  int32_t SetListMarkerInfo(int32_t ItemNo, int32_t ListNo, int32_t Level, int32_t StartFrom, int32_t ParaNo,
                            bool Reset) {
    return FMVData->SetListMarker(ItemNo, ListNo, Level, StartFrom, ParaNo, Reset);
  }
  int32_t GetListMarkerInfo(int32_t ItemNo, int32_t& ListNo, int32_t& Level, int32_t& StartFrom, bool& Reset) const {
    return FMVData->GetListMarker(ItemNo, ListNo, Level, StartFrom, Reset);
  }
  // The item of hyperlink JumpId (nested documents first), -1 when none; with its document.
  int32_t GetJumpItemNo(int32_t JumpId) { return FMVData->GetJumpItemNo(JumpId); }
  void GetJumpLocation(int32_t JumpId, TCustomMVFormattedData*& MVData, int32_t& ItemNo) {
    FMVData->GetJumpLocation(JumpId, MVData, ItemNo);
  }
  // The document position of the item's first draw item; false before formatting.
  bool GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const {
    return FMVData->GetItemCoords(ItemNo, Left, Top);
  }

  // --- Selection ---
  void Deselect();
  void SelectAll();
  // The word (or non-text item) under client point (X, Y), with mvoAllowSelection.
  void SelectWordAt(int32_t X, int32_t Y) { FMVData->SelectWordAt(X, Y); }
  bool SelectionExists();
  // The picture of a selection of exactly one non-text item (borrowed), else none.
  TGraphic* GetSelectedImage() { return FMVData->GetSelectedImage(); }
  std::string GetSelText();
  WideString GetSelTextW();
  // In item positions (offsets 0 and 1 around a non-text item); Normalize: the earlier end first.
  void GetSelectionBounds(int32_t& StartItemNo, int32_t& StartItemOffs, int32_t& EndItemNo, int32_t& EndItemOffs,
                          bool Normalize) const {
    FMVData->GetSelectionItemBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, Normalize);
  }
  void SetSelectionBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo, int32_t EndItemOffs) {
    FMVData->SetSelectionItemBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
  }
  // Client rectangle of the selected draw items clipped to the client area (the nested
  // editor's selection when a cell is edited); the whole client area without a selection.
  void GetSelectionRect(TRect& R) { FMVData->GetSelectionRect(R); }
  // Selects the control item holding Control (searched into tables) and repaints; false when
  // none holds it.
  bool SelectControl(const void* Control) { return FMVData->SelectControl(Control); }

  // --- Styles ---
  void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
  void RemoveUnusedStyles(TMVDeleteUnusedStylesData& Data) { FMVData->RemoveUnusedStyles(Data); }
  bool CopyToClipboard();
  // The search options of a find dialog's options (a set of TFindOption bits): match case,
  // downwards and whole words; the others are dropped.
  static uint8_t FindOptionsToSearchOptions(uint16_t Options);
  // Finds and selects the next occurrence of Text after the selection (mvse* options); false,
  // with the selection unchanged, when there is none.
  bool SearchText(const std::string& Text, uint8_t Options);
  // The page starts from page 2 on of Print (which has laid this document out) become the
  // document's soft page breaks; false, with nothing changed, when Print has no layout yet.
  bool AssignSoftPageBreaks(TCustomMVPrint& Print);
  void ClearSoftPageBreaks();

  // --- Tab order and standard actions ---
  // With TabNavigation, the viewer comes again before each control embedded in it (from the
  // third entry on) and once more at the end, so that Tab passes through its items between
  // them.
  void GetTabOrderList(std::vector<TCustomControl*>& List) override;
  // Copy copies the selection; select-all selects everything and repaints.
  bool ExecuteAction(TBasicAction& Action) override;
  // While focused: copy is enabled with a selection, select-all with a document that is not
  // empty (one empty text item counts as empty).
  bool UpdateAction(TBasicAction& Action) override;
  static bool IsCopyShortcut(TShiftState Shift, TKey Key);
  static bool IsCutShortcut(TShiftState Shift, TKey Key);
  static bool IsPasteShortcut(TShiftState Shift, TKey Key);

  // --- Native format, text, RTF and HTML (each answers a success flag) ---
  bool InsertMVFFromStream(TStream& Stream, int32_t Index);
  bool LoadMVFFromStream(TStream& Stream);
  bool LoadMVF(const std::string& FileName);
  bool SaveMVFToStream(TStream& Stream, bool SelectionOnly);
  bool SaveMVF(const std::string& FileName, bool SelectionOnly);
  bool LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo, bool AsSingleParagraph);
  bool LoadTextW(const std::string& FileName, int32_t StyleNo, int32_t ParaNo, bool AsSingleParagraph);
  bool SaveText(const std::string& FileName, int32_t LineWidth);
  bool SaveTextW(const std::string& FileName, int32_t LineWidth);
  bool SaveTextToStream(const std::string& Path, TStream& Stream, int32_t LineWidth, bool SelectionOnly,
                        bool TextOnly);
  bool SaveTextToStreamW(const std::string& Path, TStream& Stream, int32_t LineWidth, bool SelectionOnly,
                         bool TextOnly);
  bool SaveRTFToStream(TStream& Stream, bool SelectionOnly);
  // Written to a temporary file that replaces FileName only when complete.
  bool SaveRTF(const std::string& FileName, bool SelectionOnly);
  // Appended to the document; linked pictures are looked up beside the file.
  bool LoadRTFFromStream(TStream& Stream);
  bool LoadRTF(const std::string& FileName);
  // The RTF import settings of this viewer, made on first use by the maker the formats library
  // installs (none without one); a nested editor answers its parent's.
  TMVRTFReaderProperties* RTFReadProperties() { return GetRTFReadProperties(); }
  // Setting none frees the viewer's own settings; another object's values are copied (Assign)
  // into the ones RTFReadProperties answers.
  void SetRTFReadProperties(const TMVRTFReaderProperties* Value);
  virtual TMVRTFReaderProperties* GetRTFReadProperties();
  virtual bool HasRTFReadProperties() const { return FRTFReadProperties != nullptr; }
  // The classic and the CSS writer. Both start the export state SaveHTMLImage uses: the
  // pictures' prefix and options, the colour they are drawn over (GetBackgroundColor) and a
  // counter from 0.
  bool SaveHTML(const std::string& FileName, const std::string& Title, const std::string& ImagesPrefix,
                uint32_t SaveOptions);
  bool SaveHTMLEx(const std::string& FileName, const std::string& Title, const std::string& ImagesPrefix,
                  const std::string& ExtraStyles, const std::string& ExternalCSS, const std::string& CheckpointPrefix,
                  uint32_t SaveOptions);
  // Writes Graphic as the next picture file of the current HTML export into Path (Kind 1: as
  // JPEG, else as a bitmap) and answers its location; false, with no location, when the file
  // cannot be written.
  virtual bool SaveHTMLImage(int32_t Kind, const std::string& Path, TGraphic& Graphic, std::string& Location);
  // The viewer's layout block: margins, text widths and BiDiMode.
  TMVLayoutInfo CreateLayoutInfo() const;
  // Copies a loaded layout block into the viewer without formatting (the caller formats).
  virtual void ApplyLayoutInfo(const TMVLayoutInfo& Info);

  // --- Window messages (ViewerMessages.cpp) ---
  // The selection as linear positions, the smaller end first.
  void EMGetSel(int32_t& Start, int32_t& End);
  // Start -1: deselect; (0, -1): select everything; else the linear range; then Invalidate.
  void EMSetSel(int32_t Start, int32_t End);
  // The linear text First..Last (Last < 0: to the end) into Buffer of BufferSize bytes with its
  // terminating zero. The range is cut to the document and the copy to BufferSize - 1
  // characters; answers the characters copied (0 without a buffer).
  int32_t EMGetTextRange(int32_t First, int32_t Last, char* Buffer, int32_t BufferSize);
  // With mvflAnswersWindowText: the whole text, at most BufferSize - 1 characters and a zero.
  // Answers the characters copied, or -1 when the viewer does not answer (default handling).
  int32_t WMGetText(char* Buffer, int32_t BufferSize);
  int32_t WMGetTextLength();
  // Text of Size bytes including its terminating zero; reads nothing past Size or the first
  // zero. Replaces the document (style 0, paragraphs 0) and formats; 0 and no change with
  // Size <= 0 or no text.
  int32_t WMSetText(const char* Text, int32_t Size);
  void WMCopy();
  // Starts the auto-scroll timer (1): 300 ms when Slow, else 100 ms.
  void StartAutoScrollTimer(bool Slow);
  void StopAutoScrollTimer();
  bool AutoScrollTimerRunning() const { return FAutoScrollTimerRunning; }
  int32_t AutoScrollDX() const { return FScrollDX; }
  int32_t AutoScrollDY() const { return FScrollDY; }
  // The animation timer (2) with the shortest interval of the animated pictures.
  void StartAnimation();
  void StopAnimation();
  // A mouse move at the pointer's place when it lies inside the client area.
  void GenerateMouseMove();
  // After the view scrolled: with DoRefresh the invalid part is painted now; with FullRedraw
  // a nested viewer is told too (it paints at once).
  virtual void RefreshAfterScroll(bool DoRefresh);
  // Posts message 1040 to the viewer that owns the root document.
  void BeginOleDrag();

  // --- Control operations ---
  // The control's own, then the absolute root document's repaint callback (OnRepaint of the
  // document data) with this viewer.
  void Invalidate() override;
  void Update() override;
  TCursorShape CursorShape(TCursor Value) const override;
  void KeyDown(TKey& Key, TShiftState Shift) override;
  uint32_t GetDlgCode() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void DblClick() override;
  void MouseLeave() override;
  // Something dropped on a nested editor, and the end of a drag that started there.
  virtual void DragDrop(void* Source, int32_t X, int32_t Y);
  virtual void DoEndDrag(void* Target, int32_t X, int32_t Y);

  // The live-spelling hand-back: what the spelling thread reads while it runs (a recheck
  // position and flags) is written by the window thread under this lock only.
  struct TLiveSpellingShared {
    TCustomMVData* RecheckData = nullptr;
    int32_t RecheckItemNo = -1;
    int32_t RecheckOffs = 0;
    bool CellRemoved = false;
    bool ModifiedWord = false;
    bool CheckUnchecked = false;
  };
  // Starts checking the document's words through OnSpellingCheck on a thread of its own; nothing
  // without a style sheet, a handler or the editing library's thread. StopLiveSpelling ends the
  // thread and drops the marks.
  void StartLiveSpelling();
  void StopLiveSpelling();
  bool LiveSpellingRunning() const { return FSpeller != nullptr; }
  // The running thread (borrowed), or none.
  TMVLiveSpeller* LiveSpeller() const { return FSpeller.get(); }
  // True for a misspelt word; runs on the spelling thread and must not touch the window.
  std::function<bool(const std::string& Word, int32_t StyleNo)> OnSpellingCheck;
  void LiveSpellingSetBack(TCustomMVData& Data, int32_t ItemNo, int32_t Offs);
  void LiveSpellingForgetMVData(TCustomMVData& Cell);
  // A copy taken under the lock (what the thread works from).
  TLiveSpellingShared LiveSpellingState() const;

protected:
  // A descendant's document class: MakeData makes the document for this viewer (which is not
  // fully constructed yet; the document must not call back into it while it is made).
  using TDataFactory = std::function<std::unique_ptr<TMarrowViewMVData>(TCustomMarrowView& Owner)>;
  explicit TCustomMarrowView(const TDataFactory& MakeData);

  void Paint() override;
  void Resize() override;
  void HandleMessage(TControlMessage& Message) override;
  void Timer(uint32_t Id) override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  void DestroyWnd() override;
  // The scroller's palette, then every item's palette-mode copy and the background's, and a
  // repaint.
  void UpdatePaletteInfo() override;
  // The menu key asks the root viewer; the mouse's menu comes with the right button's release.
  void ContextMenu(TPoint MousePos, bool FromKeyboard) override;
  // Where a right click's menu shows; the point itself here.
  virtual TPoint AdjustPopupPoint(TPoint At) { return At; }
  // After formatting: the smart-popup button goes to its item again.
  virtual void RefreshSmartPopup();
  void DoVScrolled() override;
  void DoHScrolled() override;
  void InitScrollPositions() override;
  void InitScrollBars() override;
  // A posted record of a nested editor (message 1039).
  void HandleEditorRecord(TMVMessageData& Record);

private:
  void BackgroundChanged();
  // Keeps the spelling thread out of the document while its items change.
  class TSpellingPause {
  public:
    explicit TSpellingPause(TCustomMarrowView& View);
    ~TSpellingPause();
    TSpellingPause(const TSpellingPause&) = delete;
    TSpellingPause& operator=(const TSpellingPause&) = delete;

  private:
    TMVLiveSpeller* FSpeller;
  };
  // The state SaveHTMLImage works from, at the start of an HTML export.
  void StartHTMLExport(const std::string& ImagesPrefix, uint32_t SaveOptions);
  // Tab (mvtnTab, no Ctrl) or Ctrl+Tab (mvtnCtrlTab), without Alt; Shift goes backwards.
  bool IsFocusMoveKey(TKey Key, TShiftState Shift) const;
  // A right click's release at At: the root viewer's OnContextPopup (in its coordinates), then,
  // unless handled, the popup menu of this viewer or its nearest parent that has one.
  void RightClickPopup(TPoint At);
  // The root viewer shows a smart-popup button and Key with Shift is its settings' shortcut.
  bool IsSmartPopupShortcut(TKey Key, TShiftState Shift);

  std::string FNoteText = "?";
  bool FModified = false;
  TCursor FTextCursor = 0;
  TMVOptions FOptions;
  TMVRTFOptions FRTFOptions;
  bool FAutoScrollTimerRunning = false;
  std::string FDelimiters;
  int32_t FMaxLength = 0;
  int32_t FMaxTextWidth = 0;
  int32_t FMinTextWidth = 0;
  int32_t FLeftMargin = 5;
  int32_t FRightMargin = 5;
  int32_t FTopMargin = 5;
  int32_t FBottomMargin = 5;
  TMVFOptions FMVFOptions;
  uint8_t FReadWarnings = 0;
  bool FWordWrap = true;
  std::unique_ptr<TMVDocParameters> FDocParameters;
  std::unique_ptr<TMVRTFReaderProperties> FRTFReadProperties;
  TMVFReaderStyleMode FMVFTextStylesReadMode = mvf_sInsertMerge;
  TMVFReaderStyleMode FMVFParaStylesReadMode = mvf_sInsertMerge;
  std::unique_ptr<TStringList> FDocProperties;
  TMVLiveSpellingMode FLiveSpellingMode = mvlspManualStart;
  TMVAnimationMode FAnimationMode = mvaniManualStart;
  TTextLayout FVAlign = tlTop;
  TMVTabNavigationType FTabNavigation = mvtnTab;
  int32_t FScrollDY = 0;
  int32_t FScrollDX = 0;
  TMVStyle* FStyle = nullptr;  // borrowed
  // The HTML export state of SaveHTMLImage.
  std::string FHTMLImagesPrefix;
  uint32_t FHTMLSaveOptions = 0;
  TColor FHTMLImageBackColor = clNone;
  int32_t FHTMLImageCounter = 0;
  TColor FColor = clNone;
  uint16_t FViewerFlags = mvViewerFlagsDefault;
  std::unique_ptr<TMVBackground> FBackground;
  std::unique_ptr<TMVSmartPopupProperties> FSmartPopupProperties;
  std::unique_ptr<TMarrowViewMVData> FMVData;
  std::unique_ptr<TMVLiveSpeller> FSpeller;  // goes before the document
  TMVControlWindow FWindow{*this};  // the data's own control in its focus moves
  mutable std::mutex FSpellingLock;
  TLiveSpellingShared FSpelling;

public:
  // --- Live spelling after edits, spelling marks and animators (ViewerSpelling.cpp) ---
  // One character was typed at Pos (1-based) of item ItemNo of MVData: the marks of the item
  // move with its text, and a word that lost its mark is checked again.
  void LiveSpellingAfterInsert(TCustomMVData& MVData, int32_t ItemNo, int32_t Pos);
  // Count characters were deleted at Pos of item ItemNo of MVData; the same for a deletion.
  void LiveSpellingAfterDelete(TCustomMVData& MVData, int32_t ItemNo, int32_t Pos, int32_t Count);
  // The caret left a word that was edited: its item's unmarked words are checked again.
  void LiveSpellingRecheckModified(TCustomMVData& MVData, int32_t ItemNo);
  // Pauses the thread and lets it go on a little after the last change.
  void LiveSpellingDelay();
  // Every item of the document tree, cells included, drops its marks and its checked state.
  void ClearLiveSpellingResults();
  // Word is spelt right after all: its marks go everywhere.
  void LiveSpellingValidateWord(const std::string& Word);
  // Stops the animations and frees the animators.
  void KillAnimators();
  // Repaints this viewer and each editor nested in it, down the chain.
  void InvalidateChain();
};

// The viewer as the form designer and the component stream see it.
class TMarrowView : public TCustomMarrowView {
public:
  std::string ClassName() const override { return "TMarrowView"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
};
