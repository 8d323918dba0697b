/*
 * Cuts one cell's document into pages, step by step, and can take the last step back. The
 * constructor lays the document out once; NextPage then moves the pagination state on over the
 * laid-out lines. Before each move it pushes a snapshot, which UndoLastStep pops to restore the
 * position and the pages.
 */
#include "engine/tables/TableCellPrinting.h"

#include "engine/layout/MultiPageDrawItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"

TCellPtblMVData::TCellPtblMVData(TCustomMainPtblMVData& Owner, TMVTableCellData& Cell, const TMVTableItemInfo& Table)
    : TRectPtblMVData(Owner, Cell), FCell(Cell) {
  Color = Table.GetCellColor(Cell);
  // Without a colour of its own the cell shows what lies behind it.
  Transparent = Cell.Color() == clNone;
  UseOwnerBackground = Transparent;
  Layout = Owner.Layout;
  ClientWidth = Cell.GetAreaWidth();
  // Page heights arrive later, one with each NextPage call, so this height is only nominal.
  ClientHeight = 1;
  Format(false);
}

bool TCellPtblMVData::GetInheritedListLevel(int32_t& ListNo, int32_t& Level) {
  return FCell.GetInheritedListLevel(ListNo, Level);
}

bool TCellPtblMVData::Finished() const { return !FSteps.empty() && FState.DrawNo >= DrawItems.Count(); }

bool TCellPtblMVData::NextPage(int32_t Height, bool FootnotesReduceHeight) {
  if (Finished() || DrawItems.Empty())
    return false;
  TStep Step;
  Step.DrawNo = FState.DrawNo;
  Step.StartY = FState.StartY;
  Step.PageTopY = FState.PageTopY;
  Step.CurBottom = FState.CurBottom;
  Step.Splitting = FState.Splitting;
  Step.PageCount = Pages.Count();
  // Formatting may still alter the last existing page, and truncating the list could not bring
  // back its contents, so a copy is kept.
  if (Pages.Count() > 0)
    Step.Page = std::make_unique<TMVPageInfo>(Pages.Items(Pages.Count() - 1));
  FSteps.push_back(std::move(Step));
  FState.FootnoteList.reset();
  FState.PageHeight = Height;
  FState.FootnotesReduceHeight = FootnotesReduceHeight;
  FormatNextPage(FState);
  return true;
}

void TCellPtblMVData::UndoLastStep() {
  // Undoing the only step means going back to the start, so the full reset serves, making nested
  // split items whole too.
  if (FSteps.size() <= 1) {
    ResetPagination();
    return;
  }
  TStep& Step = FSteps.back();
  FState.DrawNo = Step.DrawNo;
  FState.StartY = Step.StartY;
  FState.PageTopY = Step.PageTopY;
  FState.CurBottom = Step.CurBottom;
  FState.Splitting = Step.Splitting;
  FState.FootnoteList.reset();
  Pages.Truncate(Step.PageCount);
  if (Step.Page && Pages.Count() > 0)
    Pages.Items(Pages.Count() - 1) = *Step.Page;
  FSteps.pop_back();
}

void TCellPtblMVData::ResetPagination() {
  FState = TMVPaginationState();
  FSteps.clear();
  Pages.Clear();
  ClearNestedParts();
}

void TCellPtblMVData::ClearNestedParts() {
  std::unique_ptr<TMVFootnoteRefList> NoList;
  int32_t NoHeight = 0;
  for (int32_t D = 0; D < DrawItems.Count(); ++D)
    if (auto* Multi = dynamic_cast<TMVMultiDrawItemInfo*>(DrawItems[D]); Multi != nullptr && Multi->PartCount() > 0)
      Multi->ClearParts(NoList, NoHeight, false);
}

int32_t TCellPtblMVData::StepHeight() const {
  const int32_t Page = StepCount();
  // Step n is read from page n: after two steps the height comes from Items(1).
  if (Page < 1 || Page > Pages.Count())
    return 0;
  return Pages.Items(Page - 1).UsedHeight;
}
