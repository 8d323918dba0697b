/*
 * Works out the user's base folders from the environment, each with a fallback that holds when the
 * variable is missing; HomeFolder is the root of both defaults.
 */
#include "app/shell/XdgPaths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace mvx::app {

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

std::string HomeFolder() {
  // HOME set to an empty string counts as missing.
  if (const char* Home = std::getenv("HOME"); Home && *Home)
    return Home;
  if (const passwd* Entry = ::getpwuid(::getuid()); Entry && Entry->pw_dir)
    return Entry->pw_dir;
  return "/";
}

std::string ConfigHome() {
  // The test of the first character turns away a relative path and an empty value alike.
  if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && Config[0] == '/')
    return WithSlash(Config);
  return WithSlash(HomeFolder()) + ".config/";
}

std::string DataHome() {
  if (const char* Data = std::getenv("XDG_DATA_HOME"); Data && Data[0] == '/')
    return WithSlash(Data);
  return WithSlash(HomeFolder()) + ".local/share/";
}

}  // namespace mvx::app
