// Pagination: the page step that fills one page record at a time, the choice of the first
// draw item of the next page when one does not fit (kept lines, paragraphs kept with the
// next one, page breaks before items), and the run that places footnotes at the page bottoms
// and lays endnotes out after the main text.
//
// A page step always places at least one draw item: a line taller than the page, or a block
// held together that cannot fit even on an empty page, is placed anyway and overflows the
// page's bottom. Only a text that starts below the page top may leave that page empty, and
// only when the next page starts higher.
#include "engine/layout/Pagination.h"

#include <algorithm>
#include <typeinfo>

#include "engine/layout/MultiPageDrawItem.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "platform/graphics/DeviceResolution.h"

// ---------------------------------------------------------------------------------------------
// Line geometry

int32_t TCustomMultiPagePtblMVData::DrawParaNo(int32_t DrawNo) const {
  return GetItem(DrawItems[DrawNo]->ItemNo)->ParaNo;
}

int32_t TCustomMultiPagePtblMVData::SpaceBefore(int32_t DrawNo) const {
  return ScreenToDeviceY(GetStyle()->ParaStyles().Items(DrawParaNo(DrawNo))->SpaceBefore(), Resolution);
}

int32_t TCustomMultiPagePtblMVData::SpaceAfter(int32_t DrawNo) const {
  return ScreenToDeviceY(GetStyle()->ParaStyles().Items(DrawParaNo(DrawNo))->SpaceAfter(), Resolution);
}

bool TCustomMultiPagePtblMVData::ParaKeeps(int32_t ParaNo) const {
  const TMVParaOptions Options = GetStyle()->ParaStyles().Items(ParaNo)->Options();
  return Options.Contains(mvpaoKeepLinesTogether) || Options.Contains(mvpaoKeepWithNext);
}

bool TCustomMultiPagePtblMVData::ParaKeepsWithNext(int32_t ParaNo) const {
  return GetStyle()->ParaStyles().Items(ParaNo)->Options().Contains(mvpaoKeepWithNext);
}

int32_t TCustomMultiPagePtblMVData::LineBottom(int32_t DrawNo) {
  if (DrawNo < 0)
    return 0;
  int32_t Bottom = 0;
  for (int32_t J = DrawNo; J >= 0; --J) {
    const TMVDrawLineInfo& D = *DrawItems[J];
    Bottom = J == DrawNo ? D.Top + D.Height : std::max(Bottom, D.Top + D.Height);
    if (D.StartsScreenLine())
      break;
  }
  return Bottom + SpaceAfter(DrawNo);
}

int32_t TCustomMultiPagePtblMVData::LineTop(int32_t DrawNo) {
  int32_t Top = DrawItems[DrawNo]->Top;
  for (int32_t J = DrawNo + 1; J < DrawItems.Count() && !DrawItems[J]->StartsScreenLine(); ++J)
    Top = std::min(Top, DrawItems[J]->Top);
  return Top - SpaceBefore(DrawNo);
}

// ---------------------------------------------------------------------------------------------
// The page step

namespace {
// The footnote an item is, or null; the style number spares a cast per draw item.
TMVFootnoteItemInfo* AsFootnote(TCustomMVItemInfo* Item) {
  return Item->StyleNo == mvsFootnote ? dynamic_cast<TMVFootnoteItemInfo*>(Item) : nullptr;
}
}  // namespace

void TCustomMultiPagePtblMVData::AttachFootnotes(TMVPaginationState& State, int32_t PageNo) {
  if (IsInNote() || dynamic_cast<TCustomMainPtblMVData*>(this) == nullptr)
    return;
  Pages.Items(PageNo - 1).Footnotes = std::move(State.FootnoteList);
  PlaceFootnotes(PageNo);
}

void TCustomMultiPagePtblMVData::CollectFootnote(TMVPaginationState& State, int32_t DrawNo) {
  auto* Note = AsFootnote(GetItem(DrawItems[DrawNo]->ItemNo));
  if (Note == nullptr)
    return;
  TMVFootnotePtblMVData* Footnote = FindFootnoteData(Note);
  if (Footnote == nullptr || (State.FootnoteList && State.FootnoteList->IndexOfNote(Note) >= 0))
    return;
  Footnote->ReferenceData = this;
  Footnote->ReferenceDrawNo = DrawNo;
  if (State.FootnotesReduceHeight)
    State.PageHeight -= Footnote->DocumentHeight;
  if (!State.FootnoteList) {
    State.FootnoteList = std::make_unique<TMVFootnoteRefList>();
    if (State.FootnotesReduceHeight)
      State.PageHeight -= GetNoteSeparatorHeight();
  }
  State.FootnoteList->push_back(Footnote);
}

namespace {
// The draw item as one that may be split over pages, or null. Most draw items are plain ones
// (text), which the page step meets once each: they are told apart without a cast.
TMVMultiDrawItemInfo* AsMultiPage(TMVDrawLineInfo* DrawItem) {
  if (typeid(*DrawItem) == typeid(TMVDrawLineInfo))
    return nullptr;
  return dynamic_cast<TMVMultiDrawItemInfo*>(DrawItem);
}
}  // namespace

int32_t TCustomMultiPagePtblMVData::PageStartY(int32_t PageNo) const {
  const TMVPageInfo& Page = Pages.Items(PageNo - 1);
  return Page.FirstPartNo > 0 ? Page.PartTopY : Page.TopY;
}

void TCustomMultiPagePtblMVData::FormatNextPage(TMVPaginationState& S) {
  if (Pages.Count() == 0) {
    TMVPageInfo& First = Pages.Add();
    First.TopY = 0;
    First.FirstDrawNo = 0;
    S.PageTopY = 0;
    S.DrawNo = 0;
    S.StartY = GetFirstPageStartY();
    S.Splitting = false;
  }
  const int32_t P = Pages.Count();
  const int32_t Count = DrawItems.Count();
  bool PageAdded = false;
  if (S.Splitting && S.DrawNo < Count && ContinueSplitItem(S, P))
    return;
  while (S.DrawNo < Count) {
    TMVDrawLineInfo& D = *DrawItems[S.DrawNo];
    const int32_t ParaNo = DrawParaNo(S.DrawNo);
    const bool ForcedBreak = S.DrawNo > 0 && D.ItemNo != DrawItems[S.DrawNo - 1]->ItemNo &&
                             GetItem(D.ItemNo)->GetPageBreakFlag() && Pages.Items(P - 1).FirstDrawNo != S.DrawNo;
    TMVMultiDrawItemInfo* Multi = AsMultiPage(&D);
    if (Multi != nullptr)
      Multi->SetPrintOwner(*this);
    if (Multi != nullptr && Multi->InitSplit(Resolution)) {
      BeginSplitItem(S, P, ForcedBreak, ParaNo);
      return;
    }
    // The fit test is strict: the bottom plus the space after may reach the area's end.
    S.CurBottom = D.Top + D.Height + SpaceAfter(S.DrawNo);
    if (S.PageTopY + S.PageHeight - S.StartY < S.CurBottom || ForcedBreak) {
      FindBreak(S, P, false, true, ParaNo, PageAdded);
      break;
    }
    if (!IsInNote()) {
      CollectFootnote(S, S.DrawNo);
      if (Multi != nullptr)
        Multi->AddFootnotes(S.FootnoteList, S.PageHeight, S.FootnotesReduceHeight);
      if (S.PageTopY + S.PageHeight - S.StartY < S.CurBottom) {
        FindBreak(S, P, false, false, ParaNo, PageAdded);
        break;
      }
    }
    ++S.DrawNo;
  }
  if (!PageAdded)
    AttachFootnotes(S, P);
  TMVPageInfo& Page = Pages.Items(P - 1);
  Page.UsedHeight = LineBottom(S.DrawNo - 1) - PageStartY(P);
  SetLastPageEndY(Page.UsedHeight);
  AdjustLastPageEndY(P);
  DoFormatting(P);
}

// A split item at DrawNo meets page P: it begins here (a page that starts with it always takes
// it), the break moves before it, or it begins the next page.
void TCustomMultiPagePtblMVData::BeginSplitItem(TMVPaginationState& S, int32_t P, bool ForcedBreak, int32_t ParaNo) {
  TMVDrawLineInfo& D = *DrawItems[S.DrawNo];
  const int32_t SB = SpaceBefore(S.DrawNo);
  const int32_t SA = SpaceAfter(S.DrawNo);
  const bool PageBeginsHere = Pages.Items(P - 1).FirstDrawNo == S.DrawNo;
  if (PageBeginsHere) {
    Pages.Items(P - 1).FirstPartNo = 1;
    Pages.Items(P - 1).TopY = -SB;
  }
  S.CurBottom = S.PageTopY + S.PageHeight - S.StartY - D.Top - SA;  // the height left for it
  if (!ForcedBreak && (PageBeginsHere || D.CanPlaceFirstPart(S.CurBottom, Resolution, S.FootnotesReduceHeight,
                                                             S.FootnoteList != nullptr, false))) {
    // The page step runs again and cuts the item at the height left.
    S.Splitting = true;
    S.CurBottom -= S.PageHeight;
    FormatNextPage(S);
    return;
  }
  bool PageAdded = false;
  if (!ForcedBreak && FindBreak(S, P, true, false, ParaNo, PageAdded))
    return;
  TMVPageInfo& New = Pages.Add();
  New.FirstDrawNo = S.DrawNo;
  New.TopY = -SB;
  New.FirstPartNo = 1;
  Pages.Items(P - 1).UsedHeight = LineBottom(S.DrawNo - 1) - PageStartY(P);
  DoFormatting(P);
  S.PageTopY = 0;
  S.StartY = GetNextPageStartY();
  S.CurBottom = S.PageTopY - S.StartY + New.TopY - SA;
  S.Splitting = true;
  AttachFootnotes(S, P);
}

// The split item at DrawNo began on an earlier page (or just now): its next part is cut at the
// height left on page P. True when the item goes on to another page, which is added.
bool TCustomMultiPagePtblMVData::ContinueSplitItem(TMVPaginationState& S, int32_t P) {
  TMVDrawLineInfo& D = *DrawItems[S.DrawNo];
  TMVMultiDrawItemInfo* Split = AsMultiPage(&D);
  if (Split == nullptr) {
    // The document was laid out again under a resumed run: nothing is being split any more.
    S.Splitting = false;
    return false;
  }
  TMVMultiDrawItemInfo& Multi = *Split;
  const int32_t SB = SpaceBefore(S.DrawNo);
  const int32_t SA = SpaceAfter(S.DrawNo);
  const bool BeganHere = Pages.Items(P - 1).FirstDrawNo == S.DrawNo;
  S.CurBottom += S.PageHeight;
  if (!D.FormatNextPart(S.CurBottom, Resolution, S.FootnotesReduceHeight, S.PageHeight, S.FootnoteList, BeganHere)) {
    // The item ends on this page; what follows it continues below its last part.
    if (BeganHere && Multi.PartCount() > 0) {
      S.PageTopY = D.Top + D.Height - Multi.PartHeight(Multi.PartCount() - 1) - SB;
      Pages.Items(P - 1).PartTopY = S.PageTopY;
    }
    ++S.DrawNo;
    S.Splitting = false;
    return false;
  }
  const int32_t Parts = Multi.PartCount();
  TMVPageInfo& New = Pages.Add();
  New.FirstDrawNo = S.DrawNo;
  New.TopY = -SB;
  New.FirstPartNo = Parts;
  AttachFootnotes(S, P);
  TMVPageInfo& Page = Pages.Items(P - 1);
  const int32_t Ending = Parts >= 2 ? Multi.PartHeight(Parts - 2) : 0;  // the part that ends on page P
  if (BeganHere) {
    Page.PartTopY = D.Top + D.Height - Ending - SB;
    Page.UsedHeight = Ending + SB + SA;
  } else {
    // The part stands at the item's top, below the space before it.
    Page.UsedHeight = D.Top + Ending + SA - PageStartY(P);
  }
  DoFormatting(P);
  S.StartY = GetNextPageStartY();
  S.PageTopY = 0;
  S.CurBottom = S.PageTopY - S.StartY + New.TopY - SA;
  return true;
}

bool TCustomMultiPagePtblMVData::FindBreak(TMVPaginationState& S, int32_t P, bool IsSplitItem, bool ItemNotCounted,
                                           int32_t ParaNo, bool& PageAdded) {
  const int32_t Count = DrawItems.Count();
  const int32_t PageFirst = Pages.Items(P - 1).FirstDrawNo;
  const auto NextLineStart = [&](int32_t From) {
    int32_t J = From + 1;
    while (J < Count && !DrawItems[J]->StartsScreenLine())
      ++J;
    return J;
  };
  int32_t C = S.DrawNo;
  int32_t Candidate = -1;
  int32_t Para = ParaNo;
  int32_t B = C;
  while (true) {
    // Back to the line start, or to the paragraph start of a paragraph kept together.
    int32_t L = -1;
    B = C;
    for (int32_t J = C; J >= 0; --J) {
      if (!DrawItems[J]->StartsScreenLine())
        continue;
      if (L < 0)
        L = J;
      if (!ParaKeeps(Para) || IsDrawItemParaStart(J)) {
        B = J;
        break;
      }
    }
    if (S.StartY <= 0 && L >= 0 && B <= PageFirst) {
      // The page would be empty: the earliest paragraph of a kept chain that leaves something
      // on it, or the line that did not fit.
      if (Candidate >= 0) {
        B = Candidate;
        break;
      }
      B = L;
    }
    if (B != 0 && (S.StartY > 0 || B > PageFirst) && IsDrawItemParaStart(B) && ParaKeepsWithNext(DrawParaNo(B - 1))) {
      if (GetItem(DrawItems[B]->ItemNo)->GetPageBreakFlag())
        break;
      // The previous paragraph goes to the next page with this one.
      Candidate = B;
      C = B - 1;
      Para = DrawParaNo(B - 1);
      continue;
    }
    break;
  }

  // Every step places something, unless the text starts below the page top and the next page
  // starts higher, where it finds more room.
  // A page that begins inside a split item holds that part whatever follows.
  const bool MayStayEmpty = S.StartY > 0 && CanLeavePageEmpty() && GetNextPageStartY() < S.StartY &&
                            Pages.Items(P - 1).FirstPartNo == 0;
  if (MayStayEmpty) {
    B = std::max(B, PageFirst);
  } else {
    // A page that would stay empty takes the lines before the one that did not fit, or that
    // one line. A kept block that began on an earlier page never sends the break back there.
    if (B <= PageFirst) {
      int32_t Line = S.DrawNo;
      while (Line > 0 && !DrawItems[Line]->StartsScreenLine())
        --Line;
      B = Line > PageFirst ? Line : NextLineStart(PageFirst);
    }
    if (B < S.DrawNo && !IsDrawItemParaStart(B)) {
      // A block cut by the fallback ends before the last line of its paragraph on the page.
      for (int32_t J = B + 1; J <= S.DrawNo; ++J)
        if (IsDrawItemParaStart(J)) {
          int32_t LineStart = J - 1;
          while (LineStart > B && !DrawItems[LineStart]->StartsScreenLine())
            --LineStart;
          B = LineStart;
          break;
        }
    }
  }

  // Footnotes follow their references: those moved on leave the page's list; those the
  // fallback keeps on the page join it.
  if (!IsInNote()) {
    if (S.FootnoteList) {
      for (int32_t J = S.DrawNo; J >= B; --J) {
        if (J == S.DrawNo && ItemNotCounted)
          continue;
        auto* Note = AsFootnote(GetItem(DrawItems[J]->ItemNo));
        const int32_t Index = Note != nullptr ? S.FootnoteList->IndexOfNote(Note) : -1;
        if (Index >= 0)
          S.FootnoteList->erase(S.FootnoteList->begin() + Index);
      }
      if (S.FootnoteList->empty())
        S.FootnoteList.reset();
    }
    for (int32_t J = S.DrawNo + (ItemNotCounted ? 0 : 1); J < B; ++J)
      CollectFootnote(S, J);
  }
  // Split items that move on go whole, to be cut again where they land.
  if (B != S.DrawNo)
    for (int32_t J = std::min(S.DrawNo, Count - 1); J >= B; --J)
      if (TMVMultiDrawItemInfo* Multi = AsMultiPage(DrawItems[J]))
        Multi->ClearParts(S.FootnoteList, S.PageHeight, S.FootnotesReduceHeight);

  if (B != Count && !(B == S.DrawNo && IsSplitItem)) {
    S.PageTopY = LineTop(B);
    TMVPageInfo& New = Pages.Add();
    New.FirstDrawNo = B;
    New.TopY = S.PageTopY;
    PageAdded = true;
    AttachFootnotes(S, P);
    S.StartY = GetNextPageStartY();
    S.Splitting = false;
    Pages.Items(P - 1).UsedHeight = LineBottom(B - 1) - PageStartY(P);
    if (IsSplitItem) {
      // Those before B were cleared above; an item the fallback keeps here stays whole.
      if (B > S.DrawNo)
        AsMultiPage(DrawItems[S.DrawNo])->ClearParts(S.FootnoteList, S.PageHeight, S.FootnotesReduceHeight);
      DoFormatting(P);
    }
  }
  const bool Changed = S.DrawNo != B;
  S.DrawNo = B;
  return Changed;
}

bool TCustomMultiPagePtblMVData::FirstBlockFits(int32_t& Height, bool LineStartOnly, bool FootnotesReduceHeight,
                                                bool SeparatorCounted) {
  const int32_t Count = DrawItems.Count();
  if (Count == 0)
    return true;
  if (LineStartOnly) {
    for (int32_t J = 1; J < Count; ++J)
      if (DrawItems[J]->StartsScreenLine())
        return true;
    return false;
  }
  int32_t Para = DrawParaNo(0);
  int32_t SA = SpaceAfter(0);
  // A split item that may begin in the height left ends the block; the parts the test made
  // are dropped again.
  const auto CanBeginHere = [&](int32_t J) {
    TMVMultiDrawItemInfo* Multi = AsMultiPage(DrawItems[J]);
    if (Multi == nullptr)
      return false;
    Multi->SetPrintOwner(*this);
    if (!Multi->InitSplit(Resolution))
      return false;
    const bool Fits = Multi->CanPlaceFirstPart(Height - Multi->Top - Multi->LineGap - SA, Resolution,
                                               FootnotesReduceHeight, SeparatorCounted, false);
    std::unique_ptr<TMVFootnoteRefList> NoList;
    int32_t NoHeight = 0;
    Multi->ClearParts(NoList, NoHeight, false);
    return Fits;
  };
  const auto Fits = [&](int32_t J) {
    const TMVDrawLineInfo& D = *DrawItems[J];
    const int32_t Bottom = D.Top + D.Height + D.LineGap + SA;
    if (Bottom >= Height)
      return false;
    if (FootnotesReduceHeight && !IsInNote()) {
      if (auto* Note = AsFootnote(GetItem(D.ItemNo))) {
        if (TMVFootnotePtblMVData* Footnote = FindFootnoteData(Note)) {
          Height -= Footnote->DocumentHeight;
          if (!SeparatorCounted) {
            Height -= GetNoteSeparatorHeight();
            SeparatorCounted = true;
          }
        }
      }
      if (TMVMultiDrawItemInfo* Multi = AsMultiPage(DrawItems[J]))
        Multi->DeductFootnoteHeights(Height, SeparatorCounted);
      if (Bottom >= Height)
        return false;
    }
    return true;
  };
  if (CanBeginHere(0))
    return true;
  if (!Fits(0))
    return false;
  for (int32_t J = 1; J < Count; ++J) {
    if (DrawItems[J]->StartsScreenLine()) {
      if (IsDrawItemParaStart(J)) {
        if (!ParaKeepsWithNext(Para) || GetItem(DrawItems[J]->ItemNo)->GetPageBreakFlag())
          return true;
        Para = DrawParaNo(J);
        SA = SpaceAfter(J);
      } else if (!ParaKeeps(Para)) {
        return true;
      }
    }
    if (CanBeginHere(J))
      return true;
    if (!Fits(J))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TMVPageLayout

TMVPageLayout::TMVPageLayout(TCustomMainPtblMVData& Main) : FMain(Main) { FMain.Layout = this; }

TMVPageLayout::~TMVPageLayout() {
  Clear();
  if (FMain.Layout == this)
    FMain.Layout = nullptr;
}

void TMVPageLayout::Clear() {
  // The pages' lists point at the footnote data.
  for (int32_t I = 0; I < FMain.Pages.Count(); ++I)
    FMain.Pages.Items(I).Footnotes.reset();
  Footnotes.clear();
  Endnotes.clear();
  EndnotePages.clear();
  HasEndnoteList = false;
  LastPageEndY = 0;
}

TMVFootnotePtblMVData* TMVPageLayout::FindFootnoteData(const TMVFootnoteItemInfo* Note) const {
  const auto It = std::lower_bound(Footnotes.begin(), Footnotes.end(), Note,
                                   [](const std::unique_ptr<TMVFootnotePtblMVData>& F, const TMVFootnoteItemInfo* N) {
                                     return std::less<const TMVFootnoteItemInfo*>()(&F->Note(), N);
                                   });
  return It != Footnotes.end() && &(*It)->Note() == Note ? It->get() : nullptr;
}

void TMVPageLayout::PrepareFootnotes() {
  Footnotes.clear();
  TCanvas* Canvas = FMain.GetFormatCanvas();
  if (Canvas == nullptr)
    return;
  SeparatorHeight = Canvas->TextExtent(std::string_view("-")).cy;
  SeparatorLineWidth = ScreenToDeviceY(1, FMain.Resolution);
  for (TMVFootnoteItemInfo* Note : DocumentFootnotes()) {
    if (!Note->Document)
      continue;
    auto Footnote = std::make_unique<TMVFootnotePtblMVData>(FMain, *Note);
    Footnote->UseOwnerBackground = true;
    Footnote->Color = clNone;
    Footnote->Left = FMain.Left;
    Footnote->ClientWidth = FMain.PrinterPageWidth - FMain.Left - FMain.Right;
    Footnote->ClientHeight = 1;
    Footnote->Top = 0;
    Footnote->Format(false);
    Footnotes.push_back(std::move(Footnote));
  }
  std::sort(Footnotes.begin(), Footnotes.end(), [](const auto& A, const auto& B) {
    return std::less<const TMVFootnoteItemInfo*>()(&A->Note(), &B->Note());
  });
}

std::vector<TMVFootnoteItemInfo*> TMVPageLayout::DocumentFootnotes() const {
  std::vector<TMVFootnoteItemInfo*> Notes;
  const TMVDrawLines& Items = FMain.DrawItems;
  for (int32_t D = 0; D < Items.Count(); ++D) {
    if (D > 0 && Items[D]->ItemNo == Items[D - 1]->ItemNo)
      continue;  // the item was met at its first draw item
    if (auto* Note = AsFootnote(FMain.GetItem(Items[D]->ItemNo)))
      Notes.push_back(Note);
    if (TMVMultiDrawItemInfo* Multi = AsMultiPage(Items[D])) {
      Multi->SetPrintOwner(FMain);
      Multi->GetFootnoteItems(Notes);
    }
  }
  return Notes;
}

void TMVPageLayout::MoveOverlappingFootnotesDown() {
  for (int32_t I = 0; I < FMain.Pages.Count(); ++I) {
    TMVPageInfo& Page = FMain.Pages.Items(I);
    if (!Page.Footnotes || Page.Footnotes->empty())
      continue;
    const int32_t TextEnd = FMain.Top + FMain.TmpTop + Page.UsedHeight + SeparatorHeight;
    const int32_t Shift = TextEnd - Page.Footnotes->front()->Top;
    if (Shift > 0)
      for (TMVFootnotePtblMVData* F : *Page.Footnotes)
        F->Top += Shift;
  }
}

int32_t TMVPageLayout::FormatEndnotes() {
  Endnotes.clear();
  EndnotePages.clear();
  HasEndnoteList = false;
  if (FMain.Pages.Count() == 0)
    return 0;
  const int32_t FullHeight =
      FMain.PrinterPageHeight - (FMain.TmpTop + FMain.TmpBottom + FMain.Top + FMain.Bottom);
  const TMVPageInfo& Last = FMain.Pages.Items(FMain.Pages.Count() - 1);
  const bool LastHasFootnotes = Last.Footnotes && !Last.Footnotes->empty();
  int32_t Room = LastHasFootnotes ? Last.Footnotes->front()->Top - SeparatorHeight - FMain.Top -
                                        (FMain.TmpTop + FMain.TmpBottom)
                                  : FullHeight;
  const std::vector<TMVEndnoteItemInfo*> Notes = CollectEndnotes();
  if (Notes.empty()) {
    if (LastHasFootnotes)
      LastPageEndY = FullHeight;
    return 0;
  }
  int32_t Start = SeparatorHeight + LastPageEndY;
  HasEndnoteList = true;
  TMVEndnotePage Pending{0, 1};
  bool HasPending = true;
  for (TMVEndnoteItemInfo* Note : Notes) {
    auto Endnote = std::make_unique<TMVEndnotePtblMVData>(FMain, *Note);
    Endnote->Layout = this;
    Endnote->Format(false);
    int32_t Height = Room - Start;
    if (!Endnote->FirstBlockFits(Height, false, false, false)) {
      Room = FullHeight;
      Start = SeparatorHeight;
      Endnote->StartsNewPage = true;
      if (HasPending)
        EndnotePages.push_back({-1, -1});  // the last main page holds no endnote
      Pending = {int32_t(Endnotes.size()), 1};
      HasPending = true;
    }
    if (HasPending)
      EndnotePages.push_back(Pending);
    Start = PaginateEndnote(*Endnote, int32_t(Endnotes.size()), Start, Room, FullHeight);
    Endnotes.push_back(std::move(Endnote));
    HasPending = false;
  }
  LastPageEndY = Start;
  return int32_t(EndnotePages.size()) - 1;
}

std::vector<TMVEndnoteItemInfo*> TMVPageLayout::CollectEndnotes() const {
  std::vector<TMVEndnoteItemInfo*> Notes;
  if (IgnoreEndnotes)
    return Notes;
  for (int32_t I = 0; I < FMain.GetItemCount(); ++I) {
    TCustomMVItemInfo* Item = FMain.GetItem(I);
    auto* Note = Item->StyleNo == mvsEndnote ? dynamic_cast<TMVEndnoteItemInfo*>(Item) : nullptr;
    if (Note != nullptr && Note->Document)
      Notes.push_back(Note);
  }
  return Notes;
}

int32_t TMVPageLayout::PaginateEndnote(TMVEndnotePtblMVData& Endnote, int32_t NoteIndex,
                                       int32_t Start, int32_t& Room, int32_t FullHeight) {
  Endnote.FirstPageStart = Start;
  Endnote.NextPagesStart = SeparatorHeight;
  Endnote.EndY = Start;
  TMVPaginationState S;
  S.FootnotesReduceHeight = false;
  for (int32_t I = 1; S.DrawNo < Endnote.DrawItems.Count(); ++I) {
    if (I > 1) {
      Room = FullHeight;
      EndnotePages.push_back({NoteIndex, I});
    }
    S.FootnoteList.reset();
    S.PageHeight = Room;
    Endnote.FormatNextPage(S);
  }
  return Endnote.EndY;
}

int32_t TMVPageLayout::GetPagesCount() const {
  return FMain.Pages.Count() + (HasEndnoteList ? int32_t(EndnotePages.size()) - 1 : 0);
}

int32_t TCustomMainPtblMVData::PaginateMainText() {
  for (int32_t I = 0; I < Pages.Count(); ++I)
    Pages.Items(I).Footnotes.reset();
  Pages.Clear();
  if (DrawItems.Empty())
    return 0;
  TMVPaginationState S;
  S.FootnotesReduceHeight = true;
  while (S.DrawNo < DrawItems.Count()) {
    S.FootnoteList.reset();
    S.PageHeight = GetHeight() - TmpTop - TmpBottom;
    FormatNextPage(S);
  }
  return Pages.Count();
}

int32_t TMVPageLayout::Paginate() {
  Clear();
  PrepareFootnotes();
  FMain.PaginateMainText();
  MoveOverlappingFootnotesDown();
  FormatEndnotes();
  return GetPagesCount();
}
