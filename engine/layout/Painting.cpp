// Painting a formatted document onto a canvas (PaintTo) with the view's background, the
// background under an item, and the invalidation and hover-repaint helpers of the owning
// control.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/layout/DocumentBackground.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/WordPainterDrawing.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextPrimitives.h"
#include "engine/model/TextStyleRendering.h"
#include "engine/model/WordPainter.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"

namespace {

TRect Shifted(const TRect& R, int32_t DX, int32_t DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

bool SameTextIgnoringCase(const std::string& A, const char* B) {
  const std::string Other(B);
  if (A.size() != Other.size())
    return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(Other[I])))
      return false;
  return true;
}

// The state of one PaintTo run that its steps share.
struct TPaintRun {
  TCanvas& Canvas;
  TMVStyle& Style;
  int32_t XShift = 0;
  int32_t YShift = 0;
  int32_t AreaTop = 0;
  int32_t AreaBottom = 0;
  int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;  // normalised selection
  bool AllSelected = false;
  bool Focused = false;
  bool Special = false;
  bool LineSelection = false;  // mvssLines with a selection
  int32_t CurStyleNo = -1;     // the text style on the canvas; -1 none
  int32_t LineTop = 0;         // the selection band of the current line
  int32_t LineBottom = 0;
  bool ExtraFlag = false;
  bool PrintFlag = false;
};

}  // namespace

// --- Helpers of painting ---------------------------------------------------------------------

namespace {

class TPainter {
public:
  TPainter(TCustomMVFormattedData& Data, TPaintRun& Run) : FData(Data), FRun(Run), FItems(Data.DrawItems) {}

  bool IsText(int32_t DrawNo) const { return FData.GetItemStyleNo(FItems[DrawNo]->ItemNo) >= 0; }
  bool IsItemFirst(int32_t DrawNo) const { return DrawNo == 0 || FItems[DrawNo - 1]->ItemNo != FItems[DrawNo]->ItemNo; }
  bool IsItemLast(int32_t DrawNo) const {
    return DrawNo + 1 >= FItems.Count() || FItems[DrawNo + 1]->ItemNo != FItems[DrawNo]->ItemNo;
  }
  bool IsParaStart(int32_t DrawNo) const { return IsItemFirst(DrawNo) && FData.StartsParagraphAt(FItems[DrawNo]->ItemNo); }
  // The piece ends a line that continues with the same item (a wrapped line).
  bool EndsWrappedLine(int32_t DrawNo) const {
    return DrawNo + 1 < FItems.Count() && FItems[DrawNo + 1]->StartsScreenLine() &&
           FItems[DrawNo + 1]->ItemNo == FItems[DrawNo]->ItemNo;
  }
  int32_t LineTopOf(int32_t DrawNo) const {
    int32_t First = 0, Last = 0;
    FData.GetLineDrawItemRange(DrawNo, First, Last);
    int32_t Top = FItems[First]->Top;
    for (int32_t I = First + 1; I <= Last; ++I)
      Top = std::min(Top, FItems[I]->Top);
    return Top;
  }
  TMVBiDiMode ParaBiDi(int32_t DrawNo) const { return FData.GetParaBiDiMode(FData.GetItemParaNo(FItems[DrawNo]->ItemNo)); }

  void SelectStyle(int32_t StyleNo, TMVBiDiMode BiDi) {
    if (StyleNo == FRun.CurStyleNo)
      return;
    FRun.Style.ApplyStyle(FRun.Canvas, StyleNo, BiDi, (FData.GetControlFlags() & mvflStyleResolution) != 0, nullptr,
                          false);
    FRun.CurStyleNo = StyleNo;
  }

  bool IsHoverJump(const TCustomMVItemInfo& Item, bool IsJump) const {
    return IsJump && (FData.State() & mvstHover) != 0 && Item.JumpId == FData.HoverJumpId;
  }

  TColor SelectionColor() const { return FRun.Focused ? FRun.Style.SelColor() : FRun.Style.InactiveSelColor(); }

  void FillBand(int32_t Left, int32_t Right) {
    const TColor Color = SelectionColor();
    if (Color == clNone)
      return;
    FRun.Canvas.Brush().SetStyle(bsSolid);
    FRun.Canvas.Brush().SetColor(TColor(ColorToRGB(Color)));
    FRun.Canvas.FillRect(TRect{Left, FRun.LineTop - FRun.YShift, Right, FRun.LineBottom - FRun.YShift});
    FRun.Canvas.Brush().SetStyle(bsClear);
  }

  // Step 6a: the selection band of the line starting at DrawNo, spacing included.
  void ComputeLineBand(int32_t DrawNo) {
    int32_t First = 0, Last = 0;
    FData.GetLineDrawItemRange(DrawNo, First, Last);
    int32_t Top = FItems[First]->Top;
    int64_t Bottom = int64_t(FItems[First]->Top) + FItems[First]->Height + FItems[First]->LineGap;
    for (int32_t I = First + 1; I <= Last; ++I) {
      Top = std::min(Top, FItems[I]->Top);
      Bottom = std::max(Bottom, int64_t(FItems[I]->Top) + FItems[I]->Height + FItems[I]->LineGap);
    }
    const TParaInfo* Para = FRun.Style.ParaStyles().Items(FData.GetItemParaNo(FItems[First]->ItemNo));
    if (IsParaStart(First))
      Top -= Para->SpaceBefore();
    const bool EndsPara = Last + 1 >= FItems.Count() || IsParaStart(Last + 1);
    if (EndsPara)
      Bottom += Para->SpaceAfter();
    FRun.LineTop = Top;
    FRun.LineBottom = int32_t(Bottom);
  }

  // The x extent of the first Count shown characters of a draw item's text.
  int32_t PrefixWidth(const std::string& Shown, int32_t Count, uint8_t Options) const {
    if (Count <= 0)
      return 0;
    std::string Prefix;
    ItemTextCopy(Shown, 1, Count, Options, Prefix);
    return ItemTextWidth(Prefix, FRun.Canvas, Options);
  }

  // Step 6f: one piece (characters From..To, 1-based inside the draw item) of a text draw item.
  void DrawTextPiece(int32_t DrawNo, int32_t StyleNo, const std::string& Text, int32_t From, int32_t To, bool Selected,
                     bool Hover) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    const uint8_t Options = Item.ItemOptions;
    TMVTextDrawStates States;
    if (FRun.Focused)
      States.Include(mvtsControlFocused);
    if (Selected)
      States.Include(mvtsSelected);
    if (Hover)
      States.Include(mvtsHover);
    const bool Whole = From <= 1 && To >= D.CharCount;
    const bool EndsHere = To >= D.CharCount;
    if (FRun.Style.OnDrawStyleText) {
      if (From <= 1) {
        States.Include(mvtsDrawItemStart);
        if (D.FirstChar == 1)
          States.Include(mvtsItemStart);
      }
      if (EndsHere) {
        States.Include(mvtsDrawItemEnd);
        if (D.FirstChar + D.CharCount - 1 >= FData.GetItemLength(D.ItemNo))
          States.Include(mvtsItemEnd);
      }
    }
    FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, States, false, mvcmColor);
    if (FRun.Special)
      States.Include(mvtsSpecialCharacters);

    const TFontInfo& TextStyle = *FRun.Style.TextStyles().Items(StyleNo);
    std::string Piece;
    ItemTextCopy(Text, From, To - From + 1, Options, Piece);
    std::string Shown;
    PrepareTextForDisplay(Piece, TextStyle, EndsHere && EndsWrappedLine(DrawNo), FRun.Special, false, Shown);
    int32_t Left = D.Left;
    int32_t Width = D.Width;
    int32_t SpaceBefore = D.JustifyExtra;
    if (!Whole) {
      std::string WholeShown;
      PrepareTextForDisplay(Text, TextStyle, EndsWrappedLine(DrawNo), FRun.Special, false, WholeShown);
      Left = D.Left + D.JustifyExtra + PrefixWidth(WholeShown, From - 1, Options);
      Width = ItemTextWidth(Shown, FRun.Canvas, Options);
      SpaceBefore = 0;
    }
    if (Selected && FRun.LineSelection)
      FillBand(Left - FRun.XShift - 1 + SpaceBefore, Left + Width - FRun.XShift + 1);
    FRun.Style.DrawStyleText(Shown, FRun.Canvas, D.ItemNo, D.FirstChar + From - 1, StyleNo, &FData, SpaceBefore,
                             Left - FRun.XShift, D.Top - FRun.YShift, Width, D.Height, States, false, false, mvcmColor,
                             ParaBiDi(DrawNo));
  }

  // Step 6e: a text draw item, with the selected characters drawn over it.
  void DrawTextItem(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    const int32_t StyleNo = FData.GetItemStyleNo(D.ItemNo);
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    const bool Hover = IsHoverJump(Item, FRun.Style.IsJump(StyleNo));
    const std::string Text = FItems.GetDrawItemText(DrawNo, FData);
    int32_t First = 0, Last = -1;  // selected characters, 1-based inside the draw item
    if (FRun.AllSelected) {
      First = 1;
      Last = D.CharCount;
    } else if (FRun.StartNo >= 0 && DrawNo >= FRun.StartNo && DrawNo <= FRun.EndNo) {
      First = DrawNo == FRun.StartNo ? std::max(FRun.StartOffs, 1) : 1;
      Last = DrawNo == FRun.EndNo ? FRun.EndOffs - 1 : D.CharCount;
    }
    const bool AnySelected = First <= Last && First <= D.CharCount && Last >= 1;
    if (AnySelected && First <= 1 && Last >= D.CharCount) {
      DrawTextPiece(DrawNo, StyleNo, Text, 1, D.CharCount, true, Hover);
      return;
    }
    DrawTextPiece(DrawNo, StyleNo, Text, 1, D.CharCount, false, Hover);
    if (!AnySelected)
      return;
    if (GetBiDi(DrawNo) != mvbdUnspecified) {
      TMVTextDrawStates States;
      States.Include(mvtsSelected);
      if (FRun.Focused)
        States.Include(mvtsControlFocused);
      FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, States, false, mvcmColor);
      if (TryDrawBiDiTextRange(D.Left + D.JustifyExtra - FRun.XShift, D.Top - FRun.YShift, D.Width - D.JustifyExtra,
                               D.Height, Text, FRun.Canvas, First, Last, Item.ItemOptions, true))
        return;
    }
    DrawTextPiece(DrawNo, StyleNo, Text, First, Last, true, Hover);
  }

  TMVBiDiMode GetBiDi(int32_t DrawNo) const { return FData.GetItemBiDiMode(FItems[DrawNo]->ItemNo); }

  // Step 6d: a non-text draw item.
  void DrawNonTextItem(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    const bool InSelection = FRun.StartNo >= 0 && DrawNo >= FRun.StartNo && DrawNo <= FRun.EndNo &&
                             !(DrawNo == FRun.EndNo && FRun.EndOffs == 0) &&
                             !(DrawNo == FRun.StartNo && FRun.StartOffs == 1);
    const bool Selected = FRun.AllSelected || InSelection;
    uint32_t State = 0;
    if (Selected)
      State |= mvdsSelected;
    if (&Item == FData.CurrentItem)
      State |= mvdsCurrent;
    if (IsHoverJump(Item, Item.GetBoolPropertyWithStyle(mvsqHyperlink, &FRun.Style)))
      State |= mvdsHover;
    if (FRun.Focused)
      State |= mvdsControlFocused;
    if ((FData.GetControlFlags() & mvflStyleResolution) != 0)
      State |= mvdsStyleResolution;
    if (ParaBiDi(DrawNo) == mvbdRightToLeft)
      State |= mvdsRightToLeft;
    if (FRun.Special)
      State |= mvdsSpecialChars;
    if (FRun.ExtraFlag)
      State |= 1024;
    if (FRun.PrintFlag)
      State |= 2048;

    if (Item.GetBoolProperty(mviqFullLine)) {
      int32_t Right = 0;
      if (FData.GetOptions().Contains(mvoClientTextWidth)) {
        Right = FData.GetWidth();
      } else {
        Right = FData.GetAreaWidth();
        if (FData.GetMaxTextWidth() > 0)
          Right = std::min(Right, FData.GetMaxTextWidth() + FData.GetLeftMargin() + FData.GetRightMargin());
      }
      Right -= FData.GetRightMargin();
      Item.PaintLineWide(FRun.Canvas, D.Left - FRun.XShift, Right - FRun.XShift, D.Top - FRun.YShift, &FRun.Style,
                         State);
    } else {
      if (Selected && FRun.LineSelection && Item.StyleNo != mvsListMarker)
        FillBand(D.Left - FRun.XShift, D.Left + D.Width - FRun.XShift);
      bool Drawn = false;
      if (FRun.PrintFlag && Item.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &FRun.Style)) {
        const int32_t W = Item.GetImageWidth(&FRun.Style);
        const int32_t H = Item.GetImageHeight(&FRun.Style);
        if (W > 0 && H > 0) {
          TBitmap Bitmap(W, H);
          if (Item.DrawToBitmapForPrint(Bitmap, false, -1, nullptr)) {
            FRun.Canvas.Draw(D.Left + Item.GetSpacingX() - FRun.XShift, D.Top + Item.GetSpacingY() - FRun.YShift, Bitmap);
            Drawn = true;
          }
        }
      }
      if (!Drawn)
        Item.Draw(FRun.Canvas, D.Left - FRun.XShift, D.Top - FRun.YShift, &FRun.Style, State);
    }
    if (Item.GetBoolProperty(mviqChangesFont))
      FRun.CurStyleNo = -1;
  }

  // Step 7: the paragraph mark or line-break arrow after the last draw item of an item that is
  // followed by a line start or by nothing.
  void DrawPilcrow(int32_t DrawNo) {
    if (!FRun.Special || (ShownSpecialCharacters & 4) == 0 || !IsItemLast(DrawNo))
      return;
    const int32_t ItemNo = FItems[DrawNo]->ItemNo;
    const bool AtEnd = ItemNo + 1 >= FData.GetItemCount();
    if (!AtEnd && !FData.StartsNewLineAt(ItemNo + 1))
      return;
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const int32_t StyleNo = FRun.CurStyleNo >= 0 ? FRun.CurStyleNo : 0;
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, TMVTextDrawStates(), false, mvcmColor);
    TFont& Font = FRun.Canvas.Font();
    if (Font.Charset() == SYMBOL_CHARSET || SameTextIgnoringCase(Font.Name(), "Symbol") ||
        SameTextIgnoringCase(Font.Name(), "Wingdings")) {
      Font.SetName("Arial");
      Font.SetCharset(DEFAULT_CHARSET);
      FRun.CurStyleNo = -1;
    }
    std::string Glyph = "\xB6";
    if (!AtEnd && FData.GetItem(ItemNo + 1)->GetNewLineFlag()) {
      Font.SetName("Symbol");
      Font.SetCharset(SYMBOL_CHARSET);
      FRun.CurStyleNo = -1;
      Glyph = "\xBF";
    }
    const TSize Size = FRun.Canvas.TextExtent(std::string_view(Glyph));
    const int32_t X = ParaBiDi(DrawNo) == mvbdRightToLeft ? D.Left - Size.cx : D.Left + D.Width;
    FRun.Canvas.Brush().SetStyle(bsClear);
    FRun.Canvas.TextOut(X - FRun.XShift, D.Top + D.Height - Size.cy - FRun.YShift, std::string_view(Glyph));
  }

  // Step 8: the word painters of the text draw item.
  void DrawWordPainters(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    if (Item.WordPainters == nullptr || Item.WordPainters->Count() == 0 || !IsText(DrawNo) || D.CharCount <= 0)
      return;
    const int32_t StyleNo = FData.GetItemStyleNo(D.ItemNo);
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    const std::string Text = FItems.GetDrawItemText(DrawNo, FData);
    std::string Shown;
    PrepareTextForDisplay(Text, *FRun.Style.TextStyles().Items(StyleNo), EndsWrappedLine(DrawNo), FRun.Special, false,
                          Shown);
    const int32_t PieceEnd = D.FirstChar + D.CharCount;  // exclusive
    for (int32_t I = 0; I < Item.WordPainters->Count(); ++I) {
      const TMVWordPainter& Painter = *Item.WordPainters->Items(I);
      const int64_t From = std::max<int64_t>(Painter.WordStart, D.FirstChar);
      const int64_t To = std::min<int64_t>(int64_t(Painter.WordStart) + Painter.WordLength, PieceEnd);
      if (From >= To)
        continue;
      const int32_t First = int32_t(From) - D.FirstChar + 1;  // inside the draw item
      const int32_t Count = int32_t(To - From);
      int32_t Left = 0, Right = 0;
      bool Placed = false;
      if (GetBiDi(DrawNo) != mvbdUnspecified)
        Placed = GetBiDiTextRangeX(FRun.Canvas, Shown, First, Count, Item.ItemOptions, D.Width - D.JustifyExtra, Left,
                                   Right);
      if (!Placed) {
        Left = PrefixWidth(Shown, First - 1, Item.ItemOptions);
        Right = PrefixWidth(Shown, First - 1 + Count, Item.ItemOptions);
      }
      const int32_t X = D.Left + D.JustifyExtra - FRun.XShift;
      mvx::DrawWordPainter(Painter, FRun.Canvas, D, FData,
                           TRect{X + Left, D.Top - FRun.YShift, X + Right, D.Top + D.Height - FRun.YShift}, I);
    }
  }

private:
  TCustomMVFormattedData& FData;
  TPaintRun& FRun;
  const TMVDrawLines& FItems;
};

}  // namespace

// --- PaintTo ---------------------------------------------------------------------------------

void TCustomMVFormattedData::PaintTo(TCanvas& Canvas, const TRect& R, bool AlignToLines, bool SkipPartial,
                                     bool ExtraFlag, bool PrintFlag) {
  TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return;
  TPaintRun Run{Canvas, *Style};
  Run.XShift = GetHScrollPos() + R.Left;
  Run.YShift = GetVScrollPos() + R.Top;
  Run.AreaTop = GetVScrollPos() + R.Top;
  Run.AreaBottom = GetVScrollPos() + R.Bottom;
  Run.ExtraFlag = ExtraFlag;
  Run.PrintFlag = PrintFlag;
  const TMVOptions Options = GetOptions();

  // Step 1.
  GetDrawSelectionBounds(Run.StartNo, Run.EndNo, Run.StartOffs, Run.EndOffs, true);
  if (Run.StartNo >= DrawItems.Count() || Run.EndNo >= DrawItems.Count())
    Run.StartNo = Run.EndNo = -1;  // a selection of an older layout
  Run.AllSelected = (State() & mvstAllSelected) != 0;
  Run.Special = Options.Contains(mvoShowSpecialCharacters);
  Run.Focused = IsControlFocused();
  Run.LineSelection = Style->SelectionStyle() == mvssLines && (Run.StartNo >= 0 || Run.AllSelected);
  Canvas.Brush().SetStyle(bsClear);
  TPainter Painter(*this, Run);
  const int32_t Count = DrawItems.Count();
  int32_t F = 0;   // the first and last draw items painted
  int32_t L = -1;

  if (Count > 0) {
    // Step 2: the first draw item (two lines above the area) and the last.
    F = std::min(FindDrawItemByY(Run.AreaTop, 1), Count - 1);
    if (AlignToLines) {
      int32_t D = F;
      bool Found = false;
      while (D < Count && !Found) {
        int32_t First = 0, Last = 0;
        GetLineDrawItemRange(D, First, Last);
        for (int32_t I = First; I <= Last && !Found; ++I)
          Found = DrawItems[I]->Top >= Run.AreaTop;
        if (Found)
          F = First;
        D = Last + 1;
      }
    }
    L = Count - 1;
    for (int32_t D = F + 1; D < Count; ++D)
      if (DrawItems[D]->StartsScreenLine() && Painter.LineTopOf(D) >= Run.AreaBottom) {
        L = D;
        break;
      }

    // Step 3: paragraph backgrounds and borders.
    int32_t P = F;
    while (P > 0 && !Painter.IsParaStart(P))
      --P;
    while (P < Count) {
      int32_t Q = P + 1;
      while (Q < Count && !Painter.IsParaStart(Q))
        ++Q;
      if (Painter.LineTopOf(P) >= Run.AreaBottom)
        break;
      const int32_t ItemNo = DrawItems[P]->ItemNo;
      const int32_t ParaNo = GetItemParaNo(ItemNo);
      const TParaInfo* Para = Style->ParaStyles().Items(ParaNo);
      const bool Wanted = Para->Border().Style() != mvbNone || Para->Background().Color() != clNone ||
                          bool(Style->OnDrawParaBack);
      if (GetItem(ItemNo)->StyleNo != mvsBreak && Wanted) {
        int32_t Left = GetLeftMargin() + Para->LeftIndent() + std::min(Para->FirstIndent(), 0);
        int32_t Right = 0;
        if (Options.Contains(mvoClientTextWidth))
          Right = GetWidth() - GetRightMargin();
        else if (GetMaxTextWidth() <= 0)
          Right = GetAreaWidth() - GetRightMargin();
        else
          Right = GetLeftMargin() + GetMaxTextWidth();
        Right -= Para->RightIndent();
        int32_t Top = DrawItems[P]->Top;
        int32_t Bottom = DrawItems[P]->Top + DrawItems[P]->Height + DrawItems[P]->LineGap;
        for (int32_t I = P; I < Q; ++I) {
          const TMVDrawLineInfo& D = *DrawItems[I];
          Left = std::min(Left, D.Left);
          Right = std::max(Right, D.Left + D.Width);
          Top = std::min(Top, D.Top);
          Bottom = std::max(Bottom, D.Top + D.Height + D.LineGap);
        }
        const TRect Rect = Shifted(TRect{Left, Top, Right, Bottom}, -Run.XShift, -Run.YShift);
        TRect Back = Rect;
        Para->Background().PrepareDraw(Back);
        Style->CurrentItemNo = DrawItems[Q - 1]->ItemNo;
        Style->CurrentMVData = this;
        Style->DrawParaBack(Canvas, ParaNo, Back, false, mvcmColor);
        Para->Border().Draw(Rect, Canvas);
        Canvas.Brush().SetStyle(bsClear);
      }
      P = Q;
    }

    // Step 4: text backgrounds.
    if (Style->OnDrawTextBack)
      for (int32_t D = F; D <= L; ++D) {
        if (!Painter.IsText(D))
          continue;
        const TMVDrawLineInfo& DI = *DrawItems[D];
        const int32_t StyleNo = GetItemStyleNo(DI.ItemNo);
        TMVTextDrawStates States;
        if (Painter.IsHoverJump(*GetItem(DI.ItemNo), Style->IsJump(StyleNo)))
          States.Include(mvtsHover);
        Style->DrawTextBack(Canvas, DI.ItemNo, StyleNo, this, DI.Left - Run.XShift, DI.Top - Run.YShift, DI.Width,
                            DI.Height, States);
      }

    // Step 5: soft page breaks.
    TMVSoftPageBreakList* Breaks = GetSoftPageBreaks();
    if (Breaks != nullptr && Options.Contains(mvoShowPageBreaks)) {
      const int32_t FirstItemNo = DrawItems[F]->ItemNo;
      for (int32_t I = 0; I < Breaks->Count(); ++I) {
        const TMVSoftPageBreakInfo& Break = *Breaks->Items(I);
        if (Break.ItemNo < FirstItemNo)
          continue;
        int32_t DrawNo = -1, DrawOffs = 0;
        ItemPosToDrawItemPos(Break.ItemNo, Break.ItemOffs, DrawNo, DrawOffs);
        if (DrawNo > L)
          break;
        if (DrawNo < 0 || (DrawNo == 0 && Break.ExtraData < 0))
          continue;
        const int32_t Y = Break.ExtraData >= 0 ? DrawItems[DrawNo]->Top + Break.ExtraData : Painter.LineTopOf(DrawNo);
        Style->DrawPageBreak(Canvas, Y - Run.YShift - 1, Run.XShift, mvpbSoftPageBreak, GetControl(), this,
                             Break.ItemNo, GetLeftMargin());
      }
    }

    // Step 6: the draw items.
    for (int32_t D = F; D <= L; ++D) {
      const TMVDrawLineInfo& DI = *DrawItems[D];
      if (SkipPartial && int64_t(DI.Top) + DI.Height > Run.AreaBottom)
        continue;
      TCustomMVItemInfo& Item = *GetItem(DI.ItemNo);
      if (Run.LineSelection && (D == F || DI.StartsScreenLine()) && GetItemBiDiMode(DI.ItemNo) == mvbdUnspecified)
        Painter.ComputeLineBand(D);
      const bool ItemFirst = Painter.IsItemFirst(D);
      if (ItemFirst && Item.GetPageBreakFlag() && Options.Contains(mvoShowPageBreaks)) {
        Style->DrawPageBreak(Canvas, Painter.LineTopOf(D) - Run.YShift - 1, Run.XShift, mvpbPageBreak, GetControl(),
                             this, DI.ItemNo, GetLeftMargin());
        Run.CurStyleNo = -1;
      }
      if (ItemFirst && Item.Checkpoint != nullptr && Options.Contains(mvoShowCheckpoints)) {
        Style->DrawCheckpoint(Canvas, DI.Left - Run.XShift, DI.Top - Run.YShift, DI.ItemNo, Run.XShift,
                              Item.Checkpoint->RaiseEvent, GetControl(), this);
        Run.CurStyleNo = -1;
      }
      if (Painter.IsText(D))
        Painter.DrawTextItem(D);
      else
        Painter.DrawNonTextItem(D);
      Painter.DrawPilcrow(D);
    }

    // Step 8: word painters.
    for (int32_t D = F; D <= L; ++D)
      Painter.DrawWordPainters(D);
  }

  // Step 9: the checkpoint at the end of the document.
  if (TMVCPInfo* Last = PendingCheckpoint(); Last != nullptr && Options.Contains(mvoShowCheckpoints))
    Style->DrawCheckpoint(Canvas, -1, DocumentHeight - Run.YShift - GetBottomMargin(), -1, Run.XShift, Last->RaiseEvent,
                          GetControl(), this);

  // Step 10.
  AfterPaint(Canvas, Run.XShift, L, F, Run.YShift);
}

// --- Backgrounds -------------------------------------------------------------------------------

void TCustomMVFormattedData::PaintBackground(TCanvas& Canvas, const TRect& R) {
  TMVBackground* Background = GetBackground();
  if (Background == nullptr) {
    // No background object: the document colour alone.
    if (GetColor() != clNone) {
      Canvas.Brush().SetStyle(bsSolid);
      Canvas.Brush().SetColor(TColor(ColorToRGB(GetColor())));
      Canvas.FillRect(TRect{0, 0, R.Width(), R.Height()});
    }
    return;
  }
  int32_t OriginX = 0, OriginY = 0;
  GetOrigin(OriginX, OriginY);
  Background->Draw(Canvas, R, GetHScrollPos() + OriginX, GetVScrollPos() + OriginY, 0, 0, GetWidth(), GetHeight(),
                   GetColor(), false, false);
}

void TCustomMVFormattedData::GetItemBackground(int32_t ItemNo, const TRect& /*R*/, bool ContentOnly, TColor& Color,
                                               std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap) {
  UseBitmap = false;
  Color = clNone;
  if (ItemNo < 0 || ItemNo >= GetItemCount())
    return;
  const TMVStyle* Style = GetStyle();
  if (Style != nullptr) {
    const TColor ParaColor = Style->ParaStyles().Items(GetItemParaNo(ItemNo))->Background().Color();
    if (ParaColor != clNone) {
      Color = ParaColor;
      return;
    }
  }
  Color = GetColor();
  TMVBackground* Background = GetBackground();
  int32_t DrawNo = -1;
  GetItemFirstDrawItem(ItemNo, DrawNo);
  if (Background == nullptr || Background->Style == bsNoBitmap || DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  UseBitmap = true;
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  TRect Area{D.Left, D.Top, D.Left + D.Width, D.Top + D.Height};
  if (ContentOnly) {
    const TCustomMVItemInfo& Item = *GetItem(ItemNo);
    const int32_t X = D.Left + Item.GetSpacingX();
    const int32_t Y = D.Top + Item.GetSpacingY();
    Area = TRect{X, Y, X + Item.GetImageWidth(Style), Y + Item.GetImageHeight(Style)};
  }
  if (Bitmap == nullptr)
    Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetSize(std::max(Area.Width(), 0), std::max(Area.Height(), 0));
  if (Bitmap->Empty())
    return;
  TCanvas& Target = Bitmap->Canvas();
  if (Color != clNone) {
    Target.Brush().SetStyle(bsSolid);
    Target.Brush().SetColor(TColor(ColorToRGB(Color)));
    Target.FillRect(TRect{0, 0, Bitmap->Width(), Bitmap->Height()});
  }
  PaintBackground(Target, Shifted(Area, -GetHScrollPos(), -GetVScrollPos()));
}

// --- Invalidation and hover --------------------------------------------------------------------

// Without an owning control there is nothing to invalidate; the viewer's data forwards these.
void TCustomMVFormattedData::Invalidate() {}
void TCustomMVFormattedData::Refresh() {}
void TCustomMVFormattedData::UpdateView() {}
void TCustomMVFormattedData::InvalidateRect(const TRect& /*R*/) {}

void TCustomMVFormattedData::InvalidateDrawItem(int32_t DrawNo, int32_t Inflate) {
  if (DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  RefreshOriginCoords();
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const TRect R{D.Left - Inflate, D.Top - Inflate, D.Left + D.Width + Inflate, D.Top + D.Height + Inflate};
  InvalidateRect(Shifted(R, -GetHScrollPos(), -GetVScrollPos()));
}

void TCustomMVFormattedData::RepaintJump(int32_t JumpId) {
  const TMVStyle* Style = GetStyle();
  if (Style != nullptr && Style->FullRedraw()) {
    Invalidate();
  } else {
    for (int32_t I = 0; I < Jumps.Count(); ++I) {
      const TMVJumpInfo& Jump = *Jumps.Items(I);
      if (Jump.Id != JumpId)
        continue;
      const TRect R{Jump.Left - 5, Jump.Top - 5, Jump.Left + Jump.Width + 5, Jump.Top + Jump.Height + 5};
      InvalidateRect(Shifted(R, -GetHScrollPos(), -GetVScrollPos()));
    }
  }
  UpdateView();
}

void TCustomMVFormattedData::RefreshHover() {
  if ((GetControlFlags() & mvflBuildJumps) == 0)
    return;
  const int32_t Id = HoverMVData != nullptr ? HoverMVData->HoverJumpId : -1;
  ClearHover();
  if (Id >= 0)
    RepaintJump(Id);
}

void TCustomMVFormattedData::ClearHover() {
  if (HoverMVData != nullptr) {
    HoverMVData->SetState(HoverMVData->State() & ~mvstHover);
    HoverMVData->HoverJumpId = -1;
    HoverMVData->PressedJumpId = -1;
    DoMVMouseMove(-1);
  }
  SetState(State() & ~mvstHover);
  HoverJumpId = -1;
  PressedJumpId = -1;
  HoverMVData = nullptr;
}
