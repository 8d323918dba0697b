// The selection of a formatted document: its two ends as draw positions (the anchor, where
// selecting began, and the moving end), read and set as item positions, widened to words,
// lines and paragraphs, grown by the mouse, and the questions built on it: what is selected,
// where, which word lies under a point, and where the editor may insert.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/layout/FormattedData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PlainText.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"

namespace {

// The selection lives in four fields, a draw-item number and offset for the anchor (SelStart) and
// for the moving end (SelEnd), and a negative number means there is no end. Setters take item
// positions and turn them into draw positions, getters turn them back, and several queries first
// hand over to the nested document that GetSelectionSubData names. Widening rewrites the fields in
// place and keeps the direction. The mouse methods write the moving end on each move, widen or
// snap it, and report whether an end changed. Setters that notify do so after the fields are
// final.
TCustomMVFormattedData* AsFormatted(TCustomMVData* Data) { return dynamic_cast<TCustomMVFormattedData*>(Data); }

// The first offset of an item: 1 before a text item's first character, 0 before other items.
int32_t ItemStartOffs(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0; }

// Strict order, so a position is not before itself: (3, 5) comes before (3, 6) and (4, 0), but not
// before (3, 5). IsDrawPosInSelection builds its inclusive test by negating this.
bool DrawPosBefore(int32_t DrawNo1, int32_t Offs1, int32_t DrawNo2, int32_t Offs2) {
  return DrawNo1 < DrawNo2 || (DrawNo1 == DrawNo2 && Offs1 < Offs2);
}

}  // namespace

// --- Selection state --------------------------------------------------------------------------

bool TCustomMVFormattedData::SelectionExists(bool DropEmpty, bool AskChosenItem) {
  // A selection inside a nested document answers for the whole chain. The test against this keeps
  // the call from recursing into itself without end.
  if (TCustomMVFormattedData* Sub = GetSelectionSubData(); Sub != nullptr && Sub != this)
    return Sub->SelectionExists(DropEmpty, AskChosenItem);
  // With AskChosenItem the chosen item alone decides, and the two ends kept here are not looked
  // at.
  if (AskChosenItem && InteractionOrNone().ChosenItem != nullptr)
    return InteractionOrNone().ChosenItem->HasOwnSelection();
  if (SelStartDrawNo < 0 || SelEndDrawNo < 0)
    return false;
  if (SelStartDrawNo != SelEndDrawNo || SelStartOffs != SelEndOffs)
    return true;
  // With DropEmpty this is no pure query, because an empty selection is deselected on the way.
  // While the mouse is selecting it is kept, since the anchor is still needed to grow from.
  if (DropEmpty && (State() & mvstSelecting) == 0)
    Deselect(InteractionOrNone().ChosenItem, false);
  return false;
}

void TCustomMVFormattedData::GetSelStartDrawPos(int32_t& DrawNo, int32_t& Offs) {
  // Called for its side effect, the result being ignored: an empty selection is dropped before the
  // anchor is read. The fields read afterwards are this document's own, even when a nested
  // document holds the selection.
  SelectionExists(true, false);
  DrawNo = SelStartDrawNo;
  Offs = SelStartOffs;
}

void TCustomMVFormattedData::GetSelectionItemBounds(int32_t& StartItemNo, int32_t& StartItemOffs,
                                                    int32_t& EndItemNo, int32_t& EndItemOffs,
                                                    bool Normalize) const {
  // The argument order differs: GetSelectionBounds takes both numbers first and then both offsets.
  // All four are int32_t, so a swapped pair would compile without a warning.
  GetSelectionBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs, Normalize);
}

void TCustomMVFormattedData::GetSelectionOrCaretBounds(int32_t& StartItemNo, int32_t& StartItemOffs,
                                                       int32_t& EndItemNo, int32_t& EndItemOffs,
                                                       bool Normalize) const {
  GetSelectionItemBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, Normalize);
}

void TCustomMVFormattedData::SetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs,
                                                    int32_t EndItemNo, int32_t EndItemOffs) {
  // The caret notice comes before the ends change; DoSetSelectionItemBounds does the same work
  // without that notice.
  DoCaretMoved();
  DoSetSelectionItemBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
}

void TCustomMVFormattedData::DoSetSelectionItemBounds(int32_t StartItemNo, int32_t StartItemOffs,
                                                      int32_t EndItemNo, int32_t EndItemOffs) {
  // The chosen nested document and its editor are let go before the new ends are written, so that
  // two documents do not hold a selection at once.
  UnassignChosenMVData(nullptr);
  DestroyInplaceEditor();
  // A list marker holds no caret: an end on one goes to the start of the item it numbers.
  if (StartItemNo >= 0 && EndItemNo >= 0) {
    const int32_t Last = GetItemCount() - 1;
    // With a marker as item 0 and text as item 1, an end at (0, 1) becomes (1, 1). A marker that
    // is the last item has no item after it, so an end on it stays.
    auto SkipMarker = [this, Last](int32_t& ItemNo, int32_t& Offs) {
      if (ItemNo < Last && GetItem(ItemNo)->StyleNo == mvsListMarker) {
        ++ItemNo;
        Offs = ItemStartOffs(*this, ItemNo);
      }
    };
    SkipMarker(StartItemNo, StartItemOffs);
    SkipMarker(EndItemNo, EndItemOffs);
  }
  SetSelectionBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs);
  // Clamping has to follow the conversion, since the limits belong to the draw items, and has to
  // precede the two notifications, whose handlers may read the ends.
  ClampSelectionOffsets();
  DoSelectionChanged();
  DoSelect();
}

void TCustomMVFormattedData::ClampSelectionOffsets() {
  const int32_t Count = DrawItems.Count();
  // If either end is absent or beyond the draw items, both are left as they are, because the
  // limits are looked up by draw number.
  if (SelStartDrawNo < 0 || SelEndDrawNo < 0 || SelStartDrawNo >= Count || SelEndDrawNo >= Count)
    return;
  // Each offset is held within its own draw item: with limits 1 and 6, an offset of 9 becomes 6
  // and an offset of 0 becomes 1.
  SelStartOffs = std::clamp(SelStartOffs, GetDrawItemStartOffs(SelStartDrawNo), GetDrawItemEndOffs(SelStartDrawNo));
  SelEndOffs = std::clamp(SelEndOffs, GetDrawItemStartOffs(SelEndDrawNo), GetDrawItemEndOffs(SelEndDrawNo));
}

void TCustomMVFormattedData::SelectItemRange(int32_t ItemNo, int32_t Offs, int32_t Length, bool Backward) {
  DoCaretMoved();
  UnassignChosenMVData(nullptr);
  int32_t StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  ItemPosToDrawItemPos(ItemNo, Offs, StartNo, StartOffs);
  ItemPosToDrawItemPos(ItemNo, Offs + Length, EndNo, EndOffs);
  // Backward puts the moving end at the front of the range. For Offs 5 and Length 3 the anchor is
  // then 8 and the moving end 5, so an upward search, which starts from the moving end, goes on
  // before this find instead of answering it again.
  if (Backward) {
    std::swap(StartNo, EndNo);
    std::swap(StartOffs, EndOffs);
  }
  SelStartDrawNo = StartNo;
  SelStartOffs = StartOffs;
  SelEndDrawNo = EndNo;
  SelEndOffs = EndOffs;
  // The draw item scrolled into view is the anchor's, which for a backward range is the one at its
  // far end. The check covers a position for which no draw item was found.
  if (SelStartDrawNo >= 0 && SelStartDrawNo < DrawItems.Count()) {
    const TMVDrawLineInfo& D = *DrawItems[SelStartDrawNo];
    ShowRectangle(D.Left, D.Top, D.Width, D.Height);
  }
  Invalidate();
  DoSelectionChanged();
  DoSelect();
}

bool TCustomMVFormattedData::IsSelectionForward() const {
  // An empty selection counts as forward, because equal offsets in the same draw item pass the
  // comparison.
  return SelStartDrawNo < SelEndDrawNo || (SelStartDrawNo == SelEndDrawNo && SelEndOffs >= SelStartOffs);
}

bool TCustomMVFormattedData::IsPosInSelection(int32_t ItemNo, int32_t Offs, bool Inclusive) {
  // A cell counts as selected when its table is selected whole in the parent: both of the
  // table's offsets lie in the parent's selection. (Its start alone would also hold for a
  // selection that ends just before the table.)
  if (TCustomMVFormattedData* Parent = AsFormatted(GetParentData()); Parent != nullptr) {
    std::unique_ptr<TMVParentLocation> Location;
    const int32_t ParentItemNo = GetParentInfo(Location);
    // The parent runs the same test on its own parent, so a cell deep in nested tables counts as
    // selected when any table around it is selected whole.
    if (ParentItemNo >= 0 && Parent->IsPosInSelection(ParentItemNo, 0, true) &&
        Parent->IsPosInSelection(ParentItemNo, 1, true))
      return true;
  }
  if (!SelectionExists(false, false))
    return false;
  int32_t StartNo, StartOffs, EndNo, EndOffs;
  GetSelectionItemBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  // An empty selection holds no position, not even its own point with Inclusive.
  if (StartNo < 0 || (StartNo == EndNo && StartOffs == EndOffs))
    return false;
  // For a selection from (2, 3) to (4, 1), each offset of item 3 is inside either way, while (2,
  // 3) and (4, 1) themselves are inside only with Inclusive.
  if (Inclusive)
    return (StartNo < ItemNo || (StartNo == ItemNo && Offs >= StartOffs)) &&
           (ItemNo < EndNo || (ItemNo == EndNo && Offs <= EndOffs));
  return (StartNo < ItemNo || (StartNo == ItemNo && Offs > StartOffs)) &&
         (ItemNo < EndNo || (ItemNo == EndNo && Offs < EndOffs));
}

bool TCustomMVFormattedData::IsDrawPosInSelection(int32_t DrawNo, int32_t Offs, bool Inclusive) {
  if (!SelectionExists(false, false))
    return false;
  int32_t StartNo, EndNo, StartOffs, EndOffs;
  GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  if (Inclusive)
    return !DrawPosBefore(DrawNo, Offs, StartNo, StartOffs) && !DrawPosBefore(EndNo, EndOffs, DrawNo, Offs);
  return DrawPosBefore(StartNo, StartOffs, DrawNo, Offs) && DrawPosBefore(DrawNo, Offs, EndNo, EndOffs);
}

bool TCustomMVFormattedData::IsMultiParaSelection() const {
  int32_t StartNo, EndNo, StartOffs, EndOffs;
  GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  if (StartNo < 0 || EndNo >= DrawItems.Count())
    return false;
  // The scan starts after the first draw item: a paragraph starting there is the one the selection
  // begins in. With draw items 4 to 7 selected, a start at 6 gives true and a start at 4 alone
  // gives false.
  for (int32_t D = StartNo + 1; D <= EndNo; ++D)
    if (IsDrawItemParaStart(D))
      return true;
  return false;
}

// --- Widening --------------------------------------------------------------------------------

bool TCustomMVFormattedData::ExpandSelectionToParas(bool OnlyIfMultiPara) {
  const int32_t Count = DrawItems.Count();
  if (SelStartDrawNo < 0 || SelEndDrawNo < 0 || SelStartDrawNo >= Count || SelEndDrawNo >= Count)
    return false;
  if (SelStartDrawNo == SelEndDrawNo && SelStartOffs == SelEndOffs)
    return false;
  if (OnlyIfMultiPara && !IsMultiParaSelection())
    return false;
  const bool Forward = IsSelectionForward();
  // The references name the fields in document order, so the writes below land in the right end
  // and a backward selection stays backward. Forward has to be worked out before any of them is
  // written.
  int32_t& FirstNo = Forward ? SelStartDrawNo : SelEndDrawNo;
  int32_t& FirstOffs = Forward ? SelStartOffs : SelEndOffs;
  int32_t& LastNo = Forward ? SelEndDrawNo : SelStartDrawNo;
  int32_t& LastOffs = Forward ? SelEndOffs : SelStartOffs;
  // Draw item 0 always counts as a paragraph start and the last one as a paragraph end, so neither
  // loop can run off the list.
  while (!IsDrawItemParaStart(FirstNo))
    --FirstNo;
  FirstOffs = GetDrawItemStartOffs(FirstNo);
  while (!IsDrawItemParaEnd(LastNo))
    ++LastNo;
  LastOffs = GetDrawItemEndOffs(LastNo);
  // True says that the widening was carried out, not that an end moved; the mouse methods compare
  // the old and new ends for that.
  return true;
}

void TCustomMVFormattedData::ExpandSelectionToLines(bool Collapse) {
  const int32_t Count = DrawItems.Count();
  if (SelStartDrawNo < 0 || SelStartDrawNo >= Count)
    return;
  // Collapse drops the moving end onto the anchor, so that the result is the anchor's line alone.
  if (Collapse) {
    SelEndDrawNo = SelStartDrawNo;
    SelEndOffs = SelStartOffs;
  }
  if (SelEndDrawNo < 0 || SelEndDrawNo >= Count)
    return;
  const bool Forward = Collapse || IsSelectionForward();
  int32_t& FirstNo = Forward ? SelStartDrawNo : SelEndDrawNo;
  int32_t& FirstOffs = Forward ? SelStartOffs : SelEndOffs;
  int32_t& LastNo = Forward ? SelEndDrawNo : SelStartDrawNo;
  int32_t& LastOffs = Forward ? SelEndOffs : SelStartOffs;
  int32_t LineFirst = 0, LineLast = 0;
  GetLineDrawItemRange(FirstNo, LineFirst, LineLast);
  FirstNo = LineFirst;
  FirstOffs = GetDrawItemStartOffs(FirstNo);
  // LineFirst and LineLast are used again here, so the first end has to be stored before this
  // call. For a selection within one line both calls give the same range.
  GetLineDrawItemRange(LastNo, LineFirst, LineLast);
  LastNo = LineLast;
  LastOffs = GetDrawItemEndOffs(LastNo);
}

// --- Rectangle, text and picture of the selection ----------------------------------------------

void TCustomMVFormattedData::GetSelectionRect(TRect& R) {
  if (TCustomMVFormattedData* Sub = GetSelectionSubData(); Sub != nullptr && Sub != this) {
    Sub->GetSelectionRect(R);
    return;
  }
  // Without a selection the answer is the whole view, not an empty rectangle.
  if (!SelectionExists(false, false)) {
    int32_t X = 0, Y = 0;
    GetClientOrigin(X, Y);
    R = TRect{X, Y, X + GetWidth(), Y + GetHeight()};
    return;
  }
  RefreshOriginCoords();
  int32_t StartNo, EndNo, StartOffs, EndOffs;
  GetDrawSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  const int32_t HS = GetHScrollPos();
  const int32_t VS = GetVScrollPos();
  TRect U;
  bool Any = false;
  for (int32_t N = StartNo; N <= EndNo && N < DrawItems.Count(); ++N) {
    const TMVDrawLineInfo& D = *DrawItems[N];
    const TRect DR{D.Left - HS, D.Top - VS, D.Left - HS + D.Width, D.Top - VS + D.Height};
    // The first draw item sets the union. Starting from a zero rectangle would stretch the result
    // to the corner at 0, 0.
    if (!Any) {
      U = DR;
      Any = true;
      continue;
    }
    U = TRect{std::min(U.Left, DR.Left), std::min(U.Top, DR.Top), std::max(U.Right, DR.Right),
              std::max(U.Bottom, DR.Bottom)};
  }
  // The union is cut to the view. A selection from 350 to 380 in a view 300 high gets a top of 350
  // and a bottom of 300, which the next test turns into an empty rectangle, placed at the origin.
  U = TRect{std::max(U.Left, 0), std::max(U.Top, 0), std::min(U.Right, GetWidth()), std::min(U.Bottom, GetHeight())};
  if (U.Right < U.Left || U.Bottom < U.Top)
    U = TRect{};
  int32_t OX = 0, OY = 0;
  GetOrigin(OX, OY);
  R = TRect{U.Left + OX, U.Top + OY, U.Right + OX, U.Bottom + OY};
}

void TCustomMVFormattedData::GetSelectionScreenRect(TRect& R) {
  GetSelectionRect(R);
  int32_t X = 0, Y = 0;
  // Converting the point 0, 0 gives the shift that takes the rectangle from view to screen
  // coordinates.
  ClientToScreen(X, Y);
  R = TRect{R.Left + X, R.Top + Y, R.Right + X, R.Bottom + Y};
}

std::string TCustomMVFormattedData::GetSelText(bool Unicode) {
  if (TCustomMVFormattedData* Sub = GetSelectionSubData(); Sub != nullptr && Sub != this)
    return Sub->GetSelText(Unicode);
  if (!SelectionExists(false, false))
    return {};
  mvx::TMVTextRange Range;
  GetSelectionItemBounds(Range.StartItem, Range.StartOffset, Range.EndItem, Range.EndOffset, true);
  if (Range.StartItem < 0 || Range.EndItem < 0)
    return {};
  // The text writer counts the characters before a position; text offsets count from 1.
  if (GetItem(Range.StartItem)->StyleNo >= 0)
    --Range.StartOffset;
  if (GetItem(Range.EndItem)->StyleNo >= 0)
    --Range.EndOffset;
  TMVMemoryStream Stream;
  if (!mvx::SaveTextToStream(*this, "", Stream, 80, &Range, true, Unicode, false))
    return {};
  // The string serves as a byte buffer: the explicit size keeps zero bytes, which two-byte text
  // contains, from ending it early.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

TGraphic* TCustomMVFormattedData::GetSelectedImage() {
  if (TCustomMVFormattedData* Sub = GetSelectionSubData(); Sub != nullptr && Sub != this)
    return Sub->GetSelectedImage();
  if (!SelectionExists(false, false))
    return nullptr;
  int32_t S, SO, E, EO;
  GetSelectionItemBounds(S, SO, E, EO, true);
  if (S < 0 || E < 0)
    return nullptr;
  auto First = [this](int32_t I) { return ItemStartOffs(*this, I); };
  auto End = [this](int32_t I) { return GetItemEndOffset(I); };
  int32_t Selected = -1;
  // A selection in one item counts only from offset 0 to at least 1, which is a non-text item
  // taken whole; text offsets start at 1.
  if (S == E) {
    if (SO == 0 && EO >= 1)
      Selected = S;
  } else if (E == S + 1 && SO > First(S)) {
    // The selection starts past the start of S: it must touch S only at its end and cover E to the
    // end, and then E is the one selected.
    if (SO == End(S) && EO == End(E))
      Selected = E;
  } else if (E == S + 1) {
    // The mirror case: S is taken from its start and E only touched at its start. An E whose start
    // and end coincide is refused, since it would be covered whole as well.
    if (SO == First(S) && EO == First(E) && EO < End(E))
      Selected = S;
  } else if (E == S + 2) {
    // With text 3, picture 4 and text 5, a selection from the end of 3 to the start of 5 holds
    // just item 4.
    if (SO == End(S) && EO <= First(E))
      Selected = S + 1;
  }
  // GetGraphic has the last word, as the item found may be of a kind without a picture.
  return Selected < 0 ? nullptr : GetItem(Selected)->GetGraphic();
}

// --- Words under a point ----------------------------------------------------------------------

bool TCustomMVFormattedData::GetWordAt(std::string& Word, int32_t X, int32_t Y, int32_t& StyleNo, int32_t& ItemNo,
                                       int32_t& Offs, TCustomMVFormattedData*& Data) {
  Data = this;
  ItemNo = -1;
  const int32_t HS = GetHScrollPos();
  // The draw items are placed in document coordinates, so the scroll position is added to the view
  // point first.
  const int32_t DrawNo = FindDrawItemAt(X + HS, Y + GetVScrollPos());
  if (DrawNo < 0)
    return false;
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  ItemNo = D.ItemNo;
  const std::string& Text = GetItemTextRaw(ItemNo);
  Word = Text;
  StyleNo = GetItemStyleNo(ItemNo);

  // A non-text item without a nested document at the point answers true with its own text as the
  // word, and Offs keeps the caller's value.
  if (StyleNo < 0) {
    int32_t ItemLeft = 0, ItemTop = 0;
    GetItemClientCoords(ItemNo, ItemLeft, ItemTop);
    TCustomMVFormattedData* Sub = AsFormatted(GetItem(ItemNo)->GetSubDocumentAt(X - ItemLeft, Y - ItemTop));
    if (Sub == nullptr)
      return true;
    // The cell answers in its own terms: its scroll positions and origin place the point.
    TCustomMVFormattedData* Inner = nullptr;
    const bool Found = Sub->GetWordAt(Word, X, Y, StyleNo, ItemNo, Offs, Inner);
    // From here on ItemNo, StyleNo and Offs refer to the innermost document, so a caller has to
    // use them with Data and not with the document it asked.
    Data = Inner;
    return Found;
  }

  TCanvas* Canvas = GetFormatCanvas();
  TMVStyle* Style = GetStyle();
  const uint8_t Options = GetItemOptions(ItemNo);
  const int32_t Length = ItemTextLength(Text, Options);
  int32_t K = 0;
  // Without a canvas, a style or characters, K stays 0 and the word is taken at the draw item's
  // first character.
  if (Canvas != nullptr && Style != nullptr && D.CharCount > 0) {
    const int32_t ParaNo = GetItemParaNo(ItemNo);
    // The text style has to be set on the canvas before measuring, since the widths depend on its
    // font.
    Style->ApplyStyle(*Canvas, StyleNo, GetParaBiDiMode(ParaNo), (GetControlFlags() & mvflStyleResolution) != 0,
                      nullptr, false);
    std::string Shown;
    PrepareTextForDisplay(DrawItems.GetDrawItemText(DrawNo, *this), *Style->TextStyles().Items(StyleNo),
                          IsWrappedLineEnd(DrawNo), GetOptions().Contains(mvoShowSpecialCharacters), false, Shown);
    const int32_t PointX = X + HS;
    std::vector<int32_t> Positions;
    // In right-to-left text the caret places need not increase with the character index, so each
    // is compared and the one nearest the point taken; on a tie the earlier index wins.
    if (ShowsRightToLeft(DrawNo) && GetVisualCaretPositions(*Canvas, DrawNo, Shown, Positions)) {
      int64_t Best = -1;
      for (int32_t I = 0; I < int32_t(Positions.size()); ++I) {
        const int64_t Distance = std::llabs(int64_t(Positions[size_t(I)]) + D.Left + D.JustifyExtra - PointX);
        if (Best < 0 || Distance < Best) {
          Best = Distance;
          K = I;
        }
      }
    } else {
      ItemTextExtentEx(*Canvas, Shown, std::max(PointX - D.Left - D.JustifyExtra, 0), K, nullptr, Options);
    }
  }
  // K counts within the draw item and P within the whole item: FirstChar 11 and K 4 give 15, cut
  // to 12 in an item of 12 characters. An empty item gives P 0 and is answered below with an empty
  // word.
  const int32_t P = std::min(K + std::max(D.FirstChar, 1), Length);
  if (P < 1) {
    Offs = 1;
    Word.clear();
    return true;
  }
  if (IsDelimiterAt(Text, P, Options)) {
    Offs = P;
    Word.clear();
    return true;
  }
  // The word grows in the item's text, not in the draw item's, so a word broken over two lines is
  // found whole, though it never reaches into the next item. In "one two" with P 6, and the space
  // a delimiter, First becomes 5 and Last 7.
  int32_t First = P, Last = P;
  while (First > 1 && !IsDelimiterAt(Text, First - 1, Options))
    --First;
  while (Last < Length && !IsDelimiterAt(Text, Last + 1, Options))
    ++Last;
  ItemTextCopy(Text, First, Last - First + 1, Options, Word);
  Offs = First;
  return true;
}

void TCustomMVFormattedData::SelectWordAt(int32_t X, int32_t Y) {
  if (!GetOptions().Contains(mvoAllowSelection))
    return;
  std::string Word;
  int32_t StyleNo = 0, ItemNo = -1, Offs = 0;
  TCustomMVFormattedData* Data = nullptr;
  if (!GetWordAt(Word, X, Y, StyleNo, ItemNo, Offs, Data) || Data == nullptr || ItemNo < 0)
    return;
  // The ends are set in the document that holds the word, which may be a nested one. A non-text
  // item is selected whole, from 0 to 1; on a delimiter the word is empty, and so is the
  // selection.
  if (Data->GetItemStyleNo(ItemNo) < 0)
    Data->SetSelectionBounds(ItemNo, ItemNo, 0, 1);
  else
    Data->SetSelectionBounds(ItemNo, ItemNo, Offs, Offs + ItemTextLength(Word, Data->GetItemOptions(ItemNo)));
  Data->Invalidate();
}

void TCustomMVFormattedData::FindItemAtPosDeep(int32_t X, int32_t Y, TCustomMVFormattedData*& Data, int32_t& ItemNo,
                                               int32_t& Offs, bool Exact, bool& AcceptsDrop) {
  Data = nullptr;
  ItemNo = -1;
  Offs = 0;
  AcceptsDrop = false;
  int32_t DrawNo = -1, DrawOffs = -1;
  FindDrawItemAtPos(X, Y, DrawNo, DrawOffs, Exact);
  if (DrawNo < 0)
    return;
  Data = this;
  DrawItemPosToItemPos(DrawNo, DrawOffs, ItemNo, Offs);
  TCustomMVItemInfo* Item = GetItem(ItemNo);
  AcceptsDrop = Item->GetBoolProperty(mviqHasSubDocuments);
  if (GetItemStyleNo(ItemNo) >= 0)
    return;
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  TCustomMVFormattedData* Sub = AsFormatted(Item->GetSubDocumentAt(X - D.Left, Y - D.Top));
  if (Sub == nullptr)
    return;
  int32_t SubX = 0, SubY = 0, OwnX = 0, OwnY = 0;
  Sub->GetOrigin(SubX, SubY);
  GetOrigin(OwnX, OwnY);
  TCustomMVFormattedData* Inner = nullptr;
  int32_t InnerItemNo = -1, InnerOffs = 0;
  bool InnerAccepts = false;
  // The point moves into the nested document's coordinates by the difference of the two origins:
  // with X 75, an own origin of 10 and a nested one of 60, it becomes 25.
  Sub->FindItemAtPosDeep(X - (SubX - OwnX), Y - (SubY - OwnY), Inner, InnerItemNo, InnerOffs, Exact, InnerAccepts);
  // If the nested document finds nothing, the answer stays the outer item that contains it.
  if (Inner == nullptr)
    return;
  Data = Inner;
  ItemNo = InnerItemNo;
  Offs = InnerOffs;
  AcceptsDrop = InnerAccepts;
}

bool TCustomMVFormattedData::SelectControl(const void* Control) {
  for (int32_t I = 0; I < GetItemCount(); ++I) {
    if (GetItem(I)->OwnsControl(Control)) {
      SetSelectionBounds(I, I, 0, 1);
      Invalidate();
      return true;
    }
    if (GetItemStyleNo(I) >= 0)
      continue;
    // The search goes depth first and stops at the first owner. The control is then selected in
    // the nested document holding it, while this document's own ends are not changed.
    for (TCustomMVData* Sub : SubDocumentsOf(I))
      if (TCustomMVFormattedData* Nested = AsFormatted(Sub); Nested != nullptr && Nested->SelectControl(Control))
        return true;
  }
  return false;
}

bool TCustomMVFormattedData::IsInWord(int32_t DrawNo, int32_t Offs) const {
  if (DrawNo < 0 || DrawNo >= DrawItems.Count() || GetItemStyleNo(DrawItems[DrawNo]->ItemNo) < 0)
    return false;
  // At either edge of the draw item only one neighbour is on this line, so the position does not
  // count as inside a word. Past this test both characters read below exist.
  if (Offs <= GetDrawItemStartOffs(DrawNo) || Offs >= GetDrawItemEndOffs(DrawNo))
    return false;
  const std::string Text = DrawItems.GetDrawItemText(DrawNo, *this);
  const uint8_t Options = GetItemOptions(DrawItems[DrawNo]->ItemNo);
  // Offset Offs lies between characters Offs - 1 and Offs, and neither may be a delimiter. In "ab
  // cd" offset 2 is inside a word, while offset 3, just before the space, is not.
  return !IsDelimiterAt(Text, Offs - 1, Options) && !IsDelimiterAt(Text, Offs, Options);
}

void TCustomMVFormattedData::GetWordBounds(int32_t DrawNo, int32_t Offs, int32_t& WordStart, int32_t& WordEnd) const {
  // The characters on both sides of Offs are taken as part of the word without a test, so IsInWord
  // has to hold first. In "one two" offset 6 gives the bounds 5 and 8, which are offsets before
  // the first and after the last letter. The word is not followed beyond this draw item.
  WordStart = Offs - 1;
  WordEnd = Offs;
  if (DrawNo < 0 || DrawNo >= DrawItems.Count())
    return;
  const std::string Text = DrawItems.GetDrawItemText(DrawNo, *this);
  const uint8_t Options = GetItemOptions(DrawItems[DrawNo]->ItemNo);
  const int32_t Length = DrawItems[DrawNo]->CharCount;
  while (WordStart >= 2 && !IsDelimiterAt(Text, WordStart - 1, Options))
    --WordStart;
  while (WordEnd <= Length && !IsDelimiterAt(Text, WordEnd, Options))
    ++WordEnd;
}

// --- Coordinates of items and views -----------------------------------------------------------

bool TCustomMVFormattedData::GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const {
  int32_t DrawNo = -1;
  GetItemFirstDrawItem(ItemNo, DrawNo);
  // While the document is partly laid out again the slots being replaced are empty: the item
  // has no place then (a table nested in one of its cells asks during that).
  if (DrawNo < 0 || DrawNo >= DrawItems.Count() || DrawItems[DrawNo] == nullptr)
    return false;
  Left = DrawItems[DrawNo]->Left;
  Top = DrawItems[DrawNo]->Top;
  return true;
}

bool TCustomMVFormattedData::GetItemClientCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) {
  if (!GetItemCoords(ItemNo, Left, Top))
    return false;
  Left -= GetHScrollPos();
  Top -= GetVScrollPos();
  return true;
}

void TCustomMVFormattedData::GetClientOrigin(int32_t& X, int32_t& Y) {
  X = 0;
  Y = 0;
}

void TCustomMVFormattedData::ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  const int32_t HS = GetHScrollPos();
  const int32_t W = GetWidth();
  // A rectangle outside the view sideways is brought to a quarter of the width from the left edge:
  // Left 900 in a view 400 wide scrolls to 800.
  if (Left < HS || int64_t(Left) + Width > int64_t(HS) + W)
    HScrollTo(Left - W / 4);
  const int32_t V = GetVScrollPos();
  const int32_t H = GetHeight();
  const int32_t S = GetVSmallStep();
  const int64_t Bottom = int64_t(Top) + Height;
  // A rectangle that nearly fills the view, or overflows it, stays where it is.
  if (Bottom > int64_t(V) + H - 2 * int64_t(S) && Top < int64_t(V) + S)
    return;
  // The bottom ends up one small step above the lower edge: with Bottom 500, a height of 300 and a
  // step of 10 the view scrolls to 210.
  if (Bottom > int64_t(V) + H)
    ScrollTo(int32_t(Bottom + S - H), true);
  // The position is read again because the scroll above may have moved it. When top and bottom
  // cannot both be shown, the top wins.
  if (Top < GetVScrollPos())
    ScrollTo(Top, true);
}

// --- Draw-item predicates ---------------------------------------------------------------------

bool TCustomMVFormattedData::IsDrawItemParaStart(int32_t DrawNo) const {
  // Only the first draw item of an item can start a paragraph. If item 5 starts one and wraps over
  // draw items 8 to 10, just 8 qualifies.
  return DrawNo == 0 ||
         (DrawItems[DrawNo]->ItemNo != DrawItems[DrawNo - 1]->ItemNo && StartsParagraphAt(DrawItems[DrawNo]->ItemNo));
}

bool TCustomMVFormattedData::IsDrawItemItemStart(int32_t DrawNo) const {
  return DrawNo == 0 || DrawItems[DrawNo]->ItemNo != DrawItems[DrawNo - 1]->ItemNo;
}

bool TCustomMVFormattedData::IsDrawItemNewLineStart(int32_t DrawNo) const {
  return DrawNo == 0 ||
         (DrawItems[DrawNo]->ItemNo != DrawItems[DrawNo - 1]->ItemNo && StartsNewLineAt(DrawItems[DrawNo]->ItemNo));
}

bool TCustomMVFormattedData::IsDrawItemParaEnd(int32_t DrawNo) const {
  return DrawNo == DrawItems.Count() - 1 || IsDrawItemParaStart(DrawNo + 1);
}

bool TCustomMVFormattedData::IsDrawItemLineStart(int32_t DrawNo) const {
  if (DrawItems[DrawNo]->StartsScreenLine())
    return true;
  // The item after a list marker also counts as a line start, though the marker stands before it
  // on the line.
  return DrawNo > 0 && DrawItems[DrawNo]->ItemNo != DrawItems[DrawNo - 1]->ItemNo &&
         GetItem(DrawItems[DrawNo - 1]->ItemNo)->StyleNo == mvsListMarker;
}

// The next draw item starts a screen line without starting a new line in the document, so the
// break came from wrapping. The last draw item never qualifies.
bool TCustomMVFormattedData::IsWrappedLineEnd(int32_t DrawNo) const {
  return DrawNo + 1 < DrawItems.Count() && DrawItems[DrawNo + 1]->StartsScreenLine() &&
         !IsDrawItemNewLineStart(DrawNo + 1);
}

bool TCustomMVFormattedData::HasDroppedCharAfter(int32_t DrawNo) const {
  const TMVDrawLineInfo& D = *DrawItems[DrawNo];
  if (GetItemStyleNo(D.ItemNo) < 0)
    return false;
  const int32_t After = D.FirstChar + D.CharCount;
  if (After > GetItemLength(D.ItemNo))
    return false;
  // A character was dropped when the item goes on but the next draw item does not start at After.
  // With characters 1 to 5 here, After is 6: a next draw item starting at 7 gives true, one
  // starting at 6 gives false.
  return !(DrawNo + 1 < DrawItems.Count() && DrawItems[DrawNo + 1]->ItemNo == D.ItemNo &&
           DrawItems[DrawNo + 1]->FirstChar == After);
}

int32_t TCustomMVFormattedData::GetDrawItemStyle(int32_t DrawNo) const {
  return GetItem(DrawItems[DrawNo]->ItemNo)->StyleNo;
}

// --- Keyboard focus ---------------------------------------------------------------------------

int32_t TCustomMVFormattedData::FindNextFocusableItem(int32_t FromItemNo, bool Forward,
                                                      TCustomMVFormattedData*& Data) {
  const int32_t Count = GetItemCount();
  if (FocusedItemNo >= Count)
    FocusedItemNo = -1;
  Data = this;
  const IMVStyleSheet* Sheet = GetMVStyle();
  auto Focusable = [this, Sheet, Count](int32_t I) {
    return I >= 0 && I < Count && GetItem(I)->GetBoolPropertyWithStyle(mvsqFocusable, Sheet);
  };
  if (Forward) {
    // A focusable FromItemNo is where the focus is now, so the search starts after it; otherwise
    // it starts at that item, and a negative number starts at 0. The search does not wrap round:
    // past the last item the answer is -1.
    for (int32_t I = std::max(Focusable(FromItemNo) ? FromItemNo + 1 : FromItemNo, 0); I < Count; ++I)
      if (Focusable(I))
        return I;
    return -1;
  }
  // Backward, a negative FromItemNo means from the end: Start becomes Count, which the next step
  // lowers to the last item.
  int32_t Start = FromItemNo < 0 ? Count : FromItemNo;
  if (Start >= Count || Focusable(Start))
    --Start;
  for (int32_t I = Start; I >= 0; --I)
    if (Focusable(I))
      return I;
  return -1;
}

void TCustomMVFormattedData::ClearFocus() {
  // A focus number left over from a longer document is forgotten without a repaint, as no such
  // item exists.
  if (FocusedItemNo >= GetItemCount())
    FocusedItemNo = -1;
  if (FocusedItemNo < 0)
    return;
  FocusedItemNo = -1;
  Invalidate();
}

// --- The chosen item and nested documents -----------------------------------------------------

void TCustomMVFormattedData::UnassignChosenMVData(TCustomMVItemInfo* Except) {
  if (InteractionOrNone().ChosenItem != nullptr && InteractionOrNone().ChosenItem != Except) {
    // The item drops its selection while it is still the chosen one; the pointer is cleared
    // afterwards. With Except null no item is spared.
    InteractionOrNone().ChosenItem->DropOwnSelection();
    Interaction().ChosenItem = nullptr;
  }
  TCustomMVItemInfo* SelectionItem = GetSelectionItem();
  if (SelectionItem != nullptr && SelectionItem != Except)
    UnassignInplaceEditor(GetSelectionSubData());
}

void TCustomMVFormattedData::UnassignInplaceEditor(TCustomMVFormattedData*) {
  // The argument is ignored here; the release is only recorded as a state flag.
  SetState(State() | mvstInplaceReleased);
}

void TCustomMVFormattedData::ActivateInParent() {
  const TCustomMVData* AbsoluteRoot = GetAbsoluteRootData();
  if (AbsoluteRoot != nullptr && (AbsoluteRoot->GetControlFlags() & mvflEditor) != 0)
    return;
  TCustomMVFormattedData* Parent = AsFormatted(GetParentData());
  // A document that already holds the parent's selection is not activated a second time.
  if (Parent == nullptr || Parent->GetSelectionSubData() == this)
    return;
  std::unique_ptr<TMVParentLocation> Location;
  const int32_t ItemNo = GetParentInfo(Location);
  if (ItemNo >= 0 && ItemNo < Parent->GetItemCount() && Location != nullptr)
    Parent->GetItem(ItemNo)->ActivateSubDocument(*Location);
}

// --- Insertion points -------------------------------------------------------------------------

bool TCustomMVFormattedData::ParaHasOption(int32_t ParaNo, int32_t Option) const {
  const TMVStyle* Style = GetStyle();
  // Anything out of range, or a document without a style, answers false, so the paragraph counts
  // as not having the option. The check also keeps the cast below within 0 to 7.
  if (Style == nullptr || Option < 0 || Option > 7 || ParaNo < 0 || ParaNo >= Style->ParaStyles().Count())
    return false;
  return Style->ParaStyles().Items(ParaNo)->Options().Contains(TMVParaOption(Option));
}

bool TCustomMVFormattedData::IsItemParaReadOnly(int32_t ItemNo) const {
  return ParaHasOption(GetItemParaNo(ItemNo), mvpaoReadOnly);
}

bool TCustomMVFormattedData::IsItemProtected(int32_t ItemNo, int32_t Option) const {
  if (Option < 0 || Option > 15)
    return false;
  const TMVStyle* Style = GetStyle();
  const TCustomMVItemInfo* Item = GetItem(ItemNo);
  int32_t StyleNo = GetItemStyleNo(ItemNo);
  if (StyleNo < 0) {
    int32_t DeleteProtect = 0;
    // A non-text item can be protected from deletion by its own property. Every other option, or a
    // property of 0, is decided by the text style the item carries, and without one it is
    // unprotected.
    if (Option == mvprDeleteProtect && Item->GetExtraIntProperty(mvepDeleteProtect, DeleteProtect) &&
        DeleteProtect != 0)
      return true;
    StyleNo = Item->GetOwnTextStyleNo();
    if (StyleNo < 0)
      return false;
  }
  if (Style == nullptr || StyleNo >= Style->TextStyles().Count())
    return false;
  return Style->TextStyles().Items(StyleNo)->Protection().Contains(TMVProtectOption(Option));
}

// ItemNo names the upper item of a pair: the place asked about lies between it and ItemNo + 1. A
// value of -1 stands for the place before the first item, and the last index for the place after
// the last item.
bool TCustomMVFormattedData::ItemsStickTogether(int32_t ItemNo, bool Silent) const {
  const int32_t Count = GetItemCount();
  bool Sticks = false;
  if (Count == 0) {
    Sticks = false;
  } else if (ItemNo < 0) {
    Sticks = IsItemProtected(0, mvprStickToTop);
  } else if (ItemNo >= Count - 1) {
    Sticks = IsItemProtected(Count - 1, mvprStickToBottom);
  } else {
    // The same option has to be set on both neighbours: mvprSticking on one and mvprSticking2 on
    // the other do not hold them together.
    for (const TMVProtectOption Option : {mvprSticking, mvprSticking2, mvprSticking3})
      Sticks = Sticks || (IsItemProtected(ItemNo, Option) && IsItemProtected(ItemNo + 1, Option));
  }
  if (Sticks && !Silent)
    Beep();
  return Sticks;
}

bool TCustomMVFormattedData::CanInsertAt(int32_t ItemNo, int32_t Offs) const {
  if (IsItemParaReadOnly(ItemNo))
    return false;
  // The start of an item is the gap after the item before it, so item 0 asks with -1 and gets the
  // stick-to-top rule. In an item whose start and end coincide, this case is the one that applies.
  if (Offs <= ItemStartOffs(*this, ItemNo))
    return !ItemsStickTogether(ItemNo - 1, true);
  if (Offs < GetItemEndOffset(ItemNo))
    return !IsItemProtected(ItemNo, mvprModifyProtect);
  return !ItemsStickTogether(ItemNo, true);
}

// --- Selecting with the mouse -----------------------------------------------------------------

bool TCustomMVFormattedData::ExtendMouseSelection(int32_t X, int32_t Y) {
  const int32_t OldStartNo = SelStartDrawNo, OldStartOffs = SelStartOffs;
  const int32_t OldEndNo = SelEndDrawNo, OldEndOffs = SelEndOffs;
  auto Changed = [&] {
    return OldStartNo != SelStartDrawNo || OldStartOffs != SelStartOffs || OldEndNo != SelEndDrawNo ||
           OldEndOffs != SelEndOffs;
  };
  int32_t D = -1, O = -1;
  FindDrawItemAtPos(X, Y, D, O, false);
  if (D < 0)
    return false;
  TMVSelectingInfo* Info = InteractionOrNone().SelectingInfo.get();
  if (Info != nullptr && Info->AnchorMode == 3) {
    Info->FocusDrawNo = D;
    Info->FocusOffs = O;
    // Both ends are rebuilt from the stored anchor on each move, because the widening below shifts
    // them. Without this the selection could not shrink again when the mouse comes back.
    SelStartDrawNo = Info->AnchorDrawNo;
    SelStartOffs = Info->AnchorOffs;
    SelEndDrawNo = D;
    SelEndOffs = O;
    ExpandSelectionToParas(true);
    return Changed();
  }
  if (Info != nullptr) {
    // Once the moving end has left the anchor word, the selection grows by whole words and
    // takes the anchor word whole; back inside it, by characters again.
    bool Snap = false;
    if (Info->AnchorMode == 1 || Info->AnchorMode == 2) {
      Snap = true;
      // Back in the anchor word, the anchor returns from the word's edge to the place where
      // selecting began.
      if (Info->AnchorMode == 1 && Info->IsInAnchorWord(D, O)) {
        SelStartOffs = Info->AnchorOffs;
        Info->AnchorMode = 2;
        Snap = false;
      }
    } else if (Info->IsBeforeAnchorWord(D, O)) {
      Info->AnchorMode = 1;
      // The anchor goes to the word's far edge, so that the whole word lies between the ends: in a
      // word from 5 to 8, selecting began at 6, and moving back to 2 puts the anchor at 8.
      SelStartOffs = Info->AnchorWordEnd;
      Snap = true;
    } else if (Info->IsAfterAnchorWord(D, O)) {
      Info->AnchorMode = 1;
      SelStartOffs = Info->AnchorWordStart;
      Snap = true;
    }
    if (Snap && IsInWord(D, O)) {
      int32_t S = 0, E = 0;
      GetWordBounds(D, O, S, E);
      // While the moving end stays in one word, FocusMode tells how it moves: 0 snaps to the
      // word's edge, 2 follows the single characters. Entering another word sets it back to 0.
      if (Info->IsFocusWord(D, S, E)) {
        if (Info->FocusMode == 2) {
          Snap = false;
        } else if (Info->FocusMode == 0) {
          if (Info->FocusCrossedAnchor(D, O)) {
            Info->FocusMode = 2;
            Snap = false;
          } else {
            Info->FocusOffs = O;
          }
        }
      } else {
        Info->FocusMode = 0;
        Info->FocusDrawNo = D;
        Info->FocusWordStart = S;
        Info->FocusWordEnd = E;
        Info->FocusOffs = O;
      }
      // The moving end goes to the edge farther from the anchor word, the start of its word when
      // before it and the end when after it. In between it stays where the mouse is.
      if (Snap) {
        if (Info->IsBeforeAnchorWord(D, O))
          O = S;
        else if (Info->IsAfterAnchorWord(D, O))
          O = E;
      }
    } else if (Snap) {
      // Between words nothing is snapped. Clearing the bounds makes the next word count as newly
      // entered.
      Info->FocusMode = 0;
      Info->FocusWordStart = -1;
      Info->FocusWordEnd = -1;
    }
  }
  SelEndDrawNo = D;
  SelEndOffs = O;
  return Changed();
}

bool TCustomMVFormattedData::ExtendLineSelection(int32_t X, int32_t Y) {
  const int32_t OldStartNo = SelStartDrawNo, OldStartOffs = SelStartOffs;
  const int32_t OldEndNo = SelEndDrawNo, OldEndOffs = SelEndOffs;
  int32_t D = -1, O = -1;
  FindDrawItemAtPos(X, Y, D, O, false);
  if (D < 0)
    return false;
  SelEndDrawNo = D;
  SelEndOffs = O;
  // The anchor's line stays selected in both directions: dragging down leaves the anchor at the
  // line's start, and dragging above it turns the selection round, so the same widening moves the
  // anchor to the line's end.
  ExpandSelectionToLines(false);
  const TMVStyle* Style = GetStyle();
  if (Style != nullptr && Style->SelectionMode() == mvsmParagraph)
    ExpandSelectionToParas(true);
  return OldStartNo != SelStartDrawNo || OldStartOffs != SelStartOffs || OldEndNo != SelEndDrawNo ||
         OldEndOffs != SelEndOffs;
}
