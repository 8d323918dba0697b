// Reads the input as RTF with every event handled, and again built into a document (styles
// added, UTF-16 where needed, header and footer documents, page setup); malformed input must
// end with a result code, never a crash, a hang or unbounded memory. Only the first 8 KiB are read: the reader
// takes about a millisecond for 3 KiB here, every limit it keeps (group depth, tabs, the cells
// of a row) can be reached within that, and longer inputs only repeat the same paths.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace {
constexpr size_t MaxInput = 8192;

void BuildDocument(TMemoryStream& Stream) {
  TMVStyle Sheet;
  TMVStandaloneData Document(&Sheet), Header(&Sheet), Footer(&Sheet);
  TMVRTFImportSettings Settings;
  Settings.SetTextStyleMode(mvrsAddIfNeeded);
  Settings.SetParaStyleMode(mvrsAddIfNeeded);
  Settings.SetUnicodeMode(mvruMixed);
  Settings.ReadDocParameters = true;
  Settings.HeaderDocument = &Header;
  Settings.FooterDocument = &Footer;
  Stream.SetPosition(0);
  if (Settings.ReadRTFStream(Stream, Document) > 11)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Size = std::min(Size, MaxInput);
  TMVRTFReader Reader;
  size_t Delivered = 0;
  Reader.OnNewText = [&](TMVRTFReader&, const AnsiString& Text, TMVRTFPosition) {
    Delivered += Text.size();
  };
  Reader.OnNewUnicodeText = [&](TMVRTFReader&, const WideString& Text, TMVRTFPosition) {
    Delivered += Text.size();
  };
  Reader.OnNewPicture = [](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>& Graphic,
                           TMVRTFPosition, const std::string&, bool& Inserted) {
    Inserted = Graphic != nullptr;
    Graphic.reset();
  };
  Reader.OnNewObject = [](TMVRTFReader&, TMVRTFObject&, TMVRTFPosition, bool& Inserted) {
    Inserted = true;
  };
  Reader.OnNewSeq = [](TMVRTFReader&, TMVRTFPosition, const std::string&, TMVRTFSeqType, bool,
                       int32_t) {};
  Reader.OnNote = [](TMVRTFReader&, TMVRTFNoteEventType, TMVRTFPosition) {};
  Reader.OnHeaderFooter = [](TMVRTFReader&, TMVRTFHeaderFooterType, bool, bool& Supported) {
    Supported = true;
  };
  Reader.OnTable = [](TMVRTFReader&, TMVRTFTableEventKind, bool&) {};
  Reader.OnUpdateMarker = [](TMVRTFReader&) {};
  Reader.OnRequiredPageBreak = [](TMVRTFReader&) {};
  Reader.OnBookmarkStart = [](TMVRTFReader&, const std::string&) {};
  TMemoryStream Stream;
  if (Size > 0)
    Stream.WriteBuffer(Data, int64_t(Size));
  Stream.SetPosition(0);
  const uint8_t Result = Reader.ReadFromStream(Stream);
  if (Result > 11)
    std::abort();
  BuildDocument(Stream);
  return 0;
}
