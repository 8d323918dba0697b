// Reads the input as RTF with every event handled; malformed input must end with a result
// code, never a crash, a hang or unbounded memory. Only the first 8 KiB are read: the reader
// takes about a millisecond for 3 KiB here, every limit it keeps (group depth, tabs, the cells
// of a row) can be reached within that, and longer inputs only repeat the same paths.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "formats/rtf/RTFReader.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace {
constexpr size_t MaxInput = 8192;
}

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
  return 0;
}
