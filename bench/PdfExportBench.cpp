// PDF export speed: a generated document of about 100, 400 and 1,600 Letter pages (mixed text
// styles in three Liberation families, sizes, bold, italic and underline, single-byte and UTF-16
// items) exported the way `mvx-doc convert IN OUT.pdf` does it (the report helper paginating,
// each page drawn on the PDF page canvas, the document finished and written to /dev/shm), and
// the tool itself run as a process on the same document saved natively. "pages_per_second"
// counts PDF pages; "bytes_per_second" the bytes of item text; "pdf_bytes" is the size of the
// file written; the complexity fit over the sizes shows whether time grows linearly.
//
// WholeRoad is the window's export of 100, 400, 900 and 1,600 pages: header, footer and text
// watermark on every page, web, page and bookmark links, a bookmark every ten pages and a few
// form fields. RtfVersusOffice saves 900 pages as RTF and converts the file to PDF once with
// mvx-doc and once with the office suite's headless converter, each as a process, reporting both
// times, their ratio and both files' page counts; it is skipped where soffice is not installed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "app/export/PdfExport.h"
#include "app/pages/PageExtras.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/controls/FormControls.h"
#include "tools/PdfExport.h"

extern char** environ;

namespace {

// Paragraphs that make about one page at this size (measured: 100 pages ask for 2,700).
constexpr int64_t ParagraphsPerPage = 27;

struct TDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  int64_t TextBytes = 0;

  TDoc() {
    static const char* const Families[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
      TFontInfo& F = *Style.TextStyles().Items(I);
      F.SetFontName(Families[I % 3]);
      F.SetSize(9 + 2 * (I % 4));
      TFontStyles S;
      if (I % 2 == 1) S.Include(fsBold);
      if (I == 2) S.Include(fsItalic);
      if (I == 5) S.Include(fsUnderline);
      F.SetStyle(S);
    }
    Style.TextStyles().Items(3)->SetUnicode(true);
    Data.DocParameters() = {"PageWidth=8.5", "PageHeight=11", "LeftMargin=1", "RightMargin=1", "TopMargin=1",
                            "BottomMargin=1"};
  }
};

std::unique_ptr<TDoc> Generate(int64_t Pages) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(5);
  mvx::bench::AddMixedParagraphs(Doc->Data, Pages * ParagraphsPerPage, Random,
                                 {.MaxItems = 3, .MinWords = 2, .WordRange = 12, .WideTail = u"\u00e9\u0416\u03a9 "});
  for (int32_t I = 0; I < Doc->Data.GetItemCount(); ++I)
    Doc->TextBytes += int64_t(Doc->Data.GetItemTextRaw(I).size());
  return Doc;
}

TDoc& Sample(int64_t Pages) {
  static std::map<int64_t, std::unique_ptr<TDoc>> Samples;
  std::unique_ptr<TDoc>& S = Samples[Pages];
  if (!S) S = Generate(Pages);
  return *S;
}

int64_t FileSize(const std::string& Name) {
  struct stat Info {};
  return ::stat(Name.c_str(), &Info) == 0 ? int64_t(Info.st_size) : -1;
}

void Report(benchmark::State& State, const TDoc& Doc, int32_t Pages, int64_t PdfBytes) {
  State.SetBytesProcessed(int64_t(State.iterations()) * Doc.TextBytes);
  State.SetComplexityN(State.range(0));
  State.counters["pages"] = double(Pages);
  State.counters["pdf_bytes"] = double(PdfBytes);
  State.counters["pages_per_second"] =
      benchmark::Counter(double(Pages) * double(State.iterations()), benchmark::Counter::kIsRate);
}

std::string ShmFile(const char* What, int64_t Pages, const char* Extension) {
  return "/dev/shm/bench_pdf_export_" + std::to_string(::getpid()) + "_" + What + std::to_string(Pages) + Extension;
}

void ExportPdf(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_pdf_export");
  mvx::RegisterEngineItemClasses();
  TDoc& Doc = Sample(State.range(0));
  const std::string Out = ShmFile("export", State.range(0), ".pdf");
  int32_t Pages = 0;
  for (auto _ : State) {
    Pages = mvx::ExportPdf(Doc.Data, Out, clNone, "bench");
    if (Pages == 0) return State.SkipWithError("export failed");
  }
  Report(State, Doc, Pages, FileSize(Out));
  std::remove(Out.c_str());
}

// Runs Args as a process with its output thrown away; true when it ends with status 0.
bool Run(const std::vector<std::string>& Args) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  int Status = 0;
  return Spawned == 0 && ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The whole tool: start-up, loading the native document, the export and the exit.
void ConvertWithTool(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_pdf_export");
  mvx::RegisterEngineItemClasses();
  TDoc& Doc = Sample(State.range(0));
  const std::string In = ShmFile("tool", State.range(0), ".mvd");
  const std::string Out = ShmFile("tool", State.range(0), ".pdf");
  if (!mvx::SaveMVFToFile(Doc.Data, In, false, clNone, nullptr, nullptr)) return State.SkipWithError("save failed");
  for (auto _ : State) {
    if (!Run({MVX_DOC_PATH, "convert", In, Out})) return State.SkipWithError("mvx-doc convert failed");
  }
  // The page count is the in-process export's; the tool takes the same road.
  const std::string Check = ShmFile("check", State.range(0), ".pdf");
  Report(State, Doc, mvx::ExportPdf(Doc.Data, Check, clNone, "bench"), FileSize(Out));
  for (const std::string& F : {In, Out, Check}) std::remove(F.c_str());
}

// The whole document of the window's export: the generated pages with a link of each kind
// every page, a bookmark every ten pages (the bookmark links point at them) and an edit field
// every hundred pages.
using TWholeDoc = TDoc;

std::unique_ptr<TWholeDoc> GenerateWhole(int64_t Pages) {
  auto Doc = std::make_unique<TWholeDoc>();
  TFontInfo& Link = *Doc->Style.TextStyles().Add();
  Link.SetFontName("Liberation Sans");
  Link.SetSize(11);
  Link.SetStyle(TFontStyles{fsUnderline});
  Link.SetJump(true);
  const int32_t LinkStyle = Doc->Style.TextStyles().Count() - 1;
  TMVOptions Options = Doc->Data.GetOptions();
  Options.Include(mvoTagsArePChars);
  Doc->Data.SetOptions(Options);
  std::mt19937 Random(5);
  TCustomMVData& Data = Doc->Data;
  for (int64_t Page = 0; Page < Pages; ++Page) {
    mvx::bench::AddMixedParagraphs(Data, ParagraphsPerPage - 2, Random,
                                   {.MaxItems = 3, .MinWords = 2, .WordRange = 12, .WideTail = u"\u00e9\u0416\u03a9 "});
    if (Page % 10 == 0) {
      Data.AddText("Bookmark " + std::to_string(Page / 10), 0, 0, TMVTag(std::string()));
      Data.AddCheckpointToItem(Data.GetItemCount() - 1, TMVTag(std::string()), "bm" + std::to_string(Page / 10), false);
    }
    Data.AddText("See ", 0, 0, TMVTag(std::string()));
    Data.AddText("the site", LinkStyle, -1, TMVTag(std::string("http://mvx.example/p" + std::to_string(Page))));
    Data.AddText(", ", 0, -1, TMVTag(std::string()));
    Data.AddText("page one", LinkStyle, -1, TMVTag(std::string("PAGE#1")));
    Data.AddText(" and ", 0, -1, TMVTag(std::string()));
    Data.AddText("a bookmark", LinkStyle, -1, TMVTag("#bm" + std::to_string(Page / 10)));
    if (Page % 100 == 50) {
      auto Edit = std::make_unique<TEdit>();
      Edit->SetName("Edit" + std::to_string(Page));
      Edit->SetText(u"value");
      Edit->SetWidth(120);
      Edit->SetHeight(22);
      auto Item = std::make_unique<TMVControlItemInfo>(&Data, std::make_unique<TMVFormControl>(std::move(Edit)),
                                                       mvvaBaseline);
      Item->ParaNo = -1;
      Data.AddItem("Edit" + std::to_string(Page), std::move(Item));
    }
  }
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) Doc->TextBytes += int64_t(Data.GetItemTextRaw(I).size());
  return Doc;
}

TWholeDoc& WholeSample(int64_t Pages) {
  static std::map<int64_t, std::unique_ptr<TWholeDoc>> Samples;
  std::unique_ptr<TWholeDoc>& S = Samples[Pages];
  if (!S) S = GenerateWhole(Pages);
  return *S;
}

// Letter paper with one-inch margins, the header "Page &p of &P", the date in the footer and a
// text watermark on every page.
mvx::app::TPdfExportSettings WholeSettings(const std::string& Out) {
  mvx::app::TPdfExportSettings Settings;
  Settings.FileName = Out;
  Settings.PageSizeCode = 1;
  Settings.MarginLeft = Settings.MarginTop = Settings.MarginRight = Settings.MarginBottom = 96;
  Settings.Title = "bench";
  return Settings;
}

mvx::app::TPdfExportEvents WholeEvents(const mvx::app::THeaderFooterSettings& Extras) {
  mvx::app::TPdfExportEvents Events;
  Events.PageExtras = [&Extras](TPDFDocument&, TPDFPage& Page, int32_t PageNo, int32_t Pages, const TRect& Area) {
    const mvx::app::TPdfPageContext Context{Page, Area, PageNo, Pages};
    mvx::app::DrawHeaderFooterBlock(Extras, true, Context);
    mvx::app::DrawHeaderFooterBlock(Extras, false, Context);
    mvx::app::DoText(Page, "DRAFT", true);
  };
  return Events;
}

void WholeRoad(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_pdf_export");
  mvx::RegisterEngineItemClasses();
  mvx::InstallFormControls();
  TWholeDoc& Doc = WholeSample(State.range(0));
  const std::string Out = ShmFile("whole", State.range(0), ".pdf");
  mvx::app::THeaderFooterSettings Extras;
  Extras.HeaderInfo.Text = "Page &p of &P";
  Extras.FooterInfo.Text = "&d";
  const mvx::app::TPdfExportEvents Events = WholeEvents(Extras);
  mvx::app::TPdfExportResult Result;
  for (auto _ : State) {
    Result = mvx::app::ExportDocumentPdf(Doc.Data, Doc.Style, clNone, WholeSettings(Out), Events);
    if (!Result.Finished || !Result.FailedPages.empty()) return State.SkipWithError("export failed");
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Doc.TextBytes);
  State.SetComplexityN(State.range(0));
  State.counters["pages"] = double(Result.Pages);
  State.counters["fields"] = double(Result.FieldCount);
  State.counters["pdf_bytes"] = double(FileSize(Out));
  State.counters["pages_per_second"] =
      benchmark::Counter(double(Result.Pages) * double(State.iterations()), benchmark::Counter::kIsRate);
  std::remove(Out.c_str());
}

// The page count pdfinfo reads; -1 when it cannot.
int32_t PdfInfoPages(const std::string& File) {
  const std::string Command = "pdfinfo '" + File + "' 2>/dev/null";
  FILE* Pipe = ::popen(Command.c_str(), "r");
  if (Pipe == nullptr) return -1;
  std::string Output;
  char Buffer[4096];
  for (size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Output.append(Buffer, Read);
  ::pclose(Pipe);
  const size_t At = Output.find("Pages:");
  return At == std::string::npos ? -1 : std::atoi(Output.c_str() + At + 6);
}

std::string FindProgram(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  std::string Folders = Path != nullptr ? Path : "/usr/bin:/bin";
  for (size_t Start = 0, End; Start <= Folders.size(); Start = End + 1) {
    End = Folders.find(':', Start);
    if (End == std::string::npos) End = Folders.size();
    const std::string Candidate = Folders.substr(Start, End - Start) + "/" + Name;
    if (::access(Candidate.c_str(), X_OK) == 0) return Candidate;
  }
  return std::string();
}

double Seconds(const std::function<bool()>& Work, bool& Ok) {
  const auto Start = std::chrono::steady_clock::now();
  Ok = Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// 900 pages saved as RTF, converted by mvx-doc and by the office suite, one run each.
void RtfVersusOffice(benchmark::State& State) {
  const std::string Office = FindProgram("soffice");
  if (Office.empty() || FindProgram("pdfinfo").empty())
    return State.SkipWithError("soffice or pdfinfo is not installed; comparison skipped");
  mvx::bench::EnsureApplication("bench_pdf_export");
  mvx::RegisterEngineItemClasses();
  TDoc& Doc = Sample(State.range(0));
  char Template[] = "/tmp/bench_pdf_export_XXXXXX";
  if (::mkdtemp(Template) == nullptr) return State.SkipWithError("no temporary folder");
  const std::string Dir = Template;
  const std::string Rtf = Dir + "/pages.rtf";
  Doc.Data.SetRTFOptions(TMVRTFOptions{mvrtfSaveStyleSheet, mvrtfDuplicateUnicode, mvrtfSaveEMFAsWMF,
                                       mvrtfSaveJpegAsJpeg, mvrtfSaveDocParameters});
  if (!mvx::SaveRTFToFile(Doc.Data, Rtf, false, TMVRTFWriteSettings{})) return State.SkipWithError("RTF save failed");
  const std::string Ours = Dir + "/ours.pdf";
  std::filesystem::create_directory(Dir + "/office");
  double OurSeconds = 0, OfficeSeconds = 0;
  bool OursOk = false, OfficeOk = false;
  for (auto _ : State) {
    OurSeconds = Seconds([&] { return Run({MVX_DOC_PATH, "convert", Rtf, Ours}); }, OursOk);
    // A private profile folder and home, so that no user's settings or running instance count.
    OfficeSeconds = Seconds(
        [&] {
          return Run({"/usr/bin/env", "HOME=" + Dir, Office, "-env:UserInstallation=file://" + Dir + "/profile",
                      "--headless", "--convert-to", "pdf", "--outdir", Dir + "/office", Rtf});
        },
        OfficeOk);
    State.SetIterationTime(OurSeconds);
  }
  const int32_t OurPages = OursOk ? PdfInfoPages(Ours) : -1;
  const int32_t OfficePages = OfficeOk ? PdfInfoPages(Dir + "/office/pages.pdf") : -1;
  std::filesystem::remove_all(Dir);
  if (!OursOk) return State.SkipWithError("mvx-doc convert failed");
  if (!OfficeOk) return State.SkipWithError("soffice --convert-to pdf failed");
  State.counters["ours_seconds"] = OurSeconds;
  State.counters["office_seconds"] = OfficeSeconds;
  State.counters["ratio"] = OfficeSeconds / OurSeconds;
  State.counters["our_pages"] = double(OurPages);
  State.counters["office_pages"] = double(OfficePages);
}

BENCHMARK(ExportPdf)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ConvertWithTool)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(WholeRoad)->Arg(100)->Arg(400)->Arg(900)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(RtfVersusOffice)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
