// The native-format reader. The stream is parsed completely into staged items, style tables
// and document data first; only a stream that reads without fault is then applied to the
// document, so a damaged file or paste never costs the target anything.
//
// A whole-document load into a document without items puts the items straight into it as they
// are read: staging a million items only to move them over costs the time of a second pass
// and memory the cache no longer holds. A fault then clears the document, which leaves it as
// empty as it was. Style tables and document data are staged in either case.
//
// The documents of items (table cells, notes) are read while the record that holds them is
// parsed, before the style tables of the read reach the style sheet. Their streams number
// styles as the enclosing stream does, so a read of such a document is nested in the read in
// progress: it checks and maps its style numbers with that read's tables and maps, and leaves
// style tables to it.
#include <algorithm>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/DocParameters.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MarrowViewError.h"
#include "platform/pictures/Picture.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/ComponentStream.h"
#include "platform/FailureReason.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace mvx {

namespace {

enum TLineKind {
  lkText,
  lkBinary,
  lkUTF16,
  lkAfterText  // for LineFailure: a binary block or UTF-16 line after a text line without CR LF
};

struct TStagedItem {
  std::string Text;
  std::unique_ptr<TCustomMVItemInfo> Item;
  std::unique_ptr<TMVCPInfo> Checkpoint;
  bool Numbered = false;  // a marker or sequence: it joins the document's numbering lists
};

const char* ExtraKindName(int32_t Kind) {
  switch (Kind) {
  case mvfxTextStyles: return "the text style table";
  case mvfxParaStyles: return "the paragraph style table";
  case mvfxLayout: return "the layout block";
  case mvfxListStyles: return "the list style table";
  case mvfxPrevMarkers: return "the list markers before the part";
  default: return "the extra data";
  }
}

class TMVFReader;

// The read that is parsing on this thread, while it parses: a read of a document that one of
// its items holds is nested in it. Set and put back by Parse only.
thread_local TMVFReader* ParsingReader = nullptr;

class TMVFReader {
public:
  TMVFReader(TCustomMVData& Data, bool DocumentWide, TMVLayoutInfo* Layout, TMVBackground* Background)
      : FData(Data), FDocumentWide(DocumentWide), FLayoutTarget(Layout), FBackgroundTarget(Background),
        FOptions(Data.GetMVFOptions()), FStyle(dynamic_cast<TMVStyle*>(Data.GetMVStyle())),
        FStringTags(Data.GetOptions().Contains(mvoTagsArePChars)), FOuter(EnclosingRead(Data, FStyle)) {}

  // Parses everything; false for any fault, whose reason is recorded.
  bool Parse(TMVFLineReader& Reader);
  // After a successful Parse: every style number read names a style of the sheet this read
  // leaves; false, naming the first item that does not, otherwise.
  bool CheckStyleReferences();
  // Records What as the reason of a failure at the line being read, at byte Offset (the
  // line's start when omitted); answers false.
  bool Fail(const std::string& What);
  bool FailAt(const std::string& What, size_t Offset);
  // Items are to go straight into the document (which has none) instead of being staged.
  void AddDirectly() { FDirect = true; }
  // Applies what was parsed at Index.
  void Apply(int32_t Index, TColor& Color, bool ClearFirst);
  uint8_t Warnings() const { return FWarnings; }

private:
  // The read in progress that Data's items belong to, when Data is a document inside one of
  // them and shares its style sheet; null otherwise.
  static TMVFReader* EnclosingRead(TCustomMVData& Data, const TMVStyle* Style);
  // The next line of Kind; a line that cannot be read records why (What names it). A text
  // line that the data ends inside, without its line end, is a record cut off.
  bool NextLine(TLineKind Kind, std::string_view& Line, const char* What);
  // The record being read, for messages: "the text record", "the TMVTableItemInfo item (kind
  // -60)", ...
  std::string RecordName() const;
  [[gnu::noinline, gnu::cold]] bool CutOff();
  // The stream names a version whose writer ends every text line: one that the data ends
  // inside was cut off. Streams without a version record are read as they come.
  bool EndsEveryLine() const { return FMajor > 1 || (FMajor == 1 && FMinor >= 3); }
  // Why the line of Kind at the position cannot be read; answers false. Kept apart from
  // NextLine, which runs for every line, as StyleRefByName is from StyleRef.
  [[gnu::noinline, gnu::cold]] bool LineFailure(TLineKind Kind, const char* What);
  bool ReadRecord();
  bool ReadStyleTable(TMVFExtraKind Kind, std::string_view Bytes);
  // The styles and maps this read checks and maps style numbers with: an enclosing read's, or
  // the style tables read so far, or the style sheet's own collections (which need a sheet).
  const TFontInfos& TextStyles() const;
  const TParaInfos& ParaStyles() const;
  const TMVListInfos& ListStyles() const;
  TMVIntegerList* TextMap() const { return FOuter ? FOuter->TextMap() : FTextMap.get(); }
  TMVIntegerList* ParaMap() const { return FOuter ? FOuter->ParaMap() : FParaMap.get(); }
  TMVIntegerList* ListMap() const { return FOuter ? FOuter->ListMap() : FListMap.get(); }
  int32_t TextStyleCount() const;
  int32_t ParaStyleCount() const;
  // The style numbers of Item and of the items of its documents against the collections this
  // read leaves. Index is the item's place in its document, Holder names the items that hold
  // that document (" in item 1 (TMVTableItemInfo)"), empty for the document read.
  bool CheckItemStyles(TCustomMVItemInfo& Item, int32_t Index, const std::string& Holder);
  bool MapTextStyle(int32_t& StyleNo, bool DropInstead, bool& Drop);
  bool MapParaStyle(int32_t& ParaNo);
  int32_t ListStyleCount() const;
  void MapListNo(int32_t& ListNo);
  void MapThroughListMap(int32_t& ListNo);
  // A style number, or a quoted style name looked up in the sheet (0 when not there).
  bool StyleRef(std::string_view& Cursor, bool Para, int32_t& Value);
  [[gnu::noinline]] bool StyleRefByName(std::string_view& Cursor, bool Para, int32_t& Value);
  void Stage(std::string&& Text, std::unique_ptr<TCustomMVItemInfo>&& Item, bool Numbered);
  // A control item that has taken its place is reported to the absolute root, so that the
  // application can bind the loaded control.
  void ReportControlLoaded(TCustomMVItemInfo* Item, int32_t ItemNo) {
    if (Item->InheritsFrom(TMVControlItemInfo::ClassInfo)) FData.DoControlAction(mvcaAfterMVFLoad, Item, ItemNo);
  }
  // One data line of a text record as an item like Header; the last line of the record takes
  // Header itself (Last), the others a copy.
  // The text style whose Unicode setting the text of a record in StyleNo must agree with, or
  // null when there is none to agree with. Each style is looked up once a read.
  const TFontInfo* RecordTextStyle(int32_t StyleNo);
  // Converts Text between UTF-16 and the style's code page, whichever the item does not hold.
  void ConvertToStyle(TCustomMVItemInfo& Item, const TFontInfo& TextStyle, std::string& Text);
  bool StageText(std::unique_ptr<TCustomMVItemInfo>& Header, bool Last, int32_t SaveFormat, const TFontInfo* TextStyle,
                 std::string_view Line, int32_t LineIndex);
  bool ReadExtraData(int32_t Count, int32_t SaveFormat, std::string_view Cursor);
  bool ReadBackground(int32_t Count, int32_t SaveFormat, std::string_view Cursor);
  bool ReadCheckpoint(int32_t Count, std::string_view Cursor, const TMVTag& Tag);

  std::vector<int32_t> FLoadedControls;  // control items added directly, reported by Apply
  TCustomMVData& FData;
  bool FDocumentWide;
  TMVLayoutInfo* FLayoutTarget;
  TMVBackground* FBackgroundTarget;
  TMVFOptions FOptions;
  TMVStyle* FStyle;
  bool FStringTags;
  TMVFReader* FOuter;  // the read this one is nested in, or null

  TMVFLineReader* FReader = nullptr;
  bool FAfterText = false;  // a text line was read; its line end is still ahead
  int64_t FLineNo = 0;      // the line being read
  size_t FLineStart = 0;    // its first byte
  int32_t FMajor = 1;
  int32_t FMinor = 0;
  uint8_t FWarnings = 0;
  // The record being read: its type, and for an item record the item's class name.
  int32_t FRecordType = 0;
  bool FInHeader = true;
  int32_t FExtraKind = 0;
  std::string FItemKind;
  int32_t FDataLine = 0;   // the data line being read, from 0
  int32_t FDataCount = 0;  // of this many
  // Item records read, and whether a style table came after one: the style numbers of the
  // items read before it were checked against other collections than the read leaves.
  int64_t FItemRecords = 0;
  bool FRecheckStyles = false;

  std::deque<TStagedItem> FItems;  // no reallocation: a long document is not copied as it grows
  bool FDirect = false;            // items are added to the document as they are read
  std::vector<int32_t> FNumbered;  // the markers and sequences added so, in order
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
  const TFontInfos* FKnownStyles = nullptr;      // the styles RecordTextStyle has looked up
  std::vector<const TFontInfo*> FKnownStyle;      // by style number; null until looked up
  std::unique_ptr<TGraphic> FBackPicture;
  bool FBackPictureRead = false;
};

bool TMVFReader::Fail(const std::string& What) { return FailAt(What, FLineStart); }

bool TMVFReader::FailAt(const std::string& What, size_t Offset) {
  RecordFailureReasonAt(Format("line %d: %s", {int32_t(FLineNo), What}), int64_t(Offset));
  return false;
}

bool TMVFReader::NextLine(TLineKind Kind, std::string_view& Line, const char* What) {
  if (FAfterText) {
    FAfterText = false;
    if (Kind == lkText) {
      FReader->SkipLineEnd();
    } else if (!FReader->RequireCRLF()) {
      FLineStart = FReader->Position();
      return LineFailure(lkAfterText, What);
    }
  }
  FLineNo = FReader->LineNo() + 1;
  FLineStart = FReader->Position();
  switch (Kind) {
  case lkText:
    FAfterText = true;
    if (FReader->ReadTextLine(Line)) return !FReader->AtEnd() || !EndsEveryLine() || CutOff();
    break;
  case lkBinary:
    if (FReader->ReadBinaryBlock(Line)) return true;
    break;
  case lkUTF16:
    if (FReader->ReadUTF16Line(Line)) return true;
    break;
  case lkAfterText:
    break;
  }
  return LineFailure(Kind, What);
}

bool TMVFReader::LineFailure(TLineKind Kind, const char* What) {
  switch (Kind) {
  case lkAfterText:
    return Fail(Format("%s must follow a line ended by CR LF", {What}));
  case lkText:
    if (FReader->AtEnd()) return Fail(Format("%s is missing: the data ends", {What}));
    return Fail(Format("%s holds a NUL byte", {What}));
  case lkBinary:
    if (FReader->Remaining() < 4) return Fail(Format("%s is missing: the data ends", {What}));
    return Fail(Format("%s: its byte count does not fit the %d bytes left",
                       {What, int64_t(FReader->Remaining()) - 4}));
  case lkUTF16:
    return Fail(Format("%s has no end (U+2029)", {What}));
  }
  return false;
}

TMVFReader* TMVFReader::EnclosingRead(TCustomMVData& Data, const TMVStyle* Style) {
  TMVFReader* Outer = ParsingReader;
  if (Outer == nullptr || Style == nullptr || Outer->FStyle != Style || &Outer->FData == &Data) return nullptr;
  return Data.GetAbsoluteRootData() == Outer->FData.GetAbsoluteRootData() ? Outer : nullptr;
}

std::string TMVFReader::RecordName() const {
  if (FInHeader) return "the record";
  if (FRecordType >= 0 && FItemKind.empty()) return "the text record";
  switch (FRecordType) {
  case mvsDocProperty: return ExtraKindName(FExtraKind);
  case mvsBack: return "the background record";
  case mvsCheckpoint: return "the checkpoint record";
  default: return Format("the %s item (kind %d)", {FItemKind, FRecordType});
  }
}

bool TMVFReader::CutOff() {
  const std::string Line = FInHeader ? std::string("its header") : Format("data line %d of %d", {FDataLine + 1, FDataCount});
  return FailAt(Format("%s is cut off: the data ends inside %s", {RecordName(), Line}), FReader->Position());
}

const TFontInfos& TMVFReader::TextStyles() const {
  if (FOuter) return FOuter->TextStyles();
  return FTextStyles ? *FTextStyles : FStyle->TextStyles();
}

const TParaInfos& TMVFReader::ParaStyles() const {
  if (FOuter) return FOuter->ParaStyles();
  return FParaStyles ? *FParaStyles : FStyle->ParaStyles();
}

const TMVListInfos& TMVFReader::ListStyles() const {
  if (FOuter) return FOuter->ListStyles();
  return FListStyles ? *FListStyles : FStyle->ListStyles();
}

int32_t TMVFReader::TextStyleCount() const { return FStyle != nullptr ? TextStyles().Count() : 0; }

int32_t TMVFReader::ParaStyleCount() const { return FStyle != nullptr ? ParaStyles().Count() : 0; }

bool TMVFReader::StyleRef(std::string_view& Cursor, bool Para, int32_t& Value) {
  if (Cursor.empty() || Cursor.front() != '"') return MVFReadInteger(Cursor, Value);
  return StyleRefByName(Cursor, Para, Value);
}

bool TMVFReader::StyleRefByName(std::string_view& Cursor, bool Para, int32_t& Value) {
  std::string Name;
  if (!MVFReadQuotedString(Cursor, Name)) return false;
  Value = 0;
  if (FStyle == nullptr) return true;
  const TCustomMVInfos& Styles =
      Para ? static_cast<const TCustomMVInfos&>(ParaStyles()) : static_cast<const TCustomMVInfos&>(TextStyles());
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
  if (const TMVIntegerList* Map = TextMap(); Map != nullptr && StyleNo >= 0) {
    if (StyleNo < Map->Count()) {
      StyleNo = Map->GetItem(StyleNo);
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

int32_t TMVFReader::ListStyleCount() const { return FStyle != nullptr ? ListStyles().Count() : 0; }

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
  const TMVIntegerList* Map = ListMap();
  if (ListNo < 0 || Map == nullptr) return;
  if (ListNo < Map->Count()) {
    ListNo = Map->GetItem(ListNo);
  } else {
    FWarnings |= mvfwStyleIndex;
    ListNo = 0;
  }
}

bool TMVFReader::MapParaStyle(int32_t& ParaNo) {
  if (ParaNo < 0) return true;
  if (const TMVIntegerList* Map = ParaMap()) {
    if (ParaNo >= Map->Count()) {
      FWarnings |= mvfwStyleIndex;
      return false;
    }
    ParaNo = Map->GetItem(ParaNo);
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
  // A nested read numbers its styles with the enclosing read's tables.
  if (Mode == mvf_sIgnore || FStyle == nullptr || FOuter != nullptr) return true;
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
  // Numbers read before this table were checked against the collections before it.
  const bool Replaces = Kind == mvfxListStyles  ? !FListMap && !FListStyles
                        : Kind == mvfxTextStyles ? !FTextMap && !FTextStyles
                                                 : !FParaMap && !FParaStyles;
  if (Replaces && FItemRecords > 0) FRecheckStyles = true;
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

void TMVFReader::Stage(std::string&& Text, std::unique_ptr<TCustomMVItemInfo>&& Item, bool Numbered) {
  if (FDirect) {
    // Appended as Apply appends to an empty document. Numbering waits for Apply: it needs the
    // list styles of this read, which the style sheet gets only then.
    Item->Checkpoint = FPendingCheckpoint.release();
    const bool Control = Item->InheritsFrom(TMVControlItemInfo::ClassInfo);
    FData.AddItem(std::move(Text), std::move(Item));
    if (Numbered) FNumbered.push_back(FData.GetItemCount() - 1);
    if (Control) FLoadedControls.push_back(FData.GetItemCount() - 1);
    return;
  }
  FItems.push_back(TStagedItem{std::move(Text), std::move(Item), std::move(FPendingCheckpoint), Numbered});
}

const TFontInfo* TMVFReader::RecordTextStyle(int32_t StyleNo) {
  if (FStyle == nullptr || StyleNo == mvsDefStyle) return nullptr;
  const TFontInfos& Styles = TextStyles();
  if (&Styles != FKnownStyles) {
    FKnownStyles = &Styles;
    FKnownStyle.assign(size_t(Styles.Count()), nullptr);
  }
  if (StyleNo < 0 || size_t(StyleNo) >= FKnownStyle.size()) return nullptr;
  const TFontInfo*& Known = FKnownStyle[size_t(StyleNo)];
  if (Known == nullptr) Known = Styles.Items(StyleNo);
  return Known;
}

void TMVFReader::ConvertToStyle(TCustomMVItemInfo& Item, const TFontInfo& TextStyle, std::string& Text) {
  const uint32_t StyleCodePage = CodePageOfCharset(TextStyle.Charset());
  const uint32_t CodePage = StyleCodePage == 0 ? 1252 : StyleCodePage;
  if (Item.IsUnicode()) {
    Text = WideToAnsi(CodePage, ItemBytesToWide(Text));
    Item.ItemOptions &= uint8_t(~mvioUnicode);
    FWarnings |= mvfwConvertedToAnsi;
  } else {
    Text = WideToItemBytes(AnsiToWide(CodePage, Text));
    Item.ItemOptions |= mvioUnicode;
    FWarnings |= mvfwConvertedToUnicode;
  }
}

bool TMVFReader::StageText(std::unique_ptr<TCustomMVItemInfo>& Header, bool Last, int32_t SaveFormat,
                           const TFontInfo* TextStyle, std::string_view Line, int32_t LineIndex) {
  std::unique_ptr<TCustomMVItemInfo> Item;
  if (Last) {
    Item = std::move(Header);
  } else {
    Item = CreateMVItemByStyleNo(Header->StyleNo, &FData);
    if (!Item) return Fail(Format("no text item can be made for text style %d", {Header->StyleNo}));
    Item->StyleNo = Header->StyleNo;
    Item->ParaNo = Header->ParaNo;
    Item->ItemOptions = Header->ItemOptions;
    // Most records have neither tag nor hint; the new item's defaults stand for them.
    if (!(Item->Tag == Header->Tag)) Item->Tag = Header->Tag;
    if (!Header->Hint.empty()) Item->Hint = Header->Hint;
  }
  // The bytes of the line go straight into the string the item keeps, made to their size.
  const bool Hex = Item->IsUnicode() && SaveFormat == mvfsfUnicodeHex;
  std::string Text = Hex ? std::string() : std::string(Line);
  if (Hex && !MVFHexTextToBytes(Line, Text)) {
    if (Line.size() % 2 != 0)
      return Fail(Format("text line %d has an odd number of hexadecimal digits", {LineIndex + 1}));
    return FailAt(Format("text line %d is not hexadecimal", {LineIndex + 1}), FLineStart + 2 * Text.size());
  }
  if (Item->IsUnicode() && Text.size() % 2 != 0)
    return Fail(Format("UTF-16 text line %d has an odd number of bytes", {LineIndex + 1}));
  // Text and style must agree: UTF-16 text in a single-byte style and the other way round are
  // converted with the style's code page.
  if (TextStyle != nullptr && Item->IsUnicode() != TextStyle->Unicode()) ConvertToStyle(*Item, *TextStyle, Text);
  Stage(std::move(Text), std::move(Item), false);  // text is never numbered
  return true;
}

namespace {

// The quoted hint at Cursor, kept by Item.
bool ReadHint(std::string_view& Cursor, TCustomMVItemInfo& Item) {
  std::string Hint;
  if (!MVFReadQuotedString(Cursor, Hint)) return false;
  Item.Hint = std::move(Hint);
  return true;
}

}  // namespace

bool TMVFReader::ReadExtraData(int32_t Count, int32_t SaveFormat, std::string_view Cursor) {
  int32_t Kind = 0;
  if (!MVFReadInteger(Cursor, Kind)) return Fail("the extra-data record has no kind number");
  FExtraKind = Kind;
  const bool Binary = SaveFormat == mvfsfBinary;
  const bool Tabled = Kind == mvfxTextStyles || Kind == mvfxParaStyles || Kind == mvfxLayout ||
                      Kind == mvfxListStyles || Kind == mvfxPrevMarkers;
  const bool TakeProperties = FDocumentWide && FOptions.Contains(mvfoLoadDocProperties);
  if (Kind == mvfxDocProperties && TakeProperties && !FProperties) FProperties.emplace();
  // Page parameters belong to the document being loaded; a paste leaves the target's alone.
  if (Kind == mvfxDocParameters && TakeProperties) FParameters.emplace();
  const char* Name = ExtraKindName(Kind);
  for (int32_t I = 0; I < Count; ++I) {
    FDataLine = I;
    const bool Block = Tabled && I == 1;
    std::string_view Line;
    if (!NextLine(Block && Binary ? lkBinary : lkText, Line, Block ? Name : "a line of the extra data")) return false;
    if (!Block) {
      if (Kind == mvfxDocProperties && FProperties) FProperties->push_back(MVFUnescapeLineBreaks(Line));
      if (Kind == mvfxDocParameters) {
        // A page-parameter value that does not convert or lies outside its enumeration
        // makes the file damaged; it is never kept.
        try {
          TMVDocParameters().ReadMVFLine(Line);
        } catch (const EConvertError& E) {
          return Fail("a page parameter does not read: " + E.Message());
        }
        if (FParameters) FParameters->emplace_back(Line);
      }
      continue;
    }
    std::string Decoded;
    std::string_view Bytes = Line;
    if (!Binary) {
      if (!MVFHexTextToBytes(Line, Decoded)) {
        if (Line.size() % 2 != 0) return Fail(Format("%s has an odd number of hexadecimal digits", {Name}));
        return FailAt(Format("%s is not hexadecimal", {Name}), FLineStart + 2 * Decoded.size());
      }
      Bytes = Decoded;
    }
    if (Kind == mvfxTextStyles || Kind == mvfxParaStyles || Kind == mvfxListStyles) {
      if (!ReadStyleTable(TMVFExtraKind(Kind), Bytes))
        return Fail(Format("%s does not start with a collection (byte 14)", {Name}));
    } else if (Kind == mvfxLayout && FLayoutTarget != nullptr && FDocumentWide && FOptions.Contains(mvfoLoadLayout)) {
      TMVLayoutInfo Layout = *FLayoutTarget;
      try {
        MVFReadLayout(Bytes, Layout);
      } catch (const EMarrowViewError&) {
        Fail(Format("%s of %d bytes is too short for its kind or length", {Name, int32_t(Bytes.size())}));
        throw;
      }
      // The cut first paragraph's marker names a list of the stream.
      if (Layout.FirstParagraphAborted) MapThroughListMap(Layout.FirstMarkerListNo);
      FLayout = Layout;
    } else if (Kind == mvfxPrevMarkers && FDocumentWide && FOptions.Contains(mvfoLoadLayout)) {
      // Checked here, taken over only when the whole read succeeds.
      TMVMarkerList Check;
      try {
        Check.LoadBinary(std::string(Bytes), nullptr);
      } catch (const EReadError&) {
        return Fail(Format("%s cannot be read", {Name}));
      }
      FPrevMarkers = std::string(Bytes);
    }
  }
  return true;
}

bool TMVFReader::ReadBackground(int32_t Count, int32_t SaveFormat, std::string_view Cursor) {
  int32_t Style = 0, Color = 0;
  if (!MVFReadInteger(Cursor, Style)) return Fail("the background record has no background style");
  if (!MVFReadInteger(Cursor, Color)) return Fail("the background record has no colour");
  const bool Take = FOptions.Contains(mvfoLoadBack);
  if (Take && FDocumentWide) FBackStyle = {Style, Color};
  std::string ClassName;
  for (int32_t I = 0; I < Count; ++I) {
    FDataLine = I;
    const bool Block = I == 1 && SaveFormat == mvfsfBinary;
    std::string_view Line;
    if (!NextLine(Block ? lkBinary : lkText, Line, I == 0 ? "the background picture's class" : "the background picture"))
      return false;
    if (I == 0) ClassName = std::string(Line);
    if (I != 1 || !Take) continue;
    std::string Bytes(Line);
    if (!Block && !MVFHexTextToBytes(Line, Bytes)) {
      if (Line.size() % 2 != 0) return Fail("the background picture has an odd number of hexadecimal digits");
      return FailAt("the background picture is not hexadecimal", FLineStart + 2 * Bytes.size());
    }
    auto Picture = MVFCreateGraphic(ClassName);
    if (!Picture) return Fail(Format("the background picture's class \"%s\" is not known", {ClassName}));
    TMemoryStream Stream;
    MVFWriteString(Stream, Bytes);
    Stream.SetPosition(0);
    try {
      Picture->LoadFromStream(Stream);  // a picture that cannot be read stops the read
    } catch (const Exception& E) {
      Fail(Format("the background picture (%s) cannot be read: %s", {ClassName, E.Message()}));
      throw;
    }
    FBackPicture = std::move(Picture);
    FBackPictureRead = true;
  }
  return true;
}

bool TMVFReader::ReadCheckpoint(int32_t Count, std::string_view Cursor, const TMVTag& Tag) {
  int32_t Raise = 0, Persistent = 0;
  if (!MVFAtLineEnd(Cursor) && !MVFReadInteger(Cursor, Raise))
    return Fail("the checkpoint's raise-event flag is not a number");
  if (!MVFAtLineEnd(Cursor) && !MVFReadInteger(Cursor, Persistent))
    return Fail("the checkpoint's persistent flag is not a number");
  for (int32_t I = 0; I < Count; ++I) {
    FDataLine = I;
    std::string_view Line;
    if (!NextLine(lkText, Line, "the checkpoint's name")) return false;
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

bool TMVFReader::ReadRecord() {
  FInHeader = true;
  std::string_view Cursor;
  if (!NextLine(lkText, Cursor, "the record header")) return false;
  int32_t Type = 0;
  if (!StyleRef(Cursor, false, Type)) return Fail("the record type is not a number or a quoted style name");
  if (Type == mvsVersionInfo) {
    if (!MVFReadInteger(Cursor, FMajor)) return Fail("the version record has no major version");
    if (!MVFReadInteger(Cursor, FMinor)) return Fail("the version record has no minor version");
    // The version line is read before its version is known.
    if (FReader->AtEnd() && EndsEveryLine()) return CutOff();
    return true;
  }

  int32_t Count = 0, ParaNo = 0, Options = 0, SaveFormat = 0;
  if (!MVFReadInteger(Cursor, Count)) return Fail("the data line count is not a number");
  // Every data line but the last takes at least one byte, so a count beyond the bytes left
  // cannot be right.
  if (Count < 0) return Fail(Format("the data line count %d is negative", {Count}));
  if (int64_t(Count) > int64_t(FReader->Remaining()) + 1)
    return Fail(Format("data line count %d exceeds the lines left", {Count}));
  if (!StyleRef(Cursor, true, ParaNo)) return Fail("the paragraph style is not a number or a quoted style name");
  if (FMajor > 0 && FMinor > 1 && !MVFReadInteger(Cursor, Options))
    return Fail("the item options field is missing or not a number");
  if (!MVFReadInteger(Cursor, SaveFormat)) return Fail("the save format field is missing or not a number");
  // A header may end after the save format; the tag is then empty.
  TMVTag Tag = FStringTags ? TMVTag(std::string()) : TMVTag(int32_t(0));
  if (!MVFAtLineEnd(Cursor) && !MVFReadTag(Cursor, FStringTags, FMajor > 1 || FMinor > 2, Tag))
    return Fail(FStringTags ? "the tag is not a word or a quoted string" : "the tag is not a number");

  FInHeader = false;
  FRecordType = Type;
  FDataCount = Count;
  FDataLine = 0;
  if (!FItemKind.empty()) FItemKind.clear();
  if (Type == mvsDocProperty) return ReadExtraData(Count, SaveFormat, Cursor);
  if (Type == mvsBack) return ReadBackground(Count, SaveFormat, Cursor);
  if (Type == mvsCheckpoint) return ReadCheckpoint(Count, Cursor, Tag);

  auto Item = CreateMVItemByStyleNo(Type, &FData);
  ++FItemRecords;
  if (!Item) {
    // A kind this program does not know: its lines are skipped, so newer files still load.
    FItemKind = "unknown";
    for (int32_t I = 0; I < Count; ++I) {
      FDataLine = I;
      std::string_view Line;
      const bool Block = SaveFormat == mvfsfBinary && I == Count - 1;
      if (!NextLine(Block ? lkBinary : lkText, Line, "a data line of an unknown item kind")) return false;
    }
    return true;
  }
  Item->StyleNo = Type;
  Item->ItemOptions = uint8_t(Options & 15);
  // Most records keep the tag a new item has.
  if (!(Item->Tag == Tag)) Item->Tag = std::move(Tag);
  if (Type >= 0) {
    bool Drop = false;
    if (!MapTextStyle(Item->StyleNo, false, Drop))
      return Fail(Format("text style %d is not in the style sheet's %d text styles", {Type, TextStyleCount()}));
  }
  Item->ParaNo = ParaNo;
  if (!MapParaStyle(Item->ParaNo))
    return Fail(Format("paragraph style %d is not in the style sheet's %d paragraph styles", {ParaNo,
                                                                                             ParaStyleCount()}));
  // Tabs and other inline items keep their own ParaNo in the header and say with option bit 0
  // that they continue the line; read that as the -1 of text records, or every tab would
  // start a paragraph of its own after a round trip.
  if (Type < 0 && (Item->ItemOptions & mvioSameAsPrev) != 0) Item->ParaNo = -1;

  if (Type >= 0) {
    if (!MVFAtLineEnd(Cursor) && !ReadHint(Cursor, *Item))
      return Fail("the text record's hint is not a quoted string");
    const bool Raw = Item->IsUnicode() && SaveFormat != mvfsfUnicodeHex;
    const TFontInfo* TextStyle = RecordTextStyle(Item->StyleNo);
    for (int32_t I = 0; I < Count; ++I) {
      FDataLine = I;
      std::string_view Line;
      if (!NextLine(Raw ? lkUTF16 : lkText, Line, "a text line")) return false;
      if (!StageText(Item, I == Count - 1, SaveFormat, TextStyle, Line, I)) return false;
    }
    return true;
  }

  FItemKind = Item->ClassName();
  const std::string& Kind = FItemKind;
  TMVFItemReadState State;
  State.Data = &FData;
  State.ConvLargeImageIndexToZero = FOptions.Contains(mvfoConvLargeImageIdxToZero);
  if (!ReadItemMVFHeaderTail(*Item, Cursor, State)) {
    FWarnings |= State.Warnings;
    return Fail(Format("the header of the %s item (kind %d) is not valid", {Kind, Type}));
  }
  State.IgnoreUnknownPictures = FOptions.Contains(mvfoIgnoreUnknownPicFmt);
  State.IgnoreUnknownControls = FOptions.Contains(mvfoIgnoreUnknownCtrls);
  if (FStyle != nullptr && FStyle->InvalidPicture() != nullptr) State.InvalidPicture = FStyle->InvalidPicture()->Graphic();
  const bool Reads = ItemReadsMVFLines(*Item);
  for (int32_t I = 0; I < Count; ++I) {
    FDataLine = I;
    const bool Block = ItemMVFLineIsBinary(*Item, SaveFormat, I, Count);
    std::string_view Line;
    if (!NextLine(Block ? lkBinary : lkText, Line, "a data line of the item")) return false;
    if (Reads && !ReadItemMVFLine(*Item, Line, I, Count, SaveFormat, State)) {
      FWarnings |= State.Warnings;
      const std::string Why = State.Reason.empty() ? std::string() : ": " + State.Reason;
      return Fail(Format("data line %d of %d of the %s item is not valid%s", {I + 1, Count, Kind, Why}));
    }
  }
  FWarnings |= State.Warnings;
  // An item's own text style (a tab's from its header, a label's from its lines) is mapped
  // like a text record's; one the style sheet cannot hold drops the item instead of the read.
  if (Item->GetOwnTextStyleNo() >= 0) {
    int32_t Own = Item->GetOwnTextStyleNo();
    bool Drop = false;
    if (!MapTextStyle(Own, true, Drop))
      return Fail(Format("the %s item's text style %d is not in the style sheet", {Kind, Item->GetOwnTextStyleNo()}));
    if (Drop) return true;
    Item->SetOwnTextStyleNo(Own);
  }
  if (Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo)) MapListNo(static_cast<TMVMarkerItemInfo&>(*Item).ListNo);
  if (!Item->GetBoolProperty(mviqValid)) return true;
  const bool Numbered = Item->InheritsFrom(TMVSeqItemInfo::ClassInfo) || Item->InheritsFrom(TMVMarkerItemInfo::ClassInfo);
  Stage(std::move(State.Name), std::move(Item), Numbered);
  return true;
}

bool TMVFReader::Parse(TMVFLineReader& Reader) {
  FReader = &Reader;
  // The documents of the items read meanwhile are read nested in this read.
  struct TParsingScope {
    TMVFReader* Previous = ParsingReader;
    ~TParsingScope() { ParsingReader = Previous; }
  } Scope;
  ParsingReader = this;
  while (true) {
    if (FAfterText) {
      FReader->SkipLineEnd();
      FAfterText = false;
    }
    if (FReader->AtEnd()) return true;
    if (!ReadRecord()) return false;
  }
}

bool TMVFReader::CheckStyleReferences() {
  if (!FRecheckStyles || FStyle == nullptr) return true;
  if (FDirect) {
    for (int32_t I = 0; I < FData.GetItemCount(); ++I)
      if (!CheckItemStyles(*FData.GetItem(I), I, {})) return false;
    return true;
  }
  int32_t Index = 0;
  for (const TStagedItem& Staged : FItems)
    if (!CheckItemStyles(*Staged.Item, Index++, {})) return false;
  return true;
}

bool TMVFReader::CheckItemStyles(TCustomMVItemInfo& Item, int32_t Index, const std::string& Holder) {
  const auto Refuse = [&](const char* Kind, int32_t Number, int32_t Count) {
    RecordFailureReason(Format("item %d (%s)%s: %s style %d is not in the style sheet's %d %s styles: a style "
                               "table after the item has fewer",
                               {Index, Item.ClassName(), Holder, Kind, Number, Count, Kind}));
    return false;
  };
  const int32_t TextCount = TextStyleCount();
  if (Item.StyleNo >= TextCount && Item.StyleNo != mvsDefStyle) return Refuse("text", Item.StyleNo, TextCount);
  if (Item.ParaNo >= ParaStyleCount()) return Refuse("paragraph", Item.ParaNo, ParaStyleCount());
  const int32_t Own = Item.GetOwnTextStyleNo();
  if (Own >= TextCount && Own != mvsDefStyle) return Refuse("text", Own, TextCount);
  if (Item.InheritsFrom(TMVMarkerItemInfo::ClassInfo)) {
    const int32_t ListNo = static_cast<const TMVMarkerItemInfo&>(Item).ListNo;
    if (ListNo >= ListStyleCount()) return Refuse("list", ListNo, ListStyleCount());
  }
  // The items of its documents (a table's cells, a note's text) number styles as it does.
  const auto CheckDocument = [&](TCustomMVData& Sub) {
    const std::string Inner = Format(" in item %d (%s)%s", {Index, Item.ClassName(), Holder});
    for (int32_t I = 0; I < Sub.GetItemCount(); ++I)
      if (!CheckItemStyles(*Sub.GetItem(I), I, Inner)) return false;
    return true;
  };
  if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(&Item); Note != nullptr && Note->Document)
    return CheckDocument(*Note->Document);
  std::unique_ptr<TMVSubDataPosition> Position;
  for (TCustomMVData* Sub = Item.GetSubMVData(Position, mvsdFirst); Sub != nullptr;
       Sub = Item.GetSubMVData(Position, mvsdNext))
    if (!CheckDocument(*Sub)) return false;
  return true;
}

void TMVFReader::Apply(int32_t Index, TColor& Color, bool ClearFirst) {
  if (ClearFirst && !FDirect) FData.Clear();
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
        // A style this program does not know reads as none.
        const int32_t Style = FBackStyle->first;
        FBackgroundTarget->Style = Style >= bsNoBitmap && Style <= bsBottomRight ? TBackgroundStyle(Style) : bsNoBitmap;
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

  if (FDirect) {
    for (const int32_t Numbered : FNumbered) {
      FData.AddSeqInList(Numbered);
      FData.AddMarkerInList(Numbered);
    }
    for (const int32_t Loaded : FLoadedControls) ReportControlLoaded(FData.GetItem(Loaded), Loaded);
    Index = FData.GetItemCount();
  }
  if (Index < 0) Index = 0;
  const bool AtEnd = Index >= FData.GetItemCount();
  const bool HadItems = FDirect ? FData.GetItemCount() > 0 : !FItems.empty();
  FData.ReserveItems(int32_t(FItems.size()));
  // Each staged item is let go as it is added, so the text is held once, not twice.
  // The items were made while parsing and have left the cache since; the ones a few places on
  // are fetched while this one is added.
  constexpr size_t Ahead = 8;
  for (; !FItems.empty(); FItems.pop_front()) {
    if (FItems.size() > Ahead) __builtin_prefetch(FItems[Ahead].Item.get(), 1);
    TStagedItem& Staged = FItems.front();
    if (AtEnd || FData.GetItemCount() == 0) {
      Staged.Item->Checkpoint = Staged.Checkpoint.release();
      const bool Numbered = Staged.Numbered;
      TCustomMVItemInfo* Added = Staged.Item.get();
      FData.AddItem(std::move(Staged.Text), std::move(Staged.Item));
      Index = FData.GetItemCount();
      ReportControlLoaded(Added, Index - 1);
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
    TCustomMVItemInfo* Inserted = Staged.Item.get();
    FData.InsertItemObject(At, Staged.Text, NewListNo, EditorFlag, false, Staged.Item);
    if (Staged.Checkpoint)
      FData.AddCheckpointToItem(At, Staged.Checkpoint->Tag, Staged.Checkpoint->Name, Staged.Checkpoint->RaiseEvent);
    Index = At + 1;
    if (At < FData.GetItemCount() && FData.GetItem(At) == Inserted) ReportControlLoaded(Inserted, At);
  }
  // A list marker never ends its paragraph: a stream ending with one gets an empty text item
  // after it unless the inserted text that follows continues its line.
  if (HadItems && Index > 0 && Index <= FData.GetItemCount() && FData.GetItem(Index - 1)->StyleNo == mvsListMarker &&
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

bool ReadInto(TCustomMVData& Data, TStream& Stream, int32_t Index, bool DocumentWide, TMVLayoutInfo* Layout,
              TMVBackground* Background, TColor& Color, bool ClearFirst) {
  TMVFReader Reader(Data, DocumentWide, Layout, Background);
  // Only a document with nothing to lose takes the items as they are read: no items, no
  // checkpoint waiting for one, no item list shared with another document.
  const bool Direct = ClearFirst && Data.GetItemCount() == 0 && Data.PendingCheckpoint() == nullptr && !Data.SharesItems();
  // What a failed direct read added goes again.
  const auto Failed = [&Data, Direct] {
    try {
      if (Direct) Data.Clear();
    } catch (...) {
      // Nothing more can be done; the reason of the failure is recorded.
    }
    return false;
  };
  try {
    if (Direct) {
      Data.Clear();
      Reader.AddDirectly();
    }
    // A stream in memory is read where it is; any other a window at a time.
    std::optional<TMVFLineReader> Lines;
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&Stream)) {
      const int64_t Size = Memory->Size();
      const int64_t At = std::min(std::max<int64_t>(Memory->Position(), 0), Size);
      Lines.emplace(std::string_view(static_cast<const char*>(Memory->Memory()) + At, size_t(Size - At)));
    } else {
      Lines.emplace(Stream);
    }
    // Room for the items of a typical document of this size (a text line and its record take
    // some 64 bytes); pages of the room that stay unused are never touched.
    if (Direct) Data.ReserveItems(int32_t(std::min<size_t>(Lines->Remaining() / 64, size_t(1) << 22)));
    const bool Ok = Reader.Parse(*Lines) && Reader.CheckStyleReferences();
    Stream.Seek(0, soEnd);
    Data.SetByteSetting(Reader.Warnings());
    if (!Ok) return Failed();
  } catch (const Exception& E) {
    Reader.Fail(E.Message());
    Data.SetByteSetting(Reader.Warnings());
    return Failed();
  } catch (const std::bad_alloc&) {
    Reader.Fail("out of memory");
    return Failed();
  } catch (const std::exception& E) {
    Reader.Fail(E.what());
    return Failed();
  } catch (...) {
    Reader.Fail("the data cannot be read");
    return Failed();
  }
  try {
    Reader.Apply(Index, Color, ClearFirst);
    return true;
  } catch (const Exception& E) {
    RecordFailureReason("the items read cannot be added: " + E.Message());
  } catch (const std::bad_alloc&) {
    RecordFailureReason("out of memory");
  } catch (...) {
    RecordFailureReason("the items read cannot be added");
  }
  return Failed();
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
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (...) {
    RecordFailureReason("the file cannot be read");
  }
  return false;
}

bool InsertMVFFromStreamAt(TCustomMVData& Data, TStream& Stream, int32_t Index, bool DocumentWide,
                           TMVLayoutInfo* Layout, TMVBackground* Background, TColor& Color) {
  if (Index > Data.GetItemCount()) Index = Data.GetItemCount();
  return ReadInto(Data, Stream, Index, DocumentWide, Layout, Background, Color, false);
}

}  // namespace mvx
