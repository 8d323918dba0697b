#include "app/shell/FileTypes.h"

#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* DesktopFileName = "mvx.desktop";
constexpr const char* MimeTypes[] = {"application/x-mvx-document",
                                     "application/x-mvx-compressed-document"};
// Outside programs get this long; they work on a handful of small files.
constexpr int ProgramTimeoutMs = 60000;

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home && *Home)
    return Home;
  if (const passwd* Entry = ::getpwuid(::getuid()); Entry && Entry->pw_dir)
    return Entry->pw_dir;
  return "/";
}

std::string ConfigHome() {
  if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && Config[0] == '/')
    return WithSlash(Config);
  return WithSlash(HomeFolder()) + ".config/";
}

std::string DataHome() {
  if (const char* Data = std::getenv("XDG_DATA_HOME"); Data && Data[0] == '/')
    return WithSlash(Data);
  return WithSlash(HomeFolder()) + ".local/share/";
}

std::string Resource(const char* Name) {
  QFile File(QString(":/mvx/desktop/") + Name);
  if (!File.open(QIODevice::ReadOnly))
    throw Exception(std::string("the program's desktop file ") + Name + " is missing");
  const QByteArray Bytes = File.readAll();
  return std::string(Bytes.constData(), size_t(Bytes.size()));
}

// The program path as one argument of a desktop file's Exec key: quoted when it holds a
// character the key reserves, with the quoting and string escapes applied, and "%" doubled
// so that it is not taken for a field code.
std::string ExecArgument(const std::string& Path) {
  constexpr std::string_view Reserved = " \t\"'\\><~|&;$*?#()`";
  std::string Argument;
  if (Path.find_first_of(Reserved) == std::string::npos) {
    Argument = Path;
  } else {
    Argument = "\"";
    for (const char C : Path) {
      if (C == '"' || C == '`' || C == '$' || C == '\\')
        Argument += '\\';
      Argument += C;
    }
    Argument += '"';
  }
  std::string Escaped;
  for (const char C : Argument) {
    if (C == '\\')
      Escaped += "\\\\";
    else if (C == '%')
      Escaped += "%%";
    else
      Escaped += C;
  }
  return Escaped;
}

// Why a program path cannot go into a desktop file, or "" when it can.
std::string ProgramPathProblem(const std::string& Path) {
  if (Path.empty() || Path.front() != '/')
    return "the program path is not a full path: " + Path;
  for (const char C : Path)
    if (static_cast<unsigned char>(C) < 0x20)
      return "the program path holds a control character";
  if (QString::fromUtf8(Path.data(), qsizetype(Path.size())).toUtf8() !=
      QByteArray(Path.data(), qsizetype(Path.size())))
    return "the program path is not UTF-8";
  return "";
}

// The user's default application for MimeType as "xdg-mime default" records it: the first
// desktop file named for the type in the "Default Applications" group of
// $XDG_CONFIG_HOME/mimeapps.list; "" when none is named. (Asking xdg-mime itself would not
// do: it skips entries whose program is not installed and then answers from the caches.)
std::string UserDefaultApplication(const std::string& MimeType) {
  std::string Text;
  if (!mvx::TryReadFile(ConfigHome() + "mimeapps.list", 16 << 20, Text))
    return "";
  bool InDefaults = false;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    std::string_view Line(Text.data() + Start, End - Start);
    Start = End + 1;
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t'))
      Line.remove_suffix(1);
    while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t'))
      Line.remove_prefix(1);
    if (!Line.empty() && Line.front() == '[') {
      InDefaults = Line == "[Default Applications]";
      continue;
    }
    if (!InDefaults || Line.size() <= MimeType.size() ||
        Line.substr(0, MimeType.size()) != MimeType)
      continue;
    std::string_view Rest = Line.substr(MimeType.size());
    while (!Rest.empty() && Rest.front() == ' ')
      Rest.remove_prefix(1);
    if (Rest.empty() || Rest.front() != '=')
      continue;
    Rest.remove_prefix(1);
    while (!Rest.empty() && Rest.front() == ' ')
      Rest.remove_prefix(1);
    return std::string(Rest.substr(0, Rest.find(';')));
  }
  return "";
}

// Writes Bytes to FileName unless it already holds them; true when the file was written.
bool PutFile(const std::string& FileName, const std::string& Bytes) {
  std::string Existing;
  if (mvx::FileExists(FileName) &&
      mvx::TryReadFile(FileName, int64_t(Bytes.size()) + 1, Existing) && Existing == Bytes)
    return false;
  std::error_code Error;
  fs::create_directories(fs::path(FileName).parent_path(), Error);
  mvx::ClearFailureReason();
  try {
    mvx::WriteFileAtomically(FileName, Bytes);
  } catch (const Exception& E) {
    throw Exception("cannot write " + FileName + ": " + mvx::FailureReasonOr(E.Message()));
  }
  return true;
}

// Runs a program by name with an argument list (never a shell) and gives its standard
// output; throws with one line when it is missing, cannot start, times out or fails.
std::string Run(const QString& Program, const QStringList& Arguments) {
  const QString Path = QStandardPaths::findExecutable(Program);
  if (Path.isEmpty())
    throw Exception(Program.toStdString() + " is not installed");
  QProcess Process;
  Process.setProcessChannelMode(QProcess::SeparateChannels);
  Process.start(Path, Arguments, QIODevice::ReadOnly);
  if (!Process.waitForStarted(ProgramTimeoutMs))
    throw Exception(Program.toStdString() + " cannot be started");
  if (!Process.waitForFinished(ProgramTimeoutMs)) {
    Process.kill();
    Process.waitForFinished(1000);
    throw Exception(Program.toStdString() + " did not finish");
  }
  if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
    std::string Message = Program.toStdString() + " failed";
    const QString Errors = QString::fromLocal8Bit(Process.readAllStandardError()).trimmed();
    if (!Errors.isEmpty())
      Message += ": " + Errors.split('\n').first().toStdString();
    throw Exception(Message);
  }
  return QString::fromLocal8Bit(Process.readAllStandardOutput()).trimmed().toStdString();
}

void Register(const std::string& ProgramPath) {
  const std::string Data = DataHome();
  const std::string Applications = Data + "applications/";
  const std::string Mime = Data + "mime/";
  const std::string Icons = Data + "icons/hicolor/scalable/";

  std::string Desktop = Resource("mvx.desktop.in");
  const size_t At = Desktop.find("@EXEC@");
  if (At == std::string::npos)
    throw Exception("the program's desktop file has no Exec line");
  Desktop.replace(At, 6, ExecArgument(ProgramPath));

  const bool DesktopChanged = PutFile(Applications + DesktopFileName, Desktop);
  const bool MimeChanged = PutFile(Mime + "packages/mvx.xml", Resource("mvx.xml"));
  PutFile(Icons + "apps/mvx.svg", Resource("mvx.svg"));
  for (const char* Type : MimeTypes) {
    std::string Icon = Type;
    Icon[Icon.find('/')] = '-';
    Icon += ".svg";
    PutFile(Icons + "mimetypes/" + Icon, Resource(Icon.c_str()));
  }

  // The caches are made again only when their sources changed (or they are missing), so a
  // run with everything in place writes nothing.
  if (MimeChanged || !mvx::FileExists(Mime + "mime.cache"))
    Run("update-mime-database", {QString::fromStdString(Mime)});
  if (DesktopChanged || !mvx::FileExists(Applications + "mimeinfo.cache"))
    Run("update-desktop-database", {QString::fromStdString(Applications)});
  for (const char* Type : MimeTypes)
    if (UserDefaultApplication(Type) != DesktopFileName)
      Run("xdg-mime", {"default", DesktopFileName, Type});
}

}  // namespace

bool RegisterFileTypes(const std::string& ProgramPath, std::string& Error) {
  Error = ProgramPathProblem(ProgramPath);
  if (!Error.empty())
    return false;
  try {
    Register(ProgramPath);
    return true;
  } catch (const Exception& E) {
    Error = E.Message();
  } catch (const std::exception& E) {
    Error = E.what();
  }
  return false;
}

}  // namespace mvx::app
