// RunProgram: runs an outside program to its end and hands back what it printed. The program
// gets an argument list (no shell reads it, so no name in it is split, expanded or taken for
// a redirection), no standard input, and a time limit after which it and every process it
// started are ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvx {

struct TRunOptions {
  // Milliseconds the program may run; 0 for no limit.
  int64_t TimeLimitMs = 0;
  // The most of standard output kept; more is read and dropped (OutputCut then tells).
  size_t OutputLimit = size_t(64) << 20;
  // The most of standard error kept.
  size_t ErrorLimit = size_t(1) << 20;
  // The folder the program starts in; empty: the caller's.
  std::string WorkingFolder;
  // Variables set (NAME=VALUE) on top of the caller's environment.
  std::vector<std::string> Environment;
};

struct TRunResult {
  // False when the program could not be started (not found, not executable): Reason says why.
  bool Started = false;
  // The program was ended at the time limit.
  bool TimedOut = false;
  // It ended by a signal (Signal) rather than by exiting (ExitCode).
  bool Signalled = false;
  int ExitCode = -1;
  int Signal = 0;
  std::string Output;
  std::string ErrorOutput;
  // More than OutputLimit (ErrorLimit) bytes came: the rest was dropped.
  bool OutputCut = false;
  bool ErrorCut = false;
  std::string Reason;

  // It ran to its end and exited with 0.
  bool Succeeded() const { return Started && !TimedOut && !Signalled && ExitCode == 0; }
};

// Runs Arguments[0] (looked up on PATH when it holds no "/") with the rest as its arguments.
// The program runs in a process group of its own; at the time limit the whole group gets
// SIGTERM, and SIGKILL a moment later. Blocks until the program and its output have ended;
// what the program left running when it exited (a desktop program that a launcher started)
// is not waited for beyond a second and keeps running.
TRunResult RunProgram(const std::vector<std::string>& Arguments, const TRunOptions& Options = {});

// The full path of Program found on PATH (or Program itself when it holds a "/" and is an
// executable file); empty when there is none.
std::string FindProgram(const std::string& Program);

}  // namespace mvx
