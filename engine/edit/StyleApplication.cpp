// Text and paragraph styles applied to the selection of the editable data through the
// editor's style converter: text items are split where the selection starts or ends inside
// them, converted, and joined again with equal neighbours; an item holding sub-documents (a
// table) runs the command on them itself in an editor's document, else every item of every cell
// is converted here.
#include "engine/edit/EditMVData.h"

#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/FontInfo.h"
#include "engine/model/Labels.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

#include <algorithm>
#include <vector>

namespace {

bool IsUnicodeTextStyle(const TCustomMVData& Data, int32_t StyleNo) {
  const IMVStyleSheet* Style = Data.GetMVStyle();
  return Style != nullptr && StyleNo >= 0 && StyleNo < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(StyleNo);
}

bool TextStyleHas(const TCustomMVData& Data, int32_t StyleNo, TMVProtectOption Option) {
  const IMVStyleSheet* Style = Data.GetMVStyle();
  return Style != nullptr && StyleNo >= 0 && StyleNo < Style->StyleCount(mvskText) &&
         (Style->TextProtection(StyleNo) & (1u << Option)) != 0;
}

// Text in the encoding of style NewStyle, read from the encoding of style OldStyle: UTF-16 to
// the new style's code page, or single-byte from the old style's code page to UTF-16.
std::string Reencode(const TCustomMVData& Data, const std::string& Text, int32_t OldStyle, int32_t NewStyle) {
  const bool OldUnicode = IsUnicodeTextStyle(Data, OldStyle);
  const bool NewUnicode = IsUnicodeTextStyle(Data, NewStyle);
  if (OldUnicode == NewUnicode || Text.empty())
    return Text;
  if (OldUnicode)
    return RawUnicodeToAnsi(Data.GetStyleCodePage(NewStyle), Text);
  return AnsiToRawUnicode(Data.GetStyleCodePage(OldStyle), Text);
}

int32_t ItemLength(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemTextLength(Data.GetItemTextRaw(ItemNo), Data.GetItemOptions(ItemNo));
}

std::string ItemSubText(const TCustomMVData& Data, int32_t ItemNo, int32_t From, int32_t Count) {
  std::string Result;
  if (Count > 0)
    ItemTextCopy(Data.GetItemTextRaw(ItemNo), From, Count, Data.GetItemOptions(ItemNo), Result);
  return Result;
}

}  // namespace

// --- Asking the converter ---------------------------------------------------------------------

int32_t TMVEditMVData::GetActualCurTextStyle() const { return ResolveStyleNo(CurrentTextStyle, CurrentParaStyle); }

namespace {

int32_t AskConverter(const TMVEditMVData& Data, int32_t StyleNo, int32_t ParaNo, int32_t UserData, bool AppliedToText,
                     bool WholeParagraphs) {
  int32_t NewStyleNo = StyleNo;
  if (Data.StyleConverter)
    Data.StyleConverter(StyleNo, ParaNo, UserData, AppliedToText, NewStyleNo, WholeParagraphs);
  return NewStyleNo;
}

// The new paragraph style of a paragraph in style ParaNo: the user data itself for code 0.
int32_t NewParaStyle(const TMVEditMVData& Data, int32_t ParaNo, int32_t UserData, uint8_t Code) {
  if (Code == TMVEditMVData::mvscParaStyle)
    return UserData;
  return AskConverter(Data, ParaNo, ParaNo, UserData, false, true);
}

}  // namespace

void TMVEditMVData::ConvertAssociatedTextStyle(int32_t& StyleNo, int32_t ParaNo, bool AppliedToText, int32_t UserData,
                                               int32_t ItemNo) {
  if (!StyleConverter)
    return;
  const int32_t NewStyleNo = AskConverter(*this, StyleNo, ParaNo, UserData, AppliedToText, false);
  if (NewStyleNo == StyleNo)
    return;  // a use-paragraph-default style stays so
  UndoableSetOwnTextStyle(ItemNo, NewStyleNo);
  StyleNo = NewStyleNo;
}

// --- Styles inside sub-documents (table cells) ------------------------------------------------

namespace {

// What one item of a sub-document was before a conversion changed it; Cell counts the
// sub-documents in the order the container walk visits them.
struct TSubItemState {
  int32_t Cell = 0;
  int32_t ItemNo = 0;
  int32_t StyleNo = 0;
  int32_t OwnTextStyle = -1;
  int32_t ParaNo = 0;
  uint8_t Options = 0;
  std::string Text;
};

// The sub-documents of an item in the container's order.
std::vector<TCustomMVData*> SubDocuments(TCustomMVItemInfo& Item) {
  std::vector<TCustomMVData*> Result;
  std::unique_ptr<TMVSubDataPosition> Position;
  for (TCustomMVData* Sub = Item.GetSubMVData(Position, mvsdFirst); Sub != nullptr && Position;
       Sub = Item.GetSubMVData(Position, mvsdNext))
    Result.push_back(Sub);
  return Result;
}

// The sub-documents from the start of the item's own selection to its end, in the container's
// order (for a table: the cells from the top-left to the bottom-right one of the selection).
std::vector<TCustomMVData*> SelectedSubDocuments(TCustomMVItemInfo& Item) {
  std::unique_ptr<TMVSubDataPosition> Start, End, Position;
  if (Item.GetSubMVData(Start, mvsdSelectionStart) == nullptr || Item.GetSubMVData(End, mvsdSelectionEnd) == nullptr)
    return {};
  const auto* First = dynamic_cast<const TMVParentLocation*>(Start.get());
  const auto* Last = dynamic_cast<const TMVParentLocation*>(End.get());
  if (First == nullptr || Last == nullptr)
    return {};
  std::vector<TCustomMVData*> Result;
  for (TCustomMVData* Sub = Item.GetSubMVData(Position, mvsdFirst); Sub != nullptr && Position;
       Sub = Item.GetSubMVData(Position, mvsdNext)) {
    const auto* Here = dynamic_cast<const TMVParentLocation*>(Position.get());
    if (Here != nullptr && Here->Compare(*First) >= 0 && Here->Compare(*Last) <= 0)
      Result.push_back(Sub);
  }
  return Result;
}

TSubItemState StateOf(const TCustomMVData& Sub, int32_t Cell, int32_t ItemNo) {
  const TCustomMVItemInfo& Item = *Sub.GetItem(ItemNo);
  TSubItemState State;
  State.Cell = Cell;
  State.ItemNo = ItemNo;
  State.StyleNo = Item.StyleNo;
  State.OwnTextStyle = Item.GetOwnTextStyleNo();
  State.ParaNo = Item.ParaNo;
  State.Options = Item.ItemOptions;
  State.Text = Sub.GetItemTextRaw(ItemNo);
  return State;
}

void RestoreState(TCustomMVData& Sub, const TSubItemState& State) {
  TCustomMVItemInfo& Item = *Sub.GetItem(State.ItemNo);
  Item.StyleNo = State.StyleNo;
  if (State.OwnTextStyle >= 0)
    Item.SetOwnTextStyleNo(State.OwnTextStyle);
  Item.ParaNo = State.ParaNo;
  Item.ItemOptions = State.Options;
  Sub.SetItemTextRaw(State.ItemNo, State.Text);
}

// Item ItemNo's sub-documents as they were; performing it puts them back and records their
// present state in the opposite list.
class TMVUndoSubDocStylesInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override {
    TMVEditMVData& Data = UndoDocument(Document);
    TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
    const std::vector<TCustomMVData*> Subs = SubDocuments(Item);
    auto Reverse = std::make_unique<TMVUndoSubDocStylesInfo>();
    Reverse->Kind = mvurkStyleChanged;
    Reverse->ItemNo = ItemNo;
    for (const TSubItemState& State : States) {
      if (State.Cell >= int32_t(Subs.size()) || State.ItemNo >= Subs[size_t(State.Cell)]->GetItemCount())
        continue;
      TCustomMVData& Sub = *Subs[size_t(State.Cell)];
      Reverse->States.push_back(StateOf(Sub, State.Cell, State.ItemNo));
      RestoreState(Sub, State);
    }
    Item.SubDocumentChanged();
    Data.AddUndoInfo(std::move(Reverse));
  }

  std::vector<TSubItemState> States;
};

// The new state of one item of a sub-document under conversion Code; false when it stays.
bool ConvertSubItem(const TMVEditMVData& Data, TCustomMVData& Sub, int32_t ItemNo, int32_t UserData, uint8_t Code) {
  TCustomMVItemInfo& Item = *Sub.GetItem(ItemNo);
  if (Code % 2 == 0) {
    const int32_t NewPara = NewParaStyle(Data, Item.ParaNo, UserData, Code);
    if (NewPara == Item.ParaNo || NewPara < 0)
      return false;
    Item.ParaNo = NewPara;
    return true;
  }
  if (Item.StyleNo < 0) {
    const int32_t Own = Item.GetOwnTextStyleNo();
    if (Own < 0)
      return false;
    const int32_t NewStyle = AskConverter(Data, Sub.ResolveStyleNo(Own, Item.ParaNo), Item.ParaNo, UserData, true, true);
    if (NewStyle == Own)
      return false;
    Item.SetOwnTextStyleNo(NewStyle);
    return true;
  }
  const int32_t Actual = Sub.GetActualStyleOfItem(Item);
  const int32_t NewStyle = AskConverter(Data, Actual, Item.ParaNo, UserData, true, true);
  if (NewStyle == Item.StyleNo)
    return false;
  const std::string Text = Reencode(Sub, Sub.GetItemTextRaw(ItemNo), Actual, Sub.ResolveStyleNo(NewStyle, Item.ParaNo));
  if (IsUnicodeTextStyle(Sub, Sub.ResolveStyleNo(NewStyle, Item.ParaNo)))
    Item.ItemOptions |= mvioUnicode;
  else
    Item.ItemOptions &= uint8_t(~mvioUnicode);
  Item.StyleNo = NewStyle;
  Sub.SetItemTextRaw(ItemNo, Text);
  return true;
}

}  // namespace

void TMVEditMVData::ConvertSubDocumentStyles(int32_t ItemNo, int32_t UserData, uint8_t Code, bool SelectedOnly) {
  TCustomMVItemInfo& Item = *GetItem(ItemNo);
  // The record counts the sub-documents of the whole walk, so that undo finds them again.
  const std::vector<TCustomMVData*> Subs = SubDocuments(Item);
  const std::vector<TCustomMVData*> Selected = SelectedOnly ? SelectedSubDocuments(Item) : Subs;
  if (Selected.empty())
    return;
  auto Record = std::make_unique<TMVUndoSubDocStylesInfo>();
  Record->Kind = mvurkStyleChanged;
  Record->ItemNo = ItemNo;
  for (int32_t Cell = 0; Cell < int32_t(Subs.size()); ++Cell) {
    TCustomMVData& Sub = *Subs[size_t(Cell)];
    if (std::find(Selected.begin(), Selected.end(), &Sub) == Selected.end())
      continue;
    for (int32_t I = 0; I < Sub.GetItemCount(); ++I) {
      TSubItemState Before = StateOf(Sub, Cell, I);
      if (ConvertSubItem(*this, Sub, I, UserData, Code))
        Record->States.push_back(std::move(Before));
    }
  }
  if (Record->States.empty())
    return;
  Item.SubDocumentChanged();
  AddUndoInfo(std::move(Record));
}

namespace {

// The sub-documents of item ItemNo under conversion Code: an item that runs the command on them
// itself (a table in an editor's document) records each one's change; otherwise their items are
// converted here.
void ConvertItemSubDocuments(TMVEditMVData& Data, int32_t ItemNo, int32_t UserData, uint8_t Code) {
  if (!Data.GetItem(ItemNo)->ApplyStyleConversion(UserData, false, Code))
    Data.ConvertSubDocumentStyles(ItemNo, UserData, Code, false);
}

}  // namespace

namespace {

// --- One whole item ---------------------------------------------------------------------------

void SetItemTextStyleWithUndo(TMVEditMVData& Data, int32_t ItemNo, int32_t NewStyleNo) {
  TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
  if (NewStyleNo == Item->StyleNo)
    return;
  if (Data.ClearsTagOnStyleApplication())
    Data.UndoableSetTag(ItemNo, TMVTag(int32_t(0)), false);
  const int32_t OldActual = Data.GetActualStyleOfItem(*Item);
  const int32_t NewActual = Data.ResolveStyleNo(NewStyleNo, Item->ParaNo);
  const std::string Text = Reencode(Data, Data.GetItemTextRaw(ItemNo), OldActual, NewActual);
  // The text is stored in the encoding the item has at that moment: UTF-16 before the style
  // turns Unicode, single-byte after it stops being so.
  if (IsUnicodeTextStyle(Data, NewActual)) {
    Data.UndoableChangeText(ItemNo, Text);
    Data.UndoableSetStyleNo(ItemNo, NewStyleNo);
  } else {
    Data.UndoableSetStyleNo(ItemNo, NewStyleNo);
    Data.UndoableChangeText(ItemNo, Text);
  }
}

void ConvertWholeItemStyle(TMVEditMVData& Data, int32_t ItemNo, int32_t UserData, bool WholeParagraphs, uint8_t Code) {
  TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
  if (Item->StyleNo >= 0) {
    const int32_t NewStyleNo =
        AskConverter(Data, Data.GetActualStyleOfItem(*Item), Item->ParaNo, UserData, true, WholeParagraphs);
    SetItemTextStyleWithUndo(Data, ItemNo, NewStyleNo);
    return;
  }
  // Non-text items: the text style a tab, label, sequence or note carries (unless a label
  // keeps its own), and every item of the cells of a table.
  const auto* Label = dynamic_cast<const TMVLabelItemInfo*>(Item);
  int32_t Own = Item->GetOwnTextStyleNo();
  if (Own >= 0 && (Label == nullptr || !Label->ProtectTextStyleNo)) {
    int32_t StyleNo = Data.ResolveStyleNo(Own, Item->ParaNo);
    Data.ConvertAssociatedTextStyle(StyleNo, Item->ParaNo, true, UserData, ItemNo);
  }
  ConvertItemSubDocuments(Data, ItemNo, UserData, Code);
}

// --- Splitting text items ---------------------------------------------------------------------

// The selection being converted, as item bounds moved along as items are split and joined.
struct TWorkRange {
  int32_t StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
};

// A new text item holding Text in style StyleNo, split off item ItemNo: Before inserts it in
// front (it takes the paragraph and line flags, the page break and the checkpoint, and ItemNo
// then continues its line), otherwise behind (continuing the line). NewStyle pieces lose the
// tag when styles clear tags.
void InsertSplitPiece(TMVEditMVData& Data, int32_t ItemNo, const std::string& Text, int32_t StyleNo, bool Before,
                      bool NewStyle) {
  TCustomMVItemInfo* Source = Data.GetItem(ItemNo);
  auto Piece = std::make_unique<TMVTextItemInfo>(&Data);
  Piece->StyleNo = StyleNo;
  Piece->ParaNo = Source->ParaNo;
  Piece->Hint = Source->Hint;
  if (!(NewStyle && Data.ClearsTagOnStyleApplication()))
    Piece->Tag = Source->Tag;
  const uint8_t Unicode = IsUnicodeTextStyle(Data, Data.ResolveStyleNo(StyleNo, Source->ParaNo)) ? mvioUnicode : 0;
  bool Full = false;
  if (!Before) {
    Piece->ItemOptions = uint8_t(mvioSameAsPrev | Unicode);
    Data.UndoableInsertItem(ItemNo + 1, Text, Full, false, std::move(Piece));
    return;
  }
  const bool PageBreak = Source->GetPageBreakFlag();
  Piece->ItemOptions = uint8_t((Source->ItemOptions & (mvioSameAsPrev | mvioBR)) | Unicode);
  Data.UndoableInsertItem(ItemNo, Text, Full, false, std::move(Piece));
  Data.UndoableMoveCheckpoint(ItemNo + 1, ItemNo);
  Data.UndoableSetSameAsPrev(ItemNo + 1, true, Full, -1);
  if (PageBreak)
    Data.UndoableSetPageBreak(ItemNo, true);
}

// The head of item ItemNo up to EndOffs converted: the head becomes a new item in front.
// Answers whether the item was split.
bool ConvertHead(TMVEditMVData& Data, int32_t ItemNo, int32_t EndOffs, int32_t NewStyleNo) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  if (NewStyleNo == Item.StyleNo)
    return false;
  const std::string Head = ItemSubText(Data, ItemNo, 1, EndOffs - 1);
  const int32_t OldActual = Data.GetActualStyleOfItem(Item);
  const int32_t ParaNo = Item.ParaNo;
  Data.UndoableDeleteSubstring(ItemNo, 1, EndOffs - 1);
  if (Head.empty())
    return false;
  InsertSplitPiece(Data, ItemNo, Reencode(Data, Head, OldActual, Data.ResolveStyleNo(NewStyleNo, ParaNo)), NewStyleNo,
                        true, true);
  return true;
}

// The tail of item ItemNo from StartOffs converted: the tail becomes a new item behind it.
bool ConvertTail(TMVEditMVData& Data, int32_t ItemNo, int32_t StartOffs, int32_t NewStyleNo) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  if (NewStyleNo == Item.StyleNo)
    return false;
  const int32_t Count = ItemLength(Data, ItemNo) - StartOffs + 1;
  const std::string Tail = ItemSubText(Data, ItemNo, StartOffs, Count);
  const int32_t OldActual = Data.GetActualStyleOfItem(Item);
  const int32_t ParaNo = Item.ParaNo;
  Data.UndoableDeleteSubstring(ItemNo, StartOffs, Count);
  if (Tail.empty())
    return false;
  InsertSplitPiece(Data, ItemNo, Reencode(Data, Tail, OldActual, Data.ResolveStyleNo(NewStyleNo, ParaNo)), NewStyleNo,
                        false, true);
  return true;
}

void ConvertTextItemPart(TMVEditMVData& Data, int32_t ItemNo, int32_t StartOffs, int32_t EndOffs, int32_t UserData,
                         bool WholeParagraphs, TWorkRange& Work, int32_t& ItemCountDelta) {
    TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
  const int32_t End = ItemLength(Data, ItemNo) + 1;
  const int32_t NewStyleNo =
      AskConverter(Data, Data.GetActualStyleOfItem(*Item), Item->ParaNo, UserData, true, WholeParagraphs);
  const bool FromStart = StartOffs <= 1, ToEnd = EndOffs >= End;
  if (FromStart && ToEnd) {
    SetItemTextStyleWithUndo(Data, ItemNo, NewStyleNo);
    return;
  }
  if (NewStyleNo == Item->StyleNo)
    return;
  const bool SameItem = Work.StartNo == Work.EndNo;
  if (FromStart) {  // head split
    if (ConvertHead(Data, ItemNo, EndOffs, NewStyleNo)) {
      ++ItemCountDelta;
      Work.EndNo = ItemNo;
      Work.EndOffs = ItemLength(Data, ItemNo) + 1;
      if (SameItem)
        Work.StartNo = ItemNo;
    }
    return;
  }
  if (ToEnd) {  // tail split
    if (ConvertTail(Data, ItemNo, StartOffs, NewStyleNo)) {
      ++ItemCountDelta;
      Work.StartNo = ItemNo;
      Work.StartOffs = ItemLength(Data, ItemNo) + 1;
      if (SameItem) {
        Work.EndNo = ItemNo + 1;
        Work.EndOffs = ItemLength(Data, ItemNo + 1) + 1;
      } else {
        ++Work.EndNo;
      }
    }
    return;
  }
  // Middle split: head and tail stay in the old style, the middle takes the new one.
  const std::string Head = ItemSubText(Data, ItemNo, 1, StartOffs - 1);
  const std::string Tail = ItemSubText(Data, ItemNo, EndOffs, End - EndOffs);
  const int32_t OldStyleNo = Item->StyleNo;
  Data.UndoableDeleteSubstring(ItemNo, EndOffs, End - EndOffs);
  Data.UndoableDeleteSubstring(ItemNo, 1, StartOffs - 1);
  int32_t Middle = ItemNo;
  if (!Head.empty()) {
    InsertSplitPiece(Data, Middle, Head, OldStyleNo, true, false);
    ++Middle;
    ++ItemCountDelta;
  }
  if (!Tail.empty()) {
    InsertSplitPiece(Data, Middle, Tail, OldStyleNo, false, false);
    ++ItemCountDelta;
  }
  SetItemTextStyleWithUndo(Data, Middle, NewStyleNo);
  Work.StartNo = Middle > 0 ? Middle - 1 : Middle;
  Work.StartOffs = Middle > ItemNo ? ItemLength(Data, Middle - 1) + 1 : 1;
  Work.EndNo = Middle;
  Work.EndOffs = ItemLength(Data, Middle) + 1;
}

void ConvertEmptyCaretItem(TMVEditMVData& Data, int32_t UserData, uint8_t Code) {
  const int32_t ItemNo = Data.GetCaretItemNo();
  if (ItemNo < 0 || Data.GetItemStyleNo(ItemNo) < 0 || !Data.GetItemTextRaw(ItemNo).empty())
    return;
  const int32_t DrawNo = Data.CaretDrawItem;
  Data.BeginUndoGroup(mvutTextStyle, true);
  ConvertWholeItemStyle(Data, ItemNo, UserData, false, Code);
  if (DrawNo >= 0)
    Data.ReformatParasOfRange(DrawNo, DrawNo, 0, false);
  int32_t NewDrawNo = -1, DrawOffs = 0;
  Data.ItemPosToDrawItemPos(ItemNo, 1, NewDrawNo, DrawOffs);
  if (NewDrawNo >= 0) {
    Data.CaretDrawItem = NewDrawNo;
    Data.BuildCaretPositions(DrawOffs - 2);
  }
  Data.UpdateCaret(true, true, false);
  Data.Invalidate();
  Data.Change(true);
}

void ConvertWorkRange(TMVEditMVData& Data, int32_t UserData, uint8_t Code, bool WholeParagraphs, TWorkRange& Work,
                      int32_t& Delta) {
    const int32_t StartNo = Work.StartNo, EndNo = Work.EndNo, StartOffs = Work.StartOffs, EndOffs = Work.EndOffs;
  const auto SplitProtected = [&Data](int32_t ItemNo) {
    return TextStyleHas(Data, Data.GetActualStyleOfItem(*Data.GetItem(ItemNo)), mvprStyleSplitProtect);
  };
  const auto IsText = [&Data](int32_t ItemNo) { return Data.GetItemStyleNo(ItemNo) >= 0; };
  if (StartNo == EndNo) {
    if (!IsText(StartNo))
      ConvertWholeItemStyle(Data, StartNo, UserData, WholeParagraphs, Code);
    else if (SplitProtected(StartNo))
      ConvertWholeItemStyle(Data, StartNo, UserData, WholeParagraphs, Code);
    else
      ConvertTextItemPart(Data, StartNo, StartOffs, EndOffs, UserData, WholeParagraphs, Work, Delta);
    return;
  }
  // The end item, the items between (last first), then the start item.
  if (!IsText(EndNo) || SplitProtected(EndNo) || EndOffs >= Data.GetItemEndOffset(EndNo))
    ConvertWholeItemStyle(Data, EndNo, UserData, WholeParagraphs, Code);
  else if (EndOffs > 1)
    ConvertTextItemPart(Data, EndNo, 1, EndOffs, UserData, WholeParagraphs, Work, Delta);
  for (int32_t ItemNo = EndNo - 1; ItemNo > StartNo; --ItemNo)
    ConvertWholeItemStyle(Data, ItemNo, UserData, WholeParagraphs, Code);
  if (!IsText(StartNo)) {
    if (StartOffs <= 0)
      ConvertWholeItemStyle(Data, StartNo, UserData, WholeParagraphs, Code);
  } else if (SplitProtected(StartNo) || StartOffs <= 1) {
    ConvertWholeItemStyle(Data, StartNo, UserData, WholeParagraphs, Code);
  } else if (StartOffs < Data.GetItemEndOffset(StartNo)) {
    ConvertTextItemPart(Data, StartNo, StartOffs, Data.GetItemEndOffset(StartNo), UserData, WholeParagraphs, Work,
                        Delta);
  }
}

// --- Joining equal neighbours -----------------------------------------------------------------

void JoinConvertedItems(TMVEditMVData& Data, TWorkRange& Work, int32_t& Delta) {
    int32_t First = std::min(Work.StartNo, Work.EndNo);
  int32_t Last = std::max(Work.StartNo, Work.EndNo);
  if (First > 0)
    Data.ItemTextChanged(First - 1, 0, false);
  if (Last + 1 < Data.GetItemCount()) {
    ++Last;
    Data.GetItem(Last)->DropMisspellPainters();
  }
  First = std::max(First, 1);
  for (int32_t K = Last; K >= First; --K) {
    Data.GetItem(K)->DropMisspellPainters();
    TCustomMVItemInfo* Previous = Data.GetItem(K - 1);
    TCustomMVItemInfo* Item = Data.GetItem(K);
    if (Data.GetItemTextRaw(K - 1).empty() || Item->Checkpoint != nullptr || !Data.CanMergeItems(K - 1, Previous, Item, false))
      continue;
    const int32_t PreviousLength = ItemLength(Data, K - 1);
    Data.UndoableInsertSubstring(K - 1, PreviousLength + 1, Data.GetItemTextRaw(K));
    bool Full = false;
    Data.UndoableDeleteItem(K, Full);
    --Delta;
    for (int32_t* Bound : {&Work.StartNo, &Work.EndNo}) {
      int32_t* Offs = Bound == &Work.StartNo ? &Work.StartOffs : &Work.EndOffs;
      if (*Bound == K) {
        *Bound = K - 1;
        *Offs += PreviousLength;
      } else if (*Bound > K) {
        --*Bound;
      }
    }
  }
  Data.GetItem(First - 1)->DropMisspellPainters();
}

// The selection of a text style application: its item bounds normalised (widened to whole
// paragraphs with WholeParagraphs; the caret without a selection), whether it was made
// backwards, the draw items to lay out again and the minimal width of its paragraphs before.
struct TTextStyleRange {
  TWorkRange Work;
  bool Backward = false;
  int32_t FirstDrawNo = 0;
  int32_t LastDrawNo = 0;
  int32_t OldWidth = 0;
};

TTextStyleRange TakeSelectionRange(TMVEditMVData& Data, bool WholeParagraphs) {
  TTextStyleRange Range;
  TWorkRange& Work = Range.Work;
  int32_t DrawStart = 0, DrawEnd = 0, DrawStartOffs = 0, DrawEndOffs = 0;
  Data.GetDrawSelectionBounds(DrawStart, DrawEnd, DrawStartOffs, DrawEndOffs, true);
  if (DrawStart < 0)
    DrawStart = DrawEnd = std::clamp(Data.CaretDrawItem, 0, Data.DrawItems.Count() - 1);
  int32_t RawStartNo = 0, RawEndNo = 0, RawStartOffs = 0, RawEndOffs = 0;
  Data.GetSelectionBounds(RawStartNo, RawEndNo, RawStartOffs, RawEndOffs, false);
  Data.GetSelectionBounds(Work.StartNo, Work.EndNo, Work.StartOffs, Work.EndOffs, true);
  if (Work.StartNo < 0) {
    Work.StartNo = Work.EndNo = RawStartNo = RawEndNo = Data.GetCaretItemNo();
    Work.StartOffs = Work.EndOffs = RawStartOffs = RawEndOffs = Data.GetCaretOffset();
  }
  Range.Backward = RawStartNo != Work.StartNo || RawStartOffs != Work.StartOffs;
  Range.OldWidth = Data.CalculateMinParasWidth(Work.StartNo, Work.EndNo);
  if (WholeParagraphs) {
    int32_t First = 0, Last = 0;
    Data.ExpandToParas(Work.StartNo, Work.EndNo, First, Last);
    Work.StartNo = First;
    Work.StartOffs = Data.GetItemStyleNo(First) >= 0 ? 1 : 0;
    Work.EndNo = Last;
    Work.EndOffs = Data.GetItemEndOffset(Last);
  }
  Data.ExpandToNeighbourParas(DrawStart, DrawEnd, Range.FirstDrawNo, Range.LastDrawNo);
  return Range;
}

// The selection over the converted text in its former direction, the caret at its end.
void PutSelectionBack(TMVEditMVData& Data, const TWorkRange& Work, bool Backward) {
  if (Backward)
    Data.SetSelectionBounds(Work.EndNo, Work.StartNo, Work.EndOffs, Work.StartOffs);
  else
    Data.SetSelectionBounds(Work.StartNo, Work.EndNo, Work.StartOffs, Work.EndOffs);
  if (Data.SelEndDrawNo >= 0) {
    Data.CaretDrawItem = Data.SelEndDrawNo;
    Data.BuildCaretPositions(Data.SelEndOffs - 2);
  }
  Data.UpdateCaret(true, true, false);
}

// A chosen table's selected cells converted, its paragraph laid out again, as one undo step
// of its own (TextGroup: a text style's; else the caller's).
void ConvertSelectedCells(TMVEditMVData& Data, int32_t ItemNo, int32_t UserData, uint8_t Code, bool TextGroup) {
  // The table runs the command on its cells itself, each cell's change recorded apart.
  if (Data.GetItem(ItemNo)->ApplyStyleConversion(UserData, true, Code))
    return;
  if (TextGroup)
    Data.BeginUndoGroup(mvutTextStyle, true);
  Data.ConvertSubDocumentStyles(ItemNo, UserData, Code, true);
  const int32_t DrawNo = Data.FindItemFirstDrawItem(ItemNo);
  if (DrawNo >= 0 && Data.GetFormatCanvas() != nullptr)
    Data.ReformatParasOfRange(DrawNo, DrawNo, 0, false);
  Data.Invalidate();
  Data.Change(true);
}

}  // namespace

// --- Applying a text style --------------------------------------------------------------------

void TMVEditMVData::ApplyTextStyleToSelection(int32_t UserData, uint8_t Code, bool WholeParagraphs) {
  // 1. A table with a selection of cells converts them; the change is one step of its own.
  if (InteractionOrNone().ChosenItem != nullptr) {
    const int32_t ItemNo = GetItemNo(InteractionOrNone().ChosenItem);
    if (ItemNo >= 0)
      ConvertSelectedCells(*this, ItemNo, UserData, Code, true);
    return;
  }
  // 2.-3.
  if (!TextStyleHas(*this, CurrentTextStyle, mvprDoNotAutoSwitch))
    LastSwitchableTextStyle = CurrentTextStyle;
  const int32_t NewCurrent = AskConverter(*this, CurrentTextStyle, CurrentParaStyle, UserData, false, WholeParagraphs);
  // 4. Without a selection only the current style changes, and an empty caret item with it.
  if (!WholeParagraphs && !SelectionExists(false, false)) {
    ConvertEmptyCaretItem(*this, UserData, Code);
    SetCurrentTextStyle(NewCurrent);
    return;
  }
  if (GetItemCount() == 0 || DrawItems.Empty())
    return;
  // 5.-7.
  BeginUndoGroup(mvutTextStyle, true);
  TTextStyleRange Range = TakeSelectionRange(*this, WholeParagraphs);
  TWorkRange& Work = Range.Work;
  // 8.-12.
  int32_t Delta = 0;
  ConvertWorkRange(*this, UserData, Code, WholeParagraphs, Work, Delta);
  // 13.
  JoinConvertedItems(*this, Work, Delta);
  // 14.
  const int32_t NewWidth = CalculateMinParasWidth(Work.StartNo, std::max(Work.StartNo, Work.EndNo));
  ReformatChangedRange(Range.FirstDrawNo, Range.LastDrawNo, Delta, Range.OldWidth, NewWidth);
  // 15.
  PutSelectionBack(*this, Work, Range.Backward);
  SetCurrentTextStyle(NewCurrent);
  Invalidate();
  Change(true);
}

// --- Applying a paragraph style ---------------------------------------------------------------

namespace {

// The paragraphs a paragraph style application touches: items StartItem..EndItem widened to
// whole paragraphs, the items wholly inside the selection (HookFirst..HookLast, which convert
// their sub-documents), the selection as made and the caret.
struct TParaStyleRange {
  int32_t StartItem = 0, EndItem = 0;
  int32_t HookFirst = 0, HookLast = -1;
  bool Selected = false;
  int32_t RawStartNo = 0, RawEndNo = 0, RawStartOffs = 0, RawEndOffs = 0;
  int32_t CaretItemNo = -1, CaretOffs = 0;
};

TParaStyleRange TakeParaRange(TMVEditMVData& Data) {
  TParaStyleRange Range;
  int32_t DrawStart = 0, DrawEnd = 0, DrawStartOffs = 0, DrawEndOffs = 0;
  Range.Selected = Data.SelectionExists(false, false);
  if (Range.Selected)
    Data.GetDrawSelectionBounds(DrawStart, DrawEnd, DrawStartOffs, DrawEndOffs, true);
  else
    DrawStart = DrawEnd = std::clamp(Data.CaretDrawItem, 0, Data.DrawItems.Count() - 1);
  Range.StartItem = Data.DrawItems[DrawStart]->ItemNo;
  Range.EndItem = Data.DrawItems[DrawEnd]->ItemNo;
  if (Range.Selected) {
    Range.HookFirst = Range.StartItem + (DrawStartOffs >= Data.GetDrawItemEndOffs(DrawStart) ? 1 : 0);
    Range.HookLast = Range.EndItem - (DrawEndOffs <= Data.GetDrawItemStartOffs(DrawEnd) ? 1 : 0);
  }
  Range.CaretItemNo = Data.GetCaretItemNo();
  Range.CaretOffs = Data.GetCaretOffset();
  Data.GetSelectionBounds(Range.RawStartNo, Range.RawEndNo, Range.RawStartOffs, Range.RawEndOffs, false);
  Range.StartItem = Data.GetFirstParaItem(Range.StartItem);
  Range.EndItem = Data.GetParaLastItem(Range.EndItem);
  return Range;
}

// The new paragraph styles of the range, recorded; whether any changed.
bool SetParaStyles(TMVEditMVData& Data, const TParaStyleRange& Range, int32_t UserData, uint8_t Code, bool& Full) {
  if (Code == TMVEditMVData::mvscParaStyle)
    return Data.UndoableSetParaStyle(Range.StartItem, Range.EndItem, Full, UserData);
  std::vector<int32_t> Styles;
  for (int32_t ItemNo = Range.StartItem; ItemNo <= Range.EndItem; ++ItemNo)
    Styles.push_back(NewParaStyle(Data, Data.GetItemParaNo(ItemNo), UserData, Code));
  return Data.UndoableSetParaStyles(Range.StartItem, Styles, Full);
}

// The range laid out again (or the whole document), the selection and the caret put back.
void RelayParaRange(TMVEditMVData& Data, const TParaStyleRange& Range, bool Full) {
  if (Full) {
    Data.Format(false);
  } else {
    int32_t LastDrawNo = 0, LastDrawOffs = 0;
    Data.GetItemEndDrawPos(Range.EndItem, LastDrawNo, LastDrawOffs);
    const int32_t Width = Data.CalculateMinParasWidth(Range.StartItem, Range.EndItem);
    Data.ReformatChangedRange(Data.FindItemFirstDrawItem(Range.StartItem), LastDrawNo, 0, Width, Width);
  }
  if (Range.Selected)
    Data.SetSelectionBounds(Range.RawStartNo, Range.RawEndNo, Range.RawStartOffs, Range.RawEndOffs);
  Data.Invalidate();
  int32_t DrawNo = -1, DrawOffs = 0;
  Data.ItemPosToDrawItemPos(Range.CaretItemNo, Range.CaretOffs, DrawNo, DrawOffs);
  if (DrawNo >= 0) {
    Data.CaretDrawItem = DrawNo;
    Data.BuildCaretPositions(DrawOffs - 2);
  }
}

}  // namespace

void TMVEditMVData::ApplyParaStyleToSelection(int32_t UserData, uint8_t Code) {
  // 1.
  if (InteractionOrNone().ChosenItem != nullptr) {
    const int32_t ItemNo = GetItemNo(InteractionOrNone().ChosenItem);
    if (ItemNo >= 0)
      ConvertSelectedCells(*this, ItemNo, UserData, Code, false);
    return;
  }
  if (GetItemCount() == 0 || DrawItems.Empty())
    return;
  // 2.-3.
  const TParaStyleRange Range = TakeParaRange(*this);
  // 4.
  bool Full = false;
  const bool Changed = SetParaStyles(*this, Range, UserData, Code, Full);
  // 5.
  for (int32_t ItemNo = Range.HookFirst; ItemNo <= Range.HookLast; ++ItemNo)
    ConvertItemSubDocuments(*this, ItemNo, UserData, Code);
  // 6.
  if (Changed || Range.HookFirst <= Range.HookLast)
    RelayParaRange(*this, Range, Full);
  // 7.
  UpdateCaret(true, false, false);
  Change(true);
}

// --- Reformatting -----------------------------------------------------------------------------

void TMVEditMVData::ReformatChangedRange(int32_t FirstDrawNo, int32_t LastDrawNo, int32_t ItemCountDelta,
                                         int32_t OldWidth, int32_t NewWidth) {
  if (GetFormatCanvas() == nullptr)
    return;
  const bool Whole =
      DrawItems.Empty() || (OldWidth != NewWidth && (OldWidth >= DocumentWidth || NewWidth >= DocumentWidth));
  if (Whole) {
    Format(false);  // keeps the caret on its item position
    return;
  }
  SetFormattingState();
  try {
    ReformatParasOfRange(FirstDrawNo, LastDrawNo, ItemCountDelta, false);
  } catch (...) {
    ClearFormattingState();
    throw;
  }
  ClearFormattingState();
}
