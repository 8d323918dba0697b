#include "app/shell/Folders.h"

#include "platform/FailureReason.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

// Work folders are named by this prefix and six random characters (mkdtemp).
constexpr std::string_view WorkPrefix = "mvx-";
// Private work folders in the temporary folder, for a run without a settings folder.
constexpr std::string_view PrivateWorkPrefix = "mvx-work-";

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

// $XDG_CONFIG_HOME when it is an absolute path (the only kind the base-directory rules
// accept), else ~/.config.
std::string ConfigHome() {
  if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && Config[0] == '/')
    return WithSlash(Config);
  return WithSlash(HomeFolder()) + ".config/";
}

std::string DocumentsFolder() {
  const QString Location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!Location.isEmpty())
    return WithSlash(Location.toStdString());
  return WithSlash(HomeFolder()) + "Documents/";
}

std::string TempFolder() {
  return WithSlash(QDir::tempPath().toStdString());
}

// Creates Folder with its missing parents; true when it is a directory afterwards. Reason
// gets the system's words on failure.
bool MakeFolder(const std::string& Folder, std::string& Reason) {
  std::error_code Error;
  fs::create_directories(Folder, Error);
  if (fs::is_directory(Folder))
    return true;
  Reason = Error ? Error.message() : "not a folder";
  return false;
}

bool IsDirectoryOf(const struct stat& St) {
  return S_ISDIR(St.st_mode) && St.st_uid == ::getuid();
}

// Holds an exclusive lock on a folder for as long as the returned descriptor stays open;
// -1 when the folder is gone or someone else holds the lock. The descriptor is closed on
// exec, so programs the window starts never keep a folder marked.
int LockFolder(const std::string& Folder, bool Wait) {
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0)
    return -1;
  int Result;
  do
    Result = ::flock(Fd, LOCK_EX | (Wait ? 0 : LOCK_NB));
  while (Result != 0 && errno == EINTR);
  if (Result != 0) {
    ::close(Fd);
    return -1;
  }
  return Fd;
}

// Removes the work folders below Parent, named with Prefix, that no running process holds:
// a process keeps its own folder locked until it exits, so an unlocked one was left by a
// process that ended without removing it.
void RemoveStaleWorkFolders(const std::string& Parent, std::string_view Prefix) {
  std::vector<std::string> Stale;
  if (DIR* Dir = ::opendir(Parent.c_str())) {
    while (const dirent* Entry = ::readdir(Dir)) {
      const std::string_view Name = Entry->d_name;
      if (Name.size() != Prefix.size() + 6 || Name.substr(0, Prefix.size()) != Prefix)
        continue;
      Stale.push_back(Parent + std::string(Name));
    }
    ::closedir(Dir);
  }
  for (const std::string& Folder : Stale) {
    struct stat St;
    if (::lstat(Folder.c_str(), &St) != 0 || !IsDirectoryOf(St))
      continue;
    const int Fd = LockFolder(Folder, false);
    if (Fd < 0)
      continue;  // in use
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
    ::close(Fd);
  }
}

// Makes a fresh folder Parent + Prefix + six random characters, mode 0700, and locks it.
bool MakeWorkFolder(const std::string& Parent, std::string_view Prefix, TShellFolders& Folders,
                    std::string& Reason) {
  std::string Template = Parent + std::string(Prefix) + "XXXXXX";
  if (!::mkdtemp(Template.data())) {
    Reason = mvx::SystemErrorText(errno);
    return false;
  }
  const int Fd = LockFolder(Template, false);
  if (Fd < 0) {
    Reason = mvx::SystemErrorText(errno);
    ::rmdir(Template.c_str());
    return false;
  }
  Folders.Work = WithSlash(Template);
  Folders.WorkLock = Fd;
  return true;
}

// Settings + "Work/", mode 0700, and this process's folder inside it. One lock file
// serialises the removal of stale folders with the making of new ones, so a folder that has
// just been made is never taken for stale before its maker locks it.
bool MakeSharedWorkFolder(const std::string& Settings, TShellFolders& Folders,
                          std::string& Reason) {
  const std::string Root = Settings + "Work/";
  if (::mkdir(Root.c_str(), 0700) != 0 && errno != EEXIST) {
    Reason = mvx::SystemErrorText(errno);
    return false;
  }
  struct stat St;
  if (::lstat(Root.c_str(), &St) != 0 || !IsDirectoryOf(St)) {
    Reason = "not a folder of this user";
    return false;
  }
  if ((St.st_mode & 0777) != 0700 && ::chmod(Root.c_str(), 0700) != 0) {
    Reason = mvx::SystemErrorText(errno);
    return false;
  }
  const std::string LockName = Root + ".lock";
  const int Guard = ::open(LockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Guard < 0) {
    Reason = mvx::SystemErrorText(errno);
    return false;
  }
  int Result;
  do
    Result = ::flock(Guard, LOCK_EX);
  while (Result != 0 && errno == EINTR);
  RemoveStaleWorkFolders(Root, WorkPrefix);
  const bool Made = MakeWorkFolder(Root, WorkPrefix, Folders, Reason);
  ::close(Guard);  // releases the lock
  return Made;
}

}  // namespace

TShellFolders SetUpShellFolders(std::string& Warning) {
  Warning.clear();
  TShellFolders Folders;
  Folders.Temp = TempFolder();
  const std::string AppData = ConfigHome();

  std::string Reason;
  Folders.Settings = AppData + "MVX/";
  Folders.SettingsUsable = MakeFolder(Folders.Settings, Reason);
  if (Folders.SettingsUsable && !MakeSharedWorkFolder(Folders.Settings, Folders, Reason))
    Warning =
        "no work folder in " + Folders.Settings + "Work/ (" + Reason + "); a private one is used";
  if (!Folders.SettingsUsable)
    Warning = "the settings folder " + Folders.Settings + " cannot be made (" + Reason +
              "); settings are not saved in this run";
  if (Folders.WorkLock < 0) {
    // Without a settings folder of our own, a private folder in the temporary folder.
    RemoveStaleWorkFolders(Folders.Temp, PrivateWorkPrefix);
    std::string TempReason;
    if (!MakeWorkFolder(Folders.Temp, PrivateWorkPrefix, Folders, TempReason))
      Folders.Work.clear();  // the roads that need a work folder fail in their own ways
  }

  const std::string Documents = DocumentsFolder();
  Folders.Document = Documents + "Marrowlet/";
  if (!MakeFolder(Folders.Document, Reason))
    Folders.Document = Documents;
  Folders.Extract = Folders.Document + "Extract/";
  if (!MakeFolder(Folders.Extract, Reason))
    Folders.Extract = AppData;
  return Folders;
}

void RemoveWorkFolder(const TShellFolders& Folders) {
  // Only a folder this process made and still holds is removed.
  if (Folders.WorkLock < 0 || Folders.Work.empty())
    return;
  std::error_code Ignored;
  fs::remove_all(Folders.Work, Ignored);
  ::close(Folders.WorkLock);
}

}  // namespace mvx::app
