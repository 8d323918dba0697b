// Positions in a formatted document: item positions and draw-item positions converted into each
// other, draw items found by a y coordinate or a point, a mouse point turned into a caret
// position, the selection bounds in both forms, and the draw item under the mouse.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/layout/FormattedData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextPrimitives.h"
#include "platform/CodePage.h"
#include "platform/Unicode.h"
#include "platform/graphics/Canvas.h"

namespace {

bool HoldsPoint(const TMVDrawLineInfo& D, int32_t X, int32_t Y) {
  return X >= D.Left && X < int64_t(D.Left) + D.Width && Y >= D.Top &&
         Y < int64_t(D.Top) + D.Height;
}

// The first draw item at or after 1 whose Top is at or below Y while the one before lies above
// it; Count when every Top lies above Y. Tops grow from line to line, so halving finds it.
int32_t FindFirstTopAtOrBelow(const TMVDrawLines& DrawItems, int32_t Y) {
  int32_t Low = 1;
  int32_t High = DrawItems.Count() - 1;
  while (Low <= High) {
    const int32_t Mid = Low + (High - Low) / 2;
    if (DrawItems[Mid]->Top >= Y) {
      if (DrawItems[Mid - 1]->Top < Y)
        return Mid;
      High = Mid - 1;
    } else {
      Low = Mid + 1;
    }
  }
  return Low;
}

}  // namespace

// --- Item positions and draw-item positions ------------------------------------------------

void TCustomMVFormattedData::DrawItemPosToItemPos(int32_t DrawNo, int32_t DrawOffs, int32_t& ItemNo,
                                                  int32_t& ItemOffs) const {
  if (DrawNo < 0 || DrawNo >= DrawItems.Count()) {
    ItemNo = -1;
    ItemOffs = 0;
    return;
  }
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  ItemNo = D.ItemNo;
  ItemOffs = GetItemStyleNo(D.ItemNo) >= 0 ? DrawOffs + D.FirstChar - 1 : DrawOffs;
}

void TCustomMVFormattedData::ItemPosToDrawItemPos(int32_t ItemNo, int32_t ItemOffs, int32_t& DrawNo,
                                                  int32_t& DrawOffs) const {
  DrawNo = -1;
  DrawOffs = 0;
  if (ItemNo < 0 || ItemNo >= GetItemCount())
    return;
  int32_t First = -1;
  GetItemFirstDrawItem(ItemNo, First);
  if (First < 0 || First >= DrawItems.Count() || DrawItems[First]->ItemNo != ItemNo)
    return;  // not formatted (or the remembered draw item is stale)
  if (GetItemStyleNo(ItemNo) < 0) {
    DrawNo = First;
    DrawOffs = ItemOffs;
    return;
  }
  // The first piece that reaches the offset: between two pieces, the end of the earlier one.
  int32_t D = First;
  while (int64_t(DrawItems[D]->FirstChar) + DrawItems[D]->CharCount < ItemOffs &&
         D + 1 < DrawItems.Count() && DrawItems[D + 1]->ItemNo == ItemNo)
    ++D;
  DrawNo = D;
  DrawOffs = ItemOffs - DrawItems[D]->FirstChar + 1;
}

void TCustomMVFormattedData::GetItemFirstDrawItem(int32_t ItemNo, int32_t& DrawNo) const {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) {
    DrawNo = -1;
    return;
  }
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  DrawNo = Item.DrawItemNo;
  // Items shared with another document remember that document's draw items; while a range is
  // re-laid the draw items are not in order yet.
  if (SharesItems() || DrawItems.FreeSlotCount > 0 ||
      (GetAbsoluteRootData()->State() & mvstPartialReformatting) != 0)
    return;
  // The remembered draw item is a hint: a partial reformat that adds or removes lines leaves
  // the numbers of the items after it as they were. Draw items come in the order of their
  // items, so the first one of the item is found by halving, and remembered again.
  const int32_t Count = DrawItems.Count();
  auto IsFirst = [&](int32_t D) {
    return D >= 0 && D < Count && DrawItems[D]->ItemNo == ItemNo &&
           (D == 0 || DrawItems[D - 1]->ItemNo != ItemNo);
  };
  if (IsFirst(DrawNo))
    return;
  int32_t Low = 0, High = Count;
  while (Low < High) {
    const int32_t Mid = Low + (High - Low) / 2;
    if (DrawItems[Mid]->ItemNo < ItemNo)
      Low = Mid + 1;
    else
      High = Mid;
  }
  if (Low < Count && DrawItems[Low]->ItemNo == ItemNo)
    DrawNo = Item.DrawItemNo = Low;
}

int32_t TCustomMVFormattedData::FirstDrawItemOf(const TCustomMVItemInfo& Item) const {
  const int32_t Hint = Item.DrawItemNo;
  if (Hint >= 0 && Hint < DrawItems.Count() && DrawItems[Hint] != nullptr) {
    const int32_t ItemNo = DrawItems[Hint]->ItemNo;
    if (ItemNo >= 0 && ItemNo < GetItemCount() && GetItem(ItemNo) == &Item)
      return Hint;
  }
  int32_t DrawNo = -1;
  GetItemFirstDrawItem(GetItemNo(&Item), DrawNo);
  return DrawNo;
}

int32_t TCustomMVFormattedData::FindItemFirstDrawItem(int32_t ItemNo) const {
  if (ItemNo < 0)
    return -1;
  for (int32_t D = 0; D < DrawItems.Count(); ++D)
    if (DrawItems[D]->ItemNo == ItemNo)
      return D;
  return -1;
}

void TCustomMVFormattedData::GetItemEndDrawPos(int32_t ItemNo, int32_t& DrawNo,
                                               int32_t& DrawOffs) const {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) {
    DrawNo = -1;
    DrawOffs = 0;
    return;
  }
  ItemPosToDrawItemPos(ItemNo, GetItemEndOffset(ItemNo), DrawNo, DrawOffs);
}

// --- Selection bounds ----------------------------------------------------------------------

void TCustomMVFormattedData::SetSelectionBounds(int32_t StartItemNo, int32_t EndItemNo,
                                                int32_t StartItemOffs, int32_t EndItemOffs) {
  ItemPosToDrawItemPos(StartItemNo, StartItemOffs, SelStartDrawNo, SelStartOffs);
  ItemPosToDrawItemPos(EndItemNo, EndItemOffs, SelEndDrawNo, SelEndOffs);
}

void TCustomMVFormattedData::GetSelectionBounds(int32_t& StartItemNo, int32_t& EndItemNo,
                                                int32_t& StartItemOffs, int32_t& EndItemOffs,
                                                bool Normalize) const {
  int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
  GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, Normalize);
  DrawItemPosToItemPos(StartNo, StartOffs, StartItemNo, StartItemOffs);
  DrawItemPosToItemPos(EndNo, EndOffs, EndItemNo, EndItemOffs);
}

void TCustomMVFormattedData::GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo,
                                                    int32_t& StartOffs, int32_t& EndOffs,
                                                    bool Normalize) const {
  StartNo = SelStartDrawNo;
  EndNo = SelEndDrawNo;
  StartOffs = SelStartOffs;
  EndOffs = SelEndOffs;
  if (Normalize && (EndNo < StartNo || (EndNo == StartNo && EndOffs < StartOffs))) {
    std::swap(StartNo, EndNo);
    std::swap(StartOffs, EndOffs);
  }
}

// --- Lines and draw items by position --------------------------------------------------------

void TCustomMVFormattedData::GetLineDrawItemRange(int32_t DrawNo, int32_t& First,
                                                  int32_t& Last) const {
  First = DrawNo;
  Last = DrawNo;
  if (DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  while (First > 0 && !DrawItems[First]->StartsScreenLine())
    --First;
  while (Last + 1 < DrawItems.Count() && !DrawItems[Last + 1]->StartsScreenLine())
    ++Last;
}

int32_t TCustomMVFormattedData::FindDrawItemByY(int32_t Y, int32_t Mode) const {
  const int32_t Count = DrawItems.Count();
  if (Count == 0 || DrawItems[0]->Top >= Y)
    return 0;
  if (Mode == 3 && DrawItems.Last()->Top < Y)
    return Count - 1;
  int32_t D = std::min(FindFirstTopAtOrBelow(DrawItems, Y), Count - 1);
  if (Mode == 1) {
    // Two lines of margin above the point: back to the start of its line, then over the line
    // before it to the last draw item of the line before that.
    for (int32_t Step = 0; Step < 2; ++Step) {
      while (D > 0 && !DrawItems[D]->StartsScreenLine())
        --D;
      if (D > 0)
        --D;
    }
    return D;
  }
  while (D + 1 < Count && DrawItems[D]->Top < Y)
    ++D;
  return D;
}

int32_t TCustomMVFormattedData::GetFirstVisibleDrawNo(int32_t Y) const {
  return FindDrawItemByY(Y, 1);
}

int32_t TCustomMVFormattedData::GetFirstVisibleItemNo() {
  if (DrawItems.Empty())
    return -1;
  const int32_t D = std::min(FindDrawItemByY(GetVScrollPos(), 1), DrawItems.Count() - 1);
  return DrawItems[D]->ItemNo;
}

int32_t TCustomMVFormattedData::GetLastVisibleItemNo() {
  if (DrawItems.Empty())
    return -1;
  const int32_t D =
      std::min(FindDrawItemByY(GetVScrollPos() + GetHeight(), 3), DrawItems.Count() - 1);
  return DrawItems[D]->ItemNo;
}

int32_t TCustomMVFormattedData::FindDrawItemAt(int32_t X, int32_t Y) const {
  const int32_t Count = DrawItems.Count();
  if (Count == 0)
    return -1;
  if (HoldsPoint(*DrawItems[0], X, Y))
    return 0;
  // Draw items of one line may have different tops (a tall picture beside text), so the lines
  // from two above the point are tested whole until one lies wholly below it.
  int32_t D = FindDrawItemByY(Y, 1);
  while (D < Count) {
    int32_t First = D, Last = D;
    GetLineDrawItemRange(D, First, Last);
    int32_t LineTop = DrawItems[First]->Top;
    for (int32_t I = First; I <= Last; ++I)
      LineTop = std::min(LineTop, DrawItems[I]->Top);
    if (LineTop > Y)
      break;
    for (int32_t I = First; I <= Last; ++I)
      if (HoldsPoint(*DrawItems[I], X, Y))
        return I;
    D = Last + 1;
  }
  return -1;
}

// --- Caret positions inside a text draw item ---------------------------------------------------

bool TCustomMVFormattedData::ShowsRightToLeft(int32_t DrawNo) const {
  if (TextReadsRightToLeft(DrawNo))
    return true;
  const std::u16string Chars = DrawItemChars(DrawNo);
  return std::any_of(Chars.begin(), Chars.end(),
                     [](char16_t C) { return mvx::IsRightToLeftClass(mvx::BidiClassOf(C)); });
}

bool TCustomMVFormattedData::DrawsTextInVisualOrder(int32_t DrawNo) const {
  return GetItemBiDiMode(DrawItems[DrawNo]->ItemNo) != mvbdUnspecified || ShowsRightToLeft(DrawNo);
}

bool TCustomMVFormattedData::GetVisualCaretPositions(TCanvas& Canvas, int32_t DrawNo,
                                                     const std::string& Shown,
                                                     std::vector<int32_t>& Positions) const {
  Positions.clear();
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const uint8_t Options = GetItemOptions(D.ItemNo);
  const bool Unicode = (Options & mvioUnicode) != 0;
  const size_t N = size_t(ItemTextLength(Shown, Options));
  const std::u16string Wide =
      Unicode ? mvx::ItemBytesToWide(Shown)
              : mvx::AnsiToWide(mvx::CodePageOfCharset(Canvas.Font().Charset()), Shown);
  // A double-byte code page has no placement per byte to go by.
  if (N == 0 || Wide.size() != N)
    return false;
  if (!DrawsTextInVisualOrder(DrawNo))
    return false;
  const bool RightToLeft = TextReadsRightToLeft(DrawNo);
  // Placed as the painter draws the text: reordered, read in the draw item's direction.
  const uint32_t Align = Canvas.TextAlign();
  Canvas.SetTextAlign(RightToLeft ? Align | TA_RTLREADING : Align & ~TA_RTLREADING);
  TGCPResults Placed;
  const uint32_t Size = Canvas.GetCharacterPlacement(
      std::u16string_view(Wide), 0, GCP_DIACRITIC | GCP_LIGATE | GCP_GLYPHSHAPE | GCP_REORDER,
      Placed);
  Canvas.SetTextAlign(Align);
  if (std::abs(int32_t(Size & 0xFFFF) - (D.Width - D.JustifyExtra)) > 1 || (Size >> 16) == 0 ||
      Placed.Order.size() != N || Placed.Dx.size() != N || Placed.CaretPos.size() != N)
    return false;
  // The left edge of every visual slot as placed (where each character's leading edge was
  // given) and as drawn, where a zero-width character takes no room.
  std::vector<int32_t> Advance = Placed.Dx;
  for (size_t K = 0; K < N; ++K) {
    if (Placed.Order[K] >= N)
      return false;
    if (Unicode && IsZeroWidthChar(Wide[K]))
      Advance[Placed.Order[K]] = 0;
  }
  std::vector<int32_t> PlacedLeft(N + 1, 0), SlotLeft(N + 1, 0);
  for (size_t V = 0; V < N; ++V) {
    PlacedLeft[V + 1] = PlacedLeft[V] + Placed.Dx[V];
    SlotLeft[V + 1] = SlotLeft[V] + Advance[V];
  }
  // The caret after a character stands at its trailing edge: the left edge of one read right to
  // left (its leading edge is its right one), one pixel beyond the right edge of one read left
  // to right, where the plain measuring puts the caret once its edge shift is taken off. The
  // caret before the first character stands at that character's leading edge.
  Positions.assign(N + 1, 0);
  for (size_t K = 0; K < N; ++K) {
    const size_t V = Placed.Order[K];
    const bool ReadLeftward = Placed.Dx[V] > 0 && Placed.CaretPos[K] > PlacedLeft[V];
    Positions[K + 1] = ReadLeftward ? SlotLeft[V] : SlotLeft[V + 1] + 1;
    if (K == 0)
      Positions[0] = ReadLeftward ? SlotLeft[V + 1] : SlotLeft[V];
  }
  return true;
}

// --- Caret position of a point ----------------------------------------------------------------

void TCustomMVFormattedData::FindDrawItemAtPos(int32_t X, int32_t Y, int32_t& DrawNo, int32_t& Offs,
                                               bool Exact) {
  DrawNo = -1;
  Offs = -1;
  const int32_t Count = DrawItems.Count();
  if (Count == 0)
    return;

  // Step 2: the line. Below the first line, the last line that has a draw item at or above Y.
  int32_t First = 0, Last = 0;
  GetLineDrawItemRange(0, First, Last);
  if (Y >= int64_t(DrawItems[0]->Top) + DrawItems[0]->Height) {
    GetLineDrawItemRange(FindDrawItemByY(Y, 1), First, Last);
    while (Last + 1 < Count) {
      int32_t NextFirst = 0, NextLast = 0;
      GetLineDrawItemRange(Last + 1, NextFirst, NextLast);
      bool Reaches = false;
      for (int32_t I = NextFirst; I <= NextLast && !Reaches; ++I)
        Reaches = DrawItems[I]->Top <= Y;
      if (!Reaches)
        break;
      First = NextFirst;
      Last = NextLast;
    }
  }

  // Steps 3-4: the hit, in visual order: left to right, or right to left in right-to-left
  // paragraphs. Without Exact, the last draw item in that order that begins at or before X
  // (its left edge, or its right edge when mirrored), else the first.
  const int32_t ParaNo = GetItemParaNo(DrawItems[First]->ItemNo);
  const bool RightToLeft = LineReadsRightToLeft(First);
  std::vector<int32_t> Visual;
  Visual.reserve(size_t(Last - First + 1));
  for (int32_t I = First; I <= Last; ++I)
    Visual.push_back(I);
  std::stable_sort(Visual.begin(), Visual.end(), [this, RightToLeft](int32_t A, int32_t B) {
    return RightToLeft ? DrawItems[A]->Left > DrawItems[B]->Left
                       : DrawItems[A]->Left < DrawItems[B]->Left;
  });
  int32_t Hit = -1;
  if (Exact) {
    for (int32_t I : Visual)
      if (HoldsPoint(*DrawItems[I], X, Y)) {
        Hit = I;
        break;
      }
  } else {
    Hit = Visual.front();
    for (int32_t I : Visual) {
      const TMVDrawLineInfo& D = *DrawItems[I];
      if (RightToLeft ? int64_t(D.Left) + D.Width >= X : D.Left <= X)
        Hit = I;
    }
  }
  if (Hit < 0)
    return;

  const TMVDrawLineInfo& D = *DrawItems[Hit];
  const int32_t StyleNo = GetItemStyleNo(D.ItemNo);
  if (StyleNo < 0) {
    // Step 7: a list marker leads to the text after it.
    if (!Exact && GetItem(D.ItemNo)->StyleNo == mvsListMarker && Hit + 1 < Count) {
      DrawNo = Hit + 1;
      Offs = GetDrawItemStartOffs(DrawNo);
      return;
    }
    // Step 5: the half of a non-text item.
    const bool LeftHalf = int64_t(D.Left) + D.Width / 2 >= X;
    DrawNo = Hit;
    Offs = LeftHalf != RightToLeft ? 0 : 1;
    return;
  }

  // Step 6: the character boundary nearest to X.
  DrawNo = Hit;
  const std::string Text = DrawItems.GetDrawItemText(Hit, *this);
  TCanvas* Canvas = GetFormatCanvas();
  TMVStyle* Style = GetStyle();
  if (D.CharCount <= 0 || Canvas == nullptr || Style == nullptr) {
    Offs = 1;
    return;
  }
  const bool WrappedLineEnd = Hit + 1 < Count && DrawItems[Hit + 1]->StartsScreenLine() &&
                              DrawItems[Hit + 1]->ItemNo == D.ItemNo;
  const TMVBiDiMode ParaBiDi = GetParaBiDiMode(ParaNo);
  Style->ApplyStyle(*Canvas, StyleNo, ParaBiDi, (GetControlFlags() & mvflStyleResolution) != 0,
                    nullptr, false);
  std::string Shown;
  PrepareTextForDisplay(Text, *Style->TextStyles().Items(StyleNo), WrappedLineEnd,
                        GetOptions().Contains(mvoShowSpecialCharacters), false, Shown);
  const uint8_t Options = GetItemOptions(D.ItemNo);
  std::vector<int32_t> Boundaries;  // x of boundary k relative to the text start, k = 0..CharCount
  if (!GetVisualCaretPositions(*Canvas, Hit, Shown, Boundaries)) {
    int32_t Fit = 0;
    std::vector<int32_t> Extents;
    ItemTextExtentEx(*Canvas, Shown, -1, Fit, &Extents, Options);
    Boundaries.push_back(0);
    Boundaries.insert(Boundaries.end(), Extents.begin(), Extents.end());
  }
  const int64_t TextLeft = int64_t(D.Left) + D.JustifyExtra;
  int32_t Best = 0;
  int64_t BestDistance = -1;
  for (int32_t K = 0; K < int32_t(Boundaries.size()); ++K) {
    const int64_t BX = TextLeft + Boundaries[size_t(K)];
    const int64_t Distance = std::llabs(BX - X);
    bool Better = BestDistance < 0 || Distance < BestDistance;
    if (!Better && Distance == BestDistance)
      Better = RightToLeft ? BX > X : false;  // a tie goes left of X, or right in RTL paragraphs
    if (Better) {
      Best = K;
      BestDistance = Distance;
    }
  }
  // A boundary inside a character (a surrogate pair or a cluster) moves to its end.
  int32_t Pos = Best + D.FirstChar;  // item position
  if (Best > 0 && Best < D.CharCount) {
    const int32_t Next = GetNextCharPos(GetItemTextRaw(D.ItemNo), D.ItemNo, Pos - 1);
    if (Next > Pos)
      Pos = Next;
  }
  Offs = std::clamp(Pos - D.FirstChar + 1, 1, D.CharCount + 1);
}

// --- The draw item under the mouse -----------------------------------------------------------

void TCustomMVFormattedData::UpdateHoverDrawItem(int32_t X, int32_t Y, int32_t XShift,
                                                 int32_t YShift) {
  if (InteractionOrNone().CapturedItem != nullptr)
    return;
  const int32_t DX = X + XShift;
  const int32_t DY = Y + YShift;
  if (InteractionOrNone().HoverDrawNo >= 0 && InteractionOrNone().HoverDrawNo < DrawItems.Count() &&
      HoldsPoint(*DrawItems[InteractionOrNone().HoverDrawNo], DX, DY))
    return;
  Interaction().HoverDrawNo = FindDrawItemAt(DX, DY);
}
