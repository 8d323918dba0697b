#include "app/actions/WordCount.h"

#include "engine/edit/MarrowViewEdit.h"

namespace mvx::app {

int CountSelectedWords(TMarrowViewEdit&) { return 0; }
QString WordCountText(int Count) { return QString::number(Count) + " word(s) selected."; }

}  // namespace mvx::app
