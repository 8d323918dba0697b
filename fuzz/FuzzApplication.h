// The application object of the fuzz targets that measure text or lay documents out.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace mvx::fuzz {

// Starts the application named Name once, on the offscreen platform unless QT_QPA_PLATFORM
// names another. It is never destroyed: at exit Qt's own globals (the font cache among them)
// may be gone before a static application, whose destructor still uses them once documents
// have registered fonts.
inline void StartApplication(const char* Name) {
  static int Argc = 1;
  static char* Argv[] = {const_cast<char*>(Name), nullptr};
  if (QGuiApplication::instance() != nullptr)
    return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Argv[0] = const_cast<char*>(Name);
  new QGuiApplication(Argc, Argv);
}

}  // namespace mvx::fuzz
