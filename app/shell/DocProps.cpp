#include "app/shell/DocProps.h"

#include "platform/StringList.h"

namespace mvx::app {

void SaveDocProps(const TDocPropsState&, TStringList& DocProperties) { DocProperties.Clear(); }

TDocPropsState LoadDocProps(const TStringList& DocProperties, const std::string& DefaultFont, bool& WasEmpty) {
  WasEmpty = DocProperties.Count() == 0;
  return {};
}

}  // namespace mvx::app
