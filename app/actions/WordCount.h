// The word count of the selection: the selection copied into a hidden viewer of its own and
// counted there with the engine's word enumerator.
#pragma once

#include <QString>

class TMarrowViewEdit;

namespace mvx::app {

int CountSelectedWords(TMarrowViewEdit& Editor);
// "1,234 word(s) selected.", the number with the locale's thousands separator.
QString WordCountText(int Count);

}  // namespace mvx::app
