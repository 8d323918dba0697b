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
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLDocument.h"
#include "formats/xml/XMLTree.h"
#include "platform/Stream.h"

namespace {

constexpr size_t MaxInput = 16384;

// The items as kinds, styles, options and characters: a single-byte text read under a Unicode
// text style is written as Unicode text, so the form of the bytes may change but not the text.
std::u16string Listing(TCustomMVData& Data) {
  std::u16string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    const std::string Head = std::to_string(Item.StyleNo) + "/" + std::to_string(Item.ParaNo) + "/" +
                             std::to_string(Item.ItemOptions & ~mvioUnicode) + ":";
    Out += std::u16string(Head.begin(), Head.end()) + Data.GetItemTextW(I) + u"|";
  }
  return Out;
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
  const std::u16string Before = Listing(Data);
  const int32_t TextStyles = Style.TextStyles().Count();
  TMVXMLImageLists Lists;
  if (!Load(Data, Style, Input, Lists)) {
    Check(Listing(Data) == Before && Style.TextStyles().Count() == TextStyles && Lists.Lists.empty());
    return 0;
  }
  TMemoryStream Saved;
  if (!mvx::SaveXMLToStream(Data, Style, Saved, {})) return 0;  // a document nested beyond the writer's limit
  TMVStyle BackStyle;
  TMVStandaloneData Back(&BackStyle);
  Check(Load(Back, BackStyle, Saved.Bytes(), Lists));
  Check(Listing(Back) == Listing(Data));
  return 0;
}
