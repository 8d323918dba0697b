#include "engine/edit/LinearPositions.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/CustomMVData.h"

namespace {

int32_t GLinearParaBreakLength = 1;

int32_t BreakLength() { return GLinearParaBreakLength; }
std::string BreakText() { return BreakLength() == 1 ? std::string("\r") : std::string("\r\n"); }

bool HasSubDocuments(const TCustomMVData& Document, int32_t ItemNo) {
  return Document.GetItem(ItemNo)->GetBoolProperty(mviqHasSubDocuments);
}

// Whether item ItemNo is preceded by a break (the first item of a document always is).
bool StartsLine(const TCustomMVData& Document, int32_t ItemNo) {
  return ItemNo == 0 || Document.StartsNewLineAt(ItemNo);
}

int32_t OwnBreak(const TCustomMVData& Document, int32_t ItemNo) {
  return StartsLine(Document, ItemNo) ? BreakLength() : 0;
}

// The count of an item with its own break.
int32_t LinearLengthWithBreak(const TCustomMVData& Document, int32_t ItemNo) {
  return OwnBreak(Document, ItemNo) + MVLinearItemLength(Document, ItemNo);
}

// The innermost document of Viewer that holds a selection (a cell being edited).
TCustomMVFormattedData& SelectionDocument(TCustomMVFormattedData& Viewer) {
  TCustomMVFormattedData* Data = &Viewer;
  while (TCustomMVFormattedData* Sub = Data->GetSelectionSubData()) {
    if (Sub == Data)
      break;
    Data = Sub;
  }
  return *Data;
}

// The public position of (ItemNo, Offset) in Target, counted from the start of Root.
bool ToPublicPosition(const TCustomMVData& Root, const TCustomMVData& Target, int32_t ItemNo, int32_t Offset,
                      int32_t& Pos) {
  Pos = 0;
  if (!MVItemPosToLinear(Root, Target, Pos, Offset, ItemNo))
    return false;
  Pos -= BreakLength();
  return true;
}

// The text of the linear range Start, Length (Length below 1: to the end): the walk hands the
// pieces of the document in order, each with the positions it covers, and the part inside the
// range is kept.
class TLinearTextCollector {
public:
  TLinearTextCollector(int32_t Start, int32_t Length)
      : FStart(Start), FEnd(Length < 1 ? INT64_MAX : int64_t(Start) + Length) {}

  void Walk(const TCustomMVData& Document) {
    for (int32_t I = 0; I < Document.GetItemCount() && FPos < FEnd; ++I) {
      if (I > 0 && StartsLine(Document, I))
        Piece(BreakText());
      if (HasSubDocuments(Document, I)) {
        for (TCustomMVData* Sub : Document.SubDocumentsOf(I)) {
          Piece(BreakText());
          Walk(*Sub);
        }
        Piece(BreakText());
        continue;
      }
      const int32_t StyleNo = Document.GetItemStyleNo(I);
      if (StyleNo < 0)
        Piece(StyleNo == mvsTab ? "\t" : " ");
      else
        Piece(Document.GetItemTextA(I));
    }
  }

  std::string Text;

private:
  void Piece(const std::string& S) {
    const int64_t First = FPos;
    FPos += int64_t(S.size());
    if (FPos <= FStart || First >= FEnd)
      return;
    const int64_t From = std::max<int64_t>(FStart - First, 0);
    const int64_t To = std::min<int64_t>(FEnd - First, int64_t(S.size()));
    Text.append(S, size_t(From), size_t(To - From));
  }

  int64_t FPos = 0;
  int64_t FStart;
  int64_t FEnd;
};

}  // namespace

int32_t mvx::LinearParaBreakLength() { return GLinearParaBreakLength; }
void mvx::SetLinearParaBreakLength(int32_t Value) { GLinearParaBreakLength = Value == 1 ? 1 : 2; }

int32_t MVLinearItemLength(const TCustomMVData& Document, int32_t ItemNo) {
  if (HasSubDocuments(Document, ItemNo)) {
    // Each sub-document's own count starts with the break of its first item, which stands
    // for the break in front of the sub-document.
    int32_t Length = 0;
    for (const TCustomMVData* Sub : Document.SubDocumentsOf(ItemNo))
      Length += MVLinearDocLength(*Sub);
    return Length + BreakLength();
  }
  return Document.GetItemLength(ItemNo);
}

int32_t MVLinearDocLength(const TCustomMVData& Document) {
  int32_t Length = 0;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    Length += LinearLengthWithBreak(Document, I);
  return Length;
}

bool MVItemPosToLinear(const TCustomMVData& Document, const TCustomMVData& Target, int32_t& Pos, int32_t Offset,
                       int32_t ItemNo) {
  // 1. The target document: everything before the item, then the part of the item.
  if (&Document == &Target) {
    ItemNo = std::clamp(ItemNo, 0, std::max(Document.GetItemCount() - 1, 0));
    for (int32_t I = 0; I < ItemNo && I < Document.GetItemCount(); ++I)
      Pos += LinearLengthWithBreak(Document, I);
    if (Document.GetItemCount() == 0) {
      Pos += BreakLength();  // an empty document is its own start
      return true;
    }
    if (Document.GetItemStyleNo(ItemNo) >= 0)
      Pos += OwnBreak(Document, ItemNo) + Offset - 1;
    else if (Offset > 0)
      Pos += LinearLengthWithBreak(Document, ItemNo);
    else
      Pos += OwnBreak(Document, ItemNo);
    return true;
  }
  // 2. Elsewhere: the walk goes into sub-documents until one holds the target.
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    if (!HasSubDocuments(Document, I)) {
      Pos += LinearLengthWithBreak(Document, I);
      continue;
    }
    Pos += OwnBreak(Document, I);
    for (const TCustomMVData* Sub : Document.SubDocumentsOf(I))
      if (MVItemPosToLinear(*Sub, Target, Pos, Offset, ItemNo))
        return true;
    Pos += BreakLength();
  }
  return false;
}

bool MVLinearToItemPos(TCustomMVData& Document, int32_t& Pos, int32_t& Offset, int32_t& ItemNo,
                       TCustomMVData*& Found) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    // 1. An item with sub-documents: before it, in one of them, or after it.
    if (HasSubDocuments(Document, I)) {
      if (I > 0 && Document.StartsNewLineAt(I))
        Pos -= BreakLength();
      if (Pos == 0) {
        Offset = 0;
        ItemNo = I;
        Found = &Document;
        return true;
      }
      for (TCustomMVData* Sub : Document.SubDocumentsOf(I)) {
        Pos -= BreakLength();
        if (MVLinearToItemPos(*Sub, Pos, Offset, ItemNo, Found))
          return true;
      }
      Pos -= BreakLength();
      if (Pos == 0) {
        Offset = 1;
        ItemNo = I;
        Found = &Document;
        return true;
      }
      continue;
    }
    // 2. Another item holds the position when its count (with its break, except for the
    // document's first item) reaches it.
    const int32_t Break = I > 0 && Document.StartsNewLineAt(I) ? BreakLength() : 0;
    const int32_t Length = Break + MVLinearItemLength(Document, I);
    if (Length >= Pos) {
      Pos -= Break;
      const bool Text = Document.GetItemStyleNo(I) >= 0;
      const int32_t First = Text ? 1 : 0;
      Offset = std::clamp(Pos + First, First, Document.GetItemEndOffset(I));
      ItemNo = I;
      Found = &Document;
      return true;
    }
    Pos -= Length;
  }
  return false;
}

int32_t MVGetLinearTextLength(TCustomMVFormattedData& Viewer) {
  if (Viewer.GetItemCount() == 0)
    return 0;
  return MVLinearDocLength(Viewer) - BreakLength();
}

std::string MVGetLinearTextRange(TCustomMVFormattedData& Viewer, int32_t Start, int32_t Length) {
  if (Length == 0 || Start < 0)
    return {};
  TLinearTextCollector Collector(Start, Length);
  Collector.Walk(Viewer);
  return std::move(Collector.Text);
}

void MVGetLinearSelection(TCustomMVFormattedData& Viewer, int32_t& SelStart, int32_t& SelLength) {
  SelStart = 0;
  SelLength = 0;
  TCustomMVFormattedData& Data = SelectionDocument(Viewer);
  if (Data.SelStartDrawNo < 0 || Data.SelEndDrawNo < 0)
    return;
  int32_t StartItemNo = -1, StartOffs = 0, EndItemNo = -1, EndOffs = 0;
  Data.GetSelectionBounds(StartItemNo, EndItemNo, StartOffs, EndOffs, false);
  if (StartItemNo < 0 || EndItemNo < 0)
    return;
  int32_t Start = 0, End = 0;
  if (!ToPublicPosition(Viewer, Data, StartItemNo, StartOffs, Start) ||
      !ToPublicPosition(Viewer, Data, EndItemNo, EndOffs, End))
    return;
  SelStart = Start;
  SelLength = End - Start;
}

void MVSetLinearSelection(TCustomMVFormattedData& Viewer, int32_t SelStart, int32_t SelLength) {
  int32_t StartPos = SelStart, EndPos = SelStart + SelLength;
  int32_t StartOffs = 0, StartItemNo = -1, EndOffs = 0, EndItemNo = -1;
  TCustomMVData* StartData = nullptr;
  TCustomMVData* EndData = nullptr;
  if (StartPos < 0 || EndPos < 0 || !MVLinearToItemPos(Viewer, StartPos, StartOffs, StartItemNo, StartData) ||
      !MVLinearToItemPos(Viewer, EndPos, EndOffs, EndItemNo, EndData) || StartData != EndData)
    return;
  auto* Data = dynamic_cast<TCustomMVFormattedData*>(StartData);
  if (Data == nullptr)
    return;
  Data->SetSelectionItemBounds(StartItemNo, StartOffs, EndItemNo, EndOffs);
  Data->Invalidate();
}

int32_t MVGetLinearCaretPos(TMVEditMVData& Editor) {
  if (Editor.CaretDrawItem < 0)
    return 0;
  const int32_t ItemNo = Editor.GetCaretItemNo();
  const int32_t Offs = Editor.GetCaretOffset();
  if (ItemNo < 0)
    return 0;
  int32_t Pos = 0;
  return ToPublicPosition(Editor, Editor, ItemNo, Offs, Pos) ? Pos : 0;
}

void MVSetLinearCaretPos(TMVEditMVData& Editor, int32_t Pos) {
  int32_t Offset = 0, ItemNo = -1;
  TCustomMVData* Found = nullptr;
  if (Pos < 0 || !MVLinearToItemPos(Editor, Pos, Offset, ItemNo, Found))
    return;
  auto* Data = dynamic_cast<TMVEditMVData*>(Found);
  if (Data == nullptr)
    return;
  Data->SetSelectionItemBounds(ItemNo, Offset, ItemNo, Offset);
  // The caret stands where the empty selection is.
  int32_t DrawNo = -1, DrawOffs = 0;
  Data->ItemPosToDrawItemPos(ItemNo, Offset, DrawNo, DrawOffs);
  if (DrawNo >= 0) {
    Data->CaretDrawItem = DrawNo;
    Data->BuildCaretPositions(DrawOffs - 2);
    Data->UpdateCaret(true, false, false);
  }
  Data->Invalidate();
}
