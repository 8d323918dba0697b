// Outside programs run through RunProgram: how they ended, what they printed and how much of it
// is kept, arguments that a shell would read, the time limit ending the program and what it
// started, programs that are missing or cannot start, the working folder and the environment;
// FindProgram's look-up on PATH.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Options with a time limit of Ms milliseconds.
TRunOptions Within(int64_t Ms) {
  TRunOptions Options;
  Options.TimeLimitMs = Ms;
  return Options;
}

// Writes an executable shell script Name into Folder; its full path.
std::string WriteScript(const std::string& Folder, const std::string& Name,
                        const std::string& Body) {
  const std::string Path = Folder + "/" + Name;
  WriteFileBytes(Path, "#!/bin/sh\n" + Body + "\n");
  ::chmod(Path.c_str(), 0755);
  return Path;
}

// Sets an environment variable for the scope and puts the old value back.
class TScopedVariable {
public:
  TScopedVariable(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name))
      FOld = Old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~TScopedVariable() {
    if (FOld)
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }

private:
  std::string FName;
  std::optional<std::string> FOld;
};

// The process is gone (or only waits to be reaped by whoever adopted it).
bool ProcessEnded(pid_t Pid) {
  for (int Try = 0; Try < 200; ++Try) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    if (!Stat || !std::getline(Stat, Line))
      return true;
    const size_t Close = Line.rfind(')');
    if (Close != std::string::npos && Close + 2 < Line.size() && Line[Close + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t ReadPid(const std::string& File) {
  for (int Try = 0; Try < 200; ++Try) {
    std::ifstream Stream(File);
    long Pid = 0;
    if (Stream >> Pid && Pid > 0)
      return pid_t(Pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(Process, ReportsHowTheProgramEnded) {
  struct TCase {
    const char* Script;
    int ExitCode;
    int Signal;  // 0: it exited
    bool Succeeded;
  };
  const TCase Cases[] = {
      {"exit 0", 0, 0, true},
      {"exit 3", 3, 0, false},
      {"exit 255", 255, 0, false},
      {"kill -KILL $$", -1, SIGKILL, false},
      {"kill -TERM $$", -1, SIGTERM, false},
  };
  TempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Script);
    const std::string Program = WriteScript(Dir.Path(), "ends", Case.Script);
    const TRunResult Result = RunProgram({Program});
    EXPECT_TRUE(Result.Started);
    EXPECT_FALSE(Result.TimedOut);
    EXPECT_EQ(Result.Signalled, Case.Signal != 0);
    EXPECT_EQ(Result.Signal, Case.Signal);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_EQ(Result.Succeeded(), Case.Succeeded);
    // Every failure says why, naming the program.
    EXPECT_EQ(Result.Reason.empty(), Case.Succeeded) << Result.Reason;
    if (!Case.Succeeded) {
      EXPECT_NE(Result.Reason.find(Program), std::string::npos) << Result.Reason;
    }
  }
}

TEST(Process, CapturesBothOutputsApartWithNoInput) {
  TempDir Dir;
  // cat ends at once: its input is empty, not the caller's terminal.
  const std::string Program =
      WriteScript(Dir.Path(), "talks", "cat; printf 'out\\n'; printf 'err\\n' >&2; printf 'more'");
  const TRunResult Result = RunProgram({Program}, Within(10000));
  EXPECT_TRUE(Result.Succeeded()) << Result.Reason;
  EXPECT_EQ(Result.Output, "out\nmore");
  EXPECT_EQ(Result.ErrorOutput, "err\n");
  EXPECT_FALSE(Result.OutputCut);
  EXPECT_FALSE(Result.ErrorCut);
}

// Output past the limit is read and dropped, so the program is not held up writing it; each
// output has its own limit and its own flag.
TEST(Process, KeepsOutputUpToItsLimit) {
  struct TCase {
    const char* Script;
    size_t OutputLimit, ErrorLimit;
    size_t OutputSize, ErrorSize;
    bool OutputCut, ErrorCut;
  };
  const TCase Cases[] = {
      {"head -c 300000 /dev/zero", 1000, 1000, 1000, 0, true, false},
      {"head -c 300000 /dev/zero >&2", 1000, 1000, 0, 1000, false, true},
      {"head -c 300000 /dev/zero", 300000, 10, 300000, 0, false, false},
      {"head -c 300000 /dev/zero; head -c 5 /dev/zero >&2", 0, 5, 0, 5, true, false},
  };
  TempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Script);
    const std::string Program = WriteScript(Dir.Path(), "floods", Case.Script);
    TRunOptions Options;
    Options.TimeLimitMs = 20000;
    Options.OutputLimit = Case.OutputLimit;
    Options.ErrorLimit = Case.ErrorLimit;
    const TRunResult Result = RunProgram({Program}, Options);
    EXPECT_TRUE(Result.Succeeded()) << Result.Reason;
    EXPECT_EQ(Result.Output.size(), Case.OutputSize);
    EXPECT_EQ(Result.ErrorOutput.size(), Case.ErrorSize);
    EXPECT_EQ(Result.OutputCut, Case.OutputCut);
    EXPECT_EQ(Result.ErrorCut, Case.ErrorCut);
  }
}

// Each argument arrives as one, exactly as given: nothing is split, expanded, run or taken for
// a redirection.
TEST(Process, PassesArgumentsAsTheyAre) {
  TempDir Dir;
  const std::string Marker = Dir.File("ran");
  const std::vector<std::string> Arguments = {
      "two words",
      "\"quoted\"",
      "it's",
      "$(touch " + Marker + ")",
      "`touch " + Marker + "`",
      "-n",
      "--help",
      "*",
      "a;touch " + Marker,
      "> " + Marker,
      "",
      "new\nline",
      "$HOME",
      "caf\xC3\xA9",
  };
  // Each argument, then a NUL.
  const std::string Program =
      WriteScript(Dir.Path(), "echoes", "for A; do printf '%s\\000' \"$A\"; done");
  std::vector<std::string> Command = {Program};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  const TRunResult Result = RunProgram(Command, Within(10000));
  ASSERT_TRUE(Result.Succeeded()) << Result.Reason;
  std::vector<std::string> Got;
  size_t From = 0;
  for (size_t End = Result.Output.find('\0'); End != std::string::npos;
       End = Result.Output.find('\0', From)) {
    Got.push_back(Result.Output.substr(From, End - From));
    From = End + 1;
  }
  EXPECT_EQ(Got, Arguments);
  EXPECT_FALSE(fs::exists(Marker));
}

// At the limit the program's whole process group is ended: what it started too, and a program
// that ignores the polite signal.
TEST(Process, EndsTheGroupAtTheTimeLimit) {
  struct TCase {
    const char* Name;
    const char* Script;  // PIDFILE is replaced by a file that gets the started child's number
  };
  const TCase Cases[] = {
      {"never ends", "echo $$ > PIDFILE; exec sleep 100"},
      {"its child never ends", "sleep 100 & echo $! > PIDFILE; wait"},
      {"ignores SIGTERM", "trap '' TERM; echo $$ > PIDFILE; while :; do sleep 1; done"},
      {"output closed", "exec >/dev/null 2>&1; echo $$ > PIDFILE; exec sleep 100"},
  };
  TempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string PidFile = Dir.File(std::string("pid-") + std::to_string(&Case - Cases));
    std::string Script = Case.Script;
    Script.replace(Script.find("PIDFILE"), 7, PidFile);
    const std::string Program = WriteScript(Dir.Path(), "hangs", Script);
    const auto Start = TClock::now();
    const TRunResult Result = RunProgram({Program}, Within(700));
    const auto Took = TClock::now() - Start;
    EXPECT_TRUE(Result.Started);
    EXPECT_TRUE(Result.TimedOut);
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_NE(Result.Reason.find("did not end within 700 milliseconds"), std::string::npos)
        << Result.Reason;
    EXPECT_GE(Took, std::chrono::milliseconds(650));
    EXPECT_LT(Took, std::chrono::seconds(5));
    const pid_t Child = ReadPid(PidFile);
    ASSERT_GT(Child, 0);
    EXPECT_TRUE(ProcessEnded(Child));
    if (!ProcessEnded(Child))
      ::kill(Child, SIGKILL);
  }
  // Whole seconds read as seconds.
  const std::string Program = WriteScript(Dir.Path(), "sleeps", "exec sleep 100");
  EXPECT_EQ(RunProgram({Program}, Within(1000)).Reason,
            "\"" + Program + "\" did not end within 1 seconds");
}

// A program that exits while something it started still holds its output (a launcher and the
// program it launched) is done a moment later; what it started keeps running.
TEST(Process, DoesNotWaitForWhatTheProgramLeftRunning) {
  TempDir Dir;
  const std::string Program = WriteScript(Dir.Path(), "launches", "sleep 30 & echo $!");
  const auto Start = TClock::now();
  const TRunResult Result = RunProgram({Program}, Within(20000));
  EXPECT_LT(TClock::now() - Start, std::chrono::seconds(5));
  EXPECT_TRUE(Result.Succeeded()) << Result.Reason;
  const pid_t Left = pid_t(std::atol(Result.Output.c_str()));
  ASSERT_GT(Left, 0);
  EXPECT_EQ(::kill(Left, 0), 0);
  ::kill(Left, SIGKILL);
}

TEST(Process, ReportsProgramsThatCannotStart) {
  TempDir Dir;
  WriteFileBytes(Dir.File("plain"), "#!/bin/sh\nexit 0\n");  // not executable
  WriteFileBytes(Dir.File("noscript"), "exit 0\n");          // executable, but no interpreter line
  ::chmod(Dir.File("noscript").c_str(), 0755);
  fs::create_directory(Dir.File("folder"));
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Reason;
  };
  const std::vector<TCase> Cases = {
      {{"mvx-no-such-program-anywhere"},
       "the program \"mvx-no-such-program-anywhere\" was not found"},
      {{Dir.File("missing")}, "the program \"" + Dir.File("missing") + "\" was not found"},
      {{Dir.File("plain")}, "the program \"" + Dir.File("plain") + "\" was not found"},
      {{Dir.File("folder")}, "the program \"" + Dir.File("folder") + "\" was not found"},
      {{Dir.File("noscript")}, "\"" + Dir.File("noscript") + "\" could not be started: "},
      {{}, "no program was named"},
      {{""}, "no program was named"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Reason);
    const TRunResult Result = RunProgram(Case.Arguments, Within(5000));
    EXPECT_FALSE(Result.Started);
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_EQ(Result.Reason.substr(0, Case.Reason.size()), Case.Reason);
  }
  // A working folder that is not there.
  const std::string Program = WriteScript(Dir.Path(), "fine", "exit 0");
  TRunOptions Options;
  Options.WorkingFolder = Dir.File("nowhere");
  const TRunResult Result = RunProgram({Program}, Options);
  EXPECT_FALSE(Result.Started);
  EXPECT_NE(Result.Reason.find("could not be started"), std::string::npos) << Result.Reason;
}

TEST(Process, StartsInTheWorkingFolder) {
  TempDir Dir, Work;
  const std::string Program = WriteScript(Dir.Path(), "where", "pwd");
  TRunOptions Options;
  Options.WorkingFolder = Work.Path();
  EXPECT_EQ(RunProgram({Program}, Options).Output, fs::canonical(Work.Path()).string() + "\n");
  // Without one, the caller's.
  EXPECT_EQ(RunProgram({Program}).Output, fs::current_path().string() + "\n");
  // A program named relative to the caller's folder is found there, not in the working folder.
  const fs::path Caller = fs::current_path();
  fs::current_path(Dir.Path());
  const TRunResult Relative = RunProgram({"./where"}, Options);
  {
    TScopedVariable Path("PATH", ".");
    const TRunResult OnPath = RunProgram({"where"}, Options);
    EXPECT_TRUE(OnPath.Succeeded()) << OnPath.Reason;
  }
  fs::current_path(Caller);
  EXPECT_TRUE(Relative.Succeeded()) << Relative.Reason;
  EXPECT_EQ(Relative.Output, fs::canonical(Work.Path()).string() + "\n");
}

TEST(Process, AddsToTheCallersEnvironment) {
  TempDir Dir;
  TScopedVariable Kept("MVX_TEST_KEPT", "kept value");
  TScopedVariable Replaced("MVX_TEST_REPLACED", "old");
  const std::string Program = WriteScript(
      Dir.Path(), "env",
      "printf '%s|%s|%s|%s' \"$MVX_TEST_KEPT\" \"$MVX_TEST_REPLACED\" \"$MVX_TEST_NEW\" "
      "\"$MVX_TEST_EQUALS\"");
  TRunOptions Options;
  Options.Environment = {"MVX_TEST_REPLACED=new", "MVX_TEST_NEW=with blanks",
                         "MVX_TEST_EQUALS=a=b"};
  EXPECT_EQ(RunProgram({Program}, Options).Output, "kept value|new|with blanks|a=b");
  // The caller's own environment is unchanged.
  EXPECT_STREQ(std::getenv("MVX_TEST_REPLACED"), "old");
  EXPECT_EQ(std::getenv("MVX_TEST_NEW"), nullptr);
}

TEST(Process, FindsProgramsOnPath) {
  TempDir First, Second;
  const std::string Late = WriteScript(Second.Path(), "tool", "exit 0");
  WriteFileBytes(First.File("tool"), "not executable");  // skipped
  fs::create_directory(First.File("other"));             // a folder is no program
  const std::string Other = WriteScript(Second.Path(), "other", "exit 0");
  TScopedVariable Path("PATH", First.Path() + "::" + Second.Path());
  EXPECT_EQ(FindProgram("tool"), Late);
  EXPECT_EQ(FindProgram("other"), Other);
  EXPECT_EQ(FindProgram("missing"), "");
  EXPECT_EQ(FindProgram(""), "");
  // A name with a folder is taken as it is.
  EXPECT_EQ(FindProgram(Late), Late);
  EXPECT_EQ(FindProgram(First.File("tool")), "");
  // RunProgram looks on the same PATH.
  EXPECT_TRUE(RunProgram({"tool"}).Succeeded());
}

}  // namespace
}  // namespace mvx::test
