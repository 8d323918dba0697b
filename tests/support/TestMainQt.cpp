// Main of the suites that need fonts or painting: a QGuiApplication on the offscreen platform,
// so no display is needed.
#include <QGuiApplication>

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QGuiApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
