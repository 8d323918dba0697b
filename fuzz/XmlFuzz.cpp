// Parses the input as an XML document of the engine's format and loads it into a document that
// already holds an item. Malformed input must be refused with the document left as it was,
// never a crash, a hang or unbounded memory; a document that loads must save again and read
// back to the same items. Only the first 16 KiB are read: every limit the reader keeps (element
// depth, table nesting, references) is reached well within that.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/model/EngineRegistration.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLDocument.h"
#include "formats/xml/XMLTree.h"
#include "platform/Stream.h"

namespace {

constexpr size_t MaxInput = 16384;

// The items in the native format, which holds everything the XML format keeps of them (the
// style tables stay out: a list style's identity is not kept).
std::string NativeForm(TCustomMVData& Data) {
  TMVFOptions Options = Data.GetMVFOptions();
  Options.Exclude(mvfoSaveTextStyles);
  Options.Exclude(mvfoSaveParaStyles);
  Data.SetMVFOptions(Options);
  TMemoryStream Stream;
  if (!mvx::SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr)) std::abort();
  return Stream.Bytes();
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

bool Load(TMVStandaloneData& Data, TMVStyle& Style, const std::string& Bytes, TMVXMLImageLists& Lists) {
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  return mvx::LoadXMLFromStream(Data, Style, Stream, {}, Lists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  static const bool Registered = [] {
    mvx::RegisterEngineItemClasses();
    mvx::RegisterTableItemType();
    return true;
  }();
  (void)Registered;
  const std::string Input(reinterpret_cast<const char*>(Bytes), std::min(Size, MaxInput));
  TXMLTree Tree("");
  Tree.LoadFromString(Input, 0);

  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  Data.AddTextNoTag("kept", 0, 0);
  const std::string Before = NativeForm(Data);
  const int32_t TextStyles = Style.TextStyles().Count();
  TMVXMLImageLists Lists;
  if (!Load(Data, Style, Input, Lists)) {
    Check(NativeForm(Data) == Before && Style.TextStyles().Count() == TextStyles && Lists.Lists.empty());
    return 0;
  }
  TMemoryStream Saved;
  if (!mvx::SaveXMLToStream(Data, Style, Saved, {})) return 0;  // a document nested beyond the writer's limit
  TMVStyle BackStyle;
  TMVStandaloneData Back(&BackStyle);
  Check(Load(Back, BackStyle, Saved.Bytes(), Lists));
  Check(NativeForm(Back) == NativeForm(Data));
  return 0;
}
