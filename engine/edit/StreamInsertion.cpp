// Blocks of text, native and RTF content inserted at the caret. The content becomes a fragment
// on the editor's style sheet first (so a read that fails leaves the document alone, and the
// target's page setup is never touched), then copies of its items go in at the caret through
// the undoable primitives.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/Paste.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FormatServices.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace {

// Takes what lies between the stream's position and its end, so a stream that is already partly
// read gives only its remainder: size 10 at position 4 gives 6 bytes. A position at or past the
// end gives an empty string.
std::string RestOfStream(TStream& Stream) {
  const int64_t Left = Stream.Size() - Stream.Position();
  std::string Bytes(size_t(Left > 0 ? Left : 0), '\0');
  if (!Bytes.empty())
    Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  return Bytes;
}

// Writing leaves the position behind the last byte, so the stream is rewound for the loader to
// start at the first one.
void Fill(TMemoryStream& Stream, std::string_view Bytes) {
  if (!Bytes.empty())
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  Stream.SetPosition(0);
}

// OEM bytes go through UTF-16 into the system code page first, so both kinds of single-byte text
// share one loader. Bytes is taken by value because the conversion replaces it.
bool ReadText(TCustomMVData& Fragment, std::string Bytes, bool OEM, int32_t StyleNo, int32_t ParaNo) {
  if (OEM)
    Bytes = mvx::WideToAnsi(mvx::SystemCodePage(), mvx::AnsiToWide(mvx::OemCodePage(), Bytes));
  TMemoryStream Stream;
  Fill(Stream, Bytes);
  return mvx::LoadTextFromStream(Fragment, Stream, StyleNo, ParaNo, false);
}

bool ReadUnicodeText(TCustomMVData& Fragment, const std::string& Bytes, int32_t StyleNo, int32_t ParaNo) {
  RaiseIfOddByteLength(int64_t(Bytes.size()));
  // Empty text counts as read: the fragment keeps no items, and inserting it then succeeds without
  // changing the document.
  if (Bytes.empty())
    return true;
  TMemoryStream Stream;
  Fill(Stream, Bytes);
  return mvx::LoadUnicodeTextFromStream(Fragment, Stream, StyleNo, ParaNo, false);
}

bool ReadNative(TCustomMVData& Fragment, TStream& Stream) {
  // The call needs a variable for a colour; its value is dropped here, so the target document does
  // not take it over.
  TColor Color = clNone;
  return mvx::InsertMVFFromStreamAt(Fragment, Stream, 0, false, nullptr, nullptr, Color);
}

bool ReadRTF(TCustomMVData& Fragment, TStream& Stream, TMVRTFReaderProperties* Settings) {
  if (Settings == nullptr)
    return false;
  // The content goes in at item 0 of the empty fragment, and a result of 0 means success. Without
  // reader settings there is nothing to read with, which counts as a failed read.
  int32_t Index = 0;
  return Settings->InsertRTFStream(Stream, Fragment, Index) == 0;
}

// A document that takes no page breaks (a table cell) gets none from a form feed.
void DropPageBreaks(TCustomMVData& Fragment) {
  for (int32_t I = 0; I < Fragment.GetItemCount(); ++I)
    Fragment.SetPageBreakAt(I, false);
}

// Text items without a tag take a copy of Tag.
void GiveTag(TCustomMVData& Fragment, const TMVTag& Tag) {
  for (int32_t I = 0; I < Fragment.GetItemCount(); ++I) {
    TCustomMVItemInfo& Item = *Fragment.GetItem(I);
    // A style number of 0 or more marks a text item, and a tag equal to integer 0 counts as no
    // tag. Tags that came with the content are kept.
    if (Item.StyleNo >= 0 && TagsEqual(Item.Tag, int32_t(0)))
      Item.Tag = Tag;
  }
}

}  // namespace

// Builds the fragment without touching this document. Null means the read failed; a fragment
// without items means it succeeded but found nothing, which InsertFragmentAtCaretPos accepts as
// success. Only the text sources take the current text and paragraph styles.
std::unique_ptr<TMVStandaloneData> TMVEditMVData::ReadInsertion(TMVInsertSource Source, TStream& Stream) {
  std::unique_ptr<TMVStandaloneData> Fragment = mvx::MakeFragment(*this);
  bool Read = false;
  switch (Source) {
    case TMVInsertSource::Text:
    case TMVInsertSource::OEMText:
      Read = ReadText(*Fragment, RestOfStream(Stream), Source == TMVInsertSource::OEMText, CurrentTextStyle,
                      CurrentParaStyle);
      break;
    case TMVInsertSource::UnicodeText:
      Read = ReadUnicodeText(*Fragment, RestOfStream(Stream), CurrentTextStyle, CurrentParaStyle);
      break;
    case TMVInsertSource::MVF:
      Read = ReadNative(*Fragment, Stream);
      break;
    case TMVInsertSource::RTF:
      // An RTF stream with nothing left counts as read, even when no reader settings exist.
      Read = Stream.Position() >= Stream.Size() ||
             ReadRTF(*Fragment, Stream, GetAbsoluteRootData()->GetRTFReadProperties());
      break;
  }
  if (!Read)
    return nullptr;
  return Fragment;
}

namespace {

bool IsTextSource(TMVEditMVData::TMVInsertSource Source) {
  using TSource = TMVEditMVData::TMVInsertSource;
  return Source == TSource::Text || Source == TSource::OEMText || Source == TSource::UnicodeText;
}

bool IsListMarker(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo < Data.GetItemCount() && Data.GetItem(ItemNo)->StyleNo == mvsListMarker;
}

// Offsets in a text item begin at 1, in any other item at 0.
int32_t ItemStart(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0; }

// Checks both bounds itself, so callers may pass First - 1 when First is 0, or the last item of
// the document.
bool JoinsNext(const TCustomMVData& Data, int32_t ItemNo) {
  return ItemNo >= 0 && ItemNo + 1 < Data.GetItemCount() &&
         Data.CanMergeItems(ItemNo, Data.GetItem(ItemNo), Data.GetItem(ItemNo + 1), false);
}

// The draw items around the caret, taken before an insertion and laid out again after it with
// the numbers that follow the inserted block.
class TRelaidRange {
public:
  // Must be constructed before the first item changes: the old item count and the draw range
  // describe the layout that is about to become stale.
  explicit TRelaidRange(TMVEditMVData& Data) : FData(Data), FOldCount(Data.GetItemCount()) {
    Data.TakeDrawRange(FFirstDraw, FLastDraw);
  }
  void LayOutAgain(const mvx::TMVInsertedBlock& Block) {
    if (FData.GetFormatCanvas() == nullptr)
      return;
    // The difference in counts is the net change after splits, insertions and joins: 5 items
    // before and 7 now gives 2, however many were added and merged on the way.
    FData.ReformatAfterEdit(Block.FullReformat, FFirstDraw, FData.GetItemCount() - FOldCount, FLastDraw);
    if (!Block.FullReformat)
      FData.UpdateNumberingOfRange(Block.First, Block.Last);
  }

private:
  TMVEditMVData& FData;
  int32_t FOldCount;
  int32_t FFirstDraw = 0;
  int32_t FLastDraw = -1;
};

}  // namespace

// Joins the inserted block with its neighbours and keeps First, Last and the two offsets on the
// inserted content. With "xy" inserted between "AB" and "CD", the block is item 1 with offsets 1
// and 3. Joining "CD" changes neither; joining to "AB" moves the block to item 0 and adds 2 to
// both offsets, giving 3 and 5 in "ABxyCD".
void TMVEditMVData::MergeItemsAroundRange(int32_t& First, int32_t& Last, int32_t& StartOffset, int32_t& EndOffset,
                                          bool& FullReformat) {
  bool Step = false;
  const auto Joinable = [this](int32_t ItemNo) { return JoinsNext(*this, ItemNo); };
  // 1. The item after the block.
  if (Joinable(Last)) {
    // The following text is appended behind the block's end, so neither the item numbers nor
    // EndOffset need to move.
    UndoableMergeWithNext(Last);
  } else if (Last + 1 < GetItemCount() && GetItem(Last)->GetBoolProperty(mviqFullLine) &&
             GetItem(Last + 1)->GetSameLineFlag()) {
    // Nothing may continue the line of an item that fills the whole line, so the item behind it
    // starts a line of its own.
    UndoableSetSameAsPrev(Last + 1, false, Step, -1);
    FullReformat = FullReformat || Step;
  }
  // 2. Inside the block, from its end, so that the end position follows while every join took.
  bool AllJoined = true;
  // Going backwards keeps the numbers of the items still to be visited valid. Each join lowers
  // Last by one. EndOffset grows only while the end still lies in the item being joined: "ab",
  // "cd", "ef" starts with 3, then becomes 5 and 7. After the first pair that stays apart, the end
  // keeps its own item and offset.
  for (int32_t K = Last; K > First; --K) {
    MergeItemsInSubDocuments(K);
    if (!Joinable(K - 1)) {
      AllJoined = false;
      continue;
    }
    const int32_t Before = GetItemLength(K - 1);
    UndoableMergeWithNext(K - 1);
    --Last;
    if (AllJoined)
      EndOffset += Before;
  }
  // 3. and 4. The first item and the one before it.
  MergeItemsInSubDocuments(First);
  if (Joinable(First - 1)) {
    const int32_t Before = GetItemLength(First - 1);
    UndoableMergeWithNext(First - 1);
    --First;
    --Last;
    // The block's first item now begins behind the previous item's text. EndOffset shifts too only
    // if the whole block had become one item, because otherwise the end lies in a later item.
    StartOffset += Before;
    if (AllJoined)
      EndOffset += Before;
  } else if (First > 0 && GetItem(First)->StyleNo >= 0 && GetItem(First)->GetSameLineFlag() &&
             GetItemLength(First) == 0 && !IsListMarker(*this, First - 1)) {
    // An empty text item that merely continues a line is removed, except behind a list marker,
    // where it stays.
    UndoableDeleteItem(First, Step);
    FullReformat = FullReformat || Step;
    // If the empty item was the whole block, both positions fall back to the end of the item
    // before it. Otherwise First now names the item that moved up into its place.
    if (First == Last) {
      --First;
      EndOffset = GetItemEndOffset(First);
      StartOffset = EndOffset;
    } else {
      StartOffset = ItemStart(*this, First);
    }
    --Last;
  }
  ItemTextChanged(First, StartOffset, true);
}

// Puts a fragment in at the caret, joins it with its surroundings, lays it out and places the
// caret. An empty fragment succeeds at once; a place that takes no insertion beeps and answers
// false before anything changes.
bool TMVEditMVData::InsertFragmentAtCaretPos(TCustomMVData& Fragment, TMVInsertSource Source, bool UseTypingTag,
                                             bool CaretBefore) {
  if (Fragment.GetItemCount() == 0)
    return true;
  const mvx::TMVItemPos At{GetCaretItemNo(), GetCaretOffset()};
  if (At.ItemNo < 0 || !CanInsertAt(At.ItemNo, At.Offs)) {
    Beep();
    return false;
  }
  // Tags and page breaks are settled on the fragment, before its items are copied into the
  // document.
  if (UseTypingTag)
    GiveTag(Fragment, PendingTag);
  // Only the root document takes page breaks; the document of a cell editor has another root
  // and its control is no root control.
  if (!AllowsPageBreaks() || GetAbsoluteRootData() != this || (GetControlFlags() & mvflRoot) == 0)
    DropPageBreaks(Fragment);
  TRelaidRange Range(*this);
  mvx::TMVItemPos End;
  mvx::TMVInsertedBlock Block;
  if (!mvx::InsertFragmentAt(*this, Fragment, At, End, &Block))
    return false;
  const bool Text = IsTextSource(Source);
  if (Text)
    mvx::CopyMarkerIntoNewParagraphs(*this, Block.First, Block.Last, Block.FullReformat);
  int32_t StartOffset = ItemStart(*this, Block.First), EndOffset = GetItemEndOffset(Block.Last);
  // Asked before merging, because afterwards the neighbours are part of the block and the question
  // can no longer be answered.
  const bool JoinsBefore = JoinsNext(*this, Block.First - 1), JoinsAfter = JoinsNext(*this, Block.Last);
  MergeItemsAroundRange(Block.First, Block.Last, StartOffset, EndOffset, Block.FullReformat);
  // The owning editor sees the text items that text joined (a block of one item that joined
  // both neighbours once).
  if (Text && JoinsAfter)
    FireItemTextEdit(Block.Last);
  if (Text && JoinsBefore && !(JoinsAfter && Block.First == Block.Last))
    FireItemTextEdit(Block.First);
  Range.LayOutAgain(Block);
  // In the "ABxyCD" example the caret lands at offset 3 with CaretBefore and at 5 without it.
  if (CaretBefore)
    PlaceCaretAfterEdit(Block.First, StartOffset);
  else
    PlaceCaretAfterEdit(Block.Last, EndOffset);
  return true;
}

namespace {
// Reads Source from Stream and inserts it; a read that fails or raises answers false.
bool ReadAndInsert(TMVEditMVData& Data, TMVEditMVData::TMVInsertSource Source, TStream& Stream, bool UseTypingTag,
                   bool CaretBefore) {
  // Declared outside the try block so that only reading is guarded; an exception raised by the
  // insertion itself goes on to the caller.
  std::unique_ptr<TMVStandaloneData> Fragment;
  try {
    Fragment = Data.ReadInsertion(Source, Stream);
  } catch (...) {
    return false;
  }
  return Fragment != nullptr && Data.InsertFragmentAtCaretPos(*Fragment, Source, UseTypingTag, CaretBefore);
}

// Here the guard covers opening the file and everything Insert does, so each exception becomes a
// false answer.
bool FromFile(const std::string& FileName, const std::function<bool(TStream&)>& Insert) {
  try {
    TFileStream Stream(FileName, fmOpenRead);
    return Insert(Stream);
  } catch (...) {
    return false;
  }
}
}  // namespace

bool TMVEditMVData::InsertTextAtCaret(const std::string& Text, bool UseTypingTag, bool CaretBefore) {
  TMemoryStream Stream;
  Fill(Stream, Text);
  return ReadAndInsert(*this, TMVInsertSource::Text, Stream, UseTypingTag, CaretBefore);
}

bool TMVEditMVData::InsertUnicodeTextAtCaret(const std::string& Text, bool UseTypingTag, bool CaretBefore) {
  // Checked outside ReadAndInsert, so an odd length raises to the caller here, while the stream
  // variant turns it into false.
  RaiseIfOddByteLength(int64_t(Text.size()));
  TMemoryStream Stream;
  Fill(Stream, Text);
  return ReadAndInsert(*this, TMVInsertSource::UnicodeText, Stream, UseTypingTag, CaretBefore);
}

bool TMVEditMVData::InsertTextFromStream(TStream& Stream, bool ConvertOEM, bool UseTypingTag) {
  const TMVInsertSource Source = ConvertOEM ? TMVInsertSource::OEMText : TMVInsertSource::Text;
  return ReadAndInsert(*this, Source, Stream, UseTypingTag, false);
}

bool TMVEditMVData::InsertUnicodeTextFromStream(TStream& Stream, bool UseTypingTag) {
  return ReadAndInsert(*this, TMVInsertSource::UnicodeText, Stream, UseTypingTag, false);
}

bool TMVEditMVData::InsertTextFromFile(const std::string& FileName, bool ConvertOEM, bool UseTypingTag) {
  return FromFile(FileName, [&](TStream& Stream) { return InsertTextFromStream(Stream, ConvertOEM, UseTypingTag); });
}

bool TMVEditMVData::InsertUnicodeTextFromFile(const std::string& FileName, bool UseTypingTag) {
  return FromFile(FileName, [&](TStream& Stream) { return InsertUnicodeTextFromStream(Stream, UseTypingTag); });
}

bool TMVEditMVData::InsertMVFAtCaret(TStream& Stream) {
  // Native and RTF content never takes the typing tag, and the caret ends up behind it.
  return ReadAndInsert(*this, TMVInsertSource::MVF, Stream, false, false);
}

bool TMVEditMVData::InsertRTFAtCaret(TStream& Stream) {
  return ReadAndInsert(*this, TMVInsertSource::RTF, Stream, false, false);
}

// Outside editing mode the base class handles the item. In editing mode the item goes in at the
// caret, and the reference parameters report where it ended up.
bool TMVEditMVData::InsertItemObject(int32_t& Index, std::string& Text, int32_t& NewListNo, bool& EditorFlag,
                                     bool EditingMode, std::unique_ptr<TCustomMVItemInfo>& Item) {
  if (!EditingMode)
    return TMVControlData::InsertItemObject(Index, Text, NewListNo, EditorFlag, EditingMode, Item);
  NewListNo = -1;
  EditorFlag = true;
  TInsertPlace Place;
  if (!Item || !FindInsertPlace(*Item, Place)) {
    Beep();
    return false;
  }
  // When the place calls for no change, the item is discarded and the call still succeeds.
  if (Place.NoChange)
    Item.reset();
  else
    InsertAtPlace(std::move(Item), Text, Place, true, false, false);
  InsertedWhileReading = true;
  // Read back from the caret after the insertion, so that Index and Text describe the item
  // actually there, not the values passed in.
  Index = GetCaretItemNo();
  Text = GetItemTextRaw(Index);
  return true;
}
