// The folders the application works in: settings, its private work folder, documents.
#pragma once

#include <string>

namespace mvx::app {

// Every folder ends with "/".
//   Settings  $XDG_CONFIG_HOME/MVX/ (default ~/.config/MVX/); holds "MVX.ini".
//   Work      this process's own scratch folder, made by mkdtemp inside Settings + "Work/"
//             (mode 0700); two running windows never share one, so neither empties the
//             other's files. Without a usable settings folder it is a private mkdtemp folder
//             in the system's temporary folder; empty when not even that can be made.
//   Document  the user's documents folder + "Marrowlet/"; the documents folder itself when
//             that cannot be made.
//   Extract   Document + "Extract/"; the application-data folder when that cannot be made.
//   Temp      the system's temporary folder.
struct TShellFolders {
  std::string Settings, Work, Document, Extract, Temp;
  // False when the settings folder could not be made: the settings are then read as defaults
  // and not written for this run.
  bool SettingsUsable = true;
  // Held open while the process runs; it marks Work as in use (see SetUpShellFolders).
  int WorkLock = -1;
};

// Makes the folders (with missing parents) and this process's work folder. Work folders left
// by processes that are no longer running are removed first. Never throws; when the settings
// folder (or the work folder in it) cannot be made, Warning gets the one line, without a
// program prefix, that the caller writes to standard error; otherwise Warning is emptied.
TShellFolders SetUpShellFolders(std::string& Warning);

// Removes this process's work folder with everything in it and releases its mark. Call once,
// at exit, on the folders SetUpShellFolders gave.
void RemoveWorkFolder(const TShellFolders& Folders);

}  // namespace mvx::app
