// Reads the input as a chart file; damage must end in the reader's error. A chart that loads is
// saved and read back, which must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ui/ChartModel.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  std::unique_ptr<mvx::app::TChart> Chart;
  try {
    Chart = mvx::app::LoadChart(Bytes);
  } catch (const EReadError&) {
    return 0;
  }
  const std::string Saved = mvx::app::SaveChart(*Chart);
  try {
    if (mvx::app::SaveChart(*mvx::app::LoadChart(Saved)) != Saved)
      std::abort();
  } catch (const EReadError&) {
    std::abort();  // what we write we must read
  }
  return 0;
}
