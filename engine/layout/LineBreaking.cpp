// Line breaking: the items of a formatted document become draw items one screen line after the
// other. Text is measured in its style, cut where the line may break, and placed against the
// baseline; pictures, controls, tabs and list markers are sized and placed as rectangles;
// horizontal lines and tables take lines of their own. Line completion (alignment,
// justification, spacing, right-to-left order) lives in LineCompletion.cpp.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "engine/layout/FontInfoCache.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/layout/LineFitting.h"
#include "engine/layout/LineState.h"
#include "engine/model/ControlItem.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"

namespace {

constexpr char16_t SoftHyphen = 0x00AD;

// The characters of item text as UTF-16 units (item text keeps them low byte first, which is
// this platform's order).
std::u16string_view WideView(const std::string& Bytes) {
  return {reinterpret_cast<const char16_t*>(Bytes.data()), Bytes.size() / 2};
}

// Characters Start..Start+Count-1 (0-based) of an item's display and stored text.
TMVTextPiece MakePiece(const std::string& Display, const std::string& Stored, bool Unicode,
                       int32_t Start, int32_t Count) {
  TMVTextPiece Piece;
  Piece.Unicode = Unicode;
  if (Unicode) {
    Piece.WideDisplay = WideView(Display).substr(size_t(Start), size_t(Count));
    Piece.WideStored = WideView(Stored).substr(size_t(Start), size_t(Count));
  } else {
    Piece.Display = std::string_view(Display).substr(size_t(Start), size_t(Count));
    Piece.Stored = std::string_view(Stored).substr(size_t(Start), size_t(Count));
  }
  return Piece;
}

TMVTextPiece Prefix(const TMVTextPiece& Piece, int32_t Count) {
  TMVTextPiece Result = Piece;
  if (Piece.Unicode) {
    Result.WideDisplay = Piece.WideDisplay.substr(0, size_t(Count));
    Result.WideStored = Piece.WideStored.substr(0, size_t(Count));
  } else {
    Result.Display = Piece.Display.substr(0, size_t(Count));
    Result.Stored = Piece.Stored.substr(0, size_t(Count));
  }
  return Result;
}

// Whether the lines of the paragraph wrap at all.
bool ParagraphWraps(const TMVLineState& State, const TParaInfo& Para) {
  return State.WordWrap && !Para.Options().Contains(mvpaoNoWrap);
}

int32_t ScaleX(int32_t Value, const TMVFormatScale& Scale) {
  return ScreenToDeviceX(Value, Scale.Resolution);
}
int32_t ScaleY(int32_t Value, const TMVFormatScale& Scale) {
  return ScreenToDeviceY(Value, Scale.Resolution);
}

// The size an inline item takes on the line: the item sizes its draw item itself when its size
// depends on the document (tabs, markers, labels, controls sized in percent), otherwise its
// own size scaled to the device. Descent lies below the baseline; Offset is placed before it.
struct TRectItemSize {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Descent = 1;
  int32_t Offset = 0;
  int32_t JustifyExtra = 0;
};

TRectItemSize MeasureRectItem(TCustomMVFormattedData& Data, TCustomMVItemInfo& Item,
                              int32_t DocWidth, const TMVFormatScale& Scale, TCanvas& Canvas,
                              TMVStyle& Style) {
  TRectItemSize Size;
  const bool StyleResolution = (Data.GetControlFlags() & mvflStyleResolution) != 0;
  const bool SameResolution = Scale.Resolution.OneToOne();
  if (auto* Tab = dynamic_cast<TMVTabItemInfo*>(&Item)) {
    Tab->CalcSizeForDocWidth(Canvas, Style, StyleResolution, Size.Width, Size.Height, Size.Descent);
    Size.Width = 0;
    return Size;
  }
  if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(&Item)) {
    const bool RightToLeft = Data.GetParaBiDiMode(Item.ParaNo) == mvbdRightToLeft;
    const TMVMarkerBox Box =
        MeasureMarker(*Marker, Style.ListStyles(), Canvas,
                      SameResolution ? nullptr : &Scale.Resolution, false, RightToLeft);
    Size.Width = Box.Width;
    Size.Height = Box.Height;
    Size.Descent = Box.Descent;
    Size.Offset = Box.Offset;
    Size.JustifyExtra = Box.Shift;
    Marker->MarkerWidth = Box.Width;
    Marker->MarkerHeight = Box.Height;
    Marker->MarkerDescent = Box.Descent;
    Marker->MarkerOverhang = Box.Overhang;
    return Size;
  }
  if (auto* Label = dynamic_cast<TMVLabelItemInfo*>(&Item)) {
    Label->UpdateMe();
    Size.Width = ScaleX(Label->LabelWidth, Scale);
    Size.Height = ScaleY(Label->LabelHeight, Scale);
    Size.Descent = ScaleY(Label->LabelDescent, Scale);
    return Size;
  }
  if (auto* Control = dynamic_cast<TMVControlItemInfo*>(&Item);
      Control && Control->PercentWidth >= 1 && Control->PercentWidth <= 100) {
    Control->CalcSizeForDocWidth(DocWidth, false, Scale.Resolution, Size.Width, Size.Height,
                                 Size.Descent);
    return Size;
  }
  auto* NonText = dynamic_cast<TMVNonTextItemInfo*>(&Item);
  if (!NonText)
    return Size;
  Size.Width = ScaleX(NonText->GetItemWidth(&Style), Scale);
  Size.Height = ScaleY(NonText->GetItemHeight(&Style), Scale);
  if (dynamic_cast<TMVControlItemInfo*>(&Item))
    Size.Descent = ScaleY(NonText->GetSpacingY(), Scale);
  return Size;
}

}  // namespace

// --- Text styles ---------------------------------------------------------------------------

namespace {

// Step 1: the measuring canvas, metrics and shift of text style StyleNo. The external leading
// counts only when the control asks for it.
void SelectTextStyle(TCustomMVFormattedData& Data, TMVLineState& State, int32_t StyleNo,
                     TMVBiDiMode ParaBiDiMode, TMVBiDiMode ItemBiDiMode,
                     const TMVFormatScale& Scale) {
  if (StyleNo == State.CurStyleNo || !State.FontCache)
    return;
  State.FontCache->CurrentStyleNo = State.CurStyleNo;
  State.FontCache->BiDiMode = ParaBiDiMode;
  TMVFontInfoCacheItem* Entry = State.FontCache->GetItem(StyleNo);
  State.CurStyleNo = StyleNo;
  State.TextMetric = Entry->TextMetric;
  if ((Data.GetControlFlags() & mvflUseExternalLeading) == 0)
    State.TextMetric.tmExternalLeading = 0;
  State.CurVShift = Entry->VerticalOffset;
  State.Canvas = Entry->Canvas;
  State.HyphenWidth = Entry->HyphenWidth;
  State.HyphenHeight = Entry->HyphenHeight;
  const int32_t CharSpacing = Entry->FontInfo ? Entry->FontInfo->CharSpacing() : 0;
  if (CharSpacing != 0 &&
      Scale.Resolution.ScreenPixelsPerInchX != Scale.Resolution.DevicePixelsPerInchX &&
      ItemBiDiMode == mvbdUnspecified)
    State.Canvas->SetTextCharacterExtra(ScaleX(CharSpacing, Scale));
}

void SelectItemStyle(TCustomMVFormattedData& Data, TMVLineState& State, int32_t ItemNo,
                     const TMVFormatScale& Scale) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  SelectTextStyle(Data, State, Data.GetActualStyleOfItem(Item), Data.GetParaBiDiMode(Item.ParaNo),
                  Data.GetItemBiDiMode(ItemNo), Scale);
}

// The item's text as line breaking measures it: soft hyphens as zero-width spaces, whether or
// not special characters are shown, so that showing them never changes the lines.
std::string DisplayTextOf(TCustomMVFormattedData& Data, int32_t ItemNo) {
  std::string Result;
  TMVStyle* Style = Data.GetStyle();
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  PrepareTextForDisplay(Data.GetItemTextRaw(ItemNo),
                        *Style->TextStyles().Items(Data.GetActualStyleOfItem(Item)), false, false,
                        false, Result);
  return Result;
}

// The cache entry of another text style than the selected one. On a shared canvas asking for
// it selects its font, so the selected style must be selected again before the next measure.
TMVFontInfoCacheItem* OtherStyleEntry(TMVLineState& State, int32_t StyleNo) {
  TMVFontInfoCacheItem* Entry = State.FontCache->GetItem(StyleNo);
  if (StyleNo != State.CurStyleNo)
    State.CurStyleNo = -1;
  return Entry;
}

// Whether item ItemNo directly follows a list marker on its line.
bool FollowsMarker(const TCustomMVFormattedData& Data, int32_t ItemNo) {
  return ItemNo > 0 && Data.GetItem(ItemNo)->GetSameLineFlag() &&
         Data.GetItem(ItemNo - 1)->StyleNo == mvsListMarker;
}

bool NextItemContinues(const TCustomMVFormattedData& Data, int32_t ItemNo) {
  return ItemNo + 1 < Data.GetItemCount() && Data.GetItem(ItemNo + 1)->GetSameLineFlag();
}

// Step 2: how many characters of Piece fit in what is left of the line. FitWidth gets their
// extent width when the search measured it (-1 otherwise).
int32_t FitCount(const TCustomMVFormattedData& Data, const TMVLineState& State,
                 const TMVTextPiece& Piece, bool Wraps, int32_t& FitWidth) {
  FitWidth = -1;
  int32_t Count = Piece.Count();
  if (State.MaxLength > 0 && Wraps)
    Count = std::max(0, std::min(Count, State.MaxLength - State.CharsOnLine));
  if (!Wraps)
    return Count;
  const TMVTextPiece Part = Prefix(Piece, Count);
  const TCanvas& Canvas = *State.Canvas;
  const int32_t Width = std::max(State.LineWidth - State.PenX, 0);
  const bool Printing = (Data.GetControlFlags() & mvflPrinting) != 0;
  if (Printing || (Part.Unicode && !WideApiAvailable))
    return FitCharsEx(Canvas, Part, Width, State.HyphenWidth);
  if (!Part.Unicode)
    return FitCharsA(Canvas, Part.Display, Width, &FitWidth);
  int32_t Fit =
      FitCharsW(Canvas, Part.WideDisplay, Part.WideStored, Width, State.HyphenWidth, &FitWidth);
  const int32_t Adjusted = AdjustToCharStart(Part.WideStored, Fit);
  if (Adjusted != Fit) {
    FitWidth = -1;
    Fit = RemeasureFitCount(Canvas, Part.WideDisplay, Part.WideStored, Adjusted, Width);
  }
  return Fit;
}

// Starts a screen line with a draw item whose content reaches Ascent above the baseline
// (step 4.g), or places it on the current line against the baseline.
void PlaceOnLine(TCustomMVFormattedData& Data, TMVLineState& State, TMVDrawLineInfo& DrawItem,
                 bool StartsLine, int32_t Ascent) {
  if (StartsLine) {
    DrawItem.StartsLine = 255;
    State.BaselineY += State.Extra;
    State.Extra = 0;
    DrawItem.Top = State.BaselineY + State.PendingDescent;
    State.LineAscent = Ascent;
    State.BaselineY = DrawItem.Top + State.LineAscent;
  } else {
    DrawItem.StartsLine = 0;
    Data.RaiseLineAscent(Ascent, State);
    DrawItem.Top = State.BaselineY - Ascent;
  }
}

// The draw item of a non-text item: when laid out for printing, the item makes its own (a
// picture may be split over pages).
std::unique_ptr<TMVDrawLineInfo> NewItemDrawItem(const TCustomMVFormattedData& Data, const TCustomMVItemInfo& Item,
                                                 int32_t ItemNo, const TMVFormatScale& Scale) {
  if ((Data.GetControlFlags() & mvflItemsCreateDrawItems) != 0)
    return mvx::CreateItemDrawLineInfo(Item, ItemNo, Scale.Resolution);
  auto DrawItem = std::make_unique<TMVDrawLineInfo>();
  DrawItem->ItemNo = ItemNo;
  return DrawItem;
}

// Inserts the draw item at InsertAt; the item's first draw item is remembered unless the items
// belong to another document too.
int32_t InsertDrawItem(TCustomMVFormattedData& Data, TMVLineState& State,
                       std::unique_ptr<TMVDrawLineInfo> DrawItem, TCustomMVItemInfo& Item,
                       bool FirstPiece) {
  const int32_t DrawNo = State.InsertAt;
  if (FirstPiece && !Data.SharesItems())
    Item.DrawItemNo = DrawNo;
  Data.DrawItems.Insert(DrawNo, std::move(DrawItem));
  ++State.InsertAt;
  return DrawNo;
}

void AddJump(TCustomMVFormattedData& Data, const TMVDrawLineInfo& DrawItem, int32_t DrawNo,
             int32_t Id, TCursor Cursor) {
  auto Jump = std::make_unique<TMVJumpInfo>();
  Jump->MVData = &Data;
  Jump->Left = DrawItem.Left;
  Jump->Top = DrawItem.Top;
  Jump->Width = DrawItem.Width;
  Jump->Height = DrawItem.Height;
  Jump->Id = Id;
  Jump->DrawItemNo = DrawNo;
  Jump->Cursor = Cursor;
  Data.Jumps.Add(std::move(Jump));
}

}  // namespace

// --- Text pieces -----------------------------------------------------------------------------

namespace {

// Step 7: a horizontal line or a table takes a line of its own, below the finished one.
void PlaceFullLineItem(TCustomMVFormattedData& Data, TCustomMVItemInfo& Item, int32_t ItemNo,
                       TMVLineState& State, const TMVFormatScale& Scale, TCanvas& Canvas) {
  TMVStyle& Style = *Data.GetStyle();
  Data.FinishTab(State);
  Data.FinishLine(Scale, State.LineWidth + State.LineStart, Canvas, State.NoLineYet, State.Extra,
                  State.HasAbsAlign, true, State.InsertAt);
  State.BaselineY += State.Extra;
  State.Extra = 0;
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  int32_t Spacing = Para.SpaceBefore();
  if (ItemNo > 0)
    Spacing += Style.ParaStyles().Items(Data.GetItem(ItemNo - 1)->ParaNo)->SpaceAfter();
  State.PendingDescent += ScaleY(Spacing, Scale);
  std::unique_ptr<TMVDrawLineInfo> DrawItem = NewItemDrawItem(Data, Item, ItemNo, Scale);
  DrawItem->StartsLine = 255;
  if (Item.StyleNo == mvsBreak) {
    State.PendingDescent += ScaleY(Style.ParaStyles().Items(0)->SpaceBefore(), Scale);
    const int32_t C = ScaleY(5, Scale);
    DrawItem->Left = Scale.LeftMargin;
    DrawItem->Top = State.BaselineY + State.PendingDescent;
    DrawItem->Width = Data.TextWidth;
    DrawItem->Height = 2 * C + 1;
    State.BaselineY += C + State.PendingDescent + 1;
    State.PendingDescent = C;
    State.LineAscent = C;
  } else {
    const int32_t LeftIndent = ScaleX(Para.LeftIndent(), Scale);
    State.LineWidth = Data.TextWidth - LeftIndent - ScaleX(Para.RightIndent(), Scale);
    const TMVDeviceResolution* Device = Scale.Resolution.OneToOne() ? nullptr : &Scale.Resolution;
    TRectItemSize Size;
    auto* Sized = dynamic_cast<TMVNonTextItemInfo*>(&Item);
    if (Sized != nullptr && Item.PrepareForLineWidth(State.LineWidth, Canvas, Device)) {
      Size.Width = Sized->GetItemWidth(&Style);
      Size.Height = Sized->GetItemHeight(&Style);
    } else {
      Size = MeasureRectItem(Data, Item, State.LineWidth, Scale, Canvas, Style);
    }
    int32_t X = 0;
    if (Para.Alignment() == mvaRight)
      X = State.LineWidth - Size.Width;
    else if (Para.Alignment() == mvaCenter)
      X = (State.LineWidth - Size.Width) / 2;
    DrawItem->Left = LeftIndent + Scale.LeftMargin + std::max(X, 0) + Size.Offset;
    DrawItem->Top = State.BaselineY + State.PendingDescent;
    DrawItem->Width = Size.Width;
    DrawItem->Height = Size.Height;
    State.BaselineY += State.PendingDescent + Size.Height;
    State.LineAscent = Size.Height;
    State.PendingDescent = 0;
  }
  State.PenX = 0;
  State.CharsOnLine = 0;
  State.AtLineStart = false;
  InsertDrawItem(Data, State, std::move(DrawItem), Item, true);
}

}  // namespace

void TCustomMVFormattedData::FormatItemPiece(const std::string& DisplayText,
                                             const std::string& Text, TMVLineState& State,
                                             const TMVFormatScale& Scale, TCanvas& Canvas,
                                             int32_t ItemNo, int32_t Count, int32_t Start) {
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  TMVStyle& Style = *GetStyle();
  const bool Continues = Item.GetSameLineFlag();
  if (Item.StyleNo < 0) {
    if (!Continues) {
      State.AtLineStart = true;
      State.SpaceDropped = false;
    }
    if (Item.GetBoolProperty(mviqFullLine)) {
      PlaceFullLineItem(*this, Item, ItemNo, State, Scale, Canvas);
      return;
    }
    std::unique_ptr<TMVDrawLineInfo> DrawItem = NewItemDrawItem(*this, Item, ItemNo, Scale);
    PlaceRectItem(Item, ItemNo, *DrawItem, State, Scale, Canvas);
    State.AtLineStart = false;
    const bool Hypertext = Item.GetBoolPropertyWithStyle(mvsqHyperlink, &Style);
    const int32_t DrawNo = InsertDrawItem(*this, State, std::move(DrawItem), Item, true);
    if (Hypertext) {
      if (GetControlFlags() & mvflBuildJumps)
        AddJump(*this, *DrawItems[DrawNo], DrawNo, NextJumpId, Item.GetHypertextCursor());
      Item.JumpId = NextJumpId++;
    }
    return;
  }

  // Step 4: a piece of text.
  if (!Continues && Start == 0) {
    State.AtLineStart = true;
    State.SpaceDropped = false;
  }
  SelectItemStyle(*this, State, ItemNo, Scale);
  const int32_t StyleNo = GetActualStyleOfItem(Item);
  const TFontInfo& Font = *Style.TextStyles().Items(StyleNo);
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  const bool Wraps = ParagraphWraps(State, Para);
  const bool Trim = (GetControlFlags() & mvflTrim) != 0;
  const bool Jump = Font.Jump();
  const bool BuildJumps = (GetControlFlags() & mvflBuildJumps) != 0;
  const bool Unicode = Item.IsUnicode();
  const int32_t Ascent =
      State.TextMetric.tmAscent + State.TextMetric.tmExternalLeading + State.CurVShift;
  const int32_t Descent = State.TextMetric.tmDescent - State.CurVShift;
  bool NewLineNeeded = Start == 0 && !Continues;

  if (Count == 0) {
    // Step 5: an empty text item shows as a zero-width draw item of the hyphen's height.
    auto DrawItem = std::make_unique<TMVDrawLineInfo>();
    DrawItem->ItemNo = ItemNo;
    DrawItem->FirstChar = Start + 1;
    DrawItem->Height = State.HyphenHeight;
    if (NewLineNeeded) {
      WrapLine(Item, ItemNo, false, State, Scale, Canvas);
      State.PenX = 0;
      PlaceOnLine(*this, State, *DrawItem, true, Ascent);
      State.PendingDescent = Descent;
    } else {
      PlaceOnLine(*this, State, *DrawItem, false, Ascent);
      State.PendingDescent = std::max(State.PendingDescent, Descent);
    }
    DrawItem->Left = State.PenX + State.LineStart;
    State.AtLineStart = false;
    InsertDrawItem(*this, State, std::move(DrawItem), Item, Start == 0);
    if (Jump)
      Item.JumpId = -3;
    return;
  }

  const TMVTextPiece Whole = MakePiece(DisplayText, Text, Unicode, Start, Count);
  const bool AfterMarker = FollowsMarker(*this, ItemNo);
  int32_t Pos = 0;  // in Whole
  bool FirstPiece = true;
  while (Pos < Count) {
    const int32_t Remaining = Count - Pos;
    bool StartsLine = false;
    // a. A new line; with trimming, a wrapped line does not begin with the space it broke at.
    if (NewLineNeeded) {
      WrapLine(Item, ItemNo, !State.AtLineStart, State, Scale, Canvas);
      State.PenX = 0;
      if (Trim && !State.SpaceDropped && !State.AtLineStart && Remaining > 1 &&
          Whole.IsSpaceAt(Pos))
        ++Pos;
      State.SpaceDropped = false;
      NewLineNeeded = false;
      StartsLine = true;
    }
    const TMVTextPiece Rest = Whole.From(Pos);
    const int32_t RestCount = Count - Pos;
    // The first content of a line always takes something, so that every round makes progress.
    const bool MustTake = StartsLine || State.CharsOnLine == 0 || (FirstPiece && AfterMarker);
    // b.
    int32_t Fit = 0;
    int32_t FitWidth = -1;
    if (!(State.MaxLength > 0 && State.CharsOnLine >= State.MaxLength && Wraps))
      Fit = FitCount(*this, State, Rest, Wraps, FitWidth);
    const int32_t Fitted = Fit;
    // c.
    if (Fit == 0) {
      if (!MustTake) {
        State.PenX = 0;
        State.AtLineStart = false;
        NewLineNeeded = true;
        continue;
      }
      Fit = 1;
      if (Unicode && WideApiAvailable)
        Fit = std::max(1, AdjustToCharStart(Rest.WideStored, 1));
    }
    // d. Back to a break opportunity.
    bool Dropped = false;
    if (Fit < RestCount) {
      const TMVBreakResult Break =
          FindPieceBreak(Rest, Fit, {Trim, NextItemContinues(*this, ItemNo)});
      if (Break.Found) {
        Fit = Break.Count;
        Dropped = Break.SpaceDropped;
      } else if (!MustTake) {
        State.PenX = 0;
        State.AtLineStart = false;
        NewLineNeeded = true;
        continue;
      }
    }
    // e.
    const int32_t Advance = Fit + (Dropped ? 1 : 0);
    State.SpaceDropped = Dropped && Advance == RestCount;
    // f.
    auto DrawItem = std::make_unique<TMVDrawLineInfo>();
    DrawItem->ItemNo = ItemNo;
    DrawItem->FirstChar = Start + Pos + 1;
    DrawItem->CharCount = Fit;
    if (Fit == Fitted && FitWidth >= 0) {
      // Measured while fitting; an extent is always as high as the font.
      DrawItem->Width = FitWidth;
      DrawItem->Height = State.TextMetric.tmHeight;
    } else {
      const TSize Extent = MeasurePieceExtent(*State.Canvas, Rest, Fit);
      DrawItem->Width = Extent.cx;
      DrawItem->Height = Extent.cy;
    }
    // g, h.
    PlaceOnLine(*this, State, *DrawItem, StartsLine, Ascent);
    DrawItem->Left = State.PenX + State.LineStart;
    State.CharsOnLine += Fit;
    const int32_t Width = DrawItem->Width;
    const int32_t DrawNo =
        InsertDrawItem(*this, State, std::move(DrawItem), Item, FirstPiece && Start == 0);
    // i. Every piece of a hyperlink item shares one id; a later word of a justified item takes
    // the id its first word took.
    if (BuildJumps && Jump)
      AddJump(*this, *DrawItems[DrawNo], DrawNo, Start != 0 ? NextJumpId - 1 : NextJumpId,
              Font.JumpCursor());
    // j.
    if (StartsLine || State.PendingDescent < Descent)
      State.PendingDescent = Descent;
    State.PenX += Width;
    State.AtLineStart = false;
    NewLineNeeded = true;
    FirstPiece = false;
    Pos += Advance;
  }
  if (Jump && Start == 0) {
    Item.JumpId = NextJumpId;
    ++NextJumpId;
  }
}

void TCustomMVFormattedData::FormatJustifiedTextItem(int32_t ItemNo, TCanvas& Canvas,
                                                     TMVLineState& State,
                                                     const TMVFormatScale& Scale) {
  const std::string& Text = GetItemTextRaw(ItemNo);
  const std::string Display = DisplayTextOf(*this, ItemNo);
  const uint8_t Options = GetItem(ItemNo)->ItemOptions;
  const int32_t Length = ItemTextLength(Text, Options);
  if (Length == 0) {
    FormatItemPiece(Display, Text, State, Scale, Canvas, ItemNo, 0, 0);
    return;
  }
  // Each word takes the space before it, so justification finds its gaps at the pieces' starts.
  int32_t From = 0;
  while (From < Length) {
    int32_t To = From + 1;
    while (To < Length && !ItemTextIsSpaceAt(Text, To + 1, Options))
      ++To;
    FormatItemPiece(Display, Text, State, Scale, Canvas, ItemNo, To - From, From);
    From = To;
  }
}

// --- Rectangle items -------------------------------------------------------------------------

void TCustomMVFormattedData::PlaceRectItem(TCustomMVItemInfo& Item, int32_t ItemNo,
                                           TMVDrawLineInfo& DrawItem, TMVLineState& State,
                                           const TMVFormatScale& Scale, TCanvas& Canvas) {
  TMVStyle& Style = *GetStyle();
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  const bool Continues = Item.GetSameLineFlag();
  // 1. The size, for the width the paragraph leaves.
  const int32_t DocWidth =
      TextWidth - ScaleX(Para.FirstIndent() + Para.LeftIndent() + Para.RightIndent(), Scale);
  const TRectItemSize Size = MeasureRectItem(*this, Item, DocWidth, Scale, Canvas, Style);
  // Tabs, markers and labels measure with their own font on the canvas.
  if (Item.GetBoolProperty(mviqChangesFont) || Item.StyleNo == mvsTab ||
      Item.StyleNo == mvsListMarker || dynamic_cast<TMVLabelItemInfo*>(&Item))
    State.CurStyleNo = -1;
  int32_t Width = Size.Width;
  const int32_t Height = Size.Height;
  DrawItem.JustifyExtra = Size.JustifyExtra;
  // 2. A tab's provisional width, from the next stop after the pen.
  const bool IsTab = Item.StyleNo == mvsTab;
  const TMVBiDiMode BiDiMode = GetParaBiDiMode(Item.ParaNo);
  const int32_t StartStop = State.WrapIndent;
  const int32_t EndStop = TextWidth - State.RightIndent;
  auto NextStop = [&](int32_t X, std::string& Leader, TMVTabAlign& Align) {
    int32_t Position = 0;
    Style.GetNextTab(Item.ParaNo, X, Scale.Resolution, Scale.LeftMargin, Position, Leader, Align,
                     BiDiMode, StartStop, EndStop);
    return Position;
  };
  if (IsTab) {
    FinishTab(State);
    std::string Leader;
    TMVTabAlign Align = mvtaLeft;
    const int32_t X = State.PenX + State.LineStart;
    const int32_t Stop = NextStop(X, Leader, Align);
    const int32_t LineRight = State.LineStart + State.LineWidth;
    Width = Stop - X;
    if (Stop <= LineRight) {
      if (Align == mvtaRight)
        Width = 0;
      else if (Align == mvtaCenter)
        Width = std::max(2 * Stop - X - LineRight, 0);
    }
  }
  // 3. Vertical shift.
  int32_t Shift = 0;
  auto* Rect = dynamic_cast<TMVRectItemInfo*>(&Item);
  const TMVVAlign VAlign = Rect ? Rect->VAlign : mvvaBaseline;
  if (Item.GetOwnTextStyleNo() >= 0 && State.FontCache) {
    const int32_t OwnStyle =
        TCustomMVItemInfo::ResolveStyleNo(Item.GetOwnTextStyleNo(), Item.ParaNo, &Style);
    Shift = OtherStyleEntry(State, OwnStyle)->VerticalOffset;
  } else if (Rect) {
    Shift = Rect->VShiftAbs ? ScaleY(Rect->VShift, Scale) : MulDiv(Height, Rect->VShift, 100);
  }
  const bool Absolute = VAlign == mvvaAbsTop || VAlign == mvvaAbsBottom || VAlign == mvvaAbsMiddle;
  int32_t Above = 0;
  if (VAlign == mvvaBaseline)
    Above = Height - Size.Descent;
  else if (VAlign == mvvaMiddle)
    Above = Height / 2;
  // 4. Stay on the line, or 5. start one.
  const bool Fits = State.LineWidth >= State.PenX + Width &&
                    !(State.MaxLength > 0 && State.CharsOnLine == State.MaxLength);
  if (Continues && (Fits || !ParagraphWraps(State, Para) || FollowsMarker(*this, ItemNo))) {
    RaiseLineAscent(Above + Shift, State);
    DrawItem.Top = State.BaselineY - Above - Shift;
    if (!Absolute)
      State.PendingDescent = std::max(State.PendingDescent, Height - Above - Shift);
    DrawItem.StartsLine = 0;
    ++State.CharsOnLine;
    if (Absolute)
      State.HasAbsAlign = true;
  } else {
    WrapLine(Item, ItemNo, Continues, State, Scale, Canvas);
    if (Absolute)
      State.HasAbsAlign = true;
    DrawItem.StartsLine = 255;
    State.PenX = 0;
    State.BaselineY += State.Extra;
    State.Extra = 0;
    DrawItem.Top = State.BaselineY + State.PendingDescent;
    State.LineAscent = Above + Shift;
    State.BaselineY += State.PendingDescent + State.LineAscent;
    State.PendingDescent = Absolute ? 0 : Height - State.LineAscent;
    State.CharsOnLine = 1;
  }
  // 6. Across the line; a tab asks its stop again from where it now stands.
  DrawItem.Left = State.PenX + State.LineStart + Size.Offset;
  if (IsTab) {
    auto& Tab = static_cast<TMVTabItemInfo&>(Item);
    TMVTabAlign Align = mvtaLeft;
    const int32_t Stop = NextStop(DrawItem.Left, Tab.Leader, Align);
    Width = Stop - DrawItem.Left;
    if (Align != mvtaLeft) {
      Width = Align == mvtaRight
                  ? 0
                  : std::max(2 * Stop - DrawItem.Left - (State.LineStart + State.LineWidth), 0);
      State.TabDrawNo = State.InsertAt;
      State.TabAlign = Align;
      State.TabPos = Stop;
    }
  }
  DrawItem.Width = Width;
  DrawItem.Height = Height;
  // 7.
  State.PenX += Width + Size.Offset;
  DrawItem.FirstChar = 0;
  DrawItem.CharCount = 0;
}

void TCustomMVFormattedData::RaiseLineAscent(int32_t Ascent, TMVLineState& State) {
  if (Ascent <= State.LineAscent)
    return;
  const int32_t Delta = Ascent - State.LineAscent;
  for (int32_t I = State.InsertAt - 1; I >= 0; --I) {
    TMVDrawLineInfo& DrawItem = *DrawItems[I];
    DrawItem.Top += Delta;
    if (DrawItem.StartsLine)
      break;
  }
  State.BaselineY += Delta;
  State.LineAscent = Ascent;
}

// --- Ending a line ---------------------------------------------------------------------------

void TCustomMVFormattedData::WrapLine(TCustomMVItemInfo& Item, int32_t ItemNo, bool Wrapping,
                                      TMVLineState& State, const TMVFormatScale& Scale,
                                      TCanvas& Canvas) {
  TMVStyle& Style = *GetStyle();
  // 1. With trimming, a line broken inside a paragraph does not end with the space it broke at.
  const bool Trim = (GetControlFlags() & mvflTrim) != 0;
  if (Wrapping && Trim && !State.SpaceDropped && State.InsertAt > 0) {
    const int32_t LastNo = State.InsertAt - 1;
    TMVDrawLineInfo& Last = *DrawItems[LastNo];
    const TCustomMVItemInfo& LastItem = *GetItem(Last.ItemNo);
    // A space that is all the line shows stays: a line never becomes empty.
    const bool OnlyContent =
        Last.CharCount == 1 && (Last.StartsLine || FollowsMarker(*this, Last.ItemNo));
    if (LastItem.StyleNo >= 0 && Last.CharCount > 0 && !OnlyContent &&
        ItemTextIsSpaceAt(GetItemTextRaw(Last.ItemNo), Last.FirstChar + Last.CharCount - 1,
                          LastItem.ItemOptions)) {
      if (Last.CharCount == 1 && LastNo > 0 && DrawItems[LastNo - 1]->ItemNo == Last.ItemNo) {
        DrawItems.Delete(LastNo);
        --State.InsertAt;
      } else {
        --Last.CharCount;
        const int32_t Current = State.CurStyleNo;
        SelectItemStyle(*this, State, Last.ItemNo, Scale);
        const std::string Display = DisplayTextOf(*this, Last.ItemNo);
        const TMVTextPiece Piece =
            MakePiece(Display, GetItemTextRaw(Last.ItemNo), LastItem.IsUnicode(),
                      Last.FirstChar - 1, Last.CharCount);
        Last.Width = MeasurePieceWidth(*State.Canvas, Piece, Last.CharCount) + Last.JustifyExtra;
        if (Current != State.CurStyleNo && Item.StyleNo >= 0)
          SelectItemStyle(*this, State, ItemNo, Scale);
      }
      State.SpaceDropped = true;
    }
  }
  // 2. A line that ends at a soft hyphen shows the hyphen.
  if (Wrapping && State.InsertAt > 0) {
    TMVDrawLineInfo& Last = *DrawItems[State.InsertAt - 1];
    const TCustomMVItemInfo& LastItem = *GetItem(Last.ItemNo);
    const bool HyphenShown =
        GetOptions().Contains(mvoShowSpecialCharacters) && (ShownSpecialCharacters & 8) != 0;
    if (LastItem.StyleNo >= 0 && LastItem.IsUnicode() && Last.CharCount > 0 && !HyphenShown &&
        State.FontCache) {
      const std::u16string_view Chars = WideView(GetItemTextRaw(Last.ItemNo));
      const size_t LastChar = size_t(Last.FirstChar + Last.CharCount - 2);
      if (LastChar < Chars.size() && Chars[LastChar] == SoftHyphen) {
        Last.Width += OtherStyleEntry(State, GetActualStyleOfItem(LastItem))->HyphenWidth;
        if (Item.StyleNo >= 0)
          SelectItemStyle(*this, State, ItemNo, Scale);
      }
    }
  }
  // 3. Complete the finished line; one that ends a paragraph or precedes a new-line item is
  // not justified.
  FinishTab(State);
  FinishLine(Scale, State.LineWidth + State.LineStart, Canvas, State.NoLineYet, State.Extra,
             State.HasAbsAlign, !Wrapping, State.InsertAt);
  // 4. Indents of the new line.
  int32_t WrapIndent = 0, RightIndent = 0, StartIndent = 0;
  GetParaIndents(ItemNo, State.AtLineStart, WrapIndent, RightIndent, StartIndent,
                 State.ParaFirstItemNo);
  State.WrapIndent = ScaleX(WrapIndent, Scale);
  State.RightIndent = ScaleX(RightIndent, Scale);
  StartIndent = ScaleX(StartIndent, Scale);
  // 5. Paragraph spacing.
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  if (State.AtLineStart && !Item.GetNewLineFlag()) {
    int32_t Spacing = Para.SpaceBefore();
    if (ItemNo > 0)
      Spacing += Style.ParaStyles().Items(GetItem(ItemNo - 1)->ParaNo)->SpaceAfter();
    State.PendingDescent += ScaleY(Spacing, Scale);
  }
  // 6.
  const int32_t Width = ParagraphWraps(State, Para) ? TextWidth : DocumentWidth;
  State.LineWidth = Width - State.RightIndent - StartIndent;
  State.LineStart = Scale.LeftMargin + StartIndent;
  State.CharsOnLine = 0;
  State.HasAbsAlign = false;
}

// --- Indents ---------------------------------------------------------------------------------

namespace {

// The list level whose indents the paragraph of FirstItemNo uses, or none.
const TMVListLevel* ParagraphListLevel(TCustomMVFormattedData& Data, TMVStyle& Style,
                                       int32_t FirstItemNo) {
  if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Data.GetItem(FirstItemNo)))
    return Marker->GetLevelInfo(Style.ListStyles());
  int32_t ListNo = -1, Level = -1;
  if (FirstItemNo == 0 && (Data.State() & mvstFirstParaContinuesList) &&
      Data.GetInheritedListLevel(ListNo, Level))
    return GetListStyleLevel(Style.ListStyles(), ListNo, Level);
  return nullptr;
}

int32_t ParagraphFirstItem(const TCustomMVFormattedData& Data, int32_t ItemNo,
                           int32_t& ParaFirstItemNo) {
  if (ParaFirstItemNo < 0 || ParaFirstItemNo > ItemNo)
    ParaFirstItemNo = Data.GetFirstParaItem(ItemNo);
  return ParaFirstItemNo;
}

}  // namespace

void TCustomMVFormattedData::GetParaIndents(int32_t ItemNo, bool NewPara, int32_t& WrapIndent,
                                            int32_t& RightIndent, int32_t& LineStartIndent,
                                            int32_t& ParaFirstItemNo) {
  TMVStyle& Style = *GetStyle();
  const TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  const int32_t First = ParagraphFirstItem(*this, ItemNo, ParaFirstItemNo);
  const TMVListLevel* Level = ParagraphListLevel(*this, Style, First);
  if (!Level) {
    LineStartIndent = Para.LeftIndent();
    if (NewPara && !Item.GetNewLineFlag() && !Item.GetBoolProperty(mviqFullLine))
      LineStartIndent += Para.FirstIndent();
    WrapIndent = Para.LeftIndent();
    RightIndent = Para.RightIndent();
    return;
  }
  // A continued list's first paragraph carries on the level's text, not a new marker line.
  const bool MarkerLine = NewPara && ItemNo == First && Item.StyleNo == mvsListMarker;
  const int32_t LevelIndent = MarkerLine ? Level->MarkerIndent() : Level->LeftIndent();
  if (Para.BiDiMode() == mvbdRightToLeft) {
    RightIndent = LevelIndent;
    LineStartIndent = Para.LeftIndent();
  } else {
    RightIndent = Para.RightIndent();
    LineStartIndent = LevelIndent;
  }
  WrapIndent = LineStartIndent;
}

int32_t TCustomMVFormattedData::GetParaMinIndent(int32_t ItemNo, int32_t& ParaFirstItemNo) {
  TMVStyle& Style = *GetStyle();
  const TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const TParaInfo& Para = *Style.ParaStyles().Items(Item.ParaNo);
  const int32_t First = ParagraphFirstItem(*this, ItemNo, ParaFirstItemNo);
  if (const TMVListLevel* Level = ParagraphListLevel(*this, Style, First)) {
    const int32_t Other =
        Para.BiDiMode() == mvbdRightToLeft ? Para.LeftIndent() : Para.RightIndent();
    return Level->LeftIndent() + std::max(Level->FirstIndent(), 0) + Other;
  }
  int32_t Result = Para.LeftIndent() + Para.RightIndent();
  if (Para.FirstIndent() > 0 && !Item.GetBoolProperty(mviqFullLine))
    Result += Para.FirstIndent();
  return Result;
}
