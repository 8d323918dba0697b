// mvx-doc: dumps and converts documents. A developer utility, not part of the user's program.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/NativeDocument.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/GraphicFactory.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: mvx-doc dump FILE\n"
      "       mvx-doc convert IN OUT [--codepage N]\n"
      "\n"
      "Formats by extension: .mvd (native), .txt (plain text; UTF-16 with a byte-order mark is\n"
      "recognised, otherwise the bytes are in --codepage, 65001 UTF-8 by default; 1200 UTF-16).\n"
      "Text is written as UTF-8.");
}

std::string Extension(const std::string& Name) {
  const size_t Dot = Name.rfind('.');
  std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
  for (char& C : Ext) C = char(std::tolower(static_cast<unsigned char>(C)));
  return Ext;
}

// Printable form of item text: UTF-8, control characters as \xNN.
std::string Shown(const std::u16string& Text) {
  std::string Out;
  for (char C : mvx::WideToAnsi(65001, Text)) {
    if (static_cast<unsigned char>(C) < 0x20 || C == '\\') {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\x%02X", unsigned(static_cast<unsigned char>(C)));
      Out += Buf;
    } else {
      Out.push_back(C);
    }
  }
  return Out;
}

bool Load(TMVStandaloneData& Data, const std::string& Name, uint32_t CodePage, TMVLayoutInfo& Layout, TColor& Color) {
  const std::string Ext = Extension(Name);
  if (Ext == "mvd") return mvx::LoadMVFFromFile(Data, Name, Color, &Layout, nullptr);
  if (Ext == "txt") {
    // Text goes into a Unicode style so that no character of any page is lost.
    if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
    TFileStream Stream(Name, fmOpenRead);
    std::string Head(2, '\0');
    const bool Bom = Stream.Read(Head.data(), 2) == 2 && ((Head[0] == '\xFF' && Head[1] == '\xFE') ||
                                                          (Head[0] == '\xFE' && Head[1] == '\xFF'));
    Stream.SetPosition(0);
    if (Bom || CodePage == 1200) return mvx::LoadUnicodeTextFromStream(Data, Stream, 0, 0, false);
    // Text in a code page is read through UTF-16 so that any page can be shown.
    std::string Bytes(size_t(Stream.Size()), '\0');
    Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
    TMemoryStream Wide;
    Wide.WriteString(mvx::WideToItemBytes(mvx::AnsiToWide(CodePage, Bytes)));
    Wide.SetPosition(0);
    return mvx::LoadUnicodeTextFromStream(Data, Wide, 0, 0, false);
  }
  std::fprintf(stderr, "mvx-doc: unknown input type '%s'\n", Name.c_str());
  return false;
}

int Dump(const std::string& Name) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  if (!Load(Data, Name, 65001, Layout, Color)) {
    std::fprintf(stderr, "mvx-doc: cannot read '%s'\n", Name.c_str());
    return 1;
  }
  std::printf("items %d\n", Data.GetItemCount());
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    std::string Tag = mvx::MVFTagToText(Item.Tag);
    std::printf("%d kind=%s style=%d para=%d options=%d tag=%s", I, Item.ClassName().c_str(), Item.StyleNo,
                Item.ParaNo, int(Item.ItemOptions), Tag.c_str());
    if (Item.Checkpoint != nullptr) std::printf(" checkpoint=\"%s\"", Item.Checkpoint->Name.c_str());
    std::printf(" text=\"%s\"\n", Shown(Data.GetItemTextW(I)).c_str());
  }
  if (Data.PendingCheckpoint() != nullptr) std::printf("end checkpoint \"%s\"\n", Data.PendingCheckpoint()->Name.c_str());
  std::printf("text styles %d\n", Style.TextStyles().Count());
  for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
    const TFontInfo& F = *Style.TextStyles().Items(I);
    std::printf("  %d \"%s\" font=\"%s\" size=%d unicode=%d\n", I, F.StyleName().c_str(), F.FontName().c_str(),
                F.Size(), int(F.Unicode()));
  }
  std::printf("paragraph styles %d\n", Style.ParaStyles().Count());
  for (int32_t I = 0; I < Style.ParaStyles().Count(); ++I)
    std::printf("  %d \"%s\"\n", I, Style.ParaStyles().Items(I)->StyleName().c_str());
  if (Layout.Loaded)
    std::printf("layout margins=%d,%d,%d,%d width=%d..%d bidi=%d\n", Layout.LeftMargin, Layout.TopMargin,
                Layout.RightMargin, Layout.BottomMargin, Layout.MinTextWidth, Layout.MaxTextWidth, int(Layout.BiDiMode));
  else
    std::printf("layout none\n");
  return 0;
}

int Convert(const std::string& In, const std::string& Out, uint32_t CodePage) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  if (!Load(Data, In, CodePage, Layout, Color)) {
    std::fprintf(stderr, "mvx-doc: cannot read '%s'\n", In.c_str());
    return 1;
  }
  const std::string Ext = Extension(Out);
  bool Ok = false;
  if (Ext == "mvd")
    Ok = mvx::SaveMVFToFile(Data, Out, false, Color, nullptr, Layout.Loaded ? &Layout : nullptr);
  else if (Ext == "txt")
    Ok = [&] {
      // Text is written as UTF-8; --codepage names the input's code page.
      TMemoryStream Wide;
      if (!mvx::SaveTextToStream(Data, Wide, true, false)) return false;
      const std::string Bytes = mvx::WideToAnsi(65001, mvx::ItemBytesToWide(Wide.Bytes()));
      try {
        mvx::WriteFileAtomically(Out, Bytes);
        return true;
      } catch (const Exception&) {
        return false;
      }
    }();
  else
    std::fprintf(stderr, "mvx-doc: unknown output type '%s'\n", Out.c_str());
  if (!Ok) {
    std::fprintf(stderr, "mvx-doc: cannot write '%s'\n", Out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.empty() || Args[0] == "--help" || Args[0] == "-h") {
    PrintUsage();
    return 0;
  }
  mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
  uint32_t CodePage = 65001;
  for (size_t I = 1; I + 1 < Args.size(); ++I)
    if (Args[I] == "--codepage") {
      CodePage = uint32_t(std::stoul(Args[I + 1]));
      Args.erase(Args.begin() + long(I), Args.begin() + long(I) + 2);
      break;
    }
  try {
    if (Args[0] == "dump" && Args.size() == 2) return Dump(Args[1]);
    if (Args[0] == "convert" && Args.size() == 3) return Convert(Args[1], Args[2], CodePage);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.what());
    return 1;
  }
  std::fprintf(stderr, "mvx-doc: unknown command '%s'\n", Args[0].c_str());
  PrintUsage();
  return 2;
}
