/*
 * Walks the words of a document item by item and hands each to ProcessWord, which can stop the
 * walk, ask for a replacement or report that it moved the caret. Run picks the starting place,
 * ScanFrom handles the first item from there, ScanItems goes on through the rest and into
 * sub-documents, and HandleWord carries out what the handler asked for. A false result travels up
 * through all of them and ends the walk. The counter is a handler that only adds one for each
 * word.
 */
#include "engine/edit/WordCount.h"

#include <algorithm>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "platform/CodePage.h"

namespace {

// Null when the style sheet is of another class or the number is out of range; IsItemToScan then
// lets the item be scanned.
const TFontInfo* TextStyleOf(const TCustomMVData& Data, int32_t ItemNo) {
  const auto* Sheet = dynamic_cast<const TMVStyle*>(Data.GetMVStyle());
  const int32_t StyleNo = Data.GetActualStyleOfItem(*Data.GetItem(ItemNo));
  if (Sheet == nullptr || StyleNo < 0 || StyleNo >= Sheet->TextStyles().Count())
    return nullptr;
  return Sheet->TextStyles().Items(StyleNo);
}

bool IsText(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItem(ItemNo)->StyleNo >= 0; }

// Characters Start .. End - 1 of text item ItemNo become Word, as one undo step of the editor.
void ReplaceWord(TMVEditMVData& Data, int32_t ItemNo, int32_t Start, int32_t End, const std::string& Word) {
  // Word is single-byte; for a Unicode item it is converted with the code page of the item's style
  // before it goes in.
  std::string Bytes = Word;
  if (Data.GetItem(ItemNo)->IsUnicode())
    Bytes = mvx::WideToItemBytes(
        mvx::AnsiToWide(Data.GetStyleCodePage(Data.GetActualStyleOfItem(*Data.GetItem(ItemNo))), Word));
  Data.BeginUndoGroup(mvutInsert, true);
  Data.SetUndoGroupMode(true);
  try {
    Data.UndoableDeleteSubstring(ItemNo, Start, End - Start);
    Data.UndoableInsertSubstring(ItemNo, Start, Bytes);
  } catch (...) {
    Data.SetUndoGroupMode(false);
    throw;
  }
  Data.SetUndoGroupMode(false);
  if (Data.GetFormatCanvas() != nullptr)
    Data.Format(false);
  Data.Change(true);
}

}  // namespace

bool TMVWordEnumerator::IsItemToScan(const TCustomMVData& Data, int32_t ItemNo) const {
  const TFontInfo* Style = TextStyleOf(Data, ItemNo);
  return Style == nullptr || Style->Charset() != 2;
}

void TMVWordEnumerator::Run(TMVEditMVData& Editor, const std::string& Delimiters, bool FromStart) {
  // Clears the running flag on every way out of Run, early returns and exceptions included.
  struct TRunning {
    explicit TRunning(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TRunning() { FFlag = false; }
    bool& FFlag;
  } Running(FRunning);
  FDelimiters = Delimiters;
  FEditor = &Editor;
  if (Editor.GetItemCount() == 0)
    return;
  int32_t ItemNo = 0, Offset = 0;
  if (!FromStart) {
    // Three places are tried and the later one wins: the caret, then the start of the selection,
    // then the item whose cell is being edited.
    ItemNo = Editor.GetCaretItemNo();
    Offset = Editor.GetCaretOffset();
    int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
    Editor.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
    if (StartNo >= 0 && StartNo < Editor.GetItemCount()) {
      ItemNo = StartNo;
      Offset = StartOffs;
    }
    // An item whose cell is being edited: its cells are walked from their start (the cell
    // editor's own caret is not looked into).
    if (Editor.InteractionOrNone().ChosenItem != nullptr) {
      ItemNo = Editor.GetItemNo(Editor.InteractionOrNone().ChosenItem);
      Offset = 0;
    }
    // At the very end of the document the walk starts again from its beginning.
    const int32_t Last = Editor.GetItemCount() - 1;
    // A negative item number, meaning no caret was found, also falls back to the beginning.
    if (ItemNo < 0 || (ItemNo == Last && Offset >= Editor.GetItemEndOffset(Last))) {
      ItemNo = 0;
      Offset = 0;
    }
  }
  ScanFrom(Editor, ItemNo, Offset);
}

bool TMVWordEnumerator::ScanFrom(TCustomMVData& Data, int32_t ItemNo, int32_t Offset) {
  if (ItemNo >= Data.GetItemCount())
    return true;
  // An empty text item is at its end from the start, so it is excepted here and not stepped over.
  if (Offset >= Data.GetItemEndOffset(ItemNo) && !(IsText(Data, ItemNo) && Data.GetItemLength(ItemNo) == 0)) {
    ++ItemNo;  // the end of an item: the start of the next
    Offset = 0;
    if (ItemNo >= Data.GetItemCount())
      return true;
  }
  if (!IsText(Data, ItemNo))
    return ScanItems(Data, ItemNo);
  // Back to the start of the word that holds the position.
  const std::string Text = Data.GetItemTextA(ItemNo);
  // Offsets count from 1 and Text from 0, so the character before Start is Text[Start - 2]. In
  // "one two" with Offset 6, Text[4] is 't' and Start moves to 5; Text[3] is a space, so the walk
  // begins at "two".
  int32_t Start = std::max(Offset, 1);
  while (Start > 1 && Start - 2 < int32_t(Text.size()) && !IsDelimiter(Text[size_t(Start - 2)]))
    --Start;
  if (!ScanTextItem(Data, ItemNo, Start))
    return false;
  // ScanTextItem takes ItemNo by reference, so this goes on behind the item where the handler left
  // the caret, not necessarily the one it started in.
  return ScanItems(Data, ItemNo + 1);
}

bool TMVWordEnumerator::ScanItems(TCustomMVData& Data, int32_t FirstItem) {
  for (int32_t I = FirstItem; I < Data.GetItemCount(); ++I) {
    if (Data.GetItem(I)->GetBoolProperty(mviqHasSubDocuments)) {
      for (TCustomMVData* Sub : Data.SubDocumentsOf(I))
        if (Sub != nullptr && !ScanItems(*Sub, 0))
          return false;
      continue;
    }
    if (IsText(Data, I) && !ScanTextItem(Data, I, 1))
      return false;
  }
  return true;
}

bool TMVWordEnumerator::ScanTextItem(TCustomMVData& Data, int32_t& ItemNo, int32_t Offset) {
  if (!IsItemToScan(Data, ItemNo))
    return true;
  std::string Text = Data.GetItemTextA(ItemNo);
  size_t Pos = size_t(std::max(Offset, 1) - 1);
  while (Pos < Text.size()) {
    if (IsDelimiter(Text[Pos])) {
      ++Pos;
      continue;
    }
    size_t End = Pos;
    while (End < Text.size() && !IsDelimiter(Text[End]))
      ++End;
    // Start is passed by reference, and HandleWord may move it along with ItemNo and Text; the
    // loop then goes on in whatever item these describe.
    int32_t Start = int32_t(Pos) + 1;
    if (!HandleWord(Data, ItemNo, Start, int32_t(End) + 1, Text))
      return false;
    // On after the word as it stands now (a replacement may be longer or shorter).
    Pos = size_t(std::max(Start - 1 + int32_t(Word.size()), 0));
  }
  return true;
}

bool TMVWordEnumerator::HandleWord(TCustomMVData& Data, int32_t& ItemNo, int32_t& Start, int32_t End,
                                   std::string& Text) {
  CurrentData = &Data;
  CurrentItem = ItemNo;
  WordStart = Start;
  WordEnd = End;
  Word = Text.substr(size_t(Start - 1), size_t(End - Start));
  // Both requests are cleared for each word, so one made for an earlier word cannot act again.
  Replace = false;
  CaretMoved = false;
  TextStyle = TextStyleOf(Data, ItemNo);
  if (!ProcessWord())
    return false;
  if (!Replace && !CaretMoved)
    return true;
  if (Replace)
    if (auto* Edit = dynamic_cast<TMVEditMVData*>(&Data))
      ReplaceWord(*Edit, ItemNo, Start, End, Word);
  // Only the caret of the root editor is followed; in a nested document the walk keeps its place.
  if (CaretMoved && FEditor != nullptr && &Data == FEditor) {
    const int32_t CaretItem = FEditor->GetCaretItemNo();
    if (CaretItem >= 0) {
      ItemNo = CaretItem;
      // Set back by the word's length because ScanTextItem adds it again: caret offset 9 and a
      // word of 3 give Start 6 and Pos 8, the character just after the caret.
      Start = std::max(FEditor->GetCaretOffset() - int32_t(Word.size()), 1);
    }
  }
  // If the item is gone or is no longer text, the empty string ends the loop in ScanTextItem.
  Text = ItemNo < Data.GetItemCount() && IsText(Data, ItemNo) ? Data.GetItemTextA(ItemNo) : std::string();
  return true;
}

int32_t TWordCounter::CountWords(TMVEditMVData& Editor, const std::string& Delimiters) {
  // Starting from zero lets one counter be used for several counts.
  Count = 0;
  Run(Editor, Delimiters, true);
  return Count;
}
