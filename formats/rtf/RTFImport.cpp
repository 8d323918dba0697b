#include "formats/rtf/RTFImport.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/MarrowViewError.h"
#include "formats/rtf/RTFImportBuilder.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"

void TMVRTFImportSettings::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TMVRTFImportSettings*>(Source);
  if (Other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FUnicodeMode = Other->FUnicodeMode;
  FTextStyleMode = Other->FTextStyleMode;
  FParaStyleMode = Other->FParaStyleMode;
  IgnorePictures = Other->IgnorePictures;
  IgnoreNotes = Other->IgnoreNotes;
  IgnoreSequences = Other->IgnoreSequences;
  IgnoreTables = Other->IgnoreTables;
  SkipHiddenText = Other->SkipHiddenText;
  FParaStyleNo = Other->FParaStyleNo;
  FTextStyleNo = Other->FTextStyleNo;
  UseHypertextStyles = Other->UseHypertextStyles;
  LineBreaksAsParagraphs = Other->LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = Other->ExtractMetafileBitmaps;
  FConvertHighlight = Other->FConvertHighlight;
}

namespace {
void CheckNotNegative(int32_t Value) {
  if (Value < 0)
    throw EMarrowViewError("Value must not be negative");
}
}  // namespace

void TMVRTFImportSettings::SetParaStyleNo(int32_t Value) {
  CheckNotNegative(Value);
  FParaStyleNo = Value;
}

void TMVRTFImportSettings::SetTextStyleNo(int32_t Value) {
  CheckNotNegative(Value);
  FTextStyleNo = Value;
}

void TMVRTFImportSettings::TranslateKeyword(TMVRTFReader&, const std::string&, int32_t, bool, std::string&, bool&) {}

namespace {
// Whether the stream, from its position, begins as RTF: "{\rtf" after any blanks and line ends
// (and a UTF-8 byte-order mark). The position is left where it was.
bool StartsAsRTF(TStream& Stream) {
  const int64_t Start = Stream.Position();
  std::string Head;
  uint8_t Byte = 0;
  bool Leading = true;
  // Blanks before the group are few; a stream of nothing else is not read to its end.
  constexpr int MaxLeadingBytes = 4096;
  for (int Taken = 0; Head.size() < 5 && Taken < MaxLeadingBytes && Stream.Read(&Byte, 1) == 1; ++Taken) {
    if (Leading && (Byte == ' ' || Byte == '\t' || Byte == '\r' || Byte == '\n'))
      continue;
    Leading = false;
    Head += char(Byte);
    if (Head == "\xEF\xBB\xBF") {
      Head.clear();
      Leading = true;
    }
  }
  Stream.SetPosition(Start);
  return Head == "{\\rtf";
}

// A stream that is not RTF is refused as a reading that failed, with the reason said.
bool RefusedAsNotRTF(TStream& Stream) {
  if (StartsAsRTF(Stream))
    return false;
  mvx::RecordFailureReason("not an RTF file: it does not begin with \"{\\rtf\"");
  return true;
}
}  // namespace

// One read: a reader and a builder for it, the builder's work completed however the read ended.
int32_t TMVRTFImportSettings::Read(TCustomMVData& Document, int32_t& Index, bool Inserting,
                                   const std::function<uint8_t(TMVRTFReader&)>& Run) {
  TMVRTFReader Reader;
  TMVRTFDocumentBuilder Builder(*this, Document, Index, Inserting);
  Builder.Attach(Reader);
  const uint8_t Result = Run(Reader);
  Builder.Finish(Builder.Refused());
  if (Builder.Refused()) {
    Index = -1;
    return rtf_ec_Aborted;
  }
  Index = Builder.LastTargetIndex();
  return Result;
}

int32_t TMVRTFImportSettings::ReadRTFFile(const std::string& FileName, TCustomMVData& Document) {
  std::unique_ptr<TFileStream> File;
  try {
    File = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (...) {
    return rtf_ec_CantOpen;
  }
  return ReadRTFStream(*File, Document);
}

int32_t TMVRTFImportSettings::ReadRTFStream(TStream& Stream, TCustomMVData& Document) {
  try {
    if (RefusedAsNotRTF(Stream))
      return rtf_ec_Exception;
    int32_t Index = Document.GetItemCount();
    return Read(Document, Index, false, [&](TMVRTFReader& Reader) { return Reader.ReadFromStream(Stream); });
  } catch (...) {
    return rtf_ec_Exception;
  }
}

int32_t TMVRTFImportSettings::InsertRTFStream(TStream& Stream, TCustomMVData& Document, int32_t& Index) {
  if (RefusedAsNotRTF(Stream)) {
    Index = -1;
    return rtf_ec_Exception;
  }
  return Read(Document, Index, true, [&](TMVRTFReader& Reader) { return Reader.ReadFromStream(Stream); });
}

namespace mvx {

namespace {
// The default settings, which keep what a file holds, and its page setup too.
void SetFaithfulSettings(TMVRTFImportSettings& Settings) { Settings.ReadDocParameters = true; }
}  // namespace

int32_t LoadRTFFromFile(TCustomMVData& Document, const std::string& FileName) {
  TMVRTFImportSettings Settings;
  SetFaithfulSettings(Settings);
  const size_t Slash = FileName.find_last_of('/');
  Settings.BasePath = Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
  const int32_t OldLast = Document.GetItemCount() - 1;
  const int32_t Result = Settings.ReadRTFFile(FileName, Document);
  Document.MergeItemsInRange(OldLast, Document.GetItemCount() - 1);
  return Result;
}

int32_t LoadRTFFromStream(TCustomMVData& Document, TStream& Stream) {
  TMVRTFImportSettings Settings;
  SetFaithfulSettings(Settings);
  const int32_t OldLast = Document.GetItemCount() - 1;
  const int32_t Result = Settings.ReadRTFStream(Stream, Document);
  Document.MergeItemsInRange(OldLast, Document.GetItemCount() - 1);
  return Result;
}

}  // namespace mvx
