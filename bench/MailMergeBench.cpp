// Speed of mail merge: the main window (offscreen, a fake printer, settings in a temporary
// home) runs "Execute" with output "Pdf" over a one-page letter of 12 placeholders and 1,000
// records, each record's PDF made by the window's export. Reported: the milliseconds per record,
// the mean of the first and of the last 100 records and their ratio (a run that slows down as it
// goes has a ratio above 1), in wall time and in the thread's processor time.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/actions/ActionsResource.h"
#include "app/merge/MergeTable.h"
#include "app/merge/MergeWidgets.h"
#include "app/ui/MessageBox.h"
#include "platform/printing/Printer.h"

namespace {

constexpr int Records = 1000;
constexpr int Window = 100;

double ThreadMilliseconds() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

void EnsureWidgets() {
  static int Argc = 1;
  static char Name[] = "bench_mail_merge";
  static char* Argv[] = {Name, nullptr};
  if (QCoreApplication::instance() != nullptr)
    return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(Argc, Argv);
}

// A temporary home for the window's settings, work and document folders.
struct TBenchHome {
  std::string Path;
  TBenchHome() {
    char Pattern[] = "/tmp/mvx-bench-merge-XXXXXX";
    Path = mkdtemp(Pattern);
    setenv("HOME", Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Path + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Path + "/data").c_str(), 1);
  }
  ~TBenchHome() {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
};

std::vector<std::vector<std::string>> People() {
  std::vector<std::vector<std::string>> Rows = {
      {"Title", "First", "Last", "Street", "City", "Zip", "Amount", "Date"}};
  for (int Record = 0; Record < Records; ++Record) {
    const std::string N = std::to_string(Record + 1);
    Rows.push_back({"Ms", "First" + N, "Last" + N, N + " Long Street", "City " + N,
                    std::to_string(10000 + Record), N + ".50", "2026-12-28"});
  }
  return Rows;
}

// About one page: an address block, a greeting and paragraphs that name the fields again.
std::string LetterText() {
  std::string Text = "<Title> <First> <Last>\n<Street>\n<Zip> <City>\n\n<Date>\n\n"
                     "Dear <Title> <Last>,\n\n";
  for (int Paragraph = 0; Paragraph < 6; ++Paragraph) {
    Text += "We write about the amount of <Amount> that stands on your account. ";
    for (int Sentence = 0; Sentence < 5; ++Sentence)
      Text += "This sentence only makes the letter long enough to fill a page as a letter does. ";
    Text += "\n\n";
  }
  return Text + "Yours sincerely,\n\nThe Office";
}

void MailMergeToPdf(benchmark::State& State) {
  EnsureWidgets();
  TBenchHome Home;
  mvx::app::RegisterApplicationClasses();
  mvx::app::SetMessageBoxAnswer(
      [](const QString&, const QString&) { return int(QMessageBox::Ok); });
  TMVFakePrinter Printer(96, 96, 794, 1123, 0, 0);
  mvx::app::TmvActionsResource Actions;
  mvx::app::TForm1Options Options;
  Options.Printer = &Printer;
  auto Form = std::make_unique<mvx::app::TForm1>(Actions, Options);
  Form->show();
  QApplication::processEvents();
  Form->MarrowViewEdit1.InsertText(LetterText(), false);
  Form->MarrowViewEdit1.Format();

  Form->ClientDataSet1->Open(People());
  Form->OtherOutputCB->SetItemIndex(2);

  // Wall time, and the thread's processor time, which other work on the machine changes less.
  std::vector<double> Times, CpuTimes;
  for (auto _ : State) {
    Times.clear();
    CpuTimes.clear();
    auto Last = std::chrono::steady_clock::now();
    double LastCpu = ThreadMilliseconds();
    Form->OnMailMergeRecord = [&](int) {
      const auto Now = std::chrono::steady_clock::now();
      const double NowCpu = ThreadMilliseconds();
      Times.push_back(std::chrono::duration<double, std::milli>(Now - Last).count());
      CpuTimes.push_back(NowCpu - LastCpu);
      Last = Now;
      LastCpu = NowCpu;
    };
    const int Done = Form->bsSkinSpeedButton35Click();
    if (Done != Records) {
      State.SkipWithError("the run stopped early");
      break;
    }
  }
  if (Times.size() == size_t(Records)) {
    const auto Mean = [](auto First, auto Last) {
      return std::accumulate(First, Last, 0.0) / double(Last - First);
    };
    const double All = Mean(Times.begin(), Times.end());
    const double First = Mean(Times.begin(), Times.begin() + Window);
    const double Final = Mean(Times.end() - Window, Times.end());
    State.counters["ms_per_record"] = All;
    State.counters["first100_ms"] = First;
    State.counters["last100_ms"] = Final;
    State.counters["last_to_first"] = Final / First;
    const double CpuFirst = Mean(CpuTimes.begin(), CpuTimes.begin() + Window);
    const double CpuFinal = Mean(CpuTimes.end() - Window, CpuTimes.end());
    State.counters["cpu_ms_per_record"] = Mean(CpuTimes.begin(), CpuTimes.end());
    State.counters["cpu_first100_ms"] = CpuFirst;
    State.counters["cpu_last100_ms"] = CpuFinal;
    State.counters["cpu_last_to_first"] = CpuFinal / CpuFirst;
  }
  Form->MarrowViewEdit1.SetModified(false);
  Form->close();
  Form.reset();
  mvx::app::SetMessageBoxAnswer(nullptr);
}

}  // namespace

BENCHMARK(MailMergeToPdf)->Iterations(1)->Unit(benchmark::kSecond);
