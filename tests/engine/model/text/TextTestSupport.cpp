/*
 * Selects the test font on a canvas and turns UTF-16 text into bytes, independently of host byte
 * order.
 */
#include "TextTestSupport.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "tests/support/TestSupport.h"

namespace mvx::texttest {

void UseFixedFont(TCanvas& Canvas, int Height) {
  RegisterFixedFont();
  Canvas.Font().SetName(FixedFamily);
  Canvas.Font().SetHeight(Height);
}

std::string Raw(std::u16string_view Text) {
  std::string R;
  for (char16_t C : Text) {
    // U+0041 gives 41 00, so the result can hold embedded zero bytes.
    R += char(C & 0xFF);
    R += char(C >> 8);
  }
  return R;
}

}  // namespace mvx::texttest
