// The second process of the shell tests.
//   mvx_shell_probe folders     sets up the shell's folders, prints the work folder, and
//                               keeps it until standard input closes; then removes it
//   mvx_shell_probe mime FILE…  prints the MIME type name of each file by its name, one a line
//   mvx_shell_probe [FILE]      prints "file FILE", shows a window titled FILE and prints
//                               "shown" once it is painted, until the window is closed or the
//                               process stopped
#include "app/shell/Folders.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

class TProbeWindow : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    Painter.fillRect(rect(), Qt::white);
    Painter.drawText(rect(), Qt::AlignCenter, windowTitle());
    if (!FShown) {
      FShown = true;
      std::printf("shown\n");
      std::fflush(stdout);
    }
  }

private:
  bool FShown = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "folders") == 0) {
    std::string Warning;
    const mvx::app::TShellFolders Folders = mvx::app::SetUpShellFolders(Warning);
    if (!Warning.empty())
      std::fprintf(stderr, "%s\n", Warning.c_str());
    std::printf("%s\n", Folders.Work.c_str());
    std::fflush(stdout);
    std::string Line;
    while (std::getline(std::cin, Line)) {
    }
    mvx::app::RemoveWorkFolder(Folders);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "mime") == 0) {
    const QMimeDatabase Database;
    for (int I = 2; I < argc; ++I)
      std::printf("%s\n", qPrintable(Database
                                         .mimeTypeForFile(QString::fromLocal8Bit(argv[I]),
                                                          QMimeDatabase::MatchExtension)
                                         .name()));
    return 0;
  }
  std::printf("file %s\n", argc >= 2 ? argv[1] : "");
  std::fflush(stdout);
  QApplication App(argc, argv);
  TProbeWindow Window;
  Window.setWindowTitle(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString("probe"));
  Window.resize(320, 200);
  Window.show();
  return App.exec();
}
