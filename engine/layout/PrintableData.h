// Printable document data: a formatted copy of a document laid out on a printer canvas, cut
// into pages (Pagination.cpp) and drawn page by page. A printable copy shares the item list of
// its source document and keeps only its own draw items, page records and printer metrics.
//
//   TCustomPrintableMVData         everything that can draw pages
//     TCustomMultiPagePtblMVData   a page collection and the page step
//       TCustomMainPtblMVData      the main text: printer metrics and page margins
//       TRectPtblMVData            a document in a fixed rectangle
//         TMVFootnotePtblMVData    one footnote's text
//       TMVEndnotePtblMVData       one endnote's text, paginated after the main text
//
// Coordinates are device pixels of the printer canvas; sizes held in styles are screen pixels
// converted with the data's resolution record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/ListMarkers.h"
#include "platform/graphics/Canvas.h"

class TMVEndnoteItemInfo;
class TMVFootnoteItemInfo;
class TMVFootnotePtblMVData;
class TMVMultiDrawItemInfo;
class TMVPageLayout;
class TStream;
struct TMVLayoutInfo;

// The footnotes whose references lie on one page; the entries are borrowed.
class TMVFootnoteRefList : public std::vector<TMVFootnotePtblMVData*> {
public:
  // The entry of Note, searched from the end; -1 when absent.
  int32_t IndexOfNote(const TMVFootnoteItemInfo* Note) const;
};

// One page: where it starts in the document and how much of it is filled.
struct TMVPageInfo {
  TMVPageInfo() = default;
  TMVPageInfo(const TMVPageInfo& Source) { Assign(Source); }
  TMVPageInfo& operator=(const TMVPageInfo& Source) {
    Assign(Source);
    return *this;
  }
  // The five numbers and a new list holding the same footnotes.
  void Assign(const TMVPageInfo& Source);

  int32_t TopY = 0;         // document y shown at the top of the page's text area
  int32_t FirstDrawNo = 0;  // the page's first draw item
  int32_t FirstPartNo = 0;  // 1-based part of a split item that begins the page; 0: none
  int32_t PartTopY = 0;     // document y at which the items after that part continue
  int32_t UsedHeight = 0;   // from TopY (or PartTopY) to the bottom of the page's last line
  std::unique_ptr<TMVFootnoteRefList> Footnotes;  // null without footnotes
};

class TMVPageCollection {
public:
  int32_t Count() const { return int32_t(FPages.size()); }
  // 0-based; the page numbered N is Items(N - 1).
  TMVPageInfo& Items(int32_t Index) { return *FPages[size_t(Index)]; }
  const TMVPageInfo& Items(int32_t Index) const { return *FPages[size_t(Index)]; }
  TMVPageInfo& Add() {
    FPages.push_back(std::make_unique<TMVPageInfo>());
    return *FPages.back();
  }
  void Clear() { FPages.clear(); }
  // Drops the pages after the first Count.
  void Truncate(int32_t Count) {
    if (Count >= 0 && size_t(Count) < FPages.size())
      FPages.resize(size_t(Count));
  }

private:
  std::vector<std::unique_ptr<TMVPageInfo>> FPages;
};

// The state of a pagination run, kept by the caller between page steps.
struct TMVPaginationState {
  int32_t DrawNo = 0;     // the next draw item to place
  int32_t StartY = 0;     // where this data's text starts below the top of the text area
  int32_t PageTopY = 0;   // document y shown at the top of the current page
  int32_t CurBottom = 0;  // the bottom reached by the last placed draw item
  int32_t PageHeight = 0; // the text area's height for this data, less the page's footnotes
  bool Splitting = false; // the page continues a split item
  bool FootnotesReduceHeight = true;
  std::unique_ptr<TMVFootnoteRefList> FootnoteList;  // of the page being built
};

// Control flags of a printable view (ViewerFlags 0x0166).
inline constexpr uint16_t mvflPrintableView = 0x0166;

class TCustomPrintableMVData : public TMVFixedAreaFormattedData {
public:
  TCustomPrintableMVData(TMVStyle* Style, TCanvas* Canvas);
  ~TCustomPrintableMVData() override;
  std::string ClassName() const override { return "TCustomPrintableMVData"; }

  // The item list is always another document's (ShareItemsFrom); it is never freed here.
  bool SharesItems() const override { return true; }

  // --- Pages ---
  // Document y subtracted from item y when page PageNo is drawn.
  virtual int32_t GetPageTopY(int32_t PageNo) { return 0; }
  virtual int32_t GetPagePartTopY(int32_t PageNo) { return 0; }
  // Where the text area lies on the device.
  virtual int32_t GetPrintAreaTop() { return 0; }
  virtual int32_t GetPrintAreaLeft(int32_t PageNo) { return 0; }
  // EMarrowViewError "Invalid page number is specified for printing" outside the pages (the
  // main data's check); nothing here.
  virtual void CheckPageNo(int32_t PageNo) {}
  virtual bool PageExists(int32_t PageNo) { return true; }
  // The draw items of a page: First, the part of First that begins it (-1: none) and Last.
  virtual void GetPageDrawItems(int32_t PageNo, int32_t& First, int32_t& FirstPart, int32_t& Last);
  // Footnote and endnote texts.
  virtual bool IsInNote() const { return false; }

  // No page background colour is filled (note texts).
  bool Transparent = false;
};

class TCustomMultiPagePtblMVData : public TCustomPrintableMVData {
public:
  using TCustomPrintableMVData::TCustomPrintableMVData;
  std::string ClassName() const override { return "TCustomMultiPagePtblMVData"; }

  int32_t GetPageTopY(int32_t PageNo) override;
  int32_t GetPagePartTopY(int32_t PageNo) override;
  bool PageExists(int32_t PageNo) override;
  void GetPageDrawItems(int32_t PageNo, int32_t& First, int32_t& FirstPart, int32_t& Last) override;

  // --- Pagination (Pagination.cpp) ---
  // Places draw items from State.DrawNo until the current page is full or the document ends,
  // adding page records as pages begin. Every call places at least one draw item.
  void FormatNextPage(TMVPaginationState& State);
  // Whether the leading block of the document that must stay together fits in Height
  // (footnotes of that block deducted from Height when FootnotesReduceHeight).
  bool FirstBlockFits(int32_t& Height, bool LineStartOnly, bool FootnotesReduceHeight, bool SeparatorCounted);
  // The bottom of draw item N's line (from its line start to N) plus its paragraph's space
  // after; 0 for N < 0. The top of N's line (N to the next line start) less its space before.
  int32_t LineBottom(int32_t DrawNo);
  int32_t LineTop(int32_t DrawNo);

  // Hooks of the page step.
  virtual void DoFormatting(int32_t PageNo) {}
  virtual int32_t GetFirstPageStartY() { return 0; }
  virtual int32_t GetNextPageStartY() { return 0; }
  virtual void SetLastPageEndY(int32_t Y) {}
  virtual void AdjustLastPageEndY(int32_t PageCount) {}
  // Whether a page may stay empty when the text starts below its top (the next page then
  // starts higher); false for endnotes.
  virtual bool CanLeavePageEmpty() { return true; }
  // Footnotes of a completed page are placed at its bottom (the main data).
  virtual void PlaceFootnotes(int32_t PageNo) {}
  // The footnote data of a footnote item in the printing run; null when absent.
  TMVFootnotePtblMVData* FindFootnoteData(const TMVFootnoteItemInfo* Note) const;
  int32_t GetNoteSeparatorHeight() const;

  // Where page PageNo begins inside a split item: the start of the item's part that opens the
  // page (PartStart); -1 when the page does not begin inside one or there is no such page.
  int32_t GetPageFirstPartStart(int32_t PageNo) const;
  // The split item whose part Part (0-based) opens page PageNo; null when the page does not
  // begin inside one.
  TMVMultiDrawItemInfo* GetPageFirstPart(int32_t PageNo, int32_t& Part) const;
  // Writes the items of page PageNo in the native format as a printed part (its first and last
  // paragraph may be cut), with Layout, Background and Color; the page number is kept in
  // SavePageNo. False for a page outside the pages or when writing fails.
  bool SavePageMVFToStream(TStream& Stream, int32_t PageNo, TMVLayoutInfo& Layout, const TMVBackground* Background,
                           TColor Color);

  TMVPageCollection Pages;
  // The page the last page-mode write stored.
  int32_t SavePageNo = 0;
  // The printing run holding the footnote and endnote lists; borrowed, null outside one.
  TMVPageLayout* Layout = nullptr;
  // The resolution of the printer canvas (the main data's).
  TMVDeviceResolution Resolution;

private:
  // The split items told to write one part while a page is written; told to write themselves
  // whole again when it goes.
  class TSavedParts {
  public:
    TSavedParts() = default;
    ~TSavedParts();
    TSavedParts(const TSavedParts&) = delete;
    TSavedParts& operator=(const TSavedParts&) = delete;
    void Add(TMVDrawLineInfo* DrawItem, int32_t Part);

  private:
    std::vector<TMVMultiDrawItemInfo*> FItems;
  };
  // Chooses the first draw item of the next page when the one at DrawNo does not fit; adds the
  // page. True when DrawNo changed. See Pagination.cpp.
  // IsSplitItem: the item at DrawNo may be split and stays there when it begins the next page.
  bool FindBreak(TMVPaginationState& State, int32_t PageNo, bool IsSplitItem, bool ItemNotCounted, int32_t ParaNo,
                 bool& PageAdded);
  // The split protocol's steps of the page step (see Pagination.cpp).
  void BeginSplitItem(TMVPaginationState& State, int32_t PageNo, bool ForcedBreak, int32_t ParaNo);
  bool ContinueSplitItem(TMVPaginationState& State, int32_t PageNo);
  // The document y from which page PageNo's used height counts: its PartTopY when it begins
  // inside a split item, else its TopY.
  int32_t PageStartY(int32_t PageNo) const;
  // Moves State.FootnoteList into page PageNo and places them (main data outside notes).
  void AttachFootnotes(TMVPaginationState& State, int32_t PageNo);
  int32_t DrawParaNo(int32_t DrawNo) const;
  int32_t SpaceBefore(int32_t DrawNo) const;
  int32_t SpaceAfter(int32_t DrawNo) const;
  bool ParaKeeps(int32_t ParaNo) const;
  bool ParaKeepsWithNext(int32_t ParaNo) const;
  // The height a footnote reference at draw item DrawNo adds to the page, with the list.
  void CollectFootnote(TMVPaginationState& State, int32_t DrawNo);
};

// How negative margins (a physical offset wider than the margin) are treated.
enum TMVFixMarginsMode { mvfmmAutoCorrect, mvfmmIgnore };

class TCustomMainPtblMVData : public TCustomMultiPagePtblMVData {
public:
  TCustomMainPtblMVData(TMVStyle* Style, TCanvas* Canvas);
  ~TCustomMainPtblMVData() override;
  std::string ClassName() const override { return "TCustomMainPtblMVData"; }

  // The device's resolution record, whatever canvas asks.
  void GetDeviceScale(TCanvas& Canvas, TMVDeviceResolution& Resolution) override;
  int32_t GetPageTopY(int32_t PageNo) override;
  int32_t GetPagePartTopY(int32_t PageNo) override;
  int32_t GetPrintAreaTop() override { return Top; }
  // Left, or EvenLeft on even pages with mirrored margins.
  int32_t GetPrintAreaLeft(int32_t PageNo) override;
  void CheckPageNo(int32_t PageNo) override;
  void PlaceFootnotes(int32_t PageNo) override;
  // Kept by the printing run: where the text ends on the last page.
  void SetLastPageEndY(int32_t Y) override;
  // The printed copy numbers its lists apart from the source document: the markers that
  // precede it (a page saved in page mode) live here, made on first request.
  TMVMarkerList* GetPrevMarkers() const override;
  void Clear() override;

  // Resolution from the printer canvas (screen values from GetScreenPixelsPerInch), TmpTop
  // and TmpBottom from the source margins; then the page margins in device pixels from
  // millimetres less the printer's unprintable strips, and the client size of the text area.
  void InitPrinterMetrics(TCanvas& PrinterCanvas, int32_t LeftMM, int32_t TopMM, int32_t RightMM, int32_t BottomMM);
  // Lays the shared document out on PrinterCanvas (kept as the format canvas) for the page.
  void FormatForPrinter(TCanvas& PrinterCanvas, int32_t LeftMM, int32_t TopMM, int32_t RightMM, int32_t BottomMM);
  // Cuts the formatted document into pages; the number of pages.
  int32_t PaginateMainText();

  // Source document's top and bottom margins (screen pixels) and their device values.
  int32_t SourceTopMargin = 0;
  int32_t SourceBottomMargin = 0;
  int32_t TmpTop = 0;
  int32_t TmpBottom = 0;
  // Page margins (device pixels), EvenLeft for even pages with MirrorMargins.
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t EvenLeft = 0;
  bool MirrorMargins = false;
  TMVFixMarginsMode FixMarginsMode = mvfmmAutoCorrect;
  // The printer: physical offsets, unprintable right and bottom strips, printable page size.
  int32_t PhysicalOffsetX = 0;
  int32_t PhysicalOffsetY = 0;
  int32_t RightStrip = 0;
  int32_t BottomStrip = 0;
  int32_t PrinterPageWidth = 0;
  int32_t PrinterPageHeight = 0;

private:
  mutable std::unique_ptr<TMVMarkerList> FPrevMarkers;
};

// A document laid out in a fixed rectangle of its owner's page (a footnote, a table cell).
class TRectPtblMVData : public TCustomMultiPagePtblMVData {
public:
  TRectPtblMVData(TCustomMainPtblMVData& Owner, TCustomMVData& Source);
  std::string ClassName() const override { return "TRectPtblMVData"; }
  void GetDeviceScale(TCanvas& Canvas, TMVDeviceResolution& Resolution) override;
  int32_t GetPageTopY(int32_t PageNo) override;
  int32_t GetPrintAreaTop() override { return Top; }
  int32_t GetPrintAreaLeft(int32_t PageNo) override { return Left; }
  bool IsInNote() const override { return FOwner.IsInNote(); }

  TColor GetColor() const override { return Color; }

  TCustomMainPtblMVData& Owner() const { return FOwner; }
  TCustomMVData& Source() const { return FSource; }
  int32_t Left = 0;
  int32_t Top = 0;
  TColor Color = clNone;
  // What lies under an item drawn through a bitmap, where its paragraph has no colour, is the
  // owner's page at that place.
  bool UseOwnerBackground = false;

private:
  TCustomMainPtblMVData& FOwner;
  TCustomMVData& FSource;
};

class TMVFootnotePtblMVData : public TRectPtblMVData {
public:
  TMVFootnotePtblMVData(TCustomMainPtblMVData& Owner, TMVFootnoteItemInfo& Note);
  std::string ClassName() const override { return "TMVFootnotePtblMVData"; }
  bool IsInNote() const override { return true; }

  TMVFootnoteItemInfo& Note() const { return FNote; }
  // Where its reference lies: the data and its draw item.
  TCustomMultiPagePtblMVData* ReferenceData = nullptr;
  int32_t ReferenceDrawNo = -1;
  int32_t NumberOnPage = 0;  // 1-based
  // Its number on its page in the footnotes' numbering.
  std::string PageNumberText() const;

private:
  TMVFootnoteItemInfo& FNote;
};

class TMVEndnotePtblMVData : public TCustomMultiPagePtblMVData {
public:
  TMVEndnotePtblMVData(TCustomMainPtblMVData& Main, TMVEndnoteItemInfo& Note);
  std::string ClassName() const override { return "TMVEndnotePtblMVData"; }
  void GetDeviceScale(TCanvas& Canvas, TMVDeviceResolution& Resolution) override;
  bool IsInNote() const override { return true; }
  int32_t GetPageTopY(int32_t PageNo) override;
  int32_t GetPrintAreaTop() override { return FMain.GetPrintAreaTop(); }
  int32_t GetPrintAreaLeft(int32_t PageNo) override { return FMain.GetPrintAreaLeft(PageNo); }
  int32_t GetFirstPageStartY() override { return FirstPageStart; }
  int32_t GetNextPageStartY() override { return NextPagesStart; }
  void SetLastPageEndY(int32_t Y) override { EndY = Y; }
  void AdjustLastPageEndY(int32_t PageCount) override;
  bool CanLeavePageEmpty() override { return false; }

  TMVEndnoteItemInfo& Note() const { return FNote; }
  int32_t FirstPageStart = 0;  // y below the text area's top on its first page
  int32_t NextPagesStart = 0;  // the same on continuation pages
  int32_t EndY = 0;            // where it ends on its last page
  bool StartsNewPage = false;

private:
  TCustomMainPtblMVData& FMain;
  TMVEndnoteItemInfo& FNote;
};
