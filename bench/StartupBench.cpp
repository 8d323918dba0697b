// Start-up of the program `mvx`: the time from starting its process to the first frame of the
// document painted in its window (its --report-first-frame line), on the offscreen platform,
// for the welcome document and for the generated document of bench_rtf's 900 pages (mixed
// runs, two lists and a small table a page) as RTF. Each iteration is one process; the
// program's settings and work folders are in a temporary home of the benchmark's own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchApplication.h"
#include "BenchRtfDocument.h"
#include "formats/Startup.h"

extern char** environ;

namespace {

// bench_rtf's document, made with the program's own registrations.
std::string GenerateRtf(int64_t Pages) {
  mvx::bench::EnsureApplication("bench_startup");
  mvx::RegisterEngineAndFormats();
  return mvx::bench::LongDocumentRtf(Pages);
}

// A temporary home for the program's settings, and the generated documents in it.
struct TBenchHome {
  std::string Path;
  TBenchHome() {
    char Pattern[] = "/tmp/mvx-bench-startup-XXXXXX";
    Path = mkdtemp(Pattern);
  }
  ~TBenchHome() {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
  // The RTF document of Pages pages, written once.
  const std::string& Rtf(int64_t Pages) {
    std::string& Name = FRtf[Pages];
    if (Name.empty()) {
      Name = Path + "/long-" + std::to_string(Pages) + ".rtf";
      const std::string Rtf = GenerateRtf(Pages);
      if (FILE* Out = std::fopen(Name.c_str(), "wb")) {
        std::fwrite(Rtf.data(), 1, Rtf.size(), Out);
        std::fclose(Out);
      }
    }
    return Name;
  }

private:
  std::map<int64_t, std::string> FRtf;
};

TBenchHome& Home() {
  static TBenchHome H;
  return H;
}

// Starts the program on Document and waits for its first-frame line: the seconds from the
// start to the line, and the milliseconds the program reported itself; -1 when it reported
// nothing.
double RunOnce(const std::string& Document, double& Reported) {
  int Pipe[2];
  if (pipe(Pipe) != 0)
    return -1;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> Environment = {"QT_QPA_PLATFORM=offscreen", "HOME=" + Home().Path,
                                          "XDG_CONFIG_HOME=" + Home().Path + "/config",
                                          "XDG_DATA_HOME=" + Home().Path + "/data"};
  for (char** E = environ; *E != nullptr; ++E) {
    const std::string Entry = *E;
    const std::string Name = Entry.substr(0, Entry.find('='));
    if (Name != "QT_QPA_PLATFORM" && Name != "HOME" && Name != "XDG_CONFIG_HOME" &&
        Name != "XDG_DATA_HOME")
      Environment.push_back(Entry);
  }
  std::vector<char*> Env;
  for (std::string& E : Environment)
    Env.push_back(E.data());
  Env.push_back(nullptr);
  std::string Program = MVX_PROGRAM, Option = "--report-first-frame", File = Document;
  char* Argv[] = {Program.data(), Option.data(), File.data(), nullptr};
  const auto Start = std::chrono::steady_clock::now();
  pid_t Child = 0;
  const int Spawned = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv, Env.data());
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  double Seconds = -1;
  if (Spawned == 0) {
    std::string Output;
    char Buffer[256];
    ssize_t Read = 0;
    while (Output.find('\n', Output.find("first-frame")) == std::string::npos &&
           (Read = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
      Output.append(Buffer, size_t(Read));
    const size_t At = Output.find("first-frame");
    if (At != std::string::npos) {
      Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      Reported = std::atof(Output.c_str() + At + 12);
    }
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
  }
  close(Pipe[0]);
  return Seconds;
}

void Run(benchmark::State& State, const std::string& Document) {
  double ReportedTotal = 0;
  for (auto _ : State) {
    double Reported = 0;
    const double Seconds = RunOnce(Document, Reported);
    if (Seconds < 0) {
      State.SkipWithError("the program reported no first frame");
      return;
    }
    State.SetIterationTime(Seconds);
    ReportedTotal += Reported;
  }
  std::error_code Error;
  const auto Size = std::filesystem::file_size(Document, Error);
  if (!Error)
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Size));
  State.counters["reported_ms"] =
      benchmark::Counter(ReportedTotal, benchmark::Counter::kAvgIterations);
}

void StartWelcome(benchmark::State& State) {
  Run(State, MVX_WELCOME);
}
// The first page of an RTF document of range(0) pages; the rest may follow.
void StartRtf(benchmark::State& State) {
  Run(State, Home().Rtf(State.range(0)));
}

BENCHMARK(StartWelcome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartRtf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(10)->Arg(100)->Arg(900);

}  // namespace
