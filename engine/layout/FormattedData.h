// The formatted document: the document container with a layout. Its items are broken into draw
// items (TMVDrawLineInfo), each showing one item or one piece of one text item on one screen
// line, at document coordinates in the units of the format canvas. Formatting fills the list;
// painting, hit testing, selection and printing read it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVEvent.h"
#include "engine/model/MVList.h"
#include "platform/Color.h"
#include "platform/Types.h"
#include "platform/graphics/DeviceResolution.h"

class TBitmap;
class TCanvas;
class TCustomControl;
class TCustomMVFormattedData;
class TDragDropService;
class TFormatDragData;
class TMVBackground;
class TMVFontInfoCache;
class TMVStyle;
struct TMVLineState;

// The resolution and margins of one formatting run: the canvas's device resolution, then the
// document's left and right margins already converted to the device.
struct TMVFormatScale {
  TMVDeviceResolution Resolution;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
};

// Control flag bits of the owning control that formatting and painting read (GetControlFlags).
inline constexpr uint16_t mvflBuildJumps = 1;          // build hyperlink rectangles
inline constexpr uint16_t mvflTrim = 2;                // drop the space at a line break
inline constexpr uint16_t mvflPrintable = 4;           // printable copy; embedded controls stay put
inline constexpr uint16_t mvflUseExternalLeading = 8;  // the font's external leading counts
inline constexpr uint16_t mvflMouseXYAlwaysValid = 16; // mouse points are not clamped
inline constexpr uint16_t mvflItemsCreateDrawItems = 32;  // printing: items make their draw items
inline constexpr uint16_t mvflPrinting = 64;           // measuring for a printer
inline constexpr uint16_t mvflStyleResolution = 1024;  // handed to the text-style selection

// State bits of a formatted document (the container's set; mvstClearing and the bits above it
// belong to the container, whose mvstLastParaAborted says the last line is no paragraph end).
inline constexpr uint32_t mvstFormatting = 1u << 0;
inline constexpr uint32_t mvstHover = 1u << 1;
inline constexpr uint32_t mvstSelecting = 1u << 2;
inline constexpr uint32_t mvstDragging = 1u << 3;
inline constexpr uint32_t mvstAllSelected = 1u << 4;
inline constexpr uint32_t mvstDeselecting = 1u << 5;
inline constexpr uint32_t mvstNoDeselect = 1u << 6;
inline constexpr uint32_t mvstPlacingControls = 1u << 7;
inline constexpr uint32_t mvstFirstParaContinuesList = 1u << 8;
// Of partial reformatting (PartialReformat.cpp): a reformat of a range runs (set on the
// absolute root), the background's palette copy is being updated, the soft page breaks stay.
inline constexpr uint32_t mvstPartialReformatting = 1u << 24;
inline constexpr uint32_t mvstUpdatingBackgroundPalette = 1u << 25;
inline constexpr uint32_t mvstKeepSoftPageBreaks = 1u << 31;
// What a view's repaint callback reports (TCustomMVFormattedData::OnRepaint).
enum TMVRepaintKind { mvrkInvalidate, mvrkUpdate, mvrkInvalidateRect };

class TCustomMultiPagePtblMVData;
class TMVFootnoteRefList;

// One item, or one piece of a text item, on one screen line.
class TMVDrawLineInfo {
public:
  TMVDrawLineInfo() = default;
  TMVDrawLineInfo(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t ItemNo, uint8_t StartsLine);
  virtual ~TMVDrawLineInfo() = default;

  virtual void SetPosition(int32_t Left, int32_t Top, int32_t ItemNo, uint8_t StartsLine);
  virtual void SetSize(int32_t Width, int32_t Height);
  // Splitting over printed pages; a plain draw item is never split (false). Multi-page draw
  // items (MultiPageDrawItem.h) override these; all heights are device pixels.
  // Whether the item can be split; its part list then holds one part, the whole item.
  virtual bool InitSplit(const TMVDeviceResolution& Resolution);
  // Whether the item may begin in HeightLeft: a first part of its minimal height fits (and the
  // rest is not less than that), or the whole item does.
  virtual bool CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                                 bool PageHasFootnotes, bool FirstOnPage);
  // Cuts the last part at Available and appends the rest as a new part: true when the item
  // goes on to another page. Footnotes of what is placed join Footnotes (PageHeight shrinks
  // by them when FootnotesReduceHeight).
  virtual bool FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                              int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes, bool FirstOnPage);

  bool StartsScreenLine() const { return StartsLine != 0; }

  int32_t JustifyExtra = 0;  // added in front of the text by justification
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;         // text: the extent of the shown characters plus JustifyExtra
  int32_t Height = 0;
  int32_t ItemNo = 0;
  int32_t FirstChar = 0;     // text: 1-based first shown character (1 for an empty item); else 0
  int32_t CharCount = 0;     // text: characters shown; else 0
  int32_t LineGap = 0;       // line-spacing space below the screen line, same on the whole line
  uint8_t StartsLine = 0;    // 255 on the first draw item of a screen line
};

// The draw items of a document, with a range of reusable slots for partial reformatting: a
// reformat frees the old draw items of a range but keeps their slots (MarkForReuse), inserts
// the new ones into those slots first, and finally removes the slots not refilled
// (RemoveFreeSlots), so the tail of the list moves at most once. The list owns its draw items.
//
// Edits in a long document stay cheap however far the document goes on after them:
// - The entries lie in a vector with a gap of empty entries, which stays where the last insert
//   or removal was; inserting or removing there moves nothing, elsewhere the entries between
//   the two places move once. The gap grows by a part of the list when it is used up.
// - ShiftTail moves the tops and renumbers the items of all draw items from an index on without
//   touching them: the shift is noted for blocks of entries, and a draw item takes the shifts
//   of its block when the list hands it out (GetItem, operator[], Last). Every reader sees the
//   true Top and ItemNo that way; a pointer kept from before a shift is read again through the
//   list.
class TMVDrawLines {
public:
  TMVDrawLines() = default;
  TMVDrawLines(const TMVDrawLines&) = delete;
  TMVDrawLines& operator=(const TMVDrawLines&) = delete;

  int32_t Count() const { return FStore ? int32_t(FStore->Items.size() - FStore->GapLength) : 0; }
  bool Empty() const { return Count() == 0; }
  // Borrowed; null in a slot freed for reuse. Index must be in 0..Count-1.
  TMVDrawLineInfo* GetItem(int32_t Index) const {
    const size_t Slot = SlotOf(Index);
    if (FStore->Shifted && !(FStore->SlotShifts[Slot] == FStore->BlockShifts[Slot >> BlockBits]))
      Sync(Slot);
    return FStore->Items[Slot].get();
  }
  TMVDrawLineInfo* operator[](int32_t Index) const { return GetItem(Index); }
  TMVDrawLineInfo* Last() const { return GetItem(Count() - 1); }
  // Replaces (and frees) the draw item at Index.
  void SetItem(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem);
  void Add(std::unique_ptr<TMVDrawLineInfo> DrawItem);
  // With reusable slots, DrawItem goes into the slot at Index (which must be FreeSlotStart);
  // otherwise a normal insert.
  void Insert(int32_t Index, std::unique_ptr<TMVDrawLineInfo> DrawItem);
  // Frees the draw item; with reusable slots its slot joins the range instead of being removed.
  void Delete(int32_t Index);
  // Frees First..Last and keeps their slots as the reusable range.
  void MarkForReuse(int32_t First, int32_t Last);
  // Removes the slots left over from MarkForReuse (the tail moves down once).
  void RemoveFreeSlots();
  // Moves the draw items from From to the end to Index, where the reusable range (if any)
  // starts: they fill its slots, slots left over go, and the entries between the range and From
  // move once at most, however many draw items there are.
  void MoveAppendedToFreeSlots(int32_t From, int32_t Index);
  // The draw items from From to the end move down by DTop and show the item DItemNo further
  // on; the cost does not grow with the number of draw items touched.
  void ShiftTail(int32_t From, int32_t DTop, int32_t DItemNo);
  // Frees every draw item and empties the list.
  void Clear();
  void Reserve(int32_t Capacity);
  int32_t Capacity() const { return FStore ? int32_t(FStore->Items.capacity()) : 0; }

  // The CharCount characters from FirstChar of the draw item's text (2 bytes a character for
  // UTF-16 items). Empty for a non-text draw item.
  std::string GetDrawItemText(int32_t DrawNo, const TCustomMVData& Data) const;
  // At most Count characters from the Start-th (1-based, inside the draw item), never past the
  // draw item's end; empty when Start lies past it.
  std::string GetDrawItemSubText(int32_t DrawNo, const TCustomMVData& Data, int32_t Count, int32_t Start) const;

  int32_t FreeSlotStart = -1;
  int32_t FreeSlotCount = 0;
  // How often entries after an insert or removal were moved (the gap taken to another place or
  // grown): what a partial reformat costs beyond its range.
  int64_t TailMoves = 0;

private:
  // Shifts still to be applied, counted up since the list was last brought up to date; the
  // differences are taken modulo 2^32, so the counts may wrap.
  struct TShift {
    uint32_t Top = 0;
    uint32_t ItemNo = 0;
    bool operator==(const TShift&) const = default;
  };
  static constexpr size_t BlockBits = 7;  // 128 entries a block

  // The entries and their shifts; made with the first entry, so that a document never laid
  // out (a table cell, a note) carries only the pointer.
  struct TStore {
    std::vector<std::unique_ptr<TMVDrawLineInfo>> Items;  // the entries around the gap
    size_t GapStart = 0;                                  // first empty entry of the gap
    size_t GapLength = 0;
    std::vector<TShift> SlotShifts;   // per entry: its block's shift when it last took it
    std::vector<TShift> BlockShifts;  // per block of entries: the shifts so far
    bool Shifted = false;             // a shift may be pending somewhere
  };

  size_t SlotOf(int32_t Index) const {
    return size_t(Index) < FStore->GapStart ? size_t(Index) : size_t(Index) + FStore->GapLength;
  }
  TStore& Store();
  // The draw item in Slot takes the shifts its block got since it last took them.
  void Sync(size_t Slot) const;
  // Every draw item brought up to date; no shift is pending afterwards.
  void SyncAll();
  void Put(size_t Slot, std::unique_ptr<TMVDrawLineInfo> DrawItem);
  std::unique_ptr<TMVDrawLineInfo> Take(size_t Slot);
  // Appends an empty entry at the physical end.
  void PushSlot();
  void Append(std::unique_ptr<TMVDrawLineInfo> DrawItem);
  void RemoveLast();
  // The gap starts at Index afterwards (the entries between move), and is at least Length long.
  void MoveGap(size_t Index);
  void EnsureGap(size_t Length);
  // Removes the Count entries from Index, which are empty.
  void EraseEmpty(size_t Index, size_t Count);
  // Drops the entries from NewCount to the end, which are empty.
  void TruncateEmpty(size_t NewCount);

  std::unique_ptr<TStore> FStore;
};

// State of a mouse selection in progress (offsets inside draw items).
class TMVSelectingInfo {
public:
  // Copies the anchor into the focus; Mode 3 (paragraphs) puts both into mode 3, any other Mode
  // becomes the anchor's with the focus in mode 0.
  void InitFocus(uint8_t Mode);
  bool IsInAnchorWord(int32_t DrawNo, int32_t Offs) const;
  bool IsAfterAnchorWord(int32_t DrawNo, int32_t Offs) const;
  bool IsBeforeAnchorWord(int32_t DrawNo, int32_t Offs) const;
  bool IsFocusWord(int32_t DrawNo, int32_t WordStart, int32_t WordEnd) const;
  bool FocusCrossedAnchor(int32_t DrawNo, int32_t Offs) const;

  int32_t AnchorOffs = 0;
  int32_t FocusOffs = 0;
  int32_t AnchorWordStart = 0;
  int32_t AnchorWordEnd = 0;
  int32_t FocusWordStart = 0;
  int32_t FocusWordEnd = 0;
  int32_t AnchorDrawNo = 0;
  int32_t FocusDrawNo = 0;
  uint8_t AnchorMode = 0;  // 0 inside a word, 3 paragraphs
  uint8_t FocusMode = 0;
};

// The rectangle of one draw item of a hyperlink, in root-document coordinates after
// UpdateJumpRects.
struct TMVJumpInfo {
  TCustomMVFormattedData* MVData = nullptr;  // the document holding the draw item; borrowed
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Id = 0;
  int32_t DrawItemNo = 0;
  TCursor Cursor = 0;
};

// A page start found by pagination: the item, the offset in it and the position inside its
// first part on the page (-1 when none).
struct TMVSoftPageBreakInfo {
  int32_t ItemNo = 0;
  int32_t ItemOffs = 0;
  int32_t ExtraData = -1;
};
using TMVSoftPageBreakList = TMVList<TMVSoftPageBreakInfo>;

// A document's hyperlink rectangles. The list is made with the first of them: the many
// documents that have none (a table's cells) carry a pointer only.
class TMVJumpList {
public:
  int32_t Count() const { return FList != nullptr ? FList->Count() : 0; }
  // Borrowed; valid while listed. EListError for a bad index.
  TMVJumpInfo* Items(int32_t Index) const { return Listed().Items(Index); }
  TMVJumpInfo* operator[](int32_t Index) const { return Items(Index); }
  int32_t Add(std::unique_ptr<TMVJumpInfo> Jump);
  // Frees every rectangle; the list itself stays for the next formatting.
  void Clear() {
    if (FList != nullptr) FList->Clear();
  }

private:
  const TMVList<TMVJumpInfo>& Listed() const;
  std::unique_ptr<TMVList<TMVJumpInfo>> FList;
};

// --- Selection, mouse and hyperlinks (Selection.cpp, MouseHandling.cpp) ---
// State bits of a mouse selection and a drag (mvstSelecting marks the selection in progress):
// by lines (the press was in the left margin), a word just selected by a double click, the
// cell editor released, a drag requested and not started, a drag running whose source goes
// after a move, and one where nothing has been dropped yet.
inline constexpr uint32_t mvstLineSelecting = 1u << 9;
inline constexpr uint32_t mvstWordDblClicked = 1u << 17;
inline constexpr uint32_t mvstInplaceReleased = 1u << 18;
inline constexpr uint32_t mvstDragRequested = 1u << 26;
inline constexpr uint32_t mvstDragMoveSource = 1u << 27;
inline constexpr uint32_t mvstDragNothingDropped = 1u << 28;
// Control flag bits: an editor's document; a read-only editor lets its content be dragged out
// and takes drops.
inline constexpr uint16_t mvflEditor = 128;
inline constexpr uint16_t mvflDropIntoReadOnly = 0x200;

// The platform's shift state of a mouse event.
using TMVShiftState = uint16_t;
inline constexpr TMVShiftState ssShift = 1;
inline constexpr TMVShiftState ssAlt = 2;
inline constexpr TMVShiftState ssCtrl = 4;
inline constexpr TMVShiftState ssLeft = 8;
inline constexpr TMVShiftState ssRight = 16;
inline constexpr TMVShiftState ssMiddle = 32;
inline constexpr TMVShiftState ssDouble = 64;
inline constexpr int32_t mbLeft = 0;
inline constexpr int32_t mbRight = 1;
inline constexpr int32_t mbMiddle = 2;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;

// Draws (or, drawn again, erases) an item's XOR overlay on Data at (X, Y); Flags is 0.
using TMVXorDrawingProc = void (*)(TCustomMVItemInfo& Owner, TCustomMVFormattedData& Data, uint8_t Flags,
                                   int32_t X, int32_t Y);

// The caret shown where something dragged over an editor would be dropped: its x, top and
// height in the coordinates of its document, the item position there and that document
// (borrowed).
struct TMVDragDropCaretInfo {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Height = 0;
  int32_t ItemNo = -1;
  int32_t Offs = 0;
  TCustomMVFormattedData* MVData = nullptr;
  int32_t UseCount = 0;  // the editors using it (a table-cell editor uses its root's)
};

// When OnCheckpointVisible fires: never, for the checkpoint that opens the shown section, or for
// the first checkpoint inside the view.
enum TMVCPEventKind { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// What a document keeps for the user's handling of it: the root's events, the mouse's hover,
// press and capture, the chosen and current items, the drag, the XOR overlay and the selection
// being made. A table carries a document in each of its cells and the user works in few of
// them, so a document makes this part on first need (TCustomMVFormattedData::Interaction).
struct TMVInteraction {
  TMVInteraction();
  ~TMVInteraction();
  TMVInteraction(const TMVInteraction&) = delete;
  TMVInteraction& operator=(const TMVInteraction&) = delete;

  // The repaint callback of a root document: the view of this document or of a document nested
  // in it (a cell editor) was invalidated whole (mvrkInvalidate; Rect is its client rectangle),
  // had its invalid part painted at once (mvrkUpdate; the same), or had Rect invalidated
  // (mvrkInvalidateRect). Only the absolute root's is called; a view copying another's events
  // (AssignEvents) takes it too.
  TMVEvent<void(TCustomControl& Control, TMVRepaintKind Kind, const TRect& Rect)> OnRepaint;
  // The absolute root's events (fired only when assigned). Hyperlink ids reach them with
  // FirstJumpNo added.
  TMVEvent<void(TCustomMVFormattedData& Sender, int32_t Id)> OnJump;
  TMVEvent<void(TCustomMVFormattedData& Sender)> OnSelect;
  TMVEvent<void(TCustomMVFormattedData&Sender, int32_t Button, TMVShiftState Shift, int32_t ItemNo,
                int32_t X, int32_t Y)>
      OnMVMouseDown, OnMVMouseUp;
  TMVEvent<void(TCustomMVFormattedData& Sender, const std::string& Word, int32_t StyleNo)>
      OnMVDblClick;
  // The word under a right click, with the point in screen coordinates.
  TMVEvent<void(TCustomMVFormattedData& Sender, const std::string& Word, int32_t StyleNo, int32_t X,
                int32_t Y)>
      OnMVRightClick;
  TMVEvent<void(TCustomMVFormattedData& Sender, TMVCPInfo* Checkpoint)> OnCheckpointVisible;
  TMVCPEventKind CPEventKind = cpeNone;
  // The XOR overlay's callback and owner, where it was last drawn and whether it shows.
  TMVXorDrawingProc XorDrawingCallback = nullptr;
  TCustomMVItemInfo* XorDrawingOwner = nullptr;
  int32_t XorDrawingX = 0;
  int32_t XorDrawingY = 0;
  uint8_t XorDrawingShown = 0;
  // The platform's drag loop the drags of this document run through (borrowed; none: the
  // selection is not dragged), and the data of the drag running from it (null between drags).
  TDragDropService* DragDropService = nullptr;
  std::unique_ptr<TFormatDragData> DropSource;
  TMVCPInfo* LastVisibleCheckpoint = nullptr;
  TCustomMVItemInfo* CapturedItem = nullptr;
  std::unique_ptr<TMVSelectingInfo> SelectingInfo;
  TCustomMVFormattedData* HoverMVData = nullptr;
  TCustomMVItemInfo* ChosenItem = nullptr;
  TCustomMVItemInfo* CurrentItem = nullptr;
  int32_t HoverJumpId = -1;
  int32_t HoverDrawNo = -1;
  int32_t PressedJumpId = -1;
  int32_t PressedDrawNo = -1;
};

// The document container with a layout. Abstract: margins, client size, scrolling, canvas and
// background belong to the owning control and are asked through the virtual operations below;
// the viewer's data, table cells and printable data answer them their own way.
class TCustomMVFormattedData : public TCustomMVData {
public:
  TCustomMVFormattedData();
  ~TCustomMVFormattedData() override;
  std::string ClassName() const override { return "TCustomMVFormattedData"; }

  // The user's handling of the document (events, hover, press, capture, drag, the XOR overlay,
  // the selection being made), made on first need; HasInteraction tells whether it was, so that
  // what only reads or clears it need not make it. An absent part reads as a new one.
  TMVInteraction& Interaction() {
    if (FInteraction == nullptr)
      FInteraction = std::make_unique<TMVInteraction>();
    return *FInteraction;
  }
  const TMVInteraction& Interaction() const { return InteractionOrNone(); }
  // Reads without making the part: a document without one reads as a new part.
  const TMVInteraction& InteractionOrNone() const;
  bool HasInteraction() const { return FInteraction != nullptr; }

  // --- The owning control ---
  virtual TMVSoftPageBreakList* GetSoftPageBreaks() { return SoftPageBreaks.get(); }
  virtual void AssignChosenMVData(TCustomMVFormattedData* Data, TCustomMVItemInfo* Item);
  virtual void GetDeviceScale(TCanvas& Canvas, TMVDeviceResolution& Resolution);
  virtual bool GetInheritedListLevel(int32_t& ListNo, int32_t& Level);
  virtual int32_t GetVertOffset() { return 0; }
  virtual void ResetFormatting();
  virtual void GetOrigin(int32_t& X, int32_t& Y);
  virtual int32_t GetAreaWidth() = 0;
  virtual int32_t GetAreaHeight() = 0;
  virtual int32_t GetLeftMargin() = 0;
  virtual int32_t GetRightMargin() = 0;
  virtual int32_t GetTopMargin() = 0;
  virtual int32_t GetBottomMargin() = 0;
  virtual int32_t GetMinTextWidth() = 0;
  virtual int32_t GetMaxTextWidth() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SetDocumentAreaSize(int32_t Width, int32_t Height, bool Redraw) = 0;
  virtual void AdjustVSmallStep() = 0;
  virtual int32_t GetHScrollPos() { return 0; }
  virtual int32_t GetVScrollPos() { return 0; }
  virtual void ScrollTo(int32_t Y, bool Redraw) = 0;
  virtual void HScrollTo(int32_t X) = 0;
  virtual int32_t GetVSmallStep() = 0;
  virtual TMVBackground* GetBackground() = 0;
  // The canvas text is measured on (the root document's); null without one.
  virtual TCanvas* GetFormatCanvas();
  // The XOR overlay of table resizing (MouseHandling.cpp): the stored callback draws it at
  // XorDrawingX, XorDrawingY; drawing it twice erases it.
  virtual void ToggleXorDrawing();
  // The style sheet as the layout uses it (GetMVStyle seen as the full TMVStyle); null without
  // one.
  TMVStyle* GetStyle() const;

  // --- Layout state ---
  // Drops the layout: frees every draw item and hyperlink record, clears hover, selecting and
  // dragging, and sets DocumentHeight to the top plus the bottom margin.
  // Clear also drops the soft page breaks and the selection before the container clears.
  void Clear() override;
  // Drops the selection (nothing while mvstNoDeselect is set); NewChosen stays chosen.
  virtual void Deselect(TCustomMVItemInfo* NewChosen, bool Notify);
  void SelectAllDrawItems();
  int32_t GetDrawItemStartOffs(int32_t DrawNo) const;
  int32_t GetDrawItemEndOffs(int32_t DrawNo) const;
  void JoinItemWithNext(int32_t ItemNo);
  void MergeAdjacentTextItems();
  // The mouse is over item ItemNo of Document (-1: over no item), whose own hint is Text:
  // forwarded to the absolute root document.
  virtual void ShowItemHint(TCustomMVFormattedData& Document, int32_t ItemNo, const std::string& Text);
  // Selection hooks of the mouse selection and the editor; nothing here. The selection changed;
  // with CaretMayMove (a selection made with the mouse) an editor puts its caret at the moving end.
  virtual void DoSelectionChanged(bool CaretMayMove = false) {}
  virtual void DoCurrentSelectionChanged() {}
  virtual void DoCaretMoved() {}
  virtual void DoDropSelection() {}
  virtual void ReleaseChosenMVData() {}

  // --- Formatting (FormatDocument.cpp) ---
  // The entry point: lays the items out for the control's width. See FormatDocument.cpp.
  virtual void FormatDocument(bool KeepPosition, bool FullFormat, bool ReformatFlagA, bool ReformatFlagB,
                              bool OnlyTail, TCanvas* Canvas, int32_t Depth, bool NoScroll);
  // FormatDocument(false, true, FlagA, false, false, GetFormatCanvas, 0, false).
  void Format(bool FlagA);
  virtual void BeforeFormat(TCanvas& /*Canvas*/) {}
  virtual void NotifyItemsFormatted(int32_t /*First*/, int32_t /*Last*/, bool /*Partial*/) {}
  virtual void NotifyFormatted() {}
  // The font information cache of a run, asked of the absolute root; freed by
  // DestroyFontInfoCache only by the document it was made for.
  virtual void CreateFontInfoCache(TCanvas& Canvas);
  virtual TMVFontInfoCache* GetFontInfoCache(TCanvas& Canvas, TCustomMVFormattedData* Requester);
  virtual void DestroyFontInfoCache(TMVFontInfoCache*& Cache);
  // Minimal widths (device units when a scale is given).
  int32_t CalculateMinDocWidth(int32_t FromItemNo, const TMVFormatScale* Scale, TCanvas& Canvas);
  int32_t CalcMinParasWidthEx(int32_t First, int32_t Last, TCanvas& Canvas, const TMVFormatScale* Scale,
                              int32_t& ParaFirstItemNo);
  int32_t CalculateMinParasWidth(int32_t First, int32_t Last);
  int32_t CalcMinLineWidth(int32_t ItemNo, int32_t& ParaFirstItemNo, TCanvas& Canvas, const TMVFormatScale* Scale);
  int32_t CalcMinWordsWidth(int32_t First, int32_t Last, TCanvas& Canvas, const TMVFormatScale* Scale,
                            int32_t& ParaFirstItemNo);
  int32_t GetItemMinWidth(int32_t ItemNo, const TMVFormatScale* Scale, TCanvas& Canvas);
  int32_t GetLineIndentWidth(int32_t ItemNo, int32_t& ParaFirstItemNo, TCanvas& Canvas, const TMVFormatScale* Scale);
  int32_t CalculateMinParaWidth(int32_t ItemNo);
  int32_t GetMinParaWidth(int32_t ItemNo);
  int32_t CalculateMinItemsWidth(int32_t First, int32_t Last);
  // Moves the embedded controls to their draw positions: all, or those of draw items
  // FirstDrawNo..LastDrawNo.
  void AdjustControlPlacement();
  void AdjustControlPlacement(int32_t FirstDrawNo, int32_t LastDrawNo);
  // Whether draw items of items placed at them (embedded controls, tables) may exist: false
  // only after a walk over all draw items found none and every range laid out since had none.
  bool MayHavePlacedItems() const { return FMayHavePlacedItems; }
  // Moves every hyperlink rectangle to its draw item, in root-document coordinates.
  void UpdateJumpRects();

  // --- Line breaking and line completion (LineBreaking.cpp, LineCompletion.cpp) ---
  void FormatItemPiece(const std::string& DisplayText, const std::string& Text, TMVLineState& State,
                       const TMVFormatScale& Scale, TCanvas& Canvas, int32_t ItemNo, int32_t Count, int32_t Start);
  void FormatJustifiedTextItem(int32_t ItemNo, TCanvas& Canvas, TMVLineState& State, const TMVFormatScale& Scale);
  // Ends the current line before item ItemNo and prepares the next one (Wrapping: the line ends
  // inside a paragraph because the item did not fit).
  void WrapLine(TCustomMVItemInfo& Item, int32_t ItemNo, bool Wrapping, TMVLineState& State,
                const TMVFormatScale& Scale, TCanvas& Canvas);
  // Screen pixels; ParaFirstItemNo caches the paragraph's first item (-1: look it up).
  void GetParaIndents(int32_t ItemNo, bool NewPara, int32_t& WrapIndent, int32_t& RightIndent,
                      int32_t& LineStartIndent, int32_t& ParaFirstItemNo);
  int32_t GetParaMinIndent(int32_t ItemNo, int32_t& ParaFirstItemNo);
  void PlaceRectItem(TCustomMVItemInfo& Item, int32_t ItemNo, TMVDrawLineInfo& DrawItem, TMVLineState& State,
                     const TMVFormatScale& Scale, TCanvas& Canvas);
  void RaiseLineAscent(int32_t Ascent, TMVLineState& State);
  void FinishLine(const TMVFormatScale& Scale, int32_t RightX, TCanvas& Canvas, bool& NoLineYet, int32_t& Extra,
                  bool AbsAlign, bool ParaEnd, int32_t DrawCount);
  int32_t ApplyAbsoluteVAlign(int32_t LastDrawNo);
  void ReorderBiDiLine(int32_t LastDrawNo, const TMVFormatScale& Scale);
  void ShiftRtlFirstLine(int32_t FirstDrawNo, int32_t LastDrawNo, const TMVFormatScale& Scale);
  void GetTextRunDirections(int32_t DrawNo, TMVBiDiMode& FirstDir, TMVBiDiMode& LastDir);
  // The characters a text draw item shows, as UTF-16 (empty for other items).
  std::u16string DrawItemChars(int32_t DrawNo) const;
  // Whether the first letter with a direction in the paragraph of DrawNo is right-to-left.
  bool ParagraphStartsRightToLeft(int32_t DrawNo) const;
  // Whether text draw item DrawNo has no reading direction (neither its style nor its
  // paragraph) and stands in a paragraph that starts right-to-left: it is then drawn with
  // right-to-left reading, as its paragraph is laid out.
  bool ReadsRightToLeftInParagraph(int32_t DrawNo) const;
  // Whether the line of DrawNo is laid out from the right: its paragraph's direction is
  // right-to-left or, without one, its paragraph starts right-to-left.
  bool LineReadsRightToLeft(int32_t DrawNo) const;
  // Whether the characters of text draw item DrawNo are read right to left where they are
  // drawn: by its style's or its paragraph's direction, else as its paragraph starts.
  bool TextReadsRightToLeft(int32_t DrawNo) const;
  // Whether text draw item DrawNo shows anything right to left: it reads right to left or holds
  // a right-to-left letter.
  bool ShowsRightToLeft(int32_t DrawNo) const;
  // Whether the painter draws the characters of text draw item DrawNo in visual order: it has a
  // reading direction or shows something right to left.
  bool DrawsTextInVisualOrder(int32_t DrawNo) const;
  // The caret x of every boundary of text draw item DrawNo (entry k: before its character
  // k + 1), relative to the start of its text, where the painter puts its characters: in
  // visual order, read in the direction TextReadsRightToLeft gives. Canvas holds the draw
  // item's text style; Shown is its text as displayed. False when DrawsTextInVisualOrder says
  // no or the placement disagrees with its width: the caller then measures the plain way.
  bool GetVisualCaretPositions(TCanvas& Canvas, int32_t DrawNo, const std::string& Shown,
                               std::vector<int32_t>& Positions) const;
  void FinishTab(TMVLineState& State);
  void SetDrawItemWidth(int32_t DrawNo, int32_t NewWidth);

  // --- Painting, backgrounds, positions and hit testing (Painting.cpp, DrawItemPositions.cpp) ---
  // Draws the part of the document inside R (client coordinates of the view; the canvas's
  // origin stands for R's top-left corner). AlignToLines starts at a whole line, SkipPartial
  // leaves out draw items reaching below R, ExtraFlag and PrintFlag are handed to the items
  // (PrintFlag also draws items that ask for it through a bitmap). Nothing without a style sheet.
  void PaintTo(TCanvas& Canvas, const TRect& R, bool AlignToLines, bool SkipPartial, bool ExtraFlag, bool PrintFlag);
  // Whether the owning control, or an editor nested in it, has the keyboard focus; false here.
  virtual bool IsControlFocused() { return false; }
  // Before a draw item's rectangle is invalidated: nested documents refresh their origin.
  virtual void RefreshOriginCoords() {}
  // The viewer's hyperlink-hover event (Id -1: none hovered); nothing here.
  virtual void DoMVMouseMove(int32_t /*Id*/) {}
  virtual void AfterPaint(TCanvas& /*Canvas*/, int32_t /*XShift*/, int32_t /*LastDrawNo*/, int32_t /*FirstDrawNo*/,
                          int32_t /*YShift*/) {}
  // The view's background (GetBackground in the document colour) behind client rectangle R,
  // the canvas covering R; the colour alone without a background object.
  virtual void PaintBackground(TCanvas& Canvas, const TRect& R);
  // The paragraph colour under item ItemNo, or the document colour and (UseBitmap) the view's
  // background under its first draw item (its content with ContentOnly) in Bitmap, which is
  // made when null.
  virtual void GetItemBackground(int32_t ItemNo, const TRect& R, bool ContentOnly, TColor& Color,
                                 std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap);
  // The owning control's repainting; nothing without one (the viewer's data answers them).
  virtual void Invalidate();
  virtual void Refresh();
  virtual void UpdateView();
  virtual void InvalidateRect(const TRect& R);
  // The absolute root's OnRepaint, when it is a formatted document and has one; else none.
  const std::function<void(TCustomControl& Control, TMVRepaintKind Kind, const TRect& Rect)>* RootRepaint() const;
  void InvalidateDrawItem(int32_t DrawNo, int32_t Inflate);
  // Every rectangle of hyperlink JumpId grown by 5 pixels (the whole control with FullRedraw).
  void RepaintJump(int32_t JumpId);
  // With hyperlinks built: the hover cleared and the hovered hyperlink repainted.
  void RefreshHover();
  // Un-hovers HoverMVData and this document, and tells the viewer (DoMVMouseMove(-1)).
  void ClearHover();
  // Item positions (text 1..length + 1, other items 0 and 1) and draw-item positions; -1 for
  // a draw item or item that does not exist. Between two pieces of a text item the end of the
  // earlier piece is chosen.
  void DrawItemPosToItemPos(int32_t DrawNo, int32_t DrawOffs, int32_t& ItemNo, int32_t& ItemOffs) const;
  void ItemPosToDrawItemPos(int32_t ItemNo, int32_t ItemOffs, int32_t& DrawNo, int32_t& DrawOffs) const;
  // The first draw item of item ItemNo (what the item remembers, checked and found again when
  // lines came or went before it since); for an item that is not laid out, what it remembers.
  void GetItemFirstDrawItem(int32_t ItemNo, int32_t& DrawNo) const;
  // The same for an item of this document known by itself (-1 for none).
  int32_t FirstDrawItemOf(const TCustomMVItemInfo& Item) const;
  int32_t FindItemFirstDrawItem(int32_t ItemNo) const;
  void GetItemEndDrawPos(int32_t ItemNo, int32_t& DrawNo, int32_t& DrawOffs) const;
  void SetSelectionBounds(int32_t StartItemNo, int32_t EndItemNo, int32_t StartItemOffs, int32_t EndItemOffs);
  void GetSelectionBounds(int32_t& StartItemNo, int32_t& EndItemNo, int32_t& StartItemOffs, int32_t& EndItemOffs,
                          bool Normalize) const;
  virtual void GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffs, int32_t& EndOffs,
                                      bool Normalize) const;
  void GetLineDrawItemRange(int32_t DrawNo, int32_t& First, int32_t& Last) const;
  // 0 without draw items or when the first is at or below Y. Mode 1: two lines of margin above
  // Y (the last draw item of the line above the one holding Y); mode 3: the last draw item when
  // every top lies above Y; otherwise the first draw item whose top is at or below Y.
  int32_t FindDrawItemByY(int32_t Y, int32_t Mode) const;
  int32_t GetFirstVisibleDrawNo(int32_t Y) const;
  virtual int32_t GetFirstVisibleItemNo();
  virtual int32_t GetLastVisibleItemNo();
  // The draw item whose rectangle holds the point (right and bottom edges excluded), or -1.
  int32_t FindDrawItemAt(int32_t X, int32_t Y) const;
  // The caret position for a document point: the nearest character boundary of the line's
  // draw item under or left of X (Exact: only one that holds the point; DrawNo and Offs -1
  // when none). A list marker leads to the start of the draw item after it.
  void FindDrawItemAtPos(int32_t X, int32_t Y, int32_t& DrawNo, int32_t& Offs, bool Exact);
  void UpdateHoverDrawItem(int32_t X, int32_t Y, int32_t XShift, int32_t YShift);

  // --- Partial reformatting and soft page breaks (PartialReformat.cpp) ---
  // The draw items of whole paragraphs around FirstDrawNo..LastDrawNo: NewFirst the first draw
  // item of the paragraph before FirstDrawNo's (of that one when it is the first), NewLast the
  // last of the paragraph after LastDrawNo's (of that one when it is the last). Asked before an
  // edit, while the draw items still match the items.
  void ExpandToNeighbourParas(int32_t FirstDrawNo, int32_t LastDrawNo, int32_t& NewFirst, int32_t& NewLast) const;
  // Widens FirstDrawNo..LastDrawNo to whole line groups (from a line start to the next item
  // that starts a line) and re-lays them with ReformatDrawRange.
  void ReformatParasOfRange(int32_t FirstDrawNo, int32_t LastDrawNo, int32_t ItemCountDelta, bool UpdateNow);
  // Re-lays the items shown by draw items FirstDrawNo..LastDrawNo after an edit that inserted
  // (ItemCountDelta > 0) or deleted items among them; the draw items after the range keep their
  // old item numbers until here. The new draw items fill the old ones' slots, the rest of the
  // document moves by the change in height, DocumentHeight and the scroller follow, and the
  // changed part of the view is invalidated (repainted at once with UpdateNow).
  void ReformatDrawRange(int32_t FirstDrawNo, int32_t LastDrawNo, int32_t ItemCountDelta, bool ReformatFlag,
                         bool UpdateNow);
  // Lays item ItemNo out into State as a run over the whole document does (DisplayText is
  // scratch space kept between calls).
  void LayOutItem(int32_t ItemNo, TMVLineState& State, const TMVFormatScale& Scale, TCanvas& Canvas,
                  std::string& DisplayText);
  void SetFormattingState() { SetState(State() | mvstFormatting); }
  void ClearFormattingState() { SetState(State() & ~mvstFormatting); }
  // Brings the background's palette copy in line with the document's palette mode, with
  // IsUpdatingBackgroundPalette true meanwhile.
  void UpdateBackgroundPalette(TMVBackground& Background);
  bool IsUpdatingBackgroundPalette() const;
  // The selection is dropped before items go.
  void DeleteItems(int32_t Index, int32_t Count) override;
  // Frees the soft page breaks; false, and the list stays, while mvstKeepSoftPageBreaks is set
  // or when there is none.
  bool ClearSoftPageBreaks();
  // The page starts of MainData's print layout of this document (pages 2 on) become the soft
  // page breaks; nothing while they are kept. The view is invalidated when it shows them.
  void RebuildSoftPageBreaks(TCustomMultiPagePtblMVData& MainData);
  // Appends the start of page PageNo of PrintableData (a printed copy sharing this document's
  // items): its first item, the offset in it and, for a page that begins inside a split draw
  // item, how far below that item's top (the first picture row of the part that opens the
  // page, in screen pixels; -1 otherwise).
  void AddSoftPageBreak(TCustomMultiPagePtblMVData& PrintableData, int32_t PageNo);

  // --- Search and clipboard copy (Search.cpp, ClipboardCopy.cpp) ---
  // The nested document (a table cell being edited) and the item that hold the selection; the
  // viewer's data answers them, none here.
  virtual TCustomMVFormattedData* GetSelectionSubData() const { return nullptr; }
  virtual TCustomMVItemInfo* GetSelectionItem() const { return nullptr; }
  // Whether a selection with two different ends exists, asked of the selection's nested
  // document when there is one. DropEmpty: an empty selection is dropped (Deselect, no
  // notification) unless a mouse selection is in progress. AskChosenItem: a chosen item counts
  // as holding a selection of its own.
  bool SelectionExists(bool DropEmpty, bool AskChosenItem);
  // Selects Length characters of item ItemNo from Offs, the moving end at the range's end (at
  // its start when Backward); the chosen item is released, the anchor's draw item scrolled into
  // view, the view invalidated and the selection change notified. The editor does not scroll.
  virtual void SelectItemRange(int32_t ItemNo, int32_t Offs, int32_t Length, bool Backward);
  // Scrolls so that a rectangle in document coordinates comes into view.
  virtual void ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  // The selection as plain text (selection only, text items only, lines of 80): single-byte, or
  // UTF-16 bytes with Unicode. Empty without a selection or when the text writer fails.
  std::string GetSelText(bool Unicode);
  // The picture of a selection that covers exactly one non-text item, else null. Borrowed.
  TGraphic* GetSelectedImage();

  // Finds the next occurrence of Text (bytes, or UTF-16 bytes with UnicodeText) towards the end
  // (Down) or the start, from the selection's moving end (from the first or last item with
  // FromStart), inside text items, tab items and the cells of tables, and selects it. False,
  // with the selection unchanged, when there is none. See Search.cpp.
  bool SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart, bool UnicodeText,
                  const std::string& Text);
  // Where a search starts; the editor answers its caret position.
  virtual void GetSearchStartPos(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs);

  // Puts the selection on the clipboard (mvx::Clipboard) in the formats the mvoAutoCopy...
  // options ask for, after the root's OnCopy; a cell being edited copies its own selection.
  // Answers whether copying is enabled at all. The clipboard is left closed in every case;
  // EMarrowViewError "No memory" when a format's block cannot be had (the formats placed before
  // it stay), EClipboardException "Cannot open clipboard" while another program holds it
  // (nothing is copied). See ClipboardCopy.cpp.
  bool CopyToClipboard(TColor Color, const TMVBackground* Background);
  void CopyMVF(TColor Color, const TMVBackground* Background);
  void CopyText();
  void CopyUnicodeText();
  void CopyImage();
  void CopyRTF(TColor Color, const TMVBackground* Background);
  // The control's OnCopy, kept by the root document: runs with the clipboard open and may place
  // formats of its own.
  TMVEvent<void(TCustomMVFormattedData& Sender)> OnCopy;

  // --- Selection, mouse and hyperlinks (Selection.cpp, MouseHandling.cpp) ---
  // SelectionExists, SelectItemRange, ShowRectangle, GetSelText and GetSelectedImage above are
  // Selection.cpp's too. Queries that forward ask GetSelectionSubData first, so the innermost
  // edited cell answers. Item positions: (item, offset in the item); draw positions: (draw item,
  // offset in the draw item).
  // The anchor of the selection (an empty one is dropped first); the editor answers its caret
  // when nothing is selected, so that Shift+click extends from it.
  virtual void GetSelStartDrawPos(int32_t& DrawNo, int32_t& Offs);
  void GetSelectionItemBounds(int32_t& StartItemNo, int32_t& StartItemOffs, int32_t& EndItemNo,
                              int32_t& EndItemOffs, bool Normalize) const;
  // The editor answers its caret for both ends when nothing is selected.
  virtual void GetSelectionOrCaretBounds(int32_t& StartItemNo, int32_t& StartItemOffs, int32_t& EndItemNo,
                                         int32_t& EndItemOffs, bool Normalize) const;
  // The caret-move hook, then DoSetSelectionItemBounds: the chosen item and the inplace editor
  // go, an end on a list marker moves to the start of the item after it, the ends become draw
  // positions clamped into their draw items, and the change is notified (DoSelect too). The
  // editor's data then shows its caret at the selection's moving end.
  virtual void SetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo,
                                      int32_t EndItemOffs);
  void DoSetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo, int32_t EndItemOffs);
  void ClampSelectionOffsets();
  bool IsSelectionForward() const;
  // Whether an item position lies in the selection (its ends count with Inclusive). A nested
  // document whose holding item is selected whole in its parent counts as selected.
  bool IsPosInSelection(int32_t ItemNo, int32_t Offs, bool Inclusive);
  bool IsDrawPosInSelection(int32_t DrawNo, int32_t Offs, bool Inclusive);
  bool IsMultiParaSelection() const;
  // Widens the selection to whole paragraphs (only when it spans more than one with
  // OnlyIfMultiPara); the anchor stays the anchor. False, and nothing changes, without a
  // non-empty selection.
  bool ExpandSelectionToParas(bool OnlyIfMultiPara);
  // Widens the selection to whole screen lines; Collapse first brings the moving end to the
  // anchor's draw item (the anchor then counts as the start).
  void ExpandSelectionToLines(bool Collapse);
  // Client coordinates of the owning control: the selected draw items' union clipped to the
  // client area, or the client area without a selection.
  void GetSelectionRect(TRect& R);
  // GetSelectionRect in screen coordinates (the owning control's ClientToScreen).
  void GetSelectionScreenRect(TRect& R);
  // The word under client point (X, Y), found in the innermost document there (Data): its
  // item, the word's first position (Offs) and the item's resolved StyleNo. An empty word at a
  // delimiter; a non-text item gives its text. False when no draw item is under the point.
  bool GetWordAt(std::string& Word, int32_t X, int32_t Y, int32_t& StyleNo, int32_t& ItemNo, int32_t& Offs,
                 TCustomMVFormattedData*& Data);
  void SelectWordAt(int32_t X, int32_t Y);
  // The item position at document point (X, Y) in the innermost nested document there (Data
  // null and ItemNo -1 when nothing is there); AcceptsDrop: the item holds nested documents.
  void FindItemAtPosDeep(int32_t X, int32_t Y, TCustomMVFormattedData*& Data, int32_t& ItemNo, int32_t& Offs,
                         bool Exact, bool& AcceptsDrop);
  // Selects the control item holding Control whole, searched in order here and in the nested
  // documents of the items; false when none holds it.
  bool SelectControl(const void* Control);
  bool IsInWord(int32_t DrawNo, int32_t Offs) const;
  // WordStart: the offset before the word's first character, WordEnd the one after its last.
  void GetWordBounds(int32_t DrawNo, int32_t Offs, int32_t& WordStart, int32_t& WordEnd) const;
  bool GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const;
  bool GetItemClientCoords(int32_t ItemNo, int32_t& Left, int32_t& Top);
  // The viewer's data answers (0, vertical offset).
  virtual void GetClientOrigin(int32_t& X, int32_t& Y);
  bool IsDrawItemParaStart(int32_t DrawNo) const;
  bool IsDrawItemItemStart(int32_t DrawNo) const;
  bool IsDrawItemNewLineStart(int32_t DrawNo) const;
  bool IsDrawItemParaEnd(int32_t DrawNo) const;
  bool IsDrawItemLineStart(int32_t DrawNo) const;
  bool IsWrappedLineEnd(int32_t DrawNo) const;
  bool HasDroppedCharAfter(int32_t DrawNo) const;
  int32_t GetDrawItemStyle(int32_t DrawNo) const;
  // Keyboard focus of focusable items (controls, hyperlinks).
  int32_t FindNextFocusableItem(int32_t FromItemNo, bool Forward, TCustomMVFormattedData*& Data);
  void ClearFocus();
  virtual void SetFocusedItemNo(int32_t ItemNo) { FocusedItemNo = ItemNo; }
  // The chosen item (a table with a selection of its own) drops that selection and is
  // forgotten unless it is Except; a cell editor other than Except's closes.
  virtual void UnassignChosenMVData(TCustomMVItemInfo* Except);
  // After a mouse selection in a nested document: the parent's item opens its cell editor here.
  void ActivateInParent();
  // Hooks of the table-cell editor; the viewer's data implements them.
  virtual void AssignInplaceEditor(void* /*Editor*/) {}
  virtual void UnassignInplaceEditor(TCustomMVFormattedData* Data);
  virtual void DestroyInplaceEditor() {}
  virtual void* GetInplaceEditor() { return nullptr; }
  // Insertion points of the editor.
  bool ParaHasOption(int32_t ParaNo, int32_t Option) const;
  bool IsItemParaReadOnly(int32_t ItemNo) const;
  bool IsItemProtected(int32_t ItemNo, int32_t Option) const;
  // Whether nothing may be inserted after item ItemNo (-1: before the first); beeps unless
  // Silent.
  bool ItemsStickTogether(int32_t ItemNo, bool Silent) const;
  bool CanInsertAt(int32_t ItemNo, int32_t Offs) const;

  // The mouse selection; X and Y in document coordinates. True when the selection changed.
  bool ExtendMouseSelection(int32_t X, int32_t Y);
  bool ExtendLineSelection(int32_t X, int32_t Y);
  // The control's mouse events in client coordinates (Button: 0 left, 1 right, 2 middle).
  virtual void MouseDown(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y);
  virtual int32_t MouseMove(TMVShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y);
  // After a double click at client point (X, Y).
  virtual void DblClick(int32_t X, int32_t Y);
  // The owning control: its cursor, its keyboard focus, a posted request to start dragging.
  virtual void SetCursor(TCursor /*Cursor*/) {}
  // Client to screen coordinates of the owning control; unchanged without one.
  virtual void ClientToScreen(int32_t& /*X*/, int32_t& /*Y*/) {}
  virtual TCursor GetNormalCursor() { return crDefault; }
  virtual void SetControlFocus() {}
  // Whether a click on a focusable item gives it the focus (the view's setting, asked of the
  // root document); false here.
  virtual bool ClickFocusesItems() { return false; }
  // After a mouse selection ends; the editor selects a clicked non-text item here.
  virtual void AfterMouseSelection() {}
  virtual void PostStartDragging() {}
  virtual bool CanStartDrag() { return false; }
  // The absolute root's events (fired only when assigned). Hyperlink ids reach them with
  // FirstJumpNo added.
  void DoJump(int32_t Id) override;
  void DoSelect();
  // The absolute root's mouse events (X, Y in this document's client coordinates); a
  // table-cell editor's document hands them to the root viewer its own way.
  virtual void DoMVMouseDown(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y);
  virtual void DoMVMouseUp(int32_t Button, TMVShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y);
  virtual void DoMVDblClick(const std::string& Word, int32_t StyleNo);
  void DoCheckpointVisible(TMVCPInfo* Checkpoint);
  // The item of hyperlink Id (counting from FirstJumpNo) and its document; -1 and null when
  // there is none.
  int32_t GetJumpItemNo(int32_t Id);
  void GetJumpLocation(int32_t Id, TCustomMVFormattedData*& Data, int32_t& ItemNo);
  // The document y of a checkpoint: DocumentHeight for the end-of-document checkpoint.
  // EMarrowViewError "Parameter can't be NIL" for null, "Marrowlet must be formatted for this
  // operation" when its item has no draw item.
  int32_t GetCheckpointY(const TMVCPInfo* Checkpoint);
  // After a vertical scroll: reports the checkpoint that came into view (OnCheckpointVisible).
  void CheckCheckpointsVisibility();
  // Item (a table) takes every mouse event of the document; Left and Top: its first draw item.
  void SetMouseCapture(TCustomMVItemInfo* Item, int32_t& Left, int32_t& Top);
  void ReleaseMouseCapture(TCustomMVItemInfo* Item);
  // The XOR overlay: assigning erases a shown one first; unassigning (only by the stored
  // callback) erases it too. MoveXorDrawing draws it at (X, Y) and answers 1 when it was drawn;
  // ClearXorDrawing erases it and answers whether it was shown.
  void AssignXorDrawing(TMVXorDrawingProc Callback, TCustomMVItemInfo* Owner);
  void UnassignXorDrawing(TMVXorDrawingProc Callback, TCustomMVItemInfo* Owner);
  bool UsesXorDrawing(TMVXorDrawingProc Callback) const {
    return Callback != nullptr && FInteraction != nullptr &&
           Callback == FInteraction->XorDrawingCallback;
  }
  int32_t MoveXorDrawing(int32_t X, int32_t Y);
  bool ClearXorDrawing();
  // An item being freed loses the mouse capture first.
  void FreeItem(std::unique_ptr<TCustomMVItemInfo> Item, bool Clearing) override;
  // Dragging the selection (on message 1040): the view makes the drop source (InitDragging,
  // with the allowed effects) and runs the platform's drag loop (DoDragDrop, answering the
  // effect: 0 none, 2 move); a drag that dropped nothing counts as a click at the cursor. The
  // effect is answered.
  int32_t StartDragging();
  // Makes DropSource from the selection and allows copying (effect 1); false, with no source,
  // under mvoDisallowDrag or without a selection.
  virtual bool InitDragging(int32_t& Effects);
  // Runs the drag of DropSource through GetDragDropService; 0 without either.
  virtual int32_t DoDragDrop(int32_t Effects);
  // The drag is over: the drop source goes. Moved: a move took the data elsewhere.
  virtual void DoneDragging(bool Moved);
  // The platform's drag loop the drags of this document run through: DragDropService here, an
  // editor's own service first.
  virtual TDragDropService* GetDragDropService() {
    return FInteraction != nullptr ? FInteraction->DragDropService : nullptr;
  }
  // The mouse cursor in client coordinates; false without a control.
  virtual bool GetCursorClientPos(int32_t& /*X*/, int32_t& /*Y*/) { return false; }
  // Runs Write, a writer of this document (RTF, HTML), and answers its result; the editable
  // data of an editor keeps its hyperlinks active while it runs.
  virtual bool RunWriter(const std::function<bool()>& Write) { return Write(); }
  // The drop caret of the editor receiving a drag (asked of the absolute root; none here).
  virtual TMVDragDropCaretInfo* GetDragDropCaretInfo();
  // Client point (X, Y): the caret goes to the item position there, in the innermost document.
  void MoveDragDropCaret(int32_t X, int32_t Y);
  void EraseDragDropCaret();
  void SetDragDropCaretPos(int32_t ItemNo, int32_t Offs);
  // Drawn inverted: drawing it twice erases it. Another document's caret is drawn on its own
  // canvas unless Nested.
  void DrawDragDropCaret(TCanvas& Canvas, bool Nested);

  // --- Layout fields (public: formatting, painting and positions all work on them) ---
  // In the order of their sizes, so that no padding lies between them: a table carries a
  // document in each of its cells.
  std::unique_ptr<TMVSoftPageBreakList> SoftPageBreaks;
  TMVJumpList Jumps;
  TMVDrawLines DrawItems;
  int32_t NextJumpId = 0;
  int32_t LastFormattedItemNo = -1;
  int32_t CaretDrawNo = -1;  // the caret's draw item (the editor's); -1 after ResetFormatting
  int32_t DocumentWidth = -1;
  int32_t DocumentHeight = 0;
  int32_t TextWidth = -1;
  int32_t FocusedItemNo = -1;
  int32_t SelStartDrawNo = -1;
  int32_t SelEndDrawNo = -1;
  int32_t SelStartOffs = 0;
  int32_t SelEndOffs = 0;
  uint8_t InAreaResize = 0;  // set while the scroller learns the document's size

private:
  // FormatDocument's steps (FormatDocument.cpp).
  void LayOutItems(bool OnlyTail, TCanvas& Canvas, const TMVFormatScale& Scale, bool ReformatFlagA,
                   bool ReformatFlagB, TMVFontInfoCache* Cache);
  // Puts text style StyleNo on Canvas for measuring minimal widths: through the font cache of
  // the formatting run when it serves Canvas (it skips a style that is already selected).
  void SelectMeasuringStyle(TCanvas& Canvas, int32_t StyleNo, int32_t ParaNo);
  int32_t CalcMinSectionWidth(int32_t First, int32_t Last, int32_t& ParaFirstItemNo, TCanvas& Canvas,
                              const TMVFormatScale* Scale);

  // Whether the widest unbreakable piece of text item ItemNo is surely not wider than Limit,
  // judged without measuring: its longest run without a space at the font's widest advance.
  bool TextFitsWithoutMeasuring(int32_t ItemNo, int32_t Limit);

  std::unique_ptr<TMVInteraction> FInteraction;
  TMVFontInfoCache* FRunFontCache = nullptr;  // the cache of the formatting run in progress; borrowed
  // While FormatDocument asks for the document's minimal width, a width the document takes in
  // any case: items that cannot be wider need not be measured. -1: measure everything.
  int32_t FMinWidthFloor = -1;
  bool FMayHavePlacedItems = true;  // see MayHavePlacedItems; unknown counts as true
};
