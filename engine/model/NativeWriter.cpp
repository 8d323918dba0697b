// The native-format writer: version, background, style tables, properties, page parameters,
// layout, then the items with consecutive equal text items grouped into one record.
#include "engine/model/NativeDocument.h"

#include <exception>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/ComponentStream.h"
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

  void Write(bool SelectionOnly, TColor Color, const TMVBackground* Background, const TMVLayoutInfo* Layout);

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

  TCustomMVData& FData;
  TStream& FStream;
  TMVFOptions FOptions;
  TMVStyle* FStyle;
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
    } catch (const std::exception&) {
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
  std::string Header = Format("%s %d %s %d %d %s", {TextStyleRef(Item.StyleNo), Last - First + 1, ParaRef,
                                                    int32_t(Item.ItemOptions & 15),
                                                    AsHex ? mvfsfUnicodeHex : mvfsfText, MVFTagToText(Item.Tag)});
  if (!Item.Hint.empty()) Header += " " + MVFQuote(Item.Hint);
  MVFWriteStringLine(FStream, Header);
  for (int32_t I = First; I <= Last; ++I) {
    std::string Text = FData.GetItemTextRaw(I);
    if (!Unicode)
      // A single-byte line cannot hold its own line ends or a NUL.
      for (char& C : Text)
        if (C == '\0' || C == '\r' || C == '\n') C = ' ';
    MVFWriteTextLine(FStream, Text, Unicode, AsHex);
  }
}

void TMVFWriter::Write(bool SelectionOnly, TColor Color, const TMVBackground* Background,
                       const TMVLayoutInfo* Layout) {
  const int32_t Count = FData.GetItemCount();
  if (Count == 0) return;
  MVFWriteStringLine(FStream, Format("%d %d %d", {mvsVersionInfo, mvfVersionMajor, mvfVersionMinor}));
  if (!SelectionOnly && FOptions.Contains(mvfoSaveBack)) WriteBackground(Color, Background);
  const bool Root = (FData.GetControlFlags() & mvflRoot) != 0;
  if (Root || SelectionOnly) {
    if (FStyle != nullptr && FOptions.Contains(mvfoSaveTextStyles)) WriteStyleTable(mvfxTextStyles, FStyle->TextStyles());
    if (FStyle != nullptr && FOptions.Contains(mvfoSaveParaStyles) && FData.GetRootData() == &FData)
      WriteStyleTable(mvfxParaStyles, FStyle->ParaStyles());
    if (FOptions.Contains(mvfoSaveDocProperties)) WriteExtras();
  }
  if (!SelectionOnly && FOptions.Contains(mvfoSaveLayout) && Layout != nullptr) {
    MVFWriteStringLine(FStream, Format("%d %d %d %d %d %d %d", {mvsDocProperty, 2, 0, 0, Binary() ? mvfsfBinary : 0, 0,
                                                                int32_t(mvfxLayout)}));
    MVFWriteStringLine(FStream, "");
    WriteDataBlock(MVFLayoutToBytes(*Layout, FData.GetRootData() == &FData));
  }
  int32_t I = 0;
  while (I < Count) {
    const TCustomMVItemInfo& Item = *FData.GetItem(I);
    if (Item.StyleNo < 0) {
      if (Item.Checkpoint != nullptr) WriteCheckpoint(*Item.Checkpoint);
      SaveItemMVF(FStream, FData, I, false);
      ++I;
      continue;
    }
    int32_t Last = I;
    while (Last + 1 < Count && CanJoin(I, Last + 1)) ++Last;
    WriteTextGroup(I, Last);
    I = Last + 1;
  }
  // The end checkpoint is written whatever the last item is, so that saving never loses it.
  if (const TMVCPInfo* End = FData.PendingCheckpoint()) WriteCheckpoint(*End);
}

}  // namespace

bool SaveMVFToStream(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, TColor Color,
                     const TMVBackground* Background, const TMVLayoutInfo* Layout) {
  try {
    TMVFWriter(Data, Stream).Write(SelectionOnly, Color, Background, Layout);
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveMVFToFile(TCustomMVData& Data, const std::string& FileName, bool SelectionOnly, TColor Color,
                   const TMVBackground* Background, const TMVLayoutInfo* Layout) {
  try {
    TAtomicFileStream Stream(FileName);
    if (!SaveMVFToStream(Data, Stream, SelectionOnly, Color, Background, Layout)) return false;
    Stream.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace mvx
