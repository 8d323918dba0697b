/*
 * Holds a document as a list of items, each paired with its raw text bytes, and keeps that list
 * consistent with the checkpoints and numbering lists that refer to it. Text enters through the
 * AddText family, which picks the encoding from the style sheet, and goes on to AddItem, which
 * settles paragraph and line flags, and to AppendPrepared, which attaches checkpoints and stores
 * the item. Checkpoints form a doubly linked chain in item order, with at most one pending record
 * waiting for the next item. Settings and notifications climb to a root document, and FItems may
 * point to another document's list, which must then be left alone.
 */
#include "engine/model/CustomMVData.h"

#include "engine/model/ControlItem.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"

#include <bit>
#include <cstring>

namespace mvx {
// Stored text is UTF-16 with the low byte first on every platform: 'A' becomes the bytes 41 00. A
// little-endian host already has that layout in memory and can copy the block; others write it
// byte by byte.
std::string WideToItemBytes(std::u16string_view Text) {
  std::string Bytes(Text.size() * 2, '\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!Text.empty())
      std::memcpy(Bytes.data(), Text.data(), Bytes.size());
    return Bytes;
  }
  for (size_t I = 0; I < Text.size(); ++I) {
    Bytes[2 * I] = char(Text[I] & 0xFF);
    Bytes[2 * I + 1] = char(Text[I] >> 8);
  }
  return Bytes;
}

// The inverse of WideToItemBytes. The division drops a trailing odd byte, so 5 bytes give 2
// characters.
WideString ItemBytesToWide(std::string_view Bytes) {
  WideString Text(Bytes.size() / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!Text.empty())
      std::memcpy(Text.data(), Bytes.data(), Text.size() * 2);
    return Text;
  }
  // The casts to uint8_t matter where char is signed: a byte such as 0xE9 would otherwise extend
  // its sign into the upper half of the character.
  for (size_t I = 0; I < Text.size(); ++I)
    Text[I] = char16_t(uint8_t(Bytes[2 * I]) | (uint16_t(uint8_t(Bytes[2 * I + 1])) << 8));
  return Text;
}
}  // namespace mvx

void RaiseIfOddByteLength(int64_t Length) {
  if (Length % 2 != 0)
    throw EMarrowViewError(mvx::SMVUnicodeOperation);
}

void ReplaceNullChars(std::string& S) {
  for (char& Ch : S)
    if (Ch == '\0')
      Ch = '?';
}

void ReplaceAll(std::string& S, const std::string& Find, const std::string& Replacement) {
  // Searching from the start again would loop for ever when the replacement brings Find back.
  if (Find.empty() || Replacement.find(Find) != std::string::npos)
    return;
  // Each search restarts at the beginning so that matches formed by an earlier replacement are
  // found too: replacing two spaces by one turns four spaces into three, two and finally one.
  for (size_t At = S.find(Find); At != std::string::npos; At = S.find(Find))
    S.replace(At, Find.size(), Replacement);
}

// FItems starts at the document's own vector. All access goes through the pointer, so sharing
// needs no other change.
TCustomMVData::TCustomMVData() : FItems(&FOwnItems) {}

TCustomMVData::~TCustomMVData() {
  try {
    // Checkpoint records are held through raw pointers, so they have to be released here
    // explicitly.
    Clear();
  } catch (...) {
    // A destructor must not throw; notifications of a half-destroyed descendant are lost.
  }
}

// Settings through the root ---------------------------------------------------------------
// Each getter asks the root; a document that is its own root and stores nothing answers the
// default, so a bare document never recurses into itself.

#define MVX_FORWARD_TO(RootGetter, Call, Default)                                               \
  do {                                                                                          \
    TCustomMVData* Root = RootGetter();                                                         \
    if (Root == nullptr || Root == this)                                                        \
      return Default;                                                                           \
    return Root->Call;                                                                          \
  } while (false)

bool TCustomMVData::GetWordWrap() const { MVX_FORWARD_TO(GetAbsoluteRootData, GetWordWrap(), true); }
TMVOptions TCustomMVData::GetOptions() const { MVX_FORWARD_TO(GetRootData, GetOptions(), TMVOptions()); }
// The empty last argument turns the macro's default branch into a plain return, as a void method
// needs.
void TCustomMVData::SetOptions(TMVOptions Value) { MVX_FORWARD_TO(GetRootData, SetOptions(Value), ); }
TMVFOptions TCustomMVData::GetMVFOptions() const { MVX_FORWARD_TO(GetRootData, GetMVFOptions(), TMVFOptions()); }
void TCustomMVData::SetMVFOptions(TMVFOptions Value) { MVX_FORWARD_TO(GetRootData, SetMVFOptions(Value), ); }
TMVRTFOptions TCustomMVData::GetRTFOptions() const {
  MVX_FORWARD_TO(GetRootData, GetRTFOptions(), TMVRTFOptions());
}
void TCustomMVData::SetRTFOptions(TMVRTFOptions Value) { MVX_FORWARD_TO(GetRootData, SetRTFOptions(Value), ); }
uint8_t TCustomMVData::GetByteSetting() const { MVX_FORWARD_TO(GetRootData, GetByteSetting(), uint8_t(0)); }
void TCustomMVData::SetByteSetting(uint8_t Value) { MVX_FORWARD_TO(GetRootData, SetByteSetting(Value), ); }
TMVFReaderStyleMode TCustomMVData::GetMVFTextStylesReadMode() const {
  MVX_FORWARD_TO(GetRootData, GetMVFTextStylesReadMode(), mvf_sInsertMerge);
}
TMVFReaderStyleMode TCustomMVData::GetMVFParaStylesReadMode() const {
  MVX_FORWARD_TO(GetRootData, GetMVFParaStylesReadMode(), mvf_sInsertMerge);
}
int32_t TCustomMVData::GetMaxLength() const { MVX_FORWARD_TO(GetAbsoluteRootData, GetMaxLength(), 0); }
// Asks the direct parent, not the root, so the nearest document above that has a style sheet of
// its own decides.
IMVStyleSheet* TCustomMVData::GetMVStyle() const {
  TCustomMVData* Parent = GetParentData();
  if (Parent == nullptr || Parent == this)
    return nullptr;
  return Parent->GetMVStyle();
}
uintptr_t TCustomMVData::GetMVPalette() const { MVX_FORWARD_TO(GetRootData, GetMVPalette(), uintptr_t(0)); }
TMVPaletteAction TCustomMVData::GetDoInPaletteMode() const {
  MVX_FORWARD_TO(GetRootData, GetDoInPaletteMode(), mvpaDoNothing);
}
TMVBiDiMode TCustomMVData::GetBiDiMode() const { MVX_FORWARD_TO(GetRootData, GetBiDiMode(), mvbdUnspecified); }
std::string TCustomMVData::GetDelimiters() const { MVX_FORWARD_TO(GetRootData, GetDelimiters(), std::string()); }
TMVRTFReaderProperties* TCustomMVData::GetRTFReadProperties() const {
  MVX_FORWARD_TO(GetRootData, GetRTFReadProperties(), nullptr);
}
IMVControl* TCustomMVData::GetControl() const { MVX_FORWARD_TO(GetRootData, GetControl(), nullptr); }
// Only the absolute root's sink counts; a value in a nested document's FUndoSink is ignored while
// it has another root.
IMVUndoSink* TCustomMVData::GetUndoSink() const {
  TCustomMVData* Root = GetAbsoluteRootData();
  return Root && Root != this ? Root->GetUndoSink() : FUndoSink;
}
// The call climbs to the root, where the handler is installed, while Data still names the document
// that holds the item. True means that the handler did the saving; false tells the caller to save
// in its own way.
bool TCustomMVData::SaveItemToFile(const std::string& Path, TCustomMVData& Data, int32_t ItemNo,
                                   TMVSaveFormat Format, bool Unicode, std::string& Text) const {
  const TCustomMVData* Root = GetAbsoluteRootData();
  if (Root && Root != this)
    return Root->SaveItemToFile(Path, Data, ItemNo, Format, Unicode, Text);
  if (!OnSaveItemToFile)
    return false;
  // The handler must clear this flag to claim the item; one that leaves it alone gets the default
  // saving.
  bool DoDefault = true;
  OnSaveItemToFile(Path, Data, ItemNo, Format, Unicode, Text, DoDefault);
  return !DoDefault;
}

void TCustomMVData::DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text) {
  // Passing *this keeps the originating document known while the call climbs to the root.
  DoItemAction(Action, Item, Text, *this);
}

void TCustomMVData::DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text,
                                 TCustomMVData& Document) {
  MVX_FORWARD_TO(GetRootData, DoItemAction(Action, Item, Text, Document), );
}

void TCustomMVData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo) {
  DoControlAction(Action, Item, ItemNo, *this);
}

void TCustomMVData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                                    TCustomMVData& Document) {
  // Control actions go to the absolute root, whereas item actions go to the document GetRootData
  // answers.
  MVX_FORWARD_TO(GetAbsoluteRootData, DoControlAction(Action, Item, ItemNo, Document), );
}

#undef MVX_FORWARD_TO

// This class has no parent location to report, so it clears the result and answers -1.
int32_t TCustomMVData::GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const {
  Location.reset();
  return -1;
}

bool TCustomMVData::TagsArePChars() const { return GetOptions().Contains(mvoTagsArePChars); }

TMVTag TCustomMVData::CopyTag(const TMVTag& Tag) const { return Tag; }

// Item access ---------------------------------------------------------------------------------

void TCustomMVData::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
}

TCustomMVItemInfo* TCustomMVData::GetItem(int32_t Index) const {
  CheckIndex(Index);
  return (*FItems)[size_t(Index)].Item.get();
}

int32_t TCustomMVData::GetItemNo(const TCustomMVItemInfo* Item) const {
  if (Item == nullptr)
    return -1;
  for (size_t I = 0; I < FItems->size(); ++I)
    if ((*FItems)[I].Item.get() == Item)
      return int32_t(I);
  return -1;
}

// Turns the placeholder mvsDefStyle into a real text style, the default of the item's paragraph
// style. A paragraph default of 5 gives 5. A negative default, a paragraph number outside the
// sheet or a missing sheet gives 0. Other style numbers, including the negative ones of non-text
// items, pass unchanged.
int32_t TCustomMVData::ResolveStyleNo(int32_t StyleNo, int32_t ParaNo) const {
  if (StyleNo != mvsDefStyle)
    return StyleNo;
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style == nullptr || ParaNo < 0 || ParaNo >= Style->StyleCount(mvskPara))
    return 0;
  const int32_t Def = Style->ParaDefStyleNo(ParaNo);
  return Def < 0 ? 0 : Def;
}

int32_t TCustomMVData::GetActualStyleOfItem(const TCustomMVItemInfo& Item) const {
  return ResolveStyleNo(Item.StyleNo, Item.ParaNo);
}

int32_t TCustomMVData::GetItemStyleNo(int32_t Index) const { return GetActualStyleOfItem(*GetItem(Index)); }
int32_t TCustomMVData::GetItemParaNo(int32_t Index) const { return GetItem(Index)->ParaNo; }
uint8_t TCustomMVData::GetItemOptions(int32_t Index) const { return GetItem(Index)->ItemOptions; }
bool TCustomMVData::StartsNewLineAt(int32_t Index) const { return !GetItem(Index)->GetSameLineFlag(); }
bool TCustomMVData::StartsParagraphAt(int32_t Index) const { return GetItem(Index)->StartsParagraph(); }
bool TCustomMVData::HasPageBreakAt(int32_t Index) const { return GetItem(Index)->GetPageBreakFlag(); }

void TCustomMVData::SetPageBreakAt(int32_t Index, bool Value) {
  CheckIndex(Index);
  // A list marker starts its paragraph, so the break belongs to the marker.
  if (Index > 0 && GetItem(Index - 1)->StyleNo == mvsListMarker)
    --Index;
  GetItem(Index)->SetPageBreakFlag(Value);
}

TMVTag TCustomMVData::GetItemTag(int32_t Index) const { return GetItem(Index)->Tag; }
void TCustomMVData::SetItemTag(int32_t Index, const TMVTag& Tag) { GetItem(Index)->Tag = CopyTag(Tag); }

// Returns a reference into the list, so it is valid only until items are added or removed or this
// text is replaced.
const std::string& TCustomMVData::GetItemTextRaw(int32_t Index) const {
  CheckIndex(Index);
  return (*FItems)[size_t(Index)].Text;
}

void TCustomMVData::StoreText(int32_t Index, std::string Bytes) { (*FItems)[size_t(Index)].Text = std::move(Bytes); }

void TCustomMVData::SetItemTextRaw(int32_t Index, const std::string& Bytes) {
  // The length is checked before the text is stored, so a refused value leaves the old text in
  // place.
  if (GetItem(Index)->IsUnicode())
    RaiseIfOddByteLength(int64_t(Bytes.size()));
  StoreText(Index, Bytes);
}

AnsiString TCustomMVData::GetItemTextA(int32_t Index) const {
  const TCustomMVItemInfo* Item = GetItem(Index);
  const std::string& Bytes = GetItemTextRaw(Index);
  if (!Item->IsUnicode())
    return Bytes;
  return mvx::WideToAnsi(GetStyleCodePage(GetActualStyleOfItem(*Item)), mvx::ItemBytesToWide(Bytes));
}

WideString TCustomMVData::GetItemTextW(int32_t Index) const {
  const TCustomMVItemInfo* Item = GetItem(Index);
  const std::string& Bytes = GetItemTextRaw(Index);
  if (Item->IsUnicode())
    return mvx::ItemBytesToWide(Bytes);
  // Non-text items have negative style numbers and no text style to take a code page from, so
  // their names use the default one.
  const uint32_t CodePage = Item->StyleNo >= 0 ? GetStyleCodePage(GetActualStyleOfItem(*Item)) : GetDefaultCodePage();
  return mvx::AnsiToWide(CodePage, Bytes);
}

void TCustomMVData::SetItemText(int32_t Index, const AnsiString& Text) {
  const TCustomMVItemInfo* Item = GetItem(Index);
  if (!Item->IsUnicode()) {
    StoreText(Index, Text);
    return;
  }
  StoreText(Index, mvx::WideToItemBytes(mvx::AnsiToWide(GetStyleCodePage(GetActualStyleOfItem(*Item)), Text)));
}

void TCustomMVData::SetItemTextW(int32_t Index, const WideString& Text) {
  const TCustomMVItemInfo* Item = GetItem(Index);
  if (Item->IsUnicode()) {
    StoreText(Index, mvx::WideToItemBytes(Text));
    return;
  }
  const uint32_t CodePage = Item->StyleNo >= 0 ? GetStyleCodePage(GetActualStyleOfItem(*Item)) : GetDefaultCodePage();
  StoreText(Index, mvx::WideToAnsi(CodePage, Text));
}

// Counts UTF-16 code units, not characters as a reader sees them: 10 bytes of Unicode text are 5,
// and a surrogate pair counts as 2. An item that is not text counts as one.
int32_t TCustomMVData::GetItemLength(int32_t Index) const {
  const TCustomMVItemInfo* Item = GetItem(Index);
  if (Item->StyleNo < 0)
    return 1;
  const size_t Bytes = GetItemTextRaw(Index).size();
  return int32_t(Item->IsUnicode() ? Bytes / 2 : Bytes);
}

int32_t TCustomMVData::GetItemEndOffset(int32_t Index) const {
  if (GetItem(Index)->StyleNo < 0)
    return 1;
  // Text offsets start at 1, so the position behind the last of 5 characters is 6.
  return GetItemLength(Index) + 1;
}

// Must run before the static_cast in the methods below; a cast to the wrong item class would read
// foreign memory.
void TCustomMVData::CheckItemClass(int32_t Index, const TMVItemClass& Class) const {
  if (!GetItem(Index)->InheritsFrom(Class))
    throw EMarrowViewError(mvx::SMVWrongItemClass);
}

void TCustomMVData::GetBreakInfo(int32_t Index, uint8_t& LineWidth, uint8_t& BreakStyle, TColor& LineColor,
                                 TMVTag& Tag) const {
  CheckItemClass(Index, TMVBreakItemInfo::ClassInfo);
  const auto* Break = static_cast<const TMVBreakItemInfo*>(GetItem(Index));
  LineWidth = Break->LineWidth;
  BreakStyle = Break->BreakStyle;
  LineColor = Break->LineColor;
  Tag = Break->Tag;
}

void TCustomMVData::GetBulletInfo(int32_t Index, std::string& Name, int32_t& ImageIndex, TCustomImageList*& ImageList,
                                  TMVTag& Tag) const {
  CheckItemClass(Index, TMVBulletItemInfo::ClassInfo);
  const auto* Bullet = static_cast<const TMVBulletItemInfo*>(GetItem(Index));
  Name = GetItemTextRaw(Index);
  ImageIndex = Bullet->ImageIndex;
  ImageList = Bullet->ImageList;
  Tag = Bullet->Tag;
}

void TCustomMVData::SetBulletInfo(int32_t Index, const std::string& Name, int32_t ImageIndex, const TMVTag& Tag) {
  CheckItemClass(Index, TMVBulletItemInfo::ClassInfo);
  static_cast<TMVBulletItemInfo*>(GetItem(Index))->ImageIndex = ImageIndex;
  SetItemTag(Index, Tag);
  StoreText(Index, Name);
}

void TCustomMVData::GetControlInfo(int32_t Index, std::string& Name, IMVControl*& Control, TMVVAlign& VAlign,
                                   TMVTag& Tag) const {
  CheckItemClass(Index, TMVControlItemInfo::ClassInfo);
  const auto* Item = static_cast<const TMVControlItemInfo*>(GetItem(Index));
  Name = GetItemTextRaw(Index);
  // The item keeps ownership: the pointer handed out is valid only as long as the item holds this
  // control.
  Control = Item->Control.get();
  VAlign = Item->VAlign;
  Tag = Item->Tag;
}

int32_t TCustomMVData::FindControlItemNo(const void* Control) const {
  for (int32_t I = 0; I < GetItemCount(); ++I)
    if (GetItem(I)->OwnsControl(Control))
      return I;
  return -1;
}

bool TCustomMVData::GetItemExtraIntProperty(int32_t Index, TMVExtraItemProperty Prop, int32_t& Value) const {
  return GetItem(Index)->GetExtraIntProperty(Prop, Value);
}

bool TCustomMVData::SetItemExtraIntProperty(int32_t Index, TMVExtraItemProperty Prop, int32_t Value) {
  TCustomMVItemInfo* Item = GetItem(Index);
  const bool Result = Item->SetExtraIntProperty(Prop, Value);
  // These three properties affect what the item derived for its document, so it is told to update.
  // It happens only after the item accepted the value.
  if (Result && (Prop == mvepImageWidth || Prop == mvepImageHeight || Prop == mvepAnimationInterval))
    Item->UpdateForDocument(this);
  return Result;
}

bool TCustomMVData::GetItemExtraStrProperty(int32_t Index, TMVExtraItemStrProperty Prop, std::string& Value) const {
  return GetItem(Index)->GetExtraStrProperty(Prop, Value);
}

bool TCustomMVData::SetItemExtraStrProperty(int32_t Index, TMVExtraItemStrProperty Prop, const std::string& Value) {
  return GetItem(Index)->SetExtraStrProperty(Prop, Value);
}

// Appending -----------------------------------------------------------------------------------

void TCustomMVData::AddItem(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  if (!Item)
    throw EMarrowViewError(mvx::SMVParameterNil);
  // A load appends items by the million: the last item is looked at once, without the index
  // check of GetItem.
  TCustomMVItemInfo* Last = FItems->empty() ? nullptr : FItems->back().Item.get();
  // 1. ParaNo -1 continues the line of the last item unless that is a full-line item.
  if (Item->ParaNo == -1 && Last != nullptr && !Last->GetBoolProperty(mviqFullLine)) {
    // The item takes over the last item's paragraph number: after an item of paragraph 3 it gets 3
    // as well. Returning here skips the steps below, which would clear the same-line flag again.
    Item->SetSameLineFlag(true);
    Item->ParaNo = Last->ParaNo;
    AppendPrepared(std::move(Text), std::move(Item));
    return;
  }
  // 2. A list marker is never the last item of its paragraph.
  if (Last != nullptr && Last->StyleNo == mvsListMarker) {
    // ParaNo -1 sends the empty text item through step 1 of a nested call, so it lands on the
    // marker's line and closes that paragraph. An item that itself continues the marker's line
    // returned earlier and needs no filler.
    auto Filler = std::make_unique<TMVTextItemInfo>(this);
    Filler->StyleNo = 0;
    Filler->ParaNo = -1;
    AddItem(std::string(), std::move(Filler));
  }
  // 3. A paragraph start, or a line break when asked (or when new paragraphs are not allowed).
  uint8_t Options = uint8_t(Item->ItemOptions & ~(mvioSameAsPrev | mvioBR));
  // Both line flags were cleared above, and the line break comes back only where it has a meaning:
  // not for the first item of the list, and not for a full-line item, which has its line to
  // itself.
  if (((Item->ItemOptions & mvioBR) != 0 || !FAllowNewParas) && !FItems->empty() &&
      !Item->GetBoolProperty(mviqFullLine))
    Options = uint8_t(Options | mvioBR);
  Item->ItemOptions = Options;
  // 4.
  if (Item->ParaNo == -1)
    Item->ParaNo = 0;
  AppendPrepared(std::move(Text), std::move(Item));
}

// Skips the paragraph and line rules of AddItem, so the caller must supply a ParaNo and flags that
// already fit the preceding item. Checkpoints, palette and notifications are still handled.
void TCustomMVData::AddItemAsIs(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  if (!Item)
    throw EMarrowViewError(mvx::SMVParameterNil);
  AppendPrepared(std::move(Text), std::move(Item));
}

// Count is the number of items to come, on top of those present. It only avoids reallocations and
// adds nothing.
void TCustomMVData::ReserveItems(int32_t Count) {
  if (Count > 0)
    FItems->reserve(FItems->size() + size_t(Count));
}

void TCustomMVData::AppendPrepared(std::string&& Text, std::unique_ptr<TCustomMVItemInfo>&& Item) {
  // 5. A carried checkpoint record becomes the pending checkpoint (an existing pending one
  // wins), and the carried record is released.
  if (Item->Checkpoint != nullptr) {
    // The temporary owner frees the carried record on each path, also when a checkpoint is already
    // pending and the carried one is dropped.
    std::unique_ptr<TMVCPInfo> Carried(Item->Checkpoint);
    Item->Checkpoint = nullptr;
    if (FNotAddedCP == nullptr) {
      AddCheckpoint(Carried->Name, Carried->RaiseEvent, Carried->Tag);
      // AddCheckpoint has just created the pending record but takes no persistence argument, so
      // the flag is copied separately.
      FNotAddedCP->Persistent = Carried->Persistent;
    }
  }
  // 6.
  if (FNotAddedCP != nullptr)
    AttachPendingCheckpoint(*Item);
  // 7. Palette.
  Item->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetMVPalette());
  // 8.
  Item->Inserting(this, Text, false);
  // The object stays where it is when its owner moves into the list, so this pointer can still
  // deliver the Inserted call. Inserting ran before the text was stored because it may change that
  // text.
  TCustomMVItemInfo* Added = Item.get();
  FItems->push_back(TMVItemEntry{std::move(Text), std::move(Item)});
  Added->Inserted(this, GetItemCount() - 1);
}

void TCustomMVData::AttachPendingCheckpoint(TCustomMVItemInfo& Item) {
  if (FNotAddedCP == nullptr)
    return;
  // The pending record goes to the tail of the chain, which is the right place only because the
  // item is being appended. FCPCount stays the same, since AddCheckpoint counted the record when
  // it was made.
  TMVCPInfo* CP = FNotAddedCP;
  FNotAddedCP = nullptr;
  CP->Prev = FLastCP;
  CP->Next = nullptr;
  CP->ItemInfo = &Item;
  if (FLastCP != nullptr)
    FLastCP->Next = CP;
  else
    FFirstCP = CP;
  FLastCP = CP;
  Item.Checkpoint = CP;
}

namespace {
// Whether text style Resolved of Sheet keeps UTF-16 text.
bool IsUnicodeTextStyle(const IMVStyleSheet* Sheet, int32_t Resolved) {
  // The range test comes before the query, so a resolved number that the sheet does not contain
  // counts as non-Unicode.
  return Sheet != nullptr && Resolved >= 0 && Resolved < Sheet->StyleCount(mvskText) && Sheet->IsUnicodeStyle(Resolved);
}
}  // namespace

void TCustomMVData::AddTextRaw(std::string Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = StyleNo < 0 ? mvsDefStyle : StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = CopyTag(Tag);
  // With ParaNo -1 the item will join the last item's paragraph, so the default style must be
  // resolved against that paragraph. Otherwise the Unicode flag could be chosen for the wrong
  // style.
  const int32_t Resolved =
      ResolveStyleNo(Item->StyleNo, ParaNo == -1 && GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : ParaNo);
  if (IsUnicodeTextStyle(GetMVStyle(), Resolved)) {
    Item->ItemOptions = uint8_t(Item->ItemOptions | mvioUnicode);
    RaiseIfOddByteLength(int64_t(Text.size()));
  }
  AddItem(std::move(Text), std::move(Item));
}

// Copy must already be in the encoding of the resolved style: UTF-16 bytes for a Unicode style,
// code page bytes otherwise. AddText and AddTextW convert before they call this.
void TCustomMVData::AddTextInternal(std::string Copy, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  // The item AddTextRaw makes, with the style looked up once for both: a load or a table
  // import adds text items by the hundred thousand, and each look-up walks up to the root.
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = StyleNo < 0 ? mvsDefStyle : StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = CopyTag(Tag);
  const int32_t Resolved =
      ResolveStyleNo(Item->StyleNo, ParaNo == -1 && GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : ParaNo);
  const bool Unicode = IsUnicodeTextStyle(GetMVStyle(), Resolved);
  // Tabs become spaces; in UTF-16 text only whole code units are replaced.
  if (Unicode) {
    // Steps by whole code units, low byte first. A tab is 09 00, while the bytes 09 01 are the
    // single character U+0109 and must not be altered.
    for (size_t I = 0; I + 1 < Copy.size(); I += 2)
      if (Copy[I] == '\t' && Copy[I + 1] == '\0')
        Copy[I] = ' ';
    Item->ItemOptions = uint8_t(Item->ItemOptions | mvioUnicode);
    // Throws before AddItem is reached, so text of odd length leaves the document unchanged.
    RaiseIfOddByteLength(int64_t(Copy.size()));
  } else {
    for (char& Ch : Copy)
      if (Ch == '\t')
        Ch = ' ';
  }
  AddItem(std::move(Copy), std::move(Item));
}

void TCustomMVData::AddTextNoTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  AddTextInternal(Text, StyleNo, ParaNo, int32_t(0));
}

void TCustomMVData::AddText(AnsiString Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  const int32_t Stored = StyleNo < 0 ? mvsDefStyle : StyleNo;
  // Resolves the style just as AddTextInternal will, so the bytes produced here and the Unicode
  // flag set there agree.
  const int32_t Resolved =
      ResolveStyleNo(Stored, ParaNo == -1 && GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : ParaNo);
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style != nullptr && Resolved >= 0 && Resolved < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(Resolved)) {
    AddTextInternal(mvx::WideToItemBytes(mvx::AnsiToWide(GetStyleCodePage(Resolved), Text)), StyleNo, ParaNo, Tag);
    return;
  }
  AddTextInternal(std::move(Text), StyleNo, ParaNo, Tag);
}

void TCustomMVData::AddTextW(const WideString& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag) {
  const int32_t Stored = StyleNo < 0 ? mvsDefStyle : StyleNo;
  const int32_t Resolved =
      ResolveStyleNo(Stored, ParaNo == -1 && GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : ParaNo);
  const IMVStyleSheet* Style = GetMVStyle();
  if (Style != nullptr && Resolved >= 0 && Resolved < Style->StyleCount(mvskText) && Style->IsUnicodeStyle(Resolved)) {
    AddTextInternal(mvx::WideToItemBytes(Text), StyleNo, ParaNo, Tag);
    return;
  }
  // For a style that does not keep Unicode the text is reduced to the code page of that style.
  AddTextInternal(mvx::WideToAnsi(GetStyleCodePage(Resolved), Text), StyleNo, ParaNo, Tag);
}

void TCustomMVData::AddBreak(uint8_t Width, uint8_t Style, TColor Color, const TMVTag& Tag) {
  // A break has no text of its own, so an empty string is stored beside it and the lists of items
  // and texts stay paired.
  auto Item = std::make_unique<TMVBreakItemInfo>(this, Width, Style, Color);
  Item->Tag = CopyTag(Tag);
  AddItem(std::string(), std::move(Item));
}

// Checkpoints ---------------------------------------------------------------------------------

int32_t TCustomMVData::AddCheckpoint(const std::string& Name, bool RaiseEvent, const TMVTag& Tag) {
  if (FNotAddedCP != nullptr)
    return FCPCount - 1;
  auto CP = std::make_unique<TMVCPInfo>();
  CP->Name = Name;
  CP->RaiseEvent = RaiseEvent;
  CP->Tag = CopyTag(Tag);
  FNotAddedCP = CP.release();
  return FCPCount++;
}

void TCustomMVData::AddCheckpointToItem(int32_t Index, const TMVTag& Tag, const std::string& Name, bool RaiseEvent) {
  TCustomMVItemInfo* Item = GetItem(Index);
  if (Item->Checkpoint != nullptr)
    throw EMarrowViewError(mvx::SMVCheckpointExists);
  auto CP = std::make_unique<TMVCPInfo>();
  CP->Name = Name;
  CP->RaiseEvent = RaiseEvent;
  CP->Tag = CopyTag(Tag);
  CP->ItemInfo = Item;
  Item->Checkpoint = CP.release();
  // The count must rise before LinkCheckpoint runs. That refreshes item numbers and stops after as
  // many records as the count allows, so with the old count it would miss the last checkpoint of
  // the document.
  ++FCPCount;
  LinkCheckpoint(Item->Checkpoint, Index);
}

void TCustomMVData::SetCheckpointInfo(int32_t Index, const TMVTag& Tag, const std::string& Name, bool RaiseEvent) {
  TCustomMVItemInfo* Item = GetItem(Index);
  if (Item->Checkpoint == nullptr) {
    AddCheckpointToItem(Index, Tag, Name, RaiseEvent);
    return;
  }
  // An existing record is changed in place, so it keeps its position in the chain and pointers to
  // it stay valid.
  Item->Checkpoint->Tag = CopyTag(Tag);
  Item->Checkpoint->Name = Name;
  Item->Checkpoint->RaiseEvent = RaiseEvent;
}

TMVCPInfo* TCustomMVData::GetItemCheckpoint(int32_t Index) const { return GetItem(Index)->Checkpoint; }

int32_t TCustomMVData::GetCheckpointIndex(const TMVCPInfo* Checkpoint) const {
  if (Checkpoint == nullptr)
    throw EMarrowViewError(mvx::SMVParameterNil);
  int32_t Index = 0;
  for (const TMVCPInfo* CP = FFirstCP; CP != nullptr; CP = CP->Next, ++Index)
    if (CP == Checkpoint)
      return Index;
  // The pending record is not in the chain. The loop has left Index at the number of linked
  // records, which is the index AddCheckpoint reported for it.
  if (Checkpoint == FNotAddedCP)
    return Index;
  throw EMarrowViewError(mvx::SMVInvalidCheckpoint);
}

void TCustomMVData::GetCheckpointInfo(const TMVCPInfo* Checkpoint, TMVTag& Tag, std::string& Name,
                                      bool& RaiseEvent) const {
  if (Checkpoint == nullptr)
    throw EMarrowViewError(mvx::SMVParameterNil);
  Tag = Checkpoint->Tag;
  Name = Checkpoint->Name;
  RaiseEvent = Checkpoint->RaiseEvent;
}

// ItemNo in a record is a cache that goes stale when items are inserted or deleted, so code that
// compares positions must call this first. The scan ends as soon as each linked record was met;
// the pending one is left out of that number because no item carries it.
void TCustomMVData::RefreshCheckpointIndexes() {
  int32_t Found = 0;
  const int32_t Linked = FCPCount - (FNotAddedCP != nullptr ? 1 : 0);
  for (int32_t I = 0; I < GetItemCount() && Found < Linked; ++I)
    if (TMVCPInfo* CP = (*FItems)[size_t(I)].Item->Checkpoint) {
      CP->ItemNo = I;
      ++Found;
    }
}

TMVCPInfo* TCustomMVData::FindCheckpointBefore(int32_t Index) {
  RefreshCheckpointIndexes();
  TMVCPInfo* Result = nullptr;
  // The chain follows item order, so the last match is the nearest one: with checkpoints at items
  // 2, 5 and 9, index 7 gives the one at 5.
  for (TMVCPInfo* CP = FFirstCP; CP != nullptr; CP = CP->Next)
    if (CP->ItemNo < Index)
      Result = CP;
  return Result;
}

void TCustomMVData::LinkCheckpoint(TMVCPInfo* Checkpoint, int32_t Index) {
  if (Checkpoint == nullptr || Index == -1)
    return;
  // The comparisons below use the ItemNo of other records, which must be current or the new one
  // would land in the wrong place.
  RefreshCheckpointIndexes();
  Checkpoint->ItemNo = Index;
  Checkpoint->Prev = nullptr;
  Checkpoint->Next = nullptr;
  if (FFirstCP == nullptr) {
    FFirstCP = FLastCP = Checkpoint;
    return;
  }
  if (Index < FFirstCP->ItemNo) {
    Checkpoint->Next = FFirstCP;
    FFirstCP->Prev = Checkpoint;
    FFirstCP = Checkpoint;
    return;
  }
  if (Index < FLastCP->ItemNo) {
    TMVCPInfo* After = FFirstCP;
    // Stops at the last record that is not beyond Index: for item 7 in a chain of 2, 5 and 9 it
    // stops at 5, and the new record goes between 5 and 9.
    while (After->Next != nullptr && After->Next->ItemNo <= Index)
      After = After->Next;
    Checkpoint->Prev = After;
    Checkpoint->Next = After->Next;
    if (After->Next != nullptr)
      After->Next->Prev = Checkpoint;
    After->Next = Checkpoint;
    return;
  }
  Checkpoint->Prev = FLastCP;
  FLastCP->Next = Checkpoint;
  FLastCP = Checkpoint;
}

// Takes the record out of the chain without deleting it; the caller then owns it. It also works on
// a record that is in no chain, since its links are null and neither end points to it.
void TCustomMVData::UnlinkCheckpoint(TMVCPInfo* Checkpoint, bool Decrement) {
  if (Checkpoint == nullptr)
    return;
  // The item's pointer is cleared only while it still names this record, so a record attached to
  // the item since then is not lost.
  if (Checkpoint->ItemInfo != nullptr && Checkpoint->ItemInfo->Checkpoint == Checkpoint)
    Checkpoint->ItemInfo->Checkpoint = nullptr;
  Checkpoint->ItemInfo = nullptr;
  // The ends of the chain are moved while the record's own links are still intact; they are reset
  // only after both neighbours were joined.
  if (FFirstCP == Checkpoint)
    FFirstCP = Checkpoint->Next;
  if (FLastCP == Checkpoint)
    FLastCP = Checkpoint->Prev;
  if (Checkpoint->Prev != nullptr)
    Checkpoint->Prev->Next = Checkpoint->Next;
  if (Checkpoint->Next != nullptr)
    Checkpoint->Next->Prev = Checkpoint->Prev;
  Checkpoint->Prev = Checkpoint->Next = nullptr;
  if (Decrement)
    --FCPCount;
}

void TCustomMVData::FreeCheckpoint(TMVCPInfo*& Checkpoint, bool Unlink, bool Decrement) {
  if (Checkpoint == nullptr)
    return;
  // Passes false so that the count falls only once, at the end of this method, even when both
  // flags are set.
  if (Unlink)
    UnlinkCheckpoint(Checkpoint, false);
  TMVCPInfo* Record = Checkpoint;  // Checkpoint may be a reference to FNotAddedCP itself
  Checkpoint = nullptr;
  if (Record == FNotAddedCP)
    FNotAddedCP = nullptr;
  delete Record;
  if (Decrement)
    --FCPCount;
}

// Removing and moving -------------------------------------------------------------------------

void TCustomMVData::FreeItem(std::unique_ptr<TCustomMVItemInfo> Item, bool Clearing) {
  if (!Item)
    return;
  // A nested document being cleared (a deleted table's cells) still renumbers the root's
  // list: the entries after its own go on being shown.
  const bool Renumber = !(Clearing && KeepsOwnNumberingLists());
  // The numbering lists refer to the item itself, so it must leave them while it still exists. It
  // is destroyed when this method returns, because the parameter owns it.
  if (Item->InheritsFrom(TMVSeqItemInfo::ClassInfo))
    RemoveSeqFromList(static_cast<TMVSeqItemInfo*>(Item.get()), Renumber);
  else if (Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo))
    RemoveMarkerFromList(static_cast<TMVMarkerItemInfo*>(Item.get()), Renumber);
  // A local copy is passed because unlinking clears the item's own pointer before the record is
  // deleted.
  TMVCPInfo* CP = Item->Checkpoint;
  FreeCheckpoint(CP, true, true);
  Item->Checkpoint = nullptr;
}

// Leaves an entry with a null item in the list, so the caller has to erase the entry afterwards.
// Handlers are called first, while the item is still complete and found at its index.
void TCustomMVData::FreeItemAt(int32_t Index, bool Clearing) {
  CheckIndex(Index);
  TMVItemEntry& Entry = (*FItems)[size_t(Index)];
  DoItemAction(mviaDestroying, Entry.Item.get(), Entry.Text);
  if (Entry.Item->StyleNo == mvsComponent)
    DoControlAction(mvcaDestroy, Entry.Item.get(), Index);
  FreeItem(std::move(Entry.Item), Clearing);
}

void TCustomMVData::DeleteItems(int32_t Index, int32_t Count) {
  // A shared list belongs to another document, so it is never shortened from here. An index or
  // count out of range is ignored without an error.
  if (SharesItems() || Index < 0 || Index >= GetItemCount() || Count <= 0)
    return;
  // The sum is formed in 64 bits because Count may be very large. With 10 items, index 7 and count
  // 5, three are deleted.
  if (int64_t(Index) + Count > GetItemCount())
    Count = GetItemCount() - Index;
  for (int32_t I = Index; I < Index + Count; ++I)
    FreeItemAt(I, false);
  // Erasing once at the end keeps the indexes stable while items are freed and shifts the
  // following entries only one time. Until then the freed entries hold null items.
  FItems->erase(FItems->begin() + Index, FItems->begin() + Index + Count);
}

void TCustomMVData::Clear() {
  // The restorer below puts the clearing bit back to this value even when a handler throws, and a
  // Clear called inside another leaves the outer one's bit set.
  const uint32_t Saved = FState & mvstClearing;
  FState |= mvstClearing;
  struct TRestore {
    TCustomMVData& Self;
    uint32_t Saved;
    ~TRestore() { Self.FState = (Self.FState & ~mvstClearing) | Saved; }
  } Restore{*this, Saved};
  FState &= ~(mvstFirstParaAborted | mvstLastParaAborted);
  FirstParaListNo = -1;
  FirstParaLevel = -1;
  // A list shared from another document is never freed here, also while the sharing
  // document's destructors run and SharesItems no longer answers for it.
  if (!SharesItems() && FItems == &FOwnItems) {
    DropOwnNumberingLists();
    // Each item's text goes with it: freed side by side, the blocks merge with the free space
    // before them at once instead of being sorted into the allocator's lists one by one.
    for (int32_t I = 0; I < GetItemCount(); ++I) {
      // An entry may already be null when an earlier deletion was interrupted by an exception
      // between freeing and erasing.
      if ((*FItems)[size_t(I)].Item)
        FreeItemAt(I, true);
      std::string().swap((*FItems)[size_t(I)].Text);
    }
    FItems->clear();
  }
  // The pending record is in no chain, so it needs no unlinking, but it was counted when created
  // and has to be subtracted.
  FreeCheckpoint(FNotAddedCP, false, true);
  // Records of owned items were unlinked one by one above. With a shared list nothing was freed,
  // and this document merely lets go of its chain.
  FFirstCP = nullptr;
  FLastCP = nullptr;
}

// An index equal to the item count is allowed and appends. This version creates no list and
// answers -1 for NewListNo.
bool TCustomMVData::InsertItemObject(int32_t& Index, std::string& Text, int32_t& NewListNo, bool& EditorFlag, bool,
                                     std::unique_ptr<TCustomMVItemInfo>& Item) {
  NewListNo = -1;
  EditorFlag = false;
  if (!Item || Index < 0 || Index > GetItemCount())
    throw EMarrowViewError(mvx::SMVItemIndexOutOfBounds);
  InsertItemDirect(Index, Text, std::move(Item));
  // Inserting may have changed the text, so the caller gets back what was really stored.
  Text = (*FItems)[size_t(Index)].Text;
  return true;
}

// The index must already have been checked. Unlike AppendPrepared this does not process
// checkpoints or the palette.
void TCustomMVData::InsertItemDirect(int32_t Index, std::string Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  Item->Inserting(this, Text, false);
  TCustomMVItemInfo* Inserted = Item.get();
  FItems->insert(FItems->begin() + Index, TMVItemEntry{std::move(Text), std::move(Item)});
  Inserted->Inserted(this, Index);
  // Numbering comes last because the lists are given an index, and the item can be found there
  // only after the insertion.
  if (Inserted->InheritsFrom(TMVSeqItemInfo::ClassInfo))
    AddSeqInList(Index);
  else if (Inserted->InheritsFrom(TMVMarkerItemInfo::ClassInfo))
    AddMarkerInList(Index);
}

void TCustomMVData::MoveItemsFrom(TCustomMVData* Source) {
  if (Source == nullptr || Source == this)
    return;
  // Checked before anything moves, so a mismatch leaves both documents as they were.
  if (TagsArePChars() != Source->TagsArePChars())
    throw EMarrowViewError(mvx::SMVTagsMismatch);
  TMVItemEntries Moved = std::move(*Source->FItems);
  Source->FItems->clear();
  // The source's pending record is set aside before its fields are cleared. The linked records
  // need no such care: they travel with their items, and AddItem counts them anew in this
  // document.
  TMVCPInfo* SourcePending = Source->FNotAddedCP;
  Source->FFirstCP = Source->FLastCP = Source->FNotAddedCP = nullptr;
  Source->FCPCount = 0;
  for (TMVItemEntry& Entry : Moved) {
    // The carried record is detached from the source's chain; AddItem copies and frees it.
    if (Entry.Item->Checkpoint != nullptr)
      Entry.Item->Checkpoint->ItemInfo = nullptr;
    // AddItem clears the same-line flag unless ParaNo is -1, so without this an item that
    // continued a line would start a new paragraph after the move.
    if (Entry.Item->GetSameLineFlag())
      Entry.Item->ParaNo = -1;
    AddItem(Entry.Text, std::move(Entry.Item));
  }
  if (SourcePending != nullptr) {
    // A record can still be pending here only when no item was moved, since appending one would
    // have attached it. Then the target's own record wins and the source's is deleted. Otherwise
    // the source's becomes pending here and is counted.
    if (FNotAddedCP != nullptr) {
      delete SourcePending;
    } else {
      FNotAddedCP = SourcePending;
      ++FCPCount;
    }
  }
  // The flag marks the source as moving while Clear resets what remains of it. The items are gone
  // from its list by then, so none is destroyed.
  Source->FState |= mvstMovingItems;
  Source->Clear();
  Source->FState &= ~mvstMovingItems;
}

void TCustomMVData::ShareItemsFrom(TCustomMVData* Source) {
  // Only a document that declares itself as sharing may do this; for others the call has no
  // effect.
  if (Source == nullptr || !SharesItems())
    return;
  Clear();
  // Both documents now use one vector, so changes made through Source show here at once. The
  // list's owner must outlive this document's use of it. When Source shares too, the pointer leads
  // straight to the original list.
  FItems = Source->FItems;
}

// Redirects the pointer without clearing Target or asking SharesItems. Items in Target's own
// vector stay there but are out of reach until the pointer is set back.
void TCustomMVData::AssignItemsReference(TCustomMVData& Target, TCustomMVData& Source) {
  Target.FItems = Source.FItems;
}
