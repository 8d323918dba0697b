// Loads the input as a native document (replacing a document or inserting into one) or as plain
// text in one of both encodings; the first byte of the input picks which (0 replace, 1 insert,
// 2 single-byte text, 3 UTF-16 text; bit 2 sets the text style's Unicode flag) and the rest is
// read. A read that fails must leave the target as it was; one that succeeds must save again,
// read back, lay out (tables and their cells included) in a formatted document and paginate.
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "fuzz/FuzzApplication.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/printing/Printer.h"
#include "platform/pictures/GraphicFactory.h"

// The system's font configuration keeps its tables for the life of the process, and the
// application, which is never destroyed, its fonts: neither is a leak of the reader.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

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

void Fill(TMemoryStream& Stream, const std::string& Bytes) {
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
}

// Native bytes that read once read again into a formatted document, which is laid out.
void LayOut(const std::string& Native) {
  QImage Image(16, 16, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  TMVStyle Style;
  TMVFixedAreaFormattedData Data(&Style, &Canvas);
  Data.ClientWidth = 600;
  Data.ClientHeight = 400;
  TMemoryStream Stream;
  Fill(Stream, Native);
  TColor Color = clNone;
  Check(mvx::LoadMVFFromStream(Data, Stream, Color, nullptr, nullptr));
  Data.Format(false);
  // Paginated too: tables are cut into page parts, heading rows repeated.
  TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
  TMVPrint Print{Printer};
  Print.AssignSource(Data);
  Print.FormatPages();
}

void Replace(const std::string& Input) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  Data.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
  Data.AddTextNoTag("kept", 0, 0);
  const std::string Before = Listing(Data);
  const int32_t TextStyles = Style.TextStyles().Count();
  TMemoryStream Stream;
  Fill(Stream, Input);
  TColor Color = clNone;
  TMVLayoutInfo Layout;
  TMVBackground Background;
  if (!mvx::LoadMVFFromStream(Data, Stream, Color, &Layout, &Background)) {
    Check(Listing(Data) == Before && Style.TextStyles().Count() == TextStyles);
    return;
  }
  TMemoryStream Saved;
  Check(mvx::SaveMVFToStream(Data, Saved, false, Color, &Background, Layout.Loaded ? &Layout : nullptr));
  Saved.SetPosition(0);
  TMVStyle Style2;
  TMVStandaloneData Again(&Style2);
  Again.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
  TMVLayoutInfo Layout2;
  Check(mvx::LoadMVFFromStream(Again, Saved, Color, &Layout2, nullptr));
  LayOut(Saved.Bytes());
}

void Insert(const std::string& Input) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  Data.AddTextNoTag("first", 0, 0);
  Data.AddTextNoTag("last", 0, 0);
  const std::string Before = Listing(Data);
  TMemoryStream Stream;
  Fill(Stream, Input);
  TColor Color = clNone;
  if (!mvx::InsertMVFFromStreamAt(Data, Stream, 1, false, nullptr, nullptr, Color)) Check(Listing(Data) == Before);
}

void Text(const std::string& Input, bool Wide, bool Unicode) {
  TMVStyle Style;
  Style.TextStyles().Items(0)->SetUnicode(Unicode);
  TMVStandaloneData Data(&Style);
  TMemoryStream Stream;
  Fill(Stream, Input);
  if (Wide)
    mvx::LoadUnicodeTextFromStream(Data, Stream, 0, 0, !Unicode);
  else
    mvx::LoadTextFromStream(Data, Stream, 0, 0, Unicode);
  TMemoryStream Out;
  Check(mvx::SaveTextToStream(Data, Out, Unicode, Unicode));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  static const bool Registered = [] {
    mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
    mvx::RegisterTableItemType();  // table records are read, with their cells' documents
    mvx::InstallFormControls();    // and control records, through the form controls' factory
    // Measuring text realises fonts, which needs the application object.
    mvx::fuzz::StartApplication("fuzz_native");
    return true;
  }();
  (void)Registered;
  if (Size == 0) {
    Replace({});
    Text({}, false, false);
    return 0;
  }
  const std::string Input(reinterpret_cast<const char*>(Bytes) + 1, Size - 1);
  const bool Unicode = Bytes[0] & 4;
  switch (Bytes[0] & 3) {
  case 0:
    Replace(Input);
    break;
  case 1:
    Insert(Input);
    break;
  default:
    Text(Input, (Bytes[0] & 3) == 3, Unicode);
    break;
  }
  return 0;
}
