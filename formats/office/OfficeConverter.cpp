// The document converters: which programs there are and what they read, one run of a program
// into a private folder, and its RTF handed to the engine's reader.
#include "formats/office/OfficeConverter.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/layout/MarrowView.h"
#include "engine/model/CustomMVData.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "platform/FailureReason.h"
#include "platform/Process.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

namespace fs = std::filesystem;

enum TConverterKind { ckOffice, ckPandoc, ckAbiword };

// A converter program, the masks it reads and those of its masks that are HTML.
struct TConverterProgram {
  const char* Name;
  const char* Program;
  TConverterKind Kind;
  const char* Masks;
  const char* HTMLMasks;
};

constexpr const char* HTMLMasks = "*.htm;*.html;*.xhtml";

constexpr TConverterProgram Converters[] = {
    {"LibreOffice", "soffice", ckOffice,
     "*.doc;*.dot;*.docx;*.dotx;*.docm;*.dotm;*.odt;*.ott;*.fodt;*.sxw;*.stw;*.wpd;*.wps;*.wri;"
     "*.lwp;*.abw;*.zabw;*.cwk;*.hwp;*.pages",
     HTMLMasks},
    {"Pandoc", "pandoc", ckPandoc,
     "*.md;*.markdown;*.rst;*.tex;*.latex;*.org;*.textile;*.muse;*.t2t;*.wiki;*.epub;*.fb2;"
     "*.ipynb;*.opml;*.docx;*.odt",
     HTMLMasks},
    {"AbiWord", "abiword", ckAbiword,
     "*.abw;*.zabw;*.awt;*.doc;*.docx;*.odt;*.sxw;*.wpd;*.wri;*.kwd", HTMLMasks},
};

// The longest RTF taken from a converter.
constexpr int64_t RTFLimit = int64_t(512) << 20;

std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  return Text;
}

// Masks has Mask as one of its ";"-separated entries.
bool HasMask(std::string_view Masks, std::string_view Mask) {
  while (!Masks.empty()) {
    const size_t End = Masks.find(';');
    if (Masks.substr(0, End) == Mask)
      return true;
    if (End == std::string_view::npos)
      break;
    Masks.remove_prefix(End + 1);
  }
  return false;
}

// A file URL of an absolute path: every byte but the unreserved ones and "/" percent-encoded.
std::string FileURL(const std::string& Path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string URL = "file://";
  for (unsigned char C : Path) {
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '/' ||
        C == '-' || C == '.' || C == '_' || C == '~') {
      URL += char(C);
    } else {
      URL += '%';
      URL += Hex[C >> 4];
      URL += Hex[C & 15];
    }
  }
  return URL;
}

// What a program said of its failure: its first line that tells of an error (programs warn of
// other things first), else its first line; trimmed, empty when it said nothing.
std::string Complaint(const std::string& Text) {
  std::string First;
  size_t From = 0;
  while (From < Text.size()) {
    size_t End = Text.find('\n', From);
    if (End == std::string::npos)
      End = Text.size();
    std::string Line = Text.substr(From, End - From);
    From = End + 1;
    const size_t Start = Line.find_first_not_of(" \t\r");
    if (Start == std::string::npos)
      continue;
    Line.erase(0, Start);
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' '))
      Line.pop_back();
    if (Lower(Line).find("error") != std::string::npos)
      return Line;
    if (First.empty())
      First = Line;
  }
  return First;
}

// A private temporary folder, removed with everything in it when the object goes.
class TPrivateFolder {
public:
  TPrivateFolder() {
    std::error_code Failure;
    std::string Pattern = (fs::temp_directory_path(Failure) / "mvx-convert-XXXXXX").string();
    if (!Failure && ::mkdtemp(Pattern.data()) != nullptr)
      FPath = Pattern;
    else
      FError = SystemErrorText(errno);
  }
  ~TPrivateFolder() {
    if (FPath.empty())
      return;
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const std::string& Path() const { return FPath; }
  const std::string& Error() const { return FError; }

private:
  std::string FPath, FError;
};

// Makes Folder (and what leads to it) for this user alone; false with the reason.
bool MakePrivateFolder(const std::string& Folder, std::string& Reason) {
  std::error_code Failure;
  fs::create_directories(Folder, Failure);
  if (Failure || !fs::is_directory(Folder, Failure)) {
    Reason = "the folder " + Folder + " cannot be made: " +
             (Failure ? Failure.message() : std::string("a file is in its place"));
    return false;
  }
  ::chmod(Folder.c_str(), 0700);
  return true;
}

}  // namespace

const TMVOfficeCnvList& TMVOfficeConverter::GetImportConverters() {
  if (FListBuilt)
    return FList;
  FListBuilt = true;
  FList.clear();
  for (const TConverterProgram& Converter : Converters) {
    const std::string Path = FindProgram(Converter.Program);
    if (Path.empty())
      continue;
    std::string Filter = Converter.Masks;
    if (!ExcludeHTMLImportConverter)
      Filter += std::string(";") + Converter.HTMLMasks;
    FList.push_back({Converter.Name, Path, Filter});
  }
  return FList;
}

int TMVOfficeConverter::ConverterFor(const std::string& FileName) {
  const std::string Extension = Lower(fs::path(FileName).extension().string());
  if (Extension.size() < 2)
    return -1;
  const std::string Mask = "*" + Extension;
  const TMVOfficeCnvList& List = GetImportConverters();
  for (size_t I = 0; I < List.size(); ++I)
    if (HasMask(List[I].Filter, Mask))
      return int(I);
  return -1;
}

void TMVOfficeConverter::GetImportFilter(std::string& Filter) {
  Filter.clear();
  for (const TMVOfficeConverterInfo& Converter : GetImportConverters()) {
    if (!Filter.empty())
      Filter += "|";
    if (ExtensionsInFilter)
      Filter += Converter.Name + " (" + Converter.Filter + ")|" + Converter.Filter;
    else
      Filter += Converter.Name + "|" + Converter.Filter;
  }
}

bool TMVOfficeConverter::ImportRTF(const std::string& FileName, int Index) {
  ErrorCode = 0;
  FRTF.clear();
  FFailureText.clear();
  const TMVOfficeCnvList& List = GetImportConverters();
  if (Index < 0 || size_t(Index) >= List.size()) {
    ErrorCode = ecCannotStart;
    FFailureText = "there is no document converter number " + std::to_string(Index);
    return false;
  }
  const TMVOfficeConverterInfo& Converter = List[size_t(Index)];
  TConverterKind Kind = ckPandoc;
  for (const TConverterProgram& Known : Converters)
    if (Converter.Name == Known.Name)
      Kind = Known.Kind;
  if (OnConverting)
    OnConverting(*this, 0);
  struct TEnd {
    TMVOfficeConverter& Sender;
    ~TEnd() {
      if (Sender.OnConverting)
        Sender.OnConverting(Sender, 100);
    }
  } End{*this};

  // The private folder, and the office suite's profile.
  TPrivateFolder Folder;
  if (Folder.Path().empty()) {
    ErrorCode = ecNoFolder;
    FFailureText = "no private temporary folder could be made: " + Folder.Error();
    return false;
  }
  std::error_code Failure;
  // Absolute, so that no name reads as one of the program's options.
  const std::string Source = fs::absolute(FileName, Failure).string();
  std::vector<std::string> Arguments = {Converter.Path};
  std::string Output = Folder.Path() + "/out.rtf";
  switch (Kind) {
  case ckOffice: {
    const std::string Profile = ProfileFolder.empty()
                                    ? Folder.Path() + "/profile"
                                    : (fs::path(ProfileFolder) / "OfficeProfile").string();
    if (!MakePrivateFolder(Profile, FFailureText)) {
      ErrorCode = ecNoFolder;
      return false;
    }
    // The suite names its RTF after the document. The export filter is named: a page opens
    // as a web document, which has no RTF filter of its own.
    Output = Folder.Path() + "/" + fs::path(Source).stem().string() + ".rtf";
    Arguments.insert(Arguments.end(),
                     {"-env:UserInstallation=" + FileURL(Profile), "--headless", "--norestore",
                      "--convert-to", "rtf:Rich Text Format", "--outdir", Folder.Path(), Source});
    break;
  }
  case ckPandoc:
    Arguments.insert(Arguments.end(), {"--sandbox", "-s", "-t", "rtf", "-o", Output, Source});
    break;
  case ckAbiword:
    Arguments.insert(Arguments.end(), {"--to=rtf", "-o", Output, Source});
    break;
  }

  TRunOptions Options;
  Options.TimeLimitMs = int64_t(TimeLimitSeconds > 0 ? TimeLimitSeconds : 120) * 1000;
  Options.OutputLimit = size_t(1) << 20;
  Options.ErrorLimit = size_t(64) << 10;
  Options.WorkingFolder = Folder.Path();
  // What the program leaves of its own scratch files, also when it is ended, goes with the
  // folder.
  const std::string Scratch = Folder.Path() + "/tmp";
  if (::mkdir(Scratch.c_str(), 0700) == 0)
    Options.Environment.push_back("TMPDIR=" + Scratch);
  const TRunResult Result = RunProgram(Arguments, Options);
  if (!Result.Started) {
    ErrorCode = ecCannotStart;
    FFailureText = Result.Reason;
    return false;
  }
  if (Result.TimedOut) {
    ErrorCode = ecTimeout;
    FFailureText = Result.Reason;
    return false;
  }
  const std::string Said = Complaint(Result.ErrorOutput + "\n" + Result.Output);
  if (!Result.Succeeded()) {
    // A signal counts as the shell counts it: 128 and its number.
    ErrorCode = uint16_t(ecExitStatus + (Result.Signalled ? 128 + Result.Signal : Result.ExitCode));
    FFailureText = Result.Reason + (Said.empty() ? "" : ": " + Said);
    return false;
  }
  const auto NoRTF = [&](const std::string& Why) {
    ErrorCode = ecNoRTF;
    FFailureText = "\"" + Converter.Path + "\" " + Why + (Said.empty() ? "" : ": " + Said);
    return false;
  };
  if (!fs::is_regular_file(Output, Failure))
    return NoRTF("wrote no RTF");
  const uintmax_t Size = fs::file_size(Output, Failure);
  if (Failure || Size == 0)
    return NoRTF("wrote no RTF");
  if (Size > uintmax_t(RTFLimit))
    return NoRTF("wrote more than " + std::to_string(RTFLimit >> 20) + " MiB of RTF");
  std::ifstream Stream(Output, std::ios::binary);
  FRTF.resize(size_t(Size));
  if (!Stream.read(FRTF.data(), std::streamsize(Size))) {
    FRTF.clear();
    return NoRTF("wrote RTF that cannot be read");
  }
  if (FRTF.compare(0, 5, "{\\rtf") != 0) {
    FRTF.clear();
    return NoRTF("wrote no RTF");
  }
  return true;
}

bool TMVOfficeConverter::ImportToEditor(const std::string& FileName, TCustomMarrowView& Editor,
                                        int Index) {
  ErrorCode = 0;
  if (!ImportRTF(FileName, Index))
    return false;
  TMemoryStream Stream;
  Stream.WriteBuffer(FRTF.data(), int64_t(FRTF.size()));
  Stream.SetPosition(0);
  FRTF.clear();
  if (Editor.LoadRTFFromStream(Stream))
    return true;
  FFailureText = "the converted RTF cannot be read";
  return false;
}

bool ReadConvertedDocument(const std::string& File, TCustomMVData& Document) {
  TMVOfficeConverter Converter;
  const int Index = Converter.ConverterFor(File);
  if (Index < 0) {
    RecordFailureReason(Converter.GetImportConverters().empty()
                            ? std::string("no document converter is installed")
                            : "no installed document converter reads \"" +
                                  fs::path(File).extension().string() + "\" files");
    return false;
  }
  if (!Converter.ImportRTF(File, Index)) {
    RecordFailureReason(Converter.FailureText());
    return false;
  }
  TMemoryStream Stream;
  Stream.WriteBuffer(Converter.RTF().data(), int64_t(Converter.RTF().size()));
  Stream.SetPosition(0);
  const int32_t Result = LoadRTFFromStream(Document, Stream);
  if (Result != rtf_ec_OK) {
    RecordFailureReason("the converted RTF cannot be read (RTF reader result " +
                        std::to_string(Result) + ")");
    return false;
  }
  return true;
}

}  // namespace mvx
