// Partial reformatting: after an edit only the screen lines of the changed paragraphs are laid
// out again, into the slots of their old draw items, and the rest of the document moves up or
// down by the change in height. Also the state helpers that bracket formatting, the background's
// palette update and the soft page breaks of a print layout.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/layout/FontInfoCache.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/LineState.h"
#include "engine/layout/MultiPageDrawItem.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"

namespace {

// The font cache of a re-lay, released however the re-lay ends.
class TRunFontCache {
public:
  TRunFontCache(TCustomMVFormattedData& Data, TCanvas& Canvas) : FData(Data) {
    FData.CreateFontInfoCache(Canvas);
    Cache = FData.GetFontInfoCache(Canvas, &FData);
  }
  ~TRunFontCache() { FData.DestroyFontInfoCache(Cache); }
  TRunFontCache(const TRunFontCache&) = delete;
  TRunFontCache& operator=(const TRunFontCache&) = delete;

  TMVFontInfoCache* Cache = nullptr;

private:
  TCustomMVFormattedData& FData;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Choosing the range

void TCustomMVFormattedData::ExpandToNeighbourParas(int32_t FirstDrawNo, int32_t LastDrawNo,
                                                    int32_t& NewFirst, int32_t& NewLast) const {
  const int32_t Count = DrawItems.Count();
  if (Count == 0) {
    NewFirst = 0;
    NewLast = -1;
    return;
  }
  FirstDrawNo = std::clamp(FirstDrawNo, 0, Count - 1);
  LastDrawNo = std::clamp(LastDrawNo, 0, Count - 1);
  const int32_t ItemCount = GetItemCount();
  auto InItems = [&](int32_t DrawNo) {
    return DrawItems[DrawNo]->ItemNo >= 0 && DrawItems[DrawNo]->ItemNo < ItemCount;
  };
  auto ContinuesPara = [&](int32_t DrawNo) {
    return InItems(DrawNo) && !GetItem(DrawItems[DrawNo]->ItemNo)->StartsParagraph();
  };
  auto ToParaStart = [&](int32_t DrawNo) {
    while (DrawNo > 0 &&
           (ContinuesPara(DrawNo) || DrawItems[DrawNo - 1]->ItemNo == DrawItems[DrawNo]->ItemNo))
      --DrawNo;
    return DrawNo;
  };
  NewFirst = ToParaStart(FirstDrawNo);
  if (NewFirst > 0)
    NewFirst = ToParaStart(NewFirst - 1);

  int32_t DrawNo = LastDrawNo;
  bool Ended = false;  // met a draw item of an item that is gone
  auto PastItemAndPara = [&] {
    const int32_t ItemNo = DrawItems[DrawNo]->ItemNo;
    while (DrawNo < Count && DrawItems[DrawNo]->ItemNo == ItemNo)
      ++DrawNo;
    while (DrawNo < Count && !Ended) {
      if (!InItems(DrawNo))
        Ended = true;
      else if (ContinuesPara(DrawNo))
        ++DrawNo;
      else
        break;
    }
  };
  PastItemAndPara();
  if (DrawNo < Count && !Ended)
    PastItemAndPara();
  NewLast = DrawNo - 1;
}

void TCustomMVFormattedData::ReformatParasOfRange(int32_t FirstDrawNo, int32_t LastDrawNo,
                                                  int32_t ItemCountDelta, bool UpdateNow) {
  const int32_t Count = DrawItems.Count();
  if (Count == 0) {
    ReformatDrawRange(0, -1, ItemCountDelta, false, UpdateNow);
    return;
  }
  const int32_t ItemCount = GetItemCount();
  FirstDrawNo = std::clamp(FirstDrawNo, 0, Count - 1);
  LastDrawNo = std::clamp(LastDrawNo, FirstDrawNo, Count - 1);
  // Back to a draw item that starts its item on a line of its own. The items before the edit
  // keep their numbers.
  while (FirstDrawNo > 0) {
    const int32_t ItemNo = DrawItems[FirstDrawNo]->ItemNo;
    const bool StartsLine =
        ItemNo >= 0 && ItemNo < ItemCount && !GetItem(ItemNo)->GetSameLineFlag();
    if (StartsLine && DrawItems[FirstDrawNo - 1]->ItemNo != ItemNo)
      break;
    --FirstDrawNo;
  }
  // Forward past the last item's draw items and the items that continue its line, judged by
  // their numbers after the edit.
  int32_t DrawNo = LastDrawNo + 1;
  while (DrawNo < Count && DrawItems[DrawNo]->ItemNo == DrawItems[LastDrawNo]->ItemNo)
    ++DrawNo;
  while (DrawNo < Count) {
    const int32_t ItemNo = DrawItems[DrawNo]->ItemNo + ItemCountDelta;
    if (ItemNo < 0 || ItemNo >= ItemCount || !GetItem(ItemNo)->GetSameLineFlag())
      break;
    ++DrawNo;
  }
  ReformatDrawRange(FirstDrawNo, DrawNo - 1, ItemCountDelta, false, UpdateNow);
}

// ---------------------------------------------------------------------------------------------
// Re-laying a range

void TCustomMVFormattedData::LayOutItem(int32_t ItemNo, TMVLineState& State,
                                        const TMVFormatScale& Scale, TCanvas& Canvas,
                                        std::string& DisplayText) {
  TMVStyle& Style = *GetStyle();
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const std::string& Text = GetItemTextRaw(ItemNo);
  if (Item.StartsParagraph())
    State.ParaFirstItemNo = ItemNo;
  if (Item.StyleNo < 0) {
    FormatItemPiece(Text, Text, State, Scale, Canvas, ItemNo, int32_t(Text.size()), 0);
    return;
  }
  if (Style.ParaStyles().Items(Item.ParaNo)->Alignment() == mvaJustify) {
    FormatJustifiedTextItem(ItemNo, Canvas, State, Scale);
    return;
  }
  const TFontInfo& TextStyle = *Style.TextStyles().Items(GetActualStyleOfItem(Item));
  if (!TextStyle.Unicode() && !TextStyle.StyleEx().Contains(mvfsAllCaps)) {
    FormatItemPiece(Text, Text, State, Scale, Canvas, ItemNo, GetItemLength(ItemNo), 0);
    return;
  }
  // Soft hyphens are laid out as zero-width spaces whether or not special characters are
  // shown, so showing them never changes the lines.
  PrepareTextForDisplay(Text, TextStyle, false, false, false, DisplayText);
  FormatItemPiece(DisplayText, Text, State, Scale, Canvas, ItemNo, GetItemLength(ItemNo), 0);
}

namespace {

// The space that line breaking puts between the last line of item LastItemNo and the line of
// the item after it (device units); after the last item, its paragraph's space after.
int32_t SpacingAfterItem(const TCustomMVFormattedData& Data, TMVStyle& Style, int32_t LastItemNo,
                         const TMVFormatScale& Scale) {
  if (LastItemNo < 0)
    return 0;
  const TParaInfos& Paras = Style.ParaStyles();
  const int32_t SpaceAfter = Paras.Items(Data.GetItem(LastItemNo)->ParaNo)->SpaceAfter();
  if (LastItemNo + 1 >= Data.GetItemCount())
    return ScreenToDeviceY(SpaceAfter, Scale.Resolution);
  const TCustomMVItemInfo& Next = *Data.GetItem(LastItemNo + 1);
  const int32_t SpaceBefore = Paras.Items(Next.ParaNo)->SpaceBefore();
  if (Next.GetBoolProperty(mviqFullLine)) {
    int32_t Spacing = ScreenToDeviceY(SpaceBefore + SpaceAfter, Scale.Resolution);
    if (Next.StyleNo == mvsBreak)
      Spacing += ScreenToDeviceY(Paras.Items(0)->SpaceBefore(), Scale.Resolution);
    return Spacing;
  }
  if (!Next.StartsParagraph())
    return 0;  // a new line inside the paragraph
  return ScreenToDeviceY(SpaceBefore + SpaceAfter, Scale.Resolution);
}

}  // namespace

void TCustomMVFormattedData::ReformatDrawRange(int32_t FirstDrawNo, int32_t LastDrawNo,
                                               int32_t ItemCountDelta, bool ReformatFlag,
                                               bool UpdateNow) {
  TCanvas* Canvas = GetFormatCanvas();
  TMVStyle* Style = GetStyle();
  if (Canvas == nullptr || Style == nullptr)
    return;
  // Marked on the absolute root until the end, however the re-lay ends.
  mvx::TStateBitGuard Running(*GetAbsoluteRootData(), mvstPartialReformatting);

  // The items to lay out. Draw items after the range still hold the numbers before the edit.
  const int32_t ItemCount = GetItemCount();
  const int32_t OldCount = DrawItems.Count();
  int32_t FirstItemNo = 0, LastItemNo = ItemCount - 1;
  if (OldCount == 0) {
    FirstDrawNo = 0;
    LastDrawNo = -1;
  } else {
    FirstDrawNo = std::clamp(FirstDrawNo, 0, OldCount - 1);
    LastDrawNo = std::clamp(LastDrawNo, FirstDrawNo, OldCount - 1);
    FirstItemNo = DrawItems[FirstDrawNo]->ItemNo;
    LastItemNo = DrawItems[LastDrawNo]->ItemNo + ItemCountDelta;
  }
  if (ItemCount == 0) {
    FirstItemNo = 0;
    LastItemNo = -1;
  } else {
    FirstItemNo = std::clamp(FirstItemNo, 0, ItemCount - 1);
    LastItemNo = std::clamp(LastItemNo, FirstItemNo, ItemCount - 1);
  }

  // Where the first line goes: below the line before the range.
  int32_t LineTop = GetTopMargin();
  if (FirstDrawNo > 0) {
    int32_t Bottom = LineTop;
    for (int32_t DrawNo = FirstDrawNo - 1; DrawNo >= 0; --DrawNo) {
      const TMVDrawLineInfo& D = *DrawItems[DrawNo];
      Bottom = std::max(Bottom, D.Top + D.Height + D.LineGap);
      if (D.StartsLine)
        break;
    }
    LineTop = Bottom;
  }
  // Where the line after the range starts now.
  int32_t OldNextTop = -1;
  if (LastDrawNo + 1 < OldCount) {
    OldNextTop = DrawItems[LastDrawNo + 1]->Top;
    for (int32_t DrawNo = LastDrawNo + 2; DrawNo < OldCount && !DrawItems[DrawNo]->StartsLine;
         ++DrawNo)
      OldNextTop = std::min(OldNextTop, DrawItems[DrawNo]->Top);
  }
  // The part of the view to repaint starts 10 pixels above the first line.
  const int32_t OldDocumentHeight = DocumentHeight;
  const int32_t VScrollPos = GetVScrollPos();
  TRect Invalid{0, LineTop - VScrollPos - 10, GetWidth(), 0};

  // The line state of a run that starts at a line of its own.
  TMVFormatScale Scale;
  GetDeviceScale(*Canvas, Scale.Resolution);
  Scale.LeftMargin = ScreenToDeviceX(GetLeftMargin(), Scale.Resolution);
  Scale.RightMargin = ScreenToDeviceX(GetRightMargin(), Scale.Resolution);
  // The new draw items are made after the last one and then take the old ones' slots, so the
  // draw items after the range move once at most, however many lines the range gains.
  TMVLineState S;
  S.BaselineY = LineTop;
  S.InsertAt = OldCount;
  S.MaxLength = GetMaxLength();
  S.ReformatFlagA = ReformatFlag;
  S.ReformatFlagB = false;
  S.WordWrap = GetWordWrap();
  S.Canvas = Canvas;
  if (OldCount > 0)
    DrawItems.MarkForReuse(FirstDrawNo, LastDrawNo);

  // Lay the items out, finish the last line, and put the new draw items in place (also when an
  // item fails: no empty slot is left among the draw items).
  const int32_t OldJumpCount = Jumps.Count();
  auto PlaceNewDrawItems = [&] {
    DrawItems.MoveAppendedToFreeSlots(OldCount, FirstDrawNo);
    for (int32_t I = OldJumpCount; I < Jumps.Count(); ++I)
      Jumps[I]->DrawItemNo += FirstDrawNo - OldCount;
  };
  try {
    TRunFontCache FontCache(*this, *Canvas);
    S.FontCache = FontCache.Cache;
    std::string DisplayText;
    for (int32_t ItemNo = FirstItemNo; ItemNo <= LastItemNo; ++ItemNo)
      LayOutItem(ItemNo, S, Scale, *Canvas, DisplayText);
    FinishTab(S);
    const bool ParaEnd = LastItemNo + 1 < ItemCount || (State() & mvstLastParaAborted) == 0;
    FinishLine(Scale, S.LineWidth + S.LineStart, *Canvas, S.NoLineYet, S.Extra, S.HasAbsAlign,
               ParaEnd, S.InsertAt);
  } catch (...) {
    PlaceNewDrawItems();
    throw;
  }
  const int32_t NewDrawCount = S.InsertAt - OldCount;
  PlaceNewDrawItems();
  const int32_t TailStart = FirstDrawNo + NewDrawCount;
  if (!SharesItems())
    for (int32_t DrawNo = FirstDrawNo; DrawNo < TailStart; ++DrawNo)
      if (DrawNo == FirstDrawNo || DrawItems[DrawNo - 1]->ItemNo != DrawItems[DrawNo]->ItemNo)
        GetItem(DrawItems[DrawNo]->ItemNo)->DrawItemNo = DrawNo;

  // The bottom of the range, with the space the next line keeps from it.
  const int32_t NewBottom =
      S.BaselineY + S.PendingDescent + S.Extra + SpacingAfterItem(*this, *Style, LastItemNo, Scale);
  Invalid.Bottom = NewBottom - VScrollPos + 10;

  // The rest of the document moves by the change in height, and its draw items take the
  // items' numbers after the edit. The list shifts them without touching each; the items after
  // the range find their first draw items again when asked (GetItemFirstDrawItem).
  const int32_t Count = DrawItems.Count();
  const bool HasTail = TailStart < Count;
  const int32_t Shift = HasTail ? NewBottom - OldNextTop : 0;
  const bool TailMoves = ItemCountDelta != 0 || Count != OldCount || NewBottom != OldNextTop;
  if (TailMoves) {
    DrawItems.ShiftTail(TailStart, Shift, ItemCountDelta);
    // The document's bottom moves with its last line; a range that reaches the end makes it.
    const int32_t DocBottom = HasTail ? OldDocumentHeight - GetBottomMargin() + Shift : NewBottom;
    Invalid.Bottom = std::min(
        std::max(DocBottom, OldDocumentHeight - GetBottomMargin()) - VScrollPos + 10, GetHeight());
    if (GetBottomMargin() + DocBottom != DocumentHeight) {
      DocumentHeight = GetBottomMargin() + DocBottom;
      AdjustVSmallStep();
      // A FormatDocument the scroller runs meanwhile does nothing.
      InAreaResize = 1;
      try {
        SetDocumentAreaSize(GetLeftMargin() + DocumentWidth + GetRightMargin(), DocumentHeight,
                            false);
      } catch (...) {
        InAreaResize = 0;
        throw;
      }
      InAreaResize = 0;
      if (GetVScrollPos() != VScrollPos)
        Invalid = TRect{0, 0, GetWidth(), GetHeight()};
    }
  }

  // The controls of the re-laid lines go to their places; those after them only when the rest
  // of the document moved and has any, all of them when the view scrolled.
  if (GetVScrollPos() != VScrollPos)
    AdjustControlPlacement();
  else
    AdjustControlPlacement(FirstDrawNo, Shift != 0 && MayHavePlacedItems() ? Count - 1 : TailStart - 1);
  LastFormattedItemNo = ItemCount - 1;
  InvalidateRect(Invalid);
  if (UpdateNow)
    UpdateView();
  NotifyItemsFormatted(FirstItemNo, LastItemNo, true);
}

// ---------------------------------------------------------------------------------------------
// State, background palette, deleting items

void TCustomMVFormattedData::UpdateBackgroundPalette(TMVBackground& Background) {
  mvx::TStateBitGuard Updating(*this, mvstUpdatingBackgroundPalette);
  Background.UpdatePaletteCopy(GetDoInPaletteMode(), GetMVPalette());
}

bool TCustomMVFormattedData::IsUpdatingBackgroundPalette() const {
  return (State() & mvstUpdatingBackgroundPalette) != 0;
}

void TCustomMVFormattedData::DeleteItems(int32_t Index, int32_t Count) {
  Deselect(nullptr, true);
  TCustomMVData::DeleteItems(Index, Count);
}

// ---------------------------------------------------------------------------------------------
// Soft page breaks

namespace {
// The documents inside Document's items (a table's cells) drop the page breaks they keep of
// their own.
void ClearInnerSoftPageBreaks(const TCustomMVData& Document) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    TCustomMVItemInfo& Item = *Document.GetItem(I);
    std::unique_ptr<TMVSubDataPosition> Position;
    for (TCustomMVData* Inner = Item.GetSubMVData(Position, mvsdFirst); Inner != nullptr;
         Inner = Item.GetSubMVData(Position, mvsdNext)) {
      auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(Inner);
      if (Formatted == nullptr || !Formatted->ClearSoftPageBreaks())
        ClearInnerSoftPageBreaks(*Inner);
    }
  }
}
}  // namespace

bool TCustomMVFormattedData::ClearSoftPageBreaks() {
  if ((State() & mvstKeepSoftPageBreaks) != 0 || SoftPageBreaks == nullptr)
    return false;
  SoftPageBreaks.reset();
  ClearInnerSoftPageBreaks(*this);
  return true;
}

void TCustomMVFormattedData::RebuildSoftPageBreaks(TCustomMultiPagePtblMVData& MainData) {
  if ((State() & mvstKeepSoftPageBreaks) != 0)
    return;
  ClearSoftPageBreaks();
  SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
  // Split items forget the breaks they recorded in a run before.
  for (int32_t D = 0; D < MainData.DrawItems.Count(); ++D)
    if (auto* Multi = dynamic_cast<TMVMultiDrawItemInfo*>(MainData.DrawItems[D]))
      Multi->ClearOwnPageBreaks();
  for (int32_t PageNo = 2; PageNo <= MainData.Pages.Count(); ++PageNo)
    AddSoftPageBreak(MainData, PageNo);
  if (GetOptions().Contains(mvoShowPageBreaks))
    Invalidate();
}

void TCustomMVFormattedData::AddSoftPageBreak(TCustomMultiPagePtblMVData& PrintableData,
                                              int32_t PageNo) {
  if (PageNo < 1 || PageNo > PrintableData.Pages.Count())
    return;
  const TMVPageInfo& Page = PrintableData.Pages.Items(PageNo - 1);
  if (Page.FirstDrawNo < 0 || Page.FirstDrawNo >= PrintableData.DrawItems.Count())
    return;
  if (SoftPageBreaks == nullptr)
    SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
  // A page that begins inside cells going on from the page before is their break, not ours.
  int32_t Part = -1;
  if (TMVMultiDrawItemInfo* Multi = PrintableData.GetPageFirstPart(PageNo, Part);
      Multi != nullptr && Multi->PartHasOwnPageBreaks(Part)) {
    Multi->AddPartPageBreaks(Part);
    return;
  }
  const TMVDrawLineInfo& First = *PrintableData.DrawItems[Page.FirstDrawNo];
  auto Break = std::make_unique<TMVSoftPageBreakInfo>();
  Break->ItemNo = First.ItemNo;
  // A page that begins at a later line of a text item begins at that line's first character.
  Break->ItemOffs =
      PrintableData.GetItemStyleNo(First.ItemNo) >= 0 ? std::max(First.FirstChar, 1) : 0;
  // A page that begins inside a split picture begins at the first row of the part it shows;
  // the view draws the break that far below the item's top.
  Break->ExtraData = PrintableData.GetPageFirstPartStart(PageNo);
  SoftPageBreaks->Add(std::move(Break));
}
