// PDF export speed: a generated document of about 100, 400 and 1,600 Letter pages (mixed text
// styles in three Liberation families, sizes, bold, italic and underline, single-byte and UTF-16
// items) exported the way `mvx-doc convert IN OUT.pdf` does it (the report helper paginating,
// each page drawn on the PDF page canvas, the document finished and written to /dev/shm), and
// the tool itself run as a process on the same document saved natively. "pages_per_second"
// counts PDF pages; "bytes_per_second" the bytes of item text; "pdf_bytes" is the size of the
// file written; the complexity fit over the sizes shows whether time grows linearly.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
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

BENCHMARK(ExportPdf)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ConvertWithTool)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace
