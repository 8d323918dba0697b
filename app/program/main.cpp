// mvx: the word processor. Registers what documents need, shows the splash window while the
// windows are made, and runs the main window until it closes.
//
// Options: --report-first-frame prints "first-frame <milliseconds> <x> <y> <width> <height>"
// on standard output once the document's first frame has been painted: the time counted from
// the process's start and where the document's view stands on the screen.
#include <QAbstractScrollArea>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/actions/ActionsResource.h"
#include "platform/controls/QtHost.h"

namespace {

// Milliseconds since the process started, by the process's own clock start.
double MillisecondsSinceStart() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  // The start time of the process is read from /proc in clock ticks since boot.
  static double StartMs = [] {
    double Start = -1;
    if (FILE* Stat = std::fopen("/proc/self/stat", "r")) {
      char Buffer[1024] = {};
      const size_t Read = std::fread(Buffer, 1, sizeof Buffer - 1, Stat);
      std::fclose(Stat);
      const std::string Text(Buffer, Read);
      // Field 22 (starttime) counts from the field after the command's closing parenthesis.
      size_t Pos = Text.rfind(')');
      int Field = 2;
      while (Pos != std::string::npos && Field < 22) {
        Pos = Text.find(' ', Pos + 1);
        ++Field;
      }
      if (Pos != std::string::npos)
        Start = std::stod(Text.substr(Pos + 1)) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return Start;
  }();
  const double NowMs = double(Now.tv_sec) * 1000.0 + double(Now.tv_nsec) / 1e6;
  return StartMs < 0 ? 0 : NowMs - StartMs;
}

QPixmap SplashPicture() {
  QPixmap Picture(360, 160);
  Picture.fill(QColor(230, 230, 230));
  QPainter Painter(&Picture);
  Painter.setPen(QColor(40, 40, 40));
  QFont Font = Painter.font();
  Font.setPointSize(28);
  Font.setBold(true);
  Painter.setFont(Font);
  Painter.drawText(Picture.rect(), Qt::AlignCenter, "MVX");
  return Picture;
}

}  // namespace

int main(int argc, char** argv) {
  MillisecondsSinceStart();
  std::vector<std::string> Arguments;
  bool ReportFirstFrame = false;
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    if (Argument == "--report-first-frame")
      ReportFirstFrame = true;
    else
      Arguments.push_back(Argument);
  }
  // Step 1: what documents may hold is known before any is read.
  mvx::app::RegisterApplicationClasses();
  mvx::app::TMvxApplication Application(argc, argv);
  Application.setApplicationName("MVX");
  // Step 2: the splash window while the windows are made.
  QSplashScreen Splash(SplashPicture());
  Splash.show();
  // Step 4: the action pack, then the main window.
  mvx::app::TmvActionsResource Actions;
  mvx::app::TForm1Options Options;
  Options.Arguments = Arguments;
  mvx::app::TForm1* Window = nullptr;
  if (ReportFirstFrame)
    Options.OnFirstDocumentFrame = [&Window] {
      const double Elapsed = MillisecondsSinceStart();
      const QWidget& View = Window->EditorHost().Viewport();
      const QPoint At = View.mapToGlobal(QPoint(0, 0));
      std::printf("first-frame %.0f %d %d %d %d\n", Elapsed, At.x(), At.y(), View.width(),
                  View.height());
      std::fflush(stdout);
    };
  mvx::app::TForm1 Form1(Actions, Options);
  Window = &Form1;
  // Step 5: the first show removes the splash window.
  Form1.show();
  Splash.finish(&Form1);
  return Application.exec();
}
