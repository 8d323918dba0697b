// Copying the selection of a formatted document to the clipboard (the operations themselves are
// members of TCustomMVFormattedData): the message of a block that cannot be had, and the place
// where the RTF writer, which lives outside the engine, hands the engine its selection writer.
#pragma once

#include <functional>

#include "platform/Color.h"

class TCustomMVFormattedData;
class TMVBackground;
class TStream;

namespace mvx {

inline constexpr const char* SMVNoMemory = "No memory";

// Writes the selection of Data as RTF into Stream with the document colour and background;
// false when it fails.
using TSelectionRTFWriter = std::function<bool(TCustomMVFormattedData& Data, TStream& Stream,
                                               TColor Color, const TMVBackground* Background)>;

// Installed once by the RTF writer's start-up; until then the selection is copied without RTF.
// An empty function removes it.
void SetSelectionRTFWriter(TSelectionRTFWriter Writer);
// The writer installed (empty without one); dragging the selection renders its RTF with it.
const TSelectionRTFWriter& SelectionRTFWriter();

}  // namespace mvx
