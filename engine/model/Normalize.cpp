#include "engine/model/Normalize.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/TextItem.h"

void InsertEmptyTextItem(TCustomMVData& Document, int32_t Index) {
  std::unique_ptr<TCustomMVItemInfo> Item = std::make_unique<TMVTextItemInfo>(&Document);
  Item->StyleNo = 0;
  Item->ParaNo = 0;
  Item->ItemOptions = mvioSameAsPrev;
  const IMVStyleSheet* Style = Document.GetMVStyle();
  if (Style != nullptr && Style->StyleCount(mvskText) > 0 && Style->IsUnicodeStyle(0))
    Item->ItemOptions = uint8_t(Item->ItemOptions | mvioUnicode);
  std::string Text;
  int32_t NewListNo = -1;
  bool EditorFlag = false;
  Document.InsertItemObject(Index, Text, NewListNo, EditorFlag, false, Item);
}

namespace {

bool IsMarker(const TCustomMVItemInfo& Item) { return Item.StyleNo == mvsListMarker; }

// Steps 6 and 7: an empty text item goes; the item after it takes over its line start or its
// checkpoint. True when item I was removed.
bool RemoveEmptyTextItem(TCustomMVData& Document, int32_t I) {
  TCustomMVItemInfo* Item = Document.GetItem(I);
  if (Item->StyleNo < 0 || !Document.GetItemTextRaw(I).empty())
    return false;
  TCustomMVItemInfo* Next = I + 1 < Document.GetItemCount() ? Document.GetItem(I + 1) : nullptr;
  const bool NextContinues = Next != nullptr && Next->GetSameLineFlag();
  if (!Item->GetSameLineFlag()) {
    // 6. Starts a line: only removed when the next item continues that line.
    if (!NextContinues)
      return false;
    const uint8_t Inherited = uint8_t(Item->ItemOptions & (mvioPageBreakBefore | mvioBR));
    Next->ItemOptions = uint8_t((Next->ItemOptions & ~(mvioSameAsPrev | mvioPageBreakBefore | mvioBR)) | Inherited);
  } else {
    // 7. Continues a line: stays when it is the content of a list marker's line.
    if (I == 0 || IsMarker(*Document.GetItem(I - 1)))
      return false;
    if (!NextContinues)
      Next = nullptr;  // the checkpoint goes with the removed item
  }
  if (Item->Checkpoint != nullptr && Next != nullptr && Next->Checkpoint == nullptr) {
    Next->Checkpoint = Item->Checkpoint;
    Next->Checkpoint->ItemInfo = Next;
    Item->Checkpoint = nullptr;
  }
  Document.DeleteItems(I, 1);
  return true;
}

// Step 8, with the checks of CanMergeItems: hints, protection and encodings must agree too.
bool JoinWithPrevious(TCustomMVData& Document, int32_t I) {
  if (I == 0)
    return false;
  TCustomMVItemInfo* Item = Document.GetItem(I);
  TCustomMVItemInfo* Prev = Document.GetItem(I - 1);
  if (Item->StyleNo < 0 || Prev->StyleNo < 0 || !Item->GetSameLineFlag() || Item->Checkpoint != nullptr)
    return false;
  if (Item->StyleNo != Document.GetActualStyleOfItem(*Prev) && Item->StyleNo != Prev->StyleNo)
    return false;
  if (!TagsEqual(Item->Tag, Prev->Tag) || !Document.CanMergeItems(I - 1, Prev, Item, false))
    return false;
  Document.MergeItems(I - 1);
  // The joined text is reported; what the handler leaves is the item's text.
  std::string Joined = Document.GetItemTextRaw(I - 1);
  Document.DoItemAction(mviaTextModifying, Prev, Joined);
  Document.SetItemTextRaw(I - 1, Joined);
  return true;
}

}  // namespace

void NormalizeDocumentData(TCustomMVData& Document) {
  bool PrevFullLine = true;
  bool PrevMarker = false;
  int32_t ParaNo = 0;
  int32_t I = 0;
  while (I < Document.GetItemCount()) {
    TCustomMVItemInfo* Item = Document.GetItem(I);
    // 1.
    if (PrevFullLine || Item->GetBoolProperty(mviqFullLine) || IsMarker(*Item))
      Item->ItemOptions = uint8_t(Item->ItemOptions & ~(mvioSameAsPrev | mvioBR));
    // 2.
    if (!Item->StartsParagraph())
      Item->ParaNo = ParaNo;
    else
      ParaNo = Item->ParaNo;
    // 3.
    for (TCustomMVData* Sub : Document.SubDocumentsOf(I))
      NormalizeDocumentData(*Sub);
    // 4.
    if (PrevMarker) {
      if (IsMarker(*Item)) {
        InsertEmptyTextItem(Document, I);
        Item = Document.GetItem(I);
        Item->ParaNo = ParaNo;  // it belongs to the first marker's paragraph
      } else {
        Item->SetSameLineFlag(true);
      }
    }
    // 5.
    const bool SavedFullLine = PrevFullLine;
    const bool SavedMarker = PrevMarker;
    PrevFullLine = Item->GetBoolProperty(mviqFullLine);
    PrevMarker = IsMarker(*Item);
    if (Item->StyleNo < 0) {
      ++I;
      continue;
    }
    // 6-9. After a removal the walk looks at index I again, as the removed item's successor.
    if (RemoveEmptyTextItem(Document, I) || JoinWithPrevious(Document, I)) {
      PrevFullLine = SavedFullLine;
      PrevMarker = SavedMarker;
      continue;
    }
    ++I;
  }
  if (Document.GetItemCount() > 0 && IsMarker(*Document.GetItem(Document.GetItemCount() - 1)))
    InsertEmptyTextItem(Document, Document.GetItemCount());
}
