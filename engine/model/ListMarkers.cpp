/*
 * Implements the list marker item and the ordered list of markers that numbers them.
 * TMVMarkerList::Renumber walks the markers of one list, sets each Counter from the markers before
 * it, and then has the marker build its DisplayText from its own counter and those of its
 * ancestors. FindParentMarker supplies these ancestors and may continue into outer lists. Counters
 * must therefore be right for earlier markers before later ones are handled. The rest stores
 * markers as binary, hex or header text and passes drawing on to DrawMarker with the style sheet's
 * list styles.
 */
#include "engine/model/ListMarkers.h"

#include <array>

#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/MVStyle.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Picture.h"

namespace {

std::unique_ptr<TCustomMVItemInfo> MakeMarker(TCustomMVData* Document) {
  return std::make_unique<TMVMarkerItemInfo>(Document);
}

// Bytes per stored marker: four 32-bit numbers and one byte for Reset, 4 * 4 + 1. It must change
// together with SaveToStream and LoadFromStream, which use it for the length field and the count
// check.
constexpr int32_t MarkerRecordSize = 17;
// Levels 0 .. 255 get a text argument each.
constexpr int32_t MarkerTextArguments = 256;

// The casts keep the bit pattern, so negative values such as a ListNo of -1 survive writing and
// reading.
void WriteInt32(TStream& Stream, int32_t Value) { Stream.WriteUInt32LE(uint32_t(Value)); }
int32_t ReadInt32(TStream& Stream) { return int32_t(Stream.ReadUInt32LE()); }

// Changes only A to Z, independent of the locale; digits and the question mark from IntToRoman
// pass through.
std::string LowerAscii(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Text;
}

}  // namespace

namespace mvx {

// Counts in letters without a zero digit, which is why 1 is subtracted before each division. For
// 28, 27 % 26 = 1 gives "B" and 27 / 26 = 1 then gives "A" in front: "AB". Zero and negative
// numbers give an empty text.
std::string IntToAlpha(int32_t Number) {
  std::string Result;
  int64_t N = Number;
  while (N > 0) {
    Result.insert(Result.begin(), char('A' + (N - 1) % 26));
    N = (N - 1) / 26;
  }
  return Result;
}

std::string IntToRoman(int32_t Number) {
  if (Number <= 0)
    return "?";
  if (Number > MaxRomanNumber)
    return std::to_string(Number);
  // The values must stay in descending order with the subtractive pairs among them, because the
  // loop takes the largest one that fits. 1994 becomes M, CM, XC, IV.
  static constexpr std::pair<int32_t, const char*> Steps[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string Result;
  for (const auto& [Value, Text] : Steps)
    while (Number >= Value) {
      Result += Text;
      Number -= Value;
    }
  return Result;
}

}  // namespace mvx

std::string NumberToListText(int32_t Number, TMVListType Type) {
  switch (Type) {
    case mvlstDecimal:
    case mvlstImageListCounter: return std::to_string(Number);
    case mvlstLowerAlpha: return LowerAscii(mvx::IntToAlpha(Number));
    case mvlstUpperAlpha: return mvx::IntToAlpha(Number);
    case mvlstLowerRoman: return LowerAscii(mvx::IntToRoman(Number));
    case mvlstUpperRoman: return mvx::IntToRoman(Number);
    case mvlstBullet:
    case mvlstPicture:
    case mvlstImageList:
    case mvlstUnicodeBullet: return "";
  }
  return "";
}

// A level deeper than the list style defines uses the last one: with three levels, LevelNo 7 gives
// level 2. Negative numbers, an unknown list and a list without levels give null, which callers
// must test for.
TMVListLevel* GetListStyleLevel(const TMVListInfos& ListStyles, int32_t ListNo, int32_t LevelNo) {
  if (ListNo < 0 || LevelNo < 0 || ListNo >= ListStyles.Count())
    return nullptr;
  const TMVListLevelCollection& Levels = ListStyles.GetItem(ListNo)->Levels();
  if (Levels.Count() == 0)
    return nullptr;
  return Levels.GetItem(std::min(LevelNo, Levels.Count() - 1));
}

// --- TMVMarkerItemInfo ----------------------------------------------------------------------
const TMVItemClass TMVMarkerItemInfo::ClassInfo = {"TMVMarkerItemInfo", &TMVRectItemInfo::ClassInfo, MakeMarker};

TMVMarkerItemInfo::TMVMarkerItemInfo(TCustomMVData* Document) : TMVRectItemInfo(Document) {
  StyleNo = mvsListMarker;
  SetSameLineFlag(false);
}

// Counter and DisplayText are not set here; they come from Renumber or, for the counter, from a
// stored record. The caller owns the result.
std::unique_ptr<TMVMarkerItemInfo> TMVMarkerItemInfo::CreateEx(TCustomMVData* Document, int32_t ListNo,
                                                               int32_t Level, int32_t StartFrom, bool Reset) {
  auto Marker = std::make_unique<TMVMarkerItemInfo>(Document);
  Marker->ListNo = ListNo;
  Marker->Level = Level;
  Marker->StartFrom = StartFrom;
  Marker->Reset = Reset;
  return Marker;
}

// Counter and DisplayText are not copied, since they depend on the marker's place in a list. A
// source of another item class contributes only the base properties.
void TMVMarkerItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  if (const auto* M = dynamic_cast<const TMVMarkerItemInfo*>(&Source)) {
    ListNo = M->ListNo;
    Level = M->Level;
    StartFrom = M->StartFrom;
    Reset = M->Reset;
    NoHTMLImageSize = M->NoHTMLImageSize;
  }
  TMVRectItemInfo::AssignProperties(Source);
}

bool TMVMarkerItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  if (Prop == mvepNoHTMLImageSize) {
    // Any value other than zero counts as true and is read back as 1.
    NoHTMLImageSize = Value != 0;
    return true;
  }
  return TMVRectItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TMVMarkerItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop == mvepNoHTMLImageSize) {
    Value = NoHTMLImageSize ? 1 : 0;
    return true;
  }
  return TMVRectItemInfo::GetExtraIntProperty(Prop, Value);
}

void TMVMarkerItemInfo::MarkUsedStyles(TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::MarkUsedStyles(Data);
  // A negative ListNo refers to no list style, so there is nothing to mark; RenumberStyles leaves
  // it as it is for the same reason.
  if (ListNo >= 0)
    Data.MarkUsed(mvskList, ListNo);
}

void TMVMarkerItemInfo::RenumberStyles(const TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::RenumberStyles(Data);
  if (ListNo >= 0)
    ListNo = Data.Renumber(mvskList, ListNo);
}

void RegisterMarkerItemClass() { mvx::SetMarkerItemClass(&TMVMarkerItemInfo::ClassInfo); }

int32_t TMVMarkerItemInfo::GetIndexInList(const TMVMarkerList* List) {
  return List ? List->CachedIndexOf(*this) : -1;
}

// Marker text: a bullet's pattern is formatted with empty texts (its "%s" vanish) and shown
// literally when it does not format; a counter's pattern gets one text per level, the own level
// and its ancestors from their markers, skipped levels from their start values.
void TMVMarkerItemInfo::UpdateMarkerText(const TMVListInfos& ListStyles, TMVMarkerList& List, int32_t Index) {
  const TMVListLevel* V = GetLevelInfo(ListStyles);
  if (!V) {
    DisplayText.clear();
    return;
  }
  switch (V->ListType()) {
    case mvlstBullet: {
      // Supplies more texts than a simple pattern needs, so a pattern with several placeholders
      // still formats.
      const std::vector<mvx::TFormatArg> Empty(20, mvx::TFormatArg(""));
      std::string Text;
      DisplayText = TryFormat(Text, V->FormatString(), Empty) ? Text : V->FormatString();
      return;
    }
    case mvlstPicture:
    case mvlstImageList:
    case mvlstImageListCounter:
    // These kinds show an image or the level's wide text, so an old DisplayText must not remain.
    case mvlstUnicodeBullet: DisplayText.clear(); return;
    case mvlstDecimal:
    case mvlstLowerAlpha:
    case mvlstUpperAlpha:
    case mvlstLowerRoman:
    case mvlstUpperRoman: break;
  }

  // Arguments that are not set below stay empty, so a pattern naming a deeper level shows nothing
  // at that place.
  std::array<std::string, MarkerTextArguments> Args;
  const bool Legal = V->Options().Contains(mvloLegalStyleNumbering);
  // Level may come from a file and lie outside the array, so the index is checked at this one
  // point.
  const auto SetArg = [&Args](int32_t LevelNo, std::string Text) {
    if (LevelNo >= 0 && LevelNo < MarkerTextArguments)
      Args[size_t(LevelNo)] = std::move(Text);
  };
  int32_t A = Level;
  TMVMarkerItemInfo* C = this;
  const TMVListLevel* T = V;
  TMVMarkerList* R = &List;
  int32_t I = Index;
  // Bounded: each pass moves to a marker with a smaller level.
  for (;;) {
    TMVListType Type = T->ListType();
    // Legal numbering changes only the ancestors: a parent "II" appears as "2", while the marker's
    // own level keeps its type. The test relies on the letter and Roman types being neighbours in
    // the enumeration.
    if (A < Level && Legal && Type >= mvlstLowerAlpha && Type <= mvlstUpperRoman)
      Type = mvlstDecimal;
    SetArg(A, NumberToListText(C->Counter, Type));
    if (A <= 0)
      break;
    int32_t ParentIndex = -1;
    TMVMarkerList* ParentList = nullptr;
    const bool Found = FindParentMarker(*R, I, C, ParentIndex, ParentList);
    TMVMarkerItemInfo* P = Found ? ParentList->Items(ParentIndex) : nullptr;
    const int32_t D = P ? P->Level : -1;
    // Fills the levels between this marker and its parent. With level 3 under a parent of level 0,
    // levels 2 and 1 get their start values; without a parent the loop runs down to level 0. The
    // upper bound keeps a huge level number from making the loop long.
    for (int32_t Skipped = std::min(A, MarkerTextArguments) - 1; Skipped > D; --Skipped)
      if (const TMVListLevel* S = GetLevelInfoAt(ListStyles, Skipped))
        SetArg(Skipped, NumberToListText(S->StartFrom(), S->ListType()));
    if (!P)
      break;
    A = D;
    C = P;
    R = ParentList;
    I = ParentIndex;
    // The parent's own level info decides how its counter is shown; without it the walk ends and
    // the remaining arguments stay empty.
    T = P->GetLevelInfo(ListStyles);
    if (!T)
      break;
  }

  std::vector<mvx::TFormatArg> FormatArgs;
  FormatArgs.reserve(Args.size());
  for (const std::string& Arg : Args)
    FormatArgs.emplace_back(Arg);
  // The pattern comes from a file: one that does not fit shows the plain number.
  std::string Text;
  if (TryFormat(Text, V->FormatString(), FormatArgs))
    DisplayText = Text;
  else
    DisplayText = NumberToListText(Counter, V->ListType());
}

std::string TMVMarkerItemInfo::GetMVFHeaderTail() const {
  return Format("%d %d %d %d", {ListNo, Level, StartFrom, Reset ? 1 : 0});
}

// Reads four blank-separated numbers and ignores what follows them. The fields are assigned only
// after all four were read, so a failure leaves the marker unchanged.
bool TMVMarkerItemInfo::ReadMVFHeaderTail(std::string_view Tail) {
  int64_t Values[4];
  size_t Pos = 0;
  for (int64_t& Value : Values) {
    while (Pos < Tail.size() && Tail[Pos] == ' ')
      ++Pos;
    const size_t Start = Pos;
    if (Pos < Tail.size() && Tail[Pos] == '-')
      ++Pos;
    const size_t Digits = Pos;
    // Taking at most 11 digits keeps the value within 64 bits, so stoll cannot overflow; the range
    // test then rejects what does not fit 32 bits.
    while (Pos < Tail.size() && Tail[Pos] >= '0' && Tail[Pos] <= '9' && Pos - Digits < 11)
      ++Pos;
    if (Pos == Digits)
      return false;
    Value = std::stoll(std::string(Tail.substr(Start, Pos - Start)));
    if (Value < INT32_MIN || Value > INT32_MAX)
      return false;
  }
  ListNo = int32_t(Values[0]);
  Level = int32_t(Values[1]);
  StartFrom = int32_t(Values[2]);
  Reset = Values[3] != 0;
  return true;
}

// --- TMVMarkerList --------------------------------------------------------------------------
void TMVMarkerList::Clear() {
  FItems.clear();
  FOwned.clear();
}

// Recalculates the markers from Start on that share its ListNo and leaves other lists alone.
// Counters before Start are taken as correct, so Start must not lie after the first marker that
// changed.
void TMVMarkerList::Renumber(int32_t Start, const TMVListInfos& ListStyles) {
  if (Start < 0 || Start >= Count())
    return;
  const int32_t L = FItems[size_t(Start)]->ListNo;
  if (L < 0)
    return;
  for (int32_t I = Start; I < Count(); ++I) {
    TMVMarkerItemInfo& M = *FItems[size_t(I)];
    if (M.ListNo != L)
      continue;
    if (M.Reset)
      M.Counter = M.StartFrom;
    else if (const TMVListLevel* V = M.GetLevelInfo(ListStyles)) {
      M.Counter = V->StartFrom();
      // Searches backwards for the nearest marker of the same level and continues from its
      // counter. For levels 0, 1, 0 starting at 1, the last marker passes the deeper one, reaches
      // the first with counter 1 and becomes 2.
      for (int32_t J = I - 1; J >= 0; --J) {
        const TMVMarkerItemInfo& P = *FItems[size_t(J)];
        if (P.ListNo != L)
          continue;
        if (P.Level == M.Level) {
          M.Counter = P.Counter + 1;
          break;
        }
        // With level reset, a shallower marker ends the search, so sublevels start again under
        // each new parent; without it, numbering runs on across parents.
        if (V->Options().Contains(mvloLevelReset) && P.Level < M.Level) {
          M.Counter = V->StartFrom();
          break;
        }
        // A deeper marker implies an earlier marker at this level, numbered StartFrom.
        if (P.Level > M.Level)
          M.Counter = V->StartFrom() + 1;
      }
    } else
      M.Counter = 0;
    // The text is built after the counter is set, and going forward means that the ancestors in
    // this list already have their new counters.
    M.UpdateMarkerText(ListStyles, *this, I);
  }
}

void TMVMarkerList::SaveToStream(TStream& Stream, int32_t Count, bool WithLength) const {
  Count = std::clamp(Count, 0, this->Count());
  if (WithLength)
    WriteInt32(Stream, MarkerRecordSize * Count + 8);
  WriteInt32(Stream, 0);
  WriteInt32(Stream, Count);
  for (int32_t I = 0; I < Count; ++I) {
    const TMVMarkerItemInfo& M = *FItems[size_t(I)];
    WriteInt32(Stream, M.ListNo);
    WriteInt32(Stream, M.Level);
    const uint8_t Reset = M.Reset ? 1 : 0;
    Stream.WriteBuffer(&Reset, 1);
    WriteInt32(Stream, M.StartFrom);
    WriteInt32(Stream, M.Counter);
  }
}

// Replaces the whole list. DisplayText is not stored, so the markers have no text until
// UpdateMarkerText runs for them.
void TMVMarkerList::LoadFromStream(TStream& Stream, TCustomMVData* Document, bool WithLength) {
  Clear();
  if (WithLength)
    ReadInt32(Stream);
  ReadInt32(Stream);  // reserved
  const int32_t Count = ReadInt32(Stream);
  // The count comes from the file: room is reserved only for records the bytes can hold.
  const int64_t Left = Stream.Size() - Stream.Position();
  // The product is taken in 64 bits because a large count would overflow 32. On failure the list
  // has already been cleared and stays empty.
  if (Count < 0 || int64_t(Count) * MarkerRecordSize > Left)
    throw EReadError(mvx::SReadError);
  FItems.reserve(size_t(Count));
  FOwned.reserve(size_t(Count));
  for (int32_t I = 0; I < Count; ++I) {
    const int32_t ListNo = ReadInt32(Stream);
    const int32_t Level = ReadInt32(Stream);
    uint8_t Reset = 0;
    Stream.ReadBuffer(&Reset, 1);
    const int32_t StartFrom = ReadInt32(Stream);
    const int32_t Counter = ReadInt32(Stream);
    auto Marker = TMVMarkerItemInfo::CreateEx(Document, ListNo, Level, StartFrom, Reset != 0);
    Marker->Counter = Counter;
    Marker->IndexInList = I;
    // The plain pointer is stored first because the move in the next step leaves Marker empty.
    FItems.push_back(Marker.get());
    FOwned.push_back(std::move(Marker));
  }
}

// Writes the records as one line ended by CR LF. The length field is left out, and LoadBinary
// expects it to be missing.
void TMVMarkerList::SaveHex(TStream& Stream, int32_t Count) const {
  TMemoryStream Bytes;
  SaveToStream(Bytes, Count, false);
  const std::string Line =
      mvx::BytesToHex(std::string_view(static_cast<const char*>(Bytes.Memory()), size_t(Bytes.Size()))) + "\r\n";
  Stream.WriteBuffer(Line.data(), int64_t(Line.size()));
}

void TMVMarkerList::LoadHex(const std::string& Hex, TCustomMVData* Document) {
  LoadBinary(mvx::HexToBytes(Hex), Document);
}

void TMVMarkerList::LoadBinary(const std::string& Bytes, TCustomMVData* Document) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  // Writing leaves the position at the end; reading must start at 0, and LoadFromStream measures
  // the remaining bytes from there.
  Stream.SetPosition(0);
  LoadFromStream(Stream, Document, false);
}

// Finds the nearest earlier marker of the same list with a smaller level. For levels 0, 1, 2, 2,
// the search from index 3 passes index 2 and returns index 1. With a null Marker, Index must be a
// valid position; otherwise it only says where to start looking, and values past the end are
// limited to the last marker.
bool FindParentMarker(TMVMarkerList& List, int32_t Index, TMVMarkerItemInfo* Marker, int32_t& FoundIndex,
                      TMVMarkerList*& FoundList) {
  if (!Marker)
    Marker = List.Items(Index);
  TMVMarkerList* R = &List;
  int32_t Start = Index - 1;
  // Outer lists are the preceding parts of one document; a loop among them ends the search.
  for (int32_t Depth = 0; R && Depth < 64; ++Depth) {
    for (int32_t J = std::min(Start, R->Count() - 1); J >= 0; --J) {
      const TMVMarkerItemInfo* P = R->Items(J);
      if (P->ListNo == Marker->ListNo && P->Level < Marker->Level) {
        FoundIndex = J;
        FoundList = R;
        return true;
      }
    }
    // An outer list precedes this one as a whole, so it is searched from its last marker.
    R = R->OuterList;
    if (R)
      Start = R->Count() - 1;
  }
  FoundIndex = -1;
  FoundList = nullptr;
  return false;
}

// A marker kept for undo is no longer part of the document, so it must leave the marker list and
// not be counted.
void TMVMarkerItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  TMVRectItemInfo::MovingToUndoList(ItemNo, Document);
  if (Document)
    Document->RemoveMarkerFromList(this, true);
}

void TMVMarkerItemInfo::MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) {
  TMVRectItemInfo::MovingFromUndoList(ItemNo, Document);
  // AddMarkerInList receives only an item number, so the item there is first checked to be this
  // marker.
  if (Document && ItemNo >= 0 && ItemNo < Document->GetItemCount() && Document->GetItem(ItemNo) == this)
    Document->AddMarkerInList(ItemNo);
}

namespace {
// The marker font's height follows the sheet's own resolution when the sheet has one.
int32_t SheetResolution(const TMVStyle& Style) { return Style.TextStyles().PixelsPerInch(); }
}  // namespace

void TMVMarkerItemInfo::Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t) {
  if (Style)
    DrawMarker(*this, Style->ListStyles(), Canvas, X, Y, 0, SheetResolution(*Style));
}

// ColorMode is passed on so that the text colour is adapted for printing, which Draw leaves at its
// default.
void TMVMarkerItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t, TMVColorMode ColorMode,
                                      const TMVDeviceResolution&, const TMVStyle* Style) {
  if (Style)
    DrawMarker(*this, Style->ListStyles(), Canvas, X, Y, 0, SheetResolution(*Style), ColorMode);
}

// The marker is drawn at the bitmap's origin, so the caller places the finished bitmap on the
// page.
bool TMVMarkerItemInfo::DrawToBitmapForPrint(TBitmap& Bitmap, TMVColorMode ColorMode, int32_t JustifyExtra,
                                             const TMVStyle& Style) {
  DrawMarker(*this, Style.ListStyles(), Bitmap.Canvas(), 0, 0, JustifyExtra, SheetResolution(Style), ColorMode);
  return true;
}

// This form gets no style sheet, so no list level can be looked up and nothing is drawn.
bool TMVMarkerItemInfo::DrawToBitmapForPrint(TBitmap&, bool, int32_t, const TMVMultiImagePrintInfo*) {
  return false;
}

bool TMVMarkerItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  // Drawing a text marker goes through SetMarkerFont, which replaces the canvas font.
  if (Query == mviqChangesFont)
    return true;
  return TMVRectItemInfo::GetBoolProperty(Query);
}

// Image lists and raster pictures are printed through a bitmap. Metafiles hold drawing commands
// that scale to the printer, so they and text markers are drawn directly. A sheet of another class
// or a missing level gives false.
bool TMVMarkerItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query != mvsqPrintAsBitmap)
    return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
  const auto* Sheet = dynamic_cast<const TMVStyle*>(Style);
  if (Sheet == nullptr)
    return false;
  const TMVListLevel* Level = GetLevelInfo(Sheet->ListStyles());
  if (Level == nullptr)
    return false;
  switch (Level->ListType()) {
  case mvlstImageList:
  case mvlstImageListCounter:
    return true;
  case mvlstPicture: {
    const TPicture* Picture = Level->PictureOrNull();
    const TGraphic* Graphic = Picture != nullptr ? Picture->Graphic() : nullptr;
    return Graphic != nullptr && Graphic->ClassName() != "TMetafile";
  }
  default:
    return false;
  }
}
