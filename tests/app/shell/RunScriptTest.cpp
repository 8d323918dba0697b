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

TEST(RunScript, WithoutADisplayServesTheWindowByVncOnLoopbackAlone) {
  for (const char* Tool : {"bash", "Xvnc", "vncpasswd", "xauth", "mcookie", "ss"})
    MVX_REQUIRE_TOOL(Tool);
  TempDir Tmp;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.remove("DISPLAY");
  Env.remove("WAYLAND_DISPLAY");
  Env.insert("MVX_RUN_PROGRAM", QString::fromStdString(mvx::test::ProbePath()));
  Env.insert("TMPDIR", QString::fromStdString(Tmp.Path()));

  QProcess Script;
  Script.setProcessEnvironment(Env);
  Script.setProcessChannelMode(QProcess::SeparateChannels);
  // Its own process group, so that stopping the test stops the server and the program too.
  Script.setChildProcessModifier([] { ::setsid(); });
  Script.start("bash", {QString::fromStdString(mvx::test::SourceDir() + "/scripts/run")});
  ASSERT_TRUE(Script.waitForStarted(10000));
  const qint64 Group = Script.processId();
  struct TStop {
    QProcess& Script;
    qint64 Group;
    ~TStop() {
      if (Script.state() == QProcess::NotRunning)
        return;
      ::kill(pid_t(-Group), SIGTERM);
      if (!Script.waitForFinished(20000))
        ::kill(pid_t(-Group), SIGKILL);
      Script.waitForFinished(5000);
    }
  } Stop{Script, Group};

  // Lines until the program reports its window painted, at most a minute.
  QStringList Lines;
  const QDeadlineTimer Deadline(60000);
  while (!Lines.contains("shown") && !Deadline.hasExpired() && Script.state() != QProcess::NotRunning) {
    if (!Script.canReadLine() && !Script.waitForReadyRead(int(std::max<qint64>(1, Deadline.remainingTime()))))
      continue;
    while (Script.canReadLine())
      Lines << QString::fromLocal8Bit(Script.readLine()).trimmed();
  }
  ASSERT_TRUE(Lines.contains("shown")) << Lines.join('\n').toStdString() << "\n"
                                       << Script.readAllStandardError().toStdString();
  EXPECT_EQ(Lines.value(0),
            "scripts/run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): serving the window by VNC on "
            "127.0.0.1");
  const QRegularExpression Served(R"(^scripts/run: VNC on 127\.0\.0\.1:(\d+) \(display :(\d+)\), password (\S{8})$)");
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
  ::kill(pid_t(Group), SIGTERM);
  ASSERT_TRUE(Script.waitForFinished(20000));
  EXPECT_TRUE(Listeners(Port).empty());
  for (const auto& Entry : fs::directory_iterator(Tmp.Path()))
    EXPECT_NE(Entry.path().filename().string().rfind("mvx-run.", 0), 0u) << Entry.path();
  EXPECT_FALSE(fs::exists("/tmp/.X11-unix/X" + Match.captured(2).toStdString()));
}

}  // namespace
