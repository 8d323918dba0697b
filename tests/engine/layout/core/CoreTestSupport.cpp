/*
 * Writes the draw items from a given index to the end as text, a line each, so that two layouts
 * can be compared as strings.
 */
#include "CoreTestSupport.h"

#include <sstream>

namespace mvx::coretest {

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
