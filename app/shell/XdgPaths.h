// The user's base folders as the XDG base-directory rules give them; every folder ends with '/'.
#pragma once

#include <string>

namespace mvx::app {

// Folder with a trailing '/' added when it has none (an empty one becomes "/").
std::string WithSlash(std::string Folder);
// $HOME, else the password database's home folder, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path (the only kind the rules accept), else ~/.config/.
std::string ConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share/.
std::string DataHome();

}  // namespace mvx::app
