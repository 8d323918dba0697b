// Services of the document that work across items and documents: unused styles, joining text
// items, positions in nested documents, walking, paragraph ranges, characters and code pages.

#include <algorithm>

#include "engine/model/CustomMVData.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/FormatServices.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Unicode.h"

#include <functional>

namespace {
// Covers a missing style sheet as well as a bad index, so a caller that gets true may use both the
// pointer and the index.
bool InStyleRange(const IMVStyleSheet* Style, TMVStyleKind Kind, int32_t Index) {
  return Style != nullptr && Index >= 0 && Index < Style->StyleCount(Kind);
}

// Marks every style reachable from a used style through its base and next references. A
// reference out of range is cut to -1; each chain is followed at most once per start (a step
// count bounds cycles).
void MarkChain(IMVStyleSheet& Style, TMVDeleteUnusedStylesData& Data, TMVStyleKind Kind, int32_t Start) {
  const int32_t Count = Style.StyleCount(Kind);
  // The base chain is walked first, then the next chain starts again from Start. List styles are
  // followed through their base only.
  for (const bool Next : {false, true}) {
    if (Next && Kind == mvskList)
      continue;
    int32_t Current = Start;
    // Count steps are enough to visit every style once. With three styles and the cycle 0 -> 1 ->
    // 0, starting at 0 marks 1, 0 and 1 again, and then the loop ends.
    for (int32_t Steps = 0; Steps < Count; ++Steps) {
      const int32_t Ref = Next ? Style.NextStyleNo(Kind, Current) : Style.BaseStyleNo(Kind, Current);
      if (Ref < 0)
        break;
      // The cut is written into the style sheet itself, so marking can change styles and not just
      // Data.
      if (Ref >= Count) {
        if (Next)
          Style.SetNextStyleNo(Kind, Current, -1);
        else
          Style.SetBaseStyleNo(Kind, Current, -1);
        break;
      }
      Data.MarkUsed(Kind, Ref);
      Current = Ref;
    }
  }
}
}  // namespace

// Unused styles -------------------------------------------------------------------------------

void TCustomMVData::MarkStylesInUse(TMVDeleteUnusedStylesData& Data) {
  // The callback leaves its continue flag alone, so the walk covers every item, those in nested
  // documents included.
  EnumItems([&Data](TCustomMVData& Document, int32_t ItemNo, bool&) {
    Document.GetItem(ItemNo)->MarkUsedStyles(Data);
  });
}

void TCustomMVData::UpdateStyleReferences(const TMVDeleteUnusedStylesData& Data) {
  EnumItems([&Data](TCustomMVData& Document, int32_t ItemNo, bool&) {
    Document.GetItem(ItemNo)->RenumberStyles(Data);
  });
}

// Only completes the marks in Data and deletes no style; DeleteUnusedStyles goes on from these
// marks. The items are marked first because the loops below start from styles already marked.
void TCustomMVData::RemoveUnusedStyles(TMVDeleteUnusedStylesData& Data) {
  MarkStylesInUse(Data);
  IMVStyleSheet* Style = GetMVStyle();
  if (Style == nullptr)
    return;
  // Paragraph styles come before text styles because each used one also keeps its default text
  // style. That is why this loop runs even when only text styles are being cleaned.
  if (Data.Cleans(mvskPara) || Data.Cleans(mvskText))
    for (int32_t I = 0; I < Style->StyleCount(mvskPara); ++I) {
      if (!Data.IsUsed(mvskPara, I))
        continue;
      // This may mark a paragraph style whose index the loop has already passed: if style 2 is
      // based on an unmarked style 0, style 0 becomes used only now, and its default text style is
      // picked up by the later pass.
      if (Data.Cleans(mvskPara))
        MarkChain(*Style, Data, mvskPara, I);
      if (Style->ParaDefStyleNo(I) >= 0)
        Data.MarkUsed(mvskText, Style->ParaDefStyleNo(I));
    }
  // Chains may reach paragraph styles first marked above; one more pass over the marks made.
  if (Data.Cleans(mvskPara))
    for (int32_t I = 0; I < Style->StyleCount(mvskPara); ++I)
      if (Data.IsUsed(mvskPara, I) && Style->ParaDefStyleNo(I) >= 0)
        Data.MarkUsed(mvskText, Style->ParaDefStyleNo(I));
  if (Data.Cleans(mvskText)) {
    // The default Unicode style is kept even when no item uses it, and it is marked before the
    // chains are followed so that its base and next styles are kept too.
    if (Style->DefUnicodeStyle() >= 0)
      Data.MarkUsed(mvskText, Style->DefUnicodeStyle());
    for (int32_t I = 0; I < Style->StyleCount(mvskText); ++I)
      if (Data.IsUsed(mvskText, I))
        MarkChain(*Style, Data, mvskText, I);
  }
  if (Data.Cleans(mvskList))
    for (int32_t I = 0; I < Style->StyleCount(mvskList); ++I)
      if (Data.IsUsed(mvskList, I))
        MarkChain(*Style, Data, mvskList, I);
}

void TCustomMVData::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
  IMVStyleSheet* Style = GetMVStyle();
  if (Style == nullptr)
    return;
  TMVDeleteUnusedStylesData Data(TextStyles, ParaStyles, ListStyles);
  Data.Init(*Style);                                   // 1
  RemoveUnusedStyles(Data);                            // 2
  // The old index is taken before the conversion, because step 4 needs it to look up the new one.
  const int32_t OldUnicode = Style->DefUnicodeStyle();
  Data.ConvertToShifts(*Style);                        // 3
  // Runs only after the conversion: the items renumber their styles from the shifts held in Data,
  // in nested documents as well.
  UpdateStyleReferences(Data);
  AfterDeleteStyles();
  // When text styles are not cleaned their indexes do not move, so the default Unicode style is
  // left alone.
  if (TextStyles) {                                    // 4
    if (OldUnicode >= 0 && Data.IsUsed(mvskText, OldUnicode))
      Style->SetDefUnicodeStyle(Data.Renumber(mvskText, OldUnicode));
    else
      Style->SetDefUnicodeStyle(-1);
  }
}

// Joining text items ------------------------------------------------------------------------

bool TCustomMVData::CanMergeItems(int32_t Index, const TCustomMVItemInfo* Item1, const TCustomMVItemInfo* Item2,
                                  bool IgnoreLineStart) const {
  // Both items need a style number of zero or more; a negative one rules out joining.
  if (Item1 == nullptr || Item2 == nullptr || Item1->StyleNo < 0 || Item2->StyleNo < 0)
    return false;
  // The sum is made in 64 bits because Index + 1 would overflow at the largest int32_t. The last
  // item has no successor and is refused.
  if (Index < 0 || int64_t(Index) + 1 >= GetItemCount())
    return false;
  const bool Text1Empty = GetItemTextRaw(Index).empty();
  const bool Text2Empty = GetItemTextRaw(Index + 1).empty();
  const bool Continues = IgnoreLineStart || Item2->GetSameLineFlag();
  // An empty text has no characters whose look could change, so style, tag and hint are not
  // compared; only the line has to continue.
  if (Text1Empty || Text2Empty)
    return Continues;
  if (Item1->StyleNo != Item2->StyleNo || !Continues)
    return false;
  const IMVStyleSheet* Style = GetMVStyle();
  const int32_t S1 = GetActualStyleOfItem(*Item1);
  const int32_t S2 = GetActualStyleOfItem(*Item2);
  // Unicode is judged by the actual style, which may differ from StyleNo. Joining texts of
  // different encodings would mix two byte layouts in one string.
  const bool U1 = InStyleRange(Style, mvskText, S1) && Style->IsUnicodeStyle(S1);
  const bool U2 = InStyleRange(Style, mvskText, S2) && Style->IsUnicodeStyle(S2);
  // The second item is freed on joining, so a checkpoint on it would be lost; one on the first
  // item does no harm because that item stays.
  if (U1 != U2 || Item1->Hint != Item2->Hint || !TagsEqual(Item1->Tag, Item2->Tag) || Item2->Checkpoint != nullptr)
    return false;
  if (InStyleRange(Style, mvskText, S1)) {
    // Either protection bit forbids the join. A style outside the sheet has no protection to read
    // and does not prevent it.
    const uint32_t Protection = Style->TextProtection(S1);
    if ((Protection & ((1u << mvprModifyProtect) | (1u << mvprConcateProtect))) != 0)
      return false;
  }
  return true;
}

void TCustomMVData::MergeItems(int32_t Index) {
  // Both indexes are checked before anything changes, so a bad index cannot leave a half-joined
  // pair.
  CheckIndex(Index);
  CheckIndex(Index + 1);
  JoinNextItem(Index);
  Entries().erase(Entries().begin() + Index + 1);
}

// Item Index + 1 joins item Index; its entry stays, empty and without an item, for the caller to
// remove.
void TCustomMVData::JoinNextItem(int32_t Index) {
  TCustomMVItemInfo* Item1 = GetItem(Index);
  const TCustomMVItemInfo* Item2 = GetItem(Index + 1);
  std::string& Text1 = Entries()[size_t(Index)].Text;
  std::string& Text2 = Entries()[size_t(Index + 1)].Text;
  // The empty item takes over the style of the text it receives, and with it the Unicode bit,
  // since the bytes appended below are encoded as the second item had them. Its other option bits
  // stay.
  if (Text1.empty() && !Text2.empty()) {
    Item1->StyleNo = Item2->StyleNo;
    Item1->ItemOptions = uint8_t((Item1->ItemOptions & ~mvioUnicode) | (Item2->ItemOptions & mvioUnicode));
  }
  Text1 += Text2;
  Text2.clear();
  // Moving the item out leaves the entry without one, which is the sign MergeItemsInRange uses to
  // find the entries to erase.
  FreeItem(std::move(Entries()[size_t(Index + 1)].Item), false);
}

// From the last item to the first, each item joins the one before it when they may be joined.
// The joined entries are removed in one pass at the end (also when a step raises), so a long
// range costs time in proportion to its length.
void TCustomMVData::MergeItemsInRange(int32_t First, int32_t Last) {
  if (GetItemCount() == 0)
    return;
  // Callers may pass -1, as the RTF loaders do when the document was empty before the read.
  if (First < 0)
    First = 0;
  if (Last > GetItemCount() - 1)
    Last = GetItemCount() - 1;
  if (First > Last)
    return;
  // The cleanup sits in a destructor so that it also runs during an exception; entries without an
  // item must not remain, as other methods use the item unchecked.
  struct TRemoveJoined {
    TMVItemEntries& Items;
    size_t From, To;
    bool Any = false;
    ~TRemoveJoined() {
      if (!Any) return;
      const auto Begin = Items.begin() + std::ptrdiff_t(From), End = Items.begin() + std::ptrdiff_t(To);
      // The range starts after First, which can receive text but is never joined away. For First 2
      // and Last 5 it covers entries 3 to 5, To being 6 and exclusive.
      Items.erase(std::remove_if(Begin, End, [](const TMVItemEntry& E) { return E.Item == nullptr; }), End);
    }
  } Joined{Entries(), size_t(First) + 1, size_t(Last) + 1};
  for (int32_t I = Last; I > First; --I) {
    // Nested documents are merged before their item can itself be joined and freed. The loop stops
    // above First, so that item gets its own call afterwards.
    MergeItemsInSubDocuments(I);
    if (CanMergeItems(I - 1, GetItem(I - 1), GetItem(I), false)) {
      JoinNextItem(I - 1);
      Joined.Any = true;
    }
  }
  MergeItemsInSubDocuments(First);
}

void TCustomMVData::MergeItemsInSubDocuments(int32_t Index) {
  // This recurses through all levels of nesting; an empty nested document returns at once.
  for (TCustomMVData* Sub : SubDocumentsOf(Index))
    Sub->MergeItemsInRange(0, Sub->GetItemCount() - 1);
}

std::vector<TCustomMVData*> TCustomMVData::SubDocumentsOf(int32_t Index) const {
  std::vector<TCustomMVData*> Result;
  TCustomMVItemInfo* Item = GetItem(Index);
  // Position is the cursor of the walk, set up by the first call and passed on to each next one;
  // it ends with this call, while the returned pointers do not own their documents.
  std::unique_ptr<TMVSubDataPosition> Position;
  for (TCustomMVData* Sub = Item->GetSubMVData(Position, mvsdFirst); Sub != nullptr;
       Sub = Item->GetSubMVData(Position, mvsdNext))
    Result.push_back(Sub);
  return Result;
}

// Positions and walking -----------------------------------------------------------------------

int TCustomMVData::ComparePositions(int32_t ItemNo1, TCustomMVData* Data2, int32_t ItemNo2) {
  if (Data2 == nullptr)
    throw EMarrowViewError(mvx::SMVComparePositions);
  // Source documents are compared, here and after every step to a parent, so that two documents
  // showing the same items count as one.
  TCustomMVData* Doc1 = GetSourceMVData();
  Data2 = Data2->GetSourceMVData();
  std::unique_ptr<TMVParentLocation> Location1;
  const TCustomMVData* Start2 = Data2;
  const int32_t StartItem2 = ItemNo2;
  std::unique_ptr<TMVParentLocation> Location2;
  // Moves a position up to the item that holds its document in the parent document; false at
  // the top, where the position stays as it was.
  const auto StepToParent = [](TCustomMVData*& Doc, int32_t& ItemNo, std::unique_ptr<TMVParentLocation>& Location) {
    std::unique_ptr<TMVParentLocation> Next;
    const int32_t ParentItem = Doc->GetParentInfo(Next);
    TCustomMVData* Parent = Doc->GetAbsoluteParentData();
    if (Parent == nullptr || ParentItem < 0)
      return false;
    Doc = Parent->GetSourceMVData();
    ItemNo = ParentItem;
    Location = std::move(Next);
    return true;
  };
  // Nesting is bounded by the documents that exist; a cycle of parents is not a tree.
  for (int32_t Guard1 = 0; Guard1 < 1000; ++Guard1) {
    // For each ancestor of the first position the second one climbs again from its start, so the
    // first match is the innermost document that holds both.
    TCustomMVData* Doc2 = const_cast<TCustomMVData*>(Start2);
    int32_t Item2 = StartItem2;
    Location2.reset();
    for (int32_t Guard2 = 0; Doc2 != nullptr && Guard2 < 1000; ++Guard2) {
      if (Doc2 == Doc1) {
        // Take item 4 of a document nested in item 2 of the root, against root item 5: the first
        // position climbs to root item 2, and 2 < 5 gives -1.
        if (ItemNo1 != Item2)
          return ItemNo1 < Item2 ? -1 : 1;
        // Both positions lie inside the same item, so their places within it decide, for instance
        // two cells of one table.
        if (Location1 && Location2)
          return Location1->Compare(*Location2);
        // Only the first position came from inside this item, the second is the item itself: the
        // holder sorts before its contents. The next test is the mirror case.
        if (Location1)
          return 1;
        if (Location2)
          return -1;
        return 0;
      }
      if (!StepToParent(Doc2, Item2, Location2))
        break;
    }
    if (!StepToParent(Doc1, ItemNo1, Location1))
      break;
  }
  // Reached when the two positions share no document; there is no order between them, so no value
  // could be returned.
  throw EMarrowViewError(mvx::SMVComparePositions);
}

// The result is an index in this document even when Item lies deeper: an item nested anywhere
// inside item 7 gives 7. StartNo applies to this level only; nested documents are searched from
// their start.
int32_t TCustomMVData::FindItemFrom(int32_t StartNo, const TCustomMVItemInfo* Item) {
  if (StartNo < 0)
    StartNo = 0;
  for (int32_t I = StartNo; I < GetItemCount(); ++I) {
    if (GetItem(I) == Item)
      return I;
    for (TCustomMVData* Sub : SubDocumentsOf(I))
      if (Sub->FindItemFrom(0, Item) >= 0)
        return I;
  }
  return -1;
}

bool TCustomMVData::EnumItems(const TMVEnumItemsProc& Proc) {
  bool Continue = true;
  for (int32_t I = 0; I < GetItemCount() && Continue; ++I) {
    // An item is reported before the documents inside it, and those are listed only after the
    // callback returns. Clearing Continue skips them too.
    Proc(*this, I, Continue);
    if (!Continue)
      break;
    for (TCustomMVData* Sub : SubDocumentsOf(I))
      if (!Sub->EnumItems(Proc)) {
        // A stop in a nested document ends the loops of all the outer ones, as each level returns
        // false to its caller.
        Continue = false;
        break;
      }
  }
  return Continue;
}

int32_t TCustomMVData::GetFirstParaItem(int32_t Index) const {
  // In an empty document the index becomes 0 and the loop below does not run, so no item is
  // touched and 0 is returned.
  ClampItemNo(Index);
  while (Index > 0 && !GetItem(Index)->StartsParagraph())
    --Index;
  return Index;
}

int32_t TCustomMVData::GetFirstParaSectionItem(int32_t Index) const {
  ClampItemNo(Index);
  // Goes by the same-line flag, not by StartsParagraph, so it also stops at a new line inside a
  // paragraph.
  while (Index > 0 && GetItem(Index)->GetSameLineFlag())
    --Index;
  return Index;
}

// With paragraphs starting at items 0, 2 and 5, the range 3 to 3 grows to 2 to 4. The end stops
// just before the item that starts the next paragraph.
void TCustomMVData::ExpandToParas(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const {
  NewFirst = GetFirstParaItem(First);
  ClampItemNo(Last);
  NewLast = Last;
  while (NewLast + 1 < GetItemCount() && !GetItem(NewLast + 1)->StartsParagraph())
    ++NewLast;
}

void TCustomMVData::ExpandToParaSections(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const {
  NewFirst = GetFirstParaSectionItem(First);
  ClampItemNo(Last);
  NewLast = Last;
  while (NewLast + 1 < GetItemCount() && GetItem(NewLast + 1)->GetSameLineFlag())
    ++NewLast;
}

void TCustomMVData::ClampItemNo(int32_t& Index) const {
  // The upper limit has to come first: with no items it makes the index -1, and the second test
  // raises that to 0. In the other order -1 would remain.
  if (Index >= GetItemCount())
    Index = GetItemCount() - 1;
  if (Index < 0)
    Index = 0;
}

// Characters, delimiters, code pages, direction ------------------------------------------------

int32_t TCustomMVData::GetNextCharPos(const std::string& Text, int32_t Index, int32_t Pos) const {
  // Pos counts from 1. Outside Unicode items a character is one byte, so the step is plain; Index
  // serves only to learn which kind of item the text belongs to.
  if (Index < 0 || Index >= GetItemCount() || !GetItem(Index)->IsUnicode() || Pos < 1)
    return Pos + 1;
  const WideString Wide = mvx::ItemBytesToWide(Text);
  if (size_t(Pos) > Wide.size())
    return Pos + 1;
  // The helper counts from 0, hence the shift both ways: position 3 is asked as index 2, and an
  // answer of 4, after a surrogate pair, returns as 5.
  return int32_t(mvx::WideNextCharIndex(Wide, size_t(Pos - 1))) + 1;
}

int32_t TCustomMVData::GetPrevCharPos(const std::string& Text, int32_t Index, int32_t Pos) const {
  if (Index < 0 || Index >= GetItemCount() || !GetItem(Index)->IsUnicode() || Pos < 2)
    return Pos - 1;
  const WideString Wide = mvx::ItemBytesToWide(Text);
  // The position just after the last character is allowed, so one can step back from the end: with
  // three units, position 4 is asked as index 3.
  if (size_t(Pos - 1) > Wide.size())
    return Pos - 1;
  return int32_t(mvx::WidePrevCharIndex(Wide, size_t(Pos - 1))) + 1;
}

bool TCustomMVData::IsDelimiterA(char Ch) const { return GetDelimiters().find(Ch) != std::string::npos; }

// Codes above 255 are never delimiters; the test comes first because cutting them to a char could
// hit one by chance.
bool TCustomMVData::IsDelimiterW(char16_t Ch) const { return Ch <= 255 && IsDelimiterA(char(Ch)); }

bool TCustomMVData::IsDelimiterAt(const std::string& Text, int32_t Pos, uint8_t Options) const {
  if (Pos < 1)
    return false;
  if ((Options & mvioUnicode) != 0) {
    // Unicode text is held as two bytes per unit, low byte first: position 3 reads bytes 4 and 5.
    // A single byte left at the end is not taken for a character.
    const size_t At = size_t(Pos - 1) * 2;
    if (At + 1 >= Text.size())
      return false;
    return IsDelimiterW(char16_t(uint8_t(Text[At]) | (uint16_t(uint8_t(Text[At + 1])) << 8)));
  }
  if (size_t(Pos) > Text.size())
    return false;
  return IsDelimiterA(Text[size_t(Pos - 1)]);
}

uint32_t TCustomMVData::GetStyleCodePage(int32_t StyleNo) const {
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style == nullptr)
    return 0;
  // A style outside the sheet and charset 1 both fall back to the sheet's default code page. Zero
  // comes back only from the check above when there is no sheet.
  if (!InStyleRange(Style, mvskText, StyleNo) || Style->TextCharset(StyleNo) == 1)
    return Style->DefCodePage();
  return mvx::CodePageOfCharset(Style->TextCharset(StyleNo));
}

uint32_t TCustomMVData::GetDefaultCodePage() const {
  const IMVStyleSheet* Style = GetMVStyle();
  return Style != nullptr ? Style->DefCodePage() : 0;
}

TMVBiDiMode TCustomMVData::GetItemBiDiMode(int32_t Index) const {
  const TCustomMVItemInfo* Item = GetItem(Index);
  const IMVStyleSheet* Style = GetMVStyle();
  if (Item->StyleNo >= 0) {
    const int32_t S = GetActualStyleOfItem(*Item);
    // The first direction that is specified wins: text style, then paragraph style, then the
    // document. Items with a negative StyleNo start at the paragraph.
    if (InStyleRange(Style, mvskText, S) && Style->TextBiDiMode(S) != mvbdUnspecified)
      return Style->TextBiDiMode(S);
  }
  return GetParaBiDiMode(Item->ParaNo);
}

TMVBiDiMode TCustomMVData::GetParaBiDiMode(int32_t ParaNo) const {
  const IMVStyleSheet* Style = GetMVStyle();
  if (InStyleRange(Style, mvskPara, ParaNo) && Style->ParaBiDiMode(ParaNo) != mvbdUnspecified)
    return Style->ParaBiDiMode(ParaNo);
  return GetBiDiMode();
}

void TCustomMVData::UpdateItemsPaletteInfo() {
  // A document that shares its items leaves them alone, so they do not get this document's palette
  // settings.
  if (SharesItems())
    return;
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetMVPalette());
}

void TCustomMVData::NotifyItemsInserting(TCustomMVData* NewOwner) {
  // Every entry must hold an item here, so this must not run between JoinNextItem and the removal
  // of the emptied entry.
  for (TMVItemEntry& Entry : Entries())
    Entry.Item->Inserting(NewOwner, Entry.Text, false);
}

namespace mvx {
namespace {
std::function<void()>& BeepHook() {
  // A local static is built on first use, so a hook may be set even while other globals are still
  // being initialised.
  static std::function<void()> Hook;
  return Hook;
}
}  // namespace
void SetBeepHook(std::function<void()> Hook) { BeepHook() = std::move(Hook); }
void SystemBeep() {
  // With no hook, or an empty one, the beep is silent; calling an empty std::function would throw.
  if (BeepHook())
    BeepHook()();
}
}  // namespace mvx

void TCustomMVData::Beep() const {
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style != nullptr && Style->UseSound())
    mvx::SystemBeep();
}

namespace {
// The reader's result code when the root has no RTF reader settings.
constexpr int32_t RTFNoReaderSettings = 6;
}  // namespace

int32_t TCustomMVData::LoadRTFFromStream(TStream& Stream) {
  TMVRTFReaderProperties* Reader = GetRTFReadProperties();
  // Returns before the stream is read or the document changed.
  if (Reader == nullptr)
    return RTFNoReaderSettings;
  // The last old item is included so that the first one read can join it. With 3 items before and
  // 5 added, the range is 2 to 7.
  const int32_t OldLast = GetItemCount() - 1;
  const int32_t Result = Reader->ReadRTFStream(Stream, *this);
  // Runs whatever the result code is, so the items of a read that stopped early are joined too.
  MergeItemsInRange(OldLast, GetItemCount() - 1);
  return Result;
}

int32_t TCustomMVData::LoadRTFFromFile(const std::string& FileName) {
  TMVRTFReaderProperties* Reader = GetRTFReadProperties();
  if (Reader == nullptr)
    return RTFNoReaderSettings;
  // Linked pictures are found beside the file while it is read; the old base path comes back
  // however the read ends.
  const TMVRTFBasePathScope Scope(*Reader, FileName);
  // Taken before the read for the same reason as in LoadRTFFromStream: afterwards the border
  // between old and new items could no longer be told.
  const int32_t OldLast = GetItemCount() - 1;
  const int32_t Result = Reader->ReadRTFFile(FileName, *this);
  MergeItemsInRange(OldLast, GetItemCount() - 1);
  return Result;
}
