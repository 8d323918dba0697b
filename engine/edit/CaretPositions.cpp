// The caret of the editable data: the measured caret positions of the caret's screen line,
// the caret as an item position, and the caret's display with the styles and hyperlinks it
// governs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"

namespace {

constexpr int32_t NoEntryChosen = 100000;

bool IsListMarker(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItem(ItemNo)->StyleNo == mvsListMarker;
}

}  // namespace

// --- Building the positions -------------------------------------------------------------------

void TMVEditMVData::SkipListMarker(int32_t& Hint) {
  if (CaretDrawItem < 0 || CaretDrawItem + 1 >= DrawItems.Count())
    return;
  if (!IsListMarker(*this, DrawItems[CaretDrawItem]->ItemNo))
    return;
  ++CaretDrawItem;
  Hint = GetDrawItemStartOffs(CaretDrawItem) - 2;
}

void TMVEditMVData::ChooseEntry(int32_t Index, int32_t CharOffset, int32_t Hint, bool Trailing) {
  // The last entry of the caret's draw item at or before the wanted offset: an offset inside a
  // character of several UTF-16 units gives the entry at its start, one beyond the measured
  // characters the trailing entry.
  const int32_t Wanted = Hint + 2;
  if (CharOffset <= Wanted || (Trailing && CaretPosIndex == NoEntryChosen))
    CaretPosIndex = Index;
}

void TMVEditMVData::AddNonTextPositions(int32_t DrawNo, bool Leading, int32_t Hint, bool IsCaretItem) {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  const bool RightToLeft = LineReadsRightToLeft(DrawNo);
  if (Leading) {
    TMVCharPos& Pos = CaretPositions.Add();
    Pos.DrawItemIndex = DrawNo;
    Pos.CharOffset = 0;
    Pos.CaretX = RightToLeft ? D.Left + D.Width : D.Left;
    Pos.EdgeShift = RightToLeft ? 2 : 1;
    if (IsCaretItem)
      ChooseEntry(CaretPositions.Count() - 1, 0, Hint, false);
  }
  TMVCharPos& Pos = CaretPositions.Add();
  Pos.DrawItemIndex = DrawNo;
  Pos.CharOffset = 1;
  Pos.CaretX = RightToLeft ? D.Left : D.Left + D.Width;
  Pos.EdgeShift = RightToLeft ? 1 : 2;
  if (IsCaretItem)
    ChooseEntry(CaretPositions.Count() - 1, 1, Hint, true);
}

void TMVEditMVData::MeasureDrawItemPositions(TCanvas& Canvas, int32_t DrawNo, int32_t Hint, bool IsCaretItem,
                                             bool Leading) {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  if (GetItemStyleNo(D.ItemNo) < 0) {
    AddNonTextPositions(DrawNo, Leading, Hint, IsCaretItem);
    return;
  }
  const auto Add = [&](int32_t CharOffset, int32_t X, bool Trailing) {
    TMVCharPos& Pos = CaretPositions.Add();
    Pos.DrawItemIndex = DrawNo;
    Pos.CharOffset = CharOffset;
    Pos.CaretX = X;
    Pos.EdgeShift = 1;
    if (IsCaretItem)
      ChooseEntry(CaretPositions.Count() - 1, CharOffset, Hint, Trailing);
  };
  // 1. The leading entry; an empty text item has none.
  if (Leading && D.CharCount > 0)
    Add(1, D.Left, false);
  // 2. The boundaries inside the draw item, measured as the text is drawn.
  if (D.CharCount > 1) {
    TMVStyle* Style = GetStyle();
    const int32_t StyleNo = GetActualStyleOfItem(*GetItem(D.ItemNo));
    const TMVBiDiMode ParaBiDi = GetParaBiDiMode(GetItemParaNo(D.ItemNo));
    Style->ApplyStyle(Canvas, StyleNo, ParaBiDi, (GetControlFlags() & mvflStyleResolution) != 0, nullptr, false);
    const std::string Text = DrawItems.GetDrawItemText(DrawNo, *this);
    const bool WrappedLineEnd = DrawNo + 1 < DrawItems.Count() && DrawItems[DrawNo + 1]->StartsScreenLine() &&
                                DrawItems[DrawNo + 1]->ItemNo == D.ItemNo;
    std::string Shown;
    PrepareTextForDisplay(Text, *Style->TextStyles().Items(StyleNo), WrappedLineEnd,
                          GetOptions().Contains(mvoShowSpecialCharacters), false, Shown);
    const uint8_t Options = GetItemOptions(D.ItemNo);
    int32_t Fit = 0;
    std::vector<int32_t> Extents;  // Extents[k]: the width of the first k + 1 characters
    ItemTextExtentEx(Canvas, Shown, int32_t(std::min<int64_t>(int64_t(D.Width) * 10, INT32_MAX)), Fit, &Extents,
                     Options);
    const int32_t Inner = std::min<int32_t>({Fit, D.CharCount - 1, int32_t(Extents.size())});
    const int32_t TextLeft = D.Left + D.JustifyExtra;
    if ((Options & mvioUnicode) != 0) {
      // One boundary per character: a character of several UTF-16 units ends where its last
      // unit does.
      const std::string& ItemText = GetItemTextRaw(D.ItemNo);
      int32_t K = 0;  // characters of the draw item passed
      while (K < Inner) {
        const int32_t ItemPos = D.FirstChar + K;  // 1-based position in the item
        const int32_t Next = std::max(GetNextCharPos(ItemText, D.ItemNo, ItemPos), ItemPos + 1);
        K = Next - D.FirstChar;
        if (K > Inner)
          break;
        if (K < D.CharCount)
          Add(K + 1, TextLeft + Extents[size_t(K - 1)], false);
      }
    } else {
      for (int32_t K = 1; K <= Inner; ++K)
        Add(K + 1, TextLeft + Extents[size_t(K - 1)], false);
    }
  }
  // 3. The trailing entry.
  Add(D.CharCount + 1, D.Left + D.Width, true);
}

bool TMVEditMVData::MeasureBiDiDrawItemPositions(TCanvas& Canvas, int32_t DrawNo, int32_t Hint, bool IsCaretItem,
                                                 bool Leading) {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  if (GetItemStyleNo(D.ItemNo) < 0 || D.CharCount <= 0 || !DrawsTextInVisualOrder(DrawNo))
    return false;
  TMVStyle* Style = GetStyle();
  const int32_t StyleNo = GetActualStyleOfItem(*GetItem(D.ItemNo));
  Style->ApplyStyle(Canvas, StyleNo, GetParaBiDiMode(GetItemParaNo(D.ItemNo)),
                    (GetControlFlags() & mvflStyleResolution) != 0, nullptr, false);
  const std::string Text = DrawItems.GetDrawItemText(DrawNo, *this);
  std::string Shown;
  PrepareTextForDisplay(Text, *Style->TextStyles().Items(StyleNo), false,
                        GetOptions().Contains(mvoShowSpecialCharacters), false, Shown);
  std::vector<int32_t> Positions;  // Positions[n]: the caret before character n + 1
  if (!GetVisualCaretPositions(Canvas, DrawNo, Shown, Positions))
    return false;
  const int32_t Count = std::min<int32_t>(int32_t(Positions.size()) - 1, D.CharCount);
  for (int32_t N = Leading ? 0 : 1; N <= Count; ++N) {
    TMVCharPos& Pos = CaretPositions.Add();
    Pos.DrawItemIndex = DrawNo;
    Pos.CharOffset = N + 1;
    Pos.CaretX = D.Left + D.JustifyExtra + Positions[size_t(N)];
    Pos.EdgeShift = 0;
    if (IsCaretItem)
      ChooseEntry(CaretPositions.Count() - 1, N + 1, Hint, N == Count);
  }
  return true;
}

void TMVEditMVData::BuildCaretPositions(int32_t Hint) {
  // 1.
  TCanvas* Canvas = GetFormatCanvas();
  CaretPositions.Clear();
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count() || Canvas == nullptr || GetStyle() == nullptr)
    return;
  CaretPosIndex = NoEntryChosen;
  // 2. The line, without a leading list marker.
  int32_t First = 0, Last = 0;
  GetLineDrawItemRange(CaretDrawItem, First, Last);
  if (First < Last && IsListMarker(*this, DrawItems[First]->ItemNo)) {
    if (CaretDrawItem == First)
      SkipListMarker(Hint);
    ++First;
  }
  // Below the start of the caret's draw item means its start.
  Hint = std::max(Hint, GetDrawItemStartOffs(CaretDrawItem) - 2);
  // 3. Every draw item of the line, left to right.
  for (int32_t DrawNo = First; DrawNo <= Last; ++DrawNo) {
    const bool Leading = DrawNo == First;
    const bool IsCaretItem = DrawNo == CaretDrawItem;
    const int32_t Before = CaretPositions.Count();
    if (!MeasureBiDiDrawItemPositions(*Canvas, DrawNo, Hint, IsCaretItem, Leading)) {
      CaretPositions.Resize(Before);
      MeasureDrawItemPositions(*Canvas, DrawNo, Hint, IsCaretItem, Leading);
    }
    // 6. The start of the caret's draw item is the trailing entry of the one before it.
    if (DrawNo + 1 == CaretDrawItem && Hint + 2 == GetDrawItemStartOffs(CaretDrawItem))
      CaretPosIndex = CaretPositions.Count() - 1;
  }
  // The caret's draw item answered before its own entries when the wanted position was its
  // start; a position before its first entry takes that entry.
  if (CaretPosIndex == NoEntryChosen) {
    for (int32_t I = 0; I < CaretPositions.Count(); ++I)
      if (CaretPositions.Items(I).DrawItemIndex == CaretDrawItem) {
        CaretPosIndex = I;
        break;
      }
  }
}

// --- The caret as an item position ------------------------------------------------------------

void TMVEditMVData::EnsureNotEmpty() {
  if (GetItemCount() > 0 || GetStyle() == nullptr)
    return;
  AddTextNoTag(std::string(), CurrentTextStyle, CurrentParaStyle);
  Format(false);
  if (DrawItems.Empty())
    return;
  CaretDrawItem = 0;
  BuildCaretPositions(-1);
  CaretPosIndex = 0;
}

int32_t TMVEditMVData::GetCaretItemNo() {
  EnsureNotEmpty();
  if (InteractionOrNone().ChosenItem != nullptr)
    return GetItemNo(InteractionOrNone().ChosenItem);
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count())
    return -1;
  int32_t DrawNo = CaretDrawItem;
  if (CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count()) {
    const int32_t EntryDrawNo = CaretPositions.Items(CaretPosIndex).DrawItemIndex;
    if (EntryDrawNo >= 0 && EntryDrawNo < DrawItems.Count())
      DrawNo = EntryDrawNo;
  }
  // Draw items not laid out again since items went answer no caret.
  const int32_t ItemNo = DrawItems[DrawNo]->ItemNo;
  return ItemNo < GetItemCount() ? ItemNo : -1;
}

int32_t TMVEditMVData::GetCaretOffset() {
  EnsureNotEmpty();
  if (InteractionOrNone().ChosenItem != nullptr)
    return 1;
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count())
    return 0;
  int32_t DrawNo = CaretDrawItem;
  int32_t CharOffset = -1;
  if (CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count()) {
    const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
    if (Pos.DrawItemIndex >= 0 && Pos.DrawItemIndex < DrawItems.Count()) {
      DrawNo = Pos.DrawItemIndex;
      CharOffset = Pos.CharOffset;
    }
  }
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  // Draw items not laid out again since items went answer no caret.
  if (D.ItemNo >= GetItemCount())
    return 0;
  if (CharOffset < 0)
    CharOffset = GetDrawItemStartOffs(DrawNo);
  if (GetItemStyleNo(D.ItemNo) < 0)
    return CharOffset;
  return D.FirstChar + CharOffset - 1;
}

void TMVEditMVData::PlaceCaretAtDrawItemStart() {
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count())
    return;
  int32_t Hint = GetDrawItemStartOffs(CaretDrawItem) - 2;
  SkipListMarker(Hint);
  BuildCaretPositions(Hint);
  UpdateCaret(true, false, false);
}

// --- Showing the caret ------------------------------------------------------------------------

void TMVEditMVData::UpdateCaret(bool ScrollToCaret, bool KeepStyles, bool RefreshFirst) {
  // 1.
  if ((State() & mvstFormatting) != 0)
    return;
  // 2.
  if (RefreshFirst)
    UpdateView();
  // 3. A nested editor or an in-place editor has the caret.
  if (InteractionOrNone().ChosenItem != nullptr || GetInplaceEditor() != nullptr || CaretHidden) {
    HideSystemCaret();
    FireCaretMove();
    return;
  }
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count()) {
    FireCaretMove();
    return;
  }
  // 5. A broken caret index is repaired before it is reported, so the editor stays usable.
  if (CaretPosIndex < 0 || CaretPosIndex >= CaretPositions.Count()) {
    // The positions are measured on the window's canvas: without a window there is no caret.
    if (GetFormatCanvas() == nullptr)
      return;
    CaretDrawItem = 0;
    int32_t Hint = -1;
    SkipListMarker(Hint);
    BuildCaretPositions(Hint);
    throw EMarrowViewError("Invalid caret position. Please contact the developer, if you can reproduce this problem");
  }
  const TMVCharPos& Pos = CaretPositions.Items(CaretPosIndex);
  CaretDrawItem = Pos.DrawItemIndex;
  const TMVDrawLineInfo& D = *DrawItems[CaretDrawItem];
  const int32_t Height = int32_t(std::min<int64_t>(int64_t(D.Height) + 2, mvx::MaxCaretHeight()));
  const int32_t X = Pos.CaretX + Pos.EdgeShift - 1;
  const int32_t Y = D.Top - 1;
  const int32_t Margin = mvx::CaretVerticalMargin();
  const int32_t Width = mvx::CaretWidth();
  const int32_t ClientX = X - GetHScrollPos() - Width / 2;
  const int32_t ClientY = Y - GetVScrollPos() + D.Height + 1 - Margin - Height;

  // 6. The caret the control shows: the system caret, or the editor's own blinking one.
  const bool Focused = IsControlFocused();
  if (CaretHeight != 0 && Focused) {
    HideSystemCaret();
    DestroySystemCaret();
  }
  if (Height != 0 && !IsDragDropCaretShown() && !(IsReadOnly() && HidesReadOnlyCaret()) && Focused) {
    if (GetCustomCaretInterval() <= 0) {
      CreateSystemCaret(Width, Height + 2 * Margin);
      SetSystemCaretPos(ClientX, ClientY);
      ShowSystemCaret();
    }
    CustomCaretRect = TRect{ClientX, ClientY, ClientX + Width, ClientY + Height + 2 * Margin};
    CaretHeight = Height;
  }

  // 7. The caret item governs the styles and what is drawn highlighted.
  TCustomMVItemInfo* Item = GetItem(D.ItemNo);
  if (!KeepStyles)
    SetCurrentParaStyle(Item->ParaNo);
  TMVStyle* Style = GetStyle();
  const bool HighlightsAtCaret =
      Item->GetBoolPropertyWithStyle(mvsqBecomesCurrent, GetMVStyle()) ||
      (Item->StyleNo == mvsLabel && Style != nullptr && Style->FieldHighlightType() == mvfhCurrent);
  if (HighlightsAtCaret) {
    if (InteractionOrNone().CurrentItem != Item) {
      Interaction().CurrentItem = Item;
      Refresh();
    }
  } else if (InteractionOrNone().CurrentItem != nullptr) {
    Interaction().CurrentItem = nullptr;
    Refresh();
  }
  if (!KeepStyles) {
    // A selection made backwards that ends at the end of a draw item continued on the line
    // takes the style of what follows.
    int32_t StyleDrawNo = CaretDrawItem;
    if (SelStartDrawNo >= 0 && !IsSelectionForward() && SelEndDrawNo >= 0 && SelEndDrawNo + 1 < DrawItems.Count() &&
        SelEndOffs == GetDrawItemEndOffs(SelEndDrawNo) && !DrawItems[SelEndDrawNo + 1]->StartsScreenLine())
      StyleDrawNo = SelEndDrawNo + 1;
    const int32_t Saved = CaretDrawItem;
    CaretDrawItem = StyleDrawNo;
    UpdateCurrentTextStyle();
    CaretDrawItem = Saved;
  }
  if (Item->GetBoolPropertyWithStyle(mvsqHyperlink, GetMVStyle()) && !NoCaretHighlightJumps())
    HighlightCaretJump(Item->JumpId);
  else
    UnhighlightCaretJump();

  // 8.
  if (ScrollToCaret && CaretHeight != 0 && InteractionOrNone().CapturedItem == nullptr)
    ShowRectangle(X - 5, Y - 5, Width + 10, Height + 10);
  // 9. The handles follow the layout the caret was placed in.
  CheckItemResizer();
  FireCaretMove();
}

void TMVEditMVData::UpdateCurrentTextStyle() {
  if (CaretDrawItem < 0 || CaretDrawItem >= DrawItems.Count())
    return;
  const TCustomMVItemInfo& Item = *GetItem(DrawItems[CaretDrawItem]->ItemNo);
  TMVStyle* Style = GetStyle();
  if (Style == nullptr)
    return;
  // 1. Text items by their style; tabs and labels by the text style they carry.
  int32_t StoredStyle = Item.StyleNo;
  int32_t ActualStyle = 0;
  if (Item.StyleNo >= 0) {
    ActualStyle = GetActualStyleOfItem(Item);
  } else {
    StoredStyle = Item.GetOwnTextStyleNo();
    if (StoredStyle < 0 || !Item.GetBoolProperty(mviqSwitchesTextStyle))
      return;
    ActualStyle = ResolveStyleNo(StoredStyle, Item.ParaNo);
  }
  const auto DoesNotSwitch = [Style](int32_t StyleNo) {
    return StyleNo >= 0 && StyleNo < Style->TextStyles().Count() &&
           Style->TextStyles().Items(StyleNo)->Protection().Contains(mvprDoNotAutoSwitch);
  };
  // 2. A style the caret does not take over leaves the last one that it did.
  if (DoesNotSwitch(ActualStyle)) {
    if (!DoesNotSwitch(ResolveStyleNo(LastSwitchableTextStyle, Item.ParaNo)))
      SetCurrentTextStyle(LastSwitchableTextStyle);
    return;
  }
  // 3.
  SetCurrentTextStyle(StoredStyle);
  LastSwitchableTextStyle = StoredStyle;
}

void TMVEditMVData::HighlightCaretJump(int32_t JumpId) {
  if (InteractionOrNone().HoverJumpId == JumpId && InteractionOrNone().HoverMVData == this)
    return;
  UnhighlightCaretJump();
  Interaction().HoverJumpId = JumpId;
  Interaction().HoverMVData = this;
  SetState(State() | mvstHover);
  RepaintJump(JumpId);
}

void TMVEditMVData::UnhighlightCaretJump() {
  if (InteractionOrNone().HoverMVData != this || InteractionOrNone().HoverJumpId < 0)
    return;
  const int32_t Id = InteractionOrNone().HoverJumpId;
  Interaction().HoverJumpId = -1;
  Interaction().HoverMVData = nullptr;
  SetState(State() & ~mvstHover);
  RepaintJump(Id);
}
