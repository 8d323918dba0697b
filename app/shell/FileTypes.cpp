#include "app/shell/FileTypes.h"

namespace mvx::app {

bool RegisterFileTypes(const std::string&, std::string& Error) {
  Error = "not yet";
  return false;
}

}  // namespace mvx::app
