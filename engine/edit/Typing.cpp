// Typing at the caret. A character typed into text of the current text style goes into that
// item's text in place, and its undo record grows with each character, so that a typed word
// is undone in one step; typed text goes into a new item only when the caret item has another
// style or may not take it.
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

namespace {

bool IsUnicodeStyle(const TMVEditMVData& Data, int32_t StyleNo) {
  const TMVStyle* Style = Data.GetStyle();
  const int32_t Resolved = Data.ResolveStyleNo(StyleNo, Data.CurrentParaStyle);
  return Style != nullptr && Resolved >= 0 && Resolved < Style->TextStyles().Count() &&
         Style->IsUnicodeStyle(Resolved);
}

}  // namespace

void TMVEditMVData::ClearPendingTag() {
  PendingTag = int32_t(0);
}

void TMVEditMVData::PrepareTypingTag() {
  ClearPendingTag();
  const int32_t C = GetCaretItemNo();
  if (C >= 0 && GetItemStyleNo(C) == CurrentTextStyle)
    PendingTag = GetItem(C)->Tag;
}

void TMVEditMVData::TypeChar(char Key) {
  if (GetStyle() == nullptr || GetSelectionSubData() != nullptr || !CanDeleteSelection()) {
    Beep();
    return;
  }
  if (!IsUnicodeStyle(*this, CurrentTextStyle)) {
    TypeText(std::string(1, Key), Key);
    return;
  }
  const std::string Wide = KeyboardAnsiToRawUnicode(std::string(1, Key));
  if (!Wide.empty())
    TypeText(Wide, Key);
}

bool TMVEditMVData::FireItemTextEditOnTyping(const std::string& OldText, int32_t ItemNo,
                                             int32_t UndoType) {
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  TMVTag Tag = Item.Tag;
  const int32_t OldStyleNo = GetActualStyleOfItem(Item);
  int32_t StyleNo = OldStyleNo;
  if (!DoItemTextEdit(GetItemTextRaw(ItemNo), Tag, StyleNo, ItemNo))
    return false;
  if (TagsEqual(Tag, Item.Tag) && StyleNo == OldStyleNo)
    return false;
  // The keystroke becomes an undo group of its own.
  (void)OldText;
  BeginUndoGroup(UndoType, true);
  UndoableSetTag(ItemNo, Tag, true);
  UndoableSetStyleNo(ItemNo, StyleNo);
  return true;
}

void TMVEditMVData::TypeIntoItem(int32_t ItemNo, int32_t Position, const std::string& Text,
                                 int32_t Length) {
  int32_t FirstDraw = 0, LastDraw = -1;
  TakeDrawRange(FirstDraw, LastDraw);
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  // An empty item takes the current paragraph style; that change is recorded with the text.
  const bool NewParaStyle = GetItemLength(ItemNo) == 0 && Item.ParaNo != CurrentParaStyle;
  if (Length == 1 && !NewParaStyle) {
    const std::string OldText = GetItemTextRaw(ItemNo);
    std::string NewText = OldText;
    ItemTextInsert(Text, NewText, Position, Item.ItemOptions);
    SetItemTextRaw(ItemNo, NewText);
    if (FireItemTextEditOnTyping(OldText, ItemNo, mvutTyping)) {
      // The handler's change has its own group: the character goes in as a recorded insertion.
      SetItemTextRaw(ItemNo, OldText);
      UndoableInsertSubstring(ItemNo, Position, Text);
      ItemTextChanged(ItemNo, 1, true);
    } else {
      SetItemTextRaw(ItemNo, OldText);
      UndoHistory->AddTyping(ItemNo, Position, Item.IsUnicode());
      const std::string Typed = NewText;
      DoItemAction(mviaTextModifying, &Item, NewText);
      SetItemTextRaw(ItemNo, NewText);
      // The marks move with the text; a text the item's handler changed is checked anew.
      if (NewText == Typed)
        LiveSpellingAfterInsert(ItemNo, Position);
      else
        ItemTextChanged(ItemNo, 1, true);
    }
  } else {
    BeginUndoGroup(Length == 1 ? mvutTyping : mvutLineBreak, true);
    bool Full = false;
    if (NewParaStyle)
      UndoableSetParaStyle(ItemNo, ItemNo, Full, CurrentParaStyle);
    UndoableInsertSubstring(ItemNo, Position, Text);
    ItemTextChanged(ItemNo, 1, true);
  }
  // The caret's paragraphs are laid out again; the whole document when the paragraph no longer
  // fits the document's width.
  ReformatAfterEdit(GetMinParaWidth(ItemNo) > DocumentWidth, FirstDraw, 0, LastDraw);
  PlaceCaretAfterEdit(ItemNo, Position + Length);
  UpdateView();
  Change(true);
}

void TMVEditMVData::TypeAsNewItem(const std::string& Text) {
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = CurrentTextStyle;
  if (IsUnicodeStyle(*this, CurrentTextStyle))
    Item->ItemOptions |= mvioUnicode;
  // The insertion is judged before the undo group opens.
  TInsertPlace Place;
  if (!FindInsertPlace(*Item, Place)) {
    Beep();
    return;
  }
  if (Place.NoChange || !EditorAllowsChange())
    return;
  BeginUndoGroup(mvutInsert, true);
  std::string ItemText = Text;
  InsertAtPlace(std::move(Item), ItemText, Place, true, false, true);
  Refresh();
  Change(true);
}

void TMVEditMVData::TypeText(const std::string& Text, char Key) {
  // Key, the character's single-byte form, comes with the text for the key handling that calls
  // this; what is typed is Text alone.
  (void)Key;
  // 1.
  if (GetStyle() == nullptr || GetSelectionSubData() != nullptr || !CanDeleteSelection()) {
    Beep();
    return;
  }
  // UTF-16 text comes in whole units; half a unit would break the item's text.
  const bool Wide = IsUnicodeStyle(*this, CurrentTextStyle);
  if (Wide && Text.size() % 2 != 0)
    return;
  const int32_t Length = int32_t(Wide ? Text.size() / 2 : Text.size());
  // 2.
  int32_t ItemNo = GetCaretItemNo();
  if (ItemNo < 0 || Length == 0)
    return;
  if (IsItemParaReadOnly(ItemNo)) {
    Beep();
    return;
  }
  int32_t Offs = GetCaretOffset();
  // 3. Text of another style takes the typing only when the next item of the current style
  // continues the line right at the caret.
  if (GetItemStyleNo(ItemNo) != CurrentTextStyle) {
    const bool AtEnd = Offs >= GetItemEndOffset(ItemNo);
    const int32_t Next = ItemNo + 1;
    if (!AtEnd || Next >= GetItemCount() || !GetItem(Next)->GetSameLineFlag() ||
        GetItemStyleNo(Next) != CurrentTextStyle) {
      TypeAsNewItem(Text);
      return;
    }
    ItemNo = Next;
    Offs = 1;
  }
  // 4. Protected text.
  const bool AtEdge = Offs <= 1 || Offs >= GetItemEndOffset(ItemNo);
  if (IsItemProtected(ItemNo, mvprConcateProtect) ||
      (IsItemProtected(ItemNo, mvprModifyProtect) && AtEdge)) {
    TypeAsNewItem(Text);
    return;
  }
  if (IsItemProtected(ItemNo, mvprModifyProtect)) {
    Beep();
    return;
  }
  // 5.
  TypeIntoItem(ItemNo, Offs, Text, Length);
}
