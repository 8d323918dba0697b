#include "TextTestSupport.h"

#include <mutex>
#include <stdexcept>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "tests/support/TestSupport.h"

namespace mvx::texttest {

void RegisterFixedFont() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const std::string Path = mvx::test::DataPath("graphics/MVXFixedTest.ttf");
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}

void UseFixedFont(TCanvas& Canvas, int Height) {
  RegisterFixedFont();
  Canvas.Font().SetName(FixedFamily);
  Canvas.Font().SetHeight(Height);
}

std::string Raw(std::u16string_view Text) {
  std::string R;
  for (char16_t C : Text) {
    R += char(C & 0xFF);
    R += char(C >> 8);
  }
  return R;
}

}  // namespace mvx::texttest
