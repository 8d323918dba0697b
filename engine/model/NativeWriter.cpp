// The native-format writer: version, background, style tables, properties, page parameters,
// layout, then the items with consecutive equal text items grouped into one record.
#include "engine/model/NativeDocument.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/ComponentStream.h"
#include "platform/FailureReason.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

TMVBackground::TMVBackground() = default;
TMVBackground::~TMVBackground() = default;

namespace mvx {

namespace {

class TMVFWriter {
public:
  TMVFWriter(TCustomMVData& Data, TStream& Stream)
      : FData(Data), FStream(Stream), FOptions(Data.GetMVFOptions()),
        FStyle(dynamic_cast<TMVStyle*>(Data.GetMVStyle())) {}

  void Write(TMVRangeKind Kind, const TMVStoreRange& Range, TColor Color, const TMVBackground* Background,
             TMVLayoutInfo* Layout);

private:
  bool Binary() const { return FOptions.Contains(mvfoSaveBinary); }
  void WriteBackground(TColor Color, const TMVBackground* Background);
  void WriteDataBlock(std::string_view Bytes);
  void WriteStyleTable(TMVFExtraKind Kind, const TCollection& Collection);
  void WriteExtras();
  void WriteCheckpoint(const TMVCPInfo& Checkpoint);
  std::string TextStyleRef(int32_t StyleNo) const;
  bool CanJoin(int32_t First, int32_t Next) const;
  void WriteTextGroup(int32_t First, int32_t Last);
  void WriteTextHeader(const TCustomMVItemInfo& Item, int32_t Count, const std::string& ParaRef, int32_t Options,
                       bool AsHex);
  void WriteItemText(std::string_view Text, bool Unicode, bool AsHex);
  void SaveItem(int32_t Index, bool ContinueMarker);
  // One text item's characters between the offsets From and To as a record of its own.
  // ParaNo -1 (the piece continues a line) sets the same-line bit.
  void WriteTextPiece(int32_t Index, int32_t From, int32_t To, int32_t ParaNo, bool WithCheckpoint);
  void WriteItems(int32_t First, int32_t Last, bool ContinueMarker);
  void CutFlags(const TMVStoreRange& Range, TMVLayoutInfo& Layout) const;
  void WritePrevMarkers(int32_t StartNo);

  TCustomMVData& FData;
  TStream& FStream;
  TMVFOptions FOptions;
  TMVStyle* FStyle;
  bool FPart = false;  // writing one printed part
  std::string FHeader;  // the text record header being written
};

void TMVFWriter::WriteDataBlock(std::string_view Bytes) {
  if (Binary())
    MVFWriteBinaryBlock(FStream, Bytes);
  else
    MVFWriteStringLine(FStream, MVFStringToHexText(Bytes));
}

void TMVFWriter::WriteBackground(TColor Color, const TMVBackground* Background) {
  const TBackgroundStyle Style = Background != nullptr ? Background->Style : bsNoBitmap;
  const TGraphic* Picture = Background != nullptr ? Background->Picture.get() : nullptr;
  std::string Bytes;
  bool WithPicture = Picture != nullptr && !Picture->Empty() && Style != bsNoBitmap;
  if (WithPicture) {
    try {
      TMemoryStream Stream;
      const_cast<TGraphic*>(Picture)->SaveToStream(Stream);
      Bytes = Stream.Bytes();
    } catch (...) {
      WithPicture = false;
    }
  }
  if (!WithPicture) {
    MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d %d", {mvsBack, 0, -1, 0, 0, 0, int32_t(Style), Color}));
    return;
  }
  MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d %d",
                                     {mvsBack, 2, 0, 0, Binary() ? mvfsfBinary : mvfsfText, 0, int32_t(Style), Color}));
  MVFWriteStringLine(FStream, MVFSingleLine(Picture->ClassName()));
  WriteDataBlock(Bytes);
}

void TMVFWriter::WriteStyleTable(TMVFExtraKind Kind, const TCollection& Collection) {
  TMemoryStream Table;
  WriteCollection(Table, Collection);
  MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d",
                                     {mvsDocProperty, 2, 0, 0, Binary() ? mvfsfBinary : mvfsfText, 0, int32_t(Kind)}));
  MVFWriteStringLine(FStream, MVFSingleLine(FStyle->Name()));
  WriteDataBlock(Table.Bytes());
}

void TMVFWriter::WriteExtras() {
  auto* Extras = dynamic_cast<IMVFDocumentExtras*>(FData.GetAbsoluteRootData());
  if (Extras == nullptr) return;
  const auto& Properties = Extras->DocProperties();
  if (!Properties.empty()) {
    MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d", {mvsDocProperty, int32_t(Properties.size()), 0, 0, 0,
                                                                0, int32_t(mvfxDocProperties)}));
    // A NUL cannot stand in a line; line breaks travel as bytes 1 and 2.
    for (const std::string& P : Properties) {
      std::string Line = MVFEscapeLineBreaks(P);
      for (char& C : Line)
        if (C == '\0') C = ' ';
      MVFWriteStringLine(FStream, Line);
    }
  }
  const auto& Parameters = Extras->DocParameters();
  if (Parameters.empty() && !Extras->WritesEmptyParameters()) return;
  MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d", {mvsDocProperty, int32_t(Parameters.size()), 0, 0, 0, 0,
                                                              int32_t(mvfxDocParameters)}));
  for (const std::string& P : Parameters) MVFWriteStringLine(FStream, MVFSingleLine(P));
}

void TMVFWriter::WriteCheckpoint(const TMVCPInfo& Checkpoint) {
  MVFWriteStringLine(FStream, Format("%d %d %d %d %d %s %d %d",
                                     {mvsCheckpoint, 1, 0, 0, 0, MVFTagToText(Checkpoint.Tag),
                                      Checkpoint.RaiseEvent ? 1 : 0, Checkpoint.Persistent ? 1 : 0}));
  MVFWriteStringLine(FStream, MVFSingleLine(Checkpoint.Name));
}

std::string TMVFWriter::TextStyleRef(int32_t StyleNo) const {
  if (FStyle != nullptr && FOptions.Contains(mvfoUseStyleNames) && StyleNo >= 0 &&
      StyleNo < FStyle->TextStyles().Count())
    return MVFQuote(FStyle->TextStyles().Items(StyleNo)->StyleName());
  return std::to_string(StyleNo);
}

bool TMVFWriter::CanJoin(int32_t First, int32_t Next) const {
  const TCustomMVItemInfo& A = *FData.GetItem(First);
  const TCustomMVItemInfo& B = *FData.GetItem(Next);
  return !B.GetSameLineFlag() && B.StyleNo >= 0 && B.StyleNo == A.StyleNo && B.ParaNo == A.ParaNo &&
         (B.ItemOptions & 15) == (A.ItemOptions & 15) && TagsEqual(A.Tag, B.Tag) && A.Hint == B.Hint &&
         B.Checkpoint == nullptr;
}

void TMVFWriter::WriteTextGroup(int32_t First, int32_t Last) {
  const TCustomMVItemInfo& Item = *FData.GetItem(First);
  if (Item.Checkpoint != nullptr) WriteCheckpoint(*Item.Checkpoint);
  const bool Unicode = Item.IsUnicode();
  // Raw UTF-16 lines end at U+2029; a text holding that character goes in hexadecimal.
  bool AsHex = Unicode && !Binary();
  if (Unicode && !AsHex)
    for (int32_t I = First; I <= Last && !AsHex; ++I) {
      const std::string& T = FData.GetItemTextRaw(I);
      for (size_t J = 0; J + 1 < T.size(); J += 2)
        if (T[J] == '\x29' && T[J + 1] == '\x20') AsHex = true;
    }
  const int32_t ParaNo = Item.GetSameLineFlag() ? -1 : Item.ParaNo;
  std::string ParaRef = std::to_string(ParaNo);
  if (FStyle != nullptr && FOptions.Contains(mvfoUseStyleNames) && ParaNo >= 0 && ParaNo < FStyle->ParaStyles().Count())
    ParaRef = MVFQuote(FStyle->ParaStyles().Items(ParaNo)->StyleName());
  WriteTextHeader(Item, Last - First + 1, ParaRef, int32_t(Item.ItemOptions & 15), AsHex);
  for (int32_t I = First; I <= Last; ++I) WriteItemText(FData.GetItemTextRaw(I), Unicode, AsHex);
}

// The header of a text record: style, line count, paragraph, options, save format, tag and
// the hint when there is one. Written field by field: one is written for every few lines.
void TMVFWriter::WriteTextHeader(const TCustomMVItemInfo& Item, int32_t Count, const std::string& ParaRef,
                                 int32_t Options, bool AsHex) {
  // One buffer serves every header: a document of short records would otherwise allocate
  // one for each.
  std::string& Header = FHeader;
  Header.clear();
  Header += TextStyleRef(Item.StyleNo);
  const auto Number = [&Header](int32_t Value) {
    char Digits[16];
    const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
    Header.push_back(' ');
    Header.append(Digits, Result.ptr);
  };
  Number(Count);
  Header.push_back(' ');
  Header += ParaRef;
  Number(Options);
  Number(AsHex ? mvfsfUnicodeHex : mvfsfText);
  Header.push_back(' ');
  Header += MVFTagToText(Item.Tag);
  if (!Item.Hint.empty()) Header += " " + MVFQuote(Item.Hint);
  Header += "\r\n";
  MVFWriteString(FStream, Header);
}

void TMVFWriter::WriteItemText(std::string_view Text, bool Unicode, bool AsHex) {
  const auto BreaksLine = [](char C) { return C == '\0' || C == '\r' || C == '\n'; };
  if (Unicode || !MVFBreaksLine(Text)) {
    MVFWriteTextLine(FStream, Text, Unicode, AsHex);
    return;
  }
  // A single-byte line cannot hold its own line ends or a NUL.
  std::string Copy(Text);
  std::replace_if(Copy.begin(), Copy.end(), BreaksLine, ' ');
  MVFWriteTextLine(FStream, Copy, Unicode, AsHex);
}

// An item's record through its class; a failure names the item.
void TMVFWriter::SaveItem(int32_t Index, bool ContinueMarker) {
  try {
    SaveItemMVF(FStream, FData, Index, ContinueMarker);
  } catch (const Exception& E) {
    RecordFailureReason(Format("item %d (%s): %s", {Index, FData.GetItem(Index)->ClassName(), E.Message()}));
    throw;
  }
}

void TMVFWriter::WriteTextPiece(int32_t Index, int32_t From, int32_t To, int32_t ParaNo, bool WithCheckpoint) {
  const TCustomMVItemInfo& Item = *FData.GetItem(Index);
  if (WithCheckpoint && Item.Checkpoint != nullptr) WriteCheckpoint(*Item.Checkpoint);
  const bool Unicode = Item.IsUnicode();
  const size_t Width = Unicode ? 2 : 1;
  const std::string& Whole = FData.GetItemTextRaw(Index);
  const size_t Begin = std::min(Whole.size(), size_t(std::max(From - 1, 0)) * Width);
  const size_t Stop = std::min(Whole.size(), size_t(std::max(To - 1, 0)) * Width);
  std::string Text = Stop > Begin ? Whole.substr(Begin, Stop - Begin) : std::string();
  bool AsHex = Unicode && !Binary();
  for (size_t J = 0; Unicode && !AsHex && J + 1 < Text.size(); J += 2)
    if (Text[J] == '\x29' && Text[J + 1] == '\x20') AsHex = true;
  int32_t Options = Item.ItemOptions & 15;
  if (ParaNo == -1)
    Options = (Options | mvioSameAsPrev) & ~(mvioPageBreakBefore | mvioBR);
  else
    Options &= ~mvioSameAsPrev;
  std::string ParaRef = std::to_string(ParaNo);
  if (FStyle != nullptr && FOptions.Contains(mvfoUseStyleNames) && ParaNo >= 0 && ParaNo < FStyle->ParaStyles().Count())
    ParaRef = MVFQuote(FStyle->ParaStyles().Items(ParaNo)->StyleName());
  WriteTextHeader(Item, 1, ParaRef, Options, AsHex);
  WriteItemText(Text, Unicode, AsHex);
}

// Items First..Last whole, text items grouped. After a list marker written for a selection the
// first text item continues the marker's line in a record of its own.
void TMVFWriter::WriteItems(int32_t First, int32_t Last, bool ContinueMarker) {
  int32_t I = First;
  while (I <= Last) {
    const TCustomMVItemInfo& Item = *FData.GetItem(I);
    if (Item.StyleNo < 0) {
      if (Item.Checkpoint != nullptr) WriteCheckpoint(*Item.Checkpoint);
      if (FPart && Item.StyleNo == mvsListMarker) {
        // A printed part has no markers before it to count on from, so each marker restarts
        // at the number it shows now.
        auto& Marker = static_cast<TMVMarkerItemInfo&>(*FData.GetItem(I));
        const bool Reset = Marker.Reset;
        const int32_t StartFrom = Marker.StartFrom;
        Marker.Reset = true;
        Marker.StartFrom = Marker.Counter;
        try {
          SaveItem(I, ContinueMarker);
        } catch (...) {
          Marker.Reset = Reset;
          Marker.StartFrom = StartFrom;
          throw;
        }
        Marker.Reset = Reset;
        Marker.StartFrom = StartFrom;
        ContinueMarker = false;
        ++I;
        continue;
      }
      SaveItem(I, ContinueMarker);
      ContinueMarker = false;
      ++I;
      continue;
    }
    if (ContinueMarker) {
      WriteTextPiece(I, 1, FData.GetItemEndOffset(I), -1, true);
      ContinueMarker = false;
      ++I;
      continue;
    }
    int32_t End = I;
    while (End + 1 <= Last && CanJoin(I, End + 1)) ++End;
    WriteTextGroup(I, End);
    I = End + 1;
  }
}

void TMVFWriter::CutFlags(const TMVStoreRange& Range, TMVLayoutInfo& Layout) const {
  const TCustomMVItemInfo& First = *FData.GetItem(Range.StartNo);
  const int32_t Before = First.StyleNo < 0 ? 0 : 1;
  Layout.FirstParagraphAborted = Range.StartOffs > Before || !First.StartsParagraph();
  Layout.FirstMarkerListNo = -1;
  Layout.FirstMarkerLevel = 0;
  const int32_t ParaStart = FData.GetFirstParaItem(Range.StartNo);
  if (Layout.FirstParagraphAborted && ParaStart != Range.StartNo && FData.GetItem(ParaStart)->StyleNo == mvsListMarker) {
    const auto& Marker = static_cast<const TMVMarkerItemInfo&>(*FData.GetItem(ParaStart));
    Layout.FirstMarkerListNo = Marker.ListNo;
    Layout.FirstMarkerLevel = Marker.Level;
  }
  Layout.LastParagraphAborted =
      Range.EndOffs < FData.GetItemEndOffset(Range.EndNo) ||
      (Range.EndNo + 1 < FData.GetItemCount() && !FData.GetItem(Range.EndNo + 1)->StartsParagraph());
}

// A printed part that starts after item 0 carries the markers before it (up to the last one
// preceding the part), so that its own markers continue their numbering and multi-level texts.
void TMVFWriter::WritePrevMarkers(int32_t StartNo) {
  if (StartNo <= 0 || FData.GetRootData() != &FData) return;
  const TMVMarkerList* List = FData.GetMarkers(false);
  if (List == nullptr) return;
  int32_t Last = -1;
  for (int32_t I = StartNo - 1; I >= 0 && Last < 0; --I)
    if (FData.GetItem(I)->StyleNo == mvsListMarker)
      Last = List->IndexOf(static_cast<const TMVMarkerItemInfo*>(FData.GetItem(I)));
  if (Last < 0) return;
  TMemoryStream Bytes;
  List->SaveToStream(Bytes, Last + 1, false);
  MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d", {mvsDocProperty, 2, 0, 0, Binary() ? mvfsfBinary : 0, 0,
                                                              int32_t(mvfxPrevMarkers)}));
  MVFWriteStringLine(FStream, "");
  WriteDataBlock(Bytes.Bytes());
}

void TMVFWriter::Write(TMVRangeKind Kind, const TMVStoreRange& Range, TColor Color, const TMVBackground* Background,
                       TMVLayoutInfo* Layout) {
  const int32_t Count = FData.GetItemCount();
  if (Count == 0) return;
  FPart = Kind == mvrkPart;
  // A range the document does not have is refused before anything is written.
  if (Range.StartNo < 0 || Range.EndNo >= Count || Range.StartNo > Range.EndNo ||
      Range.StartOffs < 0 || Range.StartOffs > FData.GetItemEndOffset(Range.StartNo) || Range.EndOffs < 0 ||
      Range.EndOffs > FData.GetItemEndOffset(Range.EndNo) ||
      (Range.StartNo == Range.EndNo && Range.StartOffs > Range.EndOffs)) {
    RecordFailureReason(Format("the range to save (item %d offset %d to item %d offset %d) is not in the %d items "
                               "of the document",
                               {Range.StartNo, Range.StartOffs, Range.EndNo, Range.EndOffs, Count}));
    throw EMarrowViewError("Item index is out of bounds");
  }
  MVFWriteStringLine(FStream, Format("%d %d %d", {mvsVersionInfo, mvfVersionMajor, mvfVersionMinor}));
  if (Kind != mvrkSelection && FOptions.Contains(mvfoSaveBack)) WriteBackground(Color, Background);
  const bool Root = (FData.GetControlFlags() & mvflRoot) != 0;
  if (Root || Kind == mvrkSelection) {
    if (FStyle != nullptr && FOptions.Contains(mvfoSaveTextStyles)) WriteStyleTable(mvfxTextStyles, FStyle->TextStyles());
    if (FStyle != nullptr && FOptions.Contains(mvfoSaveParaStyles) && FData.GetRootData() == &FData) {
      WriteStyleTable(mvfxParaStyles, FStyle->ParaStyles());
      WriteStyleTable(mvfxListStyles, FStyle->ListStyles());
    }
    if (FOptions.Contains(mvfoSaveDocProperties) && Kind != mvrkPart) WriteExtras();
  }
  if (Kind == mvrkPart && Layout != nullptr) {
    CutFlags(Range, *Layout);
    WritePrevMarkers(Range.StartNo);
  }
  if (Kind != mvrkSelection && FOptions.Contains(mvfoSaveLayout) && Layout != nullptr) {
    MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d", {mvsDocProperty, 2, 0, 0, Binary() ? mvfsfBinary : 0, 0,
                                                                int32_t(mvfxLayout)}));
    MVFWriteStringLine(FStream, "");
    WriteDataBlock(MVFLayoutToBytes(*Layout, FData.GetRootData() == &FData));
  }

  const auto Before = [&](int32_t I) { return FData.GetItem(I)->StyleNo < 0 ? 0 : 1; };
  const auto IsText = [&](int32_t I) { return FData.GetItem(I)->StyleNo >= 0; };
  const auto OwnPara = [&](int32_t I) {
    const TCustomMVItemInfo& Item = *FData.GetItem(I);
    return Item.GetSameLineFlag() ? -1 : Item.ParaNo;
  };
  int32_t First = Range.StartNo, Last = Range.EndNo;

  // A range inside one item.
  if (First == Last && (Range.StartOffs > Before(First) || Range.EndOffs < FData.GetItemEndOffset(First))) {
    if (IsText(First))
      WriteTextPiece(First, Range.StartOffs, Range.EndOffs,
                     Kind == mvrkPart ? FData.GetItem(First)->ParaNo : (Range.StartOffs > 1 ? -1 : OwnPara(First)),
                     Range.StartOffs <= 1);
    return;
  }

  bool ContinueMarker = false;
  if (Kind == mvrkSelection && !FData.GetItem(First)->StartsParagraph()) {
    const int32_t ParaStart = FData.GetFirstParaItem(First);
    if (ParaStart != First && FData.GetItem(ParaStart)->StyleNo == mvsListMarker) {
      SaveItem(ParaStart, false);
      ContinueMarker = true;
    }
  }
  // The first item: cut at its start (or the first of a part) it is a record of its own; a
  // non-text item not covered from its start is left out.
  if (IsText(First) && (Range.StartOffs > 1 || Kind == mvrkPart)) {
    const int32_t ParaNo = Kind == mvrkPart ? FData.GetItem(First)->ParaNo
                                            : (Range.StartOffs > 1 || ContinueMarker ? -1 : OwnPara(First));
    WriteTextPiece(First, Range.StartOffs, FData.GetItemEndOffset(First), ParaNo, Range.StartOffs <= 1);
    ContinueMarker = false;
    ++First;
  } else if (!IsText(First) && Range.StartOffs >= 1) {
    ++First;
  }
  // The last item: a text item cut before its end is written after the rest; a non-text item
  // the range stops in front of is left out.
  bool CutLast = false;
  if (Last >= First && Range.EndOffs < FData.GetItemEndOffset(Last)) {
    CutLast = IsText(Last);
    --Last;
  }
  WriteItems(First, Last, ContinueMarker);
  if (CutLast) {
    WriteTextPiece(Last + 1, 1, Range.EndOffs, OwnPara(Last + 1), true);
    return;
  }
  // The end checkpoint goes with a range that reaches the end of the document.
  if (Range.EndNo == Count - 1 && Range.EndOffs == FData.GetItemEndOffset(Count - 1))
    if (const TMVCPInfo* End = FData.PendingCheckpoint()) WriteCheckpoint(*End);
}

// Records why a save failed when nothing nearer to the fault did.
void RecordWriteFailure(const char* What) { RecordFailureReason(What); }

// Runs a save through a write buffer, and answers whether it succeeded; no exception escapes.
// A file gets large writes; a TMVMemoryStream gets them too and is grown ahead of them (see
// TMVFWriteBuffer). Any other stream in memory is written directly.
template <class TSave>
bool Save(TStream& Stream, TSave&& Write) {
  try {
    if (dynamic_cast<TCustomMemoryStream*>(&Stream) != nullptr && dynamic_cast<TMVMemoryStream*>(&Stream) == nullptr) {
      Write(Stream);
      return true;
    }
    TMVFWriteBuffer Buffer(Stream);
    Write(Buffer);
    Buffer.Flush();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (const std::bad_alloc&) {
    RecordWriteFailure("out of memory");
  } catch (const std::exception& E) {
    RecordFailureReason(E.what());
  } catch (...) {
    RecordWriteFailure("the document could not be written");
  }
  return false;
}

}  // namespace

bool SaveMVFToStream(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, TColor Color,
                     const TMVBackground* Background, const TMVLayoutInfo* Layout) {
  return Save(Stream, [&](TStream& Out) {
    // The whole document; a selection needs an editor to say where it is, so without one it is
    // the whole document as well.
    TMVStoreRange Range;
    Range.EndNo = Data.GetItemCount() - 1;
    Range.EndOffs = Range.EndNo >= 0 ? Data.GetItemEndOffset(Range.EndNo) : 1;
    TMVLayoutInfo Copy;
    if (Layout != nullptr) Copy = *Layout;
    TMVFWriter(Data, Out)
        .Write(SelectionOnly ? mvrkSelection : mvrkDocument, Range, Color, Background, Layout ? &Copy : nullptr);
  });
}

bool SaveMVFRangeToStream(TCustomMVData& Data, TStream& Stream, TMVRangeKind Kind, const TMVStoreRange& Range,
                          TColor Color, const TMVBackground* Background, TMVLayoutInfo* Layout) {
  return Save(Stream, [&](TStream& Out) { TMVFWriter(Data, Out).Write(Kind, Range, Color, Background, Layout); });
}

bool SaveMVFToFile(TCustomMVData& Data, const std::string& FileName, bool SelectionOnly, TColor Color,
                   const TMVBackground* Background, const TMVLayoutInfo* Layout) {
  try {
    TAtomicFileStream Stream(FileName);
    if (!SaveMVFToStream(Data, Stream, SelectionOnly, Color, Background, Layout)) return false;
    Stream.Commit();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (...) {
    RecordWriteFailure("the file could not be written");
  }
  return false;
}

}  // namespace mvx
