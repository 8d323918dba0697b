// Painting a formatted document onto a canvas (PaintTo) with the view's background, the
// background under an item, and the invalidation and hover-repaint helpers of the owning
// control.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/layout/DocumentBackground.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/ItemLayoutDrawing.h"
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

// Callers pass negated scroll positions or shifts to turn document coordinates into drawing ones:
// a rectangle with Top 900 and a DY of -700 comes back with Top 200. Width and height stay as they
// were.
TRect Shifted(const TRect& R, int32_t DX, int32_t DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

bool SameTextIgnoringCase(const std::string& A, const char* B) {
  const std::string Other(B);
  if (A.size() != Other.size())
    return false;
  // The sizes are equal by now, so one index serves both strings. The casts to unsigned char are
  // needed because std::tolower is undefined for negative values, which a plain char gives for
  // bytes above 127 where char is signed.
  for (size_t I = 0; I < A.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) !=
        std::tolower(static_cast<unsigned char>(Other[I])))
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
  // StartNo and EndNo are draw item indices, with -1 for no selection. For text the offsets count
  // characters from 1 and EndOffs is exclusive: StartOffs 3 and EndOffs 6 in one draw item select
  // characters 3 to 5.
  int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;  // normalised selection
  bool AllSelected = false;
  bool Focused = false;
  bool Special = false;
  bool LineSelection = false;  // mvssLines with a selection
  int32_t CurStyleNo = -1;     // the text style on the canvas; -1 none
  // Both edges are kept in document coordinates; FillBand subtracts YShift when it fills.
  int32_t LineTop = 0;         // the selection band of the current line
  int32_t LineBottom = 0;
  bool ExtraFlag = false;
  bool PrintFlag = false;
};

// The steps of PaintTo, over the run's shared state.
class TPainter {
public:
  // The painter keeps references only, so the data and the run must outlive it, and the draw items
  // must not be laid out again while it works.
  TPainter(TCustomMVFormattedData& Data, TPaintRun& Run)
      : FData(Data), FRun(Run), FItems(Data.DrawItems) {}

  // Step 2: from two lines above the area (with AlignToLines, the first line with a draw item
  // at or below its top) to the first line that starts below it.
  void FindPaintedRange(bool AlignToLines, int32_t& First, int32_t& Last) const {
    const int32_t Count = FItems.Count();
    // The result is clamped to the last index. At least one draw item must exist, since a Count of
    // 0 would give First the value -1; PaintTo checks this before the call.
    First = std::min(FData.FindDrawItemByY(FRun.AreaTop, 1), Count - 1);
    if (AlignToLines) {
      // The search moves by whole lines, so First lands on a line's first draw item. With AreaTop
      // 100 and lines whose tops are 80, 95 and 110, the line at 110 is chosen and the one at 95,
      // cut by the area's top, is left out. If no line qualifies, First keeps the value found
      // above.
      for (int32_t D = First; D < Count;) {
        int32_t LineFirst = 0, LineLast = 0;
        FData.GetLineDrawItemRange(D, LineFirst, LineLast);
        if (ReachesDown(LineFirst, LineLast)) {
          First = LineFirst;
          break;
        }
        D = LineLast + 1;
      }
    }
    // Last is inclusive and falls back to the final draw item. When a line at or below AreaBottom
    // is found, its first draw item still belongs to the range: with AreaBottom 500 and line tops
    // 480 and 500, Last is the item that starts the line at 500.
    Last = Count - 1;
    for (int32_t D = First + 1; D < Count; ++D)
      if (FItems[D]->StartsScreenLine() && LineTopOf(D) >= FRun.AreaBottom) {
        Last = D;
        return;
      }
  }

  // Step 3: the background and border of every paragraph from the one holding First down to
  // the first that starts below the area. Horizontal lines have none.
  void PaintParagraphBackgrounds(int32_t First) {
    // First may lie in the middle of a paragraph. The walk goes back to the paragraph's start
    // because the rectangle is measured over all its draw items; starting at First would put the
    // border's top edge inside the paragraph.
    int32_t P = First;
    while (P > 0 && !IsParaStart(P))
      --P;
    while (P < FItems.Count() && LineTopOf(P) < FRun.AreaBottom) {
      // Q stops at the next paragraph's first draw item or at Count, so P to Q - 1 is exactly one
      // paragraph and P moves on by at least one each round.
      int32_t Q = P + 1;
      while (Q < FItems.Count() && !IsParaStart(Q))
        ++Q;
      const int32_t ItemNo = FItems[P]->ItemNo;
      const TParaInfo& Para = *FRun.Style.ParaStyles().Items(FData.GetItemParaNo(ItemNo));
      // A paragraph with neither border nor colour is passed over, unless OnDrawParaBack has a
      // handler, which may draw something for it all the same.
      const bool Wanted = Para.Border().Style() != mvbNone || Para.Background().Color() != clNone ||
                          bool(FRun.Style.OnDrawParaBack);
      if (Wanted && FData.GetItem(ItemNo)->StyleNo != mvsBreak)
        PaintParagraphBackground(P, Q - 1, Para);
      P = Q;
    }
  }

  // Step 4: the text backgrounds of the style sheet's event.
  void PaintTextBackgrounds(int32_t First, int32_t Last) {
    if (!FRun.Style.OnDrawTextBack)
      return;
    for (int32_t D = First; D <= Last; ++D) {
      if (!IsText(D))
        continue;
      const TMVDrawLineInfo& DI = *FItems[D];
      const int32_t StyleNo = FData.GetItemStyleNo(DI.ItemNo);
      TMVTextDrawStates States;
      if (IsHoverJump(*FData.GetItem(DI.ItemNo), FRun.Style.IsJump(StyleNo)))
        States.Include(mvtsHover);
      FRun.Style.DrawTextBack(FRun.Canvas, DI.ItemNo, StyleNo, &FData, DI.Left - FRun.XShift,
                              DI.Top - FRun.YShift, DI.Width, DI.Height, States);
    }
  }

  // Step 5: the soft page breaks from First's item on, each one pixel above its line (or at
  // its offset inside a table row).
  void PaintSoftPageBreaks(int32_t First, int32_t Last) {
    TMVSoftPageBreakList* Breaks = FData.GetSoftPageBreaks();
    if (Breaks == nullptr || !FData.GetOptions().Contains(mvoShowPageBreaks))
      return;
    const int32_t FirstItemNo = FItems[First]->ItemNo;
    for (int32_t I = 0; I < Breaks->Count(); ++I) {
      const TMVSoftPageBreakInfo& Break = *Breaks->Items(I);
      if (Break.ItemNo < FirstItemNo)
        continue;
      int32_t DrawNo = -1, DrawOffs = 0;
      FData.ItemPosToDrawItemPos(Break.ItemNo, Break.ItemOffs, DrawNo, DrawOffs);
      // Leaving the loop here relies on the breaks being listed in document order: the first one
      // past the painted range means that the rest lie past it too.
      if (DrawNo > Last)
        return;
      // A break without a draw item has no place to be drawn. One at draw item 0 without a row
      // offset would stand above the first line of the document, so it is left out.
      if (DrawNo < 0 || (DrawNo == 0 && Break.ExtraData < 0))
        continue;
      // An ExtraData of zero or more counts from the draw item's own top. With Top 300, ExtraData
      // 40 and YShift 200, Y is 340 and the mark is drawn at 139.
      const int32_t Y =
          Break.ExtraData >= 0 ? FItems[DrawNo]->Top + Break.ExtraData : LineTopOf(DrawNo);
      FRun.Style.DrawPageBreak(FRun.Canvas, Y - FRun.YShift - 1, FRun.XShift, mvpbSoftPageBreak,
                               FData.GetControl(), &FData, Break.ItemNo, FData.GetLeftMargin());
    }
  }

  // Steps 6 and 7 for one draw item: the line's selection band, the page-break and checkpoint
  // marks of its item, the draw item itself and the paragraph mark after it.
  void PaintDrawItem(int32_t DrawNo, bool SkipPartial) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    // An item that ends exactly at AreaBottom is still painted; one pixel more and it is skipped.
    // The sum is taken in 64 bits so that a very low position cannot overflow and pass the test.
    if (SkipPartial && int64_t(D.Top) + D.Height > FRun.AreaBottom)
      return;
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    const TMVOptions Options = FData.GetOptions();
    // Every line gets its band, right-to-left ones too: a band left from another line would
    // be filled in the wrong place.
    if (FRun.LineSelection && (D.StartsScreenLine() || !FBandKnown)) {
      // Painting may begin in the middle of a line, where no item met so far has started it.
      // FBandKnown forces the computation for that first item, and ComputeLineBand finds the whole
      // line from whichever of its items it is given.
      ComputeLineBand(DrawNo);
      FBandKnown = true;
    }
    // An item wrapped over several lines has several draw items; the test for the first one keeps
    // its page break mark from being repeated on each line.
    if (IsItemFirst(DrawNo) && Item.GetPageBreakFlag() && Options.Contains(mvoShowPageBreaks)) {
      FRun.Style.DrawPageBreak(FRun.Canvas, LineTopOf(DrawNo) - FRun.YShift - 1, FRun.XShift,
                               mvpbPageBreak, FData.GetControl(), &FData, D.ItemNo,
                               FData.GetLeftMargin());
      // Drawing the mark may leave another font on the canvas. Forgetting the style makes
      // SelectStyle apply it again for the text that follows; without this the text could appear
      // in the mark's font.
      FRun.CurStyleNo = -1;
    }
    if (IsItemFirst(DrawNo) && Item.Checkpoint != nullptr && Options.Contains(mvoShowCheckpoints)) {
      FRun.Style.DrawCheckpoint(FRun.Canvas, D.Left - FRun.XShift, D.Top - FRun.YShift, D.ItemNo,
                                FRun.XShift, Item.Checkpoint->RaiseEvent, FData.GetControl(),
                                &FData);
      FRun.CurStyleNo = -1;
    }
    if (IsText(DrawNo))
      DrawTextItem(DrawNo);
    else
      DrawNonTextItem(DrawNo);
    // This comes after the item because the mark takes over the style the item left in CurStyleNo.
    DrawPilcrow(DrawNo);
  }

  // Step 8: the word painters of the text draw item.
  void DrawWordPainters(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    if (Item.WordPainters == nullptr || Item.WordPainters->Count() == 0 || !IsText(DrawNo) ||
        D.CharCount <= 0)
      return;
    const int32_t StyleNo = FData.GetItemStyleNo(D.ItemNo);
    // The canvas still carries whatever the last painted item left on it. The widths below are
    // measured with the canvas font, so the item's own style has to be selected first.
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    const std::string Text = FItems.GetDrawItemText(DrawNo, FData);
    std::string Shown;
    PrepareTextForDisplay(Text, *FRun.Style.TextStyles().Items(StyleNo), EndsWrappedLine(DrawNo),
                          FRun.Special, false, Shown);
    const int32_t PieceEnd = D.FirstChar + D.CharCount;  // exclusive
    for (int32_t I = 0; I < Item.WordPainters->Count(); ++I) {
      const TMVWordPainter& Painter = *Item.WordPainters->Items(I);
      // The word is cut to the characters this draw item holds. With FirstChar 11 and CharCount
      // 10, PieceEnd is 21; a word at 18 of length 6 gives From 18 and To 21, so First is 8 and
      // Count 3. Its other three characters are painted with the next draw item. The 64-bit sum
      // keeps a huge WordLength from overflowing.
      const int64_t From = std::max<int64_t>(Painter.WordStart, D.FirstChar);
      const int64_t To =
          std::min<int64_t>(int64_t(Painter.WordStart) + Painter.WordLength, PieceEnd);
      if (From >= To)
        continue;
      const int32_t First = int32_t(From) - D.FirstChar + 1;  // inside the draw item
      const int32_t Count = int32_t(To - From);
      int32_t Left = 0, Right = 0;
      std::vector<int32_t> Positions;
      // Positions holds caret places, so a range of Count characters needs the entries First - 1
      // and First - 1 + Count. The size test guards the second index and is reached only when the
      // call succeeded.
      const bool Placed = FData.GetVisualCaretPositions(FRun.Canvas, DrawNo, Shown, Positions) &&
                          size_t(First - 1 + Count) < Positions.size();
      if (Placed) {
        // In right-to-left text the caret before the first character stands to the right of the
        // one after the last, so the smaller and the larger value are taken to keep the rectangle
        // from turning inside out.
        Left = std::min(Positions[size_t(First - 1)], Positions[size_t(First - 1 + Count)]);
        Right = std::max(Positions[size_t(First - 1)], Positions[size_t(First - 1 + Count)]);
      } else {
        // Without caret positions the text is taken to run from left to right, and both edges come
        // from the widths of the text before them.
        Left = PrefixWidth(Shown, First - 1, Item.ItemOptions);
        Right = PrefixWidth(Shown, First - 1 + Count, Item.ItemOptions);
      }
      const int32_t X = D.Left + D.JustifyExtra - FRun.XShift;
      mvx::DrawWordPainter(
          Painter, FRun.Canvas, D, FData,
          TRect{X + Left, D.Top - FRun.YShift, X + Right, D.Top + D.Height - FRun.YShift}, I);
    }
  }

private:
  // Zero and above are text styles and index TextStyles; negative numbers mark the other kinds of
  // item, which DrawNonTextItem handles.
  bool IsText(int32_t DrawNo) const { return FData.GetItemStyleNo(FItems[DrawNo]->ItemNo) >= 0; }
  bool IsItemFirst(int32_t DrawNo) const {
    return DrawNo == 0 || FItems[DrawNo - 1]->ItemNo != FItems[DrawNo]->ItemNo;
  }
  bool IsItemLast(int32_t DrawNo) const {
    return DrawNo + 1 >= FItems.Count() || FItems[DrawNo + 1]->ItemNo != FItems[DrawNo]->ItemNo;
  }
  bool IsParaStart(int32_t DrawNo) const {
    // Both tests are needed: the later pieces of a wrapped item share its item number, so the item
    // test alone would call each of them a paragraph start.
    return IsItemFirst(DrawNo) && FData.StartsParagraphAt(FItems[DrawNo]->ItemNo);
  }
  // The piece ends a line that continues with the same item (a wrapped line).
  bool EndsWrappedLine(int32_t DrawNo) const {
    return DrawNo + 1 < FItems.Count() && FItems[DrawNo + 1]->StartsScreenLine() &&
           FItems[DrawNo + 1]->ItemNo == FItems[DrawNo]->ItemNo;
  }
  int32_t LineTopOf(int32_t DrawNo) const {
    // Items of different heights on one line can have different tops, so the line's top is the
    // smallest of them, whichever of its items is asked for.
    int32_t First = 0, Last = 0;
    FData.GetLineDrawItemRange(DrawNo, First, Last);
    int32_t Top = FItems[First]->Top;
    for (int32_t I = First + 1; I <= Last; ++I)
      Top = std::min(Top, FItems[I]->Top);
    return Top;
  }
  TMVBiDiMode ParaBiDi(int32_t DrawNo) const {
    return FData.GetParaBiDiMode(FData.GetItemParaNo(FItems[DrawNo]->ItemNo));
  }

  // CurStyleNo acts as a cache of what is on the canvas, and the style is applied only when the
  // number differs. Code that changes the canvas font in another way must set CurStyleNo to -1, or
  // the next text item with the same style keeps the changed font.
  void SelectStyle(int32_t StyleNo, TMVBiDiMode BiDi) {
    if (StyleNo == FRun.CurStyleNo)
      return;
    FRun.Style.ApplyStyle(FRun.Canvas, StyleNo, BiDi,
                          (FData.GetControlFlags() & mvflStyleResolution) != 0, nullptr, false);
    FRun.CurStyleNo = StyleNo;
  }

  bool IsHoverJump(const TCustomMVItemInfo& Item, bool IsJump) const {
    // Hover is matched by JumpId and not by item, so the items that share one link light up
    // together.
    return IsJump && (FData.State() & mvstHover) != 0 &&
           Item.JumpId == FData.InteractionOrNone().HoverJumpId;
  }

  TColor SelectionColor() const {
    return FRun.Focused ? FRun.Style.SelColor() : FRun.Style.InactiveSelColor();
  }

  void FillBand(int32_t Left, int32_t Right) {
    const TColor Color = SelectionColor();
    if (Color == clNone)
      return;
    FRun.Canvas.Brush().SetStyle(bsSolid);
    FRun.Canvas.Brush().SetColor(TColor(ColorToRGB(Color)));
    FRun.Canvas.FillRect(
        TRect{Left, FRun.LineTop - FRun.YShift, Right, FRun.LineBottom - FRun.YShift});
    // The brush goes back to clear so that text drawn next does not fill its own background over
    // the band.
    FRun.Canvas.Brush().SetStyle(bsClear);
  }

  // Step 6a: the selection band of the line starting at DrawNo, spacing included.
  void ComputeLineBand(int32_t DrawNo) {
    int32_t First = 0, Last = 0;
    FData.GetLineDrawItemRange(DrawNo, First, Last);
    int32_t Top = FItems[First]->Top;
    // The bottom is the lowest edge of the line with each item's LineGap. Items with tops 100 and
    // 104, heights 20 and 14 and gaps of 2 end at 122 and 120, so the band ends at 122. A
    // SpaceBefore of 6 on a paragraph's first line then lifts the top to 94, and a SpaceAfter of 8
    // on its last line moves the bottom to 130.
    int64_t Bottom = int64_t(FItems[First]->Top) + FItems[First]->Height + FItems[First]->LineGap;
    for (int32_t I = First + 1; I <= Last; ++I) {
      Top = std::min(Top, FItems[I]->Top);
      Bottom = std::max(Bottom, int64_t(FItems[I]->Top) + FItems[I]->Height + FItems[I]->LineGap);
    }
    const TParaInfo* Para =
        FRun.Style.ParaStyles().Items(FData.GetItemParaNo(FItems[First]->ItemNo));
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
    // The text before a piece that starts at character 1 has a Count of 0 and takes no width.
    if (Count <= 0)
      return 0;
    std::string Prefix;
    ItemTextCopy(Shown, 1, Count, Options, Prefix);
    return ItemTextWidth(Prefix, FRun.Canvas, Options);
  }

  // Step 6f: one piece (characters From..To, 1-based inside the draw item) of a text draw item.
  void DrawTextPiece(int32_t DrawNo, int32_t StyleNo, const std::string& Text, int32_t From,
                     int32_t To, bool Selected, bool Hover) {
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
    // The position flags are worked out only when OnDrawStyleText has a handler. FirstChar counts
    // from 1 in the item: with FirstChar 11 and CharCount 15 the last character is 25, so an item
    // of length 25 ends here.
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
    // The colours are chosen before mvtsSpecialCharacters joins the states, so that flag reaches
    // DrawStyleText but has no part in the colour.
    FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, States, false, mvcmColor);
    if (FRun.Special)
      States.Include(mvtsSpecialCharacters);

    const TFontInfo& TextStyle = *FRun.Style.TextStyles().Items(StyleNo);
    std::string Piece;
    ItemTextCopy(Text, From, To - From + 1, Options, Piece);
    std::string Shown;
    // Only the piece that holds the draw item's last character can end a wrapped line, so a piece
    // from the middle is prepared as ordinary text.
    PrepareTextForDisplay(Piece, TextStyle, EndsHere && EndsWrappedLine(DrawNo), FRun.Special,
                          false, Shown);
    int32_t Left = D.Left;
    int32_t Width = D.Width;
    int32_t SpaceBefore = D.JustifyExtra;
    // A part of the text is placed by measuring what is shown before it. With D.Left 50,
    // JustifyExtra 4 and a prefix 40 wide, it starts at 94. JustifyExtra is already in Left then,
    // so SpaceBefore becomes 0 to avoid adding it twice.
    if (!Whole) {
      std::string WholeShown;
      PrepareTextForDisplay(Text, TextStyle, EndsWrappedLine(DrawNo), FRun.Special, false,
                            WholeShown);
      Left = D.Left + D.JustifyExtra + PrefixWidth(WholeShown, From - 1, Options);
      Width = ItemTextWidth(Shown, FRun.Canvas, Options);
      SpaceBefore = 0;
    }
    // The band is filled before the text, which it would otherwise cover, and reaches one pixel
    // past each side: a piece at 94 with width 30 and no shift is filled from 93 to 125.
    if (Selected && FRun.LineSelection)
      FillBand(Left - FRun.XShift - 1 + SpaceBefore, Left + Width - FRun.XShift + 1);
    // A paragraph without a reading direction whose first letter reads right to left has its
    // runs laid out from the right; each run is read that way too, so that the signs and blanks
    // at its ends stand where the paragraph's reading puts them.
    const uint32_t Align = FRun.Canvas.TextAlign();
    const bool ReadsRightToLeft =
        (Align & TA_RTLREADING) == 0 && FData.ReadsRightToLeftInParagraph(DrawNo);
    if (ReadsRightToLeft)
      FRun.Canvas.SetTextAlign(Align | TA_RTLREADING);
    FRun.Style.DrawStyleText(Shown, FRun.Canvas, D.ItemNo, D.FirstChar + From - 1, StyleNo, &FData,
                             SpaceBefore, Left - FRun.XShift, D.Top - FRun.YShift, Width, D.Height,
                             States, false, false, mvcmColor, ParaBiDi(DrawNo));
    // The alignment stays on the canvas between calls, so it is put back before the next piece,
    // which may read the other way.
    if (ReadsRightToLeft)
      FRun.Canvas.SetTextAlign(Align);
    // Hover effects may have changed the font (an underline): the next piece selects it anew.
    if (Hover)
      FRun.CurStyleNo = -1;
  }

  // Step 6e: a text draw item, with the selected characters drawn over it.
  void DrawTextItem(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    const TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    const int32_t StyleNo = FData.GetItemStyleNo(D.ItemNo);
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    const bool Hover = IsHoverJump(Item, FRun.Style.IsJump(StyleNo));
    const std::string Text = FItems.GetDrawItemText(DrawNo, FData);
    // First above Last stands for an empty range, which is what a draw item outside the selection
    // keeps.
    int32_t First = 0, Last = -1;  // selected characters, 1-based inside the draw item
    if (FRun.AllSelected) {
      First = 1;
      Last = D.CharCount;
    } else if (FRun.StartNo >= 0 && DrawNo >= FRun.StartNo && DrawNo <= FRun.EndNo) {
      // Only the two end items are cut by the offsets; those between them are selected whole. An
      // EndOffs of 1 gives Last 0, so nothing of the end item is selected.
      First = DrawNo == FRun.StartNo ? std::max(FRun.StartOffs, 1) : 1;
      Last = DrawNo == FRun.EndNo ? FRun.EndOffs - 1 : D.CharCount;
    }
    const bool AnySelected = First <= Last && First <= D.CharCount && Last >= 1;
    // A draw item selected from end to end is drawn once, in the selected look. With a partial
    // selection the whole text is drawn plain first and the selected part goes over it, so the
    // unselected characters keep their places.
    if (AnySelected && First <= 1 && Last >= D.CharCount) {
      DrawTextPiece(DrawNo, StyleNo, Text, 1, D.CharCount, true, Hover);
      return;
    }
    DrawTextPiece(DrawNo, StyleNo, Text, 1, D.CharCount, false, Hover);
    if (!AnySelected)
      return;
    // Where the drawn order differs from the character order, a prefix width does not tell where a
    // character stands. The range is therefore drawn by its place in the whole text; if that
    // fails, the code goes on to the plain piece below.
    if (FData.DrawsTextInVisualOrder(DrawNo)) {
      // The selected characters where the whole text put them, read as it was read.
      TMVTextDrawStates States;
      States.Include(mvtsSelected);
      if (FRun.Focused)
        States.Include(mvtsControlFocused);
      FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, States, false, mvcmColor);
      const uint32_t Align = FRun.Canvas.TextAlign();
      // The reading flag is set or cleared outright, whatever the canvas had, so that the range is
      // laid out in the same direction as the whole text; the old alignment returns right after
      // the drawing.
      FRun.Canvas.SetTextAlign(FData.TextReadsRightToLeft(DrawNo) ? Align | TA_RTLREADING
                                                                  : Align & ~TA_RTLREADING);
      const bool Drawn = TryDrawBiDiTextRange(D.Left + D.JustifyExtra - FRun.XShift, D.Top - FRun.YShift,
                                              D.Width - D.JustifyExtra, D.Height, Text, FRun.Canvas,
                                              First, Last, Item.ItemOptions, true);
      FRun.Canvas.SetTextAlign(Align);
      if (Drawn)
        return;
    }
    DrawTextPiece(DrawNo, StyleNo, Text, First, Last, true, Hover);
  }

  TMVBiDiMode GetBiDi(int32_t DrawNo) const {
    return FData.GetItemBiDiMode(FItems[DrawNo]->ItemNo);
  }

  // Step 6d: a non-text draw item.
  void DrawNonTextItem(int32_t DrawNo) {
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    TCustomMVItemInfo& Item = *FData.GetItem(D.ItemNo);
    // For a non-text item offset 0 lies before it and 1 after it. A selection that ends at 0 has
    // not reached the item, and one that starts at 1 has already passed it, so neither counts as
    // selecting it.
    const bool InSelection = FRun.StartNo >= 0 && DrawNo >= FRun.StartNo && DrawNo <= FRun.EndNo &&
                             !(DrawNo == FRun.EndNo && FRun.EndOffs == 0) &&
                             !(DrawNo == FRun.StartNo && FRun.StartOffs == 1);
    const bool Selected = FRun.AllSelected || InSelection;
    uint32_t State = 0;
    if (Selected)
      State |= mvdsSelected;
    if (&Item == FData.InteractionOrNone().CurrentItem)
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

    // An item that fills the line is drawn to the text area's right edge and not to its own
    // D.Width. With an area of 800, a text width limit of 500 and margins of 10 and 20, Right is
    // the smaller of 800 and 530, then 510 without the right margin.
    if (Item.GetBoolProperty(mviqFullLine)) {
      int32_t Right = 0;
      if (FData.GetOptions().Contains(mvoClientTextWidth)) {
        Right = FData.GetWidth();
      } else {
        Right = FData.GetAreaWidth();
        if (FData.GetMaxTextWidth() > 0)
          Right = std::min(Right, FData.GetMaxTextWidth() + FData.GetLeftMargin() +
                                      FData.GetRightMargin());
      }
      Right -= FData.GetRightMargin();
      Item.PaintLineWide(FRun.Canvas, D.Left - FRun.XShift, Right - FRun.XShift,
                         D.Top - FRun.YShift, &FRun.Style, State);
    } else {
      // A list marker gets no band of its own here; full-line items take the branch above and get
      // none either.
      if (Selected && FRun.LineSelection && Item.StyleNo != mvsListMarker)
        FillBand(D.Left - FRun.XShift, D.Left + D.Width - FRun.XShift);
      bool Drawn = false;
      // The bitmap way is tried only for printing. If a size is not positive or the item does not
      // deliver a bitmap, Drawn stays false and the item draws itself below. The bitmap covers the
      // image alone, hence the spacing added to its position.
      if (FRun.PrintFlag && Item.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, &FRun.Style)) {
        const int32_t W = Item.GetImageWidth(&FRun.Style);
        const int32_t H = Item.GetImageHeight(&FRun.Style);
        if (W > 0 && H > 0) {
          TBitmap Bitmap(W, H);
          if (Item.DrawToBitmapForPrint(Bitmap, false, -1, mvx::PrintSplitInfoOf(D))) {
            FRun.Canvas.Draw(D.Left + Item.GetSpacingX() - FRun.XShift,
                             D.Top + Item.GetSpacingY() - FRun.YShift, Bitmap);
            Drawn = true;
          }
        }
      }
      if (!Drawn)
        Item.Draw(FRun.Canvas, D.Left - FRun.XShift, D.Top - FRun.YShift, &FRun.Style, State);
    }
    // Whatever the item drew with (a marker's own font, a table's cells, a control) may be left
    // on the canvas: the next text item selects its style again.
    FRun.CurStyleNo = -1;
  }

  // Step 7: the paragraph mark or line-break arrow after the last draw item of an item that is
  // followed by a line start or by nothing.
  void DrawPilcrow(int32_t DrawNo) {
    if (!FRun.Special || (ShownSpecialCharacters & 4) == 0 || !IsItemLast(DrawNo))
      return;
    const int32_t ItemNo = FItems[DrawNo]->ItemNo;
    const bool AtEnd = ItemNo + 1 >= FData.GetItemCount();
    // An item followed by another on the same line gets no mark; the end of the document counts as
    // the end of a line.
    if (!AtEnd && !FData.StartsNewLineAt(ItemNo + 1))
      return;
    const TMVDrawLineInfo& D = *FItems[DrawNo];
    // After a non-text item no style is on the canvas, so the mark falls back to text style 0.
    const int32_t StyleNo = FRun.CurStyleNo >= 0 ? FRun.CurStyleNo : 0;
    SelectStyle(StyleNo, ParaBiDi(DrawNo));
    FRun.Style.ApplyStyleColor(FRun.Canvas, StyleNo, TMVTextDrawStates(), false, mvcmColor);
    TFont& Font = FRun.Canvas.Font();
    // In a symbol font the paragraph sign's code shows another glyph, so a plain text font
    // replaces it. The font no longer matches the style then, and CurStyleNo is reset.
    if (Font.Charset() == SYMBOL_CHARSET || SameTextIgnoringCase(Font.Name(), "Symbol") ||
        SameTextIgnoringCase(Font.Name(), "Wingdings")) {
      Font.SetName("Arial");
      Font.SetCharset(DEFAULT_CHARSET);
      FRun.CurStyleNo = -1;
    }
    std::string Glyph = "\xB6";
    // The next item starts a new line without starting a paragraph, so the arrow from the Symbol
    // font takes the place of the paragraph sign.
    if (!AtEnd && FData.GetItem(ItemNo + 1)->GetNewLineFlag()) {
      Font.SetName("Symbol");
      Font.SetCharset(SYMBOL_CHARSET);
      FRun.CurStyleNo = -1;
      Glyph = "\xBF";
    }
    const TSize Size = FRun.Canvas.TextExtent(std::string_view(Glyph));
    // In a right-to-left paragraph the text ends at its left, so the mark goes there, moved out by
    // its own width. Vertically it rests on the item's bottom: with Top 100, Height 20 and a glyph
    // 16 high it is drawn at 104.
    const int32_t X = ParaBiDi(DrawNo) == mvbdRightToLeft ? D.Left - Size.cx : D.Left + D.Width;
    FRun.Canvas.Brush().SetStyle(bsClear);
    FRun.Canvas.TextOut(X - FRun.XShift, D.Top + D.Height - Size.cy - FRun.YShift,
                        std::string_view(Glyph));
  }

  // Whether a line has a draw item at or below the area's top.
  bool ReachesDown(int32_t LineFirst, int32_t LineLast) const {
    for (int32_t I = LineFirst; I <= LineLast; ++I)
      if (FItems[I]->Top >= FRun.AreaTop)
        return true;
    return false;
  }

  // One paragraph's rectangle: from the left margin and indents to the text's right edge, as
  // high as its draw items with their line spacing, widened to cover every draw item.
  void PaintParagraphBackground(int32_t FirstDrawNo, int32_t LastDrawNo, const TParaInfo& Para) {
    // Only a negative first indent moves the left edge, since that line then sticks out. With a
    // margin of 10 and a left indent of 30, a first indent of -20 gives 20, while one of 20 leaves
    // 40.
    int32_t Left = FData.GetLeftMargin() + Para.LeftIndent() + std::min(Para.FirstIndent(), 0);
    int32_t Right = 0;
    if (FData.GetOptions().Contains(mvoClientTextWidth))
      Right = FData.GetWidth() - FData.GetRightMargin();
    else if (FData.GetMaxTextWidth() <= 0)
      Right = FData.GetAreaWidth() - FData.GetRightMargin();
    else
      Right = FData.GetLeftMargin() + FData.GetMaxTextWidth();
    Right -= Para.RightIndent();
    int32_t Top = FItems[FirstDrawNo]->Top;
    int32_t Bottom = Top;
    // Items wider than the text area, or placed outside it, stretch the rectangle, so the
    // background and border enclose the paragraph's real extent.
    for (int32_t I = FirstDrawNo; I <= LastDrawNo; ++I) {
      const TMVDrawLineInfo& D = *FItems[I];
      Left = std::min(Left, D.Left);
      Right = std::max(Right, D.Left + D.Width);
      Top = std::min(Top, D.Top);
      Bottom = std::max(Bottom, D.Top + D.Height + D.LineGap);
    }
    const TRect Rect = Shifted(TRect{Left, Top, Right, Bottom}, -FRun.XShift, -FRun.YShift);
    // PrepareDraw works on a copy, so the border below is still drawn around the unchanged
    // rectangle. The background goes first because it would cover the border.
    TRect Back = Rect;
    Para.Background().PrepareDraw(Back);
    // DrawParaBack is not passed the document or an item, so the style carries both. The item is
    // the one of the paragraph's last draw item.
    FRun.Style.CurrentItemNo = FItems[LastDrawNo]->ItemNo;
    FRun.Style.CurrentMVData = &FData;
    FRun.Style.DrawParaBack(FRun.Canvas, FData.GetItemParaNo(FItems[FirstDrawNo]->ItemNo), Back,
                            false, mvcmColor);
    Para.Border().Draw(Rect, FRun.Canvas);
    FRun.Canvas.Brush().SetStyle(bsClear);
  }

  TCustomMVFormattedData& FData;
  TPaintRun& FRun;
  const TMVDrawLines& FItems;
  bool FBandKnown = false;  // the selection band of the current line is computed
};

}  // namespace

// --- PaintTo ---------------------------------------------------------------------------------

void TCustomMVFormattedData::PaintTo(TCanvas& Canvas, const TRect& R, bool AlignToLines,
                                     bool SkipPartial, bool ExtraFlag, bool PrintFlag) {
  TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return;
  // Step 1: the run's state. A document point (x, y) is drawn at (x - XShift, y - YShift).
  TPaintRun Run{Canvas, *Style};
  // The canvas origin stands for the top left corner of R. With a vertical scroll of 200 and R.Top
  // 50, YShift and AreaTop are both 250, so the document line at 250 is drawn at 0 and the one at
  // 350 at 100.
  Run.XShift = GetHScrollPos() + R.Left;
  Run.YShift = GetVScrollPos() + R.Top;
  Run.AreaTop = GetVScrollPos() + R.Top;
  Run.AreaBottom = GetVScrollPos() + R.Bottom;
  Run.ExtraFlag = ExtraFlag;
  Run.PrintFlag = PrintFlag;
  GetDrawSelectionBounds(Run.StartNo, Run.EndNo, Run.StartOffs, Run.EndOffs, true);
  // The bounds index the current draw items below, so numbers past their end must be dropped
  // before anything is painted.
  if (Run.StartNo >= DrawItems.Count() || Run.EndNo >= DrawItems.Count())
    Run.StartNo = Run.EndNo = -1;  // a selection of an older layout
  Run.AllSelected = (State() & mvstAllSelected) != 0;
  Run.Special = GetOptions().Contains(mvoShowSpecialCharacters);
  Run.Focused = IsControlFocused();
  Run.LineSelection = Style->SelectionStyle() == mvssLines && (Run.StartNo >= 0 || Run.AllSelected);
  Canvas.Brush().SetStyle(bsClear);

  TPainter Painter(*this, Run);
  // These values describe an empty range. With no draw items they go to AfterPaint as they are,
  // and the end checkpoint is still drawn.
  int32_t First = 0;  // the first and last draw items painted
  int32_t Last = -1;
  if (!DrawItems.Empty()) {
    Painter.FindPaintedRange(AlignToLines, First, Last);  // step 2
    Painter.PaintParagraphBackgrounds(First);             // step 3
    Painter.PaintTextBackgrounds(First, Last);            // step 4
    Painter.PaintSoftPageBreaks(First, Last);             // step 5
    for (int32_t D = First; D <= Last; ++D)               // steps 6 and 7
      Painter.PaintDrawItem(D, SkipPartial);
    // Word painters run in a loop of their own, after all items are drawn, so that the band or
    // background of a neighbouring item cannot cover their marks.
    for (int32_t D = First; D <= Last; ++D)  // step 8
      Painter.DrawWordPainters(D);
  }
  // Step 9: the checkpoint at the end of the document.
  if (TMVCPInfo* End = PendingCheckpoint();
      End != nullptr && GetOptions().Contains(mvoShowCheckpoints))
    Style->DrawCheckpoint(Canvas, -1, DocumentHeight - Run.YShift - GetBottomMargin(), -1,
                          Run.XShift, End->RaiseEvent, GetControl(), this);
  AfterPaint(Canvas, Run.XShift, Last, First, Run.YShift);  // step 10
}

// --- Backgrounds -------------------------------------------------------------------------------

void TCustomMVFormattedData::PaintBackground(TCanvas& Canvas, const TRect& R) {
  TMVBackground* Background = GetBackground();
  if (Background == nullptr) {
    // No background object: the document colour alone.
    if (GetColor() != clNone) {
      Canvas.Brush().SetStyle(bsSolid);
      Canvas.Brush().SetColor(TColor(ColorToRGB(GetColor())));
      // The canvas origin is the corner of R, so only the size of R matters for a plain colour.
      // With clNone the canvas keeps what it had.
      Canvas.FillRect(TRect{0, 0, R.Width(), R.Height()});
    }
    return;
  }
  int32_t OriginX = 0, OriginY = 0;
  GetOrigin(OriginX, OriginY);
  Background->Draw(Canvas, R, GetHScrollPos() + OriginX, GetVScrollPos() + OriginY, 0, 0,
                   GetWidth(), GetHeight(), GetColor(), false, false);
}

// The answer is either a colour alone or a colour with a bitmap. A paragraph colour wins and ends
// the search; otherwise the document colour is given, and UseBitmap is set when there is a
// background picture and the item has a draw item. An item number out of range gives clNone.
void TCustomMVFormattedData::GetItemBackground(int32_t ItemNo, const TRect& /*R*/, bool ContentOnly,
                                               TColor& Color, std::unique_ptr<TBitmap>& Bitmap,
                                               bool& UseBitmap) {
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
  if (Background == nullptr || Background->Style == bsNoBitmap || DrawNo < 0 ||
      DrawNo >= DrawItems.Count())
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
  // A bitmap handed in by the caller is reused and resized; a new one is made only when there is
  // none.
  if (Bitmap == nullptr)
    Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetSize(std::max(Area.Width(), 0), std::max(Area.Height(), 0));
  if (Bitmap->Empty())
    return;
  TCanvas& Target = Bitmap->Canvas();
  // The colour is laid down first so that places the background picture leaves open show it and
  // not the bitmap's old content.
  if (Color != clNone) {
    Target.Brush().SetStyle(bsSolid);
    Target.Brush().SetColor(TColor(ColorToRGB(Color)));
    Target.FillRect(TRect{0, 0, Bitmap->Width(), Bitmap->Height()});
  }
  // PaintBackground adds the scroll position itself, so it is taken off here; the picture then
  // lines up with the one behind the item on the view.
  PaintBackground(Target, Shifted(Area, -GetHScrollPos(), -GetVScrollPos()));
}

// --- Invalidation and hover --------------------------------------------------------------------

// Without an owning control there is nothing to invalidate; the viewer's data forwards these.
void TCustomMVFormattedData::Invalidate() {}
void TCustomMVFormattedData::Refresh() {}
void TCustomMVFormattedData::UpdateView() {}
void TCustomMVFormattedData::InvalidateRect(const TRect& /*R*/) {}

const std::function<void(TCustomControl& Control, TMVRepaintKind Kind, const TRect& Rect)>*
TCustomMVFormattedData::RootRepaint() const {
  // Nested documents ask the outermost one, whose Interaction holds the handler. A root of another
  // type, or none, gives null.
  const auto* Root = dynamic_cast<const TCustomMVFormattedData*>(GetAbsoluteRootData());
  return Root != nullptr ? Root->Interaction().OnRepaint.Handler() : nullptr;
}

void TCustomMVFormattedData::InvalidateDrawItem(int32_t DrawNo, int32_t Inflate) {
  if (DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  RefreshOriginCoords();
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const TRect R{D.Left - Inflate, D.Top - Inflate, D.Left + D.Width + Inflate,
                D.Top + D.Height + Inflate};
  InvalidateRect(Shifted(R, -GetHScrollPos(), -GetVScrollPos()));
}

void TCustomMVFormattedData::RepaintJump(int32_t JumpId) {
  const TMVStyle* Style = GetStyle();
  if (Style != nullptr && Style->FullRedraw()) {
    Invalidate();
  } else {
    // The loop does not stop at the first match, because one link can have several records. Each
    // rectangle is widened by 5 on every side, and other links are left alone.
    for (int32_t I = 0; I < Jumps.Count(); ++I) {
      const TMVJumpInfo& Jump = *Jumps.Items(I);
      if (Jump.Id != JumpId)
        continue;
      const TRect R{Jump.Left - 5, Jump.Top - 5, Jump.Left + Jump.Width + 5,
                    Jump.Top + Jump.Height + 5};
      InvalidateRect(Shifted(R, -GetHScrollPos(), -GetVScrollPos()));
    }
  }
  UpdateView();
}

void TCustomMVFormattedData::RefreshHover() {
  if ((GetControlFlags() & mvflBuildJumps) == 0)
    return;
  // The link's number is read before ClearHover, which resets it to -1 and drops HoverMVData. Read
  // afterwards, it would never be found and the link would keep its hover look on the view.
  const int32_t Id = InteractionOrNone().HoverMVData != nullptr
                         ? InteractionOrNone().HoverMVData->InteractionOrNone().HoverJumpId
                         : -1;
  ClearHover();
  if (Id >= 0)
    RepaintJump(Id);
}

void TCustomMVFormattedData::ClearHover() {
  // The hovered data may be another document than this one, so its state and numbers are cleared
  // first. The mask removes the hover bit and leaves the other state bits alone.
  if (InteractionOrNone().HoverMVData != nullptr) {
    InteractionOrNone().HoverMVData->SetState(InteractionOrNone().HoverMVData->State() &
                                              ~mvstHover);
    InteractionOrNone().HoverMVData->Interaction().HoverJumpId = -1;
    InteractionOrNone().HoverMVData->Interaction().PressedJumpId = -1;
    DoMVMouseMove(-1);
  }
  SetState(State() & ~mvstHover);
  // HoverMVData is dropped last, since the steps above still reach the hovered document through
  // it. Without an interaction record there is nothing to reset.
  if (FInteraction != nullptr) {
    FInteraction->HoverJumpId = -1;
    FInteraction->PressedJumpId = -1;
    FInteraction->HoverMVData = nullptr;
  }
}
