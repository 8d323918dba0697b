#include "app/shell/Settings.h"

#include "platform/IniFile.h"

namespace mvx::app {

void ReadShellSettings(const TCustomIniFile&, TShellSettings&, int) {}
void WriteShellSettings(TCustomIniFile&, const TShellSettings&) {}
TFormPlacement ReadFormPlacement(const TCustomIniFile&) { return {}; }
void WriteFormPlacement(TCustomIniFile&, const TFormPlacement&) {}
TFormPlacement PlaceOnScreen(const TFormPlacement& Placement, const std::vector<TScreenArea>&) { return Placement; }
bool StoreShellSettings(const std::string&, const TShellSettings&, const TFormPlacement&, std::string& Error) {
  Error.clear();
  return true;
}

}  // namespace mvx::app
