// A pagination run of a printed document: the footnote texts formatted for the page, the main
// text cut into pages with each page's footnotes placed at its bottom (and moved down below
// the text when they overlap it), and the endnotes laid out after the main text, below it on
// its last page and on pages of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/layout/PrintableData.h"

// A physical page after the main text: the endnote drawn first on it (-1: none) and that
// endnote's own page number.
struct TMVEndnotePage {
  int32_t NoteIndex = -1;
  int32_t NotePageNo = -1;
};

class TMVPageLayout {
public:
  // Main must be formatted for the printer (TCustomMainPtblMVData::FormatForPrinter) and must
  // outlive the run; its Layout points here until the run goes.
  explicit TMVPageLayout(TCustomMainPtblMVData& Main);
  ~TMVPageLayout();
  TMVPageLayout(const TMVPageLayout&) = delete;
  TMVPageLayout& operator=(const TMVPageLayout&) = delete;

  // The whole run: footnotes prepared, the main text paginated, overlapping footnotes moved
  // down, endnotes laid out. The page count.
  int32_t Paginate();

  // Footnote texts of the document, in document order (those inside split items such as
  // table cells with them), formatted for the text width; then sorted by the identity of
  // their footnote item. The separator's height is the printer
  // font's text height of "-".
  void PrepareFootnotes();
  // Footnotes that would start above the text and its separator move down below it.
  void MoveOverlappingFootnotesDown();
  // Lays the endnotes out after the main text; the number of pages added.
  int32_t FormatEndnotes();
  // Main pages plus the endnote pages beyond the last main page.
  int32_t GetPagesCount() const;
  // Forgets the footnote and endnote data.
  void Clear();

  TCustomMainPtblMVData& Main() const { return FMain; }
  // The footnote data of a footnote item (binary search on its identity); null when absent.
  TMVFootnotePtblMVData* FindFootnoteData(const TMVFootnoteItemInfo* Note) const;

  bool IgnoreEndnotes = false;
  int32_t SeparatorHeight = 0;
  int32_t SeparatorLineWidth = 0;
  // Where the text ends on the last page, from the top of the text area.
  int32_t LastPageEndY = 0;
  std::vector<std::unique_ptr<TMVFootnotePtblMVData>> Footnotes;
  std::vector<std::unique_ptr<TMVEndnotePtblMVData>> Endnotes;
  // With endnotes: record 0 stands for the last main page.
  std::vector<TMVEndnotePage> EndnotePages;
  bool HasEndnoteList = false;

private:
  // The footnote items of the main text and of its split items, in document order; the split
  // items learn the main data as their printable owner.
  std::vector<TMVFootnoteItemInfo*> DocumentFootnotes() const;
  // FormatEndnotes' steps. The endnote items that have a text, in document order; none with
  // IgnoreEndnotes.
  std::vector<TMVEndnoteItemInfo*> CollectEndnotes() const;
  // Breaks one formatted endnote (NoteIndex in Endnotes once added) into pages, starting at
  // Start on the current endnote page with Room as its height. Each further page gets the full
  // FullHeight and a record in EndnotePages; Room is left as the last page's height. The y the
  // endnote ends at.
  int32_t PaginateEndnote(TMVEndnotePtblMVData& Endnote, int32_t NoteIndex, int32_t Start,
                          int32_t& Room, int32_t FullHeight);

  TCustomMainPtblMVData& FMain;
};
