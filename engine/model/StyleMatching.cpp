/*
 * Rates likeness as a signed number in which larger means closer, so that scores of several
 * properties can be added up. Both functions depend on their arguments alone.
 */
#include "engine/model/StyleMatching.h"

#include <cstdlib>

#include "platform/Color.h"
#include "platform/Numbers.h"

int32_t GetIntMatchWeight(int32_t A, int32_t B, int32_t W) {
  const int64_t Difference = std::llabs(int64_t(A) - int64_t(B));
  // A zero reference allows no ratio, so each unit of B costs a full W: B = 3 gives -2 * W.
  if (A == 0)
    return int32_t((1 - int64_t(std::llabs(int64_t(B)))) * W);
  const double Ratio = double(Difference) / double(std::llabs(int64_t(A)));
  return int32_t(Round((1.0 - Ratio) * double(W)));
}

int32_t GetColorMatchWeight(TColor C1, TColor C2, int32_t W1, int32_t W2) {
  const bool None1 = C1 == clNone;
  const bool None2 = C2 == clNone;
  if (None1 && None2)
    return W2 + 3 * W1;
  if (None1 || None2)
    return 0;
  const uint32_t Rgb1 = uint32_t(ColorToRGB(C1));
  const uint32_t Rgb2 = uint32_t(ColorToRGB(C2));
  int32_t Score = 0;
  bool Light1 = false;
  bool Light2 = false;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    const int32_t Channel1 = int32_t((Rgb1 >> Shift) & 0xFF);
    const int32_t Channel2 = int32_t((Rgb2 >> Shift) & 0xFF);
    // Black against white loses W1 in each channel, 3 * W1 in all.
    Score -= std::abs(Channel1 - Channel2) * W1 / 255;
    Light1 = Light1 || Channel1 > 64;
    Light2 = Light2 || Channel2 > 64;
  }
  if (Light1 == Light2)
    Score += W2;
  return Score;
}
