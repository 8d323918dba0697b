// Formatting a whole document (FormatDocument), the minimal-width computations that decide how
// wide the document must be, and the steps after a run: embedded controls and hyperlink
// rectangles moved to their draw items.
#include "engine/layout/FormattedData.h"

#include <algorithm>
#include <cstring>

#include "engine/layout/FontInfoCache.h"
#include "engine/layout/LineState.h"
#include "engine/model/EditServices.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"

namespace {

// The scale to measure with: none when the device has the screen's resolution on both axes.
const TMVFormatScale* EffectiveScale(const TMVFormatScale* Scale) {
  if (Scale == nullptr)
    return nullptr;
  if (Scale->Resolution.OneToOne())
    return nullptr;
  return Scale;
}

int32_t ScaleX(int32_t Value, const TMVFormatScale* Scale) {
  return Scale != nullptr ? ScreenToDeviceX(Value, Scale->Resolution) : Value;
}

bool IsLineBreakSpace(const std::string& Text, int32_t Index, bool Unicode) {
  if (!Unicode)
    return Text[size_t(Index)] == ' ';
  return Text[size_t(2 * Index)] == ' ' && Text[size_t(2 * Index + 1)] == 0;
}

// The widest piece of Text between break opportunities, spaces at a piece's end not counted.
// Single-byte text breaks only at spaces; UTF-16 text where the line-break table allows.
int32_t WidestUnbreakablePiece(const std::string& Text, bool Unicode, const TCanvas& Canvas) {
  const uint8_t Options = Unicode ? mvioUnicode : 0;
  const int32_t Count = ItemTextLength(Text, Options);
  if (Count == 0)
    return 0;
  std::vector<int32_t> Extents;
  int32_t Fit = 0;
  TSize Size;
  GetTextExtentExCore(Canvas, Text.data(), Count, -1, Fit, &Extents, Options, Size);
  auto ExtentBefore = [&](int32_t Index) { return Index <= 0 ? 0 : Extents[size_t(Index - 1)]; };
  // A piece ends after its last character that is not a space.
  auto PieceWidth = [&](int32_t First, int32_t Last) {
    while (Last >= First && IsLineBreakSpace(Text, Last, Unicode))
      --Last;
    return Last < First ? 0 : ExtentBefore(Last + 1) - ExtentBefore(First);
  };
  int32_t Widest = 0;
  if (!Unicode) {
    int32_t First = 0;
    for (int32_t I = 0; I <= Count; ++I)
      if (I == Count || Text[size_t(I)] == ' ') {
        Widest = std::max(Widest, PieceWidth(First, I - 1));
        First = I + 1;
      }
    return Widest;
  }
  const std::u16string Chars = mvx::ItemBytesToWide(Text);
  int32_t Last = Count - 1;
  while (Last >= 0) {
    int32_t Break = FindLineBreakBefore(Chars.data(), Last, false);
    if (Break >= Last)
      Break = Last - 1;  // every walk step takes at least one character
    Widest = std::max(Widest, PieceWidth(std::max(Break + 1, 0), Last));
    Last = Break;
  }
  return Widest;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font information cache of a run

void TCustomMVFormattedData::CreateFontInfoCache(TCanvas&) {}

TMVFontInfoCache* TCustomMVFormattedData::GetFontInfoCache(TCanvas& Canvas, TCustomMVFormattedData* Requester) {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(GetAbsoluteRootData());
  if (Root != nullptr && Root != this)
    return Root->GetFontInfoCache(Canvas, Requester);
  TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return nullptr;
  // No cache is kept here: the requester gets one of its own and frees it.
  return new TMVFontInfoCacheLowResource(Requester, *Style, Canvas, (GetControlFlags() & mvflStyleResolution) != 0);
}

void TCustomMVFormattedData::DestroyFontInfoCache(TMVFontInfoCache*& Cache) {
  if (Cache == nullptr || Cache->Owner != this)
    return;
  delete Cache;
  Cache = nullptr;
}

// ---------------------------------------------------------------------------------------------
// FormatDocument

void TCustomMVFormattedData::Format(bool FlagA) {
  FormatDocument(false, true, FlagA, false, false, GetFormatCanvas(), 0, false);
}

void TCustomMVFormattedData::FormatDocument(bool KeepPosition, bool FullFormat, bool ReformatFlagA,
                                            bool ReformatFlagB, bool OnlyTail, TCanvas* Canvas, int32_t Depth,
                                            bool NoScroll) {
  // 1. A call from the scroller while the area size is being set.
  if (InAreaResize != 0) {
    InAreaResize = 0;
    return;
  }
  // 2. Nested runs go through the nested documents; a repeat happens at most once.
  if (Depth > 1 || GetStyle() == nullptr || (State() & mvstFormatting) != 0)
    return;
  if (OnlyTail && LastFormattedItemNo + 1 >= GetItemCount())
    return;
  if (Canvas == nullptr)
    Canvas = GetFormatCanvas();
  if (Canvas == nullptr)
    return;

  const bool Outermost = Depth == 0;
  if (Outermost)
    SetState(State() | mvstFormatting);
  // The font cache serves the minimal widths and the layout alike; a repeat for a changed
  // client area makes its own.
  CreateFontInfoCache(*Canvas);
  TMVFontInfoCache* Cache = GetFontInfoCache(*Canvas, this);
  TMVFontInfoCache* const OuterCache = FRunFontCache;
  FRunFontCache = Cache;
  auto Finish = [&] {
    FRunFontCache = OuterCache;
    FMinWidthFloor = -1;
    DestroyFontInfoCache(Cache);
    // 8. Also after an exception.
    if (!Outermost)
      return;
    SetState(State() & ~mvstFormatting);
    LastFormattedItemNo = GetItemCount() - 1;
    NotifyItemsFormatted(0, GetItemCount() - 1, false);
    NotifyFormatted();
  };
  try {
    // 3. What to restore afterwards.
    int32_t SelStartItem = -1, SelEndItem = -1, SelStartItemOffs = 0, SelEndItemOffs = 0;
    int32_t AnchorItemNo = -1, AnchorDistance = 0;
    const int32_t SavedScrollPos = GetVScrollPos();
    if (KeepPosition) {
      GetSelectionBounds(SelStartItem, SelEndItem, SelStartItemOffs, SelEndItemOffs, false);
      if (!NoScroll && !DrawItems.Empty()) {
        int32_t DrawNo = std::min(FindDrawItemByY(GetVScrollPos(), 1), DrawItems.Count() - 1);
        AnchorItemNo = DrawItems[DrawNo]->ItemNo;
        GetItemFirstDrawItem(AnchorItemNo, DrawNo);
        if (DrawNo >= 0 && DrawNo < DrawItems.Count())
          AnchorDistance = GetVScrollPos() - DrawItems[DrawNo]->Top;
        else
          AnchorItemNo = -1;
      }
    }

    // 4. Widths.
    TMVFormatScale Scale;
    GetDeviceScale(*Canvas, Scale.Resolution);
    Scale.LeftMargin = ScreenToDeviceX(GetLeftMargin(), Scale.Resolution);
    Scale.RightMargin = ScreenToDeviceX(GetRightMargin(), Scale.Resolution);
    const int32_t FirstItemNo = OnlyTail ? LastFormattedItemNo + 1 : 0;
    const int32_t MinTextWidth = ScreenToDeviceX(GetMinTextWidth(), Scale.Resolution);
    const int32_t ClientTextWidth = GetWidth() - Scale.LeftMargin - Scale.RightMargin;
    const int32_t OldDocumentWidth = DocumentWidth;
    const int32_t OldTextWidth = TextWidth;
    // Only a minimal width above these matters here.
    FMinWidthFloor = std::max({ClientTextWidth, MinTextWidth, 0});
    const int32_t MinDocWidth = CalculateMinDocWidth(FirstItemNo, &Scale, *Canvas);
    FMinWidthFloor = -1;
    DocumentWidth = std::max({ClientTextWidth, MinDocWidth, MinTextWidth});
    // The lines laid out before the tail keep their width: the document does not narrow under
    // them.
    if (OnlyTail)
      DocumentWidth = std::max(DocumentWidth, OldDocumentWidth);
    if (GetOptions().Contains(mvoClientTextWidth)) {
      TextWidth = std::max(ClientTextWidth, MinTextWidth);
    } else {
      TextWidth = DocumentWidth;
      const int32_t MaxTextWidth = ScreenToDeviceX(GetMaxTextWidth(), Scale.Resolution);
      if (MaxTextWidth > 0 && MaxTextWidth < TextWidth)
        TextWidth = MaxTextWidth;
    }

    // 5. The items.
    if (FullFormat || !KeepPosition || TextWidth != OldTextWidth || DocumentWidth != OldDocumentWidth)
      LayOutItems(OnlyTail, *Canvas, Scale, ReformatFlagA, ReformatFlagB, Cache);

    // 6. The scroller learns the size; a scroll bar that came or went changes the client area,
    // and the document is laid out once more for it.
    const int32_t OldClientWidth = GetWidth(), OldClientHeight = GetHeight();
    InAreaResize = 1;
    SetDocumentAreaSize(GetLeftMargin() + DocumentWidth + GetRightMargin(), DocumentHeight, true);
    InAreaResize = 0;
    if (GetWidth() != OldClientWidth || GetHeight() != OldClientHeight) {
      FRunFontCache = OuterCache;
      SetState(State() & ~mvstFormatting);
      FormatDocument(KeepPosition, FullFormat, ReformatFlagA, ReformatFlagB, false, Canvas, Depth + 1, false);
      if (Outermost)
        SetState(State() | mvstFormatting);
      FRunFontCache = Cache;
    }

    // 7. Position, controls and selection back.
    if (Outermost) {
      if (KeepPosition && !NoScroll) {
        const int32_t DrawNo = AnchorItemNo >= 0 ? FindItemFirstDrawItem(AnchorItemNo) : -1;
        ScrollTo(DrawNo >= 0 ? DrawItems[DrawNo]->Top + AnchorDistance : 0, false);
      }
      AdjustControlPlacement();
      if (OnlyTail)
        ScrollTo(GetOptions().Contains(mvoScrollToEnd) ? std::max(0, DocumentHeight - GetHeight()) : SavedScrollPos,
                 false);
      if (KeepPosition)
        SetSelectionBounds(SelStartItem, SelEndItem, SelStartItemOffs, SelEndItemOffs);
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

void TCustomMVFormattedData::LayOutItems(bool OnlyTail, TCanvas& Canvas, const TMVFormatScale& Scale,
                                         bool ReformatFlagA, bool ReformatFlagB, TMVFontInfoCache* Cache) {
  TMVStyle& Style = *GetStyle();
  const int32_t ItemCount = GetItemCount();
  auto SpaceAfterOf = [&](int32_t ItemNo) {
    return ScreenToDeviceY(Style.ParaStyles().Items(GetItemParaNo(ItemNo))->SpaceAfter(), Scale.Resolution);
  };

  TMVLineState S;
  int32_t FirstItemNo = 0;
  if (OnlyTail) {
    // Continue below the last line laid out, where its paragraph's space after began.
    S.BaselineY = DocumentHeight - GetBottomMargin();
    if (LastFormattedItemNo >= 0 && LastFormattedItemNo < ItemCount)
      S.BaselineY -= SpaceAfterOf(LastFormattedItemNo);
    FirstItemNo = LastFormattedItemNo + 1;
  } else {
    S.BaselineY = GetTopMargin();
    ResetFormatting();
  }
  S.InsertAt = DrawItems.Count();
  S.MaxLength = GetMaxLength();
  S.WordWrap = GetWordWrap();
  S.ReformatFlagA = ReformatFlagA;
  S.ReformatFlagB = ReformatFlagB;
  S.Canvas = &Canvas;

  BeforeFormat(Canvas);
  S.FontCache = Cache;
  {
    std::string DisplayText;
    for (int32_t ItemNo = FirstItemNo; ItemNo < ItemCount; ++ItemNo)
      LayOutItem(ItemNo, S, Scale, Canvas, DisplayText);
    FinishTab(S);
    FinishLine(Scale, S.LineWidth + S.LineStart, Canvas, S.NoLineYet, S.Extra, S.HasAbsAlign,
               (State() & mvstLastParaAborted) == 0, S.InsertAt);
  }

  DocumentHeight = GetBottomMargin() + S.BaselineY + S.PendingDescent + S.Extra;
  if (ItemCount > 0)
    DocumentHeight += SpaceAfterOf(ItemCount - 1);
  AdjustVSmallStep();
  UpdateJumpRects();
}

// ---------------------------------------------------------------------------------------------
// Minimal widths

int32_t TCustomMVFormattedData::CalculateMinDocWidth(int32_t FromItemNo, const TMVFormatScale* Scale,
                                                     TCanvas& Canvas) {
  if (FromItemNo < 0)
    FromItemNo = 0;
  if (FromItemNo >= GetItemCount())
    return 0;
  int32_t ParaFirstItemNo = -1;
  return CalcMinParasWidthEx(FromItemNo, GetItemCount() - 1, Canvas, EffectiveScale(Scale), ParaFirstItemNo);
}

int32_t TCustomMVFormattedData::CalcMinParasWidthEx(int32_t First, int32_t Last, TCanvas& Canvas,
                                                    const TMVFormatScale* Scale, int32_t& ParaFirstItemNo) {
  if (GetItemCount() == 0 || Last < First)
    return 0;
  int32_t NewFirst = 0, NewLast = 0;
  ExpandToParaSections(First, Last, NewFirst, NewLast);
  int32_t Widest = 0;
  for (int32_t ItemNo = NewFirst; ItemNo <= NewLast; ++ItemNo)
    if (ItemNo == NewFirst || StartsNewLineAt(ItemNo))
      Widest = std::max(Widest, CalcMinLineWidth(ItemNo, ParaFirstItemNo, Canvas, Scale));
  return Widest;
}

int32_t TCustomMVFormattedData::CalculateMinParasWidth(int32_t First, int32_t Last) {
  TCanvas* Canvas = GetFormatCanvas();
  if (Canvas == nullptr)
    return 0;
  int32_t ParaFirstItemNo = -1;
  return CalcMinParasWidthEx(First, Last, *Canvas, nullptr, ParaFirstItemNo);
}

int32_t TCustomMVFormattedData::CalcMinLineWidth(int32_t ItemNo, int32_t& ParaFirstItemNo, TCanvas& Canvas,
                                                 const TMVFormatScale* Scale) {
  if (GetItemCount() == 0)
    return 0;
  int32_t First = 0, Last = 0;
  ExpandToParaSections(ItemNo, ItemNo, First, Last);
  return CalcMinSectionWidth(First, Last, ParaFirstItemNo, Canvas, Scale);
}

// The minimal width of the section First..Last: a section that cannot wrap needs its whole
// width beside the indent, any other its widest unbreakable piece.
int32_t TCustomMVFormattedData::CalcMinSectionWidth(int32_t First, int32_t Last, int32_t& ParaFirstItemNo,
                                                    TCanvas& Canvas, const TMVFormatScale* Scale) {
  TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return 0;
  const bool NoWrap = Style->ParaStyles().Items(GetItemParaNo(First))->Options().Contains(mvpaoNoWrap);
  if (!NoWrap && GetWordWrap())
    return CalcMinWordsWidth(First, Last, Canvas, Scale, ParaFirstItemNo);
  int32_t Width = GetLineIndentWidth(First, ParaFirstItemNo, Canvas, Scale);
  for (int32_t ItemNo = First; ItemNo <= Last; ++ItemNo) {
    const TCustomMVItemInfo& Item = *GetItem(ItemNo);
    if (Item.StyleNo < 0) {
      Width += Item.GetMinWidth(Scale != nullptr ? &Scale->Resolution : nullptr);
      continue;
    }
    SelectMeasuringStyle(Canvas, GetActualStyleOfItem(Item), Item.ParaNo);
    Width += ItemTextWidth(GetItemTextRaw(ItemNo), Canvas, Item.ItemOptions);
  }
  return Width;
}

int32_t TCustomMVFormattedData::CalcMinWordsWidth(int32_t First, int32_t Last, TCanvas& Canvas,
                                                  const TMVFormatScale* Scale, int32_t& ParaFirstItemNo) {
  int32_t Widest = 0;
  int32_t Indent = 0;
  for (int32_t ItemNo = First; ItemNo <= Last; ++ItemNo) {
    if (ItemNo == First || StartsNewLineAt(ItemNo))
      Indent = GetLineIndentWidth(ItemNo, ParaFirstItemNo, Canvas, Scale);
    if (FMinWidthFloor >= 0 && GetItem(ItemNo)->StyleNo >= 0 && TextFitsWithoutMeasuring(ItemNo, FMinWidthFloor - Indent))
      continue;  // cannot widen the document
    Widest = std::max(Widest, Indent + GetItemMinWidth(ItemNo, Scale, Canvas));
  }
  return Widest;
}

int32_t TCustomMVFormattedData::GetItemMinWidth(int32_t ItemNo, const TMVFormatScale* Scale, TCanvas& Canvas) {
  const TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const TMVDeviceResolution* Resolution = Scale != nullptr ? &Scale->Resolution : nullptr;
  int32_t Width = 0;
  if (Item.StyleNo >= 0) {
    TMVStyle* Style = GetStyle();
    if (Style == nullptr)
      return 0;
    const int32_t StyleNo = GetActualStyleOfItem(Item);
    SelectMeasuringStyle(Canvas, StyleNo, Item.ParaNo);
    std::string DisplayText;
    PrepareTextForDisplay(GetItemTextRaw(ItemNo), *Style->TextStyles().Items(StyleNo), false, false, false,
                          DisplayText);
    Width = WidestUnbreakablePiece(DisplayText, Item.IsUnicode(), Canvas);
  } else {
    Width = Item.GetMinWidth(Resolution);
  }
  // A list marker and the start of its text always share a line.
  if (ItemNo > 0 && Item.GetSameLineFlag() && GetItem(ItemNo - 1)->StyleNo == mvsListMarker)
    Width += GetItem(ItemNo - 1)->GetMinWidth(Resolution);
  return Width;
}

void TCustomMVFormattedData::SelectMeasuringStyle(TCanvas& Canvas, int32_t StyleNo, int32_t ParaNo) {
  TMVFontInfoCache* Cache = FRunFontCache;
  if (Cache != nullptr && Cache->Canvas == &Canvas && StyleNo >= 0 && StyleNo < Cache->SlotCount()) {
    Cache->BiDiMode = GetParaBiDiMode(ParaNo);
    Cache->GetItem(StyleNo);
    return;
  }
  GetStyle()->ApplyStyle(Canvas, StyleNo, GetParaBiDiMode(ParaNo), (GetControlFlags() & mvflStyleResolution) != 0,
                         nullptr, false);
}

bool TCustomMVFormattedData::TextFitsWithoutMeasuring(int32_t ItemNo, int32_t Limit) {
  TMVFontInfoCache* Cache = FRunFontCache;
  const TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const int32_t StyleNo = GetActualStyleOfItem(Item);
  if (Cache == nullptr || Limit < 0 || StyleNo < 0 || StyleNo >= Cache->SlotCount())
    return false;
  if (ItemNo > 0 && Item.GetSameLineFlag() && GetItem(ItemNo - 1)->StyleNo == mvsListMarker)
    return false;  // the marker's width joins it
  const TMVFontInfoCacheItem* Entry = Cache->Items(StyleNo);
  if (Entry == nullptr)
    Entry = Cache->GetItem(StyleNo);
  // Capitals may be longer than the stored text; a character extra widens every advance.
  if (Entry->FontInfo == nullptr || Entry->FontInfo->StyleEx().Contains(mvfsAllCaps) ||
      Entry->FontInfo->CharSpacing() != 0 || Entry->TextMetric.tmMaxCharWidth <= 0)
    return false;
  // A simulated bold face advances one more than its widest glyph.
  const int64_t LongestAllowed = int64_t(Limit) / (int64_t(Entry->TextMetric.tmMaxCharWidth) + 1);
  const std::string& Text = GetItemTextRaw(ItemNo);
  if (!Item.IsUnicode()) {
    // Runs between spaces, found by the byte search.
    const char* const End = Text.data() + Text.size();
    for (const char* Run = Text.data(); Run < End;) {
      const char* Space = static_cast<const char*>(std::memchr(Run, ' ', size_t(End - Run)));
      if (Space == nullptr)
        Space = End;
      if (Space - Run > LongestAllowed)
        return false;
      Run = Space + 1;
    }
    return true;
  }
  int64_t Run = 0;
  for (size_t I = 0; I + 1 < Text.size(); I += 2) {
    Run = Text[I] == ' ' && Text[I + 1] == 0 ? 0 : Run + 1;
    if (Run > LongestAllowed)
      return false;
  }
  return true;
}

int32_t TCustomMVFormattedData::GetLineIndentWidth(int32_t ItemNo, int32_t& ParaFirstItemNo, TCanvas&,
                                                   const TMVFormatScale* Scale) {
  const int32_t SectionFirst = GetFirstParaSectionItem(ItemNo);
  // The walks over sections pass every paragraph start: the cached first item follows them, so
  // a later paragraph is never judged by an earlier one's list marker.
  if (StartsParagraphAt(SectionFirst))
    ParaFirstItemNo = SectionFirst;
  return ScaleX(GetParaMinIndent(SectionFirst, ParaFirstItemNo), Scale);
}

int32_t TCustomMVFormattedData::CalculateMinParaWidth(int32_t ItemNo) {
  TCanvas* Canvas = GetFormatCanvas();
  if (Canvas == nullptr || GetItemCount() == 0)
    return 0;
  int32_t ParaFirstItemNo = -1;
  return CalcMinLineWidth(ItemNo, ParaFirstItemNo, *Canvas, nullptr);
}

int32_t TCustomMVFormattedData::GetMinParaWidth(int32_t ItemNo) { return CalculateMinParaWidth(ItemNo); }

int32_t TCustomMVFormattedData::CalculateMinItemsWidth(int32_t First, int32_t Last) {
  TCanvas* Canvas = GetFormatCanvas();
  if (Last < First || Canvas == nullptr || GetItemCount() == 0)
    return 0;
  int32_t FirstSectionStart = 0, FirstSectionEnd = 0, LastSectionStart = 0, LastSectionEnd = 0;
  ExpandToParaSections(First, First, FirstSectionStart, FirstSectionEnd);
  ExpandToParaSections(Last, Last, LastSectionStart, LastSectionEnd);
  TMVStyle* Style = GetStyle();
  auto CannotWrap = [&](int32_t ItemNo) {
    return !GetWordWrap() ||
           (Style != nullptr && Style->ParaStyles().Items(GetItemParaNo(ItemNo))->Options().Contains(mvpaoNoWrap));
  };
  int32_t ParaFirstItemNo = -1;
  // Part of a section: the whole section when it cannot wrap, else the words of the part.
  auto PartWidth = [&](int32_t From, int32_t To) {
    if (CannotWrap(From))
      return CalcMinLineWidth(From, ParaFirstItemNo, *Canvas, nullptr);
    return CalcMinWordsWidth(From, To, *Canvas, nullptr, ParaFirstItemNo);
  };
  if (FirstSectionStart == LastSectionStart)
    return PartWidth(First, Last);
  int32_t Widest = std::max(PartWidth(First, FirstSectionEnd), PartWidth(LastSectionStart, Last));
  if (FirstSectionEnd + 1 <= LastSectionStart - 1)
    Widest = std::max(Widest, CalcMinParasWidthEx(FirstSectionEnd + 1, LastSectionStart - 1, *Canvas, nullptr,
                                                  ParaFirstItemNo));
  return Widest;
}

// ---------------------------------------------------------------------------------------------
// After a run

void TCustomMVFormattedData::AdjustControlPlacement() { AdjustControlPlacement(0, DrawItems.Count() - 1); }

void TCustomMVFormattedData::AdjustControlPlacement(int32_t FirstDrawNo, int32_t LastDrawNo) {
  if ((GetControlFlags() & mvflPrintable) != 0 || (State() & mvstPlacingControls) != 0)
    return;
  if (GetControl() == nullptr)
    return;  // no owning control: no windows to move
  mvx::TStateBitGuard Placing(*this, mvstPlacingControls);
  const int32_t XShift = GetHScrollPos(), YShift = GetVScrollPos();
  const int32_t First = std::max(FirstDrawNo, 0);
  const int32_t Last = std::min(LastDrawNo, DrawItems.Count() - 1);
  bool Found = false;
  for (int32_t DrawNo = First; DrawNo <= Last; ++DrawNo) {
    const TMVDrawLineInfo& D = *DrawItems[DrawNo];
    TCustomMVItemInfo* Item = GetItem(D.ItemNo);
    // Text items place nothing; testing the style first keeps the type test off the common case.
    if (Item->StyleNo >= 0)
      continue;
    Found = Found || Item->GetBoolProperty(mviqOwnsControl) || Item->GetBoolProperty(mviqHasSubDocuments);
    if (auto* NonText = dynamic_cast<TMVNonTextItemInfo*>(Item))
      NonText->PlaceAt(D.Left - XShift, D.Top - YShift, true);
  }
  // A walk over every draw item knows; a walk over some only learns that there are some.
  if (First == 0 && Last == DrawItems.Count() - 1)
    FMayHavePlacedItems = Found;
  else
    FMayHavePlacedItems = FMayHavePlacedItems || Found;
}

void TCustomMVFormattedData::UpdateJumpRects() {
  const int32_t VertOffset = GetVertOffset();
  for (int32_t I = 0; I < Jumps.Count(); ++I) {
    TMVJumpInfo& Jump = *Jumps[I];
    TCustomMVFormattedData* Data = Jump.MVData != nullptr ? Jump.MVData : this;
    if (Jump.DrawItemNo < 0 || Jump.DrawItemNo >= Data->DrawItems.Count())
      continue;
    int32_t OriginX = 0, OriginY = 0;
    Data->GetOrigin(OriginX, OriginY);
    OriginY -= VertOffset;
    const TMVDrawLineInfo& D = *Data->DrawItems[Jump.DrawItemNo];
    Jump.Left = D.Left + OriginX;
    Jump.Top = D.Top + OriginY;
  }
}
