// Outside programs through posix_spawn: pipes for the two outputs, /dev/null for input, a
// process group of their own so that the time limit reaches what they started.
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace mvx {

namespace {

using TClock = std::chrono::steady_clock;

// The two ends of a pipe, closed on every path.
struct TPipe {
  int Read = -1, Write = -1;
  ~TPipe() {
    if (Read >= 0)
      ::close(Read);
    if (Write >= 0)
      ::close(Write);
  }
  bool Open() {
    int Ends[2];
    if (::pipe2(Ends, O_CLOEXEC) != 0)
      return false;
    Read = Ends[0];
    Write = Ends[1];
    return true;
  }
  void CloseWrite() {
    if (Write >= 0)
      ::close(Write);
    Write = -1;
  }
};

// The caller's environment with Overrides (NAME=VALUE) put over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& Overrides) {
  std::vector<std::string> Result;
  for (char** Entry = environ; Entry != nullptr && *Entry != nullptr; ++Entry) {
    const std::string Text = *Entry;
    const std::string Name = Text.substr(0, Text.find('='));
    bool Replaced = false;
    for (const std::string& Override : Overrides)
      if (Override.substr(0, Override.find('=')) == Name)
        Replaced = true;
    if (!Replaced)
      Result.push_back(Text);
  }
  Result.insert(Result.end(), Overrides.begin(), Overrides.end());
  return Result;
}

// Reads what is there from Fd into Target, keeping at most Limit bytes; false at the end.
bool Drain(int Fd, std::string& Target, size_t Limit, bool& Cut) {
  char Buffer[65536];
  const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
  if (Got < 0)
    return errno == EINTR || errno == EAGAIN;
  if (Got == 0)
    return false;
  const size_t Room = Target.size() < Limit ? Limit - Target.size() : 0;
  const size_t Kept = size_t(Got) < Room ? size_t(Got) : Room;
  Target.append(Buffer, Kept);
  if (Kept < size_t(Got))
    Cut = true;
  return true;
}

}  // namespace

std::string FindProgram(const std::string& Program) {
  auto Executable = [](const std::string& Path) {
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
           ::access(Path.c_str(), X_OK) == 0;
  };
  if (Program.empty())
    return {};
  if (Program.find('/') != std::string::npos)
    return Executable(Program) ? Program : std::string();
  const char* Path = std::getenv("PATH");
  std::string Folders = Path != nullptr ? Path : "/usr/local/bin:/usr/bin:/bin";
  size_t Start = 0;
  while (Start <= Folders.size()) {
    size_t End = Folders.find(':', Start);
    if (End == std::string::npos)
      End = Folders.size();
    std::string Folder = Folders.substr(Start, End - Start);
    if (Folder.empty())
      Folder = ".";
    const std::string Candidate = Folder + "/" + Program;
    if (Executable(Candidate))
      return Candidate;
    Start = End + 1;
  }
  return {};
}

TRunResult RunProgram(const std::vector<std::string>& Arguments, const TRunOptions& Options) {
  TRunResult Result;
  if (Arguments.empty() || Arguments[0].empty()) {
    Result.Reason = "no program was named";
    return Result;
  }
  std::string Program = FindProgram(Arguments[0]);
  if (Program.empty()) {
    Result.Reason = "the program \"" + Arguments[0] + "\" was not found";
    return Result;
  }
  // The child changes to the working folder before it starts the program: a name relative to
  // ours (a PATH entry such as "." or "bin") must not be looked for there.
  if (Program[0] != '/') {
    std::error_code Failure;
    const std::filesystem::path Absolute = std::filesystem::absolute(Program, Failure);
    if (!Failure)
      Program = Absolute.string();
  }

  // Step 1: the pipes and the child's set-up.
  TPipe Out, Err;
  if (!Out.Open() || !Err.Open()) {
    Result.Reason = std::strerror(errno);
    return Result;
  }
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_init(&Actions);
  posix_spawnattr_init(&Attributes);
  struct TSpawnGuard {
    posix_spawn_file_actions_t* Actions;
    posix_spawnattr_t* Attributes;
    ~TSpawnGuard() {
      posix_spawn_file_actions_destroy(Actions);
      posix_spawnattr_destroy(Attributes);
    }
  } Guard{&Actions, &Attributes};
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, Out.Write, 1);
  posix_spawn_file_actions_adddup2(&Actions, Err.Write, 2);
  if (!Options.WorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&Actions, Options.WorkingFolder.c_str());
  // A group of its own; the signals the caller ignores or blocks are the child's defaults.
  sigset_t Defaults, Empty;
  sigemptyset(&Empty);
  sigfillset(&Defaults);
  posix_spawnattr_setsigdefault(&Attributes, &Defaults);
  posix_spawnattr_setsigmask(&Attributes, &Empty);
  posix_spawnattr_setpgroup(&Attributes, 0);
  posix_spawnattr_setflags(&Attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> Argv;
  for (const std::string& Argument : Arguments)
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  const std::vector<std::string> Environment = MergedEnvironment(Options.Environment);
  std::vector<char*> Envp;
  for (const std::string& Entry : Environment)
    Envp.push_back(const_cast<char*>(Entry.c_str()));
  Envp.push_back(nullptr);

  // Step 2: start it.
  pid_t Child = -1;
  const int Error =
      posix_spawn(&Child, Program.c_str(), &Actions, &Attributes, Argv.data(), Envp.data());
  if (Error != 0) {
    Result.Reason = "\"" + Arguments[0] + "\" could not be started: " + std::strerror(Error);
    return Result;
  }
  Result.Started = true;
  Out.CloseWrite();
  Err.CloseWrite();

  // Step 3: read both outputs until they end, the program ends or the time runs out.
  const auto Start = TClock::now();
  const auto Deadline = Start + std::chrono::milliseconds(Options.TimeLimitMs);
  bool OutOpen = true, ErrOpen = true;
  bool Exited = false;
  int Status = 0;
  auto Reap = [&](bool Block) {
    if (Exited)
      return;
    pid_t Got;
    do
      Got = ::waitpid(Child, &Status, Block ? 0 : WNOHANG);
    while (Got < 0 && errno == EINTR);
    if (Got == Child)
      Exited = true;
  };
  auto EndGroup = [&] {
    ::kill(-Child, SIGTERM);
    const auto Grace = TClock::now() + std::chrono::milliseconds(500);
    while (TClock::now() < Grace) {
      Reap(false);
      if (Exited)
        break;
      ::usleep(10000);
    }
    ::kill(-Child, SIGKILL);
    Reap(true);
  };
  // Once the program has ended, what it left running may hold the pipes open: a moment more,
  // then the outputs are taken as they are.
  TClock::time_point ExitedAt{};
  while (OutOpen || ErrOpen) {
    int Wait = 100;
    if (Options.TimeLimitMs > 0) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
      if (Left <= 0) {
        Result.TimedOut = true;
        EndGroup();
        break;
      }
      if (Left < Wait)
        Wait = int(Left);
    }
    pollfd Fds[2];
    nfds_t Count = 0;
    if (OutOpen)
      Fds[Count++] = {Out.Read, POLLIN, 0};
    if (ErrOpen)
      Fds[Count++] = {Err.Read, POLLIN, 0};
    const int Ready = ::poll(Fds, Count, Wait);
    if (Ready < 0 && errno != EINTR)
      break;
    for (nfds_t I = 0; I < Count && Ready > 0; ++I) {
      if ((Fds[I].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        continue;
      if (Fds[I].fd == Out.Read)
        OutOpen = Drain(Out.Read, Result.Output, Options.OutputLimit, Result.OutputCut);
      else
        ErrOpen = Drain(Err.Read, Result.ErrorOutput, Options.ErrorLimit, Result.ErrorCut);
    }
    Reap(false);
    if (Exited) {
      if (ExitedAt == TClock::time_point{})
        ExitedAt = TClock::now();
      else if (TClock::now() - ExitedAt > std::chrono::milliseconds(1000))
        break;
    }
  }
  if (!Exited && !Result.TimedOut) {
    // The outputs closed: the program is ending.
    if (Options.TimeLimitMs > 0) {
      while (!Exited && TClock::now() < Deadline) {
        Reap(false);
        if (!Exited)
          ::usleep(5000);
      }
      if (!Exited) {
        Result.TimedOut = true;
        EndGroup();
      }
    } else {
      Reap(true);
    }
  }
  // Step 4: how it ended.
  if (WIFEXITED(Status)) {
    Result.ExitCode = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    Result.Signalled = true;
    Result.Signal = WTERMSIG(Status);
  }
  if (Result.TimedOut)
    Result.Reason =
        "\"" + Arguments[0] + "\" did not end within " +
        (Options.TimeLimitMs % 1000 == 0 ? std::to_string(Options.TimeLimitMs / 1000) + " seconds"
                                         : std::to_string(Options.TimeLimitMs) + " milliseconds");
  else if (Result.Signalled)
    Result.Reason = "\"" + Arguments[0] + "\" was ended by signal " + std::to_string(Result.Signal);
  else if (Result.ExitCode != 0)
    Result.Reason =
        "\"" + Arguments[0] + "\" ended with exit status " + std::to_string(Result.ExitCode);
  return Result;
}

}  // namespace mvx
