#include "engine/edit/ViewerServices.h"

#include <mutex>

#include "engine/edit/LinearPositions.h"
#include "engine/layout/Animation.h"
#include "engine/layout/MarrowView.h"

namespace mvx {

void InstallViewerServices() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    TMVLinearTextServices& Linear = ViewerLinearText();
    Linear.TextLength = [](TCustomMVFormattedData& Data) { return MVGetLinearTextLength(Data); };
    Linear.TextRange = [](TCustomMVFormattedData& Data, int32_t Start, int32_t Length) {
      return MVGetLinearTextRange(Data, Start, Length);
    };
    Linear.GetSelection = [](TCustomMVFormattedData& Data, int32_t& Start, int32_t& Length) {
      MVGetLinearSelection(Data, Start, Length);
    };
    Linear.SetSelection = [](TCustomMVFormattedData& Data, int32_t Start, int32_t Length) {
      MVSetLinearSelection(Data, Start, Length);
    };
    InstallPictureAnimators();
  });
}

}  // namespace mvx
