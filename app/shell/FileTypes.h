// Registering the native document types with the desktop for the current user.
#pragma once

#include <string>

namespace mvx::app {

// Binds *.mvd ("MVX Document") and *.mvc ("MVX Compressed Document") to the program at
// ProgramPath (a full path) for this user: writes $XDG_DATA_HOME/applications/mvx.desktop,
// $XDG_DATA_HOME/mime/packages/mvx.xml and the icons (XDG_DATA_HOME defaults to
// ~/.local/share), then runs update-mime-database, update-desktop-database and
// "xdg-mime default". Files that already hold what would be written are not touched, and
// when everything is in place nothing is run, so a second run changes no file; a desktop file
// naming another program is taken over. Returns false with Error (one line) when a file cannot
// be written or a program is missing or fails; never throws.
bool RegisterFileTypes(const std::string& ProgramPath, std::string& Error);

}  // namespace mvx::app
