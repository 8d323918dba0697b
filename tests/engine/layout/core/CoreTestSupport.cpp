#include "CoreTestSupport.h"

#include <mutex>
#include <sstream>
#include <stdexcept>

#include "platform/graphics/Font.h"
#include "tests/support/TestSupport.h"

namespace mvx::coretest {

namespace {
void RegisterFixedFont() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const std::string Path = mvx::test::DataPath("graphics/MVXFixedTest.ttf");
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}
}  // namespace

TLayoutDocument::TLayoutDocument() {
  RegisterFixedFont();
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    Sheet.TextStyles().Items(I)->SetFontName("MVX Fixed Test");
    Sheet.TextStyles().Items(I)->SetSize(9);
  }
}

std::string DescribeDrawItems(const TCustomMVFormattedData& Doc, int32_t From) {
  std::ostringstream Out;
  for (int32_t I = From; I < Doc.DrawItems.Count(); ++I) {
    const TMVDrawLineInfo& D = *Doc.DrawItems[I];
    Out << D.ItemNo << ' ' << D.FirstChar << ' ' << D.CharCount << ' ' << D.Left << ' ' << D.Top << ' ' << D.Width
        << ' ' << D.Height << ' ' << int(D.StartsLine) << '\n';
  }
  return Out.str();
}

}  // namespace mvx::coretest
