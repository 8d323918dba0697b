// Draw items that may be split over printed pages: a tall picture or control, a table. Such a
// draw item is cut into parts, one per page it occupies. Pagination asks it where it may begin
// and where to cut it (the split operations of TMVDrawLineInfo), and clears its parts when the
// item moves to another page whole; page drawing asks which part it shows and how high that
// part is. How the parts are kept is the item kind's business.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/layout/FormattedData.h"

class TCustomMultiPagePtblMVData;
class TMVFootnoteItemInfo;
class TMVFootnoteRefList;

class TMVMultiDrawItemInfo : public TMVDrawLineInfo {
public:
  // The printable data that holds the draw item, told before pagination asks the item
  // anything (a table finds its footnotes' data and makes its cells' printable copies through
  // it). Nothing here.
  virtual void SetPrintOwner(TCustomMultiPagePtblMVData& /*Owner*/) {}
  // The footnote items inside the item (a table's cells), in document order, whose printable
  // data the printing run prepares with those of the text. None here.
  virtual void GetFootnoteItems(std::vector<TMVFootnoteItemInfo*>& /*Notes*/) const {}
  // While one printed page is written in the native format the item writes only its part
  // Part (0-based) there; -1 afterwards. Nothing here: the item is written whole.
  virtual void SetSavedPart(int32_t /*Part*/) {}
  // The parts made so far, in page order; none before InitSplit and after ClearParts.
  virtual int32_t PartCount() const = 0;
  // Height of part Index (0-based) on its page, in device pixels.
  virtual int32_t PartHeight(int32_t Index) const = 0;
  // Where part Index starts inside the item in the kind's own terms (a picture: the first row
  // it shows); -1 when the kind tells none.
  virtual int32_t PartStart(int32_t /*Index*/) const { return -1; }
  // Whether part Index records the page break before it itself (a table whose cells go on
  // there, each in a page of its own); the page's soft page break then stands in the item only.
  virtual bool PartHasOwnPageBreaks(int32_t /*Index*/) const { return false; }
  // Records the page break before part Index in the item (see PartHasOwnPageBreaks). Nothing
  // here.
  virtual void AddPartPageBreaks(int32_t /*Index*/) {}
  // Forgets the page breaks the item recorded. Nothing here.
  virtual void ClearOwnPageBreaks() {}
  // Drops every part: the item moves to another page whole. An item whose footnotes were
  // counted on the page takes them off Footnotes again (and gives the height back).
  virtual void ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                          bool FootnotesReduceHeight) = 0;
  // Drops the last part made: the item is cut again from the end of the part before. The
  // footnotes that part counted leave Footnotes (the height they took comes back). Nothing
  // here.
  virtual void RemoveLastPart(std::unique_ptr<TMVFootnoteRefList>& /*Footnotes*/, int32_t& /*PageHeight*/,
                              bool /*FootnotesReduceHeight*/) {}
  // The item stays whole on the page: its footnotes join Footnotes. Nothing here.
  virtual void AddFootnotes(std::unique_ptr<TMVFootnoteRefList>& /*Footnotes*/, int32_t& /*PageHeight*/,
                            bool /*FootnotesReduceHeight*/) {}
  // While a block is tested for fit: the heights of the item's footnotes (and the separator
  // once) come off Height. Nothing here.
  virtual void DeductFootnoteHeights(int32_t& /*Height*/, bool& /*SeparatorCounted*/) {}
  // Draws part Part (0-based) of the item on a printed page with its top-left corner at (X, Y)
  // in device pixels; false when the kind draws its parts as the item does (DrawOnPrinter).
  virtual bool DrawPartOnPrinter(TCanvas& /*Canvas*/, int32_t /*X*/, int32_t /*Y*/, int32_t /*Part*/,
                                 TMVColorMode /*ColorMode*/, const TMVDeviceResolution& /*Resolution*/,
                                 const TMVStyle* /*Style*/) {
    return false;
  }
};
