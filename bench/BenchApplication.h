// Fonts need a GUI application; the benchmark main does not make one.
#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace mvx::bench {

// Starts a QGuiApplication named Name unless one runs already; it lives until the process ends.
// Like the tests, it runs on the offscreen platform unless QT_QPA_PLATFORM names another, so a
// machine without a display (a build server, a session over ssh) can run every benchmark.
inline void EnsureApplication(const char* Name) {
  static int Argc = 1;
  static std::string Program;
  static char* Argv[] = {nullptr, nullptr};
  if (QGuiApplication::instance() != nullptr)
    return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Program = Name;
  Argv[0] = Program.data();
  new QGuiApplication(Argc, Argv);
}

}  // namespace mvx::bench
