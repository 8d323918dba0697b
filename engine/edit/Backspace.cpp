// The Backspace key: what lies before the caret goes. That is characters (a word with Ctrl, one
// whole character when the Delete key comes this way), a whole non-text item, a list marker, a
// page break, an empty paragraph, or the boundary between two lines or paragraphs. Each case
// decides its refusals before it opens its undo group.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextItem.h"

namespace {

// Whether UTF-16 unit Index (from 1) of Text is the low half of a surrogate pair.
bool IsLowSurrogateAt(const std::string& Text, int32_t Index) {
  const size_t At = size_t(2 * (Index - 1));
  if (Index < 1 || At + 1 >= Text.size())
    return false;
  const uint16_t Unit = uint16_t(uint8_t(Text[At]) | (uint8_t(Text[At + 1]) << 8));
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

}  // namespace

void TMVEditMVData::DeleteCharBackward(bool WholeWord, bool ClusterMode, bool Again) {
  const int32_t C = GetCaretItemNo();
  if (C < 0 || InteractionOrNone().ChosenItem != nullptr)
    return;
  int32_t Offs = GetCaretOffset();
  // 1. A repeated Backspace comes from the end of the draw item before: on an item's last draw
  // item that is the item's end, also where the line leaves out what the item ends with.
  if (Again) {
    int32_t DrawNo = CaretDrawItem;
    if (CaretPosIndex >= 0 && CaretPosIndex < CaretPositions.Count() &&
        CaretPositions.Items(CaretPosIndex).DrawItemIndex >= 0)
      DrawNo = CaretPositions.Items(CaretPosIndex).DrawItemIndex;
    if (DrawNo >= 0 && DrawNo < DrawItems.Count() &&
        (DrawNo + 1 >= DrawItems.Count() || DrawItems[DrawNo + 1]->ItemNo != C))
      Offs = GetItemEndOffset(C);
  }
  BackspaceAt(C, Offs, WholeWord, ClusterMode);
}

void TMVEditMVData::BackspaceAt(int32_t C, int32_t Offs, bool WholeWord, bool ClusterMode) {
  // 2.
  if (IsItemParaReadOnly(C)) {
    Beep();
    return;
  }
  const bool AtItemStart = Offs <= ItemStartOffs(C);
  // 5. At the start of an item that continues a line, the end of the item before is meant.
  if (AtItemStart && C > 0 && GetItem(C)->GetSameLineFlag() && !IsListMarkerItem(C - 1)) {
    BackspaceAt(C - 1, GetItemEndOffset(C - 1), WholeWord, ClusterMode);
    return;
  }
  if (!AtItemStart) {
    BackspaceInsidePara(C, Offs, WholeWord, ClusterMode);
    return;
  }
  // 3. At the start of a line.
  if (C == 0) {
    if (HasPageBreakAt(0))
      BackspaceAtParaStart(C);
    return;
  }
  const bool CaretFullLine = GetItem(C)->GetBoolProperty(mviqFullLine);
  const bool PrevFullLine = GetItem(C - 1)->GetBoolProperty(mviqFullLine);
  if (CaretFullLine || (PrevFullLine && !IsEmptyTextItem(C))) {
    PlaceCaretAfterEdit(C - 1, GetItemEndOffset(C - 1));
    return;
  }
  // 6. and 7.
  BackspaceAtParaStart(C);
}

// --- At the start of a line or paragraph ------------------------------------------------------

void TMVEditMVData::BackspaceAtParaStart(int32_t C) {
  const int32_t ParaFirst = IsListMarkerItem(C - 1) ? C - 1 : C;
  if (StartsParagraphAt(ParaFirst) && HasPageBreakAt(ParaFirst)) {
    BeginEdit(mvutDelete);
    UndoableSetPageBreak(C, false);
    Invalidate();
    EndEdit(C, ItemStartOffs(C));
    return;
  }
  if (C == 0)
    return;
  if (ParaFirst != C) {
    DeleteItemBeforeCaret(ParaFirst);
    return;
  }
  if (IsEmptyTextItem(C)) {
    DeleteEmptyItemAtCaret(C);
    return;
  }
  if (!IsEmptyTextItem(C - 1)) {
    JoinWithPreviousParagraph(C, CanMergeItems(C - 1, GetItem(C - 1), GetItem(C), true));
    return;
  }
  DeleteEmptyItemBeforeCaret(C - 1);
}

void TMVEditMVData::DeleteEmptyItemAtCaret(int32_t C) {
  if (IsItemProtected(C, mvprDeleteProtect) || IsItemParaReadOnly(C) ||
      HasPersistentCheckpoint(C)) {
    Beep();
    return;
  }
  BeginEdit(mvutDelete);
  const int32_t Prev = C - 1;
  const int32_t PrevEnd = GetItemEndOffset(Prev);
  UndoableDeleteItem(C, EditStep());
  if (C < GetItemCount() && !StartsParagraphAt(C)) {
    if (GetItem(Prev)->GetBoolProperty(mviqFullLine)) {
      // Nothing joins a full-line item: what followed starts the paragraph instead.
      UndoableSetSameAsPrev(C, false, EditStep(), -1);
      UndoableSetLineBreak(C, false, EditStep());
    } else {
      // What continued the deleted item's paragraph joins the one before, in its style.
      UndoableSetParaStyle(C, GetParaLastItem(C), EditStep(), GetItemParaNo(Prev));
    }
  }
  EndEdit(Prev, PrevEnd);
}

bool TMVEditMVData::ParagraphJoinRefused(int32_t ItemNo) const {
  // Item ItemNo's line or paragraph joining the line before it.
  return IsItemParaReadOnly(ItemNo - 1) || IsItemParaReadOnly(ItemNo) ||
         IsItemProtected(ItemNo, mvprParaStartProtect) ||
         (StartsParagraphAt(ItemNo) && ParaHasPersistentCheckpoint(ItemNo));
}

void TMVEditMVData::JoinWithPreviousParagraph(int32_t C, bool MergeText) {
  if (ParagraphJoinRefused(C)) {
    Beep();
    return;
  }
  BeginEdit(mvutDelete);
  UndoableSetSameAsPrev(C, true, EditStep(), -1);
  if (!MergeText) {
    EndEdit(C, ItemStartOffs(C));
    return;
  }
  const int32_t Joint = GetItemEndOffset(C - 1);
  UndoableMergeWithNext(C - 1);
  FireItemTextEdit(C - 1);
  EndEdit(C - 1, Joint);
}

void TMVEditMVData::DeleteEmptyItemBeforeCaret(int32_t E) {
  const int32_t C = E + 1;
  const bool AfterMarker = IsListMarkerItem(E - 1);
  if (IsItemProtected(E, mvprDeleteProtect) || IsItemParaReadOnly(E) || IsItemParaReadOnly(C) ||
      ParaHasPersistentCheckpoint(E) || (AfterMarker && ParaHasPersistentCheckpoint(C))) {
    Beep();
    return;
  }
  BeginEdit(mvutDelete);
  if (!GetItem(E)->GetNewLineFlag() && GetItem(C)->GetNewLineFlag())
    UndoableSetLineBreak(C, false, EditStep());
  UndoableDeleteItem(E, EditStep());
  if (AfterMarker)
    UndoableSetSameAsPrev(E, true, EditStep(), -1);
  EndEdit(E, ItemStartOffs(E));
}

// --- Inside a paragraph -----------------------------------------------------------------------

int32_t TMVEditMVData::CountCharsToDelete(int32_t ItemNo, int32_t Offset, bool WholeWord,
                                          bool ClusterMode) const {
  const std::string& Text = GetItemTextRaw(ItemNo);
  const uint8_t Options = GetItem(ItemNo)->ItemOptions;
  if (WholeWord) {
    // Back over the delimiters before the caret, then over the word before them.
    int32_t Pos = Offset;
    while (Pos > 1 && IsDelimiterAt(Text, Pos - 1, Options))
      --Pos;
    while (Pos > 1 && !IsDelimiterAt(Text, Pos - 1, Options))
      --Pos;
    return std::max(1, Offset - Pos);
  }
  if (ClusterMode)
    return std::max(1, Offset - GetPrevCharPos(Text, ItemNo, Offset));
  // Never half of a surrogate pair: a lone half would be a broken character.
  if ((Options & mvioUnicode) != 0 && Offset > 2 && IsLowSurrogateAt(Text, Offset - 1))
    return 2;
  return 1;
}

void TMVEditMVData::DeleteCharsBeforeCaret(int32_t ItemNo, int32_t Offset, int32_t Count) {
  if (IsItemProtected(ItemNo, mvprModifyProtect)) {
    Beep();
    return;
  }
  DeletingChars = true;
  const bool Allowed = EditorAllowsChange();
  DeletingChars = false;
  if (!Allowed)
    return;
  const bool Widest = GetMinParaWidth(ItemNo) >= DocumentWidth;
  BeginEdit(mvutDelete);
  UndoableDeleteSubstring(ItemNo, Offset - Count, Count);
  // The marks of the item move back with its text.
  LiveSpellingAfterDelete(ItemNo, Offset - Count, Count);
  FEdit.SpellingTold = true;
  FireItemTextEdit(ItemNo);
  EndEdit(ItemNo, Offset - Count, Widest);
}

void TMVEditMVData::BackspaceInsidePara(int32_t C, int32_t Offs, bool WholeWord, bool ClusterMode) {
  if (IsTextItem(C)) {
    const int32_t Count = CountCharsToDelete(C, Offs, WholeWord, ClusterMode);
    if (Count < GetItemLength(C)) {
      DeleteCharsBeforeCaret(C, Offs, Count);
      return;
    }
  }
  // The whole item goes; the last item of a paragraph leaves an empty one behind.
  const int32_t ParaFirst = GetFirstParaItem(C);
  const bool StartsPara = ParaFirst == C || (ParaFirst == C - 1 && IsListMarkerItem(ParaFirst));
  if (StartsPara && GetParaLastItem(C) == C)
    ReplaceItemByEmptyText(C);
  else
    DeleteItemBeforeCaret(C);
}

void TMVEditMVData::ReplaceItemByEmptyText(int32_t ItemNo) {
  if (IsItemParaReadOnly(ItemNo) || IsItemProtected(ItemNo, mvprDeleteProtect)) {
    Beep();
    return;
  }
  const TCustomMVItemInfo& Old = *GetItem(ItemNo);
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = CurrentTextStyle;
  Item->ParaNo = CurrentParaStyle;
  const int32_t Resolved = ResolveStyleNo(CurrentTextStyle, CurrentParaStyle);
  if (Resolved >= 0 && Resolved < GetStyle()->TextStyles().Count() &&
      GetStyle()->IsUnicodeStyle(Resolved))
    Item->ItemOptions |= mvioUnicode;
  Item->ItemOptions |= uint8_t(Old.ItemOptions & (mvioSameAsPrev | mvioBR | mvioPageBreakBefore));
  if (Old.StyleNo == CurrentTextStyle)
    Item->Tag = Old.Tag;
  std::unique_ptr<TMVCPInfo> Checkpoint;
  if (Old.Checkpoint != nullptr) {
    Checkpoint = std::make_unique<TMVCPInfo>();
    Checkpoint->Name = Old.Checkpoint->Name;
    Checkpoint->Tag = Old.Checkpoint->Tag;
    Checkpoint->RaiseEvent = Old.Checkpoint->RaiseEvent;
    Checkpoint->Persistent = Old.Checkpoint->Persistent;
  }
  BeginEdit(mvutDelete);
  UndoableDeleteItem(ItemNo, EditStep());
  UndoableInsertItem(ItemNo, std::string(), EditStep(), false, std::move(Item));
  if (Checkpoint != nullptr)
    UndoableAddCheckpoint(ItemNo, Checkpoint.release());
  EndEdit(ItemNo, 1);
}

int32_t TMVEditMVData::PersistentCheckpointTarget(int32_t ItemNo) const {
  const int32_t Next = ItemNo + 1;
  if (Next < GetItemCount() && !StartsParagraphAt(Next) && !HasPersistentCheckpoint(Next))
    return Next;
  if (ItemNo > 0 && !StartsParagraphAt(ItemNo) && !HasPersistentCheckpoint(ItemNo - 1))
    return ItemNo - 1;
  return -1;
}

bool TMVEditMVData::MovePersistentCheckpointAway(int32_t ItemNo) {
  if (!HasPersistentCheckpoint(ItemNo))
    return true;
  const int32_t Target = PersistentCheckpointTarget(ItemNo);
  if (Target < 0)
    return false;
  UndoableMoveCheckpoint(ItemNo, Target);
  return true;
}

void TMVEditMVData::DeleteItemBeforeCaret(int32_t ItemNo) {
  if (IsItemParaReadOnly(ItemNo) || IsItemProtected(ItemNo, mvprDeleteProtect) ||
      (HasPersistentCheckpoint(ItemNo) && PersistentCheckpointTarget(ItemNo) < 0)) {
    Beep();
    return;
  }
  BeginEdit(mvutDelete);
  CollectNumbering(GetFirstParaItem(ItemNo), GetParaLastItem(ItemNo));
  MovePersistentCheckpointAway(ItemNo);
  const TCustomMVItemInfo& Item = *GetItem(ItemNo);
  const bool StartedLine = !Item.GetSameLineFlag();
  const bool LineBreak = Item.GetNewLineFlag(), PageBreak = Item.GetPageBreakFlag();
  const int32_t Prev = ItemNo - 1;
  const int32_t PrevEnd = Prev >= 0 ? GetItemEndOffset(Prev) : 0;
  const bool AfterMarker = IsListMarkerItem(Prev);
  UndoableDeleteItem(ItemNo, EditStep());
  // What follows in the same paragraph: on a line of its own, or on the deleted item's line.
  const bool NextInPara = ItemNo < GetItemCount() && !StartsParagraphAt(ItemNo);
  const bool NextContinues = NextInPara && GetItem(ItemNo)->GetSameLineFlag();
  if (NextInPara && (StartedLine || AfterMarker)) {
    // The next item takes over the deleted item's start of the line or paragraph (after a list
    // marker: the marker's line).
    UndoableSetSameAsPrev(ItemNo, AfterMarker, EditStep(), -1);
    if (!AfterMarker)
      UndoableSetLineBreak(ItemNo, LineBreak, EditStep());
    if (PageBreak)
      UndoableSetPageBreak(ItemNo, true);
    EndEdit(ItemNo, ItemStartOffs(ItemNo));
    return;
  }
  if (NextContinues && CanMergeItems(Prev, GetItem(Prev), GetItem(ItemNo), false)) {
    UndoableMergeWithNext(Prev);
    FireItemTextEdit(Prev);
  }
  if (Prev < 0) {
    EndEdit(0, ItemStartOffs(0));
    return;
  }
  EndEdit(Prev, PrevEnd);
}
