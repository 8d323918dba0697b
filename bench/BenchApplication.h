// Fonts need a GUI application; the benchmark main does not make one.
#pragma once

#include <QGuiApplication>
#include <string>

namespace mvx::bench {

// Starts a QGuiApplication named Name unless one runs already; it lives until the process ends.
inline void EnsureApplication(const char* Name) {
  static int Argc = 1;
  static std::string Program;
  static char* Argv[] = {nullptr, nullptr};
  if (QGuiApplication::instance() != nullptr)
    return;
  Program = Name;
  Argv[0] = Program.data();
  new QGuiApplication(Argc, Argv);
}

}  // namespace mvx::bench
