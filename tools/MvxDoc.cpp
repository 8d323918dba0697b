// mvx-doc: dumps and converts documents. A developer utility, not part of the user's program.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/EngineRegistration.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "formats/mvc/MCLStream.h"
#include "formats/palm/DocFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/GraphicFactory.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: mvx-doc dump FILE [--codepage N] [--password]\n"
      "       mvx-doc convert IN OUT [--codepage N] [--password] [--compression N]\n"
      "\n"
      "Formats by extension:\n"
      "  .mvd        the native format\n"
      "  .mvc        the native document in the compressed container; --compression N (0-9,\n"
      "              default 1) for a new one; with --password the password is read from the\n"
      "              first line of standard input (it is never taken from the command line)\n"
      "  .txt        plain text; UTF-16 with a byte-order mark is recognised, otherwise the\n"
      "              bytes are in --codepage, 65001 UTF-8 by default (1200: UTF-16)\n"
      "  .pdb, .prc  a Palm DOC e-book; its text is in --codepage, 1252 by default\n"
      "Text is written as UTF-8.");
}

struct TOptions {
  std::optional<uint32_t> CodePage;
  std::string Password;
  uint8_t Compression = 1;
};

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

// Text as UTF-16 into a Unicode style, so that no character of any page is lost.
bool LoadWideText(TMVStandaloneData& Data, const std::u16string& Text) {
  if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
  TMemoryStream Wide;
  Wide.WriteString(mvx::WideToItemBytes(Text));
  Wide.SetPosition(0);
  return mvx::LoadUnicodeTextFromStream(Data, Wide, 0, 0, false);
}

std::u16string DocumentText(TMVStandaloneData& Data) {
  TMemoryStream Wide;
  if (!mvx::SaveTextToStream(Data, Wide, true, false)) throw Exception("the document has no text form");
  return mvx::ItemBytesToWide(Wide.Bytes());
}

// The file name without folder and extension: the title of a new e-book.
std::string Stem(const std::string& Name) {
  const size_t Slash = Name.rfind('/');
  std::string Base = Slash == std::string::npos ? Name : Name.substr(Slash + 1);
  const size_t Dot = Base.rfind('.');
  return Dot == std::string::npos || Dot == 0 ? Base : Base.substr(0, Dot);
}

bool Load(TMVStandaloneData& Data, const std::string& Name, const TOptions& Options, TMVLayoutInfo& Layout,
          TColor& Color) {
  const std::string Ext = Extension(Name);
  if (Ext == "mvd") return mvx::LoadMVFFromFile(Data, Name, Color, &Layout, nullptr);
  if (Ext == "mvc") {
    TMemoryStream File;
    File.WriteString(mvx::ReadFile(Name));
    File.SetPosition(0);
    TMCLStream Container(&File, false, Options.Password, 0, 0);
    TMVMemoryStream Native;
    Container.SaveToStream(Native);
    Native.SetPosition(0);
    return mvx::LoadMVFFromStream(Data, Native, Color, &Layout, nullptr);
  }
  if (Ext == "pdb" || Ext == "prc") {
    TDocFile Book(Name);
    return LoadWideText(Data, mvx::AnsiToWide(Options.CodePage.value_or(1252), Book.GetText()));
  }
  if (Ext == "txt") {
    const std::string Bytes = mvx::ReadFile(Name);
    const bool Bom = Bytes.size() >= 2 && ((Bytes[0] == '\xFF' && Bytes[1] == '\xFE') ||
                                           (Bytes[0] == '\xFE' && Bytes[1] == '\xFF'));
    if (Bom || Options.CodePage == 1200u) {
      if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
      TMemoryStream Stream;
      Stream.WriteString(Bytes);
      Stream.SetPosition(0);
      return mvx::LoadUnicodeTextFromStream(Data, Stream, 0, 0, false);
    }
    return LoadWideText(Data, mvx::AnsiToWide(Options.CodePage.value_or(65001), Bytes));
  }
  std::fprintf(stderr, "mvx-doc: unknown input type '%s'\n", Name.c_str());
  return false;
}

int Dump(const std::string& Name, const TOptions& Options) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  if (!Load(Data, Name, Options, Layout, Color)) {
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

bool Save(TMVStandaloneData& Data, const std::string& Out, const TOptions& Options, const TMVLayoutInfo& Layout,
          TColor Color) {
  const std::string Ext = Extension(Out);
  const TMVLayoutInfo* SavedLayout = Layout.Loaded ? &Layout : nullptr;
  if (Ext == "mvd") return mvx::SaveMVFToFile(Data, Out, false, Color, nullptr, SavedLayout);
  if (Ext == "mvc") {
    TMVMemoryStream Native;
    if (!mvx::SaveMVFToStream(Data, Native, false, Color, nullptr, SavedLayout)) return false;
    TMemoryStream File;
    {
      TMCLStream Container(&File, true, Options.Password, Options.Compression, 0);
      Container.WriteBuffer(Native.Memory(), Native.Size());
    }
    mvx::WriteFileAtomically(Out, File.Bytes());
    return true;
  }
  if (Ext == "pdb" || Ext == "prc") {
    // The book layer writes a temporary file and renames it over Out.
    auto Book = TDocFile::CreateNew(Out, true, Stem(Out));
    Book->SaveText(mvx::WideToAnsi(Options.CodePage.value_or(1252), DocumentText(Data)));
    return true;
  }
  if (Ext == "txt") {
    mvx::WriteFileAtomically(Out, mvx::WideToAnsi(65001, DocumentText(Data)));
    return true;
  }
  std::fprintf(stderr, "mvx-doc: unknown output type '%s'\n", Out.c_str());
  return false;
}

int Convert(const std::string& In, const std::string& Out, const TOptions& Options) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  if (!Load(Data, In, Options, Layout, Color)) {
    std::fprintf(stderr, "mvx-doc: cannot read '%s'\n", In.c_str());
    return 1;
  }
  if (!Save(Data, Out, Options, Layout, Color)) {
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
  mvx::RegisterEngineItemClasses();
  mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
  TOptions Options;
  std::vector<std::string> Files;
  try {
    for (size_t I = 1; I < Args.size(); ++I) {
      const std::string& A = Args[I];
      if (A == "--codepage" && I + 1 < Args.size()) {
        Options.CodePage = uint32_t(std::stoul(Args[++I]));
      } else if (A == "--compression" && I + 1 < Args.size()) {
        const unsigned long Type = std::stoul(Args[++I]);
        if (Type > 9) throw Exception("--compression takes 0 to 9");
        Options.Compression = uint8_t(Type);
      } else if (A == "--password") {
        // A password on the command line would show in every process listing.
        if (!std::getline(std::cin, Options.Password)) throw Exception("--password: no password on standard input");
        if (!Options.Password.empty() && Options.Password.back() == '\r') Options.Password.pop_back();
      } else if (A.rfind("--", 0) == 0) {
        throw Exception("unknown option '" + A + "'");
      } else {
        Files.push_back(A);
      }
    }
    if (Args[0] == "dump" && Files.size() == 1) return Dump(Files[0], Options);
    if (Args[0] == "convert" && Files.size() == 2) return Convert(Files[0], Files[1], Options);
  } catch (const Exception& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.Message().c_str());
    return 1;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.what());
    return 1;
  }
  std::fprintf(stderr, "mvx-doc: unknown command '%s'\n", Args[0].c_str());
  PrintUsage();
  return 2;
}
