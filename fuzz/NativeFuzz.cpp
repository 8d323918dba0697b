// Loads the input as a native document (replacing a document and inserting into one) and as
// plain text in both encodings. A read that fails must leave the target as it was; one that
// succeeds must save again and read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/pictures/GraphicFactory.h"

namespace {

std::string Listing(TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    Out += std::to_string(Item.StyleNo) + "/" + std::to_string(Item.ParaNo) + "/" + std::to_string(Item.ItemOptions) +
           ":" + Data.GetItemTextRaw(I) + "|";
  }
  return Out;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

void Fill(TMVMemoryStream& Stream, const std::string& Bytes) {
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  static const bool Registered = [] {
    mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
    return true;
  }();
  (void)Registered;
  const std::string Input(reinterpret_cast<const char*>(Bytes), Size);

  {
    TMVStyle Style;
    TMVStandaloneData Data(&Style);
    Data.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
    Data.AddTextNoTag("kept", 0, 0);
    const std::string Before = Listing(Data);
    const int32_t TextStyles = Style.TextStyles().Count();
    TMVMemoryStream Stream;
    Fill(Stream, Input);
    TColor Color = clNone;
    TMVLayoutInfo Layout;
    TMVBackground Background;
    if (!mvx::LoadMVFFromStream(Data, Stream, Color, &Layout, &Background)) {
      Check(Listing(Data) == Before && Style.TextStyles().Count() == TextStyles);
    } else {
      TMVMemoryStream Saved;
      Check(mvx::SaveMVFToStream(Data, Saved, false, Color, &Background, Layout.Loaded ? &Layout : nullptr));
      Saved.SetPosition(0);
      TMVStyle Style2;
      TMVStandaloneData Again(&Style2);
      Again.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
      TMVLayoutInfo Layout2;
      Check(mvx::LoadMVFFromStream(Again, Saved, Color, &Layout2, nullptr));
    }
  }
  {
    TMVStyle Style;
    TMVStandaloneData Data(&Style);
    Data.AddTextNoTag("first", 0, 0);
    Data.AddTextNoTag("last", 0, 0);
    const std::string Before = Listing(Data);
    TMVMemoryStream Stream;
    Fill(Stream, Input);
    TColor Color = clNone;
    if (!mvx::InsertMVFFromStreamAt(Data, Stream, 1, false, nullptr, nullptr, Color)) Check(Listing(Data) == Before);
  }
  for (bool Unicode : {false, true}) {
    TMVStyle Style;
    Style.TextStyles().Items(0)->SetUnicode(Unicode);
    TMVStandaloneData Data(&Style);
    TMVMemoryStream A, W;
    Fill(A, Input);
    Fill(W, Input);
    mvx::LoadTextFromStream(Data, A, 0, 0, Unicode);
    mvx::LoadUnicodeTextFromStream(Data, W, 0, 0, !Unicode);
    TMVMemoryStream Out;
    Check(mvx::SaveTextToStream(Data, Out, Unicode, Unicode));
  }
  return 0;
}
