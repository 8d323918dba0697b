// scripts/run without a display: it says so, serves the window by VNC on 127.0.0.1 alone with
// a password, runs the program there, and takes everything down when stopped.
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using mvx::test::RunTool;
using mvx::test::TempDir;

// The first bytes a server sends on 127.0.0.1:Port within a few seconds.
std::string Greeting(int Port) {
  const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0)
    return "";
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(uint16_t(Port));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string Bytes;
  if (::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) {
    pollfd P{Fd, POLLIN, 0};
    char Buffer[32];
    if (::poll(&P, 1, 5000) == 1)
      if (const ssize_t N = ::recv(Fd, Buffer, sizeof Buffer, 0); N > 0)
        Bytes.assign(Buffer, size_t(N));
  }
  ::close(Fd);
  return Bytes;
}

// The local addresses listening on TCP Port.
std::vector<std::string> Listeners(int Port) {
  const mvx::test::ToolResult Ss = RunTool({"ss", "-Hltn", "sport = :" + std::to_string(Port)});
  std::vector<std::string> Addresses;
  for (const QString& Line : QString::fromStdString(Ss.Output).split('\n', Qt::SkipEmptyParts)) {
    const QStringList Fields = Line.simplified().split(' ');
    if (Fields.size() >= 4)
      Addresses.push_back(Fields[3].toStdString());
  }
  return Addresses;
}

// scripts/run with the probe as the program, in its own process group so that stopping the
// test stops the server and the program too; stopped (the whole group) when it goes.
class TScript {
public:
  TScript(QProcessEnvironment Env, const std::string& WorkingFolder, const QStringList& Arguments) {
    Env.insert("MVX_RUN_PROGRAM", QString::fromStdString(mvx::test::ProbePath()));
    FProcess.setProcessEnvironment(Env);
    FProcess.setWorkingDirectory(QString::fromStdString(WorkingFolder));
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.setChildProcessModifier([] { ::setsid(); });
    FProcess.start("bash",
                   QStringList{QString::fromStdString(mvx::test::SourceDir() + "/scripts/run")} +
                       Arguments);
    if (FProcess.waitForStarted(10000))
      FGroup = FProcess.processId();
  }
  ~TScript() {
    if (FProcess.state() == QProcess::NotRunning || FGroup <= 0)
      return;
    ::kill(pid_t(-FGroup), SIGTERM);
    if (!FProcess.waitForFinished(20000))
      ::kill(pid_t(-FGroup), SIGKILL);
    FProcess.waitForFinished(5000);
  }
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  bool Started() const { return FGroup > 0; }
  // The script's output lines until the program reports its window painted (at most a
  // minute); the last line is then "shown".
  QStringList LinesUntilShown() {
    QStringList Lines;
    const QDeadlineTimer Deadline(60000);
    while (!Lines.contains("shown") && !Deadline.hasExpired() &&
           FProcess.state() != QProcess::NotRunning) {
      if (!FProcess.canReadLine() &&
          !FProcess.waitForReadyRead(int(std::max<qint64>(1, Deadline.remainingTime()))))
        continue;
      while (FProcess.canReadLine())
        Lines << QString::fromLocal8Bit(FProcess.readLine()).trimmed();
    }
    return Lines;
  }
  std::string Errors() { return FProcess.readAllStandardError().toStdString(); }
  // Stops the script as Ctrl+C or kill would (the script alone gets the signal).
  bool Terminate() {
    ::kill(pid_t(FGroup), SIGTERM);
    return FProcess.waitForFinished(20000);
  }

private:
  QProcess FProcess;
  qint64 FGroup = 0;
};

TEST(RunScript, WithADisplayRunsTheProgramThereOnTheWelcomeDocument) {
  MVX_REQUIRE_TOOL("bash");
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("DISPLAY", ":99");  // not used: the probe runs on the offscreen platform
  Env.insert("QT_QPA_PLATFORM", "offscreen");
  TempDir Cwd;
  TScript Script(Env, Cwd.Path(), {});
  ASSERT_TRUE(Script.Started());
  const QStringList Lines = Script.LinesUntilShown();
  ASSERT_TRUE(Lines.contains("shown")) << Lines.join('\n').toStdString() << Script.Errors();
  EXPECT_EQ(Lines, QStringList({"file " + QString::fromStdString(mvx::test::SourceDir()) +
                                    "/resources/samples/welcome.mvd",
                                "shown"}));
}

TEST(RunScript, WithoutADisplayServesTheWindowByVncOnLoopbackAlone) {
  for (const char* Tool : {"bash", "Xvnc", "vncpasswd", "xauth", "mcookie", "ss"})
    MVX_REQUIRE_TOOL(Tool);
  TempDir Tmp;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.remove("DISPLAY");
  Env.remove("WAYLAND_DISPLAY");
  Env.insert("TMPDIR", QString::fromStdString(Tmp.Path()));
  // A FILE named relative to where the script starts.
  TScript Script(Env, Tmp.Path(), {"letter.mvd"});
  ASSERT_TRUE(Script.Started());
  const QStringList Lines = Script.LinesUntilShown();
  ASSERT_TRUE(Lines.contains("shown")) << Lines.join('\n').toStdString() << "\n" << Script.Errors();
  EXPECT_TRUE(Lines.contains("file " + QString::fromStdString(Tmp.File("letter.mvd"))))
      << Lines.join('\n').toStdString();
  EXPECT_EQ(Lines.value(0), "scripts/run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): "
                            "serving the window by VNC on "
                            "127.0.0.1");
  const QRegularExpression Served(
      R"(^scripts/run: VNC on 127\.0\.0\.1:(\d+) \(display :(\d+)\), password (\S{8})$)");
  QRegularExpressionMatch Match;
  for (const QString& Line : Lines)
    if (const QRegularExpressionMatch M = Served.match(Line); M.hasMatch())
      Match = M;
  ASSERT_TRUE(Match.hasMatch()) << Lines.join('\n').toStdString();
  const int Port = Match.captured(1).toInt();

  const std::vector<std::string> Addresses = Listeners(Port);
  ASSERT_FALSE(Addresses.empty());
  for (const std::string& Address : Addresses)
    EXPECT_EQ(Address, "127.0.0.1:" + std::to_string(Port));
  EXPECT_EQ(Greeting(Port).substr(0, 10), "RFB 003.00");

  // The password file and the display's cookie are this user's alone.
  int StateFolders = 0;
  for (const auto& Entry : fs::directory_iterator(Tmp.Path())) {
    if (Entry.path().filename().string().rfind("mvx-run.", 0) != 0)
      continue;
    ++StateFolders;
    struct stat St;
    ASSERT_EQ(::stat(Entry.path().c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((Entry.path() / "passwd").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 8);  // the obfuscated eight characters
  }
  EXPECT_EQ(StateFolders, 1);

  // Stopping the script stops the server and removes what it made.
  ASSERT_TRUE(Script.Terminate());
  EXPECT_TRUE(Listeners(Port).empty());
  for (const auto& Entry : fs::directory_iterator(Tmp.Path()))
    EXPECT_NE(Entry.path().filename().string().rfind("mvx-run.", 0), 0u) << Entry.path();
  EXPECT_FALSE(fs::exists("/tmp/.X11-unix/X" + Match.captured(2).toStdString()));
}

}  // namespace
