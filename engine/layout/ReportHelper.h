// The report helper: lays a document out for any canvas and page size, one page at a time, and
// draws any page at any place of any canvas. PDF export, previews and batch conversion go this
// way: fill MarrowView() with the document, Init with the format canvas and the text width,
// FormatNextPage with each page's height until it answers false, then DrawPage or DrawPageAt
// for pages 1 to GetPagesCount(), in any order and as often as needed.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/PrintComponent.h"

// The helper's main text: its page is the text area the caller asks for, with no margins
// around it.
class TReportMVData : public TCustomMainPtblMVData {
public:
  using TCustomMainPtblMVData::TCustomMainPtblMVData;
  std::string ClassName() const override { return "TReportMVData"; }
  TColor GetColor() const override { return Color; }
  TColor Color = clNone;
  // The pagination state kept between page steps.
  TMVPaginationState State;
};

class TMVReportHelper : public TCustomMVPrint {
public:
  TMVReportHelper();
  ~TMVReportHelper() override;

  // The document to lay out, with its style sheet, margins (screen pixels; the top and bottom
  // ones go round the text of every page), options, background and colour (MarrowViewColor).
  TMVFixedAreaFormattedData& MarrowView() { return FView; }
  TColor MarrowViewColor = clNone;

  // Lays the document out on Canvas (borrowed until the next Init) with a text area Width
  // device pixels wide. EMarrowViewError "Style of printable Marrowlet component is not
  // assigned" without a style sheet.
  void Init(TCanvas& Canvas, int32_t Width);
  // Lays out the next page with a text area Height device pixels high; false when the document
  // was already finished. After the last page the footnotes are corrected and the endnote
  // pages laid out.
  bool FormatNextPage(int32_t Height);
  // No draw items, or all of them placed.
  bool Finished() const;
  // Draws page PageNo with its text area at the canvas origin, or with its top-left corner at
  // (X, Y) (the canvas's viewport origin is put back afterwards). Height must be the one the
  // page was laid out with. A page past those laid out gets only its background; one below 1
  // nothing.
  void DrawPage(int32_t PageNo, TCanvas& Canvas, bool Preview, int32_t Height);
  void DrawPageAt(int32_t X, int32_t Y, int32_t PageNo, TCanvas& Canvas, bool Preview, int32_t Height);

  // A hyperlink item drawn (the data holding it, its index, its rectangle on the canvas) and a
  // checkpoint's position.
  std::function<void(TMVReportHelper& Sender, TCustomMVData& MVData, int32_t ItemNo, const TRect& R)>
      OnDrawHyperlink;
  std::function<void(TMVReportHelper& Sender, TCustomMVData& MVData, int32_t ItemNo, int32_t X, int32_t Y)>
      OnDrawCheckpoint;

protected:
  TMVPageDrawing PageDrawing() override;
  bool UseStylesPPI() const override { return true; }

private:
  TReportMVData& Data() { return static_cast<TReportMVData&>(*FMain); }
  const TReportMVData& Data() const { return static_cast<const TReportMVData&>(*FMain); }
  // The page height a page step or a drawing is made with.
  void SetPageHeight(int32_t Height);

  TMVFixedAreaFormattedData FView{nullptr, nullptr};
};
