// Printable copies of table cells: a cell's document laid out in the cell's box on the printer
// and cut into pages of its own, one page step at a time, when the cell runs over the end of a
// printed page. The table's print draw item makes one for every cell that it has to cut.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/PrintableData.h"

class TMVTableCellData;
class TMVTableItemInfo;

class TCellPtblMVData : public TRectPtblMVData {
public:
  // A copy of Cell (of Table) laid out for the cell's content width on Owner's printer canvas.
  // Its colour is the one the cell shows (its own, else the table's, else the paragraph's,
  // else the document's); it is transparent when the cell has no colour of its own.
  TCellPtblMVData(TCustomMainPtblMVData& Owner, TMVTableCellData& Cell, const TMVTableItemInfo& Table);
  std::string ClassName() const override { return "TCellPtblMVData"; }

  // List numbering goes on from where the cell's own document takes it.
  bool GetInheritedListLevel(int32_t& ListNo, int32_t& Level) override;

  // --- Page steps ---
  // Every line of the cell has been placed.
  bool Finished() const;
  // The steps made since the last reset: the cell's page on the current printed page.
  int32_t StepCount() const { return int32_t(FSteps.size()); }
  // The cell's next page into Height (device pixels); false, and nothing done, once every
  // line is placed. A step always places a line, however tall. With FootnotesReduceHeight the
  // footnotes of its lines take their height (and the separator's) from Height.
  bool NextPage(int32_t Height, bool FootnotesReduceHeight);
  // The last step is taken back: its footnotes go, the position and pages are as before it.
  void UndoLastStep();
  // Back to the start: no pages, no footnotes, nested split items whole again.
  void ResetPagination();
  // The height of the cell's content on the last step's page; 0 before the first step.
  int32_t StepHeight() const;
  // The footnotes of the lines of the last step (null when none).
  const TMVFootnoteRefList* StepFootnotes() const { return FState.FootnoteList.get(); }

  TMVTableCellData& Cell() const { return FCell; }

private:
  // What a step changes, to be put back when it is undone.
  struct TStep {
    int32_t DrawNo = 0;
    int32_t StartY = 0;
    int32_t PageTopY = 0;
    int32_t CurBottom = 0;
    bool Splitting = false;
    int32_t PageCount = 0;
    std::unique_ptr<TMVPageInfo> Page;  // the page the step filled, as it was; null for a new one
  };
  void ClearNestedParts();

  TMVTableCellData& FCell;
  TMVPaginationState FState;
  std::vector<TStep> FSteps;
};
