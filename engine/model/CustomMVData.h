// TCustomMVData: the document. An ordered list of items (text bytes paired with an item
// object), paragraph and line bookkeeping, checkpoints, and the settings every document reads
// from its root. Nested documents (cells, notes) answer their parent and root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/DocumentEvents.h"
#include "engine/model/InlineVector.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVEvent.h"
#include "engine/model/StyleSeam.h"
#include "engine/model/TableServices.h"
#include "platform/Color.h"
#include "platform/Persistent.h"
#include "platform/Set.h"
#include "platform/Types.h"

class IMVControl;
class IMVUndoSink;
class TCustomImageList;
class TGraphic;
class TMVDeleteUnusedStylesData;
class TMVDocParameters;
class TMVIntegerList;
class TMVMarkerItemInfo;
class TMVMarkerList;
class TMVSeqItemInfo;
class TMVSeqList;
class TStringList;
class TMVRTFReaderProperties;
class TStream;

enum TMVSaveFormat { mvsfText, mvsfHTML, mvsfRTF, mvsfMVF };

// The view's OnSaveItemToFile: Path, the document, the item's index, the format and whether
// UTF-16 is wanted; the handler may put the item's export into Text and clear DoDefault.
using TMVSaveItemToFileEvent = TMVEvent<void(const std::string& Path, TCustomMVData& Data, int32_t ItemNo,
                                             TMVSaveFormat Format, bool Unicode, std::string& Text,
                                             bool& DoDefault)>;

enum TMVItemAction { mviaInserting, mviaInserted, mviaTextModifying, mviaDestroying, mviaMovingToUndoList };

enum TMVControlAction {
  mvcaDestroy,
  mvcaMoveToUndoList,
  mvcaMoveFromUndoList,
  mvcaDestroyInUndoList,
  mvcaBeforeMVFSave,
  mvcaAfterMVFSave,
  mvcaAfterMVFLoad
};

enum TMVOption {
  mvoAllowSelection,
  mvoSingleClick,
  mvoScrollToEnd,
  mvoClientTextWidth,
  mvoShowCheckpoints,
  mvoShowPageBreaks,
  mvoShowSpecialCharacters,
  mvoTagsArePChars,
  mvoAutoCopyText,
  mvoAutoCopyUnicodeText,
  mvoAutoCopyMVF,
  mvoAutoCopyImage,
  mvoAutoCopyRTF,
  mvoFormatInvalidate,
  mvoDblClickSelectsWord,
  mvoRClickDeselects,
  mvoDisallowDrag,
  mvoShowItemHints,
  mvoFastFormatting
};
using TMVOptions = TSet<TMVOption>;

enum TMVFOption {
  mvfoSavePicturesBody,
  mvfoSaveControlsBody,
  mvfoIgnoreUnknownPicFmt,
  mvfoIgnoreUnknownCtrls,
  mvfoConvUnknownStylesToZero,
  mvfoConvLargeImageIdxToZero,
  mvfoSaveBinary,
  mvfoUseStyleNames,
  mvfoSaveBack,
  mvfoLoadBack,
  mvfoSaveTextStyles,
  mvfoSaveParaStyles,
  mvfoSaveLayout,
  mvfoLoadLayout,
  mvfoSaveDocProperties,
  mvfoLoadDocProperties
};
using TMVFOptions = TSet<TMVFOption>;

enum TMVRTFOption {
  mvrtfSaveStyleSheet,
  mvrtfDuplicateUnicode,
  mvrtfSaveEMFAsWMF,
  mvrtfSaveJpegAsJpeg,
  mvrtfSaveBitmapDefault,
  mvrtfSaveEMFDefault,
  mvrtfSavePicturesBinary,
  mvrtfPNGInsteadOfBitmap,
  mvrtfSaveDocParameters
};
using TMVRTFOptions = TSet<TMVRTFOption>;

enum TMVFReaderStyleMode { mvf_sIgnore, mvf_sInsertMap, mvf_sInsertMerge };

// State bits of the container (descendants keep further bits in the same set).
inline constexpr uint32_t mvstClearing = 1u << 12;
inline constexpr uint32_t mvstLoadingAsSubDoc = 1u << 13;
inline constexpr uint32_t mvstFirstParaAborted = 1u << 14;
inline constexpr uint32_t mvstLastParaAborted = 1u << 15;
inline constexpr uint32_t mvstMovingItems = 1u << 16;

// Control flag bit of the main document of a view.
inline constexpr uint16_t mvflRoot = 256;

// A checkpoint: a bookmark bound to an item. The document owns it while it is in the chain or
// pending; a record carried by an item that is not (yet) in a document belongs to that item.
class TMVCPInfo {
public:
  std::string Name;
  TMVCPInfo* Next = nullptr;
  TMVCPInfo* Prev = nullptr;
  bool RaiseEvent = false;
  bool Persistent = false;
  TCustomMVItemInfo* ItemInfo = nullptr;
  int32_t ItemNo = -1;  // refreshed on demand
  TMVTag Tag = int32_t(0);
};

// Visitor of EnumItems: clear Continue to stop the walk.
using TMVEnumItemsProc = std::function<void(TCustomMVData& Document, int32_t ItemNo, bool& Continue)>;

class TCustomMVData : public TPersistent {
public:
  TCustomMVData();
  ~TCustomMVData() override;
  TCustomMVData(const TCustomMVData&) = delete;
  TCustomMVData& operator=(const TCustomMVData&) = delete;
  std::string ClassName() const override { return "TCustomMVData"; }

  // Settings read through the root (or the absolute root). The base class only forwards; a
  // document that is its own root and does not store them answers the defaults.
  virtual bool GetWordWrap() const;
  virtual TMVOptions GetOptions() const;
  virtual void SetOptions(TMVOptions Value);
  virtual TMVFOptions GetMVFOptions() const;
  virtual void SetMVFOptions(TMVFOptions Value);
  virtual TMVRTFOptions GetRTFOptions() const;
  virtual void SetRTFOptions(TMVRTFOptions Value);
  virtual uint8_t GetByteSetting() const;  // the native reader's warning set
  virtual void SetByteSetting(uint8_t Value);
  virtual TMVFReaderStyleMode GetMVFTextStylesReadMode() const;
  virtual TMVFReaderStyleMode GetMVFParaStylesReadMode() const;
  virtual uint16_t GetControlFlags() const = 0;
  virtual void SetControlFlags(uint16_t Value) = 0;
  virtual int32_t GetMaxLength() const;
  virtual TCustomMVData* GetMVData() { return this; }
  // The document to edit this one's content through: itself; a table cell opens its cell
  // editor and answers the editor's document.
  virtual TCustomMVData* Edit() { return this; }
  virtual TCustomMVData* GetSourceMVData() { return this; }
  // The parent's style sheet; the control's data answers its own. Null without one.
  virtual IMVStyleSheet* GetMVStyle() const;
  virtual TCustomMVData* GetParentData() const { return nullptr; }
  virtual TCustomMVData* GetRootData() const { return const_cast<TCustomMVData*>(this); }
  virtual TCustomMVData* GetAbsoluteParentData() const { return nullptr; }
  virtual TCustomMVData* GetAbsoluteRootData() const { return const_cast<TCustomMVData*>(this); }
  virtual uintptr_t GetMVPalette() const;
  virtual TMVPaletteAction GetDoInPaletteMode() const;
  virtual TMVBiDiMode GetBiDiMode() const;
  virtual std::string GetDelimiters() const;
  // The RTF reader settings, asked of the root; none here.
  virtual TMVRTFReaderProperties* GetRTFReadProperties() const;
  // The control embedded controls are placed in (the root's); none here.
  virtual IMVControl* GetControl() const;
  // The editor's undo lists, kept by the absolute root (none: changes are not recorded).
  IMVUndoSink* GetUndoSink() const;
  void SetUndoSink(IMVUndoSink* Sink) { FUndoSink = Sink; }
  // Asks the absolute root's OnSaveItemToFile to export item ItemNo of Data for Format; true
  // (with Text) when the handler supplied it, false without a handler. A viewer's document fires
  // the viewer's event; a root without a viewer its own OnSaveItemToFile.
  virtual bool SaveItemToFile(const std::string& Path, TCustomMVData& Data, int32_t ItemNo, TMVSaveFormat Format,
                              bool Unicode, std::string& Text) const;
  // Kept by the absolute root.
  TMVSaveItemToFileEvent OnSaveItemToFile;

  // --- Requests of the writers and readers (DocumentEvents.cpp) ---
  // Each is passed to the absolute root; a viewer's document fires the viewer's event, a root
  // without one answers what is said here.
  // The target of hyperlink Id (counted from FirstJumpNo): empty here.
  virtual std::string GetJumpURL(int32_t Id);
  // The target of hyperlink Id of this document, asked of its root (GetJumpURL there).
  virtual std::string GetURL(int32_t Id);
  // Progress of a long operation; HasProgressHandler tells callers whether reporting is worth
  // its cost. Nothing (false) here.
  virtual bool HasProgressHandler() const;
  virtual void DoProgress(TMVLongOperation Operation, TMVProgressStage Stage, uint8_t PercentDone);
  // The text that stands for the control of a control item in a Format export (Path: the
  // file's folder); empty here, and when nothing is given the item writes nothing.
  virtual std::string SaveComponentToFile(const std::string& Path, IMVControl& Control, TMVSaveFormat Format);
  // A hyperlink being read from DocFormat: Target and Extras (its hint) become the item's StyleNo,
  // Tag and Name. Here, with string tags, the tag is the target; a picture (-3) becomes a
  // hyperlink picture (-10) and a bullet (-6) a hotspot (-4).
  virtual void ReadHyperlink(const std::string& Target, const std::string& Extras, TMVLoadFormat DocFormat,
                             int32_t& StyleNo, TMVTag& Tag, std::string& Name);
  // Hyperlink Id (item ItemNo of Document) being written in Format: Target and Extras come in
  // with the writer's own choice (the item's string tag, its hint) and may be replaced; kept
  // here.
  virtual void WriteHyperlink(int32_t Id, TCustomMVData& Document, int32_t ItemNo, TMVSaveFormat Format,
                              std::string& Target, std::string& Extras);
  // A linked picture an importer cannot load itself (Location, shown Width x Height): the
  // caller owns it. None here; Invalid says the picture must not be used.
  virtual std::unique_ptr<TGraphic> ImportPicture(const std::string& Location, int32_t Width, int32_t Height,
                                                  bool& Invalid);
  // What the native reader needs but a file does not hold: a picture or control by its name and
  // its item's tag (the caller owns them), an image list by its number (borrowed). None here.
  virtual std::unique_ptr<TGraphic> MVFPictureNeeded(const std::string& Name, const TMVTag& Tag);
  virtual std::unique_ptr<IMVControl> MVFControlNeeded(const std::string& Name, const TMVTag& Tag);
  virtual TCustomImageList* MVFImageListNeeded(int32_t ImageListTag);
  // The location of picture ItemNo of Document (-1: a background) in an HTML export; clearing
  // DoDefault keeps the writer from saving the picture. Unchanged here.
  virtual void HTMLSaveImage(TCustomMVData& Document, int32_t ItemNo, const std::string& Path,
                             TColor BackgroundColor, std::string& Location, bool& DoDefault);
  // Extra text for an area of an RTF or HTML export, written unchanged; empty here. Obj is the
  // style or the table (null for the document), Index1 and Index2 the style index or the row
  // and cell (-1 when not used).
  virtual std::string SaveRTFExtra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                                   bool InStyleSheet);
  virtual std::string SaveHTMLExtra(TMVHTMLSaveArea Area, bool CSSVersion);
  // The document-property lines of the main document of a viewer (borrowed); none here.
  virtual TStringList* GetDocProperties();
  // The page setup of the root's viewer (borrowed); made there on request with AllowCreate,
  // else none while it has none. None here.
  virtual TMVDocParameters* GetDocParameters(bool AllowCreate);
  // The text a note-reference item shows: asked of the absolute root (a viewer's NoteText, a
  // note's number in the note's own text); empty here.
  virtual std::string GetNoteText() const;
  // The places of the style maps of a native-format read, asked of the root; none here.
  virtual TMVFReadMaps* GetMVFReadMaps();
  // The end of a read that used Maps: the viewer's document frees them; nothing here (the maps
  // go with whoever holds them). Own: the maps are this document's own.
  virtual void FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own);
  virtual TColor GetColor() const { return clNone; }
  // The view's OnSaveImage2, asked of the absolute root: may give Location (and number the
  // picture through ImageSaveNo) and clear DoDefault to skip the file the engine would write.
  // Nothing here.
  virtual void SaveImage2(TGraphic& Graphic, int32_t SaveFormat, const std::string& Path,
                          const std::string& ImagePrefix, int32_t& ImageSaveNo, std::string& Location,
                          bool& DoDefault);
  // Exports a picture for HTML and answers its location: the absolute root's SaveImage2 first;
  // unless it cancels the default, SaveImageForHTML writes the next numbered file (never over an
  // existing one) with BackColor under pictures that are not bitmaps.
  virtual std::string DoSaveImage2(TGraphic& Graphic, int32_t SaveFormat, const std::string& Path,
                                   const std::string& ImagePrefix, int32_t& ImageSaveNo, TColor BackColor);
  // A hyperlink was followed: Id counts from the view's FirstJumpNo. The formatted document
  // fires the view's OnJump; nothing here.
  virtual void DoJump(int32_t /*Id*/) {}
  // Item notifications of this document's items: reported as those of this document. Text is
  // the text the item gets: for mviaInserting and mviaTextModifying the caller stores it after
  // the call, so a change made by the handler is what the document holds.
  virtual void DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text);
  // Item notifications of Document (this one or one nested in it): passed on to the root
  // document, whose control fires OnItemAction; nothing at a root without a control.
  virtual void DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text,
                            TCustomMVData& Document);
  // Control actions of this document's control items: reported as those of this document.
  virtual void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo);
  // Control actions of Document (this one or one nested in it) go to the absolute root, which
  // fires the control's event.
  virtual void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                               TCustomMVData& Document);
  // The editing layer converts a text style in place during a style conversion; nothing here.
  virtual void ConvertItemTextStyle(int32_t& /*StyleNo*/, int32_t /*ParaNo*/, void* /*Params*/) {}

  virtual bool SharesItems() const { return false; }
  virtual bool AllowsPageBreaks() const { return true; }
  // This document's place in its parent: the holding item's index and its location; -1 and
  // no location at the top.
  virtual int32_t GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const;

  // Item access. Every index is checked: outside 0..Count-1 raises EMarrowViewError
  // "Item index is out of bounds".
  int32_t GetItemCount() const { return int32_t(FItems->size()); }
  TCustomMVItemInfo* GetItem(int32_t Index) const;
  int32_t GetItemNo(const TCustomMVItemInfo* Item) const;
  int32_t GetItemStyleNo(int32_t Index) const;
  int32_t GetActualStyleOfItem(const TCustomMVItemInfo& Item) const;
  int32_t ResolveStyleNo(int32_t StyleNo, int32_t ParaNo) const;
  int32_t GetItemParaNo(int32_t Index) const;
  uint8_t GetItemOptions(int32_t Index) const;
  bool StartsNewLineAt(int32_t Index) const;
  bool StartsParagraphAt(int32_t Index) const;
  bool HasPageBreakAt(int32_t Index) const;
  void SetPageBreakAt(int32_t Index, bool Value);
  TMVTag GetItemTag(int32_t Index) const;
  void SetItemTag(int32_t Index, const TMVTag& Tag);
  const std::string& GetItemTextRaw(int32_t Index) const;
  // Odd-length bytes on a UTF-16 item raise "Can't perform Unicode operation"; the item keeps
  // its text.
  void SetItemTextRaw(int32_t Index, const std::string& Bytes);
  AnsiString GetItemTextA(int32_t Index) const;
  WideString GetItemTextW(int32_t Index) const;
  void SetItemText(int32_t Index, const AnsiString& Text);
  void SetItemTextW(int32_t Index, const WideString& Text);
  int32_t GetItemLength(int32_t Index) const;
  int32_t GetItemEndOffset(int32_t Index) const;
  // Raises "Can't get or set this kind of information for this item" unless item Index is of
  // Class (or derives from it).
  void CheckItemClass(int32_t Index, const TMVItemClass& Class) const;
  int32_t FindControlItemNo(const void* Control) const;
  bool GetItemExtraIntProperty(int32_t Index, TMVExtraItemProperty Prop, int32_t& Value) const;
  bool SetItemExtraIntProperty(int32_t Index, TMVExtraItemProperty Prop, int32_t Value);
  bool GetItemExtraStrProperty(int32_t Index, TMVExtraItemStrProperty Prop, std::string& Value) const;
  bool SetItemExtraStrProperty(int32_t Index, TMVExtraItemStrProperty Prop, const std::string& Value);
  void GetBreakInfo(int32_t Index, uint8_t& LineWidth, uint8_t& BreakStyle, TColor& LineColor, TMVTag& Tag) const;
  // An image-list bullet (or hotspot): its name (the item text), image index, image list
  // (borrowed) and tag.
  void GetBulletInfo(int32_t Index, std::string& Name, int32_t& ImageIndex, TCustomImageList*& ImageList,
                     TMVTag& Tag) const;
  // Sets a bullet's image index, tag and name (the item text).
  void SetBulletInfo(int32_t Index, const std::string& Name, int32_t ImageIndex, const TMVTag& Tag);
  // A control item: its name (the item text), control (borrowed), vertical alignment and tag.
  void GetControlInfo(int32_t Index, std::string& Name, IMVControl*& Control, TMVVAlign& VAlign, TMVTag& Tag) const;

  // Appending. The document owns Item from the call on; Text is taken over (pass it moved
  // when the caller has no further use for it).
  void AddItem(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item);
  void AddItemAsIs(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item);
  void AddTextInternal(std::string Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddTextRaw(std::string Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  // Makes room for Count more items, for a caller that knows how many it is about to add.
  void ReserveItems(int32_t Count);
  void AddText(AnsiString Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddTextW(const WideString& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddTextNoTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo);
  void AddBreak(uint8_t Width = 1, uint8_t Style = 0, TColor Color = clNone, const TMVTag& Tag = int32_t(0));
  int32_t AddCheckpoint(const std::string& Name, bool RaiseEvent, const TMVTag& Tag);
  void SetAllowNewParagraphs(bool Value) { FAllowNewParas = Value; }
  bool AllowNewParagraphs() const { return FAllowNewParas; }

  // Checkpoints.
  void AddCheckpointToItem(int32_t Index, const TMVTag& Tag, const std::string& Name, bool RaiseEvent);
  void SetCheckpointInfo(int32_t Index, const TMVTag& Tag, const std::string& Name, bool RaiseEvent);
  TMVCPInfo* GetItemCheckpoint(int32_t Index) const;
  int32_t GetCheckpointIndex(const TMVCPInfo* Checkpoint) const;
  void GetCheckpointInfo(const TMVCPInfo* Checkpoint, TMVTag& Tag, std::string& Name, bool& RaiseEvent) const;
  TMVCPInfo* FindCheckpointBefore(int32_t Index);
  void LinkCheckpoint(TMVCPInfo* Checkpoint, int32_t Index);
  void UnlinkCheckpoint(TMVCPInfo* Checkpoint, bool Decrement);
  void FreeCheckpoint(TMVCPInfo*& Checkpoint, bool Unlink, bool Decrement);
  TMVCPInfo* FirstCheckpoint() const { return FFirstCP; }
  TMVCPInfo* LastCheckpoint() const { return FLastCP; }
  TMVCPInfo* PendingCheckpoint() const { return FNotAddedCP; }
  int32_t CheckpointCount() const { return FCPCount; }

  // Removing and moving.
  virtual void Clear();
  virtual void DeleteItems(int32_t Index, int32_t Count);
  virtual void FreeItem(std::unique_ptr<TCustomMVItemInfo> Item, bool Clearing);
  void FreeItemAt(int32_t Index, bool Clearing);
  // Inserts Item at Index (0..Count); true, and the document owns it. The editable document
  // replaces this with an undo-recording insertion that may refuse (false; Item stays the
  // caller's).
  virtual bool InsertItemObject(int32_t& Index, std::string& Text, int32_t& NewListNo, bool& EditorFlag,
                                bool EditingMode, std::unique_ptr<TCustomMVItemInfo>& Item);
  void MoveItemsFrom(TCustomMVData* Source);
  void ShareItemsFrom(TCustomMVData* Source);
  static void AssignItemsReference(TCustomMVData& Target, TCustomMVData& Source);

  uint32_t State() const { return FState; }
  void SetState(uint32_t Value) { FState = Value; }
  int32_t FirstJumpNo = 0;
  int32_t FirstParaListNo = -1;
  int32_t FirstParaLevel = -1;

  // Numbering lists (NumberingLists.cpp). The markers and sequence items of a document tree are
  // kept, in document order, by the absolute root; a document that numbers its content on its
  // own (a note's text) keeps lists of its own. Lists are made on request (Create) and go away
  // when their last entry leaves.
  virtual bool KeepsOwnNumberingLists() const { return GetAbsoluteRootData() == this; }
  TMVMarkerList* GetMarkers(bool Create);
  void DestroyMarkers();
  // A document that owns its numbering lists and is cleared loses every entry of them: the
  // lists go before the items, so that freeing the items does not take entries out one by one.
  void DropOwnNumberingLists();
  TMVSeqList* GetSeqList(bool Create);
  void DestroySeqList();
  // The markers that precede this document (a printed part of another one); none here.
  virtual TMVMarkerList* GetPrevMarkers() const { return nullptr; }
  // Enter item Index (a sequence item, a list marker) in its list after the nearest one before
  // it in document order, and renumber from there. Nothing for other items or entered ones.
  void AddSeqInList(int32_t Index);
  void AddMarkerInList(int32_t Index);
  // Take an item out of its list; the later entries of the same list or sequence are numbered
  // again unless Renumber is false. An emptied list is destroyed.
  void RemoveSeqFromList(TMVSeqItemInfo* Item, bool Renumber);
  void RemoveMarkerFromList(TMVMarkerItemInfo* Marker, bool Renumber);
  void RenumberFromMarker(int32_t Index, bool Create);
  // The list marker of the paragraph of item Index, made or changed; its index, -1 when the
  // paragraph starts with a full-line item. An Index outside the items appends a marker with
  // ParaNo (negative: the last item's, 0 in an empty document).
  int32_t SetListMarker(int32_t Index, int32_t ListNo, int32_t Level, int32_t StartFrom, int32_t ParaNo, bool Reset);
  // The marker that starts the paragraph of item Index and its values; -1 when there is none.
  int32_t GetListMarker(int32_t Index, int32_t& ListNo, int32_t& Level, int32_t& StartFrom, bool& Reset) const;
  // The highest list position above After whose marker's ListNo is in ListNos, or -1.
  int32_t FindLastMarkerOfLists(int32_t After, const TMVIntegerList& ListNos);
  // The highest list position above After whose SeqName is in Names (sorted), or -1.
  int32_t FindLastSeqOfNames(int32_t After, const TStringList& Names);

  // Document services (DocumentServices.cpp).
  void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
  virtual void RemoveUnusedStyles(TMVDeleteUnusedStylesData& Data);
  void MarkStylesInUse(TMVDeleteUnusedStylesData& Data);
  void UpdateStyleReferences(const TMVDeleteUnusedStylesData& Data);
  virtual void AfterDeleteStyles() {}
  bool CanMergeItems(int32_t Index, const TCustomMVItemInfo* Item1, const TCustomMVItemInfo* Item2,
                     bool IgnoreLineStart) const;
  void MergeItems(int32_t Index);
  void JoinNextItem(int32_t Index);
  void MergeItemsInRange(int32_t First, int32_t Last);
  void MergeItemsInSubDocuments(int32_t Index);
  int ComparePositions(int32_t ItemNo1, TCustomMVData* Data2, int32_t ItemNo2);
  int32_t FindItemFrom(int32_t StartNo, const TCustomMVItemInfo* Item);
  bool EnumItems(const TMVEnumItemsProc& Proc);
  int32_t GetFirstParaItem(int32_t Index) const;
  int32_t GetFirstParaSectionItem(int32_t Index) const;
  void ExpandToParas(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const;
  void ExpandToParaSections(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const;
  void ClampItemNo(int32_t& Index) const;
  int32_t GetNextCharPos(const std::string& Text, int32_t Index, int32_t Pos) const;
  int32_t GetPrevCharPos(const std::string& Text, int32_t Index, int32_t Pos) const;
  bool IsDelimiterA(char Ch) const;
  bool IsDelimiterW(char16_t Ch) const;
  bool IsDelimiterAt(const std::string& Text, int32_t Pos, uint8_t Options) const;
  uint32_t GetStyleCodePage(int32_t StyleNo) const;
  uint32_t GetDefaultCodePage() const;
  TMVBiDiMode GetItemBiDiMode(int32_t Index) const;
  TMVBiDiMode GetParaBiDiMode(int32_t ParaNo) const;
  void UpdateItemsPaletteInfo();
  void NotifyItemsInserting(TCustomMVData* NewOwner);
  // Read RTF through the root's reader settings and join the new items with the one before
  // them. The RTF reader's result code; 6 when the root has no reader settings. The file form
  // looks linked pictures up beside the file.
  int32_t LoadRTFFromStream(TStream& Stream);
  int32_t LoadRTFFromFile(const std::string& FileName);
  // A system beep (mvx::SetBeepHook) when the style sheet's UseSound is set.
  void Beep() const;
  // Writes Graphic as the next numbered picture file for HTML export and answers in Location
  // the reference the page uses. Format 1: JPEG (pictures of the HTML picture classes in their
  // own format), otherwise BMP. Pictures that are not bitmaps are drawn over BackColor (white for
  // clNone). File errors propagate.
  void SaveImageForHTML(int32_t Format, const std::string& ImagesPrefix, std::string& Location, TGraphic& Graphic,
                        TColor BackColor, bool Overwrite, int32_t& Counter, const std::string& Path);
  // The next numbered file name: the prefix (absolute, or inside Path), the incremented Counter
  // and Extension (with its dot), skipping files that exist unless Overwrite allows replacing
  // them (never a read-only one).
  virtual void GetNextFileName(const std::string& ImagesPrefix, const std::string& Path, std::string& FileName,
                               bool Overwrite, int32_t& Counter, const std::string& Extension);
  // Every sub-document of item Index, in order (none for items without them).
  std::vector<TCustomMVData*> SubDocumentsOf(int32_t Index) const;

protected:
  struct TMVItemEntry {
    std::string Text;
    std::unique_ptr<TCustomMVItemInfo> Item;
  };
  using TMVItemEntries = mvx::TInlineVector<TMVItemEntry, 1>;

  void CheckIndex(int32_t Index) const;
  // The steps of AddItem after the paragraph bookkeeping (checkpoint, palette, hooks, append).
  void AppendPrepared(std::string&& Text, std::unique_ptr<TCustomMVItemInfo>&& Item);
  void AttachPendingCheckpoint(TCustomMVItemInfo& Item);
  void RefreshCheckpointIndexes();
  bool TagsArePChars() const;
  TMVTag CopyTag(const TMVTag& Tag) const;
  void StoreText(int32_t Index, std::string Bytes);
  TMVItemEntries& Entries() { return *FItems; }
  // Inserts with the item's hooks and enters it in its numbering list.
  void InsertItemDirect(int32_t Index, std::string Text, std::unique_ptr<TCustomMVItemInfo> Item);

private:
  // Held in the document itself, with room for one item: a table holds its cells by the hundred
  // thousand, most of them of one item, and each list or its one entry on the heap would be one
  // more block to allocate, touch and free for every one of them.
  TMVItemEntries FOwnItems;
  TMVItemEntries* FItems = nullptr;  // &FOwnItems, or a list shared with another document
  TMVCPInfo* FFirstCP = nullptr;
  TMVCPInfo* FLastCP = nullptr;
  TMVCPInfo* FNotAddedCP = nullptr;  // pending checkpoint
  uint32_t FState = 0;
  int32_t FCPCount = 0;
  std::unique_ptr<TMVMarkerList> FMarkers;
  std::unique_ptr<TMVSeqList> FSeqList;
  IMVUndoSink* FUndoSink = nullptr;  // borrowed
  bool FAllowNewParas = true;
};

namespace mvx {
// Sets a state bit of a document for the guard's life and clears it at the end, also when an
// exception leaves; a bit that was set before stays set. The document is borrowed.
class TStateBitGuard {
public:
  TStateBitGuard(TCustomMVData& Data, uint32_t Bit) : FData(Data), FBit(Bit), FWasSet((Data.State() & Bit) != 0) {
    FData.SetState(FData.State() | FBit);
  }
  ~TStateBitGuard() {
    if (!FWasSet)
      FData.SetState(FData.State() & ~FBit);
  }
  TStateBitGuard(const TStateBitGuard&) = delete;
  TStateBitGuard& operator=(const TStateBitGuard&) = delete;

private:
  TCustomMVData& FData;
  uint32_t FBit;
  bool FWasSet;
};
}  // namespace mvx

namespace mvx {
// UTF-16 code units to the little-endian bytes items store, and back (an odd last byte is
// dropped).
std::string WideToItemBytes(std::u16string_view Text);
WideString ItemBytesToWide(std::string_view Bytes);
}  // namespace mvx

namespace mvx {
// The system beep; installed by the application (none: silent).
void SetBeepHook(std::function<void()> Hook);
// The system beep itself, whatever the style sheet says.
void SystemBeep();
}  // namespace mvx

// Picture classes (by class name) that HTML export saves in their own format; each is kept
// once.
void RegisterHTMLGraphicClass(const std::string& ClassName);
bool IsHTMLGraphicClass(const TGraphic& Graphic);

// Raises EMarrowViewError "Can't perform Unicode operation" for an odd byte length.
void RaiseIfOddByteLength(int64_t Length);
// Every NUL character of S becomes "?".
void ReplaceNullChars(std::string& S);
// Replaces Find by Replacement in S, searching again from the start after each replacement.
// Nothing happens for an empty Find or a Replacement that contains Find (it would never end).
void ReplaceAll(std::string& S, const std::string& Find, const std::string& Replacement);
