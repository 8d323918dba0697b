/*
 * Turns the printer canvas's device caps and the page margins into pixel metrics, lays the shared
 * document out at that width, and answers where each page's draw items begin, end and land on the
 * device. Metrics come first, then formatting, then the page records, since each step reads the
 * fields the previous one stored. Rectangle, footnote and endnote data copy the main data's
 * resolution when they are constructed, so they are built after its metrics are set. Page numbers
 * are 1-based throughout, while the page records and split-item parts are indexed from 0.
 */
#include "engine/layout/PrintableData.h"

#include <algorithm>

#include "engine/layout/MultiPageDrawItem.h"
#include "engine/layout/Pagination.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/Notes.h"
#include "engine/model/FontInfo.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"

// ---------------------------------------------------------------------------------------------
// Page records

int32_t TMVFootnoteRefList::IndexOfNote(const TMVFootnoteItemInfo* Note) const {
  // Entries match by the address of the note object, so two notes with equal content stay
  // distinct.
  for (int32_t I = int32_t(size()) - 1; I >= 0; --I)
    if (&(*this)[size_t(I)]->Note() == Note)
      return I;
  return -1;
}

void TMVPageInfo::Assign(const TMVPageInfo& Source) {
  if (&Source == this)
    return;
  TopY = Source.TopY;
  FirstDrawNo = Source.FirstDrawNo;
  FirstPartNo = Source.FirstPartNo;
  PartTopY = Source.PartTopY;
  UsedHeight = Source.UsedHeight;
  // The list is new but its pointers are the same, so both pages refer to the same footnote data
  // and neither owns it.
  Footnotes = Source.Footnotes ? std::make_unique<TMVFootnoteRefList>(*Source.Footnotes) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TCustomPrintableMVData

TCustomPrintableMVData::TCustomPrintableMVData(TMVStyle* Style, TCanvas* Canvas)
    : TMVFixedAreaFormattedData(Style, Canvas) {
  SetControlFlags(mvflPrintableView);
}

TCustomPrintableMVData::~TCustomPrintableMVData() = default;

// Treats the whole document as one page, whatever the number. An empty document gives Last = -1,
// so a First..Last loop does nothing.
void TCustomPrintableMVData::GetPageDrawItems(int32_t, int32_t& First, int32_t& FirstPart, int32_t& Last) {
  First = 0;
  FirstPart = -1;
  Last = DrawItems.Count() - 1;
}

// ---------------------------------------------------------------------------------------------
// TCustomMultiPagePtblMVData

int32_t TCustomMultiPagePtblMVData::GetPageTopY(int32_t PageNo) { return Pages.Items(PageNo - 1).TopY; }

int32_t TCustomMultiPagePtblMVData::GetPagePartTopY(int32_t PageNo) { return Pages.Items(PageNo - 1).PartTopY; }

// Page 1 counts as existing even before there is a page record. With no records 1 is true and 2
// false; with three records 3 is true and 4 false.
bool TCustomMultiPagePtblMVData::PageExists(int32_t PageNo) {
  return PageNo >= 1 && (PageNo <= Pages.Count() || (Pages.Count() == 0 && PageNo < 2));
}

void TCustomMultiPagePtblMVData::GetPageDrawItems(int32_t PageNo, int32_t& First, int32_t& FirstPart,
                                                  int32_t& Last) {
  const TMVPageInfo& Page = Pages.Items(PageNo - 1);
  First = Page.FirstDrawNo;
  // Converts the 1-based part number to 0-based; a stored 0 (no split item) becomes -1.
  FirstPart = Page.FirstPartNo - 1;
  if (PageNo >= Pages.Count()) {
    Last = DrawItems.Count() - 1;
    return;
  }
  const TMVPageInfo& Next = Pages.Items(PageNo);
  // If the next page opens with a later part of a split item, that item's earlier part is still on
  // this page. With Next.FirstDrawNo = 12, FirstPartNo = 3 gives Last = 12, while 0 or 1 gives 11.
  Last = Next.FirstDrawNo - 1 + (Next.FirstPartNo > 1 ? 1 : 0);
}

TMVMultiDrawItemInfo* TCustomMultiPagePtblMVData::GetPageFirstPart(int32_t PageNo, int32_t& Part) const {
  // Set before the checks so that each null return leaves Part at -1.
  Part = -1;
  if (PageNo < 1 || PageNo > Pages.Count())
    return nullptr;
  const TMVPageInfo& Page = Pages.Items(PageNo - 1);
  if (Page.FirstPartNo < 1 || Page.FirstDrawNo < 0 || Page.FirstDrawNo >= DrawItems.Count())
    return nullptr;
  auto* Multi = dynamic_cast<TMVMultiDrawItemInfo*>(DrawItems[Page.FirstDrawNo]);
  if (Multi == nullptr || Page.FirstPartNo > Multi->PartCount())
    return nullptr;
  Part = Page.FirstPartNo - 1;
  return Multi;
}

int32_t TCustomMultiPagePtblMVData::GetPageFirstPartStart(int32_t PageNo) const {
  int32_t Part = -1;
  const TMVMultiDrawItemInfo* Multi = GetPageFirstPart(PageNo, Part);
  return Multi != nullptr ? Multi->PartStart(Part) : -1;
}

bool TCustomMultiPagePtblMVData::SavePageMVFToStream(TStream& Stream, int32_t PageNo, TMVLayoutInfo& Layout,
                                                     const TMVBackground* Background, TColor Color) {
  if (PageNo < 1 || PageNo > Pages.Count() || DrawItems.Empty())
    return false;
  SavePageNo = PageNo;
  int32_t First = 0, FirstPart = 0, Last = 0;
  GetPageDrawItems(PageNo, First, FirstPart, Last);
  // Keeps Last a valid index, since DrawItems[Last] is read below.
  Last = std::min(Last, DrawItems.Count() - 1);
  // A text piece stands for its characters; any other item for the whole of it.
  const auto IsText = [this](int32_t DrawNo) { return GetItem(DrawItems[DrawNo]->ItemNo)->StyleNo >= 0; };
  const TMVDrawLineInfo& A = *DrawItems[First];
  const TMVDrawLineInfo& B = *DrawItems[Last];
  TMVStoreRange Range;
  Range.StartNo = A.ItemNo;
  Range.StartOffs = IsText(First) ? A.FirstChar : 0;
  Range.EndNo = B.ItemNo;
  // The end offset lies just past the last character: a piece with FirstChar 11 and CharCount 20
  // ends at 31. A non-text item spans offsets 0 to 1.
  Range.EndOffs = IsText(Last) ? B.FirstChar + B.CharCount : 1;
  // Split items write the parts the page shows: the first draw item the part that begins the
  // page, a split last one its first part.
  TSavedParts Saved;
  if (FirstPart >= 0)
    Saved.Add(DrawItems[First], FirstPart);
  // When one item fills the page, adding it again would replace the part chosen above with part 0.
  if (Last != First)
    Saved.Add(DrawItems[Last], 0);
  // The stream is written before Saved is destroyed, so the part selection holds during the write
  // and is undone on return, also when an exception leaves the function.
  return mvx::SaveMVFRangeToStream(*this, Stream, mvrkPart, Range, Color, Background, &Layout);
}

void TCustomMultiPagePtblMVData::TSavedParts::Add(TMVDrawLineInfo* DrawItem, int32_t Part) {
  auto* Multi = dynamic_cast<TMVMultiDrawItemInfo*>(DrawItem);
  // Items that are not split, and part numbers past the end, are left to be written whole.
  if (Multi == nullptr || Part >= Multi->PartCount())
    return;
  Multi->SetSavedPart(Part);
  FItems.push_back(Multi);
}

TCustomMultiPagePtblMVData::TSavedParts::~TSavedParts() {
  // -1 means no single part is selected.
  for (TMVMultiDrawItemInfo* Multi : FItems)
    Multi->SetSavedPart(-1);
}

TMVFootnotePtblMVData* TCustomMultiPagePtblMVData::FindFootnoteData(const TMVFootnoteItemInfo* Note) const {
  return Layout != nullptr ? Layout->FindFootnoteData(Note) : nullptr;
}

int32_t TCustomMultiPagePtblMVData::GetNoteSeparatorHeight() const {
  return Layout != nullptr ? Layout->SeparatorHeight : 0;
}

// ---------------------------------------------------------------------------------------------
// TCustomMainPtblMVData

TCustomMainPtblMVData::TCustomMainPtblMVData(TMVStyle* Style, TCanvas* Canvas)
    : TCustomMultiPagePtblMVData(Style, Canvas) {}

TCustomMainPtblMVData::~TCustomMainPtblMVData() = default;

void TCustomMainPtblMVData::GetDeviceScale(TCanvas&, TMVDeviceResolution& R) { R = Resolution; }

int32_t TCustomMainPtblMVData::GetPageTopY(int32_t PageNo) {
  // Drawing subtracts this value from an item's y, so taking off Top and TmpTop moves the text
  // down by both margins. With TopY 5000, Top 200 and TmpTop 50 the result is 4750, and an item at
  // y 5000 lands at 250.
  return TCustomMultiPagePtblMVData::GetPageTopY(PageNo) - Top - TmpTop;
}

int32_t TCustomMainPtblMVData::GetPagePartTopY(int32_t PageNo) {
  return TCustomMultiPagePtblMVData::GetPagePartTopY(PageNo) - Top - TmpTop;
}

int32_t TCustomMainPtblMVData::GetPrintAreaLeft(int32_t PageNo) {
  return MirrorMargins && PageNo % 2 == 0 ? EvenLeft : Left;
}

void TCustomMainPtblMVData::CheckPageNo(int32_t PageNo) {
  // Stricter than PageExists: without page records even page 1 is refused.
  if (PageNo < 1 || PageNo > Pages.Count())
    throw EMarrowViewError("Invalid page number is specified for printing");
}

void TCustomMainPtblMVData::SetLastPageEndY(int32_t Y) {
  if (Layout != nullptr)
    Layout->LastPageEndY = Y;
}

TMVMarkerList* TCustomMainPtblMVData::GetPrevMarkers() const {
  if (!FPrevMarkers)
    FPrevMarkers = std::make_unique<TMVMarkerList>();
  return FPrevMarkers.get();
}

void TCustomMainPtblMVData::Clear() {
  TCustomMultiPagePtblMVData::Clear();
  // Page records hold draw item indexes, so they go together with the formatted content.
  Pages.Clear();
  FPrevMarkers.reset();
}

namespace {

// The width of Text in Label's text style on Canvas (the printer's).
int32_t LabelTextWidth(TCanvas& Canvas, TMVStyle& Style, const TMVLabelItemInfo& Label, const std::string& Text) {
  // The style must be on the canvas before measuring, because TextWidth uses the current font.
  Style.ApplyStyle(Canvas, Label.TextStyleNo, mvbdUnspecified, Label.UseStyleResolution, nullptr, false);
  // The text is in the code page of the style's charset; 0 falls back to the system code page.
  const uint32_t CodePage = mvx::CodePageOfCharset(Style.TextStyles().Items(Label.TextStyleNo)->Charset());
  return Canvas.TextWidth(std::u16string_view(mvx::AnsiToWide(CodePage == 0 ? mvx::SystemCodePage() : CodePage, Text)));
}

// Numbered page by page, a footnote's mark and the note references in its text are as wide as
// its number on the page.
void FitLabelsToPageNumber(TMVFootnotePtblMVData& Footnote, TCanvas& Canvas, TMVStyle& Style) {
  const std::string Number = Footnote.PageNumberText();
  TCustomMultiPagePtblMVData* Reference = Footnote.ReferenceData;
  // A footnote whose reference draw item is unset (-1) or out of range skips this width update,
  // but the references in its own text are still fitted below.
  if (Reference != nullptr && Footnote.ReferenceDrawNo >= 0 && Footnote.ReferenceDrawNo < Reference->DrawItems.Count())
    Reference->SetDrawItemWidth(Footnote.ReferenceDrawNo, LabelTextWidth(Canvas, Style, Footnote.Note(), Number));
  for (int32_t D = 0; D < Footnote.DrawItems.Count(); ++D) {
    TCustomMVItemInfo* Item = Footnote.GetItem(Footnote.DrawItems[D]->ItemNo);
    if (Item->StyleNo == mvsNoteReference)
      Footnote.SetDrawItemWidth(D, LabelTextWidth(Canvas, Style, static_cast<TMVLabelItemInfo&>(*Item), Number));
  }
}

}  // namespace

void TCustomMainPtblMVData::PlaceFootnotes(int32_t PageNo) {
  TMVPageInfo& Page = Pages.Items(PageNo - 1);
  if (!Page.Footnotes)
    return;
  TMVFootnoteRefList& List = *Page.Footnotes;
  // Orders the notes by document counter, because both the stacking and the page numbers below
  // follow list position.
  std::stable_sort(List.begin(), List.end(), [](const TMVFootnotePtblMVData* A, const TMVFootnotePtblMVData* B) {
    return A->Note().Counter < B->Note().Counter;
  });
  // Stacks upward from the bottom margin, last note first. With page height 3000, Bottom 200 and
  // heights 100 and 60, the second note's top is 2740 and the first's 2640. Each DocumentHeight
  // must be known by now.
  int32_t Y = PrinterPageHeight - Bottom;
  for (int32_t I = int32_t(List.size()) - 1; I >= 0; --I) {
    TMVFootnotePtblMVData& F = *List[size_t(I)];
    Y -= F.DocumentHeight;
    F.Top = Y;
    F.Left = GetPrintAreaLeft(PageNo) + ScreenToDeviceX(GetLeftMargin(), Resolution);
    F.NumberOnPage = I + 1;
  }
  TMVStyle* Style = GetStyle();
  // Runs after the loop above because the number text is built from NumberOnPage. Widths change
  // only when numbering restarts on each page.
  if (Style != nullptr && Style->FootnotePageReset() && GetFormatCanvas() != nullptr)
    for (TMVFootnotePtblMVData* F : List)
      FitLabelsToPageNumber(*F, *GetFormatCanvas(), *Style);
}

void TCustomMainPtblMVData::InitPrinterMetrics(TCanvas& PrinterCanvas, int32_t LeftMM, int32_t TopMM,
                                               int32_t RightMM, int32_t BottomMM) {
  // Comes first: the conversions below read Resolution.
  InitDeviceResolution(Resolution, PrinterCanvas);
  TmpTop = ScreenToDeviceY(SourceTopMargin, Resolution);
  TmpBottom = ScreenToDeviceY(SourceBottomMargin, Resolution);
  PrinterCanvas.Font().SetPixelsPerInch(Resolution.DevicePixelsPerInchY);

  const int32_t DpiX = PrinterCanvas.GetDeviceCaps(LOGPIXELSX);
  const int32_t DpiY = PrinterCanvas.GetDeviceCaps(LOGPIXELSY);
  PhysicalOffsetX = PrinterCanvas.GetDeviceCaps(PHYSICALOFFSETX);
  PhysicalOffsetY = PrinterCanvas.GetDeviceCaps(PHYSICALOFFSETY);
  PrinterPageWidth = PrinterCanvas.GetDeviceCaps(HORZRES);
  PrinterPageHeight = PrinterCanvas.GetDeviceCaps(VERTRES);
  // What remains of the physical sheet after the printable width and the left offset is the
  // unprintable strip on the right.
  RightStrip = PrinterCanvas.GetDeviceCaps(PHYSICALWIDTH) - PrinterPageWidth - PhysicalOffsetX;
  BottomStrip = PrinterCanvas.GetDeviceCaps(PHYSICALHEIGHT) - PrinterPageHeight - PhysicalOffsetY;

  // An inch is 25.4 mm, or 127/5, so pixels = MM * Dpi * 5 / 127 in whole numbers. 20 mm at 600
  // dpi gives 60000 / 127, rounded to 472.
  const auto FromMM = [](int32_t MM, int32_t Dpi) { return MulDiv(MM, Dpi * 5, 127); };
  // Device coordinates start at the printable area's corner, not the paper's edge, so the
  // unprintable offset is taken off. The result is negative when the margin is narrower than the
  // offset.
  Left = FromMM(LeftMM, DpiX) - PhysicalOffsetX;
  Top = FromMM(TopMM, DpiY) - PhysicalOffsetY;
  Right = FromMM(RightMM, DpiX) - RightStrip;
  Bottom = FromMM(BottomMM, DpiY) - BottomStrip;
  // Mirrored even pages use the right margin on the left side, so it is the left offset that comes
  // off here.
  EvenLeft = FromMM(RightMM, DpiX) - PhysicalOffsetX;
  if (FixMarginsMode == mvfmmAutoCorrect) {
    if (Left < 0) {
      // Shifts the text area without changing its width: Left -30 and Right 100 become 0 and 70,
      // and Left + Right stays 70.
      Right += Left;
      Left = 0;
    }
    if (Top < 0) {
      Bottom += Top;
      Top = 0;
    }
    // Unlike the shift above, raising a negative right or bottom margin to 0 shrinks the text area
    // to the printable edge.
    Right = std::max(Right, 0);
    Bottom = std::max(Bottom, 0);
    EvenLeft = std::max(EvenLeft, 0);
  }
  ClientWidth = PrinterPageWidth - Left - Right;
  ClientHeight = PrinterPageHeight - Top - Bottom;
}

void TCustomMainPtblMVData::FormatForPrinter(TCanvas& PrinterCanvas, int32_t LeftMM, int32_t TopMM, int32_t RightMM,
                                             int32_t BottomMM) {
  SetFormatCanvas(&PrinterCanvas);
  InitPrinterMetrics(PrinterCanvas, LeftMM, TopMM, RightMM, BottomMM);
  // The text area holds the document's side margins; top and bottom ones go round the pages.
  TopMargin = 0;
  BottomMargin = 0;
  // The wrapping width is in screen pixels, as the side margins are, so the device width is
  // converted before they are subtracted. It needs the ClientWidth and Resolution set by
  // InitPrinterMetrics.
  MaxTextWidth = DeviceToScreenX(ClientWidth, Resolution) - GetLeftMargin() - GetRightMargin();
  Format(false);
}

// ---------------------------------------------------------------------------------------------
// Rectangle, footnote and endnote data

TRectPtblMVData::TRectPtblMVData(TCustomMainPtblMVData& Owner, TCustomMVData& Source)
    : TCustomMultiPagePtblMVData(Owner.GetStyle(), Owner.GetFormatCanvas()), FOwner(Owner), FSource(Source) {
  SetOptions(Owner.GetOptions());
  ShareItemsFrom(&Source);
  // Copied once, whereas GetDeviceScale reads the owner's current record. The owner is held by
  // reference and must outlive this object.
  Resolution = Owner.Resolution;
}

void TRectPtblMVData::GetDeviceScale(TCanvas&, TMVDeviceResolution& R) { R = FOwner.Resolution; }

int32_t TRectPtblMVData::GetPageTopY(int32_t PageNo) {
  // Without a page record the result is just -Top, which places the document's y 0 at the
  // rectangle's top.
  int32_t Y = -Top;
  if (PageNo >= 1 && PageNo <= Pages.Count())
    Y += Pages.Items(PageNo - 1).TopY;
  return Y;
}

TMVFootnotePtblMVData::TMVFootnotePtblMVData(TCustomMainPtblMVData& Owner, TMVFootnoteItemInfo& Note)
    : TRectPtblMVData(Owner, *Note.Document), FNote(Note) {
  Transparent = true;
}

// Meaningful once PlaceFootnotes has set NumberOnPage; until then it is 0.
std::string TMVFootnotePtblMVData::PageNumberText() const { return FNote.GetNumberText(NumberOnPage); }

TMVEndnotePtblMVData::TMVEndnotePtblMVData(TCustomMainPtblMVData& Main, TMVEndnoteItemInfo& Note)
    : TCustomMultiPagePtblMVData(Main.GetStyle(), Main.GetFormatCanvas()), FMain(Main), FNote(Note) {
  SetOptions(Main.GetOptions());
  ShareItemsFrom(Note.Document.get());
  Resolution = Main.Resolution;
  Transparent = true;
  // These sizes are a snapshot of the main data, so FormatForPrinter must have run on it before an
  // endnote is constructed.
  ClientWidth = Main.ClientWidth;
  ClientHeight = Main.ClientHeight;
  LeftMargin = Main.GetLeftMargin();
  RightMargin = Main.GetRightMargin();
  MaxTextWidth = Main.MaxTextWidth;
}

void TMVEndnotePtblMVData::GetDeviceScale(TCanvas&, TMVDeviceResolution& R) { R = FMain.Resolution; }

int32_t TMVEndnotePtblMVData::GetPageTopY(int32_t PageNo) {
  // PageNo counts the endnote's own pages. The start offset moves the text below what precedes it:
  // TopY 0, Top 200, TmpTop 50 and FirstPageStart 900 give -1150, so y 0 is drawn at 1150.
  return TCustomMultiPagePtblMVData::GetPageTopY(PageNo) - FMain.Top - FMain.TmpTop -
         (PageNo == 1 ? FirstPageStart : NextPagesStart);
}

void TMVEndnotePtblMVData::AdjustLastPageEndY(int32_t PageCount) {
  // Turns the stored end into a distance from the text area's top, using the offset of the page
  // the note ends on. It adds in place, so it must run once for each SetLastPageEndY.
  EndY += PageCount == 1 ? FirstPageStart : NextPagesStart;
}
