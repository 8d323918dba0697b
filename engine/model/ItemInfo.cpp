/*
 * Implements the shared behaviour of document items: tag comparison, class-descriptor ancestry,
 * notifications to the owning document, option bits, style resolution and the marks that word
 * painters keep on misspelled words. Derived classes handle their own fields or property ids first
 * and pass the rest up to the parent, ending at TCustomMVItemInfo. Painter positions count from 1
 * in the item's text, so an edit has to go through the shift or drop methods, or the marks drift
 * off their words. These methods also keep the painter list either null or non-empty.
 */
#include "engine/model/ItemInfo.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/FormatServices.h"
#include "engine/model/StyleSeam.h"
#include "platform/Numbers.h"

bool TagsEqual(const TMVTag& A, const TMVTag& B) {
  const auto IsEmpty = [](const TMVTag& Tag) {
    if (const auto* Text = std::get_if<std::string>(&Tag))
      return Text->empty();
    return std::get<int32_t>(Tag) == 0;
  };
  // Tags of different kinds match only when both mean "no tag": "" equals 0, but "5" does not
  // equal 5.
  if (A.index() != B.index())
    return IsEmpty(A) && IsEmpty(B);
  return A == B;
}

// Walks the Parent chain and compares descriptor addresses, not names, so a class also inherits
// from itself.
bool TMVItemClass::InheritsFrom(const TMVItemClass& Ancestor) const {
  for (const TMVItemClass* Class = this; Class != nullptr; Class = Class->Parent)
    if (Class == &Ancestor)
      return true;
  return false;
}

// The null Create marks a base that cannot be made by style number. The rows below store only the
// address of their parent, so initialization order does not matter.
const TMVItemClass TCustomMVItemInfo::ClassInfo = {"TCustomMVItemInfo", nullptr, nullptr};
const TMVItemClass TMVNonTextItemInfo::ClassInfo = {"TMVNonTextItemInfo", &TCustomMVItemInfo::ClassInfo, nullptr};
const TMVItemClass TMVFullLineItemInfo::ClassInfo = {"TMVFullLineItemInfo", &TMVNonTextItemInfo::ClassInfo, nullptr};
const TMVItemClass TMVRectItemInfo::ClassInfo = {"TMVRectItemInfo", &TMVNonTextItemInfo::ClassInfo, nullptr};

TCustomMVItemInfo::TCustomMVItemInfo(TCustomMVData*) {}

// A record still bound here was never taken over by a document (a copy that was not added);
// a document frees the records of its items itself and clears the reference first.
TCustomMVItemInfo::~TCustomMVItemInfo() { delete Checkpoint; }

int32_t TCustomMVItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  if (Resolution == nullptr)
    return 20;
  // For example, a 600 dpi device with a 96 dpi screen gives 20 * 600 / 96 = 125 device pixels.
  return MulDiv(20, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX);
}

bool TCustomMVItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
  case mviqFullLine:
  case mviqChangesFont:
  case mviqUnicodeText:
  case mviqAlwaysInText:
  case mviqOwnsControl:
  case mviqResizable:
  case mviqHandlesOutside:
  case mviqHasSubDocuments:
  case mviqClickSelects:
  case mviqHTMLBlock:
    return false;
  case mviqValid:
  case mviqHasDataLines:
  case mviqSwitchesTextStyle:
    return true;
  }
  return true;  // ids beyond the known queries
}

bool TCustomMVItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet*) const {
  // Items print through a bitmap unless they can draw onto the printer canvas themselves.
  return Query == mvsqPrintAsBitmap;
}

void TCustomMVItemInfo::Inserting(TCustomMVData* Document, std::string& Text, bool) {
  if (Document != nullptr)
    Document->DoItemAction(mviaInserting, this, Text);
}

void TCustomMVItemInfo::Inserted(TCustomMVData* Document, int32_t) {
  if (Document == nullptr)
    return;
  // Runs before the notification, so a handler of mviaInserted sees the item already adapted to
  // its document.
  UpdateForDocument(Document);
  // The action needs a string to refer to; whatever a handler writes into it is dropped.
  std::string None;
  Document->DoItemAction(mviaInserted, this, None);
}

void TCustomMVItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // StyleNo also tells the kind of a non-text item, so taking it from another class would give
  // this item a foreign kind.
  if (&Source.ItemClass() == &ItemClass())
    StyleNo = Source.StyleNo;
  // Checkpoint must stay out of this copy: the destructor deletes it, so two items sharing a
  // record would free it twice.
  ParaNo = Source.ParaNo;
  ItemOptions = Source.ItemOptions;
  Hint = Source.Hint;
}

void TCustomMVItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  if (Document != nullptr) {
    std::string Text;
    // An item number outside the document leaves the text empty, and the action is still sent.
    if (ItemNo >= 0 && ItemNo < Document->GetItemCount())
      Text = Document->GetItemTextRaw(ItemNo);
    Document->DoItemAction(mviaMovingToUndoList, this, Text);
  }
  // Marks are dropped even without a document, and clearing SpellChecked makes the item count as
  // unchecked if it comes back.
  WordPainters.reset();
  SpellChecked = false;
}

void TCustomMVItemInfo::ApplyStyleConversion(TCustomMVData*, void*) {}

TCustomMVData* TCustomMVItemInfo::GetSubMVData(std::unique_ptr<TMVSubDataPosition>&, TMVSubDataKind) {
  return nullptr;
}

void TCustomMVItemInfo::MarkUsedStyles(TMVDeleteUnusedStylesData& Data) { Data.MarkUsed(mvskPara, ParaNo); }

// Must get the same Data that MarkUsedStyles filled, as the new numbers depend on which styles
// were marked.
void TCustomMVItemInfo::RenumberStyles(const TMVDeleteUnusedStylesData& Data) {
  ParaNo = Data.Renumber(mvskPara, ParaNo);
}

bool TCustomMVItemInfo::SetExtraIntProperty(TMVExtraItemProperty, int32_t) { return false; }
bool TCustomMVItemInfo::GetExtraIntProperty(TMVExtraItemProperty, int32_t&) const { return false; }

bool TCustomMVItemInfo::SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) {
  if (Prop != mvespHint)
    return false;
  Hint = Value;
  return true;
}

bool TCustomMVItemInfo::GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const {
  if (Prop != mvespHint)
    return false;
  Value = Hint;
  return true;
}

void TCustomMVItemInfo::SetSameLineFlag(bool Value) {
  // From 14 (Unicode, new line, page break) this gives 9: Unicode stays, the two conflicting bits
  // go. Clearing the flag later does not bring them back.
  if (Value)
    ItemOptions = uint8_t((ItemOptions | mvioSameAsPrev) & ~(mvioPageBreakBefore | mvioBR));
  else
    ItemOptions = uint8_t(ItemOptions & ~mvioSameAsPrev);
}

void TCustomMVItemInfo::SetPageBreakFlag(bool Value) {
  if (Value)
    ItemOptions = uint8_t((ItemOptions | mvioPageBreakBefore) & ~(mvioSameAsPrev | mvioBR));
  else
    ItemOptions = uint8_t(ItemOptions & ~mvioPageBreakBefore);
}

// The query is virtual, so TMVFullLineItemInfo's answer is what refuses the flag. A refused
// request still clears mvioBR, just as false does.
void TCustomMVItemInfo::SetNewLineFlag(bool Value) {
  // A full-line item always starts its own paragraph: it never takes a line break.
  if (Value && !GetBoolProperty(mviqFullLine))
    ItemOptions = uint8_t((ItemOptions | mvioBR) & ~mvioSameAsPrev);
  else
    ItemOptions = uint8_t(ItemOptions & ~mvioBR);
}

int32_t TCustomMVItemInfo::ResolveStyleNo(int32_t StyleNo, int32_t ParaNo, const IMVStyleSheet* Style) {
  // Any other number passes through unchecked, including the negative item kinds: mvsTable stays
  // -60.
  if (StyleNo != mvsDefStyle)
    return StyleNo;
  if (Style == nullptr || ParaNo < 0 || ParaNo >= Style->StyleCount(mvskPara))
    return 0;
  const int32_t Def = Style->ParaDefStyleNo(ParaNo);
  return Def < 0 ? 0 : Def;
}

// Word painters --------------------------------------------------------------------------

void TCustomMVItemInfo::ReleaseEmptyPainterList() {
  // Keeps a null list meaning "no marks", the quick exit the other painter methods test first.
  if (WordPainters && WordPainters->Count() == 0)
    WordPainters.reset();
}

// Appends without looking for an existing mark on the same word, so the list is in order of
// adding, not of position.
void TCustomMVItemInfo::AddMisspellPainter(int32_t WordStart, int32_t WordLength) {
  if (!WordPainters)
    WordPainters = std::make_unique<TMVList<TMVWordPainter>>();
  WordPainters->Add(std::make_unique<TMVWordMisspellPainter>(WordStart, WordLength));
}

void TCustomMVItemInfo::DropMisspellPainters() {
  SpellChecked = false;
  if (!WordPainters)
    return;
  // Goes backwards so that a deletion does not shift the entries still to be visited.
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I)
    if (WordPainters->Items(I)->IsMisspellPainter())
      WordPainters->Delete(I);
  ReleaseEmptyPainterList();
}

void TCustomMVItemInfo::DropWordPaintersFrom(int32_t Pos) {
  SpellChecked = false;
  if (!WordPainters)
    return;
  // From the first character on nothing can be kept, so painters of every kind go at once.
  if (Pos <= 1) {
    WordPainters.reset();
    return;
  }
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I) {
    const TMVWordPainter* Painter = WordPainters->Items(I);
    // Keeps only marks that end before Pos. A mark at 5 of length 3 covers 5 to 7: it stays for
    // Pos 8 and goes for Pos 7. The 64-bit sum cannot overflow.
    if (int64_t(Painter->WordStart) + Painter->WordLength > Pos)
      WordPainters->Delete(I);
  }
  ReleaseEmptyPainterList();
}

// Each mark is left alone, moved by one or deleted, depending on whether the new character lies
// after, before or in its word. Without a document every character counts as a letter.
bool TCustomMVItemInfo::ShiftWordPaintersOnInsert(int32_t Pos, const std::string& Text, TCustomMVData* Document,
                                                  char Char) {
  const bool Delimiter = Document != nullptr && Document->IsDelimiterA(Char);
  // A letter typed after an apostrophe that ends a marked word continues that word.
  int32_t Reach = Delimiter ? 0 : 1;
  if (!Delimiter && Pos >= 2 && size_t(Pos - 1) <= Text.size()) {
    const uint8_t Before = uint8_t(Text[size_t(Pos - 2)]);
    if (Before == 0x27 || Before == 0x92)
      Reach = 2;
  }
  // A delimiter asks for a re-check even when there are no marks, since it may have split an
  // unmarked word in two.
  bool Result = Delimiter;
  if (!WordPainters)
    return Result;
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I) {
    TMVWordPainter* Painter = WordPainters->Items(I);
    // Reach is how far past its end a word still feels the insertion. For a mark covering 3 to 6,
    // a delimiter at 7 leaves it alone, a letter at 7 extends the word, and after an apostrophe at
    // 7 a letter at 8 does too.
    if (int64_t(Pos) >= int64_t(Painter->WordStart) + Painter->WordLength + Reach)
      continue;
    // At the very start of a word the two cases differ: with a mark at 3 and Pos 3, a letter joins
    // the word and deletes the mark, while a delimiter pushes it to 4.
    if (int64_t(Painter->WordStart) < int64_t(Pos) + (Delimiter ? 0 : 1)) {
      WordPainters->Delete(I);
      Result = true;
    } else {
      ++Painter->WordStart;
    }
  }
  ReleaseEmptyPainterList();
  return Result;
}

bool TCustomMVItemInfo::ShiftWordPaintersOnDelete(int32_t Pos, int32_t Count) {
  if (!WordPainters || Count <= 0)
    return false;
  bool Result = false;
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I) {
    TMVWordPainter* Painter = WordPainters->Items(I);
    const int64_t End = int64_t(Painter->WordStart) + Painter->WordLength;  // first position after it
    // Wholly before the deleted range and not touching it: stays.
    if (End + 1 <= Pos)
      continue;
    // Wholly after the range and not touching it: moves back by the deleted count.
    if (int64_t(Painter->WordStart) > int64_t(Pos) + Count) {
      // Deleting 2 characters at 5 moves a mark from 8 to 6. One at 7 touches the range and is
      // deleted below.
      Painter->WordStart -= Count;
      continue;
    }
    // The word lost characters or may now be joined to its neighbour, so the old verdict no longer
    // holds.
    WordPainters->Delete(I);
    Result = true;
  }
  ReleaseEmptyPainterList();
  return Result;
}

bool TCustomMVItemInfo::FindMisspellPainterAt(int32_t Pos, int32_t& WordStart, int32_t& WordLength) const {
  if (!WordPainters)
    return false;
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I) {
    const TMVWordPainter* Painter = WordPainters->Items(I);
    // The position just after the last character counts as well, unlike in HasMisspellPainterAt: a
    // mark at 3 of length 4 is found for 3 to 7 here, but only for 3 to 6 there. If marks overlap,
    // the one added last wins.
    if (Painter->IsMisspellPainter() && Painter->WordStart <= Pos &&
        int64_t(Pos) <= int64_t(Painter->WordStart) + Painter->WordLength) {
      WordStart = Painter->WordStart;
      WordLength = Painter->WordLength;
      return true;
    }
  }
  return false;
}

bool TCustomMVItemInfo::HasMisspellPainterAt(int32_t Pos) const {
  if (!WordPainters)
    return false;
  for (int32_t I = 0; I < WordPainters->Count(); ++I) {
    const TMVWordPainter* Painter = WordPainters->Items(I);
    if (Painter->IsMisspellPainter() && Painter->WordStart <= Pos &&
        int64_t(Pos) < int64_t(Painter->WordStart) + Painter->WordLength)
      return true;
  }
  return false;
}

bool TCustomMVItemInfo::DropMisspellPaintersForWord(const std::string& Text, const std::string& Word) {
  if (!WordPainters)
    return false;
  bool Result = false;
  for (int32_t I = WordPainters->Count() - 1; I >= 0; --I) {
    const TMVWordPainter* Painter = WordPainters->Items(I);
    // A start below 1 or a negative length would wrap to a huge value in the size_t casts below.
    if (!Painter->IsMisspellPainter() || Painter->WordStart < 1 || Painter->WordLength < 0)
      continue;
    const size_t Start = size_t(Painter->WordStart - 1);
    // Start is tested first so that the subtraction cannot wrap, and compare never gets a start
    // past the end, which would throw.
    if (Start > Text.size() || size_t(Painter->WordLength) > Text.size() - Start)
      continue;  // a mark past the text matches nothing
    // Matches the whole marked word byte for byte, so case counts. In "ab teh" a mark at 4 of
    // length 3 gives Start 3 and matches "teh".
    if (Text.compare(Start, size_t(Painter->WordLength), Word) == 0) {
      WordPainters->Delete(I);
      Result = true;
    }
  }
  ReleaseEmptyPainterList();
  return Result;
}

// Non-text, full-line and rectangle bases --------------------------------------------------

void TMVNonTextItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // Any non-text source will do, even one of a sibling class, whereas the base asks for the same
  // class before copying StyleNo.
  if (const auto* NonText = dynamic_cast<const TMVNonTextItemInfo*>(&Source))
    Unremovable = NonText->Unremovable;
  TCustomMVItemInfo::AssignProperties(Source);
}

bool TMVNonTextItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  if (Prop != mvepDeleteProtect)
    return TCustomMVItemInfo::SetExtraIntProperty(Prop, Value);
  // Any non-zero value sets the protection, and it reads back as 1.
  Unremovable = Value != 0;
  return true;
}

bool TMVNonTextItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop != mvepDeleteProtect)
    return TCustomMVItemInfo::GetExtraIntProperty(Prop, Value);
  Value = Unremovable ? 1 : 0;
  return true;
}

bool TMVFullLineItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  if (Query == mviqFullLine)
    return true;
  return TMVNonTextItemInfo::GetBoolProperty(Query);
}

TMVRectItemInfo::TMVRectItemInfo(TCustomMVData* Document) : TMVNonTextItemInfo(Document) {}

void TMVRectItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // Layout fields pass between different rectangular classes; the parent call then runs for every
  // source.
  if (const auto* Rect = dynamic_cast<const TMVRectItemInfo*>(&Source)) {
    MinHeightOnPage = Rect->MinHeightOnPage;
    VAlign = Rect->VAlign;
    VShift = Rect->VShift;
    VShiftAbs = Rect->VShiftAbs;
    Spacing = Rect->Spacing;
  }
  TMVNonTextItemInfo::AssignProperties(Source);
}

bool TMVRectItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
  case mvepVShift:
    VShift = Value;
    return true;
  case mvepVShiftAbs:
    VShiftAbs = Value != 0;
    return true;
  case mvepSpacing:
    // Keeps Spacing from going negative, as both GetSpacingX and GetSpacingY return it: -5 is
    // stored as 0 and still reported as set.
    Spacing = Value < 0 ? 0 : Value;
    return true;
  default:
    return TMVNonTextItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TMVRectItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
  case mvepVShift:
    Value = VShift;
    return true;
  case mvepVShiftAbs:
    Value = VShiftAbs ? 1 : 0;
    return true;
  case mvepSpacing:
    Value = Spacing;
    return true;
  default:
    // Unhandled ids climb to the parents; if none knows the id, the result is false and Value is
    // left untouched.
    return TMVNonTextItemInfo::GetExtraIntProperty(Prop, Value);
  }
}
