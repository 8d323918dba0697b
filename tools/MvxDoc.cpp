// mvx-doc: dumps and converts documents. A developer utility, not part of the user's program.
#include <malloc.h>

#include <QGuiApplication>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/tables/TableItem.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "formats/Startup.h"
#include "formats/html/HTMLWriter.h"
#include "formats/html/import/HTMLFragment.h"
#include "formats/office/OfficeConverter.h"
#include "app/import/PackageImport.h"
#include "app/import/WordPerfect.h"
#include "formats/mvc/MCLStream.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "formats/rtf/RTFWriter.h"
#include "formats/xml/XMLDocument.h"
#include "formats/xml/XMLValues.h"
#include "formats/palm/DocFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/pictures/GraphicFactory.h"
#include "tools/PdfExport.h"

namespace {

const char* const DumpUsage = "mvx-doc dump FILE [--codepage N] [--password]";
const char* const ConvertUsage =
    "mvx-doc convert IN OUT [--codepage N] [--password] [--compression N] [--classic-html] [--pdf-protect 40|128]";

void PrintUsage() {
  std::puts(
      "usage: mvx-doc dump FILE [--codepage N] [--password]\n"
      "       mvx-doc convert IN OUT [--codepage N] [--password] [--compression N] [--classic-html]\n"
      "                          [--pdf-protect 40|128]\n"
      "\n"
      "Formats by extension:\n"
      "  .mvd        the native format\n"
      "  .mvc        the native document in the compressed container; --compression N (0-9,\n"
      "              default 1) for a new one; with --password the password is read from the\n"
      "              first line of standard input (it is never taken from the command line)\n"
      "  .txt        plain text; UTF-16 with a byte-order mark is recognised, otherwise the\n"
      "              bytes are in --codepage, 65001 UTF-8 by default (1200: UTF-16)\n"
      "  .pdb, .prc  a Palm DOC e-book; its text is in --codepage, 1252 by default\n"
      "  .rtf        Rich Text Format\n"
      "  .xml        the engine's XML document format\n"
      "  .pdf        output only: the document paginated for the page setup it carries (A4\n"
      "              with the default margins when it has none); --pdf-protect 40 or 128\n"
      "              encrypts it with a key of that many bits, every permission granted: the\n"
      "              owner password and then the user password are read as the next two lines\n"
      "              of standard input (never from the command line)\n"
      "  .html, .htm a page; read in UTF-8 when it says so (a byte-order mark or a meta\n"
      "              charset), otherwise in the code page of its styles, pictures only from\n"
      "              its folder and below; written in UTF-8 with a style sheet, --classic-html\n"
      "              for the page with font tags\n"
      "  .odt, .ott, .odm, .sxw, .stw, .docx, .dotx\n"
      "              input only: text, paragraphs, bold, italic, underline, colour, font,\n"
      "              size, alignment and pictures of the package\n"
      "  .wpd, .wpt  input only: a WordPerfect document, through wpd2raw\n"
      "  any other   input only: through the first document converter on PATH that reads\n"
      "              the type (soffice, pandoc or abiword)\n"
      "Text is written as UTF-8.");
}

struct TOptions {
  std::optional<uint32_t> CodePage;
  std::string Password;
  uint8_t Compression = 1;
  bool ClassicHTML = false;
  // The key length in bits of a protected PDF (40 or 128); 0 unprotected.
  uint32_t PdfProtect = 0;
  std::string PdfOwnerPassword, PdfUserPassword;
};

// A command line the tool cannot follow: said on one line, with the usage when it helps.
struct TUsageError {
  std::string Message;
  const char* Usage = nullptr;
};

// The number Text spells in decimal digits, when it is one and fits in 32 bits.
std::optional<uint32_t> DecimalNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 10 || Text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long Value = std::stoull(Text);
  if (Value > UINT32_MAX) return std::nullopt;
  return uint32_t(Value);
}

// 1200 (UTF-16) is known to the tool's text files beside the pages the code page layer converts.
uint32_t CodePageOption(const std::string& Text) {
  const std::optional<uint32_t> Page = DecimalNumber(Text);
  if (!Page) throw TUsageError{"--codepage: '" + Text + "' is not a code page number"};
  if (*Page != 1200 && !mvx::IsValidCodePage(*Page))
    throw TUsageError{"--codepage: code page " + Text + " is not known"};
  return *Page;
}

uint8_t CompressionOption(const std::string& Text) {
  const std::optional<uint32_t> Type = DecimalNumber(Text);
  if (!Type || *Type > 9) throw TUsageError{"--compression: '" + Text + "' is not a number from 0 to 9"};
  return uint8_t(*Type);
}

// One line of standard input without its line end; false at the end of the input.
bool ReadSecretLine(std::string& Line) {
  if (!std::getline(std::cin, Line)) return false;
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  return true;
}

// The options and file names after the command. Raises TUsageError for an unknown option, an
// option without its value and a value the option does not take.
TOptions ParseOptions(const std::vector<std::string>& Args, std::vector<std::string>& Files) {
  TOptions Options;
  for (size_t I = 1; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    const bool TakesValue = A == "--codepage" || A == "--compression" || A == "--pdf-protect";
    if (TakesValue && I + 1 >= Args.size()) throw TUsageError{A + " needs a value"};
    if (A == "--codepage") {
      Options.CodePage = CodePageOption(Args[++I]);
    } else if (A == "--compression") {
      Options.Compression = CompressionOption(Args[++I]);
    } else if (A == "--pdf-protect") {
      const std::string& Bits = Args[++I];
      if (Bits != "40" && Bits != "128") throw TUsageError{"--pdf-protect: '" + Bits + "' is neither 40 nor 128"};
      Options.PdfProtect = Bits == "40" ? 40 : 128;
      // Passwords on the command line would show in every process listing.
      if (!ReadSecretLine(Options.PdfOwnerPassword) || !ReadSecretLine(Options.PdfUserPassword))
        throw TUsageError{"--pdf-protect: the owner and the user password are two lines of standard input"};
    } else if (A == "--classic-html") {
      Options.ClassicHTML = true;
    } else if (A == "--password") {
      // A password on the command line would show in every process listing.
      if (!ReadSecretLine(Options.Password)) throw TUsageError{"--password: no password on standard input"};
    } else if (A.rfind("--", 0) == 0) {
      throw TUsageError{"unknown option '" + A + "'"};
    } else {
      Files.push_back(A);
    }
  }
  return Options;
}

std::string Extension(const std::string& Name) {
  const size_t Dot = Name.rfind('.');
  std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
  for (char& C : Ext) C = char(std::tolower(static_cast<unsigned char>(C)));
  return Ext;
}

const char* const UnknownTypeReason =
    "unknown file type (the tool knows .mvd, .mvc, .txt, .pdb, .prc, .rtf, .xml, .html, .htm, the OpenDocument and "
    "Office Open XML text types, .wpd, .wpt and what a document converter on PATH reads)";
const char* const UnknownOutputReason =
    "unknown file type (the tool writes .mvd, .mvc, .txt, .pdb, .prc, .rtf, .xml, .pdf, .html and .htm)";

bool IsHTML(const std::string& Name) {
  const std::string Ext = Extension(Name);
  return Ext == "html" || Ext == "htm";
}

bool IsPackage(const std::string& Name) {
  const std::string Ext = Extension(Name);
  return Ext == "odt" || Ext == "ott" || Ext == "odm" || Ext == "sxw" || Ext == "stw" || Ext == "docx" ||
         Ext == "dotx";
}

bool IsWordPerfect(const std::string& Name) {
  const std::string Ext = Extension(Name);
  return Ext == "wpd" || Ext == "wpt";
}

// A type one of the machine's document converters reads.
bool Convertible(const std::string& Name) {
  static mvx::TMVOfficeConverter Converters;
  return Converters.ConverterFor(Name) >= 0;
}

bool KnownOwnType(const std::string& Name) {
  const std::string Ext = Extension(Name);
  return Ext == "mvd" || Ext == "mvc" || Ext == "txt" || Ext == "pdb" || Ext == "prc" || Ext == "rtf" ||
         Ext == "xml" || IsHTML(Name);
}

bool MeasuresText(const std::string& Name) {
  const std::string Ext = Extension(Name);
  return Ext == "pdf" || Ext == "rtf" || IsHTML(Name);
}

bool KnownOutputType(const std::string& Name) { return KnownOwnType(Name) || Extension(Name) == "pdf"; }

// What is said when a load or save failed without a reason of its own.
std::string FallbackReason(const std::string& Name, bool Loading) {
  const std::string Ext = Extension(Name);
  if (!Loading) return "cannot be written";
  if (Ext == "mvd" || Ext == "mvc") return "not a valid native document";
  if (Ext == "pdb" || Ext == "prc") return "not a valid Palm DOC book";
  if (IsHTML(Name)) return "not a readable page";
  return "not valid text";
}

// Runs a load or a save of Name; a failure, whether returned or raised, is told on one line
// "mvx-doc: NAME: reason", the reason being the one the reader or writer recorded.
template <class TOperation>
bool Attempt(const std::string& Name, bool Loading, TOperation Operation) {
  mvx::ClearFailureReason();
  bool Done = false;
  try {
    Done = Operation();
  } catch (const Exception& E) {
    mvx::RecordFailureReason(E.Message());
  } catch (const std::bad_alloc&) {
    mvx::RecordFailureReason("out of memory");
  } catch (const std::exception& E) {
    mvx::RecordFailureReason(E.what());
  }
  if (!Done)
    std::fprintf(stderr, "mvx-doc: %s: %s\n", Name.c_str(), mvx::FailureReasonOr(FallbackReason(Name, Loading)).c_str());
  return Done;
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

// A stream over bytes it does not own; the text loader reads them where they are.
class TBorrowedBytes : public TCustomMemoryStream {
public:
  TBorrowedBytes(const void* Bytes, size_t Size) { SetPointer(const_cast<void*>(Bytes), int64_t(Size)); }
  int64_t Write(const void*, int64_t) override { return 0; }
};

// Text as UTF-16 into a Unicode style, so that no character of any page is lost.
bool LoadWideText(TMVStandaloneData& Data, std::u16string Text) {
  if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
  static_assert(std::endian::native == std::endian::little, "UTF-16 text is handed over as its bytes");
  TBorrowedBytes Wide(Text.data(), Text.size() * 2);
  return mvx::LoadUnicodeTextFromStream(Data, Wide, 0, 0, false);
}

// UTF-16 little-endian bytes as UTF-8. ASCII units are copied here and only the runs of other
// units go through the code page layer: an ASCII unit never joins a neighbour.
std::string Utf8Text(std::string_view Bytes) {
  std::string Result(Bytes.size() / 2, '\0');  // one byte a unit while the units are ASCII
  size_t Out = 0;
  const auto UnitAt = [&](size_t I) { return uint16_t(uint8_t(Bytes[I]) | (uint8_t(Bytes[I + 1]) << 8)); };
  for (size_t I = 0; I + 1 < Bytes.size();) {
    if (UnitAt(I) < 0x80) {
      Result[Out++] = Bytes[I];
      I += 2;
      continue;
    }
    size_t End = I;
    while (End + 1 < Bytes.size() && UnitAt(End) >= 0x80) End += 2;
    const std::string Piece = mvx::WideToAnsi(65001, mvx::ItemBytesToWide(Bytes.substr(I, End - I)));
    // The piece takes up to three bytes a unit; what follows is at most a byte a unit.
    if (Out + Piece.size() + (Bytes.size() - End) / 2 > Result.size())
      Result.resize(Out + Piece.size() + (Bytes.size() - End) / 2);
    Result.replace(Out, Piece.size(), Piece);
    Out += Piece.size();
    I = End;
  }
  Result.resize(Out);
  return Result;
}

// Takes UTF-16 little-endian bytes and passes them on to Target as UTF-8, a piece at a time. A
// character split between two writes is kept until its second half comes.
class TUtf8Writer : public TStream {
public:
  explicit TUtf8Writer(TStream& Target) : FTarget(Target) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }
  int64_t Write(const void* Buffer, int64_t Count) override {
    FPending.append(static_cast<const char*>(Buffer), size_t(Count));
    size_t Whole = FPending.size() / 2 * 2;
    // A high surrogate at the end waits for its partner.
    if (Whole >= 2 && (uint8_t(FPending[Whole - 1]) & 0xFC) == 0xD8) Whole -= 2;
    FTarget.WriteString(Utf8Text(std::string_view(FPending).substr(0, Whole)));
    FPending.erase(0, Whole);
    FWritten += Count;
    return Count;
  }
  // Whatever is left (half a character) goes out as the conversion makes it.
  void Finish() {
    FTarget.WriteString(Utf8Text(FPending));
    FPending.clear();
  }

private:
  TStream& FTarget;
  std::string FPending;
  int64_t FWritten = 0;
};

// The file name without folder and extension: the title of a new e-book.
std::string Stem(const std::string& Name) {
  const size_t Slash = Name.rfind('/');
  std::string Base = Slash == std::string::npos ? Name : Name.substr(Slash + 1);
  const size_t Dot = Base.rfind('.');
  return Dot == std::string::npos || Dot == 0 ? Base : Base.substr(0, Dot);
}

// What an RTF reader result says of the file.
std::string RTFFailureReason(int32_t Result) {
  static const char* const Reasons[] = {
      "",
      "the RTF closes a group it did not open",
      "the RTF nests groups too deeply",
      "the RTF ends with groups open",
      "the RTF has a character escape without hexadecimal digits",
      "the RTF reader's keyword table is damaged",
      "the RTF reader met a state it does not know",
      "the RTF ends inside a control word",
      "the RTF file cannot be opened",
      "the RTF could not be read to its end",
      "the RTF holds a picture or object that cannot be read",
      "the RTF reading was stopped",
  };
  if (Result > 0 && size_t(Result) < std::size(Reasons)) return Reasons[Result];
  return "not a readable RTF document (reader result " + std::to_string(Result) + ")";
}

// The tool's documents keep links with their targets: item tags are strings in every format,
// so that a file written from a document with links reads back.
void KeepLinkTargets(TMVStandaloneData& Data) {
  TMVOptions Options = Data.GetOptions();
  Options.Include(mvoTagsArePChars);
  Data.SetOptions(Options);
}

bool Load(TMVStandaloneData& Data, const std::string& Name, const TOptions& Options, TMVLayoutInfo& Layout,
          TColor& Color) {
  KeepLinkTargets(Data);
  const std::string Ext = Extension(Name);
  if (Ext == "mvd") return mvx::LoadMVFFromFile(Data, Name, Color, &Layout, nullptr);
  if (Ext == "mvc") {
    TMemoryStream File;
    File.WriteString(mvx::ReadFile(Name));
    File.SetPosition(0);
    // Unlike the container stream, which reads short data as plain, a document file that is
    // empty or cut inside its header is refused.
    TMVMemoryStream Native;
    mvx::UnpackDocumentContainer(File, Options.Password, Native);
    Native.SetPosition(0);
    return mvx::LoadMVFFromStream(Data, Native, Color, &Layout, nullptr);
  }
  if (Ext == "rtf") {
    const int32_t Result = mvx::LoadRTFFromFile(Data, Name);
    if (Result != rtf_ec_OK) mvx::RecordFailureReason(RTFFailureReason(Result));
    return Result == rtf_ec_OK;
  }
  if (Ext == "xml") {
    // The image lists the document's bullets refer to live as long as the program.
    static TMVXMLImageLists ImageLists;
    return mvx::LoadXMLFromFile(Data, *Data.Style(), Name, TMVXMLLoadOptions{}, ImageLists);
  }
  if (IsHTML(Name)) {
    // Relative pictures and links are the page's folder's.
    const std::string Folder = std::filesystem::absolute(Name).parent_path().string() + "/";
    return mvx::ReadHTMLPage(mvx::ReadFile(Name), Data, Folder);
  }
  if (IsPackage(Name)) return mvx::app::ReadPackageDocument(Name, Data);
  if (IsWordPerfect(Name)) return mvx::app::ReadWordPerfectDocument(Name, Data);
  if (Ext == "pdb" || Ext == "prc") {
    TDocFile Book(Name);
    return LoadWideText(Data, mvx::AnsiToWide(Options.CodePage.value_or(1252), Book.GetText()));
  }
  if (Ext == "txt") {
    TFileStream File(Name, fmOpenRead | fmShareDenyWrite);
    char Head[2] = {};
    const bool Bom = File.Read(Head, 2) == 2 && ((Head[0] == '\xFF' && Head[1] == '\xFE') ||
                                                (Head[0] == '\xFE' && Head[1] == '\xFF'));
    if (Bom || Options.CodePage == 1200u) {
      std::string Bytes = mvx::ReadFile(Name);
      if (Bytes.size() % 2 != 0) {
        mvx::RecordFailureReasonAt("UTF-16 text ends in half a character", int64_t(Bytes.size()) - 1);
        return false;
      }
      if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
      TBorrowedBytes Stream(Bytes.data(), Bytes.size());
      return mvx::LoadUnicodeTextFromStream(Data, Stream, 0, 0, false);
    }
    // Converted and added a piece at a time: the text is never held whole beside the document.
    File.SetPosition(0);
    if (auto* Style = Data.Style()) Style->TextStyles().Items(0)->SetUnicode(true);
    return mvx::LoadTextFromStreamAsUnicode(Data, File, Options.CodePage.value_or(65001), 0, 0, false);
  }
  if (Convertible(Name)) return mvx::ReadConvertedDocument(Name, Data);
  mvx::RecordFailureReason(UnknownTypeReason);
  return false;
}

int Dump(const std::string& Name, const TOptions& Options) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  if (!Attempt(Name, true, [&] { return Load(Data, Name, Options, Layout, Color); })) return 1;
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

// The document as PDF, one page for each page the report helper lays out.
bool SavePdf(TMVStandaloneData& Data, const std::string& Out, const TOptions& Options, TColor Color) {
  mvx::app::TPdfExportSettings Settings = mvx::PdfExportSettings(Data, Out, Stem(Out));
  if (Options.PdfProtect != 0) {
    // The older version keeps the key at 40 bits.
    Settings.Version = Options.PdfProtect == 40 ? v13 : v14;
    Settings.ProtectionEnabled = true;
    Settings.ProtectionOptions = TPDFCtiptoOptions{coPrint, coModifyStructure, coCopyInformation, coModifyAnnotation};
    Settings.OwnerPassword = Options.PdfOwnerPassword;
    Settings.UserPassword = Options.PdfUserPassword;
  }
  const int32_t Pages = mvx::ExportPdf(Data, Settings, Color);
  if (Pages == 0) return false;
  std::fprintf(stderr, "mvx-doc: %s: %d page%s\n", Out.c_str(), int(Pages), Pages == 1 ? "" : "s");
  return true;
}

bool Save(TMVStandaloneData& Data, const std::string& Out, const TOptions& Options, const TMVLayoutInfo& Layout,
          TColor Color) {
  const std::string Ext = Extension(Out);
  const TMVLayoutInfo* SavedLayout = Layout.Loaded ? &Layout : nullptr;
  if (Ext == "mvd") return mvx::SaveMVFToFile(Data, Out, false, Color, nullptr, SavedLayout);
  if (Ext == "pdf") return SavePdf(Data, Out, Options, Color);
  if (Ext == "rtf") {
    // A file of its own: its styles, its page setup and every character readable by programs
    // that skip the Unicode escapes.
    Data.SetRTFOptions(TMVRTFOptions{mvrtfSaveStyleSheet, mvrtfDuplicateUnicode, mvrtfSaveEMFAsWMF,
                                     mvrtfSaveJpegAsJpeg, mvrtfSaveDocParameters});
    return mvx::SaveRTFToFile(Data, Out, false, TMVRTFWriteSettings{});
  }
  if (Ext == "xml") return mvx::SaveXMLToFile(Data, *Data.Style(), Out, TMVXMLSaveOptions{});
  if (IsHTML(Out)) return mvx::SaveHTMLToFile(Data, Out, Stem(Out), TMVSaveOptions{mvsoUTF8}, Options.ClassicHTML);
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
    // Characters the code page lacks are written as '?', as the book layer does; the user is told
    // how many.
    const uint32_t CodePage = Options.CodePage.value_or(1252);
    auto Book = TDocFile::CreateNew(Out, true, Stem(Out));
    // The document's text goes into the book as it is written, never whole.
    Book->SaveText(
        [&Data](TStream& Text) {
          if (!mvx::SaveTextToStream(Data, Text, true, false)) throw Exception("the document has no text form");
        },
        CodePage);
    if (const int64_t Replaced = Book->ReplacedCharacters())
      std::fprintf(stderr, "mvx-doc: %s: %lld character%s not in code page %u written as '?'\n", Out.c_str(),
                   static_cast<long long>(Replaced), Replaced == 1 ? "" : "s", unsigned(CodePage));
    return true;
  }
  if (Ext == "txt") {
    TAtomicFileStream File(Out);
    TUtf8Writer Text(File);
    if (!mvx::SaveTextToStream(Data, Text, true, false)) return false;
    Text.Finish();
    File.Commit();
    return true;
  }
  mvx::RecordFailureReason(UnknownTypeReason);
  return false;
}

int Convert(const std::string& In, const std::string& Out, const TOptions& Options) {
  TMVStyle Style;
  TMVStandaloneData Data(&Style);
  TMVLayoutInfo Layout;
  TColor Color = clNone;
  // An output the tool cannot write is said before the input is read.
  if (!KnownOutputType(Out)) {
    std::fprintf(stderr, "mvx-doc: %s: %s\n", Out.c_str(), UnknownOutputReason);
    return 1;
  }
  if (Options.PdfProtect != 0 && Extension(Out) != "pdf")
    throw TUsageError{"--pdf-protect: only a .pdf output is protected", ConvertUsage};
  if (!Attempt(In, true, [&] { return Load(Data, In, Options, Layout, Color); })) return 1;
  if (!Attempt(Out, false, [&] { return Save(Data, Out, Options, Layout, Color); })) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A conversion makes and frees an item or two for every line. Kept in the allocator's fast
  // bins, their freed blocks would all be merged in one long pass at the next large request or
  // at exit (a tenth of a whole conversion); without fast bins they are merged as they are freed.
  mallopt(M_MXFAST, 0);
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.empty() || Args[0] == "--help" || Args[0] == "-h") {
    PrintUsage();
    return 0;
  }
  mvx::RegisterEngineAndFormats();
  const std::string& Command = Args[0];
  if (Command != "dump" && Command != "convert") {
    std::fprintf(stderr, "mvx-doc: unknown command '%s'\n", Command.c_str());
    PrintUsage();
    return 2;
  }
  const char* Usage = Command == "dump" ? DumpUsage : ConvertUsage;
  const size_t FileCount = Command == "dump" ? 1 : 2;
  try {
    std::vector<std::string> Files;
    const TOptions Options = ParseOptions(Args, Files);
    if (Command == "dump" && Options.PdfProtect != 0) throw TUsageError{"--pdf-protect: dump writes no PDF", Usage};
    if (Files.size() != FileCount)
      throw TUsageError{Command + " takes " + (FileCount == 1 ? "one file" : "two files") + ", not " +
                            std::to_string(Files.size()),
                        Usage};
    // A PDF is laid out and the RTF and HTML of tables measure text, which needs the fonts of a
    // GUI application; no window is ever shown, so the offscreen platform serves unless another
    // is asked for.
    std::optional<QGuiApplication> Gui;
    if (Command == "convert" && MeasuresText(Files[1])) {
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      Gui.emplace(argc, argv);
    }
    return Command == "dump" ? Dump(Files[0], Options) : Convert(Files[0], Files[1], Options);
  } catch (const TUsageError& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.Message.c_str());
    if (E.Usage != nullptr) std::fprintf(stderr, "usage: %s\n", E.Usage);
    return 2;
  } catch (const Exception& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.Message().c_str());
    return 1;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "mvx-doc: %s\n", E.what());
    return 1;
  }
}
