#include "engine/edit/FragmentInsertion.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ControlStreaming.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

namespace mvx {

namespace {

bool IsText(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItem(ItemNo)->StyleNo >= 0; }

int32_t StartOffs(const TCustomMVData& Data, int32_t ItemNo) { return IsText(Data, ItemNo) ? 1 : 0; }

// The paragraph style of the paragraph that holds item ItemNo.
int32_t ParaNoAt(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItem(ItemNo)->ParaNo; }

// Runs Body inside one undo group of UndoType with group mode on; the group mode is left again
// however Body ends.
template <class TBody>
void InUndoGroup(TMVEditMVData& Data, int32_t UndoType, TBody Body) {
  Data.BeginUndoGroup(UndoType, true);
  Data.SetUndoGroupMode(true);
  try {
    Body();
  } catch (...) {
    Data.SetUndoGroupMode(false);
    throw;
  }
  Data.SetUndoGroupMode(false);
}

// The full-reformat answers of a run of primitives, each of which sets the flag it is handed:
// Next hands the flag for the next primitive, Any tells whether one of them asked.
struct TReformatAnswers {
  bool Any = false;
  bool Step = false;
  bool& Next() {
    Any = Any || Step;
    Step = false;
    return Step;
  }
  bool Asked() const { return Any || Step; }
};

}  // namespace

bool InsertFragmentAt(TMVEditMVData& Data, const TCustomMVData& Fragment, TMVItemPos At, TMVItemPos& End,
                      TMVInsertedBlock* Block) {
  const int32_t Count = Fragment.GetItemCount();
  if (Count == 0)
    return false;
  TReformatAnswers Full;
  // A list marker first goes in only where an empty text item gives way to it; elsewhere it is
  // left out and the rest of its paragraph joins the paragraph at At.
  const bool AtEmptyText =
      Data.GetItemCount() == 0 || (IsText(Data, At.ItemNo) && Data.GetItemLength(At.ItemNo) == 0);
  const int32_t Skip = Count > 1 && Fragment.GetItem(0)->StyleNo == mvsListMarker && !AtEmptyText ? 1 : 0;
  // Where the fragment goes: Insert is the index of its first item; AtParaStart tells whether
  // it takes over the start of a paragraph; HasFollower whether the item at Insert + Count
  // afterwards is what followed At (and so joins the fragment's last paragraph).
  int32_t Insert = 0;
  bool AtParaStart = true;
  bool HasFollower = false;
  int32_t TargetParaNo = Fragment.GetItem(0)->ParaNo;
  uint8_t ParaStartOptions = 0;  // a page break before the paragraph taken over stays with it
  if (Data.GetItemCount() > 0) {
    const int32_t ItemNo = At.ItemNo;
    TargetParaNo = ParaNoAt(Data, ItemNo);
    if (IsText(Data, ItemNo) && Data.GetItemLength(ItemNo) == 0) {
      // An empty text item (an empty paragraph, a fresh document) gives way.
      AtParaStart = Data.StartsParagraphAt(ItemNo) || ItemNo == 0;
      ParaStartOptions = Data.GetItem(ItemNo)->ItemOptions & (mvioPageBreakBefore | mvioBR);
      const bool NextJoins = ItemNo + 1 < Data.GetItemCount() && !Data.StartsParagraphAt(ItemNo + 1);
      Data.UndoableDeleteItem(ItemNo, Full.Next());
      Insert = ItemNo;
      HasFollower = NextJoins;
      // A marker that comes in right after the paragraph's marker takes its place.
      if (Fragment.GetItem(0)->StyleNo == mvsListMarker && Insert > 0 &&
          Data.GetItem(Insert - 1)->StyleNo == mvsListMarker) {
        --Insert;
        AtParaStart = Data.StartsParagraphAt(Insert) || Insert == 0;
        ParaStartOptions = Data.GetItem(Insert)->ItemOptions & (mvioPageBreakBefore | mvioBR);
        Data.UndoableDeleteItem(Insert, Full.Next());
      }
    } else if (At.Offs <= StartOffs(Data, ItemNo)) {
      Insert = ItemNo;
      AtParaStart = Data.StartsParagraphAt(ItemNo) || ItemNo == 0;
      ParaStartOptions = Data.GetItem(ItemNo)->ItemOptions & mvioPageBreakBefore;
      HasFollower = true;
    } else if (At.Offs >= Data.GetItemEndOffset(ItemNo)) {
      // After a table or a line the fragment starts a paragraph.
      Insert = ItemNo + 1;
      AtParaStart = Data.GetItem(ItemNo)->GetBoolProperty(mviqFullLine);
      HasFollower = Insert < Data.GetItemCount() && !Data.StartsParagraphAt(Insert);
    } else {
      // Inside a text item: its tail becomes an item of its own that continues the line.
      TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
      const int32_t Length = Data.GetItemLength(ItemNo);
      std::string Tail;
      ItemTextCopy(Data.GetItemTextRaw(ItemNo), At.Offs, Length - At.Offs + 1, Item->ItemOptions, Tail);
      std::unique_ptr<TCustomMVItemInfo> TailItem = CloneItemInfo(*Item, &Data, false);
      TailItem->ItemOptions = uint8_t((TailItem->ItemOptions & mvioUnicode) | mvioSameAsPrev);
      TailItem->Checkpoint = nullptr;
      Data.UndoableDeleteSubstring(ItemNo, At.Offs, Length - At.Offs + 1);
      Data.UndoableInsertItem(ItemNo + 1, std::move(Tail), Full.Next(), false, std::move(TailItem));
      Insert = ItemNo + 1;
      AtParaStart = false;
      HasFollower = true;
    }
  }

  // A list marker keeps an item of its line when a table or a line goes in right after it.
  if (Insert > 0 && Data.GetItem(Insert - 1)->StyleNo == mvsListMarker &&
      Fragment.GetItem(Skip)->GetBoolProperty(mviqFullLine)) {
    auto Empty = std::make_unique<TMVTextItemInfo>(&Data);
    Empty->StyleNo = Data.CurrentTextStyle;
    Empty->ParaNo = ParaNoAt(Data, Insert - 1);
    Empty->ItemOptions = mvioSameAsPrev;
    Data.UndoableInsertItem(Insert, std::string(), Full.Next(), false, std::move(Empty));
    ++Insert;
  }

  // The fragment's first paragraph joins the paragraph at the insertion point.
  int32_t LastParaNo = TargetParaNo;
  std::vector<int32_t> Controls;  // the control items inserted
  bool InFirstPara = true;
  for (int32_t I = Skip; I < Count; ++I) {
    const TCustomMVItemInfo& Source = *Fragment.GetItem(I);
    std::unique_ptr<TCustomMVItemInfo> Item = CloneItemInfo(Source, &Data, true);
    // A table or a line first starts a paragraph of its own, as it would at the caret.
    const bool OwnLine = I == Skip && Source.GetBoolProperty(mviqFullLine);
    if ((I > Skip && Source.StartsParagraph()) || OwnLine)
      InFirstPara = false;
    if (I == Skip) {
      Item->ItemOptions &= uint8_t(~(mvioSameAsPrev | mvioBR | mvioPageBreakBefore));
      if (AtParaStart)
        Item->ItemOptions |= ParaStartOptions;
      else if (!OwnLine)
        Item->ItemOptions |= mvioSameAsPrev;
    }
    if (InFirstPara)
      Item->ParaNo = TargetParaNo;
    LastParaNo = Item->ParaNo;
    // A control item's copy has a copy of its control, made as a file gives it back.
    auto* Control = dynamic_cast<TMVControlItemInfo*>(Item.get());
    if (Control != nullptr) {
      const IMVControl* Original = static_cast<const TMVControlItemInfo&>(Source).Control.get();
      Control->Control = Original != nullptr ? MVFCopyControl(*Original) : nullptr;
    }
    const bool HasControl = Control != nullptr && Control->Control != nullptr;
    Data.UndoableInsertItem(Insert + I - Skip, Fragment.GetItemTextRaw(I), Full.Next(), false, std::move(Item));
    if (HasControl)
      Controls.push_back(Insert + I - Skip);
  }
  // The document's owner binds the controls that came in, as those of a file it loads.
  for (const int32_t ItemNo : Controls)
    if (ItemNo < Data.GetItemCount())
      Data.DoControlAction(mvcaAfterMVFLoad, Data.GetItem(ItemNo), ItemNo);
  // What followed At goes on in the fragment's last paragraph, unless that ends with a table or
  // a line: then it starts a paragraph.
  const int32_t Next = Insert + Count - Skip;
  const bool AfterOwnLine = Data.GetItem(Next - 1)->GetBoolProperty(mviqFullLine);
  if (HasFollower && Next < Data.GetItemCount() && Data.GetItem(Next)->GetSameLineFlag() == AfterOwnLine)
    Data.UndoableSetSameAsPrev(Next, !AfterOwnLine, Full.Next(), AfterOwnLine ? -1 : LastParaNo);
  End.ItemNo = Next - 1;
  End.Offs = Data.GetItemEndOffset(End.ItemNo);
  if (Block != nullptr)
    *Block = TMVInsertedBlock{Insert, Next - 1, Full.Asked()};
  return true;
}

void SettleJoinedParagraph(TMVEditMVData& Data, int32_t ItemNo, bool& FullReformat) {
  TReformatAnswers Full;
  const int32_t ParaFirst = Data.GetFirstParaItem(ItemNo), ParaLast = Data.GetParaLastItem(ParaFirst);
  const int32_t ParaNo = Data.GetItemParaNo(ParaFirst);
  for (int32_t I = ParaFirst + 1; I <= ParaLast; ++I)
    if (Data.GetItemParaNo(I) != ParaNo) {
      Data.UndoableSetParaStyle(ParaFirst, ParaLast, Full.Next(), ParaNo);
      break;
    }
  for (const int32_t Before : {ItemNo - 1, ItemNo}) {
    const int32_t After = Before + 1;
    if (Before < 0 || After >= Data.GetItemCount() || !Data.GetItem(Before)->GetBoolProperty(mviqFullLine) ||
        Data.StartsParagraphAt(After))
      continue;
    Data.UndoableSetSameAsPrev(After, false, Full.Next(), -1);
    Data.UndoableSetLineBreak(After, false, Full.Next());
  }
  FullReformat = FullReformat || Full.Asked();
}

void CopyMarkerIntoNewParagraphs(TMVEditMVData& Data, int32_t First, int32_t& Last, bool& FullReformat) {
  if (Data.GetItem(Data.GetFirstParaItem(First))->StyleNo != mvsListMarker)
    return;
  TReformatAnswers Full;
  for (int32_t I = Last; I > First; --I) {
    if (!Data.StartsParagraphAt(I))
      continue;
    const bool PageBreak = Data.GetItem(I)->GetPageBreakFlag();
    if (!Data.InsertParaMarkerCopy(First, I, true, Full.Next()))
      return;
    Data.UndoableSetSameAsPrev(I + 1, true, Full.Next(), -1);
    if (PageBreak)
      Data.UndoableSetPageBreak(I, true);
    ++Last;
  }
  FullReformat = FullReformat || Full.Asked();
}

namespace {
// An end of a range on a list marker stands at the start of the item after it: a marker goes
// only with the paragraph break before it.
void StepOffMarker(const TCustomMVData& Data, TMVItemPos& Pos) {
  if (Data.GetItem(Pos.ItemNo)->StyleNo == mvsListMarker && Pos.ItemNo + 1 < Data.GetItemCount())
    Pos = TMVItemPos{Pos.ItemNo + 1, StartOffs(Data, Pos.ItemNo + 1)};
}
}  // namespace

TMVItemPos DeleteRange(TMVEditMVData& Data, TMVItemPos From, TMVItemPos To, bool* FullReformat) {
  TReformatAnswers Full;
  bool Settled = false;
  StepOffMarker(Data, From);
  StepOffMarker(Data, To);
  const int32_t First = From.ItemNo, Last = To.ItemNo;
  if (First == Last && IsText(Data, First)) {
    const int32_t Length = Data.GetItemLength(First);
    const bool Whole = From.Offs <= 1 && To.Offs > Length && Length > 0;
    if (!Whole) {
      if (To.Offs > From.Offs)
        Data.UndoableDeleteSubstring(First, From.Offs, To.Offs - From.Offs);
      return From;
    }
  }
  if (First == Last && !IsText(Data, First) && !(From.Offs <= 0 && To.Offs >= 1))
    return From;

  // What stays of the first and the last item.
  const bool KeepHead = IsText(Data, First) ? From.Offs > 1 : From.Offs >= 1;
  const bool KeepTail = First != Last && (IsText(Data, Last) ? To.Offs <= Data.GetItemLength(Last) : To.Offs <= 0);
  const bool HeadStartsPara = Data.StartsParagraphAt(First) || First == 0;
  const bool HeadAfterMarker = !HeadStartsPara && Data.GetItem(First - 1)->StyleNo == mvsListMarker;
  const int32_t HeadParaNo = ParaNoAt(Data, First);
  const uint8_t HeadOptions = Data.GetItem(First)->ItemOptions & mvioPageBreakBefore;
  const int32_t HeadTextStyle = IsText(Data, First) ? Data.GetItem(First)->StyleNo : Data.CurrentTextStyle;

  // From the last index to the first, so that lower indices stay valid.
  if (First != Last) {
    if (!KeepTail)
      Data.UndoableDeleteItem(Last, Full.Next());
    else if (IsText(Data, Last) && To.Offs > 1)
      Data.UndoableDeleteSubstring(Last, 1, To.Offs - 1);
    if (Last - 1 >= First + 1)
      Data.UndoableDeleteItems(First + 1, Last - 1, Full.Next());
  }
  if (!KeepHead)
    Data.UndoableDeleteItem(First, Full.Next());
  else if (IsText(Data, First) && From.Offs <= Data.GetItemLength(First))
    Data.UndoableDeleteSubstring(First, From.Offs, Data.GetItemLength(First) - From.Offs + 1);

  // A whole paragraph's content went (all but its list marker) and nothing that stays can go on
  // in its line (the range's last paragraph went too, or a table or a line follows): the
  // paragraph stays, empty.
  const int32_t Next = KeepHead ? First + 1 : First;
  const bool NothingJoins = Next >= Data.GetItemCount() ||
                            (Data.StartsParagraphAt(Next) && (!KeepTail || Data.GetItem(Next)->GetBoolProperty(mviqFullLine)));
  if (!KeepHead && (HeadStartsPara || HeadAfterMarker) && NothingJoins) {
    auto Empty = std::make_unique<TMVTextItemInfo>(&Data);
    Empty->StyleNo = HeadTextStyle;
    Empty->ParaNo = HeadParaNo;
    Empty->ItemOptions = HeadAfterMarker ? uint8_t(mvioSameAsPrev) : HeadOptions;
    Data.UndoableInsertItem(First, std::string(), Full.Next(), false, std::move(Empty));
    if (FullReformat)
      *FullReformat = *FullReformat || Full.Asked();
    return TMVItemPos{First, 1};
  }
  // The item after the range: the kept tail joins the paragraph of the head; when the head went
  // with the paragraph start, the next item takes that start over.
  if (Next < Data.GetItemCount()) {
    const bool Continues = !Data.StartsParagraphAt(Next);
    bool WantStart = Continues || KeepTail ? (!KeepHead && HeadStartsPara) : true;
    if (Next == 0)
      WantStart = true;
    if (WantStart && (Continues || Data.GetItem(Next)->GetNewLineFlag())) {
      Data.UndoableSetSameAsPrev(Next, false, Full.Next(), HeadParaNo);
      if (HeadOptions != 0 && !Data.GetItem(Next)->GetPageBreakFlag())
        Data.UndoableSetPageBreak(Next, true);
    } else if (!WantStart && (!Continues || Data.GetItem(Next)->GetNewLineFlag())) {
      // What follows joins the line the range started in.
      Data.UndoableSetSameAsPrev(Next, true, Full.Next(), HeadParaNo);
    }
  }
  TMVItemPos Caret;
  if (KeepHead)
    Caret = TMVItemPos{First, From.Offs};
  else if (Next < Data.GetItemCount())
    Caret = TMVItemPos{Next, StartOffs(Data, Next)};
  else
    Caret = TMVItemPos{Next - 1, Data.GetItemEndOffset(Next - 1)};
  SettleJoinedParagraph(Data, Caret.ItemNo, Settled);
  if (FullReformat)
    *FullReformat = *FullReformat || Full.Asked() || Settled;
  return Caret;
}

bool GetOrderedSelection(TMVEditMVData& Data, TMVItemPos& From, TMVItemPos& To) {
  int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
  Data.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  if (StartNo < 0 || EndNo < 0 || StartNo >= Data.GetItemCount() || EndNo >= Data.GetItemCount())
    return false;
  if (StartNo == EndNo && StartOffs == EndOffs)
    return false;
  // A selection from the end of one item to the start of the next is empty too.
  if (EndNo == StartNo + 1 && StartOffs >= Data.GetItemEndOffset(StartNo) && EndOffs <= ::mvx::StartOffs(Data, EndNo) &&
      !Data.StartsParagraphAt(EndNo))
    return false;
  From = TMVItemPos{StartNo, StartOffs};
  To = TMVItemPos{EndNo, EndOffs};
  return true;
}

void PlaceCaret(TMVEditMVData& Data, TMVItemPos Pos) { SelectRange(Data, Pos, Pos); }

void SelectRange(TMVEditMVData& Data, TMVItemPos From, TMVItemPos To) {
  if (Data.DrawItems.Empty() || To.ItemNo < 0 || To.ItemNo >= Data.GetItemCount())
    return;
  Data.DoSetSelectionItemBounds(From.ItemNo, From.Offs, To.ItemNo, To.Offs);
  Data.ShowCaretAtSelectionEnd();
  Data.Invalidate();
}

namespace {
// The caret position, or the start of the selection; -1 as the item without a caret.
TMVItemPos CaretOrSelectionStart(TMVEditMVData& Data) {
  TMVItemPos From, To;
  if (GetOrderedSelection(Data, From, To))
    return From;
  return TMVItemPos{Data.GetCaretItemNo(), Data.GetCaretOffset()};
}

void FormatAndReport(TMVEditMVData& Data) {
  if (Data.GetFormatCanvas() != nullptr)
    Data.Format(false);
  Data.Change(true);
}
}  // namespace

bool InsertFragmentAtCaret(TMVEditMVData& Data, TCustomMVData& Fragment, bool PlainText) {
  if (Fragment.GetItemCount() == 0)
    return false;
  const TMVItemPos At = CaretOrSelectionStart(Data);
  if (Data.GetItemCount() > 0 && (At.ItemNo < 0 || !Data.CanInsertAt(At.ItemNo, At.Offs)))
    return false;
  TMVItemPos From, To;
  if (!GetOrderedSelection(Data, From, To) && !Data.DrawItems.Empty()) {
    // At the caret only the paragraphs around the block are laid out again.
    using TSource = TMVEditMVData::TMVInsertSource;
    bool Inserted = false;
    InUndoGroup(Data, mvutInsert, [&] {
      Inserted = Data.InsertFragmentAtCaretPos(Fragment, PlainText ? TSource::Text : TSource::MVF, false, false);
    });
    Data.Change(true);
    return Inserted;
  }
  TMVItemPos End;
  InUndoGroup(Data, mvutInsert, [&] {
    TMVItemPos Where = At;
    TMVItemPos From, To;
    if (GetOrderedSelection(Data, From, To))
      Where = DeleteRange(Data, From, To);
    Data.Deselect(nullptr, false);
    TMVInsertedBlock Block;
    InsertFragmentAt(Data, Fragment, Where, End, &Block);
    if (PlainText)
      CopyMarkerIntoNewParagraphs(Data, Block.First, Block.Last, Block.FullReformat);
    int32_t StartOffs = ::mvx::StartOffs(Data, Block.First);
    End = TMVItemPos{Block.Last, Data.GetItemEndOffset(Block.Last)};
    Data.MergeItemsAroundRange(Block.First, End.ItemNo, StartOffs, End.Offs, Block.FullReformat);
  });
  FormatAndReport(Data);
  PlaceCaret(Data, End);
  return true;
}

bool DeleteSelectionWithUndo(TMVEditMVData& Data) {
  TMVItemPos From, To;
  if (!GetOrderedSelection(Data, From, To))
    return false;
  TMVItemPos Caret;
  InUndoGroup(Data, mvutDelete, [&] {
    Caret = DeleteRange(Data, From, To);
    Data.Deselect(nullptr, false);
  });
  FormatAndReport(Data);
  PlaceCaret(Data, Caret);
  return true;
}

}  // namespace mvx
