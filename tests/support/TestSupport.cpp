/*
 * Gives tests their data paths, whole-file reading and writing, temporary folders and a way to run
 * command-line tools. The paths all start from SourceDir. RunTool spawns a child on three pipes,
 * feeds and drains them in one poll loop, then reaps the child and records its exit code.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace mvx::test {

std::string SourceDir() {
  // An empty variable counts as unset.
  if (const char* Env = std::getenv("MVX_SOURCE_DIR"); Env && *Env)
    return Env;
  return MVX_SOURCE_DIR_DEFAULT;
}

std::string DataPath(const std::string& Relative) { return SourceDir() + "/tests/data/" + Relative; }

std::string CorpusDir() {
  // The corpus lies beside the source folder: /a/src gives /a/shared/corpus. An empty result means
  // that there is no such folder.
  std::filesystem::path Dir = std::filesystem::path(SourceDir()).parent_path() / "shared" / "corpus";
  std::error_code Ec;
  if (std::filesystem::is_directory(Dir, Ec))
    return Dir.string();
  return {};
}

std::string ReadFileBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + Path);
  std::ostringstream Out;
  // For an empty file this inserts nothing and sets only Out's fail bit, so the result is an empty
  // string.
  Out << In.rdbuf();
  return Out.str();
}

void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  if (!Out)
    throw std::runtime_error("cannot write " + Path);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!Out)
    throw std::runtime_error("cannot write " + Path);
}

TempDir::TempDir() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "mvx-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs Pattern's own buffer.
  if (!mkdtemp(Pattern.data()))
    throw std::runtime_error("cannot make a temporary folder");
  FPath = Pattern;
}

TempDir::~TempDir() {
  std::error_code Ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(FPath, Ec);
}

std::string FindTool(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  if (!Path)
    return {};
  std::stringstream Dirs(Path);
  std::string Dir;
  while (std::getline(Dirs, Dir, ':')) {
    if (Dir.empty())
      continue;
    std::string Candidate = Dir + "/" + Name;
    if (access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
  }
  return {};
}

namespace {

// The present flags are read first so that the others stay set.
void SetNonBlocking(int Fd) { fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ToolResult RunTool(const std::vector<std::string>& Args, const std::string& Input,
                   int TimeoutSeconds) {
  ToolResult Result;
  if (Args.empty())
    return Result;
  int InPipe[2], OutPipe[2], ErrPipe[2];
  if (pipe(InPipe) != 0 || pipe(OutPipe) != 0 || pipe(ErrPipe) != 0)
    return Result;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, InPipe[0], 0);
  posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
  // The child closes the original descriptors after duplicating them; if it kept the write end of
  // its own input, it would never see the end of that input.
  for (int Fd : {InPipe[0], InPipe[1], OutPipe[0], OutPipe[1], ErrPipe[0], ErrPipe[1]})
    posix_spawn_file_actions_addclose(&Actions, Fd);
  std::vector<char*> Argv;
  for (const std::string& Arg : Args)
    Argv.push_back(const_cast<char*>(Arg.c_str()));
  // The pointers borrow from Args, and the list must end with a null.
  Argv.push_back(nullptr);
  pid_t Pid = 0;
  int Spawned = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // While the parent held the child's write ends, reading the output would never reach end of
  // file.
  close(InPipe[0]);
  close(OutPipe[1]);
  close(ErrPipe[1]);
  if (Spawned != 0) {
    close(InPipe[1]);
    close(OutPipe[0]);
    close(ErrPipe[0]);
    return Result;
  }
  // A child that exits without reading its input then makes write fail instead of ending the test
  // process. The setting stays for the rest of the process.
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a long input could hang while the child waits for its full output pipe to
  // be drained.
  SetNonBlocking(InPipe[1]);
  SetNonBlocking(OutPipe[0]);
  SetNonBlocking(ErrPipe[0]);
  size_t Written = 0;
  int InFd = InPipe[1];
  // With nothing to send, closing at once gives the child end of file.
  if (Input.empty()) {
    close(InFd);
    InFd = -1;
  }
  bool OutOpen = true, ErrOpen = true;
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
  bool TimedOut = false;
  char Buffer[65536];
  while (OutOpen || ErrOpen) {
    if (std::chrono::steady_clock::now() > Deadline) {
      TimedOut = true;
      break;
    }
    pollfd Fds[3];
    int N = 0;
    if (OutOpen)
      Fds[N++] = {OutPipe[0], POLLIN, 0};
    if (ErrOpen)
      Fds[N++] = {ErrPipe[0], POLLIN, 0};
    if (InFd >= 0)
      Fds[N++] = {InFd, POLLOUT, 0};
    // The 100 ms limit lets the deadline be checked even when the child is silent.
    if (poll(Fds, N, 100) < 0)
      break;
    for (int I = 0; I < N; ++I) {
      if (!Fds[I].revents)
        continue;
      if (Fds[I].fd == InFd) {
        // If 65536 of 100000 bytes were taken so far, this goes on at byte 65536 with the
        // remaining 34464.
        ssize_t W = write(InFd, Input.data() + Written, Input.size() - Written);
        if (W > 0)
          Written += static_cast<size_t>(W);
        if (W < 0 || Written == Input.size()) {
          close(InFd);
          InFd = -1;
        }
        continue;
      }
      ssize_t R = read(Fds[I].fd, Buffer, sizeof Buffer);
      bool IsOut = Fds[I].fd == OutPipe[0];
      // Zero is end of file and closes that stream; EAGAIN and EINTR leave it open for the next
      // round.
      if (R > 0) {
        (IsOut ? Result.Output : Result.Errors).append(Buffer, static_cast<size_t>(R));
      } else if (R == 0 || (errno != EAGAIN && errno != EINTR)) {
        (IsOut ? OutOpen : ErrOpen) = false;
      }
    }
  }
  if (InFd >= 0)
    close(InFd);
  close(OutPipe[0]);
  close(ErrPipe[0]);
  // Killing comes before waitpid, which would otherwise wait for a child that is still running.
  if (TimedOut)
    kill(Pid, SIGKILL);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  // After a timeout or a death by signal, ExitCode keeps its initial value.
  if (!TimedOut && WIFEXITED(Status))
    Result.ExitCode = WEXITSTATUS(Status);
  return Result;
}

}  // namespace mvx::test
