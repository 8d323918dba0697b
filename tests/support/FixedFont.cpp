/*
 * Finds the test font in the data folder and registers it under a once flag.
 */
#include "FixedFont.h"

#include <mutex>
#include <stdexcept>

#include "platform/graphics/Font.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

std::string FixedFontPath() { return DataPath("graphics/MVXFixedTest.ttf"); }

void RegisterFixedFont() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const std::string Path = FixedFontPath();
    // The throw leaves Once unset, so a later call tries again.
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}

}  // namespace mvx::test
