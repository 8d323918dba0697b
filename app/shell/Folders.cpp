#include "app/shell/Folders.h"

namespace mvx::app {

TShellFolders SetUpShellFolders(std::string& Warning) {
  Warning.clear();
  return {};
}

void RemoveWorkFolder(const TShellFolders&) {}

}  // namespace mvx::app
