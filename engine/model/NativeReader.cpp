// The native-format reader. The stream is parsed completely into staged items, style tables
// and document data first; only a stream that reads without fault is then applied to the
// document, so a damaged file or paste never costs the target anything.
#include <exception>
#include <optional>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "platform/pictures/Picture.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/ComponentStream.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace mvx {

namespace {

enum TLineKind { lkText, lkBinary, lkUTF16 };

struct TStagedItem {
  std::string Text;
  std::unique_ptr<TCustomMVItemInfo> Item;
  std::unique_ptr<TMVCPInfo> Checkpoint;
};

class TMVFReader {
public:
  TMVFReader(TCustomMVData& Data, bool DocumentWide, TMVLayoutInfo* Layout, TMVBackground* Background)
      : FData(Data), FDocumentWide(DocumentWide), FLayoutTarget(Layout), FBackgroundTarget(Background),
        FOptions(Data.GetMVFOptions()), FStyle(dynamic_cast<TMVStyle*>(Data.GetMVStyle())),
        FStringTags(Data.GetOptions().Contains(mvoTagsArePChars)) {}

  // Parses everything; false for any fault.
  bool Parse(std::string_view Bytes);
  // Applies what was parsed at Index.
  void Apply(int32_t Index, TColor& Color, bool ClearFirst);
  uint8_t Warnings() const { return FWarnings; }

private:
  bool NextLine(TLineKind Kind, std::string_view& Line);
  bool ReadRecord();
  bool ReadStyleTable(TMVFExtraKind Kind, std::string_view Bytes);
  int32_t TextStyleCount() const;
  int32_t ParaStyleCount() const;
  bool MapTextStyle(int32_t& StyleNo, bool DropInstead, bool& Drop);
  bool MapParaStyle(int32_t& ParaNo);
  int32_t ListStyleCount() const;
  void MapListNo(int32_t& ListNo);
  void MapThroughListMap(int32_t& ListNo);
  bool StyleRef(std::string_view& Cursor, bool Para, int32_t& Value);
  void Stage(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item);
  bool StageText(const TCustomMVItemInfo& Header, int32_t SaveFormat, std::string_view Line);

  TCustomMVData& FData;
  bool FDocumentWide;
  TMVLayoutInfo* FLayoutTarget;
  TMVBackground* FBackgroundTarget;
  TMVFOptions FOptions;
  TMVStyle* FStyle;
  bool FStringTags;

  std::optional<TMVFLineReader> FReader;
  bool FAfterText = false;  // a text line was read; its line end is still ahead
  int32_t FMajor = 1;
  int32_t FMinor = 0;
  uint8_t FWarnings = 0;

  std::vector<TStagedItem> FItems;
  std::unique_ptr<TMVCPInfo> FPendingCheckpoint;
  std::unique_ptr<TFontInfos> FTextStyles;  // the sheet's text styles after this read
  std::unique_ptr<TParaInfos> FParaStyles;
  std::unique_ptr<TMVIntegerList> FTextMap;
  std::unique_ptr<TMVIntegerList> FParaMap;
  std::unique_ptr<TMVListInfos> FListStyles;
  std::unique_ptr<TMVIntegerList> FListMap;
  std::optional<TMVLayoutInfo> FLayout;
  std::optional<std::string> FPrevMarkers;  // the checked stream form of the preceding markers
  std::optional<std::vector<std::string>> FProperties;
  std::optional<std::vector<std::string>> FParameters;
  std::optional<std::pair<int32_t, TColor>> FBackStyle;
  std::unique_ptr<TGraphic> FBackPicture;
  bool FBackPictureRead = false;
};

bool TMVFReader::NextLine(TLineKind Kind, std::string_view& Line) {
  if (FAfterText) {
    FAfterText = false;
    if (Kind == lkText)
      FReader->SkipLineEnd();
    else if (!FReader->RequireCRLF())
      return false;
  }
  switch (Kind) {
  case lkText:
    FAfterText = true;
    return FReader->ReadTextLine(Line);
  case lkBinary:
    return FReader->ReadBinaryBlock(Line);
  case lkUTF16:
    return FReader->ReadUTF16Line(Line);
  }
  return false;
}

int32_t TMVFReader::TextStyleCount() const {
  if (FTextStyles) return FTextStyles->Count();
  return FStyle != nullptr ? FStyle->TextStyles().Count() : 0;
}

int32_t TMVFReader::ParaStyleCount() const {
  if (FParaStyles) return FParaStyles->Count();
  return FStyle != nullptr ? FStyle->ParaStyles().Count() : 0;
}

bool TMVFReader::StyleRef(std::string_view& Cursor, bool Para, int32_t& Value) {
  if (Cursor.empty() || Cursor.front() != '"') return MVFReadInteger(Cursor, Value);
  std::string Name;
  if (!MVFReadQuotedString(Cursor, Name)) return false;
  Value = 0;
  if (FStyle == nullptr) return true;
  const TCustomMVInfos& Styles = Para ? static_cast<const TCustomMVInfos&>(FParaStyles ? *FParaStyles : FStyle->ParaStyles())
                                      : static_cast<const TCustomMVInfos&>(FTextStyles ? *FTextStyles : FStyle->TextStyles());
  for (int32_t I = 0; I < Styles.Count(); ++I)
    if (Styles.Info(I)->StyleName() == Name) {
      Value = I;
      break;
    }
  return true;
}

bool TMVFReader::MapTextStyle(int32_t& StyleNo, bool DropInstead, bool& Drop) {
  const bool ToZero = FOptions.Contains(mvfoConvUnknownStylesToZero);
  if (StyleNo == mvsDefStyle) return true;
  if (FTextMap && StyleNo >= 0) {
    if (StyleNo < FTextMap->Count()) {
      StyleNo = FTextMap->GetItem(StyleNo);
    } else {
      FWarnings |= mvfwStyleIndex;
      if (!ToZero) return DropInstead ? (Drop = true) : false;
      StyleNo = 0;
    }
  }
  if (StyleNo < 0 || StyleNo >= TextStyleCount()) {
    FWarnings |= mvfwStyleIndex;
    if (!ToZero) return DropInstead ? (Drop = true) : false;
    StyleNo = 0;
  }
  return true;
}

int32_t TMVFReader::ListStyleCount() const {
  if (FListStyles) return FListStyles->Count();
  return FStyle != nullptr ? FStyle->ListStyles().Count() : 0;
}

// A marker's list number goes through the list style map of this read; one the style sheet
// does not have is a warning and becomes the first list, or no list when there are none.
void TMVFReader::MapListNo(int32_t& ListNo) {
  if (ListNo < 0) return;
  MapThroughListMap(ListNo);
  if (ListNo >= ListStyleCount()) {
    FWarnings |= mvfwStyleIndex;
    ListNo = ListStyleCount() > 0 ? 0 : -1;
  }
}

// A list number of the stream as a list of the style sheet after this read: through the list
// style map when the stream's lists were matched or merged; one beyond the map is a warning and
// becomes the first list.
void TMVFReader::MapThroughListMap(int32_t& ListNo) {
  if (ListNo < 0 || !FListMap) return;
  if (ListNo < FListMap->Count()) {
    ListNo = FListMap->GetItem(ListNo);
  } else {
    FWarnings |= mvfwStyleIndex;
    ListNo = 0;
  }
}

bool TMVFReader::MapParaStyle(int32_t& ParaNo) {
  if (ParaNo < 0) return true;
  if (FParaMap) {
    if (ParaNo >= FParaMap->Count()) {
      FWarnings |= mvfwStyleIndex;
      return false;
    }
    ParaNo = FParaMap->GetItem(ParaNo);
  }
  if (ParaNo >= ParaStyleCount()) {
    FWarnings |= mvfwStyleIndex;
    if (!FOptions.Contains(mvfoConvUnknownStylesToZero)) return false;
    ParaNo = 0;
  }
  return true;
}

bool TMVFReader::ReadStyleTable(TMVFExtraKind Kind, std::string_view Bytes) {
  const TMVFReaderStyleMode Mode =
      Kind == mvfxTextStyles ? FData.GetMVFTextStylesReadMode() : FData.GetMVFParaStylesReadMode();
  if (Mode == mvf_sIgnore || FStyle == nullptr) return true;
  if (Bytes.empty() || uint8_t(Bytes[0]) != 14) return false;
  TMemoryStream Stream;
  MVFWriteString(Stream, Bytes);
  Stream.SetPosition(0);
  std::unique_ptr<TCustomMVInfos> Loaded;
  if (Kind == mvfxTextStyles)
    Loaded = std::make_unique<TFontInfos>(FStyle->GetTextStyleClass(), nullptr);
  else if (Kind == mvfxParaStyles)
    Loaded = std::make_unique<TParaInfos>(FStyle->GetParaStyleClass(), nullptr);
  else
    Loaded = std::make_unique<TMVListInfos>();
  try {
    ReadCollection(Stream, *Loaded);
  } catch (const EReadError&) {
    FWarnings |= mvfwStyleTableError;
  }
  if (Loaded->Count() == 0) return true;
  if (Kind == mvfxListStyles) {
    if (FListMap || FListStyles) return true;  // one table per kind
    if (FDocumentWide) {
      // A loaded document's lists keep their identities.
      FListStyles.reset(static_cast<TMVListInfos*>(Loaded.release()));
      return true;
    }
    // Matched or merged like paragraph styles, into a copy applied only when the read succeeds.
    FListMap = std::make_unique<TMVIntegerList>();
    FListStyles = std::make_unique<TMVListInfos>();
    FListStyles->AllowAssignListId = true;
    FListStyles->Assign(&FStyle->ListStyles());
    FListStyles->MergeWith(*Loaded, Mode == mvf_sInsertMap ? mvmmMapToClosest : mvmmReuseOrAdd, *FListMap,
                           FTextMap.get());
    return true;
  }
  auto& Map = Kind == mvfxTextStyles ? FTextMap : FParaMap;
  if (Map || (Kind == mvfxTextStyles ? bool(FTextStyles) : bool(FParaStyles))) return true;  // one table per kind
  if (FDocumentWide) {
    if (Kind == mvfxTextStyles)
      FTextStyles.reset(static_cast<TFontInfos*>(Loaded.release()));
    else
      FParaStyles.reset(static_cast<TParaInfos*>(Loaded.release()));
    return true;
  }
  // Merged into a copy of the sheet's collection, applied only when the whole read succeeds.
  Map = std::make_unique<TMVIntegerList>();
  const int32_t MergeMode = Mode == mvf_sInsertMap ? mvmmMapToClosest : mvmmReuseOrAdd;
  if (Kind == mvfxTextStyles) {
    FTextStyles = std::make_unique<TFontInfos>(FStyle->GetTextStyleClass(), nullptr);
    FTextStyles->Assign(&FStyle->TextStyles());
    FTextStyles->MergeWith(*Loaded, MergeMode, *Map, nullptr);
  } else {
    FParaStyles = std::make_unique<TParaInfos>(FStyle->GetParaStyleClass(), nullptr);
    FParaStyles->Assign(&FStyle->ParaStyles());
    FParaStyles->MergeWith(*Loaded, MergeMode, *Map, FTextMap.get());
  }
  return true;
}

void TMVFReader::Stage(std::string Text, std::unique_ptr<TCustomMVItemInfo> Item) {
  TStagedItem Staged{std::move(Text), std::move(Item), std::move(FPendingCheckpoint)};
  FItems.push_back(std::move(Staged));
}

bool TMVFReader::StageText(const TCustomMVItemInfo& Header, int32_t SaveFormat, std::string_view Line) {
  auto Item = CreateMVItemByStyleNo(Header.StyleNo, &FData);
  if (!Item) return false;
  Item->StyleNo = Header.StyleNo;
  Item->ParaNo = Header.ParaNo;
  Item->ItemOptions = Header.ItemOptions;
  Item->Tag = Header.Tag;
  Item->Hint = Header.Hint;
  std::string Text(Line);
  if (Item->IsUnicode() && SaveFormat == mvfsfUnicodeHex) {
    if (!MVFHexTextToBytes(Line, Text)) return false;
  }
  if (Item->IsUnicode() && Text.size() % 2 != 0) return false;
  // Text and style must agree: UTF-16 text in a single-byte style and the other way round are
  // converted with the style's code page.
  if (FStyle != nullptr && Item->StyleNo != mvsDefStyle && Item->StyleNo < TextStyleCount()) {
    const TFontInfos& Styles = FTextStyles ? *FTextStyles : FStyle->TextStyles();
    const bool UnicodeStyle = Styles.Items(Item->StyleNo)->Unicode();
    const uint32_t CodePage = CodePageOfCharset(Styles.Items(Item->StyleNo)->Charset());
    if (Item->IsUnicode() && !UnicodeStyle) {
      Text = WideToAnsi(CodePage == 0 ? 1252 : CodePage, ItemBytesToWide(Text));
      Item->ItemOptions &= uint8_t(~mvioUnicode);
      FWarnings |= mvfwConvertedToAnsi;
    } else if (!Item->IsUnicode() && UnicodeStyle) {
      Text = WideToItemBytes(AnsiToWide(CodePage == 0 ? 1252 : CodePage, Text));
      Item->ItemOptions |= mvioUnicode;
      FWarnings |= mvfwConvertedToUnicode;
    }
  }
  Stage(std::move(Text), std::move(Item));
  return true;
}

bool TMVFReader::ReadRecord() {
  std::string_view Cursor;
  if (!NextLine(lkText, Cursor)) return false;
  int32_t Type = 0;
  if (!StyleRef(Cursor, false, Type)) return false;
  if (Type == mvsVersionInfo) return MVFReadInteger(Cursor, FMajor) && MVFReadInteger(Cursor, FMinor);

  int32_t Count = 0, ParaNo = 0, Options = 0, SaveFormat = 0;
  if (!MVFReadInteger(Cursor, Count) || !StyleRef(Cursor, true, ParaNo)) return false;
  // Every data line but the last takes at least one byte, so a count beyond the bytes left
  // cannot be right.
  if (Count < 0 || int64_t(Count) > int64_t(FReader->Remaining()) + 1) return false;
  if (FMajor > 0 && FMinor > 1 && !MVFReadInteger(Cursor, Options)) return false;
  if (!MVFReadInteger(Cursor, SaveFormat)) return false;
  // A header may end after the save format; the tag is then empty.
  TMVTag Tag = FStringTags ? TMVTag(std::string()) : TMVTag(int32_t(0));
  if (!MVFAtLineEnd(Cursor) && !MVFReadTag(Cursor, FStringTags, FMajor > 1 || FMinor > 2, Tag)) return false;

  if (Type == mvsDocProperty) {
    int32_t Kind = 0;
    if (!MVFReadInteger(Cursor, Kind)) return false;
    const bool Binary = SaveFormat == mvfsfBinary;
    const bool Tabled = Kind == mvfxTextStyles || Kind == mvfxParaStyles || Kind == mvfxLayout ||
                        Kind == mvfxListStyles || Kind == mvfxPrevMarkers;
    const bool TakeProperties = FDocumentWide && FOptions.Contains(mvfoLoadDocProperties);
    if (Kind == mvfxDocProperties && TakeProperties && !FProperties) FProperties.emplace();
    // Page parameters belong to the document being loaded; a paste leaves the target's alone.
    if (Kind == mvfxDocParameters && TakeProperties) FParameters.emplace();
    for (int32_t I = 0; I < Count; ++I) {
      const bool Block = Tabled && I == 1;
      std::string_view Line;
      if (!NextLine(Block && Binary ? lkBinary : lkText, Line)) return false;
      if (Block) {
        std::string Bytes(Line);
        if (!Binary && !MVFHexTextToBytes(Line, Bytes)) return false;
        if (Kind == mvfxTextStyles || Kind == mvfxParaStyles || Kind == mvfxListStyles) {
          if (!ReadStyleTable(TMVFExtraKind(Kind), Bytes)) return false;
        } else if (Kind == mvfxLayout && FLayoutTarget != nullptr && FDocumentWide &&
                   FOptions.Contains(mvfoLoadLayout)) {
          TMVLayoutInfo Layout = *FLayoutTarget;
          MVFReadLayout(Bytes, Layout);
          // The cut first paragraph's marker names a list of the stream.
          if (Layout.FirstParagraphAborted) MapThroughListMap(Layout.FirstMarkerListNo);
          FLayout = Layout;
        } else if (Kind == mvfxPrevMarkers && FDocumentWide && FOptions.Contains(mvfoLoadLayout)) {
          // Checked here, taken over only when the whole read succeeds.
          TMVMarkerList Check;
          try {
            Check.LoadBinary(Bytes, nullptr);
          } catch (const EReadError&) {
            return false;
          }
          FPrevMarkers = std::move(Bytes);
        }
        continue;
      }
      if (Kind == mvfxDocProperties && FProperties) FProperties->push_back(MVFUnescapeLineBreaks(Line));
      if (Kind == mvfxDocParameters && FParameters) FParameters->emplace_back(Line);
    }
    return true;
  }

  if (Type == mvsBack) {
    int32_t Style = 0, Color = 0;
    if (!MVFReadInteger(Cursor, Style) || !MVFReadInteger(Cursor, Color)) return false;
    const bool Take = FOptions.Contains(mvfoLoadBack);
    if (Take && FDocumentWide) FBackStyle = {Style, Color};
    std::string ClassName;
    for (int32_t I = 0; I < Count; ++I) {
      const bool Block = I == 1 && SaveFormat == mvfsfBinary;
      std::string_view Line;
      if (!NextLine(Block ? lkBinary : lkText, Line)) return false;
      if (I == 0) ClassName = std::string(Line);
      if (I != 1 || !Take) continue;
      std::string Bytes(Line);
      if (!Block && !MVFHexTextToBytes(Line, Bytes)) return false;
      auto Picture = MVFCreateGraphic(ClassName);
      if (!Picture) return false;
      TMemoryStream Stream;
      MVFWriteString(Stream, Bytes);
      Stream.SetPosition(0);
      Picture->LoadFromStream(Stream);  // a picture that cannot be read stops the read
      FBackPicture = std::move(Picture);
      FBackPictureRead = true;
    }
    return true;
  }

  if (Type == mvsCheckpoint) {
    int32_t Raise = 0, Persistent = 0;
    if (!MVFAtLineEnd(Cursor) && !MVFReadInteger(Cursor, Raise)) return false;
    if (!MVFAtLineEnd(Cursor) && !MVFReadInteger(Cursor, Persistent)) return false;
    for (int32_t I = 0; I < Count; ++I) {
      std::string_view Line;
      if (!NextLine(lkText, Line)) return false;
      // Two checkpoint records in a row: the first one stands.
      if (I == 0 && !FPendingCheckpoint) {
        FPendingCheckpoint = std::make_unique<TMVCPInfo>();
        FPendingCheckpoint->Name = std::string(Line);
        FPendingCheckpoint->Tag = Tag;
        FPendingCheckpoint->RaiseEvent = Raise != 0;
        FPendingCheckpoint->Persistent = Persistent != 0;
      }
    }
    return true;
  }

  auto Item = CreateMVItemByStyleNo(Type, &FData);
  if (!Item) {
    // A kind this program does not know: its lines are skipped, so newer files still load.
    for (int32_t I = 0; I < Count; ++I) {
      std::string_view Line;
      const bool Block = SaveFormat == mvfsfBinary && I == Count - 1;
      if (!NextLine(Block ? lkBinary : lkText, Line)) return false;
    }
    return true;
  }
  Item->StyleNo = Type;
  Item->ItemOptions = uint8_t(Options & 15);
  Item->Tag = Tag;
  if (Type >= 0) {
    bool Drop = false;
    if (!MapTextStyle(Item->StyleNo, false, Drop)) return false;
  }
  Item->ParaNo = ParaNo;
  if (!MapParaStyle(Item->ParaNo)) return false;
  // Tabs and other inline items keep their own ParaNo in the header and say with option bit 0
  // that they continue the line; read that as the -1 of text records, or every tab would
  // start a paragraph of its own after a round trip.
  if (Type < 0 && (Item->ItemOptions & mvioSameAsPrev) != 0) Item->ParaNo = -1;

  if (Type >= 0) {
    if (!MVFAtLineEnd(Cursor) && !MVFReadQuotedString(Cursor, Item->Hint)) return false;
    const bool Raw = Item->IsUnicode() && SaveFormat != mvfsfUnicodeHex;
    for (int32_t I = 0; I < Count; ++I) {
      std::string_view Line;
      if (!NextLine(Raw ? lkUTF16 : lkText, Line)) return false;
      if (!StageText(*Item, SaveFormat, Line)) return false;
    }
    return true;
  }

  TMVFItemReadState State;
  State.Data = &FData;
  State.ConvLargeImageIndexToZero = FOptions.Contains(mvfoConvLargeImageIdxToZero);
  if (!ReadItemMVFHeaderTail(*Item, Cursor, State)) {
    FWarnings |= State.Warnings;
    return false;
  }
  State.IgnoreUnknownPictures = FOptions.Contains(mvfoIgnoreUnknownPicFmt);
  State.IgnoreUnknownControls = FOptions.Contains(mvfoIgnoreUnknownCtrls);
  if (FStyle != nullptr && FStyle->InvalidPicture() != nullptr) State.InvalidPicture = FStyle->InvalidPicture()->Graphic();
  const bool Reads = Item && ItemReadsMVFLines(*Item);
  for (int32_t I = 0; I < Count; ++I) {
    const bool Block = Item ? ItemMVFLineIsBinary(*Item, SaveFormat, I, Count)
                            : SaveFormat == mvfsfBinary && I == Count - 1;
    std::string_view Line;
    if (!NextLine(Block ? lkBinary : lkText, Line)) return false;
    if (Reads && !ReadItemMVFLine(*Item, Line, I, Count, SaveFormat, State)) {
      FWarnings |= State.Warnings;
      return false;
    }
  }
  FWarnings |= State.Warnings;
  if (!Item) return true;
  // An item's own text style (a tab's from its header, a label's from its lines) is mapped
  // like a text record's; one the style sheet cannot hold drops the item instead of the read.
  if (Item->GetOwnTextStyleNo() >= 0) {
    int32_t Own = Item->GetOwnTextStyleNo();
    bool Drop = false;
    if (!MapTextStyle(Own, true, Drop)) return false;
    if (Drop) return true;
    Item->SetOwnTextStyleNo(Own);
  }
  if (Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo)) MapListNo(static_cast<TMVMarkerItemInfo&>(*Item).ListNo);
  if (!Item->GetBoolProperty(mviqValid)) return true;
  Stage(State.Name, std::move(Item));
  return true;
}

bool TMVFReader::Parse(std::string_view Bytes) {
  FReader.emplace(Bytes);
  while (true) {
    if (FAfterText) {
      FReader->SkipLineEnd();
      FAfterText = false;
    }
    if (FReader->AtEnd()) return true;
    if (!ReadRecord()) return false;
  }
}

void TMVFReader::Apply(int32_t Index, TColor& Color, bool ClearFirst) {
  if (ClearFirst) FData.Clear();
  if (FDocumentWide) {
    if (auto* Extras = dynamic_cast<IMVFDocumentExtras*>(FData.GetAbsoluteRootData())) {
      if (FProperties) Extras->DocProperties() = *FProperties;
      if (FParameters) Extras->DocParameters() = *FParameters;
    }
    if (FLayout && FLayoutTarget != nullptr) *FLayoutTarget = *FLayout;
    TMVMarkerList* Prev = FData.GetPrevMarkers();
    if (Prev == nullptr && FLayoutTarget != nullptr) Prev = FLayoutTarget->PrevMarkers;
    if (FPrevMarkers && Prev != nullptr) {
      Prev->LoadBinary(*FPrevMarkers, &FData);
      for (int32_t I = 0; I < Prev->Count(); ++I) MapThroughListMap(Prev->Items(I)->ListNo);
    }
    if (FBackStyle) {
      Color = FBackStyle->second;
      if (FBackgroundTarget != nullptr) {
        FBackgroundTarget->Style = TBackgroundStyle(FBackStyle->first);
        FBackgroundTarget->Picture.reset();
      }
    }
  }
  if (FBackPictureRead && FBackgroundTarget != nullptr) FBackgroundTarget->Picture = std::move(FBackPicture);
  if (FStyle != nullptr && FTextStyles) FStyle->SetTextStyles(*FTextStyles);
  if (FStyle != nullptr && FParaStyles) FStyle->SetParaStyles(*FParaStyles);
  if (FStyle != nullptr && FListStyles) {
    // The stored identities (or the sheet's own, after a merge) are taken over with the styles.
    TMVListInfos& Lists = FStyle->ListStyles();
    Lists.AllowAssignListId = true;
    FListStyles->AllowAssignListId = true;
    FStyle->SetListStyles(*FListStyles);
    Lists.AllowAssignListId = false;
  }

  if (Index < 0) Index = 0;
  const bool AtEnd = Index >= FData.GetItemCount();
  for (TStagedItem& Staged : FItems) {
    if (AtEnd || FData.GetItemCount() == 0) {
      Staged.Item->Checkpoint = Staged.Checkpoint.release();
      const bool Numbered = Staged.Item->InheritsFrom(TMVSeqItemInfo::ClassInfo) ||
                            Staged.Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo);
      FData.AddItem(Staged.Text, std::move(Staged.Item));
      Index = FData.GetItemCount();
      // Appended markers and sequences take their place in the document's numbering lists.
      if (Numbered) {
        FData.AddSeqInList(Index - 1);
        FData.AddMarkerInList(Index - 1);
      }
      continue;
    }
    // Inside the document: ParaNo -1 continues the line of the item before, when there is one.
    TCustomMVItemInfo& Item = *Staged.Item;
    if (Item.ParaNo == -1 && Index > 0 && !FData.GetItem(Index - 1)->GetBoolProperty(mviqFullLine)) {
      Item.SetSameLineFlag(true);
      Item.ParaNo = FData.GetItem(Index - 1)->ParaNo;
    } else {
      Item.ItemOptions &= uint8_t(~mvioSameAsPrev);
      if (Item.ParaNo < 0) Item.ParaNo = 0;
    }
    int32_t NewListNo = -1;
    bool EditorFlag = false;
    int32_t At = Index;
    FData.InsertItemObject(At, Staged.Text, NewListNo, EditorFlag, false, Staged.Item);
    if (Staged.Checkpoint)
      FData.AddCheckpointToItem(At, Staged.Checkpoint->Tag, Staged.Checkpoint->Name, Staged.Checkpoint->RaiseEvent);
    Index = At + 1;
  }
  // A list marker never ends its paragraph: a stream ending with one gets an empty text item
  // after it unless the inserted text that follows continues its line.
  if (!FItems.empty() && Index > 0 && Index <= FData.GetItemCount() && FData.GetItem(Index - 1)->StyleNo == mvsListMarker &&
      (Index == FData.GetItemCount() || FData.GetItem(Index)->StartsParagraph())) {
    auto Filler = CreateMVItemByStyleNo(0, &FData);
    Filler->StyleNo = 0;
    Filler->ParaNo = FData.GetItem(Index - 1)->ParaNo;
    Filler->SetSameLineFlag(true);
    int32_t NewListNo = -1;
    bool EditorFlag = false;
    std::string Empty;
    FData.InsertItemObject(Index, Empty, NewListNo, EditorFlag, false, Filler);
  }
  if (FPendingCheckpoint && AtEnd && FData.PendingCheckpoint() == nullptr) {
    FData.AddCheckpoint(FPendingCheckpoint->Name, FPendingCheckpoint->RaiseEvent, FPendingCheckpoint->Tag);
    FData.PendingCheckpoint()->Persistent = FPendingCheckpoint->Persistent;
  }
}

bool ReadAll(TStream& Stream, std::string& Bytes) {
  const int64_t Left = Stream.Size() - Stream.Position();
  if (Left <= 0) return true;
  Bytes.resize(size_t(Left));
  Stream.ReadBuffer(Bytes.data(), Left);
  return true;
}

bool ReadInto(TCustomMVData& Data, TStream& Stream, int32_t Index, bool DocumentWide, TMVLayoutInfo* Layout,
              TMVBackground* Background, TColor& Color, bool ClearFirst) {
  try {
    std::string Bytes;
    ReadAll(Stream, Bytes);
    TMVFReader Reader(Data, DocumentWide, Layout, Background);
    const bool Ok = Reader.Parse(Bytes);
    Data.SetByteSetting(Reader.Warnings());
    if (!Ok) return false;
    Reader.Apply(Index, Color, ClearFirst);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool LoadMVFFromStream(TCustomMVData& Data, TStream& Stream, TColor& Color, TMVLayoutInfo* Layout,
                       TMVBackground* Background) {
  return ReadInto(Data, Stream, 0, true, Layout, Background, Color, true);
}

bool LoadMVFFromFile(TCustomMVData& Data, const std::string& FileName, TColor& Color, TMVLayoutInfo* Layout,
                     TMVBackground* Background) {
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadMVFFromStream(Data, Stream, Color, Layout, Background);
  } catch (...) {
    return false;
  }
}

bool InsertMVFFromStreamAt(TCustomMVData& Data, TStream& Stream, int32_t Index, bool DocumentWide,
                           TMVLayoutInfo* Layout, TMVBackground* Background, TColor& Color) {
  if (Index > Data.GetItemCount()) Index = Data.GetItemCount();
  return ReadInto(Data, Stream, Index, DocumentWide, Layout, Background, Color, false);
}

}  // namespace mvx
