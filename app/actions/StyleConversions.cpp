#include "app/actions/StyleConversions.h"

#include "engine/model/MVStyle.h"

namespace mvx::app {

int ConvertSubSuperscript(TMVStyle&, int TextStyleNo, int) { return TextStyleNo; }
int ConvertBlockIndent(TMVStyle&, int ParaStyleNo, int) { return ParaStyleNo; }

}  // namespace mvx::app
